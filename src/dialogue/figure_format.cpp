#include "dialogue/figure_format.hpp"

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
    int first;
    int count;
    int integer_digits;
};

// "00" to "99": two digits a division.
constexpr char DIGIT_PAIRS[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

DecimalDigits exact_digits(std::uint32_t significand, int exponent) {
    BigInteger number{};
    number.limbs[0] = significand;
    number.count = 1;
    int decimals = 0;
    if (exponent >= 0) {
        shift_left(number, exponent);
    } else {
        decimals = -exponent;
        int fives = decimals;
        for (; fives >= 13; fives -= 13) {
            multiply_small(number, FIVE_TO_THE_13);
        }
        std::uint32_t rest = 1;
        for (; fives > 0; --fives) {
            rest *= 5;
        }
        multiply_small(number, rest);
    }

    // Nine digits at a time from the low end, written right to left; the
    // most significant chunk (the last) without its leading zeros.
    DecimalDigits result;  // written from the right before it is read
    std::size_t position = DIGIT_CAPACITY;
    const auto put_pair = [&result, &position](std::uint32_t pair) {
        position -= 2;
        result.digits[position] = DIGIT_PAIRS[2 * pair];
        result.digits[position + 1] = DIGIT_PAIRS[2 * pair + 1];
    };
    while (number.count > 0) {
        std::uint32_t chunk = divide_small(number, CHUNK_DIVISOR);
        const bool last = number.count == 0;
        for (int i = 0; i < CHUNK_DIGITS / 2 && (!last || chunk >= 10); ++i) {
            put_pair(chunk % 100);
            chunk /= 100;
        }
        if (!last || chunk != 0) {
            result.digits[--position] = static_cast<char>('0' + chunk);
        }
    }
    result.first = static_cast<int>(position);
    result.count = static_cast<int>(DIGIT_CAPACITY - position);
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
        return number.digits[static_cast<std::size_t>(number.first + index)];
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

    DecimalDigits number = exact_digits(significand, exponent);
    round_to(number, FIGURE_SIGNIFICANT_DIGITS);
    round_to(number, number.integer_digits + FIGURE_DECIMALS);

    FigureText text{};
    const auto put = [&text](char c) { text.chars[text.length++] = c; };
    const auto digit_at = [&number](int index) {
        return index >= 0 && index < number.count
                   ? number.digits[static_cast<std::size_t>(number.first + index)]
                   : '0';
    };
    if (negative) {
        put('-');  // kept even when the figure rounds to zero
    }
    if (number.integer_digits <= 0) {
        put('0');
    }
    for (int i = 0; i < number.integer_digits; ++i) {
        put(digit_at(i));
    }
    put('.');
    for (int i = 0; i < FIGURE_DECIMALS; ++i) {
        put(digit_at(number.integer_digits + i));
    }
    return text;
}

}  // namespace vesprandel
