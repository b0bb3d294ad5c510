// The name manager's record caches, caching modes, disk, collection entry points and dump.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "pyr_settings/pyr_settings.h"
#include "service_fixture.h"
#include "vyr_asgn_sys.h"

namespace {

typedef VYR_INSTANCE_NAME_FLAG FLAG;
typedef VYR_INSTANCE_SCHEMA SCHEMA;

// Ids with 65535 in either half, and a default-built id. Looking them up answers null and does not
// stop the program.
const ZRK_OC_ID kNoRecord[] = {ZRK_OC_ID(65535, 0), ZRK_OC_ID(0, 65535), ZRK_OC_ID()};

std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The search goes on one character after the last hit, so overlapping hits count too: "aa" is
// found twice in "aaa".
size_t count_of(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// A setting for the scope.
struct SETTING {
  // Leaving the scope clears the override and does not bring back an earlier one, so two objects
  // for the same name must not be nested.
  SETTING(const char* name, const char* value) : m_name(name) { cfg_set_override(name, value); }
  ~SETTING() { cfg_clear_override(m_name); }
  // Only the pointer is kept, so the name must outlive the object; the tests pass literals.
  const char* m_name;
};

class RecordCacheTest : public NameServiceTest {
 protected:
  // Asks for the current manager on each call, because some tests replace it with uninit and init.
  VYR_NAME_MGR* mgr() { return vyr_get_current_name_mgr(); }
  // Schemas enough for several slices of the instance-schema cache.
  void fill(int count) {
    // The names run from "n0" to "n" followed by count - 1; a later test looks up "n2999" after
    // fill(3000).
    for (int i = 0; i < count; ++i) prim(m_top, "n" + std::to_string(i));
  }
  // Compares the pointer with what the service holds under the id and does not follow it, so it
  // may be given a name that has already been deleted. The null test keeps an empty slot from
  // passing as a living null name.
  bool alive(const VYR_INSTANCE_NAME* name, uint32_t id) {
    return m_service->get_instance_name(id) == name && name != nullptr;
  }
};

TEST_F(RecordCacheTest, RecordsGoThroughTheSimulationInstanceWithoutAnOpenCompileInstance) {
  for (ZRK_OC_ID id : kNoRecord) {
    EXPECT_EQ(nullptr, VYR_NAME_MGR::get_name_info(id));
    EXPECT_EQ(nullptr, VYR_NAME_MGR::get_asgn_info(id));
    EXPECT_EQ(nullptr, VYR_NAME_MGR::get_ischema(id));
  }
  EXPECT_EQ(mgr()->get_name_info_mgr(m_inst), vyr_get_name_info_mgr());

  ZRK_OC_ID info_id = VYR_NAME_MGR::create_name_info();
  VYR_NAME_INFO* info = VYR_NAME_MGR::get_name_info(info_id, m_inst);
  ASSERT_NE(nullptr, info);
  // Leaving out the instance must lead to the same record, not to a copy or to another cache.
  EXPECT_EQ(info, VYR_NAME_MGR::get_name_info(info_id));
  EXPECT_EQ(0u, info->m_count_synthesized_from);
  EXPECT_EQ(0u, info->get_parent_id());
  EXPECT_EQ(nullptr, info->m_children);
  // Counts above the signed range are kept.
  info->set_count_synthesized_from(0x80000001u);
  EXPECT_EQ(0x80000001u, VYR_NAME_MGR::get_name_info(info_id)->m_count_synthesized_from);
  VYR_NAME_MGR::destroy_name_info(info_id);
  EXPECT_EQ(nullptr, VYR_NAME_MGR::get_name_info(info_id));

  ZRK_OC_ID asgn_id =
      VYR_NAME_MGR::create_asgn_info("FMAX", var(11), "100MHz", "|top|a", "|top|b", 0);
  VYR_ASSIGNMENT_INFO* ai = VYR_NAME_MGR::get_asgn_info(asgn_id);
  ASSERT_NE(nullptr, ai);
  EXPECT_EQ(ai, VYR_NAME_MGR::get_asgn_info(asgn_id, m_inst));
  // Scratch space handed to both getters, so each result is compared before the next call can
  // overwrite it.
  std::string text;
  EXPECT_EQ("FMAX", ai->get_parameter_str(text));
  EXPECT_EQ("100MHz", ai->get_value_str(text));
  EXPECT_EQ(var(11), ai->get_mrv_type());
  VYR_NAME_MGR::destroy_asgn_info(asgn_id);
  EXPECT_EQ(nullptr, VYR_NAME_MGR::get_asgn_info(asgn_id));

  SCHEMA* schema = m_top->get_schema();
  ASSERT_NE(nullptr, schema);
  EXPECT_EQ(schema->get_ischema_id(), VYR_NAME_MGR::get_ischema_id(schema));
  EXPECT_EQ(schema, VYR_NAME_MGR::get_ischema(schema->get_ischema_id()));
  EXPECT_TRUE(VYR_NAME_MGR::get_ischema_id(nullptr).is_none());
}

TEST_F(RecordCacheTest, MissingManagerOrCacheStopsWithItsText) {
  // Checked while the manager still exists, so that the unknown type is what stops the call and
  // not the missing manager.
  EXPECT_INTERNAL_ERROR(VYR_NAME_MGR::read_from_disk(VYR_NAME_MGR_OBJECT_TYPE(4)),
                        "Unknown object type encounter.");
  // From here on there is no current manager. Each entry point stops at its own check, and the
  // expected texts differ because each one quotes the condition that failed.
  VYR_NAME_MGR::uninit();
  EXPECT_INTERNAL_ERROR(VYR_NAME_MGR::create_name_info(), "name_mgr != 0");
  EXPECT_INTERNAL_ERROR(VYR_NAME_MGR::get_name_info(ZRK_OC_ID(0, 0)), "name_mgr != 0");
  EXPECT_INTERNAL_ERROR(VYR_NAME_MGR::get_asgn_info(ZRK_OC_ID(0, 0)), "nmgr != 0");
  EXPECT_INTERNAL_ERROR(VYR_NAME_MGR::create_asgn_info("P", var(11), "v", "", "", 0),
                        "asgn_mgr != 0");
  EXPECT_INTERNAL_ERROR(VYR_NAME_MGR::get_ischema_access_mode(), "mgr != 0");
  EXPECT_INTERNAL_ERROR(VYR_NAME_MGR::read_from_disk(VYR_NAME_MGR_ISCHEMA_OBJECT), "mgr != 0");
  EXPECT_INTERNAL_ERROR(VYR_NAME_MGR::garbage_collect(m_inst),
                        "Name manager has not been initialized yet");
  EXPECT_INTERNAL_ERROR(VYR_NAME_MGR::keep_obsv_name(m_inst, 0, false),
                        "Name manager has not been initialized yet");
  // Without a manager there is nothing to collect.
  VYR_NAME_MGR::garbage_collect_all();
  EXPECT_NE(nullptr, m_inst->get_rooted_at());
  // A given instance needs no manager.
  EXPECT_EQ(nullptr, VYR_NAME_MGR::get_asgn_info(ZRK_OC_ID(65535, 0), m_inst));
  // Started without an instance, the manager exists but has no record caches. The calls now get
  // past the manager check and stop at the check for the cache.
  VYR_NAME_MGR::init();
  EXPECT_INTERNAL_ERROR(VYR_NAME_MGR::create_name_info(), "ni_mgr != 0");
  EXPECT_INTERNAL_ERROR(VYR_NAME_MGR::get_ischema(ZRK_OC_ID(0, 0)), "ischema_mgr != 0");
  EXPECT_INTERNAL_ERROR(VYR_NAME_MGR::read_from_disk(VYR_NAME_MGR_NAME_INFO_OBJECT),
                        "name_info_mgr != 0");
}

TEST_F(RecordCacheTest, AccessModesNeedTheSettingAndReportUnknownModes) {
  VYR_TEMP_CWD cwd;
  fill(3000);
  VYR_ISCHEMA_MGR::CACHE& cache = mgr()->get_ischema_mgr(m_inst)->cache();
  // With a single slice the test would say little about loading and unloading.
  ASSERT_LT(1u, cache.slice_count());
  const uint16_t loaded = cache.slices_loaded();
  // The setting is off: nothing changes.
  VYR_NAME_MGR::set_ischema_access_mode(0);
  VYR_NAME_MGR::set_name_info_access_mode(0);
  // 65535 is the mode in force when none has been set; the refused change must leave it in place.
  EXPECT_EQ(65535, VYR_NAME_MGR::get_ischema_access_mode());
  EXPECT_EQ(loaded, cache.slices_loaded());

  VYR_DEBUG_CAPTURE capture;
  // Setting the mode on the cache itself is not held back by the setting. Mode 7 is reported as
  // unknown but still stored, while 1000 is stored without a message.
  cache.set_caching_mode(7);
  EXPECT_EQ(7, VYR_NAME_MGR::get_ischema_access_mode());
  EXPECT_EQ(std::vector<std::string>{"Unknown cache mode encountered."}, capture.lines());
  capture.clear();
  cache.set_caching_mode(1000);
  EXPECT_EQ(1000, VYR_NAME_MGR::get_ischema_access_mode());
  EXPECT_TRUE(capture.lines().empty());
  // Puts the starting mode back before the fixture is torn down.
  cache.set_caching_mode(65535);
}

// The setting is read once per process: the run with it on is a process of its own.
TEST_F(RecordCacheTest, ModeZeroUnloadsEverySliceAndReadingFromDiskBringsThemBack) {
  // This style runs the test program again for the child, which then reads the setting afresh. A
  // plain fork would inherit the value that an earlier test in this process had already caused to
  // be read.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child gathers its checks in ok and reports them through the exit code, since the parent
  // sees nothing else of it. Mode 0 must leave no slice loaded and every slice marked as on disk;
  // reading from disk must load them all and return the mode to 65535. The probe is found before
  // the unloading, so its later use shows that an old name still reaches its schema.
  EXPECT_EXIT(
      {
        SETTING on("vyr_enable_object_cache_mode", "on");
        VYR_TEMP_CWD cwd;
        fill(3000);
        VYR_ISCHEMA_MGR::CACHE& cache = mgr()->get_ischema_mgr(m_inst)->cache();
        VYR_INSTANCE_NAME* probe = m_top->find_in_children("n2999");
        bool ok = cache.slice_count() > 1 && probe != nullptr;
        VYR_NAME_MGR::set_ischema_access_mode(0);
        ok = ok && VYR_NAME_MGR::get_ischema_access_mode() == 0 && cache.slices_loaded() == 0;
        uint32_t on_disk = 0;
        for (uint32_t n = 0; n < cache.slice_count(); ++n) on_disk += cache.slice(n).m_on_disk;
        ok = ok && on_disk == cache.slice_count();
        VYR_NAME_MGR::set_ischema_access_mode(1);
        ok = ok && VYR_NAME_MGR::get_ischema_access_mode() == 1;
        VYR_NAME_MGR::read_from_disk(VYR_NAME_MGR_ISCHEMA_OBJECT);
        ok = ok && VYR_NAME_MGR::get_ischema_access_mode() == 65535 &&
             cache.slices_loaded() == cache.slice_count();
        ok = ok && probe->get_schema() != nullptr && key(probe) == "n2999";
        VYR_NAME_MGR::set_name_info_access_mode(100);
        ok = ok && VYR_NAME_MGR::get_name_info_access_mode() == 100;
        exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(RecordCacheTest, CollectionKeepsEverythingWhenNothingIsMarked) {
  VYR_INSTANCE_NAME* parent = prim(m_top, "parent");
  VYR_INSTANCE_NAME* kid = prim(parent, "kid");
  const uint32_t ids[] = {parent->get_name_id(), kid->get_name_id()};
  const size_t before = live_names();
  {
    VYR_DEBUG_CAPTURE capture;
    VYR_NAME_MGR::garbage_collect(m_inst);
    EXPECT_EQ(before, live_names());
    // Every schema stays, with KEEP only.
    for (VYR_INSTANCE_NAME* name : {m_top, parent, kid}) {
      // The mask picks three flags and expects only KEEP, so VISITED and OWN_BY_NAME must both be
      // clear once the collection is over.
      EXPECT_EQ(uint32_t(SCHEMA::KEEP), name->get_schema()->get_flag() &
                                            (SCHEMA::KEEP | SCHEMA::VISITED | SCHEMA::OWN_BY_NAME));
    }
    ASSERT_EQ(1u, capture.lines().size());
    EXPECT_NE(std::string::npos, capture.lines()[0].find(" 0 names deleted,0 schemas deleted"));
  }
  // A dying parent of a surviving child lives on.
  parent->get_flags().set_flag(FLAG::DESTROY);
  VYR_NAME_MGR::garbage_collect(m_inst);
  EXPECT_TRUE(alive(parent, ids[0]));
  EXPECT_TRUE(alive(kid, ids[1]));
  EXPECT_FALSE(parent->check_flag(FLAG::DESTROY));
  // Once the child dies too, both go, child first.
  parent->get_flags().set_flag(FLAG::DESTROY);
  kid->get_flags().set_flag(FLAG::DESTROY);
  VYR_NAME_MGR::garbage_collect(m_inst);
  // Looked up by id only, since both pointers are dangling now.
  EXPECT_EQ(nullptr, m_service->get_instance_name(ids[0]));
  EXPECT_EQ(nullptr, m_service->get_instance_name(ids[1]));
  EXPECT_EQ(std::vector<std::string>{}, children(m_top));
}

TEST_F(RecordCacheTest, KeepObservableNamesByFlagsAndSynthesisEnd) {
  // A keep mask of 0 keeps everything. Otherwise a name stays if it has a flag of the mask, or if
  // it is USER_ENTERED or MACHINE whatever the mask says. KEEP_TILL_SYNTH_END saves a name only
  // when till_synth_end is true, and that argument alone does not save a name with some other
  // flag, as the POST_FITTING row shows.
  struct CASE {
    uint32_t keep;
    bool till_synth_end;
    uint32_t flags;
    bool stays;
  } const cases[] = {
      {0, false, 0, true},
      {FLAG::PRE_SYNTHESIS, false, FLAG::PRE_SYNTHESIS, true},
      {FLAG::PRE_SYNTHESIS, false, 0, false},
      {FLAG::PRE_SYNTHESIS, false, FLAG::USER_ENTERED, true},
      {FLAG::PRE_SYNTHESIS, false, FLAG::MACHINE, true},
      {FLAG::PRE_SYNTHESIS, false, FLAG::KEEP_TILL_SYNTH_END, false},
      {FLAG::PRE_SYNTHESIS, true, FLAG::KEEP_TILL_SYNTH_END, true},
      {FLAG::PRE_SYNTHESIS, true, FLAG::POST_FITTING, false},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "keep " << c.keep << " b " << c.till_synth_end << " flags " << c.flags);
    VYR_INSTANCE_NAME* name = prim(m_top, "x", c.flags);
    // Created without flags, so it has no reason of its own to stay, and a kept parent does not
    // save it.
    VYR_INSTANCE_NAME* below = prim(name, "below");
    const uint32_t id = name->get_name_id(), below_id = below->get_name_id();
    VYR_NAME_MGR::keep_obsv_name(m_inst, c.keep, c.till_synth_end);
    EXPECT_EQ(c.stays, alive(name, id));
    // What a kept name does not need goes, except with F = 0.
    EXPECT_EQ(c.keep == 0, alive(below, below_id));
    EXPECT_TRUE(alive(m_top, m_top->get_name_id()));
    // Clears up for the next case, which creates "x" under the same parent again. Only names that
    // survived are marked, because the others no longer exist.
    if (c.stays) m_service->mark_for_garbage_collection(id);
    if (c.keep == 0) m_service->mark_for_garbage_collection(below_id);
    VYR_NAME_MGR::garbage_collect(m_inst);
    // Asserted and not just expected: a leftover "x" would spoil the cases that follow.
    ASSERT_EQ(nullptr, m_top->find_in_children("x"));
  }
}

TEST_F(RecordCacheTest, KeepObservableNamesReportsItsCounts) {
  for (int i = 0; i < 3; ++i) prim(m_top, "plain" + std::to_string(i));
  prim(m_top, "kept", FLAG::USER_ENTERED);
  const size_t before = live_names();
  VYR_DEBUG_CAPTURE capture;
  VYR_NAME_MGR::keep_obsv_name(m_inst, FLAG::PRE_SYNTHESIS, false);
  // The three plain names go; "kept" stays because it was entered by the user.
  EXPECT_EQ(before - 3, live_names());
  std::vector<std::string> lines;
  // The collection run inside prints lines of its own that start with this 16-character prefix.
  // They are dropped, which leaves the three lines of keep_obsv_name.
  for (const std::string& line : capture.lines())
    if (line.compare(0, 16, "garbage_collect_") != 0) lines.push_back(line);
  ASSERT_EQ(3u, lines.size());
  // The share is a whole percentage rounded down: 3 names out of 7 would be 300 / 7, printed as
  // 42.
  EXPECT_EQ("total_names_before_garbage_collect: = " + std::to_string(before) +
                ", total after = " + std::to_string(before - 3) +
                " names removed = " + std::to_string(300 / before) + " %",
            lines[0]);
  // Time and memory differ from run to run, so only the form of these lines is checked. The memory
  // delta may be negative.
  EXPECT_TRUE(
      std::regex_match(lines[1], std::regex("Spent [0-9]+ secs in keep_obsv_name\\(\\)\\.")))
      << lines[1];
  EXPECT_TRUE(std::regex_match(
      lines[2], std::regex("keep_obsv_name: : Total memory before: [0-9]+, after: [0-9]+, "
                           "delta: -?[0-9]+")))
      << lines[2];
}

TEST_F(RecordCacheTest, CollectingAllOfAnotherInstanceLeavesTheCurrentOne) {
  // The other instance is filled under a manager of its own. That manager is then replaced by one
  // for m_inst, so the collection below works on an instance that is not the current one.
  VYR_NAME_MGR::uninit();
  auto* other = new VYR_SIM_ACTION_PT_INSTANCE("other", "user", "", "otop");
  other->create_type_db();
  VYR_NAME_MGR::init(other);
  other->initialize_name_vector("otop");
  VYR_NAME_SERVICE* other_service = other->get_name_service();
  for (int i = 0; i < 5; ++i)
    other_service->create_instance_name("o" + std::to_string(i), "", "", other->get_rooted_at());
  VYR_NAME_MGR::uninit();
  VYR_NAME_MGR::init(m_inst);
  VYR_INSTANCE_NAME* mine = prim(m_top, "mine");

  // Both caches are reached through the one current manager, which keeps them apart by instance.
  VYR_ISCHEMA_MGR::CACHE& own = mgr()->get_ischema_mgr(m_inst)->cache();
  VYR_ISCHEMA_MGR::CACHE& theirs = mgr()->get_ischema_mgr(other)->cache();
  // Adds up the used records of all slices, so the result does not depend on how the schemas are
  // spread over them.
  auto schemas = [](VYR_ISCHEMA_MGR::CACHE& cache) {
    size_t count = 0;
    for (uint32_t n = 0; n < cache.slice_count(); ++n) count += cache.slice(uint16_t(n)).m_used;
    return count;
  };
  const size_t own_before = schemas(own);
  // Without schemas to begin with, the zero expected after the collection would prove nothing.
  ASSERT_LT(0u, schemas(theirs));

  VYR_NAME_MGR::garbage_collect_all_ap_inst(other);
  EXPECT_EQ(0u, schemas(theirs));
  // The slots stay in the vector and are set to null; the vector itself is not emptied.
  for (VYR_INSTANCE_NAME* name : *other->get_name_vector()) EXPECT_EQ(nullptr, name);
  EXPECT_EQ(own_before, schemas(own));
  EXPECT_TRUE(alive(mine, mine->get_name_id()));
  // Collecting the other instance must not disturb the next id, which still equals the number of
  // slots of the current instance.
  EXPECT_EQ(m_inst->get_name_vector()->size(), mgr()->get_next_iname_id());
  delete other;
}

TEST_F(RecordCacheTest, CollectingAllOfTheCurrentInstanceDeletesEveryName) {
  prim(prim(m_top, "a"), "b");
  VYR_NAME_MGR::garbage_collect_all();
  // The count includes the root, so m_top must not be used after this call.
  EXPECT_EQ(0u, live_names());
}

TEST_F(RecordCacheTest, DumpsAppendOneBlockEach) {
  VYR_TEMP_CWD cwd;
  prim(m_top, "a");
  prim(m_top, "b");
  mgr()->dump();  // no file named
  EXPECT_FALSE(std::ifstream("names.dump").good());

  // The relative name lands in the temporary working directory. The setting is seen by the very
  // next dump, so it is not read just once per process.
  SETTING file("vyr_name_mgr_dump_file", "names.dump");
  mgr()->dump();
  const std::string one = read_text("names.dump");
  // Slots and living names are counted apart, because a deleted name leaves an empty slot behind.
  const size_t slots = names().size();
  const size_t live = live_names();
  EXPECT_EQ(1u, count_of(one, "***** Dumping name manager 0x"));
  EXPECT_EQ(1u, count_of(one, "\nname_id, iname_ptr, hpath, ref_count, seg_id\n"));
  EXPECT_EQ(1u, count_of(one, "\n## " + std::to_string(live) + " names in " +
                                  std::to_string(slots) + " slots\n"));
  std::smatch row;
  const std::string a_row = std::to_string(m_top->find_in_children("a")->get_name_id()) + ", 0x";
  EXPECT_NE(std::string::npos, one.find("\n" + a_row));
  EXPECT_TRUE(std::regex_search(one, row, std::regex("\n[0-9]+, 0x[0-9a-f]+, [^\n]*a, 0\n")));

  // keep_obsv_name dumps before and after when asked.
  SETTING around("vyr_dump_keep_obsv_res", "on");
  VYR_NAME_MGR::keep_obsv_name(m_inst, FLAG::PRE_SYNTHESIS, false);
  const std::string all = read_text("names.dump");
  // The first dump must still stand unchanged at the start of the file, which shows that later
  // ones are appended.
  EXPECT_EQ(0u, all.compare(0, one.size(), one));
  EXPECT_EQ(3u, count_of(all, "***** Dumping name manager 0x"));
  // The full count stands in the first dump and in the one taken before the names were dropped.
  // The third block shows the smaller count, since "a" and "b" carry no flag that would keep them.
  EXPECT_EQ(2u, count_of(all, "\n## " + std::to_string(live) + " names in "));
  EXPECT_EQ(1u, count_of(all, "\n## " + std::to_string(live_names()) + " names in "));
}

}  // namespace
