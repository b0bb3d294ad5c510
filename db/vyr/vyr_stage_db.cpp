// Stage databases: stored-file names, reads and writes of the three instance classes, and
// the process-wide cache of compile instances.
#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>

#include "lodemgr/lodemgr.h"
#include "pyr_basics/gen_profiler.h"
#include "pyr_basics/pyr_basics.h"
#include "pyr_files/pyr_files.h"
#include "pyr_notes/pyr_msgs.h"
#include "pyr_notes/pyr_notes.h"
#include "pyr_settings/pyr_settings.h"
#include "pyr_threads/pyr_threads.h"
#include "vyr_action_point_sys.h"
#include "vyr_assert.h"
#include "vyr_msgs_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_root_file_sys.h"
#include "vyr_stage_db_sys.h"
#include "vyr_tools_sys.h"

// Finds, reads, writes and deletes stage database files, and shares loaded compile instances
// through one cache keyed by name and stage. A compile read resolves the asked stage to a concrete
// one, compares the cached file stamp with the file on disk, and either returns the held instance
// or deletes it and reads again. Holders count their use in the cache entry, and each counted read
// is to be matched by a close. When an instance is deleted under its holders, a retired record
// lets their later closes settle by address alone. The cache and the retired records share one
// mutex, which the public functions take and the internal helpers expect to be held. Simulation
// and software-build instances bypass the cache and belong to whoever reads them.
typedef VYR_ACTION_PT_INSTANCE::VLT_FILE_TYPE VLT_FILE_TYPE;
typedef VYR_ACTION_PT_INSTANCE AP;

namespace {

// The order is a preference, not a time order: a stage listed earlier wins even when a later one
// has a newer file. VLT_NONE ends the list, and the loops over it stop there, so it must stay
// last.
const VLT_FILE_TYPE kSearchOrder[] = {
    AP::VLT_CMP, AP::VLT_MAP, AP::VLT_MAP_BB, AP::VLT_AE, AP::VLT_ELABORATED_HIERARCHY,
    AP::VLT_NONE};

// What the cache compares to tell a rewritten file: time to the nanosecond and size. A
// zero time means the file did not exist when the instance was cached.
struct FILE_STAMP {
  int64_t seconds = 0;
  int64_t nanoseconds = 0;
  uint64_t size = 0;
  // The size plays no part: a file that exists but is empty still has a time, so its stamp is not
  // zero.
  bool zero() const { return seconds == 0 && nanoseconds == 0; }
  bool operator==(const FILE_STAMP& o) const {
    return seconds == o.seconds && nanoseconds == o.nanoseconds && size == o.size;
  }
  // Nanoseconds decide only between equal seconds: 11 s + 0 ns is later than 10 s + 900 ns, and 10
  // s + 5 ns is later than 10 s + 3 ns. Equal times are not later in either direction.
  bool later_than(const FILE_STAMP& o) const {
    return seconds != o.seconds ? seconds > o.seconds : nanoseconds > o.nanoseconds;
  }
};

// False (stamp zero) when the file has no status.
bool file_stamp(const std::string& name, const char* kind, FILE_STAMP* stamp) {
  FIO_STAT st;
  *stamp = FILE_STAMP();
  // The stamp was cleared just above, so a failed status leaves a zero stamp and not the caller's
  // old values.
  if (!FIO_FILE_SYSTEM::status(FIO_PATH(vyr_vlt_file_name(name, kind)), &st)) return false;
  stamp->seconds = st.modification_time;
  stamp->nanoseconds = st.modification_time_ns;
  stamp->size = st.size;
  return true;
}

struct VYR_CAP_VLT_CACHE_ENTRY {
  // The entry takes ownership of the instance, which must not be null. The stamp is read from disk
  // here, so the file to compare with is the one present when the entry is made.
  VYR_CAP_VLT_CACHE_ENTRY(VYR_CMP_ACTION_PT_INSTANCE* inst, const std::string& name,
                          VLT_FILE_TYPE stage)
      : m_cap_inst(inst), m_name(name), m_stage(stage) {
    VYR_ASSERT_TEXT(inst != nullptr, "cap_inst != 0");
    file_stamp(name, vyr_vlt_type_to_db_type(stage), &m_stamp);
  }
  // Deletes whatever instance is still attached. Code that deletes the instance separately, or
  // that finds it in a second entry, must set m_cap_inst to null first or it would be deleted
  // twice.
  ~VYR_CAP_VLT_CACHE_ENTRY() { delete m_cap_inst; }
  VYR_CAP_VLT_CACHE_ENTRY(const VYR_CAP_VLT_CACHE_ENTRY&) = delete;
  VYR_CAP_VLT_CACHE_ENTRY& operator=(const VYR_CAP_VLT_CACHE_ENTRY&) = delete;

  // Gives back one hold. Reaching zero neither deletes the instance nor removes the entry; that is
  // left to the callers that clear the cache.
  void release(VYR_CMP_ACTION_PT_INSTANCE* inst) {
    VYR_ASSERT_TEXT(m_ref_count > 0, "m_ref_count > 0");
    VYR_ASSERT_TEXT(inst == m_cap_inst, "cap_inst == m_cap_inst");
    --m_ref_count;
  }
  // Puts another instance into the same entry and keeps the reference count, so earlier holds
  // carry over to the new instance. A null instance leaves the old stamp in place.
  void refill(VYR_CMP_ACTION_PT_INSTANCE* inst, const std::string& name, VLT_FILE_TYPE stage) {
    delete m_cap_inst;
    m_cap_inst = inst;
    m_name = name;
    m_stage = stage;
    if (inst) file_stamp(name, vyr_vlt_type_to_db_type(stage), &m_stamp);
  }

  // A new entry starts with one hold, whichever path creates it.
  uint32_t m_ref_count = 1;
  VYR_CMP_ACTION_PT_INSTANCE* m_cap_inst;
  FILE_STAMP m_stamp;
  std::string m_name;
  // VLT_NONE between the deletion of a stale instance and the refill; otherwise the concrete stage
  // whose file the stamp describes.
  VLT_FILE_TYPE m_stage;
};

// Keys are compared without regard to case, so "Top.sta_map" and "top.STA_MAP" name the same
// entry.
struct KEY_LESS {
  bool operator()(const std::string& a, const std::string& b) const {
    return gen_stricmp(a.c_str(), b.c_str()) < 0;
  }
};
typedef std::map<std::string, VYR_CAP_VLT_CACHE_ENTRY*, KEY_LESS> CACHE_MAP;

// An instance that the cache deleted while callers still held it: their releases go to the
// entry of its key (when there is one) and delete nothing.
struct RETIRED {
  // Cache key the instance was held under when it was deleted; a close looks up the present entry
  // through it.
  std::string key;
  // Closes still expected for the deleted address. The record is erased when this reaches zero.
  uint32_t holders;
};
typedef std::map<const VYR_CMP_ACTION_PT_INSTANCE*, RETIRED> RETIRED_MAP;

// Built in this order when the library loads.
TH_MUTEX vyr_sap_file_mutex;
// Destroyed when the library unloads; entries still in it are neither written nor deleted.
CACHE_MAP g_cap_vlt_cache;
RETIRED_MAP g_retired_caps;
CACHE_MAP* const vyr_cap_vlt_cache = &g_cap_vlt_cache;
RETIRED_MAP* const vyr_retired_caps = &g_retired_caps;
// Guards both the cache and the retired records, which have to change together: a close reads one
// and may update the other.
TH_MUTEX vyr_cap_cache_mutex;

typedef std::lock_guard<TH_MUTEX> CACHE_LOCK;

// For name "top" and the stage VLT_STA_MAP the key is "top.sta_map". Stages that map to the same
// file kind share a key, just as they share a file.
std::string cache_key(const std::string& name, VLT_FILE_TYPE stage) {
  return name + "." + vyr_vlt_type_to_db_type(stage);
}

// The symbolic stages and VLT_NONE have no file of their own and must be resolved before they can
// form a key.
void require_concrete(VLT_FILE_TYPE stage) {
  VYR_ASSERT_TEXT(vyr_is_valid_stage_type(stage), "vyr_is_valid_stage_type(stage)");
}

CACHE_MAP* vyr_cap_cache() { return vyr_cap_vlt_cache; }

// An address the cache holds again (a new instance allocated where a deleted one was) is no
// longer a retired one: the holds of the deleted one move to the entry that now holds it,
// whose releases they will be.
void adopt_retired(const VYR_CMP_ACTION_PT_INSTANCE* inst, VYR_CAP_VLT_CACHE_ENTRY* entry) {
  RETIRED_MAP::iterator old = vyr_retired_caps->find(inst);
  if (old == vyr_retired_caps->end()) return;
  // When the record's key leads to this same entry, its count already includes the old holds,
  // because a refill keeps the count. Only holds counted in another entry have to move.
  CACHE_MAP::iterator was = vyr_cap_cache()->find(old->second.key);
  if (was != vyr_cap_cache()->end() && was->second != entry) {
    // The smaller number keeps the unsigned count from wrapping. With 3 holders recorded but a
    // count of 2 in the old entry, 2 holds move and the old entry drops to 0.
    uint32_t moved = std::min(old->second.holders, was->second->m_ref_count);
    was->second->m_ref_count -= moved;
    entry->m_ref_count += moved;
  }
  // The address is live again, so the record goes even if nothing moved; a close of this pointer
  // now finds the cache entry first.
  vyr_retired_caps->erase(old);
}

void retire(const VYR_CMP_ACTION_PT_INSTANCE* inst, const std::string& key, uint32_t holders) {
  // With no holders left there is no close to wait for, and a leftover record for the address
  // would catch a later close of an unrelated instance allocated there.
  if (holders == 0) {
    vyr_retired_caps->erase(inst);
    return;
  }
  (*vyr_retired_caps)[inst] = RETIRED{key, holders};
}

// A name manager for the duration of a scope, made when none exists.
class SCOPED_NAME_MGR {
 public:
  explicit SCOPED_NAME_MGR(VYR_CMP_ACTION_PT_INSTANCE* inst = nullptr) {
    // An existing manager is used as it is, and m_made stays false so that this scope does not
    // remove it. Nested scopes therefore leave the outermost one in charge.
    if (VYR_NAME_MGR::is_initialized()) return;
    if (inst)
      VYR_NAME_MGR::init(inst);
    else
      VYR_NAME_MGR::init();
    m_made = true;
    VYR_ASSERT_TEXT(vyr_get_current_name_mgr() != nullptr, "mgr != 0");
  }
  ~SCOPED_NAME_MGR() {
    if (m_made) VYR_NAME_MGR::uninit();
  }
  VYR_NAME_MGR* get() const { return vyr_get_current_name_mgr(); }
  SCOPED_NAME_MGR(const SCOPED_NAME_MGR&) = delete;
  SCOPED_NAME_MGR& operator=(const SCOPED_NAME_MGR&) = delete;

 private:
  bool m_made = false;
};

// Deletes an instance the cache holds: opened on the name manager while its destructor runs.
// Without a successor the manager's references to it are dropped afterwards (it may be open
// nested); a replacement redirects them itself. Every other entry holding it goes too.
void delete_cached_instance(VYR_CMP_ACTION_PT_INSTANCE* inst, const std::string& key,
                            uint32_t holders, VYR_CAP_VLT_CACHE_ENTRY* owner,
                            bool replaced_later = false) {
  // The same instance may sit in the cache under several keys. Those other entries are dropped
  // before the instance dies, with their pointer cleared first so that their destructor does not
  // delete it too. The erase returns the next iterator, which keeps the walk valid.
  for (CACHE_MAP::iterator it = vyr_cap_vlt_cache->begin(); it != vyr_cap_vlt_cache->end();) {
    if (it->second != owner && it->second->m_cap_inst == inst) {
      it->second->m_cap_inst = nullptr;
      delete it->second;
      it = vyr_cap_vlt_cache->erase(it);
    } else {
      ++it;
    }
  }
  SCOPED_NAME_MGR mgr(inst);
  mgr.get()->open_cap_inst(inst);
  // Cleared before the delete, so the owner never holds a dangling pointer and its own destructor
  // or a refill has nothing to delete again.
  owner->m_cap_inst = nullptr;
  delete inst;
  mgr.get()->close_cap_inst_for_delete(nullptr);
  // With replaced_later set, the manager keeps its references to the old address until the caller
  // redirects them, so such a caller must call replace_cap_inst on its success and failure paths
  // alike.
  if (!replaced_later) mgr.get()->replace_cap_inst(inst, nullptr);
  // From here on the address serves only as a map key and is not dereferenced.
  retire(inst, key, holders);
}

// Removes an entry: deletes its instance as above, then the entry.
void remove_entry(CACHE_MAP::iterator it, uint32_t holders) {
  // The entry pointer and a copy of the key are taken first, since erasing the map node destroys
  // both the iterator and the key string. The entry itself lives until the last line, as it is the
  // owner passed to the deletion.
  VYR_CAP_VLT_CACHE_ENTRY* entry = it->second;
  std::string key = it->first;
  vyr_cap_vlt_cache->erase(it);
  if (entry->m_cap_inst) delete_cached_instance(entry->m_cap_inst, key, holders, entry);
  delete entry;
}

// A linear search by address, because the map is ordered by key. It compares pointers only, so it
// accepts the address of an instance that has already been deleted.
CACHE_MAP::iterator find_entry_of(const VYR_CMP_ACTION_PT_INSTANCE* inst) {
  for (CACHE_MAP::iterator it = vyr_cap_vlt_cache->begin(); it != vyr_cap_vlt_cache->end(); ++it)
    if (it->second->m_cap_inst == inst) return it;
  return vyr_cap_vlt_cache->end();
}

// Null means that nothing is cached under the key; the disk is not consulted.
VYR_CAP_VLT_CACHE_ENTRY* find_cap_cache_entry(const std::string& name, VLT_FILE_TYPE stage) {
  require_concrete(stage);
  CACHE_MAP::iterator it = vyr_cap_vlt_cache->find(cache_key(name, stage));
  return it == vyr_cap_vlt_cache->end() ? nullptr : it->second;
}

void insert_cap_cache_entry(const std::string& name, VLT_FILE_TYPE stage,
                            VYR_CAP_VLT_CACHE_ENTRY* entry) {
  require_concrete(stage);
  // The map takes ownership of the entry. If the key is already there, the existing entry stays
  // and the new one is deleted together with its instance, so callers look the key up first under
  // the same lock.
  if (!vyr_cap_vlt_cache->emplace(cache_key(name, stage), entry).second) {
    delete entry;
    return;
  }
  // Done after the insertion, so that holds left under another key can move to an entry that is
  // already in the cache.
  adopt_retired(entry->m_cap_inst, entry);
}

void remove_cap_cache_entry(const std::string& name, VLT_FILE_TYPE stage, uint32_t holders) {
  require_concrete(stage);
  CACHE_MAP::iterator it = vyr_cap_vlt_cache->find(cache_key(name, stage));
  if (it != vyr_cap_vlt_cache->end()) remove_entry(it, holders);
}

// Stage resolution through the stored files.
VLT_FILE_TYPE last_successful_stage(const std::string& name) {
  // With map and ae files present but no cmp file, the result is VLT_MAP, whatever their times.
  // With none of the listed files, it is VLT_NONE.
  for (const VLT_FILE_TYPE* s = kSearchOrder; *s != AP::VLT_NONE; ++s)
    if (vyr_vlt_file_exists(name, vyr_vlt_type_to_db_type(*s))) return *s;
  return AP::VLT_NONE;
}

VLT_FILE_TYPE most_recent_stage(const std::string& name) {
  VLT_FILE_TYPE best = AP::VLT_NONE;
  int64_t best_time = 0;
  for (const VLT_FILE_TYPE* s = kSearchOrder; *s != AP::VLT_NONE; ++s) {
    const char* kind = vyr_vlt_type_to_db_type(*s);
    if (!vyr_vlt_file_exists(name, kind)) continue;
    int64_t t = vyr_vlt_file_time(name, kind);
    // The strict comparison lets the earlier stage win a tie: cmp and map files both written in
    // second 100 give VLT_CMP. A file that vanishes between the two calls has time 0 and cannot
    // win.
    if (t > best_time) {
      best_time = t;
      best = *s;
    }
  }
  return best;
}

// Concrete stages pass through without a look at the disk. A symbolic stage gives VLT_NONE when no
// listed file exists, which callers have to handle before forming a key.
VLT_FILE_TYPE resolve_stage(const std::string& name, VLT_FILE_TYPE stage) {
  if (stage == AP::VLT_LAST_SUCCESSFUL) return last_successful_stage(name);
  if (stage == AP::VLT_MOST_RECENT) return most_recent_stage(name);
  return stage;
}

VYR_CAP_VLT_CACHE_ENTRY* find_cached_cap(const std::string& name, VLT_FILE_TYPE stage) {
  // With this setting on, the files on disk choose the stage and only then is the cache asked, so
  // the result can be null although another stage is cached. When no file exists, the compile
  // stage is tried. With it off, the choice is made among cached entries alone.
  if (cfg_is_on("vyr_new_cache_no_update", false)) {
    VLT_FILE_TYPE resolved = resolve_stage(name, stage);
    if (resolved == AP::VLT_NONE) resolved = AP::VLT_CMP;
    return find_cap_cache_entry(name, resolved);
  }
  if (stage == AP::VLT_LAST_SUCCESSFUL) {
    for (const VLT_FILE_TYPE* s = kSearchOrder; *s != AP::VLT_NONE; ++s)
      if (VYR_CAP_VLT_CACHE_ENTRY* entry = find_cap_cache_entry(name, *s)) return entry;
    return nullptr;
  }
  if (stage == AP::VLT_MOST_RECENT) {
    VYR_CAP_VLT_CACHE_ENTRY* best = nullptr;
    // Starts at zero, so an entry cached without a file, whose stamp is also zero, is never later
    // and is never chosen here.
    FILE_STAMP best_stamp;
    for (const VLT_FILE_TYPE* s = kSearchOrder; *s != AP::VLT_NONE; ++s) {
      VYR_CAP_VLT_CACHE_ENTRY* entry = find_cap_cache_entry(name, *s);
      if (entry && entry->m_stamp.later_than(best_stamp)) {
        best = entry;
        best_stamp = entry->m_stamp;
      }
    }
    return best;
  }
  // Returned before the lookup, which asserts on a stage that is not concrete.
  if (stage == AP::VLT_NONE) return nullptr;
  return find_cap_cache_entry(name, stage);
}

// Reads the root of the stored file of (name, kind) through `read` (archive, root).
template <class T, class R>
T* read_root(const std::string& name, const char* kind, R&& read) {
  // A transfer that does not succeed yields null even if root was set on the way, so callers need
  // only test the pointer.
  T* root = nullptr;
  bool ok = vyr_reported_transfer([&] {
    VLT_ARCHIVE archive(gen_generate_vlt_filename(name.c_str(), kind).c_str());
    bool done = read(archive, root);
    archive.close();
    return done;
  });
  return ok ? root : nullptr;
}

// The cached read shared by read_vlt (counting, renaming the first chip too, a stale entry
// whenever its file changed or went) and get_cached_vlt (not counting; a file that went
// keeps the cached instance).
VYR_CMP_ACTION_PT_INSTANCE* cached_read(const std::string& name, VLT_FILE_TYPE stage, bool counting,
                                        bool* replaced) {
  // From here on the stage is concrete, so the key, the file kind and the stamp all refer to one
  // file.
  stage = resolve_stage(name, stage);
  // Nothing is cached or read, and the caller's replaced flag keeps its earlier value.
  if (stage == AP::VLT_NONE) return nullptr;
  const char* kind = vyr_vlt_type_to_db_type(stage);
  bool was_replaced = false;
  VYR_CAP_VLT_CACHE_ENTRY* entry = find_cap_cache_entry(name, stage);
  VYR_CMP_ACTION_PT_INSTANCE* old_inst = nullptr;
  if (entry) {
    // Counted before the freshness check, so the new hold survives a refill. If the read fails,
    // the hold disappears with the entry.
    if (counting) ++entry->m_ref_count;
    FILE_STAMP now;
    bool exists = file_stamp(name, kind, &now);
    bool current;
    if (entry->m_stamp.zero())
      // No file when cached: current until one appears (get_cached_vlt) or for good.
      current = counting || !exists;
    else
      current = exists ? now == entry->m_stamp : !counting;
    // The usual hit: the file is only checked for its status and not read.
    if (current && entry->m_cap_inst) {
      if (replaced) *replaced = false;
      return entry->m_cap_inst;
    }
    if (!current && entry->m_cap_inst) {
      was_replaced = true;
      old_inst = entry->m_cap_inst;
      // The hold just added belongs to the coming instance and not to the old one. With a count of
      // 2 before a counting read, the count becomes 3 and 2 holders are retired; the refilled
      // entry keeps all 3, and the two old closes later lower it to 1.
      uint32_t holders = entry->m_ref_count - (counting ? 1 : 0);
      // The old instance is deleted before the new one is read, so pointers to it are dead even if
      // the read then fails. The name manager's references wait for the redirect below.
      delete_cached_instance(old_inst, cache_key(name, stage), holders, entry, true);
      entry->m_stage = AP::VLT_NONE;
    }
  }
  VYR_CMP_ACTION_PT_INSTANCE* inst = vyr_read_cap_vlt_file(name, kind);
  if (inst) {
    // The stored name can differ from the one asked for. The instance takes the asked name because
    // later writes and stamps build their file name from it.
    if (inst->get_name() != name) {
      inst->set_name(name.c_str());
      if (counting && inst->get_chip()) inst->get_chip()->set_name(name.c_str());
    }
    if (entry) {
      // Refilling in place keeps the holds, while the stamp is taken again from the file just
      // read.
      entry->refill(inst, name, stage);
      adopt_retired(inst, entry);
      // Completes the deletion above by pointing the manager's references at the new instance.
      if (VYR_NAME_MGR::is_initialized())
        vyr_get_current_name_mgr()->replace_cap_inst(old_inst, inst);
    } else {
      insert_cap_cache_entry(name, stage, new VYR_CAP_VLT_CACHE_ENTRY(inst, name, stage));
    }
  } else if (entry) {
    // The read failed after the old instance was deleted, so the manager's references are dropped
    // here instead of redirected.
    if (old_inst && VYR_NAME_MGR::is_initialized())
      vyr_get_current_name_mgr()->replace_cap_inst(old_inst, nullptr);
    // The entry has no instance by now, so only the entry goes. The retired record made above
    // stays, and the old holders can still close.
    remove_cap_cache_entry(name, stage, 0);
  }
  if (replaced) *replaced = was_replaced;
  return inst;
}

void stamp_written(VYR_CMP_ACTION_PT_INSTANCE* inst, VLT_FILE_TYPE stage) {
  const std::string& name = inst->get_name();
  std::string written_key;
  // Left empty for a stage that is not concrete; no entry then counts as the written one.
  if (vyr_is_valid_stage_type(stage)) written_key = cache_key(name, stage);
  FILE_STAMP written;
  file_stamp(name, vyr_vlt_type_to_db_type(stage), &written);
  // Refreshes the stamps of the entries holding this instance after its file was written. Without
  // it the next read would see a changed file, delete the instance that was just saved and load it
  // again.
  for (CACHE_MAP::value_type& item : *vyr_cap_vlt_cache) {
    VYR_CAP_VLT_CACHE_ENTRY* entry = item.second;
    if (entry->m_cap_inst != inst) continue;
    bool written_entry = !written_key.empty() &&
                         gen_stricmp(item.first.c_str(), written_key.c_str()) == 0;
    if (written_entry) {
      // Also turns a zero stamp into a real one once the file exists, so changes to it are noticed
      // from now on.
      entry->m_stamp = written;
    } else if (!entry->m_stamp.zero()) {
      FILE_STAMP own;
      // An entry for another stage of the same instance is stamped from its own file, not from the
      // one just written. If that file has no status, the old stamp stays.
      if (file_stamp(name, vyr_vlt_type_to_db_type(entry->m_stage), &own)) entry->m_stamp = own;
    }
  }
}

// Adapts the pointer transfer functions of the simulation and software-build classes to read_root;
// compile instances have a reader of their own.
template <class T>
T* read_vlt_file(const std::string& name, const char* kind, bool (*xfr)(VYR_VLT_SEGMENT&, T*&)) {
  return read_root<T>(name, kind, [&](VLT_ARCHIVE& archive, T*& root) {
    return vlt_read_ptr(archive, "", VLT_VYR_SEG_BASE::extension(), xfr, root);
  });
}

template <class T>
bool write_vlt_file(T* inst, const std::string& name, const char* kind,
                    bool (*xfr)(VYR_VLT_SEGMENT&, T*&)) {
  bool ok = vyr_reported_transfer([&] {
    std::string base = gen_generate_vlt_filename(name.c_str(), kind);
    // The directory has to exist before the archive is opened in it; if it cannot be made, the
    // write fails without touching an archive.
    if (!gen_make_vlt_directory(base)) return false;
    VLT_ARCHIVE archive(base.c_str());
    bool done = vlt_write_ptr(archive, "", VLT_VYR_SEG_BASE::extension(), xfr, inst, -1, 0);
    archive.close();
    return done;
  });
  if (!ok) vyr_debug_msg("An error occurred while writing the database.");
  return ok;
}

template <class T>
T* read_uncached(const std::string& name, const char* kind, const char* what,
                 T* (*reader)(const std::string&, const char*)) {
  // A missing file is an ordinary case here: it gives a debug message and null, and no transfer is
  // started.
  if (!vyr_vlt_file_exists(name, kind)) {
    vyr_debug_msg("%s instance VLT file : %s does not exist.", what,
                  vyr_vlt_file_name(name, kind).c_str());
    return nullptr;
  }
  return reader(name, kind);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Stages and files

bool vyr_is_valid_stage_type(VLT_FILE_TYPE stage) {
  // Relies on the order of the enumeration: whatever is at or above VLT_NONE is refused, so a new
  // concrete stage must be placed below it.
  return stage != AP::VLT_LAST_SUCCESSFUL && stage != AP::VLT_MOST_RECENT && stage < AP::VLT_NONE;
}

const char* vyr_vlt_type_to_db_type(VLT_FILE_TYPE stage) {
  switch (stage) {
    case AP::VLT_PARSYNTH: return ZHN_TYPE_PARSYNTH;
    case AP::VLT_PARSYNTH_MAIN: return ZHN_TYPE_PARSYNTH_MAIN;
    case AP::VLT_PREMAP: return ZHN_TYPE_PREMAP;
    case AP::VLT_MAP: return ZHN_TYPE_MAP;
    case AP::VLT_RTLV: return ZHN_TYPE_RTLV;
    case AP::VLT_FNSIM: return ZHN_TYPE_FNSIM;
    case AP::VLT_SGDIFF: return ZHN_TYPE_SGDIFF;
    case AP::VLT_FPP: return ZHN_TYPE_FPP;
    case AP::VLT_ASM: return ZHN_TYPE_ASM;
    case AP::VLT_AE: return ZHN_TYPE_AE;
    case AP::VLT_ELABORATED_HIERARCHY: return ZHN_TYPE_ELABORATED_HIERARCHY;
    case AP::VLT_CMP_BB: return ZHN_TYPE_CMP_BB;
    case AP::VLT_MAP_BB: return ZHN_TYPE_MAP_BB;
    case AP::VLT_STA_MAP: return "sta_map";
    case AP::VLT_STA_CMP: return "sta_cmp";
    case AP::VLT_FITTER_POST_OPERATIONS: return ZHN_TYPE_FITTER_POST_OPERATIONS;
    case AP::VLT_FITTER_POST_FIT_COMPARISON: return ZHN_TYPE_FITTER_POST_FIT_COMPARISON;
    // Covers VLT_CMP and also a value without a case, such as VLT_NONE. A caller that must tell
    // these apart has to test the stage before asking for the kind.
    default: return ZHN_TYPE_CMP;
  }
}

std::string vyr_vlt_file_name(const std::string& name, const char* kind) {
  // One archive per thread only names files: making one seeds a session from the system's
  // random source, which would dominate a cached hit.
  thread_local VLT_ARCHIVE archive;
  // Opening it again points the thread's archive at this name, so nothing carries over from the
  // previous call.
  archive.open(gen_generate_vlt_filename(name.c_str(), kind).c_str());
  return VLT_BASE_SEGMENT::filename(archive, "", VLT_VYR_SEG_BASE::extension());
}

bool vyr_vlt_file_exists(const std::string& name, const char* kind) {
  std::string file = vyr_vlt_file_name(name, kind);
  bool exists = FIO_FILE_SYSTEM::exists(FIO_PATH(file));
  if (msg_local_debug_enabled())
    vyr_debug_msg(exists ? "%s exists" : "%s does not exist", file.c_str());
  return exists;
}

int64_t vyr_vlt_file_time(const std::string& name, const char* kind) {
  FIO_STAT st;
  // Zero stands for a file without status. The time is in whole seconds, coarser than the stamps
  // the cache compares.
  if (!FIO_FILE_SYSTEM::status(FIO_PATH(vyr_vlt_file_name(name, kind)), &st)) return 0;
  return st.modification_time;
}

bool vyr_delete_vlt_file(const std::string& name, const char* kind) {
  std::string file = vyr_vlt_file_name(name, kind);
  FIO_FILE_SYSTEM::remove_if_exists(FIO_PATH(file));
  // Success is judged by the file's absence afterwards, so deleting a file that was never there
  // also returns true.
  bool gone = !FIO_FILE_SYSTEM::exists(FIO_PATH(file));
  vyr_debug_msg(gone ? "Deleted %s" : "Failed to delete %s", file.c_str());
  return gone;
}

// Goes straight to the disk and leaves the cache alone; the cached read uses it for the actual
// load.
VYR_CMP_ACTION_PT_INSTANCE* vyr_read_cap_vlt_file(const std::string& name, const char* kind) {
  return read_root<VYR_CMP_ACTION_PT_INSTANCE>(
      name, kind, [](VLT_ARCHIVE& archive, VYR_CMP_ACTION_PT_INSTANCE*& root) {
        return vyr_read_cap_inst_root(root, archive);
      });
}

VYR_SIM_ACTION_PT_INSTANCE* vyr_read_sap_vlt_file(const std::string& name, const char* kind) {
  return read_vlt_file(name, kind, &vyr_xfr_sap_inst_ptr);
}

VYR_FRM_ACTION_PT_INSTANCE* vyr_read_fap_vlt_file(const std::string& name, const char* kind) {
  return read_vlt_file(name, kind, &vyr_xfr_fap_inst_ptr);
}

bool vyr_write_cap_vlt_file(VYR_CMP_ACTION_PT_INSTANCE* inst, const std::string& name,
                            const char* kind) {
  return write_vlt_file(inst, name, kind, &vyr_xfr_cap_inst_ptr);
}

bool vyr_write_sap_vlt_file(VYR_SIM_ACTION_PT_INSTANCE* inst, const std::string& name,
                            const char* kind) {
  return write_vlt_file(inst, name, kind, &vyr_xfr_sap_inst_ptr);
}

bool vyr_write_fap_vlt_file(VYR_FRM_ACTION_PT_INSTANCE* inst, const std::string& name,
                            const char* kind) {
  return write_vlt_file(inst, name, kind, &vyr_xfr_fap_inst_ptr);
}

int64_t vyr_cap_cache_ref_count(const std::string& name, VLT_FILE_TYPE stage) {
  CACHE_LOCK hold(vyr_cap_cache_mutex);
  VYR_CAP_VLT_CACHE_ENTRY* entry = find_cap_cache_entry(name, stage);
  // -1 means not cached, while 0 means cached with no holder left. Widening to a signed 64-bit
  // value keeps large counts apart from -1.
  return entry ? int64_t(entry->m_ref_count) : -1;
}

size_t vyr_cap_cache_size() {
  CACHE_LOCK hold(vyr_cap_cache_mutex);
  return vyr_cap_vlt_cache->size();
}

// ---------------------------------------------------------------------------------------
// Compile databases

VYR_CMP_ACTION_PT_INSTANCE* VYR_CMP_ACTION_PT_INSTANCE::read_vlt(const FIO_PATH&,
                                                                 const std::string& name,
                                                                 VLT_FILE_TYPE stage,
                                                                 bool* replaced) {
  GEN_PROFILER profile("VYR", "VYR_CMP_ACTION_PT_INSTANCE::read_vlt", 2147483647);
  // Taken before the lock, so the reported time includes any wait for other cache users.
  auto start = std::chrono::steady_clock::now();
  VYR_CMP_ACTION_PT_INSTANCE* inst;
  {
    // The inner block frees the mutex before the message is written. The lock covers the whole
    // load, so two threads asking for the same database read it once.
    CACHE_LOCK hold(vyr_cap_cache_mutex);
    inst = cached_read(name, stage, true, replaced);
  }
  if (inst) {
    // The cast drops the fraction: 1.9 seconds are reported as 1, and a cache hit usually as 0.
    auto spent =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    vyr_debug_msg("Spent %d seconds reading cap instance 0x%lx", int(spent.count()),
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(inst)));
  }
  return inst;
}

VYR_CMP_ACTION_PT_INSTANCE* VYR_CMP_ACTION_PT_INSTANCE::get_cached_vlt(const FIO_PATH&,
                                                                       const std::string& name,
                                                                       VLT_FILE_TYPE stage) {
  CACHE_LOCK hold(vyr_cap_cache_mutex);
  // A hit adds no hold, so the pointer lasts only until the cache replaces or removes the entry.
  return cached_read(name, stage, false, nullptr);
}

VYR_CMP_ACTION_PT_INSTANCE* VYR_CMP_ACTION_PT_INSTANCE::get_cached_vlt_no_update(
    const FIO_PATH&, const std::string& name, VLT_FILE_TYPE stage) {
  CACHE_LOCK hold(vyr_cap_cache_mutex);
  // Looks only for what is cached and never loads. The returned instance may be older than its
  // file, and no hold is added.
  VYR_CAP_VLT_CACHE_ENTRY* entry = find_cached_cap(name, stage);
  return entry ? entry->m_cap_inst : nullptr;
}

bool VYR_CMP_ACTION_PT_INSTANCE::close_vlt(VYR_CMP_ACTION_PT_INSTANCE** inst, VLT_FILE_TYPE,
                                           bool delete_if_uncached) {
  VYR_ASSERT_TEXT(inst != nullptr && *inst != nullptr, "cap_inst != 0 && (*cap_inst) != 0");
  CACHE_LOCK hold(vyr_cap_cache_mutex);
  // The entry is found by address, so the stage argument has no effect.
  CACHE_MAP::iterator it = find_entry_of(*inst);
  if (it != vyr_cap_vlt_cache->end()) {
    // The instance stays cached even at zero holds, ready for the next read.
    it->second->release(*inst);
  } else {
    // The address may belong to an instance the cache has already deleted. It is used only as a
    // key here, and deleting it again would be a double delete.
    RETIRED_MAP::iterator old = vyr_retired_caps->find(*inst);
    if (old != vyr_retired_caps->end()) {
      // Deleted by the cache: the release goes to the entry that replaced it.
      CACHE_MAP::iterator now = vyr_cap_vlt_cache->find(old->second.key);
      // Replacement keeps the old holds in the entry's count, so this close lowers both that count
      // and the record's holders. The test for zero prevents an unsigned wrap.
      if (now != vyr_cap_vlt_cache->end() && now->second->m_ref_count > 0)
        --now->second->m_ref_count;
      if (--old->second.holders == 0) vyr_retired_caps->erase(old);
    } else if (delete_if_uncached) {
      // Reached only for an instance known neither to the cache nor to the retired records.
      // Without the flag it stays alive, though the caller's pointer is still cleared.
      delete *inst;
    }
  }
  *inst = nullptr;
  return true;
}

bool VYR_CMP_ACTION_PT_INSTANCE::close_vlt_and_clear_cache(VYR_CMP_ACTION_PT_INSTANCE** inst,
                                                           VLT_FILE_TYPE) {
  // Unlike close_vlt, a null argument is accepted and counts as already closed.
  if (!inst || !*inst) return true;
  CACHE_LOCK hold(vyr_cap_cache_mutex);
  // The name manager is made and removed under the mutex: other cache operations use it.
  SCOPED_NAME_MGR mgr;
  CACHE_MAP::iterator it = find_entry_of(*inst);
  if (it != vyr_cap_vlt_cache->end()) {
    it->second->release(*inst);
    // The last hold takes the entry and its instance out of the cache. Zero holders are passed on,
    // so no retired record is left.
    if (it->second->m_ref_count == 0) remove_entry(it, 0);
  } else {
    RETIRED_MAP::iterator old = vyr_retired_caps->find(*inst);
    if (old != vyr_retired_caps->end()) {
      // Looked up before the record can be erased, since the key string lives inside the record.
      CACHE_MAP::iterator now = vyr_cap_vlt_cache->find(old->second.key);
      if (--old->second.holders == 0) vyr_retired_caps->erase(old);
      if (now != vyr_cap_vlt_cache->end() && now->second->m_ref_count > 0 &&
          --now->second->m_ref_count == 0)
        remove_entry(now, 0);
    } else {
      // An unknown instance is deleted without a flag, which is the other difference from
      // close_vlt.
      delete *inst;
    }
  }
  *inst = nullptr;
  return true;
}

bool VYR_CMP_ACTION_PT_INSTANCE::close_all_cap_inst() {
  CACHE_LOCK hold(vyr_cap_cache_mutex);
  SCOPED_NAME_MGR mgr;
  // Starts from begin() on each turn because removing one entry can also erase others that hold
  // the same instance, which would invalidate a saved iterator.
  while (!vyr_cap_vlt_cache->empty()) {
    CACHE_MAP::iterator it = vyr_cap_vlt_cache->begin();
    VYR_CAP_VLT_CACHE_ENTRY* entry = it->second;
    VYR_ASSERT_TEXT(entry->m_cap_inst != nullptr, "cap_inst");
    vyr_debug_printf("removed cap instance from CMP VLT cache: %s status = %s", it->first.c_str(),
                     entry->m_ref_count != 0 ? "ok but still has other references." : "ok");
    // Remaining holds go into the retired record, so a later close of such a pointer is settled
    // there and does not delete the instance a second time.
    remove_entry(it, entry->m_ref_count);
  }
  return true;
}

bool VYR_CMP_ACTION_PT_INSTANCE::read_atm_postprocess(VYR_CMP_ACTION_PT_INSTANCE* inst,
                                                      const FIO_PATH&, const std::string& name,
                                                      VLT_FILE_TYPE stage) {
  // Puts an instance that is already loaded into the cache, which then owns it. The stage must be
  // concrete because it forms the key directly.
  VYR_ASSERT_TEXT(vyr_is_valid_stage_type(stage), "vyr_is_valid_stage_type(type)");
  CACHE_LOCK hold(vyr_cap_cache_mutex);
  VYR_CAP_VLT_CACHE_ENTRY* entry = find_cap_cache_entry(name, stage);
  // Renamed whether or not an entry exists, so that the instance's own name agrees with the key it
  // is cached under.
  if (inst->get_name() != name) inst->set_name(name.c_str());
  if (entry) {
    ++entry->m_ref_count;
    VYR_CMP_ACTION_PT_INSTANCE* old = entry->m_cap_inst;
    // If the entry already holds this very instance, only the added hold remains to be done;
    // replacing it would delete the object being registered.
    if (old != inst) {
      if (old)
        delete_cached_instance(old, cache_key(name, stage), entry->m_ref_count - 1, entry, true);
      entry->refill(inst, name, stage);
      adopt_retired(inst, entry);
      // The deletion above left the manager's references to the old address in place, and this
      // call redirects them to the new instance.
      if (VYR_NAME_MGR::is_initialized()) vyr_get_current_name_mgr()->replace_cap_inst(old, inst);
    }
  } else {
    insert_cap_cache_entry(name, stage, new VYR_CAP_VLT_CACHE_ENTRY(inst, name, stage));
  }
  return true;
}

bool VYR_CMP_ACTION_PT_INSTANCE::vlt_exists(const FIO_PATH&, const std::string& name,
                                            VLT_FILE_TYPE stage) {
  // Both symbolic stages ask the same question here: whether any file of the search order exists.
  if (stage == VLT_LAST_SUCCESSFUL || stage == VLT_MOST_RECENT)
    return last_successful_stage(name) != VLT_NONE;
  // Tested first because VLT_NONE would otherwise map to the compile file kind.
  if (stage == VLT_NONE) return false;
  return vyr_vlt_file_exists(name, vyr_vlt_type_to_db_type(stage));
}

bool VYR_CMP_ACTION_PT_INSTANCE::delete_vlt(const FIO_PATH&, const std::string& name,
                                            VLT_FILE_TYPE stage) {
  CACHE_LOCK hold(vyr_cap_cache_mutex);
  // Only the file goes; a cached instance stays in memory. After that, read_vlt treats an entry
  // with a non-zero stamp as stale, while get_cached_vlt still returns it.
  vyr_delete_vlt_file(name, vyr_vlt_type_to_db_type(stage));
  return true;
}

bool VYR_CMP_ACTION_PT_INSTANCE::is_up_to_date(VYR_CMP_ACTION_PT_INSTANCE* inst) {
  CACHE_LOCK hold(vyr_cap_cache_mutex);
  bool result = true;
  for (CACHE_MAP::value_type& item : *vyr_cap_vlt_cache) {
    VYR_CAP_VLT_CACHE_ENTRY* entry = item.second;
    // An entry cached without a file has nothing to compare with and is passed over. An instance
    // that is not in the cache at all therefore counts as up to date.
    if (entry->m_cap_inst != inst || entry->m_stamp.zero()) continue;
    FILE_STAMP now;
    // A file that has gone leaves the result as it was; only an existing file with another time or
    // size makes the instance out of date.
    if (file_stamp(entry->m_name, vyr_vlt_type_to_db_type(entry->m_stage), &now))
      result = now == entry->m_stamp;
  }
  return result;
}

VLT_FILE_TYPE VYR_CMP_ACTION_PT_INSTANCE::get_last_successful_compiled_stage(
    const std::string& name) {
  return last_successful_stage(name);
}

VLT_FILE_TYPE VYR_CMP_ACTION_PT_INSTANCE::get_most_recent_updated_stage(const std::string& name) {
  return most_recent_stage(name);
}

bool VYR_CMP_ACTION_PT_INSTANCE::write_vlt(const FIO_PATH&, VLT_FILE_TYPE stage) {
  gen_make_vlt_directory(gen_generate_vlt_filename(get_name().c_str(), ZHN_TYPE_CMP));
  write_smart_action();
  bool ok = vyr_write_cap_vlt_file(this, get_name(), vyr_vlt_type_to_db_type(stage));
  // The file is written without the cache mutex, which is taken only to refresh the stamps, so a
  // long write does not block other cache users.
  CACHE_LOCK hold(vyr_cap_cache_mutex);
  stamp_written(this, stage);
  return ok;
}

// ---------------------------------------------------------------------------------------
// Simulation databases (under their file mutex)

VYR_SIM_ACTION_PT_INSTANCE* VYR_SIM_ACTION_PT_INSTANCE::read_vlt(const FIO_PATH&,
                                                                 const std::string& name) {
  // The simulation functions share this one mutex, so a read, write, existence test or delete does
  // not overlap another in this process. The cache mutex is not involved.
  std::lock_guard<TH_MUTEX> hold(vyr_sap_file_mutex);
  // Each call loads a separate instance, which the caller owns and gives back through close_vlt.
  return read_uncached(name, ZHN_TYPE_SIM, "sap", &vyr_read_sap_vlt_file);
}

bool VYR_SIM_ACTION_PT_INSTANCE::close_vlt(VYR_SIM_ACTION_PT_INSTANCE** inst) {
  std::lock_guard<TH_MUTEX> hold(vyr_sap_file_mutex);
  VYR_ASSERT_TEXT(inst != nullptr && *inst != nullptr, "sap_inst != 0 && (*sap_inst) != 0");
  // Deleted at once, since no count is kept for simulation instances.
  delete *inst;
  *inst = nullptr;
  return true;
}

bool VYR_SIM_ACTION_PT_INSTANCE::vlt_exists(const FIO_PATH&, const std::string& name) {
  std::lock_guard<TH_MUTEX> hold(vyr_sap_file_mutex);
  return vyr_vlt_file_exists(name, ZHN_TYPE_SIM);
}

bool VYR_SIM_ACTION_PT_INSTANCE::delete_vlt(const FIO_PATH&, const std::string& name) {
  std::lock_guard<TH_MUTEX> hold(vyr_sap_file_mutex);
  vyr_delete_vlt_file(name, ZHN_TYPE_SIM);
  return true;
}

bool VYR_SIM_ACTION_PT_INSTANCE::write_vlt(const FIO_PATH&) {
  std::lock_guard<TH_MUTEX> hold(vyr_sap_file_mutex);
  return vyr_write_sap_vlt_file(this, get_name(), ZHN_TYPE_SIM);
}

// ---------------------------------------------------------------------------------------
// Software-build databases (no lock)

VYR_FRM_ACTION_PT_INSTANCE* VYR_FRM_ACTION_PT_INSTANCE::read_vlt(const FIO_PATH&,
                                                                 const std::string& name) {
  // No mutex is taken in this class, so callers that share a database between threads must order
  // their calls themselves.
  return read_uncached(name, ZHN_TYPE_FRM, "fap", &vyr_read_fap_vlt_file);
}

bool VYR_FRM_ACTION_PT_INSTANCE::close_vlt(VYR_FRM_ACTION_PT_INSTANCE** inst) {
  VYR_ASSERT_TEXT(inst != nullptr && *inst != nullptr, "fap_inst != 0 && (*fap_inst) != 0");
  // The caller was the sole owner, so this ends the instance; a copy of the pointer kept elsewhere
  // is dangling afterwards.
  delete *inst;
  *inst = nullptr;
  return true;
}

bool VYR_FRM_ACTION_PT_INSTANCE::vlt_exists(const FIO_PATH&, const std::string& name) {
  return vyr_vlt_file_exists(name, ZHN_TYPE_FRM);
}

bool VYR_FRM_ACTION_PT_INSTANCE::delete_vlt(const FIO_PATH&, const std::string& name) {
  vyr_delete_vlt_file(name, ZHN_TYPE_FRM);
  return true;
}

bool VYR_FRM_ACTION_PT_INSTANCE::write_vlt(const FIO_PATH&) {
  return vyr_write_fap_vlt_file(this, get_name(), ZHN_TYPE_FRM);
}
