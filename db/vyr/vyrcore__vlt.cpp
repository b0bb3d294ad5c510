// Registration records of the library's persistent types and the functions behind them.
// Records are built at load in the order of the table below: rows 1 to 3 at the
// instance-schema level, rows 4 to 121 at the registry level. A type's record is defined
// here, in its row's position, once the type exists; its row then points at it.
#include <cstring>
#include <string>

#include "vyr_asgn_sys.h"
#include "vyr_clock_sys.h"
#include "vyr_section_sys.h"
#include "vyr_gen_enum_flag.h"
#include "vyr_identifier_sys.h"
#include "vyr_init_order.h"
#include "vyr_location_sys.h"
#include "vyr_options_sys.h"
#include "vyr_type_sys.h"
#include "vyr_vlt_basic.h"
#include "vyr_vlt_sys.h"

// ---------------------------------------------------------------------------------------
// Functions behind the records

void* vyr_thunk_allocate(const VLT_THUNK_INFO* record, size_t bytes) {
  return mem_alloc(bytes, vyr_mem_category(), record->tracker());
}

void* vyr_thunk_create(const VLT_THUNK_INFO* record, VLT_CHUNK_ALLOCATOR* chunks) {
  if (chunks) return chunks->allocate(record->size(), 8);
  return mem_alloc(record->size(), vyr_mem_category(), record->tracker());
}

void vyr_thunk_destruct_virtual(void* object) {
  static_cast<VLT_VIRTUAL_OBJECT*>(object)->~VLT_VIRTUAL_OBJECT();
}

void vyr_thunk_serialize_virtual(VLT_BASE_SEGMENT& segment, void* object) {
  static_cast<VLT_VIRTUAL_OBJECT*>(object)->serialize(segment);
}

const VLT_THUNK_INFO* vyr_thunk_info_virtual(const void* object) {
  return static_cast<const VLT_VIRTUAL_OBJECT*>(object)->vlt_thunk_info();
}

void* vyr_thunk_this_ptr_virtual(void* object) {
  return static_cast<VLT_VIRTUAL_OBJECT*>(object)->vlt_this_ptr();
}

void* vyr_thunk_this_ptr_identity(void* object) { return object; }

void vyr_thunk_construct_null_ptr(void* object) {
  if (object) *static_cast<void**>(object) = nullptr;
}

void vyr_thunk_construct_zero32(void* object) {
  if (object) std::memset(object, 0, 4);
}

void vyr_thunk_construct_two_zero32(void* object) {
  if (object) std::memset(object, 0, 8);
}

void vyr_thunk_abstract_trap(const VLT_THUNK_INFO* record, const char* text) {
  MSG_INTERNAL_ERROR::report(text, record->module(), record->source(), record->line());
}

// ---------------------------------------------------------------------------------------
// Basic types

namespace {

void vyr_serialize_uint32(VLT_BASE_SEGMENT& segment, void* object) {
  segment.xfr_int(static_cast<uint32_t*>(object));
}

void vyr_serialize_std_string(VLT_BASE_SEGMENT& segment, void* object) {
  vyr_xfr_string(*static_cast<std::string*>(object), segment);
}

const VLT_THUNK_INFO* vyr_uint32_info(const void*) { return &vyr_uint32_thunk; }
const VLT_THUNK_INFO* vyr_std_string_info(const void*) { return &vyr_std_string_thunk; }

}  // namespace

// Rows 1 to 3 (the instance-schema cache, its slice and the schema pointer) are defined at
// VYR_INIT_PRIORITY(VYR_INIT_ISCHEMA_REG) with the cache template, by
// ZRK_OC_DEFINE_RECORDS_AT(VYR_INSTANCE_SCHEMA, VYR_INIT_ISCHEMA_REG); rows 8 to 13 by
// ZRK_OC_DEFINE_RECORDS_AT(X, VYR_INIT_REGISTRY) for the assignment and name records.

namespace {

// The manager read from a store starts without probe: the store gives it one.
void vyr_asgn_info_mgr_construct(void* object) {
  if (object) new (object) VYR_ASGN_INFO_MGR(VYR_ASGN_INFO_MGR::FOR_READ);
}


}  // namespace

// Row 4.
VLT_CLASS_THUNK<VYR_ASGN_CONTAINER> VYR_ASGN_CONTAINER::s_thunk VYR_INIT_PRIORITY(
    VYR_INIT_REGISTRY)(VYR_VLT_PLAIN_RECORD(VYR_ASGN_CONTAINER, 0x18934AF5, 399));

// Row 7.
VLT_THUNK_INFO vyr_uint32_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    &vyr_uint32_thunk, 0, vyr_thunk_allocate, vyr_thunk_create,
    vyr_thunk_create_array<uint32_t, 4, true>, vyr_thunk_construct_zero32, nullptr,
    vyr_serialize_uint32, vyr_uint32_info, vyr_thunk_this_ptr_identity, false, false,
    typeid(uint32_t), sizeof(uint32_t), VYR_MODULE_NAME, VYR_VLT_TEMPLATE_SOURCE, 532,
    "uint32_t", "uint32_t[]");

// Rows 8 to 10: the assignment-record cache, its slice and the record pointer.
ZRK_OC_DEFINE_RECORDS_AT(VYR_ASSIGNMENT_INFO, VYR_INIT_REGISTRY);

// Rows 14 to 19: the HDL types and their database.
VLT_CLASS_THUNK<VYR_RANGE> VYR_RANGE::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    VYR_VLT_PLAIN_RECORD_ALIGNED(VYR_RANGE, 0x2A2A72AB, 28, 4));
VLT_ABSTRACT_CLASS_THUNK<VYR_TYPE> VYR_TYPE::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    VYR_VLT_ABSTRACT_RECORD(VYR_TYPE, VYR_TYPE, 0xD2A66AE6, 42));
VLT_CLASS_THUNK<VYR_LOGIC_TYPE> VYR_LOGIC_TYPE::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    VYR_VLT_POLY_RECORD(VYR_LOGIC_TYPE, VYR_TYPE, 0x63E09B55, 55));
VLT_CLASS_THUNK<VYR_SCALAR_TYPE> VYR_SCALAR_TYPE::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    VYR_VLT_POLY_RECORD(VYR_SCALAR_TYPE, VYR_TYPE, 0xD168DC97, 69));
VLT_CLASS_THUNK<VYR_ARRAY_TYPE> VYR_ARRAY_TYPE::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    VYR_VLT_POLY_RECORD(VYR_ARRAY_TYPE, VYR_TYPE, 0x5EE2A5F3, 84));
VLT_CLASS_THUNK<VYR_TYPE_DB> VYR_TYPE_DB::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    VYR_VLT_PLAIN_RECORD(VYR_TYPE_DB, 0x80A68C58, 96));

// Row 20.
VLT_CLASS_THUNK<VYR_ASGN_SEARCH_KEY> VYR_ASGN_SEARCH_KEY::s_thunk VYR_INIT_PRIORITY(
    VYR_INIT_REGISTRY)(VYR_VLT_PLAIN_RECORD(VYR_ASGN_SEARCH_KEY, 0x83FE0E02, 108));

// Rows 21 and 22.
VLT_ABSTRACT_CLASS_THUNK<VYR_OPTION_INTERFACE> VYR_OPTION_INTERFACE::s_thunk VYR_INIT_PRIORITY(
    VYR_INIT_REGISTRY)(VYR_VLT_ABSTRACT_RECORD(VYR_OPTION_INTERFACE, VYR_OPTION_INTERFACE,
                                               0x3C71AAA7, 117));
VLT_ABSTRACT_CLASS_THUNK<VYR_OPTION_TARGET> VYR_OPTION_TARGET::s_thunk VYR_INIT_PRIORITY(
    VYR_INIT_REGISTRY)(VYR_VLT_ABSTRACT_RECORD(VYR_OPTION_TARGET, VYR_OPTION_INTERFACE,
                                               0x983407EF, 131));

// Row 23.
VLT_CLASS_THUNK<VYR_ASSIGNMENT_TARGET> VYR_ASSIGNMENT_TARGET::s_thunk VYR_INIT_PRIORITY(
    VYR_INIT_REGISTRY)(VYR_VLT_PLAIN_RECORD(VYR_ASSIGNMENT_TARGET, 0x21F2D6F8, 145));

// Rows 24 to 26.
VLT_CLASS_THUNK<VYR_SECTIONS_COL> VYR_SECTIONS_COL::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    VYR_VLT_PLAIN_RECORD(VYR_SECTIONS_COL, 0x64EE386B, 157));
VLT_CLASS_THUNK<VYR_SECTION> VYR_SECTION::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    VYR_VLT_POLY_RECORD(VYR_SECTION, VYR_OPTION_INTERFACE, 0xFEE7612D, 177));
VLT_CLASS_THUNK<VYR_SECTION_COL> VYR_SECTION_COL::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    VYR_VLT_PLAIN_RECORD(VYR_SECTION_COL, 0x74ACE866, 190));

// Row 27.
VLT_CLASS_THUNK<VYR_IDENTIFIER> VYR_IDENTIFIER::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    &VYR_IDENTIFIER::s_thunk, 0xB9B73FEB, vyr_thunk_allocate, vyr_thunk_create,
    vyr_thunk_create_array<VYR_IDENTIFIER>, vyr_thunk_construct_null_ptr,
    vyr_thunk_destruct<VYR_IDENTIFIER>, vyr_thunk_serialize<VYR_IDENTIFIER>,
    vyr_thunk_info_of<VYR_IDENTIFIER>, vyr_thunk_this_ptr_identity, false, false,
    typeid(VYR_IDENTIFIER), sizeof(VYR_IDENTIFIER), VYR_MODULE_NAME, VYR_VLT_CLASS_SOURCE, 202,
    "VYR_IDENTIFIER", "VYR_IDENTIFIER[]");

// Row 28.
VLT_CLASS_THUNK<VYR_OPTION> VYR_OPTION::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    VYR_VLT_POLY_RECORD(VYR_OPTION, VYR_OPTION, 0xC17FA288, 217));

// Row 38.
VLT_CLASS_THUNK<VYR_PARSED_LOCATION> VYR_PARSED_LOCATION::s_thunk VYR_INIT_PRIORITY(
    VYR_INIT_REGISTRY)(VYR_VLT_PLAIN_RECORD(VYR_PARSED_LOCATION, 0x78BC132D, 340));

// Rows 42 to 45.
VLT_CLASS_THUNK<VYR_ASGN_ARGUMENTS> VYR_ASGN_ARGUMENTS::s_thunk VYR_INIT_PRIORITY(
    VYR_INIT_REGISTRY)(VYR_VLT_PLAIN_RECORD(VYR_ASGN_ARGUMENTS, 0x13F3D7ED, 393));
VLT_CLASS_THUNK<VYR_ASSIGNMENT> VYR_ASSIGNMENT::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    VYR_VLT_PLAIN_RECORD(VYR_ASSIGNMENT, 0xFA3AE402, 410));
VLT_CLASS_THUNK<VYR_ASSIGNMENT_INFO_HPATH> VYR_ASSIGNMENT_INFO_HPATH::s_thunk VYR_INIT_PRIORITY(
    VYR_INIT_REGISTRY)(VYR_VLT_PLAIN_RECORD(VYR_ASSIGNMENT_INFO_HPATH, 0x32BADD1E, 424));
VLT_CLASS_THUNK<VYR_ASSIGNMENT_INFO> VYR_ASSIGNMENT_INFO::s_thunk VYR_INIT_PRIORITY(
    VYR_INIT_REGISTRY)(VYR_VLT_PLAIN_RECORD(VYR_ASSIGNMENT_INFO, 0x3C3949F3, 442));

// Row 86.
VLT_CLASS_THUNK<VYR_CLOCK_COL> VYR_CLOCK_COL::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    VYR_VLT_PLAIN_RECORD(VYR_CLOCK_COL, 0x8F36297C, 1025));

// Rows 100 and 101.
VLT_CLASS_THUNK<VYR_OPTION_VEC> VYR_OPTION_VEC::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    VYR_VLT_PLAIN_RECORD(VYR_OPTION_VEC, 0x776A02A2, 1246));
VLT_CLASS_THUNK<VYR_SEARCH_OPTION> VYR_SEARCH_OPTION::s_thunk VYR_INIT_PRIORITY(
    VYR_INIT_REGISTRY)(VYR_VLT_POLY_RECORD(VYR_SEARCH_OPTION, VYR_OPTION, 0xB66C7347, 1261));

// Rows 102 to 104.
VLT_CLASS_THUNK<VYR_ASGN_INFO_STR_DATA> VYR_ASGN_INFO_STR_DATA::s_thunk VYR_INIT_PRIORITY(
    VYR_INIT_REGISTRY)(VYR_VLT_PLAIN_RECORD(VYR_ASGN_INFO_STR_DATA, 0xB6EF70F7, 1275));
VLT_CLASS_THUNK<VYR_ASGN_INFO_STR_TBL> VYR_ASGN_INFO_STR_TBL::s_thunk VYR_INIT_PRIORITY(
    VYR_INIT_REGISTRY)(VYR_VLT_PLAIN_RECORD(VYR_ASGN_INFO_STR_TBL, 0x32692A55, 1291));
VLT_CLASS_THUNK<VYR_ASGN_INFO_MGR> VYR_ASGN_INFO_MGR::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    &VYR_ASGN_INFO_MGR::s_thunk, 0xADF48C94, vyr_thunk_allocate, vyr_thunk_create,
    vyr_thunk_create_array<VYR_ASGN_INFO_MGR>, vyr_asgn_info_mgr_construct,
    vyr_thunk_destruct_fn<VYR_ASGN_INFO_MGR>(), vyr_thunk_serialize<VYR_ASGN_INFO_MGR>,
    vyr_thunk_info_of<VYR_ASGN_INFO_MGR>, vyr_thunk_this_ptr_identity, false, false,
    typeid(VYR_ASGN_INFO_MGR), sizeof(VYR_ASGN_INFO_MGR), VYR_MODULE_NAME, VYR_VLT_CLASS_SOURCE,
    1305, "VYR_ASGN_INFO_MGR", "VYR_ASGN_INFO_MGR[]");

// Row 110.
VYR_VLT_DEFINE_FLAG_WORD(VYR_SECTION::FLAG_ENUM, VYR_INIT_PRIORITY(VYR_INIT_REGISTRY));

// Rows 111 and 112; the other flag words' enumerations are not part of the library yet.
VYR_VLT_DEFINE_FLAG_WORD(MRV_ARGUMENT_TYPE_ENUM, VYR_INIT_PRIORITY(VYR_INIT_REGISTRY));
VYR_VLT_DEFINE_FLAG_WORD(VYR_ASSIGNMENT::FLAG_ENUM, VYR_INIT_PRIORITY(VYR_INIT_REGISTRY));

// Row 117.
VLT_THUNK_INFO vyr_std_string_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    &vyr_std_string_thunk, 0, vyr_thunk_allocate, vyr_thunk_create,
    vyr_thunk_create_basic_array<std::string>, vyr_thunk_construct<std::string>,
    vyr_thunk_destruct<std::string>, vyr_serialize_std_string, vyr_std_string_info,
    vyr_thunk_this_ptr_identity, false, false, typeid(std::string), sizeof(std::string),
    VYR_MODULE_NAME, VYR_VLT_TEMPLATE_SOURCE, 532, "std::string", "std::string[]");

namespace {
const VLT_THUNK_INFO* vyr_pair_info(const void*) { return &vyr_identifier_string_pair_thunk; }
const VLT_THUNK_INFO* vyr_mrv_variable_type_info(const void*) {
  return &vyr_mrv_variable_type_thunk;
}
}  // namespace

// Row 118.
VLT_THUNK_INFO vyr_identifier_string_pair_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    &vyr_identifier_string_pair_thunk, 0, vyr_thunk_allocate, vyr_thunk_create,
    vyr_thunk_create_basic_array<VYR_IDENTIFIER_STRING_PAIR>,
    vyr_thunk_construct<VYR_IDENTIFIER_STRING_PAIR>, vyr_thunk_destruct<VYR_IDENTIFIER_STRING_PAIR>,
    vyr_serialize_identifier_string_pair, vyr_pair_info, vyr_thunk_this_ptr_identity, false, false,
    typeid(VYR_IDENTIFIER_STRING_PAIR), sizeof(VYR_IDENTIFIER_STRING_PAIR), VYR_MODULE_NAME,
    VYR_VLT_TEMPLATE_SOURCE, 532, "std::pair<VYR_IDENTIFIER, std::string>",
    "std::pair<VYR_IDENTIFIER, std::string>[]");

// Row 121.
VLT_THUNK_INFO vyr_mrv_variable_type_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    &vyr_mrv_variable_type_thunk, 0, vyr_thunk_allocate, vyr_thunk_create,
    vyr_thunk_create_array<MRV_VARIABLE_TYPE_ENUM, 4, true>, vyr_thunk_construct_zero32, nullptr,
    vyr_serialize_mrv_variable_type, vyr_mrv_variable_type_info, vyr_thunk_this_ptr_identity,
    false, false, typeid(MRV_VARIABLE_TYPE_ENUM), sizeof(MRV_VARIABLE_TYPE_ENUM), VYR_MODULE_NAME,
    VYR_VLT_TEMPLATE_SOURCE, 532, "MRV_VARIABLE_TYPE_ENUM", "MRV_VARIABLE_TYPE_ENUM[]");

// ---------------------------------------------------------------------------------------
// The table

namespace {

const VYR_VLT_REGISTRY_ROW vyr_vlt_rows[] = {
    {1, "ZRK_OBJECT_CACHE<VYR_INSTANCE_SCHEMA>", nullptr, 0x0A, VYR_VLT_PLAIN, 399, nullptr},
    {2, "ZRK_OC_SLICE<VYR_INSTANCE_SCHEMA>", nullptr, 0x14, VYR_VLT_PLAIN, 399, nullptr},
    {3, "VYR_INSTANCE_SCHEMA*", nullptr, 0, VYR_VLT_PLAIN, 532, nullptr},
    {4, "VYR_ASGN_CONTAINER", nullptr, 0x18934AF5, VYR_VLT_PLAIN, 399, &VYR_ASGN_CONTAINER::s_thunk},
    {5, "VYR_MAP_OF_INSTANCE_NAME_CS", "VYR_MAP_OF_INSTANCE_NAME", 0x7AA3FE6A, VYR_VLT_POLYMORPHIC, 399, nullptr},
    {6, "VYR_MAP_OF_INSTANCE_NAME_CI", "VYR_MAP_OF_INSTANCE_NAME", 0x7AA3FE6A, VYR_VLT_POLYMORPHIC, 399, nullptr},
    {7, "uint32_t", nullptr, 0, VYR_VLT_PLAIN, 532, &vyr_uint32_thunk},
    {8, "ZRK_OBJECT_CACHE<VYR_ASSIGNMENT_INFO>", nullptr, 0x0A, VYR_VLT_PLAIN, 399, &ZRK_OBJECT_CACHE<VYR_ASSIGNMENT_INFO>::s_thunk},
    {9, "ZRK_OC_SLICE<VYR_ASSIGNMENT_INFO>", nullptr, 0x14, VYR_VLT_PLAIN, 399, &ZRK_OC_SLICE<VYR_ASSIGNMENT_INFO>::s_thunk},
    {10, "VYR_ASSIGNMENT_INFO*", nullptr, 0, VYR_VLT_PLAIN, 532, &ZRK_OC_SLICE<VYR_ASSIGNMENT_INFO>::s_item_thunk},
    {11, "ZRK_OBJECT_CACHE<VYR_NAME_INFO>", nullptr, 0x0A, VYR_VLT_PLAIN, 399, nullptr},
    {12, "ZRK_OC_SLICE<VYR_NAME_INFO>", nullptr, 0x14, VYR_VLT_PLAIN, 399, nullptr},
    {13, "VYR_NAME_INFO*", nullptr, 0, VYR_VLT_PLAIN, 532, nullptr},
    {14, "VYR_RANGE", nullptr, 0x2A2A72AB, VYR_VLT_PLAIN, 28, &VYR_RANGE::s_thunk},
    {15, "VYR_TYPE", nullptr, 0xD2A66AE6, VYR_VLT_ABSTRACT, 42, &VYR_TYPE::s_thunk},
    {16, "VYR_LOGIC_TYPE", "VYR_TYPE", 0x63E09B55, VYR_VLT_POLYMORPHIC, 55, &VYR_LOGIC_TYPE::s_thunk},
    {17, "VYR_SCALAR_TYPE", "VYR_TYPE", 0xD168DC97, VYR_VLT_POLYMORPHIC, 69, &VYR_SCALAR_TYPE::s_thunk},
    {18, "VYR_ARRAY_TYPE", "VYR_TYPE", 0x5EE2A5F3, VYR_VLT_POLYMORPHIC, 84, &VYR_ARRAY_TYPE::s_thunk},
    {19, "VYR_TYPE_DB", nullptr, 0x80A68C58, VYR_VLT_PLAIN, 96, &VYR_TYPE_DB::s_thunk},
    {20, "VYR_ASGN_SEARCH_KEY", nullptr, 0x83FE0E02, VYR_VLT_PLAIN, 108, &VYR_ASGN_SEARCH_KEY::s_thunk},
    {21, "VYR_OPTION_INTERFACE", nullptr, 0x3C71AAA7, VYR_VLT_ABSTRACT, 117, &VYR_OPTION_INTERFACE::s_thunk},
    {22, "VYR_OPTION_TARGET", "VYR_OPTION_INTERFACE", 0x983407EF, VYR_VLT_ABSTRACT, 131, &VYR_OPTION_TARGET::s_thunk},
    {23, "VYR_ASSIGNMENT_TARGET", nullptr, 0x21F2D6F8, VYR_VLT_PLAIN, 145, &VYR_ASSIGNMENT_TARGET::s_thunk},
    {24, "VYR_SECTIONS_COL", nullptr, 0x64EE386B, VYR_VLT_PLAIN, 157, &VYR_SECTIONS_COL::s_thunk},
    {25, "VYR_SECTION", "VYR_OPTION_INTERFACE", 0xFEE7612D, VYR_VLT_POLYMORPHIC, 177, &VYR_SECTION::s_thunk},
    {26, "VYR_SECTION_COL", nullptr, 0x74ACE866, VYR_VLT_PLAIN, 190, &VYR_SECTION_COL::s_thunk},
    {27, "VYR_IDENTIFIER", nullptr, 0xB9B73FEB, VYR_VLT_PLAIN, 202, &VYR_IDENTIFIER::s_thunk},
    {28, "VYR_OPTION", nullptr, 0xC17FA288, VYR_VLT_POLYMORPHIC, 217, &VYR_OPTION::s_thunk},
    {29, "VYR_PARAMETER", "VYR_OPTION", 0xB0666248, VYR_VLT_POLYMORPHIC, 230, nullptr},
    {30, "VYR_BOOL_OPTION", "VYR_OPTION", 0x317D013F, VYR_VLT_POLYMORPHIC, 240, nullptr},
    {31, "VYR_INT_OPTION", "VYR_OPTION", 0x317D013F, VYR_VLT_POLYMORPHIC, 250, nullptr},
    {32, "VYR_DOUBLE_OPTION", "VYR_OPTION", 0x317D013F, VYR_VLT_POLYMORPHIC, 260, nullptr},
    {33, "VYR_STRING_OPTION", "VYR_OPTION", 0x317D013F, VYR_VLT_POLYMORPHIC, 270, nullptr},
    {34, "VYR_ENUM_OPTION", "VYR_OPTION", 0x317D013F, VYR_VLT_POLYMORPHIC, 280, nullptr},
    {35, "VYR_FILENAME_OPTION", "VYR_OPTION", 0x317D013F, VYR_VLT_POLYMORPHIC, 290, nullptr},
    {36, "VYR_TIME_OPTION", "VYR_OPTION", 0x317D013F, VYR_VLT_POLYMORPHIC, 300, nullptr},
    {37, "VYR_LOCATION_OPTION", "VYR_OPTION", 0x33EE7217, VYR_VLT_POLYMORPHIC, 313, nullptr},
    {38, "VYR_PARSED_LOCATION", nullptr, 0x78BC132D, VYR_VLT_PLAIN, 340, &VYR_PARSED_LOCATION::s_thunk},
    {39, "VYR_CLIQUE_TYPE_OPTION", "VYR_OPTION", 0x7663EE87, VYR_VLT_POLYMORPHIC, 354, nullptr},
    {40, "VYR_MEMBER_OF_OPTION", "VYR_OPTION", 0xABE20D9F, VYR_VLT_POLYMORPHIC, 367, nullptr},
    {41, "VYR_SUBCLIQUE_OF_OPTION", "VYR_OPTION", 0xABE20D9F, VYR_VLT_POLYMORPHIC, 380, nullptr},
    {42, "VYR_ASGN_ARGUMENTS", nullptr, 0x13F3D7ED, VYR_VLT_PLAIN, 393, &VYR_ASGN_ARGUMENTS::s_thunk},
    {43, "VYR_ASSIGNMENT", nullptr, 0xFA3AE402, VYR_VLT_PLAIN, 410, &VYR_ASSIGNMENT::s_thunk},
    {44, "VYR_ASSIGNMENT_INFO_HPATH", nullptr, 0x32BADD1E, VYR_VLT_PLAIN, 424, &VYR_ASSIGNMENT_INFO_HPATH::s_thunk},
    {45, "VYR_ASSIGNMENT_INFO", nullptr, 0x3C3949F3, VYR_VLT_PLAIN, 442, &VYR_ASSIGNMENT_INFO::s_thunk},
    {46, "VYR_SOURCE_COMPONENT", "VYR_OPTION_INTERFACE", 0x3D251936, VYR_VLT_POLYMORPHIC, 463, nullptr},
    {47, "VYR_SOURCE_COMPONENT_COL", nullptr, 0x7AA89196, VYR_VLT_PLAIN, 475, nullptr},
    {48, "VYR_INSTANCE_SCHEMA", "VYR_OPTION_INTERFACE", 0xD47684E1, VYR_VLT_ABSTRACT, 493, nullptr},
    {49, "VYR_COMP_INSTANCE_SCHEMA", "VYR_OPTION_INTERFACE", 0x95333FE7, VYR_VLT_POLYMORPHIC, 507, nullptr},
    {50, "VYR_GROUP_INSTANCE_SCHEMA", "VYR_OPTION_INTERFACE", 0x6DAC4A74, VYR_VLT_POLYMORPHIC, 524, nullptr},
    {51, "VYR_PORT_INSTANCE_SCHEMA", "VYR_OPTION_INTERFACE", 0xE07D14FB, VYR_VLT_POLYMORPHIC, 537, nullptr},
    {52, "VYR_INSTANCE_NAME_FLAG", nullptr, 0x06FFF377, VYR_VLT_PLAIN, 549, nullptr},
    {53, "VYR_INSTANCE_NAME", "VYR_OPTION_INTERFACE", 0x0FB7423C, VYR_VLT_ABSTRACT, 563, nullptr},
    {54, "VYR_NAME_INFO", nullptr, 0xB0FFE063, VYR_VLT_PLAIN, 577, nullptr},
    {55, "VYR_NAME_SERVICE", nullptr, 0x3C71AAA7, VYR_VLT_ABSTRACT, 586, nullptr},
    {56, "VYR_AP_INST_NAME_SERVICE", "VYR_NAME_SERVICE", 0xA7FD2D76, VYR_VLT_POLYMORPHIC, 602, nullptr},
    {57, "VYR_SOURCE_COMPONENT_COL_BODY", nullptr, 0x25B54A87, VYR_VLT_PLAIN, 620, nullptr},
    {58, "VYR_FILE_INFO", nullptr, 0x813C9DC5, VYR_VLT_PLAIN, 632, nullptr},
    {59, "VYR_SHORT_NAME_DB", nullptr, 0xB163B032, VYR_VLT_PLAIN, 644, nullptr},
    {60, "VYR_DEPENDENCY_SOURCE", nullptr, 0x1C2D4E1E, VYR_VLT_POLYMORPHIC, 657, nullptr},
    {61, "VYR_DEPENDENCY_TARGET", nullptr, 0x3AAD3104, VYR_VLT_POLYMORPHIC, 669, nullptr},
    {62, "VYR_CONCRETE_INSTANCE_NAME", "VYR_OPTION_INTERFACE", 0x6C24E52C, VYR_VLT_POLYMORPHIC, 684, nullptr},
    {63, "VYR_ACTION_PT_INSTANCE_NAME", "VYR_OPTION_INTERFACE", 0x07F380BC, VYR_VLT_POLYMORPHIC, 701, nullptr},
    {64, "VYR_MEMBER_INSTANCE_NAME", "VYR_OPTION_INTERFACE", 0x377108C3, VYR_VLT_POLYMORPHIC, 715, nullptr},
    {65, "VYR_NORM_INSTANCE_NAME", "VYR_OPTION_INTERFACE", 0xDBB52C5C, VYR_VLT_POLYMORPHIC, 728, nullptr},
    {66, "VYR_SYN_INSTANCE_NAME", "VYR_OPTION_INTERFACE", 0xE334046C, VYR_VLT_POLYMORPHIC, 745, nullptr},
    {67, "VYR_GROUP_INSTANCE_NAME", "VYR_OPTION_INTERFACE", 0x0BE9A936, VYR_VLT_POLYMORPHIC, 764, nullptr},
    {68, "VYR_ACTION_POINT", "VYR_OPTION_INTERFACE", 0xB5FD387A, VYR_VLT_POLYMORPHIC, 774, nullptr},
    {69, "VYR_SIM_ACTION_POINT", "VYR_OPTION_INTERFACE", 0x5FAED438, VYR_VLT_POLYMORPHIC, 787, nullptr},
    {70, "VYR_CMP_ACTION_POINT", "VYR_OPTION_INTERFACE", 0xDBBB5771, VYR_VLT_POLYMORPHIC, 804, nullptr},
    {71, "VYR_FRM_ACTION_POINT", "VYR_OPTION_INTERFACE", 0xC5AAEBBB, VYR_VLT_POLYMORPHIC, 814, nullptr},
    {72, "VYR_DESIGN_UNIT", nullptr, 0xA16A0C66, VYR_VLT_POLYMORPHIC, 831, nullptr},
    {73, "VYR_VHDL_ARCHITECTURE", "VYR_DESIGN_UNIT", 0xDAA1781A, VYR_VLT_POLYMORPHIC, 845, nullptr},
    {74, "VYR_VHDL_CONFIGURATION", "VYR_DESIGN_UNIT", 0x0BB08DE7, VYR_VLT_POLYMORPHIC, 858, nullptr},
    {75, "VYR_VHDL_PACKAGE", "VYR_DESIGN_UNIT", 0x1530A224, VYR_VLT_POLYMORPHIC, 868, nullptr},
    {76, "VYR_VHDL_PACKAGE_BODY", "VYR_DESIGN_UNIT", 0x1530A224, VYR_VLT_POLYMORPHIC, 878, nullptr},
    {77, "VYR_SV_PACKAGE", "VYR_DESIGN_UNIT", 0x1530A224, VYR_VLT_POLYMORPHIC, 888, nullptr},
    {78, "VYR_SV_INTERFACE", "VYR_DESIGN_UNIT", 0x1530A224, VYR_VLT_POLYMORPHIC, 898, nullptr},
    {79, "VYR_VLG_CONFIGURATION", "VYR_DESIGN_UNIT", 0x0BB08DE7, VYR_VLT_POLYMORPHIC, 911, nullptr},
    {80, "VYR_COMPONENT_SCHEMA", "VYR_OPTION_INTERFACE", 0xAFEEA78F, VYR_VLT_POLYMORPHIC, 931, nullptr},
    {81, "VYR_PORT_RANGE", nullptr, 0x4B370704, VYR_VLT_PLAIN, 943, nullptr},
    {82, "VYR_PORT", nullptr, 0x19FC5A3A, VYR_VLT_PLAIN, 959, nullptr},
    {83, "VYR_ENTITY_PARAMETER", nullptr, 0xD2691679, VYR_VLT_PLAIN, 973, nullptr},
    {84, "VYR_ENTITY", "VYR_DESIGN_UNIT", 0x0D20A9B9, VYR_VLT_POLYMORPHIC, 989, nullptr},
    {85, "VYR_SOURCE_FILE", nullptr, 0x6BA8E62B, VYR_VLT_PLAIN, 1013, nullptr},
    {86, "VYR_CLOCK_COL", nullptr, 0x8F36297C, VYR_VLT_PLAIN, 1025, &VYR_CLOCK_COL::s_thunk},
    {87, "VYR_ENTITY_LIBRARY_PAIR", nullptr, 0xC3F56EB4, VYR_VLT_PLAIN, 1038, nullptr},
    {88, "VYR_ACTION_PT_INSTANCE", "VYR_OPTION_INTERFACE", 0x31F98C68, VYR_VLT_ABSTRACT, 1065, nullptr},
    {89, "VYR_DEVICE", "VYR_OPTION_INTERFACE", 0x282336DF, VYR_VLT_POLYMORPHIC, 1078, nullptr},
    {90, "VYR_CHIP", "VYR_OPTION_INTERFACE", 0x8939C81F, VYR_VLT_POLYMORPHIC, 1094, nullptr},
    {91, "VYR_CMP_ACTION_PT_INSTANCE", "VYR_OPTION_INTERFACE", 0x7F31125E, VYR_VLT_POLYMORPHIC, 1117, nullptr},
    {92, "VYR_FRM_ACTION_PT_INSTANCE", "VYR_OPTION_INTERFACE", 0x3FF3E6CE, VYR_VLT_POLYMORPHIC, 1140, nullptr},
    {93, "VYR_SIM_ACTION_PT_INSTANCE", "VYR_OPTION_INTERFACE", 0x1D69DB65, VYR_VLT_POLYMORPHIC, 1153, nullptr},
    {94, "VYR_ENTITY_INFO", nullptr, 0x50E9CEC4, VYR_VLT_PLAIN, 1167, nullptr},
    {95, "VYR_INAME_INFO", nullptr, 0xFD7A0606, VYR_VLT_PLAIN, 1179, nullptr},
    {96, "VYR_SHORT_NAME_DB_IMPL", nullptr, 0x54A9C455, VYR_VLT_PLAIN, 1193, nullptr},
    {97, "VYR_SEARCH_INST_SCHEMA", "VYR_OPTION_INTERFACE", 0xE8223592, VYR_VLT_POLYMORPHIC, 1207, nullptr},
    {98, "VYR_SEARCH_INSTANCE_NAME", "VYR_OPTION_INTERFACE", 0x51E6CC3B, VYR_VLT_POLYMORPHIC, 1222, nullptr},
    {99, "VYR_MAP_OF_INSTANCE_NAME", nullptr, 0x4D7978C8, VYR_VLT_ABSTRACT, 1234, nullptr},
    {100, "VYR_OPTION_VEC", nullptr, 0x776A02A2, VYR_VLT_PLAIN, 1246, &VYR_OPTION_VEC::s_thunk},
    {101, "VYR_SEARCH_OPTION", "VYR_OPTION", 0xB66C7347, VYR_VLT_POLYMORPHIC, 1261, &VYR_SEARCH_OPTION::s_thunk},
    {102, "VYR_ASGN_INFO_STR_DATA", nullptr, 0xB6EF70F7, VYR_VLT_PLAIN, 1275, &VYR_ASGN_INFO_STR_DATA::s_thunk},
    {103, "VYR_ASGN_INFO_STR_TBL", nullptr, 0x32692A55, VYR_VLT_PLAIN, 1291, &VYR_ASGN_INFO_STR_TBL::s_thunk},
    {104, "VYR_ASGN_INFO_MGR", nullptr, 0xADF48C94, VYR_VLT_PLAIN, 1305, &VYR_ASGN_INFO_MGR::s_thunk},
    {105, "VYR_ISCHEMA_MGR", nullptr, 0x0A79A124, VYR_VLT_PLAIN, 1317, nullptr},
    {106, "VYR_FILE_DEPENDENCIES", nullptr, 0xD5B28F4C, VYR_VLT_PLAIN, 1332, nullptr},
    {107, "VYR_NAME_INFO_MGR", nullptr, 0x5F72C64C, VYR_VLT_PLAIN, 1344, nullptr},
    {108, "VYR_ACTION_PT_INSTANCE_IMPL", nullptr, 0x00FF95AD, VYR_VLT_PLAIN, 1371, nullptr},
    {109, "VYR_WILDCARD_MANAGER", nullptr, 0xD036E569, VYR_VLT_PLAIN, 1390, nullptr},
    {110, "VYR_GEN_ENUM_FLAG<VYR_SECTION::FLAG_ENUM>", nullptr, 0x70AE5B6F, VYR_VLT_PLAIN, 15, &VYR_GEN_ENUM_FLAG<VYR_SECTION::FLAG_ENUM>::s_thunk},
    {111, "VYR_GEN_ENUM_FLAG<MRV_ARGUMENT_TYPE_ENUM>", nullptr, 0x70AE5B6F, VYR_VLT_PLAIN, 15, &VYR_GEN_ENUM_FLAG<MRV_ARGUMENT_TYPE_ENUM>::s_thunk},
    {112, "VYR_GEN_ENUM_FLAG<VYR_ASSIGNMENT::FLAG_ENUM>", nullptr, 0x70AE5B6F, VYR_VLT_PLAIN, 15, &VYR_GEN_ENUM_FLAG<VYR_ASSIGNMENT::FLAG_ENUM>::s_thunk},
    {113, "VYR_GEN_ENUM_FLAG<VYR_SOURCE_COMPONENT::FLAG_ENUM>", nullptr, 0x70AE5B6F, VYR_VLT_PLAIN, 15, nullptr},
    {114, "VYR_GEN_ENUM_FLAG<VYR_SOURCE_FILE::FLAG_ENUM>", nullptr, 0x70AE5B6F, VYR_VLT_PLAIN, 15, nullptr},
    {115, "VYR_GEN_ENUM_FLAG<VYR_DEVICE::FLAG_ENUM>", nullptr, 0x70AE5B6F, VYR_VLT_PLAIN, 15, nullptr},
    {116, "VYR_GEN_ENUM_FLAG<CMP_STATUS_ENUM>", nullptr, 0x70AE5B6F, VYR_VLT_PLAIN, 15, nullptr},
    {117, "std::string", nullptr, 0, VYR_VLT_PLAIN, 532, &vyr_std_string_thunk},
    {118, "std::pair<VYR_IDENTIFIER, std::string>", nullptr, 0, VYR_VLT_PLAIN, 532, &vyr_identifier_string_pair_thunk},
    {119, "VYR_SOURCE_COMPONENT*", nullptr, 0, VYR_VLT_PLAIN, 532, nullptr},
    {120, "VYR_SOURCE_FILE*", nullptr, 0, VYR_VLT_PLAIN, 532, nullptr},
    {121, "MRV_VARIABLE_TYPE_ENUM", nullptr, 0, VYR_VLT_PLAIN, 532, &vyr_mrv_variable_type_thunk},
};

}  // namespace

const VYR_VLT_REGISTRY_ROW* vyr_vlt_registry_rows(size_t* count) {
  *count = sizeof(vyr_vlt_rows) / sizeof(vyr_vlt_rows[0]);
  return vyr_vlt_rows;
}
