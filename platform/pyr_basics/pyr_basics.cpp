/*
 * Compares, converts and builds texts independently of the locale, maps names to database files
 * and finds files along library search paths. The narrow integer parsers call the 64-bit ones and
 * then clamp or reject what does not fit. The shared mutable state is three library path lists
 * behind one mutex: a setter replaces its list whole, and gen_find_file uses the lists as they
 * stand when it is called, so they must be set before a search that relies on them.
 */
#include "pyr_basics.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <istream>
#include <limits>
#include <mutex>

namespace {
const char* nz(const char* s) { return s ? s : ""; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
}  // namespace

char gen_tolower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char gen_toupper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

int gen_strcmp(const char* a, const char* b) { return std::strcmp(nz(a), nz(b)); }

int gen_stricmp(const char* a, const char* b) {
  const unsigned char* x = reinterpret_cast<const unsigned char*>(nz(a));
  const unsigned char* y = reinterpret_cast<const unsigned char*>(nz(b));
  // Bytes are compared as unsigned, so those from 0x80 up sort after ASCII. Equal bytes end the
  // loop only at the terminator: "AB" against "abc" stops at 0 against 'c' and gives a negative
  // result.
  for (;; ++x, ++y) {
    int cx = static_cast<unsigned char>(gen_tolower(static_cast<char>(*x)));
    int cy = static_cast<unsigned char>(gen_tolower(static_cast<char>(*y)));
    if (cx != cy || cx == 0) return cx - cy;
  }
}

int gen_strnicmp(const char* a, const char* b, size_t n) {
  const unsigned char* x = reinterpret_cast<const unsigned char*>(nz(a));
  const unsigned char* y = reinterpret_cast<const unsigned char*>(nz(b));
  for (; n > 0; --n, ++x, ++y) {
    int cx = static_cast<unsigned char>(gen_tolower(static_cast<char>(*x)));
    int cy = static_cast<unsigned char>(gen_tolower(static_cast<char>(*y)));
    if (cx != cy || cx == 0) return cx - cy;
  }
  return 0;
}

size_t gen_strlen(const char* s) { return s ? std::strlen(s) : 0; }

char* gen_strcpy(char* dst, size_t size, const char* src) {
  // With no room even for a terminator, dst is left untouched.
  if (size == 0) return dst;
  size_t n = gen_strlen(src);
  if (n >= size) n = size - 1;
  // The length is 0 for a null src, which must not reach memcpy even with a zero count.
  if (n) std::memcpy(dst, src, n);
  dst[n] = 0;
  return dst;
}

int gen_lexcmp(const char* a, const char* b) {
  const char* x = nz(a);
  const char* y = nz(b);
  while (*x && *y) {
    // Both sides must be at a digit for a numeric compare; a digit against another character falls
    // through to the byte compare.
    if (is_digit(*x) && is_digit(*y)) {
      const char* xs = x;
      const char* ys = y;
      while (*xs == '0') ++xs;
      while (*ys == '0') ++ys;
      const char* xe = xs;
      const char* ye = ys;
      while (is_digit(*xe)) ++xe;
      while (is_digit(*ye)) ++ye;
      // Without leading zeros the longer run is the larger number, so "d9" sorts before "d10" on
      // lengths 1 and 2. Runs of equal length compare correctly as bytes, and since nothing is
      // converted, no run is too long. A run of zeros has length 0.
      size_t lx = static_cast<size_t>(xe - xs), ly = static_cast<size_t>(ye - ys);
      if (lx != ly) return lx < ly ? -1 : 1;
      int c = std::memcmp(xs, ys, lx);
      if (c != 0) return c < 0 ? -1 : 1;
      x = xe;
      y = ye;
      continue;
    }
    if (*x != *y) return static_cast<unsigned char>(*x) < static_cast<unsigned char>(*y) ? -1 : 1;
    ++x;
    ++y;
  }
  if (*x || *y) return *x ? 1 : -1;
  // Reached when the texts differ at most in leading zeros: "d09" and "d9" match as numbers, and
  // the byte order puts "d09" first.
  int c = std::strcmp(nz(a), nz(b));
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int64_t gen_atol(const char* s) {
  const char* p = nz(s);
  while (is_blank(*p)) ++p;
  bool neg = false;
  if (*p == '+' || *p == '-') neg = (*p++ == '-');
  // Accumulate as a negative number so the minimum is representable.
  int64_t v = 0;
  const int64_t lim = std::numeric_limits<int64_t>::min();
  bool saturated = false;
  for (; is_digit(*p); ++p) {
    int d = *p - '0';
    if (saturated) continue;
    // Tests whether v * 10 - d would pass the minimum before computing it, as signed overflow is
    // undefined. The division truncates toward zero, which gives the exact bound: with v at
    // -922337203685477580, a digit 8 still fits and reaches the minimum, while a 9 saturates.
    if (v < (lim + d) / 10) {
      saturated = true;
      continue;
    }
    v = v * 10 - d;
  }
  if (saturated) return neg ? lim : std::numeric_limits<int64_t>::max();
  if (neg) return v;
  // The minimum has no positive counterpart in 64 bits, so unsigned-looking input
  // 9223372036854775808 becomes the maximum instead of being negated.
  return v == lim ? std::numeric_limits<int64_t>::max() : -v;
}

int gen_atoi(const char* s) {
  int64_t v = gen_atol(s);
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

bool gen_parse_int64(const char* s, int64_t* value) {
  const char* p = nz(s);
  const char* end = p + std::strlen(p);
  if (*p == '+') ++p;
  if (p == end) return false;
  int64_t v = 0;
  auto r = std::from_chars(p, end, v, 10);
  // Both tests are needed: "12x" converts to 12 without an error but stops at the 'x'. The result
  // goes to a local first, so a failure leaves the caller's value alone.
  if (r.ec != std::errc() || r.ptr != end) return false;
  *value = v;
  return true;
}

bool gen_parse_int32(const char* s, int32_t* value) {
  int64_t v = 0;
  if (!gen_parse_int64(s, &v)) return false;
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
    return false;
  *value = static_cast<int32_t>(v);
  return true;
}

char* gen_itoa(int64_t value, char* buf, size_t size, int base) {
  if (size == 0) return buf;
  if (base < 2 || base > 36) base = 10;
  // Base 2 is the longest case: the minimum takes 64 digits and a sign, 65 characters, so to_chars
  // cannot run out of room.
  char tmp[72];
  auto r = std::to_chars(tmp, tmp + sizeof(tmp), value, base);
  size_t n = static_cast<size_t>(r.ptr - tmp);
  // A short buffer keeps the leading characters: 12345 with size 4 gives "123".
  if (n >= size) n = size - 1;
  std::memcpy(buf, tmp, n);
  buf[n] = 0;
  return buf;
}

std::string gen_itoa(int64_t value, int base) {
  char tmp[72];
  gen_itoa(value, tmp, sizeof(tmp), base);
  return tmp;
}

double gen_local_atof(const char* s) {
  const char* p = nz(s);
  while (is_blank(*p)) ++p;
  const char* end = p + std::strlen(p);
  if (*p == '+') ++p;
  double v = 0;
  auto r = std::from_chars(p, end, v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // from_chars leaves v untouched on range errors: saturate like strtod does.
    bool neg = (*p == '-');
    const char* q = p + (neg ? 1 : 0);
    bool tiny = false;
    for (const char* e = q; e < r.ptr; ++e)
      if (*e == 'e' || *e == 'E') tiny = (e[1] == '-');
    if (tiny) return neg ? -0.0 : 0.0;
    return neg ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  }
  if (r.ec != std::errc()) return 0;
  return v;
}

uint64_t gen_get_tick_count() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::string gen_time_text(int64_t seconds_since_epoch) {
  std::time_t t = static_cast<std::time_t>(seconds_since_epoch);
  std::tm tm{};
  // Fills the local tm, not the static one localtime uses, so threads do not overwrite each other.
  // It fails when the year does not fit, and the text is then empty.
  if (localtime_r(&t, &tm) == nullptr) return std::string();
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

std::string gen_current_time_text() {
  return gen_time_text(static_cast<int64_t>(std::time(nullptr)));
}

// A '[' does not count, so a pattern whose sole special part is a bracket class is reported as
// having no wildcards.
bool gen_has_wildcard_chars(const char* text) {
  for (const char* p = nz(text); *p; ++p)
    if (*p == '*' || *p == '?') return true;
  return false;
}

namespace {
// The end of a bracket class starting at pattern[open] == '[': the index of its ']', or npos.
// A ']' right after "[" or "[!" belongs to the class.
size_t class_end(const std::string& pattern, size_t open) {
  size_t j = open + 1;
  if (j < pattern.size() && pattern[j] == '!') ++j;
  // In "[]a]" the first ']' is skipped and the class ends at index 3. An unclosed '[' gives npos,
  // and the caller then treats it as a literal.
  if (j < pattern.size() && pattern[j] == ']') ++j;
  return pattern.find(']', j);
}
}  // namespace

// Builds the expression in a separate text and swaps it in at the end, so the pattern stays
// readable throughout. For example, "d[3]*" without bracket classes becomes "(?s)d\[3\].*", and
// "[!ab]?" with them becomes "(?s)[^ab].".
void gen_wildcard_to_reg_expr(std::string& pattern, bool bracket_classes) {
  static const char kMeta[] = "\\^$.|+()[]{}";
  // Dot-all: a wildcard matches any byte, a line break too; literal dots are escaped.
  std::string out("(?s)");
  out.reserve(pattern.size() * 2 + out.size());
  for (size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    size_t close = std::string::npos;
    if (c == '*') {
      out += ".*";
    } else if (c == '?') {
      out += '.';
    } else if (c == '[' && bracket_classes &&
               (close = class_end(pattern, i)) != std::string::npos) {
      out += '[';
      size_t j = i + 1;
      if (pattern[j] == '!') {
        out += '^';
        ++j;
      }
      for (; j < close; ++j) {
        if (pattern[j] == '\\' || pattern[j] == '[' || pattern[j] == ']') out += '\\';
        out += pattern[j];
      }
      out += ']';
      // Leaves i on the ']', and the loop's increment then moves past it.
      i = close;
    } else {
      // strchr also finds the terminator of kMeta, so a null byte in the pattern needs its own
      // test or it would gain a backslash.
      if (c != 0 && std::strchr(kMeta, c) != nullptr) out += '\\';
      out += c;
    }
  }
  pattern.swap(out);
}

namespace {
void append_file_part(std::string& out, const char* text) {
  static const char kHex[] = "0123456789ABCDEF";
  for (const char* p = nz(text); *p; ++p) {
    // As a signed char, a byte from 0x80 up would be negative, pass the control-character test and
    // index kHex out of range.
    unsigned char c = static_cast<unsigned char>(*p);
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    // '/' becomes "%2F", which keeps the name a single path component. '%' is escaped as well, so
    // a name that already holds "%2F" becomes "%252f" and stays distinct from it.
    if (c == '/' || c == '%' || c < 0x20 || c == 0x7f) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
}
}  // namespace

std::string gen_generate_vlt_filename(const char* name, const char* kind, const char* directory) {
  std::string out = (directory && *directory) ? directory : "db";
  if (out.back() != '/') out += '/';
  append_file_part(out, name);
  out += '.';
  append_file_part(out, kind);
  return out;
}

bool gen_make_vlt_directory(const std::string& file) {
  size_t slash = file.rfind('/');
  if (slash == std::string::npos) return true;
  std::string dir = file.substr(0, slash);
  // Makes each level in turn, parents first: "/a/b/f" makes "/a" and then "/a/b". Starting at 1
  // keeps a leading '/' from yielding an empty part.
  for (size_t at = 1; at <= dir.size(); ++at) {
    if (at != dir.size() && dir[at] != '/') continue;
    std::string part = dir.substr(0, at);
    if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  // EEXIST is accepted above, but a plain file of that name causes it too, so the final level is
  // checked to be a directory. An empty dir means the file sits directly under the root.
  struct stat st;
  return dir.empty() || (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
}

std::string gen_get_okt_filename(int kind) {
  const char* file = kind == 1 ? "compile.rpt" : kind == 2 ? "simulation.rpt" : nullptr;
  if (!file) return std::string();
  char buf[4096];
  std::string dir = getcwd(buf, sizeof(buf)) ? buf : ".";
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir + file;
}

bool gen_get_is_qt() { return false; }

bool gen_getline(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// ---------------------------------------------------------------------------------------
// Path texts and library search paths

std::vector<std::string> gen_split_text(const std::string& text, char separator) {
  std::vector<std::string> out;
  size_t pos = 0;
  // The bound includes size(), so an empty text runs once and adds nothing. "a::b:" gives "a" and
  // "b"; pos always moves past the separator, which ends the loop.
  while (pos <= text.size()) {
    size_t end = text.find(separator, pos);
    if (end == std::string::npos) end = text.size();
    if (end > pos) out.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return out;
}

std::string gen_simplify_path(const std::string& path) {
  if (path.empty()) return path;
  std::string s = std::filesystem::path(path).lexically_normal().string();
  // lexically_normal keeps a trailing separator of a directory ("a/b/"); drop it.
  if (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

std::string gen_absolute_path(const std::string& path) {
  if (path.empty()) return path;
  if (path[0] == '/') return gen_simplify_path(path);
  std::error_code ec;
  std::filesystem::path cwd = std::filesystem::current_path(ec);
  // Without a working directory the result stays relative, merely simplified.
  if (ec) return gen_simplify_path(path);
  return gen_simplify_path((cwd / path).string());
}

namespace {

struct LIBRARY_PATHS {
  std::mutex mutex;
  std::vector<std::string> project;
  std::vector<std::string> user;
  std::vector<std::string> defaults;
};

LIBRARY_PATHS& library_paths() {
  static LIBRARY_PATHS paths;
  return paths;
}

// The member pointer selects the list to replace; a null text empties it. Parsing happens before
// the lock, and the old entries, swapped into parsed, are freed after the lock is released because
// locals are destroyed in reverse order.
void set_paths(std::vector<std::string> LIBRARY_PATHS::*which, const char* text) {
  std::vector<std::string> parsed = gen_split_text(nz(text), ':');
  LIBRARY_PATHS& paths = library_paths();
  std::lock_guard<std::mutex> lock(paths.mutex);
  (paths.*which).swap(parsed);
}

std::vector<FIO_PATH> get_paths(std::vector<std::string> LIBRARY_PATHS::*which) {
  LIBRARY_PATHS& paths = library_paths();
  std::lock_guard<std::mutex> lock(paths.mutex);
  // Copied while the lock is held, so the caller's list is unaffected by later setter calls.
  return std::vector<FIO_PATH>((paths.*which).begin(), (paths.*which).end());
}

bool is_regular_file(const std::string& path) {
  struct stat st;
  // stat follows symbolic links, so a link to a regular file counts and a dangling one does not.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A directory whose entries can be looked up.
bool is_searchable_directory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         ::access(path.c_str(), R_OK | X_OK) == 0;
}

}  // namespace

void gen_set_project_library_paths(const char* paths) { set_paths(&LIBRARY_PATHS::project, paths); }
void gen_set_user_library_paths(const char* paths) { set_paths(&LIBRARY_PATHS::user, paths); }
void gen_set_default_library_paths(const char* paths) {
  set_paths(&LIBRARY_PATHS::defaults, paths);
}
std::vector<FIO_PATH> gen_project_lib_fio_paths() { return get_paths(&LIBRARY_PATHS::project); }
std::vector<FIO_PATH> gen_get_default_lib_fio_paths() {
  return get_paths(&LIBRARY_PATHS::defaults);
}

FIO_PATH gen_find_file(const std::string& name) {
  if (name.empty()) return FIO_PATH();
  if (name[0] == '/') return FIO_PATH(is_regular_file(name) ? gen_simplify_path(name) : "");
  std::string here = gen_absolute_path(name);
  if (is_regular_file(here)) return FIO_PATH(here);
  // The three lists are copied in search order under the lock, and the file system is then probed
  // without it, so a slow directory does not block the setters.
  std::vector<std::string> dirs;
  {
    LIBRARY_PATHS& paths = library_paths();
    std::lock_guard<std::mutex> lock(paths.mutex);
    dirs = paths.project;
    dirs.insert(dirs.end(), paths.user.begin(), paths.user.end());
    dirs.insert(dirs.end(), paths.defaults.begin(), paths.defaults.end());
  }
  for (const std::string& dir : dirs) {
    if (!is_searchable_directory(dir)) continue;
    // A relative dir is resolved against the working directory at the time of the search, not at
    // the time the path was set.
    std::string candidate = gen_absolute_path(dir + "/" + name);
    if (is_regular_file(candidate)) return FIO_PATH(candidate);
  }
  return FIO_PATH();
}
