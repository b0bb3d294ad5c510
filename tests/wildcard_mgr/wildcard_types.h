// Variables of the stand-in tables picked by their wildcard traits.
#pragma once

#include "lodeasgn/lodeasgn.h"

// The first variable with (or without) the traits asked for.
inline MRV_VARIABLE_TYPE_ENUM find_type(bool wildcards, bool case_sensitive) {
  for (int i = 1; i < 100000; ++i) {
    if (!mrv_is_variable_type(i)) continue;
    MRV_VARIABLE_TYPE_ENUM v = MRV_VARIABLE_TYPE_ENUM(i);
    if (mrv_get_resolution(v) == MRV_RESOLUTION_NONE) continue;
    bool w = mrv_test_variable_trait_of(v, MRV_VARIABLE_TRAIT_TYPE_WILDCARDS);
    bool w_any = w || mrv_test_variable_trait_of(v, MRV_VARIABLE_TRAIT_TYPE_FITTER_WILDCARDS) ||
                 mrv_test_variable_trait_of(v, MRV_VARIABLE_TRAIT_TYPE_SYNTHESIS_WILDCARDS);
    bool cs = mrv_test_variable_trait_of(v, MRV_VARIABLE_TRAIT_TYPE_CASE_SENSITIVE);
    if (wildcards ? (w && cs == case_sensitive) : !w_any) return v;
  }
  return MRV_VARIABLE_TYPE_ENUM(0);
}
