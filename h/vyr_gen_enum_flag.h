// A 32-bit flag word over an enumeration: flag n is bit n (n taken modulo 32).
#pragma once

#include <cstdint>

template <class E>
class VYR_GEN_ENUM_FLAG {
 public:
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

 private:
  uint32_t m_flags;
};
