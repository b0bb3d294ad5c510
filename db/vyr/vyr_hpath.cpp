// Hierarchy paths and levels: splitting, level parsing, checks and printing.
#include <cstring>
#include <ostream>
#include <type_traits>

#include "pyr_basics/pyr_basics.h"
#include "vyr_assert.h"
#include "vyr_hpath_sys.h"

namespace {

// Compares against fixed ASCII ranges, so the answer does not depend on the locale and the
// function can run at compile time, where the two character tables below need it.
constexpr bool is_ascii_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

inline void append_text(VYR_STRING& to, std::string_view text) {
  to.append(text.data(), text.size());
}

// The number of '|' in a text, eight characters at a time.
size_t count_separators(std::string_view text) {
  // All eight bytes of a word are tested at once. Adding 0x7F to the low seven bits of a byte
  // gives at most 0xFE, so no carry reaches the next byte and the zero-byte test is exact, not
  // approximate. The multiplication adds the eight flags into the top byte, where a sum of at most
  // 8 fits.
  const uint64_t ones = 0x0101010101010101ull, low7 = 0x7F7F7F7F7F7F7F7Full;
  const uint64_t bars = ones * static_cast<unsigned char>('|');
  size_t count = 0, i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word;
    // The copy reads a word from any address without an alignment requirement. Byte order does not
    // matter, because the bytes are just counted.
    std::memcpy(&word, text.data() + i, 8);
    uint64_t x = word ^ bars;                           // a zero byte for each '|'
    uint64_t zero = ~(((x & low7) + low7) | x | low7);  // its high bit set, no other
    count += ((zero >> 7) * ones) >> 56;                // the sum of the bytes' 0 or 1
  }
  // The last zero to seven characters do not fill a word and are compared singly.
  for (; i < text.size(); ++i) count += text[i] == '|';
  return count;
}

bool is_open_bracket(char c) { return c == '(' || c == '[' || c == '{'; }
bool is_close_bracket(char c) { return c == ')' || c == ']' || c == '}'; }

// An index text: one optional '-', then one or more digits, '*' or '?'.
bool is_index_text(std::string_view text) {
  // The sign needs something after it: "-" alone and an empty text are both refused by the next
  // test. "-12", "*" and "1?" pass, "1-2" does not.
  size_t i = (!text.empty() && text[0] == '-') ? 1 : 0;
  if (i == text.size()) return false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (!((c >= '0' && c <= '9') || c == '*' || c == '?')) return false;
  }
  return true;
}

// Orders two index texts: signed decimal numbers by value, anything else digit-aware.
int compare_index_text(const VYR_STRING& a, const VYR_STRING& b) {
  // Numbers are compared by value when both texts parse, so "2" comes before "10". If one of them
  // does not parse, for example a wildcard, both are compared as text.
  int64_t x = 0, y = 0;
  if (gen_parse_int64(a.c_str(), &x) && gen_parse_int64(b.c_str(), &y))
    return x < y ? -1 : (x > y ? 1 : 0);
  return gen_lexcmp(a.c_str(), b.c_str());
}

// Walks the bracket groups of a bus part: open left separator right close, repeated (with an
// empty separator: open text close). Calls on_group (k, left, right) for group k in text
// order; false when any group is malformed.
template <class F>
bool walk_bus_groups(std::string_view part, char open, char close, std::string_view separator,
                     F on_group) {
  // With separator ":" the part "[3:0][7:4]" gives on_group(0, "3", "0") and on_group(1, "7",
  // "4"). Groups are reported as they are met, so a malformed later group returns false after
  // earlier calls were made. A caller that must not act on half a match walks the part once before
  // storing anything.
  size_t pos = 0;
  size_t k = 0;
  while (pos < part.size()) {
    // Groups must follow each other directly up to the end of the part: "[3]x" fails here on the
    // 'x'.
    if (part[pos] != open) return false;
    size_t begin = pos + 1;
    if (begin >= part.size()) return false;
    std::string_view left, right;
    size_t end;
    if (separator.empty()) {
      // Without a separator the group runs to the first closing bracket and its content is not
      // judged, so "[3:0]" also passes as one text "3:0". Callers therefore have to try a range
      // before an index.
      end = part.find(close, begin);
      if (end == std::string_view::npos || end == begin) return false;
      left = part.substr(begin, end - begin);
    } else {
      // The search stops at the first character of the separator, and the whole separator must
      // then stand there. For ".." a single '.' in the left text therefore fails the group and is
      // not skipped over.
      size_t sep = begin;
      while (sep < part.size() && part[sep] != separator[0] && part[sep] != close) ++sep;
      // Refuses a group that has no separator before its closing bracket, and one with an empty
      // left side. The right side gets the same emptiness test further down.
      if (sep >= part.size() || part[sep] == close || sep == begin) return false;
      if (part.compare(sep, separator.size(), separator) != 0) return false;
      size_t rbegin = sep + separator.size();
      end = part.find(close, rbegin);
      if (end == std::string_view::npos || end == rbegin) return false;
      left = part.substr(begin, sep - begin);
      right = part.substr(rbegin, end - rbegin);
    }
    on_group(k++, left, right);
    pos = end + 1;
  }
  // An empty part has no groups and counts as no match.
  return k > 0;
}

// The characters of a symbol: ASCII letters and digits, . - _ ~ [ ] / and the wildcard or
// special characters $ ( ) * ?.
struct SYMBOL_CHARS {
  bool accepts[256];
  constexpr SYMBOL_CHARS() : accepts() {
    // Bytes from 128 up stay false, so text outside ASCII is not accepted in a symbol unless an
    // escape comes before it.
    for (int c = 0; c < 128; ++c) accepts[c] = is_ascii_alnum(static_cast<char>(c));
    for (const char* p = ".-_~[]/$()*?"; *p; ++p) accepts[static_cast<unsigned char>(*p)] = true;
  }
};
constexpr SYMBOL_CHARS g_symbol_chars;  // built at compile time: no start-up order

}  // namespace

// ---------------------------------------------------------------------------------------------
// VYR_HPATH_SPLITTER

void VYR_HPATH_SPLITTER::split(std::string_view text) {
  // Only a view of the text is kept and the pieces are offsets into it, so the caller's text must
  // outlive the use of get_piece.
  m_text = text;
  m_rooted = false;
  m_error = false;
  m_count = 0;
  m_pieces.clear();
  size_t pos = 0;
  if (!text.empty() && text[0] == '|') {
    m_rooted = true;
    pos = 1;
  }
  // A '|' at the very end is allowed: "a|b|" gives the pieces "a" and "b". An empty piece stops
  // the loop with the error set, so "a||b" keeps just "a". An empty text and a lone "|" give no
  // pieces and no error.
  while (pos < text.size()) {
    size_t end = text.find('|', pos);
    if (end == std::string_view::npos) end = text.size();
    if (end == pos) {
      m_error = true;
      break;
    }
    add_piece(pos, end - pos);
    pos = end + 1;
  }
}

// The first FIXED_PIECES pieces go into the built-in array and later ones into the vector, so a
// short path needs no allocation. get_piece_info relies on this split when it subtracts
// FIXED_PIECES from the index.
void VYR_HPATH_SPLITTER::add_piece(size_t offset, size_t length) {
  if (m_count < FIXED_PIECES)
    m_fixed[m_count] = PIECE{offset, length};
  else
    m_pieces.push_back(PIECE{offset, length});
  ++m_count;
}

const VYR_HPATH_SPLITTER::PIECE& VYR_HPATH_SPLITTER::get_piece_info(size_t i) const {
  VYR_ASSERT_TEXT(i < m_count, "Invalid index argument");
  return i < FIXED_PIECES ? m_fixed[i] : m_pieces[i - FIXED_PIECES];
}

std::string_view VYR_HPATH_SPLITTER::get_piece(size_t i) const {
  const PIECE& piece = get_piece_info(i);
  return m_text.substr(piece.offset, piece.length);
}

// ---------------------------------------------------------------------------------------------
// VYR_COMP_PARSER

namespace {

// What the level scan sees in a character: a kind in the low bits, and whether the symbol
// check refuses it. 0 for an ordinary symbol character.
enum : uint8_t {
  SCAN_COLON = 1,
  SCAN_MARK,
  SCAN_DOT,
  SCAN_OPEN_SQUARE,
  SCAN_OPEN_ROUND,
  SCAN_OPEN_CURLY,
  SCAN_CLOSE_SQUARE,
  SCAN_CLOSE_OTHER,
  SCAN_BAR,
  SCAN_ESCAPE,
  // The kinds are plain numbers, not bits, and must stay within this mask. The two flags above it
  // are independent bits that can be combined with a kind.
  SCAN_KIND = 0x0F,
  SCAN_NOT_NAME = 0x40,  // not a letter, digit or '_'
  SCAN_NOT_SYMBOL = 0x80
};
struct SCAN_CLASSES {
  uint8_t of[256];
  constexpr SCAN_CLASSES() : of() {
    for (int c = 0; c < 256; ++c) {
      // A class of 0 is left for letters, digits and '_' alone. Characters such as '-' or '$' are
      // fine in a symbol but still carry SCAN_NOT_NAME, so the scan does not skip them.
      of[c] = (c < 128 && g_symbol_chars.accepts[c]) ? 0 : SCAN_NOT_SYMBOL;
      if (!(is_ascii_alnum(static_cast<char>(c)) || c == '_')) of[c] |= SCAN_NOT_NAME;
    }
    of[uint8_t(':')] |= SCAN_COLON;
    of[uint8_t('~')] |= SCAN_MARK;
    of[uint8_t('.')] |= SCAN_DOT;
    of[uint8_t('[')] |= SCAN_OPEN_SQUARE;
    of[uint8_t('(')] |= SCAN_OPEN_ROUND;
    of[uint8_t('{')] |= SCAN_OPEN_CURLY;
    of[uint8_t(']')] |= SCAN_CLOSE_SQUARE;
    of[uint8_t(')')] |= SCAN_CLOSE_OTHER;
    of[uint8_t('}')] |= SCAN_CLOSE_OTHER;
    of[uint8_t('|')] |= SCAN_BAR;
    // This is an assignment and not an or: the loop above gave the backslash SCAN_NOT_SYMBOL,
    // which has to go.
    of[uint8_t('\\')] = SCAN_ESCAPE | SCAN_NOT_NAME;  // accepted, and so is every later character
  }
};
constexpr SCAN_CLASSES g_scan_classes;

}  // namespace

// One pass. The separator is the first ':' while no bracket of any kind is open (one flag, as
// it stood before the character); the mark is the first '~'. The port dot is the first '.'
// while no '[' is open, with a flag of its own for each of the two instance starts.
void VYR_COMP_PARSER::scan(std::string_view text, bool to_level_end) {
  // The two-element arrays serve two readings of the same text: slot 0 for an instance that starts
  // at the text start, slot 1 for one that starts after the separator. Filling both in one pass
  // lets split_and_check choose later without another scan. npos means not found.
  m_syn_pos = m_separator_pos = npos;
  m_dot[0] = m_dot[1] = m_open[0] = m_open[1] = npos;
  m_bad[0] = m_bad[1] = m_escape[0] = m_escape[1] = npos;
  m_name = true;
  // A leading backslash turns off the separator and the mark for the whole text. Dots and opening
  // brackets are still recorded.
  const bool escaped = !text.empty() && text[0] == '\\';
  bool in_brackets = false;
  bool in_square[2] = {false, false};
  size_t mark = npos;
  size_t i = 0;
  const size_t n = text.size();
  for (; i < n; ++i) {
    const uint8_t c = g_scan_classes.of[static_cast<unsigned char>(text[i])];
    if (c == 0) continue;
    const uint8_t kind = c & SCAN_KIND;
    // The test comes before the flags are looked at, so the '|' that ends a level spoils neither
    // m_name nor m_bad. When the scan is not to stop at the level end, '|' is treated as a refused
    // character.
    if (kind == SCAN_BAR && to_level_end) break;
    if (c & SCAN_NOT_NAME) m_name = false;
    // Taken before the switch, so the separator itself still counts as before. It is recorded as a
    // refused character for slot 0 but not for slot 1, whose instance begins one character later.
    const bool after = m_separator_pos != npos;
    if (c & SCAN_NOT_SYMBOL) {
      if (m_bad[0] == npos) m_bad[0] = i;
      if (after && m_bad[1] == npos) m_bad[1] = i;
    }
    switch (kind) {
      case SCAN_COLON:
        if (!escaped && !after && !in_brackets) m_separator_pos = i;
        break;
      case SCAN_MARK:
        if (!escaped && mark == npos) mark = i;
        break;
      case SCAN_DOT:
        // A dot between square brackets belongs to an index or to a ".." range, not to a port: in
        // "a[1..0].p" the recorded dot is the one before "p".
        if (m_dot[0] == npos && !in_square[0]) m_dot[0] = i;
        if (after && m_dot[1] == npos && !in_square[1]) m_dot[1] = i;
        break;
      case SCAN_OPEN_SQUARE:
      case SCAN_OPEN_ROUND:
        if (m_open[0] == npos) m_open[0] = i;
        if (after && m_open[1] == npos) m_open[1] = i;
        if (kind == SCAN_OPEN_SQUARE) {
          // The two flags differ when a square bracket was opened before the separator. In
          // "u[a):b.c" the ')' ends the bracket state, so ':' separates. The dot is then hidden in
          // slot 0, where '[' is still open, but found in slot 1.
          in_square[0] = true;
          in_square[1] = after;
        }
        in_brackets = true;
        break;
      // A curly bracket keeps a ':' from being the separator, but it is not recorded as the start
      // of a bus part, since no language in the tables uses it.
      case SCAN_OPEN_CURLY: in_brackets = true; break;
      case SCAN_CLOSE_SQUARE:
        in_square[0] = in_square[1] = false;
        in_brackets = false;
        break;
      case SCAN_CLOSE_OTHER: in_brackets = false; break;
      case SCAN_ESCAPE:
        if (m_escape[0] == npos) m_escape[0] = i;
        if (after && m_escape[1] == npos) m_escape[1] = i;
        break;
      default: break;
    }
  }
  // Cut to what was scanned. For a scan to the level end this drops the '|' and everything after
  // it, and its size tells set_hpath where the piece ends.
  m_text = std::string_view(text.data(), i);
  // A '~' with nothing before it, at the start or directly after the separator, is part of the
  // name and not a mark. Since just the first '~' is remembered, "~a~b" has no mark at all.
  if (mark != npos && mark != 0 && !(m_separator_pos != npos && mark == m_separator_pos + 1))
    m_syn_pos = mark;
}

// ---------------------------------------------------------------------------------------------
// VYR_HLEVEL

const char VYR_HLEVEL::open_table[VYR_HLEVEL::UNKNOWN_LANGUAGE + 1] = {'[', '(', '[', '[', '['};
const char VYR_HLEVEL::close_table[VYR_HLEVEL::UNKNOWN_LANGUAGE + 1] = {']', ')', ']', ']', ']'};
// The tables have a row for UNKNOWN_LANGUAGE as well, so that debug_dump and print_length can
// index them for a level whose language is still open. The three accessors below assert a definite
// language instead.
const char* const VYR_HLEVEL::range_table[VYR_HLEVEL::UNKNOWN_LANGUAGE + 1] = {":", " downto ",
                                                                               "..", "..", ".."};

char VYR_HLEVEL::open_bus_char(LANGUAGE lang) {
  VYR_ASSERT(lang < VYR_HLEVEL::UNKNOWN_LANGUAGE);
  return open_table[lang];
}

char VYR_HLEVEL::close_bus_char(LANGUAGE lang) {
  VYR_ASSERT(lang < VYR_HLEVEL::UNKNOWN_LANGUAGE);
  return close_table[lang];
}

const char* VYR_HLEVEL::bus_range_separator(LANGUAGE lang) {
  VYR_ASSERT(lang < VYR_HLEVEL::UNKNOWN_LANGUAGE);
  return range_table[lang];
}

VYR_HLEVEL::VYR_HLEVEL(LANGUAGE lang, bool tail) : m_tail(tail), m_type(SCALAR), m_language(lang) {}

VYR_HLEVEL::VYR_HLEVEL(std::string_view text, LANGUAGE lang, bool tail, VYR_HPATH_CHECK_TYPE check)
    : m_tail(tail), m_type(SCALAR), m_language(lang) {
  set_hlevel(text, lang, tail, check);
}

VYR_HLEVEL::VYR_HLEVEL(const VYR_HLEVEL& other)
    : m_tail(false), m_type(SCALAR), m_language(UNKNOWN_LANGUAGE) {
  copy_parts(other);
}

static_assert(std::is_nothrow_move_constructible<VYR_HLEVEL>::value,
              "a path's storage must move its levels, not copy them");

VYR_HLEVEL& VYR_HLEVEL::operator=(const VYR_HLEVEL& other) {
  if (this != &other) copy_parts(other);
  return *this;
}

// m_status is left out on purpose of the list: assignment keeps the target's own status bits. Code
// that reuses a level, such as copy_from, has to reset them itself.
void VYR_HLEVEL::copy_parts(const VYR_HLEVEL& other) {
  m_language = other.m_language;
  m_type = other.m_type;
  m_ranges = other.m_ranges;
  m_indices = other.m_indices;
  m_port_owner = other.m_port_owner;
  m_port = other.m_port;
  m_entity = other.m_entity;
  m_architecture = other.m_architecture;
  m_instance = other.m_instance;
  m_synthesized = other.m_synthesized;
  m_tail = other.m_tail;
}

// ERROR is set together with the cause, so validity can be tested with one flag while the causes
// add up beside it.
void VYR_HLEVEL::set_error(STATUS cause) {
  m_status.set_flag(ERROR);
  m_status.set_flag(cause);
}

// Brackets are tracked with one flag and not by depth, as in the parser's scan, so the first
// closing bracket of any kind ends the bracket state. A null pointer gives npos.
size_t VYR_HLEVEL::find_entity_instance_separator(const char* chars, size_t length) {
  if (chars == nullptr) return npos;
  bool in_brackets = false;
  for (size_t i = 0; i < length; ++i) {
    char c = chars[i];
    if (is_open_bracket(c))
      in_brackets = true;
    else if (is_close_bracket(c))
      in_brackets = false;
    else if (c == ':' && !in_brackets)
      return i;
  }
  return npos;
}

// The parser holds views of the text, and parse clears this level's strings before it reads them.
// The text must therefore not point into this same level.
void VYR_HLEVEL::set_hlevel(std::string_view text, LANGUAGE lang, bool tail,
                            VYR_HPATH_CHECK_TYPE check) {
  parse(VYR_COMP_PARSER(text), lang, tail, check);
}

void VYR_HLEVEL::parse(const VYR_COMP_PARSER& parser, LANGUAGE lang, bool tail,
                       VYR_HPATH_CHECK_TYPE check) {
  // Each part is reset before parsing because the path reuses old level objects. A part left out
  // here would carry over from an earlier text.
  m_type = SCALAR;
  m_language = lang;
  m_tail = tail;
  m_ranges.clear();
  m_indices.clear();
  m_port.clear();
  m_port_owner.clear();
  m_entity.clear();
  m_architecture.clear();
  m_instance.clear();
  m_synthesized.clear();
  // The status must be cleared before the split, since the later checks run just while the level
  // is still valid.
  m_status.reset();

  // The parts were cleared: appending is the cheapest way to set them.
  if (parser.has_separator()) append_text(m_entity, parser.get_entity());
  // For "u1[2]~x" the synthesized text becomes "x" and the instance starts as "u1[2]".
  if (parser.has_mark()) {
    // The entity prefix stays in the instance text, which then fails the instance check.
    append_text(m_synthesized, parser.get_after_mark());
    append_text(m_instance, parser.get_before_mark());
    // Passing false makes positions count from the text start, which matches an instance text that
    // still has its prefix. Ending at the mark keeps dots and brackets after '~' out of the split.
    split_and_check(parser, false, parser.get_mark_pos(), check);
  } else {
    append_text(m_instance, parser.get_instance());
    split_and_check(parser, parser.has_separator(), parser.get_text().size(), check);
  }
  if (is_valid() && m_entity.empty() && m_instance.empty()) set_error(MISSING_ENTITY);
}

void VYR_HLEVEL::set_original_hlevel(std::string_view text) {
  // The parts the parse derives start afresh so that nothing of an earlier parse leaks into
  // this one; architecture, synthesized text, tail flag and language stay.
  m_status.reset();
  m_type = SCALAR;
  m_ranges.clear();
  m_indices.clear();
  m_port.clear();
  m_port_owner.clear();

  VYR_COMP_PARSER parser(text);
  m_entity.assign(parser.get_entity());
  m_instance.assign(parser.get_instance());
  // The split below still runs after this error and fills port and bus parts, but the symbol and
  // bus checks are skipped because the level is already invalid.
  if (parser.has_mark()) set_error(SYNTHESIZED_NOT_ALLOWED);
  split_and_check(parser, parser.has_separator(), text.size(), VYR_HPATH_CHECK_DEFAULT);
}

// The instance text is the level text from the start or from after the separator, up to
// instance_end; the parser's positions are turned into positions in it.
void VYR_HLEVEL::split_and_check(const VYR_COMP_PARSER& parser, bool after_separator,
                                 size_t instance_end, VYR_HPATH_CHECK_TYPE check) {
  // In "ent:u1.p[3]" the separator is at 3, so start is 4. The dot at 6 and the bracket at 8
  // become 2 and 4, their places in the instance text "u1.p[3]".
  size_t start = after_separator ? parser.get_separator_pos() + 1 : 0;
  // npos is larger than any instance_end, so a position that was not found stays npos, just like
  // one that lies beyond the end.
  auto in_instance = [&](size_t pos) { return pos < instance_end ? pos - start : npos; };
  size_t dot = in_instance(parser.get_port_dot(after_separator));
  size_t open = in_instance(parser.get_bus_open(after_separator));
  // Port and port owner are clear here: without a '.' and a bracket the level is a scalar.
  if (dot != npos || open != npos)
    split_instance_at(dot, open);
  else
    m_type = SCALAR;
  // The entity is the text before the separator. The instance checked is the port owner or
  // the instance, each a prefix of the instance text (the bus part is cut off the end).
  if (is_valid() && !m_entity.empty() && !parser.is_symbol(false, m_entity.size()))
    set_error(BAD_ENTITY);
  // The checks go from entity to instance to bus and stop at the first that fails, so the status
  // names the earliest problem.
  if (is_valid()) {
    size_t checked = m_port_owner.empty() ? m_instance.size() : m_port_owner.size();
    // The scan already knows where the first refused character is, so the answer comes from its
    // positions and the text is not read again. With "ent:u1.p[3]" the checked part is the owner
    // "u1", which ends at 4 + 2 = 6.
    check_instance_symbols(parser.is_symbol(after_separator, start + checked));
    if (is_valid() && m_type != SCALAR) check_bus(check);
  }
  // A ':' outside brackets with nothing before it. The parser found the same first ':' that
  // find_entity_instance_separator finds, and none in an escaped text.
  if (is_valid() && m_entity.empty() && parser.has_separator()) set_error(MISSING_ENTITY);
}

std::string_view VYR_HLEVEL::bus_text() const {
  return (!m_port_owner.empty() && !m_port.empty()) ? std::string_view(m_port)
                                                    : std::string_view(m_instance);
}

// Splits the stored instance again. It holds no entity prefix to skip, hence the positions for the
// text start.
bool VYR_HLEVEL::split_instance() {
  VYR_COMP_PARSER scan(m_instance);
  return split_instance_at(scan.get_port_dot(false), scan.get_bus_open(false));
}

bool VYR_HLEVEL::split_instance_at(size_t dot, size_t open) {
  // A bad port ends the split with its error set and the type untouched. A missing port is no
  // failure and goes on to the bus.
  if (!take_port(dot)) return false;
  bool found = false;
  // The bus text is the port when there is one; its first bracket is looked up afresh.
  std::string_view bus = bus_text();
  // The given position refers to the whole instance and may lie in the owner. In "u[1].p" the
  // bracket belongs to "u[1]"; the port "p" has none, so the level is a scalar and the owner keeps
  // its text.
  if (!m_port_owner.empty() && !m_port.empty()) open = VYR_COMP_PARSER(bus).get_bus_open(false);
  // Without an opening bracket of any language no search can match or set a status bit.
  if (open == npos) {
    m_type = SCALAR;
    return false;
  }
  switch (m_language) {
    case VERILOG_LANGUAGE:
    case VHDL_LANGUAGE:
    case DOTTED_LANGUAGE:
      // The range has to be tried first, because find_index accepts any text between brackets and
      // would take "[3:0]" as the single index "3:0".
      found = find_bus(open_table[m_language], close_table[m_language], range_table[m_language],
                       &m_ranges) ||
              find_index(open_table[m_language], close_table[m_language], &m_indices);
      break;
    case MIXED_LANGUAGE:
      // A mixed level settles on the language of the form that matches, so it later prints with
      // the same brackets and separator. A plain index fits both forms and is given to
      // DOTTED_LANGUAGE.
      if (find_bus('[', ']', "..", &m_ranges)) {
        m_language = DOTTED_LANGUAGE;
        found = true;
      } else if (find_bus('[', ']', ":", &m_ranges)) {
        m_language = VERILOG_LANGUAGE;
        found = true;
      } else if (find_index('[', ']', &m_indices)) {
        m_language = DOTTED_LANGUAGE;
        found = true;
      }
      break;
    default:
      // Two separate loops, so that the range forms of all candidate languages are refused before
      // any index form is tried. With a single loop the first language's index search would
      // swallow a range written with another language's separator.
      for (uint32_t l = LANGUAGE_BEGIN; !found && l < LANGUAGE_END; ++l) {
        if (find_bus(open_table[l], close_table[l], range_table[l], &m_ranges)) {
          m_language = static_cast<LANGUAGE>(l);
          found = true;
        }
      }
      for (uint32_t l = LANGUAGE_BEGIN; !found && l < LANGUAGE_END; ++l) {
        if (find_index(open_table[l], close_table[l], &m_indices)) {
          m_language = static_cast<LANGUAGE>(l);
          found = true;
        }
      }
      break;
  }
  // find_index fills m_indices on success and clears it on failure, so an empty vector after a
  // match means a range was found.
  m_type = !found ? SCALAR : (m_indices.empty() ? SLICE : VECTOR);
  return found;
}

bool VYR_HLEVEL::find_port() { return take_port(VYR_COMP_PARSER(m_instance).get_port_dot(false)); }

// The strings are assigned after the check, so a refused port leaves both empty. For "u1.p[3]" the
// owner is "u1" and the port "p[3]", while m_instance keeps the full text until rename_to_bus cuts
// it.
bool VYR_HLEVEL::take_port(size_t dot) {
  m_port.clear();
  m_port_owner.clear();
  if (dot == npos) return true;
  std::string_view candidate = std::string_view(m_instance).substr(dot + 1);
  if (!check_port(candidate)) return false;
  m_port.assign(candidate);
  m_port_owner.assign(m_instance, 0, dot);
  return true;
}

// Removes the bus part from the stored names. The length counts in the text that bus_text
// returned: for port "p[3]" it is 1, the port becomes "p" and the instance is rebuilt as "u1.p".
void VYR_HLEVEL::rename_to_bus(size_t bus_name_length) {
  if (m_port_owner.empty() || m_port.empty()) {
    m_instance.resize(bus_name_length);
  } else {
    m_port.resize(bus_name_length);
    m_instance.assign(m_port_owner);
    m_instance.push_back('.');
    m_instance.append(m_port);
  }
}

bool VYR_HLEVEL::scan_bus_part(char open, char close, std::string_view separator,
                               std::string_view* part, size_t* bus_name_length, size_t* count) {
  std::string_view text = bus_text();
  size_t first = text.find(open);
  if (first == npos) return false;
  *part = text.substr(first);
  // An opening bracket without its closing one is reported as an error. Other malformed groups
  // return false without a status bit: "a[]" stays a scalar whose brackets pass as ordinary symbol
  // characters.
  if (part->find(close) == npos) {
    set_error(UNCLOSED_BUS);
    return false;
  }
  // Validated and counted first so that a failed match allocates nothing.
  *bus_name_length = first;
  *count = 0;
  return walk_bus_groups(*part, open, close, separator,
                         [count](size_t, std::string_view, std::string_view) { ++*count; });
}

bool VYR_HLEVEL::find_bus(char open, char close, std::string_view separator,
                          RANGE_VECTOR* range_info) {
  VYR_ASSERT(range_info != 0);
  range_info->clear();
  std::string_view part;
  size_t bus_name_length, count;
  if (!scan_bus_part(open, close, separator, &part, &bus_name_length, &count)) return false;
  range_info->resize(count);
  walk_bus_groups(part, open, close, separator,
                  [&](size_t k, std::string_view left, std::string_view right) {
                    // Dimensions are stored from right to left, slot 0 being the last group in the
                    // text. For "m[3:0][7:4]" count is 2, so slot 1 holds 3 and 0, and slot 0
                    // holds 7 and 4. Printing and the checks count down to get text order back.
                    RANGE& range = (*range_info)[count - 1 - k];
                    range.first.assign(left);
                    range.second.assign(right);
                  });
  // This must follow the walk: the part and the views passed to the callback point into the string
  // that is cut here.
  rename_to_bus(bus_name_length);
  return true;
}

bool VYR_HLEVEL::find_index(char open, char close, INDEX_VECTOR* index) {
  VYR_ASSERT(index != 0);
  index->clear();
  std::string_view part;
  size_t bus_name_length, count;
  if (!scan_bus_part(open, close, std::string_view(), &part, &bus_name_length, &count))
    return false;
  // Stored in the same reversed order as ranges: "a[1][2]" has "2" in slot 0 and "1" in slot 1.
  index->resize(count);
  walk_bus_groups(part, open, close, std::string_view(),
                  [&](size_t k, std::string_view text, std::string_view) {
                    (*index)[count - 1 - k].assign(text);
                  });
  rename_to_bus(bus_name_length);
  return true;
}

bool VYR_HLEVEL::check_symbol(std::string_view text) {
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c == '\\') return true;  // an escape accepts the rest of the text
    if (!g_symbol_chars.accepts[c]) return false;
  }
  return true;
}

// check_symbol accepts an empty text, but a port needs a name, so "u." is refused.
bool VYR_HLEVEL::check_port_symbol(std::string_view text) {
  return !text.empty() && check_symbol(text);
}

void VYR_HLEVEL::check_component(std::string_view entity) {
  if (!check_symbol(entity)) set_error(BAD_ENTITY);
}

bool VYR_HLEVEL::check_port(std::string_view port) {
  if (check_port_symbol(port)) return true;
  set_error(BAD_PORT);
  return false;
}

// Does the check from the stored strings, for use when no parser with its recorded positions is at
// hand.
void VYR_HLEVEL::check_instance() {
  check_instance_symbols(check_symbol(m_port_owner.empty() ? m_instance : m_port_owner));
}

inline void VYR_HLEVEL::check_instance_symbols(bool accepted) {
  if (!accepted) set_error(BAD_INSTANCE);
  // Tested apart from the symbols, because an empty text passes the symbol check. It catches
  // "ent:" and also "[3]", whose name is empty once the bus part is cut off.
  if (m_instance.empty()) set_error(EMPTY_INSTANCE);
}

void VYR_HLEVEL::check_bus(VYR_HPATH_CHECK_TYPE check) {
  if (m_type == VECTOR) {
    for (size_t d = m_indices.size(); d-- > 0;) {
      if (!is_index_text(m_indices[d])) {
        set_error(BAD_INDEX);
        return;
      }
    }
  } else if (m_type == SLICE) {
    // The caller asked for a path without slices, so a range is refused as a bad index before its
    // ends are looked at.
    if (check == VYR_HPATH_CHECK_NO_SLICE) {
      set_error(BAD_INDEX);
      return;
    }
    for (size_t d = m_ranges.size(); d-- > 0;) {
      bool failed = false;
      // Range ends may be any symbol, such as a name, while an index has to be digits or
      // wildcards. Both ends are checked before returning, so a range with two bad ends sets both
      // flags.
      if (!check_symbol(m_ranges[d].first)) {
        set_error(BAD_LEFT_RANGE);
        failed = true;
      }
      if (!check_symbol(m_ranges[d].second)) {
        set_error(BAD_RIGHT_RANGE);
        failed = true;
      }
      if (failed) return;
    }
  }
}

// Dimension 0 is the rightmost group of the printed level, and the same holds for the range
// getters and for the setters.
const VYR_STRING& VYR_HLEVEL::get_index(size_t dim) const {
  VYR_ASSERT_TEXT(dim < m_indices.size(), "dim passed is out of bounds");
  return m_indices[dim];
}

const VYR_STRING& VYR_HLEVEL::get_left_range(size_t dim) const {
  VYR_ASSERT_TEXT(dim < m_ranges.size(), "dim passed is out of bounds");
  return m_ranges[dim].first;
}

const VYR_STRING& VYR_HLEVEL::get_right_range(size_t dim) const {
  VYR_ASSERT_TEXT(dim < m_ranges.size(), "dim passed is out of bounds");
  return m_ranges[dim].second;
}

// Grows the vector to reach the dimension and leaves skipped ones as empty strings. The level type
// is not changed, so the caller must also set VECTOR for the indices to be printed.
void VYR_HLEVEL::set_index(std::string_view text, size_t dim) {
  if (m_indices.size() < dim + 1) m_indices.resize(dim + 1);
  m_indices[dim].assign(text);
}

// Left and right ends share one element, so setting one end of a new dimension creates the other
// as an empty text. infer_bus uses that emptiness to mean not set yet.
void VYR_HLEVEL::set_left_range(std::string_view text, size_t dim) {
  if (m_ranges.size() < dim + 1) m_ranges.resize(dim + 1);
  m_ranges[dim].first.assign(text);
}

void VYR_HLEVEL::set_right_range(std::string_view text, size_t dim) {
  if (m_ranges.size() < dim + 1) m_ranges.resize(dim + 1);
  m_ranges[dim].second.assign(text);
}

// Chooses parts by format and type. Whether the text of a part is empty is left to print and
// print_length.
unsigned VYR_HLEVEL::string_parts(VYR_HLEVEL_FORMAT_TYPE format) const {
  return (format == VYR_HLEVEL_FORMAT_WITH_ENTITY ? PRINT_ENTITY : 0u) | PRINT_BARE_PORT |
         (m_type == VECTOR ? PRINT_INDICES : 0u) | (m_type == SLICE ? PRINT_RANGES : 0u) |
         PRINT_SUFFIX;
}

unsigned VYR_HLEVEL::original_parts() const {
  // With a suffix only the ranges of a slice are written; the suffix never is.
  unsigned bus = m_type == SLICE ? PRINT_RANGES
                                 : (m_type == VECTOR && m_synthesized.empty() ? PRINT_INDICES : 0u);
  return PRINT_ENTITY | bus;
}

// Must follow print step by step, as its result is what callers reserve. With entity "e",
// architecture "a", instance "u" and index "3" it gives 1 + 1 + 3 for the entity part, 1 for the
// instance and 3 for the index, 9 in total.
size_t VYR_HLEVEL::print_length(unsigned parts) const {
  size_t n = 0;
  if ((parts & PRINT_ENTITY) && !m_entity.empty())
    n += m_entity.size() + 1 + (m_architecture.empty() ? 0 : m_architecture.size() + 2);
  if (m_instance.empty())
    return n + ((parts & PRINT_BARE_PORT) && !m_port.empty() ? m_port.size() + 1 : 0);
  n += m_instance.size();
  if (parts & PRINT_INDICES)
    for (const VYR_STRING& index : m_indices) n += index.size() + 2;
  if (parts & PRINT_RANGES) {
    // The clamp keeps a language outside the tables from reading past their end.
    size_t separator =
        std::strlen(range_table[m_language < UNKNOWN_LANGUAGE ? m_language : UNKNOWN_LANGUAGE]);
    for (const RANGE& range : m_ranges)
      n += range.first.size() + range.second.size() + separator + 2;
  }
  if ((parts & PRINT_SUFFIX) && !m_synthesized.empty()) n += m_synthesized.size() + 1;
  return n;
}

void VYR_HLEVEL::print(VYR_STRING* out, unsigned parts) const {
  if ((parts & PRINT_ENTITY) && !m_entity.empty()) {
    out->append(m_entity);
    if (!m_architecture.empty()) {
      out->push_back(open_architecture_char());
      out->append(m_architecture);
      out->push_back(close_architecture_char());
    }
    out->push_back(component_separator());
  }
  // A level without an instance can show no more than its entity and a bare port; bus parts and
  // suffix are skipped.
  if (m_instance.empty()) {
    if ((parts & PRINT_BARE_PORT) && !m_port.empty()) {
      out->push_back(port_separator());
      out->append(m_port);
    }
    return;
  }
  out->append(m_instance);
  if (parts & PRINT_INDICES) {
    char open = open_bus_char(m_language);
    char close = close_bus_char(m_language);
    // Counts down so that the highest dimension, the leftmost group, is written first.
    for (size_t d = m_indices.size(); d-- > 0;) {
      out->push_back(open);
      out->append(m_indices[d]);
      out->push_back(close);
    }
  } else if (parts & PRINT_RANGES) {
    char open = open_bus_char(m_language);
    char close = close_bus_char(m_language);
    const char* separator = bus_range_separator(m_language);
    for (size_t d = m_ranges.size(); d-- > 0;) {
      out->push_back(open);
      out->append(m_ranges[d].first);
      out->append(separator);
      out->append(m_ranges[d].second);
      out->push_back(close);
    }
  }
  if ((parts & PRINT_SUFFIX) && !m_synthesized.empty()) {
    out->push_back(synthesized_separator());
    out->append(m_synthesized);
  }
}

void VYR_HLEVEL::append_string(VYR_STRING* out, VYR_HLEVEL_FORMAT_TYPE format) const {
  print(out, string_parts(format));
}

// The same mask goes to the length and to the print, so the string is filled within one
// reservation.
VYR_STRING VYR_HLEVEL::get_string(VYR_HLEVEL_FORMAT_TYPE format) const {
  unsigned parts = string_parts(format);
  VYR_STRING out;
  out.reserve(print_length(parts));
  print(&out, parts);
  return out;
}

VYR_STRING VYR_HLEVEL::get_original_hlevel() const {
  unsigned parts = original_parts();
  VYR_STRING out;
  out.reserve(print_length(parts));
  print(&out, parts);
  return out;
}

void VYR_HLEVEL::debug_dump(std::ostream& os) const {
  // The level may be dumped while its language is still open, so the tables are read with a
  // clamped row and not through the asserting accessors.
  uint32_t lang = m_language < UNKNOWN_LANGUAGE ? m_language : UNKNOWN_LANGUAGE;
  os << "======== " << get_string(VYR_HLEVEL_FORMAT_WITH_ENTITY) << "========\n";
  os << "error: " << std::hex << m_status.get_flags() << std::dec << "\n";
  os << "is tail: " << m_tail << "\n";
  os << "type: " << m_type << "\n";
  os << "language: " << m_language << "\n";
  os << "entity: " << m_entity << "\n";
  os << "architecture: " << m_architecture << "\n";
  os << "instance: " << m_instance << "\n";
  os << "syn instance: " << m_synthesized << "\n";
  os << "index: ";
  for (size_t d = m_indices.size(); d-- > 0;)
    os << open_table[lang] << m_indices[d] << close_table[lang];
  os << "range:";
  if (m_type == SLICE) {
    for (size_t d = m_ranges.size(); d-- > 0;)
      os << open_table[lang] << m_ranges[d].first << range_table[lang] << m_ranges[d].second
         << close_table[lang];
  }
  os << "port: " << m_port << "\n";
}

// ---------------------------------------------------------------------------------------------
// VYR_HPATH

namespace {

// The level storage of the last path that this thread destroyed, its levels with their
// strings' capacity, for the next path made on the thread: a new path per text then costs
// what a re-parse costs. Larger storage is freed with its path.
constexpr size_t SPARE_LEVELS_MAX = 32;

struct SPARE_LEVELS {
  VYR_HPATH::LEVEL_VECTOR levels;
  ~SPARE_LEVELS();
};
// One spare per thread means that taking and giving storage needs no lock.
thread_local SPARE_LEVELS t_spare;
// Set once the thread's spare is gone (thread exit): paths destroyed later free their own.
thread_local bool t_spare_closed = false;

// The flag is a plain bool without a destructor, so it can still be read once the spare itself is
// gone.
SPARE_LEVELS::~SPARE_LEVELS() { t_spare_closed = true; }

void take_spare_levels(VYR_HPATH::LEVEL_VECTOR& levels) {
  // The closed flag is tested first so that a destroyed spare is not touched. The swap leaves the
  // spare empty. The path gets old levels along with the storage, and its m_level_count of 0 marks
  // them as unused.
  if (!t_spare_closed && t_spare.levels.capacity() != 0) levels.swap(t_spare.levels);
}

void give_spare_levels(VYR_HPATH::LEVEL_VECTOR& levels) {
  size_t capacity = levels.capacity();
  // A vector without storage is not worth keeping, and one with room for more than 32 levels would
  // hold on to too much memory.
  if (capacity == 0 || capacity > SPARE_LEVELS_MAX || t_spare_closed) return;
  // An occupied spare is not replaced: if two paths die in a row, the first one's storage stays
  // and the second one's is freed.
  if (t_spare.levels.capacity() == 0) levels.swap(t_spare.levels);
}

}  // namespace

VYR_HPATH::VYR_HPATH(std::string_view text, VYR_HLEVEL::LANGUAGE lang, VYR_HPATH_CHECK_TYPE check)
    : m_level_count(0), m_absolute(false), m_language(lang) {
  take_spare_levels(m_levels);
  set_hpath(text, lang, check);
}

VYR_HPATH::VYR_HPATH(std::string_view text) : VYR_HPATH(text, VYR_HLEVEL::UNKNOWN_LANGUAGE) {}

// A null pointer is treated as an empty text and gives a path with ERROR and EMPTY set.
VYR_HPATH::VYR_HPATH(const char* text)
    : VYR_HPATH(text ? std::string_view(text) : std::string_view(), VYR_HLEVEL::UNKNOWN_LANGUAGE) {}

VYR_HPATH::VYR_HPATH(const VYR_HPATH& other)
    : m_level_count(0), m_absolute(false), m_language(other.m_language) {
  take_spare_levels(m_levels);
  copy_from(other);
}

VYR_HPATH& VYR_HPATH::operator=(const VYR_HPATH& other) {
  // The guard is needed: copy_from sets m_level_count to 0 first, so copying a path onto itself
  // would lose its levels.
  if (this != &other) copy_from(other);
  return *this;
}

VYR_HPATH::~VYR_HPATH() { give_spare_levels(m_levels); }

// m_levels may hold more elements than m_level_count says. Those beyond the count are leftovers
// whose strings keep their capacity, so the caller must overwrite the returned level completely.
// Growth may move all levels and invalidates earlier references.
inline VYR_HLEVEL& VYR_HPATH::next_level() {
  if (m_level_count == m_levels.size()) add_level();
  return m_levels[m_level_count++];
}

void VYR_HPATH::add_level() { m_levels.emplace_back(); }

void VYR_HPATH::copy_from(const VYR_HPATH& other) {
  m_level_count = 0;
  if (m_levels.capacity() < other.m_level_count) m_levels.reserve(other.m_level_count);
  for (size_t i = 0; i < other.m_level_count; ++i) {
    // A copied level starts with status 0, as a level's copy constructor gives it.
    VYR_HLEVEL& level = next_level();
    level = other.m_levels[i];
    level.m_status.reset();
  }
  // The path's own status is copied although the levels' bits were reset, so a copy of an invalid
  // path still carries the path's error flags.
  m_root_entity = other.m_root_entity;
  m_absolute = other.m_absolute;
  m_status = other.m_status;
  m_language = other.m_language;
}

void VYR_HPATH::set_hpath(const char* text, VYR_HLEVEL::LANGUAGE lang, VYR_HPATH_CHECK_TYPE check) {
  set_hpath(text ? std::string_view(text) : std::string_view(), lang, check);
}

void VYR_HPATH::set_hpath(std::string_view text, VYR_HLEVEL::LANGUAGE lang,
                          VYR_HPATH_CHECK_TYPE check) {
  m_level_count = 0;
  m_root_entity.clear();
  m_absolute = false;
  m_status.reset();
  m_language = lang;

  // The pieces between '|' as VYR_HPATH_SPLITTER cuts them, each scanned once: the scan that
  // finds a piece's end also finds what its level parse needs.
  const size_t n = text.size();
  if (n > 0 && text[0] == hierarchy_separator()) m_absolute = true;
  size_t pos = m_absolute ? 1 : 0;
  // For "|top|u1" the first piece becomes the root entity and "u1" the single level. A '|' at the
  // end is accepted, as the loop just runs out of text.
  for (size_t piece = 0; pos < n; ++piece) {
    VYR_COMP_PARSER parser(text.substr(pos), true);
    const size_t end = pos + parser.get_text().size();
    if (end == pos) {  // an empty piece stops the split with an error
      m_status.set_flag(ERROR);
      break;
    }
    // The last piece: the text ends after it, with or without a '|', or an empty piece follows.
    const bool last = end + 1 >= n || text[end + 1] == hierarchy_separator();
    // The root entity must be a plain name in an absolute path. In "|e:u1|u2" the ':' makes the
    // first piece an ordinary level, and in the relative "top|u1" both pieces are levels.
    if (piece == 0 && m_absolute && parser.is_name()) {
      m_root_entity.assign(parser.get_text());
    } else {
      if (m_levels.capacity() == 0) {
        // A new path takes room for every piece in one allocation; a re-parsed one grows
        // its kept storage only when a longer path comes.
        m_levels.reserve(count_separators(text.substr(pos)) + 1);
      }
      VYR_HLEVEL& level = next_level();
      level.parse(parser, lang, last, check);
      // A synthesized suffix is allowed on the last level alone; on an earlier one it marks the
      // path as wrong although the level itself is valid.
      if (!level.is_valid() || (level.is_synthesized() && !last)) m_status.set_flag(ERROR);
    }
    pos = end + 1;
  }
  // True for an empty text and for "|". A path such as "|top" has no levels but names a root, so
  // it is not empty.
  if (m_level_count == 0 && m_root_entity.empty()) {
    m_status.set_flag(ERROR);
    m_status.set_flag(EMPTY);
  }
}

bool VYR_HPATH::is_valid(const char* text, VYR_HPATH_CHECK_TYPE check) {
  return text != nullptr && is_valid(std::string_view(text), check);
}

bool VYR_HPATH::is_valid(std::string_view text, VYR_HPATH_CHECK_TYPE check) {
  // A leading blank is refused before parsing, so a blank text never reaches the path constructor.
  if (text.empty() || text[0] == ' ' || text[0] == '\t') return false;
  VYR_HPATH path(text, VYR_HLEVEL::DOTTED_LANGUAGE, check);
  return path.is_valid();
}

bool VYR_HPATH::is_level_valid(size_t i) const {
  return i < m_level_count && m_levels[i].is_valid();
}

void VYR_HPATH::append_prefix(VYR_STRING& text) const {
  if (!m_root_entity.empty()) {
    text.push_back(hierarchy_separator());
    text.append(m_root_entity);
  }
}

void VYR_HPATH::append_short_hpath(VYR_STRING& text) const {
  append_short_hpath_to_level(m_level_count, text);
}

size_t VYR_HPATH::short_length(size_t max_level) const {
  size_t n = 0;
  for (size_t i = 0; i < max_level && i < m_level_count; ++i)
    n += (i > 0 ? 1 : 0) +
         m_levels[i].print_length(m_levels[i].string_parts(VYR_HLEVEL_FORMAT_WITH_ENTITY));
  return n;
}

void VYR_HPATH::append_short_hpath_to_level(size_t max_level, VYR_STRING& text) const {
  VYR_ASSERT(max_level <= get_levels());
  size_t n = text.size() + short_length(max_level);
  // Asks for more room only when the text lacks it, so appending to a string with spare capacity
  // does not reallocate.
  if (text.capacity() < n) text.reserve(n);
  for (size_t i = 0; i < max_level; ++i) {
    if (i > 0) text.push_back(hierarchy_separator());
    m_levels[i].append_string(&text, VYR_HLEVEL_FORMAT_WITH_ENTITY);
  }
}

VYR_STRING VYR_HPATH::get_string() const { return get_string_to_level(m_level_count); }

VYR_STRING VYR_HPATH::get_string_to_level(size_t n) const {
  VYR_STRING text;
  // An absolute path with neither root nor levels prints as "|"; the general code below would give
  // an empty text.
  if (m_absolute && m_level_count == 0 && m_root_entity.empty()) {
    VYR_ASSERT(n <= get_levels());
    text.push_back(hierarchy_separator());
    return text;
  }
  text.reserve((m_root_entity.empty() ? 0 : m_root_entity.size() + 1) + 1 + short_length(n));
  append_prefix(text);
  if (n > 0) {
    // The separator is written for relative paths too: "a|b" comes back as "|a|b". get_short_hpath
    // gives "a|b", without the leading separator and without the root entity.
    if (m_level_count > 0) text.push_back(hierarchy_separator());
    append_short_hpath_to_level(n, text);
  }
  return text;
}

VYR_STRING VYR_HPATH::get_short_hpath() const {
  VYR_STRING text;
  append_short_hpath(text);
  return text;
}

VYR_STRING VYR_HPATH::get_string_hlevel(size_t i) const {
  if (i >= m_level_count) return VYR_STRING();
  return m_levels[i].get_string(VYR_HLEVEL_FORMAT_WITH_ENTITY);
}

void VYR_HPATH::set_hlevel(size_t i, std::string_view text) {
  if (i < m_level_count) m_levels[i].set_hlevel(text, m_language, true, VYR_HPATH_CHECK_DEFAULT);
}

// The result of the parse is in the returned level's own status; the path's status is not touched.
// The pointer holds until the path grows again.
VYR_HLEVEL* VYR_HPATH::append_hlevel(std::string_view text) {
  VYR_HLEVEL& level = next_level();
  level.set_hlevel(text, m_language, true, VYR_HPATH_CHECK_DEFAULT);
  return &level;
}

VYR_HLEVEL* VYR_HPATH::append_hlevel(const VYR_HLEVEL& source) {
  // The source may be one of this path's own levels, which growing would move.
  VYR_HLEVEL copy(source);
  VYR_HLEVEL& level = next_level();
  level = copy;
  level.m_status.reset();
  return &level;
}

bool VYR_HPATH::remove_base_hpath(std::string_view base, VYR_STRING* hpath) {
  VYR_ASSERT(hpath != 0);
  if (!base.empty()) {
    std::string_view text(*hpath);
    bool ends_with_separator = base.back() == hierarchy_separator();
    // The base must end at a level boundary and leave something behind. Base "|a" turns "|a|b"
    // into "b" but does not match "|ab" or "|a" itself. Base "|a|" brings its own separator, so
    // the character after it need not be one.
    if (text.size() > base.size() && text.compare(0, base.size(), base) == 0 &&
        (ends_with_separator || text[base.size()] == hierarchy_separator())) {
      hpath->erase(0, base.size() + (ends_with_separator ? 0 : 1));
      return true;
    }
  }
  // The text changes even when the base does not match: a leading '|' is dropped and false is
  // returned. An empty base counts as a match, which infer_bus needs for bits with a single level.
  if (!hpath->empty() && (*hpath)[0] == hierarchy_separator()) hpath->erase(0, 1);
  return base.empty();
}

void VYR_HPATH::add_base_hpath(std::string_view base, VYR_STRING* hpath) {
  VYR_ASSERT(hpath != 0);
  // Joining "|a" and "b" first makes "|b", then puts the base in front for "|a|b". A '|' at the
  // end of the base is dropped so that the separator is not doubled, and an empty path becomes the
  // base alone.
  if (!base.empty() && !hpath->empty() && (*hpath)[0] != hierarchy_separator())
    hpath->insert(hpath->begin(), hierarchy_separator());
  if (!base.empty() && base.back() == hierarchy_separator()) base.remove_suffix(1);
  hpath->insert(0, base.data(), base.size());
}

bool VYR_HPATH::infer_bus(const TEXT_VECTOR& bits, VYR_HPATH* bus) {
  VYR_ASSERT(bus != 0);
  // Each failure leaves the output as an empty, invalid path, so a caller does not see an earlier
  // value in it.
  auto fail = [bus]() {
    bus->set_hpath(std::string_view(), VYR_HLEVEL::UNKNOWN_LANGUAGE, VYR_HPATH_CHECK_DEFAULT);
    return false;
  };
  if (bits.empty()) return fail();

  std::vector<VYR_HPATH, VYR_STL_ALLOCATOR<VYR_HPATH>> paths;
  // Reserved up front so that adding paths does not move those already parsed.
  paths.reserve(bits.size());
  VYR_STRING base;
  for (size_t b = 0; b < bits.size(); ++b) {
    paths.emplace_back(bits[b], VYR_HLEVEL::UNKNOWN_LANGUAGE, VYR_HPATH_CHECK_DEFAULT);
    const VYR_HPATH& path = paths.back();
    // A bit without levels contributes no index.
    if (!path.is_valid() || path.get_levels() == 0) return fail();
    if (b == 0) {
      // The base is the printed path without its last level. The other bits must start with the
      // same text, so they can differ from the first in the last level alone.
      base = path.get_string_to_level(path.get_levels() - 1);
      continue;
    }
    if (path.get_levels() != paths[0].get_levels()) return fail();
    // Compared in printed form, which is the form of the base.
    VYR_STRING printed = path.get_string();
    if (!remove_base_hpath(base, &printed)) return fail();
  }

  const VYR_HLEVEL* lead = paths[0].get_tail_hlevel();
  // The instance name of an indexed level no longer holds its bus part, so this parse gives a bare
  // level to which ranges can be added.
  VYR_HLEVEL result(lead->get_instance(), VYR_HLEVEL::UNKNOWN_LANGUAGE, true);
  result.set_language(lead->get_language());
  size_t dims = 0;
  for (const VYR_HPATH& path : paths) {
    const VYR_HLEVEL* tail = path.get_tail_hlevel();
    VYR_ASSERT(tail != 0);
    // Each bit needs an index and the same name as the first: "d[0]" and "e[1]" do not form a bus.
    if (!tail->has_index() || tail->get_instance() != lead->get_instance()) return fail();
    if (tail->get_dimension() > dims) dims = tail->get_dimension();
  }
  for (const VYR_HPATH& path : paths) {
    const VYR_HLEVEL* level = path.get_tail_hlevel();
    size_t count = level->get_dimension();
    for (size_t d = count; d-- > 0;) {
      // Bits with fewer dimensions are lined up at the leftmost group. With dims 2 and count 1 the
      // only index goes to dimension 1, not 0.
      size_t p = dims - count + d;
      const VYR_STRING& v = level->get_index(d);
      // The left end collects the lowest index and the right end the highest: bits 3, 0 and 2 give
      // left "0" and right "3". Testing the dimension count first keeps get_left_range within its
      // bounds, and setting the left end creates the element that the right-end test then reads.
      if (result.get_range_dimension() <= p || result.get_left_range(p).empty() ||
          compare_index_text(v, result.get_left_range(p)) < 0)
        result.set_left_range(v, p);
      if (result.get_right_range(p).empty() || compare_index_text(v, result.get_right_range(p)) > 0)
        result.set_right_range(v, p);
    }
  }
  // The result has to be a pure slice, so no indices may remain beside the ranges.
  result.clear_index();
  result.set_type(VYR_HLEVEL::SLICE);
  *bus = paths[0];
  *bus->get_tail_hlevel() = result;
  return true;
}

void VYR_HPATH::get_index(const TEXT_VECTOR& index, VYR_HPATH* member) const {
  VYR_ASSERT(index.size() > 0);
  VYR_ASSERT(member != 0);
  // Taken before the copy: the member may be this path.
  const VYR_HLEVEL* tail = get_tail_hlevel();
  // Reading from a copy lets the member's indices and ranges be cleared and rebuilt even when both
  // are the same path.
  VYR_HLEVEL source = tail ? *tail : VYR_HLEVEL();
  *member = *this;
  VYR_HLEVEL* level = member->get_tail_hlevel();
  if (level == nullptr) return;
  size_t n = index.size();
  size_t k = source.get_dimension();
  level->set_type(VYR_HLEVEL::VECTOR);
  // A scalar level may still have the open language; a member needs brackets to print.
  if (level->get_language() >= VYR_HLEVEL::UNKNOWN_LANGUAGE)
    level->set_language(VYR_HLEVEL::VERILOG_LANGUAGE);
  level->clear_index();
  // Existing indices move up by n to stay on the left, and the new ones fill the lower dimensions
  // in reading order. For "a[5]" with "1" and "2", dimension 2 is "5", dimension 1 is "1" and
  // dimension 0 is "2", which prints as "a[5][1][2]".
  for (size_t j = 0; j < k; ++j) level->set_index(source.get_index(j), n + j);
  for (size_t i = 0; i < n; ++i) level->set_index(index[i], n - 1 - i);
  level->clear_range();
  size_t ranges = source.get_range_dimension();
  // Each new index uses up one range from the left, that is from the highest dimensions. Selecting
  // one index from "m[3:0][7:4]" keeps 7 and 4 in dimension 0. The test ranges > n also keeps the
  // unsigned subtraction from wrapping.
  for (size_t r = 0; ranges > n && r < ranges - n; ++r) {
    level->set_left_range(source.get_left_range(r), r);
    level->set_right_range(source.get_right_range(r), r);
  }
}

void VYR_HPATH::debug_dump(std::ostream& os) const {
  os << "======== " << get_string() << "========\n";
  os << "root entity: " << m_root_entity << "\n";
  os << "absolute: " << m_absolute << "\n";
  os << "error: " << std::hex << m_status.get_flags() << std::dec << "\n";
  // Stops at m_level_count and not at the vector's size, because elements beyond it are leftovers
  // of earlier texts.
  for (size_t i = 0; i < m_level_count; ++i) {
    os << "level: " << i << "\n";
    m_levels[i].debug_dump(os);
  }
  os << "==========\n";
}
