// Instance schemas: what one instance slot of a component is (an instance of a component, a
// port, a group of either, or the temporary schema of one search level), and the manager of
// the instance-schema cache of an action-point instance.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "vyr_export.h"
#include "vyr_identifier_sys.h"
#include "vyr_iname_map_sys.h"
#include "vyr_mem_sys.h"
#include "vyr_opt_target_sys.h"
#include "vyr_type_sys.h"
#include "vyr_vlt_sys.h"
#include "zrk_object_cache.h"

class VYR_INSTANCE_SCHEMA;
class VYR_COMP_INSTANCE_SCHEMA;
class VYR_PORT_INSTANCE_SCHEMA;
class VYR_GROUP_INSTANCE_SCHEMA;
class VYR_COMPONENT_SCHEMA;
class VYR_SOURCE_COMPONENT;
class VYR_NAME_SERVICE;
class VYR_AP_INST_NAME_SERVICE;
class VYR_NAME_MGR;
class VYR_INSTANCE_NAME;
class MSG_LOCATION_SCHEMA;
class MEM_SEGMENT;

typedef std::vector<VYR_INSTANCE_SCHEMA*, VYR_STL_ALLOCATOR<VYR_INSTANCE_SCHEMA*>> VYR_ISCHEMA_VEC;
typedef std::list<ZRK_OC_ID, VYR_STL_ALLOCATOR<ZRK_OC_ID>> VYR_ISCHEMA_ID_LIST;

// Names of the schema flag bits; entry 13 "MAX" names the count.
constexpr int VYR_ISCHEMA_FLAG_COUNT = 13;
VYR_EXPORT extern const char* const VYR_ISCHEMA_FLAG_STRINGS[VYR_ISCHEMA_FLAG_COUNT + 1];

// ---------------------------------------------------------------------------------------
// Base

class VYR_EXPORT VYR_INSTANCE_SCHEMA : public VYR_OPTION_TARGET {
 public:
  VYR_MEM_OPERATORS
  static VLT_ABSTRACT_CLASS_THUNK<VYR_INSTANCE_SCHEMA> s_thunk;

  // The flag word; the type bits are 1 to 5.
  enum FLAG_ENUM : uint32_t {
    INVALID = 0x1,
    UNKNOWN_TYPE = 0x2,
    PRIMITIVE_TYPE = 0x4,
    MACROFUNCTION_TYPE = 0x8,
    PORT_TYPE = 0x10,
    GROUP_TYPE = 0x20,
    CASE_SENSITIVE = 0x40,
    KEEP = 0x80,
    FROM_ENCRYPTED_FILE = 0x100,
    OWN_BY_NAME = 0x200,
    VISITED = 0x400,
    VHDL_BUFFER = 0x800,
    FROM_ENCRYPTED_TAVRIN_IP = 0x1000
  };
  static constexpr uint32_t TYPE_MASK = 0x3E;

  static const char* const str_dot;
  static const char* const str_vertical_bar;
  static const char* const str_colon;
  static const char* const str_dot_vertical_bar;
  static const char* const str_empty;
  static VYR_INSTANCE_SCHEMA* const NULL_SCHEMA;

  // Slots 0 to 27: the option target's.
  ~VYR_INSTANCE_SCHEMA() override;
  void serialize(VLT_SEGMENT& segment) override;
  const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override;
  void* vlt_this_ptr() override;
  using VYR_OPTION_TARGET::is_auto_match_vlt_xfr;

  // Slot 28 on.
  virtual bool is_auto_match_vlt_xfr(const VYR_INSTANCE_SCHEMA* other, VLT_MATCH_DATA* data) const;
  virtual VYR_INSTANCE_SCHEMA* dynamic_cast_to_VYR_INSTANCE_SCHEMA() { return this; }
  virtual const VYR_INSTANCE_SCHEMA* dynamic_cast_to_VYR_INSTANCE_SCHEMA() const { return this; }
  virtual VYR_GROUP_INSTANCE_SCHEMA* dynamic_cast_to_VYR_GROUP_INSTANCE_SCHEMA() { return nullptr; }
  virtual const VYR_GROUP_INSTANCE_SCHEMA* dynamic_cast_to_VYR_GROUP_INSTANCE_SCHEMA() const {
    return nullptr;
  }
  virtual VYR_COMP_INSTANCE_SCHEMA* dynamic_cast_to_VYR_COMP_INSTANCE_SCHEMA() { return nullptr; }
  virtual const VYR_COMP_INSTANCE_SCHEMA* dynamic_cast_to_VYR_COMP_INSTANCE_SCHEMA() const {
    return nullptr;
  }
  virtual VYR_PORT_INSTANCE_SCHEMA* dynamic_cast_to_VYR_PORT_INSTANCE_SCHEMA() { return nullptr; }
  virtual const VYR_PORT_INSTANCE_SCHEMA* dynamic_cast_to_VYR_PORT_INSTANCE_SCHEMA() const {
    return nullptr;
  }
  virtual std::string& get_identifier(std::string* text) const;
  virtual void set_identifier(const std::string& text);
  virtual VYR_COMPONENT_SCHEMA* component_schema() const;
  virtual std::string& append_unit_name(std::string* text) const;
  virtual std::string& append_identifier(std::string* text) const;
  virtual VYR_INSTANCE_SCHEMA* get_member(int index);
  virtual bool is_member(const VYR_INSTANCE_SCHEMA* schema) const;
  virtual const VYR_SOURCE_COMPONENT* get_source_component() const;
  virtual VYR_SOURCE_COMPONENT* get_source_component();
  virtual const VYR_IDENTIFIER* get_component_name() const;
  // A synthesized schema made from this one; the segment is not used.
  virtual VYR_INSTANCE_SCHEMA* create_syn_ischema(MEM_SEGMENT* segment,
                                                  const std::string& identifier) = 0;
  virtual bool is_port() const;
  virtual bool is_component() const;
  virtual VYR_OPTION_TARGET* clone_opt_target(VYR_CLONE_TOOLKIT* toolkit);
  virtual bool can_have_vyr_type() const;
  virtual VYR_TYPE* get_vyr_type() const;
  virtual void set_vyr_type(VYR_TYPE* type);
  virtual ZRK_OC_ID get_ischema_id() const = 0;

 protected:
  // Paths of names and the store reach these.
  friend class VYR_INSTANCE_NAME;
  friend class VYR_AP_INST_NAME_SERVICE;
  friend class VYR_NAME_MGR;
  friend class VYR_COMPONENT_SCHEMA;
  friend class VYR_GROUP_INSTANCE_SCHEMA;

  virtual const char* path_prefix() const;
  virtual const char* path_suffix() const;
  virtual const char* first_parent_separator() const;
  virtual void set_ischema_id(ZRK_OC_ID id) = 0;
  virtual uint32_t get_source_component_id() const;
  virtual void set_source_component_id(uint32_t id);

 public:
  uint32_t get_flag() const { return m_flag; }
  void set_flag(uint32_t bits) { m_flag |= bits; }
  void clear_flag(uint32_t bits) { m_flag &= ~bits; }
  void reset_flag() { m_flag = 0; }
  bool check_flag(uint32_t bits) const { return bits == 0 || (m_flag & bits) != 0; }
  bool get_is_case_sensitive() const { return (m_flag & CASE_SENSITIVE) != 0; }
  void set_is_case_sensitive(bool on) {
    if (on)
      set_flag(CASE_SENSITIVE);
    else
      clear_flag(CASE_SENSITIVE);
  }
  int32_t get_member_id() const { return m_member_id; }
  void set_member_id(int32_t id) { m_member_id = id; }
  MSG_LOCATION_SCHEMA* get_location() const { return m_source_location; }
  // The schema owns its location: one it replaces and that differs is deleted.
  void set_location(MSG_LOCATION_SCHEMA* location);
  const VYR_IDENTIFIER* schema_name() const { return &m_instance_name; }
  const VYR_IDENTIFIER* get_unit_name() const { return &m_instance_name; }
  // Attaches the schema to the static service first when it has none.
  VYR_NAME_SERVICE* get_name_service() const;
  VYR_COMPONENT_SCHEMA* parent_component() { return m_parent_component; }
  const VYR_COMPONENT_SCHEMA* parent_component() const { return m_parent_component; }
  // Moves the schema from the old parent's lists to the new one's.
  void set_parent_component(VYR_COMPONENT_SCHEMA* parent);
  void on_delete_parent_component() { m_parent_component = nullptr; }
  bool is_same_type(const VYR_INSTANCE_SCHEMA* other) const {
    return ((m_flag ^ other->m_flag) & TYPE_MASK) == 0;
  }
  bool is_primitive() const;
  bool is_macrofunction() const;
  // Fills a fresh synthesized schema: same parent and member id, this word with
  // MACROFUNCTION_TYPE cleared and PRIMITIVE_TYPE set, no location.
  bool copy_to_syn_ischema(VYR_INSTANCE_SCHEMA* dest, const std::string& identifier) const;

  void operator<<(VYR_VLT_SEGMENT& segment);

 protected:
  VYR_INSTANCE_SCHEMA() = default;
  VYR_INSTANCE_SCHEMA(const std::string& identifier, VYR_COMPONENT_SCHEMA* parent,
                      MSG_LOCATION_SCHEMA* location, uint32_t flag, VYR_NAME_SERVICE* service);
  VYR_INSTANCE_SCHEMA(const VYR_INSTANCE_SCHEMA&) = delete;
  VYR_INSTANCE_SCHEMA& operator=(const VYR_INSTANCE_SCHEMA&) = delete;

  void set_name_service(VYR_NAME_SERVICE* service) { m_name_service = service; }
  static const char* get_empty_string() { return ""; }

  mutable VYR_NAME_SERVICE* m_name_service = nullptr;
  uint32_t m_flag = 0;
  int32_t m_member_id = -1;
  // Owned.
  MSG_LOCATION_SCHEMA* m_source_location = nullptr;
  VYR_COMPONENT_SCHEMA* m_parent_component = nullptr;
  VYR_IDENTIFIER m_instance_name;
};

// ---------------------------------------------------------------------------------------
// An instance of a component

class VYR_EXPORT VYR_COMP_INSTANCE_SCHEMA : public VYR_INSTANCE_SCHEMA {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_COMP_INSTANCE_SCHEMA> s_thunk;

  // For reading.
  VYR_COMP_INSTANCE_SCHEMA() = default;

  ~VYR_COMP_INSTANCE_SCHEMA() override;
  void serialize(VLT_SEGMENT& segment) override;
  const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override;
  void* vlt_this_ptr() override;
  // The source component, next in the local chain.
  VYR_OPTION_INTERFACE* local_resolution() const override;
  VYR_COMP_INSTANCE_SCHEMA* dynamic_cast_to_VYR_COMP_INSTANCE_SCHEMA() override { return this; }
  const VYR_COMP_INSTANCE_SCHEMA* dynamic_cast_to_VYR_COMP_INSTANCE_SCHEMA() const override {
    return this;
  }
  std::string& get_identifier(std::string* text) const override;
  VYR_COMPONENT_SCHEMA* component_schema() const override;
  std::string& append_unit_name(std::string* text) const override;
  std::string& append_identifier(std::string* text) const override;
  const VYR_SOURCE_COMPONENT* get_source_component() const override;
  VYR_SOURCE_COMPONENT* get_source_component() override;
  const VYR_IDENTIFIER* get_component_name() const override;
  VYR_INSTANCE_SCHEMA* create_syn_ischema(MEM_SEGMENT* segment,
                                          const std::string& identifier) override;
  bool is_component() const override { return true; }
  ZRK_OC_ID get_ischema_id() const override { return m_ischema_id; }
  using VYR_INSTANCE_SCHEMA::is_auto_match_vlt_xfr;
  virtual bool is_auto_match_vlt_xfr(const VYR_COMP_INSTANCE_SCHEMA* other,
                                     VLT_MATCH_DATA* data) const;

  void set_source_component(VYR_SOURCE_COMPONENT* component);
  static const char* get_component_separator() { return "|"; }
  static const char* get_path_suffix() { return ":"; }

  void operator<<(VYR_VLT_SEGMENT& segment);

 protected:
  friend class VYR_AP_INST_NAME_SERVICE;
  friend class VYR_NAME_MGR;

  // PRIMITIVE_TYPE or MACROFUNCTION_TYPE by the component.
  VYR_COMP_INSTANCE_SCHEMA(const std::string& identifier, VYR_COMPONENT_SCHEMA* parent,
                           VYR_SOURCE_COMPONENT* component, MSG_LOCATION_SCHEMA* location,
                           VYR_NAME_SERVICE* service);

  const char* path_prefix() const override { return ":"; }
  const char* path_suffix() const override { return "|"; }
  void set_ischema_id(ZRK_OC_ID id) override { m_ischema_id = id; }
  uint32_t get_source_component_id() const override { return m_source_component_id; }
  void set_source_component_id(uint32_t id) override { m_source_component_id = id; }

 private:
  ZRK_OC_ID m_ischema_id;
  uint32_t m_source_component_id = 0;
};

// ---------------------------------------------------------------------------------------
// A port

class VYR_EXPORT VYR_PORT_INSTANCE_SCHEMA : public VYR_INSTANCE_SCHEMA {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_PORT_INSTANCE_SCHEMA> s_thunk;

  VYR_PORT_INSTANCE_SCHEMA() = default;

  ~VYR_PORT_INSTANCE_SCHEMA() override;
  void serialize(VLT_SEGMENT& segment) override;
  const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override;
  void* vlt_this_ptr() override;
  VYR_PORT_INSTANCE_SCHEMA* dynamic_cast_to_VYR_PORT_INSTANCE_SCHEMA() override { return this; }
  const VYR_PORT_INSTANCE_SCHEMA* dynamic_cast_to_VYR_PORT_INSTANCE_SCHEMA() const override {
    return this;
  }
  std::string& get_identifier(std::string* text) const override;
  VYR_INSTANCE_SCHEMA* create_syn_ischema(MEM_SEGMENT* segment,
                                          const std::string& identifier) override;
  bool is_port() const override { return true; }
  ZRK_OC_ID get_ischema_id() const override { return m_ischema_id; }
  using VYR_INSTANCE_SCHEMA::is_auto_match_vlt_xfr;
  virtual bool is_auto_match_vlt_xfr(const VYR_PORT_INSTANCE_SCHEMA* other,
                                     VLT_MATCH_DATA* data) const;

  void operator<<(VYR_VLT_SEGMENT& segment);

 protected:
  const char* path_prefix() const override { return "."; }
  const char* path_suffix() const override { return "|"; }
  const char* first_parent_separator() const override { return ""; }
  void set_ischema_id(ZRK_OC_ID id) override { m_ischema_id = id; }

 private:
  friend class VYR_AP_INST_NAME_SERVICE;
  friend class VYR_NAME_MGR;

  // PORT_TYPE, no service (attached on first use).
  VYR_PORT_INSTANCE_SCHEMA(const std::string& identifier, VYR_COMPONENT_SCHEMA* parent,
                           MSG_LOCATION_SCHEMA* location);

  ZRK_OC_ID m_ischema_id;
};

// ---------------------------------------------------------------------------------------
// A group (bus) of components, ports or groups

class VYR_EXPORT VYR_GROUP_INSTANCE_SCHEMA : public VYR_INSTANCE_SCHEMA {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_GROUP_INSTANCE_SCHEMA> s_thunk;

  // Any other value is the internal error "Bad group type." wherever the type is examined.
  enum TYPE : int32_t {
    GROUP_TYPE_UNKNOWN = -1,
    GROUP_OF_COMPONENTS = 1,
    GROUP_OF_PORTS = 2,
    GROUP2_OF_COMPONENTS = 3,
    GROUP2_OF_PORTS = 4
  };

  // For reading: TYPE -1.
  VYR_GROUP_INSTANCE_SCHEMA() = default;
  // With a component: its id and PRIMITIVE_TYPE (primitive or named component) or
  // MACROFUNCTION_TYPE (component without name).
  VYR_GROUP_INSTANCE_SCHEMA(const std::string& identifier, VYR_COMPONENT_SCHEMA* parent, TYPE type,
                            VYR_SOURCE_COMPONENT* component, MSG_LOCATION_SCHEMA* location,
                            VYR_NAME_SERVICE* service);

  ~VYR_GROUP_INSTANCE_SCHEMA() override;
  void serialize(VLT_SEGMENT& segment) override;
  const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override;
  void* vlt_this_ptr() override;
  VYR_GROUP_INSTANCE_SCHEMA* dynamic_cast_to_VYR_GROUP_INSTANCE_SCHEMA() override { return this; }
  const VYR_GROUP_INSTANCE_SCHEMA* dynamic_cast_to_VYR_GROUP_INSTANCE_SCHEMA() const override {
    return this;
  }
  std::string& get_identifier(std::string* text) const override;
  // Renames the listed members' leading text along with the group.
  void set_identifier(const std::string& text) override;
  std::string& append_identifier(std::string* text) const override;
  // The member of the index, made when missing.
  VYR_INSTANCE_SCHEMA* get_member(int index) override;
  bool is_member(const VYR_INSTANCE_SCHEMA* schema) const override;
  const VYR_SOURCE_COMPONENT* get_source_component() const override;
  VYR_SOURCE_COMPONENT* get_source_component() override;
  const VYR_IDENTIFIER* get_component_name() const override;
  VYR_INSTANCE_SCHEMA* create_syn_ischema(MEM_SEGMENT* segment,
                                          const std::string& identifier) override;
  bool can_have_vyr_type() const override { return true; }
  VYR_TYPE* get_vyr_type() const override { return m_vyr_type; }
  void set_vyr_type(VYR_TYPE* type) override { m_vyr_type = type; }
  ZRK_OC_ID get_ischema_id() const override { return m_ischema_id; }
  using VYR_INSTANCE_SCHEMA::is_auto_match_vlt_xfr;
  virtual bool is_auto_match_vlt_xfr(const VYR_GROUP_INSTANCE_SCHEMA* other,
                                     VLT_MATCH_DATA* data) const;

  TYPE get_type() const { return m_type; }
  void set_type(TYPE type) { m_type = type; }
  VYR_INSTANCE_SCHEMA* create_member(int index, const std::string& identifier);
  bool insert_member(VYR_INSTANCE_SCHEMA* member);
  bool remove_member(VYR_INSTANCE_SCHEMA* member);
  void get_members(VYR_ISCHEMA_VEC* members) const;
  // Keeps only the members that have KEEP, when this group has KEEP.
  void garbage_collect();
  // This group absorbs the members of a group that equals it ignoring case; names lists
  // the absorbed group's member names.
  void change_case_sensitivity(VYR_INSTANCE_NAME* group_name, VYR_GROUP_INSTANCE_SCHEMA* src,
                               const VYR_INAME_VEC* names);
  // TYPE 1 or 3 only; null sets id 0.
  void set_source_component(VYR_SOURCE_COMPONENT* component);

  void operator<<(VYR_VLT_SEGMENT& segment);

 protected:
  friend class VYR_AP_INST_NAME_SERVICE;
  friend class VYR_NAME_MGR;

  // GROUP_TYPE, no component, no members, no HDL type.
  VYR_GROUP_INSTANCE_SCHEMA(const std::string& identifier, VYR_COMPONENT_SCHEMA* parent, TYPE type,
                            MSG_LOCATION_SCHEMA* location, VYR_NAME_SERVICE* service);

  const char* path_prefix() const override;
  const char* path_suffix() const override;
  void set_ischema_id(ZRK_OC_ID id) override { m_ischema_id = id; }
  uint32_t get_source_component_id() const override { return m_source_component_id; }
  void set_source_component_id(uint32_t id) override { m_source_component_id = id; }

 private:
  TYPE m_type = GROUP_TYPE_UNKNOWN;
  uint32_t m_source_component_id = 0;
  ZRK_OC_ID m_ischema_id;
  // Owned; null until the first insertion.
  VYR_ISCHEMA_ID_LIST* m_member_ids = nullptr;
  VYR_TYPE* m_vyr_type = nullptr;
};

// ---------------------------------------------------------------------------------------
// The temporary schema of one search level; never in the store.

class VYR_EXPORT VYR_SEARCH_INST_SCHEMA : public VYR_INSTANCE_SCHEMA {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_SEARCH_INST_SCHEMA> s_thunk;

  VYR_SEARCH_INST_SCHEMA() = default;
  // UNKNOWN_TYPE; the identifier is the level's instance part.
  explicit VYR_SEARCH_INST_SCHEMA(std::string_view text);

  ~VYR_SEARCH_INST_SCHEMA() override;
  void serialize(VLT_SEGMENT& segment) override;
  const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override;
  void* vlt_this_ptr() override;
  const VYR_IDENTIFIER* get_component_name() const override { return &m_entity; }
  VYR_INSTANCE_SCHEMA* create_syn_ischema(MEM_SEGMENT*, const std::string&) override {
    return nullptr;
  }
  bool is_port() const override { return m_is_port; }
  bool is_component() const override { return m_entity.empty(); }
  ZRK_OC_ID get_ischema_id() const override { return ZRK_OC_ID(); }
  using VYR_INSTANCE_SCHEMA::is_auto_match_vlt_xfr;
  virtual bool is_auto_match_vlt_xfr(const VYR_SEARCH_INST_SCHEMA* other,
                                     VLT_MATCH_DATA* data) const;

  void operator<<(VYR_VLT_SEGMENT& segment);

 protected:
  // Internal error "unexpected call on temporary search schema.".
  void set_ischema_id(ZRK_OC_ID id) override;

 private:
  VYR_IDENTIFIER m_entity;
  bool m_is_port = false;
};

// ---------------------------------------------------------------------------------------
// The instance-schema cache of an action-point instance

class VYR_EXPORT VYR_ISCHEMA_MGR {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_ISCHEMA_MGR> s_thunk;
  typedef ZRK_OBJECT_CACHE<VYR_INSTANCE_SCHEMA> CACHE;

  // For reading: slices of 1024, no base.
  VYR_ISCHEMA_MGR() = default;
  VYR_ISCHEMA_MGR(const std::string& base, uint16_t slice_size, uint16_t caching_mode)
      : m_ischema_mgr_impl(base, slice_size, caching_mode) {}
  VYR_ISCHEMA_MGR(const VYR_ISCHEMA_MGR&) = delete;
  VYR_ISCHEMA_MGR& operator=(const VYR_ISCHEMA_MGR&) = delete;

  CACHE& cache() { return m_ischema_mgr_impl; }
  const CACHE& cache() const { return m_ischema_mgr_impl; }

  // Stored form: the cache as "m_ischema_mgr_impl".
  void operator<<(VYR_VLT_SEGMENT& segment);

 private:
  CACHE m_ischema_mgr_impl;
};

// Records of the cache over schemas, its slice and the schema pointer (rows 1 to 3).
ZRK_OC_DECLARE_RECORDS(VYR_INSTANCE_SCHEMA);
