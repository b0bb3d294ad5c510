// The relative-assignment resolution cache of a name service.
#include "vyr_assert.h"
#include "vyr_name_mgr_sys.h"

#define VYR_NOT_BUILT VYR_INTERNAL_ERROR("not built yet")

VYR_ASGN_RESOLUTION_ENTRY::~VYR_ASGN_RESOLUTION_ENTRY() {}

VYR_OPTION_LIST* VYR_ASGN_RESOLUTION_ENTRY::find_pt_to_pt(MRV_VARIABLE_TYPE_ENUM) const {
  VYR_NOT_BUILT;
  return nullptr;
}
void VYR_ASGN_RESOLUTION_ENTRY::store_pt_to_pt(MRV_VARIABLE_TYPE_ENUM, const VYR_OPTION_LIST*) {
  VYR_NOT_BUILT;
}

VYR_ASGN_RESOLUTION_CACHE::~VYR_ASGN_RESOLUTION_CACHE() {}

VYR_OPTION* VYR_ASGN_RESOLUTION_CACHE::read_cache(uint32_t, MRV_VARIABLE_TYPE_ENUM, bool*) {
  VYR_NOT_BUILT;
  return nullptr;
}
void VYR_ASGN_RESOLUTION_CACHE::write_cache(uint32_t, MRV_VARIABLE_TYPE_ENUM, VYR_OPTION*) {
  VYR_NOT_BUILT;
}
VYR_OPTION_LIST* VYR_ASGN_RESOLUTION_CACHE::read_pt_to_pt_cache(uint32_t, MRV_VARIABLE_TYPE_ENUM,
                                                                bool*) {
  VYR_NOT_BUILT;
  return nullptr;
}
void VYR_ASGN_RESOLUTION_CACHE::write_pt_to_pt_cache(uint32_t, MRV_VARIABLE_TYPE_ENUM,
                                                     const VYR_OPTION_LIST*) {
  VYR_NOT_BUILT;
}
void VYR_ASGN_RESOLUTION_CACHE::clear() { VYR_NOT_BUILT; }
