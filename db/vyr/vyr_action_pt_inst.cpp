// Action-point instances: the root section of one hierarchy database.
#include "vyr_action_pt_inst_sys.h"

#include <climits>
#include <cstring>

#include "lodepersist/lodepersist.h"
#include "pyr_basics/pyr_basics.h"
#include "pyr_notes/pyr_msgs.h"
#include "pyr_settings/pyr_settings.h"
#include "vyr_action_pt_inst_impl.h"
#include "vyr_assert.h"
#include "vyr_comp_schema_sys.h"
#include "vyr_design_unit_sys.h"
#include "vyr_hpath_sys.h"
#include "vyr_msgs_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_options_sys.h"
#include "vyr_short_name_sys.h"
#include "vyr_src_comp_sys.h"

// ---------------------------------------------------------------------------------------
// Entity-library keys

namespace {

// h ^= (h << 5) + (h >> 2) + c over the signed bytes, folded to lower case when asked.
uint32_t hash_bytes(uint32_t h, const std::string& text, bool fold) {
  // Starting from 0 with folding, "Ab" gives 97 for the "a", then 97 ^ (3104 + 24 + 98) = 3323 for
  // the "b". Only the ASCII letters A to Z are folded.
  for (char c : text) {
    if (fold && c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    // The cast fixes the sign of the byte on platforms where char is unsigned: 0xE9 adds -23
    // everywhere, so the hash is the same on all of them.
    h ^= (h << 5) + (h >> 2) + uint32_t(int32_t(static_cast<signed char>(c)));
  }
  return h;
}

// strcmp compares bytes as unsigned values and stops at the first NUL, so text after an embedded
// NUL does not count.
int compare_unsigned(const std::string& a, const std::string& b) {
  return std::strcmp(a.c_str(), b.c_str());
}

}  // namespace

// The library's hash continues from the entity's without a separator, so ("ab", "c") and ("a",
// "bc") collide; equal() tells them apart.
uint32_t VYR_ENTITY_LIBRARY_STRING_OPS::hash(const VYR_ENTITY_LIBRARY_PAIR& key) {
  return hash_bytes(hash_bytes(0, key.m_entity, false), key.m_lib, false);
}

bool VYR_ENTITY_LIBRARY_STRING_OPS::equal(const VYR_ENTITY_LIBRARY_PAIR& a,
                                          const VYR_ENTITY_LIBRARY_PAIR& b) {
  return a.m_entity == b.m_entity && a.m_lib == b.m_lib;
}

// Orders by entity, and the library only breaks ties: ("a", "z") comes before ("b", "a").
bool VYR_ENTITY_LIBRARY_STRING_OPS::operator()(const VYR_ENTITY_LIBRARY_PAIR& a,
                                               const VYR_ENTITY_LIBRARY_PAIR& b) const {
  int c = compare_unsigned(a.m_entity, b.m_entity);
  if (c != 0) return c < 0;
  return compare_unsigned(a.m_lib, b.m_lib) < 0;
}

// Both parts are folded so that keys differing only in letter case, such as "Work" and "work",
// land on the same hash, as equal() requires of them.
uint32_t VYR_LIBRARY_ENTITY_STRING_CI_OPS::hash(const VYR_ENTITY_LIBRARY_PAIR& key) {
  return hash_bytes(hash_bytes(0, key.m_entity, true), key.m_lib, true);
}

bool VYR_LIBRARY_ENTITY_STRING_CI_OPS::equal(const VYR_ENTITY_LIBRARY_PAIR& a,
                                             const VYR_ENTITY_LIBRARY_PAIR& b) {
  return gen_stricmp(a.m_entity.c_str(), b.m_entity.c_str()) == 0 &&
         gen_stricmp(a.m_lib.c_str(), b.m_lib.c_str()) == 0;
}

// Uses the same comparison as equal(), so two keys that are equal there are never ordered one
// before the other here.
bool VYR_LIBRARY_ENTITY_STRING_CI_OPS::operator()(const VYR_ENTITY_LIBRARY_PAIR& a,
                                                  const VYR_ENTITY_LIBRARY_PAIR& b) const {
  int c = gen_stricmp(a.m_entity.c_str(), b.m_entity.c_str());
  if (c != 0) return c < 0;
  return gen_stricmp(a.m_lib.c_str(), b.m_lib.c_str()) < 0;
}

// ---------------------------------------------------------------------------------------
// Construction and destruction

VYR_ACTION_PT_INSTANCE::VYR_ACTION_PT_INSTANCE() = default;

// The unnamed string argument is not used: the path of the root is given later, to
// initialize_name_vector(), and until then there are no names and both stored ids stay unset by
// this constructor.
VYR_ACTION_PT_INSTANCE::VYR_ACTION_PT_INSTANCE(const std::string& name,
                                               const std::string& user_name,
                                               const std::string& variation_name,
                                               const std::string&, MRV_SECTION_TYPE_ENUM type)
    : VYR_SECTION(type, name.c_str(), nullptr),
      m_variation_name(variation_name),
      m_user_name(user_name),
      m_cmp_or_sim_complete(true) {
  // Slot 0 holds null so that id 0 can mean "no name"; the first real name then gets id 1.
  m_name_vector.push_back(nullptr);
  m_short_name_db = new VYR_SHORT_NAME_DB;
  // The body must exist before the next steps: it provides the assignment records manager for this
  // section and creates the source component collection.
  m_ap_inst_impl = new VYR_ACTION_PT_INSTANCE_IMPL(this);
  set_asgn_info_mgr(m_ap_inst_impl->m_asgn_info_mgr);
  // Short-path self test.
  VYR_HPATH hpath("", VYR_HLEVEL::UNKNOWN_LANGUAGE);
  // The path comes from a setting and the result goes only to the debug log.
  hpath.set_hpath(cfg_get_value("vyr_test_hpath", ""), VYR_HLEVEL::UNKNOWN_LANGUAGE,
                  VYR_HPATH_CHECK_DEFAULT);
  vyr_debug_msg("hpath %s has short hpath %s", std::string(hpath.get_string()).c_str(),
                std::string(hpath.get_short_hpath()).c_str());
  m_ap_inst_impl->create_source_component_col();
}

// A failed read: frees what the instance owns and follows no other link, for the objects
// it refers to may be gone already. Sections, clocks and components free their own.
void VYR_ACTION_PT_INSTANCE::discard_half_read() {
  for (VYR_DESIGN_UNIT* unit : m_design_units) delete unit;
  m_design_units.clear();
  // The index goes before the files it refers to.
  drop_source_file_index();
  for (VYR_SOURCE_FILE* file : m_source_files) delete file;
  m_source_files.clear();
  delete m_type_db;
  m_type_db = nullptr;
  delete m_short_name_db;
  m_short_name_db = nullptr;
  // Names are deleted directly here, whereas the normal destructor leaves them to the name
  // service.
  for (VYR_INSTANCE_NAME* name : m_name_vector) delete name;
  // Swapping with an empty vector also releases the storage, which clear() would keep.
  VYR_INAME_VEC().swap(m_name_vector);
  if (m_ap_inst_impl) {
    // The list of schemas lives in the body, so it is emptied before the body is deleted at the
    // end.
    for (VYR_COMPONENT_SCHEMA* schema : m_ap_inst_impl->m_id_to_component_schema) delete schema;
    m_ap_inst_impl->m_id_to_component_schema.clear();
  }
  delete m_source_comps;
  m_source_comps = nullptr;
  // The library entries own what they hold; the unkeyed ones are the read's to free.
  m_unkeyed_entities.clear();
  delete_all_entities();
  m_entities.clear();
  m_entities_ci.clear();
  delete m_ap_inst_impl;
  m_ap_inst_impl = nullptr;
}

// Tears down in dependency order: first the assignments, while the sections and components they
// refer to are still whole, then units, files and databases, then names and schemas, then the
// components, and the body last. A half-read instance takes the other path, because its links
// cannot be followed.
VYR_ACTION_PT_INSTANCE::~VYR_ACTION_PT_INSTANCE() {
  if (vlt_discarding()) {
    discard_half_read();
    return;
  }
  // On for this thread until the components are gone.
  VYR_ASSIGNMENT_TARGET::set_skip_individual_asgn_removal(true);
  while (m_clocks.size() != 0) m_clocks.destroy_clock(m_clocks.begin());
  // A failed read leaves empty slots.
  for (auto col = begin_sections(); col != end_sections(); ++col) {
    // Assignments of the subsections go first, then those of the instance itself.
    if (*col)
      for (VYR_SECTION* sub : **col)
        if (sub) sub->destroy_all_assignments();
  }
  destroy_all_assignments();
  // The same is done for each component, again subsections first. The components themselves stay
  // until the names are gone.
  if (m_source_comps && m_source_comps->get_body()) {
    for (auto it = m_source_comps->begin(); it != m_source_comps->end(); ++it) {
      VYR_SOURCE_COMPONENT* comp = *it;
      if (!comp) continue;
      for (auto col = comp->begin_sections(); col != comp->end_sections(); ++col) {
        if (*col)
          for (VYR_SECTION* sub : **col)
            if (sub) sub->destroy_all_assignments();
      }
      comp->destroy_all_assignments();
    }
  }
  // Each unit leaves the list before it is deleted, so the list never shows a unit that is being
  // destroyed. The source files below are handled the same way.
  while (!m_design_units.empty()) {
    VYR_DESIGN_UNIT* unit = m_design_units.front();
    m_design_units.pop_front();
    delete unit;
  }
  drop_source_file_index();
  while (!m_source_files.empty()) {
    VYR_SOURCE_FILE* file = m_source_files.front();
    m_source_files.pop_front();
    delete file;
  }
  delete m_type_db;
  m_type_db = nullptr;
  // Cleared before the names go, so that a lookup through these ids later in the teardown asks for
  // id 0 and not for a name already freed.
  m_action_pt_tree_id = 0;
  m_rooted_at_id = 0;
  delete m_short_name_db;
  m_short_name_db = nullptr;
  // The body's own service: an adopted one belongs to the other instance.
  if (m_ap_inst_impl && m_ap_inst_impl->m_ap_inst_name_service) {
    m_ap_inst_impl->m_ap_inst_name_service->keep_obsv_names(VYR_INSTANCE_NAME_FLAG());
  }
  // The component schemas the service made for this instance; nothing else frees them.
  if (m_ap_inst_impl) {
    for (VYR_COMPONENT_SCHEMA* schema : m_ap_inst_impl->m_id_to_component_schema) delete schema;
    m_ap_inst_impl->m_id_to_component_schema.clear();
  }
  delete m_source_comps;
  m_source_comps = nullptr;
  // Switched off only after the components are deleted; the setting is not tied to this instance,
  // so leaving it on would affect later deletions elsewhere.
  VYR_ASSIGNMENT_TARGET::set_skip_individual_asgn_removal(false);
  container().destroy_all_assignments();
  section_cols().destroy_all_sections();
  delete_all_entities();
  m_entities.clear();
  m_entities_ci.clear();
  // The steps above still reach the name service and the schema list through the body, so it can
  // only go now.
  delete m_ap_inst_impl;
  m_ap_inst_impl = nullptr;
  VYR_INAME_VEC().swap(m_name_vector);
}

// No segment is made: the default one is returned whatever the name.
MEM_SEGMENT* VYR_ACTION_PT_INSTANCE::create_segment(const std::string&) {
  return MEM_MANAGER::get_default_segment();
}

// Nothing is removed; the call is logged and reports failure.
bool VYR_ACTION_PT_INSTANCE::remove_segment(MEM_SEGMENT*) {
  vyr_debug_msg("Error to destroy transient segment");
  return false;
}

void VYR_ACTION_PT_INSTANCE::set_trees_null() {
  m_action_pt_tree_id = 0;
  m_rooted_at_id = 0;
}

// ---------------------------------------------------------------------------------------
// Names and trees

VYR_NAME_SERVICE* VYR_ACTION_PT_INSTANCE::get_name_service() const {
  if (!m_ap_inst_impl) return nullptr;
  // An adopted service takes precedence over the instance's own, so after adopt_action_pt_tree()
  // the ids are looked up in the other instance's names.
  if (m_ap_inst_impl->m_adopted_name_service) return m_ap_inst_impl->m_adopted_name_service;
  return m_ap_inst_impl->m_ap_inst_name_service;
}

namespace {

// The next id is the current length of the vector: 1 when it holds just the null slot. The
// assertion keeps the value within 32 bits.
uint32_t next_id(const VYR_INAME_VEC& vec) {
  size_t x = vec.size();
  VYR_ASSERT(x <= UINT_MAX);
  return static_cast<uint32_t>(x);
}

}  // namespace

// Builds the first names of the hierarchy: an unnamed root, the levels of the path above the last
// one, and the rooted-at level itself. It then records the ids of the rooted-at name and of the
// tree. The body and the source component collection must exist, which the main constructor sees
// to.
void VYR_ACTION_PT_INSTANCE::initialize_name_vector(const std::string& hpath_to_root) {
  VYR_ACTION_PT_INSTANCE_IMPL* body = m_ap_inst_impl;
  VYR_ASSERT_TEXT(body != nullptr, "service");
  // Created at most once; a later call reuses the service.
  if (!body->m_ap_inst_name_service) {
    body->m_ap_inst_name_service = new VYR_AP_INST_NAME_SERVICE(body->m_ap_inst);
  }
  VYR_NAME_SERVICE* service = body->m_ap_inst_name_service;
  VYR_ASSERT(service);
  VYR_ASSERT(service->get_ap_inst() == this);

  VYR_SOURCE_COMPONENT_COL* col = m_source_comps;
  VYR_SOURCE_COMPONENT_COL_BODY* comps = col ? col->get_body() : nullptr;
  VYR_ASSERT_TEXT(comps != nullptr, "m_src_comps != 0");
  // The unnamed root needs a component too. One with an empty name is looked up, or created if
  // there is none, and kept for later calls.
  if (!comps->m_undefined_primitive) {
    VYR_SOURCE_COMPONENT* prim =
        comps->find("", "", VYR_SOURCE_COMPONENT_COL_BODY::CASE_INSENSITIVE);
    if (!prim) prim = comps->create("", VYR_SOURCE_COMPONENT::TYPE_PRIMITIVE, false);
    comps->m_undefined_primitive = prim;
  }

  MEM_SEGMENT* segment = MEM_MANAGER::get_default_segment();
  VYR_INSTANCE_SCHEMA* root_schema =
      service->create_component_instance_schema("", comps->m_undefined_primitive, nullptr, nullptr);
  VYR_INSTANCE_NAME* root = VYR_INSTANCE_NAME::create_child(segment, INAME_NORMAL, nullptr,
                                                            root_schema, VYR_INSTANCE_NAME_FLAG(),
                                                            next_id(m_name_vector));

  const uint32_t kUserComb = VYR_INSTANCE_NAME_FLAG::USER_ENTERED | VYR_INSTANCE_NAME_FLAG::COMB;
  VYR_INSTANCE_NAME* parent = root;
  std::string leaf = hpath_to_root;
  size_t bar = hpath_to_root.rfind('|');
  // "a|b|c" is split into the parent path "a|b" and the leaf "c". Text without a bar, text ending
  // in a bar, or text with wildcard characters is not split and becomes one level directly below
  // the root.
  if (!gen_has_wildcard_chars(hpath_to_root.c_str()) && bar != std::string::npos &&
      bar + 1 != hpath_to_root.size()) {
    leaf = hpath_to_root.substr(bar + 1);
    parent =
        VYR_INSTANCE_NAME::create_name(root, hpath_to_root.substr(0, bar), kUserComb, 0, col, true);
  }
  // An existing component of that name is reused, so calling again with the same path does not
  // create a second one.
  VYR_SOURCE_COMPONENT* leaf_comp = col->find(leaf.c_str());
  if (!leaf_comp) leaf_comp = col->create(leaf.c_str(), VYR_SOURCE_COMPONENT::TYPE_IP);

  VYR_INSTANCE_SCHEMA* rooted_schema =
      service->create_group_instance_schema("", 0, leaf_comp, nullptr);
  // Drops whatever flags the service gave the new schema, so that exactly the three set next
  // remain.
  rooted_schema->reset_flag();
  rooted_schema->set_flag(VYR_INSTANCE_SCHEMA::MACROFUNCTION_TYPE |
                          VYR_INSTANCE_SCHEMA::GROUP_TYPE | VYR_INSTANCE_SCHEMA::CASE_SENSITIVE);
  // The id is worked out only now, because creating the parent levels may have added names since
  // the root was made.
  VYR_INSTANCE_NAME* rooted = VYR_INSTANCE_NAME::create_child(
      segment, INAME_AP_INST, parent, rooted_schema,
      VYR_INSTANCE_NAME_FLAG(kUserComb | VYR_INSTANCE_NAME_FLAG::ACTION_POINT_ROOT),
      next_id(m_name_vector));
  m_rooted_at_id = rooted->get_name_id();

  // The highest named ancestor of the rooted-at level.
  VYR_INSTANCE_NAME* tree = rooted;
  // Climbs until the next level up has no named component. The unnamed root always stops the
  // climb, so it is never the tree: for the path "top" the tree is the rooted-at name itself, and
  // for "a|b|c" it is "a", provided that "a" and "b" have named components.
  for (;;) {
    VYR_INSTANCE_NAME* up = tree->get_m_parent();
    if (!up) break;
    const VYR_INSTANCE_SCHEMA* schema = up->get_schema();
    const VYR_SOURCE_COMPONENT* comp = schema ? schema->get_source_component() : nullptr;
    if (!comp || comp->get_component_name_size() == 0) break;
    tree = up;
  }
  m_action_pt_tree_id = tree->get_name_id();
}

// The tree is kept as an id and looked up on each call, through the adopted service if there is
// one. Null without a service.
VYR_INSTANCE_NAME* VYR_ACTION_PT_INSTANCE::get_m_action_pt_tree() const {
  VYR_NAME_SERVICE* service = get_name_service();
  return service ? service->get_instance_name(m_action_pt_tree_id) : nullptr;
}

VYR_INSTANCE_NAME* VYR_ACTION_PT_INSTANCE::get_m_rooted_at() const {
  VYR_NAME_SERVICE* service = get_name_service();
  return service ? service->get_instance_name(m_rooted_at_id) : nullptr;
}

// The name must not be null, and its id must belong to the service that get_name_service()
// returns, since it is looked up there.
void VYR_ACTION_PT_INSTANCE::set_m_action_pt_tree(VYR_INSTANCE_NAME* name) {
  m_action_pt_tree_id = name->get_name_id();
}

void VYR_ACTION_PT_INSTANCE::set_m_rooted_at(VYR_INSTANCE_NAME* name) {
  m_rooted_at_id = name->get_name_id();
}

// Stores raw ids without looking them up; any other selector is ignored.
void VYR_ACTION_PT_INSTANCE::set_data(VYR_AP_INST_DATA which, uint32_t value) {
  if (which == VYR_AP_INST_TREE_ID) {
    m_action_pt_tree_id = value;
  } else if (which == VYR_AP_INST_ROOTED_AT_ID) {
    m_rooted_at_id = value;
  }
}

// Shares the other instance's names instead of copying them. Ids mean something only within one
// service, so both ids are taken over together with it. The service is only borrowed: the
// destructor leaves it alone, and the other instance must outlive the use of it here.
void VYR_ACTION_PT_INSTANCE::adopt_action_pt_tree(VYR_ACTION_PT_INSTANCE* other) {
  VYR_ACTION_PT_INSTANCE* action_pt = other;
  VYR_ASSERT(action_pt != 0);
  VYR_NAME_SERVICE* service = other->get_name_service();
  VYR_ASSERT(service);
  m_ap_inst_impl->m_adopted_name_service = service;
  m_action_pt_tree_id = other->m_action_pt_tree_id;
  m_rooted_at_id = other->m_rooted_at_id;
}

// The pass with the flag set to true runs only when the pass with false finds nothing, so the
// result of the first pass wins.
VYR_INSTANCE_NAME* VYR_ACTION_PT_INSTANCE::get_instance_name(const std::string& hpath) {
  VYR_INSTANCE_NAME* tree = get_m_action_pt_tree();
  if (!tree) return nullptr;
  VYR_INSTANCE_NAME* found = tree->find_in_descendants(hpath, nullptr, nullptr, false, nullptr);
  return found ? found : tree->find_in_descendants(hpath, nullptr, nullptr, true, nullptr);
}

// With verify, the found name's path below the tree must equal the text ignoring case, with
// entities shown or else without them.
VYR_INSTANCE_NAME* VYR_ACTION_PT_INSTANCE::get_instance_name(const std::string& hpath, bool option,
                                                             bool verify, std::string* hpath_out) {
  VYR_INSTANCE_NAME* tree = get_m_action_pt_tree();
  if (!tree) return nullptr;
  VYR_INSTANCE_NAME* found = tree->find_in_descendants(hpath, nullptr, nullptr, option, nullptr);
  if (!verify || !found) return found;
  std::string local;
  // When verifying a found name, hpath_out receives the last path tried, even if the result is
  // null. It is untouched when nothing is found or verify is off.
  std::string* out = hpath_out ? hpath_out : &local;
  found->get_hierarchy_path(tree, out, option, VYR_HPATH_FORMAT_WITH_ENTITY);
  if (gen_stricmp(out->c_str(), hpath.c_str()) == 0) return found;
  found->get_hierarchy_path(tree, out, option, VYR_HPATH_FORMAT_NO_ENTITY);
  return gen_stricmp(out->c_str(), hpath.c_str()) == 0 ? found : nullptr;
}

// Marks the descendants of the tree and all names above it, then lets the service collect. The ids
// are gathered before any is marked, so that marking does not interfere with the walk.
void VYR_ACTION_PT_INSTANCE::delete_tree_from_mgr() {
  vyr_debug_msg("VYR_ACTION_PT_INSTANCE::delete_tree_from_mgr.  Experiment mode.");
  VYR_NAME_SERVICE* service = get_name_service();
  VYR_ASSERT(service != 0);
  VYR_INSTANCE_NAME* tree = service->get_instance_name(m_action_pt_tree_id);
  if (tree) {
    std::vector<uint32_t> ids;
    for (auto it = tree->begin_descendant(); it != tree->end_descendant(); ++it) {
      ids.push_back((*it)->get_name_id());
    }
    // The ancestors are included because the tree is not the topmost name: the unnamed root at
    // least lies above it.
    for (VYR_INSTANCE_NAME* up = tree->get_m_parent(); up; up = up->get_m_parent()) {
      ids.push_back(up->get_name_id());
    }
    for (uint32_t id : ids) service->mark_for_garbage_collection(id);
  }
  service->keep_obsv_names(VYR_INSTANCE_NAME_FLAG());
}

// ---------------------------------------------------------------------------------------
// Accessors, reports and dumps

void VYR_ACTION_PT_INSTANCE::create_type_db() {
  // Deletes an existing database first, so pointers into the old one are invalid after this call.
  delete m_type_db;
  m_type_db = new VYR_TYPE_DB();
}

void VYR_ACTION_PT_INSTANCE::locate_to_report_internal(MSG_POST* message,
                                                       MSG_LOCATION_SCHEMA* location,
                                                       bool compile) const {
  VYR_ASSERT(message != 0);
  // A location of this type is added as it is. Any other is wrapped in a schema that names a file,
  // chosen by the compile argument, and that exists only during this call.
  if (location && location->get_location_type() == 3) {
    message->add_location(location->get_unmodified_source().c_str(), location, "", "");
    return;
  }
  std::string path = gen_get_okt_filename(compile ? 1 : 2);
  MSG_OKT_LOCATION_SCHEMA* schema = new MSG_OKT_LOCATION_SCHEMA(path, location);
  message->add_location(schema->get_unmodified_source().c_str(), schema, "", "");
  delete schema;
}

void VYR_ACTION_PT_INSTANCE::debug_dump(std::ostream& out) const {
  out << "Action Pt Instance: " << get_name() << "\n";
  const VYR_INSTANCE_NAME* tree = get_action_pt_tree();
  if (tree) {
    tree->debug_dump(out);
  } else {
    out << " Action Pt's tree is unavailable!\n";
  }
  out << "======clocks =======\n";
  m_clocks.debug_dump(out);
  VYR_SECTION::debug_dump(out);
  out << "======m_source_comps (" << static_cast<const void*>(m_source_comps) << ")=======\n";
  // Without a collection only the heading with its null address is printed.
  if (m_source_comps) {
    for (auto it = m_source_comps->begin(); it != m_source_comps->end(); ++it) {
      VYR_SOURCE_COMPONENT* comp = *it;
      out << "sc " << static_cast<const void*>(comp) << " " << comp->get_component_name().c_str()
          << "\n";
      comp->debug_dump(out);
    }
  }
}

namespace {

// Sets (begin) or clears (end) the target of the topmost name's options whose assignment
// has an empty target text.
void establish_target_pointers(VYR_INSTANCE_NAME* tree, bool begin) {
  if (!tree) return;
  // The search climbs past the tree, because the options in question sit on the topmost name.
  VYR_INSTANCE_NAME* top = tree;
  while (top->get_m_parent()) top = top->get_m_parent();
  for (auto it = top->begin_option(); it != top->end_option(); ++it) {
    VYR_OPTION* option = *it;
    VYR_ASSERT(option != 0);
    std::string target;
    option->get_assignment()->get_target_str(target);
    // Options with a target text of their own are left alone, so the end call undoes exactly what
    // the begin call set, as long as the target texts do not change in between.
    if (target.empty()) option->set_target(begin ? top : nullptr);
  }
}

}  // namespace

void VYR_ACTION_PT_INSTANCE::begin_establish_target_pointers() {
  establish_target_pointers(get_action_pt_tree(), true);
}

void VYR_ACTION_PT_INSTANCE::end_establish_target_pointers() {
  establish_target_pointers(get_action_pt_tree(), false);
}

// ---------------------------------------------------------------------------------------
// Forwarded to the body

void VYR_ACTION_PT_INSTANCE::remap_name_ids(const VYR_NAME_ID_MAP* old_to_new) {
  // The forwarders from here to adopt_synonyms() use the body without a test, so they may only be
  // called while it exists.
  m_ap_inst_impl->remap_name_ids(old_to_new);
}
bool VYR_ACTION_PT_INSTANCE::get_partition_md5(VYR_PARTITION_STAGE stage, const char* partition,
                                               std::string* digest) const {
  return m_ap_inst_impl->get_partition_md5(stage, partition, digest);
}
void VYR_ACTION_PT_INSTANCE::set_partition_md5(VYR_PARTITION_STAGE stage, const char* partition,
                                               const std::string& digest) {
  m_ap_inst_impl->set_partition_md5(stage, partition, digest);
}
void VYR_ACTION_PT_INSTANCE::remove_partition_md5(VYR_PARTITION_STAGE stage,
                                                  const char* partition) {
  m_ap_inst_impl->remove_partition_md5(stage, partition);
}
void VYR_ACTION_PT_INSTANCE::clear_partition_md5(VYR_PARTITION_STAGE stage) {
  m_ap_inst_impl->clear_partition_md5(stage);
}
VYR_PARTITION_MD5_TABLE* VYR_ACTION_PT_INSTANCE::get_raw_partition_md5(VYR_PARTITION_STAGE stage) {
  return m_ap_inst_impl->get_raw_partition_md5(stage);
}
uint32_t VYR_ACTION_PT_INSTANCE::add_component_schema(VYR_COMPONENT_SCHEMA* schema) {
  return m_ap_inst_impl->add_component_schema(schema);
}
VYR_COMPONENT_SCHEMA* VYR_ACTION_PT_INSTANCE::get_component_schema(uint32_t id) const {
  return m_ap_inst_impl->get_component_schema(id);
}
void VYR_ACTION_PT_INSTANCE::clear_component_schemas() {
  m_ap_inst_impl->clear_component_schemas();
}
bool VYR_ACTION_PT_INSTANCE::set_iname_library(VYR_INSTANCE_NAME* name, const char* library) {
  return m_ap_inst_impl->set_iname_library(name, library);
}
void VYR_ACTION_PT_INSTANCE::get_iname_library(VYR_INSTANCE_NAME* name,
                                               std::string* library) const {
  m_ap_inst_impl->get_iname_library(name, library);
}
bool VYR_ACTION_PT_INSTANCE::add_synonym(VYR_INSTANCE_NAME* src, VYR_INSTANCE_NAME* name) {
  return m_ap_inst_impl->add_synonym(src, name);
}
bool VYR_ACTION_PT_INSTANCE::remove_synonym(VYR_INSTANCE_NAME* src, VYR_INSTANCE_NAME* name) {
  return m_ap_inst_impl->remove_synonym(src, name);
}
bool VYR_ACTION_PT_INSTANCE::has_synonyms(const VYR_INSTANCE_NAME* name) const {
  return m_ap_inst_impl->has_synonyms(name);
}
VYR_NAME_ID_VEC* VYR_ACTION_PT_INSTANCE::get_internal_synonyms(uint32_t id) const {
  return m_ap_inst_impl->get_internal_synonyms(id);
}
void VYR_ACTION_PT_INSTANCE::set_internal_synonyms(uint32_t id, VYR_NAME_ID_VEC* ids) {
  m_ap_inst_impl->set_internal_synonyms(id, ids);
}
bool VYR_ACTION_PT_INSTANCE::get_synonyms(const VYR_INSTANCE_NAME* name,
                                          VYR_INAME_VEC* synonyms) const {
  return m_ap_inst_impl->get_synonyms(name, synonyms);
}
bool VYR_ACTION_PT_INSTANCE::adopt_synonyms(const VYR_INSTANCE_NAME* from, VYR_INSTANCE_NAME* to) {
  return m_ap_inst_impl->adopt_synonyms(from, to);
}
VYR_NAME_INFO_MGR* VYR_ACTION_PT_INSTANCE::get_name_info_mgr() const {
  // This getter and the two below return null when there is no body, as after its deletion in the
  // teardown, so callers must be ready for null.
  return m_ap_inst_impl ? m_ap_inst_impl->get_name_info_mgr() : nullptr;
}
VYR_ISCHEMA_MGR* VYR_ACTION_PT_INSTANCE::get_ischema_mgr() const {
  return m_ap_inst_impl ? m_ap_inst_impl->get_ischema_mgr() : nullptr;
}
VYR_ASGN_INFO_MGR* VYR_ACTION_PT_INSTANCE::get_asgn_info_mgr() const {
  return m_ap_inst_impl ? m_ap_inst_impl->get_asgn_info_mgr() : nullptr;
}
