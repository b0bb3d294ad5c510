// Writes the stage database the Tcl suite reads: names of every kind the debug commands list,
// synthesized names, locations, instance, multi-valued and global assignments, and one
// assignment with two options. Usage: vyr_tcl_fixture DIR (the database goes below DIR/db).
// Prints the database file's path.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "pyr_files/pyr_files.h"
#include "pyr_notes/pyr_msgs.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_asgn_sys.h"
#include "vyr_inst_name_sys.h"
#include "vyr_inst_schema_sys.h"
#include "vyr_stage_db_sys.h"
#include "vyr_test_helpers_sys.h"

namespace {

typedef VYR_INSTANCE_NAME_FLAG FLAG;

const MRV_VARIABLE_TYPE_ENUM kOptEffort = MRV_VARIABLE_TYPE_ENUM(10);
const MRV_VARIABLE_TYPE_ENUM kFanoutCap = MRV_VARIABLE_TYPE_ENUM(11);
const MRV_VARIABLE_TYPE_ENUM kMacroDefine = MRV_VARIABLE_TYPE_ENUM(60);

// The name at path, with exactly these flags.
VYR_INSTANCE_NAME* name_of(VYR_TEST_HELPERS& helpers, const char* path, uint32_t flags) {
  VYR_INSTANCE_NAME* name = helpers.create_names_from_path(path, nullptr);
  name->get_flags().clear_flag();
  name->get_flags().set_flag(flags);
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || chdir(argv[1]) != 0) {
    std::fprintf(stderr, "usage: vyr_tcl_fixture DIR (an existing directory)\n");
    return 2;
  }
  std::string file;
  {
    VYR_TEST_HELPERS helpers("top");
    VYR_CMP_ACTION_PT_INSTANCE* cap = helpers.get_cap();
    const uint32_t netlist = FLAG::FROM_SOURCE | FLAG::POST_SYNTHESIS;

    // A hierarchy with a location, holding a register, a gate and a memory.
    VYR_INSTANCE_NAME* core = helpers.create_component_instance("alu", "core", nullptr);
    core->get_flags().set_flag(netlist);
    core->get_schema()->set_location(
        new MSG_LOCATION_SCHEMA(MSG_LOCATION_SCHEMA::TYPE_SOURCE, "rtl/top.v", 7, "alu core();"));
    VYR_INSTANCE_NAME* r1 = name_of(helpers, "core|r1", FLAG::REG | netlist);
    VYR_INSTANCE_NAME* g1 = name_of(helpers, "core|g1", FLAG::COMB | netlist);
    name_of(helpers, "core|ram", FLAG::MEMORY | netlist);
    // Pins; in_a has a location assignment.
    VYR_INSTANCE_NAME* in_a = name_of(helpers, "in_a", FLAG::INPUT | netlist);
    VYR_INSTANCE_NAME* out_b = name_of(helpers, "out_b", FLAG::OUTPUT | netlist);
    name_of(helpers, "io_c", FLAG::BIDIR | netlist);
    // A bus: the group and its two bits, all inputs.
    name_of(helpers, "data[0]", FLAG::INPUT | netlist);
    name_of(helpers, "data[1]", FLAG::INPUT | netlist);
    VYR_INSTANCE_NAME* data = helpers.create_names_from_path("data[0]", nullptr)->get_m_group();
    if (data) data->get_flags().set_flag(FLAG::INPUT | netlist);
    // Only in the settings file.
    name_of(helpers, "wkr_only", FLAG::USER_ENTERED);
    // Two numbered names synthesized from the gate: its count goes to 2.
    for (int i = 0; i < 2; ++i) {
      VYR_INSTANCE_NAME* syn = VYR_INSTANCE_NAME::create_synthesized_name(g1, "", true, false);
      syn->get_flags().clear_flag();
      syn->get_flags().set_flag(FLAG::COMB | FLAG::COMPILER_GENERATED | FLAG::POST_SYNTHESIS);
    }

    helpers.create_instance_assignment(MRV_VARIABLE_TYPE_PIN_SITE, "PIN_A1", in_a);
    helpers.create_instance_assignment(kOptEffort, "high", r1);
    helpers.create_multivalued_instance_assignment(core, kMacroDefine, 2, "A=1", "B=2");
    helpers.make_global_assignment(kOptEffort, "normal");
    // One assignment, two options: the second has its source at in_a.
    const std::string source = "out_b", target = "r1";
    VYR_ASSIGNMENT* asgn = helpers.create_assignment(cap->get_rooted_at(), &source, &target,
                                                     VYR_TEST_HELPERS::INSTANCE_SECTION_TYPE,
                                                     kFanoutCap, "4", nullptr);
    asgn->create_option(out_b, r1);
    asgn->create_option(in_a, g1);

    if (!cap->write_vlt(FIO_PATH(), VYR_ACTION_PT_INSTANCE::VLT_CMP)) {
      std::fprintf(stderr, "cannot write the database\n");
      return 1;
    }
    file = vyr_vlt_file_name(cap->get_name(),
                             vyr_vlt_type_to_db_type(VYR_ACTION_PT_INSTANCE::VLT_CMP));
  }
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return 1;
  std::printf("%s/%s\n", cwd, file.c_str());
  return 0;
}
