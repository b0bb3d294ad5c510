/*
 * Gives the persistence tests a small object model that can be written to a segment and read back.
 * Each class has a static record and an operator<< that serves both directions, so reading meets
 * the fields in the order in which they were written. Owned pointers and plain references take
 * different transfer calls, and the destructors must agree with that split: they normally free all
 * they can reach once, but only what they own while a failed read is discarded. Other helpers
 * build a sample graph with cycles and compare two graphs by structure instead of by address.
 */
#include "toy_persist.h"

#include <cstdio>
#include <fstream>
#include <iterator>

// TOY_NODE is registered as abstract, so creating one through its record traps; the leaf and
// branch records are polymorphic and name TOY_NODE as well.
VLT_ABSTRACT_CLASS_THUNK<TOY_NODE> TOY_NODE::s_thunk(VYR_VLT_ABSTRACT_RECORD(TOY_NODE, TOY_NODE,
                                                                             0x70E00001, 1));
VLT_CLASS_THUNK<TOY_LEAF> TOY_LEAF::s_thunk(VYR_VLT_POLY_RECORD(TOY_LEAF, TOY_NODE, 0x70E00002, 2));
VLT_CLASS_THUNK<TOY_BRANCH> TOY_BRANCH::s_thunk(VYR_VLT_POLY_RECORD(TOY_BRANCH, TOY_NODE,
                                                                    0x70E00003, 3));
VLT_CLASS_THUNK<TOY_GRAPH> TOY_GRAPH::s_thunk(VYR_VLT_PLAIN_RECORD(TOY_GRAPH, 0x70E00004, 4));
VLT_CLASS_THUNK<TOY_OTHER> TOY_OTHER::s_thunk(VYR_VLT_PLAIN_RECORD(TOY_OTHER, 0x70E00005, 5));
VLT_CLASS_THUNK<TOY_ASGN> TOY_ASGN::s_thunk(VYR_VLT_PLAIN_RECORD(TOY_ASGN, 0x70E00006, 6));
VLT_CLASS_THUNK<TOY_KEY> TOY_KEY::s_thunk(VYR_VLT_PLAIN_RECORD(TOY_KEY, 0x70E00007, 7));
VLT_CLASS_THUNK<TOY_BOX> TOY_BOX::s_thunk(VYR_VLT_PLAIN_RECORD(TOY_BOX, 0x70E00008, 8));
VLT_CLASS_THUNK<TOY_SLICE> TOY_SLICE::s_thunk(VYR_VLT_PLAIN_RECORD(TOY_SLICE, 0x70E00009, 9));
VLT_CLASS_THUNK<TOY_HUGE> TOY_HUGE::s_thunk(VYR_VLT_PLAIN_RECORD(TOY_HUGE, 0x70E0000A, 10));

namespace {
// Supplies the typeid and the four-byte size for s_flag_thunk, with which TOY_BOX transfers its
// m_flags.
struct TOY_FLAG_WORD {
  int32_t m_flags;
};
// The items of a slice are owned by it.
void toy_serialize_asgn_ptr(VLT_BASE_SEGMENT& segment, void* object) {
  // `object` is the address of an array slot, not of an assignment, because xfr_owned_ptr takes
  // the address of the pointer.
  segment.xfr_owned_ptr(object, &TOY_ASGN::s_thunk);
}
// Neither type is polymorphic, so the object is ignored and the answer is a fixed record.
const VLT_THUNK_INFO* toy_asgn_ptr_info(const void*) { return &toy_asgn_ptr_thunk; }
const VLT_THUNK_INFO* toy_flag_info(const void*) { return &TOY_BOX::s_flag_thunk; }
}  // namespace

// Describes one pointer slot, not a class. A slot starts as null and has no destruct function, so
// giving up a slot does not free its assignment; ~TOY_SLICE does that.
VLT_THUNK_INFO toy_asgn_ptr_thunk(&toy_asgn_ptr_thunk, 0, vyr_thunk_allocate, vyr_thunk_create,
                                  vyr_thunk_create_array<TOY_ASGN*, 8, true>,
                                  vyr_thunk_construct_null_ptr, nullptr, toy_serialize_asgn_ptr,
                                  toy_asgn_ptr_info, vyr_thunk_this_ptr_identity, false, false,
                                  typeid(TOY_ASGN*), sizeof(TOY_ASGN*), "VYR", "toy", 11,
                                  "TOY_ASGN*", "TOY_ASGN*[]");
// Has no serialize function: the word starts as zero and is transferred by vyr_xfr_flag_word in
// TOY_BOX.
VLT_THUNK_INFO TOY_BOX::s_flag_thunk(&TOY_BOX::s_flag_thunk, 0x70AE5B6F, vyr_thunk_allocate,
                                     vyr_thunk_create, vyr_thunk_create_array<TOY_FLAG_WORD, 4>,
                                     vyr_thunk_construct_zero32, nullptr, nullptr, toy_flag_info,
                                     vyr_thunk_this_ptr_identity, false, false,
                                     typeid(TOY_FLAG_WORD), sizeof(TOY_FLAG_WORD), "VYR", "toy", 12,
                                     "TOY_FLAG_WORD", "TOY_FLAG_WORD[]");

std::map<uint32_t, std::string> toy_child_names;

// Nodes may be shared, form cycles or hang on m_entry alone, so normal teardown first collects the
// reachable nodes in a set and then deletes each once. During a discard no link is followed.
TOY_GRAPH::~TOY_GRAPH() {
  if (m_title) mem_free(m_title);
  if (vlt_discarding()) {
    for (TOY_NODE* n : m_nodes) delete n;  // the nodes it owns; the read frees the others
    return;
  }
  std::set<TOY_NODE*> all;
  std::vector<TOY_NODE*> todo(m_nodes.begin(), m_nodes.end());
  todo.push_back(m_entry);
  while (!todo.empty()) {
    TOY_NODE* n = todo.back();
    todo.pop_back();
    // Skips null links and nodes already seen; the second test is what ends the walk on a cycle
    // such as a -> b -> c -> a.
    if (!n || !all.insert(n).second) continue;
    todo.push_back(n->m_next);
    todo.insert(todo.end(), n->m_links.begin(), n->m_links.end());
    if (auto b = dynamic_cast<TOY_BRANCH*>(n)) todo.push_back(b->m_owned_child);
  }
  // An owned child is in `all` too, so the branches let go of their children first; otherwise the
  // child would be deleted by its branch and again by the loop below.
  for (TOY_NODE* n : all)
    if (auto b = dynamic_cast<TOY_BRANCH*>(n)) b->m_owned_child = nullptr;
  for (TOY_NODE* n : all) delete n;
}

// ---- serializers

void TOY_NODE::operator<<(VYR_VLT_SEGMENT& s) {
  vyr_vlt_scope::OBJECT_SCOPE object(s, &TOY_NODE::s_thunk, this);
  vyr_vlt_scope::field(s, "m_id", 1);
  s.xfr_int(&m_id);
  vyr_vlt_scope::field(s, "m_name", 2);
  vyr_xfr_string(m_name, s);
  vyr_vlt_scope::field(s, "m_next", 3);
  // A reference that does not own: its target may be null, shared or part of a cycle.
  // m_owned_child uses xfr_owned_ptr instead, where a second owner is a read error.
  s.xfr_obj_ref(&m_next, &TOY_NODE::s_thunk);
  vyr_vlt_scope::field(s, "m_links", 4);
  vyr_xfr_vector(m_links, s, VYR_XFR_REF{&TOY_NODE::s_thunk});
}

void TOY_LEAF::operator<<(VYR_VLT_SEGMENT& s) {
  vyr_vlt_scope::OBJECT_SCOPE object(s, &TOY_LEAF::s_thunk, this);
  vyr_vlt_scope::field(s, "TOY_NODE", 10);
  // The qualified call runs the base version on the same object, inside a scope of its own; an
  // unqualified call would enter this method again.
  TOY_NODE::operator<<(s);
  vyr_vlt_scope::field(s, "m_weight", 11);
  s.xfr_int64(&m_weight);
  vyr_vlt_scope::field(s, "m_flag", 12);
  m_flag = s.xfr_bool(m_flag);
  vyr_vlt_scope::field(s, "m_color", 13);
  // The value is passed in and the result assigned back, so one line serves both directions. RED
  // and GREY are the bounds, so a color added outside them needs new bounds here.
  m_color = static_cast<COLOR>(s.xfr_enum(m_color, RED, GREY));
  vyr_vlt_scope::field(s, "m_small", 14);
  s.xfr_u16(&m_small);
}

void TOY_BRANCH::operator<<(VYR_VLT_SEGMENT& s) {
  vyr_vlt_scope::OBJECT_SCOPE object(s, &TOY_BRANCH::s_thunk, this);
  vyr_vlt_scope::field(s, "TOY_NODE", 20);
  TOY_NODE::operator<<(s);
  vyr_vlt_scope::field(s, "m_owned_child", 21);
  s.xfr_owned_ptr(&m_owned_child, &TOY_NODE::s_thunk);
  vyr_vlt_scope::field(s, "m_tags", 22);
  vyr_xfr_keyed(m_tags, s, &vyr_std_string_thunk, "size == (UINT)_map.size()", VYR_XFR_STRING{},
                VYR_XFR_INT{});
  vyr_vlt_scope::field(s, "m_optional", 23);
  // The vector is optional and may be null; the lambda deals only with the contents of one that
  // exists.
  vyr_xfr_optional_owned(m_optional, s, [](std::vector<int32_t>& v, VLT_BASE_SEGMENT& seg) {
    vyr_xfr_vector(v, seg, VYR_XFR_INT{});
  });
}

void TOY_GRAPH::operator<<(VYR_VLT_SEGMENT& s) {
  vyr_vlt_scope::OBJECT_SCOPE object(s, &TOY_GRAPH::s_thunk, this);
  vyr_vlt_scope::field(s, "m_title", 30);
  s.xfr_c_string(&m_title);
  vyr_vlt_scope::field(s, "m_nodes", 31);
  vyr_xfr_vector(m_nodes, s, VYR_XFR_OWNED{&TOY_NODE::s_thunk});
  // Throws after the title and the nodes have gone out but before m_entry, so the failure hits a
  // half-written image. Reading ignores the flag.
  if (m_fail_write && !s.m_reading) throw std::runtime_error("write failed on purpose");
  vyr_vlt_scope::field(s, "m_entry", 32);
  s.xfr_obj_ref(&m_entry, &TOY_NODE::s_thunk);
  vyr_vlt_scope::field(s, "m_version", 33);
  s.xfr_u16(&m_version);
}

void TOY_OTHER::operator<<(VYR_VLT_SEGMENT& s) {
  vyr_vlt_scope::OBJECT_SCOPE object(s, &TOY_OTHER::s_thunk, this);
  s.xfr_int(&m_value);
}

TOY_BODY_COUNTS& toy_asgn_counts() {
  // Each thread has its own counts, so bodies transferred on another thread do not show up here.
  static thread_local TOY_BODY_COUNTS counts;
  return counts;
}

void TOY_ASGN::operator<<(VYR_VLT_SEGMENT& s) {
  // Taken before the object scope opens, so that the check below sees the offset as the caller
  // left it.
  int64_t saved = s.m_rel_offset;
  ++toy_asgn_counts().bodies;
  const char* base = static_cast<const char*>(s.m_base_addr);
  bool zero = true;
  for (size_t i = 0; i < sizeof(TOY_ASGN); ++i) zero = zero && base[i] == 0;
  // The context is right if the base address points at sizeof(TOY_ASGN) zero bytes and the offset
  // is the distance from this object to them: an object at 1000 with its base at 5000 needs the
  // offset 4000.
  if (!zero || reinterpret_cast<const char*>(this) + saved != base) ++toy_asgn_counts().bad_context;
  vyr_vlt_scope::OBJECT_SCOPE object(s, &TOY_ASGN::s_thunk, this);
  vyr_vlt_scope::field(s, "m_text", 40);
  vyr_xfr_string(m_text, s);
  vyr_vlt_scope::field(s, "m_side", 41);
  s.xfr_obj_ref(&m_side, &TOY_ASGN::s_thunk);
}

void TOY_KEY::operator<<(VYR_VLT_SEGMENT& s) {
  vyr_vlt_scope::OBJECT_SCOPE object(s, &TOY_KEY::s_thunk, this);
  vyr_vlt_scope::field(s, "m_vyr_assignment", 103);
  s.xfr_obj_ref(&m_vyr_assignment, &TOY_ASGN::s_thunk);
}

bool TOY_KEY::operator<(const TOY_KEY& other) const {
  // While the position table is set, keys are ordered by position, which needs no text. Otherwise
  // the texts decide, and an empty one counts as not yet read. Changing the text of an assignment
  // in use as a key would break the order of its map.
  if (vyr_asgn_to_position) return vyr_asgn_position_less(m_vyr_assignment, other.m_vyr_assignment);
  VYR_ASSERT_TEXT(!m_vyr_assignment->m_text.empty() && !other.m_vyr_assignment->m_text.empty(),
                  "unread assignment compared");
  return m_vyr_assignment->m_text < other.m_vyr_assignment->m_text;
}

TOY_BOX::~TOY_BOX() {
  for (auto& entry : m_lists) {
    if (entry.second) {
      // These vectors live in memory from the vyr allocator, so they are destroyed and freed in
      // two steps instead of with delete. This is done before the discard check, so it happens in
      // both cases.
      entry.second->~vector();
      vyr_mem_free(entry.second);
    }
  }
  if (vlt_discarding()) {
    for (TOY_ASGN* a : m_owned) delete a;  // the assignments it owns; the read frees the others
    return;
  }
  std::set<TOY_ASGN*> all;
  std::vector<TOY_ASGN*> todo(m_owned.begin(), m_owned.end());
  todo.insert(todo.end(), m_list.begin(), m_list.end());
  for (auto& entry : m_asgns) {
    // A key may name an assignment that nothing else holds, so keys are collected as well as
    // values.
    todo.push_back(entry.first.m_vyr_assignment);
    todo.push_back(entry.second);
  }
  while (!todo.empty()) {
    TOY_ASGN* a = todo.back();
    todo.pop_back();
    if (a && all.insert(a).second) todo.push_back(a->m_side);
  }
  // The containers still hold these pointers when their own destructors run later, which is
  // harmless because destroying a map compares no keys.
  for (TOY_ASGN* a : all) delete a;
}

TOY_ASGN* TOY_BOX::add_asgn(const std::string& text) {
  TOY_ASGN* a = new TOY_ASGN;
  a->m_text = text;
  // The box becomes the owner; the returned pointer is for use while the box lives and must not be
  // deleted by the caller.
  m_owned.push_back(a);
  return a;
}

void TOY_BOX::operator<<(VYR_VLT_SEGMENT& s) {
  vyr_vlt_scope::OBJECT_SCOPE object(s, &TOY_BOX::s_thunk, this);
  vyr_vlt_scope::field(s, "m_owned", 50);
  // The owned assignments go first; m_asgns and m_list below only refer to assignments and do not
  // own them.
  vyr_xfr_vector(m_owned, s, VYR_XFR_OWNED{&TOY_ASGN::s_thunk});
  vyr_vlt_scope::field(s, "m_children", 51);
  // Reading and writing take different calls here and for m_asgns, so both branches must keep to
  // the same stored form.
  if (s.m_reading)
    vyr_read_iname_set(s, m_children);
  else
    vyr_xfr_set(m_children, s, &vyr_uint32_thunk, "size == (UINT)_set.size()", "Val",
                VYR_XFR_INT{});
  vyr_vlt_scope::field(s, "m_asgns", 52);
  if (s.m_reading) {
    vyr_read_asgn_multimap<decltype(m_asgns), TOY_KEY, TOY_ASGN>(s, m_asgns, &TOY_KEY::s_thunk,
                                                                 &TOY_ASGN::s_thunk);
  } else
    vyr_xfr_keyed(m_asgns, s, &TOY_KEY::s_thunk, "size == (UINT)_multimap.size()",
                  VYR_XFR_EMBEDDED{}, VYR_XFR_REF{&TOY_ASGN::s_thunk});
  vyr_vlt_scope::field(s, "m_map", 53);
  vyr_xfr_keyed(m_map, s, &vyr_std_string_thunk, "size == (UINT)_map.size()", VYR_XFR_STRING{},
                VYR_XFR_INT{});
  vyr_vlt_scope::field(s, "m_strings", 54);
  vyr_xfr_keyed(m_strings, s, &vyr_std_string_thunk, "size == (UINT)_hash_map.size()",
                VYR_XFR_STRING{}, VYR_XFR_STRING{});
  vyr_vlt_scope::field(s, "m_lists", 55);
  auto list_xfr = [](std::vector<int32_t>& v, VLT_BASE_SEGMENT& seg) {
    vyr_xfr_vector(v, seg, VYR_XFR_INT{});
  };
  // A value may be a null list, which the destructor also allows for.
  vyr_xfr_keyed(m_lists, s, &vyr_uint32_thunk, "size == (UINT)_hash_map.size()", VYR_XFR_INT{},
                VYR_XFR_OPTIONAL_OWNED<decltype(list_xfr)>{list_xfr});
  vyr_vlt_scope::field(s, "m_list", 56);
  vyr_xfr_list(m_list, s, VYR_XFR_REF{&TOY_ASGN::s_thunk});
  vyr_vlt_scope::field(s, "m_ints", 57);
  vyr_xfr_vector(m_ints, s, VYR_XFR_INT{});
  vyr_vlt_scope::field(s, "m_int_set", 58);
  vyr_xfr_set(m_int_set, s, &vyr_uint32_thunk, "size == (UINT)_set.size()", "Val", VYR_XFR_INT{});
  vyr_vlt_scope::field(s, "m_pair", 59);
  vyr_xfr_pair(m_pair, s, VYR_XFR_STRING{}, VYR_XFR_INT{});
  vyr_vlt_scope::field(s, "m_flags", 60);
  vyr_xfr_flag_word(&m_flags, m_flags, s, &TOY_BOX::s_flag_thunk);
  if (s.m_reading)
    s.add_post_read_hook([this] {
      m_bodies_complete = true;
      for (TOY_ASGN* a : m_owned) m_bodies_complete = m_bodies_complete && a && !a->m_text.empty();
    });
}

TOY_SLICE::~TOY_SLICE() {
  if (m_items) {
    // Slots that were never filled are null, and deleting null does nothing. The array has no
    // count word before it, so it is freed from its first slot.
    for (uint32_t i = 0; i < m_count; ++i) delete m_items[i];
    mem_free(m_items);
  }
}

void TOY_SLICE::operator<<(VYR_VLT_SEGMENT& s) {
  vyr_vlt_scope::OBJECT_SCOPE object(s, &TOY_SLICE::s_thunk, this);
  vyr_vlt_scope::field(s, "m_items", 70);
  // The count goes first because the array transfer needs it: when reading, m_count has just been
  // filled in.
  s.xfr_count(&m_count);
  s.xfr_array(&m_items, &toy_asgn_ptr_thunk, m_count);
}

namespace {
// A container that only reports a size.
struct TOY_FAKE_SEQ {
  uint64_t n;
  // Reports n elements while begin() and end() are both null and resize() does nothing, so a huge
  // size can be claimed without using memory.
  size_t size() const { return static_cast<size_t>(n); }
  bool empty() const { return n == 0; }
  void resize(size_t) {}
  int32_t* begin() { return nullptr; }
  int32_t* end() { return nullptr; }
  const int32_t* begin() const { return nullptr; }
};
}  // namespace

void TOY_HUGE::operator<<(VYR_VLT_SEGMENT& s) {
  vyr_vlt_scope::OBJECT_SCOPE object(s, &TOY_HUGE::s_thunk, this);
  TOY_FAKE_SEQ fake{m_fake_size};
  vyr_xfr_list(fake, s, VYR_XFR_INT{});
}

// ---- helpers

std::vector<unsigned char> toy_read_bytes(const std::string& path) {
  // A file that cannot be opened gives an empty vector, not an error. Binary mode keeps line-end
  // bytes unchanged.
  std::ifstream f(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(f), {});
}

void toy_write_bytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The caller owns the graph. Its values sit at limits or in odd cases: 65535 for 16 bits, a weight
// beyond 32 bits, an empty name and an empty tag.
TOY_GRAPH* toy_make_graph(int extra_leaves) {
  TOY_GRAPH* g = new TOY_GRAPH;
  const char* title = "toy graph";
  g->m_title = static_cast<char*>(mem_alloc(std::strlen(title) + 1, MEM_UNCATEGORIZED, "test"));
  std::strcpy(g->m_title, title);
  g->m_version = 65535;
  TOY_LEAF* a = new TOY_LEAF;
  a->m_id = 1;
  a->m_name = "alpha";
  a->m_weight = -(int64_t(1) << 40);
  a->m_flag = true;
  a->m_color = TOY_NODE::BLUE;
  a->m_small = 65535;
  TOY_BRANCH* b = new TOY_BRANCH;
  b->m_id = -2;
  b->m_name = "";
  b->m_tags = {{"x", 1}, {"", -7}, {"long tag name", 2147483647}};
  // Placed in vyr_mem_alloc memory, like the vectors that ~TOY_BOX frees with vyr_mem_free.
  b->m_optional = new (vyr_mem_alloc(sizeof(std::vector<int32_t>))) std::vector<int32_t>{3, 1, 2};
  TOY_LEAF* child = new TOY_LEAF;
  child->m_id = 3;
  // The length 10 is needed (3 letters, the nul, 6 letters); without it the string would stop at
  // "nul".
  child->m_name = std::string("nul\0inside", 10);
  child->m_next = a;  // owned child refers back into the graph
  b->m_owned_child = child;
  TOY_BRANCH* c = new TOY_BRANCH;
  c->m_id = 4;
  c->m_name = "gamma";
  a->m_next = b;  // cycle a -> b -> c -> a
  b->m_next = c;
  c->m_next = a;
  // Covers a repeated target, a null and a node that another branch owns.
  a->m_links = {b, c, b, nullptr, child};
  c->m_links = {c};  // self reference
  g->m_nodes = {a, b, c};
  for (int i = 0; i < extra_leaves; ++i) {
    TOY_LEAF* l = new TOY_LEAF;
    l->m_id = 100 + i;
    l->m_name = "leaf" + std::to_string(i);
    // The list holds 3 + i nodes at this point, so the index is simply i: leaf0 points to a, leaf1
    // to b, leaf2 to c and leaf3 to leaf0.
    l->m_next = g->m_nodes[static_cast<size_t>(i) % g->m_nodes.size()];
    g->m_nodes.push_back(l);
  }
  g->m_entry = b;
  return g;
}

namespace {

// Matches two graphs node by node. pair() records which node stands for which and queues new
// pairs; node() compares the contents of a queued pair and pairs up its neighbours. A pair is
// queued once, so cycles end.
struct ISO {
  std::map<const TOY_NODE*, const TOY_NODE*> forward, backward;
  std::vector<std::pair<const TOY_NODE*, const TOY_NODE*>> todo;
  std::string error;

  bool pair(const TOY_NODE* x, const TOY_NODE* y) {
    if (!x || !y) {
      if (x != y) error = "null differs";
      return x == y;
    }
    auto f = forward.find(x);
    auto b = backward.find(y);
    // Both directions are needed. If x links twice to b but its copy to b1 and b2, `forward` shows
    // it; if two nodes were merged into one, `backward` does.
    if (f != forward.end() || b != backward.end()) {
      if (f == forward.end() || b == backward.end() || f->second != y || b->second != x) {
        error = "sharing differs at node " + std::to_string(x->m_id);
        return false;
      }
      return true;
    }
    forward[x] = y;
    backward[y] = x;
    todo.push_back({x, y});
    return true;
  }

  bool node(const TOY_NODE* x, const TOY_NODE* y) {
    // The equal typeid is what permits the static_casts below, and the equal link counts let the
    // loop use one index for both.
    if (typeid(*x) != typeid(*y) || x->m_id != y->m_id || x->m_name != y->m_name ||
        x->m_links.size() != y->m_links.size()) {
      error = "node " + std::to_string(x->m_id) + " differs";
      return false;
    }
    if (!pair(x->m_next, y->m_next)) return false;
    for (size_t i = 0; i < x->m_links.size(); ++i)
      if (!pair(x->m_links[i], y->m_links[i])) return false;
    if (auto lx = dynamic_cast<const TOY_LEAF*>(x)) {
      auto ly = static_cast<const TOY_LEAF*>(y);
      if (lx->m_weight != ly->m_weight || lx->m_flag != ly->m_flag || lx->m_color != ly->m_color ||
          lx->m_small != ly->m_small) {
        error = "leaf " + std::to_string(x->m_id) + " differs";
        return false;
      }
    } else {
      // A node that is not a leaf is taken to be a branch, so a further node class would need its
      // own case here.
      auto bx = static_cast<const TOY_BRANCH*>(x);
      auto by = static_cast<const TOY_BRANCH*>(y);
      // Contents are compared only if both vectors exist; a null and an empty vector count as
      // different.
      bool opt_same = (!bx->m_optional && !by->m_optional) ||
                      (bx->m_optional && by->m_optional && *bx->m_optional == *by->m_optional);
      if (bx->m_tags != by->m_tags || !opt_same) {
        error = "branch " + std::to_string(x->m_id) + " differs";
        return false;
      }
      if (!pair(bx->m_owned_child, by->m_owned_child)) return false;
    }
    return true;
  }
};

}  // namespace

std::string toy_graph_difference(const TOY_GRAPH& a, const TOY_GRAPH& b) {
  // Null titles are compared as "" to keep strcmp valid, and the next test then tells a null title
  // from an empty one.
  if (std::strcmp(a.m_title ? a.m_title : "", b.m_title ? b.m_title : "") != 0 ||
      (a.m_title == nullptr) != (b.m_title == nullptr) || a.m_version != b.m_version ||
      a.m_nodes.size() != b.m_nodes.size())
    return "graph fields differ";
  ISO iso;
  bool ok = iso.pair(a.m_entry, b.m_entry);
  for (size_t i = 0; ok && i < a.m_nodes.size(); ++i) ok = iso.pair(a.m_nodes[i], b.m_nodes[i]);
  // node() adds newly met pairs while this loop runs, so nodes reached only through links or owned
  // children are compared too. The first difference ends it.
  while (ok && !iso.todo.empty()) {
    auto p = iso.todo.back();
    iso.todo.pop_back();
    ok = iso.node(p.first, p.second);
  }
  return ok ? std::string() : iso.error;
}
