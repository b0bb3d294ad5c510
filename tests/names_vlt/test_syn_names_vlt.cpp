// Synthesized names and the lookup probe through a real archive file: every field comes
// back (the read image equals the written one), and a synthesized name that names itself as
// its origin is a read error.
#include <memory>
#include <string>
#include <vector>

#include "names_vlt_fixture.h"
#include "vyr_syn_access.h"
#include "vyr_vlt_containers.h"
#include "vyr_vlt_scope.h"

namespace {

// Stores synthesized names and search probes in a small root object, SYN_HOLDER, whose operator<<
// lists the fields in the order of the archive. A test fills a holder, passes it to
// file_round_trip and examines either the holder that comes back or the error text. The holder
// owns its raw pointers, so the tests give objects away when they push them and never delete them.
typedef VYR_INSTANCE_NAME_FLAG FLAG;

// Owns the names it stores; held synthesized names let go of their origin before they go,
// so that no lookup happens on the way out.
class SYN_HOLDER {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<SYN_HOLDER> s_thunk;

  SYN_HOLDER() = default;
  // Copying is ruled out because the destructor deletes the raw pointers, and two holders with the
  // same ones would delete them twice.
  SYN_HOLDER(const SYN_HOLDER&) = delete;
  SYN_HOLDER& operator=(const SYN_HOLDER&) = delete;
  ~SYN_HOLDER() {
    for (VYR_INSTANCE_NAME* name : names) {
      // An origin id of 0 stands for no origin. The reset is skipped while vlt_discarding() is
      // true, and the names are then deleted as they are.
      if (!vlt_discarding()) name->set_uint_data(UINT_SYN_FROM_ID, 0);
      delete name;
    }
    for (VYR_SEARCH_INSTANCE_NAME* probe : probes) delete probe;
  }
  void operator<<(VYR_VLT_SEGMENT& s) {
    vyr_vlt_scope::OBJECT_SCOPE object(s, &s_thunk, this);
    vyr_vlt_scope::field(s, "names", 1);
    // The names go through the thunk of their base class, whereas the probes below use the thunk
    // of their own class. A search name can thus be stored by either route, and the first test
    // takes both.
    vyr_xfr_vector(names, s, VYR_XFR_OWNED{&VYR_INSTANCE_NAME::s_thunk});
    vyr_vlt_scope::field(s, "probes", 2);
    vyr_xfr_vector(probes, s, VYR_XFR_OWNED{&VYR_SEARCH_INSTANCE_NAME::s_thunk});
  }

  std::vector<VYR_INSTANCE_NAME*> names;
  std::vector<VYR_SEARCH_INSTANCE_NAME*> probes;
};

VLT_CLASS_THUNK<SYN_HOLDER> SYN_HOLDER::s_thunk(VYR_VLT_PLAIN_RECORD(SYN_HOLDER, 0x57E50002, 1));

// A synthesized name with every stored field set.
VYR_SYN_INSTANCE_NAME* syn_name(uint32_t id, uint32_t from, int32_t number, ZRK_OC_ID schema) {
  auto* name = new VYR_SYN_INSTANCE_NAME();
  name->set_name_id(id);
  name->set_uint_data(UINT_SYN_FROM_ID, from);
  name->set_flag(FLAG(FLAG::COMB | FLAG::BURIED | FLAG::COMPILER_GENERATED | FLAG::LCELL));
  name->set_ischema_id(schema);
  // The number is set and read back through the test access class.
  VYR_SYN_INSTANCE_NAME_TEST_ACCESS::set_number(name, number);
  return name;
}

uint32_t uint_data(const VYR_INSTANCE_NAME* name, VYR_INAME_UINT_DATA_MEMBER which) {
  uint32_t value = 0xDEAD;
  EXPECT_TRUE(name->get_uint_data(which, &value)) << which;
  return value;
}

}  // namespace

TEST(StoredSynthesizedNames, SynthesizedNamesAndProbesComeBackWithTheirFields) {
  VYR_TEMP_DIR dir;
  SYN_HOLDER holder;
  // Names 7 and 8 both give 3 as their origin although the holder has no such name: the origin is
  // kept as an id and need not be present. The number -1 checks that the sign survives, and the
  // third name has zeros throughout.
  holder.names.push_back(syn_name(7, 3, 12, ZRK_OC_ID(1, 4)));
  holder.names.push_back(syn_name(8, 3, -1, ZRK_OC_ID()));
  holder.names.push_back(syn_name(9, 0, 0, ZRK_OC_ID(0, 0)));
  auto* probe = new VYR_SEARCH_INSTANCE_NAME("ent:u1~3");
  probe->set_name_id(41);
  probe->set_flag(FLAG(FLAG::INPUT));
  holder.probes.push_back(probe);
  // A probe held through the base class goes through its own virtual record.
  holder.names.push_back(new VYR_SEARCH_INSTANCE_NAME("ent:u2"));

  std::string error;
  std::unique_ptr<SYN_HOLDER> read(file_round_trip(dir.file("syn"), &holder, &error));
  ASSERT_NE(nullptr, read) << error;
  EXPECT_EQ(image_of(&holder), image_of(read.get()));
  ASSERT_EQ(4u, read->names.size());
  const struct {
    uint32_t id, from;
    int32_t number;
    ZRK_OC_ID schema;
  } expected[] = {{7, 3, 12, ZRK_OC_ID(1, 4)}, {8, 3, -1, ZRK_OC_ID()}, {9, 0, 0, ZRK_OC_ID(0, 0)}};
  // The loop stops at 3 because index 3 holds the search name, which is checked separately below.
  for (size_t i = 0; i < 3; ++i) {
    const VYR_INSTANCE_NAME* name = read->names[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(INAME_SYNTHESIZED, name->get_iname_type());
    EXPECT_EQ(expected[i].id, name->get_name_id());
    EXPECT_EQ(expected[i].from, uint_data(name, UINT_SYN_FROM_ID));
    EXPECT_EQ(expected[i].number, VYR_SYN_INSTANCE_NAME_TEST_ACCESS::number(name));
    EXPECT_EQ(expected[i].schema, name->get_ischema_id());
    EXPECT_EQ(uint32_t(FLAG::COMB | FLAG::BURIED | FLAG::COMPILER_GENERATED | FLAG::LCELL),
              name->get_flag().m_flag);
  }
  const auto* base_probe = dynamic_cast<const VYR_SEARCH_INSTANCE_NAME*>(read->names[3]);
  ASSERT_NE(nullptr, base_probe);
  std::string base_text;
  EXPECT_EQ("u2", base_probe->get_schema()->get_identifier(&base_text));
  ASSERT_EQ(1u, read->probes.size());
  const VYR_SEARCH_INSTANCE_NAME* probe_read = read->probes[0];
  EXPECT_EQ(41u, probe_read->get_name_id());
  EXPECT_EQ(uint32_t(FLAG::INPUT), probe_read->get_flag().m_flag);
  std::string text;
  // The probe was built from ent:u1~3. The identifier is the part behind the colon, with the ~3
  // still in it.
  EXPECT_EQ("u1~3", probe_read->get_schema()->get_identifier(&text));
}

TEST(StoredSynthesizedNames, ANameDerivedFromItselfIsARefusedRead) {
  VYR_TEMP_DIR dir;
  SYN_HOLDER holder;
  holder.names.push_back(syn_name(5, 2, 0, ZRK_OC_ID()));
  // Name 6 gives itself as origin. Name 5 before it is valid, but one bad name refuses the whole
  // read and no partly filled holder comes back.
  holder.names.push_back(syn_name(6, 6, 0, ZRK_OC_ID()));
  std::string error;
  std::unique_ptr<SYN_HOLDER> read(file_round_trip(dir.file("self"), &holder, &error));
  EXPECT_EQ(nullptr, read);
  // A null result could come from some other failure, so the text is checked to pin down the
  // reason.
  EXPECT_NE(std::string::npos, error.find("synthesized name derived from itself")) << error;
}
