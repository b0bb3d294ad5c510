// The primitive table: its rows and the name-to-primitive map built on first use.
#include <cstring>

#include "vyr_assert.h"
#include "vyr_init_order.h"
#include "vyr_primitive_sys.h"

// Maps primitive names to VYR_PRIMITIVE values and answers whether a name is a primitive of a
// language and takes parameters. A row's position in the array is its enum value, so the rows of
// the include file must keep the order of the enum. Queries go through lookup(), which gets the
// map from table(); the first query builds it, and later ones only read it. The value 0 stands for
// "no primitive" throughout.
const VYR_PRIMITIVE_ENTRY VYR_PRIMITIVE_STRINGS[NUMBER_OF_VYR_PRIMITIVE] = {
#define VYR_PRIMITIVE_ROW(enumerator, name, languages, has_parameters) \
  {name, languages, has_parameters},
#include "vyr_primitive_rows.inc"
#undef VYR_PRIMITIVE_ROW
};

VYR_PRIMITIVE_TABLE vyr_primitive_table VYR_INIT_PRIORITY(VYR_INIT_SHARED);

VYR_PRIMITIVE_TABLE::~VYR_PRIMITIVE_TABLE() { delete m_table.exchange(nullptr); }

bool VYR_PRIMITIVE_TABLE::init_table() {
  // Pairs with the release half of the exchange below: a thread that sees the pointer also sees
  // the filled map.
  if (m_table.load(std::memory_order_acquire) != nullptr) return true;
  MAP* map = new MAP;
  for (int32_t v = 0; v < NUMBER_OF_VYR_PRIMITIVE; ++v)
    map->emplace(VYR_PRIMITIVE_STRINGS[v].m_name, static_cast<VYR_PRIMITIVE>(v));
  // Concurrent first calls each build a map; the first one published stays.
  MAP* expected = nullptr;
  if (!m_table.compare_exchange_strong(expected, map, std::memory_order_acq_rel)) delete map;
  return true;
}

const VYR_PRIMITIVE_TABLE::MAP& VYR_PRIMITIVE_TABLE::table() {
  MAP* map = m_table.load(std::memory_order_acquire);
  if (map == nullptr) {
    init_table();
    // Loaded again because the map that was published may be another thread's, not the one built
    // by this call.
    map = m_table.load(std::memory_order_acquire);
  }
  return *map;
}

// With lower set, only ASCII capitals are folded, so "AND" is sought as "and"; otherwise the name
// is sought as written. A name that is not found gives 0.
int32_t VYR_PRIMITIVE_TABLE::lookup(const char* name, bool lower) {
  const MAP& map = table();
  if (name == nullptr) name = "";
  size_t n = std::strlen(name);
  std::string_view key(name, n);
  // Every name of the table is short: lower-case into a local buffer, copy only long names.
  char buffer[64];
  // Declared outside the branch because key may point into it until the find below.
  VYR_STRING long_copy;
  if (lower) {
    char* out = buffer;
    // Exactly 64 characters still fit, since the view carries its length and needs no terminator;
    // 65 go to long_copy.
    if (n > sizeof(buffer)) {
      long_copy.resize(n);
      out = &long_copy[0];
    }
    for (size_t i = 0; i < n; ++i) {
      char c = name[i];
      out[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    key = std::string_view(out, n);
  }
  auto it = map.find(key);
  return it == map.end() ? 0 : it->second;
}

VYR_PRIMITIVE VYR_PRIMITIVE_TABLE::get_primitive_enum(const char* name) {
  return static_cast<VYR_PRIMITIVE>(lookup(name, true));
}

bool VYR_PRIMITIVE_TABLE::has_parameters(const char* name) {
  VYR_PRIMITIVE p = get_primitive_enum(name);
  return p != 0 && VYR_PRIMITIVE_STRINGS[p].m_has_parameters != 0;
}

bool VYR_PRIMITIVE_TABLE::is_primitive(const char* name, VYR_LANGUAGE_TYPE language) {
  // An absent name and the empty name both give 0.
  int32_t primitive = lookup(name, language != VYR_LANGUAGE_CASE_SENSITIVE_HDL);
  if (primitive == 0) return false;
  VYR_ASSERT_TEXT(primitive < (int)NUMBER_OF_VYR_PRIMITIVE,
                  "primitive < (int) NUMBER_OF_VYR_PRIMITIVE");
  // One shared bit is enough: a row with mask 6 passes for language 2 or 4 and fails for 1.
  return (VYR_PRIMITIVE_STRINGS[primitive].m_language_mask & language) != 0;
}

bool VYR_PRIMITIVE_TABLE::has_parameters(const char* name, VYR_LANGUAGE_TYPE language) {
  int32_t primitive_type = get_primitive_enum(name);
  if (primitive_type == 0) return false;
  VYR_ASSERT_TEXT(primitive_type < (int)NUMBER_OF_VYR_PRIMITIVE,
                  "primitive_type < (int) NUMBER_OF_VYR_PRIMITIVE");
  const VYR_PRIMITIVE_ENTRY& row = VYR_PRIMITIVE_STRINGS[primitive_type];
  return (row.m_language_mask & language) != 0 && row.m_has_parameters != 0;
}

VYR_PRIMITIVE_TABLE::const_iterator VYR_PRIMITIVE_TABLE::begin() { return table().begin(); }

VYR_PRIMITIVE_TABLE::const_iterator VYR_PRIMITIVE_TABLE::end() { return table().end(); }
