// Names of an action-point instance by path below its tree: the plain lookup (first
// without, then with the tree's own level) and the verified one (format 2, then 1).
#include <string>

#include "paths_fixture.h"

namespace {

using AP_INST_LOOKUP = PATH_TEST;

TEST_F(AP_INST_LOOKUP, ThePlainLookupTriesTheTreesLevelLast) {
  ASSERT_EQ(m_ap, m_inst->get_action_pt_tree());
  EXPECT_EQ(m_c, m_inst->get_instance_name("u1|c"));
  EXPECT_EQ(m_c, m_inst->get_instance_name("top|u1|c"));
  EXPECT_EQ(m_c, m_inst->get_instance_name("ent:u1|c"));
  EXPECT_EQ(nullptr, m_inst->get_instance_name("u1|zz"));
  EXPECT_EQ(nullptr, m_inst->get_instance_name(""));
  // A child named as the tree is found first.
  VYR_INSTANCE_NAME* inner = child(m_ap, "top");
  VYR_INSTANCE_NAME* shadow = child(inner, "u1");
  EXPECT_EQ(shadow, m_inst->get_instance_name("top|u1"));
  EXPECT_EQ(m_u1, m_inst->get_instance_name("top|u1", true, false, nullptr));
}

TEST_F(AP_INST_LOOKUP, VerifiedLookupComparesThePathIgnoringCase) {
  // A schema without the case bit: its children are found ignoring case.
  VYR_INSTANCE_NAME* ci = make(INAME_NORMAL, m_u1, comp_schema("Ci"));
  ASSERT_FALSE(ci->get_is_case_sensitive());
  VYR_INSTANCE_NAME* leaf = child(ci, "Leaf");
  struct ROW {
    const char* path;
    bool option;
    VYR_INSTANCE_NAME* result;
    const char* out;
  } rows[] = {
      {"ent:u1|c", false, m_c, "ent:u1|c"},
      {"u1|c", false, m_c, "u1|c"},
      {"u1|Ci|leaf", false, leaf, "u1|Ci|Leaf"},
      {"ent:u1|ent:Ci|ent:LEAF", false, leaf, "ent:u1|ent:Ci|ent:Leaf"},
      {"|u1|c", false, nullptr, "u1|c"},
      {"|top|ent:u1|c", true, m_c, "|top|ent:u1|c"},
      {"top|u1|c", true, nullptr, "u1|c"},
      {"u1|zz", false, nullptr, "untouched"},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.path);
    std::string out = "untouched";
    EXPECT_EQ(row.result, m_inst->get_instance_name(row.path, row.option, true, &out));
    EXPECT_EQ(row.out, out);
  }
  std::string out = "untouched";
  EXPECT_EQ(m_c, m_inst->get_instance_name("|u1|c", false, false, &out)) << "no verify";
  EXPECT_EQ("untouched", out);
}

TEST_F(AP_INST_LOOKUP, AnInstanceWithoutBodyOrTreeFindsNothing) {
  VYR_SIM_ACTION_PT_INSTANCE bare;
  EXPECT_EQ(nullptr, bare.get_instance_name("u1"));
  EXPECT_EQ(nullptr, bare.get_instance_name("u1", false, true, nullptr));
  m_inst->set_data(VYR_AP_INST_TREE_ID, 0);
  EXPECT_EQ(nullptr, m_inst->get_instance_name("u1|c"));
  EXPECT_EQ(nullptr, m_inst->get_instance_name("u1|c", false, false, nullptr));
}

}  // namespace
