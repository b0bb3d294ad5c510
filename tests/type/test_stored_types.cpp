/*
 * Writes type databases and single types to archive files, reads them back and checks that nothing
 * is lost, shared or owned twice. The main test fills a database with every kind of type, compares
 * the copy entry by entry, writes the copy again and then asks it for types it should already
 * hold. Others look at the dumped tokens of empty names and ranges and at the class information
 * the archive relies on. The last one writes damaged ownership on purpose, which reading must
 * refuse; there the damaged links have to be cut again before the objects are destroyed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <typeinfo>
#include <vector>

#include "stored_support.h"
#include "type_test_access.h"
#include "vyr_test_support.h"
#include "vyr_type_sys.h"

namespace {

VYR_TYPE_BASIC_INFO info(const char* name, const char* lib, const char* pkg) {
  VYR_TYPE_BASIC_INFO i;
  i.m_name = name;
  i.m_lib = lib;
  i.m_pkg = pkg;
  return i;
}

// A database with every kind, several types under one name and nested element chains.
std::unique_ptr<VYR_TYPE_DB> make_db() {
  auto db = std::make_unique<VYR_TYPE_DB>();
  db->create_logic_type(info("std_logic", "ieee", "std_logic_1164"));
  db->add_type(new VYR_LOGIC_TYPE(VYR_TYPE_BASIC_INFO(), false));
  db->create_scalar_type(info("integer", "std", "standard"), VYR_RANGE());
  db->create_scalar_type(info("natural", "std", "standard"), VYR_RANGE(0, 2147483647, true));
  db->create_array_type(VYR_RANGE(7, 0, true));
  db->create_2d_array_type(VYR_RANGE(3, 0, true), VYR_RANGE(0, 15, true));
  db->create_array_type(
      VYR_RANGE_VEC{VYR_RANGE(1, 0, true), VYR_RANGE(-4, 4, true), VYR_RANGE(9, 9, false)});
  db->create_array_type(VYR_RANGE_VEC());
  // Built by hand because create_array_type takes no name. Its two ranges sit on one level,
  // whereas the create calls above nest one array for each range.
  VYR_ARRAY_TYPE* word =
      new VYR_ARRAY_TYPE(info("word", "work", "types"),
                         VYR_RANGE_VEC{VYR_RANGE(15, 0, true), VYR_RANGE(3, 0, true)}, true);
  word->set_element(new VYR_LOGIC_TYPE(info("bit", "std", "standard"), false));
  // The database takes over the array and, through it, the element, so neither is deleted here.
  db->add_type(word);
  VYR_ARRAY_TYPE* unbounded = new VYR_ARRAY_TYPE(VYR_TYPE_BASIC_INFO(), VYR_RANGE_VEC(), false);
  unbounded->set_element(
      new VYR_SCALAR_TYPE(info("integer", "std", "standard"), VYR_RANGE(), true));
  db->add_type(unbounded);
  return db;
}

// Lists the elements below t from the outside in, without t itself. The kind is tested before
// get_element is called, since that is an internal error for types other than arrays.
void collect_elements(const VYR_TYPE* t, std::vector<const VYR_TYPE*>& out) {
  while (t && t->type() == VYR_TYPE_ENUM::ARRAY && t->get_element()) {
    t = t->get_element();
    out.push_back(t);
  }
}

}  // namespace

TEST(StoredTypes, TypeDatabaseRoundTripsThroughAnArchiveFile) {
  VYR_TEMP_DIR dir;
  auto db = make_db();
  ASSERT_EQ(10u, db->size());
  std::unique_ptr<VYR_TYPE_DB> read(stored_round_trip(dir.file("types"), db.get()));
  ASSERT_TRUE(read);
  ASSERT_EQ(db->size(), read->size());

  // Same keys in the same order, equal types of the same classes, each element owned once.
  std::set<const VYR_TYPE*> stored, elements;
  auto a = db->get_types().begin();
  // Both iterators advance together; the sizes were asserted equal above, so a cannot run past its
  // end.
  for (auto b = read->get_types().begin(); b != read->get_types().end(); ++a, ++b) {
    EXPECT_EQ(a->first, b->first);
    ASSERT_TRUE(b->second);
    EXPECT_EQ(typeid(*a->second), typeid(*b->second)) << b->first;
    EXPECT_TRUE(*a->second == *b->second) << b->first;
    EXPECT_NE(a->second, b->second);
    stored.insert(b->second);
    std::vector<const VYR_TYPE*> chain;
    collect_elements(b->second, chain);
    // insert reports false for a pointer seen before, so this fails if two arrays in the read
    // database share an element.
    for (const VYR_TYPE* e : chain) EXPECT_TRUE(elements.insert(e).second);
  }
  for (const VYR_TYPE* e : elements) EXPECT_EQ(0u, stored.count(e));
  // One element comes from the 2-D array, two from the array with three ranges, and one each from
  // word and the unbounded array: 1 + 2 + 1 + 1 = 5.
  EXPECT_EQ(5u, elements.size());

  // Writing the read database again gives the same file.
  std::unique_ptr<VYR_TYPE_DB> again(stored_round_trip(dir.file("again"), read.get()));
  ASSERT_TRUE(again);
  std::vector<unsigned char> x, y;
  VLT_IO::read_file(dir.file("types.vyr"), x);
  VLT_IO::read_file(dir.file("again.vyr"), y);
  EXPECT_EQ(x, y);

  // Interning holds in the read database: the create operations give the stored types.
  size_t size = read->size();
  VYR_TYPE* bus = read->create_array_type(VYR_RANGE(7, 0, true));
  VYR_TYPE* grid = read->create_2d_array_type(VYR_RANGE(3, 0, true), VYR_RANGE(0, 15, true));
  VYR_TYPE* logic = read->create_logic_type(info("std_logic", "ieee", "std_logic_1164"));
  EXPECT_EQ(size, read->size());
  EXPECT_EQ(1u, stored.count(bus));
  EXPECT_EQ(1u, stored.count(grid));
  EXPECT_EQ(1u, stored.count(logic));
  EXPECT_EQ(2u, grid->size_dimension());
  // The constrained flag is part of a type's identity, so the same bounds without it make a new
  // type and the size grows by one.
  EXPECT_NE(bus, read->create_array_type(VYR_RANGE(7, 0, false)));
  EXPECT_EQ(size + 1, read->size());
}

TEST(StoredTypes, StoredTokensOfTheEdgeCases) {
  VYR_TEMP_DIR dir;
  // A nameless type stores three zero lengths; an unconstrained scalar range is still a nested
  // object; an array without bounds stores a count of 0 and keeps its element.
  VYR_SCALAR_TYPE scalar(VYR_TYPE_BASIC_INFO(), VYR_RANGE(), false);
  VYR_ARRAY_TYPE* array = new VYR_ARRAY_TYPE(VYR_TYPE_BASIC_INFO(), VYR_RANGE_VEC(), true);
  array->set_element(new VYR_SCALAR_TYPE(scalar));
  // Ownership runs down from outer through array to the copied scalar, so the one unique_ptr below
  // frees all three.
  VYR_ARRAY_TYPE* outer = new VYR_ARRAY_TYPE(VYR_RANGE(1, 0, true), array, false);
  std::unique_ptr<VYR_TYPE> root(outer);
  std::unique_ptr<VYR_TYPE> read(stored_round_trip<VYR_TYPE>(dir.file("one"), root.get()));
  ASSERT_TRUE(read);
  EXPECT_TRUE(*root == *read);
  const VYR_TYPE* inner = read->get_element();
  ASSERT_TRUE(inner);
  EXPECT_EQ(0u, inner->size_bounds());
  EXPECT_TRUE(inner->is_unpacked_array_type());
  ASSERT_TRUE(inner->get_element());
  EXPECT_EQ(VYR_TYPE_ENUM::SCALAR, inner->get_element()->type());

  std::string dump = vlt_dump_file(dir.file("one.vyr").c_str());
  EXPECT_EQ(dump.find("error:"), std::string::npos) << dump;
  size_t empty_strings = 0;
  for (size_t at = dump.find("bytes \"\""); at != std::string::npos;
       at = dump.find("bytes \"\"", at + 1))
    ++empty_strings;
  EXPECT_EQ(9u, empty_strings) << dump;  // three types, three strings each
  // A nested object is introduced in the dump by its class name, as typeid gives it.
  EXPECT_NE(dump.find("begin " + std::string(typeid(VYR_RANGE).name())), std::string::npos) << dump;
  EXPECT_NE(dump.find("count 0"), std::string::npos) << dump;
}

TEST(StoredTypes, TypeClassesStartTheirTablesWithThePersistenceOperations) {
  VYR_LOGIC_TYPE logic;
  VYR_TYPE& t = logic;
  // Asked through the base reference, the call is virtual and gives the record of the actual
  // class, not that of VYR_TYPE.
  EXPECT_EQ(&VYR_LOGIC_TYPE::s_thunk, t.vlt_thunk_info());
  EXPECT_EQ(static_cast<void*>(&logic), t.vlt_this_ptr());
  // The persistence base lies at the very start of the object, so converting the pointer does not
  // change the address.
  EXPECT_EQ(static_cast<void*>(&logic), static_cast<VLT_VIRTUAL_OBJECT*>(&logic));
  EXPECT_EQ(&VYR_TYPE::s_thunk, VYR_ARRAY_TYPE::s_thunk.root());
  EXPECT_TRUE(VYR_SCALAR_TYPE::s_thunk.is_polymorphic());
  EXPECT_FALSE(VYR_TYPE_DB::s_thunk.is_polymorphic());
  EXPECT_EQ(&VYR_RANGE::s_thunk, VYR_RANGE() << VLT_MAGIC());
  EXPECT_INTERNAL_ERROR(t.is_auto_match_vlt_xfr(&logic, nullptr),
                        "Auto-generation of VYR_TYPE::is_auto_match_vlt_xfr is not enabled");
  EXPECT_INTERNAL_ERROR(logic.is_auto_match_vlt_xfr(&logic, nullptr),
                        "Auto-generation of VYR_LOGIC_TYPE::is_auto_match_vlt_xfr is not enabled");
}

TEST(StoredTypes, FilesThatWouldOwnATypeTwiceAreRefused) {
  VYR_TEMP_DIR dir;
  VLT_ARCHIVE archive(dir.file("bad").c_str());
  {
    // Two arrays of one database sharing one element.
    VYR_TYPE_DB db;
    VYR_TYPE* element = new VYR_LOGIC_TYPE(info("bit", "", ""), false);
    VYR_TYPE* first = db.add_type(new VYR_ARRAY_TYPE(VYR_RANGE(1, 0, true), element, false));
    VYR_TYPE* second = db.add_type(new VYR_ARRAY_TYPE(VYR_RANGE(2, 0, true), nullptr, false));
    // set_element refuses such sharing; the field is set directly to write the damage.
    VYR_TYPE*& shared = VYR_TYPE_TEST_ACCESS::element(second);
    shared = element;
    // Writing accepts the shared element without complaint; the damage is detected only on
    // reading.
    ASSERT_TRUE(vlt_write_ptr(archive, "", "vyr", vyr_xfr_root_ptr<VYR_TYPE_DB>, &db));
    // Both arrays would otherwise delete the same element when db is destroyed at the end of this
    // block.
    shared = nullptr;
    EXPECT_TRUE(first->get_element());
  }
  VYR_TYPE_DB* read = nullptr;
  EXPECT_THROW(vlt_read_ptr(archive, "", "vyr", vyr_xfr_root_ptr<VYR_TYPE_DB>, read),
               VLT_DATABASE_EXCEPTION);
  // A failed read leaves the caller's pointer null, so there is nothing to free.
  EXPECT_EQ(nullptr, read);
  {
    // An array that is its own element.
    VYR_ARRAY_TYPE loop(VYR_RANGE(1, 0, true), nullptr, false);
    VYR_TYPE_TEST_ACCESS::element(&loop) = &loop;
    VYR_TYPE* root = &loop;
    ASSERT_TRUE(vlt_write_ptr(archive, "", "vyr", vyr_xfr_root_ptr<VYR_TYPE>, root));
    // The array lives on the stack and would delete itself as its own element if the link stayed.
    VYR_TYPE_TEST_ACCESS::element(&loop) = nullptr;
  }
  VYR_TYPE* type = nullptr;
  EXPECT_THROW(vlt_read_ptr(archive, "", "vyr", vyr_xfr_root_ptr<VYR_TYPE>, type),
               VLT_DATABASE_EXCEPTION);
}
