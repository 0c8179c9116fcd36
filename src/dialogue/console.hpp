// SPDX-FileCopyrightText: 2026 the Vesprandel authors
// SPDX-License-Identifier: MIT
// The console program's shell around the dialogue: it reads standard input
// as the system hands it over, writes what the dialogue hands back, and
// turns failures of either into what the dialogue reports.
#pragma once

#include "dialogue/dialogue.hpp"

namespace vesprandel {

// File descriptors: a terminal hands input over a line at a time, and the
// shell writes with no buffering of the C library's between it and them.
struct Console {
    int input;
    int output;
    int errors;
    StreamKinds streams;
};

// The whole run; returns the exit status.
int run_dialogue(Console& console);

}  // namespace vesprandel
