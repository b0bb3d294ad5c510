// Seeds and the read-walk-destroy reader of the stored root kinds.
#include "stored_roots.h"

#include <iterator>
#include <memory>
#include <mutex>
#include <ostream>
#include <sstream>
#include <typeinfo>

#include "lodeasgn/lodeasgn.h"
#include "names_vlt_support.h"
#include "pyr_notes/pyr_msgs.h"
#include "vyr_asgn_sys.h"
#include "vyr_clock_sys.h"
#include "vyr_inst_name_sys.h"
#include "vyr_location_sys.h"
#include "vyr_name_info_sys.h"
#include "vyr_options_sys.h"
#include "vyr_section_sys.h"
#include "vyr_type_sys.h"
#include "vyr_vlt_basic.h"
#include "zrk_object_cache_vlt.h"

namespace {

// Unchecked casts: the number goes through as given, so a mistyped value in a seed shows up only
// where the enum is used.
MRV_VARIABLE_TYPE_ENUM var(int v) { return static_cast<MRV_VARIABLE_TYPE_ENUM>(v); }
MRV_SECTION_TYPE_ENUM sec(int v) { return static_cast<MRV_SECTION_TYPE_ENUM>(v); }

// Field frame of the holders below: one object, named fields, each an owned reference.
class HOLDER_FRAME {
 public:
  // The relative offset is saved before begin_object runs and stays in the frame until end() puts
  // it back. Every operator<< here must therefore pair one frame with one end() call after its
  // last field.
  HOLDER_FRAME(VLT_BASE_SEGMENT& s, const VLT_THUNK_INFO* record, void* object)
      : m_s(s), m_saved(s.m_rel_offset) {
    s.begin_object(record, object);
  }
  // Name and number are set on the segment first, because xfr_owned_ptr gets only the pointer and
  // the thunk. The member is passed by address, so the same call can store the pointer when
  // writing and fill it when reading.
  template <class T>
  void owned(const char* name, int32_t number, T*& member) {
    m_s.m_field_name = name;
    m_s.m_field_number = number;
    m_s.xfr_owned_ptr(&member, &T::s_thunk);
  }
  void end() {
    // The offset goes back before end_object, mirroring the constructor, which saved it before
    // begin_object.
    m_s.m_rel_offset = m_saved;
    m_s.end_object();
  }

 private:
  VLT_BASE_SEGMENT& m_s;
  int64_t m_saved;
};

// A record manager and two objects on it as one root, each owned here. The two go before the
// manager, whose records they take out.
template <class FIRST, class SECOND>
class STORED_PAIR {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<STORED_PAIR> s_thunk;
  // All three may stay null: deleting a null pointer does nothing, so a pair that was filled only
  // in part can still be destroyed.
  VYR_ASGN_INFO_MGR* mgr = nullptr;
  FIRST* first = nullptr;
  SECOND* second = nullptr;

  STORED_PAIR() = default;
  // Copying is ruled out because two copies would delete the same three objects.
  STORED_PAIR(const STORED_PAIR&) = delete;
  STORED_PAIR& operator=(const STORED_PAIR&) = delete;
  ~STORED_PAIR() {
    delete second;
    delete first;
    delete mgr;
  }
  // Serves both writing and reading, so field order and numbers are part of the stored form. A
  // change here changes both directions at once, and images kept from before would no longer
  // match.
  void operator<<(VYR_VLT_SEGMENT& s) {
    HOLDER_FRAME f(s, &s_thunk, this);
    f.owned("mgr", 1, mgr);
    f.owned("first", 2, first);
    f.owned("second", 3, second);
    f.end();
  }
};

// A section tree: the top section and the clock collection.
typedef STORED_PAIR<VYR_SECTION, VYR_CLOCK_COL> STORED_TREE;
// A static member of a template needs a definition for each instantiation used as a root. The
// three holders carry different numbers, 0x5E5E0101 to 0x5E5E0103, and a new holder needs one of
// its own.
template <>
VLT_CLASS_THUNK<STORED_TREE> STORED_TREE::s_thunk(VYR_VLT_PLAIN_RECORD(STORED_TREE, 0x5E5E0101, 1));

// Two assignment targets: the first owns the assignments, the second is an application
// point of some of them.
typedef STORED_PAIR<VYR_ASSIGNMENT_TARGET, VYR_ASSIGNMENT_TARGET> STORED_TARGETS;
template <>
VLT_CLASS_THUNK<STORED_TARGETS> STORED_TARGETS::s_thunk(VYR_VLT_PLAIN_RECORD(STORED_TARGETS,
                                                                             0x5E5E0102, 1));

typedef VYR_ASGN_INFO_MGR::CACHE RECORD_CACHE;

// A top section on a manager (the manager is set at construction).
class TOP_SECTION : public VYR_SECTION {
 public:
  explicit TOP_SECTION(VYR_ASGN_INFO_MGR* mgr) : VYR_SECTION(sec(25), "top", nullptr) {
    set_asgn_info_mgr(mgr);
  }
};

// The record managers of an instance's names and schemas, a name, a synthesized name and a
// children map that no name holds.
class STORED_NAME_RECORDS {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<STORED_NAME_RECORDS> s_thunk;
  VYR_ISCHEMA_MGR* schemas = nullptr;
  VYR_NAME_INFO_MGR* records = nullptr;
  VYR_INSTANCE_NAME* name = nullptr;
  VYR_MAP_OF_INSTANCE_NAME* map = nullptr;
  VYR_INSTANCE_NAME* syn = nullptr;

  STORED_NAME_RECORDS() = default;
  STORED_NAME_RECORDS(const STORED_NAME_RECORDS&) = delete;
  STORED_NAME_RECORDS& operator=(const STORED_NAME_RECORDS&) = delete;
  // The map is held here as names hold theirs: names that hold it too let go of it first,
  // and the last hold frees it.
  ~STORED_NAME_RECORDS() {
    // No service resolves the synthesized name's origin here.
    if (syn && !vlt_discarding()) syn->set_uint_data(UINT_SYN_FROM_ID, 0);
    delete syn;
    delete name;
    // release_holder() returning true means that this was the last hold. Otherwise the map is left
    // to the records that still point to it, which is why the record manager is deleted only after
    // this line.
    if (map && map->release_holder()) delete map;
    delete records;
    delete schemas;
  }
  void operator<<(VYR_VLT_SEGMENT& s) {
    HOLDER_FRAME f(s, &s_thunk, this);
    f.owned("schemas", 1, schemas);
    f.owned("records", 2, records);
    f.owned("name", 3, name);
    f.owned("map", 4, map);
    f.owned("syn", 5, syn);
    f.end();
    // Holds are not among the fields stored here, so a map that was read needs one added to
    // balance the release in the destructor. The hook captures the address of the member, not its
    // value, and so uses whatever pointer is there once reading is over; the holder must not move
    // before then.
    if (s.m_reading && map) {
      VYR_MAP_OF_INSTANCE_NAME** slot = &map;
      s.add_post_read_hook([slot] { (*slot)->add_holder(); });
    }
  }
};
VLT_CLASS_THUNK<STORED_NAME_RECORDS> STORED_NAME_RECORDS::s_thunk(
    VYR_VLT_PLAIN_RECORD(STORED_NAME_RECORDS, 0x5E5E0103, 1));

// A template of its own so that root_xfr<T> can be handed as a plain function to both the writer
// in image_of and the reader in read_walk, which keeps the two on the same root form.
template <class T>
bool root_xfr(VYR_VLT_SEGMENT& s, T*& root) {
  return vyr_xfr_root_ptr(s, root);
}

// The root stays with the caller: only its address is passed in, and most seeds pass an object on
// their own stack. T is deduced from the argument, so it must be the same type that
// stored_read_walk names for that kind.
template <class T>
std::vector<unsigned char> image_of(T* root) {
  std::vector<unsigned char> out;
  vlt_write_ptr_to_buffer(out, root_xfr<T>, root);
  return out;
}

// Offsets of the tokens of one kind ("u16", "int") that objects of class X hold directly, in
// stored order, read off the image's listing.
template <class X>
std::vector<size_t> tokens_of(const std::vector<unsigned char>& image, const char* kind) {
  std::vector<size_t> out;
  // Names of the objects open at the current line, innermost last. A token counts only when the
  // innermost one is X, so tokens of an object nested within an X are left out, and counting
  // resumes when that nested object ends.
  std::vector<std::string> open;
  std::istringstream lines(vlt_dump_buffer(image.data(), image.size()));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    size_t at = 0;
    std::string word, name;
    // Lines that do not start with an offset and a word are passed over.
    if (!(words >> at >> word)) continue;
    if (word == "begin" && words >> name) {
      open.push_back(name);
    } else if (word == "end") {
      if (!open.empty()) open.pop_back();
    } else if (word == kind && !open.empty() && open.back() == typeid(X).name()) {
      out.push_back(at);
    }
  }
  // The result may be shorter than a caller expects, or empty. Most callers index it with at(),
  // which then throws instead of patching a wrong byte.
  return out;
}

// The one-byte value of the token at an offset (small values: a tag byte, then one byte).
unsigned char& token_byte(std::vector<unsigned char>& image, size_t at) { return image.at(at + 1); }
// Folds the sign into the lowest bit: 0 gives 0, 2 gives 4, 9 gives 18 and -1 gives 1. It suits
// only values small enough for the single byte that token_byte patches.
unsigned char zigzag_byte(int value) {
  return static_cast<unsigned char>(value >= 0 ? value * 2 : -value * 2 - 1);
}

// ----- seeds

std::vector<unsigned char> type_db_seed() {
  VYR_TYPE_DB db;
  VYR_TYPE_BASIC_INFO bit{"bit", "work", "pkg"};
  db.create_logic_type(bit);
  db.create_scalar_type(VYR_TYPE_BASIC_INFO{"int", "", ""}, VYR_RANGE(31, 0, true));
  db.create_array_type(VYR_RANGE(7, 0, true));
  db.create_2d_array_type(VYR_RANGE(3, 0, true), VYR_RANGE(0, 15, false));
  // Built by hand with an element type made on the spot, so the database also gets an array whose
  // element did not come from one of the create calls above.
  db.add_type(new VYR_ARRAY_TYPE(VYR_RANGE(1, 0, true), new VYR_LOGIC_TYPE(bit, false), false));
  return image_of(&db);
}

std::vector<unsigned char> location_seed(STORED_FAULT fault) {
  VYR_PARSED_LOCATION location;
  VYR_LOCATION_OPTION::create_parsed_location("CUSTOM_REGION VastoLAB_B3 LAB_2_C4", &location);
  // Set by hand after parsing, so the image carries a value in this field whatever the parsed text
  // gave.
  location.pin_name_1 = "second";
  std::vector<unsigned char> image = image_of(&location);
  if (fault == STORED_FAULT::LOCATION_CORNER) {
    // The tenth integer is the first corner's kind.
    token_byte(image, tokens_of<VYR_PARSED_LOCATION>(image, "int").at(9)) = zigzag_byte(9);
    // The byte was changed after the image was written, so the image is sealed again. Without
    // that, a read that verifies the checksum could stop at the mismatch and not get as far as the
    // damaged value.
    vlt_seal_buffer(image);
  }
  return image;
}

// Builds three assignments owned by the first target and writes them out. One fault is made on the
// live objects before writing, the others by patching bytes of the finished image. A fault that
// belongs to another root falls to the default case and gives a sound image.
std::vector<unsigned char> targets_seed(STORED_FAULT fault) {
  STORED_TARGETS t;
  t.mgr = new VYR_ASGN_INFO_MGR();
  t.first = new VYR_ASSIGNMENT_TARGET(t.mgr);
  t.second = new VYR_ASSIGNMENT_TARGET(t.mgr);
  VYR_ASSIGNMENT* a = t.first->create_assignment(nullptr, t.second, "s", "top|u1", var(10), nullptr,
                                                 "high", nullptr);
  VYR_ASSIGNMENT* b =
      t.first->create_assignment(nullptr, t.first, "", "top|u2", var(303), "Width", "8", nullptr);
  t.first->create_assignment(nullptr, t.first, "", "|x", var(10), nullptr, "low", nullptr);
  b->add_argument(static_cast<MRV_ARGUMENT_TYPE_ENUM>(4), "r");
  b->add_argument(static_cast<MRV_ARGUMENT_TYPE_ENUM>(7), nullptr);
  if (fault == STORED_FAULT::FOREIGN_ATTACHMENT) {
    // The attachment point is moved only while the image is written. It goes back before the
    // return, so that the destructors of the pair meet the links as they were built.
    a->set_attachment_pt(t.second);
    std::vector<unsigned char> image = image_of(&t);
    a->set_attachment_pt(t.first);
    return image;
  }
  std::vector<unsigned char> image = image_of(&t);
  // Each assignment stores its record id as two 16-bit values; each string its id and count.
  std::vector<size_t> ids = tokens_of<VYR_ASSIGNMENT>(image, "u16");
  // Id and count alternate, so the counts sit at the odd indexes: counts.at(1) is the count of the
  // first string, counts.at(3) that of the second.
  std::vector<size_t> counts = tokens_of<VYR_ASGN_INFO_STR_DATA>(image, "int");
  switch (fault) {
    case STORED_FAULT::DANGLING_RECORD: token_byte(image, ids.at(0)) = 7; break;
    // Both halves of the id have to be copied. Two values per assignment put the first id at
    // indexes 0 and 1 and the second at 2 and 3, so afterwards two assignments name one record.
    case STORED_FAULT::SHARED_RECORD:
      token_byte(image, ids.at(2)) = token_byte(image, ids.at(0));
      token_byte(image, ids.at(3)) = token_byte(image, ids.at(1));
      break;
    case STORED_FAULT::ZERO_STRING_COUNT: token_byte(image, counts.at(1)) = zigzag_byte(0); break;
    // Stores -1 as the type of the first record, which zigzag_byte turns into the byte 1.
    case STORED_FAULT::UNKNOWN_RECORD_TYPE:
      token_byte(image, tokens_of<VYR_ASSIGNMENT_INFO>(image, "enum").at(0)) = zigzag_byte(-1);
      break;
    // Only counts of exactly 2 are lowered, to 1: the byte 4 becomes 2. Strings with another count
    // stay as they are, so the stored count falls one short of the real number of users without
    // reaching zero.
    case STORED_FAULT::LOW_STRING_COUNT:
      // "top" is the parent of two targets.
      for (size_t i = 1; i < counts.size(); i += 2)
        if (token_byte(image, counts[i]) == zigzag_byte(2))
          token_byte(image, counts[i]) = zigzag_byte(1);
      break;
    default: break;
  }
  // Runs for the sound image too, where no byte was changed.
  vlt_seal_buffer(image);
  return image;
}

std::vector<unsigned char> cache_seed() {
  RECORD_CACHE cache("db/records", 2);
  for (int i = 0; i < 5; ++i) {
    auto* record = new VYR_ASSIGNMENT_INFO();
    record->set_mrv_type(var(10 + i));
    record->set_value(("v" + std::to_string(i)).c_str());
    // Odd records get a source and even ones an empty string, so both forms are in the image:
    // records 1 and 3 have "src", records 0, 2 and 4 have none.
    record->set_source(i % 2 ? "src" : "");
    cache.insert(record);
  }
  // Takes out the entry at slice 1, index 0 before writing, so the stored cache has a gap and
  // walk_cache meets an id with no record.
  cache.erase(ZRK_OC_ID(1, 0));
  return image_of(&cache);
}

// Writes the tree with one member changed and puts it back afterwards.
template <class T>
class CHANGE_SCOPE {
 public:
  // The old value is copied before the new one is assigned. In a return statement inside the
  // scope, image_of runs first, then the destructor restores the member, and only later is the
  // tree itself destroyed, so destruction works on sound pointers.
  CHANGE_SCOPE(T& member, T value) : m_member(member), m_saved(member) { member = value; }
  ~CHANGE_SCOPE() { m_member = m_saved; }

 private:
  T& m_member;
  T m_saved;
};

// For containers that hand out their elements as const. Writing through the result is valid only
// because the elements themselves are not const objects.
template <class T>
T& writable(const T& element) {
  return const_cast<T&>(element);
}

std::vector<unsigned char> name_records_seed(STORED_FAULT fault) {
  STORED_NAME_RECORDS r;
  r.schemas = new VYR_ISCHEMA_MGR("db/ischema", 2, VYR_ISCHEMA_MGR::CACHE::NO_CACHING);
  r.records = new VYR_NAME_INFO_MGR("db/name_info", 2, VYR_NAME_INFO_MGR::CACHE::NO_CACHING);
  auto* comp = new ID_COMP_SCHEMA();
  comp->set_identifier("u1");
  comp->set_flag(VYR_INSTANCE_SCHEMA::PRIMITIVE_TYPE);
  comp->set_location(new MSG_LOCATION_SCHEMA(MSG_LOCATION_SCHEMA::TYPE_FILE, "top.v", 3, "u1"));
  auto* port = new ID_PORT_SCHEMA();
  port->set_identifier("clk");
  auto* bus = new ID_GROUP_SCHEMA();
  bus->set_identifier("bus");
  // The fault replaces the group's type with 0; everything else about the group is the same as in
  // the sound seed.
  bus->set_type(fault == STORED_FAULT::GROUP_TYPE_NONE ? VYR_GROUP_INSTANCE_SCHEMA::TYPE(0)
                                                       : VYR_GROUP_INSTANCE_SCHEMA::GROUP_OF_PORTS);
  std::vector<ZRK_OC_ID> ids;
  for (VYR_INSTANCE_SCHEMA* schema :
       {static_cast<VYR_INSTANCE_SCHEMA*>(comp), static_cast<VYR_INSTANCE_SCHEMA*>(port),
        static_cast<VYR_INSTANCE_SCHEMA*>(bus)}) {
    // The cache assigns the id on insertion, and the schema is then told its own. Loop order fixes
    // the meaning of the list: ids[0] is comp, ids[1] is port and ids[2] is bus.
    ids.push_back(r.schemas->cache().insert(schema));
    set_schema_id(schema, ids.back());
  }
  bus->insert_member(port);
  bus->insert_member(comp);
  // Only the ids that the two schemas carry are exchanged. Their places in the cache stay, so each
  // one now claims the place of the other.
  if (fault == STORED_FAULT::SCHEMA_ID_SWAPPED) {
    comp->set_ischema_id(ids[1]);
    port->set_ischema_id(ids[0]);
  }
  VYR_MAP_OF_INSTANCE_NAME* shared = map_of<VYR_MAP_OF_INSTANCE_NAME_CS>({4, 2});
  for (int i = 0; i < 3; ++i) {
    auto* record = new VYR_NAME_INFO();
    record->m_parent_id = uint32_t(i + 1);
    record->m_count_synthesized_from = i;
    // The first two records point to one map and the third gets none, so the image has to keep a
    // shared pointer shared when it is read back.
    if (i < 2) record->m_children = shared;
    r.records->cache().insert(record);
  }
  // One more hold for the second record that points to the map. Each record lets go of the map
  // when it is erased or destroyed, so too few holds would free it while the other record still
  // uses it.
  shared->add_holder();
  r.records->cache().erase(ZRK_OC_ID(1, 0));
  auto* name = new VYR_CONCRETE_INSTANCE_NAME();
  name->set_name_id(2);
  name->set_ischema_id(ids[0]);
  name->set_flag(VYR_INSTANCE_NAME_FLAG(VYR_INSTANCE_NAME_FLAG::INPUT));
  r.name = name;
  // Held by the root alone and by none of the records. The fault puts 0 in place of the second
  // child id.
  r.map = map_of<VYR_MAP_OF_INSTANCE_NAME_CI>(fault == STORED_FAULT::NULL_CHILD
                                                  ? std::vector<uint32_t>{3, 0}
                                                  : std::vector<uint32_t>{3, 1});
  auto* syn = new VYR_SYN_INSTANCE_NAME();
  syn->set_name_id(4);
  // The sound origin is 2, the id given to the concrete name above. With the fault it is 4, the
  // synthesized name's own id, so following the origin leads back to the same name.
  syn->set_uint_data(UINT_SYN_FROM_ID, fault == STORED_FAULT::SYN_FROM_ITSELF ? 4 : 2);
  syn->set_ischema_id(ids[0]);
  syn->set_flag(
      VYR_INSTANCE_NAME_FLAG(VYR_INSTANCE_NAME_FLAG::COMB | VYR_INSTANCE_NAME_FLAG::BURIED));
  r.syn = syn;
  if (fault == STORED_FAULT::SCHEMA_FOR_NAME) {
    // Written through its own record, as the writer finds it behind the pointer.
    ID_PORT_SCHEMA stray;
    // The cast goes through VLT_VIRTUAL_OBJECT first so that the pointer is adjusted to that base
    // before it is reinterpreted. The scope object is declared after the stray schema and ends
    // before it, so r.name is the real name again when r deletes it and the stack object is not
    // deleted.
    CHANGE_SCOPE<VYR_INSTANCE_NAME*> c(r.name, reinterpret_cast<VYR_INSTANCE_NAME*>(
                                                   static_cast<VLT_VIRTUAL_OBJECT*>(&stray)));
    return image_of(&r);
  }
  return image_of(&r);
}

// Builds a sound tree with two clocks, then bends one pointer for the chosen fault, writes the
// image and undoes the change. The undo must come before the tree goes out of scope, because its
// destructor follows the same pointers.
std::vector<unsigned char> tree_seed(STORED_FAULT fault) {
  STORED_TREE tree;
  tree.mgr = new VYR_ASGN_INFO_MGR();
  // The manager must exist by now, since the top section takes it in its constructor. The
  // subsections and assignments below are all made from this section or from the clocks under it.
  VYR_SECTION* top = new TOP_SECTION(tree.mgr);
  tree.first = top;
  VYR_SECTION* chip = top->create_subsection(sec(24), "Chip");
  VYR_SECTION* sub = chip->create_subsection(sec(12), "opts");
  VYR_ASSIGNMENT* high =
      top->create_assignment(nullptr, nullptr, "", "top|u", var(10), nullptr, "high", nullptr);
  high->create_option(nullptr, top);
  sub->create_assignment(nullptr, nullptr, "", "", var(80), nullptr, "full", nullptr);
  VYR_ASSIGNMENT* fanout =
      chip->create_assignment(nullptr, nullptr, "", "", var(11), nullptr, "12", nullptr);
  // Kept in a variable because two faults put this option in a second place: SHARED_OPTION among
  // the options generated by width, FOREIGN_OPTION in the option list of top.
  VYR_OPTION* fanout_option = fanout->create_option(sub, chip);
  VYR_ASSIGNMENT* width =
      chip->create_assignment(nullptr, nullptr, "", "", var(303), "Width", "D\"8\"", nullptr);
  width->create_option(nullptr, chip);
  // The static casts are unchecked. They depend on create_option making a clique type option for
  // type 157 and a member option for type 162, so neither number can be changed without its cast.
  auto* clique = static_cast<VYR_CLIQUE_TYPE_OPTION*>(
      top->create_assignment(nullptr, nullptr, "", "", var(157), nullptr, "strict", nullptr)
          ->create_option(nullptr, top));
  auto* member = static_cast<VYR_MEMBER_OF_OPTION*>(
      top->create_assignment(nullptr, nullptr, "", "", var(162), nullptr, "m", nullptr)
          ->create_option(nullptr, top));
  // Links the two options, which gives walk_assignment something to follow from both ends and
  // NULL_MEMBER a slot to clear.
  clique->add_member(member);
  tree.second = new VYR_CLOCK_COL();
  VYR_SECTION* clk = tree.second->create_clock("clk", top);
  clk->create_assignment(nullptr, nullptr, "", "", var(197), nullptr, "10 ns", nullptr)
      ->create_option(nullptr, clk);
  clk->create_assignment(nullptr, nullptr, "", "", var(201), nullptr, "40", nullptr);
  VYR_SECTION* div = tree.second->create_clock("div", top);
  // Refers to the other clock by its name, "clk", so the base clock lookup in walk_tree has to
  // search the collection for it.
  div->create_assignment(nullptr, nullptr, "", "", var(202), nullptr, "clk", nullptr);
  div->create_assignment(nullptr, nullptr, "", "", var(205), nullptr, "2", nullptr);
  div->create_assignment(nullptr, nullptr, "", "", var(206), nullptr, "1 ns", nullptr);

  switch (fault) {
    case STORED_FAULT::NONE: return image_of(&tree);
    // The link is reached through a getter and a setter, not a reference, so CHANGE_SCOPE cannot
    // be used and the old link is put back by hand.
    case STORED_FAULT::SELF_LINKED_RING: {
      VYR_SECTION* next = sub->get_next_section();
      sub->set_next_section(sub);
      std::vector<unsigned char> out = image_of(&tree);
      sub->set_next_section(next);
      return out;
    }
    // Overwrites the second slot with clk. It takes for granted that clk stands in the first slot,
    // as the clock created first; the collection then lists clk twice and div not at all.
    case STORED_FAULT::CLOCK_TWICE: {
      CHANGE_SCOPE<VYR_SECTION*> c(*std::next(tree.second->begin()), clk);
      return image_of(&tree);
    }
    case STORED_FAULT::SHARED_OPTION: {
      CHANGE_SCOPE<VYR_OPTION*> c(writable(*width->begin_generated_option()), fanout_option);
      return image_of(&tree);
    }
    // The option was created on chip, and here it stands in the first option slot of top, so the
    // section listing it is not the one it was made for.
    case STORED_FAULT::FOREIGN_OPTION: {
      CHANGE_SCOPE<VYR_OPTION*> c(*top->begin_option(), fanout_option);
      return image_of(&tree);
    }
    case STORED_FAULT::NULL_OPTION: {
      CHANGE_SCOPE<VYR_OPTION*> c(writable(*high->begin_generated_option()), nullptr);
      return image_of(&tree);
    }
    // The slot is the first one in the collection of type 12 under chip, which holds "opts". Both
    // dereferences need that subsection to have been created above.
    case STORED_FAULT::NULL_SECTION: {
      CHANGE_SCOPE<VYR_SECTION*> c(*(*chip->find_sections(sec(12)))->begin(), nullptr);
      return image_of(&tree);
    }
    case STORED_FAULT::NULL_MEMBER: {
      CHANGE_SCOPE<VYR_MEMBER_OF_OPTION*> c(writable(*clique->begin_member()), nullptr);
      return image_of(&tree);
    }
    // The stray section lives on the stack and belongs to no part of the tree. The real parent is
    // restored before the block ends, so no pointer to the dead object remains.
    case STORED_FAULT::UNOWNED_PARENT: {
      VYR_SECTION stray;
      VYR_SECTION* parent = sub->get_parent();
      sub->set_parent(&stray);
      std::vector<unsigned char> out = image_of(&tree);
      sub->set_parent(parent);
      return out;
    }
    default: break;
  }
  // Reached for faults that belong to other roots; the image is then the same as for NONE.
  return image_of(&tree);
}

// ----- walks

struct WALK {
  // Scratch space for one walk. The getters write into text and the dumps into out, but the walks
  // compare nothing: their purpose is to make the calls touch what was read.
  std::ostringstream out;
  std::string text;
};

void walk_assignment(WALK& w, VYR_ASSIGNMENT* a) {
  a->get_value_str(w.text);
  a->get_target_str(w.text);
  a->get_source_str(w.text);
  a->get_parameter_str(w.text);
  a->get_name();
  a->is_parameter();
  a->get_mrv_type();
  // Entries are used without a null test, so the list must hold none. For a clique and its members
  // the link is followed both ways, from the clique to each member and from a member back to its
  // clique.
  for (auto it = a->begin_generated_option(); it != a->end_generated_option(); ++it) {
    VYR_OPTION* o = *it;
    o->get_value_str(w.text);
    o->get_name();
    if (auto* clique = dynamic_cast<VYR_CLIQUE_TYPE_OPTION*>(o))
      for (auto m = clique->begin_member(); m != clique->end_member(); ++m) (*m)->get_clique();
    if (auto* member = dynamic_cast<VYR_MEMBER_OF_OPTION*>(o)) member->get_clique();
  }
}

void walk_options(WALK& w, const VYR_OPTION_TARGET* t) {
  for (auto it = t->begin_option(); it != t->end_option(); ++it) {
    VYR_OPTION* o = *it;
    o->get_value_str(w.text);
    // Looks the option up again by the type of its assignment, so each option in the list must
    // have an assignment.
    t->find_single_option(o->get_assignment()->get_mrv_type());
  }
  for (auto it = t->begin_source_option(); it != t->end_source_option(); ++it)
    (*it)->get_value_str(w.text);
}

void walk_section(WALK& w, VYR_SECTION* s) {
  s->get_name();
  s->get_parent();
  for (auto it = s->begin_assignment(); it != s->end_assignment(); ++it) walk_assignment(w, *it);
  walk_options(w, s);
  // Goes depth first through each collection and, after each subsection, asks the collection to
  // find it by name. The recursion ends only because no section is its own descendant.
  for (auto col = s->begin_sections(); col != s->end_sections(); ++col) {
    for (VYR_SECTION* sub : **col) {
      walk_section(w, sub);
      (*col)->find_section(sub->get_name());
    }
  }
}

// Reads the whole tree first and changes it last, so the lookups and the dump see it just as it
// was stored. Without a top section nothing is walked, not even the clocks.
void walk_tree(STORED_TREE* tree) {
  WALK w;
  VYR_SECTION* top = tree->first;
  if (!top) return;
  walk_section(w, top);
  for (auto it = top->begin_all_assignments(); it != top->end_all_assignments(); ++it)
    if (*it) (*it)->get_mrv_type();
  // Follows the ring of sections until it is back at top. The ring must be closed and pass through
  // top: with a section linked to itself, as in SELF_LINKED_RING, the loop would stay on that
  // section.
  for (VYR_SECTION* s = top->get_next_section(); s != top; s = s->get_next_section()) s->get_name();
  if (tree->second) {
    for (VYR_SECTION* clock : *tree->second) {
      walk_section(w, clock);
      BIG_TIME t;
      int n = 0;
      VYR_SECTION* base = nullptr;
      // The queries get the clock collection as well as the clock, since a clock such as "div" is
      // described by another one. Their results are not looked at.
      vyr_get_tmax_for(clock, tree->second, &t, false);
      vyr_get_clock_duty_cycle_for(clock, tree->second, &n, false);
      vyr_get_clock_offset_for(clock, tree->second, &t, false);
      vyr_get_clock_multiply_for(clock, tree->second, &n, false, false);
      vyr_get_clock_divide_for(clock, tree->second, &n, false, false);
      vyr_get_base_clock_for(clock, tree->second, &base, false);
      tree->second->find_clock(clock->get_name());
    }
  }
  top->debug_dump(w.out);
  // Changes on what was read: an assignment goes, another comes, a subsection collection goes.
  if (top->begin_assignment() != top->end_assignment())
    top->destroy_assignment(*top->begin_assignment());
  // Creating an assignment is tried only when the section has a manager.
  if (top->get_asgn_info_mgr())
    top->create_assignment(nullptr, nullptr, "", "top|v", var(10), nullptr, "low", nullptr)
        ->create_option(nullptr, top);
  if (top->begin_sections() != top->end_sections())
    top->destroy_sections((*top->begin_sections())->get_type());
}

// An assignment can be visited several times, for instance as owned by the first target and again
// as applied to one. That does no harm, because walk_assignment only calls getters.
void walk_targets(STORED_TARGETS* t) {
  WALK w;
  for (VYR_ASSIGNMENT_TARGET* target : {t->first, t->second}) {
    if (!target) continue;
    for (auto it = target->begin_attached_asgn(); it != target->end_attached_asgn(); ++it)
      walk_assignment(w, *it);
    for (auto it = target->begin_applied_asgn(); it != target->end_applied_asgn(); ++it)
      walk_assignment(w, *it);
    for (VYR_ASSIGNMENT* a : target->owned()) {
      walk_assignment(w, a);
      std::string v;
      a->get_argument_value(static_cast<MRV_ARGUMENT_TYPE_ENUM>(4), v);
    }
    target->attached_container().find_assignment(var(10));
    // The seed spells the name "Width". The result is dropped, so it does not matter to the walk
    // whether the lookup finds it.
    target->find_assignment("width");
  }
  // Added after the loops have ended, so no iterator over the target's lists is in use when they
  // grow.
  if (t->first && t->first->get_asgn_info_mgr())
    t->first->create_assignment(nullptr, t->first, "", "a", var(10), nullptr, "v", nullptr);
  if (t->mgr) {
    t->mgr->strings().entry_count();
    int32_t id = 0;
    t->mgr->strings().find_string("top", &id);
  }
}

void walk_type_db(VYR_TYPE_DB* db) {
  WALK w;
  // Lookups may re-key the map, so the walk goes over a copy of its types.
  std::vector<const VYR_TYPE*> types;
  for (const auto& entry : db->get_types()) types.push_back(entry.second);
  for (const VYR_TYPE* t : types) {
    t->type();
    // Goes down the element chain of nested arrays and stops at null or at the first type that is
    // not an array. Each step reads that array's dimensions. The chain must not lead back to
    // itself, or the loop would not end.
    for (const VYR_TYPE* e = t; e && e->type() == VYR_TYPE_ENUM::ARRAY; e = e->get_element())
      for (uint32_t d = 0; d < e->size_dimension(); ++d) e->get_dimension(d);
    db->find_in_db(t);
    t->dump_debug_file(w.out);
  }
  db->dump_debug_file(w.out);
}

// One string takes the result of all three conversions. The pointer is not tested, since read_walk
// calls a walk only with a root that is not null.
void walk_location(VYR_PARSED_LOCATION* location) {
  VYR_STRING out;
  VYR_LOCATION_OPTION::create_asgn_string(out, *location);
  VYR_LOCATION_OPTION::create_ui_string(out, *location);
  VYR_LOCATION_OPTION::type_to_string(out, location->type);
}

void walk_cache(RECORD_CACHE* cache) {
  std::string text;
  // The counters are wider than the 16-bit parts of an id. With a 16-bit counter, a count of 65536
  // could never be reached, since the counter would wrap from 65535 to 0.
  for (uint32_t n = 0; n < cache->slice_count(); ++n) {
    for (uint32_t i = 0; i < cache->slice(static_cast<uint16_t>(n)).m_size; ++i) {
      const VYR_ASSIGNMENT_INFO* r =
          cache->get_const(ZRK_OC_ID(static_cast<uint16_t>(n), static_cast<uint16_t>(i)));
      // An erased entry gives null, such as the one at slice 1, index 0 in the seed.
      if (!r) continue;
      r->get_value_str(text);
      r->get_source_str(text);
      r->get_mrv_type();
    }
  }
  // Inserting after the read checks that the cache still works for new records and not just for
  // the stored ones.
  cache->insert(new VYR_ASSIGNMENT_INFO());
}

void walk_name_records(STORED_NAME_RECORDS* r) {
  std::string text;
  if (r->schemas) {
    VYR_ISCHEMA_MGR::CACHE& cache = r->schemas->cache();
    for (uint32_t n = 0; n < cache.slice_count(); ++n) {
      for (uint32_t i = 0; i < cache.slice(static_cast<uint16_t>(n)).m_size; ++i) {
        const VYR_INSTANCE_SCHEMA* schema =
            cache.get_const(ZRK_OC_ID(static_cast<uint16_t>(n), static_cast<uint16_t>(i)));
        if (!schema) continue;
        // Copying the characters makes the walk read the whole name, not just fetch its pointer.
        // The location is optional and is tested before its file name is appended.
        text = schema->schema_name()->c_str();
        if (schema->get_location()) text += schema->get_location()->get_file();
        schema->is_port();
        if (const VYR_GROUP_INSTANCE_SCHEMA* group =
                schema->dynamic_cast_to_VYR_GROUP_INSTANCE_SCHEMA()) {
          group->get_type();
          group->is_member(schema);
        }
      }
    }
    cache.insert(new ID_PORT_SCHEMA());
  }
  if (r->records) {
    // Two passes: the first reads every record and its children, the second erases them all. They
    // cannot be merged, because erasing a record may free a map, and the reads are meant to see
    // all records while the maps are still whole.
    VYR_NAME_INFO_MGR::CACHE& cache = r->records->cache();
    for (uint32_t n = 0; n < cache.slice_count(); ++n) {
      for (uint32_t i = 0; i < cache.slice(static_cast<uint16_t>(n)).m_size; ++i) {
        ZRK_OC_ID id(static_cast<uint16_t>(n), static_cast<uint16_t>(i));
        const VYR_NAME_INFO* record = cache.get_const(id);
        if (!record) continue;
        record->get_parent_id();
        ids_of(record->m_children);
      }
    }
    // Records sharing a map let go of it one by one.
    for (uint32_t n = 0; n < cache.slice_count(); ++n)
      for (uint32_t i = 0; i < cache.slice(static_cast<uint16_t>(n)).m_size; ++i)
        cache.erase(ZRK_OC_ID(static_cast<uint16_t>(n), static_cast<uint16_t>(i)));
    // Goes into a cache whose entries have all just been erased.
    cache.insert(new VYR_NAME_INFO());
  }
  for (VYR_INSTANCE_NAME* name : {r->name, r->syn}) {
    if (!name) continue;
    name->get_flag().get_flag_text(&text);
    name->get_ischema_id();
    uint32_t value = 0;
    // Asked of both names, though only the synthesized one was given an origin in the seed. The
    // value starts at 0 and the result is not checked.
    name->get_uint_data(UINT_SYN_FROM_ID, &value);
    name->get_iname_type();
  }
  // Still valid after the erases above, because the root has its own hold on the map, added by the
  // hook in operator<<.
  ids_of(r->map);
}

// Reads one root, walks it and destroys it. The result is false when the reader throws a database
// exception, whose text goes to error if that is given, and also when the stored root is null, in
// which case error is left untouched.
template <class T, class WALK_FN>
bool read_walk(const unsigned char* data, size_t size, bool verify, std::string* error,
               WALK_FN walk) {
  VLT_READ_OPTIONS options;
  options.verify_checksum = verify;
  T* root = nullptr;
  try {
    vlt_read_ptr_from_buffer(data, size, root_xfr<T>, root, options);
  } catch (const VLT_DATABASE_EXCEPTION& e) {
    if (error) *error = e.what();
    return false;
  }
  // Ownership is taken before the walk, so the root is destroyed even if the walk throws. The walk
  // runs outside the try block, so its exceptions reach the caller instead of counting as a
  // refused image.
  std::unique_ptr<T> owned(root);
  if (root) walk(root);
  return root != nullptr;
}

}  // namespace

// Both public entry points call this first, from any thread. Later calls do nothing, a call during
// the first one waits for it, and if the setup throws, the next call tries again.
void stored_roots_init() {
  static std::once_flag once;
  std::call_once(once, [] { MRV_MANAGER::init_mrv_manager(); });
}

// There is no default case, so a compiler can warn when a new enumerator has no name here. Values
// outside the enum give "?".
const char* stored_root_name(STORED_ROOT kind) {
  switch (kind) {
    case STORED_ROOT::TYPE_DB: return "type_db";
    case STORED_ROOT::LOCATION: return "location";
    case STORED_ROOT::ASGN_TARGETS: return "asgn_targets";
    case STORED_ROOT::SECTION_TREE: return "section_tree";
    case STORED_ROOT::OBJECT_CACHE: return "object_cache";
    case STORED_ROOT::NAME_RECORDS: return "name_records";
  }
  return "?";
}

const char* stored_fault_name(STORED_FAULT fault) {
  switch (fault) {
    case STORED_FAULT::NONE: return "sound";
    case STORED_FAULT::SELF_LINKED_RING: return "self_linked_ring";
    case STORED_FAULT::CLOCK_TWICE: return "clock_twice";
    case STORED_FAULT::SHARED_OPTION: return "shared_option";
    case STORED_FAULT::FOREIGN_OPTION: return "foreign_option";
    case STORED_FAULT::NULL_OPTION: return "null_option";
    case STORED_FAULT::NULL_SECTION: return "null_section";
    case STORED_FAULT::NULL_MEMBER: return "null_member";
    case STORED_FAULT::UNOWNED_PARENT: return "unowned_parent";
    case STORED_FAULT::DANGLING_RECORD: return "dangling_record";
    case STORED_FAULT::SHARED_RECORD: return "shared_record";
    case STORED_FAULT::ZERO_STRING_COUNT: return "zero_string_count";
    case STORED_FAULT::LOW_STRING_COUNT: return "low_string_count";
    case STORED_FAULT::FOREIGN_ATTACHMENT: return "foreign_attachment";
    case STORED_FAULT::UNKNOWN_RECORD_TYPE: return "unknown_record_type";
    case STORED_FAULT::LOCATION_CORNER: return "location_corner";
    case STORED_FAULT::GROUP_TYPE_NONE: return "group_type_none";
    case STORED_FAULT::SCHEMA_ID_SWAPPED: return "schema_id_swapped";
    case STORED_FAULT::NULL_CHILD: return "null_child";
    case STORED_FAULT::SCHEMA_FOR_NAME: return "schema_for_name";
    case STORED_FAULT::SYN_FROM_ITSELF: return "syn_from_itself";
  }
  return "?";
}

// Faults not listed are taken as faults of the section tree, and so is NONE. A new fault for
// another root must be added here, or its seed would be built from the wrong kind and come out
// sound.
STORED_ROOT stored_fault_root(STORED_FAULT fault) {
  switch (fault) {
    case STORED_FAULT::DANGLING_RECORD:
    case STORED_FAULT::SHARED_RECORD:
    case STORED_FAULT::ZERO_STRING_COUNT:
    case STORED_FAULT::LOW_STRING_COUNT:
    case STORED_FAULT::FOREIGN_ATTACHMENT:
    case STORED_FAULT::UNKNOWN_RECORD_TYPE: return STORED_ROOT::ASGN_TARGETS;
    case STORED_FAULT::LOCATION_CORNER: return STORED_ROOT::LOCATION;
    case STORED_FAULT::GROUP_TYPE_NONE:
    case STORED_FAULT::SCHEMA_ID_SWAPPED:
    case STORED_FAULT::NULL_CHILD:
    case STORED_FAULT::SCHEMA_FOR_NAME:
    case STORED_FAULT::SYN_FROM_ITSELF: return STORED_ROOT::NAME_RECORDS;
    default: return STORED_ROOT::SECTION_TREE;
  }
}

// Counts through the enum by value, leaving out NONE. It needs the enumerators to have no gaps and
// SYN_FROM_ITSELF to be the last; one added after that would be missed until the bound is changed.
std::vector<STORED_FAULT> stored_faults() {
  std::vector<STORED_FAULT> out;
  for (int f = static_cast<int>(STORED_FAULT::NONE) + 1;
       f <= static_cast<int>(STORED_FAULT::SYN_FROM_ITSELF); ++f)
    out.push_back(static_cast<STORED_FAULT>(f));
  return out;
}

// Depends in the same way on TYPE_DB being the first kind and NAME_RECORDS the last.
std::vector<STORED_ROOT> stored_roots() {
  std::vector<STORED_ROOT> out;
  for (int k = static_cast<int>(STORED_ROOT::TYPE_DB);
       k <= static_cast<int>(STORED_ROOT::NAME_RECORDS); ++k)
    out.push_back(static_cast<STORED_ROOT>(k));
  return out;
}

// The type database and the object cache have no faults, so for them the fault is ignored. A kind
// outside the enum gives an empty image.
std::vector<unsigned char> stored_seed(STORED_ROOT kind, STORED_FAULT fault) {
  stored_roots_init();
  switch (kind) {
    case STORED_ROOT::TYPE_DB: return type_db_seed();
    case STORED_ROOT::LOCATION: return location_seed(fault);
    case STORED_ROOT::ASGN_TARGETS: return targets_seed(fault);
    case STORED_ROOT::SECTION_TREE: return tree_seed(fault);
    case STORED_ROOT::OBJECT_CACHE: return cache_seed();
    case STORED_ROOT::NAME_RECORDS: return name_records_seed(fault);
  }
  return {};
}

// The type named for each kind must match the root that stored_seed writes for it. A kind outside
// the enum returns false and leaves error unset.
bool stored_read_walk(STORED_ROOT kind, const unsigned char* data, size_t size,
                      bool verify_checksum, std::string* error) {
  stored_roots_init();
  switch (kind) {
    case STORED_ROOT::TYPE_DB:
      return read_walk<VYR_TYPE_DB>(data, size, verify_checksum, error, walk_type_db);
    case STORED_ROOT::LOCATION:
      return read_walk<VYR_PARSED_LOCATION>(data, size, verify_checksum, error, walk_location);
    case STORED_ROOT::ASGN_TARGETS:
      return read_walk<STORED_TARGETS>(data, size, verify_checksum, error, walk_targets);
    case STORED_ROOT::SECTION_TREE:
      return read_walk<STORED_TREE>(data, size, verify_checksum, error, walk_tree);
    case STORED_ROOT::OBJECT_CACHE:
      return read_walk<RECORD_CACHE>(data, size, verify_checksum, error, walk_cache);
    case STORED_ROOT::NAME_RECORDS:
      return read_walk<STORED_NAME_RECORDS>(data, size, verify_checksum, error, walk_name_records);
  }
  return false;
}
