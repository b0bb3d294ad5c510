// The file graph and the dependency notification pair.
#include "vyr_file_deps_sys.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "vyr_assert.h"
#include "vyr_inst_name_sys.h"
#include "vyr_inst_schema_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_source_file_sys.h"
#include "vyr_src_comp_sys.h"

// From a file to the hierarchy entries holding it, each as (id << 1) | secure. An entry that
// lets the file go stays listed until the list is more than twice its live count plus a few;
// the list is then pruned to the entries that still hold the file.
struct VYR_FILE_DEP_INDEX {
  VYR_MEM_OPERATORS
  struct HOLDERS {
    // May hold stale keys, and the same key twice when a file left an entry and came back before a
    // prune. m_live counts only the entries that hold the file now, so it can be smaller than the
    // list.
    std::vector<uint64_t, VYR_STL_ALLOCATOR<uint64_t>> m_keys;
    uint32_t m_live = 0;
  };
  std::unordered_map<VYR_SOURCE_FILE*, HOLDERS, std::hash<VYR_SOURCE_FILE*>,
                     std::equal_to<VYR_SOURCE_FILE*>,
                     VYR_STL_ALLOCATOR<std::pair<VYR_SOURCE_FILE* const, HOLDERS>>>
      m_holders;

  // The low bit selects the table and the rest is the name id: id 5 gives 10 in the plain table
  // and 11 in the secure one. Widening before the shift keeps all 32 bits of the id.
  static uint64_t key(bool secure, uint32_t id) { return (uint64_t(id) << 1) | (secure ? 1 : 0); }
  // To be called only when the file has just become a member of that entry; a second call for the
  // same membership would make m_live too high and fail the assertion in prune_holders.
  void add(VYR_SOURCE_FILE* file, uint64_t holder) {
    HOLDERS& h = m_holders[file];
    h.m_keys.push_back(holder);
    ++h.m_live;
  }
};

namespace {

typedef std::vector<const VYR_INSTANCE_NAME*, VYR_STL_ALLOCATOR<const VYR_INSTANCE_NAME*>>
    VYR_NAME_WORK_LIST;
typedef std::vector<VYR_SOURCE_FILE*, VYR_STL_ALLOCATOR<VYR_SOURCE_FILE*>> VYR_FILE_WORK_LIST;

uint32_t name_key(const VYR_INSTANCE_NAME* name) {
  // Key 0 stands for "no name". Real names must have a nonzero id, so the two cannot share an
  // entry.
  if (name == nullptr) return 0;
  uint32_t id = name->get_name_id();
  VYR_ASSERT_TEXT(id != 0, "Name ID was not set");
  return id;
}

// Adds to out without clearing it, so a caller can gather several entries into one set. A null
// set, the result of a failed lookup, adds nothing.
void add_all(const VYR_SOURCE_FILE_SET* from, VYR_SOURCE_FILE_SET& out) {
  if (from == nullptr) return;
  for (VYR_SOURCE_FILE* f : *from) out.insert(f);
}

// A child the tree walks descend into: a macrofunction schema of an IP component.
bool descends_into(const VYR_INSTANCE_NAME* child) {
  // The walk stops at a child that is null, has no schema, lacks the macrofunction flag, or whose
  // component is absent or not IP. Nothing below such a child is reached through it.
  if (child == nullptr) return false;
  const VYR_INSTANCE_SCHEMA* schema = child->get_schema();
  if (schema == nullptr || (schema->get_flag() & VYR_INSTANCE_SCHEMA::MACROFUNCTION_TYPE) == 0)
    return false;
  const VYR_SOURCE_COMPONENT* component = schema->get_source_component();
  return component != nullptr && component->is_ip();
}

// Appends the children of `name` that the walk descends into, skipping those in `skip`.
void push_children(const VYR_INSTANCE_NAME* name, const VYR_INAME_SKIP_SET* skip,
                   VYR_NAME_WORK_LIST& work) {
  VYR_NAME_SERVICE* service = name->get_name_service();
  VYR_ASSERT_TEXT(service != nullptr, "m_name_service");
  for (VYR_CONST_NAME_ITERATOR it = name->begin_child(), end = name->end_child(); it != end; ++it) {
    VYR_INSTANCE_NAME* child = service->get_instance_name(it.get_id());
    if (!descends_into(child)) continue;
    // The skip set is tested for children only, so the root is visited even if it is listed. A
    // skipped child takes its whole subtree out of the walk.
    if (skip != nullptr && skip->size() != 0 && skip->contains(child)) continue;
    work.push_back(child);
  }
}

// Visits `root` and every name the tree walk reaches from it, each once.
template <class VISIT>
void walk_tree(const VYR_INSTANCE_NAME* root, const VYR_INAME_SKIP_SET* skip, VISIT visit) {
  // A null root still gets one visit, which name_key turns into key 0; the tree queries and the
  // tree removal therefore also work on the entry without a name.
  if (root == nullptr) {
    visit(root);
    return;
  }
  // An explicit stack instead of recursion, so deep hierarchies do not use up the call stack.
  // There is no record of visited names: "each once" rests on every name having one parent.
  VYR_NAME_WORK_LIST work;
  work.push_back(root);
  while (!work.empty()) {
    const VYR_INSTANCE_NAME* name = work.back();
    work.pop_back();
    visit(name);
    push_children(name, skip, work);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Construction

VYR_FILE_DEPENDENCIES::VYR_FILE_DEPENDENCIES() : m_index(new VYR_FILE_DEP_INDEX()) {}

// The index can be copied as it is, because its keys are ids and not pointers into the tables;
// they are equally valid for the copied tables. The source files themselves are shared by both
// graphs.
VYR_FILE_DEPENDENCIES::VYR_FILE_DEPENDENCIES(const VYR_FILE_DEPENDENCIES& other)
    : m_fwd_dependents(other.m_fwd_dependents),
      m_reverse_dependents(other.m_reverse_dependents),
      m_hier_dependents(other.m_hier_dependents),
      m_hier_secure_dependents(other.m_hier_secure_dependents),
      m_index(new VYR_FILE_DEP_INDEX(*other.m_index)) {}

VYR_FILE_DEPENDENCIES& VYR_FILE_DEPENDENCIES::operator=(const VYR_FILE_DEPENDENCIES& other) {
  if (this == &other) return *this;
  m_fwd_dependents = other.m_fwd_dependents;
  m_reverse_dependents = other.m_reverse_dependents;
  m_hier_dependents = other.m_hier_dependents;
  m_hier_secure_dependents = other.m_hier_secure_dependents;
  *m_index = *other.m_index;
  return *this;
}

VYR_FILE_DEPENDENCIES::~VYR_FILE_DEPENDENCIES() {
  // Has to come before the delete, since it also clears the index.
  remove_all_dependents();
  delete m_index;
}

// ---------------------------------------------------------------------------------------
// Adding

void VYR_FILE_DEPENDENCIES::add_dependent(VYR_SOURCE_FILE* a, VYR_SOURCE_FILE* b) {
  VYR_ASSERT_TEXT(a != nullptr && b != nullptr, "src_file && dep_file");
  // The two tables mirror each other: b is in the forward set of a exactly when a is in the
  // reverse set of b. Each change to one needs the matching change to the other. Adding the same
  // pair again changes nothing.
  m_fwd_dependents[a].insert(b);
  m_reverse_dependents[b].insert(a);
}

// The public forms for plain and secure entries, by name or by id, all end in add_hier, the one
// place that keeps table and index in step.
void VYR_FILE_DEPENDENCIES::add_dependent(const VYR_INSTANCE_NAME* name, VYR_SOURCE_FILE* file) {
  add_hier(false, name_key(name), file);
}

void VYR_FILE_DEPENDENCIES::add_dependent(uint32_t name_id, VYR_SOURCE_FILE* file) {
  add_hier(false, name_id, file);
}

void VYR_FILE_DEPENDENCIES::add_dependent(uint32_t name_id, const VYR_SOURCE_FILE_SET& files) {
  for (VYR_SOURCE_FILE* f : files) add_hier(false, name_id, f);
}

void VYR_FILE_DEPENDENCIES::add_secure_dependent(const VYR_INSTANCE_NAME* name,
                                                 VYR_SOURCE_FILE* file) {
  add_hier(true, name_key(name), file);
}

void VYR_FILE_DEPENDENCIES::add_secure_dependent(uint32_t name_id, VYR_SOURCE_FILE* file) {
  add_hier(true, name_id, file);
}

void VYR_FILE_DEPENDENCIES::add_secure_dependent(uint32_t name_id,
                                                 const VYR_SOURCE_FILE_SET& files) {
  for (VYR_SOURCE_FILE* f : files) add_hier(true, name_id, f);
}

void VYR_FILE_DEPENDENCIES::add_hier(bool secure, uint32_t name_id, VYR_SOURCE_FILE* file) {
  VYR_ASSERT_TEXT(file != nullptr, "src_file");
  VYR_HIER_DEP_TABLE& table = secure ? m_hier_secure_dependents : m_hier_dependents;
  // Indexed only if the file was new to the entry; a repeated add must not raise m_live, because a
  // single removal would then leave the count too high.
  if (table[name_id].insert(file)) m_index->add(file, VYR_FILE_DEP_INDEX::key(secure, name_id));
}

// ---------------------------------------------------------------------------------------
// Queries

void VYR_FILE_DEPENDENCIES::get_direct_dependents(VYR_SOURCE_FILE* file,
                                                  VYR_SOURCE_FILE_SET& out) const {
  add_all(m_fwd_dependents.find(file), out);
}

void VYR_FILE_DEPENDENCIES::get_direct_dependents(const VYR_INSTANCE_NAME* name,
                                                  VYR_SOURCE_FILE_SET& out) const {
  add_all(m_hier_dependents.find(name_key(name)), out);
}

void VYR_FILE_DEPENDENCIES::get_secure_dependents(const VYR_INSTANCE_NAME* name,
                                                  VYR_SOURCE_FILE_SET& out) const {
  add_all(m_hier_secure_dependents.find(name_key(name)), out);
}

void VYR_FILE_DEPENDENCIES::get_reverse_dependents(VYR_SOURCE_FILE* file,
                                                   VYR_SOURCE_FILE_SET& out) const {
  add_all(m_reverse_dependents.find(file), out);
}

// A work list of the files added so far: each file is expanded once, so cycles end.
void VYR_FILE_DEPENDENCIES::get_transitive_dependents(VYR_SOURCE_FILE_SET& files) const {
  // Starts from a copy, because files grows during the loop. The files passed in stay in the
  // result: with a and b depending on each other, {a} gains b, then b finds a already present and
  // the loop ends with {a, b}.
  VYR_FILE_WORK_LIST work(files.begin(), files.end());
  while (!work.empty()) {
    VYR_SOURCE_FILE* f = work.back();
    work.pop_back();
    const VYR_SOURCE_FILE_SET* dependents = m_fwd_dependents.find(f);
    if (dependents == nullptr) continue;
    for (VYR_SOURCE_FILE* d : *dependents)
      if (files.insert(d)) work.push_back(d);
  }
}

void VYR_FILE_DEPENDENCIES::get_tree_dependents(const VYR_INSTANCE_NAME* name,
                                                VYR_SOURCE_FILE_SET& out) const {
  walk_tree(name, nullptr,
            [&](const VYR_INSTANCE_NAME* n) { add_all(m_hier_dependents.find(name_key(n)), out); });
}

void VYR_FILE_DEPENDENCIES::get_secure_tree_dependents(const VYR_INSTANCE_NAME* name,
                                                       VYR_SOURCE_FILE_SET& out,
                                                       const VYR_INAME_SKIP_SET* skip) const {
  walk_tree(name, skip, [&](const VYR_INSTANCE_NAME* n) {
    add_all(m_hier_secure_dependents.find(name_key(n)), out);
  });
}

// ---------------------------------------------------------------------------------------
// Removing

void VYR_FILE_DEPENDENCIES::remove_dependent(VYR_SOURCE_FILE* a, VYR_SOURCE_FILE* b) {
  // A null b removes all the files recorded for a. An unknown a is ignored.
  VYR_SOURCE_FILE_SET* forward = m_fwd_dependents.find(a);
  if (forward == nullptr) return;
  auto drop_reverse = [this](VYR_SOURCE_FILE* x, VYR_SOURCE_FILE* from) {
    VYR_SOURCE_FILE_SET* reverse = m_reverse_dependents.find(x);
    if (reverse == nullptr) return;
    reverse->erase(from);
    // Emptied sets are erased, so a set found in the reverse table has members;
    // remove_all_references asserts this.
    if (reverse->size() == 0) m_reverse_dependents.erase(x);
  };
  if (b != nullptr) {
    if (forward->erase(b)) drop_reverse(b, a);
  } else {
    // Safe to loop over the forward set here, as the lambda changes only the reverse table. The
    // set is cleared afterwards.
    for (VYR_SOURCE_FILE* x : *forward) drop_reverse(x, a);
    forward->clear();
  }
  // Erasing the entry ends the life of the set behind forward, so this must remain the last use of
  // it.
  if (forward->size() == 0) m_fwd_dependents.erase(a);
}

void VYR_FILE_DEPENDENCIES::remove_dependent(const VYR_INSTANCE_NAME* name, VYR_SOURCE_FILE* file) {
  remove_hier(false, name_key(name), file);
}

void VYR_FILE_DEPENDENCIES::remove_dependent(uint32_t name_id, VYR_SOURCE_FILE* file) {
  remove_hier(false, name_id, file);
}

void VYR_FILE_DEPENDENCIES::remove_secure_dependent(const VYR_INSTANCE_NAME* name,
                                                    VYR_SOURCE_FILE* file) {
  remove_hier(true, name_key(name), file);
}

void VYR_FILE_DEPENDENCIES::remove_secure_dependent(uint32_t name_id, VYR_SOURCE_FILE* file) {
  remove_hier(true, name_id, file);
}

void VYR_FILE_DEPENDENCIES::remove_hier(bool secure, uint32_t name_id, VYR_SOURCE_FILE* file) {
  VYR_HIER_DEP_TABLE& table = secure ? m_hier_secure_dependents : m_hier_dependents;
  VYR_SOURCE_FILE_SET* files = table.find(name_id);
  if (files == nullptr) return;
  // Takes one holding of the file out of the index. The caller must already have taken the file
  // out of the entry's set, since pruning consults the tables to decide which keys are still true.
  auto unindex = [this](VYR_SOURCE_FILE* f) {
    auto holders = m_index->m_holders.find(f);
    if (holders == m_index->m_holders.end()) return;
    VYR_FILE_DEP_INDEX::HOLDERS& h = holders->second;
    // When the last holder goes, the whole list goes with it, stale keys included.
    if (--h.m_live == 0) {
      // The stale key is left in place to avoid a search on each removal. With 3 live entries the
      // list is pruned once it has more than 14 keys, so the cost of a prune is spread over many
      // removals.
      m_index->m_holders.erase(holders);
    } else if (h.m_keys.size() > 2 * size_t(h.m_live) + 8) {
      prune_holders(f);
    }
  };
  if (file != nullptr) {
    if (files->erase(file)) unindex(file);
  } else {
    // The set is copied and emptied before any file is unindexed. If it were still full, a prune
    // would count this entry as a holder although m_live has already dropped, and its assertion
    // would fail.
    VYR_FILE_WORK_LIST gone(files->begin(), files->end());
    files->clear();
    for (VYR_SOURCE_FILE* f : gone) unindex(f);
  }
  if (files->size() == 0) table.erase(name_id);
}

void VYR_FILE_DEPENDENCIES::remove_secure_tree_dependents(const VYR_INSTANCE_NAME* name,
                                                          const VYR_INAME_SKIP_SET* skip) {
  // The null file empties the secure entry of each visited name. Only the tables change, not the
  // names, so the walk can go on while entries disappear.
  walk_tree(name, skip,
            [&](const VYR_INSTANCE_NAME* n) { remove_hier(true, name_key(n), nullptr); });
}

void VYR_FILE_DEPENDENCIES::remove_all_references(VYR_SOURCE_FILE* src_file) {
  // First the file's own forward edges with their mirrors, then the edges other files have to it.
  remove_dependent(src_file, nullptr);
  if (const VYR_SOURCE_FILE_SET* reverse = m_reverse_dependents.find(src_file)) {
    // A copy, because each remove_dependent below erases from the reverse set and the last one
    // erases the set itself.
    VYR_SOURCE_FILE_SET local_set = *reverse;
    VYR_ASSERT_TEXT(local_set.size() != 0, "!local_set.empty()");
    for (VYR_SOURCE_FILE* a : local_set) remove_dependent(a, src_file);
  }
  VYR_ASSERT_TEXT(m_reverse_dependents.find(src_file) == nullptr,
                  "m_reverse_dependents.find(src_file) == m_reverse_dependents.end()");
  // Through the index: the entries holding the file, which stay even when emptied.
  auto holders = m_index->m_holders.find(src_file);
  if (holders == m_index->m_holders.end()) return;
  // Works on the tables directly and not through remove_hier, which would prune or erase the very
  // list being looped over. Stale and repeated keys do no harm: the entry is missing or the file
  // is no longer in it.
  for (uint64_t key : holders->second.m_keys) {
    VYR_HIER_DEP_TABLE& table = (key & 1) != 0 ? m_hier_secure_dependents : m_hier_dependents;
    VYR_SOURCE_FILE_SET* files = table.find(uint32_t(key >> 1));
    if (files != nullptr) files->erase(src_file);
  }
  // The whole holder record is dropped at once, so m_live needs no counting down in the loop.
  m_index->m_holders.erase(holders);
}

void VYR_FILE_DEPENDENCIES::remove_all_dependents() {
  m_fwd_dependents.clear();
  m_reverse_dependents.clear();
  m_hier_dependents.clear();
  m_hier_secure_dependents.clear();
  // The index has to be emptied with the tables, or later adds would count on top of old holders.
  m_index->m_holders.clear();
}

// Called when the file still has live holders, so the lookup finds an existing record. The order
// of the keys is lost, which nothing depends on.
void VYR_FILE_DEPENDENCIES::prune_holders(VYR_SOURCE_FILE* file) {
  VYR_FILE_DEP_INDEX::HOLDERS& h = m_index->m_holders[file];
  auto& keys = h.m_keys;
  std::sort(keys.begin(), keys.end());
  // Repeats must go as well as stale keys. A file that left entry 5 and came back has key 10
  // twice, and both would pass the test below although m_live counts one.
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  keys.erase(std::remove_if(keys.begin(), keys.end(),
                            [&](uint64_t key) {
                              const VYR_HIER_DEP_TABLE& table =
                                  (key & 1) != 0 ? m_hier_secure_dependents : m_hier_dependents;
                              const VYR_SOURCE_FILE_SET* files = table.find(uint32_t(key >> 1));
                              return files == nullptr || !files->contains(file);
                            }),
             keys.end());
  // Each live membership has exactly one key left; a difference means that a table was changed
  // without the index.
  VYR_ASSERT_TEXT(keys.size() == h.m_live, "keys.size() == h.m_live");
}

// The index holds nothing that cannot be derived from the two hierarchy tables, so it can be built
// anew after they have been filled by a route other than add_hier. Each set lists a file once, so
// every m_live again equals the length of its list.
void VYR_FILE_DEPENDENCIES::rebuild_index() {
  m_index->m_holders.clear();
  for (auto& entry : m_hier_dependents)
    for (VYR_SOURCE_FILE* f : entry.m_value)
      m_index->add(f, VYR_FILE_DEP_INDEX::key(false, entry.m_key));
  for (auto& entry : m_hier_secure_dependents)
    for (VYR_SOURCE_FILE* f : entry.m_value)
      m_index->add(f, VYR_FILE_DEP_INDEX::key(true, entry.m_key));
}

// ---------------------------------------------------------------------------------------
// Dump

namespace {

void dump_files(std::ostream& out, const VYR_SOURCE_FILE_SET& files) {
  out << " dependents : \n";
  for (VYR_SOURCE_FILE* f : files) out << '\t' << f->get_filename() << "\n";
}

void dump_hier(std::ostream& out, const char* title, const VYR_HIER_DEP_TABLE& table) {
  out << title << "-------------------------------\n";
  for (auto& entry : table) {
    // Names go without cleaning the graph: an id without a name prints as the id.
    VYR_INSTANCE_NAME* name = VYR_NAME_MGR::get_iname(entry.m_key);
    if (name != nullptr)
      out << name->get_short_hpath();
    else
      out << entry.m_key;
    dump_files(out, entry.m_value);
  }
}

}  // namespace

void VYR_FILE_DEPENDENCIES::debug_dump(std::ostream& out) const {
  out << "Source File Direct Dependents\n"
      << "-------------------------------\n";
  // The reverse table is not printed, since it holds the same edges as this one.
  for (auto& entry : m_fwd_dependents) {
    out << entry.m_key->get_filename();
    dump_files(out, entry.m_value);
  }
  dump_hier(out, "Hierarchy Direct Dependents\n", m_hier_dependents);
  dump_hier(out, "Hierarchy Secure Dependents\n", m_hier_secure_dependents);
}

// ---------------------------------------------------------------------------------------
// Notification pair

VYR_DEPENDENCY_SOURCE::VYR_DEPENDENCY_SOURCE(const VYR_DEPENDENCY_SOURCE& other)
    : VLT_VIRTUAL_OBJECT(), m_dependents(other.m_dependents), m_modified(other.m_modified) {}

// Copies the flag directly and not through set_modified, so no target is notified even if the
// source becomes modified by the assignment. Both sources then list the same targets.
VYR_DEPENDENCY_SOURCE& VYR_DEPENDENCY_SOURCE::operator=(const VYR_DEPENDENCY_SOURCE& other) {
  m_dependents = other.m_dependents;
  m_modified = other.m_modified;
  return *this;
}

VYR_DEPENDENCY_SOURCE::~VYR_DEPENDENCY_SOURCE() {}

void VYR_DEPENDENCY_SOURCE::debug_dump(std::ostream& out) const {
  out << " # dependents: " << m_dependents.size();
}

// Only the pointer is kept, so a target has to be removed from its sources before it is destroyed.
// An already modified source does not notify a target added now; that waits for the next change
// from unmodified to modified.
void VYR_DEPENDENCY_SOURCE::insert_dependent(VYR_DEPENDENCY_TARGET* target) {
  m_dependents.push_back(target);
}

void VYR_DEPENDENCY_SOURCE::remove_dependent(VYR_DEPENDENCY_TARGET* target) {
  m_dependents.remove(target);
}

void VYR_DEPENDENCY_SOURCE::set_modified(bool modified) {
  // Only the step from false to true notifies. Calling with true, true, false, true notifies
  // twice, on the first and the last call.
  if (modified == m_modified) return;
  m_modified = modified;
  // Clearing the flag leaves the targets out of date; their own flags are reset separately.
  if (!modified) return;
  // m_modified is already set here, so a target that calls back with true returns at once instead
  // of starting another round.
  for (VYR_DEPENDENCY_TARGET* target : m_dependents) target->set_out_of_date(true);
}

// The copy takes over the state but is not entered in any source's list; it gets notifications
// only after its own insert_dependent.
VYR_DEPENDENCY_TARGET::VYR_DEPENDENCY_TARGET(const VYR_DEPENDENCY_TARGET& other)
    : VLT_VIRTUAL_OBJECT(), m_out_of_date(other.m_out_of_date) {}

VYR_DEPENDENCY_TARGET& VYR_DEPENDENCY_TARGET::operator=(const VYR_DEPENDENCY_TARGET& other) {
  m_out_of_date = other.m_out_of_date;
  return *this;
}

VYR_DEPENDENCY_TARGET::~VYR_DEPENDENCY_TARGET() {}
