// Option targets: the compare hash and order, lookups at both list sizes, moving,
// duplicating, destroying and cloning options.
#include <sstream>

#include "options_fixture.h"

namespace {

// A second implementation of the compare hash, used to check the library for names too long to
// work out by hand. Each byte does h = h * 17 + v, starting from type + 1, so the empty name gives
// type + 1.
int32_t hash_of(const std::string& name, int type) {
  // Unsigned, because long names overflow 32 bits; unsigned arithmetic wraps, where signed
  // overflow would be undefined.
  uint32_t h = static_cast<uint32_t>(type) + 1;
  for (unsigned char c : name) {
    // Only A to Z are folded, 'A' as 65 + 32 = 97. Other bytes count as signed, so 0xC3 gives 195
    // - 256 = -61, also where plain char is unsigned.
    int32_t v = (c >= 'A' && c <= 'Z') ? c + 32 : static_cast<signed char>(c);
    h = h * 17u + static_cast<uint32_t>(v);
  }
  return static_cast<int32_t>(h);
}

// The option and the search probe must hash alike, or a search in the sorted list would miss
// options that are there.
TEST(OptionHash, TypeAndFoldedSignedBytes) {
  struct CASE {
    int type;
    const char* name;
    int32_t expected;
  } cases[] = {
      {kIntVar, "whatever", kIntVar + 1},  // name ignored for a plain variable
      {kParam, nullptr, kParam + 1},
      {kParam, "", kParam + 1},
      {kParam, "Ab", ((kParam + 1) * 17 + 'a') * 17 + 'b'},
      {kParam, "ab", ((kParam + 1) * 17 + 'a') * 17 + 'b'},
      {kParam, "\xC3", (kParam + 1) * 17 - 61},  // 0xC3 counts as -61
      {427, "a_long_parameter_name_that_wraps", hash_of("a_long_parameter_name_that_wraps", 427)},
  };
  for (const CASE& c : cases) {
    EXPECT_EQ(VYR_OPTION::calculate_hash_value_for_compare(var(c.type), c.name), c.expected)
        << c.type << " " << (c.name ? c.name : "(null)");
  }
  // The probe hashes the same way, with names beyond the inline buffer too.
  std::string long_name(2000, 'Q');
  // Names of 2000 bytes must come back unchanged; get_parameter_str_for_compare returns them in
  // their original case.
  VYR_SEARCH_OPTION probe(var(kParam), long_name.c_str(), long_name.size());
  EXPECT_EQ(probe.get_hash_value(), hash_of(long_name, kParam));
  EXPECT_EQ(std::string(probe.get_parameter_str_for_compare()), long_name);
  // For a plain variable the name is dropped, so the hash is 11 + 1 = 12, and asking such a probe
  // for its name is an internal error.
  VYR_SEARCH_OPTION plain(var(kIntVar), "x", 1);
  EXPECT_EQ(plain.get_hash_value(), kIntVar + 1);
  EXPECT_INTERNAL_ERROR(plain.get_parameter_str_for_compare(),
                        "VYR_ASSIGNMENT::type_is_parameter(m_type)");
}

// The list is sorted by hash first, then by parameter name in descending order without regard to
// case; what is still equal keeps its order of insertion.
TEST_F(OptionTest, OrderKeepsInsertionAmongEquivalentsAndSortsNamesDescending) {
  TEST_TARGET t;
  VYR_OPTION* i1 = option(&t, kIntVar);
  VYR_OPTION* b = option(&t, kBoolVar);
  VYR_OPTION* i2 = option(&t, kIntVar);
  // "ar" and "ba" share a hash; within it names sort descending.
  VYR_OPTION* ar = option(&t, kParam, "ar");
  // The collision worked out on the last two steps: 'a' * 17 + 'r' = 1649 + 114 = 1763 and 'b' *
  // 17 + 'a' = 1666 + 97 = 1763. Equal hashes leave the order to the names.
  VYR_OPTION* ba = option(&t, kParam, "BA");
  std::vector<VYR_OPTION*> expect{i1, i2, b, ba, ar};  // hashes 12, 22, then the parameters
  EXPECT_EQ(list(t), expect);
  // A sorted container needs an order in which equal elements are not less than each other in
  // either direction, nor an element less than itself.
  VYR_OPTION_LESS less;
  EXPECT_FALSE(less(i1, i2));
  EXPECT_FALSE(less(i2, i1));
  EXPECT_FALSE(less(i1, i1));
  EXPECT_TRUE(less(ba, ar));
  // Case does not matter: equivalent.
  VYR_OPTION* ar2 = option(&t, kParam, "AR");
  EXPECT_FALSE(less(ar, ar2));
  EXPECT_FALSE(less(ar2, ar));
  // An equal option goes behind those already there, so AR stands after ar at the very end.
  EXPECT_EQ(list(t).back(), ar2);
  EXPECT_INTERNAL_ERROR(less(nullptr, ar), "a != 0");
  EXPECT_INTERNAL_ERROR(less(ar, nullptr), "b != 0");
}

// A list of two is scanned and a list of three is searched by hash. Both must agree for ordinary
// calls; the two checks with a conditional result pin down where they differ.
TEST_F(OptionTest, LookupsAgreeBetweenScanAndSearch) {
  for (int extra = 0; extra < 2; ++extra) {
    SCOPED_TRACE(extra ? "three options (search)" : "two options (scan)");
    TEST_TARGET t;
    VYR_OPTION* i = option(&t, kIntVar);
    VYR_OPTION* p = option(&t, kParam, "Width");
    // The third option does nothing but push the list over the limit into the search.
    if (extra) option(&t, kBoolVar);
    EXPECT_EQ(t.find_single_option(var(kIntVar)), i);
    // An empty name on a plain variable counts as no name, at both sizes.
    EXPECT_EQ(t.find_single_option(var(kIntVar), ""), i);
    EXPECT_EQ(t.find_single_option(var(kParam), "wIDTH"), p);
    EXPECT_EQ(t.find_single_option(var(kParam), std::string("WIDTH")), p);
    EXPECT_EQ(t.find_single_option(var(kParam), "depth"), nullptr);
    EXPECT_EQ(t.find_single_option(var(kDoubleVar)), nullptr);
    // A name on a plain variable counts in the scan only.
    EXPECT_EQ(t.find_single_option(var(kIntVar), "x"), extra ? i : nullptr);
    // A parameter without a name: any name in the scan, only an empty name in the search.
    EXPECT_EQ(t.find_single_option(var(kParam)), extra ? nullptr : p);
    VYR_OPTION_LIST found;
    // Asked by type alone, find_option does not report a parameter that has a name, and the result
    // list stays untouched.
    EXPECT_FALSE(t.find_option(var(kParam), &found));
    EXPECT_TRUE(found.empty());
  }
}

// find_option returns every option of the type, with or without a source, while find_single_option
// passes over those with a source.
TEST_F(OptionTest, FindOptionAppendsTheWholeTypeAndSkipsPointToPointForSingles) {
  TEST_TARGET t, src;
  VYR_OPTION* p2p = option(&t, kIntVar, nullptr, "1", &src);
  VYR_OPTION* a = option(&t, kIntVar, nullptr, "2");
  VYR_OPTION* b = option(&t, kIntVar, nullptr, "3");
  option(&t, kBoolVar);
  // The null entry in front shows that results are appended and that the caller's content is kept.
  VYR_OPTION_LIST found{nullptr};
  EXPECT_TRUE(t.find_option(var(kIntVar), &found));
  EXPECT_EQ(found, (VYR_OPTION_LIST{nullptr, p2p, a, b}));
  // p2p comes first in the list and is still skipped, so the first option without a source is
  // returned.
  EXPECT_EQ(t.find_single_option(var(kIntVar)), a);
  EXPECT_EQ(source_list(src), std::vector<VYR_OPTION*>{p2p});
  // The source side is not searched: src takes part in p2p only as its source and so finds
  // nothing.
  EXPECT_EQ(src.find_single_option(var(kIntVar)), nullptr);
  EXPECT_FALSE(TEST_TARGET().find_option(var(kIntVar), &found));
}

// The vector has its own lookup by type with the same two paths, so it is checked with two and
// with three entries.
TEST_F(OptionTest, VecFindOptionByTypeAtBothSizes) {
  TEST_TARGET t;
  VYR_OPTION_VEC vec;
  VYR_OPTION* i = option(&t, kIntVar);
  VYR_OPTION* b = option(&t, kBoolVar);
  // Inserted in the wrong order on purpose; insert_option sorts, so i with hash 12 ends up in
  // front of b with hash 22.
  vec.insert_option(b);
  vec.insert_option(i);
  EXPECT_EQ(vec.find_option(var(kBoolVar)), b);
  vec.insert_option(option(&t, kDoubleVar));
  EXPECT_EQ(vec.find_option(var(kBoolVar)), b);
  EXPECT_EQ(vec.find_option(var(kIntVar)), i);
  EXPECT_EQ(vec.find_option(var(kStringVar)), nullptr);
  EXPECT_EQ(vec.body().front(), i);
}

// One option in both lists of the same target must be deleted once when the target goes. The inner
// block ends the target first, while the assignment lives on to report its count.
TEST_F(OptionTest, SelfSourcedOptionStandsInBothListsAndDiesOnce) {
  VYR_ASSIGNMENT* a = asgn(kIntVar);
  {
    TEST_TARGET t;
    VYR_OPTION* o = a->create_option(&t, &t);
    EXPECT_EQ(list(t), std::vector<VYR_OPTION*>{o});
    EXPECT_EQ(source_list(t), std::vector<VYR_OPTION*>{o});
    EXPECT_TRUE(t.is_target_of(a));
    EXPECT_TRUE(t.is_src_of(a));
    EXPECT_TRUE(t.is_src_dest_of(&t, a));
  }
  EXPECT_EQ(a->generated_option_count(), 0u);
}

// A dying target deletes the options it is an end of and must also take them out of the lists of
// the target at the other end, or keep would hold dangling pointers.
TEST_F(OptionTest, DestroyAllOptionsLeavesOtherTargetsConsistent) {
  TEST_TARGET keep;
  VYR_ASSIGNMENT* a = asgn(kIntVar);
  {
    TEST_TARGET t;
    // create_option takes the source first and the target second; the two calls cover both
    // directions.
    a->create_option(&keep, &t);  // t's target list, keep's source list
    a->create_option(&t, &keep);  // t's source list, keep's target list
    EXPECT_TRUE(keep.has_options());
    EXPECT_TRUE(keep.has_source_options());
  }
  EXPECT_FALSE(keep.has_options());
  EXPECT_FALSE(keep.has_source_options());
  EXPECT_EQ(a->generated_option_count(), 0u);
  // With nothing left, begin and end must still be equal, so loops over an emptied target run zero
  // times.
  EXPECT_EQ(keep.begin_option(), keep.end_option());
}

// Adopting moves the option object itself instead of copying it, so pointers held by callers stay
// valid and only its ends change.
TEST_F(OptionTest, AdoptMovesOptionsWithTheirSourceSide) {
  TEST_TARGET from, to, src;
  VYR_OPTION* self = asgn(kIntVar)->create_option(&from, &from);
  VYR_OPTION* p2p = option(&from, kBoolVar, nullptr, "on", &src);
  // The option had from as source and as target. Both ends follow to the new owner, so from keeps
  // no entry in its source list.
  EXPECT_TRUE(to.adopt_option(self));
  EXPECT_EQ(self->get_target(), &to);
  EXPECT_EQ(self->get_source(), &to);
  EXPECT_FALSE(from.has_source_options());
  EXPECT_EQ(source_list(to), std::vector<VYR_OPTION*>{self});
  EXPECT_INTERNAL_ERROR(to.adopt_option(self), "source != this");

  // Only the source end moves; the option remains in the target list of from.
  EXPECT_TRUE(to.adopt_source_option(p2p));
  EXPECT_EQ(p2p->get_source(), &to);
  EXPECT_EQ(p2p->get_target(), &from);
  EXPECT_FALSE(src.has_source_options());

  // The whole of one target: its target list and what stays in its source list.
  TEST_TARGET all;
  VYR_OPTION* mine = option(&to, kDoubleVar);
  // self leaves both lists of to with the first move, so what remains in the source list is p2p.
  EXPECT_TRUE(all.adopt_option(&to));
  EXPECT_FALSE(to.has_options());
  EXPECT_FALSE(to.has_source_options());
  // Sorted by hash, not by time of adoption: fanout_cap gives 12 and slack_margin 13. In the
  // source list keep_register follows with 22.
  EXPECT_EQ(list(all), (std::vector<VYR_OPTION*>{self, mine}));
  EXPECT_EQ(source_list(all), (std::vector<VYR_OPTION*>{self, p2p}));
  EXPECT_INTERNAL_ERROR(all.adopt_option(&all), "source != this");
  EXPECT_INTERNAL_ERROR(all.adopt_option(static_cast<VYR_OPTION_TARGET*>(nullptr)), "source != 0");
}

// A copy without a source stays without one, a self-sourced option gets the new target as its
// source, and any other source is kept.
TEST_F(OptionTest, DuplicateOptionsFollowTheSourceRules) {
  TEST_TARGET a, b, src;
  VYR_OPTION* plain = option(&a, kIntVar);
  VYR_OPTION* self = asgn(kBoolVar)->create_option(&a, &a);
  VYR_OPTION* p2p = option(&a, kDoubleVar, nullptr, "1", &src);
  VYR_OPTION* d1 = b.duplicate_option(plain);
  VYR_OPTION* d2 = b.duplicate_option(self);
  VYR_OPTION* d3 = b.duplicate_option(p2p);
  EXPECT_EQ(d1->get_source(), nullptr);
  EXPECT_EQ(d2->get_source(), &b);
  EXPECT_EQ(d3->get_source(), &src);
  for (VYR_OPTION* d : {d1, d2, d3}) EXPECT_EQ(d->get_target(), &b);
  // The mirror image: b becomes the source and the target stays a, which gives a a fourth option
  // in its target list.
  VYR_OPTION* ds = b.duplicate_source_option(p2p);
  EXPECT_EQ(ds->get_source(), &b);
  EXPECT_EQ(ds->get_target(), &a);
  EXPECT_INTERNAL_ERROR(b.duplicate_option(static_cast<const VYR_OPTION*>(nullptr)), "option != 0");

  // Target form: what the target already holds is counted but not copied again, a
  // self-sourced option included.
  TEST_TARGET c;
  EXPECT_EQ(c.duplicate_option(&a), 5);  // four in the target list, one in the source list
  // The self-sourced option is counted in both lists of a but copied once, hence 5 reported and 4
  // held.
  size_t held = c.option_count();
  EXPECT_EQ(held, 4u);
  EXPECT_EQ(c.duplicate_option(&a), 5);
  EXPECT_EQ(c.option_count(), held);
  // The copy of p2p kept src as its source, so the target c is tied to src through the same
  // assignment.
  EXPECT_TRUE(c.is_src_dest_of(&src, p2p->get_assignment()));
}

// Options whose assignment carries flag 12 stay; the others go from both lists. An option for
// which t is only the source is deleted as well and disappears from its target.
TEST_F(OptionTest, DestroyForImportKeepsRetainedOptions) {
  TEST_TARGET t, other;
  VYR_OPTION* kept = option(&t, kIntVar);
  kept->get_assignment()->set_flag(vyr_asgn_flag(12));
  option(&t, kBoolVar);
  VYR_OPTION* gone_src = option(&other, kDoubleVar, nullptr, "1", &t);
  (void)gone_src;
  EXPECT_TRUE(t.destroy_options_for_import_settings());
  EXPECT_EQ(list(t), std::vector<VYR_OPTION*>{kept});
  // The source list itself is gone and not just empty, so callers of source_options_vec must
  // expect null.
  EXPECT_EQ(t.source_options_vec(), nullptr);
  EXPECT_FALSE(other.has_options());
  // A cached pointer to a deleted option would dangle, so the clean-up has to erase the cache at
  // least once.
  EXPECT_GE(t.erased, 1);

  // All retained: both lists unchanged.
  TEST_TARGET r;
  VYR_OPTION* r1 = option(&r, kIntVar);
  r1->get_assignment()->set_flag(vyr_asgn_flag(12));
  std::vector<VYR_OPTION*> before = list(r);
  r.destroy_options_for_import_settings();
  EXPECT_EQ(list(r), before);
}

// Destroying through the target does three things: it erases the cache entry, takes the option out
// of the list and removes it from its assignment's count.
TEST_F(OptionTest, DestroyOptionErasesTheCacheAndTheOption) {
  TEST_TARGET t;
  VYR_OPTION* o = option(&t, kIntVar);
  VYR_ASSIGNMENT* a = o->get_assignment();
  int before = t.erased;
  EXPECT_TRUE(t.destroy_option(o));
  EXPECT_GT(t.erased, before);
  EXPECT_FALSE(t.has_options());
  EXPECT_EQ(a->generated_option_count(), 0u);
  // A stranger option is not in the list.
  TEST_TARGET u;
  VYR_OPTION* stray = option(&u, kIntVar);
  TEST_TARGET fresh;
  // set_target changes only the pointer in the option, not any list, which makes it possible to
  // ask a target for an option it does not hold.
  stray->set_target(&fresh);
  // fresh never had an option and so has no list; t had one and emptied it, so there the search
  // runs and fails. The two states give different errors.
  EXPECT_INTERNAL_ERROR(fresh.remove_option(stray), "m_options");
  stray->set_target(&t);
  EXPECT_INTERNAL_ERROR(t.remove_option(stray), "pos != m_options->end()");
  // Restores the real target, so that the option matches the list it is in when u is destroyed.
  stray->set_target(&u);
}

// Copy construction and assignment leave options behind, since two targets must not own the same
// option. copy_to is the explicit way and creates new ones.
TEST_F(OptionTest, CopiedTargetStartsEmptyAndCopyToGivesItsOwnOptions) {
  TEST_TARGET t;
  VYR_OPTION* o = asgn(kIntVar)->create_option(&t, &t);
  option(&t, kBoolVar);
  {
    TEST_TARGET copy(t);
    EXPECT_FALSE(copy.has_options());
    EXPECT_FALSE(copy.has_source_options());
    t.copy_to(&copy);
    EXPECT_EQ(copy.option_count(), 2u);
    // The self-sourced option is copied once and stands in both lists of the copy, so there are
    // two target entries and one source entry.
    EXPECT_EQ(copy.source_option_count(), 1u);
    for (VYR_OPTION* c : list(copy)) EXPECT_EQ(c->get_target(), &copy);
    TEST_TARGET assigned;
    assigned = t;
    EXPECT_FALSE(assigned.has_options());
  }
  // The copies went with their target; the originals stay.
  EXPECT_EQ(t.option_count(), 2u);
  // The count went up with the copy and back to 1 when the copy was destroyed.
  EXPECT_EQ(o->get_assignment()->generated_option_count(), 1u);
}

// The toolkit maps each original to its clone. Copying a target looks up assignment, source and
// target there, so clones refer to each other and not to the originals.
TEST_F(OptionTest, CloneThroughOneToolkitRebuildsReferences) {
  TEST_TARGET t, peer;
  VYR_ASSIGNMENT* a = asgn(kIntVar, nullptr, "7");
  VYR_ASSIGNMENT* ap = asgn(kBoolVar, nullptr, "on");
  VYR_ASSIGNMENT* skip = asgn(kDoubleVar, nullptr, "1");
  // An assignment with flag 2 is left out of the copy. It has no clone registered, and copy_to
  // still succeeds.
  skip->set_flag(vyr_asgn_flag(2));
  a->create_option(&t);
  ap->create_option(&t, &peer);  // t is the source, peer the target
  skip->create_option(&t);

  VYR_ASSIGNMENT* a_clone = asgn(kIntVar, nullptr, "7");
  VYR_ASSIGNMENT* ap_clone = asgn(kBoolVar, nullptr, "on");
  TEST_TARGET t_clone, peer_clone;
  VYR_CLONE_TOOLKIT kit;
  kit.add_cloned_assignment(a, a_clone);
  kit.add_cloned_assignment(ap, ap_clone);
  kit.add_cloned_target(&t, &t_clone);
  kit.add_cloned_target(&peer, &peer_clone);
  // The first mapping wins and a second one for the same original is refused, so references
  // already rebuilt stay correct.
  EXPECT_FALSE(kit.add_cloned_target(&t, &peer_clone));  // first entry stays
  EXPECT_EQ(kit.find_cloned_target(&t), &t_clone);

  EXPECT_TRUE(t.copy_to(&kit, &t_clone));
  // Of the options on t only that of a counts here: the one of skip is left out, and that of ap
  // belongs to peer's target list.
  ASSERT_EQ(t_clone.option_count(), 1u);
  EXPECT_EQ((*t_clone.begin_option())->get_assignment(), a_clone);
  // Copying t also creates the option in which t is only the source, and puts it on the clone of
  // its target.
  ASSERT_EQ(peer_clone.option_count(), 1u);
  VYR_OPTION* p = *peer_clone.begin_option();
  EXPECT_EQ(p->get_assignment(), ap_clone);
  EXPECT_EQ(p->get_source(), &t_clone);

  // Bringing the clone up to date adds nothing it already has.
  t.update_to(&kit, &t_clone);
  // Unlike copy_to, update_to compares with what the clone holds, so a second run leaves the count
  // at 1.
  EXPECT_EQ(t_clone.option_count(), 1u);

  // Flag 3: nothing copied; flag 5: no target clones, so the point-to-point option is skipped.
  TEST_TARGET none;
  VYR_CLONE_TOOLKIT kit3(nullptr, 1u << VYR_CLONE_TOOLKIT::FLAG_NO_OPTIONS);
  EXPECT_TRUE(t.copy_to(&kit3, &none));
  EXPECT_FALSE(none.has_options());
  VYR_CLONE_TOOLKIT kit5(nullptr, 1u << VYR_CLONE_TOOLKIT::FLAG_NO_TARGETS);
  kit5.add_cloned_assignment(a, a_clone);
  kit5.add_cloned_assignment(ap, ap_clone);
  kit5.add_cloned_target(&peer, &peer_clone);
  // With this flag the entry just added is not given back, so a point-to-point option has no
  // target clone to attach to.
  EXPECT_EQ(kit5.find_cloned_target(&peer), nullptr);
  TEST_TARGET t5;
  EXPECT_TRUE(t.copy_to(&kit5, &t5));
  EXPECT_EQ(t5.option_count(), 1u);
  // Unchanged from the first copy, which confirms that the point-to-point option was skipped.
  EXPECT_EQ(peer_clone.option_count(), 1u);

  // An option already cloned makes the result false; the others are still copied.
  VYR_CLONE_TOOLKIT kit2;
  kit2.add_cloned_assignment(a, a_clone);
  kit2.add_cloned_assignment(ap, ap_clone);
  // The first option of t belongs to a, because its hash of 12 sorts in front of the 13 of skip.
  kit2.add_cloned_option(*t.begin_option(), *t_clone.begin_option());
  kit2.add_cloned_target(&peer, &peer_clone);
  TEST_TARGET t2;
  // False means that at least one option was not copied, not that the call stopped: t2 gets
  // nothing, yet peer_clone still grows from 1 to 2.
  EXPECT_FALSE(t.copy_to(&kit2, &t2));
  EXPECT_EQ(t2.option_count(), 0u);
  EXPECT_EQ(peer_clone.option_count(), 2u);

  // Without a cloned assignment the retired clone operation is reached.
  VYR_CLONE_TOOLKIT empty;
  TEST_TARGET t3;
  // The assignments must therefore be registered in the toolkit before copy_to is called.
  EXPECT_INTERNAL_ERROR(t.copy_to(&empty, &t3), "Obsolete function called.");
}

TEST_F(OptionTest, DebugDumpListsTheTargetOptions) {
  TEST_TARGET t;
  option(&t, kIntVar);
  option(&t, kBoolVar);
  std::ostringstream out;
  t.debug_dump(out);
  std::string text = out.str();
  // rfind with position 0 can match only at the start, so this checks the heading and the first
  // entry as a prefix; the pointer-dependent rest is left open.
  EXPECT_EQ(text.rfind("option target: \n\toption[0] ", 0), 0u) << text;
  EXPECT_NE(text.find("\n\toption[1] "), std::string::npos);
}

}  // namespace
