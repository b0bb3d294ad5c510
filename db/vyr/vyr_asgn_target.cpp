// Assignment targets: the attached and applied containers of a design object and the
// assignments it owns.
#include <algorithm>

#include "vyr_asgn_sys.h"
#include "vyr_read_checks.h"
#include "vyr_tools_sys.h"

namespace {
// Per thread: one thread's mass destruction never clears another thread's lists.
thread_local bool s_skip_individual_asgn_removal = false;
}  // namespace

// While the flag is on, removing one assignment empties the whole container it is removed from. It
// stays on for the thread until switched off, so code that turns it on for a mass destruction must
// turn it off again afterwards.
void VYR_ASSIGNMENT_TARGET::set_skip_individual_asgn_removal(bool on) {
  s_skip_individual_asgn_removal = on;
}

bool VYR_ASSIGNMENT_TARGET::get_skip_individual_asgn_removal() {
  return s_skip_individual_asgn_removal;
}

// Clears the attachment (or application) point of every member, then empties the container.
void VYR_ASSIGNMENT_TARGET::detach_all(VYR_ASGN_CONTAINER& container, bool attached) {
  // The back pointers are cleared while the container still lists its members; after clear() they
  // could no longer be reached. The flag must fit the container: true goes with m_attached_asgn,
  // false with m_applied_asgn.
  for (auto it = container.begin_assignment(); it != container.end_assignment(); ++it) {
    VYR_ASSIGNMENT* as = *it;
    VYR_ASSERT_TEXT(as != nullptr, "as != 0");
    if (attached) {
      as->set_attachment_pt(nullptr);
    } else {
      as->set_application_pt(nullptr);
    }
  }
  container.clear();
}

// Detaching comes before the owned assignments are deleted, because detach_all dereferences each
// member and some members may be owned here. Members owned elsewhere live on with a null point
// instead of one naming a destroyed target. When discarding, the walk over the containers is left
// out for the same reason: it would touch assignments that no longer exist.
VYR_ASSIGNMENT_TARGET::~VYR_ASSIGNMENT_TARGET() {
  if (vlt_discarding()) {  // a failed read: the containers may refer to assignments gone
    destroy_owned_asgn();
    return;
  }
  detach_all(m_attached_asgn, true);
  detach_all(m_applied_asgn, false);
  destroy_owned_asgn();
}

// Each working create function passes its new assignment through here. Being in m_asgn_owned is
// what makes this target delete it later, singly in destroy_assignment or together in
// destroy_owned_asgn.
VYR_ASSIGNMENT* VYR_ASSIGNMENT_TARGET::own(VYR_ASSIGNMENT* asgn) {
  m_asgn_owned.push_back(asgn);
  return asgn;
}

// The target is passed twice because it is its own application target here; the overloads with an
// application parameter put that one in the second place.
VYR_ASSIGNMENT* VYR_ASSIGNMENT_TARGET::create_assignment(const MRV_ASSIGNMENT* record) {
  return own(new VYR_ASSIGNMENT(this, this, record, nullptr, get_asgn_info_mgr()));
}

VYR_ASSIGNMENT* VYR_ASSIGNMENT_TARGET::create_assignment(const char* name, const char* value,
                                                         const MSG_LOCATION_SCHEMA* location) {
  return own(
      new VYR_ASSIGNMENT(this, this, "", name, value, location, nullptr, get_asgn_info_mgr()));
}

VYR_ASSIGNMENT* VYR_ASSIGNMENT_TARGET::create_assignment(VYR_ASSIGNMENT_TARGET* application,
                                                         const MRV_ASSIGNMENT* record) {
  return own(new VYR_ASSIGNMENT(this, application, record, nullptr, get_asgn_info_mgr()));
}

VYR_ASSIGNMENT* VYR_ASSIGNMENT_TARGET::create_assignment(VYR_ASSIGNMENT_TARGET* application,
                                                         const char* target, const char* name,
                                                         const char* value,
                                                         const MSG_LOCATION_SCHEMA* location) {
  return own(new VYR_ASSIGNMENT(this, application, target, name, value, location, nullptr,
                                get_asgn_info_mgr()));
}

// The memory segment is accepted but not used: the assignment comes from plain new, which fits the
// plain delete in destroy_assignment and destroy_owned_asgn.
VYR_ASSIGNMENT* VYR_ASSIGNMENT_TARGET::create_assignment(MEM_SEGMENT*,
                                                         VYR_ASSIGNMENT_TARGET* application,
                                                         const char* source, const char* target,
                                                         MRV_VARIABLE_TYPE_ENUM type,
                                                         const char* parameter, const char* value,
                                                         const MSG_LOCATION_SCHEMA* location) {
  return own(new VYR_ASSIGNMENT(this, application, source, target, type, parameter, value, location,
                                nullptr, get_asgn_info_mgr()));
}

// Passes an empty source and no location, and is the one creation path here that hands on
// map_parameter.
VYR_ASSIGNMENT* VYR_ASSIGNMENT_TARGET::create_single_pt_assignment(
    MEM_SEGMENT*, VYR_ASSIGNMENT_TARGET* application, const char* target,
    MRV_VARIABLE_TYPE_ENUM type, const char* parameter, const char* value, bool map_parameter) {
  return own(new VYR_ASSIGNMENT(this, application, "", target, type, parameter, value, nullptr,
                                nullptr, get_asgn_info_mgr(), false, map_parameter));
}

VYR_ASSIGNMENT* VYR_ASSIGNMENT_TARGET::create_assignment(VYR_SOURCE_COMPONENT_COL*, const char*,
                                                         const char*, const char*,
                                                         const MSG_LOCATION_SCHEMA*) {
  // A call of this overload on the base target is a programming error. The builtin promises the
  // compiler that control does not get past the error macro, which is why no value is returned.
  VYR_INTERNAL_ERROR("Unexpected call to create asgn.");
  __builtin_unreachable();
}

// The attachment point is filled in only when it is null, so an assignment that already names
// another target keeps that one. Ownership does not change: being listed here does not put the
// assignment into m_asgn_owned.
bool VYR_ASSIGNMENT_TARGET::insert_attached_asgn(VYR_ASSIGNMENT* asgn) {
  m_attached_asgn.insert_assignment(asgn);
  if (!asgn->get_attachment_pt()) asgn->set_attachment_pt(this);
  return true;
}

// Works like insert_attached_asgn, for the application point. Moving an assignment that already
// has a point needs adopt_applied_assignment instead.
bool VYR_ASSIGNMENT_TARGET::insert_applied_asgn(VYR_ASSIGNMENT* asgn) {
  m_applied_asgn.insert_assignment(asgn);
  if (!asgn->get_application_pt()) asgn->set_application_pt(this);
  return true;
}

bool VYR_ASSIGNMENT_TARGET::remove_attached_asgn(VYR_ASSIGNMENT* asgn) {
  if (get_skip_individual_asgn_removal()) {
    // With the flag on, asgn itself is not looked up. The first removal detaches every member at
    // once, and later removals find an empty container instead of searching it for each
    // assignment.
    detach_all(m_attached_asgn, true);
  } else {
    // Takes the assignment out of the container but leaves its attachment pointer as it is; in the
    // branch above the pointers of the members are cleared too.
    m_attached_asgn.remove_assignment(asgn);
  }
  return true;
}

bool VYR_ASSIGNMENT_TARGET::remove_applied_asgn(VYR_ASSIGNMENT* asgn) {
  if (get_skip_individual_asgn_removal()) {
    detach_all(m_applied_asgn, false);
  } else {
    m_applied_asgn.remove_assignment(asgn);
  }
  return true;
}

void VYR_ASSIGNMENT_TARGET::adopt_applied_assignment(VYR_ASSIGNMENT_TARGET* src,
                                                     const VYR_ASGN_LIST& asgns) {
  VYR_ASSERT_TEXT(src != nullptr, "src != 0");
  // The walk runs over the caller's list and not over the container of src, so the removals made
  // on the way do not disturb the iteration.
  for (VYR_ASSIGNMENT* asgn : asgns) adopt_applied_assignment(src, asgn);
}

// Moves the application from src to this target. The point is overwritten without a test, because
// it would normally still name src. Owner and attachment point stay as they were, so src may go on
// owning an assignment applied here.
void VYR_ASSIGNMENT_TARGET::adopt_applied_assignment(VYR_ASSIGNMENT_TARGET* src,
                                                     VYR_ASSIGNMENT* asgn) {
  VYR_ASSERT_TEXT(src != nullptr, "src != 0");
  src->m_applied_asgn.remove_assignment(asgn);
  m_applied_asgn.insert_assignment(asgn);
  asgn->set_application_pt(this);
}

// Deletes asgn only if this target owns it, found by a linear search of the owned list. Otherwise
// nothing is changed, a warning is printed and the result is false, so the real owner can still
// delete it.
bool VYR_ASSIGNMENT_TARGET::destroy_assignment(VYR_ASSIGNMENT* asgn) {
  auto it = std::find(m_asgn_owned.begin(), m_asgn_owned.end(), asgn);
  if (it == m_asgn_owned.end()) {
    vyr_debug_printf("Warning: asgn %p is not deleted because asgn target %p does not own it",
                     static_cast<void*>(asgn), static_cast<void*>(this));
    return false;
  }
  // Taken off the list before the delete, so the list holds no pointer to a destroyed assignment
  // while the destructor runs.
  m_asgn_owned.erase(it);
  delete asgn;
  return true;
}

void VYR_ASSIGNMENT_TARGET::destroy_owned_asgn() {
  OWNED_LIST owned;
  // Swapping into a local leaves m_asgn_owned empty before the first delete. Code reached from an
  // assignment's destructor then sees no half-deleted list, and a second call finds nothing to
  // delete.
  owned.swap(m_asgn_owned);
  for (VYR_ASSIGNMENT* asgn : owned) delete asgn;
}

// Destroys nothing itself: it asserts that the owned assignments are already gone.
void VYR_ASSIGNMENT_TARGET::destroy_all_assignments() {
  VYR_ASSERT_TEXT(m_asgn_owned.size() == 0, "m_asgn_owned.size() == 0");
}

// Copying succeeds only for a target with nothing to copy, that is, with both containers and the
// owned list empty. Other cases raise an internal error.
bool VYR_ASSIGNMENT_TARGET::copy_to(VYR_CLONE_TOOLKIT*, VYR_ASSIGNMENT_TARGET*) const {
  if (m_attached_asgn.empty() && m_applied_asgn.empty() && m_asgn_owned.empty()) return true;
  VYR_INTERNAL_ERROR("Obsolete function called.");
  return false;
}

namespace {

typedef VYR_READ_CHECKS C;

void target_owned(VYR_ASSIGNMENT_TARGET* target, C&) {
  C::check_entries(target->owned(), "null owned assignment", "owned assignment listed twice");
}

// The same test is made once for each container, with a lambda that reads the pointer which has to
// agree with it. Container and lambda must be kept in matching pairs.
void target_points(VYR_ASSIGNMENT_TARGET* target, C& checks) {
  checks.expect_linked(
      target->begin_attached_asgn(), target->end_attached_asgn(), target, C::ATTACHMENT_OF_ASGN,
      [](VYR_ASSIGNMENT* a) { return a->get_attachment_pt(); },
      "assignment of another attachment point", "assignment missing from its attachment point");
  checks.expect_linked(
      target->begin_applied_asgn(), target->end_applied_asgn(), target, C::APPLICATION_OF_ASGN,
      [](VYR_ASSIGNMENT* a) { return a->get_application_pt(); },
      "assignment of another application point", "assignment missing from its application point");
}

}  // namespace

// The owned assignments are listed once; the attached and applied ones name this target as
// their point, and every assignment naming it is in the matching container.
void vyr_check_read(VLT_BASE_SEGMENT& s, VYR_ASSIGNMENT_TARGET* target) {
  C& checks = C::of(s);
  // The checks are only registered here. The transfer operator calls this function before it has
  // read the first field, so the lists cannot be examined yet.
  checks.add<VYR_ASSIGNMENT_TARGET, target_owned>(C::OWN, target);
  checks.add<VYR_ASSIGNMENT_TARGET, target_points>(C::COUNTS, target);
}
