#pragma once
// A number of a character's data (the floats of its parameter block) as a whole number, truncated
// toward zero. A value no data file can mean (not finite, or beyond the 32-bit range) gives 0, so
// that a damaged block never converts out of range. Takes the float or a value worked out from it.
#include <cstdint>

inline int32_t ParamToInt(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0)) return 0;
  return static_cast<int32_t>(value);
}
