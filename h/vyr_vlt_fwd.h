// Declarations of the library's stored-form types, for value headers that declare their
// serializers without the archive layer.
#pragma once

#include "lodepersist/lodepersist_fwd.h"

struct VLT_VYR_SEG_BASE;
typedef VLT_SEGMENT_TEMPLATE<VLT_VYR_SEG_BASE> VYR_VLT_SEGMENT;
