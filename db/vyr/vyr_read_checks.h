// Checks that a read runs after its last body, when every object it made is complete. Each
// stored class adds its own checks from its serializer; they run in three phases, so a check
// can rely on the earlier phases of every other object: first each object's own fields and
// lists, then the links between objects, then the counts of those links. A failed check is a
// read error.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <unordered_set>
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
  };

  // The checks of the read that the segment is doing (made by the first call of the read).
  static VYR_READ_CHECKS& of(VLT_BASE_SEGMENT& segment);

  void add(PHASE phase, std::function<void()> check) { m_checks[phase].push_back(std::move(check)); }
  // A holder's count of one kind of link (LINKS phase adds, COUNTS phase compares).
  size_t& count(const void* holder, LINK link) { return m_counts[{holder, link}]; }
  // A holder's count compared with the entries it holds: each must be matched by one link.
  void expect_count(const void* holder, LINK link, size_t entries, const char* error) {
    auto it = m_counts.find({holder, link});
    if ((it == m_counts.end() ? 0 : it->second) != entries) fail(error);
  }
  // False when the pair was claimed before in this read.
  bool claim(const void* owner, uint32_t key) { return m_claims.insert({owner, key}).second; }

  [[noreturn]] static void fail(const char* error) { throw VLT_DATABASE_EXCEPTION(error); }

  // No null entry and no entry twice.
  template <class RANGE>
  static void check_entries(const RANGE& range, const char* null_error, const char* twice_error) {
    std::vector<const void*> seen;
    for (const auto& entry : range) {
      if (!entry) fail(null_error);
      seen.push_back(entry);
    }
    std::sort(seen.begin(), seen.end());
    if (std::adjacent_find(seen.begin(), seen.end()) != seen.end()) fail(twice_error);
  }

  void run();

 private:
  struct KEY_HASH {
    size_t operator()(const std::pair<const void*, uint32_t>& k) const {
      return std::hash<const void*>()(k.first) * 31u + k.second;
    }
  };
  std::vector<std::function<void()>> m_checks[PHASES];
  std::unordered_map<std::pair<const void*, uint32_t>, size_t, KEY_HASH> m_counts;
  std::unordered_set<std::pair<const void*, uint32_t>, KEY_HASH> m_claims;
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
