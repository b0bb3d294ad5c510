// Name records of normal names.
#include "vyr_name_info_sys.h"

VYR_NAME_INFO::~VYR_NAME_INFO() {
  if (m_children && m_children->release_holder()) {
    m_children->clear();
    delete m_children;
  }
  m_children = nullptr;
}
