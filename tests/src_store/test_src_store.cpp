// Through real archive files: the name service of an instance, the entity-library key, and a
// source-component collection whose maps and id table must come back as one set of objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "lodepersist/lodepersist.h"
#include "lodesvc/lodesvc.h"
#include "names_fixture.h"
#include "src_comp_fixture.h"
#include "stored_support.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_test_support.h"

namespace {

// Token bytes of a stored reference.
constexpr unsigned char kRefNull = 0x10;
// Unlike the null token, this one is followed by the number of the object it refers to.
constexpr unsigned char kRefBack = 0x11;
constexpr unsigned char kObjEnd = 0x21;

// The service's stored image with one of its two null references (0 "m_ap_inst",
// 1 "m_wildcard_manager") turned into a reference back to the service itself.
std::vector<unsigned char> service_image_pointing_at_itself(int which) {
  // A new service has neither an instance nor a wildcard manager, so its body is stored as two
  // null tokens and the end token.
  VYR_AP_INST_NAME_SERVICE fresh;
  VYR_NAME_SERVICE* root = &fresh;
  std::vector<unsigned char> image;
  EXPECT_TRUE(vlt_write_ptr_to_buffer(image, vyr_xfr_root_ptr<VYR_NAME_SERVICE>, root));
  const unsigned char body[] = {kRefNull, kRefNull, kObjEnd};
  // Looks for the bytes 10 10 21 instead of relying on a fixed offset, so the place is found
  // whatever comes before the body. Adding 0 or 1 to it then picks the first or the second
  // reference.
  auto at = std::search(image.begin(), image.end(), std::begin(body), std::end(body));
  EXPECT_TRUE(at != image.end());
  // Going on would move and write through the end iterator. The fatal macros are not available
  // here because the function returns a value.
  if (at == image.end()) return image;
  at += which;
  *at = kRefBack;
  // The reference grows from one byte to two: 10 10 21 becomes 11 00 10 21 for the first and 10 11
  // 00 21 for the second. The insert invalidates the iterator, so it is not used afterwards.
  image.insert(at + 1, 0x00);  // object 0: the root
  vlt_seal_buffer(image);
  return image;
}

// Adds nothing to its base; it gives these tests a suite name of their own. m_service, used below,
// comes from that base.
class SrcStore : public NAME_TEST {};

}  // namespace

TEST_F(SrcStore, ServiceComesBackWithoutInstanceWildcardsOrCache) {
  VYR_AP_INST_NAME_SERVICE fresh;
  VYR_TEMP_DIR dir;
  std::unique_ptr<VYR_NAME_SERVICE> read(
      stored_round_trip<VYR_NAME_SERVICE>(dir.file("service"), &fresh));
  ASSERT_NE(nullptr, read);
  // The object is read through a pointer to the base class, so the thunk's address is what shows
  // that the derived service was rebuilt.
  EXPECT_EQ(&VYR_AP_INST_NAME_SERVICE::s_thunk, read->vlt_thunk_info());
  EXPECT_EQ(nullptr, read->get_ap_inst());
  EXPECT_EQ(nullptr, read->get_wildcard_manager());
  EXPECT_EQ(nullptr, read->get_asgn_cache());
  for (uint32_t kind = 0; kind < VYR_AP_INST_NAME_SERVICE::EXTERNAL_SYNONYM_KINDS; ++kind)
    EXPECT_EQ(nullptr, read->get_external_synonym(1, kind));
}

// A service refers to its instance and does not drop it: writing the service of a live
// instance writes the instance too.
TEST_F(SrcStore, ServiceOfALiveInstanceWritesItsInstance) {
  m_service->enable_asgn_cache();
  EXPECT_EQ(&VYR_AP_INST_NAME_SERVICE::s_thunk, m_service->vlt_thunk_info());
  std::vector<unsigned char> image;
  VYR_NAME_SERVICE* root = m_service;
  EXPECT_TRUE(vlt_write_ptr_to_buffer(image, vyr_xfr_root_ptr<VYR_NAME_SERVICE>, root));
  // The string is built from the iterator range and so keeps zero bytes; the search for the class
  // name covers the whole image and does not stop at the first zero.
  EXPECT_NE(std::string::npos,
            std::string(image.begin(), image.end()).find("VYR_SIM_ACTION_PT_INSTANCE"));
}

// The changed reference is well formed and names an object that exists, namely the service. Only a
// check of that object's class can refuse it in the place of an instance or a wildcard manager.
TEST_F(SrcStore, ReadRefusesAnInstanceOrWildcardManagerOfTheWrongClass) {
  struct CASE {
    int which;
    const char* error;
  } const cases[] = {{0, "reference to an object of the wrong class"},
                     {1, "reference to an object of the wrong class"}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.which);
    std::vector<unsigned char> image = service_image_pointing_at_itself(c.which);
    VYR_NAME_SERVICE* read = nullptr;
    try {
      vlt_read_ptr_from_buffer(image.data(), image.size(), vyr_xfr_root_ptr<VYR_NAME_SERVICE>,
                               read);
      ADD_FAILURE() << "read back";
    } catch (const VLT_DATABASE_EXCEPTION& e) {
      EXPECT_EQ(c.error, std::string(e.what()));
    }
    // After a failed read the caller's pointer is still null, so no half-built object is handed
    // out and the delete does nothing.
    EXPECT_EQ(nullptr, read);
    delete read;
  }
}

TEST_F(SrcStore, EntityLibraryPairsRoundTrip) {
  // The length 5 is given explicitly because a string built from the literal alone would end at
  // "lib". The last pair thus carries a zero byte, and also a blank and a bar, through the file.
  const VYR_ENTITY_LIBRARY_PAIR pairs[] = {
      {"top", "work"}, {"", ""}, {"Cnt", ""}, {"a b|c", std::string("lib\0x", 5)}};
  VYR_TEMP_DIR dir;
  for (const VYR_ENTITY_LIBRARY_PAIR& pair : pairs) {
    SCOPED_TRACE(pair.m_entity + "@" + pair.m_lib);
    VYR_ENTITY_LIBRARY_PAIR copy = pair;
    std::unique_ptr<VYR_ENTITY_LIBRARY_PAIR> read(
        stored_round_trip<VYR_ENTITY_LIBRARY_PAIR>(dir.file("pair"), &copy));
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(pair.m_entity, read->m_entity);
    EXPECT_EQ(pair.m_lib, read->m_lib);
    EXPECT_TRUE(VYR_ENTITY_LIBRARY_STRING_OPS::equal(pair, *read));
  }
}

// ---------------------------------------------------------------------------------------
// Source-component collections

namespace {

typedef VYR_SOURCE_COMPONENT_COL_BODY BODY;

// Every entry of the three maps and every undefined primitive is an object of the id table,
// at its own id.
template <class MAP>
void expect_in_table(const BODY* body, const MAP& map, const char* what) {
  // The bound is asserted before the id is used as an index into the table. A fatal failure
  // returns from this helper only; the calling test goes on.
  for (const auto& entry : map) {
    VYR_SOURCE_COMPONENT* sc = entry.second;
    ASSERT_NE(nullptr, sc) << what;
    ASSERT_LT(sc->get_id(), body->m_id_to_src_comp.size()) << what;
    EXPECT_EQ(sc, body->m_id_to_src_comp[sc->get_id()]) << what << " " << entry.first.second;
  }
}

}  // namespace

TEST_F(SrcStore, CollectionMapsAndIdTableHoldTheSameObjects) {
  SRC_COMP_SET set;
  VYR_SOURCE_COMPONENT* undefined = set.m_col.get_primitive(DB_PRIMITIVE_UNDEFINED);
  set.m_foo->set_original_name("FOO_orig");
  // Foo has an original name and Bar has none, so the optional field is stored once present and
  // once null.
  ASSERT_FALSE(set.m_bar->has_original_name());
  VYR_TEMP_DIR dir;
  std::unique_ptr<VYR_SOURCE_COMPONENT_COL> read(
      stored_round_trip<VYR_SOURCE_COMPONENT_COL>(dir.file("comps"), &set.m_col));
  ASSERT_NE(nullptr, read);
  const BODY* b = read->get_body();
  ASSERT_NE(nullptr, b);
  // The sizes are compared first because expect_in_table() also passes on an empty map and would
  // not notice lost entries.
  EXPECT_EQ(set.body()->m_src_comps.size(), b->m_src_comps.size());
  EXPECT_EQ(set.body()->m_src_comps_ci.size(), b->m_src_comps_ci.size());
  EXPECT_EQ(set.body()->m_src_comps_iyd.size(), b->m_src_comps_iyd.size());
  EXPECT_EQ(set.body()->m_id_to_src_comp.size(), b->m_id_to_src_comp.size());
  expect_in_table(b, b->m_src_comps, "exact");
  expect_in_table(b, b->m_src_comps_ci, "ignoring case");
  expect_in_table(b, b->m_src_comps_iyd, "legacy");
  ASSERT_NE(nullptr, b->m_undefined_primitive);
  EXPECT_EQ(b->m_id_to_src_comp[undefined->get_id()], b->m_undefined_primitive);
  // Each table object is its own: nothing of the written collection is shared.
  for (size_t id = 1; id < b->m_id_to_src_comp.size(); ++id) {
    // Nothing was erased from this set, so the slots from 1 on are filled. Two null slots would
    // compare equal and fail here.
    EXPECT_NE(set.body()->m_id_to_src_comp[id], b->m_id_to_src_comp[id]);
    if (b->m_id_to_src_comp[id]) {
      EXPECT_NE(set.body()->m_id_to_src_comp[id]->get_assignment_target(),
                b->m_id_to_src_comp[id]->get_assignment_target());
    }
  }
  // "m_original_name" present and null.
  VYR_SOURCE_COMPONENT* foo = read->find("Foo", BODY::CASE_SENSITIVE);
  ASSERT_NE(nullptr, foo);
  ASSERT_TRUE(foo->has_original_name());
  EXPECT_EQ("FOO_orig", foo->get_original_name());
  VYR_SOURCE_COMPONENT* bar = read->find("Bar", "work", BODY::CASE_SENSITIVE);
  ASSERT_NE(nullptr, bar);
  EXPECT_FALSE(bar->has_original_name());
  // Asking for a name that was never set is an internal error, so callers have to check
  // has_original_name() first.
  EXPECT_INTERNAL_ERROR(bar->get_original_name(), "m_original_name != 0");
  // A rename through the read collection moves the one object in every map.
  auto it = read->find_iterator("Qux", BODY::CASE_SENSITIVE);
  ASSERT_TRUE(it != read->end());
  // The pointer is taken before the rename, which moves the entry the iterator stands on. The same
  // object must then be found under the new name.
  VYR_SOURCE_COMPONENT* qux = *it;
  read->set_component_name(it, "Quux");
  EXPECT_EQ(qux, read->find("Quux", BODY::CASE_SENSITIVE));
  // Only a lookup that ignores case can find "QUUX", so this shows that the second map was
  // re-keyed too.
  EXPECT_EQ(qux, read->find("QUUX", BODY::CASE_INSENSITIVE));
  EXPECT_EQ(nullptr, read->find("Qux", BODY::CASE_SENSITIVE));
}

TEST_F(SrcStore, EmptyCollectionComesBackEmpty) {
  VYR_SOURCE_COMPONENT_COL empty{true, nullptr};
  VYR_TEMP_DIR dir;
  std::unique_ptr<VYR_SOURCE_COMPONENT_COL> read(
      stored_round_trip<VYR_SOURCE_COMPONENT_COL>(dir.file("comps"), &empty));
  ASSERT_NE(nullptr, read);
  const BODY* b = read->get_body();
  ASSERT_NE(nullptr, b);
  EXPECT_TRUE(b->m_src_comps.empty());
  EXPECT_TRUE(b->m_src_comps_ci.empty());
  EXPECT_TRUE(b->m_src_comps_iyd.empty());
  // Compared with the written table and not with 0, since slot 0 is not for components and an
  // empty collection need not have an empty table.
  EXPECT_EQ(empty.get_body()->m_id_to_src_comp.size(), b->m_id_to_src_comp.size());
  EXPECT_EQ(nullptr, b->m_undefined_primitive);
  EXPECT_TRUE(read->begin() == read->end());
  VYR_SOURCE_COMPONENT* made = read->create("first", VYR_SOURCE_COMPONENT::TYPE_IP);
  ASSERT_NE(nullptr, made);
  EXPECT_EQ(made, read->find("first", BODY::CASE_SENSITIVE));
}
