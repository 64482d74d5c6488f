#pragma once
// Numbers in data, path and map files.

#include <cstddef>
#include <cstdint>
#include <string>

// Leading spaces, an optional sign, digits with an optional decimal point and an optional
// exponent; reading stops at the first character that does not fit. No number gives 0.
double textToNumber(const std::string& text);
// How many characters of text textToNumber reads, leading spaces included; 0 when the text does
// not start with a number. Tools use it to tell "12" from "12abc".
size_t numberLength(const std::string& text);
// The floor of a number as an int32, clamped to the int32 range (NaN gives 0).
int32_t floorToInt(double value);
// Rounded to nearest, halves to even, clamped to the int32 range (NaN gives 0).
int32_t roundToInt(double value);
// The unsigned decimal [first, last) (digits, a point, an exponent) as std::from_chars reads it,
// through strtod, for a C++ library that lacks from_chars for doubles (the web build's): false,
// and value untouched, when it overflows or underflows to zero.
bool decimalByStrtod(const char* first, const char* last, double& value);
