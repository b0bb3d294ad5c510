// Assignments: the persistent handle, its content record in the record cache, argument sets,
// the record manager with its string table of target paths, the sorted assignment containers
// and the assignment targets that carry them.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "lodeasgn/lodeasgn.h"
#include "vyr_export.h"
#include "vyr_gen_enum_flag.h"
#include "vyr_identifier_sys.h"
#include "vyr_mem_sys.h"
#include "vyr_vlt_sys.h"
#include "zrk_hash.h"
#include "zrk_object_cache.h"

class VYR_ASSIGNMENT;
class VYR_ASSIGNMENT_INFO;
class VYR_ASGN_INFO_MGR;
class VYR_ASGN_CONTAINER;
class VYR_ASSIGNMENT_TARGET;
class VYR_OPTION;
class VYR_OPTION_TARGET;
class VYR_SECTION;
class VYR_ACTION_POINT;
class VYR_ACTION_PT_INSTANCE;
class VYR_CLONE_TOOLKIT;
class VYR_SOURCE_COMPONENT_COL;
class MSG_LOCATION_SCHEMA;
class MEM_SEGMENT;

// Parameter variables in the order lookups by parameter name try them.
constexpr int VYR_PARAMETER_TRY_ORDER_SIZE = 19;
VYR_EXPORT extern const MRV_VARIABLE_TYPE_ENUM
    vyr_parameter_try_order[VYR_PARAMETER_TRY_ORDER_SIZE];

// The stored form of an embedded identifier (its own object, "m_identifier" 197), for the
// identifier's record until the identifier family registers its own.
VYR_EXPORT void vyr_asgn_xfr_identifier(VYR_IDENTIFIER& id, VLT_BASE_SEGMENT& segment);

// ---------------------------------------------------------------------------------------
// Argument sets

class VYR_EXPORT VYR_ASGN_ARGUMENTS {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_ASGN_ARGUMENTS> s_thunk;

  VYR_ASGN_ARGUMENTS();
  ~VYR_ASGN_ARGUMENTS();
  VYR_ASGN_ARGUMENTS(const VYR_ASGN_ARGUMENTS&) = delete;
  VYR_ASGN_ARGUMENTS& operator=(const VYR_ASGN_ARGUMENTS&) = delete;

  bool add_argument(MRV_ARGUMENT_TYPE_ENUM argument, const char* text);
  bool remove_argument(MRV_ARGUMENT_TYPE_ENUM argument, const char* text);
  bool get_argument_value(MRV_ARGUMENT_TYPE_ENUM argument, const char** value) const;
  bool has_argument(MRV_ARGUMENT_TYPE_ENUM argument) const {
    return m_has_arguments.test_flag(argument);
  }
  void clear_arguments();
  void read_arguments_from_mrv(const MRV_ASSIGNMENT* record);

  void operator<<(VYR_VLT_SEGMENT& segment);

 private:
  VYR_IDENTIFIER* m_arguments[MRV_ARGUMENT_TYPE_MRV_MRV_LAST_ARGUMENT];
  VYR_GEN_ENUM_FLAG<MRV_ARGUMENT_TYPE_ENUM> m_has_arguments;
};

// ---------------------------------------------------------------------------------------
// String table of target paths

class VYR_EXPORT VYR_ASGN_INFO_STR_DATA {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_ASGN_INFO_STR_DATA> s_thunk;

  VYR_ASGN_INFO_STR_DATA() = default;
  VYR_ASGN_INFO_STR_DATA(int32_t id, const char* text) : m_id(id), m_str(text) {}

  int32_t m_id = 0;
  VYR_IDENTIFIER m_str;
  int32_t m_ref_count = 1;

  void operator<<(VYR_VLT_SEGMENT& segment);
};

// Hash of the lookup table: h ^= (h << 5) + (h >> 2) + c over the bytes as signed chars.
struct VYR_ASGN_STR_OPS {
  static uint32_t hash(const char* text);
  static bool equal(const char* a, const char* b);
};

class VYR_EXPORT VYR_ASGN_INFO_STR_TBL {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_ASGN_INFO_STR_TBL> s_thunk;
  typedef ZRK_HASH<const char*, VYR_ASGN_INFO_STR_DATA*, VYR_ASGN_STR_OPS> HASH;
  typedef std::vector<VYR_ASGN_INFO_STR_DATA*, VYR_STL_ALLOCATOR<VYR_ASGN_INFO_STR_DATA*>> VEC;

  VYR_ASGN_INFO_STR_TBL() = default;
  ~VYR_ASGN_INFO_STR_TBL();
  VYR_ASGN_INFO_STR_TBL(const VYR_ASGN_INFO_STR_TBL&) = delete;
  VYR_ASGN_INFO_STR_TBL& operator=(const VYR_ASGN_INFO_STR_TBL&) = delete;

  // Takes a reference on the entry of exactly this text; null and id 0 when there is none.
  const char* find_string(const char* text, int32_t* id);
  // A new entry with one reference.
  const char* add_string(const char* text, int32_t* id);
  // Drops one reference; false for an id beyond the vector.
  bool release_string(int32_t id);
  void clear();
  void print_stats() const;
  void drop_string_hash();

  // The entry of an id, null when released or out of range.
  const VYR_ASGN_INFO_STR_DATA* get_entry(int32_t id) const;
  const char* get_string(int32_t id) const;
  // One more reference on a live entry.
  void add_reference(int32_t id);
  int32_t get_next_id() const { return m_next_id; }
  size_t vector_size() const { return m_id_to_string.size(); }
  bool has_hash() const { return m_strings != nullptr; }
  // Live entries.
  size_t entry_count() const;
  size_t memory_bytes() const;

  void operator<<(VYR_VLT_SEGMENT& segment);

 private:
  void build_hash();

  HASH* m_strings = nullptr;
  VEC m_id_to_string;
  int32_t m_next_id = 1;
  VYR_IDENTIFIER m_work;
};

// A target path as the ids of its parent part and its unit name in a manager's table. The
// destructor leaves the references alone: a record freed because its slice was paged out
// keeps them; erasing a record for good empties its path first (set_hpath_str(mgr, "")).
class VYR_EXPORT VYR_ASSIGNMENT_INFO_HPATH {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_ASSIGNMENT_INFO_HPATH> s_thunk;

  VYR_ASSIGNMENT_INFO_HPATH() = default;
  VYR_ASSIGNMENT_INFO_HPATH(VYR_ASGN_INFO_MGR* mgr, const char* text) { set_hpath_str(mgr, text); }
  VYR_ASSIGNMENT_INFO_HPATH(const VYR_ASSIGNMENT_INFO_HPATH&) = delete;
  VYR_ASSIGNMENT_INFO_HPATH& operator=(const VYR_ASSIGNMENT_INFO_HPATH& other);

  void set_hpath_str(VYR_ASGN_INFO_MGR* mgr, const char* text);
  const std::string& get_hpath_str(std::string& out) const;
  // The text of a path given by its manager and ids, as get_hpath_str rebuilds it.
  static const std::string& hpath_str_of(VYR_ASGN_INFO_MGR* mgr, int32_t parent_id,
                                         int32_t unit_name_id, std::string& out);
  // Gives back both references; the path is then empty.
  void release();

  int32_t get_parent_id() const { return m_parent_id; }
  int32_t get_unit_name_id() const { return m_unit_name_id; }
  VYR_ASGN_INFO_MGR* get_mgr() const { return m_mgr; }

  void operator<<(VYR_VLT_SEGMENT& segment);

 private:
  static void split_hpath(const char* text, std::string* parent, std::string* unit,
                          bool* has_separator);

  int32_t m_parent_id = 0;
  int32_t m_unit_name_id = 0;
  VYR_ASGN_INFO_MGR* m_mgr = nullptr;
};

// ---------------------------------------------------------------------------------------
// Assignment handle

class VYR_EXPORT VYR_ASSIGNMENT {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_ASSIGNMENT> s_thunk;

  // Flag n is bit n; the bits have no names.
  enum FLAG_ENUM : uint32_t {};
  typedef std::list<VYR_OPTION*, VYR_STL_ALLOCATOR<VYR_OPTION*>> OPTION_LIST;

  VYR_ASSIGNMENT();
  VYR_ASSIGNMENT(VYR_ASSIGNMENT_TARGET* attachment, VYR_ASSIGNMENT_TARGET* application,
                 const MRV_ASSIGNMENT* record, VYR_ACTION_POINT* ap, VYR_ASGN_INFO_MGR* mgr);
  VYR_ASSIGNMENT(VYR_ASSIGNMENT_TARGET* attachment, VYR_ASSIGNMENT_TARGET* application,
                 const char* target, MRV_VARIABLE_TYPE_ENUM type, const char* parameter,
                 const char* value, const MSG_LOCATION_SCHEMA* location, VYR_ACTION_POINT* ap,
                 VYR_ASGN_INFO_MGR* mgr);
  VYR_ASSIGNMENT(VYR_ASSIGNMENT_TARGET* attachment, VYR_ASSIGNMENT_TARGET* application,
                 MRV_VARIABLE_TYPE_ENUM type, const char* parameter, const char* value,
                 const MSG_LOCATION_SCHEMA* location, VYR_ACTION_POINT* ap, VYR_ASGN_INFO_MGR* mgr);
  VYR_ASSIGNMENT(VYR_ASSIGNMENT_TARGET* attachment, VYR_ASSIGNMENT_TARGET* application,
                 const char* target, const char* name, const char* value,
                 const MSG_LOCATION_SCHEMA* location, VYR_ACTION_POINT* ap, VYR_ASGN_INFO_MGR* mgr);
  VYR_ASSIGNMENT(VYR_ASSIGNMENT_TARGET* attachment, VYR_ASSIGNMENT_TARGET* application,
                 const char* source, const char* target, MRV_VARIABLE_TYPE_ENUM type,
                 const char* parameter, const char* value, const MSG_LOCATION_SCHEMA* location,
                 VYR_ACTION_POINT* ap, VYR_ASGN_INFO_MGR* mgr);
  VYR_ASSIGNMENT(VYR_ASSIGNMENT_TARGET* attachment, VYR_ASSIGNMENT_TARGET* application,
                 const char* source, const char* target, MRV_VARIABLE_TYPE_ENUM type,
                 const char* parameter, const char* value, const MSG_LOCATION_SCHEMA* location,
                 VYR_ACTION_POINT* ap, VYR_ASGN_INFO_MGR* mgr, bool low_priority,
                 bool map_parameter);
  ~VYR_ASSIGNMENT();
  VYR_ASSIGNMENT(const VYR_ASSIGNMENT&) = delete;
  VYR_ASSIGNMENT& operator=(const VYR_ASSIGNMENT&) = delete;

  // Accessors; the trailing instance is not read.
  const std::string& get_parameter_str(std::string& out, VYR_ACTION_PT_INSTANCE* = nullptr) const;
  const std::string& get_value_str(std::string& out, VYR_ACTION_PT_INSTANCE* = nullptr) const;
  const std::string& get_source_str(std::string& out, VYR_ACTION_PT_INSTANCE* = nullptr) const;
  const std::string& get_target_str(std::string& out, VYR_ACTION_PT_INSTANCE* = nullptr) const;
  const std::string& get_destination_str(std::string& out,
                                         VYR_ACTION_PT_INSTANCE* inst = nullptr) const {
    return get_target_str(out, inst);
  }
  bool get_argument_value(MRV_ARGUMENT_TYPE_ENUM argument, std::string& out,
                          VYR_ACTION_PT_INSTANCE* = nullptr) const;
  MRV_VARIABLE_TYPE_ENUM get_mrv_type(VYR_ACTION_PT_INSTANCE* = nullptr) const;
  MRV_VARIABLE_TYPE_ENUM get_type(VYR_ACTION_PT_INSTANCE* inst = nullptr) const {
    return get_mrv_type(inst);
  }
  bool is_parameter(VYR_ACTION_PT_INSTANCE* = nullptr) const;
  bool test_flag(FLAG_ENUM flag, VYR_ACTION_PT_INSTANCE* = nullptr) const;
  std::string get_name(VYR_ACTION_PT_INSTANCE* = nullptr) const;
  int compare_parameter_name(MRV_VARIABLE_TYPE_ENUM type, const char* name,
                             VYR_ACTION_PT_INSTANCE* = nullptr) const;
  OPTION_LIST::const_iterator begin_generated_option() const { return m_generated_options.begin(); }
  OPTION_LIST::const_iterator end_generated_option() const { return m_generated_options.end(); }
  size_t generated_option_count() const { return m_generated_options.size(); }
  VYR_ASSIGNMENT_TARGET* get_attachment_pt() const { return m_attachment_pt; }
  VYR_ASSIGNMENT_TARGET* get_application_pt() const { return m_application_pt; }
  VYR_SECTION* get_section() const { return m_section; }
  VYR_ASGN_INFO_MGR* get_mgr() const { return m_mgr; }
  ZRK_OC_ID get_info_id() const { return m_info_id; }

  // Modifiers; set_target, set_source and set_type change the record only (see the
  // container's key).
  void set_target(const char* target, VYR_ACTION_PT_INSTANCE* = nullptr);
  void set_destination(const char* target, VYR_ACTION_PT_INSTANCE* inst = nullptr) {
    set_target(target, inst);
  }
  void set_source(const char* source, VYR_ACTION_PT_INSTANCE* = nullptr);
  void set_type(MRV_VARIABLE_TYPE_ENUM type, VYR_ACTION_PT_INSTANCE* = nullptr);
  void set_value(const char* value, VYR_ACTION_PT_INSTANCE* = nullptr);
  void set_value(const std::string& value, VYR_ACTION_PT_INSTANCE* inst = nullptr) {
    set_value(value.c_str(), inst);
  }
  void set_flag(FLAG_ENUM flag, VYR_ACTION_PT_INSTANCE* = nullptr);
  void clear_flag(FLAG_ENUM flag, VYR_ACTION_PT_INSTANCE* = nullptr);
  void clone_flags(const VYR_ASSIGNMENT* other, VYR_ACTION_PT_INSTANCE* = nullptr,
                   VYR_ACTION_PT_INSTANCE* = nullptr);
  // Argument changes move the assignment in all three of its containers.
  bool add_argument(MRV_ARGUMENT_TYPE_ENUM argument, const char* text,
                    VYR_ACTION_PT_INSTANCE* = nullptr);
  bool remove_argument(MRV_ARGUMENT_TYPE_ENUM argument, const char* text,
                       VYR_ACTION_PT_INSTANCE* = nullptr);
  void clear_arguments(VYR_ACTION_PT_INSTANCE* = nullptr);
  void read_arguments_from_mrv(const MRV_ASSIGNMENT* record, VYR_ACTION_PT_INSTANCE* = nullptr);
  void set_attachment_pt(VYR_ASSIGNMENT_TARGET* target) { m_attachment_pt = target; }
  void set_application_pt(VYR_ASSIGNMENT_TARGET* target) { m_application_pt = target; }
  void set_section(VYR_SECTION* section) { m_section = section; }

  // Options made from this assignment.
  VYR_OPTION* create_option(VYR_OPTION_TARGET* target) { return create_option(nullptr, target); }
  VYR_OPTION* create_option(VYR_OPTION_TARGET* source, VYR_OPTION_TARGET* target);
  // One option, or with null the options on instance names not marked visited.
  void destroy_option(VYR_OPTION* option);
  // Deletes the option at a position of the target's list without erasing the position or
  // touching the target (the target is clearing that list).
  void destroy_option(VYR_OPTION_TARGET* target, VYR_OPTION* const* position);

  static bool is_duplicate_of(VYR_ACTION_PT_INSTANCE*, const VYR_ASSIGNMENT* a,
                              VYR_ACTION_PT_INSTANCE*, const VYR_ASSIGNMENT* b);
  static bool type_is_parameter(MRV_VARIABLE_TYPE_ENUM type);
  static bool uses_absolute_hpath(MRV_VARIABLE_TYPE_ENUM type);
  void debug_dump(std::ostream& out) const;
  // Writes the assignment to the settings file (settings writer).
  bool write(const char* entity, const char* section_id);
  [[noreturn]] VYR_ASSIGNMENT* clone(VYR_CLONE_TOOLKIT* toolkit) const;

  // The record, or an internal error without manager or record. read_info leaves the
  // record's slice unchanged (no rewrite when it is paged out); info is for changes.
  VYR_ASSIGNMENT_INFO* info() const;
  const VYR_ASSIGNMENT_INFO* read_info() const;
  // read_info with the record's slice pinned while the scope lives, when the cache pages
  // (so that fetching another record cannot free this one).
  class PINNED_INFO {
   public:
    explicit PINNED_INFO(const VYR_ASSIGNMENT* asgn);
    ~PINNED_INFO();
    PINNED_INFO(const PINNED_INFO&) = delete;
    PINNED_INFO& operator=(const PINNED_INFO&) = delete;
    const VYR_ASSIGNMENT_INFO* operator->() const { return m_info; }
    const VYR_ASSIGNMENT_INFO* get() const { return m_info; }

   private:
    const VYR_ASSIGNMENT* m_asgn;
    const VYR_ASSIGNMENT_INFO* m_info;
    bool m_pinned = false;
  };

  void operator<<(VYR_VLT_SEGMENT& segment);

 protected:
  const char* get_parameter_str_for_compare() const;
  const char* get_value_str_for_internal_read() const;
  const char* get_source_str_for_internal_read() const;

 private:
  friend class VYR_OPTION;
  friend class VYR_ASGN_INFO_MGR;
  friend class VYR_ASGN_CONTAINER;
  friend class VYR_ASGN_SEARCH_KEY;
  class REINSERT_SCOPE;

  void init_fields(VYR_ASSIGNMENT_TARGET* attachment, VYR_ASSIGNMENT_TARGET* application,
                   VYR_ASGN_INFO_MGR* mgr);
  void create_record(const char* parameter, MRV_VARIABLE_TYPE_ENUM type, const char* value,
                     const char* source, const char* target, uint32_t flags);
  void insert_into_points();
  static void init_search_key(VYR_ASGN_INFO_MGR* mgr);
  void reset_search_key(const char* source, const char* target, MRV_VARIABLE_TYPE_ENUM type,
                        const char* parameter, const char* value);
  void detach_option(VYR_OPTION* option);

  // The record's type, flag word and target ids and what else decides the container order,
  // beside the handle so that most comparisons and reads of these fields leave the record
  // alone. Every change made through the handle refreshes them; a handle made by the
  // persistence reader has none (no VALID) and reads its record.
  struct KEY_FIELDS {
    enum BITS : uint32_t {
      VALID = 1u << 0,
      ARG_4 = 1u << 1,
      ARG_5 = 1u << 2,
      NO_SOURCE = 1u << 3,
      NAMED = 1u << 4,     // type 0 or a parameter type: the name is part of the key
      OWN_PATH = 1u << 5,  // the target's ids are in the handle's manager, or it is empty
      // Set by a container only while it files the handle at a place it checked: every
      // comparison with the handle then answers "neither", so the tree takes the place.
      PLACED = 1u << 6,
    };
    int32_t m_type = 0;
    uint32_t m_bits = 0;
    uint32_t m_flags = 0;
    int32_t m_parent_id = 0;
    int32_t m_unit_id = 0;
    // The unit name's first eight bytes, big-endian, zero-padded.
    uint64_t m_unit_prefix = 0;
    bool valid() const { return m_bits & VALID; }
    bool has_flag(unsigned n) const { return (m_flags >> (n & 31u)) & 1u; }
  };
  void refresh_key(const VYR_ASSIGNMENT_INFO* ai);
  void refresh_key_flags(const VYR_ASSIGNMENT_INFO* ai);

  // First, so that a comparison reads one cache line of the handle.
  KEY_FIELDS m_key;  // not stored
  VYR_ASGN_INFO_MGR* m_mgr = nullptr;
  VYR_ASSIGNMENT_TARGET* m_attachment_pt = nullptr;
  VYR_ASSIGNMENT_TARGET* m_application_pt = nullptr;
  OPTION_LIST m_generated_options;
  ZRK_OC_ID m_info_id;
  VYR_SECTION* m_section = nullptr;
  // The container other than its points' that holds it; not stored, set by each insertion.
  VYR_ASGN_CONTAINER* m_holder = nullptr;
};

inline VYR_ASSIGNMENT::FLAG_ENUM vyr_asgn_flag(unsigned n) {
  return static_cast<VYR_ASSIGNMENT::FLAG_ENUM>(n);
}

// ---------------------------------------------------------------------------------------
// Content record

class VYR_EXPORT VYR_ASSIGNMENT_INFO {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_ASSIGNMENT_INFO> s_thunk;
  typedef VYR_GEN_ENUM_FLAG<VYR_ASSIGNMENT::FLAG_ENUM> FLAGS;

  VYR_ASSIGNMENT_INFO() : m_flag(1) {}
  VYR_ASSIGNMENT_INFO(const char* parameter, MRV_VARIABLE_TYPE_ENUM type, const char* value,
                      const char* source, const char* target, uint32_t flags,
                      VYR_ASGN_INFO_MGR* mgr);
  ~VYR_ASSIGNMENT_INFO();
  VYR_ASSIGNMENT_INFO(const VYR_ASSIGNMENT_INFO&) = delete;
  VYR_ASSIGNMENT_INFO& operator=(const VYR_ASSIGNMENT_INFO&) = delete;

  const std::string& get_parameter_str(std::string& out) const { return out = m_name.c_str(); }
  const std::string& get_value_str(std::string& out) const { return out = m_value.c_str(); }
  const std::string& get_source_str(std::string& out) const { return out = m_source.c_str(); }
  const std::string& get_target_str(std::string& out, VYR_ASGN_INFO_MGR* mgr) const;
  int compare_parameter_str(const char* text, bool case_sensitive) const;
  int compare_ai_parameter_str(const VYR_ASSIGNMENT_INFO* other, bool case_sensitive) const {
    return compare_parameter_str(other->m_name.c_str(), case_sensitive);
  }
  MRV_VARIABLE_TYPE_ENUM get_mrv_type() const { return m_type; }
  void set_mrv_type(MRV_VARIABLE_TYPE_ENUM type) { m_type = type; }
  void set_target(const char* target, VYR_ASGN_INFO_MGR* mgr) {
    m_target.set_hpath_str(mgr, target);
  }
  void set_source(const char* source) { m_source = source; }
  void set_value(const char* value) { m_value = value; }
  void set_flag(VYR_ASSIGNMENT::FLAG_ENUM flag) { m_flag.set_flag(flag); }
  void set_flag(uint32_t word) { m_flag.set_flags(word); }
  bool test_flag(VYR_ASSIGNMENT::FLAG_ENUM flag) const { return m_flag.test_flag(flag); }
  void clear_flag(VYR_ASSIGNMENT::FLAG_ENUM flag) { m_flag.clear_flag(flag); }
  uint32_t get_flag() const { return m_flag.get_flags(); }

  bool get_argument_value(MRV_ARGUMENT_TYPE_ENUM argument, const char** value) const;
  bool has_argument(MRV_ARGUMENT_TYPE_ENUM argument) const {
    return m_arguments && m_arguments->has_argument(argument);
  }
  bool add_argument(MRV_ARGUMENT_TYPE_ENUM argument, const char* text);
  bool remove_argument(MRV_ARGUMENT_TYPE_ENUM argument, const char* text);
  void clear_arguments();
  void read_arguments_from_mrv(const MRV_ASSIGNMENT* record);
  const VYR_ASGN_ARGUMENTS* get_arguments() const { return m_arguments; }

  void reset(const char* source, const char* target, MRV_VARIABLE_TYPE_ENUM type, const char* name,
             const char* value, uint32_t flags, VYR_ASGN_INFO_MGR* mgr);

  const char* name_c_str() const { return m_name.c_str(); }
  const char* value_c_str() const { return m_value.c_str(); }
  const char* source_c_str() const { return m_source.c_str(); }
  const VYR_ASSIGNMENT_INFO_HPATH& target_path() const { return m_target; }
  VYR_ASSIGNMENT_INFO_HPATH& target_path() { return m_target; }

  void operator<<(VYR_VLT_SEGMENT& segment);

 private:
  VYR_IDENTIFIER m_name;
  MRV_VARIABLE_TYPE_ENUM m_type = MRV_VARIABLE_TYPE_NONE;
  VYR_IDENTIFIER m_value;
  VYR_IDENTIFIER m_source;
  VYR_ASSIGNMENT_INFO_HPATH m_target;
  FLAGS m_flag;
  VYR_ASGN_ARGUMENTS* m_arguments = nullptr;
};

// ---------------------------------------------------------------------------------------
// Record manager

class VYR_ASGN_INFO_MGR {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_ASGN_INFO_MGR> s_thunk;
  typedef ZRK_OBJECT_CACHE<VYR_ASSIGNMENT_INFO> CACHE;

  VYR_ASGN_INFO_MGR();
  // An empty manager for the reader: no probe until the store gives one.
  enum FOR_READ_TAG { FOR_READ };
  explicit VYR_ASGN_INFO_MGR(FOR_READ_TAG);
  ~VYR_ASGN_INFO_MGR();
  VYR_ASGN_INFO_MGR(const VYR_ASGN_INFO_MGR&) = delete;
  VYR_ASGN_INFO_MGR& operator=(const VYR_ASGN_INFO_MGR&) = delete;

  CACHE& cache() { return m_asgn_info_mgr_impl; }
  VYR_ASGN_INFO_STR_TBL& strings() { return m_strings; }
  const VYR_ASGN_INFO_STR_TBL& strings() const { return m_strings; }
  VYR_ASSIGNMENT* search_key() const { return m_tmp_search_key; }
  void drop_string_hash() { m_strings.drop_string_hash(); }
  void print_stats() const { m_strings.print_stats(); }

  void operator<<(VYR_VLT_SEGMENT& segment);

 private:
  friend class VYR_ASSIGNMENT;
  CACHE m_asgn_info_mgr_impl;
  VYR_ASSIGNMENT* m_tmp_search_key = nullptr;
  VYR_ASGN_INFO_STR_TBL m_strings;
};

// The record manager of the name manager's current instance.
VYR_ASGN_INFO_MGR* vyr_get_asgn_info_mgr();

// ---------------------------------------------------------------------------------------
// Containers

class VYR_EXPORT VYR_ASGN_SEARCH_KEY {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_ASGN_SEARCH_KEY> s_thunk;

  VYR_ASGN_SEARCH_KEY() = default;
  explicit VYR_ASGN_SEARCH_KEY(VYR_ASSIGNMENT* asgn) : m_vyr_assignment(asgn) {}
  void set_vyr_assignment(VYR_ASSIGNMENT* asgn) { m_vyr_assignment = asgn; }
  VYR_ASSIGNMENT* get_vyr_assignment() const { return m_vyr_assignment; }
  bool operator<(const VYR_ASGN_SEARCH_KEY& other) const { return order(*this, other) < 0; }
  // Both answers at once: negative when a goes first, positive when b does, zero when
  // neither.
  static int order(const VYR_ASGN_SEARCH_KEY& a, const VYR_ASGN_SEARCH_KEY& b);
  void operator<<(VYR_VLT_SEGMENT& segment);

  VYR_ASSIGNMENT* m_vyr_assignment = nullptr;
};

struct VYR_ASGN_LESS {
  bool operator()(const VYR_ASGN_SEARCH_KEY& a, const VYR_ASGN_SEARCH_KEY& b) const {
    return a < b;
  }
};

typedef std::multimap<VYR_ASGN_SEARCH_KEY, VYR_ASSIGNMENT*, VYR_ASGN_LESS,
                      VYR_STL_ALLOCATOR<std::pair<const VYR_ASGN_SEARCH_KEY, VYR_ASSIGNMENT*>>>
    VYR_ASGN_MMAP;

template <class IT>
class VYR_ASGN_MMAP_ITERATOR_T {
 public:
  VYR_ASGN_MMAP_ITERATOR_T() = default;
  explicit VYR_ASGN_MMAP_ITERATOR_T(IT pos) : m_pos(pos) {}
  template <class OTHER>
  VYR_ASGN_MMAP_ITERATOR_T(const VYR_ASGN_MMAP_ITERATOR_T<OTHER>& other)
      : m_pos(other.get_internal_pos()) {}
  VYR_ASSIGNMENT* operator*() const { return m_pos->second; }
  VYR_ASGN_MMAP_ITERATOR_T& operator++() {
    ++m_pos;
    return *this;
  }
  bool operator==(const VYR_ASGN_MMAP_ITERATOR_T& o) const { return m_pos == o.m_pos; }
  bool operator!=(const VYR_ASGN_MMAP_ITERATOR_T& o) const { return m_pos != o.m_pos; }
  IT get_internal_pos() const { return m_pos; }

 private:
  IT m_pos{};
};
typedef VYR_ASGN_MMAP_ITERATOR_T<VYR_ASGN_MMAP::iterator> VYR_ASGN_MMAP_ITERATOR;
typedef VYR_ASGN_MMAP_ITERATOR_T<VYR_ASGN_MMAP::const_iterator> VYR_CONST_ASGN_MMAP_ITERATOR;

typedef std::vector<VYR_ASSIGNMENT*, VYR_STL_ALLOCATOR<VYR_ASSIGNMENT*>> VYR_ASGN_LIST;
typedef std::vector<VYR_OPTION*, VYR_STL_ALLOCATOR<VYR_OPTION*>> VYR_ASGN_OPTION_LIST;

class VYR_EXPORT VYR_ASGN_CONTAINER {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_ASGN_CONTAINER> s_thunk;
  static uint32_t vlt_class_body_hash() { return 0x22309178; }

  VYR_ASGN_CONTAINER() = default;
  explicit VYR_ASGN_CONTAINER(VYR_ASGN_INFO_MGR* mgr) : m_asgn_info_mgr(mgr) {}
  ~VYR_ASGN_CONTAINER() { clear(); }
  VYR_ASGN_CONTAINER(const VYR_ASGN_CONTAINER&) = delete;
  VYR_ASGN_CONTAINER& operator=(const VYR_ASGN_CONTAINER&) = delete;

  void set_asgn_info_mgr(VYR_ASGN_INFO_MGR* mgr) { m_asgn_info_mgr = mgr; }
  VYR_ASGN_INFO_MGR* get_asgn_info_mgr() const { return m_asgn_info_mgr; }

  VYR_ASSIGNMENT* create_assignment(MEM_SEGMENT* segment, VYR_ASSIGNMENT_TARGET* attachment,
                                    VYR_ASSIGNMENT_TARGET* application,
                                    const MRV_ASSIGNMENT* record, VYR_ACTION_POINT* ap);
  VYR_ASSIGNMENT* create_assignment(MEM_SEGMENT* segment, VYR_ASSIGNMENT_TARGET* attachment,
                                    VYR_ASSIGNMENT_TARGET* application, const char* target,
                                    const char* name, const char* value,
                                    const MSG_LOCATION_SCHEMA* location, VYR_ACTION_POINT* ap);
  VYR_ASSIGNMENT* create_assignment(MEM_SEGMENT* segment, VYR_ASSIGNMENT_TARGET* attachment,
                                    VYR_ASSIGNMENT_TARGET* application, const char* source,
                                    const char* target, MRV_VARIABLE_TYPE_ENUM type,
                                    const char* parameter, const char* value,
                                    const MSG_LOCATION_SCHEMA* location, VYR_ACTION_POINT* ap);
  VYR_ASSIGNMENT* create_assignment(MEM_SEGMENT* segment, VYR_ASSIGNMENT_TARGET* attachment,
                                    VYR_ASSIGNMENT_TARGET* application, const char* source,
                                    const char* target, MRV_VARIABLE_TYPE_ENUM type,
                                    const char* parameter, const char* value,
                                    const MSG_LOCATION_SCHEMA* location, VYR_ACTION_POINT* ap,
                                    bool low_priority);
  // As above, filed at the place a missed lookup of its key gave (see find_assignment).
  VYR_ASSIGNMENT* create_assignment(MEM_SEGMENT* segment, VYR_ASSIGNMENT_TARGET* attachment,
                                    VYR_ASSIGNMENT_TARGET* application,
                                    const MRV_ASSIGNMENT* record, VYR_ACTION_POINT* ap,
                                    VYR_ASGN_MMAP::iterator place);
  void insert_assignment(VYR_ASSIGNMENT* asgn);
  void insert_assignment(VYR_ASSIGNMENT* asgn, VYR_ASGN_MMAP::iterator place);
  void remove_assignment(VYR_ASSIGNMENT* asgn);
  bool destroy_assignment(VYR_ASSIGNMENT* asgn);
  bool destroy_assignment(VYR_ASGN_MMAP_ITERATOR pos);
  bool delete_assignment(const char* target, const char* name);
  bool delete_assignment(const char* target, MRV_VARIABLE_TYPE_ENUM type);
  void destroy_all_assignments();
  void clear() {
    m_finger_valid = false;
    m_asgns.clear();
  }

  VYR_ASSIGNMENT* find_assignment(MRV_VARIABLE_TYPE_ENUM type);
  uint32_t find_assignment(MRV_VARIABLE_TYPE_ENUM type, VYR_ASGN_LIST* asgns);
  VYR_ASSIGNMENT* find_assignment(MRV_VARIABLE_TYPE_ENUM type, const char* source,
                                  const char* target);
  // The same lookup; *place is where an assignment of that key goes.
  VYR_ASSIGNMENT* find_assignment(MRV_VARIABLE_TYPE_ENUM type, const char* source,
                                  const char* target, VYR_ASGN_MMAP::iterator* place);
  uint32_t find_assignment(MRV_VARIABLE_TYPE_ENUM type, const char* source, const char* target,
                           const char* parameter, const char* value, VYR_ASGN_LIST* asgns);
  VYR_ASSIGNMENT* find_assignment(MRV_SECTION_TYPE_ENUM section_type, const char* section_name,
                                  MRV_VARIABLE_TYPE_ENUM type, const char* source,
                                  const char* target);
  VYR_ASSIGNMENT* find_assignment(const char* name);
  VYR_ASSIGNMENT* find_parameter(const char* parameter, const char* source, const char* target);
  VYR_ASSIGNMENT* find_assignment(const char* target, const char* name);
  VYR_ASSIGNMENT* find_assignment(const char* target, MRV_VARIABLE_TYPE_ENUM type);
  VYR_ASSIGNMENT* get_assignment(const char* target, int index);
  VYR_ASSIGNMENT* find_duplicate(VYR_ASSIGNMENT* asgn);
  VYR_ASSIGNMENT* find_duplicate_check_value(VYR_ASSIGNMENT* asgn);
  uint32_t get_generated_options(MRV_VARIABLE_TYPE_ENUM type, VYR_ASGN_OPTION_LIST* results,
                                 bool append, bool include_wildcards);

  void update_to(VYR_CLONE_TOOLKIT* toolkit, VYR_ASGN_CONTAINER* clone);
  void copy_to(VYR_CLONE_TOOLKIT* toolkit, VYR_ASGN_CONTAINER* container) const;

  VYR_ASGN_MMAP_ITERATOR begin_assignment() { return VYR_ASGN_MMAP_ITERATOR(m_asgns.begin()); }
  VYR_ASGN_MMAP_ITERATOR end_assignment() { return VYR_ASGN_MMAP_ITERATOR(m_asgns.end()); }
  VYR_CONST_ASGN_MMAP_ITERATOR begin_assignment() const {
    return VYR_CONST_ASGN_MMAP_ITERATOR(m_asgns.begin());
  }
  VYR_CONST_ASGN_MMAP_ITERATOR end_assignment() const {
    return VYR_CONST_ASGN_MMAP_ITERATOR(m_asgns.end());
  }
  size_t size() const { return m_asgns.size(); }
  bool empty() const { return m_asgns.empty(); }
  void debug_dump(std::ostream& out) const;
  // Writes every assignment in container order under the write lock; all are attempted.
  bool write_assignments(const char* entity, const char* section_id);

  void operator<<(VYR_VLT_SEGMENT& segment);
  void customized_vlt_read(VYR_VLT_SEGMENT& segment);

 protected:
  VYR_ASGN_MMAP::iterator find_assignment_iter(const char* target, MRV_VARIABLE_TYPE_ENUM type);
  VYR_ASGN_MMAP::iterator find_assignment_iter(const char* target, const char* name);

 private:
  VYR_ASSIGNMENT* probe(const char* source, const char* target, MRV_VARIABLE_TYPE_ENUM type,
                        const char* parameter, bool type_only);
  VYR_ASGN_MMAP::iterator first_equal(VYR_ASSIGNMENT* key);
  uint32_t collect_equal(VYR_ASSIGNMENT* key, VYR_ASGN_LIST* asgns);
  VYR_ASGN_MMAP::iterator find_entry(VYR_ASSIGNMENT* asgn);
  VYR_ASGN_MMAP::iterator lower_bound(const VYR_ASGN_SEARCH_KEY& key, bool* equal);
  bool fits_before(const VYR_ASGN_SEARCH_KEY& key, VYR_ASGN_MMAP::iterator at) const;
  void file(VYR_ASSIGNMENT* asgn, const VYR_ASGN_MMAP::iterator* place);
  void erase_entry(VYR_ASGN_MMAP::iterator pos) {
    m_finger_valid = false;
    m_asgns.erase(pos);
  }

  friend class VYR_ASSIGNMENT_TARGET;
  void note_holder(VYR_ASSIGNMENT* asgn) {
    if (!m_of_points) asgn->m_holder = this;
  }
  void drop_holder(VYR_ASSIGNMENT* asgn) {
    if (asgn->m_holder == this) asgn->m_holder = nullptr;
  }

  VYR_ASGN_INFO_MGR* m_asgn_info_mgr = nullptr;
  VYR_ASGN_MMAP m_asgns;
  // An attachment or application point's container; not stored.
  bool m_of_points = false;
  // The entry filed last while nothing was erased since: files read in key order find
  // their places next to it.
  bool m_finger_valid = false;
  VYR_ASGN_MMAP::iterator m_finger{};
};

// ---------------------------------------------------------------------------------------
// Assignment targets

class VYR_EXPORT VYR_ASSIGNMENT_TARGET {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_ASSIGNMENT_TARGET> s_thunk;
  typedef std::list<VYR_ASSIGNMENT*, VYR_STL_ALLOCATOR<VYR_ASSIGNMENT*>> OWNED_LIST;

  VYR_ASSIGNMENT_TARGET() { mark_point_containers(); }
  explicit VYR_ASSIGNMENT_TARGET(VYR_ASGN_INFO_MGR* mgr)
      : m_attached_asgn(mgr), m_applied_asgn(mgr) {
    mark_point_containers();
  }
  ~VYR_ASSIGNMENT_TARGET();
  VYR_ASSIGNMENT_TARGET(const VYR_ASSIGNMENT_TARGET&) = delete;
  VYR_ASSIGNMENT_TARGET& operator=(const VYR_ASSIGNMENT_TARGET&) = delete;

  VYR_ASGN_INFO_MGR* get_asgn_info_mgr() const { return m_attached_asgn.get_asgn_info_mgr(); }
  void set_asgn_info_mgr(VYR_ASGN_INFO_MGR* mgr) {
    m_attached_asgn.set_asgn_info_mgr(mgr);
    m_applied_asgn.set_asgn_info_mgr(mgr);
  }

  // The switch (per thread) that detaches whole containers during an instance teardown.
  static void set_skip_individual_asgn_removal(bool on);
  static bool get_skip_individual_asgn_removal();

  VYR_ASSIGNMENT* create_assignment(const MRV_ASSIGNMENT* record);
  VYR_ASSIGNMENT* create_assignment(const char* name, const char* value,
                                    const MSG_LOCATION_SCHEMA* location);
  VYR_ASSIGNMENT* create_assignment(VYR_ASSIGNMENT_TARGET* application,
                                    const MRV_ASSIGNMENT* record);
  VYR_ASSIGNMENT* create_assignment(VYR_ASSIGNMENT_TARGET* application, const char* target,
                                    const char* name, const char* value,
                                    const MSG_LOCATION_SCHEMA* location);
  VYR_ASSIGNMENT* create_assignment(MEM_SEGMENT* segment, VYR_ASSIGNMENT_TARGET* application,
                                    const char* source, const char* target,
                                    MRV_VARIABLE_TYPE_ENUM type, const char* parameter,
                                    const char* value, const MSG_LOCATION_SCHEMA* location);
  VYR_ASSIGNMENT* create_single_pt_assignment(MEM_SEGMENT* segment,
                                              VYR_ASSIGNMENT_TARGET* application,
                                              const char* target, MRV_VARIABLE_TYPE_ENUM type,
                                              const char* parameter, const char* value,
                                              bool map_parameter);
  [[noreturn]] VYR_ASSIGNMENT* create_assignment(VYR_SOURCE_COMPONENT_COL* col, const char* a,
                                                 const char* b, const char* c,
                                                 const MSG_LOCATION_SCHEMA* location);

  bool insert_attached_asgn(VYR_ASSIGNMENT* asgn);
  bool insert_applied_asgn(VYR_ASSIGNMENT* asgn);
  bool remove_attached_asgn(VYR_ASSIGNMENT* asgn);
  bool remove_applied_asgn(VYR_ASSIGNMENT* asgn);
  void adopt_applied_assignment(VYR_ASSIGNMENT_TARGET* src, const VYR_ASGN_LIST& asgns);
  void adopt_applied_assignment(VYR_ASSIGNMENT_TARGET* src, VYR_ASSIGNMENT* asgn);

  bool destroy_assignment(VYR_ASSIGNMENT* asgn);
  void destroy_owned_asgn();
  void destroy_all_assignments();
  bool copy_to(VYR_CLONE_TOOLKIT* toolkit, VYR_ASSIGNMENT_TARGET* target) const;

  VYR_ASGN_MMAP_ITERATOR begin_attached_asgn() { return m_attached_asgn.begin_assignment(); }
  VYR_ASGN_MMAP_ITERATOR end_attached_asgn() { return m_attached_asgn.end_assignment(); }
  VYR_ASGN_MMAP_ITERATOR begin_applied_asgn() { return m_applied_asgn.begin_assignment(); }
  VYR_ASGN_MMAP_ITERATOR end_applied_asgn() { return m_applied_asgn.end_assignment(); }
  VYR_CONST_ASGN_MMAP_ITERATOR begin_attached_asgn() const {
    return m_attached_asgn.begin_assignment();
  }
  VYR_CONST_ASGN_MMAP_ITERATOR end_attached_asgn() const {
    return m_attached_asgn.end_assignment();
  }
  VYR_CONST_ASGN_MMAP_ITERATOR begin_applied_asgn() const {
    return m_applied_asgn.begin_assignment();
  }
  VYR_CONST_ASGN_MMAP_ITERATOR end_applied_asgn() const { return m_applied_asgn.end_assignment(); }

  VYR_ASSIGNMENT* find_assignment(const char* name) {
    return m_attached_asgn.find_assignment(name);
  }
  uint32_t find_assignment(MRV_VARIABLE_TYPE_ENUM type, VYR_ASGN_LIST* asgns) {
    return m_attached_asgn.find_assignment(type, asgns);
  }
  VYR_ASSIGNMENT* get_assignment(const char* target, int index) {
    return m_attached_asgn.get_assignment(target, index);
  }
  VYR_ASSIGNMENT* find_assignment(const char* target, const char* name) {
    return m_attached_asgn.find_assignment(target, name);
  }
  VYR_ASSIGNMENT* find_assignment(const char* target, MRV_VARIABLE_TYPE_ENUM type) {
    return m_attached_asgn.find_assignment(target, type);
  }
  VYR_ASSIGNMENT* find_assignment(MRV_SECTION_TYPE_ENUM section_type, const char* section_name,
                                  MRV_VARIABLE_TYPE_ENUM type, const char* source,
                                  const char* target) {
    return m_attached_asgn.find_assignment(section_type, section_name, type, source, target);
  }

  VYR_ASGN_CONTAINER& attached_container() { return m_attached_asgn; }
  VYR_ASGN_CONTAINER& applied_container() { return m_applied_asgn; }
  const OWNED_LIST& owned() const { return m_asgn_owned; }

  void operator<<(VYR_VLT_SEGMENT& segment);

  // Takes an assignment into the owned list: the target deletes it.
  VYR_ASSIGNMENT* own(VYR_ASSIGNMENT* asgn);

 private:
  void mark_point_containers() { m_attached_asgn.m_of_points = m_applied_asgn.m_of_points = true; }
  static void detach_all(VYR_ASGN_CONTAINER& container, bool attached);

  VYR_ASGN_CONTAINER m_attached_asgn;
  VYR_ASGN_CONTAINER m_applied_asgn;
  OWNED_LIST m_asgn_owned;
};

// Turns the bulk-teardown switch on for its lifetime and off again on every exit.
class VYR_EXPORT VYR_SKIP_ASGN_REMOVAL_SCOPE {
 public:
  VYR_SKIP_ASGN_REMOVAL_SCOPE() { VYR_ASSIGNMENT_TARGET::set_skip_individual_asgn_removal(true); }
  ~VYR_SKIP_ASGN_REMOVAL_SCOPE() { VYR_ASSIGNMENT_TARGET::set_skip_individual_asgn_removal(false); }
  VYR_SKIP_ASGN_REMOVAL_SCOPE(const VYR_SKIP_ASGN_REMOVAL_SCOPE&) = delete;
  VYR_SKIP_ASGN_REMOVAL_SCOPE& operator=(const VYR_SKIP_ASGN_REMOVAL_SCOPE&) = delete;
};

// Stored flag words of the argument set and the content record (defined with the registry).
VYR_VLT_DECLARE_FLAG_WORD(MRV_ARGUMENT_TYPE_ENUM);
VYR_VLT_DECLARE_FLAG_WORD(VYR_ASSIGNMENT::FLAG_ENUM);
ZRK_OC_DECLARE_RECORDS(VYR_ASSIGNMENT_INFO);
