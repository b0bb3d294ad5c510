// Number layer: time values.
#pragma once

#include <cstdint>
#include <string>

// A time, stored as a signed 64-bit count of femtoseconds (1e-15 s), which covers about
// +-9223 seconds. A frequency is kept as its period. A new BIG_TIME is zero.
class BIG_TIME {
 public:
  // The out-of-range result of convert_to_tsm_delay.
  static const int32_t NO_DELAY = -2147483647;  // 0x80000001

  BIG_TIME() = default;

  // Parses "<number> [unit]": a decimal number with optional sign, fraction and exponent,
  // then blanks and a unit: fs, ps, ns, us, ms, s, or with allow_frequency also Hz, kHz,
  // MHz, GHz, THz (the period 1/f is stored). Unit letters compare without regard to
  // case; a number without unit is in nanoseconds. Blanks around are allowed. Returns false,
  // leaving the value unchanged, for any other text, a zero frequency, or a value out of
  // range.
  bool set_time(const char* text, bool allow_frequency);
  int64_t get_storage_number() const { return m_fs; }
  void set_storage_number(int64_t femtoseconds) { m_fs = femtoseconds; }
  // A legal time is not zero; a zeroed value (also one whose text did not parse) is not.
  bool is_legal() const { return m_fs != 0; }
  // The value in the largest unit (s down to fs) that keeps it at least 1, with the given
  // number of decimals: "10.00 ns". Zero prints as "0 ns" with the decimals.
  std::string to_string(int decimals) const;
  // The value in the timing model's unit, picoseconds, rounded to the nearest; NO_DELAY when
  // it does not fit in -2147483646..2147483647.
  int32_t convert_to_tsm_delay() const;

  bool operator==(const BIG_TIME& other) const { return m_fs == other.m_fs; }
  bool operator!=(const BIG_TIME& other) const { return m_fs != other.m_fs; }

 private:
  int64_t m_fs = 0;
};
