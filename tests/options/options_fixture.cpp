#include "options_fixture.h"

void OptionTest::SetUp() {
  VYR_ASGN_SEAMS& s = vyr_asgn_seams();
  s.create_option = [](VYR_ASSIGNMENT* a, VYR_OPTION_TARGET* t) -> VYR_OPTION* {
    return new VYR_OPTION(a, t);
  };
  s.set_option_source = [](VYR_OPTION* o, VYR_OPTION_TARGET* src) { o->set_source(src); };
  s.option_target = [](const VYR_OPTION* o) { return o->get_target(); };
  s.option_source = [](const VYR_OPTION* o) { return o->get_source(); };
  s.insert_option = [](VYR_OPTION_TARGET* t, VYR_OPTION* o) {
    static_cast<TEST_TARGET*>(t)->insert_option(o);
  };
  s.remove_option = [](VYR_OPTION_TARGET* t, VYR_OPTION* o) {
    static_cast<TEST_TARGET*>(t)->remove_option(o);
  };
  s.delete_option = [](VYR_OPTION* o) { delete o; };
}

void OptionTest::TearDown() {
  m_asgns.clear();
  vyr_asgn_seams() = VYR_ASGN_SEAMS();
}
