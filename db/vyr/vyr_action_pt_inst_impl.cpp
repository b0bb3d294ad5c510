// The hidden body of an action-point instance.
#include "vyr_action_pt_inst_impl.h"

#include <climits>

#include "pyr_basics/pyr_basics.h"
#include "vyr_assert.h"
#include "vyr_src_comp_sys.h"

namespace {

// The check comes before the cast because narrowing would wrap: a 64-bit size of 4294967296 would
// become 0, which the library code uses for "no library". UINT_MAX itself still passes.
uint32_t checked_size(size_t x) {
  VYR_ASSERT(x <= UINT_MAX);
  return static_cast<uint32_t>(x);
}

}  // namespace

// The pointer members keep their null defaults here, so the destructor's deletes do nothing for
// them unless they are filled in later.
VYR_ACTION_PT_INSTANCE_IMPL::VYR_ACTION_PT_INSTANCE_IMPL()
    : m_ischema_mgr("", 1024, ZRK_OBJECT_CACHE<VYR_INSTANCE_SCHEMA>::NO_CACHING),
      m_name_info_mgr("", 1024, ZRK_OBJECT_CACHE<VYR_NAME_INFO>::NO_CACHING) {}

VYR_ACTION_PT_INSTANCE_IMPL::VYR_ACTION_PT_INSTANCE_IMPL(VYR_ACTION_PT_INSTANCE* ap_inst)
    : m_ap_inst(ap_inst),
      m_ischema_mgr("db/ischema", 2048, ZRK_OBJECT_CACHE<VYR_INSTANCE_SCHEMA>::NO_CACHING),
      m_name_info_mgr("db/name", 1024, ZRK_OBJECT_CACHE<VYR_NAME_INFO>::NO_CACHING) {
  // The initialisers above only store the pointer, so the check can wait until here. It must come
  // before the name service is built from ap_inst.
  VYR_ASSERT(ap_inst);
  m_asgn_info_mgr = new VYR_ASGN_INFO_MGR();
  m_ap_inst_name_service = new VYR_AP_INST_NAME_SERVICE(ap_inst);
}

// Owned objects are deleted and borrowed ones only forgotten: the instance pointer and the
// component schemas are not freed here. Swapping with an empty temporary also releases a vector's
// storage, which clear() need not do.
VYR_ACTION_PT_INSTANCE_IMPL::~VYR_ACTION_PT_INSTANCE_IMPL() {
  m_ap_inst = nullptr;
  // Entry 0 is the null placeholder, and deleting null has no effect.
  for (VYR_IDENTIFIER* lib : m_library_vec) delete lib;
  LIBRARY_VEC().swap(m_library_vec);
  m_library_index.clear();
  COMPONENT_SCHEMA_VEC().swap(m_id_to_component_schema);
  m_next_cs_id = 0;
  delete m_asgn_info_mgr;
  m_asgn_info_mgr = nullptr;
  delete m_ap_inst_name_service;
  m_ap_inst_name_service = nullptr;
  m_postfit_partition_md5.destroy();
  m_postmap_partition_md5.destroy();
  m_file_dependency_graph.remove_all_dependents();
  // The table holds bare pointers, so each list must be deleted before clear() drops the last
  // reference to it.
  for (auto it = m_id_to_synonyms.begin(); it != m_id_to_synonyms.end(); ++it) {
    vyr_delete_id_vector(it->m_value);
  }
  m_id_to_synonyms.clear();
}

// Needs a body with its instance set; the default constructor leaves m_ap_inst null.
bool VYR_ACTION_PT_INSTANCE_IMPL::create_source_component_col() {
  VYR_SOURCE_COMPONENT_COL* col = new VYR_SOURCE_COMPONENT_COL(true, m_ap_inst);
  m_ap_inst->m_source_comps = col;
  col->create("", VYR_SOURCE_COMPONENT::TYPE_PRIMITIVE);
  return true;
}

// ---------------------------------------------------------------------------------------
// Libraries

uint32_t VYR_ACTION_PT_INSTANCE_IMPL::find_library(const char* library) const {
  // An empty index beside a vector longer than its placeholder means the index has yet to be
  // built. With entries null, "a", "b" the loop starts at 1 and maps "a" to 1 and "b" to 2. The
  // index is mutable so that this const lookup can fill it.
  if (m_library_index.empty() && m_library_vec.size() > 1) {
    // A body read from a store has its vector only.
    for (size_t i = 1; i < m_library_vec.size(); ++i) {
      const VYR_IDENTIFIER* cur = m_library_vec[i];
      VYR_ASSERT(cur != 0);
      VYR_STRING text;
      cur->get_string_str(&text);
      // emplace leaves an existing key alone, so a text that occurs twice keeps its lower id, the
      // same rule as in add_library.
      m_library_index.emplace(std::string(text.c_str()), checked_size(i));
    }
  }
  // Null is looked up as the empty text. A result of 0 means not found, since real ids start at 1.
  auto it = m_library_index.find(library ? library : "");
  return it == m_library_index.end() ? 0 : it->second;
}

uint32_t VYR_ACTION_PT_INSTANCE_IMPL::add_library(const char* library) {
  // The placeholder goes in before the id is taken, so the first library gets id 1 and 0 stays
  // free to mean none.
  if (m_library_vec.empty()) m_library_vec.push_back(nullptr);
  uint32_t id = checked_size(m_library_vec.size());
  VYR_IDENTIFIER* lib = new VYR_IDENTIFIER();
  lib->set_string_with_size(library, library ? gen_strlen(library) : 0);
  m_library_vec.push_back(lib);
  // The first id of a text is the one find_library gives.
  m_library_index.emplace(library ? library : "", id);
  return id;
}

// The output is cleared first, so id 0 or an id past the end gives an empty string.
void VYR_ACTION_PT_INSTANCE_IMPL::get_library_name(uint32_t id, std::string* library) const {
  library->clear();
  if (id == 0 || id >= m_library_vec.size()) return;
  const VYR_IDENTIFIER* lib = m_library_vec[id];
  VYR_ASSERT(lib != 0);
  VYR_STRING text;
  lib->get_string_str(&text);
  library->assign(text.data(), text.size());
}

bool VYR_ACTION_PT_INSTANCE_IMPL::set_iname_library(VYR_INSTANCE_NAME* name, const char* library) {
  const VYR_INSTANCE_NAME* iname = name;
  VYR_ASSERT(iname != 0);
  VYR_ASSERT(library != 0);
  // The lookup must come before add_library: on a body whose index is not yet built it fills the
  // index from the vector, whereas adding first would make the index non-empty and suppress that
  // rebuild.
  uint32_t id = find_library(library);
  if (id == 0) id = add_library(library);
  m_iname_library_map.insert(name->get_name_id(), id);
  return true;
}

void VYR_ACTION_PT_INSTANCE_IMPL::get_iname_library(VYR_INSTANCE_NAME* name,
                                                    std::string* library) const {
  uint32_t name_id = name->get_name_id();
  // A name with id 0, or one with no entry in the map, leaves the caller's string as it was; it is
  // cleared only once an entry is found.
  if (name_id == 0) return;
  const uint32_t* id = m_iname_library_map.find(name_id);
  if (id) get_library_name(*id, library);
}

// ---------------------------------------------------------------------------------------
// Synonyms

VYR_NAME_ID_VEC* VYR_ACTION_PT_INSTANCE_IMPL::get_or_create_synonym_list(uint32_t id) {
  // Always installs a new empty list and does not look for an old one. Callers check
  // get_internal_synonyms first and come here only when it gives null.
  VYR_NAME_ID_VEC* list = new VYR_NAME_ID_VEC();
  m_id_to_synonyms.insert_or_overwrite(id, list);
  return list;
}

void VYR_ACTION_PT_INSTANCE_IMPL::drop_synonym_list(uint32_t id) {
  VYR_NAME_ID_VEC** list = m_id_to_synonyms.find(id);
  if (!list) return;
  // The list pointer is copied out before the erase, because `list` points into the table entry
  // that the erase removes.
  VYR_NAME_ID_VEC* doomed = *list;
  m_id_to_synonyms.erase(id);
  vyr_delete_id_vector(doomed);
}

void VYR_ACTION_PT_INSTANCE_IMPL::vyr_delete_id_vector(VYR_NAME_ID_VEC* list) { delete list; }

// Duplicates are not filtered: adding the same name twice stores its id twice, and each
// remove_synonym call takes out one of them.
bool VYR_ACTION_PT_INSTANCE_IMPL::add_synonym(VYR_INSTANCE_NAME* src, VYR_INSTANCE_NAME* name) {
  VYR_ASSERT(name != 0);
  VYR_ASSERT(src != 0);
  VYR_NAME_ID_VEC* list = get_internal_synonyms(src->get_name_id());
  if (!list) list = get_or_create_synonym_list(src->get_name_id());
  list->push_back(name->get_name_id());
  return true;
}

bool VYR_ACTION_PT_INSTANCE_IMPL::remove_synonym(VYR_INSTANCE_NAME* src, VYR_INSTANCE_NAME* name) {
  VYR_ASSERT(name != 0);
  VYR_ASSERT(src != 0);
  VYR_NAME_ID_VEC* list = get_internal_synonyms(src->get_name_id());
  if (!list) return false;
  bool removed = false;
  for (auto it = list->begin(); it != list->end(); ++it) {
    if (*it == name->get_name_id()) {
      list->erase(it);
      removed = true;
      // Stopping here matters, as erase invalidates the iterator. Only the first match goes: 4, 7,
      // 4 without 4 becomes 7, 4.
      break;
    }
  }
  // An emptied list is deleted together with its table entry, so list pointers obtained earlier
  // for this id are no longer valid.
  if (list->empty()) drop_synonym_list(src->get_name_id());
  return removed;
}

bool VYR_ACTION_PT_INSTANCE_IMPL::has_synonyms(const VYR_INSTANCE_NAME* name) const {
  const VYR_NAME_ID_VEC* list = get_internal_synonyms(name->get_name_id());
  return list && !list->empty();
}

VYR_NAME_ID_VEC* VYR_ACTION_PT_INSTANCE_IMPL::get_internal_synonyms(uint32_t id) const {
  VYR_NAME_ID_VEC* const* list = m_id_to_synonyms.find(id);
  return list ? *list : nullptr;
}

// The table takes over the list, which drop_synonym_list or the destructor later deletes, so the
// caller must not free it.
void VYR_ACTION_PT_INSTANCE_IMPL::set_internal_synonyms(uint32_t id, VYR_NAME_ID_VEC* ids) {
  m_id_to_synonyms.insert_or_overwrite(id, ids);
}

bool VYR_ACTION_PT_INSTANCE_IMPL::get_synonyms(const VYR_INSTANCE_NAME* name,
                                               VYR_INAME_VEC* synonyms) const {
  const VYR_NAME_ID_VEC* list = get_internal_synonyms(name->get_name_id());
  bool has = list && !list->empty();
  // A null output turns the call into a plain test for synonyms. Otherwise the output is cleared
  // even when there are none.
  if (!synonyms) return has;
  synonyms->clear();
  if (has) {
    synonyms->reserve(list->size());
    for (uint32_t id : *list) synonyms->push_back(m_ap_inst_name_service->get_instance_name(id));
  }
  return has;
}

bool VYR_ACTION_PT_INSTANCE_IMPL::adopt_synonyms(const VYR_INSTANCE_NAME* from,
                                                 VYR_INSTANCE_NAME* to) {
  // Nothing to adopt still counts as success, so a true result does not mean that ids were
  // appended.
  if (!from->can_have_synonyms() || !to->can_have_synonyms()) return true;
  const VYR_NAME_ID_VEC* list = get_internal_synonyms(from->get_name_id());
  if (!list || list->empty()) return true;
  VYR_NAME_ID_VEC* target = get_internal_synonyms(to->get_name_id());
  if (!target) target = get_or_create_synonym_list(to->get_name_id());
  if (target == list) {
    // A name adopting its own list doubles it.
    VYR_NAME_ID_VEC copy(*list);
    target->insert(target->end(), copy.begin(), copy.end());
  } else {
    target->insert(target->end(), list->begin(), list->end());
  }
  return true;
}

void VYR_ACTION_PT_INSTANCE_IMPL::remap_name_ids(const VYR_NAME_ID_MAP* id_map) {
  if (!id_map) return;
  // Keys are rewritten into a separate map because new ids may coincide with old ones still to be
  // visited, as when 3 becomes 5 and 5 becomes 3. Library ids, the values, do not change, and
  // every key must have an entry in id_map.
  INAME_LIBRARY_MAP remapped;
  for (auto it = m_iname_library_map.begin(); it != m_iname_library_map.end(); ++it) {
    const uint32_t* map_iter = id_map->lookup(it->m_key);
    VYR_ASSERT_TEXT(map_iter != nullptr, "map_iter != id_map->end()");
    remapped.insert(*map_iter, it->m_value);
  }
  m_iname_library_map = remapped;
}

// ---------------------------------------------------------------------------------------
// Partition digests

namespace {

// The one place where a stage is matched to its table; a stage other than the two known ones is an
// internal error.
VYR_PARTITION_MD5_TABLE* select_table(VYR_PARTITION_STAGE stage, VYR_PARTITION_MD5_TABLE* postmap,
                                      VYR_PARTITION_MD5_TABLE* postfit) {
  if (stage == VYR_PARTITION_POST_MAP) return postmap;
  if (stage == VYR_PARTITION_POST_FIT) return postfit;
  VYR_INTERNAL_ERROR("Unknown partition stage.");
}

}  // namespace

bool VYR_ACTION_PT_INSTANCE_IMPL::get_partition_md5(VYR_PARTITION_STAGE stage,
                                                    const char* partition,
                                                    std::string* digest) const {
  // The casts only satisfy select_table, which takes non-const tables; this method does nothing
  // but look up.
  VYR_PARTITION_MD5_TABLE* table =
      select_table(stage, const_cast<VYR_PARTITION_MD5_TABLE*>(&m_postmap_partition_md5),
                   const_cast<VYR_PARTITION_MD5_TABLE*>(&m_postfit_partition_md5));
  std::string* md5_digest = digest;
  VYR_ASSERT(md5_digest != 0);
  // Cleared before the lookup, so a miss returns false with an empty digest. A null partition uses
  // the empty key, as in the set and remove methods.
  digest->clear();
  const std::string* found = table->find(partition ? partition : "");
  if (!found) return false;
  *digest = *found;
  return true;
}

void VYR_ACTION_PT_INSTANCE_IMPL::set_partition_md5(VYR_PARTITION_STAGE stage,
                                                    const char* partition,
                                                    const std::string& digest) {
  select_table(stage, &m_postmap_partition_md5, &m_postfit_partition_md5)
      ->insert(partition ? partition : "", digest);
}

void VYR_ACTION_PT_INSTANCE_IMPL::remove_partition_md5(VYR_PARTITION_STAGE stage,
                                                       const char* partition) {
  select_table(stage, &m_postmap_partition_md5, &m_postfit_partition_md5)
      ->erase(partition ? partition : "");
}

void VYR_ACTION_PT_INSTANCE_IMPL::clear_partition_md5(VYR_PARTITION_STAGE stage) {
  select_table(stage, &m_postmap_partition_md5, &m_postfit_partition_md5)->clear();
}

// Hands out the live table, so changes made through the pointer show up in the digest methods
// above.
VYR_PARTITION_MD5_TABLE* VYR_ACTION_PT_INSTANCE_IMPL::get_raw_partition_md5(
    VYR_PARTITION_STAGE stage) {
  return select_table(stage, &m_postmap_partition_md5, &m_postfit_partition_md5);
}

// ---------------------------------------------------------------------------------------
// Component schemas

uint32_t VYR_ACTION_PT_INSTANCE_IMPL::add_component_schema(VYR_COMPONENT_SCHEMA* schema) {
  uint32_t id = m_next_cs_id;
  m_next_cs_id = id + 1;
  // The vector is sized from the counter, not from its own length. If three schemas were added and
  // then cleared, the next gets id 3: the vector grows to 4 and slots 0 to 2 are null.
  m_id_to_component_schema.resize(m_next_cs_id);
  m_id_to_component_schema[id] = schema;
  return id;
}

VYR_COMPONENT_SCHEMA* VYR_ACTION_PT_INSTANCE_IMPL::get_component_schema(uint32_t id) const {
  VYR_ASSERT(id < m_next_cs_id);
  // After a clear, an id handed out earlier passes the assertion but may lie past the end of the
  // vector; it then gives null.
  return id < m_id_to_component_schema.size() ? m_id_to_component_schema[id] : nullptr;
}

void VYR_ACTION_PT_INSTANCE_IMPL::clear_component_schemas() {
  // The schemas are borrowed and so are not deleted. The counter stays, so ids already handed out
  // are not given to other schemas.
  COMPONENT_SCHEMA_VEC().swap(m_id_to_component_schema);
}
