// Tree walks on a real name tree, the dump, and the graph through an archive file.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <sstream>

#include "file_deps_support.h"
#include "names_fixture.h"
#include "stored_support.h"
#include "vyr_source_file_sys.h"
#include "vyr_src_comp_sys.h"

namespace {

VYR_SOURCE_FILE* F(int i) { return fake_file(i); }

// Builds a small name tree in which each unit differs in its component type, its schema or its
// place, and fills the graph's two hierarchy tables with one file per name. The tests then tell
// from the file numbers which names a walk visited.
class FileDepsTree : public NAME_TEST {
 protected:
  // A name below the parent whose schema's component is `entity`, of `type` when the schema
  // is made; `later` (when given) is the component's type afterwards.
  VYR_INSTANCE_NAME* unit(VYR_INSTANCE_NAME* parent, const std::string& level,
                          const std::string& entity, VYR_SOURCE_COMPONENT::TYPE type,
                          int later = -1) {
    VYR_SOURCE_COMPONENT* comp = component(entity);
    // The type must be set before the schema is created, because the schema's macrofunction flag
    // follows the type the component has at that moment.
    comp->set_type(type);
    VYR_COMP_INSTANCE_SCHEMA* schema =
        m_service->create_component_instance_schema(level, comp, nullptr, nullptr);
    VYR_INSTANCE_NAME* name = make(INAME_NORMAL, parent, schema);
    EXPECT_NE(nullptr, name) << level;
    // Changes the component only; the schema keeps the flag it was made with. That is how a unit
    // gets a schema and a component that disagree. The default of -1 leaves the type alone.
    if (later >= 0) comp->set_type(VYR_SOURCE_COMPONENT::TYPE(later));
    return name;
  }

  // p
  // +- ip1 (IP macrofunction)         +- ip2 (IP macrofunction) +- leaf (primitive)
  // |                                 +- prim (primitive)
  // +- late (IP only after its schema was made)
  // +- demoted (primitive after its schema was made)
  // Name k holds file k in both tables.
  void SetUp() override {
    // The base set-up has to come first, because the units are created below m_top with m_service.
    NAME_TEST::SetUp();
    ip1 = unit(m_top, "ip1", "ip_a", VYR_SOURCE_COMPONENT::TYPE_IP);
    ip2 = unit(ip1, "ip2", "ip_b", VYR_SOURCE_COMPONENT::TYPE_IP);
    leaf = unit(ip2, "leaf", "prim_a", VYR_SOURCE_COMPONENT::TYPE_PRIMITIVE);
    prim = unit(ip1, "prim", "prim_b", VYR_SOURCE_COMPONENT::TYPE_PRIMITIVE);
    // This unit and the next each meet just one of the two conditions for descending: here the
    // component is IP but the schema is not a macrofunction, and there it is the reverse.
    late = unit(m_top, "late", "late_a", VYR_SOURCE_COMPONENT::TYPE_PRIMITIVE,
                VYR_SOURCE_COMPONENT::TYPE_IP);
    demoted = unit(m_top, "demoted", "dem_a", VYR_SOURCE_COMPONENT::TYPE_IP,
                   VYR_SOURCE_COMPONENT::TYPE_PRIMITIVE);
    const VYR_INSTANCE_NAME* names[] = {m_top, ip1, ip2, leaf, prim, late, demoted};
    // The plain table gets file k and the secure table file 10 + k, so a query that read the wrong
    // table would return numbers from the other range. For example, ip2 is k = 2 and holds files 2
    // and 12.
    for (int k = 0; k < 7; ++k) {
      m_graph.add_dependent(names[k], F(k));
      m_graph.add_secure_dependent(names[k], F(10 + k));
    }
  }

  VYR_FILE_DEPENDENCIES m_graph;
  VYR_INSTANCE_NAME *ip1 = nullptr, *ip2 = nullptr, *leaf = nullptr, *prim = nullptr,
                    *late = nullptr, *demoted = nullptr;
};

}  // namespace

TEST_F(FileDepsTree, WalksDescendOnlyMacrofunctionSchemasOfIpComponents) {
  // Confirms that the schemas kept the type they were made with. Without that, the rows below
  // would not test the two conditions separately.
  ASSERT_TRUE(ip1->get_schema()->is_macrofunction());
  ASSERT_FALSE(late->get_schema()->is_macrofunction());
  struct ROW {
    VYR_INSTANCE_NAME* start;
    std::set<int> plain;
  } rows[] = {
      {m_top, {0, 1, 2}}, {ip1, {1, 2}}, {ip2, {2}}, {leaf, {3}}, {late, {5}},
  };
  // The start name itself is always counted, so leaf and late give their own file although a walk
  // from above does not enter them. From the top, the walk takes ip1 and ip2 and leaves out files
  // 3, 4, 5 and 6.
  for (const ROW& row : rows) {
    VYR_SOURCE_FILE_SET plain, secure;
    m_graph.get_tree_dependents(row.start, plain);
    m_graph.get_secure_tree_dependents(row.start, secure);
    EXPECT_EQ(row.plain, indices(plain)) << key(row.start);
    std::set<int> expected_secure;
    // Both walks must visit the same names, so the secure result is the plain one shifted by 10.
    for (int k : row.plain) expected_secure.insert(10 + k);
    EXPECT_EQ(expected_secure, indices(secure)) << key(row.start);
  }
}

TEST_F(FileDepsTree, SkipSetCutsTheSecureWalks) {
  VYR_INAME_SKIP_SET skip;
  // Skipping ip2 leaves the top and ip1, hence files 10 and 11 without 12.
  skip.insert(ip2);
  VYR_SOURCE_FILE_SET secure;
  m_graph.get_secure_tree_dependents(m_top, secure, &skip);
  EXPECT_EQ((std::set<int>{10, 11}), indices(secure));
  VYR_INAME_SKIP_SET empty;
  secure.clear();
  // An empty skip set cuts nothing, so the walk reaches ip2 again.
  m_graph.get_secure_tree_dependents(m_top, secure, &empty);
  EXPECT_EQ((std::set<int>{10, 11, 12}), indices(secure));

  // Removal walks the same names and drops their secure entries only.
  m_graph.remove_secure_tree_dependents(m_top, &skip);
  GRAPH_FORM form = form_of(m_graph);
  EXPECT_EQ(0u, form.secure.count(m_top->get_name_id()));
  EXPECT_EQ(0u, form.secure.count(ip1->get_name_id()));
  EXPECT_EQ((std::set<int>{12}), form.secure.at(ip2->get_name_id()));
  // Seven secure entries minus those of the top and ip1 leave five. The plain table still has its
  // seven.
  EXPECT_EQ(5u, form.secure.size());
  EXPECT_EQ(7u, form.hier.size());
  m_graph.remove_secure_tree_dependents(m_top);
  // This walk has no skip set and reaches ip2 through names whose own entries are already gone, so
  // only the entry of ip2 is left to drop: 5 - 1 = 4.
  EXPECT_EQ(4u, form_of(m_graph).secure.size());
}

TEST_F(FileDepsTree, DumpPrintsShortPathsAndStaleIdsAsIds) {
  // The dump prints file names, so real source files are needed here; pool addresses would not do.
  VYR_SOURCE_FILE a("/nowhere/a.v", nullptr, VYR_SOURCE_FILE::TYPE_NONE);
  VYR_SOURCE_FILE b("/nowhere/b.vhd", nullptr, VYR_SOURCE_FILE::TYPE_NONE);
  VYR_INSTANCE_NAME* gone = child(m_top, "gone");
  uint32_t gone_id = gone->get_name_id();
  ASSERT_LT(gone_id, 61u);
  // The expected text lists the top's entry before the one of `gone`, so their ids are checked to
  // be in that order.
  ASSERT_LT(m_top->get_name_id(), gone_id);
  VYR_FILE_DEPENDENCIES g;
  g.add_dependent(&a, &b);
  g.add_dependent(m_top, &a);
  g.add_dependent(gone, &b);
  g.add_secure_dependent(ip1, &b);
  // With the name destroyed, its id can no longer be turned into a path, and the dump has to print
  // the number instead.
  destroy(gone);  // the graph keeps its id
  std::ostringstream out;
  g.debug_dump(out);
  // The text has three sections. The reverse table is not among them, although the pair a -> b
  // filled it too.
  EXPECT_EQ(
      "Source File Direct Dependents\n"
      "-------------------------------\n"
      "/nowhere/a.v dependents : \n"
      "\t/nowhere/b.vhd\n"
      "Hierarchy Direct Dependents\n"
      "-------------------------------\n"
      "ent:p dependents : \n"
      "\t/nowhere/a.v\n" +
          std::to_string(gone_id) +
          " dependents : \n"
          "\t/nowhere/b.vhd\n"
          "Hierarchy Secure Dependents\n"
          "-------------------------------\n"
          "ent:p|ip_a:ip1 dependents : \n"
          "\t/nowhere/b.vhd\n",
      out.str());
}

// ---------------------------------------------------------------------------------------
// Stored form

TEST(FileDepsStore, GraphRoundTripsThroughAnArchiveFile) {
  // These have to be real files, since the archive stores them and the comparison goes by their
  // names.
  std::vector<VYR_SOURCE_FILE*> files;
  for (int i = 0; i < 6; ++i)
    files.push_back(new VYR_SOURCE_FILE("/src/f" + std::to_string(i) + ".v", nullptr,
                                        VYR_SOURCE_FILE::TYPE_NONE));
  VYR_FILE_DEPENDENCIES g;
  // The pairs include files 0 and 2 pointing at each other and file 3 pointing at itself, so the
  // stored form has to cope with cycles.
  g.add_dependent(files[0], files[1]);
  g.add_dependent(files[0], files[2]);
  g.add_dependent(files[2], files[0]);
  g.add_dependent(files[3], files[3]);
  g.add_dependent(4u, files[1]);
  g.add_dependent(0u, files[4]);
  g.add_secure_dependent(4u, files[5]);
  g.add_secure_dependent(9u, files[2]);
  g.add_dependent(70u, files[5]);
  g.remove_all_references(files[5]);  // leaves two empty hierarchy sets

  VYR_TEMP_DIR dir;
  // The result is a new graph with files of its own, and this test deletes both at the end.
  VYR_FILE_DEPENDENCIES* read = stored_round_trip(dir.file("deps"), &g);
  ASSERT_NE(nullptr, read);
  // The same tables, with the read files in place of the written ones.
  std::map<VYR_SOURCE_FILE*, std::string> names;
  // Turns a table into names, because the read files have other addresses than the written ones.
  // On the read side it also notes each file pointer it meets, which the count, the removals and
  // the deletes below rely on.
  auto name_sets = [&](auto b, auto e, bool read_side) {
    std::map<std::string, std::set<std::string>> out;
    for (; b != e; ++b) {
      std::set<std::string> values;
      for (VYR_SOURCE_FILE* f : b->m_value) {
        values.insert(f->get_unmodified_filename());
        if (read_side) names[f] = f->get_unmodified_filename();
      }
      std::ostringstream k;
      // Hierarchy keys are numbers and file keys are pointers. The choice is made at compile time,
      // because neither branch would compile for the other kind of key.
      if constexpr (std::is_same_v<std::decay_t<decltype(b->m_key)>, uint32_t>)
        k << b->m_key;
      else {
        k << b->m_key->get_unmodified_filename();
        if (read_side) names[b->m_key] = b->m_key->get_unmodified_filename();
      }
      // An empty set still gets its key in the map, so the two emptied hierarchy sets are compared
      // as well.
      out[k.str()] = values;
    }
    return out;
  };
  EXPECT_EQ(name_sets(g.get_fwd_dependents_begin_iter(), g.get_fwd_dependents_end_iter(), false),
            name_sets(read->get_fwd_dependents_begin_iter(), read->get_fwd_dependents_end_iter(),
                      true));
  EXPECT_EQ(name_sets(g.get_rev_dependents_begin_iter(), g.get_rev_dependents_end_iter(), false),
            name_sets(read->get_rev_dependents_begin_iter(), read->get_rev_dependents_end_iter(),
                      true));
  EXPECT_EQ(name_sets(g.get_hier_dependents_begin_iter(), g.get_hier_dependents_end_iter(), false),
            name_sets(read->get_hier_dependents_begin_iter(), read->get_hier_dependents_end_iter(),
                      true));
  EXPECT_EQ(name_sets(g.get_secure_dependents_begin_iter(), g.get_secure_dependents_end_iter(),
                      false),
            name_sets(read->get_secure_dependents_begin_iter(),
                      read->get_secure_dependents_end_iter(), true));
  // Files 0 to 4 are still in a table, while file 5 is gone from all of them. The map is keyed by
  // address, so a file that was read twice would raise the count above five.
  EXPECT_EQ(5u, names.size());  // one read object per written file still referred to

  // The read graph's index holds every entry: removing the files empties every set.
  for (auto& [file, name] : names) read->remove_all_references(file);
  // Ids keep their entries when their files go, so the check is on each set's size and not on an
  // empty table.
  for (auto it = read->get_hier_dependents_begin_iter(); it != read->get_hier_dependents_end_iter();
       ++it)
    EXPECT_EQ(0u, it->m_value.size()) << it->m_key;
  for (auto it = read->get_secure_dependents_begin_iter();
       it != read->get_secure_dependents_end_iter(); ++it)
    EXPECT_EQ(0u, it->m_value.size()) << it->m_key;
  // The file tables, in contrast, drop a key with its last partner, so both must be empty from
  // begin to end.
  EXPECT_TRUE(read->get_fwd_dependents_begin_iter() == read->get_fwd_dependents_end_iter());
  EXPECT_TRUE(read->get_rev_dependents_begin_iter() == read->get_rev_dependents_end_iter());

  // Deleting the graph does not delete its files. They are freed afterwards from `names`, which
  // has each read file once.
  delete read;
  for (auto& [file, name] : names) delete file;
  for (VYR_SOURCE_FILE* f : files) delete f;
}

TEST(FileDepsStore, DependencyPairRoundTrips) {
  VYR_DEPENDENCY_SOURCE source;
  VYR_DEPENDENCY_TARGET t1, t2;
  source.insert_dependent(&t1);
  source.insert_dependent(&t2);
  source.insert_dependent(&t1);
  // Marks both targets as well, so their flags are part of what is written and must come back set.
  source.set_modified(true);
  VYR_TEMP_DIR dir;
  VYR_DEPENDENCY_SOURCE* read = stored_round_trip(dir.file("pair"), &source);
  ASSERT_NE(nullptr, read);
  EXPECT_TRUE(read->get_modified());
  const VYR_DEPENDENCY_SOURCE* view = read;
  std::vector<VYR_DEPENDENCY_TARGET*> list(view->begin_dependent(), view->end_dependent());
  ASSERT_EQ(3u, list.size());
  // Both entries of t1 must come back as one object, not as two equal ones.
  EXPECT_EQ(list[0], list[2]);
  EXPECT_NE(list[0], list[1]);
  EXPECT_TRUE(list[0]->get_out_of_date());
  EXPECT_TRUE(list[1]->get_out_of_date());
  // The third entry is the same object as the first, so only two deletes are due.
  delete list[0];
  delete list[1];
  delete read;
}

namespace {

typedef std::vector<unsigned char> BYTES;

// Offsets of the dump's token lines whose text starts with `text`, in order.
std::vector<size_t> token_offsets(const BYTES& bytes, const std::string& text) {
  std::vector<size_t> out;
  // Searching the text dump finds the tokens without hard-coded positions. A matching line starts
  // with optional spaces and a decimal offset, then spaces, then the token text.
  std::istringstream dump(vlt_dump_buffer(bytes.data(), bytes.size()));
  std::string line;
  while (std::getline(dump, line)) {
    size_t digits = line.find_first_not_of(' ');
    // Lines that do not start with a number carry no token offset. The cast is needed because
    // isdigit is undefined for negative char values.
    if (digits == std::string::npos || !isdigit(static_cast<unsigned char>(line[digits]))) continue;
    size_t body = line.find_first_not_of(' ', line.find(' ', digits));
    // This is a prefix match, so "int 5" would also find "int 57". std::stoul stops at the first
    // character that is not a digit and so returns just the offset.
    if (line.compare(body, text.size(), text) == 0) out.push_back(std::stoul(line.substr(digits)));
  }
  return out;
}

// The read error of a damaged image, or "" when it reads.
std::string read_error(const BYTES& bytes) {
  VYR_FILE_DEPENDENCIES* read = nullptr;
  try {
    vlt_read_ptr_from_buffer(bytes.data(), bytes.size(), vyr_xfr_root_ptr<VYR_FILE_DEPENDENCIES>,
                             read);
  } catch (const VLT_DATABASE_EXCEPTION& e) {
    return e.what();
  }
  // The read files belong to no object of the read.
  std::set<VYR_SOURCE_FILE*> files;
  // Collecting the sets' members is enough to reach the keys too: for a -> b, the forward table
  // gives b and the reverse table gives a.
  auto collect = [&](auto b, auto e) {
    for (; b != e; ++b) files.insert(b->m_value.begin(), b->m_value.end());
  };
  collect(read->get_fwd_dependents_begin_iter(), read->get_fwd_dependents_end_iter());
  collect(read->get_rev_dependents_begin_iter(), read->get_rev_dependents_end_iter());
  collect(read->get_hier_dependents_begin_iter(), read->get_hier_dependents_end_iter());
  // The graph goes before the files it points at. Because they were gathered in a set, a file
  // named by several entries, such as c under ids 5 and 6, is deleted once.
  delete read;
  for (VYR_SOURCE_FILE* f : files) delete f;
  return "";
}

}  // namespace

// a -> b, ids 5 -> {c} and 6 -> {c}. The back references of the image, in order: the
// reverse key b, its set's a, the second hierarchy set's c.
TEST(FileDepsStore, DamagedTablesAreReadErrors) {
  VYR_SOURCE_FILE a("/s/a.v", nullptr, VYR_SOURCE_FILE::TYPE_NONE);
  VYR_SOURCE_FILE b("/s/b.v", nullptr, VYR_SOURCE_FILE::TYPE_NONE);
  VYR_SOURCE_FILE c("/s/c.v", nullptr, VYR_SOURCE_FILE::TYPE_NONE);
  VYR_FILE_DEPENDENCIES g;
  g.add_dependent(&a, &b);
  g.add_dependent(5u, &c);
  g.add_dependent(6u, &c);
  BYTES good;
  ASSERT_TRUE(vlt_write_ptr_to_buffer(good, vyr_xfr_root_ptr<VYR_FILE_DEPENDENCIES>, &g));
  // The unedited image must read without error, so that an error below can be put down to the
  // edit.
  ASSERT_EQ("", read_error(good));
  const std::vector<size_t> back = token_offsets(good, "ref #");
  ASSERT_EQ(3u, back.size());  // b and a of the reverse table, c of the second hierarchy set
  const size_t null_ref = token_offsets(good, "ref null").at(0);
  // Offset of a null reference in the good image, whose byte is used further down to replace a
  // real reference.
  const std::vector<size_t> ints = token_offsets(good, "int 5");
  ASSERT_FALSE(ints.empty());
  struct ROW {
    const char* name;
    std::function<void(BYTES&)> edit;
    const char* error;
  } rows[] = {
      {"reverse key names a", [&](BYTES& x) { x[back[0] + 1] = x[back[1] + 1]; },
       "forward dependent without its reverse entry"},
      {"null reverse dependent",
       [&](BYTES& x) {
         // Two bytes of the back reference go out and the single byte of a null reference comes
         // in, so the image gets one byte shorter.
         x.erase(x.begin() + long(back[1]), x.begin() + long(back[1]) + 2);
         x.insert(x.begin() + long(back[1]), good[null_ref]);
       },
       "file dependencies name a null source file"},
      {"two entries of one id",
       [&](BYTES& x) {
         // Overwrites the value byte of 6 with that of 5. The table still announces two entries,
         // but both have the same key, so the map ends up with one and the size check fails.
         size_t six = token_offsets(x, "int 6").at(0);
         x[six + 1] = x[ints[0] + 1];
       },
       "size == (UINT)_hash_map.size()"},
  };
  for (const ROW& row : rows) {
    // Each row edits its own copy, because the offsets were taken from the good image and would
    // not hold after another row's edit.
    BYTES bytes = good;
    row.edit(bytes);
    // Sealing has to follow the edit, which can change both the bytes and the length.
    vlt_seal_buffer(bytes);
    EXPECT_EQ(row.error, read_error(bytes)) << row.name << "\n"
                                            << vlt_dump_buffer(bytes.data(), bytes.size());
  }
}
