// The multi-valued lookup: collection order, the list cache, duplicates, append and counts.
#include "resolution_fixture.h"

namespace {

// The three constants pick one variable for each way of resolving, which decides the places that a
// lookup visits.
const int kRelative = kIntVar;        // fanout_cap
const int kAbsolute = kEnumVar;       // opt_effort
const int kPlacement = kLocationVar;  // pin_site
// The flag sets build on each other: 6 is the base, 14 is 6 + 8 and adds append, 22 is 6 + 16 and
// adds keeping duplicates.
const VYR_PROCESSING_FLAGS kDefaultAndParents = 6;
const VYR_PROCESSING_FLAGS kAppend = 14;
const VYR_PROCESSING_FLAGS kKeepDuplicates = 22;
const MRV_ARGUMENT_TYPE_ENUM kArg4 = static_cast<MRV_ARGUMENT_TYPE_ENUM>(4);
const MRV_ARGUMENT_TYPE_ENUM kArg5 = static_cast<MRV_ARGUMENT_TYPE_ENUM>(5);

}  // namespace

// Fills every place a relative lookup visits and checks the nearest-first order. The options are
// created from the farthest place to the nearest, so the expected order cannot come from creation
// order. All six sit on different targets, so duplicate removal takes none of them away.
TEST_F(ResolutionTest, RelativeCollectionOrderAndBothSingleValuedLevelsStay) {
  auto levels = chain(3);
  RES_TARGET* child = levels[2];
  NEIGHBOURS n = neighbours(child);
  RES_TARGET* wildcard = n.wildcard;
  RES_TARGET* schema = n.schema;
  RES_TARGET* component = n.component;
  RES_TARGET* defaults = target();
  child->deflt = defaults;
  VYR_OPTION* at_default = option(defaults, kRelative);
  VYR_OPTION* at_parent = option(levels[1], kRelative);
  VYR_OPTION* at_component = option(component, kRelative);
  VYR_OPTION* at_schema = option(schema, kRelative);
  VYR_OPTION* at_wildcard = option(wildcard, kRelative);
  VYR_OPTION* own = option(child, kRelative);
  VYR_OPTION_LIST list;
  EXPECT_EQ(6u, VYR_OPTION::get_multi_options(child, var(kRelative), &list, kDefaultAndParents));
  EXPECT_EQ((VYR_OPTION_LIST{own, at_wildcard, at_schema, at_component, at_parent, at_default}),
            list);
  // Without the flags only the target, its wildcards and its local chain count.
  EXPECT_EQ(4u, VYR_OPTION::get_multi_options(child, var(kRelative), &list, 0));
}

// Guards against gathering the root once as a parent and again as the default of each level on the
// way up.
TEST_F(ResolutionTest, RootOptionIsCollectedOnceThroughEveryLevelsDefault) {
  // Every level's default target is the root, which is also the top parent.
  auto levels = chain(5);
  VYR_OPTION* at_root = option(levels[0], kRelative);
  VYR_OPTION* at_middle = option(levels[2], kRelative);
  // With kKeepDuplicates nothing is filtered afterwards, so a count of 2 there shows that the walk
  // itself takes the root's option only once.
  for (VYR_PROCESSING_FLAGS flags : {kDefaultAndParents, kKeepDuplicates}) {
    VYR_OPTION_LIST list;
    EXPECT_EQ(2u, VYR_OPTION::get_multi_options(levels[4], var(kRelative), &list, flags));
    EXPECT_EQ((VYR_OPTION_LIST{at_middle, at_root}), list);
  }
}

// Two options are duplicates when variable, source, target and the set of present arguments agree;
// the values play no part. Here a and b both carry only kArg4, with "x" and "y", so b goes, and
// five options become four.
TEST_F(ResolutionTest, DuplicatesOfOneSourceAndTargetByArgumentPresence) {
  // Assignments without a section: single-valued, so duplicates are removed.
  RES_TARGET* t = target();
  RES_TARGET* source = target();
  VYR_OPTION* a = option(t, kRelative, nullptr, "1");
  VYR_OPTION* b = option(t, kRelative, nullptr, "2");
  a->get_assignment()->add_argument(kArg4, "x");
  b->get_assignment()->add_argument(kArg4, "y");
  // No argument at all differs from having kArg4, so this one stays beside a.
  VYR_OPTION* no_arg = option(t, kRelative, nullptr, "3");
  // Has kArg4 like a but kArg5 as well, which is enough to keep it apart.
  VYR_OPTION* arg5 = option(t, kRelative, nullptr, "4");
  arg5->get_assignment()->add_argument(kArg4, "z");
  arg5->get_assignment()->add_argument(kArg5, "w");
  // Differs from no_arg only by its source, which also keeps it in the list.
  VYR_OPTION* sourced = option(t, kRelative, nullptr, "5", source);
  VYR_OPTION_LIST list;
  EXPECT_EQ(4u, VYR_OPTION::get_multi_options(t, var(kRelative), &list, kDefaultAndParents));
  // Equal options keep their order of insertion: a stays, b is its duplicate.
  EXPECT_EQ((VYR_OPTION_LIST{a, no_arg, arg5, sourced}), list);
  EXPECT_EQ(5u, VYR_OPTION::get_multi_options(t, var(kRelative), &list, kKeepDuplicates));
}

// The return value counts what this call added, not the length of the list: one entry before, one
// added, two in the list, 1 returned.
TEST_F(ResolutionTest, AppendKeepsOldEntriesInFrontMarksThemAndCountsOnlyNewOnes) {
  RES_TARGET* t = target();
  RES_TARGET* other = target();
  VYR_OPTION* old_one = option(other, kRelative);
  VYR_OPTION* own = option(t, kRelative);
  VYR_OPTION_LIST list{old_one};
  EXPECT_EQ(1u, VYR_OPTION::get_multi_options(t, var(kRelative), &list, kAppend));
  EXPECT_EQ((VYR_OPTION_LIST{old_one, own}), list);
  EXPECT_TRUE(found(old_one));
  EXPECT_TRUE(found(own));
  // Without append the list is replaced; with the mark switch off nothing is marked.
  VYR_OPTION* fresh = option(other, kAbsolute);
  // Flags of 0 lack append, so the two entries left from the call above are dropped before fresh
  // goes in.
  EXPECT_EQ(1u, VYR_OPTION::get_multi_options(other, var(kAbsolute), &list, 0, false));
  EXPECT_EQ((VYR_OPTION_LIST{fresh}), list);
  EXPECT_FALSE(found(fresh));
}

// A filled list cache is returned as it stands, so the flags of the first call decide what later
// callers see.
TEST_F(ResolutionTest, ListCacheAnswersLaterCallsWhateverTheirFlags) {
  auto levels = chain(2, true);
  VYR_OPTION* at_root = option(levels[0], kRelative);
  VYR_OPTION* own = option(levels[1], kRelative);
  VYR_OPTION_LIST list;
  EXPECT_EQ(2u, VYR_OPTION::get_multi_options(levels[1], var(kRelative), &list, 6));
  // The parent's list was filled on the way.
  EXPECT_EQ((VYR_OPTION_LIST{at_root}), levels[0]->lists.at(kRelative));
  // Taken after the first call; an unchanged counter later proves that the target's own options
  // were not searched again.
  int lookups = levels[1]->list_lookups;
  // Flags of 0 would leave the parent's option out of a new collection and give 1; the answer of 2
  // comes from the cached list.
  EXPECT_EQ(2u, VYR_OPTION::get_multi_options(levels[1], var(kRelative), &list, 0));
  EXPECT_EQ((VYR_OPTION_LIST{own, at_root}), list);
  EXPECT_EQ(lookups, levels[1]->list_lookups);
}

// The absolute lookup never climbs, even with the parent flag given: the root's option is missing
// from the result. The placement lookup stops at its first hit and so returns one entry at most.
TEST_F(ResolutionTest, AbsoluteCollectsOwnAndWildcardsPlacementAtMostOne) {
  auto levels = chain(2);
  RES_TARGET* t = levels[1];
  RES_TARGET* w1 = target();
  RES_TARGET* w2 = target();
  t->wildcards = {w1, w2};
  option(levels[0], kAbsolute);
  VYR_OPTION* own = option(t, kAbsolute);
  // Created before o1 on purpose: the result must follow the order of the wildcards vector, w1
  // then w2.
  VYR_OPTION* o2 = option(w2, kAbsolute);
  VYR_OPTION* o1 = option(w1, kAbsolute);
  VYR_OPTION_LIST list;
  EXPECT_EQ(3u, VYR_OPTION::get_multi_options(t, var(kAbsolute), &list, kDefaultAndParents));
  EXPECT_EQ((VYR_OPTION_LIST{own, o1, o2}), list);

  option(levels[0], kPlacement);
  VYR_OPTION* place = option(t, kPlacement);
  option(w1, kPlacement);
  // Root, target and wildcard all hold a placement option, yet only the target's own one is
  // returned.
  EXPECT_EQ(1u, VYR_OPTION::get_multi_options(t, var(kPlacement), &list, kDefaultAndParents));
  EXPECT_EQ((VYR_OPTION_LIST{place}), list);
}

// The relative and the absolute lookup each report a null target with a message of their own, so
// both are checked.
TEST_F(ResolutionTest, MultiLookupRefusesMissingTargetOrList) {
  VYR_OPTION_LIST list;
  EXPECT_INTERNAL_ERROR(VYR_OPTION::get_multi_options(target(), var(kRelative), nullptr, 6),
                        "results");
  EXPECT_INTERNAL_ERROR(VYR_OPTION::get_multi_options(nullptr, var(kRelative), &list, 6),
                        "A caller passed in a null target pointer for multi rel option lookup.");
  EXPECT_INTERNAL_ERROR(VYR_OPTION::get_multi_options(nullptr, var(kAbsolute), &list, 6),
                        "A caller passed in a null target pointer for multi abs option lookup.");
}
