// Compiles the header on its own.
#include "vyr_name_info_sys.h"
