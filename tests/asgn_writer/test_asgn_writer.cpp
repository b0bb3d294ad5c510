// The settings writer: a write-back of an unchanged instance leaves the file alone, what the
// instance adds or changes goes out, held-back assignments and files only in the settings-file
// mode, and refusals that make the result false.
#include <sys/stat.h>

#include <string>

#include "asgn_writer_fixture.h"
#include "pyr_notes/pyr_msgs.h"
#include "vyr_clock_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_source_file_sys.h"
#include "vyr_src_comp_sys.h"
#include "vyr_tools_sys.h"

namespace {

class AsgnWriter : public ASGN_WRITER_PROJECT {};

// A settings file in the current syntax with every kind of setting the writer walks.
const char* const k_project =
    "chip_part = XC100\n"
    "pin_site = PIN_A3 to=top|led section=rev\n"
    "pad_standard = lvds to=top|led\n"
    "opt_effort = high\n"
    "fanout_cap = 4 to=top|u1 arg.tag=t1 arg.note\n"
    "clock_period = \"10 ns\" section=clk_main\n"
    "clock_duty = 40 section=clk_main\n"
    "fanout_cap = 2 entity=alu\n"
    "param WIDTH = 8 entity=alu\n"
    "sim_step = \"2 ps\"\n";

// A function with a return value cannot use ASSERT, so a failed stat is recorded by EXPECT and the
// caller gets the zeroed structure.
struct stat stat_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(0, ::stat(path.c_str(), &st));
  return st;
}

}  // namespace

TEST_F(AsgnWriter, UnchangedInstanceLeavesTheFileByteIdenticalAndUnrewritten) {
  open(k_project);
  make_all();
  const std::string before = file_text();
  const struct stat st_before = stat_of(path());
  // The capture starts after make_all, so it holds only what the write itself traces.
  VYR_DEBUG_CAPTURE debug;
  ASSERT_TRUE(m_inst->write_mrv());
  EXPECT_EQ(before, file_text());
  const struct stat st_after = stat_of(path());
  // Equal text alone would not show that nothing was written. A replacement file would normally
  // have another inode, and a rewrite in place would change the modification time, which is
  // compared here in its nanosecond part.
  EXPECT_EQ(st_before.st_ino, st_after.st_ino);
  EXPECT_EQ(st_before.st_mtim.tv_nsec, st_after.st_mtim.tv_nsec);
  // The write must give back any write lock it took, or the next writer would be refused.
  EXPECT_FALSE(m_mgr->is_write_locked());
  // The four passes are traced in order.
  std::vector<std::string> passes;
  // rfind with position 0 can match only at the start of the line, so this is a prefix test; other
  // trace lines are passed over.
  for (const std::string& line : debug.lines())
    if (line.rfind("Synchronizing VYR ", 0) == 0) passes.push_back(line);
  EXPECT_EQ((std::vector<std::string>{"Synchronizing VYR compiler settings with MRV",
                                      "Synchronizing VYR project settings with MRV",
                                      "Synchronizing VYR project configuration with MRV",
                                      "Synchronizing VYR entity with MRV"}),
            passes);
}

TEST_F(AsgnWriter, ChangesGoOutAndAChipWithoutPartGainsAuto) {
  open("opt_effort = high\npin_site = PIN_A3 to=top|led section=rev\n");
  make_all();
  VYR_ASSIGNMENT* pin = find(var(156));
  ASSERT_NE(nullptr, pin);
  // The change is made in the instance alone. The write has to carry it to the existing line,
  // which keeps its place, its target and its section, while the chip_part line for the chip
  // without a part is added at the end.
  pin->set_value("PIN_B7");
  ASSERT_TRUE(m_inst->write_mrv());
  EXPECT_EQ(
      "vyrset 1\n"
      "opt_effort = high\n"
      "pin_site = PIN_B7 to=top|led section=rev\n"
      "chip_part = AUTO\n",
      file_text());
}

// Flag 8 holds an assignment back and a file without flag 9 stays out, except in the
// settings-file mode; the explicit file is made new and the revision's file stays as it was.
TEST_F(AsgnWriter, HeldBackAssignmentsAndFilesGoOnlyToAnExplicitFile) {
  open("opt_effort = high\nchip_part = XC100\n");
  make_all();
  VYR_ASSIGNMENT* effort = find(var(10));
  ASSERT_NE(nullptr, effort);
  // From here on the instance says low and the file says high, so the two writes below can be told
  // apart: the ordinary one must leave high, the explicit one must give low.
  effort->set_value("low");
  effort->set_flag(vyr_asgn_flag(8));
  m_inst->create_source_file("a.vhd", static_cast<FIO_FILE_TYPE>(5));
  VYR_SOURCE_FILE* listed = m_inst->create_source_file("b.vhd", static_cast<FIO_FILE_TYPE>(5));
  // Only b.vhd gets the flag, so a.vhd is the file that the ordinary write must leave out.
  listed->set_flag(VYR_SOURCE_FILE::FLAG_FROM_SETTINGS);

  ASSERT_TRUE(m_inst->write_mrv());
  EXPECT_EQ("vyrset 1\nopt_effort = high\nchip_part = XC100\nhdl_source_vhdl = b.vhd\n",
            file_text());

  const std::string out = m_dir.file("exported");
  // The path is passed without an extension; the writer appends ".vset", which is why the text is
  // read back from out + ".vset".
  ASSERT_TRUE(m_inst->write_wkr(out.c_str()));
  // The mode is a process-wide variable. If it stayed on, later ordinary writes would also send
  // out what is held back.
  EXPECT_FALSE(vyr_wkr_mode);
  const std::string exported = asgn_read_file(out + ".vset");
  // Single lines are searched for, so the test does not depend on their order in the exported
  // file; the whole text is printed on a failure.
  EXPECT_NE(std::string::npos, exported.find("opt_effort = low\n")) << exported;
  EXPECT_NE(std::string::npos, exported.find("hdl_source_vhdl = a.vhd\n")) << exported;
  EXPECT_NE(std::string::npos, exported.find("hdl_source_vhdl = b.vhd\n")) << exported;
  EXPECT_NE(std::string::npos, exported.find("chip_part = XC100\n")) << exported;
  // The revision's file must still hold what the first write left there, with high and without
  // a.vhd.
  EXPECT_EQ("vyrset 1\nopt_effort = high\nchip_part = XC100\nhdl_source_vhdl = b.vhd\n",
            file_text());
}

TEST_F(AsgnWriter, ExplicitFileThatCannotBeOpenedWritesNothingAndReports136019) {
  open("opt_effort = high\n");
  make_all();
  // The new chip has no part and the file has no chip_part line, so a write that went on into the
  // revision's file would show in the last comparison.
  m_inst->create_chip("rev", VYR_CHIP_USER_CREATED);
  EXPECT_INTERNAL_ERROR(m_inst->write_wkr(""), "gen_strlen(wkr_fullpath) > 0");
  // A file stands where the directory should be.
  const std::string out = m_dir.file("rev.vset/exported");
  MSG_POST_CAPTURE posted;
  EXPECT_FALSE(m_inst->write_wkr(out.c_str()));
  // Exactly one message is expected: the failure is reported once, and nothing else is posted on
  // the way out.
  ASSERT_EQ(1u, posted.posted().size());
  EXPECT_EQ(136019, posted.posted()[0].id);
  EXPECT_EQ("Can't write to Velmora Settings File " + out + ".vset", posted.posted()[0].text);
  // The mode has to be switched off on the failing path as well as after a successful export.
  EXPECT_FALSE(vyr_wkr_mode);
  EXPECT_EQ("vyrset 1\nopt_effort = high\n", file_text());
}

// A read-only project refuses the write lock: nothing "saves".
TEST_F(AsgnWriter, ReadOnlyProjectReportsFalse) {
  open("opt_effort = high\n", true);
  // Importing needs only the read lock, so it works on a read-only project too.
  make_all();
  m_inst->create_chip("rev", VYR_CHIP_USER_CREATED);
  VYR_DEBUG_CAPTURE debug;
  // Three writes of growing size are tried: one value by its variable, one assignment of the
  // instance, and the whole instance. Each has to return false. The value low differs from the
  // high in the file, so the refusal cannot be mistaken for a write that had nothing to change.
  EXPECT_FALSE(vyr_write_assignment(var(10), nullptr, nullptr, nullptr, "low", nullptr, nullptr,
                                    false, nullptr));
  ASSERT_FALSE(debug.lines().empty());
  EXPECT_EQ("WARNING: Skipped writing asgn opt_effort since unable to get write lock.",
            debug.lines().back());
  VYR_ASSIGNMENT* effort = find(var(10));
  ASSERT_NE(nullptr, effort);
  EXPECT_FALSE(effort->write(nullptr, nullptr));
  // The capture starts after the two smaller writes, so the single message counted below comes
  // from write_mrv.
  MSG_POST_CAPTURE posted;
  EXPECT_FALSE(m_inst->write_mrv());
  ASSERT_EQ(1u, posted.posted().size());
  EXPECT_EQ(136005, posted.posted()[0].id);
  EXPECT_EQ("vyrset 1\nopt_effort = high\n", file_text());
}

// An empty value is skipped with its trace and counts as written; a refused one makes the
// result false while the rest still goes out.
TEST_F(AsgnWriter, EmptyValuesAreSkippedAndRefusalsDoNotStopTheRest) {
  open("");
  VYR_SECTION* defaults = m_inst->create_subsection(sec(12), "");
  VYR_ASSIGNMENT* empty = defaults->create_assignment(var(10), "", nullptr);
  ASSERT_NE(nullptr, empty);
  {
    VYR_DEBUG_CAPTURE debug;
    // The result is true although nothing goes out, because a skipped empty value does not count
    // as a failure.
    EXPECT_TRUE(defaults->write(nullptr));
    ASSERT_EQ(1u, debug.lines().size());
    // The trace contains an address that differs from run to run, so it is masked before the
    // comparison.
    EXPECT_EQ("WARNING: skipped writing asgn  <addr> since it has no value.",
              vyr_mask_addresses(debug.lines()[0]));
  }
  // opt_effort takes no such word: refused; fanout_cap still goes out.
  empty->set_value("fastest");
  // This valid neighbour shows that the walk goes on: the section's result is false, yet
  // fanout_cap = 6 is in the file at the end.
  defaults->create_assignment(var(11), "6", nullptr);
  {
    VYR_DEBUG_CAPTURE debug;
    EXPECT_FALSE(defaults->write(nullptr));
    bool traced = false;
    // One matching line anywhere in the trace is enough, and the text after the arrow is left
    // open.
    for (const std::string& line : debug.lines())
      traced = traced || line.rfind("Illegal asgn: opt_effort => ", 0) == 0;
    EXPECT_TRUE(traced);
  }
  // The test takes the write lock and commits by itself, so the comparison below does not rely on
  // a section's write reaching the disk.
  ASSERT_TRUE(m_mgr->write_lock(false));
  ASSERT_TRUE(m_mgr->commit_files_to_disk(true, false));
  m_mgr->write_unlock(true);
  EXPECT_EQ("vyrset 1\nfanout_cap = 6\n", file_text());
}

// Sections of types 0, 25 and 34 write only their subsections; components are written when
// they are not primitive, have a name shorter than 260 characters and subsections.
TEST_F(AsgnWriter, WhichSectionsAndComponentsAreWritten) {
  open("");
  m_inst->create_chip("rev", VYR_CHIP_USER_CREATED);
  struct SECTION_ROW {
    int type;
    bool own_written;
  };
  // The order of the rows matters. What a row writes stays in the manager, so the row of type 12,
  // which does write variable 10, must come last; before the others it would make their lookups of
  // variable 10 succeed.
  for (const SECTION_ROW& row : {SECTION_ROW{0, false}, SECTION_ROW{25, false},
                                 SECTION_ROW{34, false}, SECTION_ROW{12, true}}) {
    SCOPED_TRACE(row.type);
    VYR_SECTION section(sec(row.type), "", m_inst.get());
    section.create_assignment(var(10), "low", nullptr);
    // The subsection is of type 12, which writes its own assignments. Variable 11 must therefore
    // reach the manager even when the section above it holds back its own variable 10.
    section.create_subsection(sec(12), "")->create_assignment(var(11), "9", nullptr);
    EXPECT_TRUE(section.write(nullptr));
    // The lookups need the read lock. It is taken after the write and released before the next row
    // writes again.
    ASSERT_TRUE(m_mgr->read_lock());
    MRV_MGR_INPUT_PARAMETERS q;
    q.set_variable_type(var(11));
    EXPECT_NE(nullptr, m_mgr->get_global_assignment_ptr(q));
    q.set_variable_type(var(10));
    EXPECT_EQ(row.own_written, m_mgr->get_global_assignment_ptr(q) != nullptr);
    m_mgr->read_unlock();
  }

  VYR_SOURCE_COMPONENT_COL* comps = m_inst->get_source_components();
  struct COMP_ROW {
    std::string name;
    bool primitive, with_subsection, written;
  };
  // The first row meets all conditions and the others differ in one respect. A name of 259
  // characters is still written and one of 260 is not; then come a primitive component and one
  // without subsections.
  const COMP_ROW rows[] = {{"alu", false, true, true},
                           {std::string(259, 'a'), false, true, true},
                           {std::string(260, 'b'), false, true, false},
                           {"prim", true, true, false},
                           {"bare", false, false, false}};
  for (const COMP_ROW& row : rows) {
    VYR_SOURCE_COMPONENT* sc =
        comps->create(row.name.c_str(), row.primitive ? VYR_SOURCE_COMPONENT::TYPE_PRIMITIVE
                                                      : VYR_SOURCE_COMPONENT::TYPE_IP);
    ASSERT_NE(nullptr, sc);
    if (row.with_subsection)
      sc->create_subsection(sec(12), "")->create_assignment(var(21), "on", nullptr);
  }
  // The result is true although three of the five components are left out: passing over a
  // component is not a failure.
  ASSERT_TRUE(m_inst->write_mrv());
  ASSERT_TRUE(m_mgr->read_lock());
  for (const COMP_ROW& row : rows) {
    // The two long names are cut to eight characters in the trace, and the length is added to keep
    // the rows recognisable.
    SCOPED_TRACE(row.name.substr(0, 8) + " " + std::to_string(row.name.size()));
    MRV_MGR_INPUT_PARAMETERS q;
    q.set_variable_type(var(21));
    // The components share the same variable and value, so the entity name is what tells their
    // assignments apart.
    q.set_entity_name(row.name.c_str());
    EXPECT_EQ(row.written, m_mgr->get_instance_assignment_ptr(q) != nullptr);
  }
  m_mgr->read_unlock();
}

TEST_F(AsgnWriter, EntityNameOfASectionIsItsComponentsName) {
  open("");
  VYR_SOURCE_COMPONENT_COL* comps = m_inst->get_source_components();
  VYR_SOURCE_COMPONENT* alu = comps->create("alu", VYR_SOURCE_COMPONENT::TYPE_IP);
  // The lower section has the name "x" of its own, so the expected "alu" shows that the name comes
  // from the component above it and not from the nearest section.
  VYR_SECTION* deep = alu->create_subsection(sec(12), "")->create_subsection(sec(37), "x");
  // find returns a component for the empty name although this test never created one.
  VYR_SECTION* unnamed = comps->find("");
  ASSERT_NE(nullptr, unnamed);
  struct ROW {
    const char* what;
    VYR_SECTION* section;
    const char* entity;
  };
  const ROW rows[] = {{"component itself", alu, "alu"},
                      {"two levels below", deep, "alu"},
                      {"component without name", unnamed->create_subsection(sec(12), ""), ""},
                      {"instance subsection", m_inst->create_subsection(sec(12), ""), ""},
                      {"no section", nullptr, ""}};
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.what);
    // The string starts with old text to show that it is overwritten in the rows that expect an
    // empty name, including the one without a section.
    std::string name = "stale";
    vyr_get_entity_name_of(row.section, &name);
    EXPECT_EQ(row.entity, name);
  }
}

// A compile action point writes its chips and own assignments only after its section went out.
TEST_F(AsgnWriter, CompileActionPointWritesChipsOnlyAfterItsSection) {
  open("");
  // The refused case has to run first. Settings that went out stay in the manager, so after a
  // successful round the lookups of the refused round would find them.
  for (bool section_ok : {false, true}) {
    SCOPED_TRACE(section_ok);
    VYR_CMP_ACTION_POINT cap("rev", m_inst->get_rooted_at());
    // "fastest" is not accepted for this variable, so the section's write fails in the first
    // round; "low" lets it through in the second.
    cap.create_subsection(sec(12), "")
        ->create_assignment(var(10), section_ok ? "low" : "fastest", nullptr);
    // The chip is there without a call to create_chip and has the name given to the action point.
    VYR_CHIP* chip = cap.find_chip("rev");
    ASSERT_NE(nullptr, chip);
    chip->set_device("XC100");
    EXPECT_EQ(section_ok, cap.write());
    ASSERT_TRUE(m_mgr->read_lock());
    MRV_MGR_INPUT_PARAMETERS q;
    // Variable 553 holds the chip's device name, set to XC100 above.
    q.set_variable_type(var(553));
    EXPECT_EQ(section_ok, m_mgr->get_global_assignment_ptr(q) != nullptr);
    // The test sets variable 311 nowhere, so when it is found it was put there by cap.write.
    q.set_variable_type(var(311));
    EXPECT_EQ(section_ok, m_mgr->get_global_assignment_ptr(q) != nullptr);
    m_mgr->read_unlock();
  }
}

// The simulation and software-build instances write their sections and own assignments and
// commit them.
TEST_F(AsgnWriter, SimulationAndSoftwareBuildInstancesCommitTheirSettings) {
  open("");
  VYR_SIM_ACTION_PT_INSTANCE sim("rev", "UNKNOWN", "V1", "top");
  sim.create_subsection(sec(16), "")->create_assignment(var(31), "2 ps", nullptr);
  VYR_FRM_ACTION_PT_INSTANCE frm("rev", "UNKNOWN", "V1", "");
  frm.create_subsection(sec(21), "")->create_assignment(var(40), "small", nullptr);
  // One capture covers both writes, so the traces at the end also show their order.
  VYR_DEBUG_CAPTURE debug;
  EXPECT_TRUE(sim.write_mrv());
  // The file is read between the two writes, which shows that the simulation instance commits by
  // itself and does not depend on the software-build write after it.
  EXPECT_EQ("vyrset 1\nsim_step = \"2 ps\"\n", file_text());
  EXPECT_TRUE(frm.write_mrv());
  EXPECT_EQ("vyrset 1\nsim_step = \"2 ps\"\nbuild_goal = small\n", file_text());
  // Both writes must have released the write lock by now.
  EXPECT_FALSE(m_mgr->is_write_locked());
  std::vector<std::string> traces;
  for (const std::string& line : debug.lines())
    if (line.rfind("Synchronizing", 0) == 0) traces.push_back(line);
  EXPECT_EQ((std::vector<std::string>{"Synchronizing VYR simulator settings with MRV",
                                      "Synchronizing VYR software build settings with MRV"}),
            traces);
}
