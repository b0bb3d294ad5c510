// Stored form of the wildcard manager.
#include "vyr_action_pt_inst_sys.h"
#include "vyr_names_vlt.h"
#include "vyr_vlt_basic.h"
#include "vyr_vlt_containers.h"
#include "vyr_vlt_scope.h"
#include "vyr_vlt_zrk_hash.h"
#include "vyr_wildcard_mgr_sys.h"

using vyr_vlt_scope::field;
using vyr_vlt_scope::OBJECT_SCOPE;

namespace {

const char* const HASH_MAP_SIZE_CHECK = "size == (UINT)_hash_map.size()";

// Ids are the keys and id lists the values. The same function serves the main table and the tables
// nested in the conflicts.
void xfr_synonyms_table(VYR_WILDCARD_MANAGER::SYNONYMS_TABLE& table, VLT_BASE_SEGMENT& s) {
  vyr_xfr_zrk_hash(table, s, &vyr_uint32_thunk, VYR_XFR_INT{}, VYR_XFR_ID_LIST{});
}

// Wraps the table transfer as a callable object, so that vyr_xfr_keyed can use a whole synonyms
// table as the value of one conflict entry.
struct XFR_SYNONYMS_TABLE {
  void operator()(VYR_WILDCARD_MANAGER::SYNONYMS_TABLE& table, VLT_BASE_SEGMENT& s) const {
    xfr_synonyms_table(table, s);
  }
};

bool is_handled_trait(uint32_t trait) {
  return trait == MRV_VARIABLE_TRAIT_TYPE_WILDCARDS ||
         trait == MRV_VARIABLE_TRAIT_TYPE_FITTER_WILDCARDS ||
         trait == MRV_VARIABLE_TRAIT_TYPE_SYNTHESIS_WILDCARDS;
}

}  // namespace

void VYR_WILDCARD_MANAGER::serialize(VYR_VLT_SEGMENT& segment) { *this << segment; }

bool VYR_WILDCARD_MANAGER::is_auto_match_vlt_xfr(const VYR_WILDCARD_MANAGER*,
                                                 VLT_MATCH_DATA*) const {
  vyr_vlt_auto_match_stub("VYR_WILDCARD_MANAGER");
}

// The same statements read and write, so their order is the stored layout. Expressions and
// candidates are not transferred: the release marks the candidates stale, and the first resolution
// after a read rebuilds both.
void VYR_WILDCARD_MANAGER::operator<<(VYR_VLT_SEGMENT& s) {
  // A read replaces everything: the tables own their lists.
  if (s.m_reading) release_wildcards();
  OBJECT_SCOPE object(s, &s_thunk, this);
  field(s, "m_ap_inst", 1378);
  s.xfr_obj_ref(&m_ap_inst, &VYR_ACTION_PT_INSTANCE::s_thunk);
  field(s, "m_vyr_synonyms_table", 1379);
  xfr_synonyms_table(m_vyr_synonyms_table, s);
  field(s, "m_vyr_wildcard_conflicts_table", 1380);
  vyr_xfr_keyed(m_vyr_wildcard_conflicts_table, s, &vyr_mrv_variable_type_thunk,
                HASH_MAP_SIZE_CHECK, VYR_XFR_ENUM{}, XFR_SYNONYMS_TABLE{});
  field(s, "m_wildcards", 1381);
  vyr_xfr_set(m_wildcards, s, &vyr_uint32_thunk, "size == (UINT)_set.size()", "Val", VYR_XFR_INT{});
  field(s, "m_wildcard_calls", 1383);
  // The counter passes through a signed copy. When writing, the assignment back restores the same
  // value; when reading, it takes the stored one.
  int32_t calls = static_cast<int32_t>(m_wildcard_calls);
  s.xfr_int(&calls);
  m_wildcard_calls = static_cast<uint32_t>(calls);
  field(s, "m_traits", 1385);
  vyr_xfr_vector(m_traits, s, VYR_XFR_ENUM{});
  if (!s.m_reading) return;
  // What the report and the rebuild rely on.
  for (auto& by_type : m_vyr_wildcard_conflicts_table)
    for (auto& entry : by_type.second)
      if (!entry.m_value || entry.m_value->empty())
        throw VLT_DATABASE_EXCEPTION("wildcard conflict without its wildcards");
  // Recorded traits are replayed after a collection, where initialize_wildcards would silently
  // ignore one it has no setting for. Such a file is refused here instead.
  for (uint32_t trait : m_traits)
    if (!is_handled_trait(trait)) throw VLT_DATABASE_EXCEPTION("wildcard trait not handled");
}
