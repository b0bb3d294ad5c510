// Round trips of one root object through a real archive file.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "vyr_vlt_basic.h"

// Writes `object` as the root of the archive on `base` and reads it back (null on failure).
template <class T>
T* stored_round_trip(const std::string& base, T* object) {
  VLT_ARCHIVE archive(base.c_str());
  EXPECT_TRUE(vlt_write_ptr(archive, "", "vyr", vyr_xfr_root_ptr<T>, object));
  T* read = nullptr;
  EXPECT_TRUE(vlt_read_ptr(archive, "", "vyr", vyr_xfr_root_ptr<T>, read));
  return read;
}
