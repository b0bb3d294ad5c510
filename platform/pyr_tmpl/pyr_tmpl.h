// Template library layer: umbrella header.
#pragma once

#include "zrk_regexp.h"
#include "zrk_tokenizer.h"
#if __has_include("zrk_hash_growth.h")
#include "zrk_hash_growth.h"
#endif
