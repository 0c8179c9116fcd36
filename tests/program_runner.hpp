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

}  // namespace vesprandel::testing
