// The single-option lookup: the three resolutions, the parent's cache and marking.
#include "resolution_fixture.h"

namespace {

// As in the multi-valued tests, each constant stands for one way of resolving; the last has none
// and must be refused.
const int kRelative = kIntVar;        // fanout_cap
const int kAbsolute = kEnumVar;       // opt_effort
const int kPlacement = kLocationVar;  // pin_site
const int kNoResolution = 50;         // hdl_source_vhdl

}  // namespace

// A low-priority own option gives way only to a schema option that is neither low-priority nor a
// default value. The last case shows that an unflagged own option wins without such a comparison.
TEST_F(ResolutionTest, RelativeLowPriorityOwnOptionAgainstTheLocalChain) {
  // own flags, schema flags, the winner: 'o' own, 's' schema.
  struct CASE {
    int own_flag;
    int schema_flag;
    char winner;
  } const cases[] = {
      {kLowPriority, 0, 's'},
      {kLowPriority, kDefaultValue, 'o'},
      {kLowPriority, kLowPriority, 'o'},
      {0, 0, 'o'},
  };
  for (const CASE& c : cases) {
    // New targets for each case, so no option or flag of an earlier row has a say.
    RES_TARGET* t = target();
    RES_TARGET* schema = target();
    t->local = schema;
    VYR_OPTION* own = option(t, kRelative);
    VYR_OPTION* on_schema = option(schema, kRelative);
    if (c.own_flag) flag(own, c.own_flag);
    if (c.schema_flag) flag(on_schema, c.schema_flag);
    EXPECT_EQ(c.winner == 'o' ? own : on_schema, VYR_OPTION::get_option(t, var(kRelative)))
        << c.own_flag << " " << c.schema_flag;
  }
}

// Starts with an option at the weakest place and adds one nearer place at a time; each new option
// must take over at once. The order is root, parent, component, schema, wildcard, own. The chain
// is built without the cache argument, so an earlier answer cannot hide a later option.
TEST_F(ResolutionTest, RelativeOrderOwnWildcardLocalChainParentsDefault) {
  auto levels = chain(3);
  RES_TARGET* child = levels[2];
  NEIGHBOURS n = neighbours(child);
  RES_TARGET* wildcard = n.wildcard;
  RES_TARGET* schema = n.schema;
  RES_TARGET* component = n.component;
  VYR_OPTION* at_root = option(levels[0], kRelative);
  EXPECT_EQ(at_root, VYR_OPTION::get_option(child, var(kRelative)));
  VYR_OPTION* at_parent = option(levels[1], kRelative);
  EXPECT_EQ(at_parent, VYR_OPTION::get_option(child, var(kRelative)));
  VYR_OPTION* at_component = option(component, kRelative);
  EXPECT_EQ(at_component, VYR_OPTION::get_option(child, var(kRelative)));
  VYR_OPTION* at_schema = option(schema, kRelative);
  EXPECT_EQ(at_schema, VYR_OPTION::get_option(child, var(kRelative)));
  VYR_OPTION* at_wildcard = option(wildcard, kRelative);
  EXPECT_EQ(at_wildcard, VYR_OPTION::get_option(child, var(kRelative)));
  VYR_OPTION* own = option(child, kRelative);
  EXPECT_EQ(own, VYR_OPTION::get_option(child, var(kRelative)));
}

// Low priority counts only against the local chain. Against parents the own option wins whatever
// its flag, unlike in the placement lookup below.
TEST_F(ResolutionTest, RelativeOwnLowPriorityBeatsAnAncestorsNormalOption) {
  auto levels = chain(3);
  option(levels[1], kRelative);
  VYR_OPTION* own = option(levels[2], kRelative);
  flag(own, kLowPriority);
  EXPECT_EQ(own, VYR_OPTION::get_option(levels[2], var(kRelative)));
}

// Counts lookups to show that a sibling is served from the shared parent's cache without the
// parent or the root being searched again.
TEST_F(ResolutionTest, ParentCacheServesSiblingsAndACachedMissSkipsTheDefault) {
  auto levels = chain(3, true);
  RES_TARGET* sibling = target();
  sibling->parent = levels[1];
  // The default target holds a matching option, so a null result further down can only mean that
  // it was not asked.
  sibling->deflt = levels[0];
  VYR_OPTION* at_root = option(levels[0], kRelative);
  EXPECT_EQ(at_root, VYR_OPTION::get_option(levels[2], var(kRelative)));
  EXPECT_EQ(at_root, levels[1]->cache.at(kRelative));
  // Both counters are read after the first lookup has filled the cache; from here on they must
  // stand still.
  int root_lookups = levels[0]->single_lookups;
  int parent_lookups = levels[1]->single_lookups;
  EXPECT_EQ(at_root, VYR_OPTION::get_option(sibling, var(kRelative)));
  EXPECT_EQ(root_lookups, levels[0]->single_lookups);
  EXPECT_EQ(parent_lookups, levels[1]->single_lookups);

  // A cached miss on the parent: none, and the default target is not asked.
  levels[1]->cache[kRelative] = nullptr;
  // A null entry counts as an answer. A caller who wants a new search has to remove the entry, not
  // set it to null.
  EXPECT_EQ(nullptr, VYR_OPTION::get_option(sibling, var(kRelative)));
  EXPECT_EQ(root_lookups, levels[0]->single_lookups);
}

// The default belongs to levels[2] alone, but its option ends up in the cache of levels[1],
// because a parent stores the outcome of its child's whole step.
TEST_F(ResolutionTest, RelativeFallsBackToTheDefaultTargetAndRecordsIt) {
  auto levels = chain(3, true);
  RES_TARGET* defaults = target();
  levels[2]->deflt = defaults;
  VYR_OPTION* d = option(defaults, kRelative);
  EXPECT_EQ(d, VYR_OPTION::get_option(levels[2], var(kRelative)));
  // Each parent records what its child's step found, a miss included.
  EXPECT_EQ(d, levels[1]->cache.at(kRelative));
  // at() throws when there is no entry, so this proves that a miss was stored and not merely that
  // nothing is there.
  EXPECT_EQ(nullptr, levels[0]->cache.at(kRelative));
  // levels[1] asks its own parent, levels[0], and meets the stored miss; the entry in its own
  // cache serves its children only.
  EXPECT_EQ(nullptr, VYR_OPTION::get_option(levels[1], var(kRelative)));
}

// Options on the parent and on the schema are in place from the start and must stay invisible to
// the absolute lookup.
TEST_F(ResolutionTest, AbsoluteTakesOwnThenWildcardOnly) {
  auto levels = chain(2);
  RES_TARGET* t = levels[1];
  RES_TARGET* wildcard = target();
  RES_TARGET* schema = target();
  t->local = schema;
  option(levels[0], kAbsolute);
  option(schema, kAbsolute);
  EXPECT_EQ(nullptr, VYR_OPTION::get_option(t, var(kAbsolute)));
  t->wildcards.push_back(wildcard);
  VYR_OPTION* w = option(wildcard, kAbsolute);
  EXPECT_EQ(w, VYR_OPTION::get_option(t, var(kAbsolute)));
  VYR_OPTION* own = option(t, kAbsolute);
  // Low priority has no effect here: the own option still beats the wildcard, where a placement
  // lookup would turn to the wildcard.
  flag(own, kLowPriority);
  EXPECT_EQ(own, VYR_OPTION::get_option(t, var(kAbsolute)));
}

// A low-priority option is only a fallback in the placement lookup. The climb goes on past it and
// returns it just when nothing better turns up. The option on the schema is ignored throughout.
TEST_F(ResolutionTest, PlacementSkipsLowPriorityParentForTheGrandparent) {
  auto levels = chain(3);
  RES_TARGET* schema = target();
  levels[2]->local = schema;
  option(schema, kPlacement);
  VYR_OPTION* at_parent = option(levels[1], kPlacement);
  flag(at_parent, kLowPriority);
  // The parent's option is the only candidate so far, so the fallback is returned. Called directly
  // with false, the function leaves it unmarked, which the check on at_parent below relies on.
  EXPECT_EQ(at_parent, VYR_OPTION::generic_placement_resolution(levels[2], var(kPlacement), false));
  VYR_OPTION* at_grandparent = option(levels[0], kPlacement);
  EXPECT_FALSE(found(at_grandparent));
  // With a normal option on the grandparent, the farther one now beats the nearer low-priority
  // one.
  EXPECT_EQ(at_grandparent, VYR_OPTION::get_option(levels[2], var(kPlacement)));
  EXPECT_TRUE(found(at_grandparent));
  EXPECT_FALSE(found(at_parent));
  // A low-priority own option loses to the wildcard, whatever the wildcard's flags.
  VYR_OPTION* own = option(levels[2], kPlacement);
  flag(own, kLowPriority);
  RES_TARGET* wildcard = target();
  levels[2]->wildcards.push_back(wildcard);
  VYR_OPTION* w = option(wildcard, kPlacement);
  // Both sides are low-priority now, so the wildcard's win cannot come from a better flag.
  flag(w, kLowPriority);
  EXPECT_EQ(w, VYR_OPTION::get_option(levels[2], var(kPlacement)));
}

// Callers who want to look without leaving a mark can do so through get_option for relative
// variables; for placement variables the false argument has no effect there.
TEST_F(ResolutionTest, MarkSwitchHoldsForRelativeNotForPlacement) {
  RES_TARGET* t = target();
  VYR_OPTION* rel = option(t, kRelative);
  VYR_OPTION* place = option(t, kPlacement);
  EXPECT_EQ(rel, VYR_OPTION::get_option(t, var(kRelative), false));
  EXPECT_FALSE(found(rel));
  EXPECT_EQ(place, VYR_OPTION::get_option(t, var(kPlacement), false));
  EXPECT_TRUE(found(place));
  EXPECT_EQ(rel, VYR_OPTION::get_option(t, var(kRelative)));
  EXPECT_TRUE(found(rel));
}

// Looks at the target itself and nowhere else, so the parent's option gives null. Of two equal
// options the one inserted first is returned.
TEST_F(ResolutionTest, OnTargetTakesTheFirstOwnOptionWithoutMarking) {
  auto levels = chain(2);
  option(levels[0], kRelative);
  EXPECT_EQ(nullptr, VYR_OPTION::get_option_on_target(levels[1], var(kRelative)));
  VYR_OPTION* first = option(levels[1], kRelative, nullptr, "1");
  option(levels[1], kRelative, nullptr, "2");
  EXPECT_EQ(first, VYR_OPTION::get_option_on_target(levels[1], var(kRelative)));
  EXPECT_FALSE(found(first));
}

// The single and the multi-valued entry point both check the resolution type, so neither may be
// called with such a variable.
TEST_F(ResolutionTest, VariableWithoutResolutionIsAnInternalError) {
  RES_TARGET* t = target();
  EXPECT_INTERNAL_ERROR(VYR_OPTION::get_option(t, var(kNoResolution)),
                        "res_type != MRV_RESOLUTION_NONE");
  VYR_OPTION_LIST list;
  EXPECT_INTERNAL_ERROR(VYR_OPTION::get_multi_options(t, var(kNoResolution), &list, 6),
                        "res_type != MRV_RESOLUTION_NONE");
}
