// SPDX-FileCopyrightText: 2026 the Vesprandel authors
// SPDX-License-Identifier: MIT
// Each piece against what a user of the C library would reach for, in the
// same run, with the ratios at the end.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/dialogue.hpp"
#include "dialogue/figure_format.hpp"
#include "dialogue/number_reader.hpp"
#include "sizing/demand_figures.hpp"

namespace {

using vesprandel::DemandFigures;
using vesprandel::SizingInput;

// The worked examples, then buildings from a house to a large block.
std::vector<SizingInput> make_inputs() {
    // Odd answers sit beside the plain ones: a negative count, a zero with a negative, and a pair
    // whose daily demand, 1e10 x 1e10 x 40 = 4e21, still fits a float.
    std::vector<SizingInput> inputs = {{10.0F, 3.0F}, {7.0F, 2.2F},  {1.0F, 1.0F},
                                       {-1.0F, 1.0F}, {0.0F, -3.0F}, {1e10F, 1e10F}};
    // Integer steps of about one half: 1, 2, 4, 7, 11, 17 and so on to 314, where the next, 472,
    // ends the loop. The + 1 is needed, since 1 * 3 / 2 is 1 again and the loop would never end.
    // With six occupancies each, the 13 sizes add 78 inputs.
    for (int apartments = 1; apartments <= 400; apartments = apartments * 3 / 2 + 1) {
        for (const float people : {1.0F, 1.5F, 2.2F, 2.75F, 3.0F, 4.1F}) {
            inputs.push_back({static_cast<float>(apartments), people});
        }
    }
    return inputs;
}

const std::vector<SizingInput> INPUTS = make_inputs();

// Worked out before any timing starts, so that the formatting benchmarks measure formatting alone.
std::vector<DemandFigures> make_figures() {
    std::vector<DemandFigures> figures;
    for (const SizingInput& input : INPUTS) {
        figures.push_back(vesprandel::compute_demand(input));
    }
    return figures;
}

// Must stay below INPUTS: globals of one source file are initialized in the order they are
// defined, and make_figures reads INPUTS.
const std::vector<DemandFigures> FIGURES = make_figures();

// Answers as people type them.
const std::vector<std::string> ANSWERS = {"10", "3",    "7",   "2.2",  "1",   "150",   "3.5",
                                          "12", "2.75", "400", "1e10", ".5",  "2.5e1", "-1",
                                          "0",  "36",   "4.1", "250",  "1.5", "60"};

void compute_demand(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(vesprandel::compute_demand(INPUTS[i]));
        // Wraps round by a comparison, as a remainder would put a division into the timed loop.
        i = i + 1 == INPUTS.size() ? 0 : i + 1;
    }
}

// The same seven steps as the DOS program ran them on its x87.
DemandFigures x87_demand(SizingInput input) {
    DemandFigures f{};
    // Widening the first operand carries the whole product in long double; the outer cast then
    // rounds once to float. For 10 and 3 this gives 1200.
    f.daily_demand = static_cast<float>(static_cast<long double>(input.apartments) *
                                        input.people_per_apartment * 40.0L);
    // The double 0.14 is widened, not written 0.14L, so the constant keeps its rounding to double.
    f.hourly_demand = static_cast<float>(f.daily_demand * static_cast<long double>(0.14));
    f.storage_capacity = static_cast<float>(f.daily_demand * static_cast<long double>(0.2));
    f.recovery_capacity = static_cast<float>(f.daily_demand * static_cast<long double>(0.14));
    // Starts from the hourly demand already rounded to float, so that rounding carries on into the
    // heater input and both firing rates: 1190 x 168 = 199920.
    f.heater_input = static_cast<float>(1190.0L * f.hourly_demand);
    f.oil_firing_rate = static_cast<float>(f.heater_input / 140000.0L);
    f.gas_firing_rate = static_cast<float>(f.heater_input / 1050.0L);
    return f;
}

void x87_long_double(benchmark::State& state) {
    // A 64-bit significand marks the x87 format. Elsewhere the run is flagged as an error, which
    // keeps it out of the recorded times and its ratio out of the summary.
    if (LDBL_MANT_DIG != 64) {
        state.SkipWithError("long double is not the x87 format here");
        return;
    }
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(x87_demand(INPUTS[i]));
        i = i + 1 == INPUTS.size() ? 0 : i + 1;
    }
}

void format_seven_figures(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        const DemandFigures& f = FIGURES[i];
        // One iteration formats all seven figures, so the time reported is for a whole report, not
        // for one figure.
        for (const float figure :
             {f.daily_demand, f.hourly_demand, f.recovery_capacity, f.heater_input,
              f.storage_capacity, f.oil_firing_rate, f.gas_firing_rate}) {
            benchmark::DoNotOptimize(vesprandel::format_figure(figure));
        }
        i = i + 1 == FIGURES.size() ? 0 : i + 1;
    }
}

void snprintf_seven_figures(benchmark::State& state) {
    std::size_t i = 0;
    // Room for the longest float "%f" can print: a sign, 39 digits, the point, six decimals and
    // the terminator make 48.
    char text[64];
    for (auto _ : state) {
        const DemandFigures& f = FIGURES[i];
        for (const float figure :
             {f.daily_demand, f.hourly_demand, f.recovery_capacity, f.heater_input,
              f.storage_capacity, f.oil_firing_rate, f.gas_firing_rate}) {
            benchmark::DoNotOptimize(
                std::snprintf(text, sizeof text, "%f", static_cast<double>(figure)));
            // The call's result is only a length; this makes the characters themselves count as
            // used.
            benchmark::DoNotOptimize(text);
        }
        i = i + 1 == FIGURES.size() ? 0 : i + 1;
    }
}

void read_answer_text(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(vesprandel::read_number(ANSWERS[i]));
        i = i + 1 == ANSWERS.size() ? 0 : i + 1;
    }
}

void strtod_answer_text(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        // Rounds twice, to double and then to float.
        benchmark::DoNotOptimize(static_cast<float>(std::strtod(ANSWERS[i].c_str(), nullptr)));
        i = i + 1 == ANSWERS.size() ? 0 : i + 1;
    }
}

void whole_dialogue(benchmark::State& state) {
    constexpr std::string_view ANSWERS_TEN_AND_THREE = "10\n3\n";
    vesprandel::Dialogue dialogue;
    for (auto _ : state) {
        // Starting again resets the stage and the answers, so one Dialogue serves every iteration.
        // With no stream a terminal, both answers can go in by a single feed.
        vesprandel::start_dialogue(dialogue, {false, false, false});
        // Each later call sets output_count back to zero, so it has to be added up between calls.
        std::size_t shown = dialogue.output_count;
        vesprandel::feed_input(dialogue, ANSWERS_TEN_AND_THREE);
        shown += dialogue.output_count;
        vesprandel::end_input(dialogue);
        benchmark::DoNotOptimize(shown + static_cast<std::size_t>(dialogue.exit_status));
    }
}

// The function's name becomes the benchmark's name, which main looks up as a string: after a
// rename in one place only, that ratio silently disappears.
BENCHMARK(compute_demand);
BENCHMARK(x87_long_double);
BENCHMARK(format_seven_figures);
BENCHMARK(snprintf_seven_figures);
BENCHMARK(read_answer_text);
BENCHMARK(strtod_answer_text);
BENCHMARK(whole_dialogue);

// Keeps each benchmark's time per iteration as it reports it. In plain
// text: a reporter of one's own is not told of --benchmark_color, and its
// colour codes would land in a file or a CI log.
class RecordingReporter : public benchmark::ConsoleReporter {
  public:
    RecordingReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (!run.error_occurred) {
                // A name reported twice keeps its last time.
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        }
        // The base class still prints the usual table.
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    struct Pair {
        const char* ours;
        const char* theirs;
    };
    const Pair pairs[] = {{"compute_demand", "x87_long_double"},
                          {"format_seven_figures", "snprintf_seven_figures"},
                          {"read_answer_text", "strtod_answer_text"}};
    std::printf("\n");
    for (const Pair& pair : pairs) {
        const auto ours = reporter.times.find(pair.ours);
        const auto theirs = reporter.times.find(pair.theirs);
        // Either side may be absent, having been filtered out on the command line or skipped with
        // an error.
        if (ours == reporter.times.end() || theirs == reporter.times.end()) {
            continue;
        }
        // Below 1 the program's own code is the faster: 5 ns against 20 ns prints 0.25x.
        const double ratio = ours->second / theirs->second;
        std::printf("%-22s / %-22s = %.2fx\n", pair.ours, pair.theirs, ratio);
    }
    benchmark::Shutdown();
    return 0;
}
