// Clocks: the clock sections of an action-point instance and the getters that follow the
// chain of base clocks.
#pragma once

#include <cstdint>
#include <list>
#include <ostream>
#include <string>

#include "pyr_bignum/pyr_bignum.h"
#include "vyr_export.h"
#include "vyr_mem_sys.h"
#include "vyr_section_sys.h"

// Keeps the clock sections in one list and lets callers look up, create, destroy and walk them.
// The free functions after the class take the collection as a const lookup context beside a clock
// given by section or by name. All but the pointer lookup return a bool and hand the value back
// through a pointer, so check the bool before using the value.
class VYR_EXPORT VYR_CLOCK_COL {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_CLOCK_COL> s_thunk;
  typedef VYR_SECTION_LIST::iterator iterator;
  typedef VYR_SECTION_LIST::const_iterator const_iterator;

  VYR_CLOCK_COL() = default;
  ~VYR_CLOCK_COL();
  // Deleting the copy operations also leaves the class without a move, so pass a collection by
  // pointer or reference; update_to is the route for bringing its clocks into another one.
  VYR_CLOCK_COL(const VYR_CLOCK_COL&) = delete;
  VYR_CLOCK_COL& operator=(const VYR_CLOCK_COL&) = delete;

  // Names compare exactly.
  iterator find_clock(const std::string& name);
  const_iterator find_clock(const std::string& name) const;
  VYR_SECTION* create_clock(const std::string& name, VYR_SECTION* link_partner);
  bool destroy_clock(const std::string& name);
  // The clock itself (not the first of its name).
  bool destroy_clock(VYR_SECTION* clock);
  // In a loop that removes clocks, go on from the returned iterator and not from the one passed
  // in.
  iterator destroy_clock(iterator clock);
  // Const here: the list of the source stays as it is and the result goes into dest.
  void update_to(VYR_CLONE_TOOLKIT* toolkit, VYR_CLOCK_COL* dest) const;
  void sweep_assignments();

  // These hand out the list's own iterators, so compare one only with the end() of the same
  // collection.
  iterator begin() { return m_clocks.begin(); }
  iterator end() { return m_clocks.end(); }
  const_iterator begin() const { return m_clocks.begin(); }
  const_iterator end() const { return m_clocks.end(); }
  size_t size() const { return m_clocks.size(); }
  void debug_dump(std::ostream& out) const;
  // Writes every clock section with no entity.
  bool write();

  // Returns nothing, so calls cannot be chained as with a stream.
  void operator<<(VYR_VLT_SEGMENT& segment);

 private:
  VYR_SECTION_LIST m_clocks;
};

// Although the collection is const, the section returned is not: a caller can change the clock
// through it.
VYR_EXPORT VYR_SECTION* vyr_get_clock_pointer(const std::string& name,
                                              const VYR_CLOCK_COL* clock_col, bool report,
                                              bool report_as_warning);
VYR_EXPORT bool vyr_get_base_clock_for(const std::string& name, const VYR_CLOCK_COL* clock_col,
                                       std::string* base_name, bool report, bool report_as_warning);
VYR_EXPORT bool vyr_get_base_clock_for(const VYR_SECTION* clock, const VYR_CLOCK_COL* clock_col,
                                       VYR_SECTION** base, bool unused);
// The type of the output pointer selects the BIG_TIME or the int form, so a bare nullptr there is
// ambiguous and does not compile.
VYR_EXPORT bool vyr_get_tmax_for(const VYR_SECTION* clock, const VYR_CLOCK_COL* clock_col,
                                 BIG_TIME* period, bool report);
VYR_EXPORT bool vyr_get_tmax_for(const std::string& name, const VYR_CLOCK_COL* clock_col,
                                 BIG_TIME* period, bool report);
VYR_EXPORT bool vyr_get_tmax_for(const VYR_SECTION* clock, const VYR_CLOCK_COL* clock_col,
                                 int* delay, bool report);
VYR_EXPORT bool vyr_get_tmax_for(const std::string& name, const VYR_CLOCK_COL* clock_col,
                                 int* delay, bool report);
// Duty cycle has only an int form, unlike the period and the offset.
VYR_EXPORT bool vyr_get_clock_duty_cycle_for(const VYR_SECTION* clock,
                                             const VYR_CLOCK_COL* clock_col, int* duty,
                                             bool report);
VYR_EXPORT bool vyr_get_clock_duty_cycle_for(const std::string& name,
                                             const VYR_CLOCK_COL* clock_col, int* duty,
                                             bool report);
// Overloaded like vyr_get_tmax_for: the output pointer's type picks the form.
VYR_EXPORT bool vyr_get_clock_offset_for(const VYR_SECTION* clock, const VYR_CLOCK_COL* clock_col,
                                         BIG_TIME* offset, bool report);
VYR_EXPORT bool vyr_get_clock_offset_for(const std::string& name, const VYR_CLOCK_COL* clock_col,
                                         BIG_TIME* offset, bool report);
VYR_EXPORT bool vyr_get_clock_offset_for(const VYR_SECTION* clock, const VYR_CLOCK_COL* clock_col,
                                         int* delay, bool report);
VYR_EXPORT bool vyr_get_clock_offset_for(const std::string& name, const VYR_CLOCK_COL* clock_col,
                                         int* delay, bool report);
VYR_EXPORT bool vyr_get_clock_multiply_for(const VYR_SECTION* clock, const VYR_CLOCK_COL* clock_col,
                                           int* factor, bool report, bool report_as_warning);
VYR_EXPORT bool vyr_get_clock_divide_for(const VYR_SECTION* clock, const VYR_CLOCK_COL* clock_col,
                                         int* factor, bool report, bool report_as_warning);
// The by-name forms have no report_as_warning; a caller that needs that choice must pass the
// section.
VYR_EXPORT bool vyr_get_clock_multiply_for(const std::string& name, const VYR_CLOCK_COL* clock_col,
                                           int* factor, bool report);
VYR_EXPORT bool vyr_get_clock_divide_for(const std::string& name, const VYR_CLOCK_COL* clock_col,
                                         int* factor, bool report);
