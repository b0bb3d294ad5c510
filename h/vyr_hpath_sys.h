// Hierarchy paths: the text form |root|ent:inst|bus[3]|name~syn parsed into levels, the
// level parser and printer, and the splitters of path and level texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string_view>
#include <utility>
#include <vector>

#include "vyr_export.h"
#include "vyr_gen_enum_flag.h"
#include "vyr_identifier_sys.h"
#include "vyr_mem_sys.h"

// How strictly a parse checks a level.
enum VYR_HPATH_CHECK_TYPE : uint32_t {
  VYR_HPATH_CHECK_DEFAULT = 0,
  VYR_HPATH_CHECK_NO_SLICE = 1  // a slice level is an error
};

// How a level prints: the default form includes entity and architecture.
enum VYR_HLEVEL_FORMAT_TYPE : uint32_t {
  VYR_HLEVEL_FORMAT_WITH_ENTITY = 0,
  VYR_HLEVEL_FORMAT_NO_ENTITY = 1
};

// Splits a path text on '|' into pieces. A leading '|' marks the text rooted; an empty
// piece stops the split with the error flag; a trailing '|' adds nothing.
class VYR_EXPORT VYR_HPATH_SPLITTER {
 public:
  VYR_MEM_OPERATORS

  struct PIECE {
    size_t offset;
    size_t length;
  };

  VYR_HPATH_SPLITTER() : m_rooted(false), m_error(false), m_count(0) {}

  // The text is borrowed: it must outlive the use of the pieces.
  void split(std::string_view text);

  bool is_rooted() const { return m_rooted; }
  bool has_error() const { return m_error; }
  size_t size() const { return m_count; }
  const PIECE& get_piece_info(size_t i) const;
  std::string_view get_piece(size_t i) const;

 private:
  static constexpr size_t FIXED_PIECES = 16;
  void add_piece(size_t offset, size_t length);

  std::string_view m_text;
  bool m_rooted;
  bool m_error;
  // The first pieces sit in place so that a split of an ordinary path allocates nothing.
  size_t m_count;
  PIECE m_fixed[FIXED_PIECES];
  std::vector<PIECE, VYR_STL_ALLOCATOR<PIECE>> m_pieces;
};

// Finds the entity separator ':' and the synthesized mark '~' of one level text. The same
// pass also notes, for an instance text that starts at the beginning and for one that starts
// after the separator, the first '.' outside [] (the port), the first bus bracket '[' or '('
// and what the symbol check needs, so that parsing the level needs no further scan.
class VYR_EXPORT VYR_COMP_PARSER {
 public:
  static constexpr size_t npos = std::string_view::npos;

  explicit VYR_COMP_PARSER(std::string_view text) { scan(text, false); }
  // With to_level_end, the level text ends at the first '|' of text (get_text).
  VYR_COMP_PARSER(std::string_view text, bool to_level_end) { scan(text, to_level_end); }

  std::string_view get_text() const { return m_text; }
  // Whether the text is letters, digits and '_' only.
  bool is_name() const { return m_name; }
  bool has_separator() const { return m_separator_pos != npos; }
  bool has_mark() const { return m_syn_pos != npos; }
  size_t get_separator_pos() const { return m_separator_pos; }
  size_t get_mark_pos() const { return m_syn_pos; }

  // From the start of the text, or from the character after the separator (npos without a
  // separator): position in the text of the first '.' outside [], and of the first '[' or
  // '('.
  size_t get_port_dot(bool after_separator) const { return m_dot[after_separator]; }
  size_t get_bus_open(bool after_separator) const { return m_open[after_separator]; }
  // Whether VYR_HLEVEL::check_symbol accepts the text from the start, or from after the
  // separator, up to position end.
  bool is_symbol(bool after_separator, size_t end) const {
    return m_bad[after_separator] >= end || m_escape[after_separator] < m_bad[after_separator];
  }

  // The text before the separator; empty without one.
  std::string_view get_entity() const {
    return has_separator() ? m_text.substr(0, m_separator_pos) : std::string_view();
  }
  // The text after the separator, or the whole text without one.
  std::string_view get_instance() const {
    return has_separator() ? m_text.substr(m_separator_pos + 1) : m_text;
  }
  // The text before the mark (the whole text without one) and the text after it.
  std::string_view get_before_mark() const {
    return has_mark() ? m_text.substr(0, m_syn_pos) : m_text;
  }
  std::string_view get_after_mark() const {
    return has_mark() ? m_text.substr(m_syn_pos + 1) : std::string_view();
  }

 private:
  void scan(std::string_view text, bool to_level_end);

  size_t m_syn_pos;
  std::string_view m_text;
  size_t m_separator_pos;
  size_t m_dot[2];
  size_t m_open[2];
  size_t m_bad[2];     // first character the symbol check refuses
  size_t m_escape[2];  // first '\', which makes the symbol check accept the rest
  bool m_name;
};

// One level of a hierarchy path.
class VYR_EXPORT VYR_HLEVEL {
 public:
  VYR_MEM_OPERATORS

  // Bus syntax of a level.
  enum LANGUAGE : uint32_t {
    VERILOG_LANGUAGE = 0,  // d[3], d[7:0]
    VHDL_LANGUAGE = 1,     // d(3), d(7 downto 0)
    DOTTED_LANGUAGE = 2,   // d[3], d[7..0]
    MIXED_LANGUAGE = 3,    // parses d[7..0] and d[7:0]; becomes 2 or 0
    UNKNOWN_LANGUAGE = 4,  // tries every language; becomes the one that matched
    LANGUAGE_BEGIN = VERILOG_LANGUAGE,
    LANGUAGE_END = UNKNOWN_LANGUAGE
  };

  enum TYPE : uint32_t { SCALAR = 0, VECTOR = 1, SLICE = 2 };

  // Status flags; every cause is set together with ERROR.
  enum STATUS : uint32_t {
    ERROR = 0,                    // 0x1
    MISSING_ENTITY = 1,           // 0x2: ':' with no entity, or neither entity nor instance
    EMPTY_INSTANCE = 2,           // 0x4
    SYNTHESIZED_NOT_ALLOWED = 4,  // 0x10
    BAD_INSTANCE = 5,             // 0x20
    BAD_ENTITY = 6,               // 0x40
    BAD_PORT = 7,                 // 0x80
    UNCLOSED_BUS = 8,             // 0x100
    BAD_LEFT_RANGE = 9,           // 0x200
    BAD_RIGHT_RANGE = 10,         // 0x400
    BAD_INDEX = 12                // 0x1000: not a number, or a forbidden slice
  };

  typedef std::pair<VYR_STRING, VYR_STRING> RANGE;
  typedef std::vector<VYR_STRING, VYR_STL_ALLOCATOR<VYR_STRING>> INDEX_VECTOR;
  typedef std::vector<RANGE, VYR_STL_ALLOCATOR<RANGE>> RANGE_VECTOR;

  static constexpr size_t npos = std::string_view::npos;

  static const char open_table[UNKNOWN_LANGUAGE + 1];
  static const char close_table[UNKNOWN_LANGUAGE + 1];
  static const char* const range_table[UNKNOWN_LANGUAGE + 1];

  explicit VYR_HLEVEL(LANGUAGE lang = UNKNOWN_LANGUAGE, bool tail = false);
  VYR_HLEVEL(std::string_view text, LANGUAGE lang, bool tail,
             VYR_HPATH_CHECK_TYPE check = VYR_HPATH_CHECK_DEFAULT);
  // Copies every part but the status: a copy starts with status 0.
  VYR_HLEVEL(const VYR_HLEVEL& other);
  // Copies every part but the status: the target keeps its own.
  VYR_HLEVEL& operator=(const VYR_HLEVEL& other);
  // Moves every part with the status, so that a path's levels keep theirs when its storage
  // grows.
  VYR_HLEVEL(VYR_HLEVEL&& other) = default;

  static char port_separator() { return '.'; }
  static char component_separator() { return ':'; }
  static char synthesized_separator() { return '~'; }
  static char open_architecture_char() { return '{'; }
  static char close_architecture_char() { return '}'; }
  static char open_bus_char(LANGUAGE lang);
  static char close_bus_char(LANGUAGE lang);
  static const char* bus_range_separator(LANGUAGE lang);

  // Position of the first ':' outside brackets, or npos.
  static size_t find_entity_instance_separator(const char* chars, size_t length);

  void set_hlevel(std::string_view text, LANGUAGE lang, bool tail,
                  VYR_HPATH_CHECK_TYPE check = VYR_HPATH_CHECK_DEFAULT);
  // Parses a level that may not carry a synthesized suffix; keeps the architecture and the
  // synthesized text the level already has.
  void set_original_hlevel(std::string_view text);

  VYR_STRING get_string() const { return get_string(VYR_HLEVEL_FORMAT_WITH_ENTITY); }
  VYR_STRING get_string(VYR_HLEVEL_FORMAT_TYPE format) const;
  // The level without its synthesized suffix.
  VYR_STRING get_original_hlevel() const;
  void append_string(VYR_STRING* out, VYR_HLEVEL_FORMAT_TYPE format) const;

  const VYR_STRING& get_index(size_t dim) const;
  const VYR_STRING& get_left_range(size_t dim) const;
  const VYR_STRING& get_right_range(size_t dim) const;
  void set_index(std::string_view text, size_t dim);
  void set_left_range(std::string_view text, size_t dim);
  void set_right_range(std::string_view text, size_t dim);
  void clear_index() { m_indices.clear(); }
  void clear_range() { m_ranges.clear(); }

  bool has_port() const { return !m_port.empty(); }
  bool has_entity() const { return !m_entity.empty(); }
  bool has_architecture() const { return !m_architecture.empty(); }
  bool has_instance() const { return !m_instance.empty(); }
  bool is_synthesized() const { return !m_synthesized.empty(); }
  bool has_index() const { return !m_indices.empty(); }
  bool has_range() const { return !m_ranges.empty(); }
  size_t get_dimension() const { return m_indices.size(); }
  size_t get_range_dimension() const { return m_ranges.size(); }
  bool is_scalar() const { return m_type == SCALAR; }
  bool is_vector() const { return m_type == VECTOR; }
  bool is_slice() const { return m_type == SLICE; }
  bool is_valid() const { return !m_status.test_flag(ERROR); }
  bool is_tail_hlevel() const { return m_tail; }
  LANGUAGE get_language() const { return m_language; }
  void set_language(LANGUAGE lang) { m_language = lang; }
  uint32_t get_error() const { return m_status.get_flags(); }
  TYPE get_type() const { return m_type; }
  void set_type(TYPE type) { m_type = type; }

  const VYR_STRING& get_entity() const { return m_entity; }
  const VYR_STRING& get_architecture() const { return m_architecture; }
  const VYR_STRING& get_instance() const { return m_instance; }
  const VYR_STRING& get_port() const { return m_port; }
  const VYR_STRING& get_synthesized_instance() const { return m_synthesized; }
  void set_entity(std::string_view text) { m_entity.assign(text); }
  void set_architecture(std::string_view text) { m_architecture.assign(text); }
  void set_instance(std::string_view text) { m_instance.assign(text); }
  void set_port(std::string_view text) { m_port.assign(text); }

  void debug_dump(std::ostream& os) const;

 protected:
  bool split_instance();
  bool find_port();
  bool find_bus(char open, char close, std::string_view separator, RANGE_VECTOR* range_info);
  bool find_index(char open, char close, INDEX_VECTOR* index);
  bool check_port(std::string_view port);
  void check_bus(VYR_HPATH_CHECK_TYPE check);
  void check_component(std::string_view entity);
  void check_instance();
  static bool check_symbol(std::string_view text);
  static bool check_port_symbol(std::string_view text);

 private:
  friend class VYR_HPATH;
  void copy_parts(const VYR_HLEVEL& other);
  void set_error(STATUS cause);
  // set_hlevel on a scanned level text.
  void parse(const VYR_COMP_PARSER& parser, LANGUAGE lang, bool tail, VYR_HPATH_CHECK_TYPE check);
  void split_and_check(const VYR_COMP_PARSER& parser, bool after_separator, size_t instance_end,
                       VYR_HPATH_CHECK_TYPE check);
  void check_instance_symbols(bool accepted);
  // split_instance with the instance's port dot and first bus bracket already known
  // (positions in the instance text, npos for none).
  bool split_instance_at(size_t dot, size_t open);
  // Takes the port after the '.' at dot (npos: none); false, with 0x81, for a bad port.
  bool take_port(size_t dot);
  std::string_view bus_text() const;
  void rename_to_bus(size_t bus_name_length);
  bool scan_bus_part(char open, char close, std::string_view separator, std::string_view* part,
                     size_t* bus_name_length, size_t* count);
  // Parts of a printed level.
  enum PRINT_PART : unsigned {
    PRINT_ENTITY = 1,     // entity, architecture and ':'
    PRINT_BARE_PORT = 2,  // '.' and the port when there is no instance
    PRINT_INDICES = 4,
    PRINT_RANGES = 8,
    PRINT_SUFFIX = 16  // '~' and the synthesized text
  };
  unsigned string_parts(VYR_HLEVEL_FORMAT_TYPE format) const;
  unsigned original_parts() const;
  size_t print_length(unsigned parts) const;
  void print(VYR_STRING* out, unsigned parts) const;

  VYR_GEN_ENUM_FLAG<STATUS> m_status;
  bool m_tail;
  TYPE m_type;
  LANGUAGE m_language;
  VYR_STRING m_port;
  VYR_STRING m_entity;
  VYR_STRING m_architecture;
  VYR_STRING m_instance;
  VYR_STRING m_synthesized;
  VYR_STRING m_port_owner;
  INDEX_VECTOR m_indices;  // element 0 is the rightmost bracket group
  RANGE_VECTOR m_ranges;   // element 0 is the rightmost bracket group
};

// A hierarchy path: its levels, a root entity (also read as the action point), the absolute
// flag and a status word.
class VYR_EXPORT VYR_HPATH {
 public:
  VYR_MEM_OPERATORS

  enum STATUS : uint32_t {
    ERROR = 0,  // 0x1
    EMPTY = 4   // 0x10: the text gave no level; set together with ERROR
  };

  // Levels by value. A re-parse reuses the levels in place with their string capacity, so
  // a pointer to a level holds until the path is re-parsed, assigned or grows.
  typedef std::vector<VYR_HLEVEL, VYR_STL_ALLOCATOR<VYR_HLEVEL>> LEVEL_VECTOR;
  typedef std::vector<VYR_STRING, VYR_STL_ALLOCATOR<VYR_STRING>> TEXT_VECTOR;

  VYR_HPATH(std::string_view text, VYR_HLEVEL::LANGUAGE lang,
            VYR_HPATH_CHECK_TYPE check = VYR_HPATH_CHECK_DEFAULT);
  explicit VYR_HPATH(std::string_view text);
  explicit VYR_HPATH(const char* text);
  VYR_HPATH(const VYR_HPATH& other);
  VYR_HPATH& operator=(const VYR_HPATH& other);
  ~VYR_HPATH();

  static char hierarchy_separator() { return '|'; }
  static char port_separator() { return '.'; }
  static char component_separator() { return ':'; }
  static char open_bus_char() { return '['; }
  static char close_bus_char() { return ']'; }

  void set_hpath(std::string_view text, VYR_HLEVEL::LANGUAGE lang,
                 VYR_HPATH_CHECK_TYPE check = VYR_HPATH_CHECK_DEFAULT);
  // A null text parses as the empty text.
  void set_hpath(const char* text, VYR_HLEVEL::LANGUAGE lang,
                 VYR_HPATH_CHECK_TYPE check = VYR_HPATH_CHECK_DEFAULT);

  // False for an empty text or one starting with a blank or tab; otherwise whether the
  // text parses (language 2) without error.
  static bool is_valid(std::string_view text, VYR_HPATH_CHECK_TYPE check = VYR_HPATH_CHECK_DEFAULT);
  static bool is_valid(const char* text, VYR_HPATH_CHECK_TYPE check = VYR_HPATH_CHECK_DEFAULT);
  bool is_valid() const { return !m_status.test_flag(ERROR); }
  uint32_t get_error() const { return m_status.get_flags(); }
  bool is_absolute() const { return m_absolute; }

  size_t get_levels() const { return m_level_count; }
  VYR_HLEVEL* get_hlevel(size_t i) const {
    return i < m_level_count ? const_cast<VYR_HLEVEL*>(&m_levels[i]) : nullptr;
  }
  VYR_HLEVEL* get_tail_hlevel() const { return get_hlevel(m_level_count - 1); }
  bool is_level_valid(size_t i) const;

  bool has_root_entity() const { return !m_root_entity.empty(); }
  VYR_STRING get_root_entity() const { return m_root_entity; }
  void set_root_entity(std::string_view name) { m_root_entity.assign(name); }
  bool has_action_point() const { return has_root_entity(); }
  VYR_STRING get_action_point() const { return get_root_entity(); }
  void set_action_point(std::string_view name) { set_root_entity(name); }

  VYR_STRING get_string() const;
  VYR_STRING get_string_to_level(size_t n) const;
  VYR_STRING get_short_hpath() const;
  VYR_STRING get_string_hlevel(size_t i) const;

  // Re-parses level i (tail flag true, check 0) when it exists; the path status stays.
  void set_hlevel(size_t i, std::string_view text);
  VYR_HLEVEL* append_hlevel(std::string_view text);
  VYR_HLEVEL* append_hlevel(const VYR_HLEVEL& level);

  // Cuts the base off a path text; true when the text lay below the base.
  static bool remove_base_hpath(std::string_view base, VYR_STRING* hpath);
  static bool remove_ap_hpath(std::string_view base, VYR_STRING* hpath) {
    return remove_base_hpath(base, hpath);
  }
  static void add_base_hpath(std::string_view base, VYR_STRING* hpath);
  // Builds one slice path from the texts of a bus's bits.
  static bool infer_bus(const TEXT_VECTOR& bits, VYR_HPATH* bus);

  // The member path selecting the given indices of this path's last level.
  void get_index(const TEXT_VECTOR& index, VYR_HPATH* member) const;

  void debug_dump(std::ostream& os) const;

 protected:
  void append_short_hpath(VYR_STRING& text) const;
  void append_short_hpath_to_level(size_t max_level, VYR_STRING& text) const;

 private:
  void copy_from(const VYR_HPATH& other);
  // The slot of the next level: a kept level to be overwritten, or a new one.
  VYR_HLEVEL& next_level();
  void add_level();
  void append_prefix(VYR_STRING& text) const;
  size_t short_length(size_t max_level) const;

  LEVEL_VECTOR m_levels;  // the first m_level_count are the path's; the rest wait for reuse
  size_t m_level_count;
  VYR_STRING m_root_entity;
  bool m_absolute;
  VYR_GEN_ENUM_FLAG<STATUS> m_status;
  VYR_HLEVEL::LANGUAGE m_language;
};
