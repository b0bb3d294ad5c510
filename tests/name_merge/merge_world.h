// A top and a child compile instance for partition merges: names, schemas and entity
// settings are made with the instance open on the global name manager.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "vyr_action_pt_inst_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_section_sys.h"
#include "vyr_src_comp_sys.h"
#include "vyr_test_support.h"

// Reaches the name manager's private parts.
struct VYR_NAME_MGR_TEST_ACCESS {
  static VYR_INSTANCE_NAME* create_iname(VYR_INAME_TYPE kind, VYR_INSTANCE_NAME* parent,
                                         VYR_INSTANCE_SCHEMA* schema, uint32_t flags) {
    return VYR_NAME_MGR::create_iname(nullptr, kind, parent, schema, flags, 0);
  }
  static bool merge_names(const VYR_NAME_MGR::ROOT_VEC& roots, VYR_CMP_ACTION_PT_INSTANCE* child,
                          VYR_NAME_MGR::ID_MAP* id_map, bool lower_level, bool ignore_comp) {
    return vyr_get_current_name_mgr()->zel_merge_child_names(roots, child, id_map, lower_level,
                                                             ignore_comp);
  }
  static bool set_library(VYR_INSTANCE_NAME* name, const char* library) {
    return VYR_NAME_MGR::set_iname_library(name, library);
  }
  static std::string library(VYR_INSTANCE_NAME* name) {
    std::string text;
    VYR_NAME_MGR::get_iname_library(name, &text);
    return text;
  }
};

class MergeWorld : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A compile instance rooted at the entity of hpath; owned by the fixture.
  VYR_CMP_ACTION_PT_INSTANCE* make_cap(const std::string& name, const std::string& hpath);
  void open(VYR_CMP_ACTION_PT_INSTANCE* inst);
  void close(VYR_CMP_ACTION_PT_INSTANCE* inst);

  // In the open instance: a name of the kind below parent whose schema instantiates the
  // component (found or made; "" the undefined primitive) as unit.
  VYR_INSTANCE_NAME* add(VYR_INSTANCE_NAME* parent, const std::string& component,
                         const std::string& unit, uint32_t flags = 0,
                         VYR_INAME_TYPE kind = INAME_NORMAL);
  // In the open instance: an assignment of the section made through a request, flagged 5
  // unless told otherwise.
  VYR_ASSIGNMENT* asgn(VYR_SECTION* section, MRV_VARIABLE_TYPE_ENUM type, const std::string& value,
                       const std::string& target = "", const std::string& source = "",
                       bool compile_made = true);
  // The subsection of the open instance's component (made on first use).
  VYR_SECTION* entity_section(const std::string& component, MRV_SECTION_TYPE_ENUM type,
                              const std::string& name);
  // Every name of the open instance's vector whose short path is the text.
  VYR_INSTANCE_NAME* find(const std::string& short_path);
  // Names in the open instance's vector.
  size_t name_count();

  VYR_NAME_MGR* mgr() { return vyr_get_current_name_mgr(); }
  // A fresh manager and no instances, for the next row of a table.
  void restart() {
    TearDown();
    SetUp();
  }
  // Top rooted at top with the partition instance part_ent:p, and a child rooted at
  // part_ent, left open.
  void make_top_and_child();

  VYR_CMP_ACTION_PT_INSTANCE* top = nullptr;
  VYR_CMP_ACTION_PT_INSTANCE* child = nullptr;
  VYR_INSTANCE_NAME* top_root = nullptr;
  VYR_INSTANCE_NAME* part = nullptr;

  std::vector<std::unique_ptr<VYR_CMP_ACTION_PT_INSTANCE>> m_caps;
  std::vector<VYR_CMP_ACTION_PT_INSTANCE*> m_open;
};

// An assignment flag as the flag type.
inline VYR_ASSIGNMENT::FLAG_ENUM flag_n(unsigned n) { return vyr_asgn_flag(n); }
