// SPDX-FileCopyrightText: 2026 the Vesprandel authors
// SPDX-License-Identifier: MIT
// Runs the built program as a separate process, with chosen standard streams.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vesprandel::testing {

enum class InputKind { PIPE, CLOSED, DIRECTORY };
// CLOSED_BY_READER: a pipe whose reading end is closed before the program
// writes, as when the reader of a pipeline has gone away.
enum class OutputKind { PIPE, CLOSED, FULL_DEVICE, CLOSED_BY_READER, FILE, TERMINAL };
// Standard error: a pipe, or a pseudo-terminal of its own.
enum class ErrorKind { PIPE, TERMINAL };

// An interactive driver's step: once standard output shows wait_for (after
// what the previous step waited for), send then_send.
struct Exchange {
    std::string wait_for;
    std::string then_send;
};

struct ProgramRun {
    // Written to the pipe in this order, which is then closed: input, then
    // repeated_input over and over for repeated_bytes bytes, then final_input.
    std::string input;
    std::string repeated_input;
    std::uint64_t repeated_bytes = 0;
    std::string final_input;
    InputKind input_kind = InputKind::PIPE;
    OutputKind output_kind = OutputKind::PIPE;
    ErrorKind error_kind = ErrorKind::PIPE;
    // With a FILE output: the largest file the program may write (its
    // RLIMIT_FSIZE). SIGXFSZ is left as the system has it, which ends the
    // program unless it turns its writes' failures into EFBIG itself.
    std::uint64_t file_size_limit = 0;
    // When not empty, the input is these steps instead, and the pipe is
    // closed after the last one.
    std::vector<Exchange> exchanges;
    std::vector<std::string> arguments;  // after the program name
    double time_limit_seconds = 120;     // then it is killed: only a hang takes this long
};

struct ProgramResult {
    int exit_status = -1;  // -1 unless the program exited
    int signal = 0;        // the signal that ended it, if one did
    bool timed_out = false;
    long peak_memory_kib = 0;  // the program's resident set at its largest
    double seconds = 0;
    std::string output;  // from a file or a terminal too (a terminal's line ends are CR LF)
    std::string errors;
};

ProgramResult run_program(const ProgramRun& run);

// Replaces this (child) process with the program, under the target's
// emulator when there is one; exits with 127 if that fails.
[[noreturn]] void exec_program(const std::vector<std::string>& arguments);

// A file's bytes, whole (a transcript's, say).
std::string read_file(const std::filesystem::path& path);

}  // namespace vesprandel::testing
