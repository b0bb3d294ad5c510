// Persistent record of source locations. A library of its own, so that the message layer
// does not depend on the persistence layer, which reports through it.
#include <cstdint>
#include <new>
#include <string>

#include "lodepersist/lodepersist.h"
#include "pyr_heap/pyr_heap.h"
#include "pyr_notes/pyr_msgs.h"

namespace {

constexpr uint32_t MSG_LOCATION_LAYOUT = 0x4C4F4331;
constexpr int MSG_LOCATION_LINE = 1;

void xfr_text(std::string& text, VLT_BASE_SEGMENT& s) {
  if (text.size() >= VLT_MAX_COLLECTION_SIZE) vlt_internal_error("size < VLT_MAX_COLLECTION_SIZE");
  uint32_t length = static_cast<uint32_t>(text.size());
  s.xfr_count(&length);
  if (s.m_reading) text.resize(length);
  s.xfr_bytes(length, length ? &text[0] : nullptr);
}

void field(VLT_BASE_SEGMENT& s, const char* name, int32_t number) {
  s.m_field_name = name;
  s.m_field_number = number;
  s.m_owning_elements = false;
}

void* location_allocate(const VLT_THUNK_INFO*, size_t bytes) {
  return mem_alloc(bytes, MEM_UNCATEGORIZED, "MSG_LOCATION_SCHEMA");
}

// Objects of the class are freed by their owners with delete: no chunk storage.
void* location_create(const VLT_THUNK_INFO* record, VLT_CHUNK_ALLOCATOR*) {
  return MSG_LOCATION_SCHEMA::operator new(record->size());
}

void* location_create_array(const VLT_THUNK_INFO*, size_t, VLT_CHUNK_ALLOCATOR*) { return nullptr; }

void location_construct(void* object) {
  if (object) ::new (object) MSG_LOCATION_SCHEMA();
}

void location_destruct(void* object) {
  static_cast<MSG_LOCATION_SCHEMA*>(object)->~MSG_LOCATION_SCHEMA();
}

void location_serialize(VLT_BASE_SEGMENT& s, void* object) {
  static_cast<MSG_LOCATION_SCHEMA*>(object)->vlt_transfer(s);
}

const VLT_THUNK_INFO* location_info(const void*) { return &MSG_LOCATION_SCHEMA::s_thunk; }

void* location_this_ptr(void* object) { return object; }

}  // namespace

VLT_THUNK_INFO MSG_LOCATION_SCHEMA::s_thunk(
    &MSG_LOCATION_SCHEMA::s_thunk, MSG_LOCATION_LAYOUT, location_allocate, location_create,
    location_create_array, location_construct, location_destruct, location_serialize, location_info,
    location_this_ptr, false, false, typeid(MSG_LOCATION_SCHEMA), sizeof(MSG_LOCATION_SCHEMA),
    "MSG", "pyr_notes_vlt", MSG_LOCATION_LINE, "MSG_LOCATION_SCHEMA", "MSG_LOCATION_SCHEMA[]");

// A location of another kind is stored as its plain location part.
void MSG_LOCATION_SCHEMA::vlt_transfer(VLT_BASE_SEGMENT& s) {
  int64_t saved = s.m_rel_offset;
  s.begin_object(&s_thunk, this);
  int32_t type = get_location_type();
  field(s, "m_type", 1);
  s.xfr_int(&type);
  m_type = type;
  field(s, "m_file", 2);
  xfr_text(m_file, s);
  field(s, "m_line", 3);
  int32_t line = m_line;
  s.xfr_int(&line);
  m_line = line;
  field(s, "m_unmodified_source", 4);
  xfr_text(m_unmodified_source, s);
  s.m_rel_offset = saved;
  s.end_object();
}
