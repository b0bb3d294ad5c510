// A compile instance open on the name manager, with helpers that build a small tree of
// named components, their subsections and assignments with wildcard or relative texts.
#pragma once

#include <string>
#include <vector>

#include "ap_inst_world.h"
#include "lodeasgn/lodeasgn.h"
#include "vyr_wcard_cache_sys.h"

// A point-to-point variable (compile-instance sections) and a single-point one.
const MRV_VARIABLE_TYPE_ENUM kLinkDelay = MRV_VARIABLE_TYPE_ENUM(20);
const MRV_VARIABLE_TYPE_ENUM kNetAlias = MRV_VARIABLE_TYPE_ENUM(22);
const MRV_SECTION_TYPE_ENUM kCapSection = MRV_SECTION_TYPE_COMPILE_INSTANCE;

class WcardWorld : public ApInstTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A normal name below the parent whose schema's component is the entity's.
  VYR_INSTANCE_NAME* name(VYR_INSTANCE_NAME* parent, const std::string& level,
                          const std::string& entity = "leaf_ent");
  // A group name (one or two dimensions) below the parent.
  VYR_INSTANCE_NAME* bus(VYR_INSTANCE_NAME* parent, const std::string& identifier,
                         uint32_t dimensions);
  VYR_SOURCE_COMPONENT* component(const std::string& entity);
  // A subsection of the component, or of the instance with an empty entity.
  VYR_SECTION* section(const std::string& entity, const char* name = "s",
                       MRV_SECTION_TYPE_ENUM type = kCapSection);
  // An assignment whose flags 3 and 4 tell whether target and source have wildcards.
  static VYR_ASSIGNMENT* add(VYR_SECTION* sect, MRV_VARIABLE_TYPE_ENUM type, const char* source,
                             const char* target, const char* value = "v");
  // The path of the name relative to the root, as the matches print it.
  static std::string rel(const VYR_INSTANCE_NAME* name, const VYR_INSTANCE_NAME* root);

  TEST_CAP* m_inst = nullptr;
  VYR_INSTANCE_NAME* m_tree = nullptr;
};
