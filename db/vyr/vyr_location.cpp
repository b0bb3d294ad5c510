// Location texts: the kind tables, the parser of the assignment form and the writers of the
// assignment and display forms.
#include <climits>
#include <cstdio>
#include <cstring>
#include <ios>
#include <new>
#include <string_view>
#include <vector>

#include "pyr_basics/pyr_basics.h"
#include "pyr_settings/pyr_settings.h"
#include "vyr_assert.h"
#include "vyr_init_order.h"
#include "vyr_location_sys.h"
#include "vyr_msgs_sys.h"
#include "vyr_read_checks.h"
#include "vyr_tools_sys.h"
#include "vyr_vlt_scope.h"

using vyr_vlt_scope::field;
using vyr_vlt_scope::OBJECT_SCOPE;

// Turns location texts into the fields of a VYR_PARSED_LOCATION and back. Reading splits off the
// longest kind name, then matches the rest against the forms of that kind; fields the text does
// not give stay -1. Writing puts the name first and the value after it, and the assignment writer
// reads its own text back and looks for another form if the fields differ. The name tables are
// shared by both directions and indexed by kind, so their order must agree with the enum. Stored
// locations are tested with the same writers, and the option class at the end gets its value by
// parsing its text anew.
typedef VYR_LOCATION_OPTION LOC;

// ---------------------------------------------------------------------------------------
// Tables

const LOC::LOCATION_TYPE_ITERATOR LOC::LOCATION_TYPE_BEGIN(LOC::ILLEGAL, false);
// The end iterator carries ANY, which is also a real kind, so the flag and not the value tells the
// end from an iterator standing on ANY.
const LOC::LOCATION_TYPE_ITERATOR LOC::LOCATION_TYPE_END(LOC::ANY, true);

LOC::LOCATION_TYPE LOC::LOCATION_TYPE_ITERATOR::operator*() const {
  VYR_ASSERT_TEXT(!m_end, "Cannot dereference an end enum iterator");
  return m_value;
}

// clang-format off
const VYR_STRING LOC::location_type_names[LOC::LOCATION_TYPE_COUNT] VYR_INIT_PRIORITY(
    VYR_INIT_GLOBALS) = {
    "Illegal", "LC", "LAB", "Row", "Col", "QEZ_Col", "HAJ_Row", "HAJ_Col", "VastoLAB",
    "VastoLAB_Row", "VastoLAB_Col", "VastoLAB_Row_Half", "VastoLAB_Col_Half", "Pad", "Pin",
    "IOC", "EC", "ECA", "ECB", "QEZ", "HAJ", "Section", "_ELA", "ELA", "PLL", "PLL_REFCLK",
    "LVDSRX", "LVDSTX", "LVDS_PLLRX", "LVDS_PLLTX", "HAJ", "XIN", "XOUT", "FENTAR", "DPRAM",
    "XCLK", "XDEDIO", "CUSTOM_REGION", "Fast_Region", "YANT_RX", "YANT_TX", "YANT_RXFIFO",
    "YANT_TXFIFO", "YANT_PLL", "SEXP", "Any_VastoLAB_Row", "Any_VastoLAB_Col",
    "Any_Fast_Region", "Any_Row", "Any_Col", "ZOBU", "ZUT", "GOLM", "PORTDATAOUT", "PORTDATAIN",
    "PORT_DATAOUT", "PORT_DATAIN", "PORTADATAOUT", "PORTBDATAOUT", "PORTAWE", "PORTBRE",
    "PORTBWE", "CLK0", "CLK1", "ENA0", "ENA1", "CLR0", "CLR1", "PORTADATAIN", "PORTBDATAIN",
    "PORTAADDR", "PORTBADDR", "PORTABYTEENAMASKS", "PORTBBYTEENAMASKS", "PORTAADDRSTALL",
    "PORTBADDRSTALL", "DSP", "DSPMULT", "DSPOUT", "SERDESTX", "SERDESRX", "QUAD", "PEQTX",
    "PEQRX", "XGMII", "LCCOMB", "LCFF", "FF", "LABCELL", "OSKUCELL", "AZV", "PROGRAM", "ERASE",
    "OSCENA", "SBDIN", "DRDIN", "DRCLK", "DRSHFT", "ARDIN", "ARCLK", "ARSHFT", "SBDOUT",
    "BGPBUSY", "DRDOUT", "BUSY", "OSC", "Anywhere_on_Device"};
// clang-format on

namespace {

// Display names that differ from the assignment form.
struct UI_NAME {
  // An index into location_type_names, kept as a plain number; inserting a kind before it shifts
  // the index that is needed here.
  int type;
  const char* name;
};
const UI_NAME ui_exceptions[] = {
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

// Called for each index from 0 to 106 while the display table is built. Kinds without an exception
// show their assignment name.
const char* ui_name_of(int type) {
  for (const UI_NAME& e : ui_exceptions)
    if (e.type == type) return e.name;
  // Needs the assignment table to be built already. Both tables have the same init priority, so
  // the display table must stay below the assignment table in this file.
  return LOC::location_type_names[type].c_str();
}

}  // namespace

// clang-format off
const VYR_STRING LOC::location_type_ui_names[LOC::LOCATION_TYPE_COUNT] VYR_INIT_PRIORITY(
    VYR_INIT_GLOBALS) = {
#define VYR_UI4(n) ui_name_of(n), ui_name_of(n + 1), ui_name_of(n + 2), ui_name_of(n + 3)
#define VYR_UI20(n) VYR_UI4(n), VYR_UI4(n + 4), VYR_UI4(n + 8), VYR_UI4(n + 12), VYR_UI4(n + 16)
    VYR_UI20(0), VYR_UI20(20), VYR_UI20(40), VYR_UI20(60), VYR_UI20(80), VYR_UI4(100),
    ui_name_of(104), ui_name_of(105), ui_name_of(106)
#undef VYR_UI20
#undef VYR_UI4
};

// Indexed by the number letters_to_number gives: A is 0, Z is 25, AA is 26 and BZ, the last entry,
// is 77.
const char* const LOC::pin_letter_table[LOC::PIN_LETTER_COUNT] = {
    "A",  "B",  "C",  "D",  "E",  "F",  "G",  "H",  "I",  "J",  "K",  "L",  "M",
    "N",  "O",  "P",  "Q",  "R",  "S",  "T",  "U",  "V",  "W",  "X",  "Y",  "Z",
    "AA", "AB", "AC", "AD", "AE", "AF", "AG", "AH", "AI", "AJ", "AK", "AL", "AM",
    "AN", "AO", "AP", "AQ", "AR", "AS", "AT", "AU", "AV", "AW", "AX", "AY", "AZ",
    "BA", "BB", "BC", "BD", "BE", "BF", "BG", "BH", "BI", "BJ", "BK", "BL", "BM",
    "BN", "BO", "BP", "BQ", "BR", "BS", "BT", "BU", "BV", "BW", "BX", "BY", "BZ"};
// clang-format on

int LOC::letters_to_number(const char* letters, size_t length) {
  // Base 26 with digits 1 to 26 and no zero, brought down to count from 0 at the end. For "AB" v
  // goes 1, then 1 * 26 + 2 = 28, and the result is 27. An empty run gives -1.
  int v = 0;
  for (size_t i = 0; i < length; ++i) v = v * 26 + (gen_toupper(letters[i]) - 64);
  return v - 1;
}

const char* LOC::number_to_letters(int number) {
  // The reverse of letters_to_number for the table only: two letters can reach 701 for "ZZ", so a
  // row that was parsed may still be out of range here.
  VYR_ASSERT(number >= 0 && number < 78);
  return pin_letter_table[number];
}

void LOC::type_to_string(VYR_STRING& out, LOCATION_TYPE type) {
  VYR_ASSERT(type >= ILLEGAL && type <= ANY);
  out = location_type_names[type];
}

void LOC::type_to_ui_string(VYR_STRING& out, LOCATION_TYPE type) {
  VYR_ASSERT(type >= ILLEGAL && type <= ANY);
  out = location_type_ui_names[type];
}

// Compares the whole text in any case, unlike break_asgn_string, which takes a leading name. The
// first match wins, so "HAJ", which is in the table twice, gives the lower kind. Null, empty and
// unknown texts give ILLEGAL.
LOC::LOCATION_TYPE LOC::string_to_type(const char* text) {
  if (!text || !*text) return ILLEGAL;
  for (int t = ILLEGAL; t <= ANY; ++t)
    if (gen_stricmp(text, location_type_names[t].c_str()) == 0)
      return static_cast<LOCATION_TYPE>(t);
  return ILLEGAL;
}

namespace {

// Kinds by the upper-cased first character of their assignment-form name, in kind order.
struct KINDS_BY_FIRST_CHAR {
  // One byte holds a kind, as the table has 107 names.
  std::vector<uint8_t> kinds[256];
  KINDS_BY_FIRST_CHAR() {
    for (int t = LOC::ILLEGAL; t <= LOC::ANY; ++t) {
      // The cast keeps a character above 127 from becoming a negative index.
      unsigned char first = static_cast<unsigned char>(gen_toupper(LOC::location_type_names[t][0]));
      kinds[first].push_back(static_cast<uint8_t>(t));
    }
  }
};

inline char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool has_prefix_nocase(const char* text, const VYR_STRING& name) {
  for (size_t i = 0; i < name.size(); ++i)
    if (ascii_upper(text[i]) != ascii_upper(name[i])) return false;  // also stops at the end
  return true;
}

}  // namespace

LOC::LOCATION_TYPE LOC::break_asgn_string(const char* text, const char** rest) {
  // Built on the first call and kept, so the name table must be filled before anything is parsed.
  static const KINDS_BY_FIRST_CHAR by_first;
  int best = ILLEGAL;
  size_t best_length = 0;
  // The longest name wins: "LABCELL_X1_Y2_N3" fits both LAB and LABCELL, and LABCELL leaves
  // "_X1_Y2_N3". At equal length the earlier kind stays, so the second HAJ never comes out. An
  // empty text finds no candidates.
  for (uint8_t t : by_first.kinds[static_cast<unsigned char>(ascii_upper(text[0]))]) {
    const VYR_STRING& name = location_type_names[t];
    if (name.size() > best_length && has_prefix_nocase(text, name)) {
      best = t;
      best_length = name.size();
    }
  }
  if (best != ILLEGAL) {
    *rest = text + best_length;
  } else if (gen_strnicmp(text, "VASTORAM", 8) == 0) {
    // A second spelling of GOLM, tried only when no table name fits. It is not written back:
    // "VASTORAM_X1_Y2" comes out of the assignment writer under the table name, as "GOLM_X1_Y2".
    best = GOLM;
    *rest = text + 8;
  } else {
    *rest = text + std::strlen(text);
  }
  return static_cast<LOCATION_TYPE>(best);
}

// ---------------------------------------------------------------------------------------
// Reading

// The scanner of the rest of a location text. Numbers take leading blanks and a sign; they
// are held to the 32-bit range only as fields, after any count from 1 is taken off. Letters
// are one or two ASCII letters.
struct VYR_LOCATION_TEXT {
  // The read position in a text that must end in a null character, since the steps look for that
  // and carry no length. The scanner does not own the text.
  const char* p;

  static bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
  static bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

  void skip_blanks() {
    while (is_blank(*p)) ++p;
  }
  bool literal(char c) {
    if (*p != c) return false;
    ++p;
    return true;
  }
  bool number(int64_t* value) {
    // Works on a copy of the position, so a failed number leaves even the blanks unread. Blanks
    // may stand before the sign but not between the sign and the first digit.
    const char* q = p;
    while (is_blank(*q)) ++q;
    bool neg = false;
    if (*q == '+' || *q == '-') neg = *q++ == '-';
    if (*q < '0' || *q > '9') return false;
    int64_t v = 0;
    // Digits are still consumed after the value has passed INT32_MAX, but no longer added, so v
    // cannot overflow. For eleven nines, v stops at 9999999999 after the tenth and the last one is
    // skipped.
    for (; *q >= '0' && *q <= '9'; ++q)
      if (v <= INT32_MAX) v = v * 10 + (*q - '0');
    *value = neg ? -v : v;  // at most about 2^34 either way
    p = q;
    return true;
  }
  // Up to `max` letters, at least one.
  bool word(size_t max, std::string_view* out) {
    // The word is a view into the text, not a copy. A longer run is cut at max and its remaining
    // letters are left for the next step, which usually makes the form fail.
    const char* q = p;
    while (static_cast<size_t>(q - p) < max && is_letter(*q)) ++q;
    if (q == p) return false;
    *out = std::string_view(p, static_cast<size_t>(q - p));
    p = q;
    return true;
  }
  bool letters(int64_t* value) {
    std::string_view w;
    // Two letters at most: in "AAA1" the third A is left over, and a number expected there fails.
    if (!word(2, &w)) return false;
    *value = LOC::letters_to_number(w.data(), w.size());
    return true;
  }

  // Matches a form: '#' a number, '@' row letters, any other character itself. The values
  // of the placeholders go to values[] in order. Nothing is consumed on failure.
  bool form(const char* pattern, int64_t* values) {
    // Literals must match in case, though kind names need not. The end of the text is not asked
    // for, so a short form also fits the start of a longer text; callers therefore try the longer
    // form first.
    const char* start = p;
    for (; *pattern; ++pattern) {
      bool ok = *pattern == '#'   ? number(values++)
                : *pattern == '@' ? letters(values++)
                                  : literal(*pattern);
      if (!ok) {
        // Going back to the start lets the caller try its next form on the same text. Some of
        // values[] may have been set by then, so they count only on success.
        p = start;
        return false;
      }
    }
    return true;
  }
};

namespace {

// Fields count from 0 where texts count from 1.
int32_t as_written(int64_t n) {
  return n < INT32_MIN ? INT32_MIN : n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
}
// The one is taken off before the clamp, so a written 2147483648 becomes INT32_MAX exactly and not
// one less.
int32_t less_one(int64_t n) { return as_written(n - 1); }

bool debug_trace_on() {
  // The setting is looked up on the first call and kept for the life of the process, so a later
  // change has no effect.
  static const bool on = cfg_is_on("test_location_asgn", false);
  return on;
}

// Corner kinds of a region.
enum { CORNER_LAB = 1, CORNER_HAJ = 2, CORNER_VASTOLAB = 3, CORNER_QEZ = 5, CORNER_XY = 6 };

// One corner of a region in one of its shapes:
//   A  w_Ln    B  w_L    C  w_m_Gg    D  W_Gg     (w up to 3 letters, W up to 8)
struct CORNER {
  // Points into the text being parsed, so a corner must not outlive it.
  std::string_view word;
  // Numbers as they stand in the text, still counted from 1; letters already count from 0. A
  // number the shape lacks stays 0, which less_one later turns into -1.
  int64_t letters = 0, n = 0, m = 0, gol_letters = 0, g = 0;
};

bool read_corner(VYR_LOCATION_TEXT& s, char shape, CORNER* c) {
  const char* start = s.p;
  *c = CORNER();
  // Takes the blank between two corners, and also the one between the kind name and the first
  // corner.
  s.skip_blanks();
  bool ok;
  switch (shape) {
    case 'A': {
      int64_t v[2];
      ok = s.word(3, &c->word) && s.form("_@#", v);
      // Copied only when the whole shape fits, as a failed form can leave part of v unset.
      if (ok) c->letters = v[0], c->n = v[1];
      break;
    }
    case 'B': ok = s.word(3, &c->word) && s.form("_@", &c->letters); break;
    case 'C': {
      int64_t v[3];
      ok = s.word(3, &c->word) && s.form("_#_@#", v);
      if (ok) c->m = v[0], c->gol_letters = v[1], c->g = v[2];
      break;
    }
    default: {
      int64_t v[2];
      ok = s.word(8, &c->word) && s.form("_@#", v);
      if (ok) c->gol_letters = v[0], c->g = v[1];
      break;
    }
  }
  if (!ok) s.p = start;
  return ok;
}

bool read_corners(const char* rest, char first, char second, CORNER* a, CORNER* b) {
  // A new scanner for each attempt, so each pair of shapes starts from the same place. Text after
  // the second corner is not looked at.
  VYR_LOCATION_TEXT s{rest};
  return read_corner(s, first, a) && read_corner(s, second, b);
}

// Corner kind of a word: LAB and HAJ by their first three letters (any case), QEZ where
// allowed, and VastoLAB exactly; -1 for none.
int corner_kind(std::string_view word, bool with_qez, bool with_vastolab) {
  if (with_vastolab && word == "VastoLAB") return CORNER_VASTOLAB;
  if (word.size() < 3) return -1;
  char u[3] = {gen_toupper(word[0]), gen_toupper(word[1]), gen_toupper(word[2])};
  if (std::memcmp(u, "LAB", 3) == 0) return CORNER_LAB;
  if (std::memcmp(u, "HAJ", 3) == 0) return CORNER_HAJ;
  if (with_qez && std::memcmp(u, "QEZ", 3) == 0) return CORNER_QEZ;
  return -1;
}

bool pair_is(const VYR_PARSED_LOCATION& l, int bl, int tr) {
  return l.bl_type == bl && l.tr_type == tr;
}

// The region grammar; false gives kind ILLEGAL.
bool parse_region(const char* rest, VYR_PARSED_LOCATION* l) {
  CORNER a, b;
  // 1. Both corners w_Ln.
  if (read_corners(rest, 'A', 'A', &a, &b)) {
    int ka = corner_kind(a.word, false, false), kb = corner_kind(b.word, false, false);
    if (ka > 0) l->bl_type = ka;
    if (kb > 0) l->tr_type = kb;
    if (!(pair_is(*l, 1, 1) || pair_is(*l, 2, 2) || pair_is(*l, 2, 1) || pair_is(*l, 1, 2)))
      return false;
    // "CUSTOM_REGION LAB_A1 LAB_C4" gives row 0, col 0, row_1 2 and col_1 3: letters count from 0
    // already, while the numbers lose one.
    l->row = as_written(a.letters), l->col = less_one(a.n);
    l->row_1 = as_written(b.letters), l->col_1 = less_one(b.n);
    return true;
  }
  // 2. Corners w_Ln or w_L, at least one w_L.
  static const char pairs2[3][2] = {{'A', 'B'}, {'B', 'A'}, {'B', 'B'}};
  // Must come after the first group, because shape B would take "LAB_C4" as "LAB_C" and drop the
  // 4. The pair of two B shapes is last for the same reason.
  for (const auto& pair : pairs2) {
    if (!read_corners(rest, pair[0], pair[1], &a, &b)) continue;
    int ka = corner_kind(a.word, true, false), kb = corner_kind(b.word, true, false);
    if (ka > 0) l->bl_type = ka;
    if (kb > 0) l->tr_type = kb;
    // Only LAB corners get a column here. For "LAB_A1 QEZ_B" the kinds are 1 and 5, so col becomes
    // 0 and col_1 stays -1; put_region relies on the same pairs when it writes.
    bool col = false, col_1 = false;
    if (pair_is(*l, 1, 1))
      col = col_1 = true;
    else if (pair_is(*l, 1, 5) || pair_is(*l, 1, 2))
      col = true;
    else if (pair_is(*l, 5, 1) || pair_is(*l, 2, 1))
      col_1 = true;
    else if (!(pair_is(*l, 5, 5) || pair_is(*l, 2, 2)))
      return false;
    l->row = as_written(a.letters);
    l->row_1 = as_written(b.letters);
    // A LAB corner written without a number has n at 0, so its column comes out as -1, the mark
    // for not given.
    if (col) l->col = less_one(a.n);
    if (col_1) l->col_1 = less_one(b.n);
    return true;
  }
  // 3. Corners w_m_Gg or W_Gg.
  static const char pairs3[4][2] = {{'C', 'C'}, {'C', 'D'}, {'D', 'C'}, {'D', 'D'}};
  for (const auto& pair : pairs3) {
    if (!read_corners(rest, pair[0], pair[1], &a, &b)) continue;
    int ka = corner_kind(a.word, false, true), kb = corner_kind(b.word, false, true);
    if (ka < 0 || kb < 0) return false;
    l->bl_type = ka, l->tr_type = kb;
    // A VastoLAB corner has no m, so its column is set to 0 rather than -1. "LAB_1_A2 VastoLAB_B3"
    // gives col 0, gol_row 0, gol_col 1, then col_1 0, gol_row_1 1, gol_col_1 2.
    l->col = ka == CORNER_VASTOLAB ? 0 : less_one(a.m);
    l->gol_row = as_written(a.gol_letters), l->gol_col = less_one(a.g);
    l->col_1 = kb == CORNER_VASTOLAB ? 0 : less_one(b.m);
    l->gol_row_1 = as_written(b.gol_letters), l->gol_col_1 = less_one(b.g);
    return true;
  }
  // 4. Coordinates of both corners.
  VYR_LOCATION_TEXT s{rest};
  int64_t v[4];
  if (s.form("_X#_Y#_X#_Y#", v)) {
    // The X values go into the row fields and the Y values into the column fields, without taking
    // one off; x and y themselves stay -1. The kind CORNER_XY is what tells the writer to read
    // them so.
    l->bl_type = l->tr_type = CORNER_XY;
    l->row = as_written(v[0]), l->col = as_written(v[1]);
    l->row_1 = as_written(v[2]), l->col_1 = as_written(v[3]);
    return true;
  }
  return false;
}

}  // namespace

void LOC::create_parsed_location(const char* text, VYR_PARSED_LOCATION* l) {
  read_location(text, l);
  // Only this entry traces. The round trips of the writers call read_location directly, so they
  // add nothing to the log.
  if (debug_trace_on()) {
    // Split a second time just to show the value part, which the parsed fields no longer hold.
    const char* rest = "";
    break_asgn_string(text ? text : "", &rest);
    vyr_debug_msg("----------------------------------------");
    vyr_debug_msg("Type = %s, value = %s", location_type_names[l->type].c_str(), rest);
    vyr_debug_msg(
        "Location: index = %d,  row = %d, col = %d, gol_row = %d,  gol_col = %d,  pin = %s",
        l->index, l->row, l->col, l->gol_row, l->gol_col, l->pin_name.c_str());
  }
}

// Sets the kind last, from the split and from whether a form was matched. A null text is read as
// an empty one and gives ILLEGAL.
void LOC::read_location(const char* text, VYR_PARSED_LOCATION* l) {
  if (!text) text = "";
  const char* rest = "";
  LOCATION_TYPE type = break_asgn_string(text, &rest);
  // -1 stands for a field the text does not give. The writers choose their form by it, so a kind
  // must not leave other marks in unused fields.
  l->index = l->row = l->col = l->gol_row = l->gol_col = -1;
  l->row_1 = l->col_1 = l->gol_row_1 = l->gol_col_1 = -1;
  l->x = l->y = -1;
  l->pin_name.clear();
  l->pin_name_1.clear();

  VYR_LOCATION_TEXT s{rest};
  int64_t v[4];
  bool ok = true;
  auto xy = [&](bool with_n) {
    // Coordinates and N are taken as written, with nothing taken off, unlike the counts in the
    // other forms. No field changes unless the whole form fits.
    if (!s.form(with_n ? "_X#_Y#_N#" : "_X#_Y#", v)) return false;
    l->x = as_written(v[0]), l->y = as_written(v[1]);
    if (with_n) l->index = as_written(v[2]);
    return true;
  };
  switch (type) {
    case LC:
    case EC:
    case ECA:
    case ECB:
    case XIN:
    case XOUT:
    case FENTAR:
    case DPRAM:
    case XCLK:
    case XDEDIO:
    case SEXP:
    case LCCOMB:
    case LCFF:
    case FF:
    case LABCELL:
    case OSKUCELL:
      // Longest form first. "LC2_3_A4" gives index 1, col 2, gol_row 0, gol_col 3, while "LC2_A4"
      // fails here at the A and goes on to the next form.
      if (s.form("#_#_@#", v)) {
        l->index = less_one(v[0]), l->col = less_one(v[1]);
        l->gol_row = as_written(v[2]), l->gol_col = less_one(v[3]);
      } else if ((type == LC || type == EC || type == ECA || type == ECB) && s.form("#_@#", v)) {
        l->index = less_one(v[0]), l->row = as_written(v[1]), l->col = less_one(v[2]);
      } else if ((type == LC || type == EC || (type >= LCCOMB && type <= OSKUCELL)) && xy(true)) {
      } else if ((type == LC || type == SEXP) && s.form("#", v)) {
        // A lone number fits the start of the longer forms too, so it is tried after them: "LC2"
        // gives index 1.
        l->index = less_one(v[0]);
      } else if (type == EC && s.form("#_@", v)) {
        // Reached only when no column follows the letters, since the form with the column was
        // tried above; col stays -1.
        l->index = less_one(v[0]), l->row = as_written(v[1]);
      } else if ((type == XIN || type == XOUT) && s.form("_#_#_#", v)) {
        // The order in the text is gol_col, col, index: "XIN_2_3_4" gives 1, 2 and 3. The writer
        // keeps this order.
        l->gol_col = less_one(v[0]), l->col = less_one(v[1]), l->index = less_one(v[2]);
      } else {
        // The kinds from FENTAR to XDEDIO are accepted with whatever follows, or nothing; their
        // fields then stay -1.
        ok = type >= FENTAR && type <= XDEDIO;
      }
      break;
    case LAB:
    case QEZ:
    case HAJ:
      if (s.form("_#_@#", v)) {
        // A QEZ text of this form is accepted as a QEZ, but its numbers are not kept.
        if (type != QEZ) {
          l->col = less_one(v[0]), l->gol_row = as_written(v[1]), l->gol_col = less_one(v[2]);
        }
      } else if (type == LAB && xy(false)) {
      } else if (s.form("_@#", v)) {
        // Must stay behind the coordinate form, because "LAB_X5_Y6" would otherwise be read as row
        // X, 23, and column 4.
        l->row = as_written(v[0]), l->col = less_one(v[1]);
      } else if (type == QEZ && s.form("_@", v)) {
        l->row = as_written(v[0]);
      } else if (type == LAB && s.form("_@", v)) {
        // A LAB with letters alone keeps them in index, not in row. The writer knows this form by
        // row and col both being -1.
        l->index = as_written(v[0]);
      } else {
        ok = false;
      }
      break;
    case ROW:
    case HAJ_ROW:
      if ((ok = s.form("_@", v))) l->row = as_written(v[0]);
      break;
    case COL:
    case YANT_RX:
    case YANT_TX:
    case YANT_RXFIFO:
    case YANT_TXFIFO:
      // The form with two numbers goes first, as "_#" would accept "_1_2" and lose the 2.
      if (s.form("_#_#", v)) {
        l->col = less_one(v[0]), l->gol_col = less_one(v[1]);
      } else if ((ok = s.form("_#", v))) {
        l->col = less_one(v[0]);
      }
      break;
    case HAJ_COL:
    case VASTOLAB_COL:
      // The number of these two column kinds belongs in gol_col; col stays -1.
      if ((ok = s.form("_#", v))) l->gol_col = less_one(v[0]);
      break;
    case VASTOLAB:
      if ((ok = s.form("_@#", v))) l->gol_row = as_written(v[0]), l->gol_col = less_one(v[1]);
      break;
    case VASTOLAB_ROW:
      if ((ok = s.form("_@", v))) l->gol_row = as_written(v[0]);
      break;
    case VASTOLAB_ROW_HALF:
      if ((ok = s.form("#_@", v))) l->index = less_one(v[0]), l->gol_row = as_written(v[1]);
      break;
    case VASTOLAB_COL_HALF:
      if ((ok = s.form("#_#", v))) l->index = less_one(v[0]), l->gol_col = less_one(v[1]);
      break;
    case PAD:
    case PLL_REFCLK:
      // Kept as written, so "Pad_7" has index 7, while most other indexes lose one.
      if ((ok = s.form("_#", v))) l->index = as_written(v[0]);
      break;
    case PIN:
    case IOC:
      if ((ok = s.literal('_'))) {
        // Takes all the text after the underscore, blanks included, and upper-cases it. An empty
        // name is accepted as well.
        l->pin_name = s.p;
        for (char& c : l->pin_name) c = gen_toupper(c);
      }
      break;
    case SECTION:
    case ELA:
    case PLL:
    case LVDSRX:
    case LVDSTX:
    case LVDS_PLLRX:
    case LVDS_PLLTX:
    case FAST_REGION:
    case YANT_PLL:
    case SERDESTX:
    case SERDESRX:
      if (s.form("_#", v))
        l->index = less_one(v[0]);
      else
        ok = xy(true);
      // The two forms count differently: "PLL_1" has index 0, and so has "PLL_X1_Y2_N0".
      break;
    case ELA_NAMED:
      if ((ok = s.form("_#", v))) {
        l->index = less_one(v[0]);
        if (s.literal('_')) {
          // The name ends at the first blank and keeps its case, unlike a pin name. It is
          // optional: "_3_top" gives index 2 and "top", while "_3" leaves the name empty.
          const char* end = s.p;
          while (*end && !VYR_LOCATION_TEXT::is_blank(*end)) ++end;
          l->pin_name.assign(s.p, end);
        }
      }
      break;
    case CUSTOM_REGION: ok = parse_region(rest, l); break;
    case QUAD:
    case DSP:
    case DSPOUT:
    case ZOBU:
    case ZUT:
    case GOLM:
    case PORTDATAIN:
    case PORT_DATAOUT:
    case PORT_DATAIN:
    case PORTADATAOUT:
    case PORTBDATAOUT:
    case PORTAWE:
    case PORTBRE:
    case PORTBWE:
    case CLK0:
    case CLK1:
    case ENA0:
    case ENA1:
    case CLR0:
    case CLR1:
    case PORTADATAIN:
    case PORTBDATAIN:
    case PORTAADDR:
    case PORTBADDR:
    case PORTABYTEENAMASKS:
    case PORTBBYTEENAMASKS:
    case PORTAADDRSTALL:
    case PORTBADDRSTALL: ok = xy(false); break;
    case PEQTX:
    case PEQRX:
    case XGMII:
    case PORTDATAOUT:
    case AZV:
    case DSPMULT: ok = xy(true); break;
    case ILLEGAL:
    case QEZ_COL:
    case ANY_VASTOLAB_ROW:
    case ANY_VASTOLAB_COL:
    case ANY_FAST_REGION:
    case ANY_ROW:
    case ANY_COL:
    // These kinds carry no value. What follows the name is ignored and the fields stay -1.
    case ANY: break;
    default:
      if (type >= PROGRAM && type <= OSC)
        ok = xy(false);
      else
        ok = false;  // HAJ_ALIAS never comes out of the split
      break;
  }
  // A known name whose value fits no form ends as ILLEGAL, so callers need to test the type alone.
  l->type = ok ? type : ILLEGAL;
}

bool LOC::value_is_ok(const char* text) {
  VYR_PARSED_LOCATION location;
  create_parsed_location(text, &location);
  return location.type != ILLEGAL;
}

// ---------------------------------------------------------------------------------------
// Writing

// The appending side of the writers. Requirements on the fields are internal errors, or,
// when checked, make the writer give up.
struct VYR_LOCATION_WRITER {
  VYR_STRING& out;
  bool checked;

  // A caller must stop when this is false, since the next step may use the field as a table index.
  // The output can hold part of a text by then, so a failed result must be dropped.
  bool require(bool cond, const char* text) {
    if (cond) return true;
    if (!checked) VYR_INTERNAL_ERROR(text);
    return false;
  }
  void put(char c) { out.push_back(c); }
  void put(const char* text) { out.append(text); }
  void put_number(int64_t value) {
    // By hand: the standard conversions would make the library impossible to unload.
    char buf[24];
    char* p = buf + sizeof(buf);
    // Negated as an unsigned value, because the lowest 64-bit number has no positive counterpart
    // in int64_t.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value)
                                   : static_cast<uint64_t>(value);
    // Runs at least once, so 0 is written as "0". The digits come lowest first and fill the buffer
    // from its end.
    do {
      *--p = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude);
    if (value < 0) *--p = '-';
    out.append(p, static_cast<size_t>(buf + sizeof(buf) - p));
  }
  // Widened before the addition: INT32_MAX becomes 2147483648 instead of overflowing, and the
  // reader brings that back to INT32_MAX.
  void put_plus_one(int32_t field) { put_number(int64_t(field) + 1); }
  bool put_letters(int32_t row) {
    // number_to_letters asserts its range, so a checked writer has to turn away rows outside 0 to
    // 77 before calling it.
    if (checked && !(row >= 0 && row < LOC::PIN_LETTER_COUNT)) return false;
    out.append(LOC::number_to_letters(row));
    return true;
  }
  // _X{x}_Y{y} and, with n, _N{n}.
  void put_xy(const VYR_PARSED_LOCATION& l, bool with_n) {
    put("_X"), put_number(l.x), put("_Y"), put_number(l.y);
    if (with_n) put("_N"), put_number(l.index);
  }
  // {L row}{col+1}
  bool put_row_col(int32_t row, int32_t col) {
    if (!put_letters(row)) return false;
    put_plus_one(col);
    return true;
  }
  // {col+1}_{L gol_row}{gol_col+1} with both VastoLAB fields, else {L row}{col+1}.
  bool put_block_or_row(const VYR_PARSED_LOCATION& l) {
    // With col 2, gol_row 0 and gol_col 3 this gives "3_A4"; with the gol fields at -1, row 0 and
    // col 3 it gives "A4".
    if (l.gol_row >= 0 && l.gol_col >= 0) {
      put_plus_one(l.col), put('_');
      return put_row_col(l.gol_row, l.gol_col);
    }
    if (!require(l.row >= 0, "location.row >= 0")) return false;
    return put_row_col(l.row, l.col);
  }
  // {col+1}_{L gol_row}{gol_col+1}, a column of -1 written as 1.
  bool put_block(const VYR_PARSED_LOCATION& l) {
    if (l.col != -1)
      put_plus_one(l.col);
    else
      put('1');
    put('_');
    return put_row_col(l.gol_row, l.gol_col);
  }
  // Both writers take the location without giving up: the check of a read location, whose
  // fields did not come through the parser.
  static bool writable(const VYR_PARSED_LOCATION& l) {
    // The texts are thrown away; only success counts. Both writers are asked because they can
    // differ in what they require, as for FAST_REGION, which has its own display form.
    VYR_STRING out;
    return LOC::append_value_string(out, l, '_', true) && LOC::write_ui_string(out, l, true);
  }
};

namespace {

typedef VYR_LOCATION_WRITER WRITER;

const char* corner_name(int kind) {
  switch (kind) {
    case CORNER_LAB: return "LAB";
    case CORNER_HAJ: return "HAJ";
    case CORNER_VASTOLAB: return "VastoLAB";
    case CORNER_QEZ: return "QEZ";
    default: return nullptr;
  }
}

bool put_corner_head(WRITER& w, int kind) {
  // CORNER_XY and unknown kinds have no name, so they fail here; coordinate regions must be
  // written without a head.
  const char* name = corner_name(kind);
  if (!w.require(name != nullptr, "corner_name(corner_type) != NULL")) return false;
  // The blank and the underscore are fixed for both the assignment and the display text, as the
  // region reader expects them.
  w.put(' '), w.put(name), w.put('_');
  return true;
}

bool put_region(WRITER& w, const VYR_PARSED_LOCATION& l) {
  int bl = l.bl_type, tr = l.tr_type;
  auto is = [&](int a, int b) { return bl == a && tr == b; };
  // The gol fields of the first corner decide the form of both corners.
  if (l.gol_row < 0 || l.gol_col < 0) {
    if (!w.require(l.row >= 0, "location.row >= 0")) return false;
    if (l.col < 0 || l.col_1 < 0) {
      // At least one column is missing, so the pair of kinds tells which corner has one to write.
      // The pairs are those of the second group in parse_region, and the two lists must change
      // together.
      bool first_col, second_col;
      if (is(1, 1))
        first_col = second_col = true;
      else if (is(1, 5) || is(1, 2))
        first_col = true, second_col = false;
      else if (is(5, 1) || is(2, 1))
        first_col = false, second_col = true;
      else if (is(5, 5) || is(2, 2))
        first_col = second_col = false;
      else
        return true;
      if (!put_corner_head(w, bl) || !w.put_letters(l.row)) return false;
      if (first_col) w.put_plus_one(l.col);
      if (!put_corner_head(w, tr) || !w.put_letters(l.row_1)) return false;
      if (second_col) w.put_plus_one(l.col_1);
      return true;
    }
    if (is(1, 1) || is(2, 2) || is(2, 1) || is(1, 2)) {
      return put_corner_head(w, bl) && w.put_row_col(l.row, l.col) && put_corner_head(w, tr) &&
             w.put_row_col(l.row_1, l.col_1);
    }
    if (is(6, 6)) {
      // Replaces the name already in out, so a region of coordinates reads the same in the display
      // text as in the assignment text.
      w.out = LOC::location_type_names[LOC::CUSTOM_REGION];
      w.put("_X"), w.put_number(l.row), w.put("_Y"), w.put_number(l.col);
      w.put("_X"), w.put_number(l.row_1), w.put("_Y"), w.put_number(l.col_1);
    }
    return true;
  }
  struct {
    int kind;
    int32_t col, gol_row, gol_col;
  } corners[2] = {{bl, l.col, l.gol_row, l.gol_col}, {tr, l.col_1, l.gol_row_1, l.gol_col_1}};
  for (const auto& c : corners) {
    if (!put_corner_head(w, c.kind)) return false;
    // A VastoLAB corner has no leading column in its text; the 0 the parser put there is left out.
    if (c.kind != CORNER_VASTOLAB) w.put_plus_one(c.col), w.put('_');
    if (!w.put_row_col(c.gol_row, c.gol_col)) return false;
  }
  return true;
}

}  // namespace

// Adds the value to out, which already holds the kind name. The separator c is '_' for assignments
// and ' ' for display, but forms with coordinates or blocks keep their underscores in both.
bool LOC::append_value_string(VYR_STRING& out, const VYR_PARSED_LOCATION& l, char c, bool checked) {
  WRITER w{out, checked};
  const int32_t type = l.type;
  // Tested first because a stored or hand-filled location may hold a number outside the enum.
  if (!w.require(type >= ILLEGAL && type <= ANY, "type >= ILLEGAL && type <= ANY")) return false;
  // Coordinates count as given only when both are set, and kinds that know several forms prefer
  // them to rows and columns.
  const bool xy_set = l.x >= 0 && l.y >= 0;
  const bool gol_set = l.gol_row >= 0 && l.gol_col >= 0;
  switch (type) {
    case LC:
      if (!w.require(l.index >= 0, "location.index >= 0")) return false;
      if (xy_set) {
        w.put_xy(l, true);
      } else if (l.col == -1) {
        // No column means the location was the number alone: index 1 is written as "LC2".
        w.put_plus_one(l.index);
      } else {
        if (!w.require(l.col >= 0, "location.col >= 0")) return false;
        w.put_plus_one(l.index), w.put('_');
        return w.put_block_or_row(l);
      }
      return true;
    case EC:
      if (!w.require(l.index >= 0, "location.index >= 0")) return false;
      if (xy_set) {
        w.put_xy(l, true);
      } else if (!gol_set) {
        if (!w.require(l.row >= 0, "location.row >= 0")) return false;
        w.put_plus_one(l.index), w.put('_');
        if (!w.put_letters(l.row)) return false;
        // The column is optional: index 1, row 0 gives "2_A", and with col 3 it gives "2_A4".
        if (l.col >= 0) w.put_plus_one(l.col);
      } else {
        w.put_plus_one(l.index), w.put('_');
        return w.put_block(l);
      }
      return true;
    case ECA:
    case ECB:
      if (!w.require(l.row >= 0 && l.col >= 0, "location.row >= 0 && location.col >= 0"))
        return false;
      w.put_plus_one(l.index), w.put('_');
      return w.put_row_col(l.row, l.col);
    case LAB:
      if (xy_set) {
        w.put_xy(l, false);
      } else if (l.col == -1 && l.row == -1) {
        // The form with letters alone, which the parser keeps in index: index 2 gives "LAB_C".
        w.put('_');
        return w.put_letters(l.index);
      } else {
        if (!w.require(l.col >= 0, "location.col >= 0")) return false;
        w.put('_');
        return w.put_block_or_row(l);
      }
      return true;
    case QEZ:
      if (!w.require(l.row >= 0, "location.row >= 0")) return false;
      w.put('_');
      if (!w.put_letters(l.row)) return false;
      if (l.col >= 0) w.put_plus_one(l.col);
      return true;
    case HAJ:
    case HAJ_ALIAS:
      // The two gol fields must be both set or both absent; a location with just one of them is
      // refused.
      if (l.gol_row < 0) {
        if (!w.require(l.gol_col < 0, "location.gol_col < 0")) return false;
        w.put('_');
        return w.put_row_col(l.row, l.col);
      }
      if (!w.require(l.gol_col >= 0, "location.gol_row < 0")) return false;
      w.put('_');
      return w.put_block(l);
    case ROW:
    case HAJ_ROW:
      if (!w.require(l.row >= 0, "location.row >= 0")) return false;
      w.put(c);
      return w.put_letters(l.row);
    case COL:
      if (!w.require(l.col >= 0, "location.col >= 0")) return false;
      w.put(c), w.put_plus_one(l.col);
      // The second number is written only if it was given, matching the two forms the parser knows
      // for a column.
      if (l.gol_col >= 0) w.put(c), w.put_plus_one(l.gol_col);
      return true;
    case HAJ_COL:
    case VASTOLAB_COL:
      if (!w.require(l.gol_col >= 0, "location.gol_col >= 0")) return false;
      w.put(c), w.put_plus_one(l.gol_col);
      return true;
    case VASTOLAB:
      if (!w.require(l.gol_row >= 0, "location.gol_row >= 0") ||
          !w.require(l.gol_col >= 0, "location.gol_col >= 0"))
        return false;
      w.put(c);
      return w.put_row_col(l.gol_row, l.gol_col);
    case VASTOLAB_ROW:
      if (!w.require(l.gol_row >= 0, "location.gol_row >= 0")) return false;
      w.put(c);
      return w.put_letters(l.gol_row);
    case VASTOLAB_ROW_HALF:
      if (!w.require(l.gol_row >= 0, "location.gol_row >= 0")) return false;
      w.put_plus_one(l.index), w.put(c);
      return w.put_letters(l.gol_row);
    case VASTOLAB_COL_HALF:
      if (!w.require(l.gol_col >= 0, "location.gol_col >= 0")) return false;
      w.put_plus_one(l.index), w.put(c), w.put_plus_one(l.gol_col);
      return true;
    case PAD:
    case PLL_REFCLK:
      if (!w.require(l.index >= 0, "location.index >= 0")) return false;
      w.put(c), w.put_number(l.index);
      return true;
    case PIN:
    case IOC: w.put(c), w.put(l.pin_name.c_str()); return true;
    case SECTION:
    case FAST_REGION:
      if (!w.require(l.index >= 0, "location.index >= 0")) return false;
      w.put(c), w.put_plus_one(l.index);
      return true;
    case ELA_NAMED:
      w.put(c), w.put_plus_one(l.index);
      if (!l.pin_name.empty()) w.put(c), w.put(l.pin_name.c_str());
      return true;
    case ELA:
    case PLL:
    case LVDSRX:
    case LVDSTX:
    case LVDS_PLLRX:
    case LVDS_PLLTX:
    case YANT_PLL:
      if (!w.require(l.index >= 0, "location.index >= 0")) return false;
      if (xy_set)
        w.put_xy(l, true);
      else
        w.put(c), w.put_plus_one(l.index);
      return true;
    case XIN:
    case XOUT:
      // Same order as in the reader: gol_col, col, index.
      w.put(c), w.put_plus_one(l.gol_col), w.put(c), w.put_plus_one(l.col);
      w.put(c), w.put_plus_one(l.index);
      return true;
    case CUSTOM_REGION: return put_region(w, l);
    case YANT_RX:
    case YANT_TX:
    case YANT_RXFIFO:
    // Writes the column alone. If gol_col is set as well, create_asgn_string notices that it is
    // lost and turns to the readable forms.
    case YANT_TXFIFO: w.put(c), w.put_plus_one(l.col); return true;
    case SEXP: w.put_plus_one(l.index); return true;
    case PORTDATAOUT:
    case DSPMULT:
    case SERDESTX:
    case SERDESRX:
    case PEQTX:
    case PEQRX:
    case XGMII:
    case AZV: w.put_xy(l, true); return true;
    case LCCOMB:
    case LCFF:
    case FF:
    case LABCELL:
    case OSKUCELL:
      if (!w.require(l.index >= 0, "location.index >= 0")) return false;
      // Without coordinates just the name is written. An assignment text then fails its round trip
      // and gets its value from a readable form.
      if (xy_set) w.put_xy(l, true);
      return true;
    case ILLEGAL:
    case QEZ_COL:
    case FENTAR:
    case DPRAM:
    case XCLK:
    case XDEDIO:
    case ANY_VASTOLAB_ROW:
    case ANY_VASTOLAB_COL:
    case ANY_FAST_REGION:
    case ANY_ROW:
    case ANY_COL:
    case ANY: return true;
    default:
      // PORTDATAOUT lies within the first range but needs N, so its own case above takes it before
      // this test.
      if ((type >= ZOBU && type <= DSP) || type == DSPOUT || type == QUAD ||
          (type >= PROGRAM && type <= OSC)) {
        w.put_xy(l, false);
        return true;
      }
      if (!checked) VYR_INTERNAL_ERROR("Illegal location type when generating asignment string");
      return false;
  }
}

namespace {

// Everything the parser sets (the second pin name is never read).
bool same_location(const VYR_PARSED_LOCATION& a, const VYR_PARSED_LOCATION& b) {
  // The corner kinds are compared too, since a region can have equal numbers and differ only in
  // them.
  return a.type == b.type && a.index == b.index && a.row == b.row && a.col == b.col &&
         a.gol_row == b.gol_row && a.gol_col == b.gol_col && a.pin_name == b.pin_name &&
         a.row_1 == b.row_1 && a.col_1 == b.col_1 && a.gol_row_1 == b.gol_row_1 &&
         a.gol_col_1 == b.gol_col_1 && a.bl_type == b.bl_type && a.tr_type == b.tr_type &&
         a.x == b.x && a.y == b.y;
}

// The rests of the parser's forms, written from the fields they set.
typedef bool (*FORM_WRITER)(WRITER&, const VYR_PARSED_LOCATION&);
// Tried in this order for any kind, and the first that reads back to the same fields is used, so a
// form need not know which kinds it suits. A form added to read_location needs a counterpart here
// if the normal writer does not produce it.
const FORM_WRITER readable_forms[] = {
    [](WRITER& w, const VYR_PARSED_LOCATION& l) {  // {n}_{m}_{L}{k}
      w.put_plus_one(l.index), w.put('_'), w.put_plus_one(l.col), w.put('_');
      return w.put_row_col(l.gol_row, l.gol_col);
    },
    [](WRITER& w, const VYR_PARSED_LOCATION& l) {  // {n}_{L}{m}
      w.put_plus_one(l.index), w.put('_');
      return w.put_row_col(l.row, l.col);
    },
    [](WRITER& w, const VYR_PARSED_LOCATION& l) { return w.put_xy(l, true), true; },
    [](WRITER& w, const VYR_PARSED_LOCATION& l) { return w.put_xy(l, false), true; },
    [](WRITER& w, const VYR_PARSED_LOCATION& l) { return w.put_plus_one(l.index), true; },
    [](WRITER& w, const VYR_PARSED_LOCATION& l) {  // {n}_{L}
      // Fits an EC with a row and no column: index 1, row 0 gives "2_A".
      w.put_plus_one(l.index), w.put('_');
      return w.put_letters(l.row);
    },
    [](WRITER& w, const VYR_PARSED_LOCATION& l) {  // _{n}_{m}_{k}
      w.put('_'), w.put_plus_one(l.gol_col), w.put('_'), w.put_plus_one(l.col), w.put('_');
      return w.put_plus_one(l.index), true;
    },
    [](WRITER& w, const VYR_PARSED_LOCATION& l) {  // _{n}_{L}{m}
      w.put('_'), w.put_plus_one(l.col), w.put('_');
      return w.put_row_col(l.gol_row, l.gol_col);
    },
    [](WRITER& w, const VYR_PARSED_LOCATION& l) { return w.put('_'), w.put_row_col(l.row, l.col); },
    [](WRITER& w, const VYR_PARSED_LOCATION& l) { return w.put('_'), w.put_letters(l.row); },
    [](WRITER& w, const VYR_PARSED_LOCATION& l) { return w.put('_'), w.put_letters(l.index); },
    [](WRITER& w, const VYR_PARSED_LOCATION& l) {  // _{n}_{m}
      w.put('_'), w.put_plus_one(l.col), w.put('_'), w.put_plus_one(l.gol_col);
      return true;
    },
    [](WRITER& w, const VYR_PARSED_LOCATION& l) { return w.put('_'), w.put_plus_one(l.col), true; },
    [](WRITER& w, const VYR_PARSED_LOCATION& l) {
      return w.put('_'), w.put_plus_one(l.gol_col), true;
    },
    [](WRITER& w, const VYR_PARSED_LOCATION& l) {
      return w.put('_'), w.put_row_col(l.gol_row, l.gol_col);
    },
    [](WRITER& w, const VYR_PARSED_LOCATION& l) { return w.put('_'), w.put_letters(l.gol_row); },
    [](WRITER& w, const VYR_PARSED_LOCATION& l) {  // {n}_{L}, a VastoLAB row
      // Looks like the form with an index and a row, but takes gol_row; the round trip tells which
      // of the two fields the kind uses.
      w.put_plus_one(l.index), w.put('_');
      return w.put_letters(l.gol_row);
    },
    [](WRITER& w, const VYR_PARSED_LOCATION& l) {  // {n}_{m}, a VastoLAB column
      w.put_plus_one(l.index), w.put('_'), w.put_plus_one(l.gol_col);
      return true;
    },
    [](WRITER& w, const VYR_PARSED_LOCATION& l) { return w.put('_'), w.put_number(l.index), true; },
    [](WRITER& w, const VYR_PARSED_LOCATION& l) {
      return w.put('_'), w.put_plus_one(l.index), true;
    },
    [](WRITER& w, const VYR_PARSED_LOCATION& l) {  // the coordinates of both region corners
      w.put("_X"), w.put_number(l.row), w.put("_Y"), w.put_number(l.col);
      w.put("_X"), w.put_number(l.row_1), w.put("_Y"), w.put_number(l.col_1);
      return true;
    },
};

}  // namespace

bool LOC::write_readable_form(VYR_STRING& out, const VYR_PARSED_LOCATION& location) {
  for (FORM_WRITER form : readable_forms) {
    // The kind is used as an index without a test, so the caller must have made sure it is within
    // the enum.
    VYR_STRING text = location_type_names[location.type];
    // Checked, so letters outside the table make a form fail and the search goes on, instead of
    // raising an assertion.
    WRITER w{text, true};
    if (!form(w, location)) continue;
    VYR_PARSED_LOCATION back;
    read_location(text.c_str(), &back);
    // Proof by reading back: for a YANT_RX with col 1 and gol_col 2 the forms are tried until
    // "YANT_RX_2_3" returns the same fields.
    if (same_location(back, location)) {
      out = text;
      return true;
    }
  }
  // out is not touched in this case, which lets the caller keep the text it had.
  return false;
}

void LOC::create_asgn_string(VYR_STRING& out, const VYR_PARSED_LOCATION& location) {
  VYR_ASSERT_TEXT(location.type >= ILLEGAL && location.type <= ANY,
                  "type >= ILLEGAL && type <= ANY");
  out = location_type_names[location.type];
  // Unchecked, so a field the kind needs and does not have is an internal error here, not a silent
  // failure.
  append_value_string(out, location, '_', false);
  if (location.type == ILLEGAL) return;
  // Catches values the normal form drops. An SEXP with index, col and both gol fields is first
  // written as its index alone, which reads back with the others at -1.
  VYR_PARSED_LOCATION back;
  read_location(out.c_str(), &back);
  if (same_location(back, location)) return;
  // Kinds 21 and 38 write only the index, as they are meant to.
  if (back.type == location.type && (location.type == SECTION || location.type == FAST_REGION))
    return;
  // The result is not needed: if no form gives the fields back, the first text stays in out.
  write_readable_form(out, location);
}

bool LOC::write_ui_string(VYR_STRING& out, const VYR_PARSED_LOCATION& l, bool checked) {
  WRITER w{out, checked};
  if (!w.require(l.type >= ILLEGAL && l.type <= ANY, "type >= ILLEGAL && type <= ANY"))
    return false;
  if (l.type != FAST_REGION) {
    // Replaces whatever out held; the value is then added with blanks as separators.
    out = location_type_ui_names[l.type];
    return append_value_string(out, l, ' ', checked);
  }
  if (!w.require(l.index >= 0, "location.index >= 0")) return false;
  char buf[96];
  // Even indexes are at the top and odd ones at the bottom, two to a number: 0 is "Top Fast Region
  // 1", 1 is "Bottom Fast Region 1" and 2 is "Top Fast Region 2".
  std::snprintf(buf, sizeof(buf), l.index % 2 == 0 ? "Top%c%s%c%d" : "Bottom%c%s%c%d", ' ',
                location_type_ui_names[FAST_REGION].c_str(), ' ', l.index / 2 + 1);
  out = buf;
  return true;
}

void LOC::create_ui_string(VYR_STRING& out, const VYR_PARSED_LOCATION& location) {
  write_ui_string(out, location, false);
}

void LOC::asgn_to_ui_string(const char* text, VYR_STRING& out) {
  if (!text) text = "";
  VYR_PARSED_LOCATION location;
  create_parsed_location(text, &location);
  // A text that cannot be parsed or displayed comes back unchanged, replacing any half-written
  // result. So text must not point into out, which may be overwritten before it is copied.
  if (location.type == ILLEGAL || !write_ui_string(out, location, true)) out = text;
}

// ---------------------------------------------------------------------------------------
// Stored form

namespace {
void location_fields(VYR_PARSED_LOCATION* location, VYR_READ_CHECKS&) {
  // Stored numbers have not been through the parser, so a kind may lack fields it needs or hold a
  // row beyond the letter table.
  if (!VYR_LOCATION_WRITER::writable(*location))
    VYR_READ_CHECKS::fail("location fields do not fit its kind");
}
}  // namespace

void VYR_PARSED_LOCATION::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &VYR_PARSED_LOCATION::s_thunk, this);
  field(s, "type", 320);
  // The bounds go with the transfer because the kind later serves as an index into the name
  // tables.
  type = static_cast<VYR_LOCATION_OPTION::LOCATION_TYPE>(
      s.xfr_enum(type, VYR_LOCATION_OPTION::ILLEGAL, VYR_LOCATION_OPTION::ANY));
  // Name, number and address of the integer fields, in stored order. They are in three groups
  // because the two pin names, 326 and 333, are stored between them.
  struct {
    const char* name;
    int number;
    int32_t* field;
  } const ints1[] = {{"index", 321, &index},
                     {"row", 322, &row},
                     {"col", 323, &col},
                     {"gol_row", 324, &gol_row},
                     {"gol_col", 325, &gol_col}},
          ints2[] = {{"row_1", 327, &row_1},         {"col_1", 328, &col_1},
                     {"gol_row_1", 329, &gol_row_1}, {"gol_col_1", 330, &gol_col_1},
                     {"bl_type", 331, &bl_type},     {"tr_type", 332, &tr_type}},
          ints3[] = {{"x", 334, &x}, {"y", 335, &y}};
  auto xfr_ints = [&](const auto& fields) {
    for (const auto& f : fields) {
      field(s, f.name, f.number);
      s.xfr_int(f.field);
    }
  };
  xfr_ints(ints1);
  field(s, "pin_name", 326);
  vyr_xfr_string(pin_name, s);
  xfr_ints(ints2);
  field(s, "pin_name_1", 333);
  vyr_xfr_string(pin_name_1, s);
  xfr_ints(ints3);
  // Added once the fields are transferred and for reading alone; the check needs the kind and its
  // fields together.
  if (s.m_reading)
    VYR_READ_CHECKS::of(s).add<VYR_PARSED_LOCATION, location_fields>(VYR_READ_CHECKS::OWN, this);
}

// ---------------------------------------------------------------------------------------
// The option part

VYR_LOCATION_OPTION::~VYR_LOCATION_OPTION() {}
// The cast tests nothing, so the segment handed in must really be a VYR_VLT_SEGMENT.
void VYR_LOCATION_OPTION::serialize(VLT_SEGMENT& segment) {
  *this << static_cast<VYR_VLT_SEGMENT&>(segment);
}
const VLT_VIRTUAL_THUNK_INFO* VYR_LOCATION_OPTION::vlt_thunk_info() const { return &s_thunk; }
void* VYR_LOCATION_OPTION::vlt_this_ptr() { return this; }
bool VYR_LOCATION_OPTION::is_auto_match_vlt_xfr(const VYR_LOCATION_OPTION*, VLT_MATCH_DATA*) const {
  vyr_vlt_auto_match_stub("VYR_LOCATION_OPTION");
}
MRV_VALUE_TYPE_ENUM VYR_LOCATION_OPTION::get_mrv_value_type() const {
  return MRV_VALUE_TYPE_LOCATION;
}

VYR_OPTION* VYR_LOCATION_OPTION::create_option(MEM_SEGMENT*, VYR_ASSIGNMENT* asgn,
                                               VYR_OPTION_TARGET* target) {
  // Running out of memory is reported as null, so the caller must test the result; other
  // exceptions pass through.
  try {
    return new VYR_LOCATION_OPTION(asgn, target);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

VYR_LOCATION_OPTION::LOCATION_TYPE VYR_LOCATION_OPTION::get_opt_type() const {
  // Parses the whole text to get the kind, so a caller that needs the fields as well does better
  // with get_value.
  VYR_PARSED_LOCATION location;
  get_value(&location);
  return location.type;
}

void VYR_LOCATION_OPTION::get_value(VYR_PARSED_LOCATION* location) const {
  // Nothing is kept between calls, so the result follows the text of the moment; a text that fits
  // no form gives ILLEGAL.
  create_parsed_location(get_value_str_for_internal_read(), location);
}

void VYR_LOCATION_OPTION::debug_dump(std::ostream& out) const {
  VYR_OPTION::debug_dump(out);
  // The stream is set back to decimal, or later numbers on it would come out in hexadecimal.
  out << "\tm_chip: " << std::hex << reinterpret_cast<uintptr_t>(m_chip) << std::dec << "\n";
}

// ---------------------------------------------------------------------------------------
// Lookups

VYR_LOCATION_OPTION* VYR_LOCATION_OPTION::get_option(const VYR_OPTION_INTERFACE* target) {
  return get_option(target, true);
}

VYR_LOCATION_OPTION* VYR_LOCATION_OPTION::get_option(const VYR_OPTION_INTERFACE* target,
                                                     bool mark) {
  // A pin site takes precedence; the region site is looked up only when there is none. The cast
  // below relies on both variables holding location options.
  VYR_OPTION* found =
      VYR_OPTION::generic_placement_resolution(target, MRV_VARIABLE_TYPE_PIN_SITE, mark);
  if (!found)
    found = VYR_OPTION::generic_placement_resolution(target, MRV_VARIABLE_TYPE_REGION_SITE, mark);
  return static_cast<VYR_LOCATION_OPTION*>(found);
}

VYR_LOCATION_OPTION* VYR_LOCATION_OPTION::get_location_option(const VYR_OPTION_INTERFACE* target,
                                                              MRV_VARIABLE_TYPE_ENUM type) {
  return get_location_option(target, type, true);
}

VYR_LOCATION_OPTION* VYR_LOCATION_OPTION::get_location_option(const VYR_OPTION_INTERFACE* target,
                                                              MRV_VARIABLE_TYPE_ENUM type,
                                                              bool mark) {
  // Checked before the lookup because the static cast below would not notice an option of another
  // class.
  vyr_check_value_type(type, MRV_VALUE_TYPE_LOCATION, MRV_VALUE_TYPE_LOCATION);
  return static_cast<VYR_LOCATION_OPTION*>(VYR_OPTION::get_option(target, type, mark));
}

uint32_t VYR_LOCATION_OPTION::get_multi_location_options(
    const VYR_OPTION_INTERFACE* target, MRV_VARIABLE_TYPE_ENUM type,
    VYR_TYPED_OPTION_LIST<VYR_LOCATION_OPTION>* results, bool append) {
  vyr_check_value_type(type, MRV_VALUE_TYPE_LOCATION, MRV_VALUE_TYPE_LOCATION);
  uint32_t n = get_multi_options_impl<VYR_LOCATION_OPTION>(target, type, results, append ? 14 : 6);
  // Skipped when nothing was found; otherwise mark_found is given the whole list, not just a
  // count.
  if (n != 0) mark_found(*results);
  return n;
}
