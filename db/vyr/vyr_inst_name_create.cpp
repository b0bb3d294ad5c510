// Creating names: one level of a given kind for an existing schema, and normal names.
#include <string>

#include "vyr_assert.h"
#include "vyr_inst_name_sys.h"
#include "vyr_inst_schema_sys.h"
#include "vyr_name_service_sys.h"

// The schema's case bit is put back as it was before the name was made.
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::create_child(MEM_SEGMENT*, VYR_INAME_TYPE kind,
                                                   VYR_INSTANCE_NAME* parent,
                                                   VYR_INSTANCE_SCHEMA* schema,
                                                   VYR_INSTANCE_NAME_FLAG flags, uint32_t id) {
  VYR_ASSERT_TEXT(schema != nullptr, "ischema");
  bool case_sensitive = schema->get_is_case_sensitive();
  VYR_NAME_SERVICE* service = schema->get_name_service();
  VYR_ASSERT(service);
  VYR_INSTANCE_NAME* name = service->create_instance_name(kind, schema, flags, parent, id);
  schema->set_is_case_sensitive(case_sensitive);
  return name;
}

VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::create_normal_name(MEM_SEGMENT*, VYR_INSTANCE_NAME* parent,
                                                         VYR_INSTANCE_SCHEMA* inst_schema,
                                                         VYR_INSTANCE_NAME_FLAG flags) {
  VYR_ASSERT(inst_schema);
  VYR_NAME_SERVICE* service = inst_schema->get_name_service();
  VYR_ASSERT(service);
  return service->create_instance_name(INAME_NORMAL, inst_schema, flags, parent, 0);
}

// Creation from paths (not built yet).
bool VYR_INSTANCE_NAME::create_name(VYR_CREATE_NAME_INFO*, VYR_INSTANCE_NAME**, VYR_INAME_VEC*) {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::create_name(VYR_INSTANCE_NAME*, const std::string&,
                                                  VYR_INSTANCE_NAME_FLAG, uint32_t,
                                                  VYR_SOURCE_COMPONENT_COL*, bool) {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::create_synthesized_name(VYR_INSTANCE_NAME*,
                                                              const std::string&, bool, bool) {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::create_unique_synthesized_name(VYR_INSTANCE_NAME*,
                                                                     const std::string&) {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::create_synthesized_name_no_lookup(VYR_INSTANCE_NAME*,
                                                                        std::string*) {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::find_synthesized_name(VYR_INSTANCE_NAME*, const std::string&,
                                                            bool) {
  VYR_INTERNAL_ERROR("not built yet");
}
std::string& VYR_INSTANCE_NAME::get_syn_string_name(VYR_INSTANCE_NAME*, int, bool, std::string*) {
  VYR_INTERNAL_ERROR("not built yet");
}
bool VYR_INSTANCE_NAME::create_child_helper(VYR_INSTANCE_NAME*, const std::string&,
                                            VYR_INSTANCE_NAME_FLAG, uint32_t, bool,
                                            VYR_SOURCE_COMPONENT_COL*, VYR_HASH_MAP_OF_INAME*,
                                            VYR_INSTANCE_NAME**, VYR_INAME_VEC*) {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::create_group_helper(VYR_INSTANCE_NAME*,
                                                          VYR_INSTANCE_NAME_FLAG, uint32_t, bool,
                                                          const VYR_HLEVEL*, VYR_SOURCE_COMPONENT*,
                                                          VYR_SOURCE_COMPONENT_COL*,
                                                          VYR_HASH_MAP_OF_INAME*) {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::create_child(VYR_INSTANCE_NAME*, const std::string&,
                                                   VYR_INSTANCE_NAME_FLAG, uint32_t, bool,
                                                   VYR_SOURCE_COMPONENT_COL*) {
  VYR_INTERNAL_ERROR("not built yet");
}
