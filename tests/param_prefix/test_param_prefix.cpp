// Parameter prefixes and the conversion of number literals into stored parameter values.
#include <string>
#include <thread>
#include <vector>

#include "vyr_param_prefix_sys.h"
#include "vyr_test_support.h"

namespace {

// Used in both directions: as the table from type to prefix, and for extra spellings that map to a
// type.
struct PREFIX_CASE {
  int type;
  const char* prefix;
};

// The table cannot be inverted as it stands: 421 and 423 share "F", and 412, 420 and 427 share the
// empty prefix. The reverse lookup has to settle on one type for each.
const PREFIX_CASE prefix_table[] = {
    {425, "A"},  {424, "E"},  {423, "F"}, {421, "F"},  {419, "S"}, {418, "SO"},
    {417, "O"},  {416, "SB"}, {415, "B"}, {414, "SX"}, {413, "X"}, {411, "D"},
    {410, "UD"}, {426, "P"},  {422, "R"}, {412, ""},   {420, ""},  {427, ""},
};

}  // namespace

// First in this program, so that the threads race to build the map.
TEST(ParamPrefix, FirstCallsFromManyThreadsAgree) {
  std::vector<std::thread> threads;
  // Each thread counts in its own element, so no lock is needed, and the vector has its full size
  // before the first thread starts.
  std::vector<int> wrong(8, 0);
  for (int i = 0; i < 8; ++i) {
    // The index is captured by value because the loop changes it while threads run; the vector is
    // captured by reference and outlives them through the joins below.
    threads.emplace_back([&wrong, i] {
      for (int round = 0; round < 200; ++round)
        for (const PREFIX_CASE& c : prefix_table)
          if (std::string(vyr_parameter_type_to_prefix(var(c.type))) != c.prefix) ++wrong[i];
    });
  }
  // The counts may be read only after the joins, which also keep the checks on the main thread.
  for (std::thread& th : threads) th.join();
  for (int w : wrong) EXPECT_EQ(w, 0);
}

TEST(ParamPrefix, TypeToPrefixGivesTheTableAndEmptyForOtherTypes) {
  for (const PREFIX_CASE& c : prefix_table)
    EXPECT_STREQ(vyr_parameter_type_to_prefix(var(c.type)), c.prefix) << c.type;
  // 409 and 428 lie just outside the table's range of 410 to 427. Other types give an empty string
  // and not null, so a caller cannot tell them from 412, 420 or 427.
  for (int other : {0, 303, 409, 428, 156, -1})
    EXPECT_STREQ(vyr_parameter_type_to_prefix(var(other)), "") << other;
}

TEST(ParamPrefix, PrefixToTypeInvertsTheTableWithoutRegardToCase) {
  // Every non-empty prefix of the table comes back as its type, except that "F" is 423.
  for (const PREFIX_CASE& c : prefix_table) {
    if (!*c.prefix) continue;
    // "F" belongs to two types and comes back as 423, so a round trip from 421 does not return to
    // 421.
    int expected = c.type == 421 ? 423 : c.type;
    EXPECT_EQ(vyr_prefix_to_parameter_type(c.prefix), expected) << c.prefix;
    std::string lower(c.prefix);
    // The arithmetic is right only for capital letters, and the prefixes in the table consist of
    // nothing else.
    for (char& ch : lower) ch = static_cast<char>(ch - 'A' + 'a');
    EXPECT_EQ(vyr_prefix_to_parameter_type(lower.c_str()), expected) << lower;
  }
  // Several letters are second spellings: H for X, Q for O, and SF for plain F. The whole prefix
  // must match, so "sbx" is not taken as "sb" and falls to 427, as unknown text does.
  const PREFIX_CASE aliases[] = {
      {413, "h"},   {413, "H"},  {417, "Q"},  {418, "sq"}, {414, "sh"},  {423, "SF"},
      {416, "sb"},  {410, "ud"}, {427, ""},   {427, "G"},  {427, "sbx"}, {427, "SBX"},
      {427, "udx"}, {427, "SZ"}, {427, "UX"}, {427, "XD"}, {427, "1"},
  };
  for (const PREFIX_CASE& c : aliases)
    EXPECT_EQ(vyr_prefix_to_parameter_type(c.prefix), c.type) << '"' << c.prefix << '"';
  // A null prefix counts as an unknown one and gives 427.
  EXPECT_EQ(vyr_prefix_to_parameter_type(nullptr), 427);
}

namespace {

// The text is a std::string because some cases are put together at run time. A case that fails
// expects an empty result.
struct CONVERT_CASE {
  std::string text;
  bool ok;
  std::string result;
};

std::string quoted_bits(const std::string& bits) { return "B\"" + bits + "\""; }

}  // namespace

// Calling a stage directly shows what it refuses, even where a later one would accept the text. In
// stage 2 a hex digit gives four bits and an octal digit three, so 'hzX becomes ZZZZ----. The size
// then cuts or pads on the left: 4'hFF keeps 1111, and 6'o7 becomes 000111. A leading minus takes
// the two's complement: for -8'd5, 00000101 inverts to 11111010, and adding 1 gives 11111011.
TEST(ParamConvertNumber, EachStageOnItsOwn) {
  // The stages share one signature, so a table row can hold the stage it tests.
  typedef bool (*STAGE)(const std::string&, std::string*);
  struct STAGE_CASE {
    STAGE stage;
    const char* text;
    bool ok;
    const char* result;
  } cases[] = {
      // Stage 1: quoted radix literals and unsigned decimals.
      {vyr_parameter_convert_radix_literal, "42", true, "D\"42\""},
      {vyr_parameter_convert_radix_literal, "b\"10x1\"", true, "B\"10-1\""},
      {vyr_parameter_convert_radix_literal, "B\"1X\"tail x", false, ""},  // text after the quote
      {vyr_parameter_convert_radix_literal, "h\"f\"\"", false, ""},
      {vyr_parameter_convert_radix_literal, "2\"", false, ""},
      {vyr_parameter_convert_radix_literal, "42\"7", false, ""},
      {vyr_parameter_convert_radix_literal, "x\"ff\"", true, "H\"ff\""},
      {vyr_parameter_convert_radix_literal, "h\"0aF\"", true, "H\"0aF\""},
      {vyr_parameter_convert_radix_literal, "q\"17\"", true, "O\"17\""},
      {vyr_parameter_convert_radix_literal, "o\"18\"", false, ""},  // 8 is no octal digit
      {vyr_parameter_convert_radix_literal, "b\"102\"", false, ""},
      {vyr_parameter_convert_radix_literal, "h\"fg\"", false, ""},
      {vyr_parameter_convert_radix_literal, "x\"ff", false, ""},  // no closing quote
      {vyr_parameter_convert_radix_literal, "xff", false, ""},
      {vyr_parameter_convert_radix_literal, "4'b1", false, ""},
      {vyr_parameter_convert_radix_literal, "-5", false, ""},
      {vyr_parameter_convert_radix_literal, "", false, ""},
      // Stage 2: sized and based literals, signed decimals.
      {vyr_parameter_convert_sized_literal, "8'hF0", true, "B\"11110000\""},
      {vyr_parameter_convert_sized_literal, "4'b1_0", true, "B\"0010\""},
      {vyr_parameter_convert_sized_literal, "4'hFF", true, "B\"1111\""},
      {vyr_parameter_convert_sized_literal, "'o7x", true, "B\"111---\""},
      {vyr_parameter_convert_sized_literal, "'hzX", true, "B\"ZZZZ----\""},
      {vyr_parameter_convert_sized_literal, "'bx1z", true, "B\"-1Z\""},
      {vyr_parameter_convert_sized_literal, "6'o7", true, "B\"000111\""},
      {vyr_parameter_convert_sized_literal, "-8'd5", true, "B\"11111011\""},
      {vyr_parameter_convert_sized_literal, "-4'b0110", true, "B\"1010\""},
      {vyr_parameter_convert_sized_literal, "-5", true, "-5"},
      {vyr_parameter_convert_sized_literal, "17", true, "17"},
      {vyr_parameter_convert_sized_literal, "1_7", false, ""},
      {vyr_parameter_convert_sized_literal, "0'b1", false, ""},
      {vyr_parameter_convert_sized_literal, "-'b1", false, ""},
      {vyr_parameter_convert_sized_literal, "8'sh1", false, ""},
      {vyr_parameter_convert_sized_literal, "8'b", false, ""},
      {vyr_parameter_convert_sized_literal, "8'b2", false, ""},
      {vyr_parameter_convert_sized_literal, "'d1a", false, ""},
      {vyr_parameter_convert_sized_literal, "-8'd0", false, ""},  // no 1 to complement
      {vyr_parameter_convert_sized_literal, "-'bz1", false, ""},  // Z cannot be complemented
      // Stage 3: stored forms pass unchanged.
      {vyr_parameter_convert_stored_literal, "B\"01ZL\"", true, "B\"01ZL\""},
      {vyr_parameter_convert_stored_literal, "b\"uxwh-\"", true, "b\"uxwh-\""},
      {vyr_parameter_convert_stored_literal, "D\"-12\"", true, "D\"-12\""},
      {vyr_parameter_convert_stored_literal, "d\"+7\"", true, "d\"+7\""},
      {vyr_parameter_convert_stored_literal, "B\"01A\"", false, ""},
      {vyr_parameter_convert_stored_literal, "D\"1-2\"", false, ""},
      {vyr_parameter_convert_stored_literal, "B\"01", false, ""},
      {vyr_parameter_convert_stored_literal, "H\"01\"", false, ""},
      {vyr_parameter_convert_stored_literal, "B\"", false, ""},
  };
  for (const STAGE_CASE& c : cases) {
    // The old text shows that a stage which fails still clears the result, since failing rows
    // expect an empty string.
    std::string result = "stale";
    EXPECT_EQ(c.stage(c.text, &result), c.ok) << c.text;
    EXPECT_EQ(result, c.result) << c.text;
  }
}

// The order decides where two stages accept the same text: stage 2 alone would leave 42 as it is,
// but stage 1 comes first and stores D"42". Text that no stage accepts gives false.
TEST(ParamConvertNumber, StagesInOrderAndTheFirstThatAppliesWins) {
  // A based literal without a size is 32 bits wide. 5 is 101 in binary, so 29 zeros go in front;
  // 1000 takes ten bits and needs 22.
  const std::string five_32 = quoted_bits(std::string(29, '0') + "101");
  const CONVERT_CASE cases[] = {
      {"42", true, "D\"42\""},
      {"b\"10x1\"", true, "B\"10-1\""},
      {"x\"ff\"", true, "H\"ff\""},
      {"8'hF0", true, "B\"11110000\""},
      {"4'b1_0", true, "B\"0010\""},
      {"'d5", true, five_32},
      {"'d1_000", true, quoted_bits(std::string(22, '0') + "1111101000")},
      {"-8'd5", true, "B\"11111011\""},
      {"-5", true, "-5"},
      {"4'hFF", true, "B\"1111\""},
      {"B\"01ZL\"", true, "B\"01ZL\""},  // stage 1 rejects Z and L, stage 3 keeps it
      {"D\"-12\"", true, "D\"-12\""},
      {"0'b1", false, ""},
      {"8'sh1", false, ""},
      {"-8'd0", false, ""},
      {"hello", false, ""},
      {"", false, ""},
      {"2\"", false, ""},
  };
  for (const CONVERT_CASE& c : cases) {
    std::string result = "stale";
    EXPECT_EQ(vyr_parameter_convert_number(c.text, &result), c.ok) << c.text;
    EXPECT_EQ(result, c.result) << c.text;
  }
}

TEST(ParamConvertNumber, SizesAreBoundedAndDecimalsSaturateAtSixtyFourBits) {
  const std::string max_size = std::to_string(VYR_PARAMETER_MAX_LITERAL_SIZE);
  // One above the limit must fail while the limit itself still converts, which pins the bound as
  // inclusive.
  const std::string over_size = std::to_string(VYR_PARAMETER_MAX_LITERAL_SIZE + 1);
  // A minus as the very first character negates the value, and the rest is read as the size. So
  // --8'd5 leaves a size of -8 and fails, -+8'd5 leaves +8 and works, and in " -4'b1" the blank
  // comes first, which makes the minus part of the size. A size of zero fails too, as x'b1 shows.
  // The negated 2^32 fails because its low 32 bits hold no 1 to complement.
  const CONVERT_CASE cases[] = {
      {"2000000000'b1", false, ""},
      {"99999999999999999999'b1", false, ""},
      // The size reads as atoi reads it: blanks, a sign, digits up to the first other character.
      {"--8'd5", false, ""},
      {"-+8'd5", true, "B\"11111011\""},
      {"+8'd5", true, "B\"00000101\""},
      {" 8'd5", true, "B\"00000101\""},
      {"8x'd5", true, "B\"00000101\""},
      {"+4'b1", true, "B\"0001\""},
      {" \t4'b1", true, "B\"0001\""},
      {"8x'b1", true, "B\"00000001\""},
      {"4 2'b1", true, "B\"0001\""},
      {" -4'b1", false, ""},
      {"x'b1", false, ""},
      {"-0'b1", false, ""},
      {"+'b1", false, ""},
      {over_size + "'b1", false, ""},
      {max_size + "'b1", true,
       quoted_bits(std::string(VYR_PARAMETER_MAX_LITERAL_SIZE - 1, '0') + "1")},
      // Above the 32-bit range: 2^32 keeps its low 32 bits (all zero) under the default size.
      {"'d4294967296", true, quoted_bits(std::string(32, '0'))},
      {"33'd4294967296", true, quoted_bits("1" + std::string(32, '0'))},
      {"-'d4294967296", false, ""},
      // Past 64 bits the value saturates at 2^63 - 1, on every host.
      {"64'd18446744073709551615", true, quoted_bits("0" + std::string(63, '1'))},
      {"64'd99999999999999999999999", true, quoted_bits("0" + std::string(63, '1'))},
      {"'d99999999999999999999999", true, quoted_bits(std::string(32, '1'))},
  };
  for (const CONVERT_CASE& c : cases) {
    std::string result = "stale";
    EXPECT_EQ(vyr_parameter_convert_number(c.text, &result), c.ok) << c.text;
    EXPECT_EQ(result, c.result) << c.text;
  }
}

// Converting a stored value again must not change it. 8'hF0 becomes B"11110000", which stage 1
// accepts and writes back the same. 'hzX becomes B"ZZZZ----", which stage 1 refuses because of the
// Z, and stage 3 keeps it.
TEST(ParamConvertNumber, ResultsConvertAgainToThemselves) {
  for (const char* text : {"42", "0", "b\"10x1\"", "x\"ff\"", "q\"17\"", "8'hF0", "'hzX", "-8'd5",
                           "'d5", "-5", "17", "B\"01ZL\"", "D\"+7\"", "4'b1_0"}) {
    std::string once, twice;
    // A failure here ends the test, because the second conversion needs the first result as its
    // input.
    ASSERT_TRUE(vyr_parameter_convert_number(text, &once)) << text;
    EXPECT_TRUE(vyr_parameter_convert_number(once, &twice)) << text;
    EXPECT_EQ(once, twice) << text;
  }
}

// A missing result pointer is a caller's error even when the text is valid, for the whole
// conversion as for a single stage.
TEST(ParamConvertNumber, MissingResultAndEmptyStoredTextAreInternalErrors) {
  EXPECT_INTERNAL_ERROR(vyr_parameter_convert_number("42", nullptr), "result != NULL");
  EXPECT_INTERNAL_ERROR(vyr_parameter_convert_sized_literal("42", nullptr), "result != NULL");
  std::string result;
  // Stage 3 requires text that is not empty. The whole conversion answers false for an empty
  // string, so it must not hand one on to this stage.
  EXPECT_INTERNAL_ERROR(vyr_parameter_convert_stored_literal("", &result), "orig_length != 0");
}
