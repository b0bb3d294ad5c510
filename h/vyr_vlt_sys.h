// Stored-form conventions of the library: its segment base, the functions behind the
// registration records of its persistent types, the string transfer, and the table of
// every registered type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "lodepersist/lodepersist.h"
#include "vyr_assert.h"
#include "vyr_export.h"
#include "vyr_mem_sys.h"
#include "vyr_vlt_fwd.h"

// The library's segment base: its files carry the extension "vyr".
struct VLT_VYR_SEG_BASE {
  static const char* extension() { return "vyr"; }
};

typedef VLT_SEGMENT_TEMPLATE<VLT_VYR_SEG_BASE> VYR_VLT_SEGMENT;

// Source names of the records.
#define VYR_VLT_CLASS_SOURCE "vyrcore__vlt"
#define VYR_VLT_FLAG_SOURCE "vyrcore__vlt.h"
#define VYR_VLT_TEMPLATE_SOURCE "vlt_classid_sys"
// Source line of the records of basic and pointer types.
constexpr int VYR_VLT_TEMPLATE_LINE = 532;

// ---------------------------------------------------------------------------------------
// Functions behind the records

VYR_EXPORT void* vyr_thunk_allocate(const VLT_THUNK_INFO* record, size_t bytes);
// Storage for one object, not constructed: 8-byte aligned from the chunk allocator when one
// is given, tracked allocation under the record's tracker otherwise.
VYR_EXPORT void* vyr_thunk_create(const VLT_THUNK_INFO* record, VLT_CHUNK_ALLOCATOR* chunks);
VYR_EXPORT void vyr_thunk_destruct_virtual(void* object);
VYR_EXPORT void vyr_thunk_serialize_virtual(VLT_BASE_SEGMENT& segment, void* object);
VYR_EXPORT const VLT_THUNK_INFO* vyr_thunk_info_virtual(const void* object);
VYR_EXPORT void* vyr_thunk_this_ptr_virtual(void* object);
VYR_EXPORT void* vyr_thunk_this_ptr_identity(void* object);
VYR_EXPORT void vyr_thunk_construct_null_ptr(void* object);
VYR_EXPORT void vyr_thunk_construct_zero32(void* object);
VYR_EXPORT void vyr_thunk_construct_two_zero32(void* object);

template <class X>
void vyr_thunk_construct(void* object) {
  if (object) new (object) X();
}

template <class X>
void vyr_thunk_destruct(void* object) {
  static_cast<X*>(object)->~X();
}

// The destruct function of a record: none for trivially destructible types.
template <class X>
constexpr VLT_THUNK_INFO::DESTRUCT_FN vyr_thunk_destruct_fn() {
  return std::is_trivially_destructible<X>::value ? nullptr : &vyr_thunk_destruct<X>;
}

// Serialize adaptor of a plain class: its operator<< on the library's segment.
template <class X>
void vyr_thunk_serialize(VLT_BASE_SEGMENT& segment, void* object) {
  (*static_cast<X*>(object)) << static_cast<VYR_VLT_SEGMENT&>(segment);
}

template <class X>
const VLT_THUNK_INFO* vyr_thunk_info_of(const void*) {
  return &X::s_thunk;
}

// Create-array: n constructed objects. With an enabled chunk allocator the count is stored in
// the 8 bytes before the objects; otherwise types with a destructor get a count word before
// the objects from tracked allocation, classes without one and pointers are zeroed (a failed
// read may stop before every element is set), and other basic types are left uninitialized.
// Null when tracked allocation fails.
template <class X, size_t ALIGN = 8, bool BASIC = false>
void* vyr_thunk_create_array(const VLT_THUNK_INFO* record, size_t count,
                             VLT_CHUNK_ALLOCATOR* chunks) {
  uint64_t total;
  if (__builtin_mul_overflow(static_cast<uint64_t>(count), static_cast<uint64_t>(sizeof(X)),
                             &total))
    total = UINT64_MAX;
  bool with_count = !BASIC && ((chunks && chunks->is_chunk_allocation_enabled()) ||
                               !std::is_trivially_destructible<X>::value);
  if (with_count) total = (total > UINT64_MAX - 8 ? UINT64_MAX - 8 : total) + 8;
  if (total > SIZE_MAX) return nullptr;
  char* mem;
  if (!BASIC && chunks && chunks->is_chunk_allocation_enabled()) {
    mem = static_cast<char*>(chunks->allocate(static_cast<size_t>(total), ALIGN));
  } else {
    try {
      mem = static_cast<char*>(
          mem_alloc(static_cast<size_t>(total), vyr_mem_category(), record->array_tracker()));
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }
  if (!with_count) {
    if (std::is_class<X>::value || std::is_pointer<X>::value)
      std::memset(mem, 0, static_cast<size_t>(total));
    return mem;
  }
  uint64_t n = count;
  std::memcpy(mem, &n, 8);
  X* first = reinterpret_cast<X*>(mem + 8);
  size_t i = 0;
  try {
    for (; i < count; ++i) new (first + i) X();
  } catch (...) {
    while (i-- > 0) first[i].~X();
    if (!(chunks && chunks->is_chunk_allocation_enabled())) mem_free(mem);
    throw;
  }
  return first;
}

// Traps of abstract classes: internal error with the record's module, source and line.
[[noreturn]] VYR_EXPORT void vyr_thunk_abstract_trap(const VLT_THUNK_INFO* record,
                                                     const char* text);

template <class X>
void* vyr_thunk_abstract_create(const VLT_THUNK_INFO*, VLT_CHUNK_ALLOCATOR*) {
  vyr_thunk_abstract_trap(&X::s_thunk, "Class was declared abstract, but it is not.\n");
}
template <class X>
void* vyr_thunk_abstract_create_array(const VLT_THUNK_INFO*, size_t, VLT_CHUNK_ALLOCATOR*) {
  vyr_thunk_abstract_trap(&X::s_thunk, "Class was declared abstract, but it is not 2.\n");
}
template <class X>
void vyr_thunk_abstract_construct(void*) {
  vyr_thunk_abstract_trap(&X::s_thunk, "Class was declared abstract, but it is not 3.\n");
}

// Constructor arguments of the record of a class X (in a registration source:
// `VLT_CLASS_THUNK<X> X::s_thunk VYR_INIT_PRIORITY(...)(VYR_VLT_PLAIN_RECORD(X, n, line));`).
// ALIGN is the chunk alignment of X's arrays.
#define VYR_VLT_PLAIN_RECORD_ALIGNED(X, LAYOUT, LINE, ALIGN)                                     \
  &X::s_thunk, (LAYOUT), vyr_thunk_allocate, vyr_thunk_create, vyr_thunk_create_array<X, ALIGN>, \
      vyr_thunk_construct<X>, vyr_thunk_destruct_fn<X>(), vyr_thunk_serialize<X>,                \
      vyr_thunk_info_of<X>, vyr_thunk_this_ptr_identity, false, false, typeid(X), sizeof(X),     \
      VYR_MODULE_NAME, VYR_VLT_CLASS_SOURCE, (LINE), #X, #X "[]"
#define VYR_VLT_PLAIN_RECORD(X, LAYOUT, LINE) VYR_VLT_PLAIN_RECORD_ALIGNED(X, LAYOUT, LINE, 8)
#define VYR_VLT_POLY_RECORD(X, ROOT, LAYOUT, LINE)                                           \
  &ROOT::s_thunk, (LAYOUT), vyr_thunk_allocate, vyr_thunk_create, vyr_thunk_create_array<X>, \
      vyr_thunk_construct<X>, vyr_thunk_destruct_virtual, vyr_thunk_serialize_virtual,       \
      vyr_thunk_info_virtual, vyr_thunk_this_ptr_virtual, false, true, typeid(X), sizeof(X), \
      VYR_MODULE_NAME, VYR_VLT_CLASS_SOURCE, (LINE), #X, #X "[]"
#define VYR_VLT_ABSTRACT_RECORD(X, ROOT, LAYOUT, LINE)                                 \
  &ROOT::s_thunk, (LAYOUT), vyr_thunk_allocate, vyr_thunk_abstract_create<X>,          \
      vyr_thunk_abstract_create_array<X>, vyr_thunk_abstract_construct<X>,             \
      vyr_thunk_destruct_virtual, vyr_thunk_serialize_virtual, vyr_thunk_info_virtual, \
      vyr_thunk_this_ptr_virtual, false, true, typeid(X), sizeof(X), VYR_MODULE_NAME,  \
      VYR_VLT_CLASS_SOURCE, (LINE), nullptr, nullptr

// ---------------------------------------------------------------------------------------
// Transfers shared by every serializer

// A string: its length by xfr_count from a 32-bit copy, then its characters by xfr_bytes.
// Reading resizes the string to the length read.
template <class STR>
void vyr_xfr_string(STR& text, VLT_BASE_SEGMENT& segment) {
  if (text.size() >= VLT_MAX_COLLECTION_SIZE) vlt_internal_error("size < VLT_MAX_COLLECTION_SIZE");
  uint32_t length = static_cast<uint32_t>(text.size());
  segment.xfr_count(&length);
  if (segment.m_reading) text.resize(length);
  segment.xfr_bytes(length, length ? &text[0] : nullptr);
}

// ---------------------------------------------------------------------------------------
// The table of registered types, in load order. `record` is null while the type does not
// exist in the library yet.

enum VYR_VLT_KIND { VYR_VLT_PLAIN, VYR_VLT_POLYMORPHIC, VYR_VLT_ABSTRACT };

struct VYR_VLT_REGISTRY_ROW {
  int order;
  const char* type_name;
  const char* root_name;  // null: the type is its own root
  uint32_t layout_number;
  VYR_VLT_KIND kind;
  int line;
  const VLT_THUNK_INFO* record;
};

VYR_EXPORT const VYR_VLT_REGISTRY_ROW* vyr_vlt_registry_rows(size_t* count);

// Records of the basic types that the library registers itself.
VYR_EXPORT extern VLT_THUNK_INFO vyr_uint32_thunk;
VYR_EXPORT extern VLT_THUNK_INFO vyr_std_string_thunk;

// The generated auto-match stubs: internal error "Auto-generation of X::is_auto_match_vlt_xfr
// is not enabled" with the class's line of the stub source.
struct VYR_VLT_STUB_ROW {
  const char* class_name;
  int line;
};
VYR_EXPORT const VYR_VLT_STUB_ROW* vyr_vlt_auto_match_stub_rows(size_t* count);
[[noreturn]] VYR_EXPORT void vyr_vlt_auto_match_stub(const char* class_name);
