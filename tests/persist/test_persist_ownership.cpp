// Owning references: an object owned twice or through a cycle of owners is a read error at
// the reference, and a failed read frees each object it made once (the sanitizer builds
// report a double free or a leak).
#include <functional>
#include <memory>
#include <string>

#include "toy_persist.h"
#include "vyr_test_support.h"
#include "vyr_type_sys.h"

namespace {

typedef std::vector<unsigned char> BYTES;

std::string read_error(const BYTES& bytes, bool as_node) {
  try {
    if (as_node) {
      TOY_NODE* read = nullptr;
      vlt_read_ptr_from_buffer(bytes.data(), bytes.size(), vyr_xfr_root_ptr<TOY_NODE, 149>, read);
      delete read;
    } else {
      TOY_GRAPH* read = nullptr;
      vlt_read_ptr_from_buffer(bytes.data(), bytes.size(), vyr_xfr_root_ptr<TOY_GRAPH, 149>, read);
      delete read;
    }
  } catch (const VLT_DATABASE_EXCEPTION& e) {
    return e.what();
  }
  return "";
}

TOY_BRANCH* branch(int id) {
  TOY_BRANCH* b = new TOY_BRANCH;
  b->m_id = id;
  return b;
}

// A graph image built by `fill`; the graph's destructor frees each node once.
BYTES graph_image(const std::function<void(TOY_GRAPH&)>& fill) {
  TOY_GRAPH g;
  fill(g);
  BYTES bytes;
  EXPECT_TRUE(vlt_write_ptr_to_buffer(bytes, vyr_xfr_root_ptr<TOY_GRAPH, 149>, &g));
  return bytes;
}

// `length` branches each owning the next, the last owning the first one again; the first is
// reached by a reference, or is the child of a listed branch.
std::function<void(TOY_GRAPH&)> owner_cycle(int length, bool below_listed) {
  return [=](TOY_GRAPH& g) {
    std::vector<TOY_BRANCH*> ring;
    for (int i = 0; i < length; ++i) ring.push_back(branch(i));
    for (int i = 0; i < length; ++i) ring[i]->m_owned_child = ring[(i + 1) % length];
    if (below_listed) {
      TOY_BRANCH* top = branch(-1);
      top->m_owned_child = ring[0];
      g.m_nodes = {top};
    } else {
      g.m_entry = ring[0];
    }
  };
}

}  // namespace

TEST(PersistOwnership, OverlappingOwnershipIsAReadError) {
  struct CASE {
    const char* name;
    std::function<void(TOY_GRAPH&)> fill;
    const char* error;
  };
  const CASE cases[] = {
      {"a node listed twice",
       [](TOY_GRAPH& g) {
         TOY_NODE* a = new TOY_LEAF;
         g.m_nodes = {a, new TOY_LEAF, a};
       },
       "object owned twice"},
      {"a listed node that is also a branch's child",
       [](TOY_GRAPH& g) {
         TOY_BRANCH* b = branch(1);
         b->m_owned_child = new TOY_LEAF;
         g.m_nodes = {b, b->m_owned_child};
       },
       "object owned twice"},
      {"a child owned before its listing",
       [](TOY_GRAPH& g) {
         TOY_BRANCH* b = branch(1);
         TOY_LEAF* leaf = new TOY_LEAF;
         leaf->m_next = b;
         b->m_owned_child = leaf;
         g.m_entry = leaf;  // made by a reference, owned by b, then listed
         g.m_nodes = {b, leaf};
       },
       "object owned twice"},
      {"a branch owning itself", owner_cycle(1, false),
       "object owned by itself through its owners"},
      {"two branches owning each other", owner_cycle(2, false),
       "object owned by itself through its owners"},
      {"three branches in a ring of owners", owner_cycle(3, false),
       "object owned by itself through its owners"},
      {"a ring of owners below a listed node", owner_cycle(2, true), "object owned twice"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.error, read_error(graph_image(c.fill), false));
  }
}

TEST(PersistOwnership, ReferencesThatDoNotOwnMayShareAndCycle) {
  BYTES bytes = graph_image([](TOY_GRAPH& g) {
    TOY_BRANCH* a = branch(1);
    TOY_LEAF* leaf = new TOY_LEAF;
    a->m_owned_child = leaf;
    leaf->m_next = a;
    a->m_next = leaf;
    a->m_links = {leaf, a, leaf};
    g.m_nodes = {a};
    g.m_entry = leaf;
  });
  EXPECT_EQ("", read_error(bytes, false));
}

TEST(PersistOwnership, TheRootOwnedByOneOfItsObjectsIsAReadError) {
  TOY_BRANCH* a = branch(1);
  TOY_BRANCH* b = branch(2);
  a->m_owned_child = b;
  b->m_owned_child = a;
  BYTES bytes;
  TOY_NODE* root = a;
  EXPECT_TRUE(vlt_write_ptr_to_buffer(bytes, vyr_xfr_root_ptr<TOY_NODE, 149>, root));
  b->m_owned_child = nullptr;
  delete a;
  EXPECT_EQ("object owned twice", read_error(bytes, true));
}

// The key of an ordered assignment read names an assignment that nothing else holds, and
// its value another one: the read fails after both were made, and frees both.
TEST(PersistOwnership, AFailedReadFreesWhatOnlyAReaderSlotHeld) {
  TOY_BOX box;
  TOY_ASGN* only_in_key = new TOY_ASGN;
  only_in_key->m_text = "key";
  TOY_ASGN* value = box.add_asgn("value");
  box.m_asgns.emplace(TOY_KEY{only_in_key}, value);
  BYTES bytes;
  EXPECT_TRUE(vlt_write_ptr_to_buffer(bytes, vyr_xfr_root_ptr<TOY_BOX, 149>, &box));
  TOY_BOX* read = nullptr;
  try {
    vlt_read_ptr_from_buffer(bytes.data(), bytes.size(), vyr_xfr_root_ptr<TOY_BOX, 149>, read);
    ADD_FAILURE() << "read succeeded";
  } catch (const VLT_DATABASE_EXCEPTION& e) {
    EXPECT_STREQ("assignment key names another assignment", e.what());
  }
  EXPECT_EQ(nullptr, read);
  EXPECT_EQ(nullptr, vyr_asgn_to_position);
}

// A type database whose map names one type twice (the second entry turned into a back
// reference to the first and the file sealed again): refused at the reference, so the
// database's destructor deletes the type once.
TEST(PersistOwnership, ATypeDatabaseNamingOneTypeTwiceIsARefusedFile) {
  BYTES bytes;
  {
    VYR_TYPE_DB db;
    VYR_TYPE_BASIC_INFO a;
    a.m_name = "a";
    VYR_TYPE_BASIC_INFO b;
    b.m_name = "b";
    db.create_logic_type(a);
    db.create_logic_type(b);
    ASSERT_TRUE(vlt_write_ptr_to_buffer(bytes, vyr_xfr_root_ptr<VYR_TYPE_DB>, &db));
  }
  // The dump lists "ref new #1 ..." and "ref new #2 ..." for the two types, each two bytes.
  std::string dump = vlt_dump_buffer(bytes.data(), bytes.size());
  size_t line = dump.find("ref new #2 ");
  ASSERT_NE(line, std::string::npos) << dump;
  size_t start = dump.rfind('\n', line) + 1;
  size_t at = std::stoul(dump.substr(start));
  ASSERT_EQ(bytes[at], 0x12);  // a new object
  bytes[at] = 0x11;            // a back reference
  bytes[at + 1] = 1;           // to the first type
  vlt_seal_buffer(bytes);
  VYR_TYPE_DB* read = nullptr;
  try {
    vlt_read_ptr_from_buffer(bytes.data(), bytes.size(), vyr_xfr_root_ptr<VYR_TYPE_DB>, read);
    ADD_FAILURE() << "read succeeded";
  } catch (const VLT_DATABASE_EXCEPTION& e) {
    EXPECT_STREQ("object owned twice", e.what());
  }
  EXPECT_EQ(nullptr, read);
}
