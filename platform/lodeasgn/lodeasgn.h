// Assignment-file library: the project's settings file, its revision manager and the tables
// of assignment variables. The file format is described in README.md beside this header.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// ---------------------------------------------------------------------------------------
// Enumerations. Every variable and section number is a row of the tables in mrv_tables.cpp;
// the named values below are the ones callers rely on by number.

enum MRV_VARIABLE_TYPE_ENUM : int {
  MRV_VARIABLE_TYPE_NONE = 0,
  MRV_VARIABLE_TYPE_PATH_ENTITY_DISPLAY = 99,
  MRV_VARIABLE_TYPE_PATH_ENTITY_DEFAULT = 100,
  MRV_VARIABLE_TYPE_PIN_SITE = 156,
  MRV_VARIABLE_TYPE_CLIQUE_CLUSTER = 157,
  MRV_VARIABLE_TYPE_CLIQUE_ROW = 158,
  MRV_VARIABLE_TYPE_CLIQUE_COLUMN = 159,
  MRV_VARIABLE_TYPE_CLIQUE_BLOCK = 160,
  MRV_VARIABLE_TYPE_CLIQUE_REGION = 161,
  MRV_VARIABLE_TYPE_CLIQUE_MEMBER = 162,
  MRV_VARIABLE_TYPE_CLIQUE_CHILD = 163,
  MRV_VARIABLE_TYPE_REGION_SITE = 169,
  MRV_VARIABLE_TYPE_CLOCK_PERIOD = 197,
  MRV_VARIABLE_TYPE_CLOCK_DUTY = 201,
  MRV_VARIABLE_TYPE_CLOCK_BASE = 202,
  MRV_VARIABLE_TYPE_CLOCK_INVERT = 203,
  MRV_VARIABLE_TYPE_CLOCK_MULTIPLY = 204,
  MRV_VARIABLE_TYPE_CLOCK_DIVIDE = 205,
  MRV_VARIABLE_TYPE_CLOCK_SHIFT = 206,
  MRV_VARIABLE_TYPE_HDL_PARAM = 303,
  MRV_VARIABLE_TYPE_TOP_DESIGN_UNIT = 311,
  MRV_VARIABLE_TYPE_SYNTH_SEED = 329,
  MRV_VARIABLE_TYPE_CARRY_LINKS = 335,
  MRV_VARIABLE_TYPE_CASCADE_LINKS = 336,
  MRV_VARIABLE_TYPE_HDL_PARAM_FIRST_TYPED = 410,
  MRV_VARIABLE_TYPE_HDL_PARAM_LAST_TYPED = 427,
  MRV_VARIABLE_TYPE_CHIP_PART = 553,
  MRV_VARIABLE_TYPE_TGROUP_MEMBER = 1316,
  MRV_VARIABLE_TYPE_TGROUP_EXCLUDE = 1317,
  // One above the largest variable number: bounds every variable type.
  MRV_VARIABLE_TYPE_MRV_MRV_LAST_VARIABLE = 1318
};

enum MRV_SECTION_TYPE_ENUM : int {
  MRV_SECTION_TYPE_NONE = 0,
  MRV_SECTION_TYPE_GLOBAL = 1,
  MRV_SECTION_TYPE_PROJECT = 2,
  MRV_SECTION_TYPE_SOURCE_FILES = 3,
  MRV_SECTION_TYPE_FLOW_SWITCHES = 6,
  MRV_SECTION_TYPE_CLOCK = 10,
  MRV_SECTION_TYPE_PARAM_DEFAULTS = 11,
  MRV_SECTION_TYPE_OPTION_DEFAULTS = 12,
  MRV_SECTION_TYPE_EXTRA_DEFAULTS = 13,
  MRV_SECTION_TYPE_TIMING_DEFAULTS = 15,
  MRV_SECTION_TYPE_SIM_DEFAULTS = 16,
  MRV_SECTION_TYPE_TIMEGROUP = 17,
  MRV_SECTION_TYPE_BUILD_DEFAULTS = 21,
  MRV_SECTION_TYPE_CHIP = 24,
  MRV_SECTION_TYPE_COMPILE_INSTANCE = 25,
  MRV_SECTION_TYPE_SIMULATION_INSTANCE = 34,
  MRV_SECTION_TYPE_ENTITY_PARAMS = 35,
  MRV_SECTION_TYPE_INSTANCE_OPTIONS = 37,
  MRV_SECTION_TYPE_CLIQUE = 39,
  MRV_SECTION_TYPE_MRV_MRV_LAST_SECTION = 40
};

enum MRV_VALUE_TYPE_ENUM : int {
  MRV_VALUE_TYPE_NONE = 0,
  MRV_VALUE_TYPE_BOOL = 1,
  MRV_VALUE_TYPE_STRING = 2,
  MRV_VALUE_TYPE_FILENAME = 3,
  MRV_VALUE_TYPE_INT = 4,
  MRV_VALUE_TYPE_DOUBLE = 5,
  MRV_VALUE_TYPE_ENUM_VALUE = 6,
  MRV_VALUE_TYPE_TIME = 7,
  MRV_VALUE_TYPE_FREQUENCY = 8,
  MRV_VALUE_TYPE_LOCATION = 9,
  MRV_VALUE_TYPE_NODE = 10
};

enum MRV_RESOLUTION_ENUM : int {
  MRV_RESOLUTION_NONE = 0,
  MRV_RESOLUTION_ABSOLUTE = 1,
  MRV_RESOLUTION_RELATIVE = 2,
  MRV_RESOLUTION_PLACEMENT_GENERIC = 3
};

enum MRV_ARGUMENT_TYPE_ENUM : int {
  MRV_ARGUMENT_TYPE_ORIGIN = 0,
  MRV_ARGUMENT_TYPE_TAG = 1,
  MRV_ARGUMENT_TYPE_GROUP = 2,
  MRV_ARGUMENT_TYPE_NOTE = 3,
  MRV_ARGUMENT_TYPE_RISE = 4,
  MRV_ARGUMENT_TYPE_FALL = 5,
  MRV_ARGUMENT_TYPE_ORDER = 6,
  MRV_ARGUMENT_TYPE_WEIGHT = 7,
  MRV_ARGUMENT_TYPE_LANGUAGE = 8,
  MRV_ARGUMENT_TYPE_LIBRARY = 9,
  MRV_ARGUMENT_TYPE_MODE = 10,
  MRV_ARGUMENT_TYPE_MRV_MRV_LAST_ARGUMENT = 11
};

// The settings file an assignment belongs to (category traits 1 to 5 of a variable).
enum MRV_FILE_TYPE_ENUM : int {
  MRV_FILE_TYPE_NONE = 0,
  MRV_FILE_TYPE_GLOBAL = 1,
  MRV_FILE_TYPE_PROJECT = 2,
  MRV_FILE_TYPE_COMPILER = 3,
  MRV_FILE_TYPE_SIMULATOR = 4,
  MRV_FILE_TYPE_ENTITY = 5
};

// Target kinds of a variable (mrv_test_file_category_target_type).
enum MRV_FILE_CATEGORY_TARGET_TYPE_ENUM : int {
  MRV_FILE_CATEGORY_TARGET_TYPE_NONE = 0,
  MRV_FILE_CATEGORY_TARGET_TYPE_SINGLE = 1,        // one node target
  MRV_FILE_CATEGORY_TARGET_TYPE_POINT_TO_POINT = 2,
  MRV_FILE_CATEGORY_TARGET_TYPE_ALWAYS_NEW = 3,    // every line is an assignment of its own
  MRV_FILE_CATEGORY_TARGET_TYPE_ENTITY = 4,        // may stand in an entity's settings
  MRV_FILE_CATEGORY_TARGET_TYPE_FREEFORM = 5,      // named by its variable string
  MRV_FILE_CATEGORY_TARGET_TYPE_DEFAULT_LIKE = 6,  // a project-wide default
  MRV_FILE_CATEGORY_TARGET_TYPE_GLOBAL = 7,        // may be stored as a global assignment
  MRV_FILE_CATEGORY_TARGET_TYPE_TARGETED = 8,      // with a target it is an instance one
  MRV_FILE_CATEGORY_TARGET_TYPE_MAX = 9
};

// Kinds of named sections (MRV_ASSIGNMENT::test_section_type_of).
enum MRV_CATEGORY_SECTION_TYPE_ENUM : int {
  MRV_CATEGORY_SECTION_TYPE_CHIP = 3,
  MRV_CATEGORY_SECTION_TYPE_CLOCK = 7,
  MRV_CATEGORY_SECTION_TYPE_TIMEGROUP = 8,
  MRV_CATEGORY_SECTION_TYPE_CLIQUE = 9,
  MRV_CATEGORY_SECTION_TYPE_MAX_CATEGORY_SECTION_TYPE = 16
};

enum MRV_VARIABLE_TRAIT_TYPE_ENUM : int {
  MRV_VARIABLE_TRAIT_TYPE_CASE_SENSITIVE = 1,
  MRV_VARIABLE_TRAIT_TYPE_PROJECT_SOURCE_FILE = 3,
  MRV_VARIABLE_TRAIT_TYPE_REVISION_SCOPED = 13,
  MRV_VARIABLE_TRAIT_TYPE_COPY_TO_DUPLICATES = 19,
  MRV_VARIABLE_TRAIT_TYPE_WILDCARDS = 20,
  MRV_VARIABLE_TRAIT_TYPE_FITTER_WILDCARDS = 23,
  MRV_VARIABLE_TRAIT_TYPE_SYNTHESIS_WILDCARDS = 41,
  MRV_VARIABLE_TRAIT_TYPE_MAX = 64
};

// Enumeration values are numbered from 1 in the order of the word table; 0 means none.
typedef int MRV_ENUM_VALUE_ENUM;
// File types of source files, numbered as the file-system layer's FIO_FILE_TYPE.
typedef int32_t MRV_FIO_FILE_TYPE;

// The file-extension type of settings files and their extension.
constexpr int MRV_FILE_EXTENSION_TYPE_SETTINGS = 73;
const char* mrv_settings_file_extension();  // ".vset"

// ---------------------------------------------------------------------------------------
// Variable and section tables.

MRV_VALUE_TYPE_ENUM mrv_get_value_type(MRV_VARIABLE_TYPE_ENUM type);
MRV_RESOLUTION_ENUM mrv_get_resolution(MRV_VARIABLE_TYPE_ENUM type);
// The user name ("" for a number that names no variable).
const char* mrv_get_variable_user_name(MRV_VARIABLE_TYPE_ENUM type);
const char* mrv_variable_type_to_string(MRV_VARIABLE_TYPE_ENUM type);
// The variable of a user name (without regard to case), 0 when none.
MRV_VARIABLE_TYPE_ENUM mrv_user_name_to_variable_type_enum(const char* name);
MRV_VARIABLE_TYPE_ENUM mrv_user_name_to_variable_type(const char* name);
bool mrv_is_variable_type(int type);

MRV_ENUM_VALUE_ENUM mrv_user_string_to_enum_type_enum(const char* text);
const char* mrv_enum_value_to_string(MRV_ENUM_VALUE_ENUM value);
const std::vector<MRV_ENUM_VALUE_ENUM>& mrv_get_variable_enum_value_types(
    MRV_VARIABLE_TYPE_ENUM type, bool all_families, int device_family);

// The section types a variable may stand in, in table order (empty for no variable).
const std::vector<MRV_SECTION_TYPE_ENUM>& mrv_get_variable_section_types(
    MRV_VARIABLE_TYPE_ENUM type);
bool mrv_is_variable_allowed_in_section_type(MRV_VARIABLE_TYPE_ENUM type,
                                             MRV_SECTION_TYPE_ENUM section);
bool mrv_variable_takes_target(MRV_SECTION_TYPE_ENUM section, MRV_VARIABLE_TYPE_ENUM type);
bool mrv_variable_takes_src_dest(MRV_SECTION_TYPE_ENUM section, MRV_VARIABLE_TYPE_ENUM type);
bool mrv_variable_takes_multiple_values(MRV_SECTION_TYPE_ENUM section,
                                        MRV_VARIABLE_TYPE_ENUM type);
// "" for a variable without default.
const char* mrv_get_variable_default_value(MRV_VARIABLE_TYPE_ENUM type,
                                           MRV_SECTION_TYPE_ENUM section, int device_family);
bool mrv_test_variable_trait_of(MRV_VARIABLE_TYPE_ENUM type, int trait);
// Target kind of a variable for an assignment with or without an entity and a section id.
bool mrv_test_file_category_target_type(MRV_VARIABLE_TYPE_ENUM type, int category,
                                        bool with_entity, bool with_section_id);
// Category traits 1 to 4 name the variable's settings file; 5 holds with an entity name for a
// variable that entity settings may hold.
bool mrv_test_category_trait_of(MRV_VARIABLE_TYPE_ENUM type, int trait, bool with_source,
                                bool with_target, bool with_entity, bool with_section_id);

const char* mrv_get_section_name(MRV_SECTION_TYPE_ENUM section);  // "" when none
MRV_SECTION_TYPE_ENUM mrv_section_name_to_section_type(const char* name);
const std::vector<MRV_FILE_TYPE_ENUM>& mrv_get_section_file_types(MRV_SECTION_TYPE_ENUM section);
// 0 none, 1 optional, 2 required: whether a section of the type is named by a section id.
int mrv_get_section_identifier_use(MRV_SECTION_TYPE_ENUM section);
// The named-section kind of a section type, MAX_CATEGORY_SECTION_TYPE when none.
int mrv_get_section_category(MRV_SECTION_TYPE_ENUM section);

const char* mrv_convert_argument_to_string(MRV_ARGUMENT_TYPE_ENUM argument);  // "" when none
// The argument of a name, MRV_ARGUMENT_TYPE_MRV_MRV_LAST_ARGUMENT when none.
MRV_ARGUMENT_TYPE_ENUM mrv_string_to_argument(const char* name);

MRV_FIO_FILE_TYPE mrv_var_type_to_fio_file_type(MRV_VARIABLE_TYPE_ENUM type);  // 0 when none
MRV_VARIABLE_TYPE_ENUM mrv_fio_file_type_to_var_type(MRV_FIO_FILE_TYPE file_type, bool user);

typedef std::vector<MRV_VARIABLE_TYPE_ENUM>::const_iterator MRV_VARIABLE_TYPE_CONST_ITER;
MRV_VARIABLE_TYPE_CONST_ITER mrv_begin_const_iter_for_mrv_variable_type_enum();
MRV_VARIABLE_TYPE_CONST_ITER mrv_end_const_iter_for_mrv_variable_type_enum();

// Whether a value text has the shape of the variable's value type.
bool mrv_value_fits_variable(MRV_VARIABLE_TYPE_ENUM type, const char* value);

// ---------------------------------------------------------------------------------------
// Records.

class MRV_REVISION_MANAGER;

// One assignment of a settings file. Texts are "" when absent, except argument values, which
// are null for an absent argument.
class MRV_ASSIGNMENT {
 public:
  MRV_ASSIGNMENT() = default;
  MRV_ASSIGNMENT(MRV_VARIABLE_TYPE_ENUM type, const char* variable_string, const char* value,
                 const char* source = nullptr, const char* target = nullptr,
                 const char* entity_name = nullptr, const char* section_id = nullptr);

  MRV_VARIABLE_TYPE_ENUM get_type() const { return m_type; }
  // The variable's user name, or the parameter name of a free-form assignment.
  const char* get_variable_string() const { return m_variable_string.c_str(); }
  const char* get_source() const { return m_source.c_str(); }
  const char* get_target() const { return m_target.c_str(); }
  const char* get_entity_name() const { return m_entity.c_str(); }
  const char* get_section_identifier() const { return m_section_id.c_str(); }
  // With canonical set, an on/off or enumeration value in the table's spelling; else as
  // written.
  const char* get_value(bool canonical) const;
  const char* get_unmodified_value(bool canonical) const;
  bool is_default_value() const;
  bool is_freeform() const { return m_freeform; }

  bool does_any_arguments_exist() const { return !m_arguments.empty(); }
  bool does_argument_exist(MRV_ARGUMENT_TYPE_ENUM argument) const;
  std::vector<MRV_ARGUMENT_TYPE_ENUM> get_arguments() const;
  const char* get_argument_value(MRV_ARGUMENT_TYPE_ENUM argument) const;
  // Present with a null text: present without text. False for a bad argument.
  bool set_argument(MRV_ARGUMENT_TYPE_ENUM argument, const char* text);

  bool test_target_type_of(int category) const;
  bool test_category_trait_of(int trait) const;
  bool test_variable_trait_of(int trait) const { return mrv_test_variable_trait_of(m_type, trait); }
  // Whether the assignment names a section of that named-section kind.
  bool test_section_type_of(int category) const;

  // Line of the settings file the assignment was read from (0 for one made in memory).
  int get_line_number() const { return m_line; }

 private:
  friend class MRV_REVISION_MANAGER;
  struct ARGUMENT {
    MRV_ARGUMENT_TYPE_ENUM type;
    bool has_text;
    std::string text;
  };
  MRV_VARIABLE_TYPE_ENUM m_type = MRV_VARIABLE_TYPE_NONE;
  bool m_freeform = false;
  bool m_dirty = false;  // its line must be written anew
  int m_line = 0;
  std::string m_variable_string;
  std::string m_value;
  std::string m_source;
  std::string m_target;
  std::string m_entity;
  std::string m_section_id;
  std::vector<ARGUMENT> m_arguments;  // sorted by type
};

// The request of a lookup or a write. Texts may be null (absent).
class MRV_MGR_INPUT_PARAMETERS {
 public:
  void set_variable_type(MRV_VARIABLE_TYPE_ENUM type) { m_type = type; }
  void set_variable_string(const char* text) { m_variable_string = text ? text : ""; }
  void set_from(const char* text) { m_source = text ? text : ""; }
  void set_to(const char* text) { m_target = text ? text : ""; }
  void set_value_string(const char* text) { m_value = text ? text : ""; }
  void set_entity_name(const char* text) { m_entity = text ? text : ""; }
  void set_section_identifier(const char* text) { m_section_id = text ? text : ""; }
  // False for an argument type outside 0 to 10.
  bool add_argument(MRV_ARGUMENT_TYPE_ENUM argument, const char* text);

  MRV_VARIABLE_TYPE_ENUM get_variable_type() const { return m_type; }
  const std::string& get_variable_string() const { return m_variable_string; }
  const std::string& get_from() const { return m_source; }
  const std::string& get_to() const { return m_target; }
  const std::string& get_value_string() const { return m_value; }
  const std::string& get_entity_name() const { return m_entity; }
  const std::string& get_section_identifier() const { return m_section_id; }
  const std::vector<std::pair<MRV_ARGUMENT_TYPE_ENUM, const char*>> get_arguments() const;

 private:
  MRV_VARIABLE_TYPE_ENUM m_type = MRV_VARIABLE_TYPE_NONE;
  std::string m_variable_string, m_source, m_target, m_value, m_entity, m_section_id;
  std::vector<std::pair<MRV_ARGUMENT_TYPE_ENUM, std::pair<bool, std::string>>> m_arguments;
};

// ---------------------------------------------------------------------------------------
// Revision manager: the active revision's assignments, its locks and its settings file.

class MRV_REVISION_MANAGER {
 public:
  enum ERROR_STATUS {
    OK = 0,
    NO_PROJECT = 1,          // no project is open
    ALREADY_LOCKED = 2,      // a lock of that kind is held already
    LOCKED_ELSEWHERE = 3,    // another thread holds a conflicting lock
    NOT_TAKER = 4,           // the lock belongs to another thread
    READ_ONLY = 5,           // the project was opened read-only
    NOT_READ_LOCKED = 6,     // a read needs the read or the write lock
    NOT_WRITE_LOCKED = 7,    // a write needs the write lock
    UNKNOWN_VARIABLE = 8,    // a variable type no table row has
    LOAD_FAILED = 9,         // the settings file has malformed lines (strict open)
    IO_FAILED = 10,          // the settings file cannot be read or written
    ILLEGAL_FREEFORM = 11,
    BAD_ENTITY = 12,
    BAD_SECTION_ID = 13,
    BAD_TARGET = 14,
    BAD_SOURCE = 15,
    BAD_VALUE = 16,
    ALREADY_OPEN = 17,       // open_project on a manager with an open project
    NO_SUCH_FILE = 18        // missing settings file, not to be created
  };

  MRV_REVISION_MANAGER();
  virtual ~MRV_REVISION_MANAGER();
  MRV_REVISION_MANAGER(const MRV_REVISION_MANAGER&) = delete;
  MRV_REVISION_MANAGER& operator=(const MRV_REVISION_MANAGER&) = delete;

  const char* get_active_revision_name() const { return m_revision.c_str(); }
  // Full path of the active revision's settings file.
  const char* get_active_revision_path() const { return m_path.c_str(); }

  bool is_read_locked() const;
  bool is_write_locked() const;
  // A lock is taken only when none of its kind is held, and released only by its taker (the
  // thread that took it). With wait set, write_lock waits while another thread holds a lock.
  bool read_lock();
  bool write_lock(bool wait);
  bool read_unlock();
  // With defer_commit, changes stay pending for commit_files_to_disk; without it they are
  // committed before the lock is released.
  bool write_unlock(bool defer_commit);

  // Lookups need the read or the write lock of the calling thread.
  MRV_ASSIGNMENT* get_global_assignment_ptr(const MRV_MGR_INPUT_PARAMETERS& request);
  MRV_ASSIGNMENT* get_instance_assignment_ptr(const MRV_MGR_INPUT_PARAMETERS& request);
  // Writes need the write lock. An equal key updates the record in place; null on refusal.
  MRV_ASSIGNMENT* set_global_assignment(const MRV_MGR_INPUT_PARAMETERS& request);
  MRV_ASSIGNMENT* set_instance_assignment(const MRV_MGR_INPUT_PARAMETERS& request);
  MRV_ASSIGNMENT* set_freeform_assignment(const MRV_MGR_INPUT_PARAMETERS& request);

  ERROR_STATUS get_last_error_status() const;
  // The text of the last refusal (file:line for load errors).
  std::string get_last_error_text() const;
  // Every malformed line of the last load, as "file:line: reason".
  std::vector<std::string> get_load_errors() const;
  bool has_uncommitted_changes() const;

  // Validation of one assignment as a write would do it: OK or the refusal with its reason.
  static ERROR_STATUS check_assignment(MRV_VARIABLE_TYPE_ENUM type, bool freeform,
                                       const std::string& name, const std::string& value,
                                       const std::string& source, const std::string& target,
                                       const std::string& entity, const std::string& section_id,
                                       std::string* reason);

 protected:
  struct IMPL;
  std::unique_ptr<IMPL> m_impl;
  std::string m_revision;
  std::string m_path;
  friend class MRV_MANAGER;
};

// Called between writing the temporary file and renaming it over the settings file (tests
// use it to stop a process at that point). Null removes it.
typedef void (*MRV_COMMIT_HOOK)(const char* temporary_path);
MRV_COMMIT_HOOK mrv_set_commit_hook(MRV_COMMIT_HOOK hook);

class MRV_MANAGER : public MRV_REVISION_MANAGER {
 public:
  // Value 2 of the state byte: closing a project with uncommitted changes warns on the
  // debug channel. Set in a new manager.
  static constexpr uint8_t STATE_WARN_UNCOMMITTED_CLOSE = 2;

  MRV_MANAGER();
  ~MRV_MANAGER() override;

  // The process-wide manager: null until init_mrv_manager, which creates it.
  static MRV_MANAGER* get_mrv_manager();
  static MRV_MANAGER* init_mrv_manager();
  static void uninit_mrv_manager();

  bool is_project_open() const { return m_open; }
  const char* get_project_name() const { return m_project.c_str(); }
  const char* get_project_path() const { return m_directory.c_str(); }

  // Opens the project in a directory with the revision's settings file "<revision>.vset"
  // (the revision may also be given as that file's name; empty means the project name).
  //   read_only:         write locks are refused;
  //   load_now:          the file is read here, else at the first lock;
  //   strict:            a malformed line fails the load; else it is reported, kept in the
  //                      file as it is and not loaded;
  //   create_if_missing: a missing file starts empty and is created by the first commit;
  //   keep_backup:       each commit keeps the previous file as "<file>.bak".
  // 0 on success, else an ERROR_STATUS.
  int open_project(const char* directory, const char* project, const char* revision,
                   bool read_only, bool load_now, bool strict, bool create_if_missing,
                   bool keep_backup);
  // Closes the project; with commit set, pending changes are committed first.
  bool close_project(bool commit);

  // Appends every assignment of the active revision (the manager keeps ownership; the
  // pointers stay valid until the project closes). File order, or grouped by variable type
  // with by_variable. Needs a lock of the calling thread.
  bool get_all_assignments(std::vector<MRV_ASSIGNMENT*>* list, bool by_variable);
  // Entity names of the revision's assignments, first-seen order, without repeats (case).
  bool get_list_of_current_entities(std::vector<std::string>* list);

  // Writes the settings file atomically (temporary file, then rename) under the file's
  // interprocess lock. only_if_changed skips an unchanged revision; sync flushes the file
  // and its directory to storage. Needs the write lock of the calling thread.
  bool commit_files_to_disk(bool only_if_changed, bool sync);

  uint8_t get_state() const { return m_state; }
  void set_state_flag(uint8_t flag) { m_state = static_cast<uint8_t>(m_state | flag); }
  void clear_state_flag(uint8_t flag) { m_state = static_cast<uint8_t>(m_state & ~flag); }

 private:
  bool m_open = false;
  std::string m_directory;
  std::string m_project;
  uint8_t m_state = STATE_WARN_UNCOMMITTED_CLOSE;
};
