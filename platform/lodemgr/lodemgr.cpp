#include "lodemgr.h"

#include <map>
#include <mutex>

// The file lock also takes turns between the threads of the process, so only the holder
// touches m_hold.
void ZHN_IP_MUTEX::lock() { m_hold.reset(new TH_INTERPROCESS_SCOPED_MUTEX(m_path)); }

void ZHN_IP_MUTEX::unlock() { m_hold.reset(); }

ZHN_IP_MUTEX* ZHN_INFO::get_interprocess_mutex(const std::string& path) {
  // Left to the process's end: a holder may outlive static destruction.
  static std::mutex* table_mutex = new std::mutex();
  static auto* table = new std::map<std::string, std::unique_ptr<ZHN_IP_MUTEX>>();
  std::lock_guard<std::mutex> hold(*table_mutex);
  std::unique_ptr<ZHN_IP_MUTEX>& slot = (*table)[path];
  if (!slot) slot.reset(new ZHN_IP_MUTEX(path));
  return slot.get();
}
