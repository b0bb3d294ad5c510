// The variable and section tables: checked-in rows, indexed once on first use.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <sstream>
#include <string_view>
#include <unordered_map>

#include "mrv_tables.h"

#include "mrv_internal.h"
#include "pyr_basics/pyr_basics.h"

namespace {

// Sections: number, name, file types, section id use (0 none, 1 optional, 2 required),
// named-section kind (16 none).
struct SECTION_ROW {
  // Doubles as the index into TABLES::sections, so it has to stay below
  // MRV_SECTION_TYPE_MRV_MRV_LAST_SECTION. The section part of a VARIABLE_ROW entry refers to the
  // same number.
  int type;
  const char* name;
  // Space-separated numbers. add_section turns them into the file_types list in the order written,
  // so "1 2 3 5" gives four entries.
  const char* file_types;
  int id_use;
  int category;
};

// A section needs a row here before a variable can name it. add_variable asserts that each section
// it reads is already defined.
const SECTION_ROW k_sections[] = {
    {1, "global", "1", 0, 16},
    {2, "project", "2", 0, 16},
    {3, "source_files", "2", 0, 16},
    {6, "flow_switches", "3", 0, 16},
    {10, "clock", "2", 2, 7},
    {11, "param_defaults", "1 2 3 5", 0, 16},
    {12, "option_defaults", "1 2 3 4 5", 0, 16},
    {13, "extra_defaults", "2 3", 0, 16},
    {15, "timing_defaults", "3", 0, 16},
    {16, "sim_defaults", "4", 0, 16},
    {17, "timegroup", "3", 2, 8},
    {21, "build_defaults", "2", 0, 16},
    {24, "chip", "3", 1, 3},
    {25, "compile_instance", "3", 0, 16},
    {34, "simulation_instance", "4", 0, 16},
    {35, "entity_params", "5", 0, 16},
    {37, "instance_options", "3 5", 0, 16},
    {39, "clique", "3 5", 2, 9},
    {42, "region_constraint", "3 5", 2, 16},
    {43, "design_partition", "3 5", 2, 16},
};

// Variables. sections: "<section>:<shape>[*]" with shape n (no source or target), t (target),
// p (source and target) and * for several values per key. kind: the settings file (category
// trait 1 to 4). entity: 0 never, 1 may, 2 only in entity settings. categories: target kinds
// (single pt2pt new free deflike global targeted; the entity kind follows from the entity
// column). enums: allowed words of an enumeration.
struct VARIABLE_ROW {
  // Has to be unique across k_variables and k_typed_parameters together, because both fill the
  // same vector and add_variable asserts that the slot is still free.
  int type;
  const char* user_name;
  // Selects the check that mrv_value_fits_variable applies to a value, and whether
  // mrv_canonical_value rewrites its spelling.
  int value_type;
  int resolution;
  const char* default_value;
  const char* sections;
  int kind;
  int entity;
  const char* categories;
  const char* traits;
  const char* enums;
  // 0 means the variable stands for no file type. mrv_fio_file_type_to_var_type refuses 0 for that
  // reason.
  int fio_type;
};

// Row order does not affect lookups by number or name, but it does set the numbers of the
// enumeration words, which are handed out at first appearance. As the rows stand, "low normal
// high" become 1 to 3, the words of pad_standard 4 to 6, "brief full" 7 and 8, and "strict loose"
// 9 and 10. Inserting a new word early shifts the ones after it.
const VARIABLE_ROW k_variables[] = {
    // global and project settings
    {1, "project_notes", 2, 1, "", "1:n", 1, 0, "global", "1", "", 0},
    {2, "scratch_directory", 3, 1, "", "1:n", 1, 0, "global", "", "", 0},
    {40, "build_goal", 2, 1, "", "21:n", 2, 0, "global", "", "", 0},
    {50, "hdl_source_vhdl", 3, 0, "", "3:n*", 2, 0, "new global", "3", "", 5},
    {51, "hdl_source_verilog", 3, 0, "", "3:n*", 2, 0, "new global", "3", "", 6},
    {52, "hdl_source_sv", 3, 0, "", "3:n*", 2, 0, "new global", "3", "", 7},
    // compiler settings
    {10, "opt_effort", 6, 1, "normal", "12:n 37:t", 3, 1, "single global targeted", "19 20 41",
     "low normal high", 0},
    {11, "fanout_cap", 4, 2, "", "12:n 37:t", 3, 1, "single global targeted", "20 23", "", 0},
    {12, "slack_margin", 5, 1, "0.0", "15:n 37:t", 3, 0, "single global targeted", "", "", 0},
    {13, "hold_budget", 7, 1, "0 ns", "15:n 37:t", 3, 0, "single global targeted", "", "", 0},
    {14, "goal_rate", 8, 1, "", "15:n", 3, 0, "global", "", "", 0},
    {20, "link_delay", 7, 1, "", "25:p", 3, 0, "pt2pt", "20 23", "", 0},
    {21, "keep_register", 1, 2, "off", "12:n 37:t", 3, 1, "single global targeted", "19 20 41", "",
     0},
    {22, "net_alias", 2, 1, "", "37:t", 3, 1, "single", "1 20", "", 0},
    {60, "macro_define", 2, 1, "", "13:n*", 3, 0, "new", "1", "", 0},
    {70, "pad_standard", 6, 3, "", "24:t", 3, 0, "single", "13 23", "lvcmos lvds sstl", 0},
    {80, "report_detail", 6, 1, "brief", "12:n 25:n", 3, 0, "global", "", "brief full", 0},
    {81, "listing_detail", 6, 1, "brief", "25:n 12:n", 3, 0, "global", "", "brief full", 0},
    {90, "unit_library", 2, 1, "", "35:n", 3, 2, "single", "", "", 0},
    {99, "path_entity_display", 1, 1, "off", "6:n 12:n", 3, 0, "global", "", "", 0},
    {100, "path_entity_default", 1, 1, "on", "6:n 12:n", 3, 0, "global", "", "", 0},
    {156, "pin_site", 9, 3, "", "24:t", 3, 0, "single", "13 23", "", 0},
    {157, "clique_cluster", 6, 1, "", "39:n", 3, 1, "single", "", "strict loose", 0},
    {158, "clique_row", 6, 1, "", "39:n", 3, 1, "single", "", "strict loose", 0},
    {159, "clique_column", 6, 1, "", "39:n", 3, 1, "single", "", "strict loose", 0},
    {160, "clique_block", 6, 1, "", "39:n", 3, 1, "single", "", "strict loose", 0},
    {161, "clique_region", 6, 1, "", "39:n", 3, 1, "single", "", "strict loose", 0},
    {162, "clique_member", 2, 2, "", "39:t*", 3, 1, "single", "", "", 0},
    {163, "clique_child", 2, 2, "", "39:n*", 3, 1, "single", "", "", 0},
    {164, "node_target", 10, 1, "", "37:t", 3, 0, "single", "", "", 0},
    {169, "region_site", 9, 3, "", "24:t", 3, 0, "single", "13 23", "", 0},
    {303, "hdl_param", 2, 2, "", "11:n 35:n 37:t", 3, 1, "free single targeted", "1", "", 0},
    {311, "top_design_unit", 2, 0, "", "25:n", 3, 0, "global", "1", "", 0},
    {329, "synth_seed", 4, 1, "1", "12:n 37:t", 3, 1, "single global targeted", "", "", 0},
    {335, "carry_links", 1, 2, "off", "12:n 37:t", 3, 1, "single global targeted", "20 41", "", 0},
    {336, "cascade_links", 1, 2, "off", "12:n 37:t", 3, 1, "single global targeted", "20 41", "",
     0},
    {553, "chip_part", 2, 1, "", "24:n", 3, 0, "global", "13", "", 0},
    {150, "virtual_port", 1, 2, "off", "37:t", 3, 1, "single targeted", "", "", 0},
    {151, "virtual_port_clock", 2, 2, "", "37:t", 3, 1, "single targeted", "", "", 0},
    {263, "partition_netlist_kind", 2, 1, "", "37:n 43:n", 3, 1, "global", "", "", 0},
    // region constraints and design partitions
    {1282, "region_root", 1, 1, "off", "42:n", 3, 1, "global", "", "", 0},
    {1283, "region_member", 2, 2, "", "42:t", 3, 1, "single", "", "", 0},
    {1285, "region_exclude", 2, 2, "", "42:t", 3, 1, "single", "", "", 0},
    {1289, "region_origin", 2, 1, "", "42:n", 3, 1, "global", "", "", 0},
    {1290, "region_state", 2, 1, "", "42:n", 3, 1, "global", "", "", 0},
    {1291, "region_parent", 2, 1, "", "42:n", 3, 1, "global", "", "", 0},
    {1301, "region_source_name", 2, 1, "", "42:n", 3, 1, "global", "", "", 0},
    {1302, "region_source_root", 2, 1, "", "42:n", 3, 1, "global", "", "", 0},
    {1463, "partition_hierarchy", 2, 1, "", "43:t", 3, 1, "single", "", "", 0},
    {1316, "tgroup_member", 2, 1, "", "17:n*", 3, 0, "new", "", "", 0},
    {1317, "tgroup_exclude", 2, 1, "", "17:n*", 3, 0, "new", "", "", 0},
    // clock settings
    {197, "clock_period", 7, 1, "", "10:n", 2, 0, "global", "", "", 0},
    {201, "clock_duty", 4, 1, "50", "10:n", 2, 0, "global", "", "", 0},
    {202, "clock_base", 2, 1, "", "10:n", 2, 0, "global", "1", "", 0},
    {203, "clock_invert", 1, 1, "off", "10:n", 2, 0, "global", "", "", 0},
    {204, "clock_multiply", 4, 1, "1", "10:n", 2, 0, "global", "", "", 0},
    {205, "clock_divide", 4, 1, "1", "10:n", 2, 0, "global", "", "", 0},
    {206, "clock_shift", 7, 1, "0 ns", "10:n", 2, 0, "global", "", "", 0},
    // simulator settings
    {30, "sim_top_unit", 2, 1, "", "16:n 34:n", 4, 0, "global", "1", "", 0},
    {31, "sim_step", 7, 1, "1 ps", "16:n 34:n", 4, 0, "global deflike", "", "", 0},
};

// Pastes the digit 4 in front of n for the number and appends n to the name, so TYPED_PARAM(10) is
// variable 410, "hdl_param_t10". The remaining columns equal those of hdl_param (303), and a
// change to one probably belongs in the other.
#define TYPED_PARAM(n) \
  { 4##n, "hdl_param_t" #n, 2, 2, "", "11:n 35:n 37:t", 3, 1, "free single targeted", "1", "", 0 }
// Takes up the numbers 410 to 427, so no row of k_variables may use them.
const VARIABLE_ROW k_typed_parameters[] = {
    TYPED_PARAM(10), TYPED_PARAM(11), TYPED_PARAM(12), TYPED_PARAM(13), TYPED_PARAM(14),
    TYPED_PARAM(15), TYPED_PARAM(16), TYPED_PARAM(17), TYPED_PARAM(18), TYPED_PARAM(19),
    TYPED_PARAM(20), TYPED_PARAM(21), TYPED_PARAM(22), TYPED_PARAM(23), TYPED_PARAM(24),
    TYPED_PARAM(25), TYPED_PARAM(26), TYPED_PARAM(27),
};
#undef TYPED_PARAM

// The position of a word is its argument number, and both conversion functions rely on that.
// Reordering the words renumbers the arguments.
const char* const k_arguments[MRV_ARGUMENT_TYPE_MRV_MRV_LAST_ARGUMENT] = {
    "origin", "tag",    "group",    "note",    "rise", "fall",
    "order",  "weight", "language", "library", "mode"};

// The position of a word is the bit that add_variable sets in categories and that
// mrv_test_file_category_target_type later tests, so the order has to agree with the target type
// enumeration. Slot 0 is a placeholder that the search skips.
const char* const k_category_words[MRV_FILE_CATEGORY_TARGET_TYPE_MAX] = {
    "", "single", "pt2pt", "new", "entity", "free", "deflike", "global", "targeted"};

// Runs of white space count as one separator and an empty text gives an empty list, so an empty
// table column simply adds nothing.
std::vector<std::string> split_words(const char* text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

// Folds A to Z only and ignores the locale; other bytes pass through unchanged. Hashing and
// comparing both go through here, which keeps them in agreement.
inline char fold_char(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Names compare without regard to case; lookups need no copy of the text.
struct FOLD_HASH {
  // Folds each character before mixing it in, so that names FOLD_EQUAL treats as equal also hash
  // equally. Without that, a lookup in another case could land in the wrong bucket and miss.
  size_t operator()(std::string_view s) const {
    // The mask cuts the 64-bit seed down to the width of size_t where that is narrower.
    size_t h = 1469598103934665603ull & SIZE_MAX;
    for (char c : s) h = (h ^ static_cast<unsigned char>(fold_char(c))) * 1099511628211ull;
    return h;
  }
};
struct FOLD_EQUAL {
  bool operator()(std::string_view a, std::string_view b) const {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (fold_char(a[i]) != fold_char(b[i])) return false;
    return true;
  }
};
// The keys are views and own no text, so whatever is used as a key has to outlive the map. Here
// that is either a string literal from the rows or an element of enum_words. A lookup may use a
// temporary, since nothing is stored.
template <class V>
using NAME_MAP = std::unordered_map<std::string_view, V, FOLD_HASH, FOLD_EQUAL>;

struct TABLES {
  // Has a slot for each number below the limit. Numbers without a row keep a default entry whose
  // defined flag is unset.
  std::vector<MRV_VARIABLE_INFO> variables;  // indexed by type
  std::vector<MRV_SECTION_INFO> sections;    // indexed by section type
  std::vector<MRV_VARIABLE_TYPE_ENUM> variable_list;
  NAME_MAP<MRV_VARIABLE_TYPE_ENUM> by_name;
  NAME_MAP<MRV_SECTION_TYPE_ENUM> section_by_name;
  std::deque<std::string> enum_words;  // value n at n-1; stable for the map's views
  NAME_MAP<MRV_ENUM_VALUE_ENUM> enum_by_word;
  // Handed out for numbers outside the bounds, so that the accessors can return a reference in
  // every case.
  MRV_VARIABLE_INFO none;
  MRV_SECTION_INFO no_section;

  void add_section(const SECTION_ROW& r) {
    MRV_SECTION_INFO& s = sections[r.type];
    s.defined = true;
    s.name = r.name;
    for (const std::string& w : split_words(r.file_types))
      s.file_types.push_back(static_cast<MRV_FILE_TYPE_ENUM>(std::atoi(w.c_str())));
    s.id_use = r.id_use;
    s.category = r.category;
    section_by_name[r.name] = static_cast<MRV_SECTION_TYPE_ENUM>(r.type);
  }

  // Unpacks one row into the slot for its number and enters it in the name map and the type list.
  // The sections must already be loaded, because both the definition check and the count of named
  // sections read them.
  void add_variable(const VARIABLE_ROW& r) {
    MRV_ASSERT_TEXT(r.type > 0 && r.type < MRV_VARIABLE_TYPE_MRV_MRV_LAST_VARIABLE,
                    "variable number inside the table bounds");
    MRV_VARIABLE_INFO& v = variables[r.type];
    MRV_ASSERT_TEXT(!v.defined, "variable number defined once");
    v.defined = true;
    v.type = static_cast<MRV_VARIABLE_TYPE_ENUM>(r.type);
    v.user_name = r.user_name;
    v.value_type = static_cast<MRV_VALUE_TYPE_ENUM>(r.value_type);
    v.resolution = static_cast<MRV_RESOLUTION_ENUM>(r.resolution);
    v.default_value = r.default_value;
    v.kind = static_cast<MRV_FILE_TYPE_ENUM>(r.kind);
    v.entity = r.entity;
    v.fio_type = r.fio_type;
    for (const std::string& w : split_words(r.sections)) {
      MRV_VARIABLE_SECTION vs;
      // For "3:n*" the text before the colon gives section 3, the character after it gives shape
      // n, and the star sets multiple. For "25:p" the result is section 25, shape p, one value.
      size_t colon = w.find(':');
      MRV_ASSERT_TEXT(colon != std::string::npos, "section entry has a shape");
      vs.section = static_cast<MRV_SECTION_TYPE_ENUM>(std::atoi(w.substr(0, colon).c_str()));
      MRV_ASSERT_TEXT(sections[vs.section].defined, "variable section is defined");
      vs.shape = w[colon + 1];
      vs.multiple = w.find('*') != std::string::npos;
      v.sections.push_back(vs);
      v.section_list.push_back(vs.section);
      // Collects the shapes over all sections as bits: 1 for n, 2 for t and 4 for anything else,
      // which in these rows is p. "12:n 37:t" therefore gives 3.
      v.shapes |= vs.shape == 'n' ? 1 : vs.shape == 't' ? 2 : 4;
      // Counts the sections that require an identifier. The clock settings, found only in section
      // 10, get 1, while opt_effort with sections 12 and 37 gets 0.
      if (sections[vs.section].id_use == 2) ++v.named_sections;
      // A summary over all sections. The flag in each section entry is the one that
      // mrv_variable_takes_multiple_values consults.
      if (vs.multiple) v.multiple = true;
    }
    for (const std::string& w : split_words(r.categories)) {
      // The index of the matching word becomes the bit number. "single global targeted" matches 1,
      // 7 and 8, so categories becomes 2 + 128 + 256 = 386. A word that is not in the list runs
      // off the end and trips the assertion.
      int c = 1;
      while (c < MRV_FILE_CATEGORY_TARGET_TYPE_MAX && w != k_category_words[c]) ++c;
      MRV_ASSERT_TEXT(c < MRV_FILE_CATEGORY_TARGET_TYPE_MAX, "known target kind word");
      v.categories |= 1u << c;
    }
    for (const std::string& w : split_words(r.traits)) {
      int t = std::atoi(w.c_str());
      MRV_ASSERT_TEXT(t > 0 && t < MRV_VARIABLE_TRAIT_TYPE_MAX, "trait inside bounds");
      // The shift has to be done in 64 bits because trait numbers go past 31; 41 is in use.
      v.traits |= uint64_t(1) << t;
    }
    for (const std::string& w : split_words(r.enums)) {
      // Words are shared between variables. listing_detail finds "brief" and "full" already
      // numbered by report_detail and reuses those values.
      auto it = enum_by_word.find(w);
      MRV_ENUM_VALUE_ENUM value;
      if (it == enum_by_word.end()) {
        // Appending to a deque leaves its existing elements where they are. In a vector, growth
        // could move the strings and leave the map's keys pointing at freed memory, so the key is
        // taken from the stored element and not from the temporary w.
        enum_words.push_back(w);
        // Taken after the append, so numbering starts at 1 and 0 stays free to mean "no such
        // word".
        value = static_cast<MRV_ENUM_VALUE_ENUM>(enum_words.size());
        enum_by_word[enum_words.back()] = value;
      } else {
        value = it->second;
      }
      v.enum_values.push_back(value);
    }
    // The key views the row's string literal, which lasts for the whole program. If two rows
    // shared a name, the later one would win.
    by_name[r.user_name] = v.type;
    variable_list.push_back(v.type);
  }

  // Loads only the sections. tables() adds the variables afterwards, which gives add_variable the
  // order it depends on.
  TABLES()
      : variables(MRV_VARIABLE_TYPE_MRV_MRV_LAST_VARIABLE),
        sections(MRV_SECTION_TYPE_MRV_MRV_LAST_SECTION) {
    for (const SECTION_ROW& r : k_sections) add_section(r);
  }
};

TABLES& tables() {
  // The initializer of a local static runs once, even when several threads arrive together. The
  // object is never deleted, so references, pointers and iterators into it stay valid until the
  // program ends, including during static destruction.
  static TABLES* t = [] {
    TABLES* made = new TABLES();
    for (const VARIABLE_ROW& r : k_variables) made->add_variable(r);
    for (const VARIABLE_ROW& r : k_typed_parameters) made->add_variable(r);
    // The rows are not in numeric order (40 comes before 10), so the list is sorted to make
    // iteration and the file type search run by ascending variable number.
    std::sort(made->variable_list.begin(), made->variable_list.end());
    return made;
  }();
  return *t;
}

}  // namespace

// Accepts any number. One outside the bounds gives the shared empty entry and an unused one inside
// gives its default slot, so callers that care have to look at defined.
const MRV_VARIABLE_INFO& mrv_variable_info(MRV_VARIABLE_TYPE_ENUM type) {
  TABLES& t = tables();
  if (type <= 0 || type >= MRV_VARIABLE_TYPE_MRV_MRV_LAST_VARIABLE) return t.none;
  return t.variables[type];
}

static const MRV_SECTION_INFO& section_info(MRV_SECTION_TYPE_ENUM section) {
  TABLES& t = tables();
  if (section <= 0 || section >= MRV_SECTION_TYPE_MRV_MRV_LAST_SECTION) return t.no_section;
  return t.sections[section];
}

// A linear scan, as a variable has only a few sections. The result points into the tables, and
// null means the variable may not appear in that section.
static const MRV_VARIABLE_SECTION* variable_section(MRV_VARIABLE_TYPE_ENUM type,
                                                    MRV_SECTION_TYPE_ENUM section) {
  for (const MRV_VARIABLE_SECTION& s : mrv_variable_info(type).sections)
    if (s.section == section) return &s;
  return nullptr;
}

const char* mrv_settings_file_extension() { return ".vset"; }

MRV_VALUE_TYPE_ENUM mrv_get_value_type(MRV_VARIABLE_TYPE_ENUM type) {
  return mrv_variable_info(type).value_type;
}

MRV_RESOLUTION_ENUM mrv_get_resolution(MRV_VARIABLE_TYPE_ENUM type) {
  return mrv_variable_info(type).resolution;
}

const char* mrv_get_variable_user_name(MRV_VARIABLE_TYPE_ENUM type) {
  return mrv_variable_info(type).user_name;
}

const char* mrv_variable_type_to_string(MRV_VARIABLE_TYPE_ENUM type) {
  return mrv_variable_info(type).user_name;
}

MRV_VARIABLE_TYPE_ENUM mrv_user_name_to_variable_type_enum(const char* name) {
  // The lookup builds a string_view from the pointer, which requires it to be non-null.
  if (name == nullptr) return MRV_VARIABLE_TYPE_NONE;
  TABLES& t = tables();
  auto it = t.by_name.find(name);
  return it == t.by_name.end() ? MRV_VARIABLE_TYPE_NONE : it->second;
}

MRV_VARIABLE_TYPE_ENUM mrv_user_name_to_variable_type(const char* name) {
  return mrv_user_name_to_variable_type_enum(name);
}

// Gives false both for numbers outside the bounds and for gaps between the rows.
bool mrv_is_variable_type(int type) {
  return mrv_variable_info(static_cast<MRV_VARIABLE_TYPE_ENUM>(type)).defined;
}

// Searches the words of all variables together, so a nonzero result only says that the word exists
// somewhere. Whether a given variable allows it has to be checked against its enum_values.
MRV_ENUM_VALUE_ENUM mrv_user_string_to_enum_type_enum(const char* text) {
  if (text == nullptr) return 0;
  TABLES& t = tables();
  auto it = t.enum_by_word.find(text);
  return it == t.enum_by_word.end() ? 0 : it->second;
}

// The reverse of mrv_user_string_to_enum_type_enum. It returns the spelling from the tables,
// whatever case the user typed, and an empty string for a number never handed out.
const char* mrv_enum_value_to_string(MRV_ENUM_VALUE_ENUM value) {
  TABLES& t = tables();
  if (value <= 0 || static_cast<size_t>(value) > t.enum_words.size()) return "";
  return t.enum_words[value - 1].c_str();
}

const std::vector<MRV_ENUM_VALUE_ENUM>& mrv_get_variable_enum_value_types(
    MRV_VARIABLE_TYPE_ENUM type, bool, int) {
  return mrv_variable_info(type).enum_values;
}

const std::vector<MRV_SECTION_TYPE_ENUM>& mrv_get_variable_section_types(
    MRV_VARIABLE_TYPE_ENUM type) {
  return mrv_variable_info(type).section_list;
}

bool mrv_is_variable_allowed_in_section_type(MRV_VARIABLE_TYPE_ENUM type,
                                             MRV_SECTION_TYPE_ENUM section) {
  return variable_section(type, section) != nullptr;
}

// False means either that the section takes another shape or that the variable is not allowed
// there at all. Note that the section comes first here, while
// mrv_is_variable_allowed_in_section_type takes the variable first.
bool mrv_variable_takes_target(MRV_SECTION_TYPE_ENUM section, MRV_VARIABLE_TYPE_ENUM type) {
  const MRV_VARIABLE_SECTION* s = variable_section(type, section);
  return s != nullptr && s->shape == 't';
}

bool mrv_variable_takes_src_dest(MRV_SECTION_TYPE_ENUM section, MRV_VARIABLE_TYPE_ENUM type) {
  const MRV_VARIABLE_SECTION* s = variable_section(type, section);
  return s != nullptr && s->shape == 'p';
}

bool mrv_variable_takes_multiple_values(MRV_SECTION_TYPE_ENUM section,
                                        MRV_VARIABLE_TYPE_ENUM type) {
  const MRV_VARIABLE_SECTION* s = variable_section(type, section);
  return s != nullptr && s->multiple;
}

// Each variable has one default for all its sections, so the section argument has no influence.
const char* mrv_get_variable_default_value(MRV_VARIABLE_TYPE_ENUM type, MRV_SECTION_TYPE_ENUM,
                                           int) {
  return mrv_variable_info(type).default_value;
}

bool mrv_test_variable_trait_of(MRV_VARIABLE_TYPE_ENUM type, int trait) {
  // Keeps the shift count within range; trait 0 is never set by add_variable.
  if (trait <= 0 || trait >= MRV_VARIABLE_TRAIT_TYPE_MAX) return false;
  return (mrv_variable_info(type).traits >> trait) & 1u;
}

bool mrv_test_file_category_target_type(MRV_VARIABLE_TYPE_ENUM type, int category, bool with_entity,
                                        bool) {
  const MRV_VARIABLE_INFO& v = mrv_variable_info(type);
  if (!v.defined || category <= 0 || category >= MRV_FILE_CATEGORY_TARGET_TYPE_MAX) return false;
  // The entity kind is answered from the entity column, not from the categories bits, and only
  // when the caller asks for entities to be included.
  if (category == MRV_FILE_CATEGORY_TARGET_TYPE_ENTITY) return with_entity && v.entity != 0;
  // The default-like kind does not hold once entities are included. For sim_step, the one row
  // marked deflike, the answer is true without entities and false with them.
  if (category == MRV_FILE_CATEGORY_TARGET_TYPE_DEFAULT_LIKE && with_entity) return false;
  return (v.categories >> category) & 1u;
}

// A variable matches the single settings file kind in its row. The entity file type is an extra
// match, given only when with_entity is set and the row permits entities, so opt_effort can match
// both 3 and the entity type.
bool mrv_test_category_trait_of(MRV_VARIABLE_TYPE_ENUM type, int trait, bool, bool,
                                bool with_entity, bool) {
  const MRV_VARIABLE_INFO& v = mrv_variable_info(type);
  if (!v.defined) return false;
  if (trait == MRV_FILE_TYPE_ENTITY) return with_entity && v.entity != 0;
  return trait == v.kind;
}

const char* mrv_get_section_name(MRV_SECTION_TYPE_ENUM section) {
  return section_info(section).name;
}

MRV_SECTION_TYPE_ENUM mrv_section_name_to_section_type(const char* name) {
  if (name == nullptr) return MRV_SECTION_TYPE_NONE;
  TABLES& t = tables();
  auto it = t.section_by_name.find(name);
  return it == t.section_by_name.end() ? MRV_SECTION_TYPE_NONE : it->second;
}

const std::vector<MRV_FILE_TYPE_ENUM>& mrv_get_section_file_types(MRV_SECTION_TYPE_ENUM section) {
  return section_info(section).file_types;
}

int mrv_get_section_identifier_use(MRV_SECTION_TYPE_ENUM section) {
  return section_info(section).id_use;
}

int mrv_get_section_category(MRV_SECTION_TYPE_ENUM section) {
  return section_info(section).category;
}

const char* mrv_convert_argument_to_string(MRV_ARGUMENT_TYPE_ENUM argument) {
  if (argument < 0 || argument >= MRV_ARGUMENT_TYPE_MRV_MRV_LAST_ARGUMENT) return "";
  return k_arguments[argument];
}

// An unknown name yields the one-past-the-end value, which mrv_convert_argument_to_string turns
// into an empty string.
MRV_ARGUMENT_TYPE_ENUM mrv_string_to_argument(const char* name) {
  for (int a = 0; a < MRV_ARGUMENT_TYPE_MRV_MRV_LAST_ARGUMENT; ++a)
    if (gen_stricmp(name, k_arguments[a]) == 0) return static_cast<MRV_ARGUMENT_TYPE_ENUM>(a);
  return MRV_ARGUMENT_TYPE_MRV_MRV_LAST_ARGUMENT;
}

MRV_FIO_FILE_TYPE mrv_var_type_to_fio_file_type(MRV_VARIABLE_TYPE_ENUM type) {
  return mrv_variable_info(type).fio_type;
}

MRV_VARIABLE_TYPE_ENUM mrv_fio_file_type_to_var_type(MRV_FIO_FILE_TYPE file_type, bool) {
  // Rows without a file type hold 0, so searching for 0 would return the first such variable
  // instead of none.
  if (file_type == 0) return MRV_VARIABLE_TYPE_NONE;
  // The list is sorted, so if several variables shared a file type the lowest number would be
  // returned.
  for (MRV_VARIABLE_TYPE_ENUM type : tables().variable_list)
    if (mrv_variable_info(type).fio_type == file_type) return type;
  return MRV_VARIABLE_TYPE_NONE;
}

// Walks only the defined variables, in ascending order. The list is complete before tables() first
// returns and none of the functions here change it later, so the begin and end iterators belong
// together.
MRV_VARIABLE_TYPE_CONST_ITER mrv_begin_const_iter_for_mrv_variable_type_enum() {
  return tables().variable_list.begin();
}

MRV_VARIABLE_TYPE_CONST_ITER mrv_end_const_iter_for_mrv_variable_type_enum() {
  return tables().variable_list.end();
}

// ---------------------------------------------------------------------------------------
// Value shapes.

namespace {

// A decimal number (sign, digits, optional fraction and exponent); returns its length.
size_t number_length(const char* s) {
  // Scans without converting, and stops at the first character that cannot continue the number:
  // "-1.5e3 ns" gives 6, and both "5." and ".5" give 2. Leading blanks are not skipped, so " 5"
  // gives 0.
  const char* p = s;
  if (*p == '+' || *p == '-') ++p;
  const char* digits = p;
  while (*p >= '0' && *p <= '9') ++p;
  if (*p == '.') {
    ++p;
    while (*p >= '0' && *p <= '9') ++p;
  }
  // At least one digit is needed before or after the point; an empty text, a lone sign and a lone
  // "." all give 0.
  if (p == digits || (p == digits + 1 && *digits == '.')) return 0;
  if (*p == 'e' || *p == 'E') {
    // Looks ahead with a second pointer, so that the exponent is taken only if digits follow. "2e"
    // gives 1 and leaves the "e" to the caller.
    const char* e = p + 1;
    if (*e == '+' || *e == '-') ++e;
    if (*e >= '0' && *e <= '9') {
      while (*e >= '0' && *e <= '9') ++e;
      p = e;
    }
  }
  return static_cast<size_t>(p - s);
}

// The whole rest of the text after the number and any spaces has to be one unit. "10 ns" and
// "10ns" pass, while a bare "10" and "10 ns x" do not.
bool has_unit(const char* value, const char* const* units) {
  size_t n = number_length(value);
  if (n == 0) return false;
  const char* unit = value + n;
  while (*unit == ' ') ++unit;
  for (const char* const* u = units; *u; ++u)
    if (gen_stricmp(unit, *u) == 0) return true;
  return false;
}

// The null entry at the end of each list is what stops the loop in has_unit.
const char* const k_time_units[] = {"fs", "ps", "ns", "us", "ms", "s", nullptr};
const char* const k_frequency_units[] = {"hz", "khz", "mhz", "ghz", nullptr};

}  // namespace

bool mrv_value_fits_variable(MRV_VARIABLE_TYPE_ENUM type, const char* value) {
  const MRV_VARIABLE_INFO& v = mrv_variable_info(type);
  // An empty value fits no variable, not even one that takes free text.
  if (value == nullptr || *value == 0) return false;
  switch (v.value_type) {
    case MRV_VALUE_TYPE_BOOL:
      return gen_stricmp(value, "on") == 0 || gen_stricmp(value, "off") == 0;
    case MRV_VALUE_TYPE_INT: {
      int32_t i;
      return gen_parse_int32(value, &i);
    }
    case MRV_VALUE_TYPE_DOUBLE: {
      size_t n = number_length(value);
      // The scan has to reach the end of the text, which also keeps out forms strtod would accept,
      // such as "inf" or hexadecimal. The finite test then rejects numbers too large for a double,
      // such as "1e999".
      return n > 0 && value[n] == 0 && std::isfinite(std::strtod(value, nullptr));
    }
    case MRV_VALUE_TYPE_ENUM_VALUE: {
      // An unknown word gives 0, which never matches since stored values start at 1. A word of
      // another variable fails too: "brief" is 7, and opt_effort allows 1 to 3.
      MRV_ENUM_VALUE_ENUM e = mrv_user_string_to_enum_type_enum(value);
      for (MRV_ENUM_VALUE_ENUM allowed : v.enum_values)
        if (allowed == e) return true;
      return false;
    }
    case MRV_VALUE_TYPE_TIME:
      // A clock requirement may also be given as a rate.
      return has_unit(value, k_time_units) || has_unit(value, k_frequency_units);
    case MRV_VALUE_TYPE_FREQUENCY: return has_unit(value, k_frequency_units);
    case MRV_VALUE_TYPE_LOCATION: {
      // The first character has to be an ASCII letter; after it, letters, digits and underscores
      // may follow in any number.
      if (!((*value >= 'A' && *value <= 'Z') || (*value >= 'a' && *value <= 'z'))) return false;
      for (const char* p = value; *p; ++p)
        if (!std::isalnum(static_cast<unsigned char>(*p)) && *p != '_') return false;
      return true;
    }
    case MRV_VALUE_TYPE_STRING:
    case MRV_VALUE_TYPE_FILENAME:
    case MRV_VALUE_TYPE_NODE: return true;
    default: return false;
  }
}

// Replaces on/off values and enumeration words with their table spelling, so that "HIGH" becomes
// "high" for opt_effort. It does not validate: text it cannot match comes back as the caller's own
// pointer, which is then only as long-lived as the caller's buffer. Use mrv_value_fits_variable to
// find out whether a value is acceptable.
const char* mrv_canonical_value(MRV_VARIABLE_TYPE_ENUM type, const char* value) {
  const MRV_VARIABLE_INFO& v = mrv_variable_info(type);
  if (v.value_type == MRV_VALUE_TYPE_BOOL) {
    if (gen_stricmp(value, "on") == 0) return "on";
    if (gen_stricmp(value, "off") == 0) return "off";
  } else if (v.value_type == MRV_VALUE_TYPE_ENUM_VALUE) {
    MRV_ENUM_VALUE_ENUM e = mrv_user_string_to_enum_type_enum(value);
    if (e != 0) return mrv_enum_value_to_string(e);
  }
  return value;
}
