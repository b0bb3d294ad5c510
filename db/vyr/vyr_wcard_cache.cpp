// The wildcard match cache of a compile instance.
#include "vyr_wcard_cache_sys.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pyr_basics/pyr_basics.h"
#include "pyr_tmpl/zrk_regexp.h"
#include "vyr_assert.h"
#include "vyr_inst_name_sys.h"
#include "vyr_msgs_sys.h"
#include "vyr_section_sys.h"

// ---------------------------------------------------------------------------------------
// Rows

VYR_WCARD_MATCH_ROW::~VYR_WCARD_MATCH_ROW() {
  // The slots belong to the heap only after grow() has replaced the inline array.
  if (m_slots != m_inline) vyr_mem_free(m_slots);
}

// Doubles the capacity and places the entries anew, because a slot index depends on the mask. A
// spread value of 13 sits at 5 under mask 7 but at 13 under mask 15. The mask works only while the
// capacity is a power of two.
void VYR_WCARD_MATCH_ROW::grow() {
  uint32_t old_capacity = m_capacity;
  BLOCK* old = m_slots;
  m_capacity = old_capacity * 2;
  m_slots = static_cast<BLOCK*>(vyr_mem_alloc(size_t(m_capacity) * sizeof(BLOCK)));
  // Key 0 marks a free slot, so the new array must be zeroed before probing.
  std::memset(m_slots, 0, size_t(m_capacity) * sizeof(BLOCK));
  uint32_t mask = m_capacity - 1;
  for (uint32_t k = 0; k < old_capacity; ++k) {
    if (old[k].key == 0) continue;
    // Keys are stored plus one, so subtracting one gives back the block number that was hashed.
    uint32_t i = spread_block(old[k].key - 1) & mask;
    while (m_slots[i].key != 0) i = (i + 1) & mask;
    m_slots[i] = old[k];
  }
  if (old != m_inline) vyr_mem_free(old);
  // The remembered block pointed into the old array; null makes set_found() assert instead of
  // writing there.
  m_found = nullptr;
}

// The caller must know that the block is absent, as no duplicate check is made. With capacity 8
// the sixth block still fits (24 > 24 fails), while the seventh (28 > 24) doubles the table first.
// The returned pointer holds until the next growth.
VYR_WCARD_MATCH_ROW::BLOCK* VYR_WCARD_MATCH_ROW::make_block(uint32_t block) {
  // At most three quarters full.
  if (uint64_t(m_used + 1) * 4 > uint64_t(m_capacity) * 3) grow();
  // Taken after the possible growth, which changes the capacity.
  uint32_t mask = m_capacity - 1;
  uint32_t i = spread_block(block) & mask;
  while (m_slots[i].key != 0) i = (i + 1) & mask;
  // The plus one keeps block 0 distinct from a free slot. Both bit words start at zero, so no name
  // in the block has a known answer yet.
  m_slots[i] = BLOCK{block + 1, 0, 0};
  ++m_used;
  return &m_slots[i];
}

// Completes a lookup by writing into the block it remembered, without probing again. Name 70, for
// example, needs m_found to hold key 3 and uses bit 6.
void VYR_WCARD_MATCH_ROW::set_found(uint32_t name_id, bool value) {
  VYR_ASSERT(m_found != nullptr && m_found->key == name_id / 32 + 1);
  uint32_t bit = 1u << (name_id % 32);
  // The has bit separates a known false from an unknown answer, since both leave the val bit at
  // zero.
  m_found->has |= bit;
  if (value) {
    m_found->val |= bit;
  } else {
    m_found->val &= ~bit;
  }
}

bool VYR_WCARD_MATCH_ROW::has_value(uint32_t name_id) const {
  const BLOCK* block = find_block(name_id / 32);
  return block != nullptr && ((block->has >> (name_id % 32)) & 1u) != 0;
}

// Returns -1 for an unknown answer, 0 for a known false and 1 for a known true.
int VYR_WCARD_MATCH_ROW::answer(uint32_t name_id) const {
  const BLOCK* block = find_block(name_id / 32);
  uint32_t bit = 1u << (name_id % 32);
  if (block == nullptr || (block->has & bit) == 0) return -1;
  return (block->val & bit) != 0;
}

// Asserts that the block exists but does not look at the has bit, so ask has_value() first to tell
// false from unknown.
bool VYR_WCARD_MATCH_ROW::value(uint32_t name_id) const {
  const BLOCK* block = find_block(name_id / 32);
  VYR_ASSERT_TEXT(block != nullptr, "bv_val != 0");
  return ((block->val >> (name_id % 32)) & 1u) != 0;
}

// Needs no earlier lookup, unlike set_found(). Adding a block may grow the table and so drop the
// remembered one.
void VYR_WCARD_MATCH_ROW::set(uint32_t name_id, bool value) {
  BLOCK* block = const_cast<BLOCK*>(find_block(name_id / 32));
  if (block == nullptr) block = make_block(name_id / 32);
  uint32_t bit = 1u << (name_id % 32);
  block->has |= bit;
  if (value) {
    block->val |= bit;
  } else {
    block->val &= ~bit;
  }
}

size_t VYR_WCARD_MATCH_ROW::memory_bytes() const {
  // Inline slots are already part of sizeof(*this); just a heap array is added.
  return sizeof(*this) + (m_slots != m_inline ? size_t(m_capacity) * sizeof(BLOCK) : 0);
}

bool VYR_WCARD_MATCH_TABLE::has_value(uint32_t row, uint32_t name_id) const {
  // A row that was never created counts as unknown and is not created by asking.
  const VYR_WCARD_MATCH_ROW* bits = get_row(row);
  return bits != nullptr && bits->has_value(name_id);
}

VYR_WCARD_MATCH_ROW* VYR_WCARD_MATCH_TABLE::add_row(uint32_t row) {
  // Skipped rows stay null: asking for row 5 of an empty table makes six entries and allocates one
  // row. Rows are held by pointer, so resizing does not move them.
  if (row >= m_rows.size()) m_rows.resize(size_t(row) + 1, nullptr);
  if (m_rows[row] == nullptr) m_rows[row] = new VYR_WCARD_MATCH_ROW;
  return m_rows[row];
}

size_t VYR_WCARD_MATCH_TABLE::memory_bytes() const {
  size_t bytes = m_rows.capacity() * sizeof(VYR_WCARD_MATCH_ROW*);
  for (const VYR_WCARD_MATCH_ROW* row : m_rows) {
    if (row != nullptr) bytes += row->memory_bytes();
  }
  return bytes;
}

void VYR_WCARD_MATCH_TABLE::clear() {
  for (VYR_WCARD_MATCH_ROW* row : m_rows) delete row;
  m_rows.clear();
  // Clearing a vector keeps its capacity, so the pointer array has to be released separately.
  m_rows.shrink_to_fit();
}

// ---------------------------------------------------------------------------------------
// Cache

size_t VYR_WCARD_CACHE::NAME_HASH::operator()(const VYR_INSTANCE_NAME* name) const {
  uint32_t id = name->get_name_id();
  VYR_ASSERT_TEXT(id != 0, "Name ID was not set");
  return id;
}

size_t VYR_WCARD_CACHE::SECTION_KEY_HASH::operator()(
    const std::pair<VYR_SECTION*, MRV_VARIABLE_TYPE_ENUM>& key) const {
  // For one section, neighbouring types give neighbouring hash values; the factor spreads
  // different sections apart.
  return std::hash<const void*>()(key.first) * 1319 + size_t(key.second);
}

VYR_WCARD_CACHE::VYR_WCARD_CACHE()
    : m_section_types(size_t(MRV_VARIABLE_TYPE_MRV_MRV_LAST_VARIABLE) + 1, nullptr) {}

VYR_WCARD_CACHE::~VYR_WCARD_CACHE() {
  // Leftover records are reported but still freed by the clear() that follows.
  if (!m_records.empty()) vyr_debug_msg("Wcard cache has not been cleared.");
  clear();
}

// Compiles a pattern once and numbers it by order of arrival, from 1. The number selects the row
// in the wildcard answers of a root's record, so it must stay fixed while those answers exist.
const VYR_WCARD_CACHE::REGEXP_ENTRY* VYR_WCARD_CACHE::get_regexp(const std::string& pattern) {
  auto it = m_wcard_table.find(pattern);
  if (it != m_wcard_table.end()) return &it->second;
  size_t id = m_wcard_table.size() + 1;
  VYR_ASSERT_TEXT(id <= UINT_MAX, "x <= UINT_MAX");
  // The conversion works on a copy, which leaves the original pattern as the table key.
  std::string expression(pattern);
  gen_wildcard_to_reg_expr(expression, false);
  ZRK_REGEXP* regexp = new ZRK_REGEXP(expression.c_str(), true);
  VYR_ASSERT_TEXT(regexp != nullptr, "tar_comp != 0");
  it = m_wcard_table.emplace(pattern, REGEXP_ENTRY(uint32_t(id), regexp)).first;
  return &it->second;
}

uint32_t VYR_WCARD_CACHE::get_rpath_id(const std::string& path) {
  // For a known path emplace keeps the stored number and discards the offered one. With two paths
  // stored, a new one gets 3.
  auto it = m_rpath_to_id_table.emplace(path, uint32_t(m_rpath_to_id_table.size() + 1)).first;
  VYR_ASSERT(it != m_rpath_to_id_table.end());
  return it->second;
}

// Gives each name pointer a dense number. The first name to arrive with a given name ID owns the
// slot at that index; a different name object with the same ID falls through to the hash table.
uint32_t VYR_WCARD_CACHE::get_iname_id(const VYR_INSTANCE_NAME* name) {
  uint32_t own = name->get_name_id();
  VYR_ASSERT_TEXT(own != 0, "Name ID was not set");
  if (own >= m_iname_slots.size()) {
    // Grows by half or to the needed index, whichever is larger: from 100 slots, ID 100 gives 150
    // and ID 400 gives 401.
    size_t grown = std::max<size_t>(size_t(own) + 1, m_iname_slots.size() * 3 / 2);
    m_iname_slots.resize(grown, INAME_SLOT{nullptr, 0});
  }
  INAME_SLOT& slot = m_iname_slots[own];
  if (slot.name == name) return slot.id;
  if (slot.name == nullptr) {
    slot = INAME_SLOT{name, ++m_iname_count};
    return slot.id;
  }
  auto it = m_iname_to_id_table.emplace(name, m_iname_count + 1).first;
  VYR_ASSERT(it != m_iname_to_id_table.end());
  // Stored numbers never exceed the count, so getting count + 1 back means the name was just
  // inserted. At count 7 a new name gets 8, while a known one keeps its number and the count
  // stays.
  if (it->second == m_iname_count + 1) ++m_iname_count;
  return it->second;
}

VYR_WCARD_MATCH_RECORD* VYR_WCARD_CACHE::get_match_record(const VYR_INSTANCE_NAME* root) {
  // Indexing inserts a null pointer for a new root, which the next line fills. The map owns the
  // record until clear().
  VYR_WCARD_MATCH_RECORD*& record = m_records[root];
  if (record == nullptr) record = new VYR_WCARD_MATCH_RECORD;
  return record;
}

const VYR_WCARD_CACHE::SECTION_TYPE_LIST& VYR_WCARD_CACHE::get_section_types(
    MRV_VARIABLE_TYPE_ENUM type) {
  VYR_ASSERT(type > MRV_VARIABLE_TYPE_NONE && type < MRV_VARIABLE_TYPE_MRV_MRV_LAST_VARIABLE);
  SECTION_TYPE_LIST*& slot = m_section_types[type];
  // An empty list is cached too, because the test is on the pointer and not on the contents.
  if (slot == nullptr) slot = new SECTION_TYPE_LIST(mrv_get_variable_section_types(type));
  return *slot;
}

const VYR_ASGN_LIST& VYR_WCARD_CACHE::get_section_assignments(VYR_SECTION* section,
                                                              MRV_VARIABLE_TYPE_ENUM type) {
  VYR_ASGN_LIST*& list = m_section_asgns[std::make_pair(section, type)];
  // The section is searched on the first request for this pair; later calls return the same list,
  // even an empty one, until clear().
  if (list == nullptr) {
    list = new VYR_ASGN_LIST;
    section->find_assignment(type, list);
  }
  return *list;
}

const std::string& VYR_WCARD_CACHE::relative_path(const VYR_INSTANCE_NAME* root,
                                                  const VYR_INSTANCE_NAME* name) {
  // Keeps the path of the last root and name, so testing one name against many texts builds it
  // once. A call with another pair overwrites the string behind the returned reference.
  if (root != m_path_root || name != m_path_name || m_path_name == nullptr) {
    name->get_hierarchy_path(root, &m_path, false, VYR_HPATH_FORMAT_DEFAULT);
    m_path_root = root;
    m_path_name = name;
  }
  return m_path;
}

// Looks up the answer under root, pattern number and name number, and runs the expression only on
// a miss.
bool VYR_WCARD_CACHE::match_regexp(const VYR_INSTANCE_NAME* root, const VYR_INSTANCE_NAME* name,
                                   const REGEXP_ENTRY* entry) {
  ++m_wcard_queries;
  VYR_WCARD_MATCH_ROW* row = record_of(root)->m_wcard_answers.make_row(entry->first);
  uint32_t name_id = id_of(name);
  int known = row->find_or_make(name_id);
  if (known >= 0) {
    ++m_wcard_hits;
    return known != 0;
  }
  // As is_relative_hpath_member_of_reg_expr, with the path kept for the next text.
  VYR_ASSERT_TEXT(entry->second != nullptr, "hpath_comparator != 0");
  bool answer = entry->second->matches_whole(relative_path(root, name));
  // Writes to the block remembered by find_or_make(), so no other lookup in this row may come
  // between the two.
  row->set_found(name_id, answer);
  return answer;
}

bool VYR_WCARD_CACHE::match_wildcard(const VYR_INSTANCE_NAME* root, const VYR_INSTANCE_NAME* name,
                                     const std::string& text) {
  return match_regexp(root, name, get_regexp(text));
}

bool VYR_WCARD_CACHE::match_path(const VYR_INSTANCE_NAME* root, const VYR_INSTANCE_NAME* name,
                                 const std::string& text) {
  return match_rpath(root, name, get_rpath_id(text), text);
}

// The answer is filed under path_id while text is compared only on a miss, so path_id must be the
// number get_rpath_id() gives for that text.
bool VYR_WCARD_CACHE::match_rpath(const VYR_INSTANCE_NAME* root, const VYR_INSTANCE_NAME* name,
                                  uint32_t path_id, const std::string& text) {
  ++m_rpath_queries;
  VYR_WCARD_MATCH_ROW* row = record_of(root)->m_rpath_answers.make_row(path_id);
  uint32_t name_id = id_of(name);
  int known = row->find_or_make(name_id);
  if (known >= 0) {
    ++m_rpath_hits;
    return known != 0;
  }
  bool answer = gen_strcmp(text.c_str(), relative_path(root, name).c_str()) == 0;
  row->set_found(name_id, answer);
  return answer;
}

// This method and the next three differ in which side of the assignment supplies the text and in
// whether it is matched as a wildcard or compared as a path.
bool VYR_WCARD_CACHE::match_target_wildcard(const VYR_INSTANCE_NAME* root,
                                            const VYR_INSTANCE_NAME* name,
                                            const VYR_ASSIGNMENT* asgn) {
  return match_wildcard(root, name, asgn->get_target_str(m_text));
}
bool VYR_WCARD_CACHE::match_source_wildcard(const VYR_INSTANCE_NAME* root,
                                            const VYR_INSTANCE_NAME* name,
                                            const VYR_ASSIGNMENT* asgn) {
  return match_wildcard(root, name, asgn->get_source_str(m_text));
}
bool VYR_WCARD_CACHE::match_target_path(const VYR_INSTANCE_NAME* root,
                                        const VYR_INSTANCE_NAME* name, const VYR_ASSIGNMENT* asgn) {
  return match_path(root, name, asgn->get_target_str(m_text));
}
bool VYR_WCARD_CACHE::match_source_path(const VYR_INSTANCE_NAME* root,
                                        const VYR_INSTANCE_NAME* name, const VYR_ASSIGNMENT* asgn) {
  return match_path(root, name, asgn->get_source_str(m_text));
}

// For answers known to exist: a missing one fails the assertion instead of being computed.
bool VYR_WCARD_CACHE::get_cached_match(const VYR_WCARD_MATCH_TABLE* table, uint32_t row,
                                       uint32_t name_id) {
  uint32_t regexp_id = row;
  VYR_ASSERT_TEXT(table->has_value(regexp_id, name_id), "has_value(regexp_id, name_id)");
  VYR_ASSERT_TEXT(regexp_id < table->size_row(), "regexp_id < m_wcard_to_cache_val.size()");
  const VYR_WCARD_MATCH_ROW* bv_val = table->get_row(regexp_id);
  VYR_ASSERT(bv_val != 0);
  return bv_val->value(name_id);
}

void VYR_WCARD_CACHE::set_cached_match(VYR_WCARD_MATCH_TABLE* table, uint32_t row, uint32_t name_id,
                                       bool value) {
  table->make_row(row)->set(name_id, value);
}

// In 64 bits: hits * 100 wraps in 32 above 42.9M hits.
std::string VYR_WCARD_CACHE::hit_rate(uint32_t hits, uint32_t queries) {
  // Avoids dividing by zero before the first query. Otherwise the division truncates, so 2 hits in
  // 3 queries print as 66%.
  if (queries == 0) return "0%";
  // snprintf, not std::to_string: its digit table would be a shared object of the library
  // that keeps it loaded.
  char text[32];
  std::snprintf(text, sizeof text, "%llu%%",
                static_cast<unsigned long long>(uint64_t(hits) * 100 / queries));
  return text;
}

void VYR_WCARD_CACHE::print_statistics() const {
  vyr_debug_msg(
      "Wcard manager wcard_entries=%d queries=%d hits=%d (%s)rpath_entries=%d "
      "queries=%d hits=%d (%s)",
      int(m_wcard_table.size()), int(m_wcard_queries), int(m_wcard_hits),
      hit_rate(m_wcard_hits, m_wcard_queries).c_str(), int(m_rpath_to_id_table.size()),
      int(m_rpath_queries), int(m_rpath_hits), hit_rate(m_rpath_hits, m_rpath_queries).c_str());
}

// Empties the number tables and the answers together. Numbering restarts at 1, so an answer kept
// under an old number would be read for a different pattern, path or name.
void VYR_WCARD_CACHE::clear() {
  for (auto& entry : m_wcard_table) {
    ZRK_REGEXP* reg_exp = entry.second.second;
    VYR_ASSERT(reg_exp != 0);
    // The table holds plain pointers, so the expressions are deleted before the entries go.
    delete reg_exp;
  }
  m_wcard_table.clear();
  m_rpath_to_id_table.clear();
  m_iname_to_id_table.clear();
  m_iname_slots.clear();
  m_iname_slots.shrink_to_fit();
  m_iname_count = 0;
  m_wcard_queries = m_wcard_hits = m_rpath_queries = m_rpath_hits = 0;
  for (SECTION_TYPE_LIST*& slot : m_section_types) {
    delete slot;
    slot = nullptr;
  }
  for (auto& entry : m_section_asgns) delete entry.second;
  m_section_asgns.clear();
  for (auto& entry : m_records) delete entry.second;
  m_records.clear();
  // These remembered pointers are compared by address; left set, they could match a new name
  // placed at an old address.
  m_last_root = m_last_name = m_path_root = m_path_name = nullptr;
  m_last_record = nullptr;
  m_last_name_id = 0;
}

// Counts the name slots and the match records with their rows; expressions, path texts and section
// lists are not included.
size_t VYR_WCARD_CACHE::memory_bytes() const {
  size_t bytes = m_iname_slots.capacity() * sizeof(INAME_SLOT);
  for (const auto& entry : m_records) {
    bytes += sizeof(VYR_WCARD_MATCH_RECORD) + entry.second->m_wcard_answers.memory_bytes() +
             entry.second->m_rpath_answers.memory_bytes();
  }
  return bytes;
}
