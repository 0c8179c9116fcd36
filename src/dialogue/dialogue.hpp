// SPDX-FileCopyrightText: 2026 the Vesprandel authors
// SPDX-License-Identifier: MIT
// The dialogue: banner, two questions, the report. It does no reading or
// writing of its own: it is fed what the user's input hands over and hands
// back the pieces of text to show, so that the console program and the web
// page run the very same dialogue, each with its own thin shell around it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dialogue/figure_format.hpp"
#include "dialogue/number_reader.hpp"
#include "sizing/demand_figures.hpp"

namespace vesprandel {

inline constexpr const char* BANNER[] = {
    "                   Vesprandel \n",
    "                        by Kestralmoor \n",
    "This little program will calculate the hot water requirements\n",
    "for any size building or house.    All the formulas used here\n",
    "have been compiled using ASHAE standards.   Results have been\n",
    "field tested and found to be remarkably accurate under almost\n",
    "all conditions.\n\n",
};

inline constexpr const char* APARTMENTS_PROMPT = "How many apartments:";
inline constexpr const char* PEOPLE_PROMPT = "Average people per apartment:";

// The messages, each a line on standard error: MESSAGE_START, then the
// pieces below (a prompt, a reason) as dialogue.cpp puts them together.
inline constexpr std::string_view MESSAGE_START = "vesprandel: ";
inline constexpr std::string_view THE_ANSWER_TO = "the answer to \"";
inline constexpr std::string_view IS_NOT_A_NUMBER = "\" is not a number";
inline constexpr std::string_view IS_BEYOND_SINGLE_PRECISION =
    "\" is beyond single precision (in magnitude it rounds above the largest float, "
    "340282346638528859811704183484516925440)";
inline constexpr std::string_view TYPE_IT_AGAIN = "; please type it again";
inline constexpr std::string_view FIGURES_BEYOND_SINGLE_PRECISION =
    "these answers give figures beyond single precision (in magnitude above the largest float, "
    "340282346638528859811704183484516925440); no report";
inline constexpr std::string_view INPUT_ENDED_BEFORE = "input ended before the answer to \"";
inline constexpr std::string_view CANNOT_READ = "cannot read the answer to \"";
inline constexpr std::string_view BECAUSE = "\": ";
inline constexpr std::string_view CANNOT_WRITE = "cannot write to standard output: ";
inline constexpr std::string_view PROMPT_END = "\"";

inline constexpr const char* REPORT_HEADING = "Requirements for a 100 degree rise demand system \n";

// Each report line is its label, the figure, and a line end.
inline constexpr const char* REPORT_LABELS[] = {
    " Maximum Daily Demand (Gal per day)=",     " Maximum hourly Demand (Gal per hr.)=",
    " Heater Recovery Capacity (Gal per hr.)=", " Heater Input Required (BTU per hr.)=",
    " Storage Tank Capacity (gallons)=",        " Firing Rate Required (Gal Oil per hr.)=",
    " Firing Rate Required (Cubis feet Gas)=",
};
inline constexpr std::size_t FIGURE_COUNT = std::size(REPORT_LABELS);

inline constexpr int EXIT_REPORT_PRINTED = 0;
inline constexpr int EXIT_NO_REPORT = 1;

// Standard output, or standard error (the messages).
enum class Stream : std::uint8_t { OUTPUT, ERRORS };

// A piece of text to show. It points into the program's fixed texts, into
// the dialogue's own figure texts, or at a reason the shell passed in; it
// stays valid until the dialogue is next called.
struct OutputPiece {
    Stream stream;
    std::string_view text;
};

// More than one call can hand back: the second prompt and the whole report
// (23 pieces), or a message and the prompt again (8).
inline constexpr std::size_t MAX_OUTPUT_PIECES = 40;

struct StreamKinds {
    bool input_is_terminal;  // then a typo is asked again, and input is echoed
    bool output_is_terminal;
    bool errors_is_terminal;
};

enum class DialogueStage : std::uint8_t { APARTMENTS, PEOPLE, ENDED };

struct Dialogue {
    StreamKinds streams;
    DialogueStage stage;
    // Where the terminal's cursor is, as far as the dialogue can tell, so
    // that a message starts on a line of its own: after the echo of what a
    // terminal has just handed over, or after what was shown since.
    bool at_line_start;
    int exit_status;  // once ENDED
    float apartments;
    NumberScan scan;  // the answer being read
    std::array<FigureText, FIGURE_COUNT> figure_texts;
    // What the last call hands back to show, in order.
    std::array<OutputPiece, MAX_OUTPUT_PIECES> output;
    std::size_t output_count;
};

// A new dialogue, whose output is the banner and the first prompt.
void start_dialogue(Dialogue& dialogue, StreamKinds streams);

// Input as the user's side hands it over: a terminal's line (or what Ctrl-D
// pushed out), or any part of a pipe or file. Read at once, to the end.
void feed_input(Dialogue& dialogue, std::string_view input);

// The input has ended (Ctrl-D on an empty line, or the end of a pipe or
// file): the answer being read ends with it, and the dialogue ends.
void end_input(Dialogue& dialogue);

// The input could not be read, for the given reason; the dialogue ends.
void input_failed(Dialogue& dialogue, std::string_view reason);

// Standard output could not be written; the dialogue ends with status 1.
void output_failed(Dialogue& dialogue, std::string_view reason);

// Reads what of the input belongs to the answer being asked for (white
// space before it included) and returns how many characters that is; the
// answer has ended before the next one, which is left for what comes next.
std::size_t read_answer(Dialogue& dialogue, std::string_view input);

// The heading and the seven report lines, as output.
void print_report(Dialogue& dialogue, const DemandFigures& figures);

}  // namespace vesprandel
