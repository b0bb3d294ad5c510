// Component schemas: instance-schema lists with their identifier index, parameters (the
// lpm_hint expansion and the chain-parameter pairing) and the collection of the lists.
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "pyr_notes/pyr_msgs.h"
#include "pyr_tmpl/zrk_tokenizer.h"
#include "vyr_assert.h"
#include "vyr_comp_schema_sys.h"
#include "vyr_inst_schema_sys.h"
#include "vyr_msgs_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_options_sys.h"
#include "vyr_primitive_sys.h"
#include "vyr_tools_sys.h"

// ---------------------------------------------------------------------------------------
// Identifier index: per list, the schemas by raw identifier in list order. Lists only grow
// at the back, so an insertion counter orders the entries of one text as the list does.

class VYR_COMPONENT_SCHEMA_INDEX {
 public:
  VYR_MEM_OPERATORS
  typedef std::pair<uint64_t, VYR_INSTANCE_SCHEMA*> ENTRY;
  // No vector stays empty: add makes a key together with its first entry, and remove erases the
  // key with its last one. first relies on this when it takes front().
  typedef std::unordered_map<std::string, std::vector<ENTRY>> TABLE;

  // remove must reach the table that add chose, so a schema's kind and raw identifier have to stay
  // the same while it is indexed.
  TABLE& table_of(const VYR_INSTANCE_SCHEMA* schema) {
    if (schema->dynamic_cast_to_VYR_GROUP_INSTANCE_SCHEMA()) return m_groups;
    if (schema->dynamic_cast_to_VYR_COMP_INSTANCE_SCHEMA()) return m_components;
    return m_ports;
  }
  void add(VYR_INSTANCE_SCHEMA* schema) {
    table_of(schema)[schema->schema_name()->c_str()].emplace_back(m_next++, schema);
  }
  void remove(VYR_INSTANCE_SCHEMA* schema) {
    TABLE& table = table_of(schema);
    auto it = table.find(schema->schema_name()->c_str());
    if (it == table.end()) return;
    std::vector<ENTRY>& entries = it->second;
    // Walking backwards lets erase shift only entries that were already checked. Each entry of the
    // schema goes, not just the first.
    for (size_t i = entries.size(); i-- > 0;)
      if (entries[i].second == schema) entries.erase(entries.begin() + i);
    if (entries.empty()) table.erase(it);
  }
  // The first entry of the text, or null.
  static VYR_INSTANCE_SCHEMA* first(const TABLE& table, const std::string& text) {
    auto it = table.find(text);
    return it == table.end() ? nullptr : it->second.front().second;
  }
  // A group's identifier is its raw identifier, or a component name and ':' before it, or
  // the component name alone: the candidates are the entries of the text, of every part after
  // a ':' and of the empty text; the first in list order whose identifier is the text wins.
  VYR_GROUP_INSTANCE_SCHEMA* find_group(const std::string& text) const {
    const ENTRY* best = nullptr;
    std::string identifier;
    // Looks at the entries of one key. Several schemas can share a raw identifier and differ in
    // component name, so the full identifier is built and compared for each.
    auto consider = [&](std::string_view key) {
      auto it = m_groups.find(std::string(key));
      if (it == m_groups.end()) return;
      for (const ENTRY& entry : it->second) {
        // Entries of a key come in rising counter order, so once one is later than the best, the
        // rest are too. With a best of 4 and entries 2, 7 and 9, entry 2 is still compared and, if
        // it does not match, 7 ends the scan.
        if (best && best->first < entry.first) return;
        entry.second->get_identifier(&identifier);
        if (identifier == text) {
          best = &entry;
          return;
        }
      }
    };
    consider(text);
    // For a:b:c the keys are a:b:c, then b:c, then c, then the empty text. Trying each colon
    // covers names that hold a colon themselves.
    for (size_t pos = text.find(':'); pos != std::string::npos; pos = text.find(':', pos + 1))
      consider(std::string_view(text).substr(pos + 1));
    // An empty raw identifier belongs to a group known by its component name alone. For an empty
    // text the first call has already covered this key.
    if (!text.empty()) consider(std::string_view());
    return best ? best->second->dynamic_cast_to_VYR_GROUP_INSTANCE_SCHEMA() : nullptr;
  }

  TABLE m_components;
  TABLE m_ports;
  TABLE m_groups;

 private:
  // Never set back, so removals leave gaps but the order of the remaining entries holds.
  uint64_t m_next = 0;
};

namespace {

const char* const kNetlistLeft =
    "A component schema's netlist should be destroyed before deleting the component schema.";

// The instance's collection, where the schemas' component ids are resolved.
VYR_SOURCE_COMPONENT_COL* instance_components() {
  VYR_NAME_SERVICE* service = vyr_attach_to_static_name_service();
  VYR_ASSERT_TEXT(service, "service");
  // A missing service or collection gives null, which find_or_create_component hands on to its
  // callers.
  VYR_SOURCE_COMPONENT_COL* col = service ? service->get_components() : nullptr;
  VYR_ASSERT_TEXT(col, "col");
  return col;
}

// Found ignoring case, else created; primitive when `primitive`, else an IP or macrofunction.
VYR_SOURCE_COMPONENT* find_or_create_component(const std::string& name, bool primitive) {
  VYR_SOURCE_COMPONENT_COL* col = instance_components();
  if (!col) return nullptr;
  // A hit is returned with the type it already has; primitive matters only for a new component.
  VYR_SOURCE_COMPONENT* component =
      col->find(name.c_str(), "", VYR_SOURCE_COMPONENT_COL_BODY::CASE_INSENSITIVE);
  if (component) return component;
  return col->create(name.c_str(), "",
                     primitive ? VYR_SOURCE_COMPONENT::TYPE_PRIMITIVE
                               : VYR_SOURCE_COMPONENT::TYPE_IP);
}

// The keyword's position in the parameter keyword map, 0 when absent.
int keyword_of(const char* text) {
  if (!vyr_keyword_map) vyr_build_keyword_map();
  auto it = vyr_find_keyword(vyr_keyword_map, text);
  return it == vyr_keyword_map->end() ? 0 : it->second;
}

// These values have to agree with the positions stored by vyr_build_keyword_map. They start at 1
// because keyword_of returns 0 for an absent text.
enum {
  KW_CARRY_CHAIN = 1,
  KW_CASCADE_CHAIN = 2,
  KW_IGNORE = 3,
  KW_LPM_HINT = 4,
  KW_MANUAL = 5,
  KW_OFF = 6,
  KW_ON = 7
};

// Takes ownership of the message, which has to live until post() is done. A null location posts it
// without one.
void post_and_delete(MSG_BASE* message, const MSG_LOCATION_SCHEMA* location) {
  MSG_POST post(*message);
  if (location) post.add_location(nullptr, location, nullptr, nullptr);
  post.post();
  delete message;
}

// Tells each listed schema that its parent is going away but leaves the list itself unchanged;
// clear_ischemas empties the lists afterwards. Null entries are asserted and skipped.
template <class LIST>
void detach_all(LIST& list, const VYR_COMPONENT_SCHEMA* owner) {
  for (VYR_INSTANCE_SCHEMA* schema : list) {
    VYR_ASSERT_TEXT(schema, "ischema != 0");
    if (!schema) continue;
    VYR_ASSERT_TEXT(schema->parent_component() == owner, "ischema->parent_component() == this");
    schema->on_delete_parent_component();
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Life cycle

VYR_COMPONENT_SCHEMA::VYR_COMPONENT_SCHEMA() {}

// The target made here belongs to the schema and goes in the destructor, which also asserts that
// the netlist has been reset to null by then.
VYR_COMPONENT_SCHEMA::VYR_COMPONENT_SCHEMA(YGT_ADD_NETLIST* netlist) : m_netlist(netlist) {
  m_asgn_target = new VYR_ASSIGNMENT_TARGET(VYR_ASGN_INFO_UTIL::get_current_asgn_info_mgr());
}

// The component's own assignment manager is preferred; without a component, or when it has no
// manager, the current one is used.
VYR_COMPONENT_SCHEMA::VYR_COMPONENT_SCHEMA(VYR_SOURCE_COMPONENT* component) {
  VYR_ASGN_INFO_MGR* mgr = component ? component->get_asgn_info_mgr() : nullptr;
  if (!mgr) mgr = VYR_ASGN_INFO_UTIL::get_current_asgn_info_mgr();
  m_asgn_target = new VYR_ASSIGNMENT_TARGET(mgr);
}

VYR_COMPONENT_SCHEMA::~VYR_COMPONENT_SCHEMA() {
  if (vlt_discarding()) {  // a failed read: the lists and parameters are the reader's
    delete m_asgn_target;
    m_asgn_target = nullptr;
    m_relevant_parameters.clear();
    m_group_list.clear();
    m_child_list.clear();
    m_port_list.clear();
    delete m_index;
    m_index = nullptr;
    destroy_all_options();
    return;
  }
  VYR_ASSERT_TEXT(m_netlist == nullptr, kNetlistLeft);
  // The target owns the parameters' assignments; deleting one deletes its parameter.
  m_relevant_parameters.clear();
  delete m_asgn_target;
  m_asgn_target = nullptr;
  clear_ischemas();
  delete m_index;
  m_index = nullptr;
  destroy_all_options();
}

VYR_OPTION_TARGET* VYR_COMPONENT_SCHEMA::clone_opt_target(VYR_CLONE_TOOLKIT*) {
  VYR_INTERNAL_ERROR("Obsolete function called.");
  return nullptr;
}

// ---------------------------------------------------------------------------------------
// Instance schemas

VYR_COMPONENT_SCHEMA_INDEX& VYR_COMPONENT_SCHEMA::index() const {
  // Built at the first lookup from the lists as they stand, then kept up to date by
  // add_instance_schema and remove_instance_schema. Bulk changes drop it instead, and the next
  // lookup builds it again.
  if (!m_index) {
    VYR_COMPONENT_SCHEMA* self = const_cast<VYR_COMPONENT_SCHEMA*>(this);
    self->m_index = new VYR_COMPONENT_SCHEMA_INDEX;
    // Each list fills its own table, so the order of the three loops is free; the order within a
    // list decides which of several equal identifiers is found.
    for (VYR_INSTANCE_SCHEMA* schema : m_group_list) m_index->add(schema);
    for (VYR_INSTANCE_SCHEMA* schema : m_child_list) m_index->add(schema);
    for (VYR_INSTANCE_SCHEMA* schema : m_port_list) m_index->add(schema);
  }
  return *m_index;
}

void VYR_COMPONENT_SCHEMA::drop_index() {
  delete m_index;
  m_index = nullptr;
}

// VYR_NAME_MGR makes the schema with this component schema as parent, and the listing happens
// here. A null result is asserted, left unlisted and returned.
VYR_COMP_INSTANCE_SCHEMA* VYR_COMPONENT_SCHEMA::create_comp_ischema(const std::string& identifier,
                                                                    VYR_SOURCE_COMPONENT* component,
                                                                    MSG_LOCATION_SCHEMA* location) {
  VYR_COMP_INSTANCE_SCHEMA* res =
      VYR_NAME_MGR::create_comp_inst_schema(identifier, this, component, location);
  VYR_ASSERT(res);
  if (res) add_instance_schema(res);
  return res;
}

VYR_COMP_INSTANCE_SCHEMA* VYR_COMPONENT_SCHEMA::create_comp_ischema(
    const std::string& component_name, const std::string& identifier,
    MSG_LOCATION_SCHEMA* location) {
  bool primitive = vyr_primitive_table.get_primitive_enum(component_name.c_str()) != 0;
  return create_comp_ischema(identifier, find_or_create_component(component_name, primitive),
                             location);
}

VYR_PORT_INSTANCE_SCHEMA* VYR_COMPONENT_SCHEMA::create_port_ischema(const std::string& identifier,
                                                                    MSG_LOCATION_SCHEMA* location) {
  VYR_PORT_INSTANCE_SCHEMA* res = VYR_NAME_MGR::create_port_inst_schema(identifier, this, location);
  VYR_ASSERT(res);
  if (res) add_instance_schema(res);
  return res;
}

VYR_GROUP_INSTANCE_SCHEMA* VYR_COMPONENT_SCHEMA::create_group_ischema(
    const std::string& identifier, VYR_GROUP_INSTANCE_SCHEMA::TYPE type,
    MSG_LOCATION_SCHEMA* location) {
  return create_group_ischema(identifier, static_cast<VYR_SOURCE_COMPONENT*>(nullptr), type,
                              location);
}

VYR_GROUP_INSTANCE_SCHEMA* VYR_COMPONENT_SCHEMA::create_group_ischema(
    const std::string& identifier, const std::string& component_name,
    VYR_GROUP_INSTANCE_SCHEMA::TYPE type, MSG_LOCATION_SCHEMA* location) {
  // An empty component name counts as primitive and is still looked up or created in the
  // collection, whereas the overload without a component name passes a null component.
  bool primitive = component_name.empty() ||
                   vyr_primitive_table.get_primitive_enum(component_name.c_str()) != 0;
  return create_group_ischema(identifier, find_or_create_component(component_name, primitive), type,
                              location);
}

VYR_GROUP_INSTANCE_SCHEMA* VYR_COMPONENT_SCHEMA::create_group_ischema(
    const std::string& identifier, VYR_SOURCE_COMPONENT* component,
    VYR_GROUP_INSTANCE_SCHEMA::TYPE type, MSG_LOCATION_SCHEMA* location) {
  VYR_GROUP_INSTANCE_SCHEMA* res =
      VYR_NAME_MGR::create_group_inst_schema(identifier, this, component, type, location);
  VYR_ASSERT(res);
  if (res) add_instance_schema(res);
  return res;
}

VYR_COMP_INSTANCE_SCHEMA* VYR_COMPONENT_SCHEMA::find_component(
    const std::string& identifier) const {
  // Matches the raw identifier exactly, case included; among equal ones the schema listed first
  // wins.
  VYR_INSTANCE_SCHEMA* schema = VYR_COMPONENT_SCHEMA_INDEX::first(index().m_components, identifier);
  return schema ? schema->dynamic_cast_to_VYR_COMP_INSTANCE_SCHEMA() : nullptr;
}

VYR_PORT_INSTANCE_SCHEMA* VYR_COMPONENT_SCHEMA::find_port(const std::string& identifier) const {
  VYR_INSTANCE_SCHEMA* schema = VYR_COMPONENT_SCHEMA_INDEX::first(index().m_ports, identifier);
  return schema ? schema->dynamic_cast_to_VYR_PORT_INSTANCE_SCHEMA() : nullptr;
}

VYR_GROUP_INSTANCE_SCHEMA* VYR_COMPONENT_SCHEMA::find_group(const std::string& identifier) const {
  return index().find_group(identifier);
}

// Destroys the schema whether or not it is listed here; the result tells only whether it was.
bool VYR_COMPONENT_SCHEMA::destroy_comp_ischema(VYR_COMP_INSTANCE_SCHEMA* schema) {
  bool listed = false;
  for (auto it = m_child_list.begin(); it != m_child_list.end(); ++it) {
    if (*it == schema) {
      listed = true;
      break;
    }
  }
  // Has to come before the destruction, because the index reads the schema's name to find its
  // entries.
  if (listed) remove_instance_schema(schema);
  VYR_NAME_MGR::destroy_inst_schema(schema);
  return listed;
}

namespace {

// Runs op on the list of the schema's kind; false for a schema of no listed kind.
template <class OP>
bool on_list(VYR_INSTANCE_SCHEMA* schema, VYR_COMPONENT_SCHEMA::GROUP_ISCHEMA_LIST& groups,
             VYR_COMPONENT_SCHEMA::COMP_ISCHEMA_LIST& comps,
             VYR_COMPONENT_SCHEMA::PORT_ISCHEMA_LIST& ports, OP op) {
  if (!schema) return false;
  if (VYR_GROUP_INSTANCE_SCHEMA* group = schema->dynamic_cast_to_VYR_GROUP_INSTANCE_SCHEMA())
    op(groups, group);
  else if (VYR_COMP_INSTANCE_SCHEMA* comp = schema->dynamic_cast_to_VYR_COMP_INSTANCE_SCHEMA())
    op(comps, comp);
  else if (VYR_PORT_INSTANCE_SCHEMA* port = schema->dynamic_cast_to_VYR_PORT_INSTANCE_SCHEMA())
    op(ports, port);
  else
    return false;
  return true;
}

}  // namespace

void VYR_COMPONENT_SCHEMA::add_instance_schema(VYR_INSTANCE_SCHEMA* schema) {
  // Without an index the list is enough, since a later index() reads it. With one, the new entry
  // gets the highest counter, matching its place at the back. A null schema changes nothing.
  if (on_list(schema, m_group_list, m_child_list, m_port_list,
              [](auto& list, auto* entry) { list.push_back(entry); }) &&
      m_index)
    m_index->add(schema);
}

void VYR_COMPONENT_SCHEMA::remove_instance_schema(VYR_INSTANCE_SCHEMA* schema) {
  if (on_list(schema, m_group_list, m_child_list, m_port_list,
              [](auto& list, auto* entry) { list.remove(entry); }) &&
      m_index)
    m_index->remove(schema);
}

// Detaching comes first, while the lists still name the schemas. Unlike garbage_collect, this
// hands no schema to VYR_NAME_MGR for destruction.
void VYR_COMPONENT_SCHEMA::clear_ischemas() {
  detach_all(m_group_list, this);
  detach_all(m_child_list, this);
  detach_all(m_port_list, this);
  m_group_list.clear();
  m_child_list.clear();
  m_port_list.clear();
  drop_index();
}

// ---------------------------------------------------------------------------------------
// Collection

namespace {

constexpr uint32_t kVisitedOwnByName = VYR_INSTANCE_SCHEMA::VISITED |
                                       VYR_INSTANCE_SCHEMA::OWN_BY_NAME;

// The overload is chosen by the static pointer type: groups collect their members, other kinds do
// nothing.
void collect_members(VYR_GROUP_INSTANCE_SCHEMA* group) { group->garbage_collect(); }
void collect_members(VYR_INSTANCE_SCHEMA*) {}

// One pass: a group first collects its members; survivors keep their order and lose VISITED
// and OWN_BY_NAME; the others leave the list, and those not owned by names leave the store.
template <class LIST>
void collect_list(LIST& list, const char* null_text) {
  for (auto it = list.begin(); it != list.end();) {
    VYR_INSTANCE_SCHEMA* schema = *it;
    VYR_ASSERT_TEXT(schema, null_text);
    if (!schema) {
      ++it;
      continue;
    }
    // Passes *it rather than schema, because the type selects the overload: schema is a
    // VYR_INSTANCE_SCHEMA pointer and would choose the empty one even for a group.
    collect_members(*it);
    // KEEP itself stays set on a survivor.
    if (schema->get_flag() & VYR_INSTANCE_SCHEMA::KEEP) {
      schema->clear_flag(kVisitedOwnByName);
      ++it;
      continue;
    }
    // The entry leaves the list before the schema may be destroyed, so the list never holds a dead
    // pointer. A schema with OWN_BY_NAME is only unlisted.
    it = list.erase(it);
    if (!(schema->get_flag() & VYR_INSTANCE_SCHEMA::OWN_BY_NAME))
      VYR_NAME_MGR::destroy_inst_schema(schema);
  }
}

}  // namespace

// Groups go first, so their member collection runs before the component and port passes destroy
// anything. The index may name destroyed schemas until it is dropped at the end, so no lookup may
// run in between.
void VYR_COMPONENT_SCHEMA::garbage_collect() {
  collect_list(m_group_list, "group_ischema != 0");
  collect_list(m_child_list, "comp_ischema != 0");
  collect_list(m_port_list, "port_ischema != 0");
  drop_index();
}

// ---------------------------------------------------------------------------------------
// Parameters

VYR_PARAMETER* VYR_COMPONENT_SCHEMA::create_parameter(const char* name, const char* value,
                                                      MSG_LOCATION_SCHEMA*,
                                                      MRV_VARIABLE_TYPE_ENUM type,
                                                      bool map_parameter) {
  VYR_ASSERT_TEXT(m_asgn_target, "m_asgn_target");
  if (!m_asgn_target) return nullptr;
  // Owned by the target, so that the stored form has an owner for it.
  VYR_ASSIGNMENT* assignment = m_asgn_target->own(
      new VYR_ASSIGNMENT(nullptr, nullptr, "", "", type, name, value, nullptr, nullptr,
                         m_asgn_target->get_asgn_info_mgr(), false, map_parameter));
  // The option is made for this component schema. m_relevant_parameters only refers to the
  // parameter, which lives as long as its assignment in the target.
  VYR_PARAMETER* parameter = dynamic_cast<VYR_PARAMETER*>(assignment->create_option(this));
  VYR_ASSERT_TEXT(parameter, "parameter");
  m_relevant_parameters.push_back(parameter);
  return parameter;
}

VYR_PARAMETER* VYR_COMPONENT_SCHEMA::create_parameter(const char* name, const char* value,
                                                      VYR_COMP_INSTANCE_SCHEMA* schema,
                                                      MSG_LOCATION_SCHEMA*,
                                                      MRV_VARIABLE_TYPE_ENUM type,
                                                      bool map_parameter) {
  return create_instantiation_parameter(name, value, schema, type, map_parameter);
}

// Creates an assignment for the instance in the target and, for carry and cascade chains, a second
// one that states the same setting under its other name. An lpm_hint is also expanded into one
// parameter per pair. Returns the parameter of the given name, or null without an instance schema
// or a target.
VYR_PARAMETER* VYR_COMPONENT_SCHEMA::create_instantiation_parameter(
    const char* name, const char* value, VYR_COMP_INSTANCE_SCHEMA* schema,
    MRV_VARIABLE_TYPE_ENUM type, bool map_parameter) {
  VYR_ASSERT_TEXT(schema, "ischema");
  VYR_ASSERT_TEXT(m_asgn_target, "m_asgn_target");
  if (!schema || !m_asgn_target) return nullptr;
  int name_keyword = keyword_of(name);
  int value_keyword = keyword_of(value);
  std::string target;
  schema->get_identifier(&target);
  VYR_ASSIGNMENT* first = m_asgn_target->create_single_pt_assignment(nullptr, nullptr,
                                                                     target.c_str(), type, name,
                                                                     value, map_parameter);

  VYR_ASSIGNMENT* second = nullptr;
  if (name_keyword == KW_LPM_HINT) {
    // The hint's own assignment already exists; the pairs are added beside it. The recursion ends
    // because a pair's value holds no '=', so a nested lpm_hint returns at once.
    process_lpm_hint_parameter(value ? value : "", schema, nullptr);
  } else if (map_parameter) {
    const char* second_name = nullptr;
    const char* second_value = nullptr;
    MRV_VARIABLE_TYPE_ENUM variable = mrv_user_name_to_variable_type_enum(name);
    if (variable == MRV_VARIABLE_TYPE_CARRY_LINKS || variable == MRV_VARIABLE_TYPE_CASCADE_LINKS) {
      second_name = variable == MRV_VARIABLE_TYPE_CARRY_LINKS ? "carry_chain" : "cascade_chain";
      // With carry links set to off, the second assignment is carry_chain with manual; on gives
      // ignore, and a value that is neither gives undefined.
      second_value = value_keyword == KW_OFF  ? "manual"
                     : value_keyword == KW_ON ? "ignore"
                                              : "undefined";
    } else if (variable == MRV_VARIABLE_TYPE_NONE &&
               (name_keyword == KW_CARRY_CHAIN || name_keyword == KW_CASCADE_CHAIN)) {
      // The other direction: carry_chain with manual turns the carry links variable off, and
      // ignore turns it on. Another value posts a message and leaves second_value null, so only
      // the first assignment is made.
      second_name = mrv_variable_type_to_string(name_keyword == KW_CARRY_CHAIN
                                                    ? MRV_VARIABLE_TYPE_CARRY_LINKS
                                                    : MRV_VARIABLE_TYPE_CASCADE_LINKS);
      if (value_keyword == KW_MANUAL)
        second_value = "off";
      else if (value_keyword == KW_IGNORE)
        second_value = "on";
      else
        post_and_delete(vyr_msg_illegal_value_in_asgn(value ? value : "", name ? name : ""),
                        schema->get_location());
    }
    // Made directly in the target, not through this method, so the second name is not paired back
    // to the first.
    if (second_name && second_value)
      second = m_asgn_target->create_single_pt_assignment(nullptr, nullptr, target.c_str(),
                                                          MRV_VARIABLE_TYPE_HDL_PARAM, second_name,
                                                          second_value, false);
  }
  if (second) second->create_option(nullptr, schema);
  return dynamic_cast<VYR_PARAMETER*>(first->create_option(nullptr, schema));
}

int VYR_COMPONENT_SCHEMA::process_lpm_hint_parameter(const std::string& value,
                                                     VYR_COMP_INSTANCE_SCHEMA* schema,
                                                     MSG_LOCATION_SCHEMA* location) {
  // A value with fewer than 5 characters or no '=' is left alone without a message: W=8 has 3
  // characters and is skipped, while "W=8" with its quotes has 5 and is read.
  if (value.size() < 5 || value.find('=') == std::string::npos) return 0;
  std::string text = value;
  if (text.size() > 1 && text.front() == '"' && text.back() == '"')
    text = text.substr(1, text.size() - 2);
  // Runs after the outer quotes are gone, so both forms may be nested. S"W=8" has 6 characters,
  // and substr(2, 3) leaves W=8.
  if (text.size() > 1 && text.compare(0, 2, "S\"") == 0 && text.back() == '"')
    text = text.substr(2, text.size() - 3);

  std::vector<std::pair<std::string, std::string>> pairs;
  bool ok = true;
  ZRK_TOKENIZER tokens(text, ",", " \t");
  for (std::string token; ok && tokens.next(token);) {
    size_t eq = token.find('=');
    // Text must stand on both sides of a single '='. For W=8, eq is 1 and the size 3, which
    // passes; W= is too short, =88 has eq 0, and W=8=9 has a second '='.
    ok = token.size() >= 3 && eq != std::string::npos && eq > 0 && eq + 1 < token.size() &&
         token.find('=', eq + 1) == std::string::npos;
    if (ok) pairs.emplace_back(token.substr(0, eq), token.substr(eq + 1));
  }
  // Pairs are gathered before anything is created, so one bad token rejects the whole hint and
  // leaves no half of it behind.
  if (!ok || pairs.empty()) {
    post_and_delete(vyr_msg_syntax_error_in_lpm_hint(value.c_str()), location);
    return 0;
  }
  // map_parameter is true, so a carry_chain or cascade_chain inside the hint can get its second
  // assignment as well.
  for (const auto& pair : pairs)
    create_instantiation_parameter(pair.first.c_str(), pair.second.c_str(), schema,
                                   MRV_VARIABLE_TYPE_HDL_PARAM, true);
  return static_cast<int>(pairs.size());
}
