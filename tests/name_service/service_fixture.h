// A real simulation instance under the name manager, and helpers that make names through its
// own service.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vyr_action_pt_inst_sys.h"
#include "vyr_inst_name_sys.h"
#include "vyr_inst_schema_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_src_comp_sys.h"
#include "vyr_test_support.h"

class NameServiceTest : public ::testing::Test {
 protected:
  // With a tree below "top" unless the test asks for the bare vector.
  void SetUp() override { start(true); }
  void TearDown() override;

  // Builds the instance (and the tree when asked); skips while a sibling part is missing.
  void start(bool with_tree);

  VYR_INSTANCE_NAME* child(VYR_INSTANCE_NAME* parent, const std::string& level,
                           const std::string& entity = "ent") {
    VYR_INSTANCE_NAME* name = m_service->create_instance_name(level, entity, "work", parent);
    EXPECT_NE(nullptr, name) << level;
    return name;
  }
  // A name of the undefined primitive (its identifier is its unit name).
  VYR_INSTANCE_NAME* prim(VYR_INSTANCE_NAME* parent, const std::string& level, uint32_t flags = 0) {
    VYR_INSTANCE_NAME* name = m_service->create_instance_name(level, "", "", parent);
    EXPECT_NE(nullptr, name) << level;
    if (name) name->get_flags().set_flag(flags);
    return name;
  }
  // The unit name of the name's schema.
  static std::string key(const VYR_INSTANCE_NAME* name) {
    if (!name) return "<null>";
    if (!name->get_schema()) return "<no schema>";
    return name->get_schema()->get_unit_name()->c_str();
  }
  static std::vector<std::string> children(const VYR_INSTANCE_NAME* parent) {
    std::vector<std::string> out;
    for (auto it = parent->begin_child(); it != parent->end_child(); ++it) out.push_back(key(*it));
    return out;
  }
  VYR_INAME_VEC& names() { return *m_inst->get_name_vector(); }
  size_t live_names() const;

  VYR_SIM_ACTION_PT_INSTANCE* m_inst = nullptr;
  VYR_NAME_SERVICE* m_service = nullptr;
  // The rooted-at name "top"; tests hang their names below it.
  VYR_INSTANCE_NAME* m_top = nullptr;
};
