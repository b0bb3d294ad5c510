// Bodies of the Tcl commands over one loaded compile database, and the state they keep
// between calls. The handlers parse the arguments first and run a body only when the parse
// succeeded and showed no help; a body reports its errors through the binding library and
// never changes the handler's status.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pyr_script/pyr_script.h"
#include "vyr_export.h"
#include "zrk_hash.h"

class VYR_ASSIGNMENT;
class VYR_OPTION;
class VYR_CMP_ACTION_PT_INSTANCE;

// One body: the interpreter, the parsed arguments, and the call's argument texts (the
// filters parse them again against the command's definition).
typedef void VYR_TCL_BODY(Tcl_Interp* interp, RIVU_ARGS& args, int argc, const char** argv);

VYR_EXPORT VYR_TCL_BODY vyr_tcl_close_all_cap_inst_body;
VYR_EXPORT VYR_TCL_BODY vyr_tcl_load_vyr_body;
VYR_EXPORT VYR_TCL_BODY vyr_tcl_unload_vyr_body;
VYR_EXPORT VYR_TCL_BODY vyr_tcl_get_vyr_names_body;
VYR_EXPORT VYR_TCL_BODY vyr_tcl_get_vyr_name_info_body;
VYR_EXPORT VYR_TCL_BODY vyr_tcl_get_vyr_options_body;
VYR_EXPORT VYR_TCL_BODY vyr_tcl_get_vyr_option_info_body;
VYR_EXPORT VYR_TCL_BODY vyr_tcl_get_vyr_assignment_body;
VYR_EXPORT VYR_TCL_BODY vyr_tcl_get_vyr_assignment_info_body;

// Ids handed out in the order the commands first meet the objects; an id is the object's
// index in the vector.
template <typename T>
class VYR_TCL_ID_TABLE {
 public:
  uint32_t get_id(T* object) {
    uint32_t* found = m_ids.find(object);
    if (found) return *found;
    m_objects.push_back(object);
    m_ids.insert(object, m_next_id);
    return m_next_id++;
  }
  // Null for an id not handed out.
  T* get(uint32_t id) const { return id < m_next_id ? m_objects[id] : nullptr; }
  uint32_t next_id() const { return m_next_id; }
  void clear() {
    m_next_id = 0;
    m_objects.clear();
    m_ids.clear();
  }

 private:
  uint32_t m_next_id = 0;
  std::vector<T*> m_objects;
  ZRK_HASH<T*, uint32_t> m_ids{61};
};

// The one process-wide state of the debug commands.
class VYR_EXPORT VYR_TCL_STATE {
 public:
  // Built on first use, destroyed when the library unloads.
  static VYR_TCL_STATE& get();
  ~VYR_TCL_STATE();

  VYR_CMP_ACTION_PT_INSTANCE* loaded() const { return m_cap; }
  // Makes cap the loaded database, unloading the one before.
  void set_loaded(VYR_CMP_ACTION_PT_INSTANCE* cap);
  // Deletes the loaded database (opened on the name manager around the delete) and empties
  // both id tables; nothing without one.
  void unload();

  uint32_t get_assignment_id(VYR_ASSIGNMENT* asgn) { return m_asgn_ids.get_id(asgn); }
  uint32_t get_option_id(VYR_OPTION* option) { return m_option_ids.get_id(option); }
  VYR_TCL_ID_TABLE<VYR_ASSIGNMENT>& assignment_ids() { return m_asgn_ids; }
  VYR_TCL_ID_TABLE<VYR_OPTION>& option_ids() { return m_option_ids; }

 private:
  VYR_TCL_STATE() = default;
  VYR_CMP_ACTION_PT_INSTANCE* m_cap = nullptr;
  VYR_TCL_ID_TABLE<VYR_ASSIGNMENT> m_asgn_ids;
  VYR_TCL_ID_TABLE<VYR_OPTION> m_option_ids;
};

// Keeps the loaded instance open on the name manager for one command (and once more per
// filter call: opens nest). Creates the name manager when there is none and removes it again.
class VYR_EXPORT VYR_TCL_CAP_SCOPE {
 public:
  explicit VYR_TCL_CAP_SCOPE(VYR_CMP_ACTION_PT_INSTANCE* cap);
  ~VYR_TCL_CAP_SCOPE();
  VYR_TCL_CAP_SCOPE(const VYR_TCL_CAP_SCOPE&) = delete;
  VYR_TCL_CAP_SCOPE& operator=(const VYR_TCL_CAP_SCOPE&) = delete;

 private:
  bool m_created_mgr = false;
  VYR_CMP_ACTION_PT_INSTANCE* m_cap = nullptr;
};

// Walks a vector of ids, which it owns from construction (internal error "name_ids != 0"
// for null); the binding library deletes the iterator with its collection.
class VYR_EXPORT VYR_TCL_COLLECTION_ITER : public RIVU_TCL_COLLECTION_ITER {
 public:
  explicit VYR_TCL_COLLECTION_ITER(std::vector<uint32_t>* ids);
  ~VYR_TCL_COLLECTION_ITER() override;
  // Internal error "!this->is_done()" at the end.
  uint32_t current() const override;
  void first() override;
  // Internal error "!this->is_done()" at the end.
  void next() override;
  bool is_done() const override;
  bool has_more() const override;
  uint32_t count() const override;

 private:
  std::unique_ptr<std::vector<uint32_t>> m_ids;
  size_t m_current = 0;
};

// Texts merged into one Tcl list (a null text counts as empty).
VYR_EXPORT std::string vyr_tcl_merge_list(const std::vector<std::string>& texts);
