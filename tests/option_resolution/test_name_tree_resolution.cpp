// Resolution on a real name tree below the action-point root, with the name manager's cache.
#include <memory>
#include <string>

#include "lodeasgn/lodeasgn.h"
#include "names_fixture.h"
#include "vyr_options_sys.h"

namespace {

// Same variable as kIntVar in the options fixture, whose header this file does not include
// directly.
const MRV_VARIABLE_TYPE_ENUM kRelative = MRV_VARIABLE_TYPE_ENUM(11);  // fanout_cap

// Adds an assignment cache, owned assignments and the action-point root to the name fixture, so
// lookups run on real names instead of hand-linked targets.
class NameTreeResolution : public NAME_TEST {
 protected:
  // The base set-up comes first because m_service and m_inst are used right after it. The cache is
  // enabled before any lookup, since the tests read back what lookups leave there.
  void SetUp() override {
    NAME_TEST::SetUp();
    MRV_MANAGER::init_mrv_manager();
    m_service->enable_asgn_cache();
    m_ap = m_inst->get_rooted_at();
    ASSERT_NE(nullptr, m_ap);
  }
  // Undoes SetUp in reverse. The assignments go first, while the names that their options sit on
  // and the variable manager still exist.
  void TearDown() override {
    m_asgns.clear();
    MRV_MANAGER::uninit_mrv_manager();
    NAME_TEST::TearDown();
  }
  // The new assignment stays owned by m_asgns; the caller gets only a borrowed option pointer,
  // valid until TearDown. A flag of 0 means that no flag is set.
  VYR_OPTION* option(VYR_OPTION_TARGET* on, const char* value, int flag = 0) {
    // One assignment per option, so that flags stay apart.
    std::string target = "t" + std::to_string(m_asgns.size());
    // The target string is numbered by the current size, "t0", "t1" and so on, so no two
    // assignments share it.
    m_asgns.emplace_back(new VYR_ASSIGNMENT(nullptr, nullptr, "", target.c_str(), kRelative,
                                            nullptr, value, nullptr, nullptr, m_records.get()));
    VYR_ASSIGNMENT* asgn = m_asgns.back().get();
    if (flag) asgn->set_flag(vyr_asgn_flag(flag));
    return asgn->create_option(nullptr, on);
  }
  // Names n1 .. n<depth> below the action-point root, [0] the root itself.
  std::vector<VYR_INSTANCE_NAME*> path(int depth) {
    // Starting with the root makes an index equal to the depth: path(4) returns five names and
    // names[4] is n4.
    std::vector<VYR_INSTANCE_NAME*> out{m_ap};
    for (int i = 1; i <= depth; ++i) out.push_back(child(out.back(), "n" + std::to_string(i)));
    return out;
  }

  // Declared before m_asgns and therefore destroyed after it, because each assignment was given
  // this manager.
  std::unique_ptr<VYR_ASGN_INFO_MGR> m_records{new VYR_ASGN_INFO_MGR()};
  std::vector<std::unique_ptr<VYR_ASSIGNMENT>> m_asgns;
  VYR_INSTANCE_NAME* m_ap = nullptr;
};

}  // namespace

// The walk from n4 passes n3 and n1, which hold nothing, and must deliver n2's option before the
// root's.
TEST_F(NameTreeResolution, RootOptionListedOnceAtDepthFour) {
  auto names = path(4);
  VYR_OPTION* at_root = option(m_ap, "1");
  VYR_OPTION* at_two = option(names[2], "2");
  // Kept duplicates show each option's place: the root's once, after n2's.
  VYR_OPTION_LIST list;
  EXPECT_EQ(2u, VYR_OPTION::get_multi_options(names[4], kRelative, &list, 22));
  EXPECT_EQ((VYR_OPTION_LIST{at_two, at_root}), list);
  // n3 was collected on the way and answers from its list cache.
  EXPECT_EQ(2u, VYR_OPTION::get_multi_options(names[3], kRelative, &list, 0));
  EXPECT_EQ((VYR_OPTION_LIST{at_two, at_root}), list);
}

// The parent remembers what a child's lookup found, so a sibling gets the same answer from it. The
// cache belongs to the parent, not to the name asked for.
TEST_F(NameTreeResolution, GrandparentSettingReachesSiblingsThroughTheParentsCache) {
  auto names = path(3);
  VYR_INSTANCE_NAME* sibling = child(names[2], "s");
  VYR_OPTION* at_one = option(names[1], "1");
  EXPECT_EQ(at_one, VYR_OPTION::get_option(names[3], kRelative));
  bool hit = false;
  // The option sits on n1, yet n2 holds it in its cache, because n3's lookup went through n2.
  EXPECT_EQ(at_one, names[2]->read_cache(kRelative, &hit));
  EXPECT_TRUE(hit);
  EXPECT_EQ(at_one, VYR_OPTION::get_option(sibling, kRelative, false));
  // A cached miss on the parent ends the lookup there, before the default target.
  VYR_INSTANCE_NAME* other = child(names[1], "q");
  VYR_INSTANCE_NAME* below = child(other, "s");
  VYR_OPTION* at_root = option(m_ap, "root");
  // Both n1 and the root hold an option by now; the nearer n1 wins for a name two steps below it.
  EXPECT_EQ(at_one, VYR_OPTION::get_option(below, kRelative));
  VYR_INSTANCE_NAME* fresh = child(m_ap, "f");
  VYR_INSTANCE_NAME* leaf = child(fresh, "l");
  // Storing a null pointer records "nothing here", which differs from having no entry: the leaf
  // gets null although the root has an option.
  fresh->write_cache(kRelative, nullptr);
  EXPECT_EQ(nullptr, VYR_OPTION::get_option(leaf, kRelative));
  // The control case: two new names of the same shape without a stored miss do reach the root's
  // option.
  EXPECT_EQ(at_root, VYR_OPTION::get_option(child(child(m_ap, "g"), "h"), kRelative));
}

// Flag 10 on the own option lets an unflagged schema option win, but not one that carries flag 9.
// Without flag 10 the own option stays in front.
TEST_F(NameTreeResolution, OwnLowPriorityAgainstTheSchemaTable) {
  struct CASE {
    int own_flag;
    int schema_flag;
    bool schema_wins;
  } const cases[] = {{10, 0, true}, {10, 9, false}, {0, 0, false}};
  int n = 0;
  for (const CASE& c : cases) {
    // The counter goes into both strings, so no case meets a name that already carries options.
    VYR_INSTANCE_NAME* name = child(m_top, "u" + std::to_string(n), "e" + std::to_string(n));
    ++n;
    VYR_OPTION_TARGET* schema = name->get_schema();
    ASSERT_NE(nullptr, schema);
    VYR_OPTION* own = option(name, "own", c.own_flag);
    VYR_OPTION* on_schema = option(schema, "schema", c.schema_flag);
    EXPECT_EQ(c.schema_wins ? on_schema : own, VYR_OPTION::get_option(name, kRelative))
        << c.own_flag << " " << c.schema_flag;
  }
}

// The counterpart to duplicate removal: two options with the same target and no source both stay,
// because the variable is multi-valued in the section of its assignments.
TEST_F(NameTreeResolution, MultiValuedVariableOfItsSectionKeepsEveryOption) {
  // clique_member takes several values in a clique section: no option is a duplicate.
  OPTION_SOURCE source(m_records.get());
  VYR_SECTION* clique = source.create_subsection(MRV_SECTION_TYPE_CLIQUE, "c");
  VYR_INSTANCE_NAME* name = child(m_ap, "m");
  VYR_ASSIGNMENT* a =
      clique->create_assignment(nullptr, nullptr, "", "m1", var(162), nullptr, "a", nullptr);
  VYR_ASSIGNMENT* b =
      clique->create_assignment(nullptr, nullptr, "", "m2", var(162), nullptr, "b", nullptr);
  ASSERT_NE(nullptr, a);
  // Only the target string and the value differ between the two calls; they must still give two
  // assignments, or there would be nothing to compare.
  ASSERT_NE(a, b);
  VYR_OPTION* first = a->create_option(nullptr, name);
  VYR_OPTION* second = b->create_option(nullptr, name);
  VYR_OPTION_LIST list;
  EXPECT_EQ(2u, VYR_OPTION::get_multi_options(name, MRV_VARIABLE_TYPE_CLIQUE_MEMBER, &list, 6));
  EXPECT_EQ((VYR_OPTION_LIST{first, second}), list);
  // Runs while the name that holds the options and the record manager are still alive.
  source.destroy_all_assignments();
}
