// Helpers for client tests: a small compile instance, without settings file or stored
// databases, open on the global name manager for the object's lifetime, and one-call ways to
// make names, component instances and assignments with their options in it.
#pragma once

#include <cstdarg>
#include <string>
#include <vector>

#include "lodeasgn/mrv_tables.h"
#include "vyr_export.h"

class VYR_ASSIGNMENT;
class VYR_CMP_ACTION_PT_INSTANCE;
class VYR_INSTANCE_NAME;
class VYR_SECTION;

class VYR_EXPORT VYR_TEST_HELPERS {
 public:
  // Section types of the assignments made here.
  static constexpr MRV_SECTION_TYPE_ENUM INSTANCE_SECTION_TYPE = MRV_SECTION_TYPE_INSTANCE_OPTIONS;
  static constexpr MRV_SECTION_TYPE_ENUM GLOBAL_SECTION_TYPE = MRV_SECTION_TYPE_OPTION_DEFAULTS;

  // Makes a compile instance of that name and opens it on a new global name manager, which
  // must not exist yet; both live until the destructor.
  explicit VYR_TEST_HELPERS(const char* cap_name);
  // Wraps the caller's instance: nothing is opened or deleted.
  explicit VYR_TEST_HELPERS(VYR_CMP_ACTION_PT_INSTANCE* cap);
  ~VYR_TEST_HELPERS();
  VYR_TEST_HELPERS(const VYR_TEST_HELPERS&) = delete;
  VYR_TEST_HELPERS& operator=(const VYR_TEST_HELPERS&) = delete;

  VYR_CMP_ACTION_PT_INSTANCE* get_cap() const { return m_cap; }

  // Every missing level of the path below parent (default the rooted-at name); the leaf.
  // created, when given, receives the names create_name reports.
  VYR_INSTANCE_NAME* create_instance(const std::string& path, VYR_INSTANCE_NAME* parent,
                                     std::vector<VYR_INSTANCE_NAME*>* created);
  VYR_INSTANCE_NAME* create_names_from_path(const std::string& path, VYR_INSTANCE_NAME* parent);
  // A name with a component-instance schema of the component (found or made with type 0).
  VYR_INSTANCE_NAME* create_component_instance(const std::string& component,
                                               const std::string& instance,
                                               VYR_INSTANCE_NAME* parent);
  // Creates or finds the assignment in section (default the instance itself).
  VYR_ASSIGNMENT* create_assignment(VYR_INSTANCE_NAME* destination, const std::string* source,
                                    const std::string* target, MRV_SECTION_TYPE_ENUM section_type,
                                    MRV_VARIABLE_TYPE_ENUM type, const char* value,
                                    VYR_SECTION* section);
  void create_instance_assignment(MRV_VARIABLE_TYPE_ENUM type, const char* value,
                                  VYR_INSTANCE_NAME* name);
  // count value C strings follow.
  void create_multivalued_instance_assignment(VYR_INSTANCE_NAME* name, MRV_VARIABLE_TYPE_ENUM type,
                                              unsigned count, ...);
  void make_wildcard_assignment(const char* path, MRV_VARIABLE_TYPE_ENUM type, const char* value);
  // count value C strings follow.
  void create_multivalue_wildcard_assignment(const std::string& path, MRV_VARIABLE_TYPE_ENUM type,
                                             unsigned count, ...);
  // An assignment of the global section whose option has no target.
  void make_global_assignment(MRV_VARIABLE_TYPE_ENUM type, const char* value);

 private:
  VYR_CMP_ACTION_PT_INSTANCE* open_test_cap(const std::string& cap_name);
  void close_test_cap();
  void va_create_multivalued_instance_assignment(VYR_INSTANCE_NAME* name,
                                                 MRV_VARIABLE_TYPE_ENUM type, unsigned count,
                                                 va_list values);

  bool m_owns_cap = false;
  VYR_CMP_ACTION_PT_INSTANCE* m_cap = nullptr;
  VYR_INSTANCE_NAME* m_root = nullptr;
};
