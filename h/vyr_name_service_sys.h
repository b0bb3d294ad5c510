// Name services: the registry and factory of the names of one action-point instance. It
// numbers names (the id is the index in the instance's name vector), creates names of
// every kind and the schemas they use, hands out pinned or unpinned schemas and name
// records, keeps synonyms, the wildcard manager and the resolution cache, and collects the
// names and schemas no longer wanted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "vyr_export.h"
#include "vyr_inst_name_sys.h"
#include "vyr_inst_schema_sys.h"
#include "vyr_mem_sys.h"
#include "vyr_vlt_sys.h"
#include "zrk_object_cache.h"

class VYR_ACTION_PT_INSTANCE;
class VYR_CMP_ACTION_PT_INSTANCE;
class VYR_SOURCE_COMPONENT;
class VYR_SOURCE_COMPONENT_COL;
class VYR_COMPONENT_SCHEMA;
class VYR_NAME_INFO;
class VYR_WILDCARD_MANAGER;
class VYR_ASGN_RESOLUTION_CACHE;
class VYR_CREATE_NAME_INFO;
class MSG_LOCATION_SCHEMA;

// No synonym kind.
constexpr uint32_t VYR_EXTERNAL_SYNONYM_INVALID_ENUM = 0xFFFFFFFFu;

// A name of another service that stands for a name of this one.
struct VYR_EXPORT VYR_EXTERNAL_SYNONYM {
  VYR_NAME_SERVICE* m_service = nullptr;
  uint32_t m_name_id = 0;
  uint32_t m_type = VYR_EXTERNAL_SYNONYM_INVALID_ENUM;
};

// ---------------------------------------------------------------------------------------
// The interface

class VYR_EXPORT VYR_NAME_SERVICE : public VLT_VIRTUAL_OBJECT {
 public:
  VYR_MEM_OPERATORS
  static VLT_ABSTRACT_CLASS_THUNK<VYR_NAME_SERVICE> s_thunk;

  VYR_NAME_SERVICE() = default;
  VYR_NAME_SERVICE(const VYR_NAME_SERVICE&) = delete;
  VYR_NAME_SERVICE& operator=(const VYR_NAME_SERVICE&) = delete;

  ~VYR_NAME_SERVICE() override;
  void serialize(VLT_SEGMENT& segment) override;
  const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override;
  void* vlt_this_ptr() override;
  virtual bool is_auto_match_vlt_xfr(const VYR_NAME_SERVICE* other, VLT_MATCH_DATA* data) const;
  // 5
  virtual VYR_ACTION_PT_INSTANCE* get_ap_inst() const = 0;
  virtual VYR_CMP_ACTION_PT_INSTANCE* get_cmp_ap_inst() const = 0;
  virtual void delete_ap_inst() = 0;
  virtual VYR_INSTANCE_NAME* get_instance_name(uint32_t id) const = 0;
  virtual bool add_synonym(VYR_INSTANCE_NAME* name, VYR_INSTANCE_NAME* synonym) = 0;
  // 10
  virtual bool remove_synonym(VYR_INSTANCE_NAME* name, VYR_INSTANCE_NAME* synonym) = 0;
  virtual bool has_synonyms(const VYR_INSTANCE_NAME* name) const = 0;
  virtual bool get_synonyms(const VYR_INSTANCE_NAME* name, VYR_INAME_VEC* synonyms) const = 0;
  virtual VYR_NAME_ID_VEC* get_internal_synonyms(uint32_t id) const = 0;
  virtual void set_internal_synonyms(uint32_t id, VYR_NAME_ID_VEC* ids) = 0;
  // 15: the name gets the other name's synonyms.
  virtual bool adopt_synonyms(VYR_INSTANCE_NAME* name, VYR_INSTANCE_NAME* other) = 0;
  virtual bool set_external_synonym(VYR_NAME_SERVICE* other, uint32_t other_id, uint32_t own_id,
                                    uint32_t kind) = 0;
  virtual VYR_INSTANCE_NAME* get_external_synonym(uint32_t own_id, uint32_t kind) const = 0;
  virtual size_t remove_external_synonym(uint32_t own_id, uint32_t kind) = 0;
  virtual void initialize_wildcards(uint32_t trait) = 0;
  // 20
  virtual VYR_WILDCARD_MANAGER* get_wildcard_manager() const = 0;
  virtual void delete_wildcard_manager() = 0;
  virtual void enable_asgn_cache() = 0;
  virtual void disable_asgn_cache() = 0;
  virtual VYR_ASGN_RESOLUTION_CACHE* get_asgn_cache() const = 0;
  // 25: the given id, or a new one for 0; the name gets the id and this service.
  virtual uint32_t register_instance_name(VYR_INSTANCE_NAME* name, uint32_t id = 0);
  // The name that was at the id (not touched); the last entry shrinks the vector.
  virtual VYR_INSTANCE_NAME* unregister_instance_name(uint32_t id) = 0;
  // Mask 0: every name goes. Otherwise the names with a bit of the mask (and USER_ENTERED,
  // MACHINE, IP macrofunctions) are kept with all they need; the rest go.
  virtual void keep_obsv_names(VYR_INSTANCE_NAME_FLAG keep_mask) = 0;
  virtual bool mark_for_garbage_collection(uint32_t id) = 0;
  virtual void garbage_collect() = 0;
  // 30
  virtual VYR_INSTANCE_NAME* create_instance_name_from_path(const std::string& path,
                                                            VYR_INSTANCE_NAME* parent) = 0;
  virtual VYR_INSTANCE_NAME* create_instance_name(VYR_INAME_TYPE kind, VYR_INSTANCE_SCHEMA* schema,
                                                  VYR_INSTANCE_NAME_FLAG flags,
                                                  VYR_INSTANCE_NAME* parent, uint32_t id) = 0;
  virtual VYR_INSTANCE_NAME* create_instance_name(VYR_CREATE_NAME_INFO& info) = 0;
  virtual VYR_INSTANCE_NAME* create_instance_name(const std::string& level,
                                                  const std::string& entity,
                                                  const std::string& library,
                                                  VYR_INSTANCE_NAME* parent) = 0;
  virtual VYR_INSTANCE_NAME* create_normal_instance_name(VYR_INSTANCE_SCHEMA* schema,
                                                         VYR_INSTANCE_NAME_FLAG flags) = 0;
  // 35
  virtual VYR_INSTANCE_NAME* create_group_instance_name(const std::string& text,
                                                        VYR_INSTANCE_NAME* parent) = 0;
  virtual VYR_INSTANCE_NAME* create_group_instance_name(VYR_GROUP_INSTANCE_SCHEMA* schema,
                                                        VYR_INSTANCE_NAME_FLAG flags) = 0;
  virtual VYR_INSTANCE_NAME* create_member_instance_name(VYR_INSTANCE_NAME* group,
                                                         VYR_INSTANCE_SCHEMA* schema,
                                                         VYR_INSTANCE_NAME_FLAG flags) = 0;
  // Null for an id with 65535 in either half.
  virtual VYR_INSTANCE_SCHEMA* get_instance_schema(ZRK_OC_ID id, bool pin) const = 0;
  virtual void unlock_name_info(ZRK_OC_ID id) = 0;
  // 40
  virtual bool unlock(ZRK_OC_ID id) = 0;
  // The store owns the schema from then on; the id is also written to *id when given.
  virtual ZRK_OC_ID add_instance_schema(ZRK_OC_ID* id, VYR_INSTANCE_SCHEMA* schema) = 0;
  // The first component schema is not used.
  virtual VYR_COMP_INSTANCE_SCHEMA* create_component_instance_schema(
      const std::string& identifier, VYR_SOURCE_COMPONENT* component,
      VYR_COMPONENT_SCHEMA* component_schema, VYR_COMPONENT_SCHEMA* parent) = 0;
  virtual VYR_GROUP_INSTANCE_SCHEMA* create_group_instance_schema(const std::string& identifier,
                                                                  uint32_t dimensions,
                                                                  VYR_SOURCE_COMPONENT* component,
                                                                  VYR_COMPONENT_SCHEMA* parent) = 0;
  virtual VYR_PORT_INSTANCE_SCHEMA* create_port_instance_schema(const std::string& identifier,
                                                                VYR_COMPONENT_SCHEMA* parent,
                                                                MSG_LOCATION_SCHEMA* location) = 0;
  // 45
  virtual VYR_SOURCE_COMPONENT* find_source_component(const std::string& name,
                                                      const std::string& library) const = 0;
  virtual VYR_SOURCE_COMPONENT* get_source_component(uint32_t id) const = 0;
  virtual VYR_SOURCE_COMPONENT* create_source_component(const std::string& name,
                                                        const std::string& library) = 0;
  virtual VYR_COMPONENT_SCHEMA* create_component_schema(VYR_SOURCE_COMPONENT* component) = 0;
  virtual VYR_COMPONENT_SCHEMA* get_component_schema(uint32_t id) const = 0;
  // 50
  virtual ZRK_OC_ID create_name_info(ZRK_OC_ID* id) = 0;
  virtual VYR_NAME_INFO* get_name_info(ZRK_OC_ID id, bool pin) const = 0;
  virtual void erase_name_info(ZRK_OC_ID id) = 0;

  // The tree and root names of the instance, asked of its effective service.
  VYR_INSTANCE_NAME* get_tree() const;
  VYR_INSTANCE_NAME* get_root() const;
  VYR_SOURCE_COMPONENT_COL* get_components() const;
  bool set_iname_library(VYR_INSTANCE_NAME* name, const char* library);
  void get_iname_library(VYR_INSTANCE_NAME* name, std::string* library) const;

  // Stores nothing and opens no object.
  void operator<<(VYR_VLT_SEGMENT& segment);
};

// The service of the name manager's open instance, else of the process-wide simulation
// instance (the override service when set); null while that instance has no body.
VYR_EXPORT VYR_NAME_SERVICE* vyr_attach_to_static_name_service();

// ---------------------------------------------------------------------------------------
// The implementation, owned by an action-point instance (not exported)

class VYR_AP_INST_NAME_SERVICE : public VYR_NAME_SERVICE {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_AP_INST_NAME_SERVICE> s_thunk;
  typedef std::map<uint32_t, VYR_EXTERNAL_SYNONYM, std::less<uint32_t>,
                   VYR_STL_ALLOCATOR<std::pair<const uint32_t, VYR_EXTERNAL_SYNONYM>>>
      EXTERNAL_SYNONYM_MAP;
  static constexpr uint32_t EXTERNAL_SYNONYM_KINDS = 3;

  // For reading: no instance, no cache, empty maps.
  VYR_AP_INST_NAME_SERVICE() = default;
  // Internal error "m_ap_inst" for null.
  explicit VYR_AP_INST_NAME_SERVICE(VYR_ACTION_PT_INSTANCE* inst);

  // Deletes the wildcard manager and the cache; names and schemas belong to the instance.
  ~VYR_AP_INST_NAME_SERVICE() override;
  void serialize(VLT_SEGMENT& segment) override;
  const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override;
  void* vlt_this_ptr() override;
  VYR_ACTION_PT_INSTANCE* get_ap_inst() const override { return m_ap_inst; }
  VYR_CMP_ACTION_PT_INSTANCE* get_cmp_ap_inst() const override;
  void delete_ap_inst() override;
  VYR_INSTANCE_NAME* get_instance_name(uint32_t id) const override;
  bool add_synonym(VYR_INSTANCE_NAME* name, VYR_INSTANCE_NAME* synonym) override;
  bool remove_synonym(VYR_INSTANCE_NAME* name, VYR_INSTANCE_NAME* synonym) override;
  bool has_synonyms(const VYR_INSTANCE_NAME* name) const override;
  bool get_synonyms(const VYR_INSTANCE_NAME* name, VYR_INAME_VEC* synonyms) const override;
  VYR_NAME_ID_VEC* get_internal_synonyms(uint32_t id) const override;
  void set_internal_synonyms(uint32_t id, VYR_NAME_ID_VEC* ids) override;
  bool adopt_synonyms(VYR_INSTANCE_NAME* name, VYR_INSTANCE_NAME* other) override;
  bool set_external_synonym(VYR_NAME_SERVICE* other, uint32_t other_id, uint32_t own_id,
                            uint32_t kind) override;
  VYR_INSTANCE_NAME* get_external_synonym(uint32_t own_id, uint32_t kind) const override;
  size_t remove_external_synonym(uint32_t own_id, uint32_t kind) override;
  void initialize_wildcards(uint32_t trait) override;
  VYR_WILDCARD_MANAGER* get_wildcard_manager() const override { return m_wildcard_manager; }
  void delete_wildcard_manager() override;
  void enable_asgn_cache() override;
  void disable_asgn_cache() override;
  VYR_ASGN_RESOLUTION_CACHE* get_asgn_cache() const override { return m_asgn_cache; }
  VYR_INSTANCE_NAME* unregister_instance_name(uint32_t id) override;
  void keep_obsv_names(VYR_INSTANCE_NAME_FLAG keep_mask) override;
  bool mark_for_garbage_collection(uint32_t id) override;
  void garbage_collect() override;
  VYR_INSTANCE_NAME* create_instance_name_from_path(const std::string& path,
                                                    VYR_INSTANCE_NAME* parent) override;
  VYR_INSTANCE_NAME* create_instance_name(VYR_INAME_TYPE kind, VYR_INSTANCE_SCHEMA* schema,
                                          VYR_INSTANCE_NAME_FLAG flags, VYR_INSTANCE_NAME* parent,
                                          uint32_t id) override;
  VYR_INSTANCE_NAME* create_instance_name(VYR_CREATE_NAME_INFO& info) override;
  VYR_INSTANCE_NAME* create_instance_name(const std::string& level, const std::string& entity,
                                          const std::string& library,
                                          VYR_INSTANCE_NAME* parent) override;
  VYR_INSTANCE_NAME* create_normal_instance_name(VYR_INSTANCE_SCHEMA* schema,
                                                 VYR_INSTANCE_NAME_FLAG flags) override;
  VYR_INSTANCE_NAME* create_group_instance_name(const std::string& text,
                                                VYR_INSTANCE_NAME* parent) override;
  VYR_INSTANCE_NAME* create_group_instance_name(VYR_GROUP_INSTANCE_SCHEMA* schema,
                                                VYR_INSTANCE_NAME_FLAG flags) override;
  VYR_INSTANCE_NAME* create_member_instance_name(VYR_INSTANCE_NAME* group,
                                                 VYR_INSTANCE_SCHEMA* schema,
                                                 VYR_INSTANCE_NAME_FLAG flags) override;
  VYR_INSTANCE_SCHEMA* get_instance_schema(ZRK_OC_ID id, bool pin) const override;
  void unlock_name_info(ZRK_OC_ID id) override;
  bool unlock(ZRK_OC_ID id) override;
  ZRK_OC_ID add_instance_schema(ZRK_OC_ID* id, VYR_INSTANCE_SCHEMA* schema) override;
  VYR_COMP_INSTANCE_SCHEMA* create_component_instance_schema(const std::string& identifier,
                                                             VYR_SOURCE_COMPONENT* component,
                                                             VYR_COMPONENT_SCHEMA* component_schema,
                                                             VYR_COMPONENT_SCHEMA* parent) override;
  VYR_GROUP_INSTANCE_SCHEMA* create_group_instance_schema(const std::string& identifier,
                                                          uint32_t dimensions,
                                                          VYR_SOURCE_COMPONENT* component,
                                                          VYR_COMPONENT_SCHEMA* parent) override;
  VYR_PORT_INSTANCE_SCHEMA* create_port_instance_schema(const std::string& identifier,
                                                        VYR_COMPONENT_SCHEMA* parent,
                                                        MSG_LOCATION_SCHEMA* location) override;
  VYR_SOURCE_COMPONENT* find_source_component(const std::string& name,
                                              const std::string& library) const override;
  VYR_SOURCE_COMPONENT* get_source_component(uint32_t id) const override;
  VYR_SOURCE_COMPONENT* create_source_component(const std::string& name,
                                                const std::string& library) override;
  VYR_COMPONENT_SCHEMA* create_component_schema(VYR_SOURCE_COMPONENT* component) override;
  VYR_COMPONENT_SCHEMA* get_component_schema(uint32_t id) const override;
  ZRK_OC_ID create_name_info(ZRK_OC_ID* id) override;
  VYR_NAME_INFO* get_name_info(ZRK_OC_ID id, bool pin) const override;
  void erase_name_info(ZRK_OC_ID id) override;
  using VYR_NAME_SERVICE::is_auto_match_vlt_xfr;
  virtual bool is_auto_match_vlt_xfr(const VYR_AP_INST_NAME_SERVICE* other,
                                     VLT_MATCH_DATA* data) const;

  // Stored form: "m_ap_inst" and "m_wildcard_manager" (references).
  void operator<<(VYR_VLT_SEGMENT& segment);

 private:
  // Deletes the marked names that no surviving name needs (all names when collect_all),
  // then the schemas no survivor uses; the number of names deleted. Without a caching
  // switch the names may cache their levels when none had one.
  uint32_t garbage_collect_vector(VYR_INAME_VEC* names, bool collect_all, bool* caching);

  VYR_ACTION_PT_INSTANCE* m_ap_inst = nullptr;
  // Owned; null until initialize_wildcards.
  VYR_WILDCARD_MANAGER* m_wildcard_manager = nullptr;
  // Owned; null while caching is off. Not stored.
  VYR_ASGN_RESOLUTION_CACHE* m_asgn_cache = nullptr;
  // One map per synonym kind 0, 1, 2. Not stored.
  EXTERNAL_SYNONYM_MAP m_external_synonyms[EXTERNAL_SYNONYM_KINDS];
  // The instance's name vector and the two stores of its body, found on first use (every
  // comparison of children asks for names and schemas). Not stored.
  struct STORES {
    VYR_INAME_VEC* m_names = nullptr;
    ZRK_OBJECT_CACHE<VYR_INSTANCE_SCHEMA>* m_schemas = nullptr;
    ZRK_OBJECT_CACHE<VYR_NAME_INFO>* m_records = nullptr;
  };
  const STORES& stores() const;
  mutable STORES m_stores;
};
