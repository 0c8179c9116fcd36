#include <csignal>
#include <cstdio>

#include "dialogue/console.hpp"

#if defined(_WIN32)
#include <io.h>
#elif defined(__EMSCRIPTEN__)
#include <emscripten.h>
#else
#include <unistd.h>
#endif

namespace {

#ifdef __EMSCRIPTEN__
// Emscripten's node file system calls every standard stream a terminal;
// node itself knows.
EM_JS(int, node_isatty, (int fd), { return require('tty').isatty(fd) ? 1 : 0; });
#endif

int descriptor(std::FILE* stream) {
#if defined(_WIN32)
    return _fileno(stream);
#else
    return fileno(stream);
#endif
}

bool is_terminal(std::FILE* stream) {
#if defined(_WIN32)
    return _isatty(descriptor(stream)) != 0;
#elif defined(__EMSCRIPTEN__)
    return node_isatty(descriptor(stream)) != 0;
#else
    return isatty(descriptor(stream)) != 0;
#endif
}

}  // namespace

// Command-line arguments are ignored.
int main() {
#ifdef SIGPIPE
    // A reader that goes away is a write error like any other: reported,
    // with status 1, rather than a silent death by signal.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    vesprandel::Console console{
        descriptor(stdin),
        stdout,
        stderr,
        {is_terminal(stdin), is_terminal(stdout), is_terminal(stderr)},
    };
    return vesprandel::run_dialogue(console);
}
