// Identifiers: the library's compact owned name text, the bank that shares one stored copy
// per text, and the splitter that reads bus members and synthesized names out of a flat name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "vyr_export.h"
#include "vyr_mem_sys.h"
#include "vyr_vlt_fwd.h"

// The library's string: a standard string whose storage is tracked under "VYR".
typedef std::basic_string<char, std::char_traits<char>, VYR_STL_ALLOCATOR<char>> VYR_STRING;

// One owned, NUL-terminated text; null when empty.
class VYR_EXPORT VYR_IDENTIFIER {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_IDENTIFIER> s_thunk;

  VYR_IDENTIFIER() : m_identifier(nullptr) {}
  explicit VYR_IDENTIFIER(const char* text);
  explicit VYR_IDENTIFIER(std::string_view text);
  VYR_IDENTIFIER(const VYR_IDENTIFIER& other);
  ~VYR_IDENTIFIER() { clear(); }

  VYR_IDENTIFIER& operator=(const VYR_IDENTIFIER& other);
  // A null pointer empties the identifier.
  VYR_IDENTIFIER& operator=(const char* text);

  void set_string(std::string_view text) { set_string_with_size(text.data(), text.size()); }
  // Owns a copy of the first n characters; null or n == 0 gives the empty identifier. The
  // buffer is reused when the current text is at least n characters long.
  void set_string_with_size(const char* chars, size_t n);
  // Frees the buffer; the identifier is then empty.
  void clear();

  const char* c_str() const { return m_identifier ? m_identifier : ""; }
  const char* get_string() const { return c_str(); }
  void get_string_str(VYR_STRING* result) const;
  void get_string_str(std::string* result) const;

  bool empty() const { return m_identifier == nullptr || m_identifier[0] == '\0'; }
  size_t size() const;

  int compare(const VYR_IDENTIFIER& other) const;
  int compare(std::string_view text) const;
  int compare_string(const char* text) const;
  bool operator<(const VYR_IDENTIFIER& other) const { return compare(other) < 0; }
  bool operator==(const VYR_IDENTIFIER& other) const { return compare(other) == 0; }

  // Stored form (vyr_identifier_vlt.cpp): "m_identifier", the text as it is (null included).
  // A read text is owned.
  void operator<<(VYR_VLT_SEGMENT& segment);
  const VLT_STATIC_THUNK_INFO* operator<<(VLT_MAGIC) const;
  const VLT_STATIC_THUNK_INFO* vlt_thunk_info() const;
  bool is_auto_match_vlt_xfr(const VYR_IDENTIFIER* other, VLT_MATCH_DATA* data) const;

  void add_reference() {}
  void remove_reference() {}
  bool can_release() const { return true; }

 private:
  char* m_identifier;
};

// Orders identifiers by their whole texts; also compares with C strings without building
// an identifier.
struct VYR_EXPORT VYR_IDENTIFIER_LESS {
  typedef void is_transparent;
  bool operator()(const VYR_IDENTIFIER& a, const VYR_IDENTIFIER& b) const { return a < b; }
  bool operator()(const VYR_IDENTIFIER& a, const char* b) const { return a.compare_string(b) < 0; }
  bool operator()(const char* a, const VYR_IDENTIFIER& b) const { return b.compare_string(a) > 0; }
};

class VYR_BANK_OF_IDENTIFIERS_BODY;

// A set of identifiers that hands out one shared stored copy per text.
class VYR_EXPORT VYR_BANK_OF_IDENTIFIERS {
 public:
  VYR_MEM_OPERATORS

  VYR_BANK_OF_IDENTIFIERS();
  VYR_BANK_OF_IDENTIFIERS(const VYR_BANK_OF_IDENTIFIERS& other);
  VYR_BANK_OF_IDENTIFIERS& operator=(const VYR_BANK_OF_IDENTIFIERS& other);
  ~VYR_BANK_OF_IDENTIFIERS();

  // The stored identifier of that text, inserted first when absent. Stays valid until it is
  // returned or the bank is destroyed.
  VYR_IDENTIFIER* borrow_identifier(const char* text);
  // Erases the stored identifier equal to the argument; false when there is none.
  bool return_identifier(VYR_IDENTIFIER* identifier);
  size_t size() const;

 private:
  VYR_BANK_OF_IDENTIFIERS_BODY* m_body;
};

// The parts of one split identifier.
class VYR_EXPORT VYR_IDENTIFIER_SPLIT_INFO {
 public:
  VYR_MEM_OPERATORS

  enum TYPE : uint32_t {
    INVALID = 0,
    NORMAL_IDENTIFIER = 1,
    MEMBER_1D = 2,           // name[i]
    MEMBER_2D = 3,           // name[i][j]
    SYNTHESIZED = 4,         // name~s
    SYN_FROM_MEMBER_1D = 5,  // name[i]~s
    SYN_FROM_MEMBER_2D = 6   // name[i][j]~s
  };

  VYR_IDENTIFIER_SPLIT_INFO();

  TYPE get_type() const { return m_type; }
  bool is_valid() const { return m_type != INVALID; }
  bool is_normal_identifier() const { return m_type == NORMAL_IDENTIFIER; }
  bool is_member_1d() const { return m_type == MEMBER_1D; }
  bool is_member_2d() const { return m_type == MEMBER_2D; }
  bool is_synthesized() const { return m_type == SYNTHESIZED; }
  bool is_syn_from_member_1d() const { return m_type == SYN_FROM_MEMBER_1D; }
  bool is_syn_from_member_2d() const { return m_type == SYN_FROM_MEMBER_2D; }

  const char* get_bus() const;
  const char* get_syn_from() const;
  int32_t get_index_1d() const;
  int32_t get_index_2d() const;
  const char* get_syn_id() const;

 private:
  friend class VYR_IDENTIFIER_SPLITTER;
  void reset();

  TYPE m_type;
  VYR_STRING m_bus_name;  // bus name, or the base of a synthesized name
  VYR_STRING m_syn_id;    // synthesized suffix
  int32_t m_index_1d;
  int32_t m_index_2d;
};

// Reads a flat identifier as a plain name, a bus member with one or two decimal indices, or
// a synthesized name (base '~' suffix), possibly of a bus member.
class VYR_EXPORT VYR_IDENTIFIER_SPLITTER {
 public:
  // True when the text has one of the forms; the info is reset first and holds type 0 on
  // false.
  bool split(const char* text, VYR_IDENTIFIER_SPLIT_INFO* info) const;
  bool split(std::string_view text, VYR_IDENTIFIER_SPLIT_INFO* info) const;
};
