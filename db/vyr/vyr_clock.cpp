// Clock sections of an instance and the clock getters.
#include <memory>
#include <vector>

#include "pyr_basics/pyr_basics.h"
#include "pyr_notes/pyr_msgs.h"
#include "vyr_assert.h"
#include "vyr_clock_sys.h"
#include "vyr_msgs_sys.h"
#include "vyr_options_sys.h"
#include "vyr_read_checks.h"
#include "vyr_tools_sys.h"

namespace {

// A clock with a kRequirement setting takes its period from that setting alone, without looking at
// multiply or divide, and its offset is zero. Without one, period and offset are derived from the
// clock named by kBaseClock.
const MRV_VARIABLE_TYPE_ENUM kRequirement = MRV_VARIABLE_TYPE_CLOCK_PERIOD;
const MRV_VARIABLE_TYPE_ENUM kDutyCycle = MRV_VARIABLE_TYPE_CLOCK_DUTY;
const MRV_VARIABLE_TYPE_ENUM kBaseClock = MRV_VARIABLE_TYPE_CLOCK_BASE;
const MRV_VARIABLE_TYPE_ENUM kInvert = MRV_VARIABLE_TYPE_CLOCK_INVERT;
const MRV_VARIABLE_TYPE_ENUM kMultiply = MRV_VARIABLE_TYPE_CLOCK_MULTIPLY;
const MRV_VARIABLE_TYPE_ENUM kDivide = MRV_VARIABLE_TYPE_CLOCK_DIVIDE;
const MRV_VARIABLE_TYPE_ENUM kOffset = MRV_VARIABLE_TYPE_CLOCK_SHIFT;

// Links update_to(), which sets it on the destination clocks it updates or adds, with
// sweep_assignments(), which destroys the clocks that lack it.
const VYR_SECTION::FLAG_ENUM kSeen = VYR_SECTION::FLAG_VISITED;

// Takes ownership of the message and deletes it once msg_post() returns. A null message is
// accepted and posts nothing.
template <class MSG>
void post(MSG* message) {
  std::unique_ptr<MSG> owned(message);
  if (owned) msg_post(*owned);
}

const char* user_name(MRV_VARIABLE_TYPE_ENUM type) { return mrv_get_variable_user_name(type); }

// The clock's setting of a variable: the assignment of the option that governs the clock
// (traced when vyr_show_found_option is on), else the clock's own assignment of the type.
VYR_ASSIGNMENT* setting(const VYR_SECTION* clock, MRV_VARIABLE_TYPE_ENUM type) {
  VYR_OPTION* option = VYR_OPTION::get_option(clock, type);
  VYR_OPTION::show_found_option(clock, type, option);
  return option ? option->get_assignment() : const_cast<VYR_SECTION*>(clock)->find_assignment(type);
}

// The assignment is dereferenced at once, so callers test it for null first.
std::string setting_text(const VYR_ASSIGNMENT* asgn) {
  std::string text;
  asgn->get_value_str(text);
  return text;
}

// A time setting, or a frequency read as its period; zero (not legal) when the text does not
// parse.
BIG_TIME time_of(const VYR_ASSIGNMENT* asgn) {
  // The outcome of set_time() is not kept here; the period getter recognises a text that did not
  // parse by is_legal().
  BIG_TIME t;
  t.set_time(setting_text(asgn).c_str(), true);
  return t;
}

// No range is enforced here. The callers do that: factors must be above 0, a duty cycle must lie
// in 1 to 99.
int int_of(const VYR_ASSIGNMENT* asgn) {
  VYR_ASSERT_TEXT(asgn != nullptr, "a_asgn != 0");
  return gen_atoi(setting_text(asgn).c_str());
}

bool on_of(const VYR_ASSIGNMENT* asgn) {
  return VYR_OPTION::parse_on_off_value(setting_text(asgn).c_str());
}

// One step along the chain: the clock itself for a base clock, null for a missing one.
const VYR_SECTION* base_step(const VYR_SECTION* clock, const VYR_CLOCK_COL* col) {
  vyr_check_value_type(kBaseClock, MRV_VALUE_TYPE_STRING, MRV_VALUE_TYPE_STRING);
  VYR_ASSIGNMENT* asgn = setting(clock, kBaseClock);
  // Handing back the same pointer is the signal for a base clock; callers compare the result with
  // the clock they passed in.
  if (!asgn) return clock;
  // The collection is needed only when there is a name to look up, so a base clock can be asked
  // about with a null collection.
  VYR_ASSERT_TEXT(col != nullptr, "clock_col != 0");
  std::string name = setting_text(asgn);
  // An empty base name names no clock.
  if (name.empty()) return nullptr;
  auto it = col->find_clock(name);
  return it == col->end() ? nullptr : *it;
}

// The base of a clock, or null when there is none: a missing base, or a chain of bases that
// returns to a clock already met before it reaches a base clock.
const VYR_SECTION* base_of(const VYR_SECTION* clock, const VYR_CLOCK_COL* col) {
  // The result is the direct base, not the root. The rest of the chain is walked only to prove
  // that it ends, which is what lets the period, duty and offset getters recurse on the result
  // without looping forever.
  const VYR_SECTION* base = base_step(clock, col);
  // A clock that names itself as its base also arrives here with equal pointers and counts as a
  // base clock.
  if (!base || base == clock) return base;
  // For A based on B, B on C and C on A, the list grows from {A} to {A, B} to {A, B, C}; then cur
  // is A again and the answer is null. If C were a base clock, the walk would stop at C and return
  // B.
  std::vector<const VYR_SECTION*> seen{clock};
  for (const VYR_SECTION* cur = base;;) {
    for (const VYR_SECTION* s : seen)
      if (s == cur) {
        vyr_debug_msg("clock: %s is based on a cycle of clocks", clock->get_name().c_str());
        return nullptr;
      }
    const VYR_SECTION* next = base_step(cur, col);
    if (!next) return nullptr;
    if (next == cur) return base;
    seen.push_back(cur);
    cur = next;
  }
}

void check_requirement_type() {
  vyr_check_value_type(kRequirement, MRV_VALUE_TYPE_TIME, MRV_VALUE_TYPE_FREQUENCY);
}

// Without a setting the factor is 1 and the call succeeds. A value such as 0 or -2 stays in
// *factor while the call returns false, so the caller must look at the result before using the
// number.
bool positive_factor(const VYR_SECTION* clock, MRV_VARIABLE_TYPE_ENUM type, int* factor,
                     bool report, bool report_as_warning) {
  *factor = 1;
  vyr_check_value_type(type, MRV_VALUE_TYPE_INT, MRV_VALUE_TYPE_INT);
  VYR_ASSIGNMENT* asgn = setting(clock, type);
  if (!asgn) return true;
  *factor = int_of(asgn);
  if (*factor > 0) return true;
  if (report) {
    if (report_as_warning)
      post(vyr_msg_ignore_not_positive(user_name(type)));
    else
      post(vyr_msg_not_positive(user_name(type)));
  }
  return false;
}

// On failure *delay is not written, which is why the callers preset it to NO_DELAY. A period that
// cannot be expressed as a delay is a different case: it posts a message but still returns true
// with *delay at NO_DELAY.
bool delay_of(bool ok, const BIG_TIME& t, int* delay, bool report) {
  if (!ok) return false;
  *delay = t.convert_to_tsm_delay();
  if (*delay == BIG_TIME::NO_DELAY && report)
    post(vyr_msg_delay_out_of_range(t.to_string(2).c_str()));
  return ok;
}

const VYR_SECTION* find_named(const std::string& name, const VYR_CLOCK_COL* col, bool report) {
  return vyr_get_clock_pointer(name, col, report, false);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Collection

VYR_CLOCK_COL::~VYR_CLOCK_COL() {
  // The collection owns its sections. They are swapped into a local list first, so m_clocks is
  // already empty while the destructors of the sections run.
  VYR_SECTION_LIST clocks;
  clocks.swap(m_clocks);
  for (VYR_SECTION* c : clocks) delete c;
}

// A linear search in list order that steps over null entries. If two clocks share a name, the
// earlier one is found.
VYR_CLOCK_COL::iterator VYR_CLOCK_COL::find_clock(const std::string& name) {
  for (auto it = m_clocks.begin(); it != m_clocks.end(); ++it)
    if (*it && (*it)->get_name() == name) return it;
  return m_clocks.end();
}

VYR_CLOCK_COL::const_iterator VYR_CLOCK_COL::find_clock(const std::string& name) const {
  for (auto it = m_clocks.begin(); it != m_clocks.end(); ++it)
    if (*it && (*it)->get_name() == name) return it;
  return m_clocks.end();
}

// The collection keeps ownership of the section it returns. The name is not compared with those
// already present, and a later clock of the same name stays behind the earlier one in
// find_clock().
VYR_SECTION* VYR_CLOCK_COL::create_clock(const std::string& name, VYR_SECTION* link_partner) {
  VYR_SECTION* clock = new VYR_SECTION(MRV_SECTION_TYPE_CLOCK, name.c_str(), link_partner);
  m_clocks.push_back(clock);
  return clock;
}

bool VYR_CLOCK_COL::destroy_clock(const std::string& name) {
  auto it = find_clock(name);
  if (it == m_clocks.end()) return false;
  destroy_clock(it);
  return true;
}

// Matches by address, not by name. A section that is not in this collection is left alone and the
// result is false.
bool VYR_CLOCK_COL::destroy_clock(VYR_SECTION* clock) {
  VYR_ASSERT_TEXT(clock != nullptr, "clock != 0");
  for (auto it = m_clocks.begin(); it != m_clocks.end(); ++it)
    if (*it == clock) {
      destroy_clock(it);
      return true;
    }
  return false;
}

VYR_CLOCK_COL::iterator VYR_CLOCK_COL::destroy_clock(iterator clock) {
  VYR_ASSERT_TEXT(clock != m_clocks.end(), "clock != m_clocks.end()");
  VYR_ASSERT_TEXT((*clock) != nullptr, "(*clock) != 0");
  VYR_SECTION* c = *clock;
  // The entry leaves the list before the section is deleted, so the list does not hold a dangling
  // pointer. The erased iterator is no longer usable; loops continue from the returned one.
  auto next = m_clocks.erase(clock);
  delete c;
  return next;
}

// Clocks are paired by name: a match is updated in place, a clock that dest lacks is cloned into
// it. Clocks found only in dest are not touched or marked here, and a following
// dest->sweep_assignments() removes them.
void VYR_CLOCK_COL::update_to(VYR_CLONE_TOOLKIT* toolkit, VYR_CLOCK_COL* dest) const {
  VYR_ASSERT_TEXT(dest != nullptr, "dest != 0");
  for (VYR_SECTION* clock : m_clocks) {
    auto it = dest->find_clock(clock->get_name());
    VYR_SECTION* d;
    if (it != dest->end()) {
      d = *it;
      clock->update_to(toolkit, d);
    } else {
      d = clock->clone_section(toolkit);
      dest->m_clocks.push_back(d);
    }
    d->set_flag(kSeen);
  }
}

void VYR_CLOCK_COL::sweep_assignments() {
  for (auto it = m_clocks.begin(); it != m_clocks.end();) {
    if ((*it)->test_flag(kSeen)) {
      (*it)->sweep_assignments();
      ++it;
      continue;
    }
    // The name is read from the section, so the message has to come before the clock is destroyed.
    vyr_debug_printf("clock: %s was removed from mrv.", (*it)->get_name().c_str());
    it = destroy_clock(it);
  }
}

void VYR_CLOCK_COL::debug_dump(std::ostream& out) const {
  int i = 0;
  for (VYR_SECTION* clock : m_clocks) {
    out << "clock[" << i++ << "]\n";
    clock->debug_dump(out);
  }
}

// ---------------------------------------------------------------------------------------
// Getters

VYR_SECTION* vyr_get_clock_pointer(const std::string& name, const VYR_CLOCK_COL* clock_col,
                                   bool report, bool report_as_warning) {
  // An empty name is a caller error and trips the assertion; only a name that matches no clock
  // goes through the report flags.
  VYR_ASSERT_TEXT(!name.empty(), "!name.empty()");
  VYR_ASSERT_TEXT(clock_col != nullptr, "clock_col != 0");
  auto it = clock_col->find_clock(name);
  if (it != clock_col->end()) return *it;
  if (report) {
    if (report_as_warning)
      post(vyr_msg_clock_setting_not_found(name.c_str()));
    else
      post(vyr_msg_clock_not_found(name.c_str()));
  }
  return nullptr;
}

// Gives the direct base's name exactly as the setting spells it, without checking that such a
// clock exists or that the chain ends. A clock without the setting gives its own name.
bool vyr_get_base_clock_for(const std::string& name, const VYR_CLOCK_COL* clock_col,
                            std::string* base_name, bool report, bool report_as_warning) {
  const VYR_SECTION* clock = vyr_get_clock_pointer(name, clock_col, report, report_as_warning);
  if (!clock) return false;
  vyr_check_value_type(kBaseClock, MRV_VALUE_TYPE_STRING, MRV_VALUE_TYPE_STRING);
  VYR_ASSIGNMENT* asgn = setting(clock, kBaseClock);
  *base_name = asgn ? setting_text(asgn) : clock->get_name();
  return true;
}

// Unlike the overload by name, this one resolves the base to a section and fails on a missing base
// or a cycle, leaving *base unwritten. A base clock yields itself.
bool vyr_get_base_clock_for(const VYR_SECTION* clock, const VYR_CLOCK_COL* clock_col,
                            VYR_SECTION** base, bool) {
  const VYR_SECTION* b = base_of(clock, clock_col);
  if (!b) return false;
  *base = const_cast<VYR_SECTION*>(b);
  return true;
}

// The clock's own requirement comes first; otherwise the period is the base's, times multiply,
// divided by divide. With a base period stored as 10000, multiply 3 and divide 2, it becomes 30000
// and then 15000.
bool vyr_get_tmax_for(const VYR_SECTION* clock, const VYR_CLOCK_COL* clock_col, BIG_TIME* period,
                      bool report) {
  check_requirement_type();
  VYR_ASSIGNMENT* req = setting(clock, kRequirement);
  if (req) {
    *period = time_of(req);
    if (!period->is_legal()) {
      if (report) post(vyr_msg_illegal_fmax(user_name(kRequirement)));
      return false;
    }
  } else {
    const VYR_SECTION* base = base_of(clock, clock_col);
    if (!base) return false;
    if (base == clock) {
      // A base clock without a requirement of its own.
      if (report) post(vyr_msg_fmax_not_found(clock->get_name().c_str()));
      return false;
    }
    // A failure in the base does not end the work: the clock's own factors are still checked and
    // reported, and result carries the failure to the return.
    bool result = vyr_get_tmax_for(base, clock_col, period, report);
    int m = 1;
    vyr_check_value_type(kMultiply, MRV_VALUE_TYPE_INT, MRV_VALUE_TYPE_INT);
    if (VYR_ASSIGNMENT* asgn = setting(clock, kMultiply)) {
      m = int_of(asgn);
      if (m > 0) {
        int64_t product;
        // The product is formed separately and stored only if it fits in 64 bits. A stored 2^62
        // times 2 overflows, so the period keeps its base value and the call fails.
        if (__builtin_mul_overflow(period->get_storage_number(), static_cast<int64_t>(m),
                                   &product)) {
          // The period does not fit: report it as a delay out of range.
          if (report) post(vyr_msg_delay_out_of_range(period->to_string(2).c_str()));
          result = false;
        } else {
          period->set_storage_number(product);
        }
      } else {
        if (report) post(vyr_msg_not_positive(user_name(kMultiply)));
        result = false;
      }
    }
    vyr_check_value_type(kDivide, MRV_VALUE_TYPE_INT, MRV_VALUE_TYPE_INT);
    if (VYR_ASSIGNMENT* asgn = setting(clock, kDivide)) {
      int d = int_of(asgn);
      if (d > 0) {
        // Dividing after multiplying keeps precision, as the division drops the remainder: 10 * 3
        // / 4 gives 7, while 10 / 4 * 3 would give 6.
        period->set_storage_number(period->get_storage_number() / d);
        return result;
      }
      if (report) post(vyr_msg_not_positive(user_name(kDivide)));
      return false;
    }
    return result;
  }
  // Only a clock with its own requirement gets here. A text can parse to a legal time and still be
  // zero or negative, which is refused.
  if (period->get_storage_number() > 0) return true;
  if (report) post(vyr_msg_not_positive(user_name(kRequirement)));
  return false;
}

bool vyr_get_tmax_for(const std::string& name, const VYR_CLOCK_COL* clock_col, BIG_TIME* period,
                      bool report) {
  const VYR_SECTION* clock = find_named(name, clock_col, report);
  return clock ? vyr_get_tmax_for(clock, clock_col, period, report) : false;
}

bool vyr_get_tmax_for(const VYR_SECTION* clock, const VYR_CLOCK_COL* clock_col, int* delay,
                      bool report) {
  *delay = BIG_TIME::NO_DELAY;
  BIG_TIME period;
  return delay_of(vyr_get_tmax_for(clock, clock_col, &period, report), period, delay, report);
}

bool vyr_get_tmax_for(const std::string& name, const VYR_CLOCK_COL* clock_col, int* delay,
                      bool report) {
  *delay = BIG_TIME::NO_DELAY;
  const VYR_SECTION* clock = find_named(name, clock_col, report);
  return clock ? vyr_get_tmax_for(clock, clock_col, delay, report) : false;
}

// The clock's own setting wins; otherwise the base's duty is used, mirrored when invert is on, so
// 30 becomes 70. A base clock without a setting has 50.
bool vyr_get_clock_duty_cycle_for(const VYR_SECTION* clock, const VYR_CLOCK_COL* clock_col,
                                  int* duty, bool report) {
  vyr_check_value_type(kDutyCycle, MRV_VALUE_TYPE_INT, MRV_VALUE_TYPE_INT);
  VYR_ASSIGNMENT* own = setting(clock, kDutyCycle);
  if (!own) {
    const VYR_SECTION* base = base_of(clock, clock_col);
    if (!base) return false;
    if (base != clock) {
      bool result = vyr_get_clock_duty_cycle_for(base, clock_col, duty, report);
      vyr_check_value_type(kInvert, MRV_VALUE_TYPE_BOOL, MRV_VALUE_TYPE_BOOL);
      VYR_ASSIGNMENT* inv = setting(clock, kInvert);
      // base_of() has already proved the chain, so the call on the base fails only for a value out
      // of range. That leaves 50, which inverts to itself.
      if (inv && on_of(inv)) *duty = 100 - *duty;
      return result;
    }
    own = setting(clock, kDutyCycle);
  }
  if (own) {
    *duty = int_of(own);
    if (*duty >= 1 && *duty <= 99) return true;
    // The message needs the refused value, so it is posted before the duty falls back to 50. Both
    // 0 and 100 are refused.
    if (report) post(vyr_msg_duty_cycle_range(clock->get_name().c_str(), *duty));
    *duty = 50;
    return false;
  }
  *duty = 50;
  return true;
}

bool vyr_get_clock_duty_cycle_for(const std::string& name, const VYR_CLOCK_COL* clock_col,
                                  int* duty, bool report) {
  const VYR_SECTION* clock = find_named(name, clock_col, report);
  if (!clock) {
    *duty = 50;
    return false;
  }
  return vyr_get_clock_duty_cycle_for(clock, clock_col, duty, report);
}

bool vyr_get_clock_offset_for(const VYR_SECTION* clock, const VYR_CLOCK_COL* clock_col,
                              BIG_TIME* offset, bool report) {
  check_requirement_type();
  if (setting(clock, kRequirement)) {
    *offset = BIG_TIME();
    return true;
  }
  const VYR_SECTION* base = base_of(clock, clock_col);
  if (!base) return false;
  if (base == clock) {
    *offset = BIG_TIME();
    return true;
  }
  bool result = vyr_get_clock_offset_for(base, clock_col, offset, report);
  // The clock's own offset replaces the base's rather than adding to it: with 2 ns from the base
  // and 5 ns here the result is 5 ns. Without its own setting the clock inherits the 2 ns.
  if (VYR_ASSIGNMENT* own = setting(clock, kOffset)) *offset = time_of(own);
  return result;
}

bool vyr_get_clock_offset_for(const std::string& name, const VYR_CLOCK_COL* clock_col,
                              BIG_TIME* offset, bool report) {
  const VYR_SECTION* clock = find_named(name, clock_col, report);
  if (!clock) {
    *offset = BIG_TIME();
    return false;
  }
  return vyr_get_clock_offset_for(clock, clock_col, offset, report);
}

bool vyr_get_clock_offset_for(const VYR_SECTION* clock, const VYR_CLOCK_COL* clock_col, int* delay,
                              bool report) {
  *delay = BIG_TIME::NO_DELAY;
  BIG_TIME offset;
  return delay_of(vyr_get_clock_offset_for(clock, clock_col, &offset, report), offset, delay,
                  report);
}

bool vyr_get_clock_offset_for(const std::string& name, const VYR_CLOCK_COL* clock_col, int* delay,
                              bool report) {
  *delay = BIG_TIME::NO_DELAY;
  const VYR_SECTION* clock = find_named(name, clock_col, report);
  return clock ? vyr_get_clock_offset_for(clock, clock_col, delay, report) : false;
}

// Only the clock's own setting is read, so factors of its bases are not multiplied in and the
// collection is not needed.
bool vyr_get_clock_multiply_for(const VYR_SECTION* clock, const VYR_CLOCK_COL*, int* factor,
                                bool report, bool report_as_warning) {
  return positive_factor(clock, kMultiply, factor, report, report_as_warning);
}

bool vyr_get_clock_divide_for(const VYR_SECTION* clock, const VYR_CLOCK_COL*, int* factor,
                              bool report, bool report_as_warning) {
  return positive_factor(clock, kDivide, factor, report, report_as_warning);
}

bool vyr_get_clock_multiply_for(const std::string& name, const VYR_CLOCK_COL* clock_col,
                                int* factor, bool report) {
  const VYR_SECTION* clock = find_named(name, clock_col, report);
  return clock ? vyr_get_clock_multiply_for(clock, clock_col, factor, report, false) : false;
}

bool vyr_get_clock_divide_for(const std::string& name, const VYR_CLOCK_COL* clock_col, int* factor,
                              bool report) {
  const VYR_SECTION* clock = find_named(name, clock_col, report);
  return clock ? vyr_get_clock_divide_for(clock, clock_col, factor, report, false) : false;
}

namespace {
// Passed to add() below as a template argument, so its signature must fit what add() expects even
// though the second parameter is not used.
void clock_entries(VYR_CLOCK_COL* clocks, VYR_READ_CHECKS&) {
  VYR_READ_CHECKS::check_entries(*clocks, "null clock", "clock listed twice");
}
}  // namespace

// A clock listed twice would be destroyed twice.
void vyr_check_read(VLT_BASE_SEGMENT& s, VYR_CLOCK_COL* clocks) {
  VYR_READ_CHECKS::of(s).add<VYR_CLOCK_COL, clock_entries>(VYR_READ_CHECKS::OWN, clocks);
}
