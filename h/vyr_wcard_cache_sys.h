// Scratch cache of one compile instance for wildcard and relative-path matching: texts and
// names become small ids, each (relative root, text, name) answer is kept as two bits, each
// pattern is compiled once, and the section-type and per-section assignment lists are built
// once. Used only by the thread that holds the compile instance open.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "lodeasgn/lodeasgn.h"
#include "vyr_asgn_sys.h"
#include "vyr_export.h"
#include "vyr_mem_sys.h"

class ZRK_REGEXP;
class VYR_INSTANCE_NAME;
class VYR_SECTION;

// One row of answers: blocks of 32 name ids (a has-answer word and an answer word) made on
// first write and found by block number in an open-addressed table, so that a row costs
// memory per answered block however far apart its name ids lie. The first few blocks live in
// the row itself: most rows answer a small subtree.
class VYR_EXPORT VYR_WCARD_MATCH_ROW {
 public:
  VYR_MEM_OPERATORS
  VYR_WCARD_MATCH_ROW() = default;
  VYR_WCARD_MATCH_ROW(const VYR_WCARD_MATCH_ROW&) = delete;
  VYR_WCARD_MATCH_ROW& operator=(const VYR_WCARD_MATCH_ROW&) = delete;
  ~VYR_WCARD_MATCH_ROW();

  bool has_value(uint32_t name_id) const;
  // -1 when unknown, else the answer.
  int answer(uint32_t name_id) const;
  // Requires has_value.
  bool value(uint32_t name_id) const;
  void set(uint32_t name_id, bool value);
  // The answer of a name id, -1 when unknown; a later set_found writes it with no second
  // lookup (until the row changes). Inline, as the lookups of the cache below: the library's
  // own calls of its exported members are not inlined.
  int find_or_make(uint32_t name_id) {
    BLOCK* block = const_cast<BLOCK*>(find_block(name_id / 32));
    m_found = block != nullptr ? block : make_block(name_id / 32);
    uint32_t bit = 1u << (name_id % 32);
    if ((m_found->has & bit) == 0) return -1;
    return (m_found->val & bit) != 0;
  }
  void set_found(uint32_t name_id, bool value);
  // Blocks made so far.
  uint32_t size_block() const { return m_used; }
  size_t memory_bytes() const;

 private:
  struct BLOCK {
    uint32_t key;  // block number + 1; 0 is a free slot
    uint32_t has;
    uint32_t val;
  };
  static uint32_t spread_block(uint32_t block) { return block * 2654435761u; }
  const BLOCK* find_block(uint32_t block) const {
    uint32_t mask = m_capacity - 1;
    for (uint32_t i = spread_block(block) & mask;; i = (i + 1) & mask) {
      const BLOCK& slot = m_slots[i];
      if (slot.key == block + 1) return &slot;
      if (slot.key == 0) return nullptr;
    }
  }
  // A new block; the block is not in the row.
  BLOCK* make_block(uint32_t block);
  void grow();

  static const uint32_t kInlineBlocks = 8;  // a power of two
  BLOCK m_inline[kInlineBlocks] = {};
  BLOCK* m_slots = m_inline;
  uint32_t m_capacity = kInlineBlocks;  // a power of two
  uint32_t m_used = 0;
  BLOCK* m_found = nullptr;
};

// Rows by pattern id or path id; a row is null until something is written to it.
class VYR_EXPORT VYR_WCARD_MATCH_TABLE {
 public:
  VYR_MEM_OPERATORS
  VYR_WCARD_MATCH_TABLE() = default;
  VYR_WCARD_MATCH_TABLE(const VYR_WCARD_MATCH_TABLE&) = delete;
  VYR_WCARD_MATCH_TABLE& operator=(const VYR_WCARD_MATCH_TABLE&) = delete;
  ~VYR_WCARD_MATCH_TABLE() { clear(); }

  bool has_value(uint32_t row, uint32_t name_id) const;
  // -1 when unknown, else the answer: one lookup.
  int answer(uint32_t row, uint32_t name_id) const {
    const VYR_WCARD_MATCH_ROW* bits = get_row(row);
    return bits != nullptr ? bits->answer(name_id) : -1;
  }
  uint32_t size_row() const { return uint32_t(m_rows.size()); }
  const VYR_WCARD_MATCH_ROW* get_row(uint32_t row) const {
    return row < m_rows.size() ? m_rows[row] : nullptr;
  }
  VYR_WCARD_MATCH_ROW* make_row(uint32_t row) {
    if (row < m_rows.size() && m_rows[row] != nullptr) return m_rows[row];
    return add_row(row);
  }
  size_t memory_bytes() const;
  void clear();

 private:
  VYR_WCARD_MATCH_ROW* add_row(uint32_t row);

  std::vector<VYR_WCARD_MATCH_ROW*, VYR_STL_ALLOCATOR<VYR_WCARD_MATCH_ROW*>> m_rows;
};

// The answers under one relative root.
struct VYR_EXPORT VYR_WCARD_MATCH_RECORD {
  VYR_MEM_OPERATORS
  VYR_WCARD_MATCH_TABLE m_wcard_answers;
  VYR_WCARD_MATCH_TABLE m_rpath_answers;
};

class VYR_EXPORT VYR_WCARD_CACHE {
 public:
  VYR_MEM_OPERATORS
  typedef std::pair<uint32_t, ZRK_REGEXP*> REGEXP_ENTRY;
  typedef std::vector<MRV_SECTION_TYPE_ENUM> SECTION_TYPE_LIST;

  VYR_WCARD_CACHE();
  VYR_WCARD_CACHE(const VYR_WCARD_CACHE&) = delete;
  VYR_WCARD_CACHE& operator=(const VYR_WCARD_CACHE&) = delete;
  // Writes "Wcard cache has not been cleared." when records remain, then clears.
  ~VYR_WCARD_CACHE();

  // The (regexp id, compiled regexp) of a wildcard pattern; compiled on first use.
  const REGEXP_ENTRY* get_regexp(const std::string& pattern);
  uint32_t get_rpath_id(const std::string& path);
  uint32_t get_iname_id(const VYR_INSTANCE_NAME* name);
  VYR_WCARD_MATCH_RECORD* get_match_record(const VYR_INSTANCE_NAME* root);
  const SECTION_TYPE_LIST& get_section_types(MRV_VARIABLE_TYPE_ENUM type);
  // Built once per (section, type); not refreshed before clear.
  const VYR_ASGN_LIST& get_section_assignments(VYR_SECTION* section, MRV_VARIABLE_TYPE_ENUM type);

  // Whether name, seen from root, matches the assignment's target or source text.
  bool match_target_wildcard(const VYR_INSTANCE_NAME* root, const VYR_INSTANCE_NAME* name,
                             const VYR_ASSIGNMENT* asgn);
  bool match_source_wildcard(const VYR_INSTANCE_NAME* root, const VYR_INSTANCE_NAME* name,
                             const VYR_ASSIGNMENT* asgn);
  bool match_target_path(const VYR_INSTANCE_NAME* root, const VYR_INSTANCE_NAME* name,
                         const VYR_ASSIGNMENT* asgn);
  bool match_source_path(const VYR_INSTANCE_NAME* root, const VYR_INSTANCE_NAME* name,
                         const VYR_ASSIGNMENT* asgn);
  // The wildcard match for an entry of get_regexp, without looking up its text again.
  bool match_regexp(const VYR_INSTANCE_NAME* root, const VYR_INSTANCE_NAME* name,
                    const REGEXP_ENTRY* entry);
  // The path match for a path id of get_rpath_id and its text.
  bool match_rpath(const VYR_INSTANCE_NAME* root, const VYR_INSTANCE_NAME* name, uint32_t path_id,
                   const std::string& text);

  static bool get_cached_match(const VYR_WCARD_MATCH_TABLE* table, uint32_t row, uint32_t name_id);
  static void set_cached_match(VYR_WCARD_MATCH_TABLE* table, uint32_t row, uint32_t name_id,
                               bool value);

  void print_statistics() const;
  // "n%" of hits per query in 64-bit arithmetic, "0%" without queries.
  static std::string hit_rate(uint32_t hits, uint32_t queries);
  void clear();

  uint32_t get_wcard_queries() const { return m_wcard_queries; }
  uint32_t get_wcard_hits() const { return m_wcard_hits; }
  uint32_t get_rpath_queries() const { return m_rpath_queries; }
  uint32_t get_rpath_hits() const { return m_rpath_hits; }
  size_t size_wcard() const { return m_wcard_table.size(); }
  size_t size_rpath() const { return m_rpath_to_id_table.size(); }
  size_t size_iname() const { return m_iname_count; }
  size_t size_record() const { return m_records.size(); }
  // Bytes held by the answer tables and the name table.
  size_t memory_bytes() const;

 private:
  struct NAME_HASH {
    size_t operator()(const VYR_INSTANCE_NAME* name) const;
  };
  typedef std::unordered_map<std::string, REGEXP_ENTRY> WCARD_TABLE;
  typedef std::unordered_map<std::string, uint32_t> RPATH_TABLE;
  typedef std::unordered_map<const VYR_INSTANCE_NAME*, uint32_t, NAME_HASH> INAME_TABLE;
  // The name table by the name's own id: the slot of a name id holds the first name asked
  // with it; another name of the same id (of another name vector) goes to m_iname_to_id_table.
  struct INAME_SLOT {
    const VYR_INSTANCE_NAME* name;
    uint32_t id;
  };
  typedef std::unordered_map<const VYR_INSTANCE_NAME*, VYR_WCARD_MATCH_RECORD*, NAME_HASH>
      RECORD_TABLE;
  struct SECTION_KEY_HASH {
    size_t operator()(const std::pair<VYR_SECTION*, MRV_VARIABLE_TYPE_ENUM>& key) const;
  };
  typedef std::unordered_map<std::pair<VYR_SECTION*, MRV_VARIABLE_TYPE_ENUM>, VYR_ASGN_LIST*,
                             SECTION_KEY_HASH>
      SECTION_ASGN_TABLE;

  bool match_wildcard(const VYR_INSTANCE_NAME* root, const VYR_INSTANCE_NAME* name,
                      const std::string& text);
  VYR_WCARD_MATCH_RECORD* record_of(const VYR_INSTANCE_NAME* root) {
    if (root != m_last_root || m_last_record == nullptr) {
      m_last_record = get_match_record(root);
      m_last_root = root;
    }
    return m_last_record;
  }
  uint32_t id_of(const VYR_INSTANCE_NAME* name) {
    if (name != m_last_name || m_last_name_id == 0) {
      m_last_name_id = get_iname_id(name);
      m_last_name = name;
    }
    return m_last_name_id;
  }
  // The name's path relative to the root in m_path, printed again only for another pair.
  const std::string& relative_path(const VYR_INSTANCE_NAME* root, const VYR_INSTANCE_NAME* name);
  bool match_path(const VYR_INSTANCE_NAME* root, const VYR_INSTANCE_NAME* name,
                  const std::string& text);

  WCARD_TABLE m_wcard_table;
  RPATH_TABLE m_rpath_to_id_table;
  INAME_TABLE m_iname_to_id_table;
  std::vector<INAME_SLOT> m_iname_slots;
  uint32_t m_iname_count = 0;
  RECORD_TABLE m_records;
  std::vector<SECTION_TYPE_LIST*> m_section_types;
  SECTION_ASGN_TABLE m_section_asgns;
  uint32_t m_wcard_queries = 0;
  uint32_t m_wcard_hits = 0;
  uint32_t m_rpath_queries = 0;
  uint32_t m_rpath_hits = 0;
  std::string m_path;
  std::string m_text;
  // Last answers of the lookups, dropped by clear: one expansion step asks many texts for
  // one (root, name).
  const VYR_INSTANCE_NAME* m_last_root = nullptr;
  VYR_WCARD_MATCH_RECORD* m_last_record = nullptr;
  const VYR_INSTANCE_NAME* m_last_name = nullptr;
  uint32_t m_last_name_id = 0;
  const VYR_INSTANCE_NAME* m_path_root = nullptr;
  const VYR_INSTANCE_NAME* m_path_name = nullptr;
};
