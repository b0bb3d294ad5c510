// Compiles the header on its own.
#include "vyr_name_service_sys.h"
