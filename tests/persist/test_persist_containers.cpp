// Container serializers and the ordered reads.
#include <memory>
#include <thread>

#include "toy_persist.h"
#include "vyr_test_support.h"

namespace {

typedef std::vector<unsigned char> BYTES;

// A box with n elements in every container; the children are named so that their normal
// order differs from their ids.
std::unique_ptr<TOY_BOX> make_box(int n) {
  std::unique_ptr<TOY_BOX> box(new TOY_BOX);
  // The name table is shared by all boxes, so building a box drops the names that an earlier one's
  // children had.
  toy_child_names.clear();
  for (int i = 0; i < n; ++i) {
    // Ids fall by 7 as i rises, while names sort by i % 10 first. For n = 12 the name order starts
    // child0_0, child0_10, child1_1, which are ids 1000, 930 and 993.
    uint32_t id = static_cast<uint32_t>(1000 - i * 7);
    // The name must be in place before the insert, because the set's normal order compares names.
    toy_child_names[id] = "child" + std::to_string(i % 10) + "_" + std::to_string(i);
    box->m_children.insert(id);
    // The first number scrambles the text order: for n = 12 the texts begin asgn0_0, asgn11_1,
    // asgn9_2. The suffix keeps texts distinct where that number repeats.
    TOY_ASGN* a =
        box->add_asgn("asgn" + std::to_string((i * 37) % (n + 1)) + "_" + std::to_string(i));
    box->m_asgns.emplace(TOY_KEY{a}, a);
    box->m_map["key" + std::to_string(i)] = i * 3 - 5;
    // Covers empty strings on both sides: i = 0 stores the empty key with "v0", and odd i store an
    // empty value.
    box->m_strings[i == 0 ? std::string() : "s" + std::to_string(i)] =
        i % 2 ? "" : "v" + std::to_string(i);
    std::vector<int32_t>* list = nullptr;
    // Null and empty lists are different cases. i = 0 gives an empty list, i = 1 a null pointer
    // and i = 2 the list {-2, -1}, so n = 3 already covers all three.
    if (i % 3 != 1) {
      list = new (vyr_mem_alloc(sizeof(std::vector<int32_t>))) std::vector<int32_t>();
      for (int k = 0; k < i % 4; ++k) list->push_back(k - i);
    }
    box->m_lists[i * 11] = list;
    // The same object is also the key and the value in m_asgns, so a round trip has to bring back
    // one shared assignment and not copies.
    box->m_list.push_back(a);
    box->m_ints.push_back(i * i - 3);
    box->m_int_set.insert(i * 5);
  }
  box->m_pair = {n ? "pair" : "", n};
  box->m_flags = n ? 0x40000001 : 0;
  return box;
}

// Texts stand for the assignments here, since the read box holds new objects at other addresses.
std::vector<std::string> asgn_order(const TOY_BOX& box) {
  std::vector<std::string> texts;
  for (auto& e : box.m_asgns) texts.push_back(e.second->m_text);
  return texts;
}

std::vector<uint32_t> child_order(const TOY_BOX& box) {
  return std::vector<uint32_t>(box.m_children.begin(), box.m_children.end());
}

// Takes the written box first and the read one second. The ASSERT macros leave only this function,
// so a calling test goes on after a mismatch.
void expect_same_box(const TOY_BOX& a, const TOY_BOX& b) {
  EXPECT_EQ(child_order(a), child_order(b));
  EXPECT_EQ(asgn_order(a), asgn_order(b));
  for (auto& e : b.m_asgns) {
    // The order check above compares texts only; this one catches a key that points to another
    // object than its value.
    EXPECT_EQ(e.first.m_vyr_assignment, e.second);
  }
  EXPECT_EQ(a.m_map, b.m_map);
  EXPECT_EQ(a.m_strings, b.m_strings);
  // With equal sizes, finding each key of a in b is enough to show that both maps have the same
  // keys.
  ASSERT_EQ(a.m_lists.size(), b.m_lists.size());
  for (auto& e : a.m_lists) {
    auto it = b.m_lists.find(e.first);
    ASSERT_NE(it, b.m_lists.end());
    ASSERT_EQ(e.second == nullptr, it->second == nullptr) << e.first;
    if (e.second) {
      EXPECT_EQ(*e.second, *it->second);
    }
  }
  // The sizes must agree before the loop, which advances li through b without checking for its
  // end.
  ASSERT_EQ(a.m_list.size(), b.m_list.size());
  auto li = b.m_list.begin();
  for (TOY_ASGN* x : a.m_list) {
    EXPECT_EQ(x->m_text, (*li++)->m_text);
  }
  EXPECT_EQ(a.m_ints, b.m_ints);
  EXPECT_EQ(a.m_int_set, b.m_int_set);
  EXPECT_EQ(a.m_pair, b.m_pair);
  EXPECT_EQ(a.m_flags, b.m_flags);
}

BYTES write_box(TOY_BOX* box) {
  BYTES bytes;
  // EXPECT is used because ASSERT cannot appear in a function that returns a value.
  EXPECT_TRUE(vlt_write_ptr_to_buffer(bytes, vyr_xfr_root_ptr<TOY_BOX, 149>, box));
  return bytes;
}

// Reads with the normal orders unusable: no child names, and unread assignments trap.
std::unique_ptr<TOY_BOX> read_box(const BYTES& bytes) {
  std::map<uint32_t, std::string> names = std::move(toy_child_names);
  // A moved-from map may still hold anything, so it is emptied explicitly.
  toy_child_names.clear();
  TOY_BOX* read = nullptr;
  {
    VYR_THROWING_HANDLER_SCOPE handler;
    vlt_read_ptr_from_buffer(bytes.data(), bytes.size(), vyr_xfr_root_ptr<TOY_BOX, 149>, read);
  }
  toy_child_names = std::move(names);
  return std::unique_ptr<TOY_BOX>(read);
}

}  // namespace

TEST(PersistContainers, EmptyOneAndManyElementsRoundTripInStoredOrder) {
  // The sizes step through the list cases of make_box, and 57 goes past ten, where names like
  // child0_10 sort between those of earlier children.
  for (int n : {0, 1, 2, 3, 57}) {
    SCOPED_TRACE(n);
    std::unique_ptr<TOY_BOX> box = make_box(n);
    BYTES bytes = write_box(box.get());
    std::unique_ptr<TOY_BOX> read = read_box(bytes);
    ASSERT_NE(read, nullptr);
    expect_same_box(*box, *read);
    // A position table left set after a read would make the next ordered read on this thread fail
    // its check that none is in use.
    EXPECT_EQ(vyr_iname_key_to_position, nullptr);
    EXPECT_EQ(vyr_asgn_to_position, nullptr);
  }
}

TEST(PersistContainers, BodiesStartAtTheScratchBlockAndHooksRunAfterTheLast) {
  std::unique_ptr<TOY_BOX> box = make_box(12);
  BYTES bytes = write_box(box.get());
  // Zeroed after the write, so the 12 bodies expected below, one for each assignment, come from
  // the read alone.
  toy_asgn_counts() = TOY_BODY_COUNTS();
  std::unique_ptr<TOY_BOX> read = read_box(bytes);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(toy_asgn_counts().bodies, 12);
  EXPECT_EQ(toy_asgn_counts().bad_context, 0);
  // The box's body runs before those of its assignments; its hook sees them all read.
  EXPECT_TRUE(read->m_bodies_complete);
  EXPECT_FALSE(box->m_bodies_complete);
}

TEST(PersistContainers, ReadContainersUseTheirNormalOrderAfterwards) {
  std::unique_ptr<TOY_BOX> box = make_box(5);
  std::unique_ptr<TOY_BOX> read = read_box(write_box(box.get()));
  ASSERT_NE(read, nullptr);
  // New entries go where the normal order puts them.
  toy_child_names[1] = "child0_";  // sorts just before "child0_0"
  // This insert compares names again, which works because read_box has put the name table back
  // after its read.
  read->m_children.insert(1);
  EXPECT_EQ(*read->m_children.begin(), 1u);
  // "a" is a prefix of each stored text, which all begin with "asgn", so it sorts before them.
  TOY_ASGN* first = read->add_asgn("a");
  read->m_asgns.emplace(TOY_KEY{first}, first);
  EXPECT_EQ(read->m_asgns.begin()->second, first);
}

TEST(PersistContainers, PositionTablesAreClearAfterAFailedRead) {
  std::unique_ptr<TOY_BOX> box = make_box(6);
  BYTES bytes = write_box(box.get());
  // Cut inside each ordered container: the read fails with a table in use.
  std::string dump = vlt_dump_buffer(bytes.data(), bytes.size());
  // 979 is 1000 - 3 * 7, the id of the fourth of six children, so that cut falls in the middle of
  // the set.
  for (const char* inside : {"int 979", "ref #3"}) {
    size_t line = dump.find(inside);
    ASSERT_NE(line, std::string::npos) << inside << "\n" << dump;
    // Each token line of the dump starts with its byte offset. The search goes back to the line's
    // start, and stoul skips leading blanks and stops after the digits.
    size_t at = std::stoul(dump.substr(dump.rfind('\n', line) + 1));
    // Keeps the token's tag byte and drops its value.
    BYTES cut(bytes.begin(), bytes.begin() + static_cast<long>(at + 1));
    // Sealing makes the header agree with the shortened image; otherwise the read would stop there
    // and never set up a table.
    vlt_seal_buffer(cut);
    EXPECT_THROW(read_box(cut), VLT_DATABASE_EXCEPTION) << inside;
    EXPECT_EQ(vyr_iname_key_to_position, nullptr);
    EXPECT_EQ(vyr_asgn_to_position, nullptr);
  }
  // The next read works.
  std::unique_ptr<TOY_BOX> read = read_box(bytes);
  ASSERT_NE(read, nullptr);
  expect_same_box(*box, *read);
}

TEST(PersistContainers, RepeatedStoredKeysAreReadErrors) {
  std::unique_ptr<TOY_BOX> box(new TOY_BOX);
  box->m_map = {{"kA", 1}, {"kB", 2}};
  box->m_int_set = {7, 8};
  BYTES bytes = write_box(box.get());
  // Turning the second key into kA leaves a stored count of 2 but a map of size 1, which is what
  // the expected message checks.
  BYTES same_key = bytes;
  same_key[std::search(same_key.begin(), same_key.end(), std::begin("kB"), std::end("kB") - 1) -
           same_key.begin() + 1] = 'A';
  vlt_seal_buffer(same_key);
  try {
    read_box(same_key);
    ADD_FAILURE() << "no exception";
  } catch (const VLT_DATABASE_EXCEPTION& e) {
    EXPECT_STREQ(e.what(), "size == (UINT)_map.size()");
  }
  // An assignment key that names another assignment than its value.
  std::unique_ptr<TOY_BOX> two = make_box(2);
  BYTES asgn = write_box(two.get());
  std::string dump = vlt_dump_buffer(asgn.data(), asgn.size());
  // The searches run forward from the first int token to the next count of 2, then to the first
  // back reference to object 2 after it.
  size_t line = dump.find("ref #2", dump.find("count 2", dump.find("int ")));
  ASSERT_NE(line, std::string::npos) << dump;
  size_t at = std::stoul(dump.substr(dump.rfind('\n', line) + 1));
  // The byte after the tag is the object number, so the reference now names object 1.
  asgn[at + 1] = 1;
  vlt_seal_buffer(asgn);
  EXPECT_THROW(read_box(asgn), VLT_DATABASE_EXCEPTION);
  EXPECT_EQ(vyr_asgn_to_position, nullptr);
}

TEST(PersistContainers, NestedOrderedReadIsAnInternalError) {
  std::unique_ptr<TOY_BOX> box = make_box(2);
  BYTES bytes = write_box(box.get());
  VYR_INAME_POSITION_TABLE busy;
  // A table that is already set looks like an ordered read still in progress on this thread.
  vyr_iname_key_to_position = &busy;
  TOY_BOX* read = nullptr;
  EXPECT_INTERNAL_ERROR(vlt_read_ptr_from_buffer(bytes.data(), bytes.size(),
                                                 vyr_xfr_root_ptr<TOY_BOX, 149>, read),
                        "vyr_iname_key_to_position == 0");
  EXPECT_EQ(vyr_iname_key_to_position, &busy);  // the table in use is not touched
  // The table is a local of this test, so the pointer must not outlive it.
  vyr_iname_key_to_position = nullptr;
}

TEST(PersistContainers, PositionComparisonsCheckTheirIds) {
  // The table maps an id to its stored position. Id 5 is at 0 and id 0 at 1, so 5 counts as less
  // than 0; the use of id 0 is reported but still answered.
  VYR_INAME_POSITION_TABLE table{{5, 0}, {0, 1}};
  vyr_iname_key_to_position = &table;
  {
    VYR_DEBUG_CAPTURE capture;
    EXPECT_TRUE(vyr_iname_position_less(5, 0));
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_NE(capture.lines()[0].find("Unexpected argument to IS_LESS(5, 0)"), std::string::npos);
  }
  // Id 9 is not in the table, and the side it is passed on decides which of the two checks fires.
  EXPECT_INTERNAL_ERROR(vyr_iname_position_less(9, 5), "a_i != vyr_iname_key_to_position->end()");
  EXPECT_INTERNAL_ERROR(vyr_iname_position_less(5, 9), "b_i != vyr_iname_key_to_position->end()");
  vyr_iname_key_to_position = nullptr;
  int x = 0, y = 0;
  // Only addresses are looked up, so plain ints can stand for assignments.
  VYR_ASGN_POSITION_TABLE asgns{{&x, 3}};
  vyr_asgn_to_position = &asgns;
  EXPECT_INTERNAL_ERROR(vyr_asgn_position_less(&y, &x), "a_i != vyr_asgn_to_position->end()");
  EXPECT_INTERNAL_ERROR(vyr_asgn_position_less(&x, &y), "b_i != vyr_asgn_to_position->end()");
  vyr_asgn_to_position = nullptr;
}

TEST(PersistContainers, PositionTablesArePerThread) {
  std::unique_ptr<TOY_BOX> box = make_box(40);
  BYTES bytes = write_box(box.get());
  std::vector<std::string> expected = asgn_order(*box);
  std::map<uint32_t, std::string> names;
  names.swap(toy_child_names);  // both threads read without the normal order
  // The threads share the image and the expected order for reading only, and each counts into its
  // own int. child_order just iterates, so it needs no names.
  auto reader = [&](int* good) {
    for (int i = 0; i < 30; ++i) {
      TOY_BOX* read = nullptr;
      vlt_read_ptr_from_buffer(bytes.data(), bytes.size(), vyr_xfr_root_ptr<TOY_BOX, 149>, read);
      if (read && asgn_order(*read) == expected && child_order(*read) == child_order(*box)) ++*good;
      delete read;
    }
  };
  int g1 = 0, g2 = 0;
  std::thread t1(reader, &g1), t2(reader, &g2);
  t1.join();
  t2.join();
  // Restored only after both joins, so that no read can find the names.
  names.swap(toy_child_names);
  EXPECT_EQ(g1, 30);
  EXPECT_EQ(g2, 30);
}

TEST(PersistContainers, CountLimitsOnWrite) {
  std::vector<unsigned char> bytes;
  TOY_HUGE huge;
  // The largest count the writer accepts, as the limit itself is excluded.
  huge.m_fake_size = VLT_MAX_COLLECTION_SIZE - 1;
  EXPECT_TRUE(vlt_write_ptr_to_buffer(bytes, vyr_xfr_root_ptr<TOY_HUGE, 149>, &huge));
  TOY_HUGE* read = nullptr;  // the count is over the bytes that follow it
  EXPECT_THROW(vlt_read_ptr_from_buffer(bytes.data(), bytes.size(), vyr_xfr_root_ptr<TOY_HUGE, 149>,
                                        read),
               VLT_DATABASE_EXCEPTION);
  huge.m_fake_size = VLT_MAX_COLLECTION_SIZE;
  EXPECT_INTERNAL_ERROR(vlt_write_ptr_to_buffer(bytes, vyr_xfr_root_ptr<TOY_HUGE, 149>, &huge),
                        "size < VLT_MAX_COLLECTION_SIZE");
  if (sizeof(size_t) > 4) {
    // Cut to 32 bits this size would become 0 and pass the limit, so the width check has to come
    // first.
    huge.m_fake_size = uint64_t(UINT32_MAX) + 1;
    EXPECT_INTERNAL_ERROR(vlt_write_ptr_to_buffer(bytes, vyr_xfr_root_ptr<TOY_HUGE, 149>, &huge),
                          "stsize <= UINT_MAX");
  }
}
