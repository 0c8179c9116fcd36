#include "dialogue/console.hpp"

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

#ifdef _WIN32
#include <io.h>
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

bool write_text(std::FILE* stream, std::string_view text) {
    // An empty view may hold a null pointer, which fwrite must not be given.
    return text.empty() || std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

bool flush(std::FILE* stream) { return std::fflush(stream) == 0 && std::ferror(stream) == 0; }

// The dialogue's messages, which is all it hands back once output fails.
void write_errors(Console& console, const Dialogue& dialogue) {
    for (std::size_t i = 0; i < dialogue.output_count; ++i) {
        write_text(console.errors, dialogue.output[i].text);
    }
    std::fflush(console.errors);
}

// Tells the dialogue why standard output failed, and shows its message.
void fail_output(Console& console, Dialogue& dialogue) {
    output_failed(dialogue, std::strerror(errno));
    write_errors(console, dialogue);
}

// Writes what the dialogue hands back, in order, and then makes sure it has
// all reached the screen. False when standard output fails.
bool show_output(Console& console, Dialogue& dialogue) {
    for (std::size_t i = 0; i < dialogue.output_count; ++i) {
        const OutputPiece& piece = dialogue.output[i];
        if (piece.stream == Stream::OUTPUT) {
            if (!write_text(console.output, piece.text)) {
                fail_output(console, dialogue);
                return false;
            }
            continue;
        }
        // What was shown before a message comes before it.
        if (!flush(console.output)) {
            fail_output(console, dialogue);
            return false;
        }
        write_text(console.errors, piece.text);
        std::fflush(console.errors);
    }
    if (!flush(console.output)) {
        fail_output(console, dialogue);
        return false;
    }
    return true;
}

}  // namespace

int run_dialogue(Console& console) {
    Dialogue dialogue;
    start_dialogue(dialogue, console.streams);
    std::array<char, 65536> buffer;  // read into before it is used
    // Each prompt is on the screen before the program waits for its answer.
    while (show_output(console, dialogue) && dialogue.stage != DialogueStage::ENDED) {
        long count = 0;
        do {
            count = read_some(console.input, buffer.data(), buffer.size());
        } while (count < 0 && errno == EINTR);
        if (count > 0) {
            feed_input(dialogue, {buffer.data(), static_cast<std::size_t>(count)});
        } else if (count == 0) {
            end_input(dialogue);
        } else {
            input_failed(dialogue, std::strerror(errno));
        }
    }
    return dialogue.exit_status;
}

}  // namespace vesprandel
