// The process-wide name manager: it serves one action-point instance at a time (opens nest
// under one recursive mutex, each open saving the state it replaces), maps name ids to the
// names of that instance, creates names and schemas and chooses whose record caches an
// operation uses. Also the relative-assignment resolution cache that a name service owns,
// the interface for the user interface, and the current assignment-record manager.
//
// Locking: every open takes vyr_curr_vector_mutex (recursive) once and its close releases
// it; only the opening thread closes; an instance's names, schemas and records are touched
// only inside an open. save_mgr ... restore_mgr keeps the outer holds. init, uninit,
// save_mgr and restore_mgr hold the mutex while they work, and the global manager's storage
// is reset, never freed. The compile-instance cache mutex comes before this one;
// vyr_name_mgr_mutex is independent.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "lodeasgn/lodeasgn.h"
#include "vyr_asgn_sys.h"
#include "vyr_export.h"
#include "vyr_inst_name_sys.h"
#include "vyr_inst_schema_sys.h"
#include "vyr_mem_sys.h"
#include "vyr_name_info_sys.h"
#include "vyr_opt_target_sys.h"
#include "vyr_tools_sys.h"
#include "zrk_hash.h"
#include "zrk_object_cache.h"

class VYR_ACTION_PT_INSTANCE;
class VYR_CMP_ACTION_PT_INSTANCE;
class VYR_SIM_ACTION_PT_INSTANCE;
class VYR_FRM_ACTION_PT_INSTANCE;
class VYR_SOURCE_COMPONENT;
class VYR_SOURCE_FILE;
class VYR_SECTION;
class VYR_COMPONENT_SCHEMA;
class MSG_LOCATION_SCHEMA;
class MEM_SEGMENT;
class VYR_ACTION_POINT;

// The record cache a disk operation acts on.
enum VYR_NAME_MGR_OBJECT_TYPE : uint32_t {
  VYR_NAME_MGR_ISCHEMA_OBJECT = 1,
  VYR_NAME_MGR_ASGN_INFO_OBJECT = 2,
  VYR_NAME_MGR_NAME_INFO_OBJECT = 3,
};

// ---------------------------------------------------------------------------------------
// Relative-assignment resolution cache

// The results of one name id: single options (or none) and point-to-point lists, each
// with a resolved bit and a has-result bit per variable type. The four bit sets live in the
// entry itself: a hit reads one block.
class VYR_EXPORT VYR_ASGN_RESOLUTION_ENTRY {
 public:
  VYR_MEM_OPERATORS
  typedef std::unordered_map<
      MRV_VARIABLE_TYPE_ENUM, VYR_OPTION_LIST*, std::hash<MRV_VARIABLE_TYPE_ENUM>,
      std::equal_to<MRV_VARIABLE_TYPE_ENUM>,
      VYR_STL_ALLOCATOR<std::pair<const MRV_VARIABLE_TYPE_ENUM, VYR_OPTION_LIST*>>>
      PT_TO_PT_MAP;

  // One bit per variable type: bit v in word v / 32.
  struct BITS {
    void set(MRV_VARIABLE_TYPE_ENUM type);
    bool test(MRV_VARIABLE_TYPE_ENUM type) const {
      if (type < 0 || type >= MRV_VARIABLE_TYPE_MRV_MRV_LAST_VARIABLE) return false;
      return (m_words[type / 32] >> (type % 32)) & 1u;
    }
    uint32_t m_words[VYR_VARIABLE_BITSET::word_count()] = {};
  };

  VYR_ASGN_RESOLUTION_ENTRY() = default;
  // Frees the option lists.
  ~VYR_ASGN_RESOLUTION_ENTRY();
  VYR_ASGN_RESOLUTION_ENTRY(const VYR_ASGN_RESOLUTION_ENTRY&) = delete;
  VYR_ASGN_RESOLUTION_ENTRY& operator=(const VYR_ASGN_RESOLUTION_ENTRY&) = delete;

  // The stored list, null when the has-list bit is clear.
  VYR_OPTION_LIST* find_pt_to_pt(MRV_VARIABLE_TYPE_ENUM type) const;
  // A copy of a non-empty list; an empty one is stored as null.
  void store_pt_to_pt(MRV_VARIABLE_TYPE_ENUM type, const VYR_OPTION_LIST* options);

  BITS m_single_resolved;
  BITS m_single_has_option;
  BITS m_pt_to_pt_resolved;
  BITS m_pt_to_pt_has_list;
  VYR_OPTION_VEC m_single_options;
  // Made by the first point-to-point list.
  PT_TO_PT_MAP* m_pt_to_pt_resolved_options = nullptr;
};

class VYR_EXPORT VYR_ASGN_RESOLUTION_CACHE {
 public:
  VYR_MEM_OPERATORS
  // Name id to entry. Nothing walks it in order: a hash table.
  typedef ZRK_HASH<uint32_t, VYR_ASGN_RESOLUTION_ENTRY*> ENTRY_MAP;

  VYR_ASGN_RESOLUTION_CACHE() = default;
  // Prints the hit line when any query was counted, then frees the entries.
  ~VYR_ASGN_RESOLUTION_CACHE();
  VYR_ASGN_RESOLUTION_CACHE(const VYR_ASGN_RESOLUTION_CACHE&) = delete;
  VYR_ASGN_RESOLUTION_CACHE& operator=(const VYR_ASGN_RESOLUTION_CACHE&) = delete;

  // found: whether an outcome is stored; the option, or null for "none applies".
  VYR_OPTION* read_cache(uint32_t id, MRV_VARIABLE_TYPE_ENUM type, bool* found);
  void write_cache(uint32_t id, MRV_VARIABLE_TYPE_ENUM type, VYR_OPTION* option);
  VYR_OPTION_LIST* read_pt_to_pt_cache(uint32_t id, MRV_VARIABLE_TYPE_ENUM type, bool* found);
  void write_pt_to_pt_cache(uint32_t id, MRV_VARIABLE_TYPE_ENUM type,
                            const VYR_OPTION_LIST* options);
  // Every entry goes; the counters stay.
  void clear();

 private:
  ENTRY_MAP m_cache;
  uint32_t m_s_queries = 0;
  uint32_t m_s_hits = 0;
  uint32_t m_m_queries = 0;
  uint32_t m_m_hits = 0;
};

// ---------------------------------------------------------------------------------------
// Name manager

// The state one open replaced.
struct VYR_EXPORT VYR_NAME_MGR_STACK_FRAME {
  VYR_MEM_OPERATORS
  VYR_INAME_VEC* curr_vector = nullptr;
  VYR_INAME_VEC* open_vector = nullptr;
  uint32_t state = 0;
  VYR_CMP_ACTION_PT_INSTANCE* cap_inst = nullptr;
  // The effective show-entity value when the frame was pushed.
  bool show_entity = true;
  // The thread of the open; only it closes.
  std::thread::id thread;
};

class VYR_EXPORT VYR_NAME_MGR {
 public:
  // Renumbering, root exchange, filtering, assignment collection and the link check.
  // Child source file to top source file, filled by the source-file merge.
  typedef ZRK_HASH_LITE<VYR_SOURCE_FILE*, VYR_SOURCE_FILE*> SOURCE_FILE_MAP;
  // Renumbers the current vector without gaps; id_map (empty) gets old id -> new id.
  static bool compact_name_vector(ZRK_HASH_LITE<uint32_t, uint32_t>* id_map);
  // Gives the top root's schema the source component of new_root's; the former id back.
  uint32_t zel_set_root_source_component(VYR_INSTANCE_NAME* new_root);
  bool zel_restore_root_source_component(uint32_t id);
  // The top root's children go; new_root's children move under the top root.
  bool zel_filter_names(VYR_INSTANCE_NAME* new_root);
  // Appends clocks, first chip, the instance's sections and the source components' ones.
  void collect_all_assignments(VYR_CMP_ACTION_PT_INSTANCE* inst, VYR_ASGN_LIST* asgns);
  void collect_assignments_from_top_section(VYR_SECTION* section, VYR_ASGN_LIST* asgns);
  void collect_assignments_from_section(VYR_SECTION* section, VYR_ASGN_LIST* asgns);
  // Traces every name, its links and options; always true.
  static bool sanity_check();

 private:
  void update_name_id_references(VYR_INSTANCE_NAME* name,
                                 const ZRK_HASH_LITE<uint32_t, uint32_t>* id_map);
  // The id links of a name through map (old id -> new id, the id itself when it has none);
  // the parent id field's value before the remap in parent_id, false for a kind without it.
  template <class MAP>
  static bool remap_links(VYR_INSTANCE_NAME* name, const MAP& map, bool map_used,
                          uint32_t* parent_id);
  bool zel_merge_remap_names(VYR_INAME_VEC* names, const ZRK_HASH_LITE<uint32_t, uint32_t>* id_map);
  bool zel_merge_update_children(VYR_INAME_VEC* names,
                                 const ZRK_HASH_LITE<uint32_t, uint32_t>* id_map);
  bool zel_merge_child_source_files(VYR_CMP_ACTION_PT_INSTANCE* child_cap, SOURCE_FILE_MAP* sf_map,
                                    bool is_lower_level_import);
  bool zel_merge_child_file_dependencies(VYR_CMP_ACTION_PT_INSTANCE* child_cap,
                                         const ZRK_HASH_LITE<uint32_t, uint32_t>* id_map,
                                         const SOURCE_FILE_MAP* sf_map, bool is_lower_level_import);
  bool zel_merge_child_partition_md5(VYR_CMP_ACTION_PT_INSTANCE* child_cap);
  bool zel_remap_file_dependencies(const ZRK_HASH_LITE<uint32_t, uint32_t>* id_map);

 public:
  VYR_MEM_OPERATORS
  typedef std::list<VYR_ACTION_PT_INSTANCE*, VYR_STL_ALLOCATOR<VYR_ACTION_PT_INSTANCE*>>
      CONTEXT_STACK;
  typedef std::list<VYR_NAME_MGR_STACK_FRAME*, VYR_STL_ALLOCATOR<VYR_NAME_MGR_STACK_FRAME*>>
      FRAME_STACK;
  typedef ZRK_HASH_LITE<uint32_t, uint32_t> ID_MAP;

  // Renumbering service (built at load).
  static bool renumber_name_ids;
  static uint32_t tmp_name_id_counter;
  static ID_MAP global_id_to_local_id_map;

  // Life cycle.
  static void init();
  static void init(VYR_CMP_ACTION_PT_INSTANCE* inst);
  static void init(VYR_SIM_ACTION_PT_INSTANCE* inst);
  static void init(VYR_FRM_ACTION_PT_INSTANCE* inst);
  static void uninit();
  static bool is_initialized();
  static VYR_NAME_MGR* save_mgr();
  static void restore_mgr(VYR_NAME_MGR* saved);
  static void destroy_name_mgr(VYR_NAME_MGR* mgr);
  // The simulation instance given to init, null otherwise.
  static VYR_SIM_ACTION_PT_INSTANCE* get_global_sim_inst();

  // Opening and closing.
  void open_cap_inst(VYR_CMP_ACTION_PT_INSTANCE* inst);
  void close_cap_inst(VYR_CMP_ACTION_PT_INSTANCE* inst);
  void close_cap_inst_for_delete(VYR_CMP_ACTION_PT_INSTANCE* inst);
  void open_ap_inst(VYR_ACTION_PT_INSTANCE* inst);
  void close_ap_inst();
  void replace_cap_inst(VYR_CMP_ACTION_PT_INSTANCE* old_inst, VYR_CMP_ACTION_PT_INSTANCE* new_inst);
  VYR_CMP_ACTION_PT_INSTANCE* get_cap_inst() const { return m_cap_inst; }
  void lock_curr_vector();
  void unlock_curr_vector();
  static void lock_name_mgr();
  static void unlock_name_mgr();
  void open_asgn_context(VYR_ACTION_PT_INSTANCE* inst);
  void close_asgn_context(VYR_ACTION_PT_INSTANCE* inst);

  // Ids.
  static VYR_INSTANCE_NAME* get_iname(uint32_t id);
  static uint32_t get_iname_id(const VYR_INSTANCE_NAME* name);
  bool is_legal_id(uint32_t id) const;
  uint32_t get_next_iname_id() const;
  static bool destroy_iname(uint32_t id);
  static uint32_t get_normalized_vyr_name_id(uint32_t id);
  static void reset_id_map();

  // Schemas.
  static VYR_PORT_INSTANCE_SCHEMA* create_port_inst_schema(const std::string& name,
                                                           VYR_COMPONENT_SCHEMA* parent,
                                                           MSG_LOCATION_SCHEMA* location);
  static VYR_COMP_INSTANCE_SCHEMA* create_comp_inst_schema(const std::string& name,
                                                           VYR_COMPONENT_SCHEMA* parent,
                                                           VYR_SOURCE_COMPONENT* component,
                                                           MSG_LOCATION_SCHEMA* location);
  static VYR_GROUP_INSTANCE_SCHEMA* create_group_inst_schema(const std::string& name,
                                                             VYR_COMPONENT_SCHEMA* parent,
                                                             VYR_SOURCE_COMPONENT* component,
                                                             VYR_GROUP_INSTANCE_SCHEMA::TYPE type,
                                                             MSG_LOCATION_SCHEMA* location);
  // unregister_ischema on the global manager.
  static void destroy_inst_schema(VYR_INSTANCE_SCHEMA* schema);
  void swap_ischema(VYR_INSTANCE_NAME* a, VYR_INSTANCE_NAME* b);
  static VYR_SOURCE_COMPONENT* get_source_component(uint32_t id);
  static uint32_t get_source_component_id(const VYR_SOURCE_COMPONENT* component);

  // Forwards to the open instance.
  static bool set_iname_library(VYR_INSTANCE_NAME* name, const char* library);
  static void get_iname_library(VYR_INSTANCE_NAME* name, std::string* library);
  void enable_asgn_cache();
  void disable_asgn_cache();
  VYR_ASGN_RESOLUTION_CACHE* get_asgn_cache() const;
  // The instance given, else by the fallback order; null when none qualifies.
  VYR_NAME_INFO_MGR* get_name_info_mgr(VYR_ACTION_PT_INSTANCE* inst) const;
  VYR_ISCHEMA_MGR* get_ischema_mgr(VYR_ACTION_PT_INSTANCE* inst) const;
  VYR_ASGN_INFO_MGR* get_asgn_info_mgr(VYR_ACTION_PT_INSTANCE* inst) const;

  // Record caches. Gets give null for an id with 65535 in either half.
  static VYR_NAME_INFO* get_name_info(ZRK_OC_ID id, VYR_ACTION_PT_INSTANCE* inst = nullptr);
  static ZRK_OC_ID create_name_info();
  static void destroy_name_info(ZRK_OC_ID id);
  static VYR_ASSIGNMENT_INFO* get_asgn_info(ZRK_OC_ID id, VYR_ACTION_PT_INSTANCE* inst = nullptr);
  static ZRK_OC_ID create_asgn_info(const char* parameter, MRV_VARIABLE_TYPE_ENUM type,
                                    const char* value, const char* source, const char* target,
                                    VYR_GEN_ENUM_FLAG<VYR_ASSIGNMENT::FLAG_ENUM> flags);
  static void destroy_asgn_info(ZRK_OC_ID id);
  static ZRK_OC_ID get_ischema_id(const VYR_INSTANCE_SCHEMA* schema);
  static VYR_INSTANCE_SCHEMA* get_ischema(ZRK_OC_ID id);

  // Caching modes: 0 unloads every slice, 65535 keeps all, others bound the loaded slices.
  // The setters act only with vyr_enable_object_cache_mode on.
  static void set_ischema_access_mode(uint16_t mode);
  static void set_name_info_access_mode(uint16_t mode);
  static uint16_t get_ischema_access_mode();
  static uint16_t get_name_info_access_mode();
  static void write_to_disk(VYR_NAME_MGR_OBJECT_TYPE type);
  static void read_from_disk(VYR_NAME_MGR_OBJECT_TYPE type);

  // Collection of the names marked DESTROY that no surviving name needs.
  static void garbage_collect(VYR_ACTION_PT_INSTANCE* inst);
  static void garbage_collect(VYR_ACTION_PT_INSTANCE* inst, VYR_COMPONENT_SCHEMA* schema);
  static void garbage_collect(VYR_ACTION_POINT* action_point);
  static void garbage_collect_all();
  static void garbage_collect_all_ap_inst(VYR_ACTION_PT_INSTANCE* inst);
  // Keeps the names with a bit of flags (all for 0), user-entered and machine names, IP
  // macrofunctions and, with keep_till_synth_end, KEEP_TILL_SYNTH_END names.
  static void keep_obsv_name(VYR_ACTION_PT_INSTANCE* inst, VYR_INSTANCE_NAME_FLAG flags,
                             bool keep_till_synth_end);

  // Appends the names of the current vector to the file of vyr_name_mgr_dump_file.
  void dump();

 private:
  friend class VYR_COMPONENT_SCHEMA;
  friend class VYR_ASGN_INFO_UTIL;
  // Timegroups make and recreate group names.
  friend class VYR_CMP_ACTION_PT_INSTANCE;
  // Tests read the fields and reach the private creators through it.
  friend struct VYR_NAME_MGR_TEST_ACCESS;

  VYR_NAME_MGR();
  explicit VYR_NAME_MGR(VYR_CMP_ACTION_PT_INSTANCE* inst);
  // Simulation and software-build instances: the vector becomes current, nothing opens.
  explicit VYR_NAME_MGR(VYR_ACTION_PT_INSTANCE* inst);
  ~VYR_NAME_MGR();
  VYR_NAME_MGR(const VYR_NAME_MGR&) = delete;
  VYR_NAME_MGR& operator=(const VYR_NAME_MGR&) = delete;

  void copy_to(VYR_NAME_MGR* dst) const;
  // The destruction steps; the object stays usable as a fresh manager.
  void release();
  // Internal error unless the front frame was pushed by the calling thread.
  void check_frame_thread() const;
  // The instance whose caches and components serve: m_cap_inst, else the simulation one.
  VYR_ACTION_PT_INSTANCE* get_record_inst() const;
  void stack_push_front();
  void stack_pop_front();
  void assign_id(VYR_INSTANCE_NAME* name, uint32_t id);
  void update_name_vector(VYR_INSTANCE_NAME* name) { assign_id(name, 0); }
  // Inserts the schema into the instance-schema cache and gives it the id.
  ZRK_OC_ID register_ischema(VYR_INSTANCE_SCHEMA* schema);
  // Erases the schema from the instance-schema cache.
  void unregister_ischema(VYR_INSTANCE_SCHEMA* schema);
  // The sweep, over the caches of the instance that owns the vector.
  uint32_t garbage_collect_vector(VYR_INAME_VEC* names, bool collect_all, bool* caching);

  // Name creation; the segments are not used.
  static VYR_INSTANCE_NAME* create_norm_iname(MEM_SEGMENT* segment);
  static VYR_INSTANCE_NAME* create_norm_iname(MEM_SEGMENT* segment, VYR_INSTANCE_NAME* parent,
                                              VYR_INSTANCE_SCHEMA* schema,
                                              VYR_INSTANCE_NAME_FLAG flags);
  static VYR_INSTANCE_NAME* create_group_iname(MEM_SEGMENT* segment);
  static VYR_INSTANCE_NAME* create_group_iname(MEM_SEGMENT* segment, VYR_INSTANCE_NAME* parent,
                                               VYR_INSTANCE_SCHEMA* schema,
                                               VYR_INSTANCE_NAME_FLAG flags);
  static VYR_INSTANCE_NAME* create_group_iname(MEM_SEGMENT* segment, VYR_INSTANCE_NAME* parent,
                                               VYR_INSTANCE_SCHEMA* schema,
                                               VYR_INSTANCE_NAME_FLAG flags, uint32_t id);
  static VYR_INSTANCE_NAME* create_member_iname(MEM_SEGMENT* segment);
  static VYR_INSTANCE_NAME* create_member_iname(MEM_SEGMENT* segment, VYR_INSTANCE_NAME* group,
                                                VYR_INSTANCE_SCHEMA* schema,
                                                VYR_INSTANCE_NAME_FLAG flags);
  static VYR_INSTANCE_NAME* create_action_iname(MEM_SEGMENT* segment, VYR_INSTANCE_NAME* parent);
  static VYR_INSTANCE_NAME* create_iname(MEM_SEGMENT* segment, VYR_INAME_TYPE kind,
                                         VYR_INSTANCE_NAME* parent, VYR_INSTANCE_SCHEMA* schema,
                                         VYR_INSTANCE_NAME_FLAG flags, uint32_t id);
  // The synthesized id an identifier "text~digits" gives: the digits' value below
  // 4294967295, else 4294967295 (none).
  static uint32_t synthesized_id_of(const std::string& identifier);
  static bool recreate_as_group_iname(MEM_SEGMENT* segment, VYR_INSTANCE_NAME* name,
                                      VYR_INSTANCE_NAME_FLAG flags,
                                      VYR_GROUP_INSTANCE_NAME** group);

  // Synonyms of the open compile instance.
  bool add_synonym(VYR_INSTANCE_NAME* name, VYR_INSTANCE_NAME* synonym);
  bool remove_synonym(VYR_INSTANCE_NAME* name, VYR_INSTANCE_NAME* synonym);
  bool has_synonyms(const VYR_INSTANCE_NAME* name) const;
  bool get_synonyms(const VYR_INSTANCE_NAME* name, VYR_INAME_VEC* synonyms) const;
  bool adopt_synonyms(const VYR_INSTANCE_NAME* from, VYR_INSTANCE_NAME* to);
  VYR_NAME_ID_VEC* get_internal_synonyms(uint32_t id) const;
  void set_internal_synonyms(uint32_t id, VYR_NAME_ID_VEC* ids);

  VYR_INAME_VEC* m_curr_vector = nullptr;
  uint32_t m_next_id = 1;
  VYR_INAME_VEC* m_open_vector = nullptr;
  uint32_t m_state = 0;
  VYR_ACTION_PT_INSTANCE* m_asgn_context = nullptr;
  CONTEXT_STACK m_asgn_context_stack;
  VYR_CMP_ACTION_PT_INSTANCE* m_cap_inst = nullptr;
  uint32_t m_cap_inst_counter = 0;
  FRAME_STACK m_stack;
  // Popped frames with their list nodes, reused by the next pushes.
  FRAME_STACK m_spare_frames;

  // Partition merge of a child compile instance into the open one.
 public:
  typedef std::vector<VYR_INSTANCE_NAME*> ROOT_VEC;
  // Maps every merged child name id onto a top name id in id_map (kept by the caller);
  // then assignments, source files, file dependencies and partition digests.
  bool zel_merge_child_cap(const ROOT_VEC& roots, VYR_CMP_ACTION_PT_INSTANCE* child_cap,
                           ID_MAP* id_map, const std::string& partition_hpath,
                           bool keep_plotfence_asgns, bool is_lower_level_import,
                           bool ignore_source_component);
  bool zel_merge_child_cap(VYR_INSTANCE_NAME* root, VYR_CMP_ACTION_PT_INSTANCE* child_cap,
                           ID_MAP* id_map, const std::string& partition_hpath,
                           bool keep_plotfence_asgns, bool is_lower_level_import,
                           bool ignore_source_component);

 private:
  friend class VYR_ASSIGNMENT_MERGER;
  bool zel_merge_child_names(const ROOT_VEC& roots, VYR_CMP_ACTION_PT_INSTANCE* child_cap,
                             ID_MAP* id_map, bool is_lower_level_import,
                             bool ignore_source_component);
};

// Copies the settings of a child compile instance into the open top instance after its
// names were merged: clocks, the first chip, the instance's subsections and the entity
// subsections of every source component; targets follow the id map.
class VYR_MERGE_ASGN_INFO;
class VYR_SECTION;
class VYR_EXPORT VYR_ASSIGNMENT_MERGER {
 public:
  VYR_MEM_OPERATORS
  typedef std::vector<VYR_MERGE_ASGN_INFO*> INFO_VEC;
  typedef ZRK_HASH_LITE<VYR_ASSIGNMENT*, INFO_VEC*> ASGN_TABLE;

  VYR_ASSIGNMENT_MERGER(VYR_SECTION* top_section, VYR_CMP_ACTION_PT_INSTANCE* child_cap,
                        VYR_NAME_MGR::ID_MAP* id_map, const std::string& partition_hpath,
                        bool keep_plotfence_asgns);
  ~VYR_ASSIGNMENT_MERGER();
  VYR_ASSIGNMENT_MERGER(const VYR_ASSIGNMENT_MERGER&) = delete;
  VYR_ASSIGNMENT_MERGER& operator=(const VYR_ASSIGNMENT_MERGER&) = delete;

  void set_lower_level_import(bool on) { m_is_lower_level_import = on; }
  bool merge(const VYR_NAME_MGR::ROOT_VEC& roots);

 private:
  void index_child_assignments();
  bool merge_subsections(VYR_SECTION* section, VYR_SECTION* top_section);
  bool merge_section(VYR_SECTION* s, VYR_SECTION* top_s);
  VYR_ASSIGNMENT* find_existing_assignment(MRV_VARIABLE_TYPE_ENUM type, const std::string& source,
                                           const std::string& target, const std::string& value,
                                           VYR_GEN_ENUM_FLAG<VYR_ASSIGNMENT::FLAG_ENUM> flags,
                                           VYR_SECTION* s);
  VYR_ASSIGNMENT* create_assignment(MRV_VARIABLE_TYPE_ENUM type, const std::string& source,
                                    const std::string& target, const std::string& value,
                                    VYR_SECTION* s);
  VYR_INSTANCE_NAME* map_name(uint32_t child_id) const;
  void free_table();
  // The compile instance open on the name manager.
  VYR_CMP_ACTION_PT_INSTANCE* top_inst() const;

  VYR_CMP_ACTION_PT_INSTANCE* m_child_cap;
  VYR_SECTION* m_top_section;
  ASGN_TABLE* m_asgn_table = nullptr;
  VYR_NAME_MGR::ID_MAP* m_id_map;
  VYR_SOURCE_COMPONENT* m_curr_child_sc = nullptr;
  VYR_SOURCE_COMPONENT* m_child_root_sc = nullptr;
  VYR_SOURCE_COMPONENT* m_top_root_sc = nullptr;
  VYR_NAME_MGR::ROOT_VEC m_roots;
  std::string m_target;
  std::string m_source;
  std::string m_value;
  std::string m_top_value;
  std::string m_partition_hpath;
  bool m_is_lower_level_import = false;
  bool m_debug = false;
  bool m_keep_plotfence_asgns;
};

// The name-record cache of the open compile instance, else of the simulation instance.
VYR_EXPORT VYR_NAME_INFO_MGR* vyr_get_name_info_mgr();

// The global manager, null when not initialised.
VYR_EXPORT VYR_NAME_MGR* vyr_get_current_name_mgr();

// The record manager of the assignment context, else the open compile instance, else the
// simulation instance.
class VYR_EXPORT VYR_ASGN_INFO_UTIL {
 public:
  static VYR_ASGN_INFO_MGR* get_current_asgn_info_mgr();
};

// ---------------------------------------------------------------------------------------
// Interface for the user interface

class VYR_EXPORT VYR_UI_NAME_MGR {
 public:
  virtual void open_cap_inst(VYR_CMP_ACTION_PT_INSTANCE* inst) = 0;
  virtual void close_cap_inst() = 0;
  virtual VYR_CMP_ACTION_PT_INSTANCE* get_cap_inst() = 0;
  virtual bool is_initialized() = 0;
  virtual void init() = 0;
  virtual void uninit() = 0;

 protected:
  ~VYR_UI_NAME_MGR() = default;
};

class VYR_EXPORT VYR_UI_NAME_MGR_IMPL : public VYR_UI_NAME_MGR {
 public:
  void open_cap_inst(VYR_CMP_ACTION_PT_INSTANCE* inst) override;
  void close_cap_inst() override;
  VYR_CMP_ACTION_PT_INSTANCE* get_cap_inst() override;
  bool is_initialized() override;
  void init() override;
  void uninit() override;
  virtual ~VYR_UI_NAME_MGR_IMPL();
};

// A function-local static, built on the first call.
VYR_EXPORT VYR_UI_NAME_MGR* vyr_get_ui_name_mgr();
