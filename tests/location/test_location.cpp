// Location texts: kinds and their names, the parser, the two writers, the region grammar,
// the display path on texts that the writers cannot write, and the stored form.
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "pyr_settings/pyr_settings.h"
#include "vyr_location_samples.h"
#include "vyr_location_sys.h"
#include "vyr_test_support.h"

namespace {

typedef VYR_LOCATION_OPTION LOC;

// The cast has no range check, which lets tests build numbers outside the valid kinds, such as 107
// and -1, and reach the range checks of the functions they call.
LOC::LOCATION_TYPE kind(int n) { return static_cast<LOC::LOCATION_TYPE>(n); }

// Each call starts from a new location, so nothing from an earlier parse can leak in. Tests of
// reuse call create_parsed_location on an existing object instead.
VYR_PARSED_LOCATION parse(const char* text) {
  VYR_PARSED_LOCATION l;
  LOC::create_parsed_location(text, &l);
  return l;
}

// The output starts as "stale" so that a writer that appends to it, or leaves it untouched, fails
// the comparison. The next two helpers do the same.
std::string asgn_of(const VYR_PARSED_LOCATION& l) {
  VYR_STRING out = "stale";
  LOC::create_asgn_string(out, l);
  return std::string(out.c_str());
}

std::string ui_of(const VYR_PARSED_LOCATION& l) {
  VYR_STRING out = "stale";
  LOC::create_ui_string(out, l);
  return std::string(out.c_str());
}

// Goes from text to display text in one call, while ui_of needs a parsed location. The two part
// ways when a field breaks a writer's rule: "LAB_A0" comes back unchanged here, but ui_of reports
// an internal error.
std::string asgn_to_ui(const char* text) {
  VYR_STRING out = "stale";
  LOC::asgn_to_ui_string(text, out);
  return std::string(out.c_str());
}

std::string name_of(int n) {
  VYR_STRING out;
  LOC::type_to_string(out, kind(n));
  return out.c_str();
}

}  // namespace

TEST(LocationKinds, IteratorWalksEveryKindOnceAndTheEndCannotBeRead) {
  std::vector<int> seen;
  for (auto it = LOC::LOCATION_TYPE_BEGIN; it != LOC::LOCATION_TYPE_END; ++it) seen.push_back(*it);
  ASSERT_EQ(seen.size(), 107u);
  for (int i = 0; i < 107; ++i) EXPECT_EQ(seen[i], i);
  // The end iterator is only a position to compare with. Reading it is an internal error, so a
  // loop has to test for the end before it dereferences.
  EXPECT_INTERNAL_ERROR(*LOC::LOCATION_TYPE_END, "Cannot dereference an end enum iterator");
}

TEST(LocationKinds, EveryKindParsesAndPrintsBackInBothForms) {
  std::vector<KIND_CASE> cases = kind_cases();
  std::set<int> covered;
  for (const KIND_CASE& c : cases) {
    SCOPED_TRACE(c.asgn);
    covered.insert(c.kind);
    VYR_PARSED_LOCATION l = parse(c.asgn.c_str());
    EXPECT_EQ(l.type, c.kind);
    EXPECT_EQ(asgn_of(l), c.asgn);
    EXPECT_EQ(ui_of(l), c.ui);
    EXPECT_EQ(asgn_to_ui(c.asgn.c_str()), c.ui);
    // value_is_ok has to agree with the parser: it is false just for the samples that parse as
    // kind 0.
    EXPECT_EQ(LOC::value_is_ok(c.asgn.c_str()), c.kind != 0);
  }
  // Kind 30 shares its name with kind 20: it writes like it and reads back as kind 20.
  VYR_PARSED_LOCATION alias = parse("HAJ_B3");
  // The type is set by hand because the parser turns this name into kind 20, so parsing cannot
  // produce the alias.
  alias.type = LOC::HAJ_ALIAS;
  EXPECT_EQ(asgn_of(alias), "HAJ_B3");
  EXPECT_EQ(ui_of(alias), "HAJ_B3");
  covered.insert(30);
  // A set counts a kind once however many samples it has. With 30 added by hand, the samples must
  // supply the other 106 kinds, so a new kind without a sample is noticed here once the expected
  // count is raised.
  EXPECT_EQ(covered.size(), 107u);
}

TEST(LocationKinds, NameTablesAndTheSixteenDisplayExceptions) {
  const std::vector<std::pair<int, std::string>> exceptions = {
      {4, "Column"},
      {5, "QEZ Column"},
      {6, "HAJ Row"},
      {7, "HAJ Column"},
      {9, "VastoLAB Row"},
      {10, "VastoLAB Column"},
      {11, "VastoLAB Row Half"},
      {12, "VastoLAB Column Half"},
      {37, "Custom Region"},
      {38, "Fast Region"},
      {45, "Any VastoLAB Row"},
      {46, "Any VastoLAB Column"},
      {47, "Any Fast Region"},
      {48, "Any Row"},
      {49, "Any Column"},
      {106, "Anywhere on Device"},
  };
  std::vector<std::pair<int, std::string>> differing;
  // Differences are collected in rising kind order and compared in order, so the exceptions table
  // must stay sorted by kind. A kind whose display name starts to differ from its assignment name
  // needs a row there.
  for (int k = 0; k <= 106; ++k) {
    VYR_STRING asgn, ui;
    LOC::type_to_string(asgn, kind(k));
    LOC::type_to_ui_string(ui, kind(k));
    if (asgn != ui) differing.push_back({k, ui.c_str()});
  }
  EXPECT_EQ(differing, exceptions);
  EXPECT_EQ(name_of(0), "Illegal");
  EXPECT_EQ(name_of(22), "_ELA");
  EXPECT_EQ(name_of(30), "HAJ");
  EXPECT_EQ(name_of(106), "Anywhere_on_Device");
  // Kind names read back without regard to case; display names are not kind names.
  EXPECT_EQ(LOC::string_to_type("illegal"), 0);
  // "Col" is the assignment name of kind 4 and "Column" its display name, so only the first is
  // found. A name that is not found, the empty string included, gives kind 0 and no error.
  EXPECT_EQ(LOC::string_to_type("Col"), 4);
  EXPECT_EQ(LOC::string_to_type("cOL"), 4);
  EXPECT_EQ(LOC::string_to_type("Column"), 0);
  EXPECT_EQ(LOC::string_to_type("HAJ"), 20);
  EXPECT_EQ(LOC::string_to_type(""), 0);
  EXPECT_EQ(LOC::string_to_type("Anywhere_on_device"), 106);
  // Fast regions display their half and number.
  const char* fast[] = {"Top Fast Region 1", "Bottom Fast Region 1", "Top Fast Region 2",
                        "Bottom Fast Region 2"};
  // The index carries both parts: even is top, odd is bottom, and the number is index / 2 + 1.
  // Index 3 therefore reads as Bottom with number 3 / 2 + 1 = 2.
  for (int i = 0; i < 4; ++i) {
    VYR_PARSED_LOCATION l;
    l.type = LOC::FAST_REGION;
    l.index = i;
    EXPECT_EQ(ui_of(l), fast[i]);
  }
}

TEST(LocationParser, FieldsOfTheDocumentedForms) {
  struct CASE {
    const char* text;
    // Numbers and letters counted from 1 are stored from 0, and -1 marks a field the text does not
    // give: lc3_b12 becomes index 2, row 1, col 11. X, Y and N values are stored as written, so
    // LC_X1_Y2_N3 keeps index 3, as Pad_5 keeps 5. Text order is not field order: in XIN_1_2_3 the
    // 1 goes to gol_col as 0, the 2 to col as 1 and the 3 to index as 2.
    int type, index, row, col, gol_row, gol_col, x, y;
    // Kind 14 raises its name to upper case, so ab7 is stored as AB7. Kind 22 keeps the case and
    // stops at the first blank, so "ab cd" is stored as "ab".
    const char* pin;
  } cases[] = {
      {"lc3_b12", 1, 2, 1, 11, -1, -1, -1, -1, ""},
      {"LC3_4_C5", 1, 2, -1, 3, 2, 4, -1, -1, ""},
      {"LC7", 1, 6, -1, -1, -1, -1, -1, -1, ""},
      {"LC_X1_Y2_N3", 1, 3, -1, -1, -1, -1, 1, 2, ""},
      {"LC3_B12 trailing", 1, 2, 1, 11, -1, -1, -1, -1, ""},
      {"LC 3_ AB2", 1, 2, -1, -1, -1, -1, -1, -1, ""},  // letters take no blanks: {n} only
      {"LC -3", 1, -4, -1, -1, -1, -1, -1, -1, ""},     // signed numbers with blanks
      {"LCCOMB_X12_Y5_N3", 85, 3, -1, -1, -1, -1, 12, 5, ""},
      {"LCCOMB", 0, -1, -1, -1, -1, -1, -1, -1, ""},
      {"lccomb_x12_y5_n3", 0, -1, -1, -1, -1, -1, -1, -1, ""},
      {"Pin_ab7", 14, -1, -1, -1, -1, -1, -1, -1, "AB7"},
      {"Pin_", 14, -1, -1, -1, -1, -1, -1, -1, ""},
      {"Pin", 0, -1, -1, -1, -1, -1, -1, -1, ""},
      {"Pad_5", 13, 5, -1, -1, -1, -1, -1, -1, ""},
      {"PLL_REFCLK_2", 25, 2, -1, -1, -1, -1, -1, -1, ""},
      {"HAJ_B3", 20, -1, 1, 2, -1, -1, -1, -1, ""},
      {"VASTORAM_X1_Y2", 52, -1, -1, -1, -1, -1, 1, 2, ""},
      {"GOLM_X1_Y2", 52, -1, -1, -1, -1, -1, 1, 2, ""},
      {"PORTAADDRSTALL_X3_Y4", 74, -1, -1, -1, -1, -1, 3, 4, ""},
      {"PORTBADDRSTALL_X3_Y4", 75, -1, -1, -1, -1, -1, 3, 4, ""},
      {"XIN_1_2", 0, -1, -1, -1, -1, -1, -1, -1, ""},
      {"XIN_1_2_3", 31, 2, -1, 1, -1, 0, -1, -1, ""},
      {"EC3_B", 16, 2, 1, -1, -1, -1, -1, -1, ""},
      {"LAB_C", 2, 2, -1, -1, -1, -1, -1, -1, ""},
      {"LAB_X1_Y2", 2, -1, -1, -1, -1, -1, 1, 2, ""},
      {"QEZ_C", 19, -1, 2, -1, -1, -1, -1, -1, ""},
      {"QEZ_1_B2", 19, -1, -1, -1, -1, -1, -1, -1, ""},
      {"Col_3", 4, -1, -1, 2, -1, -1, -1, -1, ""},
      {"Section_X4_Y5_N6", 21, 6, -1, -1, -1, -1, 4, 5, ""},
      {"_ELA_2_ab cd", 22, 1, -1, -1, -1, -1, -1, -1, "ab"},
      {"_ELA_2", 22, 1, -1, -1, -1, -1, -1, -1, ""},
      {"FENTAR anything", 33, -1, -1, -1, -1, -1, -1, -1, ""},
      {"Anywhere_on_Device", 106, -1, -1, -1, -1, -1, -1, -1, ""},
      {"Row_1", 0, -1, -1, -1, -1, -1, -1, -1, ""},
      {"", 0, -1, -1, -1, -1, -1, -1, -1, ""},
      {"Nowhere", 0, -1, -1, -1, -1, -1, -1, -1, ""},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.text);
    VYR_PARSED_LOCATION l = parse(c.text);
    EXPECT_EQ(l.type, c.type);
    // A rejected text promises nothing beyond kind 0, so its other fields are not compared.
    if (c.type == 0) continue;
    EXPECT_EQ(l.index, c.index);
    EXPECT_EQ(l.row, c.row);
    EXPECT_EQ(l.col, c.col);
    EXPECT_EQ(l.gol_row, c.gol_row);
    EXPECT_EQ(l.gol_col, c.gol_col);
    EXPECT_EQ(l.x, c.x);
    EXPECT_EQ(l.y, c.y);
    EXPECT_EQ(std::string(l.pin_name.c_str()), c.pin);
  }
  // Writing adds back the one that parsing took off and uses upper case: index 2, row 1 and col 11
  // become 3, B and 12. Pad_5 is shifted in neither direction.
  EXPECT_EQ(asgn_of(parse("lc3_b12")), "LC3_B12");
  EXPECT_EQ(asgn_of(parse("Pin_")), "Pin_");
  EXPECT_EQ(asgn_of(parse("Pad_5")), "Pad_5");
  // Fields of an earlier parse never survive a later one, except the corner kinds.
  VYR_PARSED_LOCATION reused = parse("Pin_ab7");
  // The parser fills the caller's object in place, so it must itself clear what the text does not
  // mention. pin_name holds AB7 at this point, and LC3 has no pin.
  LOC::create_parsed_location("LC3", &reused);
  EXPECT_TRUE(reused.pin_name.empty());
  EXPECT_EQ(reused.index, 2);
  EXPECT_EQ(reused.x, -1);
}

TEST(LocationParser, NumbersSaturateAndWordsHaveNoLengthLimit) {
  EXPECT_EQ(asgn_of(parse("Pad_99999999999")), "Pad_2147483647");
  EXPECT_EQ(asgn_of(parse("SEXP-99999999999")), "SEXP-2147483647");
  // A number counted from 1 is held to the field's range after the one is taken off.
  EXPECT_EQ(parse("LC2147483648").index, 2147483647);
  // This number fits in 32 unsigned bits but not in a signed int. Cutting it down instead of
  // limiting it would give a negative index.
  EXPECT_EQ(parse("LC2888888888").index, 2147483647);
  EXPECT_EQ(parse("LCCOMB_X1_Y2_N2888888888").index, 2147483647);
  // Taking one off lands exactly on INT32_MIN, the lowest value the field can hold, so the limit
  // changes nothing here.
  EXPECT_EQ(parse("LC-2147483647").index, INT32_MIN);
  // A word of 300 characters would show a fixed-size buffer that cuts it short. The blank before
  // "rest" still ends the word.
  std::string word(300, 'w');
  VYR_PARSED_LOCATION l = parse(("_ELA_1_" + word + " rest").c_str());
  EXPECT_EQ(l.type, LOC::ELA_NAMED);
  EXPECT_EQ(std::string(l.pin_name.c_str()), word);
  EXPECT_EQ(asgn_of(l), "_ELA_1_" + word);
}

// Written back, a parsed location reads as the same kind with the same fields: where the
// kind's usual form would lose it, another form of the kind is written. Kinds 21 and 38 keep
// only their index.
TEST(LocationWriters, AssignmentFormReadsBackAsTheSameLocation) {
  // Negative coordinates are the hard cases, because -1 is also the value of a coordinate that was
  // not given: LC_X-1_Y2_N3 must still be written with its X and Y. A limited number is stable
  // too: LC2888888888 is stored as 2147483647, written with one added as 2147483648, and read back
  // as 2147483647. Section_X1_Y2_N3 is written as Section_4 because the short form counts from 1,
  // which again reads as index 3.
  const struct {
    const char* text;
    const char* written;
  } cases[] = {
      {"LCCOMB2_3_B4", "LCCOMB2_3_B4"},
      {"lcff1_1_a1", "LCFF1_1_A1"},
      {"LABCELL3_1_C2", "LABCELL3_1_C2"},
      {"FF_X-3_Y4_N5", "FF_X-3_Y4_N5"},
      {"OSKUCELL_X-1_Y-1_N0", "OSKUCELL_X-1_Y-1_N0"},
      {"LC_X-1_Y2_N3", "LC_X-1_Y2_N3"},
      {"PLL_X-4_Y1_N2", "PLL_X-4_Y1_N2"},
      {"CUSTOM_REGION_X1_Y-2_X3_Y4", "CUSTOM_REGION_X1_Y-2_X3_Y4"},
      {"CUSTOM_REGION_X1_Y2_X3_Y-4", "CUSTOM_REGION_X1_Y2_X3_Y-4"},
      {"LC2888888888", "LC2147483648"},
      // As they are written anyway.
      {"LCCOMB_X12_Y5_N3", "LCCOMB_X12_Y5_N3"},
      {"lc3_b12", "LC3_B12"},
      {"CUSTOM_REGION_X1_Y2_X3_Y4", "CUSTOM_REGION_X1_Y2_X3_Y4"},
      {"Section_X1_Y2_N2888888888", "Section_2147483648"},
      // Kinds 21 and 38 drop the coordinates, as they are meant to.
      {"Section_X1_Y2_N3", "Section_4"},
      {"Fast_Region_X1_Y2_N3", "Fast_Region_4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    VYR_PARSED_LOCATION l = parse(c.text);
    std::string written = asgn_of(l);
    EXPECT_EQ(written, c.written);
    // Comparing the text alone would not show a lost field, so the written form is parsed again
    // into a new location and the fields are compared.
    VYR_PARSED_LOCATION back = parse(written.c_str());
    EXPECT_EQ(back.type, l.type);
    if (l.type != LOC::SECTION && l.type != LOC::FAST_REGION) {
      EXPECT_EQ(std::vector<int>({back.index, back.row, back.col, back.gol_row, back.gol_col,
                                  back.row_1, back.col_1, back.x, back.y}),
                std::vector<int>(
                    {l.index, l.row, l.col, l.gol_row, l.gol_col, l.row_1, l.col_1, l.x, l.y}));
    }
  }
  // A kind 30 location still writes the name it shares with kind 20.
  VYR_PARSED_LOCATION alias = parse("HAJ_B3");
  alias.type = LOC::HAJ_ALIAS;
  EXPECT_EQ(asgn_of(alias), "HAJ_B3");
}

TEST(LocationRegion, TheGrammarFormsAndTheirWriters) {
  struct CASE {
    const char* text;
    // bl and tr are the corner kinds: 1 for LAB, 2 for HAJ, 3 for VastoLAB, 5 for QEZ, 6 for
    // coordinates, -1 for none. The first corner fills the plain fields and the second those
    // ending in _1, so LAB_2_B3 HAJ_4_C5 gives col 1, gol_row 1, gol_col 2, then col_1 3,
    // gol_row_1 2, gol_col_1 4. Coordinates reuse row and col for X and Y without taking one off:
    // X1_Y2 is row 1, col 2.
    int type, bl, tr, row, col, row_1, col_1, gol_row, gol_col, gol_row_1, gol_col_1;
    // The written form can differ from the input. A number that was left out is stored as -1 and
    // written with one added, so LAB_C becomes LAB_C0 and hajx_B2 becomes HAJ_0_B2. Extra blanks
    // and lower case also go.
    const char* asgn;
    // The display form changes only the leading name to "Custom Region". The coordinate form stays
    // the same in both writers.
    const char* ui;
  } cases[] = {
      // Two corners w_Ln.
      {"CUSTOM_REGION LAB_A1 LAB_C4", 37, 1, 1, 0, 0, 2, 3, -1, -1, -1, -1,
       "CUSTOM_REGION LAB_A1 LAB_C4", "Custom Region LAB_A1 LAB_C4"},
      {"CUSTOM_REGION haj_B2 lab_D5", 37, 2, 1, 1, 1, 3, 4, -1, -1, -1, -1,
       "CUSTOM_REGION HAJ_B2 LAB_D5", "Custom Region HAJ_B2 LAB_D5"},
      {"CUSTOM_REGION QEZ_A1 QEZ_B2", 0, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0, "", ""},
      {"CUSTOM_REGION LAB_A1 XYZ_B2", 0, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0, "", ""},
      // At least one corner w_L.
      {"CUSTOM_REGION LAB_A1 QEZ_B", 37, 1, 5, 0, 0, 1, -1, -1, -1, -1, -1,
       "CUSTOM_REGION LAB_A1 QEZ_B", "Custom Region LAB_A1 QEZ_B"},
      {"CUSTOM_REGION LAB_A1 HAJ_B", 37, 1, 2, 0, 0, 1, -1, -1, -1, -1, -1,
       "CUSTOM_REGION LAB_A1 HAJ_B", "Custom Region LAB_A1 HAJ_B"},
      {"CUSTOM_REGION QEZ_C LAB_D4", 37, 5, 1, 2, -1, 3, 3, -1, -1, -1, -1,
       "CUSTOM_REGION QEZ_C LAB_D4", "Custom Region QEZ_C LAB_D4"},
      {"CUSTOM_REGION QEZ_C QEZ_D", 37, 5, 5, 2, -1, 3, -1, -1, -1, -1, -1,
       "CUSTOM_REGION QEZ_C QEZ_D", "Custom Region QEZ_C QEZ_D"},
      {"CUSTOM_REGION HAJ_C HAJ_D", 37, 2, 2, 2, -1, 3, -1, -1, -1, -1, -1,
       "CUSTOM_REGION HAJ_C HAJ_D", "Custom Region HAJ_C HAJ_D"},
      {"CUSTOM_REGION LAB_C LAB_D", 37, 1, 1, 2, -1, 3, -1, -1, -1, -1, -1,
       "CUSTOM_REGION LAB_C0 LAB_D0", "Custom Region LAB_C0 LAB_D0"},
      {"CUSTOM_REGION HAJ_C QEZ_D", 0, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0, "", ""},
      // Corners w_m_Gg or W_Gg.
      {"CUSTOM_REGION LAB_2_B3 HAJ_4_C5", 37, 1, 2, -1, 1, -1, 3, 1, 2, 2, 4,
       "CUSTOM_REGION LAB_2_B3 HAJ_4_C5", "Custom Region LAB_2_B3 HAJ_4_C5"},
      {"CUSTOM_REGION VastoLAB_B3 LAB_2_C4", 37, 3, 1, -1, 0, -1, 1, 1, 2, 2, 3,
       "CUSTOM_REGION VastoLAB_B3 LAB_2_C4", "Custom Region VastoLAB_B3 LAB_2_C4"},
      {"CUSTOM_REGION VastoLAB_A1 VastoLAB_C4", 37, 3, 3, -1, 0, -1, 0, 0, 0, 2, 3,
       "CUSTOM_REGION VastoLAB_A1 VastoLAB_C4", "Custom Region VastoLAB_A1 VastoLAB_C4"},
      {"custom_region   hajx_B2 lab_D5", 37, 2, 1, -1, -1, -1, -1, 1, 1, 3, 4,
       "CUSTOM_REGION HAJ_0_B2 LAB_0_D5", "Custom Region HAJ_0_B2 LAB_0_D5"},
      {"CUSTOM_REGION VASTOLAB_B3 LAB_2_C4", 0, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0, "", ""},
      {"CUSTOM_REGION QEZ_2_B3 LAB_2_C4", 0, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0, "", ""},
      // Coordinates.
      {"CUSTOM_REGION_X1_Y2_X3_Y4", 37, 6, 6, 1, 2, 3, 4, -1, -1, -1, -1,
       "CUSTOM_REGION_X1_Y2_X3_Y4", "CUSTOM_REGION_X1_Y2_X3_Y4"},
      {"CUSTOM_REGION_X1_Y2_X3", 0, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0, "", ""},
      {"CUSTOM_REGION LAB_A1", 0, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0, "", ""},
      {"CUSTOM_REGION", 0, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0, "", ""},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.text);
    VYR_PARSED_LOCATION l = parse(c.text);
    EXPECT_EQ(l.type, c.type);
    if (c.type == 0) {
      // A text the parser rejects is shown as it was given, so the display path needs no check
      // beforehand.
      EXPECT_EQ(asgn_to_ui(c.text), c.text);
      continue;
    }
    EXPECT_EQ(l.bl_type, c.bl);
    EXPECT_EQ(l.tr_type, c.tr);
    EXPECT_EQ(l.row, c.row);
    EXPECT_EQ(l.col, c.col);
    EXPECT_EQ(l.row_1, c.row_1);
    EXPECT_EQ(l.col_1, c.col_1);
    EXPECT_EQ(l.gol_row, c.gol_row);
    EXPECT_EQ(l.gol_col, c.gol_col);
    EXPECT_EQ(l.gol_row_1, c.gol_row_1);
    EXPECT_EQ(l.gol_col_1, c.gol_col_1);
    EXPECT_EQ(asgn_of(l), c.asgn);
    EXPECT_EQ(ui_of(l), c.ui);
    EXPECT_EQ(asgn_to_ui(c.text), c.ui);
  }
  // The parser keeps the corner kinds of an earlier parse when the words give none.
  VYR_PARSED_LOCATION l = parse("CUSTOM_REGION HAJ_B2 HAJ_C3");
  // ABC is no known corner word, yet the text is accepted because both corner kinds are still 2
  // from the line before. On a new location an unknown word gives kind 0, as LAB_A1 XYZ_B2 does
  // above. Code that needs independent results must not reuse the object.
  LOC::create_parsed_location("CUSTOM_REGION ABC_A1 ABC_B2", &l);
  EXPECT_EQ(l.type, LOC::CUSTOM_REGION);
  EXPECT_EQ(asgn_of(l), "CUSTOM_REGION HAJ_A1 HAJ_B2");
  // A pair the writer has no form for writes the name alone.
  l.bl_type = 5;
  l.tr_type = 2;
  EXPECT_EQ(asgn_of(l), "CUSTOM_REGION");
}

// Texts that parse but whose fields break what their kind's writer requires: the display
// path passes them through, the writers report the broken requirement.
TEST(LocationWriters, TextsTheWritersCannotWritePassThroughTheDisplayPath) {
  // Each text gives a field outside its writer's range. In LAB_A0 the 0 becomes col -1.
  // LC-2147483649 is limited to INT32_MIN and is still negative. ZZ gives a row number outside 0
  // to 77. HAJ_2_B-1 sets gol_row to 1 for B, while kind 20 needs it negative.
  struct CASE {
    const char* text;
    int type;
    const char* condition;
  } cases[] = {
      {"LAB_A0", 2, "location.col >= 0"},
      {"LC3_ZZ12", 1, "number >= 0 && number < 78"},
      {"Row_ZZ", 3, "number >= 0 && number < 78"},
      {"QEZ_1_B2", 19, "location.row >= 0"},
      {"ECA1_2_B3", 17, "location.row >= 0 && location.col >= 0"},
      {"Pad_-3", 13, "location.index >= 0"},
      {"LC-2147483649", 1, "location.index >= 0"},
      {"HAJ_2_B-1", 20, "location.gol_row < 0"},
      {"Fast_Region_-1", 38, "location.index >= 0"},
      {"CUSTOM_REGION_X-1_Y2_X3_Y4", 37, "location.row >= 0"},
      {"CUSTOM_REGION LAB_2_B3 LAB_2_ZZ4", 37, "number >= 0 && number < 78"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.text);
    VYR_PARSED_LOCATION l = parse(c.text);
    EXPECT_EQ(l.type, c.type);
    // value_is_ok says only that the text parses to a kind. A true result does not mean that the
    // writers can handle the location.
    EXPECT_TRUE(LOC::value_is_ok(c.text));
    EXPECT_EQ(asgn_to_ui(c.text), c.text);
    // Both writers must stop on the same condition, so a rule changed in one of them has to change
    // in the other.
    EXPECT_INTERNAL_ERROR(ui_of(l), c.condition);
    EXPECT_INTERNAL_ERROR(asgn_of(l), c.condition);
  }
}

TEST(LocationWriters, LocationsBuiltByCallersMustFitTheirKind) {
  VYR_PARSED_LOCATION l;
  // 107 is one past the last kind and -1 one before the first, so both ends of the range check are
  // tested.
  l.type = kind(107);
  EXPECT_INTERNAL_ERROR(asgn_of(l), "type >= ILLEGAL && type <= ANY");
  EXPECT_INTERNAL_ERROR(ui_of(l), "type >= ILLEGAL && type <= ANY");
  VYR_STRING name;
  EXPECT_INTERNAL_ERROR(LOC::type_to_string(name, kind(107)), "type >= ILLEGAL && type <= ANY");
  EXPECT_INTERNAL_ERROR(LOC::type_to_ui_string(name, kind(-1)), "type >= ILLEGAL && type <= ANY");
  struct CASE {
    // Each row breaks one rule of its kind and gives the other fields values that the writer
    // accepts. Whether a gol field must be set depends on the kind: 8 needs both at 0 or more,
    // while 20 needs gol_col negative, so 3 is refused there. Row 78 is the first value past the
    // limit for kind 1.
    int type, index, row, col, gol_row, gol_col;
    const char* condition;
  } cases[] = {
      {1, -1, 0, 0, -1, -1, "location.index >= 0"},
      {1, 0, 78, 0, -1, -1, "number >= 0 && number < 78"},
      {16, 0, -1, 0, -1, -1, "location.row >= 0"},
      {20, 0, 0, 0, -1, 3, "location.gol_col < 0"},
      {4, 0, 0, -1, -1, -1, "location.col >= 0"},
      {7, 0, 0, 0, -1, -1, "location.gol_col >= 0"},
      {8, 0, 0, 0, -1, 0, "location.gol_row >= 0"},
      {8, 0, 0, 0, 0, -1, "location.gol_col >= 0"},
      {9, 0, 0, 0, -1, 0, "location.gol_row >= 0"},
      {11, 0, 0, 0, -1, 0, "location.gol_row >= 0"},
      {12, 0, 0, 0, 0, -1, "location.gol_col >= 0"},
      {21, -1, 0, 0, 0, 0, "location.index >= 0"},
      {24, -1, 0, 0, 0, 0, "location.index >= 0"},
      {85, -1, 0, 0, 0, 0, "location.index >= 0"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.type);
    VYR_PARSED_LOCATION b;
    b.type = kind(c.type);
    // Fields not listed here keep their starting values, so a row describes the location only
    // through these five.
    b.index = c.index, b.row = c.row, b.col = c.col, b.gol_row = c.gol_row, b.gol_col = c.gol_col;
    EXPECT_INTERNAL_ERROR(asgn_of(b), c.condition);
  }
  // A region corner of VastoLAB coordinates needs a corner kind with a name.
  VYR_PARSED_LOCATION region = parse("CUSTOM_REGION LAB_2_B3 HAJ_4_C5");
  // Corner kind 4 has no name to write. The first corner is still a valid LAB, so the error comes
  // from the second. Unlike the pair 5 and 2 above, this one is reported and not shortened to the
  // bare name.
  region.tr_type = 4;
  EXPECT_INTERNAL_ERROR(asgn_of(region), "corner_name(corner_type) != NULL");
}

// GoogleTest runs suites whose names end in DeathTest before the others, so the suffix matters
// when renaming.
TEST(LocationWritersDeathTest, ABrokenLocationStopsTheProcess) {
  VYR_PARSED_LOCATION l;
  l.type = LOC::ROW;
  // Nothing sets row, and its starting value is negative, which breaks the rule for this kind.
  // EXPECT_DEATH runs the call in a child process, so the test program itself goes on.
  EXPECT_DEATH(asgn_of(l), "location.row >= 0");
}

namespace {
// Order matters here: the override must come before the first parse, which may read the setting
// for good, and the capture must exist before the parse writes its lines.
void trace_in_fresh_process() {
  cfg_set_override("test_location_asgn", "on");
  VYR_DEBUG_CAPTURE capture;
  parse("LC3_B12");
  // The traced value is what follows the kind name, 3_B12, while the fields below it are already
  // counted from 0: 3 is index 2, B is row 1 and 12 is col 11.
  std::vector<std::string> expected = {
      "----------------------------------------", "Type = LC, value = 3_B12",
      "Location: index = 2,  row = 1, col = 11, gol_row = -1,  gol_col = -1,  pin = "};
  for (const std::string& line : capture.lines()) fprintf(stderr, "%s\n", line.c_str());
  // The exit code carries the verdict to the parent, because a failed expectation inside the child
  // would not count there. The lines printed above go to stderr, where a failure report can show
  // them.
  std::exit(capture.lines() == expected ? 0 : 1);
}
}  // namespace

TEST(LocationParserDeathTest, TraceLinesWhenTheSettingIsOn) {
  // The setting is read once per process: the check runs in a fresh child.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The empty pattern accepts whatever the child prints, so only exit code 0 decides.
  EXPECT_EXIT(trace_in_fresh_process(), testing::ExitedWithCode(0), "");
}

TEST(LocationStoredForm, ParsedLocationsRoundTripThroughAnArchiveFile) {
  // The same transfer function serves the write and the read, so both sides go through the fields
  // in one order.
  bool (*root_xfr)(VYR_VLT_SEGMENT&, VYR_PARSED_LOCATION*&) = vyr_xfr_root_ptr<VYR_PARSED_LOCATION>;
  for (const char* text : {"CUSTOM_REGION VastoLAB_B3 LAB_2_C4", "Pin_AB7", "_ELA_3_probe",
                           "LCCOMB_X12_Y5_N3", "Nowhere"}) {
    SCOPED_TRACE(text);
    VYR_PARSED_LOCATION original = parse(text);
    // Set by hand so that the second name has a value of its own, which shows if it is dropped or
    // swapped with pin_name.
    original.pin_name_1 = "second";
    // Declared before both archives, so it is destroyed after them and outlives their use of the
    // file.
    VYR_TEMP_DIR dir;
    VLT_ARCHIVE archive(dir.file("loc").c_str());
    ASSERT_TRUE(vlt_write_ptr(archive, "", VLT_VYR_SEG_BASE::extension(), root_xfr, &original));
    VYR_PARSED_LOCATION* read = nullptr;
    // A second archive object on the same path makes the data come from the file and not from the
    // state of the first.
    VLT_ARCHIVE again(dir.file("loc").c_str());
    ASSERT_TRUE(vlt_read_ptr(again, "", VLT_VYR_SEG_BASE::extension(), root_xfr, read));
    // Takes ownership of the object the read created before the next assertion, which can leave
    // the test early.
    std::unique_ptr<VYR_PARSED_LOCATION> owned(read);
    ASSERT_NE(read, nullptr);
    const VYR_PARSED_LOCATION& r = *read;
    EXPECT_EQ(r.type, original.type);
    EXPECT_EQ(std::vector<int32_t>({r.index, r.row, r.col, r.gol_row, r.gol_col, r.row_1, r.col_1,
                                    r.gol_row_1, r.gol_col_1, r.bl_type, r.tr_type, r.x, r.y}),
              std::vector<int32_t>({original.index, original.row, original.col, original.gol_row,
                                    original.gol_col, original.row_1, original.col_1,
                                    original.gol_row_1, original.gol_col_1, original.bl_type,
                                    original.tr_type, original.x, original.y}));
    EXPECT_EQ(r.pin_name, original.pin_name);
    EXPECT_EQ(std::string(r.pin_name_1.c_str()), "second");
    // "Nowhere" parses as kind 0: its fields are compared above, but the writer comparison is left
    // out for it.
    if (original.type != LOC::ILLEGAL) {
      EXPECT_EQ(asgn_of(r), asgn_of(original));
    }
  }
}
