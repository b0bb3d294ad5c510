// Hash tables of the template library:
//   ZRK_HASH         chained table whose nodes keep their hash (61 buckets at first);
//   ZRK_HASH_LITE    singly linked table whose nodes come from a memory pool;
//   ZRK_HASH_SET, ZRK_HASH_SET_LITE  the sets over them.
// Key operations (OPS) give a 32-bit hash and an equality; the bucket is hash mod bucket count.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <type_traits>

#include "pyr_tmpl/zrk_hash_growth.h"
#include "vyr_assert.h"
#include "vyr_mem_sys.h"
#include "zrk_mem_pool.h"

// Integer and enumeration keys hash to their value (wider integers fold their halves).
template <class K>
struct ZRK_INTEGER_OPS {
  static uint32_t hash(const K& key) {
    uint64_t v = uint64_t(key);
    return sizeof(K) > 4 ? uint32_t(v ^ (v >> 32)) : uint32_t(v);
  }
  static bool equal(const K& a, const K& b) { return a == b; }
};

// Pointer keys: (high 32 bits >> 1) XOR (low 32 bits * 2).
template <class K>
struct ZRK_POINTER_OPS {
  static uint32_t hash(const K& key) {
    uint64_t v = uint64_t(reinterpret_cast<uintptr_t>(key));
    return (uint32_t(v >> 32) >> 1) ^ (uint32_t(v) * 2u);
  }
  static bool equal(const K& a, const K& b) { return a == b; }
};

// Equality of n bytes: a few word loads, which may overlap, up to 32 bytes.
inline bool zrk_bytes_equal(const char* a, const char* b, size_t n) {
  auto word = [](const char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
  };
  if (n >= 8 && n <= 32) {
    uint64_t diff = word(a) ^ word(b);
    if (n > 16) diff |= word(a + 8) ^ word(b + 8);
    if (n > 24) diff |= word(a + 16) ^ word(b + 16);
    return (diff | (word(a + n - 8) ^ word(b + n - 8))) == 0;
  }
  if (n > 32) return std::memcmp(a, b, n) == 0;
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// String keys: h = h XOR ((h << 5) + (h >> 2) + c) over the signed bytes; equal when the
// lengths and the bytes are equal.
struct ZRK_STL_STRING_OPS {
  static uint32_t step(uint32_t h, char c) {
    return h ^ ((h << 5) + ((h >> 2) + uint32_t(int32_t(static_cast<signed char>(c)))));
  }
  // The same step on h held zero-extended in 64 bits: (h << 5) + (h >> 2) + c is the low 32 bits
  // of (129 * h + 4 * c) >> 2, one multiply in place of two shifts and an add (129 * h + 4 * c
  // is at least -512, and a negative one wraps to a value with the same low bits after the shift).
  // Fewer instructions per byte let more lookups that wait for memory be in flight at once.
  static uint64_t step_wide(uint64_t h, char ch) {
#if defined(__x86_64__) && defined(__GNUC__)
    // In assembly: the compiler would turn the multiply back into a shift and an add.
    int64_t c = static_cast<signed char>(ch);
    uint64_t y;
    asm("imul $129, %[h], %[y]\n\t"
        "lea (%[y],%[c],4), %[y]\n\t"
        "shr $2, %[y]\n\t"
        "xor %k[y], %k[h]"
        : [h] "+r"(h), [y] "=&r"(y)
        : [c] "r"(c)
        : "cc");
    return h;
#else
    return step(uint32_t(h), ch);
#endif
  }
  // The first step from 0 gives the byte itself; then eight, four, two and one bytes a round.
  static uint32_t hash_bytes(const char* s, size_t n) {
    if (n == 0) return 0;
    uint64_t h = uint32_t(int32_t(static_cast<signed char>(s[0])));
    const char* p = s + 1;
    size_t left = n - 1;
    for (; left >= 8; left -= 8, p += 8) {
      for (int k = 0; k < 8; ++k) h = step_wide(h, p[k]);
    }
    if (left & 4) {
      for (int k = 0; k < 4; ++k) h = step_wide(h, p[k]);
      p += 4;
    }
    if (left & 2) {
      h = step_wide(step_wide(h, p[0]), p[1]);
      p += 2;
    }
    if (left & 1) h = step_wide(h, p[0]);
    return uint32_t(h);
  }
  template <class S>
  static uint32_t hash(const S& key) {
    return hash_bytes(key.data(), key.size());
  }
  template <class S>
  static bool equal(const S& a, const S& b) {
    return a.size() == b.size() && zrk_bytes_equal(a.data(), b.data(), a.size());
  }
};

template <class K>
using ZRK_DEFAULT_OPS = typename std::conditional<
    std::is_pointer<K>::value, ZRK_POINTER_OPS<K>,
    typename std::conditional<std::is_integral<K>::value || std::is_enum<K>::value,
                              ZRK_INTEGER_OPS<K>, ZRK_STL_STRING_OPS>::type>::type;

struct ZRK_EMPTY_VALUE {};

constexpr uint32_t ZRK_HASH_INITIAL_BUCKETS = 61;

// Bucket arrays and chains shared by the tables. NODE has m_key and m_next.
struct ZRK_HASH_CHAINS {
  template <class NODE>
  static NODE** alloc(uint32_t count) {
    NODE** buckets = static_cast<NODE**>(vyr_mem_alloc(size_t(count) * sizeof(NODE*)));
    std::memset(buckets, 0, size_t(count) * sizeof(NODE*));
    return buckets;
  }
  template <class OPS, class NODE, class K>
  static NODE* find(NODE* head, const K& key) {
    for (NODE* n = head; n != nullptr; n = n->m_next) {
      if (OPS::equal(n->m_key, key)) return n;
    }
    return nullptr;
  }
  // Whether no two keys can share both a bucket of `old_count` and one of `count` buckets:
  // true for keys whose hash is their value (integers of up to 32 bits) when the two counts
  // have a common multiple of 2^32 or more, so that two such hashes only agree in both when
  // they are equal.
  template <class K, class OPS>
  static bool buckets_tell_apart(uint32_t old_count, uint32_t count) {
    if (!std::is_same<OPS, ZRK_INTEGER_OPS<K>>::value || sizeof(K) > 4) return false;
    uint64_t a = old_count, b = count;
    while (b != 0) {
      uint64_t r = a % b;
      a = b;
      b = r;
    }
    return uint64_t(old_count) / a * count > UINT32_MAX;
  }
  // The first non-empty bucket at or after `from`, or count.
  template <class NODE>
  static uint32_t first_used(NODE* const* buckets, uint32_t count, uint32_t from) {
    while (from < count && buckets[from] == nullptr) ++from;
    return from;
  }
  // Moves every node, old bucket by old bucket and each chain from its head, to the head of
  // its new chain (chains come out reversed), and frees the old array; `bucket(n)` gives a
  // node's new bucket. The moves are pipelined so that the memory of many moves is in flight
  // at once: the head of the bucket 2 * AHEAD on is fetched, the second node of the bucket
  // AHEAD on, then each chain is walked, its nodes' new buckets are fetched and the moves
  // queued; a move is done LAG moves after it was queued, in the order queued.
  template <class NODE, class BUCKET>
  static void move_all(NODE** old, uint32_t old_count, NODE** fresh, BUCKET bucket) {
    constexpr uint32_t AHEAD = 32, LAG = 64, RING = 2 * LAG;
    NODE* ring_node[RING];
    uint32_t ring_bucket[RING];
    uint32_t queued = 0, done = 0;
    auto move = [&](uint32_t slot) {
      NODE* n = ring_node[slot];
      NODE*& head = fresh[ring_bucket[slot]];
      n->m_next = head;
      head = n;
    };
    for (uint32_t b = 0; b < old_count; ++b) {
      if (b + 2 * AHEAD < old_count && old[b + 2 * AHEAD] != nullptr)
        __builtin_prefetch(old[b + 2 * AHEAD]);
      if (b + AHEAD < old_count && old[b + AHEAD] != nullptr) {
        NODE* second = old[b + AHEAD]->m_next;
        if (second != nullptr) __builtin_prefetch(second);
      }
      for (NODE* n = old[b]; n != nullptr;) {
        uint32_t to = bucket(n);
        __builtin_prefetch(&fresh[to], 1);
        if (queued - done == RING) move(done++ % RING);
        ring_node[queued % RING] = n;
        ring_bucket[queued % RING] = to;
        ++queued;
        n = n->m_next;
      }
      while (queued - done > LAG) move(done++ % RING);
    }
    while (done != queued) move(done++ % RING);
    vyr_mem_free(old);
  }
};

// Nodes of a table: erased ones from a free list, others from the table's pool. NODE has
// m_next, which links the free list.
template <class NODE>
class ZRK_HASH_NODE_SOURCE {
 public:
  explicit ZRK_HASH_NODE_SOURCE(const ZRK_MEM_POOL_PARAMS& params) : m_pool(params) {}
  void* take() {
    if (m_free == nullptr) return m_pool.allocate(sizeof(NODE));
    NODE* n = m_free;
    m_free = n->m_next;
    return n;
  }
  // Destroys a node and keeps its memory for the next take.
  void give(NODE* n) {
    n->~NODE();
    n->m_next = m_free;
    m_free = n;
  }
  // Frees every node's memory (the nodes are destroyed already).
  void reset() {
    m_pool.destroy();
    m_free = nullptr;
  }

  // Moves every node of a table of `count` nodes from `old` to its new chain, as
  // ZRK_HASH_CHAINS::move_all does; in memory order when every node handed out is live and
  // either `distinct` says that no two nodes share both their old and their new bucket or
  // `with_ties` asks for it all the same: for tables whose nodes give their buckets without
  // hashing again and whose keys, unlike integers, may tie in large tables too.
  template <class BUCKET, class OLD_BUCKET>
  void move_all(bool distinct, bool with_ties, uint32_t count, NODE** old, uint32_t old_count,
                NODE** fresh, uint32_t fresh_count, BUCKET bucket, OLD_BUCKET old_bucket) const {
    bool moved =
        distinct ? move_in_memory_order<false>(count, old, fresh, fresh_count, bucket, old_bucket)
                 : with_ties && move_in_memory_order<true>(count, old, fresh, fresh_count, bucket,
                                                           old_bucket);
    if (!moved) ZRK_HASH_CHAINS::move_all(old, old_count, fresh, bucket);
  }

 private:
  // Where the nodes of a table that may have ties are, and their old chains: `next` holds each
  // node's old link, `rank` its place in its old chain (counted once a tie needs it), both by
  // the node's number in memory order.
  struct OLD_LINKS {
    struct BLOCK {
      const char* first;
      uint32_t n;
      uint32_t base;  // the number of the block's first node
    };
    BLOCK* blocks = nullptr;
    uint32_t block_count = 0;
    NODE** next = nullptr;
    uint32_t* rank = nullptr;

    uint32_t number(const NODE* node) const {
      const char* p = reinterpret_cast<const char*>(node);
      uint32_t lo = 0, hi = block_count;  // the last block that starts at or before p
      while (hi - lo > 1) {
        uint32_t mid = (lo + hi) / 2;
        if (blocks[mid].first <= p) {
          lo = mid;
        } else {
          hi = mid;
        }
      }
      return blocks[lo].base + uint32_t(size_t(p - blocks[lo].first) / STRIDE);
    }
    // The place of `node` in old chain b, numbering the whole chain the first time.
    uint32_t rank_in(NODE* const* old, uint32_t b, const NODE* node) const {
      uint32_t at = number(node);
      if (rank[at] == UINT32_MAX) {
        uint32_t r = 0;
        for (NODE* n = old[b]; n != nullptr;) {
          uint32_t k = number(n);
          rank[k] = r++;
          n = next[k];
        }
      }
      return rank[at];
    }
  };
  static constexpr size_t STRIDE = ZRK_MEM_POOL::round_up(sizeof(NODE));
  // Below this many nodes a table that may have ties moves chain by chain: its nodes are in
  // the cache, and saving the old links would cost more than it saves.
  static constexpr uint32_t TIED_LEAST = 4096;

  // The chains ZRK_HASH_CHAINS::move_all makes hold their nodes by old bucket, highest
  // first, and nodes of one old bucket by their old chain position, last first. This visits
  // the `count` nodes of the table in memory order, so that they stream in, and puts each
  // before the first node of its new chain that comes after it in that order; only the new
  // bucket heads (fetched AHEAD nodes ahead) and the chains they start (AHEAD / 2 ahead) are
  // random reads. With TIES, when two nodes may share both their old and their new bucket,
  // the old links are saved first, and the old chains of nodes that do are numbered
  // when they meet. A chain that would take more than WALK steps to place a node in takes it
  // at its head and is sorted at the end, so that keys crowding one chain cost no quadratic
  // time. `bucket` and `old_bucket` give a node's buckets. False, and nothing moved, unless
  // every node the pool handed out is live and, with ties, there are TIED_LEAST nodes; true
  // after the old array is freed.
  template <bool TIES, class BUCKET, class OLD_BUCKET>
  bool move_in_memory_order(uint32_t count, NODE** old, NODE** fresh, uint32_t fresh_count,
                            BUCKET bucket, OLD_BUCKET old_bucket) const {
    uint64_t handed_out = 0;
    uint32_t blocks = 0;
    for (const ZRK_MEM_BLOCK* b = m_pool.first_block(); b != nullptr; b = b->m_next, ++blocks)
      handed_out += size_t(b->m_position - b->m_data) / STRIDE;
    if (handed_out != count || (TIES && count < TIED_LEAST)) return false;
    OLD_LINKS links;
    if (TIES) save_links(&links, blocks, count);
    // Whether node y goes before node x, whose old bucket is `from`, in their new chain.
    auto before = [&](NODE* y, NODE* x, uint32_t from) {
      uint32_t of_y = old_bucket(y);
      if (of_y != from || !TIES) return of_y > from;
      return links.rank_in(old, from, y) > links.rank_in(old, from, x);
    };
    constexpr uint32_t AHEAD = 32, RING = 64, WALK = 16;
    uint32_t to[RING];
    uint64_t* unsorted = nullptr;  // one bit per new bucket
    for (const ZRK_MEM_BLOCK* b = m_pool.first_block(); b != nullptr; b = b->m_next) {
      char* first = b->m_data;
      uint32_t n = uint32_t(size_t(b->m_position - b->m_data) / STRIDE);
      auto node = [first](uint32_t i) { return reinterpret_cast<NODE*>(first + i * STRIDE); };
      auto fetch = [&](uint32_t i) {
        to[i % RING] = bucket(node(i));
        __builtin_prefetch(&fresh[to[i % RING]], 1);
      };
      for (uint32_t i = 0; i < n && i < AHEAD; ++i) fetch(i);
      for (uint32_t i = 0; i < n; ++i) {
        if (i + AHEAD < n) fetch(i + AHEAD);
        if (i + AHEAD / 2 < n && fresh[to[(i + AHEAD / 2) % RING]] != nullptr)
          __builtin_prefetch(fresh[to[(i + AHEAD / 2) % RING]]);
        NODE* moved = node(i);
        uint32_t into = to[i % RING];
        NODE** link = &fresh[into];
        if (*link != nullptr &&
            (unsorted == nullptr || (unsorted[into / 64] >> (into % 64) & 1) == 0)) {
          uint32_t from = old_bucket(moved);
          uint32_t steps = 0;
          while (*link != nullptr && before(*link, moved, from)) {
            link = &(*link)->m_next;
            if (++steps == WALK) {
              if (unsorted == nullptr) {
                size_t bytes = (size_t(fresh_count) + 63) / 64 * 8;
                unsorted = static_cast<uint64_t*>(vyr_mem_alloc(bytes));
                std::memset(unsorted, 0, bytes);
              }
              unsorted[into / 64] |= uint64_t(1) << (into % 64);
              link = &fresh[into];
              break;
            }
          }
        }
        moved->m_next = *link;
        *link = moved;
      }
    }
    if (unsorted != nullptr) {
      auto after = [&](NODE* x, NODE* y) { return before(y, x, old_bucket(x)); };
      for (uint32_t w = 0; w < (fresh_count + 63) / 64; ++w) {
        for (uint64_t bits = unsorted[w]; bits != 0; bits &= bits - 1) {
          uint32_t into = w * 64 + uint32_t(__builtin_ctzll(bits));
          fresh[into] = sort(fresh[into], after);
        }
      }
      vyr_mem_free(unsorted);
    }
    if (links.blocks != nullptr) {
      vyr_mem_free(links.blocks);
      vyr_mem_free(links.next);
      vyr_mem_free(links.rank);
    }
    vyr_mem_free(old);
    return true;
  }

  // Fills `links` for the pool's `blocks` blocks of `count` nodes, which are all live.
  void save_links(OLD_LINKS* links, uint32_t blocks, uint32_t count) const {
    links->blocks = static_cast<typename OLD_LINKS::BLOCK*>(
        vyr_mem_alloc(size_t(blocks) * sizeof(typename OLD_LINKS::BLOCK)));
    links->next = static_cast<NODE**>(vyr_mem_alloc(size_t(count) * sizeof(NODE*)));
    links->rank = static_cast<uint32_t*>(vyr_mem_alloc(size_t(count) * sizeof(uint32_t)));
    std::memset(links->rank, 0xff, size_t(count) * sizeof(uint32_t));
    uint32_t base = 0;
    for (const ZRK_MEM_BLOCK* b = m_pool.first_block(); b != nullptr; b = b->m_next) {
      uint32_t n = uint32_t(size_t(b->m_position - b->m_data) / STRIDE);
      if (n == 0) continue;
      for (uint32_t i = 0; i < n; ++i)
        links->next[base + i] = reinterpret_cast<NODE*>(b->m_data + i * STRIDE)->m_next;
      links->blocks[links->block_count++] = {b->m_data, n, base};
      base += n;
    }
    auto* first = links->blocks;
    std::sort(first, first + links->block_count,
              [](const auto& x, const auto& y) { return x.first < y.first; });
  }

  // A chain in the order `after` gives (after(x, y): x goes after y), with a stable
  // bottom-up merge sort.
  template <class AFTER>
  static NODE* sort(NODE* list, AFTER after) {
    for (size_t width = 1;; width *= 2) {
      NODE* p = list;
      NODE** tail = &list;
      size_t merges = 0;
      while (p != nullptr) {
        ++merges;
        NODE* q = p;
        size_t p_size = 0, q_size = width;
        while (q != nullptr && p_size < width) {
          q = q->m_next;
          ++p_size;
        }
        while (p_size > 0 || (q_size > 0 && q != nullptr)) {
          NODE* e;
          if (p_size > 0 && (q_size == 0 || q == nullptr || !after(p, q))) {
            e = p;
            p = p->m_next;
            --p_size;
          } else {
            e = q;
            q = q->m_next;
            --q_size;
          }
          *tail = e;
          tail = &e->m_next;
        }
        p = q;
      }
      *tail = nullptr;
      if (merges <= 1) return list;
    }
  }

  NODE* m_free = nullptr;
  ZRK_MEM_POOL m_pool;
};

// Walks a table's nodes bucket by bucket. A CHECKED iterator stops with an internal error
// when its table was re-bucketed since the iterator was made.
template <class TABLE, class NODE, bool CHECKED>
class ZRK_HASH_NODE_ITERATOR {
 public:
  ZRK_HASH_NODE_ITERATOR(const TABLE* table, uint32_t bucket, NODE* node)
      : m_table(table), m_bucket(bucket), m_node(node), m_generation(table->m_generation) {}
  NODE& operator*() const {
    check();
    return *m_node;
  }
  NODE* operator->() const {
    check();
    return m_node;
  }
  ZRK_HASH_NODE_ITERATOR& operator++() {
    check();
    m_node = m_node->m_next;
    if (m_node == nullptr) *this = m_table->first_from(m_bucket + 1);
    return *this;
  }
  bool operator==(const ZRK_HASH_NODE_ITERATOR& o) const { return m_node == o.m_node; }
  bool operator!=(const ZRK_HASH_NODE_ITERATOR& o) const { return m_node != o.m_node; }

 private:
  void check() const {
    if (CHECKED) {
      VYR_ASSERT_TEXT(m_generation == m_table->m_generation,
                      "Hash table was re-bucketed under an iterator");
    }
  }
  const TABLE* m_table;
  uint32_t m_bucket;
  NODE* m_node;
  uint32_t m_generation;
};

// Bucket index hash mod count with two multiplications in place of a division, exact for
// every 32-bit hash and count (Lemire's fastmod); plain division without 128-bit products.
class ZRK_HASH_MODULUS {
 public:
  explicit ZRK_HASH_MODULUS(uint32_t count = 1) { set(count); }
  void set(uint32_t count) {
    m_count = count;
#ifdef __SIZEOF_INT128__
    m_inverse = ~uint64_t(0) / count + 1;
#endif
  }
  uint32_t operator()(uint32_t hash) const {
#ifdef __SIZEOF_INT128__
    uint64_t low = m_inverse * hash;
    return uint32_t((static_cast<unsigned __int128>(low) * m_count) >> 64);
#else
    return hash % m_count;
#endif
  }

 private:
  uint32_t m_count;
#ifdef __SIZEOF_INT128__
  uint64_t m_inverse;
#endif
};

// A node of the chained table: its key's hash, the key and the value, which value() makes in
// the node, so that a value that allocates is not made twice.
template <class K, class V, class OPS>
struct ZRK_HASH_NODE {
  template <class VALUE>
  ZRK_HASH_NODE(uint32_t hash, const K& key, VALUE value)
      : m_next(nullptr), m_hash(hash), m_key(key), m_value(value()) {}
  bool holds(uint32_t hash, const K& key) const { return m_hash == hash && OPS::equal(m_key, key); }

  ZRK_HASH_NODE* m_next;
  uint32_t m_hash;
  K m_key;
  V m_value;
};

// A node of a table of string keys also keeps a copy of a key of up to COPY bytes beside the
// hash and the value: a compare reads the node's first bytes, not the key's heap bytes. COPY
// is 23 or the next size that leaves no padding before the value and the key.
template <class V>
struct ZRK_HASH_NODE<std::string, V, ZRK_STL_STRING_OPS> {
  static constexpr uint32_t copy_size() {
    uint32_t n = 23;
    const uint32_t head = sizeof(void*) + sizeof(uint32_t) + 1;
    while (n < 23 + 8 &&
           ((head + n) % alignof(V) != 0 || (head + n + sizeof(V)) % alignof(std::string) != 0))
      ++n;
    return n;
  }
  static constexpr uint32_t COPY = copy_size();
  static constexpr uint8_t NO_COPY = 0xff;

  template <class VALUE>
  ZRK_HASH_NODE(uint32_t hash, const std::string& key, VALUE value)
      : m_next(nullptr), m_hash(hash), m_copied(NO_COPY), m_value(value()), m_key(key) {
    size_t n = key.size();
    if (n > COPY) return;
    m_copied = uint8_t(n);
    const char* from = key.data();
    if (n >= 8) {
      // Words, the last one overlapping the one before.
      for (size_t i = 0; i + 8 < n; i += 8) std::memcpy(m_copy + i, from + i, 8);
      std::memcpy(m_copy + n - 8, from + n - 8, 8);
    } else {
      for (size_t i = 0; i < n; ++i) m_copy[i] = from[i];
    }
  }
  bool holds(uint32_t hash, const std::string& key) const {
    if (m_hash != hash) return false;
    if (m_copied == NO_COPY) return ZRK_STL_STRING_OPS::equal(m_key, key);
    return m_copied == key.size() && zrk_bytes_equal(m_copy, key.data(), key.size());
  }

  ZRK_HASH_NODE* m_next;
  uint32_t m_hash;
  uint8_t m_copied;  // the copy's size, or NO_COPY
  char m_copy[COPY];
  V m_value;
  std::string m_key;
};

// Pool of the chained table's nodes: small blocks first, so small tables stay small.
inline constexpr ZRK_MEM_POOL_PARAMS ZRK_HASH_POOL = {4, 4, 512, 65536, 7};

// Chained table. Nodes come from the table's pool (freed nodes from its free list) and keep
// their key's hash: re-bucketing and erase do not hash again, and a compare checks the hash
// first. Chains are singly linked; erase unlinks while it walks the chain.
template <class K, class V, class OPS = ZRK_DEFAULT_OPS<K>>
class ZRK_HASH {
 public:
  VYR_MEM_OPERATORS

  typedef ZRK_HASH_NODE<K, V, OPS> NODE;

  friend class ZRK_HASH_NODE_ITERATOR<ZRK_HASH, NODE, false>;
  typedef ZRK_HASH_NODE_ITERATOR<ZRK_HASH, NODE, false> iterator;

  explicit ZRK_HASH(uint32_t buckets = ZRK_HASH_INITIAL_BUCKETS) : m_nodes(ZRK_HASH_POOL) {
    allocate_buckets(buckets);
  }
  ZRK_HASH(const ZRK_HASH& other) : m_nodes(ZRK_HASH_POOL) {
    allocate_buckets(other.m_bucket_count);
    copy_from(other);
  }
  ZRK_HASH& operator=(const ZRK_HASH& other) {
    if (this == &other) return *this;
    clear();
    if (m_bucket_count != other.m_bucket_count) {
      vyr_mem_free(m_buckets);
      allocate_buckets(other.m_bucket_count);
    }
    copy_from(other);
    return *this;
  }
  ~ZRK_HASH() { destroy(); }

  uint32_t size() const { return m_count; }
  bool empty() const { return m_count == 0; }
  uint32_t bucket_count() const { return m_bucket_count; }
  uint32_t collision_count() const { return m_collisions; }
  // After destroy, the bucket the next insertion would use.
  uint32_t bucket_of(const K& key) const {
    return OPS::hash(key) % (m_bucket_count != 0 ? m_bucket_count : ZRK_HASH_INITIAL_BUCKETS);
  }

  // Find-or-insert: the value of a key, added with V() when absent.
  V& operator[](const K& key) {
    bool inserted;
    return find_or_insert(key, inserted);
  }
  V& find_or_insert(const K& key, bool& inserted) {
    uint32_t hash = OPS::hash(key);
    NODE* n = find_in_bucket(hash, key);
    inserted = n == nullptr;
    // The value is made in its node: a value that allocates is not made twice.
    if (n == nullptr) n = link(hash, new (m_nodes.take()) NODE(hash, key, [] { return V(); }));
    return n->m_value;
  }
  // Adds an absent key; a present key keeps its value. True when added.
  bool insert(const K& key, const V& value) {
    uint32_t hash = OPS::hash(key);
    if (find_in_bucket(hash, key) != nullptr) return false;
    add(hash, key, value);
    return true;
  }
  // Sets a key's value, adding the key when absent; `hash` is OPS::hash(key).
  void insert_or_overwrite(const K& key, const V& value) {
    insert_or_overwrite(OPS::hash(key), key, value);
  }
  void insert_or_overwrite(uint32_t hash, const K& key, const V& value) {
    NODE* n = find_in_bucket(hash, key);
    if (n != nullptr) {
      n->m_value = value;
    } else {
      add(hash, key, value);
    }
  }

  NODE* find_node(const K& key) const { return find_in_bucket(OPS::hash(key), key); }
  V* find(const K& key) {
    NODE* n = find_node(key);
    return n != nullptr ? &n->m_value : nullptr;
  }
  const V* find(const K& key) const {
    NODE* n = find_node(key);
    return n != nullptr ? &n->m_value : nullptr;
  }
  bool contains(const K& key) const { return find_node(key) != nullptr; }

  // Removes one key; false when it was absent. Values are never freed by the table.
  bool erase(const K& key) {
    if (m_buckets == nullptr) return false;
    uint32_t hash = OPS::hash(key);
    for (NODE** link = &m_buckets[m_modulus(hash)]; *link != nullptr; link = &(*link)->m_next) {
      NODE* n = *link;
      if (n->holds(hash, key)) {
        *link = n->m_next;
        m_nodes.give(n);
        --m_count;
        return true;
      }
    }
    return false;
  }

  // Frees every node and keeps the buckets.
  void clear() {
    if (m_buckets == nullptr) return;
    if (!std::is_trivially_destructible<NODE>::value) {
      for (uint32_t b = 0; b < m_bucket_count; ++b) {
        for (NODE* n = m_buckets[b]; n != nullptr; n = n->m_next) n->~NODE();
      }
    }
    std::memset(m_buckets, 0, size_t(m_bucket_count) * sizeof(NODE*));
    m_nodes.reset();
    m_count = 0;
  }
  // Frees every node and the buckets; the next insertion starts again with 61 buckets.
  void destroy() {
    if (m_buckets == nullptr) return;
    clear();
    vyr_mem_free(m_buckets);
    m_buckets = nullptr;
    m_bucket_count = 0;
  }

  iterator begin() const { return first_from(0); }
  iterator end() const { return iterator(this, m_bucket_count, nullptr); }

 private:
  void allocate_buckets(uint32_t count) {
    if (count == 0) count = 1;
    m_buckets = ZRK_HASH_CHAINS::alloc<NODE>(count);
    m_bucket_count = count;
    m_modulus.set(count);
  }

  void copy_from(const ZRK_HASH& other) {
    for (uint32_t b = 0; b < other.m_bucket_count; ++b) {
      for (NODE* o = other.m_buckets[b]; o != nullptr; o = o->m_next) {
        NODE* n = find_in_bucket(o->m_hash, o->m_key);
        if (n != nullptr) {
          n->m_value = o->m_value;
        } else {
          add(o->m_hash, o->m_key, o->m_value);
        }
      }
    }
  }

  iterator first_from(uint32_t bucket) const {
    uint32_t b = ZRK_HASH_CHAINS::first_used(m_buckets, m_bucket_count, bucket);
    return b < m_bucket_count ? iterator(this, b, m_buckets[b]) : end();
  }

  NODE* find_in_bucket(uint32_t hash, const K& key) const {
    if (m_buckets == nullptr) return nullptr;
    for (NODE* n = m_buckets[m_modulus(hash)]; n != nullptr; n = n->m_next) {
      if (n->holds(hash, key)) return n;
    }
    return nullptr;
  }

  NODE* new_node(uint32_t hash, const K& key, const V& value) {
    return new (m_nodes.take()) NODE(hash, key, [&value]() -> const V& { return value; });
  }

  NODE* add(uint32_t hash, const K& key, const V& value) {
    return link(hash, new_node(hash, key, value));
  }

  NODE* link(uint32_t hash, NODE* n) {
    if (m_buckets == nullptr) allocate_buckets(ZRK_HASH_INITIAL_BUCKETS);
    NODE*& head = m_buckets[m_modulus(hash)];
    n->m_next = head;
    if (head != nullptr) ++m_collisions;
    head = n;
    ++m_count;
    uint32_t wanted = (m_count / 4) * 5;
    if (wanted > m_bucket_count) rebucket(zrk_hash_50_percent_increase_size(wanted));
    return n;
  }

  // Moves every node to its new chain by the hash the node keeps (ZRK_HASH_CHAINS::move_all),
  // in memory order where that gives the same chains.
  void rebucket(uint32_t count) {
    NODE** old = m_buckets;
    uint32_t old_count = m_bucket_count;
    ZRK_HASH_MODULUS old_modulus = m_modulus;
    allocate_buckets(count);
    auto bucket = [this](const NODE* n) { return m_modulus(n->m_hash); };
    m_nodes.move_all(ZRK_HASH_CHAINS::buckets_tell_apart<K, OPS>(old_count, m_bucket_count),
                     !std::is_same<OPS, ZRK_INTEGER_OPS<K>>::value, m_count, old, old_count,
                     m_buckets, m_bucket_count, bucket,
                     [&old_modulus](const NODE* n) { return old_modulus(n->m_hash); });
    m_collisions = 0;
    ++m_generation;
  }

  uint32_t m_bucket_count = 0;
  uint32_t m_count = 0;
  NODE** m_buckets = nullptr;
  uint32_t m_collisions = 0;
  uint32_t m_generation = 0;  // re-bucketings so far
  ZRK_HASH_MODULUS m_modulus;
  ZRK_HASH_NODE_SOURCE<NODE> m_nodes;
};

// Light table: singly linked chains, nodes from a free list or the table's pool. Grows when
// the count exceeds four fifths of the bucket count.
template <class K, class V, class OPS = ZRK_DEFAULT_OPS<K>,
          const ZRK_MEM_POOL_PARAMS& POOL = ZRK_HASH_LITE_POOL>
class ZRK_HASH_LITE {
 public:
  VYR_MEM_OPERATORS

  struct NODE {
    NODE* m_next;
    K m_key;
    V m_value;
  };

  // Iterating after the table was re-bucketed is an internal error.
  friend class ZRK_HASH_NODE_ITERATOR<ZRK_HASH_LITE, NODE, true>;
  typedef ZRK_HASH_NODE_ITERATOR<ZRK_HASH_LITE, NODE, true> iterator;

  explicit ZRK_HASH_LITE(uint32_t buckets = zrk_hash_lite_get_next_prime(60)) : m_nodes(POOL) {
    allocate_buckets(buckets);
  }
  ZRK_HASH_LITE(const ZRK_HASH_LITE& other) : m_nodes(POOL) {
    allocate_buckets(other.m_bucket_count);
    for (uint32_t b = 0; b < other.m_bucket_count; ++b) {
      for (NODE* n = other.m_buckets[b]; n != nullptr; n = n->m_next) set(n->m_key, n->m_value);
    }
  }
  ZRK_HASH_LITE& operator=(const ZRK_HASH_LITE&) = delete;
  ~ZRK_HASH_LITE() {
    for (uint32_t b = 0; b < m_bucket_count; ++b) {
      NODE* n = m_buckets[b];
      while (n != nullptr) {
        NODE* next = n->m_next;
        n->~NODE();
        n = next;
      }
    }
    vyr_mem_free(m_buckets);
  }

  uint32_t size() const { return m_count; }
  uint32_t bucket_count() const { return m_bucket_count; }
  // Sizes the table once for `count` entries: re-buckets to the size that growing to them
  // would reach and, when the table is empty, takes their nodes' memory as one block (later
  // nodes come in the pool's largest blocks). An empty table's nodes are all free already.
  void reserve(uint32_t count) {
    uint32_t buckets = m_bucket_count;
    while (count > threshold_of(buckets)) {
      uint32_t grown = zrk_hash_lite_50_percent_increase_size(buckets);
      if (grown <= buckets) break;
      buckets = grown;
    }
    if (buckets != m_bucket_count) rebucket(buckets);
    uint64_t bytes = uint64_t(count) * ZRK_MEM_POOL::round_up(sizeof(NODE));
    if (m_count != 0 || bytes <= POOL.largest_block_size || bytes > UINT32_MAX - 7) return;
    ZRK_MEM_POOL_PARAMS params = POOL;
    params.countdown = 1;
    params.block_size = uint32_t(bytes);
    m_nodes.~ZRK_HASH_NODE_SOURCE<NODE>();
    new (&m_nodes) ZRK_HASH_NODE_SOURCE<NODE>(params);
  }

  // Inserts an absent key; false (and the stored value kept) for a present one.
  bool set(const K& key, const V& value) {
    uint32_t hash = OPS::hash(key);
    if (find_in_bucket(hash, key) != nullptr) return false;
    NODE* n = new_node(key, value);
    NODE*& head = m_buckets[hash % m_bucket_count];
    n->m_next = head;
    head = n;
    if (++m_count > m_threshold) rebucket(zrk_hash_lite_50_percent_increase_size(m_bucket_count));
    return true;
  }
  // The value of a key, or null.
  V* lookup(const K& key) {
    NODE* n = find_in_bucket(OPS::hash(key), key);
    return n != nullptr ? &n->m_value : nullptr;
  }
  const V* lookup(const K& key) const {
    NODE* n = find_in_bucket(OPS::hash(key), key);
    return n != nullptr ? &n->m_value : nullptr;
  }
  bool contains(const K& key) const { return lookup(key) != nullptr; }
  // Removes a key; its node goes to the free list.
  bool erase(const K& key) {
    NODE** link = &m_buckets[OPS::hash(key) % m_bucket_count];
    for (; *link != nullptr; link = &(*link)->m_next) {
      NODE* n = *link;
      if (OPS::equal(n->m_key, key)) {
        *link = n->m_next;
        m_nodes.give(n);
        --m_count;
        return true;
      }
    }
    return false;
  }

  iterator begin() const { return first_from(0); }
  iterator end() const { return iterator(this, m_bucket_count, nullptr); }

 private:
  void allocate_buckets(uint32_t count) {
    if (count == 0) count = 1;
    m_buckets = ZRK_HASH_CHAINS::alloc<NODE>(count);
    m_bucket_count = count;
    m_threshold = threshold_of(count);
  }
  // The entry count past which a table of that many buckets grows.
  static uint32_t threshold_of(uint32_t buckets) { return uint32_t(uint64_t(buckets) * 4 / 5); }

  NODE* new_node(const K& key, const V& value) {
    return new (m_nodes.take()) NODE{nullptr, key, value};
  }

  iterator first_from(uint32_t bucket) const {
    uint32_t b = ZRK_HASH_CHAINS::first_used(m_buckets, m_bucket_count, bucket);
    return b < m_bucket_count ? iterator(this, b, m_buckets[b]) : end();
  }

  NODE* find_in_bucket(uint32_t hash, const K& key) const {
    return ZRK_HASH_CHAINS::find<OPS>(m_buckets[hash % m_bucket_count], key);
  }

  void rebucket(uint32_t count) {
    NODE** old = m_buckets;
    uint32_t old_count = m_bucket_count;
    allocate_buckets(count);
    const uint32_t fresh_count = m_bucket_count;
    auto bucket = [fresh_count](const NODE* n) { return OPS::hash(n->m_key) % fresh_count; };
    m_nodes.move_all(ZRK_HASH_CHAINS::buckets_tell_apart<K, OPS>(old_count, fresh_count), false,
                     m_count, old, old_count, m_buckets, fresh_count, bucket,
                     [old_count](const NODE* n) { return OPS::hash(n->m_key) % old_count; });
    ++m_generation;
  }

  uint32_t m_bucket_count = 0;
  uint32_t m_count = 0;
  uint32_t m_threshold = 0;
  uint32_t m_generation = 0;
  NODE** m_buckets = nullptr;
  ZRK_HASH_NODE_SOURCE<NODE> m_nodes;
};

// Walks the keys of a table.
template <class IT, class K>
class ZRK_HASH_KEY_ITERATOR {
 public:
  typedef std::forward_iterator_tag iterator_category;
  typedef K value_type;
  typedef std::ptrdiff_t difference_type;
  typedef const K* pointer;
  typedef const K& reference;
  explicit ZRK_HASH_KEY_ITERATOR(IT it) : m_it(it) {}
  const K& operator*() const { return m_it->m_key; }
  ZRK_HASH_KEY_ITERATOR& operator++() {
    ++m_it;
    return *this;
  }
  bool operator==(const ZRK_HASH_KEY_ITERATOR& o) const { return m_it == o.m_it; }
  bool operator!=(const ZRK_HASH_KEY_ITERATOR& o) const { return m_it != o.m_it; }

 private:
  IT m_it;
};

// Sets: insert reports whether the element was new.
template <class K, class OPS = ZRK_DEFAULT_OPS<K>>
class ZRK_HASH_SET {
  typedef ZRK_HASH<K, ZRK_EMPTY_VALUE, OPS> TABLE;

 public:
  VYR_MEM_OPERATORS

  typedef ZRK_HASH_KEY_ITERATOR<typename TABLE::iterator, K> iterator;

  ZRK_HASH_SET() = default;
  bool insert(const K& key) { return m_table.insert(key, ZRK_EMPTY_VALUE()); }
  bool contains(const K& key) const { return m_table.contains(key); }
  bool erase(const K& key) { return m_table.erase(key); }
  void clear() { m_table.clear(); }
  uint32_t size() const { return m_table.size(); }
  uint32_t bucket_count() const { return m_table.bucket_count(); }
  iterator begin() const { return iterator(m_table.begin()); }
  iterator end() const { return iterator(m_table.end()); }

 private:
  TABLE m_table;
};

template <class K, class OPS = ZRK_DEFAULT_OPS<K>>
class ZRK_HASH_SET_LITE {
  typedef ZRK_HASH_LITE<K, ZRK_EMPTY_VALUE, OPS, ZRK_HASH_SET_LITE_POOL> TABLE;

 public:
  VYR_MEM_OPERATORS

  typedef ZRK_HASH_KEY_ITERATOR<typename TABLE::iterator, K> iterator;

  ZRK_HASH_SET_LITE() = default;
  ZRK_HASH_SET_LITE(const ZRK_HASH_SET_LITE&) = default;
  ZRK_HASH_SET_LITE& operator=(const ZRK_HASH_SET_LITE&) = delete;
  bool insert(const K& key) { return m_table.set(key, ZRK_EMPTY_VALUE()); }
  bool contains(const K& key) const { return m_table.contains(key); }
  bool erase(const K& key) { return m_table.erase(key); }
  uint32_t size() const { return m_table.size(); }
  uint32_t bucket_count() const { return m_table.bucket_count(); }
  iterator begin() const { return iterator(m_table.begin()); }
  iterator end() const { return iterator(m_table.end()); }

 private:
  TABLE m_table;
};
