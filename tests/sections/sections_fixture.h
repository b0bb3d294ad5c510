// Shared set-up of the section tests: a record manager, a top section on it, the settings
// manager and a capture of posted messages.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pyr_notes/pyr_msgs.h"
#include "vyr_asgn_sys.h"
#include "vyr_options_sys.h"
#include "vyr_section_sys.h"
#include "vyr_test_support.h"

// A top section that owns the record manager its ring shares.
class TOP_SECTION : public VYR_SECTION {
 public:
  TOP_SECTION(VYR_ASGN_INFO_MGR* mgr,
              MRV_SECTION_TYPE_ENUM type = MRV_SECTION_TYPE_COMPILE_INSTANCE,
              const char* name = "top")
      : VYR_SECTION(type, name, nullptr) {
    set_asgn_info_mgr(mgr);
  }
};

class SectionTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  static size_t options_on(const VYR_OPTION_TARGET* t) { return t->option_count(); }

  std::string value_of(const VYR_ASSIGNMENT* a) {
    std::string s;
    return a->get_value_str(s);
  }
  std::string target_of(const VYR_ASSIGNMENT* a) {
    std::string s;
    return a->get_target_str(s);
  }
  static std::vector<VYR_ASSIGNMENT*> own(VYR_SECTION* s) {
    std::vector<VYR_ASSIGNMENT*> out;
    for (auto it = s->begin_assignment(); it != s->end_assignment(); ++it) out.push_back(*it);
    return out;
  }
  // The sections of the ring from a start, along m_next.
  static std::vector<VYR_SECTION*> ring(VYR_SECTION* start) {
    std::vector<VYR_SECTION*> out{start};
    for (VYR_SECTION* s = start->get_next_section(); s != start; s = s->get_next_section())
      out.push_back(s);
    return out;
  }
  size_t live_records() {
    size_t n = 0;
    auto& cache = m_mgr->cache();
    for (uint32_t i = 0; i < cache.slice_count(); ++i) n += cache.slice(uint16_t(i)).m_used;
    return n;
  }

  std::unique_ptr<VYR_ASGN_INFO_MGR> m_mgr{new VYR_ASGN_INFO_MGR()};
  std::unique_ptr<TOP_SECTION> m_top;
  std::unique_ptr<MSG_POST_CAPTURE> m_posts;
  // "id text" of each posted message.
  std::vector<std::string> posted() const {
    std::vector<std::string> out;
    for (const MSG_POSTED& p : m_posts->posted())
      out.push_back(std::to_string(p.id) + " " + p.text);
    return out;
  }
};
