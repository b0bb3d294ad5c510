// Options: the option base with its compare hash, the lookup probe, the typed options, their
// factory, typed getters and value checks, and the parameter options.
#include <cstdlib>
#include <cstring>
#include <ios>

#include "pyr_basics/pyr_basics.h"
#include "vyr_options_sys.h"
#include "vyr_tools_sys.h"

// ---------------------------------------------------------------------------------------
// Option base

int32_t VYR_OPTION::calculate_hash_value_for_compare(MRV_VARIABLE_TYPE_ENUM type,
                                                     const char* name) {
  uint32_t h = static_cast<uint32_t>(type) + 1u;
  if (name && VYR_ASSIGNMENT::type_is_parameter(type)) {
    for (const char* p = name; *p; ++p) {
      unsigned char c = static_cast<unsigned char>(*p);
      int32_t folded = (c >= 'A' && c <= 'Z') ? c + 32 : static_cast<signed char>(c);
      h = h * 17u + static_cast<uint32_t>(folded);
    }
  }
  return static_cast<int32_t>(h);
}

VYR_OPTION::VYR_OPTION(VYR_ASSIGNMENT* asgn, VYR_OPTION_TARGET* target)
    : m_option_target(target), m_assignment(asgn) {
  compute_hash();
}

VYR_OPTION::VYR_OPTION(VYR_ASSIGNMENT* asgn, VYR_OPTION_TARGET* source, VYR_OPTION_TARGET* target)
    : m_option_target(target), m_assignment(asgn), m_source(source) {
  compute_hash();
}

void VYR_OPTION::compute_hash() {
  if (!m_assignment) {
    m_hash_value = 0;
    return;
  }
  set_hash_value_for_compare(m_assignment->get_mrv_type(),
                             m_assignment->get_parameter_str_for_compare());
}

VYR_OPTION::~VYR_OPTION() {}

void VYR_OPTION::serialize(VLT_SEGMENT& segment) { *this << static_cast<VYR_VLT_SEGMENT&>(segment); }
const VLT_VIRTUAL_THUNK_INFO* VYR_OPTION::vlt_thunk_info() const { return &s_thunk; }
void* VYR_OPTION::vlt_this_ptr() { return this; }
bool VYR_OPTION::is_auto_match_vlt_xfr(const VYR_OPTION*, VLT_MATCH_DATA*) const {
  vyr_vlt_auto_match_stub("VYR_OPTION");
}
void VYR_OPTION::value_changed() {}

MRV_VARIABLE_TYPE_ENUM VYR_OPTION::get_type_for_compare() const {
  VYR_ASSERT_TEXT(m_assignment != nullptr, "a_asgn != 0");
  return m_assignment->get_mrv_type();
}

const char* VYR_OPTION::get_parameter_str_for_compare() const {
  VYR_ASSERT_TEXT(m_assignment != nullptr, "a_asgn != 0");
  const char* name = m_assignment->get_parameter_str_for_compare();
  return name ? name : "";
}

MRV_VALUE_TYPE_ENUM VYR_OPTION::get_mrv_value_type() const { return MRV_VALUE_TYPE_NONE; }

std::string VYR_OPTION::get_name() const {
  VYR_ASSERT_TEXT(m_assignment != nullptr, "a_asgn != 0");
  return m_assignment->get_name();
}

const std::string& VYR_OPTION::get_value_str(std::string& out) const {
  VYR_ASSERT_TEXT(m_assignment != nullptr, "a_asgn != 0");
  return m_assignment->get_value_str(out);
}

std::string VYR_OPTION::get_string_value() const { return get_value_str_for_internal_read(); }

const char* VYR_OPTION::get_value_str_for_internal_read() const {
  VYR_ASSERT_TEXT(m_assignment != nullptr, "a_asgn != 0");
  const char* value = m_assignment->get_value_str_for_internal_read();
  return value ? value : "";
}

VYR_INSTANCE_NAME* VYR_OPTION::cast_target_to_iname() const {
  return m_option_target ? m_option_target->dynamic_cast_to_VYR_INSTANCE_NAME() : nullptr;
}

VYR_INSTANCE_NAME* VYR_OPTION::cast_source_to_iname() const {
  return m_source ? m_source->dynamic_cast_to_VYR_INSTANCE_NAME() : nullptr;
}

VYR_OPTION* VYR_OPTION::duplicate(VYR_OPTION_TARGET* target) const {
  VYR_ASSERT_TEXT(m_assignment != nullptr, "m_assignment != 0");
  VYR_OPTION_TARGET* source = nullptr;
  if (m_source) source = m_source == m_option_target ? target : m_source;
  return m_assignment->create_option(source, target);
}

void VYR_OPTION::debug_dump(std::ostream& out) const {
  out << "VYR_OPTION(" << std::hex << reinterpret_cast<uintptr_t>(this) << ")\n"
      << "\tm_option_target(" << reinterpret_cast<uintptr_t>(m_option_target) << ")\n"
      << "\tm_source(" << reinterpret_cast<uintptr_t>(m_source) << ")\n"
      << "\tm_assignment(" << reinterpret_cast<uintptr_t>(m_assignment) << ")\n"
      << std::dec;
  if (m_source) {
    // Name ids belong to instance names; other targets count as id 0.
    out << "\tm_option_target = " << "id " << 0 << "\n";
    out << "\tm_source = " << "id " << 0 << "\n";
  }
}

// ---------------------------------------------------------------------------------------
// Lookup probe

VYR_SEARCH_OPTION::VYR_SEARCH_OPTION(MRV_VARIABLE_TYPE_ENUM type, const char* name,
                                     size_t length)
    : m_type(type) {
  m_name[0] = '\0';
  if (!VYR_ASSIGNMENT::type_is_parameter(type)) {
    m_hash_value = calculate_hash_value_for_compare(type, nullptr);
    return;
  }
  if (!name) length = 0;
  char* to = m_name;
  if (length >= INLINE_NAME_SIZE) to = m_heap_name = static_cast<char*>(vyr_mem_alloc(length + 1));
  if (length) std::memcpy(to, name, length);
  to[length] = '\0';
  m_hash_value = calculate_hash_value_for_compare(type, to);
}

VYR_SEARCH_OPTION::~VYR_SEARCH_OPTION() {
  if (m_heap_name) vyr_mem_free(m_heap_name);
}

void VYR_SEARCH_OPTION::serialize(VLT_SEGMENT& segment) {
  VLT_BASE_SEGMENT& s = segment;
  int64_t saved = s.m_rel_offset;
  s.begin_object(&s_thunk, this);
  s.m_field_name = "VYR_OPTION";
  s.m_field_number = 1253;
  VYR_OPTION::operator<<(static_cast<VYR_VLT_SEGMENT&>(segment));
  s.m_rel_offset = saved;
  s.end_object();
}
const VLT_VIRTUAL_THUNK_INFO* VYR_SEARCH_OPTION::vlt_thunk_info() const { return &s_thunk; }
void* VYR_SEARCH_OPTION::vlt_this_ptr() { return this; }
bool VYR_SEARCH_OPTION::is_auto_match_vlt_xfr(const VYR_SEARCH_OPTION*, VLT_MATCH_DATA*) const {
  vyr_vlt_auto_match_stub("VYR_SEARCH_OPTION");
}

MRV_VARIABLE_TYPE_ENUM VYR_SEARCH_OPTION::get_type_for_compare() const { return m_type; }

const char* VYR_SEARCH_OPTION::get_parameter_str_for_compare() const {
  VYR_ASSERT_TEXT(VYR_ASSIGNMENT::type_is_parameter(m_type),
                  "VYR_ASSIGNMENT::type_is_parameter(m_type)");
  return m_heap_name ? m_heap_name : m_name;
}
