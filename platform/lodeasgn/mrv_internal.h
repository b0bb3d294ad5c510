// Table rows as the library keeps them after indexing, and the library's own checks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mrv_tables.h"
#include "pyr_notes/pyr_notes.h"

// Broken table invariants are reported under the library's own module name.
#define MRV_MODULE_NAME "MRV"
#define MRV_ASSERT_TEXT(cond, text) \
  ((cond) ? (void)0 : MSG_INTERNAL_ERROR::report(text, MRV_MODULE_NAME, __FILE__, __LINE__))

struct MRV_VARIABLE_SECTION {
  MRV_SECTION_TYPE_ENUM section = MRV_SECTION_TYPE_NONE;
  char shape = 'n';  // n: no source or target, t: target, p: source and target
  bool multiple = false;
};

struct MRV_VARIABLE_INFO {
  bool defined = false;
  MRV_VARIABLE_TYPE_ENUM type = MRV_VARIABLE_TYPE_NONE;
  const char* user_name = "";
  MRV_VALUE_TYPE_ENUM value_type = MRV_VALUE_TYPE_NONE;
  MRV_RESOLUTION_ENUM resolution = MRV_RESOLUTION_NONE;
  const char* default_value = "";
  MRV_FILE_TYPE_ENUM kind = MRV_FILE_TYPE_NONE;
  int entity = 0;  // 0 never, 1 may, 2 only in entity settings
  int fio_type = 0;
  unsigned shapes = 0;     // 1 n, 2 t, 4 p
  int named_sections = 0;  // sections that need a section id
  bool multiple = false;
  uint32_t categories = 0;  // bit per target kind
  uint64_t traits = 0;      // bit per trait
  std::vector<MRV_VARIABLE_SECTION> sections;
  std::vector<MRV_SECTION_TYPE_ENUM> section_list;
  std::vector<MRV_ENUM_VALUE_ENUM> enum_values;
};

struct MRV_SECTION_INFO {
  bool defined = false;
  const char* name = "";
  std::vector<MRV_FILE_TYPE_ENUM> file_types;
  int id_use = 0;
  int category = MRV_CATEGORY_SECTION_TYPE_MAX_CATEGORY_SECTION_TYPE;
};

const MRV_VARIABLE_INFO& mrv_variable_info(MRV_VARIABLE_TYPE_ENUM type);
// The on/off or enumeration word in the table's spelling; the text itself otherwise.
const char* mrv_canonical_value(MRV_VARIABLE_TYPE_ENUM type, const char* value);
