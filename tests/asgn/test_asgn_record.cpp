// Assignments and their records: constructors, flags, changes, arguments, options, dump.
#include <functional>
#include <sstream>

#include "asgn_fixture.h"
#include "vyr_name_mgr_sys.h"

namespace {

// One constructor call with the state it must leave behind. The manager comes in as an argument,
// so the builders need no capture, and the caller owns the raw pointer that build returns. The
// flags field holds the whole expected word, so a bit set by mistake fails the row just as a
// missing one does.
struct CtorRow {
  const char* name;
  std::function<VYR_ASSIGNMENT*(VYR_ASGN_INFO_MGR*)> build;
  int type;
  const char* parameter;
  uint32_t flags;
};

// In the rows below bit 3 goes with a wildcard in the target, bit 4 with one in the source (but
// not for a settings record), bit 9 with a record holding the default value, and bit 10 with the
// first trailing switch.
const uint32_t B3 = 1u << 3, B4 = 1u << 4, B9 = 1u << 9, B10 = 1u << 10;

}  // namespace

TEST_F(AsgnTest, ConstructorTable) {
  // Static storage lets the builders below name these records without capturing them. This one has
  // a wildcard in both source and target, yet its row expects bit 3 alone.
  static MRV_ASSIGNMENT rec_param(MRV_VARIABLE_TYPE_NONE, "opt_effort", "high", "s*", "a|b*");
  static MRV_ASSIGNMENT rec_default(var(10), "opt_effort", "normal", "", "top");
  const std::vector<CtorRow> rows = {
      // settings-file record: type 0 is 303, no mapping, bit 3 but never bit 4
      {"record",
       [](VYR_ASGN_INFO_MGR* m) {
         // The record form keeps opt_effort as a parameter name under 303. The target and type
         // form further down turns the same name into type 10 and drops the text.
         return new VYR_ASSIGNMENT(nullptr, nullptr, &rec_param, nullptr, m);
       },
       303, "opt_effort", B3},
      {"record default",
       [](VYR_ASGN_INFO_MGR* m) {
         return new VYR_ASSIGNMENT(nullptr, nullptr, &rec_default, nullptr, m);
       },
       10, "", B9},
      // target, type, parameter, value: 0 is 303, mapped
      {"target type",
       [](VYR_ASGN_INFO_MGR* m) {
         // Type 0 first becomes 303, then the name opt_effort is looked up and gives 10. Since 10
         // is not a parameter type, no parameter text is kept.
         return new VYR_ASSIGNMENT(nullptr, nullptr, "x|*", MRV_VARIABLE_TYPE_NONE, "opt_effort",
                                   "high", nullptr, nullptr, m);
       },
       10, "", B3},
      {"target type keeps 329",
       [](VYR_ASGN_INFO_MGR* m) {
         // The same constructor leaves synth_seed at 303 and keeps its name, so not every name
         // given with 303 ends up with a type of its own.
         return new VYR_ASSIGNMENT(nullptr, nullptr, "x", MRV_VARIABLE_TYPE_HDL_PARAM, "synth_seed",
                                   "3", nullptr, nullptr, m);
       },
       303, "synth_seed", 0},
      // type, parameter, value: 0 stays 0, word 1, empty target
      {"type only",
       [](VYR_ASGN_INFO_MGR* m) {
         return new VYR_ASSIGNMENT(nullptr, nullptr, MRV_VARIABLE_TYPE_NONE, "p", "v", nullptr,
                                   nullptr, m);
       },
       0, "", 1},
      {"type only parameter",
       [](VYR_ASGN_INFO_MGR* m) {
         // The first typed parameter is number 410, which counts as a parameter type, so "width"
         // is kept. In the row above, type 0 is not one and "p" is lost.
         return new VYR_ASSIGNMENT(nullptr, nullptr, MRV_VARIABLE_TYPE_HDL_PARAM_FIRST_TYPED,
                                   "width", "8", nullptr, nullptr, m);
       },
       410, "width", 1},
      // target, user name, value
      {"user name",
       [](VYR_ASGN_INFO_MGR* m) {
         return new VYR_ASSIGNMENT(nullptr, nullptr, "a*", "fanout_cap", "3", nullptr, nullptr, m);
       },
       11, "", B3},
      {"no such user name",
       [](VYR_ASGN_INFO_MGR* m) {
         // WIDTH names no variable, so the assignment falls back to the general parameter type 303
         // and the text becomes its parameter name.
         return new VYR_ASSIGNMENT(nullptr, nullptr, "a", "WIDTH", "3", nullptr, nullptr, m);
       },
       303, "WIDTH", 0},
      // source, target, type, parameter, value
      {"source target",
       [](VYR_ASGN_INFO_MGR* m) {
         // A question mark counts as a wildcard just like a star, hence bit 4 for "s?" and bit 3
         // for "t*". Type 0 stays 0 in this form.
         return new VYR_ASSIGNMENT(nullptr, nullptr, "s?", "t*", MRV_VARIABLE_TYPE_NONE, "p", "v",
                                   nullptr, nullptr, m);
       },
       0, "", B3 | B4},
      {"source target mapped",
       [](VYR_ASGN_INFO_MGR* m) {
         return new VYR_ASSIGNMENT(nullptr, nullptr, "s", "t", MRV_VARIABLE_TYPE_HDL_PARAM,
                                   "keep_register", "on", nullptr, nullptr, m);
       },
       21, "", 0},
      // with switches
      {"switches low, no map",
       [](VYR_ASGN_INFO_MGR* m) {
         // The first switch sets bit 10 and the second allows the name to be mapped. With mapping
         // off, keep_register stays under 303, although the row above turned it into 21.
         return new VYR_ASSIGNMENT(nullptr, nullptr, "s*", "t", MRV_VARIABLE_TYPE_HDL_PARAM,
                                   "keep_register", "on", nullptr, nullptr, m, true, false);
       },
       303, "keep_register", B4 | B10},
      {"switches map",
       [](VYR_ASGN_INFO_MGR* m) {
         return new VYR_ASSIGNMENT(nullptr, nullptr, "", "t*", MRV_VARIABLE_TYPE_HDL_PARAM,
                                   "keep_register", "on", nullptr, nullptr, m, false, true);
       },
       21, "", B3},
      {"non-parameter drops name",
       [](VYR_ASGN_INFO_MGR* m) {
         // The name goes because 11 is not a parameter type. That does not depend on the mapping
         // switch, which is off here.
         return new VYR_ASSIGNMENT(nullptr, nullptr, "", "t", var(11), "junk", "on", nullptr,
                                   nullptr, m, false, false);
       },
       11, "", 0},
  };
  // Each assignment is destroyed before the next row builds its own, so rows do not see each
  // other's objects. The row name is printed on failure because the loop gives no other hint.
  for (const CtorRow& row : rows) {
    std::unique_ptr<VYR_ASSIGNMENT> a(row.build(mgr()));
    EXPECT_EQ(row.type, a->get_mrv_type()) << row.name;
    EXPECT_EQ(row.parameter, param_of(a.get())) << row.name;
    EXPECT_EQ(row.flags, a->info()->get_flag()) << row.name;
    EXPECT_EQ(nullptr, a->get_section()) << row.name;
  }
  // The table checks type, name and flags. This part checks that the texts of a settings record
  // arrive unchanged, wildcards included.
  std::unique_ptr<VYR_ASSIGNMENT> r(
      new VYR_ASSIGNMENT(nullptr, nullptr, &rec_param, nullptr, mgr()));
  std::string s;
  EXPECT_EQ("s*", r->get_source_str(s));
  EXPECT_EQ("a|b*", target_of(r.get()));
  EXPECT_EQ("high", value_of(r.get()));
}

// Each constructor is called with a null manager and must raise an internal error. The expected
// text is the checked expression, which is "mgr" in the type-only and user-name forms and "m_mgr"
// in the others, so renaming that variable in a constructor means changing it here too.
TEST_F(AsgnTest, EveryConstructorChecksItsManager) {
  MRV_ASSIGNMENT rec(var(10), "opt_effort", "low");
  EXPECT_INTERNAL_ERROR(VYR_ASSIGNMENT(nullptr, nullptr, &rec, nullptr, nullptr), "m_mgr");
  EXPECT_INTERNAL_ERROR(
      VYR_ASSIGNMENT(nullptr, nullptr, "t", var(1), "p", "v", nullptr, nullptr, nullptr), "m_mgr");
  EXPECT_INTERNAL_ERROR(
      VYR_ASSIGNMENT(nullptr, nullptr, var(1), "p", "v", nullptr, nullptr, nullptr), "mgr");
  EXPECT_INTERNAL_ERROR(VYR_ASSIGNMENT(nullptr, nullptr, "t", "n", "v", nullptr, nullptr, nullptr),
                        "mgr");
  EXPECT_INTERNAL_ERROR(VYR_ASSIGNMENT(nullptr, nullptr, "s", "t", var(1), "p", "v", nullptr,
                                       nullptr, nullptr),
                        "m_mgr");
  EXPECT_INTERNAL_ERROR(VYR_ASSIGNMENT(nullptr, nullptr, "s", "t", var(1), "p", "v", nullptr,
                                       nullptr, nullptr, false, false),
                        "m_mgr");
  // A default-constructed handle has no record.
  VYR_ASSIGNMENT empty;
  // Asking for the id works on an empty handle, but reading the type has to go through the manager
  // and so fails.
  EXPECT_TRUE(empty.get_info_id().is_none());
  EXPECT_INTERNAL_ERROR(empty.get_mrv_type(), "m_mgr");
}

TEST_F(AsgnTest, ParameterTypesAndAbsolutePaths) {
  // The walk covers 0 to 1317, so the edges are tested as well: 409 and 428 must be refused while
  // 410 and 427 are accepted.
  for (int v = 0; v < 1318; ++v) {
    bool expected = v == 303 || (v >= 410 && v <= 427);
    EXPECT_EQ(expected, VYR_ASSIGNMENT::type_is_parameter(var(v))) << v;
    EXPECT_EQ(v == 156 || v == 311, VYR_ASSIGNMENT::uses_absolute_hpath(var(v))) << v;
  }
}

// Bits that only the exported calls set, and the whole-word copy.
TEST_F(AsgnTest, FlagTable) {
  std::unique_ptr<VYR_ASSIGNMENT> a(make(303, "", "t", "p"));
  std::unique_ptr<VYR_ASSIGNMENT> b(make(303, "", "t", "q"));
  // All bits are set on the same object, one after another. The check before each set therefore
  // also proves that no earlier bit in the list switched on a later one.
  for (unsigned bit : {1u, 2u, 5u, 6u, 8u, 12u, 14u}) {
    EXPECT_FALSE(a->test_flag(flag(bit))) << bit;
    a->set_flag(flag(bit));
    EXPECT_TRUE(a->test_flag(flag(bit))) << bit;
  }
  a->clear_flag(flag(5));
  EXPECT_FALSE(a->test_flag(flag(5)));
  // Bit 5 is clear and the other listed bits are set at this point, so the copied word is a mix
  // that b cannot already hold.
  uint32_t word = a->info()->get_flag();
  b->clone_flags(a.get());
  EXPECT_EQ(word, b->info()->get_flag());
  // Pins taken for the copy are given back.
  EXPECT_EQ(0, mgr()->cache().slice(0).m_locks);
  // Insertion sets bit 11 only while it runs.
  VYR_ASGN_CONTAINER c(mgr());
  c.insert_assignment(a.get());
  EXPECT_FALSE(a->test_flag(flag(11)));
  // The container holds a pointer to an assignment that the unique_ptr owns, so it is emptied
  // before either of them goes away.
  c.clear();
}

TEST_F(AsgnTest, ValueSourceTargetAndTypeChanges) {
  // set_value needs the settings manager once the assignment has a section, because it looks up
  // the default there. The last check of this test shows the error raised without it.
  MRV_MANAGER::init_mrv_manager();
  std::unique_ptr<VYR_ASSIGNMENT> a(make(10, "s", "a|b"));
  // The new path has one piece more than the old one, so both the part before the last bar and the
  // part after it change.
  a->set_target("c|d|e");
  EXPECT_EQ("c|d|e", target_of(a.get()));
  a->set_source("src");
  std::string s;
  EXPECT_EQ("src", a->get_source_str(s));
  a->set_type(var(11));
  EXPECT_EQ(11, a->get_type());
  // Without a section the default flag stays.
  a->set_flag(flag(9));
  // With no section there is no default to compare with, so the bit set by hand survives a value
  // that is clearly not the default.
  a->set_value("whatever");
  EXPECT_EQ("whatever", value_of(a.get()));
  EXPECT_TRUE(a->test_flag(flag(9)));
  // In a section: the default of opt_effort is "normal", compared without case.
  a->set_type(var(10));
  FAKE_SECTION sec(MRV_SECTION_TYPE_OPTION_DEFAULTS, "s", mgr());
  a->set_section(sec.as_section());
  // Bit 9 is still set when this step starts: "NORMAL" leaves it on, and "high" then turns it off.
  a->set_value(std::string("NORMAL"));
  EXPECT_TRUE(a->test_flag(flag(9)));
  a->set_value("high");
  EXPECT_FALSE(a->test_flag(flag(9)));
  MRV_MANAGER::uninit_mrv_manager();
  EXPECT_INTERNAL_ERROR(a->set_value("low"), "mrv_mgr != NULL");
}

TEST_F(AsgnTest, NamesAndComparisons) {
  std::unique_ptr<VYR_ASSIGNMENT> p(make(303, "", "t", "Width", "1"));
  std::unique_ptr<VYR_ASSIGNMENT> q(make(303, "", "t", "Width", "2"));
  std::unique_ptr<VYR_ASSIGNMENT> r(make(303, "", "t", "width", "1"));
  // This one has no parameter name, so get_name falls back to the user name of variable 11,
  // fanout_cap.
  std::unique_ptr<VYR_ASSIGNMENT> v(make(11, "", "t", nullptr, "1"));
  EXPECT_EQ("Width", p->get_name());
  EXPECT_EQ("fanout_cap", v->get_name());
  EXPECT_TRUE(p->is_parameter());
  EXPECT_FALSE(v->is_parameter());
  // The type decides first and the name is compared without case only when the types match. So 303
  // against 410 gives -1 and 303 against 11 gives 1, although the name is "Width" both times.
  EXPECT_EQ(0, p->compare_parameter_name(MRV_VARIABLE_TYPE_HDL_PARAM, "WIDTH"));
  EXPECT_EQ(-1, p->compare_parameter_name(MRV_VARIABLE_TYPE_HDL_PARAM_FIRST_TYPED, "Width"));
  EXPECT_EQ(1, p->compare_parameter_name(var(11), "Width"));
  EXPECT_LT(p->compare_parameter_name(MRV_VARIABLE_TYPE_HDL_PARAM, "x"), 0);
  // Duplicates: values do not count, names and paths compare with case.
  EXPECT_TRUE(VYR_ASSIGNMENT::is_duplicate_of(nullptr, p.get(), nullptr, q.get()));
  EXPECT_FALSE(VYR_ASSIGNMENT::is_duplicate_of(nullptr, p.get(), nullptr, r.get()));
  // Until here q was a duplicate of p. Changing the target from "t" to "T" is enough to end that,
  // since paths are compared with case.
  q->set_target("T");
  EXPECT_FALSE(VYR_ASSIGNMENT::is_duplicate_of(nullptr, p.get(), nullptr, q.get()));
  EXPECT_INTERNAL_ERROR(p->clone(nullptr), "Obsolete function called.");
}

TEST(AsgnArguments, AddRemoveAndRead) {
  VYR_ASGN_ARGUMENTS args;
  // The pointer starts out non-null so that the first failing read can show that it resets the
  // output to null.
  const char* text = "x";
  EXPECT_FALSE(args.get_argument_value(MRV_ARGUMENT_TYPE_GROUP, &text));
  EXPECT_EQ(nullptr, text);
  EXPECT_TRUE(args.add_argument(MRV_ARGUMENT_TYPE_GROUP, "x"));
  // An argument may be present with a null text. Callers must therefore go by the return value and
  // not by the pointer to learn whether it is there.
  EXPECT_TRUE(args.add_argument(MRV_ARGUMENT_TYPE_NOTE, nullptr));
  EXPECT_TRUE(args.get_argument_value(MRV_ARGUMENT_TYPE_NOTE, &text));
  EXPECT_EQ(nullptr, text);  // present without text
  // Given a text, removal succeeds only if the stored text matches: NOTE has none, so "x" does not
  // match. RISE was not added at all. GROUP goes because "X" equals "x" without case.
  EXPECT_FALSE(args.remove_argument(MRV_ARGUMENT_TYPE_NOTE, "x"));
  EXPECT_FALSE(args.remove_argument(MRV_ARGUMENT_TYPE_RISE, nullptr));
  EXPECT_TRUE(args.remove_argument(MRV_ARGUMENT_TYPE_GROUP, "X"));
  EXPECT_FALSE(args.has_argument(MRV_ARGUMENT_TYPE_GROUP));
  EXPECT_TRUE(args.remove_argument(MRV_ARGUMENT_TYPE_NOTE, nullptr));
  {
    // Inside this scope an internal error is thrown as an exception, which is what EXPECT_THROW
    // needs in order to see it.
    VYR_THROWING_HANDLER_SCOPE scope;
    EXPECT_THROW(args.add_argument(MRV_ARGUMENT_TYPE_MRV_MRV_LAST_ARGUMENT, "x"),
                 MSG_INTERNAL_ERROR_THROWN);
  }
  MRV_ASSIGNMENT rec(var(10), "opt_effort", "low");
  rec.set_argument(MRV_ARGUMENT_TYPE_TAG, "t1");
  rec.set_argument(MRV_ARGUMENT_TYPE_ORDER, nullptr);
  // ORIGIN is added first to show that reading from a record replaces the whole set instead of
  // merging into it. ORDER comes over although it has no text.
  args.add_argument(MRV_ARGUMENT_TYPE_ORIGIN, "gone");
  args.read_arguments_from_mrv(&rec);
  EXPECT_FALSE(args.has_argument(MRV_ARGUMENT_TYPE_ORIGIN));
  EXPECT_TRUE(args.get_argument_value(MRV_ARGUMENT_TYPE_TAG, &text));
  EXPECT_STREQ("t1", text);
  EXPECT_TRUE(args.has_argument(MRV_ARGUMENT_TYPE_ORDER));
}

TEST_F(AsgnTest, RecordArgumentSetIsMadeOnFirstUseAndDroppedWhenTheRecordHasNone) {
  std::unique_ptr<VYR_ASSIGNMENT> a(make(10, "", "t"));
  // Removing from an assignment without arguments must not create the set as a side effect, so the
  // pointer is still null afterwards.
  EXPECT_FALSE(a->remove_argument(MRV_ARGUMENT_TYPE_TAG, nullptr));
  EXPECT_EQ(nullptr, a->info()->get_arguments());
  std::string text;
  EXPECT_FALSE(a->get_argument_value(MRV_ARGUMENT_TYPE_TAG, text));
  EXPECT_TRUE(a->add_argument(MRV_ARGUMENT_TYPE_TAG, "v"));
  EXPECT_TRUE(a->get_argument_value(MRV_ARGUMENT_TYPE_TAG, text));
  EXPECT_EQ("v", text);
  MRV_ASSIGNMENT none(var(10), "opt_effort", "low");
  // The record carries no arguments, so the set made for TAG is dropped entirely rather than kept
  // empty.
  a->read_arguments_from_mrv(&none);
  EXPECT_EQ(nullptr, a->info()->get_arguments());
}

// Arguments 4 and 5 are part of the key: a change moves the assignment in the section's
// container and in both point containers, so later removal and lookup still work.
TEST_F(AsgnTest, ArgumentChangeResortsAllThreeContainers) {
  // One target serves as both attachment and application point, so each assignment stands in three
  // containers: the section's and the two of this target.
  VYR_ASSIGNMENT_TARGET pt(mgr());
  FAKE_SECTION sec(MRV_SECTION_TYPE_OPTION_DEFAULTS, "s", mgr());
  VYR_ASSIGNMENT* a = sec.add(
      new VYR_ASSIGNMENT(&pt, &pt, "", "t", var(10), nullptr, "v1", nullptr, nullptr, mgr()));
  VYR_ASSIGNMENT* b = sec.add(
      new VYR_ASSIGNMENT(&pt, &pt, "", "z", var(10), nullptr, "v2", nullptr, nullptr, mgr()));
  EXPECT_EQ((std::vector<VYR_ASSIGNMENT*>{a, b}), entries(sec.asgns));
  a->add_argument(MRV_ARGUMENT_TYPE_RISE, "r");
  // Without arguments "t" sorts before "z". Once a has RISE it stands behind b in spite of its
  // smaller target, so the argument weighs more than the path in the sort order.
  for (VYR_ASGN_CONTAINER* c : {&sec.asgns, &pt.attached_container(), &pt.applied_container()})
    EXPECT_EQ((std::vector<VYR_ASSIGNMENT*>{b, a}), entries(*c));
  EXPECT_EQ(b, sec.asgns.find_assignment(var(10)));
  // A null text asks for no match, so the argument goes although it was stored as "r", and the old
  // order returns.
  a->remove_argument(MRV_ARGUMENT_TYPE_RISE, nullptr);
  EXPECT_EQ((std::vector<VYR_ASSIGNMENT*>{a, b}), entries(pt.attached_container()));
  // A failing change still puts the assignment back.
  {
    VYR_THROWING_HANDLER_SCOPE scope;
    EXPECT_THROW(a->add_argument(MRV_ARGUMENT_TYPE_MRV_MRV_LAST_ARGUMENT, "x"),
                 MSG_INTERNAL_ERROR_THROWN);
  }
  EXPECT_EQ(2u, sec.asgns.size());
  EXPECT_EQ(2u, pt.applied_container().size());
  // A removal that fails half way puts back what it took out.
  pt.attached_container().remove_assignment(b);
  EXPECT_INTERNAL_ERROR(b->add_argument(MRV_ARGUMENT_TYPE_FALL, nullptr), "cur != m_asgns.end()");
  EXPECT_EQ(2u, sec.asgns.size());
  pt.attached_container().insert_assignment(b);
  // The section's container is emptied by hand before the deletes. The two point containers are
  // not, because the destructor takes the assignment out of them, as the last two checks show.
  sec.asgns.remove_assignment(a);
  sec.asgns.remove_assignment(b);
  delete a;
  delete b;
  EXPECT_TRUE(pt.attached_container().empty());
  EXPECT_TRUE(pt.applied_container().empty());
}

// A section's rows 12 to 14 create through its container and set no section: an argument
// change still re-sorts the assignment in the container that holds it.
TEST_F(AsgnTest, ArgumentChangeResortsTheContainerOfAnAssignmentWithoutSection) {
  // Static again, because the makers are plain function pointers and a lambda that captures cannot
  // be converted to one.
  static MRV_ASSIGNMENT rec_t(var(10), "opt_effort", "high", "", "t");
  static MRV_ASSIGNMENT rec_z(var(10), "opt_effort", "low", "", "z");
  typedef VYR_ASSIGNMENT* (*MAKE)(FAKE_SECTION&, VYR_ASSIGNMENT_TARGET*, bool first);
  // Each maker uses the target "t" for the first assignment and "z" for the second, so the order
  // before any argument is known to be a, b.
  const struct {
    const char* name;
    MAKE make;
  } rows[] = {
      {"row 12",
       [](FAKE_SECTION& s, VYR_ASSIGNMENT_TARGET* pt, bool first) {
         return s.create_assignment(nullptr, pt, pt, "", first ? "t" : "z", var(10), nullptr, "v",
                                    nullptr, nullptr);
       }},
      {"row 13",
       [](FAKE_SECTION& s, VYR_ASSIGNMENT_TARGET* pt, bool first) {
         return s.create_assignment(nullptr, pt, pt, first ? "t" : "z", "opt_effort", "v", nullptr,
                                    nullptr);
       }},
      {"row 14",
       [](FAKE_SECTION& s, VYR_ASSIGNMENT_TARGET* pt, bool first) {
         return s.create_assignment(nullptr, pt, pt, first ? &rec_t : &rec_z, nullptr);
       }},
  };
  for (const auto& row : rows) {
    // Without points the section's container is the only one that holds the assignments. With them
    // the applied container has to follow the change too.
    for (bool with_points : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (with_points ? " with points" : " without points"));
      VYR_ASSIGNMENT_TARGET pt(mgr());
      FAKE_SECTION sec(MRV_SECTION_TYPE_OPTION_DEFAULTS, "s", mgr());
      VYR_ASSIGNMENT_TARGET* points = with_points ? &pt : nullptr;
      VYR_ASSIGNMENT* a = row.make(sec, points, true);
      VYR_ASSIGNMENT* b = row.make(sec, points, false);
      // The rest of the test means nothing if a section was set, so this stops the test instead of
      // going on.
      ASSERT_EQ(nullptr, a->get_section());
      ASSERT_EQ((std::vector<VYR_ASSIGNMENT*>{a, b}), entries(sec.asgns));
      a->add_argument(arg(4), "r");
      EXPECT_EQ((std::vector<VYR_ASSIGNMENT*>{b, a}), entries(sec.asgns));
      if (with_points) {
        EXPECT_EQ((std::vector<VYR_ASSIGNMENT*>{b, a}), entries(pt.applied_container()));
      }
      EXPECT_EQ(b, sec.asgns.find_assignment(var(10)));
      // Clearing the arguments changes the key back, so a moves in front of b again and the lookup
      // by type finds it first.
      a->clear_arguments();
      EXPECT_EQ(a, sec.asgns.find_assignment(var(10)));
      // The key changes once more, this time with an argument that has no text. The removal that
      // follows must still find a, which needs its place to match its new key.
      a->add_argument(arg(5), nullptr);
      sec.asgns.remove_assignment(a);
      sec.asgns.remove_assignment(b);
      EXPECT_TRUE(sec.asgns.empty());
      delete a;
      delete b;
      EXPECT_TRUE(pt.attached_container().empty());
    }
  }
}

TEST_F(AsgnTest, OptionsAreCreatedInsertedAndDestroyed) {
  FAKE_TARGET t, s;
  std::unique_ptr<VYR_ASSIGNMENT> a(make(10, "", "t"));
  VYR_OPTION* o1 = a->create_option(t.as_target());
  // An option made with two targets is registered on both, so t now counts two and s one.
  // Destroying it takes it off both.
  VYR_OPTION* o2 = a->create_option(s.as_target(), t.as_target());
  EXPECT_EQ(2u, t.count());
  EXPECT_EQ(1u, s.count());
  EXPECT_EQ(2u, a->generated_option_count());
  EXPECT_EQ(o1, *a->begin_generated_option());
  a->destroy_option(o2);
  EXPECT_EQ(1u, t.count());
  EXPECT_EQ(0u, s.count());
  EXPECT_EQ(1u, a->generated_option_count());
  // The assignment owns the options it made: o1 was not destroyed by hand and leaves t together
  // with it.
  a.reset();
  EXPECT_EQ(0u, t.count());
  // A number that names no variable has no value type and so no option class.
  std::unique_ptr<VYR_ASSIGNMENT> b(make(7, "", "t"));
  EXPECT_INTERNAL_ERROR(b->create_option(t.as_target()), "factory != 0");
}

// Destroying an option clears the current resolution cache.
TEST_F(AsgnOnNamesTest, DestroyingAnOptionClearsTheResolutionCache) {
  VYR_INSTANCE_NAME* n = name("n");
  std::unique_ptr<VYR_ASSIGNMENT> a(make(10, "", "top|n"));
  VYR_OPTION* o = a->create_option(n);
  // The entry is written by hand so that there is something to lose. If it stayed after the option
  // was destroyed, the cache would hand out a pointer to a dead object.
  vyr_get_current_name_mgr()->get_asgn_cache()->write_cache(n->get_name_id(), var(10), o);
  ASSERT_TRUE(cached(n, 10));
  a->destroy_option(o);
  EXPECT_FALSE(cached(n, 10));
}

// The sweep keeps options on other targets and on visited names, in order, and clears the
// resolution cache only when it set anything aside.
TEST_F(AsgnOnNamesTest, StaleOptionSweep) {
  FAKE_TARGET section;
  VYR_INSTANCE_NAME* visited = name("visited");
  VYR_INSTANCE_NAME* stale = name("stale");
  visited->get_flag().set_flag(VYR_INSTANCE_NAME_FLAG::VISITED);
  std::unique_ptr<VYR_ASSIGNMENT> a(make(10, "", "t"));
  VYR_OPTION* keep1 = a->create_option(section.as_target());
  // The stale option sits between the two that stay, so the comparison below also proves that
  // closing the gap keeps their order.
  a->create_option(stale);
  VYR_OPTION* keep2 = a->create_option(visited);
  VYR_ASGN_RESOLUTION_CACHE* cache = vyr_get_current_name_mgr()->get_asgn_cache();
  cache->write_cache(visited->get_name_id(), var(10), keep2);
  // A null option asks for the sweep instead of the removal of one option.
  a->destroy_option(nullptr);
  // This entry belonged to keep2, which survives. It is gone all the same, because the cache is
  // cleared as a whole.
  EXPECT_FALSE(cached(visited, 10));
  std::vector<VYR_OPTION*> left(a->begin_generated_option(), a->end_generated_option());
  EXPECT_EQ((std::vector<VYR_OPTION*>{keep1, keep2}), left);
  EXPECT_EQ(0u, stale->option_count());
  EXPECT_EQ(1u, section.count());
  EXPECT_EQ(1u, visited->option_count());
  cache->write_cache(visited->get_name_id(), var(10), keep2);
  a->destroy_option(nullptr);
  EXPECT_TRUE(cached(visited, 10));  // nothing set aside
}

TEST_F(AsgnTest, DebugDump) {
  FAKE_TARGET t;
  std::unique_ptr<VYR_ASSIGNMENT> a(make(10, "", "a|b", nullptr, "high"));
  std::ostringstream out;
  a->debug_dump(out);
  // Addresses differ from run to run, so they are masked before comparing. The name shown comes
  // from type 10, as no parameter name was given.
  EXPECT_EQ(
      "<addr>\topt_effort = high type(10 ) \ttarget(a|b)\n"
      "\tattachment _H(<addr>)\tapplication _H(<addr>)\tflag(0)\n"
      "\tsection(<addr>)\n ==================== \n",
      vyr_mask_addresses(out.str()));
  a->create_option(t.as_target());
  std::ostringstream with;
  a->debug_dump(with);
  // Only the start of the option line is searched for, so the test does not depend on how an
  // option prints its own contents.
  EXPECT_NE(std::string::npos, vyr_mask_addresses(with.str()).find("\top[0] VYR_OPTION("));
}
