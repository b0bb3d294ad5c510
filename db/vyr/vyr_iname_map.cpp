// Children maps of instance names, their orderings, and the iterators over children.
#include "vyr_iname_map_sys.h"

#include "vyr_assert.h"
#include "vyr_init_order.h"
#include "vyr_inst_name_sys.h"
#include "vyr_name_service_sys.h"

// ---------------------------------------------------------------------------------------
// Orderings

bool VYR_INSTANCE_NAME_UNIT_NAME_LESS::operator()(const uint32_t&, const uint32_t&) const {
  VYR_INTERNAL_ERROR("not built yet");
  return false;
}

bool VYR_INSTANCE_NAME_UNIT_NAME_LESS_CI::operator()(const uint32_t&, const uint32_t&) const {
  VYR_INTERNAL_ERROR("not built yet");
  return false;
}

// ---------------------------------------------------------------------------------------
// Positions

VYR_INSTANCE_NAME* VYR_NAME_POSITION::resolve() const {
  VYR_INTERNAL_ERROR("not built yet");
  return nullptr;
}

// ---------------------------------------------------------------------------------------
// Type iterator

VYR_INSTANCE_NAME_TYPE_ITERATOR::VYR_INSTANCE_NAME_TYPE_ITERATOR(const VYR_NAME_ITERATOR& begin,
                                                                 const VYR_NAME_ITERATOR& end,
                                                                 INC_OPTION)
    : m_cur(begin), m_end(end) {
  VYR_INTERNAL_ERROR("not built yet");
}

VYR_INSTANCE_NAME_TYPE_ITERATOR& VYR_INSTANCE_NAME_TYPE_ITERATOR::operator++() {
  VYR_INTERNAL_ERROR("not built yet");
  return *this;
}

VYR_INSTANCE_NAME_TYPE_ITERATOR VYR_INSTANCE_NAME_TYPE_ITERATOR::operator++(int) {
  VYR_INTERNAL_ERROR("not built yet");
  return *this;
}

void VYR_INSTANCE_NAME_TYPE_ITERATOR::set_schema_flag(INC_OPTION) {
  VYR_INTERNAL_ERROR("not built yet");
}

void VYR_INSTANCE_NAME_TYPE_ITERATOR::set_inst_name_flag(INC_OPTION) {
  VYR_INTERNAL_ERROR("not built yet");
}

bool VYR_INSTANCE_NAME_TYPE_ITERATOR::cur_name_matched() {
  VYR_INTERNAL_ERROR("not built yet");
  return false;
}

bool VYR_INSTANCE_NAME_TYPE_ITERATOR::find_next_match() {
  VYR_INTERNAL_ERROR("not built yet");
  return false;
}

// ---------------------------------------------------------------------------------------
// Descendant walk

VYR_DESCENDANT_ITERATOR::VYR_DESCENDANT_ITERATOR(const VYR_INSTANCE_NAME*, bool) {
  VYR_INTERNAL_ERROR("not built yet");
}

VYR_INSTANCE_NAME* VYR_DESCENDANT_ITERATOR::operator*() const {
  VYR_INTERNAL_ERROR("not built yet");
  return nullptr;
}

VYR_DESCENDANT_ITERATOR& VYR_DESCENDANT_ITERATOR::operator++() {
  VYR_INTERNAL_ERROR("not built yet");
  return *this;
}

bool VYR_DESCENDANT_ITERATOR::operator==(const VYR_DESCENDANT_ITERATOR&) const {
  VYR_INTERNAL_ERROR("not built yet");
  return false;
}

// ---------------------------------------------------------------------------------------
// The map base

VYR_MAP_OF_INSTANCE_NAME::~VYR_MAP_OF_INSTANCE_NAME() = default;

void VYR_MAP_OF_INSTANCE_NAME::serialize(VLT_SEGMENT& segment) {
  *this << static_cast<VYR_VLT_SEGMENT&>(segment);
}
const VLT_VIRTUAL_THUNK_INFO* VYR_MAP_OF_INSTANCE_NAME::vlt_thunk_info() const { return &s_thunk; }
void* VYR_MAP_OF_INSTANCE_NAME::vlt_this_ptr() { return this; }

void VYR_MAP_OF_INSTANCE_NAME::set_name_service(VYR_NAME_SERVICE* service) {
  if (m_name_service && service && service != m_name_service) clear();
  m_name_service = service;
}

// ---------------------------------------------------------------------------------------
// The two maps share one implementation over their set.

namespace {

template <class MAP, class SET, class TAG>
struct VYR_INAME_MAP_IMPL {
  static VYR_NAME_ITERATOR at(const MAP& map, typename SET::const_iterator pos) {
    VYR_NAME_ITERATOR it(pos, TAG());
    it.set_name_service(map.get_name_service());
    return it;
  }
  static VYR_CONST_NAME_ITERATOR at_const(const MAP& map, typename SET::const_iterator pos) {
    return VYR_CONST_NAME_ITERATOR(at(map, pos));
  }
  static std::pair<VYR_NAME_ITERATOR, bool> insert(const MAP& map, SET& set, uint32_t id) {
    auto done = set.insert(id);
    return {at(map, done.first), done.second};
  }
};

typedef VYR_INAME_MAP_IMPL<VYR_MAP_OF_INSTANCE_NAME_CS, VYR_INAME_ID_SET_CS, VYR_CS_SET_POSITION>
    CS_IMPL;
typedef VYR_INAME_MAP_IMPL<VYR_MAP_OF_INSTANCE_NAME_CI, VYR_INAME_ID_SET_CI, VYR_CI_SET_POSITION>
    CI_IMPL;

}  // namespace

// The members of both map classes, over their own implementation.
#define VYR_INAME_MAP_MEMBERS(MAP, SET, LESS, IMPL, POS)                                          \
  MAP::MAP() : m_map(LESS(&m_name_service)) {}                                                    \
  MAP::MAP(const MAP& other)                                                                      \
      : VYR_MAP_OF_INSTANCE_NAME(other), m_map(other.m_map.begin(), other.m_map.end(),            \
                                               LESS(&m_name_service)) {}                          \
  MAP& MAP::operator=(const MAP& other) {                                                         \
    if (this != &other) {                                                                         \
      VYR_MAP_OF_INSTANCE_NAME::operator=(other);                                                 \
      m_map.clear();                                                                              \
      m_map.insert(other.m_map.begin(), other.m_map.end());                                       \
    }                                                                                             \
    return *this;                                                                                 \
  }                                                                                               \
  MAP::~MAP() = default;                                                                          \
  void MAP::serialize(VLT_SEGMENT& segment) { *this << static_cast<VYR_VLT_SEGMENT&>(segment); } \
  const VLT_VIRTUAL_THUNK_INFO* MAP::vlt_thunk_info() const { return &s_thunk; }                 \
  void* MAP::vlt_this_ptr() { return this; }                                                      \
  void MAP::clear() { m_map.clear(); }                                                            \
  std::pair<VYR_NAME_ITERATOR, bool> MAP::insert(const uint32_t& id) {                            \
    return IMPL::insert(*this, m_map, id);                                                        \
  }                                                                                               \
  VYR_NAME_ITERATOR MAP::find(const uint32_t& id) { return IMPL::at(*this, m_map.find(id)); }    \
  VYR_CONST_NAME_ITERATOR MAP::begin() const { return IMPL::at_const(*this, m_map.begin()); }    \
  VYR_NAME_ITERATOR MAP::begin() { return IMPL::at(*this, m_map.begin()); }                      \
  VYR_CONST_NAME_ITERATOR MAP::end() const { return IMPL::at_const(*this, m_map.end()); }        \
  VYR_NAME_ITERATOR MAP::end() { return IMPL::at(*this, m_map.end()); }                          \
  void MAP::erase(VYR_NAME_ITERATOR pos) { m_map.erase(pos.POS()); }                              \
  size_t MAP::erase(const uint32_t& id) { return m_map.erase(id); }                               \
  VYR_MAP_OF_INSTANCE_NAME* MAP::alloc_clone(MEM_SEGMENT*) const { return new MAP(); }

VYR_INAME_MAP_MEMBERS(VYR_MAP_OF_INSTANCE_NAME_CS, VYR_INAME_ID_SET_CS,
                      VYR_INSTANCE_NAME_UNIT_NAME_LESS, CS_IMPL, cs_position)
VYR_INAME_MAP_MEMBERS(VYR_MAP_OF_INSTANCE_NAME_CI, VYR_INAME_ID_SET_CI,
                      VYR_INSTANCE_NAME_UNIT_NAME_LESS_CI, CI_IMPL, ci_position)
#undef VYR_INAME_MAP_MEMBERS

// ---------------------------------------------------------------------------------------
// The shared empty map

namespace {
VYR_MAP_OF_INSTANCE_NAME_CS s_empty_iname_map VYR_INIT_PRIORITY(VYR_INIT_SHARED);
}

VYR_MAP_OF_INSTANCE_NAME_CS& vyr_empty_iname_map() { return s_empty_iname_map; }
