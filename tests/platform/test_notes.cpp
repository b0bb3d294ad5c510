/*
 * Checks how failed internal checks are reported and how debug lines are captured. A failed check
 * passes its condition, module, file and line to the current handler, which throws in one test and
 * is the aborting default in another.
 */
#include <gtest/gtest.h>

#include "pyr_notes/pyr_notes.h"

// The message layer reports for every module; the library's checks are the library's own.
#if defined(VYR_ASSERT) || defined(VYR_MODULE_NAME)
#error "the message layer defines the library's checks"
#endif

#include "vyr_assert.h"
#include "vyr_test_support.h"

namespace {
int checked_index(int i) {
  VYR_ASSERT(i >= 0 && i < 4);
  return i;
}
}  // namespace

TEST(InternalError, ThrowingHandlerSeesConditionModuleAndFile) {
  // While this scope lives a failed check throws instead of ending the process, so the catch block
  // can inspect it.
  VYR_THROWING_HANDLER_SCOPE scope;
  try {
    checked_index(7);
    FAIL() << "expected an internal error";
  } catch (const MSG_INTERNAL_ERROR_THROWN& e) {
    EXPECT_EQ("i >= 0 && i < 4", e.condition());
    EXPECT_EQ("VYR", e.module());
    EXPECT_NE(std::string::npos, e.file().find("test_notes.cpp"));
    EXPECT_GT(e.line(), 0);
  }
  EXPECT_EQ(2, checked_index(2));
  EXPECT_INTERNAL_ERROR(VYR_ASSERT_TEXT(false, "Ischema ID was not set"), "Ischema ID was not set");
}

TEST(InternalErrorDeathTest, DefaultHandlerAbortsWithModuleFileAndLine) {
  EXPECT_DEATH(checked_index(-1),
               "Internal Error: Sub-system: VYR, File: .*test_notes.cpp, Line: [0-9]+\n"
               "i >= 0 && i < 4");
}

TEST(InternalErrorDeathTest, HandlerThatReturnsStillStops) {
  EXPECT_DEATH(
      {
        MSG_INTERNAL_ERROR::set_handler([](const char*, const char*, const char*, int) {});
        VYR_INTERNAL_ERROR("returned");
      },
      "");
}

TEST(LocalDebug, DisabledChannelWritesNothingAndCaptureSeesFormattedLines) {
  EXPECT_FALSE(msg_local_debug_enabled());
  EXPECT_EQ(0, msg_local_debug("VYR", 2, "nobody %d", 1));
  VYR_DEBUG_CAPTURE capture;
  EXPECT_TRUE(msg_local_debug_enabled());
  msg_local_debug("VYR", 2, "object %p has %d names", static_cast<void*>(&capture), 3);
  ASSERT_EQ(1u, capture.lines().size());
  // The printed pointer changes from run to run, so it is masked before comparing.
  EXPECT_EQ("object <addr> has 3 names", vyr_mask_addresses(capture.lines()[0]));
}
