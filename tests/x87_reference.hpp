// The x87 computation of each step, as the DOS program ran it: long double
// products and quotients, stored to float. Only meaningful where long double
// is the x87's 64-bit-significand format.
#pragma once

#include <cfloat>

#include "sizing/demand_figures.hpp"

namespace vesprandel::testing {

inline constexpr bool HAVE_X87_LONG_DOUBLE = LDBL_MANT_DIG == 64;

inline float x87_daily(float apartments, float people) {
    return static_cast<float>(static_cast<long double>(apartments) * people *
                              static_cast<long double>(GALLONS_PER_PERSON_PER_DAY));
}

inline float x87_times(float x, double factor) {
    return static_cast<float>(static_cast<long double>(x) * static_cast<long double>(factor));
}

inline float x87_times(float x, unsigned factor) {
    return static_cast<float>(static_cast<long double>(factor) * x);
}

inline float x87_divided(float x, unsigned divisor) {
    return static_cast<float>(static_cast<long double>(x) / static_cast<long double>(divisor));
}

}  // namespace vesprandel::testing
