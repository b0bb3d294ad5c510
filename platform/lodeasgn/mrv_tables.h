// Assignment-file library: the enumerations of variables, sections, values and arguments, and
// the queries of the variable and section tables. Users of these values include this header
// alone; lodeasgn.h adds the records, the settings file and its managers.
#pragma once

#include <cstdint>
#include <vector>

// ---------------------------------------------------------------------------------------
// Enumerations. Every variable and section number is a row of the tables in mrv_tables.cpp;
// the named values below are the ones callers rely on by number.

enum MRV_VARIABLE_TYPE_ENUM : int {
  MRV_VARIABLE_TYPE_NONE = 0,
  MRV_VARIABLE_TYPE_PATH_ENTITY_DISPLAY = 99,
  MRV_VARIABLE_TYPE_PATH_ENTITY_DEFAULT = 100,
  MRV_VARIABLE_TYPE_VIRTUAL_PORT = 150,
  MRV_VARIABLE_TYPE_VIRTUAL_PORT_CLOCK = 151,
  MRV_VARIABLE_TYPE_PIN_SITE = 156,
  MRV_VARIABLE_TYPE_CLIQUE_CLUSTER = 157,
  MRV_VARIABLE_TYPE_CLIQUE_ROW = 158,
  MRV_VARIABLE_TYPE_CLIQUE_COLUMN = 159,
  MRV_VARIABLE_TYPE_CLIQUE_BLOCK = 160,
  MRV_VARIABLE_TYPE_CLIQUE_REGION = 161,
  MRV_VARIABLE_TYPE_CLIQUE_MEMBER = 162,
  MRV_VARIABLE_TYPE_CLIQUE_CHILD = 163,
  MRV_VARIABLE_TYPE_REGION_SITE = 169,
  MRV_VARIABLE_TYPE_CLOCK_PERIOD = 197,
  MRV_VARIABLE_TYPE_CLOCK_DUTY = 201,
  MRV_VARIABLE_TYPE_CLOCK_BASE = 202,
  MRV_VARIABLE_TYPE_CLOCK_INVERT = 203,
  MRV_VARIABLE_TYPE_CLOCK_MULTIPLY = 204,
  MRV_VARIABLE_TYPE_CLOCK_DIVIDE = 205,
  MRV_VARIABLE_TYPE_CLOCK_SHIFT = 206,
  MRV_VARIABLE_TYPE_PARTITION_NETLIST_KIND = 263,
  MRV_VARIABLE_TYPE_HDL_PARAM = 303,
  MRV_VARIABLE_TYPE_TOP_DESIGN_UNIT = 311,
  MRV_VARIABLE_TYPE_SYNTH_SEED = 329,
  MRV_VARIABLE_TYPE_CARRY_LINKS = 335,
  MRV_VARIABLE_TYPE_CASCADE_LINKS = 336,
  MRV_VARIABLE_TYPE_HDL_PARAM_FIRST_TYPED = 410,
  MRV_VARIABLE_TYPE_HDL_PARAM_LAST_TYPED = 427,
  MRV_VARIABLE_TYPE_CHIP_PART = 553,
  MRV_VARIABLE_TYPE_REGION_ROOT = 1282,
  MRV_VARIABLE_TYPE_REGION_MEMBER = 1283,
  MRV_VARIABLE_TYPE_REGION_EXCLUDE = 1285,
  MRV_VARIABLE_TYPE_REGION_ORIGIN = 1289,
  MRV_VARIABLE_TYPE_REGION_STATE = 1290,
  MRV_VARIABLE_TYPE_REGION_PARENT = 1291,
  MRV_VARIABLE_TYPE_REGION_SOURCE_NAME = 1301,
  MRV_VARIABLE_TYPE_REGION_SOURCE_ROOT = 1302,
  MRV_VARIABLE_TYPE_TGROUP_MEMBER = 1316,
  MRV_VARIABLE_TYPE_TGROUP_EXCLUDE = 1317,
  MRV_VARIABLE_TYPE_PARTITION_HIERARCHY = 1463,
  // One above the largest variable number: bounds every variable type.
  MRV_VARIABLE_TYPE_MRV_MRV_LAST_VARIABLE = 1464
};

enum MRV_SECTION_TYPE_ENUM : int {
  MRV_SECTION_TYPE_NONE = 0,
  MRV_SECTION_TYPE_GLOBAL = 1,
  MRV_SECTION_TYPE_PROJECT = 2,
  MRV_SECTION_TYPE_SOURCE_FILES = 3,
  MRV_SECTION_TYPE_FLOW_SWITCHES = 6,
  MRV_SECTION_TYPE_CLOCK = 10,
  MRV_SECTION_TYPE_PARAM_DEFAULTS = 11,
  MRV_SECTION_TYPE_OPTION_DEFAULTS = 12,
  MRV_SECTION_TYPE_EXTRA_DEFAULTS = 13,
  MRV_SECTION_TYPE_TIMING_DEFAULTS = 15,
  MRV_SECTION_TYPE_SIM_DEFAULTS = 16,
  MRV_SECTION_TYPE_TIMEGROUP = 17,
  MRV_SECTION_TYPE_BUILD_DEFAULTS = 21,
  MRV_SECTION_TYPE_CHIP = 24,
  MRV_SECTION_TYPE_COMPILE_INSTANCE = 25,
  MRV_SECTION_TYPE_SIMULATION_INSTANCE = 34,
  MRV_SECTION_TYPE_ENTITY_PARAMS = 35,
  MRV_SECTION_TYPE_INSTANCE_OPTIONS = 37,
  MRV_SECTION_TYPE_CLIQUE = 39,
  MRV_SECTION_TYPE_REGION = 42,
  MRV_SECTION_TYPE_DESIGN_PARTITION = 43,
  MRV_SECTION_TYPE_MRV_MRV_LAST_SECTION = 44
};

enum MRV_VALUE_TYPE_ENUM : int {
  MRV_VALUE_TYPE_NONE = 0,
  MRV_VALUE_TYPE_BOOL = 1,
  MRV_VALUE_TYPE_STRING = 2,
  MRV_VALUE_TYPE_FILENAME = 3,
  MRV_VALUE_TYPE_INT = 4,
  MRV_VALUE_TYPE_DOUBLE = 5,
  MRV_VALUE_TYPE_ENUM_VALUE = 6,
  MRV_VALUE_TYPE_TIME = 7,
  MRV_VALUE_TYPE_FREQUENCY = 8,
  MRV_VALUE_TYPE_LOCATION = 9,
  MRV_VALUE_TYPE_NODE = 10
};

enum MRV_RESOLUTION_ENUM : int {
  MRV_RESOLUTION_NONE = 0,
  MRV_RESOLUTION_ABSOLUTE = 1,
  MRV_RESOLUTION_RELATIVE = 2,
  MRV_RESOLUTION_PLACEMENT_GENERIC = 3
};

enum MRV_ARGUMENT_TYPE_ENUM : int {
  MRV_ARGUMENT_TYPE_ORIGIN = 0,
  MRV_ARGUMENT_TYPE_TAG = 1,
  MRV_ARGUMENT_TYPE_GROUP = 2,
  MRV_ARGUMENT_TYPE_NOTE = 3,
  MRV_ARGUMENT_TYPE_RISE = 4,
  MRV_ARGUMENT_TYPE_FALL = 5,
  MRV_ARGUMENT_TYPE_ORDER = 6,
  MRV_ARGUMENT_TYPE_WEIGHT = 7,
  MRV_ARGUMENT_TYPE_LANGUAGE = 8,
  MRV_ARGUMENT_TYPE_LIBRARY = 9,
  MRV_ARGUMENT_TYPE_MODE = 10,
  MRV_ARGUMENT_TYPE_MRV_MRV_LAST_ARGUMENT = 11
};

// The settings file an assignment belongs to (category traits 1 to 5 of a variable).
enum MRV_FILE_TYPE_ENUM : int {
  MRV_FILE_TYPE_NONE = 0,
  MRV_FILE_TYPE_GLOBAL = 1,
  MRV_FILE_TYPE_PROJECT = 2,
  MRV_FILE_TYPE_COMPILER = 3,
  MRV_FILE_TYPE_SIMULATOR = 4,
  MRV_FILE_TYPE_ENTITY = 5
};

// Target kinds of a variable (mrv_test_file_category_target_type).
enum MRV_FILE_CATEGORY_TARGET_TYPE_ENUM : int {
  MRV_FILE_CATEGORY_TARGET_TYPE_NONE = 0,
  MRV_FILE_CATEGORY_TARGET_TYPE_SINGLE = 1,  // one node target
  MRV_FILE_CATEGORY_TARGET_TYPE_POINT_TO_POINT = 2,
  MRV_FILE_CATEGORY_TARGET_TYPE_ALWAYS_NEW = 3,    // every line is an assignment of its own
  MRV_FILE_CATEGORY_TARGET_TYPE_ENTITY = 4,        // may stand in an entity's settings
  MRV_FILE_CATEGORY_TARGET_TYPE_FREEFORM = 5,      // named by its variable string
  MRV_FILE_CATEGORY_TARGET_TYPE_DEFAULT_LIKE = 6,  // a project-wide default
  MRV_FILE_CATEGORY_TARGET_TYPE_GLOBAL = 7,        // may be stored as a global assignment
  MRV_FILE_CATEGORY_TARGET_TYPE_TARGETED = 8,      // with a target it is an instance one
  MRV_FILE_CATEGORY_TARGET_TYPE_MAX = 9
};

// Kinds of named sections (MRV_ASSIGNMENT::test_section_type_of).
enum MRV_CATEGORY_SECTION_TYPE_ENUM : int {
  MRV_CATEGORY_SECTION_TYPE_CHIP = 3,
  MRV_CATEGORY_SECTION_TYPE_CLOCK = 7,
  MRV_CATEGORY_SECTION_TYPE_TIMEGROUP = 8,
  MRV_CATEGORY_SECTION_TYPE_CLIQUE = 9,
  MRV_CATEGORY_SECTION_TYPE_MAX_CATEGORY_SECTION_TYPE = 16
};

enum MRV_VARIABLE_TRAIT_TYPE_ENUM : int {
  MRV_VARIABLE_TRAIT_TYPE_CASE_SENSITIVE = 1,
  MRV_VARIABLE_TRAIT_TYPE_PROJECT_SOURCE_FILE = 3,
  MRV_VARIABLE_TRAIT_TYPE_REVISION_SCOPED = 13,
  MRV_VARIABLE_TRAIT_TYPE_COPY_TO_DUPLICATES = 19,
  MRV_VARIABLE_TRAIT_TYPE_WILDCARDS = 20,
  MRV_VARIABLE_TRAIT_TYPE_FITTER_WILDCARDS = 23,
  MRV_VARIABLE_TRAIT_TYPE_SYNTHESIS_WILDCARDS = 41,
  MRV_VARIABLE_TRAIT_TYPE_MAX = 64
};

// Enumeration values are numbered from 1 in the order of the word table; 0 means none.
typedef int MRV_ENUM_VALUE_ENUM;
// File types of source files, numbered as the file-system layer's FIO_FILE_TYPE.
typedef int32_t MRV_FIO_FILE_TYPE;

// The file-extension type of settings files and their extension.
constexpr int MRV_FILE_EXTENSION_TYPE_SETTINGS = 73;
const char* mrv_settings_file_extension();  // ".vset"

// ---------------------------------------------------------------------------------------
// Variable and section tables.

MRV_VALUE_TYPE_ENUM mrv_get_value_type(MRV_VARIABLE_TYPE_ENUM type);
MRV_RESOLUTION_ENUM mrv_get_resolution(MRV_VARIABLE_TYPE_ENUM type);
// The user name ("" for a number that names no variable).
const char* mrv_get_variable_user_name(MRV_VARIABLE_TYPE_ENUM type);
const char* mrv_variable_type_to_string(MRV_VARIABLE_TYPE_ENUM type);
// The variable of a user name (without regard to case), 0 when none.
MRV_VARIABLE_TYPE_ENUM mrv_user_name_to_variable_type_enum(const char* name);
MRV_VARIABLE_TYPE_ENUM mrv_user_name_to_variable_type(const char* name);
bool mrv_is_variable_type(int type);

MRV_ENUM_VALUE_ENUM mrv_user_string_to_enum_type_enum(const char* text);
const char* mrv_enum_value_to_string(MRV_ENUM_VALUE_ENUM value);
const std::vector<MRV_ENUM_VALUE_ENUM>& mrv_get_variable_enum_value_types(
    MRV_VARIABLE_TYPE_ENUM type, bool all_families, int device_family);

// The section types a variable may stand in, in table order (empty for no variable).
const std::vector<MRV_SECTION_TYPE_ENUM>& mrv_get_variable_section_types(
    MRV_VARIABLE_TYPE_ENUM type);
bool mrv_is_variable_allowed_in_section_type(MRV_VARIABLE_TYPE_ENUM type,
                                             MRV_SECTION_TYPE_ENUM section);
bool mrv_variable_takes_target(MRV_SECTION_TYPE_ENUM section, MRV_VARIABLE_TYPE_ENUM type);
bool mrv_variable_takes_src_dest(MRV_SECTION_TYPE_ENUM section, MRV_VARIABLE_TYPE_ENUM type);
bool mrv_variable_takes_multiple_values(MRV_SECTION_TYPE_ENUM section, MRV_VARIABLE_TYPE_ENUM type);
// "" for a variable without default.
const char* mrv_get_variable_default_value(MRV_VARIABLE_TYPE_ENUM type,
                                           MRV_SECTION_TYPE_ENUM section, int device_family);
bool mrv_test_variable_trait_of(MRV_VARIABLE_TYPE_ENUM type, int trait);
// Target kind of a variable for an assignment with or without an entity and a section id.
bool mrv_test_file_category_target_type(MRV_VARIABLE_TYPE_ENUM type, int category, bool with_entity,
                                        bool with_section_id);
// Category traits 1 to 4 name the variable's settings file; 5 holds with an entity name for a
// variable that entity settings may hold.
bool mrv_test_category_trait_of(MRV_VARIABLE_TYPE_ENUM type, int trait, bool with_source,
                                bool with_target, bool with_entity, bool with_section_id);

const char* mrv_get_section_name(MRV_SECTION_TYPE_ENUM section);  // "" when none
MRV_SECTION_TYPE_ENUM mrv_section_name_to_section_type(const char* name);
const std::vector<MRV_FILE_TYPE_ENUM>& mrv_get_section_file_types(MRV_SECTION_TYPE_ENUM section);
// 0 none, 1 optional, 2 required: whether a section of the type is named by a section id.
int mrv_get_section_identifier_use(MRV_SECTION_TYPE_ENUM section);
// The named-section kind of a section type, MAX_CATEGORY_SECTION_TYPE when none.
int mrv_get_section_category(MRV_SECTION_TYPE_ENUM section);

const char* mrv_convert_argument_to_string(MRV_ARGUMENT_TYPE_ENUM argument);  // "" when none
// The argument of a name, MRV_ARGUMENT_TYPE_MRV_MRV_LAST_ARGUMENT when none.
MRV_ARGUMENT_TYPE_ENUM mrv_string_to_argument(const char* name);

MRV_FIO_FILE_TYPE mrv_var_type_to_fio_file_type(MRV_VARIABLE_TYPE_ENUM type);  // 0 when none
MRV_VARIABLE_TYPE_ENUM mrv_fio_file_type_to_var_type(MRV_FIO_FILE_TYPE file_type, bool user);

typedef std::vector<MRV_VARIABLE_TYPE_ENUM>::const_iterator MRV_VARIABLE_TYPE_CONST_ITER;
MRV_VARIABLE_TYPE_CONST_ITER mrv_begin_const_iter_for_mrv_variable_type_enum();
MRV_VARIABLE_TYPE_CONST_ITER mrv_end_const_iter_for_mrv_variable_type_enum();

// Whether a value text has the shape of the variable's value type.
bool mrv_value_fits_variable(MRV_VARIABLE_TYPE_ENUM type, const char* value);
