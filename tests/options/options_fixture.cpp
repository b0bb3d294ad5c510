/*
 * Ends each option test by deleting its assignments while their record manager still exists.
 */
#include "options_fixture.h"

void OptionTest::SetUp() {}

void OptionTest::TearDown() { m_asgns.clear(); }
