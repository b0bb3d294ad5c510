// The name manager, the current assignment-record manager and the user-interface manager.
//
// Lock rules:
// 1. vyr_curr_vector_mutex is recursive; each open holds it once until its close, and an
//    instance's names, schemas and records are touched only inside an open.
// 2. Only the thread that opened closes; any other thread is an internal error.
// 3. Opens nest on one thread; save_mgr ... restore_mgr keeps the outer holds.
// 4. uninit with more than one open counted is an internal error (the opens stay: a
//    leftover hold would block every other thread).
// 5. init, uninit, save_mgr and restore_mgr hold the mutex while they work. The global
//    manager lives in static storage that is reset, never freed, and an open checks after
//    locking that the manager is initialised, so no waiting thread wakes in freed memory.
// 6. The compile-instance cache mutex comes first; vyr_name_mgr_mutex is independent.
// 7. The skip switch of the assignment targets is per thread: one thread's destruction of
//    an instance never clears another thread's assignment lists.
#include "vyr_name_mgr_sys.h"

#include <atomic>
#include <climits>
#include <memory>
#include <new>

#include "pyr_settings/pyr_settings.h"
#include "pyr_threads/pyr_threads.h"
#include "vyr_action_pt_inst_impl.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_assert.h"
#include "vyr_init_order.h"
#include "vyr_inst_name_impl.h"
#include "vyr_msgs_sys.h"
#include "vyr_name_info_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_options_sys.h"
#include "vyr_src_comp_sys.h"

// ---------------------------------------------------------------------------------------
// Renumbering of the name vector, root exchange, filtering, assignment collection, the link
// check, and the merge of a child's source files, file graph and partition digests.

#include <typeinfo>

#include "vyr_action_point_sys.h"
#include "vyr_clock_sys.h"
#include "vyr_file_deps_sys.h"
#include "vyr_section_sys.h"
#include "vyr_short_name_sys.h"
#include "vyr_source_file_sys.h"
#include "vyr_wildcard_mgr_sys.h"

namespace {

// Maps one name id to another. In compact_name_vector the key is the id before the renumbering; in
// the partition merge it is an id of the child instance and the value is an id of the top
// instance.
typedef ZRK_HASH_LITE<uint32_t, uint32_t> NAME_ID_MAP;

// Source-file flags merged specially.
const VYR_SOURCE_FILE::FLAG_ENUM kSfFlag8 = VYR_SOURCE_FILE::FLAG_ENUM(8);
const VYR_SOURCE_FILE::FLAG_ENUM kSfFlag11 = VYR_SOURCE_FILE::FLAG_ENUM(11);

// The children set of a name; group names keep none.
VYR_MAP_OF_INSTANCE_NAME* children_set(const VYR_INSTANCE_NAME* name) {
  return name->is_group() ? nullptr : name->get_m_children();
}

// Keeps the low 32 bits so that the value fits the unsigned x format of the traces. On a 64-bit
// platform two objects can therefore print alike; the number is for reading only.
unsigned trace_address(const void* p) {
  return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p));
}

// The mapped id of a present key, else the id itself.
uint32_t mapped_or_same(const NAME_ID_MAP* id_map, uint32_t id) {
  const uint32_t* found = id_map->lookup(id);
  return found ? *found : id;
}

// The mapped id of a present key, else 0 (the old id no longer names a name).
uint32_t mapped_or_none(const NAME_ID_MAP* id_map, uint32_t id) {
  // Id 0 stands for no name and is answered without a lookup, so a link that was empty before
  // stays empty.
  const uint32_t* found = id != 0 ? id_map->lookup(id) : nullptr;
  return found ? *found : 0;
}

// The body's synonym lists move to the new ids of their keys and entries; lists and
// entries of names no longer in the vector go.
void remap_synonym_table(VYR_ACTION_PT_INSTANCE_IMPL* body, const NAME_ID_MAP* id_map) {
  // A second table is filled instead of changing keys in place, because a new key may equal an old
  // key that has not been visited yet: with 5 going to 4 and 4 going to 3, moving 5 first would
  // land on the old list of 4.
  VYR_ACTION_PT_INSTANCE_IMPL::SYNONYM_TABLE remapped;
  for (auto it = body->m_id_to_synonyms.begin(); it != body->m_id_to_synonyms.end(); ++it) {
    VYR_NAME_ID_VEC* list = it->m_value;
    uint32_t key = mapped_or_none(id_map, it->m_key);
    if (list) {
      size_t kept = 0;
      for (uint32_t id : *list) {
        uint32_t new_id = mapped_or_none(id_map, id);
        // The list is closed up in place; the write position never passes the read position, so no
        // unread entry is overwritten. A list 4, 9, 6 with 4 going to 3, 9 gone and 6 going to 5
        // becomes 3, 5.
        if (new_id != 0) (*list)[kept++] = new_id;
      }
      list->resize(kept);
    }
    // A list whose key is gone, or that has no entries left, will not be in the new table, so it
    // is freed here; this is the last place that knows its pointer.
    if (key == 0 || !list || list->empty()) {
      VYR_ACTION_PT_INSTANCE_IMPL::vyr_delete_id_vector(list);
      continue;
    }
    remapped.insert(key, list);
  }
  body->m_id_to_synonyms = remapped;
}

// Library entries and hierarchy dependents of names no longer in the vector go, so that the
// remaps that follow find every key in the map.
void drop_unmapped_entries(VYR_ACTION_PT_INSTANCE_IMPL* body, const NAME_ID_MAP* id_map) {
  // The keys are gathered first and erased after the loop, because erasing an entry while an
  // iterator walks the same table could upset the walk. The vector is reused for the two
  // dependents tables below.
  std::vector<uint32_t> gone;
  auto& libraries = body->m_iname_library_map;
  for (auto it = libraries.begin(); it != libraries.end(); ++it) {
    if (!id_map->contains(it->m_key)) gone.push_back(it->m_key);
  }
  for (uint32_t id : gone) libraries.erase(id);

  VYR_FILE_DEPENDENCIES* graph = body->get_file_dependencies();
  gone.clear();
  for (auto it = graph->get_hier_dependents_begin_iter();
       it != graph->get_hier_dependents_end_iter(); ++it) {
    if (!id_map->contains(it->m_key)) gone.push_back(it->m_key);
  }
  for (uint32_t id : gone) graph->remove_dependent(id, nullptr);
  gone.clear();
  for (auto it = graph->get_secure_dependents_begin_iter();
       it != graph->get_secure_dependents_end_iter(); ++it) {
    if (!id_map->contains(it->m_key)) gone.push_back(it->m_key);
  }
  for (uint32_t id : gone) graph->remove_secure_dependent(id, nullptr);
}

// One hierarchy table of the graph: entries whose id changes move, all removals first.
void remap_hier_table(VYR_FILE_DEPENDENCIES* graph, bool secure, const NAME_ID_MAP* id_map) {
  // Entries are copied out, all of them are removed, and only then are they added under their new
  // ids. With 5 going to 4 and 7 going to 5, adding the files of 7 at 5 before the old entry of 5
  // is gone would mix the files of two names.
  ZRK_HASH<uint32_t, VYR_SOURCE_FILE_SET> moved(61);
  auto begin = secure ? graph->get_secure_dependents_begin_iter()
                      : graph->get_hier_dependents_begin_iter();
  auto end = secure ? graph->get_secure_dependents_end_iter()
                    : graph->get_hier_dependents_end_iter();
  for (auto it = begin; it != end; ++it) {
    // An entry whose key is missing from the map stays as it is. For an instance with a body,
    // compact_name_vector has removed such entries beforehand.
    const uint32_t* new_id = id_map->lookup(it->m_key);
    if (new_id && *new_id != it->m_key) moved.insert(it->m_key, it->m_value);
  }
  for (auto it = moved.begin(); it != moved.end(); ++it) {
    if (secure)
      graph->remove_secure_dependent(it->m_key, nullptr);
    else
      graph->remove_dependent(it->m_key, nullptr);
  }
  for (auto it = moved.begin(); it != moved.end(); ++it) {
    // The result is used without a test because only keys that the map contains were put into
    // moved.
    uint32_t new_id = *id_map->lookup(it->m_key);
    if (secure)
      graph->add_secure_dependent(new_id, it->m_value);
    else
      graph->add_dependent(new_id, it->m_value);
  }
  moved.clear();
}

// The top file of a child file through the file map.
VYR_SOURCE_FILE* mapped_file(const VYR_NAME_MGR::SOURCE_FILE_MAP* sf_map, VYR_SOURCE_FILE* old_sf,
                             const char* null_text) {
  // Both a null child file and a file that is not in the map are internal errors, each with its
  // own text, so the caller can rely on sf_map covering the files it passes in.
  VYR_ASSERT_TEXT(old_sf != nullptr, null_text);
  VYR_SOURCE_FILE* const* sf_iter = sf_map->lookup(old_sf);
  VYR_ASSERT_TEXT(sf_iter != nullptr, "sf_iter != end_sf_map");
  return *sf_iter;
}

// Every (name id, file set) entry of a child table into the top graph.
void merge_hier_table(VYR_FILE_DEPENDENCIES* target, VYR_FILE_DEPENDENCIES::HIER_ITERATOR begin,
                      VYR_FILE_DEPENDENCIES::HIER_ITERATOR end, bool secure,
                      const NAME_ID_MAP* id_map, const VYR_NAME_MGR::SOURCE_FILE_MAP* sf_map) {
  // Turns each child name id and each child file into its top counterpart before adding the pair.
  // The names are resolved with get_iname, which reads the vector open on the manager, so the top
  // instance has to be the open one here.
  for (auto it = begin; it != end; ++it) {
    const uint32_t* id_iter = id_map->lookup(it->m_key);
    VYR_ASSERT_TEXT(id_iter != nullptr, "id_iter != id_map->end()");
    VYR_INSTANCE_NAME* name = VYR_NAME_MGR::get_iname(*id_iter);
    VYR_SOURCE_FILE_SET files = it->m_value;
    for (VYR_SOURCE_FILE* old_sf : files) {
      VYR_SOURCE_FILE* new_sf = mapped_file(sf_map, old_sf, "old_sf");
      VYR_ASSERT_TEXT(new_sf != nullptr, "new_sf");
      if (secure)
        target->add_secure_dependent(name, new_sf);
      else
        target->add_dependent(name, new_sf);
    }
  }
}

VYR_INSTANCE_NAME* open_root(VYR_CMP_ACTION_PT_INSTANCE* inst) {
  VYR_INSTANCE_NAME* root = inst->get_rooted_at();
  VYR_ASSERT_TEXT(root != nullptr, "root");
  return root;
}

VYR_INSTANCE_SCHEMA* root_schema(VYR_CMP_ACTION_PT_INSTANCE* inst) {
  VYR_ASSERT_TEXT(inst != nullptr, "m_cap_inst");
  VYR_INSTANCE_SCHEMA* schema = open_root(inst)->get_schema();
  VYR_ASSERT_TEXT(schema != nullptr, "ri");
  return schema;
}

// Detaches the first child of a name (its parent link cleared when the id names a name);
// false when the name has no child.
bool detach_first_child(VYR_INSTANCE_NAME* parent, VYR_INSTANCE_NAME** child) {
  // The result tells whether an entry was removed, not whether a name was found. When the id names
  // nothing, child comes back null and the result is still true; loops that call this until it
  // returns false therefore empty the set even with such entries.
  VYR_MAP_OF_INSTANCE_NAME* children = children_set(parent);
  if (!children || children->begin() == children->end()) return false;
  VYR_NAME_ITERATOR first = parent->begin_child();
  // The id and the name are taken from the iterator before the erase, since the erase removes the
  // entry the iterator stands on.
  uint32_t id = first.get_id();
  *child = *first;
  children->erase(id);
  if (*child) (*child)->set_m_parent(nullptr);
  return true;
}

std::string short_path_of(const VYR_OPTION_TARGET* target) {
  const VYR_INSTANCE_NAME* name = target ? target->dynamic_cast_to_VYR_INSTANCE_NAME() : nullptr;
  return name ? name->get_short_hpath() : std::string(" NULL");
}

// The option traces of sanity_check for an assignment; the option, when given, is looked
// for in the assignment's list and must target the name.
void trace_assignment_options(const VYR_ASSIGNMENT* asgn, const VYR_OPTION* option,
                              const VYR_INSTANCE_NAME* name) {
  // Mismatches are written to the debug output and nothing is stopped. With a null option the
  // function only lists the options of the assignment, which is how sanity_check uses it for the
  // collected assignments.
  bool found = false;
  int index = 0;
  for (auto it = asgn->begin_generated_option(); it != asgn->end_generated_option(); ++it) {
    const VYR_OPTION* op = *it;
    VYR_ASSERT_TEXT(op != nullptr, "op");
    ++index;
    vyr_debug_msg("  ASGN_OPT %d: %x (%s -> %s)", index, trace_address(op),
                  short_path_of(op->get_source()).c_str(), short_path_of(op->get_target()).c_str());
    if (option && op == option) {
      found = true;
      if (op->get_target() != name)
        vyr_debug_msg("complex op target %x != %x", trace_address(op->get_target()),
                      trace_address(name));
    }
  }
  if (option && !found)
    vyr_debug_msg("asgn %x has %d opts, missing %x", trace_address(asgn),
                  int(asgn->generated_option_count()), trace_address(option));
}

void append_own_assignments(VYR_SECTION* section, VYR_ASGN_LIST* asgns) {
  for (auto it = section->begin_assignment(); it != section->end_assignment(); ++it) {
    VYR_ASSIGNMENT* a = *it;
    VYR_ASSERT_TEXT(a != nullptr, "a");
    asgns->push_back(a);
  }
}

}  // namespace

// Rewrites the ids a name stores through map and reports the parent id as it was before the
// mapping; the result says whether the name stores a parent id at all. With a parent id of 9 that
// maps to 7, the name holds 7 afterwards and parent_id gives 9, so a caller that wants the new id
// must map it once more.
template <class MAP>
bool VYR_NAME_MGR::remap_links(VYR_INSTANCE_NAME* name, const MAP& map, bool map_used,
                               uint32_t* parent_id) {
  static const VYR_INAME_UINT_DATA_MEMBER kinds[] = {UINT_SYN_FROM_ID, INT_PARENT_ID,
                                                     UINT_GROUP_ID};
  bool has_parent_id = false;
  *parent_id = 0;
  for (VYR_INAME_UINT_DATA_MEMBER kind : kinds) {
    uint32_t value = 0;
    if (!name->get_uint_data(kind, &value)) continue;
    if (kind == INT_PARENT_ID) {
      has_parent_id = true;
      *parent_id = value;
    }
    // Writing back an unchanged id changes nothing.
    if (value != 0 && map_used) {
      uint32_t mapped = map(value);
      if (mapped != value) name->set_uint_data(kind, mapped);
    }
  }
  // Ids inside a group's lists are rewritten even when map_used is false, which guards the three
  // single ids only.
  if (!name->is_group()) return has_parent_id;
  VYR_GROUP_INSTANCE_NAME* group = dynamic_cast<VYR_GROUP_INSTANCE_NAME*>(name);
  VYR_ASSERT_TEXT(group != nullptr, "group");
  VYR_NAME_ID_VEC excludes;
  // Both lists are built completely before either is set, so the group is read in its old state
  // throughout.
  for (size_t i = 0; i < group->m_excludes.size(); ++i)
    excludes.push_back(map(group->m_excludes[i]));
  VYR_NAME_ID_VEC members;
  for (size_t i = 0; i < group->m_members.size(); ++i) members.push_back(map(group->m_members[i]));
  group->set_grp_excludes(excludes);
  group->set_grp_members(members);
  return has_parent_id;
}

// Ids that the map lacks stay as they are, because the lookup falls back to the id itself. The old
// parent id that remap_links reports is not needed here.
void VYR_NAME_MGR::update_name_id_references(VYR_INSTANCE_NAME* name, const NAME_ID_MAP* id_map) {
  uint32_t parent_id = 0;
  remap_links(
      name, [id_map](uint32_t id) { return mapped_or_same(id_map, id); },
      id_map && id_map->size() != 0, &parent_id);
}

bool VYR_NAME_MGR::zel_merge_remap_names(VYR_INAME_VEC* names, const NAME_ID_MAP* id_map) {
  VYR_ASSERT_TEXT(names != nullptr, "child_names");
  VYR_ASSERT_TEXT(id_map != nullptr, "id_map");
  for (VYR_INSTANCE_NAME* name : *names) {
    if (!name) continue;
    update_name_id_references(name, id_map);
    // The sets still hold the old ids, so they are emptied rather than translated.
    // zel_merge_update_children fills them again from the parent links, which have just been
    // rewritten; between the two calls no name lists its children.
    if (VYR_MAP_OF_INSTANCE_NAME* children = children_set(name)) children->clear();
  }
  return true;
}

namespace {

// Puts a name into the children set its parent link names. Of two children of one key the
// later in the vector stays; the other keeps its parent link.
void place_child(VYR_INSTANCE_NAME* name) {
  VYR_INSTANCE_NAME* parent = nullptr;
  uint32_t parent_id = 0;
  // A name that stores a parent id has it cleared before the insertion, and the parent is looked
  // up by that id in the open vector. An id that is not 0 but names nothing is an internal error.
  // Names that store no such id give their parent directly.
  if (name->get_uint_data(INT_PARENT_ID, &parent_id)) {
    name->set_uint_data(INT_PARENT_ID, 0);
    if (parent_id != 0) {
      parent = VYR_NAME_MGR::get_iname(parent_id);
      VYR_ASSERT_TEXT(parent != nullptr, "parent");
    }
  } else {
    parent = name->get_m_parent();
  }
  // Ends here for a name without a parent and for the usual case in which no sibling has the same
  // key.
  if (!parent || parent->insert_child(name)) return;
  VYR_INSTANCE_NAME* same = parent->find_in_children(name);
  // The higher id wins whatever the order of the calls. With ids 12 and 20 under one key: if 20 is
  // in the set, 12 only gets its parent link back; if 12 is in the set, it is removed and 20 goes
  // in.
  if (same && same->get_name_id() > name->get_name_id()) {
    name->set_m_parent(parent);
    return;
  }
  if (same) parent->remove_child(same);
  parent->insert_child(name);
}

// The record of a normal name, which holds its parent link and children set; null for the
// other kinds.
VYR_NAME_INFO* normal_record(const VYR_INSTANCE_NAME* name) {
  // The exact type is compared, so an object of a class derived from the normal name does not
  // pass, as it would with a dynamic cast. The static cast below depends on this test. A name
  // without a service or without a record id also gives null.
  if (typeid(*name) != typeid(VYR_NORM_INSTANCE_NAME)) return nullptr;
  const VYR_NAME_SERVICE* service = name->get_name_service();
  ZRK_OC_ID id = static_cast<const VYR_NORM_INSTANCE_NAME*>(name)->get_name_info_id();
  return service && !id.is_none() ? service->get_name_info(id, false) : nullptr;
}

// Fetches ahead of a pass over a name vector: the name kFar slots ahead, the record of the
// one kMid ahead and, when asked, the children set of the one kNear ahead, which it keeps
// for the pass.
class NAME_PIPELINE {
 public:
  // Keeps a reference to the vector, not a copy, so the vector must outlive the pipeline. The
  // children sets are read only when sets is true; otherwise children_of has nothing useful to
  // return.
  NAME_PIPELINE(const VYR_INAME_VEC& names, bool sets) : m_names(names), m_with_sets(sets) {}

  // Called for each slot in order, before the slot is used.
  void advance(size_t i) {
    const size_t n = m_names.size();
    // The three distances form a chain: finding the record at 16 ahead reads the name that was
    // fetched at 24 ahead, and finding the children set at 8 ahead reads what the earlier two
    // steps brought in. At slot 0 the slots touched are 24, 16 and 8.
    if (i + kFar < n && m_names[i + kFar]) __builtin_prefetch(m_names[i + kFar]);
    if (i + kMid < n && m_names[i + kMid]) {
      if (VYR_NAME_INFO* record = normal_record(m_names[i + kMid])) __builtin_prefetch(record);
    }
    if (!m_with_sets) return;
    // The line below reaches slot i + 8 only, so the first call has to note slots 0 to 7 itself;
    // without it children_of would return null for them.
    if (i == 0) {
      for (size_t k = 0; k < kNear && k < n; ++k) note_set(k);
    }
    if (i + kNear < n) note_set(i + kNear);
  }
  // Valid for the slot of the last advance. Slot 20 is stored at index 4 during advance(12) and
  // replaced by slot 36 during advance(28), so the pointer survives until slot 20 is used.
  VYR_MAP_OF_INSTANCE_NAME* children_of(size_t i) const { return m_sets[i % kRing]; }

 private:
  static constexpr size_t kFar = 24, kMid = 16, kNear = 8, kRing = 16;
  static_assert(kRing > kNear, "a set is kept until its slot is used");

  void note_set(size_t k) {
    VYR_MAP_OF_INSTANCE_NAME* set = m_names[k] ? children_set(m_names[k]) : nullptr;
    if (set) __builtin_prefetch(set);
    m_sets[k % kRing] = set;
  }

  const VYR_INAME_VEC& m_names;
  const bool m_with_sets;
  VYR_MAP_OF_INSTANCE_NAME* m_sets[kRing] = {};
};

// Set bits of a word, without a library call on targets that lack the instruction.
inline uint32_t count_bits(uint64_t x) {
  // Adds up neighbouring bits in pairs, then in groups of four, then in bytes; the multiplication
  // sums the eight bytes into the top one. The low bits 1011 become the pair counts 1 and 2, then
  // 3. The sum is at most 64 and fits its byte.
  x -= (x >> 1) & 0x5555555555555555ull;
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0full;
  return uint32_t((x * 0x0101010101010101ull) >> 56);
}

// The slots of a name vector that hold a name: a bit per slot and, per word of bits, the count
// of names before it. A name's new id is its rank among them, counted from 1.
class KEPT_SLOTS {
 public:
  // Takes its picture of the vector once. Slots that are emptied or filled later do not change it,
  // which is why compact_name_vector can move the names while still asking for new ids.
  explicit KEPT_SLOTS(const VYR_INAME_VEC& names)
      : m_word_count((names.size() + 63) / 64), m_words(new WORD[m_word_count]) {
    const size_t n = names.size();
    for (size_t w = 0; w < m_word_count; ++w) {
      uint64_t bits = 0;
      // The last word may cover fewer than 64 slots: a vector of 65 slots has two words, and the
      // second looks at slot 64 only.
      size_t end = n < w * 64 + 64 ? n : w * 64 + 64;
      for (size_t i = w * 64; i < end; ++i) bits |= uint64_t(names[i] != nullptr) << (i % 64);
      // The running count is stored before the names of this word are added to it, so m_before
      // excludes the word itself.
      m_words[w] = WORD{bits, m_count};
      m_count += count_bits(bits);
    }
  }

  uint32_t count() const { return m_count; }
  // The new id of an old one, 0 for a gap or past the end.
  uint32_t new_id(size_t id) const {
    // With names in slots 1, 2 and 5, id 5 has two set bits below it in its word and nothing
    // before the word, so its new id is 3. Ids 3 and 4 give 0. The cost is one table access and
    // one bit count, whatever the size of the vector.
    size_t w = id / 64;
    if (w >= m_word_count) return 0;
    const WORD& word = m_words[w];
    uint64_t bit = uint64_t(1) << (id % 64);
    if (!(word.m_bits & bit)) return 0;
    return word.m_before + count_bits(word.m_bits & (bit - 1)) + 1;
  }
  // f(old id, new id) for each name, in slot order.
  template <class F>
  void for_each(F f) const {
    // Each round takes the lowest set bit and clears it, so the old ids come in rising order and
    // the counter gives the same ranks as new_id, without computing them anew.
    uint32_t next = 0;
    for (size_t w = 0; w < m_word_count; ++w) {
      for (uint64_t bits = m_words[w].m_bits; bits != 0; bits &= bits - 1)
        f(uint32_t(w * 64 + size_t(__builtin_ctzll(bits))), ++next);
    }
  }

 private:
  struct WORD {
    uint64_t m_bits;
    uint32_t m_before;
  };
  // Declared before m_words on purpose of initialisation: members are set up in the order of
  // declaration, and the array takes its size from this count.
  const size_t m_word_count;
  std::unique_ptr<WORD[]> m_words;
  uint32_t m_count = 0;
};

// The children sets after a renumbering, as clearing them and placing every name in vector
// order would leave them. Each name expects the set of the parent its link names; each set's
// ids are rewritten in place, entries whose name expects another set go, and only names no
// set holds then are placed. Its tables share one block, whose pages are touched only as
// they are written: by new id the new id of the parent each name expects (kNone, or kHeld
// once a set holds the name), then the sets met with the new id of the first name holding
// each.
class CHILDREN_RENUMBERING {
 public:
  // 0 can mark a missing parent because new ids are ranks counted from 1. The other value is the
  // largest 32-bit number and stands for a name that a set has already taken.
  static constexpr uint32_t kNone = 0;
  static constexpr uint32_t kHeld = UINT32_MAX;

  explicit CHILDREN_RENUMBERING(const KEPT_SLOTS& kept)
      : m_kept(kept), m_new_count(size_t(kept.count()) + 1) {
    // Room for two 32-bit tables, rounded up to whole pointers, followed by one pointer per id.
    // For 3 kept names with 8-byte pointers m_new_count is 4: the 32 bytes of the first two tables
    // take 4 words, the sets take 4 more, and m_sets begins at word 4.
    size_t words = (2 * m_new_count * sizeof(uint32_t) + sizeof(void*) - 1) / sizeof(void*) +
                   m_new_count;
    // The array is not initialised, so an entry has a meaning only after add has written it:
    // m_parents for the ids that were added, m_owners and m_sets below m_set_count.
    m_block.reset(new void*[words]);
    m_parents = reinterpret_cast<uint32_t*>(m_block.get());
    m_owners = m_parents + m_new_count;
    m_sets = reinterpret_cast<VYR_MAP_OF_INSTANCE_NAME**>(m_block.get()) + (words - m_new_count);
  }
  // A stop midway leaves no set marked.
  ~CHILDREN_RENUMBERING() { unmark(); }

  // The new id of an old one, or the id itself when it names no kept name.
  uint32_t map(uint32_t id) const {
    uint32_t to = m_kept.new_id(id);
    return to != 0 ? to : id;
  }

  // A name at its new id with its children set, and the new id of the parent its link names
  // (kNone without one).
  void add(VYR_MAP_OF_INSTANCE_NAME* set, uint32_t new_id, uint32_t parent) {
    // Several names may share one set. The mark makes sure that it is entered once, with the first
    // name that brought it as its owner. The mark is state inside the set itself, so it has to be
    // taken off again, by finish or by the destructor.
    if (set && !set->is_marked()) {
      set->set_marked(true);
      m_sets[m_set_count] = set;
      m_owners[m_set_count] = new_id;
      ++m_set_count;
    }
    m_parents[new_id] = parent;
  }

  // Renumbers the sets, places the names no set holds, and frees the tables.
  void finish(VYR_INAME_VEC* names) {
    // The callback looks up holders in this vector by their new ids, so finish may run only after
    // the names stand at their new slots and the vector has been resized.
    m_names = names;
    // The pass clears the marks.
    VYR_MAP_OF_INSTANCE_NAME::renumber_in_place(m_sets, m_set_count, &renumber, this);
    // The marks are gone by now, so the count is set to 0 and the destructor has nothing left to
    // unmark.
    m_set_count = 0;
    int merged = 0;
    for (size_t id = 0; id < names->size(); ++id) {
      VYR_INSTANCE_NAME* name = (*names)[id];
      if (!name) continue;
      ++merged;
      // The slot index is the new id here. Names that a set already holds are only counted; those
      // without a parent pass through place_child, which leaves them alone.
      if (m_parents[id] != kHeld) place_child(name);
    }
    vyr_debug_msg("Merged %d and discarded %d names", merged, 0);
    m_block.reset();
  }

 private:
  void unmark() {
    for (size_t k = 0; k < m_set_count; ++k) m_sets[k]->set_marked(false);
    m_set_count = 0;
  }
  // The new id of entry `old_id` of set `index`, which stays when that set is its parent's:
  // the name that first held the set, or another holder of a shared one. 0 when it goes.
  static uint32_t renumber(void* context, size_t index, uint32_t old_id) {
    // The signature is that of a plain callback, so the object comes back through the untyped
    // context pointer that finish passed in.
    CHILDREN_RENUMBERING* self = static_cast<CHILDREN_RENUMBERING*>(context);
    uint32_t id = self->m_kept.new_id(old_id);
    if (id == 0) return 0;
    uint32_t parent = self->m_parents[id];
    // A name already taken by a set is refused by the next one, so that a renumbered name ends up
    // in one set only. Names that expect no parent leave the set as well.
    if (parent == kNone || parent == kHeld) return 0;
    // A different owner does not settle the matter, because a shared set is entered under its
    // first holder alone. If names 4 and 7 share a set entered under 4, a child that expects 7
    // still stays, since the set of name 7 is this same set.
    if (parent != self->m_owners[index]) {
      VYR_INSTANCE_NAME* holder = parent < self->m_names->size() ? (*self->m_names)[parent]
                                                                 : nullptr;
      if (!holder || children_set(holder) != self->m_sets[index]) return 0;
    }
    self->m_parents[id] = kHeld;
    return id;
  }

  // Held by reference: the slots have to outlive this object. In compact_name_vector they are
  // declared first and therefore destroyed last.
  const KEPT_SLOTS& m_kept;
  const size_t m_new_count;
  std::unique_ptr<void*[]> m_block;
  uint32_t* m_parents = nullptr;
  uint32_t* m_owners = nullptr;
  VYR_MAP_OF_INSTANCE_NAME** m_sets = nullptr;
  size_t m_set_count = 0;
  const VYR_INAME_VEC* m_names = nullptr;
};

}  // namespace

// A name whose current id is a key of the map is counted as discarded and gets no place in a
// children set; it stays in the vector. With a null or empty map every name present is placed. The
// parents are found through get_iname, so the vector they belong to must be open.
bool VYR_NAME_MGR::zel_merge_update_children(VYR_INAME_VEC* names, const NAME_ID_MAP* id_map) {
  VYR_ASSERT_TEXT(names != nullptr, "child_names");
  bool use_map = id_map && id_map->size() != 0;
  int merged = 0;
  int discarded = 0;
  for (VYR_INSTANCE_NAME* name : *names) {
    if (!name) continue;
    if (use_map && id_map->contains(name->get_name_id())) {
      ++discarded;
      continue;
    }
    ++merged;
    place_child(name);
  }
  vyr_debug_msg("Merged %d and discarded %d names", merged, discarded);
  return true;
}

// Closes the gaps in the vector of the open instance and carries the new ids to whatever refers to
// a name by id. Names in slots 1, 3 and 4 end at 1, 2 and 3, the vector gets size 4, and id_map
// receives 1 to 1, 3 to 2 and 4 to 3. Order matters: names first, then children sets, then the
// tables of the instance body, the file graph, the two root ids and the caches.
bool VYR_NAME_MGR::compact_name_vector(NAME_ID_MAP* id_map) {
  bool debug = cfg_is_on("zel_vlt_debug", false);
  VYR_ASSERT_TEXT(id_map != nullptr, "id_map");
  VYR_NAME_MGR* mgr = vyr_get_current_name_mgr();
  VYR_ASSERT_TEXT(mgr != nullptr, "name_mgr");
  VYR_CMP_ACTION_PT_INSTANCE* cap = mgr->m_cap_inst;
  VYR_ASSERT_TEXT(cap != nullptr, "cap");
  VYR_ASSERT_TEXT(cap->get_name_info_mgr() != nullptr, "name_info_mgr");
  VYR_INAME_VEC* names = mgr->m_curr_vector;
  VYR_ASSERT_TEXT(names != nullptr, "nv");

  // An id map given with entries keeps the step by step form, which consults them.
  const bool in_place = id_map->size() == 0;
  const size_t old_count = names->size();
  // One pass over the slots finds the names and their new ids.
  const KEPT_SLOTS slots(*names);
  const uint32_t kept = slots.count();
  // assign_id raises this to one past the id it gave, so starting at 1 makes the loop below hand
  // out consecutive ids.
  mgr->m_next_id = 1;
  // The caller's map is filled in slot order in one pass: filling it between the names'
  // updates costs more than the pass. The step by step form needs it first; the other sizes
  // it once and fills it once the renumbering's tables are freed, so that it takes their
  // memory in place of fresh pages.
  auto fill_map = [&] {
    slots.for_each([id_map](uint32_t from, uint32_t to) { id_map->set(from, to); });
  };
  if (!in_place) fill_map();
  CHILDREN_RENUMBERING children(slots);
  // The vector closes its gaps in place: a name's new id is at most its old one, so every
  // slot a name moves to has been emptied before. The names, their records and their
  // children sets are scattered: each is fetched ahead.
  NAME_PIPELINE ahead(*names, in_place);
  auto dense = [&children](uint32_t id) { return children.map(id); };
  uint32_t renumbered = 0;
  for (size_t i = 0; i < old_count; ++i) {
    ahead.advance(i);
    VYR_INSTANCE_NAME* name = (*names)[i];
    if (!name) continue;
    (*names)[i] = nullptr;
    uint32_t new_id = mgr->m_next_id;
    // Checks that the registration of the name before this one took the id it was asked for; a
    // jump would break the match with the ranks in slots.
    VYR_ASSERT(new_id == ++renumbered);
    if (debug)
      vyr_debug_msg("Add mapping for %d to %d: %x", int(i), int(new_id), trace_address(name));
    mgr->assign_id(name, new_id);
    // The step by step form rewrites links and children sets after the loop, through the filled
    // map, and needs nothing more from this pass.
    if (!in_place) continue;
    uint32_t parent_id = 0;
    uint32_t parent = CHILDREN_RENUMBERING::kNone;
    if (VYR_NAME_INFO* record = normal_record(name)) {
      // A normal name's only id link is its parent's, in its record.
      parent_id = record->m_parent_id;
      if (parent_id != 0) {
        parent = slots.new_id(parent_id);
        // The record is written directly here, which skips the generic accessors of remap_links
        // for the common kind of name.
        if (parent != 0) record->m_parent_id = parent;
      }
    } else if (remap_links(name, dense, true, &parent_id) && parent_id != 0) {
      // remap_links has already written the new parent id into the name and reports the old one,
      // so the old id is translated here once more for the children pass.
      parent = slots.new_id(parent_id);
    }
    children.add(ahead.children_of(i), new_id, parent);
  }
  // Slot 0 belongs to no name, hence one slot more than there are names. With no names left the
  // vector becomes empty.
  names->resize(kept ? size_t(kept) + 1 : 0);
  if (in_place) {
    // The children sets depend on the names alone.
    children.finish(names);
    id_map->reserve(kept);
    fill_map();
  }

  VYR_ACTION_PT_INSTANCE_IMPL* body = cap->m_ap_inst_impl;
  if (body) {
    // Removal has to come first of the three. remap_synonym_table does its own dropping, so
    // synonym lists need no step here.
    drop_unmapped_entries(body, id_map);
    body->remap_name_ids(id_map);
    remap_synonym_table(body, id_map);
  }
  if (!in_place) {
    // This pair does in two passes what the in-place form has already done: rewrite the links and
    // empty the sets, then fill the sets from the links.
    mgr->zel_merge_remap_names(names, id_map);
    mgr->zel_merge_update_children(names, nullptr);
  }
  mgr->zel_remap_file_dependencies(id_map);

  // An id whose name is gone becomes 0 instead of keeping a number that now belongs to another
  // name.
  cap->m_action_pt_tree_id = mapped_or_none(id_map, cap->m_action_pt_tree_id);
  cap->m_rooted_at_id = mapped_or_none(id_map, cap->m_rooted_at_id);
  // These steps come last, when ids, links and children sets are final. The resolution cache is
  // cleared, the wildcard manager is told of the collection, and a short-name database that has
  // been set up is initialised from the instance again.
  if (VYR_NAME_SERVICE* service = cap->get_name_service()) {
    if (VYR_ASGN_RESOLUTION_CACHE* cache = service->get_asgn_cache()) cache->clear();
    if (VYR_WILDCARD_MANAGER* wildcards = service->get_wildcard_manager())
      wildcards->on_garbage_collect(cap);
  }
  cap->clear_wcard_cache();
  if (cap->m_short_name_db && cap->m_short_name_db->get_impl())
    cap->m_short_name_db->initialize(cap);

  if (debug) sanity_check();
  return true;
}

// Gives the open instance's root the source component of new_root and returns the id it had
// before. The caller keeps that id and passes it to zel_restore_root_source_component to undo the
// exchange. Both ids must be above 0; a new root without a schema counts as 0 and is an internal
// error.
uint32_t VYR_NAME_MGR::zel_set_root_source_component(VYR_INSTANCE_NAME* new_root) {
  VYR_ASSERT_TEXT(new_root != nullptr, "new_root");
  VYR_INSTANCE_SCHEMA* schema = root_schema(m_cap_inst);
  const VYR_INSTANCE_SCHEMA* new_schema = new_root->get_schema();
  uint32_t nid = new_schema ? new_schema->get_source_component_id() : 0;
  VYR_ASSERT_TEXT(nid > 0, "nid > 0");
  uint32_t rid = schema->get_source_component_id();
  VYR_ASSERT_TEXT(rid > 0, "rid > 0");
  schema->set_source_component_id(nid);
  return rid;
}

bool VYR_NAME_MGR::zel_restore_root_source_component(uint32_t id) {
  VYR_ASSERT_TEXT(id > 0, "id > 0");
  root_schema(m_cap_inst)->set_source_component_id(id);
  return true;
}

// The root stays the same object with the same id and only its children change: its own are
// detached, then those of new_root are moved over. Afterwards new_root has no children. The two
// must be different names, or the first loop would throw away what the second is to move.
bool VYR_NAME_MGR::zel_filter_names(VYR_INSTANCE_NAME* new_root) {
  VYR_ASSERT_TEXT(new_root != nullptr, "new_root");
  VYR_ASSERT_TEXT(m_cap_inst != nullptr, "cap");
  VYR_INSTANCE_NAME* root = open_root(m_cap_inst);
  VYR_ASSERT_TEXT(root != new_root, "root != new_root");
  VYR_INSTANCE_NAME* child = nullptr;
  // The work is in the condition: each call takes one child off, and the loop ends when the set is
  // empty. The detached names are not deleted here.
  while (detach_first_child(root, &child)) {
  }
  while (detach_first_child(new_root, &child)) {
    // An entry whose id names nothing has left the set of new_root but yields no name to insert.
    if (child) root->insert_child(child);
  }
  return true;
}

// A null inst means the instance open on this manager. The order of the result is clocks, chip,
// the instance with its subsections, then the source components with theirs. Clocks and the chip
// give their own assignments only. The list is appended to, not cleared, and nothing here removes
// duplicates.
void VYR_NAME_MGR::collect_all_assignments(VYR_CMP_ACTION_PT_INSTANCE* inst, VYR_ASGN_LIST* asgns) {
  VYR_ASSERT_TEXT(asgns != nullptr, "asgn_vec");
  if (!inst) inst = m_cap_inst;
  VYR_ASSERT_TEXT(inst != nullptr, "cap");
  for (VYR_SECTION* section : *inst->get_clocks()) {
    VYR_ASSERT_TEXT(section != nullptr, "section");
    collect_assignments_from_section(section, asgns);
  }
  // An instance without a chip has nothing to give here.
  if (VYR_CHIP* chip = inst->get_chip()) collect_assignments_from_section(chip, asgns);
  collect_assignments_from_top_section(inst, asgns);
  if (VYR_SOURCE_COMPONENT_COL* components = inst->get_source_components()) {
    for (auto it = components->begin(); it != components->end(); ++it) {
      VYR_SOURCE_COMPONENT* sc = *it;
      VYR_ASSERT_TEXT(sc != nullptr, "sc");
      collect_assignments_from_top_section(sc, asgns);
    }
  }
}

void VYR_NAME_MGR::collect_assignments_from_top_section(VYR_SECTION* section,
                                                        VYR_ASGN_LIST* asgns) {
  VYR_ASSERT_TEXT(section != nullptr, "s");
  VYR_ASSERT_TEXT(asgns != nullptr, "asgn_vec");
  append_own_assignments(section, asgns);
  // Goes one level down: the assignments of the section, then those of its direct subsections.
  // Sections below these are not visited.
  for (auto col = section->begin_sections(); col != section->end_sections(); ++col) {
    VYR_SECTION_COL* section_col = *col;
    VYR_ASSERT_TEXT(section_col != nullptr, "section_col");
    for (VYR_SECTION* ss : *section_col) {
      VYR_ASSERT_TEXT(ss != nullptr, "ss");
      append_own_assignments(ss, asgns);
    }
  }
}

void VYR_NAME_MGR::collect_assignments_from_section(VYR_SECTION* section, VYR_ASGN_LIST* asgns) {
  VYR_ASSERT_TEXT(section != nullptr, "s");
  VYR_ASSERT_TEXT(asgns != nullptr, "asgn_vec");
  append_own_assignments(section, asgns);
}

// Checks the open instance after a compaction or a merge. Broken links are reported as debug lines
// and do not stop the walk, while a missing option, assignment or schema is an internal error. The
// result is true whenever the function returns, so it says nothing about what was reported.
bool VYR_NAME_MGR::sanity_check() {
  VYR_NAME_MGR* mgr = vyr_get_current_name_mgr();
  VYR_ASSERT_TEXT(mgr != nullptr, "name_mgr");
  VYR_CMP_ACTION_PT_INSTANCE* cap = mgr->m_cap_inst;
  VYR_ASSERT_TEXT(cap != nullptr, "cap");
  VYR_ISCHEMA_MGR* top_si = cap->get_ischema_mgr();
  VYR_ASSERT_TEXT(top_si != nullptr, "top_si");
  vyr_debug_msg("SANITY CHECK: %d %d", int(cap->m_action_pt_tree_id), int(cap->m_rooted_at_id));
  VYR_NAME_SERVICE* service = cap->get_name_service();
  for (uint32_t id = 0, n = mgr->get_next_iname_id(); id < n; ++id) {
    // Id 0 and the gaps in the vector give null and are passed over.
    VYR_INSTANCE_NAME* name = get_iname(id);
    if (!name) continue;
    std::string path = name->get_hierarchy_path();
    VYR_INSTANCE_NAME* parent = name->get_parent();
    VYR_INSTANCE_NAME* m_parent = name->get_m_parent();
    vyr_debug_msg("FINAL NAME: %x: %d: %s (%d %d)", trace_address(name), int(id), path.c_str(),
                  parent ? int(parent->get_name_id()) : 0,
                  m_parent ? int(m_parent->get_name_id()) : 0);
    if (VYR_MAP_OF_INSTANCE_NAME* children = children_set(name)) {
      for (auto it = children->begin(); it != children->end(); ++it) {
        uint32_t child_id = it.get_id();
        VYR_INSTANCE_NAME* child = service ? service->get_instance_name(child_id) : nullptr;
        if (!child) {
          vyr_debug_msg("%s has a null child %d!", path.c_str(), int(child_id));
        } else if (child->get_parent() != name) {
          vyr_debug_msg("Child parent link broken: %d (%s)", int(child_id),
                        child->get_hierarchy_path().c_str());
        }
      }
    }
    if (parent) {
      VYR_MAP_OF_INSTANCE_NAME* siblings = children_set(parent);
      if (!siblings || siblings->find(name->get_name_id()) == siblings->end())
        vyr_debug_msg("Parent %d doesn't recognize child %d", int(parent->get_name_id()),
                      int(name->get_name_id()));
    }
    for (auto it = name->begin_option(); it != name->end_option(); ++it) {
      const VYR_OPTION* option = *it;
      VYR_ASSERT_TEXT(option != nullptr, "option");
      const VYR_ASSIGNMENT* asgn = option->get_assignment();
      VYR_ASSERT_TEXT(asgn != 0, "asgn != 0");
      vyr_debug_msg("  ASGN %x: %d (%x)", trace_address(asgn),
                    int(asgn->read_info()->get_mrv_type()), trace_address(option));
      if (option->get_target() != name)
        vyr_debug_msg("simple op target %x != %x", trace_address(option->get_target()),
                      trace_address(name));
      trace_assignment_options(asgn, option, name);
    }
    const VYR_INSTANCE_SCHEMA* is = name->get_schema();
    VYR_ASSERT_TEXT(is != nullptr, "is");
    ZRK_OC_ID is_id = is->get_ischema_id();
    // Compares addresses: the id stored in the schema has to lead back to the same object in the
    // cache of the open instance, so a schema that belongs to another instance is caught here.
    VYR_ASSERT_TEXT(is == top_si->cache().get(is_id), "is == top_si->get(is_id)");
  }
  VYR_ASGN_LIST asgns;
  mgr->collect_all_assignments(cap, &asgns);
  for (const VYR_ASSIGNMENT* asgn : asgns) {
    std::string value;
    std::string target;
    const VYR_ASSIGNMENT_INFO* info = asgn->read_info();
    vyr_debug_msg("ASGN %x: %d = %s : %s : %x", trace_address(asgn), int(info->get_mrv_type()),
                  asgn->get_value_str(value).c_str(), asgn->get_target_str(target).c_str(),
                  trace_address(asgn->get_section()));
    trace_assignment_options(asgn, nullptr, nullptr);
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// A child's source files, file graph and partition digests

bool VYR_NAME_MGR::zel_merge_child_source_files(VYR_CMP_ACTION_PT_INSTANCE* child_cap,
                                                SOURCE_FILE_MAP* sf_map,
                                                bool is_lower_level_import) {
  VYR_ASSERT_TEXT(child_cap != nullptr, "child_cap");
  VYR_ASSERT_TEXT(sf_map != nullptr, "sf_map");
  VYR_ASSERT_TEXT(m_cap_inst != nullptr, "m_cap_inst");
  // Finds or makes one top file for each child file it takes and records the pair in sf_map. The
  // file is matched by name and library together, so two files of one name in different libraries
  // stay apart. The merge of the dependencies relies on this map.
  for (VYR_SOURCE_FILE* sf : child_cap->m_source_files) {
    const std::string name = sf->get_filename();
    // A lower-level import takes a file only if flag 8 is set or its type is 11 or 12. The others
    // are passed over and get no entry in sf_map.
    if (is_lower_level_import && !sf->test_flag(kSfFlag8)) {
      VYR_SOURCE_FILE::TYPE type = VYR_SOURCE_FILE::fio_type_to_vyr_type(sf->get_fio_type());
      if (type != 11 && type != 12) continue;
    }
    const char* library = sf->get_library();
    VYR_SOURCE_FILE* top = m_cap_inst->find_source_file(name, library);
    if (!top) {
      vyr_debug_msg("Adding source file %s", name.c_str());
      // A file the top lacks is made as a copy of the child's attributes, one by one, so an
      // attribute added to the source-file class later has to be copied here too.
      top = m_cap_inst->create_source_file(name, sf->get_fio_type());
      top->set_library(library);
      top->set_fio_user_type(sf->get_fio_user_type());
      top->adopt_flag(*sf);
      top->clear_flag(kSfFlag11);
      top->set_analyze_date(sf->get_analyze_date());
      // The largest value of a signed 32-bit int is written instead of the child's own order,
      // which counts within the child only.
      top->set_analyze_order(2147483647);
      std::string digest;
      sf->get_md5_digest(&digest);
      top->set_md5_digest(digest);
      top->set_trellin_core_id(sf->get_trellin_core_id());
      top->set_trellin_source_core_ids(sf->get_trellin_source_core_ids());
    }
    // The two flags are joined in opposite ways. Flag 11 survives only if both files have it,
    // since any difference clears it; flag 8 is set if either file has it, since any difference
    // sets it.
    if (top->test_flag(kSfFlag11) != sf->test_flag(kSfFlag11)) top->clear_flag(kSfFlag11);
    if (top->test_flag(kSfFlag8) != sf->test_flag(kSfFlag8)) top->set_flag(kSfFlag8);
    sf_map->set(sf, top);
  }
  return true;
}

// Runs after the names and the source files have been merged, because it translates ids through
// id_map and files through sf_map. A lower-level import takes only the secure table; the plain
// hierarchy table and the links between files are left out.
bool VYR_NAME_MGR::zel_merge_child_file_dependencies(VYR_CMP_ACTION_PT_INSTANCE* child_cap,
                                                     const NAME_ID_MAP* id_map,
                                                     const SOURCE_FILE_MAP* sf_map,
                                                     bool is_lower_level_import) {
  VYR_ASSERT_TEXT(child_cap != nullptr, "child_cap");
  VYR_ASSERT_TEXT(id_map != nullptr, "id_map");
  VYR_ASSERT_TEXT(sf_map != nullptr, "sf_map");
  VYR_ASSERT_TEXT(m_cap_inst != nullptr, "m_cap_inst");
  VYR_FILE_DEPENDENCIES* source = child_cap->get_file_dependencies();
  VYR_FILE_DEPENDENCIES* target = m_cap_inst->get_file_dependencies();
  if (!is_lower_level_import)
    merge_hier_table(target, source->get_hier_dependents_begin_iter(),
                     source->get_hier_dependents_end_iter(), false, id_map, sf_map);
  merge_hier_table(target, source->get_secure_dependents_begin_iter(),
                   source->get_secure_dependents_end_iter(), true, id_map, sf_map);
  if (is_lower_level_import) return true;
  for (auto it = source->get_fwd_dependents_begin_iter();
       it != source->get_fwd_dependents_end_iter(); ++it) {
    // Both ends of a link between files are child objects, so both are replaced before the link is
    // added to the top graph.
    VYR_SOURCE_FILE* nsf1 = mapped_file(sf_map, it->m_key, "osf1");
    VYR_ASSERT_TEXT(nsf1 != nullptr, "nsf1");
    VYR_SOURCE_FILE_SET files = it->m_value;
    for (VYR_SOURCE_FILE* old_sf : files) {
      VYR_SOURCE_FILE* new_sf = mapped_file(sf_map, old_sf, "old_sf");
      VYR_ASSERT_TEXT(new_sf != nullptr, "new_sf");
      target->add_dependent(nsf1, new_sf);
    }
  }
  return true;
}

bool VYR_NAME_MGR::zel_merge_child_partition_md5(VYR_CMP_ACTION_PT_INSTANCE* child_cap) {
  VYR_ASSERT_TEXT(child_cap != nullptr, "child_cap");
  VYR_ASSERT_TEXT(m_cap_inst != nullptr, "m_cap_inst");
  // The two stages are handled alike, and a stage for which the child has no table is passed over.
  // The entries are keyed by text, so they need no translation of name ids.
  for (VYR_PARTITION_STAGE stage : {VYR_PARTITION_POST_MAP, VYR_PARTITION_POST_FIT}) {
    VYR_PARTITION_MD5_TABLE* table = child_cap->get_raw_partition_md5(stage);
    if (!table) continue;
    for (auto it = table->begin(); it != table->end(); ++it)
      m_cap_inst->set_partition_md5(stage, it->m_key.c_str(), it->m_value);
  }
  return true;
}

// Only the two tables keyed by name id change. The links from file to file contain no name ids and
// are left as they are.
bool VYR_NAME_MGR::zel_remap_file_dependencies(const NAME_ID_MAP* id_map) {
  VYR_ASSERT_TEXT(id_map != nullptr, "id_map");
  VYR_ASSERT_TEXT(m_cap_inst != nullptr, "cap");
  VYR_FILE_DEPENDENCIES* graph = m_cap_inst->get_file_dependencies();
  remap_hier_table(graph, false, id_map);
  remap_hier_table(graph, true, id_map);
  return true;
}

// End of the renumbering and merge-support block.

// Renumbering map, then the two mutexes, in load order.
VYR_NAME_MGR::ID_MAP VYR_NAME_MGR::global_id_to_local_id_map VYR_INIT_PRIORITY(VYR_INIT_GLOBALS);
TH_RECURSIVE_MUTEX vyr_curr_vector_mutex VYR_INIT_PRIORITY(VYR_INIT_GLOBALS);
TH_MUTEX vyr_name_mgr_mutex VYR_INIT_PRIORITY(VYR_INIT_GLOBALS);

bool VYR_NAME_MGR::renumber_name_ids = false;
// The first id handed out by get_normalized_vyr_name_id is 2, and reset_id_map returns to the same
// start.
uint32_t VYR_NAME_MGR::tmp_name_id_counter = 2;

namespace {

typedef TH_SCOPED_LOCK<TH_RECURSIVE_MUTEX> VECTOR_LOCK;

// The global manager: null, or the object in g_storage.
std::atomic<VYR_NAME_MGR*> g_mgr{nullptr};
VYR_SIM_ACTION_PT_INSTANCE* g_sim_inst = nullptr;
// Raw bytes with the alignment of the manager: no constructor runs when the library loads and no
// destructor when it unloads. The object comes into being with the placement new in init.
alignas(VYR_NAME_MGR) unsigned char g_storage[sizeof(VYR_NAME_MGR)];
bool g_storage_built = false;

uint32_t vector_size(const VYR_INAME_VEC* vec) {
  if (!vec) return 0;
  size_t x = vec->size();
  // Ids are 32 bits wide, so the size is checked before it is narrowed; without the check a larger
  // vector would seem short.
  VYR_ASSERT(x <= UINT_MAX);
  return static_cast<uint32_t>(x);
}

// The acquire load pairs with the release store in init: a thread that sees the pointer also sees
// the object fully built.
VYR_NAME_MGR* global_mgr() { return g_mgr.load(std::memory_order_acquire); }

VYR_NAME_MGR* checked_mgr() {
  VYR_NAME_MGR* mgr = global_mgr();
  VYR_ASSERT_TEXT(mgr != nullptr, "Name manager has not been initialized yet");
  return mgr;
}

const char* const kNotInitializedCreate =
    "Name manager has not been initialized yet.  Cannot create name.";

}  // namespace

// ---------------------------------------------------------------------------------------
// Life cycle

VYR_NAME_MGR::VYR_NAME_MGR() = default;

// Opens the instance, which locks the vector mutex for this thread. The lock lasts after the
// constructor returns, until the open is closed, at the latest by the destructor.
VYR_NAME_MGR::VYR_NAME_MGR(VYR_CMP_ACTION_PT_INSTANCE* inst) { open_cap_inst(inst); }

// Only points at the vector. No lock is taken, no frame is pushed and the open count stays as it
// was, so there is nothing to close and the caller has to care for locking.
VYR_NAME_MGR::VYR_NAME_MGR(VYR_ACTION_PT_INSTANCE* inst) {
  m_curr_vector = inst->get_name_vector();
  m_next_id = vector_size(m_curr_vector);
}

VYR_NAME_MGR::~VYR_NAME_MGR() { release(); }

// Returns the object to the state of a fresh manager. The destructor, uninit and destroy_name_mgr
// share it, and the global object is used again afterwards, so each member that an open changes
// has to be reset here.
void VYR_NAME_MGR::release() {
  // Closes a single open. Frames beyond that one are deleted below without giving back their hold
  // on the mutex.
  if (m_cap_inst_counter > 0) close_cap_inst_for_delete(nullptr);
  m_curr_vector = nullptr;
  if (!m_stack.empty()) {
    vyr_debug_msg("Recovering from non empty name mgr stack.");
    for (VYR_NAME_MGR_STACK_FRAME* frame : m_stack) delete frame;
    m_stack.clear();
  }
  // Spare frames are owned by the manager just like those on the stack; they were kept for reuse,
  // not deleted, when their opens closed.
  for (VYR_NAME_MGR_STACK_FRAME* frame : m_spare_frames) delete frame;
  m_spare_frames.clear();
  g_sim_inst = nullptr;
  m_asgn_context = nullptr;
  m_asgn_context_stack.clear();
  m_next_id = 1;
  m_open_vector = nullptr;
  m_state = 0;
  m_cap_inst = nullptr;
  m_cap_inst_counter = 0;
}

void VYR_NAME_MGR::init() {
  VECTOR_LOCK hold(vyr_curr_vector_mutex);
  // A second init without an uninit between is an internal error. The test is made under the
  // mutex, so two threads cannot both pass it.
  VYR_ASSERT_TEXT(global_mgr() == nullptr,
                  "Name Manager has not been uninitialized before calling init");
  // Built once; uninit resets it (release) and never frees it.
  if (!g_storage_built) {
    // Runs once per load of the library. After an uninit the flag stays true and the released
    // object is taken up again without another construction.
    new (g_storage) VYR_NAME_MGR();
    g_storage_built = true;
  }
  // Published last, when the object is ready for use.
  g_mgr.store(reinterpret_cast<VYR_NAME_MGR*>(g_storage), std::memory_order_release);
}

void VYR_NAME_MGR::init(VYR_CMP_ACTION_PT_INSTANCE* inst) {
  // Locked again inside init and by the open, which works because the mutex is recursive. On
  // return the lock of this scope is gone, but the one taken by the open remains until the
  // matching close.
  VECTOR_LOCK hold(vyr_curr_vector_mutex);
  init();
  global_mgr()->open_cap_inst(inst);
}

void VYR_NAME_MGR::init(VYR_SIM_ACTION_PT_INSTANCE* inst) {
  VECTOR_LOCK hold(vyr_curr_vector_mutex);
  init();
  VYR_NAME_MGR* mgr = global_mgr();
  // The vector is set without an open: the count stays 0, no frame is pushed and no lock outlasts
  // the call. The instance is remembered in g_sim_inst, from where get_record_inst takes it while
  // no compile instance is open.
  mgr->m_curr_vector = inst->get_name_vector();
  mgr->m_next_id = vector_size(mgr->m_curr_vector);
  g_sim_inst = inst;
}

void VYR_NAME_MGR::init(VYR_FRM_ACTION_PT_INSTANCE* inst) {
  VECTOR_LOCK hold(vyr_curr_vector_mutex);
  init();
  VYR_NAME_MGR* mgr = global_mgr();
  // Like the simulation form, but the instance itself is not remembered, so get_record_inst gives
  // null until a compile instance is opened.
  mgr->m_curr_vector = inst->get_name_vector();
  mgr->m_next_id = vector_size(mgr->m_curr_vector);
}

void VYR_NAME_MGR::uninit() {
  VECTOR_LOCK hold(vyr_curr_vector_mutex);
  VYR_NAME_MGR* mgr = global_mgr();
  // An uninit without an init is tolerated: it writes a banner to the debug output and returns.
  if (!mgr) {
    static const char* const kBanner[] = {
        "*********************************************************************",
        "",
        "Warning: (vyr_global_name_mgr == 0)",
        "",
        "         Name Manager has not been initialized before calling:",
        "",
        "         VYR_NAME_MGR::uninit()",
        "",
        "*********************************************************************"};
    for (const char* line : kBanner) vyr_debug_msg("%s", line);
    return;
  }
  VYR_ASSERT_TEXT(mgr->m_cap_inst_counter <= 1,
                  "Name manager is still open more than once at uninit");
  mgr->release();
  g_mgr.store(nullptr, std::memory_order_release);
}

bool VYR_NAME_MGR::is_initialized() { return global_mgr() != nullptr; }

VYR_SIM_ACTION_PT_INSTANCE* VYR_NAME_MGR::get_global_sim_inst() { return g_sim_inst; }

VYR_NAME_MGR* vyr_get_current_name_mgr() { return global_mgr(); }

// Gives the caller a heap copy that holds the open count and its own copies of the frames. The
// current manager keeps its vectors, and its count restarts at 0, so opens made before restore_mgr
// are counted from there. The caller has to pass the copy to restore_mgr or destroy_name_mgr,
// since nothing else deletes it.
VYR_NAME_MGR* VYR_NAME_MGR::save_mgr() {
  VECTOR_LOCK hold(vyr_curr_vector_mutex);
  VYR_NAME_MGR* cur_mgr = global_mgr();
  VYR_ASSERT(cur_mgr != 0);
  VYR_NAME_MGR* copy = new VYR_NAME_MGR();
  cur_mgr->copy_to(copy);
  cur_mgr->m_cap_inst_counter = 0;
  return copy;
}

void VYR_NAME_MGR::restore_mgr(VYR_NAME_MGR* saved) {
  VECTOR_LOCK hold(vyr_curr_vector_mutex);
  // The global manager may have been uninitialised since the save; it is then set up again before
  // it receives the saved state.
  if (!global_mgr()) init();
  VYR_NAME_MGR* cur_mgr = global_mgr();
  VYR_ASSERT(cur_mgr != 0);
  saved->copy_to(cur_mgr);
  // The opens belong to the current manager again. Were the count left in the saved copy, its
  // destructor would close one of them and unlock the mutex while the outer open still needs it.
  saved->m_cap_inst_counter = 0;
  delete saved;
}

void VYR_NAME_MGR::destroy_name_mgr(VYR_NAME_MGR* mgr) {
  // Managers that do not live in the static storage, such as the copies made by save_mgr, came
  // from new and are simply deleted.
  if (mgr != reinterpret_cast<VYR_NAME_MGR*>(g_storage)) {
    delete mgr;
    return;
  }
  // The global object's storage stays; it becomes uninitialised.
  VECTOR_LOCK hold(vyr_curr_vector_mutex);
  mgr->release();
  g_mgr.store(nullptr, std::memory_order_release);
}

void VYR_NAME_MGR::copy_to(VYR_NAME_MGR* dst) const {
  dst->m_curr_vector = m_curr_vector;
  // Computed from the vector instead of copied, so that names added or removed since the last open
  // are taken into account. Without a vector the stored value is carried over.
  dst->m_next_id = m_curr_vector ? vector_size(m_curr_vector) : m_next_id;
  dst->m_open_vector = m_open_vector;
  dst->m_state = m_state;
  dst->m_cap_inst = m_cap_inst;
  dst->m_cap_inst_counter = m_cap_inst_counter;
  // The frames already in dst are replaced by copies, so they are deleted first. Each manager then
  // owns its frames alone, and deleting one manager does not touch the stack of the other. Spare
  // frames are not copied.
  for (VYR_NAME_MGR_STACK_FRAME* frame : dst->m_stack) delete frame;
  dst->m_stack.clear();
  for (const VYR_NAME_MGR_STACK_FRAME* org_stk : m_stack) {
    VYR_ASSERT(org_stk != 0);
    dst->m_stack.push_back(new VYR_NAME_MGR_STACK_FRAME(*org_stk));
  }
  dst->m_asgn_context = m_asgn_context;
  dst->m_asgn_context_stack = m_asgn_context_stack;
}

// ---------------------------------------------------------------------------------------
// Opening and closing

void VYR_NAME_MGR::stack_push_front() {
  // Frames are recycled: splice moves the list node from the spare list to the stack without
  // allocating, so repeated opens and closes reuse the same few frames.
  if (m_spare_frames.empty()) {
    m_stack.push_front(new VYR_NAME_MGR_STACK_FRAME());
  } else {
    m_stack.splice(m_stack.begin(), m_spare_frames, m_spare_frames.begin());
  }
  // Records the state as it was before the open, and the thread that opens. The caller therefore
  // has to push before it changes any member; open_cap_inst and open_ap_inst both do. All fields
  // are overwritten, so nothing of a recycled frame's last use remains.
  VYR_NAME_MGR_STACK_FRAME* frame = m_stack.front();
  frame->curr_vector = m_curr_vector;
  frame->open_vector = m_open_vector;
  frame->state = m_state;
  frame->cap_inst = m_cap_inst;
  frame->show_entity = vyr_get_show_entity_in_hpath();
  frame->thread = std::this_thread::get_id();
}

void VYR_NAME_MGR::stack_pop_front() {
  VYR_ASSERT(!m_stack.empty());
  VYR_NAME_MGR_STACK_FRAME* frame = m_stack.front();
  m_open_vector = frame->open_vector;
  m_cap_inst = frame->cap_inst;
  m_curr_vector = frame->curr_vector;
  m_state = frame->state;
  // A missing vector counts as empty, so a pop onto no vectors gives 1.
  m_next_id = vector_size(m_open_vector ? m_open_vector : m_curr_vector);
  if (m_next_id == 0) m_next_id = 1;
  // The display flag is global, not a member, so it has to be put back explicitly. An open of
  // another instance thus changes it only until its close.
  vyr_show_entity_default_flag = frame->show_entity;
  m_spare_frames.splice(m_spare_frames.begin(), m_stack, m_stack.begin());
}

void VYR_NAME_MGR::check_frame_thread() const {
  // An empty stack passes this check; the close that follows meets the assertion in
  // stack_pop_front or its like.
  if (m_stack.empty()) return;
  VYR_ASSERT_TEXT(m_stack.front()->thread == std::this_thread::get_id(),
                  "Name manager open was made by another thread");
}

void VYR_NAME_MGR::open_cap_inst(VYR_CMP_ACTION_PT_INSTANCE* inst) {
  vyr_curr_vector_mutex.lock();
  // Tested after locking, because the manager may have been uninitialised while this thread
  // waited. The check concerns the global object only; a manager on the heap needs no init. The
  // mutex is unlocked before the error is raised, so a failed open does not shut out other
  // threads.
  if ((this == reinterpret_cast<VYR_NAME_MGR*>(g_storage) && global_mgr() != this) || !inst) {
    vyr_curr_vector_mutex.unlock();
    VYR_ASSERT_TEXT(inst != nullptr, "cap_inst != 0");
    VYR_INTERNAL_ERROR("Name manager has not been initialized yet");
  }
  // The frame has to be pushed first: it saves the members that the next lines overwrite.
  stack_push_front();
  m_cap_inst = inst;
  m_open_vector = m_curr_vector = inst->get_name_vector();
  ++m_cap_inst_counter;
  m_next_id = vector_size(m_open_vector);
  // The entity-name display of the instance's flow switches.
  for (auto it = inst->begin_sections(); it != inst->end_sections(); ++it) {
    VYR_SECTION_COL* col = *it;
    // Only the first collection of flow switches counts, and in it only its first section. If that
    // section lacks the option, the flag keeps the value it had before this open.
    if (col->get_type() != MRV_SECTION_TYPE_FLOW_SWITCHES) continue;
    VYR_SECTION* first = col->begin() != col->end() ? *col->begin() : nullptr;
    if (first) {
      vyr_check_value_type(MRV_VARIABLE_TYPE_PATH_ENTITY_DISPLAY, MRV_VALUE_TYPE_BOOL,
                           MRV_VALUE_TYPE_BOOL);
      VYR_OPTION* option = first->find_single_option(MRV_VARIABLE_TYPE_PATH_ENTITY_DISPLAY);
      if (option) vyr_show_entity_default_flag = option->parse_on_off_value();
    }
    break;
  }
}

// Opens any instance by its name vector alone. m_cap_inst is left as it was, so get_record_inst
// and the forwards below still reach the compile instance of the outer open, if there is one. The
// open count is shared with open_cap_inst; its partner is close_ap_inst.
void VYR_NAME_MGR::open_ap_inst(VYR_ACTION_PT_INSTANCE* inst) {
  vyr_curr_vector_mutex.lock();
  if ((this == reinterpret_cast<VYR_NAME_MGR*>(g_storage) && global_mgr() != this) || !inst) {
    vyr_curr_vector_mutex.unlock();
    VYR_ASSERT_TEXT(inst != nullptr, "ap_inst != 0");
    VYR_INTERNAL_ERROR("Name manager has not been initialized yet");
  }
  stack_push_front();
  m_open_vector = m_curr_vector = inst->get_name_vector();
  ++m_cap_inst_counter;
  m_next_id = vector_size(m_open_vector);
}

// Null closes whichever instance is open; any instance other than the innermost open one is an
// internal error, so opens of different instances have to be closed in reverse order. The saved
// state is put back before the unlock, because a waiting thread may go ahead the moment the mutex
// is free.
void VYR_NAME_MGR::close_cap_inst(VYR_CMP_ACTION_PT_INSTANCE* inst) {
  VYR_ASSERT(m_cap_inst_counter > 0);
  VYR_ASSERT_TEXT(!inst || inst == m_cap_inst, "Cap instance is not open on the VYR Name Manager");
  check_frame_thread();
  if (--m_cap_inst_counter == 0) {
    m_open_vector = nullptr;
    m_cap_inst = nullptr;
  }
  stack_pop_front();
  vyr_curr_vector_mutex.unlock();
}

// Takes no instance and so cannot check that it closes the right one; the caller has to pair it
// with its own open_ap_inst.
void VYR_NAME_MGR::close_ap_inst() {
  VYR_ASSERT(m_cap_inst_counter > 0);
  check_frame_thread();
  if (--m_cap_inst_counter == 0) m_open_vector = nullptr;
  stack_pop_front();
  vyr_curr_vector_mutex.unlock();
}

void VYR_NAME_MGR::close_cap_inst_for_delete(VYR_CMP_ACTION_PT_INSTANCE* inst) {
  VYR_ASSERT_TEXT(!inst || inst == m_cap_inst, "Cap instance is not open on the VYR Name Manager");
  VYR_ASSERT(m_cap_inst_counter > 0);
  check_frame_thread();
  // Remembered before the members are cleared, since the comparison with the frame below needs the
  // instance that was open on entry.
  VYR_CMP_ACTION_PT_INSTANCE* entry = m_cap_inst;
  if (--m_cap_inst_counter == 0) {
    m_open_vector = nullptr;
    m_cap_inst = nullptr;
  }
  VYR_ASSERT(!m_stack.empty());
  VYR_NAME_MGR_STACK_FRAME* frame = m_stack.front();
  // This branch takes back the current vector, the state and the display flag, but it does not ask
  // the vector for its size as stack_pop_front would. With the same instance beneath, that vector
  // belongs to the instance about to be deleted.
  if (frame->cap_inst == entry) {
    // A nested open of the same instance.
    m_curr_vector = frame->curr_vector;
    m_state = frame->state;
    vyr_show_entity_default_flag = frame->show_entity;
    m_spare_frames.splice(m_spare_frames.begin(), m_stack, m_stack.begin());
  } else {
    stack_pop_front();
  }
  vyr_curr_vector_mutex.unlock();
}

// Puts new_inst in the place of old_inst wherever the manager holds a pointer to it: the open
// state, the saved frames and the assignment contexts. Otherwise a later close would bring the old
// pointer back from a frame. The count and the locks do not change. A null new_inst leaves empty
// entries.
void VYR_NAME_MGR::replace_cap_inst(VYR_CMP_ACTION_PT_INSTANCE* old_inst,
                                    VYR_CMP_ACTION_PT_INSTANCE* new_inst) {
  // Read before anything changes, because the current vector and the frames are compared with the
  // vector that was open on entry.
  VYR_INAME_VEC* previous = m_open_vector;
  VYR_INAME_VEC* new_vector = new_inst ? new_inst->get_name_vector() : nullptr;
  if (m_cap_inst == old_inst) {
    m_cap_inst = new_inst;
    if (m_curr_vector == previous) m_curr_vector = new_vector;
    m_next_id = new_inst ? vector_size(new_vector) : 1;
    m_open_vector = new_vector;
  }
  for (VYR_NAME_MGR_STACK_FRAME* frame : m_stack) {
    if (frame->cap_inst != old_inst) continue;
    frame->cap_inst = new_inst;
    frame->open_vector = new_vector;
    // A frame whose current vector was set to something else keeps it; only the vector that is
    // being replaced is exchanged.
    if (frame->curr_vector == previous) frame->curr_vector = new_vector;
  }
  for (VYR_ACTION_PT_INSTANCE*& entry : m_asgn_context_stack) {
    if (entry == old_inst) entry = new_inst;
  }
  // The context itself would otherwise name the deleted instance.
  if (m_asgn_context == old_inst) m_asgn_context = new_inst;
}

// The same recursive mutex that an open holds, so a thread that already has an instance open can
// take it again. Each lock needs its own unlock on that thread.
void VYR_NAME_MGR::lock_curr_vector() { vyr_curr_vector_mutex.lock(); }
void VYR_NAME_MGR::unlock_curr_vector() { vyr_curr_vector_mutex.unlock(); }
void VYR_NAME_MGR::lock_name_mgr() { vyr_name_mgr_mutex.lock(); }
void VYR_NAME_MGR::unlock_name_mgr() { vyr_name_mgr_mutex.unlock(); }

void VYR_NAME_MGR::open_asgn_context(VYR_ACTION_PT_INSTANCE* inst) {
  // The previous context is pushed even when it is null, so that contexts nest and each close
  // returns to what was set before. While a context is set, get_asgn_info_mgr prefers it to the
  // open instance.
  m_asgn_context_stack.push_front(m_asgn_context);
  m_asgn_context = inst;
}

void VYR_NAME_MGR::close_asgn_context(VYR_ACTION_PT_INSTANCE*) {
  // A close without an open does nothing. The instance passed in is not compared with the current
  // context.
  if (m_asgn_context_stack.empty()) return;
  m_asgn_context = m_asgn_context_stack.front();
  m_asgn_context_stack.pop_front();
}

// ---------------------------------------------------------------------------------------
// Ids

VYR_INSTANCE_NAME* VYR_NAME_MGR::get_iname(uint32_t id) {
  // Answered before the manager is looked at, so a missing link can be resolved even when no
  // manager is initialised. For other ids a missing manager is an internal error.
  if (id == 0) return nullptr;
  VYR_NAME_MGR* mgr = checked_mgr();
  VYR_ASSERT_TEXT(mgr->m_state == 0, "Unrecognized Name Mgr State");
  VYR_INAME_VEC* vec = mgr->m_open_vector ? mgr->m_open_vector : mgr->m_curr_vector;
  // An id past the end gives null, just like an empty slot, so callers cannot tell the two apart.
  if (!vec || id >= vec->size()) return nullptr;
  return (*vec)[id];
}

uint32_t VYR_NAME_MGR::get_iname_id(const VYR_INSTANCE_NAME* name) {
  if (!name) return 0;
  uint32_t id = name->get_name_id();
  // 0 is what a null name gives above; for an existing name it means that the name was not
  // registered, which is an internal error.
  VYR_ASSERT_TEXT(id != 0, "Name ID was not set");
  return id;
}

bool VYR_NAME_MGR::is_legal_id(uint32_t id) const {
  VYR_ASSERT_TEXT(m_state == 0, "Unrecognized Name Mgr State");
  // Tests the range only. The slot may be a gap, and 0 passes as soon as the vector is not empty,
  // so a legal id can still give null from get_iname.
  return id < vector_size(m_open_vector ? m_open_vector : m_curr_vector);
}

// Taken from the size of the current vector, not from m_next_id.
uint32_t VYR_NAME_MGR::get_next_iname_id() const { return vector_size(m_curr_vector); }

void VYR_NAME_MGR::assign_id(VYR_INSTANCE_NAME* name, uint32_t id) {
  VYR_ASSERT_TEXT(name != nullptr, "iname");
  VYR_NAME_SERVICE* service = name->get_name_service();
  // The creating functions pass 0 for a name that has no id yet, and the service has to answer
  // with one that is not 0. A name without a service cannot be registered and fails the check.
  uint32_t assigned_id = service ? service->register_instance_name(name, id) : 0;
  VYR_ASSERT(assigned_id != 0);
  // Moves forward only: with the next id at 5, an assigned 7 makes it 8, and an assigned 3 after
  // that leaves it at 8.
  if (assigned_id >= m_next_id) m_next_id = assigned_id + 1;
}

bool VYR_NAME_MGR::destroy_iname(uint32_t id) {
  VYR_INSTANCE_NAME* name = get_iname(id);
  // Only marks the name; it stays in its slot and get_iname still finds it. The result is true
  // even if the id names nothing.
  if (name) name->get_flag().set_flag(VYR_INSTANCE_NAME_FLAG::DESTROY);
  return true;
}

uint32_t VYR_NAME_MGR::get_normalized_vyr_name_id(uint32_t id) {
  // The setting is read at the first call and kept for the life of the process, so a later change
  // has no effect.
  static const bool skip = cfg_is_on("vyr_skip_name_id_renumbering", false);
  if (skip || !renumber_name_ids) return id;
  if (const uint32_t* found = global_id_to_local_id_map.lookup(id)) return *found;
  // Numbers are given in the order in which ids are first asked for: after a reset the ids 40, 17
  // and 40 give 2, 3 and 2. The result depends on that order alone, not on the global ids.
  uint32_t value = tmp_name_id_counter++;
  global_id_to_local_id_map.set(id, value);
  return value;
}

void VYR_NAME_MGR::reset_id_map() {
  // The keys are copied first, since erasing entries during the walk could upset the iterator.
  std::vector<uint32_t> keys;
  keys.reserve(global_id_to_local_id_map.size());
  for (auto it = global_id_to_local_id_map.begin(); it != global_id_to_local_id_map.end(); ++it) {
    keys.push_back(it->m_key);
  }
  for (uint32_t key : keys) global_id_to_local_id_map.erase(key);
  tmp_name_id_counter = 2;
}

// ---------------------------------------------------------------------------------------
// Names

uint32_t VYR_NAME_MGR::synthesized_id_of(const std::string& text) {
  // Reads the decimal digits from the first tilde to the end: "abc~12" gives 12. No tilde, nothing
  // after it, or any other character there gives this value, which therefore cannot occur as a
  // real id.
  const uint32_t kNone = 4294967295u;
  size_t tilde = text.find('~');
  if (tilde == std::string::npos || tilde + 1 >= text.size()) return kNone;
  uint64_t value = 0;
  for (size_t i = tilde + 1; i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return kNone;
    value = value * 10 + uint64_t(c - '0');
    // Tested after each digit, so the 64-bit value stays small however long the text is and cannot
    // wrap round to a false id.
    if (value >= kNone) return kNone;
  }
  return uint32_t(value);
}

// Builds the object for the kind asked for, registers it and then puts it into the parent's
// children set. The id has to come before the insertion, because children sets hold their entries
// by name id. An id of 0 leaves the choice to the name service. The memory segment is not used.
VYR_INSTANCE_NAME* VYR_NAME_MGR::create_iname(MEM_SEGMENT*, VYR_INAME_TYPE kind,
                                              VYR_INSTANCE_NAME* parent,
                                              VYR_INSTANCE_SCHEMA* schema,
                                              VYR_INSTANCE_NAME_FLAG flags, uint32_t id) {
  VYR_INSTANCE_NAME* name = nullptr;
  switch (kind) {
    case INAME_GROUP: name = new VYR_GROUP_INSTANCE_NAME(parent, schema, flags); break;
    case INAME_AP_INST: {
      // This constructor takes no flags and gets no schema here, so both are set afterwards,
      // unlike for the group and normal kinds, which receive them directly.
      VYR_ACTION_PT_INSTANCE_NAME* ap = new VYR_ACTION_PT_INSTANCE_NAME(parent, nullptr);
      ap->get_flag().set_flag(flags.m_flag);
      ap->set_schema(schema);
      name = ap;
      break;
    }
    // The member gets no group here; a caller that has the group uses create_member_iname, or sets
    // it later as the partition merge does.
    case INAME_MEMBER: name = new VYR_MEMBER_INSTANCE_NAME(nullptr, schema, flags); break;
    case INAME_SYNTHESIZED: {
      VYR_SYN_INSTANCE_NAME* syn =
          new VYR_SYN_INSTANCE_NAME(schema ? schema->get_name_service() : nullptr);
      syn->set_schema(schema);
      syn->get_flag().set_flag(flags.m_flag);
      std::string identifier;
      if (schema) schema->get_identifier(&identifier);
      // The number for "none" becomes -1 in the signed member on the usual platforms, so an
      // identifier without a number after a tilde gives -1.
      syn->m_id = int32_t(synthesized_id_of(identifier));
      name = syn;
      break;
    }
    default: name = new VYR_NORM_INSTANCE_NAME(nullptr, schema, flags); break;
  }
  VYR_NAME_MGR* mgr = global_mgr();
  VYR_ASSERT_TEXT(mgr != nullptr, kNotInitializedCreate);
  mgr->assign_id(name, id);
  if (parent) parent->insert_child(name);
  return name;
}

namespace {

VYR_NAME_MGR* creating_mgr() {
  VYR_NAME_MGR* mgr = global_mgr();
  VYR_ASSERT_TEXT(mgr != nullptr, kNotInitializedCreate);
  return mgr;
}

}  // namespace

// Makes a bare name with neither parent nor schema; the caller has to supply both. Its service is
// the static one because there is no schema to take it from.
VYR_INSTANCE_NAME* VYR_NAME_MGR::create_norm_iname(MEM_SEGMENT*) {
  VYR_INSTANCE_NAME* name = new VYR_NORM_INSTANCE_NAME(vyr_attach_to_static_name_service());
  creating_mgr()->assign_id(name, 0);
  return name;
}

VYR_INSTANCE_NAME* VYR_NAME_MGR::create_norm_iname(MEM_SEGMENT* segment, VYR_INSTANCE_NAME* parent,
                                                   VYR_INSTANCE_SCHEMA* schema,
                                                   VYR_INSTANCE_NAME_FLAG flags) {
  return create_iname(segment, INAME_NORMAL, parent, schema, flags, 0);
}

VYR_INSTANCE_NAME* VYR_NAME_MGR::create_group_iname(MEM_SEGMENT*) {
  VYR_INSTANCE_NAME* name = new VYR_GROUP_INSTANCE_NAME(vyr_attach_to_static_name_service());
  name->post_base_constructor_init();
  creating_mgr()->assign_id(name, 0);
  return name;
}

VYR_INSTANCE_NAME* VYR_NAME_MGR::create_group_iname(MEM_SEGMENT* segment, VYR_INSTANCE_NAME* parent,
                                                    VYR_INSTANCE_SCHEMA* schema,
                                                    VYR_INSTANCE_NAME_FLAG flags) {
  return create_iname(segment, INAME_GROUP, parent, schema, flags, 0);
}

VYR_INSTANCE_NAME* VYR_NAME_MGR::create_group_iname(MEM_SEGMENT* segment, VYR_INSTANCE_NAME* parent,
                                                    VYR_INSTANCE_SCHEMA* schema,
                                                    VYR_INSTANCE_NAME_FLAG flags, uint32_t id) {
  return create_iname(segment, INAME_GROUP, parent, schema, flags, id);
}

VYR_INSTANCE_NAME* VYR_NAME_MGR::create_member_iname(MEM_SEGMENT*) {
  VYR_INSTANCE_NAME* name = new VYR_MEMBER_INSTANCE_NAME(vyr_attach_to_static_name_service());
  creating_mgr()->assign_id(name, 0);
  return name;
}

VYR_INSTANCE_NAME* VYR_NAME_MGR::create_member_iname(MEM_SEGMENT*, VYR_INSTANCE_NAME* group,
                                                     VYR_INSTANCE_SCHEMA* schema,
                                                     VYR_INSTANCE_NAME_FLAG flags) {
  VYR_INSTANCE_NAME* name = new VYR_MEMBER_INSTANCE_NAME(group, schema, flags);
  creating_mgr()->assign_id(name, 0);
  // The member is placed beside its group, under the parent of the group, not below the group
  // itself. A group without a parent leaves the member in no children set.
  VYR_INSTANCE_NAME* parent = group ? group->get_m_parent() : nullptr;
  if (parent) parent->insert_child(name);
  return name;
}

VYR_INSTANCE_NAME* VYR_NAME_MGR::create_action_iname(MEM_SEGMENT*, VYR_INSTANCE_NAME* parent) {
  VYR_INSTANCE_NAME* name = new VYR_ACTION_PT_INSTANCE_NAME(parent, nullptr);
  creating_mgr()->assign_id(name, 0);
  // Without a schema the new name is registered but stays out of the parent's children set.
  if (parent && name->get_schema()) parent->insert_child(name);
  return name;
}

// Replaces a name by a group of the same id, schema, parent and options, so ids stored elsewhere
// stay valid while pointers to the old object do not. A null name or one that has children is
// refused before anything changes.
bool VYR_NAME_MGR::recreate_as_group_iname(MEM_SEGMENT*, VYR_INSTANCE_NAME* name,
                                           VYR_INSTANCE_NAME_FLAG flags,
                                           VYR_GROUP_INSTANCE_NAME** group) {
  if (!name) return false;
  VYR_MAP_OF_INSTANCE_NAME* children = name->get_m_children();
  if (children && children->begin() != children->end()) return false;
  // Everything that is needed of the old name is read before its deletion further down.
  uint32_t id = name->get_name_id();
  VYR_INSTANCE_SCHEMA* schema = name->get_schema();
  VYR_INSTANCE_NAME* hier = name->get_m_parent();
  VYR_NAME_SERVICE* service = name->get_name_service();
  VYR_GROUP_INSTANCE_NAME* return_name = new VYR_GROUP_INSTANCE_NAME(hier, schema, flags);
  return_name->adopt_option(name);
  // The old name leaves the set before the new one is inserted, since both have the same key and
  // the same id. Its options have already moved to the group, so deleting the name does not lose
  // them.
  if (hier) hier->remove_child(name);
  VYR_INAME_VEC* vec = service && service->get_ap_inst() ? service->get_ap_inst()->get_name_vector()
                                                         : nullptr;
  delete name;
  return_name->set_name_service(service);
  return_name->set_name_id(id);
  // The slot is written directly instead of through assign_id, as the group takes over an existing
  // id and m_next_id must not move.
  if (vec && id < vec->size()) (*vec)[id] = return_name;
  if (hier) VYR_ASSERT(hier->insert_child(return_name));
  if (group) *group = return_name;
  return true;
}

// ---------------------------------------------------------------------------------------
// Schemas

VYR_ACTION_PT_INSTANCE* VYR_NAME_MGR::get_record_inst() const {
  // An open compile instance goes before the simulation instance; null means that neither is set.
  // The other lookups of managers in this file fall back on this choice.
  if (m_cap_inst) return m_cap_inst;
  return g_sim_inst;
}

namespace {

VYR_ISCHEMA_MGR* creating_ischema_mgr() {
  // Stops with an internal error when no manager or no instance is set, because a new schema needs
  // a cache to be registered in.
  VYR_NAME_MGR* mgr = creating_mgr();
  VYR_ISCHEMA_MGR* ischema_mgr = mgr->get_ischema_mgr(nullptr);
  VYR_ASSERT(ischema_mgr != 0);
  return ischema_mgr;
}

}  // namespace

VYR_PORT_INSTANCE_SCHEMA* VYR_NAME_MGR::create_port_inst_schema(const std::string& name,
                                                                VYR_COMPONENT_SCHEMA* parent,
                                                                MSG_LOCATION_SCHEMA* location) {
  VYR_PORT_INSTANCE_SCHEMA* schema = new VYR_PORT_INSTANCE_SCHEMA(name, parent, location);
  schema->set_name_service(vyr_attach_to_static_name_service());
  VYR_INSTANCE_SCHEMA* base = schema;
  // The id returned by the cache is stored in the schema; unregister_ischema later finds the entry
  // by it.
  base->set_ischema_id(creating_ischema_mgr()->cache().insert(schema));
  return schema;
}

VYR_COMP_INSTANCE_SCHEMA* VYR_NAME_MGR::create_comp_inst_schema(const std::string& name,
                                                                VYR_COMPONENT_SCHEMA* parent,
                                                                VYR_SOURCE_COMPONENT* component,
                                                                MSG_LOCATION_SCHEMA* location) {
  // Looked up before the schema is made, so a missing instance stops the creation before anything
  // is allocated.
  VYR_ISCHEMA_MGR* ischema_mgr = creating_ischema_mgr();
  VYR_COMP_INSTANCE_SCHEMA* schema = new VYR_COMP_INSTANCE_SCHEMA(
      name, parent, component, location, vyr_attach_to_static_name_service());
  VYR_INSTANCE_SCHEMA* base = schema;
  base->set_ischema_id(ischema_mgr->cache().insert(schema));
  return schema;
}

VYR_GROUP_INSTANCE_SCHEMA* VYR_NAME_MGR::create_group_inst_schema(
    const std::string& name, VYR_COMPONENT_SCHEMA* parent, VYR_SOURCE_COMPONENT* component,
    VYR_GROUP_INSTANCE_SCHEMA::TYPE type, MSG_LOCATION_SCHEMA* location) {
  VYR_ISCHEMA_MGR* ischema_mgr = creating_ischema_mgr();
  VYR_GROUP_INSTANCE_SCHEMA* schema = new VYR_GROUP_INSTANCE_SCHEMA(
      name, parent, type, component, location, vyr_attach_to_static_name_service());
  VYR_INSTANCE_SCHEMA* base = schema;
  base->set_ischema_id(ischema_mgr->cache().insert(schema));
  return schema;
}

void VYR_NAME_MGR::unregister_ischema(VYR_INSTANCE_SCHEMA* schema) {
  // A null schema is treated like one without an id, and both are an internal error. The erase
  // goes to the cache of the instance that is open now, so it has to be the one in which the
  // schema was registered.
  ZRK_OC_ID id = schema ? schema->get_ischema_id() : ZRK_OC_ID();
  VYR_ASSERT_TEXT(!id.is_none(), "Ischema ID was not set");
  VYR_ISCHEMA_MGR* ischema_mgr = get_ischema_mgr(nullptr);
  VYR_ASSERT(ischema_mgr != 0);
  ischema_mgr->cache().erase(id);
}

void VYR_NAME_MGR::destroy_inst_schema(VYR_INSTANCE_SCHEMA* schema) {
  checked_mgr()->unregister_ischema(schema);
}

void VYR_NAME_MGR::swap_ischema(VYR_INSTANCE_NAME* a, VYR_INSTANCE_NAME* b) {
  VYR_INSTANCE_SCHEMA* schema_a = a->get_schema();
  a->set_schema(b->get_schema());
  b->set_schema(schema_a);
}

VYR_SOURCE_COMPONENT* VYR_NAME_MGR::get_source_component(uint32_t id) {
  VYR_NAME_MGR* mgr = global_mgr();
  VYR_ASSERT(mgr != 0);
  // The id is looked up in the open compile instance, else in the simulation instance. Having
  // neither is an internal error, while an unknown id or a missing collection is left to the
  // result.
  VYR_ACTION_PT_INSTANCE* inst = mgr->get_record_inst();
  VYR_ASSERT_TEXT(inst != nullptr,
                  "Illegal name mgr state: compilation or simulation inst is not set.");
  VYR_SOURCE_COMPONENT_COL* col = inst->get_source_components();
  return col ? col->get_source_component_from_id(id) : nullptr;
}

uint32_t VYR_NAME_MGR::get_source_component_id(const VYR_SOURCE_COMPONENT* component) {
  return component ? component->get_id() : 0;
}

// ---------------------------------------------------------------------------------------
// Forwards to the open instance

bool VYR_NAME_MGR::set_iname_library(VYR_INSTANCE_NAME* name, const char* library) {
  VYR_NAME_MGR* nmgr = global_mgr();
  VYR_ASSERT(nmgr != 0);
  if (!nmgr->m_cap_inst) return false;
  return static_cast<VYR_ACTION_PT_INSTANCE*>(nmgr->m_cap_inst)->set_iname_library(name, library);
}

void VYR_NAME_MGR::get_iname_library(VYR_INSTANCE_NAME* name, std::string* library) {
  VYR_NAME_MGR* nmgr = global_mgr();
  VYR_ASSERT(nmgr != 0);
  // Emptied first, so without an open compile instance the caller sees no library rather than the
  // text left from an earlier call. The partition merge reuses one string for many names and tests
  // it for emptiness.
  library->clear();
  if (nmgr->m_cap_inst) {
    static_cast<const VYR_ACTION_PT_INSTANCE*>(nmgr->m_cap_inst)->get_iname_library(name, library);
  }
}

void VYR_NAME_MGR::enable_asgn_cache() {
  if (VYR_NAME_SERVICE* service = vyr_attach_to_static_name_service()) service->enable_asgn_cache();
}

void VYR_NAME_MGR::disable_asgn_cache() {
  if (VYR_NAME_SERVICE* service = vyr_attach_to_static_name_service()) {
    service->disable_asgn_cache();
  }
}

VYR_ASGN_RESOLUTION_CACHE* VYR_NAME_MGR::get_asgn_cache() const {
  VYR_NAME_SERVICE* service = vyr_attach_to_static_name_service();
  return service ? service->get_asgn_cache() : nullptr;
}

VYR_NAME_INFO_MGR* VYR_NAME_MGR::get_name_info_mgr(VYR_ACTION_PT_INSTANCE* inst) const {
  // An instance given by the caller goes before the open one, which lets it reach the records of
  // an instance that is not open.
  VYR_ACTION_PT_INSTANCE* chosen = inst ? inst : get_record_inst();
  return chosen ? static_cast<const VYR_ACTION_PT_INSTANCE*>(chosen)->get_name_info_mgr() : nullptr;
}

VYR_ISCHEMA_MGR* VYR_NAME_MGR::get_ischema_mgr(VYR_ACTION_PT_INSTANCE* inst) const {
  VYR_ACTION_PT_INSTANCE* chosen = inst ? inst : get_record_inst();
  return chosen ? static_cast<const VYR_ACTION_PT_INSTANCE*>(chosen)->get_ischema_mgr() : nullptr;
}

VYR_ASGN_INFO_MGR* VYR_NAME_MGR::get_asgn_info_mgr(VYR_ACTION_PT_INSTANCE* inst) const {
  VYR_ACTION_PT_INSTANCE* chosen = inst;
  // Four places are tried in turn: the argument, the assignment context, the open compile instance
  // and the simulation instance. The context comes only here; the two functions above do not look
  // at it.
  if (!chosen) chosen = m_asgn_context;
  if (!chosen) chosen = get_record_inst();
  return chosen ? static_cast<const VYR_ACTION_PT_INSTANCE*>(chosen)->get_asgn_info_mgr() : nullptr;
}

bool VYR_NAME_MGR::add_synonym(VYR_INSTANCE_NAME* name, VYR_INSTANCE_NAME* synonym) {
  if (!m_cap_inst) return false;
  return static_cast<VYR_ACTION_PT_INSTANCE*>(m_cap_inst)->add_synonym(name, synonym);
}

bool VYR_NAME_MGR::remove_synonym(VYR_INSTANCE_NAME* name, VYR_INSTANCE_NAME* synonym) {
  if (!m_cap_inst) return false;
  return static_cast<VYR_ACTION_PT_INSTANCE*>(m_cap_inst)->remove_synonym(name, synonym);
}

bool VYR_NAME_MGR::has_synonyms(const VYR_INSTANCE_NAME* name) const {
  if (!m_cap_inst) return false;
  return static_cast<const VYR_ACTION_PT_INSTANCE*>(m_cap_inst)->has_synonyms(name);
}

bool VYR_NAME_MGR::get_synonyms(const VYR_INSTANCE_NAME* name, VYR_INAME_VEC* synonyms) const {
  if (!m_cap_inst) {
    // The list is emptied as well, so that a false result does not leave the caller with synonyms
    // of an earlier name.
    if (synonyms) synonyms->clear();
    return false;
  }
  return static_cast<const VYR_ACTION_PT_INSTANCE*>(m_cap_inst)->get_synonyms(name, synonyms);
}

bool VYR_NAME_MGR::adopt_synonyms(const VYR_INSTANCE_NAME* from, VYR_INSTANCE_NAME* to) {
  if (!m_cap_inst) return false;
  return static_cast<VYR_ACTION_PT_INSTANCE*>(m_cap_inst)->adopt_synonyms(from, to);
}

VYR_NAME_ID_VEC* VYR_NAME_MGR::get_internal_synonyms(uint32_t id) const {
  if (!m_cap_inst) return nullptr;
  return static_cast<const VYR_ACTION_PT_INSTANCE*>(m_cap_inst)->get_internal_synonyms(id);
}

void VYR_NAME_MGR::set_internal_synonyms(uint32_t id, VYR_NAME_ID_VEC* ids) {
  if (m_cap_inst) static_cast<VYR_ACTION_PT_INSTANCE*>(m_cap_inst)->set_internal_synonyms(id, ids);
}

// ---------------------------------------------------------------------------------------
// The current assignment-record manager

VYR_ASGN_INFO_MGR* VYR_ASGN_INFO_UTIL::get_current_asgn_info_mgr() {
  // Asks without an instance, so an assignment context, if one is set, decides. merge_section
  // compares its top manager with this result before it writes.
  VYR_NAME_MGR* name_mgr = global_mgr();
  VYR_ASSERT(name_mgr != 0);
  VYR_ASGN_INFO_MGR* asgn_mgr = name_mgr->get_asgn_info_mgr(nullptr);
  VYR_ASSERT(asgn_mgr != 0);
  return asgn_mgr;
}

// ---------------------------------------------------------------------------------------
// User interface

void VYR_UI_NAME_MGR_IMPL::open_cap_inst(VYR_CMP_ACTION_PT_INSTANCE* inst) {
  // Without an initialised manager the calls made through this interface do nothing, or return
  // null; a direct open on the uninitialised global manager is an internal error instead.
  if (VYR_NAME_MGR* mgr = global_mgr()) mgr->open_cap_inst(inst);
}

void VYR_UI_NAME_MGR_IMPL::close_cap_inst() {
  if (VYR_NAME_MGR* mgr = global_mgr()) mgr->close_cap_inst(nullptr);
}

VYR_CMP_ACTION_PT_INSTANCE* VYR_UI_NAME_MGR_IMPL::get_cap_inst() {
  VYR_NAME_MGR* mgr = global_mgr();
  return mgr ? mgr->get_cap_inst() : nullptr;
}

bool VYR_UI_NAME_MGR_IMPL::is_initialized() { return VYR_NAME_MGR::is_initialized(); }
void VYR_UI_NAME_MGR_IMPL::init() { VYR_NAME_MGR::init(); }
void VYR_UI_NAME_MGR_IMPL::uninit() { VYR_NAME_MGR::uninit(); }
VYR_UI_NAME_MGR_IMPL::~VYR_UI_NAME_MGR_IMPL() = default;

VYR_UI_NAME_MGR* vyr_get_ui_name_mgr() {
  // Built at the first call and shared by all callers. It holds no copy of the global manager but
  // looks it up in each call, so it stays usable across uninit and a new init.
  static VYR_UI_NAME_MGR_IMPL mgr;
  return &mgr;
}

// ---------------------------------------------------------------------------------------
// Partition merge: a child compile instance into the open top instance

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "pyr_basics/pyr_basics.h"
#include "pyr_heap/pyr_heap.h"
#include "pyr_notes/pyr_msgs.h"
#include "pyr_notes/pyr_notes.h"
#include "vyr_action_point_sys.h"
#include "vyr_clock_sys.h"
#include "vyr_design_unit_sys.h"
#include "vyr_section_sys.h"
#include "vyr_tools_sys.h"
#include "vyr_type_sys.h"

namespace {

// Component of the names that stand above the partition roots when a child has several of them.
// Their unit names, dummy0, dummy1 and so on, give the index of the root each belongs to;
// VYR_MERGE_NAME_INFO::read takes the number out again.
const char* const kZelDummyEntity = "tavrin_reserved_zel_dummy_entity";
// Child names read before they are written to the top.
constexpr size_t kMergeBlock = 1024;

// Pointers print as the low 32 bits of their address.
unsigned zel_addr(const void* p) { return unsigned(uintptr_t(p)); }

// Null when the instance has no component of that name. The callers insist on a result only when
// there are two or more roots.
VYR_SOURCE_COMPONENT* zel_find_dummy(VYR_ACTION_PT_INSTANCE* inst) {
  VYR_SOURCE_COMPONENT_COL* col = inst->get_source_components();
  VYR_SOURCE_COMPONENT_COL_BODY* body = col ? col->get_body() : nullptr;
  return body ? body->find(kZelDummyEntity, "", VYR_SOURCE_COMPONENT_COL_BODY::CASE_INSENSITIVE)
              : nullptr;
}

VYR_SOURCE_COMPONENT* zel_schema_component(VYR_INSTANCE_NAME* name) {
  VYR_INSTANCE_SCHEMA* schema = name ? name->get_schema() : nullptr;
  return schema ? schema->get_source_component() : nullptr;
}

std::string zel_short_path(const VYR_INSTANCE_NAME* name) {
  std::string path;
  if (name) name->get_short_hpath(&path, VYR_HPATH_FORMAT_DEFAULT);
  return path;
}

// A synthesized name has no path until it is linked to its origin.
std::string zel_trace_path(const VYR_INSTANCE_NAME* name) {
  if (name->get_iname_type() == INAME_SYNTHESIZED && !name->get_m_syn_from()) {
    std::string unit;
    name->get_unit_name_str(&unit);
    return name->get_parent() ? name->get_parent()->get_hierarchy_path() + "|" + unit : unit;
  }
  return name->get_hierarchy_path();
}

}  // namespace

// The parent of a child name and the name's ids, as the merge reads them from the name's
// record (normal names) or the name.
struct VYR_MERGE_LINKS {
  // The record is the name's own (normal_record), null for the other kinds.
  void read(VYR_INSTANCE_NAME* name, const VYR_NAME_INFO* record);

  VYR_INSTANCE_NAME* m_parent = nullptr;
  uint32_t m_parent_id = 0;
  uint32_t m_name_id = 0;
  uint32_t m_group_id = 0;
  uint32_t m_syn_from_id = 0;
  uint32_t m_syn_from_count = 0;
};

// Fields that the name lacks are left at their defaults, so the object has to be fresh; the
// callers make a new one for each name. The parent's id is taken from the parent object at the
// end, and 0 means no parent.
void VYR_MERGE_LINKS::read(VYR_INSTANCE_NAME* name, const VYR_NAME_INFO* record) {
  if (record) {
    // A normal name's parent link and count are in its record, read once; it has no group
    // or synthesized-from id.
    m_parent = vyr_iname_of_id(name, record->m_parent_id);
    m_name_id = name->get_name_id();
    m_syn_from_count = record->m_count_synthesized_from;
  } else {
    m_parent = name->get_parent();
    name->get_uint_data(UINT_NAME_ID, &m_name_id);
    name->get_uint_data(UINT_GROUP_ID, &m_group_id);
    name->get_uint_data(UINT_SYN_FROM_ID, &m_syn_from_id);
    name->get_uint_data(UINT_SYN_FROM_COUNT, &m_syn_from_count);
  }
  if (m_parent) m_parent_id = m_parent->get_name_id();
}

namespace {

// Both cache lines of a small object: names and schemas straddle a line boundary.
void fetch_object(const void* p, size_t size) {
  __builtin_prefetch(p);
  // The address of the last byte lies in the last cache line the object touches. Two fetches
  // suffice for objects of up to two lines.
  __builtin_prefetch(static_cast<const char*>(p) + size - 1);
}

// Fetches ahead of the merge's passes over the child's name vector: the name kName slots
// ahead, then, as asked, the record and the schema of the one kNear ahead, and the schema's
// identifier text kText ahead. What it fetched for a slot is kept until the slot is used.
class MERGE_READ_AHEAD {
 public:
  MERGE_READ_AHEAD(const VYR_INAME_VEC& names, bool records, bool schemas)
      : m_names(names), m_records(records), m_schemas(schemas) {}

  // Called for each slot in order, before the slot is used.
  void advance(size_t i) {
    const size_t n = m_names.size();
    // The order of the distances follows what each step has to read: the name is fetched at 24
    // ahead, its record and schema are found through it at 12 ahead, and the identifier text is
    // found through the schema at 6 ahead.
    if (i + kName < n && m_names[i + kName])
      fetch_object(m_names[i + kName], sizeof(VYR_NORM_INSTANCE_NAME));
    // The first slots have no earlier call that could have fetched them, so the first call does
    // slots 0 to 11 and the texts of 0 to 5. Slots have to be advanced one by one, nulls included,
    // or the ring would hold entries of other slots.
    if (i == 0) {
      for (size_t k = 0; k < kNear && k < n; ++k) fetch(k);
      for (size_t k = 0; k < kText && k < n; ++k) fetch_text(k);
    }
    if (i + kNear < n) fetch(i + kNear);
    if (i + kText < n) fetch_text(i + kText);
  }
  // The record of slot i (normal_record), when records are fetched.
  const VYR_NAME_INFO* record_of(size_t i) const { return m_ring[i % kRing].m_record; }

 private:
  static constexpr size_t kName = 24, kNear = 12, kText = 6, kRing = 16;
  static_assert(kRing > kNear, "a slot's fetch is kept until the slot is used");

  struct SLOT {
    const VYR_NAME_INFO* m_record;
    const VYR_INSTANCE_SCHEMA* m_schema;
  };

  void fetch(size_t k) {
    // Entries are rewritten even for an empty slot, so no record or schema of an earlier slot can
    // be taken for this one.
    SLOT& slot = m_ring[k % kRing];
    VYR_INSTANCE_NAME* name = m_names[k];
    slot.m_record = name && m_records ? normal_record(name) : nullptr;
    if (slot.m_record) __builtin_prefetch(slot.m_record);
    slot.m_schema = name && m_schemas ? name->get_schema() : nullptr;
    if (slot.m_schema) fetch_object(slot.m_schema, sizeof(VYR_COMP_INSTANCE_SCHEMA));
  }
  void fetch_text(size_t k) {
    // Uses the schema that fetch stored for the same slot; that has happened already, since fetch
    // runs further ahead than the text step.
    if (const VYR_INSTANCE_SCHEMA* schema = m_ring[k % kRing].m_schema)
      __builtin_prefetch(schema->schema_name()->c_str());
  }

  const VYR_INAME_VEC& m_names;
  const bool m_records;
  const bool m_schemas;
  SLOT m_ring[kRing] = {};
};

}  // namespace

// What the name merge keeps of one child name between reading the child and writing the top.
// It is read in two steps: the links (VYR_MERGE_LINKS) in the scan for the child root, while
// the name's record is at hand, then the rest. Its texts go into one buffer that all records of
// a merge share (`texts`): the lookup key ("component:identifier", or the identifier alone),
// the component name and the library, each NUL-terminated.
class VYR_MERGE_NAME_INFO : public VYR_MERGE_LINKS {
 public:
  VYR_MEM_OPERATORS
  VYR_MERGE_NAME_INFO() = default;
  VYR_MERGE_NAME_INFO(VYR_MERGE_NAME_INFO&&) = default;
  VYR_MERGE_NAME_INFO& operator=(VYR_MERGE_NAME_INFO&&) = default;
  // Overwrites all link fields at once, so a record that was used in an earlier block keeps no
  // link of its former name. The other fields are left for read.
  void set_links(const VYR_MERGE_LINKS& links) { static_cast<VYR_MERGE_LINKS&>(*this) = links; }
  // The rest; the record is merged afterwards. library is scratch space, null when the child
  // gives no name a library.
  void read(VYR_INSTANCE_NAME* name, VYR_INSTANCE_NAME* root, const VYR_TYPE* type,
            const MSG_LOCATION_SCHEMA* location, std::string* texts, std::string* library);
  // Deletes the type and location still owned.
  void release() {
    m_type.reset();
    m_location.reset();
  }
  // For component "ram", identifier "u1" and library "lib" the buffer holds ram:u1, ram and lib,
  // each with its terminator. With m_key_at at 0 the key is 6 long, the identifier starts at 4,
  // the component name at 7 and the library at 11. Without a component the key is just the
  // identifier and the component name is empty.
  std::string_view key(const char* texts) const { return {texts + m_key_at, m_key_size}; }
  const char* src_comp_name(const char* texts) const { return texts + m_key_at + m_key_size + 1; }
  const char* schema_identifier(const char* texts) const {
    return texts + m_key_at + (m_comp_size ? m_comp_size + 1 : 0);
  }
  const char* library(const char* texts) const { return src_comp_name(texts) + m_comp_size + 1; }

  // The links' parent is used between the two reads only.
  const VYR_SOURCE_COMPONENT* m_src_comp = nullptr;  // the child's, not dereferenced on the top
  int32_t m_root_index = -1;
  // An offset, not a pointer: the shared buffer grows while the records of a block are read and
  // may move. Take the buffer's address only after the last read of the block.
  size_t m_key_at = 0;
  uint32_t m_key_size = 0;
  uint32_t m_comp_size = 0;
  bool m_has_library = false;
  bool m_merged = false;  // false for the null entries
  VYR_INAME_TYPE m_kind = INAME_INVALID;
  VYR_INSTANCE_NAME_FLAG m_flags;
  int32_t m_member_id = -1;
  uint32_t m_schema_flags = 0;
  int32_t m_group_kind = -1;
  // Type and location are copies owned by the record until the top takes them over; what is not
  // taken is deleted by release.
  std::unique_ptr<VYR_ARRAY_TYPE> m_type;
  std::unique_ptr<MSG_LOCATION_SCHEMA> m_location;
};

void VYR_MERGE_NAME_INFO::read(VYR_INSTANCE_NAME* name, VYR_INSTANCE_NAME* root,
                               const VYR_TYPE* type, const MSG_LOCATION_SCHEMA* location,
                               std::string* texts, std::string* library) {
  VYR_INSTANCE_NAME* parent = m_parent;
  m_root_index = -1;
  m_has_library = false;
  m_group_kind = -1;
  if (name == root) {
    VYR_ASSERT(parent);
    // The parent id is zeroed although the name has a parent. Phase 2 reads 0 as a partition root
    // and maps the name onto one of the given roots instead of looking its parent up.
    m_parent_id = 0;
    VYR_SOURCE_COMPONENT* sc = zel_schema_component(parent);
    if (sc && gen_strcmp(sc->get_component_name().c_str(), kZelDummyEntity) == 0) {
      std::string unit;
      parent->get_unit_name_str(&unit);
      int index = -1;
      // "dummy3" gives 3. A unit name of another form leaves -1 and fails the check below.
      if (std::sscanf(unit.c_str(), "dummy%d", &index) != 1) index = -1;
      m_root_index = index;
      VYR_ASSERT(m_root_index >= 0);
    }
  } else if (parent) {
    VYR_ASSERT_TEXT(m_parent_id != 0, "Name ID was not set");
  }
  VYR_INSTANCE_SCHEMA* schema = name->get_schema();
  VYR_ASSERT(schema);
  const VYR_SOURCE_COMPONENT* sc = schema->get_source_component();
  m_src_comp = sc;
  const char* comp = sc ? sc->get_component_name().c_str() : "";
  m_key_at = texts->size();
  texts->append(comp);
  // Length of the component name alone. The colon follows only if there is one, so this length
  // also tells the accessors whether to step over a colon.
  m_comp_size = uint32_t(texts->size() - m_key_at);
  if (m_comp_size) texts->push_back(':');
  texts->append(schema->schema_name()->c_str());
  m_key_size = uint32_t(texts->size() - m_key_at);
  texts->push_back('\0');
  texts->append(comp, m_comp_size);
  texts->push_back('\0');
  if (library) {
    VYR_NAME_MGR::get_iname_library(name, library);
    // An empty library counts as none, and phase 2 then leaves the library of the top name alone.
    m_has_library = !library->empty();
    texts->append(*library);
  }
  // Written even when there is no library, so that library() points at a terminated text in either
  // case.
  texts->push_back('\0');
  m_kind = name->get_iname_type();
  m_flags = name->get_flag();
  m_member_id = schema->get_member_id();
  m_schema_flags = schema->get_flag();
  // Kept as a number, because the child's schema must not be needed once the child is closed.
  if (m_schema_flags & VYR_INSTANCE_SCHEMA::GROUP_TYPE) {
    VYR_GROUP_INSTANCE_SCHEMA* group = schema->dynamic_cast_to_VYR_GROUP_INSTANCE_SCHEMA();
    if (group) m_group_kind = int32_t(group->get_type());
  }
  if (type) {
    VYR_ASSERT_TEXT(type->type() == VYR_TYPE_ENUM::ARRAY,
                    "name_type->type()==VYR_TYPE_ENUM::ARRAY");
    // A copy, since the top's type database takes over the object it is given and the child goes
    // on owning its own.
    m_type.reset(new VYR_ARRAY_TYPE(*static_cast<const VYR_ARRAY_TYPE*>(type)));
  }
  // A location passed in, as in a lower-level import, goes before the name's own. Either is
  // cloned, because the record hands it on to the schema created in the top.
  if (location) {
    m_location.reset(location->clone());
  } else if (MSG_LOCATION_SCHEMA* own = name->get_location()) {
    m_location.reset(own->clone());
  }
  m_merged = true;
}

bool VYR_NAME_MGR::zel_merge_child_cap(const ROOT_VEC& roots, VYR_CMP_ACTION_PT_INSTANCE* child_cap,
                                       ID_MAP* id_map, const std::string& partition_hpath,
                                       bool keep_plotfence_asgns, bool is_lower_level_import,
                                       bool ignore_source_component) {
  const bool debug = cfg_is_on("zel_vlt_debug", false);
  VYR_ASSERT(child_cap);
  VYR_ASSERT(id_map);
  VYR_ASSERT(m_cap_inst);
  VYR_ASSERT(!roots.empty());
  if (debug) sanity_check();
  // The names come first because they fill id_map, through which the assignments and the file
  // dependencies translate child ids. Likewise the source files have to be merged before their
  // dependencies, which need sf_map. The partition digests use neither map.
  zel_merge_child_names(roots, child_cap, id_map, is_lower_level_import, ignore_source_component);
  VYR_ASSIGNMENT_MERGER merger(m_cap_inst, child_cap, id_map, partition_hpath,
                               keep_plotfence_asgns);
  merger.set_lower_level_import(is_lower_level_import);
  merger.merge(roots);
  {
    SOURCE_FILE_MAP sf_map(zrk_hash_lite_get_next_prime(60));
    zel_merge_child_source_files(child_cap, &sf_map, is_lower_level_import);
    zel_merge_child_file_dependencies(child_cap, id_map, &sf_map, is_lower_level_import);
  }
  zel_merge_child_partition_md5(child_cap);
  if (debug) sanity_check();
  return true;
}

bool VYR_NAME_MGR::zel_merge_child_cap(VYR_INSTANCE_NAME* root,
                                       VYR_CMP_ACTION_PT_INSTANCE* child_cap, ID_MAP* id_map,
                                       const std::string& partition_hpath,
                                       bool keep_plotfence_asgns, bool is_lower_level_import,
                                       bool ignore_source_component) {
  ROOT_VEC roots(1, root);
  return zel_merge_child_cap(roots, child_cap, id_map, partition_hpath, keep_plotfence_asgns,
                             is_lower_level_import, ignore_source_component);
}

// Maps the names of the child onto names of the top, creating those that are missing, and records
// each pair in id_map. The work alternates between reading a block with the child open and writing
// it with the top open. A parent, a group and a synthesized-from name have to be mapped before the
// names that refer to them, so they must stand earlier in the child's vector.
bool VYR_NAME_MGR::zel_merge_child_names(const ROOT_VEC& roots,
                                         VYR_CMP_ACTION_PT_INSTANCE* child_cap, ID_MAP* id_map,
                                         bool is_lower_level_import, bool ignore_source_component) {
  const bool debug = cfg_is_on("zel_vlt_debug_merge_names", false);
  VYR_ASSERT(!roots.empty());
  VYR_CMP_ACTION_PT_INSTANCE* top = m_cap_inst;
  VYR_ASSERT(top);
  MEM_COUNT_BATCH counting;  // the names, schemas and records made are counted once

  // A lower-level import gives the created schemas the location of the top's entity.
  const MSG_LOCATION_SCHEMA* location = nullptr;
  if (is_lower_level_import) {
    VYR_INSTANCE_SCHEMA* iname_schema = roots[0] ? roots[0]->get_schema() : nullptr;
    VYR_ASSERT(iname_schema != NULL);
    std::string component;
    if (const VYR_IDENTIFIER* id = iname_schema->get_component_name())
      id->get_string_str(&component);
    if (VYR_ENTITY* entity = top->find_entity(component, false)) location = entity->get_location();
  }

  open_cap_inst(child_cap);
  VYR_INAME_VEC* child_names = child_cap->get_name_vector();
  VYR_ASSERT(child_names);
  const size_t count = child_names->size();
  VYR_INSTANCE_NAME* tree_root = nullptr;
  // The first name present in the vector is the candidate for the root of the child's tree.
  for (VYR_INSTANCE_NAME* name : *child_names) {
    if (name) {
      tree_root = name;
      break;
    }
  }
  VYR_INSTANCE_NAME* child_root = nullptr;
  // The links of every entry when the scan for the child root read them; the reads below
  // take them from here.
  std::vector<VYR_MERGE_LINKS> scanned;
  // Only a name whose path to the root is empty is accepted as the tree root. Its single child is
  // then the partition root.
  if (tree_root && tree_root->get_hpath_to_root().empty()) {
    // Sized only when the scan runs. Further down an empty vector is the sign that the links have
    // still to be read.
    scanned.resize(count);
    MERGE_READ_AHEAD scan_ahead(*child_names, true, false);
    uint32_t found = 0;
    for (size_t i = 0; i < count; ++i) {
      scan_ahead.advance(i);
      VYR_INSTANCE_NAME* name = (*child_names)[i];
      if (!name) continue;
      VYR_MERGE_LINKS& links = scanned[i];
      links.read(name, scan_ahead.record_of(i));
      if (links.m_parent == tree_root) {
        child_root = name;
        ++found;
      }
    }
    // With several children under the tree root none of them can be singled out. In a child with
    // several partitions the roots are recognised by their dummy parent instead.
    if (found != 1) child_root = nullptr;
  }
  if (debug) {
    if (child_root) {
      vyr_debug_msg("Using child_root: %x (%s)", zel_addr(child_root),
                    child_root->get_hierarchy_path().c_str());
    } else {
      vyr_debug_msg("Using child_root: %x (%s)", 0u, "NULL");
    }
  }
  VYR_SOURCE_COMPONENT* dummy_src_comp = zel_find_dummy(child_cap);
  const bool multi = roots.size() >= 2;
  if (multi) VYR_ASSERT(dummy_src_comp);
  VYR_INSTANCE_NAME* child_rooted_at = child_cap->get_rooted_at();
  const bool trace_null_children = msg_local_debug_enabled();

  // The child is read and the top written a block of names at a time, so that the records
  // and their texts stay few and in cache. While debug lines are written, one block keeps
  // every line of the reads ahead of those of the writes.
  const size_t block = debug || trace_null_children ? count : kMergeBlock;
  // Owned here, so that a stop midway leaks no record; the null entries are not merged.
  std::vector<VYR_MERGE_NAME_INFO> records;
  std::string texts;
  std::string library;
  // A child whose names have no library is not asked for each name's.
  const VYR_ACTION_PT_INSTANCE_IMPL* child_body = child_cap->m_ap_inst_impl;
  // Null saves a library lookup for each name. If the child has no body to ask, the names are
  // asked one by one.
  std::string* libraries = child_body && child_body->m_iname_library_map.empty() ? nullptr
                                                                                 : &library;
  // The top's component of each child component a created schema asked for (see make_schema).
  std::unordered_map<const VYR_SOURCE_COMPONENT*, VYR_SOURCE_COMPONENT*> top_comps;
  // Records are fetched only if the scan has not read the links already; the schemas are needed in
  // any case.
  MERGE_READ_AHEAD read_ahead(*child_names, scanned.empty(), true);
  VYR_SOURCE_COMPONENT_COL* source_comps = top->get_source_components();
  VYR_INSTANCE_NAME* root_name = top->get_rooted_at();
  VYR_ASSERT(root_name);
  uint32_t next_id = 0;
  // Holds the last parent looked up. 0 is no parent id in this branch, so the first record with a
  // parent goes through the map.
  uint32_t last_parent_id = 0;
  VYR_INSTANCE_NAME* last_parent = nullptr;
  VYR_INSTANCE_NAME* run_parent = nullptr;
  // Each round starts with the child open and leaves it closed. A vector of 2500 slots takes the
  // rounds 0 to 1023, 1024 to 2047 and 2048 to 2499; the child is opened again after the first two
  // only.
  for (size_t begin = 0;; begin += block) {
    // Phase 1: one record per vector entry of the block, read while the child is open.
    const size_t end = std::min(count, begin + block);
    // The records are kept from block to block: read sets every field it does not leave
    // at its default.
    if (records.size() < end - begin) records.resize(end - begin);
    // The records are reused, so the mark of the last block has to go. Otherwise a null slot, or a
    // name that is passed over, would be merged with the data of an earlier name.
    for (size_t k = 0; k < end - begin; ++k) records[k].m_merged = false;
    texts.clear();
    for (size_t i = begin; i < end; ++i) {
      read_ahead.advance(i);
      VYR_INSTANCE_NAME* name = (*child_names)[i];
      if (!name) continue;
      VYR_MERGE_NAME_INFO& record = records[i - begin];
      if (scanned.empty()) {
        VYR_MERGE_LINKS links;
        links.read(name, read_ahead.record_of(i));
        record.set_links(links);
      } else {
        record.set_links(scanned[i]);
      }
      VYR_INSTANCE_NAME* parent = record.m_parent;
      VYR_INSTANCE_NAME* root = child_root;
      // With several roots, each name below a dummy name is a root of its own, so the root is
      // decided name by name.
      if (multi && zel_schema_component(parent) == dummy_src_comp) {
        vyr_debug_msg("%d (%s) is a multi-hierarchy partition root", int(i),
                      name->get_short_hpath().c_str());
        root = name;
      }
      // The null-child trace is all this walk gives: without a debug sink it is skipped.
      VYR_MAP_OF_INSTANCE_NAME* children = trace_null_children ? children_set(name) : nullptr;
      if (children) {
        VYR_NAME_SERVICE* service = name->get_name_service();
        if (children->begin() != children->end()) VYR_ASSERT_TEXT(service, "m_name_service");
        for (auto it = children->begin(); it != children->end(); ++it) {
          if (!service->get_instance_name(it.get_id()))
            vyr_debug_msg("%s has a null child!", name->get_hierarchy_path().c_str());
        }
      }
      // The tree root stands above every partition root and has no number of its own.
      if (multi &&
          (zel_schema_component(name) == dummy_src_comp || name == child_rooted_at || !parent)) {
        continue;
      }
      const VYR_TYPE* type = nullptr;
      if (name->get_flag().test_flag(VYR_INSTANCE_NAME_FLAG::USER_TYPE |
                                     VYR_INSTANCE_NAME_FLAG::ENUM)) {
        VYR_INSTANCE_SCHEMA* schema = name->get_schema();
        VYR_ASSERT(schema != 0);
        type = schema->get_vyr_type();
      }
      record.read(name, root, type, location, &texts, libraries);
    }
    // The pop makes the top the open instance again, and from here get_iname resolves top ids.
    // Nothing below may follow a child pointer through the manager.
    close_cap_inst(child_cap);

    // Phase 2: the block's records onto top names, the top open again.
    if (begin == 0) next_id = vector_size(m_curr_vector);
    const char* text = texts.c_str();
    for (size_t k = 0; k < end - begin; ++k) {
      VYR_MERGE_NAME_INFO& record = records[k];
      if (!record.m_merged) continue;
      VYR_MERGE_NAME_INFO* ni = &record;
      const char* src_comp_name = ni->src_comp_name(text);
      VYR_INSTANCE_NAME* new_name = nullptr;
      // Besides the partition root, a tree root without a parent also comes here in the case of
      // one root, and both are mapped to that root. With several roots the parentless names were
      // left out in phase 1, and the index from the dummy name chooses the root.
      if (ni->m_parent_id == 0) {
        if (multi) {
          VYR_ASSERT(ni->m_root_index >= 0 && ni->m_root_index < (int)roots.size());
          new_name = roots[ni->m_root_index];
        } else {
          new_name = roots[0];
        }
        VYR_INSTANCE_SCHEMA* schema = new_name->get_schema();
        const uint32_t kEncrypted = VYR_INSTANCE_SCHEMA::FROM_ENCRYPTED_FILE |
                                    VYR_INSTANCE_SCHEMA::FROM_ENCRYPTED_TAVRIN_IP;
        // Only the two bits about an encrypted origin pass to the root's schema. The rest of the
        // child root's flags are ignored, because the root belongs to the top.
        if (schema) schema->set_flag(ni->m_schema_flags & kEncrypted);
        if (debug) {
          uint32_t target_id = new_name->get_name_id();
          VYR_ASSERT_TEXT(target_id != 0, "Name ID was not set");
          vyr_debug_msg("%d mapped to root %d (%s)", int(ni->m_name_id), int(target_id),
                        new_name->get_hierarchy_path().c_str());
        }
      } else {
        if (debug) {
          vyr_debug_msg("%d -> %d: %s : %s", int(ni->m_name_id), int(ni->m_parent_id),
                        src_comp_name, ni->schema_identifier(text));
        }
        // Siblings follow each other: a mapped parent stays mapped to the same top name.
        if (ni->m_parent_id != last_parent_id) {
          const uint32_t* iiter = id_map->lookup(ni->m_parent_id);
          // A parent that is missing from the map stands later in the vector than its child or was
          // left out of the merge; either is an internal error.
          VYR_ASSERT_TEXT(iiter != nullptr, "iiter != id_map->end()");
          last_parent = get_iname(*iiter);
          VYR_ASSERT(last_parent);
          last_parent_id = ni->m_parent_id;
        }
        VYR_INSTANCE_NAME* parent = last_parent;
        // Siblings mostly come in key order: under the parent of the last record, the key is
        // tried after the child that record found or made.
        VYR_MAP_OF_INSTANCE_NAME* siblings = parent == run_parent ? children_set(parent) : nullptr;
        VYR_NAME_ITERATOR at;
        // A true result settles the question: the position either holds the child or is the end,
        // which means that the parent has no such child. On false the ordinary lookup by key is
        // made.
        if (siblings && siblings->find_level_next(ni->key(text), &at)) {
          new_name = at != siblings->end() ? *at : nullptr;
        } else {
          new_name = parent->find_in_children(ni->key(text));
        }
        run_parent = parent;
        const uint32_t kind_bits = VYR_INSTANCE_SCHEMA::TYPE_MASK;
        // Makes a schema in the top from the record. It takes the location out of the record, so
        // it is meant to run at most once per record; the two places that call it exclude each
        // other.
        auto make_schema = [&]() -> VYR_INSTANCE_SCHEMA* {
          // A component found before is found again while it has the name asked for and no
          // library: then it holds that exact key, which the lookup tries first.
          VYR_SOURCE_COMPONENT* sc = nullptr;
          auto known = top_comps.find(ni->m_src_comp);
          if (known != top_comps.end() && known->second->get_library().empty() &&
              std::strcmp(known->second->get_component_name().c_str(), src_comp_name) == 0) {
            sc = known->second;
          } else if (source_comps) {
            sc = source_comps->find(src_comp_name, VYR_SOURCE_COMPONENT_COL_BODY::BOTH);
          }
          if (!sc && source_comps) {
            // A component without a name whose schema has the primitive flag is created as a
            // primitive; all others become IP components.
            const bool primitive = ni->m_comp_size == 0 &&
                                   (ni->m_schema_flags & VYR_INSTANCE_SCHEMA::PRIMITIVE_TYPE);
            sc = source_comps->create(src_comp_name, primitive
                                                         ? VYR_SOURCE_COMPONENT::TYPE_PRIMITIVE
                                                         : VYR_SOURCE_COMPONENT::TYPE_IP);
            if (sc) {
              sc->set_extracted(true);
              if (ni->m_schema_flags & VYR_INSTANCE_SCHEMA::CASE_SENSITIVE)
                sc->set_is_case_sensitive(true);
            }
          }
          // Remembered under the address of the child's component, which serves as a key only and
          // is not followed.
          if (sc) top_comps[ni->m_src_comp] = sc;
          VYR_INSTANCE_SCHEMA* schema = nullptr;
          const std::string identifier(ni->schema_identifier(text));
          // Ownership moves to the schema created below, so the record's release no longer deletes
          // the location.
          MSG_LOCATION_SCHEMA* loc = ni->m_location.release();
          if (ni->m_schema_flags & VYR_INSTANCE_SCHEMA::GROUP_TYPE) {
            schema = create_group_inst_schema(identifier, nullptr, sc,
                                              VYR_GROUP_INSTANCE_SCHEMA::TYPE(ni->m_group_kind),
                                              loc);
          } else {
            schema = create_comp_inst_schema(identifier, nullptr, sc, loc);
          }
          schema->set_member_id(ni->m_member_id);
          // Cleared before the child's flags are set, so the result equals the child's flags and
          // keeps nothing that the creation may have set.
          schema->reset_flag();
          schema->set_flag(ni->m_schema_flags);
          return schema;
        };
        if (new_name) {
          // DESTROY is the child's collection mark, not a property of the top name.
          new_name->get_flag().set_flag(ni->m_flags.m_flag &
                                        ~uint32_t(VYR_INSTANCE_NAME_FLAG::DESTROY));
          if (VYR_INSTANCE_SCHEMA* s = new_name->get_schema()) {
            bool same_component = true;
            // When the caller asks to ignore components, only the kind of the schema decides. A
            // top schema without a component also counts as equal. Unlike the lookup of the
            // component, this comparison respects case.
            if (!ignore_source_component) {
              if (VYR_SOURCE_COMPONENT* sc = s->get_source_component()) {
                const char* sc_name = sc->get_component_name().c_str();
                if (std::strcmp(sc_name, src_comp_name) != 0) {
                  same_component = false;
                  if (debug) {
                    vyr_debug_msg("source component differs %s != %s for name %d (%s)", sc_name,
                                  src_comp_name, int(new_name->get_name_id()),
                                  new_name->get_hierarchy_path().c_str());
                  }
                }
              }
            }
            // If component and kind both agree, the top's schema stays and only takes over the
            // child's flags. Otherwise the name gets a new schema, while the name itself keeps its
            // id and its place in the tree.
            const bool same_kind = (s->get_flag() & kind_bits) == (ni->m_schema_flags & kind_bits);
            if (same_component && same_kind) {
              s->reset_flag();
              s->set_flag(ni->m_schema_flags);
            } else {
              if (same_component && debug) {
                vyr_debug_msg("schema type differs %d != %d for name %d (%s)",
                              int(s->get_flag() & kind_bits), int(ni->m_schema_flags & kind_bits),
                              int(new_name->get_name_id()), new_name->get_hierarchy_path().c_str());
              }
              new_name->set_schema(make_schema());
            }
          }
          if (debug) {
            vyr_debug_msg("%d: name exists: %d %s", int(ni->m_name_id),
                          int(new_name->get_name_id()), new_name->get_hierarchy_path().c_str());
          }
        } else {
          VYR_INSTANCE_SCHEMA* schema = make_schema();
          // The id is given explicitly and is the next free slot of the top's vector as counted
          // since the first block.
          new_name = VYR_INSTANCE_NAME::create_child(nullptr, ni->m_kind, parent, schema,
                                                     ni->m_flags, next_id);
          ++next_id;
          if (debug) {
            vyr_debug_msg("%d: name created: %d %s (%d %d) = (%d %d)", int(ni->m_name_id),
                          int(new_name->get_name_id()), zel_trace_path(new_name).c_str(),
                          int(ni->m_schema_flags), int(ni->m_schema_flags & 0x20),
                          int(schema->get_flag()), int(schema->get_flag() & 0x20));
          }
        }
        // A top name that already has a group keeps it; the child's group is used only where there
        // is none.
        if (ni->m_group_id != 0 && !new_name->get_m_group()) {
          const uint32_t* gi = id_map->lookup(ni->m_group_id);
          VYR_ASSERT_TEXT(gi != nullptr, "iiter != id_map->end()");
          VYR_INSTANCE_NAME* group = get_iname(*gi);
          VYR_ASSERT(group);
          VYR_INSTANCE_SCHEMA* schema = new_name->get_schema();
          VYR_GROUP_INSTANCE_SCHEMA* group_schema =
              group->get_schema() ? group->get_schema()->dynamic_cast_to_VYR_GROUP_INSTANCE_SCHEMA()
                                  : nullptr;
          if (schema && group_schema) group_schema->insert_member(schema);
          // Set after insert_member, so the member id of the child is what remains even if the
          // insertion assigns one of its own.
          if (schema) schema->set_member_id(ni->m_member_id);
          new_name->set_m_group(group);
        }
        if (ni->m_syn_from_id != 0) {
          const uint32_t* si = id_map->lookup(ni->m_syn_from_id);
          VYR_ASSERT_TEXT(si != nullptr, "iiter != id_map->end()");
          VYR_INSTANCE_NAME* syn = get_iname(*si);
          VYR_ASSERT(syn);
          new_name->set_m_syn_from(syn);
        }
        // Holds for found and created names alike: the top name has to hang below the mapped
        // parent, or the two trees would differ.
        VYR_ASSERT(new_name->get_parent() == parent);
        if (ni->m_syn_from_count != 0)
          new_name->set_m_count_synthesized_from(int(ni->m_syn_from_count));
        if (ni->m_type) {
          // Types live in the instance's type database, which frees them.
          VYR_TYPE* type = ni->m_type.release();
          // The returned pointer replaces the one passed in, so a database that answers with
          // another object is handled as well.
          if (VYR_TYPE_DB* types = top->get_type_db()) type = types->add_type(type);
          new_name->set_type(type);
        }
      }
      // Written for roots, found names and created names, before the next record is looked at,
      // since that record may already name this one as its parent.
      id_map->set(ni->m_name_id, new_name->get_name_id());
      if (ni->m_has_library) {
        VYR_NAME_SERVICE* service = new_name->get_name_service();
        VYR_ACTION_PT_INSTANCE* owner = service ? service->get_ap_inst() : nullptr;
        // Asks the name's own service for its instance, so the library is stored with the instance
        // the name belongs to.
        if (owner) owner->set_iname_library(new_name, ni->library(text));
      }
      if (debug)
        vyr_debug_msg("id_map: %d -> %d", int(ni->m_name_id), int(new_name->get_name_id()));
      // Frees the type and location that were not handed on, for instance when an existing schema
      // was kept. The record goes into the next block without them.
      record.release();
    }
    // Leaves with the child closed and the top open, as on entry.
    if (end == count) break;
    open_cap_inst(child_cap);
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// Partition merge: assignments

// One option of a child assignment on a name of the child's vector.
class VYR_MERGE_ASGN_INFO {
 public:
  VYR_MEM_OPERATORS
  VYR_MERGE_ASGN_INFO(uint32_t source_id, uint32_t target_id)
      : m_source_id(source_id), m_target_id(target_id) {}
  // Child ids, not pointers: the options they are taken from are destroyed once the index is
  // built. A source of 0 means that the option has no source name in the child.
  uint32_t m_source_id;
  uint32_t m_target_id;
};

namespace {

const VYR_ASSIGNMENT::FLAG_ENUM kCompileMade = vyr_asgn_flag(5);
const VYR_ASSIGNMENT::FLAG_ENUM kLowPriority = vyr_asgn_flag(10);

// Types for which assignments of different values may stand side by side. For all others
// find_existing_assignment reports a different value as a conflict, and global ones are not taken
// over from the child.
bool zel_is_multi_valued(MRV_VARIABLE_TYPE_ENUM type) {
  return vyr_test_file_category_any(type, MRV_FILE_CATEGORY_TARGET_TYPE_ALWAYS_NEW);
}

// The assignments of an instance in the order of collect_all_assignments.
void vyr_collect_cap_assignments(VYR_CMP_ACTION_PT_INSTANCE* inst, VYR_ASGN_LIST* asgns) {
  VYR_NAME_MGR* mgr = vyr_get_current_name_mgr();
  VYR_ASSERT(mgr);
  mgr->collect_all_assignments(inst, asgns);
}

}  // namespace

VYR_ASSIGNMENT_MERGER::VYR_ASSIGNMENT_MERGER(VYR_SECTION* top_section,
                                             VYR_CMP_ACTION_PT_INSTANCE* child_cap,
                                             VYR_NAME_MGR::ID_MAP* id_map,
                                             const std::string& partition_hpath,
                                             bool keep_plotfence_asgns)
    : m_child_cap(child_cap),
      m_top_section(top_section),
      m_id_map(id_map),
      m_partition_hpath(partition_hpath),
      m_debug(cfg_is_on("zel_vlt_debug_merge_assignments", false)),
      m_keep_plotfence_asgns(keep_plotfence_asgns) {}

VYR_ASSIGNMENT_MERGER::~VYR_ASSIGNMENT_MERGER() { free_table(); }

void VYR_ASSIGNMENT_MERGER::free_table() {
  // The table owns its vectors and the vectors own their entries, so they go from the inside out.
  // The pointer is cleared at the end, which lets merge build a new index and the destructor run
  // afterwards.
  if (!m_asgn_table) return;
  for (auto it = m_asgn_table->begin(); it != m_asgn_table->end(); ++it) {
    INFO_VEC* vec = it->m_value;
    if (!vec) continue;
    for (VYR_MERGE_ASGN_INFO* info : *vec) delete info;
    delete vec;
  }
  delete m_asgn_table;
  m_asgn_table = nullptr;
}

VYR_CMP_ACTION_PT_INSTANCE* VYR_ASSIGNMENT_MERGER::top_inst() const {
  VYR_NAME_MGR* mgr = vyr_get_current_name_mgr();
  VYR_ASSERT(mgr);
  // Whatever compile instance is open at the moment. This is the top only while the child is
  // closed, so it must not be asked between an open and a close of the child.
  return mgr->m_cap_inst;
}

VYR_INSTANCE_NAME* VYR_ASSIGNMENT_MERGER::map_name(uint32_t child_id) const {
  const uint32_t* mapped = m_id_map ? m_id_map->lookup(child_id) : nullptr;
  // Null covers three cases: no map, an id without an entry, and an entry of 0. Callers treat them
  // alike and leave the option or the text out.
  if (!mapped || *mapped == 0) return nullptr;
  return VYR_NAME_MGR::get_iname(*mapped);
}

// Merges in the order clocks, chip, subsections of the instance, then subsections of each source
// component. It expects the top to be open and id_map to be filled by the name merge. Both root
// components are fetched first, because merge_section compares against them.
bool VYR_ASSIGNMENT_MERGER::merge(const VYR_NAME_MGR::ROOT_VEC& roots) {
  VYR_ASSERT(!roots.empty());
  m_roots = roots;
  // Built once per merger. A second index would find nothing, because building it destroys the
  // options on the child's names.
  if (!m_asgn_table) index_child_assignments();
  VYR_NAME_MGR* mgr = vyr_get_current_name_mgr();
  VYR_ASSERT(mgr);
  VYR_CMP_ACTION_PT_INSTANCE* top = top_inst();
  m_top_root_sc = zel_schema_component(top ? top->get_rooted_at() : nullptr);
  // Opened only for the lookup of the root's component and closed at once, so that the top is the
  // open instance for everything that follows.
  mgr->open_cap_inst(m_child_cap);
  m_child_root_sc = zel_schema_component(m_child_cap->get_rooted_at());
  VYR_ASSERT(mgr->m_cap_inst_counter > 0);
  mgr->close_cap_inst(m_child_cap);

  VYR_CLOCK_COL* top_clocks = top->get_clocks();
  for (VYR_SECTION* section : *m_child_cap->get_clocks()) {
    VYR_ASSERT(section);
    VYR_SECTION* top_clock = nullptr;
    // Clocks are matched by their exact name, the first match counting; a clock unknown to the top
    // is created.
    for (VYR_SECTION* candidate : *top_clocks) {
      if (candidate && candidate->get_name() == section->get_name()) {
        top_clock = candidate;
        break;
      }
    }
    if (!top_clock) top_clock = top_clocks->create_clock(section->get_name(), m_top_section);
    merge_section(section, top_clock);
  }
  // An instance without chips has no chip settings to give or take.
  VYR_CHIP* child_chip = m_child_cap->get_chip();
  VYR_CHIP* top_chip = top->get_chip();
  if (child_chip && top_chip) merge_section(child_chip, top_chip);
  merge_subsections(m_child_cap, m_top_section);

  VYR_SOURCE_COMPONENT* dummy_src_comp = zel_find_dummy(m_child_cap);
  if (m_roots.size() >= 2) VYR_ASSERT(dummy_src_comp);
  VYR_SOURCE_COMPONENT_COL* child_comps = m_child_cap->get_source_components();
  if (!child_comps) return true;
  for (auto it = child_comps->begin(); it != child_comps->end(); ++it) {
    VYR_SOURCE_COMPONENT* sc = *it;
    VYR_ASSERT(sc);
    // The dummy component exists only to hold the partition roots together inside the child; it
    // must not appear in the top.
    if (sc == dummy_src_comp) continue;
    std::string name;
    sc->get_component_name_str(&name);
    if (m_debug) vyr_debug_msg("Merging source component %s", name.c_str());
    VYR_SOURCE_COMPONENT_COL* top_comps = top->get_source_components();
    VYR_SOURCE_COMPONENT_COL_BODY* top_sc_body = top_comps ? top_comps->get_body() : nullptr;
    VYR_ASSERT(top_sc_body);
    VYR_SOURCE_COMPONENT* top_sc =
        top_sc_body->find(name.c_str(), "", VYR_SOURCE_COMPONENT_COL_BODY::CASE_INSENSITIVE);
    if (!top_sc) top_sc = top_sc_body->create(name.c_str(), VYR_SOURCE_COMPONENT::TYPE_IP, false);
    VYR_ASSERT(top_sc);
    // Tells merge_section that the sections belong to an entity and not to the instance, which
    // follows other rules. It has to be null again before instance sections are merged.
    m_curr_child_sc = sc;
    merge_subsections(sc, top_sc);
    m_curr_child_sc = nullptr;
  }
  return true;
}

// Notes for each child assignment which child names its options reach, as ids, and then destroys
// those options. The child is opened for this and closed again at the end, so the top is open once
// more when merge goes on.
void VYR_ASSIGNMENT_MERGER::index_child_assignments() {
  free_table();
  m_asgn_table = new ASGN_TABLE(zrk_hash_lite_get_next_prime(60));
  VYR_ASSERT(m_child_cap);
  VYR_NAME_MGR* mgr = vyr_get_current_name_mgr();
  VYR_ASSERT(mgr);
  mgr->open_cap_inst(m_child_cap);
  VYR_INAME_VEC* nv = m_child_cap->get_name_vector();
  VYR_ASSERT(nv);
  const size_t n = nv->size();
  auto child_id = [&](VYR_OPTION_TARGET* t) -> uint32_t {
    VYR_INSTANCE_NAME* name = t ? t->dynamic_cast_to_VYR_INSTANCE_NAME() : nullptr;
    if (!name) return 0;
    uint32_t id = name->get_name_id();
    VYR_ASSERT_TEXT(id != 0, "Name ID was not set");
    // Only ids whose slot in the child's vector is filled are accepted. An option whose target is
    // not there is dropped, while for a source it merely means that there is none.
    return id < n && (*nv)[id] ? id : 0;
  };
  VYR_ASGN_LIST asgns;
  vyr_collect_cap_assignments(m_child_cap, &asgns);
  for (VYR_ASSIGNMENT* asgn : asgns) {
    if (!asgn) continue;
    INFO_VEC* asgn_opts = nullptr;
    for (auto it = asgn->begin_generated_option(); it != asgn->end_generated_option(); ++it) {
      VYR_OPTION* op = *it;
      VYR_ASSERT(op);
      VYR_INSTANCE_NAME* target =
          op->get_target() ? op->get_target()->dynamic_cast_to_VYR_INSTANCE_NAME() : nullptr;
      if (!target) continue;
      uint32_t target_id = child_id(target);
      if (target_id == 0) continue;
      uint32_t source_id = child_id(op->get_source());
      // Made with the first usable option, so an assignment has an entry in the table only if it
      // reaches at least one name. merge_section relies on this when it tests whether a region has
      // members.
      if (!asgn_opts) asgn_opts = new INFO_VEC();
      VYR_ASSERT(asgn_opts);
      asgn_opts->push_back(new VYR_MERGE_ASGN_INFO(source_id, target_id));
    }
    if (asgn_opts && !m_asgn_table->set(asgn, asgn_opts)) {
      // An assignment collected twice keeps its first index.
      for (VYR_MERGE_ASGN_INFO* info : *asgn_opts) delete info;
      delete asgn_opts;
    }
  }
  // Runs after all assignments have been read. From here on the table alone knows which names an
  // assignment reached.
  for (VYR_INSTANCE_NAME* name : *nv) {
    if (name) name->destroy_all_options();
  }
  mgr->close_cap_inst(m_child_cap);
}

bool VYR_ASSIGNMENT_MERGER::merge_subsections(VYR_SECTION* section, VYR_SECTION* top_section) {
  for (auto cit = section->begin_sections(); cit != section->end_sections(); ++cit) {
    VYR_SECTION_COL* section_col = *cit;
    VYR_ASSERT(section_col);
    for (VYR_SECTION* ss : *section_col) {
      VYR_ASSERT(ss);
      VYR_SECTION* top_ss =
          top_section->create_subsection(ss->get_section_type(), ss->get_name().c_str());
      VYR_ASSERT(top_ss);
      merge_section(ss, top_ss);
      // The top subsection is created before it is known whether anything will be merged into it.
      // If nothing arrived and it has no sections of its own either, it is taken away again, so
      // skipped sections leave no empty ones behind.
      if (top_ss->section_cols().size() == 0 &&
          top_ss->begin_assignment() == top_ss->end_assignment())
        top_section->destroy_subsection(ss->get_section_type(), ss->get_name().c_str());
    }
  }
  return true;
}

namespace {

// How one child assignment reaches the top.
enum ZEL_MERGE_KIND { ZEL_SKIP, ZEL_AS_IS, ZEL_TO_ROOT, ZEL_EXPAND };

}  // namespace

// First decides whether the section as a whole is to be merged, then takes its assignments one by
// one: a kind and a destination are chosen, the texts are adapted, an equal assignment is looked
// for or a new one made, and options are created on the mapped names. A skipped section also
// returns true. Subsections are left to the caller.
bool VYR_ASSIGNMENT_MERGER::merge_section(VYR_SECTION* s, VYR_SECTION* top_s) {
  VYR_ASSERT(s);
  VYR_ASSERT(top_s);
  VYR_CMP_ACTION_PT_INSTANCE* top = top_inst();
  // True when the child is merged onto the root of the whole top instance. Regions are then left
  // out altogether, while virtual pins of a lower-level import are kept.
  const bool onto_top_root = m_roots.size() == 1 && top && m_roots[0] == top->get_rooted_at();
  const MRV_SECTION_TYPE_ENUM stype = s->get_section_type();
  if (m_debug) {
    vyr_debug_msg("Merging section %s : %s", mrv_get_section_name(stype), s->get_name().c_str());
  }
  VYR_ASSERT(s != top_s);
  VYR_NAME_MGR* mgr = vyr_get_current_name_mgr();
  VYR_ASSERT(mgr);
  VYR_ASGN_INFO_MGR* top_ai = mgr->get_asgn_info_mgr(top);
  VYR_ASSERT(top_ai);
  VYR_ASGN_INFO_MGR* child_ai = mgr->get_asgn_info_mgr(m_child_cap);
  VYR_ASSERT(child_ai);
  // New assignments take their records from the current manager. The check makes sure that this is
  // the top's, which would fail if the child were still open or another assignment context were
  // set.
  VYR_ASSERT(top_ai == VYR_ASGN_INFO_UTIL::get_current_asgn_info_mgr());

  if (stype == MRV_SECTION_TYPE_DESIGN_PARTITION) {
    if (m_debug && m_is_lower_level_import)
      vyr_debug_msg("Do not ignore DESIGN_PARTITION section for YUB/imported partition anymore");
    for (auto it = s->begin_assignment(); it != s->end_assignment(); ++it) {
      VYR_ASSIGNMENT* a = *it;
      if (!a || a->get_mrv_type() != MRV_VARIABLE_TYPE_PARTITION_HIERARCHY) continue;
      std::string text;
      const char* skip = nullptr;
      // The tests stand in order and the first that applies gives the traced reason. Each of them
      // drops the whole section, not just this assignment. A partition that passes them all goes
      // on to the ordinary merge below.
      if (a->get_target_str(text) == "|") {
        skip = "Skipping Top (|) partition";
      } else if (s->get_name() == "hard_block:auto_generated_inst") {
        skip = "Skipping hardblock partition";
      } else if (!a->test_flag(kCompileMade)) {
        skip = "Skipping partition defined by WKR";
      } else if (a->get_argument_value(MRV_ARGUMENT_TYPE_LANGUAGE, text) &&
                 gen_stricmp(text.c_str(), "probewatch") == 0) {
        skip = "Skipping WUX partition";
      } else if (s->get_name() == "Top") {
        skip = "Skipping Top partition";
      }
      if (skip) {
        if (m_debug) vyr_debug_msg("%s", skip);
        return true;
      }
    }
  }
  if (stype == MRV_SECTION_TYPE_REGION) {
    if (!m_keep_plotfence_asgns || onto_top_root) {
      if (m_debug) {
        vyr_debug_msg(
            "Ignoring Plotfence assignments for this partition as requested by "
            "zel_merge_child_cap()");
      }
      return true;
    }
    bool root_region = false;
    bool populated = false;
    for (auto it = s->begin_assignment(); it != s->end_assignment(); ++it) {
      VYR_ASSIGNMENT* a = *it;
      VYR_ASSERT_TEXT(a && a->read_info(), "cai");
      MRV_VARIABLE_TYPE_ENUM type = a->get_mrv_type();
      if (type == MRV_VARIABLE_TYPE_REGION_ROOT) {
        root_region = true;
        break;
      }
      // The table has entries only for assignments that reach a name, so a region counts as
      // populated when one of its members really exists in the child.
      if (type == MRV_VARIABLE_TYPE_REGION_MEMBER && m_asgn_table->contains(a)) populated = true;
    }
    // One root-region assignment is enough to drop the section, whatever members it has.
    if (root_region || !populated) {
      if (m_debug) {
        vyr_debug_msg(
            "Ignoring empty/root_region Plotfence section when processing lower-level imported "
            "or YUB file");
      }
      return true;
    }
  }

  VYR_SECTION* region_ss = nullptr;
  for (auto it = s->begin_assignment(); it != s->end_assignment(); ++it) {
    VYR_ASSIGNMENT* a = *it;
    VYR_ASSERT(a);
    const MRV_VARIABLE_TYPE_ENUM type = a->get_mrv_type();
    // Only assignments marked as made by the compile are taken over; the rest are passed over
    // here.
    if (!a->test_flag(kCompileMade)) {
      if (m_debug) vyr_debug_msg("Skipping -name %s", mrv_get_variable_user_name(type));
      continue;
    }
    // Held for the whole round: flags and arguments are still read from it after new assignments
    // have been created.
    VYR_ASSIGNMENT::PINNED_INFO cai(a);
    VYR_ASSERT_TEXT(cai.get() != nullptr, "cai");
    if ((type == MRV_VARIABLE_TYPE_VIRTUAL_PORT || type == MRV_VARIABLE_TYPE_VIRTUAL_PORT_CLOCK) &&
        m_is_lower_level_import && !onto_top_root) {
      if (m_debug)
        vyr_debug_msg("Skipping virtual pin assignment for lower-level YUB or imported partition");
      continue;
    }
    const bool multi = zel_is_multi_valued(type);
    const std::string& section_name = s->get_name();
    // The texts go into members that serve as buffers for the round. The cases below may overwrite
    // target and value, which is how a changed path or region name reaches the lookup and the
    // creation.
    cai->get_source_str(m_source);
    cai->get_target_str(m_target, child_ai);
    cai->get_value_str(m_value);
    if (m_debug) {
      std::string line = "Merging: -name ";
      line += mrv_get_variable_user_name(type);
      line += " " + m_value;
      if (!m_source.empty()) line += " -from " + m_source;
      if (!m_target.empty()) line += " -to " + m_target;
      if (!section_name.empty()) line += " -section_id " + section_name;
      vyr_debug_msg("%s", line.c_str());
    }
    INFO_VEC* ai_vec = nullptr;
    if (INFO_VEC** found = m_asgn_table->lookup(a)) {
      ai_vec = *found;
      VYR_ASSERT(ai_vec);
    }
    const bool has_records = ai_vec && !ai_vec->empty();

    // As is: one top assignment with an option per indexed record. To root: one assignment with a
    // single option on the first partition root. Expand: one assignment per record, its texts
    // replaced by the paths of the mapped names. Skip: nothing reaches the top.
    ZEL_MERGE_KIND kind = ZEL_AS_IS;
    VYR_SECTION* dest = top_s;
    if (!m_curr_child_sc) {
      // At instance level only an assignment without source and target, and of a type that allows
      // one value, is left out. Everything else is merged into the matching top section as it
      // stands.
      if (m_target.empty() && m_source.empty() && !multi) {
        kind = ZEL_SKIP;
        if (m_debug) vyr_debug_msg("Ignoring single-valued global assignment");
      }
    } else if (!m_is_lower_level_import) {
      // Indexed options are the strongest reason to keep an entity assignment. Without them it is
      // kept if it is a global one of the child's root entity, which moves to the partition root,
      // or if it names a source.
      if (has_records) {
        kind = ZEL_AS_IS;
      } else if (m_target.empty() && m_curr_child_sc == m_child_root_sc) {
        kind = ZEL_TO_ROOT;
        if (m_debug) vyr_debug_msg("Translated entity assignment to partition root");
      } else if (!m_source.empty()) {
        kind = ZEL_AS_IS;
      } else {
        kind = ZEL_SKIP;
        if (m_debug)
          vyr_debug_msg("Entity assignment has no options and isn't point-to-point - skipping");
      }
    } else if (stype != MRV_SECTION_TYPE_REGION) {
      VYR_ASSERT(m_top_root_sc);
      // In a lower-level import the entities' assignments are gathered under the component of the
      // top's root instead of under the matching component, so dest replaces top_s from here on.
      dest = m_top_root_sc->create_subsection(stype, section_name.c_str());
      VYR_ASSERT(dest);
      if (!mrv_test_file_category_target_type(type, MRV_FILE_CATEGORY_TARGET_TYPE_TARGETED, true,
                                              !section_name.empty())) {
        if (type == MRV_VARIABLE_TYPE_PARTITION_NETLIST_KIND) {
          kind = ZEL_AS_IS;
        } else {
          kind = ZEL_SKIP;
          if (m_debug) vyr_debug_msg("Ignoring entity assignment because it doesn't support -to");
        }
      } else if (!has_records) {
        if (m_target.empty() && m_curr_child_sc == m_child_root_sc) {
          // The assignment had no target because it applied to the child's whole root entity.
          // Under the top's root component it would cover far more, so it is tied to the path of
          // the partition root.
          m_target = zel_short_path(m_roots[0]);
          kind = ZEL_TO_ROOT;
          if (m_debug)
            vyr_debug_msg("Relocated entity assignment to partition root \"%s\"", m_target.c_str());
        } else {
          kind = ZEL_SKIP;
          if (m_debug) vyr_debug_msg("Ignoring entity assignment with no options");
        }
      } else if (m_target.empty() && m_curr_child_sc == m_child_root_sc &&
                 mrv_get_resolution(type) == MRV_RESOLUTION_RELATIVE) {
        // A relative type on the child's root entity stays a single assignment aimed at the
        // partition root. The indexed records still give it its options.
        m_target = zel_short_path(m_roots[0]);
        kind = ZEL_AS_IS;
      } else {
        kind = ZEL_EXPAND;
      }
    } else {
      // The region gets the path of its partition in front: section "r1" of partition "a|b"
      // becomes "a|b|r1". Regions of the same name in different partitions thus stay apart in the
      // top.
      const std::string region_name = m_partition_hpath + "|" + section_name;
      switch (int(type)) {
        case MRV_VARIABLE_TYPE_REGION_ROOT:
        case MRV_VARIABLE_TYPE_REGION_ORIGIN:
        case MRV_VARIABLE_TYPE_REGION_SOURCE_NAME:
        // The source name and source root are not copied, because the block at the end of the
        // function writes them anew from this merge.
        case MRV_VARIABLE_TYPE_REGION_SOURCE_ROOT: kind = ZEL_SKIP; break;
        case MRV_VARIABLE_TYPE_REGION_MEMBER:
          // The value of a member is the name of its region, so it has to follow the renaming.
          m_value = region_name;
          kind = ZEL_EXPAND;
          break;
        case MRV_VARIABLE_TYPE_REGION_EXCLUDE: kind = ZEL_EXPAND; break;
        case MRV_VARIABLE_TYPE_REGION_STATE:
          if (!onto_top_root) m_value = "FLOATING";
          break;
        case MRV_VARIABLE_TYPE_REGION_PARENT:
          // A parent region is renamed like the region itself, unless an equal assignment already
          // stands in top_s, in which case the value is taken to be right.
          if (!find_existing_assignment(type, m_source, m_target, m_value, cai->get_flag(), top_s))
            m_value = m_partition_hpath + "|" + m_value;
          break;
        default: break;
      }
      dest = m_top_root_sc
                 ? m_top_root_sc->create_subsection(MRV_SECTION_TYPE_REGION, region_name.c_str())
                 : nullptr;
      VYR_ASSERT(dest);
      region_ss = dest;
      if (!m_keep_plotfence_asgns) kind = ZEL_SKIP;
    }
    if (kind == ZEL_SKIP) continue;

    // Kept because an expanding round overwrites both texts for each record and starts again from
    // these.
    const std::string source0 = m_source;
    const std::string target0 = m_target;
    // An expanding assignment takes one round per record; all other kinds take exactly one.
    const size_t passes = kind == ZEL_EXPAND ? (ai_vec ? ai_vec->size() : 0) : 1;
    for (size_t pass = 0; pass < passes; ++pass) {
      const VYR_MERGE_ASGN_INFO* record = nullptr;
      if (kind == ZEL_EXPAND) {
        VYR_ASSERT_TEXT(pass < ai_vec->size(), "ai_vec_iter != ai_vec->end()");
        record = (*ai_vec)[pass];
        VYR_ASSERT_TEXT(record != nullptr, "ai");
        m_source = source0;
        m_target = target0;
        VYR_INSTANCE_NAME* target = map_name(record->m_target_id);
        // A name without a counterpart in the top gets no assignment; the other records go on.
        if (!target) {
          if (m_debug) vyr_debug_msg("Couldn't translate -to for entity assignment");
          continue;
        }
        m_target = zel_short_path(target);
        if (m_debug) vyr_debug_msg("Expanded -to \"%s\"", m_target.c_str());
        // If the source has no counterpart, the source text of the child's assignment stays in
        // use.
        if (VYR_INSTANCE_NAME* source = map_name(record->m_source_id)) {
          m_source = zel_short_path(source);
          if (m_debug) vyr_debug_msg("Expanded -from \"%s\"", m_source.c_str());
        }
      }
      // Assignments made here have the low-priority flag, so the lookup asks for it too and finds
      // what an earlier merge has left. In a partition section a second lookup without the bit
      // also accepts an equal assignment that lacks it.
      const uint32_t flags = cai->get_flag() | (uint32_t(1) << 10);
      VYR_ASSIGNMENT* b = find_existing_assignment(type, m_source, m_target, m_value, flags, dest);
      if (!b && dest->get_section_type() == MRV_SECTION_TYPE_DESIGN_PARTITION) {
        b = find_existing_assignment(type, m_source, m_target, m_value,
                                     flags & ~(uint32_t(1) << 10), dest);
      }
      if (!b) {
        b = create_assignment(type, m_source, m_target, m_value, dest);
        VYR_ASSERT(b);
        b->clone_flags(a, m_child_cap, top);
        // Set after the child's flags have been copied, so that the copy cannot take it away
        // again.
        b->set_flag(kLowPriority);
        // Goes through the argument types by number up to and including the mode, and adds only
        // those the child's assignment has. A type numbered above the mode would not be copied.
        for (int arg = 0; arg <= MRV_ARGUMENT_TYPE_MODE; ++arg) {
          const char* text = nullptr;
          if (cai->get_argument_value(MRV_ARGUMENT_TYPE_ENUM(arg), &text))
            b->add_argument(MRV_ARGUMENT_TYPE_ENUM(arg), text ? text : "");
        }
      }
      if (has_records) {
        // An expanding round handles its own record only, since each record has its own
        // assignment. The other kinds hang the options of all records on the one assignment.
        const size_t first = kind == ZEL_EXPAND ? pass : 0;
        const size_t last = kind == ZEL_EXPAND ? pass + 1 : ai_vec->size();
        for (size_t r = first; r < last; ++r) {
          const VYR_MERGE_ASGN_INFO* ai = (*ai_vec)[r];
          VYR_ASSERT(ai);
          VYR_INSTANCE_NAME* target = map_name(ai->m_target_id);
          if (!target) continue;
          VYR_OPTION_LIST held;
          target->find_option(b->get_mrv_type(), &held);
          // An option of this assignment on the target is used again instead of being made twice.
          // This matters when b was found rather than created, and when two child names map to one
          // top name.
          VYR_OPTION* reused = nullptr;
          for (VYR_OPTION* op : held) {
            if (op && op->get_assignment() == b) {
              reused = op;
              break;
            }
          }
          if (reused) {
            if (m_debug)
              vyr_debug_msg("Re-used option %x to asgn %x", zel_addr(reused), zel_addr(b));
            continue;
          }
          VYR_INSTANCE_NAME* source = map_name(ai->m_source_id);
          // A null source is allowed here: the option then has a target only.
          VYR_OPTION* op = b->create_option(source, target);
          if (m_debug) {
            vyr_debug_msg("Created new option %x to asgn %x ( %s -> %s )", zel_addr(op),
                          zel_addr(b), source ? zel_short_path(source).c_str() : "NULL",
                          zel_short_path(target).c_str());
          }
        }
      } else if (kind == ZEL_TO_ROOT) {
        b->create_option(nullptr, m_roots[0]);
      }
    }
  }

  // Notes in the region where it came from: the name of the child's section and the path of the
  // partition root. Each is written only if an equal one is not there yet, so a repeated merge
  // adds nothing. The flags are those that merged assignments carry.
  if (region_ss) {
    struct BOOKKEEPING {
      MRV_VARIABLE_TYPE_ENUM type;
      std::string value;
      const char* text;
    } rows[] = {
        {MRV_VARIABLE_TYPE_REGION_SOURCE_NAME, s->get_name(), "sr_asgn != NULL"},
        {MRV_VARIABLE_TYPE_REGION_SOURCE_ROOT, zel_short_path(m_roots[0]), "sp_asgn != NULL"},
    };
    const std::string empty;
    for (const BOOKKEEPING& row : rows) {
      VYR_CREATE_ASGN_INFO info;
      info.m_mrv_variable_type = row.type;
      info.m_destination = &empty;
      info.m_value = &row.value;
      if (region_ss->find_assignment(&info)) continue;
      VYR_ASSIGNMENT* created = region_ss->create_assignment(&info);
      VYR_ASSERT_TEXT(created != nullptr, row.text);
      created->set_flag(kCompileMade);
      created->set_flag(kLowPriority);
    }
  }
  return true;
}

VYR_ASSIGNMENT* VYR_ASSIGNMENT_MERGER::find_existing_assignment(
    MRV_VARIABLE_TYPE_ENUM type, const std::string& source, const std::string& target,
    const std::string& value, VYR_GEN_ENUM_FLAG<VYR_ASSIGNMENT::FLAG_ENUM> flags, VYR_SECTION* s) {
  VYR_ASSERT(type != MRV_VARIABLE_TYPE_NONE);
  VYR_ASSERT(s);
  // Bits 1 and 14 may differ without making two assignments different; they are masked out on both
  // sides of the comparison.
  const uint32_t kIgnored = (uint32_t(1) << 1) | (uint32_t(1) << 14);
  const uint32_t wanted = flags.get_flags() & ~kIgnored;
  VYR_ASGN_LIST candidates;
  s->find_assignment(type, source.c_str(), target.c_str(), "", value.c_str(), &candidates);
  const bool exact = mrv_test_variable_trait_of(type, MRV_VARIABLE_TRAIT_TYPE_CASE_SENSITIVE);
  const bool multi = zel_is_multi_valued(type);
  VYR_ASSIGNMENT* result = nullptr;
  bool conflict = false;
  for (VYR_ASSIGNMENT* e : candidates) {
    VYR_ASSERT(e);
    VYR_ASSIGNMENT::PINNED_INFO ai(e);
    VYR_ASSERT_TEXT(ai.get() != nullptr, "ai");
    // The remaining flags have to be equal bit for bit. If bit 0 is the only one wanted,
    // candidates with any flags are accepted.
    if ((ai->get_flag() & ~kIgnored) != wanted && wanted != 1) continue;
    const char* have = ai->value_c_str();
    // Whether "On" and "ON" are the same value depends on the type: types with the case-sensitive
    // trait need an exact match, the others do not.
    const bool equal = exact ? gen_strcmp(have, value.c_str()) == 0
                             : gen_stricmp(have, value.c_str()) == 0;
    if (equal) {
      result = e;
      break;
    }
    // A candidate with another value is not returned, so the caller creates a second assignment
    // beside it. The conflict is remembered for the trace only, and if there are several the last
    // one is printed.
    if (!multi) {
      ai->get_value_str(m_top_value);
      conflict = true;
    }
  }
  if (m_debug) {
    if (result) {
      vyr_debug_msg("Returning existing assignment");
    } else if (conflict) {
      vyr_debug_msg("Found a conflicting assignment with value = %s", m_top_value.c_str());
    }
  }
  return result;
}

VYR_ASSIGNMENT* VYR_ASSIGNMENT_MERGER::create_assignment(MRV_VARIABLE_TYPE_ENUM type,
                                                         const std::string& source,
                                                         const std::string& target,
                                                         const std::string& value, VYR_SECTION* s) {
  VYR_ASSERT(type != MRV_VARIABLE_TYPE_NONE);
  VYR_ASSERT(s);
  VYR_CREATE_ASGN_INFO info;
  info.m_mrv_variable_type = type;
  // The structure holds pointers to the caller's strings, not copies, so these have to live until
  // create_assignment returns.
  info.m_source = &source;
  info.m_destination = &target;
  info.m_value = &value;
  // The search for an equal assignment has been made by the caller already, so one is created
  // without another test. No option is made with it, because merge_section creates the options
  // itself on the mapped names.
  info.m_always_create = true;
  info.m_low_priority = true;
  info.m_create_option = false;
  return s->create_assignment(&info);
}
