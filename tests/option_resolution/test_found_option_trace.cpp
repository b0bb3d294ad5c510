// The found-option trace of the enumeration, time and clock getters.
#include <regex>

#include "pyr_notes/pyr_notes.h"
#include "pyr_settings/pyr_settings.h"
#include "sections_fixture.h"
#include "vyr_clock_sys.h"
#include "vyr_options_sys.h"

namespace {

// Collects the text of each debug message that arrives while the sink is set, in order of arrival.
std::vector<std::string> g_lines;

// Storing into std::string copies the text, so a line stays readable after the callback has
// returned.
void sink(void*, const char*, int, const char* text) { g_lines.push_back(text); }

// Addresses masked.
std::string masked(const std::string& line) {
  return std::regex_replace(line, std::regex("0x[0-9a-f]+"), "0x#");
}

}  // namespace

TEST_F(SectionTest, ClockAndTimeGettersTraceWhatTheyFound) {
  // The override and the sink must both be in place before the first lookup, whose line is
  // compared with exact pointers below.
  cfg_set_override("vyr_show_found_option", "on");
  msg_set_local_debug_sink(&sink, nullptr);
  VYR_CLOCK_COL clocks;
  VYR_SECTION* clk = clocks.create_clock("clk", m_top.get());
  clk->create_assignment(var(MRV_VARIABLE_TYPE_CLOCK_PERIOD), "10 ns", nullptr);
  BIG_TIME period;
  ASSERT_TRUE(vyr_get_tmax_for(clk, &clocks, &period, true));
  VYR_OPTION* option = clk->find_single_option(MRV_VARIABLE_TYPE_CLOCK_PERIOD);
  ASSERT_NE(nullptr, option);
  EXPECT_EQ(option, VYR_TIME_OPTION::get_time_option(clk, MRV_VARIABLE_TYPE_CLOCK_PERIOD));
  // Nothing found, nothing traced.
  EXPECT_EQ(nullptr, VYR_TIME_OPTION::get_time_option(clk, MRV_VARIABLE_TYPE_CLOCK_SHIFT));
  // Switched off before the comparisons, so an early return from ASSERT_EQ leaves neither the sink
  // nor the override behind.
  msg_set_local_debug_sink(nullptr, nullptr);
  cfg_clear_override("vyr_show_found_option");
  char expected[128];
  std::snprintf(expected, sizeof expected, "found %p clock_period = 10 ns on %p.",
                static_cast<void*>(option), static_cast<void*>(clk));
  std::vector<std::string> traced;
  // The sink takes every debug message it is given, so only those starting with "found " count.
  for (const std::string& l : g_lines)
    if (l.compare(0, 6, "found ") == 0) traced.push_back(l);
  // One line is expected from vyr_get_tmax_for and one from get_time_option; the direct
  // find_single_option adds none.
  ASSERT_EQ(2u, traced.size());
  EXPECT_EQ(expected, traced[0]);
  EXPECT_EQ("found 0x# clock_period = 10 ns on 0x#.", masked(traced[1]));
}
