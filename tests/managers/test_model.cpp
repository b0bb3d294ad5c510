// The model of the project database: creation from a path, writing and reading model files,
// the refusals of the write, and the payload's ownership.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "lodepersist/lodepersist.h"
#include "lodeproj/lodeproj.h"
#include "pyr_files/pyr_files.h"
#include "vyr_action_point_sys.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_model_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_root_file_sys.h"
#include "vyr_test_support.h"
#include "vyr_type_sys.h"
#include "vyr_vlt_scope.h"
#include "vyr_vlt_sys.h"

namespace {

// Its type string differs from the handler's, so the refusal test can pass a real model that
// belongs to some other handler.
class OTHER_MODEL : public KWN_MODEL {
 public:
  OTHER_MODEL() { set_type("other"); }
};

// Claims the type of this library without being one of its models.
class FAKE_VYR_MODEL : public KWN_MODEL {
 public:
  FAKE_VYR_MODEL() { set_type("vyr"); }
};

// The stored image of an instance. False with the condition when a class it holds cannot
// be stored.
bool stored_image(VYR_ACTION_PT_INSTANCE* inst, std::vector<unsigned char>* image,
                  std::string* failure) {
  // The scope must be alive during the write: the catch below depends on an internal error
  // arriving as an exception, whose condition text then tells the caller which check failed.
  VYR_THROWING_HANDLER_SCOPE scope;
  try {
    // A plain false result from the writer leaves the failure text as it was; only a thrown error
    // fills it.
    return vlt_write_ptr_to_buffer(*image, &vyr_xfr_ap_inst_ptr, inst);
  } catch (const MSG_INTERNAL_ERROR_THROWN& e) {
    *failure = e.condition();
    return false;
  }
}

// Matches by substring, so a test can look for a message without knowing what else stands on the
// captured line.
bool has_line(const VYR_DEBUG_CAPTURE& capture, const std::string& text) {
  for (const std::string& line : capture.lines())
    if (line.find(text) != std::string::npos) return true;
  return false;
}

class ModelTest : public ::testing::Test {
 protected:
  // Hands out a raw pointer that the test must account for: either a VYR_MODEL takes its name
  // service and deletes the instance with itself, or the test deletes it. The chip gives the
  // instance a nested object to check after the model is gone.
  VYR_CMP_ACTION_PT_INSTANCE* make_instance() {
    VYR_CMP_ACTION_PT_INSTANCE* inst =
        VYR_CMP_ACTION_PT_INSTANCE::create("cap_m", "top", "usr", "var");
    inst->create_chip("chip_a", VYR_CHIP_TYPE_DEFAULT);
    return inst;
  }

  // GoogleTest builds a new fixture object for each test, so files and handler are not shared
  // between tests.
  VYR_TEMP_DIR dir;
  VYR_MODEL_HANDLER handler;
};

}  // namespace

TEST_F(ModelTest, HandlerNamesItsTypeAndIsFoundInTheTable) {
  EXPECT_EQ("vyr", VYR_MODEL::s_model_type_string);
  EXPECT_EQ("vyr", handler.name_of_handled_type());
  EXPECT_EQ("vyr", handler.get_type_extension());
  // The table deletes a handler when it is removed, so it gets one of its own from the heap; the
  // fixture's member must not be passed here.
  ASSERT_TRUE(KWN_MODEL_HANDLER_TABLE::add_handler(new VYR_MODEL_HANDLER));
  KWN_MODEL* model = KWN_MODEL_HANDLER_TABLE::create_model("vyr", KWN_PATH{"u", "r", "i", "v"});
  ASSERT_NE(nullptr, model);
  EXPECT_EQ("vyr", model->get_type());
  delete model;
  // The table outlives this test and refuses a second handler of a type already present, so the
  // entry has to go before the test ends.
  EXPECT_TRUE(KWN_MODEL_HANDLER_TABLE::remove_handler("vyr"));
}

TEST_F(ModelTest, NewModelHoldsAnEmptyCompileInstanceNamedFromThePath) {
  // The texts count by position: index 0 becomes the user name, index 2 the instance name and
  // index 3 the variation name. The model itself keeps the whole path, including the fifth text,
  // which names nothing in the instance checks below.
  KWN_PATH path{"usr", "rev", "inst", "var", "more"};
  KWN_MODEL* model = handler.create_new_model(path);
  ASSERT_NE(nullptr, model);
  EXPECT_EQ("vyr", model->get_type());
  EXPECT_EQ(path, model->get_path());
  VYR_MODEL* own = dynamic_cast<VYR_MODEL*>(model);
  ASSERT_NE(nullptr, own);
  ASSERT_NE(nullptr, own->get_name_service());
  // The name service returns the instance by a more general type; the cast proves that a new model
  // starts with the compile kind and not the simulation kind.
  auto* inst = dynamic_cast<VYR_CMP_ACTION_PT_INSTANCE*>(own->get_name_service()->get_ap_inst());
  ASSERT_NE(nullptr, inst);
  EXPECT_EQ("inst", inst->get_name());
  EXPECT_EQ("usr", inst->get_user_name());
  EXPECT_EQ("var", inst->get_variation_name());
  EXPECT_EQ(nullptr, inst->get_chip());
  // The instance goes with the model (LSan checks).
  delete model;

  // A short path leaves the missing texts empty.
  model = handler.create_new_model(KWN_PATH{"only"});
  own = dynamic_cast<VYR_MODEL*>(model);
  ASSERT_NE(nullptr, own);
  // With one text in the path, index 2 is past the end and yields an empty name, while index 0
  // still supplies the user name.
  EXPECT_EQ("", own->get_name_service()->get_ap_inst()->get_name());
  EXPECT_EQ("only", own->get_name_service()->get_ap_inst()->get_user_name());
  delete model;
}

TEST_F(ModelTest, ModelWithoutServiceIsAnInternalError) {
  // The whole declaration is the checked statement, so the error has to come from the constructor,
  // with a condition that mentions m_name_service.
  EXPECT_INTERNAL_ERROR(VYR_MODEL model(nullptr), "m_name_service");
}

TEST_F(ModelTest, OrphanedPayloadOutlivesTheModel) {
  VYR_CMP_ACTION_PT_INSTANCE* inst = make_instance();
  // The model now owns the instance by way of its name service. Without the orphaning on the next
  // line, deleting the model would delete the instance too, and the reads further down would touch
  // freed memory.
  VYR_MODEL* model = new VYR_MODEL(inst->get_name_service());
  model->orphan_payload();
  EXPECT_EQ(nullptr, model->get_name_service());
  delete model;
  // Still whole (ASan checks the reads).
  EXPECT_EQ("cap_m", inst->get_name());
  EXPECT_EQ(inst, inst->get_name_service()->get_ap_inst());
  ASSERT_NE(nullptr, inst->get_chip());
  // Orphaning gave ownership back to the test, so this delete is needed to avoid a leak.
  delete inst;
}

TEST_F(ModelTest, WriteRefusesWhatIsNotAModelOfThisLibrary) {
  VYR_MODEL* orphaned = new VYR_MODEL(make_instance()->get_name_service());
  // Fetched before the orphaning, because afterwards the model returns null for its service and
  // the instance could no longer be reached for cleanup.
  VYR_NAME_SERVICE* service = orphaned->get_name_service();
  orphaned->orphan_payload();
  OTHER_MODEL other;
  FAKE_VYR_MODEL fake;
  // Each row fails a different condition. The fake is the subtle one: its type string is "vyr", so
  // a comparison of strings would accept it and only its real class tells it apart.
  struct CASE {
    const char* what;
    KWN_MODEL* model;
  } cases[] = {
      {"null", nullptr}, {"other type", &other}, {"fake", &fake}, {"no payload", orphaned}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    // A new capture for each case keeps the lines of one refusal from being counted against the
    // next.
    VYR_DEBUG_CAPTURE capture;
    std::string file = dir.file("refused.kwn");
    EXPECT_FALSE(handler.write_model_to_file(c.model, KWN_FILE_MODEL(FIO_PATH(file))));
    EXPECT_FALSE(FIO_FILE_SYSTEM::exists(FIO_PATH(file)));
    // A successful write leaves two files, the named one and the ".vyr" beside it, so a refusal
    // has to be checked against both names.
    EXPECT_FALSE(FIO_FILE_SYSTEM::exists(FIO_PATH(dir.file("refused.vyr"))));
    // That line belongs to writes that were begun and then failed. A refusal comes earlier and
    // must not produce it.
    EXPECT_FALSE(has_line(capture, "An error occurred while writing the database."));
  }
  delete orphaned;
  // The orphaned model no longer deletes the instance, so it is released through the service kept
  // above.
  service->delete_ap_inst();
}

TEST_F(ModelTest, WriteIntoAMissingDirectoryFailsWithTheTrace) {
  VYR_MODEL model(make_instance()->get_name_service());
  VYR_DEBUG_CAPTURE capture;
  // The model is valid here and only the directory is absent, so this failure must leave the trace
  // line that a refusal does not.
  EXPECT_FALSE(
      handler.write_model_to_file(&model, KWN_FILE_MODEL(FIO_PATH(dir.file("no/such/m.vyr")))));
  EXPECT_TRUE(has_line(capture, "An error occurred while writing the database."));
}

TEST_F(ModelTest, WrittenModelReadsBackEqualFromThePathWithoutExtension) {
  VYR_MODEL model(make_instance()->get_name_service());
  std::vector<unsigned char> written;
  std::string failure;
  // The image taken before the write is the reference for the comparison at the end. Only a
  // condition containing "is not stored" leads to a skip; any other condition fails the test, so
  // an unrelated error cannot hide behind the skip.
  if (!stored_image(model.get_name_service()->get_ap_inst(), &written, &failure)) {
    ASSERT_NE(std::string::npos, failure.find("is not stored")) << failure;
    GTEST_SKIP() << "waits for the stored instance: " << failure;
  }
  // The file model's own extension is touched; the archive goes beside it as ".vyr".
  ASSERT_TRUE(handler.write_model_to_file(&model, KWN_FILE_MODEL(FIO_PATH(dir.file("m.kwn")))));
  EXPECT_TRUE(FIO_FILE_SYSTEM::exists(FIO_PATH(dir.file("m.kwn"))));
  EXPECT_TRUE(FIO_FILE_SYSTEM::exists(FIO_PATH(dir.file("m.vyr"))));

  // These texts differ from the names inside the instance, which separates the two sources: the
  // model's path comes from this argument, while the name "cap_m" must come from the archive.
  KWN_PATH path{"u2", "r2", "i2", "v2"};
  // No file "m.any" was written. The read succeeds because the extension is replaced and "m.vyr"
  // is opened.
  KWN_MODEL* read = handler.read_model_from_file(path, KWN_FILE_MODEL(FIO_PATH(dir.file("m.any"))));
  ASSERT_NE(nullptr, read);
  EXPECT_EQ("vyr", read->get_type());
  EXPECT_EQ(path, read->get_path());
  VYR_MODEL* own = dynamic_cast<VYR_MODEL*>(read);
  ASSERT_NE(nullptr, own);
  VYR_ACTION_PT_INSTANCE* inst = own->get_name_service()->get_ap_inst();
  ASSERT_NE(nullptr, inst);
  // The read must build a new object, so equality is judged by storing it again and comparing the
  // bytes, not by pointer.
  EXPECT_NE(model.get_name_service()->get_ap_inst(), inst);
  EXPECT_EQ("cap_m", inst->get_name());
  std::vector<unsigned char> reread;
  ASSERT_TRUE(stored_image(inst, &reread, &failure)) << failure;
  EXPECT_EQ(written, reread);
  delete read;
}

TEST_F(ModelTest, UnreadableFilesGiveNoModel) {
  // Damaged bytes, and an archive whose root is no instance.
  {
    // The inner block destroys the stream, which flushes and closes the file before the handler
    // tries to read it. The archive in the next block is closed the same way.
    std::ofstream out(dir.file("junk.vyr"), std::ios::binary);
    out << "not an archive at all";
  }
  {
    VLT_ARCHIVE archive(dir.file("types").c_str());
    VYR_TYPE_DB types;
    // This archive is well formed and has the right extension, so nothing but the class of its
    // root object can make the read fail.
    ASSERT_TRUE(vlt_write_ptr(archive, "", VLT_VYR_SEG_BASE::extension(),
                              &vyr_xfr_root_ptr<VYR_TYPE_DB>, &types));
  }
  for (const char* name : {"missing.vyr", "junk.vyr", "types.vyr"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(nullptr, handler.read_model_from_file(KWN_PATH{"u"},
                                                    KWN_FILE_MODEL(FIO_PATH(dir.file(name)))));
  }
}

TEST_F(ModelTest, ASimulationInstanceIsAModelRootToo) {
  VYR_SIM_ACTION_PT_INSTANCE* sim = VYR_SIM_ACTION_PT_INSTANCE::create("sap_m", "top", "u", "v");
  ASSERT_NE(nullptr, sim->get_name_service());
  // The model takes over the simulation instance through its service and deletes it at the end of
  // the test.
  VYR_MODEL model(sim->get_name_service());
  // The name already ends in ".vyr", so the touched file and the archive share one path, and the
  // read below shows that the archive's content survives this.
  ASSERT_TRUE(handler.write_model_to_file(&model, KWN_FILE_MODEL(FIO_PATH(dir.file("s.vyr")))));
  KWN_MODEL* read =
      handler.read_model_from_file(KWN_PATH(), KWN_FILE_MODEL(FIO_PATH(dir.file("s.vyr"))));
  ASSERT_NE(nullptr, read);
  VYR_MODEL* own = dynamic_cast<VYR_MODEL*>(read);
  ASSERT_NE(nullptr, own);
  // The cast shows that the concrete class is kept through the file, although model and service
  // handle the instance by its general type.
  auto* inst = dynamic_cast<VYR_SIM_ACTION_PT_INSTANCE*>(own->get_name_service()->get_ap_inst());
  ASSERT_NE(nullptr, inst);
  EXPECT_EQ("sap_m", inst->get_name());
  delete read;
}
