// Stored form of the flag word VYR_GEN_ENUM_FLAG and the definition of its records.
#pragma once

#include "vyr_gen_enum_flag.h"
#include "vyr_vlt_containers.h"

// Layout number and source line of the records of every flag word.
constexpr uint32_t VYR_VLT_FLAG_WORD_LAYOUT = 0x70AE5B6F;
constexpr int VYR_VLT_FLAG_WORD_LINE = 15;

template <class E>
void VYR_GEN_ENUM_FLAG<E>::operator<<(VYR_VLT_SEGMENT& segment) {
  int32_t flags = static_cast<int32_t>(m_flags);
  vyr_xfr_flag_word(this, flags, segment, &s_thunk);
  m_flags = static_cast<uint32_t>(flags);
}

template <class E>
const VLT_STATIC_THUNK_INFO* VYR_GEN_ENUM_FLAG<E>::operator<<(VLT_MAGIC) const {
  return &s_thunk;
}

template <class E>
const VLT_STATIC_THUNK_INFO* VYR_GEN_ENUM_FLAG<E>::vlt_thunk_info() const {
  return &s_thunk;
}

template <class E>
const VLT_THUNK_INFO* vyr_flag_word_info(const void*) {
  return &VYR_GEN_ENUM_FLAG<E>::s_thunk;
}

// Definition of the record of the flag word over E (ATTR: a start-up level attribute, or
// nothing).
#define VYR_VLT_DEFINE_FLAG_WORD(E, ATTR)                                             \
  template <>                                                                         \
  VLT_CLASS_THUNK<VYR_GEN_ENUM_FLAG<E>> VYR_GEN_ENUM_FLAG<E>::s_thunk ATTR(           \
      &VYR_GEN_ENUM_FLAG<E>::s_thunk, VYR_VLT_FLAG_WORD_LAYOUT, vyr_thunk_allocate,   \
      vyr_thunk_create, vyr_thunk_create_array<VYR_GEN_ENUM_FLAG<E>, 4>,              \
      vyr_thunk_construct_zero32, nullptr, vyr_thunk_serialize<VYR_GEN_ENUM_FLAG<E>>, \
      vyr_flag_word_info<E>, vyr_thunk_this_ptr_identity, false, false,               \
      typeid(VYR_GEN_ENUM_FLAG<E>), sizeof(VYR_GEN_ENUM_FLAG<E>), VYR_MODULE_NAME,    \
      VYR_VLT_FLAG_SOURCE, VYR_VLT_FLAG_WORD_LINE, "VYR_GEN_ENUM_FLAG<" #E ">",       \
      "VYR_GEN_ENUM_FLAG<" #E ">[]")
