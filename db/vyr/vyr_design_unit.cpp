// Design units, their kinds, entities, ports and parameters.
#include <algorithm>
#include <ostream>

#include "pyr_basics/pyr_basics.h"
#include "pyr_heap/pyr_heap.h"
#include "pyr_notes/pyr_msgs.h"
#include "pyr_selftest/pyr_selftest.h"
#include "pyr_settings/pyr_settings.h"
#include "vyr_assert.h"
#include "vyr_design_unit_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_opt_target_sys.h"
#include "vyr_section_sys.h"
#include "vyr_source_file_sys.h"
#include "vyr_tools_sys.h"
#include "vyr_type_sys.h"

namespace {

// Null stays null; otherwise the caller owns the new copy. Each unit deletes its location, so two
// units must never share one.
MSG_LOCATION_SCHEMA* copy_location(const MSG_LOCATION_SCHEMA* location) {
  return location ? location->clone() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Design unit

const char* const VYR_DESIGN_UNIT::TYPE_STRING[MAX_DU_TYPE] = {"Unspecified design unit",
                                                               "VHDL architecture",
                                                               "VHDL package body",
                                                               "VHDL package",
                                                               "VHDL entity",
                                                               "VHDL configuration",
                                                               "SystemVerilog package",
                                                               "SystemVerilog interface",
                                                               "Block diagram/schematic entity",
                                                               "Plimsa entity",
                                                               "EDIF entity",
                                                               "Verilog HDL entity",
                                                               "Verilog configuration",
                                                               "PNX entity",
                                                               "Ordlen entity",
                                                               "Dravik Entity",
                                                               "YUB Entity",
                                                               "IP-XACT Entity"};

// Both tables are indexed by TYPE, so an entry must stand at the same position in each and in the
// enum: position 11 is "Verilog HDL entity" above and VERILOG_HDL_ENTITY here. An entry missing at
// the end would leave a null pointer.
const char* const VYR_DESIGN_UNIT::DEBUG_TYPE_STRING[MAX_DU_TYPE] = {
    "UNSPECIFIED_DESIGN_UNIT",
    "VHDL_ARCHITECTURE",
    "VHDL_PACKAGE_BODY",
    "VHDL_PACKAGE",
    "VHDL_ENTITY",
    "VHDL_CONFIGURATION",
    "SYSTEMVERILOG_PACKAGE",
    "SYSTEMVERILOG_INTERFACE",
    "BLOCK_DIAGRAM_SCHEMATIC_ENTITY",
    "PLIMSA_ENTITY",
    "EDIF_ENTITY",
    "VERILOG_HDL_ENTITY",
    "VERILOG_CONFIGURATION",
    "PNX_ENTITY",
    "ORDLEN_ENTITY",
    "DRAVIK_ENTITY",
    "YUB_ENTITY",
    "IPX_ENTITY"};

VYR_DESIGN_UNIT::VYR_DESIGN_UNIT() = default;

// The unit takes ownership of the location and deletes it; the source file is only referred to.
VYR_DESIGN_UNIT::VYR_DESIGN_UNIT(VYR_SOURCE_FILE* file, MSG_LOCATION_SCHEMA* location,
                                 const std::string& name)
    : m_name(name), m_source_file(file), m_source_location(location) {}

VYR_DESIGN_UNIT::VYR_DESIGN_UNIT(VYR_SOURCE_FILE* file, MSG_LOCATION_SCHEMA* location,
                                 const std::string& name, TYPE type)
    : m_type(type), m_name(name), m_source_file(file), m_source_location(location) {}

VYR_DESIGN_UNIT::VYR_DESIGN_UNIT(VYR_SOURCE_FILE* file, MSG_LOCATION_SCHEMA* location,
                                 const std::string& name, const std::string& library, TYPE type)
    : m_type(type),
      m_name(name),
      m_source_file(file),
      m_source_location(location),
      m_library(std::string_view(library)) {}

// The copy refers to the same source file but gets its own clone of the location, as both
// destructors delete theirs.
VYR_DESIGN_UNIT::VYR_DESIGN_UNIT(const VYR_DESIGN_UNIT& other)
    : VLT_VIRTUAL_OBJECT(other),
      m_type(other.m_type),
      m_effective_type(other.m_effective_type),
      m_name(other.m_name),
      m_source_file(other.m_source_file),
      m_source_location(copy_location(other.m_source_location)),
      m_library(other.m_library) {}

VYR_DESIGN_UNIT& VYR_DESIGN_UNIT::operator=(const VYR_DESIGN_UNIT& other) {
  if (this == &other) return *this;
  m_type = other.m_type;
  m_effective_type = other.m_effective_type;
  m_name = other.m_name;
  m_source_file = other.m_source_file;
  set_location(copy_location(other.m_source_location));
  m_library = other.m_library;
  return *this;
}

VYR_DESIGN_UNIT::~VYR_DESIGN_UNIT() { delete m_source_location; }

// Takes ownership of the new location and frees the old one. Setting the present one again must do
// nothing, or the unit would keep a pointer to freed memory.
void VYR_DESIGN_UNIT::set_location(MSG_LOCATION_SCHEMA* location) {
  if (location == m_source_location) return;
  delete m_source_location;
  m_source_location = location;
}

// Writes into the caller's string and returns that same string, so the call can stand inside an
// expression.
std::string& VYR_DESIGN_UNIT::get_name(std::string& text) const {
  text = m_name;
  return text;
}

std::string& VYR_DESIGN_UNIT::get_library(std::string& text) const {
  text = m_library.c_str();
  return text;
}

// Decided by the effective type, which is kept apart from the m_type that get_type_string uses.
// Kinds not named here, such as the VHDL ones, count as case insensitive.
bool VYR_DESIGN_UNIT::is_case_sensitive() const {
  switch (get_effective_type()) {
    case SYSTEMVERILOG_PACKAGE:
    case SYSTEMVERILOG_INTERFACE:
    case VERILOG_HDL_ENTITY:
    case PNX_ENTITY:
    case YUB_ENTITY:
    case IPX_ENTITY: return true;
    default: return false;
  }
}

const char* VYR_DESIGN_UNIT::get_type_string() const {
  // The type is the index into the table, so a value of MAX_DU_TYPE or more would read past its
  // end.
  VYR_ASSERT_TEXT(m_type < MAX_DU_TYPE, "m_type < MAX_DU_TYPE");
  return TYPE_STRING[m_type];
}

// A unit without source file prints nothing after "src: ".
void VYR_DESIGN_UNIT::debug_dump_du(std::ostream& out) const {
  out << " " << m_name << " " << get_type_string() << " src: ";
  if (m_source_file) out << m_source_file->get_unmodified_filename();
}

void VYR_DESIGN_UNIT::debug_dump(std::ostream& out) const { debug_dump_du(out); }

// Copies into an existing unit, whose old location is freed, and keeps the same source file. The
// overload with a toolkit is the one that moves to cloned files.
void VYR_DESIGN_UNIT::copy_to(VYR_DESIGN_UNIT* target) const {
  target->m_type = m_type;
  target->m_effective_type = m_effective_type;
  target->m_name = m_name;
  target->m_source_file = m_source_file;
  target->set_location(copy_location(m_source_location));
}

void VYR_DESIGN_UNIT::copy_to(VYR_CLONE_TOOLKIT* toolkit, VYR_DESIGN_UNIT* target) const {
  target->m_type = m_type;
  target->m_effective_type = m_effective_type;
  target->m_name = m_name;
  // The clone must refer to the cloned file, so the toolkit translates the pointer; a unit without
  // a file keeps null.
  target->m_source_file = m_source_file ? toolkit->find_cloned_source_file(m_source_file) : nullptr;
  target->set_location(copy_location(m_source_location));
}

// The base class makes a plain unit.
VYR_DESIGN_UNIT* VYR_DESIGN_UNIT::clone(VYR_CLONE_TOOLKIT* toolkit) const {
  // A clone the toolkit already holds is returned instead of making another.
  if (VYR_DESIGN_UNIT* found = toolkit->find_cloned_design_unit(this)) return found;
  VYR_DESIGN_UNIT* result = new VYR_DESIGN_UNIT();
  copy_to(toolkit, result);
  return result;
}

// Defaults for kinds without an architecture or entity name: the setters ignore the text and the
// getters return null, so callers have to test the result.
void VYR_DESIGN_UNIT::set_architecture(const std::string&) {}
void VYR_DESIGN_UNIT::set_entity(const std::string&) {}
const std::string* VYR_DESIGN_UNIT::get_architecture() const { return nullptr; }
const std::string* VYR_DESIGN_UNIT::get_entity() const { return nullptr; }
bool VYR_DESIGN_UNIT::on_dbb_exit() { return true; }

// ---------------------------------------------------------------------------------------
// Unit kinds

namespace {

// A clone of a kind: the toolkit's, or a new one with the class's own fields copied by
// copy_fields and the unit part through the toolkit.
template <class X, class COPY>
VYR_DESIGN_UNIT* clone_kind(const X* unit, VYR_CLONE_TOOLKIT* toolkit, COPY copy_fields) {
  if (VYR_DESIGN_UNIT* found = toolkit->find_cloned_design_unit(unit)) return found;
  X* result = new X();
  copy_fields(result);
  // The qualified call picks the base version, whatever X declares. It also brings over m_type and
  // m_name, so new X() need not know them.
  unit->VYR_DESIGN_UNIT::copy_to(toolkit, result);
  return result;
}

}  // namespace

// The unit name joins both parts: entity top and architecture rtl give top-rtl. Each part is also
// kept by itself, since either can be set later.
VYR_VHDL_ARCHITECTURE::VYR_VHDL_ARCHITECTURE(VYR_SOURCE_FILE* file, MSG_LOCATION_SCHEMA* location,
                                             const std::string& architecture,
                                             const std::string& entity)
    : VYR_DESIGN_UNIT(file, location, entity + "-" + architecture, VHDL_ARCHITECTURE),
      m_entity(entity),
      m_architecture(architecture) {}

VYR_VHDL_ARCHITECTURE::VYR_VHDL_ARCHITECTURE(VYR_SOURCE_FILE* file, MSG_LOCATION_SCHEMA* location,
                                             const std::string& architecture,
                                             const std::string& entity, const std::string& library)
    : VYR_DESIGN_UNIT(file, location, entity + "-" + architecture, library, VHDL_ARCHITECTURE),
      m_entity(entity),
      m_architecture(architecture) {}

// The joined unit name depends on both parts, so rename() follows a change of either.
void VYR_VHDL_ARCHITECTURE::set_architecture(const std::string& name) {
  m_architecture = name;
  rename();
}

void VYR_VHDL_ARCHITECTURE::set_entity(const std::string& name) {
  m_entity = name;
  rename();
}

VYR_DESIGN_UNIT* VYR_VHDL_ARCHITECTURE::clone(VYR_CLONE_TOOLKIT* toolkit) const {
  // The two fields are set directly, without rename(), because the joined name comes over with the
  // unit part.
  return clone_kind(this, toolkit, [this](VYR_VHDL_ARCHITECTURE* result) {
    result->m_entity = m_entity;
    result->m_architecture = m_architecture;
  });
}

// Defines a configuration kind: a unit that keeps the name it is given and records an entity name
// beside it, not joined to it as for an architecture. The clone has to carry m_entity itself,
// because the unit part does not know that field.
#define VYR_DU_CONFIGURATION_DEFS(X, KIND)                                                \
  X::X(VYR_SOURCE_FILE* file, MSG_LOCATION_SCHEMA* location, const std::string& name,     \
       const std::string& entity)                                                         \
      : VYR_DESIGN_UNIT(file, location, name, KIND), m_entity(entity) {}                  \
  X::X(VYR_SOURCE_FILE* file, MSG_LOCATION_SCHEMA* location, const std::string& name,     \
       const std::string& entity, const std::string& library)                             \
      : VYR_DESIGN_UNIT(file, location, name, library, KIND), m_entity(entity) {}         \
  VYR_DESIGN_UNIT* X::clone(VYR_CLONE_TOOLKIT* toolkit) const {                           \
    return clone_kind(this, toolkit, [this](X* result) { result->m_entity = m_entity; }); \
  }

VYR_DU_CONFIGURATION_DEFS(VYR_VHDL_CONFIGURATION, VHDL_CONFIGURATION)
VYR_DU_CONFIGURATION_DEFS(VYR_VLG_CONFIGURATION, VERILOG_CONFIGURATION)

#define VYR_DU_MEMBERLESS_DEFS(X)                               \
  VYR_DESIGN_UNIT* X::clone(VYR_CLONE_TOOLKIT* toolkit) const { \
    return clone_kind(this, toolkit, [](X*) {});                \
  }

VYR_DU_MEMBERLESS_DEFS(VYR_VHDL_PACKAGE_BODY)
VYR_DU_MEMBERLESS_DEFS(VYR_VHDL_PACKAGE)
VYR_DU_MEMBERLESS_DEFS(VYR_SV_PACKAGE)
VYR_DU_MEMBERLESS_DEFS(VYR_SV_INTERFACE)

// ---------------------------------------------------------------------------------------
// Ports

VYR_PORT::VYR_PORT(const std::string& name, DIRECTION direction, const VYR_PORT_RANGE_VEC& ranges,
                   const std::string& port_type)
    : m_name(name), m_direction(direction), m_multi_range(ranges), m_port_type(port_type) {}

// Without ranges the port has 0 dimensions, so a get_range call trips its assert.
VYR_PORT::VYR_PORT(const std::string& name, DIRECTION direction, const std::string& port_type)
    : m_name(name), m_direction(direction), m_port_type(port_type) {}

// The type gives both the type name and the dimension count; no ranges are stored.
VYR_PORT::VYR_PORT(const std::string& name, DIRECTION direction, VYR_TYPE* type)
    : m_name(name), m_direction(direction), m_vyr_ptype(type) {}

// A port with a type takes the name from it; the stored text is used only without one.
const std::string& VYR_PORT::get_port_type() const {
  return m_vyr_ptype ? m_vyr_ptype->get_name() : m_port_type;
}

// With a type, its own dimension count; otherwise the number of stored ranges, so two ranges mean
// dimensions 0 and 1.
uint32_t VYR_PORT::get_num_dimensions() const {
  return m_vyr_ptype ? m_vyr_ptype->size_dimension() : static_cast<uint32_t>(m_multi_range.size());
}

void VYR_PORT::assert_dimension_is_valid(uint32_t dim) const {
  VYR_ASSERT_TEXT(dim < get_num_dimensions(), "dim < get_num_dimensions()");
}

// A port whose dimensions come from its type may hold fewer ranges than dimensions.
const VYR_PORT_RANGE& VYR_PORT::get_range(uint32_t dim) const {
  assert_dimension_is_valid(dim);
  // This test is the one that guards the vector: a type with 2 dimensions and no stored ranges
  // passes the first assert for dim 0 and trips this one.
  VYR_ASSERT_TEXT(dim < m_multi_range.size(), "dim < m_multi_range.size()");
  return m_multi_range[dim];
}

// ---------------------------------------------------------------------------------------
// Entity

VYR_ENTITY::VYR_ENTITY() : VYR_DESIGN_UNIT() {}

VYR_ENTITY::VYR_ENTITY(VYR_SOURCE_FILE* file, MSG_LOCATION_SCHEMA* location,
                       const std::string& name, MOLDU_ELABORATOR* elaborator, TYPE type)
    : VYR_DESIGN_UNIT(file, location, name, type), m_elaborator(elaborator) {}

VYR_ENTITY::VYR_ENTITY(VYR_SOURCE_FILE* file, MSG_LOCATION_SCHEMA* location,
                       const std::string& name, MOLDU_ELABORATOR* elaborator, TYPE type,
                       const std::string& library)
    : VYR_DESIGN_UNIT(file, location, name, library, type), m_elaborator(elaborator) {}

// The body runs before the members are destroyed, so m_asgns can still destroy its assignments.
VYR_ENTITY::~VYR_ENTITY() { m_asgns.destroy_all_assignments(); }

void VYR_ENTITY::debug_dump(std::ostream& out) const { debug_dump_du(out); }

VYR_DESIGN_UNIT* VYR_ENTITY::clone(VYR_CLONE_TOOLKIT* toolkit) const {
  return clone_entity(toolkit);
}

// The segment is not used. This is the plain copy: the elaborator and source file pointers are
// taken over as they are, and the assignments are not copied.
VYR_ENTITY* VYR_ENTITY::clone_entity(MEM_SEGMENT*) const {
  VYR_ENTITY* result = new VYR_ENTITY();
  copy_to(result);
  return result;
}

VYR_ENTITY* VYR_ENTITY::clone_entity(VYR_CLONE_TOOLKIT* toolkit) const {
  // What the toolkit holds for an entity has to be an entity, because the cast does not check it.
  if (VYR_DESIGN_UNIT* found = toolkit->find_cloned_design_unit(this))
    return static_cast<VYR_ENTITY*>(found);
  VYR_ENTITY* result = clone_entity(toolkit->get_segment());
  // Registered before the assignments are copied, so that a lookup of this entity during the
  // copying finds the new one.
  toolkit->add_cloned_design_unit(this, result);
  result->m_ports = m_ports;
  result->m_parameters = m_parameters;
  // The plain copy took over the elaborator pointer; the clone must not keep it.
  result->m_elaborator = nullptr;
  if (m_elaborator) vyr_debug_printf("Warning: elaborator is not cloned.");
  // Replaces the source file pointer of the plain copy with the cloned file.
  VYR_DESIGN_UNIT::copy_to(toolkit, result);
  m_asgns.copy_to(toolkit, &result->m_asgns);
  return result;
}

void VYR_ENTITY::copy_to(VYR_ENTITY* target) const {
  target->m_elaborator = m_elaborator;
  target->m_ports = m_ports;
  target->m_parameters = m_parameters;
  VYR_DESIGN_UNIT::copy_to(static_cast<VYR_DESIGN_UNIT*>(target));
}

// The getter leaves its argument as it was, and the setter ignores what it is given.
void VYR_ENTITY::get_macro_seq(MACRO_SEQ&) const {}
void VYR_ENTITY::set_macro_seq(MACRO_SEQ) {}

// The port goes to the back of the list without a check for an existing name, and find_port
// returns the earlier of two equal ones. Remove it with destroy_port; a bare delete would leave a
// dead pointer in the list.
VYR_PORT* VYR_ENTITY::create_port(const std::string& name, VYR_PORT::DIRECTION direction,
                                  const VYR_PORT_RANGE_VEC& ranges, const std::string& port_type) {
  VYR_PORT* result = new VYR_PORT(name, direction, ranges, port_type);
  VYR_ASSERT_TEXT(result != nullptr, "result != 0");
  m_ports.push_back(result);
  return result;
}

VYR_PORT* VYR_ENTITY::create_port(const std::string& name, VYR_PORT::DIRECTION direction,
                                  VYR_TYPE* type) {
  VYR_PORT* result = new VYR_PORT(name, direction, type);
  VYR_ASSERT_TEXT(result != nullptr, "result != 0");
  m_ports.push_back(result);
  return result;
}

// Ignoring case, CLK finds a port named clk, and of clk and Clk the one created first is returned.
// Null when no port matches.
VYR_PORT* VYR_ENTITY::find_port(const std::string& name, bool case_sensitive) const {
  for (VYR_PORT* port : m_ports) {
    if (case_sensitive ? port->get_name() == name
                       : gen_stricmp(port->get_name().c_str(), name.c_str()) == 0)
      return port;
  }
  return nullptr;
}

// The port leaves the list before it is deleted. It is deleted even when it was not listed, so it
// must belong to this entity.
void VYR_ENTITY::destroy_port(VYR_PORT* port) {
  m_ports.remove(port);
  delete port;
}

// The list keeps the parameter until destroy_parameter; a name that is already present is not
// looked for.
VYR_ENTITY_PARAMETER* VYR_ENTITY::create_parameter(const std::string& name,
                                                   const std::string& default_value,
                                                   const std::string& type) {
  VYR_ENTITY_PARAMETER* result = new VYR_ENTITY_PARAMETER(name, default_value, type);
  VYR_ASSERT_TEXT(result != nullptr, "result != 0");
  m_parameters.push_back(result);
  return result;
}

// Same order as destroy_port: out of the list first, then deleted.
void VYR_ENTITY::destroy_parameter(VYR_ENTITY_PARAMETER* parameter) {
  m_parameters.remove(parameter);
  delete parameter;
}

VYR_ASSIGNMENT* VYR_ENTITY::create_assignment(const char* target, const char* name,
                                              const char* value,
                                              const MSG_LOCATION_SCHEMA* location,
                                              VYR_ACTION_POINT* ap) {
  // The manager is chosen when the first assignment needs it and then kept for later ones.
  if (!m_asgns.get_asgn_info_mgr())
    m_asgns.set_asgn_info_mgr(VYR_ASGN_INFO_UTIL::get_current_asgn_info_mgr());
  return m_asgns.create_assignment(MEM_MANAGER::get_default_segment(), nullptr, nullptr, target,
                                   name, value, location, ap);
}

void VYR_ENTITY::insert_assignment(VYR_ASSIGNMENT* asgn) {
  // An entity without a manager adopts the assignment's; one that has a manager keeps it, even if
  // the assignment came with another.
  if (!m_asgns.get_asgn_info_mgr()) m_asgns.set_asgn_info_mgr(asgn->get_mgr());
  m_asgns.insert_assignment(asgn);
}

VYR_ASSIGNMENT* VYR_ENTITY::find_assignment(const VYR_CREATE_ASGN_INFO* info) {
  // create_assignment and insert_assignment both set a manager first, so without one nothing has
  // come in through them and the search is skipped.
  if (!m_asgns.get_asgn_info_mgr()) return nullptr;
  return m_asgns.find_assignment(info->m_section_type, info->get_section_name(),
                                 info->get_mrv_variable_type(), info->get_source(),
                                 info->get_destination());
}

void VYR_ENTITY::dump_debug_file(std::ostream& out) const {
  // Either switch is enough: the dump is left out only when the setting is off and the test value
  // is not "on". With the setting off and a test value of ON, gen_stricmp gives 0 and the dump is
  // written.
  if (!cfg_is_on("dump_vyr_port_info", false) &&
      gen_stricmp(tst_get_value("General Section", "VYR_PORT_INFO_TEST").c_str(), "on") != 0)
    return;
  out << "VYR_ENTITY \"" << get_name() << "\" ports (VYR_PORT) object dump:\n";
  out << "Ports size: " << m_ports.size() << "\n";
  for (const VYR_PORT* port : m_ports) {
    switch (port->get_direction()) {
      case VYR_PORT::INPUT: out << "Input: "; break;
      case VYR_PORT::OUTPUT: out << "Ouput: "; break;
      case VYR_PORT::BIDIR: out << "Bidir: "; break;
      case VYR_PORT::BUFFER: out << "Buffer: "; break;
      default: VYR_INTERNAL_ERROR("Unhandeled direction");
    }
    out << port->get_name() << "\n";
    // Ports created with a plain type name have no VYR_TYPE to dump, so a note takes its place.
    if (port->get_port_vyr_type())
      port->get_port_vyr_type()->dump_debug_file(out);
    else
      out << "No VYR_TYPE info\n";
  }
}
