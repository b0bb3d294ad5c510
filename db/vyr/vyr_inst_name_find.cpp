// Lookups among the children of a name, the walks over children and descendants, and the
// search probe, which a lookup by level text inserts into the ordering of a map class that
// has no search by key.
#include "vyr_assert.h"
#include "vyr_inst_name_sys.h"
#include "vyr_name_service_sys.h"

// ---------------------------------------------------------------------------------------
// The search probe

VYR_SEARCH_INSTANCE_NAME::VYR_SEARCH_INSTANCE_NAME(std::string_view level) : m_schema(level) {
  m_schema.set_is_case_sensitive(true);
}

VYR_SEARCH_INSTANCE_NAME::~VYR_SEARCH_INSTANCE_NAME() = default;

// ---------------------------------------------------------------------------------------
// Lookups among children

namespace {

// Holds the probe's id in the service for one lookup; the id goes whatever way the lookup
// ends, so the name vector never keeps a pointer to the probe.
class PROBE_REGISTRATION {
 public:
  PROBE_REGISTRATION(VYR_NAME_SERVICE* service, VYR_SEARCH_INSTANCE_NAME* probe)
      : m_service(service), m_id(service->register_instance_name(probe, 0)) {
    VYR_ASSERT_TEXT(m_id != 0, "tmp_id != 0");
  }
  ~PROBE_REGISTRATION() {
    if (m_id != 0) m_service->unregister_instance_name(m_id);
  }
  PROBE_REGISTRATION(const PROBE_REGISTRATION&) = delete;
  PROBE_REGISTRATION& operator=(const PROBE_REGISTRATION&) = delete;

  uint32_t id() const { return m_id; }

 private:
  VYR_NAME_SERVICE* m_service;
  uint32_t m_id;
};

VYR_INSTANCE_NAME* find_id(VYR_MAP_OF_INSTANCE_NAME* map, uint32_t id) {
  VYR_NAME_ITERATOR pos = map->find(id);
  return pos != map->end() ? *pos : nullptr;
}

}  // namespace

VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::find_in_children(std::string_view level) const {
  VYR_MAP_OF_INSTANCE_NAME* map = get_m_children();
  if (!map) return nullptr;
  VYR_NAME_SERVICE* service = get_name_service();
  if (!service) return nullptr;
  // The map orders the level's key as it would order the probe, without one.
  VYR_NAME_ITERATOR pos;
  if (map->find_level(level, &pos)) return pos != map->end() ? *pos : nullptr;
  VYR_SEARCH_INSTANCE_NAME probe(level);
  PROBE_REGISTRATION registration(service, &probe);
  if (registration.id() == 0) return nullptr;
  return find_id(map, registration.id());
}

VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::find_in_children(const VYR_INSTANCE_NAME* name) const {
  VYR_MAP_OF_INSTANCE_NAME* map = get_m_children();
  if (!map || !name) return nullptr;
  return find_id(map, name->get_name_id());
}

VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::find_in_children(const VYR_INSTANCE_SCHEMA* schema) const {
  if (!schema) return nullptr;
  const VYR_IDENTIFIER* own = schema->schema_name();
  if (!own->empty()) return find_in_children(std::string_view(own->c_str()));
  std::string text;
  return find_in_children(std::string_view(schema->get_identifier(&text)));
}

// ---------------------------------------------------------------------------------------
// Children and descendants

namespace {
const VYR_MAP_OF_INSTANCE_NAME& empty_map() { return vyr_empty_iname_map(); }
// A group keeps no children map: it has no children to walk.
VYR_MAP_OF_INSTANCE_NAME* children_map(const VYR_INSTANCE_NAME* name) {
  return name->is_group() ? nullptr : name->get_m_children();
}
}  // namespace

VYR_CONST_NAME_ITERATOR VYR_INSTANCE_NAME::begin_child() const {
  const VYR_MAP_OF_INSTANCE_NAME* map = children_map(this);
  return map ? map->begin() : empty_map().end();
}

VYR_CONST_NAME_ITERATOR VYR_INSTANCE_NAME::end_child() const {
  const VYR_MAP_OF_INSTANCE_NAME* map = children_map(this);
  return map ? map->end() : empty_map().end();
}

VYR_NAME_ITERATOR VYR_INSTANCE_NAME::begin_child() {
  VYR_MAP_OF_INSTANCE_NAME* map = children_map(this);
  return map ? map->begin() : vyr_empty_iname_map().end();
}

VYR_NAME_ITERATOR VYR_INSTANCE_NAME::end_child() {
  VYR_MAP_OF_INSTANCE_NAME* map = children_map(this);
  return map ? map->end() : vyr_empty_iname_map().end();
}

VYR_INSTANCE_NAME_TYPE_ITERATOR VYR_INSTANCE_NAME::begin_child(INC_OPTION options) {
  return VYR_INSTANCE_NAME_TYPE_ITERATOR(begin_child(), end_child(), options);
}

VYR_INSTANCE_NAME_TYPE_ITERATOR VYR_INSTANCE_NAME::end_child(INC_OPTION options) {
  VYR_NAME_ITERATOR end = end_child();
  return VYR_INSTANCE_NAME_TYPE_ITERATOR(end, end, options);
}

VYR_DESCENDANT_ITERATOR VYR_INSTANCE_NAME::begin_descendant() const {
  return VYR_DESCENDANT_ITERATOR(this, false);
}
