// Assignment-file library: the project's settings file, its revision manager and the tables
// of assignment variables. The file format is described in README.md beside this header.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "mrv_tables.h"

// ---------------------------------------------------------------------------------------
// Records.

class MRV_REVISION_MANAGER;

// One assignment of a settings file. Texts are "" when absent, except argument values, which
// are null for an absent argument. A record read from a file views its texts in the
// manager's copy of the file; texts set in memory are the record's own.
class MRV_ASSIGNMENT {
 public:
  MRV_ASSIGNMENT() = default;
  MRV_ASSIGNMENT(MRV_VARIABLE_TYPE_ENUM type, const char* variable_string, const char* value,
                 const char* source = nullptr, const char* target = nullptr,
                 const char* entity_name = nullptr, const char* section_id = nullptr);
  MRV_ASSIGNMENT(const MRV_ASSIGNMENT& other);
  MRV_ASSIGNMENT& operator=(const MRV_ASSIGNMENT& other);

  MRV_VARIABLE_TYPE_ENUM get_type() const { return m_type; }
  // The variable's user name, or the parameter name of a free-form assignment.
  const char* get_variable_string() const { return m_text[NAME].data; }
  const char* get_source() const { return m_text[SOURCE].data; }
  const char* get_target() const { return m_text[TARGET].data; }
  const char* get_entity_name() const { return m_text[ENTITY].data; }
  const char* get_section_identifier() const { return m_text[SECTION_ID].data; }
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
  enum FIELD { NAME, VALUE, SOURCE, TARGET, ENTITY, SECTION_ID, FIELDS };
  // A NUL-terminated text and its length.
  struct TEXT {
    const char* data = "";
    uint32_t size = 0;
  };
  struct ARGUMENT {
    MRV_ARGUMENT_TYPE_ENUM type;
    bool has_text;
    std::string text;
  };
  bool has(FIELD f) const { return m_text[f].size != 0; }
  // Views a text that outlives the record (NUL-terminated at data[size]).
  void view_text(FIELD f, const char* data, size_t size) {
    m_text[f].data = data;
    m_text[f].size = static_cast<uint32_t>(size);
  }
  // Copies a text into the record's own storage.
  void set_text(FIELD f, const char* data, size_t size);
  void set_text(FIELD f, const std::string& text) { set_text(f, text.data(), text.size()); }

  MRV_VARIABLE_TYPE_ENUM m_type = MRV_VARIABLE_TYPE_NONE;
  bool m_freeform = false;
  bool m_dirty = false;  // its line must be written anew
  int m_line = 0;
  TEXT m_text[FIELDS];
  std::unique_ptr<std::string[]> m_own;  // the texts set in memory, by field
  std::vector<ARGUMENT> m_arguments;     // sorted by type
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
    NO_PROJECT = 1,        // no project is open
    ALREADY_LOCKED = 2,    // a lock of that kind is held already
    LOCKED_ELSEWHERE = 3,  // another thread holds a conflicting lock
    NOT_TAKER = 4,         // the lock belongs to another thread
    READ_ONLY = 5,         // the project was opened read-only
    NOT_READ_LOCKED = 6,   // a read needs the read or the write lock
    NOT_WRITE_LOCKED = 7,  // a write needs the write lock
    UNKNOWN_VARIABLE = 8,  // a variable type no table row has
    LOAD_FAILED = 9,       // the settings file has malformed lines (strict open)
    IO_FAILED = 10,        // the settings file cannot be read or written
    ILLEGAL_FREEFORM = 11,
    BAD_ENTITY = 12,
    BAD_SECTION_ID = 13,
    BAD_TARGET = 14,
    BAD_SOURCE = 15,
    BAD_VALUE = 16,
    ALREADY_OPEN = 17,  // open_project on a manager with an open project
    NO_SUCH_FILE = 18   // missing settings file, not to be created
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
  int open_project(const char* directory, const char* project, const char* revision, bool read_only,
                   bool load_now, bool strict, bool create_if_missing, bool keep_backup);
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
