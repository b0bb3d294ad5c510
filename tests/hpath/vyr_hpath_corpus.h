// A generated corpus of hierarchy paths, shared by the path tests and the path benchmark.
// Deterministic for a seed on every host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct VYR_CORPUS_PATH {
  enum TAIL { PLAIN, MEMBER, SLICE, SYNTHESIZED };
  std::string text;
  TAIL tail = PLAIN;
  bool has_root = false;  // absolute, with a plain first level that parses as the root entity
  size_t levels = 0;      // levels below the root entity
};

class VYR_CORPUS_RANDOM {
 public:
  explicit VYR_CORPUS_RANDOM(uint64_t seed) : m_state(seed) {}
  uint64_t next() {  // splitmix64
    uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [lo, hi].
  unsigned range(unsigned lo, unsigned hi) { return lo + unsigned(next() % (hi - lo + 1)); }
  // True with the given chance in thousandths.
  bool per_mille(unsigned chance) { return next() % 1000 < chance; }

 private:
  uint64_t m_state;
};

inline std::string vyr_corpus_name(VYR_CORPUS_RANDOM& rnd) {
  static const char first[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  static const char rest[] = "abcdefghijklmnopqrstuvwxyz0123456789_";
  std::string name(1, first[rnd.range(0, sizeof(first) - 2)]);
  unsigned length = rnd.range(1, 14);
  for (unsigned i = 1; i < length; ++i) name.push_back(rest[rnd.range(0, sizeof(rest) - 2)]);
  return name;
}

// Paths of depth 4 to 12: 20% with entities, 10% with a bus member, 2% with a slice and 1%
// with a synthesized tail.
inline VYR_CORPUS_PATH vyr_corpus_path(VYR_CORPUS_RANDOM& rnd) {
  VYR_CORPUS_PATH path;
  unsigned depth = rnd.range(4, 12);
  bool entities = rnd.per_mille(200);
  // 0-6 absolute with a root entity; 7 absolute, first level with an entity; 8-9 relative.
  unsigned form = rnd.range(0, 9);
  if (form == 7 && !entities) form = 8;
  path.has_root = form <= 6;
  if (form <= 7) path.text.push_back('|');
  unsigned tail = rnd.range(0, 999);
  for (unsigned i = 0; i < depth; ++i) {
    if (i > 0) path.text.push_back('|');
    bool root = path.has_root && i == 0;
    // A synthesized level takes no entity: the entity would stay in its instance text.
    bool synthesized = tail >= 120 && tail < 130 && i + 1 == depth;
    if (!root && !synthesized && entities && (rnd.per_mille(500) || (form == 7 && i == 0))) {
      path.text += vyr_corpus_name(rnd);
      path.text.push_back(':');
    }
    path.text += vyr_corpus_name(rnd);
  }
  path.levels = depth - (path.has_root ? 1 : 0);
  if (tail < 100) {
    path.tail = VYR_CORPUS_PATH::MEMBER;
    path.text += "[" + std::to_string(rnd.range(0, 1023)) + "]";
    if (rnd.per_mille(200)) path.text += "[" + std::to_string(rnd.range(0, 63)) + "]";
  } else if (tail < 120) {
    path.tail = VYR_CORPUS_PATH::SLICE;
    std::string left = std::to_string(rnd.range(1, 255)), right = std::to_string(rnd.range(0, 7));
    switch (rnd.range(0, 2)) {
      case 0: path.text += "[" + left + ":" + right + "]"; break;
      case 1: path.text += "[" + left + ".." + right + "]"; break;
      default: path.text += "(" + left + " downto " + right + ")"; break;
    }
  } else if (tail < 130) {
    path.tail = VYR_CORPUS_PATH::SYNTHESIZED;
    path.text += "~" + vyr_corpus_name(rnd) + "." + std::to_string(rnd.range(0, 99999));
  }
  return path;
}

inline std::vector<VYR_CORPUS_PATH> vyr_make_hpath_corpus(size_t count, uint64_t seed) {
  VYR_CORPUS_RANDOM rnd(seed);
  std::vector<VYR_CORPUS_PATH> corpus;
  corpus.reserve(count);
  for (size_t i = 0; i < count; ++i) corpus.push_back(vyr_corpus_path(rnd));
  return corpus;
}
