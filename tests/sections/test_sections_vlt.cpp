// A section tree with subsections, assignments and clocks through an archive file.
#include "sections_fixture.h"
#include "vyr_clock_sys.h"
#include "vyr_vlt_containers.h"

namespace {

// The stored root is the top section; the clock collection follows it.
VYR_CLOCK_COL* g_clocks = nullptr;

bool root_xfr(VYR_VLT_SEGMENT& s, VYR_SECTION*& root) {
  vyr_xfr_root_field(s, root, "top", 1);
  vyr_xfr_root_field(s, g_clocks, "clocks", 2);
  return true;
}

struct TREE {
  VYR_SECTION* top = nullptr;
  VYR_CLOCK_COL* clocks = nullptr;
};

}  // namespace

using SectionStore = SectionTest;

TEST_F(SectionStore, TreeWithSubsectionsAssignmentsAndClocksRoundTrips) {
  VYR_TEMP_DIR dir;
  {
    // Options are not stored by this test: the sections carry assignments only.
    VYR_SECTION* chip = m_top->create_subsection(MRV_SECTION_TYPE_CHIP, "Chip");
    VYR_SECTION* sub = chip->create_subsection(MRV_SECTION_TYPE_OPTION_DEFAULTS, "opts");
    m_top->create_assignment(nullptr, nullptr, "", "top|u", var(10), nullptr, "high", nullptr);
    // Made by the container alone: no section.
    m_top->create_assignment(nullptr, nullptr, nullptr, "", "top|a", var(10), nullptr, "low",
                             nullptr, nullptr);
    sub->create_assignment(nullptr, nullptr, "", "", var(80), nullptr, "full", nullptr);
    VYR_CLOCK_COL* clocks = new VYR_CLOCK_COL();
    VYR_SECTION* clk = clocks->create_clock("clk", m_top.get());
    clk->create_assignment(nullptr, nullptr, "", "", MRV_VARIABLE_TYPE_CLOCK_PERIOD, nullptr,
                           "10 ns", nullptr);
    VYR_SECTION* div = clocks->create_clock("div", m_top.get());
    div->create_assignment(nullptr, nullptr, "", "", MRV_VARIABLE_TYPE_CLOCK_BASE, nullptr, "clk",
                           nullptr);
    div->create_assignment(nullptr, nullptr, "", "", MRV_VARIABLE_TYPE_CLOCK_DIVIDE, nullptr, "2",
                           nullptr);
    g_clocks = clocks;
    VYR_SECTION* root = m_top.get();
    VLT_ARCHIVE archive(dir.file("db").c_str());
    ASSERT_TRUE(vlt_write_ptr(archive, "", "vyr", root_xfr, root));
    delete clocks;
    m_top.reset();
  }
  m_mgr.reset();
  g_clocks = nullptr;
  TREE tree;
  VLT_ARCHIVE archive(dir.file("db").c_str());
  ASSERT_TRUE(vlt_read_ptr(archive, "", "vyr", root_xfr, tree.top));
  tree.clocks = g_clocks;
  ASSERT_NE(nullptr, tree.top);
  ASSERT_NE(nullptr, tree.clocks);
  VYR_SECTION* top = tree.top;
  EXPECT_EQ(MRV_SECTION_TYPE_COMPILE_INSTANCE, top->get_section_type());
  EXPECT_EQ("top", top->get_name());
  VYR_SECTION* chip = top->find_section(MRV_SECTION_TYPE_CHIP, "chip");
  ASSERT_NE(nullptr, chip);
  EXPECT_EQ(top, chip->get_parent());
  VYR_SECTION* sub = chip->find_section(MRV_SECTION_TYPE_OPTION_DEFAULTS, "OPTS");
  ASSERT_NE(nullptr, sub);
  EXPECT_EQ(chip, sub->get_parent());
  ASSERT_EQ(2u, top->container().size());
  VYR_ASSIGNMENT* w = *top->begin_assignment();
  VYR_ASSIGNMENT* a = *++top->begin_assignment();
  EXPECT_EQ(top, a->get_section());
  EXPECT_EQ("top|u", target_of(a));
  EXPECT_EQ("high", value_of(a));
  // The read container still re-sorts the assignment without section on an argument change.
  EXPECT_EQ(nullptr, w->get_section());
  w->add_argument(static_cast<MRV_ARGUMENT_TYPE_ENUM>(4), "r");
  EXPECT_EQ(a, top->container().find_assignment(var(10)));
  EXPECT_EQ(w, *++top->begin_assignment());
  top->container().remove_assignment(w);
  delete w;
  EXPECT_EQ(sub, (*sub->begin_assignment())->get_section());
  // The ring came back: every section once, with the clocks in it.
  std::vector<VYR_SECTION*> r = ring(top);
  EXPECT_EQ(5u, r.size());
  for (VYR_SECTION* s : r) EXPECT_EQ(s, s->get_next_section()->get_prev_section());
  ASSERT_EQ(2u, tree.clocks->size());
  VYR_SECTION* div = *tree.clocks->find_clock("div");
  EXPECT_EQ(MRV_SECTION_TYPE_CLOCK, div->get_section_type());
  EXPECT_EQ(nullptr, div->get_parent());
  BIG_TIME p;
  ASSERT_TRUE(vyr_get_tmax_for(div, tree.clocks, &p, true));
  EXPECT_EQ("5.00 ns", p.to_string(2));
  // Every section shares the manager that was read back.
  VYR_ASGN_INFO_MGR* mgr = top->get_asgn_info_mgr();
  ASSERT_NE(nullptr, mgr);
  for (VYR_SECTION* s : r) EXPECT_EQ(mgr, s->get_asgn_info_mgr());
  // New subsections and lookups work on the read tree.
  EXPECT_EQ(sub, chip->create_subsection(MRV_SECTION_TYPE_OPTION_DEFAULTS, "opts"));
  delete tree.clocks;
  delete top;
  delete mgr;
}

// A stored tree cut short anywhere in its payload (and sealed again) is a read error, and
// the discard of what was read so far frees everything once, whatever was half read: the
// manager without its search key, a cache without its slices, assignments outside their
// containers.
TEST_F(SectionStore, TreeCutShortAnywhereIsAReadErrorThatLeavesNothing) {
  std::vector<unsigned char> bytes;
  {
    VYR_SECTION* chip = m_top->create_subsection(sec(24), "Chip");
    chip->create_subsection(sec(12), "opts")
        ->create_assignment(nullptr, nullptr, "", "", var(80), nullptr, "full", nullptr);
    m_top->create_assignment(nullptr, nullptr, "", "top|u", var(10), nullptr, "high", nullptr);
    VYR_CLOCK_COL clocks;
    clocks.create_clock("clk", m_top.get())
        ->create_assignment(nullptr, nullptr, "", "", var(197), nullptr, "10 ns", nullptr);
    g_clocks = &clocks;
    VYR_SECTION* root = m_top.get();
    ASSERT_TRUE(vlt_write_ptr_to_buffer(bytes, root_xfr, root));
    g_clocks = nullptr;
  }
  const size_t header = 40;
  for (size_t keep = header; keep < bytes.size(); ++keep) {
    SCOPED_TRACE(keep);
    std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + static_cast<long>(keep));
    vlt_seal_buffer(cut);
    VYR_SECTION* read = nullptr;
    g_clocks = nullptr;
    EXPECT_THROW(vlt_read_ptr_from_buffer(cut.data(), cut.size(), root_xfr, read),
                 VLT_DATABASE_EXCEPTION);
    EXPECT_EQ(nullptr, read);
    EXPECT_EQ(nullptr, vyr_asgn_to_position);
  }
}
