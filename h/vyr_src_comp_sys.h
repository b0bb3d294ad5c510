// Source components: one named HDL component (an entity or IP block, or a primitive) with
// its entity-level settings as a section, and the collection of an action-point instance
// that creates, numbers, finds (exactly, ignoring case, or combined with the repair of
// legacy spellings), renames and iterates them.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "lodeasgn/lodeasgn.h"
#include "lodesvc/lodesvc.h"
#include "vyr_asgn_sys.h"
#include "vyr_export.h"
#include "vyr_gen_enum_flag.h"
#include "vyr_identifier_sys.h"
#include "vyr_mem_sys.h"
#include "vyr_section_sys.h"
#include "vyr_vlt_basic.h"
#include "vyr_vlt_sys.h"

class VYR_SOURCE_COMPONENT;
class VYR_SOURCE_COMPONENT_COL;
class VYR_SOURCE_COMPONENT_COL_BODY;
class VYR_COMPONENT_SCHEMA;
class VYR_ENTITY;
class VYR_ACTION_PT_INSTANCE;
class YOQ_ENTRY;
class MSG_LOCATION_SCHEMA;

// ---------------------------------------------------------------------------------------
// Keys: (name, library). Names compare byte-wise (an absent name as empty), then libraries;
// the _CI twin ignores case. Both also compare against text views, so lookups build no
// key.

typedef VYR_IDENTIFIER_STRING_PAIR VYR_SRC_COMP_KEY;

struct VYR_SRC_COMP_KEY_VIEW {
  std::string_view m_name;
  std::string_view m_library;
};

struct VYR_EXPORT VYR_SRC_COMP_LESS {
  typedef void is_transparent;
  bool operator()(const VYR_SRC_COMP_KEY& a, const VYR_SRC_COMP_KEY& b) const;
  bool operator()(const VYR_SRC_COMP_KEY& a, const VYR_SRC_COMP_KEY_VIEW& b) const;
  bool operator()(const VYR_SRC_COMP_KEY_VIEW& a, const VYR_SRC_COMP_KEY& b) const;
};

struct VYR_EXPORT VYR_SRC_COMP_LESS_CI {
  typedef void is_transparent;
  bool operator()(const VYR_SRC_COMP_KEY& a, const VYR_SRC_COMP_KEY& b) const;
  bool operator()(const VYR_SRC_COMP_KEY& a, const VYR_SRC_COMP_KEY_VIEW& b) const;
  bool operator()(const VYR_SRC_COMP_KEY_VIEW& a, const VYR_SRC_COMP_KEY& b) const;
};

typedef std::map<VYR_SRC_COMP_KEY, VYR_SOURCE_COMPONENT*, VYR_SRC_COMP_LESS,
                 VYR_STL_ALLOCATOR<std::pair<const VYR_SRC_COMP_KEY, VYR_SOURCE_COMPONENT*>>>
    VYR_SRC_COMP_MAP;
typedef std::map<VYR_SRC_COMP_KEY, VYR_SOURCE_COMPONENT*, VYR_SRC_COMP_LESS_CI,
                 VYR_STL_ALLOCATOR<std::pair<const VYR_SRC_COMP_KEY, VYR_SOURCE_COMPONENT*>>>
    VYR_SRC_COMP_MAP_CI;
typedef std::vector<VYR_SOURCE_COMPONENT*, VYR_STL_ALLOCATOR<VYR_SOURCE_COMPONENT*>>
    VYR_SRC_COMP_VEC;

// ---------------------------------------------------------------------------------------
// Component

class VYR_EXPORT VYR_SOURCE_COMPONENT : public VYR_SECTION {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_SOURCE_COMPONENT> s_thunk;

  // Flag n is bit n; bit 0 is not used.
  enum FLAG_ENUM : uint32_t {
    FLAG_IP = 1,
    FLAG_PRIMITIVE = 2,
    FLAG_CASE_SENSITIVE = 3,
    FLAG_EXTRACTED = 4
  };
  // Kept as flags 1 and 2.
  enum TYPE : uint32_t { TYPE_IP = 0, TYPE_PRIMITIVE = 1 };
  typedef std::list<VYR_ENTITY*, VYR_STL_ALLOCATOR<VYR_ENTITY*>> ENTITY_LIST;

  // For reading: no assignment target until the stored form gives one.
  VYR_SOURCE_COMPONENT();
  VYR_SOURCE_COMPONENT(const VYR_SOURCE_COMPONENT&) = delete;
  VYR_SOURCE_COMPONENT& operator=(const VYR_SOURCE_COMPONENT&) = delete;

  // Slots of the section.
  ~VYR_SOURCE_COMPONENT() override;
  void serialize(VLT_SEGMENT& segment) override;
  const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override;
  void* vlt_this_ptr() override;
  using VYR_SECTION::create_assignment;
  // The assignment target makes it (empty target); its option goes on this component.
  VYR_ASSIGNMENT* create_assignment(const char* name, const char* value,
                                    const MSG_LOCATION_SCHEMA* location) override;
  // The attached assignment of the record's target and type, its value updated, or a new
  // one with its option on this component.
  VYR_ASSIGNMENT* create_assignment(const MRV_ASSIGNMENT* record) override;
  // Internal error "Unexpected function call.".
  VYR_OPTION_TARGET* clone_opt_target(VYR_CLONE_TOOLKIT* toolkit) override;
  using VYR_SECTION::is_auto_match_vlt_xfr;

  // Slots of the component.
  virtual bool is_auto_match_vlt_xfr(const VYR_SOURCE_COMPONENT* other, VLT_MATCH_DATA* data) const;
  // An entity-level assignment applied to the component that the target's last level
  // names (found or created in the collection); null (warning 136021) when the target has
  // an empty level or only a port level.
  virtual VYR_ASSIGNMENT* create_assignment(VYR_SOURCE_COMPONENT_COL* col, const char* target,
                                            const char* name, const char* value,
                                            const MSG_LOCATION_SCHEMA* location);
  // Through the assignment target with that application target; no option.
  virtual VYR_ASSIGNMENT* create_assignment(VYR_ASSIGNMENT_TARGET* application, const char* target,
                                            const char* name, const char* value,
                                            const MSG_LOCATION_SCHEMA* location);
  virtual VYR_ASSIGNMENT* create_assignment(VYR_ASSIGNMENT_TARGET* application,
                                            const MRV_ASSIGNMENT* record);
  virtual VYR_ASSIGNMENT* create_assignment_from_comps(VYR_SOURCE_COMPONENT_COL* col,
                                                       const MRV_ASSIGNMENT* record);
  // Made in this component's subsection of the record's section; null (warning 136021)
  // for an invalid source or target.
  virtual VYR_ASSIGNMENT* create_assignment_base(VYR_SOURCE_COMPONENT_COL* col,
                                                 const MRV_ASSIGNMENT* record, const char* source,
                                                 const char* target, bool always_create);

  // Not supported: internal error "Unexpected function call.".
  VYR_SOURCE_COMPONENT* clone(VYR_CLONE_TOOLKIT* toolkit);

  // Name (absent for the undefined primitive) and library.
  const VYR_IDENTIFIER& get_component_name() const { return m_component_name; }
  const VYR_IDENTIFIER& component_name() const { return m_component_name; }
  void get_component_name_str(std::string* text) const { m_component_name.get_string_str(text); }
  void get_component_string_name(std::string& text) const {
    m_component_name.get_string_str(&text);
  }
  size_t get_component_name_size() const { return m_component_name.size(); }
  std::string& append_component_name(std::string* text) const {
    return text->append(m_component_name.c_str());
  }
  // Sets the identifier and the section name; a component held by a collection is renamed
  // through the collection.
  void set_component_name(const char* name);
  const std::string& get_library() const { return m_library_name; }
  bool has_library() const { return !m_library_name.empty(); }
  void set_original_name(const std::string& name);
  bool has_original_name() const { return m_original_name != nullptr; }
  // Internal error "m_original_name != 0" without one.
  const std::string& get_original_name() const;
  // Writes the component's section with its own name as entity.
  bool write_file();

  // Kind and flags.
  TYPE get_type(const VYR_ACTION_PT_INSTANCE* = nullptr) const {
    return m_component_flag.test_flag(FLAG_IP) ? TYPE_IP : TYPE_PRIMITIVE;
  }
  void set_type(TYPE type);
  bool is_primitive() const { return m_component_flag.test_flag(FLAG_PRIMITIVE); }
  bool is_ip() const { return m_component_flag.test_flag(FLAG_IP); }
  bool is_macrofunction() const { return m_component_flag.test_flag(FLAG_IP); }
  void set_is_case_sensitive(bool on) { switch_flag(FLAG_CASE_SENSITIVE, on); }
  bool get_is_case_sensitive() const { return m_component_flag.test_flag(FLAG_CASE_SENSITIVE); }
  void set_extracted(bool on) { switch_flag(FLAG_EXTRACTED, on); }
  bool was_extracted() const { return m_component_flag.test_flag(FLAG_EXTRACTED); }
  uint32_t get_id() const { return m_id; }
  void set_id(uint32_t id) { m_id = id; }

  // The library-mapping cache (transient).
  YOQ_ENTRY* get_yoq_entry() const { return m_yoq_entry; }
  void set_yoq_entry(YOQ_ENTRY* entry) { m_yoq_entry = entry; }
  bool get_need_to_find_yoq() const { return m_need_to_find_yoq; }
  void set_need_to_find_yoq(bool on) { m_need_to_find_yoq = on; }
  void reset_yoq_entry_cache() {
    m_yoq_entry = nullptr;
    m_need_to_find_yoq = true;
  }
  void clear_transient_pointers() { reset_yoq_entry_cache(); }

  // Entities implementing the component (not owned), in insertion order.
  void insert_entity(VYR_ENTITY* entity) { m_entities.push_back(entity); }
  void remove_entity(VYR_ENTITY* entity) { m_entities.remove(entity); }
  ENTITY_LIST::iterator begin_entity() { return m_entities.begin(); }
  ENTITY_LIST::iterator end_entity() { return m_entities.end(); }
  ENTITY_LIST::const_iterator begin_entity() const { return m_entities.begin(); }
  ENTITY_LIST::const_iterator end_entity() const { return m_entities.end(); }

  // Assignments it makes (attached) and those other components make to it (applied).
  VYR_ASSIGNMENT_TARGET* get_assignment_target() const { return m_asgn_target; }
  bool is_equal_assignment_target(const VYR_ASSIGNMENT_TARGET* target) const {
    return target == m_asgn_target;
  }
  VYR_ASGN_MMAP_ITERATOR begin_attached_asgn() { return m_asgn_target->begin_attached_asgn(); }
  VYR_ASGN_MMAP_ITERATOR end_attached_asgn() { return m_asgn_target->end_attached_asgn(); }
  VYR_ASGN_MMAP_ITERATOR begin_applied_asgn() { return m_asgn_target->begin_applied_asgn(); }
  VYR_ASGN_MMAP_ITERATOR end_applied_asgn() { return m_asgn_target->end_applied_asgn(); }
  VYR_CONST_ASGN_MMAP_ITERATOR begin_attached_asgn() const {
    return static_cast<const VYR_ASSIGNMENT_TARGET*>(m_asgn_target)->begin_attached_asgn();
  }
  VYR_CONST_ASGN_MMAP_ITERATOR end_attached_asgn() const {
    return static_cast<const VYR_ASSIGNMENT_TARGET*>(m_asgn_target)->end_attached_asgn();
  }
  VYR_CONST_ASGN_MMAP_ITERATOR begin_applied_asgn() const {
    return static_cast<const VYR_ASSIGNMENT_TARGET*>(m_asgn_target)->begin_applied_asgn();
  }
  VYR_CONST_ASGN_MMAP_ITERATOR end_applied_asgn() const {
    return static_cast<const VYR_ASSIGNMENT_TARGET*>(m_asgn_target)->end_applied_asgn();
  }
  void adopt_applied_assignment(VYR_SOURCE_COMPONENT* other, const VYR_ASGN_LIST& asgns);
  // Moves one assignment from the other's applied list to this one's.
  void adopt_applied_assignment(VYR_SOURCE_COMPONENT* other, VYR_ASSIGNMENT* asgn);
  // The section of the request's type and name, created in this component.
  VYR_SECTION* create_section(const VYR_CREATE_ASGN_INFO* info);
  // Made by the given section between the two components' assignment targets; the text and
  // the location are not used.
  VYR_ASSIGNMENT* create_iyd_assignment(VYR_SECTION* section, const char* text,
                                        VYR_SOURCE_COMPONENT* attachment,
                                        VYR_SOURCE_COMPONENT* application, const char* source,
                                        const char* target, MRV_VARIABLE_TYPE_ENUM type,
                                        const char* name, const char* value,
                                        const MSG_LOCATION_SCHEMA* location, bool always_create);
  // Internal error "key != 0" for null.
  void init_search_key(VYR_SRC_COMP_KEY* key) const;
  // Components list no component schema.
  VYR_COMPONENT_SCHEMA* component_schema() const { return nullptr; }

  void operator<<(VYR_VLT_SEGMENT& segment);

 private:
  friend class VYR_SOURCE_COMPONENT_COL_BODY;

  // Joins the partner's ring and shares its assignment manager; the assignment target uses
  // that manager.
  VYR_SOURCE_COMPONENT(const char* name, const char* library, TYPE type, uint32_t id,
                       VYR_SECTION* link_partner);
  void switch_flag(FLAG_ENUM flag, bool on) {
    if (on)
      m_component_flag.set_flag(flag);
    else
      m_component_flag.clear_flag(flag);
  }

  VYR_IDENTIFIER m_component_name;
  std::string m_library_name;
  ENTITY_LIST m_entities;
  VYR_GEN_ENUM_FLAG<FLAG_ENUM> m_component_flag;
  // Transient.
  YOQ_ENTRY* m_yoq_entry = nullptr;
  bool m_need_to_find_yoq = false;
  // Owned; absent until set.
  std::string* m_original_name = nullptr;
  // Owned.
  VYR_ASSIGNMENT_TARGET* m_asgn_target = nullptr;
  uint32_t m_id = 0;
};

// ---------------------------------------------------------------------------------------
// Iteration in case-sensitive key order

// One position in the case-sensitive map, held on the heap by the iterator.
class VYR_EXPORT VYR_SOURCE_COMPONENT_COL_ITERATOR_BODY {
 public:
  VYR_MEM_OPERATORS
  VYR_SOURCE_COMPONENT_COL_ITERATOR_BODY() = default;
  explicit VYR_SOURCE_COMPONENT_COL_ITERATOR_BODY(VYR_SRC_COMP_MAP::iterator pos) : m_pos(pos) {}

  VYR_SRC_COMP_MAP::iterator m_pos{};
};

class VYR_EXPORT VYR_SOURCE_COMPONENT_COL_ITERATOR {
 public:
  VYR_MEM_OPERATORS
  // A body with no position.
  VYR_SOURCE_COMPONENT_COL_ITERATOR();
  // Takes the body over; internal error "body != 0" for null.
  explicit VYR_SOURCE_COMPONENT_COL_ITERATOR(VYR_SOURCE_COMPONENT_COL_ITERATOR_BODY* body);
  // Internal error "src.m_iter != 0" when the source has no body.
  VYR_SOURCE_COMPONENT_COL_ITERATOR(const VYR_SOURCE_COMPONENT_COL_ITERATOR& src);
  VYR_SOURCE_COMPONENT_COL_ITERATOR& operator=(const VYR_SOURCE_COMPONENT_COL_ITERATOR& src);
  // Internal error "m_iter != 0" without a body.
  ~VYR_SOURCE_COMPONENT_COL_ITERATOR();

  VYR_SOURCE_COMPONENT* operator*() const;
  VYR_SOURCE_COMPONENT_COL_ITERATOR& operator++();
  bool operator==(const VYR_SOURCE_COMPONENT_COL_ITERATOR& other) const;
  bool operator!=(const VYR_SOURCE_COMPONENT_COL_ITERATOR& other) const {
    return !(*this == other);
  }
  VYR_SOURCE_COMPONENT_COL_ITERATOR_BODY* get_body() const { return m_iter; }

 private:
  VYR_SOURCE_COMPONENT_COL_ITERATOR_BODY* m_iter;
};

// ---------------------------------------------------------------------------------------
// Collection body: owns every component it holds (maps or id table) and deletes each once.

class VYR_EXPORT VYR_SOURCE_COMPONENT_COL_BODY {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_SOURCE_COMPONENT_COL_BODY> s_thunk;
  // 0 both (combined lookup), 1 ignoring case, 2 exact.
  enum CASE_SENSITIVITY : uint32_t { BOTH = 0, CASE_INSENSITIVE = 1, CASE_SENSITIVE = 2 };

  VYR_SOURCE_COMPONENT_COL_BODY() = default;
  ~VYR_SOURCE_COMPONENT_COL_BODY();
  // Two bodies would delete the same components.
  VYR_SOURCE_COMPONENT_COL_BODY(const VYR_SOURCE_COMPONENT_COL_BODY&) = delete;
  VYR_SOURCE_COMPONENT_COL_BODY& operator=(const VYR_SOURCE_COMPONENT_COL_BODY&) = delete;

  // The next id, a new component linked after the instance, inserted; an empty name (and
  // library) makes the undefined primitive. legacy marks a component of a legacy file.
  VYR_SOURCE_COMPONENT* create(const char* name, VYR_SOURCE_COMPONENT::TYPE type, bool legacy);
  VYR_SOURCE_COMPONENT* create(const char* name, const char* library,
                               VYR_SOURCE_COMPONENT::TYPE type, bool legacy);
  void insert(VYR_SOURCE_COMPONENT* component, bool legacy);
  // Mode 0 re-keys a legacy component to the requested spelling, unless another component
  // holds that key (it is then returned unchanged).
  VYR_SOURCE_COMPONENT* find(const char* name, const char* library, CASE_SENSITIVITY mode);
  // A new iterator body at the found component's entry, or at the end.
  VYR_SOURCE_COMPONENT_COL_ITERATOR_BODY* find_iterator(const char* name, const char* library,
                                                        CASE_SENSITIVITY mode);
  VYR_SOURCE_COMPONENT_COL_ITERATOR_BODY* begin();
  VYR_SOURCE_COMPONENT_COL_ITERATOR_BODY* end();
  // Takes the component out of the three maps (only entries that map to it; a twin ignoring
  // case, the one created first, takes its case-insensitive entry over); it stays in the id
  // table and stays owned.
  void erase(VYR_SRC_COMP_MAP::iterator pos);
  // Refused (name and key kept) when another component holds the new key.
  bool set_component_name(VYR_SRC_COMP_MAP::iterator pos, const char* name);
  VYR_SOURCE_COMPONENT* get_source_component_from_id(uint32_t id) const;
  VYR_SOURCE_COMPONENT* get_primitive(DB_PRIMITIVE_TYPE type);
  void clear_transient_pointers();
  uint32_t get_next_src_comp_id() const { return m_next_src_comp_id; }
  void set_next_src_comp_id(uint32_t id) { m_next_src_comp_id = id; }
  VYR_ACTION_PT_INSTANCE* get_ap_inst() const { return m_ap_inst; }
  void set_ap_inst(VYR_ACTION_PT_INSTANCE* inst) { m_ap_inst = inst; }

  // Stored form: the seven fields in order; the maps' and the table's components as
  // references.
  void operator<<(VYR_VLT_SEGMENT& segment);
  const VLT_STATIC_THUNK_INFO* operator<<(VLT_MAGIC) const { return &s_thunk; }
  const VLT_STATIC_THUNK_INFO* vlt_thunk_info() const { return &s_thunk; }
  bool is_auto_match_vlt_xfr(const VYR_SOURCE_COMPONENT_COL_BODY* other,
                             VLT_MATCH_DATA* data) const;

  VYR_SRC_COMP_MAP m_src_comps;
  VYR_SRC_COMP_MAP_CI m_src_comps_ci;
  VYR_SRC_COMP_MAP_CI m_src_comps_iyd;
  VYR_SOURCE_COMPONENT* m_undefined_primitive = nullptr;
  VYR_SRC_COMP_VEC m_id_to_src_comp;
  uint32_t m_next_src_comp_id = 0;
  VYR_ACTION_PT_INSTANCE* m_ap_inst = nullptr;
};

// ---------------------------------------------------------------------------------------
// Collection

class VYR_EXPORT VYR_SOURCE_COMPONENT_COL {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_SOURCE_COMPONENT_COL> s_thunk;
  typedef VYR_SOURCE_COMPONENT_COL_BODY::CASE_SENSITIVITY CASE_SENSITIVITY;
  typedef VYR_SOURCE_COMPONENT_COL_ITERATOR iterator;

  // With a new body (for reading, and for a component schema's own collection).
  VYR_SOURCE_COMPONENT_COL();
  // The flag is not used; the body records the instance.
  VYR_SOURCE_COMPONENT_COL(bool flag, VYR_ACTION_PT_INSTANCE* inst);
  // Internal error "m_src_comps != 0" without a body.
  ~VYR_SOURCE_COMPONENT_COL();
  VYR_SOURCE_COMPONENT_COL(const VYR_SOURCE_COMPONENT_COL&) = delete;
  VYR_SOURCE_COMPONENT_COL& operator=(const VYR_SOURCE_COMPONENT_COL&) = delete;

  VYR_SOURCE_COMPONENT_COL_BODY* get_body() const { return m_src_comps; }

  // Null, creating nothing, when exactly this name and library exist.
  VYR_SOURCE_COMPONENT* create(const char* name, const char* library,
                               VYR_SOURCE_COMPONENT::TYPE type);
  VYR_SOURCE_COMPONENT* create(const char* name, VYR_SOURCE_COMPONENT::TYPE type);
  // Ignoring case, with the empty library.
  VYR_SOURCE_COMPONENT* find(const char* name);
  VYR_SOURCE_COMPONENT* find(const char* name, CASE_SENSITIVITY mode);
  VYR_SOURCE_COMPONENT* find(const char* name, const char* library, CASE_SENSITIVITY mode);
  iterator find_iterator(const char* name, const char* library, CASE_SENSITIVITY mode);
  iterator find_iterator(const char* name, CASE_SENSITIVITY mode);
  iterator find_iterator(const VYR_IDENTIFIER& name, CASE_SENSITIVITY mode);
  iterator begin();
  iterator end();
  void erase(iterator pos);
  // Consumes the iterator.
  bool set_component_name(iterator pos, const char* name);
  VYR_SOURCE_COMPONENT* get_source_component_from_id(uint32_t id) const;
  VYR_SOURCE_COMPONENT* get_primitive(DB_PRIMITIVE_TYPE type);
  void clear_transient_pointers();

  // Stored form: the body as "m_src_comps" (owned).
  void operator<<(VYR_VLT_SEGMENT& segment);
  const VLT_STATIC_THUNK_INFO* operator<<(VLT_MAGIC) const { return &s_thunk; }
  const VLT_STATIC_THUNK_INFO* vlt_thunk_info() const { return &s_thunk; }
  bool is_auto_match_vlt_xfr(const VYR_SOURCE_COMPONENT_COL* other, VLT_MATCH_DATA* data) const;

 private:
  // Owned.
  VYR_SOURCE_COMPONENT_COL_BODY* m_src_comps;
};

VYR_VLT_DECLARE_FLAG_WORD(VYR_SOURCE_COMPONENT::FLAG_ENUM);

// Record of a component pointer (a reference), as the id table holds them.
VYR_EXPORT extern VLT_THUNK_INFO vyr_source_component_ptr_thunk;
