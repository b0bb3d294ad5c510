// The filtered walk over the instance-name tree.
#include "vyr_search_engine_sys.h"

#include "pyr_basics/pyr_basics.h"
#include "pyr_settings/pyr_settings.h"
#include "pyr_tmpl/zrk_regexp.h"
#include "vyr_assert.h"
#include "vyr_inst_name_sys.h"
#include "vyr_inst_schema_sys.h"
#include "vyr_location_sys.h"
#include "vyr_msgs_sys.h"
#include "vyr_src_comp_sys.h"

namespace {

// Walks the children or all descendants of a start name and yields those that pass every filter.
// The constructor turns the option bits into flags and masks, finds the start, creates one of two
// iterators and moves it to the first match. From then on the iterator rests either on a match or
// at the end, which find_next() keeps true by moving to the following match before it returns.
// name_passes_filters() combines the node type, netlist stage, location, origin and pattern tests.
// An engine left without an iterator counts as being at its end.
typedef VYR_INSTANCE_NAME_FLAG F;

// Read once per process, without a lock.
bool show_wux() {
  static const bool on = cfg_is_on("vyr_show_wux", false);
  return on;
}

// A name without a schema or source component, or with a primitive as component, is not a hub.
bool is_debug_hub_instance(const VYR_INSTANCE_NAME* name) {
  const VYR_INSTANCE_SCHEMA* schema = name->get_schema();
  const VYR_SOURCE_COMPONENT* component = schema ? schema->get_source_component() : nullptr;
  if (!component || component->is_primitive()) return false;
  const char* text = component->get_component_name().c_str();
  return gen_stricmp(text, "wux_hub") == 0 || gen_stricmp(text, "wux_probewatch") == 0;
}

// True if the two words share a bit: 6 and 3 share 2, while 4 and 3 share none. A zero on either
// side gives false, so an empty mask lets nothing through.
bool has(uint32_t word, uint32_t bits) { return (word & bits) != 0; }

// USER_ENTERED, none of the netlist and node-kind flags, not a macrofunction.
bool is_settings_file_only(const VYR_INSTANCE_NAME* name, uint32_t flags) {
  const uint32_t excluded = F::INPUT | F::OUTPUT | F::BIDIR | F::MEMORY | F::REG | F::COMB |
                            F::MACHINE | F::BURIED | F::LCELL | F::PTERM | F::PRE_SYNTHESIS |
                            F::POST_SYNTHESIS | F::POST_FITTING;
  return has(flags, F::USER_ENTERED) && !has(flags, excluded) && !name->is_macrofunction();
}

bool has_location(const VYR_INSTANCE_NAME* name) {
  return VYR_LOCATION_OPTION::get_option(name) != nullptr;
}

}  // namespace

VYR_SEARCH_ENGINE::VYR_SEARCH_ENGINE(VYR_INSTANCE_NAME* root, const std::string& hpath,
                                     const std::string& pattern, uint32_t options, bool recursive)
    : m_options(options) {
  m_hierarchy = has(options, HIERARCHY);
  m_tappable_only = has(options, TAPPABLE_ONLY);
  m_input_pins = has(options, INPUT_PINS);
  m_output_pins = has(options, OUTPUT_PINS);
  m_registers = has(options, REGISTERS);
  m_registered_inputs = has(options, REGISTERED_INPUTS);
  m_registered_outputs = has(options, REGISTERED_OUTPUTS);
  m_with_location = has(options, WITH_LOCATION);
  m_without_location = has(options, WITHOUT_LOCATION);
  m_recursive = recursive;
  m_drop_ip_cloaked = has(options, DROP_IP_CLOAKED);
  // Inverted on purpose of the option: groups are dropped unless KEEP_GROUPS asks for them.
  m_drop_groups = !has(options, KEEP_GROUPS);
  m_drop_group_members = has(options, DROP_GROUP_MEMBERS);
  m_settings_file_names = has(options, SETTINGS_FILE_NAMES);

  // Only kinds decided by a single flag go into this mask. Pins and registers depend on
  // combinations of flags and are tested one by one in check_node_type_filter().
  if (has(options, BIDIRS)) m_node_type_mask |= F::BIDIR;
  if (has(options, COMBINATIONAL)) m_node_type_mask |= F::COMB;
  if (has(options, MEMORIES | MEMORIES_2)) m_node_type_mask |= F::MEMORY;
  if (has(options, MACHINES)) m_node_type_mask |= F::MACHINE;
  if (has(options, USER_ORIGIN))
    m_origin_mask |= F::USER_ENTERED | F::COMPILER_DISCOVERED | F::FROM_SOURCE;
  if (has(options, GENERATED_ORIGIN)) m_origin_mask |= F::COMPILER_GENERATED;
  if (has(options, SOURCE_ORIGIN)) m_origin_mask |= F::FROM_SOURCE;
  if (has(options, SETTINGS_FILE_NAMES)) m_origin_mask |= F::USER_ENTERED;
  if (has(options, PRE_SYNTHESIS_STAGE)) m_netlist_type_mask |= F::PRE_SYNTHESIS;
  if (has(options, POST_FITTING_STAGE)) m_netlist_type_mask |= F::POST_FITTING;
  if (has(options, POST_SYNTHESIS_STAGE)) m_netlist_type_mask |= F::POST_SYNTHESIS;

  const bool hide_hub = m_tappable_only && !show_wux();

  // A path that is not found ends the walk at once, whereas an empty path falls back to the root.
  // A null root leaves no start and so yields nothing.
  m_start = root ? root->find_in_descendants(hpath, false) : nullptr;
  if (!m_start) {
    m_start = root;
    if (!hpath.empty()) {
      vyr_debug_msg("Warning: hpath can't be found under the tree: %s 0x%lx", hpath.c_str(),
                    static_cast<unsigned long>(reinterpret_cast<uintptr_t>(root)));
      return;  // at its end: the walk yields nothing
    }
  }
  if (!m_start) return;

  // Climbs from the start to its ancestor directly below the root: for a start c under root, a, b
  // it tests a. A start anywhere inside a hub therefore yields nothing.
  if (hide_hub && m_start != root) {
    const VYR_INSTANCE_NAME* top = m_start;
    while (top->get_parent() && top->get_parent() != root) top = top->get_parent();
    if (is_debug_hub_instance(top)) return;
  }

  if (m_recursive) {
    // The second argument is set only for a walk from the root, as a deeper start has had its hub
    // test above.
    m_desc_iter.reset(new VYR_DESCENDANT_ITERATOR(m_start, hide_hub && m_start == root));
  } else {
    m_child_iter.reset(new VYR_NAME_ITERATOR(m_start->begin_child()));
    m_child_end = m_start->end_child();
  }
  // Must exist before advance(), which already applies the pattern to the first names. Without a
  // pattern the pointer stays null and every path is accepted.
  if (!pattern.empty()) m_regexp.reset(new ZRK_REGEXP(pattern.c_str(), true));
  advance();
}

VYR_SEARCH_ENGINE::~VYR_SEARCH_ENGINE() = default;

bool VYR_SEARCH_ENGINE::is_at_end() const {
  // A default-constructed descendant iterator serves as the end mark.
  if (m_desc_iter) return *m_desc_iter == VYR_DESCENDANT_ITERATOR();
  if (m_child_iter) return *m_child_iter == m_child_end;
  return true;
}

// Call only when is_at_end() is false: with neither iterator set, the child iterator used here is
// null.
VYR_INSTANCE_NAME* VYR_SEARCH_ENGINE::current() const {
  if (m_desc_iter) return **m_desc_iter;
  VYR_ASSERT_TEXT(m_child_iter->get_name_service(), "m_name_service");
  return **m_child_iter;
}

void VYR_SEARCH_ENGINE::step() {
  if (m_desc_iter)
    ++*m_desc_iter;
  else if (m_child_iter)
    ++*m_child_iter;
}

// Does not move when the current name already passes, so a caller that wants the next match has to
// step() first.
bool VYR_SEARCH_ENGINE::advance_to_next_child() {
  while (*m_child_iter != m_child_end) {
    if (name_passes_filters(current())) return true;
    ++*m_child_iter;
  }
  return false;
}

bool VYR_SEARCH_ENGINE::advance_to_next_descendant() {
  const VYR_DESCENDANT_ITERATOR end;
  while (*m_desc_iter != end) {
    if (name_passes_filters(**m_desc_iter)) return true;
    ++*m_desc_iter;
  }
  return false;
}

bool VYR_SEARCH_ENGINE::advance() {
  if (m_desc_iter) return advance_to_next_descendant();
  if (m_child_iter) return advance_to_next_child();
  return false;
}

// The name is taken before step(); without that step, advance() would stop at the same name
// forever.
VYR_INSTANCE_NAME* VYR_SEARCH_ENGINE::find_next() {
  if (is_at_end()) return nullptr;
  VYR_INSTANCE_NAME* name = current();
  step();
  advance();
  return name;
}

// One matching kind is enough. A name with both REG and INPUT counts as a registered input, not as
// a plain register or input pin; one with REG, INPUT and OUTPUT answers to both registered
// options.
bool VYR_SEARCH_ENGINE::check_node_type_filter(const VYR_INSTANCE_NAME* name) const {
  const uint32_t flags = name->get_flag().m_flag;
  const bool reg = has(flags, F::REG), in = has(flags, F::INPUT), out = has(flags, F::OUTPUT);
  if (m_hierarchy && name->is_macrofunction()) return true;
  if (m_registers && reg && !in && !out) return true;
  if (m_input_pins && in && !reg) return true;
  if (m_output_pins && out && !reg) return true;
  if (m_registered_inputs && in && reg) return true;
  if (m_registered_outputs && out && reg) return true;
  if (has(m_node_type_mask, flags)) return true;
  return m_settings_file_names && is_settings_file_only(name, flags);
}

// A user-entered name with no stage flag at all also passes when settings file names are wanted,
// since no stage mask could match it.
bool VYR_SEARCH_ENGINE::check_netlist_type_filter(const VYR_INSTANCE_NAME* name) const {
  const uint32_t flags = name->get_flag().m_flag;
  if (has(flags, m_netlist_type_mask)) return true;
  return m_settings_file_names && has(flags, F::USER_ENTERED) &&
         !has(flags, F::PRE_SYNTHESIS | F::POST_SYNTHESIS | F::POST_FITTING);
}

// At least one of the two location options must be set, or no name passes.
bool VYR_SEARCH_ENGINE::check_has_options_filter(const VYR_INSTANCE_NAME* name) const {
  if (!m_with_location && !m_without_location) return false;
  if (m_with_location && m_without_location) return true;  // either answer passes
  bool located = has_location(name);
  // A group without a location of its own counts as located when every member has one. With two of
  // three members located it counts as unlocated, and so it does when get_members() gives false.
  if (!located && has(name->get_flag().m_flag, F::GROUP)) {
    VYR_INAME_VEC members;
    if (name->get_members(&members)) {
      located = true;
      for (const VYR_INSTANCE_NAME* member : members) {
        if (!has_location(member)) {
          located = false;
          break;
        }
      }
    }
  }
  return located ? m_with_location : m_without_location;
}

bool VYR_SEARCH_ENGINE::name_passes_filters(const VYR_INSTANCE_NAME* name) {
  if (!name) return false;
  const uint32_t flags = name->get_flag().m_flag;
  if (m_drop_ip_cloaked && has(flags, F::IP_CLOAKED)) return false;
  if (m_drop_groups && has(flags, F::GROUP)) return false;
  // A name without any flag is refused here, whatever the options say.
  if (flags == 0) return false;
  if (m_drop_group_members && name->get_m_group()) return false;
  if (!check_node_type_filter(name)) return false;
  if (!check_netlist_type_filter(name)) return false;
  if (!check_has_options_filter(name)) return false;
  if (!has(flags, m_origin_mask)) return false;
  if (m_tappable_only && !has(flags, F::WUX_TAPPABLE)) return false;
  // The pattern comes last, so a path is built only for names that passed all the other tests.
  if (!m_regexp) return true;
  name->get_hierarchy_path(m_start, &m_path_buffer, false, VYR_HPATH_FORMAT_DEFAULT);
  // The match must cover the whole path: for a path of 10 characters, a match of 4 is refused.
  return m_regexp->match(m_path_buffer.c_str(), 0, m_path_buffer.size()) ==
         int(m_path_buffer.size());
}
