// The settings reader on a real project in a temporary directory: a creating read of every
// kind of setting, its edge cases and messages, the name-syntax conversion and a
// resynchronisation after edits.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "asgn_test_util.h"
#include "pyr_notes/pyr_msgs.h"
#include "vyr_action_point_sys.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_asgn_reader_sys.h"
#include "vyr_inst_name_sys.h"
#include "vyr_location_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_options_sys.h"
#include "vyr_src_comp_sys.h"
#include "vyr_test_support.h"
#include "vyr_tools_sys.h"

namespace {

typedef VYR_CMP_ACTION_PT_INSTANCE CAP;

// The instance open in the name manager for the scope (declared after the instance, so that
// it closes first).
class OPEN_SCOPE {
 public:
  explicit OPEN_SCOPE(CAP* cap) { VYR_NAME_MGR::init(cap); }
  // Some tests close the name manager by hand inside the scope, so the destructor closes it only
  // if it is still open.
  ~OPEN_SCOPE() {
    if (VYR_NAME_MGR::is_initialized()) VYR_NAME_MGR::uninit();
  }
};

const VYR_ASSIGNMENT::FLAG_ENUM k_visited = vyr_asgn_flag(1);

// Two clocks, two files (one with a library), node and default settings, the top-level
// entity, chip settings (the device, a node, an old-syntax target) and one entity's setting.
const char* const k_fixture =
    "top_design_unit = top\n"
    "chip_part = X100\n"
    "pad_standard = lvds to=io_a\n"
    "pin_site = PIN_A1 to=u1~1[3]\n"
    "clock_period = \"10 ns\" section=clk_a\n"
    "clock_period = \"20 ns\" section=clk_b\n"
    "clock_duty = 40 section=clk_b\n"
    "hdl_source_vhdl = rtl/a.vhd arg.library=mylib\n"
    "hdl_source_verilog = rtl/b.v\n"
    "opt_effort = high\n"
    "keep_register = on\n"
    "fanout_cap = 12 to=core|reg\n"
    "fanout_cap = 4 to=u2 entity=alu\n";

// Whether a call runs, or stops with "not built yet".
template <class F>
bool is_built(F&& call) {
  // Inside this scope an internal error arrives as MSG_INTERNAL_ERROR_THROWN, which lets the probe
  // read its condition text.
  VYR_THROWING_HANDLER_SCOPE scope;
  try {
    call();
  } catch (const MSG_INTERNAL_ERROR_THROWN& e) {
    // Just this one condition text counts as not built. Any other internal error gives true, so
    // the tests that depend on the probe run and show the error instead of being skipped.
    return std::string("not built yet") != e.condition();
  }
  return true;
}

// Sets up two search keys and compares them, as a read would need to. The comparison result does
// not matter, only whether the calls get through. The static keeps the answer, so the probe runs
// once per process.
bool search_key_built() {
  static const bool built = is_built([] {
    MRV_ASSIGNMENT a(var(10), "opt_effort", "low"), b(var(11), "fanout_cap", "1");
    VYR_MRV_SEARCH_KEY ka, kb;
    ka.set_assignment(&a);
    kb.set_assignment(&b);
    (void)(ka < kb);
  });
  return built;
}

// Probes the sweep of entity settings on a record over an empty component collection and keeps the
// answer for the whole process. with_built() uses it to choose the reader flags.
bool entity_reader_built() {
  static const bool built = is_built([] {
    VYR_SOURCE_COMPONENT_COL col;
    VYR_ENTITY_SETTINGS_RECORD record("", &col);
    vyr_sweep_entity_assignments(&record);
  });
  return built;
}

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper
// function it would leave the helper and let the test run on.
#define WAITS_FOR_SEARCH_KEY() \
  if (!search_key_built()) GTEST_SKIP() << "waits for the settings search key"

class AsgnReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { MRV_MANAGER::init_mrv_manager(); }
  // Takes things down from the inside out: first the name manager, then the project, then the
  // settings manager that holds the project. The two checks let a test end with either of the
  // first two already closed.
  void TearDown() override {
    if (VYR_NAME_MGR::is_initialized()) VYR_NAME_MGR::uninit();
    if (mgr()->is_project_open()) mgr()->close_project(false);
    MRV_MANAGER::uninit_mrv_manager();
  }
  static MRV_MANAGER* mgr() { return MRV_MANAGER::get_mrv_manager(); }
  std::string settings_path() const { return m_dir.file("rev.vset"); }

  void open(const std::string& body, bool read_only = false) {
    // The header line is added here, so the texts passed by the tests hold settings lines alone.
    asgn_write_file(settings_path(), "vyrset 1\n" + body);
    ASSERT_EQ(0, mgr()->open_project(m_dir.path().c_str(), "proj", "rev", read_only, true, true,
                                     false, false))
        << mgr()->get_last_error_text();
  }
  // Closes and opens the project again on a new text.
  void reopen(const std::string& body) {
    // The old project is closed first, because open() writes the same rev.vset and opens the same
    // revision again.
    mgr()->close_project(false);
    open(body);
  }

  // Entity settings are left out while their reader is not built.
  static uint32_t with_built(uint32_t flags) {
    // While the entity reader is not built, flags of 1 become 1 | (1 << SKIP_IYD_FILES), so the
    // other kinds of setting can still be tested.
    return entity_reader_built() ? flags : flags | (1u << VYR_ASGN_READER::SKIP_IYD_FILES);
  }
  // Makes a new reader for each call, because one reader accepts a single read. A failed read
  // comes back as an empty pointer, which the tests check before they use the instance.
  std::unique_ptr<CAP> read_cap(uint32_t flags = 1u) {
    VYR_ASGN_READER reader(with_built(flags));
    return std::unique_ptr<CAP>(reader.read_cap_inst());
  }

  // Chip assignments by variable.
  static std::vector<VYR_ASSIGNMENT*> chip_asgns(CAP* cap, MRV_VARIABLE_TYPE_ENUM type) {
    // The instance must have a chip. The result follows the chip's own order, so a test that
    // expects several settings sorts them before it compares.
    std::vector<VYR_ASSIGNMENT*> out;
    VYR_CHIP* chip = cap->get_chip();
    for (auto it = chip->begin_assignment(); it != chip->end_assignment(); ++it)
      if ((*it)->get_mrv_type() == type) out.push_back(*it);
    return out;
  }
  static std::string value_of(const VYR_ASSIGNMENT* asgn) {
    std::string v;
    return asgn->get_value_str(v);
  }
  // The short path of the first option's target.
  static std::string target_path_of(const VYR_ASSIGNMENT* asgn) {
    // A marker text stands in for a missing option or a target that is not a name, so a failed
    // comparison shows which of the two was met.
    if (asgn->generated_option_count() == 0) return "<none>";
    VYR_INSTANCE_NAME* name = (*asgn->begin_generated_option())->cast_target_to_iname();
    return name ? name->get_short_hpath() : "<not a name>";
  }
  // The settings of an entity's component: "name=value", with " visited" when marked.
  static std::vector<std::string> entity_settings(CAP* cap, const char* entity) {
    std::vector<std::string> seen;
    VYR_SOURCE_COMPONENT* comp = cap->get_source_components()->find(entity);
    if (!comp) return {"<no component>"};
    // Walks three levels: the component's section collections, the sections in each, and the
    // assignments in each section. A marked setting of value 4 comes out as "fanout_cap=4
    // visited".
    for (auto col = comp->begin_sections(); col != comp->end_sections(); ++col)
      for (VYR_SECTION* section : **col)
        for (auto it = section->begin_assignment(); it != section->end_assignment(); ++it)
          seen.push_back((*it)->get_name() + "=" + value_of(*it) +
                         ((*it)->test_flag(k_visited) ? " visited" : ""));
    return seen;
  }
  // Keeps the posting order. A test that compares the whole list also proves that no other message
  // was posted.
  static std::vector<int> posted_ids(const MSG_POST_CAPTURE& capture) {
    std::vector<int> ids;
    for (const MSG_POSTED& p : capture.posted()) ids.push_back(p.id);
    return ids;
  }

  VYR_TEMP_CWD m_cwd;
  // TearDown runs before the members are destroyed, so the project is closed before its directory
  // object goes.
  VYR_TEMP_DIR m_dir;
};

}  // namespace

// ---------------------------------------------------------------------------------------
// Name syntax

TEST(AsgnReaderNames, OldNameSyntaxConverts) {
  // Two rewrites are covered. Index groups at the end move in front of the last level's '~'
  // suffix, and ":~" becomes ":$". "e:~a|f:~b~1[0]" gets both: the two ":~" turn into ":$" and [0]
  // moves before ~1, giving "e:$a|f:$b[0]~1". The changed column is the expected return value,
  // false where the path stays as it was.
  struct ROW {
    const char* in;
    const char* out;
    bool changed;
  } rows[] = {
      {"x|n~1[3]", "x|n[3]~1", true},
      {"a|b|n~1[3]", "a|b|n[3]~1", true},
      {"a|b|r~x[2][5]", "a|b|r[2][5]~x", true},
      {"n~1", "n~1", false},
      {"ab[3]", "ab[3]", false},
      {"ab:~c", "ab:$c", true},
      {"e:~a|f:~b~1[0]", "e:$a|f:$b[0]~1", true},
      // The '~' must belong to the last level.
      {"a~1|bcd[3]", "a~1|bcd[3]", false},
      // Too short to carry a moved index.
      {"n~[3]", "n~[3]", false},
      {"ab:~", "ab:$", true},
      {"ab:", "ab:", false},
      {"", "", false},
  };
  // One buffer goes through all the rows, so text left in it by one call must not show up in the
  // next result.
  std::string buffer;
  for (const ROW& row : rows) {
    std::string path = row.in;
    EXPECT_EQ(row.changed, convert_old_name_syntax(&path, &buffer)) << row.in;
    EXPECT_EQ(row.out, path) << row.in;
  }
}

// ---------------------------------------------------------------------------------------
// Creating read

TEST_F(AsgnReaderTest, CreatingReadFillsEverySettingKind) {
  WAITS_FOR_SEARCH_KEY();
  open(k_fixture);
  std::unique_ptr<CAP> cap = read_cap();
  ASSERT_TRUE(cap);
  OPEN_SCOPE open_scope(cap.get());

  EXPECT_EQ("rev", cap->get_name());
  ASSERT_NE(nullptr, cap->get_rooted_at());
  // The path is the top_design_unit value with a bar in front; a later test covers the project
  // that has no such line.
  EXPECT_EQ("|top", cap->get_rooted_at()->get_hierarchy_path());

  // Chip and device; chip_part makes no assignment.
  VYR_CHIP* chip = cap->get_chip();
  ASSERT_NE(nullptr, chip);
  EXPECT_EQ("rev", chip->get_name());
  EXPECT_EQ("X100", chip->get_device()->get_name());
  // The value of chip_part went into the device name above, so looking for it among the chip's
  // assignments must find nothing.
  EXPECT_TRUE(chip_asgns(cap.get(), MRV_VARIABLE_TYPE_CHIP_PART).empty());
  std::vector<VYR_ASSIGNMENT*> pads = chip_asgns(cap.get(), var(70));
  ASSERT_EQ(1u, pads.size());
  EXPECT_EQ("lvds", value_of(pads[0]));
  EXPECT_EQ("io_a", target_path_of(pads[0]));
  std::vector<VYR_ASSIGNMENT*> pins = chip_asgns(cap.get(), MRV_VARIABLE_TYPE_PIN_SITE);
  ASSERT_EQ(1u, pins.size());
  // The file says u1~1[3]. The reader turns the old syntax round before it makes the name, so the
  // index now stands before the suffix.
  EXPECT_EQ("u1[3]~1", target_path_of(pins[0]));
  ASSERT_EQ(1u, pins[0]->generated_option_count());
  auto* location = dynamic_cast<VYR_LOCATION_OPTION*>(*pins[0]->begin_generated_option());
  ASSERT_NE(nullptr, location);
  EXPECT_EQ(chip, location->get_chip());

  // Clocks with their assignments; options resolve to the file's values.
  VYR_CLOCK_COL* clocks = cap->get_clocks();
  ASSERT_EQ(2u, clocks->size());
  auto clk_b = clocks->find_clock("clk_b");
  ASSERT_NE(clocks->end(), clk_b);
  // clk_b has two lines in the fixture, its period and its duty, and both end up in the one clock
  // section.
  EXPECT_EQ(2u, (*clk_b)->container().size());
  VYR_OPTION* duty = VYR_OPTION::get_option_on_target(*clk_b, MRV_VARIABLE_TYPE_CLOCK_DUTY);
  ASSERT_NE(nullptr, duty);
  EXPECT_EQ(40, duty->get_int_value());

  // Source files in file order, flag 9, analyze orders, the library.
  ASSERT_EQ(2u, cap->size_source_file());
  auto file = cap->begin_source_file();
  // Looks for the bare file name, so the test does not depend on which directory part the stored
  // name carries.
  EXPECT_NE(std::string::npos, (*file)->get_unmodified_filename().find("a.vhd"));
  EXPECT_STREQ("mylib", (*file)->get_library());
  EXPECT_TRUE((*file)->test_flag(VYR_SOURCE_FILE::FLAG_FROM_SETTINGS));
  EXPECT_EQ(0, (*file)->get_analyze_order());
  ++file;
  EXPECT_NE(std::string::npos, (*file)->get_unmodified_filename().find("b.v"));
  // The orders count up from 0 in file order across both languages: the VHDL file has 0 and the
  // Verilog file 1.
  EXPECT_EQ(1, (*file)->get_analyze_order());

  // Top-level entity in the instance's own container; defaults and node settings.
  VYR_ASSIGNMENT* top = cap->find_assignment(MRV_VARIABLE_TYPE_TOP_DESIGN_UNIT);
  ASSERT_NE(nullptr, top);
  EXPECT_TRUE(top->test_flag(k_visited));
  VYR_SECTION* defaults = cap->find_section(MRV_SECTION_TYPE_OPTION_DEFAULTS);
  ASSERT_NE(nullptr, defaults);
  VYR_ASSIGNMENT* effort = defaults->find_assignment(var(10));
  ASSERT_NE(nullptr, effort);
  EXPECT_EQ("high", value_of(effort));
  VYR_INSTANCE_NAME* reg = cap->get_rooted_at()->find_in_descendants("core|reg", false);
  ASSERT_NE(nullptr, reg);
  // get_option_on_target asks for an option on this very name. get_option, used further down, also
  // accepts a default that reaches the name from above.
  VYR_OPTION* fanout = VYR_OPTION::get_option_on_target(reg, var(11));
  ASSERT_NE(nullptr, fanout);
  EXPECT_EQ(12, fanout->get_int_value());
  // The default reaches the names through the topmost name's option.
  VYR_OPTION* resolved = VYR_OPTION::get_option(reg, var(21));
  ASSERT_NE(nullptr, resolved);
  EXPECT_TRUE(resolved->get_bool_value());
  EXPECT_NE(nullptr, cap->find_section(MRV_SECTION_TYPE_PARAM_DEFAULTS));

  // Everything read is visited.
  EXPECT_TRUE(cap->test_flag(VYR_SECTION::FLAG_VISITED));
  EXPECT_TRUE(chip->test_flag(VYR_SECTION::FLAG_VISITED));
  EXPECT_TRUE(chip->get_device()->test_flag(VYR_DEVICE::FLAG_VISITED));
  for (VYR_SECTION* clock : *clocks) EXPECT_TRUE(clock->test_flag(VYR_SECTION::FLAG_VISITED));
  for (auto it = cap->begin_source_file(); it != cap->end_source_file(); ++it)
    EXPECT_TRUE((*it)->test_flag(VYR_SOURCE_FILE::FLAG_VISITED));
  for (auto it = cap->begin_all_assignments(); it != cap->end_all_assignments(); ++it)
    EXPECT_TRUE((*it)->test_flag(k_visited)) << (*it)->get_name();
}

// Holds the creating read and the sweep together: an instance fresh from the file has nothing
// stale in it, so the number of assignments must be the same before and after the sweep.
TEST_F(AsgnReaderTest, CreatingReadThenSweepRemovesNothing) {
  WAITS_FOR_SEARCH_KEY();
  open(k_fixture);
  std::unique_ptr<CAP> cap = read_cap();
  ASSERT_TRUE(cap);
  OPEN_SCOPE open_scope(cap.get());
  size_t before = 0;
  for (auto it = cap->begin_all_assignments(); it != cap->end_all_assignments(); ++it) ++before;
  cap->sweep_assignments();
  size_t after = 0;
  for (auto it = cap->begin_all_assignments(); it != cap->end_all_assignments(); ++it) ++after;
  EXPECT_EQ(before, after);
  // Files, clocks and the device are checked apart, since the count above covers assignments
  // alone. The device name, for one, comes from chip_part, which makes no assignment.
  EXPECT_EQ(2u, cap->size_source_file());
  EXPECT_EQ(2u, cap->get_clocks()->size());
  EXPECT_EQ("X100", cap->get_chip()->get_device()->get_name());
}

TEST_F(AsgnReaderTest, EntitySettingsGoToTheirComponent) {
  WAITS_FOR_SEARCH_KEY();
  open(k_fixture);
  std::unique_ptr<CAP> cap = read_cap();
  ASSERT_TRUE(cap);
  OPEN_SCOPE open_scope(cap.get());
  VYR_SOURCE_COMPONENT* alu = cap->get_source_components()->find("alu");
  // Without the entity reader the read above ran with SKIP_IYD_FILES, so there is no entity
  // setting to look for.
  if (!entity_reader_built()) GTEST_SKIP() << "waits for the entity-settings reader";
  ASSERT_NE(nullptr, alu);
  // The setting is in the component's subsection, visited, with its value.
  EXPECT_EQ(std::vector<std::string>{"fanout_cap=4 visited"}, entity_settings(cap.get(), "alu"));
}

// ---------------------------------------------------------------------------------------
// Root path and read counter

// Each entity gets exactly the settings that name it, in any case, in file order: the later
// of two equal settings wins and names the earlier.
TEST_F(AsgnReaderTest, EntitySettingsAreFoundByEntityNameInAnyCase) {
  WAITS_FOR_SEARCH_KEY();
  if (!entity_reader_built()) GTEST_SKIP() << "waits for the entity-settings reader";
  // The three spellings of alu are one entity. Its lines give 1 on a, 3 on c and 5 on a again, so
  // 5 replaces 1 and the entity is left with 3 and 5. The line for fpu must not mix with them.
  open(
      "top_design_unit = top\n"
      "fanout_cap = 1 to=a entity=alu\n"
      "fanout_cap = 2 to=b entity=fpu\n"
      "fanout_cap = 3 to=c entity=Alu\n"
      "opt_effort = high\n"
      "fanout_cap = 5 to=a entity=ALU\n");
  // The capture starts before the read, since the duplicate is reported while the file is being
  // read.
  MSG_POST_CAPTURE posted;
  std::unique_ptr<CAP> cap = read_cap();
  ASSERT_TRUE(cap);
  OPEN_SCOPE open_scope(cap.get());
  std::vector<std::string> alu = entity_settings(cap.get(), "alu");
  // Sorted first, because the order of the sections within the component is not what this test is
  // about.
  std::sort(alu.begin(), alu.end());
  EXPECT_EQ((std::vector<std::string>{"fanout_cap=3 visited", "fanout_cap=5 visited"}), alu);
  EXPECT_EQ(std::vector<std::string>{"fanout_cap=2 visited"}, entity_settings(cap.get(), "fpu"));
  std::vector<int> ids = posted_ids(posted);
  // The id is searched for in the list, so other messages from the read do not fail the test.
  EXPECT_NE(ids.end(), std::find(ids.begin(), ids.end(), 136002));
}

TEST_F(AsgnReaderTest, RootPathComesFromTheTopLevelEntityOrTheRevision) {
  WAITS_FOR_SEARCH_KEY();
  // With no top_design_unit line the root takes the revision's name, hence "|rev".
  open("opt_effort = low\n");
  std::unique_ptr<CAP> cap = read_cap();
  ASSERT_TRUE(cap);
  OPEN_SCOPE open_scope(cap.get());
  EXPECT_EQ("|rev", cap->get_rooted_at()->get_hierarchy_path());
}

// The two bars in "a||b" leave an empty level between them. There is no search-key guard here, so
// the read has to stop at the name before the key is needed.
TEST_F(AsgnReaderTest, IllegalTopLevelEntityPosts136000AndFails) {
  open("top_design_unit = \"a||b\"\n");
  MSG_POST_CAPTURE capture;
  EXPECT_FALSE(read_cap());
  ASSERT_EQ(std::vector<int>{136000}, posted_ids(capture));
  EXPECT_EQ(
      "Top-level entity name \"a||b\" specified for revision \"rev\" contains illegal "
      "characters",
      capture.posted()[0].text);
  // A read that fails must also leave the name manager closed, or the next instance could not be
  // opened cleanly.
  EXPECT_FALSE(VYR_NAME_MGR::is_initialized());
}

// The first read succeeds and its instance stays alive; the second call on the same reader must
// stop with the error. This is why read_cap() builds a reader for each read.
TEST_F(AsgnReaderTest, SecondReadOnOneReaderIsAnInternalError) {
  WAITS_FOR_SEARCH_KEY();
  open("opt_effort = low\n");
  VYR_ASGN_READER reader(with_built(1u));
  std::unique_ptr<CAP> first(reader.read_cap_inst());
  ASSERT_TRUE(first);
  EXPECT_INTERNAL_ERROR(reader.read_cap_inst(),
                        "Cannot read more than one time using the same VYR_ASGN_READER");
}

TEST_F(AsgnReaderTest, MisuseIsAnInternalError) {
  open("opt_effort = low\n");
  VYR_ASGN_READER reader(with_built(1u));
  // An empty path is refused at once, when it is set, and not later by the read.
  EXPECT_INTERNAL_ERROR(reader.set_wkr(""), "gen_strlen(wkr_fullpath) > 0");
  EXPECT_INTERNAL_ERROR(reader.resynch_for_smart(nullptr), "cap_inst != 0");
  // The flags are given directly and not through with_built(), because SKIP_HIB_FILES alone must
  // stop a creating read of this kind of instance.
  VYR_ASGN_READER no_compile(1u | (1u << VYR_ASGN_READER::SKIP_HIB_FILES));
  EXPECT_INTERNAL_ERROR(no_compile.read_cap_inst(),
                        "!m_flag.test_flag(VYR_ASGN_READER::SKIP_HIB_FILES)");
  // The error left read_cap_inst by an exception, so the name manager may still be open at this
  // point.
  if (VYR_NAME_MGR::is_initialized()) VYR_NAME_MGR::uninit();
}

// The project is opened read-only here, which makes the read fail. Two results count: no instance
// comes back, and the name manager is closed.
TEST_F(AsgnReaderTest, RefusedLockFailsTheReadInOrder) {
  open(k_fixture, /*read_only=*/true);
  MSG_POST_CAPTURE capture;
  EXPECT_FALSE(read_cap());
  EXPECT_FALSE(VYR_NAME_MGR::is_initialized());
}

// ---------------------------------------------------------------------------------------
// Chip pass

TEST_F(AsgnReaderTest, DuplicateChipAssignmentsKeepTheLastAndName136002) {
  WAITS_FOR_SEARCH_KEY();
  // Two lines of one key (the library keeps both; lookups find the later one).
  open("pad_standard = lvds to=io_a\npad_standard = sstl to=io_a\n");
  MSG_POST_CAPTURE capture;
  std::unique_ptr<CAP> cap = read_cap();
  ASSERT_TRUE(cap);
  // The whole list is compared, so two equal lines give exactly one message. It is about the first
  // line: lvds goes and sstl stays as the one assignment on io_a.
  ASSERT_EQ(std::vector<int>{136002}, posted_ids(capture));
  EXPECT_EQ("Ignored duplicate of assignment pad_standard for node \"io_a\"",
            capture.posted()[0].text);
  OPEN_SCOPE open_scope(cap.get());
  std::vector<VYR_ASSIGNMENT*> pads = chip_asgns(cap.get(), var(70));
  ASSERT_EQ(1u, pads.size());
  EXPECT_EQ("sstl", value_of(pads[0]));
}

// A lone bar as target means the topmost name itself. The option must point at the very object
// get_rooted_at() returns, not at a new child with an empty name.
TEST_F(AsgnReaderTest, ChipTargetBarIsTheRootOfTheRootedAtTree) {
  WAITS_FOR_SEARCH_KEY();
  open("top_design_unit = top\npad_standard = lvds to=|\n");
  std::unique_ptr<CAP> cap = read_cap();
  ASSERT_TRUE(cap);
  OPEN_SCOPE open_scope(cap.get());
  std::vector<VYR_ASSIGNMENT*> pads = chip_asgns(cap.get(), var(70));
  ASSERT_EQ(1u, pads.size());
  ASSERT_EQ(1u, pads[0]->generated_option_count());
  EXPECT_EQ(cap->get_rooted_at(), (*pads[0]->begin_generated_option())->get_target());
}

TEST_F(AsgnReaderTest, InvalidChipTargetPosts136021AndTheReadGoesOn) {
  WAITS_FOR_SEARCH_KEY();
  open(
      "top_design_unit = top\npad_standard = lvds to=a~1|b\n"
      "pad_standard = sstl to=ok\n");
  MSG_POST_CAPTURE capture;
  std::unique_ptr<CAP> cap = read_cap();
  ASSERT_TRUE(cap);
  std::vector<int> ids = posted_ids(capture);
  ASSERT_FALSE(ids.empty());
  // Other messages may come before it, so only the last one is compared with the id and text for
  // the refused target.
  EXPECT_EQ(136021, ids.back());
  EXPECT_EQ("Ignored assignment pad_standard which contains an invalid node name \"a~1|b\"",
            capture.posted().back().text);
  OPEN_SCOPE open_scope(cap.get());
  std::vector<VYR_ASSIGNMENT*> pads = chip_asgns(cap.get(), var(70));
  ASSERT_EQ(1u, pads.size());
  // One bad target costs its own line alone: the setting for ok, which stands after it, is still
  // read.
  EXPECT_EQ("ok", target_path_of(pads[0]));
}

TEST_F(AsgnReaderTest, RefusedGenericTargetPosts136021AndTheReadGoesOn) {
  WAITS_FOR_SEARCH_KEY();
  // The name tree refuses a level below a bus range.
  open("top_design_unit = top\nfanout_cap = 3 to=a[1:0]|b\nfanout_cap = 5 to=ok\n");
  MSG_POST_CAPTURE capture;
  std::unique_ptr<CAP> cap = read_cap();
  ASSERT_TRUE(cap);
  ASSERT_FALSE(capture.posted().empty());
  EXPECT_EQ(136021, capture.posted().back().id);
  EXPECT_EQ("Ignored assignment fanout_cap which contains an invalid node name \"a[1:0]|b\"",
            capture.posted().back().text);
  OPEN_SCOPE open_scope(cap.get());
  VYR_INSTANCE_NAME* ok = cap->get_rooted_at()->find_in_descendants("ok", false);
  ASSERT_NE(nullptr, ok);
  // This is the same rule as for chip settings, but for one kept on a name: the refused line with
  // 3 leaves nothing that stops the 5 for ok.
  VYR_OPTION* fanout = VYR_OPTION::get_option_on_target(ok, var(11));
  ASSERT_NE(nullptr, fanout);
  EXPECT_EQ(5, fanout->get_int_value());
}

// Both bits belong to the bus core|reg, yet each keeps an option of its own.
TEST_F(AsgnReaderTest, GenericTargetsOnBitsOfOneBusShareTheGroup) {
  WAITS_FOR_SEARCH_KEY();
  open("fanout_cap = 1 to=core|reg[0]\nfanout_cap = 2 to=core|reg[1]\n");
  std::unique_ptr<CAP> cap = read_cap();
  ASSERT_TRUE(cap);
  OPEN_SCOPE open_scope(cap.get());
  for (int bit = 0; bit < 2; ++bit) {
    std::string path = "core|reg[" + std::to_string(bit) + "]";
    VYR_INSTANCE_NAME* reg = cap->get_rooted_at()->find_in_descendants(path, false);
    ASSERT_NE(nullptr, reg) << path;
    VYR_OPTION* fanout = VYR_OPTION::get_option_on_target(reg, var(11));
    ASSERT_NE(nullptr, fanout) << path;
    // The file gives bit 0 the value 1 and bit 1 the value 2, so a value shared by the bus would
    // fail for one of them.
    EXPECT_EQ(bit + 1, fanout->get_int_value());
  }
}

// Bus members read one after another below one parent: a new member is made without a
// search of its own only when its text is the one the reader missed. A spelling of an
// existing member ("reg[05]": its option follows the first one's), a group made by the member
// itself, and a plain name that becomes a group each reach the member a search finds, never a
// second one.
TEST_F(AsgnReaderTest, BusMembersInFileOrderAreMadeOnce) {
  WAITS_FOR_SEARCH_KEY();
  // "reg[05]" is another spelling of reg[5], which already has 1, so the 2 does not show. The same
  // holds for "q[001]" and q[1], where 6 stays ahead of 7. The plain q is read before q[1], so an
  // existing name has to become a group. reg[2] and reg[3] come after such cases, to show that a
  // new member is still made correctly.
  open(
      "fanout_cap = 1 to=core|reg[5]\n"
      "fanout_cap = 3 to=core|reg[10]\n"
      "fanout_cap = 2 to=core|reg[05]\n"
      "fanout_cap = 4 to=core|reg[2]\n"
      "fanout_cap = 5 to=core|q\n"
      "fanout_cap = 6 to=core|q[1]\n"
      "fanout_cap = 7 to=core|q[001]\n"
      "fanout_cap = 8 to=core|reg[3]\n");
  std::unique_ptr<CAP> cap = read_cap();
  ASSERT_TRUE(cap);
  OPEN_SCOPE open_scope(cap.get());
  const std::vector<std::pair<std::string, int>> expected = {
      {"core|reg[5]", 1}, {"core|reg[10]", 3}, {"core|reg[2]", 4},
      {"core|q[1]", 6},   {"core|reg[3]", 8},
  };
  for (const auto& row : expected) {
    VYR_INSTANCE_NAME* name = cap->get_rooted_at()->find_in_descendants(row.first, false);
    ASSERT_NE(nullptr, name) << row.first;
    // The members hang directly below core, next to their group reg and not below it.
    EXPECT_EQ(name->get_m_parent(), cap->get_rooted_at()->find_in_descendants("core", false));
    VYR_OPTION* fanout = VYR_OPTION::get_option_on_target(name, var(11));
    ASSERT_NE(nullptr, fanout) << row.first;
    EXPECT_EQ(row.second, fanout->get_int_value()) << row.first;
  }
  // reg, q and the five members, each once and in the map's order.
  VYR_INSTANCE_NAME* core = cap->get_rooted_at()->find_in_descendants("core", false);
  ASSERT_NE(nullptr, core);
  std::vector<std::string> children;
  for (auto it = core->begin_child(); it != core->end_child(); ++it)
    children.push_back((*it)->get_short_hpath());
  // The order is by text, so reg[10] stands before reg[2]. There are seven names: two groups and
  // five members, with no entry for reg[05] or q[001].
  EXPECT_EQ((std::vector<std::string>{"core|q", "core|q[1]", "core|reg", "core|reg[10]",
                                      "core|reg[2]", "core|reg[3]", "core|reg[5]"}),
            children);
  // Nor a name outside the tree.
  size_t below_core = 0;
  // The name vector may hold null slots, so these are passed over. rfind with position 0 tests the
  // prefix alone, which keeps out core itself and names elsewhere in the tree.
  for (VYR_INSTANCE_NAME* name : *cap->get_name_vector())
    if (name && name->get_short_hpath().rfind("core|", 0) == 0) ++below_core;
  EXPECT_EQ(children.size(), below_core);
}

// Paths read one after another, sharing their levels before the last or not, each reach
// the name a search from the tree finds, new or already made.
TEST_F(AsgnReaderTest, GenericTargetsInFileOrderReachTheirOwnNames) {
  WAITS_FOR_SEARCH_KEY();
  // The rows mix the cases on purpose: u|b shares its parent with the row before, v|a leaves it,
  // and u|f returns to it. u|c gets its own setting after it was already made as the parent of
  // u|c|d, and u|c|g is then added below it.
  const std::vector<std::pair<std::string, int>> rows = {
      {"u|a", 1}, {"u|b", 2}, {"u|c|d", 3}, {"u|c|e", 4}, {"v|a", 5},
      {"u|f", 6}, {"u|c", 7}, {"u|c|g", 8}, {"w|x|y", 9}, {"v|b", 10},
  };
  std::string body;
  for (const auto& row : rows)
    body += "fanout_cap = " + std::to_string(row.second) + " to=" + row.first + "\n";
  open(body);
  std::unique_ptr<CAP> cap = read_cap();
  ASSERT_TRUE(cap);
  OPEN_SCOPE open_scope(cap.get());
  for (const auto& row : rows) {
    VYR_INSTANCE_NAME* name = cap->get_rooted_at()->find_in_descendants(row.first, false);
    ASSERT_NE(nullptr, name) << row.first;
    VYR_OPTION* fanout = VYR_OPTION::get_option_on_target(name, var(11));
    ASSERT_NE(nullptr, fanout) << row.first;
    EXPECT_EQ(row.second, fanout->get_int_value()) << row.first;
  }
  // No level was made twice or below another parent.
  VYR_INSTANCE_NAME* u = cap->get_rooted_at()->find_in_descendants("u", false);
  ASSERT_NE(nullptr, u);
  size_t children = 0;
  for (auto it = u->begin_child(); it != u->end_child(); ++it) ++children;
  // The four are a, b, c and f. The names d, e and g are below c and are not counted here.
  EXPECT_EQ(4u, children);
}

TEST_F(AsgnReaderTest, SkipFlagsLeaveTheirKindsUnread) {
  WAITS_FOR_SEARCH_KEY();
  open(k_fixture);
  {
    // Each block reads the same file with a new reader and instance, so the flags of one read do
    // not affect the other.
    std::unique_ptr<CAP> cap = read_cap(1u | (1u << VYR_ASGN_READER::SKIP_CHIP_ASSIGNMENTS));
    ASSERT_TRUE(cap);
    OPEN_SCOPE open_scope(cap.get());
    // The chip is still made (the compile reader needs it), with nothing read into it.
    ASSERT_NE(nullptr, cap->get_chip());
    EXPECT_EQ(0u, cap->get_chip()->container().size());
    // chip_part is skipped along with the other chip settings, so the device is called AUTO and
    // not X100.
    EXPECT_EQ("AUTO", cap->get_chip()->get_device()->get_name());
    VYR_NAME_MGR::uninit();
  }
  {
    // The two flags are tested as a pair; these checks do not tell which of them leaves out which
    // kind. The clock collection is still there, just empty.
    std::unique_ptr<CAP> cap = read_cap(1u | (1u << VYR_ASGN_READER::SKIP_VELMORA_FILES) |
                                        (1u << VYR_ASGN_READER::SKIP_QOB_FILES));
    ASSERT_TRUE(cap);
    OPEN_SCOPE open_scope(cap.get());
    EXPECT_EQ(0u, cap->size_source_file());
    EXPECT_EQ(0u, cap->get_clocks()->size());
    EXPECT_EQ(nullptr, cap->find_section(MRV_SECTION_TYPE_PARAM_DEFAULTS));
  }
}

TEST_F(AsgnReaderTest, MissingExplicitSettingsFileFailsWith136018) {
  open("opt_effort = low\n");
  MSG_POST_CAPTURE capture;
  VYR_ASGN_READER reader(with_built(1u));
  // set_wkr accepts the path although no such file exists. The missing file is noticed by the
  // read, which posts 136018 and gives back null.
  reader.set_wkr(m_dir.file("missing").c_str());
  EXPECT_EQ(nullptr, reader.read_cap_inst());
  std::vector<int> ids = posted_ids(capture);
  ASSERT_EQ(std::vector<int>{136018}, ids);
  // The global mode has to be off after a failed read as well, since it would otherwise carry over
  // into later reads.
  EXPECT_FALSE(vyr_wkr_mode);
}

TEST_F(AsgnReaderTest, ExplicitSettingsFileIsReadInsteadOfTheRevision) {
  WAITS_FOR_SEARCH_KEY();
  open("opt_effort = low\n");
  // Written directly with its own header, because open() would overwrite rev.vset. The two files
  // differ in one value, low against high, which shows where the setting came from.
  asgn_write_file(m_dir.file("other.vset"), "vyrset 1\nopt_effort = high\n");
  VYR_ASGN_READER reader(with_built(1u));
  // The path goes in without its extension: "other" stands for other.vset.
  reader.set_wkr(m_dir.file("other").c_str());
  std::unique_ptr<CAP> cap(reader.read_cap_inst());
  ASSERT_TRUE(cap);
  EXPECT_FALSE(vyr_wkr_mode);
  OPEN_SCOPE open_scope(cap.get());
  VYR_SECTION* defaults = cap->find_section(MRV_SECTION_TYPE_OPTION_DEFAULTS);
  ASSERT_NE(nullptr, defaults);
  EXPECT_EQ("high", value_of(defaults->find_assignment(var(10))));
}

namespace {

// The instance's dump with every address masked, and its source files.
std::string masked_dump(CAP* cap) {
  std::ostringstream out;
  cap->debug_dump(out);
  for (auto it = cap->begin_source_file(); it != cap->end_source_file(); ++it) {
    // The library may be null, and a null char pointer must not go into a stream, so "-" takes its
    // place.
    const char* library = (*it)->get_library();
    out << "file " << (*it)->get_unmodified_filename() << " lib " << (library ? library : "-")
        << " order " << (*it)->get_analyze_order() << " settings "
        << (*it)->test_flag(VYR_SOURCE_FILE::FLAG_FROM_SETTINGS) << "\n";
  }
  // Masks a run of eight or more hex digits, with or without 0x, because two equal instances still
  // live at different addresses. Shorter numbers, such as a value of 40, stay visible and are
  // compared.
  static const std::regex address("(0x)?[0-9a-fA-F]{8,}");
  return std::regex_replace(out.str(), address, "0x@");
}

}  // namespace

// Everything read from the revision goes out to a new settings file and comes back equal.
TEST_F(AsgnReaderTest, ExplicitFileWrittenFromAnInstanceReadsBackEqual) {
  WAITS_FOR_SEARCH_KEY();
  open(k_fixture);
  std::unique_ptr<CAP> first = read_cap();
  ASSERT_TRUE(first);
  std::string written;
  {
    // The instance is open for the dump and the export alike, and closed again before the project
    // is reopened below.
    OPEN_SCOPE open_scope(first.get());
    written = masked_dump(first.get());
    ASSERT_TRUE(first->write_wkr(m_dir.file("exported").c_str()));
  }
  ASSERT_FALSE(vyr_wkr_mode);
  // The revision's file is not the one read back; the exported one stays the newer.
  reopen("top_design_unit = top\n");
  const std::filesystem::path exported = m_dir.file("exported.vset");
  // reopen() has just written rev.vset, after the export was made. Setting the exported file two
  // seconds ahead makes it the newer one, whatever the resolution of the file times.
  std::filesystem::last_write_time(exported, std::filesystem::last_write_time(settings_path()) +
                                                 std::chrono::seconds(2));

  VYR_ASGN_READER reader(with_built(1u));
  reader.set_wkr(m_dir.file("exported").c_str());
  std::unique_ptr<CAP> second(reader.read_cap_inst());
  ASSERT_TRUE(second);
  OPEN_SCOPE open_scope(second.get());
  // Both instances are alive here, so their addresses differ and the comparison works on the
  // masked text.
  EXPECT_EQ(written, masked_dump(second.get()));
  // Reading from an explicit file must not write anything back into the revision's own file.
  EXPECT_EQ("vyrset 1\ntop_design_unit = top\n", asgn_read_file(settings_path()));
}

// An instance read from a file in the current name syntax and left unchanged writes back
// nothing: the file keeps its bytes and is not rewritten.
TEST_F(AsgnReaderTest, UnchangedReadInstanceWritesBackNothing) {
  WAITS_FOR_SEARCH_KEY();
  std::string current = k_fixture;
  // The fixture has one name in the old syntax, seven characters long. It is changed to the
  // current form, so that converting it on reading leaves no difference to write back.
  current.replace(current.find("u1~1[3]"), 7, "u1[3]~1");
  open(current);
  const std::string before = asgn_read_file(settings_path());
  const std::filesystem::file_time_type written = std::filesystem::last_write_time(settings_path());
  std::unique_ptr<CAP> cap = read_cap();
  ASSERT_TRUE(cap);
  OPEN_SCOPE open_scope(cap.get());
  ASSERT_TRUE(cap->write_mrv());
  EXPECT_EQ(before, asgn_read_file(settings_path()));
  // The time is compared too, because a rewrite with the same bytes would pass the comparison of
  // the contents.
  EXPECT_EQ(written, std::filesystem::last_write_time(settings_path()));
}

// Reads two other kinds of instance from one settings file, each with a reader of its own. Both
// must hold the one source file, and the simulation instance must also have the clock.
TEST_F(AsgnReaderTest, SimulationAndSoftwareBuildInstances) {
  open("sim_step = \"2 ps\"\nhdl_source_vhdl = rtl/a.vhd\nclock_period = \"10 ns\" section=c\n");
  {
    VYR_ASGN_READER reader(with_built(1u));
    std::unique_ptr<VYR_SIM_ACTION_PT_INSTANCE> sap(reader.read_sap_inst());
    ASSERT_TRUE(sap);
    EXPECT_EQ("rev", sap->get_name());
    EXPECT_EQ(1u, sap->size_source_file());
    EXPECT_EQ(1u, sap->get_clocks()->size());
  }
  {
    VYR_ASGN_READER reader(with_built(1u));
    std::unique_ptr<VYR_FRM_ACTION_PT_INSTANCE> fap(reader.read_fap_inst());
    ASSERT_TRUE(fap);
    EXPECT_EQ(1u, fap->size_source_file());
  }
  // Both kinds of read must have closed the name manager by the time they return.
  EXPECT_FALSE(VYR_NAME_MGR::is_initialized());
}

// ---------------------------------------------------------------------------------------
// Resynchronisation

TEST_F(AsgnReaderTest, ResyncAfterEditsKeepsChangesAndDropsRemovedChipSettings) {
  WAITS_FOR_SEARCH_KEY();
  // Adds a pad setting and an entity setting to the fixture, which the edited text further down
  // will no longer have.
  open(k_fixture + std::string("pad_standard = sstl to=io_b\nfanout_cap = 7 to=u3 entity=fpu\n"));
  std::unique_ptr<CAP> cap = read_cap();
  ASSERT_TRUE(cap);
  // Kept outside the block, so that the address can be compared with the settings found after the
  // resync.
  VYR_ASSIGNMENT* io_a = nullptr;
  {
    OPEN_SCOPE open_scope(cap.get());
    for (VYR_ASSIGNMENT* pad : chip_asgns(cap.get(), var(70)))
      if (target_path_of(pad) == "io_a") io_a = pad;
    VYR_NAME_MGR::uninit();
  }
  ASSERT_NE(nullptr, io_a);

  // io_a changes value, io_b goes, io_c comes, clk_b goes, a file line goes.
  std::string edited = k_fixture;
  // The first "lvds" in the text is the pad setting of io_a, so its value becomes sstl.
  edited.replace(edited.find("lvds"), 4, "sstl");
  // Both lines of clk_b stand next to each other and are cut as one piece, so nothing in the new
  // file names that clock.
  edited.replace(
      edited.find("clock_period = \"20 ns\" section=clk_b\n"),
      std::string("clock_period = \"20 ns\" section=clk_b\nclock_duty = 40 section=clk_b\n").size(),
      "");
  edited.replace(edited.find("hdl_source_verilog = rtl/b.v\n"),
                 std::string("hdl_source_verilog = rtl/b.v\n").size(), "");
  // Fourteen characters cover "fanout_cap = 4", which is the line for alu. The setting on core|reg
  // has 12 and does not match.
  edited.replace(edited.find("fanout_cap = 4"), 14, "fanout_cap = 6");
  // The edited text starts from the plain fixture, so the lines for io_b and fpu are already gone
  // and do not have to be cut.
  edited += "pad_standard = lvcmos to=io_c\n";
  reopen(edited);

  VYR_ASGN_READER reader(with_built(1u));
  ASSERT_TRUE(reader.resynch_for_smart(cap.get()));
  EXPECT_FALSE(VYR_NAME_MGR::is_initialized());
  OPEN_SCOPE open_scope(cap.get());
  // The removals are looked for after the resync and the sweep have both run; the resync alone is
  // not tested for them.
  cap->sweep_assignments();

  std::vector<VYR_ASSIGNMENT*> pads = chip_asgns(cap.get(), var(70));
  std::vector<std::string> seen;
  for (VYR_ASSIGNMENT* pad : pads) seen.push_back(target_path_of(pad) + "=" + value_of(pad));
  std::sort(seen.begin(), seen.end());
  // io_a has its new value, io_b is gone and io_c was added, all from one resync.
  EXPECT_EQ((std::vector<std::string>{"io_a=sstl", "io_c=lvcmos"}), seen);
  // The changed setting kept its object.
  EXPECT_NE(pads.end(), std::find(pads.begin(), pads.end(), io_a));
  // The settings of the clock the file no longer names went (a clock read marks every
  // clock); files and defaults stay, also the file whose line went (a resync does not
  // re-read files).
  VYR_CLOCK_COL* clocks = cap->get_clocks();
  ASSERT_NE(clocks->end(), clocks->find_clock("clk_b"));
  // The clock section itself stays and is just empty, while clk_a keeps its period.
  EXPECT_EQ(0u, (*clocks->find_clock("clk_b"))->container().size());
  EXPECT_EQ(1u, (*clocks->find_clock("clk_a"))->container().size());
  EXPECT_EQ(2u, cap->size_source_file());
  EXPECT_NE(nullptr, cap->find_section(MRV_SECTION_TYPE_OPTION_DEFAULTS));
  EXPECT_NE(nullptr, cap->find_assignment(MRV_VARIABLE_TYPE_TOP_DESIGN_UNIT));
  // The compiler setting on a node stays.
  VYR_INSTANCE_NAME* reg = cap->get_rooted_at()->find_in_descendants("core|reg", false);
  ASSERT_NE(nullptr, reg);
  VYR_OPTION* fanout = VYR_OPTION::get_option_on_target(reg, var(11));
  ASSERT_NE(nullptr, fanout);
  EXPECT_EQ(12, fanout->get_int_value());
  // A plain condition is used here, because a skip would hide the results of the checks above when
  // the entity reader is not built.
  if (entity_reader_built()) {
    // An entity's changed value is updated; an entity that left the file keeps its settings.
    EXPECT_EQ(std::vector<std::string>{"fanout_cap=6 visited"}, entity_settings(cap.get(), "alu"));
    std::vector<std::string> fpu = entity_settings(cap.get(), "fpu");
    ASSERT_EQ(1u, fpu.size());
    // Only the start of the text is compared, so whether the setting is marked visited is left
    // open for an entity the file no longer names.
    EXPECT_EQ(0u, fpu[0].find("fanout_cap=7"));
  }
}

TEST_F(AsgnReaderTest, ResyncOfAProjectWithoutOptionDefaults) {
  WAITS_FOR_SEARCH_KEY();
  open("pad_standard = lvds to=io_a\n");
  std::unique_ptr<CAP> cap = read_cap();
  ASSERT_TRUE(cap);
  VYR_ASGN_READER reader(with_built(1u));
  // The file has just a pad setting, so the resync meets an instance with no section of option
  // defaults. It must get through without one, and must not create one.
  EXPECT_TRUE(reader.resynch_for_smart(cap.get()));
  OPEN_SCOPE open_scope(cap.get());
  EXPECT_EQ(nullptr, cap->find_section(MRV_SECTION_TYPE_OPTION_DEFAULTS));
  EXPECT_EQ(1u, chip_asgns(cap.get(), var(70)).size());
}

TEST_F(AsgnReaderTest, ResyncOfAnUnchangedFileChangesNothing) {
  WAITS_FOR_SEARCH_KEY();
  open(k_fixture);
  std::unique_ptr<CAP> cap = read_cap();
  ASSERT_TRUE(cap);
  // Opens the instance, lists its assignments in order and closes it again, so it can be called
  // before and after the resync. The device and the number of files are added because the
  // assignments do not show them.
  auto snapshot = [&]() {
    OPEN_SCOPE open_scope(cap.get());
    std::vector<std::string> out;
    for (auto it = cap->begin_all_assignments(); it != cap->end_all_assignments(); ++it)
      out.push_back((*it)->get_name() + "=" + value_of(*it));
    out.push_back("device=" + cap->get_chip()->get_device()->get_name());
    out.push_back("files=" + std::to_string(cap->size_source_file()));
    VYR_NAME_MGR::uninit();
    return out;
  };
  std::vector<std::string> before = snapshot();
  VYR_ASGN_READER reader(with_built(1u));
  ASSERT_TRUE(reader.resynch_for_smart(cap.get()));
  OPEN_SCOPE open_scope(cap.get());
  cap->sweep_assignments();
  // snapshot() opens the instance itself, so it has to be closed here first. The outer scope then
  // finds the name manager closed and does nothing.
  VYR_NAME_MGR::uninit();
  EXPECT_EQ(before, snapshot());
}
