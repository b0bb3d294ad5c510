/*
 * Allocates tracked blocks and counts them per category and for the process as a whole. mem_alloc
 * puts a header with size and category in front of the block, and mem_free reads it back, so
 * freeing needs only the pointer. Counts go straight to atomic counters, or, while a
 * MEM_COUNT_BATCH is active on the thread, into that object until its destructor flushes them. A
 * mutex guards the registration of category names but is not taken for counting.
 */
#include "pyr_heap.h"

#include <atomic>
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
  // Number of MEM_INITIALIZER objects sharing this slot; 0 marks it as free. Changed only under
  // registry_mutex.
  int users = 0;
};

CATEGORY g_categories[MEM_MAX_CATEGORIES];
CATEGORY g_process;
// A local static, made on first use, so that MEM_INITIALIZER objects built during static
// initialization find the mutex ready.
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
constexpr uint32_t kMagic = 0x5659524du;  // "VYRM"

void count_alloc(CATEGORY& c, size_t size) {
  c.allocations.fetch_add(1, std::memory_order_relaxed);
  c.total_bytes.fetch_add(size, std::memory_order_relaxed);
  // fetch_add returns the value before the addition, so size is added again to get the live bytes
  // after it.
  uint64_t live = c.live_bytes.fetch_add(size, std::memory_order_relaxed) + size;
  uint64_t peak = c.peak_bytes.load(std::memory_order_relaxed);
  // A failed exchange loads the current peak into the local variable, so the loop ends as soon as
  // another thread has stored a peak at least as high.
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
  // peak_net starts at 0 and cannot go below it. Allocating 100, freeing 100 and allocating 40
  // leaves net 40 and peak_net 100.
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
  // net is negative when the batch freed more than it allocated. The cast wraps, and unsigned
  // addition then subtracts: -100 added to 300 leaves 200.
  uint64_t before = c.live_bytes.fetch_add(static_cast<uint64_t>(b.net), std::memory_order_relaxed);
  uint64_t high = before + static_cast<uint64_t>(b.peak_net);
  uint64_t peak = c.peak_bytes.load(std::memory_order_relaxed);
  while (high > peak && !c.peak_bytes.compare_exchange_weak(peak, high)) {
  }
}

// The counters are read one after another, so values taken while other threads allocate need not
// belong to the same moment.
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
    // The free slot is only remembered here: the scan must go on, because the name may be
    // registered in a later slot.
    if (free_slot < 0 && g_categories[i].users == 0) free_slot = i;
  }
  if (free_slot < 0) return;  // table full: counted as uncategorized
  CATEGORY& c = g_categories[free_slot];
  // The last byte of name is not written here and stays 0, so the text is terminated even when it
  // is cut.
  std::strncpy(c.name, name, sizeof(c.name) - 1);
  c.users = 1;
  m_id = free_slot;
}

MEM_INITIALIZER::~MEM_INITIALIZER() {
  // Without a slot of its own the object has no user count to give back.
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

void* mem_alloc(size_t size, MEM_CATEGORY_ID category, const char*) {
  // Besides covering bad ids, this keeps the index inside the table and the shift for m_used below
  // 64.
  if (category < 0 || category >= MEM_MAX_CATEGORIES) category = MEM_UNCATEGORIZED;
  // Without this test the sum could wrap and malloc would return a block smaller than requested.
  if (size > SIZE_MAX - sizeof(HEADER)) throw std::bad_alloc();
  void* raw = std::malloc(sizeof(HEADER) + size);
  if (raw == nullptr) throw std::bad_alloc();
  HEADER* h = static_cast<HEADER*>(raw);
  h->size = size;
  h->category = category;
  h->magic = kMagic;
  if (MEM_COUNT_BATCH* batch = t_batch) {
    batch->m_used |= uint64_t(1) << category;
    batch_alloc(batch->m_counts[category], size);
    batch_alloc(batch->m_process, size);
    return h + 1;
  }
  count_alloc(g_categories[category], size);
  count_alloc(g_process, size);
  // The header is a multiple of 16 bytes, so the caller's pointer keeps malloc's alignment up to
  // 16.
  return h + 1;
}

void mem_free(void* p) noexcept {
  if (p == nullptr) return;
  HEADER* h = static_cast<HEADER*>(p) - 1;
  if (h->magic != kMagic) std::abort();  // not a tracked block: memory is corrupt
  // Clears the mark so that the header no longer passes for a live block.
  h->magic = 0;
  if (MEM_COUNT_BATCH* batch = t_batch) {
    // The category comes from the header, so a block allocated before the batch, or on another
    // thread, is still taken off the right one.
    batch->m_used |= uint64_t(1) << h->category;
    batch_free(batch->m_counts[h->category], h->size);
    batch_free(batch->m_process, h->size);
  } else {
    count_free(g_categories[h->category], h->size);
    count_free(g_process, h->size);
  }
  std::free(h);
}

void mem_merge_freed() noexcept {
  // A request above the small sizes (and above the per-thread caches) merges them first.
  void* volatile block = std::malloc(4096);
  // The volatile pointer keeps the compiler from dropping the pair as having no effect.
  std::free(block);
}

MEM_TOTALS mem_get_totals(MEM_CATEGORY_ID category) {
  if (category < 0 || category >= MEM_MAX_CATEGORIES) return MEM_TOTALS();
  return snapshot(g_categories[category]);
}

MEM_TOTALS mem_get_process_totals() { return snapshot(g_process); }

MEM_COUNT_BATCH::MEM_COUNT_BATCH() : m_active(t_batch == nullptr) {
  // Only the outermost batch installs itself; a nested one stays inactive and its allocations land
  // in the outer one. Since t_batch belongs to the thread, a batch must end on the thread that
  // began it.
  if (m_active) t_batch = this;
}

MEM_COUNT_BATCH::~MEM_COUNT_BATCH() {
  if (!m_active) return;
  t_batch = nullptr;
  // Only categories whose bit is set are flushed, so unused ones cost no atomic operation.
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
  // Made on first use and owned here; callers must not delete it.
  static MEM_SEGMENT s_default{MEM_SEGMENT::DEFAULT_TAG()};
  return &s_default;
}
