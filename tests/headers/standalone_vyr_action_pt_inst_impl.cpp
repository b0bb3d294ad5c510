// Compiles the header on its own.
#include "vyr_action_pt_inst_impl.h"
