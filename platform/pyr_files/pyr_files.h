// File-system layer: paths, existence, status, touching, file kinds.
#pragma once

#include <cstdint>
#include <string>

// A file path. Levels are the names between '/' separators (empty names dropped), without
// the root of an absolute path.
class FIO_PATH {
 public:
  FIO_PATH() = default;
  FIO_PATH(const char* text) : m_text(text ? text : "") {}
  FIO_PATH(const std::string& text) : m_text(text) {}

  const std::string& text() const { return m_text; }
  bool empty() const { return m_text.empty(); }
  bool absolute() const { return !m_text.empty() && m_text[0] == '/'; }
  // The lexically simplified form (symbolic links are not followed): a relative path stays
  // relative ("./a/../b.v" gives "b.v"); empty for an empty path.
  std::string fullpath() const;
  // The absolute, simplified form: a relative path is taken from the working directory.
  std::string absolute_fullpath() const;
  // Simplifies in place: "." levels and "dir/.." pairs go, separators are single.
  void become_simplified();

  // Directory part: the text before the last '/' ("/" for a name in the root directory);
  // empty when the text has no '/'.
  std::string get_directory() const;
  // File-name part: the text after the last '/' (the whole text when it has none; empty when
  // the text ends with '/').
  std::string get_filename() const;
  // Changes into a directory: the path is taken as a directory and ends with '/', so that its
  // file-name part is empty. An absolute dir replaces it, a relative one is appended (".."
  // levels stay until the path is simplified); an empty dir only makes it a directory. To
  // build a name below a base directory:
  //   FIO_PATH p(base_dir); p.cd(given.get_directory()); p.set_filename(given.get_filename());
  void cd(const std::string& dir);
  // Replaces the file-name part.
  void set_filename(const std::string& name);
  // The path relative to a base directory, both taken in absolute, simplified form ("." when
  // they are equal, ".." levels where the path is not below the base); an empty base is the
  // working directory.
  std::string get_relative_to(const std::string& base) const;
  int levels() const;
  // The text of a level; empty outside 0..levels()-1.
  std::string level(int index) const;
  // A level is legal when it is 1 to 255 bytes long (the Linux name limit); an index outside
  // the levels is not legal.
  bool legal(int index) const;
  // Extension of the last level without the dot; empty when it has none.
  std::string extension() const;
  // The path without the extension of its last level.
  FIO_PATH no_extension() const;
  // Equal when the absolute full paths are equal (Linux names are case-sensitive).
  bool operator==(const FIO_PATH& other) const {
    return absolute_fullpath() == other.absolute_fullpath();
  }
  bool operator!=(const FIO_PATH& other) const { return !(*this == other); }

  // Compares two file names as the file system does: byte by byte on Linux. strcmp-style.
  static int os_specific_comparison(const char* a, const char* b);

 private:
  std::string m_text;
};

// What status() reports of a file.
struct FIO_STAT {
  int64_t modification_time = 0;     // seconds since the epoch
  int64_t modification_time_ns = 0;  // nanoseconds within that second
  uint64_t size = 0;
  bool is_directory = false;
};

class FIO_FILE_SYSTEM {
 public:
  static bool exists(const FIO_PATH& path);
  // True and the status on success; false (status untouched) when the file has none.
  static bool status(const FIO_PATH& path, FIO_STAT* stat);
  // Creates an empty file when missing, else sets its modification time to now.
  static bool touch(const FIO_PATH& path);
  // Removes a file or an empty directory; true when nothing is left at the path.
  static bool remove_if_exists(const FIO_PATH& path);
};

// File kinds by number; 0 is none (automatic).
typedef int32_t FIO_FILE_TYPE;
constexpr FIO_FILE_TYPE FIO_FILE_TYPE_NONE = 0;

class FIO_FILE_TYPE_INFO {
 public:
  // The kind of a file from its extension (letter case ignored); none when unknown.
  static FIO_FILE_TYPE get_file_type(const FIO_PATH& path);
};
