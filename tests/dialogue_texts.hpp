// SPDX-FileCopyrightText: 2026 the Vesprandel authors
// SPDX-License-Identifier: MIT
// The program's texts as the tests expect to see them, put together from
// the names the program itself uses: a test says which text, the
// transcripts alone say its bytes, so a change of wording is one edit.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "dialogue/dialogue.hpp"

namespace vesprandel::testing {

inline std::string banner() {
    std::string text;
    for (const char* piece : BANNER) {
        text += piece;
    }
    return text;
}

// Text as a terminal shows it: each line end a CR LF.
inline std::string at_terminal(std::string_view text) {
    std::string shown;
    for (const char c : text) {
        if (c == '\n') {
            shown += '\r';
        }
        shown += c;
    }
    return shown;
}

// A message's line, ending as the stream shows it ("\r\n" at a terminal).
inline std::string message(std::initializer_list<std::string_view> pieces,
                           std::string_view line_end = "\n") {
    std::string line(MESSAGE_START);
    for (const std::string_view piece : pieces) {
        line += piece;
    }
    return line += line_end;
}

// The message about an answer (no line end): IS_NOT_A_NUMBER or
// IS_BEYOND_SINGLE_PRECISION, and TYPE_IT_AGAIN where it is asked again.
inline std::string about_answer(std::string_view prompt, std::string_view problem,
                                bool asked_again = false) {
    std::string text(THE_ANSWER_TO);
    text.append(prompt).append(problem);
    if (asked_again) {
        text += TYPE_IT_AGAIN;
    }
    return text;
}

inline std::string input_ended(std::string_view prompt) {
    return std::string(INPUT_ENDED_BEFORE).append(prompt).append(PROMPT_END);
}

inline std::string cannot_read(std::string_view prompt, std::string_view reason) {
    return std::string(CANNOT_READ).append(prompt).append(BECAUSE).append(reason);
}

inline std::string cannot_write(std::string_view reason) {
    return std::string(CANNOT_WRITE).append(reason);
}

// The heading and the seven lines, with these figures' texts.
inline std::string report(const char* const (&figures)[FIGURE_COUNT]) {
    std::string text = REPORT_HEADING;
    for (std::size_t i = 0; i < FIGURE_COUNT; ++i) {
        text.append(REPORT_LABELS[i]).append(figures[i]).append("\n");
    }
    return text;
}

}  // namespace vesprandel::testing
