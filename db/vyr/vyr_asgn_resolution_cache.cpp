// The relative-assignment resolution cache of a name service.
#include "vyr_assert.h"
#include "vyr_msgs_sys.h"
#include "vyr_name_mgr_sys.h"

// Packs one bit for each variable type, 32 to a word: type 70 sets bit 6 of m_words[2]. The type
// is used directly as an index, so the assertion keeps it inside the array.
void VYR_ASGN_RESOLUTION_ENTRY::BITS::set(MRV_VARIABLE_TYPE_ENUM type) {
  VYR_ASSERT(type >= 0 && type < MRV_VARIABLE_TYPE_MRV_MRV_LAST_VARIABLE);
  m_words[type / 32] |= 1u << (type % 32);
}

// The entry owns the copied lists as well as the map. A map value may be null, which
// store_pt_to_pt uses for an empty list, and deleting null does nothing.
VYR_ASGN_RESOLUTION_ENTRY::~VYR_ASGN_RESOLUTION_ENTRY() {
  if (!m_pt_to_pt_resolved_options) return;
  for (auto& entry : *m_pt_to_pt_resolved_options) delete entry.second;
  delete m_pt_to_pt_resolved_options;
}

// Null means either that no list was recorded or that the recorded list was empty. A caller tells
// both from an unresolved type by testing m_pt_to_pt_resolved first, as read_pt_to_pt_cache does.
// The returned list stays owned by the entry.
VYR_OPTION_LIST* VYR_ASGN_RESOLUTION_ENTRY::find_pt_to_pt(MRV_VARIABLE_TYPE_ENUM type) const {
  if (!m_pt_to_pt_has_list.test(type)) return nullptr;
  const PT_TO_PT_MAP* lists = m_pt_to_pt_resolved_options;
  auto i = lists ? lists->find(type) : PT_TO_PT_MAP::const_iterator();
  // A set m_pt_to_pt_has_list bit promises an element in the map. The null test of the map comes
  // first, so the placeholder iterator is not compared when there is no map.
  VYR_ASSERT_TEXT(lists && i != lists->end(), "i != m_pt_to_pt_resolved_options.end()");
  return i->second;
}

// Keeps a copy, so the caller's list stays its own. Null options set just the resolved bit; an
// empty list sets both bits and stores null; other lists are copied.
void VYR_ASGN_RESOLUTION_ENTRY::store_pt_to_pt(MRV_VARIABLE_TYPE_ENUM type,
                                               const VYR_OPTION_LIST* options) {
  m_pt_to_pt_resolved.set(type);
  if (options == nullptr) return;
  VYR_OPTION_LIST* copy = options->empty() ? nullptr : new VYR_OPTION_LIST(*options);
  m_pt_to_pt_has_list.set(type);
  if (!m_pt_to_pt_resolved_options) m_pt_to_pt_resolved_options = new PT_TO_PT_MAP;
  // A second write of the type keeps the list stored first.
  if (!m_pt_to_pt_resolved_options->emplace(type, copy).second) delete copy;
}

namespace {
// The percentage of hits, 0 without queries.
uint32_t hit_percent(uint32_t hits, uint32_t queries) {
  // The product is formed in 64 bits because a 32-bit one would overflow from 42,949,673 hits on.
  // The division rounds down: 2 hits in 3 queries give 66.
  return queries == 0 ? 0 : uint32_t(uint64_t(hits) * 100 / queries);
}
}  // namespace

VYR_ASGN_RESOLUTION_CACHE::~VYR_ASGN_RESOLUTION_CACHE() {
  if (m_s_queries != 0 || m_m_queries != 0) {
    vyr_debug_msg(
        "Relative asgn resolution cache hit %d / %d  s_queries (%d%%) and %d / %d m_queries (%d%%)",
        int(m_s_hits), int(m_s_queries), int(hit_percent(m_s_hits, m_s_queries)), int(m_m_hits),
        int(m_m_queries), int(hit_percent(m_m_hits, m_m_queries)));
  }
  clear();
}

// The result needs *found beside it: null with *found true is a remembered "no option", while null
// with *found false means the type still has to be resolved. A hit is counted in the first case
// too.
VYR_OPTION* VYR_ASGN_RESOLUTION_CACHE::read_cache(uint32_t id, MRV_VARIABLE_TYPE_ENUM type,
                                                  bool* found) {
  *found = false;
  ++m_s_queries;
  VYR_ASGN_RESOLUTION_ENTRY* const* at = m_cache.find(id);
  if (!at) return nullptr;
  const VYR_ASGN_RESOLUTION_ENTRY* entry = *at;
  *found = entry->m_single_resolved.test(type);
  if (!*found) return nullptr;
  VYR_OPTION* option = nullptr;
  if (entry->m_single_has_option.test(type)) {
    option = entry->m_single_options.find_option(type);
    // write_cache sets the has-option bit together with the insertion, so a set bit without an
    // option means the entry is inconsistent.
    VYR_ASSERT_TEXT(option != nullptr, "res != 0");
  }
  ++m_s_hits;
  return option;
}

namespace {
// The map slot is held by reference, so a new entry is stored in place without a second lookup.
VYR_ASGN_RESOLUTION_ENTRY* find_or_create(VYR_ASGN_RESOLUTION_CACHE::ENTRY_MAP& cache,
                                          uint32_t id) {
  bool inserted = false;
  VYR_ASGN_RESOLUTION_ENTRY*& entry = cache.find_or_insert(id, inserted);
  if (inserted) entry = new VYR_ASGN_RESOLUTION_ENTRY();
  return entry;
}
}  // namespace

void VYR_ASGN_RESOLUTION_CACHE::write_cache(uint32_t id, MRV_VARIABLE_TYPE_ENUM type,
                                            VYR_OPTION* option) {
  VYR_ASGN_RESOLUTION_ENTRY* entry = find_or_create(m_cache, id);
  // Set before the null test, so that a resolution that found no option is cached as well.
  entry->m_single_resolved.set(type);
  if (option == nullptr) return;
  entry->m_single_has_option.set(type);
  entry->m_single_options.insert_option(option);
}

VYR_OPTION_LIST* VYR_ASGN_RESOLUTION_CACHE::read_pt_to_pt_cache(uint32_t id,
                                                                MRV_VARIABLE_TYPE_ENUM type,
                                                                bool* found) {
  *found = false;
  ++m_m_queries;
  VYR_ASGN_RESOLUTION_ENTRY* const* at = m_cache.find(id);
  if (!at) return nullptr;
  const VYR_ASGN_RESOLUTION_ENTRY* entry = *at;
  *found = entry->m_pt_to_pt_resolved.test(type);
  if (!*found) return nullptr;
  VYR_OPTION_LIST* options = entry->find_pt_to_pt(type);
  ++m_m_hits;
  return options;
}

void VYR_ASGN_RESOLUTION_CACHE::write_pt_to_pt_cache(uint32_t id, MRV_VARIABLE_TYPE_ENUM type,
                                                     const VYR_OPTION_LIST* options) {
  find_or_create(m_cache, id)->store_pt_to_pt(type, options);
}

void VYR_ASGN_RESOLUTION_CACHE::clear() {
  // The map holds plain pointers, so the entries must be deleted before the map forgets them. The
  // query and hit counters keep their values.
  for (auto& entry : m_cache) delete entry.m_value;
  m_cache.clear();
}
