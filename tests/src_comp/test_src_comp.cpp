// Source components in a collection without instance: lookups in the three modes, the
// legacy re-key, ids, primitives, erasing and renaming twins.
#include "src_comp_fixture.h"

#include "lodesvc/lodesvc.h"

// Drives the collection through lookup, creation, primitives, erasing and renaming, and checks
// that its several indexes stay in step. Mode 2 looks for the exact key, mode 1 ignores case, and
// mode 0 tries the exact key first and then ignores case. Erasing or renaming one of two names
// that differ only in case must hand their shared case-insensitive entry to the other, while the
// id lookup keeps working throughout. Each test starts from a fresh set of five components.
TEST_F(SrcCompTest, LookupTableOverTheThreeModes) {
  struct CASE {
    const char* name;
    const char* library;
    int mode;
    // A pointer to member lets the table name a component of the fixture; it is turned into the
    // real pointer inside the loop.
    VYR_SOURCE_COMPONENT* SRC_COMP_SET::*expected;  // null member: not found
  };
  const CASE cases[] = {
      // exact
      {"Foo", "", 2, &SRC_COMP_SET::m_foo},
      {"foo", "", 2, &SRC_COMP_SET::m_foo2},
      {"FOO", "", 2, nullptr},
      {"Bar", "", 2, nullptr},
      {"Bar", "work", 2, &SRC_COMP_SET::m_bar},
      {"bar", "work", 2, nullptr},
      // ignoring case: the twin inserted first
      {"FOO", "", 1, &SRC_COMP_SET::m_foo},
      {"foo", "", 1, &SRC_COMP_SET::m_foo},
      {"bar", "WORK", 1, &SRC_COMP_SET::m_bar},
      {"Bar", "", 1, nullptr},
      {"qux", "", 1, &SRC_COMP_SET::m_qux},
      {"BAZ", "", 1, &SRC_COMP_SET::m_baz},
      // both
      {"foo", "", 0, &SRC_COMP_SET::m_foo2},
      {"FOO", "", 0, &SRC_COMP_SET::m_foo},
      {"Qux", "", 0, &SRC_COMP_SET::m_qux},
      {"qux", "", 0, nullptr},  // case-sensitive components are not found ignoring case
      {"baz", "", 0, &SRC_COMP_SET::m_baz},
      {"nope", "", 0, nullptr},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "@" + c.library + " mode " + std::to_string(c.mode));
    VYR_SOURCE_COMPONENT* expected = c.expected ? this->*c.expected : nullptr;
    EXPECT_EQ(expected, find(c.name, c.library, c.mode));
    auto it = m_col.find_iterator(c.name, c.library, static_cast<BODY::CASE_SENSITIVITY>(c.mode));
    if (expected)
      EXPECT_EQ(expected, *it);
    else
      EXPECT_TRUE(it == m_col.end());
  }
  // The one-argument find ignores case with the empty library.
  EXPECT_EQ(nullptr, m_col.find("Bar"));
  EXPECT_EQ(m_foo, m_col.find("FOO"));
  EXPECT_EQ(m_foo2, m_col.find("foo", BODY::CASE_SENSITIVE));
  // The table looks up BAZ only in mode 1, which leaves the legacy name alone. In mode 0 the same
  // lookup would have renamed the component.
  EXPECT_EQ("baz", std::string(m_baz->get_component_name().c_str()));
}

TEST_F(SrcCompTest, CombinedLookupReKeysALegacyComponentOnce) {
  // No exact BAZ exists, so the match ignoring case finds the legacy component, which then takes
  // over the spelling asked for. A lookup in this mode can therefore change the collection.
  EXPECT_EQ(m_baz, find("BAZ", "", 0));
  EXPECT_EQ("BAZ", std::string(m_baz->get_component_name().c_str()));
  EXPECT_EQ("BAZ", m_baz->get_name());
  // The old exact key is gone, since the entry was moved and not doubled. The size of 5 at the end
  // confirms it.
  EXPECT_EQ(nullptr, find("baz", "", 2));
  EXPECT_EQ(m_baz, find("BAZ", "", 2));
  EXPECT_EQ(m_baz, find("baz", "", 1));
  EXPECT_TRUE(body()->m_src_comps_iyd.empty());
  // No longer legacy: found ignoring case, name kept.
  EXPECT_EQ(m_baz, *m_col.find_iterator("Baz", BODY::BOTH));
  EXPECT_EQ("BAZ", std::string(m_baz->get_component_name().c_str()));
  EXPECT_EQ(5u, body()->m_src_comps.size());
}

TEST_F(SrcCompTest, CombinedLookupKeepsALegacyNameWhoseNewKeyIsTaken) {
  // A legacy component of another library spelling; the re-keyed key would be BAZ@Work.
  VYR_SOURCE_COMPONENT* legacy = body()->create("baz", "Work", IP, true);
  // Created before BAZ, so this one holds the case-insensitive entry and is what the lookup of
  // BAZ@work finds.
  VYR_SOURCE_COMPONENT* taken = m_col.create("BAZ", "Work", IP);
  VYR_DEBUG_CAPTURE debug;
  // The new key would keep the component's own library spelling, BAZ@Work, which is taken. The
  // lookup still succeeds but leaves the name as it was and writes one debug line.
  EXPECT_EQ(legacy, find("BAZ", "work", 0));
  EXPECT_EQ("baz", std::string(legacy->get_component_name().c_str()));
  EXPECT_EQ(legacy, find("baz", "Work", 2));
  EXPECT_EQ(taken, find("BAZ", "Work", 2));
  EXPECT_EQ(1u, debug.lines().size());
}

TEST_F(SrcCompTest, IdsIterationAndCreation) {
  EXPECT_EQ(1u, m_foo->get_id());
  EXPECT_EQ(2u, m_foo2->get_id());
  EXPECT_EQ(3u, m_bar->get_id());
  EXPECT_EQ(m_foo, m_col.get_source_component_from_id(1));
  EXPECT_EQ(m_qux, m_col.get_source_component_from_id(5));
  EXPECT_EQ(nullptr, m_col.get_source_component_from_id(0));
  EXPECT_EQ(nullptr, m_col.get_source_component_from_id(6));
  // The value is the last id handed out, not the one to come: it is 5 here, and the next component
  // gets 6.
  EXPECT_EQ(5u, body()->get_next_src_comp_id());
  // Byte order of (name, library).
  EXPECT_EQ((std::vector<std::string>{"Bar", "Foo", "Qux", "baz", "foo"}), names());
  // Exactly this name and library exist: nothing made, no id used.
  EXPECT_EQ(nullptr, m_col.create("Foo", IP));
  EXPECT_EQ(nullptr, m_col.create("Bar", "work", IP));
  EXPECT_EQ(5u, body()->get_next_src_comp_id());
  // The key is the name together with the library, so a second Bar is accepted under lib2.
  VYR_SOURCE_COMPONENT* other = m_col.create("Bar", "lib2", VYR_SOURCE_COMPONENT::TYPE_PRIMITIVE);
  ASSERT_NE(nullptr, other);
  EXPECT_EQ(6u, other->get_id());
  EXPECT_TRUE(other->is_primitive());
  EXPECT_FALSE(other->is_ip());
  EXPECT_EQ("Bar", other->get_name());
  EXPECT_EQ(MRV_SECTION_TYPE_NONE, other->get_section_type());
  EXPECT_TRUE(other->get_need_to_find_yoq());
  ASSERT_NE(nullptr, other->get_assignment_target());
  // A copy of an iterator walks on its own.
  auto it = m_col.begin();
  auto copy = it;
  ++copy;
  EXPECT_EQ(other, *it);  // Bar@lib2 before Bar@work
  EXPECT_EQ(m_bar, *copy);
  it = copy;
  EXPECT_TRUE(it == copy);
}

TEST_F(SrcCompTest, OneUndefinedPrimitiveAndNamedPrimitives) {
  EXPECT_EQ(nullptr, body()->m_undefined_primitive);
  VYR_SOURCE_COMPONENT* undefined = m_col.get_primitive(DB_PRIMITIVE_UNDEFINED);
  ASSERT_NE(nullptr, undefined);
  // Both undefined and unresolved lead to the one component with empty name and empty library.
  EXPECT_EQ(undefined, m_col.get_primitive(DB_PRIMITIVE_UNRESOLVED));
  EXPECT_EQ(undefined, body()->m_undefined_primitive);
  EXPECT_TRUE(undefined->get_component_name().empty());
  EXPECT_TRUE(undefined->is_primitive());
  EXPECT_EQ(undefined, find("", "", 2));
  VYR_SOURCE_COMPONENT* dff = m_col.get_primitive(DB_PRIMITIVE_DFF);
  EXPECT_EQ("dff", std::string(dff->get_component_name().c_str()));
  EXPECT_TRUE(dff->is_primitive());
  EXPECT_EQ(dff, m_col.get_primitive(DB_PRIMITIVE_DFF));
  // An existing component of the text, ignoring case, is the primitive.
  VYR_SOURCE_COMPONENT* latch = m_col.create("LATCH", IP);
  // The existing LATCH is returned although it was created as IP, so no new component is made. The
  // ids confirm it: undefined took 6, dff 7 and LATCH 8.
  EXPECT_EQ(latch, m_col.get_primitive(DB_PRIMITIVE_LATCH));
  EXPECT_EQ(8u, body()->get_next_src_comp_id());
  // The undefined primitive found again after it was forgotten.
  body()->m_undefined_primitive = nullptr;
  EXPECT_EQ(undefined, m_col.get_primitive(DB_PRIMITIVE_UNDEFINED));
  // A second one cannot be made.
  EXPECT_INTERNAL_ERROR(body()->create("", IP, false), "m_undefined_primitive == 0");
}

TEST_F(SrcCompTest, ErasingATwinKeepsTheOtherFindable) {
  // Foo holds the case-insensitive entry: foo takes it over.
  m_col.erase(at("Foo"));
  EXPECT_EQ(m_foo2, find("FOO", "", 1));
  EXPECT_EQ(m_foo2, find("FOO", "", 0));
  EXPECT_EQ(nullptr, find("Foo", "", 2));
  // Erasing takes the component out of the name lookups only. It keeps its id and stays reachable
  // through it, so the pointer remains usable.
  EXPECT_EQ(m_foo, m_col.get_source_component_from_id(1));
  EXPECT_EQ((std::vector<std::string>{"Bar", "Qux", "baz", "foo"}), names());
  // The last of the twins leaves no entry behind.
  m_col.erase(at("foo"));
  EXPECT_EQ(nullptr, find("foo", "", 1));
  EXPECT_TRUE(body()->m_src_comps_ci.find(VYR_SRC_COMP_KEY_VIEW{"foo", ""}) ==
              body()->m_src_comps_ci.end());
  // An erased legacy component leaves the legacy map.
  m_col.erase(at("baz"));
  EXPECT_TRUE(body()->m_src_comps_iyd.empty());
  EXPECT_EQ(m_baz, m_col.get_source_component_from_id(4));
}

TEST_F(SrcCompTest, ErasingTheTwinWithoutTheEntryKeepsTheHolder) {
  // The opposite case: foo does not hold the shared entry, so erasing it must leave the entry with
  // Foo.
  m_col.erase(at("foo"));
  EXPECT_EQ(m_foo, find("foo", "", 1));
  EXPECT_EQ(m_foo, find("foo", "", 0));
}

TEST_F(SrcCompTest, ErasingAnUnnamedComponentOfALibraryKeepsTheUndefinedPrimitive) {
  VYR_SOURCE_COMPONENT* undefined = m_col.get_primitive(DB_PRIMITIVE_UNDEFINED);
  // Its name is empty too, but its library is not. Both parts of the key have to be empty for the
  // undefined primitive, so neither creating nor erasing this one may touch that pointer.
  VYR_SOURCE_COMPONENT* unnamed = m_col.create("", "work", IP);
  EXPECT_EQ(undefined, body()->m_undefined_primitive);
  m_col.erase(m_col.find_iterator("", "work", BODY::CASE_SENSITIVE));
  EXPECT_EQ(undefined, body()->m_undefined_primitive);
  EXPECT_EQ(unnamed, m_col.get_source_component_from_id(unnamed->get_id()));
  // Here the undefined primitive itself goes, and the pointer to it must be reset with it.
  m_col.erase(at(""));
  EXPECT_EQ(nullptr, body()->m_undefined_primitive);
}

TEST_F(SrcCompTest, RenamingATwinKeepsTheOtherFindable) {
  // Renaming moves the same component to a new key: the pointer and id 1 stay, and foo inherits
  // the entry Foo held.
  EXPECT_TRUE(m_col.set_component_name(at("Foo"), "Zed"));
  EXPECT_EQ("Zed", std::string(m_foo->get_component_name().c_str()));
  EXPECT_EQ("Zed", m_foo->get_name());
  EXPECT_EQ(m_foo2, find("FOO", "", 1));
  EXPECT_EQ(m_foo, find("zed", "", 1));
  EXPECT_EQ(m_foo, find("Zed", "", 2));
  EXPECT_EQ(1u, m_foo->get_id());
  // A renamed legacy component is no longer legacy.
  EXPECT_TRUE(m_col.set_component_name(at("baz"), "bazz"));
  EXPECT_TRUE(body()->m_src_comps_iyd.empty());
  EXPECT_EQ((std::vector<std::string>{"Bar", "Qux", "Zed", "bazz", "foo"}), names());
}

TEST_F(SrcCompTest, RenamingOntoATakenKeyIsRefused) {
  VYR_DEBUG_CAPTURE debug;
  // The target key is checked before anything moves, so a refusal leaves both components under
  // their old keys and writes one debug line with the name.
  EXPECT_FALSE(m_col.set_component_name(at("foo"), "Qux"));
  EXPECT_EQ("foo", std::string(m_foo2->get_component_name().c_str()));
  EXPECT_EQ(m_foo2, find("foo", "", 2));
  EXPECT_EQ(m_qux, find("Qux", "", 2));
  ASSERT_EQ(1u, debug.lines().size());
  EXPECT_NE(std::string::npos, debug.lines()[0].find("Qux"));
  // Its own key, or one of another library, is free.
  EXPECT_TRUE(m_col.set_component_name(at("foo"), "foo"));
  // The renamed component keeps its empty library, so its new key does not clash with Bar@work.
  EXPECT_TRUE(m_col.set_component_name(at("Qux"), "Bar"));
  EXPECT_EQ(m_qux, find("Bar", "", 2));
  EXPECT_EQ(m_bar, find("Bar", "work", 2));
}

TEST_F(SrcCompTest, KindFlagsAndOriginalName) {
  VYR_SOURCE_COMPONENT* sc = m_foo;
  EXPECT_TRUE(sc->is_ip());
  EXPECT_TRUE(sc->is_macrofunction());
  EXPECT_EQ(VYR_SOURCE_COMPONENT::TYPE_IP, sc->get_type());
  sc->set_type(VYR_SOURCE_COMPONENT::TYPE_PRIMITIVE);
  EXPECT_EQ(VYR_SOURCE_COMPONENT::TYPE_PRIMITIVE, sc->get_type());
  EXPECT_FALSE(sc->is_ip());
  sc->set_type(static_cast<VYR_SOURCE_COMPONENT::TYPE>(7));  // changes nothing
  EXPECT_TRUE(sc->is_primitive());
  sc->set_extracted(true);
  EXPECT_TRUE(sc->was_extracted());
  EXPECT_FALSE(sc->get_is_case_sensitive());
  EXPECT_FALSE(sc->has_original_name());
  // The original name has no default: callers must ask has_original_name first, as reading it
  // unset is an internal error. A later set replaces the earlier text.
  EXPECT_INTERNAL_ERROR(sc->get_original_name(), "m_original_name != 0");
  sc->set_original_name("orig");
  sc->set_original_name("again");
  EXPECT_EQ("again", sc->get_original_name());
  sc->set_need_to_find_yoq(false);
  // Any non-null address serves here, because the entry is only stored and compared.
  sc->set_yoq_entry(reinterpret_cast<YOQ_ENTRY*>(sc));
  // Dropping the entry also turns the need to find it back on; otherwise the null pointer would
  // pass for a finished search.
  m_col.clear_transient_pointers();
  EXPECT_EQ(nullptr, sc->get_yoq_entry());
  EXPECT_TRUE(sc->get_need_to_find_yoq());
}

TEST_F(SrcCompTest, InternalErrors) {
  // Mode 3 lies outside the three modes. The plain lookup and the iterator lookup each check it
  // themselves, with different messages.
  EXPECT_INTERNAL_ERROR(find("Foo", "", 3), "Unknown case sensitivity");
  EXPECT_INTERNAL_ERROR(m_col.find_iterator("Foo", static_cast<BODY::CASE_SENSITIVITY>(3)),
                        "Encountered illegal case sensitivity.");
  EXPECT_INTERNAL_ERROR({ VYR_SOURCE_COMPONENT_COL_ITERATOR it(nullptr); }, "body != 0");
  EXPECT_INTERNAL_ERROR(m_col.set_component_name(m_col.end(), "x"),
                        "sc_iter.m_iter != m_src_comps.end()");
  // A failed lookup returns the end iterator, so erasing its result unchecked ends in this error.
  EXPECT_INTERNAL_ERROR(m_col.erase(at("nope")), "sc_iter.m_iter != m_src_comps.end()");
  EXPECT_INTERNAL_ERROR(m_foo->init_search_key(nullptr), "key != 0");
  EXPECT_INTERNAL_ERROR(m_foo->clone(nullptr), "Unexpected function call.");
  EXPECT_INTERNAL_ERROR(m_col.get_primitive(static_cast<DB_PRIMITIVE_TYPE>(-1)),
                        "type < DB_PRIMITIVE_TYPE_COUNT");
  // The key is filled from the component's name and library, in that order.
  VYR_SRC_COMP_KEY key;
  m_bar->init_search_key(&key);
  EXPECT_EQ("Bar", std::string(key.first.c_str()));
  EXPECT_EQ("work", key.second);
}
