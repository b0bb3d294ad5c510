// Paths with vyr_hide_entity_name on (read once per process): format 0 hides entities
// whatever the mode says; format 2 still shows them.
#include <string>

#include "paths_fixture.h"
#include "pyr_settings/pyr_settings.h"

namespace {

// This runs during static initialization, before any test body asks for a path, so the single read
// of the setting finds the override. The comma expression yields true whatever the call returns.
const bool g_switched_on = (cfg_set_override("vyr_hide_entity_name", "1"), true);

using HIDDEN_PATHS = PATH_TEST;

TEST_F(HIDDEN_PATHS, FormatZeroHidesEntitiesInEveryMode) {
  ASSERT_TRUE(g_switched_on);
  for (VYR_SHOW_ENTITY_NAME_MODE mode :
       {VYR_SHOW_ENTITY_NAME, VYR_HIDE_ENTITY_NAME, VYR_SHOW_ENTITY_BY_DEFAULT}) {
    vyr_set_show_entity_mode(mode);
    SCOPED_TRACE(mode);
    std::string path;
    EXPECT_EQ("u1|c", m_c->get_short_hpath());
    EXPECT_EQ("ent:u1|c", m_c->get_short_hpath(&path, VYR_HPATH_FORMAT_WITH_ENTITY));
    // The buffer still holds ent:u1|c from the line above and is emptied before it is handed over
    // again.
    path.clear();
    EXPECT_EQ("u1/p", m_p->get_short_hpath(&path, VYR_HPATH_FORMAT_SLASH));
    EXPECT_EQ("u1|c", m_c->get_hierarchy_path(m_ap, true)) << "the included root is hidden";
    EXPECT_EQ("|top|ent:u1|c", m_c->get_hierarchy_path()) << "full paths keep the entity";
    EXPECT_EQ(2u, m_c->get_hierarchy_depth());
    // The wildcard is matched against the path as displayed, so with entities hidden the text that
    // names the entity no longer matches.
    EXPECT_TRUE(m_c->is_member_of_wildcard("u1|c"));
    EXPECT_FALSE(m_c->is_member_of_wildcard("ent:u1|c"));
  }
  // The mode outlives the test, so it is put back for whatever runs next in this process.
  vyr_set_show_entity_mode(VYR_SHOW_ENTITY_BY_DEFAULT);
}

}  // namespace
