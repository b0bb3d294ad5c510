// The compile and simulation managers: the interfaces through which other programs open,
// query and close stored compile and simulation databases. Each has one process-wide
// implementation without data, which forwards to the instance classes' database
// operations (the compile-instance cache and the stage files live there). Directories are
// accepted and not used: the stored-file name rule alone places every database.
#pragma once

#include <string>

#include "vyr_action_pt_inst_sys.h"
#include "vyr_export.h"

// Clients are built against this table: the destructor, then the nine operations in order.
class VYR_EXPORT VYR_CMP_MANAGER {
 public:
  typedef VYR_ACTION_PT_INSTANCE::VLT_FILE_TYPE STAGE;

  virtual ~VYR_CMP_MANAGER();
  // True whatever the outcome.
  virtual bool delete_vlt(const std::string& dir, const std::string& name, STAGE stage) = 0;
  // Puts an instance the caller read or built into the cache.
  virtual bool read_atm_postprocess(VYR_CMP_ACTION_PT_INSTANCE* inst, const std::string& dir,
                                    const std::string& name, STAGE stage) = 0;
  // The cached instance, its count raised, or null; replaced (may be null) tells whether a
  // stale instance was read again.
  virtual VYR_CMP_ACTION_PT_INSTANCE* read_vlt(const std::string& dir, const std::string& name,
                                               STAGE stage, bool* replaced) = 0;
  virtual bool vlt_exists(const std::string& dir, const std::string& name, STAGE stage) = 0;
  // The cached instance or null; the count is unchanged.
  virtual VYR_CMP_ACTION_PT_INSTANCE* get_cached_vlt(const std::string& dir,
                                                     const std::string& name, STAGE stage) = 0;
  // The cache alone; never reads a stored database.
  virtual VYR_CMP_ACTION_PT_INSTANCE* get_cached_vlt_no_update(const std::string& dir,
                                                               const std::string& name,
                                                               STAGE stage) = 0;
  // A cached instance has its count lowered, another one is deleted; *inst becomes null.
  virtual bool close_vlt(VYR_CMP_ACTION_PT_INSTANCE** inst, STAGE stage) = 0;
  // The count lowered; the entry and its instance go at 0.
  virtual bool close_vlt_and_clear_cache(VYR_CMP_ACTION_PT_INSTANCE** inst, STAGE stage) = 0;
  // Every cached instance is deleted, also those still referenced.
  virtual bool close_all_cap_inst() = 0;
};

class VYR_EXPORT VYR_CMP_MANAGER_IMPL final : public VYR_CMP_MANAGER {
 public:
  ~VYR_CMP_MANAGER_IMPL() override;
  bool delete_vlt(const std::string& dir, const std::string& name, STAGE stage) override;
  bool read_atm_postprocess(VYR_CMP_ACTION_PT_INSTANCE* inst, const std::string& dir,
                            const std::string& name, STAGE stage) override;
  VYR_CMP_ACTION_PT_INSTANCE* read_vlt(const std::string& dir, const std::string& name, STAGE stage,
                                       bool* replaced) override;
  bool vlt_exists(const std::string& dir, const std::string& name, STAGE stage) override;
  VYR_CMP_ACTION_PT_INSTANCE* get_cached_vlt(const std::string& dir, const std::string& name,
                                             STAGE stage) override;
  VYR_CMP_ACTION_PT_INSTANCE* get_cached_vlt_no_update(const std::string& dir,
                                                       const std::string& name,
                                                       STAGE stage) override;
  bool close_vlt(VYR_CMP_ACTION_PT_INSTANCE** inst, STAGE stage) override;
  bool close_vlt_and_clear_cache(VYR_CMP_ACTION_PT_INSTANCE** inst, STAGE stage) override;
  bool close_all_cap_inst() override;
};

// Simulation instances are not cached: a read gives the caller a new instance, which its
// close deletes.
class VYR_EXPORT VYR_SIM_MANAGER {
 public:
  virtual ~VYR_SIM_MANAGER();
  virtual bool delete_vlt(const std::string& dir, const std::string& name) = 0;
  virtual VYR_SIM_ACTION_PT_INSTANCE* read_vlt(const std::string& dir, const std::string& name) = 0;
  virtual bool vlt_exists(const std::string& dir, const std::string& name) = 0;
  virtual bool close_vlt(VYR_SIM_ACTION_PT_INSTANCE** inst) = 0;
};

class VYR_EXPORT VYR_SIM_MANAGER_IMPL final : public VYR_SIM_MANAGER {
 public:
  ~VYR_SIM_MANAGER_IMPL() override;
  bool delete_vlt(const std::string& dir, const std::string& name) override;
  VYR_SIM_ACTION_PT_INSTANCE* read_vlt(const std::string& dir, const std::string& name) override;
  bool vlt_exists(const std::string& dir, const std::string& name) override;
  bool close_vlt(VYR_SIM_ACTION_PT_INSTANCE** inst) override;
};

// The process's managers, made at the first call (safely when threads race) and kept until
// the library unloads; the same pointer on every call. Callers never delete them.
VYR_EXPORT VYR_CMP_MANAGER* vyr_get_cmp_manager();
VYR_EXPORT VYR_SIM_MANAGER* vyr_get_sim_manager();

// True unless the setting vyr_dont_use_cap_instance is on; the first answer holds for the
// rest of the process. For the tools: nothing in the library asks.
VYR_EXPORT bool vyr_use_cap_instance();
