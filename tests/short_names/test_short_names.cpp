// Short equation names: ordinals by walk order, positions by sorted id, equation codes, the
// empty cases, the stored form, and the instance's database.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lodepersist/lodepersist.h"
#include "names_fixture.h"
#include "vyr_root_file_sys.h"
#include "vyr_short_name_sys.h"
#include "vyr_src_comp_sys.h"
#include "vyr_vlt_sys.h"

namespace {

typedef VYR_INSTANCE_NAME_FLAG FLAG;

// Shared setup for tests that build names under the instance's tree and then ask its short-name
// database for codes. The database does not follow later additions, so each test calls initialize
// again after adding names and before reading their codes.
class ShortNames : public NAME_TEST {
 protected:
  void SetUp() override {
    NAME_TEST::SetUp();
    m_tree = m_inst->get_action_pt_tree();
    ASSERT_NE(nullptr, m_tree);
  }
  // The output starts as "stale", so an empty result proves that the lookup cleared the string
  // rather than leaving it untouched.
  std::string code(const VYR_INSTANCE_NAME* name) {
    std::string out = "stale";
    m_inst->get_short_name_db()->get_short_name(name, &out);
    return out;
  }
  VYR_INSTANCE_NAME* equation(VYR_INSTANCE_NAME* parent, const std::string& id, uint32_t flags) {
    return make(INAME_NORMAL, parent, comp_schema(id), flags);
  }
  // A node with a leaf below it, so that it has a code of its own.
  VYR_INSTANCE_NAME* node(VYR_INSTANCE_NAME* parent, const std::string& level,
                          const std::string& entity) {
    VYR_INSTANCE_NAME* name = child(parent, level, entity);
    child(name, "x", "leaf");
    return name;
  }
  // Builds under the tree root: children c00.. with their own entities, where the entity E gets
  // ordinal 25 and three names registered in the id order (largest, smallest, middle).
  void build_example() {
    // The root needs a child to have a code, and that code is read next to find the root's
    // ordinal.
    child(m_tree, "x", "leaf");
    m_inst->get_short_name_db()->initialize(m_inst);
    std::string top = code(m_tree);
    // ASSERT in a helper returns from the helper alone, so callers wrap build_example in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_FALSE(top.empty());
    // The root's children get the ordinals after the root's.
    uint32_t first = uint32_t(std::string("ABCDEFGHJKLMNPQRSTUVWXYZ").find(top[0])) + 1;
    ASSERT_LT(first, 25u);
    m_children.clear();
    // Each child brings a new entity and so uses up one ordinal. With a root code of "A1", find
    // gives 0, first is 1, and the loop makes c01 to c24, which leaves 25 for E.
    for (uint32_t ordinal = first; ordinal < 25; ++ordinal) {
      char level[8];
      snprintf(level, sizeof level, "c%02u", ordinal);
      m_children.push_back(node(m_tree, level, std::string("e") + level));
    }
    // g1 and g2 are created before c25 and so have smaller ids, but they sit one level deeper and
    // are registered after it. This makes registration order differ from id order.
    m_g1 = node(m_children[0], "g1", "E");
    m_g2 = node(m_children[1], "g2", "E");
    m_e = child(m_tree, "c25", "E");
    m_eq1 = equation(m_e, "eq1", FLAG::POST_FITTING | FLAG::COMPILER_GENERATED | FLAG::PTERM);
    m_eq2 = equation(m_e, "eq2",
                     FLAG::POST_FITTING | FLAG::COMPILER_GENERATED | FLAG::PTERM | FLAG::REG);
    m_eq3 = equation(m_e, "eq3", FLAG::POST_SYNTHESIS | FLAG::LCELL);
    // The names made since the first initialize have no codes until this second call.
    m_inst->get_short_name_db()->initialize(m_inst);
  }
  VYR_INSTANCE_NAME* m_tree = nullptr;
  // Filled in ordinal order: element 0 has the first ordinal after the root's, the last one has
  // 24.
  std::vector<VYR_INSTANCE_NAME*> m_children;
  // These stay null until build_example has run.
  VYR_INSTANCE_NAME *m_g1 = nullptr, *m_g2 = nullptr, *m_e = nullptr;
  VYR_INSTANCE_NAME *m_eq1 = nullptr, *m_eq2 = nullptr, *m_eq3 = nullptr;
};

}  // namespace

TEST_F(ShortNames, NodeAndEquationCodes) {
  ASSERT_NO_FATAL_FAILURE(build_example());
  // The expected positions rest on this id order, so it is checked before any code is compared.
  ASSERT_GT(m_g1->get_name_id(), 0u);
  ASSERT_LT(m_g1->get_name_id(), m_g2->get_name_id());
  ASSERT_LT(m_g2->get_name_id(), m_e->get_name_id());
  // Registered c25, g1, g2; sorted g1, g2, c25.
  EXPECT_EQ("BB3", code(m_e));
  // The letters spell the ordinal in base 24, lowest digit first: 25 is 1 + 1*24, giving "BB",
  // while 24 is 0 + 1*24, giving "AB". The digit after them is the 1-based position among the
  // entity's sorted ids.
  EXPECT_EQ("BB1", code(m_g1));
  EXPECT_EQ("BB2", code(m_g2));
  EXPECT_EQ("BB3P1", code(m_eq1));
  // REG adds the final Q to what is otherwise a PTERM code.
  EXPECT_EQ("BB3P2Q", code(m_eq2));
  // Without COMPILER_GENERATED the equation keeps its own identifier, joined to the parent's code
  // by an underscore.
  EXPECT_EQ("BB3_eq3", code(m_eq3));
  // Ordinal 24 is the first with two letters.
  EXPECT_EQ("AB1", code(m_children.back()));
  // A childless name that is no macrofunction has no code.
  VYR_SOURCE_COMPONENT* primitive = m_service->create_source_component("prim", "work");
  primitive->set_type(VYR_SOURCE_COMPONENT::TYPE_PRIMITIVE);
  VYR_INSTANCE_NAME* plain =
      make(INAME_NORMAL, m_e,
           m_service->create_component_instance_schema("plain", primitive, nullptr, nullptr));
  m_inst->get_short_name_db()->initialize(m_inst);
  ASSERT_FALSE(plain->is_macrofunction());
  EXPECT_EQ("", code(plain));
}

TEST_F(ShortNames, OrdinalZeroAndEquationsOfIt) {
  // The root's entity has ordinal 0: a non-generated equation under it is only its
  // identifier, a generated one keeps the parent's code.
  child(m_tree, "x", "leaf");
  m_inst->get_short_name_db()->initialize(m_inst);
  ASSERT_EQ("A1", code(m_tree));
  VYR_INSTANCE_NAME* parent = m_tree;
  VYR_INSTANCE_NAME* plain = equation(parent, "q1", FLAG::POST_FITTING | FLAG::MEMORY);
  VYR_INSTANCE_NAME* generated =
      equation(parent, "q2", FLAG::POST_FITTING | FLAG::COMPILER_GENERATED | FLAG::MEMORY);
  // Made after initialize: no slot, no code.
  EXPECT_EQ("", code(generated));
  m_inst->get_short_name_db()->initialize(m_inst);
  EXPECT_EQ("q1", code(plain));
  EXPECT_EQ("A1M2", code(generated));
}

TEST_F(ShortNames, UnknownEquationTypeIsLWithOneDebugLine) {
  // Neither equation has a flag that selects a type letter, such as PTERM or MEMORY, so both fall
  // back to L.
  VYR_INSTANCE_NAME* a = equation(m_tree, "u1", FLAG::POST_FITTING | FLAG::COMPILER_GENERATED);
  VYR_INSTANCE_NAME* b = equation(m_tree, "u2", FLAG::POST_FITTING | FLAG::COMPILER_GENERATED);
  m_inst->get_short_name_db()->initialize(m_inst);
  VYR_DEBUG_CAPTURE capture;
  std::string top = code(m_tree);
  EXPECT_EQ(top + "L1", code(a));
  EXPECT_EQ(top + "L2", code(b));
  int lines = 0;
  // Adds 1 for each captured line that equals the message; two lookups of unknown type must still
  // give a total of 1.
  for (const std::string& line : capture.lines()) lines += line == "unknown eq name type.";
  EXPECT_EQ(1, lines);
}

TEST_F(ShortNames, MissingIdWarnsAndCountsAsFirst) {
  ASSERT_NO_FATAL_FAILURE(build_example());
  VYR_SHORT_NAME_DB_IMPL* impl = m_inst->get_short_name_db()->get_impl();
  ASSERT_NE(nullptr, impl);
  VYR_ENTITY_INFO* e = nullptr;
  for (auto& entry : impl->m_sc_to_info)
    if (entry.second.m_id == 25) e = &entry.second;
  ASSERT_NE(nullptr, e);
  // This lookup must come before pop_back. Unsorted, the list is c25, g1, g2 and would lose g2;
  // sorted, it is g1, g2, c25 and loses c25.
  EXPECT_EQ("BB3", code(m_e));       // sorts the list
  e->m_entity_instances.pop_back();  // drops c25
  VYR_DEBUG_CAPTURE capture;
  // A missing id is given position 1, so c25 now has the same code as g1.
  EXPECT_EQ("BB1", code(m_e));
  ASSERT_EQ(1u, capture.lines().size());
  EXPECT_EQ("Warning: unable to retrieve entity id for namd id:" +
                std::to_string(m_e->get_name_id()),
            capture.lines()[0]);
}

TEST(ShortNameParts, EntityListSortsOnFirstLookup) {
  VYR_ENTITY_INFO info;
  info.add_name_id(40);
  EXPECT_TRUE(info.m_entity_instances_sorted);
  info.add_name_id(12);
  info.add_name_id(31);
  EXPECT_FALSE(info.m_entity_instances_sorted);
  // Sorting 40, 12, 31 gives 12, 31, 40, so 31 is at position 2, counted from 1.
  EXPECT_EQ(2u, info.position_of(31));
  EXPECT_TRUE(info.m_entity_instances_sorted);
  EXPECT_EQ((VYR_ENTITY_INFO::ID_VEC{12, 31, 40}), info.m_entity_instances);
  EXPECT_EQ(3u, info.position_of(40));

  VYR_SHORT_NAME_DB empty;
  std::string out = "stale";
  // With no initialize call there is no impl, and the lookup still empties the output, even for a
  // null name.
  empty.get_short_name(nullptr, &out);
  EXPECT_EQ("", out);
  empty.clear();
  EXPECT_EQ(nullptr, empty.get_impl());
}

TEST_F(ShortNames, ComponentOrderPutsNoLibraryFirst) {
  VYR_SOURCE_COMPONENT* with_lib = m_service->create_source_component("Same", "lib");
  VYR_SOURCE_COMPONENT* without = m_service->create_source_component("same", "");
  VYR_SOURCE_COMPONENT* other_lib = m_service->create_source_component("SAME", "abc");
  VYR_SOURCE_COMPONENT* later = m_service->create_source_component("samf", "");
  ASSERT_TRUE(with_lib && without && other_lib && later);
  VYR_SN_SRC_COMP_COMPARE less;
  // The names differ only in case and count as equal, so the library decides, with the empty one
  // first.
  EXPECT_TRUE(less(without, with_lib));
  EXPECT_FALSE(less(with_lib, without));
  EXPECT_TRUE(less(other_lib, with_lib));
  // The name outranks the library: "Same" sorts before "samf" although only the latter has no
  // library.
  EXPECT_TRUE(less(with_lib, later));
  EXPECT_FALSE(less(without, without));
}

TEST_F(ShortNames, CodesSurviveAnArchiveRoundTrip) {
  ASSERT_NO_FATAL_FAILURE(build_example());
  const std::vector<VYR_INSTANCE_NAME*> names{m_e, m_g1, m_eq2, m_eq3};
  // The codes are kept as strings to compare with those of the tree that is read back.
  std::vector<std::string> before;
  for (VYR_INSTANCE_NAME* name : names) before.push_back(code(name));
  VYR_TEMP_DIR dir;
  std::string base = dir.file("sn");
  {
    // The block destroys this archive before another is opened on the same path.
    VLT_ARCHIVE archive(base.c_str());
    VYR_ACTION_PT_INSTANCE* root = m_inst;
    ASSERT_TRUE(vlt_write_ptr(archive, "", "vyr", &vyr_xfr_ap_inst_ptr, root));
  }
  VYR_ACTION_PT_INSTANCE* read = nullptr;
  {
    VLT_ARCHIVE archive(base.c_str());
    ASSERT_TRUE(vlt_read_ptr(archive, "", "vyr", &vyr_xfr_ap_inst_ptr, read));
  }
  // Takes ownership at once, so a failing ASSERT below still frees the instance.
  std::unique_ptr<VYR_ACTION_PT_INSTANCE> owned(read);
  ASSERT_NE(nullptr, read->get_short_name_db());
  ASSERT_NE(nullptr, read->get_short_name_db()->get_impl());
  VYR_INAME_VEC* vec = read->get_name_vector();
  for (size_t i = 0; i < names.size(); ++i) {
    // Name ids index the vector and survive the round trip, so the original's id finds its copy.
    const VYR_INSTANCE_NAME* copy = (*vec)[names[i]->get_name_id()];
    ASSERT_NE(nullptr, copy);
    std::string out;
    read->get_short_name_db()->get_short_name(copy, &out);
    EXPECT_EQ(before[i], out) << i;
  }
  EXPECT_EQ(m_inst->get_short_name_db()->get_impl()->m_entity_count,
            read->get_short_name_db()->get_impl()->m_entity_count);
}
