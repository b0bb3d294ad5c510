// Design units found in source files (VHDL, SystemVerilog, Verilog and the other source
// kinds), entities with their ports, parameters and own assignments, and the ports' ranges.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <list>
#include <string>
#include <vector>

#include "lodepersist/lodepersist.h"
#include "vyr_asgn_sys.h"
#include "vyr_export.h"
#include "vyr_identifier_sys.h"
#include "vyr_mem_sys.h"
#include "vyr_vlt_fwd.h"

class VYR_SOURCE_FILE;
class VYR_CLONE_TOOLKIT;
class VYR_CREATE_ASGN_INFO;
class VYR_TYPE;
class VYR_ACTION_POINT;
class MSG_LOCATION_SCHEMA;
class MEM_SEGMENT;
class MOLDU_ELABORATOR;
class MOLDU_ANALYZER;

// The entity classes other modules derive from VYR_ENTITY; this library only casts to them.
class VYR_GEN_ENTITY;
class VYR_BDF_ENTITY;
class VYR_EDIF_ENTITY;
class VYR_PNX_ENTITY;
class VYR_IPX_ENTITY;

// ---------------------------------------------------------------------------------------
// Design unit

class VYR_EXPORT VYR_DESIGN_UNIT : public VLT_VIRTUAL_OBJECT {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_DESIGN_UNIT> s_thunk;

  enum TYPE : uint32_t {
    UNSPECIFIED_DESIGN_UNIT = 0,
    VHDL_ARCHITECTURE = 1,
    VHDL_PACKAGE_BODY = 2,
    VHDL_PACKAGE = 3,
    VHDL_ENTITY = 4,
    VHDL_CONFIGURATION = 5,
    SYSTEMVERILOG_PACKAGE = 6,
    SYSTEMVERILOG_INTERFACE = 7,
    BLOCK_DIAGRAM_SCHEMATIC_ENTITY = 8,
    PLIMSA_ENTITY = 9,
    EDIF_ENTITY = 10,
    VERILOG_HDL_ENTITY = 11,
    VERILOG_CONFIGURATION = 12,
    PNX_ENTITY = 13,
    ORDLEN_ENTITY = 14,
    DRAVIK_ENTITY = 15,
    YUB_ENTITY = 16,
    IPX_ENTITY = 17,
    MAX_DU_TYPE = 18
  };
  static const char* const TYPE_STRING[MAX_DU_TYPE];
  static const char* const DEBUG_TYPE_STRING[MAX_DU_TYPE];

  // Each takes ownership of the location.
  VYR_DESIGN_UNIT(VYR_SOURCE_FILE* file, MSG_LOCATION_SCHEMA* location, const std::string& name);
  VYR_DESIGN_UNIT(VYR_SOURCE_FILE* file, MSG_LOCATION_SCHEMA* location, const std::string& name,
                  TYPE type);
  VYR_DESIGN_UNIT(VYR_SOURCE_FILE* file, MSG_LOCATION_SCHEMA* location, const std::string& name,
                  const std::string& library, TYPE type);
  // Copies all six fields; the copy owns a copy of the location.
  VYR_DESIGN_UNIT(const VYR_DESIGN_UNIT& other);
  VYR_DESIGN_UNIT& operator=(const VYR_DESIGN_UNIT& other);

  // Slots.
  ~VYR_DESIGN_UNIT() override;
  void serialize(VLT_SEGMENT& segment) override;
  const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override;
  void* vlt_this_ptr() override;
  virtual bool is_auto_match_vlt_xfr(const VYR_DESIGN_UNIT* other, VLT_MATCH_DATA* data) const;
  virtual void debug_dump(std::ostream& out) const;
  // Kind, effective kind, name, the toolkit's clone of the source file (or none) and a copy
  // of the location; not the library.
  virtual void copy_to(VYR_CLONE_TOOLKIT* toolkit, VYR_DESIGN_UNIT* target) const;
  virtual VYR_DESIGN_UNIT* clone(VYR_CLONE_TOOLKIT* toolkit) const;
  virtual void set_architecture(const std::string& name);
  virtual void set_entity(const std::string& name);
  virtual const std::string* get_architecture() const;
  virtual const std::string* get_entity() const;
  virtual bool on_dbb_exit();

  // Kind, effective kind, name, the same source file and a copy of the location.
  void copy_to(VYR_DESIGN_UNIT* target) const;

  TYPE get_type() const { return m_type; }
  void set_type(TYPE type) { m_type = type; }
  // The override when set, else the kind.
  TYPE get_effective_type() const { return m_effective_type != 0 ? m_effective_type : m_type; }
  void set_effective_type(TYPE type) { m_effective_type = type; }
  const std::string& get_name() const { return m_name; }
  std::string& get_name(std::string& text) const;
  void set_name(const std::string& name) { m_name = name; }
  // Empty when the unit has no library.
  std::string& get_library(std::string& text) const;
  const VYR_IDENTIFIER& get_library() const { return m_library; }
  bool has_library() const { return !m_library.empty(); }
  VYR_SOURCE_FILE* get_file() const { return m_source_file; }
  void set_source_file(VYR_SOURCE_FILE* file) { m_source_file = file; }
  const MSG_LOCATION_SCHEMA* get_location() const { return m_source_location; }
  // Destroys the location held and takes the new one; the same location again changes
  // nothing.
  void set_location(MSG_LOCATION_SCHEMA* location);
  // By the effective kind.
  bool is_case_sensitive() const;
  bool analyze() { return false; }
  // Internal error "m_type < MAX_DU_TYPE" for a kind past the table.
  const char* get_type_string() const;
  static const char* get_type_string(TYPE type) { return TYPE_STRING[type]; }
  // " <name> <kind text> src: <file name>", no line end.
  void debug_dump_du(std::ostream& out) const;

  void operator<<(VYR_VLT_SEGMENT& segment);

 protected:
  // For reading and for the kinds.
  VYR_DESIGN_UNIT();
  template <class T>
  friend void vyr_thunk_construct(void*);
  template <class T, size_t A, bool B>
  friend void* vyr_thunk_create_array(const VLT_THUNK_INFO*, size_t, VLT_CHUNK_ALLOCATOR*);

 private:
  TYPE m_type = UNSPECIFIED_DESIGN_UNIT;
  TYPE m_effective_type = UNSPECIFIED_DESIGN_UNIT;
  std::string m_name;
  // Borrowed: the action-point instance owns its files.
  VYR_SOURCE_FILE* m_source_file = nullptr;
  // Owned.
  MSG_LOCATION_SCHEMA* m_source_location = nullptr;
  VYR_IDENTIFIER m_library;
};

// ---------------------------------------------------------------------------------------
// Unit kinds

class VYR_EXPORT VYR_VHDL_ARCHITECTURE : public VYR_DESIGN_UNIT {
 public:
  static VLT_CLASS_THUNK<VYR_VHDL_ARCHITECTURE> s_thunk;
  VYR_VHDL_ARCHITECTURE() : VYR_DESIGN_UNIT() { set_type(VHDL_ARCHITECTURE); }
  // Named "<entity>-<architecture>".
  VYR_VHDL_ARCHITECTURE(VYR_SOURCE_FILE* file, MSG_LOCATION_SCHEMA* location,
                        const std::string& architecture, const std::string& entity);
  VYR_VHDL_ARCHITECTURE(VYR_SOURCE_FILE* file, MSG_LOCATION_SCHEMA* location,
                        const std::string& architecture, const std::string& entity,
                        const std::string& library);

  void serialize(VLT_SEGMENT& segment) override;
  const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override;
  void* vlt_this_ptr() override;
  using VYR_DESIGN_UNIT::is_auto_match_vlt_xfr;
  VYR_DESIGN_UNIT* clone(VYR_CLONE_TOOLKIT* toolkit) const override;
  // Both rename the unit.
  void set_architecture(const std::string& name) override;
  void set_entity(const std::string& name) override;
  const std::string* get_architecture() const override { return &m_architecture; }
  const std::string* get_entity() const override { return &m_entity; }
  virtual bool is_auto_match_vlt_xfr(const VYR_VHDL_ARCHITECTURE* other,
                                     VLT_MATCH_DATA* data) const;

  void operator<<(VYR_VLT_SEGMENT& segment);

 private:
  void rename() { set_name(m_entity + "-" + m_architecture); }

  std::string m_entity;
  std::string m_architecture;
};

// The two configurations keep the entity they configure; set_entity changes only that.
#define VYR_DU_CONFIGURATION_CLASS(X, KIND)                                          \
  class VYR_EXPORT X : public VYR_DESIGN_UNIT {                                      \
   public:                                                                           \
    static VLT_CLASS_THUNK<X> s_thunk;                                               \
    X() : VYR_DESIGN_UNIT() { set_type(KIND); }                                      \
    X(VYR_SOURCE_FILE* file, MSG_LOCATION_SCHEMA* location, const std::string& name, \
      const std::string& entity);                                                    \
    X(VYR_SOURCE_FILE* file, MSG_LOCATION_SCHEMA* location, const std::string& name, \
      const std::string& entity, const std::string& library);                        \
    void serialize(VLT_SEGMENT& segment) override;                                   \
    const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override;                   \
    void* vlt_this_ptr() override;                                                   \
    using VYR_DESIGN_UNIT::is_auto_match_vlt_xfr;                                    \
    VYR_DESIGN_UNIT* clone(VYR_CLONE_TOOLKIT* toolkit) const override;               \
    void set_entity(const std::string& name) override { m_entity = name; }           \
    const std::string* get_entity() const override { return &m_entity; }             \
    virtual bool is_auto_match_vlt_xfr(const X* other, VLT_MATCH_DATA* data) const;  \
    void operator<<(VYR_VLT_SEGMENT& segment);                                       \
                                                                                     \
   private:                                                                          \
    std::string m_entity;                                                            \
  };

VYR_DU_CONFIGURATION_CLASS(VYR_VHDL_CONFIGURATION, VHDL_CONFIGURATION)
VYR_DU_CONFIGURATION_CLASS(VYR_VLG_CONFIGURATION, VERILOG_CONFIGURATION)

// Packages, package bodies and interfaces add nothing to the unit.
#define VYR_DU_MEMBERLESS_CLASS(X, KIND)                                             \
  class VYR_EXPORT X : public VYR_DESIGN_UNIT {                                      \
   public:                                                                           \
    static VLT_CLASS_THUNK<X> s_thunk;                                               \
    X() : VYR_DESIGN_UNIT() { set_type(KIND); }                                      \
    X(VYR_SOURCE_FILE* file, MSG_LOCATION_SCHEMA* location, const std::string& name) \
        : VYR_DESIGN_UNIT(file, location, name, KIND) {}                             \
    X(VYR_SOURCE_FILE* file, MSG_LOCATION_SCHEMA* location, const std::string& name, \
      const std::string& library)                                                    \
        : VYR_DESIGN_UNIT(file, location, name, library, KIND) {}                    \
    void serialize(VLT_SEGMENT& segment) override;                                   \
    const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override;                   \
    void* vlt_this_ptr() override;                                                   \
    using VYR_DESIGN_UNIT::is_auto_match_vlt_xfr;                                    \
    VYR_DESIGN_UNIT* clone(VYR_CLONE_TOOLKIT* toolkit) const override;               \
    virtual bool is_auto_match_vlt_xfr(const X* other, VLT_MATCH_DATA* data) const;  \
    void operator<<(VYR_VLT_SEGMENT& segment);                                       \
  };

VYR_DU_MEMBERLESS_CLASS(VYR_VHDL_PACKAGE_BODY, VHDL_PACKAGE_BODY)
VYR_DU_MEMBERLESS_CLASS(VYR_VHDL_PACKAGE, VHDL_PACKAGE)
VYR_DU_MEMBERLESS_CLASS(VYR_SV_PACKAGE, SYSTEMVERILOG_PACKAGE)
VYR_DU_MEMBERLESS_CLASS(VYR_SV_INTERFACE, SYSTEMVERILOG_INTERFACE)

#undef VYR_DU_CONFIGURATION_CLASS
#undef VYR_DU_MEMBERLESS_CLASS

// ---------------------------------------------------------------------------------------
// Ports and parameters

class VYR_EXPORT VYR_PORT_RANGE {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_PORT_RANGE> s_thunk;

  VYR_PORT_RANGE() = default;
  VYR_PORT_RANGE(const std::string& left, const std::string& right) : m_range(left, right) {}
  VYR_PORT_RANGE(const VYR_PORT_RANGE&) = default;
  VYR_PORT_RANGE& operator=(const VYR_PORT_RANGE&) = default;

  const std::string& get_left_bit() const { return m_range.first; }
  const std::string& get_right_bit() const { return m_range.second; }
  void set_left_bit(const std::string& left) { m_range.first = left; }
  void set_right_bit(const std::string& right) { m_range.second = right; }
  void set(const std::string& left, const std::string& right) {
    m_range.first = left;
    m_range.second = right;
  }
  bool operator==(const VYR_PORT_RANGE& other) const { return m_range == other.m_range; }

  void operator<<(VYR_VLT_SEGMENT& segment);
  const VLT_STATIC_THUNK_INFO* operator<<(VLT_MAGIC) const { return &s_thunk; }
  const VLT_STATIC_THUNK_INFO* vlt_thunk_info() const { return &s_thunk; }
  bool is_auto_match_vlt_xfr(const VYR_PORT_RANGE* other, VLT_MATCH_DATA* data) const;

 private:
  std::pair<std::string, std::string> m_range;
};

typedef std::vector<VYR_PORT_RANGE, VYR_STL_ALLOCATOR<VYR_PORT_RANGE>> VYR_PORT_RANGE_VEC;

class VYR_EXPORT VYR_PORT {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_PORT> s_thunk;

  enum DIRECTION : uint32_t { INPUT = 0, OUTPUT = 1, BIDIR = 2, BUFFER = 3 };

  VYR_PORT() = default;
  VYR_PORT(const std::string& name, DIRECTION direction, const VYR_PORT_RANGE_VEC& ranges,
           const std::string& port_type);
  VYR_PORT(const std::string& name, DIRECTION direction, const std::string& port_type);
  // No ranges and an empty type text; the type is borrowed.
  VYR_PORT(const std::string& name, DIRECTION direction, VYR_TYPE* type);

  const std::string& get_name() const { return m_name; }
  DIRECTION get_direction() const { return m_direction; }
  VYR_TYPE* get_port_vyr_type() const { return m_vyr_ptype; }
  // The type's name when the port has a type, else the type text.
  const std::string& get_port_type() const;
  // The type's dimensions when the port has a type, else its ranges.
  uint32_t get_num_dimensions() const;
  // True when the port has no dimension.
  bool has_multi_dimensions() const { return get_num_dimensions() == 0; }
  // Internal error "dim < get_num_dimensions()".
  void assert_dimension_is_valid(uint32_t dim) const;
  // Checks the dimension, then that the port's own list holds it: internal error
  // "dim < m_multi_range.size()".
  const VYR_PORT_RANGE& get_range(uint32_t dim) const;
  const VYR_PORT_RANGE_VEC& get_ranges() const { return m_multi_range; }

  void operator<<(VYR_VLT_SEGMENT& segment);
  const VLT_STATIC_THUNK_INFO* operator<<(VLT_MAGIC) const { return &s_thunk; }
  const VLT_STATIC_THUNK_INFO* vlt_thunk_info() const { return &s_thunk; }
  bool is_auto_match_vlt_xfr(const VYR_PORT* other, VLT_MATCH_DATA* data) const;

 private:
  std::string m_name;
  DIRECTION m_direction = INPUT;
  VYR_PORT_RANGE_VEC m_multi_range;
  std::string m_port_type;
  // Borrowed from the type database.
  VYR_TYPE* m_vyr_ptype = nullptr;
};

class VYR_EXPORT VYR_ENTITY_PARAMETER {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_ENTITY_PARAMETER> s_thunk;

  VYR_ENTITY_PARAMETER() = default;
  VYR_ENTITY_PARAMETER(const std::string& name, const std::string& default_value,
                       const std::string& type)
      : m_name(name), m_default(default_value), m_type(type) {}

  const std::string& get_name() const { return m_name; }
  const std::string& get_default() const { return m_default; }
  const std::string& get_type() const { return m_type; }

  void operator<<(VYR_VLT_SEGMENT& segment);
  const VLT_STATIC_THUNK_INFO* operator<<(VLT_MAGIC) const { return &s_thunk; }
  const VLT_STATIC_THUNK_INFO* vlt_thunk_info() const { return &s_thunk; }
  bool is_auto_match_vlt_xfr(const VYR_ENTITY_PARAMETER* other, VLT_MATCH_DATA* data) const;

 private:
  std::string m_name;
  std::string m_default;
  std::string m_type;
};

// ---------------------------------------------------------------------------------------
// Entity

class VYR_EXPORT VYR_ENTITY : public VYR_DESIGN_UNIT {
 public:
  static VLT_CLASS_THUNK<VYR_ENTITY> s_thunk;
  typedef std::list<VYR_PORT*, VYR_STL_ALLOCATOR<VYR_PORT*>> PORT_LIST;
  typedef std::list<VYR_ENTITY_PARAMETER*, VYR_STL_ALLOCATOR<VYR_ENTITY_PARAMETER*>> PARAMETER_LIST;
  typedef std::vector<std::vector<std::string>> MACRO_SEQ;

  VYR_ENTITY();
  // The elaborator is borrowed.
  VYR_ENTITY(VYR_SOURCE_FILE* file, MSG_LOCATION_SCHEMA* location, const std::string& name,
             MOLDU_ELABORATOR* elaborator, TYPE type);
  VYR_ENTITY(VYR_SOURCE_FILE* file, MSG_LOCATION_SCHEMA* location, const std::string& name,
             MOLDU_ELABORATOR* elaborator, TYPE type, const std::string& library);
  VYR_ENTITY(const VYR_ENTITY&) = delete;
  VYR_ENTITY& operator=(const VYR_ENTITY&) = delete;

  // Slots of the unit. Ports and parameters outlive the entity; its assignments go with it.
  ~VYR_ENTITY() override;
  void serialize(VLT_SEGMENT& segment) override;
  const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override;
  void* vlt_this_ptr() override;
  using VYR_DESIGN_UNIT::is_auto_match_vlt_xfr;
  void debug_dump(std::ostream& out) const override;
  // clone_entity of the toolkit.
  VYR_DESIGN_UNIT* clone(VYR_CLONE_TOOLKIT* toolkit) const override;

  // Slots of the entity.
  virtual bool is_auto_match_vlt_xfr(const VYR_ENTITY* other, VLT_MATCH_DATA* data) const;
  virtual VYR_GEN_ENTITY* dynamic_cast_to_VYR_GEN_ENTITY() { return nullptr; }
  virtual const VYR_GEN_ENTITY* dynamic_cast_to_VYR_GEN_ENTITY() const { return nullptr; }
  virtual VYR_BDF_ENTITY* dynamic_cast_to_VYR_BDF_ENTITY() { return nullptr; }
  virtual const VYR_BDF_ENTITY* dynamic_cast_to_VYR_BDF_ENTITY() const { return nullptr; }
  virtual VYR_EDIF_ENTITY* dynamic_cast_to_VYR_EDIF_ENTITY() { return nullptr; }
  virtual const VYR_EDIF_ENTITY* dynamic_cast_to_VYR_EDIF_ENTITY() const { return nullptr; }
  virtual VYR_PNX_ENTITY* dynamic_cast_to_VYR_PNX_ENTITY() { return nullptr; }
  virtual const VYR_PNX_ENTITY* dynamic_cast_to_VYR_PNX_ENTITY() const { return nullptr; }
  virtual VYR_IPX_ENTITY* dynamic_cast_to_VYR_IPX_ENTITY() { return nullptr; }
  virtual const VYR_IPX_ENTITY* dynamic_cast_to_VYR_IPX_ENTITY() const { return nullptr; }
  // A new entity filled by copy_to of an entity; the segment is not used.
  virtual VYR_ENTITY* clone_entity(MEM_SEGMENT* segment) const;
  // The toolkit's clone, or a new one entered there: same ports and parameters, no
  // elaborator, the toolkit copy of the unit part and of the assignments.
  virtual VYR_ENTITY* clone_entity(VYR_CLONE_TOOLKIT* toolkit) const;
  // Elaborator, port and parameter lists, and the unit part with a copy of the location.
  virtual void copy_to(VYR_ENTITY* target) const;
  // The entity keeps no macro sequence.
  virtual void get_macro_seq(MACRO_SEQ& seq) const;
  virtual void set_macro_seq(MACRO_SEQ seq);
  virtual bool is_generated_entity() const { return false; }

  using VYR_DESIGN_UNIT::copy_to;

  MOLDU_ELABORATOR* get_elaborator() const { return m_elaborator; }

  // Ports. Internal error "result != 0" when a port cannot be made.
  VYR_PORT* create_port(const std::string& name, VYR_PORT::DIRECTION direction,
                        const VYR_PORT_RANGE_VEC& ranges, const std::string& port_type);
  VYR_PORT* create_port(const std::string& name, VYR_PORT::DIRECTION direction, VYR_TYPE* type);
  // The first port of that name, byte-wise or ignoring case.
  VYR_PORT* find_port(const std::string& name, bool case_sensitive) const;
  PORT_LIST::const_iterator begin_port() const { return m_ports.begin(); }
  PORT_LIST::const_iterator end_port() const { return m_ports.end(); }
  size_t size_port() const { return m_ports.size(); }
  // Takes every occurrence out of the list and destroys the port.
  void destroy_port(VYR_PORT* port);

  // Parameters.
  VYR_ENTITY_PARAMETER* create_parameter(const std::string& name, const std::string& default_value,
                                         const std::string& type);
  PARAMETER_LIST::const_iterator begin_parameter() const { return m_parameters.begin(); }
  PARAMETER_LIST::const_iterator end_parameter() const { return m_parameters.end(); }
  void destroy_parameter(VYR_ENTITY_PARAMETER* parameter);

  // Assignments the source file makes for the entity. The container takes the current
  // record manager with the first assignment made; lookups before that find nothing.
  VYR_ASSIGNMENT* create_assignment(const char* target, const char* name, const char* value,
                                    const MSG_LOCATION_SCHEMA* location, VYR_ACTION_POINT* ap);
  VYR_ASSIGNMENT* find_assignment(const char* name) {
    if (!m_asgns.get_asgn_info_mgr()) return 0;
    return m_asgns.find_assignment(name);
  }
  VYR_ASSIGNMENT* find_assignment(MRV_VARIABLE_TYPE_ENUM type) {
    if (!m_asgns.get_asgn_info_mgr()) return 0;
    return m_asgns.find_assignment(type);
  }
  uint32_t find_assignment(MRV_VARIABLE_TYPE_ENUM type, VYR_ASGN_LIST* asgns) {
    if (!m_asgns.get_asgn_info_mgr()) return 0;
    return m_asgns.find_assignment(type, asgns);
  }
  VYR_ASSIGNMENT* find_assignment(MRV_VARIABLE_TYPE_ENUM type, const char* source,
                                  const char* target) {
    if (!m_asgns.get_asgn_info_mgr()) return 0;
    return m_asgns.find_assignment(type, source, target);
  }
  VYR_ASSIGNMENT* find_assignment(const char* target, const char* name) {
    if (!m_asgns.get_asgn_info_mgr()) return 0;
    return m_asgns.find_assignment(target, name);
  }
  VYR_ASSIGNMENT* find_assignment(const char* target, MRV_VARIABLE_TYPE_ENUM type) {
    if (!m_asgns.get_asgn_info_mgr()) return 0;
    return m_asgns.find_assignment(target, type);
  }
  VYR_ASSIGNMENT* find_assignment(MRV_SECTION_TYPE_ENUM section_type, const char* section_name,
                                  MRV_VARIABLE_TYPE_ENUM type, const char* source,
                                  const char* target) {
    if (!m_asgns.get_asgn_info_mgr()) return 0;
    return m_asgns.find_assignment(section_type, section_name, type, source, target);
  }
  // By the request's section, variable, source and destination.
  VYR_ASSIGNMENT* find_assignment(const VYR_CREATE_ASGN_INFO* info);
  VYR_ASSIGNMENT* find_parameter(const char* parameter, const char* source, const char* target) {
    if (!m_asgns.get_asgn_info_mgr()) return 0;
    return m_asgns.find_parameter(parameter, source, target);
  }
  // Without a record manager yet, the container takes the assignment's.
  void insert_assignment(VYR_ASSIGNMENT* asgn);
  void remove_assignment(VYR_ASSIGNMENT* asgn) { m_asgns.remove_assignment(asgn); }
  VYR_ASGN_MMAP_ITERATOR begin_assignment() { return m_asgns.begin_assignment(); }
  VYR_ASGN_MMAP_ITERATOR end_assignment() { return m_asgns.end_assignment(); }
  VYR_CONST_ASGN_MMAP_ITERATOR begin_assignment() const { return m_asgns.begin_assignment(); }
  VYR_CONST_ASGN_MMAP_ITERATOR end_assignment() const { return m_asgns.end_assignment(); }
  size_t size_assignment() const { return m_asgns.size(); }
  uint32_t get_generated_options(MRV_VARIABLE_TYPE_ENUM type, VYR_ASGN_OPTION_LIST* results,
                                 bool append, bool include_wildcards) {
    return m_asgns.get_generated_options(type, results, append, include_wildcards);
  }
  bool destroy_assignment(VYR_ASGN_MMAP_ITERATOR pos) { return m_asgns.destroy_assignment(pos); }
  bool destroy_assignment(VYR_ASSIGNMENT* asgn) { return m_asgns.destroy_assignment(asgn); }
  void destroy_all_assignments() { m_asgns.destroy_all_assignments(); }
  // Takes the assignment out without destroying it.
  bool delete_assignment(const char* target, const char* name) {
    if (!m_asgns.get_asgn_info_mgr()) return false;
    return m_asgns.delete_assignment(target, name);
  }
  bool delete_assignment(const char* target, MRV_VARIABLE_TYPE_ENUM type) {
    if (!m_asgns.get_asgn_info_mgr()) return false;
    return m_asgns.delete_assignment(target, type);
  }
  const VYR_ASGN_CONTAINER& get_assignments() const { return m_asgns; }

  // The ports' dump, when the setting "dump_vyr_port_info" or the test value
  // "VYR_PORT_INFO_TEST" is on.
  void dump_debug_file(std::ostream& out) const;

  void operator<<(VYR_VLT_SEGMENT& segment);

 private:
  // Transient.
  MOLDU_ELABORATOR* m_elaborator = nullptr;
  PORT_LIST m_ports;
  PARAMETER_LIST m_parameters;
  VYR_ASGN_CONTAINER m_asgns;
};
