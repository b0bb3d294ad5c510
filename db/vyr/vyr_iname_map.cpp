// Children maps of instance names, their orderings, and the iterators over children.
#include "vyr_iname_map_sys.h"

#include <iterator>
#include <string>
#include <type_traits>

#include "pyr_basics/pyr_basics.h"
#include "vyr_assert.h"
#include "vyr_hpath_sys.h"
#include "vyr_init_order.h"
#include "vyr_inst_name_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_src_comp_sys.h"
#include "vyr_vlt_containers.h"

// ---------------------------------------------------------------------------------------
// Orderings

namespace {

// The two key buffers of one ordering; per thread, since simulation instances compare
// without the manager's lock.
struct KEY_BUFFERS {
  std::string m_a;
  std::string m_b;
};

KEY_BUFFERS& cs_keys() {
  static thread_local KEY_BUFFERS keys;
  return keys;
}

KEY_BUFFERS& ci_keys() {
  static thread_local KEY_BUFFERS keys;
  return keys;
}

// The key of a name: its schema's own identifier, else the name's identifier text in the
// buffer. A schema of the store is fetched without a pin: its text is valid only until the
// next store operation, so a caller that fetches another schema first copies it.
const char* name_key(VYR_NAME_SERVICE* service, const VYR_INSTANCE_NAME* name, ZRK_OC_ID id,
                     std::string* buffer) {
  const VYR_INSTANCE_SCHEMA* schema = id.is_none() ? name->get_schema()
                                                   : service->get_instance_schema(id, false);
  if (schema && !schema->schema_name()->empty()) return schema->schema_name()->c_str();
  return name->get_identifier(buffer).c_str();
}

// Orders two child ids by their names' keys under the comparison `cmp` of C strings.
// Names that are missing order last, among themselves by id. A key held outside the store
// (the search probe's) is taken first, so that a lookup copies no key.
bool unit_name_less(VYR_NAME_SERVICE* const* slot, uint32_t a, uint32_t b, KEY_BUFFERS& keys,
                    int (*cmp)(const char*, const char*)) {
  if (vyr_iname_key_to_position) return vyr_iname_position_less(a, b);
  VYR_NAME_SERVICE* service = slot ? *slot : nullptr;
  if (!service) service = vyr_attach_to_static_name_service();
  const VYR_INSTANCE_NAME* name_a = service ? service->get_instance_name(a) : nullptr;
  const VYR_INSTANCE_NAME* name_b = service ? service->get_instance_name(b) : nullptr;
  if (!name_a || !name_b) {
    msg_local_debug(VYR_MODULE_NAME, 2, "Unexpected argument to IS_LESS(0x%x, 0x%x)", a, b);
    if (name_a || name_b) return name_a != nullptr;
    return a < b;
  }
  ZRK_OC_ID id_a = name_a->get_ischema_id();
  ZRK_OC_ID id_b = name_b->get_ischema_id();
  if (!id_a.is_none() && id_b.is_none()) {
    const char* key_b = name_key(service, name_b, id_b, &keys.m_b);
    return cmp(name_key(service, name_a, id_a, &keys.m_a), key_b) < 0;
  }
  const char* key_a = name_key(service, name_a, id_a, &keys.m_a);
  if (!id_a.is_none() && key_a != keys.m_a.c_str()) {
    keys.m_a.assign(key_a);
    key_a = keys.m_a.c_str();
  }
  return cmp(key_a, name_key(service, name_b, id_b, &keys.m_b)) < 0;
}

// The last child a level lookup found not ordered before its key, and whether their keys
// are equal: the lower bound ends on that child, so the find compares it only once.
struct LEVEL_MATCH {
  bool m_valid = false;
  bool m_equal = false;
  uint32_t m_id = 0;
};

LEVEL_MATCH& level_match() {
  static thread_local LEVEL_MATCH match;
  return match;
}

// Orders a child id against a level key as the search probe of that key orders against it:
// a missing name orders after every key.
bool level_less(VYR_NAME_SERVICE* const* slot, uint32_t id, const char* key, bool id_first,
                KEY_BUFFERS& keys, int (*cmp)(const char*, const char*)) {
  VYR_NAME_SERVICE* service = slot ? *slot : nullptr;
  if (!service) service = vyr_attach_to_static_name_service();
  const VYR_INSTANCE_NAME* name = service ? service->get_instance_name(id) : nullptr;
  if (!name) {
    msg_local_debug(VYR_MODULE_NAME, 2, "Unexpected argument to IS_LESS(0x%x, 0x%x)",
                    id_first ? id : 0u, id_first ? 0u : id);
    return !id_first;
  }
  const char* own = name_key(service, name, name->get_ischema_id(), &keys.m_a);
  if (!id_first) return cmp(key, own) < 0;
  int order = cmp(own, key);
  if (order >= 0) level_match() = LEVEL_MATCH{true, order == 0, id};
  return order < 0;
}

}  // namespace

std::string_view vyr_iname_level_key(std::string_view level) {
  if (level.empty() || level[0] == '\\') return level;
  for (char c : level.substr(0, level.find('\0')))
    if (c == '*' || c == '?') return level;
  size_t escape = level.find('\\');
  size_t head = escape == std::string_view::npos ? level.size() : escape;
  size_t separator = VYR_HLEVEL::find_entity_instance_separator(level.data(), head);
  return separator == std::string_view::npos ? level : level.substr(separator + 1);
}

bool VYR_INSTANCE_NAME_UNIT_NAME_LESS::operator()(const uint32_t& a, const uint32_t& b) const {
  return unit_name_less(m_name_service, a, b, cs_keys(), gen_strcmp);
}
bool VYR_INSTANCE_NAME_UNIT_NAME_LESS::operator()(const uint32_t& a,
                                                  const VYR_INAME_LEVEL_KEY& b) const {
  return level_less(m_name_service, a, b.m_text, true, cs_keys(), gen_strcmp);
}
bool VYR_INSTANCE_NAME_UNIT_NAME_LESS::operator()(const VYR_INAME_LEVEL_KEY& a,
                                                  const uint32_t& b) const {
  return level_less(m_name_service, b, a.m_text, false, cs_keys(), gen_strcmp);
}

bool VYR_INSTANCE_NAME_UNIT_NAME_LESS_CI::operator()(const uint32_t& a, const uint32_t& b) const {
  return unit_name_less(m_name_service, a, b, ci_keys(), gen_stricmp);
}
bool VYR_INSTANCE_NAME_UNIT_NAME_LESS_CI::operator()(const uint32_t& a,
                                                     const VYR_INAME_LEVEL_KEY& b) const {
  return level_less(m_name_service, a, b.m_text, true, ci_keys(), gen_stricmp);
}
bool VYR_INSTANCE_NAME_UNIT_NAME_LESS_CI::operator()(const VYR_INAME_LEVEL_KEY& a,
                                                     const uint32_t& b) const {
  return level_less(m_name_service, b, a.m_text, false, ci_keys(), gen_stricmp);
}

// ---------------------------------------------------------------------------------------
// Positions

VYR_INSTANCE_NAME* VYR_NAME_POSITION::resolve() const {
  VYR_ASSERT_TEXT(m_name_service, "m_name_service");
  return m_name_service ? m_name_service->get_instance_name(get_id()) : nullptr;
}

// ---------------------------------------------------------------------------------------
// Type iterator

VYR_INSTANCE_NAME_TYPE_ITERATOR::VYR_INSTANCE_NAME_TYPE_ITERATOR(const VYR_NAME_ITERATOR& begin,
                                                                 const VYR_NAME_ITERATOR& end,
                                                                 INC_OPTION options)
    : m_cur(begin), m_end(end) {
  set_schema_flag(options);
  set_inst_name_flag(options);
  if (!cur_name_matched()) find_next_match();
}

VYR_INSTANCE_NAME_TYPE_ITERATOR& VYR_INSTANCE_NAME_TYPE_ITERATOR::operator++() {
  find_next_match();
  return *this;
}

VYR_INSTANCE_NAME_TYPE_ITERATOR VYR_INSTANCE_NAME_TYPE_ITERATOR::operator++(int) {
  VYR_INSTANCE_NAME_TYPE_ITERATOR before(*this);
  find_next_match();
  return before;
}

namespace {

struct SELECTION {
  uint32_t m_option;
  uint32_t m_mask;
};

const SELECTION schema_selection[] = {
    {VYR_INSTANCE_NAME_TYPE_ITERATOR::INC_PRIMITIVE, VYR_INSTANCE_SCHEMA::PRIMITIVE_TYPE},
    {VYR_INSTANCE_NAME_TYPE_ITERATOR::INC_MACROFUNCTION, VYR_INSTANCE_SCHEMA::MACROFUNCTION_TYPE},
    {VYR_INSTANCE_NAME_TYPE_ITERATOR::INC_PORT, VYR_INSTANCE_SCHEMA::PORT_TYPE},
    {VYR_INSTANCE_NAME_TYPE_ITERATOR::INC_GROUP, VYR_INSTANCE_SCHEMA::GROUP_TYPE},
};

const SELECTION name_selection[] = {
    {VYR_INSTANCE_NAME_TYPE_ITERATOR::INC_USER_ENTERED, VYR_INSTANCE_NAME_FLAG::USER_ENTERED},
    {VYR_INSTANCE_NAME_TYPE_ITERATOR::INC_COMPILER_DISCOVERED,
     VYR_INSTANCE_NAME_FLAG::COMPILER_DISCOVERED},
    {VYR_INSTANCE_NAME_TYPE_ITERATOR::INC_INPUT, VYR_INSTANCE_NAME_FLAG::INPUT},
    {VYR_INSTANCE_NAME_TYPE_ITERATOR::INC_OUTPUT, VYR_INSTANCE_NAME_FLAG::OUTPUT},
    {VYR_INSTANCE_NAME_TYPE_ITERATOR::INC_BIDIR, VYR_INSTANCE_NAME_FLAG::BIDIR},
    {VYR_INSTANCE_NAME_TYPE_ITERATOR::INC_REG_OR_COMB,
     VYR_INSTANCE_NAME_FLAG::REG | VYR_INSTANCE_NAME_FLAG::COMB},
    {VYR_INSTANCE_NAME_TYPE_ITERATOR::INC_MEMORY, VYR_INSTANCE_NAME_FLAG::MEMORY},
    {VYR_INSTANCE_NAME_TYPE_ITERATOR::INC_REG, VYR_INSTANCE_NAME_FLAG::REG},
    {VYR_INSTANCE_NAME_TYPE_ITERATOR::INC_COMB, VYR_INSTANCE_NAME_FLAG::COMB},
    {VYR_INSTANCE_NAME_TYPE_ITERATOR::INC_PRE_SYNTHESIS, VYR_INSTANCE_NAME_FLAG::PRE_SYNTHESIS},
    {VYR_INSTANCE_NAME_TYPE_ITERATOR::INC_POST_FITTING, VYR_INSTANCE_NAME_FLAG::POST_FITTING},
    {VYR_INSTANCE_NAME_TYPE_ITERATOR::INC_MACHINE, VYR_INSTANCE_NAME_FLAG::MACHINE},
};

template <size_t N>
uint32_t selected_mask(const SELECTION (&table)[N], uint32_t options) {
  uint32_t mask = 0;
  for (const SELECTION& row : table)
    if (options & row.m_option) mask |= row.m_mask;
  return mask;
}

}  // namespace

void VYR_INSTANCE_NAME_TYPE_ITERATOR::set_schema_flag(INC_OPTION options) {
  m_schema_flag = selected_mask(schema_selection, options);
}

void VYR_INSTANCE_NAME_TYPE_ITERATOR::set_inst_name_flag(INC_OPTION options) {
  m_inst_name_flag = selected_mask(name_selection, options);
}

bool VYR_INSTANCE_NAME_TYPE_ITERATOR::cur_name_matched() {
  if (m_cur == m_end) return false;
  const VYR_INSTANCE_NAME* name = *m_cur;
  if (!name) return false;
  if (m_schema_flag != 0) {
    const VYR_INSTANCE_SCHEMA* schema = name->get_schema();
    if (!schema || (schema->get_flag() & m_schema_flag) == 0) return false;
  }
  return m_inst_name_flag == 0 || (name->get_flag().m_flag & m_inst_name_flag) != 0;
}

bool VYR_INSTANCE_NAME_TYPE_ITERATOR::find_next_match() {
  if (m_cur == m_end) return false;
  ++m_cur;
  while (m_cur != m_end) {
    if (cur_name_matched()) return true;
    ++m_cur;
  }
  return false;
}

// ---------------------------------------------------------------------------------------
// Descendant walk

namespace {

// A child of a tree root that stands for a debug hub: its component is not primitive and
// is named "wux_hub" or "wux_probewatch" in any case.
bool is_debug_hub(const VYR_INSTANCE_NAME* child) {
  const VYR_SOURCE_COMPONENT* component = child->get_source_component();
  if (!component || component->is_primitive()) return false;
  const char* name = component->get_component_name().c_str();
  return gen_stricmp(name, "wux_hub") == 0 || gen_stricmp(name, "wux_probewatch") == 0;
}

}  // namespace

// A group's child range is empty: its members are its siblings.
bool VYR_DESCENDANT_ITERATOR::enters(const VYR_INSTANCE_NAME* name) {
  return name->begin_child() != name->end_child();
}

VYR_DESCENDANT_ITERATOR::VYR_DESCENDANT_ITERATOR(const VYR_INSTANCE_NAME* start,
                                                 bool skip_debug_hubs)
    : m_skip_debug_hubs(skip_debug_hubs), m_start(const_cast<VYR_INSTANCE_NAME*>(start)) {
  if (start && enters(start)) {
    m_cur_pos = start->begin_child();
    m_cur_end = start->end_child();
    m_queue.push_back(m_start);
    m_queue_size = 1;
  }
}

VYR_INSTANCE_NAME* VYR_DESCENDANT_ITERATOR::operator*() const {
  if (m_start) return m_start;
  if (m_queue.empty()) return nullptr;
  const VYR_INSTANCE_NAME* parent = m_queue.front();
  VYR_ASSERT_TEXT(parent, "parent != 0");
  if (!parent || m_cur_pos == m_cur_end) return nullptr;
  return const_cast<VYR_INSTANCE_NAME*>(*m_cur_pos);
}

VYR_DESCENDANT_ITERATOR& VYR_DESCENDANT_ITERATOR::operator++() {
  if (m_start) {
    m_start = nullptr;
    return *this;
  }
  if (m_queue.empty()) return *this;
  VYR_INSTANCE_NAME* parent = m_queue.front();
  VYR_ASSERT_TEXT(parent, "parent != 0");
  VYR_ASSERT_TEXT(m_cur_pos != m_cur_end, "m_cur_pos != parent->end_child()");
  VYR_INSTANCE_NAME* child = const_cast<VYR_INSTANCE_NAME*>(*m_cur_pos);
  if (child && enters(child) &&
      !(m_skip_debug_hubs && parent->is_tree_root() && is_debug_hub(child))) {
    m_queue.push_back(child);
    ++m_queue_size;
  }
  ++m_cur_pos;
  if (m_cur_pos != m_cur_end) return *this;
  m_queue.pop_front();
  --m_queue_size;
  if (m_queue.empty()) return *this;
  VYR_ASSERT_TEXT(m_queue.front(), "parent != 0");
  m_cur_pos = m_queue.front()->begin_child();
  m_cur_end = m_queue.front()->end_child();
  return *this;
}

bool VYR_DESCENDANT_ITERATOR::operator==(const VYR_DESCENDANT_ITERATOR& other) const {
  if (m_queue.empty() || other.m_queue.empty())
    return m_queue.empty() && other.m_queue.empty() && m_start == other.m_start;
  return m_start == other.m_start && m_queue.front() == other.m_queue.front() &&
         m_queue_size == other.m_queue_size && m_cur_pos == other.m_cur_pos;
}

// ---------------------------------------------------------------------------------------
// The map base

VYR_MAP_OF_INSTANCE_NAME::~VYR_MAP_OF_INSTANCE_NAME() = default;

void VYR_MAP_OF_INSTANCE_NAME::serialize(VLT_SEGMENT& segment) {
  *this << static_cast<VYR_VLT_SEGMENT&>(segment);
}
const VLT_VIRTUAL_THUNK_INFO* VYR_MAP_OF_INSTANCE_NAME::vlt_thunk_info() const { return &s_thunk; }
void* VYR_MAP_OF_INSTANCE_NAME::vlt_this_ptr() { return this; }

void VYR_MAP_OF_INSTANCE_NAME::set_name_service(VYR_NAME_SERVICE* service) {
  if (m_name_service && service && service != m_name_service) clear();
  m_name_service = service;
}

namespace {

// The key of a level as a C string, in a buffer of the thread's that keeps its capacity.
VYR_INAME_LEVEL_KEY level_key_text(std::string_view level) {
  static thread_local std::string buffer;
  buffer.assign(vyr_iname_level_key(level));
  return VYR_INAME_LEVEL_KEY(buffer.c_str());
}

}  // namespace

bool VYR_MAP_OF_INSTANCE_NAME::find_level(std::string_view level, VYR_NAME_ITERATOR* pos) {
  if (m_set_kind == OTHER_SET) return false;
  VYR_INAME_LEVEL_KEY text = level_key_text(level);
  *pos = m_set_kind == CS_SET ? static_cast<VYR_MAP_OF_INSTANCE_NAME_CS*>(this)->find(text)
                              : static_cast<VYR_MAP_OF_INSTANCE_NAME_CI*>(this)->find(text);
  return true;
}

bool VYR_MAP_OF_INSTANCE_NAME::find_level_next(std::string_view level, VYR_NAME_ITERATOR* pos) {
  if (m_set_kind == OTHER_SET) return false;
  VYR_INAME_LEVEL_KEY text = level_key_text(level);
  return m_set_kind == CS_SET
             ? static_cast<VYR_MAP_OF_INSTANCE_NAME_CS*>(this)->find_next(text, pos)
             : static_cast<VYR_MAP_OF_INSTANCE_NAME_CI*>(this)->find_next(text, pos);
}

// ---------------------------------------------------------------------------------------
// The two maps share one implementation over their set; TAG marks the positions of that set.

namespace {

template <class SET, class TAG>
struct VYR_INAME_MAP_IMPL {
  typedef typename SET::const_iterator POSITION;

  static POSITION position(const VYR_NAME_POSITION& pos, VYR_CS_SET_POSITION) {
    return pos.cs_position();
  }
  static POSITION position(const VYR_NAME_POSITION& pos, VYR_CI_SET_POSITION) {
    return pos.ci_position();
  }
  static VYR_NAME_ITERATOR at(const VYR_MAP_OF_INSTANCE_NAME& map, POSITION pos) {
    VYR_NAME_ITERATOR it(pos, TAG());
    it.set_name_service(map.get_name_service());
    return it;
  }
  // The ids of other, ordered by the ordering of set (which refers to its own map).
  static void assign(SET& set, const SET& other) {
    set.clear();
    set.insert(other.begin(), other.end());
  }
  // The hint is only a guess: a wrong one costs a full search, never a wrong place.
  static std::pair<VYR_NAME_ITERATOR, bool> insert(const VYR_MAP_OF_INSTANCE_NAME& map, SET& set,
                                                   POSITION& hint, uint32_t id) {
    size_t before = set.size();
    POSITION pos = set.insert(hint, id);
    hint = set.end();
    return {at(map, pos), set.size() != before};
  }
  // A find (of an id or a level key) that keeps the lower bound it reached as the hint for
  // the next insert.
  template <class KEY>
  static VYR_NAME_ITERATOR find(const VYR_MAP_OF_INSTANCE_NAME& map, SET& set, POSITION& hint,
                                const KEY& key) {
    POSITION pos = set.lower_bound(key);
    // Written only when it moves: lookups in the shared empty map write nothing.
    if (pos != hint) hint = pos;
    if (pos == set.end() || set.key_comp()(key, *pos)) return at(map, set.end());
    return at(map, pos);
  }
  static VYR_NAME_ITERATOR find(const VYR_MAP_OF_INSTANCE_NAME& map, SET& set, POSITION& hint,
                                const VYR_INAME_LEVEL_KEY& key) {
    LEVEL_MATCH& match = level_match();
    match.m_valid = false;
    POSITION pos = set.lower_bound(key);
    if (pos != hint) hint = pos;
    if (pos == set.end()) return at(map, pos);
    bool equal = match.m_valid && match.m_id == *pos ? match.m_equal : !set.key_comp()(key, *pos);
    return at(map, equal ? pos : set.end());
  }
  // The find of a key that orders after the entry at the hint: the entry after that one is
  // the only other one compared. False when the key orders elsewhere.
  static bool find_next(const VYR_MAP_OF_INSTANCE_NAME& map, SET& set, POSITION& hint,
                        const VYR_INAME_LEVEL_KEY& key, VYR_NAME_ITERATOR* out) {
    if (hint == set.end() || !set.key_comp()(*hint, key)) return false;
    POSITION next = std::next(hint);
    LEVEL_MATCH& match = level_match();
    match.m_valid = false;
    if (next != set.end() && set.key_comp()(*next, key)) return false;
    hint = next;
    bool equal =
        next != set.end() &&
        (match.m_valid && match.m_id == *next ? match.m_equal : !set.key_comp()(key, *next));
    *out = at(map, equal ? next : set.end());
    return true;
  }
  static void erase(SET& set, POSITION& hint, const VYR_NAME_ITERATOR& pos) {
    hint = set.end();
    set.erase(position(pos, TAG()));
  }
  static size_t erase(SET& set, POSITION& hint, uint32_t id) {
    hint = set.end();
    return set.erase(id);
  }
};

typedef VYR_INAME_MAP_IMPL<VYR_INAME_ID_SET_CS, VYR_CS_SET_POSITION> CS_IMPL;
typedef VYR_INAME_MAP_IMPL<VYR_INAME_ID_SET_CI, VYR_CI_SET_POSITION> CI_IMPL;

}  // namespace

// The members of both map classes, forwarding to their implementation.
// clang-format off
#define VYR_INAME_MAP_MEMBERS(MAP, LESS, IMPL, KIND)                                               \
  MAP::MAP() : m_map(LESS(&m_name_service)) { m_set_kind = KIND; }                                 \
  MAP::MAP(const MAP& other) : VYR_MAP_OF_INSTANCE_NAME(other), m_map(LESS(&m_name_service)) {     \
    m_set_kind = KIND;                                                                             \
    m_hint = m_map.end();                                                                          \
    IMPL::assign(m_map, other.m_map);                                                              \
  }                                                                                                \
  MAP& MAP::operator=(const MAP& other) {                                                          \
    if (this == &other) return *this;                                                              \
    VYR_MAP_OF_INSTANCE_NAME::operator=(other);                                                    \
    m_hint = m_map.end();                                                                          \
    IMPL::assign(m_map, other.m_map);                                                              \
    return *this;                                                                                  \
  }                                                                                                \
  MAP::~MAP() = default;                                                                           \
  void MAP::serialize(VLT_SEGMENT& segment) { *this << static_cast<VYR_VLT_SEGMENT&>(segment); }   \
  const VLT_VIRTUAL_THUNK_INFO* MAP::vlt_thunk_info() const { return &s_thunk; }                   \
  void* MAP::vlt_this_ptr() { return this; }                                                       \
  void MAP::clear() {                                                                              \
    m_hint = m_map.end();                                                                          \
    m_map.clear();                                                                                 \
  }                                                                                                \
  std::pair<VYR_NAME_ITERATOR, bool> MAP::insert(const uint32_t& id) {                             \
    return IMPL::insert(*this, m_map, m_hint, id);                                                 \
  }                                                                                                \
  VYR_NAME_ITERATOR MAP::find(const uint32_t& id) {                                                \
    return IMPL::find(*this, m_map, m_hint, id);                                                   \
  }                                                                                                \
  VYR_NAME_ITERATOR MAP::find(const VYR_INAME_LEVEL_KEY& key) {                                    \
    return IMPL::find(*this, m_map, m_hint, key);                                                  \
  }                                                                                                \
  bool MAP::find_next(const VYR_INAME_LEVEL_KEY& key, VYR_NAME_ITERATOR* pos) {                    \
    return IMPL::find_next(*this, m_map, m_hint, key, pos);                                        \
  }                                                                                                \
  VYR_CONST_NAME_ITERATOR MAP::begin() const { return IMPL::at(*this, m_map.begin()); }            \
  VYR_NAME_ITERATOR MAP::begin() { return IMPL::at(*this, m_map.begin()); }                        \
  VYR_CONST_NAME_ITERATOR MAP::end() const { return IMPL::at(*this, m_map.end()); }                \
  VYR_NAME_ITERATOR MAP::end() { return IMPL::at(*this, m_map.end()); }                            \
  void MAP::erase(VYR_NAME_ITERATOR pos) { IMPL::erase(m_map, m_hint, pos); }                      \
  size_t MAP::erase(const uint32_t& id) { return IMPL::erase(m_map, m_hint, id); }                 \
  VYR_MAP_OF_INSTANCE_NAME* MAP::alloc_clone(MEM_SEGMENT*) const { return new MAP(); }
// clang-format on

VYR_INAME_MAP_MEMBERS(VYR_MAP_OF_INSTANCE_NAME_CS, VYR_INSTANCE_NAME_UNIT_NAME_LESS, CS_IMPL,
                      CS_SET)
VYR_INAME_MAP_MEMBERS(VYR_MAP_OF_INSTANCE_NAME_CI, VYR_INSTANCE_NAME_UNIT_NAME_LESS_CI, CI_IMPL,
                      CI_SET)
#undef VYR_INAME_MAP_MEMBERS

// ---------------------------------------------------------------------------------------
// Renumbering in place. The order is by the children's keys, which a new id leaves alone: the
// ids are rewritten in their nodes, and no entry's fate depends on when it is met. Walking one
// tree in key order is a chain of dependent loads through scattered nodes, so the trees of
// many sets are walked at once, each breadth first from its root: a node is fetched when its
// parent queues it and read a window's worth of nodes later. The nodes whose entries go are
// erased once every walk is done, so that no walk meets a rebalanced tree. The walk reads
// the nodes' links, which only this standard library's set lets it reach; elsewhere each set
// is walked in order.

#if defined(__GLIBCXX__)

class VYR_INAME_RENUMBERING {
 public:
  VYR_INAME_RENUMBERING(VYR_MAP_OF_INSTANCE_NAME::RENUMBER_FN renumber, void* context)
      : m_renumber(renumber), m_context(context) {}

  void run(VYR_MAP_OF_INSTANCE_NAME* const* maps, size_t map_count) {
    m_maps = maps;
    m_map_count = map_count;
    for (size_t k = 0; k < kMapsAhead && k < map_count; ++k) __builtin_prefetch(maps[k]);
    for (;;) {
      while (m_next < m_map_count && start(m_next)) ++m_next;
      if (m_count == 0) break;
      visit(m_queue[m_head]);
      m_head = (m_head + 1) % kWindow;
      --m_count;
      --m_held;
      while (m_count < kWindow && !m_backlog.empty()) {
        queue(m_backlog.back());
        m_backlog.pop_back();
      }
    }
    for (const ITEM& gone : m_gone) erase(gone);
  }

 private:
  typedef std::_Rb_tree_node_base NODE;
  typedef std::_Rb_tree_node<uint32_t> VALUE_NODE;
  static_assert(
      std::is_same<VYR_INAME_ID_SET_CS::const_iterator::_Base_ptr, const NODE*>::value &&
          std::is_same<VYR_INAME_ID_SET_CI::const_iterator::_Base_ptr, const NODE*>::value,
      "both sets keep their ids in the same nodes");
  struct ITEM {
    NODE* m_node;
    size_t m_index;
  };
  static constexpr size_t kWindow = 64;
  static constexpr size_t kMapsAhead = 8;

  template <class SET>
  static NODE* root(SET& set) {
    return const_cast<NODE*>(set.end()._M_node)->_M_parent;
  }
  static uint32_t& value(NODE* node) { return *static_cast<VALUE_NODE*>(node)->_M_valptr(); }

  // The root of map `index` into the window, when the window has room for all of its nodes
  // (or is empty); maps of other classes are cleared.
  bool start(size_t index) {
    VYR_MAP_OF_INSTANCE_NAME* map = m_maps[index];
    NODE* top = nullptr;
    size_t size = 0;
    if (map->m_set_kind == VYR_MAP_OF_INSTANCE_NAME::CS_SET) {
      if (!begin(static_cast<VYR_MAP_OF_INSTANCE_NAME_CS*>(map), &top, &size)) return false;
    } else if (map->m_set_kind == VYR_MAP_OF_INSTANCE_NAME::CI_SET) {
      if (!begin(static_cast<VYR_MAP_OF_INSTANCE_NAME_CI*>(map), &top, &size)) return false;
    } else {
      map->clear();
    }
    map->set_marked(false);
    if (index + kMapsAhead < m_map_count) __builtin_prefetch(m_maps[index + kMapsAhead]);
    m_held += size;
    if (top) queue(ITEM{top, index});
    return true;
  }

  // The root and size of a set the window has room for; its insert hint is reset.
  template <class MAP>
  bool begin(MAP* map, NODE** top, size_t* size) {
    *size = map->m_map.size();
    if (m_held != 0 && m_held + *size > kWindow) return false;
    map->m_hint = map->m_map.end();
    *top = root(map->m_map);
    return true;
  }

  // A node into the window, or onto the backlog while the window is full.
  void queue(const ITEM& item) {
    if (m_count == kWindow) {
      m_backlog.push_back(item);
      return;
    }
    const char* node = reinterpret_cast<const char*>(item.m_node);
    __builtin_prefetch(node);
    __builtin_prefetch(node + sizeof(VALUE_NODE) - 1);
    m_queue[(m_head + m_count) % kWindow] = item;
    ++m_count;
  }

  void visit(const ITEM& item) {
    NODE* node = item.m_node;
    if (node->_M_left) queue(ITEM{node->_M_left, item.m_index});
    if (node->_M_right) queue(ITEM{node->_M_right, item.m_index});
    uint32_t id = m_renumber(m_context, item.m_index, value(node));
    if (id != 0)
      value(node) = id;
    else
      m_gone.push_back(item);
  }

  void erase(const ITEM& gone) {
    VYR_MAP_OF_INSTANCE_NAME* map = m_maps[gone.m_index];
    if (map->m_set_kind == VYR_MAP_OF_INSTANCE_NAME::CS_SET) {
      VYR_INAME_ID_SET_CS& set = static_cast<VYR_MAP_OF_INSTANCE_NAME_CS*>(map)->m_map;
      set.erase(VYR_INAME_ID_SET_CS::const_iterator(gone.m_node));
    } else {
      VYR_INAME_ID_SET_CI& set = static_cast<VYR_MAP_OF_INSTANCE_NAME_CI*>(map)->m_map;
      set.erase(VYR_INAME_ID_SET_CI::const_iterator(gone.m_node));
    }
  }

  VYR_MAP_OF_INSTANCE_NAME::RENUMBER_FN m_renumber;
  void* m_context;
  VYR_MAP_OF_INSTANCE_NAME* const* m_maps = nullptr;
  size_t m_map_count = 0;
  size_t m_next = 0;
  ITEM m_queue[kWindow];
  size_t m_head = 0;
  size_t m_count = 0;
  // Nodes of the started sets not yet visited.
  size_t m_held = 0;
  std::vector<ITEM> m_backlog;
  std::vector<ITEM> m_gone;
};

#else

class VYR_INAME_RENUMBERING {
 public:
  VYR_INAME_RENUMBERING(VYR_MAP_OF_INSTANCE_NAME::RENUMBER_FN renumber, void* context)
      : m_renumber(renumber), m_context(context) {}

  void run(VYR_MAP_OF_INSTANCE_NAME* const* maps, size_t map_count) {
    for (size_t index = 0; index < map_count; ++index) {
      VYR_MAP_OF_INSTANCE_NAME* map = maps[index];
      map->set_marked(false);
      if (map->m_set_kind == VYR_MAP_OF_INSTANCE_NAME::CS_SET)
        walk(static_cast<VYR_MAP_OF_INSTANCE_NAME_CS*>(map), index);
      else if (map->m_set_kind == VYR_MAP_OF_INSTANCE_NAME::CI_SET)
        walk(static_cast<VYR_MAP_OF_INSTANCE_NAME_CI*>(map), index);
      else
        map->clear();
    }
  }

 private:
  template <class MAP>
  void walk(MAP* map, size_t index) {
    map->m_hint = map->m_map.end();
    for (auto it = map->m_map.begin(); it != map->m_map.end();) {
      uint32_t id = m_renumber(m_context, index, *it);
      if (id == 0) {
        it = map->m_map.erase(it);
      } else {
        const_cast<uint32_t&>(*it) = id;
        ++it;
      }
    }
  }

  VYR_MAP_OF_INSTANCE_NAME::RENUMBER_FN m_renumber;
  void* m_context;
};

#endif

void VYR_MAP_OF_INSTANCE_NAME::renumber_in_place(VYR_MAP_OF_INSTANCE_NAME* const* maps,
                                                 size_t map_count, RENUMBER_FN renumber,
                                                 void* context) {
  VYR_INAME_RENUMBERING(renumber, context).run(maps, map_count);
}

// ---------------------------------------------------------------------------------------
// Insert hints kept across a lookup of another key

VYR_NAME_ITERATOR VYR_MAP_OF_INSTANCE_NAME_CS::insert_hint() { return CS_IMPL::at(*this, m_hint); }
void VYR_MAP_OF_INSTANCE_NAME_CS::restore_insert_hint(const VYR_NAME_ITERATOR& hint) {
  m_hint = CS_IMPL::position(hint, VYR_CS_SET_POSITION());
}
VYR_NAME_ITERATOR VYR_MAP_OF_INSTANCE_NAME_CI::insert_hint() { return CI_IMPL::at(*this, m_hint); }
void VYR_MAP_OF_INSTANCE_NAME_CI::restore_insert_hint(const VYR_NAME_ITERATOR& hint) {
  m_hint = CI_IMPL::position(hint, VYR_CI_SET_POSITION());
}

VYR_NAME_ITERATOR VYR_MAP_OF_INSTANCE_NAME::insert_hint() {
  if (m_set_kind == CS_SET) return static_cast<VYR_MAP_OF_INSTANCE_NAME_CS*>(this)->insert_hint();
  if (m_set_kind == CI_SET) return static_cast<VYR_MAP_OF_INSTANCE_NAME_CI*>(this)->insert_hint();
  return end();
}

void VYR_MAP_OF_INSTANCE_NAME::restore_insert_hint(const VYR_NAME_ITERATOR& hint) {
  // A place of the other kind of set is not one of this map's.
  if (m_set_kind == CS_SET && hint.is_case_sensitive())
    static_cast<VYR_MAP_OF_INSTANCE_NAME_CS*>(this)->restore_insert_hint(hint);
  else if (m_set_kind == CI_SET && !hint.is_case_sensitive())
    static_cast<VYR_MAP_OF_INSTANCE_NAME_CI*>(this)->restore_insert_hint(hint);
}

// ---------------------------------------------------------------------------------------
// The shared empty map

namespace {
VYR_MAP_OF_INSTANCE_NAME_CS s_empty_iname_map VYR_INIT_PRIORITY(VYR_INIT_SHARED);
}

VYR_MAP_OF_INSTANCE_NAME_CS& vyr_empty_iname_map() { return s_empty_iname_map; }
