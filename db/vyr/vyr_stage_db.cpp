// Stage databases: stored-file names, reads and writes of the three instance classes, and
// the process-wide cache of compile instances.
#include "vyr_action_pt_inst_sys.h"
#include "vyr_assert.h"

typedef VYR_ACTION_PT_INSTANCE::VLT_FILE_TYPE VLT_FILE_TYPE;

VYR_CMP_ACTION_PT_INSTANCE* VYR_CMP_ACTION_PT_INSTANCE::read_vlt(const FIO_PATH&,
                                                                const std::string&,
                                                                VLT_FILE_TYPE, bool*) {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_CMP_ACTION_PT_INSTANCE* VYR_CMP_ACTION_PT_INSTANCE::get_cached_vlt(const FIO_PATH&,
                                                                      const std::string&,
                                                                      VLT_FILE_TYPE) {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_CMP_ACTION_PT_INSTANCE* VYR_CMP_ACTION_PT_INSTANCE::get_cached_vlt_no_update(
    const FIO_PATH&, const std::string&, VLT_FILE_TYPE) {
  VYR_INTERNAL_ERROR("not built yet");
}
bool VYR_CMP_ACTION_PT_INSTANCE::close_vlt(VYR_CMP_ACTION_PT_INSTANCE**, VLT_FILE_TYPE, bool) {
  VYR_INTERNAL_ERROR("not built yet");
}
bool VYR_CMP_ACTION_PT_INSTANCE::close_vlt_and_clear_cache(VYR_CMP_ACTION_PT_INSTANCE**,
                                                           VLT_FILE_TYPE) {
  VYR_INTERNAL_ERROR("not built yet");
}
bool VYR_CMP_ACTION_PT_INSTANCE::close_all_cap_inst() { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_CMP_ACTION_PT_INSTANCE::read_atm_postprocess(VYR_CMP_ACTION_PT_INSTANCE*,
                                                      const FIO_PATH&, const std::string&,
                                                      VLT_FILE_TYPE) {
  VYR_INTERNAL_ERROR("not built yet");
}
bool VYR_CMP_ACTION_PT_INSTANCE::vlt_exists(const FIO_PATH&, const std::string&, VLT_FILE_TYPE) {
  VYR_INTERNAL_ERROR("not built yet");
}
bool VYR_CMP_ACTION_PT_INSTANCE::delete_vlt(const FIO_PATH&, const std::string&, VLT_FILE_TYPE) {
  VYR_INTERNAL_ERROR("not built yet");
}
bool VYR_CMP_ACTION_PT_INSTANCE::is_up_to_date(VYR_CMP_ACTION_PT_INSTANCE*) {
  VYR_INTERNAL_ERROR("not built yet");
}
VLT_FILE_TYPE VYR_CMP_ACTION_PT_INSTANCE::get_last_successful_compiled_stage(const std::string&) {
  VYR_INTERNAL_ERROR("not built yet");
}
VLT_FILE_TYPE VYR_CMP_ACTION_PT_INSTANCE::get_most_recent_updated_stage(const std::string&) {
  VYR_INTERNAL_ERROR("not built yet");
}
bool VYR_CMP_ACTION_PT_INSTANCE::write_vlt(const FIO_PATH&, VLT_FILE_TYPE) {
  VYR_INTERNAL_ERROR("not built yet");
}

VYR_SIM_ACTION_PT_INSTANCE* VYR_SIM_ACTION_PT_INSTANCE::read_vlt(const FIO_PATH&,
                                                                const std::string&) {
  VYR_INTERNAL_ERROR("not built yet");
}
bool VYR_SIM_ACTION_PT_INSTANCE::close_vlt(VYR_SIM_ACTION_PT_INSTANCE**) {
  VYR_INTERNAL_ERROR("not built yet");
}
bool VYR_SIM_ACTION_PT_INSTANCE::vlt_exists(const FIO_PATH&, const std::string&) {
  VYR_INTERNAL_ERROR("not built yet");
}
bool VYR_SIM_ACTION_PT_INSTANCE::delete_vlt(const FIO_PATH&, const std::string&) {
  VYR_INTERNAL_ERROR("not built yet");
}
bool VYR_SIM_ACTION_PT_INSTANCE::write_vlt(const FIO_PATH&) { VYR_INTERNAL_ERROR("not built yet"); }

VYR_FRM_ACTION_PT_INSTANCE* VYR_FRM_ACTION_PT_INSTANCE::read_vlt(const FIO_PATH&,
                                                                const std::string&) {
  VYR_INTERNAL_ERROR("not built yet");
}
bool VYR_FRM_ACTION_PT_INSTANCE::close_vlt(VYR_FRM_ACTION_PT_INSTANCE**) {
  VYR_INTERNAL_ERROR("not built yet");
}
bool VYR_FRM_ACTION_PT_INSTANCE::vlt_exists(const FIO_PATH&, const std::string&) {
  VYR_INTERNAL_ERROR("not built yet");
}
bool VYR_FRM_ACTION_PT_INSTANCE::delete_vlt(const FIO_PATH&, const std::string&) {
  VYR_INTERNAL_ERROR("not built yet");
}
bool VYR_FRM_ACTION_PT_INSTANCE::write_vlt(const FIO_PATH&) { VYR_INTERNAL_ERROR("not built yet"); }
