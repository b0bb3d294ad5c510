// Mark and sweep of a resynchronisation for action points and instances: the mark phase
// clears the visited marks, the reader sets them again on what the settings still name, and
// the sweep destroys what stayed unvisited.
#include "vyr_action_point_sys.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_asgn_reader_sys.h"
#include "vyr_assert.h"
#include "vyr_clock_sys.h"
#include "vyr_msgs_sys.h"
#include "vyr_tools_sys.h"

namespace {

// Clears, sets and acts on visited marks over the tree of an action point or instance. Each
// override deals with what its own class adds, such as chips, clocks or source files, and then
// calls the base class for the rest. Marks must be cleared first and set again before
// sweep_assignments() runs, because the sweep destroys chips, source files and simulation clocks
// that carry none. Sections and files hold a plain flag, while an assignment's mark is set
// together with the instance it is meant for.
const VYR_ASSIGNMENT::FLAG_ENUM kVisitedAsgn = vyr_asgn_flag(1);

// Chips of a compile instance or a compile action point: visited ones are swept, the others
// destroyed.
template <class OWNER>
void sweep_chips(OWNER* owner) {
  // The iterator is advanced only past a chip that stays. destroy_chip() returns the position to
  // go on from, so another increment would skip a chip, and the end is asked for again on each
  // pass because the container shrinks.
  for (auto it = owner->begin_chip(); it != owner->end_chip();) {
    VYR_CHIP* chip = *it;
    VYR_ASSERT_TEXT(chip != nullptr, "chip != 0");
    if (chip->test_flag(VYR_SECTION::FLAG_VISITED)) {
      chip->sweep_assignments();
      ++it;
      continue;
    }
    // Logged before the destruction, since the name is read from the chip itself.
    vyr_debug_printf("chip: %s was removed from the mrv.", chip->get_name().c_str());
    VYR_ASSERT_TEXT(it != owner->end_chip(), "chip != m_chips.end()");
    it = owner->destroy_chip(it);
  }
}

template <class OWNER>
void reset_chips(OWNER* owner, VYR_ACTION_PT_INSTANCE* context) {
  for (auto it = owner->begin_chip(); it != owner->end_chip(); ++it) {
    VYR_ASSERT_TEXT(*it != nullptr, "chip != 0");
    (*it)->reset_visited_flag(context);
  }
}

// A section, its assignments and everything below it marked visited.
void mark_section_tree(VYR_SECTION* section, VYR_ACTION_PT_INSTANCE* inst) {
  section->set_flag(VYR_SECTION::FLAG_VISITED);
  for (auto it = section->begin_assignment(); it != section->end_assignment(); ++it)
    (*it)->set_flag(kVisitedAsgn, inst);
  for (auto c = section->begin_sections(); c != section->end_sections(); ++c)
    for (VYR_SECTION* sub : **c) mark_section_tree(sub, inst);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Compile action point

void VYR_CMP_ACTION_POINT::reset_visited_flag(VYR_ACTION_PT_INSTANCE* inst) {
  reset_chips(this, inst);
  VYR_SECTION::reset_visited_flag(inst);
}

void VYR_CMP_ACTION_POINT::sweep_assignments() {
  sweep_chips(this);
  VYR_SECTION::sweep_assignments();
}

// ---------------------------------------------------------------------------------------
// Instances

void VYR_ACTION_PT_INSTANCE::reset_visited_flag(VYR_ACTION_PT_INSTANCE* context) {
  // An instance is its own context: callers pass null or this very object, and the calls below
  // hand on this in either case.
  VYR_ASSERT_TEXT(context == nullptr || context == this, "context == 0 || context == this");
  for (VYR_SECTION* clock : m_clocks) clock->reset_visited_flag(this);
  for (VYR_SOURCE_FILE* file : m_source_files) file->clear_flag(VYR_SOURCE_FILE::FLAG_VISITED);
  VYR_SECTION::reset_visited_flag(this);
}

void VYR_ACTION_PT_INSTANCE::sweep_assignments() {
  // The file removals and both sweeps below run between this call and
  // end_establish_target_pointers(), so a return added in between would leave the pair open.
  begin_establish_target_pointers();
  for (auto it = m_source_files.begin(); it != m_source_files.end();) {
    VYR_SOURCE_FILE* file = *it;
    if (file->test_flag(VYR_SOURCE_FILE::FLAG_VISITED)) {
      ++it;
      continue;
    }
    vyr_debug_msg("removing file from ap inst: %s", file->get_unmodified_filename().c_str());
    it = destroy_source_file(it);
  }
  m_clocks.sweep_assignments();
  VYR_SECTION::sweep_assignments();
  end_establish_target_pointers();
}

void VYR_CMP_ACTION_PT_INSTANCE::reset_visited_flag(VYR_ACTION_PT_INSTANCE* context) {
  VYR_ASSERT_TEXT(context == nullptr || context == this, "context == 0 || context == this");
  // Passes this rather than context, which may be null, so that the chips get the instance.
  reset_chips(this, this);
  VYR_ACTION_PT_INSTANCE::reset_visited_flag(context);
}

void VYR_CMP_ACTION_PT_INSTANCE::sweep_assignments() {
  sweep_chips(this);
  VYR_ACTION_PT_INSTANCE::sweep_assignments();
}

// An unvisited clock is destroyed whole, without sweeping its assignments first; a visited one
// stays and is swept. The base class sweep follows once the stale clocks are gone.
void VYR_SIM_ACTION_PT_INSTANCE::sweep_assignments() {
  VYR_CLOCK_COL* clocks = get_clocks();
  for (auto it = clocks->begin(); it != clocks->end();) {
    if ((*it)->test_flag(FLAG_VISITED)) {
      (*it)->sweep_assignments();
      ++it;
      continue;
    }
    it = clocks->destroy_clock(it);
  }
  VYR_ACTION_PT_INSTANCE::sweep_assignments();
}

// ---------------------------------------------------------------------------------------
// What a resynchronisation does not re-read

void vyr_mark_unread_on_resync(VYR_ACTION_PT_INSTANCE* inst) {
  VYR_ASSERT_TEXT(inst != nullptr, "inst != 0");
  for (auto it = inst->begin_source_file(); it != inst->end_source_file(); ++it)
    (*it)->set_flag(VYR_SOURCE_FILE::FLAG_VISITED);
  for (auto it = inst->begin_assignment(); it != inst->end_assignment(); ++it)
    (*it)->set_flag(kVisitedAsgn, inst);
  for (auto c = inst->begin_sections(); c != inst->end_sections(); ++c)
    for (VYR_SECTION* sub : **c) mark_section_tree(sub, inst);
}
