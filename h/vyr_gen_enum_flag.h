// A 32-bit flag word over an enumeration: flag n is bit n (n taken modulo 32).
#pragma once

#include <cstdint>

#include "vyr_vlt_containers.h"

// Layout number and source line of the records of every flag word.
constexpr uint32_t VYR_VLT_FLAG_WORD_LAYOUT = 0x70AE5B6F;
constexpr int VYR_VLT_FLAG_WORD_LINE = 15;

template <class E>
class VYR_GEN_ENUM_FLAG {
 public:
  VYR_MEM_OPERATORS
  // Record of a registered flag word (VYR_VLT_DEFINE_FLAG_WORD); every instance shares the
  // layout number VYR_VLT_FLAG_WORD_LAYOUT.
  static VLT_CLASS_THUNK<VYR_GEN_ENUM_FLAG> s_thunk;

  VYR_GEN_ENUM_FLAG() : m_flags(0) {}
  // A whole word; lets a word stand as a default argument.
  VYR_GEN_ENUM_FLAG(uint32_t flags) : m_flags(flags) {}  // NOLINT: implicit on purpose

  static uint32_t bit(E flag) { return uint32_t(1) << (static_cast<uint32_t>(flag) & 31u); }

  void set_flag(E flag) { m_flags |= bit(flag); }
  void clear_flag(E flag) { m_flags &= ~bit(flag); }
  bool test_flag(E flag) const { return (m_flags & bit(flag)) != 0; }

  uint32_t get_flags() const { return m_flags; }
  void set_flags(uint32_t flags) { m_flags = flags; }
  void reset() { m_flags = 0; }
  bool empty() const { return m_flags == 0; }

  bool operator==(const VYR_GEN_ENUM_FLAG& other) const { return m_flags == other.m_flags; }
  bool operator!=(const VYR_GEN_ENUM_FLAG& other) const { return m_flags != other.m_flags; }

  // Stored form: its own object with the 32-bit field "m_flags".
  void operator<<(VYR_VLT_SEGMENT& segment) {
    int32_t flags = static_cast<int32_t>(m_flags);
    vyr_xfr_flag_word(this, flags, segment, &s_thunk);
    m_flags = static_cast<uint32_t>(flags);
  }
  const VLT_STATIC_THUNK_INFO* operator<<(VLT_MAGIC) const { return &s_thunk; }
  const VLT_STATIC_THUNK_INFO* vlt_thunk_info() const { return &s_thunk; }

 private:
  uint32_t m_flags;
};

template <class E>
const VLT_THUNK_INFO* vyr_flag_word_info(const void*) {
  return &VYR_GEN_ENUM_FLAG<E>::s_thunk;
}

// Declaration and definition of the record of the flag word over E (ATTR: a start-up level
// attribute, or nothing).
#define VYR_VLT_DECLARE_FLAG_WORD(E) \
  template <>                        \
  VLT_CLASS_THUNK<VYR_GEN_ENUM_FLAG<E>> VYR_GEN_ENUM_FLAG<E>::s_thunk
#define VYR_VLT_DEFINE_FLAG_WORD(E, ATTR)                                                       \
  template <>                                                                                   \
  VLT_CLASS_THUNK<VYR_GEN_ENUM_FLAG<E>> VYR_GEN_ENUM_FLAG<E>::s_thunk ATTR(                     \
      &VYR_GEN_ENUM_FLAG<E>::s_thunk, VYR_VLT_FLAG_WORD_LAYOUT, vyr_thunk_allocate, vyr_thunk_create,         \
      vyr_thunk_create_array<VYR_GEN_ENUM_FLAG<E>, 4>, vyr_thunk_construct_zero32, nullptr,     \
      vyr_thunk_serialize<VYR_GEN_ENUM_FLAG<E>>, vyr_flag_word_info<E>,                         \
      vyr_thunk_this_ptr_identity, false, false, typeid(VYR_GEN_ENUM_FLAG<E>),                  \
      sizeof(VYR_GEN_ENUM_FLAG<E>), VYR_MODULE_NAME, VYR_VLT_FLAG_SOURCE, VYR_VLT_FLAG_WORD_LINE,                   \
      "VYR_GEN_ENUM_FLAG<" #E ">", "VYR_GEN_ENUM_FLAG<" #E ">[]")
