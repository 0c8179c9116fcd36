// SPDX-FileCopyrightText: 2026 the Vesprandel authors
// SPDX-License-Identifier: MIT
#include "dialogue/figure_format.hpp"

#include <gtest/gtest.h>

#include <string>

#include "float_bits.hpp"

namespace vesprandel {
namespace {

using testing::float_of;

struct FormatCase {
    std::uint32_t bits;
    const char* expected;
};

const FormatCase FORMAT_CASES[] = {
    // Zeros: no sign, also for negative zero.
    {0x0000'0000, "0.000000"},
    {0x8000'0000, "0.000000"},
    // A negative figure that rounds to zero keeps its sign.
    {0x0000'0001, "0.000000"},
    {0x8000'0001, "-0.000000"},
    {0x3500'0000, "0.000000"},  // 2^-21 = 0.000000476...
    {0xB500'0000, "-0.000000"},
    {0x3580'0000, "0.000001"},  // 2^-20 = 0.000000953...
    // Ties at the sixth decimal go away from zero (printf goes to even).
    {0x3D20'0000, "0.039063"},  // 0.0390625
    {0xBD20'0000, "-0.039063"},
    {0x3CC0'0000, "0.023438"},  // 0.0234375
    {0x3C00'0000, "0.007813"},  // 0.0078125
    // A carry through every digit and across the point.
    {0x3F7F'FFF8, "1.000000"},  // 0.999999523...
    {0xBF7F'FFF8, "-1.000000"},
    // Ordinary figures.
    {0x4496'0000, "1200.000000"},
    {0x433E'6666, "190.399994"},
    {0x3FB6'C8B4, "1.428000"},
    {0x47F1'2065, "123456.789063"},  // 123456.7890625
    {0x4B7F'FFFF, "16777215.000000"},
    {0x3DCC'CCCD, "0.100000"},
    // Beyond 16 significant digits every digit prints as 0.
    {0x6358'D727, "4000000080163509000000.000000"},  // 4000000080163509370880
    {0x5A0E'1BCA, "10000000272564220.000000"},       // 10000000272564224
    {0x5BB1'A2BC, "99999998430674940.000000"},       // 99999998430674944
    // Either side of 2^64, where the exact value no longer fits in 64 bits.
    {0x5F7F'FFFF, "18446742974197920000.000000"},  // 18446742974197923840
    {0x5F80'0000, "18446744073709550000.000000"},  // 18446744073709551616
    {0x7180'0000, "1267650600228229000000000000000.000000"},
    // ...rounded half away from zero at the sixteenth: ...288|598... goes up.
    {0x7F7F'FFFF, "340282346638528900000000000000000000000.000000"},
    {0xFF7F'FFFF, "-340282346638528900000000000000000000000.000000"},
    // What is not a finite number.
    {0x7F80'0000, "inf"},
    {0xFF80'0000, "-inf"},
    {0x7FC0'0000, "nan"},
};

TEST(FormatFigure, SixDecimalsFromSixteenDigits) {
    for (const FormatCase& c : FORMAT_CASES) {
        const FigureText text = format_figure(float_of(c.bits));
        // Within its own characters: a longer text would have been written
        // past them, where the output can still look right.
        ASSERT_LE(text.length, text.chars.size()) << testing::hex(c.bits);
        EXPECT_EQ(std::string(figure_view(text)), c.expected) << testing::hex(c.bits);
    }
}

}  // namespace
}  // namespace vesprandel
