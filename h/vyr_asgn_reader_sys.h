// Reading the project's settings into an instance: the search key that matches imported
// assignments against database assignments, and the reader of one entity's settings.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "lodeasgn/lodeasgn.h"
#include "vyr_export.h"
#include "vyr_gen_enum_flag.h"
#include "vyr_mem_sys.h"

class VYR_ASSIGNMENT;
class VYR_ACTION_PT_INSTANCE;
class VYR_SOURCE_COMPONENT;
class VYR_SOURCE_COMPONENT_COL;
class VYR_INSTANCE_NAME;

// ---------------------------------------------------------------------------------------
// Search key: holds either an imported assignment or a database assignment; both kinds
// order by the same fields, so an imported key and a database key compare directly.

class VYR_EXPORT VYR_MRV_SEARCH_KEY {
 public:
  VYR_MEM_OPERATORS
  VYR_MRV_SEARCH_KEY() = default;
  VYR_MRV_SEARCH_KEY(const VYR_MRV_SEARCH_KEY&) = default;
  VYR_MRV_SEARCH_KEY& operator=(const VYR_MRV_SEARCH_KEY&) = default;

  // An imported key.
  void set_assignment(MRV_ASSIGNMENT* asgn);
  // A database key; the instance is passed on to the assignment's getters (may be null).
  void set_vyr_assignment(VYR_ASSIGNMENT* asgn, VYR_ACTION_PT_INSTANCE* inst);
  void set_check_from_netlist_flag(bool on) { m_check_from_netlist = on; }

  bool operator<(const VYR_MRV_SEARCH_KEY& r) const;

  MRV_VARIABLE_TYPE_ENUM get_type() const;
  MRV_SECTION_TYPE_ENUM get_stype() const;
  // Imported: the variable string, source or target; database: the parameter string,
  // source or target.
  std::string* get_variable_string_str(std::string* out) const;
  std::string* get_source_str(std::string* out) const;
  std::string* get_target_str(std::string* out) const;

  static int compare_mrv_string(const char* a, const char* b);

  MRV_ASSIGNMENT* get_mrv_assignment() const { return m_mrv_assignment; }
  VYR_ASSIGNMENT* get_vyr_assignment() const { return m_vyr_assignment; }

 private:
  explicit VYR_MRV_SEARCH_KEY(bool check_from_netlist) : m_check_from_netlist(check_from_netlist) {}
  const char* get_source_str_for_compare() const;
  const char* get_target_str_for_compare() const;
  const char* get_variable_str_for_compare() const;
  static const char* get_mrv_section_identifier(const VYR_MRV_SEARCH_KEY& key);
  static int compare_section_identifier(const VYR_MRV_SEARCH_KEY& l, const VYR_MRV_SEARCH_KEY& r);
  // Internal error "Invalid search key" unless exactly one assignment is set.
  void check_valid() const;

  MRV_ASSIGNMENT* m_mrv_assignment = nullptr;
  VYR_ASSIGNMENT* m_vyr_assignment = nullptr;
  VYR_ACTION_PT_INSTANCE* m_ap_inst = nullptr;
  bool m_check_from_netlist = false;
  // Texts taken once when the key is set, so that comparisons rebuild nothing: the whole
  // key of a database assignment; for an imported one only a section identifier that is
  // not its own (the active revision's name).
  MRV_VARIABLE_TYPE_ENUM m_type = MRV_VARIABLE_TYPE_NONE;
  std::string m_source, m_target, m_section_id, m_variable;
};

struct VYR_MRV_LESS {
  bool operator()(const VYR_MRV_SEARCH_KEY& l, const VYR_MRV_SEARCH_KEY& r) const { return l < r; }
};

// Imported assignments by key; a new entry goes after the equal ones.
typedef std::multimap<VYR_MRV_SEARCH_KEY, MRV_ASSIGNMENT*, VYR_MRV_LESS> VYR_MRV_ASGN_MMAP;

// ---------------------------------------------------------------------------------------
// Entity settings: the settings of one HDL entity read into its source component.

struct VYR_EXPORT VYR_ENTITY_SETTINGS_RECORD {
  VYR_MEM_OPERATORS
  VYR_ENTITY_SETTINGS_RECORD(const char* entity_name, VYR_SOURCE_COMPONENT_COL* source_comps)
      : m_source_comps(source_comps), m_entity_name(entity_name ? entity_name : "") {}

  VYR_SOURCE_COMPONENT* m_component = nullptr;
  VYR_SOURCE_COMPONENT_COL* m_source_comps;
  std::string m_entity_name;
  bool m_created = false;  // this record created the component
  std::string m_source_str, m_target_str, m_scratch_str;
  // A component that existed already is reset before and swept after the read.
  bool m_reset_and_sweep = true;
};

// Reads the entity's settings under the revision's write lock; the component or null (a
// refused lock drops a component created for nothing). selected, when given, holds the
// entity's assignments in file order, as the bulk read would select them.
VYR_EXPORT VYR_SOURCE_COMPONENT* vyr_read_entity_settings(
    VYR_ENTITY_SETTINGS_RECORD* record, const std::vector<MRV_ASSIGNMENT*>* selected = nullptr);
VYR_EXPORT void vyr_create_entity_component(VYR_ENTITY_SETTINGS_RECORD* record);
VYR_EXPORT void vyr_erase_entity_component(VYR_ENTITY_SETTINGS_RECORD* record);
VYR_EXPORT void vyr_index_entity_assignments(const std::vector<MRV_ASSIGNMENT*>* list,
                                             VYR_MRV_ASGN_MMAP* index);
VYR_EXPORT void vyr_match_entity_assignments(VYR_ENTITY_SETTINGS_RECORD* record,
                                             VYR_MRV_ASGN_MMAP* index);
VYR_EXPORT void vyr_apply_entity_assignments(VYR_ENTITY_SETTINGS_RECORD* record,
                                             VYR_MRV_ASGN_MMAP* index);
// Reads the record's arguments into the assignment. Skipped when neither has any: reading
// files the assignment anew in its containers.
VYR_EXPORT void vyr_read_asgn_arguments(VYR_ASSIGNMENT* asgn, const MRV_ASSIGNMENT* record);
// Matches the assignment to one of the records [first, last) of the index filed under its
// key: for a type that is always new, the record of equal value; else the first, whose value
// it takes. The matched record gives its arguments and leaves the index, and the assignment
// is marked visited. Returns whether one matched.
VYR_EXPORT bool vyr_match_asgn_record(VYR_ASSIGNMENT* asgn, VYR_MRV_ASGN_MMAP& index,
                                      VYR_MRV_ASGN_MMAP::iterator first,
                                      VYR_MRV_ASGN_MMAP::iterator last);
// Converts the assignment's source and target into the record's strings.
VYR_EXPORT void vyr_convert_assignment_names(VYR_ENTITY_SETTINGS_RECORD* record,
                                             const MRV_ASSIGNMENT* asgn);
// Over the whole collection of the record.
VYR_EXPORT void vyr_reset_entity_visited_flags(VYR_ENTITY_SETTINGS_RECORD* record);
VYR_EXPORT void vyr_sweep_entity_assignments(VYR_ENTITY_SETTINGS_RECORD* record);

// ---------------------------------------------------------------------------------------
// Resynchronisation: a resync re-reads only chips, clocks, top-level options and the
// defaults sections. Called right after the instance's reset_visited_flag, this marks again
// what is not re-read (source files, the instance's own assignments, every subsection of
// its collections with everything below), so that the sweep keeps it.
VYR_EXPORT void vyr_mark_unread_on_resync(VYR_ACTION_PT_INSTANCE* inst);

// ---------------------------------------------------------------------------------------
// Settings reader: creates a compile, simulation or software-build instance from the active
// revision of the open project, or resynchronises a compile instance. One read per reader.

class VYR_CMP_ACTION_PT_INSTANCE;
class VYR_SIM_ACTION_PT_INSTANCE;
class VYR_FRM_ACTION_PT_INSTANCE;
class VYR_SECTION;
class VYR_ASGN_READER_IMPL;

// Converts a source or target path from the old name syntax in place (":~" becomes ":$", and
// a trailing index moves in front of the last level's '~'); whether it changed anything.
VYR_EXPORT bool convert_old_name_syntax(std::string* path, std::string* buffer);

class VYR_EXPORT VYR_ASGN_READER {
 public:
  VYR_MEM_OPERATORS
  // Flag n is bit n; bit 0 is set by default and selects nothing.
  enum FLAG_ENUM : uint32_t {
    SKIP_IYD_FILES = 1,
    SKIP_UZT_FILES = 2,
    SKIP_HIB_FILES = 3,
    SKIP_OLN_FILES = 4,
    SKIP_VELMORA_FILES = 5,
    SKIP_QOB_FILES = 6,
    SKIP_CHIP_ASSIGNMENTS = 7
  };

  explicit VYR_ASGN_READER(VYR_GEN_ENUM_FLAG<FLAG_ENUM> flags = 1u);
  ~VYR_ASGN_READER();
  VYR_ASGN_READER(const VYR_ASGN_READER&) = delete;
  VYR_ASGN_READER& operator=(const VYR_ASGN_READER&) = delete;

  // Names an explicit settings file; compile reads then run in the settings-file mode.
  void set_wkr(const char* path);
  // The instance stays the caller's; the caller sweeps it afterwards.
  bool resynch_for_smart(VYR_CMP_ACTION_PT_INSTANCE* cap_inst);
  // A new instance owned by the caller, or null (a partly built one is deleted).
  VYR_CMP_ACTION_PT_INSTANCE* read_cap_inst();
  VYR_SIM_ACTION_PT_INSTANCE* read_sap_inst();
  VYR_FRM_ACTION_PT_INSTANCE* read_fap_inst();

 private:
  VYR_ASGN_READER_IMPL* m_impl;
};

class VYR_EXPORT VYR_ASGN_READER_IMPL {
 public:
  VYR_MEM_OPERATORS
  enum READ_MODE : int32_t {
    RESYNCH_CAP_INST = 0,
    READ_CAP_INST = 1,
    READ_SAP_INST = 2,
    READ_FAP_INST = 3
  };

  explicit VYR_ASGN_READER_IMPL(VYR_GEN_ENUM_FLAG<VYR_ASGN_READER::FLAG_ENUM> flags = 1u)
      : m_flag(flags) {}
  VYR_ASGN_READER_IMPL(const VYR_ASGN_READER_IMPL&) = default;
  VYR_ASGN_READER_IMPL& operator=(const VYR_ASGN_READER_IMPL&) = default;

  void set_read_flag(VYR_GEN_ENUM_FLAG<VYR_ASGN_READER::FLAG_ENUM> flags) { m_flag = flags; }
  void set_wkr(const char* path);
  bool resynch_for_smart(VYR_CMP_ACTION_PT_INSTANCE* cap_inst);
  VYR_CMP_ACTION_PT_INSTANCE* read_cap_inst();
  VYR_SIM_ACTION_PT_INSTANCE* read_sap_inst();
  VYR_FRM_ACTION_PT_INSTANCE* read_fap_inst();

 private:
  void check_read_counter();
  VYR_ACTION_PT_INSTANCE* get_ap_inst() const;
  bool is_running_in_ui_mode() const { return true; }
  bool find_hpath_to_root(std::string* hpath_to_root);
  bool read(READ_MODE mode);
  VYR_CMP_ACTION_PT_INSTANCE* read_cap_inst_internal();
  VYR_SIM_ACTION_PT_INSTANCE* read_sap_inst_internal();
  VYR_FRM_ACTION_PT_INSTANCE* read_fap_inst_internal();
  // The compiler, simulator or software-build settings read into the instance.
  bool read_tool_settings(bool hib, bool oln, bool uzt);
  bool read_chip_assignments();
  bool read_file_assignment(MRV_ASSIGNMENT* asgn, int analyze_order);
  bool read_clock_assignment(MRV_ASSIGNMENT* asgn);
  VYR_SECTION* find_assignment_subsection(MRV_ASSIGNMENT* asgn, VYR_SECTION* section);
  bool read_generic_assignment(MRV_ASSIGNMENT* asgn, VYR_SECTION* section);
  VYR_ACTION_PT_INSTANCE* read_generic_ap_inst();
  bool read_entities();
  bool convert_old_format(std::string* path) {
    return convert_old_name_syntax(path, &m_scratch_str);
  }
  bool is_creating() const { return m_read_mode != RESYNCH_CAP_INST; }

  VYR_CMP_ACTION_PT_INSTANCE* m_cap_inst = nullptr;
  VYR_SIM_ACTION_PT_INSTANCE* m_sap_inst = nullptr;
  VYR_FRM_ACTION_PT_INSTANCE* m_fap_inst = nullptr;
  std::string m_scratch_str;
  std::string m_target_str;
  std::string m_value_str;
  VYR_GEN_ENUM_FLAG<VYR_ASGN_READER::FLAG_ENUM> m_flag{1u};
  READ_MODE m_read_mode = RESYNCH_CAP_INST;
  uint32_t m_read_counter = 0;
  bool m_use_wkr = false;
  std::string m_wkr_fullpath;
  // Where the search of the last target path read reached its last level: the text before
  // that level and the name it was searched in.
  VYR_INSTANCE_NAME* m_last_tree = nullptr;
  VYR_INSTANCE_NAME* m_last_parent = nullptr;
  std::string m_last_prefix;
};
