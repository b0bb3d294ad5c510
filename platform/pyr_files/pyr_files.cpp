/*
 * Takes paths apart as text and asks the system about files. FIO_PATH stores only the text it was
 * given: each query works on it afresh, and simplifying or making it absolute is left to the
 * basics helpers. FIO_FILE_SYSTEM passes the text to POSIX calls unsimplified and reports failure
 * as false. The file kind is looked up from the extension alone, without opening the file.
 */
#include "pyr_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "pyr_basics/pyr_basics.h"

namespace fs = std::filesystem;

namespace {
std::vector<std::string> split_levels(const std::string& text) { return gen_split_text(text, '/'); }
}  // namespace

std::string FIO_PATH::fullpath() const { return gen_simplify_path(m_text); }

std::string FIO_PATH::absolute_fullpath() const { return gen_absolute_path(m_text); }

void FIO_PATH::become_simplified() { m_text = gen_simplify_path(m_text); }

std::string FIO_PATH::get_directory() const {
  size_t slash = m_text.rfind('/');
  if (slash == std::string::npos) return std::string();
  // The root slash is kept: cutting "/a" at position 0 would give an empty string, which means no
  // directory.
  return slash == 0 ? "/" : m_text.substr(0, slash);
}

std::string FIO_PATH::get_filename() const {
  size_t slash = m_text.rfind('/');
  return slash == std::string::npos ? m_text : m_text.substr(slash + 1);
}

void FIO_PATH::cd(const std::string& dir) {
  if (!dir.empty() && dir[0] == '/')
    m_text = dir;
  else if (!dir.empty())
    m_text = m_text.empty() || m_text.back() == '/' ? m_text + dir : m_text + "/" + dir;
  // The closing slash lets a following set_filename add a name; without it the directory just
  // entered would be replaced. An empty path with an empty dir stays empty, as a lone slash would
  // mean the root.
  if (!m_text.empty() && m_text.back() != '/') m_text += '/';
}

void FIO_PATH::set_filename(const std::string& name) {
  size_t slash = m_text.rfind('/');
  m_text = slash == std::string::npos ? name : m_text.substr(0, slash + 1) + name;
}

std::string FIO_PATH::get_relative_to(const std::string& base) const {
  std::string self = absolute_fullpath();
  std::string from = gen_absolute_path(base.empty() ? std::string(".") : base);
  // Works on the text alone: "/p/a/x.v" from "/p/b" gives "../a/x.v". The result is empty when no
  // relative form exists, and then the absolute path is returned.
  std::string relative = fs::path(self).lexically_relative(from).string();
  return relative.empty() ? self : relative;
}

int FIO_PATH::levels() const { return static_cast<int>(split_levels(m_text).size()); }

std::string FIO_PATH::level(int index) const {
  // The text is split again on each call, so a loop over all levels does one split per step.
  std::vector<std::string> parts = split_levels(m_text);
  if (index < 0 || index >= static_cast<int>(parts.size())) return std::string();
  return parts[static_cast<size_t>(index)];
}

bool FIO_PATH::legal(int index) const {
  std::vector<std::string> parts = split_levels(m_text);
  if (index < 0 || index >= static_cast<int>(parts.size())) return false;
  size_t n = parts[static_cast<size_t>(index)].size();
  return n >= 1 && n <= 255;
}

std::string FIO_PATH::extension() const {
  size_t slash = m_text.rfind('/');
  size_t start = slash == std::string::npos ? 0 : slash + 1;
  // The search covers the whole text, so the dot may belong to a directory: in "a.d/b" it is at 1
  // while the name starts at 4, and the test below rejects it.
  size_t dot = m_text.rfind('.');
  // A leading dot names a hidden file, not an extension.
  if (dot == std::string::npos || dot <= start) return std::string();
  return m_text.substr(dot + 1);
}

FIO_PATH FIO_PATH::no_extension() const {
  std::string ext = extension();
  // A name ending in a dot, such as "b.", has an empty extension and comes back with its dot.
  if (ext.empty()) return *this;
  // The extra 1 is the dot: "a/b.v" keeps 5 - 1 - 1 = 3 characters, "a/b".
  return FIO_PATH(m_text.substr(0, m_text.size() - ext.size() - 1));
}

int FIO_PATH::os_specific_comparison(const char* a, const char* b) { return gen_strcmp(a, b); }

bool FIO_FILE_SYSTEM::exists(const FIO_PATH& path) {
  struct stat st;
  // stat follows symbolic links, so a link whose target is gone counts as missing. Directories
  // count as existing.
  return !path.empty() && ::stat(path.text().c_str(), &st) == 0;
}

bool FIO_FILE_SYSTEM::status(const FIO_PATH& path, FIO_STAT* out) {
  struct stat st;
  if (path.empty() || ::stat(path.text().c_str(), &st) != 0) return false;
  // A null out is allowed and turns the call into a plain existence test.
  if (out != nullptr) {
    out->modification_time = static_cast<int64_t>(st.st_mtim.tv_sec);
    out->modification_time_ns = static_cast<int64_t>(st.st_mtim.tv_nsec);
    out->size = static_cast<uint64_t>(st.st_size);
    out->is_directory = S_ISDIR(st.st_mode);
  }
  return true;
}

bool FIO_FILE_SYSTEM::touch(const FIO_PATH& path) {
  if (path.empty()) return false;
  // Without O_TRUNC an existing file keeps its content. A directory cannot be opened for writing,
  // so touching one returns false.
  int fd = ::open(path.text().c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  // Opening an existing file does not change its times; null here sets both access and
  // modification time to now.
  bool ok = ::futimens(fd, nullptr) == 0;
  ::close(fd);
  return ok;
}

bool FIO_FILE_SYSTEM::remove_if_exists(const FIO_PATH& path) {
  if (path.empty()) return false;
  if (::remove(path.text().c_str()) == 0) return true;
  // A path that was already missing counts as success, while a directory that still has entries
  // gives false.
  return errno == ENOENT;
}

FIO_FILE_TYPE FIO_FILE_TYPE_INFO::get_file_type(const FIO_PATH& path) {
  struct ROW {
    const char* extension;
    FIO_FILE_TYPE type;
  };
  // Extensions stand without the dot, as extension() returns them, and several may share a kind:
  // vhd and vhdl both give 5. Only the last extension counts, so "x.sv.txt" gives 2.
  static const ROW kRows[] = {
      {"yub", 153},    {"sdc", 45}, {"urk", 17},  {"hox", 18}, {"v", 6},    {"pnx", 9},
      {"jom", 3},      {"ruz", 27}, {"pruz", 28}, {"txt", 2},  {"vhd", 5},  {"edf", 10},
      {"edif", 10},    {"hex", 39}, {"mif", 38},  {"vec", 29}, {"tbl", 30}, {"html", 1},
      {"velmora", 53}, {"qob", 55}, {"hib", 56},  {"oln", 57}, {"iyd", 58}, {"sym", 21},
      {"nyl", 20},     {"htm", 1},  {"rpt", 2},   {"vbs", 2},  {"out", 2},  {"vhdl", 5},
      {"verilog", 6},  {"vlg", 6},  {"sv", 7},    {"c", 13},   {"cpp", 11}, {"mdl", 12},
      {"s", 16},       {"asm", 16}, {"lib", 47},  {"a", 47},   {"o", 48},   {"lumo", 170},
      {"ipx", 171},
  };
  std::string ext = path.extension();
  if (ext.empty()) return FIO_FILE_TYPE_NONE;
  for (const ROW& row : kRows)
    if (gen_stricmp(row.extension, ext.c_str()) == 0) return row.type;
  return FIO_FILE_TYPE_NONE;
}
