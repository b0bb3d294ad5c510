// Design units, their kinds and names, ports and parameters, entity assignments, cloning
// through one toolkit, and the ports' dump.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "asgn_test_util.h"
#include "names_fixture.h"
#include "pyr_notes/pyr_msgs.h"
#include "pyr_selftest/pyr_selftest.h"
#include "pyr_settings/pyr_settings.h"
#include "vyr_design_unit_sys.h"
#include "vyr_opt_target_sys.h"
#include "vyr_source_file_sys.h"
#include "vyr_test_support.h"
#include "vyr_tools_sys.h"
#include "vyr_type_sys.h"

namespace {

// Exercises design units in memory: kinds and names first, then location ownership, ports and
// parameters, assignments, cloning and text dumps. Most tests build units on the stack with a null
// source file and read them back through the base class as well as the concrete one. Ownership
// decides the cleanup: a unit frees its location and the assignments it still holds, while ports
// and parameters are left to the test, even when a clone shares them. Some tests change settings
// or test values that outlive a single call, so they put them back before they end.
typedef VYR_DESIGN_UNIT DU;

// The result is a fresh heap object that the receiving unit takes over and frees. Pass each one to
// a single unit; the line number is what tests read back to tell locations apart.
MSG_LOCATION_SCHEMA* loc(int line) {
  return new MSG_LOCATION_SCHEMA(MSG_LOCATION_SCHEMA::TYPE_FILE, "top.vhd", line, "");
}

// A source file of that name.
struct FILE_OF {
  explicit FILE_OF(const char* name) : file(name, nullptr, VYR_SOURCE_FILE::TYPE_NONE) {}
  // Held by value, so units that store its address need the FILE_OF declared before them and alive
  // for as long as they use the file.
  VYR_SOURCE_FILE file;
};

}  // namespace

// Each kind's two texts and its case sensitivity, which follows the effective kind.
TEST(DesignUnitKinds, NameTablesAndCaseSensitivityByEffectiveKind) {
  // The kind is a plain int because it indexes DEBUG_TYPE_STRING and labels failures; it is cast
  // to DU::TYPE for the calls.
  struct ROW {
    int kind;
    const char* text;
    const char* debug;
    bool case_sensitive;
  };
  const ROW rows[] = {
      {0, "Unspecified design unit", "UNSPECIFIED_DESIGN_UNIT", false},
      {1, "VHDL architecture", "VHDL_ARCHITECTURE", false},
      {2, "VHDL package body", "VHDL_PACKAGE_BODY", false},
      {3, "VHDL package", "VHDL_PACKAGE", false},
      {4, "VHDL entity", "VHDL_ENTITY", false},
      {5, "VHDL configuration", "VHDL_CONFIGURATION", false},
      {6, "SystemVerilog package", "SYSTEMVERILOG_PACKAGE", true},
      {7, "SystemVerilog interface", "SYSTEMVERILOG_INTERFACE", true},
      {8, "Block diagram/schematic entity", "BLOCK_DIAGRAM_SCHEMATIC_ENTITY", false},
      {9, "Plimsa entity", "PLIMSA_ENTITY", false},
      {10, "EDIF entity", "EDIF_ENTITY", false},
      {11, "Verilog HDL entity", "VERILOG_HDL_ENTITY", true},
      {12, "Verilog configuration", "VERILOG_CONFIGURATION", false},
      {13, "PNX entity", "PNX_ENTITY", true},
      {14, "Ordlen entity", "ORDLEN_ENTITY", false},
      {15, "Dravik Entity", "DRAVIK_ENTITY", false},
      {16, "YUB Entity", "YUB_ENTITY", true},
      {17, "IP-XACT Entity", "IPX_ENTITY", true},
  };
  // Eighteen rows, 0 to 17, must match MAX_DU_TYPE, so a kind added to the enum without a row here
  // stops the test. This compares counts only; the loop checks the contents.
  ASSERT_EQ(static_cast<size_t>(DU::MAX_DU_TYPE), sizeof(rows) / sizeof(rows[0]));
  for (const ROW& row : rows) {
    DU::TYPE kind = static_cast<DU::TYPE>(row.kind);
    // No effective kind is set, so case sensitivity here follows the kind given to the
    // constructor. The member and the static get_type_string must agree on the text.
    VYR_ENTITY unit(nullptr, nullptr, "u", nullptr, kind);
    EXPECT_STREQ(row.text, unit.get_type_string()) << row.kind;
    EXPECT_STREQ(row.text, DU::get_type_string(kind)) << row.kind;
    EXPECT_STREQ(row.debug, DU::DEBUG_TYPE_STRING[row.kind]) << row.kind;
    EXPECT_EQ(row.case_sensitive, unit.is_case_sensitive()) << row.kind;
  }

  VYR_VLG_CONFIGURATION config(nullptr, nullptr, "cfg", "top");
  EXPECT_EQ(DU::VERILOG_CONFIGURATION, config.get_effective_type());
  EXPECT_FALSE(config.is_case_sensitive());
  // The override moves case sensitivity from row 12 (false) to row 11 (true), while get_type still
  // answers 12.
  config.set_effective_type(DU::VERILOG_HDL_ENTITY);
  EXPECT_EQ(DU::VERILOG_HDL_ENTITY, config.get_effective_type());
  EXPECT_EQ(DU::VERILOG_CONFIGURATION, config.get_type());
  EXPECT_TRUE(config.is_case_sensitive());
  // The kind's text stays with the kind, not the override.
  EXPECT_STREQ("Verilog configuration", config.get_type_string());

  // MAX_DU_TYPE is one past the last table entry, so it is the smallest value the bounds check
  // must refuse. It comes last because the unit has no usable kind afterwards.
  config.set_type(DU::MAX_DU_TYPE);
  EXPECT_INTERNAL_ERROR(config.get_type_string(), "m_type < MAX_DU_TYPE");
}

TEST(DesignUnitKinds, ConstructorsSetKindNameAndLibrary) {
  VYR_VHDL_PACKAGE pkg(nullptr, loc(1), "p");
  VYR_VHDL_PACKAGE_BODY body(nullptr, loc(2), "p", "work");
  VYR_SV_PACKAGE sv(nullptr, nullptr, "q");
  VYR_SV_INTERFACE intf(nullptr, nullptr, "bus_if", "lib2");
  VYR_VHDL_CONFIGURATION cfg(nullptr, nullptr, "c", "top", "work");
  VYR_VHDL_PACKAGE read_pkg;  // as a read makes it
  struct ROW {
    const DU* unit;
    DU::TYPE kind;
    const char* library;
  };
  const ROW rows[] = {
      {&pkg, DU::VHDL_PACKAGE, ""},           {&body, DU::VHDL_PACKAGE_BODY, "work"},
      {&sv, DU::SYSTEMVERILOG_PACKAGE, ""},   {&intf, DU::SYSTEMVERILOG_INTERFACE, "lib2"},
      {&cfg, DU::VHDL_CONFIGURATION, "work"}, {&read_pkg, DU::VHDL_PACKAGE, ""}};
  for (const ROW& row : rows) {
    // The junk shows that get_library overwrites its argument even when the library is empty: for
    // pkg the result must be "", not "junk".
    std::string text = "junk";
    EXPECT_EQ(row.kind, row.unit->get_type());
    EXPECT_EQ(row.library, row.unit->get_library(text));
    EXPECT_EQ(*row.library != '\0', row.unit->has_library());
    EXPECT_EQ(row.unit->get_name(), row.unit->get_name(text));
  }
  // Calls go through the base pointer to check the answers of a kind that has neither an entity
  // nor an architecture: both getters return null, so callers must test the pointer before reading
  // it.
  VYR_DESIGN_UNIT* base = &pkg;
  EXPECT_EQ(nullptr, base->get_entity());
  EXPECT_EQ(nullptr, base->get_architecture());
  base->set_entity("x");  // does nothing
  EXPECT_EQ(nullptr, base->get_entity());
  EXPECT_TRUE(base->on_dbb_exit());
  EXPECT_FALSE(pkg.analyze());
  EXPECT_EQ(1, pkg.get_location()->get_line());
}

TEST(DesignUnitKinds, ArchitectureIsNamedEntityDashArchitecture) {
  // The architecture is passed before the entity, yet the name puts the entity first: "rtl" and
  // "top" give "top-rtl".
  VYR_VHDL_ARCHITECTURE arch(nullptr, nullptr, "rtl", "top");
  EXPECT_EQ("top-rtl", arch.get_name());
  VYR_DESIGN_UNIT* unit = &arch;
  // Called through the base to show that the setters reach the architecture's own fields. Changing
  // either half shows in the name at once: top-rtl, then cnt-rtl, then cnt-beh.
  unit->set_entity("cnt");
  EXPECT_EQ("cnt-rtl", arch.get_name());
  unit->set_architecture("beh");
  EXPECT_EQ("cnt-beh", arch.get_name());
  EXPECT_EQ("cnt", *unit->get_entity());
  EXPECT_EQ("beh", *unit->get_architecture());

  // A configuration's entity is only its entity.
  VYR_VHDL_CONFIGURATION cfg(nullptr, nullptr, "conf", "top");
  unit = &cfg;
  unit->set_entity("cnt");
  EXPECT_EQ("conf", cfg.get_name());
  EXPECT_EQ("cnt", *unit->get_entity());
  EXPECT_EQ(nullptr, unit->get_architecture());
}

// Locations are owned: replacing, keeping the same one, copying (ASan checks the frees).
TEST(DesignUnitLocation, SetLocationAndCopiesOwnTheirLocation) {
  MSG_LOCATION_SCHEMA* first = loc(1);
  VYR_VHDL_PACKAGE pkg(nullptr, first, "p", "work");
  // A setter that freed the old location before storing the new one would leave a dangling pointer
  // here, and the line read below would touch freed memory.
  pkg.set_location(first);  // the same object again: kept, not freed
  ASSERT_EQ(first, pkg.get_location());
  EXPECT_EQ(1, pkg.get_location()->get_line());
  // This frees the first location, so the variable first must not be used from here on.
  pkg.set_location(loc(2));
  EXPECT_EQ(2, pkg.get_location()->get_line());

  VYR_VHDL_PACKAGE copy(pkg);
  // Different pointers with equal values mean a deep copy. A shared pointer would be freed twice
  // when both units are destroyed.
  EXPECT_NE(pkg.get_location(), copy.get_location());
  EXPECT_EQ(*pkg.get_location(), *copy.get_location());
  EXPECT_EQ("work", std::string(copy.get_library().c_str()));
  VYR_VHDL_PACKAGE assigned;
  assigned = pkg;
  assigned = assigned;
  EXPECT_NE(pkg.get_location(), assigned.get_location());
  EXPECT_EQ(2, assigned.get_location()->get_line());
  EXPECT_EQ("p", assigned.get_name());

  VYR_VHDL_PACKAGE target;
  // Unlike the copy constructor, which carried "work" over, this transfers the location but not
  // the library.
  pkg.copy_to(&target);
  EXPECT_NE(pkg.get_location(), target.get_location());
  EXPECT_EQ(2, target.get_location()->get_line());
  EXPECT_FALSE(target.has_library());  // copy_to leaves the library
  pkg.set_location(nullptr);
  EXPECT_EQ(nullptr, pkg.get_location());
}

// ---------------------------------------------------------------------------------------
// Ports and parameters

TEST(DesignUnitPorts, DimensionsComeFromTheTypeOrTheRanges) {
  // Range ends are strings, not numbers, so they can also hold symbolic bounds. With two ranges,
  // indexes 0 and 1 are valid and 2 is the first one refused.
  VYR_PORT_RANGE_VEC ranges{VYR_PORT_RANGE("7", "0"), VYR_PORT_RANGE("3", "0")};
  VYR_PORT ranged("data", VYR_PORT::INPUT, ranges, "bit_vector");
  EXPECT_EQ(2u, ranged.get_num_dimensions());
  EXPECT_FALSE(ranged.has_multi_dimensions());
  EXPECT_EQ("3", ranged.get_range(1).get_left_bit());
  EXPECT_EQ("bit_vector", ranged.get_port_type());
  EXPECT_INTERNAL_ERROR(ranged.get_range(2), "dim < get_num_dimensions()");

  VYR_PORT plain("clk", VYR_PORT::INPUT, "std_logic");
  EXPECT_EQ(0u, plain.get_num_dimensions());
  EXPECT_TRUE(plain.has_multi_dimensions());
  // With no dimensions even index 0 is out of range.
  EXPECT_INTERNAL_ERROR(plain.assert_dimension_is_valid(0), "dim < get_num_dimensions()");

  // A typed port reports the type's name and dimensions; its own list is empty, so a range
  // it does not hold is refused instead of read past the list.
  VYR_SCALAR_TYPE type(VYR_TYPE_BASIC_INFO{"word_t", "work", "pkg"}, VYR_RANGE(15, 0, true), false);
  VYR_PORT typed("q", VYR_PORT::OUTPUT, &type);
  EXPECT_EQ("word_t", typed.get_port_type());
  EXPECT_EQ(&type, typed.get_port_vyr_type());
  EXPECT_EQ(1u, typed.get_num_dimensions());
  // Passes because the bound is the type's count, 1 for the range 15 to 0. The next call checks
  // the port's own list of size 0 instead, so a valid dimension does not guarantee a range that
  // get_range can return.
  typed.assert_dimension_is_valid(0);
  EXPECT_INTERNAL_ERROR(typed.get_range(0), "dim < m_multi_range.size()");

  VYR_PORT_RANGE range("a", "b");
  range.set("hi", "lo");
  // Only the right end changes; the left keeps the "hi" from set.
  range.set_right_bit("zero");
  EXPECT_EQ("hi", range.get_left_bit());
  EXPECT_EQ("zero", range.get_right_bit());
}

TEST(DesignUnitPorts, EntityCreatesFindsAndDestroysPortsAndParameters) {
  VYR_ENTITY ent(nullptr, nullptr, "top", nullptr, DU::VHDL_ENTITY);
  // The argument list picks the overload: ranges plus a type name here, a type pointer (null) on
  // the next line. Names differing only in case are both accepted, which is what the lookups below
  // rely on.
  VYR_PORT* data = ent.create_port("data", VYR_PORT::INPUT, {}, "std_logic");
  VYR_PORT* other = ent.create_port("DATA", VYR_PORT::OUTPUT, nullptr);
  EXPECT_EQ(2u, ent.size_port());
  EXPECT_EQ(data, ent.find_port("DATA", false));  // the first match ignoring case
  EXPECT_EQ(other, ent.find_port("DATA", true));
  EXPECT_EQ(nullptr, ent.find_port("dat", false));
  // Destroying also takes the port out of the entity's list, so the lookup ignoring case now falls
  // through to "DATA".
  ent.destroy_port(data);
  EXPECT_EQ(other, ent.find_port("data", false));
  EXPECT_EQ(1u, ent.size_port());

  VYR_ENTITY_PARAMETER* width = ent.create_parameter("WIDTH", "8", "integer");
  VYR_ENTITY_PARAMETER* depth = ent.create_parameter("DEPTH", "4", "natural");
  std::vector<std::string> names;
  for (auto it = ent.begin_parameter(); it != ent.end_parameter(); ++it)
    names.push_back((*it)->get_name() + "=" + (*it)->get_default() + ":" + (*it)->get_type());
  EXPECT_EQ((std::vector<std::string>{"WIDTH=8:integer", "DEPTH=4:natural"}), names);
  ent.destroy_parameter(width);
  ASSERT_EQ(depth, *ent.begin_parameter());
  // The entity's destructor does not free parameters or ports, so whatever is left must be
  // destroyed here.
  ent.destroy_parameter(depth);
  ent.destroy_port(other);
  EXPECT_EQ(0u, ent.size_port());
}

// Ports and parameters outlive their entity; clones share them.
TEST(DesignUnitPorts, PortsOutliveTheEntity) {
  auto* ent = new VYR_ENTITY(nullptr, nullptr, "top", nullptr, DU::VHDL_ENTITY);
  VYR_PORT* port = ent->create_port("a", VYR_PORT::BIDIR, {}, "bit");
  VYR_ENTITY_PARAMETER* parameter = ent->create_parameter("W", "1", "integer");
  // If the entity owned its port and parameter, the name reads below would touch freed memory and
  // the deletes would free them twice.
  delete ent;
  EXPECT_EQ("a", port->get_name());
  EXPECT_EQ("W", parameter->get_name());
  delete port;
  delete parameter;
}

TEST(DesignUnitPorts, EntityKeepsNoMacroSequenceAndCastsToNoDerivedClass) {
  VYR_ENTITY ent(nullptr, nullptr, "top", nullptr, DU::VERILOG_HDL_ENTITY, "work");
  // The sequence is dropped, and get_macro_seq leaves its argument untouched: seq still holds
  // "kept", neither emptied nor replaced by a and b.
  ent.set_macro_seq({{"a", "b"}});
  VYR_ENTITY::MACRO_SEQ seq{{"kept"}};
  ent.get_macro_seq(seq);
  EXPECT_EQ((VYR_ENTITY::MACRO_SEQ{{"kept"}}), seq);
  EXPECT_FALSE(ent.is_generated_entity());
  EXPECT_EQ(nullptr, ent.dynamic_cast_to_VYR_GEN_ENTITY());
  EXPECT_EQ(nullptr, ent.dynamic_cast_to_VYR_IPX_ENTITY());
  EXPECT_EQ(nullptr, ent.get_elaborator());
}

// ---------------------------------------------------------------------------------------
// Entity assignments, under an open name manager whose record manager they take

class DesignUnitAsgnTest : public NAME_TEST {};

TEST_F(DesignUnitAsgnTest, DeleteKeepsTheAssignmentDestroyFreesIt) {
  VYR_ENTITY ent(nullptr, nullptr, "top", nullptr, DU::VHDL_ENTITY);
  // Nothing to find before the first assignment gives the container its manager.
  EXPECT_EQ(nullptr, ent.find_assignment("data", "IO_STANDARD"));
  EXPECT_FALSE(ent.delete_assignment("data", "IO_STANDARD"));

  VYR_ASSIGNMENT* io = ent.create_assignment("data", "IO_STANDARD", "LVTTL", nullptr, nullptr);
  VYR_ASSIGNMENT* drive =
      ent.create_assignment("data", "CURRENT_STRENGTH", "8MA", nullptr, nullptr);
  ASSERT_NE(nullptr, io);
  ASSERT_NE(nullptr, drive);
  EXPECT_EQ(2u, ent.size_assignment());
  EXPECT_EQ(io, ent.find_assignment("data", "IO_STANDARD"));
  EXPECT_EQ(nullptr, ent.find_assignment("clk", "IO_STANDARD"));

  // Detaches without freeing: the count goes from 2 to 1, and ownership of io passes to the test.
  EXPECT_TRUE(ent.delete_assignment("data", "IO_STANDARD"));
  EXPECT_EQ(nullptr, ent.find_assignment("data", "IO_STANDARD"));
  EXPECT_EQ(1u, ent.size_assignment());
  std::string value;
  EXPECT_EQ("LVTTL", io->get_value_str(value));  // still alive, now the caller's

  // Inserting hands ownership back to the entity. destroy_assignment then both removes and frees
  // io, so the pointer is dead after that call.
  ent.insert_assignment(io);
  EXPECT_EQ(io, ent.find_assignment("data", "IO_STANDARD"));
  EXPECT_TRUE(ent.destroy_assignment(io));
  EXPECT_EQ(1u, ent.size_assignment());
  // The rest goes with the entity (LeakSanitizer).
}

// ---------------------------------------------------------------------------------------
// Cloning through one toolkit

TEST(DesignUnitClone, OneEntityCloneTwoPackageClonesSharedPorts) {
  // The debug text is read back through the relative name vyr.out, so the test works in its own
  // directory to start without earlier output.
  VYR_TEMP_CWD cwd;
  cfg_set_override("vyr_output_debug_msg", "on");
  vyr_debug_printf_reset();
  // Only the address matters: cast to MOLDU_ELABORATOR*, it gives the entity a non-null
  // elaborator. Nothing may read through it.
  int elaborator = 0;
  FILE_OF top("top.vhd"), top_clone("top.vhd"), other("other.vhd");
  VYR_SOURCE_FILE* file = &top.file;
  VYR_SOURCE_FILE* cloned_file = &top_clone.file;
  VYR_CLONE_TOOLKIT toolkit;
  // The toolkit maps one file object to another. other.file is deliberately not registered, so a
  // unit in it is cloned with a null file.
  toolkit.add_cloned_source_file(file, cloned_file);

  VYR_ENTITY ent(file, loc(3), "top", reinterpret_cast<MOLDU_ELABORATOR*>(&elaborator),
                 DU::VHDL_ENTITY, "work");
  ent.set_effective_type(DU::VERILOG_HDL_ENTITY);
  VYR_PORT* port = ent.create_port("a", VYR_PORT::INPUT, {}, "bit");
  VYR_ENTITY_PARAMETER* parameter = ent.create_parameter("W", "1", "integer");

  // Once through the base and once through VYR_ENTITY: the first call creates the clone and enters
  // it in the toolkit, the second gets that same object back.
  VYR_DESIGN_UNIT* first = static_cast<VYR_DESIGN_UNIT&>(ent).clone(&toolkit);
  VYR_DESIGN_UNIT* second = ent.clone(&toolkit);
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first, toolkit.find_cloned_design_unit(&ent));
  auto* clone = static_cast<VYR_ENTITY*>(first);
  EXPECT_EQ(nullptr, clone->get_elaborator());
  // The clone lists the same port and parameter objects as the source entity, not copies, so they
  // must be freed once for both.
  EXPECT_EQ(port, *clone->begin_port());
  EXPECT_EQ(parameter, *clone->begin_parameter());
  EXPECT_EQ("top", clone->get_name());
  EXPECT_EQ(DU::VHDL_ENTITY, clone->get_type());
  EXPECT_EQ(DU::VERILOG_HDL_ENTITY, clone->get_effective_type());
  EXPECT_EQ(cloned_file, clone->get_file());
  EXPECT_FALSE(clone->has_library());
  ASSERT_NE(nullptr, clone->get_location());
  EXPECT_NE(ent.get_location(), clone->get_location());
  EXPECT_EQ(3, clone->get_location()->get_line());
  // The whole file is compared, so a single line proves that two clone calls warned once: the
  // second call found the existing clone.
  EXPECT_EQ("Warning: elaborator is not cloned.\n", asgn_read_file("vyr.out"));

  // Packages are not entered: each clone is new. A file the toolkit has no clone of gives none.
  VYR_VHDL_PACKAGE pkg(&other.file, nullptr, "p", "work");
  VYR_DESIGN_UNIT* p1 = pkg.clone(&toolkit);
  VYR_DESIGN_UNIT* p2 = pkg.clone(&toolkit);
  EXPECT_NE(p1, p2);
  EXPECT_EQ(nullptr, toolkit.find_cloned_design_unit(&pkg));
  EXPECT_NE(nullptr, dynamic_cast<VYR_VHDL_PACKAGE*>(p1));
  EXPECT_EQ(nullptr, p1->get_file());
  EXPECT_EQ(nullptr, p1->get_location());
  EXPECT_EQ("p", p1->get_name());

  // The kinds with own fields copy them.
  VYR_VHDL_ARCHITECTURE arch(file, nullptr, "rtl", "top");
  VYR_DESIGN_UNIT* arch_clone = arch.clone(&toolkit);
  EXPECT_EQ("top-rtl", arch_clone->get_name());
  EXPECT_EQ("rtl", *arch_clone->get_architecture());
  EXPECT_EQ(cloned_file, arch_clone->get_file());
  VYR_VLG_CONFIGURATION cfg(nullptr, nullptr, "c", "top");
  VYR_DESIGN_UNIT* cfg_clone = cfg.clone(&toolkit);
  EXPECT_EQ("top", *cfg_clone->get_entity());
  EXPECT_EQ(DU::VERILOG_CONFIGURATION, cfg_clone->get_type());

  // Without an elaborator nothing is written.
  VYR_ENTITY quiet(nullptr, nullptr, "q", nullptr, DU::VHDL_ENTITY);
  VYR_ENTITY* quiet_clone = quiet.clone_entity(&toolkit);
  // Unchanged from the earlier check; a warning for the quiet entity would have appeared as a
  // second line.
  EXPECT_EQ("Warning: elaborator is not cloned.\n", asgn_read_file("vyr.out"));

  // The toolkit does not free the clones. second is left out because it is the same object as
  // first.
  for (VYR_DESIGN_UNIT* u : {first, p1, p2, arch_clone, cfg_clone}) delete u;
  delete quiet_clone;
  // ent still lists the port and parameter when they are freed, which works because its destructor
  // leaves them alone.
  delete port;
  delete parameter;
  cfg_clear_override("vyr_output_debug_msg");
  vyr_debug_printf_reset();
}

TEST(DesignUnitClone, CloneEntityOfASegmentCopiesEverything) {
  int elaborator = 0;
  FILE_OF top("top.vhd");
  VYR_ENTITY ent(&top.file, loc(9), "top", reinterpret_cast<MOLDU_ELABORATOR*>(&elaborator),
                 DU::EDIF_ENTITY, "work");
  VYR_PORT* port = ent.create_port("a", VYR_PORT::INPUT, {}, "bit");
  // The cast selects the segment overload, since a bare nullptr would also fit the toolkit one.
  // Unlike a toolkit clone, this copy keeps the elaborator and the same file pointer; the location
  // is still duplicated, and the port still shared.
  std::unique_ptr<VYR_ENTITY> copy(ent.clone_entity(static_cast<MEM_SEGMENT*>(nullptr)));
  EXPECT_EQ(ent.get_elaborator(), copy->get_elaborator());
  EXPECT_EQ(ent.get_file(), copy->get_file());
  EXPECT_EQ(port, *copy->begin_port());
  EXPECT_EQ(DU::EDIF_ENTITY, copy->get_type());
  EXPECT_NE(ent.get_location(), copy->get_location());
  EXPECT_EQ(9, copy->get_location()->get_line());
  delete port;
}

// ---------------------------------------------------------------------------------------
// Ports' dump

TEST(DesignUnitDump, PortDumpGatedBySettingOrTestValue) {
  VYR_ENTITY ent(nullptr, nullptr, "top", nullptr, DU::VHDL_ENTITY);
  VYR_LOGIC_TYPE type(VYR_TYPE_BASIC_INFO{"std_logic", "ieee", "std_logic_1164"}, false);
  // One port per direction, dumped in creation order. Only b has a type, so only its entry carries
  // a type dump in place of the "No VYR_TYPE info" line.
  VYR_PORT* ports[] = {ent.create_port("a", VYR_PORT::INPUT, {}, "bit"),
                       ent.create_port("b", VYR_PORT::OUTPUT, &type),
                       ent.create_port("c", VYR_PORT::BIDIR, {}, "bit"),
                       ent.create_port("d", VYR_PORT::BUFFER, {}, "bit")};
  // The type's own dump is captured and spliced into the expected text, so a change in its format
  // does not break this test.
  std::ostringstream type_dump;
  type.dump_debug_file(type_dump);
  const std::string expected =
      "VYR_ENTITY \"top\" ports (VYR_PORT) object dump:\n"
      "Ports size: 4\n"
      "Input: a\nNo VYR_TYPE info\n"
      "Ouput: b\n" +
      type_dump.str() +
      "Bidir: c\nNo VYR_TYPE info\n"
      "Buffer: d\nNo VYR_TYPE info\n";
  // Each call uses a new stream, so an empty result means that this very dump wrote nothing.
  auto dump = [&] {
    std::ostringstream out;
    ent.dump_debug_file(out);
    return out.str();
  };
  EXPECT_EQ("", dump());
  cfg_set_override("dump_vyr_port_info", "on");
  EXPECT_EQ(expected, dump());
  // Clearing the setting before the test value is turned on shows that either one alone opens the
  // dump.
  cfg_clear_override("dump_vyr_port_info");
  EXPECT_EQ("", dump());
  tst_set_value("General Section", "VYR_PORT_INFO_TEST", "On");
  EXPECT_EQ(expected, dump());
  // create_port accepts the unknown direction; the error comes only when the dump reaches the
  // port. The test value must still be on here, or the dump would write nothing and never look at
  // it.
  VYR_PORT* odd = ent.create_port("e", static_cast<VYR_PORT::DIRECTION>(4), {}, "bit");
  std::ostringstream out;
  EXPECT_INTERNAL_ERROR(ent.dump_debug_file(out), "Unhandeled direction");
  ent.destroy_port(odd);
  tst_set_value("General Section", "VYR_PORT_INFO_TEST", "off");
  EXPECT_EQ("", dump());
  for (VYR_PORT* port : ports) ent.destroy_port(port);
}

TEST(DesignUnitDump, UnitDumpNamesKindAndFile) {
  FILE_OF top("rtl/top.vhd");
  VYR_VHDL_ARCHITECTURE arch(&top.file, nullptr, "rtl", "top");
  VYR_ENTITY ent(nullptr, nullptr, "cnt", nullptr, DU::VERILOG_HDL_ENTITY);
  std::ostringstream out;
  static_cast<const VYR_DESIGN_UNIT&>(arch).debug_dump(out);
  // The separator marks where the first dump ends, so a trailing space or newline from it would
  // show up in the comparison.
  out << "|";
  static_cast<const VYR_DESIGN_UNIT&>(ent).debug_dump(out);
  // Each dump starts with a space, then gives name, kind text and file. A null file leaves "src: "
  // with nothing after it, as the second unit shows.
  EXPECT_EQ(" top-rtl VHDL architecture src: rtl/top.vhd| cnt Verilog HDL entity src: ", out.str());
}
