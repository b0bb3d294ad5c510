// The filtered walk over the instance-name tree.
#include "vyr_search_engine_sys.h"

#include "pyr_tmpl/zrk_regexp.h"
#include "vyr_assert.h"
#include "vyr_inst_name_sys.h"

VYR_SEARCH_ENGINE::VYR_SEARCH_ENGINE(VYR_INSTANCE_NAME*, const std::string&, const std::string&,
                                     uint32_t, bool) {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_SEARCH_ENGINE::~VYR_SEARCH_ENGINE() = default;
VYR_INSTANCE_NAME* VYR_SEARCH_ENGINE::find_next() {
  VYR_INTERNAL_ERROR("not built yet");
  return nullptr;
}
bool VYR_SEARCH_ENGINE::name_passes_filters(const VYR_INSTANCE_NAME*) {
  VYR_INTERNAL_ERROR("not built yet");
  return false;
}
