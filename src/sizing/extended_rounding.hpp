// Products and quotients rounded first to a 64-bit significand and then to
// single precision, both to nearest with ties to even: the x87's arithmetic,
// done on integers so that no compiler, CPU or rounding mode can change a bit.
#pragma once

#include <cstdint>

namespace vesprandel {

// (-1)^negative x significand x 2^exponent; the significand has its top bit
// set, or is 0 for a zero.
struct ExtendedValue {
    bool negative;
    std::int32_t exponent;
    std::uint64_t significand;
};

// An exact magnitude of up to 128 bits, (high x 2^64 + low) x 2^exponent.
// A quotient's nonzero remainder is folded into bit 0 of low as a sticky bit.
struct WideValue {
    bool negative;
    std::int32_t exponent;
    std::uint64_t high;
    std::uint64_t low;
};

// Round to nearest, ties to even, into 64 significant bits.
ExtendedValue round_to_extended(WideValue value);

// Round to nearest, ties to even, into a float: subnormal results rounded at
// their own precision, too-large results become infinity.
float round_to_single(ExtendedValue value);

// x times y times factor, each product formed at extended precision.
float product_to_single(float x, float y, std::uint32_t factor);

// x times factor at extended precision; factor must be finite.
float product_to_single(float x, double factor);

// x times factor at extended precision.
float product_to_single(float x, std::uint32_t factor);

// x divided by divisor at extended precision; divisor must not be zero.
float quotient_to_single(float x, std::uint32_t divisor);

// The double rounded to the nearest float, ties to even.
float single_from_double(double x);

}  // namespace vesprandel
