/*
 * Creates VYR_MODEL objects, either fresh for a path or read from an archive on disk, and writes
 * them back. A model reaches its data through a name service, which leads to the root instance.
 * Reading transfers a root from the archive and wraps its name service in a model; writing asks
 * the service for its root and transfers that. Both directions use the same base path, extension
 * and transfer function, so a change to one must be made in the other.
 */
#include "vyr_model_sys.h"

#include "lodepersist/lodepersist.h"
#include "pyr_files/pyr_files.h"
#include "pyr_notes/pyr_msgs.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_assert.h"
#include "vyr_init_order.h"
#include "vyr_msgs_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_root_file_sys.h"
#include "vyr_vlt_sys.h"

// The explicit priority matters because the handler constructor copies this string: a handler
// built during static initialization before it would copy an unconstructed object.
const std::string VYR_MODEL::s_model_type_string VYR_INIT_PRIORITY(VYR_INIT_SHARED) = "vyr";

VYR_MODEL::VYR_MODEL(VYR_NAME_SERVICE* service) : m_name_service(service) {
  VYR_ASSERT_TEXT(m_name_service, "m_name_service");
  set_type(s_model_type_string);
}

VYR_MODEL::~VYR_MODEL() {
  // The instance is released through the service, so code that holds a model must not delete its
  // instance separately.
  if (m_name_service) m_name_service->delete_ap_inst();
}

VYR_MODEL_HANDLER::VYR_MODEL_HANDLER()
    : m_type_name(VYR_MODEL::s_model_type_string),
      m_type_extension(VYR_MODEL::s_model_type_string) {}

VYR_MODEL_HANDLER::~VYR_MODEL_HANDLER() = default;

KWN_MODEL* VYR_MODEL_HANDLER::create_new_model(const KWN_PATH& path) {
  return allocate_model_from_service_and_path(nullptr, path);
}

VYR_MODEL* VYR_MODEL_HANDLER::allocate_model_from_service_and_path(VYR_NAME_SERVICE* service,
                                                                   const KWN_PATH& path) {
  // Without a service a new instance is allocated from three parts of the path, and its own
  // service is used. The raw pointer is dropped here because the model's destructor releases the
  // instance through that service.
  if (!service) {
    VYR_CMP_ACTION_PT_INSTANCE* inst = new VYR_CMP_ACTION_PT_INSTANCE(
        path.get_text(2), path.get_text(0), path.get_text(3), std::string());
    service = inst->get_name_service();
  }
  VYR_MODEL* model = new VYR_MODEL(service);
  model->set_path(path);
  return model;
}

namespace {

// The archive's base path of a model file: the file's path without extension, absolute.
std::string model_base_path(const KWN_FILE_MODEL& file) {
  return file.get_path().no_extension().absolute_fullpath();
}

}  // namespace

KWN_MODEL* VYR_MODEL_HANDLER::read_model_from_file(const KWN_PATH& path,
                                                   const KWN_FILE_MODEL& file) {
  VYR_ACTION_PT_INSTANCE* root = nullptr;
  bool ok = vyr_reported_transfer([&] {
    VLT_ARCHIVE archive(model_base_path(file).c_str());
    bool read = vlt_read_ptr(archive, "", VLT_VYR_SEG_BASE::extension(), vyr_xfr_ap_inst_ptr, root,
                             nullptr, nullptr, __FILE__, "VYR");
    archive.close();
    return read;
  });
  // A failed transfer and a successful one that leaves root null both give the caller null.
  if (!ok || !root) return nullptr;
  VYR_NAME_SERVICE* service = root->get_name_service();
  if (!service) {
    // Nobody would own it.
    delete root;
    return nullptr;
  }
  return allocate_model_from_service_and_path(service, path);
}

bool VYR_MODEL_HANDLER::write_model_to_file(KWN_MODEL* model, const KWN_FILE_MODEL& file) {
  VYR_MODEL* own = dynamic_cast<VYR_MODEL*>(model);
  // Models of another class or with another type string are refused before the file is touched.
  if (!own || own->get_type() != VYR_MODEL::s_model_type_string) return false;
  VYR_NAME_SERVICE* service = own->get_name_service();
  if (!service) return false;
  bool ok = vyr_reported_transfer([&] {
    if (!FIO_FILE_SYSTEM::touch(file.get_path())) return false;
    VLT_ARCHIVE archive(model_base_path(file).c_str());
    VYR_ACTION_PT_INSTANCE* root = service->get_ap_inst();
    // A null root short-circuits to false, yet the archive is still closed before the lambda
    // returns.
    bool written = root && vlt_write_ptr(archive, "", VLT_VYR_SEG_BASE::extension(),
                                         vyr_xfr_ap_inst_ptr, root, -1, 0);
    archive.close();
    return written;
  });
  if (!ok) vyr_debug_msg("An error occurred while writing the database.");
  return ok;
}
