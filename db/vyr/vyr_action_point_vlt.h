// Transfers shared by the stored forms of action points, chips and instances.
#pragma once

#include "vyr_action_point_sys.h"

class VYR_CMP_ACTION_PT_INSTANCE;

// An owned chip list: written as references, read as owning; no null chip.
void vyr_xfr_owned_chips(VYR_CHIP_LIST& chips, VLT_BASE_SEGMENT& s);
// The chips of an instance, checked after the read: each refers to no short-name database
// or to the instance's own.
void vyr_xfr_owned_chips(VYR_CHIP_LIST& chips, VLT_BASE_SEGMENT& s,
                         VYR_CMP_ACTION_PT_INSTANCE* inst);
