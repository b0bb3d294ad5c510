// Compiles the header on its own.
#include "vyr_source_file_sys.h"
