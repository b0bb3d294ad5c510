// The source side of an action-point instance: source files, design units, entities and the
// source components that stand for them.
#include <algorithm>
#include <climits>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#include "pyr_basics/pyr_basics.h"
#include "pyr_files/pyr_files.h"
#include "vyr_action_pt_inst_impl.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_assert.h"
#include "vyr_design_unit_sys.h"
#include "vyr_file_deps_sys.h"
#include "vyr_iname_map_sys.h"
#include "vyr_inst_schema_sys.h"
#include "vyr_msgs_sys.h"
#include "vyr_source_file_sys.h"
#include "vyr_src_comp_sys.h"

// ---------------------------------------------------------------------------------------
// Entity-name maps

namespace {

// Changes just the letters A to Z, whatever the locale: 'Q' becomes 'q', while digits, '_' and
// bytes above 127 stay as they are. The hash, equality and order below share it, which keeps them
// in agreement.
char fold(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Multiplies by 17 and adds the next byte, wrapping at 32 bits. "AB" gives 65 * 17 + 66 = 1171;
// folded it is hashed as "ab", 97 * 17 + 98 = 1747. Empty text gives 0.
uint32_t hash17(const std::string& text, bool folded) {
  uint32_t h = 0;
  for (char c : text) {
    if (folded) c = fold(c);
    // The signed char cast fixes the result on platforms where plain char is unsigned: byte 0xE9
    // counts as -23 everywhere.
    h = h * 17 + uint32_t(int32_t(static_cast<signed char>(c)));
  }
  return h;
}

}  // namespace

uint32_t STL_CASE_SENSITIVE_HASH_COMPARE::hash(const std::string& key) {
  return hash17(key, false);
}

// Byte order, so upper case sorts before lower case: "B" comes before "a".
bool STL_CASE_SENSITIVE_HASH_COMPARE::operator()(const std::string& a, const std::string& b) const {
  return a.compare(b) < 0;
}

// Names that equal accepts must hash alike, so this has to fold exactly as equal does.
uint32_t STL_CASE_INSENSITIVE_HASH_COMPARE::hash(const std::string& key) {
  return hash17(key, true);
}

bool STL_CASE_INSENSITIVE_HASH_COMPARE::equal(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

// Strict order on folded bytes, taken as unsigned so bytes above 127 sort after ASCII. When the
// common part ties, the shorter name comes first: "Ab" is before "abc". Neither of two names sorts
// first exactly when equal would accept them.
bool STL_CASE_INSENSITIVE_HASH_COMPARE::operator()(const std::string& a,
                                                   const std::string& b) const {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(fold(a[i]));
    unsigned char y = static_cast<unsigned char>(fold(b[i]));
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

// ---------------------------------------------------------------------------------------
// Lookup index of source files

// The files by the file-name part of their stored name, folded as gen_stricmp folds, each
// with its place in the list. Both rules of find_source_file need that part to agree (equal
// names ignoring case have equal folded file names), so a lookup visits only the files that
// could be accepted, in list order. The index is rebuilt when any stored name changed since
// it was built.
class VYR_SOURCE_FILE_INDEX {
 public:
  typedef std::vector<VYR_SOURCE_FILE*> FILES;

  // Adding the files in list order gives them rising order numbers, which candidates relies on.
  explicit VYR_SOURCE_FILE_INDEX(const VYR_SOURCE_FILE_LIST& files)
      : m_rename_count(VYR_SOURCE_FILE::get_rename_count()) {
    for (VYR_SOURCE_FILE* file : files) add(file);
  }

  // The size check notices files added to or taken from the list without telling the index. The
  // rename count is shared by all source files, so a rename in another instance also causes a
  // rebuild. Reordering changes neither number, which is why reorder_source_files drops the index
  // itself.
  bool is_current(size_t file_count) const {
    return m_size == file_count && m_rename_count == VYR_SOURCE_FILE::get_rename_count();
  }

  // "src/Top.v" gives "top.v"; a path without a slash is folded whole, and one ending in a slash
  // gives an empty key.
  static std::string key_of(const std::string& path) {
    size_t slash = path.rfind('/');
    std::string key = slash == std::string::npos ? path : path.substr(slash + 1);
    for (char& c : key) c = gen_tolower(c);
    return key;
  }

  // The file gets the highest order so far, so it must also be the last in the instance's list.
  void add(VYR_SOURCE_FILE* file) {
    VYR_ASSERT_TEXT(file != nullptr, "*sf_iter != 0");
    m_by_key[key_of(file->get_unmodified_filename())].push_back(SLOT{file, m_next_order++});
    ++m_size;
  }

  // False when the file is not under the key of its stored name.
  bool remove(VYR_SOURCE_FILE* file) {
    // The key comes from the name the file has now. After a rename it may lead to another bucket,
    // and the search then fails with the index unchanged; forget_source_file answers that by
    // dropping the index.
    auto it = m_by_key.find(key_of(file->get_unmodified_filename()));
    if (it == m_by_key.end()) return false;
    std::vector<SLOT>& slots = it->second;
    auto pos = std::find_if(slots.begin(), slots.end(),
                            [file](const SLOT& slot) { return slot.m_file == file; });
    if (pos == slots.end()) return false;
    slots.erase(pos);
    // Removing an emptied bucket keeps the rule that a key in the map has at least one slot.
    if (slots.empty()) m_by_key.erase(it);
    --m_size;
    return true;
  }

  size_t size() const { return m_size; }

  // The files under either key, in list order.
  void candidates(const std::string& key, const std::string& other_key, FILES* out) const {
    out->clear();
    const std::vector<SLOT>* slots = slots_of(key);
    // With equal keys the second lookup is skipped, or its files would be listed twice. With
    // different keys the buckets share no file, since a file is stored under one key.
    const std::vector<SLOT>* more = other_key == key ? nullptr : slots_of(other_key);
    std::vector<SLOT> merged;
    if (slots && more) {
      // Both buckets are sorted by order, so a merge restores list order: orders 0 and 4 with 2
      // give 0, 2, 4.
      std::merge(slots->begin(), slots->end(), more->begin(), more->end(),
                 std::back_inserter(merged),
                 [](const SLOT& a, const SLOT& b) { return a.m_order < b.m_order; });
      slots = &merged;
    } else if (!slots) {
      slots = more;
    }
    if (!slots) return;
    for (const SLOT& slot : *slots) out->push_back(slot.m_file);
  }

 private:
  // Slots of one key stay in list order: orders only grow, and a reorder rebuilds.
  struct SLOT {
    VYR_SOURCE_FILE* m_file;
    uint64_t m_order;
  };

  // The pointer goes into the map, so it must not be kept across a later add or remove.
  const std::vector<SLOT>* slots_of(const std::string& key) const {
    auto it = m_by_key.find(key);
    return it == m_by_key.end() ? nullptr : &it->second;
  }

  std::unordered_map<std::string, std::vector<SLOT>> m_by_key;
  // The count when the index was built. It is not refreshed by add or remove, so a rename since
  // then keeps the index out of date.
  uint64_t m_rename_count;
  size_t m_size = 0;
  // Kept apart from m_size because removal lowers the size but must not reuse an order. After
  // three files take 0, 1 and 2 and one is removed, the size is 2 while the next order is 3.
  uint64_t m_next_order = 0;
};

// Call this while the file is still alive, because the index reads its stored name. If the index
// cannot find the file it is thrown away, and the next find_source_file builds a new one.
void VYR_ACTION_PT_INSTANCE::forget_source_file(VYR_SOURCE_FILE* file) {
  if (m_source_file_index && !m_source_file_index->remove(file)) drop_source_file_index();
}

// Works without an index too, since deleting null does nothing. The null left behind tells
// find_source_file to rebuild.
void VYR_ACTION_PT_INSTANCE::drop_source_file_index() {
  delete m_source_file_index;
  m_source_file_index = nullptr;
}

// ---------------------------------------------------------------------------------------
// Source files

int32_t VYR_ACTION_PT_INSTANCE::next_analyze_order() const {
  // The order of a new file is its zero-based place at the end of the list, so it must be taken
  // before the file is appended: with three files present the next one gets 3.
  size_t x = m_source_files.size();
  VYR_ASSERT(x <= INT_MAX);
  return static_cast<int32_t>(x);
}

// Common last step of the create_source_file overloads. Adding to an existing index here spares a
// rebuild, as the changed list size would otherwise make it out of date. A missing index is left
// missing until a lookup needs it.
VYR_SOURCE_FILE* VYR_ACTION_PT_INSTANCE::append_source_file(VYR_SOURCE_FILE* file) {
  m_source_files.push_back(file);
  if (m_source_file_index) m_source_file_index->add(file);
  return file;
}

// Appends without looking for an existing file, so a repeated name gives a second entry. The
// overload taking an FIO_PATH does check.
VYR_SOURCE_FILE* VYR_ACTION_PT_INSTANCE::create_source_file(const std::string& name,
                                                            VYR_SOURCE_FILE::TYPE type) {
  int32_t order = next_analyze_order();
  return append_source_file(new VYR_SOURCE_FILE(name, new VYR_FILE_INFO(), type, order));
}

VYR_SOURCE_FILE* VYR_ACTION_PT_INSTANCE::create_source_file(const std::string& name,
                                                            FIO_FILE_TYPE type) {
  int32_t order = next_analyze_order();
  return append_source_file(new VYR_SOURCE_FILE(name, new VYR_FILE_INFO(), type, order,
                                                VYR_GEN_ENUM_FLAG<VYR_SOURCE_FILE::FLAG_ENUM>(1)));
}

// The stored name is relative to base_dir. A relative path is first placed under base_dir:
// "sub/a.v" with base "/w" stands for a.v in /w/sub. An absolute path skips that step but is made
// relative in the same way, so both spellings can lead to one name.
VYR_SOURCE_FILE* VYR_ACTION_PT_INSTANCE::create_source_file(
    const FIO_PATH& path, FIO_FILE_TYPE type, const std::string& base_dir, const char* library,
    VYR_GEN_ENUM_FLAG<VYR_SOURCE_FILE::FLAG_ENUM> flags) {
  FIO_PATH given = path;
  given.become_simplified();
  int32_t order = next_analyze_order();
  FIO_PATH resolved = given;
  if (!given.absolute()) {
    resolved = FIO_PATH(base_dir);
    std::string dir = given.get_directory();
    // A bare file name has no directory part, and the path then stays at base_dir.
    if (!dir.empty()) resolved.cd(dir);
    resolved.set_filename(given.get_filename());
    resolved.become_simplified();
  }
  const std::string name = resolved.get_relative_to(base_dir);

  // A file already present is returned as it is; the given type and flags are not applied to it.
  // Without a library, a match in whichever library counts as present.
  VYR_SOURCE_FILE* found = find_source_file(name, library);
  if (found) {
    vyr_debug_msg("Warning: File %s is already in the ap_inst.", name.c_str());
    if (library && *library) vyr_debug_msg("         Library: %s", library);
    return found;
  }
  VYR_SOURCE_FILE* file = new VYR_SOURCE_FILE(name, new VYR_FILE_INFO(), type, order, flags);
  if (library && *library) file->set_library(library);
  return append_source_file(file);
}

// Returns the first acceptable file in list order, or null. A file is accepted when its stored
// name equals the full requested name ignoring case, or when the file names agree and both names
// resolve to the same file. A given library must match as well.
VYR_SOURCE_FILE* VYR_ACTION_PT_INSTANCE::find_source_file(const std::string& name,
                                                          const char* library) {
  // An empty library is treated like null, which means the library is not compared.
  if (library && !*library) library = nullptr;
  FIO_PATH requested(name);
  const std::string full = requested.fullpath();
  const std::string file_name = requested.get_filename();
  // The requested name is resolved when a candidate first needs it and then reused, so
  // gen_find_file runs for it at most once per lookup, and not at all if the names match directly.
  bool resolved_requested = false;
  FIO_PATH requested_found;

  auto accepts = [&](VYR_SOURCE_FILE* file) {
    const std::string& stored = file->get_unmodified_filename();
    bool accepted = gen_stricmp(full.c_str(), stored.c_str()) == 0;
    if (!accepted && FIO_PATH::os_specific_comparison(
                         file_name.c_str(), FIO_PATH(stored).get_filename().c_str()) == 0) {
      if (!resolved_requested) {
        requested_found = gen_find_file(name);
        resolved_requested = true;
      }
      FIO_PATH file_found = gen_find_file(stored);
      // The empty test keeps two files that both failed to resolve from counting as the same file.
      accepted = !file_found.fullpath().empty() && file_found == requested_found;
    }
    if (accepted && library) {
      const char* own = file->get_library();
      // A file without a library is compared as an empty name, so it does not match a library that
      // was asked for.
      if (gen_strcmp(own ? own : "", library) != 0) accepted = false;
    }
    return accepted;
  };

  // The index is built on the first lookup and rebuilt when out of date, so creating files costs
  // nothing here until a search is made.
  if (!m_source_file_index || !m_source_file_index->is_current(m_source_files.size())) {
    drop_source_file_index();
    m_source_file_index = new VYR_SOURCE_FILE_INDEX(m_source_files);
  }
  VYR_SOURCE_FILE_INDEX::FILES candidates;
  // One key per rule of accepts: the first compares the full path, the second the file-name part.
  // When both give the same key, candidates looks it up once.
  const std::string key = VYR_SOURCE_FILE_INDEX::key_of(full);
  const std::string other_key = VYR_SOURCE_FILE_INDEX::key_of(file_name);
  m_source_file_index->candidates(key, other_key, &candidates);
  for (VYR_SOURCE_FILE* file : candidates) {
    if (accepts(file)) return file;
  }
  return nullptr;
}

// Removes the design units and entities that came from the file. The file itself stays, and its
// pointer is used just for comparison.
void VYR_ACTION_PT_INSTANCE::destroy_file_design_units(VYR_SOURCE_FILE* file) {
  for (auto it = m_design_units.begin(); it != m_design_units.end();) {
    if ((*it)->get_file() == file) {
      VYR_DESIGN_UNIT* unit = *it;
      // Erase gives the next position before the unit is deleted, so the loop does not step from a
      // removed node.
      it = m_design_units.erase(it);
      delete unit;
    } else {
      ++it;
    }
  }
  VYR_ASSERT_TEXT(m_ap_inst_impl != nullptr, "entities_cs != 0");
  // The entities are collected first because destroy_entity erases from both containers walked
  // here, which would invalidate the loops' iterators.
  VYR_ENTITY_VEC doomed;
  for (auto it = m_ap_inst_impl->m_libraries.begin(); it != m_ap_inst_impl->m_libraries.end();
       ++it) {
    VYR_ENTITY* entity = it->m_value;
    VYR_ASSERT(entity != 0);
    if (entity->get_file() == file) doomed.push_back(entity);
  }
  // These entities lost their key to another one, so the walk over m_libraries does not reach
  // them.
  for (VYR_ENTITY* entity : m_unkeyed_entities) {
    if (entity->get_file() == file) doomed.push_back(entity);
  }
  // destroy_entity detaches each from its components first.
  for (VYR_ENTITY* entity : doomed) destroy_entity(entity);
}

// The file is deleted last: the units are matched by its pointer, the index needs its name, and
// the dependencies must drop their references while it still exists. The argument must not be
// null; destroy_source_file checks that.
void VYR_ACTION_PT_INSTANCE::delete_source_file(VYR_SOURCE_FILE* file) {
  destroy_file_design_units(file);
  m_source_files.remove(file);
  forget_source_file(file);
  get_file_dependencies()->remove_all_references(file);
  delete file;
}

void VYR_ACTION_PT_INSTANCE::destroy_source_file(VYR_SOURCE_FILE* file) {
  if (!file) return;
  delete_source_file(file);
}

// Does the same work as delete_source_file but erases by position, and returns the next position
// so that a caller can go on looping. The clean-up before the erase does not alter the list, so
// pos stays valid. A null entry is simply erased.
VYR_SOURCE_FILE_LIST::iterator VYR_ACTION_PT_INSTANCE::destroy_source_file(
    const VYR_SOURCE_FILE_LIST::iterator& pos) {
  VYR_SOURCE_FILE* file = *pos;
  if (file) {
    destroy_file_design_units(file);
    forget_source_file(file);
    get_file_dependencies()->remove_all_references(file);
  }
  VYR_SOURCE_FILE_LIST::iterator next = m_source_files.erase(pos);
  delete file;
  return next;
}

// The new list must hold exactly the same file pointers as the current one. Each file found is
// crossed off old_files, so with current files a and b the list a, a has the right size but fails
// at the second a.
void VYR_ACTION_PT_INSTANCE::reorder_source_files(const VYR_SOURCE_FILE_LIST* reordered_files) {
  VYR_ASSERT(m_source_files.size() == reordered_files->size());
  if (reordered_files->empty()) return;
  // The list changes only once every file was found.
  VYR_SOURCE_FILE_LIST old_files = m_source_files;
  VYR_SOURCE_FILE_LIST new_files = *reordered_files;
  VYR_SOURCE_FILE_LIST reordered;
  while (!new_files.empty()) {
    VYR_SOURCE_FILE* file = new_files.front();
    auto it = std::find(old_files.begin(), old_files.end(), file);
    bool found_sf = it != old_files.end();
    // This must hold before the erase below, which needs a real position and not the end.
    VYR_ASSERT(found_sf);
    old_files.erase(it);
    new_files.pop_front();
    reordered.push_back(file);
  }
  VYR_ASSERT(old_files.empty() && new_files.empty());
  m_source_files.swap(reordered);
  // The list size and rename count are unchanged, so is_current would still accept the index
  // although its order numbers follow the old list.
  drop_source_file_index();
}

// ---------------------------------------------------------------------------------------
// Design units

bool VYR_ACTION_PT_INSTANCE::insert_design_unit(VYR_DESIGN_UNIT* unit) {
  // The instance owns the unit from here on and deletes it in clear_design_units,
  // destroy_design_unit or destroy_file_design_units. Names are not checked for duplicates, and
  // the result is always true.
  m_design_units.push_back(unit);
  return true;
}

bool VYR_ACTION_PT_INSTANCE::clear_design_units() {
  for (VYR_DESIGN_UNIT* unit : m_design_units) delete unit;
  m_design_units.clear();
  return true;
}

// Null is ignored. The pointer leaves the list before the unit is deleted, so no dangling entry
// remains.
void VYR_ACTION_PT_INSTANCE::destroy_design_unit(VYR_DESIGN_UNIT* unit) {
  if (!unit) return;
  m_design_units.remove(unit);
  delete unit;
}

// With several units of one name, as in different libraries, the one inserted first is returned.
// Use the overload with a library to tell them apart.
VYR_DESIGN_UNIT* VYR_ACTION_PT_INSTANCE::find_design_unit(const std::string& name) {
  for (VYR_DESIGN_UNIT* unit : m_design_units) {
    if (gen_strcmp(unit->get_name().c_str(), name.c_str()) == 0) return unit;
  }
  return nullptr;
}

VYR_DESIGN_UNIT* VYR_ACTION_PT_INSTANCE::find_design_unit(const std::string& name,
                                                          const std::string& library) {
  std::string own;
  for (VYR_DESIGN_UNIT* unit : m_design_units) {
    if (gen_strcmp(unit->get_name().c_str(), name.c_str()) != 0) continue;
    // Names are compared first, so the library is fetched just for units that could match.
    unit->get_library(own);
    if (gen_strcmp(own.c_str(), library.c_str()) == 0) return unit;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------
// Entities

namespace {

// Turns the out-parameter of get_library into a return value, so a map key can be built in one
// expression.
std::string library_of(const VYR_DESIGN_UNIT* unit) {
  std::string library;
  unit->get_library(library);
  return library;
}

}  // namespace

// Finds or creates the source component that stands for the entity's name. An entity that ignores
// case joins whatever component the search finds. A case-sensitive one does not share a
// case-insensitive component spelled differently: with "Top" present, entity "top" gets a
// component of its own. The component collection must exist already, see
// init_source_component_col.
void VYR_ACTION_PT_INSTANCE::attach_entity(VYR_ENTITY* entity) {
  const std::string& name = entity->get_name();
  VYR_SOURCE_COMPONENT_COL* col = m_source_comps;
  VYR_ASSERT_TEXT(col != nullptr, "m_src_comps != 0");
  VYR_SOURCE_COMPONENT* comp = col->find(name.c_str(), VYR_SOURCE_COMPONENT_COL_BODY::BOTH);
  bool case_sensitive = entity->is_case_sensitive();
  if (!comp) {
    comp = col->create(name.c_str(), VYR_SOURCE_COMPONENT::TYPE_IP);
  } else if (!comp->get_is_case_sensitive() && case_sensitive &&
             gen_strcmp(comp->get_component_name().c_str(), name.c_str()) != 0) {
    VYR_SOURCE_COMPONENT* own = col->create(name.c_str(), VYR_SOURCE_COMPONENT::TYPE_IP);
    // The collection refuses an exact twin; the one it holds then serves.
    comp = own ? own : col->find(name.c_str(), VYR_SOURCE_COMPONENT_COL_BODY::CASE_SENSITIVE);
  }
  VYR_ASSERT(comp != 0);
  // The component takes the case rule of the entity attached last.
  comp->set_is_case_sensitive(case_sensitive);
  comp->insert_entity(entity);
}

// Since attach_entity may have picked a component with another spelling, each component whose name
// matches ignoring case is asked to drop the entity: for "top" both "Top" and "top" are asked.
// Without a collection there is nothing to detach.
void VYR_ACTION_PT_INSTANCE::detach_entity(VYR_ENTITY* entity) {
  if (!m_source_comps) return;
  const std::string& name = entity->get_name();
  for (auto it = m_source_comps->begin(); it != m_source_comps->end(); ++it) {
    VYR_SOURCE_COMPONENT* comp = *it;
    if (gen_stricmp(comp->get_component_name().c_str(), name.c_str()) == 0) {
      comp->remove_entity(entity);
    }
  }
}

// Enters the entity in its component, in two maps by name and in two maps by name and library.
// Ownership follows m_libraries: if that insert is refused, as for a second "top" in the same
// library, the entity goes to m_unkeyed_entities so that it is still deleted later.
bool VYR_ACTION_PT_INSTANCE::insert_entity(VYR_ENTITY* entity) {
  VYR_ASSERT_TEXT(m_ap_inst_impl != nullptr, "entities_cs != 0");
  attach_entity(entity);
  const std::string& name = entity->get_name();
  m_entities.insert(name, entity);
  m_entities_ci.insert(name, entity);
  VYR_ENTITY_LIBRARY_PAIR key(name, library_of(entity));
  bool owned = m_ap_inst_impl->m_libraries.insert(key, entity);
  m_ap_inst_impl->m_libraries_ci.insert(key, entity);
  // Its key is taken: no map owns it, the instance does.
  if (!owned) m_unkeyed_entities.push_back(entity);
  return true;
}

// Takes the entity out of the components and containers before deleting it. The key is rebuilt
// from the present name and library, so these must still be the ones insert_entity used.
void VYR_ACTION_PT_INSTANCE::destroy_entity(VYR_ENTITY* entity) {
  if (!entity) return;
  detach_entity(entity);
  const std::string name = entity->get_name();
  m_entities.erase(name);
  VYR_ENTITY** ci = m_entities_ci.find(name);
  // The slot may hold an entity with another spelling, as "Top" and "top" share one when case is
  // ignored, so it is erased just when it holds this entity.
  if (ci && *ci == entity) m_entities_ci.erase(name);
  if (m_ap_inst_impl) {
    // Only the entries that hold this entity: an equal key may belong to another one.
    VYR_ENTITY_LIBRARY_PAIR key(name, library_of(entity));
    VYR_ENTITY** cs = m_ap_inst_impl->m_libraries.find(key);
    if (cs && *cs == entity) m_ap_inst_impl->m_libraries.erase(key);
    VYR_ENTITY** lib_ci = m_ap_inst_impl->m_libraries_ci.find(key);
    if (lib_ci && *lib_ci == entity) m_ap_inst_impl->m_libraries_ci.erase(key);
  }
  // Does nothing for an entity that had its own key in m_libraries.
  m_unkeyed_entities.erase(std::remove(m_unkeyed_entities.begin(), m_unkeyed_entities.end(),
                                       entity),
                           m_unkeyed_entities.end());
  delete entity;
}

VYR_ENTITY* VYR_ACTION_PT_INSTANCE::find_entity(const std::string& name, bool case_sensitive) {
  if (case_sensitive) {
    VYR_ENTITY** cs = m_entities.find(name);
    if (cs) return *cs;
    VYR_ENTITY** ci = m_entities_ci.find(name);
    // A match that differs in case counts only if the stored entity ignores case itself: a search
    // for "top" finds "TOP" when that entity is case-insensitive, and gives null when it is
    // case-sensitive.
    return ci && !(*ci)->is_case_sensitive() ? *ci : nullptr;
  }
  VYR_ENTITY** ci = m_entities_ci.find(name);
  return ci ? *ci : nullptr;
}

// With a library this is a keyed lookup with at most one result, given by the return value while
// the list stays empty. Without one it walks the maps, returns the first match and, if a list was
// passed, collects the others as well. Here an empty library string is still a library to match,
// unlike in find_source_file.
VYR_ENTITY* VYR_ACTION_PT_INSTANCE::find_entity(const std::string& name, bool case_sensitive,
                                                const char* library, VYR_ENTITY_VEC* all) {
  if (all) all->clear();
  VYR_ASSERT_TEXT(m_ap_inst_impl != nullptr, "entities_cs != 0");
  const VYR_ENTITY_LIBRARY_MAP& cs_map = m_ap_inst_impl->m_libraries;
  const VYR_ENTITY_LIBRARY_MAP_CI& ci_map = m_ap_inst_impl->m_libraries_ci;
  if (library) {
    VYR_ENTITY_LIBRARY_PAIR key(name, library);
    if (case_sensitive) {
      VYR_ENTITY* const* cs = cs_map.find(key);
      if (cs) return *cs;
      VYR_ENTITY* const* ci = ci_map.find(key);
      return ci && !(*ci)->is_case_sensitive() ? *ci : nullptr;
    }
    VYR_ENTITY* const* ci = ci_map.find(key);
    return ci ? *ci : nullptr;
  }
  VYR_ENTITY* first = nullptr;
  // Returns true when the walk may stop. With a list it returns false, so the loops go on and
  // gather further matches.
  auto take = [&](VYR_ENTITY* entity) {
    if (!first) first = entity;
    if (all) all->push_back(entity);
    return all == nullptr;  // stop at the first without a list
  };
  if (case_sensitive) {
    for (auto it = cs_map.begin(); it != cs_map.end(); ++it) {
      if (it->m_key.m_entity == name && take(it->m_value)) return first;
    }
    // Exact matches take precedence: if the first walk collected one or more, the case-insensitive
    // walk is skipped.
    if (first) return first;
  }
  for (auto it = ci_map.begin(); it != ci_map.end(); ++it) {
    if (gen_stricmp(it->m_key.m_entity.c_str(), name.c_str()) != 0) continue;
    // Same rule as in the keyed lookup: a case-sensitive entity must be matched by its exact
    // spelling.
    if (case_sensitive && it->m_value->is_case_sensitive()) continue;
    if (take(it->m_value)) return first;
  }
  return first;
}

// The walk follows m_libraries, so an entity kept in m_unkeyed_entities is not visited. Inserting
// or destroying entities during the walk changes the map under the iterator.
VYR_MAP_ENTITY_ITERATOR VYR_ACTION_PT_INSTANCE::begin_entity() {
  VYR_ASSERT_TEXT(m_ap_inst_impl != nullptr, "entities_cs != 0");
  return VYR_MAP_ENTITY_ITERATOR(m_ap_inst_impl->m_libraries.begin());
}

VYR_MAP_ENTITY_ITERATOR VYR_ACTION_PT_INSTANCE::end_entity() {
  VYR_ASSERT_TEXT(m_ap_inst_impl != nullptr, "entities_cs != 0");
  return VYR_MAP_ENTITY_ITERATOR(m_ap_inst_impl->m_libraries.end());
}

// An entity is either in m_libraries or in m_unkeyed_entities, as insert_entity uses the second
// just when the first refuses, so none is deleted twice. m_libraries_ci holds further pointers to
// them and is merely cleared.
void VYR_ACTION_PT_INSTANCE::delete_all_entities() {
  if (m_ap_inst_impl) {
    VYR_ENTITY_LIBRARY_MAP& entities = m_ap_inst_impl->m_libraries;
    for (auto it = entities.begin(); it != entities.end(); ++it) delete it->m_value;
    entities.clear();
    m_ap_inst_impl->m_libraries_ci.clear();
  }
  for (VYR_ENTITY* entity : m_unkeyed_entities) delete entity;
  // Swapping with an empty vector also releases the storage, which clear would keep.
  VYR_ENTITY_VEC().swap(m_unkeyed_entities);
}

// ---------------------------------------------------------------------------------------
// Source components and options

void VYR_ACTION_PT_INSTANCE::init_source_component_col() {
  // May be called repeatedly: an existing collection is kept. It must have run before
  // insert_entity, because attach_entity asserts that the collection exists.
  if (!m_source_comps) m_source_comps = new VYR_SOURCE_COMPONENT_COL(1, this);
}

// Brings component names back in line with the spelling of their entities. It marks the components
// that differ, takes the affected instance names out of their parents, renames the components and
// puts the names back. Without a collection there is nothing to do.
void VYR_ACTION_PT_INSTANCE::update_source_component_names() {
  VYR_SOURCE_COMPONENT_COL* col = m_source_comps;
  if (!col) return;
  VYR_ASSERT_TEXT(m_ap_inst_impl != nullptr, "entities_cs != 0");
  // Marks left from an earlier run would make the tree walk below move names whose component is
  // not being renamed.
  for (auto it = col->begin(); it != col->end(); ++it) (*it)->clear_flag(FLAG_RENAMED);

  std::vector<VYR_ENTITY*> renamed;
  VYR_ENTITY_LIBRARY_MAP& entities = m_ap_inst_impl->m_libraries;
  for (auto it = entities.begin(); it != entities.end(); ++it) {
    VYR_ENTITY* entity = it->m_value;
    VYR_ASSERT(entity != 0);
    const std::string& name = entity->get_name();
    auto found = col->find_iterator(name.c_str(), VYR_SOURCE_COMPONENT_COL_BODY::BOTH);
    if (found == col->end()) {
      found = col->find_iterator(name.c_str(), VYR_SOURCE_COMPONENT_COL_BODY::CASE_INSENSITIVE);
    }
    if (found == col->end()) continue;
    VYR_SOURCE_COMPONENT* sc = *found;
    VYR_ASSERT(sc != 0);
    // The search can succeed with a different spelling: component "TOP" found for entity "Top" is
    // marked here and renamed to "Top" further down.
    if (gen_strcmp(sc->get_component_name().c_str(), name.c_str()) != 0) {
      sc->set_flag(FLAG_RENAMED);
      renamed.push_back(entity);
    }
  }
  if (renamed.empty()) return;

  // Names keyed by a marked component's name below case-sensitive parents move with it.
  std::vector<std::pair<VYR_INSTANCE_NAME*, VYR_INSTANCE_NAME*>> moved;
  VYR_INSTANCE_NAME* tree = get_m_action_pt_tree();
  if (tree) {
    for (auto it = tree->begin_descendant(); it != tree->end_descendant(); ++it) {
      VYR_INSTANCE_NAME* name = *it;
      const VYR_INSTANCE_SCHEMA* schema = name->get_schema();
      const VYR_SOURCE_COMPONENT* sc = schema ? schema->get_source_component() : nullptr;
      if (!sc || !sc->test_flag(FLAG_RENAMED)) continue;
      VYR_INSTANCE_NAME* parent = name->get_parent();
      // A parent that is not case-sensitive is left alone, since a change of spelling does not
      // affect its children's keys.
      const VYR_INSTANCE_SCHEMA* parent_schema = parent ? parent->get_schema() : nullptr;
      if (!parent_schema || !(parent_schema->get_flag() & VYR_INSTANCE_SCHEMA::CASE_SENSITIVE))
        continue;
      // A child with a unit name of its own is not keyed by the component name, so it stays in
      // place.
      if (schema->get_unit_name()->size() != 0) continue;
      // Recorded now and removed later, because taking children out during the walk would change
      // the tree under its iterator.
      moved.emplace_back(name, parent);
    }
  }
  // Removal has to come before the rename, while the children can still be found under the old
  // component name. They are inserted again after it, under the new one.
  for (auto& m : moved) m.second->remove_child(m.first);
  for (VYR_ENTITY* entity : renamed) {
    const std::string& name = entity->get_name();
    auto found = col->find_iterator(name.c_str(), VYR_SOURCE_COMPONENT_COL_BODY::CASE_INSENSITIVE);
    if (found != col->end()) col->set_component_name(found, name.c_str());
  }
  for (auto& m : moved) m.second->insert_child(m.first);
}

// Collects the options from the section types in which the variable can appear, for this instance
// first and then for its non-primitive source components. The list is not cleared here, and the
// return value is its whole size.
uint32_t VYR_ACTION_PT_INSTANCE::get_all_generated_options(MRV_VARIABLE_TYPE_ENUM type,
                                                           VYR_ASGN_OPTION_LIST* results,
                                                           bool flag) {
  VYR_ASSERT(results != 0);
  const std::vector<MRV_SECTION_TYPE_ENUM>& sections = mrv_get_variable_section_types(type);
  auto from_section = [&](VYR_SECTION* section) {
    for (MRV_SECTION_TYPE_ENUM t : sections) {
      // The section itself may be of the wanted type, apart from its subsections of that type, so
      // both are asked.
      if (section->get_section_type() == t)
        section->get_generated_options(type, results, true, flag);
      auto cols = section->find_sections(t);
      // No subsections of this type exist, so the next type is tried.
      if (cols == section->end_sections()) continue;
      VYR_SECTION_COL* sect_col = *cols;
      VYR_ASSERT(sect_col != 0);
      for (VYR_SECTION* sub_sect : *sect_col) {
        VYR_ASSERT(sub_sect != 0);
        sub_sect->get_generated_options(type, results, true, flag);
      }
    }
  };
  from_section(this);
  if (m_source_comps) {
    for (auto it = m_source_comps->begin(); it != m_source_comps->end(); ++it) {
      VYR_SOURCE_COMPONENT* sc = *it;
      VYR_ASSERT(sc != 0);
      if (sc->is_primitive()) continue;
      from_section(sc);
    }
  }
  size_t x = results->size();
  VYR_ASSERT(x <= UINT_MAX);
  return static_cast<uint32_t>(x);
}

// A failure does not end the loops: the remaining units and entities are still told, and the
// result is false if one or more of them failed.
bool VYR_ACTION_PT_INSTANCE::on_dbb_exit() {
  bool ok = true;
  for (VYR_DESIGN_UNIT* du : m_design_units) {
    VYR_ASSERT(du != 0);
    if (!du->on_dbb_exit()) ok = false;
  }
  VYR_ASSERT_TEXT(m_ap_inst_impl != nullptr, "entities_cs != 0");
  VYR_ENTITY_LIBRARY_MAP& entities = m_ap_inst_impl->m_libraries;
  for (auto it = entities.begin(); it != entities.end(); ++it) {
    VYR_ENTITY* entity = it->m_value;
    VYR_ASSERT(entity != 0);
    if (!entity->on_dbb_exit()) ok = false;
  }
  return ok;
}

// Needs m_ap_inst_impl to exist. The source-file deletion functions depend on this to drop
// references to a file before it goes.
VYR_FILE_DEPENDENCIES* VYR_ACTION_PT_INSTANCE::get_file_dependencies() {
  return m_ap_inst_impl->get_file_dependencies();
}
