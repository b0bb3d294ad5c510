// Bump-pointer memory pool: small allocations that live until the pool is destroyed.
#pragma once

#include <cstdint>

#include "vyr_assert.h"
#include "vyr_mem_sys.h"

struct ZRK_MEM_POOL_PARAMS {
  uint8_t countdown;    // ordinary blocks until the block size doubles
  uint8_t period;       // the countdown's reset value
  uint32_t block_size;  // size of the next ordinary block
  uint32_t largest_block_size;
  uint32_t keep_threshold;  // a block with no more bytes left than this goes to the tail
};

// Parameters of the pools behind the light hash sets, the light hash tables and the lists.
inline constexpr ZRK_MEM_POOL_PARAMS ZRK_HASH_SET_LITE_POOL = {4, 4, 256, 4096, 7};
inline constexpr ZRK_MEM_POOL_PARAMS ZRK_HASH_LITE_POOL = {4, 4, 512, 4096, 7};
inline constexpr ZRK_MEM_POOL_PARAMS ZRK_LIST_POOL = {4, 4, 480, 8184, 7};

struct ZRK_MEM_BLOCK {
  VYR_MEM_OPERATORS
  ZRK_MEM_BLOCK* m_next;
  char* m_data;
  char* m_position;
  uint32_t m_remaining;
};

class ZRK_MEM_POOL {
 public:
  VYR_MEM_OPERATORS

  explicit ZRK_MEM_POOL(const ZRK_MEM_POOL_PARAMS& params, uint32_t reserved = 0)
      : m_countdown(params.countdown),
        m_period(params.period),
        m_block_size(params.block_size),
        m_largest_block_size(params.largest_block_size),
        m_reserved(reserved),
        m_keep_threshold(params.keep_threshold) {}
  ~ZRK_MEM_POOL() { destroy(); }
  ZRK_MEM_POOL(const ZRK_MEM_POOL&) = delete;
  ZRK_MEM_POOL& operator=(const ZRK_MEM_POOL&) = delete;

  // n bytes rounded up to a multiple of 8 (a request of 0 bytes gets 8).
  void* allocate(uint32_t n) {
    uint32_t size = n == 0 ? 8 : round_up(n);
    if (m_head != nullptr && m_head->m_remaining >= size) return take(m_head, size);
    if (m_head != nullptr && m_head->m_next != nullptr && m_head->m_next->m_remaining >= size) {
      ZRK_MEM_BLOCK* old_head = m_head;
      m_head = old_head->m_next;
      void* p = take(m_head, size);
      reinsert(old_head);
      return p;
    }
    uint32_t block_size = size;
    if (size < m_block_size) {
      block_size = m_block_size;
      if (--m_countdown == 0) {
        m_countdown = m_period;
        uint64_t doubled = uint64_t(m_block_size) * 2;
        m_block_size = doubled > m_largest_block_size ? m_largest_block_size : uint32_t(doubled);
      }
    }
    ZRK_MEM_BLOCK* block = new ZRK_MEM_BLOCK;
    block->m_data = static_cast<char*>(vyr_mem_alloc(block_size));
    block->m_position = block->m_data;
    block->m_remaining = block_size;
    block->m_next = nullptr;
    void* p = take(block, size);
    if (m_head == nullptr) {
      m_head = m_tail = block;
    } else if (block->m_remaining <= m_keep_threshold) {
      append(block);
    } else {
      ZRK_MEM_BLOCK* old_head = m_head;
      block->m_next = old_head->m_next;
      m_head = block;
      if (block->m_next == nullptr) m_tail = block;
      reinsert(old_head);
    }
    return p;
  }

  // Frees every block; the pool is empty and can serve again.
  void destroy() {
    ZRK_MEM_BLOCK* b = m_head;
    while (b != nullptr) {
      ZRK_MEM_BLOCK* next = b->m_next;
      vyr_mem_free(b->m_data);
      delete b;
      b = next;
    }
    m_head = m_tail = nullptr;
  }

  // Inspection.
  const ZRK_MEM_BLOCK* first_block() const { return m_head; }
  const ZRK_MEM_BLOCK* last_block() const { return m_tail; }
  uint32_t next_block_size() const { return m_block_size; }

  // n rounded up to the multiple of 8 the pool hands out.
  static constexpr uint32_t round_up(uint32_t n) {
    VYR_ASSERT(n <= UINT32_MAX - 7);
    return (n + 7) & ~7u;
  }

 private:
  static void* take(ZRK_MEM_BLOCK* b, uint32_t size) {
    void* p = b->m_position;
    b->m_position += size;
    b->m_remaining -= size;
    return p;
  }

  void append(ZRK_MEM_BLOCK* b) {
    b->m_next = nullptr;
    if (m_tail == nullptr) {
      m_head = m_tail = b;
    } else {
      m_tail->m_next = b;
      m_tail = b;
    }
  }

  // Places a block after the head, before the first block that has no more bytes left than
  // it; blocks that are nearly used up, or that find no such place, go to the tail.
  void reinsert(ZRK_MEM_BLOCK* b) {
    if (b->m_remaining > m_keep_threshold) {
      ZRK_MEM_BLOCK* prev = m_head;
      while (prev->m_next != nullptr) {
        if (prev->m_next->m_remaining <= b->m_remaining) {
          b->m_next = prev->m_next;
          prev->m_next = b;
          return;
        }
        prev = prev->m_next;
      }
    }
    append(b);
  }

  uint8_t m_countdown;
  uint8_t m_period;
  uint32_t m_block_size;
  uint32_t m_largest_block_size;
  [[maybe_unused]] uint32_t m_reserved;  // allocation does not read it
  uint32_t m_keep_threshold;
  ZRK_MEM_BLOCK* m_head = nullptr;
  ZRK_MEM_BLOCK* m_tail = nullptr;
};
