/*
 * Registers the "VYR" memory category during static initialization and returns its id.
 */
#include "vyr_init_order.h"
#include "vyr_mem_sys.h"

namespace {
MEM_INITIALIZER vyr_mem_initializer VYR_INIT_PRIORITY(VYR_INIT_MEM_CATEGORY)("VYR");
}

MEM_CATEGORY_ID vyr_mem_category() { return vyr_mem_initializer.id(); }
