// The compile-instance assignment maker: finds the section of one imported assignment (a
// clock, the chip, a section of a source component or of the instance, created when
// missing) and updates the equal assignment there or creates one.

#include <string>

#include "vyr_action_point_sys.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_asgn_sys.h"
#include "vyr_asgn_writer_sys.h"
#include "vyr_assert.h"
#include "vyr_clock_sys.h"
#include "vyr_inst_name_sys.h"
#include "vyr_section_sys.h"
#include "vyr_src_comp_sys.h"

namespace {
// Stands in for MRV_VARIABLE_TYPE_NONE, so an assignment that comes without a type can still be
// looked up and created by type.
const MRV_VARIABLE_TYPE_ENUM k_freeform_type = static_cast<MRV_VARIABLE_TYPE_ENUM>(303);
// Assignments that agree in type, target and source still count as different when one of these
// arguments differs.
const MRV_ARGUMENT_TYPE_ENUM k_compared_arguments[] = {MRV_ARGUMENT_TYPE_RISE,
                                                       MRV_ARGUMENT_TYPE_FALL,
                                                       MRV_ARGUMENT_TYPE_LIBRARY};
// Constructing or assigning a std::string from a null pointer is undefined, so the getters'
// results pass through here first.
const char* text_or_empty(const char* s) { return s ? s : ""; }
}  // namespace

// Holds the state of one import in its members: make() resets them, loads the assignment, finds
// the section and then updates or creates there. The steps pass little to each other directly, so
// their order matters, and two calls must not overlap on one object.
class VYR_CAP_ASSIGNMENT_MAKER::IMPL {
 public:
  VYR_MEM_OPERATORS
  explicit IMPL(VYR_CMP_ACTION_PT_INSTANCE* cap_inst) : m_cap_inst(cap_inst) {}

  VYR_ASSIGNMENT* make(const MRV_ASSIGNMENT* asgn) {
    // Null is returned for more than bad input: also for source-file types, for assignments
    // without a section and after a chip part has been set. A caller cannot read it as a failure.
    if (asgn == nullptr ||
        mrv_test_variable_trait_of(asgn->get_type(), MRV_VARIABLE_TRAIT_TYPE_PROJECT_SOURCE_FILE))
      return nullptr;
    // Needed because load() fills the parameter and the library only for some assignments; without
    // the reset the values of the previous import would remain.
    reset();
    load(asgn);
    VYR_SECTION* section = find_target_section();
    if (section == nullptr) return nullptr;
    if (m_section_type == MRV_SECTION_TYPE_CHIP) return make_chip_assignment();
    return update(section);
  }

 private:
  void reset() {
    m_mrv_assignment = nullptr;
    m_type = MRV_VARIABLE_TYPE_NONE;
    m_section_type = MRV_SECTION_TYPE_NONE;
    m_node_target = false;
    m_parameter.clear();
    m_value.clear();
    m_target.clear();
    m_source.clear();
    m_entity.clear();
    m_library.clear();
    m_section_id.clear();
  }

  void load(const MRV_ASSIGNMENT* asgn) {
    m_mrv_assignment = asgn;
    const MRV_VARIABLE_TYPE_ENUM given = asgn->get_type();
    m_type = given == MRV_VARIABLE_TYPE_NONE ? k_freeform_type : given;
    // Only untyped and parameter assignments carry a name of their own, which must not be empty.
    // For the other types m_parameter stays empty.
    if (given == MRV_VARIABLE_TYPE_NONE || VYR_ASSIGNMENT::type_is_parameter(given)) {
      VYR_ASSERT(asgn->get_variable_string() != nullptr && *asgn->get_variable_string() != 0);
      m_parameter = asgn->get_variable_string();
    }
    m_value = text_or_empty(asgn->get_unmodified_value(false));
    m_target = text_or_empty(asgn->get_target());
    m_source = text_or_empty(asgn->get_source());
    m_entity = text_or_empty(asgn->get_entity_name());
    m_section_id = text_or_empty(asgn->get_section_identifier());
    if (asgn->does_argument_exist(MRV_ARGUMENT_TYPE_LIBRARY))
      m_library = text_or_empty(asgn->get_argument_value(MRV_ARGUMENT_TYPE_LIBRARY));
    // Kept for find_equal_assignment, where it makes the value part of the comparison.
    m_node_target = asgn->test_target_type_of(MRV_FILE_CATEGORY_TARGET_TYPE_ALWAYS_NEW);
  }

  // The instance's subsection of the type with exactly the given identifier, else a new one.
  VYR_SECTION* instance_subsection(const std::string& id) {
    if (!id.empty()) return m_cap_inst->create_subsection(m_section_type, id.c_str());
    // Without an identifier the exact empty name is looked up first, so repeated imports share one
    // section. Only when it is missing is a section made, in the existing collection of the type
    // or in a new one.
    if (VYR_SECTION* found = m_cap_inst->find_section(m_section_type, "")) return found;
    auto it = m_cap_inst->find_sections(m_section_type);
    VYR_SECTION_COL* col =
        it != m_cap_inst->end_sections() ? *it : m_cap_inst->create_sections(m_section_type);
    VYR_SECTION* made = col->create_section("", m_cap_inst);
    made->set_parent(m_cap_inst);
    return made;
  }

  // The chip carries the name of the instance, so repeated calls during one import lead to the
  // same chip.
  VYR_CHIP* instance_chip() {
    const char* name = m_cap_inst->get_name().c_str();
    VYR_CHIP* chip = m_cap_inst->find_chip(name);
    return chip ? chip : m_cap_inst->create_chip(name, VYR_CHIP_USER_CREATED);
  }

  VYR_SECTION* find_target_section() {
    // The section type decides the place. Clocks and the chip are settled in the switch; the other
    // types go to a source component or to the instance, depending on entity, identifier and
    // target type.
    m_section_type = vyr_get_mrv_section_type(m_type, m_entity.c_str(), m_section_id.c_str(),
                                              m_source.c_str(), m_target.c_str(), m_value.c_str(),
                                              false);
    switch (m_section_type) {
      case MRV_SECTION_TYPE_NONE: return nullptr;
      case MRV_SECTION_TYPE_CLOCK: {
        // A clock is found by its identifier alone, so without one there is nowhere to put the
        // assignment and it is dropped.
        if (m_section_id.empty()) return nullptr;
        VYR_CLOCK_COL* clocks = m_cap_inst->get_clocks();
        auto it = clocks->find_clock(m_section_id);
        return it != clocks->end() ? *it : clocks->create_clock(m_section_id, m_cap_inst);
      }
      case MRV_SECTION_TYPE_CHIP: return instance_chip();
      default: break;
    }
    VYR_SOURCE_COMPONENT* src_comp = nullptr;
    if (!m_entity.empty()) {
      VYR_SOURCE_COMPONENT_COL_BODY* body = m_cap_inst->get_source_components()->get_body();
      src_comp = body->find(m_entity.c_str(), "", VYR_SOURCE_COMPONENT_COL_BODY::BOTH);
      if (src_comp == nullptr) {
        src_comp = body->create(m_entity.c_str(), "", VYR_SOURCE_COMPONENT::TYPE_IP, false);
        // Set only on a component created here; one that was found keeps its own setting.
        if (src_comp) src_comp->set_is_case_sensitive(false);
      }
    } else if (VYR_INSTANCE_NAME* root = m_cap_inst->get_rooted_at()) {
      src_comp = root->get_source_component();
    }
    // Fails when the component could not be created, or when no entity was named and the instance
    // has no root to take one from.
    VYR_ASSERT_TEXT(src_comp != nullptr, "src_comp");
    const bool entity_target = mrv_test_file_category_target_type(
        m_type, MRV_FILE_CATEGORY_TARGET_TYPE_ENTITY, !m_entity.empty(), !m_section_id.empty());
    if (!m_section_id.empty())
      return entity_target ? src_comp->create_subsection(m_section_type, m_section_id.c_str())
                           : instance_subsection(m_section_id);
    // Without an identifier two types go against the entity test: parameter defaults belong to the
    // instance even when the target is an entity, and entity parameters go to the component even
    // when it is not.
    if ((entity_target && m_section_type != MRV_SECTION_TYPE_PARAM_DEFAULTS) ||
        m_section_type == MRV_SECTION_TYPE_ENTITY_PARAMS)
      return src_comp->create_subsection(m_section_type, "");
    return instance_subsection(std::string());
  }

  bool matches(const VYR_ASSIGNMENT* candidate) const {
    std::string text;
    // The type is compared first because it needs no text. The one string is then the buffer for
    // each getter in turn, so every result must be compared before the next call.
    if (candidate->get_mrv_type() != m_type) return false;
    if (VYR_ASSIGNMENT::type_is_parameter(m_type) &&
        candidate->get_parameter_str(text) != m_parameter)
      return false;
    if (candidate->get_target_str(text) != m_target) return false;
    return candidate->get_source_str(text) == m_source;
  }

  // Each compared argument must be missing on both sides, or present on both with the same text.
  // If the import has a rise argument and the candidate has none, they differ; a null value counts
  // as empty text.
  bool arguments_match(const VYR_ASSIGNMENT* candidate) const {
    for (MRV_ARGUMENT_TYPE_ENUM argument : k_compared_arguments) {
      std::string text;
      const bool has = candidate->get_argument_value(argument, text);
      if (!m_mrv_assignment->does_argument_exist(argument)) {
        if (has) return false;
      } else if (!has || text != text_or_empty(m_mrv_assignment->get_argument_value(argument))) {
        return false;
      }
    }
    return true;
  }

  VYR_ASSIGNMENT* find_equal_assignment(VYR_SECTION* section) const {
    VYR_ASGN_LIST candidates;
    section->find_assignment(m_type, &candidates);
    for (VYR_ASSIGNMENT* candidate : candidates) {
      if (!matches(candidate) || !arguments_match(candidate)) continue;
      std::string value;
      // For such targets a different value means a different assignment. With "A" stored and "B"
      // imported, a second assignment is created; for other targets the stored one is returned and
      // update() changes its value to "B".
      if (m_node_target && candidate->get_value_str(value) != m_value) continue;
      return candidate;
    }
    return nullptr;
  }

  VYR_ASSIGNMENT* update(VYR_SECTION* section) {
    VYR_ASSIGNMENT* asgn = find_equal_assignment(section);
    if (asgn == nullptr) {
      VYR_CREATE_ASGN_INFO info;
      info.m_mrv_variable_type = m_type;
      // The info points at this object's members and does not copy them, so they must stay
      // unchanged until create_assignment returns.
      info.m_parameter_name = &m_parameter;
      info.m_value = &m_value;
      info.m_destination = &m_target;
      info.m_source = &m_source;
      info.m_always_create = true;
      info.m_create_option = true;
      asgn = section->create_assignment(&info);
      if (asgn == nullptr) return nullptr;
    } else {
      asgn->set_value(m_value);
    }
    // Done for a found assignment too, since only three arguments were compared and the others may
    // have changed.
    asgn->read_arguments_from_mrv(m_mrv_assignment);
    return asgn;
  }

  VYR_ASSIGNMENT* make_chip_assignment() {
    VYR_CHIP* chip = instance_chip();
    if (m_type == MRV_VARIABLE_TYPE_CHIP_PART) {
      // The part is a property of the chip and not kept as an assignment, so null is returned here
      // although the import succeeded.
      chip->set_device(m_value.c_str());
      return nullptr;
    }
    return update(chip);
  }

  // Borrowed from the caller and needed until the arguments have been read at the end of update().
  const MRV_ASSIGNMENT* m_mrv_assignment = nullptr;
  MRV_VARIABLE_TYPE_ENUM m_type = MRV_VARIABLE_TYPE_NONE;
  std::string m_parameter;
  MRV_SECTION_TYPE_ENUM m_section_type = MRV_SECTION_TYPE_NONE;
  std::string m_value, m_target, m_source, m_entity, m_library, m_section_id;
  bool m_node_target = false;
  VYR_CMP_ACTION_PT_INSTANCE* m_cap_inst;
};

VYR_CAP_ASSIGNMENT_MAKER::VYR_CAP_ASSIGNMENT_MAKER(VYR_CMP_ACTION_PT_INSTANCE* cap_inst)
    : m_impl(nullptr) {
  // Checked once here, since the later steps use the instance without testing it. The instance is
  // not owned and must outlive the maker.
  VYR_ASSERT_TEXT(cap_inst != nullptr, "m_cap_inst");
  m_impl = new IMPL(cap_inst);
}

VYR_CAP_ASSIGNMENT_MAKER::~VYR_CAP_ASSIGNMENT_MAKER() { delete m_impl; }

VYR_ASSIGNMENT* VYR_CAP_ASSIGNMENT_MAKER::make(const MRV_ASSIGNMENT* asgn) {
  return m_impl->make(asgn);
}
