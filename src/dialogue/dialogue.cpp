// SPDX-FileCopyrightText: 2026 the Vesprandel authors
// SPDX-License-Identifier: MIT
#include "dialogue/dialogue.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vesprandel {
namespace {

const char* prompt_of(DialogueStage stage) {
    return stage == DialogueStage::APARTMENTS ? APARTMENTS_PROMPT : PEOPLE_PROMPT;
}

void show(Dialogue& dialogue, Stream stream, std::string_view text) {
    if (text.empty()) {
        return;
    }
    // The capacity holds the most any call hands back; more is a fault here.
    if (dialogue.output_count == dialogue.output.size()) {
        std::abort();
    }
    dialogue.output[dialogue.output_count++] = {stream, text};
    if (stream == Stream::OUTPUT && dialogue.streams.output_is_terminal) {
        dialogue.at_line_start = text.back() == '\n';
    }
}

// One line on standard error, on a line of its own at a terminal.
void report(Dialogue& dialogue, std::string_view first, std::string_view second = {},
            std::string_view third = {}, std::string_view fourth = {}) {
    if (dialogue.streams.errors_is_terminal && !dialogue.at_line_start) {
        show(dialogue, Stream::ERRORS, "\n");
    }
    for (const std::string_view part :
         {MESSAGE_START, first, second, third, fourth, std::string_view{"\n"}}) {
        show(dialogue, Stream::ERRORS, part);
    }
    dialogue.at_line_start = true;
}

void end(Dialogue& dialogue, int status) {
    dialogue.stage = DialogueStage::ENDED;
    dialogue.exit_status = status;
}

void ask(Dialogue& dialogue, DialogueStage question) {
    dialogue.stage = question;
    dialogue.scan = NumberScan{};
    show(dialogue, Stream::OUTPUT, prompt_of(question));
}

std::array<float, FIGURE_COUNT> in_report_order(const DemandFigures& figures) {
    return {figures.daily_demand,   figures.hourly_demand,    figures.recovery_capacity,
            figures.heater_input,   figures.storage_capacity, figures.oil_firing_rate,
            figures.gas_firing_rate};
}

void conclude(Dialogue& dialogue, SizingInput answers) {
    const DemandFigures figures = compute_demand(answers);
    const auto ordered = in_report_order(figures);
    // The old program died on a floating-point trap here, before its heading.
    if (!std::all_of(ordered.begin(), ordered.end(),
                     [](float figure) { return std::isfinite(figure); })) {
        report(dialogue, FIGURES_BEYOND_SINGLE_PRECISION);
        end(dialogue, EXIT_NO_REPORT);
        return;
    }
    print_report(dialogue, figures);
    end(dialogue, EXIT_REPORT_PRINTED);
}

// The answer read so far is complete: take it and go on, or report what is
// wrong with it. False for a typo that is asked again.
bool take_answer(Dialogue& dialogue) {
    const NumberValue number = finish_scan(dialogue.scan);
    const char* prompt = prompt_of(dialogue.stage);
    if (number.kind == NumberKind::NUMBER) {
        if (dialogue.stage == DialogueStage::APARTMENTS) {
            dialogue.apartments = number.value;
            ask(dialogue, DialogueStage::PEOPLE);
        } else {
            conclude(dialogue, {dialogue.apartments, number.value});
        }
        return true;
    }
    const std::string_view problem =
        number.kind == NumberKind::TOO_LARGE ? IS_BEYOND_SINGLE_PRECISION : IS_NOT_A_NUMBER;
    if (!dialogue.streams.input_is_terminal) {
        report(dialogue, THE_ANSWER_TO, prompt, problem);
        end(dialogue, EXIT_NO_REPORT);
        return true;
    }
    report(dialogue, THE_ANSWER_TO, prompt, problem, TYPE_IT_AGAIN);
    ask(dialogue, dialogue.stage);
    return false;
}

}  // namespace

void start_dialogue(Dialogue& dialogue, StreamKinds streams) {
    dialogue.streams = streams;
    dialogue.at_line_start = true;
    dialogue.exit_status = EXIT_NO_REPORT;
    dialogue.apartments = 0.0F;
    dialogue.output_count = 0;
    for (const char* piece : BANNER) {
        show(dialogue, Stream::OUTPUT, piece);
    }
    ask(dialogue, DialogueStage::APARTMENTS);
}

std::size_t read_answer(Dialogue& dialogue, std::string_view input) {
    std::size_t taken = 0;
    while (taken < input.size() && scan_char(dialogue.scan, input[taken])) {
        ++taken;
    }
    return taken;
}

void feed_input(Dialogue& dialogue, std::string_view input) {
    dialogue.output_count = 0;
    if (dialogue.stage == DialogueStage::ENDED) {
        return;
    }
    // A terminal echoed the input as it handed it over: the cursor is now
    // after that echo.
    if (dialogue.streams.input_is_terminal && !input.empty()) {
        dialogue.at_line_start = input.back() == '\n';
    }
    while (!input.empty() && dialogue.stage != DialogueStage::ENDED) {
        input.remove_prefix(read_answer(dialogue, input));
        if (input.empty()) {
            break;  // the answer may go on in what comes next
        }
        if (!take_answer(dialogue)) {
            // What the terminal has handed over with the typo goes with it;
            // the new answer is waited for.
            break;
        }
    }
}

void end_input(Dialogue& dialogue) {
    dialogue.output_count = 0;
    while (dialogue.stage != DialogueStage::ENDED) {
        if (dialogue.scan.phase == ScanPhase::LEADING_SPACE) {
            report(dialogue, INPUT_ENDED_BEFORE, prompt_of(dialogue.stage), PROMPT_END);
            end(dialogue, EXIT_NO_REPORT);
        } else {
            take_answer(dialogue);
        }
    }
}

void input_failed(Dialogue& dialogue, std::string_view reason) {
    dialogue.output_count = 0;
    if (dialogue.stage == DialogueStage::ENDED) {
        return;
    }
    report(dialogue, CANNOT_READ, prompt_of(dialogue.stage), BECAUSE, reason);
    end(dialogue, EXIT_NO_REPORT);
}

void output_failed(Dialogue& dialogue, std::string_view reason) {
    dialogue.output_count = 0;
    report(dialogue, CANNOT_WRITE, reason);
    end(dialogue, EXIT_NO_REPORT);
}

void print_report(Dialogue& dialogue, const DemandFigures& figures) {
    show(dialogue, Stream::OUTPUT, REPORT_HEADING);
    const auto ordered = in_report_order(figures);
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        dialogue.figure_texts[i] = format_figure(ordered[i]);
        show(dialogue, Stream::OUTPUT, REPORT_LABELS[i]);
        show(dialogue, Stream::OUTPUT, figure_view(dialogue.figure_texts[i]));
        show(dialogue, Stream::OUTPUT, "\n");
    }
}

}  // namespace vesprandel
