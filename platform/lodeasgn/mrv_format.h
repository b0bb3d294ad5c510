// The settings-file line format: reading one line into its fields, writing a record back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lodeasgn.h"

// The header line of a settings file of the current format version.
constexpr const char* MRV_FORMAT_HEADER = "vyrset 1";
constexpr int MRV_FORMAT_VERSION = 1;

// One parsed assignment line. The texts are views into the line, which the parser decodes in
// place: after a successful parse each text is followed by a NUL byte in the line's storage.
struct MRV_PARSED_LINE {
  bool is_assignment = false;  // false: a blank or comment line
  bool freeform = false;
  std::string_view name;  // variable user name, or parameter name
  std::string_view value;
  std::string_view source, target, entity, section_id;
  std::string_view parameter_kind;  // "as=" of a free-form line, empty when absent
  struct ARGUMENT {
    MRV_ARGUMENT_TYPE_ENUM type;
    bool has_text;
    std::string_view text;
  };
  std::vector<ARGUMENT> arguments;
};

// Reads lines into their fields, reusing its own storage from line to line.
class MRV_LINE_PARSER {
 public:
  // Reads one line (without its line ending) of `size` bytes at `line`, writable up to and
  // including line[size]. False with the reason for a malformed line.
  bool parse(char* line, size_t size, MRV_PARSED_LINE* out, std::string* reason);

  // One field of a line: NAME, "=", a value (bare or quoted) or key=value.
  struct FIELD {
    bool is_equals;
    bool has_key;
    bool quoted;
    std::string_view key;
    std::string_view value;
  };

 private:
  std::vector<FIELD> m_fields;
};

// What the first line of a file is.
enum MRV_HEADER_KIND {
  MRV_HEADER_OK,            // the header of the current version
  MRV_HEADER_MISSING,       // no header: the line is an ordinary one
  MRV_HEADER_OTHER_VERSION  // the header of a version this library does not read
};
// Checks the first line; the reason is set unless the header is the current one.
MRV_HEADER_KIND mrv_parse_header(std::string_view line, std::string* reason);
// Appends a text as a bare token when it can stand bare, else quoted with escapes.
void mrv_append_token(std::string* out, std::string_view text);
