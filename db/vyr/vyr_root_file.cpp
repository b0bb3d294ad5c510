// Root transfers of the stored databases and the read of compile-instance files.
#include "vyr_root_file_sys.h"

#include "lodepersist/lodepersist.h"
#include "pyr_notes/pyr_msgs.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_asgn_sys.h"
#include "vyr_inst_schema_sys.h"
#include "vyr_name_info_sys.h"
#include "vyr_vlt_scope.h"
#include "vyr_vlt_sys.h"
#include "zrk_object_cache.h"

namespace {
// Moves root objects of several types to or from a segment, reads a compile instance from an
// archive, and turns transfer exceptions into a result. The typed functions differ only in the
// template's type argument and share this field number, so changing it affects all of them.
// vyr_xfr_cap_inst_ptr() also serves as the callback of the archive read.
constexpr int32_t ROOT_FIELD = 149;
}

bool vyr_xfr_cap_inst_ptr(VYR_VLT_SEGMENT& s, VYR_CMP_ACTION_PT_INSTANCE*& root) {
  return vyr_xfr_root_ptr<VYR_CMP_ACTION_PT_INSTANCE, ROOT_FIELD>(s, root);
}
bool vyr_xfr_sap_inst_ptr(VYR_VLT_SEGMENT& s, VYR_SIM_ACTION_PT_INSTANCE*& root) {
  return vyr_xfr_root_ptr<VYR_SIM_ACTION_PT_INSTANCE, ROOT_FIELD>(s, root);
}
bool vyr_xfr_fap_inst_ptr(VYR_VLT_SEGMENT& s, VYR_FRM_ACTION_PT_INSTANCE*& root) {
  return vyr_xfr_root_ptr<VYR_FRM_ACTION_PT_INSTANCE, ROOT_FIELD>(s, root);
}
bool vyr_xfr_ap_inst_ptr(VYR_VLT_SEGMENT& s, VYR_ACTION_PT_INSTANCE*& root) {
  return vyr_xfr_root_ptr<VYR_ACTION_PT_INSTANCE, ROOT_FIELD>(s, root);
}
bool vyr_xfr_ischema_slice_ptr(VYR_VLT_SEGMENT& s, ZRK_OC_SLICE<VYR_INSTANCE_SCHEMA>*& root) {
  return vyr_xfr_root_ptr<ZRK_OC_SLICE<VYR_INSTANCE_SCHEMA>, ROOT_FIELD>(s, root);
}
bool vyr_xfr_name_info_slice_ptr(VYR_VLT_SEGMENT& s, ZRK_OC_SLICE<VYR_NAME_INFO>*& root) {
  return vyr_xfr_root_ptr<ZRK_OC_SLICE<VYR_NAME_INFO>, ROOT_FIELD>(s, root);
}
bool vyr_xfr_asgn_info_slice_ptr(VYR_VLT_SEGMENT& s, ZRK_OC_SLICE<VYR_ASSIGNMENT_INFO>*& root) {
  return vyr_xfr_root_ptr<ZRK_OC_SLICE<VYR_ASSIGNMENT_INFO>, ROOT_FIELD>(s, root);
}

// Takes over root, which must be null or an object that may be deleted. It is set to null before
// the read, so a read that fails early does not leave the caller with a dangling pointer.
bool vyr_read_cap_inst_root(VYR_CMP_ACTION_PT_INSTANCE*& root, VLT_ARCHIVE& archive) {
  delete root;
  root = nullptr;
  return vlt_read_ptr(archive, "", VLT_VYR_SEG_BASE::extension(), &vyr_xfr_cap_inst_ptr, root,
                      nullptr, nullptr, __FILE__, "VYR");
}

// Reports the two exception types below and gives false; other exceptions pass through. False can
// also be the transfer's own result, in which case nothing is reported here.
bool vyr_reported_transfer(const std::function<bool()>& transfer) {
  try {
    return transfer();
  } catch (const VLT_DATABASE_EXCEPTION& e) {
    e.report();
  } catch (const ERR_MSG_EXCEPTION& e) {
    e.report();
  }
  return false;
}
