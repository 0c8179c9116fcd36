// SPDX-FileCopyrightText: 2026 the Vesprandel authors
// SPDX-License-Identifier: MIT
#include <csignal>

#include "dialogue/console.hpp"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>
#elif defined(__EMSCRIPTEN__)
#include <emscripten.h>
#else
#include <unistd.h>
#endif

namespace {

constexpr int STANDARD_INPUT = 0;
constexpr int STANDARD_OUTPUT = 1;
constexpr int STANDARD_ERROR = 2;

#ifdef __EMSCRIPTEN__
// Emscripten's node file system calls every standard stream a terminal;
// node itself knows.
EM_JS(int, node_isatty, (int fd), { return require('tty').isatty(fd) ? 1 : 0; });
#endif

bool is_terminal(int descriptor) {
#if defined(_WIN32)
    return _isatty(descriptor) != 0;
#elif defined(__EMSCRIPTEN__)
    return node_isatty(descriptor) != 0;
#else
    return isatty(descriptor) != 0;
#endif
}

// Whether the console window is the program's alone, with every stream in
// it: Windows opened it for the program (a double-click, a shortcut) and
// closes it, report and all, as the program ends. At a command prompt the
// window is the prompt's too, and a redirected stream is no window's.
bool window_is_its_own() {
#if defined(_WIN32)
    DWORD processes[2];
    if (GetConsoleProcessList(processes, 2) != 1) {
        return false;
    }
    for (const DWORD stream : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
        DWORD mode = 0;
        if (GetConsoleMode(GetStdHandle(stream), &mode) == 0) {
            return false;
        }
    }
    return true;
#else
    return false;  // a terminal's window outlives the program
#endif
}

}  // namespace

// Command-line arguments are ignored.
int main() {
    // A reader that goes away, and a file that may grow no further, are
    // write errors like any other: reported, with status 1, rather than a
    // silent death by signal.
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    vesprandel::Console console{
        .input = STANDARD_INPUT,
        .output = STANDARD_OUTPUT,
        .errors = STANDARD_ERROR,
        .streams =
            {
                .input_is_terminal = is_terminal(STANDARD_INPUT),
                .output_is_terminal = is_terminal(STANDARD_OUTPUT),
                .errors_is_terminal = is_terminal(STANDARD_ERROR),
            },
        .window_is_its_own = window_is_its_own(),
    };
    return vesprandel::run_dialogue(console);
}
