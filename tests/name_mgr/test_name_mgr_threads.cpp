// Threads with their own compile instances share the name manager: nested opens, names and
// schemas created inside them, one thread running the save bracket, a watchdog for deadlock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "name_mgr_access.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_src_comp_sys.h"
#include "vyr_test_support.h"

namespace {

const int kThreads = 4;
const int kRounds = 100;

VYR_CMP_ACTION_PT_INSTANCE* make_instance(const std::string& name) {
  VYR_CMP_ACTION_PT_INSTANCE* inst = new VYR_CMP_ACTION_PT_INSTANCE(name, "u", "", "top");
  inst->create_type_db();
  VYR_NAME_MGR::init(inst);
  inst->initialize_name_vector("top");
  VYR_NAME_MGR::uninit();
  return inst;
}

// Opens the instance on the global manager, waiting while another thread's save bracket
// has no manager in place.
VYR_NAME_MGR* open(VYR_CMP_ACTION_PT_INSTANCE* inst) {
  for (;;) {
    if (VYR_NAME_MGR* mgr = vyr_get_current_name_mgr()) {
      mgr->open_cap_inst(inst);
      return mgr;
    }
    std::this_thread::yield();
  }
}

struct SHARED {
  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};
  std::atomic<int> wrong_names{0};
};

// One name and one schema per round, checked against the innermost vector.
void work(VYR_CMP_ACTION_PT_INSTANCE* inst, const std::string& unit, SHARED* shared) {
  VYR_SOURCE_COMPONENT* comp = inst->get_source_components()->find("");
  VYR_COMP_INSTANCE_SCHEMA* schema =
      VYR_NAME_MGR::create_comp_inst_schema(unit, nullptr, comp, nullptr);
  VYR_INSTANCE_NAME* name = VYR_INSTANCE_NAME::create_normal_name(nullptr,
                                                                  inst->get_action_pt_tree(),
                                                                  schema, VYR_INSTANCE_NAME_FLAG());
  uint32_t id = name->get_name_id();
  if (VYR_NAME_MGR::get_iname(id) != name || (*inst->get_name_vector())[id] != name) {
    ++shared->wrong_names;
  }
}

void run(int index, VYR_CMP_ACTION_PT_INSTANCE* inst, VYR_CMP_ACTION_PT_INSTANCE* spare,
         SHARED* shared) {
  for (int round = 0; round < kRounds; ++round) {
    VYR_NAME_MGR* mgr = open(inst);
    if (shared->inside.fetch_add(1) != 0) ++shared->overlaps;
    mgr->open_cap_inst(inst);
    std::string unit = "t" + std::to_string(index) + "_" + std::to_string(round);
    work(inst, unit, shared);
    if (index == 0 && round % 4 == 0) {
      // The save bracket inside an open: a fresh manager on another instance.
      VYR_NAME_MGR* saved = VYR_NAME_MGR::save_mgr();
      VYR_NAME_MGR::uninit();
      VYR_NAME_MGR::init(spare);
      work(spare, unit, shared);
      VYR_NAME_MGR::uninit();
      VYR_NAME_MGR::restore_mgr(saved);
    }
    mgr->close_cap_inst(inst);
    work(inst, unit + "_outer", shared);
    shared->inside.fetch_sub(1);
    mgr->close_cap_inst(inst);
  }
}

}  // namespace

TEST(NameMgrThreads, NestedOpensOfManyThreadsNeverOverlap) {
  std::vector<std::unique_ptr<VYR_CMP_ACTION_PT_INSTANCE>> insts;
  for (int i = 0; i <= kThreads; ++i) insts.emplace_back(make_instance("cap" + std::to_string(i)));
  VYR_NAME_MGR::init();
  SHARED shared;
  std::vector<std::future<void>> workers;
  for (int i = 0; i < kThreads; ++i) {
    workers.push_back(
        std::async(std::launch::async, run, i, insts[i].get(), insts[kThreads].get(), &shared));
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  for (auto& w : workers) {
    if (w.wait_until(deadline) != std::future_status::ready) {
      ADD_FAILURE() << "deadlock: a worker did not finish";
      std::_Exit(1);
    }
    w.get();
  }
  EXPECT_EQ(0, shared.overlaps.load());
  EXPECT_EQ(0, shared.wrong_names.load());
  EXPECT_EQ(0u, VYR_NAME_MGR_TEST_ACCESS::counter(vyr_get_current_name_mgr()));
  EXPECT_TRUE(VYR_NAME_MGR_TEST_ACCESS::frames(vyr_get_current_name_mgr()).empty());
  EXPECT_TRUE(vector_mutex_free_for_others());
  VYR_NAME_MGR::uninit();
  // Every name made is in its instance's vector: the root, the tree and one per work.
  for (int i = 0; i < kThreads; ++i) {
    size_t names = 0;
    for (VYR_INSTANCE_NAME* n : *insts[i]->get_name_vector()) names += n != nullptr;
    EXPECT_EQ(size_t(2 + 2 * kRounds), names) << i;
  }
}
