// SPDX-FileCopyrightText: 2026 the Vesprandel authors
// SPDX-License-Identifier: MIT
// The figure formatter on arbitrary float bit patterns, against an exact,
// slow reference: the float's full decimal expansion, built by halving and
// doubling decimal digit strings, then rounded half away from zero.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dialogue/figure_format.hpp"

namespace {

// Decimal digits of a nonnegative integer, most significant first.
std::string times_two(const std::string& digits) {
    std::string result(digits.size() + 1, '0');
    int carry = 0;
    for (std::size_t i = digits.size(); i-- > 0;) {
        const int d = (digits[i] - '0') * 2 + carry;
        result[i + 1] = static_cast<char>('0' + d % 10);
        carry = d / 10;
    }
    result[0] = static_cast<char>('0' + carry);
    return result.substr(result[0] == '0' && result.size() > 1 ? 1 : 0);
}

// The exact value as integer digits and fraction digits.
struct ExactDecimal {
    std::string integer;   // no leading zeros, "0" for none
    std::string fraction;  // every digit, as many as it takes
};

// m x 2^e: doubling e times, or halving the digit string m, point and all.
ExactDecimal exact_decimal(std::uint32_t significand, int exponent) {
    std::string digits = std::to_string(significand);
    if (exponent >= 0) {
        for (int i = 0; i < exponent; ++i) {
            digits = times_two(digits);
        }
        return {digits, ""};
    }
    // Halving a decimal string with the point after `integer_length` digits
    // appends a 5 when the last digit is odd.
    std::size_t integer_length = digits.size();
    for (int i = 0; i < -exponent; ++i) {
        std::string half;
        int carry = 0;
        for (const char c : digits) {
            const int d = carry * 10 + (c - '0');
            half += static_cast<char>('0' + d / 2);
            carry = d % 2;
        }
        if (carry != 0) {
            half += '5';
        }
        digits = half;
    }
    std::string integer = digits.substr(0, integer_length);
    std::string fraction = digits.substr(integer_length);
    integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size() - 1));
    return {integer, fraction};
}

// Adds one to a digit string; may grow it by a leading 1.
std::string increment(std::string digits) {
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return digits;
        }
        digits[i] = '0';
    }
    return "1" + digits;
}

[[noreturn]] void fail(std::uint32_t bits, const std::string& got, const std::string& want) {
    std::fprintf(stderr, "0x%08X: got %s, want %s\n", static_cast<unsigned>(bits), got.c_str(),
                 want.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) {
        return 0;
    }
    std::uint32_t bits = 0;
    std::memcpy(&bits, data, sizeof bits);
    float figure = 0;
    std::memcpy(&figure, &bits, sizeof figure);
    const std::string got(vesprandel::figure_view(vesprandel::format_figure(figure)));

    const bool negative = (bits >> 31) != 0;
    const std::uint32_t biased = (bits >> 23) & 0xFFU;
    const std::uint32_t fraction = bits & 0x7F'FFFFU;
    if (biased == 0xFFU) {
        const std::string want = fraction != 0 ? "nan" : negative ? "-inf" : "inf";
        if (got != want) {
            fail(bits, got, want);
        }
        return 0;
    }
    const ExactDecimal exact =
        biased == 0 ? exact_decimal(fraction, -149)
                    : exact_decimal(fraction | 0x80'0000U, static_cast<int>(biased) - 150);
    const bool zero = biased == 0 && fraction == 0;
    const std::string sign = negative && !zero ? "-" : "";

    std::string want;
    if (exact.integer.size() <= 16) {
        // Below 10^16, six decimals rounded half away from zero straight
        // from the exact value: the 16-digit limit never shows there.
        std::string kept = exact.integer + (exact.fraction + "000000").substr(0, 6);
        if (exact.fraction.size() > 6 && exact.fraction[6] >= '5') {
            kept = increment(kept);
        }
        const std::string integer = kept.substr(0, kept.size() - 6);
        want = sign + (integer.empty() ? "0" : integer) + "." + kept.substr(kept.size() - 6);
    } else {
        // Above, an integer: its first 16 digits rounded half away from zero,
        // the rest printed as zeros.
        std::string kept = exact.integer.substr(0, 16);
        std::size_t length = exact.integer.size();
        if (exact.integer[16] >= '5') {
            kept = increment(kept);
            length += kept.size() - 16;
            kept.resize(16);
        }
        want = sign + kept + std::string(length - 16, '0') + ".000000";
    }
    if (got != want) {
        fail(bits, got, want);
    }
    return 0;
}
