// Creating names from hierarchy paths: the path cache and its key, the text after a
// synthesized mark, one level of every form, bus elements and slices, the messages, paths
// of several levels with and without the cache, and the name service's entries.
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "names_fixture.h"
#include "pyr_notes/pyr_msgs.h"
#include "vyr_hpath_sys.h"
#include "vyr_src_comp_sys.h"

namespace {

typedef VYR_INSTANCE_NAME_FLAG FLAG;

// The two create overloads split the work: the bool one hands back success, result and list
// separately, so it suits refusals, slices and cached runs, while the pointer one expects success
// and suits plain setup. Both go through the same argument block.
class NAME_CREATE : public NAME_TEST {
 protected:
  // create_name on an argument block below the root; the result is also returned.
  bool create(const std::string& path, VYR_INSTANCE_NAME* root, VYR_INSTANCE_NAME** result,
              VYR_INAME_VEC* created = nullptr, uint32_t flags = 0, bool search_first = false,
              VYR_HASH_MAP_OF_INAME* cache = nullptr) {
    // The block stores the address of the path, not a copy, so the string has to stay alive until
    // create_name returns. The reference parameter guarantees that here, even for a temporary.
    VYR_CREATE_NAME_INFO info;
    // The null first argument makes init take the component collection from the root. The 0 is the
    // value stored in m_value.
    info.init(nullptr, root, &path, FLAG(flags), 0, search_first);
    // The cache is set after init because init has no parameter for it and leaves m_cache null,
    // which means a run without a cache.
    info.m_cache = cache;
    return VYR_INSTANCE_NAME::create_name(&info, result, created);
  }
  VYR_INSTANCE_NAME* create(const std::string& path, VYR_INSTANCE_NAME* root, uint32_t flags = 0) {
    VYR_INSTANCE_NAME* result = nullptr;
    // This check doesn't stop the test, so a failed creation comes back as null, and callers that
    // dereference the result assert it first. No list is passed either, so a slice of several
    // members can't be made through this overload.
    EXPECT_TRUE(create(path, root, &result, nullptr, flags)) << path;
    return result;
  }

  // A tree root without children whose identifier is empty, as an instance's root.
  VYR_INSTANCE_NAME* empty_root() {
    // The component with the empty name serves as the root's component. Together with the empty
    // identifier it makes the first path level count as a top-level entity, so "a" prints as
    // "(a)": no instance part, component a.
    VYR_SOURCE_COMPONENT* undefined = m_inst->get_source_components()->find("");
    VYR_INSTANCE_SCHEMA* schema =
        m_service->create_component_instance_schema("", undefined, nullptr, nullptr);
    return make(INAME_NORMAL, nullptr, schema);
  }

  // Runs the check on a fresh empty tree without a path cache, then on one with a cache.
  void on_empty_trees(
      const std::function<void(VYR_INSTANCE_NAME* root, VYR_HASH_MAP_OF_INAME* cache)>& check) {
    for (bool cached : {false, true}) {
      SCOPED_TRACE(cached ? "cached" : "searched");
      // Declared inside the loop because entries point to names of one particular tree; an entry
      // carried over to the next root would give a name from the wrong tree.
      VYR_HASH_MAP_OF_INAME cache;
      // A fatal assertion inside the check leaves just the callback, so the cached pass still runs
      // after a failed searched pass.
      check(empty_root(), cached ? &cache : nullptr);
    }
  }

  // A one-dimensional group read from the source, with a location.
  VYR_INSTANCE_NAME* source_group(const std::string& identifier) {
    VYR_GROUP_INSTANCE_SCHEMA* schema = group_schema(identifier, 1);
    schema->set_location(new MSG_LOCATION_SCHEMA(MSG_LOCATION_SCHEMA::TYPE_FILE, "top.v", 7, ""));
    // The FROM_SOURCE flag separates this group from one made on demand: adding an element leaves
    // its type at GROUP_OF_COMPONENTS, whereas a bus created from a path gets
    // GROUP2_OF_COMPONENTS.
    return make(INAME_GROUP, m_top, schema, FLAG::FROM_SOURCE);
  }

  // A missing schema, a missing component and a component with an empty name all give "", so an
  // expected "" doesn't tell them apart.
  static std::string component_of(const VYR_INSTANCE_NAME* name) {
    const VYR_INSTANCE_SCHEMA* schema = name->get_schema();
    const VYR_SOURCE_COMPONENT* comp = schema ? schema->get_source_component() : nullptr;
    std::string text;
    if (comp) comp->get_component_name_str(&text);
    return text;
  }

  // The tree below a name: each child as key(component) with its children in braces.
  static std::string tree(const VYR_INSTANCE_NAME* name) {
    // The text is built depth first in the order of the child map, so "e:u|f:v" gives
    // "u(e){v(f)}". It covers keys and components but not flags or name types; two trees with
    // equal text can still differ in those.
    std::string text;
    const VYR_MAP_OF_INSTANCE_NAME* map = name->get_m_children();
    if (!map) return text;
    for (VYR_CONST_NAME_ITERATOR it = map->begin(); it != map->end(); ++it) {
      if (!text.empty()) text += ' ';
      text += key(*it) + "(" + component_of(*it) + ")";
      std::string below = tree(*it);
      if (!below.empty()) text += "{" + below + "}";
    }
    return text;
  }

  // The order of the vector is kept, which lets the slice tests tell an ascending range from a
  // descending one.
  static std::vector<std::string> keys(const VYR_INAME_VEC& names) {
    std::vector<std::string> out;
    for (const VYR_INSTANCE_NAME* name : names) out.push_back(key(name));
    return out;
  }
};

// ---------------------------------------------------------------------------------------
// Path cache

TEST(PathCacheKey, LevelsLoseTheirEntityParts) {
  struct ROW {
    const char* path;
    const char* key;
  };
  // In each level the text up to a ':' is dropped, unless that ':' stands in brackets or in an
  // escaped level. In "f(x):y|{a:b}:c" the first ':' follows a closed bracket and counts, the one
  // inside the braces doesn't, and the one after them does, which leaves "y|c".
  const ROW rows[] = {
      {"top:u1|sub:u2", "u1|u2"},
      {"u1|u2", "u1|u2"},
      {"|top:u1", "|u1"},
      {"\\esc:aped|e:x", "\\esc:aped|x"},  // an escaped level keeps its ':'
      {"bus[1:0]", "bus[1:0]"},            // ':' inside brackets
      {"f(x):y|{a:b}:c", "y|c"},           // the bracket flag is cleared again
      {"e:(a:b)", "(a:b)"},
      {"e:", ""},
      {"a||e:b", "a||b"},
      {"", ""},
  };
  // The string starts with old text and is reused for all rows, so a copy that appended to it or
  // left it untouched would show up, above all in the rows that expect an empty key.
  std::string key = "stale";
  for (const ROW& row : rows) {
    VYR_HASH_MAP_OF_INAME::filter_entity_hpath_copy(row.path, &key);
    EXPECT_EQ(row.key, key) << row.path;
  }
}

TEST(PathCache, InsertKeepsSetReplacesAndCopiesStandApart) {
  // These addresses belong to no object. The cache may store and compare such pointers but must
  // not read through them.
  VYR_INSTANCE_NAME* a = reinterpret_cast<VYR_INSTANCE_NAME*>(0x10);
  VYR_INSTANCE_NAME* b = reinterpret_cast<VYR_INSTANCE_NAME*>(0x20);
  VYR_HASH_MAP_OF_INAME cache;
  EXPECT_TRUE(cache.find("u1") == cache.end());
  std::pair<VYR_HASH_MAP_OF_INAME::iterator, bool> first = cache.insert("top:u1", a);
  EXPECT_TRUE(first.second);
  EXPECT_EQ("u1", first.first->m_key);
  // "other:u1" reduces to the same key "u1" as "top:u1", so this counts as a duplicate: the flag
  // is false and the iterator leads to the older entry.
  std::pair<VYR_HASH_MAP_OF_INAME::iterator, bool> again = cache.insert({"other:u1", b});
  EXPECT_FALSE(again.second);
  EXPECT_EQ(a, again.first->m_value) << "insert keeps the entry";
  EXPECT_EQ(a, cache.find("x:u1")->m_value) << "found by any entity";

  // The copy is taken before set changes the original. Finding the old value in it afterwards
  // shows that the two maps share no entries.
  VYR_HASH_MAP_OF_INAME copy(cache);
  cache.set("u1", b);
  EXPECT_EQ(b, cache.find("u1")->m_value) << "set replaces";
  EXPECT_EQ(a, copy.find("u1")->m_value);
  VYR_HASH_MAP_OF_INAME assigned;
  // An entry is put in first so that the assignment has something to discard; merging the two maps
  // would leave "v" behind.
  assigned.insert("v", b);
  assigned = copy;
  EXPECT_TRUE(assigned.find("v") == assigned.end());
  EXPECT_EQ(a, assigned.find("u1")->m_value);

  // Many keys: iteration sees each once, also after the table grew.
  for (int i = 0; i < 500; ++i) cache.insert("e:n" + std::to_string(i) + "|m", a);
  // The expected 501 is the 500 new keys plus "u1", which set replaced rather than added. The keys
  // are stored without their entity, so "e:n499|m" becomes "n499|m" and is found through
  // "n499|x:m".
  size_t seen = 0;
  for (VYR_HASH_MAP_OF_INAME::iterator it = cache.begin(); it != cache.end(); ++it) ++seen;
  EXPECT_EQ(501u, seen);
  EXPECT_EQ(a, cache.find("n499|x:m")->m_value);
}

// ---------------------------------------------------------------------------------------
// The text after a synthesized mark

TEST(SynthesizedText, IdAndNameText) {
  struct ROW {
    const char* text;
    int id;
    const char* name;
  };
  // The name is the text before the last '_', or the whole text without one. The id is that name
  // as a number, given only if the text also holds a '.' and the name is all digits within int;
  // otherwise it is -1. So "a_b_4.q" is cut to "a_b", which is no number, while "12_x.y" gives 12.
  const ROW rows[] = {
      {"12", -1, "12"},  // no '.'
      {"12_x.y", 12, "12"},
      {"12.3", -1, "12.3"},  // no '_': the whole text, not all digits
      {"reg_3", -1, "reg"},
      {"a_b_4.q", -1, "a_b"},
      {"_4.q", -1, ""},
      {"2147483647_a.b", 2147483647, "2147483647"},
      {"2147483648_a.b", -1, "2147483648"},  // beyond the int range
      {"99999999999999999999_a.b", -1, "99999999999999999999"},
      {"", -1, ""},
  };
  for (const ROW& row : rows) {
    VYR_SYN_COMP_PARSER parser(row.text);
    EXPECT_EQ(row.id, parser.get_synthesized_id()) << row.text;
    EXPECT_EQ(row.name, parser.get_synthesized_name()) << row.text;
  }
}

// ---------------------------------------------------------------------------------------
// One level

TEST_F(NAME_CREATE, ArgumentBlockTakesTheRootsCollection) {
  VYR_CREATE_NAME_INFO info;
  EXPECT_EQ(nullptr, info.m_root);
  EXPECT_EQ(nullptr, info.m_col);
  std::string path = "a";
  info.init(nullptr, m_top, &path, FLAG(FLAG::USER_ENTERED), 7, true);
  EXPECT_EQ(m_inst->get_source_components(), info.m_col);
  // The pointers are compared, not the texts: the block refers to the caller's string, which
  // therefore has to outlive it.
  EXPECT_EQ(&path, info.m_hpath);
  EXPECT_EQ(FLAG::USER_ENTERED, info.m_flags.m_flag);
  EXPECT_EQ(7u, info.m_value);
  EXPECT_TRUE(info.m_search_first);
  EXPECT_EQ(nullptr, info.m_cache);
}

TEST_F(NAME_CREATE, OneLevelOfEachForm) {
  struct ROW {
    const char* level;
    bool under_empty_root;
    uint32_t flags;
    const char* key;        // the schema's own identifier
    const char* component;  // its component's name
    uint32_t flag_word;
  };
  // The expected word of the ".p" row, 0x881, has none of these bits, so the row shows that a port
  // drops them from the request.
  const uint32_t kPins = 0x47c;
  // A request without flags ends up with 0x880 in these rows, while "and:g" and "sub:q" keep
  // exactly the flags asked for. The text before ':' names the component and the rest becomes the
  // identifier.
  const ROW rows[] = {
      {"ent:inst", false, 0, "inst", "ent", 0x880},
      {"x*", false, 0, "x*", "", 0x880},                            // one wildcard name
      {"bus[1][2][3]", false, 0, "bus[1][2][3]", "", 0x880},        // three indices: plain
      {"bus[2147483648]", false, 0, "bus[2147483648]", "", 0x880},  // index beyond int
      {".p", false, kPins | FLAG::USER_ENTERED, ".p", "", 0x881},   // a port is combinational
      {"top", true, 0, "", "top", 0x880},  // a top-level entity below an empty identifier
      {"and:g", false, FLAG::GROUP | FLAG::REG, "g", "and", FLAG::GROUP | FLAG::REG},
      {"sub:q", false, FLAG::USER_ENTERED, "q", "sub", FLAG::USER_ENTERED},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.level);
    // Most rows share m_top and don't search first, so their identifiers must differ: a repeated
    // one would raise the internal error for duplicate names. Keep this in mind when adding a row.
    VYR_INSTANCE_NAME* parent = row.under_empty_root ? empty_root() : m_top;
    VYR_INSTANCE_NAME* name = create(row.level, parent, row.flags);
    ASSERT_NE(nullptr, name);
    EXPECT_EQ(parent, name->get_m_parent());
    EXPECT_EQ(row.key, key(name));
    EXPECT_EQ(row.component, component_of(name));
    EXPECT_EQ(row.flag_word, flags_of(name));
  }
  // The components come into the collection as a side effect of creating the names, so these
  // checks have to follow the loop. An entity that is not a primitive is entered as a
  // macrofunction.
  VYR_SOURCE_COMPONENT_COL* comps = m_inst->get_source_components();
  EXPECT_TRUE(comps->find("ent")->is_macrofunction());
  EXPECT_TRUE(comps->find("top")->is_macrofunction());
  EXPECT_TRUE(comps->find("and")->is_primitive()) << "the primitive table knows it";
  // Entered by the user: a group schema of the second kind.
  const VYR_INSTANCE_SCHEMA* entered = m_top->find_in_children(std::string_view("q"))->get_schema();
  ASSERT_NE(nullptr, entered->dynamic_cast_to_VYR_GROUP_INSTANCE_SCHEMA());
  EXPECT_EQ(VYR_GROUP_INSTANCE_SCHEMA::GROUP2_OF_COMPONENTS,
            entered->dynamic_cast_to_VYR_GROUP_INSTANCE_SCHEMA()->get_type());
}

TEST_F(NAME_CREATE, SearchFirstReusesAndADuplicateIsAnInternalError) {
  VYR_INSTANCE_NAME* first = create("ent:inst", m_top);
  VYR_INSTANCE_NAME* again = nullptr;
  // The last argument asks for a search first, which turns the second request into a lookup. The
  // call below leaves it false and so runs into the existing child.
  EXPECT_TRUE(create("ent:inst", m_top, &again, nullptr, 0, true));
  EXPECT_EQ(first, again);
  // The message gives the parent's short path and the identifier alone; the entity "ent" isn't
  // part of it.
  EXPECT_INTERNAL_ERROR(create("ent:inst", m_top, &again), "Attempted to created duplicate name " +
                                                               m_top->get_short_hpath() + "|inst");
}

// ---------------------------------------------------------------------------------------
// Buses

TEST_F(NAME_CREATE, ElementOfAOneDimensionalGroup) {
  VYR_INSTANCE_NAME* bus = source_group("bus");
  VYR_INSTANCE_NAME* member = nullptr;
  // The group already exists but has no such element, so the search misses and the new name is
  // attached to the existing group instead of a second "bus".
  ASSERT_TRUE(create("bus[2]", m_top, &member, nullptr, 0, true));
  ASSERT_NE(nullptr, member);
  EXPECT_EQ(bus, member->get_m_group());
  EXPECT_EQ(0x880u, flags_of(member)) << "combinational, not a group";
  EXPECT_TRUE(bus->check_flag(FLAG::GROUP));
  EXPECT_EQ(VYR_GROUP_INSTANCE_SCHEMA::GROUP_OF_COMPONENTS,
            bus->get_schema()->dynamic_cast_to_VYR_GROUP_INSTANCE_SCHEMA()->get_type())
      << "a group from the source keeps its type";
  // Members are reached by their index, not by position: this is the group's single created
  // member, yet it is found under 2.
  EXPECT_EQ(bus->get_member(2), member);
}

TEST_F(NAME_CREATE, ElementOfANewBusMakesItsGroup) {
  VYR_INSTANCE_NAME* member = create("bus[1][0]", m_top);
  ASSERT_NE(nullptr, member);
  VYR_INSTANCE_NAME* bus = m_top->find_in_children(std::string_view("bus"));
  ASSERT_NE(nullptr, bus);
  const VYR_GROUP_INSTANCE_SCHEMA* schema =
      bus->get_schema()->dynamic_cast_to_VYR_GROUP_INSTANCE_SCHEMA();
  ASSERT_NE(nullptr, schema);
  EXPECT_EQ(VYR_GROUP_INSTANCE_SCHEMA::GROUP2_OF_COMPONENTS, schema->get_type());
  EXPECT_TRUE(bus->check_flag(FLAG::GROUP));
  // Each index is one step down, outermost first: member 1 of the bus is itself a group, and its
  // member 0 is the new name. With three indices no group is made and the text stays a plain name.
  EXPECT_EQ(bus->get_member(1)->get_member(0), member);
}

TEST_F(NAME_CREATE, TooManyIndicesWarnAtTheGroupsLocation) {
  source_group("bus");
  MSG_POST_CAPTURE capture;
  // The result starts out non-null so that the null check below proves that a refused call clears
  // it.
  VYR_INSTANCE_NAME* result = m_top;
  EXPECT_FALSE(create("bus[1][2]", m_top, &result, nullptr, 0, true));
  EXPECT_EQ(nullptr, result);
  ASSERT_EQ(1u, capture.posted().size());
  const MSG_POSTED& posted = capture.posted()[0];
  EXPECT_EQ(136023, posted.id);
  EXPECT_EQ(MSG_POST_TYPE_WARNING, posted.post_type);
  EXPECT_EQ("Incompatible bus dimensions on node name \"bus[1][2]\", expecting <= 1 dimension(s) ",
            posted.text);
  // The message is located at the group, whose single dimension is the limit, since no name was
  // made for the refused text.
  EXPECT_EQ(std::vector<std::string>{"bus"}, posted.locations);
}

TEST_F(NAME_CREATE, SlicesListTheirMembersInOrder) {
  struct ROW {
    const char* level;
    std::vector<std::string> members;
  };
  const ROW rows[] = {
      {"bus[1..3]", {"bus[1]", "bus[2]", "bus[3]"}},
      {"bus[3..1]", {"bus[3]", "bus[2]", "bus[1]"}},
      {"bus[2..2]", {"bus[2]"}},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.level);
    // A new capture per row keeps the line count exact: one line for the slice and one for each
    // member.
    VYR_DEBUG_CAPTURE debug;
    VYR_INAME_VEC created;
    VYR_INSTANCE_NAME* result = m_top;
    // All rows work on the same bus, so the second and third list members that the first row made.
    // The list therefore holds reused names as well as new ones, in the order of the range, and
    // the single result is null.
    ASSERT_TRUE(create(row.level, m_top, &result, &created, 0, true));
    EXPECT_EQ(nullptr, result);
    EXPECT_EQ(row.members, keys(created));
    VYR_INSTANCE_NAME* bus = m_top->find_in_children(std::string_view("bus"));
    ASSERT_NE(nullptr, bus);
    for (VYR_INSTANCE_NAME* member : created) EXPECT_EQ(bus, member->get_m_group());
    ASSERT_EQ(1 + row.members.size(), debug.lines().size());
    EXPECT_EQ(std::string("Found slice name string: ") + row.level, debug.lines()[0]);
    // Dropping the first four characters, "bus[", leaves the index with its closing bracket:
    // "bus[1]" becomes "1]", and the expected text ends in "bus[1]".
    EXPECT_EQ("Expanding  " + bus->get_short_hpath() + "[" + row.members[0].substr(4),
              debug.lines()[1]);
  }
  VYR_INSTANCE_NAME* result = m_top;
  EXPECT_FALSE(create("bus[1..3]", m_top, &result)) << "several names need a list";
  EXPECT_EQ(nullptr, result);
}

TEST_F(NAME_CREATE, ASliceWithoutNumbersStandsForItsBase) {
  // A bound has to be a number within int on both sides; 2147483648 is one too large, and it is
  // tried as the upper and as the lower bound.
  const char* const levels[] = {"bus[i..j]", "bus[0..2147483648]", "bus[2147483648..0]"};
  int row = 0;
  for (const char* level : levels) {
    SCOPED_TRACE(level);
    // A parent of its own for each row ensures that the base doesn't exist yet at the first call.
    VYR_INSTANCE_NAME* parent = child(m_top, "p" + std::to_string(row++));
    VYR_INAME_VEC created;
    VYR_INSTANCE_NAME* made = nullptr;
    ASSERT_TRUE(create(level, parent, &made, &created));
    ASSERT_NE(nullptr, made);
    EXPECT_EQ("bus", key(made)) << "a plain name of the base";
    EXPECT_TRUE(created.empty());
    VYR_INSTANCE_NAME* found = nullptr;
    // No search is requested here, yet the existing base is returned instead of the duplicate
    // error that a plain name would raise. The list stays empty because the base is the single
    // result.
    ASSERT_TRUE(create(level, parent, &found, &created));
    EXPECT_EQ(made, found) << "the existing base child";
    EXPECT_EQ(std::vector<std::string>{"bus"}, children_of(parent));
  }
}

// ---------------------------------------------------------------------------------------
// Paths of several levels

TEST_F(NAME_CREATE, PathsOnAnEmptyTree) {
  struct ROW {
    const char* path;
    const char* tree;
    const char* result;
  };
  // Below the empty root, a first level without ':' names the component and leaves the key empty,
  // hence "(a)". "e:u" has both parts and prints as "u(e)". After a '*' the bars no longer split,
  // so "a|b*|c" has two levels and its second key is "b*|c".
  const ROW rows[] = {
      // The first level is a top-level entity: no instance part.
      {"a|b|", "(a){b()}", "b"},  // a trailing bar is ignored
      {"|x|y", "(x){y()}", "y"},
      {"a||b", "(a){b()}", "b"},  // the empty level is skipped
      {"x*", "(x*)", ""},
      {"a|b*|c", "(a){b*|c()}", "b*|c"},  // the wildcard level runs to the end
      {"e:u|f:v", "u(e){v(f)}", "v"},
  };
  for (bool cached : {false, true}) {
    for (const ROW& row : rows) {
      SCOPED_TRACE(std::string(row.path) + (cached ? " cached" : ""));
      VYR_HASH_MAP_OF_INAME cache;
      VYR_INSTANCE_NAME* root = empty_root();
      VYR_INSTANCE_NAME* result = nullptr;
      ASSERT_TRUE(create(row.path, root, &result, nullptr, 0, false, cached ? &cache : nullptr));
      EXPECT_EQ(row.tree, tree(root));
      ASSERT_NE(nullptr, result);
      EXPECT_EQ(row.result, key(result));
      // The lookup by text is checked for searched runs without an empty level. It has to accept
      // the leading bar of "|x|y" and the trailing one of "a|b|" just as creation does.
      if (!cached && std::string(row.path).find("||") == std::string::npos) {
        EXPECT_EQ(result, root->find_in_descendants(row.path, true))
            << "the new name is found by its own text";
      }
    }
  }
}

TEST_F(NAME_CREATE, AnEmptyLevelBelowAnExistingNameIsSkipped) {
  on_empty_trees([&](VYR_INSTANCE_NAME* root, VYR_HASH_MAP_OF_INAME* map) {
    VYR_INSTANCE_NAME* a = nullptr;
    ASSERT_TRUE(create("a", root, &a, nullptr, 0, false, map));
    VYR_INSTANCE_NAME* b = nullptr;
    // The level "a" exists by now and is reused although no search is requested; the duplicate
    // error concerns the deepest level. The empty level adds no name between a and b.
    ASSERT_TRUE(create("a||b", root, &b, nullptr, 0, false, map));
    EXPECT_EQ(a, b->get_m_parent());
    EXPECT_EQ("(a){b()}", tree(root));
  });
}

TEST_F(NAME_CREATE, AMarkAboveTheDeepestLevelIsRefused) {
  VYR_INSTANCE_NAME* root = empty_root();
  MSG_POST_CAPTURE capture;
  VYR_INSTANCE_NAME* result = root;
  VYR_INAME_VEC created;
  EXPECT_FALSE(create("a~1|b", root, &result, &created));
  EXPECT_EQ(nullptr, result);
  EXPECT_TRUE(created.empty());
  ASSERT_EQ(1u, capture.posted().size());
  EXPECT_EQ(136022, capture.posted()[0].id);
  EXPECT_EQ(MSG_POST_TYPE_ERROR, capture.posted()[0].post_type);
  EXPECT_EQ("Ignored assignment which contains a Tessary node name \"a~1|b\" ",
            capture.posted()[0].text);
  // Not even the base "a" may be left behind: the path is refused as a whole before anything is
  // inserted.
  EXPECT_EQ("", tree(root));
}

// A synthesized name cannot be a parent: a level below an existing one is refused the same
// way, never inserted.
TEST_F(NAME_CREATE, ALevelBelowAnExistingSynthesizedNameIsRefused) {
  for (bool cached : {false, true}) {
    SCOPED_TRACE(cached ? "cached" : "searched");
    VYR_HASH_MAP_OF_INAME cache;
    VYR_HASH_MAP_OF_INAME* map = cached ? &cache : nullptr;
    // Both passes hang their root below the same m_top, so the two roots need different
    // identifiers.
    VYR_INSTANCE_NAME* root = child(m_top, cached ? "sc" : "ss");
    std::string top;
    root->get_identifier(&top);
    VYR_INSTANCE_NAME* syn = nullptr;
    // The path starts with the root's own identifier, which stands for the root itself, so the
    // synthesized name lands directly below it.
    ASSERT_TRUE(create(top + "|a~1", root, &syn, nullptr, 0, false, map));
    ASSERT_NE(nullptr, syn);
    ASSERT_EQ(INAME_SYNTHESIZED, syn->get_iname_type());
    ASSERT_EQ(syn, root->find_in_descendants("a~1", false));
    // The snapshot is taken after the setup, and the capture starts here too, so the checks below
    // see just the effect of the refused call.
    std::string before = tree(root);
    MSG_POST_CAPTURE capture;
    VYR_INSTANCE_NAME* result = root;
    VYR_INAME_VEC created;
    // In the cached pass the parent level may be answered by the cache, so the refusal must not
    // depend on the route by which the synthesized name is found.
    EXPECT_FALSE(create(top + "|a~1|b", root, &result, &created, 0, false, map));
    EXPECT_EQ(nullptr, result);
    ASSERT_EQ(1u, capture.posted().size());
    EXPECT_EQ(136022, capture.posted()[0].id);
    EXPECT_EQ(before, tree(root));
  }
}

TEST_F(NAME_CREATE, TheFirstLevelMayNameTheRoot) {
  for (bool cached : {false, true}) {
    SCOPED_TRACE(cached ? "cached" : "searched");
    VYR_HASH_MAP_OF_INAME cache;
    VYR_INSTANCE_NAME* root = child(m_top, cached ? "rc" : "rs");
    std::string identifier;
    root->get_identifier(&identifier);
    VYR_INSTANCE_NAME* x = nullptr;
    // The first level matches the root's identifier and is used up by it; treated as a child, it
    // would put a second name of that text between the root and x.
    ASSERT_TRUE(create(identifier + "|x", root, &x, nullptr, 0, false, cached ? &cache : nullptr));
    ASSERT_NE(nullptr, x);
    EXPECT_EQ(root, x->get_m_parent());
    VYR_INSTANCE_NAME* y = nullptr;
    // The second path has to get past the root level and then find x, through the tree or through
    // the entry left by the first call.
    ASSERT_TRUE(
        create(identifier + "|x|y", root, &y, nullptr, 0, false, cached ? &cache : nullptr));
    EXPECT_EQ(x, y->get_m_parent());
  }
}

// Path sets built with and without the cache give the same trees.
TEST_F(NAME_CREATE, RandomPathSetsGiveTheSameTreeWithAndWithoutTheCache) {
  // A fixed seed gives the same paths on each run, so a failing path can be reproduced.
  std::mt19937 random(17);
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::string> paths;
    for (int i = 0; i < 150; ++i) {
      std::string path;
      int depth = 1 + int(random() % 4);
      for (int d = 0; d < depth; ++d) {
        if (d) path += '|';
        // Three letters and at most four levels make the paths overlap heavily, so reused levels
        // and whole repeated paths are covered too.
        std::string level(1, char('a' + random() % 3));
        switch (random() % 6) {
          case 0:
            path += "e" + level + ":" + level;  // one entity per level text
            break;
          // The "d" prefix keeps bus bases such as "da" apart from the plain level "a", so one
          // text isn't wanted both as a group and as a plain name.
          case 1: path += "d" + level + "[" + std::to_string(random() % 2) + "]"; break;
          default: path += level;
        }
      }
      paths.push_back(path);
    }
    VYR_INSTANCE_NAME* searched = empty_root();
    VYR_INSTANCE_NAME* cached = empty_root();
    // The simple form makes the first missing level from its own lookup's miss.
    VYR_INSTANCE_NAME* simple = empty_root();
    VYR_SOURCE_COMPONENT_COL* col = m_inst->get_source_components();
    // The cache lives for the whole round and serves just the cached tree, so later paths meet
    // entries made by earlier ones. It must not be passed along with another root.
    VYR_HASH_MAP_OF_INAME cache;
    for (const std::string& path : paths) {
      VYR_INSTANCE_NAME* a = nullptr;
      VYR_INSTANCE_NAME* b = nullptr;
      // Searching first is needed because the random set repeats paths, and a second creation
      // would be a duplicate.
      ASSERT_TRUE(create(path, searched, &a, nullptr, 0, true)) << path;
      ASSERT_TRUE(create(path, cached, &b, nullptr, 0, true, &cache)) << path;
      VYR_INSTANCE_NAME* c = VYR_INSTANCE_NAME::create_name(simple, path, 0, 0, col, true);
      ASSERT_NE(nullptr, a);
      ASSERT_NE(nullptr, b);
      ASSERT_NE(nullptr, c) << path;
      // The names belong to three separate trees, so their short paths are compared rather than
      // the pointers.
      EXPECT_EQ(a->get_short_hpath(), b->get_short_hpath()) << path;
      EXPECT_EQ(a->get_short_hpath(), c->get_short_hpath()) << path;
    }
    EXPECT_EQ(tree(searched), tree(cached));
    EXPECT_EQ(tree(searched), tree(simple));
    // Guards against a hollow pass, since three empty trees would also be equal.
    EXPECT_FALSE(tree(cached).empty());
    // Every entry is the key of its name's short path.
    std::string key;
    for (VYR_HASH_MAP_OF_INAME::iterator it = cache.begin(); it != cache.end(); ++it) {
      // This is the rule that lookups rely on: an entry's key is its name's short path without the
      // entity parts. An entry under another key would be missed, or would give the wrong name for
      // a path.
      VYR_HASH_MAP_OF_INAME::filter_entity_hpath_copy(it->m_value->get_short_hpath(), &key);
      EXPECT_EQ(key, it->m_key);
    }
  }
}

TEST_F(NAME_CREATE, TheDeepestLevelMayBeSynthesized) {
  on_empty_trees([&](VYR_INSTANCE_NAME* root, VYR_HASH_MAP_OF_INAME* map) {
    VYR_INSTANCE_NAME* text = nullptr;
    ASSERT_TRUE(create("a|u1~x", root, &text, nullptr, FLAG::REG, false, map));
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(INAME_SYNTHESIZED, text->get_iname_type());
    EXPECT_EQ("u1~x", key(text));
    EXPECT_TRUE(text->check_flag(FLAG::REG)) << "the request's flags are added";
    // The base is made as a name of its own, and the synthesized name becomes its sibling rather
    // than its child.
    VYR_INSTANCE_NAME* u1 = text->get_synthesized_from();
    ASSERT_NE(nullptr, u1);
    EXPECT_EQ("u1", key(u1));
    EXPECT_EQ(u1->get_m_parent(), text->get_m_parent());

    VYR_INSTANCE_NAME* numbered = nullptr;
    // The text "12_r.q" has a '.' and the digits 12 before its last '_', so the number alone goes
    // into the key and "_r.q" is dropped.
    ASSERT_TRUE(create("a|u1~12_r.q", root, &numbered, nullptr, 0, false, map));
    ASSERT_NE(nullptr, numbered);
    EXPECT_EQ("u1~12", key(numbered)) << "a number before the last '_' of a dotted text";
    EXPECT_EQ(u1, numbered->get_synthesized_from());
    VYR_INSTANCE_NAME* again = nullptr;
    ASSERT_TRUE(create("a|u1~x", root, &again, nullptr, 0, false, map));
    EXPECT_EQ(text, again) << "reused";

    // A slice as the base: one synthesized name per member, and no single result.
    VYR_INAME_VEC created;
    VYR_INSTANCE_NAME* none = root;
    // The slice is expanded first and the mark is then applied to each member, so the names go to
    // the list and the result is cleared.
    ASSERT_TRUE(create("a|bus[0..1]~s", root, &none, &created, 0, false, map));
    EXPECT_EQ(nullptr, none);
    EXPECT_EQ((std::vector<std::string>{"bus[0]~s", "bus[1]~s"}), keys(created));
    VYR_INSTANCE_NAME* refused = root;
    // Without a list several names can't be returned, so the same form is refused, as it is for a
    // slice without a mark.
    EXPECT_FALSE(create("a|bus[0..1]~t", root, &refused, nullptr, 0, false, map));
    EXPECT_EQ(nullptr, refused);
  });
  // One level below a parent.
  VYR_INSTANCE_NAME* v = VYR_INSTANCE_NAME::create_child(m_top, "v~7_k.l", 0, 0, false, nullptr);
  ASSERT_NE(nullptr, v);
  EXPECT_EQ("v~7", key(v));
  // The second call returns the child made above although it doesn't search first: a synthesized
  // name is reused where a plain one would be a duplicate.
  EXPECT_EQ(v, VYR_INSTANCE_NAME::create_child(m_top, "v~7_k.l", 0, 0, false, nullptr));
}

// ---------------------------------------------------------------------------------------
// The simple form and the name service

TEST_F(NAME_CREATE, SimpleFormMakesTheMissingLevels) {
  VYR_INSTANCE_NAME* root = empty_root();
  VYR_SOURCE_COMPONENT_COL* col = m_inst->get_source_components();
  VYR_INSTANCE_NAME* a = VYR_INSTANCE_NAME::create_name(root, "a", 0, 0, col, false);
  ASSERT_NE(nullptr, a);
  VYR_INSTANCE_NAME* c =
      VYR_INSTANCE_NAME::create_name(root, "a|b|c", FLAG::USER_ENTERED, 0, col, false);
  ASSERT_NE(nullptr, c);
  EXPECT_EQ("(a){b(){c()}}", tree(root));
  EXPECT_TRUE(c->check_flag(FLAG::USER_ENTERED));
  // Both earlier calls and this one pass false for the search, yet the existing path is returned
  // instead of raising the duplicate error.
  EXPECT_EQ(c, VYR_INSTANCE_NAME::create_name(root, "a|b|c", 0, 0, col, false))
      << "an existing path is found";
  // This follows the tree check above because it adds another child to a. The wildcard level takes
  // in the rest of the path, so no separate "v" is made.
  VYR_INSTANCE_NAME* w = VYR_INSTANCE_NAME::create_name(root, "a|w*|v", 0, 0, col, false);
  ASSERT_NE(nullptr, w);
  EXPECT_EQ("w*|v", key(w));
  EXPECT_EQ(a, w->get_m_parent());
}

TEST_F(NAME_CREATE, ServiceCreatesFromAPath) {
  VYR_INSTANCE_NAME* b = m_service->create_instance_name_from_path("u|b", m_top);
  ASSERT_NE(nullptr, b);
  EXPECT_EQ("b", key(b));
  EXPECT_EQ(b, m_service->create_instance_name_from_path("u|b", m_top)) << "searched first";
  // A range gives the group of its members.
  VYR_INSTANCE_NAME* bus = m_service->create_instance_name_from_path("u|bus[0..1]", m_top);
  ASSERT_NE(nullptr, bus);
  EXPECT_EQ("bus", key(bus));
  EXPECT_TRUE(bus->is_group() || bus->check_flag(FLAG::GROUP));
  // Both paths begin with "u", and the equal parents show that the level made for the first path
  // was reused.
  EXPECT_EQ(b->get_m_parent(), bus->get_m_parent());
}

}  // namespace
