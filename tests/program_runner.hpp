// Runs the built program as a separate process, with chosen standard streams.
#pragma once

#include <string>
#include <vector>

namespace vesprandel::testing {

enum class InputKind { PIPE, CLOSED, DIRECTORY };
enum class OutputKind { PIPE, CLOSED, FULL_DEVICE };

struct ProgramRun {
    std::string input;  // written to the pipe, which is then closed
    InputKind input_kind = InputKind::PIPE;
    OutputKind output_kind = OutputKind::PIPE;
    std::vector<std::string> arguments;  // after the program name
};

struct ProgramResult {
    int exit_status = -1;  // -1 unless the program exited
    int signal = 0;        // the signal that ended it, if one did
    bool timed_out = false;
    std::string output;
    std::string errors;
};

ProgramResult run_program(const ProgramRun& run);

// Replaces this (child) process with the program, under the target's
// emulator when there is one; exits with 127 if that fails.
[[noreturn]] void exec_program(const std::vector<std::string>& arguments);

}  // namespace vesprandel::testing
