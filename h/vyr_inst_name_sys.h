// Instance names: the flag word, the abstract name (an option target identified by a name
// id, referring to its instance schema by schema id), its five kinds, the search probe of
// lookups, and the process-wide entity-display mode.
#pragma once

#include <cstdint>
#include <list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "lodeasgn/lodeasgn.h"
#include "vyr_export.h"
#include "vyr_iname_map_sys.h"
#include "vyr_inst_schema_sys.h"
#include "vyr_mem_sys.h"
#include "vyr_opt_target_sys.h"
#include "vyr_section_sys.h"
#include "vyr_type_sys.h"
#include "vyr_vlt_sys.h"
#include "zrk_hash.h"
#include "zrk_object_cache.h"

class VYR_INSTANCE_NAME;
class VYR_NAME_SERVICE;
class VYR_NAME_INFO;
class VYR_INSTANCE_SCHEMA;
class VYR_GROUP_INSTANCE_SCHEMA;
class VYR_SOURCE_COMPONENT;
class VYR_SOURCE_COMPONENT_COL;
class VYR_ASSIGNMENT;
class VYR_OPTION;
class VYR_PARAMETER;
class VYR_SECTION;
class VYR_HLEVEL;
class VYR_CREATE_NAME_INFO;
class VYR_HASH_MAP_OF_INAME;
class VYR_AP_INST_NAME_SERVICE;
class VYR_NAME_MGR;
class ZRK_REGEXP;
class MSG_LOCATION_SCHEMA;
class MEM_SEGMENT;

typedef std::vector<VYR_SECTION*, VYR_STL_ALLOCATOR<VYR_SECTION*>> VYR_SECTION_PTR_VEC;

// ---------------------------------------------------------------------------------------
// Enumerations and their text tables

// The kind of a name (get_iname_type).
enum VYR_INAME_TYPE : uint32_t {
  INAME_INVALID = 0,
  INAME_GROUP = 1,
  INAME_NORMAL = 2,
  INAME_AP_INST = 3,
  INAME_MEMBER = 4,
  INAME_SYNTHESIZED = 5,
  INAME_MAX = 6
};
// "INVALID", "GROUP", "NORMAL", "AP_INST", "MEMBER", "SYNTHESIZED", "MAX".
VYR_EXPORT extern const char* const VYR_INAME_TYPE_STRINGS[INAME_MAX + 1];

// Selector of get_uint_data / set_uint_data.
enum VYR_INAME_UINT_DATA_MEMBER : uint32_t {
  INAME_UINT_INVALID = 0,
  UINT_NAME_ID = 1,
  UINT_SYN_FROM_COUNT = 2,
  UINT_SYN_FROM_ID = 3,
  INT_PARENT_ID = 4,
  UINT_GROUP_ID = 5,
  INAME_UINT_MAX = 6
};
VYR_EXPORT extern const char* const VYR_INAME_UINT_DATA_MEMBER_STRINGS[INAME_UINT_MAX + 1];

// Selector of get_vec_name_id_data / set_vec_name_id_data.
enum VYR_INAME_VEC_NAME_ID_DATA_MEMBER : uint32_t {
  NAME_ID_VEC_INVALID = 0,
  NAME_ID_VEC_SYNONYMS = 1,
  NAME_ID_VEC_MAX = 2
};
VYR_EXPORT extern const char* const VYR_INAME_VEC_NAME_ID_DATA_MEMBER_STRINGS[NAME_ID_VEC_MAX + 1];

// Print formats of a name's path: entities by the display rule, hidden, shown; hidden
// with '/' separators. Any other value prints as the default.
enum VYR_HPATH_FORMAT_TYPE : uint32_t {
  VYR_HPATH_FORMAT_DEFAULT = 0,
  VYR_HPATH_FORMAT_NO_ENTITY = 1,
  VYR_HPATH_FORMAT_WITH_ENTITY = 2,
  VYR_HPATH_FORMAT_SLASH = 3
};

// Entity display in paths: 0 shows, 1 hides, any other value defers to the default flag.
enum VYR_SHOW_ENTITY_NAME_MODE : uint32_t {
  VYR_SHOW_ENTITY_NAME = 0,
  VYR_HIDE_ENTITY_NAME = 1,
  VYR_SHOW_ENTITY_BY_DEFAULT = 2
};

VYR_EXPORT void vyr_set_show_entity_mode(VYR_SHOW_ENTITY_NAME_MODE mode);
VYR_EXPORT VYR_SHOW_ENTITY_NAME_MODE vyr_get_show_entity_mode();
// True for mode 0, false for mode 1, the default flag otherwise.
VYR_EXPORT bool vyr_get_show_entity_in_hpath();
// The default flag (on at load); the settings reader and the name manager write it.
VYR_EXPORT extern bool vyr_show_entity_default_flag;

// Whether the name's component is an imported exported-partition entity.
VYR_EXPORT bool vyr_is_yub_instance(VYR_INSTANCE_NAME* name);

// ---------------------------------------------------------------------------------------
// Flag word

class VYR_EXPORT VYR_INSTANCE_NAME_FLAG {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_INSTANCE_NAME_FLAG> s_thunk;

  enum FLAG_TYPE : uint32_t {
    USER_ENTERED = 0x1,
    COMPILER_DISCOVERED = 0x2,
    INPUT = 0x4,
    OUTPUT = 0x8,
    BIDIR = 0x10,
    MEMORY = 0x20,
    REG = 0x40,
    COMB = 0x80,
    FROM_SOURCE = 0x100,
    GROUP = 0x200,
    MACHINE = 0x400,
    BURIED = 0x800,
    PRE_SYNTHESIS = 0x1000,
    POST_FITTING = 0x2000,
    COMPILER_GENERATED = 0x4000,
    USER_GROUP = 0x8000,
    USER_TYPE = 0x10000,
    ACTION_POINT_ROOT = 0x20000,
    INTEGER = 0x40000,
    KEEP_TILL_SYNTH_END = 0x80000,
    FOUR_LEVEL = 0x100000,
    NINE_LEVEL = 0x200000,
    ENUM = 0x400000,
    IP_CLOAKED = 0x800000,
    TIME = 0x1000000,
    CLOAKED = 0x2000000,
    LCELL = 0x4000000,
    PTERM = 0x8000000,
    POST_SYNTHESIS = 0x10000000,
    VISITED = 0x20000000,
    DESTROY = 0x40000000,
    WUX_TAPPABLE = 0x80000000
  };
  static constexpr int NUM_OF_FLAGS = 33;
  // Entry 0 "EMPTY_FLAG", entry i + 1 names bit i.
  static const char* const m_flag_strings[NUM_OF_FLAGS];

  VYR_INSTANCE_NAME_FLAG() = default;
  // A whole word; lets masks stand as flag-word arguments.
  VYR_INSTANCE_NAME_FLAG(uint32_t flags) : m_flag(flags) {}  // NOLINT: implicit on purpose

  // True when the mask is 0 or shares a bit with the word.
  bool test_flag(uint32_t mask) const { return mask == 0 || (m_flag & mask) != 0; }
  bool test_flag(FLAG_TYPE mask) const { return test_flag(static_cast<uint32_t>(mask)); }
  bool test_flag(const VYR_INSTANCE_NAME_FLAG& mask) const { return test_flag(mask.m_flag); }
  void set_flag(uint32_t mask) { m_flag |= mask; }
  void clear_flag(uint32_t mask) { m_flag &= ~mask; }
  void clear_flag() { m_flag = 0; }
  void switch_flag(FLAG_TYPE type, bool on) {
    if (on)
      set_flag(type);
    else
      clear_flag(type);
  }

  bool is_burried() const { return (m_flag & 0xce0u) != 0; }
  // On: clear the given mask, set the given bits; off: clear the own bits only.
  void set_combinatorial(bool on) { set_exclusive(on, 0x47cu, 0x880u, COMB); }
  void set_registered(bool on) { set_exclusive(on, 0x4bcu, 0x840u, REG); }
  void set_input_pin(bool on) { set_exclusive(on, 0xcf8u, INPUT, INPUT); }
  void set_output_pin(bool on) { set_exclusive(on, 0xcf4u, OUTPUT, OUTPUT); }
  void set_bidir_pin(bool on) { set_exclusive(on, 0xcecu, BIDIR, BIDIR); }
  void set_type(uint32_t type, bool on) { set_exclusive(on, 0x4fcu, type | BURIED, type); }
  // At most one pin direction, and not both REG and COMB.
  bool is_valid() const {
    uint32_t pins = m_flag & (INPUT | OUTPUT | BIDIR);
    return (pins & (pins - 1)) == 0 && (m_flag & (REG | COMB)) != (REG | COMB);
  }

  // The names of the set bits, lowest first, joined by ", "; empty for an empty word.
  void get_flag_text(std::string* text) const;
  std::string get_flag_text() const;
  // The table entry whose index is the bit length of the value.
  static const char* get_string(uint32_t value);
  static const char* get_string(const VYR_INSTANCE_NAME_FLAG& flag) {
    return get_string(flag.m_flag);
  }

  bool operator==(const VYR_INSTANCE_NAME_FLAG& other) const { return m_flag == other.m_flag; }
  bool operator!=(const VYR_INSTANCE_NAME_FLAG& other) const { return m_flag != other.m_flag; }

  // Stored form: the one field "m_flag".
  void operator<<(VYR_VLT_SEGMENT& segment);
  const VLT_STATIC_THUNK_INFO* operator<<(VLT_MAGIC) const { return &s_thunk; }
  const VLT_STATIC_THUNK_INFO* vlt_thunk_info() const { return &s_thunk; }
  bool is_auto_match_vlt_xfr(const VYR_INSTANCE_NAME_FLAG* other, VLT_MATCH_DATA* data) const;

  uint32_t m_flag = 0;

 private:
  void set_exclusive(bool on, uint32_t clear_mask, uint32_t set_bits, uint32_t own_bits) {
    if (on)
      m_flag = (m_flag & ~clear_mask) | set_bits;
    else
      m_flag &= ~own_bits;
  }
};

// Levels that find_in_descendants did not find: {offset, length, wildcard} into the path.
struct VYR_EXPORT VYR_PRV_MISSING_PATHS_ARG {
  struct LEVEL {
    uint32_t m_offset = 0;
    uint32_t m_length = 0;
    bool m_wildcard = false;
  };
  typedef std::vector<LEVEL, VYR_STL_ALLOCATOR<LEVEL>> LEVEL_VEC;

  LEVEL_VEC* m_levels = nullptr;
};

// ---------------------------------------------------------------------------------------
// The abstract name

class VYR_EXPORT VYR_INSTANCE_NAME : public VYR_OPTION_TARGET {
 public:
  VYR_MEM_OPERATORS
  static VLT_ABSTRACT_CLASS_THUNK<VYR_INSTANCE_NAME> s_thunk;
  typedef VYR_INSTANCE_NAME_TYPE_ITERATOR::INC_OPTION INC_OPTION;

  // Slots 0 to 27: the option target's.
  ~VYR_INSTANCE_NAME() override;
  void serialize(VLT_SEGMENT& segment) override;
  const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override;
  void* vlt_this_ptr() override;
  VYR_OPTION* find_single_option(MRV_VARIABLE_TYPE_ENUM type, const char* name) const override;
  VYR_OPTION* find_single_option(MRV_VARIABLE_TYPE_ENUM type,
                                 const std::string& name) const override;
  VYR_OPTION* find_single_option(MRV_VARIABLE_TYPE_ENUM type) const override;
  bool find_option(MRV_VARIABLE_TYPE_ENUM type, VYR_OPTION_LIST* options) const override;
  VYR_OPTION_INTERFACE* local_resolution() const override;
  VYR_OPTION_INTERFACE* hierarchical_resolution() const override;
  VYR_OPTION_INTERFACE* default_resolution() const override;
  VYR_OPTION_INTERFACE* wildcard_resolution(MRV_VARIABLE_TYPE_ENUM type,
                                            INTERFACE_LIST* matches) const override;
  VYR_OPTION_INTERFACE* wildcard_resolution(MRV_VARIABLE_TYPE_ENUM type) const override;
  VYR_INSTANCE_NAME* dynamic_cast_to_VYR_INSTANCE_NAME() override { return this; }
  const VYR_INSTANCE_NAME* dynamic_cast_to_VYR_INSTANCE_NAME() const override { return this; }
  using VYR_OPTION_TARGET::is_auto_match_vlt_xfr;

  // Slot 28 on.
  virtual bool is_auto_match_vlt_xfr(const VYR_INSTANCE_NAME* other, VLT_MATCH_DATA* data) const;
  virtual uint32_t get_name_id() const = 0;
  virtual bool set_flag(VYR_INSTANCE_NAME_FLAG flag) = 0;
  virtual std::string& get_hierarchy_path(std::string* path) const;
  virtual std::string& get_synthesized_name(std::string* text) const;
  virtual std::string& get_identifier(std::string* text) const;
  virtual VYR_INSTANCE_NAME* get_synthesized_from() const;
  virtual VYR_INSTANCE_NAME* get_parent() const;
  virtual VYR_INSTANCE_NAME* get_linked_parent() const;
  virtual MSG_LOCATION_SCHEMA* get_location() const;
  virtual VYR_INSTANCE_NAME_FLAG get_flag() const = 0;
  virtual VYR_INSTANCE_NAME_FLAG& get_flag() = 0;
  virtual VYR_INSTANCE_NAME* find_member(int index, std::string* tmp_buffer) const;
  virtual VYR_INSTANCE_NAME* create_member(int index, VYR_INSTANCE_NAME_FLAG flags);
  virtual VYR_INSTANCE_NAME* get_member(int index);
  // get_member of a member the caller knows its parent does not hold yet: nothing is searched.
  VYR_INSTANCE_NAME* get_absent_member(int index);
  virtual void debug_dump(std::ostream& out, int indent) const;
  virtual void debug_dump(std::ostream& out) const;
  virtual VYR_INSTANCE_NAME* clone(MEM_SEGMENT* segment) const;
  virtual VYR_INSTANCE_NAME* simple_clone(MEM_SEGMENT* segment) const;
  virtual void copy_to(VYR_INSTANCE_NAME* clone) const;
  virtual int get_next_synthesized_id();
  virtual const VYR_INSTANCE_SCHEMA* get_schema() const;
  virtual VYR_INSTANCE_SCHEMA* get_schema();
  virtual void set_schema(VYR_INSTANCE_SCHEMA* schema);
  virtual VYR_PARAMETER* create_parameter(const char* name, const char* value,
                                          MRV_VARIABLE_TYPE_ENUM type);
  virtual void adopt_synthesized_count(const VYR_INSTANCE_NAME* other);
  virtual VYR_INSTANCE_NAME* get_original_iname() const;
  virtual void set_synthesized_from(VYR_INSTANCE_NAME* from, bool id_changed);
  virtual bool is_group() const;
  virtual bool is_wildcard() const;
  virtual uint32_t get_grp_member_size() const;
  virtual uint32_t get_grp_exclude_size() const;
  virtual VYR_INSTANCE_NAME* get_grp_member(uint32_t index) const;
  virtual VYR_INSTANCE_NAME* get_grp_exclude(uint32_t index) const;
  virtual void set_grp_members(const VYR_NAME_ID_VEC& ids);
  virtual void set_grp_excludes(const VYR_NAME_ID_VEC& ids);
  virtual bool can_have_synonyms() const;
  virtual bool add_synonym(VYR_INSTANCE_NAME* other);
  virtual bool remove_synonym(VYR_INSTANCE_NAME* other);
  virtual bool has_synonyms() const;
  virtual bool get_synonyms(VYR_INAME_VEC* synonyms) const;
  virtual bool adopt_synonyms(VYR_INSTANCE_NAME* other);
  virtual bool get_uint_data(VYR_INAME_UINT_DATA_MEMBER which, uint32_t* value) const;
  virtual bool set_uint_data(VYR_INAME_UINT_DATA_MEMBER which, uint32_t value);
  virtual VYR_INAME_TYPE get_iname_type() const;
  virtual bool get_vec_name_id_data(VYR_INAME_VEC_NAME_ID_DATA_MEMBER which,
                                    VYR_NAME_ID_VEC** ids) const;
  virtual bool set_vec_name_id_data(VYR_INAME_VEC_NAME_ID_DATA_MEMBER which, VYR_NAME_ID_VEC* ids);
  virtual void set_name_id(uint32_t id) = 0;
  virtual ZRK_OC_ID get_ischema_id() const;
  virtual void set_ischema_id(ZRK_OC_ID id);
  // The marking of a collection pass: VISITED set, DESTROY cleared, transitively over
  // synonyms and what the kind depends on.
  virtual void keep_obsv_name();
  virtual VYR_INSTANCE_NAME* get_m_parent() const;
  virtual VYR_INSTANCE_NAME* get_m_group() const;
  virtual VYR_MAP_OF_INSTANCE_NAME* get_m_children() const;
  virtual int get_m_count_synthesized_from() const;
  virtual VYR_INSTANCE_NAME* get_m_syn_from() const;
  virtual void set_m_parent(VYR_INSTANCE_NAME* parent);
  virtual void set_m_group(VYR_INSTANCE_NAME* group);
  virtual void set_m_children(VYR_MAP_OF_INSTANCE_NAME* children);
  virtual void set_m_count_synthesized_from(int count);
  virtual void set_m_syn_from(VYR_INSTANCE_NAME* from);
  virtual void set_m_schema(VYR_INSTANCE_SCHEMA* schema);
  virtual VYR_INSTANCE_NAME* clone_default_name(MEM_SEGMENT* segment) const;
  virtual std::string& append_synthesized_text(std::string* text) const;

  // Thin accessors.
  void set_parent(VYR_INSTANCE_NAME* parent) { set_m_parent(parent); }
  VYR_INSTANCE_NAME* get_group() const { return get_m_group(); }
  void set_group(VYR_INSTANCE_NAME* group) { set_m_group(group); }
  int get_synthesized_count() const { return get_m_count_synthesized_from(); }
  VYR_INSTANCE_NAME_FLAG& get_flags() { return get_flag(); }
  bool check_flag(uint32_t mask) const { return get_flag().test_flag(mask); }
  // Attaches the name to the static service first when it has none.
  VYR_NAME_SERVICE* get_name_service() const;
  void set_name_service(VYR_NAME_SERVICE* service) { m_name_service = service; }
  // Every kind calls it after its most-derived constructor.
  void post_base_constructor_init();

  // The transient cross-reference that other tools attach (one field, four views).
  void* get_cross_ref() const { return m_cross_ref; }
  void set_cross_ref(void* ref) { m_cross_ref = ref; }
  void* get_atom_oterm() const { return m_cross_ref; }
  void set_atom_oterm(void* ref) { m_cross_ref = ref; }
  void* get_nuj_oterm() const { return m_cross_ref; }
  void set_nuj_oterm(void* ref) { m_cross_ref = ref; }
  void* get_sgate_node() const { return m_cross_ref; }
  void set_sgate_node(void* ref) { m_cross_ref = ref; }

  // Tree.
  bool insert_child(VYR_INSTANCE_NAME* child);
  bool remove_child(VYR_INSTANCE_NAME* child);

  // Groups and members.
  bool get_members(VYR_INAME_VEC* members) const;
  bool members_at_least(uint32_t count) const;
  bool is_member(const VYR_INSTANCE_NAME* other) const;
  bool get_groups(VYR_INAME_VEC* groups) const;

  // HDL types (held by the schema when USER_TYPE or ENUM is set).
  bool is_basic_type() const;
  bool has_type() const;
  bool is_type(VYR_TYPE_ENUM::TYPE kind) const;
  bool is_array() const;
  VYR_RANGE get_constrained_integer_range() const;
  void set_type(VYR_TYPE* type);
  uint32_t size_dimension() const;
  VYR_RANGE get_dimension(uint32_t index) const;

  // Source and provenance.
  const VYR_SOURCE_COMPONENT* get_source_component() const;
  VYR_SOURCE_COMPONENT* get_source_component();
  bool is_from_encrypted_file() const;
  bool is_from_encrypted_tavrin_ip() const;

  // Name tests used by paths.
  bool is_macrofunction() const;
  bool is_primitive() const;
  bool is_root() const { return get_flag().test_flag(VYR_INSTANCE_NAME_FLAG::ACTION_POINT_ROOT); }
  bool is_tree_root() const { return get_m_parent() == nullptr; }
  bool is_invisible() const;

  // Paths.
  std::string get_hierarchy_path() const;
  std::string& get_hpath_to_root(std::string* path) const;
  std::string get_hpath_to_root() const;
  std::string& get_hierarchy_path(const VYR_INSTANCE_NAME* ancestor, std::string* path,
                                  bool include_ancestor, VYR_HPATH_FORMAT_TYPE format) const;
  std::string get_hierarchy_path(const VYR_INSTANCE_NAME* ancestor, bool include_ancestor) const;
  std::string& get_hierarchy_path_recurse(const VYR_INSTANCE_NAME* ancestor, std::string* path,
                                          bool include_ancestor, bool show_entity,
                                          char separator) const;
  std::string& get_short_hpath(std::string* path, VYR_HPATH_FORMAT_TYPE format) const;
  std::string get_short_hpath() const;
  // The name a short path starts below: the nearest root at or above, else the topmost name.
  const VYR_INSTANCE_NAME* get_short_hpath_top() const;
  // The short path from the one of `parent` (parent_path in the same format, on parent_top)
  // when that is this name's parent and this name is no root, else the whole walk: the same
  // text as get_short_hpath. *top becomes this path's top.
  std::string& get_short_hpath_below(const VYR_INSTANCE_NAME* parent,
                                     const std::string& parent_path,
                                     const VYR_INSTANCE_NAME* parent_top, std::string* path,
                                     const VYR_INSTANCE_NAME** top,
                                     VYR_HPATH_FORMAT_TYPE format) const;
  uint32_t get_hierarchy_depth() const;
  VYR_INSTANCE_NAME* get_root_iname() const;
  VYR_INSTANCE_NAME* get_hpath_root(const std::string& path, bool keep_level) const;
  std::string& append_identifier(std::string* text) const;
  std::string& append_identifier(std::string* text);
  std::string& get_unit_name_str(std::string* buf) const;
  const VYR_IDENTIFIER* get_unit_name() const;
  std::string& append_unit_name(std::string* text) const;
  static char get_syn_separator() { return '~'; }

  // Lookup.
  VYR_INSTANCE_NAME* find_in_children(std::string_view level) const;
  VYR_INSTANCE_NAME* find_in_children(const VYR_INSTANCE_NAME* name) const;
  VYR_INSTANCE_NAME* find_in_children(const VYR_INSTANCE_SCHEMA* schema) const;
  VYR_INSTANCE_NAME* find_in_descendants(const std::string& path, bool include_self) const;
  // Also reports the missing levels and the deepest existing name; the collection is not
  // used.
  VYR_INSTANCE_NAME* find_in_descendants(const std::string& path,
                                         VYR_PRV_MISSING_PATHS_ARG* missing,
                                         VYR_INSTANCE_NAME** deepest, bool include_self,
                                         VYR_SOURCE_COMPONENT_COL* col) const;
  VYR_INSTANCE_NAME* find_closest_ancestor_matching_wildcard(
      const VYR_INSTANCE_NAME* wildcard) const;

  // Comparison: compare by full path; == by schema and parent.
  int compare(const VYR_INSTANCE_NAME& other) const;
  bool operator<(const VYR_INSTANCE_NAME& other) const { return compare(other) < 0; }
  bool operator>(const VYR_INSTANCE_NAME& other) const { return compare(other) > 0; }
  bool operator==(const VYR_INSTANCE_NAME& other) const;
  bool operator!=(const VYR_INSTANCE_NAME& other) const { return !(*this == other); }

  // Entity-level assignments.
  bool matches_relative_asgn(const VYR_ASSIGNMENT* asgn, std::string* entity, std::string* instance,
                             int* level_count, bool* bad_path) const;
  bool is_equal_identifier(const char* entity, const char* instance) const;
  VYR_OPTION* generate_option(VYR_ASSIGNMENT* asgn, std::string* entity, std::string* instance);
  int generate_options(VYR_SOURCE_COMPONENT* unknown, VYR_OPTION_LIST* options, bool skip_flag6);

  // Children.
  VYR_CONST_NAME_ITERATOR begin_child() const;
  VYR_CONST_NAME_ITERATOR end_child() const;
  VYR_NAME_ITERATOR begin_child();
  VYR_NAME_ITERATOR end_child();
  VYR_INSTANCE_NAME_TYPE_ITERATOR begin_child(INC_OPTION options);
  VYR_INSTANCE_NAME_TYPE_ITERATOR end_child(INC_OPTION options);
  VYR_DESCENDANT_ITERATOR begin_descendant() const;
  VYR_DESCENDANT_ITERATOR end_descendant() const { return VYR_DESCENDANT_ITERATOR(); }

  // Creation from paths and of one level.
  static bool create_name(VYR_CREATE_NAME_INFO* info, VYR_INSTANCE_NAME** result,
                          VYR_INAME_VEC* created);
  static VYR_INSTANCE_NAME* create_name(VYR_INSTANCE_NAME* root, const std::string& path,
                                        VYR_INSTANCE_NAME_FLAG flags, uint32_t value,
                                        VYR_SOURCE_COMPONENT_COL* col, bool search_first);
  // The rest of that form once its search (find_in_descendants) has missed: the levels it
  // did not find are made below the name it reached last. first_missed: the caller's own
  // lookup of the first level's text among the children of reached has just missed.
  static VYR_INSTANCE_NAME* create_missing_levels(
      VYR_INSTANCE_NAME* reached, const std::string& path,
      const VYR_PRV_MISSING_PATHS_ARG::LEVEL_VEC& levels, VYR_INSTANCE_NAME_FLAG flags,
      uint32_t value, VYR_SOURCE_COMPONENT_COL* col, bool first_missed = false);
  static VYR_INSTANCE_NAME* create_child(VYR_INSTANCE_NAME* parent, const std::string& level,
                                         VYR_INSTANCE_NAME_FLAG flags, uint32_t value,
                                         bool search_first, VYR_SOURCE_COMPONENT_COL* col);
  // A name of the kind for an existing schema; the segment is not used.
  static VYR_INSTANCE_NAME* create_child(MEM_SEGMENT* segment, VYR_INAME_TYPE kind,
                                         VYR_INSTANCE_NAME* parent, VYR_INSTANCE_SCHEMA* schema,
                                         VYR_INSTANCE_NAME_FLAG flags, uint32_t id);
  static VYR_INSTANCE_NAME* create_normal_name(MEM_SEGMENT* segment, VYR_INSTANCE_NAME* parent,
                                               VYR_INSTANCE_SCHEMA* schema,
                                               VYR_INSTANCE_NAME_FLAG flags);
  static VYR_INSTANCE_NAME* create_synthesized_name(VYR_INSTANCE_NAME* name,
                                                    const std::string& text, bool numbered,
                                                    bool do_search);
  static VYR_INSTANCE_NAME* create_unique_synthesized_name(VYR_INSTANCE_NAME* name,
                                                           const std::string& text);
  static VYR_INSTANCE_NAME* create_synthesized_name_no_lookup(VYR_INSTANCE_NAME* name,
                                                              std::string* unit_name);
  static VYR_INSTANCE_NAME* find_synthesized_name(VYR_INSTANCE_NAME* name, const std::string& text,
                                                  bool numbered);
  static std::string& get_syn_string_name(VYR_INSTANCE_NAME* name, int id, bool short_path,
                                          std::string* text);

  // Options, cliques, entity expansion, case of the children, wildcards.
  uint32_t get_cliques(VYR_SECTION_LIST* results, bool append) const;
  uint32_t get_possible_cliques(VYR_SECTION_LIST* results, bool append) const;
  uint32_t expand_entity_assignments(VYR_SOURCE_COMPONENT_COL* col,
                                     MRV_VARIABLE_TYPE_ENUM clique_type,
                                     const VYR_SECTION_PTR_VEC* sections,
                                     const MRV_VARIABLE_TYPE_ENUM* filter);
  void change_children_case(bool case_sensitive);
  bool is_member_of_wildcard(const std::string& pattern) const;
  bool is_member_of_reg_expr(ZRK_REGEXP* expression, std::string* buffer) const;
  bool is_relative_hpath_member_of_reg_expr(const VYR_INSTANCE_NAME* ancestor,
                                            ZRK_REGEXP* expression, std::string* buffer) const;
  void find_descendants_matching_wildcard(const std::string& pattern, VYR_INAME_VEC* result) const;
  bool get_is_case_sensitive() const;
  void set_is_case_sensitive(bool on);

  // Collection: the dependency depth of a marked name (0 when unmarked unless count_all),
  // memoised when use_cache is set.
  uint32_t get_dependent_level(bool count_all, bool use_cache);

  // Stored form: the option-target part, then "m_name_service" as a reference.
  void operator<<(VYR_VLT_SEGMENT& segment);

 protected:
  friend class VYR_AP_INST_NAME_SERVICE;
  friend class VYR_NAME_MGR;
  friend struct VYR_NAME_SWEEP;

  VYR_INSTANCE_NAME() = default;
  explicit VYR_INSTANCE_NAME(VYR_NAME_SERVICE* service) : m_name_service(service) {}
  VYR_INSTANCE_NAME(const VYR_INSTANCE_NAME& other) = default;
  VYR_INSTANCE_NAME& operator=(const VYR_INSTANCE_NAME& other) = default;

  const VYR_TYPE* get_type() const;
  VYR_TYPE* get_type();
  // What simple_clone copies of every kind: flag word, schema, cached level.
  void simple_init_clone(VYR_INSTANCE_NAME* copy) const;

  void* m_cross_ref = nullptr;
  mutable VYR_NAME_SERVICE* m_name_service = nullptr;
  // Cached dependency level; 0 when unset; not stored.
  uint32_t m_dependent_level = 0;

 private:
  static bool create_child_helper(VYR_INSTANCE_NAME* parent, const std::string& text,
                                  VYR_INSTANCE_NAME_FLAG flags, uint32_t value, bool search_first,
                                  VYR_SOURCE_COMPONENT_COL* col, VYR_HASH_MAP_OF_INAME* cache,
                                  VYR_INSTANCE_NAME** out, VYR_INAME_VEC* created,
                                  bool text_missed = false);
  static VYR_INSTANCE_NAME* create_group_helper(
      VYR_INSTANCE_NAME* parent, VYR_INSTANCE_NAME_FLAG flags, uint32_t value, bool search_first,
      const VYR_HLEVEL* level, VYR_SOURCE_COMPONENT* comp, VYR_SOURCE_COMPONENT_COL* col,
      VYR_HASH_MAP_OF_INAME* cache, bool* untouched = nullptr);
};

// ---------------------------------------------------------------------------------------
// Normal and member names share their id, flag word and schema id.

class VYR_EXPORT VYR_CONCRETE_INSTANCE_NAME : public VYR_INSTANCE_NAME {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_CONCRETE_INSTANCE_NAME> s_thunk;

  VYR_CONCRETE_INSTANCE_NAME() = default;
  // Name id 0, the flag word, the schema's id and service; internal error "ischema" for null.
  VYR_CONCRETE_INSTANCE_NAME(VYR_INSTANCE_SCHEMA* schema, VYR_INSTANCE_NAME_FLAG flags);

  ~VYR_CONCRETE_INSTANCE_NAME() override;
  void serialize(VLT_SEGMENT& segment) override;
  const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override;
  void* vlt_this_ptr() override;
  uint32_t get_name_id() const override { return m_name_id; }
  bool set_flag(VYR_INSTANCE_NAME_FLAG flag) override;
  VYR_INSTANCE_NAME_FLAG get_flag() const override { return m_flags; }
  VYR_INSTANCE_NAME_FLAG& get_flag() override { return m_flags; }
  const VYR_INSTANCE_SCHEMA* get_schema() const override;
  VYR_INSTANCE_SCHEMA* get_schema() override;
  void set_name_id(uint32_t id) override { m_name_id = id; }
  ZRK_OC_ID get_ischema_id() const override { return m_ischema_id; }
  void set_ischema_id(ZRK_OC_ID id) override { m_ischema_id = id; }
  void set_m_schema(VYR_INSTANCE_SCHEMA* schema) override;
  using VYR_INSTANCE_NAME::is_auto_match_vlt_xfr;
  virtual bool is_auto_match_vlt_xfr(const VYR_CONCRETE_INSTANCE_NAME* other,
                                     VLT_MATCH_DATA* data) const;

  void operator<<(VYR_VLT_SEGMENT& segment);

 protected:
  uint32_t m_name_id = 0;
  VYR_INSTANCE_NAME_FLAG m_flags;
  ZRK_OC_ID m_ischema_id;
};

// The ordinary node: parent, children and synthesized count live in its name-info record.
class VYR_EXPORT VYR_NORM_INSTANCE_NAME : public VYR_CONCRETE_INSTANCE_NAME {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_NORM_INSTANCE_NAME> s_thunk;

  // For reading: no record.
  VYR_NORM_INSTANCE_NAME() = default;
  // A new record from the service.
  explicit VYR_NORM_INSTANCE_NAME(VYR_NAME_SERVICE* service);
  VYR_NORM_INSTANCE_NAME(VYR_INSTANCE_NAME* parent, VYR_INSTANCE_SCHEMA* schema,
                         VYR_INSTANCE_NAME_FLAG flags);
  VYR_NORM_INSTANCE_NAME(const VYR_NORM_INSTANCE_NAME&) = delete;
  VYR_NORM_INSTANCE_NAME& operator=(const VYR_NORM_INSTANCE_NAME&) = delete;

  ~VYR_NORM_INSTANCE_NAME() override;
  void serialize(VLT_SEGMENT& segment) override;
  const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override;
  void* vlt_this_ptr() override;
  VYR_OPTION* read_cache(MRV_VARIABLE_TYPE_ENUM type, bool* hit) const override;
  void write_cache(MRV_VARIABLE_TYPE_ENUM type, VYR_OPTION* option) const override;
  bool erase_cache(MRV_VARIABLE_TYPE_ENUM type, VYR_OPTION* option) const override;
  VYR_OPTION_LIST* read_pt_to_pt_cache(MRV_VARIABLE_TYPE_ENUM type, bool* hit) const override;
  void write_pt_to_pt_cache(MRV_VARIABLE_TYPE_ENUM type, VYR_OPTION_LIST* options) const override;
  VYR_INSTANCE_NAME* clone(MEM_SEGMENT* segment) const override;
  VYR_INSTANCE_NAME* simple_clone(MEM_SEGMENT* segment) const override;
  void adopt_synthesized_count(const VYR_INSTANCE_NAME* other) override;
  bool get_uint_data(VYR_INAME_UINT_DATA_MEMBER which, uint32_t* value) const override;
  bool set_uint_data(VYR_INAME_UINT_DATA_MEMBER which, uint32_t value) override;
  VYR_INAME_TYPE get_iname_type() const override { return INAME_NORMAL; }
  void keep_obsv_name() override;
  VYR_INSTANCE_NAME* get_m_parent() const override;
  VYR_MAP_OF_INSTANCE_NAME* get_m_children() const override;
  int get_m_count_synthesized_from() const override;
  void set_m_parent(VYR_INSTANCE_NAME* parent) override;
  void set_m_group(VYR_INSTANCE_NAME* group) override;
  void set_m_children(VYR_MAP_OF_INSTANCE_NAME* children) override;
  void set_m_count_synthesized_from(int count) override;
  VYR_INSTANCE_NAME* clone_default_name(MEM_SEGMENT* segment) const override;
  using VYR_CONCRETE_INSTANCE_NAME::is_auto_match_vlt_xfr;
  virtual bool is_auto_match_vlt_xfr(const VYR_NORM_INSTANCE_NAME* other,
                                     VLT_MATCH_DATA* data) const;

  void operator<<(VYR_VLT_SEGMENT& segment);
  // The id of its record in the name-record cache (read checks).
  ZRK_OC_ID get_name_info_id() const { return m_name_info_id; }

 private:
  // The record from the service (unpinned); internal error "name_info" when missing.
  const VYR_NAME_INFO* get_name_info() const;
  VYR_NAME_INFO* get_name_info();

  ZRK_OC_ID m_name_info_id;
};

// One member of a bus or instance array: parent and synthesized numbering come from its
// group.
class VYR_EXPORT VYR_MEMBER_INSTANCE_NAME : public VYR_CONCRETE_INSTANCE_NAME {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_MEMBER_INSTANCE_NAME> s_thunk;

  VYR_MEMBER_INSTANCE_NAME() = default;
  explicit VYR_MEMBER_INSTANCE_NAME(VYR_NAME_SERVICE* service);
  VYR_MEMBER_INSTANCE_NAME(VYR_INSTANCE_NAME* group, VYR_INSTANCE_SCHEMA* schema,
                           VYR_INSTANCE_NAME_FLAG flags);
  VYR_MEMBER_INSTANCE_NAME(const VYR_MEMBER_INSTANCE_NAME&) = delete;
  VYR_MEMBER_INSTANCE_NAME& operator=(const VYR_MEMBER_INSTANCE_NAME&) = delete;

  ~VYR_MEMBER_INSTANCE_NAME() override;
  void serialize(VLT_SEGMENT& segment) override;
  const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override;
  void* vlt_this_ptr() override;
  MSG_LOCATION_SCHEMA* get_location() const override;
  VYR_INSTANCE_NAME* clone(MEM_SEGMENT* segment) const override;
  VYR_INSTANCE_NAME* simple_clone(MEM_SEGMENT* segment) const override;
  int get_next_synthesized_id() override;
  bool get_uint_data(VYR_INAME_UINT_DATA_MEMBER which, uint32_t* value) const override;
  bool set_uint_data(VYR_INAME_UINT_DATA_MEMBER which, uint32_t value) override;
  VYR_INAME_TYPE get_iname_type() const override { return INAME_MEMBER; }
  void keep_obsv_name() override;
  VYR_INSTANCE_NAME* get_m_parent() const override;
  VYR_INSTANCE_NAME* get_m_group() const override;
  VYR_MAP_OF_INSTANCE_NAME* get_m_children() const override { return m_children; }
  int get_m_count_synthesized_from() const override;
  void set_m_parent(VYR_INSTANCE_NAME* parent) override;
  void set_m_group(VYR_INSTANCE_NAME* group) override;
  void set_m_children(VYR_MAP_OF_INSTANCE_NAME* children) override;
  void set_m_count_synthesized_from(int count) override;
  VYR_INSTANCE_NAME* clone_default_name(MEM_SEGMENT* segment) const override;
  using VYR_CONCRETE_INSTANCE_NAME::is_auto_match_vlt_xfr;
  virtual bool is_auto_match_vlt_xfr(const VYR_MEMBER_INSTANCE_NAME* other,
                                     VLT_MATCH_DATA* data) const;

  void operator<<(VYR_VLT_SEGMENT& segment);

 private:
  // Owned; may be null.
  VYR_MAP_OF_INSTANCE_NAME* m_children = nullptr;
  uint32_t m_group_id = 0;
};

// A bus or instance array as a whole, with its member and excluded name ids.
class VYR_EXPORT VYR_GROUP_INSTANCE_NAME : public VYR_INSTANCE_NAME {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_GROUP_INSTANCE_NAME> s_thunk;

  VYR_GROUP_INSTANCE_NAME() = default;
  explicit VYR_GROUP_INSTANCE_NAME(VYR_NAME_SERVICE* service) : VYR_INSTANCE_NAME(service) {}
  // The schema is normally a group schema; the service also makes groups over a component
  // instance schema. Internal error "ischema" for null.
  VYR_GROUP_INSTANCE_NAME(VYR_INSTANCE_NAME* parent, VYR_INSTANCE_SCHEMA* schema,
                          VYR_INSTANCE_NAME_FLAG flags);
  VYR_GROUP_INSTANCE_NAME(const VYR_GROUP_INSTANCE_NAME& other) = default;
  VYR_GROUP_INSTANCE_NAME& operator=(const VYR_GROUP_INSTANCE_NAME& other) = default;

  ~VYR_GROUP_INSTANCE_NAME() override;
  void serialize(VLT_SEGMENT& segment) override;
  const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override;
  void* vlt_this_ptr() override;
  uint32_t get_name_id() const override { return m_name_id; }
  bool set_flag(VYR_INSTANCE_NAME_FLAG flag) override;
  VYR_INSTANCE_NAME_FLAG get_flag() const override { return m_flag; }
  VYR_INSTANCE_NAME_FLAG& get_flag() override { return m_flag; }
  VYR_INSTANCE_NAME* clone(MEM_SEGMENT* segment) const override;
  VYR_INSTANCE_NAME* simple_clone(MEM_SEGMENT* segment) const override;
  const VYR_INSTANCE_SCHEMA* get_schema() const override;
  VYR_INSTANCE_SCHEMA* get_schema() override;
  void adopt_synthesized_count(const VYR_INSTANCE_NAME* other) override;
  bool is_group() const override { return true; }
  uint32_t get_grp_member_size() const override;
  uint32_t get_grp_exclude_size() const override;
  VYR_INSTANCE_NAME* get_grp_member(uint32_t index) const override;
  VYR_INSTANCE_NAME* get_grp_exclude(uint32_t index) const override;
  void set_grp_members(const VYR_NAME_ID_VEC& ids) override { m_members = ids; }
  void set_grp_excludes(const VYR_NAME_ID_VEC& ids) override { m_excludes = ids; }
  bool get_uint_data(VYR_INAME_UINT_DATA_MEMBER which, uint32_t* value) const override;
  bool set_uint_data(VYR_INAME_UINT_DATA_MEMBER which, uint32_t value) override;
  VYR_INAME_TYPE get_iname_type() const override { return INAME_GROUP; }
  void set_name_id(uint32_t id) override { m_name_id = id; }
  ZRK_OC_ID get_ischema_id() const override { return m_ischema_id; }
  void set_ischema_id(ZRK_OC_ID id) override { m_ischema_id = id; }
  void keep_obsv_name() override;
  VYR_INSTANCE_NAME* get_m_parent() const override;
  int get_m_count_synthesized_from() const override { return m_count_synthesized_from; }
  void set_m_parent(VYR_INSTANCE_NAME* parent) override;
  void set_m_group(VYR_INSTANCE_NAME* group) override;
  void set_m_children(VYR_MAP_OF_INSTANCE_NAME* children) override;
  void set_m_count_synthesized_from(int count) override { m_count_synthesized_from = count; }
  void set_m_schema(VYR_INSTANCE_SCHEMA* schema) override;
  VYR_INSTANCE_NAME* clone_default_name(MEM_SEGMENT* segment) const override;
  using VYR_INSTANCE_NAME::is_auto_match_vlt_xfr;
  virtual bool is_auto_match_vlt_xfr(const VYR_GROUP_INSTANCE_NAME* other,
                                     VLT_MATCH_DATA* data) const;

  // Lists keep insertion order and may repeat an id.
  void add_member(VYR_INSTANCE_NAME* name);
  void add_exclude(VYR_INSTANCE_NAME* name);
  void clear_members() { m_members.clear(); }
  void clear_excludes() { m_excludes.clear(); }

  void operator<<(VYR_VLT_SEGMENT& segment);

 private:
  // Renumbering rewrites the raw id lists.
  friend class VYR_NAME_MGR;
  VYR_INSTANCE_NAME_FLAG m_flag;
  uint32_t m_name_id = 0;
  int32_t m_count_synthesized_from = 0;
  uint32_t m_parent_id = 0;
  VYR_NAME_ID_VEC m_members;
  VYR_NAME_ID_VEC m_excludes;
  ZRK_OC_ID m_ischema_id;
};

// The root of the name tree of one action-point instance; default lookups end here.
class VYR_EXPORT VYR_ACTION_PT_INSTANCE_NAME : public VYR_INSTANCE_NAME {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_ACTION_PT_INSTANCE_NAME> s_thunk;

  VYR_ACTION_PT_INSTANCE_NAME() = default;
  VYR_ACTION_PT_INSTANCE_NAME(VYR_INSTANCE_NAME* parent, VYR_NAME_SERVICE* service);
  // Member by member; the children map is shared.
  VYR_ACTION_PT_INSTANCE_NAME(const VYR_ACTION_PT_INSTANCE_NAME& other) = default;
  VYR_ACTION_PT_INSTANCE_NAME& operator=(const VYR_ACTION_PT_INSTANCE_NAME& other) = default;

  ~VYR_ACTION_PT_INSTANCE_NAME() override;
  void serialize(VLT_SEGMENT& segment) override;
  const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override;
  void* vlt_this_ptr() override;
  VYR_OPTION_INTERFACE* hierarchical_resolution() const override;
  VYR_OPTION_INTERFACE* default_resolution() const override;
  VYR_OPTION* read_cache(MRV_VARIABLE_TYPE_ENUM type, bool* hit) const override;
  void write_cache(MRV_VARIABLE_TYPE_ENUM type, VYR_OPTION* option) const override;
  bool erase_cache(MRV_VARIABLE_TYPE_ENUM type, VYR_OPTION* option) const override;
  VYR_OPTION_LIST* read_pt_to_pt_cache(MRV_VARIABLE_TYPE_ENUM type, bool* hit) const override;
  void write_pt_to_pt_cache(MRV_VARIABLE_TYPE_ENUM type, VYR_OPTION_LIST* options) const override;
  uint32_t get_name_id() const override { return m_name_id; }
  bool set_flag(VYR_INSTANCE_NAME_FLAG flag) override;
  VYR_INSTANCE_NAME* get_parent() const override { return nullptr; }
  VYR_INSTANCE_NAME_FLAG get_flag() const override { return m_flag; }
  VYR_INSTANCE_NAME_FLAG& get_flag() override { return m_flag; }
  void copy_to(VYR_INSTANCE_NAME* clone) const override;
  const VYR_INSTANCE_SCHEMA* get_schema() const override;
  VYR_INSTANCE_SCHEMA* get_schema() override;
  bool get_uint_data(VYR_INAME_UINT_DATA_MEMBER which, uint32_t* value) const override;
  bool set_uint_data(VYR_INAME_UINT_DATA_MEMBER which, uint32_t value) override;
  VYR_INAME_TYPE get_iname_type() const override { return INAME_AP_INST; }
  void set_name_id(uint32_t id) override { m_name_id = id; }
  ZRK_OC_ID get_ischema_id() const override { return m_ischema_id; }
  void set_ischema_id(ZRK_OC_ID id) override { m_ischema_id = id; }
  void keep_obsv_name() override;
  VYR_INSTANCE_NAME* get_m_parent() const override;
  VYR_MAP_OF_INSTANCE_NAME* get_m_children() const override { return m_children; }
  int get_m_count_synthesized_from() const override { return 0; }
  void set_m_parent(VYR_INSTANCE_NAME* parent) override;
  void set_m_group(VYR_INSTANCE_NAME* group) override;
  void set_m_children(VYR_MAP_OF_INSTANCE_NAME* children) override { m_children = children; }
  void set_m_count_synthesized_from(int count) override;
  void set_m_schema(VYR_INSTANCE_SCHEMA* schema) override;
  VYR_INSTANCE_NAME* clone_default_name(MEM_SEGMENT* segment) const override;
  using VYR_INSTANCE_NAME::is_auto_match_vlt_xfr;
  virtual bool is_auto_match_vlt_xfr(const VYR_ACTION_PT_INSTANCE_NAME* other,
                                     VLT_MATCH_DATA* data) const;

  // The name of the parent id (get_parent answers null).
  VYR_INSTANCE_NAME* get_name_above_action_pt() const;
  // Leaves the parent's children and drops the parent.
  void remove_from_tree();

  void operator<<(VYR_VLT_SEGMENT& segment);

 private:
  VYR_INSTANCE_NAME_FLAG m_flag;
  uint32_t m_name_id = 0;
  // Owned (shared by copies); may be null.
  VYR_MAP_OF_INSTANCE_NAME* m_children = nullptr;
  uint32_t m_parent_id = 0;
  ZRK_OC_ID m_ischema_id;
};

// A name synthesized from an original name: its text is the original's, '~' and a suffix
// that only the two schema identifiers hold.
class VYR_EXPORT VYR_SYN_INSTANCE_NAME : public VYR_INSTANCE_NAME {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_SYN_INSTANCE_NAME> s_thunk;

  // For reading.
  VYR_SYN_INSTANCE_NAME() = default;
  VYR_SYN_INSTANCE_NAME(const VYR_SYN_INSTANCE_NAME& other) = default;
  VYR_SYN_INSTANCE_NAME& operator=(const VYR_SYN_INSTANCE_NAME& other) = default;

  ~VYR_SYN_INSTANCE_NAME() override;
  void serialize(VLT_SEGMENT& segment) override;
  const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override;
  void* vlt_this_ptr() override;
  uint32_t get_name_id() const override { return m_name_id; }
  bool set_flag(VYR_INSTANCE_NAME_FLAG flag) override;
  std::string& get_hierarchy_path(std::string* path) const override;
  using VYR_INSTANCE_NAME::get_hierarchy_path;
  std::string& get_synthesized_name(std::string* text) const override;
  std::string& get_identifier(std::string* text) const override;
  VYR_INSTANCE_NAME* get_synthesized_from() const override;
  MSG_LOCATION_SCHEMA* get_location() const override;
  VYR_INSTANCE_NAME_FLAG get_flag() const override { return m_flag; }
  VYR_INSTANCE_NAME_FLAG& get_flag() override { return m_flag; }
  VYR_INSTANCE_NAME* find_member(int index, std::string* tmp_buffer) const override;
  VYR_INSTANCE_NAME* create_member(int index, VYR_INSTANCE_NAME_FLAG flags) override;
  VYR_INSTANCE_NAME* get_member(int index) override;
  VYR_INSTANCE_NAME* clone(MEM_SEGMENT* segment) const override;
  VYR_INSTANCE_NAME* simple_clone(MEM_SEGMENT* segment) const override;
  int get_next_synthesized_id() override;
  const VYR_INSTANCE_SCHEMA* get_schema() const override;
  VYR_INSTANCE_SCHEMA* get_schema() override;
  VYR_INSTANCE_NAME* get_original_iname() const override;
  void set_synthesized_from(VYR_INSTANCE_NAME* from, bool id_changed) override;
  bool get_uint_data(VYR_INAME_UINT_DATA_MEMBER which, uint32_t* value) const override;
  bool set_uint_data(VYR_INAME_UINT_DATA_MEMBER which, uint32_t value) override;
  VYR_INAME_TYPE get_iname_type() const override { return INAME_SYNTHESIZED; }
  void set_name_id(uint32_t id) override { m_name_id = id; }
  ZRK_OC_ID get_ischema_id() const override { return m_ischema_id; }
  void set_ischema_id(ZRK_OC_ID id) override { m_ischema_id = id; }
  void keep_obsv_name() override;
  VYR_INSTANCE_NAME* get_m_parent() const override;
  VYR_INSTANCE_NAME* get_m_group() const override { return nullptr; }
  VYR_MAP_OF_INSTANCE_NAME* get_m_children() const override { return nullptr; }
  int get_m_count_synthesized_from() const override;
  VYR_INSTANCE_NAME* get_m_syn_from() const override;
  void set_m_parent(VYR_INSTANCE_NAME*) override {}
  void set_m_group(VYR_INSTANCE_NAME*) override {}
  void set_m_children(VYR_MAP_OF_INSTANCE_NAME* children) override;
  void set_m_count_synthesized_from(int count) override;
  void set_m_syn_from(VYR_INSTANCE_NAME* from) override;
  void set_m_schema(VYR_INSTANCE_SCHEMA* schema) override;
  VYR_INSTANCE_NAME* clone_default_name(MEM_SEGMENT* segment) const override;
  std::string& append_synthesized_text(std::string* text) const override;
  using VYR_INSTANCE_NAME::is_auto_match_vlt_xfr;
  virtual bool is_auto_match_vlt_xfr(const VYR_SYN_INSTANCE_NAME* other,
                                     VLT_MATCH_DATA* data) const;
  virtual VYR_SYN_INSTANCE_NAME* dynamic_cast_to_VYR_SYN_INSTANCE_NAME() { return this; }
  virtual const VYR_SYN_INSTANCE_NAME* dynamic_cast_to_VYR_SYN_INSTANCE_NAME() const {
    return this;
  }
  // get_member without the location step.
  virtual VYR_INSTANCE_NAME* create_member(int index);

  // Finding and creating; from may itself be synthesized.
  static VYR_INSTANCE_NAME* find_synthesized_name(VYR_INSTANCE_NAME* from, const std::string& text,
                                                  std::string* buffer, bool numbered);
  static VYR_INSTANCE_NAME* create_synthesized_name(VYR_INSTANCE_NAME* from,
                                                    const std::string& text, bool numbered,
                                                    bool do_search);
  static VYR_INSTANCE_NAME* create_or_reuse_synthesized_name(VYR_INSTANCE_NAME* from,
                                                             const std::string& text,
                                                             bool numbered);
  static VYR_INSTANCE_NAME* create_unique_synthesized_name(VYR_INSTANCE_NAME* from,
                                                           const std::string& text);
  static VYR_INSTANCE_NAME* create_synthesized_name_with_id(VYR_INSTANCE_NAME* from,
                                                            const std::string& text, int id);
  static std::string& get_syn_string_name(VYR_INSTANCE_NAME* from, int id, bool short_path,
                                          std::string* text);
  static std::string get_syn_string_name(VYR_INSTANCE_NAME* from, int id, bool short_path);

  void operator<<(VYR_VLT_SEGMENT& segment);

 protected:
  friend class VYR_AP_INST_NAME_SERVICE;
  friend class VYR_NAME_MGR;
  friend struct VYR_SYN_INSTANCE_NAME_TEST_ACCESS;

  explicit VYR_SYN_INSTANCE_NAME(VYR_NAME_SERVICE* service) : VYR_INSTANCE_NAME(service) {}
  // Numbered, without text: the buffer receives the full text.
  VYR_SYN_INSTANCE_NAME(VYR_INSTANCE_NAME* from, std::string* tmp_buffer);
  VYR_SYN_INSTANCE_NAME(VYR_INSTANCE_NAME* from, const std::string& text,
                        const std::string& full_text, bool numbered);
  VYR_SYN_INSTANCE_NAME(VYR_INSTANCE_NAME* from, const std::string& text, int id,
                        const std::string& full_text);

 private:
  // Original name, synthesized schema of the full text, adjusted flag word.
  void init(VYR_INSTANCE_NAME* original, const std::string& full_text);
  std::string& get_synthesized_id(std::string* text) const;
  std::string& append_synthesized_id(std::string* text) const;

  VYR_INSTANCE_NAME_FLAG m_flag;
  uint32_t m_name_id = 0;
  // The synthesized number; -1 for a name made from a text.
  int32_t m_id = 0;
  uint32_t m_syn_from_id = 0;
  ZRK_OC_ID m_ischema_id;
};

// The probe of lookups by level text: a name of kind 0 whose embedded search schema holds
// the level's identifier.
class VYR_EXPORT VYR_SEARCH_INSTANCE_NAME : public VYR_INSTANCE_NAME {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_SEARCH_INSTANCE_NAME> s_thunk;

  // For reading.
  VYR_SEARCH_INSTANCE_NAME() = default;
  // The search schema of the text, with CASE_SENSITIVE set.
  explicit VYR_SEARCH_INSTANCE_NAME(std::string_view level);
  VYR_SEARCH_INSTANCE_NAME(const VYR_SEARCH_INSTANCE_NAME&) = delete;
  VYR_SEARCH_INSTANCE_NAME& operator=(const VYR_SEARCH_INSTANCE_NAME&) = delete;

  ~VYR_SEARCH_INSTANCE_NAME() override;
  void serialize(VLT_SEGMENT& segment) override;
  const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override;
  void* vlt_this_ptr() override;
  uint32_t get_name_id() const override { return m_name_id; }
  bool set_flag(VYR_INSTANCE_NAME_FLAG flag) override {
    m_flag = flag;
    return true;
  }
  VYR_INSTANCE_NAME_FLAG get_flag() const override { return m_flag; }
  VYR_INSTANCE_NAME_FLAG& get_flag() override { return m_flag; }
  const VYR_INSTANCE_SCHEMA* get_schema() const override { return &m_schema; }
  VYR_INSTANCE_SCHEMA* get_schema() override { return &m_schema; }
  void set_name_id(uint32_t id) override { m_name_id = id; }
  using VYR_INSTANCE_NAME::is_auto_match_vlt_xfr;
  virtual bool is_auto_match_vlt_xfr(const VYR_SEARCH_INSTANCE_NAME* other,
                                     VLT_MATCH_DATA* data) const;

  void operator<<(VYR_VLT_SEGMENT& segment);

 private:
  VYR_INSTANCE_NAME_FLAG m_flag;
  uint32_t m_name_id = 0;
  VYR_SEARCH_INST_SCHEMA m_schema;
};

// ---------------------------------------------------------------------------------------
// Creation from paths

// The path cache: names by the key of their path (every level without its entity part).
// Keys are built in one working string; the names are borrowed.
class VYR_EXPORT VYR_HASH_MAP_OF_INAME {
 public:
  VYR_MEM_OPERATORS
  typedef ZRK_HASH<std::string, VYR_INSTANCE_NAME*> MAP;
  typedef MAP::iterator iterator;
  typedef MAP::NODE value_type;

  VYR_HASH_MAP_OF_INAME();
  VYR_HASH_MAP_OF_INAME(const VYR_HASH_MAP_OF_INAME& other);
  VYR_HASH_MAP_OF_INAME& operator=(const VYR_HASH_MAP_OF_INAME& other);
  ~VYR_HASH_MAP_OF_INAME();

  // Adds the name under the key of the path unless the key is present.
  std::pair<iterator, bool> insert(std::string_view path, VYR_INSTANCE_NAME* name);
  std::pair<iterator, bool> insert(const std::pair<std::string_view, VYR_INSTANCE_NAME*>& entry) {
    return insert(entry.first, entry.second);
  }
  // insert without the position of the entry: true when added.
  bool add(std::string_view path, VYR_INSTANCE_NAME* name);
  // Files the name under the key of the path, replacing any entry.
  void set(std::string_view path, VYR_INSTANCE_NAME* name);
  iterator find(std::string_view path);
  iterator begin() const { return m_map.begin(); }
  iterator end() const { return m_map.end(); }
  uint32_t size() const { return m_map.size(); }
  bool empty() const { return m_map.empty(); }

  // Writes the key of the path: each level without the text up to its first ':' outside
  // brackets, unless the level starts with '\'.
  static void filter_entity_hpath_copy(std::string_view path, std::string* key);

 private:
  MAP m_map;
  std::string m_key;
};

// The text after a synthesized mark: "<name>_<suffix>" with an optional numeric name.
class VYR_EXPORT VYR_SYN_COMP_PARSER {
 public:
  static constexpr size_t npos = std::string_view::npos;

  explicit VYR_SYN_COMP_PARSER(std::string_view text);
  // The number before the last '_' when the text has a '.'; -1 when there is none or it is
  // not a decimal number within the int range.
  int get_synthesized_id() const;
  // The text before the last '_' (the whole text without one).
  std::string_view get_synthesized_name() const;

 private:
  size_t m_dot_pos = npos;
  size_t m_underscore_pos = npos;
  std::string_view m_text;
};

// The argument block of create_name, with working strings that repeated calls reuse.
class VYR_EXPORT VYR_CREATE_NAME_INFO {
 public:
  VYR_MEM_OPERATORS

  VYR_CREATE_NAME_INFO() = default;
  // Without a collection, a root's service gives its instance's collection.
  void init(VYR_SOURCE_COMPONENT_COL* col, VYR_INSTANCE_NAME* root, const std::string* hpath,
            VYR_INSTANCE_NAME_FLAG flags, uint32_t value, bool search_first);

  VYR_INSTANCE_NAME* m_root = nullptr;
  const std::string* m_hpath = nullptr;
  VYR_INSTANCE_NAME_FLAG m_flags;
  uint32_t m_value = 0;
  VYR_SOURCE_COMPONENT_COL* m_col = nullptr;
  VYR_HASH_MAP_OF_INAME* m_cache = nullptr;
  bool m_search_first = false;
  std::string m_prefix;
  std::string m_level;
  std::string m_key;
  std::string m_base;
  std::string m_key2;
  std::string m_syn_text;

 protected:
  VYR_CREATE_NAME_INFO(VYR_SOURCE_COMPONENT_COL* col, VYR_HASH_MAP_OF_INAME* cache)
      : m_col(col), m_cache(cache) {}
  void init(VYR_INSTANCE_NAME* root, const std::string* hpath, VYR_INSTANCE_NAME_FLAG flags,
            uint32_t value, bool search_first);
};
