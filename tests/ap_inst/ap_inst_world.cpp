/*
 * Makes compile instances, names below them and options on those names for the instance tests, and
 * passes an instance through an archive and back. The fixture owns the instances in m_insts.
 * create() leaves no name manager behind, so a test that adds names calls open() first.
 */
#include "ap_inst_world.h"

#include "lodepersist/lodepersist.h"
#include "vyr_options_sys.h"
#include "vyr_root_file_sys.h"
#include "vyr_section_sys.h"

void ApInstTest::TearDown() {
  // A test may have removed the manager itself, hence the question. It has to go before the
  // instances, as it may still be open on one of them.
  if (VYR_NAME_MGR::is_initialized()) VYR_NAME_MGR::uninit();
  m_insts.clear();
}

TEST_CAP* ApInstTest::create(const std::string& hpath_to_root) {
  m_insts.emplace_back(new TEST_CAP("cap", "user", "var", hpath_to_root));
  TEST_CAP* inst = m_insts.back().get();
  inst->create_type_db();
  VYR_NAME_MGR::init(inst);
  inst->initialize_name_vector(hpath_to_root);
  VYR_NAME_MGR::uninit();
  return inst;
}

void ApInstTest::open(TEST_CAP* inst) {
  if (VYR_NAME_MGR::is_initialized()) VYR_NAME_MGR::uninit();
  VYR_NAME_MGR::init(inst);
}

VYR_INSTANCE_NAME* ApInstTest::child(TEST_CAP* inst, VYR_INSTANCE_NAME* parent, const char* unit) {
  // Each child is an instance of the component with the empty name; unit names the schema only.
  VYR_SOURCE_COMPONENT* comp = inst->get_source_components()->find("");
  VYR_INSTANCE_SCHEMA* schema =
      inst->get_name_service()->create_component_instance_schema(unit, comp, nullptr, nullptr);
  return VYR_INSTANCE_NAME::create_normal_name(nullptr, parent, schema, VYR_INSTANCE_NAME_FLAG());
}

VYR_CMP_ACTION_PT_INSTANCE* round_trip_cap_inst(const std::string& base,
                                                VYR_CMP_ACTION_PT_INSTANCE* inst) {
  {
    // The block ends this archive's life before the same base is opened for reading.
    VLT_ARCHIVE archive(base.c_str());
    EXPECT_TRUE(
        vlt_write_ptr(archive, "", VLT_VYR_SEG_BASE::extension(), &vyr_xfr_cap_inst_ptr, inst));
  }
  VLT_ARCHIVE archive(base.c_str());
  VYR_CMP_ACTION_PT_INSTANCE* read = nullptr;
  try {
    EXPECT_TRUE(vyr_read_cap_inst_root(read, archive));
  } catch (const VLT_DATABASE_EXCEPTION& e) {
    ADD_FAILURE() << e.what();
  }
  return read;
}

VYR_OPTION* ApInstTest::option_on(VYR_SECTION* section, VYR_INSTANCE_NAME* on,
                                  MRV_VARIABLE_TYPE_ENUM type, const char* value) {
  std::string target = on->get_short_hpath();
  VYR_ASSIGNMENT* asgn = section->create_assignment(nullptr, nullptr, "", target.c_str(), type,
                                                    nullptr, value, nullptr);
  // gtest's ASSERT forms need a function returning void, so this one goes on and tests for null
  // itself.
  EXPECT_NE(nullptr, asgn);
  return asgn ? asgn->create_option(on) : nullptr;
}
