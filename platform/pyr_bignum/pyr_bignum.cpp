/*
 * Converts time and frequency text into a signed count of femtoseconds, and that count back into
 * text or a picosecond delay. Times are parsed as a decimal mantissa and exponent and scaled in
 * integers, so they pick up no binary rounding; frequencies need a division and go through long
 * double. set_time writes m_fs only after every check has passed, which is what leaves the old
 * value in place on failure.
 */
#include "pyr_bignum.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "pyr_basics/pyr_basics.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// A decimal number as mantissa * 10^exponent, with at most 18 significant digits kept.
struct DECIMAL {
  bool negative = false;
  int64_t mantissa = 0;
  int exponent = 0;
};

// Reads a decimal number at p; returns the end, or null when there is none.
const char* parse_decimal(const char* p, DECIMAL* out) {
  if (*p == '+' || *p == '-') out->negative = (*p++ == '-');
  int digits = 0, kept = 0;
  // Leading zeros do not use up the 18 kept digits, but zeros after the point still lower the
  // exponent: "0.001" gives mantissa 1, exponent -3. Eighteen digits keep the mantissa below
  // 10^18, so it cannot overflow.
  auto take = [&](char c, bool fraction) {
    ++digits;
    if (kept < 18) {
      if (out->mantissa != 0 || c != '0') ++kept;
      out->mantissa = out->mantissa * 10 + (c - '0');
      if (fraction) --out->exponent;
    } else if (!fraction) {
      ++out->exponent;  // digits past the kept ones scale the integer part
    }
  };
  while (is_digit(*p)) take(*p++, false);
  if (*p == '.') {
    ++p;
    while (is_digit(*p)) take(*p++, true);
  }
  if (digits == 0) return nullptr;
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    bool neg = false;
    if (*q == '+' || *q == '-') neg = (*q++ == '-');
    // An exponent letter without digits makes the whole number fail: "1e" is not read as 1
    // followed by a unit.
    if (!is_digit(*q)) return nullptr;
    int e = 0;
    while (is_digit(*q)) {
      // e stops growing once it reaches 100000, so it stays below 1000000 while the remaining
      // digits are still consumed.
      if (e < 100000) e = e * 10 + (*q - '0');
      ++q;
    }
    out->exponent += neg ? -e : e;
    p = q;
  }
  return p;
}

// mantissa * 10^exponent rounded to the nearest integer (half away from zero); false on
// overflow.
bool scale(int64_t mantissa, int exponent, int64_t* out) {
  if (mantissa == 0) {
    *out = 0;
    return true;
  }
  int64_t v = mantissa;
  if (exponent >= 0) {
    for (int i = 0; i < exponent; ++i) {
      // Tested before multiplying, since signed overflow is undefined. It also ends the loop after
      // a few rounds, however large the exponent is.
      if (v > std::numeric_limits<int64_t>::max() / 10) return false;
      v *= 10;
    }
    *out = v;
    return true;
  }
  if (exponent < -19) {
    *out = 0;
    return true;
  }
  int64_t div = 1;
  for (int i = 0; i < -exponent; ++i) {
    // The mantissas passed in are below 10^18, so a divisor that no longer fits would leave less
    // than half a unit: the result is 0, not an overflow.
    if (div > std::numeric_limits<int64_t>::max() / 10) {
      *out = 0;
      return true;
    }
    div *= 10;
  }
  int64_t q = v / div, r = v % div;
  // Same as 2 * r >= div, but without the overflow. For 15 * 10^-1, q is 1 and r is 5 of 10, so
  // the result is 2.
  if (r >= div - r) ++q;
  *out = q;
  return true;
}

struct UNIT {
  const char* name;
  int power;  // time: fs = 10^power; frequency: Hz = 10^power
  bool frequency;
};
// The order matters in one place: set_time takes entry 2, ns, when the text has no unit.
const UNIT kUnits[] = {
    {"fs", 0, false},  {"ps", 3, false}, {"ns", 6, false},  {"us", 9, false},
    {"ms", 12, false}, {"s", 15, false}, {"hz", 0, true},   {"khz", 3, true},
    {"mhz", 6, true},  {"ghz", 9, true}, {"thz", 12, true},
};

}  // namespace

bool BIG_TIME::set_time(const char* text, bool allow_frequency) {
  const char* p = text ? text : "";
  while (is_blank(*p)) ++p;
  DECIMAL d;
  p = parse_decimal(p, &d);
  if (p == nullptr) return false;
  while (is_blank(*p)) ++p;
  const char* unit_begin = p;
  while (*p && !is_blank(*p)) ++p;
  std::string unit(unit_begin, p);
  while (is_blank(*p)) ++p;
  if (*p != 0) return false;
  const UNIT* found = nullptr;
  if (unit.empty()) {
    found = &kUnits[2];
  } else {
    for (const UNIT& u : kUnits)
      if (gen_stricmp(u.name, unit.c_str()) == 0) found = &u;
  }
  if (found == nullptr || (found->frequency && !allow_frequency)) return false;
  int64_t fs = 0;
  if (!found->frequency) {
    // "2.5 ns" arrives as mantissa 25 and exponent -1 + 6 = 5, giving 2500000 fs.
    if (!scale(d.mantissa, d.exponent + found->power, &fs)) return false;
  } else {
    // period = 10^15 fs / (mantissa * 10^(exponent + power) Hz)
    if (d.mantissa == 0) return false;
    // "100 MHz" gives 10^8 Hz, hence a period of 10^7 fs, or 10 ns.
    long double hz = static_cast<long double>(d.mantissa) *
                     std::pow(10.0L, static_cast<long double>(d.exponent + found->power));
    long double period = std::round(1e15L / hz);
    // Written as a negated test so that NaN is refused as well as infinity. The limit lies just
    // below the int64_t maximum, which keeps the cast defined.
    if (!(period < 9.2e18L)) return false;
    fs = static_cast<int64_t>(period);
  }
  m_fs = d.negative ? -fs : fs;
  return true;
}

std::string BIG_TIME::to_string(int decimals) const {
  static const struct {
    const char* name;
    int64_t fs;
  } kScale[] = {{"s", 1000000000000000LL}, {"ms", 1000000000000LL}, {"us", 1000000000LL},
                {"ns", 1000000LL},         {"ps", 1000LL},          {"fs", 1LL}};
  if (decimals < 0) decimals = 0;
  if (decimals > 15) decimals = 15;
  // Negated as unsigned because the lowest int64_t has no positive counterpart.
  uint64_t mag = m_fs < 0 ? 0 - static_cast<uint64_t>(m_fs) : static_cast<uint64_t>(m_fs);
  size_t pick = 3;  // zero prints in ns
  if (m_fs != 0) {
    pick = 5;
    // The scales run from large to small, so the first that fits is the largest unit: 10000000 fs
    // picks ns and prints as "10.00 ns" with two decimals.
    for (size_t i = 0; i < 6; ++i)
      if (mag >= static_cast<uint64_t>(kScale[i].fs)) {
        pick = i;
        break;
      }
  }
  char buf[64];
  long double value = static_cast<long double>(m_fs) / static_cast<long double>(kScale[pick].fs);
  std::snprintf(buf, sizeof buf, "%.*Lf %s", decimals, value, kScale[pick].name);
  return buf;
}

int32_t BIG_TIME::convert_to_tsm_delay() const {
  // Division truncates toward zero and r takes the sign of m_fs, hence one test per sign: 1500 fs
  // gives 2 ps, -1500 fs gives -2 ps and 1499 fs gives 1 ps.
  int64_t q = m_fs / 1000, r = m_fs % 1000;
  if (r >= 500) ++q;
  if (r <= -500) --q;
  // A result equal to NO_DELAY is refused too, so that value has just one meaning.
  if (q > std::numeric_limits<int32_t>::max() || q <= NO_DELAY) return NO_DELAY;
  return static_cast<int32_t>(q);
}
