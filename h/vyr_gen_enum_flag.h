// A 32-bit flag word over an enumeration: flag n is bit n (n taken modulo 32).
#pragma once

#include <cstdint>

#include "vyr_mem_sys.h"
#include "vyr_vlt_fwd.h"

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

  // Stored form (vyr_vlt_flag_word.h): its own object with the 32-bit field "m_flags".
  void operator<<(VYR_VLT_SEGMENT& segment);
  const VLT_STATIC_THUNK_INFO* operator<<(VLT_MAGIC) const;
  const VLT_STATIC_THUNK_INFO* vlt_thunk_info() const;

 private:
  uint32_t m_flags;
};

// Declaration of the record of the flag word over E; its definition is
// VYR_VLT_DEFINE_FLAG_WORD (vyr_vlt_flag_word.h).
#define VYR_VLT_DECLARE_FLAG_WORD(E) \
  template <>                        \
  VLT_CLASS_THUNK<VYR_GEN_ENUM_FLAG<E>> VYR_GEN_ENUM_FLAG<E>::s_thunk
