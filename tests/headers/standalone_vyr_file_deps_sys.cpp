// Compiles the header on its own.
#include "vyr_file_deps_sys.h"
