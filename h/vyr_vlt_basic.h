// Basic registered types: the values that containers use as elements and keys, and the
// optional owned vector of 32-bit integers held as a hash-table value.
#pragma once

#include <string>
#include <utility>

#include "lodeasgn/mrv_tables.h"
#include "vyr_identifier_sys.h"
#include "vyr_vlt_containers.h"

typedef std::pair<VYR_IDENTIFIER, std::string> VYR_IDENTIFIER_STRING_PAIR;

// Records (the string's and the integer's are in vyr_vlt_sys.h).
VYR_EXPORT extern VLT_THUNK_INFO vyr_identifier_string_pair_thunk;
VYR_EXPORT extern VLT_THUNK_INFO vyr_mrv_variable_type_thunk;

// Functions behind those records.
VYR_EXPORT void vyr_serialize_identifier_string_pair(VLT_BASE_SEGMENT& segment, void* object);
VYR_EXPORT void vyr_serialize_mrv_variable_type(VLT_BASE_SEGMENT& segment, void* object);

// Create-array of a basic type with a destructor: a count word and n constructed objects from
// tracked allocation, never from a chunk allocator.
template <class X>
void* vyr_thunk_create_basic_array(const VLT_THUNK_INFO* record, size_t count,
                                   VLT_CHUNK_ALLOCATOR*) {
  return vyr_thunk_create_array<X, 8, false>(record, count, nullptr);
}

// Constructor arguments of the record SELF of the pointer type T*: through T's own record, a
// reference (VYR_VLT_POINTER_RECORD) or an owning reference (VYR_VLT_OWNING_POINTER_RECORD:
// whatever holds the pointer frees the object), as in
// `VLT_THUNK_INFO p VYR_INIT_PRIORITY(...)(VYR_VLT_POINTER_RECORD(T, p));`.
#define VYR_VLT_POINTER_RECORD_WITH_(T, SELF, XFR)                                               \
  &(SELF), 0, vyr_thunk_allocate, vyr_thunk_create, vyr_thunk_create_array<T*, 8, true>,         \
      vyr_thunk_construct_null_ptr, nullptr,                                                     \
      [](VLT_BASE_SEGMENT& segment, void* object) { segment.XFR(object, &T::s_thunk); },         \
      [](const void*) -> const VLT_THUNK_INFO* { return &(SELF); }, vyr_thunk_this_ptr_identity, \
      false, false, typeid(T*), sizeof(T*), VYR_MODULE_NAME, VYR_VLT_TEMPLATE_SOURCE,            \
      VYR_VLT_TEMPLATE_LINE, #T "*", #T "*[]"
#define VYR_VLT_POINTER_RECORD(T, SELF) VYR_VLT_POINTER_RECORD_WITH_(T, SELF, xfr_obj_ref)
#define VYR_VLT_OWNING_POINTER_RECORD(T, SELF) VYR_VLT_POINTER_RECORD_WITH_(T, SELF, xfr_owned_ptr)

// The optional owned vector of 32-bit integers: presence, then count, group and "Val"
// elements. Reading frees the vector held before and leaves null when absent.
template <class VEC>
void vyr_xfr_optional_int_vector(VEC*& member, VLT_BASE_SEGMENT& segment) {
  vyr_xfr_optional_owned(member, segment, [](VEC& vector, VLT_BASE_SEGMENT& seg) {
    vyr_xfr_vector(vector, seg, VYR_XFR_INT{});
  });
}
