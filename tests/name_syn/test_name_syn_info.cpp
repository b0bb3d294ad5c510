// Numbered synthesized texts with the setting that puts the caller's text before the number
// (read once per process).
#include <string>

#include "names_fixture.h"
#include "pyr_settings/pyr_settings.h"
#include "vyr_syn_access.h"

namespace {

const bool g_switched_on = (cfg_set_override("vyr_show_syn_info", "1"), true);

typedef VYR_SYN_INSTANCE_NAME SYN;
using SYN_INFO_TEST = NAME_TEST;

TEST_F(SYN_INFO_TEST, NumberedTextsCarryTheTextBeforeTheNumber) {
  ASSERT_TRUE(g_switched_on);
  VYR_INSTANCE_NAME* u1 = child(m_top, "u1");
  std::string text;
  VYR_INSTANCE_NAME* first = SYN::create_or_reuse_synthesized_name(u1, "t", true);
  EXPECT_EQ("ent:u1~t_0", first->get_identifier(&text));
  EXPECT_EQ(0, VYR_SYN_INSTANCE_NAME_TEST_ACCESS::number(first));
  EXPECT_EQ(1, u1->get_synthesized_count());
  std::string buffer;
  EXPECT_EQ(nullptr, SYN::find_synthesized_name(u1, "t", &buffer, true));
  EXPECT_EQ("~t_1", buffer);

  VYR_INSTANCE_NAME* given = SYN::create_synthesized_name_with_id(u1, "t", 5);
  EXPECT_EQ("ent:u1~t_5", given->get_identifier(&text));
  EXPECT_EQ(given, SYN::create_synthesized_name_with_id(u1, "t", 5));
  EXPECT_EQ(1, u1->get_synthesized_count());
  // Texts that are not numbered are not touched; a numbered name without text is only its
  // number.
  EXPECT_EQ("ent:u1~t",
            SYN::create_or_reuse_synthesized_name(u1, "t", false)->get_identifier(&text));
  EXPECT_EQ("ent:u1~1", SYN::create_synthesized_name(u1, "", true, false)->get_identifier(&text));
}

}  // namespace
