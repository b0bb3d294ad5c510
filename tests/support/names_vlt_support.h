// Building blocks of stored names and schemas for tests: schemas whose ids a test sets, and
// children maps filled in a chosen order without a name service.
#pragma once

#include <cstdint>
#include <vector>

#include "vyr_iname_map_sys.h"
#include "vyr_inst_schema_sys.h"
#include "vyr_vlt_containers.h"

// The schema classes with their id setters in reach.
template <class S>
class ID_SCHEMA : public S {
 public:
  using S::set_ischema_id;
  using S::set_source_component_id;
};
typedef ID_SCHEMA<VYR_COMP_INSTANCE_SCHEMA> ID_COMP_SCHEMA;
typedef ID_SCHEMA<VYR_GROUP_INSTANCE_SCHEMA> ID_GROUP_SCHEMA;

class ID_PORT_SCHEMA : public VYR_PORT_INSTANCE_SCHEMA {
 public:
  using VYR_PORT_INSTANCE_SCHEMA::set_ischema_id;
};

// Gives a schema of any of the three kinds its id.
inline void set_schema_id(VYR_INSTANCE_SCHEMA* schema, ZRK_OC_ID id) {
  if (auto* c = dynamic_cast<ID_COMP_SCHEMA*>(schema)) c->set_ischema_id(id);
  if (auto* p = dynamic_cast<ID_PORT_SCHEMA*>(schema)) p->set_ischema_id(id);
  if (auto* g = dynamic_cast<ID_GROUP_SCHEMA*>(schema)) g->set_ischema_id(id);
}

// A children map holding the ids in the given order, whatever names they stand for: the
// reader's position table orders the insertions. The map counts one holder.
template <class MAP>
MAP* map_of(const std::vector<uint32_t>& ids) {
  MAP* map = new MAP();
  {
    VYR_POSITION_TABLE_SCOPE<VYR_INAME_POSITION_TABLE> scope(vyr_iname_key_to_position,
                                                             "vyr_iname_key_to_position == 0");
    for (size_t i = 0; i < ids.size(); ++i) scope.table().emplace(ids[i], uint32_t(i));
    for (uint32_t id : ids) map->insert(id);
  }
  map->add_holder();
  return map;
}

// The child ids of a map in its order.
inline std::vector<uint32_t> ids_of(const VYR_MAP_OF_INSTANCE_NAME* map) {
  std::vector<uint32_t> ids;
  if (!map) return ids;
  for (VYR_CONST_NAME_ITERATOR it = map->begin(), end = map->end(); it != end; ++it)
    ids.push_back(it.get_id());
  return ids;
}
