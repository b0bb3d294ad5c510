// The compile, simulation and software-build instances.
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "lodemgr/lodemgr.h"
#include "lodepersist/lodepersist.h"
#include "pyr_basics/pyr_basics.h"
#include "pyr_threads/pyr_threads.h"
#include "vyr_action_point_sys.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_assert.h"
#include "vyr_msgs_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_options_sys.h"
#include "vyr_src_comp_sys.h"

// ---------------------------------------------------------------------------------------
// Compile instance: body

// The smart action and whether it lives in the shared file.
class VYR_CMP_ACTION_PT_INSTANCE_IMPL {
 public:
  VYR_MEM_OPERATORS
  explicit VYR_CMP_ACTION_PT_INSTANCE_IMPL(VYR_CMP_ACTION_PT_INSTANCE* owner) : m_owner(owner) {}

  VYR_CMP_ACTION_PT_INSTANCE* m_owner;
  // Starting step, held until set_smart_action replaces it or get_smart_action reads a known step
  // from the file.
  VYR_CMP_ACTION_PT_INSTANCE::SMART_ACTION m_smart_action = VYR_CMP_ACTION_PT_INSTANCE::SOURCE;
  // Starts true. The first get_smart_action or set_smart_action outside interprocess mode turns it
  // false for good, since both return before touching the file from then on. In interprocess mode
  // it stays true, so the file is read again at each get.
  bool m_file_backed = true;
};

// ---------------------------------------------------------------------------------------
// Compile instance

VYR_CMP_ACTION_PT_INSTANCE::VYR_CMP_ACTION_PT_INSTANCE()
    : m_cap_inst_impl(new VYR_CMP_ACTION_PT_INSTANCE_IMPL(this)) {}

// The body receives this while the instance is still being built, so its constructor may store the
// pointer but must not use the object. The parameter order differs from create, which takes
// hpath_to_root second; all four are strings, so a swap would still compile.
VYR_CMP_ACTION_PT_INSTANCE::VYR_CMP_ACTION_PT_INSTANCE(const std::string& name,
                                                       const std::string& user_name,
                                                       const std::string& variation_name,
                                                       const std::string& hpath_to_root)
    : VYR_ACTION_PT_INSTANCE(name, user_name, variation_name, hpath_to_root, SECTION_TYPE),
      m_ie(true),
      m_compile_flag(VYR_GEN_ENUM_FLAG<CMP_STATUS_ENUM>::bit(CMP_STATUS_NEW)),
      m_enable_daj(true),
      m_cap_inst_impl(new VYR_CMP_ACTION_PT_INSTANCE_IMPL(this)) {}

// The order matters: the wildcard pass is dropped first, the target pointers are set up while the
// chips still exist, and the skip flag stays on just while the chips are deleted. It is off again
// before the base class destructor runs.
VYR_CMP_ACTION_PT_INSTANCE::~VYR_CMP_ACTION_PT_INSTANCE() {
  drop_wcard_pass();
  VYR_ASSIGNMENT_TARGET::set_skip_individual_asgn_removal(true);
  // A failed read: the names may be gone or lack their records.
  if (!vlt_discarding()) begin_establish_target_pointers();
  for (VYR_CHIP* chip : m_chips) delete chip;
  m_chips.clear();
  VYR_ASSIGNMENT_TARGET::set_skip_individual_asgn_removal(false);
  // The body goes after the chips, which were given this instance in create_chip, so it is still
  // there while their destructors run.
  delete m_cap_inst_impl;
  m_cap_inst_impl = nullptr;
}

// Builds the instance, then its type database, then its name vector. Both cap_name and
// hpath_to_root must be non-empty; the user and variation names may be empty. The caller receives
// a raw pointer that is not recorded anywhere here.
VYR_CMP_ACTION_PT_INSTANCE* VYR_CMP_ACTION_PT_INSTANCE::create(const std::string& cap_name,
                                                               const std::string& hpath_to_root,
                                                               const std::string& user_name,
                                                               const std::string& variation_name) {
  VYR_ASSERT(!cap_name.empty() && !hpath_to_root.empty());
  VYR_CMP_ACTION_PT_INSTANCE* inst =
      new VYR_CMP_ACTION_PT_INSTANCE(cap_name, user_name, variation_name, hpath_to_root);
  inst->create_type_db();
  // The name vector has to be filled with a name manager set up for the new instance, so a manager
  // already in use is put aside first. It must be saved before uninit, or there would be nothing
  // to restore.
  VYR_NAME_MGR* saved = nullptr;
  if (VYR_NAME_MGR::is_initialized()) {
    saved = VYR_NAME_MGR::save_mgr();
    VYR_NAME_MGR::uninit();
  }
  VYR_NAME_MGR::init(inst);
  inst->initialize_name_vector(hpath_to_root);
  VYR_NAME_MGR::uninit();
  // With no manager at entry, saved is still null and the function leaves none behind, so the
  // caller finds the state it had before.
  if (saved) VYR_NAME_MGR::restore_mgr(saved);
  return inst;
}

VYR_CMP_ACTION_PT_INSTANCE* VYR_CMP_ACTION_PT_INSTANCE::find(const std::string&, const std::string&,
                                                             const std::string&) {
  // No return statement follows, so this call must not come back. Lookup by name is not offered in
  // this mode.
  VYR_INTERNAL_ERROR("Attempt to call an ObjectStore function under VLT mode.");
}

bool VYR_CMP_ACTION_PT_INSTANCE::find_option(MRV_VARIABLE_TYPE_ENUM type,
                                             VYR_OPTION_LIST* options) const {
  return vyr_find_option_then_subsection(this, MRV_SECTION_TYPE_COMPILE_INSTANCE, type, options);
}

// Linear search that ignores case: "Top" and "TOP" name the same chip. Gives null when there is no
// match.
VYR_CHIP* VYR_CMP_ACTION_PT_INSTANCE::find_chip(const char* name) const {
  for (VYR_CHIP* chip : m_chips) {
    if (gen_stricmp(chip->get_name().c_str(), name) == 0) return chip;
  }
  return nullptr;
}

// Asking again for a known name returns the chip already held and ignores type, so the result may
// have another type than requested. This keeps names unique, ignoring case, among chips made here.
// The instance owns the chip and deletes it in destroy_chip or in its destructor.
VYR_CHIP* VYR_CMP_ACTION_PT_INSTANCE::create_chip(const char* name, VYR_CHIP_TYPE type) {
  VYR_CHIP* chip = find_chip(name);
  if (chip) return chip;
  chip = new VYR_CHIP(name, type, this);
  m_chips.push_back(chip);
  return chip;
}

// Deleting the chip leaves the list iterator usable, because the list stores just the pointer. The
// erase then ends that iterator, so a loop must go on from the returned one.
VYR_CMP_ACTION_PT_INSTANCE::CHIP_ITERATOR VYR_CMP_ACTION_PT_INSTANCE::destroy_chip(
    CHIP_ITERATOR chip) {
  VYR_ASSERT(chip != m_chips.end());
  delete *chip;
  return m_chips.erase(chip);
}

bool VYR_CMP_ACTION_PT_INSTANCE::get_has_wildcard_asgns_helper() const {
  // The section's test, reached through this class for other sections.
  bool (VYR_SECTION::*const wild)() const = &VYR_CMP_ACTION_PT_INSTANCE::get_has_wildcard_asgns;
  // Looks at this section, then the source components, then the chips, and stops at the first hit.
  if ((this->*wild)()) return true;
  if (VYR_SOURCE_COMPONENT_COL* comps = get_source_components()) {
    for (auto it = comps->begin(); it != comps->end(); ++it) {
      VYR_SOURCE_COMPONENT* src_comp = *it;
      VYR_ASSERT(src_comp != 0);
      // Primitives are passed over, so wildcard assignments on one do not make the answer true.
      if (src_comp->is_primitive()) continue;
      if ((src_comp->*wild)()) return true;
    }
  }
  for (VYR_CHIP* chip : m_chips) {
    VYR_ASSERT(chip != 0);
    if ((chip->*wild)()) return true;
  }
  return false;
}

void VYR_CMP_ACTION_PT_INSTANCE::debug_dump(std::ostream& out) const {
  out << "Cmp Action Pt Instance: " << get_name() << "\n";
  int n = 0;
  for (const VYR_CHIP* chip : m_chips) {
    out << "begin chip[" << n++ << "]";
    chip->debug_dump(out);
  }
  VYR_ACTION_PT_INSTANCE::debug_dump(out);
}

// ---------------------------------------------------------------------------------------
// Smart action

namespace {

// A row with a null name ends a table; its value is not looked at.
struct SMART_ACTION_ROW {
  const char* name;
  VYR_CMP_ACTION_PT_INSTANCE::SMART_ACTION value;
};

typedef VYR_CMP_ACTION_PT_INSTANCE CAP;

// Steps whose printed name also reads back as the step. No value or name is in two rows.
const SMART_ACTION_ROW kSteps[] = {{"SOURCE", CAP::SOURCE},
                                   {"INCR_TAP", CAP::INCR_TAP},
                                   {"MERGE", CAP::MERGE},
                                   {"FIT", CAP::FIT},
                                   {"PINTRACER", CAP::PINTRACER},
                                   {"PROBEWATCH", CAP::PROBEWATCH},
                                   {"FIT_SMART_IO", CAP::FIT_SMART_IO},
                                   {"MIF", CAP::MIF},
                                   {"ASM", CAP::ASM},
                                   {"DAT", CAP::DAT},
                                   {"TAN", CAP::TAN},
                                   {"DRC", CAP::DRC},
                                   {"BASEO", CAP::BASEO},
                                   {"DONE", CAP::DONE},
                                   {nullptr, CAP::NONE}};
// Printed only: no name reads as 0 or 3.
const SMART_ACTION_ROW kPrintedOnly[] = {{"NONE", CAP::NONE},
                                         {"SGATES", CAP::SGATES},
                                         {nullptr, CAP::NONE}};
// Read only: older names of the first step.
const SMART_ACTION_ROW kReadOnly[] = {{"DBB", CAP::SOURCE},
                                      {"SGATES", CAP::SOURCE},
                                      {"SMP", CAP::SOURCE},
                                      {"MLS", CAP::SOURCE},
                                      {nullptr, CAP::NONE}};

}  // namespace

// Searches kSteps before kPrintedOnly. Printing and reading are not exact inverses: the value
// SGATES prints as "SGATES", but that text reads back through kReadOnly as SOURCE. A value in
// neither table gives "ILLEGAL", which does not read back as a step.
const char* VYR_CMP_ACTION_PT_INSTANCE::smart_action_to_string(SMART_ACTION action) {
  for (const SMART_ACTION_ROW* table : {kSteps, kPrintedOnly}) {
    for (const SMART_ACTION_ROW* row = table; row->name; ++row) {
      if (row->value == action) return row->name;
    }
  }
  return "ILLEGAL";
}

// Ignores case, so "fit" gives FIT, and the older name "DBB" gives SOURCE. NONE means the text was
// not recognised; even the printed text "NONE" ends here with the warning, because it is in
// neither table searched.
VYR_CMP_ACTION_PT_INSTANCE::SMART_ACTION VYR_CMP_ACTION_PT_INSTANCE::string_to_smart_action(
    const char* text) {
  for (const SMART_ACTION_ROW* table : {kSteps, kReadOnly}) {
    for (const SMART_ACTION_ROW* row = table; row->name; ++row) {
      if (gen_stricmp(row->name, text) == 0) return row->value;
    }
  }
  vyr_debug_msg("Warning: Unknown smart action conversion from '%s'", text);
  return NONE;
}

// The path depends on the instance name, and the mutex is looked up by this path, so processes
// working on the same instance name meet at the same file and lock.
std::string VYR_CMP_ACTION_PT_INSTANCE::smart_action_path() const {
  return gen_generate_vlt_filename(get_name().c_str(), "smart_action.txt", nullptr);
}

// Null outside interprocess mode. The callers hand the result straight to ZHN_IP_SCOPED_MUTEX,
// which therefore receives null in that case.
ZHN_IP_MUTEX* VYR_CMP_ACTION_PT_INSTANCE::get_interprocess_mutex() const {
  if (!th_is_interprocess_mode()) return nullptr;
  return ZHN_INFO::get_interprocess_mutex(smart_action_path());
}

// A writer stopped half-way leaves its temporary file behind and the file as it was.
void VYR_CMP_ACTION_PT_INSTANCE::write_smart_action() {
  ZHN_IP_SCOPED_MUTEX hold(get_interprocess_mutex());
  const std::string path = smart_action_path();
  // The process id keeps two processes from writing the same temporary file. It sits beside the
  // real file, so the rename stays within one directory.
  const std::string temp = path + "." + gen_itoa(int64_t(getpid())) + ".tmp";
  std::ofstream out(temp.c_str(), std::ios::out | std::ios::trunc);
  // A failed open gives up silently: the new step is then held in memory alone and the file keeps
  // the old one.
  if (!out) return;
  out << smart_action_to_string(m_cap_inst_impl->m_smart_action) << "\n";
  // Closing before the test flushes the buffer, so a write that fails late, as on a full disk,
  // still shows in the stream state and the old file is not replaced.
  out.close();
  if (!out || std::rename(temp.c_str(), path.c_str()) != 0) std::remove(temp.c_str());
}

// In interprocess mode each call reads the file again, so a step set by another process is seen.
// Outside it the file is read once, on the first call, and memory serves afterwards.
VYR_CMP_ACTION_PT_INSTANCE::SMART_ACTION VYR_CMP_ACTION_PT_INSTANCE::get_smart_action() {
  VYR_CMP_ACTION_PT_INSTANCE_IMPL* body = m_cap_inst_impl;
  if (!body->m_file_backed) return body->m_smart_action;
  body->m_file_backed = th_is_interprocess_mode();
  ZHN_IP_SCOPED_MUTEX hold(get_interprocess_mutex());
  // If the file cannot be opened the loop does not run and the step in memory is returned.
  std::ifstream in(smart_action_path().c_str());
  std::string line;
  // The last recognised line wins: "FIT" followed by "ASM" gives ASM. Unknown and empty lines
  // yield NONE and leave the step as it was.
  while (in && gen_getline(in, line)) {
    SMART_ACTION action = string_to_smart_action(line.c_str());
    if (action != NONE) body->m_smart_action = action;
  }
  return body->m_smart_action;
}

// Outside interprocess mode the first call also turns file backing off without reading or writing
// the file, so a later get_smart_action returns this value and not an older one on disk.
void VYR_CMP_ACTION_PT_INSTANCE::set_smart_action(SMART_ACTION action) {
  VYR_CMP_ACTION_PT_INSTANCE_IMPL* body = m_cap_inst_impl;
  body->m_smart_action = action;
  if (!body->m_file_backed) return;
  body->m_file_backed = th_is_interprocess_mode();
  if (body->m_file_backed) write_smart_action();
}

// ---------------------------------------------------------------------------------------
// Simulation instance

VYR_SIM_ACTION_PT_INSTANCE::VYR_SIM_ACTION_PT_INSTANCE() = default;

VYR_SIM_ACTION_PT_INSTANCE::VYR_SIM_ACTION_PT_INSTANCE(const std::string& name,
                                                       const std::string& user_name,
                                                       const std::string& variation_name,
                                                       const std::string& hpath_to_root)
    : VYR_ACTION_PT_INSTANCE(name, user_name, variation_name, hpath_to_root, SECTION_TYPE) {}

VYR_SIM_ACTION_PT_INSTANCE::~VYR_SIM_ACTION_PT_INSTANCE() = default;

// Unlike the compile instance, this needs no type database or name manager step, so construction
// is all there is. The constructor takes hpath_to_root last, while it comes second here.
VYR_SIM_ACTION_PT_INSTANCE* VYR_SIM_ACTION_PT_INSTANCE::create(const std::string& sap_name,
                                                               const std::string& hpath_to_root,
                                                               const std::string& user_name,
                                                               const std::string& variation_name) {
  VYR_ASSERT(!sap_name.empty() && !hpath_to_root.empty());
  return new VYR_SIM_ACTION_PT_INSTANCE(sap_name, user_name, variation_name, hpath_to_root);
}

bool VYR_SIM_ACTION_PT_INSTANCE::find_option(MRV_VARIABLE_TYPE_ENUM type,
                                             VYR_OPTION_LIST* options) const {
  return vyr_find_option_then_subsection(this, MRV_SECTION_TYPE_SIMULATION_INSTANCE, type, options);
}

void VYR_SIM_ACTION_PT_INSTANCE::debug_dump(std::ostream& out) const {
  out << "Sim Action Pt Instance: " << get_name() << "\n";
  VYR_ACTION_PT_INSTANCE::debug_dump(out);
}

// ---------------------------------------------------------------------------------------
// Software-build instance

VYR_FRM_ACTION_PT_INSTANCE::VYR_FRM_ACTION_PT_INSTANCE() = default;

// The four remembered option strings start with the text "Invalid", so an empty option string
// differs from the starting value.
VYR_FRM_ACTION_PT_INSTANCE::VYR_FRM_ACTION_PT_INSTANCE(const std::string& name,
                                                       const std::string& user_name,
                                                       const std::string& variation_name,
                                                       const std::string& hpath_to_root)
    : VYR_ACTION_PT_INSTANCE(name, user_name, variation_name, hpath_to_root, SECTION_TYPE),
      m_prev_c_command_line_options("Invalid"),
      m_prev_cpp_command_line_options("Invalid"),
      m_prev_asm_command_line_options("Invalid"),
      m_prev_link_command_line_options("Invalid") {}

VYR_FRM_ACTION_PT_INSTANCE::~VYR_FRM_ACTION_PT_INSTANCE() = default;

// Requires a non-empty name and root path. The arguments are reordered for the constructor, which
// takes hpath_to_root last.
VYR_FRM_ACTION_PT_INSTANCE* VYR_FRM_ACTION_PT_INSTANCE::create(const std::string& fap_name,
                                                               const std::string& hpath_to_root,
                                                               const std::string& user_name,
                                                               const std::string& variation_name) {
  VYR_ASSERT(!fap_name.empty() && !hpath_to_root.empty());
  return new VYR_FRM_ACTION_PT_INSTANCE(fap_name, user_name, variation_name, hpath_to_root);
}

void VYR_FRM_ACTION_PT_INSTANCE::debug_dump(std::ostream& out) const {
  out << "Frm Action Pt Instance: " << get_name() << "\n";
  VYR_ACTION_PT_INSTANCE::debug_dump(out);
}
