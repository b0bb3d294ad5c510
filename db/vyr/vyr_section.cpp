// Sections, section collections, the ring iterator, the request records and the section
// type of an imported assignment.
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "pyr_basics/pyr_basics.h"
#include "vyr_action_point_sys.h"
#include "vyr_assert.h"
#include "vyr_inst_name_sys.h"
#include "vyr_msgs_sys.h"
#include "vyr_read_checks.h"
#include "vyr_section_sys.h"
#include "vyr_src_comp_sys.h"
#include "vyr_tools_sys.h"

namespace {
// Renames anywhere in the process; sections of instances on other threads rename too.
std::atomic<uint32_t> g_renames{0};
}  // namespace

// Relaxed order is enough, because the count is only compared for a difference and publishes no
// other data. A collection keeps the count of its last rebuild and compares it in find_section.
uint32_t VYR_SECTION::rename_count() { return g_renames.load(std::memory_order_relaxed); }

// No collection is told of the new name. The raised count makes every collection, even those that
// do not hold this section, rebuild its index at its next find_section. A null name is stored as
// the empty name.
void VYR_SECTION::set_name(const char* name) {
  m_section_id = name ? name : "";
  g_renames.fetch_add(1, std::memory_order_relaxed);
}

namespace {

// Null becomes the empty string, so the lookups and strcmp calls below get a real string.
const char* text_of(const std::string* s) { return s ? s->c_str() : ""; }
const char* text_of(const char* s) { return s ? s : ""; }
// Null and empty both count as absent.
bool given(const char* s) { return s && *s; }

// Types of this category may have several assignments with the same key. Most creators below
// therefore skip the lookup for them, since updating a found one would lose its old value.
bool is_multi_valued(MRV_VARIABLE_TYPE_ENUM type) {
  return vyr_test_file_category_any(type, MRV_FILE_CATEGORY_TARGET_TYPE_ALWAYS_NEW);
}

// The visited mark is cleared by reset_visited_flag and tested by sweep_assignments. The two
// wildcard marks are read by get_has_wildcard_asgns.
const VYR_ASSIGNMENT::FLAG_ENUM kVisitedAsgn = static_cast<VYR_ASSIGNMENT::FLAG_ENUM>(1);
const VYR_ASSIGNMENT::FLAG_ENUM kWildTarget = static_cast<VYR_ASSIGNMENT::FLAG_ENUM>(3);
const VYR_ASSIGNMENT::FLAG_ENUM kWildSource = static_cast<VYR_ASSIGNMENT::FLAG_ENUM>(4);

// The assignment target of the component of a name's schema.
VYR_ASSIGNMENT_TARGET* component_target(VYR_INSTANCE_NAME* name) {
  // The name must have a schema and the schema a source component; both are asserted because the
  // target is taken through them.
  VYR_INSTANCE_SCHEMA* schema = name->get_schema();
  VYR_ASSERT(schema);
  VYR_SOURCE_COMPONENT* component = schema->get_source_component();
  VYR_ASSERT(schema->get_source_component() != 0);
  return component->get_assignment_target();
}

// Attachment point: the component of the root's schema, the root found through get_parent
// or get_root_iname. Application point: the parent's component for a port, else the
// name's own.
void name_points(VYR_INSTANCE_NAME* iname, bool root_by_iname, VYR_ASSIGNMENT_TARGET** attach,
                 VYR_ASSIGNMENT_TARGET** appl) {
  // A name without a parent is its own root, and unless it is a port both points are then the
  // target of its own component.
  VYR_INSTANCE_NAME* root = iname;
  if (root_by_iname) {
    root = iname->get_root_iname();
  } else {
    while (VYR_INSTANCE_NAME* up = root->get_parent()) root = up;
  }
  *attach = component_target(root);
  VYR_INSTANCE_SCHEMA* schema = iname->get_schema();
  VYR_ASSERT(schema);
  // A port has its assignments applied at the instance that carries it. For a port p on an
  // instance u1 below a root top, the attachment point comes from top and the application point
  // from u1.
  if (schema->get_flag() & VYR_INSTANCE_SCHEMA::PORT_TYPE) {
    VYR_INSTANCE_NAME* parent_iname = iname->get_parent();
    VYR_ASSERT(parent_iname != 0);
    VYR_SOURCE_COMPONENT* sc = parent_iname->get_source_component();
    VYR_ASSERT(sc != 0);
    *appl = sc->get_assignment_target();
  } else {
    *appl = component_target(iname);
  }
}

// Target text and points of a location assignment on a name.
void location_points(VYR_INSTANCE_NAME* iname, bool relative, std::string* target,
                     VYR_ASSIGNMENT_TARGET** attach, VYR_ASSIGNMENT_TARGET** appl) {
  *attach = nullptr;
  // A relative location is written as a path below the root and attaches to the root's component.
  // Otherwise the short path is used and the attachment point stays null.
  if (relative) {
    VYR_INSTANCE_NAME* root = iname->get_root_iname();
    // There is no path from the root down to itself, so the root supplies its own text.
    if (root == iname)
      root->get_hpath_to_root(target);
    else
      iname->get_hierarchy_path(root, target, false, VYR_HPATH_FORMAT_DEFAULT);
    VYR_INSTANCE_SCHEMA* schema = root->get_schema();
    VYR_ASSERT(schema);
    VYR_ASSERT(schema->get_source_component());
    *attach = schema->get_source_component()->get_assignment_target();
  } else {
    iname->get_short_hpath(target, VYR_HPATH_FORMAT_DEFAULT);
  }
  VYR_INSTANCE_SCHEMA* schema = iname->get_schema();
  VYR_ASSERT(schema);
  // A missing component is allowed here, unlike in component_target. The application point then
  // falls back to the attachment point, which is null when the location is not relative.
  VYR_SOURCE_COMPONENT* component = schema->get_source_component();
  *appl = component ? component->get_assignment_target() : *attach;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Request records

VYR_CREATE_ASGN_INFO::VYR_CREATE_ASGN_INFO(const VYR_CREATE_ASGN_INFO& o)
    : m_section_type(o.m_section_type),
      m_section_name(o.m_section_name),
      m_mrv_variable_type(o.m_mrv_variable_type),
      m_parameter_name(o.m_parameter_name),
      m_destination(o.m_destination),
      m_destination_target(o.m_destination_target),
      m_value(o.m_value),
      m_location(o.m_location),
      m_source(o.m_source),
      m_always_create(o.m_always_create),
      m_low_priority(o.m_low_priority),
      m_asgn_point(o.m_asgn_point),
      m_source_target(o.m_source_target),
      m_mrv_asgn(nullptr),
      m_create_option(true) {}

// While an imported record is attached, these getters read the record and ignore the request's own
// fields. The copy constructor drops the record and turns the option on, so a copied request
// answers from its own fields alone.
const char* VYR_CREATE_ASGN_INFO::get_destination() const {
  return m_mrv_asgn ? m_mrv_asgn->get_target() : text_of(m_destination);
}
const char* VYR_CREATE_ASGN_INFO::get_source() const {
  return m_mrv_asgn ? m_mrv_asgn->get_source() : text_of(m_source);
}
const char* VYR_CREATE_ASGN_INFO::get_section_name() const {
  return m_mrv_asgn ? m_mrv_asgn->get_section_identifier() : text_of(m_section_name);
}
const char* VYR_CREATE_ASGN_INFO::get_parameter_name() const {
  return m_mrv_asgn ? m_mrv_asgn->get_variable_string() : text_of(m_parameter_name);
}
// Unlike the text getters, this one returns null for a missing value, which lets callers tell a
// missing value from an empty one.
const char* VYR_CREATE_ASGN_INFO::get_value() const {
  if (m_mrv_asgn) return m_mrv_asgn->get_value(true);
  return m_value ? m_value->c_str() : nullptr;
}
MRV_VARIABLE_TYPE_ENUM VYR_CREATE_ASGN_INFO::get_mrv_variable_type() const {
  return m_mrv_asgn ? m_mrv_asgn->get_type() : m_mrv_variable_type;
}

// ---------------------------------------------------------------------------------------
// Ring iterator

VYR_ASSIGNMENT_ITERATOR VYR_ASSIGNMENT_ITERATOR::get_begin_iter(VYR_SECTION* start) {
  // The walk covers every section of the ring once, beginning at start. With a null start the
  // iterator has no section, yields null and stays put when advanced.
  VYR_ASSIGNMENT_ITERATOR it;
  it.m_start = start;
  it.m_section = start;
  if (start) it.settle();
  return it;
}

// The end is the end position of the section just before start, the last one the walk reaches. In
// a ring of one section that is start itself.
VYR_ASSIGNMENT_ITERATOR VYR_ASSIGNMENT_ITERATOR::get_end_iter(VYR_SECTION* start) {
  VYR_ASSIGNMENT_ITERATOR it;
  it.m_start = start;
  if (!start) return it;
  it.m_section = start->get_prev_section();
  it.m_pos = it.m_section->end_assignment();
  return it;
}

// Moves past empty sections but stops at the last one before start. In a ring A, B, C that starts
// at A with B and C empty, leaving A ends in C, where begin equals end, which is the position
// get_end_iter returns.
void VYR_ASSIGNMENT_ITERATOR::settle() {
  while (m_section->container().empty() && m_section->get_next_section() != m_start)
    m_section = m_section->get_next_section();
  m_pos = m_section->begin_assignment();
}

VYR_ASSIGNMENT_ITERATOR& VYR_ASSIGNMENT_ITERATOR::operator++() {
  if (!m_section) return *this;
  // At the end of the last section the position stays where it is, so advancing a finished
  // iterator changes nothing.
  if (m_pos != m_section->end_assignment()) ++m_pos;
  if (m_pos == m_section->end_assignment() && m_section->get_next_section() != m_start) {
    m_section = m_section->get_next_section();
    // The next section may be empty, so settle picks the position instead of taking its begin
    // directly.
    settle();
  }
  return *this;
}

VYR_ASSIGNMENT* VYR_ASSIGNMENT_ITERATOR::operator*() const {
  // An exhausted iterator yields null, so a loop can also stop on a null assignment.
  if (!m_section || m_pos == m_section->end_assignment()) return nullptr;
  return *m_pos;
}

// ---------------------------------------------------------------------------------------
// Collection of one type

std::string VYR_SECTION_COL::fold(const char* name) {
  // Folds only the letters A to Z and leaves other bytes alone, whatever the locale. "Top" and
  // "TOP" give the same key, which makes section lookup insensitive to case.
  std::string out(text_of(name));
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// An existing entry is kept, so of several sections with the same folded name the index holds the
// first in list order. While the index is not valid nothing is added, as the next lookup builds it
// from the list.
void VYR_SECTION_COL::index_add(VYR_SECTION* section) {
  if (!m_index_valid) return;
  m_index.emplace(fold(section->get_name().c_str()), section);
}

// Has to run while the section is still alive, because the key is made from its name.
void VYR_SECTION_COL::index_remove(VYR_SECTION* section) {
  if (!m_index_valid) return;
  std::string key = fold(section->get_name().c_str());
  auto it = m_index.find(key);
  // The entry may belong to an earlier section of the same folded name and must then stay. A
  // section renamed since the last rebuild is filed under its old name and is missed here, but
  // that rename also changed the count, so find_section rebuilds before it reads.
  if (it == m_index.end() || it->second != section) return;
  m_index.erase(it);
  // The next section of the same folded name, if any, takes the entry.
  for (VYR_SECTION* s : m_sections)
    if (s != section && fold(s->get_name().c_str()) == key) {
      m_index.emplace(key, s);
      break;
    }
}

// The valid flag is set before the loop because index_add does nothing without it. The count is
// read before the names, so a rename counted during the loop leaves the index stale for the next
// lookup.
void VYR_SECTION_COL::rebuild_index() {
  m_index.clear();
  m_index_valid = true;
  m_index_renames = VYR_SECTION::rename_count();
  for (VYR_SECTION* s : m_sections)
    if (s) index_add(s);
}

// The collection owns its sections. They are swapped out and the index is emptied before the first
// delete, so no list or index entry points to a section that is already gone.
VYR_SECTION_COL::~VYR_SECTION_COL() {
  VYR_SECTION_LIST sections;
  sections.swap(m_sections);
  m_index.clear();
  for (VYR_SECTION* s : sections) delete s;
}

// Forgets the sections without deleting them, so something else must own them when this is called.
// An empty index is correct for an empty list and counts as valid at once.
void VYR_SECTION_COL::clear_list() {
  m_sections.clear();
  m_index.clear();
  m_index_valid = true;
  m_index_renames = VYR_SECTION::rename_count();
}

// The const_cast lets a const lookup refresh the index; the list of sections is not changed. A
// null name is looked up as the empty name, and among equal folded names the first in the list is
// returned.
VYR_SECTION* VYR_SECTION_COL::find_section(const char* name) const {
  // A read collection builds its index on first use, and any renaming makes it stale.
  if (!m_index_valid || m_index_renames != VYR_SECTION::rename_count())
    const_cast<VYR_SECTION_COL*>(this)->rebuild_index();
  auto it = m_index.find(fold(name));
  return it == m_index.end() ? nullptr : it->second;
}

// The collection takes ownership. A null entry is kept in the list but never indexed, since it has
// no name to fold.
void VYR_SECTION_COL::push_back(VYR_SECTION* section) {
  m_sections.push_back(section);
  if (section) index_add(section);
}

// The collection owns the new section. With a link partner the section also joins that partner's
// ring and takes over its info manager. No search is made for an existing section of the same
// name; create_subsection does that before it calls.
VYR_SECTION* VYR_SECTION_COL::create_section(const char* name, VYR_SECTION* link_partner) {
  VYR_SECTION* section = new VYR_SECTION(m_type, name, link_partner);
  push_back(section);
  return section;
}

bool VYR_SECTION_COL::destroy_section(const char* name) {
  VYR_SECTION* s = find_section(name);
  return s ? destroy_section(s) : false;
}

// Searches the list by address, not through the index, so of several sections with equal names
// exactly the given one goes. A section that is not in this collection is left alive and the
// result is false.
bool VYR_SECTION_COL::destroy_section(VYR_SECTION* section) {
  VYR_ASSERT_TEXT(section != nullptr, "section != 0");
  for (auto it = m_sections.begin(); it != m_sections.end(); ++it)
    if (*it == section) return destroy_section(it);
  return false;
}

// The index lets go first, while the name can still be read, then the list, and only then is the
// section deleted. The iterator passed in is invalid afterwards, so a caller in a loop has to step
// on before the call.
bool VYR_SECTION_COL::destroy_section(iterator section) {
  VYR_ASSERT_TEXT((*section) != nullptr, "(*section) != 0");
  VYR_SECTION* s = *section;
  index_remove(s);
  m_sections.erase(section);
  delete s;
  return true;
}

VYR_SECTION_COL* VYR_SECTION_COL::clone(VYR_CLONE_TOOLKIT* toolkit) const {
  VYR_SECTION_COL* col = new VYR_SECTION_COL(m_type);
  copy_to(toolkit, col);
  return col;
}

// Replaces the contents of dest. Its former entries are dropped by clear_list and not deleted, so
// dest should be new or have its sections owned elsewhere.
bool VYR_SECTION_COL::copy_to(VYR_CLONE_TOOLKIT* toolkit, VYR_SECTION_COL* dest) const {
  VYR_ASSERT_TEXT(dest != nullptr, "dest != 0");
  dest->clear_list();
  for (VYR_SECTION* s : m_sections) {
    VYR_SECTION* c = s->clone_section(toolkit);
    // Marked after the cloning, because clone_section copies the flags of the source. The mark
    // keeps the copy through a later sweep_assignments.
    c->set_flag(VYR_SECTION::FLAG_VISITED);
    dest->push_back(c);
  }
  return true;
}

// Merges by folded name: a match is updated in place, the others are cloned and added. Sections
// found only in dest stay with their marks as they were. If the source holds "Top" and "TOP" and
// dest neither, the first is cloned and the second is then found and merged into that clone.
bool VYR_SECTION_COL::update_to(VYR_CLONE_TOOLKIT* toolkit, VYR_SECTION_COL* dest) const {
  VYR_ASSERT_TEXT(dest != nullptr, "dest != 0");
  for (VYR_SECTION* s : m_sections) {
    VYR_SECTION* d = dest->find_section(s->get_name().c_str());
    if (d) {
      s->update_to(toolkit, d);
    } else {
      d = s->clone_section(toolkit);
      dest->push_back(d);
    }
    // Set last, because update_to overwrites the flags of d with those of the source section.
    d->set_flag(VYR_SECTION::FLAG_VISITED);
  }
  return true;
}

void VYR_SECTION_COL::debug_dump(std::ostream& out) const {
  out << "VYR_SECTION_COL: ";
  if (m_type != MRV_SECTION_TYPE_NONE) out << "SECTION_" << static_cast<int>(m_type);
  out << "\n";
  int i = 0;
  for (VYR_SECTION* s : m_sections) {
    out << "VYR_SECTION[" << i++ << "]"
        << "\n";
    s->debug_dump(out);
  }
}

// ---------------------------------------------------------------------------------------
// Collections of a section

VYR_SECTION_COL* VYR_SECTIONS_COL::create_sections(MRV_SECTION_TYPE_ENUM type) {
  // Does not look for an existing collection of the type. Callers search first, because
  // find_sections returns the first match and a second collection of the same type would stay
  // hidden behind it.
  VYR_SECTION_COL* col = new VYR_SECTION_COL(type);
  m_sections_col.push_back(col);
  return col;
}

// Null entries are skipped. A type without a collection gives the end of the list, which must be
// tested before the result is dereferenced.
VYR_SECTIONS_COL::iterator VYR_SECTIONS_COL::find_sections(MRV_SECTION_TYPE_ENUM type) {
  for (auto it = m_sections_col.begin(); it != m_sections_col.end(); ++it)
    if (*it && (*it)->get_type() == type) return it;
  return m_sections_col.end();
}

VYR_SECTIONS_COL::const_iterator VYR_SECTIONS_COL::find_sections(MRV_SECTION_TYPE_ENUM type) const {
  for (auto it = m_sections_col.begin(); it != m_sections_col.end(); ++it)
    if (*it && (*it)->get_type() == type) return it;
  return m_sections_col.end();
}

bool VYR_SECTIONS_COL::destroy_sections(MRV_SECTION_TYPE_ENUM type) {
  auto it = find_sections(type);
  if (it == m_sections_col.end()) return false;
  destroy_sections(it);
  return true;
}

// Deletes the collection and with it its sections. The returned iterator follows the removed
// entry, so a loop can go on from it.
VYR_SECTIONS_COL::iterator VYR_SECTIONS_COL::destroy_sections(iterator section) {
  VYR_ASSERT_TEXT((*section) != nullptr, "(*section) != 0");
  VYR_SECTION_COL* col = *section;
  auto next = m_sections_col.erase(section);
  delete col;
  return next;
}

// The list is emptied before the first delete, so it never holds a collection that is already
// gone.
void VYR_SECTIONS_COL::destroy_all_sections() {
  VYR_SECTION_COL_LIST cols;
  cols.swap(m_sections_col);
  for (VYR_SECTION_COL* col : cols) delete col;
}

bool VYR_SECTIONS_COL::copy_to(VYR_CLONE_TOOLKIT* toolkit, VYR_SECTIONS_COL* dest) const {
  VYR_ASSERT_TEXT(dest != nullptr, "dest != 0");
  // Only the pointers are dropped, the collections are not deleted. VYR_SECTION::copy_to differs
  // in that it can destroy those of its destination first.
  dest->m_sections_col.clear();
  for (VYR_SECTION_COL* col : m_sections_col) dest->m_sections_col.push_back(col->clone(toolkit));
  return true;
}

void VYR_SECTIONS_COL::debug_dump(std::ostream& out) const {
  int i = 0;
  for (VYR_SECTION_COL* col : m_sections_col) {
    out << "VYR_SECTION_COL[" << i++ << "]"
        << "\n";
    col->debug_dump(out);
  }
}

// ---------------------------------------------------------------------------------------
// Section: construction and the ring

VYR_SECTION::VYR_SECTION() : m_flag(0u) {
  // A section outside any larger ring is a ring of one and points to itself both ways, so walkers
  // and link_after need no case for missing neighbours.
  m_prev = this;
  m_next = this;
}

VYR_SECTION::VYR_SECTION(MRV_SECTION_TYPE_ENUM type, const char* name, VYR_SECTION* link_partner)
    : m_section_id(text_of(name)), m_type(type), m_flag(1u) {
  m_prev = this;
  m_next = this;
  if (link_partner) link_after(link_partner);
}

// Inserts this section right after the partner. It must be alone in its ring, or its old
// neighbours keep pointing to it. Linking S after A in the ring A, B gives A, S, B.
void VYR_SECTION::link_after(VYR_SECTION* partner) {
  m_prev = partner;
  m_next = partner->m_next;
  // The partner's old successor is reached through partner->m_next, so it has to be updated before
  // the next line overwrites that pointer.
  partner->m_next->m_prev = this;
  partner->m_next = this;
  // The request functions assert that the section has an info manager; a linked section gets it
  // from its partner.
  set_asgn_info_mgr(partner->get_asgn_info_mgr());
}

// Joins the two neighbours and leaves this section as a ring of one. On a section that is already
// alone it changes nothing.
void VYR_SECTION::unlink() {
  if (m_prev) m_prev->m_next = m_next;
  if (m_next) m_next->m_prev = m_prev;
  m_prev = this;
  m_next = this;
}

VYR_SECTION::~VYR_SECTION() {
  // The parent is only referred to, not owned, so the pointer is just dropped.
  m_parent = nullptr;
  if (!vlt_discarding()) unlink();  // a failed read: the ring's neighbours may be gone
  destroy_all_assignments();
  // Subsections made by create_subsection joined the ring through this section. They stay linked
  // to its former neighbours after the unlink above, and each takes itself out as it is deleted
  // here.
  m_section_cols.destroy_all_sections();
  std::string().swap(m_section_id);
  destroy_all_options();
}

void VYR_SECTION::destroy_all_assignments() { m_asgns.destroy_all_assignments(); }

// ---------------------------------------------------------------------------------------
// Subsections

VYR_SECTION* VYR_SECTION::find_section(MRV_SECTION_TYPE_ENUM type, const char* name) const {
  // A missing collection and a missing name both give null; the comparison ignores case.
  auto it = m_section_cols.find_sections(type);
  if (it == m_section_cols.end()) return nullptr;
  return (*it)->find_section(name);
}

VYR_SECTION* VYR_SECTION::find_section(MRV_SECTION_TYPE_ENUM type) const {
  auto it = m_section_cols.find_sections(type);
  // Without a name the first section of the type is taken, whatever it is called. The size is
  // tested because a collection stays in place after its last section has been destroyed.
  if (it == m_section_cols.end() || (*it)->size() == 0) return nullptr;
  return *(*it)->begin();
}

VYR_SECTION* VYR_SECTION::create_subsection(MRV_SECTION_TYPE_ENUM type, const char* name) {
  VYR_ASSERT_TEXT(type != MRV_SECTION_TYPE_NONE, "type != MRV_SECTION_TYPE_NONE");
  // A null or empty name accepts the first section of the type. If the only section there is
  // called "clk", a call with "" returns "clk" and creates nothing; a new section with an empty
  // name is made only when the type has none.
  VYR_SECTION* s = given(name) ? find_section(type, name) : find_section(type);
  if (!s) {
    auto it = m_section_cols.find_sections(type);
    VYR_SECTION_COL* col = it != m_section_cols.end() ? *it : m_section_cols.create_sections(type);
    // The new section enters the ring directly after this one, so a ring walk from here meets the
    // newest subsection first.
    s = col->create_section(name, this);
    s->set_parent(this);
  }
  // A found section is marked like a new one, which keeps it through the next sweep_assignments.
  s->set_flag(FLAG_VISITED);
  return s;
}

bool VYR_SECTION::destroy_subsection(MRV_SECTION_TYPE_ENUM type, const char* name) {
  VYR_ASSERT_TEXT(type != MRV_SECTION_TYPE_NONE, "type != MRV_SECTION_TYPE_NONE");
  auto it = m_section_cols.find_sections(type);
  if (it == m_section_cols.end()) return false;
  // An empty or null name means the section whose name is empty, not the first of its type as in
  // create_subsection.
  VYR_SECTION* s = (*it)->find_section(name);
  return s ? (*it)->destroy_section(s) : false;
}

// ---------------------------------------------------------------------------------------
// Assignment creation

VYR_ASSIGNMENT* VYR_SECTION::update_found(VYR_ASSIGNMENT* found, const char* value, bool trace) {
  // The value is set only when the text differs, and a null value compares as the empty string.
  // The assignment is then claimed for this section and handed back, so creators can return it
  // like a new one.
  std::string old_value;
  found->get_value_str(old_value);
  const char* new_value = text_of(value);
  if (std::strcmp(old_value.c_str(), new_value) != 0) {
    if (trace) vyr_debug_printf("Changing value from %s to %s.", old_value.c_str(), new_value);
    found->set_value(new_value);
  }
  found->set_section(this);
  return found;
}

// The core.
VYR_ASSIGNMENT* VYR_SECTION::create_assignment(VYR_ASSIGNMENT_TARGET* attach,
                                               VYR_ASSIGNMENT_TARGET* appl, const char* source,
                                               const char* target, MRV_VARIABLE_TYPE_ENUM type,
                                               const char* parameter, const char* value,
                                               const MSG_LOCATION_SCHEMA* location,
                                               bool always_create, bool low_priority) {
  // This is decided before the type is replaced below, so a request without a type never counts as
  // multi-valued.
  bool multi = type != MRV_VARIABLE_TYPE_NONE && is_multi_valued(type);
  if (type == MRV_VARIABLE_TYPE_NONE) type = MRV_VARIABLE_TYPE_HDL_PARAM;
  bool is_param = VYR_ASSIGNMENT::type_is_parameter(type);
  // Parameters are looked up even when their type is multi-valued, because the parameter name is
  // part of their key. Other multi-valued types and forced creations go straight to a new
  // assignment.
  if (!always_create && !(multi && !is_param)) {
    VYR_ASSIGNMENT* found =
        is_param ? m_asgns.find_parameter(text_of(parameter), text_of(source), text_of(target))
                 : m_asgns.find_assignment(type, text_of(source), text_of(target));
    if (found) return update_found(found, value, false);
  }
  VYR_ASSIGNMENT* asgn = m_asgns.create_assignment(nullptr, attach, appl, source, target, type,
                                                   parameter, value, location, nullptr,
                                                   low_priority);
  asgn->set_section(this);
  return asgn;
}

// 2
VYR_ASSIGNMENT* VYR_SECTION::create_assignment(VYR_ASSIGNMENT_TARGET* attach,
                                               VYR_ASSIGNMENT_TARGET* appl, const char* source,
                                               const char* target, MRV_VARIABLE_TYPE_ENUM type,
                                               const char* parameter, const char* value,
                                               const MSG_LOCATION_SCHEMA* location,
                                               bool always_create) {
  // Passes normal priority to the core.
  return create_assignment(attach, appl, source, target, type, parameter, value, location,
                           always_create, false);
}

// 3
VYR_ASSIGNMENT* VYR_SECTION::create_assignment(VYR_ASSIGNMENT_TARGET* attach,
                                               VYR_ASSIGNMENT_TARGET* appl, const char* source,
                                               const char* target, MRV_VARIABLE_TYPE_ENUM type,
                                               const char* parameter, const char* value,
                                               const MSG_LOCATION_SCHEMA* location) {
  return create_assignment(attach, appl, source, target, type, parameter, value, location, false);
}

// 4
VYR_ASSIGNMENT* VYR_SECTION::create_assignment(VYR_ASSIGNMENT_TARGET* attach,
                                               VYR_ASSIGNMENT_TARGET* appl, const char* target,
                                               const char* name, const char* value,
                                               const MSG_LOCATION_SCHEMA* location) {
  // The name is mapped to a type only for the lookup, which uses target and type and no source. A
  // new assignment is created from the name itself.
  MRV_VARIABLE_TYPE_ENUM type = mrv_user_name_to_variable_type_enum(text_of(name));
  if (!is_multi_valued(type)) {
    VYR_ASSIGNMENT* found = m_asgns.find_assignment(text_of(target), type);
    if (found) return update_found(found, value, false);
  }
  VYR_ASSIGNMENT* asgn =
      m_asgns.create_assignment(nullptr, attach, appl, target, name, value, location, nullptr);
  asgn->set_section(this);
  return asgn;
}

// 5
VYR_ASSIGNMENT* VYR_SECTION::create_assignment(VYR_ASSIGNMENT_TARGET* attach,
                                               VYR_ASSIGNMENT_TARGET* appl,
                                               const MRV_ASSIGNMENT* record) {
  // Makes no lookup: each call adds an assignment, even for a record whose key is already present.
  VYR_ASSIGNMENT* asgn = m_asgns.create_assignment(nullptr, attach, appl, record, nullptr);
  asgn->set_section(this);
  return asgn;
}

// 6
VYR_ASSIGNMENT* VYR_SECTION::create_assignment(VYR_INSTANCE_NAME* iname, const char* target,
                                               const char* name, const char* value,
                                               const MSG_LOCATION_SCHEMA* location) {
  VYR_ASSIGNMENT_TARGET* attach = nullptr;
  VYR_ASSIGNMENT_TARGET* appl = nullptr;
  // The root is found by climbing get_parent here, while the overload that takes an imported
  // record uses get_root_iname.
  name_points(iname, false, &attach, &appl);
  vyr_debug_printf("section: create asgn target: %s", text_of(target));
  MRV_VARIABLE_TYPE_ENUM type = mrv_user_name_to_variable_type_enum(text_of(name));
  VYR_ASGN_LIST same;
  m_asgns.find_assignment(type, &same);
  std::string t;
  // There is no test for multi-valued types in this overload, so for them too a second call with
  // the same type and target changes the existing assignment.
  for (VYR_ASSIGNMENT* a : same) {
    if (a->get_target_str(t) == text_of(target)) return update_found(a, value, true);
  }
  VYR_ASSIGNMENT* asgn =
      m_asgns.create_assignment(nullptr, attach, appl, target, name, value, location, nullptr);
  asgn->set_section(this);
  // The option ties the new assignment to the instance name; a found assignment keeps the options
  // it has.
  asgn->create_option(nullptr, iname);
  return asgn;
}

// 7
VYR_ASSIGNMENT* VYR_SECTION::create_assignment(VYR_INSTANCE_NAME* iname, const char* name,
                                               const char* value,
                                               const MSG_LOCATION_SCHEMA* location) {
  // A null name gives null and creates nothing, so callers of this overload have to test the
  // result.
  if (!iname) return nullptr;
  std::string path;
  iname->get_hierarchy_path(&path);
  return create_assignment(iname, path.c_str(), name, value, location);
}

// 8
VYR_ASSIGNMENT* VYR_SECTION::create_assignment(const char* name, const char* value,
                                               const MSG_LOCATION_SCHEMA* location) {
  // Looked up by name alone, as the assignment has no target or source. The value is written
  // without the comparison made in update_found, and the section of the found assignment is left
  // as it is.
  VYR_ASSIGNMENT* found = m_asgns.find_assignment(text_of(name));
  if (found) {
    found->set_value(text_of(value));
    return found;
  }
  VYR_ASSIGNMENT* asgn =
      m_asgns.create_assignment(nullptr, nullptr, nullptr, "", name, value, location, nullptr);
  asgn->set_section(this);
  // An assignment without a target applies to the section, so the section itself serves as the
  // option's target.
  asgn->create_option(nullptr, this);
  return asgn;
}

// 9
VYR_ASSIGNMENT* VYR_SECTION::create_assignment(MRV_VARIABLE_TYPE_ENUM type, const char* value,
                                               const MSG_LOCATION_SCHEMA* location) {
  // Works like the overload by name, but the type alone is the key.
  VYR_ASSIGNMENT* found = m_asgns.find_assignment(type);
  if (found) {
    found->set_value(text_of(value));
    return found;
  }
  VYR_ASSIGNMENT* asgn = m_asgns.create_assignment(nullptr, nullptr, nullptr, "", "", type, "",
                                                   value, location, nullptr);
  asgn->set_section(this);
  asgn->create_option(nullptr, this);
  return asgn;
}

// 10
VYR_ASSIGNMENT* VYR_SECTION::create_assignment(VYR_INSTANCE_NAME* target,
                                               const MRV_ASSIGNMENT* record) {
  VYR_ASSERT_TEXT(target != nullptr, "target != 0");
  VYR_ASSERT_TEXT(record != nullptr, "mrv_asgn != 0");
  VYR_ASSIGNMENT_TARGET* attach = nullptr;
  VYR_ASSIGNMENT_TARGET* appl = nullptr;
  name_points(target, true, &attach, &appl);
  MRV_VARIABLE_TYPE_ENUM type = record->get_type();
  const char* value = record->get_value(true);
  VYR_ASSIGNMENT* found = nullptr;
  VYR_ASGN_MMAP::iterator place{};
  bool placed = false;
  // A record without a type is treated as a parameter and found by its variable string, source and
  // target.
  if (type == MRV_VARIABLE_TYPE_NONE || VYR_ASSIGNMENT::type_is_parameter(type)) {
    found = m_asgns.find_parameter(record->get_variable_string(), record->get_source(),
                                   record->get_target());
  } else if (!is_multi_valued(type)) {
    // Besides searching, this call fills in the place where the key belongs, which spares the
    // creation below a second search. Parameters and multi-valued types get no place and take the
    // other creation call.
    found = m_asgns.find_assignment(type, record->get_source(), record->get_target(), &place);
    placed = true;
  }
  if (found) return update_found(found, value, true);
  // A missed lookup of the record's own key gave the place the new assignment takes.
  VYR_ASSIGNMENT* asgn =
      placed ? m_asgns.create_assignment(nullptr, attach, appl, record, nullptr, place)
             : m_asgns.create_assignment(nullptr, attach, appl, record, nullptr);
  asgn->set_section(this);
  asgn->create_option(nullptr, target);
  return asgn;
}

// 11
VYR_ASSIGNMENT* VYR_SECTION::create_assignment(const MRV_ASSIGNMENT* record) {
  MRV_VARIABLE_TYPE_ENUM type = record->get_type();
  const char* target = record->get_target();
  VYR_ASSIGNMENT* found = nullptr;
  // Records that pass this test skip the lookup and add a new assignment each time.
  if (!record->test_target_type_of(3)) {
    if (type == MRV_VARIABLE_TYPE_NONE || VYR_ASSIGNMENT::type_is_parameter(type))
      found = m_asgns.find_parameter(record->get_variable_string(), record->get_source(), target);
    else if (!given(target))
      found = m_asgns.find_assignment(type);
    else
      found = m_asgns.find_assignment(type, record->get_source(), target);
  }
  if (found) {
    found->set_value(text_of(record->get_value(false)));
    return found;
  }
  VYR_ASSIGNMENT* asgn = m_asgns.create_assignment(nullptr, nullptr, nullptr, record, nullptr);
  asgn->set_section(this);
  // Only a record without a target is tied to the section by an option. One that names a target
  // gets no option here, since no instance name is at hand.
  if (!given(target)) asgn->create_option(nullptr, this);
  return asgn;
}

// 12
VYR_ASSIGNMENT* VYR_SECTION::create_assignment(MEM_SEGMENT* segment, VYR_ASSIGNMENT_TARGET* attach,
                                               VYR_ASSIGNMENT_TARGET* appl, const char* source,
                                               const char* target, MRV_VARIABLE_TYPE_ENUM type,
                                               const char* parameter, const char* value,
                                               const MSG_LOCATION_SCHEMA* location,
                                               VYR_ACTION_POINT* ap) {
  // The overloads that take a segment hand everything to the container. They do not look for an
  // existing assignment, set the section or create an option, so the caller has to see to these.
  return m_asgns.create_assignment(segment, attach, appl, source, target, type, parameter, value,
                                   location, ap);
}

// 13
VYR_ASSIGNMENT* VYR_SECTION::create_assignment(MEM_SEGMENT* segment, VYR_ASSIGNMENT_TARGET* attach,
                                               VYR_ASSIGNMENT_TARGET* appl, const char* target,
                                               const char* name, const char* value,
                                               const MSG_LOCATION_SCHEMA* location,
                                               VYR_ACTION_POINT* ap) {
  return m_asgns.create_assignment(segment, attach, appl, target, name, value, location, ap);
}

// 14
VYR_ASSIGNMENT* VYR_SECTION::create_assignment(MEM_SEGMENT* segment, VYR_ASSIGNMENT_TARGET* attach,
                                               VYR_ASSIGNMENT_TARGET* appl,
                                               const MRV_ASSIGNMENT* record, VYR_ACTION_POINT* ap) {
  return m_asgns.create_assignment(segment, attach, appl, record, ap);
}

// ---------------------------------------------------------------------------------------
// Request records

VYR_ASSIGNMENT* VYR_SECTION::find_request_duplicate(MRV_VARIABLE_TYPE_ENUM type,
                                                    const char* parameter, const char* source,
                                                    const char* target, const char* value) {
  // The search uses a temporary assignment built the same way as a real one, so both derive their
  // key by the same rules. The info manager has to be present because the assignment constructor
  // takes it.
  VYR_ASGN_INFO_MGR* mgr = get_asgn_info_mgr();
  VYR_ASSERT_TEXT(mgr != nullptr, "m_asgn_info_mgr");
  // The probe's record leaves the cache with the probe.
  VYR_ASSIGNMENT probe(nullptr, nullptr, source, target, type, given(parameter) ? parameter : "",
                       value, nullptr, nullptr, mgr);
  // The probe's type is the one a parameter name maps to.
  return is_multi_valued(probe.get_mrv_type()) ? m_asgns.find_duplicate_check_value(&probe)
                                               : m_asgns.find_duplicate(&probe);
}

// 1
VYR_ASSIGNMENT* VYR_SECTION::create_assignment(const VYR_CREATE_ASGN_INFO* info) {
  MRV_VARIABLE_TYPE_ENUM type = info->get_mrv_variable_type();
  const char* value = info->get_value();
  const char* parameter = info->has_parameter_name() ? info->get_parameter_name() : "";
  const char* target = info->get_destination();
  const char* source = info->get_source();
  // A forced request skips the search and may leave two assignments with the same key.
  if (!info->m_always_create) {
    VYR_ASSIGNMENT* dup = find_request_duplicate(type, parameter, source, target, value);
    if (dup) {
      // A duplicate of a multi-valued type was matched by its value as well, so there is nothing
      // to change.
      if (!is_multi_valued(dup->get_mrv_type())) dup->set_value(text_of(value));
      return dup;
    }
  }
  VYR_ASGN_INFO_MGR* mgr = get_asgn_info_mgr();
  VYR_ASSERT_TEXT(mgr != nullptr, "m_asgn_info_mgr");
  // The parameter name maps as it does for the probe, so the request finds what it creates.
  VYR_ASSIGNMENT* asgn = new VYR_ASSIGNMENT(info->m_asgn_point, info->m_asgn_point, source, target,
                                            type, parameter, value, info->m_location, nullptr, mgr,
                                            info->m_low_priority, true);
  m_asgns.insert_assignment(asgn);
  asgn->set_section(this);
  // Types of the entity category get no option, and the request can switch the option off. The
  // final type of the assignment is tested, because a parameter name may have changed the
  // requested one.
  if (!vyr_test_file_category_any(asgn->get_mrv_type(), MRV_FILE_CATEGORY_TARGET_TYPE_ENTITY) &&
      info->m_create_option) {
    // The option goes to the destination only if the request has both its text and its target
    // object; with either missing it goes to the section.
    if (info->has_destination() && info->m_destination_target)
      asgn->create_option(info->m_source_target, info->m_destination_target);
    else
      asgn->create_option(nullptr, this);
  }
  return asgn;
}

VYR_ASSIGNMENT* VYR_SECTION::find_assignment(const VYR_CREATE_ASGN_INFO* info) {
  // Gives the assignment that create_assignment would reuse for the same request, without creating
  // or changing anything.
  return find_request_duplicate(info->get_mrv_variable_type(),
                                info->has_parameter_name() ? info->get_parameter_name() : "",
                                info->get_source(), info->get_destination(), info->get_value());
}

bool VYR_SECTION::destroy_assignment(const VYR_CREATE_ASGN_INFO* info) {
  // Reads the request's own fields and not the getters, so an attached record plays no part here.
  // Missing texts are searched as empty ones.
  VYR_ASSIGNMENT* dup =
      find_request_duplicate(info->m_mrv_variable_type, text_of(info->m_parameter_name),
                             text_of(info->m_source), text_of(info->m_destination),
                             text_of(info->m_value));
  if (!dup) return false;
  // Taken out of the container before the delete, so the container never lists a dead assignment.
  m_asgns.remove_assignment(dup);
  delete dup;
  return true;
}

VYR_ASSIGNMENT* VYR_SECTION::create_assignment_in_subsection(const VYR_CREATE_ASGN_INFO* info) {
  VYR_ASSERT_TEXT(info->get_mrv_variable_type() != MRV_VARIABLE_TYPE_NONE,
                  "info->get_mrv_variable_type() != MRV_VARIABLE_TYPE_NONE");
  // Only a request with an imported record must have a value here; one with its own fields may
  // leave it out.
  if (info->m_mrv_asgn) VYR_ASSERT_TEXT(info->get_value() != nullptr, "info->get_value() != 0");
  // The subsection is created if it is missing, and without a section name the first one of the
  // type is used.
  VYR_SECTION* sub = create_subsection(info->m_section_type,
                                       info->has_section_name() ? info->get_section_name() : "");
  return sub->create_assignment(info);
}

bool VYR_SECTION::destroy_assignment_in_subsection(const VYR_CREATE_ASGN_INFO* info) {
  VYR_ASSERT_TEXT(info->m_section_type != MRV_SECTION_TYPE_NONE,
                  "info->m_section_type != MRV_SECTION_TYPE_NONE");
  VYR_ASSERT_TEXT(info->m_mrv_variable_type != MRV_VARIABLE_TYPE_NONE,
                  "info->m_mrv_variable_type != MRV_VARIABLE_TYPE_NONE");
  VYR_ASSERT_TEXT(info->m_value != nullptr, "info->m_value != 0");
  // Only looks, never creates, so a missing subsection gives false. A null name takes the first
  // section of the type, while a name that is present but empty has to match a section with an
  // empty name.
  VYR_SECTION* sub = info->m_section_name
                         ? find_section(info->m_section_type, info->m_section_name->c_str())
                         : find_section(info->m_section_type);
  return sub ? sub->destroy_assignment(info) : false;
}

VYR_ASSIGNMENT* VYR_SECTION::create_assignment(const VYR_CREATE_LOC_ASGN_INFO* info) {
  VYR_ASSERT_TEXT(info != nullptr, "asgn_info != 0");
  VYR_ASSERT_TEXT(info->m_value != nullptr, "asgn_info->m_value != 0");
  MRV_VARIABLE_TYPE_ENUM type = info->m_mrv_variable_type;
  // The target is written relative to the root in a section that has a parent, has no type or is
  // one of the two instance types. Any other section stores the short path and gets no attachment
  // point.
  bool relative = m_parent != nullptr || m_type == MRV_SECTION_TYPE_NONE ||
                  m_type == MRV_SECTION_TYPE_COMPILE_INSTANCE ||
                  m_type == MRV_SECTION_TYPE_SIMULATION_INSTANCE;
  std::string target;
  VYR_ASSIGNMENT_TARGET* attach = nullptr;
  VYR_ASSIGNMENT_TARGET* appl = nullptr;
  if (info->m_target_iname)
    location_points(info->m_target_iname, relative, &target, &attach, &appl);
  if (!is_multi_valued(type)) {
    // Locations have no source, so the key is the type and the target text. Without an instance
    // name that text is empty and both points stay null.
    VYR_ASSIGNMENT* found = m_asgns.find_assignment(type, "", target.c_str());
    if (found) {
      found->set_value(info->m_value->c_str());
      return found;
    }
  }
  // The search has already been made above, so the core is told to create without searching again.
  VYR_ASSIGNMENT* asgn = create_assignment(attach, appl, "", target.c_str(), type, "",
                                           info->m_value->c_str(), info->m_location, true, false);
  if (info->m_target_iname) {
    VYR_OPTION* option = asgn->create_option(nullptr, info->m_target_iname);
    // Only a chip is a location's chip; other sections leave it null.
    if (asgn->get_mrv_type() == MRV_VARIABLE_TYPE_PIN_SITE)
      vyr_set_location_chip(option, dynamic_cast<VYR_CHIP*>(this));
  }
  return asgn;
}

bool VYR_SECTION::destroy_assignment(const VYR_CREATE_LOC_ASGN_INFO* info) {
  VYR_ASSERT_TEXT(info != nullptr, "asgn_info != 0");
  VYR_ASSERT_TEXT(info->m_asgn_to_delete != nullptr, "asgn_info->m_asgn_to_delete != 0");
  // The request names the assignment itself, so no search is made. It must belong to this
  // section's container, and the pointer left in the request may not be used after the call.
  m_asgns.remove_assignment(info->m_asgn_to_delete);
  delete info->m_asgn_to_delete;
  return true;
}

bool VYR_SECTION::destroy_assignment(VYR_ASGN_MMAP_ITERATOR pos) {
  m_asgns.destroy_assignment(pos);
  return true;
}

bool VYR_SECTION::destroy_assignment(VYR_ASSIGNMENT* asgn) {
  m_asgns.destroy_assignment(asgn);
  return true;
}

bool VYR_SECTION::delete_assignment(const char* target, const char* name) {
  return m_asgns.delete_assignment(target, name);
}

bool VYR_SECTION::delete_assignment(const char* target, MRV_VARIABLE_TYPE_ENUM type) {
  return m_asgns.delete_assignment(target, type);
}

// ---------------------------------------------------------------------------------------
// Passes over the tree

void VYR_SECTION::reset_visited_flag(VYR_ACTION_PT_INSTANCE* inst) {
  // Prepares a mark and sweep: the marks of this section, its assignments and the subsections at
  // every depth are cleared. Subsections that are created, found again or copied into afterwards
  // are marked anew, and sweep_assignments removes those left without a mark.
  clear_flag(FLAG_VISITED);
  for (auto it = m_asgns.begin_assignment(); it != m_asgns.end_assignment(); ++it)
    (*it)->clear_flag(kVisitedAsgn, inst);
  for (VYR_SECTION_COL* col : m_section_cols)
    for (VYR_SECTION* s : *col) s->reset_visited_flag(inst);
}

void VYR_SECTION::detach_all_assignments() {
  // Afterwards no assignment in this tree refers to a target, and the targets found through them
  // no longer list them.
  for (VYR_SECTION_COL* col : m_section_cols)
    for (VYR_SECTION* s : *col) s->detach_all_assignments();
  for (auto it = m_asgns.begin_assignment(); it != m_asgns.end_assignment(); ++it) {
    VYR_ASSIGNMENT* a = *it;
    if (VYR_ASSIGNMENT_TARGET* t = a->get_attachment_pt()) {
      t->remove_attached_asgn(a);
      a->set_attachment_pt(nullptr);
    }
    // Handled apart from the attachment point, because a target keeps separate lists for the two
    // roles. One target may fill both, as with assignments made from a request.
    if (VYR_ASSIGNMENT_TARGET* t = a->get_application_pt()) {
      t->remove_applied_asgn(a);
      a->set_application_pt(nullptr);
    }
  }
}

bool VYR_SECTION::get_has_wildcard_asgns() const {
  // Own assignments are tested before the subsections, and the first wildcard on either side ends
  // the search.
  for (auto it = m_asgns.begin_assignment(); it != m_asgns.end_assignment(); ++it)
    if ((*it)->test_flag(kWildTarget) || (*it)->test_flag(kWildSource)) return true;
  for (VYR_SECTION_COL* col : m_section_cols)
    for (VYR_SECTION* s : *col)
      if (s->get_has_wildcard_asgns()) return true;
  return false;
}

// Second half of the mark and sweep. The mark of this section itself is not tested; that is left
// to the caller, as the recursion below does for each subsection.
void VYR_SECTION::sweep_assignments() {
  for (auto it = m_asgns.begin_assignment(); it != m_asgns.end_assignment();) {
    VYR_ASSIGNMENT* asgn = *it;
    // The iterator moves on before the entry is destroyed, because the destroyed position cannot
    // be advanced any more.
    auto pos = it;
    ++it;
    const VYR_ASSIGNMENT_INFO* ai = asgn->read_info();
    if (ai->test_flag(kVisitedAsgn)) continue;
    vyr_debug_printf("removed asgn: 0x%x, %s = %s",
                     static_cast<unsigned>(reinterpret_cast<uintptr_t>(asgn)),
                     asgn->get_name().c_str(), text_of(ai->value_c_str()));
    m_asgns.destroy_assignment(pos);
  }
  for (VYR_SECTION_COL* col : m_section_cols) {
    for (auto it = col->begin(); it != col->end();) {
      VYR_SECTION* sub_sect = *it;
      VYR_ASSERT_TEXT(sub_sect != nullptr, "sub_sect != 0");
      // The same stepping ahead as above; it relies on the other iterators of the list staying
      // valid when one entry is erased.
      auto pos = it;
      ++it;
      // A marked subsection is swept in turn. One without a mark goes with everything below it,
      // even if some of its assignments are marked. The collection stays, possibly empty.
      if (sub_sect->test_flag(FLAG_VISITED)) {
        sub_sect->sweep_assignments();
        continue;
      }
      vyr_debug_printf("section: 0x%x : %d (%s) is removed.",
                       static_cast<unsigned>(reinterpret_cast<uintptr_t>(sub_sect)),
                       static_cast<int>(sub_sect->get_section_type()),
                       sub_sect->get_name().c_str());
      col->destroy_section(pos);
    }
  }
}

// ---------------------------------------------------------------------------------------
// Copies

void VYR_SECTION::own_assignments_to_this() {
  // The copied assignments must name the section that now holds them, since the check after a read
  // rejects an assignment that names another section.
  for (auto it = m_asgns.begin_assignment(); it != m_asgns.end_assignment(); ++it) {
    VYR_ASSERT_TEXT(*it != nullptr, "asgn != 0");
    (*it)->set_section(this);
  }
}

bool VYR_SECTION::copy_to(VYR_CLONE_TOOLKIT* toolkit, VYR_SECTION* dest, bool replace_subsections) {
  // All flags are taken over, the visited mark included. The parent is left null and has to be set
  // by whoever places the copy in a tree.
  dest->m_flag = m_flag;
  dest->m_parent = nullptr;
  VYR_OPTION_TARGET::copy_to(toolkit, dest);
  m_asgns.copy_to(toolkit, &dest->m_asgns);
  dest->own_assignments_to_this();
  // Without replacement the copied collections are added behind those dest already has, and are
  // not merged by type as in update_to.
  if (replace_subsections) dest->m_section_cols.destroy_all_sections();
  for (VYR_SECTION_COL* col : m_section_cols) {
    VYR_SECTION_COL* copy = new VYR_SECTION_COL(col->get_type());
    col->copy_to(toolkit, copy);
    dest->m_section_cols.push_back(copy);
  }
  return true;
}

bool VYR_SECTION::update_to(VYR_CLONE_TOOLKIT* toolkit, VYR_SECTION* dest) {
  dest->m_flag = m_flag;
  // A parent that dest already has is kept. Otherwise it gets the toolkit's clone of the source's
  // parent, which is made now if there is none yet.
  if (m_parent && !dest->m_parent) dest->m_parent = m_parent->clone_section(toolkit);
  VYR_OPTION_TARGET::update_to(toolkit, dest);
  m_asgns.update_to(toolkit, &dest->m_asgns);
  dest->own_assignments_to_this();
  for (VYR_SECTION_COL* col : m_section_cols) {
    auto it = dest->m_section_cols.find_sections(col->get_type());
    // Collections of the same type are merged section by section, and a type dest lacks is copied
    // whole. What only dest has is left in place.
    if (it != dest->m_section_cols.end()) {
      col->update_to(toolkit, *it);
    } else {
      VYR_SECTION_COL* copy = new VYR_SECTION_COL(col->get_type());
      col->copy_to(toolkit, copy);
      dest->m_section_cols.push_back(copy);
    }
  }
  return true;
}

VYR_SECTION* VYR_SECTION::clone_section(VYR_CLONE_TOOLKIT* toolkit) {
  // The toolkit remembers finished clones, so a section reached along several paths is copied once
  // and every path gets the same clone.
  if (VYR_SECTION* done = toolkit->find_cloned_section(this)) return done;
  // The original serves as link partner, so the clone enters the original's ring and shares its
  // info manager.
  VYR_SECTION* clone = new VYR_SECTION(m_type, m_section_id.c_str(), this);
  // Registered before the contents are copied. If the copying leads back to this section, it finds
  // the unfinished clone instead of starting another without end.
  toolkit->add_cloned_section(this, clone);
  copy_to(toolkit, clone, true);
  return clone;
}

VYR_OPTION_TARGET* VYR_SECTION::clone_opt_target(VYR_CLONE_TOOLKIT* toolkit) {
  return clone_section(toolkit);
}

// ---------------------------------------------------------------------------------------
// Dump

void VYR_SECTION::debug_dump(std::ostream& out) const {
  out << "SECTION ";
  if (m_type == MRV_SECTION_TYPE_NONE)
    out << "NONE ";
  else
    out << mrv_get_section_name(m_type);
  // The hex setting stays with the stream, so the flags are saved here and put back before the
  // collections and assignments are dumped.
  std::ios_base::fmtflags saved = out.flags();
  out << "(" << std::hex << static_cast<const void*>(this) << " " << m_section_id << ")"
      << " parent: " << static_cast<const void*>(m_parent) << " flag: " << m_flag.get_flags()
      << "\n";
  out.flags(saved);
  m_section_cols.debug_dump(out);
  m_asgns.debug_dump(out);
}

bool VYR_SECTION::is_auto_match_vlt_xfr(const VYR_SECTION*, VLT_MATCH_DATA*) const {
  vyr_vlt_auto_match_stub("VYR_SECTION");
}

// ---------------------------------------------------------------------------------------
// Section type of an imported assignment

namespace {

MRV_FILE_TYPE_ENUM file_category(MRV_VARIABLE_TYPE_ENUM type, bool has_entity, bool has_section,
                                 bool has_source, bool has_target) {
  if (!has_entity) {
    MRV_FILE_TYPE_ENUM file_type = MRV_FILE_TYPE_NONE;
    // The four file types are expected to exclude each other for one set of properties. A second
    // match trips the assertion, and no match gives the none type with a message.
    for (int k = 1; k <= 4; ++k) {
      if (!mrv_test_category_trait_of(type, k, has_source, has_target, false, has_section))
        continue;
      VYR_ASSERT_TEXT(file_type == MRV_FILE_TYPE_NONE, "file_type == MRV_FILE_TYPE_NONE");
      file_type = static_cast<MRV_FILE_TYPE_ENUM>(k);
    }
    if (file_type == MRV_FILE_TYPE_NONE) vyr_debug_msg("unable to determine mrv file type.");
    return file_type;
  }
  if (mrv_test_category_trait_of(type, MRV_FILE_TYPE_ENTITY, has_source, has_target, true,
                                 has_section))
    return MRV_FILE_TYPE_ENTITY;
  // A missing target is forgiven for an entity: the test is repeated as if there were one, and if
  // a section was given, once more as if there were none.
  if (!has_target) {
    if (mrv_test_category_trait_of(type, MRV_FILE_TYPE_ENTITY, has_source, true, true, has_section))
      return MRV_FILE_TYPE_ENTITY;
    if (has_section &&
        mrv_test_category_trait_of(type, MRV_FILE_TYPE_ENTITY, has_source, true, true, false))
      return MRV_FILE_TYPE_ENTITY;
  }
  vyr_debug_msg("unable to determine mrv file type.");
  return MRV_FILE_TYPE_NONE;
}

}  // namespace

MRV_SECTION_TYPE_ENUM vyr_get_mrv_section_type(MRV_VARIABLE_TYPE_ENUM type, const char* entity,
                                               const char* section_id, const char* source,
                                               const char* target, const char* value,
                                               bool prefer_special) {
  bool has_entity = given(entity);
  // Without a type the assignment is a parameter, and only the entity decides between the two
  // parameter sections.
  if (type == MRV_VARIABLE_TYPE_NONE)
    return has_entity ? MRV_SECTION_TYPE_ENTITY_PARAMS : MRV_SECTION_TYPE_PARAM_DEFAULTS;
  bool has_section = given(section_id), has_source = given(source), has_target = given(target);
  MRV_FILE_TYPE_ENUM category =
      file_category(type, has_entity, has_section, has_source, has_target);
  const std::vector<MRV_SECTION_TYPE_ENUM>& allowed = mrv_get_variable_section_types(type);
  MRV_SECTION_TYPE_ENUM first_allowed = allowed.empty() ? MRV_SECTION_TYPE_NONE : allowed.front();
  std::vector<MRV_SECTION_TYPE_ENUM> fitting, other;
  for (MRV_SECTION_TYPE_ENUM s : allowed) {
    bool fits;
    // A section type fits when the texts present match the form it stores: a target, a source with
    // a target, or neither. With only a target given, a type that takes source and destination
    // does not fit. For a type that takes a target, an extra source does not matter.
    if (mrv_variable_takes_target(s, type))
      fits = has_target;
    else if (mrv_variable_takes_src_dest(s, type))
      fits = has_source && has_target;
    else
      fits = !has_source && !has_target;
    // Only section types that occur in the determined file type become candidates, whether they
    // fit or not.
    for (MRV_FILE_TYPE_ENUM f : mrv_get_section_file_types(s))
      if (f == category) (fits ? fitting : other).push_back(s);
  }
  // Types with the wrong form are used only when no type fits.
  const std::vector<MRV_SECTION_TYPE_ENUM>& list = fitting.empty() && !other.empty() ? other
                                                                                     : fitting;
  // No candidate, for instance because the file type could not be determined: the first allowed
  // type is returned, or the none type if the variable allows no section.
  if (list.empty()) {
    vyr_debug_msg("Warning, no possible section type found.");
    return first_allowed;
  }
  if (list.size() == 1) return list.front();
  bool case_sensitive = mrv_test_variable_trait_of(type, MRV_VARIABLE_TRAIT_TYPE_CASE_SENSITIVE);
  // Generic section types win if the caller asks for it, or if no section was named and the
  // variable's category is of the default kind.
  bool prefer =
      prefer_special ||
      (!has_section && mrv_test_file_category_target_type(
                           type, MRV_FILE_CATEGORY_TARGET_TYPE_DEFAULT_LIKE, has_entity, false));
  MRV_SECTION_TYPE_ENUM remembered = MRV_SECTION_TYPE_NONE;
  bool have_remembered = false;
  // Looks through all candidates, since a generic type may still win after a specific one was
  // seen. With a generic G, then specific A and B, and no section named, a value equal to G's
  // default gives G and any other value gives A, unless generic types are preferred.
  for (MRV_SECTION_TYPE_ENUM s : list) {
    if (vyr_is_generic_section_type(s)) {
      if (prefer) return s;
      if (!has_section) {
        const char* def = mrv_get_variable_default_value(type, s, 58);
        const char* v = text_of(value);
        bool equal = case_sensitive ? gen_strcmp(v, text_of(def)) == 0
                                    : gen_stricmp(v, text_of(def)) == 0;
        if (equal) return s;
      }
    } else if (!have_remembered) {
      remembered = s;
      have_remembered = true;
    }
  }
  // If all candidates are generic and none was returned in the loop, the first of them is taken.
  MRV_SECTION_TYPE_ENUM result = have_remembered ? remembered : list.front();
  return result == MRV_SECTION_TYPE_NONE ? first_allowed : result;
}

// ---------------------------------------------------------------------------------------
// Checks after a read

namespace {

typedef VYR_READ_CHECKS C;

void col_entries(VYR_SECTION_COL* col, C&) {
  C::check_entries(*col, "null section", "section listed twice");
}

void cols_entries(VYR_SECTIONS_COL* cols, C&) {
  C::check_entries(*cols, "null section collection", "section collection listed twice");
}

void section_ring(VYR_SECTION* section, C&) {
  // Null is tested first, because both neighbours are then asked to point back. A section alone in
  // its ring passes, as it is its own neighbour.
  VYR_SECTION* next = section->get_next_section();
  VYR_SECTION* prev = section->get_prev_section();
  if (!next || !prev || next->get_prev_section() != section || prev->get_next_section() != section)
    C::fail("section ring not closed");
}

// An assignment without a section is accepted but not counted. With five in the container and one
// of them naming no section, the expected count is four. A higher number of assignments naming
// this section means that one is missing from the container.
void section_assignments(VYR_SECTION* section, C& checks) {
  size_t own = 0;
  for (auto it = section->begin_assignment(); it != section->end_assignment(); ++it) {
    VYR_SECTION* holder = (*it)->get_section();
    if (holder && holder != section) C::fail("assignment of another section");
    if (holder) ++own;
  }
  checks.expect_count(section, C::SECTION_OF_ASGN, own, "assignment missing from its section");
}

}  // namespace

void vyr_check_read(VLT_BASE_SEGMENT& s, VYR_SECTION_COL* col) {
  C::of(s).add<VYR_SECTION_COL, col_entries>(C::OWN, col);
}

void vyr_check_read(VLT_BASE_SEGMENT& s, VYR_SECTIONS_COL* cols) {
  C::of(s).add<VYR_SECTIONS_COL, cols_entries>(C::OWN, cols);
}

// The ring links both ways, so walking it in either direction comes back; the assignments
// of its container belong to it or to no section, and every assignment naming it is in the
// container. (A parent need not hold its child: an updated copy gets a copy of the parent.)
void vyr_check_read(VLT_BASE_SEGMENT& s, VYR_SECTION* section) {
  // The ring check looks only at the section and its neighbours. The count check also depends on
  // assignments held elsewhere that name this section, and is added under its own kind.
  C& checks = C::of(s);
  checks.add<VYR_SECTION, section_ring>(C::OWN, section);
  checks.add<VYR_SECTION, section_assignments>(C::COUNTS, section);
}
