// Wildcard manager: for one action-point instance, the wildcard and group names with their
// compiled expressions, the synonyms table (which wildcards match a name id) and the
// conflicts table (names matched by wildcards that disagree). The synonyms facade reaches
// the manager of the current instance.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "lodeasgn/mrv_tables.h"
#include "vyr_export.h"
#include "vyr_iname_map_sys.h"
#include "vyr_mem_sys.h"
#include "vyr_vlt_sys.h"
#include "zrk_hash.h"

class VYR_ACTION_PT_INSTANCE;
class VYR_INSTANCE_NAME;
class VYR_NAME_SERVICE;
class VYR_OPTION_INTERFACE;
class ZRK_REGEXP;

class VYR_EXPORT VYR_WILDCARD_MANAGER {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_WILDCARD_MANAGER> s_thunk;

  // Name id to the owned ids of the wildcards matching it; null: none matches.
  typedef ZRK_HASH<uint32_t, VYR_NAME_ID_VEC*> SYNONYMS_TABLE;
  // Ordered by variable type: the report has a fixed order.
  typedef std::map<MRV_VARIABLE_TYPE_ENUM, SYNONYMS_TABLE, std::less<MRV_VARIABLE_TYPE_ENUM>,
                   VYR_STL_ALLOCATOR<std::pair<const MRV_VARIABLE_TYPE_ENUM, SYNONYMS_TABLE>>>
      CONFLICTS_TABLE;
  typedef std::set<uint32_t, std::less<uint32_t>, VYR_STL_ALLOCATOR<uint32_t>> WILDCARD_SET;
  typedef std::set<const VYR_INSTANCE_NAME*> GROUP_SET;
  typedef ZRK_HASH<uint32_t, ZRK_REGEXP*> REGEXP_MAP;
  typedef std::vector<uint32_t, VYR_STL_ALLOCATOR<uint32_t>> TRAIT_VEC;

  VYR_WILDCARD_MANAGER();
  VYR_WILDCARD_MANAGER(const VYR_WILDCARD_MANAGER&) = delete;
  VYR_WILDCARD_MANAGER& operator=(const VYR_WILDCARD_MANAGER&) = delete;
  ~VYR_WILDCARD_MANAGER();

  void initialize_wildcards(VYR_ACTION_PT_INSTANCE* inst, uint32_t trait);
  // The wildcard name whose option of type v applies to the name id, or null; the ids of
  // the matching wildcards are appended to `out` when given.
  const VYR_OPTION_INTERFACE* wildcard_resolution(uint32_t id, MRV_VARIABLE_TYPE_ENUM v,
                                                  VYR_NAME_ID_VEC* out);
  const VYR_OPTION_INTERFACE* get_wildcard_option(uint32_t id, const VYR_NAME_ID_VEC* wildcards,
                                                  MRV_VARIABLE_TYPE_ENUM v);
  bool iname_is_in_table(uint32_t id) const;
  VYR_NAME_ID_VEC* get_wildcards(uint32_t id, const VYR_NAME_ID_VEC* unused) const;
  void set_wildcards(uint32_t id, VYR_NAME_ID_VEC* ids);

  void on_garbage_collect(VYR_ACTION_PT_INSTANCE* inst);
  void release_wildcards();
  void print_conflict_wildcards();
  void dump_synonyms_table();

  bool group_name_compare(const VYR_INSTANCE_NAME* name, const VYR_INSTANCE_NAME* group,
                          GROUP_SET groups);
  void put_group_wildcard_members_into_wildcards_list(const VYR_INSTANCE_NAME* group,
                                                      GROUP_SET& groups);

  ZRK_REGEXP* get_reg_exp(const VYR_INSTANCE_NAME* name);
  void build_reg_exp(const VYR_INSTANCE_NAME* name);
  bool iname_is_member_of_reg_expr(const ZRK_REGEXP* expr, const std::string& text) const;

  const CONFLICTS_TABLE& get_wildcard_conflicts_table() const {
    return m_vyr_wildcard_conflicts_table;
  }
  const WILDCARD_SET& get_wildcard_set() const { return m_wildcards; }
  const TRAIT_VEC& get_traits() const { return m_traits; }
  uint32_t get_wildcard_calls() const { return m_wildcard_calls; }
  int32_t get_debug_level() const { return m_debug_level; }
  uint32_t get_synonyms_table_size() const { return m_vyr_synonyms_table.size(); }

  const char* debug_vyr_ids(const VYR_NAME_ID_VEC* ids, std::string& text) const;
  void debug_msg(const char* format, ...) const
#if defined(__GNUC__)
      __attribute__((format(printf, 2, 3)))
#endif
      ;

  void serialize(VYR_VLT_SEGMENT& segment);
  // Stored form: the instance as reference, both tables, the wildcards, the call count and
  // the traits.
  void operator<<(VYR_VLT_SEGMENT& segment);
  const VLT_STATIC_THUNK_INFO* operator<<(VLT_MAGIC) const { return &s_thunk; }
  const VLT_STATIC_THUNK_INFO* vlt_thunk_info() const { return &s_thunk; }
  bool is_auto_match_vlt_xfr(const VYR_WILDCARD_MANAGER* other, VLT_MATCH_DATA* data) const;

 private:
  // The live name of an id in the instance's service, or null (deleted or never there).
  VYR_INSTANCE_NAME* name_of(uint32_t id) const;
  void add_wildcard(const VYR_INSTANCE_NAME* name);
  // The wildcards in id order with their expressions, remade after the list changed.
  void update_candidates();
  bool name_matches(const VYR_INSTANCE_NAME* name, const std::string& path,
                    const VYR_INSTANCE_NAME* wildcard, GROUP_SET& groups);
  static void clear_table(SYNONYMS_TABLE& table);

  VYR_ACTION_PT_INSTANCE* m_ap_inst = nullptr;
  SYNONYMS_TABLE m_vyr_synonyms_table;
  CONFLICTS_TABLE m_vyr_wildcard_conflicts_table;
  WILDCARD_SET m_wildcards;
  // Not stored: built on demand.
  REGEXP_MAP m_reg_exps;
  // A wildcard's expression, or null for a group or a wildcard whose name was not there when
  // the list was made (both are looked up by name on every resolution).
  struct CANDIDATE {
    uint32_t id;
    ZRK_REGEXP* expr;
    // The text every path it matches starts with: the pattern up to its first wildcard.
    std::string prefix;
  };
  std::vector<CANDIDATE, VYR_STL_ALLOCATOR<CANDIDATE>> m_candidates;
  bool m_candidates_stale = true;
  // The path of the name being resolved, kept between resolutions.
  std::string m_path;
  uint32_t m_wildcard_calls = 0;
  // Not stored: read from the settings on every initialisation.
  int32_t m_debug_level = 0;
  TRAIT_VEC m_traits;
};

// Static operations on the manager of the current instance of the name manager.
class VYR_EXPORT VYR_SYNONYMS_MANAGER {
 public:
  static void initialize_wildcards(VYR_ACTION_PT_INSTANCE* inst, uint32_t trait);
  static void on_garbage_collect(VYR_ACTION_PT_INSTANCE* inst);
  static void release_wildcards();
  static void print_conflict_wildcards();
  static const VYR_WILDCARD_MANAGER::CONFLICTS_TABLE& get_wildcard_conflicts_table();
};
