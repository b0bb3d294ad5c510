// Sections of the settings file: the section (an option target owning one assignment
// container and its subsections, linked into the ring of its database), the collections of
// one section type and of one section, the iterator over every assignment of a ring, the
// request records of assignment creation and the choice of a section type for an imported
// assignment.
#pragma once

#include <cstdint>
#include <list>
#include <ostream>
#include <string>
#include <unordered_map>

#include "lodeasgn/lodeasgn.h"
#include "vyr_asgn_sys.h"
#include "vyr_export.h"
#include "vyr_gen_enum_flag.h"
#include "vyr_mem_sys.h"
#include "vyr_opt_target_sys.h"
#include "vyr_vlt_sys.h"

// A section keeps its own assignments in one container and its subsections in collections grouped
// by type, and is also linked to the other sections of its database through previous and next
// pointers. Lookups made on a section are forwarded to its own container, while the
// all-assignments iterator leaves the tree aside and goes round the ring. Creation and removal can
// be asked for through request records, which borrow their texts from the caller. Cleaning out
// stale entries takes a fixed order: reset the visited flags, mark what is met, then sweep.
// Renaming a section touches a process-wide count that tells the collections their name indexes
// are out of date.
class VYR_SECTION;
class VYR_SECTION_COL;
class VYR_INSTANCE_NAME;
class VYR_ACTION_POINT;
class VYR_ACTION_PT_INSTANCE;
class MSG_LOCATION_SCHEMA;
class MEM_SEGMENT;

// ---------------------------------------------------------------------------------------
// Request records

class VYR_EXPORT VYR_CREATE_ASGN_INFO {
 public:
  VYR_MEM_OPERATORS
  VYR_CREATE_ASGN_INFO() = default;
  // Copies every field but the imported assignment (null) and the option switch (on).
  VYR_CREATE_ASGN_INFO(const VYR_CREATE_ASGN_INFO& other);
  // Unlike the copy constructor, assignment copies all fields. With a request a whose
  // m_create_option is false, b = a leaves b false and keeps a's m_mrv_asgn, whereas constructing
  // b from a gives true and null.
  VYR_CREATE_ASGN_INFO& operator=(const VYR_CREATE_ASGN_INFO& other) = default;

  // The has_ test below reads the first character of this result without a null check, so an
  // absent destination must come back as an empty text and not as null. The same holds for the
  // source, section name and parameter name.
  const char* get_destination() const;
  // Only the first character is tested, so a destination that was never set and one set to an
  // empty string look alike here.
  bool has_destination() const { return *get_destination() != '\0'; }
  const char* get_source() const;
  bool has_source() const { return *get_source() != '\0'; }
  const char* get_section_name() const;
  bool has_section_name() const { return *get_section_name() != '\0'; }
  const char* get_parameter_name() const;
  bool has_parameter_name() const { return *get_parameter_name() != '\0'; }
  // Has no matching has_ test; a caller that must tell a missing value from an empty one has to
  // look at m_value itself.
  const char* get_value() const;
  MRV_VARIABLE_TYPE_ENUM get_mrv_variable_type() const;

  MRV_SECTION_TYPE_ENUM m_section_type = MRV_SECTION_TYPE_NONE;
  // The text fields point at strings owned by someone else: the record has no destructor that
  // frees them, and copies share them. The strings must therefore outlive the request and each
  // copy of it.
  const std::string* m_section_name = nullptr;
  MRV_VARIABLE_TYPE_ENUM m_mrv_variable_type = MRV_VARIABLE_TYPE_NONE;
  const std::string* m_parameter_name = nullptr;
  const std::string* m_destination = nullptr;
  // Object form of the destination, held beside the text in m_destination. Both are plain public
  // fields, and setting one does not update the other.
  VYR_OPTION_TARGET* m_destination_target = nullptr;
  const std::string* m_value = nullptr;
  const MSG_LOCATION_SCHEMA* m_location = nullptr;
  const std::string* m_source = nullptr;
  bool m_always_create = false;
  bool m_low_priority = false;
  VYR_ASSIGNMENT_TARGET* m_asgn_point = nullptr;
  VYR_OPTION_TARGET* m_source_target = nullptr;
  const MRV_ASSIGNMENT* m_mrv_asgn = nullptr;
  // The one switch that starts out true. Because copy construction turns it on again, a copy of a
  // request that had it off must have it switched off once more before use.
  bool m_create_option = true;
};

// Declares no copy operations of its own, so copying takes over every field as it stands,
// including the pointers. This differs from the copy constructor of the record above, which resets
// two fields.
class VYR_EXPORT VYR_CREATE_LOC_ASGN_INFO {
 public:
  VYR_MEM_OPERATORS
  MRV_VARIABLE_TYPE_ENUM m_mrv_variable_type = MRV_VARIABLE_TYPE_NONE;
  const std::string* m_value = nullptr;
  VYR_INSTANCE_NAME* m_target_iname = nullptr;
  // A plain pointer that nothing in the record clears, so copies name the same assignment. Do not
  // use the request again once that assignment has been destroyed.
  VYR_ASSIGNMENT* m_asgn_to_delete = nullptr;
  const MSG_LOCATION_SCHEMA* m_location = nullptr;
  bool m_flag = false;
  const std::string* m_target = nullptr;
};

// ---------------------------------------------------------------------------------------
// Iterator over every assignment of a ring

class VYR_EXPORT VYR_ASSIGNMENT_ITERATOR {
 public:
  // Stands on no section. It equals any other iterator whose section is null, whatever their
  // positions hold.
  VYR_ASSIGNMENT_ITERATOR() = default;
  static VYR_ASSIGNMENT_ITERATOR get_begin_iter(VYR_SECTION* start);
  static VYR_ASSIGNMENT_ITERATOR get_end_iter(VYR_SECTION* start);

  // Only the prefix form exists. Since m_pos is a position inside a section's container, step past
  // an assignment before destroying it.
  VYR_ASSIGNMENT_ITERATOR& operator++();
  // The sections are compared first because positions taken from different containers cannot be
  // compared with each other. When both sections are null the positions mean nothing and are
  // skipped. The start section is not compared, so two walks begun at different sections are equal
  // when they stand on the same assignment.
  bool operator==(const VYR_ASSIGNMENT_ITERATOR& o) const {
    return m_section == o.m_section && (m_section == nullptr || m_pos == o.m_pos);
  }
  bool operator!=(const VYR_ASSIGNMENT_ITERATOR& o) const { return !(*this == o); }
  VYR_ASSIGNMENT* operator*() const;
  // The section whose container holds the current assignment, which changes as the walk moves
  // round the ring; null for a default-built iterator.
  VYR_SECTION* get_section() const { return m_section; }

 private:
  // From m_section on, the first section holding assignments, stopping at the ring's last.
  void settle();

  // Belongs to the container of m_section and has a meaning only while m_section is not null.
  VYR_ASGN_MMAP_ITERATOR m_pos;
  VYR_SECTION* m_section = nullptr;
  // Where the walk began. A ring has no null link to mark its end, so this pointer is what tells a
  // completed round from one still going.
  VYR_SECTION* m_start = nullptr;
};

// ---------------------------------------------------------------------------------------
// Collections

typedef std::list<VYR_SECTION*, VYR_STL_ALLOCATOR<VYR_SECTION*>> VYR_SECTION_LIST;
// List iterators stay valid while other elements are added or removed, so a position found in
// either kind of collection is lost only when its own element goes.
typedef std::list<VYR_SECTION_COL*, VYR_STL_ALLOCATOR<VYR_SECTION_COL*>> VYR_SECTION_COL_LIST;

// Sections of one type, in insertion order. Name lookups fold case and go through an index
// of the first section of each folded name.
class VYR_EXPORT VYR_SECTION_COL {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_SECTION_COL> s_thunk;
  typedef VYR_SECTION_LIST::iterator iterator;
  // Constness covers the list's slots only: the element is still a pointer to a non-const section,
  // which can be changed through it.
  typedef VYR_SECTION_LIST::const_iterator const_iterator;

  VYR_SECTION_COL() = default;
  // There is no setter for the type, so a collection meant for one type is given it here; the
  // default constructor leaves MRV_SECTION_TYPE_NONE. Being explicit, it keeps a bare enum value
  // from turning into a collection unnoticed.
  explicit VYR_SECTION_COL(MRV_SECTION_TYPE_ENUM type) : m_type(type) {}
  ~VYR_SECTION_COL();
  // The list holds raw pointers to sections the collection owns, so a member-by-member copy would
  // give each section two owners. Duplicates are made with clone or copy_to instead.
  VYR_SECTION_COL(const VYR_SECTION_COL&) = delete;
  VYR_SECTION_COL& operator=(const VYR_SECTION_COL&) = delete;

  MRV_SECTION_TYPE_ENUM get_type() const { return m_type; }
  // When several names fold alike, the earliest inserted section is the answer: after adding "Top"
  // and then "TOP", a search for "TOP" gives "Top". Although const, a lookup may first have to
  // rebuild the index, so simultaneous lookups are not plain reads.
  VYR_SECTION* find_section(const char* name) const;
  // Goes through c_str(), so a name containing a zero character is cut off there.
  VYR_SECTION* find_section(const std::string& name) const { return find_section(name.c_str()); }
  // The link partner says which ring the new section joins. The collection keeps only a list and
  // has no ring of its own to offer.
  VYR_SECTION* create_section(const char* name, VYR_SECTION* link_partner);
  bool destroy_section(const char* name);
  // The section itself (not the first of its name).
  bool destroy_section(VYR_SECTION* section);
  // The iterator must come from this collection and is dead afterwards. Only a success flag comes
  // back, so a loop has to fetch the next position before the call.
  bool destroy_section(iterator section);
  VYR_SECTION_COL* clone(VYR_CLONE_TOOLKIT* toolkit) const;
  bool copy_to(VYR_CLONE_TOOLKIT* toolkit, VYR_SECTION_COL* dest) const;
  bool update_to(VYR_CLONE_TOOLKIT* toolkit, VYR_SECTION_COL* dest) const;
  // Appends a section (the collection takes it over).
  void push_back(VYR_SECTION* section);

  // Storing a different section through this iterator would go round index_add and index_remove
  // and leave the index naming the old one.
  iterator begin() { return m_sections.begin(); }
  iterator end() { return m_sections.end(); }
  const_iterator begin() const { return m_sections.begin(); }
  const_iterator end() const { return m_sections.end(); }
  size_t size() const { return m_sections.size(); }
  void debug_dump(std::ostream& out) const;
  // Writes every member in order under the write lock; all are attempted.
  bool write(const char* entity);

  // The name index can be derived from the list, so after a read it is marked invalid and made
  // again on demand.
  void operator<<(VYR_VLT_SEGMENT& segment);

 private:
  // Holds one section per folded name. Further sections with the same folded name are found only
  // by walking m_sections.
  typedef std::unordered_map<std::string, VYR_SECTION*, std::hash<std::string>,
                             std::equal_to<std::string>,
                             VYR_STL_ALLOCATOR<std::pair<const std::string, VYR_SECTION*>>>
      INDEX;
  // Adding, removing and looking up must all use this same folding, or an entry stored under one
  // key would be sought under another.
  static std::string fold(const char* name);
  // An entry already present for the folded name has to stay, since the index stands for the first
  // section of each name.
  void index_add(VYR_SECTION* section);
  // If the section removed was the first of its name, a later one with that name must take over
  // the entry. With "Top" and "TOP" in the list, removing "Top" has to leave the key leading to
  // "TOP".
  void index_remove(VYR_SECTION* section);
  // The list order decides which section wins a shared name, so the index must be filled from
  // front to back without replacing entries.
  void rebuild_index();
  void clear_list();

  VYR_SECTION_LIST m_sections;
  MRV_SECTION_TYPE_ENUM m_type = MRV_SECTION_TYPE_NONE;
  INDEX m_index;
  // False after a read, until the first lookup builds the index.
  bool m_index_valid = true;
  // The rename count the index was built for. If it was 3 and any section in the process is
  // renamed, the count becomes 4 and the next lookup rebuilds, even when the renamed section is in
  // another collection.
  uint32_t m_index_renames = 0;
};

// The subsection collections of a section, in insertion order.
class VYR_EXPORT VYR_SECTIONS_COL {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_SECTIONS_COL> s_thunk;
  typedef VYR_SECTION_COL_LIST::iterator iterator;
  typedef VYR_SECTION_COL_LIST::const_iterator const_iterator;

  VYR_SECTIONS_COL() = default;
  // The collections are owned, and with them their sections, so pointers to any subsection end
  // here.
  ~VYR_SECTIONS_COL() { destroy_all_sections(); }
  VYR_SECTIONS_COL(const VYR_SECTIONS_COL&) = delete;
  VYR_SECTIONS_COL& operator=(const VYR_SECTIONS_COL&) = delete;

  VYR_SECTION_COL* create_sections(MRV_SECTION_TYPE_ENUM type);
  // Takes the collection as given, without checking whether one of the same type is already
  // present.
  void push_back(VYR_SECTION_COL* col) { m_sections_col.push_back(col); }
  // Gives a position and not a collection, so compare it with end() before dereferencing.
  iterator find_sections(MRV_SECTION_TYPE_ENUM type);
  const_iterator find_sections(MRV_SECTION_TYPE_ENUM type) const;
  bool destroy_sections(MRV_SECTION_TYPE_ENUM type);
  // The iterator passed in dies with its element; a loop that destroys while walking must go on
  // from the returned one.
  iterator destroy_sections(iterator section);
  void destroy_all_sections();
  bool copy_to(VYR_CLONE_TOOLKIT* toolkit, VYR_SECTIONS_COL* dest) const;

  iterator begin() { return m_sections_col.begin(); }
  iterator end() { return m_sections_col.end(); }
  const_iterator begin() const { return m_sections_col.begin(); }
  const_iterator end() const { return m_sections_col.end(); }
  size_t size() const { return m_sections_col.size(); }
  void debug_dump(std::ostream& out) const;
  // Writes every member in order under the write lock; all are attempted.
  bool write(const char* entity);

  void operator<<(VYR_VLT_SEGMENT& segment);

 private:
  VYR_SECTION_COL_LIST m_sections_col;
};

// ---------------------------------------------------------------------------------------
// Section

class VYR_EXPORT VYR_SECTION : public VYR_OPTION_TARGET {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_SECTION> s_thunk;
  // Flag n is bit n: 0 set at construction, 1 seen in the current pass, 2 renamed.
  enum FLAG_ENUM : uint32_t { FLAG_CONSTRUCTED = 0, FLAG_VISITED = 1, FLAG_RENAMED = 2 };

  VYR_SECTION();
  VYR_SECTION(MRV_SECTION_TYPE_ENUM type, const char* name, VYR_SECTION* link_partner);
  // A copied section would hold the same neighbours while their links still named the original,
  // which would break the ring. Use clone_section or copy_to.
  VYR_SECTION(const VYR_SECTION&) = delete;
  VYR_SECTION& operator=(const VYR_SECTION&) = delete;

  // Slots of the base.
  ~VYR_SECTION() override;
  void serialize(VLT_SEGMENT& segment) override;
  const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override;
  void* vlt_this_ptr() override;
  // Lets code holding a base pointer get at the section through a virtual call instead of a
  // language-level dynamic_cast.
  VYR_SECTION* dynamic_cast_to_VYR_SECTION() override { return this; }
  const VYR_SECTION* dynamic_cast_to_VYR_SECTION() const override { return this; }
  // None of the resolution slots finds anything for a section: each answers null. Its assignments
  // are reached through the find_ methods.
  VYR_OPTION_INTERFACE* local_resolution() const override { return nullptr; }
  VYR_OPTION_INTERFACE* database_resolution() const override { return nullptr; }
  VYR_OPTION_INTERFACE* hierarchical_resolution() const override { return nullptr; }
  VYR_OPTION_INTERFACE* default_resolution() const override { return nullptr; }
  // The list argument is left untouched, so whatever it held before the call is still in it.
  VYR_OPTION_INTERFACE* wildcard_resolution(MRV_VARIABLE_TYPE_ENUM,
                                            INTERFACE_LIST*) const override {
    return nullptr;
  }
  VYR_OPTION_INTERFACE* wildcard_resolution(MRV_VARIABLE_TYPE_ENUM) const override {
    return nullptr;
  }

  // Slots of the section.
  using VYR_OPTION_TARGET::is_auto_match_vlt_xfr;
  // Declaring this overload alone would hide the base's overloads of the same name; the using line
  // above keeps them callable.
  virtual bool is_auto_match_vlt_xfr(const VYR_SECTION* other, VLT_MATCH_DATA* data) const;
  // 1
  virtual VYR_ASSIGNMENT* create_assignment(const VYR_CREATE_ASGN_INFO* info);
  // 2
  virtual VYR_ASSIGNMENT* create_assignment(VYR_ASSIGNMENT_TARGET* attach,
                                            VYR_ASSIGNMENT_TARGET* appl, const char* source,
                                            const char* target, MRV_VARIABLE_TYPE_ENUM type,
                                            const char* parameter, const char* value,
                                            const MSG_LOCATION_SCHEMA* location,
                                            bool always_create);
  // 3
  virtual VYR_ASSIGNMENT* create_assignment(VYR_ASSIGNMENT_TARGET* attach,
                                            VYR_ASSIGNMENT_TARGET* appl, const char* source,
                                            const char* target, MRV_VARIABLE_TYPE_ENUM type,
                                            const char* parameter, const char* value,
                                            const MSG_LOCATION_SCHEMA* location);
  // 4
  virtual VYR_ASSIGNMENT* create_assignment(VYR_ASSIGNMENT_TARGET* attach,
                                            VYR_ASSIGNMENT_TARGET* appl, const char* target,
                                            const char* name, const char* value,
                                            const MSG_LOCATION_SCHEMA* location);
  // 5
  virtual VYR_ASSIGNMENT* create_assignment(VYR_ASSIGNMENT_TARGET* attach,
                                            VYR_ASSIGNMENT_TARGET* appl,
                                            const MRV_ASSIGNMENT* record);
  // 6
  virtual VYR_ASSIGNMENT* create_assignment(VYR_INSTANCE_NAME* iname, const char* target,
                                            const char* name, const char* value,
                                            const MSG_LOCATION_SCHEMA* location);
  // 7
  virtual VYR_ASSIGNMENT* create_assignment(VYR_INSTANCE_NAME* iname, const char* name,
                                            const char* value, const MSG_LOCATION_SCHEMA* location);
  // 8
  virtual VYR_ASSIGNMENT* create_assignment(const char* name, const char* value,
                                            const MSG_LOCATION_SCHEMA* location);
  // 9
  virtual VYR_ASSIGNMENT* create_assignment(MRV_VARIABLE_TYPE_ENUM type, const char* value,
                                            const MSG_LOCATION_SCHEMA* location);
  // 10
  virtual VYR_ASSIGNMENT* create_assignment(VYR_INSTANCE_NAME* target,
                                            const MRV_ASSIGNMENT* record);
  // 11
  virtual VYR_ASSIGNMENT* create_assignment(const MRV_ASSIGNMENT* record);
  // 12
  virtual VYR_ASSIGNMENT* create_assignment(MEM_SEGMENT* segment, VYR_ASSIGNMENT_TARGET* attach,
                                            VYR_ASSIGNMENT_TARGET* appl, const char* source,
                                            const char* target, MRV_VARIABLE_TYPE_ENUM type,
                                            const char* parameter, const char* value,
                                            const MSG_LOCATION_SCHEMA* location,
                                            VYR_ACTION_POINT* ap);
  // 13
  virtual VYR_ASSIGNMENT* create_assignment(MEM_SEGMENT* segment, VYR_ASSIGNMENT_TARGET* attach,
                                            VYR_ASSIGNMENT_TARGET* appl, const char* target,
                                            const char* name, const char* value,
                                            const MSG_LOCATION_SCHEMA* location,
                                            VYR_ACTION_POINT* ap);
  // 14
  virtual VYR_ASSIGNMENT* create_assignment(MEM_SEGMENT* segment, VYR_ASSIGNMENT_TARGET* attach,
                                            VYR_ASSIGNMENT_TARGET* appl,
                                            const MRV_ASSIGNMENT* record, VYR_ACTION_POINT* ap);
  // The request has fields for a section type and name, which the create_assignment overloads with
  // spelled-out texts have no parameter for.
  virtual VYR_ASSIGNMENT* create_assignment_in_subsection(const VYR_CREATE_ASGN_INFO* info);
  virtual bool destroy_assignment_in_subsection(const VYR_CREATE_ASGN_INFO* info);
  virtual VYR_SECTION* clone_section(VYR_CLONE_TOOLKIT* toolkit);
  virtual VYR_OPTION_TARGET* clone_opt_target(VYR_CLONE_TOOLKIT* toolkit);
  virtual void debug_dump(std::ostream& out) const;
  // Writing to the settings file belongs to the settings writer; a bare section writes nothing.
  virtual bool write(const char* text);
  // First step of a pass: clear the old marks, then mark what is met, then call sweep_assignments.
  // Without the reset, an entry marked in an earlier pass would survive the sweep though nothing
  // met it this time.
  virtual void reset_visited_flag(VYR_ACTION_PT_INSTANCE* inst);
  // Destroys the unvisited assignments and subsections; descends into the visited ones.
  virtual void sweep_assignments();
  virtual void destroy_all_assignments();

  // The core creation (not virtual).
  VYR_ASSIGNMENT* create_assignment(VYR_ASSIGNMENT_TARGET* attach, VYR_ASSIGNMENT_TARGET* appl,
                                    const char* source, const char* target,
                                    MRV_VARIABLE_TYPE_ENUM type, const char* parameter,
                                    const char* value, const MSG_LOCATION_SCHEMA* location,
                                    bool always_create, bool low_priority);
  // Several overloads take a single pointer, so a bare nullptr argument is ambiguous and does not
  // compile.
  VYR_ASSIGNMENT* create_assignment(const VYR_CREATE_LOC_ASGN_INFO* info);
  bool destroy_assignment(const VYR_CREATE_ASGN_INFO* info);
  bool destroy_assignment(const VYR_CREATE_LOC_ASGN_INFO* info);
  // The position must come from this section's own container and cannot be used after the
  // assignment is destroyed.
  bool destroy_assignment(VYR_ASGN_MMAP_ITERATOR pos);
  bool destroy_assignment(VYR_ASSIGNMENT* asgn);
  bool delete_assignment(const char* target, const char* name);
  bool delete_assignment(const char* target, MRV_VARIABLE_TYPE_ENUM type);
  // The target comes first here, while the overloads that start with a type take the source before
  // the target. All are plain texts, so swapped arguments compile without complaint. Subsections
  // are not searched.
  VYR_ASSIGNMENT* find_assignment(const char* target, const char* name) {
    return m_asgns.find_assignment(target, name);
  }

  // Forwarded to the own container.
  VYR_ASSIGNMENT* find_parameter(const char* parameter, const char* source, const char* target) {
    return m_asgns.find_parameter(parameter, source, target);
  }
  VYR_ASSIGNMENT* find_assignment(MRV_VARIABLE_TYPE_ENUM type, const char* source,
                                  const char* target) {
    return m_asgns.find_assignment(type, source, target);
  }
  VYR_ASSIGNMENT* find_assignment(const char* name) { return m_asgns.find_assignment(name); }
  VYR_ASSIGNMENT* find_assignment(MRV_VARIABLE_TYPE_ENUM type) {
    return m_asgns.find_assignment(type);
  }
  uint32_t find_assignment(MRV_VARIABLE_TYPE_ENUM type, VYR_ASGN_LIST* asgns) {
    return m_asgns.find_assignment(type, asgns);
  }
  uint32_t find_assignment(MRV_VARIABLE_TYPE_ENUM type, const char* source, const char* target,
                           const char* parameter, const char* value, VYR_ASGN_LIST* asgns) {
    return m_asgns.find_assignment(type, source, target, parameter, value, asgns);
  }
  VYR_ASSIGNMENT* find_assignment(MRV_SECTION_TYPE_ENUM section_type, const char* section_name,
                                  MRV_VARIABLE_TYPE_ENUM type, const char* source,
                                  const char* target) {
    return m_asgns.find_assignment(section_type, section_name, type, source, target);
  }
  VYR_ASSIGNMENT* find_assignment(const VYR_CREATE_ASGN_INFO* info);
  VYR_ASSIGNMENT* get_assignment(const char* target, int index) {
    return m_asgns.get_assignment(target, index);
  }
  uint32_t get_generated_options(MRV_VARIABLE_TYPE_ENUM type, VYR_ASGN_OPTION_LIST* results,
                                 bool append, bool include_wildcards) {
    return m_asgns.get_generated_options(type, results, append, include_wildcards);
  }
  void insert_assignment(VYR_ASSIGNMENT* asgn) { m_asgns.insert_assignment(asgn); }
  void remove_assignment(VYR_ASSIGNMENT* asgn) { m_asgns.remove_assignment(asgn); }

  // Fields.
  MRV_SECTION_TYPE_ENUM get_section_type() const { return m_type; }
  MRV_SECTION_TYPE_ENUM get_mrv_section_type() const { return m_type; }
  // A reference to the section's own string: set_name changes what it shows, and it ends with the
  // section. Copy it if the old name is needed after a rename.
  const std::string& get_name() const { return m_section_id; }
  // Names must be changed through here so that rename_count moves. A section renamed from "A" to
  // "B" by writing m_section_id directly would still be indexed under "A".
  void set_name(const char* name);
  // Counts renamings in the process; collections rebuild their name index when it moved.
  static uint32_t rename_count();
  VYR_SECTION* get_parent() const { return m_parent; }
  // Stores the pointer only. It neither puts the section into the parent's collections nor takes
  // it out of the former parent's.
  void set_parent(VYR_SECTION* parent) { m_parent = parent; }
  VYR_SECTION* get_prev_section() const { return m_prev; }
  // Sets one side of a link. To keep the ring whole, the neighbour's next pointer must be set to
  // match: putting X between A and B takes four writes, two on X and one each on A and B.
  void set_prev_section(VYR_SECTION* s) { m_prev = s; }
  VYR_SECTION* get_next_section() const { return m_next; }
  void set_next_section(VYR_SECTION* s) { m_next = s; }
  VYR_ASGN_INFO_MGR* get_asgn_info_mgr() const { return m_asgns.get_asgn_info_mgr(); }
  // Takes a flag number, not a mask: FLAG_RENAMED is 2 and stands for the bit of value 4.
  void set_flag(FLAG_ENUM flag) { m_flag.set_flag(flag); }
  bool test_flag(FLAG_ENUM flag) const { return m_flag.test_flag(flag); }
  void clear_flag(FLAG_ENUM flag) { m_flag.clear_flag(flag); }
  // The raw word, for which the flag numbers must be turned into masks. With only FLAG_CONSTRUCTED
  // and FLAG_RENAMED set it is 1 + 4 = 5.
  uint32_t get_flags() const { return m_flag.get_flags(); }
  VYR_ASGN_CONTAINER& container() { return m_asgns; }
  const VYR_ASGN_CONTAINER& container() const { return m_asgns; }

  // Subsections.
  VYR_SECTIONS_COL::iterator begin_sections() { return m_section_cols.begin(); }
  VYR_SECTIONS_COL::iterator end_sections() { return m_section_cols.end(); }
  VYR_SECTIONS_COL::const_iterator begin_sections() const { return m_section_cols.begin(); }
  VYR_SECTIONS_COL::const_iterator end_sections() const { return m_section_cols.end(); }
  VYR_SECTION_COL* create_sections(MRV_SECTION_TYPE_ENUM type) {
    return m_section_cols.create_sections(type);
  }
  VYR_SECTIONS_COL::iterator find_sections(MRV_SECTION_TYPE_ENUM type) {
    return m_section_cols.find_sections(type);
  }
  // Removes the whole collection of that type, so pointers and iterators to its sections must not
  // be used afterwards.
  bool destroy_sections(MRV_SECTION_TYPE_ENUM type) {
    return m_section_cols.destroy_sections(type);
  }
  // The type chooses the collection and the name is then looked up inside it with case folded, so
  // equal names under two types are separate sections.
  VYR_SECTION* find_section(MRV_SECTION_TYPE_ENUM type, const char* name) const;
  VYR_SECTION* find_section(MRV_SECTION_TYPE_ENUM type) const;
  VYR_SECTION* create_subsection(MRV_SECTION_TYPE_ENUM type, const char* name);
  bool destroy_subsection(MRV_SECTION_TYPE_ENUM type, const char* name);
  VYR_SECTIONS_COL& section_cols() { return m_section_cols; }

  // Assignments.
  VYR_ASGN_MMAP_ITERATOR begin_assignment() { return m_asgns.begin_assignment(); }
  VYR_ASGN_MMAP_ITERATOR end_assignment() { return m_asgns.end_assignment(); }
  VYR_CONST_ASGN_MMAP_ITERATOR begin_assignment() const { return m_asgns.begin_assignment(); }
  VYR_CONST_ASGN_MMAP_ITERATOR end_assignment() const { return m_asgns.end_assignment(); }
  // Begins with this section and goes on round the ring, so the same assignments come in a
  // different order when another section asks. begin_assignment stays within this section's
  // container.
  VYR_ASSIGNMENT_ITERATOR begin_all_assignments() {
    return VYR_ASSIGNMENT_ITERATOR::get_begin_iter(this);
  }
  // Take the end from the same section as the beginning, because both are built from their start
  // section.
  VYR_ASSIGNMENT_ITERATOR end_all_assignments() {
    return VYR_ASSIGNMENT_ITERATOR::get_end_iter(this);
  }
  void detach_all_assignments();

  bool copy_to(VYR_CLONE_TOOLKIT* toolkit, VYR_SECTION* dest, bool replace_subsections);
  bool update_to(VYR_CLONE_TOOLKIT* toolkit, VYR_SECTION* dest);

  void operator<<(VYR_VLT_SEGMENT& segment);

 protected:
  void set_asgn_info_mgr(VYR_ASGN_INFO_MGR* mgr) { m_asgns.set_asgn_info_mgr(mgr); }
  bool get_has_wildcard_asgns() const;

 private:
  // The new section goes directly behind the partner: in a ring of A and B, linking X after A
  // gives A, X, B. Afterwards each section must again be the previous one of its next.
  void link_after(VYR_SECTION* partner);
  // Has to happen before the section's memory is released, or both neighbours would keep pointing
  // at it.
  void unlink();
  // The container's duplicate of a probe made from a request; the probe is freed.
  VYR_ASSIGNMENT* find_request_duplicate(MRV_VARIABLE_TYPE_ENUM type, const char* parameter,
                                         const char* source, const char* target, const char* value);
  // Gives a found assignment the value (when it differs) and this section.
  VYR_ASSIGNMENT* update_found(VYR_ASSIGNMENT* found, const char* value, bool trace);
  void own_assignments_to_this();

  std::string m_section_id;
  VYR_SECTIONS_COL m_section_cols;
  // Not owned; ownership runs the other way, from the parent through its collections down to this
  // section.
  VYR_SECTION* m_parent = nullptr;
  MRV_SECTION_TYPE_ENUM m_type = MRV_SECTION_TYPE_NONE;
  VYR_GEN_ENUM_FLAG<FLAG_ENUM> m_flag;
  VYR_ASGN_CONTAINER m_asgns;
  // Ring neighbours, not owned and separate from the parent link, so walking them does not follow
  // the nesting of sections.
  VYR_SECTION* m_prev = nullptr;
  VYR_SECTION* m_next = nullptr;
};

// The section type an imported assignment belongs in.
VYR_EXPORT MRV_SECTION_TYPE_ENUM vyr_get_mrv_section_type(MRV_VARIABLE_TYPE_ENUM type,
                                                          const char* entity,
                                                          const char* section_id,
                                                          const char* source, const char* target,
                                                          const char* value, bool prefer_special);

// Stands after the class because the nested enum can be named from outside only once the class is
// defined.
VYR_VLT_DECLARE_FLAG_WORD(VYR_SECTION::FLAG_ENUM);
