// Option targets: the interface of every object a setting can apply to, the option holder
// with its two sorted option lists, the sorted list itself with its order, and the record of
// a copy in progress.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "lodeasgn/mrv_tables.h"
#include "vyr_export.h"
#include "vyr_mem_sys.h"
#include "vyr_vlt_sys.h"

// Declares the objects that options sit on and the bookkeeping for copying them. A lookup enters
// through the option interface, whose resolution methods hand back further interfaces to ask; the
// target implements them and holds two sorted lists by pointer, either of which may be absent.
// Inserting and removing single entries is protected, with the assignment class as a friend, so
// that lists and assignments can change together. During a copy one toolkit is passed along
// through copy_to and update_to and records which clone belongs to which original.
class VYR_OPTION;
class VYR_ASSIGNMENT;
class VYR_OPTION_TARGET;
class VYR_INSTANCE_NAME;
class VYR_SECTION;
class VYR_DESIGN_UNIT;
class VYR_SOURCE_FILE;
class MEM_SEGMENT;

// Holds bare pointers: clearing or destroying the vector releases its own storage but no option.
typedef std::vector<VYR_OPTION*, VYR_STL_ALLOCATOR<VYR_OPTION*>> VYR_OPTION_LIST;

// ---------------------------------------------------------------------------------------
// The option order: compare hash, then variable type, then (equal parameter types) the
// parameter name descending without regard to case.

struct VYR_EXPORT VYR_OPTION_LESS {
  // Sorted insertion and search need a strict weak order, so equal options must compare false both
  // ways round. Whatever this reads from an option must not change while the option sits in a
  // sorted list, or later searches miss it.
  bool operator()(const VYR_OPTION* a, const VYR_OPTION* b) const;
};

// ---------------------------------------------------------------------------------------
// Sorted option list

class VYR_EXPORT VYR_OPTION_VEC {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_OPTION_VEC> s_thunk;
  // These are plain vector iterators: an insertion or removal can invalidate the ones a caller
  // holds, so a loop that changes the list cannot go on with its old iterator.
  typedef VYR_OPTION_LIST::iterator iterator;
  typedef VYR_OPTION_LIST::const_iterator const_iterator;

  // Inserts after every entry equivalent to the option.
  void insert_option(VYR_OPTION* option);
  // The first option whose assignment has the variable type; none when there is none.
  VYR_OPTION* find_option(MRV_VARIABLE_TYPE_ENUM type) const;

  // The mutable form lets a caller overwrite an entry in place; a replacement with another sort
  // key breaks the order without any error.
  iterator begin() { return m_body.begin(); }
  iterator end() { return m_body.end(); }
  const_iterator begin() const { return m_body.begin(); }
  const_iterator end() const { return m_body.end(); }
  size_t size() const { return m_body.size(); }
  bool empty() const { return m_body.empty(); }
  // Hands out the raw vector and so bypasses insert_option. Whoever changes it through this
  // reference must leave it ordered by VYR_OPTION_LESS.
  VYR_OPTION_LIST& body() { return m_body; }
  const VYR_OPTION_LIST& body() const { return m_body; }

  void operator<<(VYR_VLT_SEGMENT& segment);

 private:
  // Equivalent options stay in the order of their insertion: with A1 and A2 present, inserting an
  // equivalent A3 gives A1, A2, A3.
  VYR_OPTION_LIST m_body;
};

// The process-wide empty list behind the iterators of a target without options.
VYR_EXPORT VYR_OPTION_VEC& vyr_empty_option_vec();

// ---------------------------------------------------------------------------------------
// Record of a copy in progress

class VYR_EXPORT VYR_CLONE_TOOLKIT {
 public:
  VYR_MEM_OPERATORS
  // copy_to of an option target copies no options.
  static constexpr unsigned FLAG_NO_OPTIONS = 3;
  // find_cloned_target answers none for every target.
  static constexpr unsigned FLAG_NO_TARGETS = 5;

  // The flags argument is a whole mask, unlike the bit positions that set_flag takes. To start
  // with FLAG_NO_OPTIONS pass 1u << 3, which is 8; passing the constant 3 itself would set bits 0
  // and 1 instead.
  explicit VYR_CLONE_TOOLKIT(MEM_SEGMENT* segment = nullptr, uint32_t flags = 0)
      : m_segment(segment), m_flags(flags) {}
  // Two copies of the record would drift apart at the next add, and an original reached through
  // both could then be cloned twice.
  VYR_CLONE_TOOLKIT(const VYR_CLONE_TOOLKIT&) = delete;
  VYR_CLONE_TOOLKIT& operator=(const VYR_CLONE_TOOLKIT&) = delete;

  MEM_SEGMENT* get_segment() const { return m_segment; }
  uint32_t get_flags() const { return m_flags; }
  // Takes a bit position, not a mask: FLAG_NO_OPTIONS (3) tests the value 8 and FLAG_NO_TARGETS
  // (5) the value 32. Positions must stay within 0 to 31, since a shift by the full width is
  // undefined.
  bool test_flag(unsigned bit) const { return (m_flags >> bit) & 1u; }
  void set_flag(unsigned bit) { m_flags |= 1u << bit; }
  void clear_flag(unsigned bit) { m_flags &= ~(1u << bit); }

  // Each add enters (original, clone) unless the original already has an entry; the result
  // tells whether the entry was made.
  bool add_cloned_target(const VYR_OPTION_TARGET* original, VYR_OPTION_TARGET* clone) {
    // On false the earlier clone stays on record and the rejected one remains the caller's
    // concern, as the map takes no part in the lifetime of what it points to.
    return add(m_targets, original, clone);
  }
  // Not a plain map lookup like its siblings: with bit 5 set the answer is null even for a target
  // that was entered, so null does not prove that no clone was recorded.
  VYR_OPTION_TARGET* find_cloned_target(const VYR_OPTION_TARGET* original) const;
  bool add_cloned_assignment(const VYR_ASSIGNMENT* original, VYR_ASSIGNMENT* clone) {
    return add(m_assignments, original, clone);
  }
  VYR_ASSIGNMENT* find_cloned_assignment(const VYR_ASSIGNMENT* original) const {
    // The cast back from void* is sound because add_cloned_assignment stored a pointer of this
    // same type. A pointer stored as some other base class could have a different address.
    return static_cast<VYR_ASSIGNMENT*>(find(m_assignments, original));
  }
  bool add_cloned_option(const VYR_OPTION* original, VYR_OPTION* clone) {
    return add(m_options, original, clone);
  }
  VYR_OPTION* find_cloned_option(const VYR_OPTION* original) const {
    return static_cast<VYR_OPTION*>(find(m_options, original));
  }
  // Present with a non-null clone.
  bool is_option_cloned(const VYR_OPTION* original) const {
    // An original entered with a null clone counts as not cloned, yet its entry still makes a
    // later add for the same original return false.
    return find_cloned_option(original) != nullptr;
  }
  bool add_cloned_section(const VYR_SECTION* original, VYR_SECTION* clone) {
    return add(m_sections, original, clone);
  }
  VYR_SECTION* find_cloned_section(const VYR_SECTION* original) const {
    return static_cast<VYR_SECTION*>(find(m_sections, original));
  }
  bool add_cloned_design_unit(const VYR_DESIGN_UNIT* original, VYR_DESIGN_UNIT* clone) {
    return add(m_design_units, original, clone);
  }
  VYR_DESIGN_UNIT* find_cloned_design_unit(const VYR_DESIGN_UNIT* original) const {
    return static_cast<VYR_DESIGN_UNIT*>(find(m_design_units, original));
  }
  bool add_cloned_source_file(const VYR_SOURCE_FILE* original, VYR_SOURCE_FILE* clone) {
    return add(m_source_files, original, clone);
  }
  VYR_SOURCE_FILE* find_cloned_source_file(const VYR_SOURCE_FILE* original) const {
    return static_cast<VYR_SOURCE_FILE*>(find(m_source_files, original));
  }

 private:
  // One type-erased map type serves every kind of object. Keys are compared by address alone, so
  // an original must stay alive while the record is in use; otherwise a new object at the same
  // address would be taken for it.
  typedef std::unordered_map<const void*, void*, std::hash<const void*>, std::equal_to<const void*>,
                             VYR_STL_ALLOCATOR<std::pair<const void* const, void*>>>
      MAP;
  static bool add(MAP& map, const void* original, void* clone) {
    // After add(map, a, x) returns true, add(map, a, y) returns false and find(map, a) still
    // yields x.
    return map.emplace(original, clone).second;
  }
  static void* find(const MAP& map, const void* original) {
    auto it = map.find(original);
    return it == map.end() ? nullptr : it->second;
  }

  // Borrowed from the caller; null when none was named.
  MEM_SEGMENT* m_segment;
  uint32_t m_flags;
  // A map for each kind keeps keys from clashing where two objects share an address, such as an
  // object and its first member.
  MAP m_targets;
  MAP m_assignments;
  MAP m_options;
  MAP m_sections;
  MAP m_design_units;
  MAP m_source_files;
};

// ---------------------------------------------------------------------------------------
// Option interface

class VYR_EXPORT VYR_OPTION_INTERFACE : public VLT_VIRTUAL_OBJECT {
 public:
  VYR_MEM_OPERATORS
  static VLT_ABSTRACT_CLASS_THUNK<VYR_OPTION_INTERFACE> s_thunk;
  typedef std::vector<VYR_OPTION_INTERFACE*, VYR_STL_ALLOCATOR<VYR_OPTION_INTERFACE*>>
      INTERFACE_LIST;
  // Flag bits of the multi-valued lookup.
  enum PROCESSING_FLAG_ENUM : uint32_t {
    // The values run 1, 2, 3, 4 and are bit positions, so they cannot be combined by or: 1 | 2
    // gives 3, which is PROCESSING_APPEND.
    PROCESSING_INCLUDE_DEFAULT = 1,
    PROCESSING_INCLUDE_PARENTS = 2,
    PROCESSING_APPEND = 3,
    PROCESSING_KEEP_DUPLICATES = 4
  };

  VYR_OPTION_INTERFACE() = default;
  VYR_OPTION_INTERFACE(const VYR_OPTION_INTERFACE&) = default;
  VYR_OPTION_INTERFACE& operator=(const VYR_OPTION_INTERFACE&) = default;

  ~VYR_OPTION_INTERFACE() override;
  void serialize(VLT_SEGMENT& segment) override;
  const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override;
  void* vlt_this_ptr() override;
  virtual bool is_auto_match_vlt_xfr(const VYR_OPTION_INTERFACE* other, VLT_MATCH_DATA* data) const;
  // The three forms share one name, so a class that overrides one of them hides the others unless
  // it overrides them too or adds a using declaration.
  virtual VYR_OPTION* find_single_option(MRV_VARIABLE_TYPE_ENUM type, const char* name) const;
  virtual VYR_OPTION* find_single_option(MRV_VARIABLE_TYPE_ENUM type,
                                         const std::string& name) const;
  virtual VYR_OPTION* find_single_option(MRV_VARIABLE_TYPE_ENUM type) const;
  virtual bool find_option(MRV_VARIABLE_TYPE_ENUM type, VYR_OPTION_LIST* options) const = 0;
  // The resolutions yield another interface rather than an option, which makes a lookup a walk:
  // ask one object, then the one it leads to.
  virtual VYR_OPTION_INTERFACE* local_resolution() const = 0;
  virtual VYR_OPTION_INTERFACE* database_resolution() const = 0;
  virtual VYR_OPTION_INTERFACE* hierarchical_resolution() const = 0;
  virtual VYR_OPTION_INTERFACE* default_resolution() const = 0;
  virtual VYR_OPTION_INTERFACE* wildcard_resolution(MRV_VARIABLE_TYPE_ENUM type,
                                                    INTERFACE_LIST* matches) const = 0;
  virtual VYR_OPTION_INTERFACE* wildcard_resolution(MRV_VARIABLE_TYPE_ENUM type) const = 0;
  // The hit output is separate from the result because a null pointer alone could not tell a
  // remembered "no option" from a type that was not cached.
  virtual VYR_OPTION* read_cache(MRV_VARIABLE_TYPE_ENUM type, bool* hit) const;
  // Const because lookups run on const interfaces; a class that does cache has to keep its store
  // where a const method may write.
  virtual void write_cache(MRV_VARIABLE_TYPE_ENUM type, VYR_OPTION* option) const;
  // A cached raw pointer does not keep its option alive, so the entry has to go before the option
  // does.
  virtual bool erase_cache(MRV_VARIABLE_TYPE_ENUM type, VYR_OPTION* option) const;
  virtual VYR_OPTION_LIST* read_pt_to_pt_cache(MRV_VARIABLE_TYPE_ENUM type, bool* hit) const;
  virtual void write_pt_to_pt_cache(MRV_VARIABLE_TYPE_ENUM type, VYR_OPTION_LIST* options) const;

  void operator<<(VYR_VLT_SEGMENT& segment);
};

// ---------------------------------------------------------------------------------------
// Option target

class VYR_EXPORT VYR_OPTION_TARGET : public VYR_OPTION_INTERFACE {
 public:
  VYR_MEM_OPERATORS
  static VLT_ABSTRACT_CLASS_THUNK<VYR_OPTION_TARGET> s_thunk;
  typedef VYR_OPTION_VEC::iterator iterator;
  typedef VYR_OPTION_VEC::const_iterator const_iterator;

  VYR_OPTION_TARGET() = default;
  // A copy starts without options: sharing the lists would leave two owners of each option.
  // copy_to builds the copy's lists.
  VYR_OPTION_TARGET(const VYR_OPTION_TARGET& other);
  VYR_OPTION_TARGET& operator=(const VYR_OPTION_TARGET& other);

  ~VYR_OPTION_TARGET() override;
  void serialize(VLT_SEGMENT& segment) override;
  const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override;
  void* vlt_this_ptr() override;
  using VYR_OPTION_INTERFACE::is_auto_match_vlt_xfr;
  VYR_OPTION* find_single_option(MRV_VARIABLE_TYPE_ENUM type, const char* name) const override;
  VYR_OPTION* find_single_option(MRV_VARIABLE_TYPE_ENUM type,
                                 const std::string& name) const override;
  VYR_OPTION* find_single_option(MRV_VARIABLE_TYPE_ENUM type) const override;
  bool find_option(MRV_VARIABLE_TYPE_ENUM type, VYR_OPTION_LIST* options) const override;
  VYR_OPTION_INTERFACE* local_resolution() const override;
  VYR_OPTION_INTERFACE* database_resolution() const override;
  VYR_OPTION_INTERFACE* hierarchical_resolution() const override;
  VYR_OPTION_INTERFACE* default_resolution() const override;
  VYR_OPTION_INTERFACE* wildcard_resolution(MRV_VARIABLE_TYPE_ENUM type,
                                            INTERFACE_LIST* matches) const override;
  VYR_OPTION_INTERFACE* wildcard_resolution(MRV_VARIABLE_TYPE_ENUM type) const override;
  // An additional overload on the target type, not an override. The using declaration above keeps
  // the inherited form visible, which this one would otherwise hide.
  virtual bool is_auto_match_vlt_xfr(const VYR_OPTION_TARGET* other, VLT_MATCH_DATA* data) const;
  // Virtual calls in place of dynamic_cast: each class can give its own answer, and callers can
  // ask with the result class merely forward declared.
  virtual VYR_OPTION_TARGET* dynamic_cast_to_VYR_OPTION_TARGET();
  virtual const VYR_OPTION_TARGET* dynamic_cast_to_VYR_OPTION_TARGET() const;
  virtual VYR_INSTANCE_NAME* dynamic_cast_to_VYR_INSTANCE_NAME();
  virtual const VYR_INSTANCE_NAME* dynamic_cast_to_VYR_INSTANCE_NAME() const;
  virtual VYR_SECTION* dynamic_cast_to_VYR_SECTION();
  virtual const VYR_SECTION* dynamic_cast_to_VYR_SECTION() const;
  virtual VYR_OPTION* find_equivalent(const VYR_OPTION* option) const;

  // While m_options is null, begin and end both come from the shared empty list, so they are equal
  // and a loop runs zero times. An iterator taken then must not be compared with one taken after
  // the target has got a list of its own.
  iterator begin_option() { return list_or_empty(m_options).begin(); }
  iterator end_option() { return list_or_empty(m_options).end(); }
  // Constness does not reach through the member pointer, so this picks the mutable helper; the
  // iterator converts to const_iterator on return.
  const_iterator begin_option() const { return list_or_empty(m_options).begin(); }
  const_iterator end_option() const { return list_or_empty(m_options).end(); }
  iterator begin_source_option() { return list_or_empty(m_source_options).begin(); }
  iterator end_source_option() { return list_or_empty(m_source_options).end(); }
  const_iterator begin_source_option() const { return list_or_empty(m_source_options).begin(); }
  const_iterator end_source_option() const { return list_or_empty(m_source_options).end(); }
  // An absent list and an empty one give the same answer here.
  bool has_options() const { return m_options && !m_options->empty(); }
  bool has_source_options() const { return m_source_options && !m_source_options->empty(); }
  size_t option_count() const { return m_options ? m_options->size() : 0; }
  size_t source_option_count() const { return m_source_options ? m_source_options->size() : 0; }
  // The lists themselves (null while absent).
  const VYR_OPTION_VEC* options_vec() const { return m_options; }
  // Unlike the iterators this has no fallback, so the caller must test for null.
  const VYR_OPTION_VEC* source_options_vec() const { return m_source_options; }

  bool adopt_option(VYR_OPTION* option);
  bool adopt_option(VYR_OPTION_TARGET* other);
  bool adopt_source_option(VYR_OPTION* option);
  VYR_OPTION* duplicate_option(const VYR_OPTION* option);
  VYR_OPTION* duplicate_source_option(const VYR_OPTION* option);
  int duplicate_option(const VYR_OPTION_TARGET* other);
  bool destroy_option(VYR_OPTION* option);
  bool destroy_all_options();
  bool destroy_options_for_import_settings();

  bool is_target_of(const VYR_ASSIGNMENT* asgn) const;
  bool is_src_of(const VYR_ASSIGNMENT* asgn) const;
  bool is_src_dest_of(const VYR_OPTION_TARGET* source, const VYR_ASSIGNMENT* asgn) const;

  // Works with a record supplied by the caller, so clones made earlier in the same copy can be
  // found again; the one-argument form takes no such record.
  bool copy_to(VYR_CLONE_TOOLKIT* toolkit, VYR_OPTION_TARGET* clone) const;
  void update_to(VYR_CLONE_TOOLKIT* toolkit, VYR_OPTION_TARGET* clone) const;
  // Gives the other target options of its own for every option of this one (through the
  // assignments), so that no list or option is shared.
  void copy_to(VYR_OPTION_TARGET* other) const;

  void debug_dump(std::ostream& out) const;

  void operator<<(VYR_VLT_SEGMENT& segment);

 protected:
  // Opens insert_option and remove_option to VYR_ASSIGNMENT. Friendship is not inherited, so
  // classes derived from it gain no access.
  friend class VYR_ASSIGNMENT;
  void insert_option(VYR_OPTION* option);
  void remove_option(VYR_OPTION* option);

 private:
  // The fallback is one list for the whole process. It serves iteration only: an option inserted
  // through this reference would appear on every target that has no list.
  static VYR_OPTION_VEC& list_or_empty(VYR_OPTION_VEC* list) {
    return list ? *list : vyr_empty_option_vec();
  }
  static const VYR_OPTION_VEC& list_or_empty(const VYR_OPTION_VEC* list) {
    return list ? *list : vyr_empty_option_vec();
  }
  // Copies one option for copy_to and update_to: false when the cloned option could not be
  // made; skipped options count as copied.
  void destroy_unretained(VYR_OPTION_VEC*& list, bool target_list);
  // The flag says which of the two lists the option was met in. The original is const here;
  // changes go to the toolkit and the clone.
  bool copy_one(VYR_CLONE_TOOLKIT* toolkit, VYR_OPTION_TARGET* clone, VYR_OPTION* option,
                bool from_source_list) const;

  // Null and empty both mean no options, so test with has_options rather than with the pointer
  // alone.
  VYR_OPTION_VEC* m_options = nullptr;
  // Follows the same null rule as m_options; a walk over one list does not visit the other.
  VYR_OPTION_VEC* m_source_options = nullptr;
};
