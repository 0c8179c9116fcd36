// SPDX-FileCopyrightText: 2026 the Vesprandel authors
// SPDX-License-Identifier: MIT
// The number reader on arbitrary bytes: it stops where the grammar says, and
// whatever it accepts has the value the C library gives the same text,
// rounded to double by strtod and then to float.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "dialogue/number_reader.hpp"

namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

struct Expected {
    std::size_t consumed;
    std::size_t number_start;  // after the white space
    bool has_digit;
};

// The grammar once more, by indices: white space, a sign, digits with a
// point, and an exponent that continues only after a mantissa digit.
Expected expected_reading(std::string_view text) {
    std::size_t i = 0;
    const auto digits = [&] {
        std::size_t count = 0;
        while (i < text.size() && is_digit(text[i])) {
            ++i;
            ++count;
        }
        return count;
    };
    while (i < text.size() && is_space(text[i])) {
        ++i;
    }
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    std::size_t mantissa_digits = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa_digits += digits();
    }
    if (mantissa_digits == 0) {
        return {i, start, false};
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        digits();
    }
    return {i, start, true};
}

[[noreturn]] void fail(const char* what, std::string_view text) {
    std::fprintf(stderr, "%s for input of %zu bytes\n", what, text.size());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const vesprandel::TextReading reading = vesprandel::read_number(text);
    const Expected expected = expected_reading(text);
    if (reading.consumed != expected.consumed) {
        fail("stopped at the wrong place", text);
    }
    if ((reading.number.kind == vesprandel::NumberKind::NOT_A_NUMBER) == expected.has_digit) {
        fail("accepted a text without a digit, or refused one with a digit", text);
    }
    if (!expected.has_digit) {
        return 0;
    }
    // strtod needs a terminated string, and reads "1e+" as 1, as we do.
    const std::string accepted(
        text.substr(expected.number_start, expected.consumed - expected.number_start));
    const auto from_library = static_cast<float>(std::strtod(accepted.c_str(), nullptr));
    if (reading.number.kind == vesprandel::NumberKind::TOO_LARGE) {
        if (!std::isinf(from_library)) {
            fail("called too large what strtod rounds to a finite float", text);
        }
        return 0;
    }
    std::uint32_t ours = 0;
    std::uint32_t theirs = 0;
    std::memcpy(&ours, &reading.number.value, sizeof ours);
    std::memcpy(&theirs, &from_library, sizeof theirs);
    if (ours != theirs) {
        fail("value differs from strtod's rounded to float", text);
    }
    return 0;
}
