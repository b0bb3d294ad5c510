// Children of instance names: the persistent ordered sets of child name ids (case-sensitive
// and case-insensitive), their orderings by the children's names, the iterators that turn
// positions into names, the iterator that selects children by kind and flags, and the
// breadth-first walk below a name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "vyr_export.h"
#include "vyr_mem_sys.h"
#include "vyr_vlt_sys.h"

class VYR_NAME_SERVICE;
class VYR_INSTANCE_NAME;
class MEM_SEGMENT;

// Names and name ids (the name vector of an instance is a VYR_INAME_VEC indexed by id).
typedef std::vector<VYR_INSTANCE_NAME*, VYR_STL_ALLOCATOR<VYR_INSTANCE_NAME*>> VYR_INAME_VEC;
typedef std::vector<uint32_t, VYR_STL_ALLOCATOR<uint32_t>> VYR_NAME_ID_VEC;

// ---------------------------------------------------------------------------------------
// Orderings of child ids. While the reader's position table is set they order by stored
// position; otherwise by the children's keys (schema identifier, else the name's
// identifier), resolved through the service the map holds (the static one when it holds
// none). The ordering refers to the map's own service field, so rebinding the map rebinds
// its ordering.

// A level's key text, ordered against child ids as a child with that key would be.
struct VYR_INAME_LEVEL_KEY {
  explicit VYR_INAME_LEVEL_KEY(const char* text) : m_text(text) {}
  const char* m_text;
};

// The key a lookup by level text searches for: the instance part after an entity separator
// outside brackets (none in an empty, escaped or wildcard text), else the whole text. Keys
// are compared as C strings, so up to a NUL.
VYR_EXPORT std::string_view vyr_iname_level_key(std::string_view level);

struct VYR_EXPORT VYR_INSTANCE_NAME_UNIT_NAME_LESS {
  typedef void is_transparent;
  VYR_INSTANCE_NAME_UNIT_NAME_LESS() = default;
  explicit VYR_INSTANCE_NAME_UNIT_NAME_LESS(VYR_NAME_SERVICE* const* service)
      : m_name_service(service) {}
  bool operator()(const uint32_t& a, const uint32_t& b) const;
  bool operator()(const uint32_t& a, const VYR_INAME_LEVEL_KEY& b) const;
  bool operator()(const VYR_INAME_LEVEL_KEY& a, const uint32_t& b) const;

  VYR_NAME_SERVICE* const* m_name_service = nullptr;
};

// The same with a case-insensitive comparison of the keys.
struct VYR_EXPORT VYR_INSTANCE_NAME_UNIT_NAME_LESS_CI {
  typedef void is_transparent;
  VYR_INSTANCE_NAME_UNIT_NAME_LESS_CI() = default;
  explicit VYR_INSTANCE_NAME_UNIT_NAME_LESS_CI(VYR_NAME_SERVICE* const* service)
      : m_name_service(service) {}
  bool operator()(const uint32_t& a, const uint32_t& b) const;
  bool operator()(const uint32_t& a, const VYR_INAME_LEVEL_KEY& b) const;
  bool operator()(const VYR_INAME_LEVEL_KEY& a, const uint32_t& b) const;

  VYR_NAME_SERVICE* const* m_name_service = nullptr;
};

typedef std::set<uint32_t, VYR_INSTANCE_NAME_UNIT_NAME_LESS, VYR_STL_ALLOCATOR<uint32_t>>
    VYR_INAME_ID_SET_CS;
typedef std::set<uint32_t, VYR_INSTANCE_NAME_UNIT_NAME_LESS_CI, VYR_STL_ALLOCATOR<uint32_t>>
    VYR_INAME_ID_SET_CI;

// Which of the two sets a position walks (the sets' iterator types may coincide).
struct VYR_CS_SET_POSITION {};
struct VYR_CI_SET_POSITION {};

// ---------------------------------------------------------------------------------------
// Positions in a children set

// The part both name iterators share: which set is walked, a position in each kind of set
// (only the one in use is meaningful) and the service that turns ids into names.
class VYR_EXPORT VYR_NAME_POSITION {
 public:
  VYR_NAME_POSITION() = default;
  VYR_NAME_POSITION(VYR_INAME_ID_SET_CS::const_iterator pos, VYR_CS_SET_POSITION)
      : m_is_case_sensitive(true), m_cs_iter(pos) {}
  VYR_NAME_POSITION(VYR_INAME_ID_SET_CI::const_iterator pos, VYR_CI_SET_POSITION)
      : m_is_case_sensitive(false), m_ci_iter(pos) {}

  bool is_case_sensitive() const { return m_is_case_sensitive; }
  // The child id at the position (the position must not be an end).
  uint32_t get_id() const { return m_is_case_sensitive ? *m_cs_iter : *m_ci_iter; }
  VYR_NAME_SERVICE* get_name_service() const { return m_name_service; }
  void set_name_service(VYR_NAME_SERVICE* service) { m_name_service = service; }
  VYR_INAME_ID_SET_CS::const_iterator cs_position() const { return m_cs_iter; }
  VYR_INAME_ID_SET_CI::const_iterator ci_position() const { return m_ci_iter; }

 protected:
  void advance() {
    if (m_is_case_sensitive)
      ++m_cs_iter;
    else
      ++m_ci_iter;
  }
  // Compares the position in use, as this position's flag chooses it.
  bool same_position(const VYR_NAME_POSITION& other) const {
    return m_is_case_sensitive ? m_cs_iter == other.m_cs_iter : m_ci_iter == other.m_ci_iter;
  }
  // The name of the current id, null when the id has no name; internal error
  // "m_name_service" without a service.
  VYR_INSTANCE_NAME* resolve() const;

 private:
  bool m_is_case_sensitive = false;
  VYR_INAME_ID_SET_CS::const_iterator m_cs_iter{};
  VYR_INAME_ID_SET_CI::const_iterator m_ci_iter{};
  VYR_NAME_SERVICE* m_name_service = nullptr;
};

class VYR_EXPORT VYR_NAME_ITERATOR : public VYR_NAME_POSITION {
 public:
  using VYR_NAME_POSITION::VYR_NAME_POSITION;
  VYR_NAME_ITERATOR() = default;

  VYR_NAME_ITERATOR& operator++() {
    advance();
    return *this;
  }
  VYR_INSTANCE_NAME* operator*() { return resolve(); }
  const VYR_INSTANCE_NAME* operator*() const { return resolve(); }
  bool operator==(const VYR_NAME_ITERATOR& other) const { return same_position(other); }
  bool operator!=(const VYR_NAME_ITERATOR& other) const { return !same_position(other); }
};

class VYR_EXPORT VYR_CONST_NAME_ITERATOR : public VYR_NAME_POSITION {
 public:
  using VYR_NAME_POSITION::VYR_NAME_POSITION;
  VYR_CONST_NAME_ITERATOR() = default;
  VYR_CONST_NAME_ITERATOR(const VYR_NAME_ITERATOR& other) : VYR_NAME_POSITION(other) {}

  VYR_CONST_NAME_ITERATOR& operator++() {
    advance();
    return *this;
  }
  const VYR_INSTANCE_NAME* operator*() const { return resolve(); }
  bool operator==(const VYR_CONST_NAME_ITERATOR& other) const { return same_position(other); }
  bool operator!=(const VYR_CONST_NAME_ITERATOR& other) const { return !same_position(other); }
};

// ---------------------------------------------------------------------------------------
// Children of selected kinds and flags

class VYR_EXPORT VYR_INSTANCE_NAME_TYPE_ITERATOR {
 public:
  // Selection bits; within each mask the selected bits are alternatives, and both masks
  // must be satisfied. Other bits select nothing.
  enum INC_OPTION : uint32_t {
    INC_PRIMITIVE = 0x2,
    INC_MACROFUNCTION = 0x4,
    INC_PORT = 0x8,
    INC_GROUP = 0x10,
    INC_USER_ENTERED = 0x20,
    INC_COMPILER_DISCOVERED = 0x40,
    INC_INPUT = 0x80,
    INC_OUTPUT = 0x100,
    INC_BIDIR = 0x200,
    INC_REG_OR_COMB = 0x400,
    INC_MEMORY = 0x800,
    INC_REG = 0x1000,
    INC_COMB = 0x2000,
    INC_PRE_SYNTHESIS = 0x4000,
    INC_POST_FITTING = 0x8000,
    INC_MACHINE = 0x10000
  };

  // Moves to the first matching child from begin.
  VYR_INSTANCE_NAME_TYPE_ITERATOR(const VYR_NAME_ITERATOR& begin, const VYR_NAME_ITERATOR& end,
                                  INC_OPTION options);
  VYR_INSTANCE_NAME_TYPE_ITERATOR(const VYR_INSTANCE_NAME_TYPE_ITERATOR& other) = default;
  VYR_INSTANCE_NAME_TYPE_ITERATOR& operator=(const VYR_INSTANCE_NAME_TYPE_ITERATOR& other) =
      default;

  VYR_INSTANCE_NAME_TYPE_ITERATOR& operator++();
  VYR_INSTANCE_NAME_TYPE_ITERATOR operator++(int);
  // Equal positions and equal schema-kind masks; the name-flag masks are not compared.
  bool operator==(const VYR_INSTANCE_NAME_TYPE_ITERATOR& other) const {
    return m_cur == other.m_cur && m_schema_flag == other.m_schema_flag;
  }
  bool operator!=(const VYR_INSTANCE_NAME_TYPE_ITERATOR& other) const { return !(*this == other); }
  VYR_INSTANCE_NAME* operator*() { return *m_cur; }

 private:
  void set_schema_flag(INC_OPTION options);
  void set_inst_name_flag(INC_OPTION options);
  bool cur_name_matched();
  bool find_next_match();

  VYR_NAME_ITERATOR m_cur;
  VYR_NAME_ITERATOR m_end;
  uint32_t m_schema_flag = 0;
  uint32_t m_inst_name_flag = 0;
};

// ---------------------------------------------------------------------------------------
// The walk below a name: the start, then its children, then their children in the order
// met. With skipping on, a tree root's child of the debug-hub entities is yielded but not
// entered.

class VYR_EXPORT VYR_DESCENDANT_ITERATOR {
 public:
  typedef std::list<VYR_INSTANCE_NAME*, VYR_STL_ALLOCATOR<VYR_INSTANCE_NAME*>> QUEUE;

  // The end: empty queue, no pending start.
  VYR_DESCENDANT_ITERATOR() = default;
  VYR_DESCENDANT_ITERATOR(const VYR_INSTANCE_NAME* start, bool skip_debug_hubs);
  VYR_DESCENDANT_ITERATOR(const VYR_DESCENDANT_ITERATOR& other) = default;
  VYR_DESCENDANT_ITERATOR& operator=(const VYR_DESCENDANT_ITERATOR& other) = default;
  ~VYR_DESCENDANT_ITERATOR() = default;

  VYR_INSTANCE_NAME* operator*() const;
  VYR_DESCENDANT_ITERATOR& operator++();
  bool operator==(const VYR_DESCENDANT_ITERATOR& other) const;
  bool operator!=(const VYR_DESCENDANT_ITERATOR& other) const { return !(*this == other); }

  // Whether the walk goes below the name: it has children. A group holds none (its members
  // are its siblings) and is not asked for a map.
  static bool enters(const VYR_INSTANCE_NAME* name);

 private:
  QUEUE m_queue;
  size_t m_queue_size = 0;
  VYR_CONST_NAME_ITERATOR m_cur_pos;
  // End of the front parent's children.
  VYR_CONST_NAME_ITERATOR m_cur_end;
  bool m_skip_debug_hubs = false;
  VYR_INSTANCE_NAME* m_start = nullptr;
};

// ---------------------------------------------------------------------------------------
// Children maps

class VYR_EXPORT VYR_MAP_OF_INSTANCE_NAME : public VLT_VIRTUAL_OBJECT {
 public:
  VYR_MEM_OPERATORS
  static VLT_ABSTRACT_CLASS_THUNK<VYR_MAP_OF_INSTANCE_NAME> s_thunk;

  VYR_MAP_OF_INSTANCE_NAME() = default;
  explicit VYR_MAP_OF_INSTANCE_NAME(VYR_NAME_SERVICE* service) : m_name_service(service) {}
  // Both copy the service only.
  VYR_MAP_OF_INSTANCE_NAME(const VYR_MAP_OF_INSTANCE_NAME& other)
      : VLT_VIRTUAL_OBJECT(), m_name_service(other.m_name_service), m_holders(0) {}
  VYR_MAP_OF_INSTANCE_NAME& operator=(const VYR_MAP_OF_INSTANCE_NAME& other) {
    m_name_service = other.m_name_service;
    return *this;
  }

  ~VYR_MAP_OF_INSTANCE_NAME() override;
  void serialize(VLT_SEGMENT& segment) override;
  const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override;
  void* vlt_this_ptr() override;
  virtual bool is_auto_match_vlt_xfr(const VYR_MAP_OF_INSTANCE_NAME* other,
                                     VLT_MATCH_DATA* data) const;
  virtual bool is_case_sensitive() const = 0;
  virtual void clear() = 0;
  virtual std::pair<VYR_NAME_ITERATOR, bool> insert(const uint32_t& id) = 0;
  virtual VYR_NAME_ITERATOR find(const uint32_t& id) = 0;
  virtual VYR_CONST_NAME_ITERATOR begin() const = 0;
  virtual VYR_NAME_ITERATOR begin() = 0;
  virtual VYR_CONST_NAME_ITERATOR end() const = 0;
  virtual VYR_NAME_ITERATOR end() = 0;
  virtual void erase(VYR_NAME_ITERATOR pos) = 0;
  virtual size_t erase(const uint32_t& id) = 0;
  // A new, empty map of the same class, without service.
  virtual VYR_MAP_OF_INSTANCE_NAME* alloc_clone(MEM_SEGMENT* segment) const = 0;

  // The entry whose child orders equal to a level text (its key, vyr_iname_level_key), as
  // a lookup with the search probe finds it, or end. False, with nothing searched, for a
  // map class without that lookup.
  bool find_level(std::string_view level, VYR_NAME_ITERATOR* pos);
  // The same for keys that come in order: when the key orders after the entry the last
  // lookup ended on, and not after the entry that follows it, only those two are compared.
  // False, with the entry unchanged, when the key orders elsewhere.
  bool find_level_next(std::string_view level, VYR_NAME_ITERATOR* pos);

  // The place the next insert tries first (where the last lookup ended; end without one), and
  // putting back a place taken earlier, across a lookup of another key. The caller puts back
  // only a place no erase has passed since it was taken.
  VYR_NAME_ITERATOR insert_hint();
  void restore_insert_hint(const VYR_NAME_ITERATOR& hint);

  VYR_NAME_SERVICE* get_name_service() const { return m_name_service; }
  // Binding a bound map to another service clears it first.
  void set_name_service(VYR_NAME_SERVICE* service);

  // Names sharing the map (normal clones, action-point copies): each holder adds itself,
  // and the holder that releases the last hold deletes the map. Not stored.
  void add_holder() { ++m_holders; }
  // True when no hold is left.
  bool release_holder() { return m_holders == 0 || --m_holders == 0; }

  void operator<<(VYR_VLT_SEGMENT& segment);

  // Renumbering in place of maps[0, map_count): each id becomes renumber(context, its map's
  // index, id); an entry for which that is 0 goes. Entries are asked once each, in no fixed
  // order, so the answers must not hang on the order.
  // The children's keys do not change, so the order holds and kept entries keep their nodes.
  // Maps of a class without that pass are cleared; each map's mark is cleared. The trees of
  // many maps are walked at once.
  typedef uint32_t (*RENUMBER_FN)(void* context, size_t map_index, uint32_t id);
  static void renumber_in_place(VYR_MAP_OF_INSTANCE_NAME* const* maps, size_t map_count,
                                RENUMBER_FN renumber, void* context);
  // A pass over names that may share a map marks the maps it has done. Not stored.
  bool is_marked() const { return m_marked; }
  void set_marked(bool marked) { m_marked = marked; }
  friend class VYR_INAME_RENUMBERING;

 protected:
  // Which set a map holds, for the lookups outside the virtual slots.
  enum SET_KIND : uint8_t { OTHER_SET, CS_SET, CI_SET };

  VYR_NAME_SERVICE* m_name_service = nullptr;
  SET_KIND m_set_kind = OTHER_SET;
  bool m_marked = false;

 private:
  uint32_t m_holders = 0;
};

class VYR_EXPORT VYR_MAP_OF_INSTANCE_NAME_CS : public VYR_MAP_OF_INSTANCE_NAME {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_MAP_OF_INSTANCE_NAME_CS> s_thunk;
  static uint32_t vlt_class_body_hash() { return 0x09687789; }

  VYR_MAP_OF_INSTANCE_NAME_CS();
  // Service and ids are copied; the copy's ordering refers to the copy's own service.
  VYR_MAP_OF_INSTANCE_NAME_CS(const VYR_MAP_OF_INSTANCE_NAME_CS& other);
  VYR_MAP_OF_INSTANCE_NAME_CS& operator=(const VYR_MAP_OF_INSTANCE_NAME_CS& other);

  ~VYR_MAP_OF_INSTANCE_NAME_CS() override;
  void serialize(VLT_SEGMENT& segment) override;
  const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override;
  void* vlt_this_ptr() override;
  using VYR_MAP_OF_INSTANCE_NAME::is_auto_match_vlt_xfr;
  bool is_case_sensitive() const override { return true; }
  void clear() override;
  std::pair<VYR_NAME_ITERATOR, bool> insert(const uint32_t& id) override;
  VYR_NAME_ITERATOR find(const uint32_t& id) override;
  VYR_CONST_NAME_ITERATOR begin() const override;
  VYR_NAME_ITERATOR begin() override;
  VYR_CONST_NAME_ITERATOR end() const override;
  VYR_NAME_ITERATOR end() override;
  void erase(VYR_NAME_ITERATOR pos) override;
  size_t erase(const uint32_t& id) override;
  VYR_MAP_OF_INSTANCE_NAME* alloc_clone(MEM_SEGMENT* segment) const override;
  virtual bool is_auto_match_vlt_xfr(const VYR_MAP_OF_INSTANCE_NAME_CS* other,
                                     VLT_MATCH_DATA* data) const;
  // The entry whose child orders equal to the key, or end.
  VYR_NAME_ITERATOR find(const VYR_INAME_LEVEL_KEY& key);
  bool find_next(const VYR_INAME_LEVEL_KEY& key, VYR_NAME_ITERATOR* pos);
  VYR_NAME_ITERATOR insert_hint();
  void restore_insert_hint(const VYR_NAME_ITERATOR& hint);
  friend class VYR_INAME_RENUMBERING;

  // Stored form: the base, then the ids in map order (read back in stored order).
  void operator<<(VYR_VLT_SEGMENT& segment);

 private:
  VYR_INAME_ID_SET_CS m_map;
  // Where the last lookup ended, so that inserting the id it missed searches no further.
  // Not stored; reset wherever set positions may go.
  VYR_INAME_ID_SET_CS::const_iterator m_hint = m_map.end();
};

class VYR_EXPORT VYR_MAP_OF_INSTANCE_NAME_CI : public VYR_MAP_OF_INSTANCE_NAME {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_MAP_OF_INSTANCE_NAME_CI> s_thunk;
  static uint32_t vlt_class_body_hash() { return 0x08902A39; }

  VYR_MAP_OF_INSTANCE_NAME_CI();
  VYR_MAP_OF_INSTANCE_NAME_CI(const VYR_MAP_OF_INSTANCE_NAME_CI& other);
  VYR_MAP_OF_INSTANCE_NAME_CI& operator=(const VYR_MAP_OF_INSTANCE_NAME_CI& other);

  ~VYR_MAP_OF_INSTANCE_NAME_CI() override;
  void serialize(VLT_SEGMENT& segment) override;
  const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override;
  void* vlt_this_ptr() override;
  using VYR_MAP_OF_INSTANCE_NAME::is_auto_match_vlt_xfr;
  bool is_case_sensitive() const override { return false; }
  void clear() override;
  std::pair<VYR_NAME_ITERATOR, bool> insert(const uint32_t& id) override;
  VYR_NAME_ITERATOR find(const uint32_t& id) override;
  VYR_CONST_NAME_ITERATOR begin() const override;
  VYR_NAME_ITERATOR begin() override;
  VYR_CONST_NAME_ITERATOR end() const override;
  VYR_NAME_ITERATOR end() override;
  void erase(VYR_NAME_ITERATOR pos) override;
  size_t erase(const uint32_t& id) override;
  VYR_MAP_OF_INSTANCE_NAME* alloc_clone(MEM_SEGMENT* segment) const override;
  virtual bool is_auto_match_vlt_xfr(const VYR_MAP_OF_INSTANCE_NAME_CI* other,
                                     VLT_MATCH_DATA* data) const;
  // The entry whose child orders equal to the key, or end.
  VYR_NAME_ITERATOR find(const VYR_INAME_LEVEL_KEY& key);
  bool find_next(const VYR_INAME_LEVEL_KEY& key, VYR_NAME_ITERATOR* pos);
  VYR_NAME_ITERATOR insert_hint();
  void restore_insert_hint(const VYR_NAME_ITERATOR& hint);
  friend class VYR_INAME_RENUMBERING;

  void operator<<(VYR_VLT_SEGMENT& segment);

 private:
  VYR_INAME_ID_SET_CI m_map;
  // Where the last lookup ended, so that inserting the id it missed searches no further.
  // Not stored; reset wherever set positions may go.
  VYR_INAME_ID_SET_CI::const_iterator m_hint = m_map.end();
};

// The shared empty map (no service) whose end stands for the children of a name without
// children map; built at the shared start-up level.
VYR_EXPORT VYR_MAP_OF_INSTANCE_NAME_CS& vyr_empty_iname_map();
