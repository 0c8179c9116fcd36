// SPDX-FileCopyrightText: 2026 the Vesprandel authors
// SPDX-License-Identifier: MIT
// The whole dialogue on arbitrary input, handed over in arbitrary pieces:
// it ends, and it shows either the full report with status 0 or no heading
// with status 1 and a message.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dialogue/dialogue.hpp"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

std::size_t count(std::string_view text, std::string_view part) {
    std::size_t found = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos;
         at = text.find(part, at + 1)) {
        ++found;
    }
    return found;
}

void collect(const vesprandel::Dialogue& dialogue, std::string& out, std::string& err) {
    for (std::size_t i = 0; i < dialogue.output_count; ++i) {
        const vesprandel::OutputPiece& piece = dialogue.output[i];
        (piece.stream == vesprandel::Stream::OUTPUT ? out : err).append(piece.text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte says whether the input is a terminal (typos asked
    // again) and how large the pieces are; a terminal also ends a piece at
    // each line end. The rest is the input.
    if (size == 0) {
        return 0;
    }
    const bool terminal = (data[0] & 1U) != 0;
    const std::size_t piece_size = 1 + (data[0] >> 1);
    std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);

    vesprandel::Dialogue dialogue;
    vesprandel::start_dialogue(dialogue, {terminal, terminal, terminal});
    std::string out;
    std::string err;
    collect(dialogue, out, err);
    while (!input.empty() && dialogue.stage != vesprandel::DialogueStage::ENDED) {
        std::size_t length = std::min(piece_size, input.size());
        if (terminal) {
            const std::size_t line_end = input.substr(0, length).find('\n');
            if (line_end != std::string_view::npos) {
                length = line_end + 1;
            }
        }
        vesprandel::feed_input(dialogue, input.substr(0, length));
        collect(dialogue, out, err);
        input.remove_prefix(length);
    }
    vesprandel::end_input(dialogue);
    collect(dialogue, out, err);
    const int status = dialogue.exit_status;

    const std::size_t headings = count(out, vesprandel::REPORT_HEADING);
    if (dialogue.stage != vesprandel::DialogueStage::ENDED) {
        fail("the dialogue goes on after its input has ended");
    }
    if (status == 0) {
        // At a terminal a typo is reported and asked again, so a message
        // may come before a good report; from a pipe it may not.
        if (headings != 1 || (!terminal && !err.empty()) || count(out, "=") != 7 ||
            out.find(vesprandel::REPORT_LABELS[6]) == std::string_view::npos ||
            out.back() != '\n') {
            fail("status 0 without exactly one full report, or with a message from a pipe");
        }
    } else if (status == 1) {
        if (headings != 0 || err.empty()) {
            fail("status 1 with a heading, or without a message");
        }
    } else {
        fail("an exit status other than 0 and 1");
    }
    return 0;
}
