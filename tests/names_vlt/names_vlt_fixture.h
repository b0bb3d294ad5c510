// The root of the round trips of names, maps, records and schemas, and the helpers that
// build and compare them without a name service.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "names_vlt_support.h"
#include "pyr_notes/pyr_msgs.h"
#include "vyr_comp_schema_sys.h"
#include "vyr_iname_map_sys.h"
#include "vyr_inst_name_sys.h"
#include "vyr_inst_schema_sys.h"
#include "vyr_name_info_sys.h"
#include "vyr_test_support.h"
#include "vyr_vlt_scope.h"

// Owned references to objects of each kind, stored as one segment.
class STORE_HOLDER {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<STORE_HOLDER> s_thunk;

  STORE_HOLDER() = default;
  STORE_HOLDER(const STORE_HOLDER&) = delete;
  STORE_HOLDER& operator=(const STORE_HOLDER&) = delete;
  // Component schemas go first (they detach their listed schemas), names before the maps
  // and records that others may hold.
  ~STORE_HOLDER();
  void operator<<(VYR_VLT_SEGMENT& s);

  std::vector<VYR_INSTANCE_NAME_FLAG> flags;
  std::vector<VYR_MAP_OF_INSTANCE_NAME*> maps;
  std::vector<VYR_NAME_INFO*> infos;
  std::vector<VYR_INSTANCE_NAME*> names;
  std::vector<VYR_INSTANCE_SCHEMA*> schemas;
  std::vector<VYR_COMPONENT_SCHEMA*> comp_schemas;
  VYR_ISCHEMA_MGR* ischema_mgr = nullptr;
  VYR_NAME_INFO_MGR* name_info_mgr = nullptr;
};

// The image of a holder (a root class with its own record) as written to a buffer.
template <class HOLDER>
std::vector<unsigned char> image_of(HOLDER* holder) {
  std::vector<unsigned char> out;
  EXPECT_TRUE(vlt_write_ptr_to_buffer(out, vyr_xfr_root_ptr<HOLDER>, holder));
  return out;
}

// Writes the holder as the root of an archive file on `base` and reads it back; null when
// the read fails, with the read error in `error`.
template <class HOLDER>
HOLDER* file_round_trip(const std::string& base, HOLDER* holder, std::string* error = nullptr) {
  VLT_ARCHIVE archive(base.c_str());
  EXPECT_TRUE(vlt_write_ptr(archive, "", "vyr", vyr_xfr_root_ptr<HOLDER>, holder));
  HOLDER* read = nullptr;
  try {
    EXPECT_TRUE(vlt_read_ptr(archive, "", "vyr", vyr_xfr_root_ptr<HOLDER>, read));
  } catch (const VLT_DATABASE_EXCEPTION& e) {
    if (error) *error = e.what();
    return nullptr;
  }
  return read;
}

// A location as a schema owns it.
inline MSG_LOCATION_SCHEMA* location(const std::string& file, int line) {
  return new MSG_LOCATION_SCHEMA(MSG_LOCATION_SCHEMA::TYPE_FILE, file, line, file + " source");
}
