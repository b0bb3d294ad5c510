// The primitive table: which component names are built-in cells of the netlist languages
// (gates, flip-flops, device cells, netlist keywords), and which cell each one is.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string_view>

#include "vyr_export.h"
#include "vyr_identifier_sys.h"
#include "vyr_mem_sys.h"

// The languages of a design file, one bit each; a set of them is their sum.
enum VYR_LANGUAGE_TYPE : int32_t {
  VYR_LANGUAGE_NONE = 0,
  VYR_LANGUAGE_SCHEMATIC = 0x1,
  VYR_LANGUAGE_NETLIST = 0x2,
  VYR_LANGUAGE_TEXT_DESIGN = 0x4,
  VYR_LANGUAGE_CASE_SENSITIVE_HDL = 0x8,  // names are looked up as written
  VYR_LANGUAGE_HDL = 0x10
};

// The primitives; 0 means "not a primitive".
enum VYR_PRIMITIVE : int32_t {
#define VYR_PRIMITIVE_ROW(enumerator, name, languages, has_parameters) enumerator,
#include "vyr_primitive_rows.inc"
#undef VYR_PRIMITIVE_ROW
  NUMBER_OF_VYR_PRIMITIVE
};

struct VYR_PRIMITIVE_ENTRY {
  const char* m_name;        // lower case
  int32_t m_language_mask;   // VYR_LANGUAGE_TYPE bits in which the name is a primitive
  uint8_t m_has_parameters;  // 1 when instances take parameters
};

// Indexed by VYR_PRIMITIVE.
VYR_EXPORT extern const VYR_PRIMITIVE_ENTRY VYR_PRIMITIVE_STRINGS[NUMBER_OF_VYR_PRIMITIVE];

// Orders the map's names byte by byte; finds by text view without building a key.
struct VYR_EXPORT VYR_PRIMITIVE_NAME_LESS {
  typedef void is_transparent;
  bool operator()(std::string_view a, std::string_view b) const { return a < b; }
};

// Name-to-primitive map, built from VYR_PRIMITIVE_STRINGS on the first call of any operation
// (the first row of a name wins). Names are lower-cased before the lookup unless noted.
class VYR_EXPORT VYR_PRIMITIVE_TABLE {
 public:
  VYR_MEM_OPERATORS
  class MAP : public std::map<VYR_STRING, VYR_PRIMITIVE, VYR_PRIMITIVE_NAME_LESS,
                              VYR_STL_ALLOCATOR<std::pair<const VYR_STRING, VYR_PRIMITIVE>>> {
   public:
    VYR_MEM_OPERATORS
  };
  typedef MAP::const_iterator const_iterator;

  VYR_PRIMITIVE_TABLE() : m_table(nullptr) {}
  VYR_PRIMITIVE_TABLE(const VYR_PRIMITIVE_TABLE&) = delete;
  VYR_PRIMITIVE_TABLE& operator=(const VYR_PRIMITIVE_TABLE&) = delete;
  ~VYR_PRIMITIVE_TABLE();

  // A null name counts as the empty name, which is no primitive.
  VYR_PRIMITIVE get_primitive_enum(const char* name);
  bool is_primitive(const char* name) { return get_primitive_enum(name) != 0; }
  bool has_parameters(const char* name);
  // True when the row's languages and `language` share a bit. With the case-sensitive
  // language alone the name is looked up as written.
  bool is_primitive(const char* name, VYR_LANGUAGE_TYPE language);
  bool has_parameters(const char* name, VYR_LANGUAGE_TYPE language);

  // The names in byte order.
  const_iterator begin();
  const_iterator end();

 private:
  bool init_table();
  const MAP& table();
  // The row of the name, 0 when absent; lower-cased first when `lower`.
  int32_t lookup(const char* name, bool lower);

  std::atomic<MAP*> m_table;
};

// The process-wide table, built at load and freed at unload.
VYR_EXPORT extern VYR_PRIMITIVE_TABLE vyr_primitive_table;
