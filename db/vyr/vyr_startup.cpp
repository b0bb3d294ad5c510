// The library's entry point. A Linux shared object gets no per-thread attach or detach
// calls, so there is nothing to turn off: the entry point runs once at load, after every
// static object of the library is built, and always succeeds. Unload needs no entry work;
// the static objects are destroyed in reverse order of their priorities.
#include "vyr_init_order.h"

namespace {
__attribute__((constructor(VYR_INIT_MSG_IDS + 1), used)) void vyr_library_entry() {}
}  // namespace
