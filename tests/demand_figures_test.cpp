// SPDX-FileCopyrightText: 2026 the Vesprandel authors
// SPDX-License-Identifier: MIT
#include "sizing/demand_figures.hpp"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

#include "dialogue/figure_format.hpp"
#include "float_bits.hpp"
#include "x87_reference.hpp"

namespace vesprandel {
namespace {

using testing::bits_of;
using testing::hex;

// Puts the figures in the order DemandFigures declares them, which both expected tables below
// follow by position. Changing the order here means reordering every row of both. Hourly demand
// and recovery capacity hold equal values, so swapping those two would fail no test.
std::array<float, 7> in_report_order(const DemandFigures& f) {
    return {f.daily_demand,     f.hourly_demand,   f.recovery_capacity, f.heater_input,
            f.storage_capacity, f.oil_firing_rate, f.gas_firing_rate};
}

struct ExactCase {
    SizingInput input;
    std::array<float, 7> expected;  // exact values, in report order
};

// The figures behind the worked examples, as exact single-precision values.
const ExactCase EXACT_CASES[] = {
    {{10.0F, 3.0F},
     {1200.0F, 168.0F, 168.0F, 199920.0F, 240.0F, 1.427999973297119140625F, 190.399993896484375F}},
    // heater_input comes from the stored hourly figure: from 616 x 0.14
    // exactly it would be 102625.6.
    {{7.0F, 2.2F},
     {616.0F, 86.23999786376953125F, 86.23999786376953125F, 102625.59375F, 123.1999969482421875F,
      0.73303997516632080078125F, 97.7386627197265625F}},
};

// For 10 and 3 the chain runs 10 x 3 x 40 = 1200, x 0.14 = 168, x 1190 = 199920, then / 140000 and
// / 1050. Only the two quotients miss an exact float here, so the 7 and 2.2 row is the one that
// tests rounding in the products.
TEST(ComputeDemand, WorkedExamplesBitForBit) {
    for (const ExactCase& c : EXACT_CASES) {
        const auto figures = in_report_order(compute_demand(c.input));
        for (std::size_t i = 0; i < figures.size(); ++i) {
            EXPECT_EQ(hex(bits_of(figures[i])), hex(bits_of(c.expected[i])))
                << c.input.apartments << " and " << c.input.people_per_apartment << ", figure "
                << i + 1;
        }
    }
    // The exact product 4e21 is not a float; the nearest one is this.
    EXPECT_EQ(hex(bits_of(compute_demand({1e10F, 1e10F}).daily_demand)),
              hex(bits_of(4000000080163509370880.0F)));
}

// Text is a looser check than bits: floats near 0.0476 lie about 4e-9 apart, so hundreds of them
// print as 0.047600.
struct PrintedCase {
    SizingInput input;
    std::array<const char*, 7> expected;
};

// The 0 and -3 row yields negative zeros, yet expects text without a minus sign.
const PrintedCase PRINTED_CASES[] = {
    {{10.0F, 3.0F},
     {"1200.000000", "168.000000", "168.000000", "199920.000000", "240.000000", "1.428000",
      "190.399994"}},
    {{7.0F, 2.2F},
     {"616.000000", "86.239998", "86.239998", "102625.593750", "123.199997", "0.733040",
      "97.738663"}},
    {{1.0F, 1.0F},
     {"40.000000", "5.600000", "5.600000", "6664.000000", "8.000000", "0.047600", "6.346667"}},
    {{-1.0F, 1.0F},
     {"-40.000000", "-5.600000", "-5.600000", "-6664.000000", "-8.000000", "-0.047600",
      "-6.346667"}},
    {{0.0F, -3.0F},
     {"0.000000", "0.000000", "0.000000", "0.000000", "0.000000", "0.000000", "0.000000"}},
    // 0.3 is held as 0.300000011920928955078125. The hourly figure 1.68 and
    // the heater input after it show that the peak-hour factor is the
    // double 0.14: as the float 0.14F it would print 1999.200073.
    {{1.0F, 0.3F},
     {"12.000000", "1.680000", "1.680000", "1999.199951", "2.400000", "0.014280", "1.904000"}},
    {{-2.0F, -0.5F},
     {"40.000000", "5.600000", "5.600000", "6664.000000", "8.000000", "0.047600", "6.346667"}},
};

// A failure here can come from the arithmetic or from the formatting. The first two inputs also
// appear in EXACT_CASES, which tells the two apart.
TEST(ComputeDemand, WorkedExamplesAsPrinted) {
    for (const PrintedCase& c : PRINTED_CASES) {
        const auto figures = in_report_order(compute_demand(c.input));
        for (std::size_t i = 0; i < figures.size(); ++i) {
            EXPECT_EQ(std::string(figure_view(format_figure(figures[i]))), c.expected[i])
                << c.input.apartments << " and " << c.input.people_per_apartment << ", figure "
                << i + 1;
        }
    }
}

// The sign of a zero is the exclusive or of the input signs, and it survives to the last figure
// because every later factor and divisor is positive. So 0 x -3 gives seven negative zeros, and -0
// x -1e30 seven positive ones.
TEST(ComputeDemand, ZeroAnswerMakesEveryFigureZeroWithTheProductsSign) {
    struct Case {
        SizingInput input;
        bool negative;
    };
    const Case cases[] = {
        {{0.0F, 7.5F}, false}, {{3.0F, 0.0F}, false},    {{0.0F, -3.0F}, true},
        {{-0.0F, 2.0F}, true}, {{-0.0F, -1e30F}, false},
    };
    for (const Case& c : cases) {
        for (const float figure : in_report_order(compute_demand(c.input))) {
            // Compared as bits because -0.0F == 0.0F holds, so a float comparison would miss a
            // wrong sign.
            EXPECT_EQ(hex(bits_of(figure)), hex(c.negative ? 0x8000'0000U : 0U))
                << c.input.apartments << " and " << c.input.people_per_apartment;
        }
    }
}

TEST(ComputeDemand, WholeChainAgainstX87OnRandomAnswers) {
    if (!testing::x87_reference_available()) {
        GTEST_SKIP() << "long double is not the x87 format here";
    }
    // The fixed seed repeats the same inputs on each run with one standard library. Another
    // library may turn the same engine output into different plausible values.
    std::mt19937_64 random(7);
    // Answers a user might give, and arbitrary finite floats.
    std::uniform_real_distribution<float> plausible(-1000.0F, 100000.0F);
    // The limit is tested once per input, so one that fails in several figures can take the count
    // past 5.
    int mismatches = 0;
    for (int i = 0; i < 1'000'000 && mismatches < 5; ++i) {
        SizingInput input{plausible(random), plausible(random)};
        if (i % 2 == 1) {
            // The mask clears the lowest exponent bit, so the exponent field never reaches 255 and
            // no input is infinite or NaN. Zeros and subnormals remain possible, and large
            // products still overflow to infinity.
            input = {testing::float_of(static_cast<std::uint32_t>(random()) & 0xFF7F'FFFFU),
                     testing::float_of(static_cast<std::uint32_t>(random()) & 0xFF7F'FFFFU)};
        }
        const DemandFigures got = compute_demand(input);
        DemandFigures want{};
        want.daily_demand = testing::x87_daily(input.apartments, input.people_per_apartment);
        want.hourly_demand = testing::x87_times(want.daily_demand, testing::X87_PEAK_HOUR_FRACTION);
        want.recovery_capacity =
            testing::x87_times(want.daily_demand, testing::X87_PEAK_HOUR_FRACTION);
        want.storage_capacity =
            testing::x87_times(want.daily_demand, testing::X87_STORAGE_FRACTION);
        // Each reference step starts from the reference's own stored float, not from got, so an
        // early error in compute_demand cannot leak into the expected values.
        want.heater_input =
            testing::x87_times(want.hourly_demand, testing::X87_BTU_PER_GALLON_HEATED);
        want.oil_firing_rate =
            testing::x87_divided(want.heater_input, testing::X87_BTU_PER_GALLON_OIL);
        want.gas_firing_rate =
            testing::x87_divided(want.heater_input, testing::X87_BTU_PER_CUBIC_FOOT_GAS);

        const auto got_figures = in_report_order(got);
        const auto want_figures = in_report_order(want);
        // Checks the two equal rules against each other without the reference; a failure here does
        // not count towards the mismatch limit.
        EXPECT_EQ(bits_of(got.recovery_capacity), bits_of(got.hourly_demand));
        for (std::size_t f = 0; f < got_figures.size(); ++f) {
            if (bits_of(got_figures[f]) != bits_of(want_figures[f])) {
                ++mismatches;
                ADD_FAILURE() << hex(bits_of(input.apartments)) << " and "
                              << hex(bits_of(input.people_per_apartment)) << ", figure " << f + 1
                              << ": " << hex(bits_of(got_figures[f])) << ", x87 "
                              << hex(bits_of(want_figures[f]));
            }
        }
    }
}

}  // namespace
}  // namespace vesprandel
