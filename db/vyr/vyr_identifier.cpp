// Identifiers, the identifier bank and the identifier splitter.
#include <cstring>
#include <limits>
#include <set>

#include "pyr_basics/pyr_basics.h"
#include "vyr_assert.h"
#include "vyr_identifier_sys.h"

// ---------------------------------------------------------------------------------------------
// VYR_IDENTIFIER

VYR_IDENTIFIER::VYR_IDENTIFIER(const char* text) : m_identifier(nullptr) {
  if (text) set_string_with_size(text, std::strlen(text));
}

// m_identifier has to be null before set_string_with_size runs, because that method measures and
// frees whatever the pointer holds. The view needs no terminator, as its length is passed along.
VYR_IDENTIFIER::VYR_IDENTIFIER(std::string_view text) : m_identifier(nullptr) {
  set_string_with_size(text.data(), text.size());
}

VYR_IDENTIFIER::VYR_IDENTIFIER(const VYR_IDENTIFIER& other) : m_identifier(nullptr) {
  if (other.m_identifier) set_string_with_size(other.m_identifier, std::strlen(other.m_identifier));
}

// Goes through the const char* assignment, so a source without text clears this identifier as
// well.
VYR_IDENTIFIER& VYR_IDENTIFIER::operator=(const VYR_IDENTIFIER& other) {
  if (this != &other) *this = other.m_identifier;
  return *this;
}

VYR_IDENTIFIER& VYR_IDENTIFIER::operator=(const char* text) {
  set_string_with_size(text, text ? std::strlen(text) : 0);
  return *this;
}

// No capacity is stored; the length of the current text serves as a lower bound for the buffer
// size. With "abcdef" held, assigning "xy" reuses the buffer, but a following "abc" allocates
// again because strlen now gives 2. Null or zero-length input frees the buffer and leaves a null
// pointer, so an identifier never holds an allocated empty string.
void VYR_IDENTIFIER::set_string_with_size(const char* chars, size_t n) {
  if (chars == nullptr || n == 0) {
    clear();
    return;
  }
  if (m_identifier && std::strlen(m_identifier) >= n) {
    // The source may lie inside the buffer itself.
    std::memmove(m_identifier, chars, n);
    // The terminator goes in after the move, since this position may belong to the source.
    // Assigning the tail "cdef" of a held "abcdef" moves four characters to the front and then
    // cuts at index 4.
    m_identifier[n] = '\0';
    return;
  }
  // Copy before freeing: the source may be the old text.
  char* buffer = static_cast<char*>(vyr_mem_alloc(n + 1));
  std::memcpy(buffer, chars, n);
  buffer[n] = '\0';
  vyr_mem_free(m_identifier);
  m_identifier = buffer;
}

void VYR_IDENTIFIER::clear() {
  vyr_mem_free(m_identifier);
  m_identifier = nullptr;
}

void VYR_IDENTIFIER::get_string_str(VYR_STRING* result) const {
  VYR_ASSERT(result != 0);
  result->clear();
  if (m_identifier) result->append(m_identifier);
}

void VYR_IDENTIFIER::get_string_str(std::string* result) const {
  VYR_ASSERT(result != 0);
  result->clear();
  if (m_identifier) result->append(m_identifier);
}

size_t VYR_IDENTIFIER::size() const { return m_identifier ? std::strlen(m_identifier) : 0; }

int VYR_IDENTIFIER::compare(const VYR_IDENTIFIER& other) const {
  return gen_strcmp(c_str(), other.c_str());
}

// Returns exactly -1, 0 or 1. For "ab" against "abc" the two common bytes match, and the shorter
// length then gives -1.
int VYR_IDENTIFIER::compare(std::string_view text) const {
  // Byte order over the common part, then the shorter text first, as the C compare does
  // for texts without embedded NULs.
  std::string_view mine(c_str());
  size_t n = mine.size() < text.size() ? mine.size() : text.size();
  // A default-constructed view has a null data pointer, which memcmp must not receive even for
  // zero bytes, hence the test on n.
  int c = n ? std::memcmp(mine.data(), text.data(), n) : 0;
  if (c != 0) return c < 0 ? -1 : 1;
  if (mine.size() == text.size()) return 0;
  return mine.size() < text.size() ? -1 : 1;
}

int VYR_IDENTIFIER::compare_string(const char* text) const { return gen_strcmp(c_str(), text); }

// ---------------------------------------------------------------------------------------------
// VYR_BANK_OF_IDENTIFIERS

class VYR_BANK_OF_IDENTIFIERS_BODY {
 public:
  VYR_MEM_OPERATORS
  std::set<VYR_IDENTIFIER, VYR_IDENTIFIER_LESS, VYR_STL_ALLOCATOR<VYR_IDENTIFIER>> m_identifiers;
};

VYR_BANK_OF_IDENTIFIERS::VYR_BANK_OF_IDENTIFIERS() : m_body(new VYR_BANK_OF_IDENTIFIERS_BODY) {}

// Copies the whole set, so the new bank owns separate identifiers. Pointers borrowed from the
// source bank still point into the source.
VYR_BANK_OF_IDENTIFIERS::VYR_BANK_OF_IDENTIFIERS(const VYR_BANK_OF_IDENTIFIERS& other)
    : m_body(new VYR_BANK_OF_IDENTIFIERS_BODY(*other.m_body)) {}

// Replaces the contents of this bank, so pointers borrowed from it earlier must not be used
// afterwards.
VYR_BANK_OF_IDENTIFIERS& VYR_BANK_OF_IDENTIFIERS::operator=(const VYR_BANK_OF_IDENTIFIERS& other) {
  if (this != &other) m_body->m_identifiers = other.m_body->m_identifiers;
  return *this;
}

VYR_BANK_OF_IDENTIFIERS::~VYR_BANK_OF_IDENTIFIERS() { delete m_body; }

// Returns the one stored identifier for a text and inserts it on first use. std::set does not move
// its elements, so the pointer survives later insertions and stays valid until that entry is
// erased or the bank is assigned to or destroyed.
VYR_IDENTIFIER* VYR_BANK_OF_IDENTIFIERS::borrow_identifier(const char* text) {
  // Null and "" lead to the same entry.
  if (text == nullptr) text = "";
  auto& ids = m_body->m_identifiers;
  auto it = ids.find(text);
  if (it == ids.end()) it = ids.emplace(text).first;
  // Set elements are const only to protect the order; callers must not change the text.
  return const_cast<VYR_IDENTIFIER*>(&*it);
}

// The entry is found by text, not by address, so any identifier with equal text removes it. The
// stored object is destroyed, and borrowed pointers to it end here. False means null was passed or
// no entry matched.
bool VYR_BANK_OF_IDENTIFIERS::return_identifier(VYR_IDENTIFIER* identifier) {
  if (identifier == nullptr) return false;
  return m_body->m_identifiers.erase(*identifier) != 0;
}

size_t VYR_BANK_OF_IDENTIFIERS::size() const { return m_body->m_identifiers.size(); }

// ---------------------------------------------------------------------------------------------
// VYR_IDENTIFIER_SPLIT_INFO

VYR_IDENTIFIER_SPLIT_INFO::VYR_IDENTIFIER_SPLIT_INFO()
    : m_type(INVALID), m_index_1d(0), m_index_2d(0) {}

void VYR_IDENTIFIER_SPLIT_INFO::reset() {
  m_type = INVALID;
  m_bus_name.clear();
  m_syn_id.clear();
  m_index_1d = 0;
  m_index_2d = 0;
}

const char* VYR_IDENTIFIER_SPLIT_INFO::get_bus() const {
  VYR_ASSERT_TEXT(VYR_IDENTIFIER_SPLIT_INFO::MEMBER_1D == m_type ||
                      VYR_IDENTIFIER_SPLIT_INFO::MEMBER_2D == m_type ||
                      VYR_IDENTIFIER_SPLIT_INFO::SYN_FROM_MEMBER_1D == m_type ||
                      VYR_IDENTIFIER_SPLIT_INFO::SYN_FROM_MEMBER_2D == m_type,
                  "VYR_IDENTIFIER_SPLIT_INFO::MEMBER_1D == m_type || "
                  "VYR_IDENTIFIER_SPLIT_INFO::MEMBER_2D == m_type || "
                  "VYR_IDENTIFIER_SPLIT_INFO::SYN_FROM_MEMBER_1D == m_type || "
                  "VYR_IDENTIFIER_SPLIT_INFO::SYN_FROM_MEMBER_2D == m_type");
  return m_bus_name.c_str();
}

// The name before the '~' shares m_bus_name with the bus name of members; the type decides which
// getter may read it. For "a~b" this gives "a".
const char* VYR_IDENTIFIER_SPLIT_INFO::get_syn_from() const {
  VYR_ASSERT_TEXT(VYR_IDENTIFIER_SPLIT_INFO::SYNTHESIZED == m_type,
                  "VYR_IDENTIFIER_SPLIT_INFO::SYNTHESIZED== m_type");
  return m_bus_name.c_str();
}

// Also valid for two-dimensional members, where it is the first bracket: "a[3][5]" gives 3 here
// and 5 from get_index_2d.
int32_t VYR_IDENTIFIER_SPLIT_INFO::get_index_1d() const {
  VYR_ASSERT(MEMBER_1D == m_type || MEMBER_2D == m_type || SYN_FROM_MEMBER_1D == m_type ||
             SYN_FROM_MEMBER_2D == m_type);
  return m_index_1d;
}

int32_t VYR_IDENTIFIER_SPLIT_INFO::get_index_2d() const {
  VYR_ASSERT(MEMBER_2D == m_type || SYN_FROM_MEMBER_2D == m_type);
  return m_index_2d;
}

const char* VYR_IDENTIFIER_SPLIT_INFO::get_syn_id() const {
  VYR_ASSERT(SYNTHESIZED == m_type || SYN_FROM_MEMBER_1D == m_type || SYN_FROM_MEMBER_2D == m_type);
  return m_syn_id.c_str();
}

// ---------------------------------------------------------------------------------------------
// VYR_IDENTIFIER_SPLITTER

namespace {

// The states right after a '~' are separate from the text states so that a name ending in '~' is
// refused: only the text states are accepted at the end of input.
enum SPLIT_STATE {
  S_FIRST = 0,     // before the first character
  S_NAME = 1,      // inside the name
  S_INDEX_1 = 2,   // inside the first brackets
  S_INDEX_2 = 3,   // inside the second brackets
  S_MEMBER_1 = 4,  // after the first closing bracket
  S_MEMBER_2 = 5,  // after the second closing bracket
  S_SYN = 6,       // right after name~
  S_SYN_TEXT = 7,
  S_SYN_1 = 8,  // right after name[i]~
  S_SYN_2 = 9,  // right after name[i][j]~
  S_SYN_TEXT_1 = 10,
  S_SYN_TEXT_2 = 11,
  S_ERROR = 12
};

// Adds one decimal digit; false once the value leaves the 32-bit range.
bool add_digit(int64_t* value, char c) {
  *value = *value * 10 + (c - '0');
  // Testing after each digit also protects the 64-bit value, since the caller stops at the first
  // false. 2147483647 passes; one more, 2147483648, fails on its last digit.
  return *value <= std::numeric_limits<int32_t>::max();
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Null becomes an empty view, which never leaves S_FIRST and so yields false.
bool VYR_IDENTIFIER_SPLITTER::split(const char* text, VYR_IDENTIFIER_SPLIT_INFO* info) const {
  return split(text ? std::string_view(text) : std::string_view(), info);
}

// One pass records positions and numbers, and info is filled only if the final state is an
// accepting one. "bus[3][12]~x" ends in S_SYN_TEXT_2 with name_end 3, indices 3 and 12, and
// syn_start 11, giving bus "bus" and synthesized id "x".
bool VYR_IDENTIFIER_SPLITTER::split(std::string_view text, VYR_IDENTIFIER_SPLIT_INFO* info) const {
  VYR_ASSERT(info != 0);
  // Resetting first means a failed split leaves INVALID and empty fields, not results of an
  // earlier call.
  info->reset();
  int state = S_FIRST;
  size_t name_end = 0;
  size_t syn_start = 0;
  int64_t first = 0;
  int64_t second = 0;
  for (size_t p = 0; p < text.size() && state != S_ERROR; ++p) {
    char c = text[p];
    switch (state) {
      // The first character is accepted untested, so delimiters take effect from the second one
      // on: "~x" is a normal identifier.
      case S_FIRST: state = S_NAME; break;
      case S_NAME:
        if (c == '[') {
          name_end = p;
          state = S_INDEX_1;
        } else if (c == '~') {
          name_end = p;
          state = S_SYN;
        } else if (c == ']' || c == '|') {
          state = S_ERROR;
        }
        break;
      case S_INDEX_1:
        if (is_digit(c))
          state = add_digit(&first, c) ? S_INDEX_1 : S_ERROR;
        else
          state = c == ']' ? S_MEMBER_1 : S_ERROR;
        break;
      case S_INDEX_2:
        if (is_digit(c))
          state = add_digit(&second, c) ? S_INDEX_2 : S_ERROR;
        else
          state = c == ']' ? S_MEMBER_2 : S_ERROR;
        break;
      case S_MEMBER_1: state = c == '~' ? S_SYN_1 : (c == '[' ? S_INDEX_2 : S_ERROR); break;
      case S_MEMBER_2: state = c == '~' ? S_SYN_2 : S_ERROR; break;
      case S_SYN:
        syn_start = p;
        state = S_SYN_TEXT;
        break;
      // Text after a plain name and '~' is unrestricted: "a~b[1]" is SYNTHESIZED with id "b[1]",
      // whereas "a[1]~b[1]" ends in S_ERROR.
      case S_SYN_TEXT: break;
      case S_SYN_1:
        syn_start = p;
        state = S_SYN_TEXT_1;
        break;
      case S_SYN_2:
        syn_start = p;
        state = S_SYN_TEXT_2;
        break;
      case S_SYN_TEXT_1:
      case S_SYN_TEXT_2:
        if (c == '[' || c == ']' || c == '|') state = S_ERROR;
        break;
      default: VYR_INTERNAL_ERROR("Entered illegal state.");
    }
  }

  VYR_IDENTIFIER_SPLIT_INFO::TYPE type = VYR_IDENTIFIER_SPLIT_INFO::INVALID;
  switch (state) {
    case S_NAME: type = VYR_IDENTIFIER_SPLIT_INFO::NORMAL_IDENTIFIER; break;
    case S_MEMBER_1: type = VYR_IDENTIFIER_SPLIT_INFO::MEMBER_1D; break;
    case S_MEMBER_2: type = VYR_IDENTIFIER_SPLIT_INFO::MEMBER_2D; break;
    case S_SYN_TEXT: type = VYR_IDENTIFIER_SPLIT_INFO::SYNTHESIZED; break;
    case S_SYN_TEXT_1: type = VYR_IDENTIFIER_SPLIT_INFO::SYN_FROM_MEMBER_1D; break;
    case S_SYN_TEXT_2: type = VYR_IDENTIFIER_SPLIT_INFO::SYN_FROM_MEMBER_2D; break;
    // Input that stops midway, such as "a[1" or "a~", lands here together with empty text and
    // S_ERROR.
    default: return false;
  }
  info->m_type = type;
  // Only the type is set for a plain name; the bus name stays empty.
  if (type == VYR_IDENTIFIER_SPLIT_INFO::NORMAL_IDENTIFIER) return true;
  info->m_bus_name.assign(text.data(), name_end);
  if (type != VYR_IDENTIFIER_SPLIT_INFO::SYNTHESIZED)
    info->m_index_1d = static_cast<int32_t>(first);
  if (type == VYR_IDENTIFIER_SPLIT_INFO::MEMBER_2D ||
      type == VYR_IDENTIFIER_SPLIT_INFO::SYN_FROM_MEMBER_2D)
    info->m_index_2d = static_cast<int32_t>(second);
  // Depends on the enumerator order: both SYN_FROM_MEMBER types must come after SYNTHESIZED and
  // the plain member types before it. Otherwise a member, whose syn_start is still 0, would get
  // the whole text as its id.
  if (type >= VYR_IDENTIFIER_SPLIT_INFO::SYNTHESIZED) info->m_syn_id.assign(text.substr(syn_start));
  return true;
}
