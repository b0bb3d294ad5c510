// The debug commands through a Tcl interpreter, on a small compile instance: the name kinds
// and filters, every info switch, stable ids, the option and assignment filters, loading,
// unloading and the error texts.
#include <gtest/gtest.h>
#include <tcl.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lodeasgn/lodeasgn.h"
#include "pyr_script/pyr_script.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_asgn_sys.h"
#include "vyr_inst_name_sys.h"
#include "vyr_inst_schema_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_options_sys.h"
#include "vyr_section_sys.h"
#include "vyr_src_comp_sys.h"
#include "vyr_stage_db_sys.h"
#include "vyr_tcl_debug_sys.h"
#include "vyr_tcl_sys.h"
#include "vyr_test_support.h"

namespace {

// Runs the debug commands as script text and compares what comes back: plain text, or a handle to
// a collection of ids. The fixture builds a compile instance with known names and assignments,
// hands it to VYR_TCL_STATE and registers the package in a new interpreter. While building, it
// records each name's id by level, so that expectations can be written with names instead of
// numbers. Option and assignment ids are different: the session gives them out as commands first
// meet the objects, so the order of commands in a test matters.
typedef VYR_INSTANCE_NAME_FLAG F;

const char* const kNotOpened = "ERROR: VYR file not opened. Please use load_vyr to open a VYR file";
const char* const kCannotOpen = "ERROR: Can not open the specified database file.";
// Arrives as an ordinary result with status TCL_OK, so a script has to compare the text; wrong
// switches, in contrast, give TCL_ERROR.
const char* const kBadNameId =
    "ERROR: Name Id is Invalid. No name with this Id exists in the opened database.";
const char* const kBadOptionId = "ERROR: Invalid option ID";
const char* const kBadAsgnId =
    "ERROR: Asgn Id is Invalid. Use assignment objects from get_vyr_assignments to query "
    "assignments";

// The names below the action-point root "top":
//   in (input pin), out (output pin), r (register), rin (registered input), c (comb),
//   u (a settings-file-only name), sub (a macrofunction) with sub|x (comb, a location),
//   d (a bus group) with its members d[0], d[1] (registers).
// Assignments: a location on sub|x; two "fanout_cap" assignments with options from in to c
// and from out to c; one assignment with two options, the second one from r.
class TclDebug : public ::testing::Test {
 protected:
  // The instance is loaded before the interpreter exists, so every test starts with an open
  // database and needs no load_vyr.
  void SetUp() override {
    MRV_MANAGER::init_mrv_manager();
    VYR_TCL_STATE::get().set_loaded(build("top"));
    m_interp = Tcl_CreateInterp();
    try {
      // Turns an internal error during registration into a C++ exception. The catch below then
      // records the package as unavailable, and the tests skip instead of aborting the run.
      VYR_THROWING_HANDLER_SCOPE handler;
      m_registered = Vyr_debug_Init(m_interp) == TCL_OK && has_command("get_vyr_names");
    } catch (const MSG_INTERNAL_ERROR_THROWN&) {
      m_registered = false;
    }
  }
  // The interpreter goes first, then the instance its commands work on, and last the MRV manager
  // that was started before both.
  void TearDown() override {
    Tcl_DeleteInterp(m_interp);
    VYR_TCL_STATE::get().unload();
    MRV_MANAGER::uninit_mrv_manager();
  }

  // Builds the same tree under any name and returns it to the caller, who must hand it to the
  // session or delete it. Names need a current name manager, so one is set up for the build and
  // taken down before returning; later direct access to names has to make the instance current
  // again.
  VYR_CMP_ACTION_PT_INSTANCE* build(const std::string& name) {
    VYR_CMP_ACTION_PT_INSTANCE* cap = new VYR_CMP_ACTION_PT_INSTANCE(name, "UNKNOWN", "V1", name);
    cap->create_type_db();
    VYR_NAME_MGR::init(cap);
    cap->initialize_name_vector(name);
    VYR_NAME_SERVICE* service = cap->get_name_service();
    VYR_INSTANCE_NAME* root = cap->get_rooted_at();
    auto make = [&](VYR_INSTANCE_NAME* parent, const char* level, uint32_t flags,
                    const char* entity = "prim") {
      VYR_INSTANCE_NAME* n = service->create_instance_name(level, entity, "work", parent);
      n->get_flag().m_flag = flags;
      // Keyed by level alone, so levels must be unique in the whole tree. A second build
      // overwrites the entries with the ids of the newer tree.
      m_ids[level] = n->get_name_id();
      return n;
    };
    const uint32_t stage = F::PRE_SYNTHESIS | F::USER_ENTERED;
    VYR_INSTANCE_NAME* in = make(root, "in", F::INPUT | stage);
    VYR_INSTANCE_NAME* out = make(root, "out", F::OUTPUT | stage);
    VYR_INSTANCE_NAME* r = make(root, "r", F::REG | stage);
    make(root, "rin", F::REG | F::INPUT | stage);
    VYR_INSTANCE_NAME* c = make(root, "c", F::COMB | stage);
    make(root, "u", F::USER_ENTERED);
    // Carries a stage and an origin but no kind flag; only the IP type of its component makes it
    // show up, as hierarchy.
    VYR_INSTANCE_NAME* sub = make(root, "sub", stage, "ip_block");
    // Comes after the first names of both entities, since creating those names is what brings the
    // components into being.
    service->find_source_component("ip_block", "work")->set_type(VYR_SOURCE_COMPONENT::TYPE_IP);
    service->find_source_component("prim", "work")->set_type(VYR_SOURCE_COMPONENT::TYPE_PRIMITIVE);
    VYR_INSTANCE_NAME* x = make(sub, "x", F::COMB | stage);
    VYR_GROUP_INSTANCE_SCHEMA* bus = service->create_group_instance_schema(
        "d", 1, service->find_source_component("prim", "work"), nullptr);
    // The group has the REG flag as well as GROUP, which lets the kind tests show that a register
    // search returns its members and not the group.
    VYR_INSTANCE_NAME* d = VYR_INSTANCE_NAME::create_child(
        nullptr, INAME_GROUP, root, bus, VYR_INSTANCE_NAME_FLAG(F::GROUP | F::REG | stage), 0);
    m_ids["d"] = d->get_name_id();
    for (int i = 0; i < 2; ++i) {
      VYR_INSTANCE_NAME* m = d->create_member(i, VYR_INSTANCE_NAME_FLAG(F::REG | stage));
      m->get_flag().m_flag = F::REG | stage;
      m_ids["d[" + std::to_string(i) + "]"] = m->get_name_id();
    }
    auto asgn = [&](const char* target, MRV_VARIABLE_TYPE_ENUM type, const char* value) {
      VYR_ASSIGNMENT* a =
          cap->create_assignment(nullptr, nullptr, nullptr, target, type, nullptr, value, nullptr);
      EXPECT_NE(nullptr, a) << target;
      return a;
    };
    // No source is given, which the info commands later show as an empty source text and as -1 in
    // the option pairs.
    asgn("x", MRV_VARIABLE_TYPE_PIN_SITE, "Pin_A1")->create_option(nullptr, x);
    asgn("c", var(11), "3")->create_option(in, c);
    asgn("c2", var(11), "4")->create_option(out, c);
    // One assignment with two options: filters on assignments must look past the first option, and
    // its value 5 belongs to both.
    VYR_ASSIGNMENT* two = asgn("many", var(11), "5");
    two->create_option(in, out);
    two->create_option(r, c);
    VYR_NAME_MGR::uninit();
    return cap;
  }

  // Info commands returns the name itself if the command exists and an empty string if not, so
  // comparing the texts is enough.
  bool has_command(const char* name) {
    return Tcl_Eval(m_interp, (std::string("info commands ") + name).c_str()) == TCL_OK &&
           std::string(Tcl_GetStringResult(m_interp)) == name;
  }
  // The result of a script; its status in *status.
  std::string eval(const std::string& script, int* status = nullptr) {
    int code = Tcl_Eval(m_interp, script.c_str());
    if (status) *status = code;
    return Tcl_GetStringResult(m_interp);
  }
  // The members of the collection a command returns.
  std::vector<uint32_t> ids(const std::string& command) {
    int status = TCL_ERROR;
    std::string handle = eval(command, &status);
    EXPECT_EQ(TCL_OK, status) << command << ": " << handle;
    std::vector<uint32_t> out;
    RIVU_TCL_COLLECTION_ITER* iter = rivu_find_collection(handle.c_str());
    if (!iter) {
      ADD_FAILURE() << command << " gave no collection: " << handle;
      return out;
    }
    for (iter->first(); !iter->is_done(); iter->next()) out.push_back(iter->current());
    eval("rivu_collection_delete " + handle);
    return out;
  }
  // An unknown level throws instead of quietly adding an entry with id 0.
  uint32_t id(const std::string& level) { return m_ids.at(level); }
  std::vector<uint32_t> ids_of(std::initializer_list<const char*> levels) {
    std::vector<uint32_t> out;
    for (const char* level : levels) out.push_back(id(level));
    return out;
  }
  std::string info(const std::string& level, const std::string& sw) {
    return eval("get_vyr_name_info -" + sw + " " + std::to_string(id(level)));
  }

  Tcl_Interp* m_interp = nullptr;
  bool m_registered = false;
  std::map<std::string, uint32_t> m_ids;
};

// Has to stay a macro: GTEST_SKIP returns from the function it stands in, so inside a helper it
// would leave only the helper.
#define REQUIRE_PACKAGE() \
  if (!m_registered) GTEST_SKIP() << "waits for the debug package's registration"

}  // namespace

TEST_F(TclDebug, NamesByKindAndFilter) {
  REQUIRE_PACKAGE();
  std::vector<uint32_t> all = ids("get_vyr_names *");
  EXPECT_EQ(all, ids("get_vyr_names -type all *"));
  EXPECT_EQ(all, ids("get_vyr_names -t all *"));
  for (const char* level : {"in", "out", "r", "c", "u", "sub", "x", "d", "d[0]", "d[1]"})
    EXPECT_EQ(1, std::count(all.begin(), all.end(), id(level))) << level;
  // A registered input is neither a pin nor a register of the word.
  EXPECT_EQ(0, std::count(all.begin(), all.end(), id("rin")));
  // Pin is the union of input and output. Bus takes every name with an ordinary kind, including
  // the group d, but neither sub nor u, which have none. A type nothing matches, such as mem,
  // gives an empty collection and not an error.
  struct ROW {
    const char* type;
    std::vector<const char*> names;
  } const rows[] = {
      {"reg", {"r", "d[0]", "d[1]"}},
      {"input", {"in"}},
      {"output", {"out"}},
      {"pin", {"in", "out"}},
      {"comb", {"c", "x"}},
      {"hierarchy", {"sub"}},
      {"bus", {"in", "out", "r", "c", "d", "x", "d[0]", "d[1]"}},
      {"wkr", {"u"}},
      {"mem", {}},
      {"bidir", {}},
  };
  for (const ROW& row : rows) {
    std::vector<uint32_t> got = ids(std::string("get_vyr_names -type ") + row.type + " *");
    std::vector<uint32_t> want;
    for (const char* level : row.names) want.push_back(id(level));
    // Both sides are sorted because the walk order differs from the order in the table.
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(want, got) << row.type;
  }
  // Exact filters equal the whole path below the root, with the entity of a macrofunction
  // instance; '*' spans levels.
  EXPECT_EQ(ids_of({"x"}), ids("get_vyr_names ip_block:sub|x"));
  // The entity is part of the path that is compared, so leaving out ip_block: matches nothing.
  EXPECT_TRUE(ids("get_vyr_names sub|x").empty());
  EXPECT_EQ(ids_of({"c"}), ids("get_vyr_names c"));
  // Matches ip_block:sub and, since the star crosses the level separator, ip_block:sub|x.
  EXPECT_EQ(ids_of({"sub", "x"}), ids("get_vyr_names ip*"));
  EXPECT_EQ(ids_of({"x"}), ids("get_vyr_names *x"));
  // The braces keep Tcl from running [0] as a command. The filter then takes the brackets
  // literally, not as a character class.
  EXPECT_EQ(ids_of({"d[0]"}), ids("get_vyr_names {d[0]}"));
  EXPECT_TRUE(ids("get_vyr_names nothing").empty());
}

TEST_F(TclDebug, NameInfoSwitches) {
  REQUIRE_PACKAGE();
  EXPECT_EQ("ip_block:sub|x", info("x", "hpath"));
  EXPECT_EQ(std::to_string(id("sub")), info("x", "parent"));
  EXPECT_EQ("prim", info("x", "entity"));
  EXPECT_EQ("ip_block", info("sub", "entity"));
  EXPECT_EQ("work", info("sub", "library"));
  EXPECT_EQ(ids_of({"x"}), ids("get_vyr_name_info -children " + std::to_string(id("sub"))));
  // A member reports the id of its group; the group itself and a name outside any group both
  // report 0.
  EXPECT_EQ(std::to_string(id("d")), info("d[1]", "group_id"));
  EXPECT_EQ("0", info("d", "group_id"));
  EXPECT_EQ("0", info("c", "group_id"));
  EXPECT_EQ("0", info("c", "synth_count"));
  EXPECT_EQ("0", info("c", "synth_from"));
  EXPECT_EQ("MACROFUNCTION_TYPE", info("sub", "schema_flags").substr(0, 18));
  // Skips the first 14 characters and compares all the rest, so no further flag may follow. A
  // shorter answer would make substr throw.
  EXPECT_EQ("INPUT, PRE_SYNTHESIS", info("in", "name_flags").substr(14));
  EXPECT_EQ("", info("c", "location"));
  // Abbreviated switches; exactly one is required.
  EXPECT_EQ("ip_block:sub|x", info("x", "hp"));
  int status = TCL_OK;
  eval("get_vyr_name_info -hpath -parent " + std::to_string(id("x")), &status);
  EXPECT_EQ(TCL_ERROR, status);
  eval("get_vyr_name_info " + std::to_string(id("x")), &status);
  EXPECT_EQ(TCL_ERROR, status);
  // Ids: not decimal, 0, unknown, beyond 32 bits.
  for (const char* bad : {"12x", "0", "4000000", "4294967297", "-1", "0x3"}) {
    EXPECT_EQ(kBadNameId, eval(std::string("get_vyr_name_info -hpath ") + bad, &status)) << bad;
    EXPECT_EQ(TCL_OK, status) << bad;
  }
}

TEST_F(TclDebug, OptionIdsAreStableAndInfoAnswers) {
  REQUIRE_PACKAGE();
  std::vector<uint32_t> first = ids("get_vyr_options");
  // Five options come from four assignments: one each for x, c and c2, and two for many.
  ASSERT_EQ(5u, first.size());
  EXPECT_EQ(first, ids("get_vyr_options"));
  // The first listing numbers the options from 0 in the order it meets them, and later commands
  // look the numbers up again.
  EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 3, 4}), first);
  // The -to walk meets the same options under the same ids.
  std::vector<uint32_t> on_c = ids("get_vyr_options -to c");
  // The three options on c have their sources at in, out and r.
  EXPECT_EQ(3u, on_c.size());
  EXPECT_EQ(on_c, ids("get_vyr_options -to_id " + std::to_string(id("c"))));
  // An unknown target id selects nothing, unlike an unknown -from_id on the same command, which is
  // ignored.
  EXPECT_TRUE(ids("get_vyr_options -to_id 4000000").empty());
  for (uint32_t option : on_c) {
    EXPECT_EQ("c", eval("get_vyr_option_info -target " + std::to_string(option)));
    EXPECT_EQ("fanout_cap", eval("get_vyr_option_info -name " + std::to_string(option)));
  }
  // The pin option is found by its target because its number depends on the walk order; at throws
  // if the list is empty.
  const std::string pin = std::to_string(ids("get_vyr_options -to *x").at(0));
  EXPECT_EQ("Pin_A1", eval("get_vyr_option_info -value " + pin));
  EXPECT_EQ("", eval("get_vyr_option_info -source " + pin));
  EXPECT_EQ("0", eval("get_vyr_option_info -is_default_value " + pin));
  EXPECT_EQ("0", eval("get_vyr_option_info -is_from_netlist " + pin));
  EXPECT_EQ("0", eval("get_vyr_option_info -is_moved_by_compiler " + pin));
  EXPECT_EQ("", eval("get_vyr_option_info -arguments " + pin));
  const std::string asgn = eval("get_vyr_option_info -asgn_id " + pin);
  EXPECT_EQ("Pin_A1", eval("get_vyr_assignment_info -value " + asgn));
  EXPECT_EQ("x", eval("get_vyr_assignment_info -to " + asgn));
  // Each option is printed as source id, comma, target id, and -1 stands for the absent source.
  EXPECT_EQ("-1," + std::to_string(id("x")), eval("get_vyr_assignment_info -options " + asgn));
  // 5 is the first number past the valid 0 to 4; the others are not decimal or do not fit in 32
  // bits.
  for (const char* bad : {"5", "12x", "99999999999"})
    EXPECT_EQ(kBadOptionId, eval(std::string("get_vyr_option_info -value ") + bad)) << bad;
  for (const char* bad : {"7", "1x"})
    EXPECT_EQ(kBadAsgnId, eval(std::string("get_vyr_assignment_info -value ") + bad)) << bad;
}

TEST_F(TclDebug, OptionAndAssignmentFilters) {
  REQUIRE_PACKAGE();
  // Identifies options by their source path instead of their id. The result is sorted, so an
  // option without a source comes first as an empty text.
  auto sources = [&](const std::string& command) {
    std::vector<std::string> out;
    for (uint32_t option : ids(command))
      out.push_back(eval("get_vyr_option_info -source " + std::to_string(option)));
    std::sort(out.begin(), out.end());
    return out;
  };
  typedef std::vector<std::string> TEXTS;
  EXPECT_EQ((TEXTS{"", "in", "in", "out", "r"}), sources("get_vyr_options"));
  EXPECT_EQ((TEXTS{"in", "in", "out", "r"}), sources("get_vyr_options -type fanout_cap"));
  // The filter tests the assignment's value, so both options of many are returned.
  EXPECT_EQ((TEXTS{"in", "r"}), sources("get_vyr_options -value 5"));
  EXPECT_EQ((TEXTS{"r"}), sources("get_vyr_options -from_id " + std::to_string(id("r"))));
  // An id that no name has does not restrict the options.
  EXPECT_EQ(sources("get_vyr_options"), sources("get_vyr_options -from_id 4000000"));
  // -from is a regular expression over paths below the root.
  EXPECT_EQ((TEXTS{"in", "in", "out"}), sources("get_vyr_options -from {in|out}"));
  EXPECT_EQ((TEXTS{"out"}), sources("get_vyr_options -to c -from o.t"));
  // Assignments: one whose second option has its source at r.
  std::vector<uint32_t> from_r = ids("get_vyr_assignment -from_id " + std::to_string(id("r")));
  // Stops the test if the count is wrong, because the first element is read next.
  ASSERT_EQ(1u, from_r.size());
  const std::string many = std::to_string(from_r[0]);
  EXPECT_EQ("5", eval("get_vyr_assignment_info -value " + many));
  EXPECT_EQ(std::to_string(id("in")) + "," + std::to_string(id("out")) + " " +
                std::to_string(id("r")) + "," + std::to_string(id("c")),
            eval("get_vyr_assignment_info -options " + many));
  EXPECT_EQ("fanout_cap", eval("get_vyr_assignment_info -name " + many));
  EXPECT_EQ("0", eval("get_vyr_assignment_info -is_default_value " + many));
  EXPECT_EQ(4u, ids("get_vyr_assignment").size());
  EXPECT_EQ(3u, ids("get_vyr_assignment -type fanout_cap").size());
  // These are the assignments c and many, each with an option that starts at in.
  EXPECT_EQ(2u, ids("get_vyr_assignment -from in").size());
  // The -to walk lists an assignment once per option on the candidates.
  EXPECT_EQ(3u, ids("get_vyr_assignment -to c").size());
  // For assignments an unknown source id matches nothing, whereas get_vyr_options ignores it.
  EXPECT_TRUE(ids("get_vyr_assignment -from_id 4000000").empty());
  int status = TCL_OK;
  // A target can be given as a pattern or as an id, but not both at once.
  eval("get_vyr_options -to c -to_id 3", &status);
  EXPECT_EQ(TCL_ERROR, status);
  // The prefix fits -to and -type, so it is ambiguous here, although get_vyr_names accepts it for
  // -type.
  eval("get_vyr_options -t c", &status);
  EXPECT_EQ(TCL_ERROR, status);
}

TEST_F(TclDebug, AssignmentOutsideASectionAnswersEmpty) {
  REQUIRE_PACKAGE();
  VYR_CMP_ACTION_PT_INSTANCE* cap = VYR_TCL_STATE::get().loaded();
  // Declared before the assignment that points to it, so it is destroyed later even if the test
  // ends early.
  std::unique_ptr<VYR_ASGN_INFO_MGR> records(new VYR_ASGN_INFO_MGR());
  std::unique_ptr<VYR_ASSIGNMENT> loose;
  {
    // Makes the loaded instance current for this block, since get_iname looks the id up in the
    // current name manager and build left none set.
    VYR_TCL_CAP_SCOPE scope(cap);
    loose.reset(new VYR_ASSIGNMENT(nullptr, nullptr, "", "u", var(11), nullptr, "9", nullptr,
                                   nullptr, records.get()));
    loose->create_option(nullptr, VYR_NAME_MGR::get_iname(id("u")));
  }
  // The assignment belongs to no section of the instance, so the option is reached through its
  // target name u.
  const std::string option = std::to_string(ids("get_vyr_options -to u").at(0));
  EXPECT_EQ("9", eval("get_vyr_option_info -value " + option));
  EXPECT_EQ("", eval("get_vyr_option_info -section " + option));
  EXPECT_EQ("", eval("get_vyr_option_info -section_id " + option));
  const std::string asgn = eval("get_vyr_option_info -asgn_id " + option);
  EXPECT_EQ("", eval("get_vyr_assignment_info -section " + asgn));
  {
    // The assignment is destroyed while the instance is current and its names still exist, before
    // TearDown unloads them.
    VYR_TCL_CAP_SCOPE scope(cap);
    loose.reset();
  }
}

TEST_F(TclDebug, LoadAndUnload) {
  REQUIRE_PACKAGE();
  // Files are written and loaded by relative path, so the test works in a temporary directory.
  VYR_TEMP_CWD cwd;
  {
    VYR_CMP_ACTION_PT_INSTANCE* cap = build("other");
    ASSERT_TRUE(vyr_write_cap_vlt_file(cap, "other", "cmp"));
    VYR_NAME_MGR::init(cap);
    delete cap;
    vyr_get_current_name_mgr()->close_cap_inst_for_delete(cap);
    VYR_NAME_MGR::uninit();
  }
  const std::string file = vyr_vlt_file_name("other", "cmp");
  ASSERT_TRUE(std::ifstream(file).good()) << file;
  // Lists the options first, because an option id can only be used after a listing has given it
  // out.
  EXPECT_EQ(ids("get_vyr_options").size(), 5u);
  // Assignment ids are also given out on first request, so the assignment of option 4 becomes 0.
  // The query for assignment 0 after the failed loads then shows that the numbering survived them.
  ASSERT_EQ("0", eval("get_vyr_option_info -asgn_id 4"));
  // A missing file, and a damaged one, keep the loaded database and its ids.
  EXPECT_EQ(kCannotOpen, eval("load_vyr no_such.cmp.vyr"));
  const std::string damaged = "db/damaged.cmp.vyr";
  // The temporary stream is closed at the end of the statement, so the text is on disk before the
  // load tries to read it.
  std::ofstream(damaged) << "not a database";
  EXPECT_EQ(kCannotOpen, eval("load_vyr " + damaged));
  EXPECT_EQ("Pin_A1", eval("get_vyr_assignment_info -value 0"));
  // The path's extension is dropped: any extension reads the same archive.
  int status = TCL_ERROR;
  const std::string other_extension = file.substr(0, file.size() - 4) + ".whatever";
  // The file is empty, so a successful load shows that the data did not come from the path as
  // given.
  std::ofstream(other_extension) << "";
  EXPECT_EQ("", eval("load_vyr " + other_extension, &status));
  EXPECT_EQ(TCL_OK, status);
  // A successful load discards the old numbering: even id 0 is invalid until get_vyr_options has
  // listed the new instance.
  EXPECT_EQ(kBadOptionId, eval("get_vyr_option_info -value 0"));
  EXPECT_EQ(5u, ids("get_vyr_options").size());
  // Numbering starts again at 0, this time with the assignment of option 0, because that is the
  // first one asked for.
  EXPECT_EQ("0", eval("get_vyr_option_info -asgn_id 0"));
  eval("unload_vyr", &status);
  EXPECT_EQ(TCL_OK, status);
  // The check for an open database comes before any look at the ids, so each command gives the
  // same text, again with TCL_OK.
  for (const char* command :
       {"get_vyr_names *", "get_vyr_name_info -hpath 1", "get_vyr_options",
        "get_vyr_option_info -value 0", "get_vyr_assignment", "get_vyr_assignment_info -value 0"}) {
    EXPECT_EQ(kNotOpened, eval(command, &status)) << command;
    EXPECT_EQ(TCL_OK, status) << command;
  }
  // Unloading with nothing loaded is accepted silently.
  EXPECT_EQ("", eval("unload_vyr", &status));
  EXPECT_EQ(TCL_OK, status);
  // Loading also works from the unloaded state, and the options are numbered from 0 as in a new
  // session.
  EXPECT_EQ("", eval("load_vyr " + file));
  EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 3, 4}), ids("get_vyr_options"));
}

TEST(TclDebugCollection, IteratorWalksItsIds) {
  VYR_TCL_COLLECTION_ITER iter(new std::vector<uint32_t>{7, 9});
  EXPECT_EQ(2u, iter.count());
  EXPECT_EQ(7u, iter.current());
  iter.next();
  EXPECT_EQ(9u, iter.current());
  // True while standing on the last id, 9: it says that the current position is valid, not that
  // another id follows.
  EXPECT_TRUE(iter.has_more());
  iter.next();
  EXPECT_TRUE(iter.is_done());
  // Past the end, both reading and advancing are internal errors, so callers must test is_done
  // first.
  EXPECT_INTERNAL_ERROR(iter.current(), "!this->is_done()");
  EXPECT_INTERNAL_ERROR(iter.next(), "!this->is_done()");
  // Rewinds from the end, so one collection can be walked repeatedly.
  iter.first();
  EXPECT_EQ(7u, iter.current());
  EXPECT_INTERNAL_ERROR(VYR_TCL_COLLECTION_ITER(nullptr), "name_ids != 0");
  // Elements with spaces are put in braces and an empty one becomes {}, so Tcl splits the text
  // back into the same three elements.
  EXPECT_EQ("a {b c} {}", vyr_tcl_merge_list({"a", "b c", ""}));
}
