// Project-database layer: models of the project's libraries, their paths and files, and the
// handlers that create, read and write each type of model.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "pyr_files/pyr_files.h"

// Where a model belongs in the project: an ordered list of texts. Each type of model gives
// the positions its own meaning.
class KWN_PATH {
 public:
  KWN_PATH() = default;
  KWN_PATH(std::initializer_list<std::string> texts) : m_texts(texts) {}
  explicit KWN_PATH(std::vector<std::string> texts) : m_texts(std::move(texts)) {}

  size_t size() const { return m_texts.size(); }
  // The text at a position; empty past the end.
  const std::string& get_text(size_t index) const;
  void append(const std::string& text) { m_texts.push_back(text); }
  const std::vector<std::string>& texts() const { return m_texts; }

  bool operator==(const KWN_PATH& other) const { return m_texts == other.m_texts; }
  bool operator!=(const KWN_PATH& other) const { return !(*this == other); }

 private:
  std::vector<std::string> m_texts;
};

// The file a model is stored in.
class KWN_FILE_MODEL {
 public:
  KWN_FILE_MODEL() = default;
  explicit KWN_FILE_MODEL(const FIO_PATH& path) : m_path(path) {}
  const FIO_PATH& get_path() const { return m_path; }
  void set_path(const FIO_PATH& path) { m_path = path; }

 private:
  FIO_PATH m_path;
};

// A model: the in-memory form of one database of the project. Types derive from it and add
// their payload.
class KWN_MODEL {
 public:
  KWN_MODEL() = default;
  virtual ~KWN_MODEL();
  KWN_MODEL(const KWN_MODEL&) = delete;
  KWN_MODEL& operator=(const KWN_MODEL&) = delete;

  virtual const KWN_PATH& get_path() const { return m_path; }
  virtual const std::string& get_name() const { return m_name; }
  virtual const std::string& get_type() const { return m_type; }
  virtual const std::string& get_signature() const { return m_signature; }
  virtual void set_path(const KWN_PATH& path) { m_path = path; }
  virtual void set_name(const std::string& name) { m_name = name; }
  virtual void set_signature(const std::string& signature) { m_signature = signature; }
  // The header text the project keeps with the model's file.
  virtual void set_header(const std::string& header) { m_header = header; }

  const std::string& get_header() const { return m_header; }

 protected:
  void set_type(const std::string& type) { m_type = type; }

 private:
  KWN_PATH m_path;
  std::string m_name;
  std::string m_type;
  std::string m_signature;
  std::string m_header;
};

// Creates, reads and writes the models of one type.
class KWN_MODEL_HANDLER {
 public:
  KWN_MODEL_HANDLER() = default;
  virtual ~KWN_MODEL_HANDLER();
  KWN_MODEL_HANDLER(const KWN_MODEL_HANDLER&) = delete;
  KWN_MODEL_HANDLER& operator=(const KWN_MODEL_HANDLER&) = delete;

  virtual const std::string& name_of_handled_type() const = 0;
  virtual const std::string& get_type_extension() const = 0;
  // A new model; the caller owns it.
  virtual KWN_MODEL* create_new_model(const KWN_PATH& path) = 0;
  // A new model read from the file, owned by the caller; null when it cannot be read.
  virtual KWN_MODEL* read_model_from_file(const KWN_PATH& path, const KWN_FILE_MODEL& file) = 0;
  virtual bool write_model_to_file(KWN_MODEL* model, const KWN_FILE_MODEL& file) = 0;
};

// The process's handlers by the name of their type (exact compare). Thread-safe.
class KWN_MODEL_HANDLER_TABLE {
 public:
  // Takes the handler over; false (and the handler deleted) when its type has one already
  // or the handler is null.
  static bool add_handler(KWN_MODEL_HANDLER* handler);
  // Deletes the handler of the type; false when there is none.
  static bool remove_handler(const std::string& type);
  // The handler of the type, null when none. It stays valid until it is removed.
  static KWN_MODEL_HANDLER* find_handler(const std::string& type);
  static std::vector<std::string> handled_types();

  // Through the handler of the type (the model's own type for a write); null or false when
  // no handler takes it.
  static KWN_MODEL* create_model(const std::string& type, const KWN_PATH& path);
  static KWN_MODEL* read_model(const std::string& type, const KWN_PATH& path,
                               const KWN_FILE_MODEL& file);
  static bool write_model(KWN_MODEL* model, const KWN_FILE_MODEL& file);
};
