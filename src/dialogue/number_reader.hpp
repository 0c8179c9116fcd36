// SPDX-FileCopyrightText: 2026 the Vesprandel authors
// SPDX-License-Identifier: MIT
// Reading an answer: white space, then an optional sign, digits with an
// optional point and an optional exponent. The text is rounded to double
// and then to float, as the old "%f" conversion did. The reader is fed one
// character at a time, so memory stays bounded whatever the answer's length.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vesprandel {

// Far more significant digits than any rounding decision between two
// doubles in the range we convert can need; the rest only count as a sticky
// digit (were any of them nonzero).
inline constexpr std::size_t MAX_KEPT_DIGITS = 800;

enum class ScanPhase : std::uint8_t {
    LEADING_SPACE,  // nothing but white space so far
    SIGN,           // a sign, no digit yet
    POINT,          // a point, no digit yet
    INTEGER,        // digits before any point
    FRACTION,       // a digit seen, and a point
    EXPONENT_MARK,  // "e" or "E" after a digit
    EXPONENT_SIGN,  // its sign
    EXPONENT,       // its digits
};

struct NumberScan {
    ScanPhase phase = ScanPhase::LEADING_SPACE;
    bool negative = false;
    bool dropped_nonzero = false;
    bool exponent_negative = false;
    std::size_t digit_count = 0;
    // value = kept digits (leading zeros dropped) x 10^(scale +- exponent)
    std::int64_t scale = 0;
    std::int64_t exponent = 0;
    std::array<char, MAX_KEPT_DIGITS> digits;  // only the first digit_count are read
};

// Offers the next character. True when it is consumed: white space before
// the number, or a character that continues it. False leaves it unread.
bool scan_char(NumberScan& scan, char c);

enum class NumberKind : std::uint8_t {
    NUMBER,        // value holds it
    NOT_A_NUMBER,  // no digit before the scan stopped
    TOO_LARGE,     // rounds to infinity in single precision
};

struct NumberValue {
    NumberKind kind;
    float value;
};

// The value of what the scan has consumed.
NumberValue finish_scan(const NumberScan& scan);

struct TextReading {
    NumberValue number;
    std::size_t consumed;  // characters taken; the rest stays unread
};

// Reads one number from the start of text.
TextReading read_number(std::string_view text);

}  // namespace vesprandel
