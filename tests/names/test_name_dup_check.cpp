// Inserting a child with the duplicate check switched on (read once per process).
#include <string>

#include "names_fixture.h"
#include "pyr_settings/pyr_settings.h"

namespace {

const bool g_switched_on = (cfg_set_override("vyr_check_dup_iname", "1"), true);

using NAME_DUP_CHECK = NAME_TEST;

// A refused duplicate answers false and leaves the child under its old parent.
TEST_F(NAME_DUP_CHECK, ARefusedDuplicateAnswersFalseAndStaysWhereItWas) {
  ASSERT_TRUE(g_switched_on);
  VYR_INSTANCE_NAME* p = child(m_top, "p1");
  VYR_INSTANCE_NAME* q = child(m_top, "q1");
  VYR_INSTANCE_NAME* first = child(p, "x");
  VYR_INSTANCE_NAME* other = child(q, "x");
  ASSERT_NE(first, other);
  VYR_DEBUG_CAPTURE debug;
  EXPECT_FALSE(p->insert_child(other));
  EXPECT_EQ(q, other->get_m_parent());
  EXPECT_EQ(other, q->find_in_children(other));
  EXPECT_EQ(first, p->find_in_children(std::string_view("x")));
  ASSERT_EQ(1u, debug.lines().size());
  EXPECT_EQ(0u, debug.lines()[0].find("Warning: insert_child() found a duplicate: 0X"));
  const std::string tail = ", ent:p|ent:q1|ent:x";
  EXPECT_EQ(tail, debug.lines()[0].substr(debug.lines()[0].size() - tail.size()));
  // A child of another text is inserted as usual.
  VYR_INSTANCE_NAME* y = child(q, "y");
  EXPECT_TRUE(p->insert_child(y));
  EXPECT_EQ(p, y->get_m_parent());
}

}  // namespace
