// The body's tables: libraries, synonyms, digests, component schemas, remapping, and the
// entity-library key operations.
#include "ap_inst_world.h"
#include "vyr_action_pt_inst_impl.h"
#include "vyr_comp_schema_sys.h"

// A name takes its library once: the first one set stays, and two names may share one library.
TEST_F(ApInstTest, LibrariesAreInternedAndANameKeepsItsFirst) {
  TEST_CAP* inst = create("top");
  open(inst);
  VYR_INSTANCE_NAME* a = child(inst, inst->get_action_pt_tree(), "a");
  VYR_INSTANCE_NAME* b = child(inst, inst->get_action_pt_tree(), "b");
  VYR_INSTANCE_NAME* c = child(inst, inst->get_action_pt_tree(), "c");
  std::string text = "kept";
  inst->get_iname_library(a, &text);
  EXPECT_EQ("kept", text);  // no library: the caller's text stays
  EXPECT_TRUE(inst->set_iname_library(a, "work"));
  // Returns true although nothing changes: a stays in work, so the result does not tell a caller
  // that its library was stored.
  EXPECT_TRUE(inst->set_iname_library(a, "other"));
  EXPECT_TRUE(inst->set_iname_library(b, "work"));
  inst->get_iname_library(a, &text);
  EXPECT_EQ("work", text);
  inst->get_iname_library(b, &text);
  EXPECT_EQ("work", text);
  // Through the manager: emptied first, then filled from the open instance.
  text = "x";
  VYR_NAME_MGR::get_iname_library(c, &text);
  EXPECT_EQ("", text);
  EXPECT_TRUE(VYR_NAME_MGR::set_iname_library(c, "other"));
  VYR_NAME_MGR::get_iname_library(c, &text);
  EXPECT_EQ("other", text);
  EXPECT_INTERNAL_ERROR(inst->set_iname_library(nullptr, "w"), "iname != 0");
  EXPECT_INTERNAL_ERROR(inst->set_iname_library(a, nullptr), "library != 0");
}

TEST(ApInstBody, LibraryIdsStartAtOneAndZeroIsNone) {
  VYR_ACTION_PT_INSTANCE_IMPL body;
  EXPECT_EQ(0u, body.find_library("work"));
  EXPECT_EQ(1u, body.add_library("work"));
  EXPECT_EQ(2u, body.add_library("lib2"));
  EXPECT_EQ(1u, body.find_library("work"));
  // The lookup is case-sensitive, so WORK is unknown and gives 0, the id that means no library.
  EXPECT_EQ(0u, body.find_library("WORK"));
  std::string out = "x";
  body.get_library_name(0, &out);
  EXPECT_EQ("", out);
  body.get_library_name(2, &out);
  EXPECT_EQ("lib2", out);
  // Two libraries are held, so 3 is the first id past the end; like 0, it empties the output
  // instead of raising an error.
  body.get_library_name(3, &out);
  EXPECT_EQ("", out);
}

TEST_F(ApInstTest, SynonymLists) {
  TEST_CAP* inst = create("top");
  open(inst);
  VYR_INSTANCE_NAME* tree = inst->get_action_pt_tree();
  VYR_INSTANCE_NAME* a = child(inst, tree, "a");
  VYR_INSTANCE_NAME* b = child(inst, tree, "b");
  VYR_INSTANCE_NAME* c = child(inst, tree, "c");
  VYR_INSTANCE_NAME* d = child(inst, tree, "d");
  // The link goes one way: b joins a's list, while b gets no list of its own.
  EXPECT_TRUE(inst->add_synonym(a, b));
  EXPECT_TRUE(inst->add_synonym(a, c));
  EXPECT_TRUE(inst->add_synonym(a, b));  // duplicates stay
  VYR_INAME_VEC out;
  EXPECT_TRUE(inst->get_synonyms(a, &out));
  EXPECT_EQ((VYR_INAME_VEC{b, c, b}), out);
  EXPECT_TRUE(inst->remove_synonym(a, b));  // the first one; order kept
  EXPECT_TRUE(inst->get_synonyms(a, &out));
  EXPECT_EQ((VYR_INAME_VEC{c, b}), out);
  // False covers both misses: a has a list without d, and d has no list at all.
  EXPECT_FALSE(inst->remove_synonym(a, d));
  EXPECT_FALSE(inst->remove_synonym(d, a));
  // from keeps its list; to gets from's ids appended.
  EXPECT_TRUE(inst->add_synonym(d, a));
  // The source comes first and the receiver second: d held a, then gets a's remaining c and b
  // after it.
  EXPECT_TRUE(inst->adopt_synonyms(a, d));
  EXPECT_TRUE(inst->get_synonyms(d, &out));
  EXPECT_EQ((VYR_INAME_VEC{a, c, b}), out);
  EXPECT_TRUE(inst->has_synonyms(a));
  // Adopting from a name without a list still returns true, and leaves b without even an empty
  // list.
  EXPECT_TRUE(inst->adopt_synonyms(c, b));  // c has none: nothing
  EXPECT_FALSE(inst->has_synonyms(b));
  // The last one removed drops the list.
  EXPECT_TRUE(inst->remove_synonym(a, c));
  EXPECT_TRUE(inst->remove_synonym(a, b));
  EXPECT_FALSE(inst->has_synonyms(a));
  EXPECT_EQ(nullptr, inst->get_internal_synonyms(a->get_name_id()));
  // Puts a stale entry in the output to show that a failed lookup empties it too.
  out.push_back(a);
  EXPECT_FALSE(inst->get_synonyms(a, &out));
  EXPECT_TRUE(out.empty());
  EXPECT_INTERNAL_ERROR(inst->add_synonym(a, nullptr), "name != 0");
  EXPECT_INTERNAL_ERROR(inst->add_synonym(nullptr, a), "src != 0");
}

TEST(ApInstBody, PartitionDigests) {
  VYR_ACTION_PT_INSTANCE_IMPL body;
  std::string digest = "junk";
  // A miss clears the digest, so text from an earlier call cannot pass for a result.
  EXPECT_FALSE(body.get_partition_md5(VYR_PARTITION_POST_MAP, "p", &digest));
  EXPECT_EQ("", digest);
  // A digest is keyed by stage and partition name, and the first one stored stays until it is
  // removed; setting it again is silently ignored.
  body.set_partition_md5(VYR_PARTITION_POST_MAP, "p", "old");
  body.set_partition_md5(VYR_PARTITION_POST_MAP, "p", "new");  // kept
  body.set_partition_md5(VYR_PARTITION_POST_FIT, "p", "fit");
  EXPECT_TRUE(body.get_partition_md5(VYR_PARTITION_POST_MAP, "p", &digest));
  EXPECT_EQ("old", digest);
  EXPECT_TRUE(body.get_partition_md5(VYR_PARTITION_POST_FIT, "p", &digest));
  EXPECT_EQ("fit", digest);
  // Removal frees the key, so the next set takes effect. The post-fit entry of the same partition
  // is untouched.
  body.remove_partition_md5(VYR_PARTITION_POST_MAP, "p");
  body.set_partition_md5(VYR_PARTITION_POST_MAP, "p", "new");
  EXPECT_TRUE(body.get_partition_md5(VYR_PARTITION_POST_MAP, "p", &digest));
  EXPECT_EQ("new", digest);
  EXPECT_EQ(1u, body.get_raw_partition_md5(VYR_PARTITION_POST_FIT)->size());
  body.clear_partition_md5(VYR_PARTITION_POST_FIT);
  EXPECT_FALSE(body.get_partition_md5(VYR_PARTITION_POST_FIT, "p", &digest));
  EXPECT_INTERNAL_ERROR(body.get_partition_md5(VYR_PARTITION_POST_MAP, "p", nullptr),
                        "md5_digest != 0");
  // Neither 0 nor 3 is a known stage, so setting and clearing both stop with an error.
  for (uint32_t stage : {0u, 3u}) {
    EXPECT_INTERNAL_ERROR(body.set_partition_md5(VYR_PARTITION_STAGE(stage), "p", "d"),
                          "Unknown partition stage.");
    EXPECT_INTERNAL_ERROR(body.clear_partition_md5(VYR_PARTITION_STAGE(stage)),
                          "Unknown partition stage.");
  }
}

TEST(ApInstBody, ComponentSchemaIdsContinueAfterAClear) {
  VYR_ACTION_PT_INSTANCE_IMPL body;
  // Only the address is used, as a distinct non-null pointer to compare; no schema exists behind
  // it.
  VYR_COMPONENT_SCHEMA* s = reinterpret_cast<VYR_COMPONENT_SCHEMA*>(&body);
  EXPECT_EQ(0u, body.add_component_schema(s));
  // A null schema uses up an id as well.
  EXPECT_EQ(1u, body.add_component_schema(nullptr));
  EXPECT_EQ(s, body.get_component_schema(0));
  body.clear_component_schemas();
  // Ids handed out before the clear stay valid to ask for but now give null. The counter goes on
  // at 2, so an old id can never reach a newer schema.
  EXPECT_EQ(nullptr, body.get_component_schema(1));
  EXPECT_EQ(2u, body.add_component_schema(s));
  EXPECT_EQ(nullptr, body.get_component_schema(0));
  EXPECT_EQ(s, body.get_component_schema(2));
  // The check is against the next id, not the number of schemas held: 0 to 2 were handed out, so 3
  // is the first that fails.
  EXPECT_INTERNAL_ERROR(body.get_component_schema(3), "id < m_next_cs_id");
}

TEST_F(ApInstTest, RemapKeepsTheFirstLibraryInBucketOrderOnACollision) {
  TEST_CAP* inst = create("top");
  open(inst);
  VYR_INSTANCE_NAME* a = child(inst, inst->get_action_pt_tree(), "a");
  VYR_INSTANCE_NAME* b = child(inst, inst->get_action_pt_tree(), "b");
  inst->set_iname_library(a, "la");
  inst->set_iname_library(b, "lb");
  uint32_t ida = a->get_name_id(), idb = b->get_name_id();
  inst->remap_name_ids(nullptr);  // nothing
  VYR_NAME_ID_MAP map;
  // Both names move to id 100, so their two library entries compete for one key.
  map.set(ida, 100);
  map.set(idb, 100);
  inst->remap_name_ids(&map);
  // ida < idb < 61 buckets: ida's bucket comes first.
  a->set_name_id(100);
  std::string text;
  // The library is found by the name's current id, which is why a must carry 100 to read the
  // merged entry.
  inst->get_iname_library(a, &text);
  EXPECT_EQ("la", text);
  a->set_name_id(ida);
  VYR_NAME_ID_MAP partial;
  // The library table is now keyed by 100, which this map lacks. An id in use without a mapping is
  // an error; it is not left as it was.
  partial.set(ida, 5);
  EXPECT_INTERNAL_ERROR(inst->remap_name_ids(&partial), "map_iter != id_map->end()");
}

TEST(EntityLibraryPair, HashesOrderAndEquality) {
  typedef VYR_ENTITY_LIBRARY_PAIR P;
  // Both values fit h ^= (h << 5) + (h >> 2) + byte, starting at 0 and running through the entity,
  // then the library. For ab: 97, then 97 ^ (3104 + 24 + 98) = 3323. Adding c: 3323 ^ (106336 +
  // 830 + 99) = 110586.
  EXPECT_EQ(3323u, VYR_ENTITY_LIBRARY_STRING_OPS::hash(P("ab", "")));
  EXPECT_EQ(110586u, VYR_ENTITY_LIBRARY_STRING_OPS::hash(P("ab", "c")));
  EXPECT_EQ(2597551029u, VYR_ENTITY_LIBRARY_STRING_OPS::hash(P("ENT\xe9", "lib")));
  EXPECT_EQ(31802350u, VYR_LIBRARY_ENTITY_STRING_CI_OPS::hash(P("ENT\xe9", "LIB")));
  // Called with one pair the object hashes, with two it orders, so one type can serve as both
  // hasher and comparator.
  EXPECT_EQ(size_t(110586u), VYR_ENTITY_LIBRARY_STRING_OPS()(P("ab", "c")));
  VYR_ENTITY_LIBRARY_STRING_OPS less;
  // The entity decides first, even though z sorts after a; the library only breaks ties.
  EXPECT_TRUE(less(P("a", "z"), P("b", "a")));
  EXPECT_TRUE(less(P("a", "a"), P("a", "b")));
  // As an unsigned byte 0xe9 is 233 and sorts after a, 97; as a signed one it would be -23 and
  // sort before it.
  EXPECT_TRUE(less(P("a", "b"), P("\xe9", "")));  // unsigned bytes
  EXPECT_FALSE(less(P("a", "b"), P("a", "b")));
  VYR_LIBRARY_ENTITY_STRING_CI_OPS less_ci;
  // Pairs that differ only in case are equivalent, so neither is less than the other.
  EXPECT_FALSE(less_ci(P("A", "x"), P("a", "X")));
  EXPECT_TRUE(less_ci(P("A", "x"), P("b", "a")));
  EXPECT_TRUE(VYR_LIBRARY_ENTITY_STRING_EQ()(P("e", "l"), P("e", std::string("l"))));
  EXPECT_FALSE(VYR_ENTITY_LIBRARY_STRING_OPS::equal(P("e", "l"), P("E", "l")));
  EXPECT_TRUE(VYR_LIBRARY_ENTITY_STRING_CI_OPS::equal(P("e", "l"), P("E", "L")));
  // A null library becomes an empty string, giving the same key as a pair without a library.
  EXPECT_EQ("", P("e", static_cast<const char*>(nullptr)).m_lib);
}
