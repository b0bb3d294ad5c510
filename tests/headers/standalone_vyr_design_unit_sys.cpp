// Compiles the header on its own.
#include "vyr_design_unit_sys.h"
