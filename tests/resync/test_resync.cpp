// Mark and sweep: what the mark phase clears, what a sweep removes and what it keeps, over
// sections, chips, clocks and source files of compile and simulation instances.
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "asgn_test_util.h"
#include "pyr_settings/pyr_settings.h"
#include "resync_fixture.h"
#include "vyr_action_point_sys.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_asgn_reader_sys.h"
#include "vyr_asgn_sys.h"
#include "vyr_clock_sys.h"
#include "vyr_design_unit_sys.h"
#include "vyr_file_deps_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_tools_sys.h"

namespace {

// Sections, devices and source files carry their own FLAG_VISITED, so a test marks each kind of
// object separately from the assignments it holds.
const VYR_ASSIGNMENT::FLAG_ENUM kVisited = vyr_asgn_flag(1);

// Reads only the section's own assignments, not those of its subsections. The values are sorted so
// that expectations do not depend on the order in which the section stores them.
std::vector<std::string> values_of(VYR_SECTION* s) {
  std::vector<std::string> out;
  for (auto it = s->begin_assignment(); it != s->end_assignment(); ++it) {
    std::string v;
    out.push_back((*it)->get_value_str(v));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Looks at direct subsections only and returns them in stored order, so a caller that expects
// several names sorts them itself.
std::vector<std::string> names_in(VYR_SECTION* s, MRV_SECTION_TYPE_ENUM type) {
  std::vector<std::string> out;
  auto c = s->find_sections(type);
  // When no subsection has this type, the lookup gives the end iterator, which must not be
  // dereferenced below; an empty list is the answer.
  if (c == s->end_sections()) return out;
  for (VYR_SECTION* sub : **c) out.push_back(sub->get_name());
  return out;
}

VYR_ASSIGNMENT* add(VYR_SECTION* s, int type, const char* value) {
  return s->create_assignment(var(type), value, nullptr);
}

// Both overloads mark just the object passed, never its parent or what lies below it. A test that
// wants something to survive the sweep therefore has to mark the whole path down to it.
void visit(VYR_SECTION* s) { s->set_flag(VYR_SECTION::FLAG_VISITED); }
void visit(VYR_ASSIGNMENT* a) { a->set_flag(kVisited); }

// Every test starts with one user-created chip in the instance. A test that sweeps m_inst has to
// mark that chip first if it is to stay.
class ResyncTest : public CAP_INSTANCE_TEST {
 protected:
  // The base set-up comes first because it makes m_inst, on which the chip is created.
  void SetUp() override {
    CAP_INSTANCE_TEST::SetUp();
    m_chip = m_inst->create_chip("cap", VYR_CHIP_USER_CREATED);
  }
  std::vector<std::string> chips() {
    std::vector<std::string> out;
    for (auto it = m_inst->begin_chip(); it != m_inst->end_chip(); ++it)
      out.push_back((*it)->get_name());
    return out;
  }
  std::vector<std::string> files() {
    std::vector<std::string> out;
    for (auto it = m_inst->begin_source_file(); it != m_inst->end_source_file(); ++it)
      out.push_back((*it)->get_unmodified_filename());
    return out;
  }
  std::vector<std::string> clocks() {
    std::vector<std::string> out;
    for (VYR_SECTION* c : *m_inst->get_clocks()) out.push_back(c->get_name());
    return out;
  }

  // Made by m_inst and not deleted here; the fixture's tear-down deletes only the instance.
  VYR_CHIP* m_chip = nullptr;
};

}  // namespace

// The sweep of a section removes unvisited assignments one by one and unvisited subsections
// whole; a visited subsection that lost everything stays, empty.
TEST_F(ResyncTest, SectionSweepRemovesWhatStayedUnvisited) {
  ASGN_DEBUG_FILE debug;
  // The two sections of type 11 and the one of type 12 can be looked up apart later: the first
  // type must keep both names, the second must come back empty.
  VYR_SECTION* kept = m_inst->create_subsection(sec(11), "kept");
  VYR_SECTION* emptied = m_inst->create_subsection(sec(11), "emptied");
  VYR_SECTION* gone = m_inst->create_subsection(sec(12), "gone");
  VYR_SECTION* below = gone->create_subsection(sec(11), "below");
  VYR_ASSIGNMENT* own_kept = add(m_inst, 80, "own_kept");
  add(m_inst, 10, "own_gone");
  VYR_ASSIGNMENT* k = add(kept, 80, "k");
  add(kept, 10, "k_gone");
  add(emptied, 80, "e_gone");
  VYR_ASSIGNMENT* g = add(gone, 80, "g");
  VYR_ASSIGNMENT* b = add(below, 80, "b");

  m_inst->reset_visited_flag(nullptr);
  // The list needs one element type, so the instance pointer is cast to its base to match the
  // others. Since "below" is two levels down, the loop also shows that the reset descends through
  // the tree.
  for (VYR_SECTION* s : {static_cast<VYR_SECTION*>(m_inst), kept, emptied, gone, below})
    EXPECT_FALSE(s->test_flag(VYR_SECTION::FLAG_VISITED));
  for (VYR_ASSIGNMENT* a : {own_kept, k, g, b}) EXPECT_FALSE(a->test_flag(kVisited));
  // Marks below an unvisited section do not save it.
  for (VYR_ASSIGNMENT* a : {own_kept, k, g, b}) visit(a);
  // "gone" is the one subsection left unmarked, although its assignment, its subsection and the
  // assignment below that are all marked. This shows that the parent's own flag decides. After the
  // sweep, gone, below, g and b must not be dereferenced.
  visit(below);
  visit(kept);
  visit(emptied);
  // Keeps the fixture's chip out of the sweep, so that the checks below concern sections only.
  visit(m_chip);
  m_inst->sweep_assignments();

  EXPECT_EQ((std::vector<std::string>{"own_kept"}), values_of(m_inst));
  EXPECT_EQ((std::vector<std::string>{"emptied", "kept"}), [&] {
    auto v = names_in(m_inst, sec(11));
    std::sort(v.begin(), v.end());
    return v;
  }());
  EXPECT_TRUE(names_in(m_inst, sec(12)).empty());
  EXPECT_EQ((std::vector<std::string>{"k"}), values_of(kept));
  EXPECT_TRUE(values_of(emptied).empty());
  std::vector<std::string> lines = debug.lines();
  // The number is the section type given to sec() above and the name in brackets is the section's;
  // "<addr>" stands where the line would hold an address, which lets the text be compared whole.
  std::string gone_section = "section: <addr> : 12 (gone) is removed.";
  EXPECT_EQ(1, std::count(lines.begin(), lines.end(), gone_section));
  // The subsection went whole: nothing below it was removed one by one.
  for (const std::string& line : lines) {
    // Including "= " in the search keeps values that merely contain the letter, such as
    // "own_gone", from matching.
    EXPECT_EQ(std::string::npos, line.find("= g")) << line;
    EXPECT_EQ(std::string::npos, line.find("= b")) << line;
  }
  for (const char* v : {"own_gone", "k_gone", "e_gone"})
    EXPECT_EQ(1, std::count_if(lines.begin(), lines.end(),
                               [&](const std::string& l) {
                                 // A search backwards from position 0 can match only at the start,
                                 // so this is a prefix test. The size test must precede the
                                 // compare: the subtraction is unsigned and would wrap on a line
                                 // shorter than the value. For "k_gone", the last 6 characters of
                                 // the line are compared.
                                 return l.rfind("removed asgn: <addr>, ", 0) == 0 &&
                                        l.size() > strlen(v) &&
                                        l.compare(l.size() - strlen(v), strlen(v), v) == 0;
                               }))
        << v;
}

// A chip the settings no longer name goes with its device and assignments; a visited chip
// is swept in turn.
TEST_F(ResyncTest, UnvisitedChipIsRemovedAndNamedInTheDebugFile) {
  ASGN_DEBUG_FILE debug;
  VYR_CHIP* first = m_chip;
  VYR_CHIP* old = m_inst->create_chip("old", VYR_CHIP_USER_CREATED);
  add(old, 80, "old_setting");
  old->get_device()->set_name("XC100");
  VYR_ASSIGNMENT* keep = add(first, 80, "keep");
  add(first, 10, "drop");

  // The instance passes itself as context here, where other tests pass null; both are accepted.
  m_inst->reset_visited_flag(m_inst);
  EXPECT_FALSE(first->test_flag(VYR_SECTION::FLAG_VISITED));
  EXPECT_FALSE(first->get_device()->test_flag(VYR_DEVICE::FLAG_VISITED));
  visit(first);
  // The device has a flag of its own, which marking the chip does not set.
  first->get_device()->set_flag(VYR_DEVICE::FLAG_VISITED);
  visit(keep);
  m_inst->sweep_assignments();

  // The name is read after the sweep, which is valid only because this chip was marked; "old" must
  // not be touched any more.
  std::vector<std::string> expected{first->get_name()};
  EXPECT_EQ(expected, chips());
  EXPECT_EQ((std::vector<std::string>{"keep"}), values_of(first));
  std::vector<std::string> lines = debug.lines();
  EXPECT_EQ(1, std::count(lines.begin(), lines.end(), "chip: old was removed from the mrv."));
}

// A source file the settings no longer name goes with its design units, its entities and
// its entries in the file graph; a visited one keeps its entries.
TEST_F(ResyncTest, UnvisitedSourceFileGoesWithItsUnitsAndGraphEntries) {
  VYR_SOURCE_FILE* gone = m_inst->create_source_file("gone.vhd", VYR_SOURCE_FILE::TYPE(5));
  VYR_SOURCE_FILE* kept = m_inst->create_source_file("kept.vhd", VYR_SOURCE_FILE::TYPE(5));
  // Each file gets one package, so the sweep has one unit to remove and one to leave. The entity
  // below also belongs to the file that goes.
  m_inst->insert_design_unit(new VYR_VHDL_PACKAGE(gone, nullptr, "pkg"));
  m_inst->insert_design_unit(new VYR_VHDL_PACKAGE(kept, nullptr, "pkg2"));
  m_inst->insert_entity(
      new VYR_ENTITY(gone, nullptr, "ent", nullptr, VYR_DESIGN_UNIT::VHDL_ENTITY));
  VYR_FILE_DEPENDENCIES* graph = m_inst->get_file_dependencies();
  // One edge in each direction makes the file that goes appear both as the start and as the end of
  // an entry. Both entries involve it, so the remaining file must end with no neighbours either
  // way.
  graph->add_dependent(kept, gone);
  graph->add_dependent(gone, kept);

  m_inst->reset_visited_flag(nullptr);
  EXPECT_FALSE(kept->test_flag(VYR_SOURCE_FILE::FLAG_VISITED));
  kept->set_flag(VYR_SOURCE_FILE::FLAG_VISITED);
  visit(m_chip);
  VYR_DEBUG_CAPTURE channel;
  m_inst->sweep_assignments();

  EXPECT_EQ((std::vector<std::string>{"kept.vhd"}), files());
  // Of the two packages only "pkg2" is left, because its file was marked.
  EXPECT_EQ(1u, m_inst->size_design_unit());
  EXPECT_EQ(nullptr, m_inst->find_design_unit("pkg"));
  EXPECT_EQ(nullptr, m_inst->find_entity("ent", true));
  VYR_SOURCE_FILE_SET out;
  graph->get_direct_dependents(kept, out);
  EXPECT_EQ(0u, out.size());
  // The set is passed on without being cleared, so an entry left over from the first query would
  // show up in this count as well.
  graph->get_reverse_dependents(kept, out);
  EXPECT_EQ(0u, out.size());
  EXPECT_EQ(1, std::count(channel.lines().begin(), channel.lines().end(),
                          "removing file from ap inst: gone.vhd"));
}

// Clocks: an unvisited clock is removed, a visited one swept; a simulation instance removes
// them without the debug-file line.
TEST_F(ResyncTest, UnvisitedClocksAreRemoved) {
  ASGN_DEBUG_FILE debug;
  VYR_SECTION* fast = m_inst->get_clocks()->create_clock("fast", m_inst);
  m_inst->get_clocks()->create_clock("slow", m_inst);
  add(fast, 80, "fast_gone");
  m_inst->reset_visited_flag(nullptr);
  // The clock is marked but its assignment is not, so the clock must stay and end up empty.
  visit(fast);
  visit(m_chip);
  m_inst->sweep_assignments();
  EXPECT_EQ((std::vector<std::string>{"fast"}), clocks());
  EXPECT_TRUE(values_of(fast).empty());
  std::vector<std::string> lines = debug.lines();
  EXPECT_EQ(1, std::count(lines.begin(), lines.end(), "clock: slow was removed from mrv."));

  VYR_SIM_ACTION_PT_INSTANCE sim("sap", "user", "var", "top");
  sim.get_clocks()->create_clock("a", &sim);
  VYR_SECTION* b = sim.get_clocks()->create_clock("b", &sim);
  sim.reset_visited_flag(&sim);
  visit(b);
  // Counted after the reset and directly before the sweep. Comparing totals is stricter than
  // looking for one text: the simulation sweep may add no line at all, although it removes clock
  // "a".
  size_t before = debug.lines().size();
  sim.sweep_assignments();
  std::vector<std::string> names;
  for (VYR_SECTION* c : *sim.get_clocks()) names.push_back(c->get_name());
  EXPECT_EQ((std::vector<std::string>{"b"}), names);
  EXPECT_EQ(before, debug.lines().size());
}

// The context of an instance's mark phase is none or the instance itself.
TEST_F(ResyncTest, AnotherInstanceAsContextStops) {
  // Each of the three instance kinds compares the context with itself. That is why m_inst stops
  // the simulation instance here, while the last call, an instance given itself, goes through.
  VYR_CMP_ACTION_PT_INSTANCE other("other", "user", "var", "top");
  VYR_SIM_ACTION_PT_INSTANCE sim("sap", "user", "var", "top");
  VYR_FRM_ACTION_PT_INSTANCE frm("fap", "user", "var", "top");
  EXPECT_INTERNAL_ERROR(m_inst->reset_visited_flag(&other), "context == 0 || context == this");
  EXPECT_INTERNAL_ERROR(sim.reset_visited_flag(m_inst), "context == 0 || context == this");
  EXPECT_INTERNAL_ERROR(frm.reset_visited_flag(&sim), "context == 0 || context == this");
  frm.reset_visited_flag(&frm);
  EXPECT_FALSE(frm.test_flag(VYR_SECTION::FLAG_VISITED));
}

// A compile action point clears and sweeps its chips before its own section.
TEST_F(ResyncTest, CompileActionPointSweepsItsChips) {
  ASGN_DEBUG_FILE debug;
  VYR_CMP_ACTION_POINT cap("cap", m_inst->get_action_pt_tree());
  VYR_CHIP* a = cap.create_chip("a", VYR_CHIP_USER_CREATED);
  cap.create_chip("b", VYR_CHIP_USER_CREATED);
  VYR_ASSIGNMENT* drop = add(a, 80, "a_gone");
  // The chip and its assignment are marked before the reset, so that the two checks after it see
  // marks being cleared and not flags that were never set.
  visit(a);
  visit(drop);
  cap.reset_visited_flag(nullptr);
  EXPECT_FALSE(a->test_flag(VYR_SECTION::FLAG_VISITED));
  EXPECT_FALSE(drop->test_flag(kVisited));
  // The action point already has a chip "cap" that this test did not create; it is marked along
  // with "a", which leaves "b" as the only one to go. The assignment in "a" stays unmarked and
  // must be swept from the chip that remains.
  for (auto it = cap.begin_chip(); it != cap.end_chip(); ++it)
    if ((*it)->get_name() == "a" || (*it)->get_name() == "cap") visit(*it);
  // The root's assignment of variable 311 stays.
  for (auto it = cap.begin_assignment(); it != cap.end_assignment(); ++it) visit(*it);
  // Taken after all own assignments were marked, so the sweep must leave this count as it is.
  size_t own = cap.container().size();
  cap.sweep_assignments();
  std::vector<std::string> names;
  for (auto it = cap.begin_chip(); it != cap.end_chip(); ++it) names.push_back((*it)->get_name());
  // Compared unsorted, so the order of the remaining chips is checked too.
  EXPECT_EQ((std::vector<std::string>{"cap", "a"}), names);
  EXPECT_TRUE(values_of(a).empty());
  EXPECT_EQ(own, cap.container().size());
  std::vector<std::string> lines = debug.lines();
  EXPECT_EQ(1, std::count(lines.begin(), lines.end(), "chip: b was removed from the mrv."));
}

// A resync re-reads chips and clocks only: marking again what is not re-read keeps files,
// own assignments and every subsection with all below, while unnamed chips and clocks go.
TEST_F(ResyncTest, ResyncKeepsWhatItDoesNotReRead) {
  VYR_SOURCE_FILE* file = m_inst->create_source_file("a.vhd", VYR_SOURCE_FILE::TYPE(5));
  VYR_SECTION* compiler = m_inst->create_subsection(sec(25), "cap");
  // A second level below the instance: keeping "deep_setting" requires the marking to go down the
  // whole tree, not just to direct subsections.
  VYR_SECTION* deep = compiler->create_subsection(sec(11), "deep");
  add(compiler, 10, "effort");
  add(deep, 80, "deep_setting");
  add(m_inst, 80, "own");
  // This chip and the clock below are never marked by anyone, so they stand for items the settings
  // no longer name.
  m_inst->create_chip("gone_chip", VYR_CHIP_USER_CREATED);
  m_inst->get_clocks()->create_clock("gone_clock", m_inst);
  VYR_CHIP* chip = m_chip;

  m_inst->reset_visited_flag(nullptr);
  // The order of these steps matters. The reset would wipe these marks if it came later, and the
  // sweep would then remove the file, the own assignment and the subsections. The chip found by
  // the reader must also be marked before the sweep.
  vyr_mark_unread_on_resync(m_inst);
  // The reader marks the chip it finds.
  visit(chip);
  m_inst->sweep_assignments();

  EXPECT_EQ((std::vector<std::string>{"a.vhd"}), files());
  // The mark is still set after the sweep, so a further round has to begin with a reset.
  EXPECT_TRUE(file->test_flag(VYR_SOURCE_FILE::FLAG_VISITED));
  EXPECT_EQ((std::vector<std::string>{"own"}), values_of(m_inst));
  EXPECT_EQ((std::vector<std::string>{"effort"}), values_of(compiler));
  EXPECT_EQ((std::vector<std::string>{"deep_setting"}), values_of(deep));
  EXPECT_EQ((std::vector<std::string>{chip->get_name()}), chips());
  EXPECT_TRUE(clocks().empty());
  EXPECT_INTERNAL_ERROR(vyr_mark_unread_on_resync(nullptr), "inst != 0");
}
