// Timegroups of a compile instance (group names below the rooted-at name, made from the
// timegroup sections by mark and sweep) and the options of duplicated names.
#include <string>
#include <utility>
#include <vector>

#include "lodeasgn/lodeasgn.h"
#include "pyr_basics/pyr_basics.h"
#include "pyr_notes/pyr_msgs.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_assert.h"
#include "vyr_inst_name_sys.h"
#include "vyr_inst_schema_sys.h"
#include "vyr_msgs_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_options_sys.h"
#include "vyr_src_comp_sys.h"

namespace {

typedef VYR_INSTANCE_NAME_FLAG FLAG;

// USER_ENTERED | COMB | PRE_SYNTHESIS: timegroup names and the names their values create.
constexpr uint32_t kTimegroupNameFlags = FLAG::USER_ENTERED | FLAG::COMB | FLAG::PRE_SYNTHESIS;
// A name with one of these came from the design or a netlist stage.
constexpr uint32_t kDesignNameFlags = FLAG::FROM_SOURCE | FLAG::POST_FITTING |
                                      FLAG::POST_SYNTHESIS | FLAG::PRE_SYNTHESIS;

void post_and_delete(MSG_BASE* message) {
  msg_post(*message);
  delete message;
}

// The instance itself, then every subsection of its section collections, then every
// subsection of every source component's collections (with that component).
template <class FN>
void for_each_settings_section(VYR_CMP_ACTION_PT_INSTANCE* inst, FN&& fn) {
  fn(static_cast<VYR_SECTION*>(inst), static_cast<VYR_SOURCE_COMPONENT*>(nullptr));
  auto subsections = [&fn](VYR_SECTION* owner, VYR_SOURCE_COMPONENT* component) {
    for (auto col = owner->begin_sections(); col != owner->end_sections(); ++col) {
      VYR_ASSERT_TEXT(*col != nullptr, "sect_col != 0");
      for (VYR_SECTION* sub : **col) {
        VYR_ASSERT_TEXT(sub != nullptr, "sub_sect != 0");
        fn(sub, component);
      }
    }
  };
  subsections(inst, nullptr);
  VYR_SOURCE_COMPONENT_COL* comps = inst->get_source_components();
  if (!comps) return;
  for (auto it = comps->begin(); it != comps->end(); ++it) {
    VYR_SOURCE_COMPONENT* sc = *it;
    VYR_ASSERT_TEXT(sc != nullptr, "sc != 0");
    subsections(sc, sc);
  }
}

// The instance's component collection, else the one of the rooted-at name's service.
VYR_SOURCE_COMPONENT_COL* components_of(VYR_CMP_ACTION_PT_INSTANCE* inst,
                                        VYR_INSTANCE_NAME* rooted) {
  if (VYR_SOURCE_COMPONENT_COL* col = inst->get_source_components()) return col;
  VYR_NAME_SERVICE* service = rooted->get_name_service();
  return service ? service->get_components() : nullptr;
}

// The component with the empty name, kept in the collection body.
VYR_SOURCE_COMPONENT* undefined_primitive(VYR_SOURCE_COMPONENT_COL* col) {
  VYR_ASSERT_TEXT(col != nullptr && col->get_body() != nullptr, "sc != 0");
  VYR_SOURCE_COMPONENT_COL_BODY* body = col->get_body();
  if (!body->m_undefined_primitive) {
    VYR_SOURCE_COMPONENT* comp =
        body->find("", "", VYR_SOURCE_COMPONENT_COL_BODY::CASE_INSENSITIVE);
    if (!comp) comp = body->create("", VYR_SOURCE_COMPONENT::TYPE_PRIMITIVE, false);
    body->m_undefined_primitive = comp;
  }
  VYR_ASSERT_TEXT(body->m_undefined_primitive != nullptr, "sc != 0");
  return body->m_undefined_primitive;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Timegroups

bool VYR_CMP_ACTION_PT_INSTANCE::process_timegroups() {
  std::vector<uint32_t> groups_before;
  clear_timegroup_visited_flag(&groups_before);

  VYR_SECTION_COL* tgc = nullptr;
  for (auto col = begin_sections(); col != end_sections(); ++col) {
    VYR_ASSERT_TEXT(*col != nullptr, "tgc != 0");
    if ((*col)->get_type() == MRV_SECTION_TYPE_TIMEGROUP) {
      tgc = *col;
      break;
    }
  }
  if (tgc) {
    std::vector<std::pair<VYR_SECTION*, VYR_GROUP_INSTANCE_NAME*>> marked;
    for (VYR_SECTION* section : *tgc) {
      VYR_ASSERT_TEXT(section != nullptr, "sub_sect != 0");
      vyr_debug_msg("Phase 1 processing timegroup: %s", section->get_name().c_str());
      VYR_GROUP_INSTANCE_NAME* group = nullptr;
      if (create_timegroup_iname(section, &group))
        marked.emplace_back(section, group);
      else
        post_and_delete(vyr_msg_illegal_group_name(section->get_name().c_str()));
    }
    for (const auto& entry : marked) {
      VYR_SECTION* section = entry.first;
      vyr_debug_msg("Phase 2 processing timegroup: %s", section->get_name().c_str());
      for (auto it = section->begin_assignment(); it != section->end_assignment(); ++it)
        process_timegroup_asgn(entry.second, section, *it, kTimegroupNameFlags);
    }
  }
  bool removed = sweep_timegroups(groups_before);
  mv_options_to_timegroups();
  if (removed) VYR_NAME_MGR::garbage_collect(this);
  return true;
}

void VYR_CMP_ACTION_PT_INSTANCE::clear_timegroup_visited_flag(std::vector<uint32_t>* ids) {
  ids->clear();
  VYR_INSTANCE_NAME* rooted = get_rooted_at();
  VYR_ASSERT_TEXT(rooted != nullptr, "m_name_service");
  for (auto it = rooted->begin_child(); it != rooted->end_child(); ++it) {
    VYR_INSTANCE_NAME* child = *it;
    if (!child || !child->is_group()) continue;
    child->get_flag().clear_flag(FLAG::VISITED);
    ids->push_back(child->get_name_id());
  }
}

bool VYR_CMP_ACTION_PT_INSTANCE::create_timegroup_iname(VYR_SECTION* section,
                                                        VYR_GROUP_INSTANCE_NAME** group) {
  VYR_INSTANCE_NAME* rooted = get_rooted_at();
  VYR_ASSERT_TEXT(rooted != nullptr, "m_name_service");
  const std::string& name = section->get_name();
  VYR_INSTANCE_NAME* child = rooted->find_in_children(std::string_view(name));
  VYR_SOURCE_COMPONENT* primitive = undefined_primitive(components_of(this, rooted));
  VYR_GROUP_INSTANCE_NAME* result = nullptr;
  if (!child) {
    VYR_COMP_INSTANCE_SCHEMA* schema =
        VYR_NAME_MGR::create_comp_inst_schema(name, nullptr, primitive, nullptr);
    result = static_cast<VYR_GROUP_INSTANCE_NAME*>(
        VYR_NAME_MGR::create_group_iname(nullptr, rooted, schema, kTimegroupNameFlags));
  } else if (child->is_group()) {
    result = static_cast<VYR_GROUP_INSTANCE_NAME*>(child);
  } else {
    FLAG flags = child->get_flag();
    bool settings_only = (flags.m_flag & FLAG::USER_ENTERED) != 0 &&
                         (flags.m_flag & kDesignNameFlags) == 0;
    if (settings_only &&
        VYR_NAME_MGR::recreate_as_group_iname(nullptr, child, kTimegroupNameFlags, &result)) {
      vyr_debug_msg("Recreated timegroup %s", name.c_str());
    } else {
      vyr_debug_msg("Encounter name collision. Timegroup is ignored %s", name.c_str());
      return false;
    }
  }
  VYR_ASSERT_TEXT(result != nullptr, "group != 0");
  result->get_flag().set_flag(FLAG::VISITED);
  result->clear_members();
  result->clear_excludes();
  *group = result;
  return true;
}

bool VYR_CMP_ACTION_PT_INSTANCE::process_timegroup_asgn(VYR_GROUP_INSTANCE_NAME* group,
                                                        VYR_SECTION* section, VYR_ASSIGNMENT* asgn,
                                                        VYR_INSTANCE_NAME_FLAG flags) {
  VYR_ASSERT_TEXT(asgn != nullptr, "asgn != 0");
  MRV_VARIABLE_TYPE_ENUM type = asgn->get_mrv_type();
  if (type != MRV_VARIABLE_TYPE_TGROUP_MEMBER && type != MRV_VARIABLE_TYPE_TGROUP_EXCLUDE)
    VYR_INTERNAL_ERROR("Unexpected asgn type found in timegroup.");
  std::string value;
  asgn->get_value_str(value);
  const char* group_name = section->get_name().c_str();
  auto refuse = [&]() {
    post_and_delete(
        vyr_msg_ignored_asgn_invalid_node_name(mrv_variable_type_to_string(type), value.c_str()));
    vyr_debug_msg("group %s has illegal member %s", group_name, value.c_str());
  };

  VYR_INSTANCE_NAME* rooted = get_rooted_at();
  VYR_ASSERT_TEXT(rooted != nullptr, "m_name_service");
  VYR_INAME_VEC names;
  VYR_INSTANCE_NAME* leaf = value.empty() ? nullptr : rooted->find_in_descendants(value, false);
  bool ok = leaf != nullptr;
  if (!ok && !value.empty()) {
    VYR_CREATE_NAME_INFO info;
    info.init(components_of(this, rooted), rooted, &value, flags, 0, true);
    ok = VYR_INSTANCE_NAME::create_name(&info, &leaf, &names);
  }
  if (!ok) {
    refuse();
    return true;
  }
  if (leaf) {
    leaf->get_flag().set_flag(FLAG::USER_ENTERED);
    names.push_back(leaf);
  }
  for (VYR_INSTANCE_NAME* member : names) {
    if (member == group) {
      refuse();
      continue;
    }
    member->get_flag().set_flag(FLAG::USER_ENTERED);
    if (type == MRV_VARIABLE_TYPE_TGROUP_MEMBER) {
      vyr_debug_msg("group %s adds member %s", group_name, value.c_str());
      group->add_member(member);
    } else {
      group->add_exclude(member);
      vyr_debug_msg("group %s adds exclude %s", group_name, value.c_str());
    }
  }
  return true;
}

bool VYR_CMP_ACTION_PT_INSTANCE::sweep_timegroups(const std::vector<uint32_t>& ids) {
  VYR_NAME_SERVICE* service = get_name_service();
  VYR_ASSERT_TEXT(service != nullptr, "m_name_service");
  bool removed = false;
  for (uint32_t id : ids) {
    VYR_INSTANCE_NAME* name = service->get_instance_name(id);
    if (!name || name->get_flag().test_flag(FLAG::VISITED)) continue;
    if (VYR_INSTANCE_NAME* parent = name->get_parent()) parent->remove_child(name);
    service->mark_for_garbage_collection(id);
    removed = true;
  }
  return removed;
}

void VYR_CMP_ACTION_PT_INSTANCE::mv_options_to_timegroups() {
  for_each_settings_section(this, [this](VYR_SECTION* section, VYR_SOURCE_COMPONENT*) {
    mv_options_to_timegroups_helper(section);
  });
}

// The option leaves its old source's list for the group's: changing only the source pointer
// would leave the old source holding it and the group unaware of it.
void VYR_CMP_ACTION_PT_INSTANCE::mv_options_to_timegroups_helper(VYR_SECTION* section) {
  VYR_INSTANCE_NAME* rooted = get_rooted_at();
  VYR_ASSERT_TEXT(rooted != nullptr, "m_name_service");
  std::string source;
  VYR_OPTION_LIST options;
  for (auto it = section->begin_assignment(); it != section->end_assignment(); ++it) {
    VYR_ASSIGNMENT* asgn = *it;
    VYR_ASSERT_TEXT(asgn != nullptr, "asgn != 0");
    asgn->get_source_str(source);
    if (source.empty()) continue;
    VYR_INSTANCE_NAME* group = rooted->find_in_children(std::string_view(source));
    if (!group || !group->is_group()) continue;
    options.assign(asgn->begin_generated_option(), asgn->end_generated_option());
    for (VYR_OPTION* option : options) {
      VYR_ASSERT_TEXT(option != nullptr, "opt != 0");
      if (option->get_source() != group) group->adopt_source_option(option);
    }
  }
}

// ---------------------------------------------------------------------------------------
// Options of duplicated names

void VYR_CMP_ACTION_PT_INSTANCE::mk_options_for_duplicated_names(const DUPLICATE_TARGET_MAP&,
                                                                 VYR_OPTION_LIST*) {
  VYR_INTERNAL_ERROR("not built yet");
}
