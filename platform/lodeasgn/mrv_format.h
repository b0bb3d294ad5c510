// The settings-file line format: reading one line into its fields, writing a record back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lodeasgn.h"

// The header line of a settings file of the current format version.
constexpr const char* MRV_FORMAT_HEADER = "vyrset 1";
constexpr int MRV_FORMAT_VERSION = 1;

// One parsed assignment line.
struct MRV_PARSED_LINE {
  bool is_assignment = false;  // false: a blank or comment line
  bool freeform = false;
  std::string name;            // variable user name, or parameter name
  std::string value;
  std::string source, target, entity, section_id;
  std::string parameter_kind;  // "as=" of a free-form line, empty when absent
  struct ARGUMENT {
    MRV_ARGUMENT_TYPE_ENUM type;
    bool has_text;
    std::string text;
  };
  std::vector<ARGUMENT> arguments;
};

// Reads one line (without its line ending). False with the reason for a malformed line.
bool mrv_parse_line(std::string_view line, MRV_PARSED_LINE* out, std::string* reason);
// What the first line of a file is.
enum MRV_HEADER_KIND {
  MRV_HEADER_OK,             // the header of the current version
  MRV_HEADER_MISSING,        // no header: the line is an ordinary one
  MRV_HEADER_OTHER_VERSION   // the header of a version this library does not read
};
// Checks the first line; the reason is set unless the header is the current one.
MRV_HEADER_KIND mrv_parse_header(std::string_view line, std::string* reason);
// Appends a text as a bare token when it can stand bare, else quoted with escapes.
void mrv_append_token(std::string* out, std::string_view text);
