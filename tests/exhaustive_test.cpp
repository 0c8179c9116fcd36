// SPDX-FileCopyrightText: 2026 the Vesprandel authors
// SPDX-License-Identifier: MIT
// Every float operand of every one-operand step, and every float paired with
// a table of edge values for the daily demand, against the x87.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>

#if defined(__linux__)
#include <sched.h>
#endif
#include <thread>
#include <vector>

#include "float_bits.hpp"
#include "sizing/demand_figures.hpp"
#include "sizing/extended_rounding.hpp"
#include "x87_reference.hpp"

namespace vesprandel {
namespace {

using testing::bits_of;
using testing::float_of;
using testing::hex;
using testing::is_nan_bits;

constexpr std::uint64_t ALL_PATTERNS = std::uint64_t{1} << 32;
constexpr std::uint64_t CHUNK = std::uint64_t{1} << 22;

// The CPUs this process may run on, which a container or taskset can make
// fewer than the machine has.
unsigned usable_cpus() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        return std::max(1U, static_cast<unsigned>(CPU_COUNT(&set)));
    }
#endif
    return std::max(1U, std::thread::hardware_concurrency());
}

// Runs check(first, last) over [0, count) in chunks on every usable CPU; returns
// how many items were checked (those check reports).
template <typename Check>
std::uint64_t run_parallel(std::uint64_t count, const Check& check) {
    std::atomic<std::uint64_t> next{0};
    std::atomic<std::uint64_t> checked{0};
    const unsigned threads = usable_cpus();
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            for (;;) {
                const std::uint64_t first = next.fetch_add(CHUNK);
                if (first >= count) {
                    return;
                }
                checked += check(first, std::min(first + CHUNK, count));
            }
        });
    }
    for (std::thread& thread : pool) {
        thread.join();
    }
    return checked;
}

// Every pattern, or every n-th with VESPRANDEL_EXHAUSTIVE_STRIDE=n: the
// sanitizer build on a small machine samples, where a full run would take
// a quarter of an hour for what any sample shows just as well (undefined
// behaviour, not a wrong bit, which the plain build proves).
std::uint64_t pattern_stride() {
    const char* stride = std::getenv("VESPRANDEL_EXHAUSTIVE_STRIDE");
    const long long value = stride != nullptr ? std::atoll(stride) : 1;
    return value > 1 ? static_cast<std::uint64_t>(value) : 1;
}

// Runs check(x) for every float that is not a NaN, on every core; returns
// the sum of what check returns (how many operands it checked).
template <typename Check>
std::uint64_t for_every_float(const Check& check) {
    const std::uint64_t stride = pattern_stride();
    return run_parallel(ALL_PATTERNS, [&](std::uint64_t first, std::uint64_t last) {
        std::uint64_t done = 0;
        for (std::uint64_t pattern = first; pattern < last; pattern += stride) {
            const auto bits = static_cast<std::uint32_t>(pattern);
            if (!is_nan_bits(bits)) {
                done += check(float_of(bits));
            }
        }
        return done;
    });
}

// Keeps the first few mismatches, from any thread.
struct Mismatches {
    std::mutex lock;
    std::vector<std::string> found;
    std::uint64_t total = 0;

    void add(const std::string& what) {
        const std::lock_guard<std::mutex> guard(lock);
        if (found.size() < 10) {
            found.push_back(what);
        }
        ++total;
    }
};

void report(const char* what, std::uint64_t checked, std::chrono::steady_clock::time_point start,
            Mismatches& mismatches) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: %llu operands checked in %.1f s on %u threads, %llu mismatches\n", what,
                static_cast<unsigned long long>(checked), seconds, usable_cpus(),
                static_cast<unsigned long long>(mismatches.total));
    std::fflush(stdout);
    for (const std::string& m : mismatches.found) {
        ADD_FAILURE() << what << ": " << m;
    }
}

using testing::OneOperandStep;

class EveryOperand : public ::testing::TestWithParam<OneOperandStep> {};

TEST_P(EveryOperand, MatchesTheX87BitForBit) {
    if (!testing::x87_reference_available()) {
        GTEST_SKIP() << "long double is not the x87 format here";
    }
    const OneOperandStep step = GetParam();
    Mismatches mismatches;
    const auto start = std::chrono::steady_clock::now();
    const std::uint64_t checked = for_every_float([&](float x) {
        const std::uint32_t got = bits_of(step.production(x));
        const std::uint32_t want = bits_of(step.x87(x));
        if (got != want) {
            mismatches.add(hex(bits_of(x)) + " gives " + hex(got) + ", x87 " + hex(want));
        }
        return std::uint64_t{1};
    });
    report(step.name, checked, start, mismatches);
    if (pattern_stride() == 1) {
        EXPECT_EQ(checked, ALL_PATTERNS - 2 * ((std::uint64_t{1} << 23) - 1));
    }
}

INSTANTIATE_TEST_SUITE_P(AllSteps, EveryOperand, ::testing::ValuesIn(testing::ONE_OPERAND_STEPS),
                         [](const auto& step) {
                             std::string name = step.param.name;
                             for (char& c : name) {
                                 if (c == ' ') {
                                     c = '_';
                                 }
                             }
                             return name;
                         });

bool same_daily(float a, float b, std::uint32_t& got, std::uint32_t& want) {
    got = bits_of(product_to_single(a, b, GALLONS_PER_PERSON_PER_DAY));
    want = bits_of(testing::x87_daily(a, b));
    return got == want;
}

// Partners for every float: zeros, ones, the extremes, products that land on
// ties (x 1.5 x 40 and x 1 x 40 leave a few dropped bits, often exactly a
// half; 0.025 x 40 is just above 1), products near overflow (2^123 x 40
// crosses 2^128 near 0.8) and in the subnormal range, and infinity. Both
// implementations multiply commutatively, so one order is enough.
const float EDGE_VALUES[] = {
    0.0F,      -0.0F,    1.0F,
    1.5F,      0.025F,   float_of(0x0000'0001),
    0x1p-130F, 0x1p123F, float_of(0x7F7F'FFFF),
    -INFINITY,
};

TEST(DailyDemand, EveryFloatWithEachEdgeValue) {
    if (!testing::x87_reference_available()) {
        GTEST_SKIP() << "long double is not the x87 format here";
    }
    Mismatches mismatches;
    const auto start = std::chrono::steady_clock::now();
    const std::uint64_t checked = for_every_float([&](float x) {
        for (const float edge : EDGE_VALUES) {
            std::uint32_t got = 0;
            std::uint32_t want = 0;
            if (!same_daily(x, edge, got, want)) {
                mismatches.add(hex(bits_of(x)) + " x " + hex(bits_of(edge)) + " gives " + hex(got) +
                               ", x87 " + hex(want));
            }
        }
        return std::uint64_t{std::size(EDGE_VALUES)};
    });
    report("daily demand, every float with each edge value", checked, start, mismatches);
}

TEST(DailyDemand, HundredMillionRandomPairs) {
    if (!testing::x87_reference_available()) {
        GTEST_SKIP() << "long double is not the x87 format here";
    }
    // A little over 10^8, so that at least 10^8 remain once pairs with a
    // NaN are left out.
    constexpr std::uint64_t PAIRS = 101'000'000;
    Mismatches mismatches;
    const auto start = std::chrono::steady_clock::now();
    const std::uint64_t checked = run_parallel(PAIRS, [&](std::uint64_t first, std::uint64_t last) {
        // One generator per chunk, seeded by the chunk: the same pairs every run.
        std::mt19937_64 random(first);
        std::uint64_t done = 0;
        for (std::uint64_t i = first; i < last; ++i) {
            const std::uint64_t word = random();
            auto a_bits = static_cast<std::uint32_t>(word);
            auto b_bits = static_cast<std::uint32_t>(word >> 32);
            if (i % 2 == 1) {
                // Half the pairs with exponents that put the product near
                // the edges of single precision, below and above.
                const std::uint32_t sum =
                    (i % 4 == 1) ? 100 + (a_bits >> 27) : 360 + (a_bits >> 27);
                const std::uint32_t a_exponent = sum / 2 + (b_bits >> 28) - 8;
                a_bits = (a_bits & 0x807F'FFFFU) | (a_exponent << 23);
                b_bits = (b_bits & 0x807F'FFFFU) | ((sum - a_exponent) << 23);
            }
            if (is_nan_bits(a_bits) || is_nan_bits(b_bits)) {
                continue;
            }
            std::uint32_t got = 0;
            std::uint32_t want = 0;
            if (!same_daily(float_of(a_bits), float_of(b_bits), got, want)) {
                mismatches.add(hex(a_bits) + " x " + hex(b_bits) + " gives " + hex(got) + ", x87 " +
                               hex(want));
            }
            ++done;
        }
        return done;
    });
    report("daily demand, random pairs", checked, start, mismatches);
    EXPECT_GE(checked, std::uint64_t{100'000'000});
}

}  // namespace
}  // namespace vesprandel
