// Records, the revision manager with its locks and index, and the project manager.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "lodeasgn.h"
#include "mrv_format.h"
#include "mrv_internal.h"
#include "pyr_basics/pyr_basics.h"
#include "pyr_notes/pyr_notes.h"
#include "pyr_threads/pyr_threads.h"

// ---------------------------------------------------------------------------------------
// Records.

MRV_ASSIGNMENT::MRV_ASSIGNMENT(MRV_VARIABLE_TYPE_ENUM type, const char* variable_string,
                               const char* value, const char* source, const char* target,
                               const char* entity_name, const char* section_id)
    : m_type(type) {
  // Must follow the order of the FIELD enumeration, since the loop below uses the position as the
  // field number. A null variable string falls back to the name the tables give for the type.
  const char* texts[FIELDS] = {variable_string ? variable_string : mrv_get_variable_user_name(type),
                               value,
                               source,
                               target,
                               entity_name,
                               section_id};
  for (int f = 0; f < FIELDS; ++f)
    if (texts[f] != nullptr && *texts[f] != 0) set_text(FIELD(f), texts[f], std::strlen(texts[f]));
  m_freeform = type == MRV_VARIABLE_TYPE_NONE ||
               mrv_test_file_category_target_type(type, MRV_FILE_CATEGORY_TARGET_TYPE_FREEFORM,
                                                  false, false);
}

// A copy owns its texts.
MRV_ASSIGNMENT::MRV_ASSIGNMENT(const MRV_ASSIGNMENT& other) { *this = other; }

// Views of the source are not shared: each non-empty text is copied into this record's own
// strings, so the copy stays valid after the project that held the source is closed. Line number
// and dirty flag are copied along.
MRV_ASSIGNMENT& MRV_ASSIGNMENT::operator=(const MRV_ASSIGNMENT& other) {
  if (this == &other) return *this;
  m_type = other.m_type;
  m_freeform = other.m_freeform;
  m_dirty = other.m_dirty;
  m_line = other.m_line;
  for (int f = 0; f < FIELDS; ++f) {
    const TEXT& t = other.m_text[f];
    if (t.size != 0) {
      set_text(FIELD(f), std::string(t.data, t.size));
    } else {
      m_text[f] = TEXT();
    }
  }
  m_arguments = other.m_arguments;
  return *this;
}

// Moves one field into storage owned by the record, while other fields may go on viewing the
// loaded file. The strings are allocated only at the first such call, so a record that is read but
// not changed needs none. The pointer is taken after the assignment, as assigning can move the
// characters.
void MRV_ASSIGNMENT::set_text(FIELD f, const char* data, size_t size) {
  if (m_own == nullptr) m_own.reset(new std::string[FIELDS]);
  std::string& own = m_own[f];
  own.assign(data, size);
  m_text[f].data = own.c_str();
  m_text[f].size = static_cast<uint32_t>(own.size());
}

// The canonical form goes through the tables' spelling of on/off and enumeration words; the other
// form is the stored text unchanged.
const char* MRV_ASSIGNMENT::get_value(bool canonical) const {
  return canonical ? mrv_canonical_value(m_type, m_text[VALUE].data) : m_text[VALUE].data;
}

const char* MRV_ASSIGNMENT::get_unmodified_value(bool canonical) const {
  return get_value(canonical);
}

// A variable without a default has an empty one in the tables, and then no value counts as the
// default. Otherwise the variable's case trait selects an exact or a case-blind comparison.
bool MRV_ASSIGNMENT::is_default_value() const {
  const char* def = mrv_get_variable_default_value(m_type, MRV_SECTION_TYPE_NONE, 0);
  if (*def == 0) return false;
  if (mrv_test_variable_trait_of(m_type, MRV_VARIABLE_TRAIT_TYPE_CASE_SENSITIVE))
    return gen_strcmp(def, m_text[VALUE].data) == 0;
  return gen_stricmp(def, m_text[VALUE].data) == 0;
}

bool MRV_ASSIGNMENT::does_argument_exist(MRV_ARGUMENT_TYPE_ENUM argument) const {
  return get_argument_value(argument) != nullptr;
}

std::vector<MRV_ARGUMENT_TYPE_ENUM> MRV_ASSIGNMENT::get_arguments() const {
  std::vector<MRV_ARGUMENT_TYPE_ENUM> list;
  for (const ARGUMENT& a : m_arguments) list.push_back(a.type);
  return list;
}

// Null means the argument is absent. One given without text yields an empty string, which is why
// does_argument_exist can test the pointer alone.
const char* MRV_ASSIGNMENT::get_argument_value(MRV_ARGUMENT_TYPE_ENUM argument) const {
  for (const ARGUMENT& a : m_arguments)
    if (a.type == argument) return a.text.c_str();
  return nullptr;
}

// The list is kept sorted by type with one entry for each, so setting an argument again replaces
// its text. same_content compares lists position by position and depends on that order.
bool MRV_ASSIGNMENT::set_argument(MRV_ARGUMENT_TYPE_ENUM argument, const char* text) {
  if (argument < 0 || argument >= MRV_ARGUMENT_TYPE_MRV_MRV_LAST_ARGUMENT) return false;
  auto it =
      std::lower_bound(m_arguments.begin(), m_arguments.end(), argument,
                       [](const ARGUMENT& a, MRV_ARGUMENT_TYPE_ENUM t) { return a.type < t; });
  if (it == m_arguments.end() || it->type != argument)
    it = m_arguments.insert(it, ARGUMENT{argument, false, std::string()});
  // Null and "" both store an empty text; only this flag keeps them apart, and it decides whether
  // the argument is written with an '=' behind it.
  it->has_text = text != nullptr;
  it->text = text ? text : "";
  return true;
}

// A plain parameter has no type of its own to look up in the tables, so its two possible
// categories, free-form and entity, are answered here.
bool MRV_ASSIGNMENT::test_target_type_of(int category) const {
  if (m_type == MRV_VARIABLE_TYPE_NONE) {
    if (category == MRV_FILE_CATEGORY_TARGET_TYPE_FREEFORM) return true;
    if (category == MRV_FILE_CATEGORY_TARGET_TYPE_ENTITY) return has(ENTITY);
    return false;
  }
  return mrv_test_file_category_target_type(m_type, category, has(ENTITY), has(SECTION_ID));
}

bool MRV_ASSIGNMENT::test_category_trait_of(int trait) const {
  // A free-form assignment is a compiler setting that entity settings may also hold.
  MRV_VARIABLE_TYPE_ENUM type = m_type == MRV_VARIABLE_TYPE_NONE ? MRV_VARIABLE_TYPE_HDL_PARAM
                                                                 : m_type;
  return mrv_test_category_trait_of(type, trait, has(SOURCE), has(TARGET), has(ENTITY),
                                    has(SECTION_ID));
}

// A section id alone does not say which section it names, so this asks whether any section of the
// variable that can take an id has the category.
bool MRV_ASSIGNMENT::test_section_type_of(int category) const {
  if (!has(SECTION_ID)) return false;
  for (MRV_SECTION_TYPE_ENUM s : mrv_get_variable_section_types(m_type))
    if (mrv_get_section_identifier_use(s) != 0 && mrv_get_section_category(s) == category)
      return true;
  return false;
}

// Requests keep arguments in the order they were added, unlike records; giving one again replaces
// its text and keeps its place.
bool MRV_MGR_INPUT_PARAMETERS::add_argument(MRV_ARGUMENT_TYPE_ENUM argument, const char* text) {
  if (argument < 0 || argument >= MRV_ARGUMENT_TYPE_MRV_MRV_LAST_ARGUMENT) return false;
  for (auto& a : m_arguments)
    if (a.first == argument) {
      a.second = {text != nullptr, text ? text : ""};
      return true;
    }
  m_arguments.push_back({argument, {text != nullptr, text ? text : ""}});
  return true;
}

// The pointers lead into this request's own strings, so the list must not be used after the
// request is changed or destroyed. A null pointer stands for an argument without text.
const std::vector<std::pair<MRV_ARGUMENT_TYPE_ENUM, const char*>>
MRV_MGR_INPUT_PARAMETERS::get_arguments() const {
  std::vector<std::pair<MRV_ARGUMENT_TYPE_ENUM, const char*>> list;
  for (const auto& a : m_arguments)
    list.push_back({a.first, a.second.first ? a.second.second.c_str() : nullptr});
  return list;
}

// ---------------------------------------------------------------------------------------
// Validation.

namespace {

std::string quoted(std::string_view text) {
  std::string s;
  mrv_append_token(&s, text);
  return s;
}

// Indexed by a variable's value type, so the words must stay in the order of that enumeration.
const char* const k_value_type_words[] = {"none",      "on/off",      "text",        "file name",
                                          "integer",   "real number", "enumeration", "time",
                                          "frequency", "location",    "node path"};

// Lets the free functions below use the manager's status type by a short name.
typedef MRV_REVISION_MANAGER::ERROR_STATUS ERROR_STATUS;

// The checks of check_assignment over views; the value is NUL-terminated.
ERROR_STATUS check_fields(MRV_VARIABLE_TYPE_ENUM type, bool freeform, std::string_view name,
                          std::string_view value, std::string_view source, std::string_view target,
                          std::string_view entity, std::string_view section_id,
                          std::string* reason) {
  typedef MRV_REVISION_MANAGER S;
  const ERROR_STATUS OK = S::OK, ILLEGAL_FREEFORM = S::ILLEGAL_FREEFORM,
                     UNKNOWN_VARIABLE = S::UNKNOWN_VARIABLE, BAD_ENTITY = S::BAD_ENTITY,
                     BAD_SECTION_ID = S::BAD_SECTION_ID, BAD_TARGET = S::BAD_TARGET,
                     BAD_SOURCE = S::BAD_SOURCE, BAD_VALUE = S::BAD_VALUE;
  // The type whose table row supplies the limits. It differs from the given type only for a
  // free-form parameter without a kind, which is checked as MRV_VARIABLE_TYPE_HDL_PARAM.
  MRV_VARIABLE_TYPE_ENUM rules = type;
  if (freeform) {
    if (name.empty()) {
      *reason = "a free-form assignment needs a parameter name";
      return ILLEGAL_FREEFORM;
    }
    for (char c : name)
      if (static_cast<unsigned char>(c) < 0x20) {
        *reason = "control character in parameter name " + quoted(name);
        return ILLEGAL_FREEFORM;
      }
    // A missing kind is legal for a free-form parameter, whereas for an ordinary assignment the
    // same type number is refused as unknown.
    if (type == MRV_VARIABLE_TYPE_NONE) {
      rules = MRV_VARIABLE_TYPE_HDL_PARAM;
    } else if (!mrv_test_file_category_target_type(type, MRV_FILE_CATEGORY_TARGET_TYPE_FREEFORM,
                                                   false, false)) {
      *reason = "variable " + quoted(mrv_get_variable_user_name(type)) +
                " takes no free-form assignment";
      return ILLEGAL_FREEFORM;
    }
  } else if (!mrv_is_variable_type(type)) {
    *reason = "unknown variable number " + gen_itoa(type);
    return UNKNOWN_VARIABLE;
  }
  const MRV_VARIABLE_INFO& v = mrv_variable_info(rules);
  // Messages name a parameter by the text the user gave and a variable by its table name. It is a
  // lambda so that the text is built only when a check fails.
  auto shown = [&]() { return quoted(freeform ? name : std::string(v.user_name)); };

  // Entity.
  if (!entity.empty() && v.entity == 0) {
    *reason = "entity name is not allowed for " + shown();
    return BAD_ENTITY;
  }
  if (entity.empty() && v.entity == 2) {
    *reason = "entity name is required for " + shown();
    return BAD_ENTITY;
  }
  // Section identifier.
  bool some_unnamed = false, some_named = false;
  // Use 0 means a section takes no id, 2 that it needs one, and other values leave it open. A
  // variable may live in several sections, so an id is refused only if none takes one, and its
  // absence only if all need one. With no sections at all, both cases are refused.
  for (const MRV_VARIABLE_SECTION& s : v.sections) {
    int use = mrv_get_section_identifier_use(s.section);
    if (use != 2) some_unnamed = true;
    if (use != 0) some_named = true;
  }
  if (!section_id.empty() && !some_named) {
    *reason = "section id is not allowed for " + shown();
    return BAD_SECTION_ID;
  }
  if (section_id.empty() && !some_unnamed) {
    *reason = "section id is required for " + shown();
    return BAD_SECTION_ID;
  }
  // Source and target: the shape must be one that a section of the variable takes.
  if (!source.empty() && target.empty()) {
    *reason = "a source needs a target (" + shown() + ")";
    return BAD_TARGET;
  }
  // One bit for each shape, as in the table row: 1 for neither text, 2 for a target alone, 4 for
  // source and target. A source without a target was refused above, so 4 does imply both.
  unsigned shape = source.empty() ? (target.empty() ? 1u : 2u) : 4u;
  // The branches below only choose the message that helps most. With shapes equal to 2, a request
  // with source and target has shape 4; the target would have been fine, so the source is blamed.
  if ((v.shapes & shape) == 0) {
    if (target.empty()) {
      *reason = "target is required for " + shown();
      return BAD_TARGET;
    }
    if (!source.empty()) {
      if (v.shapes & 2u) {
        *reason = "source is not allowed for " + shown();
        return BAD_SOURCE;
      }
      *reason = "target is not allowed for " + shown();
      return BAD_TARGET;
    }
    if (v.shapes & 4u) {
      *reason = "source is required for " + shown();
      return BAD_SOURCE;
    }
    *reason = "target is not allowed for " + shown();
    return BAD_TARGET;
  }
  // A section of the settings file the assignment belongs to must hold the variable.
  MRV_FILE_TYPE_ENUM kind = entity.empty() ? v.kind : MRV_FILE_TYPE_ENTITY;
  // An assignment with an entity belongs in entity settings, whatever the variable's usual file
  // is. At least one section of the variable must exist in that kind of file.
  bool kind_found = false;
  for (const MRV_VARIABLE_SECTION& s : v.sections)
    for (MRV_FILE_TYPE_ENUM f : mrv_get_section_file_types(s.section))
      if (f == kind) kind_found = true;
  if (!kind_found) {
    *reason = "entity settings cannot hold " + shown();
    return BAD_ENTITY;
  }
  // Value.
  if (value.empty()) {
    *reason = "value is required for " + shown();
    return BAD_VALUE;
  }
  // The value is passed on as a C string, so callers must hand in a view that ends at a NUL byte.
  if (!mrv_value_fits_variable(rules, value.data())) {
    *reason = "value " + quoted(value) + " is not a valid " + k_value_type_words[v.value_type] +
              " for " + shown();
    // For an enumeration the message goes on to list the accepted words, taken from the variable's
    // table row.
    if (v.value_type == MRV_VALUE_TYPE_ENUM_VALUE) {
      *reason += " (one of:";
      for (MRV_ENUM_VALUE_ENUM e : v.enum_values)
        *reason += std::string(" ") + mrv_enum_value_to_string(e);
      *reason += ")";
    }
    return BAD_VALUE;
  }
  return OK;
}

}  // namespace

// The strings given here are NUL-terminated as check_fields requires. The dummy spares that
// function a null test at every message.
MRV_REVISION_MANAGER::ERROR_STATUS MRV_REVISION_MANAGER::check_assignment(
    MRV_VARIABLE_TYPE_ENUM type, bool freeform, const std::string& name, const std::string& value,
    const std::string& source, const std::string& target, const std::string& entity,
    const std::string& section_id, std::string* reason) {
  std::string dummy;
  return check_fields(type, freeform, name, value, source, target, entity, section_id,
                      reason != nullptr ? reason : &dummy);
}

// ---------------------------------------------------------------------------------------
// The revision's store.

namespace {

inline char fold_char(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Mixes the bytes of one field into the running hash. The separator keeps neighbouring fields
// apart: name "ab" with entity "c" feeds different bytes from name "a" with entity "bc".
uint64_t fold_hash(uint64_t h, std::string_view s, bool fold) {
  for (char c : s) {
    unsigned char u = static_cast<unsigned char>(fold ? fold_char(c) : c);
    h = (h ^ u) * 1099511628211ull;
  }
  return (h ^ 0xff) * 1099511628211ull;  // field separator
}

// Folds ASCII letters only, through the same fold_char as the hash. The two must agree, or equal
// texts would land on different probe paths and not be found.
bool fold_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (fold_char(a[i]) != fold_char(b[i])) return false;
  return true;
}

// The identity of an assignment: equal keys name the same setting. Views point into the
// record (or the request while looking up).
struct KEY {
  int type;
  bool freeform;
  std::string_view name, entity, section_id, source, target, value;
  // For a variable that may occur several times the value is part of the identity, so each value
  // is a setting of its own. For others the key leaves it out and a new value replaces the old.
  bool value_in_key;
  bool value_case;
  size_t hash;
};

// Has to treat letter case just as KEY_EQUAL does: name, entity and section id are folded, source
// and target are exact, and the value follows its variable's case trait.
size_t key_hash(const KEY& k) {
  uint64_t h = 1469598103934665603ull ^ static_cast<uint64_t>(k.type) ^
               (k.freeform ? 0x100000000ull : 0);
  if (k.freeform) h = fold_hash(h, k.name, true);
  h = fold_hash(h, k.entity, true);
  h = fold_hash(h, k.section_id, true);
  h = fold_hash(h, k.source, false);
  h = fold_hash(h, k.target, false);
  if (k.value_in_key) h = fold_hash(h, k.value, !k.value_case);
  // Folds the upper half into the lower, since the index uses the low bits for the slot and keeps
  // just 32 of them for comparison.
  return static_cast<size_t>(h ^ (h >> 32));
}

struct KEY_EQUAL {
  bool operator()(const KEY& a, const KEY& b) const {
    // The hash is compared first because it settles most mismatches without reading text; equality
    // is still decided by the fields, as different keys may share a hash.
    if (a.hash != b.hash || a.type != b.type || a.freeform != b.freeform ||
        a.value_in_key != b.value_in_key)
      return false;
    if (a.freeform && !fold_equal(a.name, b.name)) return false;
    if (!fold_equal(a.entity, b.entity) || !fold_equal(a.section_id, b.section_id)) return false;
    if (a.source != b.source || a.target != b.target) return false;
    if (a.value_in_key) return a.value_case ? a.value == b.value : fold_equal(a.value, b.value);
    return true;
  }
};

KEY make_key(MRV_VARIABLE_TYPE_ENUM type, bool freeform, std::string_view name,
             std::string_view entity, std::string_view section_id, std::string_view source,
             std::string_view target, std::string_view value) {
  // Read with the type as given, before the line below may change it: the row tells whether the
  // value belongs to the key and whether its case counts.
  const MRV_VARIABLE_INFO& v = mrv_variable_info(type);
  // A free-form parameter without kind is a plain parameter: both name one setting.
  if (freeform && type == MRV_VARIABLE_TYPE_HDL_PARAM) type = MRV_VARIABLE_TYPE_NONE;
  KEY k{type,       freeform,
        name,       entity,
        section_id, source,
        target,     value,
        v.multiple, (v.traits >> MRV_VARIABLE_TRAIT_TYPE_CASE_SENSITIVE) & 1u ? true : false,
        0};
  // Dropping the unused value makes keys with different values identical in content, matching what
  // hash and equality look at.
  if (!k.value_in_key) k.value = std::string_view();
  // Comes last, when the fields have their final form; a later change to a field would leave the
  // hash stale.
  k.hash = key_hash(k);
  return k;
}

// The revision's records in blocks: a record never moves, and its number finds it.
class RECORD_STORE {
 public:
  // A block holds 1024 records, so the number splits without a division. Record 2500 is in block
  // 2500 >> 10 = 2, at place 2500 & 1023 = 452.
  static constexpr uint32_t BLOCK_BITS = 10;
  static constexpr uint32_t BLOCK = 1u << BLOCK_BITS;

  uint32_t size() const { return m_count; }
  // There is no range check: the number must be below size(). Growth adds blocks and never copies
  // records, which is what lets callers and LINE entries keep plain pointers.
  MRV_ASSIGNMENT* at(uint32_t i) const { return &m_blocks[i >> BLOCK_BITS][i & (BLOCK - 1)]; }
  // A fresh record at the end.
  MRV_ASSIGNMENT* add() {
    // At a multiple of 1024 the next block may be needed. The second test skips the allocation
    // when drop_last has stepped back over a block's start and that block is still there.
    if ((m_count & (BLOCK - 1)) == 0 && (m_count >> BLOCK_BITS) == m_blocks.size())
      m_blocks.emplace_back(new MRV_ASSIGNMENT[BLOCK]);
    return at(m_count++);
  }
  // Takes back the last record, which add gave.
  void drop_last() { *at(--m_count) = MRV_ASSIGNMENT(); }
  // Swapping with an empty vector gives the memory back. Every pointer to a record is invalid
  // afterwards.
  void clear() {
    std::vector<std::unique_ptr<MRV_ASSIGNMENT[]>>().swap(m_blocks);
    m_count = 0;
  }

 private:
  std::vector<std::unique_ptr<MRV_ASSIGNMENT[]>> m_blocks;
  uint32_t m_count = 0;
};

// Open-addressing index from key hash to record number: 8-byte slots, one probe sequence per
// lookup. Keys are rebuilt from the records, so updating a record's value in place keeps its
// slot valid.
class RECORD_INDEX {
 public:
  template <class KEY_OF>
  MRV_ASSIGNMENT* find(const KEY& k, const RECORD_STORE& records, KEY_OF key_of) const {
    // An empty table has no slot to probe; the mask would be 0 and the first access out of range.
    if (m_slots.empty()) return nullptr;
    uint32_t h = uint32_t(k.hash);
    // Linear probing from the hash's slot, wrapping at the end. The loop stops because the table
    // is kept at most half full, so an empty slot exists, and because slots are never emptied one
    // by one.
    for (size_t i = k.hash & m_mask;; i = (i + 1) & m_mask) {
      const SLOT& s = m_slots[i];
      if (s.record == 0) return nullptr;
      if (s.hash == h) {
        MRV_ASSIGNMENT* r = records.at(s.record - 1);
        // Equal low halves are only a hint. The key is rebuilt from the record and compared in
        // full before the record is returned.
        if (KEY_EQUAL()(key_of(*r), k)) return r;
      }
    }
  }
  // Inserts record number `n`, or puts it in place of the record of an equal key.
  template <class KEY_OF>
  void put(const KEY& k, uint32_t n, const RECORD_STORE& records, KEY_OF key_of) {
    // Grows before the probe so that after an insertion at most half the slots are used: with 16
    // slots the ninth key makes 9 * 2 = 18 and doubles the table to 32. The test runs for a
    // replacement too.
    if ((m_count + 1) * 2 > m_slots.size()) grow(m_slots.size() * 2);
    uint32_t h = uint32_t(k.hash);
    for (size_t i = k.hash & m_mask;; i = (i + 1) & m_mask) {
      SLOT& s = m_slots[i];
      if (s.record == 0) {
        s = SLOT{h, n + 1};
        ++m_count;
        return;
      }
      if (s.hash == h && KEY_EQUAL()(key_of(*records.at(s.record - 1)), k)) {
        // The slot now leads to the newer record. The older one stays in the store and its line in
        // the file, but lookups no longer reach it.
        s.record = n + 1;
        return;
      }
    }
  }
  // The slot where a probe for `hash` starts, to fetch ahead of a put.
  const void* start_of(size_t hash) const { return &m_slots[hash & m_mask]; }
  // Room for n keys at half load: 1000 keys ask for 2000 slots and get 2048, so the puts that
  // follow do not rehash.
  void reserve(size_t n) {
    if (n * 2 > m_slots.size()) grow(n * 2);
  }
  void clear() {
    std::vector<SLOT>().swap(m_slots);
    m_count = 0;
    m_mask = 0;
  }
  size_t size() const { return m_count; }

 private:
  struct SLOT {
    uint32_t hash;    // the low half of the key hash
    // The shift by one lets a zero-filled slot mean empty while record 0 can still be stored.
    uint32_t record;  // record number + 1; 0 for an empty slot
  };
  void grow(size_t wanted) {
    // Capacity is a power of two, as the mask requires, and starts at 16 even when the wanted size
    // is 0.
    size_t capacity = 16;
    while (capacity < wanted) capacity *= 2;
    std::vector<SLOT> old;
    old.swap(m_slots);
    m_slots.assign(capacity, SLOT{0, 0});
    m_mask = capacity - 1;
    // Slots keep only the low half of the hash: the probe start comes from it, which fits
    // every table below 2^32 slots.
    for (const SLOT& s : old) {
      if (s.record == 0) continue;
      // Keys in the old table are already distinct, so the first free slot will do and no record
      // has to be read.
      size_t i = s.hash & m_mask;
      while (m_slots[i].record != 0) i = (i + 1) & m_mask;
      m_slots[i] = s;
    }
  }
  std::vector<SLOT> m_slots;
  size_t m_count = 0;
  size_t m_mask = 0;
};

struct LINE {
  // Offsets refer to the untouched file text, not the decoded copy, so unchanged lines can be
  // written back byte for byte.
  size_t offset;  // into the buffer; npos for a record added in memory
  size_t length;  // with the line ending
  // Null for the header, blank lines, comments and refused lines, which are carried along as plain
  // text.
  MRV_ASSIGNMENT* record;
};

// Shared by all managers in the process; atomic so that it can be swapped while another thread
// commits.
std::atomic<MRV_COMMIT_HOOK> g_commit_hook{nullptr};

// Reads to the end of the file instead of trusting the reported size, which serves only to reserve
// memory. On failure the output may hold part of the file and error the errno value.
bool read_whole_file(const std::string& path, std::string* out, int* error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = errno;
    return false;
  }
  struct stat st;
  if (::fstat(fd, &st) == 0 && st.st_size > 0) out->reserve(static_cast<size_t>(st.st_size));
  char chunk[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof(chunk));
    // A signal arrived before any byte was read; the call is simply repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = errno;
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    out->append(chunk, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

// A write may take fewer bytes than offered, so the rest is offered again from where it stopped. A
// result of zero counts as failure, which keeps the loop from spinning.
bool write_all(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// A name without a slash lies in the current directory, and "/x" in the root, where cutting at the
// slash would leave an empty path.
std::string directory_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

}  // namespace

// Returns the hook that was set before, so that a caller can put it back.
MRV_COMMIT_HOOK mrv_set_commit_hook(MRV_COMMIT_HOOK hook) { return g_commit_hook.exchange(hook); }

struct MRV_REVISION_MANAGER::IMPL {
  // Guards the fields below for the length of one call. The read and write locks of the interface
  // are the flags further down, which last from call to call.
  mutable std::mutex mutex;
  // Signalled when a lock is given up and when the project closes; write_lock waits on it.
  std::condition_variable released;

  bool open = false;
  bool read_only = false, strict = true, keep_backup = false;
  bool loaded = false;
  // Whether the settings file was there at open, or has since been read or written. While false,
  // loading means starting with no records.
  bool file_exists = false;
  bool has_header = false;  // the file starts with the current header line
  std::string path;

  std::string buffer;  // the file as last read or written
  // A copy of the file as read, where the lines are decoded in place and the records view
  // their texts; it lives as long as they do.
  std::unique_ptr<char[]> texts;
  std::vector<LINE> lines;
  RECORD_STORE records;
  RECORD_INDEX index;
  MRV_LINE_PARSER parser;
  // Set by store when a record is added or altered, cleared by a successful commit. The flag on
  // each record tells which lines have to be written anew.
  bool dirty = false;
  std::vector<std::string> load_errors;

  bool read_locked = false, write_locked = false;
  // Meaningful only while the matching flag is set. One thread may be in both, as a reader can
  // take the write lock and a writer the read lock.
  std::thread::id reader, writer;

  ERROR_STATUS status = OK;
  std::string status_text;

  // Returns false so that a caller can record the error and leave in one statement; those
  // returning a pointer or status append it with a comma. The mutex must be held, as both status
  // fields are shared.
  bool fail(ERROR_STATUS s, const std::string& text) {
    status = s;
    status_text = text;
    return false;
  }

  // The write lock includes the right to read, so a writer need not take the read lock as well.
  bool caller_may_read() const {
    std::thread::id me = std::this_thread::get_id();
    return (read_locked && reader == me) || (write_locked && writer == me);
  }
  bool caller_may_write() const { return write_locked && writer == std::this_thread::get_id(); }

  // Builds the key afresh from the record's present texts. The index stores no keys, so whatever
  // goes into a key must not change while the record is indexed.
  static KEY key_of(const MRV_ASSIGNMENT& r) {
    auto view = [&r](MRV_ASSIGNMENT::FIELD f) {
      return std::string_view(r.m_text[f].data, r.m_text[f].size);
    };
    return make_key(r.m_type, r.m_freeform, view(MRV_ASSIGNMENT::NAME),
                    view(MRV_ASSIGNMENT::ENTITY), view(MRV_ASSIGNMENT::SECTION_ID),
                    view(MRV_ASSIGNMENT::SOURCE), view(MRV_ASSIGNMENT::TARGET),
                    view(MRV_ASSIGNMENT::VALUE));
  }

  // Drops all that came from the file but keeps path, mode, file_exists and the locks, since load
  // calls this at its start and still needs them. Records and texts go together: a surviving
  // record would view freed memory.
  void clear() {
    buffer.clear();
    buffer.shrink_to_fit();
    lines.clear();
    lines.shrink_to_fit();
    index.clear();
    records.clear();
    texts.reset();
    load_errors.clear();
    dirty = false;
    loaded = false;
    has_header = false;
  }

  // Fills a record from a parsed line (its texts stay in `texts`); false with the reason
  // when the line is refused.
  bool record_from_line(const MRV_PARSED_LINE& p, MRV_ASSIGNMENT* r, std::string* reason) {
    MRV_VARIABLE_TYPE_ENUM type = MRV_VARIABLE_TYPE_NONE;
    if (p.freeform) {
      if (!p.parameter_kind.empty()) {
        // The views come from a parsed line, whose texts end in a NUL byte, so data() serves as a
        // C string here and in the checks.
        type = mrv_user_name_to_variable_type_enum(p.parameter_kind.data());
        if (type == MRV_VARIABLE_TYPE_NONE) {
          *reason = "unknown parameter kind " + quoted(p.parameter_kind);
          return false;
        }
      }
    } else {
      type = mrv_user_name_to_variable_type_enum(p.name.data());
      if (type == MRV_VARIABLE_TYPE_NONE) {
        *reason = "unknown variable " + quoted(p.name);
        return false;
      }
    }
    if (check_fields(type, p.freeform, p.name, p.value, p.source, p.target, p.entity, p.section_id,
                     reason) != OK)
      return false;
    r->m_type = type;
    r->m_freeform = p.freeform;
    if (p.freeform) {
      r->view_text(MRV_ASSIGNMENT::NAME, p.name.data(), p.name.size());
    } else {
      // The name comes from the tables and not from the line, so a record that is written anew
      // carries the table's spelling.
      const char* name = mrv_get_variable_user_name(type);
      r->view_text(MRV_ASSIGNMENT::NAME, name, std::strlen(name));
    }
    // Empty fields are passed over; the record is fresh from the store and has them empty already.
    auto view = [r](MRV_ASSIGNMENT::FIELD f, std::string_view text) {
      if (!text.empty()) r->view_text(f, text.data(), text.size());
    };
    view(MRV_ASSIGNMENT::VALUE, p.value);
    view(MRV_ASSIGNMENT::SOURCE, p.source);
    view(MRV_ASSIGNMENT::TARGET, p.target);
    view(MRV_ASSIGNMENT::ENTITY, p.entity);
    view(MRV_ASSIGNMENT::SECTION_ID, p.section_id);
    // Unlike the fields above, argument texts are copied into the record.
    for (const auto& a : p.arguments) r->set_argument(a.type, a.has_text ? a.text.data() : nullptr);
    return true;
  }

  // The key index over every record, in record order (a later record of an equal key takes
  // the slot). The keys are made a few records ahead and their slots fetched meanwhile.
  void build_index() {
    const uint32_t n = records.size();
    // Done before the loop so that the table does not grow inside it; a rehash would move the
    // slots that were just fetched.
    index.reserve(n);
    constexpr uint32_t AHEAD = 16;
    KEY ring[AHEAD];
    // Runs 16 steps past the last record to empty the ring. At i = 16 the key of record 0 is
    // stored from place 0, and the key of record 16 then takes that place, so a key is used before
    // it is overwritten.
    for (uint32_t i = 0; i < n + AHEAD; ++i) {
      if (i >= AHEAD) index.put(ring[i % AHEAD], i - AHEAD, records, &IMPL::key_of);
      if (i < n) {
        ring[i % AHEAD] = key_of(*records.at(i));
        __builtin_prefetch(index.start_of(ring[i % AHEAD].hash), 1);
      }
    }
  }

  // One pass over the file keeps every line and makes the records of assignment lines; a
  // second builds the key index.
  bool load() {
    // Replaces whatever was loaded. If it fails for any reason the manager is left cleared and not
    // loaded, so a later lock tries to read the file again.
    clear();
    int error = 0;
    if (!read_whole_file(path, &buffer, &error))
      return fail(IO_FAILED, path + ": cannot read: " + std::strerror(error));
    file_exists = true;
    // One byte more than the file, because the parser may write a NUL just behind a line and the
    // last line can end at the file's end. The buffer itself stays unmodified, as commits copy
    // from it.
    texts.reset(new char[buffer.size() + 1]);
    std::memcpy(texts.get(), buffer.data(), buffer.size());
    texts[buffer.size()] = 0;
    const char* data = buffer.data();
    const size_t size = buffer.size();
    size_t pos = 0;
    int line_no = 0;
    MRV_PARSED_LINE parsed;
    std::string reason;
    // A rough guess of 32 bytes a line to avoid early reallocations; a wrong guess costs only time
    // or memory.
    lines.reserve(size / 32 + 1);
    // The second test lets an empty file pass through once, so that its missing header is noticed.
    while (pos < size || line_no == 0) {
      ++line_no;
      const char* nl = static_cast<const char*>(std::memchr(data + pos, '\n', size - pos));
      size_t end = nl != nullptr ? size_t(nl - data) : std::string::npos;
      size_t next = end == std::string::npos ? size : end + 1;
      size_t text_end = end == std::string::npos ? size : end;
      // Takes the carriage return of a CRLF ending out of the text, while the line's length still
      // counts it. For "a = b\r\n" at offset 0 the text has 5 bytes and the length is 7.
      if (text_end > pos && data[text_end - 1] == '\r') --text_end;
      LINE line{pos, next - pos, nullptr};
      reason.clear();
      bool ok;
      if (line_no == 1) {
        MRV_HEADER_KIND header =
            mrv_parse_header(std::string_view(data + pos, text_end - pos), &reason);
        // Another version's lines mean something else: refused in every mode.
        if (header == MRV_HEADER_OTHER_VERSION) {
          std::string error = path + ":1: " + reason;
          msg_local_debug(MRV_MODULE_NAME, 2, "%s", error.c_str());
          clear();
          return fail(LOAD_FAILED, error);
        }
        // The first line is judged only as a header and is not parsed as an assignment, even when
        // it turns out not to be one.
        has_header = header == MRV_HEADER_OK;
        ok = has_header;
      } else {
        ok = parser.parse(texts.get() + pos, text_end - pos, &parsed, &reason);
        if (ok && parsed.is_assignment) {
          // The record is taken from the store first and filled in place, as it must not move
          // later; a refused line gives it back, so record numbers stay without gaps.
          MRV_ASSIGNMENT* r = records.add();
          if (record_from_line(parsed, r, &reason)) {
            r->m_line = line_no;
            line.record = r;
          } else {
            records.drop_last();
            ok = false;
          }
        }
      }
      // Reading goes on after a bad line, so that a lenient load can report them all. The line is
      // still kept below with no record and will be written back as it was.
      if (!ok) load_errors.push_back(path + ":" + std::to_string(line_no) + ": " + reason);
      lines.push_back(line);
      pos = next;
      if (end == std::string::npos) break;
    }
    for (const std::string& e : load_errors) msg_local_debug(MRV_MODULE_NAME, 2, "%s", e.c_str());
    // A strict load is refused on the first error, which is copied out because clear empties the
    // list it lives in.
    if (!load_errors.empty() && strict) {
      std::string first = load_errors.front();
      clear();
      return fail(LOAD_FAILED, first);
    }
    // Runs only after the last record exists, since its size and its look-ahead depend on the
    // final count.
    build_index();
    loaded = true;
    return true;
  }

  // Loading is put off until the first lock unless open_project asked for it. A missing file
  // counts as loaded and empty.
  bool ensure_loaded() {
    if (loaded) return true;
    if (!file_exists) {
      loaded = true;
      return true;
    }
    return load();
  }

  // Writes one assignment in the order the parser expects: name, '=', value, then keyed fields and
  // arguments. The line's former spacing is not kept. No line ending is added.
  void append_record_text(std::string* out, const MRV_ASSIGNMENT& r) const {
    auto text = [&r](MRV_ASSIGNMENT::FIELD f) {
      return std::string_view(r.m_text[f].data, r.m_text[f].size);
    };
    if (r.m_freeform) {
      out->append("param ");
      mrv_append_token(out, text(MRV_ASSIGNMENT::NAME));
    } else {
      out->append(text(MRV_ASSIGNMENT::NAME));
    }
    out->append(" = ");
    mrv_append_token(out, text(MRV_ASSIGNMENT::VALUE));
    auto field = [out](const char* key, std::string_view value) {
      // An absent field and an empty one are the same to a record, so neither is written.
      if (value.empty()) return;
      out->push_back(' ');
      out->append(key);
      out->push_back('=');
      mrv_append_token(out, value);
    };
    // The kind is written only when there is one; without it the line reads back as a plain
    // parameter.
    if (r.m_freeform && r.m_type != MRV_VARIABLE_TYPE_NONE)
      field("as", mrv_get_variable_user_name(r.m_type));
    field("from", text(MRV_ASSIGNMENT::SOURCE));
    field("to", text(MRV_ASSIGNMENT::TARGET));
    field("entity", text(MRV_ASSIGNMENT::ENTITY));
    field("section", text(MRV_ASSIGNMENT::SECTION_ID));
    for (const MRV_ASSIGNMENT::ARGUMENT& a : r.m_arguments) {
      out->append(" arg.");
      out->append(mrv_convert_argument_to_string(a.type));
      // Here an empty text does count: with has_text set the argument is written as arg.NAME="",
      // otherwise as the bare arg.NAME.
      if (a.has_text) {
        out->push_back('=');
        mrv_append_token(out, a.text);
      }
    }
  }

  // The file's new text; new_offsets receives each line's offset in it. Runs of unchanged
  // lines that follow each other in the old text are copied at once.
  std::string render(std::vector<size_t>* new_offsets, std::vector<size_t>* new_lengths) const {
    std::string out;
    out.reserve(buffer.size() + 64);
    if (!has_header) {
      out.append(MRV_FORMAT_HEADER);
      out.push_back('\n');
    }
    // Copying is delayed while unchanged lines adjoin. A run_end of 0 means that nothing is
    // pending.
    size_t run_start = 0, run_end = 0;  // the pending run of old text
    auto flush = [&]() {
      out.append(buffer, run_start, run_end - run_start);
      run_start = run_end = 0;
    };
    new_offsets->reserve(lines.size());
    new_lengths->reserve(lines.size());
    for (const LINE& line : lines) {
      // A line without a record cannot be edited and is copied from the old text.
      bool clean = line.record == nullptr || !line.record->m_dirty;
      // Pending bytes count as if already written: with 100 bytes in the output and a run of 40
      // waiting, a line joining the run starts at 140.
      size_t start = out.size() + (run_end - run_start);
      // A run grows only if the line follows directly in the old text and the run ends in a
      // newline. The newline test keeps a last line without an ending from being glued to what
      // comes next.
      if (clean && run_end != 0 && line.offset == run_end && buffer[run_end - 1] == '\n') {
        run_end += line.length;
      } else {
        flush();
        // Supplies the line ending that the file's old last line may lack before another line
        // follows it.
        if (!out.empty() && out.back() != '\n') out.push_back('\n');
        start = out.size();
        if (clean) {
          run_start = line.offset;
          run_end = line.offset + line.length;
        } else {
          // A rewritten line keeps its CRLF ending if it had one. A record added in memory has no
          // old text, which the npos test catches before the buffer is indexed; it ends in a plain
          // newline.
          bool crlf = line.offset != std::string::npos && line.length >= 2 &&
                      buffer[line.offset + line.length - 2] == '\r';
          append_record_text(&out, *line.record);
          out.append(crlf ? "\r\n" : "\n");
        }
      }
      new_offsets->push_back(start);
      // An unchanged line keeps its length, because its bytes may still be pending; a rewritten
      // one is already in the output and can be measured.
      new_lengths->push_back(clean ? line.length : out.size() - start);
    }
    flush();
    return out;
  }

  // Writes a temporary file beside the target and renames it over the old one, so a reader finds
  // either the old or the new text, not a half-written file. The caller holds the mutex. Until the
  // rename succeeds, the in-memory state is not touched and a failed commit leaves the changes
  // pending.
  bool commit(bool sync) {
    // Without changes and with its header, the text is the buffer as it stands.
    const bool unchanged = !dirty && has_header;
    std::vector<size_t> offsets, lengths;
    std::string content;
    if (!unchanged) content = render(&offsets, &lengths);
    const std::string& text = unchanged ? buffer : content;
    TH_INTERPROCESS_SCOPED_MUTEX guard(path);
    if (!guard.held())
      return fail(IO_FAILED, path + ": cannot take the file lock " + guard.lock_path());
    // A stale temporary file (or anything else under its name) is replaced, never followed.
    std::string temp = path + ".tmp";
    ::unlink(temp.c_str());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return fail(IO_FAILED, temp + ": cannot create: " + std::strerror(errno));
    struct stat st;
    // The new file would otherwise take default permissions from the umask; a settings file with
    // mode 0640 keeps that mode. A failure here is not treated as an error.
    if (file_exists && ::stat(path.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
    // With sync, the contents must be on disk before the rename, or a crash could leave the new
    // name on a file without its data.
    bool ok = write_all(fd, text) && (!sync || ::fsync(fd) == 0);
    int saved = errno;
    if (::close(fd) != 0) ok = false;
    if (!ok) {
      ::unlink(temp.c_str());
      return fail(IO_FAILED, temp + ": cannot write: " + std::strerror(saved));
    }
    // Called with the temporary file complete and closed but not yet in place, and with the mutex
    // still held, so a hook must not call back into this manager.
    if (MRV_COMMIT_HOOK hook = g_commit_hook.load()) hook(temp.c_str());
    if (keep_backup && file_exists) {
      std::string backup = path + ".bak";
      ::unlink(backup.c_str());
      // A second hard link keeps the old contents reachable once the rename takes the path away
      // from them. The old backup had to go first because link does not replace an existing name.
      if (::link(path.c_str(), backup.c_str()) != 0) {
        saved = errno;
        ::unlink(temp.c_str());
        return fail(IO_FAILED, backup + ": cannot keep the previous file: " + std::strerror(saved));
      }
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
      saved = errno;
      ::unlink(temp.c_str());
      return fail(IO_FAILED, path + ": cannot replace: " + std::strerror(saved));
    }
    if (sync) {
      // Syncing the directory makes the rename itself lasting. The new file is in place by now, so
      // a failure here is ignored.
      int dfd = ::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
      }
    }
    if (!unchanged) {
      // Offsets must change together with the buffer, since the next render copies unchanged lines
      // by them. Records are unaffected: their views lead into texts or their own strings, not
      // into the buffer.
      buffer.swap(content);
      for (size_t i = 0; i < lines.size(); ++i) {
        lines[i].offset = offsets[i];
        lines[i].length = lengths[i];
        if (lines[i].record) lines[i].record->m_dirty = false;
      }
    }
    file_exists = true;
    has_header = true;
    dirty = false;
    return true;
  }

  // A revision-scoped chip setting without section id is the one of the active revision:
  // its key is first sought under the revision's name, then without section id.
  MRV_ASSIGNMENT* find_record(MRV_VARIABLE_TYPE_ENUM type, bool freeform, std::string_view name,
                              std::string_view entity, std::string_view section_id,
                              std::string_view source, std::string_view target,
                              std::string_view value, const std::string& revision) const {
    // With active revision "fast", a scoped variable asked for without a section id is first
    // sought as section "fast". Free-form parameters and explicit ids go straight to the plain
    // lookup.
    if (section_id.empty() && !freeform && !revision.empty() &&
        mrv_test_variable_trait_of(type, MRV_VARIABLE_TRAIT_TYPE_REVISION_SCOPED)) {
      KEY k = make_key(type, freeform, name, entity, revision, source, target, value);
      if (MRV_ASSIGNMENT* r = index.find(k, records, &IMPL::key_of)) return r;
    }
    KEY k = make_key(type, freeform, name, entity, section_id, source, target, value);
    return index.find(k, records, &IMPL::key_of);
  }

  // Whether storing the request into the record would change nothing.
  static bool same_content(const MRV_ASSIGNMENT& r, const MRV_MGR_INPUT_PARAMETERS& q) {
    // The comparison is exact, so a value that differs only in letter case is a change even where
    // the key treats both as one setting.
    if (q.get_value_string() != std::string_view(r.m_text[MRV_ASSIGNMENT::VALUE].data,
                                                 r.m_text[MRV_ASSIGNMENT::VALUE].size))
      return false;
    // Brings the request's arguments into a record's form, sorted by type and without repeats, so
    // that the two lists can be compared place by place.
    std::vector<MRV_ASSIGNMENT::ARGUMENT> wanted;
    for (const auto& a : q.get_arguments()) {
      auto it = std::lower_bound(wanted.begin(), wanted.end(), a.first,
                                 [](const MRV_ASSIGNMENT::ARGUMENT& x, MRV_ARGUMENT_TYPE_ENUM t) {
                                   return x.type < t;
                                 });
      if (it == wanted.end() || it->type != a.first)
        it = wanted.insert(it, MRV_ASSIGNMENT::ARGUMENT{a.first, false, std::string()});
      it->has_text = a.second != nullptr;
      it->text = a.second ? a.second : "";
    }
    // An argument without text reads back as an empty text: both are the same content.
    if (wanted.size() != r.m_arguments.size()) return false;
    for (size_t i = 0; i < wanted.size(); ++i)
      if (wanted[i].type != r.m_arguments[i].type || wanted[i].text != r.m_arguments[i].text)
        return false;
    return true;
  }

  MRV_ASSIGNMENT* lookup(const MRV_MGR_INPUT_PARAMETERS& q, bool global,
                         const std::string& revision) {
    std::lock_guard<std::mutex> g(mutex);
    if (!open) return fail(NO_PROJECT, "no project is open"), nullptr;
    if (!caller_may_read()) return fail(NOT_READ_LOCKED, "a lookup needs the read lock"), nullptr;
    MRV_VARIABLE_TYPE_ENUM type = q.get_variable_type();
    // A request is free-form without a type, or when it carries a name and its type is one of the
    // free-form kinds. The same type without a name is looked up as an ordinary variable.
    bool freeform = type == MRV_VARIABLE_TYPE_NONE ||
                    (!q.get_variable_string().empty() &&
                     mrv_test_file_category_target_type(
                         type, MRV_FILE_CATEGORY_TARGET_TYPE_FREEFORM, false, false));
    std::string_view none;
    status = OK;
    // A global lookup leaves out source and target even if the request has them, whereas store
    // refuses such a request.
    return find_record(type, freeform, q.get_variable_string(), q.get_entity_name(),
                       q.get_section_identifier(), global ? none : q.get_from(),
                       global ? none : q.get_to(), q.get_value_string(), revision);
  }

  enum STORE_MODE { GLOBAL, INSTANCE, FREEFORM };

  // Adds a record or updates the one with the same key, under the write lock. The returned pointer
  // stays valid until the project is closed. Nothing reaches the file before a commit.
  MRV_ASSIGNMENT* store(const MRV_MGR_INPUT_PARAMETERS& q, STORE_MODE mode,
                        const std::string& revision) {
    std::lock_guard<std::mutex> g(mutex);
    if (!open) return fail(NO_PROJECT, "no project is open"), nullptr;
    if (!caller_may_write()) return fail(NOT_WRITE_LOCKED, "a write needs the write lock"), nullptr;
    MRV_VARIABLE_TYPE_ENUM type = q.get_variable_type();
    bool freeform = mode == FREEFORM;
    if (mode == GLOBAL && !q.get_from().empty())
      return fail(BAD_SOURCE, "a global assignment takes no source"), nullptr;
    if (mode == GLOBAL && !q.get_to().empty())
      return fail(BAD_TARGET, "a global assignment takes no target"), nullptr;
    // The name matters only to free-form assignments; otherwise the variable is known by its type
    // and a name in the request is ignored.
    const std::string& name = freeform ? q.get_variable_string() : std::string();
    std::string reason;
    // All checks come before the first change, so a refused request leaves records, lines and
    // index as they were.
    ERROR_STATUS s = check_assignment(type, freeform, name, q.get_value_string(), q.get_from(),
                                      q.get_to(), q.get_entity_name(), q.get_section_identifier(),
                                      &reason);
    if (s != OK) return fail(s, reason), nullptr;

    MRV_ASSIGNMENT* r = find_record(type, freeform, name, q.get_entity_name(),
                                    q.get_section_identifier(), q.get_from(), q.get_to(),
                                    q.get_value_string(), revision);
    bool is_new = r == nullptr;
    // A set that changes nothing leaves the record, and the revision, clean.
    if (!is_new && same_content(*r, q)) {
      status = OK;
      status_text.clear();
      return r;
    }
    // Only a new record gets its identity texts. A found record keeps its own, which may differ
    // from the request in letter case or, for a revision-scoped variable, in having a section id.
    if (is_new) {
      r = records.add();
      r->m_type = type;
      r->m_freeform = freeform;
      r->set_text(MRV_ASSIGNMENT::NAME,
                  freeform ? name : std::string(mrv_get_variable_user_name(type)));
      r->set_text(MRV_ASSIGNMENT::SOURCE, q.get_from());
      r->set_text(MRV_ASSIGNMENT::TARGET, q.get_to());
      r->set_text(MRV_ASSIGNMENT::ENTITY, q.get_entity_name());
      r->set_text(MRV_ASSIGNMENT::SECTION_ID, q.get_section_identifier());
      // New records go to the end of the line list and so to the end of the file at the next
      // commit.
      lines.push_back(LINE{std::string::npos, 0, r});
    }
    r->set_text(MRV_ASSIGNMENT::VALUE, q.get_value_string());
    // The request replaces the arguments as a whole; those it does not mention are gone.
    r->m_arguments.clear();
    for (const auto& a : q.get_arguments()) r->set_argument(a.first, a.second);
    r->m_dirty = true;
    dirty = true;
    // Comes after the value is set, because the value can be part of the key. An updated record
    // needs no new slot: its key is equal to the one it was found under.
    if (is_new) index.put(key_of(*r), records.size() - 1, records, &IMPL::key_of);
    status = OK;
    status_text.clear();
    return r;
  }
};

// ---------------------------------------------------------------------------------------
// Revision manager.

MRV_REVISION_MANAGER::MRV_REVISION_MANAGER() : m_impl(new IMPL()) {}
// Defined here, where IMPL is complete, as destroying the owned object requires.
MRV_REVISION_MANAGER::~MRV_REVISION_MANAGER() = default;

// Tells whether some thread holds the lock, not whether the caller does.
bool MRV_REVISION_MANAGER::is_read_locked() const {
  std::lock_guard<std::mutex> g(m_impl->mutex);
  return m_impl->read_locked;
}

bool MRV_REVISION_MANAGER::is_write_locked() const {
  std::lock_guard<std::mutex> g(m_impl->mutex);
  return m_impl->write_locked;
}

// There is one read lock, not one for each reader: a second request fails at once, even from the
// same thread, and does not wait. A thread that holds the write lock may take it as well.
bool MRV_REVISION_MANAGER::read_lock() {
  IMPL& d = *m_impl;
  std::lock_guard<std::mutex> g(d.mutex);
  if (!d.open) return d.fail(NO_PROJECT, "no project is open");
  if (d.read_locked) return d.fail(ALREADY_LOCKED, "the revision is read-locked already");
  if (d.write_locked && d.writer != std::this_thread::get_id())
    return d.fail(LOCKED_ELSEWHERE, "another thread holds the write lock");
  // The first lock may have to read the file. If that fails the lock is not taken, and the status
  // set by load remains.
  if (!d.ensure_loaded()) return false;
  d.read_locked = true;
  d.reader = std::this_thread::get_id();
  d.status = OK;
  return true;
}

// Succeeds when nobody else holds a lock; the caller's own read lock is no obstacle. Taking the
// write lock twice fails even with wait set, as the thread would be waiting for itself.
bool MRV_REVISION_MANAGER::write_lock(bool wait) {
  IMPL& d = *m_impl;
  std::unique_lock<std::mutex> g(d.mutex);
  std::thread::id me = std::this_thread::get_id();
  // All conditions are tested again after each wake-up, since another thread may have taken the
  // lock first or the project may have been closed meanwhile.
  for (;;) {
    if (!d.open) return d.fail(NO_PROJECT, "no project is open");
    if (d.read_only) return d.fail(READ_ONLY, "the project is open read-only");
    bool mine = d.write_locked && d.writer == me;
    if (mine) return d.fail(ALREADY_LOCKED, "the revision is write-locked already");
    bool busy = d.write_locked || (d.read_locked && d.reader != me);
    if (!busy) break;
    if (!wait) return d.fail(LOCKED_ELSEWHERE, "another thread holds a lock of the revision");
    // Gives up the mutex while sleeping, which lets the holder get in to unlock.
    d.released.wait(g);
  }
  if (!d.ensure_loaded()) return false;
  d.write_locked = true;
  d.writer = me;
  d.status = OK;
  return true;
}

bool MRV_REVISION_MANAGER::read_unlock() {
  IMPL& d = *m_impl;
  std::lock_guard<std::mutex> g(d.mutex);
  if (!d.read_locked) return d.fail(NOT_READ_LOCKED, "the revision is not read-locked");
  // Only the thread that took the lock can give it back, so locks cannot be handed from one thread
  // to another.
  if (d.reader != std::this_thread::get_id())
    return d.fail(NOT_TAKER, "the read lock belongs to another thread");
  d.read_locked = false;
  d.reader = std::thread::id();
  d.status = OK;
  d.released.notify_all();
  return true;
}

// Commits pending changes unless told to defer, and without forcing them to disk. The lock is
// released even if the commit fails; the result is then false and the changes stay in memory for a
// later commit.
bool MRV_REVISION_MANAGER::write_unlock(bool defer_commit) {
  IMPL& d = *m_impl;
  std::lock_guard<std::mutex> g(d.mutex);
  if (!d.write_locked) return d.fail(NOT_WRITE_LOCKED, "the revision is not write-locked");
  if (d.writer != std::this_thread::get_id())
    return d.fail(NOT_TAKER, "the write lock belongs to another thread");
  bool ok = true;
  if (!defer_commit && d.dirty) ok = d.commit(false);
  d.write_locked = false;
  d.writer = std::thread::id();
  // After a failed commit the status is left alone so that the caller can still read the cause.
  if (ok) d.status = OK;
  d.released.notify_all();
  return ok;
}

MRV_ASSIGNMENT* MRV_REVISION_MANAGER::get_global_assignment_ptr(
    const MRV_MGR_INPUT_PARAMETERS& request) {
  return m_impl->lookup(request, true, m_revision);
}

MRV_ASSIGNMENT* MRV_REVISION_MANAGER::get_instance_assignment_ptr(
    const MRV_MGR_INPUT_PARAMETERS& request) {
  return m_impl->lookup(request, false, m_revision);
}

MRV_ASSIGNMENT* MRV_REVISION_MANAGER::set_global_assignment(
    const MRV_MGR_INPUT_PARAMETERS& request) {
  return m_impl->store(request, IMPL::GLOBAL, m_revision);
}

MRV_ASSIGNMENT* MRV_REVISION_MANAGER::set_instance_assignment(
    const MRV_MGR_INPUT_PARAMETERS& request) {
  return m_impl->store(request, IMPL::INSTANCE, m_revision);
}

MRV_ASSIGNMENT* MRV_REVISION_MANAGER::set_freeform_assignment(
    const MRV_MGR_INPUT_PARAMETERS& request) {
  return m_impl->store(request, IMPL::FREEFORM, m_revision);
}

MRV_REVISION_MANAGER::ERROR_STATUS MRV_REVISION_MANAGER::get_last_error_status() const {
  std::lock_guard<std::mutex> g(m_impl->mutex);
  return m_impl->status;
}

std::string MRV_REVISION_MANAGER::get_last_error_text() const {
  std::lock_guard<std::mutex> g(m_impl->mutex);
  return m_impl->status_text;
}

// Holds the refused lines of a lenient load. A strict load that fails clears the list, and its
// first error is found in the last error text instead.
std::vector<std::string> MRV_REVISION_MANAGER::get_load_errors() const {
  std::lock_guard<std::mutex> g(m_impl->mutex);
  return m_impl->load_errors;
}

bool MRV_REVISION_MANAGER::has_uncommitted_changes() const {
  std::lock_guard<std::mutex> g(m_impl->mutex);
  return m_impl->dirty;
}

// ---------------------------------------------------------------------------------------
// Project manager.

namespace {
// Guards only the pointer below, not the manager it leads to.
std::mutex g_manager_mutex;
MRV_MANAGER* g_manager = nullptr;
}  // namespace

MRV_MANAGER::MRV_MANAGER() = default;

// Closes without committing, so changes that should last must be committed beforehand.
MRV_MANAGER::~MRV_MANAGER() {
  if (m_open) close_project(false);
}

MRV_MANAGER* MRV_MANAGER::get_mrv_manager() {
  std::lock_guard<std::mutex> g(g_manager_mutex);
  return g_manager;
}

// Creates the manager on the first call and returns the same one afterwards, until it is taken
// down.
MRV_MANAGER* MRV_MANAGER::init_mrv_manager() {
  std::lock_guard<std::mutex> g(g_manager_mutex);
  if (g_manager == nullptr) g_manager = new MRV_MANAGER();
  return g_manager;
}

void MRV_MANAGER::uninit_mrv_manager() {
  MRV_MANAGER* m;
  {
    std::lock_guard<std::mutex> g(g_manager_mutex);
    // The pointer is taken out under the mutex and the object deleted after it, so get_mrv_manager
    // gives null from here on and is not held up by the closing. Pointers fetched earlier become
    // invalid.
    m = g_manager;
    g_manager = nullptr;
  }
  delete m;
}

// Settles the path and modes and reads the file only if load_now is set; otherwise a bad file
// shows up at the first lock. The project counts as open only when all steps have succeeded.
int MRV_MANAGER::open_project(const char* directory, const char* project, const char* revision,
                              bool read_only, bool load_now, bool strict, bool create_if_missing,
                              bool keep_backup) {
  IMPL& d = *m_impl;
  std::lock_guard<std::mutex> g(d.mutex);
  if (d.open) return d.fail(ALREADY_OPEN, "a project is open already"), ALREADY_OPEN;
  std::string dir = directory && *directory ? directory : ".";
  std::string name = project ? project : "";
  // Without a revision name the project's name is used for it.
  std::string rev = revision && *revision ? revision : name;
  const std::string ext = mrv_settings_file_extension();
  // Accepts a revision given as a file name by cutting the extension, which is added again below.
  // A name that consists of the extension alone is left as it is.
  if (rev.size() > ext.size() && rev.compare(rev.size() - ext.size(), ext.size(), ext) == 0)
    rev.resize(rev.size() - ext.size());
  // A slash would lead the path out of the project directory.
  if (rev.empty() || rev.find('/') != std::string::npos)
    return d.fail(NO_SUCH_FILE, "bad revision name \"" + rev + "\""), NO_SUCH_FILE;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();

  d.clear();
  d.path = dir + "/" + rev + ext;
  d.read_only = read_only;
  d.strict = strict;
  d.keep_backup = keep_backup;
  struct stat st;
  d.file_exists = ::stat(d.path.c_str(), &st) == 0;
  if (!d.file_exists && !create_if_missing)
    return d.fail(NO_SUCH_FILE, d.path + ": no such settings file"), NO_SUCH_FILE;
  // The open flag is still false here, so after a failed load another open_project can be tried.
  if (load_now && !d.ensure_loaded()) return d.status;
  d.open = true;
  m_open = true;
  m_directory = dir;
  m_project = name;
  m_revision = rev;
  m_path = d.path;
  d.status = OK;
  return OK;
}

// Closes in any case once a project is open: if the commit fails, the result is false and the
// changes are lost. Record pointers obtained from the manager are invalid afterwards.
bool MRV_MANAGER::close_project(bool commit) {
  IMPL& d = *m_impl;
  std::lock_guard<std::mutex> g(d.mutex);
  if (!d.open) return d.fail(NO_PROJECT, "no project is open");
  bool ok = true;
  if (d.dirty && commit) ok = d.commit(false);
  // A successful commit has cleared the flag, so this is reached with changes only if they were
  // not wanted or could not be written.
  if (d.dirty && (m_state & STATE_WARN_UNCOMMITTED_CLOSE))
    msg_local_debug(MRV_MODULE_NAME, 2, "uncommitted changes of %s dropped at close",
                    d.path.c_str());
  d.clear();
  d.open = false;
  // Locks end with the project, whichever thread holds them. Threads waiting in write_lock are
  // woken below, find the project closed and return an error.
  d.read_locked = d.write_locked = false;
  d.reader = d.writer = std::thread::id();
  d.released.notify_all();
  m_open = false;
  m_directory.clear();
  m_project.clear();
  m_revision.clear();
  m_path.clear();
  return ok;
}

// Lists records in the order of their lines, including earlier duplicates that lookups no longer
// reach. The pointers lead to the live records, not to copies.
bool MRV_MANAGER::get_all_assignments(std::vector<MRV_ASSIGNMENT*>* list, bool by_variable) {
  IMPL& d = *m_impl;
  std::lock_guard<std::mutex> g(d.mutex);
  if (!d.open) return d.fail(NO_PROJECT, "no project is open");
  if (!d.caller_may_read()) return d.fail(NOT_READ_LOCKED, "reading needs a lock");
  // Results are appended, and sorting starts here so that entries already in the caller's list
  // keep their places. The sort is stable, leaving records of one type in file order.
  size_t first = list->size();
  for (const LINE& line : d.lines)
    if (line.record) list->push_back(line.record);
  if (by_variable)
    std::stable_sort(list->begin() + static_cast<std::ptrdiff_t>(first), list->end(),
                     [](const MRV_ASSIGNMENT* a, const MRV_ASSIGNMENT* b) {
                       return a->get_type() < b->get_type();
                     });
  d.status = OK;
  return true;
}

// Entity names are compared without regard to case and the first spelling is reported: "Top"
// followed by "TOP" yields just "Top". Names already in the caller's list are not taken into
// account.
bool MRV_MANAGER::get_list_of_current_entities(std::vector<std::string>* list) {
  IMPL& d = *m_impl;
  std::lock_guard<std::mutex> g(d.mutex);
  if (!d.open) return d.fail(NO_PROJECT, "no project is open");
  if (!d.caller_may_read()) return d.fail(NOT_READ_LOCKED, "reading needs a lock");
  std::unordered_map<std::string, bool> seen;
  for (const LINE& line : d.lines) {
    if (!line.record || *line.record->get_entity_name() == 0) continue;
    std::string key = line.record->get_entity_name();
    for (char& c : key) c = gen_tolower(c);
    if (seen.emplace(key, true).second) list->push_back(line.record->get_entity_name());
  }
  d.status = OK;
  return true;
}

// Writes while keeping the write lock, unlike write_unlock. With only_if_changed off, the file is
// rewritten even when nothing differs.
bool MRV_MANAGER::commit_files_to_disk(bool only_if_changed, bool sync) {
  IMPL& d = *m_impl;
  std::lock_guard<std::mutex> g(d.mutex);
  if (!d.open) return d.fail(NO_PROJECT, "no project is open");
  if (!d.caller_may_write()) return d.fail(NOT_WRITE_LOCKED, "a commit needs the write lock");
  // A file that does not exist yet is written even without changes, which is how an empty new
  // project gets its settings file.
  if (only_if_changed && !d.dirty && d.file_exists) return true;
  if (!d.commit(sync)) return false;
  d.status = OK;
  return true;
}
