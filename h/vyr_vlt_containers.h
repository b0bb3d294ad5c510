// Container serializers and the ordered readers of stored sets and assignment multimaps.
//
// Each serializer both writes and reads, after the owning serializer has set the member's
// m_field_name and m_field_number. Element transfers are small function objects taking
// (element, segment); the ones below cover the stored kinds.
#pragma once

#include <cstdint>
#include <functional>
#include <iterator>
#include <new>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "vyr_vlt_scope.h"
#include "vyr_vlt_sys.h"

// ---------------------------------------------------------------------------------------
// Element transfers

struct VYR_XFR_INT {
  template <class T>
  void operator()(T& value, VLT_BASE_SEGMENT& segment) const {
    int32_t v = static_cast<int32_t>(value);
    segment.xfr_int(&v);
    value = static_cast<T>(v);
  }
};

struct VYR_XFR_ENUM {
  template <class E>
  void operator()(E& value, VLT_BASE_SEGMENT& segment) const {
    value = static_cast<E>(segment.xfr_enum(static_cast<int32_t>(value)));
  }
};

struct VYR_XFR_STRING {
  template <class S>
  void operator()(S& value, VLT_BASE_SEGMENT& segment) const {
    vyr_xfr_string(value, segment);
  }
};

// A reference (pointer member) to an object of the record's class.
struct VYR_XFR_REF {
  const VLT_THUNK_INFO* record;
  template <class T>
  void operator()(T*& value, VLT_BASE_SEGMENT& segment) const {
    segment.xfr_obj_ref(&value, record);
  }
};

// An owning reference: the object holding the container owns and frees the element.
struct VYR_XFR_OWNED {
  const VLT_THUNK_INFO* record;
  template <class T>
  void operator()(T*& value, VLT_BASE_SEGMENT& segment) const {
    segment.xfr_owned_ptr(&value, record);
  }
};

// A reference that owns when `owning` is set (a container whose holder decides).
struct VYR_XFR_MAYBE_OWNED {
  const VLT_THUNK_INFO* record;
  bool owning;
  template <class T>
  void operator()(T*& value, VLT_BASE_SEGMENT& segment) const {
    if (owning)
      segment.xfr_owned_ptr(&value, record);
    else
      segment.xfr_obj_ref(&value, record);
  }
};

// An embedded object: its own serializer, which opens its own object.
struct VYR_XFR_EMBEDDED {
  template <class T>
  void operator()(T& value, VLT_BASE_SEGMENT& segment) const {
    value << static_cast<VYR_VLT_SEGMENT&>(segment);
  }
};

namespace vyr_vlt_detail {

inline int64_t displacement(const void* to, const void* from) {
  return static_cast<int64_t>(reinterpret_cast<intptr_t>(to) - reinterpret_cast<intptr_t>(from));
}

template <class C, class = void>
struct has_reserve : std::false_type {};
template <class C>
struct has_reserve<C, std::void_t<decltype(std::declval<C&>().reserve(size_t()))>>
    : std::true_type {};

template <class C>
void reserve_for(C& container, uint32_t count) {
  if constexpr (has_reserve<C>::value) container.reserve(count);
}

template <class C>
uint32_t stored_count(const C& container, bool check_size) {
  if (check_size && static_cast<uint64_t>(container.size()) > UINT32_MAX)
    vlt_internal_error("stsize <= UINT_MAX");
  return static_cast<uint32_t>(container.size());
}

inline void check_count(uint32_t count) {
  if (count >= VLT_MAX_COLLECTION_SIZE) vlt_internal_error("size < VLT_MAX_COLLECTION_SIZE");
}

// A read container that lost entries to repeated keys comes from a damaged file.
inline void check_read_size(size_t size, uint32_t count, const char* size_check) {
  if (size != count) throw VLT_DATABASE_EXCEPTION(size_check);
}

// The frame of a keyed container or set: the count and the group before the entries,
// close_keyed and the restored bookkeeping after them.
class VYR_KEYED_FRAME {
 public:
  template <class C>
  VYR_KEYED_FRAME(const C& container, VLT_BASE_SEGMENT& segment, bool check_size)
      : m_segment(segment), m_saved(segment.m_rel_offset) {
    m_count = stored_count(container, check_size);
    segment.xfr_count(&m_count);
    check_count(m_count);
    segment.begin_group();
    segment.m_element_index = 0;
  }
  uint32_t count() const { return m_count; }
  void close(const VLT_THUNK_INFO* key_record) {
    m_segment.close_keyed(m_segment.m_base_addr, key_record);
    m_segment.m_rel_offset = m_saved;
    m_segment.m_element_index = -1;
    m_segment.end_group();
  }

 private:
  VLT_BASE_SEGMENT& m_segment;
  int64_t m_saved;
  uint32_t m_count = 0;
};

}  // namespace vyr_vlt_detail

// ---------------------------------------------------------------------------------------
// Keyed containers: ordered maps and multimaps, hash maps. The count, then per entry in
// iteration order a "Key" and a "Val", then close_keyed with the key type's record.
// `check_size` off skips the 32-bit size check (containers whose count is 32-bit).

template <class MAP, class KX, class VX>
void vyr_xfr_keyed(MAP& map, VLT_BASE_SEGMENT& segment, const VLT_THUNK_INFO* key_record,
                   const char* size_check, KX key_xfr, VX value_xfr, bool check_size = true) {
  using namespace vyr_vlt_detail;
  typedef typename MAP::key_type KEY;
  const void* key_ref = segment.m_base_addr;
  const void* value_ref = segment.m_base_addr;
  VYR_KEYED_FRAME frame(map, segment, check_size);
  uint32_t count = frame.count();
  if (!segment.m_reading) {
    for (auto& entry : map) {
      KEY key = entry.first;
      vyr_vlt_scope::field(segment, "Key");
      segment.m_rel_offset = displacement(key_ref, &entry.first);
      key_xfr(key, segment);
      key_ref = &entry.first;
      vyr_vlt_scope::field(segment, "Val");
      segment.m_rel_offset = displacement(value_ref, &entry.second);
      value_xfr(entry.second, segment);
      value_ref = &entry.second;
      ++segment.m_element_index;
    }
  } else {
    map.clear();
    reserve_for(map, count);
    auto hint = map.end();
    for (uint32_t i = 0; i < count; ++i) {
      KEY key{};
      vyr_vlt_scope::field(segment, "Key");
      segment.m_rel_offset = displacement(key_ref, &key);
      key_xfr(key, segment);
      auto it = map.find(key);
      if (it == map.end())
        it = map.emplace_hint(hint, std::piecewise_construct, std::forward_as_tuple(key),
                              std::forward_as_tuple());
      hint = std::next(it);
      key_ref = &it->first;
      vyr_vlt_scope::field(segment, "Val");
      segment.m_rel_offset = displacement(value_ref, &it->second);
      value_xfr(it->second, segment);
      value_ref = &it->second;
      ++segment.m_element_index;
    }
    check_read_size(map.size(), count, size_check);
  }
  frame.close(key_record);
}

// Sets and hash sets: one field per element ("Val", or "Key" for the hash set of source
// files), then close_keyed with the element type's record.
template <class SET, class XFR>
void vyr_xfr_set(SET& set, VLT_BASE_SEGMENT& segment, const VLT_THUNK_INFO* element_record,
                 const char* size_check, const char* field_name, XFR xfr, bool check_size = true) {
  using namespace vyr_vlt_detail;
  typedef typename SET::value_type VALUE;
  const void* ref = segment.m_base_addr;
  VYR_KEYED_FRAME frame(set, segment, check_size);
  uint32_t count = frame.count();
  vyr_vlt_scope::field(segment, field_name);
  if (!segment.m_reading) {
    for (const VALUE& element : set) {
      VALUE value = element;
      segment.m_rel_offset = displacement(ref, &element);
      xfr(value, segment);
      ref = &element;
      ++segment.m_element_index;
    }
  } else {
    set.clear();
    reserve_for(set, count);
    auto hint = set.end();
    for (uint32_t i = 0; i < count; ++i) {
      VALUE value{};
      segment.m_rel_offset = displacement(ref, &value);
      xfr(value, segment);
      auto it = set.find(value);
      if (it == set.end()) it = set.insert(hint, value);
      hint = std::next(it);
      ref = &*it;
      ++segment.m_element_index;
    }
    check_read_size(set.size(), count, size_check);
  }
  frame.close(element_record);
}

// Sequences: the count, then "Val" elements. Contiguous sequences start their reference
// chain at the same member of the previous object when that one is not empty; lists start
// at m_base_addr. Reading resizes to the count and reads each element in place.
template <class SEQ, class XFR>
void vyr_xfr_sequence(SEQ& sequence, VLT_BASE_SEGMENT& segment, XFR xfr, bool contiguous) {
  using namespace vyr_vlt_detail;
  int64_t saved = segment.m_rel_offset;
  const void* ref = segment.m_base_addr;
  if (contiguous) {
    const SEQ* previous =
        reinterpret_cast<const SEQ*>(reinterpret_cast<const char*>(&sequence) + saved);
    if (previous != &sequence && !previous->empty()) ref = &*previous->begin();
  }
  uint32_t count = stored_count(sequence, true);
  segment.xfr_count(&count);
  check_count(count);
  segment.begin_group();
  if (segment.m_reading) sequence.resize(count);
  segment.m_element_index = 0;
  vyr_vlt_scope::field(segment, "Val");
  // A write of a vector of references fetches the objects a few elements ahead.
  typedef decltype(sequence.begin()) ITERATOR;
  constexpr bool refs_ahead =
      std::is_pointer<std::remove_reference_t<decltype(*sequence.begin())>>::value &&
      std::is_base_of<std::random_access_iterator_tag,
                      typename std::iterator_traits<ITERATOR>::iterator_category>::value;
  [[maybe_unused]] const size_t size = sequence.size();
  [[maybe_unused]] size_t index = 0;
  for (auto& element : sequence) {
    if constexpr (refs_ahead) {
      if (!segment.m_reading && index + 8 < size) __builtin_prefetch(sequence.begin()[index + 8]);
      ++index;
    }
    segment.m_rel_offset = displacement(ref, &element);
    xfr(element, segment);
    ref = &element;
    ++segment.m_element_index;
  }
  segment.m_element_index = -1;
  segment.m_rel_offset = saved;
  segment.end_group();
}

template <class VEC, class XFR>
void vyr_xfr_vector(VEC& vector, VLT_BASE_SEGMENT& segment, XFR xfr) {
  vyr_xfr_sequence(vector, segment, xfr, true);
}

template <class LIST, class XFR>
void vyr_xfr_list(LIST& list, VLT_BASE_SEGMENT& segment, XFR xfr) {
  vyr_xfr_sequence(list, segment, xfr, false);
}

// A pair: "obj_ref.first" (1012) and "obj_ref.second" (1014) in a group.
template <class PAIR, class FX, class SX>
void vyr_xfr_pair(PAIR& pair, VLT_BASE_SEGMENT& segment, FX first_xfr, SX second_xfr) {
  segment.begin_group();
  int64_t saved = segment.m_rel_offset;
  segment.m_rel_offset = vyr_vlt_detail::displacement(segment.m_base_addr, &pair);
  vyr_vlt_scope::field(segment, "obj_ref.first", 1012);
  first_xfr(pair.first, segment);
  vyr_vlt_scope::field(segment, "obj_ref.second", 1014);
  second_xfr(pair.second, segment);
  segment.m_rel_offset = saved;
  segment.end_group();
}

// Pair transfer as an element transfer (keys that are pairs).
template <class FX, class SX>
struct VYR_XFR_PAIR {
  FX first;
  SX second;
  template <class PAIR>
  void operator()(PAIR& pair, VLT_BASE_SEGMENT& segment) const {
    vyr_xfr_pair(pair, segment, first, second);
  }
};

// An optional owned pointee: presence flag, then the pointee inline. Reading allocates a new
// default-constructed pointee when present and frees the one held before.
template <class T, class XFR>
void vyr_xfr_optional_owned(T*& member, VLT_BASE_SEGMENT& segment, XFR xfr) {
  using namespace vyr_vlt_detail;
  int64_t saved = segment.m_rel_offset;
  T* const* previous = reinterpret_cast<T* const*>(reinterpret_cast<const char*>(&member) + saved);
  const void* ref = (previous != &member && *previous) ? static_cast<const void*>(*previous)
                                                       : segment.m_base_addr;
  if (!segment.m_reading) {
    bool present = member != nullptr;
    if (present) segment.m_rel_offset = displacement(ref, member);
    segment.xfr_presence(&present);
    if (present) xfr(*member, segment);
  } else {
    bool present = false;
    segment.xfr_presence(&present);
    T* fresh = nullptr;
    if (present) {
      fresh = new (vyr_mem_alloc(sizeof(T))) T();
      segment.m_rel_offset = displacement(ref, fresh);
      try {
        xfr(*fresh, segment);
      } catch (...) {
        fresh->~T();
        vyr_mem_free(fresh);
        throw;
      }
    }
    if (member) {
      member->~T();
      vyr_mem_free(member);
    }
    member = fresh;
  }
  segment.m_rel_offset = saved;
}

template <class XFR>
struct VYR_XFR_OPTIONAL_OWNED {
  XFR inner;
  template <class T>
  void operator()(T*& member, VLT_BASE_SEGMENT& segment) const {
    vyr_xfr_optional_owned(member, segment, inner);
  }
};

// A flag word: its own object with the 32-bit field "m_flags" (number 10).
VYR_EXPORT void vyr_xfr_flag_word(void* object, int32_t& flags, VLT_BASE_SEGMENT& segment,
                                  const VLT_THUNK_INFO* record);

// ---------------------------------------------------------------------------------------
// Ordered reads. While a table is set, the comparators of children sets and assignment
// keys order by stored position. Tables are per thread and live exactly as long as the
// read of one container, whatever way it ends.

typedef std::unordered_map<uint32_t, uint32_t, std::hash<uint32_t>, std::equal_to<uint32_t>,
                           VYR_STL_ALLOCATOR<std::pair<const uint32_t, uint32_t>>>
    VYR_INAME_POSITION_TABLE;
typedef std::unordered_map<const void*, uint32_t, std::hash<const void*>,
                           std::equal_to<const void*>,
                           VYR_STL_ALLOCATOR<std::pair<const void* const, uint32_t>>>
    VYR_ASGN_POSITION_TABLE;

// The two tables, one pair per thread. The names stand for the calling thread's slots.
VYR_EXPORT VYR_INAME_POSITION_TABLE*& vyr_iname_key_to_position_slot();
VYR_EXPORT VYR_ASGN_POSITION_TABLE*& vyr_asgn_to_position_slot();
#define vyr_iname_key_to_position (vyr_iname_key_to_position_slot())
#define vyr_asgn_to_position (vyr_asgn_to_position_slot())

// Order of two name ids by stored position (the table must be set).
VYR_EXPORT bool vyr_iname_position_less(uint32_t a, uint32_t b);
// Order of two assignments by stored position (the table must be set).
VYR_EXPORT bool vyr_asgn_position_less(const void* a, const void* b);

// Creates a position table in `slot` (which must be empty) and removes it on every exit.
template <class TABLE>
class VYR_POSITION_TABLE_SCOPE {
 public:
  VYR_POSITION_TABLE_SCOPE(TABLE*& slot, const char* empty_check) : m_slot(slot) {
    VYR_ASSERT_TEXT(m_slot == nullptr, empty_check);
    m_slot = new TABLE();
  }
  ~VYR_POSITION_TABLE_SCOPE() {
    delete m_slot;
    m_slot = nullptr;
  }
  VYR_POSITION_TABLE_SCOPE(const VYR_POSITION_TABLE_SCOPE&) = delete;
  VYR_POSITION_TABLE_SCOPE& operator=(const VYR_POSITION_TABLE_SCOPE&) = delete;
  TABLE& table() { return *m_slot; }

 private:
  TABLE*& m_slot;
};

// The two id slots of the children-set reader (per thread).
VYR_EXPORT uint32_t* vyr_iname_read_slots();

// Children-set reader: the stored set of child ids comes back in stored order. SET's
// comparator must order by vyr_iname_position_less while vyr_iname_key_to_position is set.
template <class SET>
void vyr_read_iname_set(VLT_BASE_SEGMENT& segment, SET& set) {
  using namespace vyr_vlt_detail;
  int64_t saved = segment.m_rel_offset;
  const void* ref = segment.m_base_addr;
  uint32_t count = 0;
  segment.xfr_count(&count);
  segment.begin_group();
  VYR_ASSERT_TEXT(count < 0x3FFFFFFF, "size >= 0 && size < 0x3FFFFFFF");
  set.clear();
  if (count > 0) {
    VYR_POSITION_TABLE_SCOPE<VYR_INAME_POSITION_TABLE> scope(vyr_iname_key_to_position,
                                                             "vyr_iname_key_to_position == 0");
    uint32_t* slots = vyr_iname_read_slots();
    scope.table().reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
      vyr_vlt_scope::field(segment, (i % 2 == 0) ? "Key" : "Val");
      uint32_t* slot = &slots[i % 2];
      segment.m_rel_offset = displacement(ref, slot);
      segment.xfr_int(slot);
      ref = slot;
      scope.table().emplace(*slot, i);
      // Stored order is the set's order while the table is set: each id goes after the last.
      set.emplace_hint(set.end(), *slot);
      if (i % 2 == 1) ++segment.m_element_index;
    }
  }
  segment.m_rel_offset = saved;
  segment.m_element_index = -1;
  segment.end_group();
}

// Assignment reader: a multimap of (KEY, ASGN*) comes back in stored order. KEY holds the
// reference `m_vyr_assignment` and its operator< must order by vyr_asgn_position_less while
// vyr_asgn_to_position is set. The key slot is per thread; each value is read in place into
// its entry, as an owning reference when `owning` is set, so a failed read leaves every
// value read in the container that holds it.
template <class MMAP, class KEY, class ASGN>
void vyr_read_asgn_multimap(VLT_BASE_SEGMENT& segment, MMAP& multimap,
                            const VLT_THUNK_INFO* key_record, const VLT_THUNK_INFO* asgn_record,
                            bool owning = false) {
  using namespace vyr_vlt_detail;
  static thread_local KEY key_slot{};
  int64_t saved = segment.m_rel_offset;
  uint32_t count = 0;
  segment.xfr_count(&count);
  VYR_ASSERT_TEXT(count < 0x3FFFFFFF, "size >= 0 && size < 0x3FFFFFFF");
  multimap.clear();
  if (count == 0) return;
  VYR_POSITION_TABLE_SCOPE<VYR_ASGN_POSITION_TABLE> scope(vyr_asgn_to_position,
                                                          "vyr_asgn_to_position == 0");
  const void* key_ref = segment.m_base_addr;
  const void* value_ref = segment.m_base_addr;
  VYR_XFR_MAYBE_OWNED value_xfr{asgn_record, owning};
  scope.table().reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    key_slot.m_vyr_assignment = nullptr;
    segment.m_rel_offset = displacement(key_ref, &key_slot);
    {
      vyr_vlt_scope::OBJECT_SCOPE key_object(segment, key_record, &key_slot);
      vyr_vlt_scope::field(segment, "m_vyr_assignment", 103);
      segment.xfr_obj_ref(&key_slot.m_vyr_assignment, asgn_record);
    }
    key_ref = &key_slot;
    scope.table().emplace(key_slot.m_vyr_assignment, i);
    auto it = multimap.emplace_hint(multimap.end(), key_slot, nullptr);
    segment.m_rel_offset = displacement(value_ref, &it->second);
    value_xfr(it->second, segment);
    value_ref = &it->second;
    if (static_cast<const void*>(key_slot.m_vyr_assignment) != static_cast<const void*>(it->second))
      throw VLT_DATABASE_EXCEPTION("assignment key names another assignment");
  }
  key_slot.m_vyr_assignment = nullptr;
  segment.m_rel_offset = saved;
}
