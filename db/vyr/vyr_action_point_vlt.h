// Transfers shared by the stored forms of action points, chips and instances.
#pragma once

#include "vyr_action_point_sys.h"

// A reference to a short-name database, which has no stored form yet: stored null only, a
// non-null one is refused on read.
void vyr_xfr_null_short_name_db(VYR_SHORT_NAME_DB*& member, VLT_BASE_SEGMENT& s);
// An owned chip list: written as references, read as owning; no null chip.
void vyr_xfr_owned_chips(VYR_CHIP_LIST& chips, VLT_BASE_SEGMENT& s);
