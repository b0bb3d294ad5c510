/*
 * Tests the type classes and the database that keeps one object for equal types. The create calls
 * and add_type return the stored object when an equal one exists, and remove_type passes ownership
 * back to the caller. Lookups are compared with linear_find, a plain walk over the entries of one
 * name, first on fixed cases and then on random ones from fixed seeds, including stored types that
 * are changed after they were added. Further tests cover element ownership, deep copies, calls
 * made on the wrong kind of type and the text of the debug dump.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <sstream>

#include "pyr_basics/pyr_basics.h"
#include "pyr_selftest/pyr_selftest.h"
#include "pyr_settings/pyr_settings.h"
#include "type_test_access.h"
#include "vyr_test_support.h"
#include "vyr_type_sys.h"

namespace {

VYR_TYPE_BASIC_INFO info(const char* name, const char* lib = "ieee",
                         const char* pkg = "std_logic_1164") {
  return VYR_TYPE_BASIC_INFO{name, lib, pkg};
}

VYR_RANGE r(int left, int right, bool constrained = true) {
  return VYR_RANGE(left, right, constrained);
}

// The first stored type of the same name that compares equal, found by walking the database.
const VYR_TYPE* linear_find(const VYR_TYPE_DB& db, const VYR_TYPE& t) {
  // The database is keyed by the name under which a type is listed now, and equal_range keeps the
  // stored order. Where several entries are equal, the first one is the answer that find_in_db and
  // remove_type must also give.
  auto range = db.get_types().equal_range(t.get_name());
  for (auto it = range.first; it != range.second; ++it) {
    if (*it->second == t) return it->second;
  }
  return nullptr;
}

// Calls the copy constructor of the actual class, chosen by kind, because copying through the base
// would lose the derived fields. Anything that is neither logic nor scalar is treated as an array.
// The caller owns the copy.
VYR_TYPE* copy_of(const VYR_TYPE* t) {
  switch (t->type()) {
    case VYR_TYPE_ENUM::LOGIC: return new VYR_LOGIC_TYPE(*static_cast<const VYR_LOGIC_TYPE*>(t));
    case VYR_TYPE_ENUM::SCALAR: return new VYR_SCALAR_TYPE(*static_cast<const VYR_SCALAR_TYPE*>(t));
    default: return new VYR_ARRAY_TYPE(*static_cast<const VYR_ARRAY_TYPE*>(t));
  }
}

// A logic type that notes its deletion.
struct NOTED_TYPE : VYR_LOGIC_TYPE {
  // The flag belongs to the test and must outlive the object, as the destructor writes to it.
  explicit NOTED_TYPE(bool* deleted)
      : VYR_LOGIC_TYPE(VYR_TYPE_BASIC_INFO{"bit", "", ""}, false), m_deleted(deleted) {}
  ~NOTED_TYPE() override { *m_deleted = true; }
  bool* m_deleted;
};

}  // namespace

TEST(VyrTypeDb, EqualTypesAreInternedOnce) {
  VYR_TYPE_DB db;
  VYR_TYPE* logic = db.create_logic_type(info("std_logic"));
  EXPECT_EQ(logic, db.create_logic_type(info("std_logic")));
  // create_logic_type makes signed types, while create_scalar_type makes unsigned ones, as the
  // check on s7 shows.
  EXPECT_TRUE(logic->is_signed());
  EXPECT_EQ(VYR_TYPE_ENUM::LOGIC, logic->type());
  VYR_TYPE* s7 = db.create_scalar_type(info("integer", "std", "standard"), r(0, 7));
  VYR_TYPE* s15 = db.create_scalar_type(info("integer", "std", "standard"), r(0, 15));
  EXPECT_NE(s7, s15);
  // One name may hold several types: the two integers differ only in their range.
  EXPECT_EQ(2u, db.get_types().count("integer"));
  EXPECT_FALSE(s7->is_signed());
  VYR_TYPE* a = db.create_array_type(r(7, 0));
  EXPECT_EQ(a, db.create_array_type(r(7, 0)));
  EXPECT_NE(a, db.create_array_type(r(7, 0, false)));
  EXPECT_EQ(1u, a->size_dimension());
  EXPECT_EQ(r(7, 0), a->get_dimension(0));
  // Past its last dimension an array returns a default range and raises no error. A scalar is
  // stricter, as OperationsOfOtherKindsAreInternalErrors shows.
  EXPECT_EQ(VYR_RANGE(), a->get_dimension(1));
  // The logic type, two scalars and two arrays; the repeated requests added nothing.
  EXPECT_EQ(5u, db.size());
}

TEST(VyrTypeDb, MultiDimensionalArraysNestTheirElements) {
  VYR_TYPE_DB db;
  VYR_TYPE* three = db.create_array_type(VYR_RANGE_VEC{r(3, 0), r(7, 0), r(1, 2)});
  // Each range becomes its own array level holding one bound, and the dimensions are summed down
  // the chain: 1 here plus 2 in the element gives 3.
  EXPECT_EQ(3u, three->size_dimension());
  EXPECT_EQ(1u, three->size_bounds());
  EXPECT_EQ(r(3, 0), three->get_dimension(0));
  EXPECT_EQ(r(7, 0), three->get_dimension(1));
  EXPECT_EQ(r(1, 2), three->get_dimension(2));
  ASSERT_NE(nullptr, three->get_element());
  EXPECT_EQ(2u, three->get_element()->size_dimension());
  VYR_TYPE* two = db.create_2d_array_type(r(3, 0), r(7, 0));
  // The 2-D call builds the same nested form as the general one, so both lead to one stored
  // object.
  EXPECT_EQ(two, db.create_array_type(VYR_RANGE_VEC{r(3, 0), r(7, 0)}));
  // Same dimensions, but one level of nesting instead of two bounds on one level.
  VYR_RANGE_VEC flat_bounds{r(3, 0), r(7, 0)};
  VYR_TYPE* flat = db.add_type(new VYR_ARRAY_TYPE(VYR_TYPE_BASIC_INFO(), flat_bounds, false));
  EXPECT_NE(two, flat);
  // No ranges: an array without bounds, interned like any other.
  VYR_TYPE* none = db.create_array_type(VYR_RANGE_VEC());
  EXPECT_EQ(0u, none->size_dimension());
  EXPECT_EQ(none, db.create_array_type(VYR_RANGE_VEC()));
}

TEST(VyrTypeDb, TypesOfDifferentKindsWithTheSameStringsDiffer) {
  VYR_TYPE_DB db;
  VYR_TYPE* logic = db.add_type(new VYR_LOGIC_TYPE(info("bit"), false));
  VYR_TYPE* scalar = db.add_type(new VYR_SCALAR_TYPE(info("bit"), VYR_RANGE(), false));
  VYR_TYPE* array = db.add_type(new VYR_ARRAY_TYPE(info("bit"), VYR_RANGE_VEC(), false));
  EXPECT_NE(logic, scalar);
  EXPECT_NE(scalar, array);
  // Equality compares the kind as well as the strings, and it is tried from both sides because
  // each class has its own comparison to get right.
  EXPECT_FALSE(*logic == *scalar);
  EXPECT_FALSE(*scalar == *logic);
  EXPECT_FALSE(*array == *logic);
  EXPECT_EQ(3u, db.size());
}

TEST(VyrTypeDb, RemoveHandsBackTheStoredType) {
  VYR_TYPE_DB db;
  VYR_TYPE* a = db.create_array_type(r(15, 0));
  // A probe only has to compare equal; it is never stored, so it can live on the stack.
  VYR_ARRAY_TYPE probe(r(15, 0), nullptr, false);
  EXPECT_EQ(a, db.find_in_db(&probe));
  // The stored object is returned, not the probe. From here on the caller owns it and has to
  // delete it.
  VYR_TYPE* taken = db.remove_type(&probe);
  EXPECT_EQ(a, taken);
  EXPECT_EQ(0u, db.size());
  EXPECT_EQ(nullptr, db.find_in_db(&probe));
  EXPECT_EQ(nullptr, db.remove_type(&probe));
  delete taken;
  EXPECT_NE(nullptr, db.create_array_type(r(15, 0)));
}

TEST(VyrTypeDb, LookupAgreesWithAWalkOverTheDatabase) {
  VYR_TYPE_DB db;
  // A fixed seed repeats the same sequence in each run, so a failure can be reproduced.
  std::mt19937 rng(7);
  std::vector<VYR_TYPE*> kept;
  for (int i = 0; i < 3000; ++i) {
    // Twelve values for each bound keep the choice small, so that many requests meet a type that
    // is already stored.
    int a = int(rng() % 12), b = int(rng() % 12);
    VYR_TYPE* t;
    switch (rng() % 4) {
      case 0: t = db.create_array_type(r(a, b)); break;
      case 1: t = db.create_2d_array_type(r(a, 0), r(b, 0)); break;
      case 2: t = db.create_scalar_type(info(a % 2 ? "natural" : "integer"), r(0, b)); break;
      default: t = db.add_type(new VYR_ARRAY_TYPE(r(a, b), nullptr, true)); break;
    }
    // t has to be the first equal entry of the walk, whether it was just added or found again.
    EXPECT_EQ(linear_find(db, *t), t);
    // About one type in five is removed again, so lookups also run on a database that has lost
    // entries.
    if (rng() % 5 == 0) delete db.remove_type(t);
  }
  for (int a = 0; a < 12; ++a) {
    for (int b = 0; b < 12; ++b) {
      // These probes are packed, while the last case above stores unpacked arrays of the same
      // bounds. Many probes therefore have no equal type, and both searches must then return null.
      VYR_ARRAY_TYPE probe(r(a, b), nullptr, false);
      EXPECT_EQ(linear_find(db, probe), db.find_in_db(&probe));
    }
  }
}

// A stored type changed after it was added is found, interned and removed as it is now.
TEST(VyrTypeDb, StoredTypesChangedAfterAddingAreFoundAsTheyAreNow) {
  typedef void (*CHANGE)(VYR_TYPE*);
  // Each row builds a type and then changes one property directly on the stored object, without
  // telling the database. The last row changes only the element inside the array, which the outer
  // type must notice too.
  const struct {
    const char* name;
    VYR_TYPE* (*make)(VYR_TYPE_DB&);
    CHANGE change;
  } cases[] = {
      {"name", [](VYR_TYPE_DB& db) { return db.create_logic_type(info("std_logic")); },
       [](VYR_TYPE* t) { t->set_name("std_ulogic"); }},
      {"library", [](VYR_TYPE_DB& db) { return db.create_logic_type(info("std_logic")); },
       [](VYR_TYPE* t) { t->set_library("work"); }},
      {"package", [](VYR_TYPE_DB& db) { return db.create_scalar_type(info("integer"), r(0, 7)); },
       [](VYR_TYPE* t) { t->set_package("pkg"); }},
      {"signedness", [](VYR_TYPE_DB& db) { return db.create_logic_type(info("std_logic")); },
       [](VYR_TYPE* t) { static_cast<VYR_LOGIC_TYPE*>(t)->set_signed(false); }},
      {"element", [](VYR_TYPE_DB& db) { return db.create_array_type(r(7, 0)); },
       [](VYR_TYPE* t) { t->set_element(new VYR_ARRAY_TYPE(r(3, 0), nullptr, false)); }},
      {"nested element", [](VYR_TYPE_DB& db) { return db.create_2d_array_type(r(7, 0), r(1, 0)); },
       [](VYR_TYPE* t) { t->get_element()->set_name("inner"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VYR_TYPE_DB db;
    // An unrelated second entry, so that the size goes from 2 to 1 and the removal can be seen to
    // take only the changed type.
    db.create_array_type(r(1, 1));
    VYR_TYPE* stored = c.make(db);
    c.change(stored);
    // Copied after the change, so the probe carries the new state and the lookup has to work with
    // that.
    std::unique_ptr<VYR_TYPE> probe(copy_of(stored));
    EXPECT_EQ(stored, db.find_in_db(probe.get()));
    // Adding an equal copy returns the object already stored; the size checked below stays at 2.
    EXPECT_EQ(stored, db.add_type(copy_of(stored)));
    EXPECT_EQ(2u, db.size());
    EXPECT_EQ(stored, db.remove_type(probe.get()));
    EXPECT_EQ(1u, db.size());
    EXPECT_EQ(nullptr, db.find_in_db(probe.get()));
    // remove_type has released the object, so the test must free it itself.
    delete stored;
  }
}

// Stored types changed through each setter, many becoming equal to others: every lookup
// gives the walk's first equal type, and removing takes that one.
TEST(VyrTypeDb, LookupAgreesWithAWalkWhileStoredTypesChange) {
  VYR_TYPE_DB db;
  std::mt19937 rng(11);
  for (int i = 0; i < 60; ++i) {
    // Only four values for each bound, so that changed types often become equal to others already
    // stored.
    int a = int(rng() % 4), b = int(rng() % 4);
    switch (i % 3) {
      case 0: db.create_array_type(r(a, b)); break;
      case 1: db.create_2d_array_type(r(a, 0), r(b, 0)); break;
      default: db.create_scalar_type(info("integer"), r(0, b)); break;
    }
  }
  for (int i = 0; i < 2000; ++i) {
    auto it = db.get_types().begin();
    // The remainder needs a size above zero. That holds because each removal below is followed by
    // a create call.
    std::advance(it, rng() % db.size());
    VYR_TYPE* t = it->second;
    int a = int(rng() % 4), b = int(rng() % 4);
    if (t->type() == VYR_TYPE_ENUM::SCALAR) {
      VYR_SCALAR_TYPE* s = static_cast<VYR_SCALAR_TYPE*>(t);
      if (rng() % 2)
        s->set_dynamic_range(r(0, b));
      else
        s->set_signed(!s->is_signed());
    } else {
      VYR_ARRAY_TYPE* arr = static_cast<VYR_ARRAY_TYPE*>(t);
      switch (rng() % 4) {
        case 0: arr->set_bounds(VYR_RANGE_VEC{r(a, b)}); break;
        case 1: arr->set_unpacked_array(!arr->is_unpacked_array_type()); break;
        case 2:
          arr->set_element(b % 2 ? nullptr : new VYR_ARRAY_TYPE(r(b, 0), nullptr, false));
          break;
        // Assigning a whole array replaces the bounds, the element and the unpacked flag in one
        // step, without going through the single setters.
        default: *arr = VYR_ARRAY_TYPE(r(a, 0), new VYR_ARRAY_TYPE(r(b, 0), nullptr, false), false);
      }
    }
    std::unique_ptr<VYR_TYPE> probe(copy_of(t));
    // The probe may equal several entries, so first can be a different object from t, namely one
    // that comes earlier under the same name.
    const VYR_TYPE* first = linear_find(db, *probe);
    ASSERT_EQ(first, db.find_in_db(probe.get()));
    if (rng() % 4 == 0) {
      ASSERT_EQ(first, db.remove_type(probe.get()));
      // This may delete t itself, so the lines after it use only the probe.
      delete first;
      // With the first match gone, the next equal entry must be found, or null if there was none.
      EXPECT_EQ(linear_find(db, *probe), db.find_in_db(probe.get()));
      db.create_array_type(r(a, b));
    }
  }
}

// set_element owns what it is given: the replaced element goes, and an array that would
// contain itself is refused.
TEST(VyrType, SetElementDeletesWhatItReplacesAndRefusesLoops) {
  bool first_gone = false, second_gone = false;
  VYR_ARRAY_TYPE a(r(1, 0), new NOTED_TYPE(&first_gone), false);
  // Setting the element it already has must not delete it, or the array would keep a dangling
  // pointer.
  a.set_element(a.get_element());
  EXPECT_FALSE(first_gone);
  a.set_element(new NOTED_TYPE(&second_gone));
  EXPECT_TRUE(first_gone);
  EXPECT_FALSE(second_gone);
  a.set_element(nullptr);
  EXPECT_TRUE(second_gone);
  // An element taken from the chain being replaced stays alive.
  VYR_ARRAY_TYPE* inner = new VYR_ARRAY_TYPE(r(3, 0), nullptr, false);
  a.set_element(new VYR_ARRAY_TYPE(r(2, 0), inner, false));
  // inner sits inside the element being replaced. It has to be detached before the array (2:0)
  // around it is deleted, and then a holds inner directly, with two dimensions in all.
  a.set_element(inner);
  EXPECT_EQ(inner, a.get_element());
  EXPECT_EQ(2u, a.size_dimension());
  EXPECT_INTERNAL_ERROR(a.set_element(&a), "element != this && !element->contains(this)");
  VYR_ARRAY_TYPE* outer = new VYR_ARRAY_TYPE(r(5, 0), nullptr, false);
  VYR_TYPE_TEST_ACCESS::element(outer) = &a;  // an array that holds a, not owned here
  // outer holds a, and a already holds inner, so putting outer into inner would close a ring. The
  // check therefore has to search the whole chain of the new element and not only compare it with
  // this.
  EXPECT_INTERNAL_ERROR(inner->set_element(outer), "element != this && !element->contains(this)");
  // Cuts the link before outer is deleted; outer would otherwise delete a, which lives on the
  // stack.
  VYR_TYPE_TEST_ACCESS::element(outer) = nullptr;
  delete outer;
  // The refused calls changed nothing: both arrays still have the elements they had before.
  EXPECT_EQ(inner, a.get_element());
  EXPECT_EQ(nullptr, inner->get_element());
}

TEST(VyrType, CopiesAreDeepAndKeepEveryField) {
  VYR_RANGE_VEC bounds{r(3, 0), r(0, 9)};
  VYR_ARRAY_TYPE original(info("word_array", "work", "pkg"), bounds, true);
  original.set_element(new VYR_SCALAR_TYPE(info("integer"), r(-5, 5), true));
  VYR_ARRAY_TYPE copy(original);
  EXPECT_EQ("word_array", copy.get_name());
  EXPECT_EQ("work", copy.get_library());
  EXPECT_EQ("pkg", copy.get_package());
  EXPECT_TRUE(copy.is_unpacked_array_type());
  EXPECT_EQ(bounds, copy.get_bounds());
  ASSERT_NE(nullptr, copy.get_element());
  // The copy has an element of its own at another address. That is why changing its range below
  // makes the two arrays differ and does not alter both.
  EXPECT_NE(original.get_element(), copy.get_element());
  EXPECT_TRUE(copy == original);
  static_cast<VYR_SCALAR_TYPE*>(copy.get_element())->set_dynamic_range(r(0, 1));
  EXPECT_FALSE(copy == original);
  VYR_ARRAY_TYPE assigned;
  assigned = original;
  EXPECT_TRUE(assigned == original);
  // Assigning to itself must not free the element before it is copied.
  assigned = assigned;
  EXPECT_TRUE(assigned == original);
}

TEST(VyrType, OperationsOfOtherKindsAreInternalErrors) {
  VYR_ARRAY_TYPE array(r(1, 0), nullptr, false);
  VYR_LOGIC_TYPE logic(info("std_logic"), false);
  VYR_SCALAR_TYPE scalar(info("integer"), r(0, 3), false);
  EXPECT_INTERNAL_ERROR(
      array.is_signed(),
      "this->is_type(VYR_TYPE_ENUM::LOGIC) || this->is_type(VYR_TYPE_ENUM::SCALAR)");
  EXPECT_INTERNAL_ERROR(logic.get_element(), "Can only called by VYR_ARRAY_TYPE");
  EXPECT_INTERNAL_ERROR(scalar.size_bounds(), "Can only called by VYR_ARRAY_TYPE");
  EXPECT_INTERNAL_ERROR(logic.is_unpacked_array_type(), "this->is_type(VYR_TYPE_ENUM::ARRAY)");
  EXPECT_INTERNAL_ERROR(array.get_constrained_integer_range(),
                        "Did any subsystem really used this?");
  // The scalar's range counts as one dimension, so index 0 is valid and index 1 stops. For the
  // same reason is_array is true for this scalar, although its kind is not ARRAY.
  EXPECT_INTERNAL_ERROR(scalar.get_dimension(1), "dim < size_dimension()");
  EXPECT_EQ(r(0, 3), scalar.get_dimension(0));
  EXPECT_TRUE(scalar.is_array());
  EXPECT_FALSE(logic.is_array());
  EXPECT_EQ(0u, logic.size_dimension());
}

TEST(VyrTypeDb, DebugDumpIsWrittenOnlyWhenSwitchedOn) {
  VYR_TYPE_DB db;
  db.create_logic_type(info("std_logic"));
  db.create_2d_array_type(r(7, 0), r(1, 0, false));
  db.create_scalar_type(info("integer", "std", "standard"), r(0, 7));
  std::ostringstream off;
  db.dump_debug_file(off);
  EXPECT_EQ("", off.str());
  cfg_set_override("dump_vyr_type_info", "on");
  std::ostringstream on;
  db.dump_debug_file(on);
  // Cleared before the loop, so that only the self-test value can switch the dump on there.
  cfg_clear_override("dump_vyr_type_info");
  // The self-test value switches it on too, in any letter case, and only with "on".
  for (const char* value : {"on", "ON", "off", "1"}) {
    tst_set_value("General Section", "VYR_TYPE_INFO_TEST", value);
    std::ostringstream test;
    db.dump_debug_file(test);
    tst_clear_values();
    // Both spellings of "on" must give the full dump, while "off" and "1" give no text at all.
    EXPECT_EQ(gen_stricmp(value, "on") == 0 ? on.str() : "", test.str()) << value;
  }
  // Types appear in name order, so the nameless array comes first. Its element follows under its
  // own heading and is not counted in the size, which stays at 3.
  EXPECT_EQ(
      "VYR_TYPE object database info (VYR_TYPE_DB dump):\n"
      "Database size: 3\n"
      "Type Name: \nLibrary: \nPackage: \nArray type: packed_array\n(7:0) constrained\n\n"
      "**Element Type: \n"
      "Type Name: \nLibrary: \nPackage: \nArray type: packed_array\n(1:0) unconstrained\n\n"
      "Type Name: integer\nLibrary: std\nPackage: standard\nunsigned\n(0:7) constrained\n\n"
      "Type Name: std_logic\nLibrary: ieee\nPackage: std_logic_1164\nsigned\n\n",
      on.str());
}
