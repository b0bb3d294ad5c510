// Hierarchical names to the lower-case, slash-separated device naming and back.
#include <cstddef>
#include <string>

#include "vyr_assert.h"
#include "vyr_short_name_sys.h"

namespace {

// Includes the terminating zero, so one level holds at most 1023 characters in either direction.
constexpr size_t kLevelBuffer = 1024;
constexpr YGT_ATOM_BASIC_TYPE kCellAtomWithSuffix = 256;

bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Adds one character to a level buffer; the limit is checked before writing.
void add_to_level(char* level, size_t* size, char c) {
  if (*size >= kLevelBuffer - 1)
    VYR_INTERNAL_ERROR("Increase buffer limit for VYR_NAME_CONVERTER.");
  level[(*size)++] = c;
  // Terminated after each character, since the unit converters read the level as a C string.
  level[*size] = '\0';
}

}  // namespace

// An underscore opens each escape: a letter after it stands for its upper case, a second
// underscore for itself, and digits up to the next underscore for a character code. "Cell_A5"
// becomes "q_cell___a5".
void vyr_convert_unit_name_to_zvok(std::string* out, const char* name, bool append) {
  if (!append) out->clear();
  char first = name[0];
  // A name that starts with 'q' gets another one, so the way back can drop exactly one: "reg"
  // stays "reg", "5a" gives "q5a" and "q1" gives "qq1". Empty names and leading wildcards get no
  // prefix.
  if (first != '\0' && first != '*' && first != '?' && (!is_lower(first) || first == 'q'))
    out->push_back('q');
  for (const char* p = name; *p; ++p) {
    char c = *p;
    if (is_upper(c)) {
      out->push_back('_');
      out->push_back(static_cast<char>(c - 'A' + 'a'));
    } else if (c == '_') {
      out->append("__");
    } else if (is_lower(c) || is_digit(c) || c == '[' || c == ']' || c == '*' || c == '?') {
      out->push_back(c);
    } else {
      out->push_back('_');
      // The cast keeps bytes above 127 positive; '$' is written as "_36_".
      out->append(std::to_string(static_cast<unsigned char>(c)));
      out->push_back('_');
    }
  }
}

void vyr_convert_full_name_to_zvok(std::string* out, const char* name, const char* suffix,
                                   bool omit_backslash, bool append) {
  if (!append) out->clear();
  if (!omit_backslash) out->push_back('\\');
  char level[kLevelBuffer];
  size_t size = 0;
  level[0] = '\0';
  for (const char* p = name; *p; ++p) {
    if (*p == ':') {
      // Text before a colon is dropped from its level, so "ent:inst|sub:u1" gives "\inst/u1". The
      // reverse conversion cannot restore it.
      size = 0;
      level[0] = '\0';
    } else if (*p == '|') {
      // Must append, because out already holds the earlier levels.
      vyr_convert_unit_name_to_zvok(out, level, true);
      out->push_back('/');
      size = 0;
      level[0] = '\0';
    } else {
      add_to_level(level, &size, *p);
    }
  }
  if (size != 0) vyr_convert_unit_name_to_zvok(out, level, true);
  // Added unescaped. A closing "_1" or "_2" is an escape left open, which is how the reverse
  // conversion recognises it.
  out->append(suffix);
}

void vyr_convert_cell_name_to_zvok(std::string* out, const char* name,
                                   YGT_ATOM_BASIC_TYPE atom_type, bool omit_backslash,
                                   bool append) {
  vyr_convert_full_name_to_zvok(out, name, atom_type == kCellAtomWithSuffix ? "_2" : "",
                                omit_backslash, append);
}

void vyr_convert_pin_name_to_zvok(std::string* out, const char* name, bool omit_backslash,
                                  bool append) {
  vyr_convert_full_name_to_zvok(out, name, "", omit_backslash, append);
}

void vyr_convert_net_name_to_zvok(std::string* out, const char* name, bool omit_backslash,
                                  bool append) {
  vyr_convert_full_name_to_zvok(out, name, "_1", omit_backslash, append);
}

bool vyr_revert_zvok_unit_name(std::string* out, const char* name, bool append) {
  if (!append) out->clear();
  const char* p = name;
  // Drops a single 'q', the one the forward conversion put there.
  if (*p == 'q') ++p;
  bool in_escape = false;
  // The escape buffer: its length, whether it holds digits only, its value modulo 256
  // (reduced as the digits come) and its first character.
  size_t length = 0;
  bool digits_only = true;
  unsigned value = 0;
  char first = '\0';
  for (;; ++p) {
    char c = *p;
    if (!in_escape) {
      if (c == '\0') return true;
      if (c == '_') {
        in_escape = true;
        length = 0;
        digits_only = true;
        value = 0;
      } else {
        out->push_back(c);
      }
      continue;
    }
    // Ending inside an escape is accepted only for the suffixes, which are dropped: "a_1" gives
    // "a", while "a_" and "a_12" fail.
    if (c == '\0') return length == 1 && (first == '1' || first == '2');
    if (is_lower(c)) {
      out->push_back(static_cast<char>(c - 'a' + 'A'));
      in_escape = false;
    } else if (c == '_') {
      in_escape = false;
      if (length == 0) {
        out->push_back('_');
      } else {
        if (!digits_only) return false;
        // "_36_" runs through 3 and 36 and gives '$'. Larger codes wrap: "_300_" gives 44, a
        // comma.
        out->push_back(static_cast<char>(value));
      }
    } else {
      if (length == 0) first = c;
      ++length;
      if (is_digit(c))
        value = (value * 10 + unsigned(c - '0')) % 256;
      else
        digits_only = false;
    }
  }
}

bool vyr_revert_zvok_full_name(std::string* out, const char* name, bool append) {
  if (!append) out->clear();
  const char* p = name;
  if (*p == '\\') ++p;
  if (*p == '\0') return true;
  bool ok = true;
  char level[kLevelBuffer];
  size_t size = 0;
  level[0] = '\0';
  for (;; ++p) {
    if (*p == '/' || *p == '\0') {
      // The call stands left of && so that later levels are still converted after one has failed;
      // out then holds whatever could be converted. "\q_abc/u1_1" gives "Abc|u1".
      ok = vyr_revert_zvok_unit_name(out, level, true) && ok;
      if (*p == '\0') break;
      out->push_back('|');
      size = 0;
      level[0] = '\0';
    } else {
      add_to_level(level, &size, *p);
    }
  }
  return ok;
}
