// The library's internal-error checks, reported under the module name "VYR" through the
// message layer's replaceable handler.
#pragma once

#include "pyr_notes/pyr_notes.h"

// VYR_ASSERT reports the condition's own text; VYR_ASSERT_TEXT a given text;
// VYR_INTERNAL_ERROR reports unconditionally.
#define VYR_MODULE_NAME "VYR"
#define VYR_ASSERT(cond) \
  ((cond) ? (void)0 : MSG_INTERNAL_ERROR::report(#cond, VYR_MODULE_NAME, __FILE__, __LINE__))
#define VYR_ASSERT_TEXT(cond, text) \
  ((cond) ? (void)0 : MSG_INTERNAL_ERROR::report(text, VYR_MODULE_NAME, __FILE__, __LINE__))
#define VYR_INTERNAL_ERROR(text) \
  MSG_INTERNAL_ERROR::report(text, VYR_MODULE_NAME, __FILE__, __LINE__)
