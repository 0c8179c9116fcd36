// SPDX-FileCopyrightText: 2026 the Vesprandel authors
// SPDX-License-Identifier: MIT
// The x87 computation of each step, as the DOS program ran it: long double
// products and quotients, stored to float. Only meaningful where long double
// is the x87's 64-bit-significand format.
#pragma once

#include <cfloat>

#include "sizing/demand_figures.hpp"
#include "sizing/extended_rounding.hpp"

namespace vesprandel::testing {

// The DOS program's factors, written out again rather than taken from the
// header under test: a wrong constant there (0.14F for 0.14, say) must
// disagree with the reference, not change both sides alike.
inline constexpr unsigned X87_GALLONS_PER_PERSON_PER_DAY = 40;
inline constexpr double X87_PEAK_HOUR_FRACTION = 0.14;
inline constexpr double X87_STORAGE_FRACTION = 0.2;
inline constexpr unsigned X87_BTU_PER_GALLON_HEATED = 1190;
inline constexpr unsigned X87_BTU_PER_GALLON_OIL = 140000;
inline constexpr unsigned X87_BTU_PER_CUBIC_FOOT_GAS = 1050;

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
                  static_cast<long double>(X87_GALLONS_PER_PERSON_PER_DAY));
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

struct OneOperandStep {
    const char* name;
    float (*production)(float);
    float (*x87)(float);
};

// The six steps that take one float: each as the program computes it and as
// the x87 did.
inline constexpr OneOperandStep ONE_OPERAND_STEPS[] = {
    {"hourly demand", [](float x) { return product_to_single(x, PEAK_HOUR_FRACTION); },
     [](float x) { return x87_times(x, X87_PEAK_HOUR_FRACTION); }},
    {"storage capacity", [](float x) { return product_to_single(x, STORAGE_FRACTION); },
     [](float x) { return x87_times(x, X87_STORAGE_FRACTION); }},
    {"recovery capacity", [](float x) { return product_to_single(x, PEAK_HOUR_FRACTION); },
     [](float x) { return x87_times(x, X87_PEAK_HOUR_FRACTION); }},
    {"heater input", [](float x) { return product_to_single(x, BTU_PER_GALLON_HEATED); },
     [](float x) { return x87_times(x, X87_BTU_PER_GALLON_HEATED); }},
    {"oil firing rate", [](float x) { return quotient_to_single(x, BTU_PER_GALLON_OIL); },
     [](float x) { return x87_divided(x, X87_BTU_PER_GALLON_OIL); }},
    {"gas firing rate", [](float x) { return quotient_to_single(x, BTU_PER_CUBIC_FOOT_GAS); },
     [](float x) { return x87_divided(x, X87_BTU_PER_CUBIC_FOOT_GAS); }},
};

}  // namespace vesprandel::testing
