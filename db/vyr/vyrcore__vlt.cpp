// Registration records of the library's persistent types and the functions behind them.
// Records are built at load in the order of the table below: rows 1 to 3 at the
// instance-schema level, rows 4 to 121 at the registry level. A type's record is defined
// here, in its row's position, once the type exists; its row then points at it.
#include <cstring>
#include <string>

#include "vyr_action_point_sys.h"
#include "vyr_action_pt_inst_impl.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_asgn_sys.h"
#include "vyr_clock_sys.h"
#include "vyr_comp_schema_sys.h"
#include "vyr_design_unit_sys.h"
#include "vyr_file_deps_sys.h"
#include "vyr_iname_map_sys.h"
#include "vyr_inst_name_sys.h"
#include "vyr_inst_schema_sys.h"
#include "vyr_name_info_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_section_sys.h"
#include "vyr_short_name_sys.h"
#include "vyr_source_file_sys.h"
#include "vyr_src_comp_sys.h"
#include "vyr_vlt_flag_word.h"
#include "vyr_identifier_sys.h"
#include "vyr_init_order.h"
#include "vyr_location_sys.h"
#include "vyr_options_sys.h"
#include "vyr_type_sys.h"
#include "vyr_vlt_basic.h"
#include "vyr_vlt_sys.h"
#include "vyr_wildcard_mgr_sys.h"
#include "zrk_object_cache_vlt.h"

// The layout number and source line of each row, as vyr_vlt_row::<ID>_layout and _line.
namespace vyr_vlt_row {
// The row list is included twice with different meanings of this macro. This pass uses just the
// identifier, layout and line: a row with the identifier VYR_RANGE yields VYR_RANGE_layout and
// VYR_RANGE_line. The other arguments are picked up by the table at the end.
#define VYR_VLT_ROW(ORDER, ID, NAME, ROOT, LAYOUT, KIND, LINE, RECORD) \
  constexpr uint32_t ID##_layout = (LAYOUT);                          \
  constexpr int ID##_line = (LINE);
#include "vyrcore__vlt.def"
#undef VYR_VLT_ROW
}  // namespace vyr_vlt_row

// The record arguments of the class X of the row ID.
#define VYR_VLT_ROW_PLAIN(X, ID) \
  VYR_VLT_PLAIN_RECORD(X, vyr_vlt_row::ID##_layout, vyr_vlt_row::ID##_line)
// ROOT names the class at the head of the family and ID the row. ID is pasted into the names of
// the two constants, so a misspelled row fails to compile instead of picking up wrong numbers.
#define VYR_VLT_ROW_POLY(X, ROOT, ID) \
  VYR_VLT_POLY_RECORD(X, ROOT, vyr_vlt_row::ID##_layout, vyr_vlt_row::ID##_line)
// Takes the same arguments as the polymorphic form, but for a class that cannot be created itself.
#define VYR_VLT_ROW_ABSTRACT(X, ROOT, ID) \
  VYR_VLT_ABSTRACT_RECORD(X, ROOT, vyr_vlt_row::ID##_layout, vyr_vlt_row::ID##_line)
// The record of the class X of its own row, under the family root ROOT.
#define VYR_VLT_DEFINE_POLY_ROW(X, ROOT) \
  VLT_CLASS_THUNK<X> X::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(VYR_VLT_ROW_POLY(X, ROOT, X))
// The class name doubles as the row identifier, so this form fits just those classes whose row
// carries exactly their name. The priority argument places the record among the others built at
// registry level.
#define VYR_VLT_DEFINE_ABSTRACT_ROW(X, ROOT)                                 \
  VLT_ABSTRACT_CLASS_THUNK<X> X::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)( \
      VYR_VLT_ROW_ABSTRACT(X, ROOT, X))

// ---------------------------------------------------------------------------------------
// Functions behind the records

void* vyr_thunk_allocate(const VLT_THUNK_INFO* record, size_t bytes) {
  // The byte count comes from the caller, unlike in vyr_thunk_create, which takes the size from
  // the record. Both charge the memory to the tracker of the record.
  return mem_alloc(bytes, vyr_mem_category(), record->tracker());
}

// Supplies raw memory for one object, from the chunk allocator if there is one and from the
// tracked heap otherwise. Nothing is constructed here; that is the job of the separate construct
// function in the record.
void* vyr_thunk_create(const VLT_THUNK_INFO* record, VLT_CHUNK_ALLOCATOR* chunks) {
  if (chunks) return chunks->allocate(record->size(), 8);
  return mem_alloc(record->size(), vyr_mem_category(), record->tracker());
}

void vyr_thunk_destruct_virtual(void* object) {
  // An explicit destructor call ends the object's life but does not free its memory, which may
  // have come from a chunk. The cast from void makes no address adjustment, so the pointer must be
  // that of the VLT_VIRTUAL_OBJECT part.
  static_cast<VLT_VIRTUAL_OBJECT*>(object)->~VLT_VIRTUAL_OBJECT();
}

void vyr_thunk_serialize_virtual(VLT_BASE_SEGMENT& segment, void* object) {
  // The object is addressed through its VLT_VIRTUAL_OBJECT part, so one function serves all
  // classes with that base and the transfer is left to the object's own serialize.
  static_cast<VLT_VIRTUAL_OBJECT*>(object)->serialize(segment);
}

const VLT_THUNK_INFO* vyr_thunk_info_virtual(const void* object) {
  // Asks the object for its record instead of relying on the type of the reference, which may name
  // just a base of the stored class.
  return static_cast<const VLT_VIRTUAL_OBJECT*>(object)->vlt_thunk_info();
}

void* vyr_thunk_this_ptr_virtual(void* object) {
  // The address of a base part need not be the address of the whole object, so the object has to
  // supply the latter. Types without that base use the identity function below.
  return static_cast<VLT_VIRTUAL_OBJECT*>(object)->vlt_this_ptr();
}

// For a type that is not handled through a base part, the address passed in is already that of the
// object.
void* vyr_thunk_this_ptr_identity(void* object) { return object; }

void vyr_thunk_construct_null_ptr(void* object) {
  // Used in place of a constructor by the records of VYR_IDENTIFIER, VYR_SOURCE_COMPONENT_COL and
  // VYR_SHORT_NAME_DB. It sets one pointer at the start of the memory and nothing more, so a
  // member added to one of these classes would stay uninitialized on this path.
  if (object) *static_cast<void**>(object) = nullptr;
}

void vyr_thunk_construct_zero32(void* object) {
  // Clears exactly four bytes, which ties it to types of that size, such as uint32_t in row 7 and
  // the variable type in row 121. Null is accepted and ignored.
  if (object) std::memset(object, 0, 4);
}

void vyr_thunk_construct_two_zero32(void* object) {
  // Clears eight bytes, enough for two 32-bit members side by side. Anything beyond them is left
  // as it was.
  if (object) std::memset(object, 0, 8);
}

void vyr_thunk_abstract_trap(const VLT_THUNK_INFO* record, const char* text) {
  // The report carries the module, source and line held in the record, so it points at the
  // abstract class concerned and not at this function.
  MSG_INTERNAL_ERROR::report(text, record->module(), record->source(), record->line());
}

// ---------------------------------------------------------------------------------------
// Basic types

namespace {

void vyr_serialize_uint32(VLT_BASE_SEGMENT& segment, void* object) {
  // The untyped pointer must refer to a uint32_t. The cast cannot check this, so the function
  // belongs in records of that type alone.
  segment.xfr_int(static_cast<uint32_t*>(object));
}

void vyr_serialize_std_string(VLT_BASE_SEGMENT& segment, void* object) {
  // Hands the string over by reference, so the transfer works on the object itself and a read can
  // replace its content.
  vyr_xfr_string(*static_cast<std::string*>(object), segment);
}

// The object is ignored because a uint32_t carries no type information. Taking the address of the
// record is fine even before the record has been constructed.
const VLT_THUNK_INFO* vyr_uint32_info(const void*) { return &vyr_uint32_thunk; }
// Fixed answer for the same reason: a std::string cannot name its own record.
const VLT_THUNK_INFO* vyr_std_string_info(const void*) { return &vyr_std_string_thunk; }

}  // namespace

// Rows 1 to 3: the instance-schema cache, its slice and the schema pointer, built before
// the other records.
ZRK_OC_DEFINE_RECORDS_AT(VYR_INSTANCE_SCHEMA, VYR_INIT_ISCHEMA_REG);

namespace {

// The manager read from a store starts without probe: the store gives it one.
void vyr_asgn_info_mgr_construct(void* object) {
  // Placement new builds the manager in memory that already exists. The FOR_READ argument selects
  // the constructor, and a null address is skipped.
  if (object) new (object) VYR_ASGN_INFO_MGR(VYR_ASGN_INFO_MGR::FOR_READ);
}


}  // namespace

// Row 4.
VLT_CLASS_THUNK<VYR_ASGN_CONTAINER> VYR_ASGN_CONTAINER::s_thunk VYR_INIT_PRIORITY(
    VYR_INIT_REGISTRY)(VYR_VLT_ROW_PLAIN(VYR_ASGN_CONTAINER, VYR_ASGN_CONTAINER));

// Rows 5 and 6: the children maps (their abstract root is row 99).
VYR_VLT_DEFINE_POLY_ROW(VYR_MAP_OF_INSTANCE_NAME_CS, VYR_MAP_OF_INSTANCE_NAME);
// The variant next to the CS map of row 5. Both name VYR_MAP_OF_INSTANCE_NAME as root although the
// record of that root is defined much later; naming it early takes no more than its address.
VYR_VLT_DEFINE_POLY_ROW(VYR_MAP_OF_INSTANCE_NAME_CI, VYR_MAP_OF_INSTANCE_NAME);

// Row 7.
VLT_THUNK_INFO vyr_uint32_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    &vyr_uint32_thunk, vyr_vlt_row::uint32_t_layout, vyr_thunk_allocate, vyr_thunk_create,
    vyr_thunk_create_array<uint32_t, 4, true>, vyr_thunk_construct_zero32, nullptr,
    vyr_serialize_uint32, vyr_uint32_info, vyr_thunk_this_ptr_identity, false, false,
    typeid(uint32_t), sizeof(uint32_t), VYR_MODULE_NAME, VYR_VLT_TEMPLATE_SOURCE, VYR_VLT_TEMPLATE_LINE,
    "uint32_t", "uint32_t[]");

// Rows 8 to 10: the assignment-record cache, its slice and the record pointer.
ZRK_OC_DEFINE_RECORDS_AT(VYR_ASSIGNMENT_INFO, VYR_INIT_REGISTRY);

// Rows 11 to 13: the name-record cache, its slice and the record pointer.
ZRK_OC_DEFINE_RECORDS_AT(VYR_NAME_INFO, VYR_INIT_REGISTRY);

// Rows 14 to 19: the HDL types and their database.
VLT_CLASS_THUNK<VYR_RANGE> VYR_RANGE::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    VYR_VLT_PLAIN_RECORD_ALIGNED(VYR_RANGE, vyr_vlt_row::VYR_RANGE_layout,
                                 vyr_vlt_row::VYR_RANGE_line, 4));
// Head of the type family: abstract, and its own root. The concrete kinds of rows 16 to 18 name it
// as their root.
VLT_ABSTRACT_CLASS_THUNK<VYR_TYPE> VYR_TYPE::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    VYR_VLT_ROW_ABSTRACT(VYR_TYPE, VYR_TYPE, VYR_TYPE));
// The second argument is the family root and the third the row. They differ here, whereas for the
// abstract class above all three arguments are the same.
VLT_CLASS_THUNK<VYR_LOGIC_TYPE> VYR_LOGIC_TYPE::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    VYR_VLT_ROW_POLY(VYR_LOGIC_TYPE, VYR_TYPE, VYR_LOGIC_TYPE));
// Definitions in one file are constructed from top to bottom within one priority, so moving this
// record would take it out of its row's place in the build order.
VLT_CLASS_THUNK<VYR_SCALAR_TYPE> VYR_SCALAR_TYPE::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    VYR_VLT_ROW_POLY(VYR_SCALAR_TYPE, VYR_TYPE, VYR_SCALAR_TYPE));
// This kind and the logic and scalar kinds also appear in the always-owned list near the end of
// the file. A further kind of type needs a decision there as well as a record here.
VLT_CLASS_THUNK<VYR_ARRAY_TYPE> VYR_ARRAY_TYPE::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    VYR_VLT_ROW_POLY(VYR_ARRAY_TYPE, VYR_TYPE, VYR_ARRAY_TYPE));
// The plain form takes no root argument: the database stands outside the VYR_TYPE family whose
// objects the rows before it describe.
VLT_CLASS_THUNK<VYR_TYPE_DB> VYR_TYPE_DB::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    VYR_VLT_ROW_PLAIN(VYR_TYPE_DB, VYR_TYPE_DB));

// Row 20.
VLT_CLASS_THUNK<VYR_ASGN_SEARCH_KEY> VYR_ASGN_SEARCH_KEY::s_thunk VYR_INIT_PRIORITY(
    VYR_INIT_REGISTRY)(VYR_VLT_ROW_PLAIN(VYR_ASGN_SEARCH_KEY, VYR_ASGN_SEARCH_KEY));

// Rows 21 and 22.
VLT_ABSTRACT_CLASS_THUNK<VYR_OPTION_INTERFACE> VYR_OPTION_INTERFACE::s_thunk VYR_INIT_PRIORITY(
    VYR_INIT_REGISTRY)(VYR_VLT_ROW_ABSTRACT(VYR_OPTION_INTERFACE, VYR_OPTION_INTERFACE, VYR_OPTION_INTERFACE));
// Abstract but not its own root. Being abstract and heading a family are separate properties: this
// class sits under VYR_OPTION_INTERFACE, while VYR_TYPE in row 15 heads its own family.
VLT_ABSTRACT_CLASS_THUNK<VYR_OPTION_TARGET> VYR_OPTION_TARGET::s_thunk VYR_INIT_PRIORITY(
    VYR_INIT_REGISTRY)(VYR_VLT_ROW_ABSTRACT(VYR_OPTION_TARGET, VYR_OPTION_INTERFACE, VYR_OPTION_TARGET));

// Row 23.
VLT_CLASS_THUNK<VYR_ASSIGNMENT_TARGET> VYR_ASSIGNMENT_TARGET::s_thunk VYR_INIT_PRIORITY(
    VYR_INIT_REGISTRY)(VYR_VLT_ROW_PLAIN(VYR_ASSIGNMENT_TARGET, VYR_ASSIGNMENT_TARGET));

// Rows 24 to 26.
VLT_CLASS_THUNK<VYR_SECTIONS_COL> VYR_SECTIONS_COL::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    VYR_VLT_ROW_PLAIN(VYR_SECTIONS_COL, VYR_SECTIONS_COL));
// Unlike the two collections around it, a section belongs to the VYR_OPTION_INTERFACE family and
// so needs the polymorphic form. Its flag word has a record of its own in row 110.
VLT_CLASS_THUNK<VYR_SECTION> VYR_SECTION::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    VYR_VLT_ROW_POLY(VYR_SECTION, VYR_OPTION_INTERFACE, VYR_SECTION));
// Easily confused with VYR_SECTIONS_COL of row 24, whose name differs by one letter. The two have
// separate rows, and just this one is in the always-owned list.
VLT_CLASS_THUNK<VYR_SECTION_COL> VYR_SECTION_COL::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    VYR_VLT_ROW_PLAIN(VYR_SECTION_COL, VYR_SECTION_COL));

// Row 27.
VLT_CLASS_THUNK<VYR_IDENTIFIER> VYR_IDENTIFIER::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    &VYR_IDENTIFIER::s_thunk, vyr_vlt_row::VYR_IDENTIFIER_layout, vyr_thunk_allocate, vyr_thunk_create,
    vyr_thunk_create_array<VYR_IDENTIFIER>, vyr_thunk_construct_null_ptr,
    vyr_thunk_destruct<VYR_IDENTIFIER>, vyr_thunk_serialize<VYR_IDENTIFIER>,
    vyr_thunk_info_of<VYR_IDENTIFIER>, vyr_thunk_this_ptr_identity, false, false,
    typeid(VYR_IDENTIFIER), sizeof(VYR_IDENTIFIER), VYR_MODULE_NAME, VYR_VLT_CLASS_SOURCE,
    vyr_vlt_row::VYR_IDENTIFIER_line,
    "VYR_IDENTIFIER", "VYR_IDENTIFIER[]");

// Row 28.
VLT_CLASS_THUNK<VYR_OPTION> VYR_OPTION::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    VYR_VLT_ROW_POLY(VYR_OPTION, VYR_OPTION, VYR_OPTION));

// Rows 29 to 37.
VLT_CLASS_THUNK<VYR_PARAMETER> VYR_PARAMETER::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    VYR_VLT_ROW_POLY(VYR_PARAMETER, VYR_OPTION, VYR_PARAMETER));
// The option kinds hang under VYR_OPTION, the root set in row 28, and not under
// VYR_OPTION_INTERFACE, which heads the family of names, schemas and sections.
VLT_CLASS_THUNK<VYR_BOOL_OPTION> VYR_BOOL_OPTION::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    VYR_VLT_ROW_POLY(VYR_BOOL_OPTION, VYR_OPTION, VYR_BOOL_OPTION));
VLT_CLASS_THUNK<VYR_INT_OPTION> VYR_INT_OPTION::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    VYR_VLT_ROW_POLY(VYR_INT_OPTION, VYR_OPTION, VYR_INT_OPTION));
VLT_CLASS_THUNK<VYR_DOUBLE_OPTION> VYR_DOUBLE_OPTION::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    VYR_VLT_ROW_POLY(VYR_DOUBLE_OPTION, VYR_OPTION, VYR_DOUBLE_OPTION));
VLT_CLASS_THUNK<VYR_STRING_OPTION> VYR_STRING_OPTION::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    VYR_VLT_ROW_POLY(VYR_STRING_OPTION, VYR_OPTION, VYR_STRING_OPTION));
VLT_CLASS_THUNK<VYR_ENUM_OPTION> VYR_ENUM_OPTION::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    VYR_VLT_ROW_POLY(VYR_ENUM_OPTION, VYR_OPTION, VYR_ENUM_OPTION));
VLT_CLASS_THUNK<VYR_FILENAME_OPTION> VYR_FILENAME_OPTION::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    VYR_VLT_ROW_POLY(VYR_FILENAME_OPTION, VYR_OPTION, VYR_FILENAME_OPTION));
VLT_CLASS_THUNK<VYR_TIME_OPTION> VYR_TIME_OPTION::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    VYR_VLT_ROW_POLY(VYR_TIME_OPTION, VYR_OPTION, VYR_TIME_OPTION));
// Last of the first run of option kinds. Row 38 is a plain type in between and the remaining kinds
// follow in rows 39 to 41, because the table's order counts here and not the grouping by family.
VLT_CLASS_THUNK<VYR_LOCATION_OPTION> VYR_LOCATION_OPTION::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    VYR_VLT_ROW_POLY(VYR_LOCATION_OPTION, VYR_OPTION, VYR_LOCATION_OPTION));

// Row 38.
VLT_CLASS_THUNK<VYR_PARSED_LOCATION> VYR_PARSED_LOCATION::s_thunk VYR_INIT_PRIORITY(
    VYR_INIT_REGISTRY)(VYR_VLT_ROW_PLAIN(VYR_PARSED_LOCATION, VYR_PARSED_LOCATION));

// Rows 39 to 41.
VLT_CLASS_THUNK<VYR_CLIQUE_TYPE_OPTION> VYR_CLIQUE_TYPE_OPTION::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    VYR_VLT_ROW_POLY(VYR_CLIQUE_TYPE_OPTION, VYR_OPTION, VYR_CLIQUE_TYPE_OPTION));
VLT_CLASS_THUNK<VYR_MEMBER_OF_OPTION> VYR_MEMBER_OF_OPTION::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    VYR_VLT_ROW_POLY(VYR_MEMBER_OF_OPTION, VYR_OPTION, VYR_MEMBER_OF_OPTION));
// With this row the kinds listed as always owned are complete. An option kind added later needs
// its own row, its record in that row's position and, if a container always owns it, an entry in
// that list.
VLT_CLASS_THUNK<VYR_SUBCLIQUE_OF_OPTION> VYR_SUBCLIQUE_OF_OPTION::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    VYR_VLT_ROW_POLY(VYR_SUBCLIQUE_OF_OPTION, VYR_OPTION, VYR_SUBCLIQUE_OF_OPTION));

// Rows 42 to 45.
VLT_CLASS_THUNK<VYR_ASGN_ARGUMENTS> VYR_ASGN_ARGUMENTS::s_thunk VYR_INIT_PRIORITY(
    VYR_INIT_REGISTRY)(VYR_VLT_ROW_PLAIN(VYR_ASGN_ARGUMENTS, VYR_ASGN_ARGUMENTS));
// An assignment has no family, so the plain form is enough. It is marked as always owned near the
// end of the file, and its flag word follows in row 112.
VLT_CLASS_THUNK<VYR_ASSIGNMENT> VYR_ASSIGNMENT::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    VYR_VLT_ROW_PLAIN(VYR_ASSIGNMENT, VYR_ASSIGNMENT));
// A separate class with its own layout number and line, not a variant of VYR_ASSIGNMENT_INFO in
// the next row: both are plain records without a common root.
VLT_CLASS_THUNK<VYR_ASSIGNMENT_INFO_HPATH> VYR_ASSIGNMENT_INFO_HPATH::s_thunk VYR_INIT_PRIORITY(
    VYR_INIT_REGISTRY)(VYR_VLT_ROW_PLAIN(VYR_ASSIGNMENT_INFO_HPATH, VYR_ASSIGNMENT_INFO_HPATH));
// Describes the assignment record itself. The cache that holds such records, its slice and the
// pointer to one have their own records in rows 8 to 10.
VLT_CLASS_THUNK<VYR_ASSIGNMENT_INFO> VYR_ASSIGNMENT_INFO::s_thunk VYR_INIT_PRIORITY(
    VYR_INIT_REGISTRY)(VYR_VLT_ROW_PLAIN(VYR_ASSIGNMENT_INFO, VYR_ASSIGNMENT_INFO));

// Rows 46 and 47.
VLT_CLASS_THUNK<VYR_SOURCE_COMPONENT> VYR_SOURCE_COMPONENT::s_thunk VYR_INIT_PRIORITY(
    VYR_INIT_REGISTRY)(VYR_VLT_ROW_POLY(VYR_SOURCE_COMPONENT, VYR_OPTION_INTERFACE, VYR_SOURCE_COMPONENT));
// A collection read from a store starts without body: the store gives it one.
VLT_CLASS_THUNK<VYR_SOURCE_COMPONENT_COL> VYR_SOURCE_COMPONENT_COL::s_thunk VYR_INIT_PRIORITY(
    VYR_INIT_REGISTRY)(
    &VYR_SOURCE_COMPONENT_COL::s_thunk, vyr_vlt_row::VYR_SOURCE_COMPONENT_COL_layout,
    vyr_thunk_allocate, vyr_thunk_create, vyr_thunk_create_array<VYR_SOURCE_COMPONENT_COL>,
    vyr_thunk_construct_null_ptr, vyr_thunk_destruct_fn<VYR_SOURCE_COMPONENT_COL>(),
    vyr_thunk_serialize<VYR_SOURCE_COMPONENT_COL>, vyr_thunk_info_of<VYR_SOURCE_COMPONENT_COL>,
    vyr_thunk_this_ptr_identity, false, false, typeid(VYR_SOURCE_COMPONENT_COL),
    sizeof(VYR_SOURCE_COMPONENT_COL), VYR_MODULE_NAME, VYR_VLT_CLASS_SOURCE,
    vyr_vlt_row::VYR_SOURCE_COMPONENT_COL_line, "VYR_SOURCE_COMPONENT_COL",
    "VYR_SOURCE_COMPONENT_COL[]");

// Rows 48 to 51: the instance schemas.
VYR_VLT_DEFINE_ABSTRACT_ROW(VYR_INSTANCE_SCHEMA, VYR_OPTION_INTERFACE);
// The short form pastes the class name into the constants, here VYR_COMP_INSTANCE_SCHEMA_layout
// and VYR_COMP_INSTANCE_SCHEMA_line. The root is the one that the abstract schema of row 48 also
// names.
VYR_VLT_DEFINE_POLY_ROW(VYR_COMP_INSTANCE_SCHEMA, VYR_OPTION_INTERFACE);
VYR_VLT_DEFINE_POLY_ROW(VYR_GROUP_INSTANCE_SCHEMA, VYR_OPTION_INTERFACE);
// The root given is the head of the family, VYR_OPTION_INTERFACE, and not the nearest abstract
// class, VYR_INSTANCE_SCHEMA. The other schema kinds follow the same rule.
VYR_VLT_DEFINE_POLY_ROW(VYR_PORT_INSTANCE_SCHEMA, VYR_OPTION_INTERFACE);

// Rows 52 to 55: the name flag word, the abstract name, the name record, the abstract
// service.
VLT_CLASS_THUNK<VYR_INSTANCE_NAME_FLAG> VYR_INSTANCE_NAME_FLAG::s_thunk VYR_INIT_PRIORITY(
    VYR_INIT_REGISTRY)(VYR_VLT_PLAIN_RECORD_ALIGNED(VYR_INSTANCE_NAME_FLAG,
                                                    vyr_vlt_row::VYR_INSTANCE_NAME_FLAG_layout,
                                                    vyr_vlt_row::VYR_INSTANCE_NAME_FLAG_line, 4));
// The abstract name cannot be created from its record. The concrete name kinds come in rows 62 to
// 67 and share its root.
VYR_VLT_DEFINE_ABSTRACT_ROW(VYR_INSTANCE_NAME, VYR_OPTION_INTERFACE);
// Describes the name record itself, while rows 11 to 13 cover the cache around it. The two sets
// are built at the same level but are not interchangeable.
VLT_CLASS_THUNK<VYR_NAME_INFO> VYR_NAME_INFO::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    VYR_VLT_ROW_PLAIN(VYR_NAME_INFO, VYR_NAME_INFO));
// Heads a family of its own. The service of an instance in row 56 names it as root and is the form
// that can be created.
VYR_VLT_DEFINE_ABSTRACT_ROW(VYR_NAME_SERVICE, VYR_NAME_SERVICE);

// Row 56: the service of an instance, made for reading by its default constructor.
VYR_VLT_DEFINE_POLY_ROW(VYR_AP_INST_NAME_SERVICE, VYR_NAME_SERVICE);

// Row 57.
VLT_CLASS_THUNK<VYR_SOURCE_COMPONENT_COL_BODY> VYR_SOURCE_COMPONENT_COL_BODY::s_thunk
    VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
        VYR_VLT_ROW_PLAIN(VYR_SOURCE_COMPONENT_COL_BODY, VYR_SOURCE_COMPONENT_COL_BODY));

// Row 58.
VLT_CLASS_THUNK<VYR_FILE_INFO> VYR_FILE_INFO::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    VYR_VLT_ROW_PLAIN(VYR_FILE_INFO, VYR_FILE_INFO));

// Row 59: a holder read from a store starts without implementation.
VLT_CLASS_THUNK<VYR_SHORT_NAME_DB> VYR_SHORT_NAME_DB::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    &VYR_SHORT_NAME_DB::s_thunk, vyr_vlt_row::VYR_SHORT_NAME_DB_layout, vyr_thunk_allocate,
    vyr_thunk_create, vyr_thunk_create_array<VYR_SHORT_NAME_DB>, vyr_thunk_construct_null_ptr,
    vyr_thunk_destruct_fn<VYR_SHORT_NAME_DB>(), vyr_thunk_serialize<VYR_SHORT_NAME_DB>,
    vyr_thunk_info_of<VYR_SHORT_NAME_DB>, vyr_thunk_this_ptr_identity, false, false,
    typeid(VYR_SHORT_NAME_DB), sizeof(VYR_SHORT_NAME_DB), VYR_MODULE_NAME, VYR_VLT_CLASS_SOURCE,
    vyr_vlt_row::VYR_SHORT_NAME_DB_line, "VYR_SHORT_NAME_DB", "VYR_SHORT_NAME_DB[]");

// Rows 60 and 61: the dependency pair.
VYR_VLT_DEFINE_POLY_ROW(VYR_DEPENDENCY_SOURCE, VYR_DEPENDENCY_SOURCE);
// Each half of the dependency pair is its own root, so the records do not tie source and target
// together as one family.
VYR_VLT_DEFINE_POLY_ROW(VYR_DEPENDENCY_TARGET, VYR_DEPENDENCY_TARGET);

// Rows 62 to 67: the name kinds.
VYR_VLT_DEFINE_POLY_ROW(VYR_CONCRETE_INSTANCE_NAME, VYR_OPTION_INTERFACE);
// From here to row 67 the kinds differ in class, layout and line but share one root, so a
// reference to any of them belongs to the same family as the abstract name of row 53.
VYR_VLT_DEFINE_POLY_ROW(VYR_ACTION_PT_INSTANCE_NAME, VYR_OPTION_INTERFACE);
VYR_VLT_DEFINE_POLY_ROW(VYR_MEMBER_INSTANCE_NAME, VYR_OPTION_INTERFACE);
VYR_VLT_DEFINE_POLY_ROW(VYR_NORM_INSTANCE_NAME, VYR_OPTION_INTERFACE);
VYR_VLT_DEFINE_POLY_ROW(VYR_SYN_INSTANCE_NAME, VYR_OPTION_INTERFACE);
// Closes the name kinds. The lookup probe for names is kept apart in row 98, where its record is
// written out by hand.
VYR_VLT_DEFINE_POLY_ROW(VYR_GROUP_INSTANCE_NAME, VYR_OPTION_INTERFACE);

// Rows 68 to 71: the action points.
VYR_VLT_DEFINE_POLY_ROW(VYR_ACTION_POINT, VYR_OPTION_INTERFACE);
// The action points share the root of the names and schemas. Their instances are a separate group
// of records, rows 88 to 93.
VYR_VLT_DEFINE_POLY_ROW(VYR_SIM_ACTION_POINT, VYR_OPTION_INTERFACE);
VYR_VLT_DEFINE_POLY_ROW(VYR_CMP_ACTION_POINT, VYR_OPTION_INTERFACE);
VYR_VLT_DEFINE_POLY_ROW(VYR_FRM_ACTION_POINT, VYR_OPTION_INTERFACE);

// Rows 72 to 79: the design unit and its kinds.
VYR_VLT_DEFINE_POLY_ROW(VYR_DESIGN_UNIT, VYR_DESIGN_UNIT);
// The root of this family is the concrete VYR_DESIGN_UNIT of row 72, itself recorded with the
// polymorphic form. A root therefore need not be abstract.
VYR_VLT_DEFINE_POLY_ROW(VYR_VHDL_ARCHITECTURE, VYR_DESIGN_UNIT);
VYR_VLT_DEFINE_POLY_ROW(VYR_VHDL_CONFIGURATION, VYR_DESIGN_UNIT);
VYR_VLT_DEFINE_POLY_ROW(VYR_VHDL_PACKAGE, VYR_DESIGN_UNIT);
VYR_VLT_DEFINE_POLY_ROW(VYR_VHDL_PACKAGE_BODY, VYR_DESIGN_UNIT);
VYR_VLT_DEFINE_POLY_ROW(VYR_SV_PACKAGE, VYR_DESIGN_UNIT);
VYR_VLT_DEFINE_POLY_ROW(VYR_SV_INTERFACE, VYR_DESIGN_UNIT);
// End of the block, but not of the family: VYR_ENTITY also has VYR_DESIGN_UNIT as root and comes
// in row 84, after the port records.
VYR_VLT_DEFINE_POLY_ROW(VYR_VLG_CONFIGURATION, VYR_DESIGN_UNIT);

// Row 80.
VYR_VLT_DEFINE_POLY_ROW(VYR_COMPONENT_SCHEMA, VYR_OPTION_INTERFACE);

// Rows 81 to 84: port ranges, ports, entity parameters, entities.
VLT_CLASS_THUNK<VYR_PORT_RANGE> VYR_PORT_RANGE::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    VYR_VLT_ROW_PLAIN(VYR_PORT_RANGE, VYR_PORT_RANGE));
// Ports and their ranges are recorded before the entity. Neither takes part in a family, so
// neither names a root.
VLT_CLASS_THUNK<VYR_PORT> VYR_PORT::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    VYR_VLT_ROW_PLAIN(VYR_PORT, VYR_PORT));
VLT_CLASS_THUNK<VYR_ENTITY_PARAMETER> VYR_ENTITY_PARAMETER::s_thunk VYR_INIT_PRIORITY(
    VYR_INIT_REGISTRY)(VYR_VLT_ROW_PLAIN(VYR_ENTITY_PARAMETER, VYR_ENTITY_PARAMETER));
// Polymorphic, unlike the three port and parameter records before it. Switching it to the plain
// form would take it out of the design unit family.
VYR_VLT_DEFINE_POLY_ROW(VYR_ENTITY, VYR_DESIGN_UNIT);

// Row 85.
VLT_CLASS_THUNK<VYR_SOURCE_FILE> VYR_SOURCE_FILE::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    VYR_VLT_ROW_PLAIN(VYR_SOURCE_FILE, VYR_SOURCE_FILE));

// Row 86.
VLT_CLASS_THUNK<VYR_CLOCK_COL> VYR_CLOCK_COL::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    VYR_VLT_ROW_PLAIN(VYR_CLOCK_COL, VYR_CLOCK_COL));

// Row 87.
VLT_CLASS_THUNK<VYR_ENTITY_LIBRARY_PAIR> VYR_ENTITY_LIBRARY_PAIR::s_thunk VYR_INIT_PRIORITY(
    VYR_INIT_REGISTRY)(VYR_VLT_ROW_PLAIN(VYR_ENTITY_LIBRARY_PAIR, VYR_ENTITY_LIBRARY_PAIR));

// Rows 88 to 93: the instance, the device, the chip and the three instance kinds.
VYR_VLT_DEFINE_ABSTRACT_ROW(VYR_ACTION_PT_INSTANCE, VYR_OPTION_INTERFACE);
// The device shares the root of the instances around it. Its flag word is a separate type with its
// own record in row 115.
VYR_VLT_DEFINE_POLY_ROW(VYR_DEVICE, VYR_OPTION_INTERFACE);
VYR_VLT_DEFINE_POLY_ROW(VYR_CHIP, VYR_OPTION_INTERFACE);
// The three instance kinds mirror the action point kinds of rows 69 to 71. Both sets name
// VYR_OPTION_INTERFACE and not their nearer abstract or base class.
VYR_VLT_DEFINE_POLY_ROW(VYR_CMP_ACTION_PT_INSTANCE, VYR_OPTION_INTERFACE);
VYR_VLT_DEFINE_POLY_ROW(VYR_FRM_ACTION_PT_INSTANCE, VYR_OPTION_INTERFACE);
VYR_VLT_DEFINE_POLY_ROW(VYR_SIM_ACTION_PT_INSTANCE, VYR_OPTION_INTERFACE);

// Rows 94 to 96: the short-name database's content.
VLT_CLASS_THUNK<VYR_ENTITY_INFO> VYR_ENTITY_INFO::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    VYR_VLT_ROW_PLAIN(VYR_ENTITY_INFO, VYR_ENTITY_INFO));
// Part of the content behind the short-name holder. The holder itself is recorded in row 59 and
// starts with a null pointer, so it can exist before this content does.
VLT_CLASS_THUNK<VYR_INAME_INFO> VYR_INAME_INFO::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    VYR_VLT_ROW_PLAIN(VYR_INAME_INFO, VYR_INAME_INFO));
// The implementation has its own record because it is an object apart from its holder. The holder
// is marked as always owned near the end of the file; this class is not.
VLT_CLASS_THUNK<VYR_SHORT_NAME_DB_IMPL> VYR_SHORT_NAME_DB_IMPL::s_thunk VYR_INIT_PRIORITY(
    VYR_INIT_REGISTRY)(VYR_VLT_ROW_PLAIN(VYR_SHORT_NAME_DB_IMPL, VYR_SHORT_NAME_DB_IMPL));

// Row 97.
VYR_VLT_DEFINE_POLY_ROW(VYR_SEARCH_INST_SCHEMA, VYR_OPTION_INTERFACE);

// Row 98: nothing derives from the lookup probe, so its record transfers and names it
// directly.
VLT_CLASS_THUNK<VYR_SEARCH_INSTANCE_NAME> VYR_SEARCH_INSTANCE_NAME::s_thunk VYR_INIT_PRIORITY(
    VYR_INIT_REGISTRY)(&VYR_OPTION_INTERFACE::s_thunk, vyr_vlt_row::VYR_SEARCH_INSTANCE_NAME_layout,
                       vyr_thunk_allocate, vyr_thunk_create,
                       vyr_thunk_create_array<VYR_SEARCH_INSTANCE_NAME>,
                       vyr_thunk_construct<VYR_SEARCH_INSTANCE_NAME>, vyr_thunk_destruct_virtual,
                       vyr_thunk_serialize<VYR_SEARCH_INSTANCE_NAME>,
                       vyr_thunk_info_of<VYR_SEARCH_INSTANCE_NAME>, vyr_thunk_this_ptr_virtual,
                       false, true, typeid(VYR_SEARCH_INSTANCE_NAME),
                       sizeof(VYR_SEARCH_INSTANCE_NAME), VYR_MODULE_NAME, VYR_VLT_CLASS_SOURCE,
                       vyr_vlt_row::VYR_SEARCH_INSTANCE_NAME_line, "VYR_SEARCH_INSTANCE_NAME",
                       "VYR_SEARCH_INSTANCE_NAME[]");

// Row 99.
VYR_VLT_DEFINE_ABSTRACT_ROW(VYR_MAP_OF_INSTANCE_NAME, VYR_MAP_OF_INSTANCE_NAME);

// Rows 100 and 101.
VLT_CLASS_THUNK<VYR_OPTION_VEC> VYR_OPTION_VEC::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    VYR_VLT_ROW_PLAIN(VYR_OPTION_VEC, VYR_OPTION_VEC));
// Shares the root VYR_OPTION with the real option kinds but is absent from the always-owned list,
// so it does not receive their ownership rule.
VLT_CLASS_THUNK<VYR_SEARCH_OPTION> VYR_SEARCH_OPTION::s_thunk VYR_INIT_PRIORITY(
    VYR_INIT_REGISTRY)(VYR_VLT_ROW_POLY(VYR_SEARCH_OPTION, VYR_OPTION, VYR_SEARCH_OPTION));

// Rows 102 to 104.
VLT_CLASS_THUNK<VYR_ASGN_INFO_STR_DATA> VYR_ASGN_INFO_STR_DATA::s_thunk VYR_INIT_PRIORITY(
    VYR_INIT_REGISTRY)(VYR_VLT_ROW_PLAIN(VYR_ASGN_INFO_STR_DATA, VYR_ASGN_INFO_STR_DATA));
// The table follows its data record of row 102 and precedes the manager of row 104. All three
// stand on their own without a family root.
VLT_CLASS_THUNK<VYR_ASGN_INFO_STR_TBL> VYR_ASGN_INFO_STR_TBL::s_thunk VYR_INIT_PRIORITY(
    VYR_INIT_REGISTRY)(VYR_VLT_ROW_PLAIN(VYR_ASGN_INFO_STR_TBL, VYR_ASGN_INFO_STR_TBL));
// Written out in full because the construct step must be vyr_asgn_info_mgr_construct. A macro
// record offers no argument for replacing that function, and the manager has to be built with its
// FOR_READ constructor.
VLT_CLASS_THUNK<VYR_ASGN_INFO_MGR> VYR_ASGN_INFO_MGR::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    &VYR_ASGN_INFO_MGR::s_thunk, vyr_vlt_row::VYR_ASGN_INFO_MGR_layout, vyr_thunk_allocate, vyr_thunk_create,
    vyr_thunk_create_array<VYR_ASGN_INFO_MGR>, vyr_asgn_info_mgr_construct,
    vyr_thunk_destruct_fn<VYR_ASGN_INFO_MGR>(), vyr_thunk_serialize<VYR_ASGN_INFO_MGR>,
    vyr_thunk_info_of<VYR_ASGN_INFO_MGR>, vyr_thunk_this_ptr_identity, false, false,
    typeid(VYR_ASGN_INFO_MGR), sizeof(VYR_ASGN_INFO_MGR), VYR_MODULE_NAME, VYR_VLT_CLASS_SOURCE,
    vyr_vlt_row::VYR_ASGN_INFO_MGR_line, "VYR_ASGN_INFO_MGR", "VYR_ASGN_INFO_MGR[]");

// Rows 105 and 107: the two record-cache managers.
VLT_CLASS_THUNK<VYR_ISCHEMA_MGR> VYR_ISCHEMA_MGR::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    VYR_VLT_ROW_PLAIN(VYR_ISCHEMA_MGR, VYR_ISCHEMA_MGR));
// Row 106: the file graph (between the two managers).
VLT_CLASS_THUNK<VYR_FILE_DEPENDENCIES> VYR_FILE_DEPENDENCIES::s_thunk VYR_INIT_PRIORITY(
    VYR_INIT_REGISTRY)(VYR_VLT_ROW_PLAIN(VYR_FILE_DEPENDENCIES, VYR_FILE_DEPENDENCIES));
// Row 107, placed after the file graph of row 106 although it pairs with row 105. Putting the two
// managers side by side would break the table's order.
VLT_CLASS_THUNK<VYR_NAME_INFO_MGR> VYR_NAME_INFO_MGR::s_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    VYR_VLT_ROW_PLAIN(VYR_NAME_INFO_MGR, VYR_NAME_INFO_MGR));

// Row 108: the body of an instance.
VLT_CLASS_THUNK<VYR_ACTION_PT_INSTANCE_IMPL> VYR_ACTION_PT_INSTANCE_IMPL::s_thunk VYR_INIT_PRIORITY(
    VYR_INIT_REGISTRY)(VYR_VLT_ROW_PLAIN(VYR_ACTION_PT_INSTANCE_IMPL, VYR_ACTION_PT_INSTANCE_IMPL));
// Row 109: the wildcard manager.
VLT_CLASS_THUNK<VYR_WILDCARD_MANAGER> VYR_WILDCARD_MANAGER::s_thunk VYR_INIT_PRIORITY(
    VYR_INIT_REGISTRY)(VYR_VLT_ROW_PLAIN(VYR_WILDCARD_MANAGER, VYR_WILDCARD_MANAGER));

// Row 110.
VYR_VLT_DEFINE_FLAG_WORD(VYR_SECTION::FLAG_ENUM, VYR_INIT_PRIORITY(VYR_INIT_REGISTRY));

// Rows 111 and 112; the other flag words' enumerations are not part of the library yet.
VYR_VLT_DEFINE_FLAG_WORD(MRV_ARGUMENT_TYPE_ENUM, VYR_INIT_PRIORITY(VYR_INIT_REGISTRY));
// Flag words are recorded by their enumeration and not by the class that holds them, so this row
// is separate from the one for VYR_ASSIGNMENT.
VYR_VLT_DEFINE_FLAG_WORD(VYR_ASSIGNMENT::FLAG_ENUM, VYR_INIT_PRIORITY(VYR_INIT_REGISTRY));

// Row 113.
VYR_VLT_DEFINE_FLAG_WORD(VYR_SOURCE_COMPONENT::FLAG_ENUM, VYR_INIT_PRIORITY(VYR_INIT_REGISTRY));

// Row 114.
VYR_VLT_DEFINE_FLAG_WORD(VYR_SOURCE_FILE::FLAG_ENUM, VYR_INIT_PRIORITY(VYR_INIT_REGISTRY));

// Rows 115 and 116.
VYR_VLT_DEFINE_FLAG_WORD(VYR_DEVICE::FLAG_ENUM, VYR_INIT_PRIORITY(VYR_INIT_REGISTRY));
// This enumeration stands at namespace level, unlike the nested FLAG_ENUM types of the rows before
// it, but takes the same macro and the same priority.
VYR_VLT_DEFINE_FLAG_WORD(CMP_STATUS_ENUM, VYR_INIT_PRIORITY(VYR_INIT_REGISTRY));

// Row 117.
VLT_THUNK_INFO vyr_std_string_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    &vyr_std_string_thunk, vyr_vlt_row::STD_STRING_layout, vyr_thunk_allocate, vyr_thunk_create,
    vyr_thunk_create_basic_array<std::string>, vyr_thunk_construct<std::string>,
    vyr_thunk_destruct<std::string>, vyr_serialize_std_string, vyr_std_string_info,
    vyr_thunk_this_ptr_identity, false, false, typeid(std::string), sizeof(std::string),
    VYR_MODULE_NAME, VYR_VLT_TEMPLATE_SOURCE, VYR_VLT_TEMPLATE_LINE, "std::string", "std::string[]");

namespace {
// Answers for the pair of row 118 without looking at the object, since a std::pair has no record
// of its own to ask.
const VLT_THUNK_INFO* vyr_pair_info(const void*) { return &vyr_identifier_string_pair_thunk; }
// Defined ahead of row 121, which passes this function to its record.
const VLT_THUNK_INFO* vyr_mrv_variable_type_info(const void*) {
  // Just the address is used, so it does not matter that the record is defined further down.
  return &vyr_mrv_variable_type_thunk;
}
}  // namespace

// Row 118.
VLT_THUNK_INFO vyr_identifier_string_pair_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    &vyr_identifier_string_pair_thunk, vyr_vlt_row::VYR_IDENTIFIER_STRING_PAIR_layout, vyr_thunk_allocate, vyr_thunk_create,
    vyr_thunk_create_basic_array<VYR_IDENTIFIER_STRING_PAIR>,
    vyr_thunk_construct<VYR_IDENTIFIER_STRING_PAIR>, vyr_thunk_destruct<VYR_IDENTIFIER_STRING_PAIR>,
    vyr_serialize_identifier_string_pair, vyr_pair_info, vyr_thunk_this_ptr_identity, false, false,
    typeid(VYR_IDENTIFIER_STRING_PAIR), sizeof(VYR_IDENTIFIER_STRING_PAIR), VYR_MODULE_NAME,
    VYR_VLT_TEMPLATE_SOURCE, VYR_VLT_TEMPLATE_LINE, "std::pair<VYR_IDENTIFIER, std::string>",
    "std::pair<VYR_IDENTIFIER, std::string>[]");

// Row 119: a component referenced from the id table.
VLT_THUNK_INFO vyr_source_component_ptr_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    VYR_VLT_POINTER_RECORD(VYR_SOURCE_COMPONENT, vyr_source_component_ptr_thunk));

// Row 120: a file referenced from keys and elements of containers.
VLT_THUNK_INFO vyr_source_file_ptr_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    VYR_VLT_POINTER_RECORD(VYR_SOURCE_FILE, vyr_source_file_ptr_thunk));

// Row 121.
VLT_THUNK_INFO vyr_mrv_variable_type_thunk VYR_INIT_PRIORITY(VYR_INIT_REGISTRY)(
    &vyr_mrv_variable_type_thunk, vyr_vlt_row::MRV_VARIABLE_TYPE_ENUM_layout, vyr_thunk_allocate, vyr_thunk_create,
    vyr_thunk_create_array<MRV_VARIABLE_TYPE_ENUM, 4, true>, vyr_thunk_construct_zero32, nullptr,
    vyr_serialize_mrv_variable_type, vyr_mrv_variable_type_info, vyr_thunk_this_ptr_identity,
    false, false, typeid(MRV_VARIABLE_TYPE_ENUM), sizeof(MRV_VARIABLE_TYPE_ENUM), VYR_MODULE_NAME,
    VYR_VLT_TEMPLATE_SOURCE, VYR_VLT_TEMPLATE_LINE, "MRV_VARIABLE_TYPE_ENUM", "MRV_VARIABLE_TYPE_ENUM[]");

// Classes whose stored objects always belong to a list or field that owns them; a file that
// makes one only behind a plain reference is refused.
namespace {
// A type with no data: constructing its single object at load is what sets the marks.
struct VYR_VLT_ALWAYS_OWNED {
  // The object is defined after the records it touches and has the same priority, so they are
  // already constructed when this runs. Run earlier, it would write to records whose constructors
  // could then undo the mark.
  VYR_VLT_ALWAYS_OWNED() {
    // The entries are classes that can be created; abstract bases such as VYR_TYPE are left out. A
    // mark on one class is not passed on to others of its family, which is why the option kinds
    // are listed one by one beside VYR_OPTION.
    VLT_THUNK_INFO* owned[] = {
        &VYR_SECTION::s_thunk,         &VYR_SECTION_COL::s_thunk,
        &VYR_ASSIGNMENT::s_thunk,      &VYR_OPTION::s_thunk,
        &VYR_PARAMETER::s_thunk,       &VYR_BOOL_OPTION::s_thunk,
        &VYR_INT_OPTION::s_thunk,      &VYR_DOUBLE_OPTION::s_thunk,
        &VYR_STRING_OPTION::s_thunk,   &VYR_ENUM_OPTION::s_thunk,
        &VYR_FILENAME_OPTION::s_thunk, &VYR_TIME_OPTION::s_thunk,
        &VYR_LOCATION_OPTION::s_thunk, &VYR_CLIQUE_TYPE_OPTION::s_thunk,
        &VYR_MEMBER_OF_OPTION::s_thunk, &VYR_SUBCLIQUE_OF_OPTION::s_thunk,
        &VYR_LOGIC_TYPE::s_thunk,      &VYR_SCALAR_TYPE::s_thunk,
        &VYR_ARRAY_TYPE::s_thunk,      &VYR_SOURCE_COMPONENT::s_thunk,
        &VYR_SHORT_NAME_DB::s_thunk};
    // The mark sits in the record and so applies to the class as a whole. Objects cannot be
    // exempted one at a time.
    for (VLT_THUNK_INFO* record : owned) record->m_always_owned = true;
  }
} vyr_vlt_always_owned VYR_INIT_PRIORITY(VYR_INIT_REGISTRY);
}  // namespace

// ---------------------------------------------------------------------------------------
// The table

namespace {

// Second pass over the row list, now with the macro producing one initializer per row. KIND is
// pasted to a prefix, so a kind named X becomes VYR_VLT_X. Rows appear in the order of the list,
// and RECORD supplies the link to a record defined above.
const VYR_VLT_REGISTRY_ROW vyr_vlt_rows[] = {
#define VYR_VLT_ROW(ORDER, ID, NAME, ROOT, LAYOUT, KIND, LINE, RECORD) \
  {(ORDER), (NAME), (ROOT), (LAYOUT), VYR_VLT_##KIND, (LINE), (RECORD)},
#include "vyrcore__vlt.def"
#undef VYR_VLT_ROW
};

}  // namespace

// Gives access to the table and stores its length through count, which must not be null. The
// length follows from the array's size divided by that of one row, so a row added to the list is
// counted without a change here.
const VYR_VLT_REGISTRY_ROW* vyr_vlt_registry_rows(size_t* count) {
  *count = sizeof(vyr_vlt_rows) / sizeof(vyr_vlt_rows[0]);
  // The table has static storage, so the pointer stays valid for the life of the program and must
  // not be freed.
  return vyr_vlt_rows;
}
