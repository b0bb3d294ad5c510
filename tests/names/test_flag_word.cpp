// The flag word of names, the kind and selector text tables, and the entity-display mode.
#include <gtest/gtest.h>

#include <string>

#include "vyr_inst_name_sys.h"
#include "vyr_test_support.h"

namespace {

typedef VYR_INSTANCE_NAME_FLAG FLAG;

// The text table is one longer than the word has bits: index 0 is the text for an empty word, so
// bit n sits at n + 1. GROUP is bit 9, mask 0x200, index 10.
TEST(NameFlagWord, EveryBitHasItsNameAtItsIndexPlusOne) {
  static const char* const names[32] = {"USER_ENTERED",
                                        "COMPILER_DISCOVERED",
                                        "INPUT",
                                        "OUTPUT",
                                        "BIDIR",
                                        "MEMORY",
                                        "REG",
                                        "COMB",
                                        "FROM_SOURCE",
                                        "GROUP",
                                        "MACHINE",
                                        "BURIED",
                                        "PRE_SYNTHESIS",
                                        "POST_FITTING",
                                        "COMPILER_GENERATED",
                                        "USER_GROUP",
                                        "USER_TYPE",
                                        "ACTION_POINT_ROOT",
                                        "INTEGER",
                                        "KEEP_TILL_SYNTH_END",
                                        "FOUR_LEVEL",
                                        "NINE_LEVEL",
                                        "ENUM",
                                        "IP_CLOAKED",
                                        "TIME",
                                        "CLOAKED",
                                        "LCELL",
                                        "PTERM",
                                        "POST_SYNTHESIS",
                                        "VISITED",
                                        "DESTROY",
                                        "WUX_TAPPABLE"};
  EXPECT_STREQ("EMPTY_FLAG", FLAG::m_flag_strings[0]);
  for (int bit = 0; bit < 32; ++bit) {
    // The shift must be unsigned, since bit 31 does not fit a signed int.
    uint32_t mask = 1u << bit;
    EXPECT_STREQ(names[bit], FLAG::m_flag_strings[bit + 1]) << bit;
    EXPECT_STREQ(names[bit], FLAG::get_string(mask)) << bit;
    EXPECT_EQ(names[bit], FLAG(mask).get_flag_text()) << bit;
  }
  // The loop checks texts by position; these two lines tie the enumerators themselves to bits 29
  // and 30.
  EXPECT_EQ(0x20000000u, uint32_t(FLAG::VISITED));
  EXPECT_EQ(0x40000000u, uint32_t(FLAG::DESTROY));
}

TEST(NameFlagWord, TextListsSetBitsLowestFirstAndStringTakesTheBitLength) {
  EXPECT_EQ("", FLAG().get_flag_text());
  EXPECT_STREQ("EMPTY_FLAG", FLAG::get_string(0u));
  // 0x80000081 has bits 0, 7 and 31 set, so the text names them in that order, joined by a comma
  // and a space.
  EXPECT_EQ("USER_ENTERED, COMB, WUX_TAPPABLE", FLAG(0x80000081u).get_flag_text());
  // The old content shows that the pointer form replaces the string and does not append to it.
  std::string text = "stale";
  FLAG(0x200u).get_flag_text(&text);
  EXPECT_EQ("GROUP", text);
  // The highest bit decides.
  EXPECT_STREQ("COMPILER_DISCOVERED", FLAG::get_string(0x3u));
  // 0x300 has bits 8 and 9 set. Its bit length is 10, and index 10 holds GROUP; FROM_SOURCE at
  // index 9 is not mentioned. A zero word has length 0 and so gets EMPTY_FLAG.
  EXPECT_STREQ("GROUP", FLAG::get_string(FLAG(0x300u)));
}

// Each row compares the whole word, so a bit wrongly kept or lost fails as well. Switching a kind
// on replaces the rival kinds and directions and adds BURIED; switching it off drops its own bit
// and leaves BURIED. Unrelated bits such as USER_ENTERED and GROUP survive.
TEST(NameFlagWord, ExclusiveSettersClearTheirMasksAndSetTheirBits) {
  struct ROW {
    const char* what;
    uint32_t start;
    // The lambdas capture nothing, so they convert to plain function pointers.
    void (*apply)(FLAG&);
    uint32_t expected;
  } rows[] = {
      {"comb on INPUT|REG", FLAG::INPUT | FLAG::REG, [](FLAG& f) { f.set_combinatorial(true); },
       FLAG::COMB | FLAG::BURIED},
      {"comb off", FLAG::COMB | FLAG::BURIED, [](FLAG& f) { f.set_combinatorial(false); },
       FLAG::BURIED},
      {"reg on COMB|OUTPUT|USER_ENTERED", FLAG::COMB | FLAG::OUTPUT | FLAG::USER_ENTERED,
       [](FLAG& f) { f.set_registered(true); }, FLAG::REG | FLAG::BURIED | FLAG::USER_ENTERED},
      {"input on OUTPUT|BURIED|MACHINE", FLAG::OUTPUT | FLAG::BURIED | FLAG::MACHINE,
       [](FLAG& f) { f.set_input_pin(true); }, FLAG::INPUT},
      {"output on INPUT|GROUP", FLAG::INPUT | FLAG::GROUP, [](FLAG& f) { f.set_output_pin(true); },
       FLAG::OUTPUT | FLAG::GROUP},
      {"bidir off", FLAG::BIDIR | FLAG::INPUT, [](FLAG& f) { f.set_bidir_pin(false); },
       FLAG::INPUT},
      {"type on REG", FLAG::REG | FLAG::INPUT, [](FLAG& f) { f.set_type(FLAG::MEMORY, true); },
       FLAG::MEMORY | FLAG::BURIED},
      {"type off", FLAG::MEMORY | FLAG::BURIED, [](FLAG& f) { f.set_type(FLAG::MEMORY, false); },
       FLAG::BURIED},
      {"switch on", 0, [](FLAG& f) { f.switch_flag(FLAG::VISITED, true); }, FLAG::VISITED},
      {"switch off", FLAG::VISITED | FLAG::REG,
       [](FLAG& f) { f.switch_flag(FLAG::VISITED, false); }, FLAG::REG},
  };
  for (const ROW& row : rows) {
    FLAG flag(row.start);
    row.apply(flag);
    EXPECT_EQ(row.expected, flag.m_flag) << row.what;
  }
}

TEST(NameFlagWord, TestsValidityAndBurial) {
  // A zero mask asks whether the word is empty. For other masks one shared bit is enough, as REG
  // against REG|COMB shows.
  EXPECT_TRUE(FLAG().test_flag(0u));
  EXPECT_FALSE(FLAG().test_flag(FLAG::REG));
  EXPECT_TRUE(FLAG(FLAG::REG).test_flag(FLAG::REG | FLAG::COMB));
  // One direction may stand beside one kind of logic; two directions, or REG with COMB, contradict
  // each other.
  EXPECT_TRUE(FLAG(FLAG::INPUT | FLAG::REG).is_valid());
  EXPECT_FALSE(FLAG(FLAG::INPUT | FLAG::OUTPUT).is_valid());
  EXPECT_FALSE(FLAG(FLAG::REG | FLAG::COMB).is_valid());
  // Each of these bits alone makes a name buried, even without the BURIED bit.
  for (uint32_t bit : {FLAG::MEMORY, FLAG::REG, FLAG::COMB, FLAG::MACHINE, FLAG::BURIED})
    EXPECT_TRUE(FLAG(bit).is_burried()) << bit;
  EXPECT_FALSE(FLAG(FLAG::INPUT | FLAG::GROUP).is_burried());
}

TEST(NameTextTables, KindsAndSelectorsKeepTheirWords) {
  const char* kinds[] = {"INVALID", "GROUP", "NORMAL", "AP_INST", "MEMBER", "SYNTHESIZED", "MAX"};
  // The bound includes INAME_MAX because the end marker has a text too. The local list must grow
  // with the enum, or this loop would read past its end.
  for (uint32_t i = 0; i <= INAME_MAX; ++i) EXPECT_STREQ(kinds[i], VYR_INAME_TYPE_STRINGS[i]);
  EXPECT_STREQ("INT_PARENT_ID", VYR_INAME_UINT_DATA_MEMBER_STRINGS[INT_PARENT_ID]);
  EXPECT_STREQ("UINT_MAX", VYR_INAME_UINT_DATA_MEMBER_STRINGS[INAME_UINT_MAX]);
}

TEST(EntityDisplay, ModeZeroShowsOneHidesOthersFollowTheDefault) {
  // The mode and the default flag are globals, so this test expects to find their starting values.
  EXPECT_EQ(VYR_SHOW_ENTITY_BY_DEFAULT, vyr_get_show_entity_mode());
  EXPECT_TRUE(vyr_get_show_entity_in_hpath());
  vyr_set_show_entity_mode(VYR_HIDE_ENTITY_NAME);
  EXPECT_FALSE(vyr_get_show_entity_in_hpath());
  vyr_set_show_entity_mode(VYR_SHOW_ENTITY_NAME);
  // With the default now off, the explicit show mode must still win.
  vyr_show_entity_default_flag = false;
  EXPECT_TRUE(vyr_get_show_entity_in_hpath());
  // A value outside the named modes is treated like the default mode, so it answers false while
  // the default flag is off.
  vyr_set_show_entity_mode(static_cast<VYR_SHOW_ENTITY_NAME_MODE>(7));
  EXPECT_FALSE(vyr_get_show_entity_in_hpath());
  // Both globals outlive the test and are put back for whatever runs next in the process.
  vyr_show_entity_default_flag = true;
  vyr_set_show_entity_mode(VYR_SHOW_ENTITY_BY_DEFAULT);
}

}  // namespace
