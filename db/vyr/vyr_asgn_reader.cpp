// The settings reader: the project's settings, held by the assignment-file library, read into
// the settings model of one action-point instance (created, or resynchronised in place).

#include <climits>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lodeasgn/lodeasgn.h"
#include "pyr_basics/pyr_basics.h"
#include "pyr_files/pyr_files.h"
#include "pyr_heap/pyr_heap.h"
#include "pyr_notes/pyr_msgs.h"
#include "vyr_action_point_sys.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_asgn_reader_sys.h"
#include "vyr_assert.h"
#include "vyr_hpath_sys.h"
#include "vyr_inst_name_sys.h"
#include "vyr_location_sys.h"
#include "vyr_msgs_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_src_comp_sys.h"
#include "vyr_tools_sys.h"

namespace {

// Fills a compile, simulation or software-build instance from the settings of the open project's
// active revision. The facade forwards to an implementation object that can read only once: it
// finds the root path, puts a name manager for the instance in place of the current one, runs the
// tool's own reader, then the project-wide settings and last the entity settings. A compile
// instance can also be resynchronised, where existing objects are matched against the file instead
// of being made anew. Visited flags record what the read has met, and the project must be open
// throughout.
const VYR_ASSIGNMENT::FLAG_ENUM k_asgn_visited = vyr_asgn_flag(1);
const uint32_t k_user_entered_comb = 0x81;  // USER_ENTERED | COMB

bool is_given(const char* s) { return s != nullptr && *s != 0; }

// Takes ownership of the message, so the caller must not touch it afterwards.
void post_and_delete(MSG_BASE* message) {
  msg_post(*message);
  delete message;
}

std::string now_text() { return gen_current_time_text(); }

// Both conditions are preconditions of the whole read: there must be a manager, and its project
// must be open.
MRV_MANAGER* process_manager() {
  MRV_MANAGER* mgr = MRV_MANAGER::get_mrv_manager();
  VYR_ASSERT_TEXT(mgr != nullptr, "mrv_mgr != NULL");
  VYR_ASSERT_TEXT(mgr->is_project_open(), "mrv_mgr->is_project_open()");
  return mgr;
}

// Releases the write lock when the revision holds it and this reader took it.
void release_write_lock(bool took) {
  MRV_MANAGER* mgr = vyr_get_mrv_manager();
  if (took && mgr->is_write_locked()) mgr->write_unlock(true);
}

// The topmost name above a tree, through the parent links of every kind.
VYR_INSTANCE_NAME* topmost_of(VYR_INSTANCE_NAME* name) {
  return name ? name->get_root_iname() : nullptr;
}

// An option on the topmost name for each assignment of the section not yet listed there; a
// section-wide assignment (empty target text) keeps the option without a target field.
void make_topmost_options(VYR_SECTION* section, VYR_INSTANCE_NAME* topmost) {
  std::string target;
  for (auto it = section->begin_assignment(); it != section->end_assignment(); ++it) {
    VYR_ASSIGNMENT* asgn = *it;
    VYR_ASSERT(asgn != 0);
    // Keeps a resync from adding a second option for an assignment the topmost name already lists.
    if (topmost->is_target_of(asgn)) continue;
    VYR_OPTION* option = asgn->create_option(nullptr, topmost);
    VYR_ASSERT(option != 0);
    if (asgn->get_target_str(target).empty()) option->set_target(nullptr);
  }
  section->set_flag(VYR_SECTION::FLAG_VISITED);
}

// ASCII lower case, as gen_stricmp compares.
std::string folded(const char* text) {
  std::string out(text ? text : "");
  for (char& c : out) c = gen_tolower(c);
  return out;
}

// The entity records of the file by folded entity name, each list in file order, with the
// checks the bulk read makes on every record.
void bucket_entity_assignments(
    std::unordered_map<std::string, std::vector<MRV_ASSIGNMENT*>>* by_entity) {
  std::vector<MRV_ASSIGNMENT*> all;
  vyr_get_mrv_manager()->get_all_assignments(&all, false);
  for (MRV_ASSIGNMENT* asgn : all) {
    // Folding the key puts records of "Top" and "TOP" into the one list "top". A record without an
    // entity name, or of another category, must be global, project, compiler or simulator;
    // anything else is an internal error.
    if (asgn->test_category_trait_of(MRV_FILE_TYPE_ENTITY) && is_given(asgn->get_entity_name())) {
      VYR_ASSERT(asgn->test_target_type_of(MRV_FILE_CATEGORY_TARGET_TYPE_ENTITY));
      (*by_entity)[folded(asgn->get_entity_name())].push_back(asgn);
    } else if (!asgn->test_category_trait_of(MRV_FILE_TYPE_GLOBAL) &&
               !asgn->test_category_trait_of(MRV_FILE_TYPE_PROJECT) &&
               !asgn->test_category_trait_of(MRV_FILE_TYPE_COMPILER) &&
               !asgn->test_category_trait_of(MRV_FILE_TYPE_SIMULATOR)) {
      VYR_INTERNAL_ERROR("asgn->test_category_trait_of() failure!!");
    }
  }
}

// The section type of a record and, with a section identifier, its first section category.
// Both follow from the variable, which fields are given and whether the value is the default,
// so they are worked out once per such kind.
struct SECTION_KIND {
  MRV_SECTION_TYPE_ENUM type;
  // The MAX value means no category: either the record has no section identifier or no category
  // matched it.
  int category;
};

SECTION_KIND section_kind_of(const MRV_ASSIGNMENT* asgn) {
  const bool has_id = is_given(asgn->get_section_identifier());
  // The variable type sits above the low eight bits and the five yes/no facts take bits 0 to 4.
  // Type 5 with a target and a section identifier gives 1280 + 2 + 8 = 1290. If the section type
  // ever came to depend on another property, that property would have to join the key, or records
  // would share a wrong result.
  const uint64_t key = (uint64_t(uint32_t(asgn->get_type())) << 8) |
                       (is_given(asgn->get_source()) ? 1u : 0u) |
                       (is_given(asgn->get_target()) ? 2u : 0u) |
                       (is_given(asgn->get_entity_name()) ? 4u : 0u) | (has_id ? 8u : 0u) |
                       (asgn->is_default_value() ? 16u : 0u);
  // One cache per thread, so no lock is needed; entries are never dropped.
  thread_local std::unordered_map<uint64_t, SECTION_KIND> known;
  auto found = known.find(key);
  if (found != known.end()) return found->second;
  SECTION_KIND kind{vyr_get_assignment_section_type(asgn),
                    MRV_CATEGORY_SECTION_TYPE_MAX_CATEGORY_SECTION_TYPE};
  if (has_id) {
    // The first category that matches wins, so the order of the enumeration decides when several
    // would fit.
    for (int c = 0; c < MRV_CATEGORY_SECTION_TYPE_MAX_CATEGORY_SECTION_TYPE; ++c) {
      if (asgn->test_section_type_of(c)) {
        kind.category = c;
        break;
      }
    }
  }
  known.emplace(key, kind);
  return kind;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Name-syntax conversion

bool convert_old_name_syntax(std::string* path, std::string* buffer) {
  // Rewrites the path in place and returns whether it changed. The buffer is scratch space and
  // must be a different string from the path; its content afterwards has no meaning.
  VYR_ASSERT(path != 0 && buffer != 0);
  // Positions are held as int below, so that -1 can mean no '~' was found.
  VYR_ASSERT(path->size() <= size_t(INT_MAX));
  bool changed = false;
  std::string& text = *path;
  // ":~" becomes ":$" where the '~' follows a ':' that is not the last character.
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == ':' && text[i + 1] == '~') {
      text[i + 1] = '$';
      changed = true;
    }
  }
  // A trailing index of the last level moves in front of that level's last '~'.
  const int size = static_cast<int>(text.size());
  // The tildes rewritten above are '$' by now and no longer count here: "a:~b[3]" becomes
  // "a:$b[3]" and keeps its index at the end. The order of the two steps therefore matters.
  if (size >= 6 && text[size_t(size - 1)] == ']') {
    int tilde = -1;
    // The scan stops at the last '|', so a '~' in a higher level is never taken.
    for (int i = size - 1; i >= 0 && text[size_t(i)] != '|'; --i) {
      if (text[size_t(i)] == '~') {
        tilde = i;
        break;
      }
    }
    if (tilde >= 1) {
      size_t bracket = text.find('[', size_t(tilde));
      if (bracket != std::string::npos && bracket >= 1) {
        // For "top|reg~out[3]" the '~' is at 7 and the bracket at 11, giving "top|reg" + "[3]" +
        // "~out". Searching for the first bracket after the '~' moves several indexes together:
        // "a~b[1][2]" becomes "a[1][2]~b".
        buffer->assign(text, 0, size_t(tilde));
        buffer->append(text, bracket, std::string::npos);
        buffer->append(text, size_t(tilde), bracket - size_t(tilde));
        text.swap(*buffer);
        changed = true;
      }
    }
  }
  return changed;
}

// ---------------------------------------------------------------------------------------
// Facade

VYR_ASGN_READER::VYR_ASGN_READER(VYR_GEN_ENUM_FLAG<FLAG_ENUM> flags)
    : m_impl(new VYR_ASGN_READER_IMPL(flags)) {}

VYR_ASGN_READER::~VYR_ASGN_READER() { delete m_impl; }

void VYR_ASGN_READER::set_wkr(const char* path) { m_impl->set_wkr(path); }

bool VYR_ASGN_READER::resynch_for_smart(VYR_CMP_ACTION_PT_INSTANCE* cap_inst) {
  return m_impl->resynch_for_smart(cap_inst);
}

VYR_CMP_ACTION_PT_INSTANCE* VYR_ASGN_READER::read_cap_inst() { return m_impl->read_cap_inst(); }
VYR_SIM_ACTION_PT_INSTANCE* VYR_ASGN_READER::read_sap_inst() { return m_impl->read_sap_inst(); }
VYR_FRM_ACTION_PT_INSTANCE* VYR_ASGN_READER::read_fap_inst() { return m_impl->read_fap_inst(); }

// ---------------------------------------------------------------------------------------
// Entry points

void VYR_ASGN_READER_IMPL::set_wkr(const char* path) {
  // The path has an effect only on compile instances; read ignores it in the simulation and
  // software-build modes.
  VYR_ASSERT_TEXT(path != nullptr && gen_strlen(path) > 0, "gen_strlen(wkr_fullpath) > 0");
  m_use_wkr = true;
  m_wkr_fullpath = path;
}

// Works on the caller's instance, which is not deleted on failure, unlike the instances the three
// read methods make themselves.
bool VYR_ASGN_READER_IMPL::resynch_for_smart(VYR_CMP_ACTION_PT_INSTANCE* cap_inst) {
  VYR_ASSERT_TEXT(cap_inst != 0, "cap_inst != 0");
  m_cap_inst = cap_inst;
  return read(RESYNCH_CAP_INST);
}

// A failed read may leave a half-filled instance behind, so it is deleted and the member cleared;
// deleting null, when the read failed before making one, does nothing.
VYR_CMP_ACTION_PT_INSTANCE* VYR_ASGN_READER_IMPL::read_cap_inst() {
  if (read(READ_CAP_INST)) return m_cap_inst;
  delete m_cap_inst;
  m_cap_inst = nullptr;
  return nullptr;
}

VYR_SIM_ACTION_PT_INSTANCE* VYR_ASGN_READER_IMPL::read_sap_inst() {
  if (read(READ_SAP_INST)) return m_sap_inst;
  delete m_sap_inst;
  m_sap_inst = nullptr;
  return nullptr;
}

VYR_FRM_ACTION_PT_INSTANCE* VYR_ASGN_READER_IMPL::read_fap_inst() {
  if (read(READ_FAP_INST)) return m_fap_inst;
  delete m_fap_inst;
  m_fap_inst = nullptr;
  return nullptr;
}

// The counter is not set back, so a second read needs a new reader. The instance pointers and the
// remembered parent of the last path belong to that single read.
void VYR_ASGN_READER_IMPL::check_read_counter() {
  if (m_read_counter != 0)
    VYR_INTERNAL_ERROR("Cannot read more than one time using the same VYR_ASGN_READER");
  m_read_counter = 1;
}

// One read sets at most one of the three pointers, so the order of the tests does not matter. Null
// means no instance was made.
VYR_ACTION_PT_INSTANCE* VYR_ASGN_READER_IMPL::get_ap_inst() const {
  if (m_cap_inst) return m_cap_inst;
  if (m_sap_inst) return m_sap_inst;
  return m_fap_inst;
}

// ---------------------------------------------------------------------------------------
// The read

bool VYR_ASGN_READER_IMPL::read(READ_MODE mode) {
  const bool wkr = (mode == RESYNCH_CAP_INST || mode == READ_CAP_INST) && m_use_wkr;
  bool entered = true;
  // A failed entry skips the whole read below and leaves the result false.
  if (wkr) entered = vyr_enter_settings_file_mode(true, m_wkr_fullpath.c_str());
  m_read_mode = mode;
  check_read_counter();
  // The read's many small objects are counted once, when it ends.
  MEM_COUNT_BATCH counting;

  bool result = false;
  std::string hpath_to_root;
  // The root path is needed before the switch, because the constructors of new instances take it.
  if (entered && find_hpath_to_root(&hpath_to_root)) {
    VYR_NAME_MGR* saved = nullptr;
    if (VYR_NAME_MGR::is_initialized()) {
      // The caller's name manager is put aside, since each mode sets one up for its own instance.
      // It comes back at the end, also when the read failed.
      saved = VYR_NAME_MGR::save_mgr();
      VYR_NAME_MGR::uninit();
    }
    // Kept as a copy, since the name goes into the new instance and the trace output.
    const std::string revision = process_manager()->get_active_revision_name();
    bool mgr_inited = false;
    switch (mode) {
      case RESYNCH_CAP_INST:
        if (m_flag.test_flag(VYR_ASGN_READER::SKIP_HIB_FILES))
          VYR_INTERNAL_ERROR("!m_flag.test_flag(VYR_ASGN_READER::SKIP_HIB_FILES)");
        vyr_debug_printf("Resynching cap instance: %s", revision.c_str());
        vyr_debug_printf("cap instance %s is rooted: %s.", revision.c_str(), hpath_to_root.c_str());
        VYR_NAME_MGR::init(m_cap_inst);
        mgr_inited = true;
        // The reset has to come before the marking; the other way round it would wipe the marks
        // just set. Records met by the read then set their flags again.
        m_cap_inst->reset_visited_flag(nullptr);
        // What a resync does not read again keeps its mark, so the sweep leaves it alone.
        vyr_mark_unread_on_resync(m_cap_inst);
        read_cap_inst_internal();
        break;
      case READ_CAP_INST: {
        if (m_flag.test_flag(VYR_ASGN_READER::SKIP_HIB_FILES))
          VYR_INTERNAL_ERROR("!m_flag.test_flag(VYR_ASGN_READER::SKIP_HIB_FILES)");
        vyr_debug_printf("Creating cap instance: %s", revision.c_str());
        VYR_ASSERT_TEXT(!revision.empty() && !hpath_to_root.empty(),
                        "!cap_name.empty() && !hpath_to_root.empty()");
        VYR_CMP_ACTION_PT_INSTANCE* inst =
            new VYR_CMP_ACTION_PT_INSTANCE(revision, "UNKNOWN", "V1", hpath_to_root);
        inst->create_type_db();
        // Two init and uninit pairs: this one covers only the building of the name vector, while
        // the one opened below lasts through the whole read and is closed at the end through
        // mgr_inited.
        VYR_NAME_MGR::init(inst);
        inst->initialize_name_vector(hpath_to_root);
        VYR_NAME_MGR::uninit();
        m_cap_inst = inst;
        vyr_debug_printf("cap instance %s is rooted: %s.", revision.c_str(), hpath_to_root.c_str());
        VYR_NAME_MGR::init(m_cap_inst);
        mgr_inited = true;
        read_cap_inst_internal();
        break;
      }
      case READ_SAP_INST:
        if (m_flag.test_flag(VYR_ASGN_READER::SKIP_OLN_FILES))
          VYR_INTERNAL_ERROR("!m_flag.test_flag(VYR_ASGN_READER::SKIP_OLN_FILES)");
        vyr_debug_printf("Creating sap instance: %s", revision.c_str());
        VYR_ASSERT_TEXT(!revision.empty() && !hpath_to_root.empty(),
                        "!sap_name.empty() && !hpath_to_root.empty()");
        m_sap_inst = new VYR_SIM_ACTION_PT_INSTANCE(revision, "UNKNOWN", "V1", hpath_to_root);
        VYR_NAME_MGR::init(m_sap_inst);
        mgr_inited = true;
        read_sap_inst_internal();
        break;
      case READ_FAP_INST:
        if (m_flag.test_flag(VYR_ASGN_READER::SKIP_UZT_FILES))
          VYR_INTERNAL_ERROR("!m_flag.test_flag(VYR_ASGN_READER::SKIP_UZT_FILES)");
        vyr_debug_printf("Creating fap instance: %s", revision.c_str());
        VYR_ASSERT_TEXT(!revision.empty() && !hpath_to_root.empty(),
                        "!fap_name.empty() && !hpath_to_root.empty()");
        m_fap_inst = new VYR_FRM_ACTION_PT_INSTANCE(revision, "UNKNOWN", "V1", hpath_to_root);
        VYR_NAME_MGR::init(m_fap_inst);
        mgr_inited = true;
        read_fap_inst_internal();
        break;
    }

    // Entities are read only after the project-wide settings succeeded, and the name manager of
    // this instance is still in place for both steps.
    if (get_ap_inst() != nullptr) result = read_generic_ap_inst() != nullptr && read_entities();
    if (result && m_cap_inst) m_cap_inst->set_has_wildcard_asgns_helper();
    if (result) {
      // A software-build instance has no current record manager: nothing to drop then.
      VYR_NAME_MGR* name_mgr = vyr_get_current_name_mgr();
      VYR_ASGN_INFO_MGR* info_mgr = name_mgr ? name_mgr->get_asgn_info_mgr(nullptr) : nullptr;
      if (info_mgr) {
        // The texts are in by now, so the lookup structure can go to save memory. Strings and ids
        // remain, and a later lookup by text builds it again.
        info_mgr->drop_string_hash();
        info_mgr->print_stats();
      }
    }
    // This instance's manager has to go before the saved one is put back.
    if (mgr_inited) VYR_NAME_MGR::uninit();
    if (saved) VYR_NAME_MGR::restore_mgr(saved);
  }

  if (wkr) result = vyr_leave_settings_file_mode(true, m_wkr_fullpath.c_str(), result);
  return result;
}

// Without a top-unit setting the root path is the revision name: revision "rev1" gives "rev1". A
// setting replaces it and is converted from the old syntax. An illegal value posts a message and
// returns false, which ends the read before any instance is made.
bool VYR_ASGN_READER_IMPL::find_hpath_to_root(std::string* hpath_to_root) {
  VYR_ASSERT_TEXT(hpath_to_root != 0, "hpath_to_root != 0");
  hpath_to_root->clear();
  bool took = false;
  // A refused lock finds no root: the read fails in order.
  if (!vyr_mrv_lock(false, &took, false)) return false;
  bool ok = true;
  const char* revision = process_manager()->get_active_revision_name();
  *hpath_to_root = revision;
  if (MRV_ASSIGNMENT* top = vyr_read_assignment(MRV_VARIABLE_TYPE_TOP_DESIGN_UNIT)) {
    *hpath_to_root = top->get_unmodified_value(false);
    VYR_ASSERT_TEXT(!hpath_to_root->empty(), "!hpath_to_root->empty()");
    if (VYR_HPATH::is_valid(*hpath_to_root)) {
      convert_old_format(hpath_to_root);
    } else {
      post_and_delete(vyr_msg_revision_uses_illegal_focus_entity(hpath_to_root->c_str(), revision));
      ok = false;
    }
  }
  // Reached on the illegal-value path too, so the lock is given back in both cases.
  vyr_mrv_unlock(false, took, false);
  if (ok && hpath_to_root->empty()) VYR_INTERNAL_ERROR("hpath to root was not found!");
  return ok;
}

// ---------------------------------------------------------------------------------------
// Internal readers

bool VYR_ASGN_READER_IMPL::read_tool_settings(bool hib, bool oln, bool uzt) {
  // Callers set exactly one of the three flags, choosing the tool whose settings are listed. The
  // first record that cannot be read ends the loop with false.
  VYR_ACTION_PT_INSTANCE* inst = get_ap_inst();
  std::vector<MRV_ASSIGNMENT*> list;
  vyr_read_section_assignments(&list, false, false, hib, oln, uzt, false, false, nullptr);
  for (MRV_ASSIGNMENT* asgn : list)
    if (!read_generic_assignment(asgn, find_assignment_subsection(asgn, inst))) return false;
  return true;
}

VYR_CMP_ACTION_PT_INSTANCE* VYR_ASGN_READER_IMPL::read_cap_inst_internal() {
  bool took = false;
  if (!vyr_mrv_lock(false, &took, false)) return m_cap_inst;
  vyr_debug_msg("Begin: Reading MRV compiler settings into VYR at %s", now_text().c_str());
  if (read_chip_assignments()) {
    // A resync reads only the chip's assignments here and skips the compiler settings, which is
    // why read marked those beforehand.
    bool ok = !is_creating() || read_tool_settings(true, false, false);
    VYR_CHIP* default_chip = m_cap_inst->get_chip();
    VYR_ASSERT_TEXT(default_chip != 0, "default_chip != 0");
    default_chip->set_flag(VYR_SECTION::FLAG_VISITED);
    if (VYR_DEVICE* device = default_chip->get_device()) device->set_flag(VYR_DEVICE::FLAG_VISITED);
    // The instance is itself a section, so it carries the same visited flag as the sections below
    // it.
    m_cap_inst->set_flag(VYR_SECTION::FLAG_VISITED);
    VYR_ASSIGNMENT* top = m_cap_inst->find_assignment(MRV_VARIABLE_TYPE_TOP_DESIGN_UNIT);
    // Marked by hand, because a resync does not read this assignment through the generic reader
    // that would otherwise flag it.
    if (top && !top->test_flag(k_asgn_visited)) top->set_flag(k_asgn_visited);
    if (!ok) VYR_INTERNAL_ERROR("Failed reading m_cap_inst");
  }
  vyr_debug_msg("End: Reading MRV compiler settings into VYR at %s", now_text().c_str());
  release_write_lock(took);
  return m_cap_inst;
}

VYR_SIM_ACTION_PT_INSTANCE* VYR_ASGN_READER_IMPL::read_sap_inst_internal() {
  bool took = false;
  if (!vyr_mrv_lock(false, &took, false)) return m_sap_inst;
  vyr_debug_msg("Begin: Reading MRV simulator settings into VYR at %s", now_text().c_str());
  bool ok = read_tool_settings(false, true, false);
  m_sap_inst->set_flag(VYR_SECTION::FLAG_VISITED);
  if (!ok) VYR_INTERNAL_ERROR("Failed reading m_sap_inst");
  vyr_debug_msg("End: Reading MRV simulator settings into VYR at %s", now_text().c_str());
  release_write_lock(took);
  return m_sap_inst;
}

VYR_FRM_ACTION_PT_INSTANCE* VYR_ASGN_READER_IMPL::read_fap_inst_internal() {
  bool took = false;
  if (!vyr_mrv_lock(false, &took, false)) return m_fap_inst;
  vyr_debug_msg("Begin: Reading MRV software build settings into VYR at %s", now_text().c_str());
  bool ok = read_tool_settings(false, false, true);
  m_fap_inst->set_flag(VYR_SECTION::FLAG_VISITED);
  if (!ok) VYR_INTERNAL_ERROR("Failed reading m_fap_inst");
  vyr_debug_msg("End: Reading MRV software build settings into VYR at %s", now_text().c_str());
  release_write_lock(took);
  return m_fap_inst;
}

// ---------------------------------------------------------------------------------------
// Chip assignments

bool VYR_ASGN_READER_IMPL::read_chip_assignments() {
  // Works in three steps: index the file's records by key, match the chip's present assignments
  // against the index, then create assignments for the records still in it. On a new chip the
  // middle step has nothing to do.
  VYR_ASSERT_TEXT(m_cap_inst != 0, "m_cap_inst != 0");
  MRV_MANAGER* mgr = process_manager();

  // The chip is found or made also when its settings are skipped: the compile reader
  // needs a default chip.
  const std::string section_id = mgr->get_active_revision_name();
  // Chip and instance are both named after the active revision, so a differing name means the
  // instance belongs to another revision. Case does not count.
  VYR_ASSERT_TEXT(gen_stricmp(m_cap_inst->get_name().c_str(), section_id.c_str()) == 0,
                  "gen_stricmp(m_cap_inst->get_name(), section_id) == 0");
  VYR_CHIP* chip = m_cap_inst->find_chip(section_id.c_str());
  if (!chip) chip = m_cap_inst->create_chip(section_id.c_str(), VYR_CHIP_USER_CREATED);
  VYR_ASSERT(chip != 0);
  if (is_creating())
    VYR_ASSERT_TEXT(chip->get_type() == VYR_CHIP_USER_CREATED,
                    "chip->get_type() == VYR_CHIP_USER_CREATED");
  chip->set_flag(VYR_SECTION::FLAG_VISITED);
  if (m_flag.test_flag(VYR_ASGN_READER::SKIP_CHIP_ASSIGNMENTS)) return true;
  vyr_debug_msg("Begin: read_chip_assignments() at %s.", now_text().c_str());
  VYR_INSTANCE_NAME* tree = m_cap_inst->get_rooted_at();
  VYR_ASSERT_TEXT(tree != 0, "tree != 0");

  // Index: the last of several equal assignments wins, unless every line is its own.
  std::vector<MRV_ASSIGNMENT*> list;
  vyr_read_section_assignments(&list, false, false, false, false, false, false, true, nullptr);
  VYR_MRV_ASGN_MMAP index;
  VYR_MRV_SEARCH_KEY key;
  for (MRV_ASSIGNMENT* asgn : list) {
    key.set_assignment(asgn);
    // Records of this target type skip the duplicate search, so several may share one key. That is
    // why the index is a multimap and the matching below works on ranges.
    if (!asgn->test_target_type_of(MRV_FILE_CATEGORY_TARGET_TYPE_ALWAYS_NEW)) {
      auto found = index.find(key);
      if (found != index.end()) {
        MRV_ASSIGNMENT* earlier = found->second;
        // With the values "A" and then "B" under one key, the entry for "A" is dropped with a
        // message about it and "B" takes its place. Only the index entry goes; the record itself
        // can still be read for the message.
        index.erase(found);
        post_and_delete(vyr_msg_ignored_duplicate_asgn(
            earlier->get_target(), mrv_variable_type_to_string(earlier->get_type())));
      }
    }
    index.emplace(key, asgn);
  }

  // Match: the chip's assignments that the file still holds keep their identity. The list
  // is taken first, since new values and arguments may re-key the chip's container.
  std::vector<VYR_ASSIGNMENT*> existing;
  for (auto it = chip->begin_assignment(); it != chip->end_assignment(); ++it) {
    VYR_ASSERT(*it != 0);
    existing.push_back(*it);
  }
  for (VYR_ASSIGNMENT* asgn : existing) {
    key.set_vyr_assignment(asgn, nullptr);
    // Searched anew for each assignment, because a match before it may have taken entries out of
    // the index.
    auto range = index.equal_range(key);
    vyr_match_asgn_record(asgn, index, range.first, range.second);
  }

  // Create what is left. Names are mapped by their entity-free short path, built only when
  // a setting names a target.
  VYR_HASH_MAP_OF_INAME name_map;
  bool mapped = false;
  std::string path;
  // Walking the whole tree is costly, so it happens on the first path that needs it and at most
  // once; settings without a target never trigger it.
  auto map_names = [&]() {
    if (mapped) return;
    mapped = true;
    for (VYR_DESCENDANT_ITERATOR it(tree, false), end; it != end; ++it) {
      VYR_INSTANCE_NAME* name = *it;
      name->get_short_hpath(&path, VYR_HPATH_FORMAT_DEFAULT);
      name_map.insert(path, name);
    }
  };
  VYR_INAME_VEC target_names, source_names;
  VYR_CREATE_NAME_INFO name_info;
  // Resolves a converted path: the tree root, a mapped name or new names below the root.
  auto resolve = [&](const std::string& text, VYR_INAME_VEC* names) {
    names->clear();
    if (text == "|") {
      names->push_back(tree);
      return true;
    }
    map_names();
    auto found = name_map.find(text);
    if (found != name_map.end()) {
      names->push_back(found->m_value);
      return true;
    }
    // The info keeps a pointer to the text, so the string must live until create_name returns.
    name_info.init(m_cap_inst->get_source_components(), tree, &text, k_user_entered_comb, 0, false);
    VYR_INSTANCE_NAME* made = nullptr;
    if (!VYR_INSTANCE_NAME::create_name(&name_info, &made, names) || made == nullptr) {
      names->clear();
      return false;
    }
    // Creation may list several names or none; in the latter case the single name it made is used.
    if (names->empty()) names->push_back(made);
    for (VYR_INSTANCE_NAME* name : *names) {
      name->get_short_hpath(&path, VYR_HPATH_FORMAT_DEFAULT);
      // Without this a later setting on the same path would miss the map and go through creation
      // again.
      name_map.insert(path, name);
    }
    return true;
  };

  // Duplicates were settled by the index and the matching above, so the check would only cost
  // time. The switch belongs to the class and not to this chip, so the loop must not be left by a
  // return: it would stay on for others.
  VYR_CHIP::set_skip_duplicate_check(true);
  std::string source_str;
  for (auto& entry : index) {
    MRV_ASSIGNMENT* imported = entry.second;
    VYR_CREATE_ASGN_INFO info;
    info.m_mrv_asgn = imported;
    info.m_always_create = true;
    // Options are made explicitly below, one per pair of source and target; only an assignment
    // without a target leaves that to create_assignment.
    info.m_create_option = false;
    m_value_str = imported->get_unmodified_value(false);
    VYR_ASSERT_TEXT(!m_value_str.empty(), "!m_value_str.empty()");
    const MRV_VARIABLE_TYPE_ENUM type = imported->get_type();
    // The part name is stored as the chip's device instead of an assignment, so it leaves the loop
    // early.
    if (type == MRV_VARIABLE_TYPE_CHIP_PART) {
      chip->set_device(m_value_str.c_str());
      if (VYR_DEVICE* device = chip->get_device()) device->set_flag(VYR_DEVICE::FLAG_VISITED);
      continue;
    }
    VYR_ASSIGNMENT* asgn = nullptr;
    if (!is_given(imported->get_target())) {
      info.m_create_option = true;
      asgn = chip->create_assignment(&info);
    } else {
      m_target_str = imported->get_target();
      convert_old_format(&m_target_str);
      const bool target_ok = resolve(m_target_str, &target_names);
      bool source_ok = true;
      source_names.clear();
      if (is_given(imported->get_source())) {
        source_str = imported->get_source();
        convert_old_format(&source_str);
        source_ok = resolve(source_str, &source_names);
      }
      // Source and target are checked separately, so a record with two bad names gets two
      // messages. The record is then skipped and the read goes on.
      if (!target_ok)
        post_and_delete(vyr_msg_ignored_asgn_invalid_node_name(mrv_variable_type_to_string(type),
                                                               m_target_str.c_str()));
      if (!source_ok)
        post_and_delete(vyr_msg_ignored_asgn_invalid_node_name(mrv_variable_type_to_string(type),
                                                               source_str.c_str()));
      if (!target_ok || !source_ok) continue;
      // A single null source lets the double loop serve records without one: three targets then
      // give three options, while two sources and three targets give six.
      if (source_names.empty()) source_names.push_back(nullptr);
      asgn = chip->create_assignment(&info);
      VYR_ASSERT_TEXT(asgn != 0, "asgn != 0");
      for (VYR_INSTANCE_NAME* source : source_names) {
        for (VYR_INSTANCE_NAME* target : target_names) {
          VYR_OPTION* option = asgn->create_option(source, target);
          VYR_ASSERT_TEXT(option != 0, "option != 0");
          // Pin-site options also need to know their chip. create_option returns the base type,
          // hence the cast.
          if (type == MRV_VARIABLE_TYPE_PIN_SITE)
            if (auto* location = dynamic_cast<VYR_LOCATION_OPTION*>(option))
              location->set_chip(chip);
        }
      }
    }
    if (asgn) {
      vyr_read_asgn_arguments(asgn, imported);
      asgn->set_flag(k_asgn_visited);
    }
  }
  // From here on the chips check for duplicates again.
  VYR_CHIP::set_skip_duplicate_check(false);
  vyr_debug_msg("End: read_chip_assignments() at %s.", now_text().c_str());
  return true;
}

// ---------------------------------------------------------------------------------------
// Global and project-wide settings

VYR_ACTION_PT_INSTANCE* VYR_ASGN_READER_IMPL::read_generic_ap_inst() {
  // On a new instance this reads source files, clocks and the other project-wide settings; on a
  // resync only the clock settings are read again. Afterwards it gives the topmost name its
  // options.
  VYR_ACTION_PT_INSTANCE* inst = get_ap_inst();
  VYR_ASSERT_TEXT(inst != 0, "m_cap_inst || m_sap_inst || m_fap_inst");
  const bool skip_global = m_flag.test_flag(VYR_ASGN_READER::SKIP_VELMORA_FILES);
  const bool skip_project = m_flag.test_flag(VYR_ASGN_READER::SKIP_QOB_FILES);
  // With both kinds skipped it returns before taking a lock, and the option handling further down
  // is left out as well.
  if (skip_global && skip_project) return inst;

  bool took = false;
  if (!vyr_mrv_lock(false, &took, false)) {
    vyr_debug_msg("VYR_ASGN_READER_IMPL::read_generic_ap_inst() FAILED");
    return nullptr;
  }
  vyr_debug_msg("Begin: Reading MRV project settings into generic VYR ap_inst at %s",
                now_text().c_str());

  if (MRV_ASSIGNMENT* display = vyr_read_assignment(MRV_VARIABLE_TYPE_PATH_ENTITY_DISPLAY))
    vyr_show_entity_default_flag = gen_stricmp(display->get_unmodified_value(false), "on") == 0;
  // Read second, so it overrides the display setting: display "on" with default "on" ends as
  // false. The two have opposite senses, as "off" here means true.
  if (MRV_ASSIGNMENT* dflt = vyr_read_assignment(MRV_VARIABLE_TYPE_PATH_ENTITY_DEFAULT))
    vyr_show_entity_default_flag = gen_stricmp(dflt->get_unmodified_value(false), "off") == 0;

  std::vector<MRV_ASSIGNMENT*> list;
  vyr_read_section_assignments(&list, !skip_global, !skip_project, false, false, false, false,
                               false, nullptr);
  bool ok = true;
  int files = 0;
  bool clock_read = false;
  for (MRV_ASSIGNMENT* asgn : list) {
    // The counter goes up only while creating, so files are numbered from 0 in the order of the
    // settings.
    if (asgn->test_variable_trait_of(MRV_VARIABLE_TRAIT_TYPE_PROJECT_SOURCE_FILE)) {
      if (is_creating()) ok = read_file_assignment(asgn, files++);
    } else if (is_given(asgn->get_section_identifier()) &&
               asgn->test_section_type_of(MRV_CATEGORY_SECTION_TYPE_CLOCK)) {
      ok = read_clock_assignment(asgn);
      clock_read = true;
    } else if (is_creating()) {
      ok = read_generic_assignment(asgn, find_assignment_subsection(asgn, inst));
    }
    // The first failure ends the loop; the code below then skips the options but still gives the
    // lock back.
    if (!ok) break;
  }
  if (files > 0) {
    // Source files the settings did not list come after those they did: with three listed files,
    // numbered 0 to 2, the first other one gets 3.
    int32_t order = files;
    for (auto it = inst->begin_source_file(); it != inst->end_source_file(); ++it)
      if (!(*it)->test_flag(VYR_SOURCE_FILE::FLAG_VISITED)) (*it)->set_analyze_order(order++);
  }
  if (clock_read)
    for (VYR_SECTION* clock : *inst->get_clocks()) clock->set_flag(VYR_SECTION::FLAG_VISITED);

  if (ok) {
    std::string target;
    if (!is_creating()) {
      for (VYR_SECTION* clock : *inst->get_clocks()) {
        VYR_ASSERT_TEXT(clock != 0, "clock != 0");
        // Clock options are thrown away and made again on a resync, one per assignment with the
        // clock itself as target. The assertion below relies on clock assignments having no target
        // text of their own.
        clock->destroy_all_options();
        for (auto it = clock->begin_assignment(); it != clock->end_assignment(); ++it) {
          VYR_ASSERT_TEXT((*it)->get_target_str(target).empty(), "target.empty()");
          (*it)->create_option(nullptr, clock);
        }
      }
    }
    VYR_INSTANCE_NAME* root = inst->get_action_pt_tree();
    if (root == nullptr) {
      // Only a simulation or software-build instance may lack a tree; there are then no topmost
      // options to make.
      VYR_ASSERT_TEXT(m_cap_inst == nullptr, "ap_tree != 0");
    } else {
      // The collection has to exist before its body is used to generate options from the tree.
      inst->init_source_component_col();
      VYR_SOURCE_COMPONENT_COL_BODY* body = inst->get_source_components()->get_body();
      if (body->m_undefined_primitive == nullptr) {
        body->m_undefined_primitive =
            body->find("", "", VYR_SOURCE_COMPONENT_COL_BODY::CASE_INSENSITIVE);
        if (body->m_undefined_primitive == nullptr)
          body->create("", VYR_SOURCE_COMPONENT::TYPE_PRIMITIVE, false);
      }
      VYR_SOURCE_COMPONENT* undefined = body->m_undefined_primitive;
      VYR_OPTION_LIST generated;
      VYR_INSTANCE_NAME* topmost = topmost_of(root);
      int count = is_creating() ? root->generate_options(undefined, &generated, true)
                                : topmost->generate_options(undefined, &generated, false);
      vyr_debug_msg("generated %d toplevel option(s) on the ap tree.", count);

      // A project without option defaults has no such section, also on a resync.
      if (VYR_SECTION* logic = inst->find_section(MRV_SECTION_TYPE_OPTION_DEFAULTS))
        make_topmost_options(logic, topmost);
      VYR_SECTION* params = inst->find_section(MRV_SECTION_TYPE_PARAM_DEFAULTS);
      // Unlike the two optional sections around it, this one is created when absent, so it exists
      // after each successful read of an instance with a tree.
      if (params == nullptr) params = inst->create_subsection(MRV_SECTION_TYPE_PARAM_DEFAULTS, "");
      VYR_ASSERT(params != 0);
      make_topmost_options(params, topmost);
      vyr_debug_msg("found %d default parameters.", static_cast<int>(params->container().size()));
      if (VYR_SECTION* extra = inst->find_section(MRV_SECTION_TYPE_EXTRA_DEFAULTS))
        make_topmost_options(extra, topmost);
    }
  }

  vyr_debug_msg("End: Reading MRV project settings into generic VYR ap_inst at %s",
                now_text().c_str());
  vyr_mrv_unlock(false, took, false);
  if (ok) return inst;
  vyr_debug_msg("VYR_ASGN_READER_IMPL::read_generic_ap_inst() FAILED");
  return nullptr;
}

// Returns the section for a record, creating it when absent. The type comes from section_kind_of,
// and a section identifier tells sections of the same type apart.
VYR_SECTION* VYR_ASGN_READER_IMPL::find_assignment_subsection(MRV_ASSIGNMENT* asgn,
                                                              VYR_SECTION* section) {
  VYR_ASSERT_TEXT(asgn != 0, "asgn != 0");
  VYR_ASSERT(section != 0);
  const char* id = asgn->get_section_identifier();
  const bool has_id = is_given(id);
  const SECTION_KIND kind = section_kind_of(asgn);
  const MRV_SECTION_TYPE_ENUM type = kind.type;
  const int category = kind.category;
  // Checked before the identifier is looked at: a section that already has the right type takes
  // the record itself.
  if (section->get_section_type() == type) return section;
  VYR_SECTION* found;
  if (has_id) {
    // An identifier that fits no category is only reported; the section is still found or made
    // under it.
    if (category == MRV_CATEGORY_SECTION_TYPE_MAX_CATEGORY_SECTION_TYPE)
      vyr_debug_msg("Warning: Illegal assignment %s with section id %s",
                    asgn->get_variable_string(), id);
    // Clocks and source files have readers of their own, and read_generic_ap_inst sends such
    // records there first.
    VYR_ASSERT_TEXT(category != MRV_CATEGORY_SECTION_TYPE_CLOCK,
                    "category != MRV_CATEGORY_SECTION_TYPE_CLOCK");
    VYR_ASSERT_TEXT(!asgn->test_variable_trait_of(MRV_VARIABLE_TRAIT_TYPE_PROJECT_SOURCE_FILE),
                    "!asgn->test_variable_trait_of(MRV_VARIABLE_TRAIT_TYPE_PROJECT_SOURCE_FILE)");
    found = section->find_section(type, id);
    if (!found) found = section->create_subsection(type, id);
  } else {
    VYR_ASSERT_TEXT(category == MRV_CATEGORY_SECTION_TYPE_MAX_CATEGORY_SECTION_TYPE,
                    "category == MRV_CATEGORY_SECTION_TYPE_MAX_CATEGORY_SECTION_TYPE");
    found = section->find_section(type);
    if (!found) found = section->create_subsection(type, "");
  }
  VYR_ASSERT_TEXT(found != 0, "subsection != 0");
  return found;
}

// Returns false only when no assignment could be created, which makes the callers stop. A record
// whose target cannot be used is passed over with true.
bool VYR_ASGN_READER_IMPL::read_generic_assignment(MRV_ASSIGNMENT* asgn, VYR_SECTION* section) {
  VYR_ASSERT_TEXT(asgn != 0, "asgn != 0");
  VYR_ACTION_PT_INSTANCE* inst = get_ap_inst();
  VYR_ASSERT_TEXT(inst != 0, "m_cap_inst || m_sap_inst || m_fap_inst");
  VYR_ASSERT(section != 0);
  const MRV_VARIABLE_TYPE_ENUM type = asgn->get_type();
  const bool wide = asgn->test_category_trait_of(MRV_FILE_TYPE_GLOBAL) ||
                    asgn->test_category_trait_of(MRV_FILE_TYPE_PROJECT);
  // Global and project settings name their targets from the top of the action-point tree, the
  // tools' own settings from the entity the instance is rooted at.
  VYR_INSTANCE_NAME* tree = wide ? inst->get_action_pt_tree() : inst->get_rooted_at();
  m_value_str = asgn->get_unmodified_value(false);
  VYR_ASSERT_TEXT(!m_value_str.empty(), "!m_value_str.empty()");

  VYR_ASSIGNMENT* made;
  if (!is_given(asgn->get_target())) {
    made = section->create_assignment(static_cast<const MRV_ASSIGNMENT*>(asgn));
    // A relative setting without a target also gets an option on the topmost name, with the target
    // field cleared to show it is section-wide, as make_topmost_options does.
    if (made && tree && mrv_get_resolution(type) == MRV_RESOLUTION_RELATIVE) {
      VYR_INSTANCE_NAME* topmost = topmost_of(tree);
      if (!topmost->is_target_of(made)) {
        VYR_OPTION* option = made->create_option(nullptr, topmost);
        VYR_ASSERT(option != 0);
        option->set_target(nullptr);
      }
    }
  } else {
    if (!tree) {
      VYR_ASSERT_TEXT(m_sap_inst || m_fap_inst, "m_sap_inst || m_fap_inst");
      return true;
    }
    m_target_str = asgn->get_target();
    vyr_debug_printf("asgn[%d]: target is %s", static_cast<int>(type), m_target_str.c_str());
    convert_old_format(&m_target_str);
    VYR_INSTANCE_NAME* name = nullptr;
    VYR_INSTANCE_NAME* reached = nullptr;
    VYR_PRV_MISSING_PATHS_ARG::LEVEL_VEC levels;
    VYR_PRV_MISSING_PATHS_ARG missing;
    missing.m_levels = &levels;
    // A plain path (levels split at each bar, none empty) whose levels before the last are
    // those of the last path read reaches the same parent: only the last level is searched.
    const size_t bar = m_target_str.rfind('|');
    const bool plain = !wide && bar != std::string::npos && bar > 0 &&
                       bar + 1 < m_target_str.size() && m_target_str[0] != '|' &&
                       m_target_str.find_first_of("?*~") == std::string::npos &&
                       m_target_str.find("||") == std::string::npos;
    // This view reads m_target_str in place, so that string must not change before the prefix is
    // copied into m_last_prefix. For a path that is not plain the view is empty.
    const std::string_view prefix = std::string_view(m_target_str).substr(0, plain ? bar : 0);
    bool missed_here = false;
    if (m_target_str == "|") {
      name = tree;
    } else if (plain && m_last_tree == tree && m_last_parent && prefix == m_last_prefix) {
      reached = m_last_parent;
      name = reached->find_in_children(std::string_view(m_target_str).substr(bar + 1));
      missed_here = !name;
      if (!name)
        levels.assign(1, VYR_PRV_MISSING_PATHS_ARG::LEVEL{
                             uint32_t(bar + 1), uint32_t(m_target_str.size() - bar - 1), false});
    } else {
      name = tree->find_in_descendants(m_target_str, &missing, &reached, wide, nullptr);
      // Forgotten before each full search and remembered again only if exactly the last level was
      // missing, since only then is the reached name known to be the parent of the last level.
      m_last_parent = nullptr;
      if (plain && reached && levels.size() == 1 && levels[0].m_offset == bar + 1) {
        m_last_tree = tree;
        m_last_parent = reached;
        m_last_prefix.assign(prefix);
      }
    }
    // Creation searches the path without the tree's own level: a search that did so already
    // tells it what is missing.
    if (!name && !wide)
      name = VYR_INSTANCE_NAME::create_missing_levels(reached ? reached : tree, m_target_str,
                                                      levels, k_user_entered_comb, 0,
                                                      inst->get_source_components(), missed_here);
    else if (!name)
      name = VYR_INSTANCE_NAME::create_name(tree, m_target_str, k_user_entered_comb, 0,
                                            inst->get_source_components(), false);
    if (!name) {
      // A target the name tree refuses is skipped; the read goes on.
      post_and_delete(vyr_msg_ignored_asgn_invalid_node_name(mrv_variable_type_to_string(type),
                                                             m_target_str.c_str()));
      return true;
    }
    made = section->create_assignment(name, static_cast<const MRV_ASSIGNMENT*>(asgn));
  }
  if (!made) return false;
  // The flag and the arguments are set on new and already present assignments alike, whichever
  // create_assignment returns.
  made->set_flag(k_asgn_visited);
  vyr_read_asgn_arguments(made, asgn);
  section->set_flag(VYR_SECTION::FLAG_VISITED);
  return true;
}

// The section identifier is the clock's name. The first setting for a clock creates it, and the
// following ones find it in the collection; the assignment itself then goes through the generic
// reader with the clock as its section.
bool VYR_ASGN_READER_IMPL::read_clock_assignment(MRV_ASSIGNMENT* asgn) {
  VYR_ASSERT_TEXT(asgn != 0 && asgn->test_section_type_of(MRV_CATEGORY_SECTION_TYPE_CLOCK) &&
                      is_given(asgn->get_section_identifier()),
                  "asgn->test_section_type_of(MRV_CATEGORY_SECTION_TYPE_CLOCK)");
  VYR_ACTION_PT_INSTANCE* inst = get_ap_inst();
  VYR_ASSERT_TEXT(inst != 0, "m_cap_inst || m_sap_inst || m_fap_inst");
  VYR_CLOCK_COL* clocks = inst->get_clocks();
  const std::string name = asgn->get_section_identifier();
  auto it = clocks->find_clock(name);
  VYR_SECTION* clock = it != clocks->end() ? *it : clocks->create_clock(name, inst);
  VYR_ASSERT_TEXT(clock != 0, "clock != 0");
  read_generic_assignment(asgn, clock);
  return true;
}

bool VYR_ASGN_READER_IMPL::read_file_assignment(MRV_ASSIGNMENT* asgn, int analyze_order) {
  VYR_ASSERT_TEXT(asgn != 0 &&
                      asgn->test_variable_trait_of(MRV_VARIABLE_TRAIT_TYPE_PROJECT_SOURCE_FILE),
                  "asgn->test_variable_trait_of(MRV_VARIABLE_TRAIT_TYPE_PROJECT_SOURCE_FILE)");
  MRV_MANAGER* mgr = process_manager();
  const std::string base_dir = FIO_PATH(mgr->get_project_path()).absolute_fullpath();
  VYR_ACTION_PT_INSTANCE* inst = get_ap_inst();
  VYR_ASSERT_TEXT(inst != 0, "m_cap_inst || m_sap_inst || m_fap_inst");
  m_value_str = asgn->get_unmodified_value(false);
  VYR_ASSERT_TEXT(!m_value_str.empty(), "!m_value_str.empty()");
  // The variable may fix the file type; if it gives none, the type of a new file is worked out
  // from its path.
  const FIO_FILE_TYPE type = mrv_var_type_to_fio_file_type(asgn->get_type());
  const char* library = asgn->does_argument_exist(MRV_ARGUMENT_TYPE_LIBRARY)
                            ? asgn->get_argument_value(MRV_ARGUMENT_TYPE_LIBRARY)
                            : nullptr;
  // Looked up by name and library together; a null library means the record has no such argument.
  VYR_SOURCE_FILE* file = inst->find_source_file(m_value_str, library);
  if (!file) {
    const FIO_PATH path(m_value_str);
    const FIO_FILE_TYPE file_type =
        type != FIO_FILE_TYPE_NONE ? type : FIO_FILE_TYPE_INFO::get_file_type(path);
    file = inst->create_source_file(path, file_type, base_dir, library,
                                    VYR_GEN_ENUM_FLAG<VYR_SOURCE_FILE::FLAG_ENUM>(1u));
    VYR_ASSERT_TEXT(file != 0, "source_file != 0");
    // Set only on files created here, so a file the instance already had keeps its flags from
    // before.
    file->set_flag(VYR_SOURCE_FILE::FLAG_FROM_SETTINGS);
    if (type != FIO_FILE_TYPE_NONE) file->set_fio_user_type(type);
  } else if (file->get_fio_user_type() != type) {
    // For a file already present the setting wins, even if it gives no type: the user type is then
    // set back to none.
    file->set_fio_user_type(type);
  }
  file->set_analyze_order(analyze_order);
  // read_generic_ap_inst numbers the files without this flag after all the listed ones, so it must
  // be set together with the order.
  file->set_flag(VYR_SOURCE_FILE::FLAG_VISITED);
  file->read_arguments_from_mrv(asgn);
  return true;
}

// ---------------------------------------------------------------------------------------
// Entity settings

bool VYR_ASGN_READER_IMPL::read_entities() {
  VYR_ACTION_PT_INSTANCE* inst = get_ap_inst();
  VYR_ASSERT_TEXT(inst != 0, "m_cap_inst || m_sap_inst || m_fap_inst");
  if (m_flag.test_flag(VYR_ASGN_READER::SKIP_IYD_FILES)) return true;
  // The settings records below are built on this collection, so it must be there first.
  inst->init_source_component_col();
  VYR_ENTITY_SETTINGS_RECORD all("", inst->get_source_components());
  if (is_creating()) vyr_reset_entity_visited_flags(&all);
  bool took = false;
  if (vyr_mrv_lock(false, &took, false)) {
    std::vector<std::string> entities;
    if (vyr_get_mrv_manager()->get_list_of_current_entities(&entities)) {
      // Each entity's records, found in one walk of the file instead of one per entity.
      std::unordered_map<std::string, std::vector<MRV_ASSIGNMENT*>> by_entity;
      bucket_entity_assignments(&by_entity);
      // An entity without records is still read, with this empty list, and is not skipped.
      const std::vector<MRV_ASSIGNMENT*> none;
      for (const std::string& entity : entities) {
        vyr_debug_printf("found entity name: %s", entity.c_str());
        VYR_ENTITY_SETTINGS_RECORD record(entity.c_str(), inst->get_source_components());
        // The key must be folded the same way as in bucket_entity_assignments, or an entity
        // spelled in another case would not find its records.
        auto found = by_entity.find(folded(entity.c_str()));
        vyr_read_entity_settings(&record, found != by_entity.end() ? &found->second : &none);
      }
    }
    release_write_lock(took);
  }
  if (is_creating()) vyr_sweep_entity_assignments(&all);
  return true;
}
