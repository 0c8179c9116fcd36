// SPDX-FileCopyrightText: 2026 the Vesprandel authors
// SPDX-License-Identifier: MIT
// Whatever arrives on the standard streams, the program answers with the
// report or a clear message, an honest exit status, bounded memory and time.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dialogue_texts.hpp"
#include "program_runner.hpp"

namespace vesprandel {
namespace {

using testing::InputKind;
using testing::OutputKind;
using testing::ProgramResult;
using testing::ProgramRun;
using testing::run_program;

// Under the README's resident bound (3 MB), whatever arrives: the build
// reads the figure from the README.
constexpr long MEMORY_LIMIT_KIB = VESPRANDEL_RESIDENT_LIMIT_MB * 1'000'000L / 1024;
// Under a sanitizer or valgrind the resident memory is mostly theirs.
#ifdef VESPRANDEL_SANITIZED
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif

// Under an emulator, too: qemu's memory and speed would be measured.
bool under_emulator() { return !std::string_view(VESPRANDEL_EMULATOR).empty(); }

bool measures_own_memory() {
    return !SANITIZED && !under_emulator() && std::getenv("VESPRANDEL_TEST_WRAPPER") == nullptr;
}
constexpr std::uint64_t MEGABYTE = 1'000'000;

struct HostileCase {
    const char* name;
    ProgramRun run;
    int expected_status;
    std::string expected_in_output;  // empty: no report may appear
    std::string expected_error;      // a part of standard error; empty: none at all
    double time_limit_seconds;
};

ProgramRun stream(std::string input, std::string repeated = {}, std::uint64_t repeated_bytes = 0,
                  std::string final_input = {}) {
    ProgramRun run;
    run.input = std::move(input);
    run.repeated_input = std::move(repeated);
    run.repeated_bytes = repeated_bytes;
    run.final_input = std::move(final_input);
    return run;
}

ProgramRun with_output(ProgramRun run, OutputKind kind) {
    run.output_kind = kind;
    return run;
}

// The report's first line, its daily demand.
std::string daily_demand(const char* figure) {
    return std::string(REPORT_LABELS[0]) + figure + "\n";
}

const std::string REPORT_FOR_TEN_AND_THREE = daily_demand("1200.000000");
const std::string REPORT_FOR_ONE_AND_THREE = daily_demand("120.000000");
const std::string REPORT_FOR_ONE_AND_ONE = daily_demand("40.000000");
const std::string NOT_A_NUMBER(IS_NOT_A_NUMBER);

// Volume: gigabytes through the pipe, memory must stay flat.
const HostileCase VOLUME_CASES[] = {
    {"100 MB of digits in one answer", stream("1", "0", 100 * MEGABYTE, "e-100000000\n3\n"), 0,
     REPORT_FOR_ONE_AND_THREE, "", 60},
    {"100 MB of zeros after the point, then a digit",
     stream("0.", "0", 100 * MEGABYTE, "1e100000001\n3\n"), 0, REPORT_FOR_ONE_AND_THREE, "", 60},
    // Counted past 10^9 places without saturating: a limit there would
    // read 10 and print 400.000000.
    {"10^9 zeros after the point, then a digit",
     stream("0.", "0", 1000 * MEGABYTE, "1e1000000001\n1\n"), 0, REPORT_FOR_ONE_AND_ONE, "", 300},
    {"1 GB of white space before an answer", stream("", " \t\n", 1000 * MEGABYTE, "10\n3\n"), 0,
     REPORT_FOR_TEN_AND_THREE, "", 300},
    {"200 MB of blank lines, then the end", stream("", "\n", 200 * MEGABYTE), 1, "",
     testing::input_ended(APARTMENTS_PROMPT), 60},
    {"an endless stream of a word, as from yes abc", stream("", "abc\n", 100'000 * MEGABYTE), 1, "",
     NOT_A_NUMBER, 60},
};

// Junk and broken streams: small, quick enough to run under memcheck too.
const HostileCase JUNK_CASES[] = {
    {"a NUL byte",
     stream(std::string("\0"
                        "10\n3\n",
                        6)),
     1, "", NOT_A_NUMBER, 60},
    {"a byte above 127",
     stream("\xff"
            "10\n3\n"),
     1, "", NOT_A_NUMBER, 60},
    {"a control character",
     stream("\x01"
            "10\n3\n"),
     1, "", NOT_A_NUMBER, 60},
    {"an escape sequence", stream("\x1b[A10\n3\n"), 1, "", NOT_A_NUMBER, 60},
    {"a NUL after a number ends it",
     stream(std::string("10\0"
                        "3\n",
                        5)),
     1, "", testing::about_answer(PEOPLE_PROMPT, IS_NOT_A_NUMBER), 60},
    {"binary junk", stream("", std::string("\x7f\x80\0\x01\xfe", 5), 10 * MEGABYTE), 1, "",
     NOT_A_NUMBER, 60},
    {"a reader that closes the pipe early",
     with_output(stream("10\n3\n"), OutputKind::CLOSED_BY_READER), 1, "",
     testing::cannot_write("Broken pipe"), 60},
};

void expect_outcome(const HostileCase& c) {
    {
        ProgramRun run = c.run;
        run.time_limit_seconds = c.time_limit_seconds;
        const ProgramResult result = run_program(run);
        EXPECT_FALSE(result.timed_out) << c.name;
        EXPECT_EQ(result.signal, 0) << c.name;
        EXPECT_EQ(result.exit_status, c.expected_status) << c.name << "\n" << result.errors;
        if (c.expected_in_output.empty()) {
            EXPECT_EQ(result.output.find(REPORT_HEADING), std::string::npos) << c.name;
        } else {
            EXPECT_NE(result.output.find(c.expected_in_output), std::string::npos) << c.name;
        }
        if (c.expected_error.empty()) {
            EXPECT_EQ(result.errors, "") << c.name;
        } else {
            EXPECT_NE(result.errors.find(c.expected_error), std::string::npos)
                << c.name << ": " << result.errors;
        }
        if (measures_own_memory()) {
            EXPECT_LT(result.peak_memory_kib, MEMORY_LIMIT_KIB) << c.name;
        }
        std::printf("%-50s status %d, %ld KiB peak, %.2f s\n", c.name, result.exit_status,
                    result.peak_memory_kib, result.seconds);
    }
}

TEST(HostileStreams, VolumeKeepsMemoryFlat) {
    if (under_emulator()) {
        GTEST_SKIP() << "gigabytes through an emulator measure the emulator";
    }
    for (const HostileCase& c : VOLUME_CASES) {
        expect_outcome(c);
    }
}

TEST(HostileStreams, JunkAndBrokenStreams) {
    for (const HostileCase& c : JUNK_CASES) {
        expect_outcome(c);
    }
}

}  // namespace
}  // namespace vesprandel
