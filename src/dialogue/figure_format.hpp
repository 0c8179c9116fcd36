// SPDX-FileCopyrightText: 2026 the Vesprandel authors
// SPDX-License-Identifier: MIT
// Formatting a figure as the old "%f" printed it: six decimals, built from
// the value rounded to 16 significant digits, each rounding half away from
// zero. Done here rather than by printf, whose ties and digit counts differ.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace vesprandel {

// A sign, the 39 integer digits of the largest float, a point, six decimals.
inline constexpr std::size_t FIGURE_TEXT_CAPACITY = 48;
inline constexpr int FIGURE_SIGNIFICANT_DIGITS = 16;
inline constexpr int FIGURE_DECIMALS = 6;

struct FigureText {
    std::array<char, FIGURE_TEXT_CAPACITY> chars;
    std::size_t length;
};

// "0.000000" for both zeros; "-0.000000" for a negative figure that rounds
// to zero; "inf", "-inf" and "nan" for what is not a finite number.
FigureText format_figure(float figure);

inline std::string_view figure_view(const FigureText& text) {
    return {text.chars.data(), text.length};
}

}  // namespace vesprandel
