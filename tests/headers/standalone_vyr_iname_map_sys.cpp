// Compiles the header on its own.
#include "vyr_iname_map_sys.h"
