/*
 * Describes logic, scalar and array types, moves them to and from a storage segment, and keeps
 * them in a database that holds one object per distinct type. An array owns its element, which may
 * be another array, so copying, comparing, hashing and deleting all follow that chain. The create
 * methods build a candidate and give it to add_type, which returns an equal stored type or keeps
 * the new one. Lookups use an index that is rebuilt when a process-wide change counter has moved,
 * so code that alters a type must call changed().
 */
#include <algorithm>
#include <atomic>
#include <unordered_map>

#include "pyr_basics/pyr_basics.h"
#include "pyr_selftest/pyr_selftest.h"
#include "pyr_settings/pyr_settings.h"
#include "vyr_assert.h"
#include "vyr_type_sys.h"
#include "vyr_vlt_containers.h"
#include "vyr_vlt_scope.h"

using vyr_vlt_scope::field;
using vyr_vlt_scope::OBJECT_SCOPE;

// ---- VYR_RANGE ----

void VYR_RANGE::dump_debug_file(std::ostream& out) const {
  out << "(" << m_left << ":" << m_right << ")"
      << (m_is_constrained ? " constrained" : " unconstrained");
}

// One body serves both writing and reading, so the order of the transfers is the stored layout and
// the two directions cannot drift apart. The flag is assigned from the return value, which is how
// a stored value gets into the member on reading.
void VYR_RANGE::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  field(s, "m_left", 21);
  s.xfr_int(&m_left);
  field(s, "m_right", 22);
  s.xfr_int(&m_right);
  field(s, "m_is_constrained", 23);
  m_is_constrained = s.xfr_bool(m_is_constrained);
}

bool VYR_RANGE::is_auto_match_vlt_xfr(const VYR_RANGE*, VLT_MATCH_DATA*) const {
  vyr_vlt_auto_match_stub("VYR_RANGE");
}

// ---- VYR_TYPE ----

VYR_TYPE::~VYR_TYPE() {}

// The persistence operations of one type class.
#define VYR_TYPE_VLT_OPERATIONS(X)                                                             \
  void X::serialize(VLT_SEGMENT& segment) { *this << static_cast<VYR_VLT_SEGMENT&>(segment); } \
  const VLT_VIRTUAL_THUNK_INFO* X::vlt_thunk_info() const { return &s_thunk; }                 \
  void* X::vlt_this_ptr() { return this; }                                                     \
  bool X::is_auto_match_vlt_xfr(const X*, VLT_MATCH_DATA*) const { vyr_vlt_auto_match_stub(#X); }

// Each use defines the four storage hooks of one class. serialize casts the segment down without a
// check, so these types may only be used with a VYR_VLT_SEGMENT. The bool hook has no return
// statement and depends on the stub not returning.
VYR_TYPE_VLT_OPERATIONS(VYR_TYPE)
VYR_TYPE_VLT_OPERATIONS(VYR_LOGIC_TYPE)
VYR_TYPE_VLT_OPERATIONS(VYR_SCALAR_TYPE)
VYR_TYPE_VLT_OPERATIONS(VYR_ARRAY_TYPE)

void VYR_TYPE::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &VYR_TYPE::s_thunk, this);
  // Reading replaces the names in place, which would leave database indexes out of date; moving
  // the counter makes the next lookup rebuild them. The derived classes call this method for their
  // base part and so need no call of their own.
  if (s.m_reading) changed();
  field(s, "m_name", 35);
  vyr_xfr_string(m_name, s);
  field(s, "m_lib", 36);
  vyr_xfr_string(m_lib, s);
  field(s, "m_pkg", 37);
  vyr_xfr_string(m_pkg, s);
}

void VYR_LOGIC_TYPE::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &VYR_LOGIC_TYPE::s_thunk, this);
  field(s, "VYR_TYPE", 49);
  VYR_TYPE::operator<<(s);
  field(s, "m_is_signed", 50);
  m_is_signed = s.xfr_bool(m_is_signed);
}

void VYR_SCALAR_TYPE::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &VYR_SCALAR_TYPE::s_thunk, this);
  field(s, "VYR_TYPE", 62);
  VYR_TYPE::operator<<(s);
  field(s, "m_dynamic_range", 63);
  m_dynamic_range << s;
  field(s, "m_is_signed", 64);
  m_is_signed = s.xfr_bool(m_is_signed);
}

void VYR_ARRAY_TYPE::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &VYR_ARRAY_TYPE::s_thunk, this);
  field(s, "VYR_TYPE", 76);
  VYR_TYPE::operator<<(s);
  field(s, "m_bounds", 77);
  vyr_xfr_vector(m_bounds, s, VYR_XFR_EMBEDDED{});
  field(s, "m_element_type", 78);
  // The element goes through as an owned pointer, matching the destructor, which deletes it.
  s.xfr_owned_ptr(&m_element_type, &VYR_TYPE::s_thunk);
  field(s, "m_is_unpacked_array", 79);
  m_is_unpacked_array = s.xfr_bool(m_is_unpacked_array);
  if (s.m_reading) {
    // An array owns its element chain: a chain that comes back to the array is damage.
    s.add_post_read_hook([this] {
      // The step count catches loops that lie further down and never return to this array. For
      // this -> A -> B -> A, t never equals this, and the walk ends with the exception at step
      // 1000001.
      size_t steps = 0;
      for (const VYR_TYPE* t = m_element_type; t;
           t = t->type() == VYR_TYPE_ENUM::ARRAY ? t->get_element() : nullptr)
        if (t == this || ++steps > 1000000) throw VLT_DATABASE_EXCEPTION("cyclic element type");
    });
  }
}

bool VYR_TYPE::is_array() const { return false; }

// Signedness exists only for logic and scalar types. Asking a type that does not override this is
// an internal error, so check the kind first. The other accessors below that report an error
// follow the same pattern.
bool VYR_TYPE::is_signed() const {
  VYR_INTERNAL_ERROR("this->is_type(VYR_TYPE_ENUM::LOGIC) || this->is_type(VYR_TYPE_ENUM::SCALAR)");
}

bool VYR_TYPE::is_unpacked_array_type() const {
  VYR_INTERNAL_ERROR("this->is_type(VYR_TYPE_ENUM::ARRAY)");
}

bool VYR_TYPE::is_type(VYR_TYPE_ENUM::TYPE t) const { return type() == t; }

VYR_RANGE VYR_TYPE::get_constrained_integer_range() const {
  VYR_INTERNAL_ERROR("Did any subsystem really used this?");
}

// Zero dimensions and a default range are valid answers for a type without dimensions, so callers
// can ask any type without checking its kind first.
uint32_t VYR_TYPE::size_dimension() const { return 0; }

VYR_RANGE VYR_TYPE::get_dimension(uint32_t) const { return VYR_RANGE(); }

void VYR_TYPE::set_element(VYR_TYPE*) { VYR_INTERNAL_ERROR("Can only called by VYR_ARRAY_TYPE"); }

VYR_TYPE* VYR_TYPE::get_element() const { VYR_INTERNAL_ERROR("Can only called by VYR_ARRAY_TYPE"); }

uint32_t VYR_TYPE::size_bounds() const { VYR_INTERNAL_ERROR("Can only called by VYR_ARRAY_TYPE"); }

void VYR_TYPE::dump_debug_file(std::ostream& out) const {
  out << "Type Name: " << m_name << "\n"
      << "Library: " << m_lib << "\n"
      << "Package: " << m_pkg << "\n";
}

// Comparison of the parts common to all kinds. The derived operator== methods call it first,
// because only equal kinds make their static_cast of the other type valid.
bool VYR_TYPE::same_kind_and_strings(const VYR_TYPE& other) const {
  return type() == other.type() && m_name == other.m_name && m_lib == other.m_lib &&
         m_pkg == other.m_pkg;
}

// ---- VYR_LOGIC_TYPE ----

void VYR_LOGIC_TYPE::set_signed(bool is_signed) {
  m_is_signed = is_signed;
  changed();
}

bool VYR_LOGIC_TYPE::operator==(const VYR_TYPE& other) const {
  return same_kind_and_strings(other) &&
         m_is_signed == static_cast<const VYR_LOGIC_TYPE&>(other).m_is_signed;
}

void VYR_LOGIC_TYPE::dump_debug_file(std::ostream& out) const {
  VYR_TYPE::dump_debug_file(out);
  out << (m_is_signed ? "signed" : "unsigned") << "\n\n";
}

// ---- VYR_SCALAR_TYPE ----

void VYR_SCALAR_TYPE::set_dynamic_range(const VYR_RANGE& range) {
  m_dynamic_range = range;
  changed();
}

void VYR_SCALAR_TYPE::set_signed(bool is_signed) {
  m_is_signed = is_signed;
  changed();
}

// A scalar has a single range, so the index is checked but does not select anything. An index out
// of range asserts here, whereas an array answers with a default range.
VYR_RANGE VYR_SCALAR_TYPE::get_dimension(uint32_t dim) const {
  VYR_ASSERT_TEXT(dim < size_dimension(), "dim < size_dimension()");
  return m_dynamic_range;
}

bool VYR_SCALAR_TYPE::operator==(const VYR_TYPE& other) const {
  if (!same_kind_and_strings(other)) return false;
  const VYR_SCALAR_TYPE& o = static_cast<const VYR_SCALAR_TYPE&>(other);
  return m_dynamic_range == o.m_dynamic_range && m_is_signed == o.m_is_signed;
}

void VYR_SCALAR_TYPE::dump_debug_file(std::ostream& out) const {
  VYR_TYPE::dump_debug_file(out);
  out << (m_is_signed ? "signed" : "unsigned") << "\n";
  m_dynamic_range.dump_debug_file(out);
  out << "\n\n";
}

// ---- VYR_ARRAY_TYPE ----

namespace {

// Makes a deep copy: for an array, the copy constructor calls back into this function for its
// element, so the whole chain is duplicated down to a null or non-array element. The copy has to
// be of the exact class, hence the switch on the kind.
VYR_TYPE* copy_type(const VYR_TYPE* t) {
  if (t == nullptr) return nullptr;
  switch (t->type()) {
    case VYR_TYPE_ENUM::ARRAY: return new VYR_ARRAY_TYPE(static_cast<const VYR_ARRAY_TYPE&>(*t));
    case VYR_TYPE_ENUM::LOGIC: return new VYR_LOGIC_TYPE(static_cast<const VYR_LOGIC_TYPE&>(*t));
    case VYR_TYPE_ENUM::SCALAR: return new VYR_SCALAR_TYPE(static_cast<const VYR_SCALAR_TYPE&>(*t));
  }
  VYR_INTERNAL_ERROR("Need to MEM_NEW a type in the MEM_ARRAY_TYPE copy constructor");
}

}  // namespace

VYR_ARRAY_TYPE::VYR_ARRAY_TYPE(const VYR_TYPE_BASIC_INFO& info, const VYR_RANGE& bound,
                               bool unpacked)
    : VYR_TYPE(info), m_bounds(1, bound), m_is_unpacked_array(unpacked) {}

VYR_ARRAY_TYPE::VYR_ARRAY_TYPE(const VYR_TYPE_BASIC_INFO& info, const VYR_RANGE_VEC& bounds,
                               bool unpacked)
    : VYR_TYPE(info), m_bounds(bounds), m_is_unpacked_array(unpacked) {}

// Takes ownership of element, which is deleted with the array. It must be allocated with new and
// must not belong to another array or to a database.
VYR_ARRAY_TYPE::VYR_ARRAY_TYPE(const VYR_RANGE& bound, VYR_TYPE* element, bool unpacked)
    : m_bounds(1, bound), m_element_type(element), m_is_unpacked_array(unpacked) {}

VYR_ARRAY_TYPE::VYR_ARRAY_TYPE(const VYR_ARRAY_TYPE& other)
    : VYR_TYPE(other),
      m_bounds(other.m_bounds),
      m_element_type(copy_type(other.m_element_type)),
      m_is_unpacked_array(other.m_is_unpacked_array) {}

// The element is copied before any member changes, so an exception during the copy leaves this
// array as it was. The base assignment moves the change counter.
VYR_ARRAY_TYPE& VYR_ARRAY_TYPE::operator=(const VYR_ARRAY_TYPE& other) {
  if (this == &other) return *this;
  VYR_TYPE* element = copy_type(other.m_element_type);
  VYR_TYPE::operator=(other);
  m_bounds = other.m_bounds;
  delete m_element_type;
  m_element_type = element;
  m_is_unpacked_array = other.m_is_unpacked_array;
  return *this;
}

// Deleting the element runs its destructor in turn, so an entire chain of nested arrays goes with
// the outermost one.
VYR_ARRAY_TYPE::~VYR_ARRAY_TYPE() { delete m_element_type; }

void VYR_ARRAY_TYPE::set_bounds(const VYR_RANGE_VEC& bounds) {
  m_bounds = bounds;
  changed();
}

void VYR_ARRAY_TYPE::set_unpacked_array(bool unpacked) {
  m_is_unpacked_array = unpacked;
  changed();
}

// Counts the array's own bounds plus the dimensions of its element. Two bounds over an element
// array with one bound and no element of its own give 3.
uint32_t VYR_ARRAY_TYPE::size_dimension() const {
  return uint32_t(m_bounds.size()) + (m_element_type ? m_element_type->size_dimension() : 0);
}

// Own bounds come first, then the element's. In the example of 2 + 1 dimensions, index 2 is the
// element's index 0. The first check also covers a missing element: the dimensions then equal the
// bounds, so the last line is not reached.
VYR_RANGE VYR_ARRAY_TYPE::get_dimension(uint32_t dim) const {
  if (dim >= size_dimension()) return VYR_RANGE();
  if (dim < m_bounds.size()) return m_bounds[dim];
  return m_element_type->get_dimension(dim - uint32_t(m_bounds.size()));
}

// The replaced element is deleted. An element that contains this array would make the type
// endless and is refused; one taken from the replaced chain is unhooked from it first.
void VYR_ARRAY_TYPE::set_element(VYR_TYPE* element) {
  for (const VYR_TYPE* t = element; t != nullptr;
       t = t->type() == VYR_TYPE_ENUM::ARRAY ? t->get_element() : nullptr)
    VYR_ASSERT_TEXT(t != this, "element != this && !element->contains(this)");
  // Setting the current element again must stop here, because the code below would delete it as
  // the old element while still keeping it.
  if (element == m_element_type) return;
  changed();
  VYR_TYPE* old = m_element_type;
  // Lets an inner part of the old chain become the element. For this -> A -> B -> C with C as the
  // new element, B lets go of C, so deleting A also frees B but leaves C alive. With a null
  // element there is nothing to rescue and the whole old chain is deleted.
  for (VYR_TYPE* t = old; element && t && t->type() == VYR_TYPE_ENUM::ARRAY; t = t->get_element()) {
    VYR_ARRAY_TYPE* a = static_cast<VYR_ARRAY_TYPE*>(t);
    if (a->m_element_type == element) {
      a->m_element_type = nullptr;
      break;
    }
  }
  m_element_type = element;
  delete old;
}

bool VYR_ARRAY_TYPE::operator==(const VYR_TYPE& other) const {
  if (!same_kind_and_strings(other)) return false;
  const VYR_ARRAY_TYPE& o = static_cast<const VYR_ARRAY_TYPE&>(other);
  if (m_is_unpacked_array != o.m_is_unpacked_array) return false;
  // Dimension 0 is the first own bound on both sides: the cheapest difference to find.
  if (!m_bounds.empty() && !o.m_bounds.empty() && m_bounds[0] != o.m_bounds[0]) return false;
  // The counts are compared first, because get_dimension answers an index past the end with a
  // default range instead of failing. The loop runs from the last dimension to the first: for 3 it
  // visits 2, 1, 0, and for 0 it does not run.
  uint32_t dims = size_dimension();
  if (dims != o.size_dimension()) return false;
  for (uint32_t d = dims; d-- > 0;) {
    if (get_dimension(d) != o.get_dimension(d)) return false;
  }
  // The loop above has compared only ranges. The element's kind, names and flags are compared here
  // by recursion, and an array without an element equals only another one without.
  if (m_element_type != nullptr) {
    return o.m_element_type != nullptr && *m_element_type == *o.m_element_type;
  }
  return o.m_element_type == nullptr;
}

void VYR_ARRAY_TYPE::dump_debug_file(std::ostream& out) const {
  VYR_TYPE::dump_debug_file(out);
  out << (m_is_unpacked_array ? "Array type: unpacked_array" : "Array type: packed_array") << "\n";
  for (size_t i = 0; i < m_bounds.size(); ++i) {
    if (i != 0) out << ",";
    m_bounds[i].dump_debug_file(out);
  }
  out << "\n\n";
  if (m_element_type != nullptr) {
    out << "**Element Type: "
        << "\n";
    m_element_type->dump_debug_file(out);
  }
}

// ---- VYR_TYPE_DB ----

namespace {
// One counter for all types and databases of the process. Relaxed order is enough because only the
// number itself matters; it does not publish any other data between threads.
std::atomic<uint32_t> g_type_changes{0};
}  // namespace

void VYR_TYPE::changed() { g_type_changes.fetch_add(1, std::memory_order_relaxed); }

uint32_t VYR_TYPE::change_count() { return g_type_changes.load(std::memory_order_relaxed); }

VYR_TYPE& VYR_TYPE::operator=(const VYR_TYPE& other) {
  m_name = other.m_name;
  m_lib = other.m_lib;
  m_pkg = other.m_pkg;
  changed();
  return *this;
}

void VYR_TYPE::set_name(const std::string& s) {
  m_name = s;
  changed();
}

void VYR_TYPE::set_library(const std::string& s) {
  m_lib = s;
  changed();
}

void VYR_TYPE::set_package(const std::string& s) {
  m_pkg = s;
  changed();
}

VYR_TYPE_DB::VYR_TYPE_DB() {}

// Deletes each type still stored. A type taken out with remove_type is no longer in the map and is
// left to whoever removed it.
VYR_TYPE_DB::~VYR_TYPE_DB() {
  for (auto& entry : m_types_db) delete entry.second;
}

namespace {

// Mixes one value into the running hash. The old hash enters the sum shifted both ways, so the
// order of the calls counts: (7:0) and (0:7) are mixed in as different sequences.
void hash_in(size_t& h, size_t v) { h ^= v + 0x9e3779b9u + (h << 6) + (h >> 2); }

void hash_in(size_t& h, const VYR_RANGE& r) {
  hash_in(h, size_t(uint32_t(r.m_left)));
  hash_in(h, size_t(uint32_t(r.m_right)));
  hash_in(h, r.m_is_constrained);
}

}  // namespace

// Covers what operator== compares, so equal types hash alike.
size_t VYR_TYPE_DB::shape_hash(const VYR_TYPE& t) {
  std::hash<std::string> text;
  size_t h = t.type();
  hash_in(h, text(t.m_name));
  hash_in(h, text(t.m_lib));
  hash_in(h, text(t.m_pkg));
  switch (t.type()) {
    case VYR_TYPE_ENUM::LOGIC: hash_in(h, static_cast<const VYR_LOGIC_TYPE&>(t).m_is_signed); break;
    case VYR_TYPE_ENUM::SCALAR: {
      const VYR_SCALAR_TYPE& s = static_cast<const VYR_SCALAR_TYPE&>(t);
      hash_in(h, s.m_dynamic_range);
      hash_in(h, s.m_is_signed);
      break;
    }
    case VYR_TYPE_ENUM::ARRAY: {
      const VYR_ARRAY_TYPE& a = static_cast<const VYR_ARRAY_TYPE&>(t);
      hash_in(h, a.m_is_unpacked_array);
      uint32_t dims = a.size_dimension();
      hash_in(h, dims);
      for (uint32_t d = 0; d < dims; ++d) hash_in(h, a.get_dimension(d));
      // The recursion brings in the element's kind, names and flags, which the dimensions alone do
      // not show. A missing element counts as 0.
      hash_in(h, a.m_element_type ? shape_hash(*a.m_element_type) : 0);
      break;
    }
  }
  return h;
}

void VYR_TYPE_DB::reindex() const {
  // Changes to any type in the process, even one outside this database, move the counter and so
  // cost a full rebuild at the next lookup. The count is read before the work starts, so a change
  // counted during the rebuild triggers another one later.
  uint32_t now = VYR_TYPE::change_count();
  if (m_index_valid && m_indexed_at == now) return;
  // The map is keyed again as well, since set_name can rename a type that is already stored. A
  // type filed under "a" and renamed to "b" moves to "b" here. Types that share a name keep their
  // relative order, and null entries keep their old key and stay out of the shape index.
  TYPE_MAP keyed;
  for (auto& entry : m_types_db)
    keyed.emplace(entry.second ? entry.second->get_name() : entry.first, entry.second);
  m_types_db.swap(keyed);
  m_shapes.clear();
  for (auto& entry : m_types_db)
    if (entry.second) m_shapes[shape_hash(*entry.second)].push_back(entry.second);
  m_indexed_at = now;
  m_index_valid = true;
}

void VYR_TYPE_DB::operator<<(VYR_VLT_SEGMENT& s) {
  using namespace vyr_vlt_detail;
  OBJECT_SCOPE object(s, &s_thunk, this);
  field(s, "m_types_db", 91);
  if (!s.m_reading) {
    vyr_xfr_keyed(m_types_db, s, &vyr_std_string_thunk, "size == (UINT)_map.size()",
                  VYR_XFR_STRING{}, VYR_XFR_OWNED{&VYR_TYPE::s_thunk});
  } else {
    // The map holds several types under one name: every stored entry is kept, in order.
    for (auto& entry : m_types_db) delete entry.second;
    m_types_db.clear();
    // The stored keys are checked against the names before the first lookup.
    m_index_valid = false;
    // Offsets are relative to the entry before: the first key and value are measured from the
    // segment base, each later one from the previous key or value. Both references must therefore
    // advance with every entry.
    const void* key_ref = s.m_base_addr;
    const void* value_ref = s.m_base_addr;
    VYR_KEYED_FRAME frame(m_types_db, s, true);
    for (uint32_t i = 0; i < frame.count(); ++i) {
      std::string key;
      vyr_vlt_scope::field(s, "Key");
      s.m_rel_offset = displacement(key_ref, &key);
      vyr_xfr_string(key, s);
      // Hinting at the end keeps entries with equal keys in their stored order. The value starts
      // as null and is read in place, and key_ref then points to the key inside the map, since the
      // local string is gone after this round.
      auto it = m_types_db.emplace_hint(m_types_db.end(), std::move(key), nullptr);
      key_ref = &it->first;
      vyr_vlt_scope::field(s, "Val");
      s.m_rel_offset = displacement(value_ref, &it->second);
      s.xfr_owned_ptr(&it->second, &VYR_TYPE::s_thunk);
      value_ref = &it->second;
      ++s.m_element_index;
    }
    frame.close(&vyr_std_string_thunk);
    // The database owns its types and each array its element chain: a type owned twice is
    // damage, refused before anything is destroyed twice.
    s.add_post_read_hook([this] {
      // Counts the owners of each type, first the database entries and then the elements of each
      // chain. If X is stored directly and is also the element of a stored array Y, its count
      // reaches 2 and the read is refused. A looping chain ends the same way, since it meets a
      // type already counted.
      std::unordered_map<const VYR_TYPE*, int> owners;
      for (const auto& entry : m_types_db)
        if (entry.second && ++owners[entry.second] > 1)
          throw VLT_DATABASE_EXCEPTION("type stored twice in a type database");
      for (const auto& entry : m_types_db) {
        const VYR_TYPE* t = entry.second;
        while (t && t->type() == VYR_TYPE_ENUM::ARRAY && (t = t->get_element()))
          if (++owners[t] > 1)
            throw VLT_DATABASE_EXCEPTION("element type shared in a type database");
      }
    });
  }
}

bool VYR_TYPE_DB::is_auto_match_vlt_xfr(const VYR_TYPE_DB*, VLT_MATCH_DATA*) const {
  vyr_vlt_auto_match_stub("VYR_TYPE_DB");
}

// The first stored type of t's name that equals t. Types are filed again by name and shape
// after any type changed, so a stored type changed since it was added is found as it is. A
// bucket keeps the map's order, and equal types share one name, so its first equal is the
// map's first equal.
VYR_TYPE* VYR_TYPE_DB::find_in_db(const VYR_TYPE* t) const {
  // Null gives null, so remove_type accepts a null pointer and returns null for it, while add_type
  // asserts before it gets here.
  if (t == nullptr) return nullptr;
  reindex();
  // The hash only narrows the search. Different types can share a bucket, so the name and the full
  // comparison still decide.
  auto bucket = m_shapes.find(shape_hash(*t));
  if (bucket == m_shapes.end()) return nullptr;
  for (VYR_TYPE* stored : bucket->second)
    if (stored->get_name() == t->get_name() && *stored == *t) return stored;
  return nullptr;
}

// Takes ownership of t. If an equal type is already stored, t is deleted, so callers must go on
// with the returned pointer only. Adding the stored object itself again just returns it.
VYR_TYPE* VYR_TYPE_DB::add_type(VYR_TYPE* t) {
  VYR_ASSERT(t != nullptr);
  VYR_TYPE* stored = find_in_db(t);
  if (stored != nullptr) {
    if (stored != t) delete t;
    return stored;
  }
  // The lookup has just brought the index up to date, so adding t to both containers keeps it
  // valid without a rebuild. They must stay in step, since find_in_db looks only at the index.
  m_types_db.emplace(t->get_name(), t);
  m_shapes[shape_hash(*t)].push_back(t);
  return t;
}

// Removes the stored type that equals t, which need not be t itself, and passes its ownership to
// the caller. Null means that no equal type was stored.
VYR_TYPE* VYR_TYPE_DB::remove_type(const VYR_TYPE* t) {
  VYR_TYPE* stored = find_in_db(t);
  if (stored == nullptr) return nullptr;
  // Several types can share a name, so the entry is picked by pointer; erasing by key would drop
  // the others too.
  auto range = m_types_db.equal_range(stored->get_name());
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second == stored) {
      m_types_db.erase(it);
      break;
    }
  }
  // The bucket must exist, because find_in_db has just found the type through it and nothing has
  // changed since.
  auto bucket = m_shapes.find(shape_hash(*stored));
  bucket->second.erase(std::find(bucket->second.begin(), bucket->second.end(), stored));
  if (bucket->second.empty()) m_shapes.erase(bucket);
  return stored;
}

// Logic types are created signed and scalar types unsigned. The signedness is part of the
// comparison, so it also decides which stored type is shared.
VYR_TYPE* VYR_TYPE_DB::create_logic_type(const VYR_TYPE_BASIC_INFO& info) {
  return add_type(new VYR_LOGIC_TYPE(info, true));
}

VYR_TYPE* VYR_TYPE_DB::create_scalar_type(const VYR_TYPE_BASIC_INFO& info, const VYR_RANGE& range) {
  return add_type(new VYR_SCALAR_TYPE(info, range, false));
}

VYR_TYPE* VYR_TYPE_DB::create_array_type(const VYR_RANGE& range) {
  return add_type(new VYR_ARRAY_TYPE(range, nullptr, false));
}

VYR_TYPE* VYR_TYPE_DB::create_2d_array_type(const VYR_RANGE& r1, const VYR_RANGE& r2) {
  // The first range is the outer one: with r1 (7:0) and r2 (3:0), dimension 0 of the result is
  // (7:0) and dimension 1 is (3:0). The inner array belongs to the outer one and is not filed in
  // the database separately.
  return add_type(new VYR_ARRAY_TYPE(r1, new VYR_ARRAY_TYPE(r2, nullptr, false), false));
}

// Each range after the first gives the element of the array made for the range before it.
// No ranges give a nameless packed array without bounds.
VYR_TYPE* VYR_TYPE_DB::create_array_type(const VYR_RANGE_VEC& ranges) {
  if (ranges.empty())
    return add_type(new VYR_ARRAY_TYPE(VYR_TYPE_BASIC_INFO(), VYR_RANGE_VEC(), false));
  VYR_ARRAY_TYPE* outer = new VYR_ARRAY_TYPE(ranges.front(), nullptr, false);
  VYR_ARRAY_TYPE* innermost = outer;
  // Grows the chain at its inner end: ranges a, b, c give a -> b -> c, with innermost on the last
  // array made. Each set_element moves the change counter, so with more than one range the
  // add_type call below rebuilds the index.
  for (auto it = ranges.begin() + 1; it != ranges.end(); ++it) {
    VYR_ARRAY_TYPE* element = new VYR_ARRAY_TYPE(*it, nullptr, false);
    innermost->set_element(element);
    innermost = element;
  }
  return add_type(outer);
}

void VYR_TYPE_DB::dump_debug_file(std::ostream& out) const {
  // Either switch is enough to turn the dump on; with both off, nothing is written.
  if (!cfg_is_on("dump_vyr_type_info", false) &&
      gen_stricmp(tst_get_value("General Section", "VYR_TYPE_INFO_TEST").c_str(), "on") != 0)
    return;
  // Files the types under their current names first, so the dump comes out in the order of those
  // names even after renames.
  reindex();
  out << "VYR_TYPE object database info (VYR_TYPE_DB dump):"
      << "\n";
  out << "Database size: " << m_types_db.size() << "\n";
  for (const auto& entry : m_types_db) entry.second->dump_debug_file(out);
}
