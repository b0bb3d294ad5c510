// Assignments, their content records, argument sets and the record manager.
#include <algorithm>
#include <cstdio>

#include "pyr_basics/pyr_basics.h"
#include "vyr_asgn_sys.h"
#include "vyr_inst_name_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_options_sys.h"
#include "vyr_read_checks.h"
#include "vyr_section_sys.h"
#include "vyr_tools_sys.h"
#include "vyr_vlt_containers.h"

// The order is the content of this table. It is not plain numeric order: 426 and 422 stand behind
// 410, and the plain parameter type comes last, after all the others.
const MRV_VARIABLE_TYPE_ENUM vyr_parameter_try_order[VYR_PARAMETER_TRY_ORDER_SIZE] = {
    MRV_VARIABLE_TYPE_ENUM(427), MRV_VARIABLE_TYPE_ENUM(425), MRV_VARIABLE_TYPE_ENUM(424),
    MRV_VARIABLE_TYPE_ENUM(423), MRV_VARIABLE_TYPE_ENUM(421), MRV_VARIABLE_TYPE_ENUM(420),
    MRV_VARIABLE_TYPE_ENUM(419), MRV_VARIABLE_TYPE_ENUM(418), MRV_VARIABLE_TYPE_ENUM(417),
    MRV_VARIABLE_TYPE_ENUM(416), MRV_VARIABLE_TYPE_ENUM(415), MRV_VARIABLE_TYPE_ENUM(414),
    MRV_VARIABLE_TYPE_ENUM(413), MRV_VARIABLE_TYPE_ENUM(412), MRV_VARIABLE_TYPE_ENUM(411),
    MRV_VARIABLE_TYPE_ENUM(410), MRV_VARIABLE_TYPE_ENUM(426), MRV_VARIABLE_TYPE_ENUM(422),
    MRV_VARIABLE_TYPE_HDL_PARAM};

namespace {

// Cached resolution results may name options that go.
void clear_resolution_cache() {
  // Does nothing when there is no current name manager or the manager has no cache yet, so it can
  // be called at any time. It has to run before options are deleted.
  VYR_NAME_MGR* mgr = vyr_get_current_name_mgr();
  if (!mgr) return;
  if (VYR_ASGN_RESOLUTION_CACHE* cache = mgr->get_asgn_cache()) cache->clear();
}

// False for a target that is not an instance name at all, which is why the sweep in destroy_option
// leaves options on other kinds of target alone.
bool is_unvisited_instance_name(VYR_OPTION_TARGET* target) {
  const VYR_INSTANCE_NAME* name = target->dynamic_cast_to_VYR_INSTANCE_NAME();
  return name && !name->get_flag().test_flag(VYR_INSTANCE_NAME_FLAG::VISITED);
}

}  // namespace

namespace {

constexpr MRV_VARIABLE_TYPE_ENUM kPlainParameter = MRV_VARIABLE_TYPE_HDL_PARAM;
// A parameter with the name of this variable stays a parameter; map_parameter_name makes the
// exception.
constexpr MRV_VARIABLE_TYPE_ENUM kKeepsParameterName = MRV_VARIABLE_TYPE_SYNTH_SEED;
constexpr int kDeviceFamily = 58;

const VYR_ASSIGNMENT::FLAG_ENUM F_TARGET_WILDCARD = vyr_asgn_flag(3);
const VYR_ASSIGNMENT::FLAG_ENUM F_SOURCE_WILDCARD = vyr_asgn_flag(4);
const VYR_ASSIGNMENT::FLAG_ENUM F_DEFAULT_VALUE = vyr_asgn_flag(9);
const VYR_ASSIGNMENT::FLAG_ENUM F_LOW_PRIORITY = vyr_asgn_flag(10);

// Turns a flag enumerator into its mask, so that several can be joined into one flag word before
// the record exists.
uint32_t bit(VYR_ASSIGNMENT::FLAG_ENUM flag) { return VYR_ASSIGNMENT_INFO::FLAGS::bit(flag); }

// Null is accepted for either text and sets nothing, so constructors without a source or target
// can pass it on unchanged.
uint32_t wildcard_flags(const char* source, const char* target) {
  uint32_t flags = 0;
  if (target && gen_has_wildcard_chars(target)) flags |= bit(F_TARGET_WILDCARD);
  if (source && gen_has_wildcard_chars(source)) flags |= bit(F_SOURCE_WILDCARD);
  return flags;
}

// A parameter named after a variable allowed in section type 12 (other than 329) becomes an
// assignment of that variable without parameter name.
void map_parameter_name(MRV_VARIABLE_TYPE_ENUM* type, const char** parameter) {
  // A type that is not a parameter never keeps a name: its type alone says what is assigned.
  if (!VYR_ASSIGNMENT::type_is_parameter(*type)) {
    *parameter = nullptr;
    return;
  }
  if (*parameter == nullptr) return;
  MRV_VARIABLE_TYPE_ENUM v = mrv_user_name_to_variable_type_enum(*parameter);
  // A name that is no known variable stays as it is, with its parameter type. Only a name that
  // resolves to an allowed variable changes the type, and the name is then dropped because the new
  // type says the same.
  if (v == MRV_VARIABLE_TYPE_NONE) return;
  if (vyr_get_section12_variables().test(v) && v != kKeepsParameterName) {
    *type = v;
    *parameter = nullptr;
  }
}

MRV_MANAGER* current_mrv_manager() {
  // The global manager is used only in worker mode and only when it is set; in every other case
  // the manager's own accessor decides.
  return vyr_wkr_mode && vyr_mrv_manager ? vyr_mrv_manager : MRV_MANAGER::get_mrv_manager();
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Argument sets

VYR_ASGN_ARGUMENTS::VYR_ASGN_ARGUMENTS() {
  std::fill(std::begin(m_arguments), std::end(m_arguments), nullptr);
}

VYR_ASGN_ARGUMENTS::~VYR_ASGN_ARGUMENTS() { clear_arguments(); }

bool VYR_ASGN_ARGUMENTS::add_argument(MRV_ARGUMENT_TYPE_ENUM argument, const char* text) {
  // The argument is used as an index into m_arguments, so the bound has to hold before anything is
  // touched.
  VYR_ASSERT_TEXT(argument < MRV_ARGUMENT_TYPE_MRV_MRV_LAST_ARGUMENT,
                  "argument < MRV_ARGUMENT_TYPE_MRV_MRV_LAST_ARGUMENT");
  // The flag and the text are kept apart on purpose: with a null text the argument counts as
  // present but has no value, which get_argument_value reports as true with a null pointer.
  m_has_arguments.set_flag(argument);
  // The old text is freed before the new one is copied, so the caller must not pass a pointer into
  // the text this argument already holds.
  delete m_arguments[argument];
  m_arguments[argument] = text ? new VYR_IDENTIFIER(text) : nullptr;
  return true;
}

bool VYR_ASGN_ARGUMENTS::remove_argument(MRV_ARGUMENT_TYPE_ENUM argument, const char* text) {
  VYR_ASSERT_TEXT(argument < MRV_ARGUMENT_TYPE_MRV_MRV_LAST_ARGUMENT,
                  "argument < MRV_ARGUMENT_TYPE_MRV_MRV_LAST_ARGUMENT");
  if (!m_has_arguments.test_flag(argument)) return false;
  // With a text given, the argument goes only if its value matches, ignoring case. An argument
  // present without a value matches no text, not even an empty one; a null text removes it
  // whatever it holds.
  if (text) {
    const VYR_IDENTIFIER* held = m_arguments[argument];
    if (held == nullptr || gen_stricmp(held->c_str(), text) != 0) return false;
  }
  m_has_arguments.clear_flag(argument);
  delete m_arguments[argument];
  m_arguments[argument] = nullptr;
  return true;
}

bool VYR_ASGN_ARGUMENTS::get_argument_value(MRV_ARGUMENT_TYPE_ENUM argument,
                                            const char** value) const {
  *value = nullptr;
  // An argument out of range is simply reported as absent here, while add_argument and
  // remove_argument assert on it.
  if (argument >= MRV_ARGUMENT_TYPE_MRV_MRV_LAST_ARGUMENT || !m_has_arguments.test_flag(argument))
    return false;
  // The pointer handed out belongs to this set and ends when the argument is replaced, removed or
  // cleared.
  if (m_arguments[argument]) *value = m_arguments[argument]->c_str();
  return true;
}

void VYR_ASGN_ARGUMENTS::clear_arguments() {
  for (VYR_IDENTIFIER*& text : m_arguments) {
    delete text;
    // The slots are set to null because the set is used again after a clear, and both add_argument
    // and the destructor delete whatever a slot holds.
    text = nullptr;
  }
  m_has_arguments.reset();
}

void VYR_ASGN_ARGUMENTS::read_arguments_from_mrv(const MRV_ASSIGNMENT* record) {
  // The old arguments go first, even when the record has none, so the result mirrors the record
  // and never mixes the two.
  clear_arguments();
  if (!record->does_any_arguments_exist()) return;
  for (MRV_ARGUMENT_TYPE_ENUM argument : record->get_arguments())
    add_argument(argument, record->get_argument_value(argument));
}

// ---------------------------------------------------------------------------------------
// Content records

VYR_ASSIGNMENT_INFO::VYR_ASSIGNMENT_INFO(const char* parameter, MRV_VARIABLE_TYPE_ENUM type,
                                         const char* value, const char* source, const char* target,
                                         uint32_t flags, VYR_ASGN_INFO_MGR* mgr)
    : m_name(parameter), m_type(type), m_value(value), m_source(source), m_flag(flags) {
  // A null or empty target leaves the path as constructed, with no strings entered in the
  // manager's table.
  if (target && *target) m_target.set_hpath_str(mgr, target);
}

VYR_ASSIGNMENT_INFO::~VYR_ASSIGNMENT_INFO() { delete m_arguments; }

const std::string& VYR_ASSIGNMENT_INFO::get_target_str(std::string& out,
                                                       VYR_ASGN_INFO_MGR* mgr) const {
  VYR_ASSERT_TEXT(mgr != nullptr, "asgn_mgr != 0");
  // The path finds its strings through its own manager; the one passed in is only required to be
  // there.
  return m_target.get_hpath_str(out);
}

int VYR_ASSIGNMENT_INFO::compare_parameter_str(const char* text, bool case_sensitive) const {
  // A null text compares like an empty one, so a record without a name equals a null name.
  return case_sensitive ? gen_strcmp(m_name.c_str(), text ? text : "")
                        : gen_stricmp(m_name.c_str(), text ? text : "");
}

bool VYR_ASSIGNMENT_INFO::get_argument_value(MRV_ARGUMENT_TYPE_ENUM argument,
                                             const char** value) const {
  *value = nullptr;
  return m_arguments && m_arguments->get_argument_value(argument, value);
}

bool VYR_ASSIGNMENT_INFO::add_argument(MRV_ARGUMENT_TYPE_ENUM argument, const char* text) {
  // The argument set is made on first use. Records without arguments carry only a null pointer,
  // which the other argument methods treat as an empty set.
  if (!m_arguments) m_arguments = new VYR_ASGN_ARGUMENTS();
  return m_arguments->add_argument(argument, text);
}

bool VYR_ASSIGNMENT_INFO::remove_argument(MRV_ARGUMENT_TYPE_ENUM argument, const char* text) {
  return m_arguments && m_arguments->remove_argument(argument, text);
}

void VYR_ASSIGNMENT_INFO::clear_arguments() {
  if (m_arguments) m_arguments->clear_arguments();
}

void VYR_ASSIGNMENT_INFO::read_arguments_from_mrv(const MRV_ASSIGNMENT* record) {
  // A record without arguments frees the set altogether, whereas clear_arguments empties it and
  // keeps it allocated.
  if (!record->does_any_arguments_exist()) {
    delete m_arguments;
    m_arguments = nullptr;
    return;
  }
  if (!m_arguments) m_arguments = new VYR_ASGN_ARGUMENTS();
  m_arguments->read_arguments_from_mrv(record);
}

void VYR_ASSIGNMENT_INFO::reset(const char* source, const char* target, MRV_VARIABLE_TYPE_ENUM type,
                                const char* name, const char* value, uint32_t flags,
                                VYR_ASGN_INFO_MGR* mgr) {
  // Every part of the record is overwritten, including the arguments, so nothing of the previous
  // search is left in it. This is what lets one record serve search after search.
  m_type = type;
  m_flag.set_flags(flags);
  delete m_arguments;
  m_arguments = nullptr;
  m_value = value;
  m_source = source;
  m_target.set_hpath_str(mgr, target);
  m_name = name;
}

// ---------------------------------------------------------------------------------------
// Assignments: construction and destruction

VYR_ASSIGNMENT::VYR_ASSIGNMENT() = default;

void VYR_ASSIGNMENT::init_fields(VYR_ASSIGNMENT_TARGET* attachment,
                                 VYR_ASSIGNMENT_TARGET* application, VYR_ASGN_INFO_MGR* mgr) {
  // Has to run before create_record, which builds the target path and stores the record through
  // m_mgr.
  m_attachment_pt = attachment;
  m_application_pt = application;
  m_mgr = mgr;
}

void VYR_ASSIGNMENT::create_record(const char* parameter, MRV_VARIABLE_TYPE_ENUM type,
                                   const char* value, const char* source, const char* target,
                                   uint32_t flags) {
  VYR_ASSIGNMENT_INFO* ai =
      new VYR_ASSIGNMENT_INFO(parameter, type, value, source, target, flags, m_mgr);
  // The cache takes the record and gives back an id. The assignment keeps the id and not the
  // pointer, and looks the record up again whenever it needs it.
  m_info_id = m_mgr->m_asgn_info_mgr_impl.insert(ai);
  refresh_key(ai);
}

namespace {

uint64_t prefix_of(const char* text) {
  uint64_t prefix = 0;
  // The first character goes into the highest byte, so comparing two prefixes as numbers orders
  // them like their first eight characters. "ab" becomes 0x6162000000000000 and "abc"
  // 0x6162630000000000, which is larger. The cast to unsigned char keeps characters above 127 from
  // spilling ones into the higher bytes.
  for (int i = 0; i < 8 && text[i]; ++i)
    prefix |= uint64_t(static_cast<unsigned char>(text[i])) << (56 - 8 * i);
  return prefix;
}

}  // namespace

void VYR_ASSIGNMENT::refresh_key_flags(const VYR_ASSIGNMENT_INFO* ai) {
  // Enough after a change of flags or value, since the key holds no value and its other fields do
  // not depend on the flags.
  m_key.m_flags = ai->get_flag();
}

void VYR_ASSIGNMENT::refresh_key(const VYR_ASSIGNMENT_INFO* ai) {
  const MRV_VARIABLE_TYPE_ENUM type = ai->get_mrv_type();
  const VYR_ASSIGNMENT_INFO_HPATH& path = ai->target_path();
  // All bits are worked out afresh from the record except PLACED, which the record knows nothing
  // about and which is therefore carried over from the old key.
  uint32_t bits = KEY_FIELDS::VALID | (m_key.m_bits & KEY_FIELDS::PLACED);
  if (ai->has_argument(MRV_ARGUMENT_TYPE_RISE)) bits |= KEY_FIELDS::ARG_4;
  if (ai->has_argument(MRV_ARGUMENT_TYPE_FALL)) bits |= KEY_FIELDS::ARG_5;
  if (*ai->source_c_str() == 0) bits |= KEY_FIELDS::NO_SOURCE;
  // Type NONE counts as named along with the parameter types: the search key's record begins with
  // that type and has a name.
  if (type == MRV_VARIABLE_TYPE_NONE || type_is_parameter(type)) bits |= KEY_FIELDS::NAMED;
  const bool empty = path.get_parent_id() == 0 && path.get_unit_name_id() == 0;
  // The bit says that the path ids can be resolved in m_mgr, so get_target_str can do without the
  // record. An empty path qualifies whatever its manager, because it has no strings to look up.
  if (m_mgr && (path.get_mgr() == m_mgr || empty)) bits |= KEY_FIELDS::OWN_PATH;
  m_key.m_type = type;
  m_key.m_bits = bits;
  m_key.m_parent_id = path.get_parent_id();
  m_key.m_unit_id = path.get_unit_name_id();
  // Without a unit name or a manager to look it up in, the prefix is 0, the same as for an empty
  // text.
  m_key.m_unit_prefix =
      path.get_unit_name_id() && path.get_mgr()
          ? prefix_of(path.get_mgr()->strings().get_string(path.get_unit_name_id()))
          : 0;
  m_key.m_flags = ai->get_flag();
}

void VYR_ASSIGNMENT::insert_into_points() {
  // Comes last in every constructor that calls it: the containers sort by the key, which
  // create_record has to fill first. Either point may be null, and the assignment then stands in
  // one container or in none.
  if (m_attachment_pt) m_attachment_pt->attached_container().insert_assignment(this);
  if (m_application_pt) m_application_pt->applied_container().insert_assignment(this);
}

VYR_ASSIGNMENT::VYR_ASSIGNMENT(VYR_ASSIGNMENT_TARGET* attachment,
                               VYR_ASSIGNMENT_TARGET* application, const MRV_ASSIGNMENT* record,
                               VYR_ACTION_POINT*, VYR_ASGN_INFO_MGR* mgr) {
  init_fields(attachment, application, mgr);
  VYR_ASSERT_TEXT(m_mgr, "m_mgr");
  MRV_VARIABLE_TYPE_ENUM type = record->get_type();
  // A record without a type is taken as a plain parameter, so its variable string is kept as the
  // parameter name on the next line.
  if (type == MRV_VARIABLE_TYPE_NONE) type = kPlainParameter;
  const char* parameter = type_is_parameter(type) ? record->get_variable_string() : nullptr;
  uint32_t flags = wildcard_flags(nullptr, record->get_target());
  if (record->is_default_value()) flags |= bit(F_DEFAULT_VALUE);
  create_record(parameter, type, record->get_unmodified_value(false), record->get_source(),
                record->get_target(), flags);
  insert_into_points();
}

VYR_ASSIGNMENT::VYR_ASSIGNMENT(VYR_ASSIGNMENT_TARGET* attachment,
                               VYR_ASSIGNMENT_TARGET* application, const char* target,
                               MRV_VARIABLE_TYPE_ENUM type, const char* parameter,
                               const char* value, const MSG_LOCATION_SCHEMA* location,
                               VYR_ACTION_POINT* ap, VYR_ASGN_INFO_MGR* mgr)
    : VYR_ASSIGNMENT(attachment, application, nullptr, target,
                     type == MRV_VARIABLE_TYPE_NONE ? kPlainParameter : type, parameter, value,
                     location, ap, mgr, false, true) {}

VYR_ASSIGNMENT::VYR_ASSIGNMENT(VYR_ASSIGNMENT_TARGET* attachment,
                               VYR_ASSIGNMENT_TARGET* application, MRV_VARIABLE_TYPE_ENUM type,
                               const char* parameter, const char* value, const MSG_LOCATION_SCHEMA*,
                               VYR_ACTION_POINT*, VYR_ASGN_INFO_MGR* mgr) {
  init_fields(attachment, application, mgr);
  VYR_ASSERT_TEXT(m_mgr, "mgr");
  map_parameter_name(&type, &parameter);
  // This form has neither source nor target, so there is nothing to test for wildcards and the
  // flag word is given directly.
  create_record(parameter, type, value, nullptr, nullptr, 1);
  insert_into_points();
}

VYR_ASSIGNMENT::VYR_ASSIGNMENT(VYR_ASSIGNMENT_TARGET* attachment,
                               VYR_ASSIGNMENT_TARGET* application, const char* target,
                               const char* name, const char* value, const MSG_LOCATION_SCHEMA*,
                               VYR_ACTION_POINT*, VYR_ASGN_INFO_MGR* mgr) {
  init_fields(attachment, application, mgr);
  VYR_ASSERT_TEXT(m_mgr, "mgr");
  // The name decides the type. One that is no known variable becomes a plain parameter that keeps
  // its name; one that is known gives the type, and map_parameter_name then drops the name unless
  // the type is a parameter type.
  MRV_VARIABLE_TYPE_ENUM type = mrv_user_name_to_variable_type_enum(name ? name : "");
  if (type == MRV_VARIABLE_TYPE_NONE) type = kPlainParameter;
  const char* parameter = name;
  map_parameter_name(&type, &parameter);
  create_record(parameter, type, value, nullptr, target, wildcard_flags(nullptr, target));
  insert_into_points();
}

// This form inserts into the manager's cache like every other; it checks the manager too.
VYR_ASSIGNMENT::VYR_ASSIGNMENT(VYR_ASSIGNMENT_TARGET* attachment,
                               VYR_ASSIGNMENT_TARGET* application, const char* source,
                               const char* target, MRV_VARIABLE_TYPE_ENUM type,
                               const char* parameter, const char* value,
                               const MSG_LOCATION_SCHEMA* location, VYR_ACTION_POINT* ap,
                               VYR_ASGN_INFO_MGR* mgr)
    : VYR_ASSIGNMENT(attachment, application, source, target, type, parameter, value, location, ap,
                     mgr, false, true) {}

VYR_ASSIGNMENT::VYR_ASSIGNMENT(VYR_ASSIGNMENT_TARGET* attachment,
                               VYR_ASSIGNMENT_TARGET* application, const char* source,
                               const char* target, MRV_VARIABLE_TYPE_ENUM type,
                               const char* parameter, const char* value, const MSG_LOCATION_SCHEMA*,
                               VYR_ACTION_POINT*, VYR_ASGN_INFO_MGR* mgr, bool low_priority,
                               bool map_parameter) {
  init_fields(attachment, application, mgr);
  VYR_ASSERT_TEXT(m_mgr, "m_mgr");
  // With mapping off, a parameter keeps its name even if a variable is called the same. The rule
  // that other types carry no name holds either way.
  if (map_parameter) {
    map_parameter_name(&type, &parameter);
  } else if (!type_is_parameter(type)) {
    parameter = nullptr;
  }
  uint32_t flags = wildcard_flags(source, target);
  if (low_priority) flags |= bit(F_LOW_PRIORITY);
  create_record(parameter, type, value, source, target, flags);
  insert_into_points();
}

VYR_ASSIGNMENT::~VYR_ASSIGNMENT() {
  if (vlt_discarding()) {  // a failed read: free the options it owns, follow nothing
    for (VYR_OPTION* option : m_generated_options) delete option;
    return;
  }
  // The points let go of the assignment first, while its key and record are still there.
  if (m_attachment_pt) m_attachment_pt->remove_attached_asgn(this);
  if (m_application_pt) m_application_pt->remove_applied_asgn(this);
  m_attachment_pt = nullptr;
  m_application_pt = nullptr;
  if (!m_generated_options.empty()) {
    // Each option is taken off its target and source before it is deleted, so neither is left with
    // a pointer to it.
    for (VYR_OPTION* option : m_generated_options) {
      detach_option(option);
      delete option;
    }
    m_generated_options.clear();
  }
  // The id is none when the record has already been erased, as the manager's destructor arranges
  // for its search key; erasing it again is avoided that way.
  if (!m_info_id.is_none() && m_mgr) {
    VYR_ASSIGNMENT_INFO* ai = m_mgr->m_asgn_info_mgr_impl.get(m_info_id);
    // The path names its strings by id in the manager's table, so it is emptied with the manager
    // at hand before the record goes.
    if (ai) ai->target_path().set_hpath_str(m_mgr, "");
    m_mgr->m_asgn_info_mgr_impl.erase(m_info_id);
  }
  m_section = nullptr;
}

// ---------------------------------------------------------------------------------------
// Accessors

VYR_ASSIGNMENT_INFO* VYR_ASSIGNMENT::info() const {
  // This is the way to a record that will be changed. Whoever changes it has to bring the key up
  // to date afterwards, because several accessors answer from the key and never look at the
  // record.
  VYR_ASSERT_TEXT(m_mgr, "m_mgr");
  VYR_ASSIGNMENT_INFO* ai = m_mgr->m_asgn_info_mgr_impl.get(m_info_id);
  VYR_ASSERT_TEXT(ai != nullptr, "ai != 0");
  return ai;
}

VYR_ASSIGNMENT::PINNED_INFO::PINNED_INFO(const VYR_ASSIGNMENT* asgn)
    : m_asgn(asgn), m_info(asgn->read_info()) {
  // The record is fetched before its slice is locked, in the initializer above. Without caching
  // there is nothing to lock, and m_pinned remembers which case applied so that the destructor
  // unlocks only what was locked here.
  VYR_ASGN_INFO_MGR::CACHE& cache = asgn->m_mgr->m_asgn_info_mgr_impl;
  if (cache.get_caching_mode() != VYR_ASGN_INFO_MGR::CACHE::NO_CACHING) {
    cache.lock_slice(asgn->m_info_id.slice_number);
    m_pinned = true;
  }
}

VYR_ASSIGNMENT::PINNED_INFO::~PINNED_INFO() {
  // The slice is found through the assignment again, so the assignment must outlive the pin and
  // keep its record id meanwhile.
  if (m_pinned) m_asgn->m_mgr->m_asgn_info_mgr_impl.unlock_slice(m_asgn->m_info_id.slice_number);
}

const VYR_ASSIGNMENT_INFO* VYR_ASSIGNMENT::read_info() const {
  // The counterpart of info() for reading. A caller that needs two records at once should hold the
  // first through PINNED_INFO, as is_duplicate_of does.
  VYR_ASSERT_TEXT(m_mgr, "m_mgr");
  const VYR_ASSIGNMENT_INFO* ai = m_mgr->m_asgn_info_mgr_impl.get_const(m_info_id);
  VYR_ASSERT_TEXT(ai != nullptr, "ai != 0");
  return ai;
}

const std::string& VYR_ASSIGNMENT::get_parameter_str(std::string& out,
                                                     VYR_ACTION_PT_INSTANCE*) const {
  return read_info()->get_parameter_str(out);
}

const std::string& VYR_ASSIGNMENT::get_value_str(std::string& out, VYR_ACTION_PT_INSTANCE*) const {
  return read_info()->get_value_str(out);
}

const std::string& VYR_ASSIGNMENT::get_source_str(std::string& out, VYR_ACTION_PT_INSTANCE*) const {
  return read_info()->get_source_str(out);
}

const std::string& VYR_ASSIGNMENT::get_target_str(std::string& out, VYR_ACTION_PT_INSTANCE*) const {
  // The short way builds the text from the ids in the key and leaves the record alone. It needs
  // OWN_PATH, since ids from another manager's table would mean nothing here.
  if (m_key.valid() && (m_key.m_bits & KEY_FIELDS::OWN_PATH))
    return VYR_ASSIGNMENT_INFO_HPATH::hpath_str_of(m_mgr, m_key.m_parent_id, m_key.m_unit_id, out);
  return read_info()->get_target_str(out, m_mgr);
}

bool VYR_ASSIGNMENT::get_argument_value(MRV_ARGUMENT_TYPE_ENUM argument, std::string& out,
                                        VYR_ACTION_PT_INSTANCE*) const {
  // The text comes out empty both for an absent argument and for one without a value; only the
  // return value tells them apart.
  const char* value = nullptr;
  bool present = read_info()->get_argument_value(argument, &value);
  out = value ? value : "";
  return present;
}

MRV_VARIABLE_TYPE_ENUM VYR_ASSIGNMENT::get_mrv_type(VYR_ACTION_PT_INSTANCE*) const {
  // Answered from the key when it is valid, which spares a visit to the record cache. The key
  // therefore has to be refreshed whenever the type changes.
  if (m_key.valid()) return MRV_VARIABLE_TYPE_ENUM(m_key.m_type);
  return read_info()->get_mrv_type();
}

bool VYR_ASSIGNMENT::is_parameter(VYR_ACTION_PT_INSTANCE*) const {
  return type_is_parameter(get_mrv_type());
}

bool VYR_ASSIGNMENT::test_flag(FLAG_ENUM flag, VYR_ACTION_PT_INSTANCE*) const {
  if (m_key.valid()) return m_key.has_flag(flag);
  return read_info()->test_flag(flag);
}

std::string VYR_ASSIGNMENT::get_name(VYR_ACTION_PT_INSTANCE*) const {
  // A parameter is called by the name in its record; any other type carries no name there and is
  // called by the variable's user name.
  const VYR_ASSIGNMENT_INFO* ai = read_info();
  if (type_is_parameter(ai->get_mrv_type())) return ai->name_c_str();
  return mrv_get_variable_user_name(ai->get_mrv_type());
}

int VYR_ASSIGNMENT::compare_parameter_name(MRV_VARIABLE_TYPE_ENUM type, const char* name,
                                           VYR_ACTION_PT_INSTANCE*) const {
  const VYR_ASSIGNMENT_INFO* ai = read_info();
  // The type orders first, and the name counts only between equal types, ignoring case. A type of
  // 420 against 425 gives -1 whatever the names are.
  if (ai->get_mrv_type() < type) return -1;
  if (ai->get_mrv_type() > type) return 1;
  return ai->compare_parameter_str(name, false);
}

const char* VYR_ASSIGNMENT::get_parameter_str_for_compare() const {
  // The pointer belongs to the record, here and in the two methods below, so it must not be kept
  // beyond a change to that record.
  return read_info()->name_c_str();
}
const char* VYR_ASSIGNMENT::get_value_str_for_internal_read() const {
  return read_info()->value_c_str();
}
const char* VYR_ASSIGNMENT::get_source_str_for_internal_read() const {
  return read_info()->source_c_str();
}

// ---------------------------------------------------------------------------------------
// Modifiers

void VYR_ASSIGNMENT::set_target(const char* target, VYR_ACTION_PT_INSTANCE*) {
  VYR_ASSERT_TEXT(m_mgr != nullptr, "m_mgr != 0");
  VYR_ASSIGNMENT_INFO* ai = info();
  ai->set_target(target, m_mgr);
  // The whole key is refreshed, since the target feeds the path ids, the prefix of the unit name
  // and the OWN_PATH bit.
  refresh_key(ai);
}

void VYR_ASSIGNMENT::set_source(const char* source, VYR_ACTION_PT_INSTANCE*) {
  VYR_ASSIGNMENT_INFO* ai = info();
  ai->set_source(source);
  refresh_key(ai);
}

void VYR_ASSIGNMENT::set_type(MRV_VARIABLE_TYPE_ENUM type, VYR_ACTION_PT_INSTANCE*) {
  VYR_ASSIGNMENT_INFO* ai = info();
  ai->set_mrv_type(type);
  refresh_key(ai);
}

void VYR_ASSIGNMENT::set_value(const char* value, VYR_ACTION_PT_INSTANCE*) {
  VYR_ASSIGNMENT_INFO* ai = info();
  ai->set_value(value);
  VYR_ASSERT_TEXT(current_mrv_manager() != nullptr, "mrv_mgr != NULL");
  // Without a section there is no section type to look the default up by, so the value is stored
  // and the default flag stays as it was.
  if (!m_section) return;
  MRV_VARIABLE_TYPE_ENUM type = ai->get_mrv_type();
  const char* def =
      mrv_get_variable_default_value(type, m_section->get_section_type(), kDeviceFamily);
  const char* text = value ? value : "";
  // The variable itself says whether case counts. If it does not, a value of "ON" against a
  // default of "On" sets the flag; if it does, the flag is cleared. A null value is compared as an
  // empty text.
  bool equal = mrv_test_variable_trait_of(type, MRV_VARIABLE_TRAIT_TYPE_CASE_SENSITIVE)
                   ? gen_strcmp(text, def) == 0
                   : gen_stricmp(text, def) == 0;
  if (equal) {
    ai->set_flag(F_DEFAULT_VALUE);
  } else {
    ai->clear_flag(F_DEFAULT_VALUE);
  }
  refresh_key_flags(ai);
}

void VYR_ASSIGNMENT::set_flag(FLAG_ENUM flag, VYR_ACTION_PT_INSTANCE*) {
  VYR_ASSIGNMENT_INFO* ai = info();
  ai->set_flag(flag);
  refresh_key_flags(ai);
}

void VYR_ASSIGNMENT::clear_flag(FLAG_ENUM flag, VYR_ACTION_PT_INSTANCE*) {
  VYR_ASSIGNMENT_INFO* ai = info();
  ai->clear_flag(flag);
  refresh_key_flags(ai);
}

void VYR_ASSIGNMENT::clone_flags(const VYR_ASSIGNMENT* other, VYR_ACTION_PT_INSTANCE*,
                                 VYR_ACTION_PT_INSTANCE*) {
  VYR_ASSERT_TEXT(other && other->m_mgr, "m_mgr");
  // Both records are in use at the same time, so each slice is locked while it is fetched;
  // otherwise fetching the second could cost the first its place in the cache.
  VYR_ASSIGNMENT_INFO* src_ai = other->m_mgr->m_asgn_info_mgr_impl.get_locked(other->m_info_id);
  VYR_ASSERT_TEXT(src_ai != nullptr, "src_ai != 0");
  VYR_ASSERT_TEXT(m_mgr, "m_mgr");
  VYR_ASSIGNMENT_INFO* ai = m_mgr->m_asgn_info_mgr_impl.get_locked(m_info_id);
  VYR_ASSERT_TEXT(ai != nullptr, "ai != 0");
  ai->set_flag(src_ai->get_flag());
  refresh_key_flags(ai);
  // Each get_locked above is matched by one unlock, made on the manager that gave the lock, and
  // only after the last use of either record.
  m_mgr->m_asgn_info_mgr_impl.unlock_slice(m_info_id.slice_number);
  other->m_mgr->m_asgn_info_mgr_impl.unlock_slice(other->m_info_id.slice_number);
}

// Takes the assignment out of every container it stands in and puts it back, under its new
// key, on every exit: arguments 4 and 5 are part of the key. An assignment made by a
// container without a section is found in it through its holder.
class VYR_ASSIGNMENT::REINSERT_SCOPE {
 public:
  explicit REINSERT_SCOPE(VYR_ASSIGNMENT* asgn) : m_asgn(asgn) {
    VYR_ASSERT_TEXT(asgn, "m_assignment");
    VYR_ASGN_CONTAINER* containers[kSlots] = {nullptr, nullptr, nullptr, nullptr};
    if (asgn->m_section) containers[0] = &asgn->m_section->container();
    // The holder is often the section's own container, and taking the assignment out of it twice
    // has to be avoided. With no section, slot 0 is null, so a holder that is set differs from it
    // and gets slot 1.
    if (asgn->m_holder != containers[0]) containers[1] = asgn->m_holder;
    if (asgn->m_attachment_pt) containers[2] = &asgn->m_attachment_pt->attached_container();
    if (asgn->m_application_pt) containers[3] = &asgn->m_application_pt->applied_container();
    // A constructor that throws gets no destructor call, so the containers already left have to be
    // joined again here before the error goes on.
    try {
      for (int i = 0; i < kSlots; ++i) {
        if (!containers[i]) continue;
        containers[i]->remove_assignment(asgn);
        // Noted only after the removal has succeeded, so reinsert() never adds the assignment to a
        // container it did not leave.
        m_removed[i] = containers[i];
      }
    } catch (...) {
      reinsert();
      throw;
    }
  }
  ~REINSERT_SCOPE() { reinsert(); }
  REINSERT_SCOPE(const REINSERT_SCOPE&) = delete;
  REINSERT_SCOPE& operator=(const REINSERT_SCOPE&) = delete;

 private:
  void reinsert() {
    // The key is renewed before the first insertion, because the containers place the assignment
    // by it. When the destructor runs, the record already holds the changed arguments.
    m_asgn->refresh_key(m_asgn->read_info());
    for (VYR_ASGN_CONTAINER*& c : m_removed) {
      if (c) c->insert_assignment(m_asgn);
      // Forgetting the container makes a second call harmless: it finds nothing left to insert
      // into.
      c = nullptr;
    }
  }
  static const int kSlots = 4;
  VYR_ASSIGNMENT* m_asgn;
  VYR_ASGN_CONTAINER* m_removed[kSlots] = {nullptr, nullptr, nullptr, nullptr};
};

bool VYR_ASSIGNMENT::add_argument(MRV_ARGUMENT_TYPE_ENUM argument, const char* text,
                                  VYR_ACTION_PT_INSTANCE*) {
  // The scope has to be opened before the record changes, so that the containers still find the
  // assignment under its old key. The result is worked out first, and the scope then puts the
  // assignment back on return. The three methods below work the same way.
  REINSERT_SCOPE scope(this);
  return info()->add_argument(argument, text);
}

bool VYR_ASSIGNMENT::remove_argument(MRV_ARGUMENT_TYPE_ENUM argument, const char* text,
                                     VYR_ACTION_PT_INSTANCE*) {
  REINSERT_SCOPE scope(this);
  return info()->remove_argument(argument, text);
}

void VYR_ASSIGNMENT::clear_arguments(VYR_ACTION_PT_INSTANCE*) {
  REINSERT_SCOPE scope(this);
  info()->clear_arguments();
}

void VYR_ASSIGNMENT::read_arguments_from_mrv(const MRV_ASSIGNMENT* record,
                                             VYR_ACTION_PT_INSTANCE*) {
  REINSERT_SCOPE scope(this);
  info()->read_arguments_from_mrv(record);
}

// ---------------------------------------------------------------------------------------
// Options

VYR_OPTION* VYR_ASSIGNMENT::create_option(VYR_OPTION_TARGET* source, VYR_OPTION_TARGET* target) {
  MRV_VARIABLE_TYPE_ENUM type = get_mrv_type();
  VYR_OPTION_FACTORY factory = VYR_OPTION::get_option_factory(type);
  // The factory is required even for parameter types, although the next step replaces theirs.
  VYR_ASSERT_TEXT(factory != nullptr, "factory != 0");
  // Parameters are read through their own class whatever their value type.
  if (type_is_parameter(type)) factory = VYR_PARAMETER::create_option;
  VYR_OPTION* option = factory(nullptr, this, target);
  VYR_ASSERT_TEXT(option != nullptr, "factory != 0");
  // The source is set before the option is inserted anywhere, so that both lists receive an option
  // that already knows its two ends.
  option->set_source(source);
  target->insert_option(option);
  // When source and target are the same object, the option is entered once only; detach_option
  // follows the same rule in reverse.
  if (source && source != target) source->insert_option(option);
  // From here on the assignment owns the option and deletes it in its destructor or in
  // destroy_option.
  m_generated_options.push_back(option);
  return option;
}

// Removes an option from its target and, when different, from its source.
void VYR_ASSIGNMENT::detach_option(VYR_OPTION* option) {
  VYR_OPTION_TARGET* target = option->get_target();
  VYR_OPTION_TARGET* source = option->get_source();
  if (target) target->remove_option(option);
  if (source && source != target) source->remove_option(option);
}

void VYR_ASSIGNMENT::destroy_option(VYR_OPTION_TARGET*, VYR_OPTION* const* position) {
  VYR_ASSERT_TEXT(position != nullptr, "pos");
  // The pointer is copied first because the position may lie in the very list that loses the entry
  // below. The target and source are not touched, so this form is for a caller who takes the
  // option out of them.
  VYR_OPTION* option = *position;
  VYR_ASSERT_TEXT(option != nullptr, "option != 0");
  clear_resolution_cache();
  m_generated_options.remove(option);
  delete option;
}

void VYR_ASSIGNMENT::destroy_option(VYR_OPTION* option) {
  // There are two modes: an option given is detached and deleted alone, while null starts the
  // sweep below over all generated options.
  if (option) {
    VYR_OPTION_TARGET* target = option->get_target();
    VYR_OPTION_TARGET* source = option->get_source();
    if (target) {
      clear_resolution_cache();
      target->remove_option(option);
    }
    if (source && source != target) {
      clear_resolution_cache();
      source->remove_option(option);
    }
    m_generated_options.remove(option);
    delete option;
    return;
  }
  // The sweep: options on instance names that were not visited go.
  std::vector<VYR_OPTION*, VYR_STL_ALLOCATOR<VYR_OPTION*>> aside;
  OPTION_LIST kept;
  for (VYR_OPTION* opt : m_generated_options) {
    VYR_OPTION_TARGET* target = opt->get_target();
    // Options without a target are kept, as are those on visited instance names or on targets of
    // another kind.
    if (!target || !is_unvisited_instance_name(target)) {
      kept.push_back(opt);
      continue;
    }
    detach_option(opt);
    aside.push_back(opt);
  }
  // With nothing set aside, m_generated_options is still complete and the copy in kept is simply
  // dropped.
  if (aside.empty()) return;
  // Cached resolution results may name the options set aside.
  clear_resolution_cache();
  // The list is exchanged before the deletions, so that while option destructors run the
  // assignment no longer names an option that is going.
  m_generated_options.swap(kept);
  for (size_t i = aside.size(); i-- > 0;) {
    VYR_ASSERT_TEXT(aside[i] != nullptr, "opt");
    delete aside[i];
  }
}

// ---------------------------------------------------------------------------------------
// Other operations

bool VYR_ASSIGNMENT::is_duplicate_of(VYR_ACTION_PT_INSTANCE*, const VYR_ASSIGNMENT* a,
                                     VYR_ACTION_PT_INSTANCE*, const VYR_ASSIGNMENT* b) {
  // Reading the second record could push the first out of the cache, so the first is pinned for
  // the whole comparison.
  PINNED_INFO ai(a);
  const VYR_ASSIGNMENT_INFO* bi = b->read_info();
  // The cheap tests come first, and building the target texts last. Values and arguments are not
  // compared, so two assignments that differ only in value count as duplicates.
  if (ai->get_mrv_type() != bi->get_mrv_type()) return false;
  if (type_is_parameter(ai->get_mrv_type()) && ai->compare_ai_parameter_str(bi, true) != 0)
    return false;
  if (gen_strcmp(ai->source_c_str(), bi->source_c_str()) != 0) return false;
  // Two buffers are needed because each call may return a reference to the string it was given.
  std::string at, bt;
  return ai->get_target_str(at, a->m_mgr) == bi->get_target_str(bt, b->m_mgr);
}

bool VYR_ASSIGNMENT::type_is_parameter(MRV_VARIABLE_TYPE_ENUM type) {
  // Parameter types are the plain one and a closed range of typed ones, with both ends included.
  return type == kPlainParameter || (type >= MRV_VARIABLE_TYPE_HDL_PARAM_FIRST_TYPED &&
                                     type <= MRV_VARIABLE_TYPE_HDL_PARAM_LAST_TYPED);
}

bool VYR_ASSIGNMENT::uses_absolute_hpath(MRV_VARIABLE_TYPE_ENUM type) {
  return type == MRV_VARIABLE_TYPE_PIN_SITE || type == MRV_VARIABLE_TYPE_TOP_DESIGN_UNIT;
}

void VYR_ASSIGNMENT::debug_dump(std::ostream& out) const {
  VYR_ASSERT_TEXT(m_mgr, "m_mgr");
  const VYR_ASSIGNMENT_INFO* ai = read_info();
  // One buffer serves every number and pointer, because each text goes into the stream before the
  // next one is formatted.
  char buf[64];
  std::string value, target;
  std::snprintf(buf, sizeof buf, "%p", static_cast<const void*>(this));
  out << buf << '\t' << get_name() << " = " << ai->get_value_str(value) << " type("
      << int(ai->get_mrv_type()) << " "
      << ") " << '\t' << "target(" << ai->get_target_str(target, m_mgr) << ")" << '\n';
  std::snprintf(buf, sizeof buf, "%p", static_cast<const void*>(m_attachment_pt));
  out << '\t' << "attachment _H(" << buf << ")";
  std::snprintf(buf, sizeof buf, "%p", static_cast<const void*>(m_application_pt));
  out << '\t' << "application _H(" << buf << ")";
  std::snprintf(buf, sizeof buf, "%x", unsigned(ai->get_flag()));
  out << '\t' << "flag(" << buf << ")" << '\n';
  std::snprintf(buf, sizeof buf, "%p", static_cast<const void*>(m_section));
  out << '\t' << "section(" << buf << ")\n";
  int index = 0;
  for (VYR_OPTION* option : m_generated_options) {
    out << '\t' << "op[" << index++ << "] ";
    option->debug_dump(out);
    out << "\n";
  }
  out << " ==================== \n";
}

VYR_ASSIGNMENT* VYR_ASSIGNMENT::clone(VYR_CLONE_TOOLKIT*) const {
  // Calling this is an error in every case. The error call must not return, since the line after
  // it promises the compiler that it is never reached.
  VYR_INTERNAL_ERROR("Obsolete function called.");
  __builtin_unreachable();
}

void VYR_ASSIGNMENT::init_search_key(VYR_ASGN_INFO_MGR* mgr) {
  VYR_ASSERT_TEXT(mgr, "mgr");
  // The probe is made by the default constructor, so it has no points and enters no container, yet
  // its record lives in the cache like any other. The key gets its content from reset_search_key
  // before a search.
  VYR_ASSIGNMENT* probe = new VYR_ASSIGNMENT();
  probe->m_mgr = mgr;
  probe->m_info_id = mgr->m_asgn_info_mgr_impl.insert(
      new VYR_ASSIGNMENT_INFO("tmp", MRV_VARIABLE_TYPE_NONE, "tmp", "tmp", nullptr, 0, mgr));
  mgr->m_tmp_search_key = probe;
}

void VYR_ASSIGNMENT::reset_search_key(const char* source, const char* target,
                                      MRV_VARIABLE_TYPE_ENUM type, const char* parameter,
                                      const char* value) {
  // A probe belongs to no point and no section; with null pointers here its destructor has nothing
  // to remove it from.
  m_attachment_pt = nullptr;
  m_application_pt = nullptr;
  m_section = nullptr;
  uint32_t flags = wildcard_flags(source, target);
  // The same mapping as in the constructors, so a search for a parameter named after an allowed
  // variable looks for the type under which such an assignment was stored.
  map_parameter_name(&type, &parameter);
  VYR_ASSIGNMENT_INFO* ai = info();
  // Each manager has one probe, and each call overwrites it, so the result of one search setup
  // must be used before the next begins.
  ai->reset(source, target, type, parameter, value, flags, m_mgr);
  refresh_key(ai);
}

// ---------------------------------------------------------------------------------------
// Record manager

VYR_ASGN_INFO_MGR::VYR_ASGN_INFO_MGR() : m_asgn_info_mgr_impl("db/asgn", 1024) {
  // The probe's record goes into the cache, which the initializer above has already built.
  VYR_ASSIGNMENT::init_search_key(this);
}

// Makes no search key, because the read supplies it; mgr_records fails a manager that ends up
// without one.
VYR_ASGN_INFO_MGR::VYR_ASGN_INFO_MGR(FOR_READ_TAG) : m_asgn_info_mgr_impl("db/asgn", 1024) {}

VYR_ASGN_INFO_MGR::~VYR_ASGN_INFO_MGR() {
  if (vlt_discarding()) {  // a failed read: its key and cache need not be whole
    delete m_tmp_search_key;
    return;
  }
  VYR_ASSERT_TEXT(m_tmp_search_key != nullptr, "m_tmp_search_key != 0");
  VYR_ASSIGNMENT_INFO* ai = m_asgn_info_mgr_impl.get(m_tmp_search_key->m_info_id);
  // The probe's path is emptied while the string table still exists; the table is cleared only
  // after the probe is gone.
  if (ai) ai->target_path().set_hpath_str(this, "");
  m_asgn_info_mgr_impl.erase(m_tmp_search_key->m_info_id);
  // With the id set to none, the probe's destructor skips its own erase and does not remove the
  // record a second time.
  m_tmp_search_key->m_info_id = ZRK_OC_ID();
  delete m_tmp_search_key;
  m_tmp_search_key = nullptr;
  m_strings.clear();
  // The cache goes last, with the records still in it.
}

VYR_ASGN_INFO_MGR* vyr_get_asgn_info_mgr() {
  return VYR_ASGN_INFO_UTIL::get_current_asgn_info_mgr();
}

// ---------------------------------------------------------------------------------------
// Checks after a read

namespace {

typedef VYR_READ_CHECKS C;

void asgn_own(VYR_ASSIGNMENT* asgn, C& checks) {
  VYR_ASGN_INFO_MGR* mgr = asgn->get_mgr();
  if (!mgr) C::fail("assignment without a record manager");
  ZRK_OC_ID id = asgn->get_info_id();
  // The record must be found before it is claimed, so that only a slot that really holds one is
  // counted as taken.
  if (!mgr->cache().find_resident(id)) C::fail("assignment record missing");
  // Slice number and offset are packed into one number for the claim: slice 2 with offset 5 gives
  // 131077. Two assignments that name the same record claim the same number, which is the error
  // reported here.
  checks.claim(mgr, (uint32_t(id.slice_number) << 16) | id.slice_offset,
               "assignment record shared");
  C::check_entries(asgn->begin_generated_option(), asgn->end_generated_option(),
                   "null generated option", "generated option listed twice");
}

void asgn_links(VYR_ASSIGNMENT* asgn, C& checks) {
  // Only the links that are set are counted, one for each object at the other end; an assignment
  // without a section or points adds nothing.
  if (asgn->get_section()) ++checks.count(asgn->get_section(), C::SECTION_OF_ASGN);
  if (asgn->get_attachment_pt()) ++checks.count(asgn->get_attachment_pt(), C::ATTACHMENT_OF_ASGN);
  if (asgn->get_application_pt())
    ++checks.count(asgn->get_application_pt(), C::APPLICATION_OF_ASGN);
}

void asgn_options(VYR_ASSIGNMENT* asgn, C& checks) {
  for (auto it = asgn->begin_generated_option(); it != asgn->end_generated_option(); ++it)
    if ((*it)->get_assignment() != asgn) C::fail("option of another assignment");
  // Compares the number of options in the list with the number counted as naming this assignment,
  // so an option that names it but is not listed is noticed too.
  checks.held_total(C::ASGN_OF_OPTION, asgn->generated_option_count(),
                    "option missing from its assignment");
}

void mgr_records(VYR_ASGN_INFO_MGR* mgr, C&) {
  if (!mgr->search_key() || mgr->search_key()->get_mgr() != mgr)
    C::fail("search key of another manager");
  const VYR_ASGN_INFO_STR_TBL& strings = mgr->strings();
  // One counter for each string id, to be held against the table's own counts once all records
  // have been seen.
  std::vector<uint32_t> references(strings.vector_size(), 0);
  VYR_ASGN_INFO_MGR::CACHE& cache = mgr->cache();
  for (uint32_t n = 0; n < cache.slice_count(); ++n) {
    uint16_t size = cache.slice(static_cast<uint16_t>(n)).m_size;
    for (uint16_t i = 0; i < size; ++i) {
      const VYR_ASSIGNMENT_INFO* record =
          cache.find_resident(ZRK_OC_ID(static_cast<uint16_t>(n), i));
      // Slots without a record are skipped; a slice may have gaps.
      if (!record) continue;
      // NONE is the lowest type accepted, and the upper bound itself is already out of range.
      if (record->get_mrv_type() < MRV_VARIABLE_TYPE_NONE ||
          record->get_mrv_type() >= MRV_VARIABLE_TYPE_MRV_MRV_LAST_VARIABLE)
        C::fail("record of an unknown variable type");
      const VYR_ASSIGNMENT_INFO_HPATH& path = record->target_path();
      // A path without a manager passes, as an empty target leaves it unset; one that has a
      // manager must have this one.
      if (path.get_mgr() && path.get_mgr() != mgr) C::fail("record of another manager");
      for (int32_t id : {path.get_parent_id(), path.get_unit_name_id()}) {
        // Id 0 means no string. A record that names the same string as both parent and unit counts
        // it twice.
        if (id == 0) continue;
        // The string is looked up before its counter is raised, so an id missing from the table
        // fails before it is used as an index.
        if (!strings.get_entry(id)) C::fail("record names a missing string");
        ++references[static_cast<size_t>(id)];
      }
    }
  }
  // The table may count more references than the records account for, but never fewer. A string
  // named by three records passes with a count of 3 or 4 and fails with 2, since it could then be
  // given up while a record still names it.
  for (size_t id = 1; id < references.size(); ++id)
    if (references[id] &&
        static_cast<uint32_t>(strings.get_entry(static_cast<int32_t>(id))->m_ref_count) <
            references[id])
      C::fail("string with more references than its count");
}

}  // namespace

// An assignment has a manager and a record of its own in the manager's cache; its generated
// options are listed once and name it; it is counted in its section and its points.
void vyr_check_read(VLT_BASE_SEGMENT& s, VYR_ASSIGNMENT* asgn) {
  C& checks = C::of(s);
  checks.add<VYR_ASSIGNMENT, asgn_own>(C::OWN, asgn);
  checks.add<VYR_ASSIGNMENT, asgn_links>(C::LINKS, asgn);
  checks.add<VYR_ASSIGNMENT, asgn_options>(C::COUNTS, asgn);
}

// The manager's search key is its own; its records are of known variable types, belong to
// it, and name only strings of its table, each with at least as many references as records
// name it.
void vyr_check_read(VLT_BASE_SEGMENT& s, VYR_ASGN_INFO_MGR* mgr) {
  C::of(s).add<VYR_ASGN_INFO_MGR, mgr_records>(C::COUNTS, mgr);
}
