// libFuzzer target on the segment reader. The first input byte picks the form:
//   bit 0 clear: the rest is a whole segment image, read with the checksum bypassed;
//   bit 0 set:   the rest is a payload, wrapped in a valid header before reading;
//   bit 1:       read as a box of containers instead of an object graph.
// Any outcome but a crash, a hang, a leak or unbounded memory is fine.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "toy_persist.h"

namespace {

template <class ROOT>
void read_as(const std::vector<unsigned char>& image) {
  VLT_READ_OPTIONS options;
  options.verify_checksum = false;
  ROOT* root = nullptr;
  try {
    vlt_read_ptr_from_buffer(image.data(), image.size(), vyr_xfr_root_ptr<ROOT, 149>, root,
                             options);
  } catch (const VLT_DATABASE_EXCEPTION&) {
  }
  delete root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  uint8_t mode = data[0];
  std::vector<unsigned char> image;
  if (mode & 1) {
    // A valid header of an empty image, then the input as payload.
    TOY_OTHER* none = nullptr;
    vlt_write_ptr_to_buffer(image, vyr_xfr_root_ptr<TOY_OTHER, 149>, none);
    image.resize(40);
    image.insert(image.end(), data + 1, data + size);
    vlt_seal_buffer(image);
  } else {
    image.assign(data + 1, data + size);
  }
  if (mode & 2)
    read_as<TOY_BOX>(image);
  else
    read_as<TOY_GRAPH>(image);
  return 0;
}
