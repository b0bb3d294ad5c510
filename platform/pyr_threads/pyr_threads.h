// Threads layer: in-process mutexes and interprocess scoped mutexes.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

class TH_MUTEX {
 public:
  void lock() { m_mutex.lock(); }
  void unlock() { m_mutex.unlock(); }
  bool try_lock() { return m_mutex.try_lock(); }

 private:
  std::mutex m_mutex;
};

// A recursive mutex that knows which thread holds it and how often.
class TH_RECURSIVE_MUTEX {
 public:
  void lock();
  void unlock();
  bool try_lock();
  bool is_held_by_current_thread() const;
  int depth() const { return m_depth.load(); }

 private:
  std::recursive_mutex m_mutex;
  std::atomic<std::thread::id> m_owner{std::thread::id()};
  std::atomic<int> m_depth{0};
};

template <class M>
class TH_SCOPED_LOCK {
 public:
  explicit TH_SCOPED_LOCK(M& m) : m_m(m) { m_m.lock(); }
  ~TH_SCOPED_LOCK() { m_m.unlock(); }
  TH_SCOPED_LOCK(const TH_SCOPED_LOCK&) = delete;
  TH_SCOPED_LOCK& operator=(const TH_SCOPED_LOCK&) = delete;

 private:
  M& m_m;
};

// Exclusive lock between processes on a file path: an advisory flock on "<path>.lock",
// created when missing. Within one process the same path is also serialized between
// threads. Blocks until the lock is held; held() is false when the lock file cannot be
// opened (unwritable directory).
class TH_INTERPROCESS_SCOPED_MUTEX {
 public:
  explicit TH_INTERPROCESS_SCOPED_MUTEX(const std::string& path);
  ~TH_INTERPROCESS_SCOPED_MUTEX();
  TH_INTERPROCESS_SCOPED_MUTEX(const TH_INTERPROCESS_SCOPED_MUTEX&) = delete;
  TH_INTERPROCESS_SCOPED_MUTEX& operator=(const TH_INTERPROCESS_SCOPED_MUTEX&) = delete;
  bool held() const { return m_fd >= 0; }
  const std::string& lock_path() const { return m_lock_path; }

 private:
  std::string m_lock_path;
  std::mutex* m_local;
  int m_fd;
};

// Whether the process shares its databases with other processes. Off unless set.
bool th_is_interprocess_mode();
void th_set_interprocess_mode(bool on);
