// Compiles the header on its own.
#include "vyr_name_mgr_sys.h"
