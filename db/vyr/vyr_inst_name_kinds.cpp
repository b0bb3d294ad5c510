// The name kinds: concrete (normal and member), group and action-point names.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>

#include "vyr_assert.h"
#include "vyr_inst_name_impl.h"
#include "vyr_inst_name_sys.h"
#include "vyr_inst_schema_sys.h"
#include "vyr_msgs_sys.h"
#include "vyr_name_info_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_name_service_sys.h"

namespace {

// Raised by the setters of data that a kind does not hold itself, such as a member's synthesized
// count, which belongs to its group.
const char* const kNotOwner = "Error accessing data member.  Not data member owner";

// The debug messages print with %x, which takes an unsigned int, so a 64-bit pointer is cut to its
// low 32 bits: 0x7f0012345678 prints as 0x12345678. The result serves for reading a log and cannot
// be turned back into a pointer.
unsigned address_of(const void* p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }

// Used in the initializer of the base class, which runs before the members are initialized. The
// null check therefore comes before the constructors read the schema's id.
VYR_NAME_SERVICE* service_of_schema(VYR_INSTANCE_SCHEMA* schema) {
  VYR_ASSERT_TEXT(schema != nullptr, "ischema");
  return schema->get_name_service();
}

// Names store a schema as an id and resolve it through their own service on each call. A name
// without a schema, or without a service, yields null, so callers of get_schema must expect null.
VYR_INSTANCE_SCHEMA* schema_of_id(const VYR_INSTANCE_NAME* name, ZRK_OC_ID id) {
  if (id.is_none()) return nullptr;
  VYR_NAME_SERVICE* service = name->get_name_service();
  return service ? service->get_instance_schema(id, false) : nullptr;
}

// A new empty name of the kind, registered with the service under a new id.
template <typename KIND>
KIND* registered_copy(VYR_NAME_SERVICE* service, const char* failure) {
  // KIND needs a constructor that takes just the service. Fields beyond what that constructor sets
  // are left to the caller.
  KIND* name = new KIND(service);
  // The registration itself happens inside the asserted expression, so that expression has to be
  // evaluated for the copy to get its id. Id 0 means that registration failed.
  VYR_ASSERT_TEXT(service->register_instance_name(name) != 0, failure);
  return name;
}

template <typename LIST>
uint32_t list_size(const LIST& list) {
  // Where size_t has 64 bits, the cast below would cut a size of 4294967296 to 0; the check comes
  // first so that a wrong size is not returned.
  VYR_ASSERT_TEXT(list.size() <= UINT_MAX, "x <= UINT_MAX");
  return static_cast<uint32_t>(list.size());
}

// The fields of a kind that the unsigned-data selectors reach; null where the kind has none.
struct UINT_FIELDS {
  uint32_t* name_id;
  int32_t* count;
  uint32_t* parent_id;
  uint32_t* group_id;
};

// One table of selectors serves reading and writing for the four kinds. A null result covers both
// a selector that the kind has no field for and an unknown selector.
uint32_t* uint_field(const UINT_FIELDS& fields, VYR_INAME_UINT_DATA_MEMBER which) {
  switch (which) {
    case UINT_NAME_ID: return fields.name_id;
    // The count is signed but travels as unsigned with the same bits: a count of -1 is read as
    // 4294967295, and writing that value back restores -1.
    case UINT_SYN_FROM_COUNT: return reinterpret_cast<uint32_t*>(fields.count);
    case INT_PARENT_ID: return fields.parent_id;
    case UINT_GROUP_ID: return fields.group_id;
    default: return nullptr;
  }
}

// On false, *value is left as it was, so the caller must test the result before using it.
bool read_uint(const UINT_FIELDS& fields, VYR_INAME_UINT_DATA_MEMBER which, uint32_t* value) {
  uint32_t* field = uint_field(fields, which);
  if (field) *value = *field;
  return field != nullptr;
}

// Writes straight into the field and bypasses the kind's setters. Setting UINT_NAME_ID, for
// instance, changes the stored id without informing the service.
bool write_uint(const UINT_FIELDS& fields, VYR_INAME_UINT_DATA_MEMBER which, uint32_t value) {
  uint32_t* field = uint_field(fields, which);
  if (field) *field = value;
  return field != nullptr;
}

// The kind's own keeping: nothing once visited; otherwise the base marking, then what the
// kind depends on.
bool keeping_needed(const VYR_INSTANCE_NAME* name) {
  // This test stops repeated walks over a name that can be reached by several routes: a member
  // leads to its parent directly and again through its group.
  return !name->get_flag().test_flag(VYR_INSTANCE_NAME_FLAG::VISITED);
}

// Accepting null ends the walk at a name without a parent.
void keep(VYR_INSTANCE_NAME* name) {
  if (name) name->keep_obsv_name();
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Concrete

VYR_CONCRETE_INSTANCE_NAME::VYR_CONCRETE_INSTANCE_NAME(VYR_INSTANCE_SCHEMA* schema,
                                                       VYR_INSTANCE_NAME_FLAG flags)
    : VYR_INSTANCE_NAME(service_of_schema(schema)),
      m_flags(flags),
      m_ischema_id(schema->get_ischema_id()) {}

VYR_CONCRETE_INSTANCE_NAME::~VYR_CONCRETE_INSTANCE_NAME() = default;

// Replaces the whole flag word and does not merge bits. To change one flag, start from the current
// word.
bool VYR_CONCRETE_INSTANCE_NAME::set_flag(VYR_INSTANCE_NAME_FLAG flag) {
  m_flags = flag;
  return true;
}

const VYR_INSTANCE_SCHEMA* VYR_CONCRETE_INSTANCE_NAME::get_schema() const {
  return schema_of_id(this, m_ischema_id);
}
VYR_INSTANCE_SCHEMA* VYR_CONCRETE_INSTANCE_NAME::get_schema() {
  return schema_of_id(this, m_ischema_id);
}

void VYR_CONCRETE_INSTANCE_NAME::set_m_schema(VYR_INSTANCE_SCHEMA* schema) {
  // Null detaches the name from its schema; get_schema then yields null without asking the
  // service.
  if (!schema) {
    m_ischema_id = ZRK_OC_ID();
    return;
  }
  // Just the id is stored, and it is later looked up in this name's service. An id issued by
  // another service could name a different schema there, or none.
  VYR_ASSERT_TEXT(schema->get_name_service() == get_name_service(),
                  "ischema->get_name_service() == this->get_name_service()");
  m_ischema_id = schema->get_ischema_id();
}

// ---------------------------------------------------------------------------------------
// Normal

VYR_NORM_INSTANCE_NAME::VYR_NORM_INSTANCE_NAME(VYR_NAME_SERVICE* service) {
  m_name_service = service;
  // A normal name keeps its parent, children and count in a record of the service, not in itself.
  // The record is created here because the accessors assert that it exists. The name has no
  // registration yet; registered_copy adds that.
  m_name_info_id = service->create_name_info(&m_name_info_id);
}

VYR_NORM_INSTANCE_NAME::VYR_NORM_INSTANCE_NAME(VYR_INSTANCE_NAME* parent,
                                               VYR_INSTANCE_SCHEMA* schema,
                                               VYR_INSTANCE_NAME_FLAG flags)
    : VYR_CONCRETE_INSTANCE_NAME(schema, flags) {
  // The record must exist before get_name_info is called on the next line, which asserts it.
  m_name_info_id = get_name_service()->create_name_info(&m_name_info_id);
  VYR_NAME_INFO* info = get_name_info();
  info->m_count_synthesized_from = 0;
  info->m_parent_id = 0;
  info->m_children = nullptr;
  // Runs once the record has defined values but while the parent id is still 0; the link to the
  // parent is stored afterwards.
  post_base_constructor_init();
  // Stores the link upwards by id, so the parent has to be registered already: an id of 0 would
  // read back as no parent. This line does not put the name into the parent's children map.
  if (parent) info->m_parent_id = parent->get_name_id();
}

// A failed read frees the name with its reader: no service holds it or its record.
VYR_NORM_INSTANCE_NAME::~VYR_NORM_INSTANCE_NAME() {
  if (m_name_info_id.is_none() || vlt_discarding()) return;
  // The parent's id lives in the record, so the name must leave its parent before erase_name_info
  // drops that record.
  VYR_INSTANCE_NAME* parent = get_m_parent();
  if (parent) parent->remove_child(this);
  get_name_service()->erase_name_info(m_name_info_id);
}

// Looks the record up afresh on each call and does not pin it, so use the pointer at once and do
// not store it. Work that needs two records together goes through PINNED_RECORDS.
const VYR_NAME_INFO* VYR_NORM_INSTANCE_NAME::get_name_info() const {
  VYR_NAME_SERVICE* service = get_name_service();
  const VYR_NAME_INFO* name_info = service ? service->get_name_info(m_name_info_id, false)
                                           : nullptr;
  VYR_ASSERT(name_info);
  return name_info;
}

VYR_NAME_INFO* VYR_NORM_INSTANCE_NAME::get_name_info() {
  VYR_NAME_SERVICE* service = get_name_service();
  VYR_NAME_INFO* name_info = service ? service->get_name_info(m_name_info_id, false) : nullptr;
  VYR_ASSERT(name_info);
  return name_info;
}

// The resolution cache serves normal names of macrofunction instances only.
VYR_OPTION* VYR_NORM_INSTANCE_NAME::read_cache(MRV_VARIABLE_TYPE_ENUM type, bool* hit) const {
  // The cache is keyed by name id and variable type, and names that are not macrofunctions stay
  // out of it. Reading, writing and erasing apply the same test, so they agree on which names take
  // part.
  if (!is_macrofunction()) return nullptr;
  *hit = false;
  VYR_ASGN_RESOLUTION_CACHE* cache = get_name_service()->get_asgn_cache();
  // A service without a cache gives null with *hit still false, which reads as a miss.
  return cache ? cache->read_cache(get_name_id(), type, hit) : nullptr;
}

void VYR_NORM_INSTANCE_NAME::write_cache(MRV_VARIABLE_TYPE_ENUM type, VYR_OPTION* option) const {
  if (!is_macrofunction()) return;
  VYR_ASGN_RESOLUTION_CACHE* cache = get_name_service()->get_asgn_cache();
  if (cache) cache->write_cache(get_name_id(), type, option);
}

// Both arguments are ignored: the service's whole cache is cleared, not just the entries of this
// name or type. The result is true even when there was nothing to clear.
bool VYR_NORM_INSTANCE_NAME::erase_cache(MRV_VARIABLE_TYPE_ENUM, VYR_OPTION*) const {
  if (!is_macrofunction()) return true;
  VYR_ASGN_RESOLUTION_CACHE* cache = get_name_service()->get_asgn_cache();
  if (cache) cache->clear();
  return true;
}

VYR_OPTION_LIST* VYR_NORM_INSTANCE_NAME::read_pt_to_pt_cache(MRV_VARIABLE_TYPE_ENUM type,
                                                             bool* hit) const {
  if (!is_macrofunction()) return nullptr;
  *hit = false;
  VYR_ASGN_RESOLUTION_CACHE* cache = get_name_service()->get_asgn_cache();
  return cache ? cache->read_pt_to_pt_cache(get_name_id(), type, hit) : nullptr;
}

void VYR_NORM_INSTANCE_NAME::write_pt_to_pt_cache(MRV_VARIABLE_TYPE_ENUM type,
                                                  VYR_OPTION_LIST* options) const {
  if (!is_macrofunction()) return;
  VYR_ASGN_RESOLUTION_CACHE* cache = get_name_service()->get_asgn_cache();
  if (cache) cache->write_pt_to_pt_cache(get_name_id(), type, options);
}

namespace {

// Both records of a normal clone, pinned for the copy.
struct PINNED_RECORDS {
  // Passing true to get_name_info pins a record, and the destructor undoes both pins by id. Keep
  // the object in a scope that covers each use of m_clone and m_orig.
  PINNED_RECORDS(VYR_NAME_SERVICE* service, ZRK_OC_ID clone_id, ZRK_OC_ID orig_id)
      : m_service(service), m_clone_id(clone_id), m_orig_id(orig_id) {
    m_clone = service->get_name_info(clone_id, true);
    m_orig = service->get_name_info(orig_id, true);
    VYR_ASSERT_TEXT(m_clone && m_orig, "clone_name_info && orig_name_info");
  }
  ~PINNED_RECORDS() {
    m_service->unlock_name_info(m_clone_id);
    m_service->unlock_name_info(m_orig_id);
  }
  VYR_NAME_SERVICE* m_service;
  ZRK_OC_ID m_clone_id, m_orig_id;
  VYR_NAME_INFO* m_clone = nullptr;
  VYR_NAME_INFO* m_orig = nullptr;
};

}  // namespace

// The clone shares the children map: the map counts both holders and the last one deletes it.
VYR_INSTANCE_NAME* VYR_NORM_INSTANCE_NAME::clone(MEM_SEGMENT* segment) const {
  // The cast relies on clone_default_name returning a normal name. A derived class that overrides
  // it must return a type derived from this one.
  VYR_NORM_INSTANCE_NAME* copy = static_cast<VYR_NORM_INSTANCE_NAME*>(clone_default_name(segment));
  {
    // The inner block ends the pins before the function returns, while copy_to still runs with
    // both records pinned.
    PINNED_RECORDS records(get_name_service(), copy->m_name_info_id, m_name_info_id);
    records.m_clone->m_count_synthesized_from = records.m_orig->m_count_synthesized_from;
    // The clone points at the same parent as the original. Copying the id does not enter the clone
    // in that parent's children map.
    records.m_clone->m_parent_id = records.m_orig->m_parent_id;
    records.m_clone->m_children = records.m_orig->m_children;
    // Both records now hold the same pointer. Without the extra holder, the first release would
    // delete the map while the other name still uses it.
    if (records.m_clone->m_children) records.m_clone->m_children->add_holder();
    VYR_INSTANCE_NAME::copy_to(copy);
  }
  return copy;
}

// Makes a detached copy: the synthesized count is carried over, while the parent and the children
// are dropped. With parent id 0, destroying the copy removes nothing from the original's parent.
VYR_INSTANCE_NAME* VYR_NORM_INSTANCE_NAME::simple_clone(MEM_SEGMENT* segment) const {
  VYR_NORM_INSTANCE_NAME* copy = static_cast<VYR_NORM_INSTANCE_NAME*>(clone_default_name(segment));
  simple_init_clone(copy);
  PINNED_RECORDS records(get_name_service(), copy->m_name_info_id, m_name_info_id);
  records.m_clone->m_count_synthesized_from = records.m_orig->m_count_synthesized_from;
  records.m_clone->m_parent_id = 0;
  records.m_clone->m_children = nullptr;
  return copy;
}

// Reads through the virtual getter, so the other name may be of another kind; a member, for
// example, answers with its group's count.
void VYR_NORM_INSTANCE_NAME::adopt_synthesized_count(const VYR_INSTANCE_NAME* other) {
  get_name_info()->m_count_synthesized_from = other->get_m_count_synthesized_from();
}

bool VYR_NORM_INSTANCE_NAME::get_uint_data(VYR_INAME_UINT_DATA_MEMBER which,
                                           uint32_t* value) const {
  // The field table holds non-const pointers because it is shared with set_uint_data. The cast
  // makes the record fit it, and read_uint does not write through it.
  VYR_NAME_INFO* info = const_cast<VYR_NORM_INSTANCE_NAME*>(this)->get_name_info();
  // The null in the group slot makes UINT_GROUP_ID return false for a normal name.
  return read_uint({const_cast<uint32_t*>(&m_name_id),
                    reinterpret_cast<int32_t*>(&info->m_count_synthesized_from), &info->m_parent_id,
                    nullptr},
                   which, value);
}

bool VYR_NORM_INSTANCE_NAME::set_uint_data(VYR_INAME_UINT_DATA_MEMBER which, uint32_t value) {
  VYR_NAME_INFO* info = get_name_info();
  return write_uint({&m_name_id, reinterpret_cast<int32_t*>(&info->m_count_synthesized_from),
                     &info->m_parent_id, nullptr},
                    which, value);
}

void VYR_NORM_INSTANCE_NAME::keep_obsv_name() {
  if (!keeping_needed(this)) return;
  // The base marking comes before the step to the parent, so this name is dealt with before the
  // walk moves up.
  VYR_INSTANCE_NAME::keep_obsv_name();
  keep(get_m_parent());
}

VYR_INSTANCE_NAME* VYR_NORM_INSTANCE_NAME::get_m_parent() const {
  // The link is an id, resolved through the service on each call; id 0 gives null without a
  // lookup.
  return vyr_iname_of_id(this, get_name_info()->m_parent_id);
}

VYR_MAP_OF_INSTANCE_NAME* VYR_NORM_INSTANCE_NAME::get_m_children() const {
  return get_name_info()->m_children;
}

int VYR_NORM_INSTANCE_NAME::get_m_count_synthesized_from() const {
  return get_name_info()->m_count_synthesized_from;
}

void VYR_NORM_INSTANCE_NAME::set_m_parent(VYR_INSTANCE_NAME* parent) {
  get_name_info()->m_parent_id = parent ? parent->get_name_id() : 0;
}

void VYR_NORM_INSTANCE_NAME::set_m_group(VYR_INSTANCE_NAME* group) {
  // Clearing the group is accepted, since a normal name has none; setting one is an internal
  // error.
  if (!group) return;
  vyr_debug_msg("trying to set_m_group on normal iname: 0x%x %s", address_of(this),
                vyr_iname_short_text(this).c_str());
  VYR_INTERNAL_ERROR(kNotOwner);
}

void VYR_NORM_INSTANCE_NAME::set_m_children(VYR_MAP_OF_INSTANCE_NAME* children) {
  // Just stores the pointer. The map held before is not released and no holder is added, so the
  // caller has to settle both counts. The member's setter differs: it releases the old map.
  get_name_info()->m_children = children;
}

void VYR_NORM_INSTANCE_NAME::set_m_count_synthesized_from(int count) {
  get_name_info()->m_count_synthesized_from = count;
}

VYR_INSTANCE_NAME* VYR_NORM_INSTANCE_NAME::clone_default_name(MEM_SEGMENT*) const {
  // The segment argument is not used. The new name gets its own record and id, with the contents
  // left to the caller.
  return registered_copy<VYR_NORM_INSTANCE_NAME>(get_name_service(),
                                                 "my_service->register_instance_name(iname) != 0");
}

// ---------------------------------------------------------------------------------------
// Member

VYR_MEMBER_INSTANCE_NAME::VYR_MEMBER_INSTANCE_NAME(VYR_NAME_SERVICE* service) {
  m_name_service = service;
}

VYR_MEMBER_INSTANCE_NAME::VYR_MEMBER_INSTANCE_NAME(VYR_INSTANCE_NAME* group,
                                                   VYR_INSTANCE_SCHEMA* schema,
                                                   VYR_INSTANCE_NAME_FLAG flags)
    : VYR_CONCRETE_INSTANCE_NAME(schema, flags) {
  post_base_constructor_init();
  // A member keeps its group's id in itself and needs no record in the service. This does not add
  // the member to the group's list; add_member does that.
  if (group) m_group_id = group->get_name_id();
}

VYR_MEMBER_INSTANCE_NAME::~VYR_MEMBER_INSTANCE_NAME() {
  VYR_INSTANCE_NAME* group = vlt_discarding() ? nullptr : get_m_group();
  // A member is listed among the children of its group's parent, not under the group, so that is
  // the name to leave. The group id must still be set here, which is why it is cleared last.
  VYR_INSTANCE_NAME* parent = group ? group->get_parent() : nullptr;
  if (parent) parent->remove_child(this);
  // The map is given up even while the service is being discarded; just the removal from the
  // parent is skipped then.
  vyr_iname_release_map(m_children);
  m_children = nullptr;
  m_group_id = 0;
}

// The member's own location comes first; without one, the location of the group stands in. The
// result is null when neither exists.
MSG_LOCATION_SCHEMA* VYR_MEMBER_INSTANCE_NAME::get_location() const {
  MSG_LOCATION_SCHEMA* location = VYR_CONCRETE_INSTANCE_NAME::get_location();
  if (location) return location;
  VYR_INSTANCE_NAME* group = get_m_group();
  return group ? group->get_location() : nullptr;
}

VYR_INSTANCE_NAME* VYR_MEMBER_INSTANCE_NAME::clone(MEM_SEGMENT*) const {
  VYR_MEMBER_INSTANCE_NAME* copy = registered_copy<VYR_MEMBER_INSTANCE_NAME>(
      get_name_service(), "service->register_instance_name(clone_iname) != 0");
  // With the same group id, the clone also has the same parent, because a member derives its
  // parent from its group. The group's member list is not extended here.
  copy->m_group_id = m_group_id;
  VYR_INSTANCE_NAME::copy_to(copy);
  return copy;
}

VYR_INSTANCE_NAME* VYR_MEMBER_INSTANCE_NAME::simple_clone(MEM_SEGMENT* segment) const {
  // Unlike clone, this does not pass on the group id, so the caller has to place the copy in a
  // group itself.
  VYR_INSTANCE_NAME* copy = clone_default_name(segment);
  simple_init_clone(copy);
  return copy;
}

// The ids come from the group, so its members draw on one common sequence. Calling this on a
// member without a group fails the assertion.
int VYR_MEMBER_INSTANCE_NAME::get_next_synthesized_id() {
  VYR_INSTANCE_NAME* group = get_m_group();
  VYR_ASSERT(group);
  return group->get_next_synthesized_id();
}

bool VYR_MEMBER_INSTANCE_NAME::get_uint_data(VYR_INAME_UINT_DATA_MEMBER which,
                                             uint32_t* value) const {
  // The parent and count slots are null because a member has no such fields. INT_PARENT_ID
  // therefore returns false, even when get_m_parent finds a parent through the group.
  return read_uint({const_cast<uint32_t*>(&m_name_id), nullptr, nullptr,
                    const_cast<uint32_t*>(&m_group_id)},
                   which, value);
}

bool VYR_MEMBER_INSTANCE_NAME::set_uint_data(VYR_INAME_UINT_DATA_MEMBER which, uint32_t value) {
  return write_uint({&m_name_id, nullptr, nullptr, &m_group_id}, which, value);
}

void VYR_MEMBER_INSTANCE_NAME::keep_obsv_name() {
  if (!keeping_needed(this)) return;
  VYR_INSTANCE_NAME::keep_obsv_name();
  // The group is kept as well as the parent, because without it the member could no longer find
  // its parent, count or fallback location.
  keep(get_m_parent());
  keep(get_m_group());
}

VYR_INSTANCE_NAME* VYR_MEMBER_INSTANCE_NAME::get_m_parent() const {
  VYR_INSTANCE_NAME* group = get_m_group();
  // Derived on each call, so moving the group to another parent moves its members with it. A
  // member without a group has no parent.
  return group ? group->get_parent() : nullptr;
}

VYR_INSTANCE_NAME* VYR_MEMBER_INSTANCE_NAME::get_m_group() const {
  return vyr_iname_of_id(this, m_group_id);
}

int VYR_MEMBER_INSTANCE_NAME::get_m_count_synthesized_from() const {
  VYR_INSTANCE_NAME* group = get_m_group();
  // The count belongs to the group, and a member without a group reports 0.
  return group ? group->get_m_count_synthesized_from() : 0;
}

// Ignored without an error: the parent follows from the group, so it changes through set_m_group
// or through the group's own parent.
void VYR_MEMBER_INSTANCE_NAME::set_m_parent(VYR_INSTANCE_NAME*) {}

// Changes just the member's side of the link. The member lists of the old and the new group stay
// as they are.
void VYR_MEMBER_INSTANCE_NAME::set_m_group(VYR_INSTANCE_NAME* group) {
  m_group_id = group ? group->get_name_id() : 0;
}

// The map held so far goes (unless another name still holds it); the map already held is kept.
void VYR_MEMBER_INSTANCE_NAME::set_m_children(VYR_MAP_OF_INSTANCE_NAME* children) {
  // Without this test, passing in the map already held could delete it in the release below and
  // then store the dead pointer.
  if (children == m_children) return;
  vyr_iname_release_map(m_children);
  // No holder is added here, yet the destructor gives one up, so the caller must hand over a hold
  // that is already counted.
  m_children = children;
}

// An error for any value, 0 included, since the count is the group's to change.
void VYR_MEMBER_INSTANCE_NAME::set_m_count_synthesized_from(int) {
  vyr_debug_msg("Illegal call to set_m_count_synthesized_from: 0x%x %s.", address_of(this),
                vyr_iname_short_text(this).c_str());
  VYR_INTERNAL_ERROR(kNotOwner);
}

VYR_INSTANCE_NAME* VYR_MEMBER_INSTANCE_NAME::clone_default_name(MEM_SEGMENT*) const {
  return registered_copy<VYR_MEMBER_INSTANCE_NAME>(get_name_service(),
                                                   "service->register_instance_name(iname) != 0");
}

// ---------------------------------------------------------------------------------------
// Group

VYR_GROUP_INSTANCE_NAME::VYR_GROUP_INSTANCE_NAME(VYR_INSTANCE_NAME* parent,
                                                 VYR_INSTANCE_SCHEMA* schema,
                                                 VYR_INSTANCE_NAME_FLAG flags)
    : VYR_INSTANCE_NAME(service_of_schema(schema)),
      m_flag(flags),
      m_ischema_id(schema->get_ischema_id()) {
  post_base_constructor_init();
  // The parent must be registered before its group is built, because just its id is kept. The
  // group does not enter itself in the parent's children map on this line.
  if (parent) m_parent_id = parent->get_name_id();
}

// Parent id 0 names no name: nothing to leave then.
VYR_GROUP_INSTANCE_NAME::~VYR_GROUP_INSTANCE_NAME() {
  VYR_INSTANCE_NAME* parent = vlt_discarding() ? nullptr : get_m_parent();
  // Must come before the parent id is cleared, so that the group is still linked to its parent
  // during the removal.
  if (parent) parent->remove_child(this);
  m_parent_id = 0;
  m_count_synthesized_from = 0;
  // Swapping with an empty temporary also gives back the list's capacity, which clear() need not
  // do.
  VYR_NAME_ID_VEC().swap(m_members);
  VYR_NAME_ID_VEC().swap(m_excludes);
}

bool VYR_GROUP_INSTANCE_NAME::set_flag(VYR_INSTANCE_NAME_FLAG flag) {
  m_flag = flag;
  return true;
}

VYR_INSTANCE_NAME* VYR_GROUP_INSTANCE_NAME::clone(MEM_SEGMENT*) const {
  VYR_GROUP_INSTANCE_NAME* copy = registered_copy<VYR_GROUP_INSTANCE_NAME>(
      get_name_service(), "service->register_instance_name(group_iname) != 0");
  // The parent and the count are copied here; the member and exclude lists are not touched by this
  // function itself.
  copy->m_parent_id = m_parent_id;
  copy->m_count_synthesized_from = m_count_synthesized_from;
  VYR_INSTANCE_NAME::copy_to(copy);
  return copy;
}

VYR_INSTANCE_NAME* VYR_GROUP_INSTANCE_NAME::simple_clone(MEM_SEGMENT* segment) const {
  VYR_INSTANCE_NAME* copy = clone_default_name(segment);
  simple_init_clone(copy);
  // The copy is held as a base pointer, so its fields are set through the virtual setters. The
  // null parent leaves it outside the tree.
  copy->set_m_count_synthesized_from(m_count_synthesized_from);
  copy->set_m_parent(nullptr);
  return copy;
}

const VYR_INSTANCE_SCHEMA* VYR_GROUP_INSTANCE_NAME::get_schema() const {
  return schema_of_id(this, m_ischema_id);
}
VYR_INSTANCE_SCHEMA* VYR_GROUP_INSTANCE_NAME::get_schema() {
  return schema_of_id(this, m_ischema_id);
}

void VYR_GROUP_INSTANCE_NAME::adopt_synthesized_count(const VYR_INSTANCE_NAME* other) {
  // The test skips the pointless case of a group adopting its own count.
  if (other != this) m_count_synthesized_from = other->get_m_count_synthesized_from();
}

uint32_t VYR_GROUP_INSTANCE_NAME::get_grp_member_size() const { return list_size(m_members); }
uint32_t VYR_GROUP_INSTANCE_NAME::get_grp_exclude_size() const { return list_size(m_excludes); }

VYR_INSTANCE_NAME* VYR_GROUP_INSTANCE_NAME::get_grp_member(uint32_t index) const {
  // Indexes start at 0: with three members, 0 to 2 are valid and 3 fails the assertion. Loop up to
  // get_grp_member_size().
  VYR_ASSERT_TEXT(index < m_members.size(), "out of bound access into members collection.");
  return vyr_iname_of_id(this, m_members[index]);
}

VYR_INSTANCE_NAME* VYR_GROUP_INSTANCE_NAME::get_grp_exclude(uint32_t index) const {
  VYR_ASSERT_TEXT(index < m_excludes.size(), "out of bound access into excludes collection.");
  return vyr_iname_of_id(this, m_excludes[index]);
}

bool VYR_GROUP_INSTANCE_NAME::get_uint_data(VYR_INAME_UINT_DATA_MEMBER which,
                                            uint32_t* value) const {
  // The cast lets the const reader fill the shared table of non-const pointers; the fields are
  // just read.
  VYR_GROUP_INSTANCE_NAME* self = const_cast<VYR_GROUP_INSTANCE_NAME*>(this);
  return read_uint({&self->m_name_id, &self->m_count_synthesized_from, &self->m_parent_id, nullptr},
                   which, value);
}

bool VYR_GROUP_INSTANCE_NAME::set_uint_data(VYR_INAME_UINT_DATA_MEMBER which, uint32_t value) {
  return write_uint({&m_name_id, &m_count_synthesized_from, &m_parent_id, nullptr}, which, value);
}

void VYR_GROUP_INSTANCE_NAME::keep_obsv_name() {
  if (!keeping_needed(this)) return;
  VYR_INSTANCE_NAME::keep_obsv_name();
  keep(get_m_parent());
}

VYR_INSTANCE_NAME* VYR_GROUP_INSTANCE_NAME::get_m_parent() const {
  return vyr_iname_of_id(this, m_parent_id);
}

void VYR_GROUP_INSTANCE_NAME::set_m_parent(VYR_INSTANCE_NAME* parent) {
  m_parent_id = parent ? parent->get_name_id() : 0;
}

void VYR_GROUP_INSTANCE_NAME::set_m_group(VYR_INSTANCE_NAME* group) {
  // Groups do not nest: null passes quietly, while a real group is logged and raised as an
  // internal error.
  if (!group) return;
  vyr_debug_msg("trying to set_m_group on group iname: 0x%x %s", address_of(this),
                vyr_iname_short_text(this).c_str());
  VYR_INTERNAL_ERROR(kNotOwner);
}

// A group has no children map, so even null is an error here, unlike in set_m_group.
void VYR_GROUP_INSTANCE_NAME::set_m_children(VYR_MAP_OF_INSTANCE_NAME*) {
  VYR_INTERNAL_ERROR(kNotOwner);
}

void VYR_GROUP_INSTANCE_NAME::set_m_schema(VYR_INSTANCE_SCHEMA* schema) {
  // The id is later looked up in this group's service, so the caller must pass a schema of that
  // same service.
  m_ischema_id = schema ? schema->get_ischema_id() : ZRK_OC_ID();
}

VYR_INSTANCE_NAME* VYR_GROUP_INSTANCE_NAME::clone_default_name(MEM_SEGMENT*) const {
  // The service creates this group, with a null first argument and default flags, whereas clone
  // goes through registered_copy.
  return get_name_service()->create_group_instance_name(nullptr, VYR_INSTANCE_NAME_FLAG());
}

void VYR_GROUP_INSTANCE_NAME::add_member(VYR_INSTANCE_NAME* iname) {
  VYR_ASSERT(iname);
  uint32_t name_id = iname->get_name_id();
  // An unregistered name has id 0, which would read back as null from get_grp_member, so it must
  // be registered before it is added.
  VYR_ASSERT(name_id != 0);
  // Duplicates are not filtered: adding a name twice gives two entries and a size of two. The
  // member's own link to the group is not set here; that takes set_m_group.
  m_members.push_back(name_id);
}

void VYR_GROUP_INSTANCE_NAME::add_exclude(VYR_INSTANCE_NAME* iname) {
  VYR_ASSERT(iname);
  // The id is stored unchecked, unlike in add_member. A name with id 0 is counted in the size and
  // comes back as null from get_grp_exclude.
  m_excludes.push_back(iname->get_name_id());
}

// ---------------------------------------------------------------------------------------
// Action point

VYR_ACTION_PT_INSTANCE_NAME::VYR_ACTION_PT_INSTANCE_NAME(VYR_INSTANCE_NAME* parent,
                                                         VYR_NAME_SERVICE* service)
    : VYR_INSTANCE_NAME(service) {
  // No schema is taken here; get_schema finds one once set_m_schema has stored its id.
  if (parent) m_parent_id = parent->get_name_id();
}

VYR_ACTION_PT_INSTANCE_NAME::~VYR_ACTION_PT_INSTANCE_NAME() {
  // This name gives up its own hold on the map before it leaves its parent. Clones that share the
  // map keep it alive.
  vyr_iname_release_map(m_children);
  m_children = nullptr;
  VYR_INSTANCE_NAME* parent = vlt_discarding() ? nullptr : get_m_parent();
  if (parent) parent->remove_child(this);
  m_parent_id = 0;
}

// Resolution through the hierarchy starts at the name above the action point, so it yields null
// when there is no parent.
VYR_OPTION_INTERFACE* VYR_ACTION_PT_INSTANCE_NAME::hierarchical_resolution() const {
  return get_name_above_action_pt();
}

VYR_OPTION_INTERFACE* VYR_ACTION_PT_INSTANCE_NAME::default_resolution() const {
  // Default resolution stays at the action point itself. The interface returns a non-const pointer
  // from a const method, hence the cast.
  return const_cast<VYR_ACTION_PT_INSTANCE_NAME*>(this);
}

VYR_OPTION* VYR_ACTION_PT_INSTANCE_NAME::read_cache(MRV_VARIABLE_TYPE_ENUM type, bool* hit) const {
  *hit = false;
  // Action points use the cache without the macrofunction test that normal names apply to reading
  // and writing.
  VYR_ASGN_RESOLUTION_CACHE* cache = get_name_service()->get_asgn_cache();
  return cache ? cache->read_cache(get_name_id(), type, hit) : nullptr;
}

void VYR_ACTION_PT_INSTANCE_NAME::write_cache(MRV_VARIABLE_TYPE_ENUM type,
                                              VYR_OPTION* option) const {
  VYR_ASGN_RESOLUTION_CACHE* cache = get_name_service()->get_asgn_cache();
  if (cache) cache->write_cache(get_name_id(), type, option);
}

bool VYR_ACTION_PT_INSTANCE_NAME::erase_cache(MRV_VARIABLE_TYPE_ENUM, VYR_OPTION*) const {
  // For a macrofunction, the service's whole cache is cleared, whatever the type and option;
  // otherwise nothing is erased and the result is still true.
  if (is_macrofunction()) {
    VYR_ASGN_RESOLUTION_CACHE* cache = get_name_service()->get_asgn_cache();
    if (cache) cache->clear();
  }
  return true;
}

VYR_OPTION_LIST* VYR_ACTION_PT_INSTANCE_NAME::read_pt_to_pt_cache(MRV_VARIABLE_TYPE_ENUM type,
                                                                  bool* hit) const {
  *hit = false;
  VYR_ASGN_RESOLUTION_CACHE* cache = get_name_service()->get_asgn_cache();
  return cache ? cache->read_pt_to_pt_cache(get_name_id(), type, hit) : nullptr;
}

void VYR_ACTION_PT_INSTANCE_NAME::write_pt_to_pt_cache(MRV_VARIABLE_TYPE_ENUM type,
                                                       VYR_OPTION_LIST* options) const {
  VYR_ASGN_RESOLUTION_CACHE* cache = get_name_service()->get_asgn_cache();
  if (cache) cache->write_pt_to_pt_cache(get_name_id(), type, options);
}

bool VYR_ACTION_PT_INSTANCE_NAME::set_flag(VYR_INSTANCE_NAME_FLAG flag) {
  m_flag = flag;
  return true;
}

// Parent, flag word, schema and cached level, then the shared children map (one more
// holder), then the base copy.
void VYR_ACTION_PT_INSTANCE_NAME::copy_to(VYR_INSTANCE_NAME* clone) const {
  // Goes through the clone's virtual setters, as the clone arrives as a base pointer. The clone
  // gets the link upwards, not an entry in the parent's children map.
  clone->set_m_parent(get_m_parent());
  simple_init_clone(clone);
  // The holder is added before the map is handed over, so the count already includes the clone
  // when it receives the pointer.
  if (m_children) m_children->add_holder();
  clone->set_m_children(m_children);
  VYR_INSTANCE_NAME::copy_to(clone);
}

const VYR_INSTANCE_SCHEMA* VYR_ACTION_PT_INSTANCE_NAME::get_schema() const {
  return schema_of_id(this, m_ischema_id);
}
VYR_INSTANCE_SCHEMA* VYR_ACTION_PT_INSTANCE_NAME::get_schema() {
  return schema_of_id(this, m_ischema_id);
}

bool VYR_ACTION_PT_INSTANCE_NAME::get_uint_data(VYR_INAME_UINT_DATA_MEMBER which,
                                                uint32_t* value) const {
  VYR_ACTION_PT_INSTANCE_NAME* self = const_cast<VYR_ACTION_PT_INSTANCE_NAME*>(this);
  // An action point has neither a count nor a group field, so those two selectors return false.
  return read_uint({&self->m_name_id, nullptr, &self->m_parent_id, nullptr}, which, value);
}

bool VYR_ACTION_PT_INSTANCE_NAME::set_uint_data(VYR_INAME_UINT_DATA_MEMBER which, uint32_t value) {
  return write_uint({&m_name_id, nullptr, &m_parent_id, nullptr}, which, value);
}

void VYR_ACTION_PT_INSTANCE_NAME::keep_obsv_name() {
  if (!keeping_needed(this)) return;
  VYR_INSTANCE_NAME::keep_obsv_name();
  keep(get_m_parent());
}

VYR_INSTANCE_NAME* VYR_ACTION_PT_INSTANCE_NAME::get_m_parent() const {
  return vyr_iname_of_id(this, m_parent_id);
}

void VYR_ACTION_PT_INSTANCE_NAME::set_m_parent(VYR_INSTANCE_NAME* parent) {
  m_parent_id = parent ? parent->get_name_id() : 0;
}

void VYR_ACTION_PT_INSTANCE_NAME::set_m_group(VYR_INSTANCE_NAME* group) {
  // Null is accepted, so code that clears the group of names of mixed kinds can call this without
  // checking the kind.
  if (group) VYR_INTERNAL_ERROR("Action point instance names can't be a member of a bus");
}

void VYR_ACTION_PT_INSTANCE_NAME::set_m_count_synthesized_from(int) {
  VYR_INTERNAL_ERROR(kNotOwner);
}

void VYR_ACTION_PT_INSTANCE_NAME::set_m_schema(VYR_INSTANCE_SCHEMA* schema) {
  m_ischema_id = schema ? schema->get_ischema_id() : ZRK_OC_ID();
}

VYR_INSTANCE_NAME* VYR_ACTION_PT_INSTANCE_NAME::clone_default_name(MEM_SEGMENT*) const {
  VYR_NAME_SERVICE* service = get_name_service();
  // The constructor takes a parent and a service, so registered_copy, which passes just a service,
  // is not used. The null parent leaves the new name detached until copy_to or the caller sets
  // one.
  VYR_ACTION_PT_INSTANCE_NAME* name = new VYR_ACTION_PT_INSTANCE_NAME(nullptr, service);
  VYR_ASSERT_TEXT(service->register_instance_name(name) != 0,
                  "service->register_instance_name(iname) != 0");
  return name;
}

VYR_INSTANCE_NAME* VYR_ACTION_PT_INSTANCE_NAME::get_name_above_action_pt() const {
  return get_m_parent();
}

void VYR_ACTION_PT_INSTANCE_NAME::remove_from_tree() {
  VYR_INSTANCE_NAME* parent = get_m_parent();
  if (!parent) return;
  // The removal comes while the link to the parent still stands, and the link is cleared after it.
  // The destructor then finds no parent and does not remove the name a second time. The children
  // map stays with the name.
  parent->remove_child(this);
  set_m_parent(nullptr);
}
