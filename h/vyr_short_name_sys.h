// Short equation names: a stable code per hierarchical node (entity ordinal in base 24,
// position among the entity's names in decimal) and per equation below it; and the
// conversion of hierarchical names to the lower-case slash-separated device naming and back.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "vyr_export.h"
#include "vyr_mem_sys.h"
#include "vyr_vlt_sys.h"

class VYR_ACTION_PT_INSTANCE;
class VYR_INSTANCE_NAME;
class VYR_SOURCE_COMPONENT;

// Orders components by name without case (missing name as empty), then an empty library
// before any other, then libraries as strings.
struct VYR_EXPORT VYR_SN_SRC_COMP_COMPARE {
  bool operator()(const VYR_SOURCE_COMPONENT* a, const VYR_SOURCE_COMPONENT* b) const;
};

// The names registered for one entity and the entity's ordinal.
class VYR_EXPORT VYR_ENTITY_INFO {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_ENTITY_INFO> s_thunk;
  typedef std::vector<uint32_t, VYR_STL_ALLOCATOR<uint32_t>> ID_VEC;

  // Appends the id; the list counts as sorted only while it holds one id.
  void add_name_id(uint32_t id);
  // 1-based position of the id in the sorted list; 1 with a warning line when absent.
  uint32_t position_of(uint32_t id);

  // Stored form: "m_id", "m_entity_instances", "m_entity_instances_sorted".
  void operator<<(VYR_VLT_SEGMENT& segment);
  const VLT_STATIC_THUNK_INFO* operator<<(VLT_MAGIC) const { return &s_thunk; }
  const VLT_STATIC_THUNK_INFO* vlt_thunk_info() const { return &s_thunk; }
  bool is_auto_match_vlt_xfr(const VYR_ENTITY_INFO* other, VLT_MATCH_DATA* data) const;

  int32_t m_id = 0;
  ID_VEC m_entity_instances;
  bool m_entity_instances_sorted = false;
};

// Per name id: the 1-based index among the parent's equation children, else 0.
class VYR_EXPORT VYR_INAME_INFO {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_INAME_INFO> s_thunk;

  // Stored form: "m_child_id".
  void operator<<(VYR_VLT_SEGMENT& segment);
  const VLT_STATIC_THUNK_INFO* operator<<(VLT_MAGIC) const { return &s_thunk; }
  const VLT_STATIC_THUNK_INFO* vlt_thunk_info() const { return &s_thunk; }
  bool is_auto_match_vlt_xfr(const VYR_INAME_INFO* other, VLT_MATCH_DATA* data) const;

  int32_t m_child_id = 0;
};

class VYR_EXPORT VYR_SHORT_NAME_DB_IMPL {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_SHORT_NAME_DB_IMPL> s_thunk;
  typedef std::map<VYR_SOURCE_COMPONENT*, VYR_ENTITY_INFO, VYR_SN_SRC_COMP_COMPARE,
                   VYR_STL_ALLOCATOR<std::pair<VYR_SOURCE_COMPONENT* const, VYR_ENTITY_INFO>>>
      SC_MAP;
  typedef std::vector<VYR_INAME_INFO, VYR_STL_ALLOCATOR<VYR_INAME_INFO>> INFO_VEC;
  // The entries as read, by address: the components' names are read after them.
  typedef std::map<VYR_SOURCE_COMPONENT*, VYR_ENTITY_INFO, std::less<VYR_SOURCE_COMPONENT*>,
                   VYR_STL_ALLOCATOR<std::pair<VYR_SOURCE_COMPONENT* const, VYR_ENTITY_INFO>>>
      SC_READ_MAP;

  VYR_SHORT_NAME_DB_IMPL() = default;
  VYR_SHORT_NAME_DB_IMPL(const VYR_SHORT_NAME_DB_IMPL&) = delete;
  VYR_SHORT_NAME_DB_IMPL& operator=(const VYR_SHORT_NAME_DB_IMPL&) = delete;
  ~VYR_SHORT_NAME_DB_IMPL();

  // Rebuilds from the instance's tree, from scratch.
  void initialize(VYR_ACTION_PT_INSTANCE* ap_inst);
  void clear();
  void get_short_name(const VYR_INSTANCE_NAME* name, std::string* out);

  // Stored form: "m_entity_count", "m_sc_to_info", "m_iname_to_info".
  void operator<<(VYR_VLT_SEGMENT& segment);
  const VLT_STATIC_THUNK_INFO* operator<<(VLT_MAGIC) const { return &s_thunk; }
  const VLT_STATIC_THUNK_INFO* vlt_thunk_info() const { return &s_thunk; }
  bool is_auto_match_vlt_xfr(const VYR_SHORT_NAME_DB_IMPL* other, VLT_MATCH_DATA* data) const;

  int32_t m_entity_count = 0;
  SC_MAP m_sc_to_info;
  INFO_VEC m_iname_to_info;
  // Only while a read is in progress; ordered into m_sc_to_info when it completes.
  SC_READ_MAP* m_read_entries = nullptr;

 private:
  void register_name(const VYR_INSTANCE_NAME* name);
  void number_equation_children(const VYR_INSTANCE_NAME* name);
  void walk_children(const VYR_INSTANCE_NAME* name);
  VYR_INAME_INFO* find_iname_info(uint32_t id);
  void set_iname_info(uint32_t id, int32_t child_id);
  // The entity entry of the name's component, or null.
  VYR_ENTITY_INFO* find_entity(const VYR_INSTANCE_NAME* name);
  // Entity ordinal in base 24, then the name's position in decimal.
  void append_node_code(VYR_ENTITY_INFO* entity, uint32_t id, std::string* out);
};

// The instance's short-name database: a holder of an optional implementation.
class VYR_EXPORT VYR_SHORT_NAME_DB {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_SHORT_NAME_DB> s_thunk;

  // Empty holder (also the state persistence reads into).
  VYR_SHORT_NAME_DB() = default;
  explicit VYR_SHORT_NAME_DB(VYR_ACTION_PT_INSTANCE* ap_inst);
  VYR_SHORT_NAME_DB(const VYR_SHORT_NAME_DB&) = delete;
  VYR_SHORT_NAME_DB& operator=(const VYR_SHORT_NAME_DB&) = delete;
  ~VYR_SHORT_NAME_DB();

  void initialize(VYR_ACTION_PT_INSTANCE* ap_inst);
  void clear();
  // Empty without an implementation or a code for the name.
  void get_short_name(const VYR_INSTANCE_NAME* name, std::string* out) const;
  VYR_SHORT_NAME_DB_IMPL* get_impl() const { return m_short_name_db_impl; }

  // Stored form: "m_short_name_db_impl" (owned, optional).
  void serialize(VYR_VLT_SEGMENT& segment);
  void operator<<(VYR_VLT_SEGMENT& segment) { serialize(segment); }
  const VLT_STATIC_THUNK_INFO* operator<<(VLT_MAGIC) const { return &s_thunk; }
  const VLT_STATIC_THUNK_INFO* vlt_thunk_info() const { return &s_thunk; }
  bool is_auto_match_vlt_xfr(const VYR_SHORT_NAME_DB* other, VLT_MATCH_DATA* data) const;

 private:
  VYR_SHORT_NAME_DB_IMPL* m_short_name_db_impl = nullptr;
};

// A name has a code of its own when it is a macrofunction instance or has a child.
VYR_EXPORT bool vyr_has_short_name(const VYR_INSTANCE_NAME* name);

// ---------------------------------------------------------------------------------------
// Device-name conversion. `append` false replaces the output, true appends to it.

typedef uint32_t YGT_ATOM_BASIC_TYPE;

VYR_EXPORT void vyr_convert_unit_name_to_zvok(std::string* out, const char* name, bool append);
// Appends "_2" for atom type 256.
VYR_EXPORT void vyr_convert_cell_name_to_zvok(std::string* out, const char* name,
                                              YGT_ATOM_BASIC_TYPE atom_type, bool omit_backslash,
                                              bool append);
VYR_EXPORT void vyr_convert_pin_name_to_zvok(std::string* out, const char* name,
                                             bool omit_backslash, bool append);
// Appends "_1".
VYR_EXPORT void vyr_convert_net_name_to_zvok(std::string* out, const char* name,
                                             bool omit_backslash, bool append);
VYR_EXPORT void vyr_convert_full_name_to_zvok(std::string* out, const char* name,
                                              const char* suffix, bool omit_backslash, bool append);
// False for malformed text; the output then holds what was produced.
VYR_EXPORT bool vyr_revert_zvok_unit_name(std::string* out, const char* name, bool append);
VYR_EXPORT bool vyr_revert_zvok_full_name(std::string* out, const char* name, bool append);
