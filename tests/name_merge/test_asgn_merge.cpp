// The assignment merge: which child settings reach the top instance, where, and how.
#include <algorithm>

#include "merge_world.h"
#include "pyr_settings/pyr_settings.h"
#include "vyr_action_point_sys.h"
#include "vyr_options_sys.h"

namespace {

typedef VYR_NAME_MGR::ID_MAP ID_MAP;

// The numbers matter: 21, 60 and 70 come back as the type in the expected SEEN rows.
const MRV_VARIABLE_TYPE_ENUM kKeepRegister = var(21);
const MRV_VARIABLE_TYPE_ENUM kReportDetail = var(80);
const MRV_VARIABLE_TYPE_ENUM kMacroDefine = var(60);
const MRV_VARIABLE_TYPE_ENUM kPadStandard = var(70);

// One assignment as the tests compare it.
struct SEEN {
  int type;
  std::string value;
  std::string target;
  // Holds flag 10. The expected rows all have it set, while asgn itself sets only flag 5, so it
  // tells a merged copy from a setting as the child made it.
  bool low_priority;
  bool operator==(const SEEN& o) const {
    return type == o.type && value == o.value && target == o.target &&
           low_priority == o.low_priority;
  }
};
// gtest finds this operator when a comparison fails and prints rows such as {21 on -to 'u1' low}
// in place of raw bytes.
std::ostream& operator<<(std::ostream& out, const SEEN& s) {
  return out << "{" << s.type << " " << s.value << " -to '" << s.target << "' "
             << (s.low_priority ? "low" : "") << "}";
}

// Lists a section in its own order. A null section gives an empty list, so a lookup can be passed
// straight in, but an empty result does not tell a missing section from one without settings.
std::vector<SEEN> seen(VYR_SECTION* section) {
  std::vector<SEEN> out;
  if (!section) return out;
  for (auto it = section->begin_assignment(); it != section->end_assignment(); ++it) {
    VYR_ASSIGNMENT* a = *it;
    std::string value, target;
    a->get_value_str(value);
    a->get_target_str(target);
    out.push_back({int(a->get_mrv_type()), value, target, a->test_flag(flag_n(10))});
  }
  return out;
}

// Compares whole lines, so a trace with text before or after the expected words does not count.
bool has_line(const VYR_DEBUG_CAPTURE& capture, const std::string& text) {
  for (const std::string& line : capture.lines())
    if (line == text) return true;
  return false;
}

// A test builds, fills the child while it is open, closes it, merges, and then looks at the top.
// The pointers u1 and u2 stay names of the child; top_of leads from them to their counterparts in
// the top.
class AsgnMerge : public MergeWorld {
 protected:
  // Top: top with the partition instance part_ent:p. Child rooted at part_ent with
  // sub:u1 and sub:u2.
  void build() {
    // Leaves the child open, so both names below go into it.
    make_top_and_child();
    u1 = add(child->get_rooted_at(), "sub", "u1");
    u2 = add(child->get_rooted_at(), "sub", "u2");
    close(child);
  }
  // Names, then assignments, with the top open; the top stays open.
  void merge(VYR_INSTANCE_NAME* root, bool lower_level, bool keep_regions = true,
             const std::string& hpath = "|top|p") {
    // Opens the top itself, so a test that merges a second time must close the top first.
    open(top);
    VYR_NAME_MGR::ROOT_VEC roots(1, root);
    // Names go before assignments: the merger is handed the same id map, through which options on
    // child names find their names in the top.
    VYR_NAME_MGR_TEST_ACCESS::merge_names(roots, child, ids.get(), lower_level, false);
    VYR_ASSIGNMENT_MERGER merger(top, child, ids.get(), hpath, keep_regions);
    merger.set_lower_level_import(lower_level);
    merger.merge(roots);
  }
  // Works only after a merge, since it goes by the id map; a child name that was not mapped gives
  // null.
  VYR_INSTANCE_NAME* top_of(VYR_INSTANCE_NAME* child_name) {
    const uint32_t* id = ids->lookup(child_name->get_name_id());
    return id ? VYR_NAME_MGR::get_iname(*id) : nullptr;
  }
  // Looks in the top whichever instance is current and, unlike entity_section, creates nothing, so
  // a test can use it to show that a section is absent.
  VYR_SECTION* top_entity_section(const char* component, MRV_SECTION_TYPE_ENUM type,
                                  const std::string& name) {
    VYR_SOURCE_COMPONENT* sc = top->get_source_components()->find(component);
    return sc ? sc->find_section(type, name.c_str()) : nullptr;
  }
  // In the open child: an entity setting of part_ent with options on the names.
  VYR_ASSIGNMENT* entity_asgn(MRV_SECTION_TYPE_ENUM stype, const std::string& sname,
                              MRV_VARIABLE_TYPE_ENUM type, const std::string& value,
                              const std::string& target, std::vector<VYR_INSTANCE_NAME*> on = {}) {
    VYR_ASSIGNMENT* a = asgn(entity_section("part_ent", stype, sname), type, value, target);
    // Target text and options are independent: a target of "u*" can carry options on u1 and u2,
    // and a target of "u1" can have none.
    for (VYR_INSTANCE_NAME* name : on) a->create_option(nullptr, name);
    return a;
  }

  VYR_INSTANCE_NAME* u1 = nullptr;
  VYR_INSTANCE_NAME* u2 = nullptr;
  // Leads from a child name id to a top name id. Tests that merge twice put in a new map before
  // the second merge.
  std::unique_ptr<ID_MAP> ids{new ID_MAP()};
};

// Instance-level settings: only compile-made ones, and a single-valued one only with a
// target or source; chips only when both instances have one.
TEST_F(AsgnMerge, GlobalSettingsNeedFlag5AndATargetUnlessMultiValued) {
  build();
  open(child);
  // Flagged 5 but single-valued and without a target, so it stays behind.
  asgn(child->create_subsection(MRV_SECTION_TYPE_OPTION_DEFAULTS, ""), kReportDetail, "full");
  asgn(child->create_subsection(MRV_SECTION_TYPE_INSTANCE_OPTIONS, ""), kKeepRegister, "on", "u1");
  // Has a target but not flag 5, so only the setting on u1 above is merged.
  asgn(child->create_subsection(MRV_SECTION_TYPE_INSTANCE_OPTIONS, ""), kKeepRegister, "off", "u2",
       "", false);
  VYR_SECTION* extra = child->create_subsection(MRV_SECTION_TYPE_EXTRA_DEFAULTS, "");
  // Two values of one variable without a target: a multi-valued variable needs none, and both must
  // arrive.
  asgn(extra, kMacroDefine, "A=1");
  asgn(extra, kMacroDefine, "B=2");
  VYR_CHIP* chip = child->create_chip("chip0", VYR_CHIP_TYPE_DEFAULT);
  asgn(chip, kPadStandard, "lvds", "io1");
  close(child);
  merge(part, false);

  // Not even an empty section may appear in the top when none of its settings is merged.
  EXPECT_EQ(nullptr, top->find_section(MRV_SECTION_TYPE_OPTION_DEFAULTS, ""));
  EXPECT_EQ((std::vector<SEEN>{{21, "on", "u1", true}}),
            seen(top->find_section(MRV_SECTION_TYPE_INSTANCE_OPTIONS, "")));
  EXPECT_EQ((std::vector<SEEN>{{60, "A=1", "", true}, {60, "B=2", "", true}}),
            seen(top->find_section(MRV_SECTION_TYPE_EXTRA_DEFAULTS, "")));
  // The top has no chip: its settings are left where they are.
  EXPECT_EQ(nullptr, top->get_chip());

  // The first merge left the top open. The chip has to exist before the second merge, and the top
  // must be closed again because merge opens it.
  close(top);
  open(top);
  VYR_CHIP* top_chip = top->create_chip("chip0", VYR_CHIP_TYPE_DEFAULT);
  close(top);
  ids.reset(new ID_MAP());
  merge(part, false);
  // The same child setting that the first merge passed over now arrives, as both instances have a
  // chip.
  EXPECT_EQ((std::vector<SEEN>{{70, "lvds", "io1", true}}), seen(top_chip));
}

// Settings of the child's root entity move onto the partition root.
TEST_F(AsgnMerge, RootEntitySettingWithoutTargetMovesOntoTheFirstRoot) {
  for (bool lower_level : {false, true}) {
    SCOPED_TRACE(lower_level ? "lower-level import" : "plain");
    restart();
    build();
    open(child);
    entity_asgn(MRV_SECTION_TYPE_INSTANCE_OPTIONS, "", kKeepRegister, "on", "");
    close(child);
    merge(part, lower_level);
    // A lower-level import puts entity settings under the top's root component.
    VYR_SECTION* s =
        top_entity_section(lower_level ? "top" : "part_ent", MRV_SECTION_TYPE_INSTANCE_OPTIONS, "");
    std::vector<SEEN> got = seen(s);
    // Also guards the use of s below: a null section gives an empty list and ends the test here.
    ASSERT_EQ(1u, got.size());
    // Under the top's component an empty target would no longer point at the partition, so the
    // lower-level import writes the root's path into it. In the plain merge the section still
    // belongs to part_ent and the target stays empty.
    EXPECT_EQ(lower_level ? part->get_short_hpath() : "", got[0].target);
    // The child's setting had no option on any name; the merge itself must put one on the
    // partition root, and it must lead to the merged assignment and not to another.
    VYR_OPTION* option = VYR_OPTION::get_option(part, kKeepRegister);
    ASSERT_NE(nullptr, option);
    EXPECT_EQ(*s->begin_assignment(), option->get_assignment());
  }
}

// Options on two child names: one assignment with both options, or one per name for a
// lower-level import.
TEST_F(AsgnMerge, OptionsOnChildNamesFollowTheIdMap) {
  for (bool lower_level : {false, true}) {
    SCOPED_TRACE(lower_level ? "lower-level import" : "plain");
    restart();
    build();
    open(child);
    // One wildcard target with an option on each name, so the two kinds of merge can be told apart
    // by how many assignments come out.
    entity_asgn(MRV_SECTION_TYPE_INSTANCE_OPTIONS, "", kKeepRegister, "on", "u*", {u1, u2});
    close(child);
    merge(part, lower_level);
    VYR_INSTANCE_NAME* t1 = top_of(u1);
    VYR_INSTANCE_NAME* t2 = top_of(u2);
    ASSERT_TRUE(t1 && t2);
    std::vector<SEEN> got = seen(top_entity_section(lower_level ? "top" : "part_ent",
                                                    MRV_SECTION_TYPE_INSTANCE_OPTIONS, ""));
    if (lower_level) {
      // The order of the two copies is not under test. Sorting by target puts u1's path before
      // u2's, as the expected list has them.
      std::sort(got.begin(), got.end(),
                [](const SEEN& a, const SEEN& b) { return a.target < b.target; });
      EXPECT_EQ((std::vector<SEEN>{{21, "on", t1->get_short_hpath(), true},
                                   {21, "on", t2->get_short_hpath(), true}}),
                got);
    } else {
      // The plain merge keeps the wildcard text as it was, and only the options move to the top's
      // names.
      EXPECT_EQ((std::vector<SEEN>{{21, "on", "u*", true}}), got);
    }
    VYR_OPTION* o1 = VYR_OPTION::get_option(t1, kKeepRegister);
    VYR_OPTION* o2 = VYR_OPTION::get_option(t2, kKeepRegister);
    ASSERT_TRUE(o1 && o2);
    // One check for both runs: the lower-level import must give two different assignments, the
    // plain merge one shared by both names.
    EXPECT_EQ(lower_level, o1->get_assignment() != o2->get_assignment());
    // The child's names gave their options up.
    open(child);
    EXPECT_FALSE(u1->has_options());
    EXPECT_FALSE(u2->has_options());
    // The child was opened over the top, so it has to close before the top can.
    close(child);
  }
}

// The top already holds "off" for the setting the child has as "on". The merge must report the
// conflict, keep the top's value and add its own after it.
TEST_F(AsgnMerge, ConflictingTopValueIsTracedAndTheMergedOneStandsBeside) {
  build();
  open(child);
  VYR_ASSIGNMENT* a =
      entity_asgn(MRV_SECTION_TYPE_INSTANCE_OPTIONS, "", kKeepRegister, "on", "u1", {u1});
  close(child);
  open(top);
  VYR_SECTION* s = entity_section("part_ent", MRV_SECTION_TYPE_INSTANCE_OPTIONS, "");
  VYR_ASSIGNMENT* existing = asgn(s, kKeepRegister, "off", "u1");
  // Makes the top's setting match a merged copy in everything but its value: the child's flags,
  // and then flag 10, which the child's setting was made without. A difference in flags would blur
  // what the conflict is about.
  existing->clone_flags(a);
  existing->set_flag(flag_n(10));
  close(top);
  // The trace lines need this switch, so it is set before the merge; TearDown clears it again.
  cfg_set_override("zel_vlt_debug_merge_assignments", "on");
  VYR_DEBUG_CAPTURE capture;
  merge(part, false);
  EXPECT_TRUE(has_line(capture, "Found a conflicting assignment with value = off"));
  EXPECT_EQ((std::vector<SEEN>{{21, "off", "u1", true}, {21, "on", "u1", true}}), seen(s));

  // Merging the same value again finds it: nothing new.
  capture.clear();
  close(top);
  ids.reset(new ID_MAP());
  open(child);
  // Made again because a merge takes the options off the child's names.
  entity_asgn(MRV_SECTION_TYPE_INSTANCE_OPTIONS, "", kKeepRegister, "on", "u1", {u1});
  close(child);
  merge(part, false);
  // The capture was cleared after the first merge, so this line can only come from the second.
  EXPECT_TRUE(has_line(capture, "Returning existing assignment"));
  // Still "off" and "on"; a third entry would mean that the merged copy was not recognised.
  EXPECT_EQ(2u, seen(s).size());
}

// Design-partition sections of the child: which are left out, with their traces.
TEST_F(AsgnMerge, PartitionSectionsLeftOutByTheirRules) {
  // Each left-out row breaks one rule, by its target, its section name, a missing flag 5 or its
  // language; the last row breaks none. The fourth row shows that it is the language's value that
  // counts, as the last row has a language too.
  struct CASE {
    const char* section;
    const char* target;
    bool compile_made;
    const char* language;
    const char* trace;  // null: merged
  } cases[] = {
      {"pa", "|", true, nullptr, "Skipping Top (|) partition"},
      {"hard_block:auto_generated_inst", "|top|p", true, nullptr, "Skipping hardblock partition"},
      {"pa", "|top|p", false, nullptr, "Skipping partition defined by WKR"},
      {"pa", "|top|p", true, "ProbeWatch", "Skipping WUX partition"},
      {"Top", "|top|p", true, nullptr, "Skipping Top partition"},
      {"pa", "|top|p", true, "vhdl", nullptr},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.trace ? c.trace : "merged");
    restart();
    build();
    open(child);
    VYR_SECTION* s = child->create_subsection(MRV_SECTION_TYPE_DESIGN_PARTITION, c.section);
    VYR_ASSIGNMENT* p =
        asgn(s, MRV_VARIABLE_TYPE_PARTITION_HIERARCHY, "on", c.target, "", c.compile_made);
    if (c.language) p->add_argument(MRV_ARGUMENT_TYPE_LANGUAGE, c.language);
    // A second setting without a target, to show that a left-out section goes as a whole and that
    // a merged one is still sifted setting by setting.
    asgn(s, MRV_VARIABLE_TYPE_PARTITION_NETLIST_KIND, "post_fit");
    close(child);
    // Set anew in each row, as restart clears the overrides.
    cfg_set_override("zel_vlt_debug_merge_assignments", "on");
    VYR_DEBUG_CAPTURE capture;
    merge(part, false);
    VYR_SECTION* top_s = top->find_section(MRV_SECTION_TYPE_DESIGN_PARTITION, c.section);
    if (c.trace) {
      EXPECT_TRUE(has_line(capture, c.trace));
      // The section must be missing altogether, not just empty.
      EXPECT_EQ(nullptr, top_s);
    } else {
      // The single-valued setting without target stays behind as any global one does.
      std::vector<SEEN> got = seen(top_s);
      EXPECT_EQ(1u, got.size());
      VYR_ASSIGNMENT* merged =
          top_s ? top_s->find_assignment(MRV_VARIABLE_TYPE_PARTITION_HIERARCHY, "", c.target)
                : nullptr;
      ASSERT_NE(nullptr, merged);
      std::string language;
      // The argument has to travel with the assignment, not only its value and target.
      EXPECT_TRUE(merged->get_argument_value(MRV_ARGUMENT_TYPE_LANGUAGE, language));
      EXPECT_EQ("vhdl", language);
    }
  }
}

// Region sections: when they are left out, and how a lower-level import renames them.
TEST_F(AsgnMerge, RegionSectionsLeftOutUnlessPopulatedAndKept) {
  // The flags choose how the merge is called (keep, onto_top_root) and what the child's region
  // holds (root_region, member_options). A null trace marks the one row whose region must arrive.
  struct CASE {
    const char* label;
    bool keep;
    bool onto_top_root;
    bool root_region;
    bool member_options;
    const char* trace;
  } cases[] = {
      {"not kept", false, false, false, true,
       "Ignoring Plotfence assignments for this partition as requested by zel_merge_child_cap()"},
      {"onto the top root", true, true, false, true,
       "Ignoring Plotfence assignments for this partition as requested by zel_merge_child_cap()"},
      {"root region", true, false, true, true,
       "Ignoring empty/root_region Plotfence section when processing lower-level imported or YUB "
       "file"},
      {"members without options", true, false, false, false,
       "Ignoring empty/root_region Plotfence section when processing lower-level imported or YUB "
       "file"},
      {"kept", true, false, false, true, nullptr},
  };
  // Runs the rows for both kinds of merge: the reasons for leaving a region out are the same, and
  // only the place and name of a kept one differ.
  for (bool lower_level : {false, true}) {
    for (const CASE& c : cases) {
      SCOPED_TRACE(std::string(c.label) + (lower_level ? ", lower-level import" : ""));
      restart();
      build();
      open(child);
      if (c.root_region)
        entity_asgn(MRV_SECTION_TYPE_REGION, "R", MRV_VARIABLE_TYPE_REGION_ROOT, "on", "");
      // The target text is "u1" in every row. Without an option on the name the region counts as
      // empty, so the text alone does not make a member.
      entity_asgn(MRV_SECTION_TYPE_REGION, "R", MRV_VARIABLE_TYPE_REGION_MEMBER, "R", "u1",
                  c.member_options ? std::vector<VYR_INSTANCE_NAME*>{u1}
                                   : std::vector<VYR_INSTANCE_NAME*>{});
      close(child);
      cfg_set_override("zel_vlt_debug_merge_assignments", "on");
      VYR_DEBUG_CAPTURE capture;
      merge(c.onto_top_root ? top_root : part, lower_level, c.keep);
      VYR_SECTION* plain = top_entity_section("part_ent", MRV_SECTION_TYPE_REGION, "R");
      // The new name is the partition path and the old name joined by a bar: "|top|p" and "R" give
      // "|top|p|R", under the top's own component.
      VYR_SECTION* renamed = top_entity_section("top", MRV_SECTION_TYPE_REGION, "|top|p|R");
      if (c.trace) {
        EXPECT_TRUE(has_line(capture, c.trace));
        // Both places are checked, so a region that slips through under either name is caught.
        EXPECT_EQ(nullptr, plain);
        EXPECT_EQ(nullptr, renamed);
      } else {
        EXPECT_NE(nullptr, lower_level ? renamed : plain);
      }
    }
  }
}

// Five settings go in and five come out, but not the same five: the exclusion and the origin are
// dropped, and the region's old name and the partition root's path are added.
TEST_F(AsgnMerge, LowerLevelRegionIsRenamedAndBookkept) {
  build();
  open(child);
  auto region = [&](MRV_VARIABLE_TYPE_ENUM type, const char* value, const char* target,
                    std::vector<VYR_INSTANCE_NAME*> on) {
    entity_asgn(MRV_SECTION_TYPE_REGION, "R", type, value, target, on);
  };
  // The member's value names its own region, so it has to be renamed with the section, from "R" to
  // "|top|p|R"; the parent "Q" likewise becomes "|top|p|Q".
  region(MRV_VARIABLE_TYPE_REGION_MEMBER, "R", "u1", {u1});
  region(MRV_VARIABLE_TYPE_REGION_EXCLUDE, "x", "u2", {});
  region(MRV_VARIABLE_TYPE_REGION_ORIGIN, "X1_Y1", "", {});
  // Arrives as "FLOATING": the locked state is not kept, just as the origin "X1_Y1" is not.
  region(MRV_VARIABLE_TYPE_REGION_STATE, "LOCKED", "", {});
  region(MRV_VARIABLE_TYPE_REGION_PARENT, "Q", "", {});
  close(child);
  merge(part, true);
  VYR_SECTION* s = top_entity_section("top", MRV_SECTION_TYPE_REGION, "|top|p|R");
  ASSERT_NE(nullptr, s);
  std::vector<SEEN> got = seen(s);
  // Each type occurs once in the result, so sorting by type gives a fixed order.
  std::sort(got.begin(), got.end(), [](const SEEN& a, const SEEN& b) { return a.type < b.type; });
  const std::string root_path = part->get_short_hpath();
  EXPECT_EQ((std::vector<SEEN>{{1283, "|top|p|R", top_of(u1)->get_short_hpath(), true},
                               {1290, "FLOATING", "", true},
                               {1291, "|top|p|Q", "", true},
                               {1301, "R", "", true},
                               {1302, root_path, "", true}}),
            got);
  // These two are made by the merge and not copied from the child. SEEN does not hold flag 5, so
  // it is checked here on the assignments themselves.
  for (VYR_ASSIGNMENT* a : {s->find_assignment(MRV_VARIABLE_TYPE_REGION_SOURCE_NAME),
                            s->find_assignment(MRV_VARIABLE_TYPE_REGION_SOURCE_ROOT)}) {
    ASSERT_NE(nullptr, a);
    EXPECT_TRUE(a->test_flag(flag_n(5)));
  }
}

// Virtual ports of a lower-level import stay behind unless the merge goes onto the top root.
TEST_F(AsgnMerge, VirtualPortsOfALowerLevelImportOnlyOntoTheTopRoot) {
  for (bool onto_top_root : {false, true}) {
    SCOPED_TRACE(onto_top_root ? "onto the top root" : "onto a partition");
    restart();
    build();
    open(child);
    entity_asgn(MRV_SECTION_TYPE_INSTANCE_OPTIONS, "", MRV_VARIABLE_TYPE_VIRTUAL_PORT, "on", "u1",
                {u1});
    // An ordinary setting on the same name, which must arrive in both runs; without it, an import
    // that dropped everything would pass for the partition case.
    entity_asgn(MRV_SECTION_TYPE_INSTANCE_OPTIONS, "", kKeepRegister, "on", "u1", {u1});
    close(child);
    merge(onto_top_root ? top_root : part, true);
    std::vector<SEEN> got = seen(top_entity_section("top", MRV_SECTION_TYPE_INSTANCE_OPTIONS, ""));
    int ports = 0;
    for (const SEEN& s : got) ports += s.type == 150;
    // Ports are counted apart from the total: onto the partition one setting and no port, onto the
    // top root two settings, one of them the port.
    EXPECT_EQ(onto_top_root ? 1 : 0, ports);
    EXPECT_EQ(onto_top_root ? 2u : 1u, got.size());
  }
}

// A setting whose variable takes no target reaches a lower-level top only as 263.
TEST_F(AsgnMerge, LowerLevelEntitySettingWithoutTargetKind) {
  build();
  open(child);
  entity_asgn(MRV_SECTION_TYPE_INSTANCE_OPTIONS, "", MRV_VARIABLE_TYPE_PARTITION_NETLIST_KIND,
              "post_fit", "");
  entity_asgn(MRV_SECTION_TYPE_OPTION_DEFAULTS, "", kReportDetail, "full", "");
  close(child);
  cfg_set_override("zel_vlt_debug_merge_assignments", "on");
  VYR_DEBUG_CAPTURE capture;
  merge(part, true);
  // The target stays empty, unlike that of a setting that can take one, which a lower-level import
  // aims at the partition root.
  EXPECT_EQ((std::vector<SEEN>{{263, "post_fit", "", true}}),
            seen(top_entity_section("top", MRV_SECTION_TYPE_INSTANCE_OPTIONS, "")));
  // Holds whether the section is missing or merely empty; the trace below shows that the setting
  // was left out on purpose.
  EXPECT_EQ(0u, seen(top_entity_section("top", MRV_SECTION_TYPE_OPTION_DEFAULTS, "")).size());
  EXPECT_TRUE(has_line(capture, "Ignoring entity assignment because it doesn't support -to"));
}

}  // namespace
