// The name manager's record caches, caching modes, disk, collection entry points and dump.
// The sweep itself is shared with the name services (vyr_name_sweep.h).
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <ctime>
#include <string>

#include "pyr_basics/pyr_basics.h"
#include "pyr_heap/pyr_heap.h"
#include "pyr_settings/pyr_settings.h"
#include "vyr_action_point_sys.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_assert.h"
#include "vyr_msgs_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_name_sweep.h"
#include "vyr_wildcard_mgr_sys.h"

namespace {

typedef VYR_INSTANCE_NAME_FLAG FLAG;

// Mode value that apply_mode stores but does not act on: no slice is unloaded and
// enforce_caching_mode is not called. report_mode accepts it as a known mode.
constexpr uint16_t kNoCaching = 65535;

const char* const kNotInitialized = "Name manager has not been initialized yet";

// Used by entry points that cannot work without a manager. garbage_collect_all does its own lookup
// instead, because there a missing manager just means there is nothing to collect.
VYR_NAME_MGR* checked_mgr() {
  VYR_NAME_MGR* mgr = vyr_get_current_name_mgr();
  VYR_ASSERT_TEXT(mgr != nullptr, kNotInitialized);
  return mgr;
}

bool object_cache_mode_enabled() {
  // The setting is read once, on the first call, and kept for the life of the process. Changing it
  // later has no effect on set_ischema_access_mode or set_name_info_access_mode, which return
  // without doing anything while it is off.
  static const bool enabled = cfg_is_on("vyr_enable_object_cache_mode", false);
  return enabled;
}

// The mode is stored first, then applied to what is already loaded. Mode 0 unloads the slices that
// nobody holds, kNoCaching leaves the cache as it is, and any other value is handed to
// enforce_caching_mode. With mode 0 and three slices whose lock counts are 0, 2 and 0, slices 0
// and 2 are unloaded and slice 1 stays. The loop counter is 32 bits wide, so it cannot wrap before
// it reaches slice_count even though slice numbers are 16 bits.
template <class CACHE>
void apply_mode(CACHE& cache, uint16_t mode) {
  cache.set_caching_mode(mode);
  if (mode == 0) {
    // A pinned slice stays: its objects are in use.
    for (uint32_t n = 0; n < cache.slice_count(); ++n)
      if (cache.slice(uint16_t(n)).m_locks == 0) cache.unload_slice(uint16_t(n));
  } else if (mode != kNoCaching) {
    cache.enforce_caching_mode();
  }
}

// An unlisted mode is only reported, not corrected: 500 produces the message and is still returned
// as 500, so callers see the value the cache really holds.
uint16_t report_mode(uint16_t mode) {
  if (mode != 0 && mode != 100 && mode != 1000 && mode != 10000 && mode != kNoCaching)
    vyr_debug_msg("Unknown cache mode encountered.");
  return mode;
}

// Names that carry DESTROY get no keep_obsv_name call of their own here, which is how a mark made
// earlier by mark_for_garbage_collection reaches the sweep. Empty slots are skipped, since
// unregistering leaves nulls in the vector.
void mark_surviving(VYR_INAME_VEC* names) {
  for (VYR_INSTANCE_NAME* name : *names)
    if (name && !name->check_flag(FLAG::DESTROY)) name->keep_obsv_name();
}

void clear_visited(VYR_INAME_VEC* names) {
  for (VYR_INSTANCE_NAME* name : *names)
    if (name) name->get_flags().clear_flag(FLAG::VISITED);
}

VYR_INAME_VEC* curr_vector_of(VYR_INAME_VEC* vector) {
  VYR_ASSERT_TEXT(vector != nullptr, "name_vector != 0");
  return vector;
}

std::string time_text() {
  time_t now = time(nullptr);
  char text[64] = "";
  struct tm parts;
  // localtime_r fills a local struct instead of the shared static buffer of localtime. If the
  // conversion fails, text keeps its initial empty string and the dump header simply has no time.
  if (localtime_r(&now, &parts)) strftime(text, sizeof text, "%a %b %d %H:%M:%S %Y", &parts);
  return text;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Records

VYR_NAME_INFO_MGR* vyr_get_name_info_mgr() {
  VYR_NAME_MGR* name_mgr = vyr_get_current_name_mgr();
  VYR_ASSERT_TEXT(name_mgr != nullptr, "name_mgr != 0");
  VYR_NAME_INFO_MGR* ni_mgr = name_mgr->get_name_info_mgr(nullptr);
  VYR_ASSERT_TEXT(ni_mgr != nullptr, "ni_mgr != 0");
  return ni_mgr;
}

// A none id means no record and gives null before any cache is looked up. With an instance the
// record comes from that instance's cache, otherwise from the current manager's, so an id must be
// used with the store that issued it.
VYR_NAME_INFO* VYR_NAME_MGR::get_name_info(ZRK_OC_ID id, VYR_ACTION_PT_INSTANCE* inst) {
  if (id.is_none()) return nullptr;
  VYR_NAME_INFO_MGR* ni_mgr = inst ? inst->get_name_info_mgr() : vyr_get_name_info_mgr();
  VYR_ASSERT_TEXT(ni_mgr != nullptr, "ni_mgr != 0");
  return ni_mgr->cache().get(id);
}

// The new record is handed to the cache and only its id is returned. Callers reach the record
// through get_name_info and end it with destroy_name_info.
ZRK_OC_ID VYR_NAME_MGR::create_name_info() {
  return vyr_get_name_info_mgr()->cache().insert(new VYR_NAME_INFO());
}

void VYR_NAME_MGR::destroy_name_info(ZRK_OC_ID id) { vyr_get_name_info_mgr()->cache().erase(id); }

VYR_ASSIGNMENT_INFO* VYR_NAME_MGR::get_asgn_info(ZRK_OC_ID id, VYR_ACTION_PT_INSTANCE* inst) {
  if (id.is_none()) return nullptr;
  VYR_ASGN_INFO_MGR* mgr = nullptr;
  if (inst) {
    mgr = inst->get_asgn_info_mgr();
  } else {
    VYR_NAME_MGR* nmgr = vyr_get_current_name_mgr();
    VYR_ASSERT_TEXT(nmgr != nullptr, "nmgr != 0");
    mgr = nmgr->get_asgn_info_mgr(nullptr);
  }
  VYR_ASSERT_TEXT(mgr != nullptr, "mgr != 0");
  return mgr->cache().get(id);
}

namespace {

// One assert covers both failures: with no current manager the store pointer is null as well.
VYR_ASGN_INFO_MGR* current_asgn_mgr() {
  VYR_NAME_MGR* nmgr = vyr_get_current_name_mgr();
  VYR_ASGN_INFO_MGR* asgn_mgr = nmgr ? nmgr->get_asgn_info_mgr(nullptr) : nullptr;
  VYR_ASSERT_TEXT(asgn_mgr != nullptr, "asgn_mgr != 0");
  return asgn_mgr;
}

}  // namespace

// The record is built with a pointer to the store it goes into, so the store is looked up once and
// used for both the constructor and the insert.
ZRK_OC_ID VYR_NAME_MGR::create_asgn_info(const char* parameter, MRV_VARIABLE_TYPE_ENUM type,
                                         const char* value, const char* source, const char* target,
                                         VYR_GEN_ENUM_FLAG<VYR_ASSIGNMENT::FLAG_ENUM> flags) {
  VYR_ASGN_INFO_MGR* asgn_mgr = current_asgn_mgr();
  return asgn_mgr->cache().insert(
      new VYR_ASSIGNMENT_INFO(parameter, type, value, source, target, flags.get_flags(), asgn_mgr));
}

void VYR_NAME_MGR::destroy_asgn_info(ZRK_OC_ID id) { current_asgn_mgr()->cache().erase(id); }

// ---------------------------------------------------------------------------------------
// Instance schemas

ZRK_OC_ID VYR_NAME_MGR::register_ischema(VYR_INSTANCE_SCHEMA* schema) {
  VYR_ISCHEMA_MGR* ischema_mgr = get_ischema_mgr(nullptr);
  VYR_ASSERT_TEXT(ischema_mgr != nullptr, "ischema_mgr != 0");
  ZRK_OC_ID id = ischema_mgr->cache().insert(schema);
  schema->set_ischema_id(id);
  return id;
}

// A null schema maps to a default id, while a schema that was not registered trips the assert. A
// registered schema therefore goes to its id here and back to its pointer through get_ischema.
ZRK_OC_ID VYR_NAME_MGR::get_ischema_id(const VYR_INSTANCE_SCHEMA* schema) {
  if (!schema) return ZRK_OC_ID();
  ZRK_OC_ID id = schema->get_ischema_id();
  VYR_ASSERT_TEXT(!id.is_none(), "Ischema ID was not set");
  return id;
}

VYR_INSTANCE_SCHEMA* VYR_NAME_MGR::get_ischema(ZRK_OC_ID id) {
  if (id.is_none()) return nullptr;
  VYR_ISCHEMA_MGR* ischema_mgr = checked_mgr()->get_ischema_mgr(nullptr);
  VYR_ASSERT_TEXT(ischema_mgr != nullptr, "ischema_mgr != 0");
  return ischema_mgr->cache().get(id);
}

// ---------------------------------------------------------------------------------------
// Caching modes and disk

namespace {

VYR_ISCHEMA_MGR* mode_ischema_mgr() {
  VYR_NAME_MGR* mgr = vyr_get_current_name_mgr();
  VYR_ASSERT_TEXT(mgr != nullptr, "mgr != 0");
  VYR_ISCHEMA_MGR* ischema_mgr = mgr->get_ischema_mgr(nullptr);
  VYR_ASSERT_TEXT(ischema_mgr != nullptr, "ischema_mgr != 0");
  return ischema_mgr;
}

VYR_NAME_INFO_MGR* mode_name_info_mgr() {
  VYR_NAME_MGR* mgr = vyr_get_current_name_mgr();
  VYR_ASSERT_TEXT(mgr != nullptr, "mgr != 0");
  VYR_NAME_INFO_MGR* ni_mgr = mgr->get_name_info_mgr(nullptr);
  VYR_ASSERT_TEXT(ni_mgr != nullptr, "ni_mgr != 0");
  return ni_mgr;
}

}  // namespace

void VYR_NAME_MGR::set_ischema_access_mode(uint16_t mode) {
  if (!object_cache_mode_enabled()) return;
  apply_mode(mode_ischema_mgr()->cache(), mode);
}

void VYR_NAME_MGR::set_name_info_access_mode(uint16_t mode) {
  if (!object_cache_mode_enabled()) return;
  apply_mode(mode_name_info_mgr()->cache(), mode);
}

uint16_t VYR_NAME_MGR::get_ischema_access_mode() {
  return report_mode(mode_ischema_mgr()->cache().get_caching_mode());
}

uint16_t VYR_NAME_MGR::get_name_info_access_mode() {
  return report_mode(mode_name_info_mgr()->cache().get_caching_mode());
}

void VYR_NAME_MGR::write_to_disk(VYR_NAME_MGR_OBJECT_TYPE) {
  static const int slice_limit_int = gen_atoi(cfg_get_value("vyr_oc_slice_limit").c_str());
  VYR_ASSERT_TEXT(slice_limit_int < USHRT_MAX, "slice_limit_int < USHRT_MAX");
  VYR_ASSERT_TEXT(vyr_get_current_name_mgr() != nullptr, "mgr != 0");
}

// Loads the whole cache of one object kind for the current manager. Each case returns by itself,
// so the error at the end is reached only by a type that has no case.
void VYR_NAME_MGR::read_from_disk(VYR_NAME_MGR_OBJECT_TYPE type) {
  vyr_debug_msg("VYR_NAME_MGR::read_from_disk().");
  VYR_NAME_MGR* mgr = vyr_get_current_name_mgr();
  VYR_ASSERT_TEXT(mgr != nullptr, "mgr != 0");
  switch (type) {
    case VYR_NAME_MGR_ISCHEMA_OBJECT: {
      VYR_ISCHEMA_MGR* ischema_mgr = mgr->get_ischema_mgr(nullptr);
      VYR_ASSERT_TEXT(ischema_mgr != nullptr, "ischema_mgr != 0");
      ischema_mgr->cache().read_all_from_disk();
      return;
    }
    case VYR_NAME_MGR_ASGN_INFO_OBJECT: {
      VYR_ASGN_INFO_MGR* asgn_info_mgr = mgr->get_asgn_info_mgr(nullptr);
      VYR_ASSERT_TEXT(asgn_info_mgr != nullptr, "asgn_info_mgr != 0");
      asgn_info_mgr->cache().read_all_from_disk();
      return;
    }
    case VYR_NAME_MGR_NAME_INFO_OBJECT: {
      VYR_NAME_INFO_MGR* name_info_mgr = mgr->get_name_info_mgr(nullptr);
      VYR_ASSERT_TEXT(name_info_mgr != nullptr, "name_info_mgr != 0");
      name_info_mgr->cache().read_all_from_disk();
      return;
    }
  }
  VYR_INTERNAL_ERROR("Unknown object type encounter.");
}

// ---------------------------------------------------------------------------------------
// Collection

namespace {

// The instance whose vector is `names`: the one records come from, else the service of a
// name of the vector.
VYR_ACTION_PT_INSTANCE* vector_owner(VYR_ACTION_PT_INSTANCE* record_inst, VYR_INAME_VEC* names) {
  if (record_inst && record_inst->get_name_vector() == names) return record_inst;
  for (VYR_INSTANCE_NAME* name : *names) {
    if (!name) continue;
    VYR_NAME_SERVICE* service = name->get_name_service();
    VYR_ACTION_PT_INSTANCE* inst = service ? service->get_ap_inst() : nullptr;
    if (inst && inst->get_name_vector() == names) return inst;
    // Only the first occupied slot is consulted. If its service does not lead back to this vector,
    // the search stops and the record instance is used, which may be null and then trips the
    // assert in sweep_with.
    break;
  }
  return record_inst;
}

uint32_t sweep_with(VYR_NAME_MGR* mgr, VYR_ACTION_PT_INSTANCE* owner, VYR_INAME_VEC* names,
                    bool collect_all, bool* caching) {
  VYR_ISCHEMA_MGR* ischema_mgr = owner ? mgr->get_ischema_mgr(owner) : nullptr;
  VYR_ASSERT_TEXT(ischema_mgr != nullptr, "ischema_mgr != 0");
  uint32_t deleted = VYR_NAME_SWEEP::sweep(ischema_mgr->cache(), names, collect_all, caching);
  // The match caches key names by address.
  if (deleted > 0) {
    // Two instances may hold such matches, the open one and the owner of the vector, and they need
    // not be the same. Both are cleared, but only when something was deleted, so a sweep that
    // removes nothing keeps the cached matches.
    if (VYR_CMP_ACTION_PT_INSTANCE* open = mgr->get_cap_inst()) open->clear_wcard_cache();
    if (VYR_CMP_ACTION_PT_INSTANCE* cap = dynamic_cast<VYR_CMP_ACTION_PT_INSTANCE*>(owner))
      cap->clear_wcard_cache();
  }
  return deleted;
}

}  // namespace

uint32_t VYR_NAME_MGR::garbage_collect_vector(VYR_INAME_VEC* names, bool collect_all,
                                              bool* caching) {
  VYR_NAME_MGR* mgr = checked_mgr();
  VYR_ASSERT_TEXT(names != nullptr, "name_vector != 0");
  return sweep_with(mgr, vector_owner(mgr->get_record_inst(), names), names, collect_all, caching);
}

// Marks first, then sweeps. VISITED is cleared from the names, the instance's root and action
// point tree names are kept explicitly even if they carry DESTROY, and then the names without
// DESTROY are kept. The schema states are reset last, just before the sweep that uses the
// resulting caching value.
void VYR_NAME_MGR::garbage_collect(VYR_ACTION_PT_INSTANCE* inst) {
  VYR_NAME_MGR* mgr = checked_mgr();
  VYR_INAME_VEC* names = curr_vector_of(mgr->m_curr_vector);
  clear_visited(names);
  VYR_NAME_SERVICE* service = inst ? inst->get_name_service() : nullptr;
  if (service) {
    if (VYR_INSTANCE_NAME* root = service->get_instance_name(inst->m_rooted_at_id))
      root->keep_obsv_name();
    if (VYR_INSTANCE_NAME* tree = service->get_instance_name(inst->m_action_pt_tree_id))
      tree->keep_obsv_name();
  }
  mark_surviving(names);
  bool caching = VYR_NAME_SWEEP::reset_schema_states(names);
  uint32_t deleted = mgr->garbage_collect_vector(names, false, &caching);
  // The wildcard manager hears of the collection only if names really went away.
  if (deleted > 0 && service) {
    if (VYR_WILDCARD_MANAGER* wildcards = service->get_wildcard_manager())
      wildcards->on_garbage_collect(inst);
  }
}

// Selects by component: names whose own schema has this schema as parent component are flagged
// DESTROY, then swept. No keep pass runs here, unlike in the other two overloads. A null schema
// matches names whose schema has no parent component.
void VYR_NAME_MGR::garbage_collect(VYR_ACTION_PT_INSTANCE*, VYR_COMPONENT_SCHEMA* schema) {
  VYR_NAME_MGR* mgr = checked_mgr();
  VYR_INAME_VEC* names = curr_vector_of(mgr->m_curr_vector);
  for (VYR_INSTANCE_NAME* name : *names) {
    if (!name) continue;
    VYR_INSTANCE_SCHEMA* own = name->get_schema();
    if (own && own->parent_component() == schema) name->get_flags().set_flag(FLAG::DESTROY);
  }
  bool caching = VYR_NAME_SWEEP::reset_schema_states(names);
  mgr->garbage_collect_vector(names, false, &caching);
}

// Same order as the instance overload, but the only name kept explicitly is the one the action
// point is rooted at. A null action point skips that step and still sweeps the current vector.
void VYR_NAME_MGR::garbage_collect(VYR_ACTION_POINT* action_point) {
  VYR_NAME_MGR* mgr = checked_mgr();
  VYR_INAME_VEC* names = curr_vector_of(mgr->m_curr_vector);
  clear_visited(names);
  if (VYR_INSTANCE_NAME* root = action_point ? action_point->get_m_rooted_at() : nullptr)
    root->keep_obsv_name();
  mark_surviving(names);
  bool caching = VYR_NAME_SWEEP::reset_schema_states(names);
  mgr->garbage_collect_vector(names, false, &caching);
}

void VYR_NAME_MGR::garbage_collect_all() {
  VYR_NAME_MGR* mgr = vyr_get_current_name_mgr();
  if (!mgr) return;
  // A full collection empties the current vector whatever the marks say, so it is asserted that
  // the manager is in state 0 and not in the middle of a switch to another vector.
  VYR_ASSERT_TEXT(mgr->m_state == 0,
                  "For garbage_collect_all, Name Mgr needs to be in normal state");
  mgr->garbage_collect_vector(curr_vector_of(mgr->m_curr_vector), true, nullptr);
}

// Collects the names of one instance whether or not it is the manager's current one. If it is open
// or its vector is already in use, that vector is swept in place; otherwise the manager is pointed
// at the instance for the duration of the sweep.
void VYR_NAME_MGR::garbage_collect_all_ap_inst(VYR_ACTION_PT_INSTANCE* inst) {
  VYR_NAME_MGR* mgr = checked_mgr();
  VYR_INAME_VEC* current = mgr->m_open_vector ? mgr->m_open_vector : mgr->m_curr_vector;
  if (inst == mgr->m_cap_inst || inst->get_name_vector() == current) {
    VYR_ASSERT_TEXT(current != nullptr, "name_vector != 0");
    sweep_with(mgr, vector_owner(inst, current), current, true, nullptr);
    return;
  }
  // Neither open nor current: the instance's vector becomes current for the sweep, which
  // uses the instance's own caches.
  struct RESTORE {
    VYR_NAME_MGR* saved;
    // Restoring in a destructor puts the saved state back on every way out of the function,
    // including an exception thrown by the sweep.
    ~RESTORE() { VYR_NAME_MGR::restore_mgr(saved); }
  } restore{save_mgr()};
  mgr->m_curr_vector = inst->get_name_vector();
  // The next id follows the last slot of the vector that was switched in: with 12 slots it becomes
  // 12.
  mgr->m_next_id = uint32_t(mgr->m_curr_vector->size());
  mgr->m_open_vector = nullptr;
  mgr->m_cap_inst = nullptr;
  mgr->m_state = 0;
  mgr->m_asgn_context = nullptr;
  sweep_with(mgr, inst, mgr->m_curr_vector, true, nullptr);
}

void VYR_NAME_MGR::keep_obsv_name(VYR_ACTION_PT_INSTANCE* inst, VYR_INSTANCE_NAME_FLAG flags,
                                  bool keep_till_synth_end) {
  VYR_NAME_MGR* mgr = checked_mgr();
  if (cfg_is_on("vyr_dump_keep_obsv_res", false)) mgr->dump();
  time_t start = time(nullptr);
  // Time and memory are sampled after the optional first dump and before marking, so the report
  // covers marking and sweeping but not the dumps.
  uint64_t memory_before = mem_get_process_totals().live_bytes;

  VYR_INAME_VEC* names = curr_vector_of(mgr->m_curr_vector);
  VYR_NAME_SERVICE* service = inst ? inst->get_name_service() : nullptr;
  VYR_INSTANCE_NAME* root = service ? service->get_instance_name(inst->m_rooted_at_id) : nullptr;
  VYR_INSTANCE_NAME* tree = service ? service->get_instance_name(inst->m_action_pt_tree_id)
                                    : nullptr;
  uint32_t mask = flags.m_flag | FLAG::USER_ENTERED | FLAG::MACHINE;
  if (keep_till_synth_end) mask |= FLAG::KEEP_TILL_SYNTH_END;
  // Tested on the caller's flags, because mask always has USER_ENTERED and MACHINE in it and so
  // cannot be zero. With no flags given, the predicate accepts each name it is asked about;
  // otherwise a name needs one bit of the mask or must be a macrofunction name.
  bool keep_all = flags.m_flag == 0;
  bool caching = true;
  uint32_t count = VYR_NAME_SWEEP::mark_kept_names(
      names, root, tree,
      [&](VYR_INSTANCE_NAME* name) {
        return keep_all || (name->get_flags().m_flag & mask) != 0 ||
               VYR_NAME_SWEEP::is_macrofunction_name(name);
      },
      &caching);
  uint32_t removed = mgr->garbage_collect_vector(names, false, &caching);

  VYR_NAME_SWEEP::report_keeping(count, removed, start, memory_before, ", after: ");
  if (cfg_is_on("vyr_dump_keep_obsv_res", false)) mgr->dump();
}

// ---------------------------------------------------------------------------------------
// Dump

void VYR_NAME_MGR::dump() {
  std::string file = cfg_get_value("vyr_name_mgr_dump_file");
  if (file.empty()) return;
  FILE* out = fopen(file.c_str(), "a");
  if (!out) {
    vyr_debug_msg("Cannot open name manager dump file %s.", file.c_str());
    return;
  }
  fprintf(out, "***** Dumping name manager 0x%" PRIxPTR " at %s *****\n", uintptr_t(this),
          time_text().c_str());
  fprintf(out, "name_id, iname_ptr, hpath, ref_count, seg_id\n");
  uint32_t count = 0, slots = 0;
  if (m_curr_vector) {
    slots = uint32_t(m_curr_vector->size());
    uint32_t segment = MEM_MANAGER::get_default_segment()->id();
    for (uint32_t i = 0; i < slots; ++i) {
      VYR_INSTANCE_NAME* name = (*m_curr_vector)[i];
      // Empty slots are left out of the listing but still counted in slots, so the closing line
      // shows how sparse the vector is: names in slots 0, 1 and 4 of a five-slot vector give "3
      // names in 5 slots".
      if (!name) continue;
      ++count;
      fprintf(out, "%d, 0x%" PRIxPTR ", %s, %d\n", int(i), uintptr_t(name),
              name->get_hierarchy_path().c_str(), int(segment));
    }
  }
  fprintf(out, "\n## %d names in %d slots\n", int(count), int(slots));
  fclose(out);
}
