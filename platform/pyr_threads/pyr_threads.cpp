/*
 * The recursive mutex changes its owner and depth only while the underlying mutex is held. The
 * interprocess lock takes a per-path mutex first and then flock, and its destructor releases them
 * in reverse. The interprocess mode is a separate atomic flag that neither lock consults.
 */
#include "pyr_threads.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>

void TH_RECURSIVE_MUTEX::lock() {
  m_mutex.lock();
  m_owner.store(std::this_thread::get_id());
  ++m_depth;
}

bool TH_RECURSIVE_MUTEX::try_lock() {
  if (!m_mutex.try_lock()) return false;
  m_owner.store(std::this_thread::get_id());
  ++m_depth;
  return true;
}

void TH_RECURSIVE_MUTEX::unlock() {
  // Cleared while the mutex is still held; after the release it could wipe out the next holder's
  // id.
  if (--m_depth == 0) m_owner.store(std::thread::id());
  m_mutex.unlock();
}

bool TH_RECURSIVE_MUTEX::is_held_by_current_thread() const {
  return m_depth.load() > 0 && m_owner.load() == std::this_thread::get_id();
}

namespace {
std::mutex g_table_mutex;
std::map<std::string, std::unique_ptr<std::mutex>>& local_table() {
  static auto* t = new std::map<std::string, std::unique_ptr<std::mutex>>();
  return *t;
}
std::atomic<bool> g_interprocess{false};
}  // namespace

TH_INTERPROCESS_SCOPED_MUTEX::TH_INTERPROCESS_SCOPED_MUTEX(const std::string& path)
    : m_lock_path(path + ".lock"), m_local(nullptr), m_fd(-1) {
  {
    std::lock_guard<std::mutex> g(g_table_mutex);
    auto& slot = local_table()[m_lock_path];
    if (!slot) slot.reset(new std::mutex());
    // Entries are never erased, so the pointer stays valid after the table lock is dropped.
    m_local = slot.get();
  }
  m_local->lock();
  m_fd = ::open(m_lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  // The per-path mutex stays locked on failure, and the destructor still unlocks it.
  if (m_fd < 0) return;
  while (::flock(m_fd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      ::close(m_fd);
      m_fd = -1;
      return;
    }
  }
}

TH_INTERPROCESS_SCOPED_MUTEX::~TH_INTERPROCESS_SCOPED_MUTEX() {
  if (m_fd >= 0) {
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
  }
  m_local->unlock();
}

bool th_is_interprocess_mode() { return g_interprocess.load(); }
void th_set_interprocess_mode(bool on) { g_interprocess.store(on); }
