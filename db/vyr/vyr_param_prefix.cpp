// Parameter prefixes and the conversion of number literals into stored parameter values.
#include <cstring>

#include "pyr_basics/pyr_basics.h"
#include "vyr_assert.h"
#include "vyr_options_sys.h"
#include "vyr_param_prefix_sys.h"
#include "zrk_hash.h"

namespace {

// The type is a plain int here and is cast to the enum only when the map is filled.
struct PREFIX_ROW {
  int type;
  const char* prefix;
};

// The table can't be inverted: 423 and 421 share "F", which reads back as 423. The rows with an
// empty prefix give the same answer as a type that is absent.
const PREFIX_ROW prefix_rows[] = {
    {425, "A"},  {424, "E"},  {423, "F"}, {421, "F"},  {419, "S"}, {418, "SO"},
    {417, "O"},  {416, "SB"}, {415, "B"}, {414, "SX"}, {413, "X"}, {411, "D"},
    {410, "UD"}, {426, "P"},  {422, "R"}, {412, ""},   {420, ""},  {427, ""},
};

typedef ZRK_HASH<MRV_VARIABLE_TYPE_ENUM, const char*> PREFIX_MAP;

// Built by the first caller; the initialization of a function-local static is serialized
// between threads, so concurrent first calls see one complete map.
const PREFIX_MAP& prefix_map() {
  static const PREFIX_MAP map = [] {
    PREFIX_MAP m(61);
    for (const PREFIX_ROW& row : prefix_rows) {
      bool inserted = false;
      // The assignment goes through the returned slot whether or not the key was new, so a later
      // row with the same type would win. The stored pointers refer to string literals, which live
      // as long as the program.
      m.find_or_insert(static_cast<MRV_VARIABLE_TYPE_ENUM>(row.type), inserted) = row.prefix;
    }
    return m;
  }();
  return map;
}

MRV_VARIABLE_TYPE_ENUM param_type(int type) { return static_cast<MRV_VARIABLE_TYPE_ENUM>(type); }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The number at the start of a text as atoi reads it (blanks, a sign, digits up to the first
// other character; 0 without digits), held to the int32 range.
int32_t leading_int(const std::string& text) {
  // strchr also matches the terminating zero, so the extra test stops the skipping at an embedded
  // zero byte.
  size_t i = 0;
  while (i < text.size() && std::strchr(" \t\n\v\f\r", text[i]) && text[i] != 0) ++i;
  bool minus = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) minus = text[i++] == '-';
  int64_t value = 0;
  // Once the value passes INT32_MAX it stops growing, so it can't overflow int64 however many
  // digits follow. For "-2147483648" it reaches 2147483648 and the clamp gives exactly the int32
  // minimum.
  for (; i < text.size() && is_digit(text[i]); ++i)
    if (value <= INT32_MAX) value = value * 10 + (text[i] - '0');
  if (value > INT32_MAX)
    value = minus ? -int64_t(INT32_MAX) - 1 : INT32_MAX;
  else if (minus)
    value = -value;
  return static_cast<int32_t>(value);
}

// Value of a digit 0-9, A-F (either case); -1 for anything else.
int digit_value(char c) {
  if (is_digit(c)) return c - '0';
  char u = gen_toupper(c);
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

// Two's complement of a bit text in place (the last bit stays; see the callers' forms).
// False when every bit is 0 or a bit before the last one is neither 0 nor 1.
bool twos_complement(std::string& bits) {
  // All failures return before the inversion, so a rejected text is left unchanged.
  size_t n = bits.size();
  if (n == 0) return false;
  for (size_t i = 0; i + 1 < n; ++i)
    if (bits[i] != '0' && bits[i] != '1') return false;
  size_t invert_end = n - 1;  // bits [0, invert_end) are inverted
  // The lowest 1 and the zeros after it stay, and everything before is inverted. "0110" keeps "10"
  // and becomes "1010"; "0101" ends in 1 and becomes "1011".
  if (bits[n - 1] == '0') {
    size_t i = n - 1;
    while (i > 0 && bits[i - 1] != '1') --i;
    if (i == 0) return false;  // all zero
    invert_end = i - 1;
  }
  for (size_t i = 0; i < invert_end; ++i) bits[i] = bits[i] == '0' ? '1' : '0';
  return true;
}

}  // namespace

// A type that isn't in the map gives an empty string, never null.
const char* vyr_parameter_type_to_prefix(MRV_VARIABLE_TYPE_ENUM type) {
  const char* const* prefix = prefix_map().find(type);
  return prefix ? *prefix : "";
}

// Case is ignored, H and X are equal, and so are O and Q. Any other text, including the empty one,
// gives 427, so types stored with an empty prefix don't come back as themselves unless they are
// 427.
MRV_VARIABLE_TYPE_ENUM vyr_prefix_to_parameter_type(const char* prefix) {
  size_t n = gen_strlen(prefix);
  if (n == 1) {
    switch (gen_toupper(prefix[0])) {
      case 'A': return param_type(425);
      case 'B': return param_type(415);
      case 'D': return param_type(411);
      case 'E': return param_type(424);
      case 'F': return param_type(423);
      case 'H':
      case 'X': return param_type(413);
      case 'O':
      case 'Q': return param_type(417);
      case 'P': return param_type(426);
      case 'R': return param_type(422);
      case 'S': return param_type(419);
      default: return param_type(427);
    }
  }
  if (n == 2) {
    char first = gen_toupper(prefix[0]), second = gen_toupper(prefix[1]);
    if (first == 'S') {
      switch (second) {
        case 'B': return param_type(416);
        case 'F': return param_type(423);
        case 'H':
        case 'X': return param_type(414);
        case 'O':
        case 'Q': return param_type(418);
        default: return param_type(427);
      }
    }
    if (first == 'U' && second == 'D') return param_type(410);
  }
  return param_type(427);
}

// Stage 1: b"...", o"...", h"..." / x"..." and plain unsigned decimals.
bool vyr_parameter_convert_radix_literal(const std::string& original, std::string* result) {
  VYR_ASSERT(result != NULL);
  // The result is emptied before the input is read, so the two arguments must be different
  // strings.
  result->clear();
  if (original.empty()) return false;
  int radix;
  char first = gen_toupper(original[0]);
  if (is_digit(first))
    radix = 10;
  else if (first == 'B')
    radix = 2;
  else if (first == 'H' || first == 'X')
    radix = 16;
  else if (first == 'O' || first == 'Q')
    radix = 8;
  else
    return false;

  size_t n = original.size();
  bool valid;
  // Digits run to the end of the text, or to a closing quote that ends it; anything after
  // would not read back as the same literal.
  if (radix == 10) {
    valid = true;
    // The first character was already found to be a digit when the radix was chosen.
    for (size_t i = 1; i < n; ++i) {
      if (!is_digit(original[i])) {
        valid = false;
        break;
      }
    }
  } else {
    valid = n >= 2 && original[1] == '"';
    size_t i = 2;
    for (; valid && i < n && original[i] != '"'; ++i) {
      char c = original[i];
      int v = digit_value(c);
      bool dont_care = radix == 2 && (c == 'x' || c == 'X');
      if (!dont_care && (v < 0 || v >= radix)) valid = false;
    }
    // The loop stops at the closing quote, which must be the last character. Without one, i
    // reaches n and the test fails too. b"" passes and gives B"".
    if (i + 1 != n) valid = false;  // no closing quote, or text after it
  }
  if (!valid) return false;

  switch (radix) {
    case 2:
      result->reserve(n);
      result->push_back('B');
      // Copying from index 1 takes the quotes along, so b"1x0" becomes B"1-0".
      for (size_t i = 1; i < n; ++i) {
        char c = original[i];
        result->push_back(c == 'x' || c == 'X' ? '-' : c);
      }
      break;
    case 8:
    case 16:
      VYR_ASSERT(original.length() >= 3);
      // The prefix letter is normalized but the digits keep their case: x"1f" becomes H"1f".
      result->push_back(radix == 8 ? 'O' : 'H');
      result->append(original, 1, std::string::npos);
      break;
    case 10:
      result->reserve(n + 3);
      result->append("D\"").append(original).push_back('"');
      break;
    default: VYR_INTERNAL_ERROR("Invalid radix");
  }
  return true;
}

// Stage 2: [-][size]'<base><digits> and signed decimals.
bool vyr_parameter_convert_sized_literal(const std::string& original, std::string* result) {
  VYR_ASSERT(result != NULL);
  result->clear();
  bool neg = !original.empty() && original[0] == '-';
  size_t apostrophe = original.find('\'');
  bool based = apostrophe != std::string::npos;
  bool sized = false;
  int32_t size = 0;
  char base = 0;
  std::string digits;
  if (based) {
    if (apostrophe > 0) {
      // The size, read as atoi reads it, from 1 to VYR_PARAMETER_MAX_LITERAL_SIZE.
      size_t from = neg ? 1 : 0;
      // A lone "-" before the apostrophe gives an empty text and size 0, so a negative based
      // literal needs a size.
      size = leading_int(original.substr(from, apostrophe - from));
      if (size <= 0 || size > VYR_PARAMETER_MAX_LITERAL_SIZE) return false;
      sized = true;
    }
    // At least the apostrophe, a base letter and one more character are required.
    if (original.size() - apostrophe < 3) return false;
    base = gen_toupper(original[apostrophe + 1]);
    digits = original.substr(apostrophe + 2);
  } else {
    digits = original;
  }

  std::string bits;
  if (based) {
    for (char& c : digits) c = gen_toupper(c);
    switch (base) {
      case 'B':
        for (char c : digits) {
          if (c == '_') continue;
          if (c == '0' || c == '1' || c == 'Z')
            bits.push_back(c);
          else if (c == 'X')
            bits.push_back('-');
          else
            return false;
        }
        break;
      case 'D': {
        std::string decimal;
        for (char c : digits) {
          if (c == '_') continue;
          if (!is_digit(c)) return false;
          decimal.push_back(c);
        }
        bits = gen_itoa(gen_atol(decimal.c_str()), 2);
        // An unsized decimal gets 32 bits, while the other bases keep the width of their digits.
        if (!sized) {
          sized = true;
          size = 32;
        }
        break;
      }
      case 'H':
      case 'O': {
        int width = base == 'H' ? 4 : 3;
        for (char c : digits) {
          if (c == '_') continue;
          int v = digit_value(c);
          // The width bounds the digit, so 8 is refused in octal. Bits are added highest first,
          // and Z or X fills a whole digit: hex "A" gives 1010, "Z" gives ZZZZ.
          if (v >= 0 && v < (1 << width)) {
            for (int b = width - 1; b >= 0; --b) bits.push_back((v >> b) & 1 ? '1' : '0');
          } else if (c == 'Z') {
            bits.append(width, 'Z');
          } else if (c == 'X') {
            bits.append(width, '-');
          } else {
            return false;
          }
        }
        break;
      }
      default: return false;
    }
  } else {
    size_t i = 0;
    if (neg) {
      result->push_back('-');
      i = 1;
    }
    for (; i < digits.size(); ++i) {
      if (!is_digit(digits[i])) {
        result->clear();
        return false;
      }
      result->push_back(digits[i]);
    }
    return true;
  }

  // The size adds zeros or drops bits on the left: 8'hF gives 00001111 and 2'b101 gives 01.
  if (sized) {
    size_t want = static_cast<size_t>(size);
    if (bits.size() < want)
      bits.insert(0, want - bits.size(), '0');
    else if (bits.size() > want)
      bits.erase(0, bits.size() - want);
  }
  // Negation must follow the sizing so that it covers the full width: -8'd5 goes from 00000101 to
  // 11111011. A zero value is refused.
  if (neg && !twos_complement(bits)) return false;
  result->reserve(bits.size() + 3);
  result->append("B\"").append(bits).push_back('"');
  return true;
}

// Stage 3: B"<nine-valued bits>" and D"[+-]<digits>" stay as they are.
bool vyr_parameter_convert_stored_literal(const std::string& original, std::string* result) {
  VYR_ASSERT(result != NULL);
  result->clear();
  size_t orig_length = original.size();
  VYR_ASSERT(orig_length != 0);
  // The shortest accepted text is a letter and two quotes, so the index tests below stay inside
  // the string.
  if (orig_length < 3 || original[orig_length - 1] != '"' || original[1] != '"') return false;
  char kind = gen_toupper(original[0]);
  size_t last = orig_length - 1;
  bool valid;
  if (kind == 'B') {
    valid = true;
    for (size_t i = 2; i < last && valid; ++i) {
      char c = gen_toupper(original[i]);
      // strchr would accept a zero byte as the end of its list, hence the second test.
      valid = std::strchr("UX01ZWLH-", c) != nullptr && c != 0;
    }
  } else if (kind == 'D') {
    size_t i = 2;
    if (i < last && (original[i] == '+' || original[i] == '-')) ++i;
    valid = true;
    for (; i < last && valid; ++i) valid = is_digit(original[i]);
  } else {
    valid = false;
  }
  if (!valid) return false;
  *result = original;
  return true;
}

// The stages run in order and each clears the result first, so a failed stage leaves nothing
// behind. 12 becomes D"12" in the first; 8'd5 fails there at the apostrophe and becomes
// B"00000101" in the second; B"1Z0" is kept by the third.
bool vyr_parameter_convert_number(const std::string& original, std::string* result) {
  VYR_ASSERT(result != NULL);
  // No form applies to the empty text.
  if (original.empty()) {
    result->clear();
    return false;
  }
  if (vyr_parameter_convert_radix_literal(original, result)) return true;
  if (vyr_parameter_convert_sized_literal(original, result)) return true;
  return vyr_parameter_convert_stored_literal(original, result);
}

bool vyr_compare_assignment_value_str(const VYR_ASSIGNMENT* a, const VYR_ASSIGNMENT* b,
                                      VYR_ACTION_PT_INSTANCE* a_inst,
                                      VYR_ACTION_PT_INSTANCE* b_inst) {
  // Each value has its own buffer, so fetching one can't overwrite the other before they are
  // compared.
  std::string va, vb;
  return gen_strcmp(a->get_value_str(va, a_inst).c_str(), b->get_value_str(vb, b_inst).c_str()) ==
         0;
}

bool VYR_PARAMETER::convert_number(const std::string& text, std::string* result) {
  return vyr_parameter_convert_number(text, result);
}
