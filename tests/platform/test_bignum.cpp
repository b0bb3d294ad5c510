/*
 * Exercises a time value kept as a 64-bit count of femtoseconds. set_time fills the count from
 * text and set_storage_number fills it directly; the legality check, the 32-bit delay and the
 * printed text are all derived from it.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "pyr_bignum/pyr_bignum.h"

TEST(BigTime, ParsesTimesAndFrequenciesIntoFemtoseconds) {
  struct ROW {
    const char* text;
    bool allow_frequency;
    bool ok;
    int64_t fs;
  } rows[] = {
      {"10 ns", true, true, 10000000},
      {"10ns", false, true, 10000000},
      {"  2.5 US ", false, true, 2500000000},
      {"3.3", false, true, 3300000},  // no unit: nanoseconds
      {"1e-3 ps", false, true, 1},
      {"0.0004 ps", false, true, 0},
      {"-4 ps", false, true, -4000},
      {"1.5 s", false, true, 1500000000000000},
      {"100 MHz", true, true, 10000000},
      {"100 MHz", false, false, 0},
      {"3 GHz", true, true, 333333},
      {"1 Hz", true, true, 1000000000000000},
      {"0 MHz", true, false, 0},
      {"9224 s", false, false, 0},  // beyond the 64-bit range
      {"0.0000000000000000000000001 s", false, true, 0},
      {"", true, false, 0},
      {"ns", true, false, 0},
      {"10 nsx", true, false, 0},
      {"10 ns 5", true, false, 0},
      {"1e", true, false, 0},
      {"1.2.3 ns", true, false, 0},
  };
  // A frequency is stored as its period: 3 GHz is 1e15 / 3e9, cut to 333333. Rejected rows expect
  // 0 because a new object starts there. A time too small to store, such as 0.0004 ps, is accepted
  // as 0.
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.text);
    BIG_TIME t;
    EXPECT_EQ(row.ok, t.set_time(row.text, row.allow_frequency));
    EXPECT_EQ(row.fs, t.get_storage_number());
  }
}

TEST(BigTime, FailedParseLeavesValueAndZeroIsNotLegal) {
  BIG_TIME t;
  EXPECT_FALSE(t.is_legal());
  ASSERT_TRUE(t.set_time("7 ns", true));
  EXPECT_FALSE(t.set_time("seven", true));
  EXPECT_EQ(7000000, t.get_storage_number());
  EXPECT_TRUE(t.is_legal());
  ASSERT_TRUE(t.set_time("0 ns", true));
  EXPECT_FALSE(t.is_legal());
  // Any count but zero is legal, negative ones included.
  t.set_storage_number(-1);
  EXPECT_TRUE(t.is_legal());
}

TEST(BigTime, StorageArithmeticAndTimingModelDelay) {
  BIG_TIME t;
  ASSERT_TRUE(t.set_time("10 ns", true));
  t.set_storage_number(t.get_storage_number() * 2 / 3);
  EXPECT_EQ(6666666, t.get_storage_number());
  // The delay is in picoseconds, rounded to nearest: 6666.666 becomes 6667.
  EXPECT_EQ(6667, t.convert_to_tsm_delay());
  struct ROW {
    int64_t fs;
    int32_t delay;
  } rows[] = {
      {0, 0},
      {499, 0},
      {500, 1},
      {-500, -1},
      {2147483647000LL, 2147483647},
      {2147483647500LL, BIG_TIME::NO_DELAY},
      {-2147483646000LL, -2147483646},
      {-2147483647000LL, BIG_TIME::NO_DELAY},
      {INT64_MIN, BIG_TIME::NO_DELAY},
  };
  // Halves round away from zero, so 2147483647500 fs would become 2147483648, which no longer fits
  // and yields NO_DELAY. On the negative side -2147483646 is the last delay accepted.
  for (const ROW& row : rows) {
    t.set_storage_number(row.fs);
    EXPECT_EQ(row.delay, t.convert_to_tsm_delay()) << row.fs;
  }
}

TEST(BigTime, TextUsesLargestFittingUnit) {
  struct ROW {
    int64_t fs;
    int decimals;
    const char* text;
  } rows[] = {
      {10000000, 2, "10.00 ns"}, {1500000000000000, 1, "1.5 s"},
      {999, 0, "999 fs"},        {-2500000, 3, "-2.500 ns"},
      {0, 2, "0.00 ns"},         {1000, 2, "1.00 ps"},
      {INT64_MIN, 0, "-9223 s"},
  };
  // INT64_MIN has no positive counterpart in 64 bits, so its row catches a magnitude taken by
  // plain negation. Zero prints in ns, not in the smallest unit.
  for (const ROW& row : rows) {
    BIG_TIME t;
    t.set_storage_number(row.fs);
    EXPECT_EQ(row.text, t.to_string(row.decimals));
  }
}
