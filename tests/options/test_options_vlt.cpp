// Option targets, option lists and options through a real archive file.
#include <typeinfo>

#include "options_fixture.h"
#include "vyr_location_sys.h"
#include "vyr_vlt_basic.h"

namespace {

// A stored option target that keeps the assignments of the test and a second target.
class STORED_TARGET : public VYR_OPTION_TARGET {
 public:
  // Identifies the class to the archive; serialize, the reference to the peer and vlt_thunk_info
  // all use this one object.
  static VLT_CLASS_THUNK<STORED_TARGET> s_thunk;
  // Holds the assignments that the options refer to. The pointer is raw, and destroy frees it.
  VYR_ASSIGNMENT_TARGET* carrier = nullptr;
  STORED_TARGET* peer = nullptr;

  // One routine serves writing and reading, so the order of the steps and the field numbers 1 to 3
  // are the stored layout. References are passed by address so that reading can fill them in.
  void serialize(VLT_SEGMENT& segment) override {
    VLT_BASE_SEGMENT& s = segment;
    vyr_vlt_scope::OBJECT_SCOPE object(s, &s_thunk, this);
    vyr_vlt_scope::field(s, "VYR_OPTION_TARGET", 1);
    // The qualified call runs the base class part, which transfers the option lists, before the
    // fields of this class.
    VYR_OPTION_TARGET::operator<<(static_cast<VYR_VLT_SEGMENT&>(segment));
    vyr_vlt_scope::field(s, "carrier", 2);
    s.xfr_obj_ref(&carrier, &VYR_ASSIGNMENT_TARGET::s_thunk);
    vyr_vlt_scope::field(s, "peer", 3);
    s.xfr_obj_ref(&peer, &s_thunk);
  }
  const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override { return &s_thunk; }
  void* vlt_this_ptr() override { return this; }
};

VLT_CLASS_THUNK<STORED_TARGET> STORED_TARGET::s_thunk(VYR_VLT_POLY_RECORD(STORED_TARGET,
                                                                          VYR_OPTION_INTERFACE,
                                                                          0x5E5E0001, 1));

// The same callback goes to the write and the read call; the reference lets reading set the
// caller's pointer.
bool root_xfr(VYR_VLT_SEGMENT& s, STORED_TARGET*& root) { return vyr_xfr_root_ptr(s, root); }

// Describes an option without addresses, because options read back live elsewhere. Links are
// reduced to whether they lead to the root or to its peer.
struct SNAPSHOT {
  std::string cls;
  int32_t hash;
  bool on_root;
  bool source_is_root;
  bool source_is_peer;
  std::string value;
};

std::vector<SNAPSHOT> snapshot(const VYR_OPTION_TARGET& t, const STORED_TARGET* root) {
  std::vector<SNAPSHOT> out;
  for (auto it = t.begin_option(); it != t.end_option(); ++it) {
    VYR_OPTION* o = *it;
    std::string v;
    // The peer is tested first, so that a null source does not count as a match when the root has
    // no peer.
    out.push_back({typeid(*o).name(), o->get_hash_value(), o->get_target() == root,
                   o->get_source() == root, root->peer && o->get_source() == root->peer,
                   o->get_value_str(v)});
  }
  return out;
}

// Vector comparison finds this operator through the namespace of SNAPSHOT, so the two must stay
// together. As vectors compare by position, the order of the options is checked as well.
bool operator==(const SNAPSHOT& a, const SNAPSHOT& b) {
  return a.cls == b.cls && a.hash == b.hash && a.on_root == b.on_root &&
         a.source_is_root == b.source_is_root && a.source_is_peer == b.source_is_peer &&
         a.value == b.value;
}

// Deletes the assignments first: they take their options out of the targets.
void destroy(STORED_TARGET* root) {
  delete root->carrier;
  root->carrier = nullptr;
  // The peer has no carrier of its own in these tests, so a plain delete is enough.
  delete root->peer;
  delete root;
}

}  // namespace

// Builds two linked targets, writes them, frees them and reads them back, so that nothing read can
// lean on objects still alive from the writing half.
TEST_F(OptionTest, TargetsAndOptionsRoundTripThroughAnArchive) {
  VYR_TEMP_DIR dir;
  std::vector<SNAPSHOT> root_before, peer_before;
  {
    auto* root = new STORED_TARGET;
    root->peer = new STORED_TARGET;
    root->carrier = new VYR_ASSIGNMENT_TARGET(mgr());
    VYR_ASSIGNMENT_TARGET* c = root->carrier;
    auto make = [&](int type, const char* parameter, const char* value) {
      return c->create_assignment(nullptr, c, "", "t", var(type), parameter, value, nullptr);
    };
    make(kIntVar, nullptr, "12")->create_option(root);
    make(kBoolVar, nullptr, "on")->create_option(root, root->peer);  // source root, target peer
    make(kParam, "Width", "D\"8\"")->create_option(root);
    // The opposite direction to the bool option: source peer, target root. The two targets now
    // refer to each other, and the archive has to restore that cycle.
    make(kTimeVar, nullptr, "10 ns")->create_option(root->peer, root);
    make(kLocationVar, nullptr, "Pin_A1")->create_option(root);
    auto* clique =
        static_cast<VYR_CLIQUE_TYPE_OPTION*>(make(157, nullptr, "strict")->create_option(root));
    auto* member = static_cast<VYR_MEMBER_OF_OPTION*>(make(162, nullptr, "m")->create_option(root));
    clique->add_member(member);
    make(kStringVar, nullptr, "self")->create_option(root, root);
    // Both snapshots must be taken before destroy, which frees the options they describe.
    root_before = snapshot(*root, root);
    peer_before = snapshot(*root->peer, root);
    // This archive object ends with the block, before the same file is opened again for reading.
    VLT_ARCHIVE archive(dir.file("db").c_str());
    ASSERT_TRUE(vlt_write_ptr(archive, "", "vyr", root_xfr, root));
    destroy(root);
  }
  // Drops the fixture's manager, so the assignments read below must come with a manager from the
  // archive.
  m_mgr.reset();
  VLT_ARCHIVE archive(dir.file("db").c_str());
  STORED_TARGET* read = nullptr;
  ASSERT_TRUE(vlt_read_ptr(archive, "", "vyr", root_xfr, read));
  ASSERT_NE(read, nullptr);
  ASSERT_NE(read->peer, nullptr);
  ASSERT_NE(read->carrier, nullptr);
  EXPECT_EQ(snapshot(*read, read), root_before);
  EXPECT_EQ(snapshot(*read->peer, read), peer_before);
  EXPECT_EQ(read->source_option_count(), 2u);  // the bool option and the self-sourced one
  EXPECT_EQ(read->peer->source_option_count(), 1u);
  // Lookups and typed reads work on what was read.
  VYR_OPTION* i = read->find_single_option(var(kIntVar));
  ASSERT_NE(i, nullptr);
  EXPECT_EQ(i->get_int_value(), 12);
  VYR_OPTION* w = read->find_single_option(var(kParam), "WIDTH");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(typeid(*w), typeid(VYR_PARAMETER));
  auto* clique = dynamic_cast<VYR_CLIQUE_TYPE_OPTION*>(
      read->find_single_option(MRV_VARIABLE_TYPE_CLIQUE_CLUSTER));
  ASSERT_NE(clique, nullptr);
  ASSERT_EQ(std::distance(clique->begin_member(), clique->end_member()), 1);
  EXPECT_EQ((*clique->begin_member())->get_clique(), clique);
  // The manager is reachable only through the option, so it is fetched before destroy and deleted
  // after it, once the assignments that use it are gone.
  VYR_ASGN_INFO_MGR* m = i->get_assignment()->get_mgr();
  destroy(read);
  delete m;
}

// A target without options must come back with null list pointers, not with empty vectors. The
// written root lives on the stack, so only the object read is deleted.
TEST_F(OptionTest, TargetWithoutOptionsStoresNullLists) {
  VYR_TEMP_DIR dir;
  STORED_TARGET empty;
  STORED_TARGET* root = &empty;
  VLT_ARCHIVE archive(dir.file("db").c_str());
  ASSERT_TRUE(vlt_write_ptr(archive, "", "vyr", root_xfr, root));
  STORED_TARGET* read = nullptr;
  ASSERT_TRUE(vlt_read_ptr(archive, "", "vyr", root_xfr, read));
  EXPECT_EQ(read->options_vec(), nullptr);
  EXPECT_EQ(read->source_options_vec(), nullptr);
  EXPECT_EQ(read->carrier, nullptr);
  delete read;
}
