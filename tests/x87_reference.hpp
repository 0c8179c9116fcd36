// The x87 computation of each step, as the DOS program ran it: long double
// products and quotients, stored to float. Only meaningful where long double
// is the x87's 64-bit-significand format.
#pragma once

#include <cfloat>

#include "sizing/demand_figures.hpp"

namespace vesprandel::testing {

// The x87 format, and the unit set to round to all 64 bits of it (Windows
// starts processes rounding to 53).
inline bool x87_reference_available() {
    if (LDBL_MANT_DIG != 64) {
        return false;
    }
    volatile long double one = 1.0L;
    volatile long double tiny = 0x1p-60L;
    return one + tiny != one;
}

// Stored through memory: with excess precision (32-bit x86) a cast alone may
// leave the value in an 80-bit register, unrounded; the DOS program stored
// every figure into its float.
inline float stored(long double value) {
    volatile float figure = static_cast<float>(value);
    return figure;
}

inline float x87_daily(float apartments, float people) {
    return stored(static_cast<long double>(apartments) * people *
                  static_cast<long double>(GALLONS_PER_PERSON_PER_DAY));
}

inline float x87_times(float x, double factor) {
    return stored(static_cast<long double>(x) * static_cast<long double>(factor));
}

inline float x87_times(float x, unsigned factor) {
    return stored(static_cast<long double>(factor) * x);
}

inline float x87_divided(float x, unsigned divisor) {
    return stored(static_cast<long double>(x) / static_cast<long double>(divisor));
}

}  // namespace vesprandel::testing
