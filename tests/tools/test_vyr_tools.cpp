// The settings-file glue: exact texts, the debug file, keywords, variable questions, section
// types of imported assignments, locks and reads through the manager in use, and the
// settings-file mode.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <cstring>
#include <thread>

#include "asgn_test_util.h"
#include "pyr_notes/pyr_msgs.h"
#include "pyr_settings/pyr_settings.h"
#include "vyr_tools_sys.h"

namespace {

// The process-wide manager with a project in a temporary directory.
class VyrTools : public ::testing::Test {
 protected:
  // The settings text is written before the project is opened, because the revision name "rev"
  // refers to rev.vset in the project directory. A new revision file name has to be changed in
  // both lines.
  void SetUp() override {
    asgn_write_file(m_dir.file("rev.vset"), m_body);
    m_mgr = MRV_MANAGER::init_mrv_manager();
    ASSERT_EQ(0, m_mgr->open_project(m_dir.path().c_str(), "proj", "rev", false, true, true, false,
                                     false));
  }
  // ManagerInUseNeedsAnOpenProject uninitialises the manager in its own body, so this call can be
  // the second one in a row and has to cope with there being no manager left.
  void TearDown() override { MRV_MANAGER::uninit_mrv_manager(); }

  // BulkReadSelectsByKind depends on these lines and on their order: it expects "high" before "4"
  // and "PIN_A3" before "XC100". The alu and fpu lines differ only in entity and value, so a read
  // for one entity can be told from a read for the other. A line added here may change the counts
  // in several tests.
  std::string m_body =
      "vyrset 1\n"
      "project_notes = hello\n"
      "build_goal = fast\n"
      "opt_effort = high\n"
      "fanout_cap = 4 to=top|u1\n"
      "pin_site = PIN_A3 to=top|led\n"
      "chip_part = XC100\n"
      "fanout_cap = 2 entity=alu\n"
      "fanout_cap = 3 entity=fpu\n"
      "sim_step = \"2 ps\"\n";
  VYR_TEMP_DIR m_dir;
  // Borrowed from the process-wide manager: it is released through uninit_mrv_manager in TearDown,
  // never deleted here.
  MRV_MANAGER* m_mgr = nullptr;
};

// Runs in the temporary directory for its lifetime.
class CURRENT_DIRECTORY {
 public:
  // When getcwd fails, for instance on a path that does not fit the buffer, the root directory is
  // remembered instead. The working directory belongs to the whole process, so other threads see
  // the change too.
  explicit CURRENT_DIRECTORY(const std::string& dir) {
    char buf[4096];
    m_previous = getcwd(buf, sizeof(buf)) ? buf : "/";
    EXPECT_EQ(0, chdir(dir.c_str()));
  }
  // Tests declare this object after their VYR_TEMP_DIR, so it is destroyed first and the process
  // has left the directory by the time the directory object goes.
  ~CURRENT_DIRECTORY() { EXPECT_EQ(0, chdir(m_previous.c_str())); }

 private:
  std::string m_previous;
};

}  // namespace

// The second and third arguments are the value types the caller accepts, and the variable's own
// type is what the text reports as "got". Only the first accepted type is named: frequency and int
// are passed for clock_period, and the text mentions frequency alone.
TEST(VyrToolsText, CheckValueTypeStopsWithItsConditionText) {
  EXPECT_INTERNAL_ERROR(vyr_check_value_type(MRV_VARIABLE_TYPE_CLOCK_DUTY, MRV_VALUE_TYPE_STRING,
                                             MRV_VALUE_TYPE_NONE),
                        "Variable \"clock_duty\" was expected to take VALUE_TYPE=\"string\" but "
                        "got VALUE_TYPE=\"int\"");
  EXPECT_INTERNAL_ERROR(vyr_check_value_type(MRV_VARIABLE_TYPE_CLOCK_PERIOD,
                                             MRV_VALUE_TYPE_FREQUENCY, MRV_VALUE_TYPE_INT),
                        "Variable \"clock_period\" was expected to take VALUE_TYPE=\"frequency\" "
                        "but got VALUE_TYPE=\"time\"");
  VYR_THROWING_HANDLER_SCOPE scope;
  // A match in either position is enough. These two calls pass simply by returning, once with the
  // time type first and once with it second.
  vyr_check_value_type(MRV_VARIABLE_TYPE_CLOCK_PERIOD, MRV_VALUE_TYPE_TIME,
                       MRV_VALUE_TYPE_FREQUENCY);
  vyr_check_value_type(MRV_VARIABLE_TYPE_CLOCK_PERIOD, MRV_VALUE_TYPE_FREQUENCY,
                       MRV_VALUE_TYPE_TIME);
  // Indexed by the numeric value of the enumerator, so the order of the names has to follow the
  // enum.
  const char* names[] = {"none", "bool", "string",    "filename", "int", "double",
                         "enum", "time", "frequency", "location", "node"};
  for (int v = 0; v <= 10; ++v)
    EXPECT_STREQ(names[v], vyr_value_type_name(static_cast<MRV_VALUE_TYPE_ENUM>(v)));
  // Values just past either end of the range give the same name as value 0 instead of reading
  // outside the names.
  EXPECT_STREQ("none", vyr_value_type_name(static_cast<MRV_VALUE_TYPE_ENUM>(11)));
  EXPECT_STREQ("none", vyr_value_type_name(static_cast<MRV_VALUE_TYPE_ENUM>(-1)));
}

TEST(VyrToolsDebugFile, TruncatedOnFirstUseThenAppended) {
  VYR_TEMP_DIR dir;
  CURRENT_DIRECTORY cd(dir.path());
  // The debug file is opened by a relative name, which is why the test first moves into its own
  // directory. The old text is there to show that the first print discards it.
  asgn_write_file("vyr.out", "left from an earlier run\n");
  cfg_set_override("vyr_output_debug_msg", "on");
  // Forgets the decision remembered by earlier calls in this process. The override must already be
  // set when the next print reads the setting.
  vyr_debug_printf_reset();
  EXPECT_TRUE(vyr_debug_printf("line %d of %s", 1, "vyr"));
  EXPECT_TRUE(vyr_debug_printf("removed asgn: 0x%x, %s = %s", 16, "opt_effort", "high"));
  // The function adds the newline to each message itself, and 16 printed through 0x%x gives 0x10.
  EXPECT_EQ("line 1 of vyr\nremoved asgn: 0x10, opt_effort = high\n", asgn_read_file("vyr.out"));
  // A message is cut to 4095 characters before its newline is added, so 905 of these 5000 are
  // dropped.
  std::string longer(5000, 'x');
  EXPECT_TRUE(vyr_debug_printf("%s", longer.c_str()));
  std::string text = asgn_read_file("vyr.out");
  // The search starts at size - 2 to step over the final newline. It therefore finds the newline
  // that ends the line before, and the character after that begins the last message.
  EXPECT_EQ(std::string(4095, 'x') + "\n", text.substr(text.rfind('\n', text.size() - 2) + 1));

  // The setting is read once: switching it off later changes nothing.
  cfg_set_override("vyr_output_debug_msg", "off");
  EXPECT_TRUE(vyr_debug_printf("still on"));
  cfg_clear_override("vyr_output_debug_msg");
  // Without this reset the remembered "on" would carry over into whichever test prints next in
  // this process.
  vyr_debug_printf_reset();
}

TEST(VyrToolsDebugFile, OffNeverCreatesTheFile) {
  VYR_TEMP_DIR dir;
  CURRENT_DIRECTORY cd(dir.path());
  cfg_set_override("vyr_output_debug_msg", "off");
  vyr_debug_printf_reset();
  EXPECT_FALSE(vyr_debug_printf("nothing"));
  // The refusal is remembered just as the permission is: after the first print has read "off",
  // switching the setting on has no effect until a reset.
  cfg_set_override("vyr_output_debug_msg", "on");
  EXPECT_FALSE(vyr_debug_printf("still nothing"));
  // A nonzero result from access means that the file does not exist, so a print that is switched
  // off does not even open it.
  EXPECT_NE(0, access("vyr.out", F_OK));
  cfg_clear_override("vyr_output_debug_msg");
  vyr_debug_printf_reset();
}

// A new process decides again and truncates what the previous one wrote.
TEST(VyrToolsDebugFile, EachProcessTruncatesOnce) {
  VYR_TEMP_DIR dir;
  CURRENT_DIRECTORY cd(dir.path());
  cfg_set_override("vyr_output_debug_msg", "on");
  for (int run = 0; run < 2; ++run) {
    // Each run gets its own process, so that the remembered state of one run cannot reach the
    // next. The parent itself prints nothing in this test.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      vyr_debug_printf_reset();  // as loaded afresh
      bool ok = vyr_debug_printf("run %d a", run) && vyr_debug_printf("run %d b", run);
      // _exit ends the child at once, without the destructors and exit handlers that belong to the
      // parent's test run. An expectation failing in the child would go unnoticed by the parent,
      // so the outcome travels in the exit code.
      _exit(ok ? 0 : 1);
    }
    int status = 0;
    // Waiting here keeps the runs in sequence; otherwise both children could truncate and write
    // the file at the same time.
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // Run 1 has removed both lines of run 0, yet its own second print was appended to its first.
  EXPECT_EQ("run 1 a\nrun 1 b\n", asgn_read_file("vyr.out"));
  cfg_clear_override("vyr_output_debug_msg");
}

TEST(VyrToolsKeywords, MapFindsTheTenKeywordsWithoutRegardToCase) {
  ASSERT_NE(nullptr, vyr_keyword_map);
  const char* words[] = {"carry_chain",  "cascade_chain", "ignore", "lpm_hint",
                         "manual",       "off",           "on",     "undefined",
                         "lpm_pipeline", "latency"};
  // The stored number is the position in this list plus one, from 1 for carry_chain to 10 for
  // latency, so the list must keep the map's numbering.
  for (int i = 0; i < 10; ++i) {
    auto it = vyr_find_keyword(vyr_keyword_map, words[i]);
    ASSERT_NE(vyr_keyword_map->end(), it) << words[i];
    EXPECT_EQ(i + 1, it->second);
  }
  EXPECT_EQ(4, vyr_find_keyword(vyr_keyword_map, "LPM_HINT")->second);
  // Only whole words match: "lpm" is a prefix of two keywords and still gives end(), and so does a
  // null word.
  EXPECT_EQ(vyr_keyword_map->end(), vyr_find_keyword(vyr_keyword_map, "lpm"));
  EXPECT_EQ(vyr_keyword_map->end(), vyr_find_keyword(vyr_keyword_map, nullptr));
  VYR_KEYWORD_HASH hash;
  // The hash multiplies the running value by 17 and adds the next character in lower case. For
  // "aB" that is 97 * 17 + 98 = 1747, the same as for "ab". It has to ignore case as the
  // comparison does, or "LPM_HINT" would be sought in the wrong bucket.
  EXPECT_EQ(static_cast<size_t>(97 * 17 + 98), hash("aB"));
  EXPECT_EQ(hash("on"), hash("ON"));
  // As a signed char the byte 0xff is -1, which wraps to the largest size_t.
  EXPECT_EQ(static_cast<size_t>(0) - 1, hash("\xff"));  // bytes count as signed
}

TEST(VyrToolsVariables, Section12SetHoldsExactlyTheVariablesOfSection12) {
  const VYR_VARIABLE_BITSET& bits = vyr_get_section12_variables();
  EXPECT_EQ(46u, VYR_VARIABLE_BITSET::word_count());
  int count = 0;
  // The set is compared with the section rule for each variable number below the last one, so a
  // variable missing from the set fails as well as one too many.
  for (int v = 0; v < MRV_VARIABLE_TYPE_MRV_MRV_LAST_VARIABLE; ++v) {
    bool allowed =
        mrv_is_variable_allowed_in_section_type(var(v), MRV_SECTION_TYPE_OPTION_DEFAULTS);
    EXPECT_EQ(allowed, bits.test(var(v))) << v;
    count += allowed;
  }
  EXPECT_TRUE(bits.test(MRV_VARIABLE_TYPE_SYNTH_SEED));
  EXPECT_FALSE(bits.test(MRV_VARIABLE_TYPE_CLOCK_PERIOD));
  // If the rule refused every variable, an empty set would agree with it and the loop would pass.
  // This lower bound rules that out.
  EXPECT_GT(count, 5);
  // Two calls return a reference to the same object, so callers share one set and do not get a
  // copy each.
  EXPECT_EQ(&bits, &vyr_get_section12_variables());
  // Shift binds tighter than &, so this picks one bit out of its word: variable v sits in word v /
  // 32 at bit v % 32.
  EXPECT_EQ(1u << (MRV_VARIABLE_TYPE_SYNTH_SEED % 32) &
                bits.words()[MRV_VARIABLE_TYPE_SYNTH_SEED / 32],
            1u << (MRV_VARIABLE_TYPE_SYNTH_SEED % 32));
}

TEST(VyrToolsVariables, CategoryAndGlobalQuestions) {
  // The target is used only for the global question; the two category questions depend on the
  // variable alone.
  struct CASE {
    int type;
    const char* target;
    bool pt2pt, always_new, global;
  };
  // Variable 10 is global without a target and stops being so with target "a", while variable 1
  // stays global even with one.
  const CASE cases[] = {
      {0, "", false, false, false},   {10, "", false, false, true}, {10, "a", false, false, false},
      {20, "a", true, false, false},  {50, "", false, true, true},  {311, "", false, false, true},
      {22, "a", false, false, false}, {1, "a", false, false, true},
  };
  for (const CASE& c : cases) {
    EXPECT_EQ(c.pt2pt,
              vyr_test_file_category_any(var(c.type), MRV_FILE_CATEGORY_TARGET_TYPE_POINT_TO_POINT))
        << c.type;
    EXPECT_EQ(c.always_new,
              vyr_test_file_category_any(var(c.type), MRV_FILE_CATEGORY_TARGET_TYPE_ALWAYS_NEW))
        << c.type;
    EXPECT_EQ(c.global, vyr_is_global_variable(var(c.type), c.target, nullptr)) << c.type;
  }
  // The entity kind holds only with an entity, and any flag pair is tried.
  EXPECT_FALSE(mrv_test_file_category_target_type(var(11), MRV_FILE_CATEGORY_TARGET_TYPE_ENTITY,
                                                  false, false));
  EXPECT_TRUE(vyr_test_file_category_any(var(11), MRV_FILE_CATEGORY_TARGET_TYPE_ENTITY));
}

TEST(VyrToolsSections, SectionTypeOfImportedAssignments) {
  VYR_THROWING_HANDLER_SCOPE scope;
  // The name is given only in the rows for variables 0 and 410 and is null in the others. The
  // remaining text fields use an empty string for "not given".
  struct CASE {
    int type;
    const char *name, *value, *target, *entity, *section;
    MRV_SECTION_TYPE_ENUM expected;
  };
  // The value can decide the section. Variable 80 goes to the option defaults with "brief" and to
  // the compile instance with "full", and "BRIEF" for variable 81 shows that case is ignored. For
  // variable 10 a target moves the record to the instance options, but an entity does not.
  const CASE cases[] = {
      {0, "P", "1", "", "alu", "", MRV_SECTION_TYPE_ENTITY_PARAMS},
      {0, "P", "1", "top|u1", "", "", MRV_SECTION_TYPE_PARAM_DEFAULTS},
      {410, "P", "1", "", "alu", "", MRV_SECTION_TYPE_ENTITY_PARAMS},
      {80, nullptr, "brief", "", "", "", MRV_SECTION_TYPE_OPTION_DEFAULTS},  // 12, 25: default
      {80, nullptr, "full", "", "", "", MRV_SECTION_TYPE_COMPILE_INSTANCE},  // not default
      {81, nullptr, "BRIEF", "", "", "", MRV_SECTION_TYPE_OPTION_DEFAULTS},  // 25, 12: default
      {81, nullptr, "full", "", "", "", MRV_SECTION_TYPE_COMPILE_INSTANCE},
      {99, nullptr, "on", "", "", "", MRV_SECTION_TYPE_FLOW_SWITCHES},
      {99, nullptr, "off", "", "", "", MRV_SECTION_TYPE_OPTION_DEFAULTS},  // default value
      {10, nullptr, "high", "", "", "", MRV_SECTION_TYPE_OPTION_DEFAULTS},
      {10, nullptr, "high", "top|u1", "", "", MRV_SECTION_TYPE_INSTANCE_OPTIONS},
      {10, nullptr, "high", "", "alu", "", MRV_SECTION_TYPE_OPTION_DEFAULTS},
      {30, nullptr, "tb", "", "", "", MRV_SECTION_TYPE_SIMULATION_INSTANCE},
      {31, nullptr, "3 ps", "", "", "", MRV_SECTION_TYPE_SIM_DEFAULTS},  // default-like
      {553, nullptr, "XC100", "", "", "", MRV_SECTION_TYPE_CHIP},
      {197, nullptr, "5 ns", "", "", "clk", MRV_SECTION_TYPE_CLOCK},
      {162, nullptr, "on", "top|a", "", "cq", MRV_SECTION_TYPE_CLIQUE},
  };
  for (const CASE& c : cases) {
    MRV_ASSIGNMENT a(var(c.type), c.name, c.value, "", c.target, c.entity, c.section);
    EXPECT_EQ(c.expected, vyr_get_assignment_section_type(&a)) << c.type << " " << c.value;
  }
  // The entity name places this record in an entity file, while the clock record below, which has
  // a section id instead, belongs to the project file.
  MRV_ASSIGNMENT entity_asgn(var(11), nullptr, "2", "", "", "alu", "");
  EXPECT_EQ(MRV_FILE_TYPE_ENTITY, vyr_get_assignment_file_type(&entity_asgn));
  MRV_ASSIGNMENT clock_asgn(MRV_VARIABLE_TYPE_CLOCK_DUTY, nullptr, "40", "", "", "", "clk");
  EXPECT_EQ(MRV_FILE_TYPE_PROJECT, vyr_get_assignment_file_type(&clock_asgn));
  // The record is tested against section categories here, an enum separate from the section types
  // in the table above.
  EXPECT_TRUE(clock_asgn.test_section_type_of(MRV_CATEGORY_SECTION_TYPE_CLOCK));
  EXPECT_FALSE(clock_asgn.test_section_type_of(MRV_CATEGORY_SECTION_TYPE_CHIP));
}

TEST(VyrToolsSections, RecordsTheLayerWouldRefuseStopWithTheirTexts) {
  // Variable 12 does not take an entity, so with "alu" no file type fits and the question stops
  // instead of returning the none value.
  MRV_ASSIGNMENT no_entity_kind(var(12), nullptr, "1.0", "", "", "alu", "");
  EXPECT_INTERNAL_ERROR(vyr_get_assignment_file_type(&no_entity_kind),
                        "file_type != MRV_FILE_TYPE_NONE");
  // Asking for the section type stops with the file type condition, so the file type is worked out
  // on the way and fails first.
  MRV_ASSIGNMENT unknown(var(7), nullptr, "x", "", "", "", "");
  EXPECT_INTERNAL_ERROR(vyr_get_assignment_section_type(&unknown),
                        "file_type != MRV_FILE_TYPE_NONE");
}

TEST_F(VyrTools, WriteErrorReasons) {
  struct CASE {
    MRV_REVISION_MANAGER::ERROR_STATUS status;
    const char *entity, *section, *target, *source, *value;
    const char* line;
  };
  // For entity, section id, target and source the same status has two readings: an empty field was
  // required, and a filled one was not wanted and is quoted. A bad value splits in a similar way
  // into a missing and an illegal one. IO_FAILED has no wording of its own and shows just the
  // value.
  const CASE cases[] = {
      {MRV_REVISION_MANAGER::ILLEGAL_FREEFORM, "", "", "", "", "v",
       "Illegal asgn: n => Illegal freeform: n"},
      {MRV_REVISION_MANAGER::BAD_ENTITY, "", "", "", "", "v",
       "Illegal asgn: n => Entity name is required"},
      {MRV_REVISION_MANAGER::BAD_ENTITY, "alu", "", "", "", "v",
       "Illegal asgn: n => Entity name is not required: alu"},
      {MRV_REVISION_MANAGER::BAD_SECTION_ID, "", "", "", "", "v",
       "Illegal asgn: n => Section id is required"},
      {MRV_REVISION_MANAGER::BAD_SECTION_ID, "", "s1", "", "", "v",
       "Illegal asgn: n => Section id is not required: s1"},
      {MRV_REVISION_MANAGER::BAD_TARGET, "", "", "", "", "v",
       "Illegal asgn: n => Target is required"},
      {MRV_REVISION_MANAGER::BAD_TARGET, "", "", "t|1", "", "v",
       "Illegal asgn: n => Target is not required: t|1"},
      {MRV_REVISION_MANAGER::BAD_SOURCE, "", "", "", "", "v",
       "Illegal asgn: n => Source is required"},
      {MRV_REVISION_MANAGER::BAD_SOURCE, "", "", "", "s|1", "v",
       "Illegal asgn: n => Source is not required: s|1"},
      {MRV_REVISION_MANAGER::BAD_VALUE, "", "", "", "", "",
       "Illegal asgn: n => Assignment value is required"},
      {MRV_REVISION_MANAGER::BAD_VALUE, "", "", "", "", "v",
       "Illegal asgn: n => Illegal assignment value: v"},
      {MRV_REVISION_MANAGER::IO_FAILED, "", "", "", "", "v", "Illegal asgn: n => v"},
  };
  for (const CASE& c : cases) {
    VYR_DEBUG_CAPTURE debug;
    // The argument order differs from the field order of CASE: source, target and value come
    // before entity and section.
    vyr_report_mrv_write_error(c.status, "n", c.source, c.target, c.value, c.entity, c.section);
    ASSERT_EQ(1u, debug.lines().size());
    EXPECT_EQ(c.line, debug.lines()[0]);
  }
  // The two lock statuses mean that the caller wrote without holding the lock, so they stop with
  // an internal error and are not reported as a reason.
  EXPECT_INTERNAL_ERROR(vyr_report_mrv_write_error(MRV_REVISION_MANAGER::NOT_READ_LOCKED, "n", "",
                                                   "", "v", "", ""),
                        "status != MRV_MANAGER::NOT_READ_LOCKED");
  EXPECT_INTERNAL_ERROR(vyr_report_mrv_write_error(MRV_REVISION_MANAGER::NOT_WRITE_LOCKED, "n", "",
                                                   "", "v", "", ""),
                        "status != MRV_MANAGER::NOT_WRITE_LOCKED");
}

// The first argument chooses a read lock (true) or a write lock (false), the second returns
// whether this call took the lock, and the third asks for a posted message on failure. The
// returned flag must be handed to vyr_mrv_unlock, so that nested callers release only what they
// took.
TEST_F(VyrTools, LocksAreTakenOnlyWhenNotHeld) {
  bool need = true;
  ASSERT_TRUE(vyr_mrv_lock(false, &need, false));
  EXPECT_TRUE(need);
  bool inner = true;
  // The lock is already held by this thread, so the call succeeds without taking it again and
  // clears the flag. The unlock that follows then does nothing.
  ASSERT_TRUE(vyr_mrv_lock(false, &inner, false));
  EXPECT_FALSE(inner);
  vyr_mrv_unlock(false, inner, false);
  EXPECT_TRUE(m_mgr->is_write_locked());  // the caller's lock stays
  std::vector<MRV_ASSIGNMENT*> list;
  // A bulk read takes its own lock when none is held. Inside a held write lock it must leave that
  // lock in place when it finishes.
  vyr_read_section_assignments(&list, true, false, false, false, false, false, false, nullptr);
  EXPECT_EQ(1u, list.size());
  EXPECT_TRUE(m_mgr->is_write_locked());
  vyr_mrv_unlock(false, need, false);
  EXPECT_FALSE(m_mgr->is_write_locked());
  EXPECT_INTERNAL_ERROR(vyr_mrv_lock(true, nullptr, false), "need_to_unlock != 0");

  // A refused lock is reported with the revision file's path.
  const std::string file = std::string(m_mgr->get_project_path()) + "/rev.vset";
  ASSERT_TRUE(m_mgr->write_lock(false));
  // The attempt needs a second thread, because this one would count as already holding the lock.
  // It also has to fail without waiting: the write lock is released only after the join, so a
  // waiting call would hang the test.
  std::thread reader([&file] {
    VYR_DEBUG_CAPTURE debug;
    bool took = true;
    EXPECT_FALSE(vyr_mrv_lock(true, &took, false));
    EXPECT_FALSE(took);
    ASSERT_EQ(1u, debug.lines().size());
    EXPECT_EQ("WARNING: Unable to get read lock for file: " + file + ".", debug.lines()[0]);
  });
  reader.join();
  m_mgr->write_unlock(true);
  ASSERT_TRUE(m_mgr->read_lock());
  // A read lock held by another thread is enough to refuse a write lock.
  std::thread writer([&file] {
    VYR_DEBUG_CAPTURE debug;
    bool took = true;
    EXPECT_FALSE(vyr_mrv_lock(false, &took, false));
    ASSERT_EQ(1u, debug.lines().size());
    EXPECT_EQ("WARNING: Unable to get write lock for file: " + file + ".", debug.lines()[0]);
    MSG_POST_CAPTURE posted;
    // With the third argument true, the same refusal is also posted to the user as message 136005.
    EXPECT_FALSE(vyr_mrv_lock(false, &took, true));
    ASSERT_EQ(1u, posted.posted().size());
    EXPECT_EQ(136005, posted.posted()[0].id);
    EXPECT_EQ("Can't write to Velmora Settings File " + file, posted.posted()[0].text);
  });
  writer.join();
  m_mgr->read_unlock();
}

TEST_F(VyrTools, BulkReadSelectsByKind) {
  struct CASE {
    bool global, qob, hib, oln, uzt, include_entity, chip;
    const char* entity;
    std::vector<std::string> values;
    const char* kind;
  };
  // Each row sets a single flag. The hib row yields "high" and "4" but not the entity values 2 and
  // 3; those need include_entity with a matching name, and "ALU" finds the line for alu alone. The
  // uzt row finds nothing and still reports a count of 0.
  const CASE cases[] = {
      {true, false, false, false, false, false, false, nullptr, {"hello"}, "velmora"},
      {false, true, false, false, false, false, false, nullptr, {"fast"}, "qob"},
      {false, false, true, false, false, false, false, nullptr, {"high", "4"}, "hib"},
      {false, false, false, false, false, false, true, nullptr, {"PIN_A3", "XC100"}, "chip"},
      {false, false, false, true, false, false, false, nullptr, {"2 ps"}, "oln"},
      {false, false, false, false, true, false, false, nullptr, {}, "uzt"},
      {false, false, false, false, false, true, false, "ALU", {"2"}, "iyd"},
  };
  for (const CASE& c : cases) {
    VYR_DEBUG_CAPTURE debug;
    std::vector<MRV_ASSIGNMENT*> list;
    vyr_read_section_assignments(&list, c.global, c.qob, c.hib, c.oln, c.uzt, c.include_entity,
                                 c.chip, c.entity);
    std::vector<std::string> values;
    for (MRV_ASSIGNMENT* a : list) values.push_back(a->get_value(false));
    EXPECT_EQ(c.values, values) << c.kind;
    ASSERT_EQ(1u, debug.lines().size());
    // Without an entity its place in the text stays empty, which leaves two spaces in a row, as in
    // "Found 1 assignments for  velmora settings in ".
    std::string expected = "Found " + std::to_string(c.values.size()) + " assignments for " +
                           (c.entity ? c.entity : "") + " " + c.kind + " settings in ";
    // Only the beginning is compared; what follows "in " is left open.
    EXPECT_EQ(expected, debug.lines()[0].substr(0, expected.size()));
    EXPECT_FALSE(m_mgr->is_write_locked());
  }
}

TEST_F(VyrTools, SingleReadFindsGlobalAndInstanceSettings) {
  MRV_ASSIGNMENT* notes = vyr_read_assignment(var(1));
  ASSERT_NE(nullptr, notes);
  EXPECT_STREQ("hello", notes->get_value(false));
  MRV_ASSIGNMENT* effort = vyr_read_assignment(var(10));
  ASSERT_NE(nullptr, effort);
  EXPECT_STREQ("high", effort->get_value(false));
  // A variable that the settings file does not set gives null and is no error.
  EXPECT_EQ(nullptr, vyr_read_assignment(var(12)));
  EXPECT_FALSE(m_mgr->is_read_locked());
  // The default arguments are process-wide. The opt_effort line carries no tag and is still found
  // after this, and vyr_add_default_arguments copies the entry into a parameter object.
  vyr_default_arguments[MRV_ARGUMENT_TYPE_TAG] = "x";
  EXPECT_NE(nullptr, vyr_read_assignment(var(10)));
  MRV_MGR_INPUT_PARAMETERS p;
  vyr_add_default_arguments(&p);
  ASSERT_EQ(1u, p.get_arguments().size());
  EXPECT_STREQ("x", p.get_arguments()[0].second);
  // Left in place, the tag would be added to the parameters of later tests.
  vyr_default_arguments.clear();
}

TEST_F(VyrTools, ManagerInUseNeedsAnOpenProject) {
  // The order matters: the closed project is tested while the manager still exists, because after
  // uninit the earlier null condition stops the call first.
  m_mgr->close_project(false);
  EXPECT_INTERNAL_ERROR(vyr_get_mrv_manager(), "mrv_mgr->is_project_open()");
  MRV_MANAGER::uninit_mrv_manager();
  EXPECT_INTERNAL_ERROR(vyr_get_mrv_manager(), "mrv_mgr != NULL");
  EXPECT_INTERNAL_ERROR(vyr_enter_settings_file_mode(true, "x"), "mrv_mgr != NULL");
}

TEST_F(VyrTools, SettingsFileModeServesItsOwnManager) {
  // Only the .vset ending counts as present. Another extension is kept and the ending added after
  // it, so a/x.txt becomes a/x.txt.vset.
  const char* const paths[][2] = {{"a/x", "a/x.vset"},
                                  {"a/x.txt", "a/x.txt.vset"},
                                  {"a/x.vset", "a/x.vset"}};
  for (const auto& c : paths) {
    FIO_PATH p(c[0]);
    vyr_make_wkr_path(p);
    EXPECT_EQ(c[1], p.text());
  }

  // Reading a missing file: no message on entering, 136018 on leaving.
  std::string missing = m_dir.file("other");
  {
    MSG_POST_CAPTURE posted;
    EXPECT_FALSE(vyr_enter_settings_file_mode(true, missing.c_str()));
    EXPECT_TRUE(posted.posted().empty());
    // Leaving is needed even after entering has failed: this call reports the failure and puts the
    // mode flag and the manager pointer back.
    EXPECT_FALSE(vyr_leave_settings_file_mode(true, missing.c_str(), false));
    ASSERT_EQ(1u, posted.posted().size());
    EXPECT_EQ(136018, posted.posted()[0].id);
    EXPECT_EQ("Can't read from Velmora Settings File " + missing + ".vset",
              posted.posted()[0].text);
    EXPECT_FALSE(vyr_wkr_mode);
    EXPECT_EQ(nullptr, vyr_mrv_manager);
  }

  // Writing a new file through the mode leaves the process-wide revision alone.
  std::string out = m_dir.file("exported");
  ASSERT_TRUE(vyr_enter_settings_file_mode(false, out.c_str()));
  EXPECT_TRUE(vyr_wkr_mode);
  // While the mode is on, vyr_get_mrv_manager returns the mode's own manager, so the lock and the
  // assignment below act on the exported file.
  EXPECT_EQ(vyr_mrv_manager, vyr_get_mrv_manager());
  EXPECT_STREQ("proj", vyr_mrv_manager->get_project_name());
  bool need = false;
  ASSERT_TRUE(vyr_mrv_lock(false, &need, true));
  MRV_MGR_INPUT_PARAMETERS p;
  p.set_variable_type(var(10));
  p.set_value_string("low");
  ASSERT_NE(nullptr, vyr_get_mrv_manager()->set_global_assignment(p));
  vyr_mrv_unlock(false, need, true);
  EXPECT_TRUE(vyr_leave_settings_file_mode(false, out.c_str(), true));
  EXPECT_EQ(nullptr, vyr_mrv_manager);
  EXPECT_EQ(m_mgr, vyr_get_mrv_manager());
  // The exported file starts out empty: it holds the header and the one new setting, and nothing
  // is copied from rev.vset.
  EXPECT_EQ("vyrset 1\nopt_effort = low\n", asgn_read_file(out + ".vset"));
  EXPECT_EQ(m_body, asgn_read_file(m_dir.file("rev.vset")));

  // Reading a file older than the revision's: 136020 with the original's file name only.
  struct utimbuf old_times = {1000, 1000};
  // Sets both file times to 1000 seconds after the epoch, which is certainly older than the
  // rev.vset written in SetUp.
  ASSERT_EQ(0, utime((out + ".vset").c_str(), &old_times));
  MSG_POST_CAPTURE posted;
  // The age message is only a warning, so entering still succeeds. The name already ends in .vset
  // and is not extended again.
  ASSERT_TRUE(vyr_enter_settings_file_mode(true, (out + ".vset").c_str()));
  ASSERT_EQ(1u, posted.posted().size());
  EXPECT_EQ(136020, posted.posted()[0].id);
  EXPECT_EQ("Velmora Settings File " + out + ".vset is older than the original rev.vset",
            posted.posted()[0].text);
  std::vector<MRV_ASSIGNMENT*> list;
  vyr_read_section_assignments(&list, false, false, true, false, false, false, false, nullptr);
  ASSERT_EQ(1u, list.size());
  // "low" comes from the exported file; the process-wide revision would have given "high" and "4".
  EXPECT_STREQ("low", list[0]->get_value(false));
  EXPECT_TRUE(vyr_leave_settings_file_mode(true, out.c_str(), true));
}
