// SPDX-FileCopyrightText: 2026 the Vesprandel authors
// SPDX-License-Identifier: MIT
#include "sizing/demand_figures.hpp"

#include "sizing/extended_rounding.hpp"

namespace vesprandel {

DemandFigures compute_demand(SizingInput input) {
    DemandFigures figures{};
    figures.daily_demand =
        product_to_single(input.apartments, input.people_per_apartment, GALLONS_PER_PERSON_PER_DAY);
    figures.hourly_demand = product_to_single(figures.daily_demand, PEAK_HOUR_FRACTION);
    figures.storage_capacity = product_to_single(figures.daily_demand, STORAGE_FRACTION);
    // The same rule as the hourly demand, but a step of its own.
    figures.recovery_capacity = product_to_single(figures.daily_demand, PEAK_HOUR_FRACTION);
    // From the stored hourly figure, never from an unrounded intermediate.
    figures.heater_input = product_to_single(figures.hourly_demand, BTU_PER_GALLON_HEATED);
    figures.oil_firing_rate = quotient_to_single(figures.heater_input, BTU_PER_GALLON_OIL);
    figures.gas_firing_rate = quotient_to_single(figures.heater_input, BTU_PER_CUBIC_FOOT_GAS);
    return figures;
}

}  // namespace vesprandel
