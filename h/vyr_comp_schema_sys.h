// Component schemas: one component as it is instantiated, with the lists of its component,
// port and group instance schemas, the parameters given to it and its instances (with the
// lpm_hint expansion and the chain-parameter pairing), its own small collection of source
// components and the assignment target of its settings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>

#include "lodeasgn/lodeasgn.h"
#include "vyr_asgn_sys.h"
#include "vyr_export.h"
#include "vyr_inst_schema_sys.h"
#include "vyr_mem_sys.h"
#include "vyr_opt_target_sys.h"
#include "vyr_src_comp_sys.h"
#include "vyr_vlt_sys.h"

class VYR_PARAMETER;
class VYR_COMPONENT_SCHEMA_INDEX;
class YGT_ADD_NETLIST;
class MSG_LOCATION_SCHEMA;

class VYR_EXPORT VYR_COMPONENT_SCHEMA : public VYR_OPTION_TARGET {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_COMPONENT_SCHEMA> s_thunk;
  typedef std::list<VYR_PARAMETER*, VYR_STL_ALLOCATOR<VYR_PARAMETER*>> PARAMETER_LIST;
  typedef std::list<VYR_COMP_INSTANCE_SCHEMA*, VYR_STL_ALLOCATOR<VYR_COMP_INSTANCE_SCHEMA*>>
      COMP_ISCHEMA_LIST;
  typedef std::list<VYR_GROUP_INSTANCE_SCHEMA*, VYR_STL_ALLOCATOR<VYR_GROUP_INSTANCE_SCHEMA*>>
      GROUP_ISCHEMA_LIST;
  typedef std::list<VYR_PORT_INSTANCE_SCHEMA*, VYR_STL_ALLOCATOR<VYR_PORT_INSTANCE_SCHEMA*>>
      PORT_ISCHEMA_LIST;

  // For reading: no netlist, empty lists, a collection with its own body, no target.
  VYR_COMPONENT_SCHEMA();
  explicit VYR_COMPONENT_SCHEMA(YGT_ADD_NETLIST* netlist);
  explicit VYR_COMPONENT_SCHEMA(VYR_SOURCE_COMPONENT* component);
  VYR_COMPONENT_SCHEMA(const VYR_COMPONENT_SCHEMA&) = delete;
  VYR_COMPONENT_SCHEMA& operator=(const VYR_COMPONENT_SCHEMA&) = delete;

  // The netlist must be cleared first; deletes the parameters' assignments and the target,
  // detaches the listed schemas (they stay in the store).
  ~VYR_COMPONENT_SCHEMA() override;
  void serialize(VLT_SEGMENT& segment) override;
  const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override;
  void* vlt_this_ptr() override;
  using VYR_OPTION_TARGET::is_auto_match_vlt_xfr;
  virtual bool is_auto_match_vlt_xfr(const VYR_COMPONENT_SCHEMA* other, VLT_MATCH_DATA* data) const;
  // Internal error "Obsolete function called.".
  virtual VYR_OPTION_TARGET* clone_opt_target(VYR_CLONE_TOOLKIT* toolkit);

  // Instance schemas made through the name manager and listed here.
  VYR_COMP_INSTANCE_SCHEMA* create_comp_ischema(const std::string& identifier,
                                                VYR_SOURCE_COMPONENT* component,
                                                MSG_LOCATION_SCHEMA* location);
  // The component found by name ignoring case in the instance's collection (where the
  // schema's id is resolved), else created there (primitive when the primitive table knows
  // the name).
  VYR_COMP_INSTANCE_SCHEMA* create_comp_ischema(const std::string& component_name,
                                                const std::string& identifier,
                                                MSG_LOCATION_SCHEMA* location);
  VYR_PORT_INSTANCE_SCHEMA* create_port_ischema(const std::string& identifier,
                                                MSG_LOCATION_SCHEMA* location);
  VYR_GROUP_INSTANCE_SCHEMA* create_group_ischema(const std::string& identifier,
                                                  VYR_GROUP_INSTANCE_SCHEMA::TYPE type,
                                                  MSG_LOCATION_SCHEMA* location);
  VYR_GROUP_INSTANCE_SCHEMA* create_group_ischema(const std::string& identifier,
                                                  const std::string& component_name,
                                                  VYR_GROUP_INSTANCE_SCHEMA::TYPE type,
                                                  MSG_LOCATION_SCHEMA* location);
  VYR_GROUP_INSTANCE_SCHEMA* create_group_ischema(const std::string& identifier,
                                                  VYR_SOURCE_COMPONENT* component,
                                                  VYR_GROUP_INSTANCE_SCHEMA::TYPE type,
                                                  MSG_LOCATION_SCHEMA* location);
  // The first schema of the list with exactly that identifier, or null.
  VYR_COMP_INSTANCE_SCHEMA* find_component(const std::string& identifier) const;
  VYR_PORT_INSTANCE_SCHEMA* find_port(const std::string& identifier) const;
  VYR_GROUP_INSTANCE_SCHEMA* find_group(const std::string& identifier) const;
  // Unregisters the schema in every case; whether it was listed.
  bool destroy_comp_ischema(VYR_COMP_INSTANCE_SCHEMA* schema);
  // List membership only; the schema's parent pointer is not touched.
  void add_instance_schema(VYR_INSTANCE_SCHEMA* schema);
  void remove_instance_schema(VYR_INSTANCE_SCHEMA* schema);
  void clear_ischemas();

  // Parameters: assignments of the own target, with their options.
  VYR_PARAMETER* create_parameter(const char* name, const char* value,
                                  MSG_LOCATION_SCHEMA* location, MRV_VARIABLE_TYPE_ENUM type,
                                  bool map_parameter);
  VYR_PARAMETER* create_parameter(const char* name, const char* value,
                                  VYR_COMP_INSTANCE_SCHEMA* schema, MSG_LOCATION_SCHEMA* location,
                                  MRV_VARIABLE_TYPE_ENUM type, bool map_parameter);
  VYR_PARAMETER* create_instantiation_parameter(const char* name, const char* value,
                                                VYR_COMP_INSTANCE_SCHEMA* schema,
                                                MRV_VARIABLE_TYPE_ENUM type, bool map_parameter);

  // Drops from the lists the schemas without KEEP (unregistering those not owned by
  // names); keeps the order of the others.
  void garbage_collect();

  uint32_t get_id() const { return m_id; }
  YGT_ADD_NETLIST* get_netlist() const { return m_netlist; }
  void set_netlist(YGT_ADD_NETLIST* netlist) { m_netlist = netlist; }
  PARAMETER_LIST::iterator begin_parameter() { return m_relevant_parameters.begin(); }
  PARAMETER_LIST::iterator end_parameter() { return m_relevant_parameters.end(); }
  PARAMETER_LIST::const_iterator begin_parameter() const { return m_relevant_parameters.begin(); }
  PARAMETER_LIST::const_iterator end_parameter() const { return m_relevant_parameters.end(); }
  size_t size_parameter() const { return m_relevant_parameters.size(); }
  COMP_ISCHEMA_LIST::iterator begin_comp_ischema() { return m_child_list.begin(); }
  COMP_ISCHEMA_LIST::iterator end_comp_ischema() { return m_child_list.end(); }
  COMP_ISCHEMA_LIST::const_iterator begin_comp_ischema() const { return m_child_list.begin(); }
  COMP_ISCHEMA_LIST::const_iterator end_comp_ischema() const { return m_child_list.end(); }
  size_t size_comp_ischema() const { return m_child_list.size(); }
  GROUP_ISCHEMA_LIST::iterator begin_group_ischema() { return m_group_list.begin(); }
  GROUP_ISCHEMA_LIST::iterator end_group_ischema() { return m_group_list.end(); }
  GROUP_ISCHEMA_LIST::const_iterator begin_group_ischema() const { return m_group_list.begin(); }
  GROUP_ISCHEMA_LIST::const_iterator end_group_ischema() const { return m_group_list.end(); }
  size_t size_group_ischema() const { return m_group_list.size(); }
  PORT_ISCHEMA_LIST::iterator begin_port_ischema() { return m_port_list.begin(); }
  PORT_ISCHEMA_LIST::iterator end_port_ischema() { return m_port_list.end(); }
  PORT_ISCHEMA_LIST::const_iterator begin_port_ischema() const { return m_port_list.begin(); }
  PORT_ISCHEMA_LIST::const_iterator end_port_ischema() const { return m_port_list.end(); }
  size_t size_port_ischema() const { return m_port_list.size(); }

  void operator<<(VYR_VLT_SEGMENT& segment);

 private:
  friend class VYR_INSTANCE_SCHEMA;

  // Forgets the identifier index (rebuilt on the next find); a listed schema is renamed.
  void drop_index();
  VYR_COMPONENT_SCHEMA_INDEX& index() const;
  // The parameters the hint lists; 136001 and none for a malformed hint.
  int process_lpm_hint_parameter(const std::string& value, VYR_COMP_INSTANCE_SCHEMA* schema,
                                 MSG_LOCATION_SCHEMA* location);
  VYR_ASSIGNMENT_TARGET* get_assignment_target() const { return m_asgn_target; }

  // Not stored.
  YGT_ADD_NETLIST* m_netlist = nullptr;
  uint32_t m_id = 0;
  PARAMETER_LIST m_relevant_parameters;
  COMP_ISCHEMA_LIST m_child_list;
  GROUP_ISCHEMA_LIST m_group_list;
  PORT_ISCHEMA_LIST m_port_list;
  VYR_SOURCE_COMPONENT_COL m_source_comp_map;
  // Owned.
  VYR_ASSIGNMENT_TARGET* m_asgn_target = nullptr;
  // Identifier index of the three lists (first match in list order); not stored.
  VYR_COMPONENT_SCHEMA_INDEX* m_index = nullptr;
};
