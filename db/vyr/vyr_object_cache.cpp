/*
 * Reads and writes whole slice files and keeps their descriptors open for reuse while the process
 * can spare them. A transfer first looks for a held descriptor, opens the path when there is none,
 * and then tries to reserve a place in the process-wide count g_held. A reserved descriptor is
 * stored under its slice number only after the transfer has succeeded; one without a place is
 * closed at once. Failure paths give back the descriptor and the place before vlt_io_error reports
 * the error.
 */
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>

#include "zrk_object_cache.h"

uint32_t zrk_oc_next_archive_serial() {
  static std::atomic<uint32_t> serial{0};
  return ++serial;
}

// Process id and serial keep bases apart between processes and within one: base "x" in process 120
// with serial 3 gives "x-120-3".
std::string zrk_oc_unique_base(const std::string& base) {
  char unique[48];
  std::snprintf(unique, sizeof unique, "-%ld-%u", long(getpid()),
                unsigned(zrk_oc_next_archive_serial()));
  return base + unique;
}

namespace {

// Descriptors that all slice files of the process may hold open: a quarter of the soft
// limit, at most 1024.
std::atomic<long> g_held{0};

// The limit is read once and then fixed. A soft limit of 1024 gives 256 descriptors, one of 8192
// is capped at 1024.
long held_limit() {
  static const long limit = [] {
    rlimit r;
    if (getrlimit(RLIMIT_NOFILE, &r) != 0 || r.rlim_cur == RLIM_INFINITY) return 1024L;
    return long(std::min<rlim_t>(r.rlim_cur / 4, 1024));
  }();
  return limit;
}

// A failed exchange reloads the count, so the limit is tested again before each new try and
// threads racing here cannot pass it together.
bool take_held() {
  long held = g_held.load(std::memory_order_relaxed);
  do {
    if (held >= held_limit()) return false;
  } while (!g_held.compare_exchange_weak(held, held + 1, std::memory_order_relaxed));
  return true;
}

// Opens a slice file for reading and writing; the access time is left alone where the
// process may ask for it.
int open_slice(const std::string& path, int flags) {
  int fd = ::open(path.c_str(), flags | O_RDWR | O_CLOEXEC | O_NOATIME, 0666);
  if (fd < 0 && errno == EPERM) fd = ::open(path.c_str(), flags | O_RDWR | O_CLOEXEC, 0666);
  return fd;
}

}  // namespace

ZRK_OC_SLICE_FILES::ZRK_OC_SLICE_FILES(const std::string& base, const char* extension)
    : m_prefix(base + "."), m_suffix(std::string("slicedb.") + extension) {}

ZRK_OC_SLICE_FILES::~ZRK_OC_SLICE_FILES() {
  for (size_t n = 0; n < m_fds.size(); ++n) close(uint16_t(n));
}

long ZRK_OC_SLICE_FILES::slice_of(const std::string& path) const {
  const size_t fixed = m_prefix.size() + m_suffix.size();
  // Between prefix and suffix stand one to five digits with no separator: base "a" and extension
  // "x" give 12 for "a.12slicedb.x". A number from NONE upwards is refused like a foreign path.
  if (path.size() <= fixed || path.size() > fixed + 5 ||
      path.compare(0, m_prefix.size(), m_prefix) != 0 ||
      path.compare(path.size() - m_suffix.size(), m_suffix.size(), m_suffix) != 0)
    return -1;
  long n = 0;
  for (size_t i = m_prefix.size(); i < path.size() - m_suffix.size(); ++i) {
    if (path[i] < '0' || path[i] > '9') return -1;
    n = n * 10 + (path[i] - '0');
  }
  return n < ZRK_OC_ID::NONE ? n : -1;
}

int ZRK_OC_SLICE_FILES::held(uint16_t n) const { return n < m_fds.size() ? m_fds[n] : -1; }

void ZRK_OC_SLICE_FILES::hold(uint16_t n, int fd) {
  if (m_fds.size() <= n) m_fds.resize(size_t(n) + 1, -1);
  m_fds[n] = fd;
}

void ZRK_OC_SLICE_FILES::close(uint16_t n) {
  int fd = held(n);
  if (fd < 0) return;
  ::close(fd);
  m_fds[n] = -1;
  g_held.fetch_sub(1, std::memory_order_relaxed);
}

// A descriptor that was already held gives up its place through close(); one opened by the failed
// call gives it up only if it had reserved one.
void ZRK_OC_SLICE_FILES::abandon(uint16_t n, int fd, bool opened, bool keep) {
  if (!opened) {
    close(n);
    return;
  }
  ::close(fd);
  if (keep) g_held.fetch_sub(1, std::memory_order_relaxed);
}

void ZRK_OC_SLICE_FILES::write(uint16_t n, const std::string& path,
                               const std::vector<unsigned char>& bytes) {
  int fd = held(n);
  const bool opened = fd < 0;
  bool created = false;
  bool keep = false;
  if (opened) {
    fd = open_slice(path, 0);
    // Only a file made by this call counts as created, so a later failure never unlinks one that
    // existed before. O_EXCL makes the open fail if another process creates the file in between.
    if (fd < 0 && errno == ENOENT) {
      fd = open_slice(path, O_CREAT | O_EXCL);
      created = fd >= 0;
    }
    if (fd < 0) vlt_io_error("cannot open", path, errno);
    keep = take_held();
  }
  auto give_up = [&](const char* what, int error) {
    abandon(n, fd, opened, keep);
    if (created) ::unlink(path.c_str());
    vlt_io_error(what, path, error);
  };
  if (int e = vlt_overwrite_fd(fd, bytes, created)) give_up("cannot write", e);
  if (keep) {
    hold(n, fd);
  } else if (opened && ::close(fd) != 0) {
    int e = errno;
    if (created) ::unlink(path.c_str());
    vlt_io_error("cannot close", path, e);
  }
}

void ZRK_OC_SLICE_FILES::read(uint16_t n, const std::string& path,
                              std::vector<unsigned char>& bytes) {
  int fd = held(n);
  const bool opened = fd < 0;
  bool keep = false;
  if (opened) {
    fd = open_slice(path, 0);
    if (fd >= 0) {
      keep = take_held();
    } else if (errno == EACCES) {
      fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);  // read-only: not kept for writes
    }
    if (fd < 0) vlt_io_error("cannot open", path, errno);
  }
  auto give_up = [&](const char* what, int error) {
    abandon(n, fd, opened, keep);
    vlt_io_error(what, path, error);
  };
  if (int e = vlt_read_fd(fd, bytes)) give_up("cannot read", e);
  if (keep)
    hold(n, fd);
  else if (opened)
    ::close(fd);
}
