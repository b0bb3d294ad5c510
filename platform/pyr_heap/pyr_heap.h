// Memory library layer: categories, tracked allocation, the STL allocator, segments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <string>

typedef int MEM_CATEGORY_ID;

// Category 0 counts allocations made before any category exists.
constexpr MEM_CATEGORY_ID MEM_UNCATEGORIZED = 0;
constexpr int MEM_MAX_CATEGORIES = 64;

struct MEM_TOTALS {
  uint64_t allocations = 0;  // calls to mem_alloc
  uint64_t frees = 0;        // calls to mem_free
  uint64_t live_bytes = 0;   // requested bytes currently allocated
  uint64_t peak_bytes = 0;   // high-water mark of live_bytes
  uint64_t total_bytes = 0;  // requested bytes over the process's life
};

// A named memory category, alive as long as the object. Construction of a name that is
// already registered shares its id.
class MEM_INITIALIZER {
 public:
  explicit MEM_INITIALIZER(const char* name);
  ~MEM_INITIALIZER();
  MEM_INITIALIZER(const MEM_INITIALIZER&) = delete;
  MEM_INITIALIZER& operator=(const MEM_INITIALIZER&) = delete;
  MEM_CATEGORY_ID id() const { return m_id; }

 private:
  MEM_CATEGORY_ID m_id;
};

// The id of a live category of that name, or -1.
MEM_CATEGORY_ID mem_find_category(const char* name);
const char* mem_category_name(MEM_CATEGORY_ID id);

// Tracked allocation: throws std::bad_alloc when the system has no memory.
void* mem_alloc(size_t size, MEM_CATEGORY_ID category, const char* tracker = nullptr);
void mem_free(void* p) noexcept;

// Has the C library merge the small blocks freed so far, which it otherwise leaves until a
// large request: a long run of frees that calls it now and then merges its blocks while they
// are still in the cache. Frees and counts nothing.
void mem_merge_freed() noexcept;

MEM_TOTALS mem_get_totals(MEM_CATEGORY_ID category);
MEM_TOTALS mem_get_process_totals();

// While one is alive on a thread, that thread's tracked allocations and frees are counted
// when the outermost one ends (one update of each category used) instead of one by one.
// Totals read meanwhile lag behind; blocks stay individually freeable with mem_free.
class MEM_COUNT_BATCH {
 public:
  MEM_COUNT_BATCH();
  ~MEM_COUNT_BATCH();
  MEM_COUNT_BATCH(const MEM_COUNT_BATCH&) = delete;
  MEM_COUNT_BATCH& operator=(const MEM_COUNT_BATCH&) = delete;

  struct COUNTS {
    uint64_t allocations = 0;
    uint64_t frees = 0;
    uint64_t alloc_bytes = 0;
    int64_t net = 0;       // bytes allocated less bytes freed
    int64_t peak_net = 0;  // highest value of net
  };

 private:
  bool m_active;
  uint64_t m_used = 0;  // categories counted, one bit each
  COUNTS m_counts[MEM_MAX_CATEGORIES];
  COUNTS m_process;
  friend void* mem_alloc(size_t, MEM_CATEGORY_ID, const char*);
  friend void mem_free(void*) noexcept;
};

// A memory segment names a group of objects belonging to one database. Allocation in a
// segment is tracked under the segment's category.
class MEM_SEGMENT {
 public:
  // Segments are numbered from 1 as they are made; the default segment is 0.
  MEM_SEGMENT(const char* name, MEM_CATEGORY_ID category);
  const std::string& name() const { return m_name; }
  uint32_t id() const { return m_id; }
  MEM_CATEGORY_ID category() const { return m_category; }
  void* alloc(size_t size) { return mem_alloc(size, m_category, m_name.c_str()); }
  void free(void* p) noexcept { mem_free(p); }

 private:
  friend class MEM_MANAGER;
  struct DEFAULT_TAG {};
  MEM_SEGMENT(DEFAULT_TAG);

  std::string m_name;
  MEM_CATEGORY_ID m_category;
  uint32_t m_id;
};

class MEM_MANAGER {
 public:
  static MEM_SEGMENT* get_default_segment();
};

// STL allocator over tracked allocation. CAT is a tag type with a static id() that gives
// the category to count under.
struct MEM_DEFAULT_CATEGORY {
  static MEM_CATEGORY_ID id() { return MEM_UNCATEGORIZED; }
};

template <class T, class CAT = MEM_DEFAULT_CATEGORY>
class MEM_STL_ALLOCATOR {
 public:
  typedef T value_type;
  template <class U>
  struct rebind {
    typedef MEM_STL_ALLOCATOR<U, CAT> other;
  };
  MEM_STL_ALLOCATOR() noexcept = default;
  template <class U>
  MEM_STL_ALLOCATOR(const MEM_STL_ALLOCATOR<U, CAT>&)
  noexcept {}
  T* allocate(size_t n) {
    if (n > std::numeric_limits<size_t>::max() / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(mem_alloc(n * sizeof(T), CAT::id(), "MEM_STL_ALLOCATOR"));
  }
  void deallocate(T* p, size_t) noexcept { mem_free(p); }
  template <class U>
  bool operator==(const MEM_STL_ALLOCATOR<U, CAT>&) const noexcept {
    return true;
  }
  template <class U>
  bool operator!=(const MEM_STL_ALLOCATOR<U, CAT>&) const noexcept {
    return false;
  }
};

// Class-level operators routing a class's new/delete (single and array) through tracked
// allocation under a category expression.
#define MEM_CLASS_OPERATORS(CATEGORY_EXPR)                                                  \
  static void* operator new(size_t n) { return mem_alloc(n, (CATEGORY_EXPR), __FILE__); }   \
  static void* operator new[](size_t n) { return mem_alloc(n, (CATEGORY_EXPR), __FILE__); } \
  static void* operator new(size_t, void* where) noexcept { return where; }                 \
  static void operator delete(void* p) noexcept { mem_free(p); }                            \
  static void operator delete[](void* p) noexcept { mem_free(p); }                          \
  static void operator delete(void*, void*) noexcept {}
