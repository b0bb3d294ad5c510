// Clock collections and the clock getters.
#include "sections_fixture.h"
#include "vyr_clock_sys.h"

namespace {

const char* const k136007 = "136007 Can't find clock settings \"%s\" in current project";

// Keeps one clock collection whose sections join the ring of m_top. A test fills it through
// clock(), calls the clock getters on it, and then checks both the stored result and the messages
// captured in m_posts.
class Clocks : public SectionTest {
 protected:
  // Adds one assignment per pair of variable type number and value text. A name that exists
  // already is not refused, so a loop that reuses a name has to destroy its clock at the end of
  // each round.
  VYR_SECTION* clock(const char* name, std::vector<std::pair<int, const char*>> settings) {
    VYR_SECTION* c = m_col.create_clock(name, m_top.get());
    for (auto& s : settings) c->create_assignment(var(s.first), s.second, nullptr);
    return c;
  }
  static std::string text(const char* format, const char* arg) {
    char buf[512];
    std::snprintf(buf, sizeof buf, format, arg);
    return buf;
  }
  // The clocks are linked into the ring of m_top and share its record manager, so both collections
  // go before the base class releases m_top.
  void TearDown() override {
    m_dest.reset();
    m_clocks.reset();
    SectionTest::TearDown();
  }
  std::unique_ptr<VYR_CLOCK_COL> m_clocks{new VYR_CLOCK_COL()};
  // Bound once to the collection that m_clocks starts with. It needs m_clocks to be declared
  // before it, and a test must not reset m_clocks while it still uses m_col.
  VYR_CLOCK_COL& m_col = *m_clocks;
  std::unique_ptr<VYR_CLOCK_COL> m_dest;
};

}  // namespace

TEST_F(Clocks, CollectionFindsExactNamesAndDestroysByIdentity) {
  VYR_SECTION* clk = m_col.create_clock("clk", m_top.get());
  // A second clock of the same name is accepted. Lookups go on answering the first, so the removal
  // of twin below shows that a pointer removes exactly that section.
  VYR_SECTION* twin = m_col.create_clock("clk", m_top.get());
  EXPECT_EQ(MRV_SECTION_TYPE_CLOCK, clk->get_section_type());
  EXPECT_EQ(nullptr, clk->get_parent());
  EXPECT_EQ(m_mgr.get(), clk->get_asgn_info_mgr());
  EXPECT_EQ(m_col.end(), m_col.find_clock("CLK"));
  EXPECT_EQ(clk, *m_col.find_clock("clk"));
  // Top plus two clocks: a clock joins the ring of the section passed in, although its parent
  // stays null.
  EXPECT_EQ(3u, ring(m_top.get()).size());
  EXPECT_TRUE(m_col.destroy_clock(twin));
  EXPECT_EQ(clk, *m_col.find_clock("clk"));
  EXPECT_FALSE(m_col.destroy_clock(std::string("CLK")));
  EXPECT_TRUE(m_col.destroy_clock(std::string("clk")));
  EXPECT_EQ(0u, m_col.size());
  EXPECT_EQ(1u, ring(m_top.get()).size());
  EXPECT_INTERNAL_ERROR(m_col.destroy_clock(static_cast<VYR_SECTION*>(nullptr)), "clock != 0");
  EXPECT_INTERNAL_ERROR(m_col.destroy_clock(m_col.end()), "clock != m_clocks.end()");
}

TEST_F(Clocks, LookupReportsMissingClocksAsErrorOrWarning) {
  clock("clk", {{197, "10 ns"}});
  // The third argument asks for a message and the fourth turns error 136007 into warning 136013.
  // With the third false, the search for "quiet" leaves no entry in the list below.
  EXPECT_EQ(nullptr, vyr_get_clock_pointer("CLK", &m_col, true, false));
  EXPECT_EQ(nullptr, vyr_get_clock_pointer("gone", &m_col, true, true));
  EXPECT_EQ(nullptr, vyr_get_clock_pointer("quiet", &m_col, false, false));
  EXPECT_EQ(
      (std::vector<std::string>{
          "136007 Can't find clock settings \"CLK\" in current project",
          "136013 Can't find clock settings \"gone\" in current project -- ignoring clock settings"}),
      posted());
  // An empty name or a null collection breaks a precondition and is an internal error, not a
  // missing clock.
  EXPECT_INTERNAL_ERROR(vyr_get_clock_pointer("", &m_col, true, false), "!name.empty()");
  EXPECT_INTERNAL_ERROR(vyr_get_clock_pointer("clk", nullptr, true, false), "clock_col != 0");
  (void)k136007;
}

TEST_F(Clocks, PeriodFollowsTheBaseChainWithMultiplyAndDivide) {
  VYR_SECTION* base = clock("base", {{197, "10 ns"}, {201, "30"}});
  // The clock names its base through 202, and its own 204, 205 and 203 then act on what the base
  // answers: multiply, divide and invert. It has no period of its own.
  VYR_SECTION* derived = clock("derived", {{202, "base"}, {204, "2"}, {205, "3"}, {203, "on"}});
  BIG_TIME p;
  ASSERT_TRUE(vyr_get_tmax_for(base, &m_col, &p, true));
  int64_t base_fs = p.get_storage_number();
  ASSERT_TRUE(vyr_get_tmax_for(derived, &m_col, &p, true));
  // The base period is multiplied first and divided afterwards in whole storage units: 10 ns * 2 /
  // 3 is about 6.67 ns, with the remainder cut off. Dividing first could lose more.
  EXPECT_EQ(base_fs * 2 / 3, p.get_storage_number());
  int delay = 0;
  EXPECT_TRUE(vyr_get_tmax_for(std::string("base"), &m_col, &delay, true));
  // The int overload answers in picoseconds, so 10 ns is 10000.
  EXPECT_EQ(10000, delay);
  VYR_SECTION* b = nullptr;
  ASSERT_TRUE(vyr_get_base_clock_for(derived, &m_col, &b, false));
  EXPECT_EQ(base, b);
  std::string name;
  ASSERT_TRUE(vyr_get_base_clock_for("derived", &m_col, &name, true, false));
  EXPECT_EQ("base", name);
  // A clock that names no base is its own base, which is where the chain ends.
  ASSERT_TRUE(vyr_get_base_clock_for("base", &m_col, &name, true, false));
  EXPECT_EQ("base", name);
  int duty = 0;
  EXPECT_TRUE(vyr_get_clock_duty_cycle_for(derived, &m_col, &duty, true));
  // Inverting takes the base's duty cycle from 100: 100 - 30 = 70.
  EXPECT_EQ(70, duty);
  int factor = 0;
  EXPECT_TRUE(vyr_get_clock_multiply_for(derived, &m_col, &factor, true, false));
  EXPECT_EQ(2, factor);
  EXPECT_TRUE(vyr_get_clock_divide_for(std::string("derived"), &m_col, &factor, true));
  EXPECT_EQ(3, factor);
  // Without a multiply assignment the factor is 1, and that counts as success.
  EXPECT_TRUE(vyr_get_clock_multiply_for(base, &m_col, &factor, true, false));
  EXPECT_EQ(1, factor);
  EXPECT_TRUE(posted().empty());
}

TEST_F(Clocks, RequirementIsAPeriodOrAFrequencyAndOnlyOnInverts) {
  // A frequency requirement is read as its period.
  const struct {
    const char* requirement;
    // A frequency f becomes 1 / f: 1 GHz gives 1000 ps, and 250 kHz gives 4 microseconds, which is
    // 4000000 ps.
    int delay;
  } periods[] = {{"10 ns", 10000}, {"100 MHz", 10000}, {"1 GHz", 1000}, {"250 kHz", 4000000}};
  for (const auto& c : periods) {
    SCOPED_TRACE(c.requirement);
    VYR_SECTION* clk = clock("clk", {{197, c.requirement}});
    int delay = 0;
    EXPECT_TRUE(vyr_get_tmax_for(clk, &m_col, &delay, true));
    EXPECT_EQ(c.delay, delay);
    ASSERT_TRUE(m_col.destroy_clock(clk));
  }
  // Only an on/off value of "on" inverts the base's duty cycle.
  const struct {
    const char* invert;
    // Case is folded, so "ON" also gives 100 - 30 = 70, while "true" and "1" leave the base's 30.
    int duty;
  } inverts[] = {{"on", 70}, {"ON", 70}, {"true", 30}, {"1", 30}, {"off", 30}, {"", 30}};
  clock("base", {{197, "10 ns"}, {201, "30"}});
  for (const auto& c : inverts) {
    SCOPED_TRACE(c.invert);
    VYR_SECTION* derived = clock("derived", {{202, "base"}, {203, c.invert}});
    int duty = 0;
    EXPECT_TRUE(vyr_get_clock_duty_cycle_for(derived, &m_col, &duty, true));
    EXPECT_EQ(c.duty, duty);
    ASSERT_TRUE(m_col.destroy_clock(derived));
  }
  EXPECT_TRUE(posted().empty());
}

TEST_F(Clocks, FailuresPostTheirMessages) {
  clock("bare", {});
  clock("orphan", {{202, "nowhere"}});
  // Its base "ok" is created only on the next line. Base names are resolved when a getter runs, so
  // the order of creation does not matter.
  clock("zero_mul", {{202, "ok"}, {204, "0"}, {205, "2"}});
  clock("ok", {{197, "10 ns"}});
  clock("duty0", {{197, "5 ns"}, {201, "0"}});
  clock("bad_req", {{197, "soon"}});
  BIG_TIME p;
  EXPECT_FALSE(vyr_get_tmax_for(std::string("bare"), &m_col, &p, true));
  // A base name that names no clock: false, nothing posted.
  EXPECT_FALSE(vyr_get_tmax_for(std::string("orphan"), &m_col, &p, true));
  // Multiply 0: reported, still divided, false.
  EXPECT_FALSE(vyr_get_tmax_for(std::string("zero_mul"), &m_col, &p, true));
  BIG_TIME ok;
  ok.set_time("10 ns", false);
  // The multiply is left out and the divide by 2 still applies, so p holds 5 ns although the call
  // answered false.
  EXPECT_EQ(ok.get_storage_number() / 2, p.get_storage_number());
  int duty = 0;
  EXPECT_FALSE(vyr_get_clock_duty_cycle_for(std::string("duty0"), &m_col, &duty, true));
  // A duty cycle outside 1 to 99 is replaced by 50, and the call still answers false.
  EXPECT_EQ(50, duty);
  EXPECT_FALSE(vyr_get_tmax_for(std::string("bad_req"), &m_col, &p, true));
  int factor = 0;
  // Asked for directly with the last argument true, the same assignment is reported as 136010,
  // where the period calculation reported it as 136009.
  EXPECT_FALSE(
      vyr_get_clock_multiply_for(*m_col.find_clock("zero_mul"), &m_col, &factor, true, true));
  EXPECT_EQ(0, factor);
  int delay = 0;
  EXPECT_FALSE(vyr_get_tmax_for(std::string("missing"), &m_col, &delay, true));
  // A failed request for an int delay stores this marker, one above the smallest int, so it can't
  // be taken for a real delay of 0.
  EXPECT_EQ(-2147483647, delay);
  // Seven calls failed but six messages stand here, in call order; "orphan" is the silent one.
  EXPECT_EQ(
      (std::vector<std::string>{
          "136008 Clock settings \"bare\" must have specified frequency",
          "136009 Assignment clock_multiply is a negative number or zero, but must be a positive number",
          "136011 Clock settings \"duty0\" specifies duty cycle of 0, but must specify duty cycle between 1 and 99",
          "136014 Assigned clock_period is 0, but must be a positive number greater than 0. Using default fmax requirement.",
          "136010 Assignment clock_multiply is a negative number or zero, but must be a positive number. Assignment will be ignored",
          "136007 Can't find clock settings \"missing\" in current project"}),
      posted());
}

TEST_F(Clocks, OffsetIsTheDerivedClocksOwnAndDelaysOutOfRangeAreReported) {
  clock("base", {{197, "10 ns"}});
  clock("shifted", {{202, "base"}, {206, "2 ns"}});
  clock("plain", {{202, "base"}});
  // 9000 s is 9 * 10^15 ps, far above the 2147483647 an int can hold, while a BIG_TIME still holds
  // it.
  clock("huge", {{197, "9000 s"}});
  BIG_TIME off;
  EXPECT_TRUE(vyr_get_clock_offset_for(std::string("shifted"), &m_col, &off, true));
  EXPECT_EQ("2.00 ns", off.to_string(2));
  int delay = 0;
  // Without an offset assignment the answer is 0 with success, and no message is posted.
  EXPECT_TRUE(vyr_get_clock_offset_for(std::string("plain"), &m_col, &delay, true));
  EXPECT_EQ(0, delay);
  EXPECT_TRUE(vyr_get_clock_offset_for(std::string("base"), &m_col, &off, true));
  EXPECT_EQ(0, off.get_storage_number());
  // The period converts to no delay: reported, but the period itself was found.
  EXPECT_TRUE(vyr_get_tmax_for(std::string("huge"), &m_col, &delay, true));
  EXPECT_EQ(-2147483647, delay);
  BIG_TIME huge;
  huge.set_time("9000 s", false);
  EXPECT_EQ((std::vector<std::string>{"136012 Delay " + huge.to_string(2) +
                                      " is out of acceptable range"}),
            posted());
}

TEST_F(Clocks, CycleOfBaseClocksAnswersNoBase) {
  // a and b name each other, and c enters that loop from outside. The chain never reaches a clock
  // without a base, so the getters have to notice the repeat and stop.
  clock("a", {{202, "b"}, {201, "40"}});
  clock("b", {{202, "a"}});
  clock("c", {{202, "a"}});
  VYR_SECTION* self = clock("self", {{202, "self"}, {197, "4 ns"}});
  BIG_TIME p;
  EXPECT_FALSE(vyr_get_tmax_for(std::string("b"), &m_col, &p, true));
  EXPECT_FALSE(vyr_get_tmax_for(std::string("c"), &m_col, &p, true));
  int duty = 7;
  EXPECT_FALSE(vyr_get_clock_duty_cycle_for(std::string("b"), &m_col, &duty, true));
  // In a cycle the caller's variable keeps its old value, here 7, unlike the out-of-range duty
  // cycle, which stores 50.
  EXPECT_EQ(7, duty);
  BIG_TIME off;
  EXPECT_FALSE(vyr_get_clock_offset_for(std::string("c"), &m_col, &off, true));
  VYR_SECTION* base = nullptr;
  EXPECT_FALSE(vyr_get_base_clock_for(*m_col.find_clock("a"), &m_col, &base, false));
  EXPECT_TRUE(posted().empty());
  // A clock named as its own base is a base clock.
  EXPECT_TRUE(vyr_get_base_clock_for(self, &m_col, &base, false));
  EXPECT_EQ(self, base);
}

TEST_F(Clocks, MultiplyThatOverflowsThePeriodIsReported) {
  clock("base", {{197, "1 s"}});
  // 1 s times 2000000000 is 2 * 10^21 ps, beyond a signed 64-bit count even in picoseconds.
  clock("fast", {{202, "base"}, {204, "2000000000"}});
  BIG_TIME p;
  EXPECT_FALSE(vyr_get_tmax_for(std::string("fast"), &m_col, &p, true));
  BIG_TIME one;
  one.set_time("1 s", false);
  // The multiply is dropped and p keeps the base's period; the message names that 1 s and not the
  // product.
  EXPECT_EQ(one.get_storage_number(), p.get_storage_number());
  ASSERT_EQ(1u, posted().size());
  EXPECT_EQ("136012 Delay " + one.to_string(2) + " is out of acceptable range", posted()[0]);
}

TEST_F(Clocks, UpdateAndSweepFollowTheSeenMarks) {
  m_dest.reset(new VYR_CLOCK_COL());
  VYR_SECTION* keep = clock("keep", {{197, "10 ns"}});
  clock("gone", {});
  VYR_CLOCK_COL& dest = *m_dest;
  VYR_SECTION* old = dest.create_clock("keep", m_top.get());
  VYR_ASSIGNMENT* old_req = old->create_assignment(MRV_VARIABLE_TYPE_CLOCK_PERIOD, "5 ns", nullptr);
  VYR_CLONE_TOOLKIT kit;
  // The mark is cleared on the source so that the mark found on old afterwards must come from the
  // update itself.
  keep->clear_flag(VYR_SECTION::FLAG_VISITED);
  m_col.update_to(&kit, &dest);
  // "keep" is merged into old, and "gone", which dest lacks, is cloned in: two clocks.
  EXPECT_EQ(2u, dest.size());
  EXPECT_EQ(old, *dest.find_clock("keep"));
  EXPECT_TRUE(old->test_flag(VYR_SECTION::FLAG_VISITED));
  // The existing assignment object stays and takes over the source's value, so pointers to it
  // remain valid.
  EXPECT_EQ("10 ns", value_of(old_req));
  (*m_col.find_clock("gone"))->clear_flag(VYR_SECTION::FLAG_VISITED);
  keep->set_flag(VYR_SECTION::FLAG_VISITED);
  m_col.sweep_assignments();
  EXPECT_EQ(1u, m_col.size());
  EXPECT_EQ(m_col.end(), m_col.find_clock("gone"));
}
