// SPDX-FileCopyrightText: 2026 the Vesprandel authors
// SPDX-License-Identifier: MIT
#include "dialogue/figure_format.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "sizing/bit_copy.hpp"

namespace vesprandel {
namespace {

// A float is m x 2^e with m below 2^24 and e from -149 to 104. Its exact
// decimal digits are those of the integer m x 2^e, or of m x 5^-e with -e
// of them after the point: at most 370 bits, at most 112 digits.
constexpr std::size_t LIMB_CAPACITY = 12;
constexpr std::size_t DIGIT_CAPACITY = 126;  // 14 chunks of nine
constexpr std::uint32_t FIVE_TO_THE_13 = 1'220'703'125;
constexpr std::uint32_t CHUNK_DIVISOR = 1'000'000'000;
constexpr int CHUNK_DIGITS = 9;
constexpr std::uint64_t EIGHT_DIGITS = 100'000'000;

struct BigInteger {
    std::array<std::uint32_t, LIMB_CAPACITY> limbs;  // least significant first
    std::size_t count;
};

void multiply_small(BigInteger& number, std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < number.count; ++i) {
        const std::uint64_t product = std::uint64_t{number.limbs[i]} * factor + carry;
        number.limbs[i] = static_cast<std::uint32_t>(product);
        carry = product >> 32;
    }
    if (carry != 0) {
        number.limbs[number.count++] = static_cast<std::uint32_t>(carry);
    }
}

std::uint32_t divide_small(BigInteger& number, std::uint32_t divisor) {
    std::uint64_t remainder = 0;
    for (std::size_t i = number.count; i-- > 0;) {
        const std::uint64_t partial = (remainder << 32) | number.limbs[i];
        number.limbs[i] = static_cast<std::uint32_t>(partial / divisor);
        remainder = partial % divisor;
    }
    while (number.count > 0 && number.limbs[number.count - 1] == 0) {
        --number.count;
    }
    return static_cast<std::uint32_t>(remainder);
}

void shift_left(BigInteger& number, int bits) {
    const auto words = static_cast<std::size_t>(bits / 32);
    const int rest = bits % 32;
    std::array<std::uint32_t, LIMB_CAPACITY> shifted{};
    for (std::size_t i = 0; i < number.count; ++i) {
        const std::uint64_t wide = std::uint64_t{number.limbs[i]} << rest;
        shifted[i + words] |= static_cast<std::uint32_t>(wide);
        if ((wide >> 32) != 0) {
            shifted[i + words + 1] |= static_cast<std::uint32_t>(wide >> 32);
        }
    }
    number.limbs = shifted;
    number.count += words + 1;
    while (number.count > 0 && number.limbs[number.count - 1] == 0) {
        --number.count;
    }
}

// The decimal digits of a value, most significant first from `first`, with
// no leading zeros; digits past count are zeros. The first digit stands at
// 10^(integer_digits - 1).
struct DecimalDigits {
    std::array<char, DIGIT_CAPACITY> digits;
    std::size_t first;
    int count;
    int integer_digits;
};

// "00" to "99": two digits a division.
constexpr char DIGIT_PAIRS[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the digits of a value leftwards, ending just before `end`, and
// returns where they start: no leading zeros, nothing for zero. Eight digits
// at a time are split off in 64 bits, then paired in 32.
char* put_digits(char* end, std::uint64_t value) {
    const auto put_pair = [&end](std::size_t pair) {
        end -= 2;
        end[0] = DIGIT_PAIRS[2 * pair];
        end[1] = DIGIT_PAIRS[2 * pair + 1];
    };
    for (; value >= EIGHT_DIGITS; value /= EIGHT_DIGITS) {
        auto low = static_cast<std::uint32_t>(value % EIGHT_DIGITS);
        for (int i = 0; i < 4; ++i, low /= 100) {
            put_pair(low % 100);
        }
    }
    auto rest = static_cast<std::uint32_t>(value);
    for (; rest >= 10; rest /= 100) {
        put_pair(rest % 100);
    }
    if (rest != 0) {
        *--end = static_cast<char>('0' + rest);
    }
    return end;
}

// base^0 to base^(COUNT - 1).
template <std::size_t COUNT>
constexpr std::array<std::uint64_t, COUNT> powers_of(std::uint64_t base) {
    std::array<std::uint64_t, COUNT> powers{};
    std::uint64_t power = 1;
    for (std::uint64_t& entry : powers) {
        entry = power;
        power *= base;
    }
    return powers;
}

constexpr auto FIVE_POWERS = powers_of<28>(5);  // those below 2^63
constexpr auto TEN_POWERS = powers_of<20>(10);  // those below 2^64

DecimalDigits exact_digits(std::uint32_t significand, int exponent) {
    BigInteger number{};
    number.limbs[0] = significand;
    number.count = 1;
    const int decimals = exponent < 0 ? -exponent : 0;
    if (exponent >= 0) {
        shift_left(number, exponent);
    } else {
        int fives = decimals;
        for (; fives >= 13; fives -= 13) {
            multiply_small(number, FIVE_TO_THE_13);
        }
        multiply_small(number,
                       static_cast<std::uint32_t>(FIVE_POWERS[static_cast<std::size_t>(fives)]));
    }

    // Nine digits at a time from the low end, written right to left: all
    // nine of each chunk but the most significant (the last), which has no
    // leading zeros.
    DecimalDigits result;  // written from the right before it is read
    char* const end = result.digits.data() + DIGIT_CAPACITY;
    char* start = end;
    while (number.count > 0) {
        const std::uint32_t chunk = divide_small(number, CHUNK_DIVISOR);
        char* const chunk_end = start;
        start = put_digits(start, chunk);
        if (number.count > 0) {
            while (start > chunk_end - CHUNK_DIGITS) {
                *--start = '0';
            }
        }
    }
    result.first = static_cast<std::size_t>(start - result.digits.data());
    result.count = static_cast<int>(end - start);
    result.integer_digits = result.count - decimals;
    return result;
}

// Keeps the first `keep` digits, rounding half away from zero on the digit
// after them; keep may be zero or negative (nothing before that digit).
void round_to(DecimalDigits& number, int keep) {
    if (keep >= number.count) {
        return;
    }
    const auto at = [&number](int index) -> char& {
        return number.digits[number.first + static_cast<std::size_t>(index)];
    };
    const bool round_up = keep >= 0 && at(keep) >= '5';
    number.count = keep > 0 ? keep : 0;
    if (!round_up) {
        return;
    }
    for (int i = number.count; i-- > 0;) {
        char& digit = at(i);
        if (digit != '9') {
            ++digit;
            return;
        }
        digit = '0';
    }
    // All nines, or no digit kept: the value becomes the next power of ten.
    at(0) = '1';
    number.count = 1;
    ++number.integer_digits;
}

// value / 10^places, rounded half away from zero; places from 1 to 19.
std::uint64_t drop_digits(std::uint64_t value, int places) {
    const std::uint64_t divisor = TEN_POWERS[static_cast<std::size_t>(places)];
    return value / divisor + (value % divisor >= divisor / 2 ? 1 : 0);
}

// The figure when its exact value is value / 10^decimals with the value
// below 2^64, as for most figures: both roundings done on the integer, as
// the digit string would have them. The value is not zero.
FigureText format_scaled(bool negative, std::uint64_t value, int decimals) {
    // The count of digits from the count of bits: 1233 / 4096 is just
    // over log10(2), which gives the power of ten at or below the value's
    // or the one above it.
    const auto below = static_cast<std::size_t>((std::bit_width(value) * 1233U) >> 12);
    const int digits = static_cast<int>(below) + (value >= TEN_POWERS[below] ? 1 : 0);
    // decimals may turn negative here: the value then has that many zeros
    // before the point.
    if (digits > FIGURE_SIGNIFICANT_DIGITS) {
        value = drop_digits(value, digits - FIGURE_SIGNIFICANT_DIGITS);
        decimals -= digits - FIGURE_SIGNIFICANT_DIGITS;
    }
    // Rounded to 16 digits the value is at most 10^16: 18 places or more
    // leave nothing, not even a half.
    if (decimals > FIGURE_DECIMALS) {
        const int places = decimals - FIGURE_DECIMALS;
        value = places < 18 ? drop_digits(value, places) : 0;
        decimals = FIGURE_DECIMALS;
    }
    std::uint64_t whole = value;
    std::uint64_t fraction = 0;
    if (decimals > 0) {
        whole = value / TEN_POWERS[static_cast<std::size_t>(decimals)];
        fraction = value % TEN_POWERS[static_cast<std::size_t>(decimals)] *
                   TEN_POWERS[static_cast<std::size_t>(FIGURE_DECIMALS - decimals)];
    }

    // Written right to left: six decimals, the point, the integer part
    // with its zeros, the sign.
    FigureText text;  // written before it is read
    char* const end = text.chars.data() + text.chars.size();
    char* start = put_digits(end, fraction + TEN_POWERS[FIGURE_DECIMALS]) + 1;  // "1" and six
    *--start = '.';
    for (int zeros = decimals < 0 ? -decimals : 0; zeros > 0; --zeros) {
        *--start = '0';
    }
    if (whole == 0) {
        *--start = '0';
    } else {
        start = put_digits(start, whole);
    }
    if (negative) {
        *--start = '-';  // kept even when the figure rounds to zero
    }
    text.length = static_cast<std::size_t>(end - start);
    std::copy(start, end, text.chars.begin());
    return text;
}

FigureText text_of(std::string_view literal) {
    FigureText text{};
    for (const char c : literal) {
        text.chars[text.length++] = c;
    }
    return text;
}

}  // namespace

FigureText format_figure(float figure) {
    const auto bits = bit_copy<std::uint32_t>(figure);
    const bool negative = (bits >> 31) != 0;
    const std::uint32_t biased = (bits >> 23) & 0xFFU;
    std::uint32_t significand = bits & 0x7F'FFFFU;
    if (biased == 0xFFU) {
        if (significand != 0) {
            return text_of("nan");
        }
        return text_of(negative ? "-inf" : "inf");
    }
    if (biased == 0 && significand == 0) {
        return text_of("0.000000");
    }
    int exponent = -149;
    if (biased != 0) {
        significand |= 0x80'0000U;
        exponent = static_cast<int>(biased) - 150;
    }

    if (exponent >= 0 && exponent <= 40) {
        return format_scaled(negative, std::uint64_t{significand} << exponent, 0);
    }
    if (exponent < 0 && -exponent < static_cast<int>(FIVE_POWERS.size()) &&
        significand <= UINT64_MAX / FIVE_POWERS[static_cast<std::size_t>(-exponent)]) {
        return format_scaled(
            negative, significand * FIVE_POWERS[static_cast<std::size_t>(-exponent)], -exponent);
    }

    DecimalDigits number = exact_digits(significand, exponent);
    round_to(number, FIGURE_SIGNIFICANT_DIGITS);
    round_to(number, number.integer_digits + FIGURE_DECIMALS);

    FigureText text;  // written before it is read
    char* out = text.chars.data();
    if (negative) {
        *out++ = '-';  // kept even when the figure rounds to zero
    }
    if (number.integer_digits <= 0) {
        *out++ = '0';
    } else {
        // The integer part: its digits, then zeros for those past the last.
        const int kept =
            number.integer_digits < number.count ? number.integer_digits : number.count;
        const char* const first = number.digits.data() + number.first;
        out = std::copy(first, first + kept, out);
        out = std::fill_n(out, number.integer_digits - kept, '0');
    }
    *out++ = '.';
    for (int i = number.integer_digits; i < number.integer_digits + FIGURE_DECIMALS; ++i) {
        *out++ = i >= 0 && i < number.count
                     ? number.digits[number.first + static_cast<std::size_t>(i)]
                     : '0';
    }
    text.length = static_cast<std::size_t>(out - text.chars.data());
    return text;
}

}  // namespace vesprandel
