// The file graph and the dependency notification pair.
#include "vyr_file_deps_sys.h"

#include "vyr_assert.h"

VYR_FILE_DEPENDENCIES::VYR_FILE_DEPENDENCIES() {}
VYR_FILE_DEPENDENCIES::VYR_FILE_DEPENDENCIES(const VYR_FILE_DEPENDENCIES&) {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_FILE_DEPENDENCIES& VYR_FILE_DEPENDENCIES::operator=(const VYR_FILE_DEPENDENCIES&) {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_FILE_DEPENDENCIES::~VYR_FILE_DEPENDENCIES() {}

void VYR_FILE_DEPENDENCIES::add_dependent(VYR_SOURCE_FILE*, VYR_SOURCE_FILE*) {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_FILE_DEPENDENCIES::add_dependent(const VYR_INSTANCE_NAME*, VYR_SOURCE_FILE*) {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_FILE_DEPENDENCIES::add_dependent(uint32_t, VYR_SOURCE_FILE*) {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_FILE_DEPENDENCIES::add_dependent(uint32_t, const VYR_SOURCE_FILE_SET&) {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_FILE_DEPENDENCIES::add_secure_dependent(const VYR_INSTANCE_NAME*, VYR_SOURCE_FILE*) {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_FILE_DEPENDENCIES::add_secure_dependent(uint32_t, VYR_SOURCE_FILE*) {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_FILE_DEPENDENCIES::add_secure_dependent(uint32_t, const VYR_SOURCE_FILE_SET&) {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_FILE_DEPENDENCIES::get_direct_dependents(VYR_SOURCE_FILE*, VYR_SOURCE_FILE_SET&) const {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_FILE_DEPENDENCIES::get_direct_dependents(const VYR_INSTANCE_NAME*,
                                                  VYR_SOURCE_FILE_SET&) const {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_FILE_DEPENDENCIES::get_secure_dependents(const VYR_INSTANCE_NAME*,
                                                  VYR_SOURCE_FILE_SET&) const {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_FILE_DEPENDENCIES::get_reverse_dependents(VYR_SOURCE_FILE*, VYR_SOURCE_FILE_SET&) const {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_FILE_DEPENDENCIES::get_transitive_dependents(VYR_SOURCE_FILE_SET&) const {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_FILE_DEPENDENCIES::get_tree_dependents(const VYR_INSTANCE_NAME*,
                                                VYR_SOURCE_FILE_SET&) const {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_FILE_DEPENDENCIES::get_secure_tree_dependents(const VYR_INSTANCE_NAME*,
                                                       VYR_SOURCE_FILE_SET&,
                                                       const VYR_INAME_SKIP_SET*) const {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_FILE_DEPENDENCIES::remove_dependent(VYR_SOURCE_FILE*, VYR_SOURCE_FILE*) {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_FILE_DEPENDENCIES::remove_dependent(const VYR_INSTANCE_NAME*, VYR_SOURCE_FILE*) {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_FILE_DEPENDENCIES::remove_dependent(uint32_t, VYR_SOURCE_FILE*) {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_FILE_DEPENDENCIES::remove_secure_dependent(const VYR_INSTANCE_NAME*, VYR_SOURCE_FILE*) {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_FILE_DEPENDENCIES::remove_secure_dependent(uint32_t, VYR_SOURCE_FILE*) {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_FILE_DEPENDENCIES::remove_secure_tree_dependents(const VYR_INSTANCE_NAME*,
                                                          const VYR_INAME_SKIP_SET*) {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_FILE_DEPENDENCIES::remove_all_references(VYR_SOURCE_FILE*) {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_FILE_DEPENDENCIES::remove_all_dependents() {
  m_fwd_dependents.clear();
  m_reverse_dependents.clear();
  m_hier_dependents.clear();
  m_hier_secure_dependents.clear();
}
void VYR_FILE_DEPENDENCIES::debug_dump(std::ostream&) const {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_FILE_DEPENDENCIES::add_hier(bool, uint32_t, VYR_SOURCE_FILE*) {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_FILE_DEPENDENCIES::remove_hier(bool, uint32_t, VYR_SOURCE_FILE*) {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_FILE_DEPENDENCIES::rebuild_index() { VYR_INTERNAL_ERROR("not built yet"); }

// ---------------------------------------------------------------------------------------
// Notification pair

VYR_DEPENDENCY_SOURCE::VYR_DEPENDENCY_SOURCE(const VYR_DEPENDENCY_SOURCE& other)
    : VLT_VIRTUAL_OBJECT(), m_dependents(other.m_dependents), m_modified(other.m_modified) {}

VYR_DEPENDENCY_SOURCE& VYR_DEPENDENCY_SOURCE::operator=(const VYR_DEPENDENCY_SOURCE& other) {
  m_dependents = other.m_dependents;
  m_modified = other.m_modified;
  return *this;
}

VYR_DEPENDENCY_SOURCE::~VYR_DEPENDENCY_SOURCE() {}

void VYR_DEPENDENCY_SOURCE::debug_dump(std::ostream& out) const {
  out << " # dependents: " << m_dependents.size();
}

void VYR_DEPENDENCY_SOURCE::insert_dependent(VYR_DEPENDENCY_TARGET* target) {
  m_dependents.push_back(target);
}

void VYR_DEPENDENCY_SOURCE::remove_dependent(VYR_DEPENDENCY_TARGET* target) {
  m_dependents.remove(target);
}

void VYR_DEPENDENCY_SOURCE::set_modified(bool modified) {
  if (modified == m_modified) return;
  m_modified = modified;
  if (!modified) return;
  for (VYR_DEPENDENCY_TARGET* target : m_dependents) target->set_out_of_date(true);
}

VYR_DEPENDENCY_TARGET::VYR_DEPENDENCY_TARGET(const VYR_DEPENDENCY_TARGET& other)
    : VLT_VIRTUAL_OBJECT(), m_out_of_date(other.m_out_of_date) {}

VYR_DEPENDENCY_TARGET& VYR_DEPENDENCY_TARGET::operator=(const VYR_DEPENDENCY_TARGET& other) {
  m_out_of_date = other.m_out_of_date;
  return *this;
}

VYR_DEPENDENCY_TARGET::~VYR_DEPENDENCY_TARGET() {}
