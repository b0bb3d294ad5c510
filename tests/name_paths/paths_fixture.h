// One tree for the path tests: the tree root, the action-point root "top", a macrofunction
// instance ent:u1 below it, a plain child c of a primitive below u1 and a port p of u1.
#pragma once

#include <string>

#include "names_fixture.h"

class PATH_TEST : public NAME_TEST {
 protected:
  void SetUp() override;

  // A child of a primitive component (its path never shows an entity).
  VYR_INSTANCE_NAME* plain(VYR_INSTANCE_NAME* parent, const std::string& level);
  VYR_INSTANCE_NAME* port(VYR_INSTANCE_NAME* parent, const std::string& level);

  VYR_INSTANCE_NAME* m_tree_root = nullptr;
  VYR_INSTANCE_NAME* m_ap = nullptr;
  VYR_INSTANCE_NAME* m_u1 = nullptr;
  VYR_INSTANCE_NAME* m_c = nullptr;
  VYR_INSTANCE_NAME* m_p = nullptr;
};
