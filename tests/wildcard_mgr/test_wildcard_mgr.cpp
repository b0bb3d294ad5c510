// The wildcard manager on a real name tree below the action-point root.
#include <memory>
#include <string>
#include <vector>

#include "lodeasgn/lodeasgn.h"
#include "names_fixture.h"
#include "pyr_notes/pyr_msgs.h"
#include "pyr_settings/pyr_settings.h"
#include "vyr_options_sys.h"
#include "vyr_wildcard_mgr_sys.h"
#include "wildcard_types.h"

namespace {

class WildcardMgr : public NAME_TEST {
 protected:
  // Picks three variable types by their traits: m_folded and m_exact support wildcards and differ
  // in whether values are compared with case, m_plain supports none. Zero means that no such type
  // was found, and the tests would be meaningless without them.
  void SetUp() override {
    NAME_TEST::SetUp();
    MRV_MANAGER::init_mrv_manager();
    m_ap = m_inst->get_rooted_at();
    ASSERT_NE(nullptr, m_ap);
    m_folded = find_type(true, false);
    m_exact = find_type(true, true);
    m_plain = find_type(false, false);
    ASSERT_NE(0, int(m_folded));
    ASSERT_NE(0, int(m_exact));
    ASSERT_NE(0, int(m_plain));
  }
  // The manager goes first, while the names and options it refers to still exist. The assignments
  // follow before the base removes the names their options are attached to.
  void TearDown() override {
    m_service->delete_wildcard_manager();
    m_asgns.clear();
    cfg_clear_overrides();
    MRV_MANAGER::uninit_mrv_manager();
    NAME_TEST::TearDown();
  }
  // Makes an assignment of its own for the option, with a target text "t0", "t1" and so on. That
  // text plays no part in matching, as the option is attached to the given name directly. The
  // assignment stays in m_asgns until tear-down.
  VYR_OPTION* option(VYR_OPTION_TARGET* on, MRV_VARIABLE_TYPE_ENUM type, const char* value) {
    std::string target = "t" + std::to_string(m_asgns.size());
    m_asgns.emplace_back(new VYR_ASSIGNMENT(nullptr, nullptr, "", target.c_str(), type, nullptr,
                                            value, nullptr, nullptr, m_records.get()));
    return m_asgns.back()->create_option(nullptr, on);
  }
  // Initializing is what collects the wildcard names that hold options, so tests create their
  // options before this call. A second call may be made while a manager exists.
  VYR_WILDCARD_MANAGER* init(uint32_t trait = MRV_VARIABLE_TRAIT_TYPE_WILDCARDS) {
    m_service->initialize_wildcards(trait);
    return m_service->get_wildcard_manager();
  }
  // Leaves a blank after each id, the last one included, so expected texts need it too.
  static std::string id_list(const VYR_NAME_ID_VEC* ids) {
    std::string out;
    for (uint32_t id : *ids) out += std::to_string(id) + " ";
    return out;
  }

  // Declared ahead of m_asgns because members are destroyed in reverse order: the assignments hold
  // a plain pointer to these records and must go first.
  std::unique_ptr<VYR_ASGN_INFO_MGR> m_records{new VYR_ASGN_INFO_MGR()};
  std::vector<std::unique_ptr<VYR_ASSIGNMENT>> m_asgns;
  VYR_INSTANCE_NAME* m_ap = nullptr;
  MRV_VARIABLE_TYPE_ENUM m_folded{}, m_exact{}, m_plain{};
};

}  // namespace

// Two wildcards on one name: the smallest value wins, ties and equal values keep the first;
// disagreeing values enter the conflicts table with the winner first.
TEST_F(WildcardMgr, ValueChoiceWithAndWithoutCaseSensitiveTrait) {
  // winner is the index of the winning wildcard in order of creation, and conflict tells whether
  // the name must appear in the conflicts table.
  struct CASE {
    bool exact;
    const char* first;
    const char* second;
    int winner;  // 0 or 1
    bool conflict;
  } const cases[] = {
      {false, "b", "A", 1, true},
      {true, "b", "A", 1, true},
      {false, "x", "X", 0, false},
      {true, "x", "X", 1, true},
  };
  // Without case, "A" is below "b" and "x" equals "X", so the second pair keeps its first wildcard
  // and has no conflict. With case the character codes decide: 65 is below 98 for "A" and "b", and
  // 88 is below 120 for "X" and "x", so the second wildcard wins both times.
  for (const CASE& c : cases) {
    SCOPED_TRACE(std::string(c.first) + "/" + c.second + (c.exact ? " exact" : " folded"));
    MRV_VARIABLE_TYPE_ENUM v = c.exact ? m_exact : m_folded;
    // The loop variable is a reference, so the difference is the index of the case. Names outlive
    // a round, and a level of its own keeps the wildcards of one case away from the names of
    // another.
    VYR_INSTANCE_NAME* level = child(m_ap, "l" + std::to_string(&c - cases));
    VYR_INSTANCE_NAME* w1 = child(level, "n*");
    VYR_INSTANCE_NAME* w2 = child(level, "*1");
    VYR_INSTANCE_NAME* name = child(level, "n1");
    option(w1, v, c.first);
    option(w2, v, c.second);
    VYR_WILDCARD_MANAGER* mgr = init();
    VYR_INSTANCE_NAME* winner = c.winner == 0 ? w1 : w2;
    EXPECT_EQ(static_cast<VYR_OPTION_INTERFACE*>(winner),
              mgr->wildcard_resolution(name->get_name_id(), v, nullptr));
    // The lookup has to follow the resolution above, because resolving the name is what enters a
    // conflict.
    auto by_type = mgr->get_wildcard_conflicts_table().find(v);
    bool has = by_type != mgr->get_wildcard_conflicts_table().end() &&
               by_type->second.contains(name->get_name_id());
    EXPECT_EQ(c.conflict, has);
    if (has) {
      EXPECT_EQ(std::to_string(winner->get_name_id()) + " " +
                    std::to_string((winner == w1 ? w2 : w1)->get_name_id()) + " ",
                id_list(*by_type->second.find(name->get_name_id())));
    }
    // The next round then starts with empty tables and collects its wildcards anew.
    m_service->delete_wildcard_manager();
  }
}

// The name's own resolution reaches the wildcard's option; the second lookup comes from the
// synonyms table, a miss is remembered, and variables without wildcard traits never count.
TEST_F(WildcardMgr, OptionReachesMatchingNameThroughTheSynonymsTable) {
  cfg_set_override("vyr_wildcard_debug", "1");
  VYR_INSTANCE_NAME* u_star = child(m_ap, "u*");
  // A name is a wildcard by its own level: "u*|r" alone would not be one.
  VYR_INSTANCE_NAME* r_under_wildcard = child(u_star, "r*");
  VYR_INSTANCE_NAME* u1 = child(m_ap, "u1");
  VYR_INSTANCE_NAME* u1_r = child(u1, "r");
  // Ends in the same level as u1_r, but its parent does not fit "u*". It must stay unmatched,
  // which shows that the whole path counts and not just the last level.
  VYR_INSTANCE_NAME* v1_r = child(child(m_ap, "v1"), "r");
  VYR_OPTION* opt = option(r_under_wildcard, m_folded, "7");
  EXPECT_EQ(nullptr, VYR_OPTION::get_option(u1_r, m_folded));  // no manager yet
  VYR_WILDCARD_MANAGER* mgr = init();
  ASSERT_NE(nullptr, mgr);
  EXPECT_EQ(1u, mgr->get_wildcard_set().count(r_under_wildcard->get_name_id()));
  EXPECT_EQ(0u, mgr->get_wildcard_set().count(u_star->get_name_id()));  // holds no option

  EXPECT_EQ(opt, VYR_OPTION::get_option(u1_r, m_folded));
  EXPECT_TRUE(mgr->iname_is_in_table(u1_r->get_name_id()));
  // Taken after the first resolution has filled the table. The next lookup is answered from there
  // and still counts as one call.
  uint32_t calls = mgr->get_wildcard_calls();
  EXPECT_EQ(static_cast<VYR_OPTION_INTERFACE*>(r_under_wildcard),
            mgr->wildcard_resolution(u1_r->get_name_id(), m_folded, nullptr));
  EXPECT_EQ(calls + 1, mgr->get_wildcard_calls());
  EXPECT_EQ(nullptr, mgr->wildcard_resolution(v1_r->get_name_id(), m_folded, nullptr));
  ASSERT_TRUE(mgr->iname_is_in_table(v1_r->get_name_id()));
  // A remembered miss is an entry without a list, so being in the table does not mean that a
  // wildcard was found.
  EXPECT_EQ(nullptr, mgr->get_wildcards(v1_r->get_name_id(), nullptr));

  // Read again because the miss above was counted too. A variable without the trait is turned away
  // before the counter.
  calls = mgr->get_wildcard_calls();
  EXPECT_EQ(nullptr, mgr->wildcard_resolution(u1_r->get_name_id(), m_plain, nullptr));
  EXPECT_EQ(calls, mgr->get_wildcard_calls());

  VYR_OPTION_INTERFACE::INTERFACE_LIST holders;
  // The same answer from the name's side: it gives the names that hold the option, here the
  // wildcard and not the matching name.
  u1_r->wildcard_resolution(m_folded, &holders);
  EXPECT_EQ((VYR_OPTION_INTERFACE::INTERFACE_LIST{r_under_wildcard}), holders);
}

// Switched-off traits and unsupported variables leave the manager without wildcards.
TEST_F(WildcardMgr, DisabledTraitAndUnsupportedVariable) {
  VYR_INSTANCE_NAME* w = child(m_ap, "q*");
  // The wildcard's only option is of a type without wildcard support, so it is left out of the set
  // and reported with one message.
  option(w, m_plain, "1");
  VYR_INSTANCE_NAME* name = child(m_ap, "q1");
  MSG_POST_CAPTURE capture;
  VYR_WILDCARD_MANAGER* mgr = init();
  EXPECT_TRUE(mgr->get_wildcard_set().empty());
  ASSERT_EQ(1u, capture.posted().size());
  EXPECT_EQ(136017, capture.posted()[0].id);
  EXPECT_EQ(nullptr, mgr->wildcard_resolution(name->get_name_id(), m_folded, nullptr));
  // With no wildcards at all the lookup returns without making an entry, unlike a miss that was
  // searched for and is remembered.
  EXPECT_FALSE(mgr->iname_is_in_table(name->get_name_id()));

  // From here on the wildcard also holds an option of a supported type, so an empty set can no
  // longer be explained by its options.
  option(w, m_folded, "2");
  cfg_set_override("vyr_enable_fitter_wildcards", "off");
  // Asking for a trait that is switched off adds nothing to the traits and does not collect the
  // new option either, so the set stays empty.
  init(MRV_VARIABLE_TRAIT_TYPE_FITTER_WILDCARDS);
  EXPECT_EQ((VYR_WILDCARD_MANAGER::TRAIT_VEC{MRV_VARIABLE_TRAIT_TYPE_WILDCARDS}),
            mgr->get_traits());
  EXPECT_TRUE(mgr->get_wildcard_set().empty());
  // The default trait is already listed and is not added twice, but this call does collect the
  // wildcard.
  init();
  EXPECT_EQ((VYR_WILDCARD_MANAGER::TRAIT_VEC{MRV_VARIABLE_TRAIT_TYPE_WILDCARDS}),
            mgr->get_traits());
  EXPECT_EQ(1u, mgr->get_wildcard_set().size());
}

// Groups: an exclude beats a member (directly or through a wildcard exclude), and groups
// that contain each other end.
TEST_F(WildcardMgr, GroupExcludesBeatMembersAndCyclesEnd) {
  VYR_INSTANCE_NAME* a1 = child(m_ap, "a1");
  VYR_INSTANCE_NAME* a2 = child(m_ap, "a2");
  VYR_INSTANCE_NAME* a3 = child(m_ap, "a3");
  VYR_INSTANCE_NAME* a_star = child(m_ap, "a*");
  VYR_INSTANCE_NAME* a3_wild = child(m_ap, "a3*");
  VYR_INSTANCE_NAME* g = m_service->create_group_instance_name("g", m_ap);
  VYR_INSTANCE_NAME* h = m_service->create_group_instance_name("h", m_ap);
  ASSERT_TRUE(g && h);
  // g takes in whatever fits "a*" and also h, and h takes in g, which closes a loop. The excludes
  // of g name a2 directly and a3 through "a3*".
  g->set_grp_members(VYR_NAME_ID_VEC{a_star->get_name_id(), h->get_name_id()});
  g->set_grp_excludes(VYR_NAME_ID_VEC{a2->get_name_id(), a3_wild->get_name_id()});
  h->set_grp_members(VYR_NAME_ID_VEC{g->get_name_id()});
  // The option sits on g alone. Its wildcard member and h hold none themselves and enter the set
  // because g refers to them.
  option(g, m_folded, "5");
  VYR_WILDCARD_MANAGER* mgr = init();
  // The group's wildcards joined the list.
  EXPECT_EQ(1u, mgr->get_wildcard_set().count(a_star->get_name_id()));
  EXPECT_EQ(1u, mgr->get_wildcard_set().count(h->get_name_id()));
  EXPECT_TRUE(mgr->group_name_compare(a1, g, {}));
  // a2 fits the member "a*" as well, so this false can come only from the exclude; the same holds
  // for a3 below.
  EXPECT_FALSE(mgr->group_name_compare(a2, g, {}));
  EXPECT_FALSE(mgr->group_name_compare(a3, g, {}));
  // h holds g, which holds h: the walk ends and still answers through g.
  EXPECT_TRUE(mgr->group_name_compare(a1, h, {}));
  // The answer is g, which holds the option, and not the wildcard inside it that made the match.
  EXPECT_EQ(static_cast<VYR_OPTION_INTERFACE*>(g),
            mgr->wildcard_resolution(a1->get_name_id(), m_folded, nullptr));
  // The exclude also holds in a full resolution, where no other wildcard with an option is there
  // to answer for a2.
  EXPECT_EQ(nullptr, mgr->wildcard_resolution(a2->get_name_id(), m_folded, nullptr));
}

// Three names under the same two disagreeing wildcards give one node message counting them,
// with the first as example and one sub-message per wildcard.
TEST_F(WildcardMgr, ConflictReportGroupsNamesByTheirWildcards) {
  VYR_INSTANCE_NAME* w1 = child(m_ap, "c*");
  VYR_INSTANCE_NAME* w2 = child(m_ap, "c?");
  option(w1, m_folded, "b");
  option(w2, m_folded, "a");
  std::vector<VYR_INSTANCE_NAME*> names{child(m_ap, "c1"), child(m_ap, "c2"), child(m_ap, "c3")};
  VYR_WILDCARD_MANAGER* mgr = init();
  // Conflicts are recorded while names are resolved, so each name has to be looked up before the
  // report. The second wildcard wins because "a" is below "b".
  for (VYR_INSTANCE_NAME* n : names)
    EXPECT_EQ(static_cast<VYR_OPTION_INTERFACE*>(w2),
              mgr->wildcard_resolution(n->get_name_id(), m_folded, nullptr));
  MSG_POST_CAPTURE capture;
  mgr->print_conflict_wildcards();
  // The report is nested: one message for the variable, below it one for the group of nodes with
  // the same wildcards, and below that one for each wildcard.
  ASSERT_EQ(1u, capture.posted().size());
  const MSG_POSTED& header = capture.posted()[0];
  EXPECT_EQ(136015, header.id);
  EXPECT_EQ(std::string("Found conflicting wildcards in ") + mrv_get_variable_user_name(m_folded) +
                " assignments",
            header.text);
  ASSERT_EQ(1u, header.sub_messages.size());
  const MSG_POSTED& nodes = header.sub_messages[0];
  EXPECT_EQ(136024, nodes.id);
  // The two blanks before the number belong to the message text and must match exactly.
  EXPECT_EQ("Wildcard assignments have conflicts involving  3 nodes.  Example matching node is \"" +
                names[0]->get_short_hpath() + "\". The first wildcard assignment has priority.",
            nodes.text);
  ASSERT_EQ(2u, nodes.sub_messages.size());
  // The winner is listed first although it was created second, in line with the statement that the
  // first wildcard has priority.
  EXPECT_EQ(136025, nodes.sub_messages[0].id);
  EXPECT_EQ("Conflicting wildcard \"" + w2->get_short_hpath() + "\"", nodes.sub_messages[0].text);
  EXPECT_EQ("Conflicting wildcard \"" + w1->get_short_hpath() + "\"", nodes.sub_messages[1].text);

  // Names no longer registered are left out of the report.
  for (VYR_INSTANCE_NAME* n : names) destroy(n);
  // The first report is cleared so that it is not counted again. With its three nodes gone, even
  // the message for the variable must be left out.
  capture.clear();
  mgr->print_conflict_wildcards();
  EXPECT_TRUE(capture.posted().empty());
}

// A wildcard name deleted by a collection the manager was not told of is skipped.
TEST_F(WildcardMgr, DeletedWildcardIsSkipped) {
  VYR_INSTANCE_NAME* w1 = child(m_ap, "d*");
  VYR_INSTANCE_NAME* w2 = child(m_ap, "d?");
  VYR_OPTION* gone = option(w1, m_folded, "1");
  option(w2, m_folded, "2");
  VYR_INSTANCE_NAME* d1 = child(m_ap, "d1");
  VYR_INSTANCE_NAME* d2 = child(m_ap, "d2");
  VYR_WILDCARD_MANAGER* mgr = init();
  // Enters d1 in the table with both wildcards, "1" winning over "2". d2 is deliberately not
  // looked up yet, so the deletion is later met in two ways: in a stored entry and in a new
  // search.
  EXPECT_EQ(static_cast<VYR_OPTION_INTERFACE*>(w1),
            mgr->wildcard_resolution(d1->get_name_id(), m_folded, nullptr));
  // The option is removed before the name it is attached to. front() is its assignment, since it
  // was the first one created.
  m_asgns.front()->destroy_option(gone);
  destroy(w1);
  // The entry stored for d1 dates from before the deletion, so the id of the deleted wildcard has
  // to be passed over here.
  EXPECT_EQ(static_cast<VYR_OPTION_INTERFACE*>(w2),
            mgr->wildcard_resolution(d1->get_name_id(), m_folded, nullptr));
  // d2 is searched for the first time, from a set collected while the deleted wildcard still
  // existed.
  EXPECT_EQ(static_cast<VYR_OPTION_INTERFACE*>(w2),
            mgr->wildcard_resolution(d2->get_name_id(), m_folded, nullptr));
  // After the collection's call the list is rebuilt without it.
  mgr->on_garbage_collect(m_inst);
  EXPECT_EQ((VYR_WILDCARD_MANAGER::WILDCARD_SET{w2->get_name_id()}), mgr->get_wildcard_set());
}

// Characters that expressions escape, ahead of the first wildcard, match only themselves.
TEST_F(WildcardMgr, EscapedCharactersBeforeTheWildcardMatchThemselves) {
  // wildcard and name become sibling levels, and match tells whether the wildcard must be found
  // for the name.
  struct CASE {
    const char* wildcard;
    const char* name;
    bool match;
  } const cases[] = {
      {"x.y*", "x.y1", true},  {"x.y*", "xzy1", false}, {"p$q?", "p$q1", true},
      {"p$q?", "pxq1", false}, {"r\\s*", "r\\s", true}, {"r\\s*", "rs1", false},
  };
  // Read as an expression, the '.' in "x.y*" would accept the z of "xzy1", and the '$' in "p$q?"
  // would demand the end of the text and miss "p$q1". The C++ text "r\\s*" is r\s*, which fits r\s
  // with the star standing for nothing.
  for (const CASE& c : cases) {
    SCOPED_TRACE(std::string(c.wildcard) + " / " + c.name);
    // The wildcards repeat between cases, so each case gets its own level to keep an earlier one
    // from answering.
    VYR_INSTANCE_NAME* level = child(m_ap, "e" + std::to_string(&c - cases));
    VYR_INSTANCE_NAME* w = child(level, c.wildcard);
    option(w, m_folded, "1");
    VYR_INSTANCE_NAME* name = child(level, c.name);
    VYR_WILDCARD_MANAGER* mgr = init();
    EXPECT_EQ(c.match ? static_cast<VYR_OPTION_INTERFACE*>(w) : nullptr,
              mgr->wildcard_resolution(name->get_name_id(), m_folded, nullptr));
    m_service->delete_wildcard_manager();
  }
}

// The instance's collection tells the manager when it deleted names: the list and the
// synonyms table are rebuilt without the deleted wildcard. A collection that deletes nothing
// leaves both as they were.
TEST_F(WildcardMgr, InstanceCollectionRebuildsTheTablesWhenNamesWentAway) {
  // The round without a deletion is the control: it shows that a lost entry in the other round
  // comes from the deletion and not from the collection itself.
  for (bool delete_wildcard : {false, true}) {
    SCOPED_TRACE(delete_wildcard ? "a wildcard deleted" : "nothing deleted");
    VYR_INSTANCE_NAME* level = child(m_ap, delete_wildcard ? "gone" : "kept");
    VYR_INSTANCE_NAME* w1 = child(level, "d*");
    VYR_INSTANCE_NAME* w2 = child(level, "d?");
    VYR_OPTION* first = option(w1, m_folded, "1");
    option(w2, m_folded, "2");
    VYR_INSTANCE_NAME* d1 = child(level, "d1");
    // The ids are saved because w1 must not be used after the collection has deleted it.
    const uint32_t w1_id = w1->get_name_id(), w2_id = w2->get_name_id();
    VYR_WILDCARD_MANAGER* mgr = init();
    // Fills the table entry whose survival is checked after the collection.
    EXPECT_EQ(static_cast<VYR_OPTION_INTERFACE*>(w1),
              mgr->wildcard_resolution(d1->get_name_id(), m_folded, nullptr));
    ASSERT_TRUE(mgr->iname_is_in_table(d1->get_name_id()));
    if (delete_wildcard) {
      // The option goes first, then the name is only marked; the collection below does the
      // deleting.
      first->get_assignment()->destroy_option(first);
      w1->get_flags().set_flag(VYR_INSTANCE_NAME_FLAG::DESTROY);
    }
    VYR_NAME_MGR::garbage_collect(m_inst);
    // Confirms that the collection really deleted the wildcard, or really kept it, before the
    // manager is judged.
    ASSERT_EQ(delete_wildcard, m_service->get_instance_name(w1_id) == nullptr);
    // A rebuild empties the table, so even a name that still exists loses its entry and is
    // searched for again below.
    EXPECT_EQ(!delete_wildcard, mgr->iname_is_in_table(d1->get_name_id()));
    EXPECT_EQ(delete_wildcard ? 0u : 1u, mgr->get_wildcard_set().count(w1_id));
    EXPECT_EQ(1u, mgr->get_wildcard_set().count(w2_id));
    // With the deletion the remaining wildcard answers with "2"; without it the smaller "1" still
    // wins.
    EXPECT_EQ(static_cast<VYR_OPTION_INTERFACE*>(delete_wildcard ? w2 : w1),
              mgr->wildcard_resolution(d1->get_name_id(), m_folded, nullptr));
    m_service->delete_wildcard_manager();
  }
}

// Debug output: the thinned synonyms-table lines and a line cut at the buffer's end.
TEST_F(WildcardMgr, DebugLinesAreThinnedAndCut) {
  cfg_set_override("vyr_wildcard_debug", "11");
  VYR_INSTANCE_NAME* w = child(m_ap, "e*");
  option(w, m_folded, "1");
  VYR_INSTANCE_NAME* e1 = child(m_ap, "e1");
  VYR_WILDCARD_MANAGER* mgr = init();
  // The capture starts after the manager is set up, so the lines of its initialization are not
  // counted.
  VYR_DEBUG_CAPTURE debug;
  // The first call creates the entry and the other 999 are answered from the table.
  for (int i = 0; i < 1000; ++i) mgr->wildcard_resolution(e1->get_name_id(), m_folded, nullptr);
  size_t calling = 0, fresh = 0;
  for (const std::string& line : debug.lines()) {
    if (line.find("Calling Synonyms Table") != std::string::npos) ++calling;
    if (line.find("New Synonyms Table Entry") != std::string::npos) ++fresh;
  }
  EXPECT_EQ(1u, fresh);
  // Calls 2..199, then 200, 300, ..., 1000.
  EXPECT_EQ(198u + 9u, calling);
  debug.clear();
  // Longer than the 4096 characters allowed for below, so the line has to be cut.
  std::string wide(10000, 'x');
  mgr->debug_msg("%s", wide.c_str());
  ASSERT_EQ(1u, debug.lines().size());
  // Sets an upper limit only: 16 characters are left for what may surround the cut text, and the
  // exact length is not fixed.
  EXPECT_GE(4096u + 16u, debug.lines()[0].size());
}
