// SPDX-FileCopyrightText: 2026 the Vesprandel authors
// SPDX-License-Identifier: MIT
#include "sizing/extended_rounding.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <random>

#include "float_bits.hpp"
#include "sizing/demand_figures.hpp"
#include "x87_reference.hpp"

namespace vesprandel {
namespace {

using testing::bits_of;
using testing::float_of;
using testing::hex;

constexpr std::uint64_t BIT(int n) { return std::uint64_t{1} << n; }

struct RoundingCase {
    const char* name;
    WideValue exact;
    std::uint32_t expected_bits;
};

// Hand-built exact values at the edges of both roundings.
const RoundingCase ROUNDING_CASES[] = {
    {"one", {false, 0, 0, 1}, 0x3F80'0000},
    {"negative one and a half", {true, -1, 0, 3}, 0xBFC0'0000},
    {"zero keeps its sign", {true, 5, 0, 0}, 0x8000'0000},
    // 1 + 2^-24 + 2^-70: the 64-bit rounding drops 2^-70 and leaves a tie,
    // which goes to even; rounding once from the exact value would go up.
    {"second rounding meets a tie made by the first",
     {false, -70, BIT(6), BIT(46) + 1},
     0x3F80'0000},
    // 1 + 2^-24 + 2^-62: 2^-62 survives 64 bits, so the tie is broken upward.
    {"sticky bit within 64 bits breaks the tie",
     {false, -62, 0, BIT(62) + BIT(38) + 1},
     0x3F80'0001},
    {"tie to even rounds up from odd", {false, -24, 0, BIT(24) + 3}, 0x3F80'0002},
    // 1 + 2^-24 + 2^-64: exactly half at 64 bits with the kept part even
    // stays, and leaves 1 + 2^-24, a tie that goes to even.
    {"a tie at 64 bits goes to even", {false, -127, BIT(63) + BIT(39), BIT(63)}, 0x3F80'0000},
    // 65 ones: a tie at 64 bits with the kept part odd carries out to 2^64.
    {"64-bit rounding carries out", {false, -65, 1, ~std::uint64_t{0}}, 0x3F80'0000},
    {"largest float", {false, 104, 0, 0xFF'FFFF}, 0x7F7F'FFFF},
    {"halfway to 2^128 overflows", {false, 103, 0, BIT(25) - 1}, 0x7F80'0000},
    {"just below halfway to 2^128", {false, 65, 0, ((BIT(25) - 1) << 38) - 1}, 0x7F7F'FFFF},
    {"overflow keeps its sign", {true, 200, 0, 1}, 0xFF80'0000},
    {"smallest normal", {false, -126, 0, 1}, 0x0080'0000},
    {"subnormal tie goes to even", {false, -150, 0, 3}, 0x0000'0002},
    {"2^-150 is a tie and goes to zero", {false, -150, 0, 1}, 0x0000'0000},
    {"just above 2^-150 is the smallest subnormal", {false, -213, 0, BIT(63) + 1}, 0x0000'0001},
    {"far below the smallest subnormal", {true, -200, 0, 1}, 0x8000'0000},
    {"largest subnormal's tie rounds up to the smallest normal",
     {false, -150, 0, BIT(24) - 1},
     0x0080'0000},
    // 2^-150 + 2^-215 needs 66 bits: the first rounding drops 2^-215 and
    // leaves exactly half the smallest subnormal, which goes to zero.
    {"subnormal tie made by the first rounding", {false, -215, BIT(1), 1}, 0x0000'0000},
};

TEST(RoundToSingle, EdgesOfBothRoundings) {
    for (const RoundingCase& c : ROUNDING_CASES) {
        const float rounded = round_to_single(round_to_extended(c.exact));
        EXPECT_EQ(hex(bits_of(rounded)), hex(c.expected_bits)) << c.name;
    }
}

// A high word that is already normal is kept as it is, with no shift of
// the low word into it (by 64, which is undefined). The low words are set
// at run time, so that the compiler cannot fold the path away.
TEST(RoundToExtended, NormalHighWordTakesNoShift) {
    struct Case {
        std::uint64_t low;
        std::uint32_t expected_bits;
    };
    for (const Case c : {Case{1, 0x3F80'0000}, Case{BIT(63) + 1, 0x3F80'0001}}) {
        volatile std::uint64_t low = c.low;
        const float rounded =
            round_to_single(round_to_extended({false, -127, BIT(63) + BIT(39), low}));
        EXPECT_EQ(hex(bits_of(rounded)), hex(c.expected_bits)) << c.low;
    }
}

// A high word with leading zeros takes the top of the low word with it,
// and the round bit and the sticky bits come from what is left of it:
// 2^64 + 2^63 + 1 and 2^64 + 3 are ties, to even at 64 bits.
TEST(RoundToExtended, ShiftedHighWordTakesTheLowWordsTop) {
    struct Case {
        std::uint64_t low;
        std::uint64_t expected_significand;
    };
    for (const Case c : {Case{BIT(63) + 1, BIT(63) + BIT(62)}, Case{3, BIT(63) + 2}}) {
        const ExtendedValue rounded = round_to_extended({false, 0, 1, c.low});
        EXPECT_EQ(rounded.significand, c.expected_significand) << c.low;
        EXPECT_EQ(rounded.exponent, 1) << c.low;
    }
}

TEST(RoundToExtended, CarryOutRenormalises) {
    const ExtendedValue rounded = round_to_extended({false, -65, 1, ~std::uint64_t{0}});
    EXPECT_EQ(rounded.significand, BIT(63));
    EXPECT_EQ(rounded.exponent, -63);
}

TEST(SingleFromDouble, RoundsOnceToNearestEven) {
    struct Case {
        double value;
        std::uint32_t expected_bits;
    };
    const Case cases[] = {
        {1.0 + 0x1p-24, 0x3F80'0000},            // tie, to even
        {1.0 + 0x1p-24 + 0x1p-52, 0x3F80'0001},  // just above the tie
        {1.0 + 0x1p-23 + 0x1p-24, 0x3F80'0002},  // tie, odd rounds up
        {-0.0, 0x8000'0000},
        {0x1p-150, 0x0000'0000},
        {0x1p-150 + 0x1p-200, 0x0000'0001},
        {0x1p-1074, 0x0000'0000},              // a double subnormal
        {3.4028235677973366e38, 0x7F80'0000},  // above halfway to 2^128
        {3.4028234663852886e38, 0x7F7F'FFFF},
        {1e300, 0x7F80'0000},
        {-1e300, 0xFF80'0000},
        {-HUGE_VAL, 0xFF80'0000},
        // A NaN keeps the top 23 bits of its payload, quieted, as the x87
        // converts it.
        {bit_copy<double>(std::uint64_t{0x7FF0'0000'2000'0000}), 0x7FC0'0001},
        {bit_copy<double>(std::uint64_t{0xFFF4'0000'0000'0000}), 0xFFE0'0000},
        {bit_copy<double>(std::uint64_t{0x7FFF'FFFF'FFFF'FFFF}), 0x7FFF'FFFF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hex(bits_of(single_from_double(c.value))), hex(c.expected_bits)) << c.value;
    }
}

// Divisors of 2^29 and more take a third 32-bit step of the division;
// the program's own divisors (140000 and 1050) never do. Expected values
// are the exact quotients rounded to 64 bits and then to 24.
TEST(QuotientToSingle, EveryPathOfTheDivision) {
    struct Case {
        float x;
        std::uint32_t divisor;
        std::uint32_t expected_bits;
    };
    const Case cases[] = {
        {1.0F, 3, 0x3EAA'AAAB},           {1.0F, 1U << 30, 0x3080'0000},
        {3.0F, 3U << 30, 0x3080'0000},    {1.0F, (1U << 31) + 1, 0x3000'0000},
        {1.0F, 0xFFFF'FFFF, 0x2F80'0000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hex(bits_of(quotient_to_single(c.x, c.divisor))), hex(c.expected_bits))
            << c.x << " / " << c.divisor;
    }
}

// A factor of 2^16 or more makes the product of two significands overflow
// 64 bits: it takes a wide product of its own, which the program's own
// factors (40 and 1190) never do. Expected values from the x87.
TEST(ProductToSingle, FactorsOfSeventeenBitsAndMore) {
    struct Case {
        float x;
        float y;
        std::uint32_t factor;
        std::uint32_t expected_bits;
    };
    const Case cases[] = {
        {16777215.0F, 16777215.0F, 65537, 0x5F80'007F},
        {16777215.0F, 16777215.0F, 0xFFFF'FFFF, 0x677F'FFFE},
        {float_of(0x3F80'0001), float_of(0x3F80'0001), 65537, 0x4780'0082},
        {3.0F, 5.0F, 100000, 0x49B7'1B00},
        {-16777215.0F, float_of(0x0DA2'4260), 0xFFFF'FFFF, 0xA9A2'425F},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hex(bits_of(product_to_single(c.x, c.y, c.factor))), hex(c.expected_bits))
            << c.x << " x " << c.y << " x " << c.factor;
    }
}

// The daily product with an infinite or NaN answer, as the x87 gives it:
// infinity times zero is an invalid operation, whose result is the default
// NaN (negative, quiet) whatever the signs; a NaN answer comes through
// quieted, with its payload.
TEST(ProductToSingle, DailyDemandOfSpecialAnswers) {
    constexpr std::uint32_t INF = 0x7F80'0000;
    constexpr std::uint32_t NEG_INF = 0xFF80'0000;
    constexpr std::uint32_t DEFAULT_NAN = 0xFFC0'0000;
    struct Case {
        std::uint32_t apartments;
        std::uint32_t people;
        std::uint32_t expected_bits;
    };
    const Case cases[] = {
        {INF, bits_of(0.0F), DEFAULT_NAN},
        {bits_of(0.0F), INF, DEFAULT_NAN},
        {NEG_INF, bits_of(-0.0F), DEFAULT_NAN},
        {bits_of(-0.0F), INF, DEFAULT_NAN},
        {INF, bits_of(2.0F), INF},
        {INF, bits_of(-2.0F), NEG_INF},
        {NEG_INF, bits_of(-0.5F), INF},
        {bits_of(1e-45F), NEG_INF, NEG_INF},
        {0x7FA0'0000, bits_of(1.0F), 0x7FE0'0000},  // signalling, quieted
        {bits_of(0.0F), 0xFF80'0001, 0xFFC0'0001},
    };
    for (const Case& c : cases) {
        const float daily = product_to_single(float_of(c.apartments), float_of(c.people),
                                              GALLONS_PER_PERSON_PER_DAY);
        EXPECT_EQ(hex(bits_of(daily)), hex(c.expected_bits))
            << hex(c.apartments) << " x " << hex(c.people);
        if (testing::x87_reference_available() && !testing::is_nan_bits(c.apartments) &&
            !testing::is_nan_bits(c.people)) {
            EXPECT_EQ(hex(bits_of(testing::x87_daily(float_of(c.apartments), float_of(c.people)))),
                      hex(c.expected_bits))
                << "x87: " << hex(c.apartments) << " x " << hex(c.people);
        }
    }
}

// Random floats in a band of biased exponents, with random sign and fraction.
float random_float(std::mt19937_64& random, std::uint32_t low_exponent,
                   std::uint32_t high_exponent) {
    std::uniform_int_distribution<std::uint32_t> exponent(low_exponent, high_exponent);
    const auto word = static_cast<std::uint32_t>(random());
    return float_of((word & 0x807F'FFFFU) | (exponent(random) << 23));
}

struct ExponentBand {
    const char* name;
    std::uint32_t low;
    std::uint32_t high;
};

// Subnormal operands, operands whose results are subnormal, ordinary ones,
// huge ones whose results overflow, and infinities and NaNs.
const ExponentBand OPERAND_BANDS[] = {
    {"subnormal", 0, 0}, {"tiny", 1, 30},       {"normal", 31, 220},
    {"huge", 221, 254},  {"special", 255, 255},
};

constexpr int OPERANDS_PER_BAND = 400'000;

// Bit for bit, except that a NaN operand only has to give a NaN: which
// payload survives depends on how the compiler loads the operands.
bool same_result(std::initializer_list<float> operands, std::uint32_t got, std::uint32_t want) {
    for (const float operand : operands) {
        if (testing::is_nan_bits(bits_of(operand))) {
            return testing::is_nan_bits(got) && testing::is_nan_bits(want);
        }
    }
    return got == want;
}

using testing::OneOperandStep;

TEST(AgainstX87, EveryOneOperandStepOnRandomOperands) {
    if (!testing::x87_reference_available()) {
        GTEST_SKIP() << "long double is not the x87 format here";
    }
    std::mt19937_64 random(20261223);
    for (const OneOperandStep& step : testing::ONE_OPERAND_STEPS) {
        int mismatches = 0;
        for (const ExponentBand& band : OPERAND_BANDS) {
            for (int i = 0; i < OPERANDS_PER_BAND && mismatches < 5; ++i) {
                const float x = random_float(random, band.low, band.high);
                const std::uint32_t got = bits_of(step.production(x));
                const std::uint32_t want = bits_of(step.x87(x));
                if (!same_result({x}, got, want)) {
                    ++mismatches;
                    ADD_FAILURE() << step.name << " (" << band.name << ") of " << hex(bits_of(x))
                                  << ": " << hex(got) << ", x87 " << hex(want);
                }
            }
        }
    }
}

// Pairs whose product lands in a chosen band of biased exponents.
const ExponentBand PRODUCT_BANDS[] = {
    {"anywhere", 0, 510},
    {"subnormal products", 90, 130},
    {"near overflow", 365, 385},
    {"with a special operand", 255, 510},
};

TEST(AgainstX87, DailyDemandOnRandomPairs) {
    if (!testing::x87_reference_available()) {
        GTEST_SKIP() << "long double is not the x87 format here";
    }
    std::mt19937_64 random(40);
    int mismatches = 0;
    for (const ExponentBand& band : PRODUCT_BANDS) {
        std::uniform_int_distribution<std::uint32_t> sum(band.low, band.high);
        for (int i = 0; i < OPERANDS_PER_BAND && mismatches < 5; ++i) {
            const std::uint32_t total = sum(random);
            const std::uint32_t first_low = total > 255 ? total - 255 : 0;
            const std::uint32_t first_high = total < 255 ? total : 255;
            std::uniform_int_distribution<std::uint32_t> first(first_low, first_high);
            const std::uint32_t a_exponent = first(random);
            const float a = random_float(random, a_exponent, a_exponent);
            const float b = random_float(random, total - a_exponent, total - a_exponent);
            const std::uint32_t got = bits_of(product_to_single(a, b, GALLONS_PER_PERSON_PER_DAY));
            const std::uint32_t want = bits_of(testing::x87_daily(a, b));
            if (!same_result({a, b}, got, want)) {
                ++mismatches;
                ADD_FAILURE() << band.name << ": " << hex(bits_of(a)) << " x " << hex(bits_of(b))
                              << ": " << hex(got) << ", x87 " << hex(want);
            }
        }
    }
}

}  // namespace
}  // namespace vesprandel
