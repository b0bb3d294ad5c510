// Assignments, their records and containers through a real archive file.
#include "asgn_fixture.h"
#include "vyr_vlt_containers.h"

namespace {

// One function pointer serves vlt_write_ptr and vlt_read_ptr alike, so both directions go through
// the same template instance and agree on the type and on 149.
bool (*const root_xfr)(VYR_VLT_SEGMENT&,
                       VYR_ASSIGNMENT_TARGET*&) = vyr_xfr_root_ptr<VYR_ASSIGNMENT_TARGET, 149>;

}  // namespace

class AsgnStore : public AsgnTest {};

TEST_F(AsgnStore, TargetsAssignmentsAndRecordsRoundTripInStoredOrder) {
  VYR_TEMP_DIR dir;
  int32_t dropped_id = 0;
  {
    auto* carrier = new VYR_ASSIGNMENT_TARGET(mgr());
    VYR_ASSIGNMENT_TARGET other(mgr());
    VYR_ASSIGNMENT* a = carrier->create_assignment(nullptr, &other, "s", "top|u1", var(10), nullptr,
                                                   "high", nullptr);
    VYR_ASSIGNMENT* b = carrier->create_assignment(nullptr, carrier, "", "top|u2",
                                                   MRV_VARIABLE_TYPE_HDL_PARAM, "Width", "8",
                                                   nullptr);
    VYR_ASSIGNMENT* c =
        carrier->create_assignment(nullptr, carrier, "", "|x", var(10), nullptr, "low", nullptr);
    b->add_argument(MRV_ARGUMENT_TYPE_RISE, "r");
    b->add_argument(MRV_ARGUMENT_TYPE_WEIGHT, nullptr);
    c->set_flag(flag(12));
    // A released id leaves a null slot in the table.
    VYR_ASSIGNMENT_INFO_HPATH gone(mgr(), "dropped");
    // The id is kept past the block, because the check after the read needs it to look at the
    // emptied slot.
    dropped_id = gone.get_unit_name_id();
    gone.release();
    std::vector<VYR_ASSIGNMENT*> order = entries(carrier->attached_container());
    // Created as a, b, c but held as c, a, b. The read must give this same order, so below got[0]
    // is c, got[1] is a and got[2] is b.
    ASSERT_EQ((std::vector<VYR_ASSIGNMENT*>{c, a, b}), order);
    VLT_ARCHIVE archive(dir.file("db").c_str());
    ASSERT_TRUE(vlt_write_ptr(archive, "", "vyr", root_xfr, carrier));
    other.attached_container().clear();
    delete carrier;
  }
  // The manager is read back with the assignments; the one of the fixture goes.
  int32_t next_id = mgr()->strings().get_next_id();
  // From here on the test works with the manager that comes out of the archive. next_id has to be
  // taken before this line, while the fixture's manager still exists.
  m_mgr.reset();
  VLT_ARCHIVE archive(dir.file("db").c_str());
  VYR_ASSIGNMENT_TARGET* read = nullptr;
  ASSERT_TRUE(vlt_read_ptr(archive, "", "vyr", root_xfr, read));
  // The global must be null when the read returns, so that nothing of this transfer is left for a
  // later one.
  EXPECT_EQ(nullptr, vyr_asgn_to_position);
  std::vector<VYR_ASSIGNMENT*> got = entries(read->attached_container());
  ASSERT_EQ(3u, got.size());
  VYR_ASGN_INFO_MGR* m = got[0]->get_mgr();
  ASSERT_NE(nullptr, m);
  EXPECT_EQ(m, read->get_asgn_info_mgr());
  EXPECT_NE(nullptr, m->search_key());
  EXPECT_EQ(next_id, m->strings().get_next_id());
  EXPECT_FALSE(m->strings().has_hash());
  // The released id keeps its place in the table: its entry is null, yet the id is still below
  // vector_size().
  EXPECT_EQ(nullptr, m->strings().get_entry(dropped_id));
  EXPECT_LT(size_t(dropped_id), m->strings().vector_size());
  std::string s;
  EXPECT_EQ("|x", got[0]->get_target_str(s));
  EXPECT_EQ("top|u1", got[1]->get_target_str(s));
  EXPECT_EQ("s", got[1]->get_source_str(s));
  EXPECT_EQ("high", got[1]->get_value_str(s));
  EXPECT_EQ("Width", got[2]->get_parameter_str(s));
  EXPECT_TRUE(got[2]->get_argument_value(MRV_ARGUMENT_TYPE_RISE, s));
  EXPECT_EQ("r", s);
  // An argument given without a value counts as present: the lookup answers true and the text is
  // empty.
  EXPECT_TRUE(got[2]->get_argument_value(MRV_ARGUMENT_TYPE_WEIGHT, s));
  EXPECT_EQ("", s);
  EXPECT_TRUE(got[0]->test_flag(flag(12)));
  EXPECT_NE(0, got[0]->info()->target_path().get_parent_id());
  // The application point came back as its own target.
  VYR_ASSIGNMENT_TARGET* other = got[1]->get_application_pt();
  ASSERT_NE(nullptr, other);
  EXPECT_NE(read, other);
  EXPECT_EQ(got[1], *other->begin_applied_asgn());
  EXPECT_EQ(3u, read->owned().size());
  // Reference counts came back: "top" is the parent of two paths.
  EXPECT_EQ(2, m->strings().get_entry(got[1]->info()->target_path().get_parent_id())->m_ref_count);
  // After the read the normal order and the lookups work.
  EXPECT_EQ(got[0], read->attached_container().find_assignment(var(10)));
  EXPECT_EQ(nullptr, read->find_assignment("width"));  // argument 4 keeps it from name lookups
  VYR_ASSIGNMENT* d =
      read->create_assignment(nullptr, read, "", "a", var(10), nullptr, "v", nullptr);
  // The new assignment lands in front of got[0], so the container sorts it in rather than
  // appending it.
  EXPECT_EQ(d, entries(read->attached_container())[0]);
  // Both targets go before the manager, since its table is checked in between: once they are
  // deleted no string entry may be left.
  delete other;
  delete read;
  EXPECT_EQ(0u, m->strings().entry_count());
  delete m;
}

TEST_F(AsgnStore, EmptyTargetRoundTrips) {
  VYR_TEMP_DIR dir;
  VYR_ASSIGNMENT_TARGET empty;
  VLT_ARCHIVE archive(dir.file("db").c_str());
  VYR_ASSIGNMENT_TARGET* root = &empty;
  ASSERT_TRUE(vlt_write_ptr(archive, "", "vyr", root_xfr, root));
  VYR_ASSIGNMENT_TARGET* read = nullptr;
  ASSERT_TRUE(vlt_read_ptr(archive, "", "vyr", root_xfr, read));
  EXPECT_TRUE(read->attached_container().empty());
  // A target made without a manager must come back without one too.
  EXPECT_EQ(nullptr, read->get_asgn_info_mgr());
  EXPECT_EQ(nullptr, vyr_asgn_to_position);
  delete read;
}
