// Stored forms of source components, their collection and its body, with their read checks.
#include "vyr_action_pt_inst_sys.h"
#include "vyr_assert.h"
#include "vyr_design_unit_sys.h"
#include "vyr_read_checks.h"
#include "vyr_src_comp_sys.h"
#include "vyr_vlt_basic.h"
#include "vyr_vlt_containers.h"
#include "vyr_vlt_flag_word.h"
#include "vyr_vlt_scope.h"

using vyr_vlt_scope::field;
using vyr_vlt_scope::OBJECT_SCOPE;

namespace {

typedef VYR_READ_CHECKS C;

struct XFR_KEY {
  void operator()(VYR_SRC_COMP_KEY& key, VLT_BASE_SEGMENT& s) const {
    vyr_serialize_identifier_string_pair(s, &key);
  }
};

template <class MAP>
void xfr_map(MAP& map, VLT_BASE_SEGMENT& s) {
  vyr_xfr_keyed(map, s, &vyr_identifier_string_pair_thunk, "size == (UINT)_map.size()", XFR_KEY{},
                VYR_XFR_REF{&VYR_SOURCE_COMPONENT::s_thunk});
}

// ----- checks of a component

void component_own(VYR_SOURCE_COMPONENT* sc, C&) {
  for (auto it = sc->begin_entity(); it != sc->end_entity(); ++it)
    if (!*it) C::fail("null entity of a component");
  VYR_ASSIGNMENT_TARGET* target = sc->get_assignment_target();
  if (!target) C::fail("component without assignment target");
  if (target->get_asgn_info_mgr() != sc->get_asgn_info_mgr())
    C::fail("component assignment target on another manager");
}

// ----- checks of a body

bool holds(const VYR_SOURCE_COMPONENT_COL_BODY* body, const VYR_SOURCE_COMPONENT* sc) {
  auto it = body->m_src_comps.find(
      VYR_SRC_COMP_KEY_VIEW{sc->get_component_name().c_str(), sc->get_library()});
  return it != body->m_src_comps.end() && it->second == sc;
}

// A key equal to the component's own key: exactly, or ignoring case.
bool key_fits(const VYR_SRC_COMP_KEY& key, const VYR_SOURCE_COMPONENT* sc, bool ignore_case) {
  VYR_SRC_COMP_KEY own;
  sc->init_search_key(&own);
  if (ignore_case) {
    VYR_SRC_COMP_LESS_CI less;
    return !less(key, own) && !less(own, key);
  }
  VYR_SRC_COMP_LESS less;
  return !less(key, own) && !less(own, key);
}

template <class MAP>
void folded_entries(const VYR_SOURCE_COMPONENT_COL_BODY* body, const MAP& map) {
  for (const auto& entry : map) {
    if (!entry.second) C::fail("null component in a collection");
    if (!key_fits(entry.first, entry.second, true)) C::fail("component under another key");
    if (!holds(body, entry.second)) C::fail("component missing from its collection");
  }
}

// Every map entry holds a component under its key; the case-insensitive maps hold only
// components of the exact map; each component of the exact map sits in the id table at its
// id, each id up to the last one given, which the table holds; the undefined primitive is an
// unnamed component of the collection.
void body_own(VYR_SOURCE_COMPONENT_COL_BODY* body, C&) {
  const VYR_SRC_COMP_VEC& table = body->m_id_to_src_comp;
  if (!table.empty() && table[0]) C::fail("component with id 0");
  // The next creation grows the table by one slot at most.
  if (body->m_next_src_comp_id > table.size()) C::fail("next component id beyond the id table");
  for (size_t id = 1; id < table.size(); ++id) {
    VYR_SOURCE_COMPONENT* sc = table[id];
    if (!sc) continue;
    if (sc->get_id() != id) C::fail("component at another id");
    if (sc->get_id() > body->m_next_src_comp_id) C::fail("component id not given yet");
  }
  for (const auto& entry : body->m_src_comps) {
    VYR_SOURCE_COMPONENT* sc = entry.second;
    if (!sc) C::fail("null component in a collection");
    if (!key_fits(entry.first, sc, false)) C::fail("component under another key");
    uint32_t id = sc->get_id();
    if (id >= table.size() || table[id] != sc) C::fail("component missing from the id table");
  }
  folded_entries(body, body->m_src_comps_ci);
  folded_entries(body, body->m_src_comps_iyd);
  VYR_SOURCE_COMPONENT* undefined = body->m_undefined_primitive;
  if (undefined && (!undefined->get_component_name().empty() || !holds(body, undefined)))
    C::fail("undefined primitive not an unnamed component of its collection");
}

void col_own(VYR_SOURCE_COMPONENT_COL* col, C&) {
  if (!col->get_body()) C::fail("component collection without body");
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Component

void VYR_SOURCE_COMPONENT::serialize(VLT_SEGMENT& segment) {
  *this << static_cast<VYR_VLT_SEGMENT&>(segment);
}
const VLT_VIRTUAL_THUNK_INFO* VYR_SOURCE_COMPONENT::vlt_thunk_info() const { return &s_thunk; }
void* VYR_SOURCE_COMPONENT::vlt_this_ptr() { return this; }

// The entities are referred to (the instance owns them); the assignment target is read as
// owned, as the component owns it.
void VYR_SOURCE_COMPONENT::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  if (s.m_reading) C::of(s).add<VYR_SOURCE_COMPONENT, component_own>(C::OWN, this);
  field(s, "VYR_SECTION", 449);
  VYR_SECTION::operator<<(s);
  field(s, "m_component_name", 450);
  m_component_name << s;
  field(s, "m_library_name", 451);
  vyr_xfr_string(m_library_name, s);
  field(s, "m_entities", 452);
  vyr_xfr_list(m_entities, s, VYR_XFR_REF{&VYR_ENTITY::s_thunk});
  field(s, "m_component_flag", 453);
  m_component_flag << s;
  field(s, "m_need_to_find_yoq", 455);
  m_need_to_find_yoq = s.xfr_bool(m_need_to_find_yoq);
  field(s, "m_original_name", 456);
  vyr_xfr_optional_owned(m_original_name, s, VYR_XFR_STRING{});
  field(s, "m_asgn_target", 457);
  if (s.m_reading)
    s.xfr_owned_ptr(&m_asgn_target, &VYR_ASSIGNMENT_TARGET::s_thunk);
  else
    s.xfr_obj_ref(&m_asgn_target, &VYR_ASSIGNMENT_TARGET::s_thunk);
  field(s, "m_id", 458);
  s.xfr_int(&m_id);
  if (s.m_reading) m_yoq_entry = nullptr;
}

bool VYR_SOURCE_COMPONENT::is_auto_match_vlt_xfr(const VYR_SOURCE_COMPONENT*,
                                                 VLT_MATCH_DATA*) const {
  vyr_vlt_auto_match_stub("VYR_SOURCE_COMPONENT");
}

// ---------------------------------------------------------------------------------------
// Body: the maps and the id table refer to the components; the body owns what its id table
// holds, so the table is read as owning.

void VYR_SOURCE_COMPONENT_COL_BODY::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  if (s.m_reading) C::of(s).add<VYR_SOURCE_COMPONENT_COL_BODY, body_own>(C::OWN, this);
  field(s, "m_src_comps", 609);
  xfr_map(m_src_comps, s);
  field(s, "m_src_comps_ci", 610);
  xfr_map(m_src_comps_ci, s);
  field(s, "m_src_comps_iyd", 611);
  xfr_map(m_src_comps_iyd, s);
  field(s, "m_undefined_primitive", 612);
  s.xfr_obj_ref(&m_undefined_primitive, &VYR_SOURCE_COMPONENT::s_thunk);
  field(s, "m_id_to_src_comp", 613);
  vyr_xfr_vector(m_id_to_src_comp, s,
                 VYR_XFR_MAYBE_OWNED{&VYR_SOURCE_COMPONENT::s_thunk, s.m_reading != 0});
  field(s, "m_next_src_comp_id", 614);
  s.xfr_int(&m_next_src_comp_id);
  field(s, "m_ap_inst", 615);
  s.xfr_obj_ref(&m_ap_inst, &VYR_ACTION_PT_INSTANCE::s_thunk);
}

bool VYR_SOURCE_COMPONENT_COL_BODY::is_auto_match_vlt_xfr(const VYR_SOURCE_COMPONENT_COL_BODY*,
                                                          VLT_MATCH_DATA*) const {
  vyr_vlt_auto_match_stub("VYR_SOURCE_COMPONENT_COL_BODY");
}

// ---------------------------------------------------------------------------------------
// Collection: reading replaces the body it was made with.

void VYR_SOURCE_COMPONENT_COL::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  field(s, "m_src_comps", 470);
  if (!s.m_reading) {
    s.xfr_owned_ptr(&m_src_comps, &VYR_SOURCE_COMPONENT_COL_BODY::s_thunk);
    return;
  }
  C::of(s).add<VYR_SOURCE_COMPONENT_COL, col_own>(C::OWN, this);
  // The body made by the constructor stays until the read one is in place, so that a
  // failed read destroys a collection that still has a body.
  VYR_SOURCE_COMPONENT_COL_BODY* made = m_src_comps;
  m_src_comps = nullptr;
  try {
    s.xfr_owned_ptr(&m_src_comps, &VYR_SOURCE_COMPONENT_COL_BODY::s_thunk);
  } catch (...) {
    if (!m_src_comps) m_src_comps = made;
    throw;
  }
  if (!m_src_comps) {
    m_src_comps = made;
    throw VLT_DATABASE_EXCEPTION("component collection without body");
  }
  delete made;
}

bool VYR_SOURCE_COMPONENT_COL::is_auto_match_vlt_xfr(const VYR_SOURCE_COMPONENT_COL*,
                                                     VLT_MATCH_DATA*) const {
  vyr_vlt_auto_match_stub("VYR_SOURCE_COMPONENT_COL");
}
