// A collection without instance through an archive file, and the damage its reader refuses.
#include <functional>
#include <memory>

#include "lodepersist/lodepersist.h"
#include "lodesvc/lodesvc.h"
#include "src_comp_fixture.h"
#include "stored_support.h"

namespace {

// (name, library, id) of each entry in map order.
template <class MAP>
std::vector<std::string> entries(const MAP& map) {
  // The read objects have other addresses than the written ones, so maps are compared by text. A
  // component "baz" without library and with id 4 becomes "baz@#4", and equal vectors mean equal
  // keys, order and ids.
  std::vector<std::string> out;
  for (const auto& e : map)
    out.push_back(std::string(e.first.first.c_str()) + "@" + e.first.second + "#" +
                  std::to_string(e.second->get_id()));
  return out;
}

std::vector<uint32_t> id_table(const VYR_SOURCE_COMPONENT_COL_BODY* body) {
  // Keeps the slot positions, with 0 for an empty slot. No component may have the id 0, so the two
  // cannot be confused.
  std::vector<uint32_t> out;
  for (VYR_SOURCE_COMPONENT* sc : body->m_id_to_src_comp) out.push_back(sc ? sc->get_id() : 0);
  return out;
}

// Writes the collection and reads it back: the read one, or null with the read error's text.
VYR_SOURCE_COMPONENT_COL* write_read(const VYR_TEMP_DIR& dir, VYR_SOURCE_COMPONENT_COL* col,
                                     std::string* error) {
  VLT_ARCHIVE archive(dir.file("comps").c_str());
  // Checked with EXPECT because the fatal macros cannot be used in a function that returns a
  // value. A failed write is recorded and the read is still tried.
  EXPECT_TRUE(vlt_write_ptr(archive, "", "vyr", vyr_xfr_root_ptr<VYR_SOURCE_COMPONENT_COL>, col));
  VYR_SOURCE_COMPONENT_COL* read = nullptr;
  // Only the read may end in the expected exception. On success the error text is left alone and
  // the caller owns the returned collection.
  try {
    EXPECT_TRUE(vlt_read_ptr(archive, "", "vyr", vyr_xfr_root_ptr<VYR_SOURCE_COMPONENT_COL>, read));
  } catch (const VLT_DATABASE_EXCEPTION& e) {
    *error = e.what();
    return nullptr;
  }
  return read;
}

}  // namespace

using SrcCompStore = SrcCompTest;

TEST_F(SrcCompStore, CollectionWithTwinsAndLegacyEntriesRoundTrips) {
  VYR_SOURCE_COMPONENT* undefined = m_col.get_primitive(DB_PRIMITIVE_UNDEFINED);
  m_col.erase(at("Foo"));  // kept by the id table only
  m_foo2->set_original_name("FOO_orig");
  m_bar->set_extracted(true);
  m_qux->set_need_to_find_yoq(false);
  VYR_TEMP_DIR dir;
  std::string error;
  VYR_SOURCE_COMPONENT_COL* read = write_read(dir, &m_col, &error);
  ASSERT_NE(nullptr, read) << error;
  BODY* b = read->get_body();
  ASSERT_NE(nullptr, b);
  EXPECT_EQ(entries(body()->m_src_comps), entries(b->m_src_comps));
  EXPECT_EQ(entries(body()->m_src_comps_ci), entries(b->m_src_comps_ci));
  // Of the components, only baz is in the legacy map, and it must come back in that map and not
  // just in the other two.
  EXPECT_EQ((std::vector<std::string>{"baz@#4"}), entries(b->m_src_comps_iyd));
  EXPECT_EQ(id_table(body()), id_table(b));
  // The counter holds the last id given, not the next free one: it is 6 here, and the component
  // created at the end of the test gets 7.
  EXPECT_EQ(6u, b->get_next_src_comp_id());
  EXPECT_EQ(nullptr, b->get_ap_inst());
  ASSERT_NE(nullptr, b->m_undefined_primitive);
  EXPECT_EQ(undefined->get_id(), b->m_undefined_primitive->get_id());
  // The maps name the id table's objects; the erased one is in the table only.
  for (const auto& e : b->m_src_comps)
    EXPECT_EQ(e.second, read->get_source_component_from_id(e.second->get_id()));
  VYR_SOURCE_COMPONENT* foo = read->get_source_component_from_id(1);
  ASSERT_NE(nullptr, foo);
  EXPECT_EQ("Foo", std::string(foo->get_component_name().c_str()));
  EXPECT_EQ(nullptr, read->find("Foo", BODY::CASE_SENSITIVE));
  // Fields of the components.
  VYR_SOURCE_COMPONENT* foo2 = read->find("foo", BODY::CASE_SENSITIVE);
  ASSERT_NE(nullptr, foo2);
  EXPECT_EQ("FOO_orig", foo2->get_original_name());
  EXPECT_EQ("foo", foo2->get_name());
  // The entry pointer comes back null and the wish to look for it is still set, while Qux below
  // keeps the cleared flag it was written with.
  EXPECT_EQ(nullptr, foo2->get_yoq_entry());
  EXPECT_TRUE(foo2->get_need_to_find_yoq());
  VYR_SOURCE_COMPONENT* bar = read->find("Bar", "work", BODY::CASE_SENSITIVE);
  ASSERT_NE(nullptr, bar);
  EXPECT_TRUE(bar->was_extracted());
  EXPECT_TRUE(bar->is_ip());
  EXPECT_FALSE(bar->has_original_name());
  VYR_SOURCE_COMPONENT* qux = read->find("Qux", BODY::BOTH);
  ASSERT_NE(nullptr, qux);
  EXPECT_TRUE(qux->get_is_case_sensitive());
  EXPECT_FALSE(qux->get_need_to_find_yoq());
  EXPECT_NE(nullptr, qux->get_assignment_target());
  // The read collection works on: the legacy re-key, the next id.
  VYR_SOURCE_COMPONENT* baz = read->find("BAZ", BODY::BOTH);
  ASSERT_NE(nullptr, baz);
  // The component was stored as "baz". Finding it under another spelling through its legacy entry
  // gives it the spelling that was asked for.
  EXPECT_EQ("BAZ", std::string(baz->get_component_name().c_str()));
  VYR_SOURCE_COMPONENT* fresh = read->create("new", VYR_SOURCE_COMPONENT::TYPE_IP);
  EXPECT_EQ(7u, fresh->get_id());
  delete read;
}

// The damage is done in memory and goes through the normal writer, so the stored file itself is
// well formed. The refusal has to come from the reader's checks of the maps, the id table and the
// counter against each other.
TEST_F(SrcCompStore, ReadRefusesInconsistentCollections) {
  struct CASE {
    const char* what;
    std::function<void(SRC_COMP_SET*)> damage;
    const char* error;
  };
  auto key = [](const char* name) { return VYR_SRC_COMP_KEY(VYR_IDENTIFIER(name), ""); };
  // Two rows change only the counter, in opposite directions: 4 is below the id 5 that the table
  // holds, and 0x7FFFFFFF is far above the table's size.
  const CASE cases[] = {
      {"erased component left ignoring case",
       [&](SRC_COMP_SET* t) {
         // The erase removes the map entries but keeps the slot in the id table. Putting back the
         // entry of one map leaves a component that this map reaches and the others do not.
         t->m_col.erase(t->at("baz"));
         t->body()->m_src_comps_ci.emplace(key("baz"), t->m_baz);
       },
       "component missing from its collection"},
      {"entry under a key of another component",
       [&](SRC_COMP_SET* t) { t->body()->m_src_comps_ci.emplace(key("zzz"), t->m_qux); },
       "component under another key"},
      {"exact entry under another spelling",
       [&](SRC_COMP_SET* t) { t->m_qux->set_component_name("QUX"); },
       "component under another key"},
      {"two components swapped in the id table",
       [&](SRC_COMP_SET* t) {
         // Slot 1 then holds the component with id 2 and slot 2 the one with id 1.
         std::swap(t->body()->m_id_to_src_comp[1], t->body()->m_id_to_src_comp[2]);
       },
       "component at another id"},
      {"id beyond the last given", [&](SRC_COMP_SET* t) { t->body()->set_next_src_comp_id(4); },
       "component id not given yet"},
      {"next id far beyond the id table",
       [&](SRC_COMP_SET* t) { t->body()->set_next_src_comp_id(0x7FFFFFFF); },
       "next component id beyond the id table"},
      {"component missing from the id table",
       [&](SRC_COMP_SET* t) { t->body()->m_id_to_src_comp[3] = nullptr; },
       "object that nothing owns"},
      {"component in slot 0",
       [&](SRC_COMP_SET* t) {
         // The component is moved and not copied, so the table still names it once and the only
         // thing wrong is its slot.
         t->body()->m_id_to_src_comp[0] = t->body()->m_id_to_src_comp[5];
         t->body()->m_id_to_src_comp[5] = nullptr;
       },
       "component with id 0"},
      {"named undefined primitive",
       [&](SRC_COMP_SET* t) { t->body()->m_undefined_primitive = t->m_bar; },
       "undefined primitive not an unnamed component of its collection"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    // A new set for each row, so that the damage of one case cannot cause the error of the next.
    SRC_COMP_SET fixture;
    c.damage(&fixture);
    VYR_TEMP_DIR dir;
    std::string error;
    VYR_SOURCE_COMPONENT_COL* read = write_read(dir, &fixture.m_col, &error);
    EXPECT_EQ(nullptr, read);
    EXPECT_EQ(c.error, error);
    delete read;
  }
}

// Every payload byte of a stored collection flipped and sealed again: each image reads to a
// collection that lookups, renames, erasing and creation work on, or is a read error.
TEST_F(SrcCompStore, EveryPayloadByteFlippedAndResealed) {
  // The seed gets an unnamed primitive, an erased component and an original name, so the bytes
  // that store these are flipped as well.
  m_col.get_primitive(DB_PRIMITIVE_UNDEFINED);
  m_col.erase(at("Foo"));
  m_foo2->set_original_name("orig");
  std::vector<unsigned char> seed;
  VYR_SOURCE_COMPONENT_COL* root = &m_col;
  ASSERT_TRUE(vlt_write_ptr_to_buffer(seed, vyr_xfr_root_ptr<VYR_SOURCE_COMPONENT_COL>, root));
  // Internal errors become exceptions while this is in scope, so the loop can report one with its
  // byte and mask and go on.
  VYR_THROWING_HANDLER_SCOPE handler;
  const char* names[] = {"Foo", "FOO", "foo", "Bar", "baz", "BAZ", "Qux", "qux", ""};
  size_t read_back = 0;
  for (size_t at = 40; at < seed.size(); ++at) {
    // Three single bits and all eight at once: a stored 0x02 becomes 0x03, 0x0A, 0x42 and 0xFD.
    for (unsigned char mask : {0x01, 0x08, 0x40, 0xFF}) {
      std::vector<unsigned char> image = seed;
      image[at] = static_cast<unsigned char>(image[at] ^ mask);
      // Without the new seal the reader could refuse the image for its changed bytes alone, and
      // the checks behind the seal would not be reached.
      vlt_seal_buffer(image);
      VYR_SOURCE_COMPONENT_COL* col = nullptr;
      try {
        vlt_read_ptr_from_buffer(image.data(), image.size(),
                                 vyr_xfr_root_ptr<VYR_SOURCE_COMPONENT_COL>, col);
        if (!col) continue;
        // Takes ownership before the calls below, so the collection is destroyed even if one of
        // them throws. Its destruction is part of what is tested.
        std::unique_ptr<VYR_SOURCE_COMPONENT_COL> owned(col);
        ++read_back;
        for (auto it = col->begin(); it != col->end(); ++it) (*it)->get_component_name();
        for (const char* name : names)
          for (int mode = 0; mode < 3; ++mode)
            col->find(name, "", static_cast<BODY::CASE_SENSITIVITY>(mode));
        // The unchanged table ends at id 6, so this range also asks for the empty slot 0 and for
        // an id beyond the end.
        for (uint32_t id = 0; id < 8; ++id) col->get_source_component_from_id(id);
        col->get_primitive(DB_PRIMITIVE_UNDEFINED);
        col->get_primitive(DB_PRIMITIVE_DFF);
        auto first = col->begin();
        if (first != col->end()) col->set_component_name(first, "renamed");
        // The rename puts the entry under another key, so the iterator is fetched again before it
        // is used to erase.
        first = col->begin();
        if (first != col->end()) col->erase(first);
        col->create("fresh", VYR_SOURCE_COMPONENT::TYPE_IP);
        col->clear_transient_pointers();
      } catch (const VLT_DATABASE_EXCEPTION&) {
      } catch (const MSG_INTERNAL_ERROR_THROWN& e) {
        ADD_FAILURE() << "byte " << at << " mask " << int(mask) << ": internal error \""
                      << e.condition() << "\"";
      }
    }
  }
  // If every image were refused, the loop would pass without having used a single collection; this
  // rules that out.
  EXPECT_GT(read_back, 0u);
}
