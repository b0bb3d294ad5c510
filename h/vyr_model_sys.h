// The model of this library in the project database: a model holds one action-point
// instance through its name service, and the handler creates, reads and writes such models
// (type "vyr"), each file an archive whose unnamed segment holds the instance as root.
#pragma once

#include <string>

#include "lodeproj/lodeproj.h"
#include "vyr_export.h"
#include "vyr_mem_sys.h"

class VYR_NAME_SERVICE;

class VYR_EXPORT VYR_MODEL : public KWN_MODEL {
 public:
  VYR_MEM_OPERATORS
  // "vyr".
  static const std::string s_model_type_string;

  // The model owns the service's instance from here on; a null service is an internal error.
  explicit VYR_MODEL(VYR_NAME_SERVICE* service);
  // Deletes the instance unless the payload was orphaned.
  ~VYR_MODEL() override;

  // The caller takes the instance over; the model then deletes nothing.
  virtual void orphan_payload() { m_name_service = nullptr; }

  VYR_NAME_SERVICE* get_name_service() { return m_name_service; }
  const VYR_NAME_SERVICE* get_name_service() const { return m_name_service; }

 private:
  VYR_NAME_SERVICE* m_name_service;
};

class VYR_EXPORT VYR_MODEL_HANDLER : public KWN_MODEL_HANDLER {
 public:
  VYR_MEM_OPERATORS
  VYR_MODEL_HANDLER();
  ~VYR_MODEL_HANDLER() override;

  const std::string& name_of_handled_type() const override { return m_type_name; }
  const std::string& get_type_extension() const override { return m_type_extension; }
  // A new, empty compile instance: the path's third text is its name, the first its user
  // name, the fourth its variation name.
  KWN_MODEL* create_new_model(const KWN_PATH& path) override;
  // The file's path without its extension is the archive's base path. Null when the read
  // fails or the instance read has no name service.
  KWN_MODEL* read_model_from_file(const KWN_PATH& path, const KWN_FILE_MODEL& file) override;
  // False, with nothing written, for a null model, one of another type or one without
  // payload; false with a trace when the file cannot be touched or written.
  bool write_model_to_file(KWN_MODEL* model, const KWN_FILE_MODEL& file) override;

 private:
  VYR_MODEL* allocate_model_from_service_and_path(VYR_NAME_SERVICE* service, const KWN_PATH& path);

  std::string m_type_name;
  std::string m_type_extension;
};
