// Compiles the header on its own.
#include "vyr_inst_name_sys.h"
