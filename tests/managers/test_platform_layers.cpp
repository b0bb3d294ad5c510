// The project-database layer's handler table and the profiler's scopes.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "lodeproj/lodeproj.h"
#include "pyr_basics/gen_profiler.h"

namespace {

// The type is chosen at construction, so the same class can stand for a model with a registered
// handler or for one without.
class TEST_MODEL : public KWN_MODEL {
 public:
  explicit TEST_MODEL(const std::string& type) { set_type(type); }
};

// Counts its calls; notes its own deletion.
class TEST_HANDLER : public KWN_MODEL_HANDLER {
 public:
  // The flag may be null, in which case the deletion goes unrecorded. Otherwise it must outlive
  // the handler, whose destructor writes to it.
  TEST_HANDLER(const std::string& type, bool* deleted) : m_type(type), m_deleted(deleted) {}
  ~TEST_HANDLER() override {
    if (m_deleted) *m_deleted = true;
  }
  const std::string& name_of_handled_type() const override { return m_type; }
  const std::string& get_type_extension() const override { return m_type; }
  KWN_MODEL* create_new_model(const KWN_PATH& path) override {
    TEST_MODEL* model = new TEST_MODEL(m_type);
    model->set_path(path);
    return model;
  }
  // Opens no file: it notes the path it was given and returns a new model, so tests can use paths
  // that do not exist.
  KWN_MODEL* read_model_from_file(const KWN_PATH& path, const KWN_FILE_MODEL& file) override {
    last_file = file.get_path().text();
    return create_new_model(path);
  }
  // The result depends on the model alone, while the counter rises on every call. A table that
  // passed a null model on would therefore show up in the count.
  bool write_model_to_file(KWN_MODEL* model, const KWN_FILE_MODEL& file) override {
    ++writes;
    last_file = file.get_path().text();
    return model != nullptr;
  }
  int writes = 0;
  std::string last_file;

 private:
  std::string m_type;
  bool* m_deleted;
};

}  // namespace

TEST(ProjectModelTest, PathTextsByPositionAndEmptyPastTheEnd) {
  KWN_PATH path{"user", "rev", "inst", "var"};
  EXPECT_EQ(4u, path.size());
  EXPECT_EQ("user", path.get_text(0));
  EXPECT_EQ("var", path.get_text(3));
  EXPECT_EQ("", path.get_text(4));
  EXPECT_EQ("", KWN_PATH().get_text(0));
  // A path that is a mere prefix of another is not equal to it; the length counts as well.
  EXPECT_NE(path, KWN_PATH({"user", "rev", "inst"}));
}

TEST(ProjectModelTest, HandlerTableKeysByTypeAndDispatches) {
  bool first_deleted = false, second_deleted = false;
  // The table owns the handler once it is added. The raw pointer is kept only to read the counters
  // and is valid until the handler is removed.
  auto* handler = new TEST_HANDLER("tst_a", &first_deleted);
  ASSERT_TRUE(KWN_MODEL_HANDLER_TABLE::add_handler(handler));
  // A second handler of the type is refused and deleted; the first stays.
  EXPECT_FALSE(KWN_MODEL_HANDLER_TABLE::add_handler(new TEST_HANDLER("tst_a", &second_deleted)));
  EXPECT_TRUE(second_deleted);
  EXPECT_FALSE(KWN_MODEL_HANDLER_TABLE::add_handler(nullptr));
  EXPECT_EQ(handler, KWN_MODEL_HANDLER_TABLE::find_handler("tst_a"));
  // Lookup distinguishes upper and lower case.
  EXPECT_EQ(nullptr, KWN_MODEL_HANDLER_TABLE::find_handler("TST_A"));

  KWN_MODEL* model = KWN_MODEL_HANDLER_TABLE::create_model("tst_a", KWN_PATH{"u", "r"});
  ASSERT_NE(nullptr, model);
  EXPECT_EQ("tst_a", model->get_type());
  EXPECT_EQ("r", model->get_path().get_text(1));
  // The caller names no type here: the table picks the handler by the model's own type string.
  EXPECT_TRUE(KWN_MODEL_HANDLER_TABLE::write_model(model, KWN_FILE_MODEL(FIO_PATH("/x/m.tst"))));
  EXPECT_EQ(1, handler->writes);
  EXPECT_EQ("/x/m.tst", handler->last_file);
  delete model;

  // No handler of the model's type: nothing is called.
  TEST_MODEL other("tst_other");
  EXPECT_FALSE(KWN_MODEL_HANDLER_TABLE::write_model(&other, KWN_FILE_MODEL()));
  EXPECT_FALSE(KWN_MODEL_HANDLER_TABLE::write_model(nullptr, KWN_FILE_MODEL()));
  EXPECT_EQ(nullptr, KWN_MODEL_HANDLER_TABLE::create_model("tst_other", KWN_PATH()));
  EXPECT_EQ(nullptr,
            KWN_MODEL_HANDLER_TABLE::read_model("tst_other", KWN_PATH(), KWN_FILE_MODEL()));
  // Still 1 from the successful write, so none of the refused calls reached the handler.
  EXPECT_EQ(1, handler->writes);

  // Removal deletes the handler, as the flag then shows, and the local pointer must not be used
  // after this line.
  EXPECT_TRUE(KWN_MODEL_HANDLER_TABLE::remove_handler("tst_a"));
  EXPECT_TRUE(first_deleted);
  EXPECT_FALSE(KWN_MODEL_HANDLER_TABLE::remove_handler("tst_a"));
  EXPECT_EQ(nullptr, KWN_MODEL_HANDLER_TABLE::find_handler("tst_a"));
}

TEST(ProfilerTest, NestedScopesAddCallsAndTime) {
  // The totals are shared by the whole process, so counts left by earlier tests have to be cleared
  // first.
  gen_profiler_reset();
  {
    // The largest 32-bit int serves as the level, to show that it is kept unchanged.
    GEN_PROFILER outer("TST", "outer", 2147483647);
    EXPECT_EQ(2147483647, outer.get_level());
    for (int i = 0; i < 3; ++i) {
      GEN_PROFILER inner("TST", "inner", 1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // An open scope has not counted yet.
    EXPECT_EQ(0u, gen_profiler_totals("TST", "outer").calls);
  }
  GEN_PROFILER_TOTALS outer = gen_profiler_totals("TST", "outer");
  GEN_PROFILER_TOTALS inner = gen_profiler_totals("TST", "inner");
  EXPECT_EQ(1u, outer.calls);
  EXPECT_EQ(3u, inner.calls);
  // Each of the three inner scopes sleeps for at least 1 ms, that is 3 x 1,000,000 ns. The outer
  // scope encloses them all, so its time cannot be smaller.
  EXPECT_GE(inner.nanoseconds, 3000000u);
  EXPECT_GE(outer.nanoseconds, inner.nanoseconds);
  // Module and name are one key together, not a joined text.
  EXPECT_EQ(0u, gen_profiler_totals("TS", "Touter").calls);
  // Asking for a key that was never recorded gives zero calls, not an error.
  EXPECT_EQ(0u, gen_profiler_totals("TST", "other").calls);
  gen_profiler_reset();
  EXPECT_EQ(0u, gen_profiler_totals("TST", "inner").calls);
}

TEST(ProfilerTest, ScopesOfManyThreadsAllCount) {
  gen_profiler_reset();
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([] {
      // The scope object is the loop's whole body, so it is built and destroyed once per pass and
      // adds one call each time.
      for (int i = 0; i < 2000; ++i) GEN_PROFILER scope("TST", "threads", 2);
    });
  }
  // The totals are read only after all threads have ended, because a scope counts when it closes.
  // The expected sum is 8 threads x 2000 passes = 16000, and a lost update would make it smaller.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(16000u, gen_profiler_totals("TST", "threads").calls);
}
