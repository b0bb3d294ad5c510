// Synthesized names: their text, numbering, members and clones, and the statics that find
// and create them.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "pyr_basics/pyr_basics.h"
#include "pyr_notes/pyr_msgs.h"
#include "pyr_settings/pyr_settings.h"
#include "vyr_assert.h"
#include "vyr_iname_map_sys.h"
#include "vyr_inst_name_impl.h"
#include "vyr_inst_name_sys.h"
#include "vyr_inst_schema_sys.h"
#include "vyr_msgs_sys.h"
#include "vyr_name_service_sys.h"

namespace {

// Builds and looks up names derived from an original name, whose schema text is the original's own
// text, a separator and a suffix. The static creators work out a key, search the children of the
// original's parent, and construct, register and insert a new name when nothing fits. A derived
// name stores only the id of its original and of its own schema, so parent, counter, path and
// members are reached through the original at each call. The numbering counter lives in the
// original and is shared by the names derived from it. Schemas are pinned while their text is in
// use and unpinned before the call returns.
const char* const kNotOwner = "Error accessing data member.  Not data member owner";
const char* const kNoSynFrom = "syn_from != 0";
const char* const kUnpinOriginal = "service->unlock(original_iname->get_ischema_id())";
const char* const kPinOriginal =
    "service->get_instance_schema(original_iname->get_ischema_id(), true) != 0";

// Cleared and set by the common initialisation; the other bits keep the copied word.
const uint32_t kClearedFlags = 0xF00A277Fu;
const uint32_t kSetFlags = VYR_INSTANCE_NAME_FLAG::COMB | VYR_INSTANCE_NAME_FLAG::BURIED |
                           VYR_INSTANCE_NAME_FLAG::COMPILER_GENERATED;
// Cleared on every name the finding statics hand out.
const uint32_t kResultCleared = VYR_INSTANCE_NAME_FLAG::VISITED | VYR_INSTANCE_NAME_FLAG::DESTROY |
                                VYR_INSTANCE_NAME_FLAG::GROUP |
                                VYR_INSTANCE_NAME_FLAG::ACTION_POINT_ROOT;

// The setting is read once, on the first call, so a later change has no effect on the names built
// by this process. That keeps the numbered key format the same between creation and lookup.
bool show_syn_info() {
  static const bool on = cfg_is_on("vyr_show_syn_info", false);
  return on;
}

// Keeps only the low 32 bits on a 64-bit platform, to suit the 0x%x in the debug message; the
// result must not be turned back into a pointer.
unsigned address_of(const void* p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }

// Accepts null because the constructors call it in their base initialiser, which runs before
// original_of() in the body can stop on a null name.
VYR_NAME_SERVICE* service_of(const VYR_INSTANCE_NAME* name) {
  return name ? name->get_name_service() : nullptr;
}

// Takes any name, plain or synthesized, to the name at the root of its derivation. A null argument
// and a name without an original both stop at the same assertion, so callers use the result
// unchecked.
VYR_INSTANCE_NAME* original_of(const VYR_INSTANCE_NAME* from) {
  VYR_INSTANCE_NAME* original = from ? from->get_original_iname() : nullptr;
  VYR_ASSERT_TEXT(original != 0, "original_iname != 0");
  return original;
}

// The schema's own text (empty when it has none).
const char* own_text(const VYR_INSTANCE_SCHEMA* schema) {
  return schema ? schema->schema_name()->c_str() : "";
}

// The key stem of names synthesized from the original: its schema identifier as lookups
// read it (entity part and all).
std::string& append_key_stem(const VYR_INSTANCE_NAME* original, std::string* key) {
  // Without a schema the key is left as it was. The stem can differ from own_text(), which is why
  // keys for searching and texts for new schemas are put together separately.
  const VYR_INSTANCE_SCHEMA* schema = original->get_schema();
  if (schema) schema->append_identifier(key);
  return *key;
}

// A schema pinned in its store for one step; a pin still held when the step stops by an
// internal error is given up on the way out.
class SCHEMA_PIN {
 public:
  // A null service or an unknown id gives an empty pin: get() returns null, and neither release()
  // nor the destructor unlocks anything.
  SCHEMA_PIN(VYR_NAME_SERVICE* service, ZRK_OC_ID id)
      : m_service(service),
        m_id(id),
        m_schema(service ? service->get_instance_schema(id, true) : nullptr) {}
  ~SCHEMA_PIN() {
    if (m_schema) m_service->unlock(m_id);
  }

  // The original's schema, which a creation must have.
  SCHEMA_PIN(const VYR_INSTANCE_NAME* original, const char* missing)
      : SCHEMA_PIN(original->get_name_service(), original->get_ischema_id()) {
    // The delegated constructor has already finished here, so the destructor runs if this
    // assertion throws; with m_schema null it has nothing to unlock.
    VYR_ASSERT_TEXT(m_schema, missing);
  }
  // A copy would unlock the same id a second time, so copying is ruled out.
  SCHEMA_PIN(const SCHEMA_PIN&) = delete;
  SCHEMA_PIN& operator=(const SCHEMA_PIN&) = delete;

  VYR_INSTANCE_SCHEMA* get() const { return m_schema; }
  // The full text of a synthesized schema: this schema's own text, then the suffix from '~'.
  std::string full_text(std::string_view suffix) const {
    // Own text "a" and suffix "~x" give "a~x". The result is a separate string and stays valid
    // after the pin is released.
    return std::string(own_text(m_schema)).append(suffix);
  }
  void release(const char* failure) {
    if (!m_schema) return;
    // Cleared before the unlock is checked, so that a failed unlock which throws does not lead the
    // destructor to unlock again.
    m_schema = nullptr;
    // The unlock happens inside the assertion's condition, so the macro has to evaluate its
    // argument in every build or the pin would stay held.
    VYR_ASSERT_TEXT(m_service->unlock(m_id), failure);
  }

 private:
  VYR_NAME_SERVICE* m_service;
  ZRK_OC_ID m_id;
  VYR_INSTANCE_SCHEMA* m_schema;
};

// The text as seen from the original: a synthesized from puts its own suffix directly before
// it.
std::string prefixed(const VYR_INSTANCE_NAME* from, const std::string& text) {
  // A plain name adds nothing. For a from named "a~x" and the text "y" the result is "xy", so the
  // new name becomes "a~xy" below the original "a" and derivations never nest.
  if (from->get_iname_type() != INAME_SYNTHESIZED) return text;
  std::string result;
  from->append_synthesized_text(&result);
  return result.append(text);
}

void clear_result_flags(VYR_INSTANCE_NAME* name) {
  VYR_INSTANCE_NAME_FLAG flags = name->get_flag();
  flags.clear_flag(kResultCleared);
  name->set_flag(flags);
}

// Registers a new name and hangs it below its parent.
VYR_INSTANCE_NAME* adopt(VYR_INSTANCE_NAME* name, const char* register_failure,
                         const char* insert_failure) {
  // Registration and insertion are both done inside assertion conditions, which therefore must be
  // evaluated. Registration comes first, so the parent receives a name its service already knows.
  VYR_ASSERT_TEXT(name->get_name_service()->register_instance_name(name, 0) != 0, register_failure);
  VYR_INSTANCE_NAME* parent = name->get_parent();
  // A name whose original has no parent is registered and returned without being a child of
  // anything, so no later search through children can find it.
  if (parent) VYR_ASSERT_TEXT(parent->insert_child(name), insert_failure);
  return name;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Construction

VYR_SYN_INSTANCE_NAME::VYR_SYN_INSTANCE_NAME(VYR_INSTANCE_NAME* from, std::string* tmp_buffer)
    : VYR_INSTANCE_NAME(service_of(from)) {
  // This form makes a purely numbered name: with own text "a" and a count of 5 it becomes "a~5"
  // with m_id 5. It does not check whether that text is taken.
  VYR_ASSERT_TEXT(tmp_buffer != 0, "tmp_buffer != 0");
  VYR_INSTANCE_NAME* original = original_of(from);
  // Flags come from the name passed in, which may itself be synthesized, while the number and the
  // schema text come from the original.
  m_flag = from->get_flag();
  // The count has to be read before get_next_synthesized_id() moves it on; the other way round,
  // the number in the text would skip one.
  m_id = original->get_m_count_synthesized_from();
  original->get_next_synthesized_id();
  tmp_buffer->assign(own_text(original->get_schema()));
  tmp_buffer->append(1, get_syn_separator()).append(std::to_string(m_id));
  init(original, *tmp_buffer);
}

VYR_SYN_INSTANCE_NAME::VYR_SYN_INSTANCE_NAME(VYR_INSTANCE_NAME* from, const std::string&,
                                             const std::string& full_text, bool numbered)
    : VYR_INSTANCE_NAME(service_of(from)) {
  VYR_INSTANCE_NAME* original = original_of(from);
  m_flag = from->get_flag();
  // The value -1 marks a name that took no number from the counter, even if its suffix happens to
  // end in digits.
  m_id = -1;
  // The caller has already put the current count into full_text, so nothing may move the counter
  // between building that text and this read, or m_id and the text would disagree.
  if (numbered) {
    m_id = original->get_m_count_synthesized_from();
    original->get_next_synthesized_id();
  }
  init(original, full_text);
}

VYR_SYN_INSTANCE_NAME::VYR_SYN_INSTANCE_NAME(VYR_INSTANCE_NAME* from, const std::string&, int id,
                                             const std::string& full_text)
    : VYR_INSTANCE_NAME(service_of(from)) {
  VYR_INSTANCE_NAME* original = original_of(from);
  m_flag = from->get_flag();
  // The caller's number is used as given and the original's counter stays where it is.
  m_id = id;
  init(original, full_text);
}

// The synthesized schema holds the original schema's own text followed by '~' and the
// suffix, so that lookups by the name's key find it and the suffix is what follows the
// original's text.
void VYR_SYN_INSTANCE_NAME::init(VYR_INSTANCE_NAME* original, const std::string& full_text) {
  // The link goes to the original and not to the name passed to the constructor, which keeps each
  // derivation one step deep. Later calls such as append_synthesized_text() depend on it.
  set_m_syn_from(original);
  VYR_INSTANCE_SCHEMA* schema = original->get_schema();
  VYR_ASSERT(schema != 0);
  set_m_schema(schema->create_syn_ischema(nullptr, full_text));
  // Clearing comes before setting, so a bit present in both masks ends up set.
  m_flag.m_flag = (m_flag.m_flag & ~kClearedFlags) | kSetFlags;
  post_base_constructor_init();
}

// A failed read frees the name with its reader: its links are not followed then.
VYR_SYN_INSTANCE_NAME::~VYR_SYN_INSTANCE_NAME() {
  VYR_INSTANCE_NAME* from = vlt_discarding() ? nullptr : vyr_iname_of_id(this, m_syn_from_id);
  VYR_INSTANCE_NAME* parent = from ? from->get_parent() : nullptr;
  // No parent link is stored, so the parent is found through the original. It has to drop this
  // child now, or its map would keep an entry for a destroyed name.
  if (parent) parent->remove_child(this);
  m_syn_from_id = 0;
}

// ---------------------------------------------------------------------------------------
// Own fields and links

bool VYR_SYN_INSTANCE_NAME::set_flag(VYR_INSTANCE_NAME_FLAG flag) {
  m_flag = flag;
  return true;
}

// The link is an id resolved at each call, so the result can be null when the id leads to no name;
// callers either test it or assert.
VYR_INSTANCE_NAME* VYR_SYN_INSTANCE_NAME::get_m_syn_from() const {
  return vyr_iname_of_id(this, m_syn_from_id);
}

void VYR_SYN_INSTANCE_NAME::set_m_syn_from(VYR_INSTANCE_NAME* from) {
  VYR_ASSERT_TEXT(from, "from");
  m_syn_from_id = from->get_name_id();
}

VYR_INSTANCE_NAME* VYR_SYN_INSTANCE_NAME::get_synthesized_from() const { return get_m_syn_from(); }

// A synthesized name is a sibling of its original, not its child: both hang below the same parent.
VYR_INSTANCE_NAME* VYR_SYN_INSTANCE_NAME::get_m_parent() const {
  VYR_INSTANCE_NAME* from = get_m_syn_from();
  return from ? from->get_parent() : nullptr;
}

// Forwarded to the original, so names derived from one original draw on a single sequence and do
// not each start at zero.
int VYR_SYN_INSTANCE_NAME::get_m_count_synthesized_from() const {
  VYR_INSTANCE_NAME* from = get_m_syn_from();
  VYR_ASSERT_TEXT(from, kNoSynFrom);
  return from->get_m_count_synthesized_from();
}

int VYR_SYN_INSTANCE_NAME::get_next_synthesized_id() {
  VYR_INSTANCE_NAME* from = get_m_syn_from();
  VYR_ASSERT_TEXT(from, kNoSynFrom);
  return from->get_next_synthesized_id();
}

VYR_INSTANCE_NAME* VYR_SYN_INSTANCE_NAME::get_original_iname() const {
  VYR_INSTANCE_NAME* from = get_m_syn_from();
  VYR_ASSERT_TEXT(from, "get_m_syn_from() != 0");
  return from->get_original_iname();
}

void VYR_SYN_INSTANCE_NAME::set_synthesized_from(VYR_INSTANCE_NAME* from, bool id_changed) {
  VYR_ASSERT_TEXT(id_changed == false, "id_changed == false");
  // A synthesized argument is replaced by its original, which keeps links one step deep. Null is
  // passed on and stops at the assertion in set_m_syn_from().
  set_m_syn_from(from ? from->get_original_iname() : nullptr);
}

const VYR_INSTANCE_SCHEMA* VYR_SYN_INSTANCE_NAME::get_schema() const {
  VYR_NAME_SERVICE* service = get_name_service();
  // Passing false asks for the schema without a pin, so there is no unlock to pair with it. Code
  // that needs the text to stay put takes a SCHEMA_PIN instead.
  return service ? service->get_instance_schema(m_ischema_id, false) : nullptr;
}

VYR_INSTANCE_SCHEMA* VYR_SYN_INSTANCE_NAME::get_schema() {
  VYR_NAME_SERVICE* service = get_name_service();
  return service ? service->get_instance_schema(m_ischema_id, false) : nullptr;
}

void VYR_SYN_INSTANCE_NAME::set_m_schema(VYR_INSTANCE_SCHEMA* schema) {
  m_ischema_id = schema ? schema->get_ischema_id() : ZRK_OC_ID();
}

// The value is written only when the result is true; for other members the caller's variable keeps
// its old content.
bool VYR_SYN_INSTANCE_NAME::get_uint_data(VYR_INAME_UINT_DATA_MEMBER which, uint32_t* value) const {
  switch (which) {
    case UINT_SYN_FROM_ID: *value = m_syn_from_id; return true;
    case UINT_NAME_ID: *value = m_name_id; return true;
    default: return false;
  }
}

bool VYR_SYN_INSTANCE_NAME::set_uint_data(VYR_INAME_UINT_DATA_MEMBER which, uint32_t value) {
  switch (which) {
    // The raw id is stored unchecked, unlike in set_m_syn_from(), so the caller must supply one
    // that resolves to an original.
    case UINT_SYN_FROM_ID: m_syn_from_id = value; return true;
    case UINT_NAME_ID: m_name_id = value; return true;
    default: return false;
  }
}

void VYR_SYN_INSTANCE_NAME::keep_obsv_name() {
  // A name already marked VISITED ends the walk here, so parents and originals shared by many
  // names need not be walked again for each of them.
  if (m_flag.test_flag(VYR_INSTANCE_NAME_FLAG::VISITED)) return;
  VYR_INSTANCE_NAME::keep_obsv_name();
  VYR_INSTANCE_NAME* parent = get_m_parent();
  if (parent) parent->keep_obsv_name();
  VYR_INSTANCE_NAME* from = get_m_syn_from();
  if (from) from->keep_obsv_name();
}

void VYR_SYN_INSTANCE_NAME::set_m_children(VYR_MAP_OF_INSTANCE_NAME* children) {
  // A synthesized name owns no map of children. Null is accepted because it asks for nothing to be
  // stored.
  if (children) VYR_INTERNAL_ERROR(kNotOwner);
}

void VYR_SYN_INSTANCE_NAME::set_m_count_synthesized_from(int) {
  vyr_debug_msg("Illegal call to set_m_count_synthesized_from: 0x%x %s.", address_of(this),
                vyr_iname_short_text(this).c_str());
  VYR_INTERNAL_ERROR(kNotOwner);
}

// ---------------------------------------------------------------------------------------
// Text

std::string& VYR_SYN_INSTANCE_NAME::append_synthesized_text(std::string* text) const {
  // Appends the suffix without its separator: with the original's text "a" and this name's text
  // "a~x1", the text gains "x1". What the string held before is kept.
  VYR_INSTANCE_NAME* from = get_m_syn_from();
  VYR_ASSERT_TEXT(from, kNoSynFrom);
  VYR_NAME_SERVICE* service = get_name_service();
  // Both schemas stay pinned because the pointers below lead straight into their texts and are
  // read until the append is done.
  SCHEMA_PIN from_schema(service, from->get_ischema_id());
  SCHEMA_PIN own_schema(service, get_ischema_id());
  const char* from_str = own_text(from_schema.get());
  const char* this_str = own_text(own_schema.get());
  size_t syn_from_len = std::strlen(from_str);
  size_t this_len = std::strlen(this_str);
  // Only the lengths are compared, not the shared beginning. The suffix is cut at the length of
  // the original's text, so that text must still be the one this schema was built from.
  VYR_ASSERT_TEXT(syn_from_len < this_len, "syn_from_len < this_len");
  const char* syn_str = this_str + syn_from_len;
  size_t syn_len = this_len - syn_from_len;
  // The literal here has to agree with get_syn_separator(), which the creators use when they build
  // the text.
  VYR_ASSERT_TEXT(syn_len > 0 && *syn_str == '~', "syn_len > 0 && *syn_str== '~'");
  text->append(syn_str + 1, syn_len - 1);
  from_schema.release("service->unlock(syn_from->get_ischema_id())");
  own_schema.release("service->unlock(this->get_ischema_id())");
  return *text;
}

std::string& VYR_SYN_INSTANCE_NAME::get_synthesized_id(std::string* text) const {
  text->clear();
  return append_synthesized_id(text);
}

std::string& VYR_SYN_INSTANCE_NAME::append_synthesized_id(std::string* text) const {
  text->append(1, get_syn_separator());
  return append_synthesized_text(text);
}

std::string& VYR_SYN_INSTANCE_NAME::get_hierarchy_path(std::string* path) const {
  return get_synthesized_name(path);
}

std::string& VYR_SYN_INSTANCE_NAME::get_synthesized_name(std::string* text) const {
  VYR_INSTANCE_NAME* from = get_m_syn_from();
  VYR_ASSERT_TEXT(from, kNoSynFrom);
  // The original's path replaces the content of text, then separator and suffix follow, so an
  // original path "top" with suffix "x" reads "top~x".
  from->get_hierarchy_path(text);
  return append_synthesized_id(text);
}

std::string& VYR_SYN_INSTANCE_NAME::get_identifier(std::string* text) const {
  VYR_INSTANCE_NAME* from = get_m_syn_from();
  VYR_ASSERT_TEXT(from, kNoSynFrom);
  from->get_identifier(text);
  return append_synthesized_id(text);
}

MSG_LOCATION_SCHEMA* VYR_SYN_INSTANCE_NAME::get_location() const {
  VYR_INSTANCE_NAME* from = get_m_syn_from();
  VYR_ASSERT_TEXT(from, kNoSynFrom);
  // A location set on this name's own schema wins; otherwise the original's is reported.
  // member_of() relies on this fallback when it compares locations.
  const VYR_INSTANCE_SCHEMA* schema = get_schema();
  MSG_LOCATION_SCHEMA* location = schema ? schema->get_location() : nullptr;
  return location ? location : from->get_location();
}

// ---------------------------------------------------------------------------------------
// Members

VYR_INSTANCE_NAME* VYR_SYN_INSTANCE_NAME::find_member(int, std::string*) const {
  // Lookup by index goes through get_member(), which asks the original, since this name has no
  // members of its own.
  VYR_INTERNAL_ERROR("Illegal function called: VYR_SYN_INSTANCE_NAME::find_member().");
}

namespace {

// The synthesized name of the bus member with the same suffix as the whole bus's. With
// copy_location, the member's schema takes a copy of the bus's location when the member's
// location differs from it in value (an equal one is kept, so repeated calls make none).
VYR_INSTANCE_NAME* member_of(const VYR_SYN_INSTANCE_NAME* self, VYR_INSTANCE_NAME* bus_member,
                             bool copy_location) {
  VYR_ASSERT_TEXT(bus_member != 0, "bus_member != 0");
  std::string suffix;
  self->append_synthesized_text(&suffix);
  // The suffix is passed as plain text even when it came from a counter. A bus "b~5" gives a
  // member "m" the name "m~5" with m_id -1, and the member's own counter does not move.
  VYR_INSTANCE_NAME* result =
      VYR_SYN_INSTANCE_NAME::create_or_reuse_synthesized_name(bus_member, suffix, false);
  MSG_LOCATION_SCHEMA* own = copy_location ? self->get_location() : nullptr;
  if (!own) return result;
  // This may be the location of the member's original, as get_location() falls back to it. The
  // copy below goes to the synthesized schema, so the original member keeps its own location.
  MSG_LOCATION_SCHEMA* theirs = result->get_location();
  if (theirs == own || (theirs && *theirs == *own)) return result;
  VYR_INSTANCE_SCHEMA* schema = result->get_schema();
  if (schema) schema->set_location(own->clone());
  return result;
}

}  // namespace

VYR_INSTANCE_NAME* VYR_SYN_INSTANCE_NAME::get_member(int index) {
  return member_of(this, get_original_iname()->get_member(index), true);
}

VYR_INSTANCE_NAME* VYR_SYN_INSTANCE_NAME::create_member(int index, VYR_INSTANCE_NAME_FLAG flags) {
  return member_of(this, get_original_iname()->create_member(index, flags), true);
}

VYR_INSTANCE_NAME* VYR_SYN_INSTANCE_NAME::create_member(int index) {
  // Unlike the overload with flags, this one expects the original's member to exist already, and
  // it leaves the location alone.
  return member_of(this, get_original_iname()->get_member(index), false);
}

// ---------------------------------------------------------------------------------------
// Cloning

VYR_INSTANCE_NAME* VYR_SYN_INSTANCE_NAME::clone_default_name(MEM_SEGMENT*) const {
  VYR_NAME_SERVICE* service = get_name_service();
  // The new name is registered but gets no original, schema or number here; the caller has to
  // supply them before using calls that assert an original.
  VYR_SYN_INSTANCE_NAME* name = new VYR_SYN_INSTANCE_NAME(service);
  VYR_ASSERT_TEXT(service->register_instance_name(name) != 0,
                  "service->register_instance_name(iname) != 0");
  return name;
}

VYR_INSTANCE_NAME* VYR_SYN_INSTANCE_NAME::simple_clone(MEM_SEGMENT*) const {
  VYR_NAME_SERVICE* service = get_name_service();
  VYR_SYN_INSTANCE_NAME* copy = new VYR_SYN_INSTANCE_NAME(service);
  VYR_ASSERT_TEXT(service->register_instance_name(copy) != 0,
                  "service->register_instance_name(syn_iname) != 0");
  // This copy receives the number but not the link to the original, which clone() adds afterwards.
  simple_init_clone(copy);
  copy->m_id = m_id;
  return copy;
}

VYR_INSTANCE_NAME* VYR_SYN_INSTANCE_NAME::clone(MEM_SEGMENT* segment) const {
  // The cast relies on simple_clone() creating an object of this class.
  VYR_SYN_INSTANCE_NAME* copy = static_cast<VYR_SYN_INSTANCE_NAME*>(simple_clone(segment));
  copy->m_syn_from_id = m_syn_from_id;
  VYR_INSTANCE_NAME::copy_to(copy);
  return copy;
}

// ---------------------------------------------------------------------------------------
// Finding and creating

VYR_INSTANCE_NAME* VYR_SYN_INSTANCE_NAME::find_synthesized_name(VYR_INSTANCE_NAME* from,
                                                                const std::string& text,
                                                                std::string* buffer,
                                                                bool numbered) {
  VYR_INSTANCE_NAME* original = original_of(from);
  int count = original->get_m_count_synthesized_from();
  VYR_INSTANCE_NAME* parent = from->get_parent();
  // The buffer is filled before any search and stays valid when null is returned, because
  // create_or_reuse_synthesized_name() builds the new schema's text from it.
  buffer->assign(1, get_syn_separator());
  if (!numbered) {
    buffer->append(text);
  } else {
    // With a count of 5 and the text "x", the suffix is "~5" normally and "~x_5" when the setting
    // is on. In the normal case the text plays no part in a numbered search.
    if (show_syn_info()) buffer->append(text).append("_");
    buffer->append(std::to_string(count));
  }
  if (!parent) return nullptr;
  std::string key;
  // The search uses the original's stem even when from is synthesized, since derived names are
  // stored under the original's text.
  append_key_stem(original, &key).append(*buffer);
  return parent->find_in_children(std::string_view(key));
}

VYR_INSTANCE_NAME* VYR_SYN_INSTANCE_NAME::create_synthesized_name(VYR_INSTANCE_NAME* from,
                                                                  const std::string& text,
                                                                  bool numbered, bool do_search) {
  // Chooses the way of creation. With do_search an existing name may be returned. Without it the
  // name must be numbered: a non-empty text goes to create_unique_synthesized_name(), and an empty
  // one takes the next count with no search.
  if (text.empty() && !numbered)
    VYR_INTERNAL_ERROR("Invalid arguments to create_synthesized_name()");
  if (do_search) return create_or_reuse_synthesized_name(from, text, numbered);
  if (!numbered) VYR_INTERNAL_ERROR("Use do_search=true to create name of type src~<append_str>");
  if (!text.empty()) return create_unique_synthesized_name(from, text);
  std::string buffer;
  return adopt(new VYR_SYN_INSTANCE_NAME(from, &buffer),
               "res->get_name_service()->register_instance_name(res) != 0",
               "res->get_parent()->insert_child(res)");
}

VYR_INSTANCE_NAME* VYR_SYN_INSTANCE_NAME::create_or_reuse_synthesized_name(VYR_INSTANCE_NAME* from,
                                                                           const std::string& text,
                                                                           bool numbered) {
  VYR_INSTANCE_NAME* original = original_of(from);
  SCHEMA_PIN pin(original, kPinOriginal);
  // Only an unnumbered name carries on the suffix of a synthesized from; a numbered one is told
  // apart by its count.
  const std::string key_text = numbered ? text : prefixed(from, text);
  std::string buffer;
  VYR_INSTANCE_NAME* result = find_synthesized_name(from, key_text, &buffer, numbered);
  if (numbered) {
    // Names the compiler found itself keep their number: the next free one is taken.
    while (result && (result->get_flag().m_flag & VYR_INSTANCE_NAME_FLAG::COMPILER_DISCOVERED)) {
      // Each round moves the count on, which is what ends the loop. If "a~5" is such a name and
      // "a~6" is free, the count goes from 5 to 6 and the search comes back empty.
      original->get_next_synthesized_id();
      result = find_synthesized_name(from, key_text, &buffer, true);
    }
    // A reused name uses up its number here, while a new one does so in the constructor. Either
    // way the next numbered request starts one higher.
    if (result) original->get_next_synthesized_id();
  }
  if (!result) {
    // The buffer still holds the suffix of the last failed search, and the constructor reads that
    // same count, so text and m_id match.
    result = adopt(new VYR_SYN_INSTANCE_NAME(from, key_text, pin.full_text(buffer), numbered),
                   "res->get_name_service()->register_instance_name(res) != 0",
                   "res->get_parent()->insert_child(res)");
  }
  clear_result_flags(result);
  pin.release(kUnpinOriginal);
  return result;
}

namespace {

// The counter text of a key that follows the stem: decimal digits as a counter prints them
// (no leading zero), below 2^32.
bool counter_of(const char* text, uint32_t* counter) {
  // Empty text fails the first test, since its terminator is below '0'. "0" and "10" pass, while
  // "01" is refused because no counter prints it.
  if (*text < '0' || *text > '9' || (text[0] == '0' && text[1] != 0)) return false;
  uint64_t value = 0;
  for (; *text; ++text) {
    if (*text < '0' || *text > '9') return false;
    value = value * 10 + uint64_t(*text - '0');
    // Checking after each digit keeps the value within 32 bits before the next multiplication, so
    // the 64-bit arithmetic cannot overflow, however long the text is.
    if (value > UINT32_MAX) return false;
  }
  *counter = uint32_t(value);
  return true;
}

// The first counter whose text after the stem of `key` names no child of the parent, where
// `first` is the child of the stem itself. Children are kept in the order of their keys, so
// every key that starts with the stem follows `first` directly: one walk from there finds
// the counters taken, as looking each one up in turn would.
uint32_t first_free_counter(const VYR_INSTANCE_NAME* parent, const VYR_INSTANCE_NAME* first,
                            const std::string& key) {
  VYR_MAP_OF_INSTANCE_NAME* map = parent->get_m_children();
  const std::string stem(vyr_iname_level_key(key));
  // The comparison below must fold case exactly when the map does; otherwise the walk could stop
  // at a child that still belongs to the stem.
  const bool folded = dynamic_cast<VYR_MAP_OF_INSTANCE_NAME_CI*>(map) != nullptr;
  std::vector<uint32_t> taken;
  std::string buffer;
  // The walk begins after first, whose text is the bare stem and holds no counter.
  VYR_NAME_ITERATOR it = map->find(first->get_name_id());
  VYR_ASSERT(it != map->end());
  for (++it; it != map->end(); ++it) {
    const VYR_INSTANCE_NAME* name = *it;
    if (!name) break;
    const VYR_INSTANCE_SCHEMA* schema = name->get_schema();
    // The text may point into buffer, so it is valid only until the next round reuses that string.
    const char* text = schema && !schema->schema_name()->empty()
                           ? schema->schema_name()->c_str()
                           : name->get_identifier(&buffer).c_str();
    int order = folded ? gen_strnicmp(text, stem.c_str(), stem.size())
                       : std::strncmp(text, stem.c_str(), stem.size());
    // Keys are ordered, so the first one without the stem ends the range. Children such as "a~xy"
    // do share the stem "a~x"; they are passed over without ending the walk.
    if (order != 0) break;
    uint32_t counter = 0;
    if (counter_of(text + stem.size(), &counter)) taken.push_back(counter);
  }
  // Text order puts "10" before "2", so the counters need sorting by value before the search for a
  // gap.
  std::sort(taken.begin(), taken.end());
  uint32_t next = 0;
  for (uint32_t counter : taken) {
    if (counter > next) break;
    // A counter below next is a duplicate and is skipped. With 0, 1, 1 and 3 taken, next rises to
    // 2 and the loop stops at 3, giving 2.
    if (counter == next) ++next;
  }
  return next;
}

}  // namespace

// Uses text when it is free, else the first free of text0, text1, ...
VYR_INSTANCE_NAME* VYR_SYN_INSTANCE_NAME::create_unique_synthesized_name(VYR_INSTANCE_NAME* from,
                                                                         const std::string& text) {
  VYR_INSTANCE_NAME* original = original_of(from);
  SCHEMA_PIN pin(original,
                 "service->get_instance_schema(original_iname->get_ischema_id(), lock) != 0");
  VYR_INSTANCE_NAME* parent = from->get_parent();
  std::string key;
  // Remembers where the separator will stand, so the suffix can later be cut from the key and put
  // behind the schema's own text in place of the stem.
  size_t tilde = append_key_stem(original, &key).size();
  key.append(1, get_syn_separator()).append(prefixed(from, text));
  VYR_INSTANCE_NAME* first = parent ? parent->find_in_children(std::string_view(key)) : nullptr;
  // With "a~x", "a~x0" and "a~x1" present, the name becomes "a~x2". Without a parent there is
  // nothing to collide with and the text is used as it is.
  if (first) key.append(std::to_string(first_free_counter(parent, first, key)));
  std::string_view suffix = std::string_view(key).substr(tilde);
  VYR_INSTANCE_NAME* result =
      adopt(new VYR_SYN_INSTANCE_NAME(from, text, pin.full_text(suffix), false),
            "service->register_instance_name(res) != 0", "parent->insert_child(res)");
  clear_result_flags(result);
  pin.release(kUnpinOriginal);
  return result;
}

VYR_INSTANCE_NAME* VYR_SYN_INSTANCE_NAME::create_synthesized_name_with_id(VYR_INSTANCE_NAME* from,
                                                                          const std::string& text,
                                                                          int id) {
  VYR_INSTANCE_NAME* original = original_of(from);
  SCHEMA_PIN pin(original, kPinOriginal);
  VYR_INSTANCE_NAME* parent = from->get_parent();
  std::string key;
  size_t tilde = append_key_stem(original, &key).size();
  key.append(1, get_syn_separator());
  // The key follows the same format as find_synthesized_name() does for numbered names, so either
  // function can find what the other created.
  if (show_syn_info()) key.append(text).append("_");
  key.append(std::to_string(id));
  VYR_INSTANCE_NAME* result = parent ? parent->find_in_children(std::string_view(key)) : nullptr;
  // An existing child with this id is returned instead of a second one, so repeated calls with the
  // same arguments give the same name while it has a parent.
  if (!result) {
    std::string_view suffix = std::string_view(key).substr(tilde);
    result = adopt(new VYR_SYN_INSTANCE_NAME(from, text, id, pin.full_text(suffix)),
                   "service->register_instance_name(res) != 0", "parent->insert_child(res)");
  }
  pin.release(kUnpinOriginal);
  return result;
}

std::string& VYR_SYN_INSTANCE_NAME::get_syn_string_name(VYR_INSTANCE_NAME* from, int id,
                                                        bool short_path, std::string* text) {
  // Only composes text: no name is looked up or created, and the suffix is the bare number
  // whatever the setting says. The original's path is used even when from is synthesized.
  VYR_INSTANCE_NAME* original = original_of(from);
  text->clear();
  if (short_path)
    original->get_short_hpath(text, VYR_HPATH_FORMAT_DEFAULT);
  else
    original->get_hierarchy_path(text);
  return text->append(1, get_syn_separator()).append(std::to_string(id));
}

std::string VYR_SYN_INSTANCE_NAME::get_syn_string_name(VYR_INSTANCE_NAME* from, int id,
                                                       bool short_path) {
  std::string text;
  get_syn_string_name(from, id, short_path, &text);
  return text;
}
