// What the registry's create functions need of the stored classes: abstract records stay
// abstract, every other record can be default-constructed in place.
#include <type_traits>

#include "vyr_action_pt_inst_impl.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_comp_schema_sys.h"
#include "vyr_iname_map_sys.h"
#include "vyr_inst_name_sys.h"
#include "vyr_inst_schema_sys.h"
#include "vyr_name_info_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_src_comp_sys.h"

namespace {

// Both traits that look into the class need a complete type, so each header has to define its
// records here, not just declare them. The checks run while compiling: a broken record stops the
// build and there is no test to run.
template <class X>
constexpr bool constructible_record() {
  // The last condition ties the destructor to the rest of the class. A record without virtual
  // functions passes as false == false, while one with a virtual function and a plain destructor
  // gives false == true and fails, because deleting it through a base pointer would be undefined
  // behaviour.
  return !std::is_abstract<X>::value && std::is_default_constructible<X>::value &&
         std::has_virtual_destructor<X>::value == std::is_polymorphic<X>::value;
}

// A record in this group fails as soon as its last pure virtual function gets a body in the
// header, so code can't begin to create it by accident.
static_assert(std::is_abstract<VYR_INSTANCE_NAME>::value, "abstract record");
static_assert(std::is_abstract<VYR_INSTANCE_SCHEMA>::value, "abstract record");
static_assert(std::is_abstract<VYR_MAP_OF_INSTANCE_NAME>::value, "abstract record");
static_assert(std::is_abstract<VYR_NAME_SERVICE>::value, "abstract record");
static_assert(std::is_abstract<VYR_ACTION_PT_INSTANCE>::value, "abstract record");

// From here on, a record fails when it gains a pure virtual function it doesn't override, a member
// that can't be default-constructed, or a constructor with arguments that suppresses the implicit
// default one.
static_assert(constructible_record<VYR_INSTANCE_NAME_FLAG>(), "record");
static_assert(constructible_record<VYR_CONCRETE_INSTANCE_NAME>(), "record");
static_assert(constructible_record<VYR_NORM_INSTANCE_NAME>(), "record");
static_assert(constructible_record<VYR_MEMBER_INSTANCE_NAME>(), "record");
static_assert(constructible_record<VYR_GROUP_INSTANCE_NAME>(), "record");
static_assert(constructible_record<VYR_ACTION_PT_INSTANCE_NAME>(), "record");
static_assert(constructible_record<VYR_SYN_INSTANCE_NAME>(), "record");
static_assert(constructible_record<VYR_SEARCH_INSTANCE_NAME>(), "record");
static_assert(constructible_record<VYR_MAP_OF_INSTANCE_NAME_CS>(), "record");
static_assert(constructible_record<VYR_MAP_OF_INSTANCE_NAME_CI>(), "record");
static_assert(constructible_record<VYR_NAME_INFO>(), "record");
static_assert(constructible_record<VYR_NAME_INFO_MGR>(), "record");
static_assert(constructible_record<VYR_COMP_INSTANCE_SCHEMA>(), "record");
static_assert(constructible_record<VYR_PORT_INSTANCE_SCHEMA>(), "record");
static_assert(constructible_record<VYR_GROUP_INSTANCE_SCHEMA>(), "record");
static_assert(constructible_record<VYR_SEARCH_INST_SCHEMA>(), "record");
static_assert(constructible_record<VYR_ISCHEMA_MGR>(), "record");
static_assert(constructible_record<VYR_COMPONENT_SCHEMA>(), "record");
static_assert(constructible_record<VYR_AP_INST_NAME_SERVICE>(), "record");
static_assert(constructible_record<VYR_SOURCE_COMPONENT>(), "record");
static_assert(constructible_record<VYR_SOURCE_COMPONENT_COL>(), "record");
static_assert(constructible_record<VYR_SOURCE_COMPONENT_COL_BODY>(), "record");
static_assert(constructible_record<VYR_ENTITY_LIBRARY_PAIR>(), "record");
static_assert(constructible_record<VYR_CMP_ACTION_PT_INSTANCE>(), "record");
static_assert(constructible_record<VYR_SIM_ACTION_PT_INSTANCE>(), "record");
static_assert(constructible_record<VYR_FRM_ACTION_PT_INSTANCE>(), "record");
static_assert(constructible_record<VYR_ACTION_PT_INSTANCE_IMPL>(), "record");

// A children position names the set it walks.
static_assert(!std::is_convertible<VYR_INAME_ID_SET_CS::const_iterator, VYR_NAME_ITERATOR>::value,
              "explicit set position");

}  // namespace
