#include "pyr_heap.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

struct CATEGORY {
  std::atomic<uint64_t> allocations{0};
  std::atomic<uint64_t> frees{0};
  std::atomic<uint64_t> live_bytes{0};
  std::atomic<uint64_t> peak_bytes{0};
  std::atomic<uint64_t> total_bytes{0};
  char name[64] = {0};
  int users = 0;
};

CATEGORY g_categories[MEM_MAX_CATEGORIES];
CATEGORY g_process;
std::mutex& registry_mutex() {
  static std::mutex m;
  return m;
}

// Every block carries its requested size and category in front of it.
struct alignas(16) HEADER {
  size_t size;
  int32_t category;
  uint32_t magic;
};
constexpr uint32_t kMagic = 0x5659524du;      // "VYRM"
constexpr uint32_t kPoolMagic = 0x5659524eu;  // "VYRN": a block of the small-block pool

void count_alloc(CATEGORY& c, size_t size) {
  c.allocations.fetch_add(1, std::memory_order_relaxed);
  c.total_bytes.fetch_add(size, std::memory_order_relaxed);
  uint64_t live = c.live_bytes.fetch_add(size, std::memory_order_relaxed) + size;
  uint64_t peak = c.peak_bytes.load(std::memory_order_relaxed);
  while (live > peak && !c.peak_bytes.compare_exchange_weak(peak, live)) {
  }
}

void count_free(CATEGORY& c, size_t size) {
  c.frees.fetch_add(1, std::memory_order_relaxed);
  c.live_bytes.fetch_sub(size, std::memory_order_relaxed);
}

thread_local MEM_COUNT_BATCH* t_batch = nullptr;

void batch_alloc(MEM_COUNT_BATCH::COUNTS& c, size_t size) {
  ++c.allocations;
  c.alloc_bytes += size;
  c.net += static_cast<int64_t>(size);
  if (c.net > c.peak_net) c.peak_net = c.net;
}

void batch_free(MEM_COUNT_BATCH::COUNTS& c, size_t size) {
  ++c.frees;
  c.net -= static_cast<int64_t>(size);
}

// Applies a batch's counts; the peak is the live bytes before it plus the batch's own peak.
void flush(CATEGORY& c, const MEM_COUNT_BATCH::COUNTS& b) {
  c.allocations.fetch_add(b.allocations, std::memory_order_relaxed);
  c.frees.fetch_add(b.frees, std::memory_order_relaxed);
  c.total_bytes.fetch_add(b.alloc_bytes, std::memory_order_relaxed);
  uint64_t before = c.live_bytes.fetch_add(static_cast<uint64_t>(b.net), std::memory_order_relaxed);
  uint64_t high = before + static_cast<uint64_t>(b.peak_net);
  uint64_t peak = c.peak_bytes.load(std::memory_order_relaxed);
  while (high > peak && !c.peak_bytes.compare_exchange_weak(peak, high)) {
  }
}

MEM_TOTALS snapshot(const CATEGORY& c) {
  MEM_TOTALS t;
  t.allocations = c.allocations.load();
  t.frees = c.frees.load();
  t.live_bytes = c.live_bytes.load();
  t.peak_bytes = c.peak_bytes.load();
  t.total_bytes = c.total_bytes.load();
  return t;
}

}  // namespace

MEM_INITIALIZER::MEM_INITIALIZER(const char* name) : m_id(MEM_UNCATEGORIZED) {
  std::lock_guard<std::mutex> lock(registry_mutex());
  int free_slot = -1;
  for (int i = 1; i < MEM_MAX_CATEGORIES; ++i) {
    if (g_categories[i].users > 0 && std::strcmp(g_categories[i].name, name) == 0) {
      ++g_categories[i].users;
      m_id = i;
      return;
    }
    if (free_slot < 0 && g_categories[i].users == 0) free_slot = i;
  }
  if (free_slot < 0) return;  // table full: counted as uncategorized
  CATEGORY& c = g_categories[free_slot];
  std::strncpy(c.name, name, sizeof(c.name) - 1);
  c.users = 1;
  m_id = free_slot;
}

MEM_INITIALIZER::~MEM_INITIALIZER() {
  if (m_id == MEM_UNCATEGORIZED) return;
  std::lock_guard<std::mutex> lock(registry_mutex());
  if (--g_categories[m_id].users == 0) g_categories[m_id].name[0] = 0;
}

MEM_CATEGORY_ID mem_find_category(const char* name) {
  std::lock_guard<std::mutex> lock(registry_mutex());
  for (int i = 1; i < MEM_MAX_CATEGORIES; ++i)
    if (g_categories[i].users > 0 && std::strcmp(g_categories[i].name, name) == 0) return i;
  return -1;
}

const char* mem_category_name(MEM_CATEGORY_ID id) {
  if (id <= 0 || id >= MEM_MAX_CATEGORIES) return "";
  return g_categories[id].name;
}

// Small blocks, header included, come from pages of one size class (16-byte steps). A
// page's owner thread allocates from the page's free list, then from its untouched rest;
// a freed block goes back on its page's list, without merging or touching neighbours, so
// bulk deletion (a collection of most names) stays linear. A page whose blocks are all
// free again goes back to the C library (a few are kept per thread), so memory freed in
// one class serves any size later, and new blocks are laid out in order again.
// Blocks freed by another thread wait on their page, under the pool's lock, until the
// owner takes them; pages of an ended thread are owned by nobody until a thread that needs
// their class adopts them. Under AddressSanitizer every block comes from the C library,
// so that the sanitizer sees each one.
#if defined(__SANITIZE_ADDRESS__)
#define PYR_HEAP_POOL 0
#else
#define PYR_HEAP_POOL 1
#endif

#if PYR_HEAP_POOL
namespace {

constexpr size_t kGrain = 16;
constexpr size_t kPoolMax = 256;  // largest pooled block, header included
constexpr size_t kClasses = kPoolMax / kGrain;
constexpr size_t kPageBytes = size_t(1) << 16;
constexpr size_t kPageHead = 128;   // the page's own fields, before its first block
constexpr uint32_t kKeptEmpty = 8;  // empty pages a thread keeps for reuse

// A free block over its header, whose magic stays 0 while the block is free.
struct FREE_BLOCK {
  FREE_BLOCK* next;
};

struct THREAD_POOL;

enum PAGE_STATE : uint8_t { PAGE_CURRENT, PAGE_PARTIAL, PAGE_FULL, PAGE_ORPHAN };

struct PAGE {
  std::atomic<THREAD_POOL*> owner;  // null for a page of an ended thread
  PAGE* prev;                       // the owner's partial list, or the orphans of the class
  PAGE* next;
  PAGE* owned_prev;  // the owner's pages
  PAGE* owned_next;
  FREE_BLOCK* free;
  char* rest;  // untouched blocks from here to the end
  uint32_t used;
  uint32_t block_bytes;
  uint32_t cls;
  PAGE_STATE state;
  bool listed;  // an orphan page in the orphans of its class
  // Blocks freed by other threads; under the pool's lock.
  FREE_BLOCK* remote;
  uint32_t remote_count;
};
static_assert(sizeof(PAGE) <= kPageHead, "page fields fit before the first block");

struct THREAD_POOL {
  PAGE* current[kClasses];
  PAGE* partial[kClasses];  // pages with free blocks, other than the current one
  PAGE* owned;
  PAGE* empty;  // kept empty pages, linked through `next`
  uint32_t empty_count;
  std::atomic<bool> remote_waiting;  // another thread freed a block of one of its pages
  bool started;                      // the guard that ends the pool with the thread is armed
  bool ended;
};

std::mutex g_pool_mutex;
PAGE* g_orphans[kClasses];  // orphan pages with a free block, per class
std::atomic<bool> g_orphans_any[kClasses];

thread_local THREAD_POOL t_pool;

size_t class_of(size_t total) { return (total + kGrain - 1) / kGrain - 1; }

PAGE* page_of(void* block) {
  return reinterpret_cast<PAGE*>(reinterpret_cast<uintptr_t>(block) & ~uintptr_t(kPageBytes - 1));
}

char* page_end(PAGE* page) { return reinterpret_cast<char*>(page) + kPageBytes; }

bool has_room(const PAGE* page) {
  return page->free || size_t(page_end(const_cast<PAGE*>(page)) - page->rest) >= page->block_bytes;
}

void link(PAGE** head, PAGE* page) {
  page->prev = nullptr;
  page->next = *head;
  if (*head) (*head)->prev = page;
  *head = page;
}

void unlink(PAGE** head, PAGE* page) {
  if (page->prev)
    page->prev->next = page->next;
  else
    *head = page->next;
  if (page->next) page->next->prev = page->prev;
  page->prev = page->next = nullptr;
}

void link_owned(THREAD_POOL& pool, PAGE* page) {
  page->owned_prev = nullptr;
  page->owned_next = pool.owned;
  if (pool.owned) pool.owned->owned_prev = page;
  pool.owned = page;
}

void unlink_owned(THREAD_POOL& pool, PAGE* page) {
  if (page->owned_prev)
    page->owned_prev->owned_next = page->owned_next;
  else
    pool.owned = page->owned_next;
  if (page->owned_next) page->owned_next->owned_prev = page->owned_prev;
}

void* take(PAGE* page) {
  ++page->used;
  if (FREE_BLOCK* block = page->free) {
    page->free = block->next;
    return block;
  }
  void* block = page->rest;
  page->rest += page->block_bytes;
  return block;
}

// Moves blocks other threads freed onto the page's own list; under the pool's lock.
void take_remote(PAGE* page) {
  while (FREE_BLOCK* block = page->remote) {
    page->remote = block->next;
    block->next = page->free;
    page->free = block;
  }
  page->used -= page->remote_count;
  page->remote_count = 0;
}

// An owned page, not the current one, with no block in use: kept or returned.
void release(THREAD_POOL& pool, PAGE* page) {
  if (page->state == PAGE_PARTIAL) unlink(&pool.partial[page->cls], page);
  unlink_owned(pool, page);
  page->owner.store(nullptr, std::memory_order_relaxed);
  if (pool.empty_count < kKeptEmpty) {
    page->next = pool.empty;
    pool.empty = page;
    ++pool.empty_count;
  } else {
    std::free(page);
  }
}

// After a block went back on an owned page's list.
void after_own_free(THREAD_POOL& pool, PAGE* page) {
  if (page->state == PAGE_FULL) {
    page->state = PAGE_PARTIAL;
    link(&pool.partial[page->cls], page);
  }
  if (page->used == 0 && page->state != PAGE_CURRENT) release(pool, page);
}

void take_remote_frees(THREAD_POOL& pool) {
  std::lock_guard<std::mutex> lock(g_pool_mutex);
  pool.remote_waiting.store(false, std::memory_order_relaxed);
  for (PAGE* page = pool.owned; page;) {
    PAGE* next = page->owned_next;
    if (page->remote_count) {
      take_remote(page);
      after_own_free(pool, page);
    }
    page = next;
  }
}

// Ends the thread's pool: its empty pages go back, the others become orphans.
struct THREAD_POOL_GUARD {
  bool armed = false;
  ~THREAD_POOL_GUARD() {
    THREAD_POOL& pool = t_pool;
    std::lock_guard<std::mutex> lock(g_pool_mutex);
    pool.ended = true;
    for (PAGE* page = pool.owned; page;) {
      PAGE* next = page->owned_next;
      take_remote(page);
      page->owner.store(nullptr, std::memory_order_relaxed);
      page->prev = page->next = nullptr;
      page->state = PAGE_ORPHAN;
      page->listed = false;
      if (page->used == 0) {
        std::free(page);
      } else if (has_room(page)) {
        link(&g_orphans[page->cls], page);
        page->listed = true;
        g_orphans_any[page->cls].store(true, std::memory_order_relaxed);
      }
      page = next;
    }
    while (PAGE* page = pool.empty) {
      pool.empty = page->next;
      std::free(page);
    }
    pool.owned = nullptr;
    pool.empty_count = 0;
    for (size_t c = 0; c < kClasses; ++c) pool.current[c] = pool.partial[c] = nullptr;
  }
};
thread_local THREAD_POOL_GUARD t_pool_guard;

PAGE* adopt_orphan(THREAD_POOL& pool, size_t cls) {
  std::lock_guard<std::mutex> lock(g_pool_mutex);
  PAGE* page = g_orphans[cls];
  if (!page) return nullptr;
  unlink(&g_orphans[cls], page);
  if (!g_orphans[cls]) g_orphans_any[cls].store(false, std::memory_order_relaxed);
  page->listed = false;
  page->owner.store(&pool, std::memory_order_relaxed);
  return page;
}

PAGE* new_page(THREAD_POOL& pool, size_t cls) {
  PAGE* page = pool.empty;
  if (page) {
    pool.empty = page->next;
    --pool.empty_count;
  } else {
    page = static_cast<PAGE*>(std::aligned_alloc(kPageBytes, kPageBytes));
    if (!page) return nullptr;
    new (&page->owner) std::atomic<THREAD_POOL*>(nullptr);
  }
  page->owner.store(&pool, std::memory_order_relaxed);
  page->prev = page->next = nullptr;
  page->free = nullptr;
  page->rest = reinterpret_cast<char*>(page) + kPageHead;
  page->used = 0;
  page->block_bytes = uint32_t((cls + 1) * kGrain);
  page->cls = uint32_t(cls);
  page->listed = false;
  page->remote = nullptr;
  page->remote_count = 0;
  return page;
}

// A block of the class when the current page has none; null when the system has no
// memory.
void* pool_alloc_slow(THREAD_POOL& pool, size_t cls) {
  if (!pool.started) {
    pool.started = true;
    t_pool_guard.armed = true;
  }
  if (pool.remote_waiting.load(std::memory_order_relaxed)) take_remote_frees(pool);
  PAGE* page = pool.current[cls];
  if (page && has_room(page)) return take(page);
  if (page) page->state = PAGE_FULL;
  pool.current[cls] = nullptr;
  page = pool.partial[cls];
  if (page) {
    unlink(&pool.partial[cls], page);
  } else {
    if (g_orphans_any[cls].load(std::memory_order_relaxed)) page = adopt_orphan(pool, cls);
    if (!page && !(page = new_page(pool, cls))) return nullptr;
    link_owned(pool, page);
  }
  page->state = PAGE_CURRENT;
  pool.current[cls] = page;
  return take(page);
}

inline void* pool_alloc(size_t total) {
  THREAD_POOL& pool = t_pool;
  if (pool.ended) return nullptr;
  size_t cls = class_of(total);
  PAGE* page = pool.current[cls];
  if (page) {
    if (FREE_BLOCK* block = page->free) {
      page->free = block->next;
      ++page->used;
      return block;
    }
    if (size_t(page_end(page) - page->rest) >= page->block_bytes) {
      void* block = page->rest;
      page->rest += page->block_bytes;
      ++page->used;
      return block;
    }
  }
  return pool_alloc_slow(pool, cls);
}

// A block of a page another thread owns or of an orphan page.
void pool_free_foreign(PAGE* page, FREE_BLOCK* block) {
  std::lock_guard<std::mutex> lock(g_pool_mutex);
  if (THREAD_POOL* owner = page->owner.load(std::memory_order_relaxed)) {
    block->next = page->remote;
    page->remote = block;
    ++page->remote_count;
    owner->remote_waiting.store(true, std::memory_order_relaxed);
    return;
  }
  block->next = page->free;
  page->free = block;
  if (--page->used == 0) {
    if (page->listed) {
      unlink(&g_orphans[page->cls], page);
      if (!g_orphans[page->cls]) g_orphans_any[page->cls].store(false, std::memory_order_relaxed);
    }
    std::free(page);
  } else if (!page->listed) {
    link(&g_orphans[page->cls], page);
    page->listed = true;
    g_orphans_any[page->cls].store(true, std::memory_order_relaxed);
  }
}

inline void pool_free(void* raw) {
  FREE_BLOCK* block = static_cast<FREE_BLOCK*>(raw);
  PAGE* page = page_of(raw);
  THREAD_POOL& pool = t_pool;
  if (page->owner.load(std::memory_order_relaxed) != &pool) {
    pool_free_foreign(page, block);
    return;
  }
  block->next = page->free;
  page->free = block;
  --page->used;
  if (page->state != PAGE_CURRENT) after_own_free(pool, page);
}

}  // namespace
#endif

void* mem_alloc(size_t size, MEM_CATEGORY_ID category, const char*) {
  if (category < 0 || category >= MEM_MAX_CATEGORIES) category = MEM_UNCATEGORIZED;
  if (size > SIZE_MAX - sizeof(HEADER)) throw std::bad_alloc();
  void* raw = nullptr;
  uint32_t magic = kMagic;
#if PYR_HEAP_POOL
  if (size <= kPoolMax - sizeof(HEADER) && (raw = pool_alloc(sizeof(HEADER) + size)))
    magic = kPoolMagic;
#endif
  if (!raw) raw = std::malloc(sizeof(HEADER) + size);
  if (raw == nullptr) throw std::bad_alloc();
  HEADER* h = static_cast<HEADER*>(raw);
  h->size = size;
  h->category = category;
  h->magic = magic;
  if (MEM_COUNT_BATCH* batch = t_batch) {
    batch->m_used |= uint64_t(1) << category;
    batch_alloc(batch->m_counts[category], size);
    batch_alloc(batch->m_process, size);
    return h + 1;
  }
  count_alloc(g_categories[category], size);
  count_alloc(g_process, size);
  return h + 1;
}

void mem_free(void* p) noexcept {
  if (p == nullptr) return;
  HEADER* h = static_cast<HEADER*>(p) - 1;
  uint32_t magic = h->magic;
  if (magic != kMagic && magic != kPoolMagic) std::abort();  // not a tracked block: corrupt
  h->magic = 0;
  size_t size = h->size;
  if (MEM_COUNT_BATCH* batch = t_batch) {
    batch->m_used |= uint64_t(1) << h->category;
    batch_free(batch->m_counts[h->category], size);
    batch_free(batch->m_process, size);
  } else {
    count_free(g_categories[h->category], size);
    count_free(g_process, size);
  }
#if PYR_HEAP_POOL
  if (magic == kPoolMagic) {
    pool_free(h);
    return;
  }
#endif
  std::free(h);
}

MEM_TOTALS mem_get_totals(MEM_CATEGORY_ID category) {
  if (category < 0 || category >= MEM_MAX_CATEGORIES) return MEM_TOTALS();
  return snapshot(g_categories[category]);
}

MEM_TOTALS mem_get_process_totals() { return snapshot(g_process); }

MEM_COUNT_BATCH::MEM_COUNT_BATCH() : m_active(t_batch == nullptr) {
  if (m_active) t_batch = this;
}

MEM_COUNT_BATCH::~MEM_COUNT_BATCH() {
  if (!m_active) return;
  t_batch = nullptr;
  for (int i = 0; i < MEM_MAX_CATEGORIES; ++i)
    if (m_used & (uint64_t(1) << i)) flush(g_categories[i], m_counts[i]);
  if (m_used) flush(g_process, m_process);
}

namespace {
std::atomic<uint32_t> g_next_segment_id{1};
}

MEM_SEGMENT::MEM_SEGMENT(const char* name, MEM_CATEGORY_ID category)
    : m_name(name ? name : ""), m_category(category), m_id(g_next_segment_id++) {}

MEM_SEGMENT::MEM_SEGMENT(DEFAULT_TAG) : m_name("default"), m_category(MEM_UNCATEGORIZED), m_id(0) {}

MEM_SEGMENT* MEM_MANAGER::get_default_segment() {
  static MEM_SEGMENT s_default{MEM_SEGMENT::DEFAULT_TAG()};
  return &s_default;
}
