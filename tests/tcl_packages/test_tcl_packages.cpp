// The packages' entry points, registration and removal, the command cache and the handler
// frame, in interpreters of this process.
#include <gtest/gtest.h>

#include <string>

#include "vyr_tcl_sys.h"
#include "vyr_test_support.h"

namespace {

// Starts each test with an interpreter that has neither package, so the test decides how they get
// in: by Tcl's load, by an Init procedure or by a register function. The library also remembers a
// current interpreter outside this object, which the tests set, clear and check.
class TclPackages : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Tcl_FindExecutable(nullptr); }
  void SetUp() override { m_interp = Tcl_CreateInterp(); }
  void TearDown() override {
    Tcl_DeleteInterp(m_interp);
    // Deleting the interpreter must also clear the remembered pointer, or a later registration
    // would use freed memory.
    EXPECT_EQ(nullptr, rivu_get_interpreter());
  }
  int eval(const std::string& script) { return Tcl_Eval(m_interp, script.c_str()); }
  std::string result() const { return Tcl_GetStringResult(m_interp); }
  // Uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
  // After a failure the caller gets the error text as the result.
  std::string eval_result(const std::string& script) {
    EXPECT_EQ(TCL_OK, eval(script)) << script << ": " << result();
    return result();
  }
  // info commands gives back the name itself if the command exists and an empty result otherwise.
  // It takes a pattern, so the name must not contain wildcard characters.
  bool has_command(const char* name) {
    return eval_result(std::string("info commands ") + name) == name;
  }

  Tcl_Interp* m_interp = nullptr;
};

const char* const DEBUG_COMMANDS[] = {"load_vyr",           "unload_vyr",
                                      "get_vyr_names",      "get_vyr_name_info",
                                      "get_vyr_options",    "get_vyr_option_info",
                                      "get_vyr_assignment", "get_vyr_assignment_info"};

// The library declares both packages static when it loads, so an interpreter made later
// loads them without any Init procedure called before.
TEST_F(TclPackages, BothPackagesAreDeclaredStaticWhenTheLibraryLoads) {
  EXPECT_FALSE(rivu_is_dynamically_loading());  // this program holds the library's code
  // With an empty file name, Tcl's load looks for a statically declared package of this name and
  // runs its Init procedure.
  EXPECT_EQ(TCL_OK, eval("load {} Vyr_debug")) << result();
  EXPECT_EQ(TCL_OK, eval("load {} Vyr")) << result();
  EXPECT_EQ("1.0", eval_result("package present ::velmora::vyr_debug"));
  EXPECT_TRUE(has_command("close_all_cap_inst"));
}

TEST_F(TclPackages, EitherInitRegistersItsPackageAndMakesTheOtherLoadable) {
  for (bool debug_first : {true, false}) {
    SCOPED_TRACE(debug_first ? "debug first" : "manager first");
    if (!debug_first) {
      // The second round needs an interpreter without the commands of the first. It replaces
      // m_interp so that TearDown() deletes the right one.
      Tcl_DeleteInterp(m_interp);
      m_interp = Tcl_CreateInterp();
    }
    EXPECT_EQ(0, debug_first ? Vyr_debug_Init(m_interp) : Vyr_Init(m_interp));
    // Init also makes its argument the current interpreter, which the register functions depend
    // on.
    EXPECT_EQ(m_interp, rivu_get_interpreter());
    // At this point only the package that was initialized directly may have its commands.
    EXPECT_EQ(debug_first, has_command("load_vyr"));
    EXPECT_EQ(!debug_first, has_command("close_all_cap_inst"));
    // The other package comes from its static declaration.
    EXPECT_EQ(TCL_OK, eval(debug_first ? "load {} Vyr" : "load {} Vyr_debug")) << result();
    EXPECT_EQ("1.0", eval_result("package present ::velmora::vyr_manager"));
    EXPECT_EQ("1.0", eval_result("package present ::velmora::vyr_debug"));
    for (const char* name : DEBUG_COMMANDS) EXPECT_TRUE(has_command(name)) << name;
    EXPECT_TRUE(has_command("close_all_cap_inst"));
  }
}

TEST_F(TclPackages, InitReturnsZeroWhenTheProvideFails) {
  // Tcl refuses to provide a package in a second version. With 2.0 already present, providing 1.0
  // must fail, which makes registration fail without any special hook.
  eval_result("package provide ::velmora::vyr_manager 2.0");
  eval_result("package provide ::velmora::vyr_debug 2.0");
  // The register functions take no argument and use the remembered interpreter, so it is set by
  // hand before the direct calls.
  rivu_set_interpreter(m_interp);
  EXPECT_EQ(TCL_ERROR, vyr_vyr_register_tcl());
  EXPECT_EQ(TCL_ERROR, vyr_vyr_debug_register_tcl());
  // Init does not pass on the TCL_ERROR that registration returned just before; its caller sees 0,
  // the value of TCL_OK.
  EXPECT_EQ(0, Vyr_Init(m_interp));
  EXPECT_EQ(0, Vyr_debug_Init(m_interp));
  EXPECT_EQ("2.0", eval_result("package present ::velmora::vyr_manager"));
}

TEST_F(TclPackages, UnloadRemovesOnlyItsOwnPackagesCommands) {
  Vyr_Init(m_interp);
  Vyr_debug_Init(m_interp);
  EXPECT_EQ(0, Vyr_debug_Unload(m_interp, 0));
  for (const char* name : DEBUG_COMMANDS) EXPECT_FALSE(has_command(name)) << name;
  EXPECT_TRUE(has_command("close_all_cap_inst"));
  EXPECT_EQ(0, Vyr_Unload(m_interp, 0));
  EXPECT_FALSE(has_command("close_all_cap_inst"));
  // Registered again, the commands are back.
  EXPECT_EQ(TCL_OK, vyr_vyr_debug_register_tcl());
  // The interpreter was not set again before registering, so unloading leaves a current one in
  // place.
  EXPECT_TRUE(has_command("get_vyr_names"));
}

TEST_F(TclPackages, RegisteringOrRemovingWithoutAnInterpreterIsAnInternalError) {
  // Clears only the remembered pointer. The interpreter itself stays alive in m_interp for
  // TearDown() to delete.
  rivu_set_interpreter(nullptr);
  EXPECT_INTERNAL_ERROR(vyr_vyr_register_tcl(),
                        "A Tcl interpreter must exist before registering ::velmora::vyr_manager!");
  EXPECT_INTERNAL_ERROR(vyr_vyr_debug_register_tcl(),
                        "A Tcl interpreter must exist before registering ::velmora::vyr_debug!");
  EXPECT_INTERNAL_ERROR(
      vyr_vyr_unregister_tcl(),
      "A Tcl interpreter must exist before unregistering ::velmora::vyr_manager!");
  EXPECT_INTERNAL_ERROR(vyr_vyr_debug_unregister_tcl(),
                        "A Tcl interpreter must exist before unregistering ::velmora::vyr_debug!");
}

TEST_F(TclPackages, CommandCacheParsesEachDefinitionOnce) {
  for (int c = 0; c < VYR_TCL_COMMAND_COUNT; ++c) {
    const VYR_TCL_COMMAND cmd = static_cast<VYR_TCL_COMMAND>(c);
    RIVU_CMD* first = vyr_tcl_get_cmd_cache(cmd);
    ASSERT_NE(nullptr, first);
    // The same pointer comes back for the same command, so callers may share it and must not
    // expect a fresh object per call.
    EXPECT_EQ(first, vyr_tcl_get_cmd_cache(cmd));
    EXPECT_EQ(vyr_tcl_get_cmd_definition(cmd), first->definition());
  }
  // These two commands have equal numbers of options and groups, yet each keeps its own slot.
  EXPECT_NE(vyr_tcl_get_cmd_cache(VYR_TCL_GET_VYR_OPTIONS),
            vyr_tcl_get_cmd_cache(VYR_TCL_GET_VYR_ASSIGNMENT));
}

TEST_F(TclPackages, HelpPrintsUsageAndRunsNoBody) {
  VYR_THROWING_HANDLER_SCOPE throwing;
  Vyr_debug_Init(m_interp);
  for (const char* help : {"-h", "-help", "-long_help", "-he", "-long"}) {
    // The body would report the missing file; help leaves only the usage.
    const std::string text = eval_result(std::string("load_vyr no_such_file.vyr ") + help);
    // A search limited to position 0 tests whether the text starts with the usage line.
    EXPECT_EQ(0u, text.rfind("Usage: load_vyr <filename>", 0)) << help << ": " << text;
    EXPECT_EQ(std::string::npos, text.find("ERROR")) << help;
  }
  const std::string long_help = eval_result("get_vyr_names -long_help");
  // The long form also lists the values that -type accepts.
  EXPECT_NE(std::string::npos, long_help.find("all comb reg pin input output bidir"));
}

TEST_F(TclPackages, ParseErrorsAreTclErrorsAndTheShellGoesOn) {
  VYR_THROWING_HANDLER_SCOPE throwing;
  Vyr_debug_Init(m_interp);
  // The error is a fragment to be found in the result. Messages use full option names even if the
  // call shortened them: -from_i is reported as -from_id, and -value followed by -v counts as the
  // same option given twice. Names are therefore resolved before groups and duplicates are
  // checked.
  const struct {
    const char* call;
    const char* error;
  } cases[] = {
      {"get_vyr_options -t x", "get_vyr_options: unknown or ambiguous option \"-t\""},
      {"get_vyr_options -fr x", "unknown or ambiguous option \"-fr\""},
      {"get_vyr_options -hpath x", "unknown or ambiguous option \"-hpath\""},
      {"get_vyr_options -nosuch", "unknown or ambiguous option \"-nosuch\""},
      {"load_vyr -filename a.vyr", "unknown or ambiguous option \"-filename\""},
      {"get_vyr_options -to a -to_id 3", "at most one of -to, -to_id may be given"},
      {"get_vyr_assignment -from a -from_i 3", "at most one of -from, -from_id may be given"},
      {"get_vyr_name_info 5", "one of -children, -entity"},
      {"get_vyr_option_info -name -value 5", "at most one of -arguments, -asgn_id"},
      {"get_vyr_names -type nosuch *", "bad value \"nosuch\" for option \"-type\""},
      {"get_vyr_names -type WKR *", "bad value \"WKR\""},
      {"get_vyr_names", "missing argument <filter>"},
      {"get_vyr_assignment_info -to", "missing argument <asgn_id>"},
      {"load_vyr a.vyr b.vyr", "unexpected argument \"b.vyr\""},
      {"unload_vyr x", "unexpected argument \"x\""},
      {"get_vyr_options -value", "option \"-value\" needs a value"},
      {"get_vyr_options -value a -v b", "option \"-value\" given twice"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TCL_ERROR, eval(c.call)) << c.call;
    EXPECT_NE(std::string::npos, result().find(c.error)) << c.call << ": " << result();
    // Runs after every failing call to show that the interpreter still evaluates scripts.
    EXPECT_EQ("1", eval_result("set after 1"));
  }
}

TEST_F(TclPackages, AParsedCallRunsItsBodyAndKeepsTheParseStatus) {
  VYR_THROWING_HANDLER_SCOPE throwing;
  Vyr_debug_Init(m_interp);
  // Abbreviations, a negative id as the positional and a valued option: all parse; whatever
  // the body reports (nothing is loaded), the status is the parse status.
  for (const char* call :
       {"get_vyr_name_info -hp 12x", "get_vyr_name_info -par -1", "get_vyr_names -ty reg *",
        "get_vyr_options -to_ 3 -from_ 4", "get_vyr_assignment_info -is_f 0"}) {
    // 12x is not a number but still passes the parser, which leaves ids as text. In the second
    // call -1 is taken as the positional id, although it begins with a dash.
    EXPECT_EQ(TCL_OK, eval(call)) << call << ": " << result();
    // A usage text would mean that the call was treated as a request for help.
    EXPECT_EQ(std::string::npos, result().find("Usage:")) << call;
  }
}

}  // namespace
