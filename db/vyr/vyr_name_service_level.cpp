// Name services: one level of a path with entity and library, with the groups and bus
// members that a vector or range level needs.
#include <cstdint>
#include <string>

#include "pyr_basics/pyr_basics.h"
#include "pyr_heap/pyr_heap.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_assert.h"
#include "vyr_hpath_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_src_comp_sys.h"

namespace {

int64_t level_number(const VYR_STRING& text) { return gen_atoi(text.c_str()); }

// The members a range level makes from dimension k down: the product of |l - r| + 1, held
// at limit + 1 once it passes the limit.
uint64_t range_member_count(const VYR_HLEVEL* level, size_t k, uint64_t limit) {
  uint64_t total = 1;
  for (size_t dim = 0; dim <= k; ++dim) {
    int64_t l = level_number(level->get_left_range(dim));
    int64_t r = level_number(level->get_right_range(dim));
    uint64_t count = uint64_t(l > r ? l - r : r - l) + 1;
    total = total > limit / count ? limit + 1 : total * count;
  }
  return total;
}

// Makes the bus members of dimension k (and, for a range, the dimensions below it).
void make_bus_members(VYR_INSTANCE_NAME* bus, const VYR_HLEVEL* level, size_t k) {
  VYR_ASSERT_TEXT(bus, "bus_iname");
  VYR_ASSERT_TEXT(level, "level");
  if (level->is_vector()) {
    VYR_ASSERT_TEXT(k < level->get_dimension(), "dim < level->get_dimension()");
    VYR_INSTANCE_NAME* current = bus;
    for (size_t i = k + 1; i-- > 0;) {
      current = current->get_member(int(level_number(level->get_index(i))));
      VYR_ASSERT_TEXT(current, "member_iname");
    }
    return;
  }
  VYR_ASSERT_TEXT(k < level->get_range_dimension(), "dim < level->get_range_dimension()");
  int64_t l = level_number(level->get_left_range(k));
  int64_t r = level_number(level->get_right_range(k));
  int64_t step = l <= r ? 1 : -1;
  for (int64_t index = l;; index += step) {
    VYR_INSTANCE_NAME* member = bus->get_member(int(index));
    VYR_ASSERT_TEXT(member, "member_iname");
    if (k > 0) make_bus_members(member, level, k - 1);
    if (index == r) break;
  }
}

// The element a vector level names below its bus; the bus itself for a range level.
VYR_INSTANCE_NAME* level_result(VYR_INSTANCE_NAME* bus, const VYR_HLEVEL* level) {
  if (!level->is_vector()) return bus;
  VYR_INSTANCE_NAME* current = bus;
  for (size_t i = level->get_dimension(); current && i-- > 0;)
    current = current->get_member(int(level_number(level->get_index(i))));
  return current;
}

// Gives the name's schema the component; false for a schema that cannot take one.
bool rebind(VYR_INSTANCE_NAME* name, VYR_SOURCE_COMPONENT* component) {
  VYR_ASSERT_TEXT(name, "iname");
  VYR_ASSERT_TEXT(component, "comp");
  VYR_INSTANCE_SCHEMA* schema = name->get_schema();
  VYR_ASSERT_TEXT(schema, "iname->get_schema()");
  if (VYR_COMP_INSTANCE_SCHEMA* comp = schema->dynamic_cast_to_VYR_COMP_INSTANCE_SCHEMA()) {
    comp->set_source_component(component);
    return true;
  }
  VYR_GROUP_INSTANCE_SCHEMA* group = schema->dynamic_cast_to_VYR_GROUP_INSTANCE_SCHEMA();
  if (group && (group->get_flag() & VYR_INSTANCE_SCHEMA::PORT_TYPE) == 0) {
    group->set_source_component(component);
    return true;
  }
  return false;
}

bool has_children(const VYR_INSTANCE_NAME* name) {
  if (name->is_group()) return false;
  const VYR_MAP_OF_INSTANCE_NAME* children = name->get_m_children();
  return children && children->begin() != children->end();
}

}  // namespace

// Makes an existing name a group of one or two dimensions.
static bool make_group(VYR_NAME_SERVICE* service, VYR_INSTANCE_NAME* name, uint32_t dims,
                       const VYR_HLEVEL* level, VYR_SOURCE_COMPONENT* component) {
  VYR_ASSERT_TEXT(dims == 1 || dims == 2, "dims == 1 || dims == 2");
  VYR_ASSERT_TEXT(name, "iname");
  VYR_ASSERT_TEXT(level, "level");
  VYR_INSTANCE_SCHEMA* schema = name->get_schema();
  if (!schema || has_children(name)) return false;
  if (VYR_GROUP_INSTANCE_SCHEMA* group = schema->dynamic_cast_to_VYR_GROUP_INSTANCE_SCHEMA()) {
    switch (group->get_type()) {
      case VYR_GROUP_INSTANCE_SCHEMA::GROUP_TYPE_UNKNOWN:
        group->set_type(dims == 1 ? VYR_GROUP_INSTANCE_SCHEMA::GROUP_OF_COMPONENTS
                                  : VYR_GROUP_INSTANCE_SCHEMA::GROUP2_OF_COMPONENTS);
        break;
      case VYR_GROUP_INSTANCE_SCHEMA::GROUP_OF_COMPONENTS:
        if (dims == 2) {
          group->set_type(VYR_GROUP_INSTANCE_SCHEMA::GROUP2_OF_COMPONENTS);
          VYR_INAME_VEC members;
          name->get_members(&members);
          for (VYR_INSTANCE_NAME* member : members)
            if (!make_group(service, member, 1, level, component)) return false;
        }
        break;
      case VYR_GROUP_INSTANCE_SCHEMA::GROUP2_OF_COMPONENTS: break;
      default: VYR_INTERNAL_ERROR("Unknown group inst schema type");
    }
  } else if (schema->dynamic_cast_to_VYR_COMP_INSTANCE_SCHEMA()) {
    std::string unit;
    name->get_unit_name_str(&unit);
    name->set_schema(service->create_group_instance_schema(unit, dims, component, nullptr));
  } else {
    return false;
  }
  make_bus_members(name, level, dims - 1);
  return rebind(name, component);
}

VYR_INSTANCE_NAME* VYR_AP_INST_NAME_SERVICE::create_instance_name(const std::string& level_text,
                                                                  const std::string& entity,
                                                                  const std::string& library,
                                                                  VYR_INSTANCE_NAME* parent) {
  // The objects of one level are counted once, when the call ends.
  MEM_COUNT_BATCH counting;
  VYR_SOURCE_COMPONENT* component = find_source_component(entity, library);
  if (!component) component = create_source_component(entity, library);

  // One parse buffer per thread, re-parsed in place.
  thread_local VYR_HPATH path("");
  path.set_hpath(level_text, VYR_HLEVEL::UNKNOWN_LANGUAGE);
  if (!path.is_valid() || path.get_levels() != 1) return nullptr;
  const VYR_HLEVEL* level = path.get_hlevel(0);

  if (parent) {
    if (VYR_INSTANCE_NAME* existing = parent->find_in_children(std::string_view(level_text))) {
      const VYR_INSTANCE_SCHEMA* schema = existing->get_schema();
      if (schema ? schema->get_source_component() == component : component == nullptr)
        return existing;
      return rebind(existing, component) ? existing : nullptr;
    }
  }
  if (level->is_scalar()) {
    VYR_INSTANCE_SCHEMA* schema =
        create_component_instance_schema(level_text, component, nullptr, nullptr);
    return create_instance_name(INAME_NORMAL, schema, VYR_INSTANCE_NAME_FLAG(), parent, 0);
  }

  VYR_ASSERT_TEXT(level->is_vector() || level->is_slice(),
                  "level->is_vector() || level->is_slice()");
  uint64_t dims = level->is_vector() ? level->get_dimension() : level->get_range_dimension();
  if (level->is_slice()) {
    // Every member takes an id: a range the name vector cannot number makes nothing.
    uint64_t room = UINT32_MAX - uint64_t(m_ap_inst ? m_ap_inst->get_name_vector()->size() : 0);
    if (range_member_count(level, size_t(dims - 1), room) > room) return nullptr;
  }
  const std::string base(level->get_instance().c_str());
  VYR_INSTANCE_NAME* bus = parent ? parent->find_in_children(std::string_view(base)) : nullptr;
  if (bus) {
    VYR_ASSERT_TEXT(dims <= UINT32_MAX, "x <= UINT_MAX");
    if (!make_group(this, bus, uint32_t(dims), level, component)) return nullptr;
  } else {
    VYR_ASSERT_TEXT(dims < 2147483648u, "x <= INT_MAX");
    VYR_INSTANCE_SCHEMA* schema =
        create_group_instance_schema(base, uint32_t(dims), component, nullptr);
    bus = create_instance_name(INAME_NORMAL, schema, VYR_INSTANCE_NAME_FLAG(), parent, 0);
    if (!bus) return nullptr;
    make_bus_members(bus, level, size_t(dims - 1));
  }
  return level_result(bus, level);
}
