// Compiles the header on its own.
#include "vyr_src_comp_sys.h"
