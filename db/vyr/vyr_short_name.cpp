// Short equation names of one instance: entity ordinals handed out breadth-first by a
// walk of the hierarchy, positions among the entity's names, and equation numbering.
#include <algorithm>
#include <atomic>
#include <climits>
#include <string>

#include "pyr_basics/pyr_basics.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_assert.h"
#include "vyr_identifier_sys.h"
#include "vyr_inst_name_sys.h"
#include "vyr_inst_schema_sys.h"
#include "vyr_msgs_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_short_name_sys.h"
#include "vyr_src_comp_sys.h"

namespace {

const char kBase24[] = "ABCDEFGHJKLMNPQRSTUVWXYZ";

typedef VYR_INSTANCE_NAME_FLAG FLAG;

// Either flag is enough. The answer decides which children get a number and which branch
// get_short_name takes.
bool is_equation(const VYR_INSTANCE_NAME* name) {
  return name->check_flag(FLAG::POST_FITTING) || name->check_flag(FLAG::POST_SYNTHESIS);
}

// Writes the least significant digit first. For 30, the loop appends G (30 % 24 = 6) and leaves 1,
// which the last line appends as B, giving "GB". That last line also makes 0 come out as "A"
// instead of nothing.
void append_base24(uint32_t n, std::string* out) {
  while (n / 24 != 0) {
    out->push_back(kBase24[n % 24]);
    n /= 24;
  }
  out->push_back(kBase24[n % 24]);
}

// The flags are tested in order, so a name with several of them takes the first letter that
// matches.
char type_letter(const VYR_INSTANCE_NAME* name) {
  if (name->check_flag(FLAG::LCELL)) return 'L';
  if (name->check_flag(FLAG::PTERM)) return 'P';
  if (name->check_flag(FLAG::MEMORY)) return 'M';
  static std::atomic<bool> reported{false};
  // exchange lets a single call through, even with several threads, so the message appears once
  // per process. Later unknown names get 'L' silently.
  if (!reported.exchange(true)) vyr_debug_msg("unknown eq name type.");
  return 'L';
}

const VYR_SOURCE_COMPONENT* component_of(const VYR_INSTANCE_NAME* name) {
  const VYR_INSTANCE_SCHEMA* schema = name->get_schema();
  return schema ? schema->get_source_component() : nullptr;
}

}  // namespace

// Orders by name without regard to case, then by library with regard to case, an empty library
// coming first. A null component counts as one with empty name and library. Two distinct objects
// that agree on both are equivalent, so an ordered container using this comparison treats them as
// one key.
bool VYR_SN_SRC_COMP_COMPARE::operator()(const VYR_SOURCE_COMPONENT* a,
                                         const VYR_SOURCE_COMPONENT* b) const {
  std::string name_a, name_b;
  if (a) a->get_component_name_str(&name_a);
  if (b) b->get_component_name_str(&name_b);
  int c = gen_stricmp(name_a.c_str(), name_b.c_str());
  if (c != 0) return c < 0;
  static const std::string empty;
  const std::string& lib_a = a ? a->get_library() : empty;
  const std::string& lib_b = b ? b->get_library() : empty;
  if (lib_a.empty() != lib_b.empty()) return lib_a.empty();
  return lib_a < lib_b;
}

bool vyr_has_short_name(const VYR_INSTANCE_NAME* name) {
  return name->is_macrofunction() || name->begin_child() != name->end_child();
}

// ---------------------------------------------------------------------------------------
// Entity information

void VYR_ENTITY_INFO::add_name_id(uint32_t id) {
  // Must be evaluated before the append: a list that was empty holds one id afterwards and is
  // sorted. Any later append clears the flag, even for an id in order, and position_of sorts again
  // when asked.
  m_entity_instances_sorted = m_entity_instances.empty();
  m_entity_instances.push_back(id);
}

// Gives the 1-based rank of an id among the entity's ids, sorting them first if needed. With 30,
// 10 and 20 added, the id 20 is found at offset 1 and yields 2. An absent id is reported and
// yields 1.
uint32_t VYR_ENTITY_INFO::position_of(uint32_t id) {
  if (!m_entity_instances_sorted) {
    std::sort(m_entity_instances.begin(), m_entity_instances.end());
    m_entity_instances_sorted = true;
  }
  auto it = std::lower_bound(m_entity_instances.begin(), m_entity_instances.end(), id);
  if (it == m_entity_instances.end() || *it != id) {
    vyr_debug_msg("Warning: unable to retrieve entity id for namd id:%d", int(id));
    return 1;
  }
  uint32_t cur_id = *it;
  VYR_ASSERT(cur_id == id);
  size_t position_offset = size_t(it - m_entity_instances.begin());
  VYR_ASSERT(position_offset < UINT_MAX);
  return uint32_t(position_offset) + 1;
}

// ---------------------------------------------------------------------------------------
// Implementation

VYR_SHORT_NAME_DB_IMPL::~VYR_SHORT_NAME_DB_IMPL() { delete m_read_entries; }

void VYR_SHORT_NAME_DB_IMPL::clear() {
  // Swapping with an empty temporary gives up the vector's storage, which a plain clear would
  // normally keep.
  INFO_VEC().swap(m_iname_to_info);
  m_sc_to_info.clear();
  m_entity_count = 0;
}

void VYR_SHORT_NAME_DB_IMPL::initialize(VYR_ACTION_PT_INSTANCE* ap_inst) {
  const VYR_INSTANCE_NAME* root = ap_inst->get_action_pt_tree();
  clear();
  // Name ids index this vector directly, so it needs its full size before any name is registered
  // or numbered.
  m_iname_to_info.resize(ap_inst->get_name_vector()->size());
  if (!root) return;
  // The root is registered ahead of everything else and without the vyr_has_short_name test. If it
  // has a component, that component gets ordinal 0, which get_short_name treats specially.
  register_name(root);
  number_equation_children(root);
  walk_children(root);
}

VYR_INAME_INFO* VYR_SHORT_NAME_DB_IMPL::find_iname_info(uint32_t id) {
  return id < m_iname_to_info.size() ? &m_iname_to_info[id] : nullptr;
}

void VYR_SHORT_NAME_DB_IMPL::set_iname_info(uint32_t id, int32_t child_id) {
  VYR_ASSERT(id < m_iname_to_info.size());
  VYR_ASSERT_TEXT(id != 0, "Name ID was not set");
  // 0 means not numbered yet, which is why numbering starts at 1. A number once given stays,
  // whatever later calls pass.
  if (m_iname_to_info[id].m_child_id == 0) m_iname_to_info[id].m_child_id = child_id;
}

// A component gets the current count as its ordinal when first met; after that, only the name id
// is added to its entry. Names met with components X, Y, X give X ordinal 0 with two ids and Y
// ordinal 1. A name without a component is left out.
void VYR_SHORT_NAME_DB_IMPL::register_name(const VYR_INSTANCE_NAME* name) {
  const VYR_SOURCE_COMPONENT* component = component_of(name);
  if (!component) return;
  uint32_t id = name->get_name_id();
  VYR_ASSERT(id < m_iname_to_info.size());
  auto it = m_sc_to_info.find(const_cast<VYR_SOURCE_COMPONENT*>(component));
  if (it == m_sc_to_info.end()) {
    VYR_ENTITY_INFO info;
    info.m_id = m_entity_count;
    info.add_name_id(id);
    m_sc_to_info.emplace(const_cast<VYR_SOURCE_COMPONENT*>(component), std::move(info));
    ++m_entity_count;
  } else {
    it->second.add_name_id(id);
  }
}

void VYR_SHORT_NAME_DB_IMPL::number_equation_children(const VYR_INSTANCE_NAME* name) {
  // Counts equations alone, not child positions: for the children cell, equation, cell, equation,
  // the two equations get 1 and 2.
  int32_t k = 0;
  for (VYR_CONST_NAME_ITERATOR it = name->begin_child(), end = name->end_child(); it != end; ++it) {
    const VYR_INSTANCE_NAME* child = *it;
    if (!is_equation(child)) continue;
    set_iname_info(child->get_name_id(), ++k);
  }
}

// Registers all children of a name before going into any of them, so the ordinals depend on
// keeping the two loops apart. Suppose the root has children A and B, A holds C, C holds E and B
// holds D, each with a short name and its own component. The order is then A, B, C, E, D.
void VYR_SHORT_NAME_DB_IMPL::walk_children(const VYR_INSTANCE_NAME* name) {
  for (VYR_CONST_NAME_ITERATOR it = name->begin_child(), end = name->end_child(); it != end; ++it) {
    const VYR_INSTANCE_NAME* child = *it;
    if (!vyr_has_short_name(child)) continue;
    register_name(child);
    number_equation_children(child);
  }
  for (VYR_CONST_NAME_ITERATOR it = name->begin_child(), end = name->end_child(); it != end; ++it) {
    const VYR_INSTANCE_NAME* child = *it;
    if (vyr_has_short_name(child)) walk_children(child);
  }
}

VYR_ENTITY_INFO* VYR_SHORT_NAME_DB_IMPL::find_entity(const VYR_INSTANCE_NAME* name) {
  const VYR_SOURCE_COMPONENT* component = component_of(name);
  if (!component) return nullptr;
  auto it = m_sc_to_info.find(const_cast<VYR_SOURCE_COMPONENT*>(component));
  return it == m_sc_to_info.end() ? nullptr : &it->second;
}

// Letters for the entity, then digits for the position: ordinal 30 and position 2 give "GB2".
// Since the letters contain no digits, the two parts stay distinguishable.
void VYR_SHORT_NAME_DB_IMPL::append_node_code(VYR_ENTITY_INFO* entity, uint32_t id,
                                              std::string* out) {
  append_base24(uint32_t(entity->m_id), out);
  out->append(std::to_string(entity->position_of(id)));
}

void VYR_SHORT_NAME_DB_IMPL::get_short_name(const VYR_INSTANCE_NAME* name, std::string* out) {
  out->clear();
  uint32_t id = name->get_name_id();
  // A name that is not an equation is coded by its own entity. Out stays empty if it has no short
  // name, no slot or no registered component.
  if (!is_equation(name)) {
    if (!vyr_has_short_name(name) || !find_iname_info(id)) return;
    VYR_ENTITY_INFO* entity = find_entity(name);
    if (entity) append_node_code(entity, id, out);
    return;
  }
  VYR_INAME_INFO* info = find_iname_info(id);
  const VYR_INSTANCE_NAME* parent = name->get_parent();
  // An equation is named after its parent, so both ids must lie within the vector sized by
  // initialize. Otherwise the result stays empty.
  if (!info || !parent || !find_iname_info(parent->get_name_id())) return;
  VYR_ENTITY_INFO* entity = find_entity(parent);
  if (!entity) return;
  // For the third equation under a parent at ordinal 0 and position 1, flagged LCELL and REG, this
  // builds "A1L3Q".
  if (name->check_flag(FLAG::COMPILER_GENERATED)) {
    append_node_code(entity, parent->get_name_id(), out);
    out->push_back(type_letter(name));
    out->append(std::to_string(info->m_child_id));
    if (name->check_flag(FLAG::REG)) out->push_back('Q');
    return;
  }
  std::string identifier;
  if (const VYR_INSTANCE_SCHEMA* schema = name->get_schema())
    identifier = schema->schema_name()->c_str();
  // Under the entity with ordinal 0 the identifier stands alone. Elsewhere the parent's code goes
  // before it, as in "B1_" followed by the identifier.
  if (entity->m_id != 0) {
    append_node_code(entity, parent->get_name_id(), out);
    out->push_back('_');
  }
  out->append(identifier);
}

// ---------------------------------------------------------------------------------------
// Holder

VYR_SHORT_NAME_DB::VYR_SHORT_NAME_DB(VYR_ACTION_PT_INSTANCE* ap_inst)
    : m_short_name_db_impl(new VYR_SHORT_NAME_DB_IMPL) {
  m_short_name_db_impl->initialize(ap_inst);
}

VYR_SHORT_NAME_DB::~VYR_SHORT_NAME_DB() { delete m_short_name_db_impl; }

void VYR_SHORT_NAME_DB::initialize(VYR_ACTION_PT_INSTANCE* ap_inst) {
  // serialize sets the pointer to null before a read, so the methods here test it instead of
  // relying on the constructor.
  if (!m_short_name_db_impl) m_short_name_db_impl = new VYR_SHORT_NAME_DB_IMPL;
  m_short_name_db_impl->initialize(ap_inst);
}

void VYR_SHORT_NAME_DB::clear() {
  if (m_short_name_db_impl) m_short_name_db_impl->clear();
}

void VYR_SHORT_NAME_DB::get_short_name(const VYR_INSTANCE_NAME* name, std::string* out) const {
  out->clear();
  if (m_short_name_db_impl) m_short_name_db_impl->get_short_name(name, out);
}
