// Options: the option base with its compare hash, the lookup probe, the typed options, their
// factory, typed getters and value checks, and the parameter options.
#include <cstdlib>
#include <cstring>
#include <ios>

#include <algorithm>
#include <new>

#include "pyr_basics/pyr_basics.h"
#include "pyr_files/pyr_files.h"
#include "vyr_location_sys.h"
#include "vyr_options_sys.h"
#include "vyr_param_prefix_sys.h"
#include "vyr_read_checks.h"
#include "vyr_tools_sys.h"
#include "vyr_vlt_scope.h"

using vyr_vlt_scope::field;
using vyr_vlt_scope::OBJECT_SCOPE;

// ---------------------------------------------------------------------------------------
// Option base

int32_t VYR_OPTION::calculate_hash_value_for_compare(MRV_VARIABLE_TYPE_ENUM type,
                                                     const char* name) {
  // The type seeds the hash, and for parameter types the name is mixed in byte by byte. With a
  // type value of 100, the name "Ab" gives 101, then 101 * 17 + 97 = 1814, then 1814 * 17 + 98 =
  // 30936, and "AB" gives the same. The arithmetic is unsigned, so long names wrap around without
  // undefined behaviour.
  uint32_t h = static_cast<uint32_t>(type) + 1u;
  if (name && VYR_ASSIGNMENT::type_is_parameter(type)) {
    for (const char* p = name; *p; ++p) {
      unsigned char c = static_cast<unsigned char>(*p);
      // Folds ASCII letters alone, independent of the locale. Bytes from 128 up count as negative
      // numbers, for example 233 as -23, on platforms with signed and unsigned char alike. Options
      // and lookup probes must get equal hashes for equal names, so a change here has to reach
      // both.
      int32_t folded = (c >= 'A' && c <= 'Z') ? c + 32 : static_cast<signed char>(c);
      h = h * 17u + static_cast<uint32_t>(folded);
    }
  }
  return static_cast<int32_t>(h);
}

VYR_OPTION::VYR_OPTION(VYR_ASSIGNMENT* asgn, VYR_OPTION_TARGET* target)
    : m_option_target(target), m_assignment(asgn) {
  compute_hash();
}

VYR_OPTION::VYR_OPTION(VYR_ASSIGNMENT* asgn, VYR_OPTION_TARGET* source, VYR_OPTION_TARGET* target)
    : m_option_target(target), m_assignment(asgn), m_source(source) {
  compute_hash();
}

void VYR_OPTION::compute_hash() {
  // An option without an assignment has neither type nor name to hash and gets 0.
  if (!m_assignment) {
    m_hash_value = 0;
    return;
  }
  set_hash_value_for_compare(m_assignment->get_mrv_type(),
                             m_assignment->get_parameter_str_for_compare());
}

VYR_OPTION::~VYR_OPTION() {}

void VYR_OPTION::serialize(VLT_SEGMENT& segment) {
  *this << static_cast<VYR_VLT_SEGMENT&>(segment);
}
const VLT_VIRTUAL_THUNK_INFO* VYR_OPTION::vlt_thunk_info() const { return &s_thunk; }
void* VYR_OPTION::vlt_this_ptr() { return this; }
bool VYR_OPTION::is_auto_match_vlt_xfr(const VYR_OPTION*, VLT_MATCH_DATA*) const {
  vyr_vlt_auto_match_stub("VYR_OPTION");
}
void VYR_OPTION::value_changed() {}

// Needs an assignment, as the type is stored there and not in the option. VYR_SEARCH_OPTION has
// its own version that answers from its fields.
MRV_VARIABLE_TYPE_ENUM VYR_OPTION::get_type_for_compare() const {
  VYR_ASSERT_TEXT(m_assignment != nullptr, "a_asgn != 0");
  return m_assignment->get_mrv_type();
}

const char* VYR_OPTION::get_parameter_str_for_compare() const {
  VYR_ASSERT_TEXT(m_assignment != nullptr, "a_asgn != 0");
  const char* name = m_assignment->get_parameter_str_for_compare();
  // A missing name is turned into an empty string, so a comparison can read the result without a
  // null test.
  return name ? name : "";
}

// A plain option has no value type, so the typed getters of the base, which ask this method first,
// reject it; the typed classes report their own.
MRV_VALUE_TYPE_ENUM VYR_OPTION::get_mrv_value_type() const { return MRV_VALUE_TYPE_NONE; }

std::string VYR_OPTION::get_name() const {
  VYR_ASSERT_TEXT(m_assignment != nullptr, "a_asgn != 0");
  return m_assignment->get_name();
}

const std::string& VYR_OPTION::get_value_str(std::string& out) const {
  VYR_ASSERT_TEXT(m_assignment != nullptr, "a_asgn != 0");
  return m_assignment->get_value_str(out);
}

std::string VYR_OPTION::get_string_value() const { return get_value_str_for_internal_read(); }

const char* VYR_OPTION::get_value_str_for_internal_read() const {
  VYR_ASSERT_TEXT(m_assignment != nullptr, "a_asgn != 0");
  const char* value = m_assignment->get_value_str_for_internal_read();
  // Never null, which the parsing getters below rely on when they hand the text straight to a
  // parser.
  return value ? value : "";
}

// Gives null both for an option without a target and for a target that is not an instance name.
VYR_INSTANCE_NAME* VYR_OPTION::cast_target_to_iname() const {
  return m_option_target ? m_option_target->dynamic_cast_to_VYR_INSTANCE_NAME() : nullptr;
}

VYR_INSTANCE_NAME* VYR_OPTION::cast_source_to_iname() const {
  return m_source ? m_source->dynamic_cast_to_VYR_INSTANCE_NAME() : nullptr;
}

// Makes a new option of the same assignment on another target. A source equal to the old target
// moves along: from A to A, duplicated onto B, becomes B to B, while from C to A becomes C to B. A
// null source stays null.
VYR_OPTION* VYR_OPTION::duplicate(VYR_OPTION_TARGET* target) const {
  VYR_ASSERT_TEXT(m_assignment != nullptr, "m_assignment != 0");
  VYR_OPTION_TARGET* source = nullptr;
  if (m_source) source = m_source == m_option_target ? target : m_source;
  return m_assignment->create_option(source, target);
}

void VYR_OPTION::debug_dump(std::ostream& out) const {
  // The hexadecimal mode sticks to the stream, so it is switched back to decimal after the
  // addresses; otherwise later numbers written by the caller would come out in hexadecimal.
  out << "VYR_OPTION(" << std::hex << reinterpret_cast<uintptr_t>(this) << ")\n"
      << "\tm_option_target(" << reinterpret_cast<uintptr_t>(m_option_target) << ")\n"
      << "\tm_source(" << reinterpret_cast<uintptr_t>(m_source) << ")\n"
      << "\tm_assignment(" << reinterpret_cast<uintptr_t>(m_assignment) << ")\n"
      << std::dec;
  if (m_source) {
    // Name ids belong to instance names; other targets count as id 0.
    out << "\tm_option_target = "
        << "id " << 0 << "\n";
    out << "\tm_source = "
        << "id " << 0 << "\n";
  }
}

// ---------------------------------------------------------------------------------------
// Lookup probe

VYR_SEARCH_OPTION::VYR_SEARCH_OPTION(MRV_VARIABLE_TYPE_ENUM type, const char* name, size_t length)
    : m_type(type) {
  // Set before the early return, so that the inline name is a valid empty string for types that
  // have no parameter name.
  m_name[0] = '\0';
  if (!VYR_ASSIGNMENT::type_is_parameter(type)) {
    m_hash_value = calculate_hash_value_for_compare(type, nullptr);
    return;
  }
  // A null name counts as empty whatever length was passed; the copy below is then skipped, since
  // memcpy must not get a null pointer.
  if (!name) length = 0;
  char* to = m_name;
  // The terminator needs a byte of its own: a name of INLINE_NAME_SIZE - 1 characters still fits
  // inline, one of INLINE_NAME_SIZE goes to the heap with length + 1 bytes.
  if (length >= INLINE_NAME_SIZE) to = m_heap_name = static_cast<char*>(vyr_mem_alloc(length + 1));
  if (length) std::memcpy(to, name, length);
  to[length] = '\0';
  // Hashes the copy, not the argument: the caller gives a length and need not terminate the name,
  // while the hash function reads up to a zero byte.
  m_hash_value = calculate_hash_value_for_compare(type, to);
}

VYR_SEARCH_OPTION::~VYR_SEARCH_OPTION() {
  // The heap pointer is set for long names only; the inline buffer goes away with the object.
  if (m_heap_name) vyr_mem_free(m_heap_name);
}

void VYR_SEARCH_OPTION::serialize(VLT_SEGMENT& segment) {
  VLT_BASE_SEGMENT& s = segment;
  OBJECT_SCOPE object(s, &s_thunk, this);
  field(s, "VYR_OPTION", 1253);
  VYR_OPTION::operator<<(static_cast<VYR_VLT_SEGMENT&>(segment));
}
const VLT_VIRTUAL_THUNK_INFO* VYR_SEARCH_OPTION::vlt_thunk_info() const { return &s_thunk; }
void* VYR_SEARCH_OPTION::vlt_this_ptr() { return this; }
bool VYR_SEARCH_OPTION::is_auto_match_vlt_xfr(const VYR_SEARCH_OPTION*, VLT_MATCH_DATA*) const {
  vyr_vlt_auto_match_stub("VYR_SEARCH_OPTION");
}

// The probe answers from the type it was built with, so it can be compared with real options
// without an assignment of its own.
MRV_VARIABLE_TYPE_ENUM VYR_SEARCH_OPTION::get_type_for_compare() const { return m_type; }

const char* VYR_SEARCH_OPTION::get_parameter_str_for_compare() const {
  // For other types the constructor stores no name, so asking for one is a mistake of the caller.
  VYR_ASSERT_TEXT(VYR_ASSIGNMENT::type_is_parameter(m_type),
                  "VYR_ASSIGNMENT::type_is_parameter(m_type)");
  return m_heap_name ? m_heap_name : m_name;
}

// ---------------------------------------------------------------------------------------
// Typed values through the base

namespace {
const char* value_text(const VYR_OPTION* option, const char* value) {
  (void)option;
  return value ? value : "";
}

// Guards the typed getters of the base, which then cast or parse without further tests. Two types
// are accepted for the sake of times and frequencies; callers with a single type pass it twice.
void require_value_type(const VYR_OPTION* option, MRV_VALUE_TYPE_ENUM a, MRV_VALUE_TYPE_ENUM b,
                        const char* message) {
  MRV_VALUE_TYPE_ENUM v = option->get_mrv_value_type();
  if (v != a && v != b) VYR_INTERNAL_ERROR(message);
}
}  // namespace

// True for "on" in any letter case and false for everything else, "off", null and "one" included.
// The characters are tested from left to right, so a shorter text fails at its terminator and
// nothing behind it is read.
bool VYR_OPTION::parse_on_off_value(const char* text) {
  return text && (text[0] == 'o' || text[0] == 'O') && (text[1] == 'n' || text[1] == 'N') &&
         text[2] == '\0';
}

bool VYR_OPTION::parse_on_off_value() const {
  return parse_on_off_value(get_value_str_for_internal_read());
}

int32_t VYR_OPTION::get_int_value() const {
  require_value_type(this, MRV_VALUE_TYPE_INT, MRV_VALUE_TYPE_INT,
                     "Caller attempted to parse a non int option as int value.");
  // The static cast depends on the check above: the value type is the evidence that this object is
  // a VYR_INT_OPTION.
  return static_cast<const VYR_INT_OPTION*>(this)->get_value();
}

bool VYR_OPTION::get_bool_value() const {
  require_value_type(this, MRV_VALUE_TYPE_BOOL, MRV_VALUE_TYPE_BOOL,
                     "Caller attempted to parse a non boolean option as bool value.");
  return parse_on_off_value();
}

double VYR_OPTION::get_double_value() const {
  require_value_type(this, MRV_VALUE_TYPE_DOUBLE, MRV_VALUE_TYPE_DOUBLE,
                     "Caller attempted to parse a non double option as double value.");
  return gen_local_atof(get_value_str_for_internal_read());
}

MRV_ENUM_VALUE_ENUM VYR_OPTION::get_enum_value() const {
  require_value_type(this, MRV_VALUE_TYPE_ENUM_VALUE, MRV_VALUE_TYPE_ENUM_VALUE,
                     "Caller attempted to parse a non enum option as enum value.");
  return mrv_user_string_to_enum_type_enum(get_value_str_for_internal_read());
}

BIG_TIME VYR_OPTION::get_time_value() const {
  // Frequencies are accepted as well, because both go through the same time parser.
  require_value_type(this, MRV_VALUE_TYPE_TIME, MRV_VALUE_TYPE_FREQUENCY,
                     "Caller attempted to parse a non time option as time or frequency value.");
  BIG_TIME time;
  time.set_time(get_value_str_for_internal_read(), true);
  return time;
}

// Picks the check by the value type of the variable, without needing an option object. Any string
// is accepted for string variables, so a null text passes there as "", while the integer check
// refuses it.
bool VYR_OPTION::value_is_ok(MRV_VARIABLE_TYPE_ENUM type, const char* text) {
  // Has to come before the switch: the time case builds a std::string from the text, which must
  // not be done from null.
  text = value_text(nullptr, text);
  switch (mrv_get_value_type(type)) {
    case MRV_VALUE_TYPE_BOOL: return VYR_BOOL_OPTION::value_is_ok(text);
    case MRV_VALUE_TYPE_STRING: return true;
    case MRV_VALUE_TYPE_FILENAME: return VYR_FILENAME_OPTION::value_is_ok(text);
    case MRV_VALUE_TYPE_INT: return VYR_INT_OPTION::value_is_ok(text);
    case MRV_VALUE_TYPE_DOUBLE: return VYR_DOUBLE_OPTION::value_is_ok(text);
    case MRV_VALUE_TYPE_ENUM_VALUE: return VYR_ENUM_OPTION::enum_value_is_ok(type, text);
    case MRV_VALUE_TYPE_TIME:
    case MRV_VALUE_TYPE_FREQUENCY: return VYR_TIME_OPTION::value_is_ok(std::string(text));
    case MRV_VALUE_TYPE_LOCATION: return VYR_LOCATION_OPTION::value_is_ok(text);
    default: VYR_INTERNAL_ERROR("Encountered illegal variable type.");
  }
  return false;
}

// ---------------------------------------------------------------------------------------
// Factory

namespace {
// Indexed by the numeric value type, so the order of the entries must follow that enumeration, and
// a new value type needs its entry at its own number. Two neighbouring entries create the same
// time class.
const VYR_OPTION_FACTORY vyr_factory_table[] = {
    nullptr,
    VYR_BOOL_OPTION::create_option,
    VYR_STRING_OPTION::create_option,
    VYR_FILENAME_OPTION::create_option,
    VYR_INT_OPTION::create_option,
    VYR_DOUBLE_OPTION::create_option,
    VYR_ENUM_OPTION::create_option,
    VYR_TIME_OPTION::create_option,
    VYR_TIME_OPTION::create_option,
    VYR_LOCATION_OPTION::create_option,
};
}  // namespace

VYR_OPTION_FACTORY VYR_OPTION::get_option_factory(MRV_VARIABLE_TYPE_ENUM type) {
  // The clique variables have to be sorted out before the table is used. Their value types are the
  // ordinary enumeration and string types, so the table would yield plain classes, and the casts
  // in the clique getters would then be wrong.
  if (VYR_CLIQUE_TYPE_OPTION::is_clique_assignment(type))
    return VYR_CLIQUE_TYPE_OPTION::create_option;
  if (type == MRV_VARIABLE_TYPE_CLIQUE_MEMBER) return VYR_MEMBER_OF_OPTION::create_option;
  if (type == MRV_VARIABLE_TYPE_CLIQUE_CHILD) return VYR_SUBCLIQUE_OF_OPTION::create_option;
  size_t value = static_cast<size_t>(mrv_get_value_type(type));
  // A negative value turns into a huge one in the conversion to size_t, so this one comparison
  // covers both ends of the range. Index 0 passes and yields a null factory.
  VYR_ASSERT_TEXT(value < sizeof(::vyr_factory_table) / sizeof(VYR_OPTION_FACTORY),
                  "value < sizeof(::vyr_factory_table)/sizeof(VYR_OPTION_FACTORY)");
  return vyr_factory_table[value];
}

// ---------------------------------------------------------------------------------------
// Class operations shared by every option class

#define VYR_OPTION_CLASS_OPERATIONS(X, VALUE_TYPE) \
  X::~X() {}                                       \
  VYR_OPTION_CLASS_OPERATIONS_NO_DTOR(X)
// The part common to the option classes, kept apart from the destructor for classes that define
// their own. create_option ignores the memory segment and uses plain new; running out of memory is
// reported as null instead of an exception, so callers have to test the result.
#define VYR_OPTION_CLASS_OPERATIONS_NO_DTOR(X)                                                    \
  void X::serialize(VLT_SEGMENT& segment) { *this << static_cast<VYR_VLT_SEGMENT&>(segment); }    \
  const VLT_VIRTUAL_THUNK_INFO* X::vlt_thunk_info() const { return &s_thunk; }                    \
  void* X::vlt_this_ptr() { return this; }                                                        \
  bool X::is_auto_match_vlt_xfr(const X*, VLT_MATCH_DATA*) const { vyr_vlt_auto_match_stub(#X); } \
  VYR_OPTION* X::create_option(MEM_SEGMENT*, VYR_ASSIGNMENT* asgn, VYR_OPTION_TARGET* target) {   \
    try {                                                                                         \
      return new X(asgn, target);                                                                 \
    } catch (const std::bad_alloc&) {                                                             \
      return nullptr;                                                                             \
    }                                                                                             \
  }
#define VYR_OPTION_VALUE_TYPE(X, VALUE_TYPE) \
  MRV_VALUE_TYPE_ENUM X::get_mrv_value_type() const { return VALUE_TYPE; }

// A parameter reports the string type whatever it holds; the kind of its value is worked out from
// the stored text by get_parsed_value_and_type.
VYR_OPTION_CLASS_OPERATIONS(VYR_PARAMETER, MRV_VALUE_TYPE_STRING)
VYR_OPTION_VALUE_TYPE(VYR_PARAMETER, MRV_VALUE_TYPE_STRING)
VYR_OPTION_CLASS_OPERATIONS(VYR_BOOL_OPTION, MRV_VALUE_TYPE_BOOL)
VYR_OPTION_VALUE_TYPE(VYR_BOOL_OPTION, MRV_VALUE_TYPE_BOOL)
VYR_OPTION_CLASS_OPERATIONS(VYR_INT_OPTION, MRV_VALUE_TYPE_INT)
VYR_OPTION_VALUE_TYPE(VYR_INT_OPTION, MRV_VALUE_TYPE_INT)
VYR_OPTION_CLASS_OPERATIONS(VYR_DOUBLE_OPTION, MRV_VALUE_TYPE_DOUBLE)
VYR_OPTION_VALUE_TYPE(VYR_DOUBLE_OPTION, MRV_VALUE_TYPE_DOUBLE)
VYR_OPTION_CLASS_OPERATIONS(VYR_STRING_OPTION, MRV_VALUE_TYPE_STRING)
VYR_OPTION_VALUE_TYPE(VYR_STRING_OPTION, MRV_VALUE_TYPE_STRING)
VYR_OPTION_CLASS_OPERATIONS(VYR_ENUM_OPTION, MRV_VALUE_TYPE_ENUM_VALUE)
VYR_OPTION_VALUE_TYPE(VYR_ENUM_OPTION, MRV_VALUE_TYPE_ENUM_VALUE)
VYR_OPTION_CLASS_OPERATIONS(VYR_FILENAME_OPTION, MRV_VALUE_TYPE_FILENAME)
VYR_OPTION_VALUE_TYPE(VYR_FILENAME_OPTION, MRV_VALUE_TYPE_FILENAME)
VYR_OPTION_CLASS_OPERATIONS(VYR_TIME_OPTION, MRV_VALUE_TYPE_TIME)
VYR_OPTION_VALUE_TYPE(VYR_TIME_OPTION, MRV_VALUE_TYPE_TIME)
// The clique classes keep the value type of their bases and have destructors of their own.
VYR_OPTION_CLASS_OPERATIONS_NO_DTOR(VYR_CLIQUE_TYPE_OPTION)
VYR_OPTION_CLASS_OPERATIONS_NO_DTOR(VYR_MEMBER_OF_OPTION)
VYR_OPTION_CLASS_OPERATIONS_NO_DTOR(VYR_SUBCLIQUE_OF_OPTION)

// ---------------------------------------------------------------------------------------
// Typed classes

int32_t VYR_INT_OPTION::get_value() const { return gen_atoi(get_value_str_for_internal_read()); }

// Stricter than parse_on_off_value: that one reads any text other than "on" as false, whereas here
// a text that is neither word is refused.
bool VYR_BOOL_OPTION::value_is_ok(const char* text) {
  return text && (gen_stricmp(text, "on") == 0 || gen_stricmp(text, "off") == 0);
}

// Checks the form and not the size of the number: an optional minus, then decimal digits. "-12"
// passes; "+12", "1.0", " 12" and the empty text do not.
bool VYR_INT_OPTION::value_is_ok(const char* text) {
  if (!text || !*text) return false;
  const char* p = text;
  if (*p == '-') ++p;
  for (; *p; ++p)
    if (*p < '0' || *p > '9') return false;
  return true;
}

double VYR_DOUBLE_OPTION::get_value() const {
  return gen_local_atof(get_value_str_for_internal_read());
}

// A small state machine over the characters. States: 0 start, 1 whole part, 2 after the point, 3
// after a '#', 4 after the exponent letter, 5 after the exponent sign, 6 exponent digits, 7
// refused. "-1.5e3" runs through 1, 1, 2, 2, 4, 6 and is accepted; "1e" ends in 4 and is refused,
// as is the empty text, which stays in 0.
bool VYR_DOUBLE_OPTION::value_is_ok(const char* text) {
  if (!text) return false;
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  int state = 0;
  bool has_hash = false;
  for (const char* p = text; *p && state != 7; ++p) {
    char c = *p;
    switch (state) {
      case 0: state = (c == '-' || digit(c)) ? 1 : c == '.' ? 2 : 7; break;
      case 1: state = c == '.' ? 2 : (c == 'e' || c == 'E') ? 4 : digit(c) ? 1 : 7; break;
      case 2:
        // A '#' is legal solely in the written forms of infinity, so it just raises a flag here;
        // the comparison of the whole text after the loop decides.
        if (c == '#') {
          state = 3;
          has_hash = true;
        } else {
          state = (c == 'e' || c == 'E') ? 4 : digit(c) ? 2 : 7;
        }
        break;
      case 3: state = 7; break;
      case 4: state = (c == '-' || c == '+') ? 5 : digit(c) ? 6 : 7; break;
      case 5:
      case 6: state = digit(c) ? 6 : 7; break;
    }
  }
  // Must precede the test of the final state: "1.#INF00" reaches state 7 at the 'I' and would
  // otherwise be refused, though it is one of the two accepted spellings.
  if (has_hash) return gen_stricmp(text, "-1.#INF00") == 0 || gen_stricmp(text, "1.#INF00") == 0;
  return state == 1 || state == 2 || state == 6;
}

MRV_ENUM_VALUE_ENUM VYR_ENUM_OPTION::get_value() const {
  return mrv_user_string_to_enum_type_enum(get_value_str_for_internal_read());
}

namespace {
constexpr int kDeviceFamily = 58;
}

bool VYR_ENUM_OPTION::enum_value_is_ok(MRV_VARIABLE_TYPE_ENUM type, const char* text) {
  MRV_ENUM_VALUE_ENUM value = mrv_user_string_to_enum_type_enum(text ? text : "");
  // The value 0 is refused before the list of the variable is consulted. Recognising the word is
  // not enough either: a value that belongs to another variable fails the search below.
  if (value == 0) return false;
  const std::vector<MRV_ENUM_VALUE_ENUM>& allowed =
      mrv_get_variable_enum_value_types(type, true, kDeviceFamily);
  return std::find(allowed.begin(), allowed.end(), value) != allowed.end();
}

// Each level of the path has to be legal by itself; a path without levels passes, as the loop
// finds nothing to object to.
bool VYR_FILENAME_OPTION::value_is_ok(const char* text) {
  FIO_PATH path(text);
  for (int i = 0; i < path.levels(); ++i)
    if (!path.legal(i)) return false;
  return true;
}

BIG_TIME VYR_TIME_OPTION::get_value() const {
  BIG_TIME time;
  time.set_time(get_value_str_for_internal_read(), true);
  return time;
}

// Parses into a scratch object with the same call that get_value uses, so the check and the later
// reading agree on the syntax.
bool VYR_TIME_OPTION::value_is_ok(const std::string& text) {
  BIG_TIME time;
  return time.set_time(text.c_str(), true);
}

// ---------------------------------------------------------------------------------------
// Cliques

VYR_CLIQUE_TYPE_OPTION::~VYR_CLIQUE_TYPE_OPTION() {
  if (vlt_discarding()) return;  // a failed read: the members may be gone
  // The links are cut directly and not through remove_member, which would erase from the list
  // being walked. Once cut, the members no longer call back into this clique from their own
  // destructors.
  for (VYR_MEMBER_OF_OPTION* member : m_members) {
    VYR_ASSERT_TEXT(member != nullptr, "member != 0");
    member->become_member_of(nullptr);
  }
  for (VYR_SUBCLIQUE_OF_OPTION* sub : m_subcliques) {
    VYR_ASSERT_TEXT(sub != nullptr, "subclique != 0");
    sub->become_member_of(nullptr);
  }
}

// Keeps both sides in step: the list here and the clique pointer in the member. The member must
// not be in a list already, because nothing tests for it here and the checks after a read demand
// that each member is listed once and names the clique that lists it.
void VYR_CLIQUE_TYPE_OPTION::add_member(VYR_MEMBER_OF_OPTION* member) {
  VYR_ASSERT_TEXT(member != nullptr, "member != 0");
  m_members.push_back(member);
  member->become_member_of(this);
}

// The counterpart of add_member for subcliques, with the same rules but a list of its own.
void VYR_CLIQUE_TYPE_OPTION::add_subclique(VYR_SUBCLIQUE_OF_OPTION* subclique) {
  VYR_ASSERT_TEXT(subclique != nullptr, "subclique != 0");
  m_subcliques.push_back(subclique);
  subclique->become_member_of(this);
}

namespace {
// Linear search that keeps the order of the other entries. An option that is not in the list is an
// internal error, since it means that the list and the option's own link disagree.
template <class LIST, class T>
void unlink_from(LIST& list, T* option) {
  for (auto it = list.begin(); it != list.end(); ++it) {
    VYR_ASSERT_TEXT(*it != nullptr, "mem_opt != 0");
    if (*it == option) {
      // Erasing invalidates the iterator, so the function has to leave at once; an entry is
      // expected once, so there is nothing more to look for.
      list.erase(it);
      return;
    }
  }
  VYR_INTERNAL_ERROR("found");
}
}  // namespace

// The member is taken off the list first, and its link is cleared only after it was found there.
void VYR_CLIQUE_TYPE_OPTION::remove_member(VYR_MEMBER_OF_OPTION* member) {
  VYR_ASSERT_TEXT(member != nullptr, "member != 0");
  unlink_from(m_members, member);
  member->become_member_of(nullptr);
}

void VYR_CLIQUE_TYPE_OPTION::remove_subclique(VYR_SUBCLIQUE_OF_OPTION* subclique) {
  VYR_ASSERT_TEXT(subclique != nullptr, "subclique != 0");
  unlink_from(m_subcliques, subclique);
  subclique->become_member_of(nullptr);
}

VYR_MEMBER_OF_OPTION::~VYR_MEMBER_OF_OPTION() {
  // Leaves the clique's list, which would otherwise keep a dangling pointer. If the clique was
  // destroyed first, it has already cleared the link and nothing happens here; while a failed read
  // is being discarded the clique may be gone, so it is not touched.
  if (m_clique && !vlt_discarding()) m_clique->remove_member(this);
}

VYR_SUBCLIQUE_OF_OPTION::~VYR_SUBCLIQUE_OF_OPTION() {
  if (m_clique && !vlt_discarding()) m_clique->remove_subclique(this);
}

// The name of a clique is the target of its clique option; the result is null without a clique or
// when that target is not an instance name.
VYR_INSTANCE_NAME* VYR_MEMBER_OF_OPTION::get_clique_name() const {
  return m_clique ? m_clique->cast_target_to_iname() : nullptr;
}

VYR_INSTANCE_NAME* VYR_SUBCLIQUE_OF_OPTION::get_clique_name() const {
  return m_clique ? m_clique->cast_target_to_iname() : nullptr;
}

// ---------------------------------------------------------------------------------------
// Parameters

MRV_VARIABLE_TYPE_ENUM VYR_PARAMETER::get_parsed_value_and_type(std::string* parsed) const {
  return get_parsed_value_and_type(get_value_str_for_internal_read(), parsed);
}

// Splits a stored parameter into its text and the type given by its notation, letter case ignored.
// One prefix letter, two prefix letters and bare quotes are tried in this order; a text that fits
// none is returned whole with type 427, so this never fails.
MRV_VARIABLE_TYPE_ENUM VYR_PARAMETER::get_parsed_value_and_type(const char* stored,
                                                                std::string* parsed) {
  VYR_ASSERT_TEXT(parsed != nullptr, "parsed_param_value != 0");
  if (!stored) stored = "";
  size_t n = std::strlen(stored);
  // Drops from characters at the front and the closing quote at the end. For B"0101" the length is
  // 7 and from is 2, which leaves 7 - 2 - 1 = 4 characters, 0101, with type 415.
  auto inner = [&](size_t from) { parsed->assign(stored + from, n - from - 1); };
  auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
  int type = 0;
  // At least three characters are needed so that the opening and the closing quote are two
  // different characters; with two, index 1 and index n - 1 would be the same one.
  if (n >= 3 && stored[1] == '"' && stored[n - 1] == '"') {
    switch (upper(stored[0])) {
      case 'A': type = 425; break;
      case 'B': type = 415; break;
      case 'D': type = 411; break;
      case 'E': type = 424; break;
      case 'F': type = 423; break;
      case 'H':
      case 'X': type = 413; break;
      case 'O':
      case 'Q': type = 417; break;
      case 'P': type = 426; break;
      case 'S': type = 419; break;
      case 'R':
        // Accepts exactly one character from the set. Anything else, such as R"5", leaves the type
        // at 0, matches none of the later forms and is returned unchanged with type 427.
        if (n == 4 && std::strchr("01xXzZ", stored[2]) && stored[2]) type = 422;
        break;
      default: break;
    }
    if (type) {
      inner(2);
      return static_cast<MRV_VARIABLE_TYPE_ENUM>(type);
    }
  }
  // Two-letter prefixes put the opening quote at index 2, so the least length is 4 and three
  // characters are cut from the front: SB"01" yields 01 with type 416.
  if (!type && n >= 4 && upper(stored[0]) == 'S' && stored[2] == '"' && stored[n - 1] == '"') {
    switch (upper(stored[1])) {
      case 'B': type = 416; break;
      case 'F': type = 423; break;
      case 'H':
      case 'X': type = 414; break;
      case 'O':
      case 'Q': type = 418; break;
      default: break;
    }
  }
  if (!type && n >= 4 && upper(stored[0]) == 'U' && stored[2] == '"' && stored[n - 1] == '"' &&
      upper(stored[1]) == 'D')
    type = 410;
  if (type) {
    inner(3);
    return static_cast<MRV_VARIABLE_TYPE_ENUM>(type);
  }
  // Two characters suffice here: a pair of quotes with nothing between them is an empty string
  // value, not a text without notation.
  if (n >= 2 && stored[0] == '"' && stored[n - 1] == '"') {
    inner(1);
    return static_cast<MRV_VARIABLE_TYPE_ENUM>(419);
  }
  parsed->assign(stored);
  return static_cast<MRV_VARIABLE_TYPE_ENUM>(427);
}

VYR_PARAMETER* VYR_PARAMETER::get_option(const VYR_OPTION_INTERFACE* target, const char* name) {
  // By default a value of UNUSED is treated as if the parameter were not set.
  return get_option(target, name, IGNORE_UNUSED);
}

namespace {
constexpr int kPipelineKeyword = 9;
constexpr int kLatencyKeyword = 10;

// The first parameter type of the try order with an option of the name on the target.
VYR_OPTION* look_on(const VYR_OPTION_INTERFACE* target, const char* name) {
  if (!target) return nullptr;
  for (MRV_VARIABLE_TYPE_ENUM type : vyr_parameter_try_order)
    if (VYR_OPTION* o = target->find_single_option(type, name)) return o;
  return nullptr;
}

// Tells get_option for which names the search must end at the target and its local target. The
// keyword map is built on first use, and a name not in it does not stop the search.
bool stops_at_local_chain(const char* name) {
  if (!vyr_keyword_map) vyr_build_keyword_map();
  auto it = vyr_find_keyword(vyr_keyword_map, name);
  if (it == vyr_keyword_map->end()) return false;
  return it->second == kPipelineKeyword || it->second == kLatencyKeyword;
}
}  // namespace

// Looks on the target, its local target, then each parent followed by that parent's local target,
// then the default target, and last the second step of the local chain. The first option found
// ends the search, and its value is judged only afterwards.
VYR_PARAMETER* VYR_PARAMETER::get_option(const VYR_OPTION_INTERFACE* target, const char* name,
                                         int flags) {
  if (!target || !name) return nullptr;
  MRV_VARIABLE_TYPE_ENUM v = mrv_user_name_to_variable_type_enum(name);
  // The name may also be that of an ordinary variable. If it belongs to the set for this section
  // and the caller does not forbid it, each place is searched for that variable before the
  // parameter types are tried.
  bool path_a = v != MRV_VARIABLE_TYPE_NONE && !(flags & NOT_A_VARIABLE) &&
                vyr_get_section12_variables().test(v);
  auto look = [&](const VYR_OPTION_INTERFACE* t) -> VYR_OPTION* {
    if (!t) return nullptr;
    if (path_a)
      if (VYR_OPTION* o = t->find_single_option(v)) return o;
    return look_on(t, name);
  };
  VYR_OPTION* found = look(target);
  const VYR_OPTION_INTERFACE* local = target->local_resolution();
  if (!found) found = look(local);
  // Has to stand before the climb: for these keywords neither the parents, the default target nor
  // the further local target may supply a value.
  if (!found && stops_at_local_chain(name)) return nullptr;
  // LOCAL_ONLY holds back the climb just for names that are not treated as variables.
  if (!found && (path_a || !(flags & LOCAL_ONLY))) {
    for (const VYR_OPTION_INTERFACE* p = target->hierarchical_resolution(); p && !found;
         p = p->hierarchical_resolution()) {
      found = look(p);
      if (!found) found = look(p->local_resolution());
    }
    if (!found) found = look(target->default_resolution());
  }
  if (!found && local) found = look(local->local_resolution());
  if (!found) return nullptr;
  // Tested on the option that won, not during the search, so an UNUSED on the target hides a real
  // value on a parent and the result is null.
  if (flags & IGNORE_UNUSED) {
    const VYR_ASSIGNMENT* asgn = found->get_assignment();
    VYR_ASSERT_TEXT(asgn != nullptr, "a_asgn != 0");
    VYR_ASSERT_TEXT(asgn->read_info() != nullptr, "ai != 0");
    if (gen_stricmp(asgn->read_info()->value_c_str(), "UNUSED") == 0) return nullptr;
  }
  // The variable lookup can come up with an option of another class; the checked cast turns that
  // into null instead of a wrongly typed pointer.
  return dynamic_cast<VYR_PARAMETER*>(found);
}

// ---------------------------------------------------------------------------------------
// Checks after a read

namespace {

typedef VYR_READ_CHECKS C;

void option_assignment(VYR_OPTION* option, C&) {
  if (!option->get_assignment()) C::fail("option without an assignment");
}

// Adds this option to the tallies that are held against the lists of its assignment, target and
// source. Target and source may be null and are then not counted.
void option_links(VYR_OPTION* option, C& checks) {
  checks.link_total(C::ASGN_OF_OPTION);
  if (option->get_target()) ++checks.count(option->get_target(), C::TARGET_OF_OPTION);
  if (option->get_source()) ++checks.count(option->get_source(), C::SOURCE_OF_OPTION);
}

void clique_lists(VYR_CLIQUE_TYPE_OPTION* clique, C&) {
  const VYR_CLIQUE_TYPE_OPTION* c = clique;
  C::check_entries(c->begin_member(), c->end_member(), "null clique member",
                   "clique member listed twice");
  C::check_entries(c->begin_subclique(), c->end_subclique(), "null subclique",
                   "subclique listed twice");
}

// Checks the relation from the clique's side: each listed entry must point back here. The numbers
// of listed entries are handed in for comparison with the links that member_link and
// subclique_link count, so an option that names a clique without being listed shows up in the
// totals. It relies on clique_lists to reject null entries.
void clique_links(VYR_CLIQUE_TYPE_OPTION* clique, C& checks) {
  size_t members = 0, subcliques = 0;
  for (auto it = clique->begin_member(); it != clique->end_member(); ++it, ++members)
    if ((*it)->get_clique() != clique) C::fail("member of another clique");
  for (auto it = clique->begin_subclique(); it != clique->end_subclique(); ++it, ++subcliques)
    if ((*it)->get_clique() != clique) C::fail("subclique of another clique");
  checks.held_total(C::CLIQUE_OF_MEMBER, members, "member missing from its clique");
  checks.held_total(C::CLIQUE_OF_SUBCLIQUE, subcliques, "subclique missing from its clique");
}

// A member outside any clique is legal and adds nothing to the total.
void member_link(VYR_MEMBER_OF_OPTION* member, C& checks) {
  if (member->get_clique()) checks.link_total(C::CLIQUE_OF_MEMBER);
}

void subclique_link(VYR_SUBCLIQUE_OF_OPTION* subclique, C& checks) {
  if (subclique->get_clique()) checks.link_total(C::CLIQUE_OF_SUBCLIQUE);
}

}  // namespace

// An option belongs to an assignment and is counted in the lists of its assignment, target
// and source.
void vyr_check_read(VLT_BASE_SEGMENT& s, VYR_OPTION* option) {
  C& checks = C::of(s);
  // What can be judged from the option alone goes under OWN, what concerns its partners under
  // LINKS.
  checks.add<VYR_OPTION, option_assignment>(C::OWN, option);
  checks.add<VYR_OPTION, option_links>(C::LINKS, option);
}

// Members and subcliques are listed once, name this clique, and every one naming it is listed.
void vyr_check_read(VLT_BASE_SEGMENT& s, VYR_CLIQUE_TYPE_OPTION* clique) {
  C& checks = C::of(s);
  checks.add<VYR_CLIQUE_TYPE_OPTION, clique_lists>(C::OWN, clique);
  checks.add<VYR_CLIQUE_TYPE_OPTION, clique_links>(C::COUNTS, clique);
}

void vyr_check_read(VLT_BASE_SEGMENT& s, VYR_MEMBER_OF_OPTION* member) {
  C::of(s).add<VYR_MEMBER_OF_OPTION, member_link>(C::LINKS, member);
}

void vyr_check_read(VLT_BASE_SEGMENT& s, VYR_SUBCLIQUE_OF_OPTION* subclique) {
  C::of(s).add<VYR_SUBCLIQUE_OF_OPTION, subclique_link>(C::LINKS, subclique);
}

// ---------------------------------------------------------------------------------------
// Static typed getters

namespace {

// Sums of bits: 4 for parents, 2 for the default target and 8 for appending, so 6 = 4 + 2, 14 = 6
// + 8 and 12 = 4 + 8. They must agree with the processing flags that get_multi_options_impl tests.
const VYR_PROCESSING_FLAGS kTypedFlags = 6;         // default target and parents
const VYR_PROCESSING_FLAGS kTypedAppendFlags = 14;  // the same, appended
const VYR_PROCESSING_FLAGS kCliqueFlags = 4;        // parents
const VYR_PROCESSING_FLAGS kCliqueAppendFlags = 12;

// The value type of the variable is checked before the lookup because the cast to T is not
// checked: a variable of another type would give a pointer to the wrong class.
template <class T>
T* single_typed(const VYR_OPTION_INTERFACE* target, MRV_VARIABLE_TYPE_ENUM type,
                MRV_VALUE_TYPE_ENUM expected, MRV_VALUE_TYPE_ENUM also, bool mark) {
  vyr_check_value_type(type, expected, also);
  return static_cast<T*>(VYR_OPTION::get_option(target, type, mark));
}

// Calls the driver directly instead of get_multi_options, whose list holds base pointers, and
// therefore has to do the marking itself. With append the marking also covers entries that were in
// the list before.
template <class T>
uint32_t multi_typed(const VYR_OPTION_INTERFACE* target, MRV_VARIABLE_TYPE_ENUM type,
                     MRV_VALUE_TYPE_ENUM expected, MRV_VALUE_TYPE_ENUM also,
                     VYR_TYPED_OPTION_LIST<T>* results, bool mark, bool append) {
  vyr_check_value_type(type, expected, also);
  uint32_t n = VYR_OPTION::get_multi_options_impl<T>(target, type, results,
                                                     append ? kTypedAppendFlags : kTypedFlags);
  if (n != 0 && mark) VYR_OPTION::mark_found(*results);
  return n;
}

const MRV_VALUE_TYPE_ENUM kBool = MRV_VALUE_TYPE_BOOL;
const MRV_VALUE_TYPE_ENUM kInt = MRV_VALUE_TYPE_INT;
const MRV_VALUE_TYPE_ENUM kDouble = MRV_VALUE_TYPE_DOUBLE;
const MRV_VALUE_TYPE_ENUM kString = MRV_VALUE_TYPE_STRING;
const MRV_VALUE_TYPE_ENUM kEnum = MRV_VALUE_TYPE_ENUM_VALUE;
const MRV_VALUE_TYPE_ENUM kFile = MRV_VALUE_TYPE_FILENAME;
const MRV_VALUE_TYPE_ENUM kTime = MRV_VALUE_TYPE_TIME;
const MRV_VALUE_TYPE_ENUM kFreq = MRV_VALUE_TYPE_FREQUENCY;

}  // namespace

// The single getter without mark switch, and the multi pair (append; mark, append).
#define VYR_SINGLE_GETTER(CLASS, SINGLE, EXPECTED, ALSO)                                  \
  CLASS* CLASS::SINGLE(const VYR_OPTION_INTERFACE* target, MRV_VARIABLE_TYPE_ENUM type) { \
    return single_typed<CLASS>(target, type, EXPECTED, ALSO, true);                       \
  }
// Mind the last arguments: a single bool means append, and marking is then on, while two mean mark
// and append. In the single getters made by VYR_MARK_GETTER a lone bool means mark.
#define VYR_MULTI_GETTERS(CLASS, MULTI, EXPECTED, ALSO)                                  \
  uint32_t CLASS::MULTI(const VYR_OPTION_INTERFACE* target, MRV_VARIABLE_TYPE_ENUM type, \
                        VYR_TYPED_OPTION_LIST<CLASS>* results, bool append) {            \
    return multi_typed<CLASS>(target, type, EXPECTED, ALSO, results, true, append);      \
  }                                                                                      \
  uint32_t CLASS::MULTI(const VYR_OPTION_INTERFACE* target, MRV_VARIABLE_TYPE_ENUM type, \
                        VYR_TYPED_OPTION_LIST<CLASS>* results, bool mark, bool append) { \
    return multi_typed<CLASS>(target, type, EXPECTED, ALSO, results, mark, append);      \
  }
#define VYR_TYPED_GETTERS(CLASS, SINGLE, MULTI, EXPECTED, ALSO) \
  VYR_SINGLE_GETTER(CLASS, SINGLE, EXPECTED, ALSO)              \
  VYR_MULTI_GETTERS(CLASS, MULTI, EXPECTED, ALSO)
#define VYR_MARK_GETTER(CLASS, SINGLE, EXPECTED)                                        \
  CLASS* CLASS::SINGLE(const VYR_OPTION_INTERFACE* target, MRV_VARIABLE_TYPE_ENUM type, \
                       bool mark) {                                                     \
    return single_typed<CLASS>(target, type, EXPECTED, EXPECTED, mark);                 \
  }

// A class without a VYR_MARK_GETTER line, such as the double option, has just the single getter
// that asks for marking.
VYR_TYPED_GETTERS(VYR_BOOL_OPTION, get_bool_option, get_multi_bool_options, kBool, kBool)
VYR_MARK_GETTER(VYR_BOOL_OPTION, get_bool_option, kBool)
VYR_TYPED_GETTERS(VYR_INT_OPTION, get_int_option, get_multi_int_options, kInt, kInt)
VYR_MARK_GETTER(VYR_INT_OPTION, get_int_option, kInt)
VYR_TYPED_GETTERS(VYR_DOUBLE_OPTION, get_double_option, get_multi_double_options, kDouble, kDouble)
VYR_TYPED_GETTERS(VYR_STRING_OPTION, get_string_option, get_multi_string_options, kString, kString)
VYR_MARK_GETTER(VYR_STRING_OPTION, get_string_option, kString)
VYR_MARK_GETTER(VYR_CLIQUE_TYPE_OPTION, get_clique_type_option, kEnum)

VYR_SINGLE_GETTER(VYR_CLIQUE_TYPE_OPTION, get_clique_type_option, kEnum, kEnum)

// The enumeration and time getters trace what they found.
VYR_ENUM_OPTION* VYR_ENUM_OPTION::get_enum_option(const VYR_OPTION_INTERFACE* target,
                                                  MRV_VARIABLE_TYPE_ENUM type) {
  return get_enum_option(target, type, true);
}
VYR_ENUM_OPTION* VYR_ENUM_OPTION::get_enum_option(const VYR_OPTION_INTERFACE* target,
                                                  MRV_VARIABLE_TYPE_ENUM type, bool mark) {
  VYR_ENUM_OPTION* found = single_typed<VYR_ENUM_OPTION>(target, type, kEnum, kEnum, mark);
  // Accepts null and prints only when the setting is on, so the result needs no test here.
  show_found_option(target, type, found);
  return found;
}
VYR_MULTI_GETTERS(VYR_ENUM_OPTION, get_multi_enum_options, kEnum, kEnum)

VYR_TIME_OPTION* VYR_TIME_OPTION::get_time_option(const VYR_OPTION_INTERFACE* target,
                                                  MRV_VARIABLE_TYPE_ENUM type) {
  // Time and frequency variables share this class, so either value type passes the check.
  VYR_TIME_OPTION* found = single_typed<VYR_TIME_OPTION>(target, type, kTime, kFreq, true);
  show_found_option(target, type, found);
  return found;
}
VYR_MULTI_GETTERS(VYR_TIME_OPTION, get_multi_time_options, kTime, kFreq)

VYR_SINGLE_GETTER(VYR_FILENAME_OPTION, get_filename_option, kFile, kFile)
uint32_t VYR_FILENAME_OPTION::get_multi_filename_options(
    const VYR_OPTION_INTERFACE* target, MRV_VARIABLE_TYPE_ENUM type,
    VYR_TYPED_OPTION_LIST<VYR_FILENAME_OPTION>* results, bool append) {
  // Passes false for marking, unlike the short form of the multi getters made by the macro.
  return multi_typed<VYR_FILENAME_OPTION>(target, type, kFile, kFile, results, false, append);
}

// The variable type is fixed, so callers cannot ask for one whose options are of another class.
// Parents are searched but not the default target, and the list is not marked here.
uint32_t VYR_MEMBER_OF_OPTION::get_multi_options(
    const VYR_OPTION_INTERFACE* target, VYR_TYPED_OPTION_LIST<VYR_MEMBER_OF_OPTION>* results,
    bool append) {
  vyr_check_value_type(MRV_VARIABLE_TYPE_CLIQUE_MEMBER, kString, kString);
  return get_multi_options_impl<VYR_MEMBER_OF_OPTION>(target, MRV_VARIABLE_TYPE_CLIQUE_MEMBER,
                                                      results,
                                                      append ? kCliqueAppendFlags : kCliqueFlags);
}

// Works like the getter for members, on the variable for nested cliques.
uint32_t VYR_SUBCLIQUE_OF_OPTION::get_multi_options(
    const VYR_OPTION_INTERFACE* target, VYR_TYPED_OPTION_LIST<VYR_SUBCLIQUE_OF_OPTION>* results,
    bool append) {
  vyr_check_value_type(MRV_VARIABLE_TYPE_CLIQUE_CHILD, kString, kString);
  return get_multi_options_impl<VYR_SUBCLIQUE_OF_OPTION>(
      target, MRV_VARIABLE_TYPE_CLIQUE_CHILD, results, append ? kCliqueAppendFlags : kCliqueFlags);
}

// ---------------------------------------------------------------------------------------
// Integer option sets

bool VYR_INT_OPTION::does_set_match_multi_int_options(const VYR_OPTION_INTERFACE* target,
                                                      MRV_VARIABLE_TYPE_ENUM type,
                                                      const std::set<uint32_t>* first_option_set) {
  VYR_ASSERT_TEXT(target != nullptr, "target != NULL");
  VYR_ASSERT_TEXT(first_option_set != nullptr, "first_option_set != NULL");
  VYR_TYPED_OPTION_LIST<VYR_INT_OPTION> options;
  // Goes to the driver directly, so the list is not marked; the check of the value type is left to
  // the caller.
  get_multi_options_impl<VYR_INT_OPTION>(target, type, &options, kTypedFlags);
  std::set<uint32_t> values;
  std::string text;
  for (VYR_INT_OPTION* o : options) {
    // Negative numbers wrap, -1 becoming 4294967295. do_multi_int_options_match converts its
    // values in the same way, so both sides still compare equal.
    values.insert(static_cast<uint32_t>(gen_atoi(o->get_value_str(text).c_str())));
    // More distinct values than the given set has can no longer match. With the set {1, 2} and the
    // options 1, 2, 2, 3 the loop ends at the 3; the repeated 2 does no harm.
    if (values.size() > first_option_set->size()) return false;
  }
  return values == *first_option_set;
}

// Compares the distinct values of two targets, ignoring order and repeats; two targets without
// options match.
bool VYR_INT_OPTION::do_multi_int_options_match(const VYR_OPTION_INTERFACE* first,
                                                const VYR_OPTION_INTERFACE* second,
                                                MRV_VARIABLE_TYPE_ENUM type) {
  VYR_TYPED_OPTION_LIST<VYR_INT_OPTION> options;
  // Goes through the checked getter, which covers the second lookup too, as that uses the same
  // type. The options of the first target are marked, while the list of the second is only read.
  multi_typed<VYR_INT_OPTION>(first, type, kInt, kInt, &options, true, false);
  std::set<uint32_t> values;
  std::string text;
  for (VYR_INT_OPTION* o : options)
    values.insert(static_cast<uint32_t>(gen_atoi(o->get_value_str(text).c_str())));
  return does_set_match_multi_int_options(second, type, &values);
}
