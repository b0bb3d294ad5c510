// Checks that a read runs after its last body, when every object it made is complete. Each
// stored class adds its own checks from its serializer; they run in three phases, so a check
// can rely on the earlier phases of every other object: first each object's own fields and
// lists, then the links between objects, then the counts of those links. A failed check is a
// read error.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "lodepersist/lodepersist.h"

class VYR_SECTION;
class VYR_SECTION_COL;
class VYR_SECTIONS_COL;
class VYR_CLOCK_COL;
class VYR_OPTION;
class VYR_OPTION_TARGET;
class VYR_CLIQUE_TYPE_OPTION;
class VYR_MEMBER_OF_OPTION;
class VYR_SUBCLIQUE_OF_OPTION;
class VYR_ASSIGNMENT;
class VYR_ASGN_CONTAINER;
class VYR_ASSIGNMENT_TARGET;
class VYR_ASGN_INFO_MGR;
class VYR_ASGN_INFO_STR_TBL;

class VYR_READ_CHECKS {
 public:
  enum PHASE { OWN, LINKS, COUNTS, PHASES };
  // What a count counts: the objects that point at a holder through one kind of link.
  enum LINK {
    SECTION_OF_ASGN,
    ATTACHMENT_OF_ASGN,
    APPLICATION_OF_ASGN,
    TARGET_OF_OPTION,
    SOURCE_OF_OPTION,
    ASGN_OF_OPTION,
    CLIQUE_OF_MEMBER,
    CLIQUE_OF_SUBCLIQUE,
    LINKS_COUNT,
  };
  template <class T>
  using CHECK = void (*)(T* object, VYR_READ_CHECKS& checks);

  // The checks of the read that the segment is doing (made by the first call of the read).
  static VYR_READ_CHECKS& of(VLT_BASE_SEGMENT& segment);

  template <class T, CHECK<T> F>
  void add(PHASE phase, T* object) {
    m_checks[phase].push_back(
        {object, [](void* o, VYR_READ_CHECKS& c) { F(static_cast<T*>(o), c); }});
  }

  // Per holder (LINKS phase counts, COUNTS phase compares): for links to holders that may lie
  // outside the read, whose own checks then never compare.
  size_t& count(const void* holder, LINK link) { return m_counts.at(holder, link); }
  void expect_count(const void* holder, LINK link, size_t entries, const char* error) {
    if (m_counts.count_of(holder, link) != entries) fail(error);
  }
  // Every entry from b to e names the holder through `back`, and as many objects name it.
  template <class IT, class BACK>
  void expect_linked(IT b, IT e, const void* holder, LINK link, BACK back, const char* other_error,
                     const char* missing_error) {
    size_t entries = 0;
    for (; b != e; ++b, ++entries)
      if (back(*b) != holder) fail(other_error);
    expect_count(holder, link, entries, missing_error);
  }
  // Over the whole read: for links whose holders are always read with the object. The
  // holders have checked that each entry they list names them and is listed once, so equal
  // totals mean every object naming a holder is listed by it.
  void link_total(LINK link) { ++m_linked[link]; }
  void held_total(LINK link, size_t entries, const char* error) {
    m_held[link] += entries;
    m_total_error[link] = error;
  }
  // A key that one object may hold in the read: a second holder is the error.
  void claim(const void* owner, uint32_t key, const char* error) {
    m_claims.emplace_back(owner, key, error);
  }

  [[noreturn]] static void fail(const char* error) { throw VLT_DATABASE_EXCEPTION(error); }

  // No null entry and no entry twice.
  template <class RANGE>
  static void check_entries(const RANGE& range, const char* null_error, const char* twice_error) {
    check_entries(range.begin(), range.end(), null_error, twice_error);
  }
  template <class IT>
  static void check_entries(IT b, IT e, const char* null_error, const char* twice_error) {
    if (b == e) return;
    if (!*b) fail(null_error);
    auto second = b;
    if (++second == e) return;
    std::vector<const void*> seen;
    for (auto it = b; it != e; ++it) {
      if (!*it) fail(null_error);
      seen.push_back(*it);
    }
    std::sort(seen.begin(), seen.end());
    if (std::adjacent_find(seen.begin(), seen.end()) != seen.end()) fail(twice_error);
  }

  void run();

 private:
  struct ENTRY {
    void* object;
    void (*check)(void* object, VYR_READ_CHECKS& checks);
  };
  // The checks of a phase in blocks that never move: a large read adds millions.
  class ENTRY_LIST {
   public:
    void push_back(const ENTRY& e) {
      if (m_size % BLOCK == 0) m_blocks.emplace_back(new ENTRY[BLOCK]);
      m_blocks.back()[m_size % BLOCK] = e;
      ++m_size;
    }
    // The objects checked lie far apart: each is fetched a few checks ahead.
    template <class F>
    void for_each(F f) const {
      for (size_t i = 0; i < m_size; ++i) {
        if (i + AHEAD < m_size)
          __builtin_prefetch(m_blocks[(i + AHEAD) / BLOCK][(i + AHEAD) % BLOCK].object);
        f(m_blocks[i / BLOCK][i % BLOCK]);
      }
    }

   private:
    static constexpr size_t BLOCK = 4096;
    static constexpr size_t AHEAD = 8;
    std::vector<std::unique_ptr<ENTRY[]>> m_blocks;
    size_t m_size = 0;
  };
  // Counts by (holder, link) in one open-addressing table; a holder never counted has 0.
  class COUNT_TABLE {
   public:
    size_t& at(const void* holder, uint32_t link) {
      if ((m_used + 1) * 2 > m_slots.size()) grow();
      SLOT* s = probe(holder, link);
      if (!s->holder) {
        s->holder = holder;
        s->link = link;
        ++m_used;
      }
      return s->count;
    }
    size_t count_of(const void* holder, uint32_t link) const {
      if (m_used == 0) return 0;
      const SLOT* s = const_cast<COUNT_TABLE*>(this)->probe(holder, link);
      return s->holder ? s->count : 0;
    }

   private:
    struct SLOT {
      const void* holder = nullptr;
      uint32_t link = 0;
      size_t count = 0;
    };
    // The slot of the key, or the empty slot where it would go.
    SLOT* probe(const void* holder, uint32_t link) {
      uint64_t h = (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(holder)) ^ link) *
                   0x9E3779B97F4A7C15ULL;
      size_t mask = m_slots.size() - 1;
      for (size_t i = static_cast<size_t>(h >> 32) & mask;; i = (i + 1) & mask) {
        SLOT& s = m_slots[i];
        if (!s.holder || (s.holder == holder && s.link == link)) return &s;
      }
    }
    void grow() {
      std::vector<SLOT> old(m_slots.empty() ? 64 : m_slots.size() * 2);
      old.swap(m_slots);
      for (const SLOT& s : old)
        if (s.holder) *probe(s.holder, s.link) = s;
    }
    std::vector<SLOT> m_slots;
    size_t m_used = 0;
  };
  ENTRY_LIST m_checks[PHASES];
  COUNT_TABLE m_counts;
  size_t m_linked[LINKS_COUNT] = {};
  size_t m_held[LINKS_COUNT] = {};
  const char* m_total_error[LINKS_COUNT] = {};
  std::vector<std::tuple<const void*, uint32_t, const char*>> m_claims;
};

// The checks of each stored class, added by its serializer when it reads (defined with the
// class).
void vyr_check_read(VLT_BASE_SEGMENT& s, VYR_SECTION* section);
void vyr_check_read(VLT_BASE_SEGMENT& s, VYR_SECTION_COL* col);
void vyr_check_read(VLT_BASE_SEGMENT& s, VYR_SECTIONS_COL* cols);
void vyr_check_read(VLT_BASE_SEGMENT& s, VYR_CLOCK_COL* clocks);
void vyr_check_read(VLT_BASE_SEGMENT& s, VYR_OPTION_TARGET* target);
void vyr_check_read(VLT_BASE_SEGMENT& s, VYR_OPTION* option);
void vyr_check_read(VLT_BASE_SEGMENT& s, VYR_CLIQUE_TYPE_OPTION* clique);
void vyr_check_read(VLT_BASE_SEGMENT& s, VYR_MEMBER_OF_OPTION* member);
void vyr_check_read(VLT_BASE_SEGMENT& s, VYR_SUBCLIQUE_OF_OPTION* subclique);
void vyr_check_read(VLT_BASE_SEGMENT& s, VYR_ASSIGNMENT* asgn);
void vyr_check_read(VLT_BASE_SEGMENT& s, VYR_ASGN_CONTAINER* container);
void vyr_check_read(VLT_BASE_SEGMENT& s, VYR_ASSIGNMENT_TARGET* target);
void vyr_check_read(VLT_BASE_SEGMENT& s, VYR_ASGN_INFO_MGR* mgr);
void vyr_check_read(VLT_BASE_SEGMENT& s, VYR_ASGN_INFO_STR_TBL* strings);
