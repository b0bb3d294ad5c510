// Shared set-up of the assignment tests: a record manager and stand-ins for sections and
// other targets; a compile instance opened on the name manager for the tests on names.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "vyr_action_pt_inst_sys.h"
#include "vyr_asgn_sys.h"
#include "vyr_options_sys.h"
#include "vyr_section_sys.h"
#include "vyr_test_support.h"

inline VYR_ASSIGNMENT::FLAG_ENUM flag(unsigned n) { return vyr_asgn_flag(n); }

// A top section on the test's record manager.
struct FAKE_SECTION : VYR_SECTION {
  VYR_ASGN_CONTAINER& asgns;
  FAKE_SECTION(MRV_SECTION_TYPE_ENUM t, const char* n, VYR_ASGN_INFO_MGR* mgr)
      : VYR_SECTION(t, n, nullptr), asgns(container()) {
    set_asgn_info_mgr(mgr);
  }
  VYR_SECTION* as_section() { return this; }
  // Creates an assignment of this section (not attached anywhere).
  VYR_ASSIGNMENT* add(VYR_ASSIGNMENT* asgn) {
    asgn->set_section(as_section());
    asgns.insert_assignment(asgn);
    return asgn;
  }
};

// An option target that is no instance name.
struct FAKE_TARGET : VYR_OPTION_TARGET {
  VYR_OPTION_TARGET* as_target() { return this; }
  // Entries of both lists.
  size_t count() const { return option_count() + source_option_count(); }
};

class AsgnTest : public ::testing::Test {
 protected:
  std::unique_ptr<VYR_ASGN_INFO_MGR> m_mgr{new VYR_ASGN_INFO_MGR()};
  VYR_ASGN_INFO_MGR* mgr() { return m_mgr.get(); }

  std::string target_of(const VYR_ASSIGNMENT* a) {
    std::string s;
    return a->get_target_str(s);
  }
  std::string value_of(const VYR_ASSIGNMENT* a) {
    std::string s;
    return a->get_value_str(s);
  }
  std::string param_of(const VYR_ASSIGNMENT* a) {
    std::string s;
    return a->get_parameter_str(s);
  }
  // The container's entries in order.
  static std::vector<VYR_ASSIGNMENT*> entries(const VYR_ASGN_CONTAINER& c) {
    std::vector<VYR_ASSIGNMENT*> out;
    for (auto it = c.begin_assignment(); it != c.end_assignment(); ++it) out.push_back(*it);
    return out;
  }
  // A (source, target, type, parameter, value) assignment without points.
  VYR_ASSIGNMENT* make(int type, const char* source, const char* target,
                       const char* parameter = nullptr, const char* value = "v") {
    return new VYR_ASSIGNMENT(nullptr, nullptr, source, target, var(type), parameter, value,
                              nullptr, nullptr, mgr());
  }
};

// A compile instance opened on a fresh name manager, with the resolution cache on, and
// names below its root.
class AsgnOnNamesTest : public AsgnTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A new normal name below the root whose unit name is the text.
  VYR_INSTANCE_NAME* name(const char* unit);
  // Whether the resolution cache holds an outcome for the name and type.
  bool cached(const VYR_INSTANCE_NAME* name, int type);

  VYR_CMP_ACTION_PT_INSTANCE* m_inst = nullptr;
};
