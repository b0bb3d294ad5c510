// Sliced object cache: objects in fixed-size slices, addressed by {slice, offset} ids.
// Under a caching mode only a bounded number of slices stays in memory; the others are
// written to one slice file each through a slice store and read back on use.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "vyr_assert.h"
#include "vyr_export.h"
#include "vyr_mem_sys.h"
#include "vyr_vlt_basic.h"
#include "vyr_vlt_containers.h"
#include "vyr_vlt_sys.h"

// A number unique in this process, for the archive names of the caches.
VYR_EXPORT uint32_t zrk_oc_next_archive_serial();
// The archive base of one cache: base, process id and serial ("db/ischema-4242-7").
VYR_EXPORT std::string zrk_oc_unique_base(const std::string& base);

constexpr uint16_t ZRK_OC_ID_NONE_VALUE = 65535;

struct ZRK_OC_ID {
  static constexpr uint16_t NONE = ZRK_OC_ID_NONE_VALUE;

  ZRK_OC_ID() = default;
  ZRK_OC_ID(uint16_t slice, uint16_t offset) : slice_number(slice), slice_offset(offset) {}

  bool is_none() const { return slice_number == NONE || slice_offset == NONE; }
  uint32_t to_u32() const { return uint32_t(slice_number) << 16 | slice_offset; }
  static ZRK_OC_ID from_u32(uint32_t v) { return ZRK_OC_ID(uint16_t(v >> 16), uint16_t(v)); }
  bool operator==(const ZRK_OC_ID& o) const {
    return slice_number == o.slice_number && slice_offset == o.slice_offset;
  }
  bool operator!=(const ZRK_OC_ID& o) const { return !(*this == o); }

  uint16_t slice_number = NONE;
  uint16_t slice_offset = NONE;
};

constexpr unsigned ZRK_OC_LOCK_BITS = 2;

// One slice record. A new record is all zero; a deleted slice has no items, m_exists and
// m_dirty clear and m_loaded and m_full set.
template <class T>
struct ZRK_OC_SLICE {
  VYR_MEM_OPERATORS
  // Records of the slice and of its item pointer (ZRK_OC_DEFINE_RECORDS).
  static VLT_CLASS_THUNK<ZRK_OC_SLICE> s_thunk;
  static VLT_THUNK_INFO s_item_thunk;

  static T** alloc_items(uint16_t count) {
    T** items = static_cast<T**>(vyr_mem_alloc(size_t(count) * sizeof(T*)));
    std::memset(items, 0, size_t(count) * sizeof(T*));
    return items;
  }
  static void free_items(T** items) { vyr_mem_free(items); }
  // Destroys an object: in place when it lives in a block a slice read made the slice's
  // objects in, through delete otherwise.
  static void destroy(T* item, bool in_place) {
    if (in_place)
      item->~T();
    else
      delete item;
  }
  // Destroys the items below `end` (in place where `in_place` says so) and frees the item
  // array. `fetch_ahead` asks for the objects a few items ahead.
  template <class IN_PLACE>
  void delete_items(uint16_t end, IN_PLACE in_place, bool fetch_ahead = true) {
    MEM_COUNT_BATCH counting;      // the frees are counted once
    constexpr uint16_t AHEAD = 8;  // a slice leaving memory is mostly out of the cache
    for (uint16_t i = 0; i < end; ++i) {
      if (fetch_ahead && i + AHEAD < end) __builtin_prefetch(m_items[i + AHEAD]);
      T* item = m_items[i];
      destroy(item, item && in_place(item));
    }
    free_items(m_items);
    m_items = nullptr;
  }
  // Objects in a read's block that have nothing to destroy are never touched, so with a
  // block they are not fetched ahead.
  void delete_items(uint16_t end, const VLT_CHUNK_ALLOCATOR* arena) {
    delete_items(
        end, [arena](const T* item) { return arena && arena->owns(item); },
        !(std::is_trivially_destructible<T>::value && arena));
  }

  T** m_items = nullptr;
  uint16_t m_size = 0;          // slots used so far; the next insert goes here
  uint16_t m_reserve_size = 0;  // capacity; 0 once deleted
  uint16_t m_used = 0;          // live objects
  uint8_t m_exists : 1;
  uint8_t m_loaded : 1;
  uint8_t m_full : 1;
  uint8_t m_locks : ZRK_OC_LOCK_BITS;
  uint8_t m_on_disk : 1;  // this cache wrote the slice's file and has not removed it
  // Apart from the bits and not a byte type: a get sets it with one store, and the store does
  // not make the compiler load the cache's slice table again.
  bool m_dirty;

  constexpr ZRK_OC_SLICE()
      : m_exists(0), m_loaded(0), m_full(0), m_locks(0), m_on_disk(0), m_dirty(false) {}

  // Stored form (zrk_object_cache_vlt.h): "m_items" (count = m_reserve_size, then the item
  // pointers through the element's record), "m_size", "m_used". Reading recomputes the flags.
  void operator<<(VYR_VLT_SEGMENT& segment);
  void serialize(VYR_VLT_SEGMENT& segment) { *this << segment; }
  const VLT_STATIC_THUNK_INFO* operator<<(VLT_MAGIC) const { return &s_thunk; }
  const VLT_STATIC_THUNK_INFO* vlt_thunk_info() const { return &s_thunk; }
};

// Where slices go when they leave memory. One store serves one cache and is created on its
// first slice write; `file` is the slice's file name, "%s.%islicedb.vyr" of the cache's
// archive base and the slice number.
template <class T>
class ZRK_OC_SLICE_STORE {
 public:
  virtual ~ZRK_OC_SLICE_STORE() = default;
  // Writes the record and its objects (m_items has m_reserve_size slots); false on failure.
  virtual bool write_slice(uint16_t slice_num, const std::string& file,
                           const ZRK_OC_SLICE<T>& slice) = 0;
  // Reads a slice back into a zero record: items (from ZRK_OC_SLICE<T>::alloc_items), the
  // counts and the flags of a stored slice. False when the slice cannot be read.
  virtual bool read_slice(uint16_t slice_num, const std::string& file, ZRK_OC_SLICE<T>& out) = 0;
  // The block that the last slice read made the slice's objects in, which then goes with the
  // slice; null when each object is its own allocation.
  virtual std::unique_ptr<VLT_CHUNK_ALLOCATOR> take_arena() { return nullptr; }
  // Removes a slice file; a missing file is no error.
  virtual void remove_slice(const std::string& file) = 0;
};

// The files of one store's slices, "<base>.<n>slicedb.<extension>", with their descriptors
// kept open from one transfer of a slice to the next: slice files live only as long as the
// process, and a write goes over the file in place (vlt_overwrite_file). The descriptors of
// all stores in the process stay within one budget; past it, a file is opened for each
// transfer and closed after it. Failures throw VLT_DATABASE_EXCEPTION.
class VYR_EXPORT ZRK_OC_SLICE_FILES {
 public:
  ZRK_OC_SLICE_FILES(const std::string& base, const char* extension);
  ~ZRK_OC_SLICE_FILES();
  ZRK_OC_SLICE_FILES(const ZRK_OC_SLICE_FILES&) = delete;
  ZRK_OC_SLICE_FILES& operator=(const ZRK_OC_SLICE_FILES&) = delete;

  // The slice number a path names, -1 for another path.
  long slice_of(const std::string& path) const;
  // Writes `bytes` over slice n's file `path`, which is created when missing (and removed
  // again when that write fails).
  void write(uint16_t n, const std::string& path, const std::vector<unsigned char>& bytes);
  // The whole of slice n's file `path`.
  void read(uint16_t n, const std::string& path, std::vector<unsigned char>& bytes);
  // Closes the descriptor of slice n, if one is held.
  void close(uint16_t n);

 private:
  int held(uint16_t n) const;
  void hold(uint16_t n, int fd);
  // Lets go of the descriptor of a failed transfer: the held one, or one opened for it (and
  // counted in the budget when `keep`).
  void abandon(uint16_t n, int fd, bool opened, bool keep);

  std::string m_prefix;
  std::string m_suffix;
  std::vector<int> m_fds;  // per slice number; -1 for none
};

// The archive store: each slice is the side segment ".%islicedb" (slice number) of an archive
// opened on the cache's unique base, so its file is "%s.%islicedb.vyr". References from a
// slice's objects to objects outside it are process-local handles of that archive.
template <class T>
class ZRK_OC_FILE_STORE : public ZRK_OC_SLICE_STORE<T> {
 public:
  typedef ZRK_OC_SLICE<T> SLICE;

  explicit ZRK_OC_FILE_STORE(const std::string& archive_base)
      : m_archive(""), m_files(archive_base, VLT_VYR_SEG_BASE::extension()) {
    m_archive.open(archive_base.c_str());
  }

  static std::string segment_name(uint16_t slice_num) {
    char name[24];
    std::snprintf(name, sizeof name, ".%islicedb", int(slice_num));
    return name;
  }
  const VLT_ARCHIVE& archive() const { return m_archive; }

  bool write_slice(uint16_t slice_num, const std::string& file, const SLICE& slice) override {
    VYR_ASSERT(m_files.slice_of(file) == slice_num);
    SLICE& copy = m_copy;  // shares the item array
    copy = slice;
    copy.m_locks = 0;
    // The objects of a slice about to leave memory are mostly out of the cache: ask for all
    // of them at once rather than one miss at a time.
    for (uint16_t i = 0; i < slice.m_size; ++i) __builtin_prefetch(slice.m_items[i]);
    bool ok = false;
    try {
      // The side segment's image, written over the slice's file in place: slice files are
      // not durable, so there is no temporary file and rename.
      m_bytes.clear();
      bool encoded = VLT_IO::write_buffer(
          m_bytes, &m_archive, true,
          [&](VLT_BASE_SEGMENT&) {
            SLICE* root = &copy;
            return vyr_xfr_root_ptr<SLICE>(m_writer.segment, root);
          },
          m_writer.state);
      if (encoded) {
        m_files.write(slice_num, file, m_bytes);
        ok = true;
      }
    } catch (const VLT_DATABASE_EXCEPTION& e) {
      e.report();
    } catch (const std::exception& e) {
      msg_local_debug(VYR_MODULE_NAME, 2, "Slice write failed: %s", e.what());
    }
    copy.m_items = nullptr;
    return ok;
  }

  // The slice's objects are made in one block (take_arena), the objects they own as usual.
  bool read_slice(uint16_t slice_num, const std::string& file, SLICE& out) override {
    VYR_ASSERT(m_files.slice_of(file) == slice_num);
    SLICE* read = nullptr;
    m_arena = std::make_unique<VLT_CHUNK_ALLOCATOR>(true, ARENA_CHUNK);
    m_reader.segment.m_root_owned_chunks = m_arena.get();
    try {
      m_files.read(slice_num, file, m_read_bytes);
      SLICE* result = nullptr;
      bool ok = VLT_IO::read_buffer(
          m_read_bytes.data(), m_read_bytes.size(), &m_archive, true, VLT_READ_OPTIONS(), nullptr,
          [&](VLT_BASE_SEGMENT&) { return vyr_xfr_root_ptr<SLICE>(m_reader.segment, result); },
          m_reader.state);
      if (ok) read = result;
    } catch (const VLT_DATABASE_EXCEPTION& e) {
      e.report();
    }
    m_reader.segment.m_root_owned_chunks = nullptr;
    if (read == nullptr) {
      m_arena.reset();
      return false;
    }
    out = *read;
    read->m_items = nullptr;
    delete read;
    return true;
  }
  std::unique_ptr<VLT_CHUNK_ALLOCATOR> take_arena() override { return std::move(m_arena); }

  void remove_slice(const std::string& file) override {
    long n = m_files.slice_of(file);
    if (n >= 0) m_files.close(uint16_t(n));
    std::remove(file.c_str());
  }

 private:
  // Chunks of a slice's block: a slice of 1024 small objects in one.
  static constexpr size_t ARENA_CHUNK =
      std::clamp(sizeof(T) * 1024, size_t(4096), size_t(256) << 10);
  VLT_ARCHIVE m_archive;
  ZRK_OC_SLICE_FILES m_files;
  std::unique_ptr<VLT_CHUNK_ALLOCATOR> m_arena;  // of the last slice read
  // Kept from one slice to the next for their capacity: the last image written and read,
  // and the writer's and reader's state (identity map, object table, output buffer).
  std::vector<unsigned char> m_bytes;
  std::vector<unsigned char> m_read_bytes;
  VLT_SEGMENT_HOLDER<VLT_VYR_SEG_BASE> m_writer{false};
  VLT_SEGMENT_HOLDER<VLT_VYR_SEG_BASE> m_reader{true};
  // The root written: a copy of the slice record, beside the objects rather than on the
  // stack, which keeps the writer's identity map in its compact form.
  SLICE m_copy;
};

template <class T>
using ZRK_OC_STORE_FACTORY =
    std::function<std::unique_ptr<ZRK_OC_SLICE_STORE<T>>(const std::string& archive_base)>;

template <class T>
class ZRK_OBJECT_CACHE {
 public:
  VYR_MEM_OPERATORS

  typedef ZRK_OC_SLICE<T> SLICE;
  static constexpr uint16_t NO_CACHING = 65535;
  static constexpr uint16_t LOCK_OUT = 0;

  // Record of the cache (ZRK_OC_DEFINE_RECORDS).
  static VLT_CLASS_THUNK<ZRK_OBJECT_CACHE> s_thunk;

  ZRK_OBJECT_CACHE() : ZRK_OBJECT_CACHE("", 1024) {}
  explicit ZRK_OBJECT_CACHE(const std::string& base, uint16_t slice_size = 1024,
                            uint16_t caching_mode = NO_CACHING)
      : m_slice_size(slice_size), m_caching_mode(caching_mode), m_file_name_base(base) {
    VYR_ASSERT(slice_size != 0 && slice_size < ZRK_OC_ID::NONE);
    index_slices();
  }
  ZRK_OBJECT_CACHE(const ZRK_OBJECT_CACHE&) = delete;
  ZRK_OBJECT_CACHE& operator=(const ZRK_OBJECT_CACHE&) = delete;

  // Destroys every object in memory and removes the slice files this cache wrote.
  ~ZRK_OBJECT_CACHE() { release_all(); }

  // Stored form (zrk_object_cache_vlt.h): "m_slices" (count, then each slice record),
  // "m_slice_size", "m_file_name_base", "m_slices_loaded". Only a cache without archive and
  // in NO_CACHING can be transferred (read_all_from_disk puts it there); afterwards every
  // slice is dirty.
  void operator<<(VYR_VLT_SEGMENT& s);

  void serialize(VYR_VLT_SEGMENT& segment) { *this << segment; }
  const VLT_STATIC_THUNK_INFO* operator<<(VLT_MAGIC) const { return &s_thunk; }
  const VLT_STATIC_THUNK_INFO* vlt_thunk_info() const { return &s_thunk; }

  // The store factory for slice writes; unset, slices go to the archive store
  // (ZRK_OC_FILE_STORE). A factory that gives no store keeps every slice in memory.
  void set_store_factory(ZRK_OC_STORE_FACTORY<T> factory) { m_store_factory = std::move(factory); }

  ZRK_OC_ID insert(T* obj) {
    while (m_first_open < m_slices.size() && m_slices[m_first_open].m_full) ++m_first_open;
    uint32_t slice_id = m_first_open;
    if (slice_id == m_slices.size()) new_slice(slice_id);
    VYR_ASSERT(slice_id < m_slices.size());
    SLICE* slice = &m_slices[slice_id];
    VYR_ASSERT(slice->m_exists);
    if (!slice->m_loaded) load_slice(uint16_t(slice_id));
    VYR_ASSERT(slice->m_items);
    uint16_t offset = slice->m_size;
    slice->m_items[offset] = obj;
    ++slice->m_used;
    ++slice->m_size;
    if (slice->m_size == slice->m_reserve_size) slice->m_full = 1;
    slice->m_dirty = 1;
    return ZRK_OC_ID(uint16_t(slice_id), offset);
  }

  // The object of an id (the slice counts as changed), or null for a none id, an erased
  // object or a deleted slice.
  T* get(ZRK_OC_ID id) { return lookup(id, true); }
  // The same without marking the slice changed.
  T* get_const(ZRK_OC_ID id) { return lookup(id, false); }
  // get, then a pin of the id's slice.
  T* get_locked(ZRK_OC_ID id) {
    if (id.is_none()) return nullptr;
    T* obj = get(id);
    lock_slice(id.slice_number);
    return obj;
  }

  // Destroys the object of an id. A second erase of the same id does nothing. The slice is
  // deleted once it is full and empty, as soon as nobody pins it.
  void erase(ZRK_OC_ID id) {
    VYR_ASSERT(id.slice_number < m_slices.size());
    SLICE* slice = &m_slices[id.slice_number];
    VYR_ASSERT(id.slice_offset < slice->m_size);
    if (!slice->m_exists) return;  // erased before: its slice was already deleted
    if (!slice->m_loaded) load_slice(id.slice_number);
    VYR_ASSERT(slice->m_loaded);
    T*& item = slice->m_items[id.slice_offset];
    if (item == nullptr) return;
    slice->m_dirty = 1;
    const VLT_CHUNK_ALLOCATOR* arena = arena_of(id.slice_number);
    SLICE::destroy(item, arena && arena->owns(item));
    item = nullptr;
    --slice->m_used;
    if (slice->m_used == 0 && slice->m_full && slice->m_locks == 0) delete_slice(id.slice_number);
  }

  void lock_slice(uint16_t slice_num) {
    VYR_ASSERT(slice_num < m_slices.size());
    SLICE* slice = &m_slices[slice_num];
    VYR_ASSERT(slice->m_loaded);
    VYR_ASSERT_TEXT(slice->m_locks != (1 << ZRK_OC_LOCK_BITS) - 1,
                    "slice->m_locks != (1<<ZRK_OC_LOCK_BITS) - 1");
    ++slice->m_locks;
  }
  void unlock_slice(uint16_t slice_num) {
    VYR_ASSERT(slice_num < m_slices.size());
    SLICE* slice = &m_slices[slice_num];
    if (slice->m_locks > 0) --slice->m_locks;
    if (slice->m_exists && slice->m_locks == 0 && slice->m_full && slice->m_used == 0) {
      delete_slice(slice_num);
    }
    enforce_caching_mode();
  }

  uint32_t slice_count() const { return uint32_t(m_slices.size()); }
  // The object of an id in a slice held in memory, null for any other id (never loads a
  // slice, never stops the process): the check of ids that came from a file.
  T* find_resident(ZRK_OC_ID id) const {
    if (id.slice_number >= m_slices.size()) return nullptr;
    const SLICE& slice = m_slices[id.slice_number];
    if (!slice.m_exists || !slice.m_loaded || !slice.m_items || id.slice_offset >= slice.m_size)
      return nullptr;
    return slice.m_items[id.slice_offset];
  }
  const SLICE& slice(uint16_t n) const { return m_slices.at(n); }
  uint16_t slice_size() const { return m_slice_size; }
  uint16_t slices_loaded() const { return m_slices_loaded; }
  uint16_t get_caching_mode() const { return m_caching_mode; }
  void set_caching_mode(uint16_t mode) { m_caching_mode = mode; }
  const std::string& get_file_name_base() const { return m_file_name_base; }
  // The base the slice files are named on; empty until the first slice is written.
  const std::string& archive_base() const { return m_archive_base; }
  std::string slice_file_name(uint16_t slice_num) const {
    std::string name;
    append_slice_file_name(name, slice_num);
    return name;
  }
  // Slice writes that failed so far; their slices stayed in memory.
  uint32_t write_failures() const { return m_write_failures; }

  void new_slice(uint32_t slice_num) {
    VYR_ASSERT(slice_num == m_slices.size());
    VYR_ASSERT_TEXT(slice_num < ZRK_OC_ID::NONE, "slice_num < USHRT_MAX");
    ++m_slices_loaded;
    if (m_slices_loaded > m_caching_mode) enforce_caching_mode();
    const SLICE* storage = m_slices.data();
    m_slices.emplace_back();
    if (m_slices.data() != storage) index_slices();
    SLICE* slice = &m_slices.back();
    VYR_ASSERT(!slice->m_exists);
    slice->m_items = SLICE::alloc_items(m_slice_size);
    slice->m_size = 0;
    slice->m_reserve_size = m_slice_size;
    slice->m_exists = 1;
    slice->m_loaded = 1;
    slice->m_dirty = 1;
    slice->m_full = 0;
    slice->m_locks = 0;
  }

  void load_slice(uint16_t slice_num) {
    VYR_ASSERT(slice_num < m_slices.size());
    SLICE* slice = &m_slices[slice_num];
    VYR_ASSERT(!slice->m_loaded);
    VYR_ASSERT(!slice->m_items);
    VYR_ASSERT(m_store);
    if (!slice->m_exists) return;
    ++m_slices_loaded;
    if (m_slices_loaded > m_caching_mode) enforce_caching_mode();
    SLICE read;
    bool ok = m_store->read_slice(slice_num, slice_file(slice_num), read);
    VYR_ASSERT_TEXT(ok && read.m_items != nullptr, "slice");
    slice = &m_slices[slice_num];
    VYR_ASSERT(m_slices[slice_num].m_size == read.m_size);
    VYR_ASSERT(m_slices[slice_num].m_reserve_size == read.m_reserve_size);
    VYR_ASSERT(read.m_exists && !read.m_dirty && read.m_loaded);
    VYR_ASSERT(read.m_full == m_slices[slice_num].m_full);
    slice->m_items = read.m_items;
    slice->m_loaded = 1;
    std::unique_ptr<VLT_CHUNK_ALLOCATOR> arena = m_store->take_arena();
    if (arena) {
      if (m_arenas.size() <= slice_num) m_arenas.resize(size_t(slice_num) + 1);
      m_arenas[slice_num] = std::move(arena);
    }
  }

  // Writes a slice that exists, is loaded and is dirty. It stays dirty, and the failure is
  // counted and traced, when the write fails. True when nothing is left unsaved.
  bool flush_slice(uint16_t slice_num) {
    VYR_ASSERT(slice_num < m_slices.size());
    SLICE* slice = &m_slices[slice_num];
    if (!slice->m_exists || !slice->m_loaded || !slice->m_dirty) return true;
    if (!m_store) {
      if (m_archive_base.empty()) m_archive_base = zrk_oc_unique_base(m_file_name_base);
      if (m_store_factory)
        m_store = m_store_factory(m_archive_base);
      else
        m_store = std::make_unique<ZRK_OC_FILE_STORE<T>>(m_archive_base);
    }
    const std::string& file = slice_file(slice_num);
    if (!m_store || !m_store->write_slice(slice_num, file, *slice)) {
      ++m_write_failures;
      msg_local_debug(VYR_MODULE_NAME, 2, "Cannot write slice %u to \"%s\"; it stays in memory",
                      unsigned(slice_num), file.c_str());
      return false;
    }
    slice->m_on_disk = 1;
    slice->m_dirty = 0;
    return true;
  }

  // Frees a loaded, unpinned slice after writing it when dirty. A slice that cannot be
  // written stays in memory, and the result is false.
  bool unload_slice(uint16_t slice_num) {
    VYR_ASSERT(slice_num < m_slices.size());
    SLICE* slice = &m_slices[slice_num];
    VYR_ASSERT(slice->m_locks == 0);
    if (!slice->m_exists || !slice->m_loaded) return true;
    if (slice->m_dirty && !flush_slice(slice_num)) return false;
    slice->delete_items(slice->m_size, arena_of(slice_num));
    drop_arena(slice_num);
    VYR_ASSERT(m_slices_loaded > 0);
    --m_slices_loaded;
    slice->m_loaded = 0;
    return true;
  }

  void delete_slice(uint16_t slice_num) {
    VYR_ASSERT(slice_num < m_slices.size());
    SLICE* slice = &m_slices[slice_num];
    VYR_ASSERT(slice->m_exists);
    VYR_ASSERT(slice->m_locks == 0);
    VYR_ASSERT(slice->m_used == 0);
    SLICE::free_items(slice->m_items);
    slice->m_items = nullptr;
    drop_arena(slice_num);
    slice->m_reserve_size = 0;
    slice->m_exists = 0;
    slice->m_dirty = 0;
    slice->m_loaded = 1;
    slice->m_full = 1;
    remove_own_file(slice_num);
  }

  // Clock sweep: unloads unpinned slices, from the one after the hand on, until no more
  // than the mode's number of slices are loaded or none is left to unload.
  void enforce_caching_mode() {
    VYR_ASSERT(m_caching_mode != LOCK_OUT);
    uint32_t size = uint32_t(m_slices.size());
    if (m_slices_loaded <= m_caching_mode) return;
    VYR_ASSERT(m_hand < size);
    std::vector<bool> unwritable;
    uint32_t cursor = m_hand;
    while (m_slices_loaded > m_caching_mode) {
      uint32_t c = cursor;
      do {
        c = c + 1 == size ? 0 : c + 1;
      } while (c != m_hand && !evictable(c, unwritable));
      if (!evictable(c, unwritable)) return;
      if (!unload_slice(uint16_t(c))) {
        unwritable.resize(size);
        unwritable[c] = true;
      }
      cursor = c;
    }
    m_hand = uint16_t(cursor);
  }

  // Makes the whole cache resident and removes its slice files.
  void read_all_from_disk() {
    m_caching_mode = NO_CACHING;
    if (!m_store) return;
    for (size_t n = 0; n < m_slices.size(); ++n) {
      SLICE* slice = &m_slices[n];
      if (!slice->m_loaded) load_slice(uint16_t(n));
      remove_own_file(uint16_t(n));
      if (slice->m_exists) slice->m_dirty = 1;
    }
    m_store.reset();
  }

 private:
  // Destroys every object in memory, removes the slice files this cache wrote and empties
  // the cache. Also sound on the records that a failed read left half made.
  void release_all() {
    for (size_t n = 0; n < m_slices.size(); ++n) {
      SLICE* slice = &m_slices[n];
      slice->m_dirty = 0;
      if (slice->m_items) {
        VYR_ASSERT(slice->m_locks == 0);
        slice->delete_items(slice->m_size < slice->m_reserve_size ? slice->m_size
                                                                  : slice->m_reserve_size,
                            arena_of(uint16_t(n)));
      }
      remove_own_file(uint16_t(n));
    }
    m_arenas.clear();
    decltype(m_slices)().swap(m_slices);
    index_slices();
    m_slices_loaded = 0;
    m_store.reset();
  }

  // The slice table seen by the fast path: m_index[n >> INDEX_BITS] + n * sizeof(SLICE) is
  // the address of record n for every 16-bit n. The table's capacity is a multiple of the
  // block, and its records past the end are kept zero, as are those of the absent block that
  // stands for blocks past the capacity: a record there has no items, so a lookup through it
  // takes the out-of-line path, which checks the id. Called whenever the table's storage or
  // length changes other than by an append within the capacity.
  void index_slices() {
    const size_t size = m_slices.size();
    if (m_slices.capacity() % INDEX_BLOCK != 0)
      m_slices.reserve((m_slices.capacity() / INDEX_BLOCK + 1) * INDEX_BLOCK);
    const size_t capacity = m_slices.capacity();
    if (capacity > size)
      std::memset(static_cast<void*>(m_slices.data() + size), 0, (capacity - size) * sizeof(SLICE));
    for (size_t k = 0; k < INDEX_SIZE; ++k)
      m_index[k] = (k + 1) * INDEX_BLOCK <= capacity
                       ? reinterpret_cast<uintptr_t>(m_slices.data())
                       : reinterpret_cast<uintptr_t>(s_absent_block) - k * sizeof s_absent_block;
  }

  // Fast path: the record of the slice number through the index (no bound to load: numbers
  // past the table meet a zero record), then the offset against a slice whose items are
  // present, which is exactly a slice that exists and is loaded (new_slice and load_slice
  // set the items; unload_slice, delete_slice and release_all clear them). None ids, deleted
  // and paged-out slices and the checks take the out-of-line path.
  T* lookup(ZRK_OC_ID id, bool mark_dirty) {
    // Both halves are taken from one load of the id's word (loaded as two fields, the id
    // goes through a vector register or is loaded again).
    uint32_t word;
    std::memcpy(&word, &id, sizeof word);
    constexpr bool number_low = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
    const uint32_t number = number_low ? word & 0xFFFF : word >> 16;
    const uint32_t offset = number_low ? word >> 16 : word & 0xFFFF;
    SLICE& slice = *reinterpret_cast<SLICE*>(m_index[number >> INDEX_BITS] +
                                             uintptr_t(number) * sizeof(SLICE));
    T** items = slice.m_items;
    if (items != nullptr && offset < slice.m_size) {
      if (mark_dirty) slice.m_dirty = true;
      return items[offset];
    }
    return lookup_slow(id, mark_dirty);
  }

  __attribute__((noinline, cold)) T* lookup_slow(ZRK_OC_ID id, bool mark_dirty) {
    if (id.is_none()) return nullptr;
    VYR_ASSERT(id.slice_number < m_slices.size());
    SLICE* slice = &m_slices[id.slice_number];
    VYR_ASSERT(id.slice_offset < slice->m_size);
    if (!slice->m_exists) return nullptr;
    if (!slice->m_loaded) load_slice(id.slice_number);
    VYR_ASSERT(slice->m_loaded);
    if (mark_dirty) slice->m_dirty = 1;
    return slice->m_items[id.slice_offset];
  }

  bool evictable(uint32_t n, const std::vector<bool>& unwritable) const {
    const SLICE& s = m_slices[n];
    return s.m_exists && s.m_loaded && s.m_locks == 0 && !(n < unwritable.size() && unwritable[n]);
  }

  // The block a slice read made the slice's objects in; null for objects on their own.
  const VLT_CHUNK_ALLOCATOR* arena_of(uint16_t slice_num) const {
    return slice_num < m_arenas.size() ? m_arenas[slice_num].get() : nullptr;
  }
  void drop_arena(uint16_t slice_num) {
    if (slice_num < m_arenas.size()) m_arenas[slice_num].reset();
  }

  void append_slice_file_name(std::string& name, uint16_t slice_num) const {
    char number[8];
    int digits = std::snprintf(number, sizeof number, "%u", unsigned(slice_num));
    name.append(m_archive_base).append(1, '.').append(number, size_t(digits)).append("slicedb.vyr");
  }
  // The file name of a slice in a buffer kept for the next one.
  const std::string& slice_file(uint16_t slice_num) {
    m_file_name.clear();
    append_slice_file_name(m_file_name, slice_num);
    return m_file_name;
  }

  void remove_own_file(uint16_t slice_num) {
    SLICE* slice = &m_slices[slice_num];
    if (!slice->m_on_disk) return;
    if (m_store) m_store->remove_slice(slice_file(slice_num));
    slice->m_on_disk = 0;
  }

  static constexpr unsigned INDEX_BITS = 8;
  static constexpr size_t INDEX_BLOCK = size_t(1) << INDEX_BITS;  // records per index entry
  static constexpr size_t INDEX_SIZE = (size_t(ZRK_OC_ID::NONE) + 1) / INDEX_BLOCK;
  // Zero records: the block of every index entry past the table's capacity (never written).
  static inline SLICE s_absent_block[INDEX_BLOCK];

  std::vector<SLICE, VYR_STL_ALLOCATOR<SLICE>> m_slices;
  uint16_t m_slice_size;
  uint16_t m_caching_mode;
  uint16_t m_slices_loaded = 0;
  uint16_t m_hand = 0;
  std::string m_file_name_base;
  std::unique_ptr<ZRK_OC_SLICE_STORE<T>> m_store;  // created on the first slice write
  // Not stored: where inserts look first (every slice before it is full), the factory of
  // the store, the unique base of this cache's files, and the count of failed writes.
  uint32_t m_first_open = 0;
  ZRK_OC_STORE_FACTORY<T> m_store_factory;
  std::string m_archive_base;
  std::string m_file_name;  // slice_file
  uint32_t m_write_failures = 0;
  // Per slice number, the block its objects were read into while it is loaded.
  std::vector<std::unique_ptr<VLT_CHUNK_ALLOCATOR>> m_arenas;
  uintptr_t m_index[INDEX_SIZE];  // index_slices
};

// Records of a cache over T, its slice and its item pointer (T* through T's own record), in
// that order. T must have its record `T::s_thunk`. Put the definition (zrk_object_cache_vlt.h)
// in one source of the library, the declaration wherever the cache over T is transferred.
#define ZRK_OC_DECLARE_RECORDS(T)                                    \
  template <>                                                        \
  VLT_CLASS_THUNK<ZRK_OBJECT_CACHE<T>> ZRK_OBJECT_CACHE<T>::s_thunk; \
  template <>                                                        \
  VLT_CLASS_THUNK<ZRK_OC_SLICE<T>> ZRK_OC_SLICE<T>::s_thunk;         \
  template <>                                                        \
  VLT_THUNK_INFO ZRK_OC_SLICE<T>::s_item_thunk
