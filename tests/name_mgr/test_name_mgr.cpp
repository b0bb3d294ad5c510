// The name manager on instances whose vectors the tests size by hand: opens, closes,
// frames, the save bracket, replacement, ids, renumbering and the uninit banner.
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <string>
#include <vector>

#include "name_mgr_access.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_test_support.h"

typedef VYR_NAME_MGR_TEST_ACCESS ACCESS;

namespace {

// Stand-in name pointers: the manager only hands them back.
VYR_INSTANCE_NAME* fake(int i) {
  static char slots[64];
  return reinterpret_cast<VYR_INSTANCE_NAME*>(&slots[i]);
}

// A compile instance without body whose vector holds `size` entries: entry i is fake(base+i).
struct CAP : VYR_CMP_ACTION_PT_INSTANCE {
  // Slot 0 stays null because id 0 names nothing. A size of 3 therefore gives the ids 1 and 2, and
  // a size of 0 has not even the null slot.
  CAP(size_t size, int base) {
    for (size_t i = 0; i < size; ++i)
      get_name_vector()->push_back(i ? fake(base + int(i)) : nullptr);
  }
};

// Starts at 40, clear of the ranges of x and y, so a resolved pointer tells which vector it came
// from.
struct SIM : VYR_SIM_ACTION_PT_INSTANCE {
  explicit SIM(size_t size) {
    for (size_t i = 0; i < size; ++i) get_name_vector()->push_back(i ? fake(40 + int(i)) : nullptr);
  }
};

VYR_NAME_MGR* mgr() { return vyr_get_current_name_mgr(); }

class NameMgr : public ::testing::Test {
 protected:
  // Closes what a test left open, since uninit refuses more than one open. Sequences also calls it
  // after each row, so it must cope with running twice and with no manager at all.
  void TearDown() override {
    while (mgr() && ACCESS::counter(mgr()) > 0) mgr()->close_cap_inst(nullptr);
    if (VYR_NAME_MGR::is_initialized()) VYR_NAME_MGR::uninit();
    EXPECT_TRUE(vector_mutex_free_for_others());
  }
  // The instances are fixture members and so outlive TearDown, which means the manager lets go of
  // them before they are destroyed.
  CAP x{3, 0};   // ids 1, 2 -> fake(1), fake(2)
  CAP y{5, 10};  // ids 1..4 -> fake(11)..fake(14)
  CAP empty{0, 0};
  SIM sim{2};
};

// One scripted run on a new manager and the state it must end in. The instances come in as
// arguments because the lambdas in the rows capture nothing.
struct SEQUENCE {
  const char* what;
  std::function<void(NameMgr*, CAP& x, CAP& y, CAP& empty, SIM& sim)> run;
  // Expected afterwards: open compile instance (0 none, 1 x, 2 y), open count, next id,
  // frames, and the fake name id 1 resolves to (-1: none).
  int cap;
  uint32_t counter;
  uint32_t next_id;
  size_t frames;
  int id1;
};

}  // namespace

TEST_F(NameMgr, Sequences) {
  const SEQUENCE rows[] = {
      {"open x, close x: nothing open, next id 1",
       [](NameMgr*, CAP& x, CAP&, CAP&, SIM&) {
         mgr()->open_cap_inst(&x);
         mgr()->close_cap_inst(&x);
       },
       0, 0, 1, 0, -1},
      {"nested x, y resolves in y; closing y resolves in x again",
       [](NameMgr*, CAP& x, CAP& y, CAP&, SIM&) {
         mgr()->open_cap_inst(&x);
         mgr()->open_cap_inst(&y);
         EXPECT_EQ(fake(11), VYR_NAME_MGR::get_iname(1));
         // The vector of y has 5 slots, 0 to 4, so 5 is the first id past its end.
         EXPECT_EQ(nullptr, VYR_NAME_MGR::get_iname(5));  // the size of y's vector
         EXPECT_TRUE(mgr()->is_legal_id(4));
         mgr()->close_cap_inst(&y);
       },
       1, 1, 3, 1, 1},
      {"x twice, then the close for delete keeps x open once",
       [](NameMgr*, CAP& x, CAP&, CAP&, SIM&) {
         mgr()->open_cap_inst(&x);
         mgr()->open_cap_inst(&x);
         // Takes back one of the two opens, not both: the count drops from 2 to 1.
         mgr()->close_cap_inst_for_delete(&x);
       },
       1, 1, 3, 1, 1},
      {"open_ap_inst leaves the compile instance and opens the vector",
       [](NameMgr*, CAP&, CAP&, CAP&, SIM& sim) {
         mgr()->open_ap_inst(&sim);
         EXPECT_EQ(nullptr, mgr()->get_cap_inst());
         EXPECT_EQ(sim.get_name_vector(), ACCESS::open_vector(mgr()));
       },
       0, 1, 2, 1, 41},
      {"a pop onto no vectors leaves next id 1, never 0",
       [](NameMgr*, CAP&, CAP&, CAP& empty, SIM&) {
         mgr()->open_cap_inst(&empty);
         // The next id is the vector's size, which is 0 here. After the close there is no vector
         // to take a size from, and the next id goes back to 1.
         EXPECT_EQ(0u, ACCESS::next_id(mgr()));
         mgr()->close_cap_inst(nullptr);
       },
       0, 0, 1, 0, -1},
      {"the save bracket inside an open leaves x open with its frame",
       [](NameMgr*, CAP& x, CAP& y, CAP&, SIM&) {
         mgr()->open_cap_inst(&x);
         // x is still open on this thread and holds the mutex, so opening y in between works only
         // because the mutex is recursive. After the restore, count 1, next id 3 and the frame of
         // x must be as before.
         VYR_NAME_MGR* saved = VYR_NAME_MGR::save_mgr();
         VYR_NAME_MGR::uninit();
         VYR_NAME_MGR::init(&y);
         EXPECT_EQ(fake(11), VYR_NAME_MGR::get_iname(1));
         VYR_NAME_MGR::uninit();
         VYR_NAME_MGR::restore_mgr(saved);
       },
       1, 1, 3, 1, 1},
      {"replace_cap_inst (x, null) empties the open state and the frames that held x",
       [](NameMgr*, CAP& x, CAP&, CAP&, SIM&) {
         mgr()->open_cap_inst(&x);
         mgr()->open_cap_inst(&x);
         mgr()->open_asgn_context(&x);
         // Replacing does not undo opens: count and frames stay at 2 although nothing resolves any
         // more, and TearDown still has two closes to make.
         mgr()->replace_cap_inst(&x, nullptr);
         EXPECT_EQ(nullptr, ACCESS::frames(mgr()).front()->cap_inst);
         EXPECT_EQ(nullptr, ACCESS::frames(mgr()).front()->open_vector);
         EXPECT_EQ(nullptr, ACCESS::asgn_context(mgr()));
       },
       0, 2, 1, 2, -1},
      {"replace_cap_inst (x, y) redirects the frames and the assignment context",
       [](NameMgr*, CAP& x, CAP& y, CAP&, SIM&) {
         mgr()->open_cap_inst(&x);
         mgr()->open_asgn_context(&x);
         // The open count stays at 1, but ids now resolve in y, so the next id moves from 3 to 5.
         mgr()->replace_cap_inst(&x, &y);
         EXPECT_EQ(&y, ACCESS::asgn_context(mgr()));
         mgr()->close_asgn_context(nullptr);
         EXPECT_EQ(nullptr, ACCESS::asgn_context(mgr()));
       },
       2, 1, 5, 1, 11},
  };
  for (const SEQUENCE& row : rows) {
    SCOPED_TRACE(row.what);
    VYR_NAME_MGR::init();
    row.run(this, x, y, empty, sim);
    // Indexed by the row's cap field: 0 for none, 1 for x, 2 for y.
    VYR_CMP_ACTION_PT_INSTANCE* caps[] = {nullptr, &x, &y};
    EXPECT_EQ(caps[row.cap], mgr()->get_cap_inst());
    EXPECT_EQ(row.counter, ACCESS::counter(mgr()));
    EXPECT_EQ(row.next_id, ACCESS::next_id(mgr()));
    EXPECT_EQ(row.frames, ACCESS::frames(mgr()).size());
    EXPECT_EQ(row.id1 < 0 ? nullptr : fake(row.id1), VYR_NAME_MGR::get_iname(1));
    // Called by hand so that the next row's init does not find a manager still in place.
    TearDown();
  }
}

TEST_F(NameMgr, ClosingChecks) {
  VYR_NAME_MGR::init();
  EXPECT_INTERNAL_ERROR(mgr()->close_cap_inst(nullptr), "m_cap_inst_counter > 0");
  mgr()->open_cap_inst(&x);
  EXPECT_INTERNAL_ERROR(mgr()->close_cap_inst(&y),
                        "Cap instance is not open on the VYR Name Manager");
  // Only the opening thread closes.
  std::string other = std::async(std::launch::async, [] {
                        VYR_THROWING_HANDLER_SCOPE scope;
                        // The error is caught inside the thread and handed back as text, so that
                        // it can be compared here instead of being rethrown by get().
                        try {
                          mgr()->close_cap_inst(nullptr);
                        } catch (const MSG_INTERNAL_ERROR_THROWN& e) {
                          return e.condition();
                        }
                        return std::string("closed");
                      }).get();
  EXPECT_EQ("Name manager open was made by another thread", other);
  // The refused close changed nothing: the open still counts and its mutex is still held.
  EXPECT_EQ(1u, ACCESS::counter(mgr()));
  EXPECT_FALSE(vector_mutex_free_for_others());
  // Two opens left at uninit stay open.
  mgr()->open_cap_inst(&x);
  // The check comes before any cleaning up, so both opens survive it. One close then brings the
  // count to 1, which uninit accepts.
  EXPECT_INTERNAL_ERROR(VYR_NAME_MGR::uninit(),
                        "Name manager is still open more than once at uninit");
  EXPECT_EQ(2u, ACCESS::counter(mgr()));
  mgr()->close_cap_inst(&x);
  // One open left: uninit closes it and frees the mutex.
  VYR_NAME_MGR::uninit();
  EXPECT_TRUE(vector_mutex_free_for_others());
}

TEST_F(NameMgr, LifeCycleErrorsAndTheBanner) {
  // Id 0 is answered with null even without a manager, while any other id needs one.
  EXPECT_EQ(nullptr, VYR_NAME_MGR::get_iname(0));
  EXPECT_INTERNAL_ERROR(VYR_NAME_MGR::get_iname(1), "Name manager has not been initialized yet");
  {
    VYR_DEBUG_CAPTURE capture;
    VYR_NAME_MGR::uninit();
    // Each banner line is captured as an entry of its own, empty ones included. The two adjacent
    // literals below join into a single line.
    const std::string stars(69, '*');
    EXPECT_EQ((std::vector<std::string>{stars, "", "Warning: (vyr_global_name_mgr == 0)", "",
                                        "         Name Manager has not been initialized before "
                                        "calling:",
                                        "", "         VYR_NAME_MGR::uninit()", "", stars}),
              capture.lines());
  }
  EXPECT_INTERNAL_ERROR(VYR_NAME_MGR::save_mgr(), "cur_mgr != 0");
  VYR_NAME_MGR::init();
  EXPECT_INTERNAL_ERROR(VYR_NAME_MGR::init(),
                        "Name Manager has not been uninitialized before calling init");
  EXPECT_EQ(0u, VYR_NAME_MGR::get_iname_id(nullptr));
}

TEST_F(NameMgr, SimulationInstanceFallsBackAndEveryDestructionForgetsIt) {
  // A simulation instance is only remembered, not opened: id 1 and the next id 2 come from its
  // vector while the mutex stays free.
  VYR_NAME_MGR::init(&sim);
  EXPECT_EQ(&sim, VYR_NAME_MGR::get_global_sim_inst());
  EXPECT_EQ(fake(41), VYR_NAME_MGR::get_iname(1));
  EXPECT_EQ(2u, mgr()->get_next_iname_id());
  EXPECT_TRUE(vector_mutex_free_for_others());  // nothing opened
  // The manager itself comes back from the round trip, but the global simulation instance does
  // not.
  VYR_NAME_MGR::restore_mgr(VYR_NAME_MGR::save_mgr());
  EXPECT_EQ(nullptr, VYR_NAME_MGR::get_global_sim_inst());
}

TEST_F(NameMgr, RenumberingHandsOutTwoThreeFourInQueryOrder) {
  EXPECT_EQ(77u, VYR_NAME_MGR::get_normalized_vyr_name_id(77));  // off: identity
  // A static switch that outlives this test, so it is turned off again at the end.
  VYR_NAME_MGR::renumber_name_ids = true;
  VYR_NAME_MGR::reset_id_map();
  EXPECT_EQ(2u, VYR_NAME_MGR::get_normalized_vyr_name_id(50));
  EXPECT_EQ(3u, VYR_NAME_MGR::get_normalized_vyr_name_id(7));
  EXPECT_EQ(4u, VYR_NAME_MGR::get_normalized_vyr_name_id(900));
  // A repeated query gets the number it was given before and uses up no new one.
  EXPECT_EQ(2u, VYR_NAME_MGR::get_normalized_vyr_name_id(50));
  VYR_NAME_MGR::reset_id_map();
  // After the reset, counting starts over at 2, so 900, which was 4 before, is now 2.
  EXPECT_EQ(2u, VYR_NAME_MGR::get_normalized_vyr_name_id(900));
  VYR_NAME_MGR::reset_id_map();
  VYR_NAME_MGR::renumber_name_ids = false;
}

TEST_F(NameMgr, UiManagerForwardsToTheGlobalOne) {
  VYR_UI_NAME_MGR* ui = vyr_get_ui_name_mgr();
  EXPECT_EQ(ui, vyr_get_ui_name_mgr());
  EXPECT_FALSE(ui->is_initialized());
  EXPECT_EQ(nullptr, ui->get_cap_inst());
  // Must neither fail nor be remembered: after init the instance has to be opened again.
  ui->open_cap_inst(&x);  // no manager: nothing
  ui->init();
  ui->open_cap_inst(&x);
  EXPECT_EQ(&x, ui->get_cap_inst());
  ui->close_cap_inst();
  EXPECT_EQ(nullptr, ui->get_cap_inst());
  ui->uninit();
  EXPECT_FALSE(ui->is_initialized());
}
