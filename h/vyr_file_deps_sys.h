// File dependencies: which source files depend on which (forward and reverse), and which
// instance subtrees depend on which files (plain and secure tables), for one action-point
// instance; and the small notification pair of a dependency source and its targets.
#pragma once

#include <cstdint>
#include <list>
#include <ostream>

#include "vyr_export.h"
#include "vyr_mem_sys.h"
#include "vyr_vlt_fwd.h"
#include "vyr_vlt_sys.h"
#include "zrk_hash.h"

class VYR_SOURCE_FILE;
class VYR_INSTANCE_NAME;
class VYR_NAME_SERVICE;
struct VYR_FILE_DEP_INDEX;

typedef ZRK_HASH_SET<VYR_SOURCE_FILE*> VYR_SOURCE_FILE_SET;
typedef ZRK_HASH<VYR_SOURCE_FILE*, VYR_SOURCE_FILE_SET> VYR_FILE_DEP_TABLE;
typedef ZRK_HASH<uint32_t, VYR_SOURCE_FILE_SET> VYR_HIER_DEP_TABLE;
typedef ZRK_HASH_SET_LITE<VYR_INSTANCE_NAME*> VYR_INAME_SKIP_SET;

// ---------------------------------------------------------------------------------------
// The file graph. The tables borrow the files and names they refer to. A name counts by its
// id; a null name is id 0. The queries add to the given set and never clear it.

class VYR_EXPORT VYR_FILE_DEPENDENCIES {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_FILE_DEPENDENCIES> s_thunk;
  typedef VYR_FILE_DEP_TABLE::iterator FILE_ITERATOR;
  typedef VYR_HIER_DEP_TABLE::iterator HIER_ITERATOR;

  VYR_FILE_DEPENDENCIES();
  VYR_FILE_DEPENDENCIES(const VYR_FILE_DEPENDENCIES& other);
  VYR_FILE_DEPENDENCIES& operator=(const VYR_FILE_DEPENDENCIES& other);
  ~VYR_FILE_DEPENDENCIES();

  // b becomes a dependent of a.
  void add_dependent(VYR_SOURCE_FILE* a, VYR_SOURCE_FILE* b);
  void add_dependent(const VYR_INSTANCE_NAME* name, VYR_SOURCE_FILE* file);
  void add_dependent(uint32_t name_id, VYR_SOURCE_FILE* file);
  void add_dependent(uint32_t name_id, const VYR_SOURCE_FILE_SET& files);
  void add_secure_dependent(const VYR_INSTANCE_NAME* name, VYR_SOURCE_FILE* file);
  void add_secure_dependent(uint32_t name_id, VYR_SOURCE_FILE* file);
  void add_secure_dependent(uint32_t name_id, const VYR_SOURCE_FILE_SET& files);

  void get_direct_dependents(VYR_SOURCE_FILE* file, VYR_SOURCE_FILE_SET& out) const;
  void get_direct_dependents(const VYR_INSTANCE_NAME* name, VYR_SOURCE_FILE_SET& out) const;
  void get_secure_dependents(const VYR_INSTANCE_NAME* name, VYR_SOURCE_FILE_SET& out) const;
  void get_reverse_dependents(VYR_SOURCE_FILE* file, VYR_SOURCE_FILE_SET& out) const;
  // Adds every file reachable from the set through forward dependents.
  void get_transitive_dependents(VYR_SOURCE_FILE_SET& files) const;
  // The plain sets of the name and of the children below it whose schema is a
  // macrofunction of an IP component, recursively.
  void get_tree_dependents(const VYR_INSTANCE_NAME* name, VYR_SOURCE_FILE_SET& out) const;
  void get_secure_tree_dependents(const VYR_INSTANCE_NAME* name, VYR_SOURCE_FILE_SET& out,
                                  const VYR_INAME_SKIP_SET* skip = nullptr) const;

  // A null b removes every dependent of a.
  void remove_dependent(VYR_SOURCE_FILE* a, VYR_SOURCE_FILE* b);
  // A null file empties the id's set; an emptied set loses its entry.
  void remove_dependent(const VYR_INSTANCE_NAME* name, VYR_SOURCE_FILE* file);
  void remove_dependent(uint32_t name_id, VYR_SOURCE_FILE* file);
  void remove_secure_dependent(const VYR_INSTANCE_NAME* name, VYR_SOURCE_FILE* file);
  void remove_secure_dependent(uint32_t name_id, VYR_SOURCE_FILE* file);
  void remove_secure_tree_dependents(const VYR_INSTANCE_NAME* name,
                                     const VYR_INAME_SKIP_SET* skip = nullptr);
  // The file leaves every table; hierarchy entries stay, even when emptied.
  void remove_all_references(VYR_SOURCE_FILE* file);
  void remove_all_dependents();

  FILE_ITERATOR get_fwd_dependents_begin_iter() const { return m_fwd_dependents.begin(); }
  FILE_ITERATOR get_fwd_dependents_end_iter() const { return m_fwd_dependents.end(); }
  FILE_ITERATOR get_rev_dependents_begin_iter() const { return m_reverse_dependents.begin(); }
  FILE_ITERATOR get_rev_dependents_end_iter() const { return m_reverse_dependents.end(); }
  HIER_ITERATOR get_hier_dependents_begin_iter() const { return m_hier_dependents.begin(); }
  HIER_ITERATOR get_hier_dependents_end_iter() const { return m_hier_dependents.end(); }
  HIER_ITERATOR get_secure_dependents_begin_iter() const {
    return m_hier_secure_dependents.begin();
  }
  HIER_ITERATOR get_secure_dependents_end_iter() const { return m_hier_secure_dependents.end(); }

  // The forward table and the two hierarchy tables, names by their short paths.
  void debug_dump(std::ostream& out) const;

  // Stored form: the four tables in order, files as references.
  void operator<<(VYR_VLT_SEGMENT& segment);
  const VLT_STATIC_THUNK_INFO* operator<<(VLT_MAGIC) const { return &s_thunk; }
  const VLT_STATIC_THUNK_INFO* vlt_thunk_info() const { return &s_thunk; }
  bool is_auto_match_vlt_xfr(const VYR_FILE_DEPENDENCIES* other, VLT_MATCH_DATA* data) const;

 private:
  void add_hier(bool secure, uint32_t name_id, VYR_SOURCE_FILE* file);
  void remove_hier(bool secure, uint32_t name_id, VYR_SOURCE_FILE* file);
  void prune_holders(VYR_SOURCE_FILE* file);
  void rebuild_index();

  VYR_FILE_DEP_TABLE m_fwd_dependents;
  VYR_FILE_DEP_TABLE m_reverse_dependents;
  VYR_HIER_DEP_TABLE m_hier_dependents;
  VYR_HIER_DEP_TABLE m_hier_secure_dependents;
  // Not stored: from a file to the hierarchy ids holding it; rebuilt after a read.
  VYR_FILE_DEP_INDEX* m_index = nullptr;
};

// ---------------------------------------------------------------------------------------
// Notification pair: a modified source marks its targets out of date.

class VYR_DEPENDENCY_TARGET;
typedef std::list<VYR_DEPENDENCY_TARGET*, VYR_STL_ALLOCATOR<VYR_DEPENDENCY_TARGET*>>
    VYR_DEPENDENCY_TARGET_LIST;

class VYR_EXPORT VYR_DEPENDENCY_SOURCE : public VLT_VIRTUAL_OBJECT {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_DEPENDENCY_SOURCE> s_thunk;
  typedef VYR_DEPENDENCY_TARGET_LIST::const_iterator const_iterator;
  typedef VYR_DEPENDENCY_TARGET_LIST::iterator iterator;

  VYR_DEPENDENCY_SOURCE() = default;
  VYR_DEPENDENCY_SOURCE(const VYR_DEPENDENCY_SOURCE& other);
  VYR_DEPENDENCY_SOURCE& operator=(const VYR_DEPENDENCY_SOURCE& other);

  ~VYR_DEPENDENCY_SOURCE() override;
  void serialize(VLT_SEGMENT& segment) override;
  const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override;
  void* vlt_this_ptr() override;
  virtual bool is_auto_match_vlt_xfr(const VYR_DEPENDENCY_SOURCE* other,
                                     VLT_MATCH_DATA* data) const;
  // " # dependents: " and the number of entries.
  virtual void debug_dump(std::ostream& out) const;

  void insert_dependent(VYR_DEPENDENCY_TARGET* target);
  // Removes every entry of the target.
  void remove_dependent(VYR_DEPENDENCY_TARGET* target);
  // Becoming modified marks every target out of date.
  void set_modified(bool modified);
  bool get_modified() const { return m_modified; }
  const_iterator begin_dependent() const { return m_dependents.begin(); }
  const_iterator end_dependent() const { return m_dependents.end(); }

  void operator<<(VYR_VLT_SEGMENT& segment);

 protected:
  iterator begin_dependent() { return m_dependents.begin(); }
  iterator end_dependent() { return m_dependents.end(); }

 private:
  VYR_DEPENDENCY_TARGET_LIST m_dependents;
  bool m_modified = false;
};

class VYR_EXPORT VYR_DEPENDENCY_TARGET : public VLT_VIRTUAL_OBJECT {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_DEPENDENCY_TARGET> s_thunk;

  VYR_DEPENDENCY_TARGET() = default;
  VYR_DEPENDENCY_TARGET(const VYR_DEPENDENCY_TARGET& other);
  VYR_DEPENDENCY_TARGET& operator=(const VYR_DEPENDENCY_TARGET& other);

  ~VYR_DEPENDENCY_TARGET() override;
  void serialize(VLT_SEGMENT& segment) override;
  const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override;
  void* vlt_this_ptr() override;
  virtual bool is_auto_match_vlt_xfr(const VYR_DEPENDENCY_TARGET* other,
                                     VLT_MATCH_DATA* data) const;

  bool get_out_of_date() const { return m_out_of_date; }
  void set_out_of_date(bool out_of_date) { m_out_of_date = out_of_date; }

  void operator<<(VYR_VLT_SEGMENT& segment);

 private:
  bool m_out_of_date = false;
};
