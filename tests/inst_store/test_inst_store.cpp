// Whole instances through root files: a populated compile instance comes back field for
// field, the other kinds keep their own fields, failed reads of damaged files leave nothing
// behind, and stage databases open across the two word sizes.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ap_inst_world.h"
#include "cross_instance.h"
#include "lodepersist/lodepersist.h"
#include "vyr_action_point_sys.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_clock_sys.h"
#include "vyr_design_unit_sys.h"
#include "vyr_location_sys.h"
#include "vyr_options_sys.h"
#include "vyr_root_file_sys.h"
#include "vyr_short_name_sys.h"
#include "vyr_stage_db_sys.h"
#include "vyr_vlt_sys.h"

namespace {

typedef VYR_CMP_ACTION_PT_INSTANCE CAP;

class InstStore : public ApInstTest {
 protected:
  // Writes the instance as the root of the archive on `base`.
  template <class T, class B>
  void write(const std::string& base, T* inst, bool (*xfr)(VLT_SEGMENT_TEMPLATE<B>&, T*&)) {
    VLT_ARCHIVE archive(base.c_str());
    ASSERT_TRUE(vlt_write_ptr(archive, "", VLT_VYR_SEG_BASE::extension(), xfr, inst));
  }
  // Reads a compile instance; null with the read error in `error` when it fails.
  CAP* read_cap(const std::string& base, std::string* error = nullptr) {
    VLT_ARCHIVE archive(base.c_str());
    CAP* read = nullptr;
    try {
      EXPECT_TRUE(vyr_read_cap_inst_root(read, archive));
    } catch (const VLT_DATABASE_EXCEPTION& e) {
      if (error) *error = e.what();
      EXPECT_EQ(nullptr, read);
    }
    return read;
  }
  // The shared instance (cross_instance.h), owned by the test; names a and b at m_a, m_b.
  CAP* populated() {
    m_built.emplace_back(cross_build_instance(&m_a, &m_b));
    return m_built.back().get();
  }
  std::vector<std::unique_ptr<CAP>> m_built;
  uint32_t m_a = 0, m_b = 0;
  VYR_TEMP_DIR m_dir;
};

std::string path_of(const VYR_INSTANCE_NAME* name) { return name->get_hierarchy_path(); }

}  // namespace

// A compile instance with names, synonyms, libraries, digests, a section with options on
// names, a clock, chips with devices and source files reads back equal, and its service and
// body refer to the read instance.
TEST_F(InstStore, PopulatedCompileInstanceReadsBackFieldForField) {
  CAP* inst = populated();
  VYR_INSTANCE_NAME* tree = inst->get_action_pt_tree();
  VYR_INSTANCE_NAME* a = (*inst->get_name_vector())[m_a];
  VYR_INSTANCE_NAME* b = (*inst->get_name_vector())[m_b];

  std::string base = m_dir.file("cmp");
  write<CAP>(base, inst, &vyr_xfr_cap_inst_ptr);
  std::string error;
  std::unique_ptr<CAP> read(read_cap(base, &error));
  ASSERT_NE(nullptr, read) << error;

  EXPECT_EQ(&CAP::s_thunk, read->vlt_thunk_info());
  EXPECT_EQ("user", read->get_user_name());
  EXPECT_EQ("var", read->get_variation_name());
  EXPECT_TRUE(read->complete_successfully());
  EXPECT_TRUE(read->test_compile_status(CMP_STATUS_DBB_COMPLETE));
  EXPECT_FALSE(read->get_enable_daj());
  ASSERT_NE(nullptr, read->get_name_service());
  EXPECT_EQ(read.get(), read->get_name_service()->get_ap_inst());
  EXPECT_NE(nullptr, read->get_type_db());
  ASSERT_NE(nullptr, read->get_source_components());

  // Names at the ids they were stored at, with their paths.
  VYR_INAME_VEC* written = inst->get_name_vector();
  VYR_INAME_VEC* names = read->get_name_vector();
  ASSERT_EQ(written->size(), names->size());
  EXPECT_EQ(nullptr, (*names)[0]);
  for (size_t id = 1; id < names->size(); ++id) {
    SCOPED_TRACE(id);
    ASSERT_EQ((*written)[id] == nullptr, (*names)[id] == nullptr);
    if (!(*names)[id]) continue;
    EXPECT_EQ(id, (*names)[id]->get_name_id());
  }
  VYR_NAME_MGR::init(read.get());
  EXPECT_EQ(path_of(b), path_of((*names)[b->get_name_id()]));
  VYR_NAME_MGR::uninit();
  ASSERT_NE(nullptr, read->get_action_pt_tree());
  EXPECT_EQ(tree->get_name_id(), read->get_action_pt_tree()->get_name_id());

  // Body: synonyms, library, digests.
  // The body's forwarders are protected: reached through member pointers of the test class.
  auto synonyms_of = &TEST_CAP::get_internal_synonyms;
  auto library_of = &TEST_CAP::get_iname_library;
  VYR_NAME_ID_VEC* synonyms = (read.get()->*synonyms_of)(a->get_name_id());
  ASSERT_NE(nullptr, synonyms);
  EXPECT_EQ(*(inst->*synonyms_of)(a->get_name_id()), *synonyms);
  std::string library;
  (read.get()->*library_of)((*names)[a->get_name_id()], &library);
  EXPECT_EQ("work", library);
  std::string digest;
  EXPECT_TRUE(read->get_partition_md5(VYR_PARTITION_POST_MAP, "p", &digest));
  EXPECT_EQ("d41d8cd9", digest);
  EXPECT_TRUE(read->get_partition_md5(VYR_PARTITION_POST_FIT, "q", &digest));
  EXPECT_EQ("00ff", digest);
  EXPECT_FALSE(read->get_partition_md5(VYR_PARTITION_POST_FIT, "p", &digest));

  // Section, clock, chips and files.
  EXPECT_EQ(1u, read->get_clocks()->size());
  ASSERT_NE(nullptr, read->get_chip());
  EXPECT_EQ("chip0", read->get_chip()->get_name());
  EXPECT_EQ(VYR_CHIP_USER_CREATED, read->get_chip()->get_type());
  ASSERT_NE(nullptr, read->get_chip()->get_device());
  EXPECT_EQ("DEV_X", read->get_chip()->get_device()->get_name());
  // The location option on a name refers to the read chip.
  VYR_NAME_MGR::init(read.get());
  VYR_OPTION* pin = (*names)[b->get_name_id()]->find_single_option(var(156));
  ASSERT_NE(nullptr, pin);
  auto* location = dynamic_cast<VYR_LOCATION_OPTION*>(pin);
  ASSERT_NE(nullptr, location);
  EXPECT_EQ(read->get_chip(), location->get_chip());
  VYR_NAME_MGR::uninit();
  ASSERT_EQ(2u, read->size_source_file());
  EXPECT_EQ("top.v", (*read->begin_source_file())->get_unmodified_filename());
  EXPECT_NE(nullptr, read->find_source_file("pkg.vhd", nullptr));

  // Entities, by exact name and ignoring case, on their components.
  VYR_ENTITY* cnt = read->find_entity("Cnt", true);
  ASSERT_NE(nullptr, cnt);
  EXPECT_EQ(*read->begin_source_file(), cnt->get_file());
  EXPECT_NE(nullptr, read->find_entity("cnt", true));
  EXPECT_NE(nullptr, read->find_entity("CNT", false));
  auto on_components = [&read] {
    size_t entities = 0;
    VYR_SOURCE_COMPONENT_COL* comps = read->get_source_components();
    for (auto it = comps->begin(); it != comps->end(); ++it)
      entities += std::distance((*it)->begin_entity(), (*it)->end_entity());
    return entities;
  };
  EXPECT_EQ(3u, on_components());
  // The twin belongs to the read instance: its file's units go with it, and it is freed once.
  read->destroy_source_file(read->find_source_file("pkg.vhd", nullptr));
  EXPECT_EQ(2u, on_components());
  EXPECT_NE(nullptr, read->find_entity("Cnt", true));
  EXPECT_EQ(nullptr, names->back());
}

// Each instance kind reads back as its own class; a software-build instance keeps its nine
// texts, empty ones too.
TEST_F(InstStore, SimulationAndSoftwareBuildInstancesKeepTheirKindAndFields) {
  VYR_FRM_ACTION_POINT frm_point("frm");
  std::unique_ptr<VYR_FRM_ACTION_PT_INSTANCE> frm(frm_point.create_instance("u", "v", nullptr));
  frm->m_prev_processor = "cpu";
  frm->m_prev_link_command_line_options = "-lm";
  frm->m_prev_use_c_preprocessor = true;
  frm->m_disable_programming_file_generation = true;
  std::string base = m_dir.file("frm");
  write<VYR_FRM_ACTION_PT_INSTANCE>(base, frm.get(), &vyr_xfr_fap_inst_ptr);
  {
    VLT_ARCHIVE archive(base.c_str());
    VYR_FRM_ACTION_PT_INSTANCE* read = nullptr;
    ASSERT_TRUE(vlt_read_ptr(archive, "", "vyr", &vyr_xfr_fap_inst_ptr, read));
    std::unique_ptr<VYR_FRM_ACTION_PT_INSTANCE> owned(read);
    EXPECT_EQ(&VYR_FRM_ACTION_PT_INSTANCE::s_thunk, read->vlt_thunk_info());
    EXPECT_EQ("cpu", read->m_prev_processor);
    EXPECT_EQ("", read->m_prev_toolset);
    EXPECT_EQ("-lm", read->m_prev_link_command_line_options);
    EXPECT_TRUE(read->m_prev_use_c_preprocessor);
    EXPECT_TRUE(read->m_disable_programming_file_generation);
    EXPECT_EQ("u", read->get_user_name());
  }
  // Any kind through the model-file transfer.
  {
    VLT_ARCHIVE archive(base.c_str());
    VYR_ACTION_PT_INSTANCE* read = nullptr;
    ASSERT_TRUE(vlt_read_ptr(archive, "", "vyr", &vyr_xfr_ap_inst_ptr, read));
    std::unique_ptr<VYR_ACTION_PT_INSTANCE> owned(read);
    EXPECT_EQ(&VYR_FRM_ACTION_PT_INSTANCE::s_thunk, read->vlt_thunk_info());
  }
}

// The compile-instance read releases what the pointer held, also when the read fails: a
// simulation instance, a truncated file and a missing file give null with their reports.
TEST_F(InstStore, CompileReadReleasesTheHeldInstanceAndFailsCleanly) {
  TEST_CAP* inst = create("top");
  std::string cmp = m_dir.file("cmp");
  write<CAP>(cmp, inst, &vyr_xfr_cap_inst_ptr);

  open(inst);
  VYR_CMP_ACTION_POINT point("cap", inst->get_action_pt_tree());
  VYR_SIM_ACTION_POINT sim_point("sim", &point);
  std::unique_ptr<VYR_SIM_ACTION_PT_INSTANCE> sim(sim_point.create_instance("u", "v", nullptr));
  std::string sim_base = m_dir.file("sim");
  write<VYR_SIM_ACTION_PT_INSTANCE>(sim_base, sim.get(), &vyr_xfr_sap_inst_ptr);

  std::string cut = m_dir.file("cut");
  {
    std::ifstream in(cmp + ".vyr", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 64u);
    std::ofstream(cut + ".vyr", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  }
  struct {
    std::string base;
    std::string error;
  } const cases[] = {
      {sim_base, "reference to an object of the wrong class"},
      {cut, "truncated segment"},
      {m_dir.file("none"), "cannot open " + m_dir.file("none") + ".vyr: No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base);
    CAP* held = new CAP("old", "u", "v", "");
    VLT_ARCHIVE archive(c.base.c_str());
    std::string error;
    try {
      EXPECT_FALSE(vyr_read_cap_inst_root(held, archive));
    } catch (const VLT_DATABASE_EXCEPTION& e) {
      error = e.what();
    }
    EXPECT_EQ(c.error, error);
    EXPECT_EQ(nullptr, held);  // the old one was deleted (the sanitizer build checks it)
  }
  // A sound file replaces the held instance.
  CAP* held = new CAP("old", "u", "v", "");
  VLT_ARCHIVE archive(cmp.c_str());
  ASSERT_TRUE(vyr_read_cap_inst_root(held, archive));
  std::unique_ptr<CAP> owned(held);
  EXPECT_EQ(inst->get_name_vector()->size(), held->get_name_vector()->size());
}

// A chip refers to the short-name database it was handed: the instance's own comes back as
// the read instance's, none as none; one that the instance does not own is refused, and
// the failed read leaves nothing behind (the sanitizer build checks it).
TEST_F(InstStore, ChipRefersToItsInstancesShortNameDatabase) {
  TEST_CAP* inst = create("top");
  VYR_CHIP* handed = inst->create_chip("handed", VYR_CHIP_USER_CREATED);
  inst->create_chip("none", VYR_CHIP_USER_CREATED);
  handed->set_short_name_db(inst->get_short_name_db());
  std::string base = m_dir.file("own");
  write<CAP>(base, inst, &vyr_xfr_cap_inst_ptr);
  std::string error;
  std::unique_ptr<CAP> read(read_cap(base, &error));
  ASSERT_NE(nullptr, read) << error;
  ASSERT_NE(nullptr, read->get_short_name_db());
  ASSERT_NE(nullptr, read->find_chip("handed"));
  ASSERT_NE(nullptr, read->find_chip("none"));
  EXPECT_EQ(read->get_short_name_db(), read->find_chip("handed")->get_short_name_db());
  EXPECT_EQ(nullptr, read->find_chip("none")->get_short_name_db());

  // A database of the chip's own, owned by nothing in the file; and the database of another
  // instance stored inside this one (as a subsection).
  VYR_SHORT_NAME_DB loose;
  TEST_CAP* other = create("other");
  m_insts.back().release();
  m_insts.pop_back();
  inst->create_sections(CAP::SECTION_TYPE)->push_back(other);
  struct {
    VYR_SHORT_NAME_DB* db;
    const char* error;
  } const cases[] = {
      {&loose, "object that nothing owns"},
      {other->get_short_name_db(), "chip with the short-name database of another instance"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    handed->set_short_name_db(c.db);
    std::string bad = m_dir.file("bad");
    write<CAP>(bad, inst, &vyr_xfr_cap_inst_ptr);
    std::string refused;
    EXPECT_EQ(nullptr, read_cap(bad, &refused));
    EXPECT_EQ(c.error, refused);
  }
  handed->set_short_name_db(inst->get_short_name_db());
}

namespace {

// What reading an image as a compile instance gives: "" when it read (the instance is then
// destroyed), else the read error's text. Internal errors and other exceptions fail the test.
std::string read_image(const std::vector<unsigned char>& image) {
  CAP* root = nullptr;
  try {
    bool ok = vlt_read_ptr_from_buffer(image.data(), image.size(), &vyr_xfr_cap_inst_ptr, root);
    EXPECT_TRUE(ok);
    delete root;
    return "";
  } catch (const VLT_DATABASE_EXCEPTION& e) {
    EXPECT_EQ(nullptr, root);
    return e.what();
  } catch (const MSG_INTERNAL_ERROR_THROWN& e) {
    ADD_FAILURE() << "internal error \"" << e.condition() << "\"";
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what();
  }
  return "?";
}

constexpr size_t kHeaderSize = 40;

}  // namespace

// Every cut point of the payload, sealed again so the reader meets the end inside the
// objects: each gives the truncation report, and destroying the half-read instance is clean.
TEST_F(InstStore, EveryCutOfAnInstanceFileIsATruncationReport) {
  std::vector<unsigned char> seed;
  ASSERT_TRUE(vlt_write_ptr_to_buffer(seed, &vyr_xfr_cap_inst_ptr, static_cast<CAP*>(populated())));
  EXPECT_EQ("", read_image(seed));
  VYR_THROWING_HANDLER_SCOPE handler;
  // The reader runs out inside the class table, a count, a text, an array or a token.
  const std::set<std::string> truncation = {
      "class table exceeds the segment",  "class name exceeds the segment",
      "count exceeds the segment",        "text length exceeds the segment",
      "array length exceeds the segment", "truncated segment"};
  for (size_t cut = kHeaderSize; cut < seed.size(); ++cut) {
    std::vector<unsigned char> image(seed.begin(), seed.begin() + cut);
    vlt_seal_buffer(image);
    std::string error = read_image(image);
    EXPECT_EQ(1u, truncation.count(error)) << "cut at " << cut << ": " << error;
    if (HasFailure()) return;
  }
}

// Every payload byte flipped with several masks and sealed again: a sound instance or a read
// error, never an internal error, a crash or a leak (the sanitizer build checks the last two).
TEST_F(InstStore, EveryFlippedAndResealedByteReadsOrFailsCleanly) {
  std::vector<unsigned char> seed;
  ASSERT_TRUE(vlt_write_ptr_to_buffer(seed, &vyr_xfr_cap_inst_ptr, static_cast<CAP*>(populated())));
  VYR_THROWING_HANDLER_SCOPE handler;
  for (size_t at = kHeaderSize; at < seed.size(); ++at) {
    for (unsigned char mask : {0x01, 0x08, 0x40, 0xFF}) {
      std::vector<unsigned char> image = seed;
      image[at] = static_cast<unsigned char>(image[at] ^ mask);
      vlt_seal_buffer(image);
      SCOPED_TRACE("byte " + std::to_string(at) + " mask " + std::to_string(mask));
      read_image(image);
      if (HasFailure()) return;
    }
  }
}

// Each null reference of the file in turn is pointed at the root (a section) and at the name
// service: the instance reads or the read fails cleanly, and a reference of a kind that cannot
// name either (the chip's short-name database among them) is refused as of the wrong class.
TEST_F(InstStore, NullReferencesPointedElsewhereReadOrFailCleanly) {
  std::vector<unsigned char> seed;
  ASSERT_TRUE(vlt_write_ptr_to_buffer(seed, &vyr_xfr_cap_inst_ptr, static_cast<CAP*>(populated())));
  std::istringstream listing(vlt_dump_buffer(seed.data(), seed.size()));
  std::vector<size_t> nulls;
  std::string service;  // the object number of the name service
  for (std::string line; std::getline(listing, line);) {
    if (line.find(" ref null") != std::string::npos) nulls.push_back(std::stoul(line));
    size_t at = line.find(" ref new #");
    if (at != std::string::npos && line.find("VYR_AP_INST_NAME_SERVICE") != std::string::npos)
      service = line.substr(at + 10, line.find(' ', at + 10) - at - 10);
  }
  ASSERT_FALSE(nulls.empty());
  ASSERT_FALSE(service.empty());
  ASSERT_LT(std::stoul(service), 128u);  // one byte as a number
  const unsigned char kRefBack = 0x11;   // a reference to an object already read, by number
  VYR_THROWING_HANDLER_SCOPE handler;
  std::set<std::string> reports;
  for (size_t at : nulls) {
    ASSERT_EQ(0x10, seed[at]);  // the null reference
    for (unsigned char object :
         {static_cast<unsigned char>(0), static_cast<unsigned char>(std::stoul(service))}) {
      std::vector<unsigned char> image(seed.begin(), seed.begin() + at);
      image.push_back(kRefBack);
      image.push_back(object);
      image.insert(image.end(), seed.begin() + at + 1, seed.end());
      vlt_seal_buffer(image);
      SCOPED_TRACE("null reference at " + std::to_string(at));
      reports.insert(read_image(image));
      if (HasFailure()) return;
    }
  }
  EXPECT_EQ(1u, reports.count("reference to an object of the wrong class"));
}

namespace {

// Runs a helper program with its arguments; its exit status, or -1.
int run(const std::string& program, const std::vector<std::string>& args,
        std::string* out = nullptr) {
  std::string command = "'" + program + "'";
  for (const std::string& arg : args) command += " '" + arg + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char buffer[256];
  std::string text;
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
  if (out) *out = text;
  int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// A stage database written by the build of the other word size opens here equal to the
// instance it was written from, and the one written here opens there.
TEST_F(InstStore, StageDatabasesOpenAcrossWordSizes) {
  const std::string other = VYR_OTHER_WORD_SIZE_HELPER;
  std::string bits;
  if (access(other.c_str(), X_OK) != 0 || run(other, {"bits"}, &bits) != 0)
    GTEST_SKIP() << "waits for the other word size's build: " << other;
  ASSERT_NE(std::to_string(sizeof(void*) * 8) + "\n", bits) << other << " has this word size";
  VYR_TEMP_DIR here, there;
  // Written here (by this build's helper, so that no cache of this process holds it).
  ASSERT_EQ(0, run(VYR_OWN_HELPER, {"write", here.path()}));
  EXPECT_EQ(0, run(other, {"check", here.path()}));
  // Written there, read here.
  ASSERT_EQ(0, run(other, {"write", there.path()}));
  std::string file = there.path() + "/" +
                     vyr_vlt_file_name("top", vyr_vlt_type_to_db_type(CAP::VLT_CMP));
  ASSERT_EQ(".vyr", file.substr(file.size() - 4));
  std::string base = file.substr(0, file.size() - 4);
  std::unique_ptr<CAP> built(cross_build_instance());
  std::string error;
  std::unique_ptr<CAP> read(read_cap(base, &error));
  ASSERT_NE(nullptr, read) << error;
  EXPECT_EQ(cross_describe(built.get()), cross_describe(read.get()));
}
