// SPDX-FileCopyrightText: 2026 the Vesprandel authors
// SPDX-License-Identifier: MIT
// The page's side of the dialogue: the console program's very dialogue, run
// with the terminal's behaviour, driven by the page's script through these
// few functions. The script writes what the user types or pastes into the
// input buffer; a terminal's line discipline here hands it over a line at a
// time, and what the dialogue hands back is collected into one text, in
// runs of the same stream, for the script to show at once.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dialogue/dialogue.hpp"
#include "dialogue/figure_format.hpp"

#define WEB_EXPORT(name) extern "C" __attribute__((used, export_name(name)))

namespace {

// A terminal in its line mode keeps 4095 bytes of a line and its end; the
// rest is echoed but never handed over.
constexpr std::size_t LINE_LIMIT = 4095;

// One call of the dialogue hands back at most MAX_OUTPUT_PIECES pieces, none
// longer than this: a figure, or one of the program's fixed texts.
constexpr std::size_t LONGEST_PIECE = 256;
static_assert(vesprandel::FIGURE_TEXT_CAPACITY <= LONGEST_PIECE);

struct Run {
    std::uint32_t end;  // where the run ends in the collected text
    std::uint32_t is_message;
};

struct Collected {
    std::array<char, std::size_t{1} << 18> text;
    std::size_t length;
    std::array<Run, 8192> runs;
    std::size_t run_count;
    std::size_t report_start;  // where the report begins in the text, once printed
};

struct TerminalLine {
    std::array<char, LINE_LIMIT + 1> text;
    std::size_t length;
};

vesprandel::Dialogue dialogue;
std::array<char, 65536> input_buffer;
TerminalLine line;
Collected collected;

bool ended() { return dialogue.stage == vesprandel::DialogueStage::ENDED; }

// Whether another call's output surely fits; if not, the script takes what
// has been collected and calls again.
bool has_room() {
    return collected.length + vesprandel::MAX_OUTPUT_PIECES * LONGEST_PIECE <=
               collected.text.size() &&
           collected.run_count + vesprandel::MAX_OUTPUT_PIECES <= collected.runs.size();
}

void collect() {
    for (std::size_t i = 0; i < dialogue.output_count; ++i) {
        const vesprandel::OutputPiece& piece = dialogue.output[i];
        // has_room() leaves space for the whole of a call's output; this
        // only keeps a fault from writing past the text.
        const std::size_t room = collected.text.size() - collected.length;
        const std::size_t length = piece.text.size() < room ? piece.text.size() : room;
        for (std::size_t j = 0; j < length; ++j) {
            collected.text[collected.length + j] = piece.text[j];
        }
        collected.length += length;
        const auto is_message =
            static_cast<std::uint32_t>(piece.stream == vesprandel::Stream::ERRORS);
        const auto end = static_cast<std::uint32_t>(collected.length);
        if (collected.run_count > 0 &&
            collected.runs[collected.run_count - 1].is_message == is_message) {
            collected.runs[collected.run_count - 1].end = end;
        } else {
            collected.runs[collected.run_count++] = {end, is_message};
        }
    }
}

bool report_printed() { return ended() && dialogue.exit_status == vesprandel::EXIT_REPORT_PRINTED; }

void begin_call() {
    collected.length = 0;
    collected.run_count = 0;
    collected.report_start = 0;
}

// The answer that ends the dialogue has the report, and nothing before it,
// for its output: a paste's output runs on from the questions before.
void hand_over_line() {
    const std::size_t before = collected.length;
    vesprandel::feed_input(dialogue, {line.text.data(), line.length});
    line.length = 0;
    collect();
    if (report_printed()) {
        collected.report_start = before;
    }
}

}  // namespace

// A new dialogue, as at each start of the program: at a terminal.
WEB_EXPORT("web_start") void web_start() {
    begin_call();
    line.length = 0;
    vesprandel::start_dialogue(
        dialogue,
        {.input_is_terminal = true, .output_is_terminal = true, .errors_is_terminal = true});
    collect();
}

WEB_EXPORT("web_input_buffer") char* web_input_buffer() { return input_buffer.data(); }

WEB_EXPORT("web_input_capacity") std::size_t web_input_capacity() { return input_buffer.size(); }

// The first `length` bytes of the input buffer, as typed or pasted: each
// line end hands its line over. Returns how many bytes were taken: all of
// them, unless the dialogue has ended or the collected output must be taken
// first.
WEB_EXPORT("web_type") std::size_t web_type(std::size_t length) {
    begin_call();
    std::size_t taken = 0;
    const std::size_t available = length < input_buffer.size() ? length : input_buffer.size();
    while (taken < available && !ended() && has_room()) {
        const char c = input_buffer[taken++];
        if (c == '\n') {
            line.text[line.length++] = c;
            hand_over_line();
        } else if (line.length < LINE_LIMIT) {
            line.text[line.length++] = c;
        }
    }
    return taken;
}

// Ctrl-D: the line as it stands is handed over without an end; on an empty
// line the input ends.
WEB_EXPORT("web_end_line") void web_end_line() {
    begin_call();
    if (ended()) {
        return;
    }
    if (line.length == 0) {
        vesprandel::end_input(dialogue);
        collect();
    } else {
        hand_over_line();
    }
}

WEB_EXPORT("web_output_text") const char* web_output_text() { return collected.text.data(); }

WEB_EXPORT("web_output_length") std::size_t web_output_length() { return collected.length; }

// Pairs of 32-bit words: where each run ends, and 1 if it is a message (the
// console program's standard error).
WEB_EXPORT("web_runs") const Run* web_runs() { return collected.runs.data(); }

WEB_EXPORT("web_run_count") std::size_t web_run_count() { return collected.run_count; }

WEB_EXPORT("web_ended") int web_ended() { return ended() ? 1 : 0; }

// 1 once the dialogue has ended with its report printed.
WEB_EXPORT("web_report_printed") int web_report_printed() { return report_printed() ? 1 : 0; }

// Where the report begins in the text of the call that printed it.
WEB_EXPORT("web_report_start") std::size_t web_report_start() { return collected.report_start; }
