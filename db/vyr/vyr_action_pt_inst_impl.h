// The hidden body of an action-point instance: its own name service, the three record
// caches, the entity maps by (entity, library), the synonym lists, the libraries of names,
// the partition digests and the component schemas by number.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "vyr_action_pt_inst_sys.h"
#include "vyr_asgn_sys.h"
#include "vyr_file_deps_sys.h"
#include "vyr_identifier_sys.h"
#include "vyr_inst_name_sys.h"
#include "vyr_inst_schema_sys.h"
#include "vyr_mem_sys.h"
#include "vyr_name_info_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_vlt_sys.h"
#include "zrk_hash.h"

class VYR_ENTITY;
class VYR_COMPONENT_SCHEMA;

class VYR_ACTION_PT_INSTANCE_IMPL {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_ACTION_PT_INSTANCE_IMPL> s_thunk;
  typedef ZRK_HASH<uint32_t, VYR_NAME_ID_VEC*> SYNONYM_TABLE;
  typedef ZRK_HASH<VYR_ENTITY_LIBRARY_PAIR, VYR_ENTITY*, VYR_ENTITY_LIBRARY_STRING_OPS> ENTITY_MAP;
  typedef ZRK_HASH<VYR_ENTITY_LIBRARY_PAIR, VYR_ENTITY*, VYR_LIBRARY_ENTITY_STRING_CI_OPS>
      ENTITY_MAP_CI;
  typedef std::vector<VYR_IDENTIFIER*, VYR_STL_ALLOCATOR<VYR_IDENTIFIER*>> LIBRARY_VEC;
  typedef ZRK_HASH<uint32_t, uint32_t> INAME_LIBRARY_MAP;
  typedef std::vector<VYR_COMPONENT_SCHEMA*, VYR_STL_ALLOCATOR<VYR_COMPONENT_SCHEMA*>>
      COMPONENT_SCHEMA_VEC;
  typedef std::unordered_map<std::string, uint32_t, std::hash<std::string>,
                             std::equal_to<std::string>,
                             VYR_STL_ALLOCATOR<std::pair<const std::string, uint32_t>>>
      LIBRARY_INDEX;

  // For reading: slices of 1024, empty bases, no record manager, no service.
  VYR_ACTION_PT_INSTANCE_IMPL();
  // Internal error "ap_inst" for null.
  explicit VYR_ACTION_PT_INSTANCE_IMPL(VYR_ACTION_PT_INSTANCE* ap_inst);
  ~VYR_ACTION_PT_INSTANCE_IMPL();
  VYR_ACTION_PT_INSTANCE_IMPL(const VYR_ACTION_PT_INSTANCE_IMPL&) = delete;
  VYR_ACTION_PT_INSTANCE_IMPL& operator=(const VYR_ACTION_PT_INSTANCE_IMPL&) = delete;

  // Gives the instance its collection with the undefined primitive; true.
  bool create_source_component_col();

  // Libraries: id = index; 0 is a placeholder for none.
  uint32_t find_library(const char* library) const;
  uint32_t add_library(const char* library);
  void get_library_name(uint32_t id, std::string* library) const;
  // A name keeps the first library it is given.
  bool set_iname_library(VYR_INSTANCE_NAME* name, const char* library);
  void get_iname_library(VYR_INSTANCE_NAME* name, std::string* library) const;

  // Synonym lists by name id.
  VYR_NAME_ID_VEC* get_or_create_synonym_list(uint32_t id);
  void drop_synonym_list(uint32_t id);
  static void vyr_delete_id_vector(VYR_NAME_ID_VEC* list);
  bool add_synonym(VYR_INSTANCE_NAME* src, VYR_INSTANCE_NAME* name);
  bool remove_synonym(VYR_INSTANCE_NAME* src, VYR_INSTANCE_NAME* name);
  bool has_synonyms(const VYR_INSTANCE_NAME* name) const;
  VYR_NAME_ID_VEC* get_internal_synonyms(uint32_t id) const;
  void set_internal_synonyms(uint32_t id, VYR_NAME_ID_VEC* ids);
  // Names through the body's own service.
  bool get_synonyms(const VYR_INSTANCE_NAME* name, VYR_INAME_VEC* synonyms) const;
  // Appends from's list to to's; true.
  bool adopt_synonyms(const VYR_INSTANCE_NAME* from, VYR_INSTANCE_NAME* to);
  void remap_name_ids(const VYR_NAME_ID_MAP* old_to_new);

  VYR_NAME_INFO_MGR* get_name_info_mgr() { return &m_name_info_mgr; }
  VYR_ISCHEMA_MGR* get_ischema_mgr() { return &m_ischema_mgr; }
  VYR_ASGN_INFO_MGR* get_asgn_info_mgr() const { return m_asgn_info_mgr; }

  bool get_partition_md5(VYR_PARTITION_STAGE stage, const char* partition,
                         std::string* digest) const;
  void set_partition_md5(VYR_PARTITION_STAGE stage, const char* partition,
                         const std::string& digest);
  void remove_partition_md5(VYR_PARTITION_STAGE stage, const char* partition);
  void clear_partition_md5(VYR_PARTITION_STAGE stage);
  VYR_PARTITION_MD5_TABLE* get_raw_partition_md5(VYR_PARTITION_STAGE stage);
  VYR_FILE_DEPENDENCIES* get_file_dependencies() { return &m_file_dependency_graph; }

  uint32_t add_component_schema(VYR_COMPONENT_SCHEMA* schema);
  VYR_COMPONENT_SCHEMA* get_component_schema(uint32_t id) const;
  // The next id continues the old count.
  void clear_component_schemas();

  // Stored form (with the instances' stored forms).
  void operator<<(VYR_VLT_SEGMENT& segment);

  // Owned.
  VYR_AP_INST_NAME_SERVICE* m_ap_inst_name_service = nullptr;
  // Borrowed; set by adopt_action_pt_tree; not stored.
  VYR_NAME_SERVICE* m_adopted_name_service = nullptr;
  VYR_ACTION_PT_INSTANCE* m_ap_inst = nullptr;
  // Owned, lists included.
  SYNONYM_TABLE m_id_to_synonyms;
  VYR_ISCHEMA_MGR m_ischema_mgr;
  // Owned.
  VYR_ASGN_INFO_MGR* m_asgn_info_mgr = nullptr;
  VYR_NAME_INFO_MGR m_name_info_mgr;
  // Owns the entities (deleted by the instance before the body goes).
  ENTITY_MAP m_libraries;
  ENTITY_MAP_CI m_libraries_ci;
  // Owned identifiers; entry 0 is a null placeholder.
  LIBRARY_VEC m_library_vec;
  INAME_LIBRARY_MAP m_iname_library_map;
  // Dependencies between source files and instance subtrees.
  VYR_FILE_DEPENDENCIES m_file_dependency_graph;
  VYR_PARTITION_MD5_TABLE m_postmap_partition_md5;
  VYR_PARTITION_MD5_TABLE m_postfit_partition_md5;
  // Borrowed.
  COMPONENT_SCHEMA_VEC m_id_to_component_schema;
  uint32_t m_next_cs_id = 0;
  // Library text to its first id, beside the vector; not stored (rebuilt after a read).
  mutable LIBRARY_INDEX m_library_index;
};
