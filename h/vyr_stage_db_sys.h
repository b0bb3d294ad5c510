// Stage databases: the stored file of (instance name, database kind), its queries, reads and
// writes, and the kind of a stage. The cache and the database operations are the static
// members of the instance classes (vyr_action_pt_inst_sys.h).
#pragma once

#include <cstdint>
#include <string>

#include "vyr_action_pt_inst_sys.h"
#include "vyr_export.h"

typedef VYR_ACTION_PT_INSTANCE::VLT_FILE_TYPE VYR_VLT_FILE_TYPE;

// Neither 0, 12 nor 20 (and inside the enumeration).
VYR_EXPORT bool vyr_is_valid_stage_type(VYR_VLT_FILE_TYPE stage);
// The database kind of a stage; ZHN_TYPE_CMP for 0, 12, 20 and values outside the stages.
VYR_EXPORT const char* vyr_vlt_type_to_db_type(VYR_VLT_FILE_TYPE stage);

// The stored file of (name, kind): the unnamed segment of the archive on the name rule's
// base path.
VYR_EXPORT std::string vyr_vlt_file_name(const std::string& name, const char* kind);
VYR_EXPORT bool vyr_vlt_file_exists(const std::string& name, const char* kind);
// Modification time in seconds; 0 when the status query fails.
VYR_EXPORT int64_t vyr_vlt_file_time(const std::string& name, const char* kind);
// Removes the file; whether it is gone.
VYR_EXPORT bool vyr_delete_vlt_file(const std::string& name, const char* kind);

// Reads give the root instance (the caller owns it) or null; a damaged file is reported
// and gives null. Writes make the file's directory and replace the file whole.
VYR_EXPORT VYR_CMP_ACTION_PT_INSTANCE* vyr_read_cap_vlt_file(const std::string& name,
                                                             const char* kind);
VYR_EXPORT VYR_SIM_ACTION_PT_INSTANCE* vyr_read_sap_vlt_file(const std::string& name,
                                                             const char* kind);
VYR_EXPORT VYR_FRM_ACTION_PT_INSTANCE* vyr_read_fap_vlt_file(const std::string& name,
                                                             const char* kind);
VYR_EXPORT bool vyr_write_cap_vlt_file(VYR_CMP_ACTION_PT_INSTANCE* inst, const std::string& name,
                                       const char* kind);
VYR_EXPORT bool vyr_write_sap_vlt_file(VYR_SIM_ACTION_PT_INSTANCE* inst, const std::string& name,
                                       const char* kind);
VYR_EXPORT bool vyr_write_fap_vlt_file(VYR_FRM_ACTION_PT_INSTANCE* inst, const std::string& name,
                                       const char* kind);

// Tests: the reference count of the cache entry of (name, concrete stage), -1 without one.
VYR_EXPORT int64_t vyr_cap_cache_ref_count(const std::string& name, VYR_VLT_FILE_TYPE stage);
// Tests: the number of cache entries.
VYR_EXPORT size_t vyr_cap_cache_size();
