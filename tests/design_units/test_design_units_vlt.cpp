// Design units of every kind, entities, ports, ranges and parameters through real archive
// files, and the damage their readers refuse.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "asgn_test_util.h"
#include "lodepersist/lodepersist.h"
#include "pyr_notes/pyr_msgs.h"
#include "stored_support.h"
#include "vyr_design_unit_sys.h"
#include "vyr_source_file_sys.h"
#include "vyr_test_support.h"
#include "vyr_type_sys.h"

namespace {

typedef VYR_DESIGN_UNIT DU;

// Writes the unit as the root of an archive on `base`; reads it back, or gives null with the
// read error's text.
VYR_DESIGN_UNIT* write_read(const std::string& base, VYR_DESIGN_UNIT* unit, std::string* error) {
  VLT_ARCHIVE archive(base.c_str());
  EXPECT_TRUE(vlt_write_ptr(archive, "", "vyr", vyr_xfr_root_ptr<VYR_DESIGN_UNIT>, unit));
  VYR_DESIGN_UNIT* read = nullptr;
  try {
    EXPECT_TRUE(vlt_read_ptr(archive, "", "vyr", vyr_xfr_root_ptr<VYR_DESIGN_UNIT>, read));
  } catch (const VLT_DATABASE_EXCEPTION& e) {
    *error = e.what();
    return nullptr;
  }
  return read;
}

// The type database that a unit's ports refer to, stored as a root before the unit.
VYR_TYPE_DB* t_types = nullptr;
bool xfr_with_types(VYR_VLT_SEGMENT& s, VYR_DESIGN_UNIT*& root) {
  vyr_xfr_root_field(s, t_types, "types", 1);
  vyr_xfr_root_field(s, root, "ptr", 2);
  return true;
}

std::string archive_bytes(const std::string& base) {
  return asgn_read_file(VLT_BASE_SEGMENT::filename(VLT_ARCHIVE(base.c_str()), "", "vyr"));
}

MSG_LOCATION_SCHEMA* loc(int line) {
  return new MSG_LOCATION_SCHEMA(MSG_LOCATION_SCHEMA::TYPE_SOURCE, "top.vhd", line, "entity top");
}

}  // namespace

TEST(DesignUnitStore, EntityWithPortsParametersFileAndLocationRoundTrips) {
  VYR_TEMP_DIR dir;
  VYR_SOURCE_FILE file("rtl/top.vhd", nullptr, VYR_SOURCE_FILE::TYPE_NONE);
  VYR_TYPE_DB types;
  VYR_TYPE* type = types.add_type(new VYR_SCALAR_TYPE(VYR_TYPE_BASIC_INFO{"word_t", "work", "pkg"},
                                                      VYR_RANGE(15, 0, true), true));
  VYR_ENTITY ent(&file, loc(12), "top", nullptr, DU::VHDL_ENTITY, "work");
  ent.set_effective_type(DU::VERILOG_HDL_ENTITY);
  VYR_PORT* data = ent.create_port("data", VYR_PORT::BIDIR,
                                   {VYR_PORT_RANGE("7", "0"), VYR_PORT_RANGE("N-1", "0")}, "bv");
  VYR_PORT* q = ent.create_port("q", VYR_PORT::BUFFER, type);
  VYR_PORT* clk = ent.create_port("clk", VYR_PORT::INPUT, {}, "std_logic");
  VYR_ENTITY_PARAMETER* width = ent.create_parameter("WIDTH", "8", "integer");

  VLT_ARCHIVE archive(dir.file("ent").c_str());
  t_types = &types;
  VYR_DESIGN_UNIT* root = &ent;
  ASSERT_TRUE(vlt_write_ptr(archive, "", "vyr", xfr_with_types, root));
  VYR_DESIGN_UNIT* read_unit = nullptr;
  t_types = nullptr;
  ASSERT_TRUE(vlt_read_ptr(archive, "", "vyr", xfr_with_types, read_unit));
  std::unique_ptr<VYR_TYPE_DB> read_types(t_types);
  ASSERT_NE(nullptr, read_unit);
  ASSERT_NE(nullptr, read_types);
  auto* read = dynamic_cast<VYR_ENTITY*>(read_unit);
  ASSERT_NE(nullptr, read);
  EXPECT_EQ(DU::VHDL_ENTITY, read->get_type());
  EXPECT_EQ(DU::VERILOG_HDL_ENTITY, read->get_effective_type());
  EXPECT_EQ("top", read->get_name());
  EXPECT_STREQ("work", read->get_library().c_str());
  EXPECT_EQ(nullptr, read->get_elaborator());
  ASSERT_NE(nullptr, read->get_location());
  EXPECT_EQ(*ent.get_location(), *read->get_location());
  ASSERT_NE(nullptr, read->get_file());
  EXPECT_EQ("rtl/top.vhd", read->get_file()->get_unmodified_filename());
  EXPECT_EQ(0u, read->size_assignment());

  ASSERT_EQ(3u, read->size_port());
  auto it = read->begin_port();
  VYR_PORT* r_data = *it++;
  VYR_PORT* r_q = *it++;
  VYR_PORT* r_clk = *it;
  EXPECT_EQ("data", r_data->get_name());
  EXPECT_EQ(VYR_PORT::BIDIR, r_data->get_direction());
  EXPECT_TRUE(data->get_ranges() == r_data->get_ranges());
  EXPECT_EQ("N-1", r_data->get_range(1).get_left_bit());
  EXPECT_EQ("bv", r_data->get_port_type());
  EXPECT_EQ(VYR_PORT::BUFFER, r_q->get_direction());
  ASSERT_NE(nullptr, r_q->get_port_vyr_type());
  EXPECT_TRUE(*type == *r_q->get_port_vyr_type());
  EXPECT_EQ(read_types->find_in_db(type), r_q->get_port_vyr_type());
  EXPECT_EQ("word_t", r_q->get_port_type());
  EXPECT_EQ(0u, r_clk->get_num_dimensions());  // no ranges stored as a count of 0
  EXPECT_EQ("std_logic", r_clk->get_port_type());
  ASSERT_NE(read->begin_parameter(), read->end_parameter());
  VYR_ENTITY_PARAMETER* r_width = *read->begin_parameter();
  EXPECT_EQ("WIDTH", r_width->get_name());
  EXPECT_EQ("8", r_width->get_default());
  EXPECT_EQ("integer", r_width->get_type());

  // The read objects that nothing owns: the file, the ports, the parameter.
  delete read->get_file();
  for (VYR_PORT* port : {r_data, r_q, r_clk}) read->destroy_port(port);
  read->destroy_parameter(r_width);
  delete read;
  for (VYR_PORT* port : {data, q, clk}) ent.destroy_port(port);
  ent.destroy_parameter(width);
}

// Kinds with fields of their own keep them; every kind comes back as its own class.
TEST(DesignUnitStore, EveryKindRoundTripsAsItsOwnClass) {
  VYR_TEMP_DIR dir;
  VYR_VHDL_ARCHITECTURE arch(nullptr, loc(3), "rtl", "top", "work");
  VYR_VHDL_CONFIGURATION vcfg(nullptr, nullptr, "conf", "top");
  VYR_VLG_CONFIGURATION gcfg(nullptr, nullptr, "vconf", "cnt", "lib");
  VYR_VHDL_PACKAGE pkg(nullptr, nullptr, "p");
  VYR_VHDL_PACKAGE_BODY body(nullptr, nullptr, "p", "work");
  VYR_SV_PACKAGE sv(nullptr, nullptr, "svp");
  VYR_SV_INTERFACE intf(nullptr, loc(4), "bus_if");
  VYR_DESIGN_UNIT* units[] = {&arch, &vcfg, &gcfg, &pkg, &body, &sv, &intf};
  int n = 0;
  for (VYR_DESIGN_UNIT* unit : units) {
    std::string error;
    VYR_DESIGN_UNIT* read = write_read(dir.file("u" + std::to_string(n++)), unit, &error);
    ASSERT_NE(nullptr, read) << unit->get_name() << ": " << error;
    EXPECT_EQ(typeid(*unit), typeid(*read)) << unit->get_name();
    EXPECT_EQ(unit->get_type(), read->get_type());
    EXPECT_EQ(unit->get_name(), read->get_name());
    EXPECT_STREQ(unit->get_library().c_str(), read->get_library().c_str());
    EXPECT_EQ(unit->get_location() != nullptr, read->get_location() != nullptr);
    const std::string* entity = unit->get_entity();
    ASSERT_EQ(entity != nullptr, read->get_entity() != nullptr);
    if (entity) {
      EXPECT_EQ(*entity, *read->get_entity());
    }
    const std::string* architecture = unit->get_architecture();
    ASSERT_EQ(architecture != nullptr, read->get_architecture() != nullptr);
    if (architecture) {
      EXPECT_EQ(*architecture, *read->get_architecture());
    }
    delete read;
  }
}

// Two memberless kinds with equal unit parts: only the record and the base field's number
// tell them apart.
TEST(DesignUnitStore, MemberlessKindsDifferOnlyByRecordAndBaseField) {
  VYR_TEMP_DIR dir;
  VYR_VHDL_PACKAGE pkg(nullptr, nullptr, "p", "work");
  VYR_SV_INTERFACE intf(nullptr, nullptr, "p", "work");
  intf.set_type(DU::VHDL_PACKAGE);
  std::string error;
  VYR_DESIGN_UNIT* units[] = {&pkg, &intf};
  for (VYR_DESIGN_UNIT* unit : units) {
    VYR_DESIGN_UNIT* read = write_read(dir.file(unit == &pkg ? "pkg" : "intf"), unit, &error);
    ASSERT_NE(nullptr, read) << error;
    delete read;
  }
  std::string a = archive_bytes(dir.file("pkg"));
  std::string b = archive_bytes(dir.file("intf"));
  ASSERT_EQ(a.size(), b.size());  // both class names have 16 characters
  auto replace_all = [](std::string& text, const std::string& from, const std::string& to) {
    size_t count = 0;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + 1)) {
      text.replace(at, from.size(), to);
      ++count;
    }
    return count;
  };
  EXPECT_LT(0u, replace_all(b, "VYR_SV_INTERFACE", "VYR_VHDL_PACKAGE"));
  // What differs then is the class table's digest in the header; the class table and the
  // body are equal.
  size_t table = a.find("VYR_VHDL_PACKAGE");
  ASSERT_NE(std::string::npos, table);
  EXPECT_NE(a.substr(0, table), b.substr(0, table));
  EXPECT_EQ(a.substr(table), b.substr(table));
}

// A read whose values the classes cannot use is a read error, and frees what it made
// (LeakSanitizer).
TEST(DesignUnitStore, KindsAndDirectionsOutsideTheirTablesAreReadErrors) {
  VYR_TEMP_DIR dir;
  VYR_SOURCE_FILE file("top.vhd", nullptr, VYR_SOURCE_FILE::TYPE_NONE);
  struct ROW {
    const char* what;
    int kind;
    int effective;
    int direction;
  };
  const ROW rows[] = {{"kind", DU::MAX_DU_TYPE, 0, 0},
                      {"effective kind", DU::VHDL_ENTITY, DU::MAX_DU_TYPE, 0},
                      {"direction", DU::VHDL_ENTITY, 0, VYR_PORT::BUFFER + 1}};
  for (const ROW& row : rows) {
    VYR_ENTITY ent(&file, loc(1), "top", nullptr, static_cast<DU::TYPE>(row.kind), "work");
    ent.set_effective_type(static_cast<DU::TYPE>(row.effective));
    VYR_PORT* port = ent.create_port("a", static_cast<VYR_PORT::DIRECTION>(row.direction),
                                     {VYR_PORT_RANGE("1", "0")}, "bv");
    VYR_ENTITY_PARAMETER* parameter = ent.create_parameter("W", "1", "integer");
    std::string error;
    VYR_DESIGN_UNIT* read = write_read(dir.file(row.what), &ent, &error);
    EXPECT_EQ(nullptr, read) << row.what;
    EXPECT_FALSE(error.empty()) << row.what;
    ent.destroy_port(port);
    ent.destroy_parameter(parameter);
  }
}

// The entity owns its assignments in the stored form too; they come back with their record
// manager, and go with the entity.
TEST(DesignUnitStore, EntityAssignmentsComeBackWithTheirRecordManager) {
  VYR_TEMP_DIR dir;
  {
    VYR_ASGN_INFO_MGR mgr;
    VYR_ENTITY ent(nullptr, nullptr, "top", nullptr, DU::VHDL_ENTITY);
    ent.insert_assignment(new VYR_ASSIGNMENT(nullptr, nullptr, "data", "IO_STANDARD", "LVTTL",
                                             nullptr, nullptr, &mgr));
    ent.insert_assignment(
        new VYR_ASSIGNMENT(nullptr, nullptr, "clk", "IO_STANDARD", "LVDS", nullptr, nullptr, &mgr));
    VLT_ARCHIVE archive(dir.file("ent").c_str());
    VYR_DESIGN_UNIT* root = &ent;
    ASSERT_TRUE(vlt_write_ptr(archive, "", "vyr", vyr_xfr_root_ptr<VYR_DESIGN_UNIT>, root));
  }
  VLT_ARCHIVE archive(dir.file("ent").c_str());
  VYR_DESIGN_UNIT* read_unit = nullptr;
  ASSERT_TRUE(vlt_read_ptr(archive, "", "vyr", vyr_xfr_root_ptr<VYR_DESIGN_UNIT>, read_unit));
  auto* read = dynamic_cast<VYR_ENTITY*>(read_unit);
  ASSERT_NE(nullptr, read);
  ASSERT_EQ(2u, read->size_assignment());
  VYR_ASGN_INFO_MGR* mgr = read->get_assignments().get_asgn_info_mgr();
  ASSERT_NE(nullptr, mgr);
  VYR_ASSIGNMENT* data = read->find_assignment("data", "IO_STANDARD");
  ASSERT_NE(nullptr, data);
  std::string value;
  EXPECT_EQ("LVTTL", data->get_value_str(value));
  EXPECT_EQ(mgr, data->get_mgr());
  VYR_ASSIGNMENT* clk = read->find_assignment("clk", "IO_STANDARD");
  ASSERT_NE(nullptr, clk);
  EXPECT_TRUE(read->delete_assignment("clk", "IO_STANDARD"));
  EXPECT_EQ(1u, read->size_assignment());
  delete clk;
  delete read;  // with its other assignment
  delete mgr;
}

// An entity file cut short anywhere in its payload (and sealed again) is a read error whose
// discard frees each object once: the owned location and assignments, the referenced file,
// ports, parameters and record manager that nothing owns yet (LeakSanitizer, ASan).
TEST(DesignUnitStore, EntityCutShortAnywhereIsAReadErrorThatLeavesNothing) {
  std::vector<unsigned char> bytes;
  {
    VYR_ASGN_INFO_MGR mgr;
    VYR_SOURCE_FILE file("top.vhd", nullptr, VYR_SOURCE_FILE::TYPE_NONE);
    VYR_ENTITY ent(&file, loc(2), "top", nullptr, DU::VHDL_ENTITY, "work");
    VYR_PORT* port = ent.create_port("a", VYR_PORT::OUTPUT, {VYR_PORT_RANGE("3", "0")}, "bv");
    VYR_ENTITY_PARAMETER* parameter = ent.create_parameter("W", "4", "integer");
    ent.insert_assignment(
        new VYR_ASSIGNMENT(nullptr, nullptr, "a", "IO_STANDARD", "LVTTL", nullptr, nullptr, &mgr));
    VYR_DESIGN_UNIT* root = &ent;
    ASSERT_TRUE(vlt_write_ptr_to_buffer(bytes, vyr_xfr_root_ptr<VYR_DESIGN_UNIT>, root));
    ent.destroy_port(port);
    ent.destroy_parameter(parameter);
  }
  const size_t header = 40;
  for (size_t keep = header; keep < bytes.size(); ++keep) {
    SCOPED_TRACE(keep);
    std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + static_cast<long>(keep));
    vlt_seal_buffer(cut);
    VYR_DESIGN_UNIT* read = nullptr;
    EXPECT_THROW(vlt_read_ptr_from_buffer(cut.data(), cut.size(), vyr_xfr_root_ptr<VYR_DESIGN_UNIT>,
                                          read),
                 VLT_DATABASE_EXCEPTION);
    EXPECT_EQ(nullptr, read);
  }
}
