// libFuzzer target on one stored root kind of the library (VYR_FUZZ_ROOT, a STORED_ROOT
// value): the input is a whole segment image, read with the checksum bypassed; what is read is
// walked and destroyed. Read errors are fine; crashes, internal errors, leaks and hangs are not.
#include <cstddef>
#include <cstdint>

#include "stored_roots.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  stored_roots_init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  stored_read_walk(static_cast<STORED_ROOT>(VYR_FUZZ_ROOT), data, size, false);
  return 0;
}
