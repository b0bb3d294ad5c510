#include "pyr_tmpl.h"
