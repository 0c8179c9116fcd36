// SPDX-FileCopyrightText: 2026 the Vesprandel authors
// SPDX-License-Identifier: MIT
#include "dialogue/console.hpp"

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace vesprandel {
namespace {

// As much as the system hands over at once, up to the size given: a
// terminal's line, or what a pipe holds. A negative count is an error.
long read_some(int input, char* buffer, std::size_t size) {
#ifdef _WIN32
    return _read(input, buffer, static_cast<unsigned>(size));
#else
    return static_cast<long>(read(input, buffer, size));
#endif
}

// All of the text, however many writes the system takes for it. False, with
// errno set, when one fails.
bool write_all(int stream, std::string_view text) {
    while (!text.empty()) {
#ifdef _WIN32
        const long count = _write(stream, text.data(), static_cast<unsigned>(text.size()));
#else
        const long count = static_cast<long>(write(stream, text.data(), text.size()));
#endif
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

// What one call of the dialogue hands back for standard output, gathered so
// that it reaches the system in one write: the whole screen is under 1 KB.
struct OutputBuffer {
    std::array<char, 4096> chars;
    std::size_t length;
};

bool flush(int stream, OutputBuffer& buffer) {
    const bool written = write_all(stream, {buffer.chars.data(), buffer.length});
    buffer.length = 0;
    return written;
}

bool put(int stream, OutputBuffer& buffer, std::string_view text) {
    if (text.size() > buffer.chars.size() - buffer.length) {
        if (!flush(stream, buffer)) {
            return false;
        }
        if (text.size() > buffer.chars.size()) {
            return write_all(stream, text);
        }
    }
    // An empty view may hold a null pointer, which memcpy must not be given.
    if (!text.empty()) {
        std::memcpy(buffer.chars.data() + buffer.length, text.data(), text.size());
        buffer.length += text.size();
    }
    return true;
}

// The dialogue's messages, which is all it hands back once output fails.
void write_errors(const Console& console, const Dialogue& dialogue) {
    for (std::size_t i = 0; i < dialogue.output_count; ++i) {
        write_all(console.errors, dialogue.output[i].text);
    }
}

// Tells the dialogue why standard output failed, and shows its message.
void fail_output(const Console& console, Dialogue& dialogue) {
    output_failed(dialogue, std::strerror(errno));
    write_errors(console, dialogue);
}

// Writes what the dialogue hands back, in order: all of it has reached the
// system before the program waits for input again. False when standard
// output fails.
bool show_output(const Console& console, Dialogue& dialogue) {
    OutputBuffer buffer;  // written into before it is read
    buffer.length = 0;
    for (std::size_t i = 0; i < dialogue.output_count; ++i) {
        const OutputPiece& piece = dialogue.output[i];
        if (piece.stream == Stream::OUTPUT) {
            if (!put(console.output, buffer, piece.text)) {
                fail_output(console, dialogue);
                return false;
            }
            continue;
        }
        // What was shown before a message comes before it.
        if (!flush(console.output, buffer)) {
            fail_output(console, dialogue);
            return false;
        }
        write_all(console.errors, piece.text);
    }
    if (!flush(console.output, buffer)) {
        fail_output(console, dialogue);
        return false;
    }
    return true;
}

// Until a line end is typed, or the input ends or fails; what is typed is
// no answer, and is dropped.
void wait_for_line_end(const Console& console) {
    std::array<char, 4096> typed;  // read into before it is used
#ifdef _WIN32
    // Only ever in the program's own console window. Read from the console
    // itself: once the C library has read the end of the input (Ctrl-Z and
    // Enter), its reads return nothing at once, where the console waits
    // for the next line, which may be Ctrl-Z's too.
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(console.input));
    for (;;) {
        DWORD count = 0;
        if (ReadFile(handle, typed.data(), static_cast<DWORD>(typed.size()), &count, nullptr) ==
                0 ||
            count == 0 || std::memchr(typed.data(), '\n', count) != nullptr) {
            return;
        }
    }
#else
    for (;;) {
        const long count = read_some(console.input, typed.data(), typed.size());
        if (count > 0) {
            if (std::memchr(typed.data(), '\n', static_cast<std::size_t>(count)) != nullptr) {
                return;
            }
        } else if (count == 0 || errno != EINTR) {
            return;
        }
    }
#endif
}

}  // namespace

int run_dialogue(Console& console) {
    Dialogue dialogue;
    start_dialogue(dialogue, console.streams);
    std::array<char, 65536> input;  // read into before it is used
    // Each prompt is on the screen before the program waits for its answer.
    while (show_output(console, dialogue) && dialogue.stage != DialogueStage::ENDED) {
        long count = 0;
        do {
            count = read_some(console.input, input.data(), input.size());
        } while (count < 0 && errno == EINTR);
        if (count > 0) {
            feed_input(dialogue, {input.data(), static_cast<std::size_t>(count)});
        } else if (count == 0) {
            end_input(dialogue);
        } else {
            input_failed(dialogue, std::strerror(errno));
        }
    }
    if (console.window_is_its_own && write_all(console.output, WINDOW_KEPT_OPEN)) {
        wait_for_line_end(console);
    }
    return dialogue.exit_status;
}

}  // namespace vesprandel
