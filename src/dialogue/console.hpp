// The console program's shell around the dialogue: it reads standard input
// as the system hands it over, writes what the dialogue hands back, and
// turns failures of either into what the dialogue reports.
#pragma once

#include <cstdio>

#include "dialogue/dialogue.hpp"

namespace vesprandel {

struct Console {
    int input;  // a file descriptor: a terminal hands it over a line at a time
    std::FILE* output;
    std::FILE* errors;
    StreamKinds streams;
};

// The whole run; returns the exit status.
int run_dialogue(Console& console);

}  // namespace vesprandel
