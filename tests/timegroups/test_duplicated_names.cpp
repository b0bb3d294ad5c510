// Options of duplicated names: copies of the options of copy-to-duplicates variables onto the
// duplicates of their targets and sources, and explicit assignments for duplicates that a
// wildcard reaching the primary misses.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "open_cap_fixture.h"
#include "vyr_options_sys.h"

namespace {

typedef VYR_INSTANCE_NAME_FLAG FLAG;
typedef VYR_CMP_ACTION_PT_INSTANCE::DUPLICATE_TARGET_MAP DUPS;
// opt_effort and keep_register are copied to duplicates; fanout_cap is not.
const MRV_VARIABLE_TYPE_ENUM kCopied = var(10);
const MRV_VARIABLE_TYPE_ENUM kCopiedToo = var(21);
const MRV_VARIABLE_TYPE_ENUM kNotCopied = var(11);
const MRV_SECTION_TYPE_ENUM kOptions = sec(37);

class DuplicatedNamesTest : public OpenCapTest {
 protected:
  void SetUp() override {
    OpenCapTest::SetUp();
    m_sub = m_inst->get_source_components()->create("sub", VYR_SOURCE_COMPONENT::TYPE_IP);
    ASSERT_NE(m_sub, nullptr);
  }

  // A name below the parent; of component sub when asked.
  VYR_INSTANCE_NAME* name(VYR_INSTANCE_NAME* parent, const char* unit, bool of_sub = false) {
    if (!of_sub) return child(m_inst, parent, unit);
    VYR_INSTANCE_SCHEMA* schema =
        m_inst->get_name_service()->create_component_instance_schema(unit, m_sub, nullptr, nullptr);
    return VYR_INSTANCE_NAME::create_normal_name(nullptr, parent, schema,
                                                 VYR_INSTANCE_NAME_FLAG(FLAG::FROM_SOURCE));
  }
  VYR_SECTION* options_section(VYR_SECTION* owner) {
    VYR_SECTION* found = owner->find_section(kOptions, "");
    return found ? found : owner->create_subsection(kOptions, "");
  }
  static VYR_ASSIGNMENT* assign(VYR_SECTION* section, MRV_VARIABLE_TYPE_ENUM type,
                                const char* source, const char* target, const char* value) {
    return section->create_assignment(nullptr, nullptr, source, target, type, nullptr, value,
                                      nullptr);
  }
  static std::string path(const VYR_INSTANCE_NAME* name, const VYR_INSTANCE_NAME* anchor) {
    std::string text;
    name->get_hierarchy_path(anchor, &text, false, VYR_HPATH_FORMAT_DEFAULT);
    return text;
  }
  // The (source, target) of each option of the assignment.
  static std::set<std::pair<VYR_OPTION_TARGET*, VYR_OPTION_TARGET*>> ends(
      const VYR_ASSIGNMENT* asgn) {
    std::set<std::pair<VYR_OPTION_TARGET*, VYR_OPTION_TARGET*>> out;
    for (auto it = asgn->begin_generated_option(); it != asgn->end_generated_option(); ++it)
      out.emplace((*it)->get_source(), (*it)->get_target());
    return out;
  }
  static std::vector<VYR_ASSIGNMENT*> assignments(VYR_SECTION* section) {
    std::vector<VYR_ASSIGNMENT*> out;
    for (auto it = section->begin_assignment(); it != section->end_assignment(); ++it)
      out.push_back(*it);
    return out;
  }

  VYR_SOURCE_COMPONENT* m_sub = nullptr;
};

TEST_F(DuplicatedNamesTest, SinglePointOptionsOfCopiedTypesReachEachDuplicateOnce) {
  VYR_INSTANCE_NAME* p = name(m_root, "p");
  VYR_INSTANCE_NAME* d1 = name(m_root, "d1");
  VYR_INSTANCE_NAME* d2 = name(m_root, "d2");
  VYR_SECTION* section = options_section(m_inst);
  VYR_ASSIGNMENT* copied = assign(section, kCopied, "", "p", "high");
  VYR_ASSIGNMENT* not_copied = assign(section, kNotCopied, "", "p", "4");
  copied->create_option(p);
  not_copied->create_option(p);
  DUPS dups = {{p, d1}, {p, d2}};

  VYR_DEBUG_CAPTURE debug;
  VYR_OPTION_LIST created;
  m_inst->mk_options_for_duplicated_names(dups, &created);
  ASSERT_EQ(created.size(), 2u);
  for (VYR_OPTION* o : created) {
    EXPECT_EQ(o->get_assignment(), copied);
    EXPECT_EQ(o->get_source(), nullptr);
  }
  std::set<VYR_OPTION_TARGET*> targets = {created[0]->get_target(), created[1]->get_target()};
  EXPECT_EQ(targets, (std::set<VYR_OPTION_TARGET*>{d1, d2}));
  EXPECT_EQ(not_copied->generated_option_count(), 1u);
  EXPECT_EQ(assignments(section).size(), 2u);
  int type_lines = 0;
  for (const std::string& line : debug.lines())
    type_lines += line.find("MRV variable types are marked as copy to duplicates") != line.npos;
  EXPECT_EQ(type_lines, 1);

  created.clear();
  m_inst->mk_options_for_duplicated_names(dups, &created);
  EXPECT_TRUE(created.empty());
  EXPECT_EQ(copied->generated_option_count(), 3u);
}

// Point-to-point options: every duplicate of the source to every duplicate of the target (or
// to the target itself), never the primary source to a duplicate target unless the source has
// no duplicates.
TEST_F(DuplicatedNamesTest, PointToPointOptionsPairTheDuplicatesOfBothEnds) {
  VYR_INSTANCE_NAME* s = name(m_root, "s");
  VYR_INSTANCE_NAME* s1 = name(m_root, "s1");
  VYR_INSTANCE_NAME* s2 = name(m_root, "s2");
  VYR_INSTANCE_NAME* t = name(m_root, "t");
  VYR_INSTANCE_NAME* t1 = name(m_root, "t1");
  typedef std::set<std::pair<VYR_OPTION_TARGET*, VYR_OPTION_TARGET*>> ENDS;
  struct CASE {
    const char* label;
    DUPS dups;
    ENDS made;
  };
  const CASE cases[] = {
      {"both ends", {{s, s1}, {s, s2}, {t, t1}}, {{s1, t1}, {s2, t1}}},
      {"source only", {{s, s1}, {s, s2}}, {{s1, t}, {s2, t}}},
      {"target only", {{t, t1}}, {{s, t1}}},
      {"neither", {}, {}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.label);
    VYR_SECTION* section = options_section(m_inst);
    VYR_ASSIGNMENT* a = assign(section, kCopiedToo, "s", "t", "on");
    a->create_option(s, t);
    VYR_OPTION_LIST created;
    m_inst->mk_options_for_duplicated_names(c.dups, &created);
    ENDS made = ends(a);
    made.erase({s, t});
    EXPECT_EQ(made, c.made);
    EXPECT_EQ(created.size(), c.made.size());
    for (VYR_OPTION* o : created)
      EXPECT_TRUE(t1->is_src_dest_of(o->get_source(), a) || t->is_src_dest_of(o->get_source(), a));
    m_inst->mk_options_for_duplicated_names(c.dups, &created);
    EXPECT_EQ(created.size(), c.made.size());
    section->destroy_all_assignments();
  }
}

// The options made while an assignment's options are copied are not copied again in the same
// call: a duplicate that is itself a primary passes its copy on in the next call.
TEST_F(DuplicatedNamesTest, OptionsMadeDuringTheCopyAreNotWalked) {
  VYR_INSTANCE_NAME* p = name(m_root, "p");
  VYR_INSTANCE_NAME* d = name(m_root, "d");
  VYR_INSTANCE_NAME* e = name(m_root, "e");
  VYR_ASSIGNMENT* a = assign(options_section(m_inst), kCopied, "", "p", "low");
  a->create_option(p);
  DUPS dups = {{p, d}, {d, e}};
  m_inst->mk_options_for_duplicated_names(dups, nullptr);
  EXPECT_TRUE(d->is_target_of(a));
  EXPECT_FALSE(e->is_target_of(a));
  m_inst->mk_options_for_duplicated_names(dups, nullptr);
  EXPECT_TRUE(e->is_target_of(a));
  EXPECT_EQ(a->generated_option_count(), 3u);
}

// Entity-level wildcards: u1 of component sub holds the primary reg and its duplicate keep;
// a pattern that reaches the primary alone gives one explicit assignment for the duplicate.
TEST_F(DuplicatedNamesTest, AWildcardMissingTheDuplicateGetsAnExplicitAssignment) {
  VYR_INSTANCE_NAME* u1 = name(m_root, "u1", true);
  VYR_INSTANCE_NAME* reg = name(u1, "reg");
  VYR_INSTANCE_NAME* keep = name(u1, "keep");
  VYR_INSTANCE_NAME* res = name(u1, "res");  // the pattern reaches it, but it is no primary
  VYR_SECTION* section = options_section(m_sub);
  VYR_ASSIGNMENT* wild = assign(section, kCopied, "", "re*", "high");
  ASSERT_TRUE(wild->test_flag(vyr_asgn_flag(3)));
  wild->create_option(reg);
  wild->create_option(res);
  DUPS dups = {{reg, keep}};

  m_inst->mk_options_for_duplicated_names(dups, nullptr);
  std::vector<VYR_ASSIGNMENT*> now = assignments(section);
  ASSERT_EQ(now.size(), 2u);
  VYR_ASSIGNMENT* made = now[0] == wild ? now[1] : now[0];
  std::string text;
  EXPECT_EQ(made->get_target_str(text), path(keep, u1));
  EXPECT_EQ(made->get_source_str(text), "");
  EXPECT_EQ(made->get_value_str(text), "high");
  EXPECT_EQ(made->get_mrv_type(), kCopied);
  EXPECT_TRUE(made->test_flag(vyr_asgn_flag(3)));
  EXPECT_TRUE(made->test_flag(vyr_asgn_flag(8)));
  EXPECT_FALSE(wild->test_flag(vyr_asgn_flag(8)));
  EXPECT_TRUE(keep->is_target_of(made));
  EXPECT_EQ(made->generated_option_count(), 1u);
  // The option copy of the wildcard's own option as well.
  EXPECT_TRUE(keep->is_target_of(wild));

  // Again: the same assignment is found, nothing is made twice.
  m_inst->mk_options_for_duplicated_names(dups, nullptr);
  EXPECT_EQ(assignments(section).size(), 2u);
  EXPECT_EQ(made->generated_option_count(), 1u);
  EXPECT_EQ(wild->generated_option_count(), 3u);

  // The new assignment and its flags survive the archive.
  VYR_TEMP_DIR dir;
  std::unique_ptr<VYR_CMP_ACTION_PT_INSTANCE> read(round_trip_cap_inst(dir.file("dups"), m_inst));
  ASSERT_TRUE(read);
  VYR_SOURCE_COMPONENT* read_sub = read->get_source_components()->find("sub");
  ASSERT_NE(read_sub, nullptr);
  VYR_SECTION* read_section = read_sub->find_section(kOptions, "");
  ASSERT_NE(read_section, nullptr);
  int flagged = 0;
  for (VYR_ASSIGNMENT* a : assignments(read_section)) {
    if (!a->test_flag(vyr_asgn_flag(8))) continue;
    ++flagged;
    EXPECT_EQ(a->get_target_str(text), path(keep, u1));
  }
  EXPECT_EQ(flagged, 1);
}

// The same on the source side: a point-to-point assignment whose source pattern reaches the
// primary source alone gets a twin whose source is the duplicate, with an option from the
// duplicate to each target of the primary's options.
TEST_F(DuplicatedNamesTest, ASourcePatternMissingTheDuplicateGetsAnExplicitAssignment) {
  VYR_INSTANCE_NAME* u1 = name(m_root, "u1", true);
  VYR_INSTANCE_NAME* src = name(u1, "src");
  VYR_INSTANCE_NAME* copy = name(u1, "copy");
  VYR_INSTANCE_NAME* copy2 = name(u1, "copy2");
  VYR_INSTANCE_NAME* t = name(u1, "t");
  VYR_SECTION* section = options_section(m_sub);
  VYR_ASSIGNMENT* wild = assign(section, kCopiedToo, "sr*", path(t, u1).c_str(), "on");
  ASSERT_TRUE(wild->test_flag(vyr_asgn_flag(4)));
  wild->create_option(src, t);
  DUPS dups = {{src, copy}, {src, copy2}};

  m_inst->mk_options_for_duplicated_names(dups, nullptr);
  EXPECT_TRUE(t->is_src_dest_of(copy, wild));
  EXPECT_TRUE(t->is_src_dest_of(copy2, wild));
  std::vector<VYR_ASSIGNMENT*> made;
  for (VYR_ASSIGNMENT* a : assignments(section))
    if (a != wild) made.push_back(a);
  ASSERT_EQ(made.size(), 2u);
  std::set<std::string> sources;
  std::string text;
  for (VYR_ASSIGNMENT* a : made) {
    sources.insert(a->get_source_str(text));
    EXPECT_EQ(a->get_target_str(text), path(t, u1));
    EXPECT_TRUE(a->test_flag(vyr_asgn_flag(8)));
    ASSERT_EQ(a->generated_option_count(), 1u);
    VYR_OPTION* o = *a->begin_generated_option();
    EXPECT_EQ(o->get_target(), t);
    EXPECT_EQ(path(static_cast<VYR_INSTANCE_NAME*>(o->get_source()), u1), a->get_source_str(text));
  }
  EXPECT_EQ(sources, (std::set<std::string>{path(copy, u1), path(copy2, u1)}));
}

// No explicit assignment: a pattern that reaches the duplicate too, a primary below no
// instance of the section's component, and a single-point pattern whose anchor is the
// primary itself (it has no source to reach).
TEST_F(DuplicatedNamesTest, NoExplicitAssignmentWhereTheWildcardNeedsNone) {
  VYR_INSTANCE_NAME* u1 = name(m_root, "u1", true);
  VYR_INSTANCE_NAME* u2 = name(m_root, "u2", true);
  VYR_INSTANCE_NAME* reg = name(u1, "reg");
  VYR_INSTANCE_NAME* reg_copy = name(u1, "reg_copy");
  VYR_INSTANCE_NAME* loose = name(m_root, "loose");
  VYR_INSTANCE_NAME* loose_copy = name(m_root, "loose_copy");
  VYR_SECTION* section = options_section(m_sub);
  VYR_ASSIGNMENT* both = assign(section, kCopied, "", "reg*", "high");
  VYR_ASSIGNMENT* anywhere = assign(section, kCopiedToo, "", "loo*", "on");
  VYR_ASSIGNMENT* below = assign(section, kCopied, "", "r*", "low");
  both->create_option(reg);
  anywhere->create_option(loose);
  DUPS dups = {{reg, reg_copy}, {loose, loose_copy}, {u1, u2}};

  m_inst->mk_options_for_duplicated_names(dups, nullptr);
  EXPECT_EQ(assignments(section).size(), 3u);
  EXPECT_TRUE(reg_copy->is_target_of(both));
  EXPECT_TRUE(loose_copy->is_target_of(anywhere));
  EXPECT_EQ(below->generated_option_count(), 0u);
}

}  // namespace
