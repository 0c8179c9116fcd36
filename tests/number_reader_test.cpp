// SPDX-FileCopyrightText: 2026 the Vesprandel authors
// SPDX-License-Identifier: MIT
#include "dialogue/number_reader.hpp"

#include <gtest/gtest.h>

#include <string>

#include "float_bits.hpp"

namespace vesprandel {
namespace {

using testing::bits_of;
using testing::hex;

struct ReadCase {
    std::string text;
    NumberKind kind;
    std::uint32_t value_bits;  // for NUMBER only
    std::size_t consumed;      // what stays unread starts here
};

constexpr NumberKind NUMBER = NumberKind::NUMBER;
constexpr NumberKind NOT_A_NUMBER = NumberKind::NOT_A_NUMBER;
constexpr NumberKind TOO_LARGE = NumberKind::TOO_LARGE;

const std::uint32_t ONE = 0x3F80'0000;

const ReadCase GRAMMAR_CASES[] = {
    {"10", NUMBER, bits_of(10.0F), 2},
    {" \n\t\v\f\r10\n", NUMBER, bits_of(10.0F), 8},
    {"10 3", NUMBER, bits_of(10.0F), 2},
    {"+3", NUMBER, bits_of(3.0F), 2},
    {"-1", NUMBER, bits_of(-1.0F), 2},
    {"2.5e1", NUMBER, bits_of(25.0F), 5},
    {"2.5E+1x", NUMBER, bits_of(25.0F), 6},
    {"250e-1", NUMBER, bits_of(25.0F), 6},
    {".5", NUMBER, bits_of(0.5F), 2},
    {"5.", NUMBER, bits_of(5.0F), 2},
    {"5.e1", NUMBER, bits_of(50.0F), 4},
    {"1.5.5", NUMBER, bits_of(1.5F), 3},
    {".5.5", NUMBER, bits_of(0.5F), 2},
    {"2.2", NUMBER, 0x400C'CCCD, 3},
    // An exponent marker without digits adds nothing, but is consumed.
    {"1e", NUMBER, ONE, 2},
    {"1e+", NUMBER, ONE, 3},
    {"1E-x", NUMBER, ONE, 3},
    {"1ex", NUMBER, ONE, 2},
    {"1e5e5", NUMBER, bits_of(1e5F), 3},
    {"0x10", NUMBER, 0, 1},
    {"-0", NUMBER, 0x8000'0000, 2},
    {"000", NUMBER, 0, 3},
    {"0e999999999999999999999999", NUMBER, 0, 26},
    {std::string("1\0"
                 "5",
                 3),
     NUMBER, ONE, 1},
    // No digit, no number; the character that stopped it stays unread.
    {"", NOT_A_NUMBER, 0, 0},
    {"  \n", NOT_A_NUMBER, 0, 3},
    {"abc", NOT_A_NUMBER, 0, 0},
    {"e5", NOT_A_NUMBER, 0, 0},
    {".e5", NOT_A_NUMBER, 0, 1},
    {"-", NOT_A_NUMBER, 0, 1},
    {"+", NOT_A_NUMBER, 0, 1},
    {".", NOT_A_NUMBER, 0, 1},
    {"-.", NOT_A_NUMBER, 0, 2},
    // A sign belongs to the digits that follow it at once.
    {"- 5", NOT_A_NUMBER, 0, 1},
    {"+ 5", NOT_A_NUMBER, 0, 1},
    {"+-1", NOT_A_NUMBER, 0, 1},
    {"-.x", NOT_A_NUMBER, 0, 2},
    {"inf", NOT_A_NUMBER, 0, 0},
    {"nan", NOT_A_NUMBER, 0, 0},
    {"\x80"
     "1",
     NOT_A_NUMBER, 0, 0},
    {std::string("\0"
                 "1",
                 2),
     NOT_A_NUMBER, 0, 0},
    {"\x1b"
     "1",
     NOT_A_NUMBER, 0, 0},
};

const ReadCase RANGE_CASES[] = {
    {"1e38", NUMBER, bits_of(1e38F), 4},
    {"3.40282356e38", NUMBER, 0x7F7F'FFFF, 13},  // below halfway to 2^128
    {"3.40282357e38", TOO_LARGE, 0, 13},         // above it
    {"1e39", TOO_LARGE, 0, 4},
    {"-1e39", TOO_LARGE, 0, 5},
    {"1e400", TOO_LARGE, 0, 5},
    {"1e999999999999999999999999", TOO_LARGE, 0, 26},
    // 2^64: an exponent that wrapped instead of saturating would read 1e0.
    {"1e18446744073709551616", TOO_LARGE, 0, 22},
    {"1e-18446744073709551616", NUMBER, 0, 23},
    {"1e-45", NUMBER, 0x0000'0001, 5},
    {"7e-46", NUMBER, 0, 5},  // just below 2^-150, half the smallest subnormal
    {"7.1e-46", NUMBER, 0x0000'0001, 7},
    {"1e-400", NUMBER, 0, 6},
    {"-1e-400", NUMBER, 0x8000'0000, 7},
    {"1e-999999999999999999999999", NUMBER, 0, 27},
};

// The text goes to the nearest double, then to the nearest float.
const ReadCase TWO_STEP_CASES[] = {
    // Just above the float midpoint 1 + 2^-24, but the double nearest to it
    // is that midpoint, which then goes to even.
    {"1.00000005960464477539062500001", NUMBER, ONE, 31},
    {"1.000000059604644775390625", NUMBER, ONE, 26},
    {"1.0000000596046448", NUMBER, ONE, 18},
    {"1.0000000596046449", NUMBER, 0x3F80'0001, 18},
};

void expect_reading(const ReadCase& c, const char* table) {
    const TextReading reading = read_number(c.text);
    const std::string shown = c.text.size() > 60 ? c.text.substr(0, 60) + "..." : c.text;
    EXPECT_EQ(reading.number.kind, c.kind) << table << ": \"" << shown << '"';
    if (c.kind == NumberKind::NUMBER) {
        EXPECT_EQ(hex(bits_of(reading.number.value)), hex(c.value_bits))
            << table << ": \"" << shown << '"';
    }
    EXPECT_EQ(reading.consumed, c.consumed) << table << ": \"" << shown << '"';
}

TEST(ReadNumber, GrammarAndWhatStaysUnread) {
    for (const ReadCase& c : GRAMMAR_CASES) {
        expect_reading(c, "grammar");
    }
}

TEST(ReadNumber, RangeOfSinglePrecision) {
    for (const ReadCase& c : RANGE_CASES) {
        expect_reading(c, "range");
    }
}

TEST(ReadNumber, RoundsToDoubleThenToSingle) {
    for (const ReadCase& c : TWO_STEP_CASES) {
        expect_reading(c, "two-step");
    }
}

// 1 + 2^-24 + 2^-53: exactly halfway between two doubles.
const std::string DOUBLE_MIDPOINT = "1.00000005960464488641292746251565404236316680908203125";

const std::string PAST_THE_HUNDREDTH_DIGIT =
    "0." + std::string(45, '0') +
    "70064923216240861324955576490922940494093164318981089325668625095948470510688798561455"
    "45196233538058149352890714202119620823694390310265589505434036254882812500000000000000001";

TEST(ReadNumber, LongAnswersKeepEveryDigitThatMatters) {
    const std::string million_zeros(1'000'000, '0');
    const ReadCase cases[] = {
        {"1" + million_zeros + "e-1000000", NUMBER, ONE, 1'000'010},
        {"0." + million_zeros + "1e1000001", NUMBER, ONE, 1'000'011},
        {"-0." + million_zeros + "1e1000001", NUMBER, 0xBF80'0000, 1'000'012},
        {"0." + million_zeros + "1", NUMBER, 0, 1'000'003},
        // The midpoint ties to the even double 1 + 2^-24, a float tie that
        // goes to 1; a nonzero digit a thousand places later breaks the
        // double tie upward, and the float then rounds up too. Both far past
        // the digits kept, so only the sticky digit can tell.
        {DOUBLE_MIDPOINT, NUMBER, ONE, DOUBLE_MIDPOINT.size()},
        {DOUBLE_MIDPOINT + std::string(1000, '0'), NUMBER, ONE, DOUBLE_MIDPOINT.size() + 1000},
        {DOUBLE_MIDPOINT + std::string(1000, '0') + "1", NUMBER, 0x3F80'0001,
         DOUBLE_MIDPOINT.size() + 1001},
        {DOUBLE_MIDPOINT + std::string(100, '0') + "1", NUMBER, 0x3F80'0001,
         DOUBLE_MIDPOINT.size() + 101},
        // 175 significant digits whose exact value lies just above 2^-150,
        // and so reads as the smallest float; its first 100 digits alone
        // lie below 2^-150 and read as 0.
        {PAST_THE_HUNDREDTH_DIGIT, NUMBER, 0x0000'0001, PAST_THE_HUNDREDTH_DIGIT.size()},
        // Dropped digits before the point still count their place.
        {"1" + std::string(2000, '0') + "e-2000", NUMBER, ONE, 2007},
        {"1" + std::string(2000, '0'), TOO_LARGE, 0, 2001},
    };
    for (const ReadCase& c : cases) {
        expect_reading(c, "long");
    }
}

TEST(ScanChar, StreamedCharactersGiveTheSameValue) {
    // The dialogue feeds characters one at a time and stops at the first
    // refused one; the stop must be exactly where read_number stops.
    const std::string text = "  -12.5e-1z";
    NumberScan scan;
    std::size_t fed = 0;
    while (scan_char(scan, text[fed])) {
        ++fed;
    }
    EXPECT_EQ(text[fed], 'z');
    EXPECT_EQ(hex(bits_of(finish_scan(scan).value)), hex(bits_of(-1.25F)));
}

}  // namespace
}  // namespace vesprandel
