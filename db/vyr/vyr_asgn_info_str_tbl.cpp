// The string table of target paths and the two-id paths inside assignment records.
#include <cstring>
#include <string_view>
#include <unordered_set>

#include "pyr_basics/pyr_basics.h"
#include "pyr_settings/pyr_settings.h"
#include "vyr_asgn_sys.h"
#include "vyr_msgs_sys.h"
#include "vyr_read_checks.h"

namespace {

// Stores each distinct text of a target path once, under an integer id with a reference count, so
// that a path can be held as two ids: the part before its last '|' and the name after it. Setting
// a path splits the text, interns both pieces in the manager's table and gives the old ids back;
// reading it joins the two texts again. The id vector owns the entries, while the hash only serves
// lookups by text and can be dropped between calls, since the next lookup or addition rebuilds it
// from the vector.
bool show_string_table_stats() {
  static const bool on = cfg_is_on("vyr_show_string_table_stats", false);
  return on;
}

bool show_split_hpath() {
  // The static is filled on the first call, so changing the setting later has no effect in a
  // running process; the statistics switch above behaves the same way.
  static const bool on = cfg_is_on("vyr_show_split_hpath", false);
  return on;
}

void print_entries(const VYR_ASGN_INFO_STR_TBL::VEC& entries) {
  if (!show_string_table_stats()) return;
  for (const VYR_ASGN_INFO_STR_DATA* data : entries)
    if (data) vyr_debug_msg("%d\t%s", data->m_ref_count, data->m_str.c_str());
}

}  // namespace

// Mixes each byte into the running value. "a" gives 97; for "ab" the second step computes 97 ^
// (3104 + 24 + 98) = 3323. The cast through signed char makes bytes from 0x80 up count as negative
// on every platform, whatever the sign of plain char there.
uint32_t VYR_ASGN_STR_OPS::hash(const char* text) {
  uint32_t h = 0;
  for (const char* p = text; *p; ++p)
    h ^= (h << 5) + (h >> 2) +
         static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
  return h;
}

bool VYR_ASGN_STR_OPS::equal(const char* a, const char* b) { return gen_strcmp(a, b) == 0; }

// ---------------------------------------------------------------------------------------
// Table

VYR_ASGN_INFO_STR_TBL::~VYR_ASGN_INFO_STR_TBL() { clear(); }

// Makes the hash from the entries alone, skipping the holes that released ids leave. It must not
// run while a hash exists, as the assertion states.
void VYR_ASGN_INFO_STR_TBL::build_hash() {
  VYR_ASSERT_TEXT(m_strings == nullptr, "m_strings == 0");
  m_strings = new HASH(61);
  for (VYR_ASGN_INFO_STR_DATA* data : m_id_to_string)
    if (data) m_strings->insert(data->m_str.c_str(), data);
}

// Not a plain lookup: a hit also takes a reference, which the caller has to give back with
// release_string. A miss sets the id to 0 and leaves the adding to the caller. A null text is
// looked up as the empty string.
const char* VYR_ASGN_INFO_STR_TBL::find_string(const char* text, int32_t* id) {
  if (!m_strings) build_hash();
  VYR_ASGN_INFO_STR_DATA** found = m_strings->find(text ? text : "");
  if (!found) {
    *id = 0;
    return nullptr;
  }
  ++(*found)->m_ref_count;
  *id = (*found)->m_id;
  return (*found)->m_str.c_str();
}

// Adds without looking for an equal text first, so callers try find_string before. Ids only count
// up and a released id is not handed out again until clear starts over.
const char* VYR_ASGN_INFO_STR_TBL::add_string(const char* text, int32_t* id) {
  int32_t new_id = m_next_id++;
  VYR_ASGN_INFO_STR_DATA* data = new VYR_ASGN_INFO_STR_DATA(new_id, text);
  size_t slot = static_cast<size_t>(new_id);
  // Doubling keeps the number of reallocations low: id 1 makes the vector 2 long, id 2 makes it 4,
  // id 4 makes it 8. The slot + 1 term covers slot 0, where doubling would give no room.
  if (slot >= m_id_to_string.size()) m_id_to_string.resize(std::max(2 * slot, slot + 1), nullptr);
  m_id_to_string[slot] = data;
  if (m_strings) {
    m_strings->insert(data->m_str.c_str(), data);
  } else {
    // The new entry is already in its slot, so the rebuild picks it up and no separate insert is
    // needed.
    build_hash();
  }
  *id = new_id;
  return data->m_str.c_str();
}

// Gives one reference back and deletes the entry with the last one, leaving a null slot. An id
// outside the vector returns false; an id inside it must name a live entry.
bool VYR_ASGN_INFO_STR_TBL::release_string(int32_t id) {
  if (id < 0 || static_cast<size_t>(id) >= m_id_to_string.size()) return false;
  VYR_ASGN_INFO_STR_DATA* data = m_id_to_string[id];
  VYR_ASSERT_TEXT(data != nullptr, "data != 0");
  VYR_ASSERT_TEXT(data->m_ref_count > 0, "m_ref_count > 0");
  if (--data->m_ref_count > 0) return true;
  m_id_to_string[id] = nullptr;
  if (m_strings) {
    // The key is the entry's own text, so the erase has to come before the delete that frees it.
    bool erased = m_strings->erase(data->m_str.c_str());
    VYR_ASSERT_TEXT(erased, "i != m_strings->end()");
  }
  delete data;
  return true;
}

void VYR_ASGN_INFO_STR_TBL::clear() {
  vyr_debug_msg("Clearing string table: next string id: %d entries: %d", m_next_id,
                static_cast<int>(m_id_to_string.size()));
  print_entries(m_id_to_string);
  for (VYR_ASGN_INFO_STR_DATA*& data : m_id_to_string) {
    delete data;
    data = nullptr;
  }
  delete m_strings;
  m_strings = nullptr;
  // Swapping with an empty vector also frees the capacity, which a plain clear would keep. With
  // the next id back at 1, ids handed out earlier no longer mean anything.
  VEC().swap(m_id_to_string);
  m_next_id = 1;
}

void VYR_ASGN_INFO_STR_TBL::print_stats() const {
  vyr_debug_msg("String table stats: next string id: %d entries: %d", m_next_id,
                static_cast<int>(m_id_to_string.size()));
  print_entries(m_id_to_string);
}

void VYR_ASGN_INFO_STR_TBL::drop_string_hash() {
  delete m_strings;
  m_strings = nullptr;
  size_t wanted = static_cast<size_t>(m_next_id);
  // Live ids are all below the next id, so this cuts only spare slots left by the doubling. With
  // five strings added to an empty table the vector is 8 long and the next id is 6, so it shrinks
  // to 6.
  if (m_id_to_string.size() > wanted) {
    m_id_to_string.resize(wanted);
    m_id_to_string.shrink_to_fit();
  }
}

// Id 0 means no string, and a released id yields null as well, so callers can pass any id here.
const VYR_ASGN_INFO_STR_DATA* VYR_ASGN_INFO_STR_TBL::get_entry(int32_t id) const {
  if (id <= 0 || static_cast<size_t>(id) >= m_id_to_string.size()) return nullptr;
  return m_id_to_string[id];
}

void VYR_ASGN_INFO_STR_TBL::add_reference(int32_t id) {
  VYR_ASSERT_TEXT(id > 0 && static_cast<size_t>(id) < m_id_to_string.size() && m_id_to_string[id],
                  "data != 0");
  ++m_id_to_string[id]->m_ref_count;
}

// The pointer reads the entry's own text and is good only while the entry keeps a reference. An id
// without an entry gives the empty string, not null.
const char* VYR_ASGN_INFO_STR_TBL::get_string(int32_t id) const {
  const VYR_ASGN_INFO_STR_DATA* data = get_entry(id);
  return data ? data->m_str.c_str() : "";
}

// Counts live strings only; the vector's size also includes slot 0, holes and spare slots.
size_t VYR_ASGN_INFO_STR_TBL::entry_count() const {
  size_t n = 0;
  for (const VYR_ASGN_INFO_STR_DATA* data : m_id_to_string) n += data != nullptr;
  return n;
}

// An estimate: it counts the vector's full capacity, and each text with its terminator on top of
// the entry that holds it.
size_t VYR_ASGN_INFO_STR_TBL::memory_bytes() const {
  size_t bytes = m_id_to_string.capacity() * sizeof(VYR_ASGN_INFO_STR_DATA*);
  for (const VYR_ASGN_INFO_STR_DATA* data : m_id_to_string)
    if (data) bytes += sizeof(*data) + data->m_str.size() + 1;
  if (m_strings)
    bytes += m_strings->bucket_count() * sizeof(void*) + m_strings->size() * sizeof(HASH::NODE);
  return bytes;
}

// ---------------------------------------------------------------------------------------
// Paths

namespace {

// A target path split at its last '|', read in place: the parent part before it (none
// without one) and the unit name after it. A null text has neither.
struct HPATH_SPLIT {
  bool has_separator = false;
  std::string_view parent;
  std::string_view unit;
};

// "a|b|c" gives parent "a|b" and unit "c"; "c" gives only a unit; "|c" gives an empty parent with
// the separator flag set, which is what tells it from "c". The views point into the text, so it
// must stay alive and unchanged while they are used.
HPATH_SPLIT split_of(const char* text) {
  HPATH_SPLIT split;
  if (text == nullptr) return split;
  const char* bar = std::strrchr(text, '|');
  split.has_separator = bar != nullptr;
  split.parent = bar ? std::string_view(text, size_t(bar - text)) : std::string_view();
  split.unit = bar ? std::string_view(bar + 1) : std::string_view(text);
  if (show_split_hpath()) {
    // The parent view is not followed by a terminator, so the %s output needs copies.
    const std::string parent(split.parent), unit(split.unit);
    vyr_debug_msg("target:               %s", text);
    vyr_debug_msg("        parent_hpath: %s", parent.c_str());
    vyr_debug_msg("        unit_name: %s", unit.c_str());
  }
  return split;
}

}  // namespace

void VYR_ASSIGNMENT_INFO_HPATH::split_hpath(const char* text, std::string* parent,
                                            std::string* unit, bool* has_separator) {
  const HPATH_SPLIT split = split_of(text);
  parent->assign(split.parent);
  unit->assign(split.unit);
  *has_separator = split.has_separator;
}

// Zeroing the ids makes a second call do nothing, so no reference is given back twice.
void VYR_ASSIGNMENT_INFO_HPATH::release() {
  if (m_mgr) {
    if (m_parent_id) m_mgr->strings().release_string(m_parent_id);
    if (m_unit_name_id) m_mgr->strings().release_string(m_unit_name_id);
  }
  m_parent_id = 0;
  m_unit_name_id = 0;
}

namespace {

// The pieces set last on this thread: a record made right after a lookup key of the same
// path finds its texts there.
thread_local int32_t t_last_parent = 0;
thread_local int32_t t_last_unit = 0;

// A live entry of the text under the hint is the table's one entry of that text, the one
// the lookup finds; the lookup also builds a dropped hash, so a table without one looks up.
int32_t intern(VYR_ASGN_INFO_MGR* mgr, std::string_view text, int32_t hint) {
  VYR_ASSERT_TEXT(mgr != nullptr, "mgr != 0");
  VYR_ASGN_INFO_STR_TBL& strings = mgr->strings();
  // The hint may come from another manager's table or name a deleted entry, so it counts only if
  // its entry here holds the same text.
  if (hint && strings.has_hash()) {
    const VYR_ASGN_INFO_STR_DATA* data = strings.get_entry(hint);
    if (data && std::string_view(data->m_str.c_str()) == text) {
      // Stands in for the reference that find_string takes on a hit, so both ways leave the same
      // count.
      strings.add_reference(hint);
      return hint;
    }
  }
  const std::string copy(text);
  int32_t id = 0;
  if (!strings.find_string(copy.c_str(), &id)) strings.add_string(copy.c_str(), &id);
  return id;
}

// The id's entry holds exactly this text and a reference besides this path's: dropping the
// reference and looking the text up again would give the same id back.
bool still_same(VYR_ASGN_INFO_MGR* mgr, int32_t id, std::string_view text) {
  const VYR_ASGN_INFO_STR_DATA* data = id ? mgr->strings().get_entry(id) : nullptr;
  return data && data->m_ref_count > 1 && std::string_view(data->m_str.c_str()) == text;
}

}  // namespace

void VYR_ASSIGNMENT_INFO_HPATH::set_hpath_str(VYR_ASGN_INFO_MGR* mgr, const char* text) {
  // The lambda lets the short way return early and still reach the hint update below it.
  [&] {
    // A piece whose text stays keeps its id, as a release and a new lookup would; pieces
    // of one id, a table without its hash and the split trace take the full way.
    const bool keeps = mgr && mgr == m_mgr && text && m_parent_id != m_unit_name_id &&
                       mgr->strings().has_hash() && !show_split_hpath();
    const HPATH_SPLIT split = split_of(text);
    const bool bar = split.has_separator;
    // For "a|a" both pieces share one entry, and a count of 2 may be this path's own two
    // references; still_same would misread that, so equal ids are excluded.
    if (keeps) {
      const bool keep_parent = bar && still_same(mgr, m_parent_id, split.parent);
      const bool keep_unit = !split.unit.empty() && still_same(mgr, m_unit_name_id, split.unit);
      if (keep_parent || keep_unit) {
        // Going from "top|a" to "top|b" while other records hold "top" keeps the parent id and its
        // count; only "a" is released and "b" interned.
        if (!keep_parent && m_parent_id) mgr->strings().release_string(m_parent_id);
        if (!keep_unit && m_unit_name_id) mgr->strings().release_string(m_unit_name_id);
        if (!keep_parent) m_parent_id = bar ? intern(mgr, split.parent, t_last_parent) : 0;
        if (!keep_unit)
          m_unit_name_id = split.unit.empty() ? 0 : intern(mgr, split.unit, t_last_unit);
        return;
      }
    }
    release();
    m_mgr = mgr;
    // With a bar, even an empty parent is interned and gets a nonzero id, so "|x" is rebuilt with
    // its bar; id 0 means there was no bar.
    m_parent_id = bar ? intern(mgr, split.parent, t_last_parent) : 0;
    m_unit_name_id = split.unit.empty() ? 0 : intern(mgr, split.unit, t_last_unit);
  }();
  if (m_parent_id) t_last_parent = m_parent_id;
  if (m_unit_name_id) t_last_unit = m_unit_name_id;
}

const std::string& VYR_ASSIGNMENT_INFO_HPATH::get_hpath_str(std::string& out) const {
  return hpath_str_of(m_mgr, m_parent_id, m_unit_name_id, out);
}

const std::string& VYR_ASSIGNMENT_INFO_HPATH::hpath_str_of(VYR_ASGN_INFO_MGR* mgr,
                                                           int32_t parent_id, int32_t unit_name_id,
                                                           std::string& out) {
  out.clear();
  const bool show = show_split_hpath();
  if (parent_id && mgr) {
    const char* parent = mgr->strings().get_string(parent_id);
    out.append(parent).append("|");
    if (show) vyr_debug_msg("reconstructed hpath: parent %s", parent);
  }
  if (unit_name_id && mgr) {
    const char* unit = mgr->strings().get_string(unit_name_id);
    out.append(unit);
    if (show) vyr_debug_msg("reconstructed hpath: unit name %s", unit);
  }
  if (show) vyr_debug_msg("reconstructed hpath: %s", out.c_str());
  return out;
}

VYR_ASSIGNMENT_INFO_HPATH& VYR_ASSIGNMENT_INFO_HPATH::operator=(
    const VYR_ASSIGNMENT_INFO_HPATH& other) {
  // Without this check the release would zero the ids before they are copied.
  if (this == &other) return *this;
  // Releasing first is fine when both paths share an entry, because the other path's own reference
  // keeps it alive.
  release();
  m_parent_id = other.m_parent_id;
  m_unit_name_id = other.m_unit_name_id;
  m_mgr = other.m_mgr;
  if (m_mgr) {
    if (m_parent_id) m_mgr->strings().add_reference(m_parent_id);
    if (m_unit_name_id) m_mgr->strings().add_reference(m_unit_name_id);
  }
  return *this;
}

namespace {

void table_entries(VYR_ASGN_INFO_STR_TBL* strings, VYR_READ_CHECKS&) {
  typedef VYR_READ_CHECKS C;
  // INT32_MAX is refused because add_string increments the next id after taking it and would
  // overflow.
  if (strings->get_next_id() < 1 || strings->get_next_id() == INT32_MAX)
    C::fail("string table next id out of range");
  std::unordered_set<std::string_view> texts;
  texts.reserve(strings->vector_size());
  for (size_t id = 1; id < strings->vector_size(); ++id) {
    const VYR_ASGN_INFO_STR_DATA* data = strings->get_entry(static_cast<int32_t>(id));
    if (!data) continue;
    if (static_cast<size_t>(data->m_id) != id) C::fail("string table entry out of place");
    // add_string would later overwrite such a slot, and drop_string_hash would cut it off.
    if (data->m_id >= strings->get_next_id()) C::fail("string table entry beyond the next id");
    if (data->m_ref_count <= 0) C::fail("string reference count not positive");
    if (!texts.insert(data->m_str.c_str()).second) C::fail("string listed twice in the table");
  }
}

}  // namespace

// Each entry sits in the slot of its id, below the next id, with a positive count, and no
// text is there twice (the lookup hash is built from the entries).
void vyr_check_read(VLT_BASE_SEGMENT& s, VYR_ASGN_INFO_STR_TBL* strings) {
  VYR_READ_CHECKS::of(s).add<VYR_ASGN_INFO_STR_TBL, table_entries>(VYR_READ_CHECKS::OWN, strings);
}
