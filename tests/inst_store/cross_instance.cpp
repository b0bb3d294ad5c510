/*
 * Puts together a fixed compile instance and renders such an instance as text, so that a written
 * and a read-back instance can be compared as two strings. The build makes the names first,
 * because the synonym, the library, the section's option and the chip's assignment are all
 * attached to them. The description then walks the containers of the instance in their stored
 * order and prints a marker where something is absent, so a lost or reordered item changes the
 * text. Both functions open the name manager on their instance and close it again before
 * returning.
 */
#include "cross_instance.h"

#include <sstream>

#include "vyr_action_point_sys.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_clock_sys.h"
#include "vyr_design_unit_sys.h"
#include "vyr_location_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_options_sys.h"
#include "vyr_src_comp_sys.h"

namespace {

typedef VYR_CMP_ACTION_PT_INSTANCE CAP;

// The body's protected forwarders, reached through member pointers.
struct ACCESS : CAP {
  using VYR_ACTION_PT_INSTANCE::add_synonym;
  using VYR_ACTION_PT_INSTANCE::get_iname_library;
  using VYR_ACTION_PT_INSTANCE::get_internal_synonyms;
  using VYR_ACTION_PT_INSTANCE::set_iname_library;
};

// Makes one level of hierarchy: the schema for `unit` comes from the instance's own name service,
// and the new name hangs below `parent`. Both calls to it from the build run while the name
// manager is open, as does the third.
VYR_INSTANCE_NAME* child(CAP* inst, VYR_INSTANCE_NAME* parent, const char* unit) {
  VYR_SOURCE_COMPONENT* comp = inst->get_source_components()->find("");
  VYR_INSTANCE_SCHEMA* schema =
      inst->get_name_service()->create_component_instance_schema(unit, comp, nullptr, nullptr);
  return VYR_INSTANCE_NAME::create_normal_name(nullptr, parent, schema, VYR_INSTANCE_NAME_FLAG());
}

}  // namespace

CAP* cross_build_instance(uint32_t* a_id, uint32_t* b_id) {
  CAP* inst = CAP::create("top", "top", "user", "var");
  VYR_NAME_MGR::init(inst);
  VYR_INSTANCE_NAME* tree = inst->get_action_pt_tree();
  VYR_INSTANCE_NAME* a = child(inst, tree, "a");
  VYR_INSTANCE_NAME* b = child(inst, a, "b");
  // Nothing keeps this pointer; the name is reached later through the name vector, three levels
  // below the tree root.
  child(inst, b, "c");
  (inst->*&ACCESS::add_synonym)(a, b);
  (inst->*&ACCESS::set_iname_library)(a, "work");
  // Only two of the four stage and partition pairs get a digest, so the description also covers
  // the lookup that finds none.
  inst->set_partition_md5(VYR_PARTITION_POST_MAP, "p", "d41d8cd9");
  inst->set_partition_md5(VYR_PARTITION_POST_FIT, "q", "00ff");
  VYR_SECTION* section = inst->create_subsection(MRV_SECTION_TYPE_INSTANCE_OPTIONS, "s");
  VYR_ASSIGNMENT* on_name = section->create_assignment(nullptr, nullptr, "", "top|a",
                                                       MRV_VARIABLE_TYPE_ENUM(10), nullptr, "low",
                                                       nullptr);
  if (on_name) on_name->create_option(a);
  inst->get_clocks()->create_clock("clk", inst);
  VYR_CHIP* chip = inst->create_chip("chip0", VYR_CHIP_USER_CREATED);
  chip->set_device("DEV_X");
  // The chip makes this assignment but it targets name b, so the stored data must link a name's
  // option back to its chip.
  chip->create_assignment(b, "pin_site", "PIN_A1", nullptr);
  VYR_SOURCE_FILE* top_v = inst->create_source_file("top.v", VYR_SOURCE_FILE::TYPE(3));
  VYR_SOURCE_FILE* pkg = inst->create_source_file("pkg.vhd", VYR_SOURCE_FILE::TYPE(5));
  inst->insert_entity(
      new VYR_ENTITY(top_v, nullptr, "Cnt", nullptr, VYR_DESIGN_UNIT::VHDL_ENTITY, "work"));
  // Differs from the entity before it only in case, so an exact lookup must tell "Cnt" from "cnt".
  inst->insert_entity(new VYR_ENTITY(top_v, nullptr, "cnt", nullptr, VYR_DESIGN_UNIT::VHDL_ENTITY));
  // A twin whose key is taken: held by its component and the instance, by no map.
  inst->insert_entity(
      new VYR_ENTITY(pkg, nullptr, "Cnt", nullptr, VYR_DESIGN_UNIT::VHDL_ENTITY, "work"));
  // An empty slot at the end of the name vector.
  inst->get_name_vector()->push_back(nullptr);
  inst->set_compile_status(CMP_STATUS_DBB_COMPLETE);
  inst->set_enable_daj(false);
  inst->set_completion(true);
  // The ids index the name vector, which lets a caller get back to a and b without their pointers.
  if (a_id) *a_id = a->get_name_id();
  if (b_id) *b_id = b->get_name_id();
  VYR_NAME_MGR::uninit();
  return inst;
}

std::string cross_describe(CAP* inst) {
  std::ostringstream out;
  out << "user " << inst->get_user_name() << "\nvariation " << inst->get_variation_name()
      << "\ncomplete " << inst->complete_successfully() << "\ndbb "
      << inst->test_compile_status(CMP_STATUS_DBB_COMPLETE) << "\ndaj " << inst->get_enable_daj()
      << "\n";
  VYR_NAME_MGR::init(inst);
  VYR_INAME_VEC& names = *inst->get_name_vector();
  // Empty slots still print their index, so the length of the vector and the position of its holes
  // are compared too.
  for (size_t id = 0; id < names.size(); ++id) {
    out << "name " << id;
    if (VYR_INSTANCE_NAME* name = names[id]) {
      out << " " << name->get_hierarchy_path() << " id " << name->get_name_id();
      // Looks up by slot index, while the line above prints the name's own id; a name stored in
      // the wrong slot would show.
      if (VYR_NAME_ID_VEC* synonyms = (inst->*&ACCESS::get_internal_synonyms)(uint32_t(id)))
        for (uint32_t synonym : *synonyms) out << " synonym " << synonym;
      // Declared inside the loop so that one name's library cannot carry over to the next.
      std::string library;
      (inst->*&ACCESS::get_iname_library)(name, &library);
      out << " library '" << library << "'";
      if (VYR_OPTION* pin = name->find_single_option(MRV_VARIABLE_TYPE_ENUM(156))) {
        std::string value;
        auto* location = dynamic_cast<VYR_LOCATION_OPTION*>(pin);
        out << " pin " << pin->get_value_str(value) << " chip "
            << (location && location->get_chip() ? location->get_chip()->get_name() : "-");
      }
    }
    out << "\n";
  }
  VYR_NAME_MGR::uninit();
  // Shared by all four lookups; the returned flag decides whether it is printed, so a digest left
  // from an earlier pair never stands in for a missing one.
  std::string digest;
  for (auto stage : {VYR_PARTITION_POST_MAP, VYR_PARTITION_POST_FIT})
    for (const char* partition : {"p", "q"})
      out << "md5 " << stage << " " << partition << " "
          << (inst->get_partition_md5(stage, partition, &digest) ? digest : "-") << "\n";
  out << "clocks " << inst->get_clocks()->size() << "\n";
  for (auto it = inst->begin_chip(); it != inst->end_chip(); ++it)
    out << "chip " << (*it)->get_name() << " type " << (*it)->get_type() << " device "
        << ((*it)->get_device() ? (*it)->get_device()->get_name() : "-") << "\n";
  for (auto it = inst->begin_source_file(); it != inst->end_source_file(); ++it)
    out << "file " << (*it)->get_unmodified_filename() << "\n";
  // Goes through the components because the twin entity is in no map: the built instance gives
  // three entity lines.
  VYR_SOURCE_COMPONENT_COL* comps = inst->get_source_components();
  for (auto it = comps->begin(); it != comps->end(); ++it)
    for (auto e = (*it)->begin_entity(); e != (*it)->end_entity(); ++e)
      out << "entity " << (*it)->get_component_name().c_str() << " " << (*e)->get_name() << " of "
          << (*e)->get_file()->get_unmodified_filename() << "\n";
  if (VYR_SECTION* section = inst->find_section(MRV_SECTION_TYPE_INSTANCE_OPTIONS, "s")) {
    out << "section " << section->get_name() << "\n";
    for (auto it = section->begin_assignment(); it != section->end_assignment(); ++it) {
      std::string target, value;
      (*it)->get_target_str(target);
      out << "assignment " << target << " = " << (*it)->get_value_str(value) << "\n";
    }
  }
  return out.str();
}
