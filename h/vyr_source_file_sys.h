// Source files of a project: name, kind, library and other arguments, digest, place in the
// order of analysis, flags and IP core ids; the file information that carries the HDL front
// end's analyzer; the kind tables; and the library search paths through which relative file
// names are found.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "lodeasgn/lodeasgn.h"
#include "pyr_files/pyr_files.h"
#include "vyr_asgn_sys.h"
#include "vyr_export.h"
#include "vyr_gen_enum_flag.h"
#include "vyr_mem_sys.h"
#include "vyr_vlt_sys.h"

class MOLDU_ANALYZER;
class VYR_CLONE_TOOLKIT;

// ---------------------------------------------------------------------------------------
// File information

class VYR_EXPORT VYR_FILE_INFO {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_FILE_INFO> s_thunk;

  VYR_FILE_INFO() = default;
  explicit VYR_FILE_INFO(MOLDU_ANALYZER* analyzer) : m_analyzer(analyzer) {}
  VYR_FILE_INFO(const VYR_FILE_INFO&) = default;
  VYR_FILE_INFO& operator=(const VYR_FILE_INFO&) = default;

  void set_analyzer(MOLDU_ANALYZER* analyzer) { m_analyzer = analyzer; }
  MOLDU_ANALYZER* get_analyzer() const { return m_analyzer; }
  bool can_analyze() const { return m_analyzer != nullptr; }

  // Stored form: its own object without fields.
  void operator<<(VYR_VLT_SEGMENT& segment);
  const VLT_STATIC_THUNK_INFO* operator<<(VLT_MAGIC) const { return &s_thunk; }
  const VLT_STATIC_THUNK_INFO* vlt_thunk_info() const { return &s_thunk; }
  bool is_auto_match_vlt_xfr(const VYR_FILE_INFO* other, VLT_MATCH_DATA* data) const;

 private:
  MOLDU_ANALYZER* m_analyzer = nullptr;
};

// ---------------------------------------------------------------------------------------
// Source file

class VYR_EXPORT VYR_SOURCE_FILE {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_SOURCE_FILE> s_thunk;

  // The library's file kinds, 1 to 39; 0 is none.
  enum TYPE : int32_t { TYPE_NONE = 0, TYPE_BEGIN = 0, TYPE_LAST = 39, TYPE_END = 40 };
  // Flag n is bit n; the meanings belong to the tools that set them (flag 1 visited, flag 9
  // read from the settings file).
  enum FLAG_ENUM : uint32_t { FLAG_VISITED = 1, FLAG_FROM_SETTINGS = 9 };
  typedef VYR_GEN_ENUM_FLAG<FLAG_ENUM> FLAGS;
  typedef std::vector<uint32_t, VYR_STL_ALLOCATOR<uint32_t>> CORE_ID_VEC;

  // For reading: everything empty or 0, flag word 1.
  VYR_SOURCE_FILE();
  // The file takes the file information; its name is the fullpath of the given name.
  VYR_SOURCE_FILE(const std::string& name, VYR_FILE_INFO* info, TYPE type);
  VYR_SOURCE_FILE(const std::string& name, VYR_FILE_INFO* info, TYPE type, int32_t analyze_order);
  VYR_SOURCE_FILE(const std::string& name, VYR_FILE_INFO* info, FIO_FILE_TYPE type);
  VYR_SOURCE_FILE(const std::string& name, VYR_FILE_INFO* info, FIO_FILE_TYPE type,
                  int32_t analyze_order, FLAGS flags);
  // A copy has its own arguments and, when the original has file information, its own record
  // without analyzer.
  VYR_SOURCE_FILE(const VYR_SOURCE_FILE& other);
  VYR_SOURCE_FILE& operator=(const VYR_SOURCE_FILE& other);
  ~VYR_SOURCE_FILE();

  // Name and kind.
  const std::string& get_unmodified_filename() const { return m_filename; }
  // The name found along the search paths, else the stored name.
  const std::string& get_filename();
  // Writes the file as one assignment of its file type's variable.
  bool write();
  // True and the found name, else false and the stored name.
  bool get_fullpath(std::string& out) const;
  void rename(const std::string& name);
  // Stored names changed in this process (renames and assignments); indexes keyed by stored
  // names rebuild when it moved.
  static uint64_t get_rename_count();
  bool operator==(const std::string& name) const;
  bool operator==(const FIO_PATH& path) const;
  TYPE get_type() const { return fio_type_to_vyr_type(m_fio_type); }
  FIO_FILE_TYPE get_fio_type() const { return m_fio_type; }
  FIO_FILE_TYPE get_fio_user_type() const { return m_fio_user_type; }
  void set_fio_user_type(FIO_FILE_TYPE type);

  // Kind tables.
  static FIO_FILE_TYPE vyr_type_to_fio_type(TYPE type);
  static TYPE fio_type_to_vyr_type(FIO_FILE_TYPE type);
  static TYPE path_to_file_type(const FIO_PATH& path);
  // The extension of the first row of the kind, or null.
  static const char* get_first_extension(TYPE type);
  static bool file_type_is_auto(FIO_FILE_TYPE type) { return type == 0; }
  static bool file_type_is_custom(FIO_FILE_TYPE type) { return type != 0; }

  // File information.
  VYR_FILE_INFO* get_info() const { return m_file_info; }
  void set_info(VYR_FILE_INFO* info);
  void clear_analyzer();

  // Order and date of analysis.
  int32_t get_analyze_order() const { return m_analyze_order; }
  void set_analyze_order(int32_t order) { m_analyze_order = order; }
  void increment_analyze_order() { ++m_analyze_order; }
  void decrement_analyze_order();
  void swap_analyze_order(VYR_SOURCE_FILE* other);
  bool has_lower_analyze_order(const VYR_SOURCE_FILE& other) const;
  bool has_higher_analyze_order(const VYR_SOURCE_FILE& other) const;
  int64_t get_analyze_date() const { return m_analyze_date; }
  void set_analyze_date(int64_t date) { m_analyze_date = date; }

  // Flags.
  void set_flag(FLAG_ENUM flag) { m_flag.set_flag(flag); }
  void clear_flag(FLAG_ENUM flag) { m_flag.clear_flag(flag); }
  bool test_flag(FLAG_ENUM flag) const { return m_flag.test_flag(flag); }
  FLAGS get_flag() const { return m_flag; }
  void adopt_flag(const VYR_SOURCE_FILE& sf);

  // Library and arguments; the library is argument 9.
  void set_library(const char* library);
  const char* get_library() const;
  bool get_argument_value(MRV_ARGUMENT_TYPE_ENUM type, const char** value) const;
  bool add_argument(MRV_ARGUMENT_TYPE_ENUM type, const char* text);
  bool remove_argument(MRV_ARGUMENT_TYPE_ENUM type, const char* text);
  void clear_arguments();
  void read_arguments_from_mrv(const MRV_ASSIGNMENT* record);
  const VYR_ASGN_ARGUMENTS* get_arguments() const { return m_arguments; }

  // Digest and IP core ids.
  void set_md5_digest(const std::string& digest) { m_md5_digest = digest; }
  void get_md5_digest(std::string* buffer) const;
  uint32_t get_trellin_core_id() const { return m_core_id; }
  void set_trellin_core_id(uint32_t id) { m_core_id = id; }
  const CORE_ID_VEC& get_trellin_source_core_ids() const { return m_source_core_ids; }
  void set_trellin_source_core_ids(const CORE_ID_VEC& ids) { m_source_core_ids = ids; }

  uint32_t get_lib_type() const { return m_lib_type; }

  VYR_SOURCE_FILE* clone(VYR_CLONE_TOOLKIT* toolkit) const;
  // "<name> analyze order: <order> ".
  void debug_dump(std::ostream& out) const;

  // Stored form.
  void operator<<(VYR_VLT_SEGMENT& segment);
  const VLT_STATIC_THUNK_INFO* operator<<(VLT_MAGIC) const { return &s_thunk; }
  const VLT_STATIC_THUNK_INFO* vlt_thunk_info() const { return &s_thunk; }
  bool is_auto_match_vlt_xfr(const VYR_SOURCE_FILE* other, VLT_MATCH_DATA* data) const;

 private:
  void init(const std::string& name, VYR_FILE_INFO* info, FIO_FILE_TYPE type, int32_t order,
            FLAGS flags);
  VYR_ASGN_ARGUMENTS* arguments();
  void copy_owned_from(const VYR_SOURCE_FILE& other);

  int64_t m_analyze_date = 0;
  int32_t m_analyze_order = 0;
  std::string m_filename;
  VYR_FILE_INFO* m_file_info = nullptr;
  FLAGS m_flag;
  FIO_FILE_TYPE m_fio_type = 0;
  FIO_FILE_TYPE m_fio_user_type = 0;
  uint32_t m_lib_type = 0;
  std::string m_resolved_name;  // transient, filled by get_filename
  VYR_ASGN_ARGUMENTS* m_arguments = nullptr;
  std::string m_md5_digest;
  uint32_t m_core_id = 0;
  CORE_ID_VEC m_source_core_ids;
};

VYR_VLT_DECLARE_FLAG_WORD(VYR_SOURCE_FILE::FLAG_ENUM);

// The record of a reference to a source file (keys and elements of containers).
VYR_EXPORT extern VLT_THUNK_INFO vyr_source_file_ptr_thunk;

// ---------------------------------------------------------------------------------------
// Library search paths

// Sets the project paths from the second text and the user paths from user ini variable 51
// (empty when it has no value); the first text is not used. True.
VYR_EXPORT bool vyr_init_libraries(const std::string& unused, const std::string& project_paths);
VYR_EXPORT std::vector<FIO_PATH> vyr_get_default_lib_paths();
// The project paths.
VYR_EXPORT std::vector<FIO_PATH> vyr_get_user_lib_paths();
// The file found along the search paths; an empty path when there is none.
VYR_EXPORT FIO_PATH vyr_find_file(const std::string& name);
