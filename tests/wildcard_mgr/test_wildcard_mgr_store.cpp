// The wildcard manager through a write and reread of its compile instance.
#include <memory>
#include <string>

#include "ap_inst_world.h"
#include "lodepersist/lodepersist.h"
#include "vyr_name_service_sys.h"
#include "vyr_options_sys.h"
#include "vyr_root_file_sys.h"
#include "vyr_section_sys.h"
#include "vyr_wildcard_mgr_sys.h"
#include "wildcard_types.h"

namespace {

// Builds an instance with one assignment on the wildcard name "s*", resolves one matching and one
// non-matching name, then writes the instance out and reads it back. The reread manager is
// compared with the original, which must therefore stay alive, and then resolves a name neither
// had looked up.
typedef VYR_CMP_ACTION_PT_INSTANCE CAP;

class WildcardStore : public ApInstTest {
 protected:
  CAP* write_and_read(CAP* inst) { return round_trip_cap_inst(m_dir.file("wc"), inst); }
  VYR_TEMP_DIR m_dir;
};

}  // namespace

// The tables come back; the expressions, not stored, are built again when a name that was
// not looked up before is resolved.
TEST_F(WildcardStore, ReadManagerKeepsItsTablesAndResolvesNewNames) {
  // Asks for a wildcard variable that is not case sensitive; 0 means the tables hold none, so the
  // test stops there.
  MRV_VARIABLE_TYPE_ENUM v = find_type(true, false);
  ASSERT_NE(0, int(v));
  TEST_CAP* inst = create("top");
  open(inst);
  VYR_SECTION* section = inst->create_subsection(MRV_SECTION_TYPE_INSTANCE_OPTIONS, "s");
  VYR_INSTANCE_NAME* top = inst->get_rooted_at();
  ASSERT_NE(nullptr, top);
  VYR_INSTANCE_NAME* w = child(inst, top, "s*");
  VYR_INSTANCE_NAME* s1 = child(inst, top, "s1");
  VYR_INSTANCE_NAME* s2 = child(inst, top, "s2");
  VYR_INSTANCE_NAME* t1 = child(inst, top, "t1");
  VYR_ASSIGNMENT* asgn = section->create_assignment(nullptr, nullptr, "",
                                                    w->get_short_hpath().c_str(), v, nullptr, "1",
                                                    nullptr);
  ASSERT_NE(nullptr, asgn);
  asgn->create_option(w);
  VYR_NAME_SERVICE* service = inst->get_name_service();
  service->initialize_wildcards(MRV_VARIABLE_TRAIT_TYPE_WILDCARDS);
  VYR_WILDCARD_MANAGER* mgr = service->get_wildcard_manager();
  ASSERT_NE(nullptr, mgr);
  // These two lookups fill the table before the write: s1 matches "s*", t1 matches nothing. s2 is
  // left out on purpose, so that it is still new after the reread.
  EXPECT_NE(nullptr, mgr->wildcard_resolution(s1->get_name_id(), v, nullptr));
  EXPECT_EQ(nullptr, mgr->wildcard_resolution(t1->get_name_id(), v, nullptr));
  VYR_NAME_MGR::uninit();

  std::unique_ptr<CAP> read(write_and_read(inst));
  ASSERT_NE(nullptr, read);
  VYR_NAME_MGR::init(read.get());
  VYR_WILDCARD_MANAGER* back = read->get_name_service()->get_wildcard_manager();
  ASSERT_NE(nullptr, back);
  EXPECT_EQ(mgr->get_wildcard_set(), back->get_wildcard_set());
  EXPECT_EQ(mgr->get_traits(), back->get_traits());
  EXPECT_TRUE(back->iname_is_in_table(s1->get_name_id()));
  // A miss is remembered too: t1 has an entry, but its wildcard set is null.
  ASSERT_TRUE(back->iname_is_in_table(t1->get_name_id()));
  EXPECT_EQ(nullptr, back->get_wildcards(t1->get_name_id(), nullptr));
  VYR_NAME_ID_VEC ids;
  // s2 has no stored answer to fall back on, so this match needs the rebuilt expression, and ids
  // receives just the id of "s*".
  EXPECT_NE(nullptr, back->wildcard_resolution(s2->get_name_id(), v, &ids));
  EXPECT_EQ((VYR_NAME_ID_VEC{w->get_name_id()}), ids);
  VYR_NAME_MGR::uninit();
}
