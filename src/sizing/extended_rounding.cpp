#include "sizing/extended_rounding.hpp"

#include <bit>

namespace vesprandel {
namespace {

constexpr std::uint32_t SINGLE_SIGN = 0x8000'0000U;
constexpr std::uint32_t SINGLE_INFINITY = 0x7F80'0000U;
constexpr std::uint32_t SINGLE_QUIET_BIT = 0x0040'0000U;
// What an x87 makes of an invalid operation such as infinity times zero.
constexpr std::uint32_t SINGLE_DEFAULT_NAN = 0xFFC0'0000U;

constexpr std::uint64_t TOP_BIT = std::uint64_t{1} << 63;

// A finite operand, exactly: (-1)^negative x significand x 2^exponent.
struct Operand {
    bool negative;
    std::int32_t exponent;
    std::uint64_t significand;
};

bool is_nan(std::uint32_t bits) { return (bits & 0x7FFF'FFFFU) > SINGLE_INFINITY; }

bool is_infinite(std::uint32_t bits) { return (bits & 0x7FFF'FFFFU) == SINGLE_INFINITY; }

float from_bits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

// An x87 quiets a signalling NaN as it loads it and carries the payload on.
float quiet(std::uint32_t nan_bits) { return from_bits(nan_bits | SINGLE_QUIET_BIT); }

float signed_infinity(bool negative) {
    return from_bits(negative ? SINGLE_INFINITY | SINGLE_SIGN : SINGLE_INFINITY);
}

Operand unpack(std::uint32_t bits) {
    const std::uint32_t biased = (bits >> 23) & 0xFFU;
    const std::uint32_t fraction = bits & 0x7F'FFFFU;
    if (biased == 0) {
        return {(bits & SINGLE_SIGN) != 0, -149, fraction};
    }
    return {(bits & SINGLE_SIGN) != 0, static_cast<std::int32_t>(biased) - 150,
            fraction | 0x80'0000U};
}

Operand unpack(double x) {
    const auto bits = std::bit_cast<std::uint64_t>(x);
    const auto biased = static_cast<std::int32_t>((bits >> 52) & 0x7FFU);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    const bool negative = (bits >> 63) != 0;
    if (biased == 0) {
        return {negative, -1074, fraction};
    }
    return {negative, biased - 1075, fraction | (std::uint64_t{1} << 52)};
}

// The full 128-bit product of two 64-bit numbers, from 32-bit halves.
WideValue multiply(Operand a, Operand b) {
    const std::uint64_t a_low = a.significand & 0xFFFF'FFFFU;
    const std::uint64_t a_high = a.significand >> 32;
    const std::uint64_t b_low = b.significand & 0xFFFF'FFFFU;
    const std::uint64_t b_high = b.significand >> 32;

    const std::uint64_t low_low = a_low * b_low;
    const std::uint64_t low_high = a_low * b_high;
    const std::uint64_t high_low = a_high * b_low;
    const std::uint64_t high_high = a_high * b_high;

    // The middle column cannot overflow: three 32-bit quantities summed.
    const std::uint64_t middle =
        (low_low >> 32) + (low_high & 0xFFFF'FFFFU) + (high_low & 0xFFFF'FFFFU);
    return {a.negative != b.negative, a.exponent + b.exponent,
            high_high + (low_high >> 32) + (high_low >> 32) + (middle >> 32),
            (middle << 32) | (low_low & 0xFFFF'FFFFU)};
}

float round_exact(WideValue value) { return round_to_single(round_to_extended(value)); }

}  // namespace

ExtendedValue round_to_extended(WideValue value) {
    if (value.high == 0 && value.low == 0) {
        return {value.negative, 0, 0};
    }
    // Normalise so that bit 127 is set: high is then the kept significand,
    // the top bit of low the round bit and the rest of low the sticky bits.
    const int shift = value.high != 0 ? std::countl_zero(value.high)
                                      : 64 + std::countl_zero(value.low);
    std::uint64_t kept = value.high;
    std::uint64_t rest = value.low;
    if (shift >= 64) {
        kept = rest << (shift - 64);
        rest = 0;
    } else if (shift > 0) {
        kept = (kept << shift) | (rest >> (64 - shift));
        rest <<= shift;
    }
    std::int32_t exponent = value.exponent + 64 - shift;

    if (rest > TOP_BIT || (rest == TOP_BIT && (kept & 1U) != 0)) {
        ++kept;
        if (kept == 0) {  // carried out of all 64 bits: 2^64 is 2^63 x 2
            kept = TOP_BIT;
            ++exponent;
        }
    }
    return {value.negative, exponent, kept};
}

float round_to_single(ExtendedValue value) {
    const std::uint32_t sign = value.negative ? SINGLE_SIGN : 0U;
    if (value.significand == 0) {
        return from_bits(sign);
    }
    // The exponent of the leading bit decides how many bits a float keeps:
    // 24 for a normal result, fewer, down to none, for a subnormal one.
    const std::int32_t leading = value.exponent + 63;
    if (leading > 127) {
        return signed_infinity(value.negative);
    }
    std::int32_t shift = 40;
    std::uint32_t biased = 0;
    if (leading >= -126) {
        biased = static_cast<std::uint32_t>(leading + 126);
    } else {
        shift += -126 - leading;
    }
    if (shift > 64) {  // below half the smallest subnormal
        return from_bits(sign);
    }
    const std::uint64_t kept = shift == 64 ? 0 : value.significand >> shift;
    const std::uint64_t rest =
        shift == 64 ? value.significand : value.significand & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    const bool round_up = rest > half || (rest == half && (kept & 1U) != 0);

    // The kept bits carry the leading 1 into the exponent field, so a carry
    // out of the significand, a subnormal rounding up to the smallest normal
    // and an overflow to infinity all fall out of one addition.
    const std::uint64_t magnitude = (std::uint64_t{biased} << 23) + kept + (round_up ? 1U : 0U);
    if (magnitude >= SINGLE_INFINITY) {
        return signed_infinity(value.negative);
    }
    return from_bits(sign | static_cast<std::uint32_t>(magnitude));
}

float product_to_single(float x, float y, std::uint32_t factor) {
    const auto x_bits = std::bit_cast<std::uint32_t>(x);
    const auto y_bits = std::bit_cast<std::uint32_t>(y);
    // Which of two NaNs survives depends on how a compiler loads them, not
    // on the arithmetic; keep the first, quieted.
    if (is_nan(x_bits)) {
        return quiet(x_bits);
    }
    if (is_nan(y_bits)) {
        return quiet(y_bits);
    }
    const Operand a = unpack(x_bits);
    const Operand b = unpack(y_bits);
    const bool negative = a.negative != b.negative;
    if (is_infinite(x_bits) || is_infinite(y_bits)) {
        if (a.significand == 0 || b.significand == 0 || factor == 0) {
            return from_bits(SINGLE_DEFAULT_NAN);
        }
        return signed_infinity(negative);
    }
    // Two 24-bit significands make at most 48 bits and the factor adds 32 at
    // most: both products are exact at extended precision, so the figure is
    // the exact product rounded once.
    const Operand both{negative, a.exponent + b.exponent, a.significand * b.significand};
    return round_exact(multiply(both, Operand{false, 0, factor}));
}

float product_to_single(float x, double factor) {
    const auto x_bits = std::bit_cast<std::uint32_t>(x);
    if (is_nan(x_bits)) {
        return quiet(x_bits);
    }
    const Operand a = unpack(x_bits);
    const Operand b = unpack(factor);
    if (is_infinite(x_bits)) {
        return b.significand == 0 ? from_bits(SINGLE_DEFAULT_NAN)
                                  : signed_infinity(a.negative != b.negative);
    }
    return round_exact(multiply(a, b));
}

float product_to_single(float x, std::uint32_t factor) {
    const auto x_bits = std::bit_cast<std::uint32_t>(x);
    if (is_nan(x_bits)) {
        return quiet(x_bits);
    }
    const Operand a = unpack(x_bits);
    if (is_infinite(x_bits)) {
        return factor == 0 ? from_bits(SINGLE_DEFAULT_NAN) : signed_infinity(a.negative);
    }
    return round_exact(multiply(a, Operand{false, 0, factor}));
}

float quotient_to_single(float x, std::uint32_t divisor) {
    const auto x_bits = std::bit_cast<std::uint32_t>(x);
    if (is_nan(x_bits)) {
        return quiet(x_bits);
    }
    const Operand a = unpack(x_bits);
    if (is_infinite(x_bits) || a.significand == 0) {
        return x;  // infinity or a signed zero, divided by a positive number
    }
    // Divide significand x 2^64 (normalised to 128 bits) by the divisor,
    // 32 bits at a time: every partial remainder is below the divisor, so
    // each step fits in 64 bits. The quotient has at least 96 significant
    // bits, well past the round bit, so the remainder only ever matters as
    // a sticky bit.
    const int normalise = std::countl_zero(a.significand);
    const std::uint64_t numerator = a.significand << normalise;
    const std::uint32_t limbs[4] = {static_cast<std::uint32_t>(numerator >> 32),
                                    static_cast<std::uint32_t>(numerator), 0U, 0U};
    std::uint64_t quotient[4] = {};
    std::uint64_t remainder = 0;
    for (int i = 0; i < 4; ++i) {
        const std::uint64_t partial = (remainder << 32) | limbs[i];
        quotient[i] = partial / divisor;
        remainder = partial % divisor;
    }
    WideValue wide{a.negative, a.exponent - normalise - 64, (quotient[0] << 32) | quotient[1],
                   (quotient[2] << 32) | quotient[3]};
    if (remainder != 0) {
        wide.low |= 1U;
    }
    return round_exact(wide);
}

float single_from_double(double x) {
    const auto bits = std::bit_cast<std::uint64_t>(x);
    const Operand a = unpack(x);
    if (((bits >> 52) & 0x7FFU) == 0x7FFU) {
        if (a.significand == (std::uint64_t{1} << 52)) {
            return signed_infinity(a.negative);
        }
        // Keep the top of the payload, as a conversion would, and quiet it.
        const auto payload = static_cast<std::uint32_t>((bits >> 29) & 0x7F'FFFFU);
        return quiet((a.negative ? SINGLE_SIGN : 0U) | SINGLE_INFINITY | payload);
    }
    return round_exact(WideValue{a.negative, a.exponent, 0, a.significand});
}

}  // namespace vesprandel
