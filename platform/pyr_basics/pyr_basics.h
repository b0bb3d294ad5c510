// General utilities layer: strings and number conversions, independent of the locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "pyr_files/pyr_files.h"

// String compare, copy and length. A null pointer counts as the empty text.
int gen_strcmp(const char* a, const char* b);
// Case-insensitive compare, folding ASCII letters only.
int gen_stricmp(const char* a, const char* b);
int gen_strnicmp(const char* a, const char* b, size_t n);
size_t gen_strlen(const char* s);
// Copies at most size-1 bytes and terminates; returns dst.
char* gen_strcpy(char* dst, size_t size, const char* src);
char gen_tolower(char c);
char gen_toupper(char c);

// Lexical text compare: runs of decimal digits compare by their numeric value ("d9" < "d10"),
// everything else byte by byte. Equal values with different leading zeros fall back to the
// byte order so the compare stays a total order.
int gen_lexcmp(const char* a, const char* b);

// Integer conversion of a decimal text with an optional sign and leading blanks. Parsing stops
// at the first non-digit; out-of-range values saturate at the type's bounds.
int gen_atoi(const char* s);
int64_t gen_atol(const char* s);
// Checked conversion of the whole text (no trailing characters allowed). False on overflow,
// empty text or junk; the value is then left unchanged.
bool gen_parse_int64(const char* s, int64_t* value);
bool gen_parse_int32(const char* s, int32_t* value);
// Writes value in base 2..36 into buf (lower-case letters) and returns buf.
char* gen_itoa(int64_t value, char* buf, size_t size, int base);
std::string gen_itoa(int64_t value, int base = 10);
// Locale-independent conversion of a real number (leading blanks, then the longest prefix
// that is a number; 0 when there is none).
double gen_local_atof(const char* s);

// Milliseconds of a steady clock since an arbitrary start; differences give elapsed time.
uint64_t gen_get_tick_count();
// A time (seconds since the epoch) as local "YYYY-MM-DD HH:MM:SS".
std::string gen_time_text(int64_t seconds_since_epoch);
// The current time as gen_time_text gives it.
std::string gen_current_time_text();

// Wildcard patterns: '*' stands for any run of characters (also none), '?' for one character.
bool gen_has_wildcard_chars(const char* text);
// Turns a wildcard pattern, in place, into a regular expression (PCRE syntax, not anchored)
// that matches the same texts. Every other character stands for itself. With
// bracket_classes, a closed "[...]" stays a character class; without, brackets are literal
// (as in bus names "d[3]").
void gen_wildcard_to_reg_expr(std::string& pattern, bool bracket_classes);

// The stored-database file name of (name, kind), without extension:
//   "<directory>/<name>.<kind>", directory "db" (relative to the working directory) when
//   none is given. Name and kind are folded to ASCII lower case (the cache of stored
//   databases ignores case, so one key is one file); '/', '%' and control characters are
//   written as "%XX" (two upper-case hex digits), so every (name, kind) pair has its own
//   file, which never lies outside the directory.
std::string gen_generate_vlt_filename(const char* name, const char* kind,
                                      const char* directory = nullptr);
// Makes the directory of such a file, with its parents; true when it exists afterwards.
bool gen_make_vlt_directory(const std::string& file);

// The full path of the running flow's report file: kind 1 "compile.rpt", kind 2
// "simulation.rpt", in the working directory; empty for any other kind.
std::string gen_get_okt_filename(int kind);

// Whether the process runs the graphical user interface: never, in this layer.
bool gen_get_is_qt();

// Reads one line ending at a line feed (the line feed and a carriage return before it are
// dropped). False at end of input when nothing was read.
bool gen_getline(std::istream& in, std::string& line);

// The pieces of a text between separators; empty pieces are dropped.
std::vector<std::string> gen_split_text(const std::string& text, char separator);

// Path texts. The lexically simplified form: "." levels and "dir/.." pairs go, separators are
// single, no trailing '/' (empty stays empty; symbolic links are not followed).
std::string gen_simplify_path(const std::string& path);
// The absolute, simplified form: a relative path is taken from the working directory.
std::string gen_absolute_path(const std::string& path);

// Library search paths: each is a text of directories separated by ':' (empty entries are
// dropped). The project and user paths are set by the library's callers; the default paths
// are empty unless set here.
void gen_set_project_library_paths(const char* paths);
void gen_set_user_library_paths(const char* paths);
void gen_set_default_library_paths(const char* paths);
std::vector<FIO_PATH> gen_project_lib_fio_paths();
std::vector<FIO_PATH> gen_get_default_lib_fio_paths();
// Finds a file: an absolute name as itself; a relative one in the working directory, then
// along the project, user and default paths in that order. The first existing regular file
// wins, as an absolute, simplified path. Missing, unreadable or non-directory path entries are
// skipped; an empty name, a directory or no match give an empty path. Nothing is created or
// opened.
FIO_PATH gen_find_file(const std::string& name);
