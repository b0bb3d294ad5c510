// Identifiers, the identifier bank and the identifier splitter.
#include <gtest/gtest.h>

#include <string>

#include "vyr_identifier_sys.h"
#include "vyr_test_support.h"

// Checks identifiers that own a copy of their text, a bank that hands out one shared identifier
// per text, and a splitter that takes bus members and synthesized names apart. Identifier and bank
// tests compare addresses as well as texts, because sharing, reuse and separate copies show in
// nothing else. Splitter tests pass one info object through successive splits, so a result must
// replace what the previous one left. Which getters of that info may be called depends on the type
// the split arrived at: expect_split keeps to the permitted ones, and the last test calls the
// others and expects internal errors.
TEST(Identifier, BufferIsReusedOnlyForTextsThatFit) {
  VYR_IDENTIFIER id;
  EXPECT_TRUE(id.empty());
  EXPECT_STREQ("", id.c_str());
  id.set_string("abcde");
  // Kept for its address alone: once the longer text below has replaced the buffer, nothing may be
  // read through this pointer.
  const char* buffer = id.c_str();
  id.set_string("xyz");
  EXPECT_EQ(buffer, id.c_str());
  EXPECT_STREQ("xyz", id.get_string());
  EXPECT_EQ(3u, id.size());
  // Nine characters do not fit the room made for the five of "abcde", so the address has to change
  // here, while the three of "xyz" left it alone.
  id.set_string("123456789");
  EXPECT_NE(buffer, id.c_str());
  EXPECT_STREQ("123456789", id.c_str());
  // A null source gives the empty text whatever the size says; the 4 must not lead to a read.
  id.set_string_with_size(nullptr, 4);
  EXPECT_TRUE(id.empty());
  // A text goes in first so that the call with size 0 is seen to clear it, not merely to leave an
  // empty identifier empty.
  id.set_string("a");
  id.set_string_with_size("abc", 0);
  EXPECT_TRUE(id.empty());
  EXPECT_EQ(0u, id.size());
  id.set_string_with_size("abcdef", 2);
  EXPECT_STREQ("ab", id.c_str());
}

// The sources here point into the identifier's own buffer, so an assignment that released or
// overwrote the buffer before copying would lose the text it is still reading.
TEST(Identifier, OwnTextAsSourceAndCopies) {
  VYR_IDENTIFIER id("hello world");
  id = id.c_str() + 6;  // fits: copied within the buffer
  EXPECT_STREQ("world", id.c_str());
  // Source and destination start at the same address; cutting "world" to three characters leaves
  // "wor".
  id.set_string_with_size(id.c_str(), 3);
  EXPECT_STREQ("wor", id.c_str());
  VYR_IDENTIFIER shorter("ab");
  // Here the size equals the length already stored, so the text must come through unchanged.
  shorter.set_string_with_size(shorter.c_str(), 2);
  EXPECT_STREQ("ab", shorter.c_str());
  id = id;
  EXPECT_STREQ("wor", id.c_str());

  VYR_IDENTIFIER empty;
  VYR_IDENTIFIER copy(empty);
  EXPECT_TRUE(copy.empty());
  VYR_IDENTIFIER other(std::string("text"));
  copy = other;
  EXPECT_STREQ("text", copy.c_str());
  // Equal texts at different addresses: the assignment copied the text and did not share the
  // buffer.
  EXPECT_NE(other.c_str(), copy.c_str());
  // The cast gives the null a type, which selects the C-string form among the overloads.
  copy = static_cast<const char*>(nullptr);
  EXPECT_TRUE(copy.empty());
  VYR_IDENTIFIER from_null(static_cast<const char*>(nullptr));
  EXPECT_TRUE(from_null.empty());

  // The stale text proves that the result is overwritten even when the identifier has never held a
  // text.
  std::string out = "stale";
  empty.get_string_str(&out);
  EXPECT_EQ("", out);
  other.get_string_str(&out);
  EXPECT_EQ("text", out);
  VYR_STRING tracked;
  other.get_string_str(&tracked);
  EXPECT_EQ("text", std::string(tracked.c_str()));
  // The result may be a std::string or a VYR_STRING, so a null result has to be cast to one of
  // them.
  EXPECT_INTERNAL_ERROR(other.get_string_str(static_cast<std::string*>(nullptr)), "result != 0");
  other.clear();
  EXPECT_TRUE(other.empty());
}

// An identifier never given a text and one given "" must be equal in each form of comparison.
// Otherwise a prefix orders before the longer text, so the order is "a", "ab", "b".
TEST(Identifier, ComparisonsTreatNullAsEmpty) {
  VYR_IDENTIFIER none, empty(""), a("a"), b("b"), ab("ab");
  EXPECT_EQ(0, none.compare(empty));
  EXPECT_TRUE(none == empty);
  EXPECT_LT(a.compare(b), 0);
  EXPECT_GT(ab.compare(a), 0);
  EXPECT_TRUE(a < ab);
  EXPECT_FALSE(ab < a);
  EXPECT_EQ(0, a.compare(std::string("a")));
  EXPECT_LT(a.compare(std::string("ab")), 0);
  EXPECT_GT(b.compare(std::string("ab")), 0);
  EXPECT_EQ(0, none.compare(std::string()));
  EXPECT_EQ(0, none.compare_string(nullptr));
  EXPECT_GT(a.compare_string(""), 0);
  EXPECT_TRUE(a.can_release());
}

TEST(Identifier, TextIsTrackedUnderTheLibraryCategory) {
  MEM_TOTALS before = mem_get_totals(vyr_mem_category());
  {
    VYR_IDENTIFIER id("a text of some length");
    // The text has 21 characters and its terminator makes 22 bytes. Measuring against the totals
    // taken before keeps memory held elsewhere in the category out of the result.
    EXPECT_EQ(before.live_bytes + 22, mem_get_totals(vyr_mem_category()).live_bytes);
  }
  EXPECT_EQ(before.live_bytes, mem_get_totals(vyr_mem_category()).live_bytes);
}

TEST(IdentifierBank, BorrowSharesOneCopyPerText) {
  VYR_BANK_OF_IDENTIFIERS bank;
  VYR_IDENTIFIER* abc = bank.borrow_identifier("abc");
  EXPECT_EQ(abc, bank.borrow_identifier("abc"));
  VYR_IDENTIFIER* axy = bank.borrow_identifier("axy");
  EXPECT_NE(abc, axy);
  EXPECT_STREQ("axy", axy->c_str());
  EXPECT_EQ(2u, bank.size());

  VYR_IDENTIFIER stranger("zzz");
  EXPECT_FALSE(bank.return_identifier(&stranger));
  EXPECT_FALSE(bank.return_identifier(nullptr));
  VYR_IDENTIFIER same("abc");  // equal text is enough
  EXPECT_TRUE(bank.return_identifier(&same));
  // "abc" was borrowed twice and returned once, yet it is gone: the bank does not count borrows.
  // The pointer abc must not be used after this return.
  EXPECT_EQ(1u, bank.size());

  // The copy has identifiers of its own, so "axy" lives at another address there and adding "new"
  // to the copy leaves the source at one entry.
  VYR_BANK_OF_IDENTIFIERS copy(bank);
  EXPECT_NE(axy, copy.borrow_identifier("axy"));
  copy.borrow_identifier("new");
  EXPECT_EQ(1u, bank.size());
  bank = copy;
  EXPECT_EQ(2u, bank.size());
  // Null is borrowed as the empty text, so the caller still gets an identifier it can read.
  EXPECT_STREQ("", bank.borrow_identifier(nullptr)->c_str());
}

namespace {

// One split and its expected outcome. Fields that the type gives no meaning to hold 0 or "" and
// are not compared.
struct SPLIT_CASE {
  const char* text;
  VYR_IDENTIFIER_SPLIT_INFO::TYPE type;
  const char* bus;  // bus name, or base of a synthesized name
  // The indices in text order: "abc[3][12]" has first 3 and second 12.
  int32_t first;
  int32_t second;
  const char* suffix;
};

// Chooses the getters by the expected type, not by the one found, so after a type mismatch a
// getter may report an internal error on top of the failed check.
void expect_split(const VYR_IDENTIFIER_SPLIT_INFO& info, const SPLIT_CASE& c) {
  typedef VYR_IDENTIFIER_SPLIT_INFO I;
  EXPECT_EQ(c.type, info.get_type());
  switch (c.type) {
    case I::MEMBER_2D:
    // A two-index name has the bus and first index of a one-index name as well, so after its
    // second index it falls through to those checks.
    case I::SYN_FROM_MEMBER_2D: EXPECT_EQ(c.second, info.get_index_2d()); [[fallthrough]];
    case I::MEMBER_1D:
    case I::SYN_FROM_MEMBER_1D:
      EXPECT_STREQ(c.bus, info.get_bus());
      EXPECT_EQ(c.first, info.get_index_1d());
      break;
    case I::SYNTHESIZED: EXPECT_STREQ(c.bus, info.get_syn_from()); break;
    default: break;
  }
  // Relies on the enum order: SYNTHESIZED and the two SYN_FROM types must stand at or above
  // SYNTHESIZED, and the types without a suffix below it.
  if (c.type >= I::SYNTHESIZED) {
    EXPECT_STREQ(c.suffix, info.get_syn_id());
  }
}

}  // namespace

// The splitter's end states over every form, including escaped names and the forms that
// must be refused.
TEST(IdentifierSplitter, FormsAndRefusals) {
  typedef VYR_IDENTIFIER_SPLIT_INFO I;
  // An empty index counts as 0 and leading zeros are dropped, so "a[007]" gives 7. The suffix
  // rules differ: after a plain name it may hold anything, while after a member just its first
  // character is free, so "a[1]~[" passes and "abc[3]~a[1]" does not.
  const SPLIT_CASE cases[] = {
      {"abc", I::NORMAL_IDENTIFIER, "", 0, 0, ""},
      {"abc[3]", I::MEMBER_1D, "abc", 3, 0, ""},
      {"abc[3][12]", I::MEMBER_2D, "abc", 3, 12, ""},
      {"abc~x", I::SYNTHESIZED, "abc", 0, 0, "x"},
      {"abc[3]~x", I::SYN_FROM_MEMBER_1D, "abc", 3, 0, "x"},
      {"abc[1][2]~x", I::SYN_FROM_MEMBER_2D, "abc", 1, 2, "x"},
      {"a[]", I::MEMBER_1D, "a", 0, 0, ""},
      {"a[007]", I::MEMBER_1D, "a", 7, 0, ""},
      {"a~b[1]|c", I::SYNTHESIZED, "a", 0, 0, "b[1]|c"},  // anything after name~
      {"a[1]~[", I::SYN_FROM_MEMBER_1D, "a", 1, 0, "["},  // the suffix's first character
      {"a[2147483647]", I::MEMBER_1D, "a", 2147483647, 0, ""},
      // The first character is never examined; escaped names take no special form.
      {"[abc", I::NORMAL_IDENTIFIER, "", 0, 0, ""},
      {"~x", I::NORMAL_IDENTIFIER, "", 0, 0, ""},
      {"]", I::NORMAL_IDENTIFIER, "", 0, 0, ""},
      {"\\esc", I::NORMAL_IDENTIFIER, "", 0, 0, ""},
      {"\\esc[4]", I::MEMBER_1D, "\\esc", 4, 0, ""},
      {"\\esc[4]~s", I::SYN_FROM_MEMBER_1D, "\\esc", 4, 0, "s"},
      {"\\e~s", I::SYNTHESIZED, "\\e", 0, 0, "s"},
      // Refused.
      {"", I::INVALID, "", 0, 0, ""},
      {"abc[", I::INVALID, "", 0, 0, ""},
      {"abc[3", I::INVALID, "", 0, 0, ""},
      {"abc[3]x", I::INVALID, "", 0, 0, ""},
      {"abc]x", I::INVALID, "", 0, 0, ""},
      {"a|b", I::INVALID, "", 0, 0, ""},
      {"abc~", I::INVALID, "", 0, 0, ""},
      {"abc[3]~", I::INVALID, "", 0, 0, ""},
      {"abc[1][2]~", I::INVALID, "", 0, 0, ""},
      {"abc[3]~a[1]", I::INVALID, "", 0, 0, ""},
      {"abc[1][2]~a]", I::INVALID, "", 0, 0, ""},
      {"abc[1][2]x", I::INVALID, "", 0, 0, ""},
      {"abc[1][2][3]", I::INVALID, "", 0, 0, ""},
      {"a[-1]", I::INVALID, "", 0, 0, ""},
      {"a[1 ]", I::INVALID, "", 0, 0, ""},
      {"\\e|x", I::INVALID, "", 0, 0, ""},
      // Indices beyond the 32-bit range are refused.
      {"a[2147483648]", I::INVALID, "", 0, 0, ""},
      {"a[1][99999999999999999999999999]", I::INVALID, "", 0, 0, ""},
  };
  VYR_IDENTIFIER_SPLITTER splitter;
  VYR_IDENTIFIER_SPLIT_INFO info;  // reused across splits
  for (const SPLIT_CASE& c : cases) {
    SCOPED_TRACE(c.text);
    // The return value, the type and is_valid() must tell the same story for each row.
    EXPECT_EQ(c.type != I::INVALID, splitter.split(c.text, &info));
    expect_split(info, c);
    EXPECT_EQ(c.type != I::INVALID, info.is_valid());
  }
  EXPECT_FALSE(splitter.split(static_cast<const char*>(nullptr), &info));
}

TEST(IdentifierSplitter, ReusedInfoStartsAfresh) {
  VYR_IDENTIFIER_SPLITTER splitter;
  VYR_IDENTIFIER_SPLIT_INFO info;
  // Fills the bus, both indices and the suffix, so a part left over from this split could show up
  // in the next ones.
  ASSERT_TRUE(splitter.split("a[1][2]~x", &info));
  ASSERT_TRUE(splitter.split("c[3]", &info));
  EXPECT_EQ(3, info.get_index_1d());
  EXPECT_STREQ("c", info.get_bus());
  ASSERT_TRUE(splitter.split("d[4][5]", &info));
  EXPECT_EQ(5, info.get_index_2d());
  // The info still holds a valid two-index result here; a refused split has to replace its type,
  // not leave it standing.
  EXPECT_FALSE(splitter.split("e[", &info));
  EXPECT_EQ(VYR_IDENTIFIER_SPLIT_INFO::INVALID, info.get_type());
}

TEST(IdentifierSplitter, LongNamesAndSuffixesAreKeptWhole) {
  VYR_IDENTIFIER_SPLITTER splitter;
  VYR_IDENTIFIER_SPLIT_INFO info;
  // A fixed buffer shorter than these 1500 characters, or than the 5000 of the suffix below, would
  // cut the text and fail the comparison.
  std::string bus(1500, 'b');
  ASSERT_TRUE(splitter.split(bus + "[7]", &info));
  EXPECT_EQ(bus, info.get_bus());
  std::string suffix(5000, 's');
  ASSERT_TRUE(splitter.split("n[1][2]~" + suffix, &info));
  EXPECT_EQ(suffix, info.get_syn_id());
  ASSERT_TRUE(splitter.split(bus + "~" + suffix, &info));
  EXPECT_EQ(bus, info.get_syn_from());
  EXPECT_EQ(suffix, info.get_syn_id());
}

TEST(IdentifierSplitter, GettersOutsideTheirTypes) {
  // Expected for a plain name and again for "abc~s", whose base is read through get_syn_from() and
  // not through get_bus().
  const char* bus_condition =
      "VYR_IDENTIFIER_SPLIT_INFO::MEMBER_1D == m_type || "
      "VYR_IDENTIFIER_SPLIT_INFO::MEMBER_2D == m_type || "
      "VYR_IDENTIFIER_SPLIT_INFO::SYN_FROM_MEMBER_1D == m_type || "
      "VYR_IDENTIFIER_SPLIT_INFO::SYN_FROM_MEMBER_2D == m_type";
  VYR_IDENTIFIER_SPLITTER splitter;
  VYR_IDENTIFIER_SPLIT_INFO info;
  ASSERT_TRUE(splitter.split("abc", &info));
  EXPECT_INTERNAL_ERROR(info.get_bus(), bus_condition);
  EXPECT_INTERNAL_ERROR(info.get_index_1d(),
                        "MEMBER_1D == m_type || MEMBER_2D == m_type || SYN_FROM_MEMBER_1D == "
                        "m_type || SYN_FROM_MEMBER_2D == m_type");
  EXPECT_INTERNAL_ERROR(info.get_syn_id(),
                        "SYNTHESIZED == m_type || SYN_FROM_MEMBER_1D == m_type || "
                        "SYN_FROM_MEMBER_2D == m_type");
  // A one-index member has a bus and a first index, but neither a second index nor a synthesized
  // base.
  ASSERT_TRUE(splitter.split("abc[1]", &info));
  EXPECT_INTERNAL_ERROR(info.get_index_2d(), "MEMBER_2D == m_type || SYN_FROM_MEMBER_2D == m_type");
  EXPECT_INTERNAL_ERROR(info.get_syn_from(), "VYR_IDENTIFIER_SPLIT_INFO::SYNTHESIZED== m_type");
  ASSERT_TRUE(splitter.split("abc~s", &info));
  EXPECT_INTERNAL_ERROR(info.get_bus(), bus_condition);
}
