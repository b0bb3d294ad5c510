// The filtered walk over the instance names below a start name: its children only, or all its
// descendants depth first. The engine stands on the first passing name once built; each
// find_next returns that name and moves on to the next passing one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "vyr_export.h"
#include "vyr_iname_map_sys.h"

class VYR_INSTANCE_NAME;
class ZRK_REGEXP;

class VYR_EXPORT VYR_SEARCH_ENGINE {
 public:
  // Bits of the search-options word.
  enum : uint32_t {
    PRE_SYNTHESIS_STAGE = 1u << 2,
    POST_FITTING_STAGE = 1u << 3,
    WITH_LOCATION = 1u << 4,
    WITHOUT_LOCATION = 1u << 5,
    INPUT_PINS = 1u << 6,
    OUTPUT_PINS = 1u << 7,
    BIDIRS = 1u << 8,
    REGISTERS = 1u << 9,
    COMBINATIONAL = 1u << 10,
    MEMORIES = 1u << 11,
    MEMORIES_2 = 1u << 12,
    USER_ORIGIN = 1u << 13,
    GENERATED_ORIGIN = 1u << 14,
    KEEP_GROUPS = 1u << 15,
    MACHINES = 1u << 16,
    TAPPABLE_ONLY = 1u << 17,
    HIERARCHY = 1u << 18,
    POST_SYNTHESIS_STAGE = 1u << 19,
    REGISTERED_INPUTS = 1u << 20,
    REGISTERED_OUTPUTS = 1u << 21,
    DROP_IP_CLOAKED = 1u << 22,
    DROP_GROUP_MEMBERS = 1u << 23,
    SOURCE_ORIGIN = 1u << 24,
    SETTINGS_FILE_NAMES = 1u << 25,
  };

  // The pattern is a regular expression over paths relative to the start; empty: no pattern.
  VYR_SEARCH_ENGINE(VYR_INSTANCE_NAME* root, const std::string& hpath, const std::string& pattern,
                    uint32_t options, bool recursive);
  ~VYR_SEARCH_ENGINE();
  // The engine owns its iterators and its compiled pattern.
  VYR_SEARCH_ENGINE(const VYR_SEARCH_ENGINE&) = delete;
  VYR_SEARCH_ENGINE& operator=(const VYR_SEARCH_ENGINE&) = delete;

  VYR_INSTANCE_NAME* find_next();
  VYR_INSTANCE_NAME* get_start_iname() const { return m_start; }
  bool name_passes_filters(const VYR_INSTANCE_NAME* name);

 private:
  bool check_node_type_filter(const VYR_INSTANCE_NAME* name) const;
  bool check_netlist_type_filter(const VYR_INSTANCE_NAME* name) const;
  bool check_has_options_filter(const VYR_INSTANCE_NAME* name) const;
  bool advance_to_next_child();
  bool advance_to_next_descendant();
  bool advance();
  bool is_at_end() const;
  VYR_INSTANCE_NAME* current() const;
  void step();
  void start_at_end();

  bool m_hierarchy = false;
  bool m_tappable_only = false;
  bool m_input_pins = false;
  bool m_output_pins = false;
  bool m_registers = false;
  bool m_registered_inputs = false;
  bool m_registered_outputs = false;
  bool m_with_location = false;
  bool m_without_location = false;
  bool m_recursive = false;
  bool m_drop_ip_cloaked = false;
  bool m_drop_groups = false;
  bool m_drop_group_members = false;
  bool m_settings_file_names = false;
  uint32_t m_options = 0;
  VYR_INSTANCE_NAME* m_start = nullptr;
  std::unique_ptr<VYR_NAME_ITERATOR> m_child_iter;
  VYR_NAME_ITERATOR m_child_end;
  std::unique_ptr<VYR_DESCENDANT_ITERATOR> m_desc_iter;
  uint32_t m_node_type_mask = 0;
  uint32_t m_origin_mask = 0;
  uint32_t m_netlist_type_mask = 0;
  std::unique_ptr<ZRK_REGEXP> m_regexp;
  std::string m_path_buffer;
};
