// Root files: the transfer of an archive segment's root object (field "ptr", 149) for each
// root class, and the read of a compile-instance file.
#pragma once

#include <functional>

#include "vyr_export.h"
#include "vyr_vlt_fwd.h"

class VLT_ARCHIVE;
class VYR_ACTION_PT_INSTANCE;
class VYR_CMP_ACTION_PT_INSTANCE;
class VYR_SIM_ACTION_PT_INSTANCE;
class VYR_FRM_ACTION_PT_INSTANCE;
class VYR_INSTANCE_SCHEMA;
class VYR_NAME_INFO;
class VYR_ASSIGNMENT_INFO;
template <class T>
struct ZRK_OC_SLICE;

// Root transfers, passed to vlt_read_ptr/vlt_write_ptr; each returns the transfer's result.
VYR_EXPORT bool vyr_xfr_cap_inst_ptr(VYR_VLT_SEGMENT& segment, VYR_CMP_ACTION_PT_INSTANCE*& root);
VYR_EXPORT bool vyr_xfr_sap_inst_ptr(VYR_VLT_SEGMENT& segment, VYR_SIM_ACTION_PT_INSTANCE*& root);
VYR_EXPORT bool vyr_xfr_fap_inst_ptr(VYR_VLT_SEGMENT& segment, VYR_FRM_ACTION_PT_INSTANCE*& root);
// Any kind of instance (model files).
VYR_EXPORT bool vyr_xfr_ap_inst_ptr(VYR_VLT_SEGMENT& segment, VYR_ACTION_PT_INSTANCE*& root);
VYR_EXPORT bool vyr_xfr_ischema_slice_ptr(VYR_VLT_SEGMENT& segment,
                                          ZRK_OC_SLICE<VYR_INSTANCE_SCHEMA>*& root);
VYR_EXPORT bool vyr_xfr_name_info_slice_ptr(VYR_VLT_SEGMENT& segment,
                                            ZRK_OC_SLICE<VYR_NAME_INFO>*& root);
VYR_EXPORT bool vyr_xfr_asgn_info_slice_ptr(VYR_VLT_SEGMENT& segment,
                                            ZRK_OC_SLICE<VYR_ASSIGNMENT_INFO>*& root);

// Reads the compile instance of the archive's unnamed segment into `root`, deleting what
// `root` held first. On success the new instance belongs to the caller; on failure `root`
// is null. Damaged files throw VLT_DATABASE_EXCEPTION.
VYR_EXPORT bool vyr_read_cap_inst_root(VYR_CMP_ACTION_PT_INSTANCE*& root, VLT_ARCHIVE& archive);

// Runs a file transfer; a persistence or message exception is reported and counts as a
// failure.
VYR_EXPORT bool vyr_reported_transfer(const std::function<bool()>& transfer);
