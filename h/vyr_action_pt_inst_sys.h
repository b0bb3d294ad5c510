// Action-point instances: the root object of one hierarchy database (a section that owns
// the name vector, the two tree ids, the source components, clocks and the type database,
// and a hidden body with the name service and the record caches), the key of the body's
// entity maps, and the compile, simulation and software-build instances.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "lodeasgn/lodeasgn.h"
#include "pyr_files/pyr_files.h"
#include "vyr_asgn_sys.h"
#include "vyr_clock_sys.h"
#include "vyr_export.h"
#include "vyr_gen_enum_flag.h"
#include "vyr_inst_name_sys.h"
#include "vyr_mem_sys.h"
#include "vyr_section_sys.h"
#include "vyr_source_file_sys.h"
#include "vyr_type_sys.h"
#include "vyr_vlt_sys.h"
#include "zrk_hash.h"

class VYR_ACTION_PT_INSTANCE_IMPL;
class VYR_NAME_SERVICE;
class VYR_AP_INST_NAME_SERVICE;
class VYR_NAME_MGR;
class VYR_SOURCE_COMPONENT_COL;
class VYR_READ_CHECKS;
class VYR_COMPONENT_SCHEMA;
class VYR_NAME_INFO_MGR;
class VYR_ISCHEMA_MGR;
class VYR_ASGN_INFO_MGR;
class NUJ_DB_ENTRIES;
class MSG_POST;
class MSG_LOCATION_SCHEMA;
class MEM_SEGMENT;
class ZHN_IP_MUTEX;
class VYR_CHIP;
enum VYR_CHIP_TYPE : uint32_t;
class VYR_DESIGN_UNIT;
class VYR_ENTITY;
class VYR_FILE_DEPENDENCIES;
class VYR_OPTION;
class VYR_SOURCE_FILE_INDEX;
class VYR_SHORT_NAME_DB;
class VYR_WCARD_CACHE;
class ZRK_REGEXP;
class MSG_W;

// Selects the data word of set_data.
enum VYR_AP_INST_DATA : uint32_t { VYR_AP_INST_TREE_ID = 1, VYR_AP_INST_ROOTED_AT_ID = 2 };

// Selects a digest table: 1 post-map, 2 post-fit; any other value is an internal error.
enum VYR_PARTITION_STAGE : uint32_t { VYR_PARTITION_POST_MAP = 1, VYR_PARTITION_POST_FIT = 2 };

// Partition name to digest text.
typedef ZRK_HASH<std::string, std::string, ZRK_STL_STRING_OPS> VYR_PARTITION_MD5_TABLE;
// Old name id to new name id.
typedef ZRK_HASH_LITE<uint32_t, uint32_t> VYR_NAME_ID_MAP;

// ---------------------------------------------------------------------------------------
// Key of the entity maps: (entity name, library name)

class VYR_EXPORT VYR_ENTITY_LIBRARY_PAIR {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_ENTITY_LIBRARY_PAIR> s_thunk;

  VYR_ENTITY_LIBRARY_PAIR() = default;
  VYR_ENTITY_LIBRARY_PAIR(const std::string& entity, const char* library)
      : m_entity(entity), m_lib(library ? library : "") {}
  VYR_ENTITY_LIBRARY_PAIR(const std::string& entity, const std::string& library)
      : m_entity(entity), m_lib(library) {}
  VYR_ENTITY_LIBRARY_PAIR(const VYR_ENTITY_LIBRARY_PAIR& other) = default;
  VYR_ENTITY_LIBRARY_PAIR& operator=(const VYR_ENTITY_LIBRARY_PAIR& other) = default;

  // Stored form: "m_entity", "m_lib".
  void operator<<(VYR_VLT_SEGMENT& segment);
  const VLT_STATIC_THUNK_INFO* operator<<(VLT_MAGIC) const { return &s_thunk; }
  const VLT_STATIC_THUNK_INFO* vlt_thunk_info() const { return &s_thunk; }
  bool is_auto_match_vlt_xfr(const VYR_ENTITY_LIBRARY_PAIR* other, VLT_MATCH_DATA* data) const;

  std::string m_entity;
  std::string m_lib;
};

// Hash h ^= (h << 5) + (h >> 2) + c over the entity's then the library's signed bytes; less
// by unsigned bytes of the entity, then of the library; equal when both strings are.
struct VYR_EXPORT VYR_ENTITY_LIBRARY_STRING_OPS {
  static uint32_t hash(const VYR_ENTITY_LIBRARY_PAIR& key);
  static bool equal(const VYR_ENTITY_LIBRARY_PAIR& a, const VYR_ENTITY_LIBRARY_PAIR& b);
  size_t operator()(const VYR_ENTITY_LIBRARY_PAIR& key) const { return hash(key); }
  bool operator()(const VYR_ENTITY_LIBRARY_PAIR& a, const VYR_ENTITY_LIBRARY_PAIR& b) const;
};

struct VYR_EXPORT VYR_LIBRARY_ENTITY_STRING_EQ {
  bool operator()(const VYR_ENTITY_LIBRARY_PAIR& a, const VYR_ENTITY_LIBRARY_PAIR& b) const {
    return VYR_ENTITY_LIBRARY_STRING_OPS::equal(a, b);
  }
};

// The same with ASCII letters folded to lower case.
struct VYR_EXPORT VYR_LIBRARY_ENTITY_STRING_CI_OPS {
  static uint32_t hash(const VYR_ENTITY_LIBRARY_PAIR& key);
  static bool equal(const VYR_ENTITY_LIBRARY_PAIR& a, const VYR_ENTITY_LIBRARY_PAIR& b);
  size_t operator()(const VYR_ENTITY_LIBRARY_PAIR& key) const { return hash(key); }
  bool operator()(const VYR_ENTITY_LIBRARY_PAIR& a, const VYR_ENTITY_LIBRARY_PAIR& b) const;
};

// The body's entity maps by (entity, library): the first owns the entities.
typedef ZRK_HASH<VYR_ENTITY_LIBRARY_PAIR, VYR_ENTITY*, VYR_ENTITY_LIBRARY_STRING_OPS>
    VYR_ENTITY_LIBRARY_MAP;
typedef ZRK_HASH<VYR_ENTITY_LIBRARY_PAIR, VYR_ENTITY*, VYR_LIBRARY_ENTITY_STRING_CI_OPS>
    VYR_ENTITY_LIBRARY_MAP_CI;

// Walks the case-sensitive entity map in its own order, yielding the entities.
class VYR_EXPORT VYR_MAP_ENTITY_ITERATOR {
 public:
  explicit VYR_MAP_ENTITY_ITERATOR(VYR_ENTITY_LIBRARY_MAP::iterator pos) : m_pos(pos) {}
  VYR_ENTITY* operator*() const { return m_pos->m_value; }
  VYR_MAP_ENTITY_ITERATOR& operator++() {
    ++m_pos;
    return *this;
  }
  bool operator==(const VYR_MAP_ENTITY_ITERATOR& other) const { return m_pos == other.m_pos; }
  bool operator!=(const VYR_MAP_ENTITY_ITERATOR& other) const { return m_pos != other.m_pos; }

 private:
  VYR_ENTITY_LIBRARY_MAP::iterator m_pos;
};

// Entity names: hash h = h * 17 + c over the signed bytes; order by bytes. The _INSENSITIVE
// twin folds ASCII 'A'-'Z' to lower case in the hash, the order and the equality.
struct VYR_EXPORT STL_CASE_SENSITIVE_HASH_COMPARE {
  static uint32_t hash(const std::string& key);
  static bool equal(const std::string& a, const std::string& b) { return a == b; }
  size_t operator()(const std::string& key) const { return hash(key); }
  bool operator()(const std::string& a, const std::string& b) const;
};

struct VYR_EXPORT STL_CASE_INSENSITIVE_HASH_COMPARE {
  static uint32_t hash(const std::string& key);
  static bool equal(const std::string& a, const std::string& b);
  size_t operator()(const std::string& key) const { return hash(key); }
  bool operator()(const std::string& a, const std::string& b) const;
};

typedef std::list<VYR_SOURCE_FILE*, VYR_STL_ALLOCATOR<VYR_SOURCE_FILE*>> VYR_SOURCE_FILE_LIST;
typedef std::list<VYR_DESIGN_UNIT*, VYR_STL_ALLOCATOR<VYR_DESIGN_UNIT*>> VYR_DESIGN_UNIT_LIST;
// Entity name to entity, one entry per name.
typedef ZRK_HASH<std::string, VYR_ENTITY*, STL_CASE_SENSITIVE_HASH_COMPARE> VYR_ENTITY_NAME_MAP;
typedef ZRK_HASH<std::string, VYR_ENTITY*, STL_CASE_INSENSITIVE_HASH_COMPARE>
    VYR_ENTITY_NAME_MAP_CI;
typedef std::vector<VYR_ENTITY*, VYR_STL_ALLOCATOR<VYR_ENTITY*>> VYR_ENTITY_VEC;

// ---------------------------------------------------------------------------------------
// Instance

class VYR_EXPORT VYR_ACTION_PT_INSTANCE : public VYR_SECTION {
 public:
  VYR_MEM_OPERATORS
  static VLT_ABSTRACT_CLASS_THUNK<VYR_ACTION_PT_INSTANCE> s_thunk;

  // Stage of a stored database. 0 (the last successfully compiled stage) and 12 (the most
  // recently updated one) are resolved through the stored files; 20 is none and ends the
  // search order 15, 4, 14, 10, 11.
  enum VLT_FILE_TYPE : uint32_t {
    VLT_LAST_SUCCESSFUL = 0,
    VLT_PARSYNTH = 1,
    VLT_PARSYNTH_MAIN = 2,
    VLT_PREMAP = 3,
    VLT_MAP = 4,
    VLT_RTLV = 5,
    VLT_FNSIM = 6,
    VLT_SGDIFF = 7,
    VLT_FPP = 8,
    VLT_ASM = 9,
    VLT_AE = 10,
    VLT_ELABORATED_HIERARCHY = 11,
    VLT_MOST_RECENT = 12,
    VLT_CMP_BB = 13,
    VLT_MAP_BB = 14,
    VLT_CMP = 15,
    VLT_STA_MAP = 16,
    VLT_STA_CMP = 17,
    VLT_FITTER_POST_OPERATIONS = 18,
    VLT_FITTER_POST_FIT_COMPARISON = 19,
    VLT_NONE = 20
  };

  VYR_ACTION_PT_INSTANCE(const VYR_ACTION_PT_INSTANCE&) = delete;
  VYR_ACTION_PT_INSTANCE& operator=(const VYR_ACTION_PT_INSTANCE&) = delete;

  // Slots of the section.
  ~VYR_ACTION_PT_INSTANCE() override;
  void serialize(VLT_SEGMENT& segment) override;
  const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override;
  void* vlt_this_ptr() override;
  void debug_dump(std::ostream& out) const override;
  VYR_OPTION_TARGET* clone_opt_target(VYR_CLONE_TOOLKIT* toolkit) override = 0;
  // Mark and sweep of a resynchronisation: the context is null or this instance.
  void reset_visited_flag(VYR_ACTION_PT_INSTANCE* context) override;
  void sweep_assignments() override;
  using VYR_SECTION::is_auto_match_vlt_xfr;

  // Slots of the instance.
  virtual bool is_auto_match_vlt_xfr(const VYR_ACTION_PT_INSTANCE* other,
                                     VLT_MATCH_DATA* data) const;
  // The default segment; the name is not used.
  virtual MEM_SEGMENT* create_segment(const std::string& name);
  // Always false.
  virtual bool remove_segment(MEM_SEGMENT* segment);
  virtual bool dbb_complete_successfully() const { return m_cmp_or_sim_complete; }
  virtual void set_completion(bool complete) { m_cmp_or_sim_complete = complete; }
  virtual void set_trees_null();
  virtual void locate_to_report(MSG_POST* message, MSG_LOCATION_SCHEMA* location) const = 0;

  // Names and trees. The effective service is the adopted one when set, else the body's.
  VYR_INAME_VEC* get_name_vector() { return &m_name_vector; }
  VYR_NAME_SERVICE* get_name_service() const;
  // Root name, the path to the rooted-at name and the two tree ids.
  void initialize_name_vector(const std::string& hpath_to_root);
  VYR_INSTANCE_NAME* get_action_pt_tree() { return get_m_action_pt_tree(); }
  const VYR_INSTANCE_NAME* get_action_pt_tree() const { return get_m_action_pt_tree(); }
  VYR_INSTANCE_NAME* get_rooted_at() { return get_m_rooted_at(); }
  const VYR_INSTANCE_NAME* get_rooted_at() const { return get_m_rooted_at(); }
  void set_data(VYR_AP_INST_DATA which, uint32_t value);
  // Tree operations then resolve ids through the other instance's service.
  void adopt_action_pt_tree(VYR_ACTION_PT_INSTANCE* other);
  VYR_INSTANCE_NAME* get_instance_name(const std::string& hpath);
  VYR_INSTANCE_NAME* get_instance_name(const std::string& hpath, bool option, bool verify,
                                       std::string* hpath_out);
  void delete_tree_from_mgr();

  // Accessors and completion.
  VYR_SOURCE_COMPONENT_COL* get_source_components() const { return m_source_comps; }
  VYR_CLOCK_COL* get_clocks() { return &m_clocks; }
  VYR_TYPE_DB* get_type_db() const { return m_type_db; }
  // Replaces the type database by an empty one.
  void create_type_db();
  VYR_SHORT_NAME_DB* get_short_name_db() const { return m_short_name_db; }
  const std::string& get_user_name() const { return m_user_name; }
  const std::string& get_variation_name() const { return m_variation_name; }
  bool complete_successfully() const { return m_cmp_or_sim_complete; }
  // Target pointers of the topmost name's options with an empty target text.
  void begin_establish_target_pointers();
  void end_establish_target_pointers();

  // Source files, in analyze order. The name forms append a new file of the next order.
  VYR_SOURCE_FILE* create_source_file(const std::string& name, VYR_SOURCE_FILE::TYPE type);
  VYR_SOURCE_FILE* create_source_file(const std::string& name, FIO_FILE_TYPE type);
  // A relative path is taken below base_dir and stored relative to it; an existing file of
  // that name and library is returned instead of a new one.
  VYR_SOURCE_FILE* create_source_file(const FIO_PATH& path, FIO_FILE_TYPE type,
                                      const std::string& base_dir, const char* library,
                                      VYR_GEN_ENUM_FLAG<VYR_SOURCE_FILE::FLAG_ENUM> flags);
  // The first file in list order whose stored name is the name ignoring case, or whose
  // file name agrees and which resolves to the same file; an empty library is none.
  VYR_SOURCE_FILE* find_source_file(const std::string& name, const char* library);
  // Takes the file's design units, entities and graph references along.
  void destroy_source_file(VYR_SOURCE_FILE* file);
  VYR_SOURCE_FILE_LIST::iterator destroy_source_file(const VYR_SOURCE_FILE_LIST::iterator& pos);
  // The same files in a new order; analyze orders are kept.
  void reorder_source_files(const VYR_SOURCE_FILE_LIST* new_order);
  size_t size_source_file() const { return m_source_files.size(); }
  VYR_SOURCE_FILE_LIST::iterator begin_source_file() { return m_source_files.begin(); }
  VYR_SOURCE_FILE_LIST::iterator end_source_file() { return m_source_files.end(); }

  // Design units other than entities, in insertion order (owned).
  bool insert_design_unit(VYR_DESIGN_UNIT* unit);
  bool clear_design_units();
  void destroy_design_unit(VYR_DESIGN_UNIT* unit);
  VYR_DESIGN_UNIT* find_design_unit(const std::string& name);
  VYR_DESIGN_UNIT* find_design_unit(const std::string& name, const std::string& library);
  VYR_DESIGN_UNIT_LIST::iterator begin_design_unit() { return m_design_units.begin(); }
  VYR_DESIGN_UNIT_LIST::iterator end_design_unit() { return m_design_units.end(); }
  size_t size_design_unit() const { return m_design_units.size(); }

  // Entities (owned, also those whose key was taken); attached to source components.
  bool insert_entity(VYR_ENTITY* entity);
  void destroy_entity(VYR_ENTITY* entity);
  VYR_ENTITY* find_entity(const std::string& name, bool case_sensitive);
  VYR_ENTITY* find_entity(const std::string& name, bool case_sensitive, const char* library,
                          VYR_ENTITY_VEC* all);
  VYR_MAP_ENTITY_ITERATOR begin_entity();
  VYR_MAP_ENTITY_ITERATOR end_entity();

  // Source components and options.
  void init_source_component_col();
  // Components found for an entity only ignoring case take its exact name.
  void update_source_component_names();
  // The size of results afterwards.
  uint32_t get_all_generated_options(MRV_VARIABLE_TYPE_ENUM type, VYR_ASGN_OPTION_LIST* results,
                                     bool flag);
  // True when every unit and entity answers true; all are asked.
  bool on_dbb_exit();

  // Forwarded to the body.
  VYR_FILE_DEPENDENCIES* get_file_dependencies();
  void remap_name_ids(const VYR_NAME_ID_MAP* old_to_new);
  bool get_partition_md5(VYR_PARTITION_STAGE stage, const char* partition,
                         std::string* digest) const;
  // A partition that has a digest at that stage keeps it.
  void set_partition_md5(VYR_PARTITION_STAGE stage, const char* partition,
                         const std::string& digest);
  void remove_partition_md5(VYR_PARTITION_STAGE stage, const char* partition);
  void clear_partition_md5(VYR_PARTITION_STAGE stage);
  VYR_PARTITION_MD5_TABLE* get_raw_partition_md5(VYR_PARTITION_STAGE stage);
  uint32_t add_component_schema(VYR_COMPONENT_SCHEMA* schema);
  VYR_COMPONENT_SCHEMA* get_component_schema(uint32_t id) const;
  void clear_component_schemas();

  void operator<<(VYR_VLT_SEGMENT& segment);

 protected:
  friend class VYR_ACTION_PT_INSTANCE_IMPL;
  friend class VYR_NAME_SERVICE;
  friend class VYR_AP_INST_NAME_SERVICE;
  friend class VYR_NAME_MGR;

  // For reading: empty vector, no body.
  VYR_ACTION_PT_INSTANCE();
  // The path to the root is not used here (initialize_name_vector builds the tree).
  VYR_ACTION_PT_INSTANCE(const std::string& name, const std::string& user_name,
                         const std::string& variation_name, const std::string& hpath_to_root,
                         MRV_SECTION_TYPE_ENUM type);

  VYR_INSTANCE_NAME* get_m_action_pt_tree() const;
  VYR_INSTANCE_NAME* get_m_rooted_at() const;
  void set_m_action_pt_tree(VYR_INSTANCE_NAME* name);
  void set_m_rooted_at(VYR_INSTANCE_NAME* name);
  void locate_to_report_internal(MSG_POST* message, MSG_LOCATION_SCHEMA* location,
                                 bool compile) const;

  // Library of names, synonyms and record caches (body).
  bool set_iname_library(VYR_INSTANCE_NAME* name, const char* library);
  void get_iname_library(VYR_INSTANCE_NAME* name, std::string* library) const;
  bool add_synonym(VYR_INSTANCE_NAME* src, VYR_INSTANCE_NAME* name);
  bool remove_synonym(VYR_INSTANCE_NAME* src, VYR_INSTANCE_NAME* name);
  bool has_synonyms(const VYR_INSTANCE_NAME* name) const;
  VYR_NAME_ID_VEC* get_internal_synonyms(uint32_t id) const;
  void set_internal_synonyms(uint32_t id, VYR_NAME_ID_VEC* ids);
  bool get_synonyms(const VYR_INSTANCE_NAME* name, VYR_INAME_VEC* synonyms) const;
  bool adopt_synonyms(const VYR_INSTANCE_NAME* from, VYR_INSTANCE_NAME* to);
  VYR_NAME_INFO_MGR* get_name_info_mgr() const;
  VYR_ISCHEMA_MGR* get_ischema_mgr() const;
  VYR_ASGN_INFO_MGR* get_asgn_info_mgr() const;

 private:
  // The first of the entity's components by name (mode 0), or a new one; a component of
  // another spelling without the case-sensitive flag does not serve a case-sensitive entity.
  void attach_entity(VYR_ENTITY* entity);
  void detach_entity(VYR_ENTITY* entity);
  // The file's units leave the list and are deleted; its entities are destroyed.
  void destroy_file_design_units(VYR_SOURCE_FILE* file);
  void delete_source_file(VYR_SOURCE_FILE* file);
  VYR_SOURCE_FILE* append_source_file(VYR_SOURCE_FILE* file);
  int32_t next_analyze_order() const;
  // Deleting entities and the lookup index of files (destructor steps).
  void delete_all_entities();
  void drop_source_file_index();
  // Destructor of a failed read: frees what the instance owns, follows nothing else.
  void discard_half_read();
  // Read check: takes the read entities that no library entry owns.
  static void adopt_unkeyed_entities(VYR_ACTION_PT_INSTANCE* inst, VYR_READ_CHECKS& checks);
  void forget_source_file(VYR_SOURCE_FILE* file);

  // Owned, in analyze order.
  VYR_SOURCE_FILE_LIST m_source_files;
  // Owned, in insertion order.
  VYR_DESIGN_UNIT_LIST m_design_units;
  // Borrowed: the entities live in the body's maps.
  VYR_ENTITY_NAME_MAP m_entities;
  VYR_ENTITY_NAME_MAP_CI m_entities_ci;
  // Owned; null until created.
  VYR_SOURCE_COMPONENT_COL* m_source_comps = nullptr;
  std::string m_variation_name;
  std::string m_user_name;
  VYR_CLOCK_COL m_clocks;
  // Owned.
  VYR_TYPE_DB* m_type_db = nullptr;
  bool m_cmp_or_sim_complete = false;
  // Owned; empty until initialized.
  VYR_SHORT_NAME_DB* m_short_name_db = nullptr;
  uint32_t m_action_pt_tree_id = 0;
  uint32_t m_rooted_at_id = 0;
  // Index = name id; entry 0 stays null. Owns the names.
  VYR_INAME_VEC m_name_vector;
  // Owned.
  VYR_ACTION_PT_INSTANCE_IMPL* m_ap_inst_impl = nullptr;
  // Owned entities whose (name, library) key was taken, so that no map holds them.
  VYR_ENTITY_VEC m_unkeyed_entities;
  // Lookup of files by folded stored name and by file name; not stored, built on demand.
  VYR_SOURCE_FILE_INDEX* m_source_file_index = nullptr;
};

// ---------------------------------------------------------------------------------------
// Concrete instances

// Compile status bits of a compile instance: value n is bit n (taken modulo 32). The tools
// give the other values their meaning; the instance keeps them.
enum CMP_STATUS_ENUM : uint32_t { CMP_STATUS_NEW = 0, CMP_STATUS_DBB_COMPLETE = 3 };

class VYR_CMP_ACTION_PT_INSTANCE_IMPL;

// A compile (section type 25): the chips, the compile status word, flags of the tools and
// the smart action, which lives in the file "smart_action.txt" shared between processes.
class VYR_EXPORT VYR_CMP_ACTION_PT_INSTANCE : public VYR_ACTION_PT_INSTANCE {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_CMP_ACTION_PT_INSTANCE> s_thunk;
  static constexpr MRV_SECTION_TYPE_ENUM SECTION_TYPE = MRV_SECTION_TYPE_COMPILE_INSTANCE;
  typedef std::list<VYR_CHIP*, VYR_STL_ALLOCATOR<VYR_CHIP*>> CHIP_LIST;
  typedef CHIP_LIST::iterator CHIP_ITERATOR;

  // The compile step of the smart action; the file holds the printed name.
  enum SMART_ACTION : uint32_t {
    NONE = 0,
    SOURCE = 1,
    INCR_TAP = 2,
    SGATES = 3,
    MERGE = 4,
    FIT = 5,
    PINTRACER = 6,
    PROBEWATCH = 7,
    FIT_SMART_IO = 8,
    ASM = 9,
    DAT = 10,
    TAN = 11,
    DRC = 12,
    BASEO = 13,
    MIF = 14,
    DONE = 15
  };

  // For reading: status word 0, the daj kind off, smart action SOURCE.
  VYR_CMP_ACTION_PT_INSTANCE();
  VYR_CMP_ACTION_PT_INSTANCE(const std::string& name, const std::string& user_name,
                             const std::string& variation_name, const std::string& hpath_to_root);

  // Constructs, makes the type database and builds the name vector under a name manager of
  // its own; a manager that exists is saved before and restored after. The caller owns it.
  static VYR_CMP_ACTION_PT_INSTANCE* create(const std::string& cap_name,
                                            const std::string& hpath_to_root,
                                            const std::string& user_name,
                                            const std::string& variation_name);
  // Obsolete: always an internal error.
  static VYR_CMP_ACTION_PT_INSTANCE* find(const std::string& name, const std::string& user_name,
                                          const std::string& variation_name);

  ~VYR_CMP_ACTION_PT_INSTANCE() override;
  void serialize(VLT_SEGMENT& segment) override;
  const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override;
  void* vlt_this_ptr() override;
  using VYR_ACTION_PT_INSTANCE::find_option;
  // Own options, then the first subsection of section type 25.
  bool find_option(MRV_VARIABLE_TYPE_ENUM type, VYR_OPTION_LIST* options) const override;
  VYR_OPTION_TARGET* clone_opt_target(VYR_CLONE_TOOLKIT*) override { return nullptr; }
  void debug_dump(std::ostream& out) const override;
  // Mark and sweep of a resynchronisation: the context is null or this instance.
  void reset_visited_flag(VYR_ACTION_PT_INSTANCE* context) override;
  void sweep_assignments() override;
  // Status bit 3.
  bool dbb_complete_successfully() const override {
    return test_compile_status(CMP_STATUS_DBB_COMPLETE);
  }
  void locate_to_report(MSG_POST* message, MSG_LOCATION_SCHEMA* location) const override {
    locate_to_report_internal(message, location, true);
  }
  using VYR_ACTION_PT_INSTANCE::is_auto_match_vlt_xfr;
  virtual bool is_auto_match_vlt_xfr(const VYR_CMP_ACTION_PT_INSTANCE* other,
                                     VLT_MATCH_DATA* data) const;

  // Chips, in creation order. Names compare ignoring case.
  VYR_CHIP* get_chip() const { return m_chips.empty() ? nullptr : m_chips.front(); }
  CHIP_ITERATOR begin_chip() { return m_chips.begin(); }
  CHIP_ITERATOR end_chip() { return m_chips.end(); }
  VYR_CHIP* find_chip(const char* name) const;
  // The chip of that name whatever its type, else a new one with this instance as parent.
  VYR_CHIP* create_chip(const char* name, VYR_CHIP_TYPE type);
  // Deletes the chip; gives the iterator that follows it.
  CHIP_ITERATOR destroy_chip(CHIP_ITERATOR chip);

  // Compile status.
  bool test_compile_status(CMP_STATUS_ENUM status) const {
    return m_compile_flag.test_flag(status);
  }
  void set_compile_status(CMP_STATUS_ENUM status) { m_compile_flag.set_flag(status); }
  void clear_compile_status(CMP_STATUS_ENUM status) { m_compile_flag.clear_flag(status); }
  void reset_compile_status() { m_compile_flag.reset(); }

  bool get_enable_daj() const { return m_enable_daj; }
  void set_enable_daj(bool enable) { m_enable_daj = enable; }
  // Whether the instance, a source component that is not primitive or a chip holds
  // wildcard assignments, into m_has_wildcard_asgns.
  void set_has_wildcard_asgns_helper() { m_has_wildcard_asgns = get_has_wildcard_asgns_helper(); }

  // Smart action. Outside interprocess mode the file is read at the first get and a first
  // set writes nothing; in interprocess mode every get reads it and every set writes it,
  // each under the file's interprocess mutex.
  SMART_ACTION get_smart_action();
  void set_smart_action(SMART_ACTION action);
  // Writes the file whatever the mode: a temporary file renamed over it, so that the file
  // always holds a whole line.
  void write_smart_action();
  // The mutex of the file's path in interprocess mode, else null.
  ZHN_IP_MUTEX* get_interprocess_mutex() const;
  // "ILLEGAL" for a value without a name.
  static const char* smart_action_to_string(SMART_ACTION action);
  // Ignores case; NONE, with a trace, for a name of no step.
  static SMART_ACTION string_to_smart_action(const char* text);

  // Stage databases and the process-wide cache of compile instances. A cached instance
  // belongs to the cache: callers release it with close_vlt or close_vlt_and_clear_cache.
  // The directory arguments are not used: the stored-file name rule alone decides.
  // The cached instance of (name, stage), or null; raises its reference count. A stale one
  // is read again (replaced becomes true).
  static VYR_CMP_ACTION_PT_INSTANCE* read_vlt(const FIO_PATH& dir, const std::string& name,
                                              VLT_FILE_TYPE stage, bool* replaced = nullptr);
  // The same without raising the count of an existing entry.
  static VYR_CMP_ACTION_PT_INSTANCE* get_cached_vlt(const FIO_PATH& dir, const std::string& name,
                                                    VLT_FILE_TYPE stage);
  // The cached instance or null; never reads a stored database.
  static VYR_CMP_ACTION_PT_INSTANCE* get_cached_vlt_no_update(const FIO_PATH& dir,
                                                              const std::string& name,
                                                              VLT_FILE_TYPE stage);
  static bool close_vlt(VYR_CMP_ACTION_PT_INSTANCE** inst, VLT_FILE_TYPE stage,
                        bool delete_if_uncached);
  static bool close_vlt_and_clear_cache(VYR_CMP_ACTION_PT_INSTANCE** inst, VLT_FILE_TYPE stage);
  static bool close_all_cap_inst();
  // Puts an instance that the caller read or built into the cache (the cache owns it then).
  static bool read_atm_postprocess(VYR_CMP_ACTION_PT_INSTANCE* inst, const FIO_PATH& dir,
                                   const std::string& name, VLT_FILE_TYPE stage);
  static bool vlt_exists(const FIO_PATH& dir, const std::string& name, VLT_FILE_TYPE stage);
  static bool delete_vlt(const FIO_PATH& dir, const std::string& name, VLT_FILE_TYPE stage);
  static bool is_up_to_date(VYR_CMP_ACTION_PT_INSTANCE* inst);
  // VLT_NONE when no stored file exists.
  static VLT_FILE_TYPE get_last_successful_compiled_stage(const std::string& name);
  static VLT_FILE_TYPE get_most_recent_updated_stage(const std::string& name);
  // Writes the smart-action file, then this instance to its stored file of the stage.
  bool write_vlt(const FIO_PATH& dir, VLT_FILE_TYPE stage);

  void operator<<(VYR_VLT_SEGMENT& segment);

  // Settings writer: the whole instance into the active revision's settings file, or into an
  // explicitly named one.
  bool write_mrv();
  bool write_wkr(const char* wkr_fullpath);

  // -------------------------------------------------------------------------------------
  // Timegroups and options of duplicated names.
  // Primary option target -> one of its duplicates; a primary with several has several
  // entries.
  typedef std::multimap<VYR_OPTION_TARGET*, VYR_OPTION_TARGET*> DUPLICATE_TARGET_MAP;
  typedef std::set<MRV_VARIABLE_TYPE_ENUM> MRV_VARIABLE_TYPE_SET;
  // Brings the group names below the rooted-at name in line with the timegroup sections
  // (section type 17): mark, create or reuse, members and excludes, sweep, then points the
  // options whose source text names a timegroup at the group. Always true.
  bool process_timegroups();
  // Carries the settings of the copy-to-duplicates variable types from each primary over to
  // its duplicates: copies of the options (appended to created when given) and explicit
  // assignments (flag 8) for duplicates that a wildcard reaching the primary misses.
  void mk_options_for_duplicated_names(const DUPLICATE_TARGET_MAP& dups, VYR_OPTION_LIST* created);

 private:
  void clear_timegroup_visited_flag(std::vector<uint32_t>* ids);
  bool create_timegroup_iname(VYR_SECTION* section, VYR_GROUP_INSTANCE_NAME** group);
  bool process_timegroup_asgn(VYR_GROUP_INSTANCE_NAME* group, VYR_SECTION* section,
                              VYR_ASSIGNMENT* asgn, VYR_INSTANCE_NAME_FLAG flags);
  bool sweep_timegroups(const std::vector<uint32_t>& ids);
  void mv_options_to_timegroups();
  void mv_options_to_timegroups_helper(VYR_SECTION* section);
  struct DUPLICATE_PRIMARY;
  typedef std::vector<DUPLICATE_PRIMARY> DUPLICATE_PRIMARY_VEC;
  void mk_options_for_duplicated_names_and_mrv_types(const MRV_VARIABLE_TYPE_SET& types,
                                                     const DUPLICATE_TARGET_MAP& dups,
                                                     VYR_OPTION_LIST* created);
  void mk_options_for_duplicated_names_and_mrv_types_helper(const MRV_VARIABLE_TYPE_SET& types,
                                                            const DUPLICATE_PRIMARY_VEC& primaries,
                                                            VYR_SOURCE_COMPONENT* component,
                                                            VYR_SECTION* section,
                                                            const DUPLICATE_TARGET_MAP& dups,
                                                            VYR_OPTION_LIST* created);

  // The copy-to-duplicates variable types, built on the first call.
  std::unique_ptr<MRV_VARIABLE_TYPE_SET> m_mrv_variable_types_to_copy_to_duplicates;

 public:
  // -------------------------------------------------------------------------------------

  // Kept for the tools that set them.
  bool m_extract_sgates_only = false;
  bool m_ie = false;
  // Set by set_has_wildcard_asgns_helper.
  bool m_has_wildcard_asgns = false;

  // -------------------------------------------------------------------------------------
  // Wildcard and point-to-point expansion. A pass: pre_process_wildcard (optional), any
  // number of queries and expansions, post_process_wildcard; expand_single_pt_wildcard_asgns
  // ends a pass by itself. Every match goes through the wildcard match cache.
  typedef std::pair<VYR_INSTANCE_NAME*, VYR_ASSIGNMENT*> WCARD_SRC_ASGN_PAIR;
  typedef std::vector<WCARD_SRC_ASGN_PAIR, VYR_STL_ALLOCATOR<WCARD_SRC_ASGN_PAIR>>
      WCARD_SRC_ASGN_VEC;
  // The point-to-point assignments of a type that reach dest from the candidate sources, as
  // (source or null, assignment) in the order found; the first one found for a source wins.
  bool get_pt_to_pt_assignments(MRV_VARIABLE_TYPE_ENUM type, const VYR_INAME_VEC& sources,
                                VYR_INSTANCE_NAME* dest, WCARD_SRC_ASGN_VEC* result);
  // Wildcard assignments of a type whose target reaches dest, once per level; without a
  // vector the walk stops at the first one.
  bool get_dest_wildcard_assignments(MRV_VARIABLE_TYPE_ENUM type, VYR_INSTANCE_NAME* dest,
                                     VYR_ASGN_LIST* found);
  bool dest_has_wildcard_assignments(MRV_VARIABLE_TYPE_ENUM type, VYR_INSTANCE_NAME* dest) {
    return get_dest_wildcard_assignments(type, dest, nullptr);
  }
  bool expand_single_pt_wildcard_asgns();
  bool expand_pt_to_pt_asgns();
  bool pre_process_wildcard();
  // post true posts the stored duplicate warnings, false drops them.
  bool post_process_wildcard(bool post);
  ZRK_REGEXP* get_wildcard_regexp(const std::string& pattern);
  // The open match cache, or null outside a pass.
  VYR_WCARD_CACHE* get_wcard_cache() const { return m_wcard_cache; }
  size_t size_wcard_dup_msgs() const { return m_wcard_dup_msgs.size(); }
  // Empties the open match cache: after a collection its names may be gone and their
  // addresses reused.
  void clear_wcard_cache();

 private:
  typedef std::pair<const VYR_ASSIGNMENT*, const VYR_ASSIGNMENT*> WCARD_ASGN_PAIR;
  struct WCARD_ASGN_PAIR_HASH {
    size_t operator()(const WCARD_ASGN_PAIR& key) const {
      return std::hash<const void*>()(key.first) * 31 + std::hash<const void*>()(key.second);
    }
  };
  // The name and its ancestors up to the top name, the name first.
  typedef VYR_INAME_VEC VYR_INAME_LEVELS;
  // The match cache, made when null.
  VYR_WCARD_CACHE* wcard_cache();
  // The target (source) test of an assignment for a name under a relative root: the
  // pattern or exact-path match, then the same for the name's group.
  bool wcard_target_test(VYR_INSTANCE_NAME* root, VYR_INSTANCE_NAME* name,
                         const VYR_ASSIGNMENT* asgn);
  bool wcard_source_test(VYR_INSTANCE_NAME* root, VYR_INSTANCE_NAME* name,
                         const VYR_ASSIGNMENT* asgn);
  const VYR_INAME_LEVELS& get_iname_levels(VYR_INSTANCE_NAME* name);
  bool expand_pt_to_pt_asgns_helper(VYR_SECTION* section);
  // Drops the stored warnings unposted, the level cache and the match cache.
  void drop_wcard_pass();

  // Owned; null outside a pass.
  VYR_WCARD_CACHE* m_wcard_cache = nullptr;
  // (ignored assignment, earlier assignment) -> owned warning, posted at the end of a pass.
  std::unordered_map<WCARD_ASGN_PAIR, MSG_W*, WCARD_ASGN_PAIR_HASH> m_wcard_dup_msgs;
  std::unordered_map<const VYR_INSTANCE_NAME*, VYR_INAME_LEVELS> m_iname_levels_cache;
  // -------------------------------------------------------------------------------------

 private:
  bool get_has_wildcard_asgns_helper() const;
  // The path of the smart-action file.
  std::string smart_action_path() const;

  // Owned.
  CHIP_LIST m_chips;
  VYR_GEN_ENUM_FLAG<CMP_STATUS_ENUM> m_compile_flag;
  bool m_enable_daj = false;
  // Owned; made by both constructors.
  VYR_CMP_ACTION_PT_INSTANCE_IMPL* m_cap_inst_impl = nullptr;
};

// A simulation (section type 34).
class VYR_EXPORT VYR_SIM_ACTION_PT_INSTANCE : public VYR_ACTION_PT_INSTANCE {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_SIM_ACTION_PT_INSTANCE> s_thunk;
  static constexpr MRV_SECTION_TYPE_ENUM SECTION_TYPE = MRV_SECTION_TYPE_SIMULATION_INSTANCE;

  VYR_SIM_ACTION_PT_INSTANCE();
  VYR_SIM_ACTION_PT_INSTANCE(const std::string& name, const std::string& user_name,
                             const std::string& variation_name, const std::string& hpath_to_root);

  // Simulation databases (not cached; under the simulation file mutex). read_vlt gives a
  // new instance that the caller owns until close_vlt.
  static VYR_SIM_ACTION_PT_INSTANCE* read_vlt(const FIO_PATH& dir, const std::string& name);
  static bool close_vlt(VYR_SIM_ACTION_PT_INSTANCE** inst);
  static bool vlt_exists(const FIO_PATH& dir, const std::string& name);
  static bool delete_vlt(const FIO_PATH& dir, const std::string& name);
  bool write_vlt(const FIO_PATH& dir);

  // Constructs only: no type database, no name vector. The caller owns it.
  static VYR_SIM_ACTION_PT_INSTANCE* create(const std::string& sap_name,
                                            const std::string& hpath_to_root,
                                            const std::string& user_name,
                                            const std::string& variation_name);

  ~VYR_SIM_ACTION_PT_INSTANCE() override;
  void serialize(VLT_SEGMENT& segment) override;
  const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override;
  void* vlt_this_ptr() override;
  using VYR_ACTION_PT_INSTANCE::find_option;
  // Own options, then the first subsection of section type 34.
  bool find_option(MRV_VARIABLE_TYPE_ENUM type, VYR_OPTION_LIST* options) const override;
  VYR_OPTION_TARGET* clone_opt_target(VYR_CLONE_TOOLKIT*) override { return nullptr; }
  void debug_dump(std::ostream& out) const override;
  // Clocks, then the instance.
  void sweep_assignments() override;
  void locate_to_report(MSG_POST* message, MSG_LOCATION_SCHEMA* location) const override {
    locate_to_report_internal(message, location, false);
  }
  using VYR_ACTION_PT_INSTANCE::is_auto_match_vlt_xfr;
  virtual bool is_auto_match_vlt_xfr(const VYR_SIM_ACTION_PT_INSTANCE* other,
                                     VLT_MATCH_DATA* data) const;

  // The simulation database's entries (borrowed, not stored).
  NUJ_DB_ENTRIES* get_sim_db_entries() const { return m_sim_db_entries; }
  void set_sim_db_entries(NUJ_DB_ENTRIES* entries) { m_sim_db_entries = entries; }
  // Settings writer: the whole instance into the active revision's settings file.
  bool write_mrv();

  void operator<<(VYR_VLT_SEGMENT& segment);

 private:
  NUJ_DB_ENTRIES* m_sim_db_entries = nullptr;
};

// A software build (section type 25, as the compile), with the tool settings of the
// previous build.
class VYR_EXPORT VYR_FRM_ACTION_PT_INSTANCE : public VYR_ACTION_PT_INSTANCE {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_FRM_ACTION_PT_INSTANCE> s_thunk;
  static constexpr MRV_SECTION_TYPE_ENUM SECTION_TYPE = MRV_SECTION_TYPE_COMPILE_INSTANCE;

  // For reading: every text empty.
  VYR_FRM_ACTION_PT_INSTANCE();
  // The four command lines start "Invalid".
  VYR_FRM_ACTION_PT_INSTANCE(const std::string& name, const std::string& user_name,
                             const std::string& variation_name, const std::string& hpath_to_root);

  // Software-build databases (not cached, no lock), as the simulation ones.
  static VYR_FRM_ACTION_PT_INSTANCE* read_vlt(const FIO_PATH& dir, const std::string& name);
  static bool close_vlt(VYR_FRM_ACTION_PT_INSTANCE** inst);
  static bool vlt_exists(const FIO_PATH& dir, const std::string& name);
  static bool delete_vlt(const FIO_PATH& dir, const std::string& name);
  bool write_vlt(const FIO_PATH& dir);

  // Constructs only: no type database, no name vector. The caller owns it.
  static VYR_FRM_ACTION_PT_INSTANCE* create(const std::string& fap_name,
                                            const std::string& hpath_to_root,
                                            const std::string& user_name,
                                            const std::string& variation_name);

  ~VYR_FRM_ACTION_PT_INSTANCE() override;
  void serialize(VLT_SEGMENT& segment) override;
  const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override;
  void* vlt_this_ptr() override;
  using VYR_ACTION_PT_INSTANCE::find_option;
  // Own options only.
  bool find_option(MRV_VARIABLE_TYPE_ENUM type, VYR_OPTION_LIST* options) const override {
    return VYR_OPTION_TARGET::find_option(type, options);
  }
  VYR_OPTION_TARGET* clone_opt_target(VYR_CLONE_TOOLKIT*) override { return nullptr; }
  void debug_dump(std::ostream& out) const override;
  void locate_to_report(MSG_POST* message, MSG_LOCATION_SCHEMA* location) const override {
    locate_to_report_internal(message, location, false);
  }
  using VYR_ACTION_PT_INSTANCE::is_auto_match_vlt_xfr;
  virtual bool is_auto_match_vlt_xfr(const VYR_FRM_ACTION_PT_INSTANCE* other,
                                     VLT_MATCH_DATA* data) const;

  void operator<<(VYR_VLT_SEGMENT& segment);
  // Settings writer: the whole instance into the active revision's settings file.
  bool write_mrv();

  // The previous build's settings, kept for the tools.
  bool m_disable_programming_file_generation = false;
  std::string m_prev_processor;
  std::string m_prev_toolset;
  std::string m_prev_byte_order;
  std::string m_prev_output_type;
  std::string m_prev_output_file_name;
  std::string m_prev_c_command_line_options;
  std::string m_prev_cpp_command_line_options;
  std::string m_prev_asm_command_line_options;
  std::string m_prev_link_command_line_options;
  bool m_prev_use_c_preprocessor = false;
};

VYR_VLT_DECLARE_FLAG_WORD(CMP_STATUS_ENUM);
