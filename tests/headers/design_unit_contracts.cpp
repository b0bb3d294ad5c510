// The registry default-constructs the design-unit kinds, entities, ports, ranges and
// parameters in place; the unit itself only through the record's own construct function.
#include <type_traits>

#include "vyr_design_unit_sys.h"

namespace {

template <class X>
constexpr bool constructible_record() {
  // The last part compares two traits: a type with virtual functions must also have a virtual
  // destructor, so that deleting it through a base pointer is defined. A type without any passes,
  // as both traits are then false.
  return !std::is_abstract<X>::value && std::is_default_constructible<X>::value &&
         std::has_virtual_destructor<X>::value == std::is_polymorphic<X>::value;
}

// The unit is held only to being concrete and having a virtual destructor. Default construction is
// not asked of it, so the helper above is not used.
static_assert(!std::is_abstract<VYR_DESIGN_UNIT>::value, "record");
static_assert(std::has_virtual_destructor<VYR_DESIGN_UNIT>::value, "record");
// These are checked during compilation, so breaking one stops the build and nothing has to run.
static_assert(constructible_record<VYR_VHDL_ARCHITECTURE>(), "record");
static_assert(constructible_record<VYR_VHDL_CONFIGURATION>(), "record");
static_assert(constructible_record<VYR_VLG_CONFIGURATION>(), "record");
static_assert(constructible_record<VYR_VHDL_PACKAGE>(), "record");
static_assert(constructible_record<VYR_VHDL_PACKAGE_BODY>(), "record");
static_assert(constructible_record<VYR_SV_PACKAGE>(), "record");
static_assert(constructible_record<VYR_SV_INTERFACE>(), "record");
static_assert(constructible_record<VYR_ENTITY>(), "record");
static_assert(constructible_record<VYR_PORT>(), "record");
static_assert(constructible_record<VYR_PORT_RANGE>(), "record");
static_assert(constructible_record<VYR_ENTITY_PARAMETER>(), "record");

}  // namespace
