// Name records of normal names.
#include "vyr_inst_name_impl.h"
#include "vyr_name_info_sys.h"

// The record holds the normal name's map; the last holder clears and deletes it.
VYR_NAME_INFO::~VYR_NAME_INFO() {
  vyr_iname_release_map(m_children);
  m_children = nullptr;
}
