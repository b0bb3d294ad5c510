// The checks that run after a read: their order, and the link counts kept per holder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vyr_read_checks.h"

namespace {

typedef VYR_READ_CHECKS C;

std::vector<int> g_ran;
void note_run(int* value, C&) { g_ran.push_back(*value); }

}  // namespace

// Phases run one after another, each in the order its checks were added, however many.
TEST(ReadChecks, ChecksRunByPhaseInTheOrderAdded) {
  const int n = 10000;
  std::vector<int> values(2 * n);
  C checks;
  for (int i = 0; i < n; ++i) {
    values[i] = i;
    values[n + i] = n + i;
    checks.add<int, note_run>(C::COUNTS, &values[n + i]);
    checks.add<int, note_run>(C::OWN, &values[i]);
  }
  g_ran.clear();
  checks.run();
  ASSERT_EQ(g_ran.size(), values.size());
  for (size_t i = 0; i < values.size(); ++i) ASSERT_EQ(static_cast<int>(i), g_ran[i]);
}

// Each holder keeps its own count per kind of link, among thousands of holders; one never
// counted has none, and a count that differs is the caller's error.
TEST(ReadChecks, LinkCountsArePerHolderAndLink) {
  std::vector<int> holders(5000);
  C checks;
  for (size_t i = 0; i < holders.size(); ++i)
    for (size_t k = 0; k < i % 4; ++k) ++checks.count(&holders[i], C::TARGET_OF_OPTION);
  ++checks.count(&holders[2], C::SOURCE_OF_OPTION);
  for (size_t i = 0; i < holders.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NO_THROW(checks.expect_count(&holders[i], C::TARGET_OF_OPTION, i % 4, "target"));
    EXPECT_NO_THROW(checks.expect_count(&holders[i], C::SOURCE_OF_OPTION, i == 2 ? 1 : 0, "src"));
  }
  int outside = 0;
  EXPECT_NO_THROW(checks.expect_count(&outside, C::TARGET_OF_OPTION, 0, "target"));
  try {
    checks.expect_count(&holders[3], C::TARGET_OF_OPTION, 2, "option missing from its target");
    ADD_FAILURE() << "a differing count passed";
  } catch (const VLT_DATABASE_EXCEPTION& e) {
    EXPECT_EQ(std::string("option missing from its target"), e.what());
  }
}
