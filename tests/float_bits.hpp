// SPDX-FileCopyrightText: 2026 the Vesprandel authors
// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "sizing/bit_copy.hpp"

namespace vesprandel::testing {

inline std::uint32_t bits_of(float x) { return bit_copy<std::uint32_t>(x); }

inline float float_of(std::uint32_t bits) { return bit_copy<float>(bits); }

// With the sign masked off, NaNs alone lie above infinity's pattern: 0xFFC00000 becomes
// 0x7FC00000, true; 0xFF800000 becomes 0x7F800000 itself, false.
inline bool is_nan_bits(std::uint32_t bits) { return (bits & 0x7FFF'FFFFU) > 0x7F80'0000U; }

inline std::string hex(std::uint32_t bits) {
    // Eleven bytes are used: "0x", eight zero-padded digits and the NUL.
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(bits));
    return text;
}

}  // namespace vesprandel::testing
