// Action points (compile, simulation, software build), chips with their location
// assignments, and the device a chip owns. All are sections of the settings model.
#pragma once

#include <cstdint>
#include <list>
#include <ostream>
#include <string>

#include "lodeasgn/lodeasgn.h"
#include "vyr_export.h"
#include "vyr_gen_enum_flag.h"
#include "vyr_mem_sys.h"
#include "vyr_opt_target_sys.h"
#include "vyr_section_sys.h"
#include "vyr_vlt_sys.h"

class VYR_INSTANCE_NAME;
class VYR_TYPE_DB;
class VYR_SHORT_NAME_DB;
class VYR_CHIP;
class VYR_DEVICE;
class VYR_CMP_ACTION_POINT;
class VYR_CMP_ACTION_PT_INSTANCE;
class VYR_SIM_ACTION_PT_INSTANCE;
class VYR_FRM_ACTION_PT_INSTANCE;
class MSG_LOCATION_SCHEMA;
class MEM_SEGMENT;

// Kind of a chip. Only the user-created kind has a meaning here; other values are kept and
// handed back as they are.
enum VYR_CHIP_TYPE : uint32_t {
  VYR_CHIP_TYPE_DEFAULT = 1,
  VYR_CHIP_USER_CREATED = 4,
};

typedef std::list<VYR_CHIP*, VYR_STL_ALLOCATOR<VYR_CHIP*>> VYR_CHIP_LIST;

// A location option gets the chip; other options are left as they are.
VYR_EXPORT void vyr_set_location_chip(VYR_OPTION* option, VYR_CHIP* chip);
// The section's own options, else those of the first section of its first subsection
// collection of that type.
VYR_EXPORT bool vyr_find_option_then_subsection(const VYR_SECTION* section,
                                                MRV_SECTION_TYPE_ENUM sub_type,
                                                MRV_VARIABLE_TYPE_ENUM type,
                                                VYR_OPTION_LIST* options);

// ---------------------------------------------------------------------------------------
// Action points

class VYR_EXPORT VYR_ACTION_POINT : public VYR_SECTION {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_ACTION_POINT> s_thunk;
  void serialize(VLT_SEGMENT& segment) override;
  const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override;
  void* vlt_this_ptr() override;
  void operator<<(VYR_VLT_SEGMENT& segment);
  using VYR_SECTION::is_auto_match_vlt_xfr;
  virtual bool is_auto_match_vlt_xfr(const VYR_ACTION_POINT* other, VLT_MATCH_DATA* data) const;

  VYR_ACTION_POINT() = default;
  // A section of that type and name without a parent section.
  VYR_ACTION_POINT(const char* name, MRV_SECTION_TYPE_ENUM type);
  ~VYR_ACTION_POINT() override = default;

  VYR_OPTION_TARGET* clone_opt_target(VYR_CLONE_TOOLKIT*) override { return nullptr; }
  void debug_dump(std::ostream& out) const override;

  // The root: the compile action point's, the simulation one's compile action point's; null
  // for the others.
  VYR_INSTANCE_NAME* get_rooted_at() const { return get_m_rooted_at(); }
  virtual VYR_INSTANCE_NAME* get_m_rooted_at() const { return nullptr; }
  // The root's descendant at a relative path; null without a root or when not found.
  VYR_INSTANCE_NAME* get_instance_name(const std::string& hpath) const;

  // Writes the action point to the settings file.
  using VYR_SECTION::write;
  virtual bool write();
};

// A compile (section type 25): rooted at one instance name and owning its chips.
class VYR_EXPORT VYR_CMP_ACTION_POINT : public VYR_ACTION_POINT {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_CMP_ACTION_POINT> s_thunk;
  void serialize(VLT_SEGMENT& segment) override;
  const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override;
  void* vlt_this_ptr() override;
  void operator<<(VYR_VLT_SEGMENT& segment);
  using VYR_ACTION_POINT::is_auto_match_vlt_xfr;
  virtual bool is_auto_match_vlt_xfr(const VYR_CMP_ACTION_POINT* other, VLT_MATCH_DATA* data) const;
  typedef VYR_CHIP_LIST::iterator chip_iterator;

  // For reading: no chip, no type database.
  VYR_CMP_ACTION_POINT();
  // One chip of the action point's name (user created), the root's path as the assignment
  // of variable 311, and the root marked ACTION_POINT_ROOT.
  VYR_CMP_ACTION_POINT(const char* name, VYR_INSTANCE_NAME* root);
  ~VYR_CMP_ACTION_POINT() override;

  using VYR_SECTION::find_option;
  bool find_option(MRV_VARIABLE_TYPE_ENUM type, VYR_OPTION_LIST* options) const override;
  void debug_dump(std::ostream& out) const override;
  VYR_INSTANCE_NAME* get_m_rooted_at() const override;
  // Chips, then the section.
  void reset_visited_flag(VYR_ACTION_PT_INSTANCE* inst) override;
  void sweep_assignments() override;
  using VYR_ACTION_POINT::write;
  bool write() override;

  // Moves the root mark and the variable-311 assignment to another root.
  void set_rooted_at(VYR_INSTANCE_NAME* root);
  uint32_t get_rooted_at_id() const { return m_rooted_at_id; }

  // Obsolete: always an internal error.
  [[noreturn]] VYR_CMP_ACTION_PT_INSTANCE* find_instance(const char* user_name,
                                                         const char* variation_name);
  void destroy_instance(VYR_CMP_ACTION_PT_INSTANCE* inst);

  // Chips, in creation order; names compare ignoring case.
  VYR_CHIP* create_chip(const char* name, VYR_CHIP_TYPE type);
  VYR_CHIP* find_chip(const char* name) const;
  // Unlinks every entry holding the chip and deletes it, held or not.
  void destroy_chip(VYR_CHIP* chip);
  chip_iterator destroy_chip(chip_iterator chip);
  chip_iterator begin_chip() { return m_chips.begin(); }
  chip_iterator end_chip() { return m_chips.end(); }
  size_t chip_count() const { return m_chips.size(); }

  uint32_t get_compile_type() const { return m_compile_type; }
  uint32_t get_output_netlist_type() const { return m_output_netlist_type; }
  VYR_TYPE_DB* get_type_db() const { return m_type_db; }

 protected:
  // Stores the name's id; 0 for no name. A name without id is an internal error.
  void set_m_rooted_at(VYR_INSTANCE_NAME* root);

 private:
  VYR_CHIP_LIST m_chips;
  uint32_t m_compile_type = 3;
  uint32_t m_output_netlist_type = 1;
  uint32_t m_rooted_at_id = 0;
  // Owned.
  VYR_TYPE_DB* m_type_db = nullptr;
};

// A simulation (section type 34): linked to the compile action point whose root it shares.
class VYR_EXPORT VYR_SIM_ACTION_POINT : public VYR_ACTION_POINT {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_SIM_ACTION_POINT> s_thunk;
  void serialize(VLT_SEGMENT& segment) override;
  const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override;
  void* vlt_this_ptr() override;
  void operator<<(VYR_VLT_SEGMENT& segment);
  using VYR_ACTION_POINT::is_auto_match_vlt_xfr;
  virtual bool is_auto_match_vlt_xfr(const VYR_SIM_ACTION_POINT* other, VLT_MATCH_DATA* data) const;

  VYR_SIM_ACTION_POINT() = default;
  VYR_SIM_ACTION_POINT(const char* name, VYR_CMP_ACTION_POINT* cap);

  using VYR_SECTION::find_option;
  bool find_option(MRV_VARIABLE_TYPE_ENUM type, VYR_OPTION_LIST* options) const override;
  VYR_INSTANCE_NAME* get_m_rooted_at() const override;
  using VYR_ACTION_POINT::write;
  bool write() override;

  VYR_CMP_ACTION_POINT* get_my_cap() const { return m_my_cap; }
  void set_my_cap(VYR_CMP_ACTION_POINT* cap) { m_my_cap = cap; }
  // A new instance at the root's path; the caller owns it. The segment is not used.
  VYR_SIM_ACTION_PT_INSTANCE* create_instance(const std::string& user_name,
                                              const std::string& variation_name,
                                              MEM_SEGMENT* segment);

 private:
  // Not owned.
  VYR_CMP_ACTION_POINT* m_my_cap = nullptr;
};

// A software build (section type 25).
class VYR_EXPORT VYR_FRM_ACTION_POINT : public VYR_ACTION_POINT {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_FRM_ACTION_POINT> s_thunk;
  void serialize(VLT_SEGMENT& segment) override;
  const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override;
  void* vlt_this_ptr() override;
  void operator<<(VYR_VLT_SEGMENT& segment);
  using VYR_ACTION_POINT::is_auto_match_vlt_xfr;
  virtual bool is_auto_match_vlt_xfr(const VYR_FRM_ACTION_POINT* other, VLT_MATCH_DATA* data) const;

  VYR_FRM_ACTION_POINT() = default;
  explicit VYR_FRM_ACTION_POINT(const char* name);

  // Own options only.
  using VYR_SECTION::find_option;
  bool find_option(MRV_VARIABLE_TYPE_ENUM type, VYR_OPTION_LIST* options) const override;
  using VYR_ACTION_POINT::write;
  bool write() override;
  // A new instance with an empty path; the caller owns it. The segment is not used.
  VYR_FRM_ACTION_PT_INSTANCE* create_instance(const std::string& user_name,
                                              const std::string& variation_name,
                                              MEM_SEGMENT* segment);
};

// ---------------------------------------------------------------------------------------
// Device

// The device choice of a chip (section type 0); its section name is the device name.
class VYR_EXPORT VYR_DEVICE : public VYR_SECTION {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_DEVICE> s_thunk;
  void serialize(VLT_SEGMENT& segment) override;
  const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override;
  void* vlt_this_ptr() override;
  void operator<<(VYR_VLT_SEGMENT& segment);
  using VYR_SECTION::is_auto_match_vlt_xfr;
  virtual bool is_auto_match_vlt_xfr(const VYR_DEVICE* other, VLT_MATCH_DATA* data) const;
  // Flag n is bit n: 0 set by the main constructor, 1 seen in the current settings pass.
  enum FLAG_ENUM : uint32_t { FLAG_CONSTRUCTED = 0, FLAG_VISITED = 1 };

  VYR_DEVICE() = default;
  VYR_DEVICE(const char* name, VYR_SECTION* link_partner);

  // Sets the value of the assignment of that user name, else makes one (its option on the
  // device).
  VYR_ASSIGNMENT* create_assignment(const char* name, const char* value,
                                    const MSG_LOCATION_SCHEMA* location) override;
  using VYR_SECTION::create_assignment;
  VYR_OPTION_TARGET* clone_opt_target(VYR_CLONE_TOOLKIT* toolkit) override {
    return clone(toolkit);
  }
  void debug_dump(std::ostream& out) const override;

  // Writes the device name (variable 553).
  using VYR_SECTION::write;
  bool write();

  VYR_DEVICE* clone(VYR_CLONE_TOOLKIT* toolkit);
  void copy_to(VYR_CLONE_TOOLKIT* toolkit, VYR_DEVICE* other);
  void update_to(VYR_CLONE_TOOLKIT* toolkit, VYR_DEVICE* other);

  // Bit n of the own flag word (n modulo 32).
  void set_flag(FLAG_ENUM flag) { m_flag.set_flag(flag); }
  void clear_flag(FLAG_ENUM flag) { m_flag.clear_flag(flag); }
  bool test_flag(FLAG_ENUM flag) const { return m_flag.test_flag(flag); }
  uint32_t get_device_flags() const { return m_flag.get_flags(); }
  void set_device_flags(uint32_t flags) { m_flag.set_flags(flags); }

 private:
  void copy_fields_to(VYR_DEVICE* other) const;

  VYR_GEN_ENUM_FLAG<FLAG_ENUM> m_flag{0u};
};

// ---------------------------------------------------------------------------------------
// Chip

// One chip (section type 24): its device and its location assignments.
class VYR_EXPORT VYR_CHIP : public VYR_SECTION {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_CHIP> s_thunk;
  void serialize(VLT_SEGMENT& segment) override;
  const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override;
  void* vlt_this_ptr() override;
  void operator<<(VYR_VLT_SEGMENT& segment);
  using VYR_SECTION::is_auto_match_vlt_xfr;
  virtual bool is_auto_match_vlt_xfr(const VYR_CHIP* other, VLT_MATCH_DATA* data) const;

  // For reading: no device, type 1.
  VYR_CHIP() = default;
  // The device is "AUTO" where no device name is given. The link partner's record manager
  // is shared and its ring joined; the parent link is not set.
  VYR_CHIP(const char* name, VYR_CHIP_TYPE type, VYR_SECTION* link_partner);
  VYR_CHIP(const char* name, const char* device, VYR_CHIP_TYPE type, VYR_SECTION* link_partner);
  VYR_CHIP(const char* name, VYR_CHIP_TYPE type, VYR_CMP_ACTION_POINT* cap,
           VYR_SECTION* link_partner);
  VYR_CHIP(const char* name, const char* device, VYR_CHIP_TYPE type, VYR_CMP_ACTION_POINT* cap,
           VYR_SECTION* link_partner);
  ~VYR_CHIP() override;

  // A location request for the variable type of that user name.
  VYR_ASSIGNMENT* create_assignment(VYR_INSTANCE_NAME* iname, const char* name, const char* value,
                                    const MSG_LOCATION_SCHEMA* location) override;
  // Without a target text the target is the path below the action point's root, or the
  // short path without action point. Location options get this chip.
  VYR_ASSIGNMENT* create_assignment(const VYR_CREATE_LOC_ASGN_INFO* info);
  // A settings-file record for a (source, destination) pair.
  VYR_ASSIGNMENT* create_assignment(VYR_INSTANCE_NAME* source, VYR_INSTANCE_NAME* dest,
                                    const MRV_ASSIGNMENT* record);
  using VYR_SECTION::create_assignment;
  using VYR_SECTION::destroy_assignment;
  bool destroy_assignment(VYR_ASSIGNMENT* asgn);

  VYR_SECTION* clone_section(VYR_CLONE_TOOLKIT* toolkit) override { return clone(toolkit); }
  VYR_OPTION_TARGET* clone_opt_target(VYR_CLONE_TOOLKIT* toolkit) override {
    return clone(toolkit);
  }
  void debug_dump(std::ostream& out) const override;
  void reset_visited_flag(VYR_ACTION_PT_INSTANCE* inst) override;
  // A device not seen in the last pass goes back to "AUTO" (traced).
  void sweep_assignments() override;
  // Writes the chip's assignments and subsections, then its device.
  using VYR_SECTION::write;
  virtual bool write();

  VYR_CHIP* clone(VYR_CLONE_TOOLKIT* toolkit);
  void update_to(VYR_CLONE_TOOLKIT* toolkit, VYR_CHIP* other);

  VYR_CHIP_TYPE get_type() const { return m_type; }
  VYR_DEVICE* get_device() const { return m_device; }
  // Renames the device.
  void set_device(const char* device);
  VYR_CMP_ACTION_POINT* get_action_pt() const { return m_action_pt; }
  VYR_SHORT_NAME_DB* get_short_name_db() const { return m_short_name_db; }
  void set_short_name_db(VYR_SHORT_NAME_DB* db) { m_short_name_db = db; }

  static bool get_skip_duplicate_check();
  static void set_skip_duplicate_check(bool skip);

 private:
  // Gives every option of the variable-156 assignments this chip.
  void own_location_options();

  // Owned.
  VYR_DEVICE* m_device = nullptr;
  VYR_CHIP_TYPE m_type = VYR_CHIP_TYPE_DEFAULT;
  // Not owned.
  VYR_CMP_ACTION_POINT* m_action_pt = nullptr;
  // Not owned.
  VYR_SHORT_NAME_DB* m_short_name_db = nullptr;
};

VYR_VLT_DECLARE_FLAG_WORD(VYR_DEVICE::FLAG_ENUM);
