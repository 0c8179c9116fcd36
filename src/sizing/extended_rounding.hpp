// SPDX-FileCopyrightText: 2026 the Vesprandel authors
// SPDX-License-Identifier: MIT
// Products and quotients rounded first to a 64-bit significand and then to
// single precision, both to nearest with ties to even: the x87's arithmetic,
// done on integers so that no compiler, CPU or rounding mode can change a bit.
//
// Defined here, inline, so that each call with a constant factor or divisor
// compiles to straight multiplications and shifts.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>

#include "sizing/bit_copy.hpp"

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

namespace detail {

inline constexpr std::uint32_t SINGLE_SIGN = 0x8000'0000U;
inline constexpr std::uint32_t SINGLE_INFINITY = 0x7F80'0000U;
inline constexpr std::uint32_t SINGLE_QUIET_BIT = 0x0040'0000U;
// What an x87 makes of an invalid operation such as infinity times zero.
inline constexpr std::uint32_t SINGLE_DEFAULT_NAN = 0xFFC0'0000U;
inline constexpr std::uint64_t TOP_BIT = std::uint64_t{1} << 63;

// A finite value, exactly: (-1)^negative x significand x 2^exponent, the
// significand not normalised (a subnormal's has leading zeros).
struct Operand {
    bool negative;
    std::int32_t exponent;
    std::uint64_t significand;
};

inline bool is_special(std::uint32_t bits) { return (bits & SINGLE_INFINITY) == SINGLE_INFINITY; }

inline bool is_nan(std::uint32_t bits) { return (bits & 0x7FFF'FFFFU) > SINGLE_INFINITY; }

inline float from_bits(std::uint32_t bits) { return bit_copy<float>(bits); }

// An x87 quiets a signalling NaN as it loads it and carries the payload on.
inline float quiet(std::uint32_t nan_bits) { return from_bits(nan_bits | SINGLE_QUIET_BIT); }

inline float signed_infinity(bool negative) {
    return from_bits(negative ? SINGLE_INFINITY | SINGLE_SIGN : SINGLE_INFINITY);
}

inline Operand unpack(std::uint32_t bits) {
    const std::uint32_t biased = (bits >> 23) & 0xFFU;
    const std::uint32_t fraction = bits & 0x7F'FFFFU;
    const bool negative = (bits & SINGLE_SIGN) != 0;
    if (biased == 0) {
        return {negative, -149, fraction};
    }
    return {negative, static_cast<std::int32_t>(biased) - 150, fraction | 0x80'0000U};
}

inline Operand unpack(double x) {
    const auto bits = bit_copy<std::uint64_t>(x);
    const auto biased = static_cast<std::int32_t>((bits >> 52) & 0x7FFU);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    const bool negative = (bits >> 63) != 0;
    if (biased == 0) {
        return {negative, -1074, fraction};
    }
    return {negative, biased - 1075, fraction | (std::uint64_t{1} << 52)};
}

// An exact nonzero value that fits in 64 bits is already extended.
inline ExtendedValue normalise(bool negative, std::int32_t exponent, std::uint64_t significand) {
    const int shift = std::countl_zero(significand);
    return {negative, exponent - shift, significand << shift};
}

}  // namespace detail

// Round to nearest, ties to even, into 64 significant bits.
inline ExtendedValue round_to_extended(WideValue value) {
    if (value.high == 0) {
        if (value.low == 0) {
            return {value.negative, 0, 0};
        }
        return detail::normalise(value.negative, value.exponent, value.low);
    }
    // Normalise so that bit 127 is set: high is then the kept significand,
    // the top bit of low the round bit and the rest of low the sticky bits.
    const int shift = std::countl_zero(value.high);
    std::uint64_t kept = value.high;
    std::uint64_t rest = value.low;
    if (shift > 0) {
        kept = (kept << shift) | (rest >> (64 - shift));
        rest <<= shift;
    }
    // More than half, or exactly half with the kept part odd, rounds up.
    // Computed, not branched on: the decision is as random as the low bits.
    const bool round_up = rest > detail::TOP_BIT || (rest == detail::TOP_BIT && (kept & 1U) != 0);
    kept += round_up ? 1U : 0U;
    // A carry out of all 64 bits leaves 0: the value is then 2^64, 2^63 x 2.
    const bool carried = kept == 0;
    kept |= carried ? detail::TOP_BIT : 0U;
    return {value.negative, value.exponent + 64 - shift + (carried ? 1 : 0), kept};
}

// Round to nearest, ties to even, into a float: subnormal results rounded at
// their own precision, too-large results become infinity.
inline float round_to_single(ExtendedValue value) {
    const std::uint32_t sign = value.negative ? detail::SINGLE_SIGN : 0U;
    if (value.significand == 0) {
        return detail::from_bits(sign);
    }
    // The exponent of the leading bit decides how many bits a float keeps:
    // 24 for a normal result, fewer, down to none, for a subnormal one.
    const std::int32_t leading = value.exponent + 63;
    if (leading > 127) {
        return detail::signed_infinity(value.negative);
    }
    std::int32_t shift = 40;
    std::uint32_t biased = 0;
    if (leading >= -126) {
        biased = static_cast<std::uint32_t>(leading + 126);
    } else {
        shift += -126 - leading;
        if (shift > 64) {  // below half the smallest subnormal
            return detail::from_bits(sign);
        }
    }
    // The dropped bits, moved to the top of a word: above the top bit is
    // more than half, the top bit alone exactly half. Adding the kept part's
    // lowest bit turns "half and odd" into "more than half", so that one
    // comparison rounds to nearest with ties to even (the dropped bits of a
    // 64-bit significand leave room for that 1 at the bottom).
    const std::uint64_t kept = shift == 64 ? 0 : value.significand >> shift;
    const std::uint64_t rest = value.significand << (64 - shift);
    const bool round_up = rest + (kept & 1U) > detail::TOP_BIT;

    // The kept bits carry the leading 1 into the exponent field, so a carry
    // out of the significand, a subnormal rounding up to the smallest normal
    // and an overflow to infinity all fall out of one addition.
    // Anything past the largest float is infinity, whose bits come next.
    const std::uint64_t magnitude = std::min<std::uint64_t>(
        (std::uint64_t{biased} << 23) + kept + (round_up ? 1U : 0U), detail::SINGLE_INFINITY);
    return detail::from_bits(sign | static_cast<std::uint32_t>(magnitude));
}

// x times y times factor, each product formed at extended precision.
inline float product_to_single(float x, float y, std::uint32_t factor) {
    using namespace detail;
    const auto x_bits = bit_copy<std::uint32_t>(x);
    const auto y_bits = bit_copy<std::uint32_t>(y);
    const Operand a = unpack(x_bits);
    const Operand b = unpack(y_bits);
    const bool negative = a.negative != b.negative;
    if (is_special(x_bits) || is_special(y_bits)) {
        // Which of two NaNs survives depends on how a compiler loads them,
        // not on the arithmetic; keep the first, quieted.
        if (is_nan(x_bits)) {
            return quiet(x_bits);
        }
        if (is_nan(y_bits)) {
            return quiet(y_bits);
        }
        if (a.significand == 0 || b.significand == 0 || factor == 0) {
            return from_bits(SINGLE_DEFAULT_NAN);
        }
        return signed_infinity(negative);
    }
    // Two 24-bit significands make at most 48 bits; a factor below 2^16
    // keeps the whole product within 64 bits. Both products are then exact
    // at extended precision, so the figure is the exact product rounded once.
    const std::uint64_t both = a.significand * b.significand;
    if (both == 0) {
        return from_bits(negative ? SINGLE_SIGN : 0U);
    }
    if (factor < (1U << 16)) {
        return round_to_single(normalise(negative, a.exponent + b.exponent, both * factor));
    }
    const std::uint64_t low_part = (both & 0xFFFF'FFFFU) * factor;
    const std::uint64_t high_part = (both >> 32) * factor + (low_part >> 32);
    return round_to_single(round_to_extended({negative, a.exponent + b.exponent, high_part >> 32,
                                              (high_part << 32) | (low_part & 0xFFFF'FFFFU)}));
}

// x times factor at extended precision; factor must be finite.
inline float product_to_single(float x, double factor) {
    using namespace detail;
    const auto x_bits = bit_copy<std::uint32_t>(x);
    const Operand a = unpack(x_bits);
    const Operand b = unpack(factor);
    if (is_special(x_bits)) {
        if (is_nan(x_bits)) {
            return quiet(x_bits);
        }
        return b.significand == 0 ? from_bits(SINGLE_DEFAULT_NAN)
                                  : signed_infinity(a.negative != b.negative);
    }
    // 24 bits times 53: the factor in a 32-bit and a 21-bit half, each
    // partial product within 64 bits.
    const std::uint64_t low_part = a.significand * (b.significand & 0xFFFF'FFFFU);
    const std::uint64_t high_part = a.significand * (b.significand >> 32) + (low_part >> 32);
    return round_to_single(
        round_to_extended({a.negative != b.negative, a.exponent + b.exponent, high_part >> 32,
                           (high_part << 32) | (low_part & 0xFFFF'FFFFU)}));
}

// x times factor at extended precision.
inline float product_to_single(float x, std::uint32_t factor) {
    return product_to_single(x, 1.0F, factor);
}

// x divided by divisor at extended precision; divisor must not be zero.
inline float quotient_to_single(float x, std::uint32_t divisor) {
    using namespace detail;
    const auto x_bits = bit_copy<std::uint32_t>(x);
    const Operand a = unpack(x_bits);
    if (is_special(x_bits)) {
        return is_nan(x_bits) ? quiet(x_bits) : x;  // infinity over a positive number
    }
    if (a.significand == 0) {
        return x;  // a signed zero
    }
    // The significand normalised to 64 bits, times 2^64, over the divisor:
    // a 64-bit division, then more of the remainder 32 bits at a time, each
    // partial remainder below the divisor so that every step fits in 64
    // bits. Enough steps for 66 significant bits or more, past the round
    // bit, so that the last remainder only matters as a sticky bit: a
    // divisor below 2^29 leaves at least 35 bits in the first quotient, and
    // one more step does; a larger one takes two.
    const int shift = std::countl_zero(a.significand);
    const std::uint64_t numerator = a.significand << shift;
    const std::uint64_t q0 = numerator / divisor;
    std::uint64_t remainder = numerator % divisor;
    const std::uint64_t q1 = (remainder << 32) / divisor;
    remainder = (remainder << 32) % divisor;
    if (divisor < (1U << 29)) {
        return round_to_single(round_to_extended({a.negative, a.exponent - shift - 32, q0 >> 32,
                                                  (q0 << 32) | q1 | (remainder != 0 ? 1U : 0U)}));
    }
    const std::uint64_t q2 = (remainder << 32) / divisor;
    remainder = (remainder << 32) % divisor;
    return round_to_single(round_to_extended(
        {a.negative, a.exponent - shift - 64, q0, (q1 << 32) | q2 | (remainder != 0 ? 1U : 0U)}));
}

// The double rounded to the nearest float, ties to even.
inline float single_from_double(double x) {
    using namespace detail;
    const auto bits = bit_copy<std::uint64_t>(x);
    const Operand a = unpack(x);
    if (((bits >> 52) & 0x7FFU) == 0x7FFU) {
        if (a.significand == (std::uint64_t{1} << 52)) {
            return signed_infinity(a.negative);
        }
        // Keep the top of the payload, as a conversion would, and quiet it.
        const auto payload = static_cast<std::uint32_t>((bits >> 29) & 0x7F'FFFFU);
        return quiet((a.negative ? SINGLE_SIGN : 0U) | SINGLE_INFINITY | payload);
    }
    if (a.significand == 0) {
        return from_bits(a.negative ? SINGLE_SIGN : 0U);
    }
    return round_to_single(normalise(a.negative, a.exponent, a.significand));
}

}  // namespace vesprandel
