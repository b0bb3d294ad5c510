// Loads the library and shows what it registered.
#include <dlfcn.h>

#include <cstdio>

int main() {
  void* lib = dlopen(VYR_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  if (lib == nullptr) {
    std::fprintf(stderr, "cannot load %s: %s\n", VYR_LIBRARY_PATH, dlerror());
    return 1;
  }
  std::printf("loaded %s\n", VYR_LIBRARY_PATH);
  dlclose(lib);
  return 0;
}
