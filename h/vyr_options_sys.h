// Options: the typed view of one assignment on one option target, and the lookup probe of
// the sorted option lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

#include "vyr_asgn_sys.h"
#include "vyr_opt_target_sys.h"

class VYR_OPTION;
typedef VYR_OPTION* (*VYR_OPTION_FACTORY)(MEM_SEGMENT* segment, VYR_ASSIGNMENT* asgn,
                                          VYR_OPTION_TARGET* target);

// ---------------------------------------------------------------------------------------
// Option base

class VYR_EXPORT VYR_OPTION : public VLT_VIRTUAL_OBJECT {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_OPTION> s_thunk;

  VYR_OPTION() = default;
  VYR_OPTION(VYR_ASSIGNMENT* asgn, VYR_OPTION_TARGET* target);
  VYR_OPTION(VYR_ASSIGNMENT* asgn, VYR_OPTION_TARGET* source, VYR_OPTION_TARGET* target);
  VYR_OPTION(const VYR_OPTION&) = default;
  VYR_OPTION& operator=(const VYR_OPTION&) = default;

  ~VYR_OPTION() override;
  void serialize(VLT_SEGMENT& segment) override;
  const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override;
  void* vlt_this_ptr() override;
  virtual bool is_auto_match_vlt_xfr(const VYR_OPTION* other, VLT_MATCH_DATA* data) const;
  virtual void value_changed();
  virtual void debug_dump(std::ostream& out) const;
  virtual MRV_VARIABLE_TYPE_ENUM get_type_for_compare() const;
  virtual const char* get_parameter_str_for_compare() const;
  virtual MRV_VALUE_TYPE_ENUM get_mrv_value_type() const;

  VYR_OPTION_TARGET* get_target() const { return m_option_target; }
  VYR_OPTION_TARGET* get_destination() const { return m_option_target; }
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

  static int32_t calculate_hash_value_for_compare(MRV_VARIABLE_TYPE_ENUM type, const char* name);
  void set_hash_value_for_compare(MRV_VARIABLE_TYPE_ENUM type, const char* name) {
    m_hash_value = calculate_hash_value_for_compare(type, name);
  }

  void operator<<(VYR_VLT_SEGMENT& segment);

 protected:
  std::string get_string_value() const;
  const char* get_value_str_for_internal_read() const;
  void compute_hash();

  VYR_OPTION_TARGET* m_option_target = nullptr;
  VYR_ASSIGNMENT* m_assignment = nullptr;
  VYR_OPTION_TARGET* m_source = nullptr;
  int32_t m_hash_value = 0;
};

// ---------------------------------------------------------------------------------------
// Lookup probe: a type and a name, never stored in a target.

class VYR_EXPORT VYR_SEARCH_OPTION : public VYR_OPTION {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_SEARCH_OPTION> s_thunk;
  static constexpr size_t INLINE_NAME_SIZE = 1024;

  VYR_SEARCH_OPTION() { m_name[0] = '\0'; }
  VYR_SEARCH_OPTION(MRV_VARIABLE_TYPE_ENUM type, const char* name, size_t length);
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
  MRV_VARIABLE_TYPE_ENUM m_type = MRV_VARIABLE_TYPE_NONE;
  char m_name[INLINE_NAME_SIZE];
  char* m_heap_name = nullptr;
};
