// Stored forms of the sliced object cache and its slices, and the definition of their records.
#pragma once

#include "zrk_object_cache.h"

// Layout numbers and source line of the records of every cache and slice.
constexpr uint32_t ZRK_OC_CACHE_LAYOUT = 0x0A;
constexpr uint32_t ZRK_OC_SLICE_LAYOUT = 0x14;
constexpr int ZRK_OC_RECORD_LINE = 399;

template <class T>
void ZRK_OC_SLICE<T>::operator<<(VYR_VLT_SEGMENT& s) {
  VYR_ASSERT_TEXT(m_locks == 0, "m_locks == 0");
  vyr_vlt_scope::OBJECT_SCOPE object(s, &s_thunk, this);
  vyr_vlt_scope::field(s, "m_items", 1);
  uint32_t count = m_reserve_size;
  s.xfr_count(&count);
  if (count >= ZRK_OC_ID_NONE_VALUE) throw VLT_DATABASE_EXCEPTION("i < USHRT_MAX");
  if (s.m_reading) {
    if (m_items) free_items(m_items);
    m_items = nullptr;
    // Until its counts are read and checked the slice holds every item the read gives it,
    // so that a failed read frees them all.
    m_reserve_size = m_size = uint16_t(count);
    m_used = 0;
  }
  // The slice owns its items (the item record transfers owning references).
  s.xfr_array(&m_items, &s_item_thunk, count);
  uint16_t size = m_size;
  uint16_t used = m_used;
  vyr_vlt_scope::field(s, "m_size", 2);
  s.xfr_u16(&size);
  vyr_vlt_scope::field(s, "m_used", 3);
  s.xfr_u16(&used);
  if (s.m_reading) {
    m_locks = 0;
    m_on_disk = 0;
    m_dirty = 0;
    m_loaded = 1;
    if (m_items) {
      if (m_reserve_size == 0) throw VLT_DATABASE_EXCEPTION("m_reserve_size != 0");
      if (size > m_reserve_size || used > size)
        throw VLT_DATABASE_EXCEPTION("m_used <= m_size && m_size <= m_reserve_size");
      for (uint16_t i = size; i < m_reserve_size; ++i)
        if (m_items[i]) throw VLT_DATABASE_EXCEPTION("item past m_size");
      // The slice goes with its last erased item: a count below its items would lose some.
      uint16_t live = 0;
      for (uint16_t i = 0; i < size; ++i) live += m_items[i] != nullptr;
      if (live != used) throw VLT_DATABASE_EXCEPTION("m_used == items in use");
      m_exists = 1;
      m_full = size == m_reserve_size;
    } else {
      if (used != 0) throw VLT_DATABASE_EXCEPTION("m_used == 0");
      if (m_reserve_size != 0) throw VLT_DATABASE_EXCEPTION("m_reserve_size == 0");
      m_exists = 0;
      m_full = 1;
    }
    m_size = size;
    m_used = used;
  }
}

// Destruction of a slice made by a failed read on its own (the root of a slice file): it
// frees the items it holds. A slice inside a cache goes with its cache.
template <class T>
void zrk_oc_slice_destruct(void* object) {
  ZRK_OC_SLICE<T>* slice = static_cast<ZRK_OC_SLICE<T>*>(object);
  if (slice->m_items)
    slice->delete_items(slice->m_reserve_size,
                        [](const T* item) { return vlt_discarding_in_place(item); });
}

template <class T>
void ZRK_OBJECT_CACHE<T>::operator<<(VYR_VLT_SEGMENT& s) {
  VYR_ASSERT_TEXT(m_store == nullptr, "m_archive == NULL");
  VYR_ASSERT_TEXT(m_caching_mode == NO_CACHING, "m_caching_mode == NO_CACHING");
  vyr_vlt_scope::OBJECT_SCOPE object(s, &s_thunk, this);
  if (s.m_reading) release_all();
  vyr_vlt_scope::field(s, "m_slices", 1);
  vyr_xfr_vector(m_slices, s, VYR_XFR_EMBEDDED{});
  vyr_vlt_scope::field(s, "m_slice_size", 2);
  s.xfr_u16(&m_slice_size);
  vyr_vlt_scope::field(s, "m_file_name_base", 3);
  vyr_xfr_string(m_file_name_base, s);
  vyr_vlt_scope::field(s, "m_slices_loaded", 4);
  s.xfr_u16(&m_slices_loaded);
  if (s.m_reading) {
    m_hand = 0;
    m_first_open = 0;
    m_archive_base.clear();
    if (m_slice_size == 0 || m_slice_size == ZRK_OC_ID::NONE)
      throw VLT_DATABASE_EXCEPTION("slice size out of range");
    if (m_slices.size() > ZRK_OC_ID::NONE) throw VLT_DATABASE_EXCEPTION("slice_num < USHRT_MAX");
    if (m_slices_loaded != m_slices.size())
      throw VLT_DATABASE_EXCEPTION("m_slices_loaded == m_slices.size()");
  }
  for (SLICE& slice : m_slices)
    if (slice.m_exists) slice.m_dirty = 1;
  if (s.m_reading) index_slices();
}
#define ZRK_OC_RECORD_ARGS_(X, LAYOUT, DESTRUCT)                                          \
  &X::s_thunk, (LAYOUT), vyr_thunk_allocate, vyr_thunk_create, vyr_thunk_create_array<X>, \
      vyr_thunk_construct<X>, (DESTRUCT), vyr_thunk_serialize<X>, vyr_thunk_info_of<X>,   \
      vyr_thunk_this_ptr_identity, false, false, typeid(X), sizeof(X), VYR_MODULE_NAME,   \
      VYR_VLT_TEMPLATE_SOURCE, ZRK_OC_RECORD_LINE, #X, #X "[]"

#define ZRK_OC_DEFINE_RECORDS_WITH(T, ATTR)                                                     \
  template <>                                                                                   \
  VLT_CLASS_THUNK<ZRK_OBJECT_CACHE<T>> ZRK_OBJECT_CACHE<T>::s_thunk ATTR(ZRK_OC_RECORD_ARGS_(   \
      ZRK_OBJECT_CACHE<T>, ZRK_OC_CACHE_LAYOUT, vyr_thunk_destruct_fn<ZRK_OBJECT_CACHE<T>>())); \
  template <>                                                                                   \
  VLT_CLASS_THUNK<ZRK_OC_SLICE<T>> ZRK_OC_SLICE<T>::s_thunk ATTR(                               \
      ZRK_OC_RECORD_ARGS_(ZRK_OC_SLICE<T>, ZRK_OC_SLICE_LAYOUT, zrk_oc_slice_destruct<T>));     \
  template <>                                                                                   \
  VLT_THUNK_INFO ZRK_OC_SLICE<T>::s_item_thunk ATTR(                                            \
      VYR_VLT_OWNING_POINTER_RECORD(T, ZRK_OC_SLICE<T>::s_item_thunk))

#define ZRK_OC_NO_ATTR_
// Without a start-up level (tests, programs); ZRK_OC_DEFINE_RECORDS_AT with one.
#define ZRK_OC_DEFINE_RECORDS(T) ZRK_OC_DEFINE_RECORDS_WITH(T, ZRK_OC_NO_ATTR_)
#define ZRK_OC_DEFINE_RECORDS_AT(T, LEVEL) \
  ZRK_OC_DEFINE_RECORDS_WITH(T, __attribute__((init_priority(LEVEL))))
