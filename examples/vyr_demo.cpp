// Loads the library, lists the message ids it registered with their post types, unloads it.
#include <dlfcn.h>

#include <cstdio>

#include "pyr_notes/pyr_msgs.h"

int main() {
  void* lib = dlopen(VYR_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  if (lib == nullptr) {
    std::fprintf(stderr, "cannot load %s: %s\n", VYR_LIBRARY_PATH, dlerror());
    return 1;
  }
  std::printf("loaded %s\n", VYR_LIBRARY_PATH);
  auto ids = msg_get_registered_ids();
  std::printf("%zu message ids registered:\n", ids.size());
  for (const auto& entry : ids)
    std::printf("  %d %s\n", entry.first,
                entry.second == MSG_POST_TYPE_ERROR ? "error" : "warning");
  dlclose(lib);
  std::printf("unloaded: %zu message ids registered\n", msg_get_registered_ids().size());
  return 0;
}
