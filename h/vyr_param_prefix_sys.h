// Parameter prefixes: the letters that tell the type of a stored parameter value, and the
// conversion of HDL number literals into the stored quoted forms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "lodeasgn/mrv_tables.h"
#include "vyr_export.h"

// The prefix text of a parameter type ("" for 412, 420, 427 and for types that are not
// parameter types). The returned text is static.
VYR_EXPORT const char* vyr_parameter_type_to_prefix(MRV_VARIABLE_TYPE_ENUM type);

// The parameter type of a prefix, letters compared without regard to case; 427 for the
// empty prefix and for every text that is no prefix. "F" gives 423.
VYR_EXPORT MRV_VARIABLE_TYPE_ENUM vyr_prefix_to_parameter_type(const char* prefix);

// Largest size of a sized literal (4'b1: size 4). Larger sizes, and sizes of 0 or less, make
// the literal invalid.
constexpr int32_t VYR_PARAMETER_MAX_LITERAL_SIZE = 65536;

// Turns an HDL number literal into the stored quoted form of a parameter value:
//   42 -> D"42", b"10x1" -> B"10-1", x"ff" -> H"ff", o"17" -> O"17"   (quoted radix forms)
//   8'hF0 -> B"11110000", -8'd5 -> B"11111011", -5 -> -5              (sized/based literals)
//   B"01ZL" and D"-12" pass unchanged                                   (already stored forms)
// Decimal digits of a 'd literal are read as a 64-bit value that saturates at 2^63 - 1, on
// every host. Returns false with an empty result when no form applies. The result must be
// given.
VYR_EXPORT bool vyr_parameter_convert_number(const std::string& original, std::string* result);

// The three stages of the conversion, tried in this order by vyr_parameter_convert_number.
// Each clears the result when it does not apply.
VYR_EXPORT bool vyr_parameter_convert_radix_literal(const std::string& original,
                                                    std::string* result);
VYR_EXPORT bool vyr_parameter_convert_sized_literal(const std::string& original,
                                                    std::string* result);
VYR_EXPORT bool vyr_parameter_convert_stored_literal(const std::string& original,
                                                     std::string* result);

class VYR_ASSIGNMENT;
class VYR_ACTION_PT_INSTANCE;

// True when the value texts of the two assignments are equal byte for byte (an absent value
// counts as empty). The instances go to the value accessors.
VYR_EXPORT bool vyr_compare_assignment_value_str(const VYR_ASSIGNMENT* a, const VYR_ASSIGNMENT* b,
                                                 VYR_ACTION_PT_INSTANCE* a_inst,
                                                 VYR_ACTION_PT_INSTANCE* b_inst);
