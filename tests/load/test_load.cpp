/*
 * Loads the shared library into a process that has no registered message ids and no "VYR" memory
 * category, checks that loading alone adds both, then closes it and checks that both are gone.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "pyr_heap/pyr_heap.h"
#include "pyr_notes/pyr_msgs.h"

TEST(Load, LibraryRegistersItsMessageIdsAtLoadAndRemovesThemAtUnload) {
  ASSERT_TRUE(msg_get_registered_ids().empty());
  ASSERT_EQ(-1, mem_find_category("VYR"));
  void* lib = dlopen(VYR_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(nullptr, lib) << dlerror();

  std::vector<std::pair<int, int>> expected;
  auto add = [&](int first, int last) {
    for (int id = first; id <= last; ++id) {
      bool error = id <= 136001 || (id >= 136006 && id <= 136009) || id == 136011 || id == 136012 ||
                   id == 136018 || id == 136019 || id == 136022;
      expected.emplace_back(id, error ? MSG_POST_TYPE_ERROR : MSG_POST_TYPE_WARNING);
    }
  };
  // Vector equality includes order, so these calls follow the order of registration: 136024 and
  // 136025 come before 136016 to 136023. Sorting the calls by number would break the comparison.
  add(136000, 136015);
  add(136024, 136025);
  add(136016, 136023);
  EXPECT_EQ(expected, msg_get_registered_ids());
  EXPECT_GE(mem_find_category("VYR"), 0);

  // Exported entry points resolve; internal ones stay hidden.
  EXPECT_NE(nullptr, dlsym(lib, "_Z20vyr_uninit_librariesv"));
  EXPECT_NE(nullptr, dlsym(lib, "_Z13vyr_debug_msgPKcz"));
  EXPECT_EQ(nullptr, dlsym(lib, "_Z23vyr_msg_clock_not_foundPKc"));

  ASSERT_EQ(0, dlclose(lib));
  EXPECT_TRUE(msg_get_registered_ids().empty());
  EXPECT_EQ(-1, mem_find_category("VYR"));
}
