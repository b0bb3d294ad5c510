// Growable bit vector in 32-bit words: bit i lies in word i/32 at bit position i%32.
#pragma once

#include <cstdint>
#include <cstring>

#include "vyr_assert.h"
#include "vyr_mem_sys.h"

class ZRK_BOOL_VECTOR {
 public:
  VYR_MEM_OPERATORS

  ZRK_BOOL_VECTOR() = default;
  explicit ZRK_BOOL_VECTOR(uint32_t bits) { resize(bits); }
  ZRK_BOOL_VECTOR(const ZRK_BOOL_VECTOR& other) { *this = other; }
  ZRK_BOOL_VECTOR& operator=(const ZRK_BOOL_VECTOR& other) {
    if (this == &other) return *this;
    uint32_t used = words_for(other.m_size);
    if (used > m_capacity) {
      vyr_mem_free(m_words);
      m_words = alloc_words(used);
      m_capacity = used;
    }
    if (used != 0) std::memcpy(m_words, other.m_words, used * sizeof(uint32_t));
    if (m_capacity > used) std::memset(m_words + used, 0, (m_capacity - used) * sizeof(uint32_t));
    m_size = other.m_size;
    return *this;
  }
  ~ZRK_BOOL_VECTOR() { vyr_mem_free(m_words); }

  uint32_t size() const { return m_size; }
  uint32_t capacity() const { return m_capacity; }  // in words
  const uint32_t* words() const { return m_words; }

  // Makes room for n bits. New words are clear.
  void reserve(uint32_t n) {
    if (n <= uint64_t(m_capacity) * 32) return;
    uint32_t count = words_for(n);
    uint32_t* grown = alloc_words(count);
    if (m_capacity != 0) std::memcpy(grown, m_words, m_capacity * sizeof(uint32_t));
    vyr_mem_free(m_words);
    m_words = grown;
    m_capacity = count;
  }

  // Sets the size in bits; bits added by growing are clear.
  void resize(uint32_t n) {
    reserve(n);
    if (n > m_size) {
      uint32_t old = m_size;
      m_size = n;
      reset_range(old, n - 1);
    } else {
      m_size = n;
    }
  }

  bool test(uint32_t i) const {
    VYR_ASSERT(i < m_size);
    return (m_words[i / 32] >> (i % 32)) & 1u;
  }
  void set(uint32_t i, bool value = true) {
    VYR_ASSERT(i < m_size);
    if (value) {
      m_words[i / 32] |= 1u << (i % 32);
    } else {
      m_words[i / 32] &= ~(1u << (i % 32));
    }
  }
  void reset(uint32_t i) { set(i, false); }

  // Clears bits first to last inclusive; the range may reach into reserved words past the
  // size.
  void reset_range(uint32_t first, uint32_t last) {
    VYR_ASSERT(first <= last && last / 32 < m_capacity);
    if (first == 0 && uint64_t(last) + 1 == m_size) {
      std::memset(m_words, 0, words_for(m_size) * sizeof(uint32_t));
      return;
    }
    uint32_t fw = first / 32, lw = last / 32;
    if (fw == lw) {
      m_words[fw] &= ~span_mask(first % 32, last % 32);
      return;
    }
    m_words[fw] &= ~span_mask(first % 32, 31);
    m_words[lw] &= ~span_mask(0, last % 32);
    for (uint32_t w = fw + 1; w < lw; ++w) m_words[w] = 0;
  }

 private:
  static uint32_t words_for(uint32_t bits) { return bits / 32 + (bits % 32 != 0); }
  static uint32_t* alloc_words(uint32_t count) {
    uint32_t* w = static_cast<uint32_t*>(vyr_mem_alloc(size_t(count) * sizeof(uint32_t)));
    std::memset(w, 0, size_t(count) * sizeof(uint32_t));
    return w;
  }
  // Bits lo to hi (inclusive) of one word.
  static uint32_t span_mask(uint32_t lo, uint32_t hi) {
    uint32_t upto_hi = hi == 31 ? ~0u : ((1u << (hi + 1)) - 1);
    return upto_hi & ~((1u << lo) - 1);
  }

  uint32_t* m_words = nullptr;
  uint32_t m_size = 0;
  uint32_t m_capacity = 0;
};
