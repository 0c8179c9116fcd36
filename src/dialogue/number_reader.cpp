// SPDX-FileCopyrightText: 2026 the Vesprandel authors
// SPDX-License-Identifier: MIT
#include "dialogue/number_reader.hpp"

#include <fast_float/fast_float.h>

#include <array>
#include <cmath>
#include <system_error>

#include "sizing/extended_rounding.hpp"

namespace vesprandel {
namespace {

// Far beyond any exponent that still gives a nonzero finite float, and far
// from overflowing when the scale and the exponent are added.
constexpr std::int64_t EXPONENT_LIMIT = 1'000'000'000'000'000;

// A number whose leading digit stands at 10^40 or above is infinite as a
// float, and one whose leading digit stands at 10^-51 or below is zero, so
// the conversion to double only ever sees values between: no overflow, no
// underflow, no dependence on how the library reports them.
constexpr std::int64_t LEADING_EXPONENT_INFINITE = 40;
constexpr std::int64_t LEADING_EXPONENT_ZERO = -51;

// White space as the C locale has it, whatever the locale is.
bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

void count_scale(NumberScan& scan, std::int64_t step) {
    if (scan.scale > -EXPONENT_LIMIT && scan.scale < EXPONENT_LIMIT) {
        scan.scale += step;
    }
}

void add_mantissa_digit(NumberScan& scan, char digit, bool after_point) {
    if (scan.digit_count == 0 && digit == '0') {
        if (after_point) {
            count_scale(scan, -1);
        }
        return;
    }
    if (scan.digit_count < MAX_KEPT_DIGITS) {
        scan.digits[scan.digit_count++] = digit;
        if (after_point) {
            count_scale(scan, -1);
        }
        return;
    }
    // A dropped digit: its weight still counts before the point.
    if (digit != '0') {
        scan.dropped_nonzero = true;
    }
    if (!after_point) {
        count_scale(scan, 1);
    }
}

void add_exponent_digit(NumberScan& scan, char digit) {
    if (scan.exponent < EXPONENT_LIMIT) {
        scan.exponent = scan.exponent * 10 + (digit - '0');
    }
}

bool starts_mantissa(NumberScan& scan, char c) {
    if (is_digit(c)) {
        add_mantissa_digit(scan, c, false);
        scan.phase = ScanPhase::INTEGER;
        return true;
    }
    if (c == '.') {
        scan.phase = ScanPhase::POINT;
        return true;
    }
    return false;
}

bool starts_exponent(NumberScan& scan, char c) {
    if (c == 'e' || c == 'E') {
        scan.phase = ScanPhase::EXPONENT_MARK;
        return true;
    }
    return false;
}

bool has_digit(ScanPhase phase) {
    return phase != ScanPhase::LEADING_SPACE && phase != ScanPhase::SIGN &&
           phase != ScanPhase::POINT;
}

NumberValue signed_value(const NumberScan& scan, NumberKind kind, float magnitude) {
    return {kind, scan.negative ? -magnitude : magnitude};
}

// Writes a power of ten's exponent in decimal, as few digits as it takes;
// the limits above keep it within a few hundred of zero. Written here
// rather than with std::to_chars, whose libc++ code is in its shared
// library.
char* write_power(char* out, std::int64_t power) {
    if (power < 0) {
        *out++ = '-';
        power = -power;
    }
    std::array<char, 20> reversed;  // written before it is read
    std::size_t count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + power % 10);
        power /= 10;
    } while (power != 0);
    while (count > 0) {
        *out++ = reversed[--count];
    }
    return out;
}

}  // namespace

bool scan_char(NumberScan& scan, char c) {
    switch (scan.phase) {
        case ScanPhase::LEADING_SPACE:
            if (is_space(c)) {
                return true;
            }
            if (c == '+' || c == '-') {
                scan.negative = c == '-';
                scan.phase = ScanPhase::SIGN;
                return true;
            }
            return starts_mantissa(scan, c);
        case ScanPhase::SIGN:
            return starts_mantissa(scan, c);
        case ScanPhase::POINT:
            if (is_digit(c)) {
                add_mantissa_digit(scan, c, true);
                scan.phase = ScanPhase::FRACTION;
                return true;
            }
            return false;
        case ScanPhase::INTEGER:
            if (is_digit(c)) {
                add_mantissa_digit(scan, c, false);
                return true;
            }
            if (c == '.') {
                scan.phase = ScanPhase::FRACTION;
                return true;
            }
            return starts_exponent(scan, c);
        case ScanPhase::FRACTION:
            if (is_digit(c)) {
                add_mantissa_digit(scan, c, true);
                return true;
            }
            return starts_exponent(scan, c);
        case ScanPhase::EXPONENT_MARK:
            if (c == '+' || c == '-') {
                scan.exponent_negative = c == '-';
                scan.phase = ScanPhase::EXPONENT_SIGN;
                return true;
            }
            [[fallthrough]];
        case ScanPhase::EXPONENT_SIGN:
        case ScanPhase::EXPONENT:
            if (is_digit(c)) {
                add_exponent_digit(scan, c);
                scan.phase = ScanPhase::EXPONENT;
                return true;
            }
            return false;
    }
    return false;
}

NumberValue finish_scan(const NumberScan& scan) {
    if (!has_digit(scan.phase)) {
        return {NumberKind::NOT_A_NUMBER, 0.0F};
    }
    if (scan.digit_count == 0) {
        return signed_value(scan, NumberKind::NUMBER, 0.0F);
    }
    const std::int64_t power =
        scan.scale + (scan.exponent_negative ? -scan.exponent : scan.exponent);
    const std::int64_t leading = power + static_cast<std::int64_t>(scan.digit_count) - 1;
    if (leading >= LEADING_EXPONENT_INFINITE) {
        return {NumberKind::TOO_LARGE, 0.0F};
    }
    if (leading <= LEADING_EXPONENT_ZERO) {
        return signed_value(scan, NumberKind::NUMBER, 0.0F);
    }

    // The kept digits, a sticky 1 standing for the dropped ones, and the
    // power of ten: a plain decimal text for a correctly rounding conversion.
    // fast_float rounds it exactly whatever its length, ignores the locale,
    // and is the same code on every standard library.
    std::array<char, MAX_KEPT_DIGITS + 32> text;  // written before it is read
    char* end = text.data();
    for (std::size_t i = 0; i < scan.digit_count; ++i) {
        *end++ = scan.digits[i];
    }
    std::int64_t text_power = power;
    if (scan.dropped_nonzero) {
        *end++ = '1';
        --text_power;
    }
    *end++ = 'e';
    end = write_power(end, text_power);

    double magnitude = 0.0;
    const auto parsed = fast_float::from_chars(text.data(), end, magnitude);
    if (parsed.ec != std::errc{}) {
        // Cannot happen for the range let through above; fail loudly rather
        // than guess a value.
        return {NumberKind::NOT_A_NUMBER, 0.0F};
    }
    const float single = single_from_double(magnitude);
    if (!std::isfinite(single)) {
        return {NumberKind::TOO_LARGE, 0.0F};
    }
    return signed_value(scan, NumberKind::NUMBER, single);
}

TextReading read_number(std::string_view text) {
    NumberScan scan;
    std::size_t consumed = 0;
    while (consumed < text.size() && scan_char(scan, text[consumed])) {
        ++consumed;
    }
    return {finish_scan(scan), consumed};
}

}  // namespace vesprandel
