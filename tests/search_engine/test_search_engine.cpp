// The filtered walk: the options word against a name's flags, kind, group and location; the
// debug-hub skipping; patterns over paths relative to the start.
#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "lodeasgn/lodeasgn.h"
#include "names_fixture.h"
#include "vyr_search_engine_sys.h"
#include "vyr_src_comp_sys.h"

namespace {

// Checks VYR_SEARCH_ENGINE in two ways: name_passes_filters is asked directly about single names,
// and whole walks are drained through find_next and compared as lists of relative paths. The
// fixture grows a small name tree, and its helpers set each name's flag word, component type and
// location so that one property at a time decides the answer. The options words start from two
// constants, and each case sets or clears single bits. The location helper keeps its assignments
// in the fixture, which must free them before the managers go down.
typedef VYR_INSTANCE_NAME_FLAG F;
typedef VYR_SEARCH_ENGINE E;

// Every stage, both location answers, every origin: the word lets no name through alone.
const uint32_t kBase = 0x8603C;
// Holds every bit of kBase and adds 0x3049FC0. Restricting bits such as TAPPABLE_ONLY,
// DROP_IP_CLOAKED and DROP_GROUP_MEMBERS are not part of it, so the tests OR them in where they
// want a name dropped.
const uint32_t kAll = 0x30CFFFC;

static_assert(!std::is_copy_constructible<VYR_SEARCH_ENGINE>::value, "engines own iterators");
static_assert(!std::is_copy_assignable<VYR_SEARCH_ENGINE>::value, "engines own iterators");

// Fixture with two roots to walk from: m_ap, whose paths start at the names a test adds, and
// m_tree_root one level above m_top, needed where instances beside the top entity matter.
class SearchEngine : public NAME_TEST {
 protected:
  // The base SetUp must run first because m_inst and m_top come from it. The MRV manager is
  // started here so that locate can create assignments in any test.
  void SetUp() override {
    NAME_TEST::SetUp();
    MRV_MANAGER::init_mrv_manager();
    m_ap = m_inst->get_rooted_at();
    m_tree_root = m_top->get_m_parent();
    // The action-point root carries no kind of its own.
    m_ap->get_flag().m_flag = F::ACTION_POINT_ROOT;
  }
  // Runs in the reverse order of SetUp. The assignments go first, while the names their options
  // point at and the MRV manager still exist.
  void TearDown() override {
    m_asgns.clear();
    MRV_MANAGER::uninit_mrv_manager();
    NAME_TEST::TearDown();
  }

  // A name below the parent with the flag word; a macrofunction when its component is an IP.
  VYR_INSTANCE_NAME* name(VYR_INSTANCE_NAME* parent, const std::string& level, uint32_t flags,
                          bool macro = false) {
    // The component type belongs to the entity, not to the single name, so all names of one entity
    // share it. Two fixed entities keep macrofunctions and primitives apart, and setting the type
    // again for a later name changes nothing for earlier ones.
    const std::string entity = macro ? "ip_ent" : "prim_ent";
    VYR_INSTANCE_NAME* n = child(parent, level, entity);
    component(entity)->set_type(macro ? VYR_SOURCE_COMPONENT::TYPE_IP
                                      : VYR_SOURCE_COMPONENT::TYPE_PRIMITIVE);
    // Replaces the whole flag word, so a row's flags are exactly what the filter sees.
    n->get_flag().m_flag = flags;
    EXPECT_EQ(macro, n->is_macrofunction()) << level;
    return n;
  }
  // Gives a name a location by creating a pin-site assignment with one option that has no source
  // and the name as its target. The target text counts up with the stored assignments, t0, t1 and
  // so on, so no two are alike.
  void locate(VYR_INSTANCE_NAME* on) {
    std::string target = "t" + std::to_string(m_asgns.size());
    m_asgns.emplace_back(new VYR_ASSIGNMENT(nullptr, nullptr, "", target.c_str(),
                                            MRV_VARIABLE_TYPE_PIN_SITE, nullptr, "Pin_A1", nullptr,
                                            nullptr, m_records.get()));
    // A failed ASSERT returns from this helper only; the calling test goes on with the name
    // unlocated.
    ASSERT_NE(nullptr, m_asgns.back()->create_option(nullptr, on));
  }
  // The relative paths of the names a walk yields, in walk order.
  std::vector<std::string> walk(VYR_INSTANCE_NAME* root, const std::string& hpath,
                                const std::string& pattern, uint32_t options, bool recursive) {
    // An empty hpath starts at root itself and an empty pattern lets every path through. The
    // recursive flag chooses between the whole subtree and the direct children.
    VYR_SEARCH_ENGINE engine(root, hpath, pattern, options, recursive);
    std::vector<std::string> out;
    while (VYR_INSTANCE_NAME* n = engine.find_next())
      out.push_back(n->get_hierarchy_path(engine.get_start_iname(), false));
    // Once exhausted, the engine must keep answering null instead of starting over.
    EXPECT_EQ(nullptr, engine.find_next());
    return out;
  }

  // Declared before m_asgns, so it is destroyed after the assignments that were constructed with a
  // pointer to it.
  std::unique_ptr<VYR_ASGN_INFO_MGR> m_records{new VYR_ASGN_INFO_MGR()};
  std::vector<std::unique_ptr<VYR_ASSIGNMENT>> m_asgns;
  VYR_INSTANCE_NAME* m_ap = nullptr;
  VYR_INSTANCE_NAME* m_tree_root = nullptr;
};

}  // namespace

TEST_F(SearchEngine, OptionsWordAgainstFlagsKindAndLocation) {
  // The rows with 0x208603C use kBase plus the single bit 0x2000000. That word passes a name whose
  // only flag is USER; adding PRE or BURIED, or making it a macrofunction, turns it away. 0x8643C
  // is kBase plus 0x400 and does not accept such a name.
  const uint32_t PRE = F::PRE_SYNTHESIS, USER = F::USER_ENTERED;
  // A name passes only if the word accepts its kind, stage, origin and location together, so a
  // failing row usually spoils just one of them. Kinds do not overlap: REG with INPUT is refused
  // by REGISTERS and by INPUT_PINS and passes only with REGISTERED_INPUTS. For location, a word
  // with WITH_LOCATION but not WITHOUT_LOCATION refuses an unlocated comb name and accepts the
  // same name once located.
  struct ROW {
    const char* what;
    uint32_t options;
    uint32_t flags;
    bool macro;
    bool located;
    bool passes;
  } const rows[] = {
      {"all: a register", kAll, F::REG | PRE | USER, false, false, true},
      {"base alone: no node kind", kBase, F::REG | PRE | USER, false, false, false},
      {"flag word 0", kAll, 0, false, false, false},
      {"neither location bit", kAll & ~(E::WITH_LOCATION | E::WITHOUT_LOCATION),
       F::COMB | PRE | USER, false, false, false},
      {"with location only, none", (kBase & ~E::WITHOUT_LOCATION) | E::COMBINATIONAL,
       F::COMB | PRE | USER, false, false, false},
      {"with location only, located", (kBase & ~E::WITHOUT_LOCATION) | E::COMBINATIONAL,
       F::COMB | PRE | USER, false, true, true},
      {"without location only, located", (kBase & ~E::WITH_LOCATION) | E::COMBINATIONAL,
       F::COMB | PRE | USER, false, true, false},
      {"register bit: plain register", kBase | E::REGISTERS, F::REG | PRE | USER, false, false,
       true},
      {"register bit: registered input", kBase | E::REGISTERS, F::REG | F::INPUT | PRE | USER,
       false, false, false},
      {"input bit: registered input", kBase | E::INPUT_PINS, F::REG | F::INPUT | PRE | USER, false,
       false, false},
      {"registered-input bit", kBase | E::REGISTERED_INPUTS, F::REG | F::INPUT | PRE | USER, false,
       false, true},
      {"registered-output bit", kBase | E::REGISTERED_OUTPUTS, F::REG | F::OUTPUT | PRE | USER,
       false, false, true},
      {"input bit: input pin", kBase | E::INPUT_PINS, F::INPUT | PRE | USER, false, false, true},
      {"output bit: input pin", kBase | E::OUTPUT_PINS, F::INPUT | PRE | USER, false, false, false},
      {"bidir mask", kBase | E::BIDIRS, F::BIDIR | PRE | USER, false, false, true},
      {"memory, second bit", kBase | E::MEMORIES_2, F::MEMORY | PRE | USER, false, false, true},
      {"machine mask", kBase | E::MACHINES, F::MACHINE | PRE | USER, false, false, true},
      {"hierarchy: macrofunction", kBase | E::HIERARCHY, PRE | USER, true, false, true},
      {"hierarchy: not a macrofunction", kBase | E::HIERARCHY, PRE | USER, false, false, false},
      {"no stage the word asks for", (kBase & ~E::PRE_SYNTHESIS_STAGE) | E::COMBINATIONAL,
       F::COMB | PRE | USER, false, false, false},
      {"post-synthesis stage", kBase | E::COMBINATIONAL, F::COMB | F::POST_SYNTHESIS | USER, false,
       false, true},
      {"no origin the word asks for", (kBase & ~E::USER_ORIGIN) | E::COMBINATIONAL,
       F::COMB | PRE | USER, false, false, false},
      {"compiler-generated origin", (kBase & ~E::USER_ORIGIN) | E::COMBINATIONAL,
       F::COMB | PRE | F::COMPILER_GENERATED, false, false, true},
      {"source bit alone",
       E::WITH_LOCATION | E::WITHOUT_LOCATION | E::PRE_SYNTHESIS_STAGE | E::COMBINATIONAL |
           E::SOURCE_ORIGIN,
       F::COMB | PRE | F::FROM_SOURCE, false, false, true},
      {"source bit: discovered only",
       E::WITH_LOCATION | E::WITHOUT_LOCATION | E::PRE_SYNTHESIS_STAGE | E::COMBINATIONAL |
           E::SOURCE_ORIGIN,
       F::COMB | PRE | F::COMPILER_DISCOVERED, false, false, false},
      {"ip-cloaked dropped", kAll | E::DROP_IP_CLOAKED, F::COMB | PRE | USER | F::IP_CLOAKED, false,
       false, false},
      {"ip-cloaked kept", kAll, F::COMB | PRE | USER | F::IP_CLOAKED, false, false, true},
      {"group dropped without bit 15", kAll & ~E::KEEP_GROUPS, F::COMB | PRE | USER | F::GROUP,
       false, false, false},
      {"tappable only: not tappable", kAll | E::TAPPABLE_ONLY, F::COMB | PRE | USER, false, false,
       false},
      {"tappable only: tappable", kAll | E::TAPPABLE_ONLY, F::COMB | PRE | USER | F::WUX_TAPPABLE,
       false, false, true},
      {"settings-file: user name of no kind", 0x208603C, USER, false, false, true},
      {"settings-file: a buried user name", 0x208603C, USER | F::BURIED, false, false, false},
      {"settings-file: a macrofunction", 0x208603C, USER, true, false, false},
      {"settings-file: user name with a stage", 0x208603C, USER | PRE, false, false, false},
      {"all: user name of no kind", kAll, USER, false, false, true},
      {"comb word: user name of no kind", 0x8643C, USER, false, false, false},
  };
  int n = 0;
  for (const ROW& row : rows) {
    // Each row gets its own name, r0, r1 and so on, so a location or flag word from one row cannot
    // reach the next.
    VYR_INSTANCE_NAME* under_test = name(m_ap, "r" + std::to_string(n++), row.flags, row.macro);
    if (row.located) locate(under_test);
    // The engine only carries the options word here. The filter is called directly, so neither
    // walk order nor pattern plays a part.
    VYR_SEARCH_ENGINE engine(m_ap, "", "", row.options, false);
    EXPECT_EQ(row.passes, engine.name_passes_filters(under_test)) << row.what;
  }
  VYR_SEARCH_ENGINE engine(m_ap, "", "", kAll, false);
  // A null name is refused even by the widest word, not dereferenced.
  EXPECT_FALSE(engine.name_passes_filters(nullptr));
}

TEST_F(SearchEngine, GroupsAndTheirMembers) {
  const uint32_t kind = F::COMB | F::PRE_SYNTHESIS | F::USER_ENTERED;
  // KEEP_GROUPS is included so that the group is judged by location; without that bit it would be
  // dropped before its members mattered.
  const uint32_t located_only = (kBase & ~E::WITHOUT_LOCATION) | E::COMBINATIONAL | E::KEEP_GROUPS;
  VYR_GROUP_INSTANCE_SCHEMA* bus = group_schema("d", 1);
  VYR_INSTANCE_NAME* group = make(INAME_GROUP, m_ap, bus, F::GROUP | kind);
  ASSERT_NE(nullptr, group);
  VYR_INSTANCE_NAME* m0 = group->create_member(0, VYR_INSTANCE_NAME_FLAG(kind));
  VYR_INSTANCE_NAME* m1 = group->create_member(1, VYR_INSTANCE_NAME_FLAG(kind));
  ASSERT_NE(nullptr, m0);
  ASSERT_NE(nullptr, m1);
  // Leaves both members with exactly the same kind, stage and origin, so only location tells them
  // apart.
  m0->get_flag().m_flag = m1->get_flag().m_flag = kind;
  ASSERT_EQ(group, m0->get_m_group());
  // The group never gets a location of its own. Its answer comes from its members: with only d[0]
  // located it fails, and once d[1] is located too it passes.
  locate(m0);
  {
    VYR_SEARCH_ENGINE engine(m_ap, "", "", located_only, false);
    EXPECT_FALSE(engine.name_passes_filters(group)) << "one member without a location";
  }
  locate(m1);
  VYR_SEARCH_ENGINE engine(m_ap, "", "", located_only, false);
  EXPECT_TRUE(engine.name_passes_filters(group)) << "every member located";
  // A member is judged by its own location, independent of its siblings.
  EXPECT_TRUE(engine.name_passes_filters(m0));
  // A group has no children of its own: the walks pass over it.
  EXPECT_EQ((std::vector<std::string>{"ent:d", "ent:d[0]", "ent:d[1]"}),
            walk(m_ap, "", "", kAll, true));
  EXPECT_TRUE(walk(m_ap, "d", "", kAll, false).empty());
  // The bit drops names that belong to a group, not the group name itself, so d stays while d[0]
  // goes.
  VYR_SEARCH_ENGINE no_members(m_ap, "", "", kAll | E::DROP_GROUP_MEMBERS, false);
  EXPECT_FALSE(no_members.name_passes_filters(m0));
  EXPECT_TRUE(no_members.name_passes_filters(group));
}

TEST_F(SearchEngine, DebugHubIsHiddenForTappableWalks) {
  const uint32_t tap = F::COMB | F::PRE_SYNTHESIS | F::USER_ENTERED | F::WUX_TAPPABLE;
  // Every name in this test carries WUX_TAPPABLE, so one missing from a walk was hidden by the hub
  // rule and not by the tappable filter.
  const uint32_t word = kAll | E::TAPPABLE_ONLY;
  // The mixed capitals matter: the entity name must be recognised as a hub whatever its letter
  // case.
  VYR_INSTANCE_NAME* hub = child(m_tree_root, "hub", "Wux_HuB");
  hub->get_flag().m_flag = tap;
  name(hub, "probe", tap);
  VYR_INSTANCE_NAME* watch = child(m_tree_root, "watch", "WUX_PROBEWATCH");
  watch->get_flag().m_flag = tap;
  name(watch, "w", tap);
  VYR_INSTANCE_NAME* user = name(m_top, "u", tap);
  name(user, "leaf", tap);

  // From the root the walk yields the hubs but does not enter them.
  std::vector<std::string> from_root = walk(m_tree_root, "", "", word, true);
  // Paths from the tree root show the top-level entities.
  EXPECT_EQ((std::vector<std::string>{"Wux_HuB:hub", "WUX_PROBEWATCH:watch", "ent:p|u",
                                      "ent:p|u|leaf"}),
            from_root);
  // A start inside a hub yields nothing; inside an ordinary instance nothing is skipped.
  EXPECT_TRUE(walk(m_tree_root, "hub", "", word, true).empty());
  // The other hub entity, and the non-recursive walk: a start inside a hub is empty for both kinds
  // of walk.
  EXPECT_TRUE(walk(m_tree_root, "watch", "", word, false).empty());
  EXPECT_EQ((std::vector<std::string>{"u", "u|leaf"}), walk(m_tree_root, "p", "", word, true));
  // The children walk of the root still visits the hubs.
  std::vector<std::string> children = walk(m_tree_root, "", "", word, false);
  // Counts one path instead of comparing the list, so it only demands that the hub is visited
  // exactly once.
  EXPECT_EQ(1, std::count(children.begin(), children.end(), "Wux_HuB:hub"));
  // Without the tappable bit nothing is hidden.
  std::vector<std::string> plain = walk(m_tree_root, "hub", "", kAll, true);
  // A recursive walk also offers its start, whose relative path is empty. Walks from the roots do
  // not show it because the roots fail the filter.
  EXPECT_EQ((std::vector<std::string>{"", "probe"}), plain);
}

TEST_F(SearchEngine, PatternsMatchWholePathsRelativeToTheStart) {
  const uint32_t f = F::COMB | F::PRE_SYNTHESIS | F::USER_ENTERED;
  VYR_INSTANCE_NAME* a = name(m_ap, "a", f);
  name(a, "b", f);
  name(a, "bc", f);
  name(m_ap, "x", f);
  // The pattern is a regular expression and '|' also separates levels, so the separator has to be
  // escaped; a bare a|b would mean a or b. The expected order is level by level: a and x come
  // before a|b. With start a and pattern b, the candidates are b and bc, and only b is covered
  // completely.
  struct ROW {
    const char* hpath;
    const char* pattern;
    bool recursive;
    std::vector<std::string> yields;
  } const rows[] = {
      {"", "", true, {"a", "x", "a|b", "a|bc"}},
      {"", "", false, {"a", "x"}},
      {"", ".*", true, {"a", "x", "a|b", "a|bc"}},
      {"", "a\\|b", true, {"a|b"}},  // not a|bc: the match must cover the path
      {"", "a", true, {"a"}},
      {"a", "b", true, {"b"}},  // relative to the start
      {"a", "a\\|b", true, {}},
      {"a", "", false, {"b", "bc"}},
      {"nowhere", "", true, {}},  // a start that names nothing: not the root's walk
      {"a|nowhere", ".*", false, {}},
  };
  for (const ROW& row : rows) {
    EXPECT_EQ(row.yields, walk(m_ap, row.hpath, row.pattern, kAll, row.recursive))
        << "'" << row.hpath << "' '" << row.pattern << "' " << row.recursive;
  }
}

TEST_F(SearchEngine, StartThatNamesNothingIsTracedAndStaysAtTheRoot) {
  // Capturing begins before the engine exists, so a warning from the constructor is caught as
  // well.
  VYR_DEBUG_CAPTURE capture;
  VYR_SEARCH_ENGINE engine(m_ap, "no|such", "", kAll, true);
  // The start falls back to the given root although the walk is empty, so get_start_iname alone
  // cannot tell a caller that the path was not found.
  EXPECT_EQ(m_ap, engine.get_start_iname());
  EXPECT_EQ(nullptr, engine.find_next());
  // Must be an ASSERT, because the next check indexes the first line. The address in it is masked
  // since it differs from run to run.
  ASSERT_EQ(1u, capture.lines().size());
  EXPECT_EQ("Warning: hpath can't be found under the tree: no|such <addr>",
            vyr_mask_addresses(capture.lines()[0]));
}
