// The settings writer: every class that holds settings hands its assignments, one call each,
// to the settings-file glue; the instances' write_mrv walk the whole instance.

#include <cstdint>
#include <string>

#include "vyr_action_point_sys.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_asgn_sys.h"
#include "vyr_assert.h"
#include "vyr_clock_sys.h"
#include "vyr_msgs_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_section_sys.h"
#include "vyr_source_file_sys.h"
#include "vyr_src_comp_sys.h"
#include "vyr_tools_sys.h"

namespace {

// The active revision's write lock for one writing operation: taken unless held, released
// only by the operation that took it.
class WRITE_LOCK {
 public:
  explicit WRITE_LOCK(bool report) : m_held(vyr_mrv_lock(false, &m_need_to_unlock, report)) {}
  // Covers the early returns of the writers. After release() or commit_and_release() it finds
  // m_held false and does nothing.
  ~WRITE_LOCK() { release(); }
  // A copy would carry the same m_held and unlock a second time.
  WRITE_LOCK(const WRITE_LOCK&) = delete;
  WRITE_LOCK& operator=(const WRITE_LOCK&) = delete;

  bool held() const { return m_held; }
  void release() {
    if (m_held) vyr_mrv_unlock(false, m_need_to_unlock, false);
    m_held = false;
  }
  // Commits the settings files to disk when the revision is write-locked, then releases;
  // false when the commit failed (the settings did not reach the file).
  bool commit_and_release() {
    bool ok = true;
    if (m_held) {
      MRV_MANAGER* mgr = vyr_get_mrv_manager();
      // The commit does not depend on who took the lock: an operation nested in a longer one still
      // commits. Only the unlock below is left to the operation that took it.
      if (mgr->is_write_locked()) ok = mgr->commit_files_to_disk(true, false);
      if (m_need_to_unlock && mgr->is_write_locked()) mgr->write_unlock(true);
    }
    m_held = false;
    return ok;
  }

 private:
  // Must stay declared before m_held. Members are initialized in declaration order, and the
  // initializer of m_held lets vyr_mrv_lock write to this one; in the reverse order the false here
  // would overwrite that answer.
  bool m_need_to_unlock = false;
  bool m_held;
};

// Under the write lock, every member of a collection in order; all are attempted.
template <class RANGE, class WRITE>
bool write_each_locked(RANGE& members, WRITE write) {
  // Held over the whole loop, so the locks that the members take in their own write nest inside
  // this one and the revision is not unlocked between two members.
  WRITE_LOCK lock(false);
  if (!lock.held()) return false;
  bool ok = true;
  // The call stands to the left of &&, so it runs even when ok is already false. With three
  // members and a failure in the first, the other two are still written and the result is false.
  for (auto* member : members) ok = write(member) && ok;
  return ok;
}

// An assignment with at least one of these flags is not written unless vyr_wkr_mode is on.
const VYR_ASSIGNMENT::FLAG_ENUM k_held_back_flags[] = {vyr_asgn_flag(5), vyr_asgn_flag(8),
                                                       vyr_asgn_flag(10)};

// Section, then every assignment of the own container: the simulation and software-build
// action points and instances.
bool write_section_and_own(VYR_SECTION* section) {
  // The qualified name fixes the call to the section's own write, even when the object's class
  // overrides it.
  bool ok = section->VYR_SECTION::write(nullptr);
  ok = section->container().write_assignments(nullptr, nullptr) && ok;
  return ok;
}

// The whole simulation or software-build instance, committed to disk at the end.
bool write_instance_without_chips(VYR_SECTION* inst, const char* trace) {
  WRITE_LOCK lock(true);
  if (!lock.held()) return false;
  vyr_debug_msg("%s", trace);
  const bool ok = write_section_and_own(inst);
  // The commit is the left operand, so whatever was written reaches the disk even if some part
  // failed; the result is true only when both succeeded.
  return lock.commit_and_release() && ok;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Assignments and containers.

bool VYR_ASSIGNMENT::write(const char* entity, const char* section_id) {
  VYR_NAME_MGR* nmgr = vyr_get_current_name_mgr();
  VYR_ASSERT(nmgr != 0);
  VYR_ASGN_INFO_MGR* asgn_mgr = nmgr->get_asgn_info_mgr(nullptr);
  VYR_ASSERT(asgn_mgr != 0);
  PINNED_INFO ai(this);
  VYR_ASSERT(ai.get() != 0);

  // Worked out here but acted on only after the test for an empty value, so a held-back assignment
  // without a value still leaves the warning in the debug output.
  bool held_back = false;
  if (!vyr_wkr_mode)
    for (FLAG_ENUM flag : k_held_back_flags) held_back = held_back || ai->test_flag(flag);
  std::string parameter, value, source, target;
  ai->get_parameter_str(parameter);
  ai->get_value_str(value);
  if (value.empty()) {
    vyr_debug_msg("WARNING: skipped writing asgn %s 0x%x since it has no value.", parameter.c_str(),
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)));
    // Skipping counts as success, here and for a held-back assignment, so it does not make the
    // result of the whole container false.
    return true;
  }
  if (held_back) return true;

  const MRV_VARIABLE_TYPE_ENUM type = ai->get_mrv_type();
  const bool is_parameter = type_is_parameter(type);
  std::string entity_name;
  // A name given by the caller wins; for null or an empty one the entity is derived from the
  // section that holds the assignment.
  if (entity != nullptr && *entity != 0)
    entity_name = entity;
  else
    vyr_get_entity_name_of(m_section, &entity_name);
  ai->get_source_str(source);
  ai->get_target_str(target, m_mgr);
  // The parameter name is passed only for parameter types. For the others it is null and the type
  // alone says which setting is meant.
  bool ok = vyr_write_assignment(type, is_parameter ? parameter.c_str() : nullptr, source.c_str(),
                                 target.c_str(), value.c_str(), entity_name.c_str(), section_id,
                                 is_parameter, ai->get_arguments());
  // The default arguments are shared by successive writes, so they are emptied whatever the
  // result; otherwise they would still be there for the next assignment.
  vyr_default_arguments.clear();
  return ok;
}

bool VYR_ASGN_CONTAINER::write_assignments(const char* entity, const char* section_id) {
  WRITE_LOCK lock(false);
  if (!lock.held()) return false;
  bool ok = true;
  for (auto it = begin_assignment(); it != end_assignment(); ++it)
    ok = (*it)->write(entity, section_id) && ok;
  return ok;
}

// ---------------------------------------------------------------------------------------
// Sections and their collections.

bool VYR_SECTION::write(const char* entity) {
  // Writes the section's own assignments first and then descends through its collections, which
  // call this method again for each subsection. The lock taken here spans the whole subtree.
  WRITE_LOCK lock(false);
  if (!lock.held()) return false;
  bool ok = true;
  const MRV_SECTION_TYPE_ENUM type = get_section_type();
  // These section types do not write their own assignments here. The instance writers do that
  // themselves by calling write_assignments on the container with a null section name; writing
  // them here too would put them out twice.
  if (type != MRV_SECTION_TYPE_NONE && type != MRV_SECTION_TYPE_COMPILE_INSTANCE &&
      type != MRV_SECTION_TYPE_SIMULATION_INSTANCE)
    ok = m_asgns.write_assignments(entity, get_name().c_str());
  ok = m_section_cols.write(entity) && ok;
  return ok;
}

bool VYR_SECTIONS_COL::write(const char* entity) {
  return write_each_locked(*this, [entity](VYR_SECTION_COL* col) { return col->write(entity); });
}

bool VYR_SECTION_COL::write(const char* entity) {
  return write_each_locked(*this,
                           [entity](VYR_SECTION* section) { return section->write(entity); });
}

bool VYR_CLOCK_COL::write() {
  return write_each_locked(*this, [](VYR_SECTION* clock) { return clock->write(nullptr); });
}

// ---------------------------------------------------------------------------------------
// Source files and components.

bool VYR_SOURCE_FILE::write() {
  // A source file is stored as an assignment as well: its file type selects the variable type and
  // its name is the value.
  const MRV_VARIABLE_TYPE_ENUM type =
      mrv_fio_file_type_to_var_type(static_cast<MRV_FIO_FILE_TYPE>(m_fio_type), false);
  return vyr_write_assignment(type, nullptr, nullptr, nullptr, m_filename.c_str(), nullptr, nullptr,
                              false, m_arguments);
}

bool VYR_SOURCE_COMPONENT::write_file() {
  std::string name;
  get_component_name_str(&name);
  return write(name.c_str());
}

// ---------------------------------------------------------------------------------------
// Action points, chips and devices.

bool VYR_ACTION_POINT::write() { return VYR_SECTION::write(nullptr); }

bool VYR_CMP_ACTION_POINT::write() {
  WRITE_LOCK lock(false);
  if (!lock.held()) return false;
  // A failure in the section ends the write at once. From here on failures are only collected, so
  // one bad chip does not keep the other chips or the container from being written.
  if (!VYR_SECTION::write(nullptr)) return false;
  bool ok = true;
  for (VYR_CHIP* chip : m_chips) ok = chip->write() && ok;
  ok = container().write_assignments(nullptr, nullptr) && ok;
  return ok;
}

bool VYR_SIM_ACTION_POINT::write() {
  WRITE_LOCK lock(false);
  // write_section_and_own takes no lock of its own. This one spans its two parts, so they are
  // written under a single lock.
  if (!lock.held()) return false;
  return write_section_and_own(this);
}

bool VYR_FRM_ACTION_POINT::write() {
  WRITE_LOCK lock(false);
  if (!lock.held()) return false;
  return write_section_and_own(this);
}

// The part is written as a chip-part assignment with the device name as its value, the same type
// that the compile-instance assignment maker turns back into set_device.
bool VYR_DEVICE::write() {
  return vyr_write_assignment(MRV_VARIABLE_TYPE_CHIP_PART, nullptr, nullptr, nullptr,
                              get_name().c_str(), nullptr, nullptr, false, nullptr);
}

bool VYR_CHIP::write() {
  WRITE_LOCK lock(false);
  bool ok = lock.held();
  if (ok) {
    ok = container().write_assignments(nullptr, nullptr);
    ok = section_cols().write(nullptr) && ok;
  }
  // Ends the chip's hold on the lock before the device is written. If an outer operation took the
  // lock, it stays locked; the destructor then has nothing left to release.
  lock.release();
  // The device goes out even when the lock was refused.
  if (m_device != nullptr) ok = m_device->write() && ok;
  return ok;
}

// ---------------------------------------------------------------------------------------
// Instances.

bool VYR_CMP_ACTION_PT_INSTANCE::write_mrv() {
  WRITE_LOCK lock(true);
  if (!lock.held()) return false;
  vyr_debug_msg("Synchronizing VYR compiler settings with MRV");
  // The order is section, chips, own assignments, clocks, source files, components, then the
  // commit. Failures are collected on the way, so the later parts are still written after an
  // earlier one fails.
  bool ok = VYR_SECTION::write(nullptr);
  VYR_ASSERT(begin_chip() != end_chip());
  for (VYR_CHIP* chip : m_chips) {
    VYR_ASSERT(chip != 0);
    ok = chip->write() && ok;
  }
  ok = container().write_assignments(nullptr, nullptr) && ok;

  vyr_debug_msg("Synchronizing VYR project settings with MRV");
  ok = get_clocks()->write() && ok;

  vyr_debug_msg("Synchronizing VYR project configuration with MRV");
  for (auto it = begin_source_file(); it != end_source_file(); ++it) {
    VYR_SOURCE_FILE* file = *it;
    // In worker mode every source file is written; otherwise only those flagged as coming from the
    // settings.
    if (vyr_wkr_mode || file->test_flag(VYR_SOURCE_FILE::FLAG_FROM_SETTINGS))
      ok = file->write() && ok;
  }

  vyr_debug_msg("Synchronizing VYR entity with MRV");
  if (VYR_SOURCE_COMPONENT_COL* comps = get_source_components()) {
    for (auto it = comps->begin(); it != comps->end(); ++it) {
      VYR_SOURCE_COMPONENT* sc = *it;
      VYR_ASSERT(sc != 0);
      const size_t name_size = sc->get_component_name_size();
      // Left out without counting as a failure: primitives, components without sections, and names
      // that are empty or too long. A name size of 259 is still written, 260 is not.
      if (sc->is_primitive() || name_size == 0 || name_size >= 260 ||
          sc->begin_sections() == sc->end_sections())
        continue;
      std::string name;
      sc->get_component_name_str(&name);
      ok = sc->write(name.c_str()) && ok;
    }
  }
  return lock.commit_and_release() && ok;
}

bool VYR_CMP_ACTION_PT_INSTANCE::write_wkr(const char* wkr_fullpath) {
  VYR_ASSERT_TEXT(wkr_fullpath != nullptr && *wkr_fullpath != 0, "gen_strlen(wkr_fullpath) > 0");
  bool ok = vyr_enter_settings_file_mode(false, wkr_fullpath);
  // write_mrv runs only when the settings file was entered. The mode is left in either case, and
  // the leave call receives the outcome and decides the result.
  ok = ok && write_mrv();
  return vyr_leave_settings_file_mode(false, wkr_fullpath, ok);
}

bool VYR_SIM_ACTION_PT_INSTANCE::write_mrv() {
  return write_instance_without_chips(this, "Synchronizing VYR simulator settings with MRV");
}

bool VYR_FRM_ACTION_PT_INSTANCE::write_mrv() {
  return write_instance_without_chips(this, "Synchronizing VYR software build settings with MRV");
}
