// SPDX-FileCopyrightText: 2026 the Vesprandel authors
// SPDX-License-Identifier: MIT
// The console program's shell around the dialogue: it reads standard input
// as the system hands it over, writes what the dialogue hands back, and
// turns failures of either into what the dialogue reports.
#pragma once

#include <string_view>

#include "dialogue/dialogue.hpp"

namespace vesprandel {

// What the program says, after the dialogue, when it keeps its console
// window open until Enter: the window is its own, which Windows closes as
// the program ends (after a double-click, with the report in it).
inline constexpr std::string_view WINDOW_KEPT_OPEN = "Press Enter to close this window.";

// File descriptors: a terminal hands input over a line at a time, and the
// shell writes with no buffering of the C library's between it and them.
struct Console {
    int input;
    int output;
    int errors;
    StreamKinds streams;
    // The console window is the program's alone, and every stream is in it.
    bool window_is_its_own;
};

// The whole run; returns the exit status.
int run_dialogue(Console& console);

}  // namespace vesprandel
