// Source files, their file information, the kind tables and the library search paths.
#include "vyr_source_file_sys.h"

#include <atomic>
#include <utility>

#include "pyr_basics/pyr_basics.h"
#include "pyr_settings/pyr_settings.h"
#include "vyr_assert.h"
#include "vyr_opt_target_sys.h"

namespace {

// TYPE to FIO_FILE_TYPE, indexed by TYPE; 0 where a kind has no file-system kind.
const FIO_FILE_TYPE kFioOfType[VYR_SOURCE_FILE::TYPE_END] = {
    0,  153, 29, 2, 0, 5,  17, 3,  6, 7,  10, 39, 38, 27, 28, 30, 1,  53, 55,  56,
    57, 0,   58, 0, 0, 21, 18, 20, 9, 13, 14, 15, 11, 12, 16, 47, 48, 45, 170, 171};

struct EXTENSION_ROW {
  const char* extension;
  VYR_SOURCE_FILE::TYPE type;
};

#define T(n) static_cast<VYR_SOURCE_FILE::TYPE>(n)
// The order of rows matters where an extension or a type occurs more than once. path_to_file_type
// takes the last match, so hox gives 26; get_first_extension takes the first, so type 3 gives txt.
const EXTENSION_ROW kExtensions[] = {
    {"yub", T(1)},  {"sdc", T(37)}, {"urk", T(6)},   {"hox", T(6)},      {"v", T(8)},
    {"pnx", T(28)}, {"jom", T(7)},  {"ruz", T(13)},  {"pruz", T(14)},    {"txt", T(3)},
    {"vhd", T(5)},  {"edf", T(10)}, {"edif", T(10)}, {"hex", T(11)},     {"mif", T(12)},
    {"vec", T(2)},  {"tbl", T(15)}, {"html", T(16)}, {"velmora", T(17)}, {"qob", T(18)},
    {"hib", T(19)}, {"oln", T(20)}, {"uzt", T(21)},  {"iyd", T(22)},     {"msg", T(24)},
    {"sym", T(25)}, {"hox", T(26)}, {"nyl", T(27)},  {"htm", T(16)},     {"rpt", T(3)},
    {"vbs", T(3)},  {"out", T(3)},  {"vhdl", T(5)},  {"verilog", T(8)},  {"vlg", T(8)},
    {"sv", T(9)},   {"c", T(29)},   {"cpp", T(32)},  {"mdl", T(33)},     {"s", T(34)},
    {"asm", T(34)}, {"lib", T(35)}, {"a", T(35)},    {"o", T(36)},       {"lumo", T(38)},
    {"ipx", T(39)},
};
#undef T

// Whether a file was given: a reference may stand for a pointer that was null.
bool is_given(const VYR_SOURCE_FILE* file) { return file != nullptr; }

// Accepts null. The analyzer has to be detached beforehand, for which clear_analyzer exists.
void destroy_info(VYR_FILE_INFO* info) {
  if (!info) return;
  VYR_ASSERT_TEXT(info->get_analyzer() == nullptr, "m_analyzer == NULL");
  delete info;
}

// A setting read once per process for each operation that consults it.
bool relative_path_disabled_for_filename() {
  // The value is fixed by the first call, so a later change of the setting has no effect in the
  // running process.
  static const bool on = cfg_is_on("vyr_disable_relative_path", false);
  return on;
}
bool relative_path_disabled_for_fullpath() {
  static const bool on = cfg_is_on("vyr_disable_relative_path", false);
  return on;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Construction and ownership

VYR_SOURCE_FILE::VYR_SOURCE_FILE() : m_flag(1) {}

VYR_SOURCE_FILE::VYR_SOURCE_FILE(const std::string& name, VYR_FILE_INFO* info, TYPE type) {
  init(name, info, vyr_type_to_fio_type(type), 0, 1);
}

VYR_SOURCE_FILE::VYR_SOURCE_FILE(const std::string& name, VYR_FILE_INFO* info, TYPE type,
                                 int32_t analyze_order) {
  init(name, info, vyr_type_to_fio_type(type), analyze_order, 1);
}

VYR_SOURCE_FILE::VYR_SOURCE_FILE(const std::string& name, VYR_FILE_INFO* info, FIO_FILE_TYPE type) {
  init(name, info, type, 0, 1);
}

VYR_SOURCE_FILE::VYR_SOURCE_FILE(const std::string& name, VYR_FILE_INFO* info, FIO_FILE_TYPE type,
                                 int32_t analyze_order, FLAGS flags) {
  init(name, info, type, analyze_order, flags);
}

// The object takes over info, which its destructor deletes, so the caller must not free it or hand
// it to a second file.
void VYR_SOURCE_FILE::init(const std::string& name, VYR_FILE_INFO* info, FIO_FILE_TYPE type,
                           int32_t order, FLAGS flags) {
  m_filename = FIO_PATH(name).fullpath();
  m_file_info = info;
  m_fio_type = type;
  m_analyze_order = order;
  m_flag = flags;
}

VYR_SOURCE_FILE::VYR_SOURCE_FILE(const VYR_SOURCE_FILE& other)
    : m_analyze_date(other.m_analyze_date),
      m_analyze_order(other.m_analyze_order),
      m_filename(other.m_filename),
      m_flag(other.m_flag),
      m_fio_type(other.m_fio_type),
      m_fio_user_type(other.m_fio_user_type),
      m_lib_type(other.m_lib_type),
      m_resolved_name(other.m_resolved_name),
      m_md5_digest(other.m_md5_digest),
      m_core_id(other.m_core_id),
      m_source_core_ids(other.m_source_core_ids) {
  // The file information and the arguments are missing from the list above because copying the
  // pointers would make both objects delete the same records.
  copy_owned_from(other);
}

namespace {
std::atomic<uint64_t> g_rename_count{0};
}

// The count covers all files of the process and rises with rename and with assignment, the
// operations here that can change the name of an existing object. Two equal readings mean that
// neither ran in between; constructing a file does not count.
uint64_t VYR_SOURCE_FILE::get_rename_count() { return g_rename_count.load(); }

VYR_SOURCE_FILE& VYR_SOURCE_FILE::operator=(const VYR_SOURCE_FILE& other) {
  if (this == &other) return *this;
  ++g_rename_count;
  // All copying happens before this object changes, so an exception here leaves its members as
  // they were. After the swaps the temporary holds the former records and destroys them on return,
  // which requires the former file information to have no analyzer.
  VYR_SOURCE_FILE copy(other);
  std::swap(m_analyze_date, copy.m_analyze_date);
  std::swap(m_analyze_order, copy.m_analyze_order);
  m_filename.swap(copy.m_filename);
  std::swap(m_file_info, copy.m_file_info);
  std::swap(m_flag, copy.m_flag);
  std::swap(m_fio_type, copy.m_fio_type);
  std::swap(m_fio_user_type, copy.m_fio_user_type);
  std::swap(m_lib_type, copy.m_lib_type);
  m_resolved_name.swap(copy.m_resolved_name);
  std::swap(m_arguments, copy.m_arguments);
  m_md5_digest.swap(copy.m_md5_digest);
  std::swap(m_core_id, copy.m_core_id);
  m_source_core_ids.swap(copy.m_source_core_ids);
  return *this;
}

// The copy owns its records: its own arguments, and new file information without analyzer
// when the original has file information.
void VYR_SOURCE_FILE::copy_owned_from(const VYR_SOURCE_FILE& other) {
  m_file_info = other.m_file_info ? new VYR_FILE_INFO() : nullptr;
  m_arguments = nullptr;
  if (!other.m_arguments) return;
  m_arguments = new VYR_ASGN_ARGUMENTS();
  for (int type = 0; type < MRV_ARGUMENT_TYPE_MRV_MRV_LAST_ARGUMENT; ++type) {
    const char* text = nullptr;
    MRV_ARGUMENT_TYPE_ENUM argument = static_cast<MRV_ARGUMENT_TYPE_ENUM>(type);
    // Types without a value are skipped, so the copy gets no entries the original lacks. One text
    // is taken per type.
    if (other.m_arguments->get_argument_value(argument, &text))
      m_arguments->add_argument(argument, text);
  }
}

VYR_SOURCE_FILE::~VYR_SOURCE_FILE() {
  destroy_info(m_file_info);
  delete m_arguments;
}

// ---------------------------------------------------------------------------------------
// Name and kind

const std::string& VYR_SOURCE_FILE::get_filename() {
  // An absolute name is returned without a search, as is any name when relative paths are
  // disabled.
  if (relative_path_disabled_for_filename() || FIO_PATH(m_filename).absolute()) return m_filename;
  FIO_PATH found = gen_find_file(m_filename);
  std::string full = found.fullpath();
  if (full.empty()) return m_filename;
  // The method returns a reference, so the path found must outlive the call. The next successful
  // search overwrites it, which matters to callers that keep the reference.
  m_resolved_name = full;
  return m_resolved_name;
}

// Fills out in every case; the result tells whether the search found the file or the stored name
// was used. Unlike get_filename, it searches for absolute names too and keeps nothing in the
// object.
bool VYR_SOURCE_FILE::get_fullpath(std::string& out) const {
  if (!relative_path_disabled_for_fullpath()) {
    std::string full = gen_find_file(m_filename).fullpath();
    if (!full.empty()) {
      out = full;
      return true;
    }
  }
  out = m_filename;
  return false;
}

// The digest, the analysis date and the kind stay as they were. The resolved name needs no reset,
// since get_filename sets it anew before returning it.
void VYR_SOURCE_FILE::rename(const std::string& name) {
  m_filename = FIO_PATH(name).fullpath();
  ++g_rename_count;
}

bool VYR_SOURCE_FILE::operator==(const std::string& name) const {
  return FIO_PATH(m_filename) == FIO_PATH(name);
}

// Compares full path text without regard to case, against the stored name and not against a path
// found by searching. The overload for strings leaves the comparison to FIO_PATH instead.
bool VYR_SOURCE_FILE::operator==(const FIO_PATH& path) const {
  return gen_stricmp(path.fullpath().c_str(), m_filename.c_str()) == 0;
}

// A changed user kind makes the earlier analysis obsolete, so its date goes back to 0 and no
// analyzer may be attached. Passing 0 withdraws the user kind but keeps the effective one: after 5
// and then 0, m_fio_user_type is 0 and m_fio_type is still 5.
void VYR_SOURCE_FILE::set_fio_user_type(FIO_FILE_TYPE type) {
  if (type != m_fio_user_type) {
    m_analyze_date = 0;
    if (m_file_info)
      VYR_ASSERT_TEXT(m_file_info->get_analyzer() == nullptr,
                      "m_file_info->get_analyzer() == NULL");
  }
  m_fio_user_type = type;
  if (type != 0) m_fio_type = type;
}

FIO_FILE_TYPE VYR_SOURCE_FILE::vyr_type_to_fio_type(TYPE type) {
  // Keeps the index within the table. Types outside the range get 0, like those that have no kind.
  if (type < TYPE_BEGIN || type >= TYPE_END) return 0;
  return kFioOfType[type];
}

VYR_SOURCE_FILE::TYPE VYR_SOURCE_FILE::fio_type_to_vyr_type(FIO_FILE_TYPE type) {
  // Must come before the loop: several types have 0 in the table, and the search would stop at
  // TYPE 4 instead of reporting none.
  if (type == 0) return TYPE_NONE;
  // 14 is the kind of TYPE 30 and of TYPE 32; it converts back to 32.
  if (type == 14) return static_cast<TYPE>(32);
  for (int t = 1; t < TYPE_END; ++t)
    if (kFioOfType[t] == type) return static_cast<TYPE>(t);
  return TYPE_NONE;
}

// Ignores case and runs through all rows without stopping, so the last matching row decides. A
// missing or unknown extension gives TYPE_NONE.
VYR_SOURCE_FILE::TYPE VYR_SOURCE_FILE::path_to_file_type(const FIO_PATH& path) {
  std::string extension = path.extension();
  if (extension.empty()) return TYPE_NONE;
  TYPE found = TYPE_NONE;
  for (const EXTENSION_ROW& row : kExtensions)
    if (gen_stricmp(row.extension, extension.c_str()) == 0) found = row.type;
  return found;
}

// Type 16 gives "html", whose row precedes "htm". A type without a row, such as 4, gives null, so
// callers must test the result.
const char* VYR_SOURCE_FILE::get_first_extension(TYPE type) {
  for (const EXTENSION_ROW& row : kExtensions)
    if (row.type == type) return row.extension;
  return nullptr;
}

// ---------------------------------------------------------------------------------------
// File information

void VYR_SOURCE_FILE::set_info(VYR_FILE_INFO* info) {
  // Passing the current pointer again must do nothing, otherwise the record would be deleted and
  // then stored. Any other pointer, null included, replaces the old record, and this object owns
  // the new one.
  if (info == m_file_info) return;
  destroy_info(m_file_info);
  m_file_info = info;
}

// Call this before the file is destroyed, cloned, assigned to or given other information, because
// those paths assert that no analyzer is attached.
void VYR_SOURCE_FILE::clear_analyzer() {
  if (m_file_info) m_file_info->set_analyzer(nullptr);
}

// ---------------------------------------------------------------------------------------
// Order of analysis and flags

void VYR_SOURCE_FILE::decrement_analyze_order() {
  // An order of 0 stays 0.
  if (m_analyze_order > 0) --m_analyze_order;
}

void VYR_SOURCE_FILE::swap_analyze_order(VYR_SOURCE_FILE* other) {
  VYR_ASSERT_TEXT(other != nullptr, "other != 0");
  std::swap(m_analyze_order, other->m_analyze_order);
}

// Files with equal order are neither lower nor higher than each other, so the comparison is strict
// and can serve for sorting.
bool VYR_SOURCE_FILE::has_lower_analyze_order(const VYR_SOURCE_FILE& other) const {
  VYR_ASSERT_TEXT(is_given(&other), "&other != 0");
  return m_analyze_order < other.m_analyze_order;
}

bool VYR_SOURCE_FILE::has_higher_analyze_order(const VYR_SOURCE_FILE& other) const {
  VYR_ASSERT_TEXT(is_given(&other), "&other != 0");
  return m_analyze_order > other.m_analyze_order;
}

void VYR_SOURCE_FILE::adopt_flag(const VYR_SOURCE_FILE& sf) {
  VYR_ASSERT_TEXT(&sf != this, "&sf != this");
  // Replaces the whole flag word; flags set here but not in sf are lost.
  m_flag = sf.m_flag;
}

// ---------------------------------------------------------------------------------------
// Library and arguments

VYR_ASGN_ARGUMENTS* VYR_SOURCE_FILE::arguments() {
  // Created on first use. Methods that just read or remove test m_arguments themselves, so that
  // asking a question does not create an empty record.
  if (!m_arguments) m_arguments = new VYR_ASGN_ARGUMENTS();
  return m_arguments;
}

void VYR_SOURCE_FILE::set_library(const char* library) {
  // Null and the empty string both mean no library, and they remove the argument instead of
  // storing an empty one.
  if (library && *library) {
    arguments()->add_argument(MRV_ARGUMENT_TYPE_LIBRARY, library);
    return;
  }
  if (m_arguments) m_arguments->remove_argument(MRV_ARGUMENT_TYPE_LIBRARY, nullptr);
}

const char* VYR_SOURCE_FILE::get_library() const {
  const char* text = nullptr;
  if (!m_arguments || !m_arguments->get_argument_value(MRV_ARGUMENT_TYPE_LIBRARY, &text))
    return nullptr;
  // Null means that there is no library argument, while an empty string means that one exists
  // without text. Callers can tell the two apart.
  return text ? text : "";
}

bool VYR_SOURCE_FILE::get_argument_value(MRV_ARGUMENT_TYPE_ENUM type, const char** value) const {
  // Without an argument record value is left untouched; with a record that lacks the type it
  // becomes null. The result should be checked before value is used.
  if (!m_arguments) return false;
  *value = nullptr;
  const char* text = nullptr;
  if (!m_arguments->get_argument_value(type, &text)) return false;
  *value = text ? text : "";
  return true;
}

bool VYR_SOURCE_FILE::add_argument(MRV_ARGUMENT_TYPE_ENUM type, const char* text) {
  return arguments()->add_argument(type, text);
}

bool VYR_SOURCE_FILE::remove_argument(MRV_ARGUMENT_TYPE_ENUM type, const char* text) {
  return m_arguments ? m_arguments->remove_argument(type, text) : false;
}

void VYR_SOURCE_FILE::clear_arguments() {
  if (m_arguments) m_arguments->clear_arguments();
}

void VYR_SOURCE_FILE::read_arguments_from_mrv(const MRV_ASSIGNMENT* record) {
  if (record && record->does_any_arguments_exist()) {
    arguments()->read_arguments_from_mrv(record);
    return;
  }
  // A record that is null or has no arguments drops what was held before. The null pointer lets
  // arguments() start afresh.
  delete m_arguments;
  m_arguments = nullptr;
}

// ---------------------------------------------------------------------------------------
// Digest, clone, dump

void VYR_SOURCE_FILE::get_md5_digest(std::string* buffer) const {
  VYR_ASSERT_TEXT(buffer != nullptr, "buffer != 0");
  *buffer = m_md5_digest;
}

// Carries over the name, kinds, order, flags, analysis date and digest. Arguments, library type
// and core ids are not copied, unlike in the copy constructor.
VYR_SOURCE_FILE* VYR_SOURCE_FILE::clone(VYR_CLONE_TOOLKIT* toolkit) const {
  if (m_file_info)
    VYR_ASSERT_TEXT(m_file_info->get_analyzer() == nullptr, "m_file_info->get_analyzer() == NULL");
  // The clone gets blank information of its own, because sharing the pointer would lead to two
  // deletions.
  VYR_FILE_INFO* info = m_file_info ? new VYR_FILE_INFO() : nullptr;
  VYR_SOURCE_FILE* copy =
      new VYR_SOURCE_FILE(m_filename, info, m_fio_type, m_analyze_order, m_flag);
  copy->m_fio_type = m_fio_type;
  copy->m_fio_user_type = m_fio_user_type;
  copy->m_analyze_date = m_analyze_date;
  copy->m_md5_digest = m_md5_digest;
  // The toolkit is optional; with one, the pair of original and copy is reported to it.
  if (toolkit) toolkit->add_cloned_source_file(this, copy);
  return copy;
}

void VYR_SOURCE_FILE::debug_dump(std::ostream& out) const {
  out << m_filename << " analyze order: " << m_analyze_order << " ";
}

// ---------------------------------------------------------------------------------------
// Library search paths

bool vyr_init_libraries(const std::string&, const std::string& project_paths) {
  gen_set_project_library_paths(project_paths.c_str());
  std::string user;
  // Without a configured value the string stays empty and is still passed on, so the user paths
  // are set on each call.
  if (cfg_does_user_ini_variable_have_value(51)) user = cfg_get_user_ini_value(51);
  gen_set_user_library_paths(user.c_str());
  return true;
}

std::vector<FIO_PATH> vyr_get_default_lib_paths() { return gen_get_default_lib_fio_paths(); }

std::vector<FIO_PATH> vyr_get_user_lib_paths() { return gen_project_lib_fio_paths(); }

// Uses the same search as get_filename and get_fullpath, but without their fallback to the stored
// name.
FIO_PATH vyr_find_file(const std::string& name) { return gen_find_file(name); }
