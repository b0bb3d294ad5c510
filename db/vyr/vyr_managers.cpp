// Every operation forwards to the instance classes' static database operations. Those that
// run under the cache or simulation mutex take it there, once: the mutexes are not
// recursive, so nothing here takes them around the call.
#include "vyr_managers_sys.h"

#include "pyr_files/pyr_files.h"
#include "pyr_settings/pyr_settings.h"

VYR_CMP_MANAGER::~VYR_CMP_MANAGER() = default;
VYR_CMP_MANAGER_IMPL::~VYR_CMP_MANAGER_IMPL() = default;
VYR_SIM_MANAGER::~VYR_SIM_MANAGER() = default;
VYR_SIM_MANAGER_IMPL::~VYR_SIM_MANAGER_IMPL() = default;

// The directory arrives as a plain string and is wrapped in an FIO_PATH for the instance class, as
// in the other operations here that take one. Name and stage go through unchanged, and the result
// comes back as it is, so a failure has to be handled by the caller.
bool VYR_CMP_MANAGER_IMPL::delete_vlt(const std::string& dir, const std::string& name,
                                      STAGE stage) {
  return VYR_CMP_ACTION_PT_INSTANCE::delete_vlt(FIO_PATH(dir), name, stage);
}

bool VYR_CMP_MANAGER_IMPL::read_atm_postprocess(VYR_CMP_ACTION_PT_INSTANCE* inst,
                                                const std::string& dir, const std::string& name,
                                                STAGE stage) {
  return VYR_CMP_ACTION_PT_INSTANCE::read_atm_postprocess(inst, FIO_PATH(dir), name, stage);
}

// The out pointer replaced is handed on without a test or a write here, so its value after the
// call is whatever the instance class left in it.
VYR_CMP_ACTION_PT_INSTANCE* VYR_CMP_MANAGER_IMPL::read_vlt(const std::string& dir,
                                                           const std::string& name, STAGE stage,
                                                           bool* replaced) {
  return VYR_CMP_ACTION_PT_INSTANCE::read_vlt(FIO_PATH(dir), name, stage, replaced);
}

bool VYR_CMP_MANAGER_IMPL::vlt_exists(const std::string& dir, const std::string& name,
                                      STAGE stage) {
  return VYR_CMP_ACTION_PT_INSTANCE::vlt_exists(FIO_PATH(dir), name, stage);
}

VYR_CMP_ACTION_PT_INSTANCE* VYR_CMP_MANAGER_IMPL::get_cached_vlt(const std::string& dir,
                                                                 const std::string& name,
                                                                 STAGE stage) {
  return VYR_CMP_ACTION_PT_INSTANCE::get_cached_vlt(FIO_PATH(dir), name, stage);
}

VYR_CMP_ACTION_PT_INSTANCE* VYR_CMP_MANAGER_IMPL::get_cached_vlt_no_update(const std::string& dir,
                                                                           const std::string& name,
                                                                           STAGE stage) {
  return VYR_CMP_ACTION_PT_INSTANCE::get_cached_vlt_no_update(FIO_PATH(dir), name, stage);
}

// The caller's pointer is passed by address, so the instance class can change it. The third
// argument is fixed at true, and callers of the manager have no way to choose false.
bool VYR_CMP_MANAGER_IMPL::close_vlt(VYR_CMP_ACTION_PT_INSTANCE** inst, STAGE stage) {
  return VYR_CMP_ACTION_PT_INSTANCE::close_vlt(inst, stage, true);
}

bool VYR_CMP_MANAGER_IMPL::close_vlt_and_clear_cache(VYR_CMP_ACTION_PT_INSTANCE** inst,
                                                     STAGE stage) {
  return VYR_CMP_ACTION_PT_INSTANCE::close_vlt_and_clear_cache(inst, stage);
}

bool VYR_CMP_MANAGER_IMPL::close_all_cap_inst() {
  return VYR_CMP_ACTION_PT_INSTANCE::close_all_cap_inst();
}

// The simulation operations take no stage: directory and name alone select the database.
bool VYR_SIM_MANAGER_IMPL::delete_vlt(const std::string& dir, const std::string& name) {
  return VYR_SIM_ACTION_PT_INSTANCE::delete_vlt(FIO_PATH(dir), name);
}

VYR_SIM_ACTION_PT_INSTANCE* VYR_SIM_MANAGER_IMPL::read_vlt(const std::string& dir,
                                                           const std::string& name) {
  return VYR_SIM_ACTION_PT_INSTANCE::read_vlt(FIO_PATH(dir), name);
}

bool VYR_SIM_MANAGER_IMPL::vlt_exists(const std::string& dir, const std::string& name) {
  return VYR_SIM_ACTION_PT_INSTANCE::vlt_exists(FIO_PATH(dir), name);
}

bool VYR_SIM_MANAGER_IMPL::close_vlt(VYR_SIM_ACTION_PT_INSTANCE** inst) {
  return VYR_SIM_ACTION_PT_INSTANCE::close_vlt(inst);
}

// The manager is built on the first call and the same address is returned from then on. The
// language makes that first construction happen once even with several threads. Callers must not
// delete the pointer, nor use it from code that runs after static destruction.
VYR_CMP_MANAGER* vyr_get_cmp_manager() {
  static VYR_CMP_MANAGER_IMPL manager;
  return &manager;
}

// Built on first use like the other manager, and independent of it: asking for one does not
// construct the other.
VYR_SIM_MANAGER* vyr_get_sim_manager() {
  static VYR_SIM_MANAGER_IMPL manager;
  return &manager;
}

bool vyr_use_cap_instance() {
  // The setting is read on the first call and kept for the life of the process, so changing it
  // later has no effect. The name is negative and the result is inverted: when cfg_is_on returns
  // true this function returns false.
  static const bool use = !cfg_is_on("vyr_dont_use_cap_instance", false);
  return use;
}
