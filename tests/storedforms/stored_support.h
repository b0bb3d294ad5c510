// Round trips of one root object through a real archive file.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "vyr_vlt_sys.h"

template <class T>
bool stored_xfr_root(VYR_VLT_SEGMENT& segment, T*& root) {
  T* copy = root;
  segment.m_field_name = "ptr";
  segment.m_field_number = 1;
  segment.xfr_obj_ref(&copy, &T::s_thunk);
  root = copy;
  return true;
}

// Writes `object` as the root of the archive on `base` and reads it back (null on failure).
template <class T>
T* stored_round_trip(const std::string& base, T* object) {
  VLT_ARCHIVE archive(base.c_str());
  EXPECT_TRUE(vlt_write_ptr(archive, "", "vyr", stored_xfr_root<T>, object));
  T* read = nullptr;
  EXPECT_TRUE(vlt_read_ptr(archive, "", "vyr", stored_xfr_root<T>, read));
  return read;
}
