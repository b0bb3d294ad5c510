// Compiles the header on its own.
#include "vyr_inst_schema_sys.h"
