// Synthesized names on a real simulation instance: their texts, numbers, reuse, unique
// suffixes, members, clones and the internal errors of their misuse.
#include <functional>
#include <string>
#include <vector>

#include "names_fixture.h"
#include "pyr_notes/pyr_msgs.h"
#include "vyr_syn_access.h"

namespace {

// Runs synthesized names through their creation, lookup, cloning, members and misuse on the
// instance set up by the base fixture. A synthesized name is its original's identifier plus "~"
// and a text or a number, and it hangs beside the original under the same parent. Numbers come
// from a count kept on the original, so tests that look at numbers depend on the order in which
// names are made. Names derived from a synthesized name go back to that name's original, which is
// why the checks keep comparing with the first name and not the nearest one.
typedef VYR_INSTANCE_NAME_FLAG FLAG;
typedef VYR_SYN_INSTANCE_NAME SYN;

class SYN_TEST : public NAME_TEST {
 protected:
  // The base set-up has to run first, because u1 is made below m_top.
  void SetUp() override {
    NAME_TEST::SetUp();
    m_u1 = child(m_top, "u1");
  }
  // Returns the text by value, so the result does not depend on the local buffer.
  static std::string identifier(const VYR_INSTANCE_NAME* name) {
    std::string text;
    return name->get_identifier(&text);
  }
  // Names made from a text report -1 here; numbered ones report their number, starting at 0.
  static int32_t number(const VYR_INSTANCE_NAME* name) {
    return VYR_SYN_INSTANCE_NAME_TEST_ACCESS::number(name);
  }
  // True when the paths of names are built.
  bool paths_built() {
    try {
      VYR_THROWING_HANDLER_SCOPE scope;
      m_u1->get_short_hpath();
    } catch (const MSG_INTERNAL_ERROR_THROWN& e) {
      if (e.condition() == "not built yet") return false;
      throw;
    }
    return true;
  }

  VYR_INSTANCE_NAME* m_u1 = nullptr;
};

TEST_F(SYN_TEST, NumberedNamesCountFromZeroBesideTheirOriginal) {
  VYR_INSTANCE_NAME* first = SYN::create_synthesized_name(m_u1, "", true, false);
  VYR_INSTANCE_NAME* second = SYN::create_synthesized_name(m_u1, "", true, false);
  ASSERT_NE(nullptr, first);
  ASSERT_NE(first, second);
  EXPECT_EQ("ent:u1~0", identifier(first));
  EXPECT_EQ("ent:u1~1", identifier(second));
  EXPECT_EQ(0, number(first));
  EXPECT_EQ(1, number(second));
  // The count is also the next number to give out: after 0 and 1 it stands at 2.
  EXPECT_EQ(2, m_u1->get_synthesized_count());
  // Both read the original's count and hang beside it.
  EXPECT_EQ(2, second->get_synthesized_count());
  EXPECT_EQ(INAME_SYNTHESIZED, first->get_iname_type());
  EXPECT_EQ(m_u1, first->get_synthesized_from());
  EXPECT_EQ(m_u1, first->get_original_iname());
  EXPECT_EQ(m_top, first->get_parent());
  EXPECT_EQ((std::vector<std::string>{"u1", "u1~0", "u1~1"}), children_of(m_top));
  EXPECT_EQ(first, m_top->find_in_children(std::string_view("ent:u1~0")));
  // The suffix is appended to what the buffer already holds, and comes without its "~".
  std::string suffix = "<";
  EXPECT_EQ("<1", second->append_synthesized_text(&suffix));
  EXPECT_EQ(nullptr, first->get_m_children());
  EXPECT_EQ(nullptr, first->get_m_group());
}

// Each row prepares names below u1's parent, then makes one synthesized name and says what
// it must be: its identifier, its number, u1's count afterwards, and which prepared name it
// must be (-1 for a new one).
struct STATIC_ROW {
  const char* what;
  std::function<std::vector<VYR_INSTANCE_NAME*>(VYR_INSTANCE_NAME* u1)> prepare;
  // Receives what prepare returned, in the same order, so a row can start from a prepared name as
  // made[0].
  std::function<VYR_INSTANCE_NAME*(VYR_INSTANCE_NAME* u1, const std::vector<VYR_INSTANCE_NAME*>&)>
      make;
  const char* identifier;
  // Stays -1 when the suffix is a text, even one ending in a digit such as "r1".
  int32_t number;
  int count;
  int same_as;
};

std::vector<VYR_INSTANCE_NAME*> none(VYR_INSTANCE_NAME*) { return {}; }

TEST_F(SYN_TEST, FindingReusingAndNumberingAsATable) {
  // Rows capture this helper by reference, so it has to stay in scope while the table is run.
  auto reuse = [](VYR_INSTANCE_NAME* from, const char* text, bool numbered) {
    return SYN::create_or_reuse_synthesized_name(from, text, numbered);
  };
  const STATIC_ROW rows[] = {
      {"text reused",
       [&](VYR_INSTANCE_NAME* u1) {
         // The second request finds the first name. Text names use up no number, so the count
         // stays 0.
         return std::vector<VYR_INSTANCE_NAME*>{reuse(u1, "x", false)};
       },
       [&](VYR_INSTANCE_NAME* u1, auto&) { return reuse(u1, "x", false); }, "ent:u1~x", -1, 0, 0},
      {"text through the dispatcher", none,
       [](VYR_INSTANCE_NAME* u1, auto&) {
         return SYN::create_synthesized_name(u1, "x", false, true);
       },
       "ent:u1~x", -1, 0, -1},
      {"numbered reuse of a name not found by the compiler",
       [](VYR_INSTANCE_NAME* u1) {
         // Making number 0 by its id leaves the count at 0. The numbered request therefore arrives
         // at 0, takes the existing name and moves the count to 1.
         return std::vector<VYR_INSTANCE_NAME*>{SYN::create_synthesized_name_with_id(u1, "", 0)};
       },
       [&](VYR_INSTANCE_NAME* u1, auto&) { return reuse(u1, "", true); }, "ent:u1~0", 0, 1, 0},
      {"numbered skips a name the compiler found",
       [](VYR_INSTANCE_NAME* u1) {
         VYR_INSTANCE_NAME* found = SYN::create_synthesized_name_with_id(u1, "", 0);
         // This mark makes number 0 unusable for reuse: the request passes over it, makes number 1
         // and leaves the count at 2.
         found->get_flags().set_flag(FLAG::COMPILER_DISCOVERED);
         return std::vector<VYR_INSTANCE_NAME*>{found};
       },
       [&](VYR_INSTANCE_NAME* u1, auto&) { return reuse(u1, "", true); }, "ent:u1~1", 1, 2, -1},
      {"unique past two taken texts",
       [&](VYR_INSTANCE_NAME* u1) {
         return std::vector<VYR_INSTANCE_NAME*>{reuse(u1, "r", false), reuse(u1, "r0", false)};
       },
       [](VYR_INSTANCE_NAME* u1, auto&) { return SYN::create_unique_synthesized_name(u1, "r"); },
       "ent:u1~r1", -1, 0, -1},
      {"unique of a free text", none,
       [](VYR_INSTANCE_NAME* u1, auto&) { return SYN::create_unique_synthesized_name(u1, "r"); },
       "ent:u1~r", -1, 0, -1},
      {"numbered text without search is unique",
       [&](VYR_INSTANCE_NAME* u1) {
         return std::vector<VYR_INSTANCE_NAME*>{reuse(u1, "q", false)};
       },
       [](VYR_INSTANCE_NAME* u1, auto&) {
         // With a text and no search, the numbered flag does not draw on the count. The taken "q"
         // leads to "q0", whose number is still -1.
         return SYN::create_synthesized_name(u1, "q", true, false);
       },
       "ent:u1~q0", -1, 0, -1},
      {"from a synthesized name the text follows its suffix",
       [&](VYR_INSTANCE_NAME* u1) {
         return std::vector<VYR_INSTANCE_NAME*>{reuse(u1, "a", false)};
       },
       [&](VYR_INSTANCE_NAME*, auto& made) { return reuse(made[0], "b", false); }, "ent:u1~ab", -1,
       0, -1},
      {"unique from a synthesized name",
       [&](VYR_INSTANCE_NAME* u1) {
         return std::vector<VYR_INSTANCE_NAME*>{reuse(u1, "a", false), reuse(u1, "ab", false)};
       },
       [](VYR_INSTANCE_NAME*, auto& made) {
         // Uniqueness is judged on the joined text: "ab" is taken, so the first counter makes it
         // "ab0".
         return SYN::create_unique_synthesized_name(made[0], "b");
       },
       "ent:u1~ab0", -1, 0, -1},
      {"numbered from a synthesized name counts on the original",
       [&](VYR_INSTANCE_NAME* u1) {
         return std::vector<VYR_INSTANCE_NAME*>{reuse(u1, "a", false)};
       },
       [&](VYR_INSTANCE_NAME*, auto& made) { return reuse(made[0], "", true); }, "ent:u1~0", 0, 1,
       -1},
      {"given number found",
       [](VYR_INSTANCE_NAME* u1) {
         return std::vector<VYR_INSTANCE_NAME*>{SYN::create_synthesized_name_with_id(u1, "", 7)};
       },
       [](VYR_INSTANCE_NAME* u1, auto&) {
         // The number alone decides the match: the name made with an empty text is found although
         // "t" is passed now. The count is not touched.
         return SYN::create_synthesized_name_with_id(u1, "t", 7);
       },
       "ent:u1~7", 7, 0, 0},
      {"given number made without the prefix",
       [&](VYR_INSTANCE_NAME* u1) {
         return std::vector<VYR_INSTANCE_NAME*>{reuse(u1, "a", false)};
       },
       [](VYR_INSTANCE_NAME*, auto& made) {
         return SYN::create_synthesized_name_with_id(made[0], "t", 3);
       },
       "ent:u1~3", 3, 0, -1},
  };
  int index = 0;
  for (const STATIC_ROW& row : rows) {
    SCOPED_TRACE(row.what);
    // Every row gets its own original, s0 to s11, so counts start at 0 and the names of one row
    // cannot be found by another.
    VYR_INSTANCE_NAME* u1 = child(m_top, "s" + std::to_string(index++));
    std::vector<VYR_INSTANCE_NAME*> made = row.prepare(u1);
    // Taken after the preparation, so the later comparison sees only what the tested call added.
    size_t children = children_of(m_top).size();
    VYR_INSTANCE_NAME* result = row.make(u1, made);
    ASSERT_NE(nullptr, result);
    std::string expected = row.identifier;
    // Position 4 is just past "ent:" and the length 2 covers "u1", so the suffix survives even
    // when the key put in is longer.
    expected.replace(4, 2, key(u1));  // u1 stands for this row's original
    EXPECT_EQ(expected, identifier(result));
    EXPECT_EQ(row.number, number(result));
    EXPECT_EQ(row.count, u1->get_synthesized_count());
    EXPECT_EQ(u1, result->get_synthesized_from());
    EXPECT_EQ(m_top, result->get_parent());
    // A reused name must leave the number of children as it was; a new one must add exactly one
    // and be found by its identifier.
    if (row.same_as >= 0) {
      EXPECT_EQ(made[size_t(row.same_as)], result);
      EXPECT_EQ(children, children_of(m_top).size());
    } else {
      EXPECT_EQ(children + 1, children_of(m_top).size());
      EXPECT_EQ(result, m_top->find_in_children(std::string_view(expected)));
    }
  }
}

// The unique suffix is the first free counter after the text, whatever else shares its
// start: counters with a leading zero, other texts and counters beyond 32 bits take none;
// a case-insensitive parent counts the taken texts in any case.
TEST_F(SYN_TEST, UniqueSuffixIsTheFirstFreeCounter) {
  struct ROW {
    bool case_sensitive;
    std::vector<const char*> taken;
    const char* made;
  };
  // The taken texts are listed in the order they are made, and several rows shuffle them to show
  // that order does not matter. With r, r5, r10, r2, r0, r1, r3 and r4 taken, the counters 0 to 5
  // are used, so the result is r6 although r10 exists.
  const ROW rows[] = {
      {true, {}, "r"},
      {true, {"r"}, "r0"},
      {true, {"r", "r0", "r1", "r3"}, "r2"},
      {true, {"r3", "r", "r1", "r0"}, "r2"},
      {true, {"r", "r00", "r01", "r1", "r0x"}, "r0"},
      {true, {"r", "r0", "rx", "r1", "r1a", "s0", "q0"}, "r2"},
      {true, {"r", "r5", "r10", "r2", "r0", "r1", "r3", "r4"}, "r6"},
      {true, {"r", "r0", "r4294967296", "r1", "r2"}, "r3"},
      {true, {"R", "r0"}, "r"},
      {true, {"r", "R0", "r1"}, "r0"},
      {false, {"R", "r0", "R1"}, "r2"},
      {false, {"r"}, "r0"},
  };
  int index = 0;
  for (const ROW& row : rows) {
    SCOPED_TRACE(index);
    VYR_INSTANCE_NAME* parent = child(m_top, "q" + std::to_string(index++));
    // Set before the parent has children, so all names of the row are added under the same case
    // rule.
    parent->set_is_case_sensitive(row.case_sensitive);
    VYR_INSTANCE_NAME* u1 = child(parent, "u1");
    for (const char* text : row.taken) SYN::create_or_reuse_synthesized_name(u1, text, false);
    // The extra one is u1 itself. The check makes sure each taken text became a name of its own,
    // as a merged pair would make the row meaningless.
    ASSERT_EQ(row.taken.size() + 1, children_of(parent).size());
    VYR_INSTANCE_NAME* made = SYN::create_unique_synthesized_name(u1, "r");
    EXPECT_EQ(std::string("ent:u1~") + row.made, identifier(made));
    EXPECT_EQ(-1, number(made));
    EXPECT_EQ(made, parent->find_in_children(std::string_view(identifier(made))));
  }
  // Many names of one text number on in turn.
  for (int n = 0; n < 40; ++n) {
    // The first name gets the bare text, so the counter runs one behind n: n = 1 gives m0 and n =
    // 39 gives m38.
    VYR_INSTANCE_NAME* made = SYN::create_unique_synthesized_name(m_u1, "m");
    EXPECT_EQ(n == 0 ? std::string("ent:u1~m") : "ent:u1~m" + std::to_string(n - 1),
              identifier(made));
  }
}

TEST_F(SYN_TEST, FoundNamesLoseTheCollectionAndGroupMarks) {
  VYR_INSTANCE_NAME* x = SYN::create_or_reuse_synthesized_name(m_u1, "x", false);
  // LCELL is the control: finding the name must clear the other four flags and leave this one.
  x->get_flags().set_flag(FLAG::VISITED | FLAG::DESTROY | FLAG::GROUP | FLAG::ACTION_POINT_ROOT |
                          FLAG::LCELL);
  EXPECT_EQ(x, SYN::create_or_reuse_synthesized_name(m_u1, "x", false));
  EXPECT_EQ(uint32_t(FLAG::LCELL), flags_of(x) & (FLAG::VISITED | FLAG::DESTROY | FLAG::GROUP |
                                                  FLAG::ACTION_POINT_ROOT | FLAG::LCELL));
  // The old content is replaced by the suffix that was searched for, whether or not a name is
  // found. A numbered search ignores "x" and looks for the current count, here 0, without making a
  // name.
  std::string buffer = "old";
  EXPECT_EQ(x, SYN::find_synthesized_name(m_u1, "x", &buffer, false));
  EXPECT_EQ("~x", buffer);
  EXPECT_EQ(nullptr, SYN::find_synthesized_name(m_u1, "x", &buffer, true));
  EXPECT_EQ("~0", buffer);
}

TEST_F(SYN_TEST, FlagWordOfASynthesizedInputPort) {
  VYR_INSTANCE_SCHEMA* schema = m_service->create_port_instance_schema("pin", nullptr, nullptr);
  const uint32_t word = FLAG::INPUT | FLAG::USER_ENTERED | FLAG::PRE_SYNTHESIS | FLAG::ENUM |
                        FLAG::VISITED | FLAG::MACHINE | FLAG::WUX_TAPPABLE | FLAG::PTERM;
  VYR_INSTANCE_NAME* port = make(INAME_NORMAL, m_u1, schema, word);
  VYR_INSTANCE_NAME* syn = SYN::create_synthesized_name(port, "", true, false);
  // PRE_SYNTHESIS, ENUM and PTERM carry over from the port. INPUT, USER_ENTERED, VISITED, MACHINE
  // and WUX_TAPPABLE are dropped, while COMB, BURIED and COMPILER_GENERATED are added.
  EXPECT_EQ(uint32_t(FLAG::PRE_SYNTHESIS | FLAG::ENUM | FLAG::PTERM | FLAG::COMB | FLAG::BURIED |
                     FLAG::COMPILER_GENERATED),
            flags_of(syn));
  EXPECT_EQ("pin~0", identifier(syn));
  EXPECT_EQ(m_u1, syn->get_parent());
}

TEST_F(SYN_TEST, KeepingASynthesizedNameKeepsWhatItDerivesFrom) {
  VYR_INSTANCE_NAME* syn = SYN::create_or_reuse_synthesized_name(m_u1, "k", false);
  for (VYR_INSTANCE_NAME* name : {syn, m_u1, m_top}) {
    // Both flags start opposite to the expected result on all three names, so the one call on syn
    // must itself reach the original and the parent.
    name->get_flags().clear_flag(FLAG::VISITED);
    name->get_flags().set_flag(FLAG::DESTROY);
  }
  syn->keep_obsv_name();
  for (VYR_INSTANCE_NAME* name : {syn, m_u1, m_top}) {
    EXPECT_TRUE(name->check_flag(FLAG::VISITED)) << key(name);
    EXPECT_FALSE(name->check_flag(FLAG::DESTROY)) << key(name);
  }
}

TEST_F(SYN_TEST, ClonesAndOwnData) {
  // Uses up number 0, so the name under test has number 1 and a copied number can be told from a
  // zero.
  SYN::create_synthesized_name(m_u1, "", true, false);
  VYR_INSTANCE_NAME* syn = SYN::create_synthesized_name(m_u1, "", true, false);
  syn->get_flags().set_flag(FLAG::LCELL);
  VYR_INSTANCE_NAME* simple = syn->simple_clone(nullptr);
  VYR_INSTANCE_NAME* full = syn->clone(nullptr);
  for (VYR_INSTANCE_NAME* copy : {simple, full}) {
    EXPECT_EQ(INAME_SYNTHESIZED, copy->get_iname_type());
    EXPECT_NE(0u, copy->get_name_id());
    // A copy is registered under an id of its own, even though it shares the schema id of its
    // source.
    EXPECT_EQ(copy, m_service->get_instance_name(copy->get_name_id()));
    EXPECT_EQ(flags_of(syn), flags_of(copy));
    EXPECT_EQ(syn->get_ischema_id(), copy->get_ischema_id());
    EXPECT_EQ(1, number(copy));
  }
  // The simple clone keeps the number but loses the link to the original, so only the full clone
  // can be asked for its identifier.
  EXPECT_EQ(nullptr, simple->get_synthesized_from());
  EXPECT_EQ(m_u1, full->get_synthesized_from());
  EXPECT_EQ("ent:u1~1", identifier(full));
  VYR_INSTANCE_NAME* fresh = syn->clone_default_name(nullptr);
  EXPECT_EQ(INAME_SYNTHESIZED, fresh->get_iname_type());
  // A default name takes over the type only; the LCELL flag set on the source is gone.
  EXPECT_EQ(0u, flags_of(fresh));

  uint32_t value = 0;
  EXPECT_TRUE(syn->get_uint_data(UINT_SYN_FROM_ID, &value));
  EXPECT_EQ(m_u1->get_name_id(), value);
  EXPECT_TRUE(syn->get_uint_data(UINT_NAME_ID, &value));
  EXPECT_EQ(syn->get_name_id(), value);
  // These members are refused on a synthesized name: both reading and writing report false.
  for (VYR_INAME_UINT_DATA_MEMBER other : {UINT_SYN_FROM_COUNT, INT_PARENT_ID, UINT_GROUP_ID}) {
    EXPECT_FALSE(syn->get_uint_data(other, &value)) << other;
    EXPECT_FALSE(syn->set_uint_data(other, 1)) << other;
  }
  // Pointing the name at a synthesized name points it at that name's original.
  VYR_INSTANCE_NAME* u2 = child(m_top, "u2");
  VYR_INSTANCE_NAME* of_u2 = SYN::create_or_reuse_synthesized_name(u2, "z", false);
  full->set_synthesized_from(of_u2, false);
  EXPECT_EQ(u2, full->get_synthesized_from());
}

TEST_F(SYN_TEST, DeletingANameTakesItFromItsParent) {
  VYR_INSTANCE_NAME* syn = SYN::create_or_reuse_synthesized_name(m_u1, "d", false);
  EXPECT_EQ((std::vector<std::string>{"u1", "u1~d"}), children_of(m_top));
  destroy(syn);
  EXPECT_EQ(std::vector<std::string>{"u1"}, children_of(m_top));
}

TEST_F(SYN_TEST, LocationIsTheOwnSchemasElseTheOriginals) {
  VYR_INSTANCE_NAME* syn = SYN::create_or_reuse_synthesized_name(m_u1, "l", false);
  // With no location on either schema the answer is null; the steps below add first the fallback
  // and then the location that overrides it.
  EXPECT_EQ(nullptr, syn->get_location());
  MSG_LOCATION_SCHEMA* original = new MSG_LOCATION_SCHEMA(1, "a.v", 3, "a.v source");
  m_u1->get_schema()->set_location(original);
  EXPECT_EQ(original, syn->get_location());
  MSG_LOCATION_SCHEMA* own = new MSG_LOCATION_SCHEMA(1, "b.v", 4, "b.v source");
  syn->get_schema()->set_location(own);
  EXPECT_EQ(own, syn->get_location());
}

// Members of a synthesized bus: the same suffix on the bus member. The bus's location is
// copied onto the member's schema only while their values differ, so asking again makes
// no new location.
TEST_F(SYN_TEST, MembersOfASynthesizedBusTakeTheBusLocationOnce) {
  VYR_GROUP_INSTANCE_SCHEMA* bus_schema = group_schema("bus", 1);
  bus_schema->set_location(new MSG_LOCATION_SCHEMA(1, "bus.v", 10, "bus source"));
  VYR_INSTANCE_NAME* bus = make(INAME_GROUP, m_top, bus_schema);
  VYR_INSTANCE_NAME* member = bus->get_member(2);
  ASSERT_NE(nullptr, member);
  // Gives the plain member a location unlike the bus's. Without the copying step the synthesized
  // member would fall back to this one.
  member->get_schema()->set_location(new MSG_LOCATION_SCHEMA(1, "member.v", 20, "member"));
  VYR_INSTANCE_NAME* syn_bus = SYN::create_or_reuse_synthesized_name(bus, "s", false);

  VYR_INSTANCE_NAME* syn_member = syn_bus->get_member(2);
  ASSERT_NE(nullptr, syn_member);
  EXPECT_EQ(member, syn_member->get_synthesized_from());
  EXPECT_EQ("ent:bus[2]~s", identifier(syn_member));
  MSG_LOCATION_SCHEMA* copied = syn_member->get_location();
  ASSERT_NE(nullptr, copied);
  // A different pointer with an equal value shows that the member got its own copy and does not
  // share the bus's object.
  EXPECT_NE(bus_schema->get_location(), copied);
  EXPECT_EQ(*bus_schema->get_location(), *copied);
  // Comparing pointers is what detects a needless new copy, since a fresh location would still
  // have an equal value.
  for (int again = 0; again < 50; ++again) {
    EXPECT_EQ(syn_member, syn_bus->get_member(2));
    EXPECT_EQ(copied, syn_member->get_location());
  }
  EXPECT_EQ(syn_member, syn_bus->create_member(2, FLAG::REG));
  EXPECT_EQ(copied, syn_member->get_location());

  // A member whose location already equals the bus's keeps it; without the location step
  // nothing is copied either.
  VYR_INSTANCE_NAME* other = bus->get_member(3);
  MSG_LOCATION_SCHEMA* equal = new MSG_LOCATION_SCHEMA(*bus_schema->get_location());
  other->get_schema()->set_location(equal);
  VYR_INSTANCE_NAME* syn_other = syn_bus->get_member(3);
  // The synthesized member has no location of its own here, so the pointer returned is the one set
  // on the plain member.
  EXPECT_EQ(equal, syn_other->get_location());
  VYR_INSTANCE_NAME* fourth = static_cast<SYN*>(syn_bus)->create_member(4);
  EXPECT_EQ("ent:bus[4]~s", identifier(fourth));
  // Asks the schema directly, because get_location() on the name would go on to the original when
  // its own schema has none.
  EXPECT_EQ(nullptr, fourth->get_schema()->get_location());
}

TEST_F(SYN_TEST, MisuseStopsWithItsConditionText) {
  VYR_INSTANCE_NAME* syn = SYN::create_or_reuse_synthesized_name(m_u1, "m", false);
  // A synthesized name that was never given an original, made through the service and not through
  // the creating functions. The "syn_from != 0" rows need this state.
  VYR_SYN_INSTANCE_NAME* bare = nullptr;
  {
    VYR_INSTANCE_SCHEMA* schema = comp_schema("u1~5");
    bare = static_cast<VYR_SYN_INSTANCE_NAME*>(
        m_service->create_instance_name(INAME_SYNTHESIZED, schema, 0, nullptr, 0));
  }
  ASSERT_NE(nullptr, bare);
  std::string text;
  VYR_MAP_OF_INSTANCE_NAME_CS map;
  struct ROW {
    const char* condition;
    // The call is stored and run only inside the expectation, so its error is caught there and not
    // while the table is built.
    std::function<void()> call;
  };
  // The first rows set out the argument rules: an empty text needs the numbered flag whatever the
  // search flag says, and a text without a number needs the search. The others call what a
  // synthesized name refuses or what cannot work without an original.
  const ROW rows[] = {
      {"Invalid arguments to create_synthesized_name()",
       [&] { SYN::create_synthesized_name(m_u1, "", false, false); }},
      {"Invalid arguments to create_synthesized_name()",
       [&] { SYN::create_synthesized_name(m_u1, "", false, true); }},
      {"Use do_search=true to create name of type src~<append_str>",
       [&] { SYN::create_synthesized_name(m_u1, "t", false, false); }},
      {"original_iname != 0", [&] { SYN::create_or_reuse_synthesized_name(nullptr, "t", false); }},
      {"Illegal function called: VYR_SYN_INSTANCE_NAME::find_member().",
       [&] { syn->find_member(0, &text); }},
      {"Error accessing data member.  Not data member owner", [&] { syn->set_m_children(&map); }},
      {"id_changed == false", [&] { syn->set_synthesized_from(m_u1, true); }},
      {"from", [&] { syn->set_m_syn_from(nullptr); }},
      {"syn_from != 0", [&] { bare->get_identifier(&text); }},
      {"syn_from != 0", [&] { bare->get_synthesized_name(&text); }},
      {"syn_from != 0", [&] { bare->get_location(); }},
      {"syn_from != 0", [&] { bare->get_next_synthesized_id(); }},
      {"syn_from != 0", [&] { bare->get_m_count_synthesized_from(); }},
      {"syn_from != 0", [&] { bare->append_synthesized_text(&text); }},
      {"get_m_syn_from() != 0", [&] { bare->get_original_iname(); }},
      {"original_iname != 0", [&] { SYN::create_synthesized_name(nullptr, "", true, false); }},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.condition);
    EXPECT_INTERNAL_ERROR(row.call(), row.condition);
  }
  // Null is accepted where a real map was refused above, and the name still has no children.
  syn->set_m_children(nullptr);
  EXPECT_EQ(nullptr, syn->get_m_children());

  // Opened after the table, so the single line expected is the one from the call below.
  VYR_DEBUG_CAPTURE debug;
  EXPECT_INTERNAL_ERROR(syn->set_m_count_synthesized_from(3),
                        "Error accessing data member.  Not data member owner");
  ASSERT_EQ(1u, debug.lines().size());
  // Addresses differ from run to run, so they are masked before the text is compared.
  const std::string line = vyr_mask_addresses(debug.lines()[0]);
  EXPECT_EQ(0u, line.find("Illegal call to set_m_count_synthesized_from: <addr> ")) << line;
  EXPECT_EQ("u1~m.", line.substr(line.size() - 5)) << line;
}

TEST_F(SYN_TEST, ASchemaThatDoesNotExtendTheOriginalsHasNoSuffix) {
  VYR_INSTANCE_NAME* syn = SYN::create_or_reuse_synthesized_name(m_u1, "w", false);
  std::string text;
  // The suffix is whatever follows the original's identifier. An identifier equal to "u1" leaves
  // nothing over, and the length check stops it.
  syn->get_schema()->set_identifier("u1");
  EXPECT_INTERNAL_ERROR(syn->append_synthesized_text(&text), "syn_from_len < this_len");
  // Longer than "u1", so it passes the length check, but the character after the shared start is
  // "x" and not "~".
  syn->get_schema()->set_identifier("u1x~w");
  EXPECT_INTERNAL_ERROR(syn->append_synthesized_text(&text), "syn_len > 0 && *syn_str== '~'");
  // Puts the proper identifier back, so the name is well formed again when the fixture is torn
  // down.
  syn->get_schema()->set_identifier("u1~w");
}

TEST_F(SYN_TEST, StringNameOfANumberIsTheOriginalsPathAndTheNumber) {
  if (!paths_built()) GTEST_SKIP() << "waits for the paths of names";
  VYR_INSTANCE_NAME* syn = SYN::create_or_reuse_synthesized_name(m_u1, "a", false);
  const std::string short_path = m_u1->get_short_hpath();
  EXPECT_EQ(short_path + "~7", SYN::get_syn_string_name(m_u1, 7, true));
  // Starting from "u1~a" gives the same result as starting from u1: the path is the original's, so
  // "~a" does not appear before "~7".
  EXPECT_EQ(short_path + "~7", SYN::get_syn_string_name(syn, 7, true));
  std::string full;
  m_u1->get_hierarchy_path(&full);
  std::string text = "old";
  // With a buffer passed in, its old content is replaced and the same text is also returned.
  EXPECT_EQ(full + "~12", SYN::get_syn_string_name(syn, 12, false, &text));
  EXPECT_EQ(full + "~12", text);
  std::string path;
  // The path of the name itself does keep its text suffix, and get_synthesized_name() yields the
  // same full path.
  EXPECT_EQ(full + "~a", syn->get_hierarchy_path(&path));
  EXPECT_EQ(full + "~a", syn->get_synthesized_name(&path));
}

}  // namespace
