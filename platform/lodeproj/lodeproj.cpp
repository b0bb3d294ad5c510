/*
 * Keeps a process-wide map from type name to the handler that creates, reads and writes models of
 * that type. Model operations look up the handler under the table's mutex, then call it with the
 * mutex released, so a handler may use the table itself. An unregistered type yields null or
 * false.
 */
#include "lodeproj.h"

#include <map>
#include <mutex>

// An index past the end gives a shared empty string, static so that the returned reference stays
// valid: with two texts, index 2 is already empty.
const std::string& KWN_PATH::get_text(size_t index) const {
  static const std::string empty;
  return index < m_texts.size() ? m_texts[index] : empty;
}

KWN_MODEL::~KWN_MODEL() = default;

KWN_MODEL_HANDLER::~KWN_MODEL_HANDLER() = default;

namespace {

struct HANDLER_TABLE {
  std::mutex mutex;
  std::map<std::string, std::unique_ptr<KWN_MODEL_HANDLER>> handlers;
};

// Lives until the process ends, so handlers of libraries that unload late stay reachable.
HANDLER_TABLE& handler_table() {
  static HANDLER_TABLE* table = new HANDLER_TABLE;
  return *table;
}

}  // namespace

// Takes ownership even on failure: if the type already has a handler, that one stays and the new
// one is deleted. The name is asked for with the mutex held, so name_of_handled_type must not call
// the table.
bool KWN_MODEL_HANDLER_TABLE::add_handler(KWN_MODEL_HANDLER* handler) {
  std::unique_ptr<KWN_MODEL_HANDLER> owned(handler);
  if (!owned) return false;
  HANDLER_TABLE& table = handler_table();
  std::lock_guard<std::mutex> hold(table.mutex);
  return table.handlers.emplace(owned->name_of_handled_type(), std::move(owned)).second;
}

bool KWN_MODEL_HANDLER_TABLE::remove_handler(const std::string& type) {
  // Declared outside the locked block so the handler's destructor runs after the mutex is
  // released.
  std::unique_ptr<KWN_MODEL_HANDLER> gone;
  HANDLER_TABLE& table = handler_table();
  {
    std::lock_guard<std::mutex> hold(table.mutex);
    auto it = table.handlers.find(type);
    if (it == table.handlers.end()) return false;
    gone = std::move(it->second);
    table.handlers.erase(it);
  }
  return true;
}

// The table keeps ownership; the pointer is good only until remove_handler is called for that
// type.
KWN_MODEL_HANDLER* KWN_MODEL_HANDLER_TABLE::find_handler(const std::string& type) {
  HANDLER_TABLE& table = handler_table();
  std::lock_guard<std::mutex> hold(table.mutex);
  auto it = table.handlers.find(type);
  return it == table.handlers.end() ? nullptr : it->second.get();
}

std::vector<std::string> KWN_MODEL_HANDLER_TABLE::handled_types() {
  HANDLER_TABLE& table = handler_table();
  std::lock_guard<std::mutex> hold(table.mutex);
  std::vector<std::string> types;
  for (const auto& entry : table.handlers) types.push_back(entry.first);
  return types;
}

KWN_MODEL* KWN_MODEL_HANDLER_TABLE::create_model(const std::string& type, const KWN_PATH& path) {
  KWN_MODEL_HANDLER* handler = find_handler(type);
  return handler ? handler->create_new_model(path) : nullptr;
}

KWN_MODEL* KWN_MODEL_HANDLER_TABLE::read_model(const std::string& type, const KWN_PATH& path,
                                               const KWN_FILE_MODEL& file) {
  KWN_MODEL_HANDLER* handler = find_handler(type);
  return handler ? handler->read_model_from_file(path, file) : nullptr;
}

bool KWN_MODEL_HANDLER_TABLE::write_model(KWN_MODEL* model, const KWN_FILE_MODEL& file) {
  if (!model) return false;
  KWN_MODEL_HANDLER* handler = find_handler(model->get_type());
  return handler && handler->write_model_to_file(model, file);
}
