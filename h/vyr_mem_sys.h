// The library's memory category and its tracked allocation helpers.
#pragma once

#include "pyr_heap/pyr_heap.h"
#include "vyr_export.h"

// Id of the "VYR" category; uncategorized before the library's first static object exists.
VYR_EXPORT MEM_CATEGORY_ID vyr_mem_category();

struct VYR_MEM_CAT {
  static MEM_CATEGORY_ID id() { return vyr_mem_category(); }
};

template <class T>
using VYR_STL_ALLOCATOR = MEM_STL_ALLOCATOR<T, VYR_MEM_CAT>;

// Routes a class's new and delete through tracked allocation under "VYR".
#define VYR_MEM_OPERATORS MEM_CLASS_OPERATORS(vyr_mem_category())

inline void* vyr_mem_alloc(size_t size, const char* tracker = __builtin_FILE()) {
  return mem_alloc(size, vyr_mem_category(), tracker);
}
inline void vyr_mem_free(void* p) noexcept { mem_free(p); }
