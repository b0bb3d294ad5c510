// The compile-instance assignment maker: where each imported setting lands, when it updates
// and when it adds, and the settings it gives no assignment for.
#include <iterator>
#include <string>

#include "asgn_writer_fixture.h"
#include "vyr_clock_sys.h"
#include "vyr_src_comp_sys.h"

namespace {

// The file stays empty in these tests. Assignments are built in memory and handed straight to the
// maker, so the instance holds no imported setting at the start.
class CapAsgnMaker : public ASGN_WRITER_PROJECT {
 protected:
  void SetUp() override { open(""); }
  // Each call uses a new maker. When a second call updates an earlier assignment, it can have
  // found it only through the instance and not through anything the maker remembered.
  VYR_ASSIGNMENT* make(const MRV_ASSIGNMENT& a) {
    VYR_CAP_ASSIGNMENT_MAKER maker(m_inst.get());
    return maker.make(&a);
  }
  // This overload of find_assignment collects the matches in a list, so duplicates in the section
  // can be counted.
  static size_t count(VYR_SECTION* section, MRV_VARIABLE_TYPE_ENUM type) {
    VYR_ASGN_LIST list;
    section->find_assignment(type, &list);
    return list.size();
  }
};

std::string value_of(const VYR_ASSIGNMENT* a) {
  std::string v;
  return a->get_value_str(v);
}

}  // namespace

TEST_F(CapAsgnMaker, NullInstanceIsAnInternalError) {
  EXPECT_INTERNAL_ERROR(VYR_CAP_ASSIGNMENT_MAKER(nullptr), "m_cap_inst");
}

TEST_F(CapAsgnMaker, SameSettingTwiceUpdatesOneAssignment) {
  VYR_ASSIGNMENT* first = make(MRV_ASSIGNMENT(var(11), nullptr, "4", nullptr, "top|u1"));
  ASSERT_NE(nullptr, first);
  // Variable and target are the same and only the value differs, so the value goes from 4 to 7 in
  // the assignment that already exists.
  VYR_ASSIGNMENT* second = make(MRV_ASSIGNMENT(var(11), nullptr, "7", nullptr, "top|u1"));
  EXPECT_EQ(first, second);
  EXPECT_EQ("7", value_of(second));
  EXPECT_EQ(1u, count(first->get_section(), var(11)));
  // A setting with a target and no entity or section goes into a section of type 37.
  EXPECT_EQ(sec(37), first->get_section()->get_section_type());
}

// Arguments 4, 5 and 9 are part of the identity; a variable of which every line is a setting
// of its own adds a second assignment for another value.
TEST_F(CapAsgnMaker, ArgumentsAndEveryLineVariablesAddAssignments) {
  MRV_ASSIGNMENT plain(var(11), nullptr, "4", nullptr, "top|u2");
  // The variants are copies of the plain assignment, so each differs from it in a single argument.
  MRV_ASSIGNMENT with_library = plain;
  with_library.set_argument(MRV_ARGUMENT_TYPE_LIBRARY, "work");
  MRV_ASSIGNMENT with_tag = plain;
  with_tag.set_argument(MRV_ARGUMENT_TYPE_TAG, "t");
  VYR_ASSIGNMENT* a = make(plain);
  VYR_ASSIGNMENT* b = make(with_library);
  ASSERT_NE(nullptr, a);
  ASSERT_NE(nullptr, b);
  EXPECT_NE(a, b);
  // Argument 1 is not compared: the plain one is updated and takes the argument over.
  EXPECT_EQ(a, make(with_tag));
  std::string tag;
  EXPECT_TRUE(a->get_argument_value(MRV_ARGUMENT_TYPE_TAG, tag));
  EXPECT_EQ("t", tag);

  // For variable 60 the value is part of the identity too. A=1 and B=2 give two assignments, and
  // the repeated A=1 returns the first one, so the count stays at 2.
  VYR_ASSIGNMENT* m1 = make(MRV_ASSIGNMENT(var(60), nullptr, "A=1"));
  VYR_ASSIGNMENT* m2 = make(MRV_ASSIGNMENT(var(60), nullptr, "B=2"));
  ASSERT_NE(nullptr, m1);
  ASSERT_NE(nullptr, m2);
  EXPECT_NE(m1, m2);
  EXPECT_EQ(m1, make(MRV_ASSIGNMENT(var(60), nullptr, "A=1")));
  EXPECT_EQ(2u, count(m1->get_section(), var(60)));
}

// A null result does not mean that the setting was dropped: the device name is taken over by the
// chip, as the checks after the loop show.
TEST_F(CapAsgnMaker, SettingsWithoutAssignment) {
  struct ROW {
    const char* what;
    MRV_ASSIGNMENT asgn;
  };
  const ROW rows[] = {
      {"source file", MRV_ASSIGNMENT(var(50), nullptr, "a.vhd")},
      {"clock without name", MRV_ASSIGNMENT(var(197), nullptr, "10 ns")},
      {"device name", MRV_ASSIGNMENT(var(553), nullptr, "XC200")},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(nullptr, make(row.asgn));
  }
  VYR_CMP_ACTION_PT_INSTANCE* inst = m_inst.get();
  // A clock setting without a section name must not leave a nameless clock behind.
  EXPECT_EQ(0u, inst->get_clocks()->size());
  VYR_CHIP* chip = inst->find_chip("REV");
  ASSERT_NE(nullptr, chip);
  EXPECT_EQ("XC200", chip->get_device()->get_name());
  // A second device name goes to the same chip: XC300 replaces XC200 and the number of chips stays
  // at one.
  EXPECT_EQ(nullptr, make(MRV_ASSIGNMENT(var(553), nullptr, "XC300")));
  EXPECT_EQ(1, std::distance(inst->begin_chip(), inst->end_chip()));
  EXPECT_EQ("XC300", chip->get_device()->get_name());
}

TEST_F(CapAsgnMaker, EachSettingLandsInItsSection) {
  // The last argument is the section name, which becomes the name of the clock.
  VYR_ASSIGNMENT* clock =
      make(MRV_ASSIGNMENT(var(197), nullptr, "10 ns", nullptr, nullptr, nullptr, "clk"));
  ASSERT_NE(nullptr, clock);
  EXPECT_EQ(sec(10), clock->get_section()->get_section_type());
  EXPECT_EQ("clk", clock->get_section()->get_name());
  EXPECT_EQ(1u, m_inst->get_clocks()->size());

  // No section is given here, so the pin goes to the chip that has the name of the revision.
  VYR_ASSIGNMENT* pin = make(MRV_ASSIGNMENT(var(156), nullptr, "PIN_A3", nullptr, "top|led"));
  ASSERT_NE(nullptr, pin);
  EXPECT_EQ(m_inst->find_chip("rev"), pin->get_section());

  // A plain setting goes into a section of type 12 directly below the instance.
  VYR_ASSIGNMENT* effort = make(MRV_ASSIGNMENT(var(10), nullptr, "high"));
  ASSERT_NE(nullptr, effort);
  EXPECT_EQ(sec(12), effort->get_section()->get_section_type());
  EXPECT_EQ(m_inst.get(), effort->get_section()->get_parent());

  // An entity without component gets one that is not case-sensitive.
  VYR_ASSIGNMENT* entity = make(MRV_ASSIGNMENT(var(11), nullptr, "2", nullptr, nullptr, "Alu"));
  ASSERT_NE(nullptr, entity);
  VYR_SOURCE_COMPONENT* alu = m_inst->get_source_components()->find("alu");
  ASSERT_NE(nullptr, alu);
  EXPECT_FALSE(alu->get_is_case_sensitive());
  EXPECT_EQ(alu, entity->get_section()->get_parent());

  // The parameter comes with a name and no variable type; the maker gives it type 303 and a
  // section of type 35. The entity "alu" matches the component made for "Alu" above, so no second
  // one is needed.
  VYR_ASSIGNMENT* param =
      make(MRV_ASSIGNMENT(MRV_VARIABLE_TYPE_NONE, "WIDTH", "8", nullptr, nullptr, "alu"));
  ASSERT_NE(nullptr, param);
  EXPECT_EQ(var(303), param->get_mrv_type());
  EXPECT_EQ(sec(35), param->get_section()->get_section_type());
  EXPECT_EQ(alu, param->get_section()->get_parent());
  std::string name;
  EXPECT_EQ("WIDTH", param->get_parameter_str(name));
}
