// SPDX-FileCopyrightText: 2026 the Vesprandel authors
// SPDX-License-Identifier: MIT
// The demand sizing model: two answers in, seven single-precision figures out.
#pragma once

#include <cstdint>

namespace vesprandel {

struct SizingInput {
    float apartments;
    float people_per_apartment;
};

// In the order the report prints them.
struct DemandFigures {
    float daily_demand;       // gallons per day
    float hourly_demand;      // gallons per hour
    float recovery_capacity;  // gallons per hour
    float heater_input;       // BTU per hour
    float storage_capacity;   // gallons
    float oil_firing_rate;    // gallons of oil per hour
    float gas_firing_rate;    // cubic feet of gas per hour
};

// The whole numbers enter the arithmetic as exact integers, the fractions as
// the doubles nearest to 0.14 and 0.2 (not as floats: that changes figures).
inline constexpr std::uint32_t GALLONS_PER_PERSON_PER_DAY = 40;
inline constexpr double PEAK_HOUR_FRACTION = 0.14;
inline constexpr double STORAGE_FRACTION = 0.2;
inline constexpr std::uint32_t BTU_PER_GALLON_HEATED = 1190;
inline constexpr std::uint32_t BTU_PER_GALLON_OIL = 140000;
inline constexpr std::uint32_t BTU_PER_CUBIC_FOOT_GAS = 1050;

// Every step is formed with a 64-bit significand and then stored as a float,
// both roundings to nearest, ties to even, exactly as an x87 did it. Figures
// beyond single precision come out as infinities; nothing traps.
DemandFigures compute_demand(SizingInput input);

}  // namespace vesprandel
