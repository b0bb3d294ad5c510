// Shared set-up of the option tests: a record manager, option targets, and assignments made
// on them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "vyr_options_sys.h"
#include "vyr_test_support.h"

// Variables of the tables by value type.
constexpr int kBoolVar = 21;    // keep_register
constexpr int kIntVar = 11;     // fanout_cap
constexpr int kDoubleVar = 12;  // slack_margin
constexpr int kStringVar = 22;  // net_alias
constexpr int kEnumVar = 10;    // opt_effort
constexpr int kTimeVar = 13;    // hold_budget
constexpr int kFreqVar = 14;    // goal_rate
constexpr int kFileVar = 2;     // scratch_directory
constexpr int kLocationVar = MRV_VARIABLE_TYPE_PIN_SITE;
constexpr int kNodeVar = 164;  // node_target
constexpr int kParam = MRV_VARIABLE_TYPE_HDL_PARAM;

// A plain option target that counts its cache erasures.
class TEST_TARGET : public VYR_OPTION_TARGET {
 public:
  using VYR_OPTION_TARGET::insert_option;
  using VYR_OPTION_TARGET::remove_option;
  mutable int erased = 0;
  bool erase_cache(MRV_VARIABLE_TYPE_ENUM, VYR_OPTION*) const override {
    ++erased;
    return false;
  }
};

class OptionTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::unique_ptr<VYR_ASGN_INFO_MGR> m_mgr{new VYR_ASGN_INFO_MGR()};
  VYR_ASGN_INFO_MGR* mgr() { return m_mgr.get(); }
  std::vector<std::unique_ptr<VYR_ASSIGNMENT>> m_asgns;

  // An assignment without points; the fixture deletes it (and its options) at the end.
  VYR_ASSIGNMENT* asgn(int type, const char* parameter = nullptr, const char* value = "v",
                       const char* source = "", const char* target = "t") {
    m_asgns.emplace_back(new VYR_ASSIGNMENT(nullptr, nullptr, source, target, var(type), parameter,
                                            value, nullptr, nullptr, mgr()));
    return m_asgns.back().get();
  }
  // An option of a new assignment on the target.
  VYR_OPTION* option(VYR_OPTION_TARGET* target, int type, const char* parameter = nullptr,
                     const char* value = "v", VYR_OPTION_TARGET* source = nullptr) {
    return asgn(type, parameter, value)->create_option(source, target);
  }
  static std::vector<VYR_OPTION*> list(const VYR_OPTION_TARGET& t) {
    return std::vector<VYR_OPTION*>(t.begin_option(), t.end_option());
  }
  static std::vector<VYR_OPTION*> source_list(const VYR_OPTION_TARGET& t) {
    return std::vector<VYR_OPTION*>(t.begin_source_option(), t.end_source_option());
  }
};
