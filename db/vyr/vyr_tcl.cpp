// The two Tcl packages: their entry points, their static declaration when the library loads,
// the command cache and the handler frame every command runs in.
#include <cstdlib>
#include <exception>
#include <mutex>

#include "pyr_basics/pyr_basics.h"
#include "vyr_assert.h"
#include "vyr_init_order.h"
#include "vyr_tcl_debug_sys.h"
#include "vyr_tcl_sys.h"

namespace {

const char* const MANAGER_PACKAGE = "::velmora::vyr_manager";
const char* const DEBUG_PACKAGE = "::velmora::vyr_debug";
const char* const PACKAGE_VERSION = "1.0";

// The parsed definitions, one slot per command, built on first use and freed at unload.
struct CMD_SLOT {
  std::once_flag m_once;
  RIVU_CMD* m_cmd = nullptr;
};
CMD_SLOT g_cmd_cache[VYR_TCL_COMMAND_COUNT];

void free_cmd_cache() {
  for (CMD_SLOT& slot : g_cmd_cache) {
    delete slot.m_cmd;
    slot.m_cmd = nullptr;
  }
}

// Runs a body; nothing it throws leaves the command: the text becomes the command's error
// message and the status stays the parse status.
void run_body(VYR_TCL_BODY* body, Tcl_Interp* interp, RIVU_ARGS& args, int argc,
              const char** argv) {
  try {
    body(interp, args, argc, argv);
  } catch (const std::exception& e) {
    rivu_error_msg(interp, e.what());
  } catch (...) {
    rivu_error_msg(interp, "ERROR: the command failed");
  }
}

// The handler frame: parse, run the body only on success without help, return the parse
// status.
template <VYR_TCL_COMMAND CMD, VYR_TCL_BODY* BODY>
int handler(ClientData, Tcl_Interp* interp, int argc, const char* argv[]) {
  RIVU_ARGS args(interp);
  RIVU_CMD* cmd = vyr_tcl_get_cmd_cache(CMD);
  bool help_shown = false;
  const int status = args.process_tcl_command_arguments(cmd, &help_shown, argc, argv);
  if (status == TCL_OK && !help_shown) run_body(BODY, interp, args, argc, argv);
  return status;
}

const RIVU_CALLBACK MANAGER_CALLBACKS[] = {
    {handler<VYR_TCL_CLOSE_ALL_CAP_INST, vyr_tcl_close_all_cap_inst_body>, "close_all_cap_inst",
     nullptr},
    {nullptr, nullptr, nullptr}};

const RIVU_CALLBACK DEBUG_CALLBACKS[] = {
    {handler<VYR_TCL_LOAD_VYR, vyr_tcl_load_vyr_body>, "load_vyr", nullptr},
    {handler<VYR_TCL_UNLOAD_VYR, vyr_tcl_unload_vyr_body>, "unload_vyr", nullptr},
    {handler<VYR_TCL_GET_VYR_NAMES, vyr_tcl_get_vyr_names_body>, "get_vyr_names", nullptr},
    {handler<VYR_TCL_GET_VYR_NAME_INFO, vyr_tcl_get_vyr_name_info_body>, "get_vyr_name_info",
     nullptr},
    {handler<VYR_TCL_GET_VYR_OPTIONS, vyr_tcl_get_vyr_options_body>, "get_vyr_options", nullptr},
    {handler<VYR_TCL_GET_VYR_OPTION_INFO, vyr_tcl_get_vyr_option_info_body>, "get_vyr_option_info",
     nullptr},
    {handler<VYR_TCL_GET_VYR_ASSIGNMENT, vyr_tcl_get_vyr_assignment_body>, "get_vyr_assignment",
     nullptr},
    {handler<VYR_TCL_GET_VYR_ASSIGNMENT_INFO, vyr_tcl_get_vyr_assignment_info_body>,
     "get_vyr_assignment_info", nullptr},
    {nullptr, nullptr, nullptr}};

// One package as the register and unregister functions see it.
struct PACKAGE {
  const char* m_name;
  const char* m_package_file;
  const RIVU_CALLBACK* m_callbacks;
  const char* m_register_error;
  const char* m_unregister_error;
};

const PACKAGE MANAGER = {
    MANAGER_PACKAGE, "vyr_vyr", MANAGER_CALLBACKS,
    "A Tcl interpreter must exist before registering ::velmora::vyr_manager!",
    "A Tcl interpreter must exist before unregistering ::velmora::vyr_manager!"};
const PACKAGE DEBUG = {DEBUG_PACKAGE, "vyr_vyr_debug", DEBUG_CALLBACKS,
                       "A Tcl interpreter must exist before registering ::velmora::vyr_debug!",
                       "A Tcl interpreter must exist before unregistering ::velmora::vyr_debug!"};

int register_package(const PACKAGE& package) {
  rivu_begin_package_setup(package.m_name, PACKAGE_VERSION, nullptr, nullptr, false);
  rivu_register_callbacks(package.m_callbacks);
  rivu_end_package_setup();
  Tcl_Interp* interp = rivu_get_interpreter();
  if (interp == nullptr) VYR_INTERNAL_ERROR(package.m_register_error);
  return Tcl_PkgProvide(interp, package.m_name, PACKAGE_VERSION);
}

void unregister_package(const PACKAGE& package) {
  Tcl_Interp* interp = rivu_get_interpreter();
  if (interp == nullptr) VYR_INTERNAL_ERROR(package.m_unregister_error);
  rivu_begin_package_setup(package.m_name, PACKAGE_VERSION, "vyrcore", package.m_package_file,
                           true);
  rivu_unregister_package(interp);
  rivu_end_package_setup();
}

// The shell has no interpreter of its own for the binding: the one that loads a package is it.
void hand_over(Tcl_Interp* interp) {
  if (interp != nullptr) rivu_set_interpreter(interp);
}

// Declares a package static when the library loads; at unload, in the graphical interface,
// removes its commands.
class STATIC_PACKAGE {
 public:
  STATIC_PACKAGE(const char* name, Tcl_PackageInitProc* init, void (*unregister)())
      : m_unregister(unregister) {
    if (!rivu_is_dynamically_loading()) Tcl_StaticPackage(nullptr, name, init, nullptr);
  }
  ~STATIC_PACKAGE() {
    if (gen_get_is_qt()) m_unregister();
  }

 private:
  void (*m_unregister)();
};

// Manager first: destruction runs in reverse, so the debug package goes first.
STATIC_PACKAGE g_manager_package VYR_INIT_PRIORITY(VYR_INIT_TCL_PACKAGES)("Vyr", Vyr_Init,
                                                                          vyr_vyr_unregister_tcl);
STATIC_PACKAGE g_debug_package VYR_INIT_PRIORITY(VYR_INIT_TCL_PACKAGES)(
    "Vyr_debug", Vyr_debug_Init, vyr_vyr_debug_unregister_tcl);

}  // namespace

RIVU_CMD* vyr_tcl_get_cmd_cache(VYR_TCL_COMMAND cmd) {
  VYR_ASSERT(cmd >= 0 && cmd < VYR_TCL_COMMAND_COUNT);
  static std::once_flag registered;
  CMD_SLOT& slot = g_cmd_cache[cmd];
  std::call_once(slot.m_once, [&] {
    RIVU_CMD* built = new RIVU_CMD(vyr_tcl_get_cmd_definition(cmd));
    std::call_once(registered, [] { std::atexit(free_cmd_cache); });
    slot.m_cmd = built;
  });
  return slot.m_cmd;
}

const RIVU_CALLBACK* vyr_tcl_manager_callbacks() { return MANAGER_CALLBACKS; }
const RIVU_CALLBACK* vyr_tcl_debug_callbacks() { return DEBUG_CALLBACKS; }

int Vyr_Init(Tcl_Interp* interp) {
  Tcl_StaticPackage(nullptr, "Vyr_debug", Vyr_debug_Init, nullptr);
  hand_over(interp);
  vyr_vyr_register_tcl();
  return 0;
}

int Vyr_debug_Init(Tcl_Interp* interp) {
  Tcl_StaticPackage(nullptr, "Vyr", Vyr_Init, nullptr);
  hand_over(interp);
  vyr_vyr_debug_register_tcl();
  return 0;
}

int Vyr_Unload(Tcl_Interp*, int) {
  vyr_vyr_unregister_tcl();
  return 0;
}

int Vyr_debug_Unload(Tcl_Interp*, int) {
  vyr_vyr_debug_unregister_tcl();
  return 0;
}

int vyr_vyr_register_tcl() { return register_package(MANAGER); }
int vyr_vyr_debug_register_tcl() { return register_package(DEBUG); }
void vyr_vyr_unregister_tcl() { unregister_package(MANAGER); }
void vyr_vyr_debug_unregister_tcl() { unregister_package(DEBUG); }
