// Lookups among the children of a name, the walks over children and descendants, and the
// search probe that lookups by level text insert into the orderings.
#include "vyr_assert.h"
#include "vyr_inst_name_sys.h"
#include "vyr_name_service_sys.h"

// ---------------------------------------------------------------------------------------
// The search probe

VYR_SEARCH_INSTANCE_NAME::VYR_SEARCH_INSTANCE_NAME(std::string_view) {
  VYR_INTERNAL_ERROR("not built yet");
}

VYR_SEARCH_INSTANCE_NAME::~VYR_SEARCH_INSTANCE_NAME() = default;

void VYR_SEARCH_INSTANCE_NAME::serialize(VLT_SEGMENT& segment) {
  *this << static_cast<VYR_VLT_SEGMENT&>(segment);
}
const VLT_VIRTUAL_THUNK_INFO* VYR_SEARCH_INSTANCE_NAME::vlt_thunk_info() const { return &s_thunk; }
void* VYR_SEARCH_INSTANCE_NAME::vlt_this_ptr() { return this; }

// ---------------------------------------------------------------------------------------
// Lookups among children

VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::find_in_children(std::string_view) const {
  VYR_INTERNAL_ERROR("not built yet");
  return nullptr;
}

VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::find_in_children(const VYR_INSTANCE_NAME*) const {
  VYR_INTERNAL_ERROR("not built yet");
  return nullptr;
}

VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::find_in_children(const VYR_INSTANCE_SCHEMA*) const {
  VYR_INTERNAL_ERROR("not built yet");
  return nullptr;
}

// ---------------------------------------------------------------------------------------
// Children and descendants

VYR_CONST_NAME_ITERATOR VYR_INSTANCE_NAME::begin_child() const {
  VYR_INTERNAL_ERROR("not built yet");
  return VYR_CONST_NAME_ITERATOR();
}

VYR_CONST_NAME_ITERATOR VYR_INSTANCE_NAME::end_child() const {
  VYR_INTERNAL_ERROR("not built yet");
  return VYR_CONST_NAME_ITERATOR();
}

VYR_NAME_ITERATOR VYR_INSTANCE_NAME::begin_child() {
  VYR_INTERNAL_ERROR("not built yet");
  return VYR_NAME_ITERATOR();
}

VYR_NAME_ITERATOR VYR_INSTANCE_NAME::end_child() {
  VYR_INTERNAL_ERROR("not built yet");
  return VYR_NAME_ITERATOR();
}

VYR_INSTANCE_NAME_TYPE_ITERATOR VYR_INSTANCE_NAME::begin_child(INC_OPTION options) {
  VYR_INTERNAL_ERROR("not built yet");
  return VYR_INSTANCE_NAME_TYPE_ITERATOR(begin_child(), end_child(), options);
}

VYR_INSTANCE_NAME_TYPE_ITERATOR VYR_INSTANCE_NAME::end_child(INC_OPTION options) {
  VYR_INTERNAL_ERROR("not built yet");
  return VYR_INSTANCE_NAME_TYPE_ITERATOR(end_child(), end_child(), options);
}

VYR_DESCENDANT_ITERATOR VYR_INSTANCE_NAME::begin_descendant() const {
  VYR_INTERNAL_ERROR("not built yet");
  return VYR_DESCENDANT_ITERATOR();
}
