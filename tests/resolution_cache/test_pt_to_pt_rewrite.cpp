// A second point-to-point write of one (id, type) keeps the first list and frees its copy
// (the sanitizer build reports the copy if it leaks).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "vyr_name_mgr_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_options_sys.h"
#include "vyr_test_support.h"

TEST(ResolutionCacheWrites, SecondPointToPointWriteKeepsTheFirstList) {
  VYR_ASGN_INFO_MGR mgr;
  VYR_OPTION_TARGET target;
  std::vector<std::unique_ptr<VYR_ASSIGNMENT>> asgns;
  auto option = [&] {
    asgns.emplace_back(new VYR_ASSIGNMENT(nullptr, nullptr, "", "t", var(11), nullptr, "v", nullptr,
                                          nullptr, &mgr));
    return asgns.back()->create_option(nullptr, &target);
  };
  VYR_OPTION_LIST first{option(), option()};
  VYR_OPTION_LIST second{option(), option(), option()};
  VYR_DEBUG_CAPTURE capture;
  {
    VYR_ASGN_RESOLUTION_CACHE cache;
    cache.write_pt_to_pt_cache(7, var(11), &first);
    cache.write_pt_to_pt_cache(7, var(11), &second);
    cache.write_pt_to_pt_cache(7, var(11), &second);
    bool found = false;
    VYR_OPTION_LIST* stored = cache.read_pt_to_pt_cache(7, var(11), &found);
    EXPECT_TRUE(found);
    ASSERT_NE(nullptr, stored);
    EXPECT_EQ(first, *stored);
  }
  asgns.clear();
}
