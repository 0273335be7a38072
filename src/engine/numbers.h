// The one number reader of every command.
#pragma once

#include <cstdint>
#include <string_view>

namespace textshow {

// Reads a number from text: blanks, tabs and line feeds anywhere are
// skipped; an optional sign, digits, an optional decimal point with
// fraction digits and an optional exponent (E or D); reading stops at the
// first character that cannot continue the number; no number gives 0.
// &H reads a hexadecimal integer, &O or & followed by a digit an octal one
// (values up to FFFFh are 16-bit, as the BASIC of the time read them: &HFFFF
// is -1). A value too large to hold is the fatal error "Overflow".
double ReadValue(std::string_view text);

// Rounds to the nearest integer, a value exactly halfway to the even
// neighbour. Outside the signed 16-bit range: "Overflow".
int16_t RoundToInteger(double value);

// The same into 32 bits.
int32_t RoundToLong(double value);

// ReadValue rounded as RoundToInteger.
int16_t ReadNumber(std::string_view text);

}  // namespace textshow
