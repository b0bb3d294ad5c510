// Options: the typed view of one assignment on one option target, and the lookup probe of
// the sorted option lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

#include <list>
#include <set>
#include <vector>

#include "pyr_bignum/pyr_bignum.h"
#include "vyr_asgn_sys.h"
#include "vyr_opt_target_sys.h"

// Declares options as typed readings of an assignment's value: an option points to its assignment,
// target and source and carries a hash for the sorted lists. Lookups start in static functions, go
// through the target interface by the variable's resolution and can flag the assignment of what
// they find. The typed classes derive from the parameter class, add no fields and supply
// conversion, text checks and lookups for their own type. The clique classes add links in both
// directions between options, which have to be changed together.
class VYR_OPTION;
class VYR_LOCATION_OPTION;
// The create_option functions share this signature, so get_option_factory can return one as a
// plain pointer. The result has the base type whatever class was built.
typedef VYR_OPTION* (*VYR_OPTION_FACTORY)(MEM_SEGMENT* segment, VYR_ASSIGNMENT* asgn,
                                          VYR_OPTION_TARGET* target);

// A list of borrowed options of one class; the list of VYR_OPTION is VYR_OPTION_LIST.
template <class T>
using VYR_TYPED_OPTION_LIST = std::vector<T*, VYR_STL_ALLOCATOR<T*>>;
typedef VYR_GEN_ENUM_FLAG<VYR_OPTION_INTERFACE::PROCESSING_FLAG_ENUM> VYR_PROCESSING_FLAGS;

// ---------------------------------------------------------------------------------------
// Option base

class VYR_EXPORT VYR_OPTION : public VLT_VIRTUAL_OBJECT {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_OPTION> s_thunk;

  // Leaves the pointers null and the hash 0. Such an option has no usable sort key yet and must
  // get its assignment and hash before it enters a sorted list.
  VYR_OPTION() = default;
  VYR_OPTION(VYR_ASSIGNMENT* asgn, VYR_OPTION_TARGET* target);
  // The source comes before the target. Both have the same type, so swapped arguments compile
  // without complaint.
  VYR_OPTION(VYR_ASSIGNMENT* asgn, VYR_OPTION_TARGET* source, VYR_OPTION_TARGET* target);
  // Memberwise: the copy refers to the same assignment and targets but is entered in no list. Use
  // duplicate for a second option that is properly inserted.
  VYR_OPTION(const VYR_OPTION&) = default;
  VYR_OPTION& operator=(const VYR_OPTION&) = default;

  ~VYR_OPTION() override;
  void serialize(VLT_SEGMENT& segment) override;
  const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override;
  void* vlt_this_ptr() override;
  // Derived classes add overloads on their own type instead of overriding this one, so which of
  // them a call reaches depends on the static type of its argument.
  virtual bool is_auto_match_vlt_xfr(const VYR_OPTION* other, VLT_MATCH_DATA* data) const;
  virtual void value_changed();
  virtual void debug_dump(std::ostream& out) const;
  // Type and name for sorting come through these virtuals, not straight from the assignment, so
  // that a VYR_SEARCH_OPTION, which brings its own type and name, can be compared with stored
  // options.
  virtual MRV_VARIABLE_TYPE_ENUM get_type_for_compare() const;
  virtual const char* get_parameter_str_for_compare() const;
  virtual MRV_VALUE_TYPE_ENUM get_mrv_value_type() const;

  VYR_OPTION_TARGET* get_target() const { return m_option_target; }
  // Target and destination are one field under two names; a change through either setter shows in
  // both getters.
  VYR_OPTION_TARGET* get_destination() const { return m_option_target; }
  // Changes the pointer and nothing else: the option stays in whatever list holds it, and none is
  // entered or re-sorted. The same goes for set_source.
  void set_target(VYR_OPTION_TARGET* target) { m_option_target = target; }
  void set_destination(VYR_OPTION_TARGET* target) { m_option_target = target; }
  VYR_OPTION_TARGET* get_source() const { return m_source; }
  void set_source(VYR_OPTION_TARGET* source) { m_source = source; }
  VYR_ASSIGNMENT* get_assignment() const { return m_assignment; }
  int32_t get_hash_value() const { return m_hash_value; }
  std::string get_name() const;
  const std::string& get_value_str(std::string& out) const;
  VYR_INSTANCE_NAME* cast_target_to_iname() const;
  VYR_INSTANCE_NAME* cast_source_to_iname() const;
  VYR_INSTANCE_NAME* cast_destination_to_iname() const { return cast_target_to_iname(); }
  // A new option of the same assignment on the target, inserted through the assignment.
  VYR_OPTION* duplicate(VYR_OPTION_TARGET* target) const;

  // Typed values read through the base: the option's value type must fit (internal error
  // otherwise).
  int32_t get_int_value() const;
  // The base class offers a getter for each value type because get_value of the typed classes
  // differs in its return type and so cannot be virtual.
  bool get_bool_value() const;
  double get_double_value() const;
  MRV_ENUM_VALUE_ENUM get_enum_value() const;
  BIG_TIME get_time_value() const;
  // True exactly for "on" in any letter case.
  bool parse_on_off_value() const;
  // Not a validity check: "ON" gives true, while "off", "1" and "yes" all give false. To tell
  // "off" from bad text, use VYR_BOOL_OPTION::value_is_ok.
  static bool parse_on_off_value(const char* text);
  // Whether a value text suits the variable's value type.
  static bool value_is_ok(MRV_VARIABLE_TYPE_ENUM type, const char* text);
  // The option class of a variable; none for a variable without values.
  static VYR_OPTION_FACTORY get_option_factory(MRV_VARIABLE_TYPE_ENUM type);

  // Resolution: the option that governs a target, by the variable's resolution kind. The
  // found option's assignment gets flag 14 (with the switch, only when it is true).
  static VYR_OPTION* get_option(const VYR_OPTION_INTERFACE* target, MRV_VARIABLE_TYPE_ENUM type);
  // With mark false the assignment's flag 14 is left as it was, not cleared, so a caller can look
  // without leaving a trace.
  static VYR_OPTION* get_option(const VYR_OPTION_INTERFACE* target, MRV_VARIABLE_TYPE_ENUM type,
                                bool mark);
  // Calling one of these resolutions directly fixes the way of searching, whereas get_option picks
  // it by the variable.
  static VYR_OPTION* absolute_resolution(const VYR_OPTION_INTERFACE* target,
                                         MRV_VARIABLE_TYPE_ENUM type);
  static VYR_OPTION* relative_resolution(const VYR_OPTION_INTERFACE* target,
                                         MRV_VARIABLE_TYPE_ENUM type);
  static VYR_OPTION* generic_placement_resolution(const VYR_OPTION_INTERFACE* target,
                                                  MRV_VARIABLE_TYPE_ENUM type);
  static VYR_OPTION* generic_placement_resolution(const VYR_OPTION_INTERFACE* target,
                                                  MRV_VARIABLE_TYPE_ENUM type, bool mark);
  // The target's first option of the type; no resolution, no marking.
  static VYR_OPTION* get_option_on_target(const VYR_OPTION_INTERFACE* target,
                                          MRV_VARIABLE_TYPE_ENUM type);
  // The found-option debug line, when vyr_show_found_option is on and an option was found.
  static void show_found_option(const VYR_OPTION_INTERFACE* target, MRV_VARIABLE_TYPE_ENUM type,
                                const VYR_OPTION* option);

  // Multi-valued lookup: every option of the type that applies to the target. The count is
  // that of the options this call found; when it is not 0 the assignment of every option in
  // the list gets flag 14 (with the switch, only when it is true).
  static uint32_t get_multi_options(const VYR_OPTION_INTERFACE* target, MRV_VARIABLE_TYPE_ENUM type,
                                    VYR_OPTION_LIST* results, VYR_PROCESSING_FLAGS flags);
  // The count covers this call alone, the marking the whole list. If 2 options are kept from
  // before and the call finds 3, it returns 3, the list holds 5 and all 5 are marked; if it finds
  // none, the earlier 2 are not marked by this call either.
  static uint32_t get_multi_options(const VYR_OPTION_INTERFACE* target, MRV_VARIABLE_TYPE_ENUM type,
                                    VYR_OPTION_LIST* results, VYR_PROCESSING_FLAGS flags,
                                    bool mark);
  // The driver, one instance per option class of the result list.
  template <class T>
  static uint32_t get_multi_options_impl(const VYR_OPTION_INTERFACE* target,
                                         MRV_VARIABLE_TYPE_ENUM type,
                                         VYR_TYPED_OPTION_LIST<T>* results,
                                         VYR_PROCESSING_FLAGS flags);
  // Sets flag 14 on the assignment of every option in the list.
  template <class T>
  static void mark_found(const VYR_TYPED_OPTION_LIST<T>& options);

  // A stored option and the probe that looks for it must both get their hash from this function
  // with the same type and name. The order compares hashes first, so a differing hash would send
  // the search to another place in the list.
  static int32_t calculate_hash_value_for_compare(MRV_VARIABLE_TYPE_ENUM type, const char* name);
  void set_hash_value_for_compare(MRV_VARIABLE_TYPE_ENUM type, const char* name) {
    // Changes the first sort key. An option already in a sorted list has to be taken out before
    // this call and inserted again after it.
    m_hash_value = calculate_hash_value_for_compare(type, name);
  }

  void operator<<(VYR_VLT_SEGMENT& segment);

 protected:
  // Takes no processing flags, in contrast to the relative form, so the caller's wishes about
  // parents and defaults cannot reach it.
  static uint32_t multi_absolute_resolution(const VYR_OPTION_INTERFACE* target,
                                            MRV_VARIABLE_TYPE_ENUM type, VYR_OPTION_LIST* found);
  static uint32_t multi_relative_resolution(const VYR_OPTION_INTERFACE* target,
                                            MRV_VARIABLE_TYPE_ENUM type, VYR_OPTION_LIST* found,
                                            VYR_PROCESSING_FLAGS flags);
  static uint32_t remove_duplicate_options(MRV_VARIABLE_TYPE_ENUM type, VYR_OPTION_LIST* found);

  std::string get_string_value() const;
  const char* get_value_str_for_internal_read() const;
  void compute_hash();

  // Serves as the destination too; there is no separate field for that.
  VYR_OPTION_TARGET* m_option_target = nullptr;
  VYR_ASSIGNMENT* m_assignment = nullptr;
  VYR_OPTION_TARGET* m_source = nullptr;
  // First key of the list order, so it must be set before the option is inserted. Being signed
  // over the full 32 bits, two hashes need comparing with less-than; a subtraction could overflow.
  int32_t m_hash_value = 0;
};

// ---------------------------------------------------------------------------------------
// Lookup probe: a type and a name, never stored in a target.

class VYR_EXPORT VYR_SEARCH_OPTION : public VYR_OPTION {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_SEARCH_OPTION> s_thunk;
  // Counts the terminating null, so a name of 1023 characters fits and one of 1024 does not. A
  // probe on the stack takes more than a kilobyte, which matters in deep recursion.
  static constexpr size_t INLINE_NAME_SIZE = 1024;

  // Sets the first byte alone, which makes an empty C string; the other 1023 bytes stay
  // uninitialized and must not be read or copied as a block.
  VYR_SEARCH_OPTION() { m_name[0] = '\0'; }
  VYR_SEARCH_OPTION(MRV_VARIABLE_TYPE_ENUM type, const char* name, size_t length);
  // A memberwise copy would leave two probes holding the same m_heap_name pointer.
  VYR_SEARCH_OPTION(const VYR_SEARCH_OPTION&) = delete;
  VYR_SEARCH_OPTION& operator=(const VYR_SEARCH_OPTION&) = delete;
  ~VYR_SEARCH_OPTION() override;

  void serialize(VLT_SEGMENT& segment) override;
  const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override;
  void* vlt_this_ptr() override;
  using VYR_OPTION::is_auto_match_vlt_xfr;
  MRV_VARIABLE_TYPE_ENUM get_type_for_compare() const override;
  const char* get_parameter_str_for_compare() const override;
  virtual bool is_auto_match_vlt_xfr(const VYR_SEARCH_OPTION* other, VLT_MATCH_DATA* data) const;

 private:
  // A default-built probe has no variable type, so it needs one before it can find anything.
  MRV_VARIABLE_TYPE_ENUM m_type = MRV_VARIABLE_TYPE_NONE;
  char m_name[INLINE_NAME_SIZE];
  char* m_heap_name = nullptr;
};

// The record functions that build options for the persistence library.
#define VYR_OPTION_VLT_FRIENDS            \
  template <class T>                      \
  friend void vyr_thunk_construct(void*); \
  template <class T, size_t A, bool B>    \
  friend void* vyr_thunk_create_array(const VLT_THUNK_INFO*, size_t, VLT_CHUNK_ALLOCATOR*);

// The persistence slots that every option class declares.
#define VYR_OPTION_VLT_SLOTS(X)                                                \
 public:                                                                       \
  static VLT_CLASS_THUNK<X> s_thunk;                                           \
  void serialize(VLT_SEGMENT& segment) override;                               \
  const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override;               \
  void* vlt_this_ptr() override;                                               \
  void operator<<(VYR_VLT_SEGMENT& segment);                                   \
  static VYR_OPTION* create_option(MEM_SEGMENT* segment, VYR_ASSIGNMENT* asgn, \
                                   VYR_OPTION_TARGET* target);

// ---------------------------------------------------------------------------------------
// Parameter options (parameter variables 410 to 427 and 303)

class VYR_EXPORT VYR_PARAMETER : public VYR_OPTION {
 public:
  VYR_MEM_OPERATORS
  VYR_OPTION_VLT_SLOTS(VYR_PARAMETER)
  // Flags of get_option: ignore a value "UNUSED"; do not read the name as a variable name;
  // stay on the target and its local chain.
  enum GET_FLAG : int { IGNORE_UNUSED = 1, NOT_A_VARIABLE = 2, LOCAL_ONLY = 4 };

  // Forwards to the base and leaves m_has_default_value false; a caller that knows better sets it
  // afterwards.
  VYR_PARAMETER(VYR_ASSIGNMENT* asgn, VYR_OPTION_TARGET* target) : VYR_OPTION(asgn, target) {}
  ~VYR_PARAMETER() override;
  using VYR_OPTION::is_auto_match_vlt_xfr;
  MRV_VALUE_TYPE_ENUM get_mrv_value_type() const override;
  virtual bool is_auto_match_vlt_xfr(const VYR_PARAMETER* other, VLT_MATCH_DATA* data) const;

  bool has_default_value() const { return m_has_default_value; }
  // The flag is stored as told and not worked out from the value, so whoever changes the value
  // must also see to the flag.
  void set_has_default_value(bool on) { m_has_default_value = on; }

  // Splits a stored value (prefix letters, then the text in double quotes) into its text and
  // parameter type.
  MRV_VARIABLE_TYPE_ENUM get_parsed_value_and_type(std::string* parsed) const;
  // Two results come back: the type as the return value, the text between the quotes through
  // parsed. Being static, this form can read a stored value without an option.
  static MRV_VARIABLE_TYPE_ENUM get_parsed_value_and_type(const char* stored, std::string* parsed);
  // Number literal of a parameter value to its stored quoted form.
  static bool convert_number(const std::string& text, std::string* result);
  // The parameter option of a name on the target, its local chain, its parents and its
  // default target.
  static VYR_PARAMETER* get_option(const VYR_OPTION_INTERFACE* target, const char* name);
  // These flags are masks and combine by or: IGNORE_UNUSED | LOCAL_ONLY is 1 | 4 = 5. The
  // processing flags of the multi-valued lookups are bit positions, so the two kinds must not be
  // mixed.
  static VYR_PARAMETER* get_option(const VYR_OPTION_INTERFACE* target, const char* name, int flags);

 protected:
  // Protected, so an empty parameter option can be made by derived classes and the befriended
  // record functions but not by ordinary callers.
  VYR_PARAMETER() = default;
  VYR_OPTION_VLT_FRIENDS

 private:
  // Inherited by the typed and clique classes, so a boolean or string option carries it as well.
  bool m_has_default_value = false;
};

// The typed classes add no fields.
#define VYR_TYPED_OPTION_CLASS(X, BASE)                                           \
 public:                                                                          \
  VYR_MEM_OPERATORS                                                               \
  VYR_OPTION_VLT_SLOTS(X)                                                         \
  X(VYR_ASSIGNMENT* asgn, VYR_OPTION_TARGET* target) : BASE(asgn, target) {}      \
  ~X() override;                                                                  \
  using BASE::is_auto_match_vlt_xfr;                                              \
  MRV_VALUE_TYPE_ENUM get_mrv_value_type() const override;                        \
  virtual bool is_auto_match_vlt_xfr(const X* other, VLT_MATCH_DATA* data) const; \
                                                                                  \
 protected:                                                                       \
  X() = default;                                                                  \
  VYR_OPTION_VLT_FRIENDS                                                          \
                                                                                  \
 public:

class VYR_EXPORT VYR_BOOL_OPTION : public VYR_PARAMETER {
  // The macro sets its own access sections and ends with a public one, which is why the
  // declarations after it are public although the class body names no access.
  VYR_TYPED_OPTION_CLASS(VYR_BOOL_OPTION, VYR_PARAMETER)
  bool get_value() const { return parse_on_off_value(); }
  // "on" or "off" in any letter case.
  static bool value_is_ok(const char* text);
  // The result type holds only for a variable whose options are built as VYR_BOOL_OPTION, so the
  // caller must pass a variable of that kind.
  static VYR_BOOL_OPTION* get_bool_option(const VYR_OPTION_INTERFACE* target,
                                          MRV_VARIABLE_TYPE_ENUM type);
  static VYR_BOOL_OPTION* get_bool_option(const VYR_OPTION_INTERFACE* target,
                                          MRV_VARIABLE_TYPE_ENUM type, bool mark);
  // A vector of VYR_BOOL_OPTION pointers is unrelated to VYR_OPTION_LIST, even though the pointers
  // themselves convert. Hence a typed wrapper for each class, and a driver template with one
  // instance for each list type.
  static uint32_t get_multi_bool_options(const VYR_OPTION_INTERFACE* target,
                                         MRV_VARIABLE_TYPE_ENUM type,
                                         VYR_TYPED_OPTION_LIST<VYR_BOOL_OPTION>* results,
                                         bool append);
  // Mark comes before append here, and both are bool. The fourth argument therefore means append
  // in the shorter form and mark in this one: adding a fifth argument to an existing call changes
  // what its fourth one does.
  static uint32_t get_multi_bool_options(const VYR_OPTION_INTERFACE* target,
                                         MRV_VARIABLE_TYPE_ENUM type,
                                         VYR_TYPED_OPTION_LIST<VYR_BOOL_OPTION>* results, bool mark,
                                         bool append);
};

// Integers are plain decimal, saturated to 32 bits.
class VYR_EXPORT VYR_INT_OPTION : public VYR_PARAMETER {
  // The text check looks at the characters and not at the size, so a value can pass it and still
  // be clamped: "3000000000" is all digits but reads as 2147483647, and "-3000000000" reads as
  // -2147483648.
  VYR_TYPED_OPTION_CLASS(VYR_INT_OPTION, VYR_PARAMETER)
  int32_t get_value() const;
  // An optional '-' and then only the digits 0 to 9; not empty.
  static bool value_is_ok(const char* text);
  static VYR_INT_OPTION* get_int_option(const VYR_OPTION_INTERFACE* target,
                                        MRV_VARIABLE_TYPE_ENUM type);
  // The switch acts on the found option's assignment alone; it does not affect which option is
  // found.
  static VYR_INT_OPTION* get_int_option(const VYR_OPTION_INTERFACE* target,
                                        MRV_VARIABLE_TYPE_ENUM type, bool mark);
  static uint32_t get_multi_int_options(const VYR_OPTION_INTERFACE* target,
                                        MRV_VARIABLE_TYPE_ENUM type,
                                        VYR_TYPED_OPTION_LIST<VYR_INT_OPTION>* results,
                                        bool append);
  // Same argument trap as in the boolean class: mark is fourth and append last.
  static uint32_t get_multi_int_options(const VYR_OPTION_INTERFACE* target,
                                        MRV_VARIABLE_TYPE_ENUM type,
                                        VYR_TYPED_OPTION_LIST<VYR_INT_OPTION>* results, bool mark,
                                        bool append);
  // Whether the values of the target's integer options of the type are exactly the set.
  static bool does_set_match_multi_int_options(const VYR_OPTION_INTERFACE* target,
                                               MRV_VARIABLE_TYPE_ENUM type,
                                               const std::set<uint32_t>* first_option_set);
  // Whether both targets have the same set of integer values of the type.
  static bool do_multi_int_options_match(const VYR_OPTION_INTERFACE* first,
                                         const VYR_OPTION_INTERFACE* second,
                                         MRV_VARIABLE_TYPE_ENUM type);
};

class VYR_EXPORT VYR_DOUBLE_OPTION : public VYR_PARAMETER {
  // Unlike the integer class, this one has no set comparison, and its single lookup has no form
  // with a mark switch.
  VYR_TYPED_OPTION_CLASS(VYR_DOUBLE_OPTION, VYR_PARAMETER)
  double get_value() const;
  static bool value_is_ok(const char* text);
  // To look up one double without marking, go through VYR_OPTION::get_option with mark false and
  // read get_double_value from the result.
  static VYR_DOUBLE_OPTION* get_double_option(const VYR_OPTION_INTERFACE* target,
                                              MRV_VARIABLE_TYPE_ENUM type);
  static uint32_t get_multi_double_options(const VYR_OPTION_INTERFACE* target,
                                           MRV_VARIABLE_TYPE_ENUM type,
                                           VYR_TYPED_OPTION_LIST<VYR_DOUBLE_OPTION>* results,
                                           bool append);
  // The longer form is the one that lets a caller decide about marking.
  static uint32_t get_multi_double_options(const VYR_OPTION_INTERFACE* target,
                                           MRV_VARIABLE_TYPE_ENUM type,
                                           VYR_TYPED_OPTION_LIST<VYR_DOUBLE_OPTION>* results,
                                           bool mark, bool append);
};

class VYR_EXPORT VYR_STRING_OPTION : public VYR_PARAMETER {
  VYR_TYPED_OPTION_CLASS(VYR_STRING_OPTION, VYR_PARAMETER)
  std::string get_value() const { return get_string_value(); }
  // The argument is not read, so every text passes, even an empty one or a null pointer.
  static bool value_is_ok(const char*) { return true; }
  static VYR_STRING_OPTION* get_string_option(const VYR_OPTION_INTERFACE* target,
                                              MRV_VARIABLE_TYPE_ENUM type);
  // The inherited static get_option is the parameter lookup by name and hides the one in
  // VYR_OPTION; this named function avoids mixing the two up.
  static VYR_STRING_OPTION* get_string_option(const VYR_OPTION_INTERFACE* target,
                                              MRV_VARIABLE_TYPE_ENUM type, bool mark);
  static uint32_t get_multi_string_options(const VYR_OPTION_INTERFACE* target,
                                           MRV_VARIABLE_TYPE_ENUM type,
                                           VYR_TYPED_OPTION_LIST<VYR_STRING_OPTION>* results,
                                           bool append);
  static uint32_t get_multi_string_options(const VYR_OPTION_INTERFACE* target,
                                           MRV_VARIABLE_TYPE_ENUM type,
                                           VYR_TYPED_OPTION_LIST<VYR_STRING_OPTION>* results,
                                           bool mark, bool append);
};

class VYR_EXPORT VYR_ENUM_OPTION : public VYR_PARAMETER {
  // Valid words depend on the variable, so the check takes the type as well and has a name of its
  // own, enum_value_is_ok. A word allowed for one variable can be refused for another.
  VYR_TYPED_OPTION_CLASS(VYR_ENUM_OPTION, VYR_PARAMETER)
  MRV_ENUM_VALUE_ENUM get_value() const;
  // Plain second name for get_value, with the same result.
  MRV_ENUM_VALUE_ENUM get_value_enum() const { return get_value(); }
  // A known word among the values the variable allows.
  static bool enum_value_is_ok(MRV_VARIABLE_TYPE_ENUM type, const char* text);
  // Traced by show_found_option.
  static VYR_ENUM_OPTION* get_enum_option(const VYR_OPTION_INTERFACE* target,
                                          MRV_VARIABLE_TYPE_ENUM type);
  // Carries the mark switch that the shorter form lacks.
  static VYR_ENUM_OPTION* get_enum_option(const VYR_OPTION_INTERFACE* target,
                                          MRV_VARIABLE_TYPE_ENUM type, bool mark);
  static uint32_t get_multi_enum_options(const VYR_OPTION_INTERFACE* target,
                                         MRV_VARIABLE_TYPE_ENUM type,
                                         VYR_TYPED_OPTION_LIST<VYR_ENUM_OPTION>* results,
                                         bool append);
  static uint32_t get_multi_enum_options(const VYR_OPTION_INTERFACE* target,
                                         MRV_VARIABLE_TYPE_ENUM type,
                                         VYR_TYPED_OPTION_LIST<VYR_ENUM_OPTION>* results, bool mark,
                                         bool append);
};

class VYR_EXPORT VYR_FILENAME_OPTION : public VYR_PARAMETER {
  // The value is read as a plain string; the path rule lives in value_is_ok and is not applied by
  // get_value.
  VYR_TYPED_OPTION_CLASS(VYR_FILENAME_OPTION, VYR_PARAMETER)
  std::string get_value() const { return get_string_value(); }
  // Every level of the path is legal.
  static bool value_is_ok(const char* text);
  // No mark switch here either; the multi-valued lookup below has just the append switch.
  static VYR_FILENAME_OPTION* get_filename_option(const VYR_OPTION_INTERFACE* target,
                                                  MRV_VARIABLE_TYPE_ENUM type);
  // Marks nothing.
  static uint32_t get_multi_filename_options(const VYR_OPTION_INTERFACE* target,
                                             MRV_VARIABLE_TYPE_ENUM type,
                                             VYR_TYPED_OPTION_LIST<VYR_FILENAME_OPTION>* results,
                                             bool append);
};

// Times, and frequencies (kept as their period).
class VYR_EXPORT VYR_TIME_OPTION : public VYR_PARAMETER {
  // Since a frequency is kept as its period, 100 MHz reads back as 10 ns. A larger frequency thus
  // gives a smaller value, which reverses the sense of any comparison.
  VYR_TYPED_OPTION_CLASS(VYR_TIME_OPTION, VYR_PARAMETER)
  BIG_TIME get_value() const;
  // Takes a std::string where the sibling checks take a C string. A null pointer must not be
  // passed, because building a string from null is undefined.
  static bool value_is_ok(const std::string& text);
  // Times or frequencies; traced by show_found_option.
  static VYR_TIME_OPTION* get_time_option(const VYR_OPTION_INTERFACE* target,
                                          MRV_VARIABLE_TYPE_ENUM type);
  static uint32_t get_multi_time_options(const VYR_OPTION_INTERFACE* target,
                                         MRV_VARIABLE_TYPE_ENUM type,
                                         VYR_TYPED_OPTION_LIST<VYR_TIME_OPTION>* results,
                                         bool append);
  // Frequencies arrive in the results as periods too, so one list type covers both kinds of
  // variable.
  static uint32_t get_multi_time_options(const VYR_OPTION_INTERFACE* target,
                                         MRV_VARIABLE_TYPE_ENUM type,
                                         VYR_TYPED_OPTION_LIST<VYR_TIME_OPTION>* results, bool mark,
                                         bool append);
};

// ---------------------------------------------------------------------------------------
// Clique options

class VYR_MEMBER_OF_OPTION;
// Declared ahead because the classes refer to each other: the clique option lists its members and
// subcliques, and each of those points back to its clique.
class VYR_SUBCLIQUE_OF_OPTION;

// The hub of the clique links. It sits on the clique's name, while the options in its two lists
// sit on the names of what belongs to the clique. Each link is stored at both ends, in a list here
// and in m_clique over there, so a change to one end alone leaves the other stale.
class VYR_EXPORT VYR_CLIQUE_TYPE_OPTION : public VYR_ENUM_OPTION {
 public:
  VYR_MEM_OPERATORS
  VYR_OPTION_VLT_SLOTS(VYR_CLIQUE_TYPE_OPTION)
  typedef std::list<VYR_MEMBER_OF_OPTION*, VYR_STL_ALLOCATOR<VYR_MEMBER_OF_OPTION*>> MEMBER_LIST;
  // In a std::list, removing one entry leaves iterators to the others valid; the removed entry's
  // own iterator has to be advanced first.
  typedef std::list<VYR_SUBCLIQUE_OF_OPTION*, VYR_STL_ALLOCATOR<VYR_SUBCLIQUE_OF_OPTION*>>
      SUBCLIQUE_LIST;

  VYR_CLIQUE_TYPE_OPTION(VYR_ASSIGNMENT* asgn, VYR_OPTION_TARGET* target)
      : VYR_ENUM_OPTION(asgn, target) {}
  ~VYR_CLIQUE_TYPE_OPTION() override;
  // A copy would list members whose back pointers still name the original clique option.
  VYR_CLIQUE_TYPE_OPTION(const VYR_CLIQUE_TYPE_OPTION&) = delete;
  VYR_CLIQUE_TYPE_OPTION& operator=(const VYR_CLIQUE_TYPE_OPTION&) = delete;
  using VYR_ENUM_OPTION::is_auto_match_vlt_xfr;
  virtual bool is_auto_match_vlt_xfr(const VYR_CLIQUE_TYPE_OPTION* other,
                                     VLT_MATCH_DATA* data) const;

  static bool is_clique_assignment(MRV_VARIABLE_TYPE_ENUM type) {
    // A range test that relies on the clique variables having adjacent enum values, both ends
    // included. A variable added between the two bounds would count as a clique type at once; one
    // added outside them would not until a bound is moved.
    return type >= MRV_VARIABLE_TYPE_CLIQUE_CLUSTER && type <= MRV_VARIABLE_TYPE_CLIQUE_REGION;
  }
  void add_member(VYR_MEMBER_OF_OPTION* member);
  void add_subclique(VYR_SUBCLIQUE_OF_OPTION* subclique);
  // The list holds raw pointers, so an option must leave it before being destroyed, or a later
  // walk would read freed memory.
  void remove_member(VYR_MEMBER_OF_OPTION* member);
  void remove_subclique(VYR_SUBCLIQUE_OF_OPTION* subclique);
  // Only const iterators are given out, so outside code can follow the links but has to use the
  // add and remove methods to change them.
  MEMBER_LIST::const_iterator begin_member() const { return m_members.begin(); }
  MEMBER_LIST::const_iterator end_member() const { return m_members.end(); }
  SUBCLIQUE_LIST::const_iterator begin_subclique() const { return m_subcliques.begin(); }
  SUBCLIQUE_LIST::const_iterator end_subclique() const { return m_subcliques.end(); }
  // The name is that of the option's own target, since a clique type option is set on the clique
  // itself.
  VYR_INSTANCE_NAME* get_clique_name() const { return cast_target_to_iname(); }
  static VYR_CLIQUE_TYPE_OPTION* get_clique_type_option(const VYR_OPTION_INTERFACE* target,
                                                        MRV_VARIABLE_TYPE_ENUM type);
  // Separate from get_enum_option because callers need the class with the member lists, not just
  // the enum value.
  static VYR_CLIQUE_TYPE_OPTION* get_clique_type_option(const VYR_OPTION_INTERFACE* target,
                                                        MRV_VARIABLE_TYPE_ENUM type, bool mark);

 protected:
  VYR_CLIQUE_TYPE_OPTION() = default;
  VYR_OPTION_VLT_FRIENDS

 private:
  // The std::list frees its nodes when it goes, but not the options they point to.
  MEMBER_LIST m_members;
  // Kept apart from m_members because a subclique option is of another class and needs its own
  // back pointer set.
  SUBCLIQUE_LIST m_subcliques;
};

// Ties one target to a clique. It declares its own get_multi_options for one fixed variable, which
// hides the base functions of that name inside this class; write VYR_OPTION::get_multi_options to
// reach those.
class VYR_EXPORT VYR_MEMBER_OF_OPTION : public VYR_STRING_OPTION {
 public:
  VYR_MEM_OPERATORS
  VYR_OPTION_VLT_SLOTS(VYR_MEMBER_OF_OPTION)
  VYR_MEMBER_OF_OPTION(VYR_ASSIGNMENT* asgn, VYR_OPTION_TARGET* target)
      : VYR_STRING_OPTION(asgn, target) {}
  ~VYR_MEMBER_OF_OPTION() override;
  // A copy would carry m_clique without being in that clique's member list, so the link would
  // exist at one end only.
  VYR_MEMBER_OF_OPTION(const VYR_MEMBER_OF_OPTION&) = delete;
  VYR_MEMBER_OF_OPTION& operator=(const VYR_MEMBER_OF_OPTION&) = delete;
  using VYR_STRING_OPTION::is_auto_match_vlt_xfr;
  virtual bool is_auto_match_vlt_xfr(const VYR_MEMBER_OF_OPTION* other, VLT_MATCH_DATA* data) const;

  // Null until a clique option has been linked, so callers must test the result.
  VYR_CLIQUE_TYPE_OPTION* get_clique() const { return m_clique; }
  VYR_INSTANCE_NAME* get_clique_name() const;
  // The target of this option is the member. The clique is reached through get_clique or
  // get_clique_name, so the two names belong to different ends of the link.
  VYR_INSTANCE_NAME* get_member_name() const { return cast_target_to_iname(); }
  // The options of variable 162 on the target and its parents; marks nothing.
  static uint32_t get_multi_options(const VYR_OPTION_INTERFACE* target,
                                    VYR_TYPED_OPTION_LIST<VYR_MEMBER_OF_OPTION>* results,
                                    bool append);

 protected:
  VYR_MEMBER_OF_OPTION() = default;
  VYR_OPTION_VLT_FRIENDS

 private:
  // Gives the class that keeps the member list access to the private setter, so both ends of a
  // link can be changed in one place.
  friend class VYR_CLIQUE_TYPE_OPTION;
  // Writes the back pointer and nothing more. To move a member from one clique to another, it must
  // also leave the first list and enter the second; null breaks the link at this end.
  void become_member_of(VYR_CLIQUE_TYPE_OPTION* clique) { m_clique = clique; }
  // Borrowed: valid only as long as the clique option lives.
  VYR_CLIQUE_TYPE_OPTION* m_clique = nullptr;
};

// The counterpart of the member class for a clique inside another clique: the target is the inner
// clique and m_clique leads to the outer one. It too hides the base get_multi_options.
class VYR_EXPORT VYR_SUBCLIQUE_OF_OPTION : public VYR_STRING_OPTION {
 public:
  VYR_MEM_OPERATORS
  VYR_OPTION_VLT_SLOTS(VYR_SUBCLIQUE_OF_OPTION)
  VYR_SUBCLIQUE_OF_OPTION(VYR_ASSIGNMENT* asgn, VYR_OPTION_TARGET* target)
      : VYR_STRING_OPTION(asgn, target) {}
  ~VYR_SUBCLIQUE_OF_OPTION() override;
  // Barred for the same reason as in the member class: the copy would point to a clique that does
  // not list it.
  VYR_SUBCLIQUE_OF_OPTION(const VYR_SUBCLIQUE_OF_OPTION&) = delete;
  VYR_SUBCLIQUE_OF_OPTION& operator=(const VYR_SUBCLIQUE_OF_OPTION&) = delete;
  using VYR_STRING_OPTION::is_auto_match_vlt_xfr;
  virtual bool is_auto_match_vlt_xfr(const VYR_SUBCLIQUE_OF_OPTION* other,
                                     VLT_MATCH_DATA* data) const;

  // Gives the enclosing clique's option, null while unlinked. To climb several levels, continue
  // from that clique's name, not from this option.
  VYR_CLIQUE_TYPE_OPTION* get_clique() const { return m_clique; }
  VYR_INSTANCE_NAME* get_clique_name() const;
  // Names the inner clique; get_clique_name is for the enclosing one, so mixing them up reverses
  // the nesting.
  VYR_INSTANCE_NAME* get_this_clique_name() const { return cast_target_to_iname(); }
  // The options of variable 163 on the target and its parents; marks nothing.
  static uint32_t get_multi_options(const VYR_OPTION_INTERFACE* target,
                                    VYR_TYPED_OPTION_LIST<VYR_SUBCLIQUE_OF_OPTION>* results,
                                    bool append);

 protected:
  VYR_SUBCLIQUE_OF_OPTION() = default;
  VYR_OPTION_VLT_FRIENDS

 private:
  friend class VYR_CLIQUE_TYPE_OPTION;
  // Sets this end of the link alone; the enclosing clique's m_subcliques has to be changed along
  // with it.
  void become_member_of(VYR_CLIQUE_TYPE_OPTION* clique) { m_clique = clique; }
  // Not kept alive by this pointer: it must be reset or dropped before the enclosing clique option
  // is destroyed.
  VYR_CLIQUE_TYPE_OPTION* m_clique = nullptr;
};
