// Compiles the header on its own.
#include "vyr_comp_schema_sys.h"
