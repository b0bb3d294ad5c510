// The settings-file glue: the assignment-file manager in use, revision locks, reads of
// imported assignments, variable questions, the parameter keyword map, the variable bit set,
// the settings-file mode and the debug file "vyr.out".
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "lodeasgn/lodeasgn.h"
#include "pyr_files/pyr_files.h"
#include "vyr_export.h"
#include "vyr_mem_sys.h"

class VYR_ASGN_ARGUMENTS;
class VYR_SECTION;

// The library's own assignment-file manager of the settings-file mode.
class VYR_MRV_MANAGER : public MRV_MANAGER {
 public:
  VYR_MEM_OPERATORS
  VYR_MRV_MANAGER() = default;
  ~VYR_MRV_MANAGER() override;
};

// Built at load, destroyed at unload; nothing else uses it.
class VYR_MRV_NOTIFY_TARGET {
 public:
  virtual ~VYR_MRV_NOTIFY_TARGET();
};

// One bit per variable type, in 32-bit words: bit v in word v / 32.
class VYR_VARIABLE_BITSET {
 public:
  VYR_MEM_OPERATORS
  VYR_VARIABLE_BITSET();
  ~VYR_VARIABLE_BITSET();
  VYR_VARIABLE_BITSET(const VYR_VARIABLE_BITSET&) = delete;
  VYR_VARIABLE_BITSET& operator=(const VYR_VARIABLE_BITSET&) = delete;

  static constexpr uint32_t word_count() {
    return (MRV_VARIABLE_TYPE_MRV_MRV_LAST_VARIABLE + 31) / 32;
  }
  void set(MRV_VARIABLE_TYPE_ENUM type);
  bool test(MRV_VARIABLE_TYPE_ENUM type) const;
  const uint32_t* words() const { return m_words; }

 private:
  uint32_t* m_words;
};

// The variables allowed in section type 12, filled on first use (once per process, safe
// between threads).
const VYR_VARIABLE_BITSET& vyr_get_section12_variables();

// The manager in use: the library's own while the settings-file mode is on, else the
// process-wide one. Internal errors without one or without an open project.
MRV_MANAGER* vyr_get_mrv_manager();

// Revision locks: takes the lock only when the revision does not hold one of the kind;
// need_to_unlock tells whether this call took it.
bool vyr_mrv_lock(bool for_read, bool* need_to_unlock, bool report);
void vyr_mrv_unlock(bool for_read, bool need_to_unlock, bool commit);

// Bulk read of the selected kinds of assignments, and the single read of a variable.
void vyr_read_section_assignments(std::vector<MRV_ASSIGNMENT*>* assignments, bool global, bool qob,
                                  bool hib, bool oln, bool uzt, bool include_entity, bool chip,
                                  const char* entity_name);
MRV_ASSIGNMENT* vyr_read_assignment(MRV_VARIABLE_TYPE_ENUM type);

// One assignment under the write lock (taken here unless held); false when the library
// refuses it or when it could not be written at all (no open project, refused lock).
bool vyr_write_assignment(MRV_VARIABLE_TYPE_ENUM type, const char* variable_string,
                          const char* source, const char* target, const char* value,
                          const char* entity_name, const char* section_id,
                          bool is_freeform_assignment, const VYR_ASGN_ARGUMENTS* arguments);
// The component name of the first source component at or above the section; empty without.
void vyr_get_entity_name_of(VYR_SECTION* section, std::string* name);

void vyr_report_mrv_write_error(MRV_REVISION_MANAGER::ERROR_STATUS status, const char* name,
                                const char* source, const char* target, const char* value,
                                const char* entity_name, const char* section_id);

// Settings-file mode.
extern bool vyr_wkr_mode;
extern VYR_MRV_MANAGER* vyr_mrv_manager;
bool vyr_enter_settings_file_mode(bool for_read, const char* path);
bool vyr_leave_settings_file_mode(bool for_read, const char* path, bool ok);
// Gives the path the settings-file extension (added behind any other extension).
void vyr_make_wkr_path(FIO_PATH& path);
// Modification time of a file in nanoseconds since the epoch, 0 when it has no status.
int64_t vyr_file_time(const char* path);

// Variable questions.
bool vyr_test_file_category_any(MRV_VARIABLE_TYPE_ENUM type,
                                MRV_FILE_CATEGORY_TARGET_TYPE_ENUM category);
bool vyr_is_global_variable(MRV_VARIABLE_TYPE_ENUM type, const char* target, const char* source);
MRV_FILE_TYPE_ENUM vyr_get_assignment_file_type(const MRV_ASSIGNMENT* asgn);
MRV_SECTION_TYPE_ENUM vyr_get_assignment_section_type(const MRV_ASSIGNMENT* asgn);
// The default and instance-option sections that any variable of their kind may live in.
bool vyr_is_generic_section_type(MRV_SECTION_TYPE_ENUM s);
const char* vyr_value_type_name(MRV_VALUE_TYPE_ENUM value_type);
void vyr_check_value_type(MRV_VARIABLE_TYPE_ENUM variable, MRV_VALUE_TYPE_ENUM expected,
                          MRV_VALUE_TYPE_ENUM also_allowed);
void vyr_init_section12_variable_bits(VYR_VARIABLE_BITSET* bits);

// Parameter keywords: hash h = h * 17 + c over the bytes with A-Z folded to a-z (c taken as a
// signed value); keys compare without regard to case.
struct VYR_KEYWORD_HASH {
  size_t operator()(const char* text) const;
};
struct VYR_KEYWORD_EQUAL {
  bool operator()(const char* a, const char* b) const;
};
typedef std::unordered_map<const char*, int, VYR_KEYWORD_HASH, VYR_KEYWORD_EQUAL,
                           VYR_STL_ALLOCATOR<std::pair<const char* const, int>>>
    VYR_KEYWORD_MAP;
extern VYR_KEYWORD_MAP* vyr_keyword_map;
void vyr_build_keyword_map();
void vyr_destroy_keyword_map();
VYR_KEYWORD_MAP::const_iterator vyr_find_keyword(const VYR_KEYWORD_MAP* map, const char* keyword);

// Default arguments added to single reads.
typedef std::map<MRV_ARGUMENT_TYPE_ENUM, std::string, std::less<MRV_ARGUMENT_TYPE_ENUM>,
                 VYR_STL_ALLOCATOR<std::pair<const MRV_ARGUMENT_TYPE_ENUM, std::string>>>
    VYR_DEFAULT_ARGUMENTS;
extern VYR_DEFAULT_ARGUMENTS vyr_default_arguments;
void vyr_add_default_arguments(MRV_MGR_INPUT_PARAMETERS* params);

// Writes one line to "vyr.out" when the setting vyr_output_debug_msg is on (read once per
// process; the first call truncates the file); false when the debug file is off.
bool vyr_debug_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Tests: forgets the decision, so that the next call reads the setting again and truncates
// the file as the first call of a process does.
void vyr_debug_printf_reset();
