// Name services: collection of the names marked DESTROY and of the schemas no surviving
// name uses, and the keeping collection that marks what observable names need.
#include <cinttypes>
#include <ctime>
#include <set>
#include <unordered_set>
#include <vector>

#include "pyr_heap/pyr_heap.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_asgn_sys.h"
#include "vyr_assert.h"
#include "vyr_comp_schema_sys.h"
#include "vyr_msgs_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_name_sweep.h"
#include "vyr_options_sys.h"
#include "vyr_src_comp_sys.h"

namespace {

typedef VYR_INSTANCE_NAME_FLAG FLAG;
typedef VYR_INSTANCE_SCHEMA SCHEMA;
typedef std::vector<ZRK_OC_ID, VYR_STL_ALLOCATOR<ZRK_OC_ID>> SCHEMA_ID_VEC;
typedef std::set<VYR_COMPONENT_SCHEMA*, std::less<VYR_COMPONENT_SCHEMA*>,
                 VYR_STL_ALLOCATOR<VYR_COMPONENT_SCHEMA*>>
    COMPONENT_SCHEMA_SET;
typedef std::unordered_set<const VYR_OPTION_TARGET*, std::hash<const VYR_OPTION_TARGET*>,
                           std::equal_to<const VYR_OPTION_TARGET*>,
                           VYR_STL_ALLOCATOR<const VYR_OPTION_TARGET*>>
    DELETED_SET;

typedef std::unordered_set<const VYR_INSTANCE_SCHEMA*, std::hash<const VYR_INSTANCE_SCHEMA*>,
                           std::equal_to<const VYR_INSTANCE_SCHEMA*>,
                           VYR_STL_ALLOCATOR<const VYR_INSTANCE_SCHEMA*>>
    SCHEMA_SET;

typedef std::unordered_set<VYR_INSTANCE_NAME*, std::hash<VYR_INSTANCE_NAME*>,
                           std::equal_to<VYR_INSTANCE_NAME*>, VYR_STL_ALLOCATOR<VYR_INSTANCE_NAME*>>
    PARENT_SET;

// Erases the map entries whose names are gone.
void drop_deleted_children(VYR_INSTANCE_NAME* parent) {
  VYR_MAP_OF_INSTANCE_NAME* children = parent->get_m_children();
  if (!children) return;
  for (VYR_NAME_ITERATOR pos = children->begin(); pos != children->end();) {
    VYR_NAME_ITERATOR here = pos;
    ++pos;
    if (*here == nullptr) children->erase(here);
  }
}

// The frees of the sweep, in the order that keeps the C library's merging of freed blocks
// cheap: a surviving parent's map drops the entries of its deleted children in one pass as
// soon as the sweep moves on to another parent's names, and the blocks freed so far are
// merged then, while they are still in the cache. A parent met again after its pass is done
// once more at the end.
class SWEEP_FREES {
 public:
  // Does the parents not done yet, after the last deletion.
  void finish_all() {
    finish();
    for (VYR_INSTANCE_NAME* parent : m_pending) drop_deleted_children(parent);
    m_pending.clear();
  }
  // A name was deleted; its surviving parent, when it has one, is noted.
  void deleted(VYR_INSTANCE_NAME* parent) {
    if (parent && parent != m_current) {
      finish();
      m_current = parent;
    }
    if (++m_since_merge >= kMergeAtMost) merge();
  }

 private:
  static constexpr uint32_t kMergeAtLeast = 64, kMergeAtMost = 1024;  // names between merges
  void merge() {
    mem_merge_freed();
    m_since_merge = 0;
  }
  void finish() {
    if (!m_current) return;
    if (m_dropped.insert(m_current).second) {
      drop_deleted_children(m_current);
      if (m_since_merge >= kMergeAtLeast) merge();
    } else {
      m_pending.insert(m_current);
    }
    m_current = nullptr;
  }
  PARENT_SET m_dropped, m_pending;
  VYR_INSTANCE_NAME* m_current = nullptr;
  uint32_t m_since_merge = 0;
};

// Unlinks a dying name from a parent that survives the sweep, so that its destructor leaves
// the parent's map alone; gives that parent, else null.
VYR_INSTANCE_NAME* detach_from_surviving_parent(VYR_INSTANCE_NAME* name) {
  VYR_INAME_TYPE kind = name->get_iname_type();
  if (kind != INAME_NORMAL && kind != INAME_GROUP && kind != INAME_AP_INST && kind != INAME_MEMBER)
    return nullptr;
  VYR_INSTANCE_NAME* parent = name->get_m_parent();
  if (!parent || parent->check_flag(FLAG::DESTROY) || parent->is_group()) return nullptr;
  if (kind == INAME_MEMBER)
    name->set_m_group(nullptr);  // a member's parent is its group's
  else
    name->set_m_parent(nullptr);
  return parent;
}

// Each surviving name drops the options whose source it outlived.
void drop_options_of_deleted_sources(VYR_INSTANCE_NAME* name, const DELETED_SET& deleted) {
  std::vector<VYR_OPTION*, VYR_STL_ALLOCATOR<VYR_OPTION*>> gone;
  for (auto i = name->begin_option(); i != name->end_option(); ++i)
    if (deleted.count((*i)->get_source())) gone.push_back(*i);
  for (VYR_OPTION* option : gone) {
    VYR_ASSIGNMENT* asgn = option->get_assignment();
    VYR_ASSERT_TEXT(asgn != nullptr, "asgn != 0");
    VYR_ASGN_INFO_MGR* mgr = asgn->get_mgr();
    VYR_ASSERT_TEXT(mgr, "m_mgr");
    VYR_ASSIGNMENT_INFO* ai = mgr->cache().get_const(asgn->get_info_id());
    VYR_ASSERT_TEXT(ai != nullptr, "ai != 0");
    name->erase_cache(ai->get_mrv_type(), option);
    asgn->destroy_option(option);
  }
}

// Keeps the list entries whose names still exist; true when an entry was dropped.
template <class SIZE, class GET>
bool live_ids(SIZE size, GET get, VYR_NAME_ID_VEC* ids) {
  uint64_t count = size();
  VYR_ASSERT_TEXT(count <= UINT32_MAX, "x <= UINT_MAX");
  for (uint32_t i = 0; i < count; ++i)
    if (VYR_INSTANCE_NAME* member = get(i)) ids->push_back(member->get_name_id());
  return ids->size() != count;
}

void prune_group_lists(VYR_INSTANCE_NAME* group) {
  VYR_NAME_ID_VEC excludes;
  if (live_ids([&] { return group->get_grp_exclude_size(); },
               [&](uint32_t i) { return group->get_grp_exclude(i); }, &excludes))
    group->set_grp_excludes(excludes);
  VYR_NAME_ID_VEC members;
  if (live_ids([&] { return group->get_grp_member_size(); },
               [&](uint32_t i) { return group->get_grp_member(i); }, &members))
    group->set_grp_members(members);
}

}  // namespace

void VYR_NAME_SWEEP::reset_schema(VYR_INSTANCE_SCHEMA* schema) {
  schema->clear_flag(SCHEMA::KEEP | SCHEMA::VISITED);
  schema->set_flag(SCHEMA::OWN_BY_NAME);
}

bool VYR_NAME_SWEEP::reset_schema_states(VYR_INAME_VEC* names) {
  bool caching = true;
  for (VYR_INSTANCE_NAME* name : *names) {
    if (!name) continue;
    if (name->m_dependent_level != 0) caching = false;
    if (SCHEMA* schema = name->get_schema()) reset_schema(schema);
  }
  return caching;
}

void VYR_NAME_SWEEP::report_keeping(uint32_t count, uint32_t removed, time_t start,
                                    uint64_t memory_before, const char* after) {
  vyr_debug_msg("total_names_before_garbage_collect: = %d, total after = %d names removed = %d %%",
                int(count), int(count - removed),
                count == 0 ? 0 : int(uint64_t(removed) * 100 / count));
  vyr_debug_msg("Spent %d secs in keep_obsv_name().", int(time(nullptr) - start));
  uint64_t memory_after = mem_get_process_totals().live_bytes;
  vyr_debug_msg("keep_obsv_name: : Total memory before: %" PRIu64 "%s%" PRIu64 ", delta: %" PRId64,
                memory_before, after, memory_after, int64_t(memory_after - memory_before));
}

bool VYR_NAME_SWEEP::is_macrofunction_name(const VYR_INSTANCE_NAME* name) {
  const SCHEMA* schema = name->get_schema();
  if (!schema || !schema->check_flag(SCHEMA::MACROFUNCTION_TYPE)) return false;
  const VYR_SOURCE_COMPONENT* component = schema->get_source_component();
  return component && component->is_macrofunction();
}

void VYR_AP_INST_NAME_SERVICE::garbage_collect() {
  uint32_t deleted =
      m_ap_inst ? garbage_collect_vector(m_ap_inst->get_name_vector(), false, nullptr) : 0;
  vyr_debug_msg("Garbage collected %u names", deleted);
}

void VYR_AP_INST_NAME_SERVICE::keep_obsv_names(VYR_INSTANCE_NAME_FLAG keep_mask) {
  if (!m_ap_inst) return;
  VYR_INAME_VEC* names = m_ap_inst->get_name_vector();
  if (keep_mask.m_flag == 0) {
    garbage_collect_vector(names, true, nullptr);
    return;
  }
  uint32_t mask = keep_mask.m_flag | FLAG::USER_ENTERED | FLAG::MACHINE;
  time_t start = time(nullptr);
  uint64_t memory_before = mem_get_process_totals().live_bytes;

  bool caching = true;
  uint32_t count = VYR_NAME_SWEEP::mark_kept_names(
      names, get_root(), get_tree(),
      [mask](VYR_INSTANCE_NAME* name) {
        return (name->get_flags().m_flag & mask) != 0 ||
               VYR_NAME_SWEEP::is_macrofunction_name(name);
      },
      &caching);

  uint32_t removed = garbage_collect_vector(names, false, &caching);
  VYR_NAME_SWEEP::report_keeping(count, removed, start, memory_before, ",  after: ");
}

uint32_t VYR_AP_INST_NAME_SERVICE::garbage_collect_vector(VYR_INAME_VEC* names, bool collect_all,
                                                          bool* caching_switch) {
  return VYR_NAME_SWEEP::sweep(m_ap_inst->get_ischema_mgr()->cache(), names, collect_all,
                               caching_switch);
}

uint32_t VYR_NAME_SWEEP::sweep(VYR_ISCHEMA_MGR::CACHE& store, VYR_INAME_VEC* names,
                               bool collect_all, const bool* caching_switch) {
  // The frees are counted once at the end: a count per free would order every one.
  MEM_COUNT_BATCH counting;
  COMPONENT_SCHEMA_SET components;
  SCHEMA_ID_VEC schema_ids;
  uint64_t empty = 0, names_deleted = 0, schemas_deleted = 0;
  auto delete_at = [&](size_t id) {
    delete (*names)[id];
    (*names)[id] = nullptr;
    ++names_deleted;
  };

  if (collect_all) {
    for (VYR_INSTANCE_NAME* name : *names) {
      if (!name) {
        ++empty;
        continue;
      }
      if (SCHEMA* schema = name->get_schema()) {
        VYR_NAME_SWEEP::reset_schema(schema);
        if (VYR_COMPONENT_SCHEMA* parent = schema->parent_component()) components.insert(parent);
      }
      name->set_m_parent(nullptr);
    }
    // Derived names go before what they derive from: synthesized names, members of
    // members, members, then the rest.
    for (size_t id = 0; id < names->size(); ++id) {
      VYR_INSTANCE_NAME* name = (*names)[id];
      if (!name) continue;
      if (SCHEMA* schema = name->get_schema(); schema && !schema->check_flag(SCHEMA::VISITED)) {
        schema->set_flag(SCHEMA::VISITED);
        schema_ids.push_back(schema->get_ischema_id());
      }
      VYR_INSTANCE_NAME* from = name->get_synthesized_from();
      if (from && from != name) delete_at(id);
    }
    for (size_t id = 0; id < names->size(); ++id) {
      VYR_INSTANCE_NAME* name = (*names)[id];
      if (name && name->get_m_group() && name->get_m_group()->get_m_group()) delete_at(id);
    }
    for (size_t id = 0; id < names->size(); ++id) {
      VYR_INSTANCE_NAME* name = (*names)[id];
      if (name && name->get_m_group()) delete_at(id);
    }
    for (size_t id = 0; id < names->size(); ++id)
      if ((*names)[id]) delete_at(id);
    for (VYR_COMPONENT_SCHEMA* component : components) component->garbage_collect();
    components.clear();
    for (ZRK_OC_ID id : schema_ids) {
      SCHEMA* schema = store.get_locked(id);
      VYR_ASSERT_TEXT(schema, "ischema");
      if (VYR_GROUP_INSTANCE_SCHEMA* group = schema->dynamic_cast_to_VYR_GROUP_INSTANCE_SCHEMA())
        group->garbage_collect();
      store.erase(id);
      store.unlock_slice(id.slice_number);
    }
    schemas_deleted = schema_ids.size();
    vyr_debug_msg("garbage_collect_all(vec size %" PRIu64 "): %" PRIu64 " empty slots, %" PRIu64
                  " names deleted, %" PRIu64 " schemas deleted",
                  uint64_t(names->size()), empty, names_deleted, schemas_deleted);
  } else {
    bool caching = caching_switch ? *caching_switch : reset_schema_states(names);
    // A dying name, with the place of its schema in schema_ids when the name put it there.
    struct DOOMED {
      VYR_INSTANCE_NAME* name;
      uint32_t schema_at;
    };
    constexpr uint32_t kNotFirst = UINT32_MAX;
    typedef std::vector<DOOMED, VYR_STL_ALLOCATOR<DOOMED>> BUCKET;
    std::vector<BUCKET, VYR_STL_ALLOCATOR<BUCKET>> buckets;
    // A dying name's schema goes right after the name, so that their blocks are freed
    // together, unless another name uses it, a group lists it or it is a group: those go in
    // the pass over the schemas below, as do all of them when slices may page out.
    bool schemas_with_names = store.get_caching_mode() == VYR_ISCHEMA_MGR::CACHE::NO_CACHING;
    SCHEMA_SET not_alone;
    for (VYR_INSTANCE_NAME* name : *names) {
      if (!name) {
        ++empty;
        continue;
      }
      SCHEMA* schema = name->get_schema();
      VYR_ASSERT_TEXT(schema != nullptr, "ischema != 0");
      uint32_t schema_at = kNotFirst;
      if (!schema->check_flag(SCHEMA::VISITED)) {
        schema->set_flag(SCHEMA::VISITED);
        VYR_ASSERT_TEXT(schema->check_flag(SCHEMA::OWN_BY_NAME),
                        "Unexpected.  Instance Schema not own by Name.");
        schema_at = uint32_t(schema_ids.size());
        schema_ids.push_back(schema->get_ischema_id());
        if (VYR_GROUP_INSTANCE_SCHEMA* group =
                schema->dynamic_cast_to_VYR_GROUP_INSTANCE_SCHEMA()) {
          VYR_ISCHEMA_VEC members;
          group->get_members(&members);
          not_alone.insert(members.begin(), members.end());
          not_alone.insert(group);
        }
      } else {
        not_alone.insert(schema);
      }
      if (VYR_COMPONENT_SCHEMA* parent = schema->parent_component()) components.insert(parent);
      if (!name->check_flag(FLAG::DESTROY)) {
        schema->set_flag(SCHEMA::KEEP);
        continue;
      }
      uint32_t level = name->get_dependent_level(false, caching);
      if (level >= buckets.size()) buckets.resize(size_t(level) + 1);
      buckets[level].push_back({name, schema_at});
    }
    size_t marked = 0;
    for (const BUCKET& bucket : buckets) marked += bucket.size();
    std::vector<const VYR_OPTION_TARGET*, VYR_STL_ALLOCATOR<const VYR_OPTION_TARGET*>> deleted;
    deleted.reserve(marked);
    SWEEP_FREES frees;
    for (size_t level = buckets.size(); level-- > 0;) {
      for (const DOOMED& doomed : buckets[level]) {
        VYR_INSTANCE_NAME* name = doomed.name;
        if (caching) name->m_dependent_level = 0;
        if (!name->check_flag(FLAG::DESTROY)) continue;
        VYR_INSTANCE_NAME* parent = detach_from_surviving_parent(name);
        deleted.push_back(name);
        delete_at(name->get_name_id());
        if (schemas_with_names && doomed.schema_at != kNotFirst) {
          ZRK_OC_ID& id = schema_ids[doomed.schema_at];
          SCHEMA* schema = store.find_resident(id);
          if (schema && !schema->check_flag(SCHEMA::KEEP) && !schema->parent_component() &&
              !not_alone.count(schema)) {
            store.erase(id);
            ++schemas_deleted;
            id = ZRK_OC_ID();
          }
        }
        frees.deleted(parent);
      }
      buckets[level] = BUCKET();
    }
    frees.finish_all();
    for (VYR_COMPONENT_SCHEMA* component : components) component->garbage_collect();
    // Pinned: a group's own collection unlocks slices, and an unpinned schema could be
    // paged out before its flags are edited.
    for (ZRK_OC_ID id : schema_ids) {
      if (id.is_none()) continue;
      SCHEMA* schema = store.get_locked(id);
      if (!schema) {
        store.unlock_slice(id.slice_number);
        continue;
      }
      if (VYR_GROUP_INSTANCE_SCHEMA* group = schema->dynamic_cast_to_VYR_GROUP_INSTANCE_SCHEMA())
        group->garbage_collect();
      if (schema->check_flag(SCHEMA::KEEP)) {
        schema->clear_flag(SCHEMA::VISITED | SCHEMA::OWN_BY_NAME);
      } else {
        store.erase(id);
        ++schemas_deleted;
      }
      store.unlock_slice(id.slice_number);
    }
    // The deleted names go in a hash set once a survivor has options to check.
    DELETED_SET deleted_set;
    for (VYR_INSTANCE_NAME* name : *names) {
      if (!name) continue;
      if (!deleted.empty() && name->has_options()) {
        if (deleted_set.empty()) deleted_set.insert(deleted.begin(), deleted.end());
        drop_options_of_deleted_sources(name, deleted_set);
      }
      if (name->is_group()) prune_group_lists(name);
    }
  }
  vyr_debug_msg("garbage_collect_vector(vec size %" PRIu64 "): %" PRIu64 " empty slots, %" PRIu64
                " names deleted,%" PRIu64 " schemas deleted",
                uint64_t(names->size()), empty, names_deleted, schemas_deleted);
  VYR_ASSERT_TEXT(names_deleted <= UINT32_MAX, "x <= UINT_MAX");
  return uint32_t(names_deleted);
}
