#include "lodepersist.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <xxhash.h>

#include <cxxabi.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <mutex>
#include <new>
#include <random>

#include "pyr_heap/pyr_heap.h"
#include "pyr_notes/pyr_notes.h"

// ---------------------------------------------------------------------------------------
// Errors

void vlt_internal_error(const char* text, const char* file, int line) {
  MSG_INTERNAL_ERROR::report(text, "VLT", file, line);
}

VLT_DATABASE_EXCEPTION::VLT_DATABASE_EXCEPTION(std::string message)
    : m_message(std::move(message)) {}

void VLT_DATABASE_EXCEPTION::report() const { msg_local_debug("VLT", 1, "%s", m_message.c_str()); }

namespace {

[[noreturn]] void fail(const char* what) { throw VLT_DATABASE_EXCEPTION(what); }

[[noreturn]] void fail_io(const char* what, const std::string& path, int error) {
  throw VLT_DATABASE_EXCEPTION(std::string(what) + " " + path + ": " + std::strerror(error));
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Chunk allocator

VLT_CHUNK_ALLOCATOR::VLT_CHUNK_ALLOCATOR(bool enabled, size_t chunk_size)
    : m_enabled(enabled), m_chunk_size(chunk_size < 4096 ? 4096 : chunk_size) {}

VLT_CHUNK_ALLOCATOR::~VLT_CHUNK_ALLOCATOR() {
  for (CHUNK& c : m_chunks) mem_free(c.begin);
}

void* VLT_CHUNK_ALLOCATOR::allocate_more(size_t size, size_t align) {
  if (align == 0 || (align & (align - 1)) != 0) align = 8;
  if (!m_chunks.empty()) {
    CHUNK& c = m_chunks.back();
    uintptr_t base = reinterpret_cast<uintptr_t>(c.begin);
    size_t at = (m_used + align - 1) & ~(align - 1);
    if (at >= m_used && at <= c.size && size <= c.size - at) {
      m_used = at + size;
      (void)base;
      return c.begin + at;
    }
  }
  if (size > SIZE_MAX - align) throw std::bad_alloc();
  size_t want = std::max(m_chunk_size, size + align);
  char* block = static_cast<char*>(mem_alloc(want, MEM_UNCATEGORIZED, "VLT_CHUNK_ALLOCATOR"));
  m_chunks.push_back(CHUNK{block, want});
  size_t at = (align - (reinterpret_cast<uintptr_t>(block) & (align - 1))) & (align - 1);
  m_used = at + size;
  return block + at;
}

// ---------------------------------------------------------------------------------------
// Registry

namespace {

struct KEY_LESS {
  bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

struct REGISTRY {
  std::mutex mutex;
  std::map<const char*, const VLT_THUNK_INFO*, KEY_LESS> by_key;
  std::vector<const VLT_THUNK_INFO*> in_order;
  size_t largest_size = 0;  // of the records in in_order; 0 until asked after a change
};

REGISTRY*& registry_slot() {
  static REGISTRY* r = nullptr;
  return r;
}

REGISTRY& registry() {
  REGISTRY*& r = registry_slot();
  if (!r) r = new REGISTRY;  // outlives every record, whatever the unload order
  return *r;
}

// The libraries holding records unload before this one, and their records leave the
// registry as they go: when this library unloads, an empty registry goes with it.
struct REGISTRY_RELEASE {
  ~REGISTRY_RELEASE() {
    REGISTRY*& r = registry_slot();
    if (r && r->in_order.empty()) {
      delete r;
      r = nullptr;
    }
  }
} registry_release;

}  // namespace

VLT_THUNK_INFO::VLT_THUNK_INFO(const VLT_THUNK_INFO* root, uint32_t layout_number,
                               ALLOCATE_FN allocate, CREATE_FN create, CREATE_ARRAY_FN create_array,
                               CONSTRUCT_FN construct, DESTRUCT_FN destruct, SERIALIZE_FN serialize,
                               THUNK_INFO_FN thunk_info, THIS_PTR_FN this_ptr, bool flag,
                               bool polymorphic, const std::type_info& type, size_t size,
                               const char* module, const char* source, int line,
                               const char* tracker, const char* array_tracker)
    : m_allocate(allocate),
      m_create(create),
      m_create_array(create_array),
      m_construct(construct),
      m_destruct(destruct),
      m_serialize(serialize),
      m_thunk_info(thunk_info),
      m_this_ptr(this_ptr),
      m_root(root ? root : this),
      m_layout_number(layout_number),
      m_flag(flag),
      m_polymorphic(polymorphic),
      m_type(type),
      m_size(size),
      m_module(module),
      m_source(source),
      m_line(line),
      m_tracker(tracker),
      m_array_tracker(array_tracker) {
  REGISTRY& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  if (!r.by_key.emplace(key(), this).second) vlt_internal_error("type registered twice");
  r.in_order.push_back(this);
  r.largest_size = 0;
}

VLT_THUNK_INFO::~VLT_THUNK_INFO() {
  REGISTRY& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.by_key.find(key());
  if (it != r.by_key.end() && it->second == this) r.by_key.erase(it);
  r.in_order.erase(std::remove(r.in_order.begin(), r.in_order.end(), this), r.in_order.end());
  r.largest_size = 0;
}

const VLT_THUNK_INFO* vlt_find_record(const char* key) {
  REGISTRY& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.by_key.find(key);
  return it == r.by_key.end() ? nullptr : it->second;
}

std::vector<const VLT_THUNK_INFO*> vlt_registered_records() {
  REGISTRY& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.in_order;
}

size_t vlt_largest_record_size() {
  REGISTRY& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  if (!r.largest_size)
    for (const VLT_THUNK_INFO* t : r.in_order) r.largest_size = std::max(r.largest_size, t->size());
  return r.largest_size;
}

// ---------------------------------------------------------------------------------------
// Large blocks: whole pages from the kernel, already zero (a large table is not cleared
// again by hand), and an output buffer that grows by moving its pages, not its bytes. They
// sit on huge-page boundaries and ask for huge pages: their tables are probed at random, and
// one translation then covers 2 MiB of them.

namespace {

constexpr size_t BIG_BLOCK = size_t(4) << 20;
constexpr size_t HUGE_PAGE = size_t(2) << 20;

// `populate`: for a block that is about to be touched whole, its pages in one call rather than
// one fault each.
void* big_alloc(size_t bytes, bool populate = false) {
  size_t span = bytes + HUGE_PAGE;
  void* raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  uintptr_t at = reinterpret_cast<uintptr_t>(raw);
  uintptr_t start = (at + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
  uintptr_t end = (start + bytes + 4095) & ~uintptr_t(4095);
  if (start > at) ::munmap(raw, start - at);
  if (at + span > end) ::munmap(reinterpret_cast<void*>(end), at + span - end);
  void* p = reinterpret_cast<void*>(start);
  // Both are hints: without them the block has ordinary pages, or faults them in as touched.
  ::madvise(p, bytes, MADV_HUGEPAGE);
  if (populate) ::madvise(p, bytes, MADV_POPULATE_WRITE);
  return p;
}

void big_free(void* p, size_t bytes) {
  if (p) ::munmap(p, bytes);
}

// A growable block of `bytes` (from the heap below BIG_BLOCK, whole pages above) moved to
// `want` bytes keeping its first `used` bytes; large blocks move their pages, not their bytes
// (onto a place of their own, which keeps the boundaries).
void* grow_block(void* data, size_t bytes, size_t used, size_t want) {
  void* p;
  if (want < BIG_BLOCK) {
    p = std::realloc(data, want);
    if (!p) throw std::bad_alloc();
  } else if (bytes < BIG_BLOCK) {
    p = big_alloc(want);
    if (used) std::memcpy(p, data, used);
    std::free(data);
  } else {
    void* place = big_alloc(want);
    p = ::mremap(data, bytes, want, MREMAP_MAYMOVE | MREMAP_FIXED, place);
    if (p == MAP_FAILED) {
      big_free(place, want);
      throw std::bad_alloc();
    }
  }
  return p;
}

void free_block(void* data, size_t bytes) {
  if (bytes >= BIG_BLOCK)
    big_free(data, bytes);
  else
    std::free(data);
}

// A growable array of trivially copyable T on grow_block: appending never copies a large
// array. Emptying keeps a small array's storage and gives a large one back.
template <class T>
class PAGED_ARRAY {
 public:
  PAGED_ARRAY() = default;
  ~PAGED_ARRAY() { free_block(m_data, m_cap * sizeof(T)); }
  PAGED_ARRAY(const PAGED_ARRAY&) = delete;
  PAGED_ARRAY& operator=(const PAGED_ARRAY&) = delete;
  size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  T& operator[](size_t i) { return m_data[i]; }
  const T& operator[](size_t i) const { return m_data[i]; }
  void push_back(const T& value) {
    if (m_size == m_cap) grow();
    m_data[m_size++] = value;
  }
  void clear() {
    m_size = 0;
    if (m_cap * sizeof(T) >= BIG_BLOCK) {
      free_block(m_data, m_cap * sizeof(T));
      m_data = nullptr;
      m_cap = 0;
    }
  }

 private:
  void grow() {
    size_t cap = m_cap ? m_cap * 2 : 256;
    if (cap > SIZE_MAX / 2 / sizeof(T)) throw std::bad_alloc();
    m_data =
        static_cast<T*>(grow_block(m_data, m_cap * sizeof(T), m_size * sizeof(T), cap * sizeof(T)));
    m_cap = cap;
  }
  T* m_data = nullptr;
  size_t m_size = 0;
  size_t m_cap = 0;
};

// A zeroed array of n trivially copyable T (zero bytes are an empty T).
template <class T>
class ZEROED_ARRAY {
 public:
  ZEROED_ARRAY() = default;
  ~ZEROED_ARRAY() { release(); }
  ZEROED_ARRAY(const ZEROED_ARRAY&) = delete;
  ZEROED_ARRAY& operator=(const ZEROED_ARRAY&) = delete;
  ZEROED_ARRAY& operator=(ZEROED_ARRAY&& other) noexcept {
    if (this != &other) {
      release();
      std::swap(m_data, other.m_data);
      std::swap(m_size, other.m_size);
    }
    return *this;
  }
  // n zeroed elements; the previous ones are gone.
  void assign_zero(size_t n) {
    release();
    if (!n) return;
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    size_t bytes = n * sizeof(T);
    void* p = bytes >= BIG_BLOCK ? big_alloc(bytes, true) : std::calloc(n, sizeof(T));
    if (!p) throw std::bad_alloc();
    m_data = static_cast<T*>(p);
    m_size = n;
  }
  void zero() {
    if (m_size) std::memset(static_cast<void*>(m_data), 0, m_size * sizeof(T));
  }
  void release() {
    free_block(m_data, m_size * sizeof(T));
    m_data = nullptr;
    m_size = 0;
  }
  T& operator[](size_t i) { return m_data[i]; }
  const T& operator[](size_t i) const { return m_data[i]; }

 private:
  T* m_data = nullptr;
  size_t m_size = 0;
};

}  // namespace

// ---------------------------------------------------------------------------------------
// Flat open-addressing map from an address to a 32-bit index.

namespace {

// Slots follow the addresses (objects allocated together sit in neighbouring slots, which
// keeps a walk over a freshly built graph cache-friendly); a run of collisions switches the
// map to mixed hashing for good, which spreads short runs of addresses over the table. A slot is 8
// bytes: a 32-bit code of the address (its offset from a base in 4-byte units, plus one) and the
// value. The first address that has no code (outside the 16 GiB window around the first key, or not
// 4-byte aligned) switches the map to whole addresses in 16-byte slots for good.
class ADDR_MAP {
 public:
  ADDR_MAP() { rehash(64); }
  // Returns the index stored for key, or inserts value and returns UINT32_MAX.
  uint32_t find_or_insert(const void* key, uint32_t value) {
    if ((m_count + 1) * 2 > m_cap) rehash(m_cap * 2);
    uint64_t k = key_of(key, true);
    for (;;) {
      size_t i = slot(k);
      size_t probes = 0;
      while (uint64_t at = key_at(i)) {
        if (at == k) return value_at(i);
        i = (i + 1) & (m_cap - 1);
        if (++probes == MAX_PROBES && !m_mixed) break;
      }
      if (!key_at(i)) {
        put(i, k, value);
        ++m_count;
        return UINT32_MAX;
      }
      // Addresses collide: while the table is not sparse, a wider one spreads them (streams of
      // addresses from distant places overlap less); then they are hashed from now on.
      if (m_count * 4 >= m_cap) {
        rehash(m_cap * 2);
        continue;
      }
      m_mixed = true;
      rehash(m_cap);
    }
  }
  uint32_t find(const void* key) const {
    uint64_t k = key_of(key);
    if (!k) return UINT32_MAX;
    size_t i = slot(k);
    while (uint64_t at = key_at(i)) {
      if (at == k) return value_at(i);
      i = (i + 1) & (m_cap - 1);
    }
    return UINT32_MAX;
  }
  // Fetches the slot where `key` would be found first.
  void prefetch(const void* key) const {
    if (uint64_t k = key_of(key)) {
      size_t i = slot(k);
      if (m_wide)
        __builtin_prefetch(&m_wide_slots[i]);
      else
        __builtin_prefetch(&m_slots[i]);
    }
  }
  // Empties the map. A small table keeps its slots and its form (hashed once addresses
  // collided, whole addresses once one had no code) for the next transfer; a large one is
  // given back.
  void clear() {
    if (m_cap > KEEP_SLOTS) {
      *this = ADDR_MAP();
      return;
    }
    if (m_count && m_wide)
      m_wide_slots.zero();
    else if (m_count)
      m_slots.zero();
    m_count = 0;
    m_based = false;
    m_base = 0;
  }
  void set(const void* key, uint32_t value) {
    if (find_or_insert(key, value) == UINT32_MAX) return;
    uint64_t k = key_of(key);
    size_t i = slot(k);
    while (key_at(i) != k) i = (i + 1) & (m_cap - 1);
    put(i, k, value);
  }

 private:
  static constexpr size_t MAX_PROBES = 48;
  static constexpr uint64_t RUN_UNITS = 16;
  static constexpr size_t KEEP_SLOTS = size_t(1) << 16;
  static constexpr uint64_t WINDOW = uint64_t(4) << 32;  // bytes the codes reach
  struct WIDE {
    uint64_t key;  // the address
    uint32_t value;
  };
  // The key of an address: its code, or the address itself in the wide form; 0 when the
  // address has no code and `widen` is false. `widen` fixes the base on the first key and
  // switches to the wide form for an address without a code.
  uint64_t key_of(const void* address, bool widen = false) const {
    uint64_t a = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(address));
    if (m_wide) return a;
    if (!m_based) {
      if (!widen) return 0;
      m_base = (a >= WINDOW / 2 ? a - WINDOW / 2 : 0) & ~uint64_t(3);
      m_based = true;
    }
    if (a >= m_base && ((a - m_base) & 3) == 0 && a - m_base < WINDOW - 4)
      return ((a - m_base) >> 2) + 1;
    if (!widen) return 0;
    const_cast<ADDR_MAP*>(this)->to_wide();
    return a;
  }
  uint64_t address_of(uint64_t code) const { return m_base + ((code - 1) << 2); }
  uint64_t key_at(size_t i) const { return m_wide ? m_wide_slots[i].key : m_slots[i] >> 32; }
  uint32_t value_at(size_t i) const {
    return m_wide ? m_wide_slots[i].value : static_cast<uint32_t>(m_slots[i]);
  }
  void put(size_t i, uint64_t k, uint32_t value) {
    if (m_wide)
      m_wide_slots[i] = {k, value};
    else
      m_slots[i] = (k << 32) | value;
  }
  size_t slot(uint64_t k) const {
    uint64_t h = m_wide ? k >> 4 : k >> 2;  // 16-byte units either way
    if (m_mixed) {
      // Mixed: runs of RUN_UNITS units keep their order (objects allocated one after another
      // still share lines of slots), and the runs are spread over the table.
      uint64_t run = h / RUN_UNITS;
      run ^= run >> 33;
      run *= 0xff51afd7ed558ccdULL;
      run ^= run >> 33;
      h = run * RUN_UNITS + h % RUN_UNITS;
    }
    return static_cast<size_t>(h) & (m_cap - 1);
  }
  // The entries as (key, value) pairs of the current form.
  std::vector<WIDE> entries() const {
    std::vector<WIDE> all;
    all.reserve(m_count);
    for (size_t i = 0; i < m_cap; ++i)
      if (uint64_t k = key_at(i)) all.push_back({k, value_at(i)});
    return all;
  }
  void to_wide() {
    std::vector<WIDE> all = entries();
    for (WIDE& e : all) e.key = address_of(e.key);
    m_wide = true;
    m_slots.release();
    place_all(m_cap, [&](const auto& put_entry) {
      for (const WIDE& e : all)
        if (!put_entry(e)) return false;
      return true;
    });
  }
  // Places an entry; false when address slots run into a long collision chain.
  bool place(const WIDE& entry) {
    size_t i = slot(entry.key);
    size_t probes = 0;
    while (key_at(i)) {
      i = (i + 1) & (m_cap - 1);
      if (++probes == MAX_PROBES && !m_mixed) return false;
    }
    put(i, entry.key, entry.value);
    ++m_count;
    return true;
  }
  // Fills a table of `cap` zeroed slots with the entries that `each` hands to its callback,
  // which answers false when address slots run into a long collision chain: the map then
  // hashes addresses for good and starts again.
  template <class EACH>
  void place_all(size_t cap, const EACH& each) {
    for (;;) {
      if (m_wide)
        m_wide_slots.assign_zero(cap);
      else
        m_slots.assign_zero(cap);
      m_cap = cap;
      m_count = 0;
      if (each([this](const WIDE& e) { return place(e); })) return;
      m_mixed = true;
    }
  }
  // Moves every entry into a table of `cap` slots, straight from the old slots.
  void rehash(size_t cap) {
    ZEROED_ARRAY<uint64_t> old_slots;
    ZEROED_ARRAY<WIDE> old_wide;
    old_slots = std::move(m_slots);
    old_wide = std::move(m_wide_slots);
    const size_t old_cap = m_cap;
    place_all(cap, [&](const auto& put_entry) {
      for (size_t i = 0; i < old_cap; ++i) {
        if (m_wide) {
          if (old_wide[i].key && !put_entry(old_wide[i])) return false;
        } else if (uint64_t k = old_slots[i] >> 32) {
          if (!put_entry(WIDE{k, static_cast<uint32_t>(old_slots[i])})) return false;
        }
      }
      return true;
    });
  }

  ZEROED_ARRAY<uint64_t> m_slots;
  ZEROED_ARRAY<WIDE> m_wide_slots;
  size_t m_cap = 0;
  size_t m_count = 0;
  bool m_mixed = false;
  bool m_wide = false;
  mutable bool m_based = false;
  mutable uint64_t m_base = 0;
};

using namespace vlt_tag;

const unsigned char MAGIC[8] = {0x89, 'V', 'L', 'T', '\r', '\n', 0x1A, '\n'};
constexpr size_t HEADER_SIZE = 40;
constexpr uint32_t FLAG_SIDE = 1;
constexpr size_t MAX_KEY_LENGTH = 4096;

void put_u32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void put_u64(unsigned char* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
uint32_t get_u32(const unsigned char* p) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
  return v;
}
uint64_t get_u64(const unsigned char* p) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
  return v;
}

uint64_t checksum(const unsigned char* header, const unsigned char* payload, size_t length) {
  return XXH3_64bits_withSeed(payload, length, XXH3_64bits(header, 32));
}

// Growable output buffer.
class OUTBUF : public VLT_TOKEN_OUT {
 public:
  ~OUTBUF() { free_block(m_data, m_cap); }
  void reserve_more(size_t n) {
    if (m_cap - m_len < n) grow(n);
  }
  __attribute__((noinline)) void grow(size_t n) {
    size_t cap = m_cap ? m_cap : 4096;
    while (cap - m_len < n) {
      if (cap > SIZE_MAX / 2) throw std::bad_alloc();
      cap *= 2;
    }
    m_data = static_cast<unsigned char*>(grow_block(m_data, m_cap, m_len, cap));
    m_cap = cap;
  }
  void byte(unsigned char b) {
    reserve_more(1);
    m_data[m_len++] = b;
  }
  void varint(uint64_t v) {
    reserve_more(10);
    m_len = static_cast<size_t>(vlt_put_varint(m_data + m_len, v) - m_data);
  }
  __attribute__((always_inline)) void tag_varint(unsigned char tag, uint64_t v) {
    if (m_cap - m_len < 11) reserve_more(11);
    m_data[m_len] = tag;
    m_len = static_cast<size_t>(vlt_put_varint(m_data + m_len + 1, v) - m_data);
  }
  void raw(const void* p, size_t n) {
    if (!n) return;
    reserve_more(n);
    std::memcpy(m_data + m_len, p, n);
    m_len += n;
  }
  const unsigned char* data() const { return m_data; }
  unsigned char* mutable_data() { return m_data; }
  size_t size() const { return m_len; }
  void clear() { m_len = 0; }
};

uint64_t zigzag(int64_t v) {
  return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
}
int64_t unzigzag(uint64_t v) { return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1); }

// Input cursor over a payload; every read checks the bytes left.
struct INBUF : VLT_TOKEN_IN {
  size_t left() const { return static_cast<size_t>(end - p); }
  unsigned char byte() {
    if (p == end) fail("truncated segment");
    return *p++;
  }
  __attribute__((always_inline)) uint64_t varint(unsigned max_bits) {
    if (p != end && *p < 0x80) return *p++;  // one byte: fits every width read (16 and up)
    if (end - p >= 4) {
      // Up to four bytes: no form check can fail, only the range of the value.
      uint32_t v;
      if (size_t n = vlt_get_short_varint(p, &v)) {
        p += n;
        if (max_bits < 32 && (v >> max_bits) != 0) fail("integer out of range");
        return v;
      }
    }
    return varint_rest(max_bits);
  }
  __attribute__((noinline)) uint64_t varint_rest(unsigned max_bits) {
    uint64_t v = 0;
    for (unsigned shift = 0;; shift += 7) {
      if (shift >= 64) fail("malformed integer");
      unsigned char b = byte();
      uint64_t part = static_cast<uint64_t>(b & 0x7F);
      if (shift > 0 && (part >> (64 - shift)) != 0) fail("malformed integer");
      v |= part << shift;
      if (!(b & 0x80)) break;
    }
    if (max_bits < 64 && (v >> max_bits) != 0) fail("integer out of range");
    return v;
  }
  void expect(unsigned char tag, const char* what) {
    if (byte() != tag) fail(what);
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------
// Archive and its side-reference table

struct VLT_ARCHIVE::EXTERNALS {
  ADDR_MAP index;
  std::vector<std::pair<void*, const VLT_THUNK_INFO*>> objects;
};

VLT_ARCHIVE::VLT_ARCHIVE(const char* base_path)
    : m_base_path(base_path ? base_path : ""), m_externals(new EXTERNALS) {
  static std::atomic<uint64_t> counter{0};
  std::random_device rd;
  uint64_t seed = (static_cast<uint64_t>(rd()) << 32) ^ rd();
  seed ^= static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  seed ^= (counter.fetch_add(1) + 1) * 0x9E3779B97F4A7C15ULL;
  m_session = seed ? seed : 1;
}

VLT_ARCHIVE::~VLT_ARCHIVE() { delete m_externals; }

void VLT_ARCHIVE::open(const char* base_path) { m_base_path = base_path ? base_path : ""; }

void VLT_ARCHIVE::close() {}

std::string VLT_BASE_SEGMENT::filename(const VLT_ARCHIVE& archive, const char* segment_name,
                                       const char* extension) {
  std::string name = archive.base_path();
  if (segment_name) name += segment_name;
  name += '.';
  if (extension) name += extension;
  return name;
}

// ---------------------------------------------------------------------------------------
// Segment state

namespace {

// The count that std::uncaught_exceptions() answers for the calling thread: a word of the
// thread's exception globals, laid out by the C++ ABI (the caught exceptions, then the count).
struct EH_GLOBALS {
  void* caught;
  unsigned int uncaught;
};

const unsigned int* uncaught_count() {
  const EH_GLOBALS* g = reinterpret_cast<const EH_GLOBALS*>(abi::__cxa_get_globals());
  if (static_cast<int>(g->uncaught) != std::uncaught_exceptions())
    vlt_internal_error("exception globals of an unknown layout");
  return &g->uncaught;
}

thread_local bool t_discarding = false;
thread_local const VLT_CHUNK_ALLOCATOR* t_discard_in_place = nullptr;

// Marks the thread as discarding for the destructors that a failed read runs.
class DISCARD_SCOPE {
 public:
  explicit DISCARD_SCOPE(const VLT_CHUNK_ALLOCATOR* in_place)
      : m_saved(t_discarding), m_saved_in_place(t_discard_in_place) {
    t_discarding = true;
    t_discard_in_place = in_place;
  }
  ~DISCARD_SCOPE() {
    t_discarding = m_saved;
    t_discard_in_place = m_saved_in_place;
  }
  DISCARD_SCOPE(const DISCARD_SCOPE&) = delete;
  DISCARD_SCOPE& operator=(const DISCARD_SCOPE&) = delete;

 private:
  bool m_saved;
  const VLT_CHUNK_ALLOCATOR* m_saved_in_place;
};

}  // namespace

bool vlt_discarding() { return t_discarding; }

bool vlt_discarding_in_place(const void* object) {
  return t_discarding && t_discard_in_place && t_discard_in_place->owns(object);
}

struct VLT_SEGMENT_STATE {
  // Owner of an object made by a read: another object of the read (its id), the caller (the
  // root, and what the root transfer reads as owned), or nobody yet.
  static constexpr uint32_t NO_OWNER = UINT32_MAX;
  static constexpr uint32_t CALLER = UINT32_MAX - 1;
  // An object's address and class, dense for the references; what the read keeps of its
  // ownership and storage apart.
  struct OBJECT {
    void* object;
    const VLT_THUNK_INFO* record;
  };
  struct MADE {
    uint32_t owner;
    uint32_t top;  // an object above this one on its chain of owners (itself at the top)
    bool in_chunk;
  };

  VLT_BASE_SEGMENT* segment = nullptr;
  bool reading;
  bool side = false;
  VLT_ARCHIVE* archive = nullptr;
  int array_depth = 0;
  bool root_pending = false;
  uint32_t current_owner = CALLER;  // the object whose body is being read
  uint32_t root_object = NO_OWNER;  // reading: the root's id once it is made

  // Objects in creation order; an object's id is its index and bodies follow this order.
  PAGED_ARRAY<OBJECT> objects;
  PAGED_ARRAY<MADE> made;  // reading: one per object
  std::vector<const VLT_THUNK_INFO*> classes;
  std::vector<unsigned char> scratch;

  // Writing.
  OUTBUF out;
  ADDR_MAP identity;
  ADDR_MAP class_index;

  // Reading.
  INBUF in;
  VLT_CHUNK_ALLOCATOR* chunks = nullptr;
  std::vector<std::function<void()>> hooks;

  static constexpr size_t PREFETCH_AHEAD = 8;
  // Reading: tokens up to `scan` have had their back references fetched.
  static constexpr size_t SCAN_AHEAD = 512;
  const unsigned char* scan = nullptr;
  static constexpr size_t RECENT = 512;  // objects whose entries count as at hand
  static constexpr size_t MAX_SCAN_PAUSE = 256;
  size_t scan_pause = 0;  // bodies the last scans paused for
  size_t scan_skip = 0;   // bodies left before the next scan

  explicit VLT_SEGMENT_STATE(bool r) : reading(r) {}

  VLT_ARCHIVE::EXTERNALS* externals() { return archive ? archive->m_externals : nullptr; }

  void prepare_scratch() {
    size_t n = std::max<size_t>(256, vlt_largest_record_size());
    n = (n + 15) & ~static_cast<size_t>(15);
    scratch.assign(n, 0);
  }

  // The root through the caller's transfer, then every body in the order the objects were
  // first met: a body only ever queues further objects, it never reads or writes one.
  bool transfer(const std::function<bool(VLT_BASE_SEGMENT&)>& xfr) {
    prepare_scratch();
    segment->m_uncaught_count = uncaught_count();
    segment->m_uncaught_at_start = std::uncaught_exceptions();
    segment->m_base_addr = scratch.data();
    segment->m_rel_offset = 0;
    root_pending = true;
    current_owner = CALLER;
    bool ok = xfr(*segment);
    root_pending = false;
    for (size_t i = 0; ok && i < objects.size(); ++i) {
      // The bodies ahead are far apart in memory: their first lines are fetched early, and
      // what their references need (written-object slots, read-object entries) a little later.
      if (i + 2 * PREFETCH_AHEAD < objects.size()) {
        const char* ahead = static_cast<const char*>(objects[i + 2 * PREFETCH_AHEAD].object);
        if (reading) {
          __builtin_prefetch(ahead, 1);
          __builtin_prefetch(ahead + 64, 1);
        } else {
          __builtin_prefetch(ahead);
          __builtin_prefetch(ahead + 64);
        }
      }
      if (reading)
        fetch_back_refs_ahead(i);
      else if (i + PREFETCH_AHEAD < objects.size())
        fetch_identities_of(objects[i + PREFETCH_AHEAD]);
      OBJECT o = objects[i];
      current_owner = static_cast<uint32_t>(i);
      set_body_context(o.object);
      o.record->m_serialize(*segment, o.object);
    }
    current_owner = CALLER;
    return ok;
  }

  // Writing: fetches the written-object slots of the words of an object's first lines that may
  // be addresses (a word that is none only costs its check).
  void fetch_identities_of(const OBJECT& o) const {
    const char* p = static_cast<const char*>(o.object);
    size_t words = std::min<size_t>(o.record->size(), 64) / sizeof(void*);
    for (size_t w = 0; w < words; ++w) {
      const void* word;
      std::memcpy(&word, p + w * sizeof(void*), sizeof word);
      if (word) identity.prefetch(word);
    }
  }

  // Reading: runs over the tokens ahead of the cursor and fetches the entries of the objects
  // that their back references name. Only a fetch: damage that misleads it costs nothing else.
  void fetch_back_refs_ahead(size_t body) {
    if (scan_skip) {
      --scan_skip;
      return;
    }
    if (!scan || scan < in.p) scan = in.p;
    if (static_cast<size_t>(scan - in.p) >= SCAN_AHEAD / 2) return;
    size_t far = 0;
    const unsigned char* limit = in.left() > SCAN_AHEAD ? in.p + SCAN_AHEAD : in.end;
    const unsigned char* p = scan;
    const unsigned char* end = in.end;
    auto varint = [&]() {
      uint64_t v = 0;
      for (unsigned shift = 0; p != end && shift < 64; shift += 7) {
        unsigned char b = *p++;
        v |= static_cast<uint64_t>(b & 0x7F) << shift;
        if (!(b & 0x80)) break;
      }
      return v;
    };
    while (p < limit) {
      switch (*p++) {
        case T_REF_BACK: {
          uint64_t id = varint();
          if (id < objects.size()) {
            __builtin_prefetch(&objects[id]);
            far += id + RECENT < body || (id > body + RECENT && id + RECENT < objects.size());
          }
          break;
        }
        case T_BYTES:
        case T_CSTR: {
          uint64_t n = varint();
          p = n < static_cast<size_t>(end - p) ? p + n : end;
          break;
        }
        case T_INT:
        case T_INT64:
        case T_U16:
        case T_COUNT:
        case T_ENUM:
        case T_REF_NEW:
        case T_REF_SIDE:
        case T_ARRAY:
        case T_OBJ_BEGIN: varint(); break;
        default: break;  // tokens without a value
      }
    }
    scan = p;
    // References only to objects near the bodies being read or the ones made last (whose
    // entries are at hand): the scans pause for a growing number of bodies.
    if (far) {
      scan_pause = 0;
    } else {
      scan_pause = std::min<size_t>(scan_pause ? scan_pause * 2 : 1, MAX_SCAN_PAUSE);
      scan_skip = scan_pause;
    }
  }

  void set_body_context(void* object) {
    segment->m_base_addr = scratch.data();
    segment->m_rel_offset = static_cast<int64_t>(reinterpret_cast<intptr_t>(scratch.data()) -
                                                 reinterpret_cast<intptr_t>(object));
    segment->m_element_index = -1;
  }

  // Reading: the class table, complete, for the inline object boundaries.
  void share_class_table() {
    segment->m_classes = classes.data();
    segment->m_class_count = classes.size();
  }

  uint32_t class_of(const VLT_THUNK_INFO* record) {
    VLT_BASE_SEGMENT::RECENT_CLASS& e =
        segment->m_recent_classes[VLT_BASE_SEGMENT::recent_slot(record)];
    if (e.record != record) e = {record, class_index_of(record)};
    return e.index;
  }
  uint32_t class_index_of(const VLT_THUNK_INFO* record) {
    uint32_t next = static_cast<uint32_t>(classes.size());
    uint32_t found = class_index.find_or_insert(record, next);
    if (found != UINT32_MAX) return found;
    classes.push_back(record);
    return next;
  }

  // ----- writing
  // The most derived record of `p` and, in `canon`, the address its identity is kept under.
  static const VLT_THUNK_INFO* resolve(const VLT_THUNK_INFO* record, void* p, void** canon) {
    const VLT_THUNK_INFO* actual = record->m_thunk_info ? record->m_thunk_info(p) : record;
    if (!actual) actual = record;
    *canon = actual->m_this_ptr ? actual->m_this_ptr(p) : p;
    if (actual->is_abstract()) vlt_internal_error("object of an abstract class");
    return actual;
  }

  void write_ref(void* pointer, const VLT_THUNK_INFO* record, bool owned) {
    void* p = *static_cast<void**>(pointer);
    if (!p) {
      out.byte(T_REF_NULL);
      return;
    }
    if (!side) {
      // Identity by the address first: an object met before needs no call of its record.
      uint32_t next = static_cast<uint32_t>(objects.size());
      uint32_t id = identity.find_or_insert(p, next);
      root_pending = false;
      if (id != UINT32_MAX) {
        out.tag_varint(T_REF_BACK, id);
        return;
      }
      void* canon;
      const VLT_THUNK_INFO* actual = resolve(record, p, &canon);
      if (canon != p) {  // met before through another address of the same object
        id = identity.find_or_insert(canon, next);
        if (id != UINT32_MAX) {
          identity.set(p, id);
          out.tag_varint(T_REF_BACK, id);
          return;
        }
      }
      objects.push_back({canon, actual});
      out.tag_varint(T_REF_NEW, class_of(actual));
      return;
    }
    void* canon;
    const VLT_THUNK_INFO* actual = resolve(record, p, &canon);
    VLT_ARCHIVE::EXTERNALS* ext = externals();
    if ((owned || root_pending || array_depth > 0) && (!ext || ext->objects.empty())) {
      // Stored here, met before or not: one probe of the identity map.
      root_pending = false;
      uint32_t next = static_cast<uint32_t>(objects.size());
      uint32_t id = identity.find_or_insert(canon, next);
      if (id != UINT32_MAX) {
        out.tag_varint(T_REF_BACK, id);
        return;
      }
      objects.push_back({canon, actual});
      out.tag_varint(T_REF_NEW, class_of(actual));
      return;
    }
    uint32_t id = identity.find(canon);
    if (id != UINT32_MAX) {
      out.tag_varint(T_REF_BACK, id);
      return;
    }
    bool internal = owned || root_pending || array_depth > 0;
    root_pending = false;
    if (ext) {
      uint32_t e = ext->index.find(canon);
      if (e != UINT32_MAX) {
        if (owned) vlt_internal_error("owned object written as a side reference");
        ext->objects[e].second = actual;
        out.tag_varint(T_REF_SIDE, e);
        return;
      }
    }
    if (!internal) {
      if (!ext) vlt_internal_error("side reference without an archive");
      uint32_t e = static_cast<uint32_t>(ext->objects.size());
      ext->index.set(canon, e);
      ext->objects.push_back({canon, actual});
      out.tag_varint(T_REF_SIDE, e);
      return;
    }
    id = static_cast<uint32_t>(objects.size());
    identity.find_or_insert(canon, id);
    objects.push_back({canon, actual});
    out.tag_varint(T_REF_NEW, class_of(actual));
  }

  // ----- reading
  // An object of class `actual` may stand where `wanted` is declared: the same record, or
  // a polymorphic class of the same family that is-a `wanted`. The family check comes first,
  // so the dynamic check only ever sees polymorphic objects.
  static bool same_family(const VLT_THUNK_INFO* actual, const VLT_THUNK_INFO* wanted) {
    return actual == wanted || (actual->is_polymorphic() && wanted->is_polymorphic() &&
                                wanted->m_is_instance && actual->root() == wanted->root());
  }
  // Whether an object made through `actual` is-a `wanted` depends on the two classes only:
  // the answer is kept per pair, so the dynamic check runs once per pair and read.
  struct IS_A {
    const VLT_THUNK_INFO* actual;
    const VLT_THUNK_INFO* wanted;
    bool answer;
  };
  static constexpr size_t IS_A_SLOTS = 64;
  IS_A is_a[IS_A_SLOTS] = {};
  void check_type(void* object, const VLT_THUNK_INFO* actual, const VLT_THUNK_INFO* wanted) {
    if (actual == wanted) return;
    size_t slot =
        ((reinterpret_cast<uintptr_t>(actual) >> 4) ^ (reinterpret_cast<uintptr_t>(wanted) >> 6)) &
        (IS_A_SLOTS - 1);
    IS_A& e = is_a[slot];
    if (e.actual != actual || e.wanted != wanted)
      e = {actual, wanted, same_family(actual, wanted) && wanted->m_is_instance(object)};
    if (!e.answer) fail("reference to an object of the wrong class");
  }

  static void store(void* pointer, void* object) { *static_cast<void**>(pointer) = object; }

  // The topmost owner above object `id` (path halving keeps the chains short).
  uint32_t top_of(uint32_t id) {
    while (made[id].top != id) {
      uint32_t up = made[id].top;
      made[id].top = made[up].top;
      id = up;
    }
    return id;
  }

  // The reference being read owns object `id`: its owner is the object whose body is being
  // read, or the caller during the root transfer. A second owner, or an owner that the object
  // itself owns through a chain of owners, is damage.
  void take_ownership(uint32_t id) {
    if (made[id].owner != NO_OWNER) fail("object owned twice");
    if (current_owner != CALLER) {
      if (top_of(current_owner) == id) fail("object owned by itself through its owners");
      made[id].top = current_owner;
    }
    made[id].owner = current_owner;
  }

  void read_ref(void* pointer, const VLT_THUNK_INFO* wanted, bool owned) {
    unsigned char tag = in.byte();
    bool was_root = root_pending;
    root_pending = false;
    switch (tag) {
      case T_REF_NULL: *static_cast<void**>(pointer) = nullptr; return;
      case T_REF_BACK: {
        uint64_t id = in.varint(32);
        if (id >= objects.size()) fail("reference to an object not yet met");
        const OBJECT& o = objects[id];
        check_type(o.object, o.record, wanted);
        if (owned) take_ownership(static_cast<uint32_t>(id));
        store(pointer, o.object);
        return;
      }
      case T_REF_NEW: {
        uint64_t c = in.varint(32);
        if (c >= classes.size()) fail("class index out of range");
        const VLT_THUNK_INFO* actual = classes[c];
        if (actual->is_abstract()) fail("object of an abstract class");
        if (!same_family(actual, wanted)) fail("reference to an object of the wrong class");
        if (!actual->m_create || !actual->m_construct) fail("class cannot be created");
        VLT_CHUNK_ALLOCATOR* from = chunks;
        if (owned && current_owner == root_object && segment->m_root_owned_chunks)
          from = segment->m_root_owned_chunks;
        void* mem = actual->m_create(actual, from);
        if (!mem) throw std::bad_alloc();
        bool in_chunk = from && from->owns(mem);
        try {
          actual->m_construct(mem);
        } catch (...) {
          if (!in_chunk) mem_free(mem);
          throw;
        }
        uint32_t id = static_cast<uint32_t>(objects.size());
        made.push_back({NO_OWNER, id, in_chunk});  // first: discard walks `objects`
        objects.push_back({mem, actual});
        if (was_root) root_object = id;
        // The type first: an object of the wrong class never reaches its owner's member, so
        // it must stay unowned for the discard to free it.
        check_type(mem, actual, wanted);
        if (owned || was_root) take_ownership(id);
        store(pointer, mem);
        return;
      }
      case T_REF_SIDE: {
        uint64_t e = in.varint(32);
        VLT_ARCHIVE::EXTERNALS* ext = externals();
        if (!side || !ext || e >= ext->objects.size()) fail("unresolvable side reference");
        if (owned) fail("owned object stored as a side reference");
        auto& entry = ext->objects[e];
        check_type(entry.first, entry.second, wanted);
        *static_cast<void**>(pointer) = entry.first;
        return;
      }
      default: fail("unexpected token, reference expected");
    }
  }

  // An object of a class whose objects always have an owner, made by this read and owned by
  // no reference of it, would outlive everything that frees it.
  void check_owned() const {
    // Every object made is of a class of the table: without such a class there is none.
    if (std::none_of(classes.begin(), classes.end(),
                     [](const VLT_THUNK_INFO* c) { return c->m_always_owned; }))
      return;
    for (size_t i = 0; i < objects.size(); ++i)
      if (made[i].owner == NO_OWNER && objects[i].record->m_always_owned)
        fail("object that nothing owns");
  }

  // Releases what a failed read created, each object exactly once: every object that no
  // other created object owns (the root, what the caller owns, what nothing owns) is
  // destroyed, last made first; an owned object goes with its owner, whose owning member or
  // container holds it exactly once. Destructors run with vlt_discarding() true and follow no
  // reference that does not own.
  void discard_created() {
    DISCARD_SCOPE discarding(reading ? segment->m_root_owned_chunks : nullptr);
    for (size_t i = objects.size(); i-- > 0;) {
      const OBJECT& o = objects[i];
      if (made[i].owner != NO_OWNER && made[i].owner != CALLER) continue;
      if (o.record->m_destruct) o.record->m_destruct(o.object);
      if (!made[i].in_chunk) mem_free(o.object);
    }
    reset();
  }

  void reset() {
    objects.clear();
    made.clear();
    scan = nullptr;
    scan_pause = scan_skip = 0;
    classes.clear();
    hooks.clear();
    out.clear();
    identity.clear();
    class_index.clear();
    if (segment) {
      for (VLT_BASE_SEGMENT::RECENT_CLASS& e : segment->m_recent_classes) e = {nullptr, 0};
      segment->m_classes = nullptr;
      segment->m_class_count = 0;
    }
    array_depth = 0;
    current_owner = CALLER;
    root_object = NO_OWNER;
    for (IS_A& e : is_a) e = IS_A{nullptr, nullptr, false};
  }
};

VLT_SEGMENT_STATE* VLT_IO::new_state(bool reading) { return new VLT_SEGMENT_STATE(reading); }
void VLT_IO::delete_state(VLT_SEGMENT_STATE* state) { delete state; }

// ---------------------------------------------------------------------------------------
// Segment operations

VLT_BASE_SEGMENT::VLT_BASE_SEGMENT(VLT_SEGMENT_STATE* state)
    : m_state(state),
      m_engine_reading(state->reading),
      m_out(&state->out),
      m_in(&state->in),
      m_uncaught_count(uncaught_count()) {
  m_reading = state->reading ? 1 : 0;
  state->segment = this;
}

VLT_BASE_SEGMENT::~VLT_BASE_SEGMENT() {}

void VLT_BASE_SEGMENT::xfr_owned_ptr(void* pointer, const VLT_THUNK_INFO* record) {
  if (m_state->reading)
    m_state->read_ref(pointer, record, true);
  else
    m_state->write_ref(pointer, record, true);
}

void VLT_BASE_SEGMENT::xfr_obj_ref(void* pointer, const VLT_THUNK_INFO* record) {
  if (m_state->reading)
    m_state->read_ref(pointer, record, false);
  else
    m_state->write_ref(pointer, record, false);
}

void VLT_BASE_SEGMENT::xfr_array(void* pointer, const VLT_THUNK_INFO* element, uint32_t count) {
  VLT_SEGMENT_STATE& s = *m_state;
  char* array;
  if (s.reading) {
    unsigned char tag = s.in.byte();
    if (tag == T_ARRAY_NULL) {
      *static_cast<void**>(pointer) = nullptr;
      return;
    }
    if (tag != T_ARRAY) fail("unexpected token, array expected");
    uint64_t n = s.in.varint(32);
    if (n != count) fail("array length differs from its count");
    if (n >= VLT_MAX_COLLECTION_SIZE || n > s.in.left()) fail("array length exceeds the segment");
    if (!element->m_create_array) fail("class cannot be created");
    array = static_cast<char*>(element->m_create_array(element, count, s.chunks));
    if (!array && count) throw std::bad_alloc();
    *static_cast<void**>(pointer) = array;
  } else {
    array = *static_cast<char**>(pointer);
    if (!array) {
      s.out.byte(T_ARRAY_NULL);
      return;
    }
    s.out.tag_varint(T_ARRAY, count);
  }
  ++s.array_depth;
  // Elements of a pointer's size are most often references: a write fetches what they point
  // at, and where the written-object table keeps them, a few elements ahead (a value that is
  // no address only costs its fetch).
  const bool ahead = !s.reading && element->size() == sizeof(void*);
  for (uint32_t i = 0; i < count; ++i) {
    if (ahead && i + VLT_SEGMENT_STATE::PREFETCH_AHEAD < count) {
      void* next;
      std::memcpy(&next, array + (i + VLT_SEGMENT_STATE::PREFETCH_AHEAD) * sizeof(void*),
                  sizeof next);
      if (next) {
        __builtin_prefetch(next);
        s.identity.prefetch(next);
      }
    }
    element->m_serialize(*this, array + i * element->size());
  }
  --s.array_depth;
}

void VLT_BASE_SEGMENT::xfr_u16_rest(uint16_t* value) {
  if (m_state->reading) {
    m_state->in.expect(T_U16, "unexpected token, 16-bit value expected");
    *value = static_cast<uint16_t>(m_state->in.varint(16));
  } else {
    m_state->out.tag_varint(T_U16, *value);
  }
}

void VLT_BASE_SEGMENT::xfr_int_rest(int32_t* value) {
  if (m_state->reading) {
    m_state->in.expect(T_INT, "unexpected token, integer expected");
    *value = static_cast<int32_t>(unzigzag(m_state->in.varint(32)));
  } else {
    m_state->out.tag_varint(T_INT, zigzag(*value));
  }
}

void VLT_BASE_SEGMENT::xfr_int64(int64_t* value) {
  if (m_state->reading) {
    m_state->in.expect(T_INT64, "unexpected token, 64-bit integer expected");
    *value = unzigzag(m_state->in.varint(64));
  } else {
    m_state->out.tag_varint(T_INT64, zigzag(*value));
  }
}

void VLT_BASE_SEGMENT::xfr_bytes(uint32_t length, void* bytes) {
  VLT_SEGMENT_STATE& s = *m_state;
  if (s.reading) {
    s.in.expect(T_BYTES, "unexpected token, bytes expected");
    if (s.in.varint(32) != length) fail("byte length differs from its count");
    if (length > s.in.left()) fail("truncated segment");
    if (length) std::memcpy(bytes, s.in.p, length);
    s.in.p += length;
  } else {
    s.out.tag_varint(T_BYTES, length);
    s.out.raw(bytes, length);
  }
}

void VLT_BASE_SEGMENT::xfr_c_string(char** text) {
  VLT_SEGMENT_STATE& s = *m_state;
  if (s.reading) {
    unsigned char tag = s.in.byte();
    char* result = nullptr;
    if (tag == T_CSTR) {
      uint64_t n = s.in.varint(32);
      if (n >= VLT_MAX_COLLECTION_SIZE || n > s.in.left()) fail("text length exceeds the segment");
      result = static_cast<char*>(mem_alloc(static_cast<size_t>(n) + 1, MEM_UNCATEGORIZED, "VLT"));
      if (n) std::memcpy(result, s.in.p, static_cast<size_t>(n));
      result[n] = 0;
      s.in.p += n;
    } else if (tag != T_CSTR_NULL) {
      fail("unexpected token, text expected");
    }
    if (*text) mem_free(*text);
    *text = result;
  } else if (!*text) {
    s.out.byte(T_CSTR_NULL);
  } else {
    size_t n = std::strlen(*text);
    if (n >= VLT_MAX_COLLECTION_SIZE) vlt_internal_error("size < VLT_MAX_COLLECTION_SIZE");
    s.out.tag_varint(T_CSTR, n);
    s.out.raw(*text, n);
  }
}

void VLT_BASE_SEGMENT::xfr_presence(bool* present) {
  if (m_state->reading) {
    unsigned char tag = m_state->in.byte();
    if (tag != T_ABSENT && tag != T_PRESENT) fail("unexpected token, presence expected");
    *present = tag == T_PRESENT;
  } else {
    m_state->out.byte(*present ? T_PRESENT : T_ABSENT);
  }
}

void VLT_BASE_SEGMENT::xfr_count_rest(uint32_t* count) {
  VLT_SEGMENT_STATE& s = *m_state;
  if (s.reading) {
    s.in.expect(T_COUNT, "unexpected token, count expected");
    uint64_t n = s.in.varint(32);
    if (n >= VLT_MAX_COLLECTION_SIZE) fail("count too large");
    if (n > s.in.left()) fail("count exceeds the segment");
    *count = static_cast<uint32_t>(n);
  } else {
    s.out.tag_varint(T_COUNT, *count);
  }
}

bool VLT_BASE_SEGMENT::xfr_bool(bool value) {
  if (m_state->reading) {
    unsigned char tag = m_state->in.byte();
    if (tag != T_FALSE && tag != T_TRUE) fail("unexpected token, bool expected");
    return tag == T_TRUE;
  }
  m_state->out.byte(value ? T_TRUE : T_FALSE);
  return value;
}

int32_t VLT_BASE_SEGMENT::xfr_enum(int32_t value) {
  if (m_state->reading) {
    m_state->in.expect(T_ENUM, "unexpected token, enumeration expected");
    return static_cast<int32_t>(unzigzag(m_state->in.varint(32)));
  }
  m_state->out.tag_varint(T_ENUM, zigzag(value));
  return value;
}

int32_t VLT_BASE_SEGMENT::xfr_enum(int32_t value, int32_t first, int32_t last) {
  int32_t v = xfr_enum(value);
  if (m_reading && (v < first || v > last)) fail("enumeration value out of range");
  return v;
}

void VLT_BASE_SEGMENT::begin_object_rest(const VLT_THUNK_INFO* record) {
  VLT_SEGMENT_STATE& s = *m_state;
  if (s.reading) {
    s.in.expect(T_OBJ_BEGIN, "unexpected token, object expected");
    uint64_t c = s.in.varint(32);
    if (c >= s.classes.size() || s.classes[c] != record) fail("object of an unexpected class");
  } else {
    s.out.tag_varint(T_OBJ_BEGIN, s.class_of(record));
  }
}

void VLT_BASE_SEGMENT::end_object_rest() {
  if (m_state->reading)
    m_state->in.expect(T_OBJ_END, "unexpected token, object end expected");
  else
    m_state->out.byte(T_OBJ_END);
}

void VLT_BASE_SEGMENT::begin_group() {}
void VLT_BASE_SEGMENT::end_group() {}
void VLT_BASE_SEGMENT::close_keyed(void*, const VLT_THUNK_INFO*) {}

void VLT_BASE_SEGMENT::add_post_read_hook(std::function<void()> hook) {
  if (m_state->reading) m_state->hooks.push_back(std::move(hook));
}

// ---------------------------------------------------------------------------------------
// Whole transfers

namespace {

// The header and class table of a transferred segment whose payload tokens are in s.out: the
// header's payload length and checksum cover the table and the tokens.
void build_head(VLT_SEGMENT_STATE& s, uint64_t session, bool side, OUTBUF& head) {
  head.clear();
  head.reserve_more(HEADER_SIZE);
  unsigned char zero[HEADER_SIZE] = {};
  head.raw(zero, HEADER_SIZE);
  head.varint(s.classes.size());
  for (const VLT_THUNK_INFO* c : s.classes) {
    size_t n = std::strlen(c->key());
    head.varint(n);
    head.raw(c->key(), n);
    unsigned char layout[4];
    put_u32(layout, c->layout_number());
    head.raw(layout, 4);
  }
  size_t table = head.size() - HEADER_SIZE;
  unsigned char* h = head.mutable_data();
  std::memcpy(h, MAGIC, 8);
  put_u32(h + 8, VLT_FORMAT_VERSION);
  put_u32(h + 12, side ? FLAG_SIDE : 0);
  put_u64(h + 16, session);
  put_u64(h + 24, table + s.out.size());
  XXH3_state_t* hash = XXH3_createState();
  if (!hash) throw std::bad_alloc();
  XXH3_64bits_reset_withSeed(hash, XXH3_64bits(h, 32));
  XXH3_64bits_update(hash, h + HEADER_SIZE, table);
  if (s.out.size()) XXH3_64bits_update(hash, s.out.data(), s.out.size());
  put_u64(h + 32, XXH3_64bits_digest(hash));
  XXH3_freeState(hash);
}

}  // namespace

// Transfers the root into s.out and builds the header and class table into `head`; false
// (state reset) when the transfer gives up.
bool VLT_IO::transfer_segment(VLT_SEGMENT_STATE& s, VLT_ARCHIVE* archive, bool side,
                              const std::function<bool(VLT_BASE_SEGMENT&)>& xfr, void* head) {
  s.reset();
  s.archive = archive;
  s.side = side;
  if (!s.transfer(xfr)) {
    s.reset();
    return false;
  }
  build_head(s, side && archive ? archive->m_session : 0, side, *static_cast<OUTBUF*>(head));
  return true;
}

bool VLT_IO::write_buffer(std::vector<unsigned char>& out, VLT_ARCHIVE* archive, bool side,
                          const std::function<bool(VLT_BASE_SEGMENT&)>& xfr,
                          VLT_SEGMENT_STATE* state) {
  VLT_SEGMENT_STATE& s = *state;
  OUTBUF head;
  if (!transfer_segment(s, archive, side, xfr, &head)) return false;
  out.resize(head.size() + s.out.size());
  std::memcpy(out.data(), head.data(), head.size());
  if (s.out.size()) std::memcpy(out.data() + head.size(), s.out.data(), s.out.size());
  s.reset();
  return true;
}

bool VLT_IO::write_segment_file(const std::string& path, VLT_ARCHIVE* archive, bool side,
                                const std::function<bool(VLT_BASE_SEGMENT&)>& xfr,
                                VLT_SEGMENT_STATE* state, bool durable) {
  VLT_SEGMENT_STATE& s = *state;
  OUTBUF head;
  if (!transfer_segment(s, archive, side, xfr, &head)) return false;
  try {
    write_file_parts(path, {{head.data(), head.size()}, {s.out.data(), s.out.size()}}, durable);
  } catch (...) {
    s.reset();
    throw;
  }
  s.reset();
  return true;
}

namespace {

// Validates the header of a segment image; returns the payload cursor.
INBUF check_header(const unsigned char* data, size_t size, bool verify_checksum, uint32_t* flags,
                   uint64_t* session) {
  if (size < HEADER_SIZE) fail("truncated segment header");
  if (std::memcmp(data, MAGIC, 8) != 0) fail("not a segment file (bad magic)");
  if (get_u32(data + 8) != VLT_FORMAT_VERSION) fail("unsupported segment format version");
  *flags = get_u32(data + 12);
  if (*flags & ~FLAG_SIDE) fail("unknown segment flags");
  *session = get_u64(data + 16);
  uint64_t length = get_u64(data + 24);
  if (length > size - HEADER_SIZE) fail("truncated segment");
  if (length < size - HEADER_SIZE) fail("trailing bytes after the segment");
  if (verify_checksum &&
      get_u64(data + 32) != checksum(data, data + HEADER_SIZE, static_cast<size_t>(length)))
    fail("segment checksum mismatch");
  INBUF in;
  in.p = data + HEADER_SIZE;
  in.end = in.p + length;
  return in;
}

}  // namespace

bool VLT_IO::read_buffer(const unsigned char* data, size_t size, VLT_ARCHIVE* archive, bool side,
                         const VLT_READ_OPTIONS& options, VLT_CHUNK_ALLOCATOR* chunks,
                         const std::function<bool(VLT_BASE_SEGMENT&)>& xfr,
                         VLT_SEGMENT_STATE* state) {
  MEM_COUNT_BATCH counting;  // the objects made are counted once, when the read ends
  VLT_SEGMENT_STATE& s = *state;
  s.reset();
  s.archive = archive;
  s.side = side;
  s.chunks = chunks;
  uint32_t flags;
  uint64_t session;
  s.in = check_header(data, size, options.verify_checksum, &flags, &session);
  if (((flags & FLAG_SIDE) != 0) != side) fail("segment of another kind");
  if (side && (!archive || session != archive->m_session)) fail("side segment of another archive");
  try {
    uint64_t n = s.in.varint(32);
    if (n > s.in.left()) fail("class table exceeds the segment");
    for (uint64_t i = 0; i < n; ++i) {
      uint64_t len = s.in.varint(32);
      if (len > MAX_KEY_LENGTH || len > s.in.left()) fail("class name exceeds the segment");
      std::string key(reinterpret_cast<const char*>(s.in.p), static_cast<size_t>(len));
      s.in.p += len;
      if (s.in.left() < 4) fail("truncated segment");
      uint32_t layout = get_u32(s.in.p);
      s.in.p += 4;
      const VLT_THUNK_INFO* record = vlt_find_record(key.c_str());
      if (!record) fail("unknown class in segment");
      if (record->layout_number() != layout) fail("class layout number differs");
      if (std::find(s.classes.begin(), s.classes.end(), record) != s.classes.end())
        fail("class listed twice");
      s.classes.push_back(record);
    }
    s.share_class_table();
    bool ok = s.transfer(xfr);
    if (ok && s.in.p != s.in.end) fail("trailing bytes after the last object");
    if (ok) s.check_owned();
    if (ok)
      for (auto& hook : s.hooks) hook();
    if (!ok) {
      s.discard_created();
      return false;
    }
    s.reset();
    return true;
  } catch (const std::bad_alloc&) {
    s.discard_created();
    throw VLT_DATABASE_EXCEPTION("out of memory while reading a segment");
  } catch (...) {
    s.discard_created();
    throw;
  }
}

// ---------------------------------------------------------------------------------------
// Files

namespace {

// Removes the temporaries "<name>.tmp<pid>_<n>" of `path` that a writer killed before its
// rename left behind: only regular files, only of processes that no longer exist.
void remove_stale_temporaries(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".tmp";
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  const pid_t self = getpid();
  while (struct dirent* e = ::readdir(d)) {
    const char* name = e->d_name;
    if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0) continue;
    const char* p = name + prefix.size();
    uint64_t pid = 0;
    const char* digits = p;
    while (*p >= '0' && *p <= '9' && pid <= 0x7FFFFFFF)
      pid = pid * 10 + static_cast<uint64_t>(*p++ - '0');
    if (p == digits || *p != '_' || pid == 0 || pid > 0x7FFFFFFF) continue;
    const char* serial = ++p;
    while (*p >= '0' && *p <= '9') ++p;
    if (p == serial || *p != 0) continue;
    if (static_cast<pid_t>(pid) == self) continue;
    // A live process (or one we may not signal) keeps its temporary.
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    std::string file = dir + "/" + name;
    struct stat st;
    if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(file.c_str());
  }
  ::closedir(d);
}

}  // namespace

void VLT_IO::write_file(const std::string& path, const std::vector<unsigned char>& bytes,
                        bool durable) {
  write_file_parts(path, {{bytes.data(), bytes.size()}}, durable);
}

void VLT_IO::write_file_parts(const std::string& path, const std::vector<FILE_PART>& parts,
                              bool durable) {
  static std::atomic<unsigned> counter{0};
  // Side segments are named after their own process, so no other writer leaves temporaries.
  if (durable) remove_stale_temporaries(path);
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = path + ".tmp" + std::to_string(getpid()) + "_" + std::to_string(counter.fetch_add(1));
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) fail_io("cannot create", temp, errno);
  }
  if (fd < 0) fail_io("cannot create", temp, EEXIST);
  // The parts go out with one writev each time; a short write resumes where it stopped.
  std::vector<struct iovec> io;
  for (const FILE_PART& part : parts)
    if (part.size) io.push_back({const_cast<unsigned char*>(part.data), part.size});
  size_t first = 0;
  while (first < io.size()) {
    int n = static_cast<int>(std::min<size_t>(io.size() - first, 1024));
    ssize_t w = ::writev(fd, io.data() + first, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      int e = w < 0 ? errno : EIO;
      ::close(fd);
      ::unlink(temp.c_str());
      fail_io("cannot write", temp, e);
    }
    size_t done = static_cast<size_t>(w);
    while (first < io.size() && done >= io[first].iov_len) done -= io[first++].iov_len;
    if (first < io.size()) {
      io[first].iov_base = static_cast<char*>(io[first].iov_base) + done;
      io[first].iov_len -= done;
    }
  }
  if (durable && ::fsync(fd) != 0) {
    int e = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    fail_io("cannot sync", temp, e);
  }
  if (::close(fd) != 0) {
    int e = errno;
    ::unlink(temp.c_str());
    fail_io("cannot close", temp, e);
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    int e = errno;
    ::unlink(temp.c_str());
    fail_io("cannot replace", path, e);
  }
  if (!durable) return;
  std::string dir = ".";
  size_t slash = path.rfind('/');
  if (slash != std::string::npos) dir = slash == 0 ? "/" : path.substr(0, slash);
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

void vlt_io_error(const char* what, const std::string& path, int error) {
  fail_io(what, path, error);
}

int vlt_read_fd(int fd, std::vector<unsigned char>& bytes) {
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return errno ? errno : EINVAL;
  if (static_cast<uint64_t>(st.st_size) > SIZE_MAX / 2) return EFBIG;
  bytes.resize(static_cast<size_t>(st.st_size));
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t r = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return errno;
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  bytes.resize(done);
  return 0;
}

void VLT_IO::read_file(const std::string& path, std::vector<unsigned char>& bytes) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail_io("cannot open", path, errno);
  int e = vlt_read_fd(fd, bytes);
  ::close(fd);
  if (e) fail_io("cannot read", path, e);
}

int vlt_overwrite_fd(int fd, const std::vector<unsigned char>& bytes, bool created) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t w = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return w < 0 ? errno : EIO;
    done += static_cast<size_t>(w);
  }
  struct stat st;
  if (!created && (::fstat(fd, &st) != 0 || (static_cast<uint64_t>(st.st_size) > done &&
                                             ::ftruncate(fd, static_cast<off_t>(done)) != 0)))
    return errno;
  return 0;
}

void vlt_overwrite_file(const std::string& path, const std::vector<unsigned char>& bytes) {
  bool created = false;
  int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    created = fd >= 0;
  }
  if (fd < 0) fail_io("cannot open", path, errno);
  int e = vlt_overwrite_fd(fd, bytes, created);
  const char* what = "cannot write";
  if (::close(fd) != 0 && !e) {
    e = errno;
    what = "cannot close";
  }
  if (e) {
    if (created) ::unlink(path.c_str());
    fail_io(what, path, e);
  }
}

// ---------------------------------------------------------------------------------------
// Tools

void vlt_seal_buffer(std::vector<unsigned char>& bytes) {
  if (bytes.size() < HEADER_SIZE) return;
  size_t payload = bytes.size() - HEADER_SIZE;
  put_u64(bytes.data() + 24, payload);
  put_u64(bytes.data() + 32, checksum(bytes.data(), bytes.data() + HEADER_SIZE, payload));
}

std::string vlt_dump_buffer(const void* data, size_t size) {
  const unsigned char* d = static_cast<const unsigned char*>(data);
  std::string text;
  char line[160];
  try {
    uint32_t flags;
    uint64_t session;
    INBUF in = check_header(d, size, true, &flags, &session);
    std::snprintf(line, sizeof line, "segment version %u, %s, payload %llu bytes\n",
                  VLT_FORMAT_VERSION, (flags & FLAG_SIDE) ? "side segment" : "whole segment",
                  static_cast<unsigned long long>(in.left()));
    text += line;
    uint64_t n = in.varint(32);
    if (n > in.left()) fail("class table exceeds the segment");
    std::vector<std::string> keys;
    for (uint64_t i = 0; i < n; ++i) {
      uint64_t len = in.varint(32);
      if (len > MAX_KEY_LENGTH || len > in.left()) fail("class name exceeds the segment");
      keys.emplace_back(reinterpret_cast<const char*>(in.p), static_cast<size_t>(len));
      in.p += len;
      if (in.left() < 4) fail("truncated segment");
      uint32_t layout = get_u32(in.p);
      in.p += 4;
      const VLT_THUNK_INFO* r = vlt_find_record(keys.back().c_str());
      std::snprintf(line, sizeof line, "class %llu: layout 0x%08X%s ",
                    static_cast<unsigned long long>(i), layout,
                    r ? (r->layout_number() == layout ? "" : " (registered layout differs)")
                      : " (not registered)");
      text += line + keys.back() + "\n";
    }
    uint64_t objects = 0;
    int depth = 0;
    auto cls = [&](uint64_t c) { return c < keys.size() ? keys[c] : std::string("?"); };
    while (in.p != in.end) {
      size_t at = static_cast<size_t>(in.p - d);
      unsigned char tag = in.byte();
      std::string item;
      switch (tag) {
        case T_INT: item = "int " + std::to_string(unzigzag(in.varint(32))); break;
        case T_INT64: item = "int64 " + std::to_string(unzigzag(in.varint(64))); break;
        case T_U16: item = "u16 " + std::to_string(in.varint(16)); break;
        case T_COUNT: item = "count " + std::to_string(in.varint(32)); break;
        case T_FALSE: item = "bool false"; break;
        case T_TRUE: item = "bool true"; break;
        case T_ABSENT: item = "absent"; break;
        case T_PRESENT: item = "present"; break;
        case T_ENUM: item = "enum " + std::to_string(unzigzag(in.varint(32))); break;
        case T_BYTES:
        case T_CSTR: {
          uint64_t len = in.varint(32);
          if (len > in.left()) fail("truncated segment");
          std::string s(reinterpret_cast<const char*>(in.p), static_cast<size_t>(len));
          in.p += len;
          for (char& c : s)
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
              c = '.';
          item = std::string(tag == T_BYTES ? "bytes" : "text") + " \"" + s + "\"";
          break;
        }
        case T_CSTR_NULL: item = "text null"; break;
        case T_REF_NULL: item = "ref null"; break;
        case T_REF_BACK: item = "ref #" + std::to_string(in.varint(32)); break;
        case T_REF_NEW:
          item = "ref new #" + std::to_string(objects++) + " " + cls(in.varint(32));
          break;
        case T_REF_SIDE: item = "ref side " + std::to_string(in.varint(32)); break;
        case T_ARRAY_NULL: item = "array null"; break;
        case T_ARRAY: item = "array " + std::to_string(in.varint(32)); break;
        case T_OBJ_BEGIN: item = "begin " + cls(in.varint(32)); break;
        case T_OBJ_END: item = "end"; break;
        default: fail("unknown token");
      }
      if (tag == T_OBJ_END && depth > 0) --depth;
      std::snprintf(line, sizeof line, "%8zu ", at);
      text += line + std::string(static_cast<size_t>(depth) * 2, ' ') + item + "\n";
      if (tag == T_OBJ_BEGIN) ++depth;
    }
  } catch (const VLT_DATABASE_EXCEPTION& e) {
    text += std::string("error: ") + e.what() + "\n";
  }
  return text;
}

std::string vlt_dump_file(const char* path) {
  std::vector<unsigned char> bytes;
  try {
    VLT_IO::read_file(path ? path : "", bytes);
  } catch (const VLT_DATABASE_EXCEPTION& e) {
    return std::string("error: ") + e.what() + "\n";
  }
  return vlt_dump_buffer(bytes.data(), bytes.size());
}
