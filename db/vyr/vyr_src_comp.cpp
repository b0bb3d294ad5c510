// Source components and their collection.
#include "vyr_src_comp_sys.h"

#include "vyr_assert.h"

#define VYR_STUB(ret) \
  do {                \
    VYR_INTERNAL_ERROR("not built yet"); \
    return ret;       \
  } while (0)

// ---------------------------------------------------------------------------------------
// Keys

bool VYR_SRC_COMP_LESS::operator()(const VYR_SRC_COMP_KEY&, const VYR_SRC_COMP_KEY&) const {
  VYR_STUB(false);
}
bool VYR_SRC_COMP_LESS::operator()(const VYR_SRC_COMP_KEY&, const VYR_SRC_COMP_KEY_VIEW&) const {
  VYR_STUB(false);
}
bool VYR_SRC_COMP_LESS::operator()(const VYR_SRC_COMP_KEY_VIEW&, const VYR_SRC_COMP_KEY&) const {
  VYR_STUB(false);
}
bool VYR_SRC_COMP_LESS_CI::operator()(const VYR_SRC_COMP_KEY&, const VYR_SRC_COMP_KEY&) const {
  VYR_STUB(false);
}
bool VYR_SRC_COMP_LESS_CI::operator()(const VYR_SRC_COMP_KEY&,
                                      const VYR_SRC_COMP_KEY_VIEW&) const {
  VYR_STUB(false);
}
bool VYR_SRC_COMP_LESS_CI::operator()(const VYR_SRC_COMP_KEY_VIEW&,
                                      const VYR_SRC_COMP_KEY&) const {
  VYR_STUB(false);
}

// ---------------------------------------------------------------------------------------
// Component

VYR_SOURCE_COMPONENT::VYR_SOURCE_COMPONENT() {}
VYR_SOURCE_COMPONENT::VYR_SOURCE_COMPONENT(const char*, const char*, TYPE, uint32_t,
                                           VYR_SECTION*) {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_SOURCE_COMPONENT::~VYR_SOURCE_COMPONENT() {}
VYR_ASSIGNMENT* VYR_SOURCE_COMPONENT::create_assignment(const char*, const char*,
                                                        const MSG_LOCATION_SCHEMA*) {
  VYR_STUB(nullptr);
}
VYR_ASSIGNMENT* VYR_SOURCE_COMPONENT::create_assignment(const MRV_ASSIGNMENT*) {
  VYR_STUB(nullptr);
}
VYR_OPTION_TARGET* VYR_SOURCE_COMPONENT::clone_opt_target(VYR_CLONE_TOOLKIT*) { VYR_STUB(nullptr); }
VYR_ASSIGNMENT* VYR_SOURCE_COMPONENT::create_assignment(VYR_SOURCE_COMPONENT_COL*, const char*,
                                                        const char*, const char*,
                                                        const MSG_LOCATION_SCHEMA*) {
  VYR_STUB(nullptr);
}
VYR_ASSIGNMENT* VYR_SOURCE_COMPONENT::create_assignment(VYR_ASSIGNMENT_TARGET*, const char*,
                                                        const char*, const char*,
                                                        const MSG_LOCATION_SCHEMA*) {
  VYR_STUB(nullptr);
}
VYR_ASSIGNMENT* VYR_SOURCE_COMPONENT::create_assignment(VYR_ASSIGNMENT_TARGET*,
                                                        const MRV_ASSIGNMENT*) {
  VYR_STUB(nullptr);
}
VYR_ASSIGNMENT* VYR_SOURCE_COMPONENT::create_assignment_from_comps(VYR_SOURCE_COMPONENT_COL*,
                                                                   const MRV_ASSIGNMENT*) {
  VYR_STUB(nullptr);
}
VYR_ASSIGNMENT* VYR_SOURCE_COMPONENT::create_assignment_base(VYR_SOURCE_COMPONENT_COL*,
                                                             const MRV_ASSIGNMENT*, const char*,
                                                             const char*, bool) {
  VYR_STUB(nullptr);
}
VYR_SOURCE_COMPONENT* VYR_SOURCE_COMPONENT::clone(VYR_CLONE_TOOLKIT*) { VYR_STUB(nullptr); }
void VYR_SOURCE_COMPONENT::set_component_name(const char*) { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_SOURCE_COMPONENT::set_original_name(const std::string&) {
  VYR_INTERNAL_ERROR("not built yet");
}
const std::string& VYR_SOURCE_COMPONENT::get_original_name() const {
  VYR_INTERNAL_ERROR("not built yet");
  return m_library_name;
}
void VYR_SOURCE_COMPONENT::set_type(TYPE) { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_SOURCE_COMPONENT::adopt_applied_assignment(VYR_SOURCE_COMPONENT*, const VYR_ASGN_LIST&) {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_SOURCE_COMPONENT::adopt_applied_assignment(VYR_SOURCE_COMPONENT*, VYR_ASSIGNMENT*) {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_SECTION* VYR_SOURCE_COMPONENT::create_section(const VYR_CREATE_ASGN_INFO*) {
  VYR_STUB(nullptr);
}
VYR_ASSIGNMENT* VYR_SOURCE_COMPONENT::create_iyd_assignment(
    VYR_SECTION*, const char*, VYR_SOURCE_COMPONENT*, VYR_SOURCE_COMPONENT*, const char*,
    const char*, MRV_VARIABLE_TYPE_ENUM, const char*, const char*, const MSG_LOCATION_SCHEMA*,
    bool) {
  VYR_STUB(nullptr);
}
void VYR_SOURCE_COMPONENT::init_search_key(VYR_SRC_COMP_KEY*) const {
  VYR_INTERNAL_ERROR("not built yet");
}

// ---------------------------------------------------------------------------------------
// Iterator

VYR_SOURCE_COMPONENT_COL_ITERATOR::VYR_SOURCE_COMPONENT_COL_ITERATOR()
    : m_iter(new VYR_SOURCE_COMPONENT_COL_ITERATOR_BODY()) {}
VYR_SOURCE_COMPONENT_COL_ITERATOR::VYR_SOURCE_COMPONENT_COL_ITERATOR(
    VYR_SOURCE_COMPONENT_COL_ITERATOR_BODY* body)
    : m_iter(body) {}
VYR_SOURCE_COMPONENT_COL_ITERATOR::VYR_SOURCE_COMPONENT_COL_ITERATOR(
    const VYR_SOURCE_COMPONENT_COL_ITERATOR&)
    : m_iter(nullptr) {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_SOURCE_COMPONENT_COL_ITERATOR& VYR_SOURCE_COMPONENT_COL_ITERATOR::operator=(
    const VYR_SOURCE_COMPONENT_COL_ITERATOR&) {
  VYR_STUB(*this);
}
VYR_SOURCE_COMPONENT_COL_ITERATOR::~VYR_SOURCE_COMPONENT_COL_ITERATOR() { delete m_iter; }
VYR_SOURCE_COMPONENT* VYR_SOURCE_COMPONENT_COL_ITERATOR::operator*() const { VYR_STUB(nullptr); }
VYR_SOURCE_COMPONENT_COL_ITERATOR& VYR_SOURCE_COMPONENT_COL_ITERATOR::operator++() {
  VYR_STUB(*this);
}
bool VYR_SOURCE_COMPONENT_COL_ITERATOR::operator==(
    const VYR_SOURCE_COMPONENT_COL_ITERATOR&) const {
  VYR_STUB(false);
}

// ---------------------------------------------------------------------------------------
// Body

VYR_SOURCE_COMPONENT_COL_BODY::~VYR_SOURCE_COMPONENT_COL_BODY() {}
VYR_SOURCE_COMPONENT* VYR_SOURCE_COMPONENT_COL_BODY::create(const char*,
                                                            VYR_SOURCE_COMPONENT::TYPE, bool) {
  VYR_STUB(nullptr);
}
VYR_SOURCE_COMPONENT* VYR_SOURCE_COMPONENT_COL_BODY::create(const char*, const char*,
                                                            VYR_SOURCE_COMPONENT::TYPE, bool) {
  VYR_STUB(nullptr);
}
void VYR_SOURCE_COMPONENT_COL_BODY::insert(VYR_SOURCE_COMPONENT*, bool) {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_SOURCE_COMPONENT* VYR_SOURCE_COMPONENT_COL_BODY::find(const char*, const char*,
                                                          CASE_SENSITIVITY) {
  VYR_STUB(nullptr);
}
VYR_SOURCE_COMPONENT_COL_ITERATOR_BODY* VYR_SOURCE_COMPONENT_COL_BODY::find_iterator(
    const char*, const char*, CASE_SENSITIVITY) {
  VYR_STUB(nullptr);
}
VYR_SOURCE_COMPONENT_COL_ITERATOR_BODY* VYR_SOURCE_COMPONENT_COL_BODY::begin() {
  VYR_STUB(nullptr);
}
VYR_SOURCE_COMPONENT_COL_ITERATOR_BODY* VYR_SOURCE_COMPONENT_COL_BODY::end() { VYR_STUB(nullptr); }
void VYR_SOURCE_COMPONENT_COL_BODY::erase(VYR_SRC_COMP_MAP::iterator) {
  VYR_INTERNAL_ERROR("not built yet");
}
bool VYR_SOURCE_COMPONENT_COL_BODY::set_component_name(VYR_SRC_COMP_MAP::iterator, const char*) {
  VYR_STUB(false);
}
VYR_SOURCE_COMPONENT* VYR_SOURCE_COMPONENT_COL_BODY::get_source_component_from_id(
    uint32_t) const {
  VYR_STUB(nullptr);
}
VYR_SOURCE_COMPONENT* VYR_SOURCE_COMPONENT_COL_BODY::get_primitive(DB_PRIMITIVE_TYPE) {
  VYR_STUB(nullptr);
}
void VYR_SOURCE_COMPONENT_COL_BODY::clear_transient_pointers() {
  VYR_INTERNAL_ERROR("not built yet");
}

// ---------------------------------------------------------------------------------------
// Collection

VYR_SOURCE_COMPONENT_COL::VYR_SOURCE_COMPONENT_COL()
    : m_src_comps(new VYR_SOURCE_COMPONENT_COL_BODY()) {}
VYR_SOURCE_COMPONENT_COL::VYR_SOURCE_COMPONENT_COL(bool, VYR_ACTION_PT_INSTANCE* inst)
    : m_src_comps(new VYR_SOURCE_COMPONENT_COL_BODY()) {
  m_src_comps->m_ap_inst = inst;
}
VYR_SOURCE_COMPONENT_COL::~VYR_SOURCE_COMPONENT_COL() { delete m_src_comps; }
VYR_SOURCE_COMPONENT* VYR_SOURCE_COMPONENT_COL::create(const char*, const char*,
                                                       VYR_SOURCE_COMPONENT::TYPE) {
  VYR_STUB(nullptr);
}
VYR_SOURCE_COMPONENT* VYR_SOURCE_COMPONENT_COL::create(const char*, VYR_SOURCE_COMPONENT::TYPE) {
  VYR_STUB(nullptr);
}
VYR_SOURCE_COMPONENT* VYR_SOURCE_COMPONENT_COL::find(const char*) { VYR_STUB(nullptr); }
VYR_SOURCE_COMPONENT* VYR_SOURCE_COMPONENT_COL::find(const char*, CASE_SENSITIVITY) {
  VYR_STUB(nullptr);
}
VYR_SOURCE_COMPONENT* VYR_SOURCE_COMPONENT_COL::find(const char*, const char*, CASE_SENSITIVITY) {
  VYR_STUB(nullptr);
}
VYR_SOURCE_COMPONENT_COL::iterator VYR_SOURCE_COMPONENT_COL::find_iterator(const char*,
                                                                           const char*,
                                                                           CASE_SENSITIVITY) {
  VYR_STUB(iterator());
}
VYR_SOURCE_COMPONENT_COL::iterator VYR_SOURCE_COMPONENT_COL::find_iterator(const char*,
                                                                           CASE_SENSITIVITY) {
  VYR_STUB(iterator());
}
VYR_SOURCE_COMPONENT_COL::iterator VYR_SOURCE_COMPONENT_COL::find_iterator(const VYR_IDENTIFIER&,
                                                                           CASE_SENSITIVITY) {
  VYR_STUB(iterator());
}
VYR_SOURCE_COMPONENT_COL::iterator VYR_SOURCE_COMPONENT_COL::begin() { VYR_STUB(iterator()); }
VYR_SOURCE_COMPONENT_COL::iterator VYR_SOURCE_COMPONENT_COL::end() { VYR_STUB(iterator()); }
void VYR_SOURCE_COMPONENT_COL::erase(iterator) { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_SOURCE_COMPONENT_COL::set_component_name(iterator, const char*) { VYR_STUB(false); }
VYR_SOURCE_COMPONENT* VYR_SOURCE_COMPONENT_COL::get_source_component_from_id(uint32_t) const {
  VYR_STUB(nullptr);
}
VYR_SOURCE_COMPONENT* VYR_SOURCE_COMPONENT_COL::get_primitive(DB_PRIMITIVE_TYPE) {
  VYR_STUB(nullptr);
}
void VYR_SOURCE_COMPONENT_COL::clear_transient_pointers() { VYR_INTERNAL_ERROR("not built yet"); }
