// Database-manager layer: the interprocess mutex of a file path.
#pragma once

#include <memory>
#include <string>

#include "pyr_threads/pyr_threads.h"

// The interprocess mutex of one file path: pyr_threads' file lock on the path, held from
// lock() to unlock(). Threads of the process take turns on it as processes do; it is not
// recursive, so its holder does not lock it again.
class ZHN_IP_MUTEX {
 public:
  explicit ZHN_IP_MUTEX(const std::string& path) : m_path(path) {}
  ZHN_IP_MUTEX(const ZHN_IP_MUTEX&) = delete;
  ZHN_IP_MUTEX& operator=(const ZHN_IP_MUTEX&) = delete;

  const std::string& get_path() const { return m_path; }
  // Blocks until held.
  void lock();
  void unlock();

 private:
  std::string m_path;
  // Set while held.
  std::unique_ptr<TH_INTERPROCESS_SCOPED_MUTEX> m_hold;
};

class ZHN_INFO {
 public:
  // The one mutex of the path for the process (the path's text is the key); it lives until
  // the process ends. Never null.
  static ZHN_IP_MUTEX* get_interprocess_mutex(const std::string& path);
};

// Holds a mutex for its scope; a null mutex holds nothing.
class ZHN_IP_SCOPED_MUTEX {
 public:
  explicit ZHN_IP_SCOPED_MUTEX(ZHN_IP_MUTEX* mutex) : m_mutex(mutex) {
    if (m_mutex) m_mutex->lock();
  }
  ~ZHN_IP_SCOPED_MUTEX() {
    if (m_mutex) m_mutex->unlock();
  }
  ZHN_IP_SCOPED_MUTEX(const ZHN_IP_SCOPED_MUTEX&) = delete;
  ZHN_IP_SCOPED_MUTEX& operator=(const ZHN_IP_SCOPED_MUTEX&) = delete;

 private:
  ZHN_IP_MUTEX* m_mutex;
};

// Database kinds: the kind part of a stored-database file name. Distinct, file-name safe
// and without '.'.
constexpr const char* ZHN_TYPE_CMP = "cmp";
constexpr const char* ZHN_TYPE_PARSYNTH = "parsynth";
constexpr const char* ZHN_TYPE_PARSYNTH_MAIN = "parsynth_main";
constexpr const char* ZHN_TYPE_PREMAP = "premap";
constexpr const char* ZHN_TYPE_MAP = "map";
constexpr const char* ZHN_TYPE_RTLV = "rtlv";
constexpr const char* ZHN_TYPE_FNSIM = "fnsim";
constexpr const char* ZHN_TYPE_SGDIFF = "sgdiff";
constexpr const char* ZHN_TYPE_FPP = "fpp";
constexpr const char* ZHN_TYPE_ASM = "asm";
constexpr const char* ZHN_TYPE_AE = "ae";
constexpr const char* ZHN_TYPE_ELABORATED_HIERARCHY = "elab_hier";
constexpr const char* ZHN_TYPE_CMP_BB = "cmp_bb";
constexpr const char* ZHN_TYPE_MAP_BB = "map_bb";
constexpr const char* ZHN_TYPE_FITTER_POST_OPERATIONS = "fit_post_ops";
constexpr const char* ZHN_TYPE_FITTER_POST_FIT_COMPARISON = "fit_post_cmp";
constexpr const char* ZHN_TYPE_SIM = "sim";
constexpr const char* ZHN_TYPE_FRM = "frm";
