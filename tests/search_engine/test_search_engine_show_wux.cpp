// With vyr_show_wux on, the tappable bit only asks for WUX_TAPPABLE: the debug hub is walked.
#include <string>
#include <vector>

#include "names_fixture.h"
#include "pyr_settings/pyr_settings.h"
#include "vyr_search_engine_sys.h"

// Walks recursively from the hub itself and expects the hub, shown as an empty path, and its
// tappable child. The child without WUX_TAPPABLE stays out, so the flag filter still works while
// the hub rule is off.
TEST_F(NAME_TEST, ShownDebugHubIsWalkedForTappableNames) {
  cfg_set_override("vyr_show_wux", "on");
  typedef VYR_INSTANCE_NAME_FLAG F;
  const uint32_t tap = F::COMB | F::PRE_SYNTHESIS | F::USER_ENTERED | F::WUX_TAPPABLE;
  VYR_INSTANCE_NAME* root = m_top->get_m_parent();
  VYR_INSTANCE_NAME* hub = child(root, "hub", "wux_hub");
  hub->get_flag().m_flag = tap;
  child(hub, "probe", "prim")->get_flag().m_flag = tap;
  child(hub, "hidden", "prim")->get_flag().m_flag = tap & ~F::WUX_TAPPABLE;
  std::vector<std::string> found;
  VYR_SEARCH_ENGINE engine(root, "hub", "", 0x30CFFFC | VYR_SEARCH_ENGINE::TAPPABLE_ONLY, true);
  while (VYR_INSTANCE_NAME* name = engine.find_next())
    found.push_back(name->get_hierarchy_path(hub, false));
  EXPECT_EQ((std::vector<std::string>{"", "prim:probe"}), found);
  // A failed EXPECT does not return, so the override is cleared in either case.
  cfg_clear_override("vyr_show_wux");
}
