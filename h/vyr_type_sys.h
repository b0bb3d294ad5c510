// HDL types of ports and schemas, and the per-design database that interns them.
#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "vyr_export.h"
#include "vyr_mem_sys.h"
#include "vyr_vlt_sys.h"

// Two bounds and a flag held as plain values. The bounds stay in the order given, so 7:0 and 0:7
// remain different ranges.
class VYR_EXPORT VYR_RANGE {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_RANGE> s_thunk;
  VYR_RANGE() = default;
  VYR_RANGE(int32_t left, int32_t right, bool is_constrained)
      : m_left(left), m_right(right), m_is_constrained(is_constrained) {}
  // Member-wise comparison with no normalising: (7, 0, true) differs from (0, 7, true), although
  // both span eight positions, and from (7, 0, false).
  bool operator==(const VYR_RANGE& o) const {
    return m_left == o.m_left && m_right == o.m_right && m_is_constrained == o.m_is_constrained;
  }
  bool operator!=(const VYR_RANGE& o) const { return !(*this == o); }
  // "(" left ":" right ")" and " constrained" or " unconstrained".
  void dump_debug_file(std::ostream& out) const;

  // Not const, because one serializer serves both directions: on a reading segment it overwrites
  // the members.
  void operator<<(VYR_VLT_SEGMENT& segment);
  // The tag argument selects this overload, which only hands out the class record and transfers
  // nothing.
  const VLT_STATIC_THUNK_INFO* operator<<(VLT_MAGIC) const { return &s_thunk; }
  const VLT_STATIC_THUNK_INFO* vlt_thunk_info() const { return &s_thunk; }
  bool is_auto_match_vlt_xfr(const VYR_RANGE* other, VLT_MATCH_DATA* data) const;

  int32_t m_left = 0;
  int32_t m_right = 0;
  bool m_is_constrained = false;
};

typedef std::vector<VYR_RANGE, VYR_STL_ALLOCATOR<VYR_RANGE>> VYR_RANGE_VEC;

// The strings a type copies at construction. The library and package matter as well as the name:
// two types of one name from different libraries fail same_kind_and_strings.
struct VYR_EXPORT VYR_TYPE_BASIC_INFO {
  std::string m_name;
  std::string m_lib;
  std::string m_pkg;
};

// The values are explicit and have gaps, so they cannot serve as dense indexes starting at 0.
struct VYR_TYPE_ENUM {
  enum TYPE { ARRAY = 7, LOGIC = 10, SCALAR = 11 };
};

// Common base of the HDL types. It is abstract: each concrete kind supplies type() and operator==,
// while the identifying strings live here.
class VYR_EXPORT VYR_TYPE : public VLT_VIRTUAL_OBJECT {
 public:
  VYR_MEM_OPERATORS
  static VLT_ABSTRACT_CLASS_THUNK<VYR_TYPE> s_thunk;

  VYR_TYPE() = default;
  explicit VYR_TYPE(const VYR_TYPE_BASIC_INFO& info)
      : m_name(info.m_name), m_lib(info.m_lib), m_pkg(info.m_pkg) {}
  VYR_TYPE(const VYR_TYPE&) = default;
  VYR_TYPE& operator=(const VYR_TYPE& other);

  // Virtual, so that deleting through a VYR_TYPE pointer, the form in which arrays and the
  // database hold types, also destroys the derived part.
  ~VYR_TYPE() override;
  void serialize(VLT_SEGMENT& segment) override;
  // Virtual, so that a base pointer yields the record of the object's actual class.
  const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override;
  void* vlt_this_ptr() override;
  virtual bool is_auto_match_vlt_xfr(const VYR_TYPE* other, VLT_MATCH_DATA* data) const;
  virtual VYR_TYPE_ENUM::TYPE type() const = 0;
  virtual bool is_array() const;
  virtual bool is_signed() const;
  virtual bool is_unpacked_array_type() const;
  virtual bool is_type(VYR_TYPE_ENUM::TYPE t) const;
  virtual VYR_RANGE get_constrained_integer_range() const;
  virtual uint32_t size_dimension() const;
  virtual VYR_RANGE get_dimension(uint32_t dim) const;
  virtual void set_element(VYR_TYPE* element);
  virtual VYR_TYPE* get_element() const;
  virtual uint32_t size_bounds() const;
  virtual bool operator==(const VYR_TYPE& other) const = 0;
  virtual void dump_debug_file(std::ostream& out) const;

  // Negates the virtual operator==, so the kind of the left operand decides the comparison and
  // derived classes need no inequality of their own.
  bool operator!=(const VYR_TYPE& other) const { return !(*this == other); }
  void operator<<(VYR_VLT_SEGMENT& segment);

  const std::string& get_name() const { return m_name; }
  const std::string& get_library() const { return m_lib; }
  const std::string& get_package() const { return m_pkg; }
  // Every change to a type goes through a setter, which tells the databases to file their
  // types again (see VYR_TYPE_DB::find_in_db).
  void set_name(const std::string& s);
  void set_library(const std::string& s);
  void set_package(const std::string& s);
  // Static, hence one count for all types of all databases: it can show that something changed,
  // but not which type or whose.
  static uint32_t change_count();

 protected:
  friend class VYR_TYPE_DB;
  // Takes no object, so a change to one type cannot be told apart from a change to another. A new
  // setter must call it too, or databases would go on using outdated names and shapes.
  static void changed();
  // Same kind and same name, library and package.
  bool same_kind_and_strings(const VYR_TYPE& other) const;

  std::string m_name;
  std::string m_lib;
  std::string m_pkg;
};

class VYR_EXPORT VYR_LOGIC_TYPE : public VYR_TYPE {
 public:
  static VLT_CLASS_THUNK<VYR_LOGIC_TYPE> s_thunk;
  void serialize(VLT_SEGMENT& segment) override;
  const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override;
  void* vlt_this_ptr() override;
  using VYR_TYPE::is_auto_match_vlt_xfr;
  // The parameter type differs from the base's, which makes this a new virtual and not an
  // override. The using line above keeps the base overload visible; declaring the name here would
  // otherwise hide it.
  virtual bool is_auto_match_vlt_xfr(const VYR_LOGIC_TYPE* other, VLT_MATCH_DATA* data) const;
  void operator<<(VYR_VLT_SEGMENT& segment);
  VYR_LOGIC_TYPE() = default;
  VYR_LOGIC_TYPE(const VYR_TYPE_BASIC_INFO& info, bool is_signed)
      : VYR_TYPE(info), m_is_signed(is_signed) {}
  VYR_TYPE_ENUM::TYPE type() const override { return VYR_TYPE_ENUM::LOGIC; }
  bool is_signed() const override { return m_is_signed; }
  void set_signed(bool is_signed);
  bool operator==(const VYR_TYPE& other) const final;
  void dump_debug_file(std::ostream& out) const override;

 private:
  friend class VYR_TYPE_DB;
  bool m_is_signed = false;
};

class VYR_EXPORT VYR_SCALAR_TYPE : public VYR_TYPE {
 public:
  static VLT_CLASS_THUNK<VYR_SCALAR_TYPE> s_thunk;
  void serialize(VLT_SEGMENT& segment) override;
  const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override;
  void* vlt_this_ptr() override;
  using VYR_TYPE::is_auto_match_vlt_xfr;
  virtual bool is_auto_match_vlt_xfr(const VYR_SCALAR_TYPE* other, VLT_MATCH_DATA* data) const;
  void operator<<(VYR_VLT_SEGMENT& segment);
  VYR_SCALAR_TYPE() = default;
  VYR_SCALAR_TYPE(const VYR_TYPE_BASIC_INFO& info, const VYR_RANGE& range, bool is_signed)
      : VYR_TYPE(info), m_dynamic_range(range), m_is_signed(is_signed) {}
  VYR_TYPE_ENUM::TYPE type() const override { return VYR_TYPE_ENUM::SCALAR; }
  // True although type() is SCALAR, with size_dimension() fixed at 1. Code that needs a
  // VYR_ARRAY_TYPE must therefore test type() and not is_array().
  bool is_array() const override { return true; }
  bool is_signed() const override { return m_is_signed; }
  uint32_t size_dimension() const override { return 1; }
  VYR_RANGE get_dimension(uint32_t dim) const override;
  const VYR_RANGE& get_dynamic_range() const { return m_dynamic_range; }
  void set_dynamic_range(const VYR_RANGE& range);
  void set_signed(bool is_signed);
  bool operator==(const VYR_TYPE& other) const final;
  void dump_debug_file(std::ostream& out) const override;

 private:
  friend class VYR_TYPE_DB;
  VYR_RANGE m_dynamic_range;
  bool m_is_signed = false;
};

// A list of bounds plus one owned element type. The element may itself be an array, so types can
// form a chain through get_element().
class VYR_EXPORT VYR_ARRAY_TYPE : public VYR_TYPE {
 public:
  static VLT_CLASS_THUNK<VYR_ARRAY_TYPE> s_thunk;
  void serialize(VLT_SEGMENT& segment) override;
  const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override;
  void* vlt_this_ptr() override;
  using VYR_TYPE::is_auto_match_vlt_xfr;
  virtual bool is_auto_match_vlt_xfr(const VYR_ARRAY_TYPE* other, VLT_MATCH_DATA* data) const;
  void operator<<(VYR_VLT_SEGMENT& segment);
  VYR_ARRAY_TYPE() = default;
  VYR_ARRAY_TYPE(const VYR_TYPE_BASIC_INFO& info, const VYR_RANGE& bound, bool unpacked);
  VYR_ARRAY_TYPE(const VYR_TYPE_BASIC_INFO& info, const VYR_RANGE_VEC& bounds, bool unpacked);
  // Nameless; takes ownership of the element.
  VYR_ARRAY_TYPE(const VYR_RANGE& bound, VYR_TYPE* element, bool unpacked);
  // The element is owned through a raw pointer. A member-wise copy would leave two arrays owning
  // one element and free it twice, so copying and assignment are written out.
  VYR_ARRAY_TYPE(const VYR_ARRAY_TYPE& other);
  VYR_ARRAY_TYPE& operator=(const VYR_ARRAY_TYPE& other);
  ~VYR_ARRAY_TYPE() override;

  VYR_TYPE_ENUM::TYPE type() const override { return VYR_TYPE_ENUM::ARRAY; }
  bool is_array() const override { return true; }
  bool is_unpacked_array_type() const override { return m_is_unpacked_array; }
  uint32_t size_dimension() const override;
  VYR_RANGE get_dimension(uint32_t dim) const override;
  void set_element(VYR_TYPE* element) override;
  // The array keeps ownership, so the caller must not delete the result. Null when there is no
  // element.
  VYR_TYPE* get_element() const override { return m_element_type; }
  // Counts this array's own bounds only: with two bounds it gives 2, however many the element has.
  uint32_t size_bounds() const override { return uint32_t(m_bounds.size()); }
  // Read-only on purpose of the setter rule: bounds change through set_bounds, so that databases
  // learn of it.
  const VYR_RANGE_VEC& get_bounds() const { return m_bounds; }
  void set_bounds(const VYR_RANGE_VEC& bounds);
  void set_unpacked_array(bool unpacked);
  bool operator==(const VYR_TYPE& other) const final;
  void dump_debug_file(std::ostream& out) const override;

 private:
  friend class VYR_TYPE_DB;
  // Tests write damaged element chains through it.
  friend struct VYR_TYPE_TEST_ACCESS;
  VYR_RANGE_VEC m_bounds;
  VYR_TYPE* m_element_type = nullptr;  // owned; stored as a reference
  bool m_is_unpacked_array = false;
};

// Owns every type in it; adding a type equal to a stored one deletes the new one and gives
// the stored one.
class VYR_EXPORT VYR_TYPE_DB {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_TYPE_DB> s_thunk;
  // A multimap because types of one name may differ in other respects, such as their range. The
  // key is a copy of the name, so after set_name the entry sits under the old name until it is
  // filed again.
  typedef std::multimap<std::string, VYR_TYPE*, std::less<std::string>,
                        VYR_STL_ALLOCATOR<std::pair<const std::string, VYR_TYPE*>>>
      TYPE_MAP;

  VYR_TYPE_DB();
  ~VYR_TYPE_DB();
  // The database owns its types through raw pointers; a copy would delete them a second time.
  VYR_TYPE_DB(const VYR_TYPE_DB&) = delete;
  VYR_TYPE_DB& operator=(const VYR_TYPE_DB&) = delete;

  // Continue with the returned pointer only, since t is deleted when an equal type is already
  // stored.
  VYR_TYPE* add_type(VYR_TYPE* t);
  // Const for the caller, yet the map and the shape index are mutable so that changed types can be
  // filed again during a const call.
  VYR_TYPE* find_in_db(const VYR_TYPE* t) const;
  // Takes the stored type equal to t out of the database, undeleted; null when none.
  VYR_TYPE* remove_type(const VYR_TYPE* t);

  VYR_TYPE* create_logic_type(const VYR_TYPE_BASIC_INFO& info);
  VYR_TYPE* create_scalar_type(const VYR_TYPE_BASIC_INFO& info, const VYR_RANGE& range);
  VYR_TYPE* create_array_type(const VYR_RANGE& range);
  VYR_TYPE* create_2d_array_type(const VYR_RANGE& r1, const VYR_RANGE& r2);
  VYR_TYPE* create_array_type(const VYR_RANGE_VEC& ranges);

  // Written only with the setting dump_vyr_type_info or the self-test value
  // VYR_TYPE_INFO_TEST on.
  void dump_debug_file(std::ostream& out) const;

  // Stored form: "m_types_db", the name of each type and a reference to it, in map order.
  // Reading replaces (and deletes) the types held before.
  void operator<<(VYR_VLT_SEGMENT& segment);
  const VLT_STATIC_THUNK_INFO* operator<<(VLT_MAGIC) const { return &s_thunk; }
  const VLT_STATIC_THUNK_INFO* vlt_thunk_info() const { return &s_thunk; }
  bool is_auto_match_vlt_xfr(const VYR_TYPE_DB* other, VLT_MATCH_DATA* data) const;

  size_t size() const { return m_types_db.size(); }
  // The map is const but the types it points to are not. Changing one through a setter leaves its
  // key and the map order outdated until the next filing.
  const TYPE_MAP& get_types() const { return m_types_db; }

 private:
  // Keyed by hash value, so different shapes can share a bucket and a candidate still has to be
  // compared with operator==.
  typedef std::unordered_map<size_t, std::vector<VYR_TYPE*>> SHAPE_INDEX;
  // Types that compare equal must hash alike, or a lookup would miss the stored one and a
  // duplicate would get in. Never mix in anything that operator== ignores.
  static size_t shape_hash(const VYR_TYPE& t);
  // Files every type under its current name and shape again after changes.
  void reindex() const;

  mutable TYPE_MAP m_types_db;
  // Not stored: the types by shape, each bucket in map order, valid while no type changed.
  mutable SHAPE_INDEX m_shapes;
  mutable uint32_t m_indexed_at = 0;
  // Starts false, so that a fresh database with m_indexed_at 0 is not taken for indexed while the
  // change count is also 0.
  mutable bool m_index_valid = false;
};
