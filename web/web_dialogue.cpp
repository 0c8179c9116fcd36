// The page's side of the dialogue: the console program's very dialogue, run
// with the terminal's behaviour, driven by the page's script through these
// few functions. The script writes what the user hands over into the input
// buffer and reads back the pieces to show.
#include <array>
#include <cstddef>
#include <cstdint>

#include "dialogue/dialogue.hpp"

#define WEB_EXPORT(name) extern "C" __attribute__((used, export_name(name)))

namespace {

vesprandel::Dialogue dialogue;
// A terminal hands over at most 4096 characters of a line (4095 and its
// end), which in UTF-8 fit here many times over.
std::array<char, 65536> input_buffer;

}  // namespace

// A new dialogue, as at each start of the program: at a terminal.
WEB_EXPORT("web_start") void web_start() {
    vesprandel::start_dialogue(dialogue, {true, true, true});
}

WEB_EXPORT("web_input_buffer") char* web_input_buffer() { return input_buffer.data(); }

WEB_EXPORT("web_input_capacity") std::size_t web_input_capacity() { return input_buffer.size(); }

// The first `length` bytes of the input buffer, as Enter, a paste or
// Ctrl-D hands them over.
WEB_EXPORT("web_feed") void web_feed(std::size_t length) {
    if (length <= input_buffer.size()) {
        vesprandel::feed_input(dialogue, {input_buffer.data(), length});
    }
}

// Ctrl-D on an empty line.
WEB_EXPORT("web_end_input") void web_end_input() { vesprandel::end_input(dialogue); }

WEB_EXPORT("web_output_count") std::size_t web_output_count() { return dialogue.output_count; }

WEB_EXPORT("web_output_text") const char* web_output_text(std::size_t i) {
    return i < dialogue.output_count ? dialogue.output[i].text.data() : nullptr;
}

WEB_EXPORT("web_output_length") std::size_t web_output_length(std::size_t i) {
    return i < dialogue.output_count ? dialogue.output[i].text.size() : 0;
}

// 1 for a message (the console program's standard error).
WEB_EXPORT("web_output_is_message") int web_output_is_message(std::size_t i) {
    return i < dialogue.output_count && dialogue.output[i].stream == vesprandel::Stream::ERRORS ? 1
                                                                                                : 0;
}

WEB_EXPORT("web_ended") int web_ended() {
    return dialogue.stage == vesprandel::DialogueStage::ENDED ? 1 : 0;
}
