// Instance schemas on their own: flag words, search schemas, owned locations, group types
// and member lists.
#include <string>
#include <vector>

#include "pyr_notes/pyr_msgs.h"
#include "vyr_inst_schema_sys.h"
#include "vyr_test_support.h"

namespace {

typedef VYR_INSTANCE_SCHEMA S;
typedef VYR_GROUP_INSTANCE_SCHEMA G;

// Counts its destructions.
class COUNTED_LOCATION : public MSG_LOCATION_SCHEMA {
 public:
  // The counter belongs to the test and is declared before the schemas, so it is still there when
  // their destructors delete the last locations.
  explicit COUNTED_LOCATION(int* deleted) : m_deleted(deleted) {}
  ~COUNTED_LOCATION() override { ++*m_deleted; }

 private:
  int* m_deleted;
};

// A group whose store id the test gives.
class ID_GROUP : public VYR_GROUP_INSTANCE_SCHEMA {
 public:
  ID_GROUP(const std::string& identifier, TYPE type, uint16_t offset)
      : VYR_GROUP_INSTANCE_SCHEMA(identifier, nullptr, type, nullptr, nullptr, nullptr) {
    // The id is set by hand because no name service registers this group. Member lists compare
    // ids, so groups used together need different offsets.
    set_ischema_id(ZRK_OC_ID(0, offset));
  }
  using VYR_GROUP_INSTANCE_SCHEMA::path_prefix;
  using VYR_GROUP_INSTANCE_SCHEMA::path_suffix;
};

class PROBE_SEARCH : public VYR_SEARCH_INST_SCHEMA {
 public:
  explicit PROBE_SEARCH(std::string_view text) : VYR_SEARCH_INST_SCHEMA(text) {}
  using VYR_SEARCH_INST_SCHEMA::set_ischema_id;
};

std::string identifier_of(const S& schema) {
  // Starting with text shows that get_identifier replaces the string: an expected "" fails if the
  // old content is left or appended to.
  std::string text = "stale";
  schema.get_identifier(&text);
  return text;
}

}  // namespace

TEST(SchemaFlags, CheckFlagAndSameType) {
  G a, b;
  EXPECT_TRUE(a.check_flag(0));
  struct CASE {
    uint32_t a, b;
    bool same;
  } cases[] = {
      // Only bits 1 to 5 decide the type.
      {S::PRIMITIVE_TYPE | S::KEEP, S::PRIMITIVE_TYPE | S::CASE_SENSITIVE | S::FROM_ENCRYPTED_FILE,
       true},
      {S::PORT_TYPE | S::VISITED, S::PORT_TYPE | S::OWN_BY_NAME | S::INVALID, true},
      {S::PORT_TYPE, S::GROUP_TYPE, false},
      {S::GROUP_TYPE | S::PRIMITIVE_TYPE, S::GROUP_TYPE | S::MACROFUNCTION_TYPE, false},
      {S::UNKNOWN_TYPE, 0, false},
  };
  for (const CASE& c : cases) {
    // set_flag adds to the bits already present, so without the reset a row would inherit the type
    // bits of the rows before it.
    a.reset_flag();
    b.reset_flag();
    a.set_flag(c.a);
    b.set_flag(c.b);
    EXPECT_EQ(c.same, a.is_same_type(&b)) << std::hex << c.a << " " << c.b;
    EXPECT_EQ(c.same, b.is_same_type(&a));
    // VHDL_BUFFER is not set here, so one shared bit is enough for check_flag. With no shared bit
    // it fails, as further down for VISITED and OWN_BY_NAME, while a mask of 0 passes.
    EXPECT_TRUE(a.check_flag(c.a | S::VHDL_BUFFER));
  }
  a.reset_flag();
  a.set_flag(S::KEEP | S::VISITED);
  a.clear_flag(S::VISITED);
  EXPECT_EQ(uint32_t(S::KEEP), a.get_flag());
  EXPECT_FALSE(a.check_flag(S::VISITED | S::OWN_BY_NAME));
  a.set_is_case_sensitive(true);
  EXPECT_TRUE(a.get_is_case_sensitive());
  a.set_is_case_sensitive(false);
  EXPECT_EQ(uint32_t(S::KEEP), a.get_flag());
}

TEST(SearchSchema, IdentifierIsTheInstancePartOfTheLevel) {
  struct CASE {
    const char* text;
    const char* identifier;
  } cases[] = {
      {"ent:inst", "inst"},
      {"ent:", ""},
      {"inst", "inst"},
      {"a*:b", "a*:b"},
      {"\\e:x\\", "\\e:x\\"},
      {"", ""},
      // Only the part before the first backslash is searched for the separator.
      {"a\\b:c", "a\\b:c"},
      {"x:y\\z:w", "y\\z:w"},
      {"u[1:0]", "u[1:0]"},
      {"e:u[1:0]", "u[1:0]"},
  };
  // Two rows traced: in "x:y\z:w" the searched part is "x:y", so the text after its colon,
  // "y\z:w", is the identifier. In "a\b:c" the searched part is just "a", which has no colon, so
  // the whole text stays.
  for (const CASE& c : cases) {
    VYR_SEARCH_INST_SCHEMA s(c.text);
    EXPECT_EQ(c.identifier, identifier_of(s)) << c.text;
    EXPECT_EQ(uint32_t(S::UNKNOWN_TYPE), s.get_flag());
    // The entity part is not kept: the schema counts as a component.
    EXPECT_TRUE(s.is_component()) << c.text;
    EXPECT_FALSE(s.is_port());
    EXPECT_STREQ("", s.get_component_name()->c_str());
    EXPECT_TRUE(s.get_ischema_id().is_none());
    EXPECT_EQ(nullptr, s.create_syn_ischema(nullptr, "x"));
    EXPECT_EQ(nullptr, s.parent_component());
    EXPECT_EQ(-1, s.get_member_id());
  }
  PROBE_SEARCH probe("a:b");
  EXPECT_INTERNAL_ERROR(probe.set_ischema_id(ZRK_OC_ID(1, 2)),
                        "unexpected call on temporary search schema.");
}

TEST(SchemaLocation, TheSchemaOwnsItsLocation) {
  int deleted = 0;
  {
    G schema;
    COUNTED_LOCATION* first = new COUNTED_LOCATION(&deleted);
    schema.set_location(first);
    // A setter that deleted the old location without comparing pointers would destroy the very
    // object it is asked to keep.
    schema.set_location(first);  // the same one stays
    EXPECT_EQ(0, deleted);
    EXPECT_EQ(first, schema.get_location());
    schema.set_location(new COUNTED_LOCATION(&deleted));  // the replaced one goes
    EXPECT_EQ(1, deleted);
    schema.set_location(nullptr);
    EXPECT_EQ(2, deleted);
    // Left in place so that the closing brace tests the destructor, taking the count from 2 to 3.
    schema.set_location(new COUNTED_LOCATION(&deleted));
  }
  EXPECT_EQ(3, deleted);  // the destructor deletes the last
}

TEST(SchemaBase, SlotsOfTheBase) {
  G group;
  // The qualified name bypasses virtual dispatch, so the base version runs whatever a group
  // overrides.
  EXPECT_INTERNAL_ERROR(group.VYR_INSTANCE_SCHEMA::set_vyr_type(nullptr),
                        "Illegal function called.");
  VYR_PORT_INSTANCE_SCHEMA port;
  EXPECT_TRUE(port.is_port());
  EXPECT_FALSE(port.is_component());
  EXPECT_FALSE(port.can_have_vyr_type());
  EXPECT_EQ(nullptr, port.get_member(0));
  EXPECT_FALSE(port.is_member(&group));
  EXPECT_EQ(nullptr, port.clone_opt_target(nullptr));
  EXPECT_EQ(nullptr, port.component_schema());
  EXPECT_INTERNAL_ERROR(port.set_vyr_type(nullptr), "Illegal function called.");
  port.set_identifier("p");
  std::string text = "x";
  // The append calls add to the given string and return it, so "x" grows to "xp" and then "xpp";
  // get_identifier overwrites instead.
  EXPECT_EQ("xp", port.append_identifier(&text));
  EXPECT_EQ("xpp", port.append_unit_name(&text));
  EXPECT_EQ("p", identifier_of(port));
  EXPECT_INTERNAL_ERROR(port.get_identifier(nullptr), "name != 0");
  // A port's unit name is its own name, whereas a component instance answers with the name of its
  // component.
  EXPECT_EQ(port.schema_name(), port.get_unit_name());
  EXPECT_TRUE(group.can_have_vyr_type());
  EXPECT_INTERNAL_ERROR(group.copy_to_syn_ischema(nullptr, "x"), "dest != 0");
}

TEST(SchemaCopy, SynthesizedCopyIsPrimitive) {
  int deleted = 0;
  G from("bus", nullptr, G::GROUP_OF_PORTS, nullptr, new COUNTED_LOCATION(&deleted), nullptr);
  from.set_flag(S::MACROFUNCTION_TYPE | S::KEEP);
  from.set_member_id(7);
  G to;
  to.set_location(new COUNTED_LOCATION(&deleted));
  // The copy drops the destination's old location, which brings the count to 1, and leaves none in
  // its place. Sharing the source's location would give one object two owners.
  EXPECT_TRUE(from.copy_to_syn_ischema(&to, "bus~3"));
  EXPECT_EQ(1, deleted);
  EXPECT_EQ(nullptr, to.get_location());
  EXPECT_STREQ("bus~3", to.schema_name()->c_str());
  // MACROFUNCTION_TYPE gives way to PRIMITIVE_TYPE, while GROUP_TYPE and KEEP carry over.
  EXPECT_EQ(uint32_t(S::GROUP_TYPE | S::PRIMITIVE_TYPE | S::KEEP), to.get_flag());
  EXPECT_EQ(7, to.get_member_id());
  EXPECT_NE(nullptr, from.get_location());
}

TEST(GroupSchema, PathTextsByType) {
  struct CASE {
    G::TYPE type;
    const char* prefix;
    const char* identifier;
  } cases[] = {
      {G::GROUP_TYPE_UNKNOWN, ":", "q"}, {G::GROUP_OF_COMPONENTS, ":", "q"},
      {G::GROUP_OF_PORTS, "|", "q"},     {G::GROUP2_OF_COMPONENTS, ":", "q"},
      {G::GROUP2_OF_PORTS, "|", "q"},
  };
  for (const CASE& c : cases) {
    ID_GROUP g("q", c.type, 1);
    EXPECT_STREQ(c.prefix, g.path_prefix()) << c.type;
    EXPECT_STREQ("|", g.path_suffix());
    // Without a component the identifier stands alone.
    EXPECT_EQ(c.identifier, identifier_of(g));
    EXPECT_EQ(uint32_t(S::GROUP_TYPE), g.get_flag());
  }
  // The constructor accepts a value outside the enumeration; the error comes when a function has
  // to branch on the type.
  ID_GROUP bad("q", static_cast<G::TYPE>(7), 1);
  EXPECT_INTERNAL_ERROR(bad.path_prefix(), "Bad group type.");
  EXPECT_INTERNAL_ERROR(bad.path_suffix(), "Bad group type.");
  std::string text;
  EXPECT_INTERNAL_ERROR(bad.get_identifier(&text), "Bad group type.");
  EXPECT_INTERNAL_ERROR(bad.create_member(0, "q[0]"), "Bad group type.");
  // GROUP_TYPE_UNKNOWN has path texts but gives no kind of member to create, so it fails here
  // although path_prefix accepts it.
  G unknown("q", nullptr, G::GROUP_TYPE_UNKNOWN, nullptr, nullptr, nullptr);
  EXPECT_INTERNAL_ERROR(unknown.create_member(0, "q[0]"), "Bad group type.");
  G ports("q", nullptr, G::GROUP_OF_PORTS, nullptr, nullptr, nullptr);
  // The cast only supplies a non-null pointer. The type check must fail before anything reads
  // through it; null is accepted for a port group.
  EXPECT_INTERNAL_ERROR(ports.set_source_component(reinterpret_cast<VYR_SOURCE_COMPONENT*>(&ports)),
                        "m_type == GROUP_OF_COMPONENTS || m_type == GROUP2_OF_COMPONENTS");
  ports.set_source_component(nullptr);
  EXPECT_EQ(nullptr, ports.get_source_component());
}

TEST(GroupSchema, MemberListById) {
  ID_GROUP group("q", G::GROUP_OF_PORTS, 1);
  ID_GROUP a("a", G::GROUP_OF_PORTS, 2), b("b", G::GROUP_OF_PORTS, 3);
  EXPECT_FALSE(group.is_member(&a));
  EXPECT_FALSE(group.remove_member(&a));  // no list yet
  EXPECT_FALSE(group.is_member(nullptr));
  EXPECT_INTERNAL_ERROR(group.insert_member(nullptr), "member");
  EXPECT_INTERNAL_ERROR(group.remove_member(nullptr), "member");
  EXPECT_TRUE(group.insert_member(&a));
  EXPECT_TRUE(group.insert_member(&b));
  // The same id goes in a second time, so that one removal has to clear each entry of it and still
  // leave b.
  EXPECT_TRUE(group.insert_member(&a));
  EXPECT_TRUE(group.is_member(&a));
  EXPECT_TRUE(group.remove_member(&a));  // every entry of the id
  EXPECT_FALSE(group.is_member(&a));
  EXPECT_TRUE(group.is_member(&b));
  EXPECT_TRUE(group.remove_member(&b));
  // The result tells whether the group has a list, not whether the member was found: false before
  // the first insertion, true here although b has already gone.
  EXPECT_TRUE(group.remove_member(&b));  // the empty list is still a list
}
