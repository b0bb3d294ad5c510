// Small persistent classes for the persistence tests: a polymorphic node family with
// references, an owned child and containers, a plain graph root, and a box of every
// container kind with assignment-like elements.
#pragma once

#include <cstring>
#include <list>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "vyr_vlt_containers.h"
#include "vyr_vlt_sys.h"

// ---- node family: TOY_NODE (abstract root), TOY_LEAF, TOY_BRANCH

class TOY_NODE : public VLT_VIRTUAL_OBJECT {
 public:
  VYR_MEM_OPERATORS
  static VLT_ABSTRACT_CLASS_THUNK<TOY_NODE> s_thunk;
  enum COLOR { RED, GREEN, BLUE, GREY };

  int32_t m_id = 0;
  std::string m_name;
  TOY_NODE* m_next = nullptr;                                    // reference, may cycle
  std::vector<TOY_NODE*, VYR_STL_ALLOCATOR<TOY_NODE*>> m_links;  // references

  ~TOY_NODE() override = default;
  void serialize(VLT_SEGMENT& segment) override { *this << static_cast<VYR_VLT_SEGMENT&>(segment); }
  const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override { return &s_thunk; }
  void* vlt_this_ptr() override { return this; }
  virtual bool is_auto_match_vlt_xfr(const TOY_NODE*, VLT_MATCH_DATA*) const {
    vyr_vlt_auto_match_stub("TOY_NODE");
  }
  void operator<<(VYR_VLT_SEGMENT& segment);
  virtual int kind() const = 0;
};

class TOY_LEAF : public TOY_NODE {
 public:
  static VLT_CLASS_THUNK<TOY_LEAF> s_thunk;
  int64_t m_weight = 0;
  bool m_flag = false;
  COLOR m_color = RED;
  uint16_t m_small = 0;

  void serialize(VLT_SEGMENT& segment) override { *this << static_cast<VYR_VLT_SEGMENT&>(segment); }
  const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override { return &s_thunk; }
  void* vlt_this_ptr() override { return this; }
  void operator<<(VYR_VLT_SEGMENT& segment);
  int kind() const override { return 1; }
};

class TOY_BRANCH : public TOY_NODE {
 public:
  static VLT_CLASS_THUNK<TOY_BRANCH> s_thunk;
  TOY_NODE* m_owned_child = nullptr;  // owned
  std::map<std::string, int32_t> m_tags;
  std::vector<int32_t>* m_optional = nullptr;  // optional owned list

  ~TOY_BRANCH() override {
    delete m_owned_child;
    if (m_optional) {
      m_optional->~vector();
      vyr_mem_free(m_optional);
    }
  }
  void serialize(VLT_SEGMENT& segment) override { *this << static_cast<VYR_VLT_SEGMENT&>(segment); }
  const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override { return &s_thunk; }
  void* vlt_this_ptr() override { return this; }
  void operator<<(VYR_VLT_SEGMENT& segment);
  int kind() const override { return 2; }
};

// Plain root owning its nodes.
class TOY_GRAPH {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<TOY_GRAPH> s_thunk;
  char* m_title = nullptr;
  std::vector<TOY_NODE*> m_nodes;
  TOY_NODE* m_entry = nullptr;
  uint16_t m_version = 0;
  bool m_fail_write = false;  // not stored: makes the serializer throw while writing

  // The graph owns the nodes of m_nodes (and each branch its child); the graph deletes every
  // node reachable from it, each once. While a failed read is discarded it deletes only the
  // nodes it owns: the read frees the others.
  ~TOY_GRAPH();
  void operator<<(VYR_VLT_SEGMENT& segment);
};

// Another plain class, for reads that name the wrong root class.
class TOY_OTHER {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<TOY_OTHER> s_thunk;
  int32_t m_value = 0;
  void operator<<(VYR_VLT_SEGMENT& segment);
};

// ---- a box of containers

class TOY_ASGN {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<TOY_ASGN> s_thunk;
  std::string m_text;
  TOY_ASGN* m_side = nullptr;  // reference; outside a slice in side segments
  void operator<<(VYR_VLT_SEGMENT& segment);
};

extern VLT_THUNK_INFO toy_asgn_ptr_thunk;  // record of TOY_ASGN*

// Bodies of TOY_ASGN read on this thread since the last reset, and how many of them did not
// start with m_base_addr at a zero-filled block that m_rel_offset reaches. Per thread: the
// tests that read on several threads at once leave each other's counts alone.
struct TOY_BODY_COUNTS {
  int bodies = 0;
  int bad_context = 0;
};
TOY_BODY_COUNTS& toy_asgn_counts();

// Key of the assignment multimap: ordered by stored position while a read rebuilds it,
// by the assignments' text otherwise (which must not be consulted before they are read).
struct TOY_KEY {
  TOY_ASGN* m_vyr_assignment = nullptr;
  static VLT_CLASS_THUNK<TOY_KEY> s_thunk;
  void operator<<(VYR_VLT_SEGMENT& segment);
  bool operator<(const TOY_KEY& other) const;
};

// Names of child ids for the normal order of the children set; empty while reading, so a
// read that consults it fails.
extern std::map<uint32_t, std::string> toy_child_names;

struct TOY_CHILD_LESS {
  bool operator()(uint32_t a, uint32_t b) const {
    if (vyr_iname_key_to_position) return vyr_iname_position_less(a, b);
    return toy_child_names.at(a) < toy_child_names.at(b);
  }
};

class TOY_BOX {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<TOY_BOX> s_thunk;
  static VLT_THUNK_INFO s_flag_thunk;

  std::set<uint32_t, TOY_CHILD_LESS> m_children;
  std::multimap<TOY_KEY, TOY_ASGN*> m_asgns;
  std::map<std::string, int32_t> m_map;
  std::unordered_map<std::string, std::string> m_strings;
  std::unordered_map<int32_t, std::vector<int32_t>*> m_lists;  // optional owned values
  std::list<TOY_ASGN*> m_list;
  std::vector<int32_t> m_ints;
  std::unordered_set<int32_t> m_int_set;
  std::pair<std::string, int32_t> m_pair;
  int32_t m_flags = 0;
  std::vector<TOY_ASGN*> m_owned;
  bool m_bodies_complete = false;  // not stored: set by the post-read hook

  // The box owns the assignments of m_owned and deletes every assignment reachable from it,
  // each once; while a failed read is discarded, only those it owns.
  ~TOY_BOX();
  void operator<<(VYR_VLT_SEGMENT& segment);
  TOY_ASGN* add_asgn(const std::string& text);
};

// A side-segment root: an array of assignments, like a slice of a record cache.
class TOY_SLICE {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<TOY_SLICE> s_thunk;
  uint32_t m_count = 0;
  TOY_ASGN** m_items = nullptr;  // owned array of owned items

  ~TOY_SLICE();
  void operator<<(VYR_VLT_SEGMENT& segment);
};

// A plain class whose serializer stores a container of a given (fake) size.
class TOY_HUGE {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<TOY_HUGE> s_thunk;
  uint64_t m_fake_size = 0;
  void operator<<(VYR_VLT_SEGMENT& segment);
};

// Helpers.
std::vector<unsigned char> toy_read_bytes(const std::string& path);
void toy_write_bytes(const std::string& path, const std::vector<unsigned char>& bytes);
TOY_GRAPH* toy_make_graph(int extra_leaves);
// Empty when two graphs are isomorphic (same shape, values and sharing), else what differs.
std::string toy_graph_difference(const TOY_GRAPH& a, const TOY_GRAPH& b);
