// The settings-file glue between the library and the assignment-file library.

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "pyr_basics/pyr_basics.h"
#include "pyr_files/pyr_files.h"
#include "pyr_settings/pyr_settings.h"
#include "vyr_assert.h"
#include "vyr_init_order.h"
#include "vyr_msgs_sys.h"
#include "vyr_src_comp_sys.h"
#include "vyr_tools_sys.h"

namespace {

const char* text_or_empty(const char* s) { return s ? s : ""; }
bool is_given(const char* s) { return s != nullptr && *s != 0; }

// Takes ownership of the message: it is posted by reference and then deleted, so callers pass a
// freshly made message and must not touch the pointer afterwards. The pointer must not be null,
// since it is dereferenced at once.
void post_and_delete(MSG_BASE* message) {
  msg_post(*message);
  delete message;
}

// Reads the steady clock, which never jumps when the system time is set, so only differences
// between two results mean anything; they are not dates.
int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Joins project path, active revision name and settings extension. With path "/p", revision "top"
// and extension ".vset" the result is "/p/top.vset". It is used to name the file in lock messages.
std::string revision_file_path(MRV_MANAGER* mgr) {
  return std::string(mgr->get_project_path()) + "/" + mgr->get_active_revision_name() +
         mrv_settings_file_extension();
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Classes.

VYR_MRV_MANAGER::~VYR_MRV_MANAGER() = default;
VYR_MRV_NOTIFY_TARGET::~VYR_MRV_NOTIFY_TARGET() = default;

// The words are cleared because test() reads words that set() may never have touched. The memory
// comes from vyr_mem_alloc, so the destructor has to return it through vyr_mem_free and not
// through delete.
VYR_VARIABLE_BITSET::VYR_VARIABLE_BITSET()
    : m_words(static_cast<uint32_t*>(vyr_mem_alloc(word_count() * sizeof(uint32_t)))) {
  std::memset(m_words, 0, word_count() * sizeof(uint32_t));
}

VYR_VARIABLE_BITSET::~VYR_VARIABLE_BITSET() { vyr_mem_free(m_words); }

// One bit per variable type, 32 to a word: type 37 lands in word 1 (37 / 32) at bit 5 (37 % 32),
// mask 0x20. The unsigned 1u keeps the shift defined for bit 31. A type outside the range is a
// caller error here, while test() just answers false for it.
void VYR_VARIABLE_BITSET::set(MRV_VARIABLE_TYPE_ENUM type) {
  VYR_ASSERT(type >= 0 && type < MRV_VARIABLE_TYPE_MRV_MRV_LAST_VARIABLE);
  m_words[type / 32] |= 1u << (type % 32);
}

bool VYR_VARIABLE_BITSET::test(MRV_VARIABLE_TYPE_ENUM type) const {
  if (type < 0 || type >= MRV_VARIABLE_TYPE_MRV_MRV_LAST_VARIABLE) return false;
  return (m_words[type / 32] >> (type % 32)) & 1u;
}

// ---------------------------------------------------------------------------------------
// Process-wide state, built at load in this order and destroyed in reverse.

bool vyr_wkr_mode = false;
// Manager of the settings-file mode. vyr_enter_settings_file_mode creates it and
// vyr_leave_settings_file_mode deletes it; it is consulted in place of the process manager only
// while vyr_wkr_mode is true.
VYR_MRV_MANAGER* vyr_mrv_manager = nullptr;
// Set to null by constant initialization, before any constructor runs, so the map that
// s_keyword_map_lifetime builds at load is not overwritten afterwards.
VYR_KEYWORD_MAP* vyr_keyword_map = nullptr;

VYR_DEFAULT_ARGUMENTS vyr_default_arguments VYR_INIT_PRIORITY(VYR_INIT_GLOBALS);

namespace {

// Ties the keyword map to load and unload: the constructor fills vyr_keyword_map and the
// destructor deletes it and resets the pointer to null.
struct KEYWORD_MAP_LIFETIME {
  KEYWORD_MAP_LIFETIME() { vyr_build_keyword_map(); }
  ~KEYWORD_MAP_LIFETIME() { vyr_destroy_keyword_map(); }
};
KEYWORD_MAP_LIFETIME s_keyword_map_lifetime VYR_INIT_PRIORITY(VYR_INIT_GLOBALS);

VYR_MRV_NOTIFY_TARGET s_notify_target VYR_INIT_PRIORITY(VYR_INIT_GLOBALS);

// Starts out with no bits set. Read it through vyr_get_section12_variables, because before the
// first call there it would answer false for every variable.
VYR_VARIABLE_BITSET s_section12_variables VYR_INIT_PRIORITY(VYR_INIT_GLOBALS);
std::once_flag s_section12_filled;

}  // namespace

// Fills the bit set on first use instead of at load, so the library's variable tables are not
// queried during static construction. call_once lets several threads ask at the same time: one
// fills the set and the others wait for it to finish.
const VYR_VARIABLE_BITSET& vyr_get_section12_variables() {
  std::call_once(s_section12_filled,
                 [] { vyr_init_section12_variable_bits(&s_section12_variables); });
  return s_section12_variables;
}

// ---------------------------------------------------------------------------------------
// Manager and locks.

MRV_MANAGER* vyr_get_mrv_manager() {
  // In settings-file mode the calls of this file work on the mode's own manager, otherwise on the
  // process-wide one. An open project is a precondition, so a caller that has to cope with a
  // closed project must test for it before coming here, as vyr_write_assignment does.
  MRV_MANAGER* mgr = vyr_wkr_mode ? vyr_mrv_manager : MRV_MANAGER::get_mrv_manager();
  VYR_ASSERT_TEXT(mgr != nullptr, "mrv_mgr != NULL");
  VYR_ASSERT_TEXT(mgr->is_project_open(), "mrv_mgr->is_project_open()");
  return mgr;
}

// Makes sure a lock is held and tells the caller whether this call took it. If the lock was
// already held, the result is true but *need_to_unlock stays false, so an inner caller that passes
// the flag on to vyr_mrv_unlock leaves the outer caller's lock in place. The report flag matters
// only for write locks: it turns the debug line into a posted message.
bool vyr_mrv_lock(bool for_read, bool* need_to_unlock, bool report) {
  VYR_ASSERT(need_to_unlock != 0);
  *need_to_unlock = false;
  MRV_MANAGER* mgr = vyr_get_mrv_manager();
  bool held;
  if (for_read) {
    if (!mgr->is_read_locked() && mgr->read_lock()) *need_to_unlock = true;
    // The answer comes from the manager's state after the attempt, so it is true both for a lock
    // taken just now and for one held before.
    held = mgr->is_read_locked();
  } else {
    if (!mgr->is_write_locked() && mgr->write_lock(false)) *need_to_unlock = true;
    held = mgr->is_write_locked();
  }
  if (!held) {
    std::string path = revision_file_path(mgr);
    if (for_read)
      vyr_debug_msg("WARNING: Unable to get read lock for file: %s.", path.c_str());
    else if (report)
      post_and_delete(vyr_msg_write_asgn_failed(path.c_str()));
    else
      vyr_debug_msg("WARNING: Unable to get write lock for file: %s.", path.c_str());
  }
  return held;
}

// Counterpart of vyr_mrv_lock; pass the need_to_unlock value received there. The read branch
// ignores commit. In the write branch a commit happens whenever the write lock is held, even if an
// outer caller owns it, whereas the lock itself is given back only if need_to_unlock is true.
void vyr_mrv_unlock(bool for_read, bool need_to_unlock, bool commit) {
  MRV_MANAGER* mgr = vyr_get_mrv_manager();
  if (for_read) {
    if (need_to_unlock && mgr->is_read_locked()) mgr->read_unlock();
    return;
  }
  if (!mgr->is_write_locked()) return;
  // The commit comes before the unlock so that the files are written while the write lock is still
  // held.
  if (commit) mgr->commit_files_to_disk(true, false);
  if (need_to_unlock) mgr->write_unlock(true);
}

// ---------------------------------------------------------------------------------------
// Reading.

void vyr_read_section_assignments(std::vector<MRV_ASSIGNMENT*>* assignments, bool global, bool qob,
                                  bool hib, bool oln, bool uzt, bool include_entity, bool chip,
                                  const char* entity_name) {
  VYR_ASSERT(assignments != 0);
  // Old contents are dropped before anything can fail, so when no lock can be had the caller gets
  // an empty list, the same as when nothing matched.
  assignments->clear();
  if (include_entity) VYR_ASSERT(is_given(entity_name));
  MRV_MANAGER* mgr = vyr_get_mrv_manager();
  int64_t start = now_ms();
  // An existing read or write lock is enough. Only without either is a lock taken here, and it is
  // the write lock, which is why the release below tests is_write_locked. Failure is only logged,
  // since report is false.
  bool need_to_unlock = false;
  bool locked = mgr->is_read_locked() || mgr->is_write_locked() ||
                vyr_mrv_lock(false, &need_to_unlock, false);
  if (locked) {
    std::vector<MRV_ASSIGNMENT*> all;
    mgr->get_all_assignments(&all, false);
    for (MRV_ASSIGNMENT* asgn : all) {
      bool selected;
      // The branches form a priority order and the first category that matches decides. An
      // assignment with the entity trait but no entity name falls through to the later tests.
      // Entity names are compared without regard to case.
      if (asgn->test_category_trait_of(MRV_FILE_TYPE_ENTITY) && is_given(asgn->get_entity_name())) {
        VYR_ASSERT(asgn->test_target_type_of(MRV_FILE_CATEGORY_TARGET_TYPE_ENTITY));
        selected = include_entity && gen_stricmp(asgn->get_entity_name(), entity_name) == 0;
      } else if (asgn->test_category_trait_of(MRV_FILE_TYPE_GLOBAL)) {
        selected = global;
      } else if (asgn->test_category_trait_of(MRV_FILE_TYPE_PROJECT)) {
        selected = qob;
      } else if (asgn->test_category_trait_of(MRV_FILE_TYPE_COMPILER)) {
        // Only variables with the revision-scoped trait have their section worked out; the others
        // count as not belonging to the chip section.
        bool chip_section =
            mrv_test_variable_trait_of(asgn->get_type(), MRV_VARIABLE_TRAIT_TYPE_REVISION_SCOPED) &&
            vyr_get_assignment_section_type(asgn) == MRV_SECTION_TYPE_CHIP;
        // hib takes precedence: when it is set, the assignments outside the chip section are
        // selected, even if chip is set as well. The chip ones are selected only with hib false
        // and chip true.
        selected = hib ? !chip_section : (chip && chip_section);
      } else if (asgn->test_category_trait_of(MRV_FILE_TYPE_SIMULATOR)) {
        selected = oln;
      } else {
        VYR_INTERNAL_ERROR("asgn->test_category_trait_of() failure!!");
      }
      if (selected) assignments->push_back(asgn);
    }
    if (need_to_unlock && mgr->is_write_locked()) mgr->write_unlock(true);
  }
  // Wording for the debug line only. The first flag that is set names the kind, so a call with
  // both global and qob is logged as "velmora", and one with no flag as "iyd".
  const char* kind = global ? "velmora"
                     : qob  ? "qob"
                     : hib  ? "hib"
                     : oln  ? "oln"
                     : uzt  ? "uzt"
                     : chip ? "chip"
                            : "iyd";
  vyr_debug_msg("Found %d assignments for %s %s settings in %1.3f seconds",
                static_cast<int>(assignments->size()), text_or_empty(entity_name), kind,
                static_cast<double>(now_ms() - start) / 1000.0);
}

// Looks up one assignment of the type, with the default arguments added to the query if there are
// any. A null result means either that nothing was found or that no read lock could be had; only
// the second case is logged here.
MRV_ASSIGNMENT* vyr_read_assignment(MRV_VARIABLE_TYPE_ENUM type) {
  MRV_MANAGER* mgr = vyr_get_mrv_manager();
  bool need_to_unlock = false;
  // If the caller already holds a lock of either kind, vyr_mrv_lock is not called and
  // need_to_unlock stays false, so the unlock at the end does nothing.
  if (!mgr->is_read_locked() && !mgr->is_write_locked() &&
      !vyr_mrv_lock(true, &need_to_unlock, false)) {
    vyr_debug_msg("WARNING: Skipped reading asgn %s since unable to get read lock.",
                  mrv_get_variable_user_name(type));
    return nullptr;
  }
  MRV_MGR_INPUT_PARAMETERS params;
  params.set_variable_type(type);
  if (!vyr_default_arguments.empty()) vyr_add_default_arguments(&params);
  // No target or source is passed, so belonging to the global category alone decides which of the
  // two lookups is used.
  MRV_ASSIGNMENT* found = vyr_is_global_variable(type, nullptr, nullptr)
                              ? mgr->get_global_assignment_ptr(params)
                              : mgr->get_instance_assignment_ptr(params);
  vyr_mrv_unlock(true, need_to_unlock, false);
  return found;
}

// ---------------------------------------------------------------------------------------
// Writing.

void vyr_report_mrv_write_error(MRV_REVISION_MANAGER::ERROR_STATUS status, const char* name,
                                const char* source, const char* target, const char* value,
                                const char* entity_name, const char* section_id) {
  std::string reason;
  // The same status covers a name that is missing and one that should not be there; whether text
  // was given tells them apart. BAD_TARGET with target "clk" gives "Target is not required: clk",
  // and with an empty or null target "Target is required".
  auto required = [&reason](const char* given, const char* what) {
    reason = is_given(given) ? std::string(what) + " is not required: " + given
                             : std::string(what) + " is required";
  };
  // The two lock states are internal errors, because a caller has to hold the lock before it tries
  // to write. Their cases have no break and so depend on VYR_INTERNAL_ERROR not returning.
  switch (status) {
    case MRV_MANAGER::NOT_READ_LOCKED: VYR_INTERNAL_ERROR("status != MRV_MANAGER::NOT_READ_LOCKED");
    case MRV_MANAGER::NOT_WRITE_LOCKED:
      VYR_INTERNAL_ERROR("status != MRV_MANAGER::NOT_WRITE_LOCKED");
    case MRV_MANAGER::ILLEGAL_FREEFORM:
      reason = std::string("Illegal freeform: ") + text_or_empty(name);
      break;
    case MRV_MANAGER::BAD_ENTITY: required(entity_name, "Entity name"); break;
    case MRV_MANAGER::BAD_SECTION_ID: required(section_id, "Section id"); break;
    case MRV_MANAGER::BAD_TARGET: required(target, "Target"); break;
    case MRV_MANAGER::BAD_SOURCE: required(source, "Source"); break;
    case MRV_MANAGER::BAD_VALUE:
      reason = is_given(value) ? std::string("Illegal assignment value: ") + value
                               : "Assignment value is required";
      break;
    default: VYR_ASSERT(is_given(value)); reason = value;
  }
  vyr_debug_msg("%s",
                ("Illegal asgn: " + std::string(text_or_empty(name)) + " => " + reason).c_str());
}

// Stores one assignment under the write lock and returns whether the manager accepted it. A
// variable type is required unless the assignment is freeform and carries its own variable string.
// Nothing is committed to disk here; that is left to vyr_mrv_unlock with commit set.
bool vyr_write_assignment(MRV_VARIABLE_TYPE_ENUM type, const char* variable_string,
                          const char* source, const char* target, const char* value,
                          const char* entity_name, const char* section_id,
                          bool is_freeform_assignment, const VYR_ASGN_ARGUMENTS* arguments) {
  VYR_ASSERT(type != MRV_VARIABLE_TYPE_NONE ||
             (is_freeform_assignment && is_given(variable_string)));
  const char* name = is_freeform_assignment ? text_or_empty(variable_string)
                                            : mrv_get_variable_user_name(type);
  // The manager is picked by hand instead of through vyr_get_mrv_manager, because that function
  // asserts an open project, while a closed one is an ordinary false result here.
  MRV_MANAGER* mgr = vyr_wkr_mode ? vyr_mrv_manager : MRV_MANAGER::get_mrv_manager();
  VYR_ASSERT_TEXT(mgr != nullptr, "mrv_mgr != NULL");
  // The open-project test has to come first: vyr_mrv_lock reaches the manager through
  // vyr_get_mrv_manager, which would assert on a closed project.
  bool need_to_unlock = false;
  // A write that could not be made is a failure: a read-only project does not "save".
  if (!mgr->is_project_open() || !vyr_mrv_lock(false, &need_to_unlock, false)) {
    vyr_debug_msg("WARNING: Skipped writing asgn %s since unable to get write lock.", name);
    return false;
  }
  MRV_MGR_INPUT_PARAMETERS params;
  params.set_variable_type(type);
  params.set_variable_string(variable_string);
  params.set_from(source);
  params.set_to(target);
  params.set_value_string(value);
  params.set_entity_name(entity_name);
  params.set_section_identifier(section_id);
  if (arguments != nullptr) {
    // Tries each argument type in turn and passes on just those for which the caller's set has a
    // value.
    for (int a = 0; a < MRV_ARGUMENT_TYPE_MRV_MRV_LAST_ARGUMENT; ++a) {
      const MRV_ARGUMENT_TYPE_ENUM argument = static_cast<MRV_ARGUMENT_TYPE_ENUM>(a);
      const char* text = nullptr;
      if (arguments->get_argument_value(argument, &text)) params.add_argument(argument, text);
    }
  }
  // Freeform is checked first because such a write may carry no variable type. For the rest,
  // target and source take part in the choice: a variable that is both global and targeted is
  // stored as an instance assignment as soon as either is given.
  MRV_ASSIGNMENT* stored = is_freeform_assignment ? mgr->set_freeform_assignment(params)
                           : vyr_is_global_variable(type, target, source)
                               ? mgr->set_global_assignment(params)
                               : mgr->set_instance_assignment(params);
  const bool ok = stored != nullptr;
  if (!ok)
    vyr_report_mrv_write_error(mgr->get_last_error_status(), name, source, target, value,
                               entity_name, section_id);
  if (need_to_unlock && mgr->is_write_locked()) mgr->write_unlock(true);
  return ok;
}

// Walks from the section itself up through its parents and takes the name of the first source
// component it meets. With a null section, or no source component on the way up, the name is left
// empty.
void vyr_get_entity_name_of(VYR_SECTION* section, std::string* name) {
  VYR_ASSERT(name != 0);
  name->clear();
  for (VYR_SECTION* s = section; s != nullptr; s = s->get_parent()) {
    if (const VYR_SOURCE_COMPONENT* sc = dynamic_cast<const VYR_SOURCE_COMPONENT*>(s)) {
      sc->get_component_name_str(name);
      return;
    }
  }
}

// ---------------------------------------------------------------------------------------
// Settings-file mode.

void vyr_make_wkr_path(FIO_PATH& path) {
  // The extension text starts with a dot while path.extension() is compared without one, hence the
  // + 1. The extension is appended, never replaced: "a.vset" and "a.VSET" stay as they are,
  // "a.txt" becomes "a.txt.vset".
  const std::string ext = mrv_settings_file_extension();  // ".vset"
  if (gen_stricmp(path.extension().c_str(), ext.c_str() + 1) == 0) return;
  path = FIO_PATH(path.text() + ext);
}

// Modification time in nanoseconds, so 2 s and 5 ns give 2000000005. A null path or a failed
// status query gives 0, which makes a file that cannot be examined compare as older than any file
// with a positive time.
int64_t vyr_file_time(const char* path) {
  FIO_STAT st;
  if (path == nullptr || !FIO_FILE_SYSTEM::status(FIO_PATH(path), &st)) return 0;
  return st.modification_time * 1000000000 + st.modification_time_ns;
}

// Opens the settings file at path as a project of its own and redirects vyr_get_mrv_manager to it.
// For reading, the file has to exist. Call vyr_leave_settings_file_mode afterwards even if this
// returns false: a failed open leaves the new manager in place, and the next entry would then hit
// the assertion that there is none.
bool vyr_enter_settings_file_mode(bool for_read, const char* path) {
  MRV_MANAGER* process_mgr = MRV_MANAGER::get_mrv_manager();
  VYR_ASSERT_TEXT(process_mgr != nullptr, "mrv_mgr != NULL");
  VYR_ASSERT_TEXT(process_mgr->is_project_open(), "mrv_mgr->is_project_open()");
  FIO_PATH wkr(text_or_empty(path));
  vyr_make_wkr_path(wkr);
  const std::string full = wkr.absolute_fullpath();
  if (for_read) {
    if (!FIO_FILE_SYSTEM::exists(wkr)) return false;
    const char* original = process_mgr->get_active_revision_path();
    // An older settings file only causes a message; entering the mode goes on. The original is
    // named by its bare filename if it lies in the project directory, otherwise by its full path.
    if (vyr_file_time(full.c_str()) < vyr_file_time(original)) {
      FIO_PATH orig(FIO_PATH(original).absolute_fullpath());
      std::string project = FIO_PATH(process_mgr->get_project_path()).absolute_fullpath();
      bool same_dir = gen_stricmp(orig.get_directory().c_str(), project.c_str()) == 0;
      post_and_delete(vyr_msg_wkr_older_than_timestamp(
          full.c_str(), same_dir ? orig.get_filename().c_str() : orig.text().c_str()));
    }
  }
  // The mode does not nest: a second entry without leaving the first is an assertion failure.
  VYR_ASSERT_TEXT(!vyr_wkr_mode, "vyr_wkr_mode == false");
  VYR_ASSERT_TEXT(vyr_mrv_manager == nullptr, "vyr_mrv_manager == NULL");
  vyr_mrv_manager = new VYR_MRV_MANAGER();
  VYR_ASSERT(vyr_mrv_manager != nullptr);
  // Writes of the mode are committed explicitly; closing its manager stays quiet.
  vyr_mrv_manager->clear_state_flag(MRV_MANAGER::STATE_WARN_UNCOMMITTED_CLOSE);
  const FIO_PATH full_path(full);
  int status = vyr_mrv_manager->open_project(full_path.get_directory().c_str(),
                                             process_mgr->get_project_name(),
                                             full_path.get_filename().c_str(), false, true, true,
                                             !for_read, false);
  if (status != 0) return false;
  // Set only once the project is open, so vyr_get_mrv_manager never switches to a manager whose
  // open failed.
  vyr_wkr_mode = true;
  return true;
}

// Ends the mode and hands ok back unchanged, so a caller can return the result directly. When ok
// is false, the path is completed in the same way as on entry, so the message names the same file.
bool vyr_leave_settings_file_mode(bool for_read, const char* path, bool ok) {
  if (!ok) {
    FIO_PATH wkr(text_or_empty(path));
    vyr_make_wkr_path(wkr);
    const std::string full = wkr.absolute_fullpath();
    post_and_delete(for_read ? static_cast<MSG_BASE*>(vyr_msg_read_wkr_failed(full.c_str()))
                             : vyr_msg_write_wkr_failed(full.c_str()));
  }
  // Also works after an entry that failed early: without a manager there is nothing to close, and
  // a manager whose project did not open is deleted without a close.
  vyr_wkr_mode = false;
  if (vyr_mrv_manager != nullptr) {
    if (vyr_mrv_manager->is_project_open()) vyr_mrv_manager->close_project(false);
    delete vyr_mrv_manager;
    vyr_mrv_manager = nullptr;
  }
  return ok;
}

// ---------------------------------------------------------------------------------------
// Variable questions.

bool vyr_test_file_category_any(MRV_VARIABLE_TYPE_ENUM type,
                                MRV_FILE_CATEGORY_TARGET_TYPE_ENUM category) {
  if (type == MRV_VARIABLE_TYPE_NONE) return false;
  // The library query takes two flags; all four combinations are tried, so a match under any of
  // them counts.
  return mrv_test_file_category_target_type(type, category, false, false) ||
         mrv_test_file_category_target_type(type, category, false, true) ||
         mrv_test_file_category_target_type(type, category, true, false) ||
         mrv_test_file_category_target_type(type, category, true, true);
}

// With no target or source, membership in the global category is enough. Once either is given, a
// variable that also belongs to the targeted category is no longer treated as global.
bool vyr_is_global_variable(MRV_VARIABLE_TYPE_ENUM type, const char* target, const char* source) {
  if (type == MRV_VARIABLE_TYPE_NONE) return false;
  if (!vyr_test_file_category_any(type, MRV_FILE_CATEGORY_TARGET_TYPE_GLOBAL)) return false;
  if (is_given(target) || is_given(source))
    return !vyr_test_file_category_any(type, MRV_FILE_CATEGORY_TARGET_TYPE_TARGETED);
  return true;
}

MRV_FILE_TYPE_ENUM vyr_get_assignment_file_type(const MRV_ASSIGNMENT* asgn) {
  MRV_FILE_TYPE_ENUM file_type = MRV_FILE_TYPE_NONE;
  // Without an entity name, exactly one trait from GLOBAL to SIMULATOR must hold: a second match
  // trips the assertion in the loop, and no match trips the one after it. With an entity name,
  // only the entity trait is accepted.
  if (!is_given(asgn->get_entity_name())) {
    for (int trait = MRV_FILE_TYPE_GLOBAL; trait <= MRV_FILE_TYPE_SIMULATOR; ++trait) {
      if (!asgn->test_category_trait_of(trait)) continue;
      VYR_ASSERT_TEXT(file_type == MRV_FILE_TYPE_NONE, "file_type == MRV_FILE_TYPE_NONE");
      file_type = static_cast<MRV_FILE_TYPE_ENUM>(trait);
    }
  } else if (asgn->test_category_trait_of(MRV_FILE_TYPE_ENTITY)) {
    file_type = MRV_FILE_TYPE_ENTITY;
  }
  VYR_ASSERT_TEXT(file_type != MRV_FILE_TYPE_NONE, "file_type != MRV_FILE_TYPE_NONE");
  return file_type;
}

bool vyr_is_generic_section_type(MRV_SECTION_TYPE_ENUM s) {
  switch (s) {
    case MRV_SECTION_TYPE_PARAM_DEFAULTS:
    case MRV_SECTION_TYPE_OPTION_DEFAULTS:
    case MRV_SECTION_TYPE_EXTRA_DEFAULTS:
    case MRV_SECTION_TYPE_TIMING_DEFAULTS:
    case MRV_SECTION_TYPE_SIM_DEFAULTS:
    case MRV_SECTION_TYPE_BUILD_DEFAULTS:
    case MRV_SECTION_TYPE_INSTANCE_OPTIONS: return true;
    default: return false;
  }
}

// Works out the section an assignment belongs to. Untyped and freeform ones are settled at once by
// their entity name; for the rest, the sections the variable allows are narrowed by file type and
// by the presence of target and source, and generic sections then compete with specific ones.
MRV_SECTION_TYPE_ENUM vyr_get_assignment_section_type(const MRV_ASSIGNMENT* asgn) {
  MRV_VARIABLE_TYPE_ENUM type = asgn->get_type();
  if (type == MRV_VARIABLE_TYPE_NONE ||
      asgn->test_target_type_of(MRV_FILE_CATEGORY_TARGET_TYPE_FREEFORM)) {
    return asgn->test_target_type_of(MRV_FILE_CATEGORY_TARGET_TYPE_ENTITY) &&
                   is_given(asgn->get_entity_name())
               ? MRV_SECTION_TYPE_ENTITY_PARAMS
               : MRV_SECTION_TYPE_PARAM_DEFAULTS;
  }
  const bool has_target = is_given(asgn->get_target());
  const bool has_source = is_given(asgn->get_source());
  const MRV_FILE_TYPE_ENUM file_type = vyr_get_assignment_file_type(asgn);
  std::vector<MRV_SECTION_TYPE_ENUM> fitting, other;
  for (MRV_SECTION_TYPE_ENUM s : mrv_get_variable_section_types(type)) {
    bool takes_target = mrv_variable_takes_target(s, type);
    bool takes_src_dest = mrv_variable_takes_src_dest(s, type);
    // A section fits if what it takes matches what the assignment has. For one that takes only a
    // target, an assignment with a target fits; without a target the section goes into other,
    // which is used only if no section fits.
    bool fits = (takes_target && has_target) || (takes_src_dest && has_target && has_source) ||
                (!takes_target && !takes_src_dest && !has_target && !has_source);
    for (MRV_FILE_TYPE_ENUM f : mrv_get_section_file_types(s))
      if (f == file_type) (fits ? fitting : other).push_back(s);
  }
  const std::vector<MRV_SECTION_TYPE_ENUM>& possible_sects = fitting.empty() ? other : fitting;
  VYR_ASSERT(possible_sects.size() != 0);
  MRV_SECTION_TYPE_ENUM result = MRV_SECTION_TYPE_NONE;
  if (possible_sects.size() == 1) {
    result = possible_sects.front();
  } else {
    bool default_like = asgn->is_default_value() ||
                        (!is_given(asgn->get_section_identifier()) &&
                         asgn->test_target_type_of(MRV_FILE_CATEGORY_TARGET_TYPE_DEFAULT_LIKE));
    // A default-like assignment prefers the first generic section, even if a specific one was seen
    // before it. With CHIP and then PARAM_DEFAULTS possible, it gets PARAM_DEFAULTS, while any
    // other assignment gets CHIP. Two specific sections seen in one search are ambiguous and trip
    // the assertion.
    for (MRV_SECTION_TYPE_ENUM s : possible_sects) {
      if (!vyr_is_generic_section_type(s)) {
        VYR_ASSERT(result == MRV_SECTION_TYPE_NONE);
        result = s;
      } else if (default_like) {
        result = s;
        break;
      }
    }
    // Reached without a result when all candidates are generic and the assignment is not
    // default-like; the first candidate is then taken.
    if (result == MRV_SECTION_TYPE_NONE) result = possible_sects.front();
  }
  VYR_ASSERT(result != MRV_SECTION_TYPE_NONE);
  return result;
}

const char* vyr_value_type_name(MRV_VALUE_TYPE_ENUM value_type) {
  // Indexed by the enum value, so the order here has to follow MRV_VALUE_TYPE_ENUM, and a type
  // added after NODE needs both a new name and a new upper bound in the check below.
  static const char* const k_names[] = {"none", "bool", "string",    "filename", "int", "double",
                                        "enum", "time", "frequency", "location", "node"};
  if (value_type < 0 || value_type > MRV_VALUE_TYPE_NODE) return "none";
  return k_names[value_type];
}

// Passes if the library's value type for the variable is either of the two accepted ones. The
// error text mentions only expected, not also_allowed.
void vyr_check_value_type(MRV_VARIABLE_TYPE_ENUM variable, MRV_VALUE_TYPE_ENUM expected,
                          MRV_VALUE_TYPE_ENUM also_allowed) {
  MRV_VALUE_TYPE_ENUM actual = mrv_get_value_type(variable);
  if (actual == expected || actual == also_allowed) return;
  std::string text = std::string("Variable \"") + mrv_get_variable_user_name(variable) +
                     "\" was expected to take VALUE_TYPE=\"" + vyr_value_type_name(expected) +
                     "\" but got VALUE_TYPE=\"" + vyr_value_type_name(actual) + "\"";
  VYR_INTERNAL_ERROR(text.c_str());
}

// Only sets bits and never clears any, so the result is exact only for a set that starts out
// empty.
void vyr_init_section12_variable_bits(VYR_VARIABLE_BITSET* bits) {
  for (auto it = mrv_begin_const_iter_for_mrv_variable_type_enum();
       it != mrv_end_const_iter_for_mrv_variable_type_enum(); ++it)
    if (mrv_is_variable_allowed_in_section_type(*it, MRV_SECTION_TYPE_OPTION_DEFAULTS))
      bits->set(*it);
}

// ---------------------------------------------------------------------------------------
// Keywords and default arguments.

namespace {
const char* const k_keyword_strings[] = {"carry_chain",  "cascade_chain", "ignore", "lpm_hint",
                                         "manual",       "off",           "on",     "undefined",
                                         "lpm_pipeline", "latency"};
}

// Lower-cases each character so that spellings equal under VYR_KEYWORD_EQUAL get the same hash, as
// the map requires. "on" and "ON" both give 111 * 17 + 110 = 1997. The signed char cast makes
// bytes above 127 hash alike whether or not plain char is signed.
size_t VYR_KEYWORD_HASH::operator()(const char* text) const {
  size_t h = 0;
  for (const char* p = text; *p; ++p) {
    signed char c = static_cast<signed char>(gen_tolower(*p));
    h = h * 17 + static_cast<size_t>(static_cast<long>(c));
  }
  return h;
}

bool VYR_KEYWORD_EQUAL::operator()(const char* a, const char* b) const {
  return gen_stricmp(a, b) == 0;
}

void vyr_build_keyword_map() {
  const char* const* enum_strings = k_keyword_strings;
  vyr_keyword_map = new VYR_KEYWORD_MAP();
  // A keyword's value is its position plus one, so "carry_chain" maps to 1 and "latency" to 10.
  // Reordering the table changes these values, and the loop bound has to follow its length.
  for (int i = 0; i < 10; ++i) {
    VYR_ASSERT(enum_strings[i] != 0);
    vyr_keyword_map->emplace(enum_strings[i], i + 1);
  }
}

void vyr_destroy_keyword_map() {
  delete vyr_keyword_map;
  vyr_keyword_map = nullptr;
}

VYR_KEYWORD_MAP::const_iterator vyr_find_keyword(const VYR_KEYWORD_MAP* map, const char* keyword) {
  VYR_ASSERT(map != 0);
  // Null is answered before the lookup, because the hash reads through the pointer. It gives
  // end(), just as an unknown keyword does.
  if (keyword == nullptr) return map->end();
  return map->find(keyword);
}

void vyr_add_default_arguments(MRV_MGR_INPUT_PARAMETERS* params) {
  for (const auto& entry : vyr_default_arguments) {
    bool added = params->add_argument(entry.first, entry.second.c_str());
    VYR_ASSERT(added);
  }
}

// ---------------------------------------------------------------------------------------
// Debug file.

namespace {
std::mutex s_debug_file_mutex;
// Read and written only under s_debug_file_mutex. The setting is looked up once and remembered
// until vyr_debug_printf_reset returns the state to undecided.
int s_debug_file_state = 0;  // 0 undecided, 1 on, 2 off
}  // namespace

void vyr_debug_printf_reset() {
  std::lock_guard<std::mutex> g(s_debug_file_mutex);
  s_debug_file_state = 0;
}

// Appends one line to vyr.out if debug output is on. The first call after a reset decides the
// state and, if it is on, empties the file. The result tells whether output is on, not whether the
// line was written: a failed open still returns true. The mutex is held throughout, so lines from
// several threads do not mix.
bool vyr_debug_printf(const char* format, ...) {
  std::lock_guard<std::mutex> g(s_debug_file_mutex);
  if (s_debug_file_state == 0) {
    s_debug_file_state = cfg_is_on("vyr_output_debug_msg", false) ? 1 : 2;
    if (s_debug_file_state == 1) {
      if (FILE* f = std::fopen("vyr.out", "w")) std::fclose(f);
    }
  }
  if (s_debug_file_state != 1) return false;
  // A longer line is cut at the buffer's end.
  char line[4096];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  FILE* f = std::fopen("vyr.out", "a");
  if (f == nullptr) return true;
  std::fputs(line, f);
  std::fputc('\n', f);
  std::fclose(f);
  return true;
}
