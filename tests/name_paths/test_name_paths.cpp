// Paths of names in every print format and entity mode: full, to the tree root, short and
// relative to an ancestor, and the depth; an inner action-point root restarts the full path
// but not the one to the tree root.
#include <string>
#include <vector>

#include "paths_fixture.h"

namespace {

using NAME_PATHS = PATH_TEST;

struct MODE_SCOPE {
  explicit MODE_SCOPE(VYR_SHOW_ENTITY_NAME_MODE mode) { vyr_set_show_entity_mode(mode); }
  ~MODE_SCOPE() { vyr_set_show_entity_mode(VYR_SHOW_ENTITY_BY_DEFAULT); }
};

std::string short_of(const VYR_INSTANCE_NAME* name, uint32_t format) {
  std::string path = "stale";
  path.clear();
  return name->get_short_hpath(&path, VYR_HPATH_FORMAT_TYPE(format));
}

std::string below(const VYR_INSTANCE_NAME* name, const VYR_INSTANCE_NAME* ancestor, bool include,
                  uint32_t format) {
  std::string path = "stale";
  return name->get_hierarchy_path(ancestor, &path, include, VYR_HPATH_FORMAT_TYPE(format));
}

TEST_F(NAME_PATHS, FullPathsAndDepthsDoNotDependOnTheDisplay) {
  struct ROW {
    VYR_INSTANCE_NAME* name;
    const char* full;
    uint32_t depth;
  } rows[] = {{m_tree_root, "", 0},
              {m_ap, "|top", 0},
              {m_u1, "|top|ent:u1", 1},
              {m_c, "|top|ent:u1|c", 2},
              {m_p, "|top|ent:u1|p", 2}};
  for (VYR_SHOW_ENTITY_NAME_MODE mode :
       {VYR_SHOW_ENTITY_NAME, VYR_HIDE_ENTITY_NAME, VYR_SHOW_ENTITY_BY_DEFAULT}) {
    MODE_SCOPE scope(mode);
    for (const ROW& row : rows) {
      SCOPED_TRACE(row.full);
      std::string path = "stale";
      EXPECT_EQ(row.full, row.name->get_hierarchy_path(&path));
      EXPECT_EQ(row.full, row.name->get_hierarchy_path());
      EXPECT_EQ(row.full, row.name->get_hpath_to_root());
      EXPECT_EQ(row.depth, row.name->get_hierarchy_depth());
      EXPECT_EQ(m_tree_root, row.name->get_root_iname());
    }
  }
}

// Format 2 shows entities, 1 and 3 hide them, 0 (and any other value) follows the mode;
// only macrofunction instances have an entity to hide.
TEST_F(NAME_PATHS, ShortPathsInEveryFormatAndMode) {
  struct ROW {
    VYR_SHOW_ENTITY_NAME_MODE mode;
    uint32_t format;
    const char* u1;
    const char* c;
    const char* p;
  } rows[] = {
      {VYR_SHOW_ENTITY_BY_DEFAULT, 0, "ent:u1", "ent:u1|c", "ent:u1|p"},
      {VYR_SHOW_ENTITY_NAME, 0, "ent:u1", "ent:u1|c", "ent:u1|p"},
      {VYR_HIDE_ENTITY_NAME, 0, "u1", "u1|c", "u1|p"},
      {VYR_SHOW_ENTITY_NAME, 1, "u1", "u1|c", "u1|p"},
      {VYR_HIDE_ENTITY_NAME, 2, "ent:u1", "ent:u1|c", "ent:u1|p"},
      {VYR_SHOW_ENTITY_NAME, 3, "u1", "u1/c", "u1/p"},
      {VYR_HIDE_ENTITY_NAME, 7, "u1", "u1|c", "u1|p"},
      {VYR_SHOW_ENTITY_NAME, 7, "ent:u1", "ent:u1|c", "ent:u1|p"},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << row.mode << " format " << row.format);
    MODE_SCOPE scope(row.mode);
    EXPECT_EQ(row.u1, short_of(m_u1, row.format));
    EXPECT_EQ(row.c, short_of(m_c, row.format));
    EXPECT_EQ(row.p, short_of(m_p, row.format));
    EXPECT_EQ("", short_of(m_ap, row.format)) << "the top itself";
  }
  MODE_SCOPE scope(VYR_HIDE_ENTITY_NAME);
  EXPECT_EQ("u1|c", m_c->get_short_hpath()) << "the by-value form is format 0";
  vyr_show_entity_default_flag = false;
  vyr_set_show_entity_mode(VYR_SHOW_ENTITY_BY_DEFAULT);
  EXPECT_EQ("u1|c", m_c->get_short_hpath()) << "mode 2 follows the default flag";
  vyr_show_entity_default_flag = true;
  EXPECT_EQ("ent:u1|c", m_c->get_short_hpath());
}

// Including the action-point root prints it (with its separator) only when entities are
// shown; below the tree root a path restarts at the action-point root.
TEST_F(NAME_PATHS, RelativePathsIncludeTheAncestorByTheDisplay) {
  struct ROW {
    const VYR_INSTANCE_NAME* ancestor;
    bool include;
    uint32_t format;
    const char* c;
  } rows[] = {
      {m_ap, true, 2, "|top|ent:u1|c"},
      {m_ap, true, 1, "u1|c"},
      {m_ap, false, 2, "ent:u1|c"},
      {m_ap, true, 3, "u1/c"},
      {m_u1, false, 2, "c"},
      {m_u1, true, 2, "ent:u1|c"},
      // Hidden, a unit name stands for the included instance: its component's name.
      {m_u1, true, 1, "ent|c"},
      {m_c, false, 2, ""},
      {m_c, true, 1, "and2"},
      {nullptr, false, 2, "|top|ent:u1|c"},
      {m_p, false, 2, "|top|ent:u1|c"},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(testing::Message() << (row.ancestor ? row.ancestor->get_hierarchy_path() : "-")
                                    << " " << row.include << " " << row.format);
    EXPECT_EQ(row.c, below(m_c, row.ancestor, row.include, row.format));
  }
  EXPECT_EQ("|top|ent:u1|c", m_c->get_hierarchy_path(m_ap, true)) << "format 0";
  std::string dirty = "x";
  EXPECT_INTERNAL_ERROR(m_c->get_hierarchy_path_recurse(m_ap, &dirty, false, true, '|'),
                        "hpath->empty()");
}

// A second action-point root below u1: the full path and the short path restart there,
// the path to the tree root runs through.
TEST_F(NAME_PATHS, AnInnerActionPointRootRestartsThePathButNotTheOneToTheRoot) {
  VYR_SOURCE_COMPONENT* sub = component("sub");
  VYR_INSTANCE_SCHEMA* schema = m_service->create_group_instance_schema("", 0, sub, nullptr);
  VYR_INSTANCE_NAME* inner =
      make(INAME_AP_INST, m_u1, schema, VYR_INSTANCE_NAME_FLAG::ACTION_POINT_ROOT);
  ASSERT_NE(nullptr, inner);
  VYR_INSTANCE_NAME* x = child(inner, "x");
  EXPECT_EQ("|sub|ent:x", x->get_hierarchy_path());
  EXPECT_EQ("|top|ent:u1|sub|ent:x", x->get_hpath_to_root());
  EXPECT_EQ("ent:x", x->get_short_hpath());
  EXPECT_EQ(1u, x->get_hierarchy_depth());
  EXPECT_EQ(0u, inner->get_hierarchy_depth());
  EXPECT_EQ(m_tree_root, x->get_root_iname());
  EXPECT_EQ("|sub|ent:x", below(x, m_ap, true, 2)) << "a relative path restarts too";
}

TEST_F(NAME_PATHS, ASynthesizedChildPrintsItsOriginalsPathAndSuffix) {
  VYR_INSTANCE_NAME* syn = VYR_SYN_INSTANCE_NAME::create_synthesized_name(m_c, "s", false, true);
  ASSERT_NE(nullptr, syn);
  EXPECT_EQ("|top|ent:u1|c~s", syn->get_hierarchy_path());
  EXPECT_EQ("ent:u1|c~s", syn->get_short_hpath());
  EXPECT_EQ("u1|c~s", short_of(syn, 1));
  EXPECT_EQ(2u, syn->get_hierarchy_depth());
}

TEST_F(NAME_PATHS, IdentifiersOfTheSchema) {
  std::string text = "x";
  EXPECT_EQ("u1", m_u1->get_unit_name_str(&text));
  EXPECT_EQ("x:ent:u1", (text = "x:", m_u1->append_identifier(&text)));
  text = "";
  EXPECT_EQ("ent", m_u1->append_unit_name(&text));
  EXPECT_STREQ("u1", m_u1->get_unit_name()->c_str());
  EXPECT_EQ("", m_ap->get_unit_name_str(&text)) << "the rooted-at schema has no own text";
  EXPECT_INTERNAL_ERROR(m_u1->get_unit_name_str(nullptr), "buf != 0");
  EXPECT_TRUE(m_tree_root->is_invisible());
  EXPECT_FALSE(m_ap->is_invisible());
  EXPECT_FALSE(m_p->is_invisible());
}

// An external synonym recorded for the parent's id stands for the parent.
TEST_F(NAME_PATHS, TheLinkedParentIsTheParentsExternalSynonym) {
  EXPECT_EQ(m_u1, m_c->get_linked_parent());
  EXPECT_EQ(nullptr, m_ap->get_linked_parent()) << "an action-point root answers no parent";
  EXPECT_EQ(nullptr, m_tree_root->get_linked_parent());
  ASSERT_TRUE(
      m_service->set_external_synonym(m_service, m_p->get_name_id(), m_u1->get_name_id(), 2));
  EXPECT_EQ(m_p, m_c->get_linked_parent());
  EXPECT_EQ(m_ap, m_u1->get_linked_parent());
  m_service->remove_external_synonym(m_u1->get_name_id(), 2);
  EXPECT_EQ(m_u1, m_c->get_linked_parent());
}

// The full path orders names; equality is the same schema below the same parent.
TEST_F(NAME_PATHS, ComparisonByFullPathAndEqualityBySchemaAndParent) {
  EXPECT_EQ(0, m_c->compare(*m_c));
  EXPECT_LT(m_u1->compare(*m_c), 0);
  EXPECT_GT(m_p->compare(*m_c), 0);
  EXPECT_TRUE(*m_c < *m_p);
  EXPECT_TRUE(*m_p > *m_c);
  EXPECT_FALSE(*m_c < *m_c);
  EXPECT_TRUE(*m_c == *m_c);
  EXPECT_TRUE(*m_c != *m_p);
  // A name of c's schema below another parent is not equal, one below u1 is.
  VYR_INSTANCE_NAME* elsewhere = make(INAME_NORMAL, m_ap, m_c->get_schema());
  ASSERT_NE(nullptr, elsewhere);
  EXPECT_TRUE(*m_c != *elsewhere);
  elsewhere->set_m_parent(m_u1);
  EXPECT_TRUE(*m_c == *elsewhere);
  EXPECT_EQ(0, m_c->compare(*elsewhere));
}

}  // namespace
