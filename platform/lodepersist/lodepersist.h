// Persistence library layer: archives, segments, registration records, object identity.
//
// A segment is one file: base path + segment name + "." + extension. Its content is a
// header (magic, format version, flags, session, payload length, checksum) followed by the
// payload: the table of the classes used (stable key and layout number) and a stream of
// tagged tokens. Only value tokens and object boundaries are stored; field names, field
// numbers, groups, element indices and relative offsets are set by serializers for their
// own bookkeeping and never reach the file.
//
// Objects met through a reference are created when the reference is read and their bodies
// are read afterwards, one after another in the order they were first met, so reading never
// recurses into another object's body. Every read-side check throws VLT_DATABASE_EXCEPTION.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "lodepersist_fwd.h"

// A stored count must be below this value.
constexpr uint32_t VLT_MAX_COLLECTION_SIZE = 0x3FFFFFFF;

// Current format version of a segment file.
constexpr uint32_t VLT_FORMAT_VERSION = 1;

// Argument type that selects a class's registration record (operator<<(VLT_MAGIC)).
struct VLT_MAGIC {};

// Opaque argument of the auto-match operations.
struct VLT_MATCH_DATA;

// Reports a broken limit of a transfer (module "VLT"); does not return.
[[noreturn]] void vlt_internal_error(const char* text, const char* file = __builtin_FILE(),
                                     int line = __builtin_LINE());

// A damaged, foreign or unreadable segment, or a failed write.
class VLT_DATABASE_EXCEPTION : public std::exception {
 public:
  explicit VLT_DATABASE_EXCEPTION(std::string message);
  const char* what() const noexcept override { return m_message.c_str(); }
  // Writes the message to the local debug channel under module "VLT".
  void report() const;

 private:
  std::string m_message;
};

// Bump allocator for objects created by a read. Memory lives as long as the allocator.
class VLT_CHUNK_ALLOCATOR {
 public:
  explicit VLT_CHUNK_ALLOCATOR(bool enabled = true, size_t chunk_size = 1 << 20);
  ~VLT_CHUNK_ALLOCATOR();
  VLT_CHUNK_ALLOCATOR(const VLT_CHUNK_ALLOCATOR&) = delete;
  VLT_CHUNK_ALLOCATOR& operator=(const VLT_CHUNK_ALLOCATOR&) = delete;
  bool is_chunk_allocation_enabled() const { return m_enabled; }
  // Storage aligned to align (a power of two); throws std::bad_alloc.
  void* allocate(size_t size, size_t align) {
    if (!m_chunks.empty() && align && !(align & (align - 1))) {
      const CHUNK& c = m_chunks.back();
      size_t at = (m_used + align - 1) & ~(align - 1);
      if (at >= m_used && at <= c.size && size <= c.size - at) {
        m_used = at + size;
        return c.begin + at;
      }
    }
    return allocate_more(size, align);
  }
  bool owns(const void* p) const {
    // The chunk handed out last first: most questions are about what it just gave.
    const char* q = static_cast<const char*>(p);
    for (size_t i = m_chunks.size(); i-- > 0;)
      if (q >= m_chunks[i].begin && q < m_chunks[i].begin + m_chunks[i].size) return true;
    return false;
  }

 private:
  struct CHUNK {
    char* begin;
    size_t size;
  };
  void* allocate_more(size_t size, size_t align);
  bool m_enabled;
  size_t m_chunk_size;
  std::vector<CHUNK> m_chunks;
  size_t m_used = 0;
};

// Registration record of one persistent type. Records register themselves in the
// process-wide class registry when built and leave it when destroyed; the registry does
// not change at any other time.
class VLT_THUNK_INFO {
 public:
  typedef void* (*ALLOCATE_FN)(const VLT_THUNK_INFO* record, size_t bytes);
  typedef void* (*CREATE_FN)(const VLT_THUNK_INFO* record, VLT_CHUNK_ALLOCATOR* chunks);
  typedef void* (*CREATE_ARRAY_FN)(const VLT_THUNK_INFO* record, size_t count,
                                   VLT_CHUNK_ALLOCATOR* chunks);
  typedef void (*CONSTRUCT_FN)(void* object);
  typedef void (*DESTRUCT_FN)(void* object);
  typedef void (*SERIALIZE_FN)(VLT_BASE_SEGMENT& segment, void* object);
  typedef const VLT_THUNK_INFO* (*THUNK_INFO_FN)(const void* object);
  typedef void* (*THIS_PTR_FN)(void* object);
  typedef bool (*IS_INSTANCE_FN)(const void* object);

  VLT_THUNK_INFO(const VLT_THUNK_INFO* root, uint32_t layout_number, ALLOCATE_FN allocate,
                 CREATE_FN create, CREATE_ARRAY_FN create_array, CONSTRUCT_FN construct,
                 DESTRUCT_FN destruct, SERIALIZE_FN serialize, THUNK_INFO_FN thunk_info,
                 THIS_PTR_FN this_ptr, bool flag, bool polymorphic, const std::type_info& type,
                 size_t size, const char* module, const char* source, int line, const char* tracker,
                 const char* array_tracker);
  ~VLT_THUNK_INFO();
  VLT_THUNK_INFO(const VLT_THUNK_INFO&) = delete;
  VLT_THUNK_INFO& operator=(const VLT_THUNK_INFO&) = delete;

  const VLT_THUNK_INFO* root() const { return m_root; }
  uint32_t layout_number() const { return m_layout_number; }
  bool flag() const { return m_flag; }
  bool is_polymorphic() const { return m_polymorphic; }
  bool is_abstract() const { return m_abstract; }
  const std::type_info& type() const { return m_type; }
  // The name under which segment files store the type (independent of the build).
  const char* key() const { return m_type.name(); }
  size_t size() const { return m_size; }
  const char* module() const { return m_module; }
  const char* source() const { return m_source; }
  int line() const { return m_line; }
  const char* tracker() const { return m_tracker; }
  const char* array_tracker() const { return m_array_tracker; }

  ALLOCATE_FN m_allocate;
  CREATE_FN m_create;
  CREATE_ARRAY_FN m_create_array;
  CONSTRUCT_FN m_construct;
  DESTRUCT_FN m_destruct;
  SERIALIZE_FN m_serialize;
  THUNK_INFO_FN m_thunk_info;
  THIS_PTR_FN m_this_ptr;

  // True when an object made through another record is an object of this type. Null:
  // only objects of this very record qualify.
  IS_INSTANCE_FN m_is_instance = nullptr;

  // True when every stored object of this class has an owner: a read that makes one that no
  // reference owns (and that is not the root) is damage.
  bool m_always_owned = false;

 protected:
  bool m_abstract = false;

 private:
  const VLT_THUNK_INFO* m_root;
  uint32_t m_layout_number;
  bool m_flag;
  bool m_polymorphic;
  const std::type_info& m_type;
  size_t m_size;
  const char* m_module;
  const char* m_source;
  int m_line;
  const char* m_tracker;
  const char* m_array_tracker;
};

// Base of every polymorphic persistent class. It must be the object's first base (at offset
// zero), so an object's address is also its VLT_VIRTUAL_OBJECT address.
class VLT_VIRTUAL_OBJECT {
 public:
  virtual ~VLT_VIRTUAL_OBJECT() = default;
  virtual void serialize(VLT_SEGMENT& segment) = 0;
  virtual const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const = 0;
  virtual void* vlt_this_ptr() = 0;
};

// Record of a concrete class X.
template <class X>
class VLT_CLASS_THUNK : public VLT_THUNK_INFO {
 public:
  template <class... ARGS>
  explicit VLT_CLASS_THUNK(ARGS&&... args) : VLT_THUNK_INFO(std::forward<ARGS>(args)...) {
    if constexpr (std::is_polymorphic<X>::value && std::is_base_of<VLT_VIRTUAL_OBJECT, X>::value) {
      m_is_instance = [](const void* object) {
        return dynamic_cast<const X*>(static_cast<const VLT_VIRTUAL_OBJECT*>(object)) != nullptr;
      };
    }
  }
};

// Record of an abstract class X: segment files may name it as an object boundary of a base
// part, but no object of it is ever created from a file.
template <class X>
class VLT_ABSTRACT_CLASS_THUNK : public VLT_CLASS_THUNK<X> {
 public:
  template <class... ARGS>
  explicit VLT_ABSTRACT_CLASS_THUNK(ARGS&&... args)
      : VLT_CLASS_THUNK<X>(std::forward<ARGS>(args)...) {
    this->m_abstract = true;
  }
};

// The registry: a record by stable key (null when none), all records in registration order.
const VLT_THUNK_INFO* vlt_find_record(const char* key);
std::vector<const VLT_THUNK_INFO*> vlt_registered_records();
// Size of the largest registered type.
size_t vlt_largest_record_size();

// An archive: a base path whose segments are files, and the table of live objects that
// side segments (named segments, such as slice files) refer to without storing them.
class VLT_ARCHIVE {
 public:
  explicit VLT_ARCHIVE(const char* base_path = "");
  ~VLT_ARCHIVE();
  VLT_ARCHIVE(const VLT_ARCHIVE&) = delete;
  VLT_ARCHIVE& operator=(const VLT_ARCHIVE&) = delete;
  void open(const char* base_path);
  void close();
  const std::string& base_path() const { return m_base_path; }

 private:
  friend struct VLT_SEGMENT_STATE;
  friend struct VLT_IO;
  struct EXTERNALS;
  std::string m_base_path;
  uint64_t m_session;
  EXTERNALS* m_externals;
};

// True on a thread that is discarding the objects of a failed read, while their destructors
// run. Such a destructor frees what the object owns and nothing else: a reference that does
// not own may point at an object that is gone or half read (in a member or a container), and
// the object's own invariants need not hold.
bool vlt_discarding();
// While discarding: true for an object made in the root-owned allocator of the read being
// discarded (VLT_BASE_SEGMENT::m_root_owned_chunks), which its owner destroys in place.
bool vlt_discarding_in_place(const void* object);

// Token tags of a segment's payload.
namespace vlt_tag {
enum TAG : unsigned char {
  T_INT = 0x01,
  T_INT64 = 0x02,
  T_U16 = 0x03,
  T_COUNT = 0x04,
  T_FALSE = 0x05,
  T_TRUE = 0x06,
  T_ABSENT = 0x07,
  T_PRESENT = 0x08,
  T_ENUM = 0x09,
  T_BYTES = 0x0A,
  T_CSTR_NULL = 0x0B,
  T_CSTR = 0x0C,
  T_REF_NULL = 0x10,
  T_REF_BACK = 0x11,
  T_REF_NEW = 0x12,
  T_REF_SIDE = 0x13,
  T_ARRAY_NULL = 0x18,
  T_ARRAY = 0x19,
  T_OBJ_BEGIN = 0x20,
  T_OBJ_END = 0x21,
};
}  // namespace vlt_tag

// The bytes of a value's varint from q on; returns their end.
inline unsigned char* vlt_put_varint(unsigned char* q, uint64_t v) {
  while (v >= 0x80) {
    *q++ = static_cast<unsigned char>(v | 0x80);
    v >>= 7;
  }
  *q++ = static_cast<unsigned char>(v);
  return q;
}
// A varint of one to four bytes at p, which has four bytes to read: its length, or 0 for a
// longer one (whose form the full decoder checks).
inline size_t vlt_get_short_varint(const unsigned char* p, uint32_t* value) {
  uint32_t v = p[0] & 0x7F;
  if (p[0] < 0x80) {
    *value = v;
    return 1;
  }
  for (size_t k = 1; k < 4; ++k) {
    uint32_t b = p[k];
    v |= (b & 0x7F) << (7 * k);
    if (b < 0x80) {
      *value = v;
      return k + 1;
    }
  }
  return 0;
}

// The engine's token buffers: the output of a write and the cursor of a read.
struct VLT_TOKEN_OUT {
  unsigned char* m_data = nullptr;
  size_t m_len = 0;
  size_t m_cap = 0;
};
struct VLT_TOKEN_IN {
  const unsigned char* p = nullptr;
  const unsigned char* end = nullptr;
};

// Read-side options, for tools and tests that read damaged data on purpose.
struct VLT_READ_OPTIONS {
  bool verify_checksum = true;
};

// The segment that serializers drive. The public members are the serializers' own
// bookkeeping; the segment never stores them.
class VLT_BASE_SEGMENT {
 public:
  int32_t m_field_number = 0;
  uint8_t m_reading = 0;
  int64_t m_rel_offset = 0;
  void* m_base_addr = nullptr;
  const char* m_field_name = "";
  int32_t m_element_index = -1;
  // std::uncaught_exceptions() when the transfer began: the count that an object opened
  // during the transfer starts from.
  int m_uncaught_at_start = 0;

  VLT_BASE_SEGMENT(const VLT_BASE_SEGMENT&) = delete;
  VLT_BASE_SEGMENT& operator=(const VLT_BASE_SEGMENT&) = delete;
  virtual ~VLT_BASE_SEGMENT();

  // Reading: set by the caller before a read, the allocator that the objects owned directly
  // by the root object are made in (the objects those own are made as usual). Their owner
  // destroys them without freeing them (vlt_discarding_in_place), and the allocator's owner
  // frees their storage.
  VLT_CHUNK_ALLOCATOR* m_root_owned_chunks = nullptr;

  // Set by a serializer right before an embedded container whose elements its object owns;
  // that container's serializer takes it and clears it. Naming a field clears it too.
  bool m_owning_elements = false;

  // Address arguments point at the member to read into or write from. `pointer` arguments
  // point at a pointer member. xfr_owned_ptr transfers an owning reference: the object holding
  // the member (the caller, in a root transfer) owns the object referred to and frees it. An
  // object owned twice, or owned by itself through its owners, is a read error.
  virtual void xfr_owned_ptr(void* pointer, const VLT_THUNK_INFO* record);
  virtual void xfr_array(void* pointer, const VLT_THUNK_INFO* element, uint32_t count);
  virtual void xfr_obj_ref(void* pointer, const VLT_THUNK_INFO* record);
  virtual void xfr_u16(uint16_t* value);
  virtual void xfr_int(int32_t* value);
  virtual void xfr_int64(int64_t* value);
  virtual void xfr_bytes(uint32_t length, void* bytes);
  // A NUL-terminated text (may be null). Read texts are allocated with mem_alloc; a text the
  // member held before is released with mem_free.
  virtual void xfr_c_string(char** text);
  virtual void xfr_presence(bool* present);
  virtual void xfr_count(uint32_t* count);
  virtual bool xfr_bool(bool value);
  virtual int32_t xfr_enum(int32_t value);
  virtual void begin_object(const VLT_THUNK_INFO* record, void* object);
  virtual void end_object();
  virtual void begin_group();
  virtual void end_group();
  virtual void close_keyed(void* base_addr, const VLT_THUNK_INFO* key_record);

  // An enumeration whose stored value must lie in [first, last].
  int32_t xfr_enum(int32_t value, int32_t first, int32_t last);
  void xfr_int(uint32_t* value) { xfr_int(reinterpret_cast<int32_t*>(value)); }
  void xfr_int64(uint64_t* value) { xfr_int64(reinterpret_cast<int64_t*>(value)); }

  // Runs after the last body of a successful read (in the order added), for work that needs
  // every object complete, such as ordering containers by their elements' content.
  void add_post_read_hook(std::function<void()> hook);

  // The file this segment of the archive lives in.
  static std::string filename(const VLT_ARCHIVE& archive, const char* segment_name,
                              const char* extension);

  VLT_SEGMENT_STATE* state() { return m_state; }

  // std::uncaught_exceptions() of the thread running the transfer, read without a call.
  int uncaught_exceptions() const { return static_cast<int>(*m_uncaught_count); }

 protected:
  explicit VLT_BASE_SEGMENT(VLT_SEGMENT_STATE* state);

 private:
  friend struct VLT_SEGMENT_STATE;
  // Tokens of a tag and a value up to 32 bits go through the buffers inline: a write when the
  // buffer has room for the longest form, a read of a value of up to four bytes (which no
  // check can refuse but the range of the value). Anything else takes the full path.
  bool put_token(unsigned char tag, uint32_t value) {
    VLT_TOKEN_OUT& o = *m_out;
    if (o.m_cap - o.m_len < 6) return false;
    unsigned char* q = o.m_data + o.m_len;
    *q++ = tag;
    q = vlt_put_varint(q, value);
    o.m_len = static_cast<size_t>(q - o.m_data);
    return true;
  }
  // Consumes nothing unless the next token is `tag` with such a value not above `max`.
  bool get_token(unsigned char tag, uint32_t max, uint32_t* value) {
    VLT_TOKEN_IN& i = *m_in;
    const unsigned char* p = i.p;
    if (i.end - p < 2 || p[0] != tag) return false;
    uint32_t v = p[1];
    size_t n = 2;
    if (v >= 0x80) {
      if (i.end - p < 5) return false;
      size_t length = vlt_get_short_varint(p + 1, &v);
      if (length == 0) return false;
      n = length + 1;
    }
    if (v > max) return false;
    *value = v;
    i.p = p + n;
    return true;
  }
  static uint32_t zigzag32(int32_t v) {
    return (static_cast<uint32_t>(v) << 1) ^ static_cast<uint32_t>(v >> 31);
  }
  static int32_t unzigzag32(uint32_t v) { return static_cast<int32_t>((v >> 1) ^ (0u - (v & 1))); }
  void xfr_int_rest(int32_t* value);
  void xfr_u16_rest(uint16_t* value);
  void xfr_count_rest(uint32_t* count);
  void begin_object_rest(const VLT_THUNK_INFO* record);
  void end_object_rest();

  VLT_SEGMENT_STATE* m_state;
  bool m_engine_reading;
  VLT_TOKEN_OUT* m_out;
  VLT_TOKEN_IN* m_in;
  const unsigned int* m_uncaught_count;
  // Writing: the class indexes met last, by record (a body's classes, an object's own and its
  // bases', take turns). Reading: the class table.
  struct RECENT_CLASS {
    const VLT_THUNK_INFO* record;
    uint32_t index;
  };
  static constexpr size_t RECENT_CLASSES = 8;
  RECENT_CLASS m_recent_classes[RECENT_CLASSES] = {};
  const VLT_THUNK_INFO* const* m_classes = nullptr;
  size_t m_class_count = 0;
  static size_t recent_slot(const VLT_THUNK_INFO* record) {
    return (reinterpret_cast<uintptr_t>(record) >> 4) & (RECENT_CLASSES - 1);
  }
};

inline void VLT_BASE_SEGMENT::xfr_int(int32_t* value) {
  if (m_engine_reading) {
    uint32_t v;
    if (get_token(vlt_tag::T_INT, UINT32_MAX, &v)) {
      *value = unzigzag32(v);
      return;
    }
  } else if (put_token(vlt_tag::T_INT, zigzag32(*value))) {
    return;
  }
  xfr_int_rest(value);
}

inline void VLT_BASE_SEGMENT::xfr_u16(uint16_t* value) {
  if (m_engine_reading) {
    uint32_t v;
    if (get_token(vlt_tag::T_U16, UINT16_MAX, &v)) {
      *value = static_cast<uint16_t>(v);
      return;
    }
  } else if (put_token(vlt_tag::T_U16, *value)) {
    return;
  }
  xfr_u16_rest(value);
}

inline void VLT_BASE_SEGMENT::xfr_count(uint32_t* count) {
  if (m_engine_reading) {
    VLT_TOKEN_IN& i = *m_in;
    const unsigned char* at = i.p;
    uint32_t v;
    if (get_token(vlt_tag::T_COUNT, VLT_MAX_COLLECTION_SIZE - 1, &v)) {
      if (v <= static_cast<size_t>(i.end - i.p)) {
        *count = v;
        return;
      }
      i.p = at;  // the full path reports it
    }
  } else if (put_token(vlt_tag::T_COUNT, *count)) {
    return;
  }
  xfr_count_rest(count);
}

inline void VLT_BASE_SEGMENT::begin_object(const VLT_THUNK_INFO* record, void* object) {
  (void)object;
  if (m_engine_reading) {
    VLT_TOKEN_IN& i = *m_in;
    if (i.end - i.p >= 2 && i.p[0] == vlt_tag::T_OBJ_BEGIN && i.p[1] < m_class_count &&
        i.p[1] < 0x80 && m_classes[i.p[1]] == record) {
      i.p += 2;
      return;
    }
  } else {
    const RECENT_CLASS& e = m_recent_classes[recent_slot(record)];
    if (e.record == record && put_token(vlt_tag::T_OBJ_BEGIN, e.index)) return;
  }
  begin_object_rest(record);
}

inline void VLT_BASE_SEGMENT::end_object() {
  if (m_engine_reading) {
    VLT_TOKEN_IN& i = *m_in;
    if (i.p != i.end && *i.p == vlt_tag::T_OBJ_END) {
      ++i.p;
      return;
    }
  } else {
    VLT_TOKEN_OUT& o = *m_out;
    if (o.m_len != o.m_cap) {
      o.m_data[o.m_len++] = vlt_tag::T_OBJ_END;
      return;
    }
  }
  end_object_rest();
}

template <class B>
class VLT_SEGMENT_TEMPLATE final : public VLT_BASE_SEGMENT {
 public:
  typedef B SEG_BASE;
  explicit VLT_SEGMENT_TEMPLATE(VLT_SEGMENT_STATE* state) : VLT_BASE_SEGMENT(state) {}
};

// Engine entry points behind the templates below.
struct VLT_IO {
  // Writes the root through `xfr` into a buffer (header and payload).
  static bool write_buffer(std::vector<unsigned char>& out, VLT_ARCHIVE* archive, bool side,
                           const std::function<bool(VLT_BASE_SEGMENT&)>& xfr,
                           VLT_SEGMENT_STATE* state);
  static bool read_buffer(const unsigned char* data, size_t size, VLT_ARCHIVE* archive, bool side,
                          const VLT_READ_OPTIONS& options, VLT_CHUNK_ALLOCATOR* chunks,
                          const std::function<bool(VLT_BASE_SEGMENT&)>& xfr,
                          VLT_SEGMENT_STATE* state);
  // Atomic replace (temporary file "<path>.tmp<pid>_<n>", rename). A durable write also syncs
  // the file and its directory, and first removes the temporaries of `path` left by writers
  // that were killed (their process is gone); side segments live only as long as their
  // process and skip both.
  static void write_file(const std::string& path, const std::vector<unsigned char>& bytes,
                         bool durable = true);
  // The same with the file's bytes in consecutive parts, written without joining them.
  struct FILE_PART {
    const unsigned char* data;
    size_t size;
  };
  static void write_file_parts(const std::string& path, const std::vector<FILE_PART>& parts,
                               bool durable = true);
  // Writes the root through `xfr` straight into the segment file `path` (header, class table
  // and payload as parts; the payload is not copied again).
  static bool write_segment_file(const std::string& path, VLT_ARCHIVE* archive, bool side,
                                 const std::function<bool(VLT_BASE_SEGMENT&)>& xfr,
                                 VLT_SEGMENT_STATE* state, bool durable);
  static void read_file(const std::string& path, std::vector<unsigned char>& bytes);
  static VLT_SEGMENT_STATE* new_state(bool reading);
  // The transfer shared by the two writes; `head` is the engine's output buffer.
  static bool transfer_segment(VLT_SEGMENT_STATE& state, VLT_ARCHIVE* archive, bool side,
                               const std::function<bool(VLT_BASE_SEGMENT&)>& xfr, void* head);
  static void delete_state(VLT_SEGMENT_STATE* state);
};

template <class B>
struct VLT_SEGMENT_HOLDER {
  VLT_SEGMENT_STATE* state;
  VLT_SEGMENT_TEMPLATE<B> segment;
  explicit VLT_SEGMENT_HOLDER(bool reading) : state(VLT_IO::new_state(reading)), segment(state) {}
  ~VLT_SEGMENT_HOLDER() { VLT_IO::delete_state(state); }
};

// Writes `root` as the root object of a segment of the archive. `version` and `compression`
// are accepted for the callers' protocol; only compression 0 exists. True on success; a
// failed write throws and leaves the previous file intact.
template <class B, class T>
bool vlt_write_ptr(VLT_ARCHIVE& archive, const char* segment_name, const char* extension,
                   bool (*xfr)(VLT_SEGMENT_TEMPLATE<B>&, T*&), T* root, int version = -1,
                   int compression = 0) {
  (void)version;
  if (compression != 0) throw VLT_DATABASE_EXCEPTION("unsupported compression type");
  VLT_SEGMENT_HOLDER<B> holder(false);
  bool side = segment_name && *segment_name;
  return VLT_IO::write_segment_file(
      VLT_BASE_SEGMENT::filename(archive, segment_name, extension), &archive, side,
      [&](VLT_BASE_SEGMENT&) {
        T* copy = root;
        return xfr(holder.segment, copy);
      },
      holder.state, !side);
}

// Reads the root object of a segment of the archive into `root` (null on failure). The
// root belongs to the caller. `tracker`, `position` and `category` name the caller for
// diagnostics.
template <class B, class T>
bool vlt_read_ptr(VLT_ARCHIVE& archive, const char* segment_name, const char* extension,
                  bool (*xfr)(VLT_SEGMENT_TEMPLATE<B>&, T*&), T*& root,
                  VLT_CHUNK_ALLOCATOR* chunks = nullptr, const char* tracker = nullptr,
                  const char* position = nullptr, const char* category = nullptr) {
  (void)tracker;
  (void)position;
  (void)category;
  VLT_SEGMENT_HOLDER<B> reader(true);
  std::vector<unsigned char> bytes;
  return vlt_read_ptr(archive, segment_name, extension, xfr, root, reader, bytes, chunks);
}

// The same through a reader and a file buffer that the caller keeps from one read to the
// next (segments read one after another keep their capacity).
template <class B, class T>
bool vlt_read_ptr(VLT_ARCHIVE& archive, const char* segment_name, const char* extension,
                  bool (*xfr)(VLT_SEGMENT_TEMPLATE<B>&, T*&), T*& root,
                  VLT_SEGMENT_HOLDER<B>& reader, std::vector<unsigned char>& bytes,
                  VLT_CHUNK_ALLOCATOR* chunks = nullptr) {
  root = nullptr;
  VLT_IO::read_file(VLT_BASE_SEGMENT::filename(archive, segment_name, extension), bytes);
  bool side = segment_name && *segment_name;
  T* result = nullptr;
  bool ok = VLT_IO::read_buffer(
      bytes.data(), bytes.size(), &archive, side, VLT_READ_OPTIONS(), chunks,
      [&](VLT_BASE_SEGMENT&) { return xfr(reader.segment, result); }, reader.state);
  root = ok ? result : nullptr;
  return ok;
}

// Writes a segment image over the file at `path` in place: no temporary file, no rename, no
// sync. For side segments, which live only as long as their process. A file that this call
// created is removed again when the write fails; a file that existed is then damaged, so
// its owner must not read it before the next successful write. Throws on failure.
void vlt_overwrite_file(const std::string& path, const std::vector<unsigned char>& bytes);

// The descriptor steps of vlt_overwrite_file and VLT_IO::read_file, for callers that keep a
// file open: the image written over the file from its start and what lay past it cut (not
// needed in a file just created), or the whole regular file read. 0, or the errno of the
// failed step; the caller closes the descriptor and reports through vlt_io_error.
int vlt_overwrite_fd(int fd, const std::vector<unsigned char>& bytes, bool created);
int vlt_read_fd(int fd, std::vector<unsigned char>& bytes);
// Throws the read error "<what> <path>: <reason of error>".
[[noreturn]] void vlt_io_error(const char* what, const std::string& path, int error);

// The same transfers on a memory buffer holding a whole segment file (no archive: side
// references are refused).
template <class B, class T>
bool vlt_write_ptr_to_buffer(std::vector<unsigned char>& out,
                             bool (*xfr)(VLT_SEGMENT_TEMPLATE<B>&, T*&), T* root) {
  VLT_SEGMENT_HOLDER<B> holder(false);
  return VLT_IO::write_buffer(
      out, nullptr, false,
      [&](VLT_BASE_SEGMENT&) {
        T* copy = root;
        return xfr(holder.segment, copy);
      },
      holder.state);
}

template <class B, class T>
bool vlt_read_ptr_from_buffer(const void* data, size_t size,
                              bool (*xfr)(VLT_SEGMENT_TEMPLATE<B>&, T*&), T*& root,
                              const VLT_READ_OPTIONS& options = VLT_READ_OPTIONS(),
                              VLT_CHUNK_ALLOCATOR* chunks = nullptr) {
  root = nullptr;
  VLT_SEGMENT_HOLDER<B> holder(true);
  T* result = nullptr;
  bool ok = VLT_IO::read_buffer(
      static_cast<const unsigned char*>(data), size, nullptr, false, options, chunks,
      [&](VLT_BASE_SEGMENT&) { return xfr(holder.segment, result); }, holder.state);
  root = ok ? result : nullptr;
  return ok;
}

// Recomputes the payload length and checksum of a segment image after its payload was
// edited (tools and tests that build damaged files).
void vlt_seal_buffer(std::vector<unsigned char>& bytes);

// A readable listing of a segment image: header, class table and tokens. Damage ends the
// listing with a line starting "error:".
std::string vlt_dump_buffer(const void* data, size_t size);
std::string vlt_dump_file(const char* path);
