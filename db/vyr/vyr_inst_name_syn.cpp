// Synthesized names (not built yet but for the destructor).
#include <string>

#include "vyr_assert.h"
#include "vyr_inst_name_impl.h"
#include "vyr_inst_name_sys.h"

VYR_SYN_INSTANCE_NAME::~VYR_SYN_INSTANCE_NAME() {
  VYR_INSTANCE_NAME* from = vyr_iname_of_id(this, m_syn_from_id);
  VYR_INSTANCE_NAME* parent = from ? from->get_parent() : nullptr;
  if (parent) parent->remove_child(this);
  m_syn_from_id = 0;
}

bool VYR_SYN_INSTANCE_NAME::set_flag(VYR_INSTANCE_NAME_FLAG) {
  VYR_INTERNAL_ERROR("not built yet");
}
std::string& VYR_SYN_INSTANCE_NAME::get_hierarchy_path(std::string*) const {
  VYR_INTERNAL_ERROR("not built yet");
}
std::string& VYR_SYN_INSTANCE_NAME::get_synthesized_name(std::string*) const {
  VYR_INTERNAL_ERROR("not built yet");
}
std::string& VYR_SYN_INSTANCE_NAME::get_identifier(std::string*) const {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_INSTANCE_NAME* VYR_SYN_INSTANCE_NAME::get_synthesized_from() const {
  VYR_INTERNAL_ERROR("not built yet");
}
MSG_LOCATION_SCHEMA* VYR_SYN_INSTANCE_NAME::get_location() const {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_INSTANCE_NAME* VYR_SYN_INSTANCE_NAME::find_member(int, std::string*) const {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_INSTANCE_NAME* VYR_SYN_INSTANCE_NAME::create_member(int, VYR_INSTANCE_NAME_FLAG) {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_INSTANCE_NAME* VYR_SYN_INSTANCE_NAME::get_member(int) { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_SYN_INSTANCE_NAME::clone(MEM_SEGMENT*) const {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_INSTANCE_NAME* VYR_SYN_INSTANCE_NAME::simple_clone(MEM_SEGMENT*) const {
  VYR_INTERNAL_ERROR("not built yet");
}
int VYR_SYN_INSTANCE_NAME::get_next_synthesized_id() { VYR_INTERNAL_ERROR("not built yet"); }
const VYR_INSTANCE_SCHEMA* VYR_SYN_INSTANCE_NAME::get_schema() const {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_INSTANCE_SCHEMA* VYR_SYN_INSTANCE_NAME::get_schema() { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_SYN_INSTANCE_NAME::get_original_iname() const {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_SYN_INSTANCE_NAME::set_synthesized_from(VYR_INSTANCE_NAME*, bool) {
  VYR_INTERNAL_ERROR("not built yet");
}
bool VYR_SYN_INSTANCE_NAME::get_uint_data(VYR_INAME_UINT_DATA_MEMBER, uint32_t*) const {
  VYR_INTERNAL_ERROR("not built yet");
}
bool VYR_SYN_INSTANCE_NAME::set_uint_data(VYR_INAME_UINT_DATA_MEMBER, uint32_t) {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_SYN_INSTANCE_NAME::keep_obsv_name() { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_SYN_INSTANCE_NAME::get_m_parent() const {
  VYR_INTERNAL_ERROR("not built yet");
}
int VYR_SYN_INSTANCE_NAME::get_m_count_synthesized_from() const {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_INSTANCE_NAME* VYR_SYN_INSTANCE_NAME::get_m_syn_from() const {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_SYN_INSTANCE_NAME::set_m_children(VYR_MAP_OF_INSTANCE_NAME*) {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_SYN_INSTANCE_NAME::set_m_count_synthesized_from(int) {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_SYN_INSTANCE_NAME::set_m_syn_from(VYR_INSTANCE_NAME*) {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_SYN_INSTANCE_NAME::set_m_schema(VYR_INSTANCE_SCHEMA*) {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_INSTANCE_NAME* VYR_SYN_INSTANCE_NAME::clone_default_name(MEM_SEGMENT*) const {
  VYR_INTERNAL_ERROR("not built yet");
}
std::string& VYR_SYN_INSTANCE_NAME::append_synthesized_text(std::string*) const {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_INSTANCE_NAME* VYR_SYN_INSTANCE_NAME::create_member(int) {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_INSTANCE_NAME* VYR_SYN_INSTANCE_NAME::find_synthesized_name(VYR_INSTANCE_NAME*,
                                                                const std::string&, std::string*,
                                                                bool) {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_INSTANCE_NAME* VYR_SYN_INSTANCE_NAME::create_synthesized_name(VYR_INSTANCE_NAME*,
                                                                  const std::string&, bool, bool) {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_INSTANCE_NAME* VYR_SYN_INSTANCE_NAME::create_or_reuse_synthesized_name(VYR_INSTANCE_NAME*,
                                                                           const std::string&,
                                                                           bool) {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_INSTANCE_NAME* VYR_SYN_INSTANCE_NAME::create_unique_synthesized_name(VYR_INSTANCE_NAME*,
                                                                         const std::string&) {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_INSTANCE_NAME* VYR_SYN_INSTANCE_NAME::create_synthesized_name_with_id(VYR_INSTANCE_NAME*,
                                                                          const std::string&, int) {
  VYR_INTERNAL_ERROR("not built yet");
}
std::string& VYR_SYN_INSTANCE_NAME::get_syn_string_name(VYR_INSTANCE_NAME*, int, bool,
                                                        std::string*) {
  VYR_INTERNAL_ERROR("not built yet");
}
std::string VYR_SYN_INSTANCE_NAME::get_syn_string_name(VYR_INSTANCE_NAME*, int, bool) {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_SYN_INSTANCE_NAME::VYR_SYN_INSTANCE_NAME(VYR_INSTANCE_NAME*, std::string*) {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_SYN_INSTANCE_NAME::VYR_SYN_INSTANCE_NAME(VYR_INSTANCE_NAME*, const std::string&,
                                             const std::string&, bool) {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_SYN_INSTANCE_NAME::VYR_SYN_INSTANCE_NAME(VYR_INSTANCE_NAME*, const std::string&, int,
                                             const std::string&) {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_SYN_INSTANCE_NAME::init(VYR_INSTANCE_NAME*, const std::string&) {
  VYR_INTERNAL_ERROR("not built yet");
}
std::string& VYR_SYN_INSTANCE_NAME::get_synthesized_id(std::string*) const {
  VYR_INTERNAL_ERROR("not built yet");
}
std::string& VYR_SYN_INSTANCE_NAME::append_synthesized_id(std::string*) const {
  VYR_INTERNAL_ERROR("not built yet");
}
