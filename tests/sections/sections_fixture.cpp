#include "sections_fixture.h"

#include <algorithm>

namespace {
TEST_OPTION* opt(const VYR_OPTION* o) {
  return reinterpret_cast<TEST_OPTION*>(const_cast<VYR_OPTION*>(o));
}
}  // namespace

std::map<const VYR_OPTION_TARGET*, std::vector<TEST_OPTION*>>& SectionTest::options() {
  static std::map<const VYR_OPTION_TARGET*, std::vector<TEST_OPTION*>> map;
  return map;
}

void SectionTest::SetUp() {
  options().clear();
  MRV_MANAGER::init_mrv_manager();
  m_posts.reset(new MSG_POST_CAPTURE());
  VYR_ASGN_SEAMS& s = vyr_asgn_seams();
  s.create_option = [](VYR_ASSIGNMENT* a, VYR_OPTION_TARGET* t) {
    return reinterpret_cast<VYR_OPTION*>(new TEST_OPTION{a, t});
  };
  s.set_option_source = [](VYR_OPTION* o, VYR_OPTION_TARGET* src) { opt(o)->source = src; };
  s.option_target = [](const VYR_OPTION* o) { return opt(o)->target; };
  s.option_source = [](const VYR_OPTION* o) { return opt(o)->source; };
  s.insert_option = [](VYR_OPTION_TARGET* t, VYR_OPTION* o) { options()[t].push_back(opt(o)); };
  s.remove_option = [](VYR_OPTION_TARGET* t, VYR_OPTION* o) {
    auto& v = options()[t];
    v.erase(std::remove(v.begin(), v.end(), opt(o)), v.end());
  };
  s.delete_option = [](VYR_OPTION* o) { delete opt(o); };
  s.dump_option = [](const VYR_OPTION*, std::ostream& out) { out << "option"; };
  s.identifier_record = &VYR_IDENTIFIER::s_thunk;
  s.xfr_asgn_info_cache = [](ZRK_OBJECT_CACHE<VYR_ASSIGNMENT_INFO>& cache, VYR_VLT_SEGMENT& seg) {
    cache << seg;
  };
  m_top.reset(new TOP_SECTION(m_mgr.get()));
}

void SectionTest::TearDown() {
  m_top.reset();
  m_posts.reset();
  vyr_asgn_seams() = VYR_ASGN_SEAMS();
  vyr_section_seams() = VYR_SECTION_SEAMS();
  MRV_MANAGER::uninit_mrv_manager();
}
