// Writes the seed corpora of the stored-root targets: <dir>/<kind>/ gets the sound image of
// the kind and the crafted faults of the kind.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "stored_roots.h"

namespace {

void save(const std::string& path, const std::vector<unsigned char>& image) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fwrite(image.data(), 1, image.size(), f);
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = argc > 1 ? argv[1] : ".";
  stored_roots_init();
  for (STORED_ROOT kind : stored_roots()) {
    std::string sub = dir + "/" + stored_root_name(kind);
    mkdir(sub.c_str(), 0755);
    save(sub + "/sound", stored_seed(kind));
  }
  for (STORED_FAULT fault : stored_faults()) {
    STORED_ROOT kind = stored_fault_root(fault);
    save(dir + "/" + stored_root_name(kind) + "/" + stored_fault_name(fault),
         stored_seed(kind, fault));
  }
  return 0;
}
