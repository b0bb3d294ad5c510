/*
 * SetUp starts the library before anything is built on it; TearDown undoes this in reverse.
 */
#include "sections_fixture.h"

void SectionTest::SetUp() {
  MRV_MANAGER::init_mrv_manager();
  m_posts.reset(new MSG_POST_CAPTURE());
  m_top.reset(new TOP_SECTION(m_mgr.get()));
}

void SectionTest::TearDown() {
  m_top.reset();
  m_posts.reset();
  MRV_MANAGER::uninit_mrv_manager();
}
