// Source components and their collection.
#include "vyr_src_comp_sys.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "pyr_basics/pyr_basics.h"
#include "pyr_notes/pyr_msgs.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_assert.h"
#include "vyr_hpath_sys.h"
#include "vyr_msgs_sys.h"
#include "vyr_primitive_sys.h"
#include "vyr_tools_sys.h"

// ---------------------------------------------------------------------------------------
// Keys. Names compare as NUL-terminated texts against views in one pass, so a lookup builds
// neither a key nor a length.

namespace {

// Keeps a collection of named components and routes assignments to them. Each component is
// identified by name and library, and the body indexes it by exact key, by key ignoring case, by
// id and, for some, in a separate legacy map. These indexes hold the same pointers, so creating,
// renaming and erasing must go through the body, which updates them together. Creating an
// assignment from a target path picks the path's application level, finds or creates the component
// it names, and joins that component's assignment target with the one that receives the
// assignment. Iterators walk the exact-key map through a small heap body that each of them owns.
struct FOLD_TABLE {
  unsigned char m_fold[256];
  constexpr FOLD_TABLE() : m_fold() {
    // Only ASCII capitals change, for example 'A' (65) becomes 65 - 65 + 97 = 97. NUL maps to
    // itself, which compare_text needs to recognise the end of a text after folding.
    for (int c = 0; c < 256; ++c)
      m_fold[c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
};
constexpr FOLD_TABLE kFold;

// The two policies plug into the comparison templates below: this one keeps bytes as they are,
// FOLDED sends them through the table. Both work on unsigned bytes, so values above 127 sort after
// ASCII.
struct SAME {
  static unsigned char f(unsigned char c) { return c; }
};
struct FOLDED {
  static unsigned char f(unsigned char c) { return kFold.m_fold[c]; }
};

// A NUL-terminated text against a view; a NUL in the view ends both.
template <class F>
int compare_text(const char* z, std::string_view v) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(z);
  const unsigned char* q = reinterpret_cast<const unsigned char*>(v.data());
  // No length of z is needed. If z ends first, its NUL differs from the view's byte and the loop
  // returns, so p is not read past its terminator. For "ab" against "abc", i = 2 compares 0 with
  // 'c' and gives -1.
  for (size_t i = 0, n = v.size(); i < n; ++i) {
    unsigned char a = F::f(p[i]);
    unsigned char b = F::f(q[i]);
    if (a != b) return a < b ? -1 : 1;
    if (a == 0) return 0;
  }
  // Reached only when every byte of the view matched a non-NUL byte of z, so this index is still
  // inside the text. "abc" against "ab" finds 'c' here and gives 1.
  return p[v.size()] ? 1 : 0;
}

// Unlike compare_text, this goes by the two sizes, so a NUL inside is an ordinary byte. With an
// equal common part the shorter view sorts first.
template <class F>
int compare_view(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = F::f(static_cast<unsigned char>(a[i]));
    unsigned char y = F::f(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The name decides first and the library only breaks ties, so components of one name stand next to
// each other in a map, ordered by library.
template <class F>
int compare_key(const VYR_SRC_COMP_KEY& a, const VYR_SRC_COMP_KEY_VIEW& b) {
  int c = compare_text<F>(a.first.c_str(), b.m_name);
  return c != 0 ? c : compare_view<F>(a.second, b.m_library);
}

template <class F>
int compare_keys(const VYR_SRC_COMP_KEY& a, const VYR_SRC_COMP_KEY& b) {
  // Passing the name through c_str() cuts it at its first NUL, just as compare_text does with the
  // other side. Key against key therefore orders the same way as key against view.
  return compare_key<F>(a, VYR_SRC_COMP_KEY_VIEW{b.first.c_str(), b.second});
}

// Makes null and empty text equal, so a component created with a null library is found with "" and
// the other way round.
const char* text_of(const char* s) { return s ? s : ""; }

VYR_SRC_COMP_KEY_VIEW view_of(const char* name, const char* library) {
  return VYR_SRC_COMP_KEY_VIEW{text_of(name), text_of(library)};
}

// The view borrows the component's texts. It follows the current name, so it must be taken anew
// after a rename and must not be kept across one.
VYR_SRC_COMP_KEY_VIEW own_view(const VYR_SOURCE_COMPONENT* sc) {
  return VYR_SRC_COMP_KEY_VIEW{sc->get_component_name().c_str(), sc->get_library()};
}

bool same_ci(const VYR_SRC_COMP_KEY& key, const VYR_SOURCE_COMPONENT* sc) {
  return compare_key<FOLDED>(key, own_view(sc)) == 0;
}

// Takes ownership of the message and deletes it once posted; a null message posts nothing.
template <class MSG>
void post(MSG* message) {
  std::unique_ptr<MSG> owned(message);
  if (owned) msg_post(*owned);
}

}  // namespace

// The three overloads must agree on one order, because the map sorts with key against key but
// searches with a view on either side.
bool VYR_SRC_COMP_LESS::operator()(const VYR_SRC_COMP_KEY& a, const VYR_SRC_COMP_KEY& b) const {
  return compare_keys<SAME>(a, b) < 0;
}
bool VYR_SRC_COMP_LESS::operator()(const VYR_SRC_COMP_KEY& a,
                                   const VYR_SRC_COMP_KEY_VIEW& b) const {
  return compare_key<SAME>(a, b) < 0;
}
bool VYR_SRC_COMP_LESS::operator()(const VYR_SRC_COMP_KEY_VIEW& a,
                                   const VYR_SRC_COMP_KEY& b) const {
  // compare_key wants the stored key first, so the operands are swapped and the sign turned: a < b
  // holds exactly when b compares greater than a.
  return compare_key<SAME>(b, a) > 0;
}
// Keys that differ only in ASCII case are equivalent here, so a map with this order has one entry
// for "Alu" and "ALU" in the same library, and emplace keeps the one that came first.
bool VYR_SRC_COMP_LESS_CI::operator()(const VYR_SRC_COMP_KEY& a, const VYR_SRC_COMP_KEY& b) const {
  return compare_keys<FOLDED>(a, b) < 0;
}
bool VYR_SRC_COMP_LESS_CI::operator()(const VYR_SRC_COMP_KEY& a,
                                      const VYR_SRC_COMP_KEY_VIEW& b) const {
  return compare_key<FOLDED>(a, b) < 0;
}
bool VYR_SRC_COMP_LESS_CI::operator()(const VYR_SRC_COMP_KEY_VIEW& a,
                                      const VYR_SRC_COMP_KEY& b) const {
  return compare_key<FOLDED>(b, a) > 0;
}

// ---------------------------------------------------------------------------------------
// Component

VYR_SOURCE_COMPONENT::VYR_SOURCE_COMPONENT() {}

// A null name or library is stored as empty text. The assignment target is made in the body, after
// the base is built, because it takes its manager from this object; the component owns it until
// the destructor.
VYR_SOURCE_COMPONENT::VYR_SOURCE_COMPONENT(const char* name, const char* library, TYPE type,
                                           uint32_t id, VYR_SECTION* link_partner)
    : VYR_SECTION(MRV_SECTION_TYPE_NONE, name, link_partner),
      m_component_name(text_of(name)),
      m_library_name(text_of(library)),
      m_need_to_find_yoq(true),
      m_id(id) {
  set_type(type);
  m_asgn_target = new VYR_ASSIGNMENT_TARGET(get_asgn_info_mgr());
}

VYR_SOURCE_COMPONENT::~VYR_SOURCE_COMPONENT() {
  // The string was built by placement new in memory from vyr_mem_alloc, so it needs an explicit
  // destructor call and the matching free; a plain delete would hand the block to the wrong
  // allocator.
  if (m_original_name) {
    m_original_name->~basic_string();
    vyr_mem_free(m_original_name);
    m_original_name = nullptr;
  }
  delete m_asgn_target;
  m_asgn_target = nullptr;
}

VYR_OPTION_TARGET* VYR_SOURCE_COMPONENT::clone_opt_target(VYR_CLONE_TOOLKIT* toolkit) {
  return clone(toolkit);
}

// A component of this class has no copy operation: the call raises an internal error instead of
// returning a partial copy.
VYR_SOURCE_COMPONENT* VYR_SOURCE_COMPONENT::clone(VYR_CLONE_TOOLKIT*) {
  VYR_INTERNAL_ERROR("Unexpected function call.");
  return nullptr;
}

// Changes the component's own name and the section name together, but no map. The maps are keyed
// by the old name, so a held component must leave them before this call and be put back after it,
// as the body's set_component_name does.
void VYR_SOURCE_COMPONENT::set_component_name(const char* name) {
  m_component_name = text_of(name);
  set_name(name);
}

// The string is allocated on the first call only, so components without an original name carry
// just a null pointer; later calls assign into the same string.
void VYR_SOURCE_COMPONENT::set_original_name(const std::string& name) {
  if (!m_original_name)
    m_original_name = new (vyr_mem_alloc(sizeof(std::string))) std::string(name);
  else
    *m_original_name = name;
}

// Valid only after set_original_name, since there is no string to refer to before that.
const std::string& VYR_SOURCE_COMPONENT::get_original_name() const {
  VYR_ASSERT_TEXT(m_original_name != nullptr, "m_original_name != 0");
  return *m_original_name;
}

// The two flags exclude each other, so setting one clears the other. Any other type leaves both as
// they were.
void VYR_SOURCE_COMPONENT::set_type(TYPE type) {
  if (type == TYPE_IP) {
    m_component_flag.set_flag(FLAG_IP);
    m_component_flag.clear_flag(FLAG_PRIMITIVE);
  } else if (type == TYPE_PRIMITIVE) {
    m_component_flag.set_flag(FLAG_PRIMITIVE);
    m_component_flag.clear_flag(FLAG_IP);
  }
}

// A null component is passed on as a null target, so the target's method decides what that means.
void VYR_SOURCE_COMPONENT::adopt_applied_assignment(VYR_SOURCE_COMPONENT* other,
                                                    const VYR_ASGN_LIST& asgns) {
  m_asgn_target->adopt_applied_assignment(other ? other->m_asgn_target : nullptr, asgns);
}

void VYR_SOURCE_COMPONENT::adopt_applied_assignment(VYR_SOURCE_COMPONENT* other,
                                                    VYR_ASSIGNMENT* asgn) {
  m_asgn_target->adopt_applied_assignment(other ? other->m_asgn_target : nullptr, asgn);
}

void VYR_SOURCE_COMPONENT::init_search_key(VYR_SRC_COMP_KEY* key) const {
  VYR_ASSERT_TEXT(key != nullptr, "key != 0");
  key->first = m_component_name;
  key->second = m_library_name;
}

VYR_SECTION* VYR_SOURCE_COMPONENT::create_section(const VYR_CREATE_ASGN_INFO* info) {
  VYR_SECTIONS_COL::iterator it = find_sections(info->m_section_type);
  // The collection for a section type is made on first use, so a type without sections has none
  // until then.
  VYR_SECTION_COL* col = it != end_sections() ? *it : create_sections(info->m_section_type);
  VYR_SECTION* section = col->create_section(info->get_section_name(), this);
  section->set_parent(this);
  return section;
}

// ---------------------------------------------------------------------------------------
// Assignments of a component

namespace {

// Set by create_assignment_base when the record says that its value is a default.
const VYR_ASSIGNMENT::FLAG_ENUM kDefaultValue = vyr_asgn_flag(9);

// Gives a found assignment the new value when it differs, with the trace.
VYR_ASSIGNMENT* update_value(VYR_ASSIGNMENT* found, const char* value) {
  std::string old_value;
  found->get_value_str(old_value);
  const char* new_value = text_of(value);
  // Equal texts leave the assignment untouched and write no trace. A null value counts as empty,
  // so null over "" is no change.
  if (std::strcmp(old_value.c_str(), new_value) != 0) {
    vyr_debug_msg("assignment changed: %s -> %s", old_value.c_str(), new_value);
    found->set_value(new_value);
  }
  return found;
}

// The text of the application level of an entity-level target: the last level, or the one
// before a port ('.' on) of the last level. Empty when a level is empty, also when the port
// has no level before it.
std::string_view application_level(std::string_view target) {
  // Only one leading bar is dropped. For "|top|alu.q" the loop sees "top" and then "alu.q", and
  // the result is "alu". The result is a view into the target's text and lives no longer than it.
  if (!target.empty() && target[0] == '|') target.remove_prefix(1);
  std::string_view last;
  for (;;) {
    size_t bar = target.find('|');
    std::string_view level = target.substr(0, bar);
    // Covers a bare "|", a doubled bar as in "a||b" and a trailing one as in "a|"; all of these
    // give the empty result that callers treat as an invalid path.
    if (level.empty()) return std::string_view();
    last = level;
    if (bar == std::string_view::npos) break;
    target.remove_prefix(bar + 1);
  }
  // Without a '.', find gives npos and substr keeps the whole level. A level that starts with '.'
  // becomes empty.
  return last.substr(0, last.find('.'));
}

// The component that an application level names: by its entity (found ignoring case, else a
// new primitive or IP component), or the undefined primitive without an entity.
VYR_SOURCE_COMPONENT* application_component(VYR_SOURCE_COMPONENT_COL* col, std::string_view level) {
  VYR_ASSERT_TEXT(col != nullptr, "col != 0");
  VYR_COMP_PARSER parser(level);
  if (!parser.has_separator()) return col->get_primitive(DB_PRIMITIVE_UNDEFINED);
  // The level is a slice of a longer path and has no NUL at its end, while find, the primitive
  // table and create take C strings.
  std::string entity(parser.get_entity());
  VYR_SOURCE_COMPONENT* sc = col->find(entity.c_str());
  if (sc) return sc;
  VYR_SOURCE_COMPONENT::TYPE type = vyr_primitive_table.is_primitive(entity.c_str())
                                        ? VYR_SOURCE_COMPONENT::TYPE_PRIMITIVE
                                        : VYR_SOURCE_COMPONENT::TYPE_IP;
  // create returns null for a name that is already held, but the search ignoring case has just
  // failed, so that case does not arise here.
  return col->create(entity.c_str(), type);
}

}  // namespace

// Makes no search for an existing assignment here, unlike the record form below, and then has the
// assignment create its option for this component.
VYR_ASSIGNMENT* VYR_SOURCE_COMPONENT::create_assignment(const char* name, const char* value,
                                                        const MSG_LOCATION_SCHEMA* location) {
  VYR_ASSIGNMENT* asgn = m_asgn_target->create_assignment(name, value, location);
  asgn->create_option(this);
  return asgn;
}

VYR_ASSIGNMENT* VYR_SOURCE_COMPONENT::create_assignment(const MRV_ASSIGNMENT* record) {
  // Target and type identify the assignment. A match has only its value updated and gets no second
  // option; create_option runs for new assignments alone.
  VYR_ASSIGNMENT* found = m_asgn_target->find_assignment(record->get_target(), record->get_type());
  if (found) return update_value(found, record->get_unmodified_value(false));
  VYR_ASSIGNMENT* asgn = m_asgn_target->create_assignment(record);
  asgn->create_option(this);
  return asgn;
}

VYR_ASSIGNMENT* VYR_SOURCE_COMPONENT::create_assignment(VYR_SOURCE_COMPONENT_COL* col,
                                                        const char* target, const char* name,
                                                        const char* value,
                                                        const MSG_LOCATION_SCHEMA* location) {
  // Without a target the assignment belongs to this component itself. A target of "|" does not
  // count as empty here: it has no level, so it is reported and refused, whereas
  // create_assignment_base accepts it.
  if (!target || !*target) return create_assignment(name, value, location);
  std::string_view level = application_level(target);
  if (level.empty()) {
    post(vyr_msg_ignored_asgn_invalid_node_name(text_of(name), target));
    return nullptr;
  }
  // Done after the level is known to be non-empty, because this call may add a component to the
  // collection and a refused target should not.
  VYR_SOURCE_COMPONENT* application = application_component(col, level);
  return create_assignment(application->m_asgn_target, target, name, value, location);
}

VYR_ASSIGNMENT* VYR_SOURCE_COMPONENT::create_assignment(VYR_ASSIGNMENT_TARGET* application,
                                                        const char* target, const char* name,
                                                        const char* value,
                                                        const MSG_LOCATION_SCHEMA* location) {
  // Only forwards: this component's target receives the assignment, the given one is its
  // application side, and no option is created at this point.
  return m_asgn_target->create_assignment(application, target, name, value, location);
}

VYR_ASSIGNMENT* VYR_SOURCE_COMPONENT::create_assignment(VYR_ASSIGNMENT_TARGET* application,
                                                        const MRV_ASSIGNMENT* record) {
  return m_asgn_target->create_assignment(application, record);
}

VYR_ASSIGNMENT* VYR_SOURCE_COMPONENT::create_assignment_from_comps(VYR_SOURCE_COMPONENT_COL* col,
                                                                   const MRV_ASSIGNMENT* record) {
  VYR_ASSERT_TEXT(record != nullptr, "mrv_asgn != NULL");
  // Passing false for always_create means that a matching assignment is updated instead of being
  // added again.
  return create_assignment_base(col, record, record->get_source(), record->get_target(), false);
}

// Finds or creates an assignment inside the subsection that the record names. It returns null,
// after posting messages, when a path is refused, so callers must expect null.
VYR_ASSIGNMENT* VYR_SOURCE_COMPONENT::create_assignment_base(VYR_SOURCE_COMPONENT_COL* col,
                                                             const MRV_ASSIGNMENT* record,
                                                             const char* source, const char* target,
                                                             bool always_create) {
  VYR_ASSERT_TEXT(record != nullptr, "mrv_asgn != NULL");
  source = text_of(source);
  target = text_of(target);
  const char* section_name = text_of(record->get_section_identifier());
  MRV_SECTION_TYPE_ENUM section_type = vyr_get_assignment_section_type(record);
  // Comes before the paths are checked, so the subsection exists and is marked visited even when
  // the record is then refused.
  VYR_SECTION* section = create_subsection(section_type, section_name);
  section->set_flag(FLAG_VISITED);
  MRV_VARIABLE_TYPE_ENUM type = record->get_type();
  const char* value = record->get_unmodified_value(false);
  VYR_ASSIGNMENT* asgn = nullptr;
  // An empty target or a bare "|" means this component itself: its target is used on both sides,
  // and the record's source is replaced by "".
  if (!*target || std::strcmp(target, "|") == 0) {
    asgn = section->create_assignment(m_asgn_target, m_asgn_target, "", target, type,
                                      record->get_variable_string(), value, nullptr, always_create);
  } else {
    // always_create skips the search, so an equal assignment may be added beside an existing one.
    // Otherwise section, type, source and target must match for a value to be updated in place.
    VYR_ASSIGNMENT* found =
        always_create
            ? nullptr
            : m_asgn_target->find_assignment(section_type, section_name, type, source, target);
    if (found) {
      asgn = update_value(found, value);
    } else {
      // Remembered instead of returning at once, so a record with both a bad source and a bad
      // target gets one message for each.
      bool skipped = false;
      // An empty source is allowed and means that no source was given; only non-empty text must be
      // a valid path.
      if (*source && !VYR_HPATH::is_valid(source, VYR_HPATH_CHECK_DEFAULT)) {
        post(vyr_msg_ignored_asgn_invalid_node_name(mrv_variable_type_to_string(type), source));
        skipped = true;
      }
      // Stays empty for an invalid target, so one test below covers both an invalid path and a
      // path without a usable level.
      std::string_view level;
      if (VYR_HPATH::is_valid(target, VYR_HPATH_CHECK_DEFAULT)) level = application_level(target);
      if (level.empty()) {
        post(vyr_msg_ignored_asgn_invalid_node_name(mrv_variable_type_to_string(type), target));
        skipped = true;
      }
      if (skipped) return nullptr;
      // Runs only after both paths have passed, so a refused record leaves no new component in the
      // collection.
      VYR_SOURCE_COMPONENT* application = application_component(col, level);
      asgn = section->create_assignment(m_asgn_target, application->m_asgn_target, source, target,
                                        type, record->get_variable_string(), value, nullptr,
                                        always_create);
    }
  }
  // Applies to updated assignments as well as new ones.
  if (asgn && record->is_default_value()) asgn->set_flag(kDefaultValue);
  return asgn;
}

VYR_ASSIGNMENT* VYR_SOURCE_COMPONENT::create_iyd_assignment(
    VYR_SECTION* section, const char*, VYR_SOURCE_COMPONENT* attachment,
    VYR_SOURCE_COMPONENT* application, const char* source, const char* target,
    MRV_VARIABLE_TYPE_ENUM type, const char* name, const char* value, const MSG_LOCATION_SCHEMA*,
    bool always_create) {
  // The unnamed text and location parameters are ignored, and null is passed as the location. A
  // missing component on either side becomes a null target.
  return section->create_assignment(attachment ? attachment->m_asgn_target : nullptr,
                                    application ? application->m_asgn_target : nullptr, source,
                                    target, type, name, value, nullptr, always_create);
}

// ---------------------------------------------------------------------------------------
// Iterator

VYR_SOURCE_COMPONENT_COL_ITERATOR::VYR_SOURCE_COMPONENT_COL_ITERATOR()
    : m_iter(new VYR_SOURCE_COMPONENT_COL_ITERATOR_BODY()) {}

// Takes ownership of the body, so each body returned by the collection's begin, end or
// find_iterator must go into exactly one iterator.
VYR_SOURCE_COMPONENT_COL_ITERATOR::VYR_SOURCE_COMPONENT_COL_ITERATOR(
    VYR_SOURCE_COMPONENT_COL_ITERATOR_BODY* body)
    : m_iter(body) {
  VYR_ASSERT_TEXT(body != nullptr, "body != 0");
}

VYR_SOURCE_COMPONENT_COL_ITERATOR::VYR_SOURCE_COMPONENT_COL_ITERATOR(
    const VYR_SOURCE_COMPONENT_COL_ITERATOR& src)
    : m_iter(nullptr) {
  VYR_ASSERT_TEXT(src.m_iter != nullptr, "src.m_iter != 0");
  // Copies the position into a body of its own. Sharing the body would move both iterators on ++
  // and delete it twice.
  m_iter = new VYR_SOURCE_COMPONENT_COL_ITERATOR_BODY(src.m_iter->m_pos);
}

VYR_SOURCE_COMPONENT_COL_ITERATOR& VYR_SOURCE_COMPONENT_COL_ITERATOR::operator=(
    const VYR_SOURCE_COMPONENT_COL_ITERATOR& src) {
  VYR_ASSERT_TEXT(src.m_iter != nullptr, "src.m_iter != 0");
  if (!m_iter) m_iter = new VYR_SOURCE_COMPONENT_COL_ITERATOR_BODY();
  // Only the position is copied and the existing body is reused, so self-assignment changes
  // nothing.
  m_iter->m_pos = src.m_iter->m_pos;
  return *this;
}

VYR_SOURCE_COMPONENT_COL_ITERATOR::~VYR_SOURCE_COMPONENT_COL_ITERATOR() {
  VYR_ASSERT_TEXT(m_iter != nullptr, "m_iter != 0");
  delete m_iter;
}

// Needs a position on an entry: neither the end nor a default-constructed iterator may be
// dereferenced.
VYR_SOURCE_COMPONENT* VYR_SOURCE_COMPONENT_COL_ITERATOR::operator*() const {
  return m_iter->m_pos->second;
}

VYR_SOURCE_COMPONENT_COL_ITERATOR& VYR_SOURCE_COMPONENT_COL_ITERATOR::operator++() {
  ++m_iter->m_pos;
  return *this;
}

bool VYR_SOURCE_COMPONENT_COL_ITERATOR::operator==(
    const VYR_SOURCE_COMPONENT_COL_ITERATOR& other) const {
  return m_iter->m_pos == other.m_iter->m_pos;
}

// ---------------------------------------------------------------------------------------
// Body

namespace {

// Each component once: the id table's, and any map entry it does not hold.
std::vector<VYR_SOURCE_COMPONENT*> held_components(const VYR_SOURCE_COMPONENT_COL_BODY& body) {
  std::vector<VYR_SOURCE_COMPONENT*> held;
  // Slots are null for ids that have no component.
  for (VYR_SOURCE_COMPONENT* sc : body.m_id_to_src_comp)
    if (sc) held.push_back(sc);
  for (const auto& entry : body.m_src_comps) {
    VYR_SOURCE_COMPONENT* sc = entry.second;
    uint32_t id = sc ? sc->get_id() : 0;
    // Catches components whose id slot is out of range or holds another pointer; those would
    // otherwise be missed by the destructor.
    if (sc && !(id < body.m_id_to_src_comp.size() && body.m_id_to_src_comp[id] == sc))
      held.push_back(sc);
  }
  // Sorting by address brings equal pointers together so that unique can drop repeats, and the
  // destructor deletes each component once. The result is therefore not in id order.
  std::sort(held.begin(), held.end());
  held.erase(std::unique(held.begin(), held.end()), held.end());
  return held;
}

// The entry of the map that holds exactly this component under the component's own key.
template <class MAP>
typename MAP::iterator entry_of(MAP& map, VYR_SOURCE_COMPONENT* sc) {
  // The key alone is not enough: in the case-insensitive map "ALU" may find the entry of "Alu",
  // and erasing that would drop another component's entry. The search uses the current name, so it
  // must run before a rename.
  auto it = map.find(own_view(sc));
  return it != map.end() && it->second == sc ? it : map.end();
}

}  // namespace

VYR_SOURCE_COMPONENT_COL_BODY::~VYR_SOURCE_COMPONENT_COL_BODY() {
  // A failed read: the body owns what its id table has read; the rest goes with the read.
  std::vector<VYR_SOURCE_COMPONENT*> held;
  if (vlt_discarding()) {
    for (VYR_SOURCE_COMPONENT* sc : m_id_to_src_comp)
      if (sc) held.push_back(sc);
  } else {
    held = held_components(*this);
  }
  // The pointers are already gathered in held, so the indexes can be emptied first and hold no
  // dangling pointers while the components are deleted.
  m_src_comps.clear();
  m_src_comps_ci.clear();
  m_src_comps_iyd.clear();
  m_id_to_src_comp.clear();
  m_undefined_primitive = nullptr;
  for (VYR_SOURCE_COMPONENT* sc : held) delete sc;
}

VYR_SOURCE_COMPONENT* VYR_SOURCE_COMPONENT_COL_BODY::create(const char* name,
                                                            VYR_SOURCE_COMPONENT::TYPE type,
                                                            bool legacy) {
  return create(name, "", type, legacy);
}

VYR_SOURCE_COMPONENT* VYR_SOURCE_COMPONENT_COL_BODY::create(const char* name, const char* library,
                                                            VYR_SOURCE_COMPONENT::TYPE type,
                                                            bool legacy) {
  // Ids are issued upwards and not reused by create, even after an erase. No check for an existing
  // key is made here; the collection's create does that first.
  uint32_t id = ++m_next_src_comp_id;
  VYR_SOURCE_COMPONENT* sc =
      new VYR_SOURCE_COMPONENT(name, library, type, id, static_cast<VYR_SECTION*>(m_ap_inst));
  insert(sc, legacy);
  // The component with neither name nor library is the undefined primitive. There may be one at a
  // time, and it is remembered for get_primitive.
  if (!*text_of(name) && !*text_of(library)) {
    VYR_ASSERT_TEXT(m_undefined_primitive == nullptr, "m_undefined_primitive == 0");
    m_undefined_primitive = sc;
  }
  return sc;
}

void VYR_SOURCE_COMPONENT_COL_BODY::insert(VYR_SOURCE_COMPONENT* component, bool legacy) {
  VYR_SRC_COMP_KEY key;
  component->init_search_key(&key);
  // emplace keeps an entry that is already there. With "Alu" held, adding "ALU" gives a second
  // exact entry, but the case-insensitive map still leads to "Alu".
  m_src_comps.emplace(key, component);
  m_src_comps_ci.emplace(key, component);
  uint32_t id = component->get_id();
  // The table is indexed by id: id 5 with 3 slots grows it to 6, and slots 3 and 4 stay null.
  if (m_id_to_src_comp.size() < size_t(id) + 1) m_id_to_src_comp.resize(size_t(id) + 1, nullptr);
  m_id_to_src_comp[id] = component;
  if (legacy) m_src_comps_iyd.emplace(key, component);
}

VYR_SOURCE_COMPONENT* VYR_SOURCE_COMPONENT_COL_BODY::find(const char* name, const char* library,
                                                          CASE_SENSITIVITY mode) {
  VYR_SRC_COMP_KEY_VIEW key = view_of(name, library);
  switch (mode) {
    case CASE_SENSITIVE: {
      auto it = m_src_comps.find(key);
      return it == m_src_comps.end() ? nullptr : it->second;
    }
    case CASE_INSENSITIVE: {
      auto it = m_src_comps_ci.find(key);
      return it == m_src_comps_ci.end() ? nullptr : it->second;
    }
    // Tries the exact spelling, then the legacy map, then any casing. This mode can rename a
    // component, so a lookup may change the maps and make iterators to the renamed entry invalid.
    case BOTH: {
      auto exact = m_src_comps.find(key);
      if (exact != m_src_comps.end()) return exact->second;
      if (!m_src_comps_iyd.empty()) {
        auto legacy = m_src_comps_iyd.find(key);
        if (legacy != m_src_comps_iyd.end()) {
          VYR_SOURCE_COMPONENT* sc = legacy->second;
          if (sc->get_component_name().compare(key.m_name) == 0) return sc;
          // Re-keyed to the requested spelling, unless another component holds that key.
          if (m_src_comps.find(VYR_SRC_COMP_KEY_VIEW{key.m_name, sc->get_library()}) !=
              m_src_comps.end()) {
            vyr_debug_msg("Component %s keeps its name: %.*s is taken",
                          sc->get_component_name().c_str(), static_cast<int>(key.m_name.size()),
                          key.m_name.data());
            return sc;
          }
          // A legacy entry is used up by its first rename: the spelling asked for becomes the
          // name, and later requests with it match exactly.
          m_src_comps_iyd.erase(legacy);
          // Must precede set_component_name, since entry_of searches with the name the component
          // has now.
          auto own = entry_of(m_src_comps, sc);
          VYR_ASSERT_TEXT(own != m_src_comps.end(), "erase_iter != m_src_comps.end()");
          m_src_comps.erase(own);
          // The requested name is a view, so a NUL-terminated copy is made for the call.
          sc->set_component_name(std::string(key.m_name).c_str());
          VYR_SRC_COMP_KEY renamed;
          sc->init_search_key(&renamed);
          m_src_comps.emplace(std::move(renamed), sc);
          return sc;
        }
      }
      auto folded = m_src_comps_ci.find(key);
      // A component marked case sensitive is not returned for another spelling, although
      // CASE_INSENSITIVE mode would return it.
      if (folded == m_src_comps_ci.end() || folded->second->get_is_case_sensitive()) return nullptr;
      return folded->second;
    }
  }
  VYR_INTERNAL_ERROR("Unknown case sensitivity");
  return nullptr;
}

VYR_SOURCE_COMPONENT_COL_ITERATOR_BODY* VYR_SOURCE_COMPONENT_COL_BODY::find_iterator(
    const char* name, const char* library, CASE_SENSITIVITY mode) {
  if (mode != BOTH && mode != CASE_INSENSITIVE && mode != CASE_SENSITIVE)
    VYR_INTERNAL_ERROR("Encountered illegal case sensitivity.");
  VYR_SOURCE_COMPONENT* sc = find(name, library, mode);
  // Looked up after find, which may have renamed the component. The position is in the exact-key
  // map whichever map gave the match, so iteration can go on from it; no match gives the end.
  VYR_SRC_COMP_MAP::iterator pos = sc ? entry_of(m_src_comps, sc) : m_src_comps.end();
  return new VYR_SOURCE_COMPONENT_COL_ITERATOR_BODY(pos);
}

VYR_SOURCE_COMPONENT_COL_ITERATOR_BODY* VYR_SOURCE_COMPONENT_COL_BODY::begin() {
  return new VYR_SOURCE_COMPONENT_COL_ITERATOR_BODY(m_src_comps.begin());
}

VYR_SOURCE_COMPONENT_COL_ITERATOR_BODY* VYR_SOURCE_COMPONENT_COL_BODY::end() {
  return new VYR_SOURCE_COMPONENT_COL_ITERATOR_BODY(m_src_comps.end());
}

// Only entries that hold this component go; a twin ignoring case (the one created first)
// takes over the case-insensitive entry.
void VYR_SOURCE_COMPONENT_COL_BODY::erase(VYR_SRC_COMP_MAP::iterator pos) {
  VYR_ASSERT_TEXT(pos != m_src_comps.end(), "sc_iter.m_iter != m_src_comps.end()");
  VYR_SOURCE_COMPONENT* sc = pos->second;
  VYR_ASSERT_TEXT(sc != nullptr, "sc != 0");
  // Goes first so that the search for a twin below cannot meet this component again.
  m_src_comps.erase(pos);
  auto legacy = entry_of(m_src_comps_iyd, sc);
  if (legacy != m_src_comps_iyd.end()) m_src_comps_iyd.erase(legacy);
  auto folded = entry_of(m_src_comps_ci, sc);
  if (folded != m_src_comps_ci.end()) {
    VYR_SOURCE_COMPONENT* twin = nullptr;
    // Scans the whole exact map for the lowest id. If "Alu" (id 3) is erased while "ALU" (id 5)
    // and "alu" (id 7) remain, id 5 takes over, and a search ignoring case still succeeds.
    for (const auto& entry : m_src_comps)
      if (same_ci(folded->first, entry.second) &&
          (!twin || entry.second->get_id() < twin->get_id()))
        twin = entry.second;
    if (twin) {
      // The key in a map entry is constant, so the entry is replaced to carry the twin's own
      // spelling.
      VYR_SRC_COMP_KEY key;
      twin->init_search_key(&key);
      m_src_comps_ci.erase(folded);
      m_src_comps_ci.emplace(std::move(key), twin);
    } else {
      m_src_comps_ci.erase(folded);
    }
  }
  // Lets get_primitive search again or create a new one. The component is not deleted, and its id
  // slot stays filled, so it can still be found by id and is deleted with the body.
  if (m_undefined_primitive == sc) m_undefined_primitive = nullptr;
}

bool VYR_SOURCE_COMPONENT_COL_BODY::set_component_name(VYR_SRC_COMP_MAP::iterator pos,
                                                       const char* name) {
  VYR_ASSERT_TEXT(pos != m_src_comps.end(), "sc_iter.m_iter != m_src_comps.end()");
  VYR_SOURCE_COMPONENT* sc = pos->second;
  VYR_ASSERT_TEXT(sc != nullptr, "res != 0");
  auto taken = m_src_comps.find(VYR_SRC_COMP_KEY_VIEW{text_of(name), sc->get_library()});
  // Finding the component itself is no conflict, so setting the name it already has succeeds.
  if (taken != m_src_comps.end() && taken->second != sc) {
    vyr_debug_msg("Component %s keeps its name: %s is taken", sc->get_component_name().c_str(),
                  text_of(name));
    return false;
  }
  // The order matters: erase finds the other map entries by the old name, and insert builds its
  // keys from the new one. The given position is invalid after this line.
  erase(pos);
  sc->set_component_name(name);
  // Fills the same id slot again. Passing false leaves the component out of the legacy map, so a
  // renamed component is no longer offered for re-keying.
  insert(sc, false);
  return true;
}

VYR_SOURCE_COMPONENT* VYR_SOURCE_COMPONENT_COL_BODY::get_source_component_from_id(
    uint32_t id) const {
  // Null covers both an id beyond the table and an unused slot.
  return id < m_id_to_src_comp.size() ? m_id_to_src_comp[id] : nullptr;
}

VYR_SOURCE_COMPONENT* VYR_SOURCE_COMPONENT_COL_BODY::get_primitive(DB_PRIMITIVE_TYPE type) {
  VYR_ASSERT_TEXT(type >= 0 && type < DB_PRIMITIVE_TYPE_COUNT, "type < DB_PRIMITIVE_TYPE_COUNT");
  bool undefined = type == DB_PRIMITIVE_UNDEFINED || type == DB_PRIMITIVE_UNRESOLVED;
  if (undefined) {
    // The undefined and unresolved types share one component. It is searched for once when not yet
    // remembered, as it may be in the maps without having come through create.
    if (!m_undefined_primitive) m_undefined_primitive = find("", "", CASE_INSENSITIVE);
    if (m_undefined_primitive) return m_undefined_primitive;
  }
  const char* name = undefined ? "" : DB_PRIMITIVE_TYPE_STRING[type];
  VYR_SOURCE_COMPONENT* sc = undefined ? nullptr : find(name, "", CASE_INSENSITIVE);
  // Any component with the primitive's name and no library is returned as it is, whatever its
  // type; only a missing one is created as a primitive.
  if (!sc) sc = create(name, VYR_SOURCE_COMPONENT::TYPE_PRIMITIVE, false);
  return sc;
}

void VYR_SOURCE_COMPONENT_COL_BODY::clear_transient_pointers() {
  for (const auto& entry : m_src_comps) {
    VYR_ASSERT_TEXT(entry.second != nullptr, "sc != 0");
    entry.second->clear_transient_pointers();
  }
  // Erased components, and those whose key was already taken, are held only by the id table. A
  // component in both places is visited twice, so clearing must bear repetition.
  for (VYR_SOURCE_COMPONENT* sc : m_id_to_src_comp)
    if (sc) sc->clear_transient_pointers();
}

// ---------------------------------------------------------------------------------------
// Collection

VYR_SOURCE_COMPONENT_COL::VYR_SOURCE_COMPONENT_COL()
    : m_src_comps(new VYR_SOURCE_COMPONENT_COL_BODY()) {}

VYR_SOURCE_COMPONENT_COL::VYR_SOURCE_COMPONENT_COL(bool, VYR_ACTION_PT_INSTANCE* inst)
    : m_src_comps(new VYR_SOURCE_COMPONENT_COL_BODY()) {
  // Set before any component exists, because create hands the instance to each new component as
  // its link partner.
  m_src_comps->set_ap_inst(inst);
}

VYR_SOURCE_COMPONENT_COL::~VYR_SOURCE_COMPONENT_COL() {
  // While a read is being discarded the body may be missing, and deleting null does nothing.
  if (!vlt_discarding()) VYR_ASSERT_TEXT(m_src_comps != nullptr, "m_src_comps != 0");
  delete m_src_comps;
}

VYR_SOURCE_COMPONENT* VYR_SOURCE_COMPONENT_COL::create(const char* name, const char* library,
                                                       VYR_SOURCE_COMPONENT::TYPE type) {
  // Only an exact match of name and library refuses the call, with null and not the existing
  // component. "ALU" can thus be created beside "Alu".
  if (m_src_comps->find(name, library, CASE_SENSITIVITY::CASE_SENSITIVE)) return nullptr;
  return m_src_comps->create(name, library, type, false);
}

VYR_SOURCE_COMPONENT* VYR_SOURCE_COMPONENT_COL::create(const char* name,
                                                       VYR_SOURCE_COMPONENT::TYPE type) {
  return create(name, "", type);
}

// The short form ignores case and looks only among components without a library.
VYR_SOURCE_COMPONENT* VYR_SOURCE_COMPONENT_COL::find(const char* name) {
  return m_src_comps->find(name, "", CASE_SENSITIVITY::CASE_INSENSITIVE);
}

VYR_SOURCE_COMPONENT* VYR_SOURCE_COMPONENT_COL::find(const char* name, CASE_SENSITIVITY mode) {
  return m_src_comps->find(name, "", mode);
}

VYR_SOURCE_COMPONENT* VYR_SOURCE_COMPONENT_COL::find(const char* name, const char* library,
                                                     CASE_SENSITIVITY mode) {
  return m_src_comps->find(name, library, mode);
}

VYR_SOURCE_COMPONENT_COL::iterator VYR_SOURCE_COMPONENT_COL::find_iterator(const char* name,
                                                                           const char* library,
                                                                           CASE_SENSITIVITY mode) {
  return iterator(m_src_comps->find_iterator(name, library, mode));
}

VYR_SOURCE_COMPONENT_COL::iterator VYR_SOURCE_COMPONENT_COL::find_iterator(const char* name,
                                                                           CASE_SENSITIVITY mode) {
  return iterator(m_src_comps->find_iterator(name, "", mode));
}

VYR_SOURCE_COMPONENT_COL::iterator VYR_SOURCE_COMPONENT_COL::find_iterator(
    const VYR_IDENTIFIER& name, CASE_SENSITIVITY mode) {
  return iterator(m_src_comps->find_iterator(name.c_str(), "", mode));
}

VYR_SOURCE_COMPONENT_COL::iterator VYR_SOURCE_COMPONENT_COL::begin() {
  return iterator(m_src_comps->begin());
}

VYR_SOURCE_COMPONENT_COL::iterator VYR_SOURCE_COMPONENT_COL::end() {
  return iterator(m_src_comps->end());
}

// The position must not be the end. Iterators of the caller that stand on this entry cannot be
// used afterwards, so step past it first.
void VYR_SOURCE_COMPONENT_COL::erase(iterator pos) { m_src_comps->erase(pos.get_body()->m_pos); }

// False means that another component holds the name and nothing changed. After true the entry has
// been inserted anew, so the caller's iterator must be fetched again.
bool VYR_SOURCE_COMPONENT_COL::set_component_name(iterator pos, const char* name) {
  return m_src_comps->set_component_name(pos.get_body()->m_pos, name);
}

VYR_SOURCE_COMPONENT* VYR_SOURCE_COMPONENT_COL::get_source_component_from_id(uint32_t id) const {
  // Tolerates a collection without a body, unlike the other lookups here, which need one.
  return m_src_comps ? m_src_comps->get_source_component_from_id(id) : nullptr;
}

VYR_SOURCE_COMPONENT* VYR_SOURCE_COMPONENT_COL::get_primitive(DB_PRIMITIVE_TYPE type) {
  return m_src_comps->get_primitive(type);
}

void VYR_SOURCE_COMPONENT_COL::clear_transient_pointers() {
  m_src_comps->clear_transient_pointers();
}
