// Sections: the ring, subsections and their collections, the creation rows, the request
// records, the ring iterator, cloning, update and renames on two threads.
#include <functional>
#include <set>
#include <sstream>
#include <thread>

#include "sections_fixture.h"
#include "vyr_action_point_sys.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_inst_name_sys.h"
#include "vyr_location_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_src_comp_sys.h"

using Sections = SectionTest;

TEST_F(Sections, RingKeepsNewSubsectionsRightAfterTheirParentAndUnlinksOnDelete) {
  VYR_SECTION* p = m_top->create_subsection(MRV_SECTION_TYPE_CHIP, "chip");
  VYR_SECTION* first = p->create_subsection(MRV_SECTION_TYPE_OPTION_DEFAULTS, "a");
  VYR_SECTION* second = p->create_subsection(MRV_SECTION_TYPE_EXTRA_DEFAULTS, "b");
  // Each new subsection is linked directly behind its parent and not behind its siblings, so b,
  // made after a, comes before it.
  EXPECT_EQ((std::vector<VYR_SECTION*>{m_top.get(), p, second, first}), ring(m_top.get()));
  EXPECT_EQ(m_top.get(), p->get_parent());
  EXPECT_EQ(p, first->get_parent());
  EXPECT_EQ(m_mgr.get(), second->get_asgn_info_mgr());
  // Every link points back.
  for (VYR_SECTION* s : ring(m_top.get())) EXPECT_EQ(s, s->get_next_section()->get_prev_section());
  // The name is compared without case, so "B" removes b; the result tells whether a section was
  // found.
  EXPECT_TRUE(p->destroy_subsection(MRV_SECTION_TYPE_EXTRA_DEFAULTS, "B"));
  EXPECT_EQ((std::vector<VYR_SECTION*>{m_top.get(), p, first}), ring(m_top.get()));
  // Deleting a section deletes its subsections and takes them out of the ring.
  EXPECT_TRUE(m_top->destroy_subsection(MRV_SECTION_TYPE_CHIP, "CHIP"));
  // A ring of one is a section linked to itself. Both p and first point to deleted sections from
  // here on.
  EXPECT_EQ((std::vector<VYR_SECTION*>{m_top.get()}), ring(m_top.get()));
  EXPECT_FALSE(m_top->destroy_subsection(MRV_SECTION_TYPE_CHIP, "chip"));
  // The type NONE is refused as an internal error on both sides, whereas a name that isn't there
  // just answers false.
  EXPECT_INTERNAL_ERROR(m_top->create_subsection(MRV_SECTION_TYPE_NONE, "x"),
                        "type != MRV_SECTION_TYPE_NONE");
  EXPECT_INTERNAL_ERROR(m_top->destroy_subsection(MRV_SECTION_TYPE_NONE, "x"),
                        "type != MRV_SECTION_TYPE_NONE");
}

TEST_F(Sections, SubsectionLookupFoldsCaseAndMarksWhatItReturns) {
  VYR_SECTION* a = m_top->create_subsection(MRV_SECTION_TYPE_OPTION_DEFAULTS, "Alpha");
  VYR_SECTION* b = m_top->create_subsection(MRV_SECTION_TYPE_OPTION_DEFAULTS, "beta");
  // create_subsection searches before it creates, and the search folds case, so "ALPHA" gives back
  // the section named "Alpha".
  EXPECT_EQ(a, m_top->create_subsection(MRV_SECTION_TYPE_OPTION_DEFAULTS, "ALPHA"));
  EXPECT_EQ(b, m_top->find_section(MRV_SECTION_TYPE_OPTION_DEFAULTS, "BETA"));
  EXPECT_EQ(nullptr, m_top->find_section(MRV_SECTION_TYPE_EXTRA_DEFAULTS, "beta"));
  // Without a name: the first section of the type, whatever its name.
  a->clear_flag(VYR_SECTION::FLAG_VISITED);
  EXPECT_EQ(a, m_top->create_subsection(MRV_SECTION_TYPE_OPTION_DEFAULTS, ""));
  // Being returned is enough to set the visited mark again; no assignment has to be touched.
  EXPECT_TRUE(a->test_flag(VYR_SECTION::FLAG_VISITED));
  EXPECT_EQ(a, m_top->find_section(MRV_SECTION_TYPE_OPTION_DEFAULTS));
  // Both sections are of one type and so share one collection.
  EXPECT_EQ(1u, m_top->section_cols().size());
  // A second collection of one type may stand in the list; lookups take the first.
  m_top->create_sections(MRV_SECTION_TYPE_OPTION_DEFAULTS)->create_section("gamma", m_top.get());
  // gamma stands in the second collection of the type, and the lookup does not go on after the
  // first.
  EXPECT_EQ(nullptr, m_top->find_section(MRV_SECTION_TYPE_OPTION_DEFAULTS, "gamma"));
  // One call removes one collection, the first of the type, and a and b go with it. The second
  // then moves up, which makes gamma reachable.
  EXPECT_TRUE(m_top->destroy_sections(MRV_SECTION_TYPE_OPTION_DEFAULTS));
  EXPECT_NE(nullptr, m_top->find_section(MRV_SECTION_TYPE_OPTION_DEFAULTS, "gamma"));
}

TEST_F(Sections, CollectionWithNamesDifferingInCaseDestroysBySectionIdentity) {
  // A collection used directly does not search before it creates, so names that differ only in
  // case can stand side by side. Being local, it is destroyed before TearDown releases m_top.
  VYR_SECTION_COL col(MRV_SECTION_TYPE_CLOCK);
  VYR_SECTION* upper = col.create_section("Clk", m_top.get());
  VYR_SECTION* lower = col.create_section("clk", m_top.get());
  // Of names equal but for case, the earliest created is found, whichever spelling is asked for.
  EXPECT_EQ(upper, col.find_section("clk"));
  EXPECT_EQ(upper, col.find_section("CLK"));
  // By pointer the given section goes, not the first of its name.
  EXPECT_TRUE(col.destroy_section(lower));
  ASSERT_EQ(1u, col.size());
  EXPECT_EQ(upper, *col.begin());
  // By name the first of the name goes, and the index follows.
  VYR_SECTION* again = col.create_section("CLK", m_top.get());
  EXPECT_TRUE(col.destroy_section("clk"));
  EXPECT_EQ(again, col.find_section("clk"));
  EXPECT_FALSE(col.destroy_section("none"));
  EXPECT_INTERNAL_ERROR(col.destroy_section(static_cast<VYR_SECTION*>(nullptr)), "section != 0");
  // A renamed section is still found.
  again->set_name("other");
  // set_name is called on the section and not on the collection, so the collection's name index
  // has to pick up the change by the next lookup.
  EXPECT_EQ(again, col.find_section("OTHER"));
}

// ---------------------------------------------------------------------------------------
// Creation rows

namespace {
// One way to create an assignment, with what it should do. The same checks run over every row, so
// covering another overload takes only one more entry in the table.
struct ROW_CASE {
  const char* name;
  // Creates with a value, returns the assignment.
  std::function<VYR_ASSIGNMENT*(VYR_SECTION*, VYR_ASSIGNMENT_TARGET*, const char*)> create;
  bool keeps_one;    // a second creation with a new value finds the first
  bool section_set;  // m_section is the section
  bool option_here;  // the option goes to the section
};
}  // namespace

// Each row creates twice on a fresh section, first with "low" and then with "high". A row that
// searches returns the first assignment with its value replaced; a row that always creates leaves
// two in the container.
TEST_F(Sections, CreationRowsFindUpdateAndPlaceTheirOptions) {
  const ROW_CASE rows[] = {
      {"2 core",
       [](VYR_SECTION* s, VYR_ASSIGNMENT_TARGET* p, const char* v) {
         // With the last argument false, an assignment of the same type and targets is looked for
         // and updated.
         return s->create_assignment(p, p, "", "top|a", var(10), nullptr, v, nullptr, false);
       },
       true, true, false},
      {"2 always",
       [](VYR_SECTION* s, VYR_ASSIGNMENT_TARGET* p, const char* v) {
         // The last argument true skips that search, so "low" and "high" are both kept.
         return s->create_assignment(p, p, "", "top|a", var(10), nullptr, v, nullptr, true);
       },
       false, true, false},
      {"2 parameter",
       [](VYR_SECTION* s, VYR_ASSIGNMENT_TARGET* p, const char* v) {
         // For an HDL parameter the name "Width" is given as well, since the variable type alone
         // doesn't say which parameter is meant.
         return s->create_assignment(p, p, "", "top|a", MRV_VARIABLE_TYPE_HDL_PARAM, "Width", v,
                                     nullptr, false);
       },
       true, true, false},
      {"3",
       [](VYR_SECTION* s, VYR_ASSIGNMENT_TARGET* p, const char* v) {
         return s->create_assignment(p, p, "", "top|a", var(10), nullptr, v, nullptr);
       },
       true, true, false},
      {"4",
       [](VYR_SECTION* s, VYR_ASSIGNMENT_TARGET* p, const char* v) {
         // The variable is given by its name here; "opt_effort" belongs to type 10, which the rows
         // above pass directly.
         return s->create_assignment(p, p, "top|a", "opt_effort", v, nullptr);
       },
       true, true, false},
      {"4 multi-valued",
       [](VYR_SECTION* s, VYR_ASSIGNMENT_TARGET* p, const char* v) {
         // macro_define may hold several values, so a new value means a new assignment, without
         // any flag asking for it.
         return s->create_assignment(p, p, "", "macro_define", v, nullptr);
       },
       false, true, false},
      {"8",
       [](VYR_SECTION* s, VYR_ASSIGNMENT_TARGET*, const char* v) {
         // No target is passed, so the section itself is the one the option applies to.
         return s->create_assignment("opt_effort", v, nullptr);
       },
       true, true, true},
      {"9",
       [](VYR_SECTION* s, VYR_ASSIGNMENT_TARGET*, const char* v) {
         return s->create_assignment(var(80), v, nullptr);
       },
       true, true, true},
      {"12",
       [](VYR_SECTION* s, VYR_ASSIGNMENT_TARGET* p, const char* v) {
         // This row and the next never search, and they leave the assignment's section null
         // although the container of s holds it.
         return s->create_assignment(nullptr, p, p, "", "top|a", var(10), nullptr, v, nullptr,
                                     nullptr);
       },
       false, false, false},
      {"13",
       [](VYR_SECTION* s, VYR_ASSIGNMENT_TARGET* p, const char* v) {
         return s->create_assignment(nullptr, p, p, "top|a", "opt_effort", v, nullptr, nullptr);
       },
       false, false, false},
  };
  for (const ROW_CASE& row : rows) {
    SCOPED_TRACE(row.name);
    // A new section and a new point for each row let the counts below start from zero.
    TOP_SECTION s(m_mgr.get(), MRV_SECTION_TYPE_OPTION_DEFAULTS, "s");
    VYR_ASSIGNMENT_TARGET point(m_mgr.get());
    VYR_ASSIGNMENT* a = row.create(&s, &point, "low");
    ASSERT_NE(nullptr, a);
    VYR_ASSIGNMENT* b = row.create(&s, &point, "high");
    EXPECT_EQ(row.keeps_one, a == b);
    EXPECT_EQ(row.keeps_one ? 1u : 2u, s.container().size());
    EXPECT_EQ("high", value_of(b));
    EXPECT_EQ(row.section_set ? &s : nullptr, b->get_section());
    EXPECT_EQ(row.option_here ? 1u : 0u, options_on(&s));
    // point is declared after s and is destroyed first. Removing the assignments while both are
    // alive leaves none attached to a target that is gone.
    s.destroy_all_assignments();
  }
  // Row 7 without a name gives nothing.
  EXPECT_EQ(nullptr, m_top->create_assignment(static_cast<VYR_INSTANCE_NAME*>(nullptr),
                                              "opt_effort", "low", nullptr));
}

TEST_F(Sections, ImportedAssignmentRowsTakeTheSettingsFileValue) {
  MRV_ASSIGNMENT rec(var(80), "report_detail", "full");
  // The record names no source or target, so the option is placed on the section itself.
  VYR_ASSIGNMENT* a = m_top->create_assignment(&rec);
  EXPECT_EQ(m_top.get(), a->get_section());
  EXPECT_EQ(1u, options_on(m_top.get()));
  MRV_ASSIGNMENT again(var(80), "report_detail", "brief");
  // Type and empty targets agree with the first record, so a is found and "full" is replaced by
  // "brief".
  EXPECT_EQ(a, m_top->create_assignment(&again));
  EXPECT_EQ("brief", value_of(a));
  // With a target: found by type, source and target; no option on the section.
  MRV_ASSIGNMENT t1(var(10), "opt_effort", "low", "", "top|u");
  VYR_ASSIGNMENT* b = m_top->create_assignment(&t1);
  // Still only the option of report_detail: the one with a target adds nothing to the section.
  EXPECT_EQ(1u, options_on(m_top.get()));
  MRV_ASSIGNMENT t2(var(10), "opt_effort", "high", "", "top|u");
  EXPECT_EQ(b, m_top->create_assignment(&t2));
  EXPECT_EQ("high", value_of(b));
  // Row 5 always creates.
  VYR_ASSIGNMENT* c = m_top->create_assignment(nullptr, nullptr, &t2);
  // t2 agrees with b in type, target and value, so a row that searches would have returned b.
  EXPECT_NE(b, c);
  EXPECT_EQ(m_top.get(), c->get_section());
}

// ---------------------------------------------------------------------------------------
// Request records

TEST_F(Sections, RequestRecordCreatesFindsAndRemovesWithoutLeakingProbeRecords) {
  // The manager's own search key holds one record.
  const size_t base = live_records();
  // The request keeps pointers to these strings and no copies of its own, so they must live as
  // long as it is used.
  std::string dest = "top|u1", value = "0.5", other = "0.7";
  VYR_CREATE_ASGN_INFO info;
  EXPECT_TRUE(info.m_create_option);
  info.m_mrv_variable_type = var(12);
  info.m_destination = &dest;
  info.m_value = &value;
  VYR_ASSIGNMENT* a = m_top->create_assignment(&info);
  EXPECT_EQ(m_top.get(), a->get_section());
  EXPECT_EQ(1u, options_on(m_top.get()));
  // Exactly one record more than before: a record made only to search with must be released again.
  EXPECT_EQ(base + 1, live_records());
  info.m_value = &other;
  // For this variable the value is not part of the search, so a request with 0.7 finds the
  // assignment holding 0.5 and changes it.
  EXPECT_EQ(a, m_top->create_assignment(&info));
  EXPECT_EQ("0.7", value_of(a));
  EXPECT_EQ(a, m_top->find_assignment(&info));
  // Probes are gone again: one record per assignment.
  EXPECT_EQ(base + 1, live_records());
  // The option goes to the destination object when there is one.
  TOP_SECTION dest_target(m_mgr.get());
  std::string dest2 = "top|u2";
  // The copy takes over the type and the value pointer, so only the destination and the two
  // targets are set below.
  VYR_CREATE_ASGN_INFO to_target(info);
  to_target.m_destination = &dest2;
  to_target.m_destination_target = &dest_target;
  to_target.m_source_target = m_top.get();
  VYR_ASSIGNMENT* b = m_top->create_assignment(&to_target);
  ASSERT_EQ(1u, options_on(&dest_target));
  // The option sits on the destination but also remembers the source target it was given.
  EXPECT_EQ(m_top.get(), (*dest_target.begin_option())->get_source());
  // info still describes "top|u1", so a is removed and b, for "top|u2", stays. The second call
  // finds nothing and answers false.
  EXPECT_TRUE(m_top->destroy_assignment(&info));
  EXPECT_FALSE(m_top->destroy_assignment(&info));
  EXPECT_EQ((std::vector<VYR_ASSIGNMENT*>{b}), own(m_top.get()));
  // Two assignments were made and one was removed, which leaves one record above the start.
  EXPECT_EQ(base + 1, live_records());
}

TEST_F(Sections, RequestRecordMapsParameterNamesAlikeWhenCreatingFindingAndRemoving) {
  // A parameter named after a variable of the option defaults becomes that variable, on the
  // creating side as on the probing side.
  const struct {
    const char* parameter;
    int type;
  } cases[] = {{"keep_register", 21}, {"opt_effort", 10}, {"synth_seed", 303}, {"WIDTH", 303}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parameter);
    std::string name = c.parameter, dest = "top|u1", value = "on";
    VYR_CREATE_ASGN_INFO info;
    info.m_mrv_variable_type = var(303);
    info.m_parameter_name = &name;
    info.m_destination = &dest;
    info.m_value = &value;
    VYR_ASSIGNMENT* a = m_top->create_assignment(&info);
    EXPECT_EQ(var(c.type), a->get_mrv_type());
    // If the search kept 303 where creation had switched to 21, this call would add a duplicate
    // and the removal below would miss.
    EXPECT_EQ(a, m_top->create_assignment(&info));
    EXPECT_EQ(a, m_top->find_assignment(&info));
    EXPECT_EQ(1u, m_top->container().size());
    EXPECT_TRUE(m_top->destroy_assignment(&info));
    EXPECT_FALSE(m_top->destroy_assignment(&info));
    EXPECT_EQ(0u, m_top->container().size());
  }
}

TEST_F(Sections, RequestRecordOfMultiValuedVariableKeepsEachValueOnce) {
  std::string v1 = "A=1", v2 = "B=2";
  VYR_CREATE_ASGN_INFO info;
  info.m_mrv_variable_type = var(60);
  info.m_value = &v1;
  VYR_ASSIGNMENT* a = m_top->create_assignment(&info);
  // For this variable the value belongs to the identity: "A=1" a second time finds a, while "B=2"
  // makes another assignment and leaves a as it was.
  EXPECT_EQ(a, m_top->create_assignment(&info));
  info.m_value = &v2;
  VYR_ASSIGNMENT* b = m_top->create_assignment(&info);
  EXPECT_NE(a, b);
  EXPECT_EQ("A=1", value_of(a));
  EXPECT_EQ(2u, m_top->container().size());
  // The request still holds "B=2". With m_always_create set the search is skipped, so that value
  // is now held twice and the count is three.
  info.m_always_create = true;
  m_top->create_assignment(&info);
  EXPECT_EQ(3u, m_top->container().size());
}

TEST_F(Sections, RequestRecordCopiesAndReadsThroughAnImportedAssignment) {
  MRV_ASSIGNMENT rec(MRV_VARIABLE_TYPE_HDL_PARAM, "Width", "8", "", "top|u", nullptr, "entity_sec");
  std::string mine = "mine";
  VYR_CREATE_ASGN_INFO info;
  info.m_mrv_asgn = &rec;
  // The destination is set twice, here and in rec. While m_mrv_asgn is set the getters answer from
  // it, hence "top|u" and not "mine".
  info.m_destination = &mine;
  info.m_create_option = false;
  info.m_section_type = MRV_SECTION_TYPE_ENTITY_PARAMS;
  EXPECT_STREQ("top|u", info.get_destination());
  EXPECT_STREQ("Width", info.get_parameter_name());
  EXPECT_STREQ("8", info.get_value());
  EXPECT_EQ(MRV_VARIABLE_TYPE_HDL_PARAM, info.get_mrv_variable_type());
  // The copy constructor drops the imported assignment and turns m_create_option back on, so the
  // copy's own string fields count again. The assignment operator below keeps both as they are.
  VYR_CREATE_ASGN_INFO copy(info);
  EXPECT_EQ(nullptr, copy.m_mrv_asgn);
  EXPECT_TRUE(copy.m_create_option);
  EXPECT_STREQ("mine", copy.get_destination());
  VYR_CREATE_ASGN_INFO assigned;
  assigned = info;
  EXPECT_EQ(&rec, assigned.m_mrv_asgn);
  EXPECT_FALSE(assigned.m_create_option);
  // Through a subsection named by the imported assignment.
  VYR_ASSIGNMENT* a = m_top->create_assignment_in_subsection(&info);
  VYR_SECTION* sub = m_top->find_section(MRV_SECTION_TYPE_ENTITY_PARAMS, "ENTITY_SEC");
  ASSERT_NE(nullptr, sub);
  EXPECT_EQ(sub, a->get_section());
  // m_create_option is false in info, so the assignment exists without an option.
  EXPECT_EQ(0u, options_on(sub));
  // Removal reads the string fields only.
  std::string dest = "top|u", param = "Width", value = "8";
  VYR_CREATE_ASGN_INFO del;
  del.m_section_type = MRV_SECTION_TYPE_ENTITY_PARAMS;
  del.m_mrv_variable_type = MRV_VARIABLE_TYPE_HDL_PARAM;
  del.m_parameter_name = &param;
  del.m_destination = &dest;
  del.m_value = &value;
  std::string wrong = "nope";
  del.m_section_name = &wrong;
  // A section name that doesn't match makes the removal answer false, even though the type and
  // every other field fit.
  EXPECT_FALSE(m_top->destroy_assignment_in_subsection(&del));
  del.m_section_name = nullptr;
  // With a null section name the first section of the type is searched, which is sub.
  EXPECT_TRUE(m_top->destroy_assignment_in_subsection(&del));
  // Only the assignment goes; the subsection stays behind, empty.
  EXPECT_TRUE(sub->container().empty());
  // A fresh request has neither a variable type nor a section type. Creating insists on the first
  // and removing on the second.
  VYR_CREATE_ASGN_INFO bad;
  EXPECT_INTERNAL_ERROR(m_top->create_assignment_in_subsection(&bad),
                        "info->get_mrv_variable_type() != MRV_VARIABLE_TYPE_NONE");
  EXPECT_INTERNAL_ERROR(m_top->destroy_assignment_in_subsection(&bad),
                        "info->m_section_type != MRV_SECTION_TYPE_NONE");
}

// ---------------------------------------------------------------------------------------
// Ring iterator, passes, copies

TEST_F(Sections, RingIteratorVisitsEveryAssignmentOnceFromAnyStart) {
  VYR_SECTION* a = m_top->create_subsection(MRV_SECTION_TYPE_OPTION_DEFAULTS, "a");
  VYR_SECTION* empty = m_top->create_subsection(MRV_SECTION_TYPE_EXTRA_DEFAULTS, "empty");
  // The ring now runs top, empty, a, b, since each section went in right behind its parent.
  VYR_SECTION* b = a->create_subsection(MRV_SECTION_TYPE_TIMING_DEFAULTS, "b");
  std::set<VYR_ASSIGNMENT*> all;
  all.insert(m_top->create_assignment(var(80), "full", nullptr));
  all.insert(a->create_assignment(var(80), "brief", nullptr));
  all.insert(a->create_assignment(var(10), "low", nullptr));
  all.insert(b->create_assignment(var(12), "1.0", nullptr));
  // Starting at b the walk has to wrap around to top, and starting at empty it has to move on at
  // once to a section that has assignments.
  for (VYR_SECTION* start : {static_cast<VYR_SECTION*>(m_top.get()), a, empty, b}) {
    std::vector<VYR_ASSIGNMENT*> seen;
    for (auto it = start->begin_all_assignments(); it != start->end_all_assignments(); ++it)
      seen.push_back(*it);
    // The number of steps is compared too, because a set would hide an assignment visited twice.
    EXPECT_EQ(all.size(), seen.size());
    EXPECT_EQ(all, std::set<VYR_ASSIGNMENT*>(seen.begin(), seen.end()));
  }
  // The walk starts with the start's own assignments.
  EXPECT_EQ(b, (*b->begin_all_assignments())->get_section());
  // A null start: begin equals end and advancing changes nothing.
  auto nb = VYR_ASSIGNMENT_ITERATOR::get_begin_iter(nullptr);
  auto ne = VYR_ASSIGNMENT_ITERATOR::get_end_iter(nullptr);
  EXPECT_TRUE(nb == ne);
  // With no section to move to, the step has to leave the iterator equal to the end and not follow
  // a null pointer.
  ++nb;
  EXPECT_TRUE(nb == ne);
  EXPECT_EQ(nullptr, *nb);
  // A ring without assignments.
  TOP_SECTION lone(m_mgr.get());
  // The only section of this ring is empty, so the search for a first assignment must stop after
  // one round.
  EXPECT_TRUE(lone.begin_all_assignments() == lone.end_all_assignments());
}

TEST_F(Sections, ResetDetachAndWildcardSearchReachDeepSubsections) {
  VYR_SECTION* a = m_top->create_subsection(MRV_SECTION_TYPE_OPTION_DEFAULTS, "a");
  // Two levels below top, so a pass that looked only at direct subsections would miss it.
  VYR_SECTION* deep = a->create_subsection(MRV_SECTION_TYPE_EXTRA_DEFAULTS, "deep");
  a->create_subsection(MRV_SECTION_TYPE_EXTRA_DEFAULTS, "later");
  VYR_ASSIGNMENT_TARGET point(m_mgr.get());
  // The asterisk in "top|u*" makes this a wildcard assignment. The search from top has to find it
  // through a and deep, while "later" has none and answers false.
  VYR_ASSIGNMENT* w =
      deep->create_assignment(&point, &point, "", "top|u*", var(10), nullptr, "low", nullptr);
  struct PROBE : VYR_SECTION {
    // The protected member, named through this class, called on any section.
    static bool wild(const VYR_SECTION* s) { return (s->*(&PROBE::get_has_wildcard_asgns))(); }
  };
  EXPECT_TRUE(w->test_flag(static_cast<VYR_ASSIGNMENT::FLAG_ENUM>(3)));
  EXPECT_TRUE(PROBE::wild(m_top.get()));
  EXPECT_FALSE(PROBE::wild(a->find_section(MRV_SECTION_TYPE_EXTRA_DEFAULTS, "later")));
  // Set by hand so that the reset has something to clear on an assignment deep in the tree.
  w->set_flag(static_cast<VYR_ASSIGNMENT::FLAG_ENUM>(1));
  m_top->reset_visited_flag(nullptr);
  EXPECT_FALSE(w->test_flag(static_cast<VYR_ASSIGNMENT::FLAG_ENUM>(1)));
  EXPECT_FALSE(deep->test_flag(VYR_SECTION::FLAG_VISITED));
  // Detaching cuts the links between assignment and points on both sides but does not delete: deep
  // still holds its assignment afterwards. It also frees point, a local, from links before it goes
  // out of scope.
  m_top->detach_all_assignments();
  EXPECT_EQ(nullptr, w->get_attachment_pt());
  EXPECT_EQ(nullptr, w->get_application_pt());
  EXPECT_TRUE(point.attached_container().empty());
  EXPECT_EQ(1u, deep->container().size());
}

TEST_F(Sections, CloneCopiesTheTreeIntoTheRingAndUpdateMergesByName) {
  VYR_SECTION* a = m_top->create_subsection(MRV_SECTION_TYPE_OPTION_DEFAULTS, "a");
  a->create_subsection(MRV_SECTION_TYPE_EXTRA_DEFAULTS, "x");
  VYR_CLONE_TOOLKIT kit;
  VYR_SECTION* clone = a->clone_section(&kit);
  // The toolkit remembers what it has cloned, so a second request returns the same clone. A fresh
  // toolkit is needed for an independent copy.
  EXPECT_EQ(clone, a->clone_section(&kit));
  // The clone is linked right behind its source in the same ring but gets no parent.
  EXPECT_EQ(clone, a->get_next_section());
  EXPECT_EQ(nullptr, clone->get_parent());
  EXPECT_EQ("a", clone->get_name());
  VYR_SECTION* cx = clone->find_section(MRV_SECTION_TYPE_EXTRA_DEFAULTS, "X");
  ASSERT_NE(nullptr, cx);
  // Subsections are copied as well and not shared with the source.
  EXPECT_NE(a->find_section(MRV_SECTION_TYPE_EXTRA_DEFAULTS, "x"), cx);
  EXPECT_TRUE(cx->test_flag(VYR_SECTION::FLAG_VISITED));
  EXPECT_EQ(clone, static_cast<VYR_SECTION*>(a->clone_opt_target(&kit)));
  // With no parent to own it, the clone has to be deleted by the test.
  delete clone;
  // Update: a same-named destination section is updated, a new one is cloned in.
  TOP_SECTION src(m_mgr.get());
  src.create_subsection(MRV_SECTION_TYPE_EXTRA_DEFAULTS, "x");
  src.create_subsection(MRV_SECTION_TYPE_EXTRA_DEFAULTS, "y");
  src.create_subsection(MRV_SECTION_TYPE_TIMING_DEFAULTS, "z");
  TOP_SECTION dest(m_mgr.get());
  VYR_SECTION* dx = dest.create_subsection(MRV_SECTION_TYPE_EXTRA_DEFAULTS, "X");
  // Cleared so that the mark seen after the update must have been set by it.
  dx->clear_flag(VYR_SECTION::FLAG_VISITED);
  VYR_CLONE_TOOLKIT kit2;
  // "x" merges into the existing "X", as names are matched without case; "y" is added beside it,
  // and "z" needs a collection of a type that dest doesn't have yet.
  src.update_to(&kit2, &dest);
  EXPECT_EQ(dx, dest.find_section(MRV_SECTION_TYPE_EXTRA_DEFAULTS, "x"));
  EXPECT_TRUE(dx->test_flag(VYR_SECTION::FLAG_VISITED));
  EXPECT_NE(nullptr, dest.find_section(MRV_SECTION_TYPE_EXTRA_DEFAULTS, "y"));
  EXPECT_NE(nullptr, dest.find_section(MRV_SECTION_TYPE_TIMING_DEFAULTS, "z"));
  // src has no parent either, so there is none to clone.
  EXPECT_EQ(nullptr, dest.get_parent());
  // A destination without parent gets a clone of the source's parent.
  TOP_SECTION orphan(m_mgr.get());
  VYR_SECTION* leaf = m_top->create_subsection(MRV_SECTION_TYPE_INSTANCE_OPTIONS, "leaf");
  VYR_CLONE_TOOLKIT kit3;
  leaf->update_to(&kit3, &orphan);
  ASSERT_NE(nullptr, orphan.get_parent());
  // The toolkit maps m_top to its clone, which shows that orphan received the copy and not m_top
  // itself.
  EXPECT_EQ(kit3.find_cloned_section(m_top.get()), orphan.get_parent());
  delete orphan.get_parent();
}

TEST_F(Sections, DebugDumpShowsHeaderCollectionsAndContainer) {
  VYR_SECTION* a = m_top->create_subsection(MRV_SECTION_TYPE_OPTION_DEFAULTS, "a");
  (void)a;
  std::ostringstream out;
  m_top->debug_dump(out);
  // Addresses differ from run to run and would make the text impossible to compare.
  std::string text = vyr_mask_addresses(out.str());
  EXPECT_NE(std::string::npos, text.find("SECTION "));
  EXPECT_NE(std::string::npos, text.find("VYR_SECTION_COL[0]\nVYR_SECTION_COL: SECTION_12\n"
                                         "VYR_SECTION[0]\nSECTION "));
  TOP_SECTION none(m_mgr.get(), MRV_SECTION_TYPE_NONE, "n");
  std::ostringstream o2;
  none.debug_dump(o2);
  // Position 0 means that the header comes first in the dump. The type NONE is written as a word,
  // where other types appear with their number, such as SECTION_12.
  EXPECT_EQ(0u, o2.str().find("SECTION NONE ("));
}

// ---------------------------------------------------------------------------------------
// Rows on instance names: a simulation instance under the name manager, with the
// rooted-at name top, its child u1 of entity ent and u1's port p.

namespace {
// Builds the names in its constructor and takes them down in its destructor, so a test only needs
// a local object. The name manager is started and stopped by static calls, so two of these must
// not be alive at once.
struct REAL_NAMES {
  REAL_NAMES() : inst(new VYR_SIM_ACTION_PT_INSTANCE("sim", "user", "", "top")) {
    // The order of these steps counts: the type database and the name manager come first, then the
    // name vector for "top", and only after that are the rooted-at name and its children asked
    // for.
    inst->create_type_db();
    VYR_NAME_MGR::init(inst);
    inst->initialize_name_vector("top");
    VYR_NAME_SERVICE* service = inst->get_name_service();
    ap = inst->get_rooted_at();
    u1 = service->create_instance_name("u1", "ent", "work", ap);
    p = VYR_INSTANCE_NAME::create_child(nullptr, INAME_NORMAL, u1,
                                        service->create_port_instance_schema("p", nullptr, nullptr),
                                        VYR_INSTANCE_NAME_FLAG(), 0);
  }
  ~REAL_NAMES() {
    // The instance is deleted while the name manager is still running, the reverse of how they
    // were set up.
    delete inst;
    VYR_NAME_MGR::uninit();
  }
  // The assignment target belongs to the name's source component and not to the name. The
  // attachment and application points in the tests are compared with it, while options are counted
  // on the name itself.
  static VYR_ASSIGNMENT_TARGET* point_of(VYR_INSTANCE_NAME* name) {
    return name->get_source_component()->get_assignment_target();
  }
  VYR_SIM_ACTION_PT_INSTANCE* inst;
  VYR_INSTANCE_NAME* ap = nullptr;
  VYR_INSTANCE_NAME* u1 = nullptr;
  VYR_INSTANCE_NAME* p = nullptr;
};
// The chip of the location option an assignment generated (the first one).
VYR_CHIP* chip_of(const VYR_ASSIGNMENT* asgn) {
  if (asgn->generated_option_count() == 0) return nullptr;
  auto* location = dynamic_cast<VYR_LOCATION_OPTION*>(*asgn->begin_generated_option());
  // Null can mean no option, an option of another kind, or a location option without a chip. A
  // test that cares which one must check for the option itself.
  return location ? location->get_chip() : nullptr;
}
}  // namespace

// Rows 6, 7 and 10: the root's component is the attachment point (row 6 climbs get_parent
// to the action-point root, row 10 goes to the tree root); a port applies to its parent's.
TEST_F(Sections, NameRowsPlaceOptionsOnTheNameWithItsPoints) {
  REAL_NAMES names;
  // The simulation instance is itself a section, so the name rows are called on it directly.
  VYR_SECTION* sec = names.inst;
  VYR_INSTANCE_NAME* root = names.ap->get_root_iname();
  VYR_ASSIGNMENT* a = sec->create_assignment(names.u1, "opt_effort", "low", nullptr);
  ASSERT_NE(nullptr, a);
  // The path is built from the name: the entity and the instance, with a leading bar before the
  // top name.
  EXPECT_EQ("|top|ent:u1", target_of(a));
  EXPECT_EQ(REAL_NAMES::point_of(names.ap), a->get_attachment_pt());
  EXPECT_EQ(REAL_NAMES::point_of(names.u1), a->get_application_pt());
  EXPECT_EQ(1u, options_on(names.u1));
  // The path passed here equals the one built for a, so the assignment is found, its value becomes
  // "high" and no second option appears.
  EXPECT_EQ(a, sec->create_assignment(names.u1, "|top|ent:u1", "opt_effort", "high", nullptr));
  EXPECT_EQ("high", value_of(a));
  EXPECT_EQ(1u, options_on(names.u1));
  EXPECT_EQ(nullptr, sec->create_assignment(static_cast<VYR_INSTANCE_NAME*>(nullptr), "opt_effort",
                                            "low", nullptr));
  VYR_ASSIGNMENT* on_port = sec->create_assignment(names.p, "p", "opt_effort", "low", nullptr);
  EXPECT_EQ(REAL_NAMES::point_of(names.ap), on_port->get_attachment_pt());
  // The application point moves up from the port to u1, but the option is counted on the port's
  // own name.
  EXPECT_EQ(REAL_NAMES::point_of(names.u1), on_port->get_application_pt());
  EXPECT_EQ(1u, options_on(names.p));
  MRV_ASSIGNMENT rec(var(10), "opt_effort", "low", "", "top|u1");
  // Row 10 takes its attachment point from the tree root and writes its target differently, so it
  // does not meet a; u1 then carries two options.
  VYR_ASSIGNMENT* imported = sec->create_assignment(names.u1, &rec);
  EXPECT_EQ(REAL_NAMES::point_of(root), imported->get_attachment_pt());
  EXPECT_EQ(REAL_NAMES::point_of(names.u1), imported->get_application_pt());
  EXPECT_EQ(2u, options_on(names.u1));
  // Removing the assignments also takes their options off the names, and it has to happen before
  // names goes out of scope.
  sec->destroy_all_assignments();
  EXPECT_EQ(0u, options_on(names.u1));
}

// A location request below an instance is relative to the tree root and attached to its
// component; on a top section of another type it is the short path without attachment.
TEST_F(Sections, LocationRequestsOnRealNames) {
  REAL_NAMES names;
  VYR_INSTANCE_NAME* root = names.ap->get_root_iname();
  std::string pin = "PIN_A1", pin2 = "PIN_B2";
  VYR_CREATE_LOC_ASGN_INFO loc;
  loc.m_mrv_variable_type = MRV_VARIABLE_TYPE_PIN_SITE;
  loc.m_value = &pin;
  loc.m_target_iname = names.u1;
  VYR_ASSIGNMENT* l = names.inst->create_assignment(&loc);
  // Relative to the tree root there is no leading bar, unlike the target that the name rows write.
  EXPECT_EQ("top|ent:u1", target_of(l));
  EXPECT_EQ(REAL_NAMES::point_of(root), l->get_attachment_pt());
  EXPECT_EQ(REAL_NAMES::point_of(names.u1), l->get_application_pt());
  EXPECT_EQ(1u, options_on(names.u1));
  // An instance is no chip: the location option has none.
  ASSERT_NE(nullptr, dynamic_cast<VYR_LOCATION_OPTION*>(*l->begin_generated_option()));
  EXPECT_EQ(nullptr, chip_of(l));
  loc.m_value = &pin2;
  // The same variable on the same name is one assignment: the pin changes to "PIN_B2" and the
  // option count stays at 1.
  EXPECT_EQ(l, names.inst->create_assignment(&loc));
  EXPECT_EQ("PIN_B2", value_of(l));
  EXPECT_EQ(1u, options_on(names.u1));
  // Removal takes the assignment from this field and does not search by name or value, so l must
  // not be used after the call.
  loc.m_asgn_to_delete = l;
  EXPECT_TRUE(names.inst->destroy_assignment(&loc));
  EXPECT_EQ(0u, options_on(names.u1));
  {
    // A chip reached as a section is the option's chip.
    VYR_CHIP chip("chip", VYR_CHIP_USER_CREATED, names.inst);
    VYR_SECTION* as_section = &chip;
    loc.m_value = &pin;
    VYR_ASSIGNMENT* s = as_section->create_assignment(&loc);
    // The section here is the chip and not the instance, so the target leaves out the top name and
    // no attachment point is set.
    EXPECT_EQ("ent:u1", target_of(s));
    EXPECT_EQ(nullptr, s->get_attachment_pt());
    EXPECT_EQ(REAL_NAMES::point_of(names.u1), s->get_application_pt());
    EXPECT_EQ(&chip, chip_of(s));
    // The option on u1 refers to this chip, which is destroyed at the end of the block, so its
    // assignments are removed first.
    chip.destroy_all_assignments();
  }
  VYR_CREATE_LOC_ASGN_INFO empty;
  // An empty request lacks both fields; creating needs the value, and removing needs the
  // assignment to delete.
  EXPECT_INTERNAL_ERROR(names.inst->create_assignment(&empty), "asgn_info->m_value != 0");
  EXPECT_INTERNAL_ERROR(names.inst->destroy_assignment(&empty), "asgn_info->m_asgn_to_delete != 0");
}

// Sections of instances on two threads rename and look up apart; the rename count they
// share is the only common state (run under ThreadSanitizer to see a race).
TEST(SectionRenames, CollectionsOnTwoThreadsRenameAndFindTheirOwnSections) {
  // Runs once on each thread with a collection and sections of its own. The prefix keeps the names
  // of the two threads apart, and the result goes to a counter that no other thread touches.
  auto work = [](const char* prefix, int* found) {
    VYR_SECTION_COL col(sec(12));
    std::vector<VYR_SECTION*> own;
    for (int i = 0; i < 4; ++i) {
      // No parent is given, so the sections of the two threads are not linked into a common ring.
      own.push_back(new VYR_SECTION(sec(12), (prefix + std::to_string(i)).c_str(), nullptr));
      col.push_back(own.back());
    }
    // Each round renames one of the four sections in turn and looks it up at once. In round 5 the
    // section at index 1 becomes "a1_5", and an index still holding its earlier name would miss
    // it.
    for (int round = 0; round < 500; ++round) {
      std::string name = prefix + std::to_string(round % 4) + "_" + std::to_string(round);
      own[round % 4]->set_name(name.c_str());
      *found += col.find_section(name) == own[round % 4];
    }
  };
  int found_a = 0, found_b = 0;
  std::thread a(work, "a", &found_a), b(work, "b", &found_b);
  // The counters are plain ints, so they are read only after both threads have ended.
  a.join();
  b.join();
  EXPECT_EQ(500, found_a);
  EXPECT_EQ(500, found_b);
}
