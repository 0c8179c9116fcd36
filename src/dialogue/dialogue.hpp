// The console dialogue: banner, two questions, the report.
#pragma once

#include <cstdio>
#include <optional>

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

inline constexpr const char* REPORT_HEADING = "Requirements for a 100 degree rise demand system \n";

// Each report line is its label, the figure, and a line end.
inline constexpr const char* REPORT_LABELS[] = {
    " Maximum Daily Demand (Gal per day)=",     " Maximum hourly Demand (Gal per hr.)=",
    " Heater Recovery Capacity (Gal per hr.)=", " Heater Input Required (BTU per hr.)=",
    " Storage Tank Capacity (gallons)=",        " Firing Rate Required (Gal Oil per hr.)=",
    " Firing Rate Required (Cubis feet Gas)=",
};

inline constexpr int EXIT_REPORT_PRINTED = 0;
inline constexpr int EXIT_NO_REPORT = 1;

struct Console {
    std::FILE* input;
    std::FILE* output;
    std::FILE* errors;
    bool input_is_terminal;  // a typo is then asked again, and input is echoed
    bool output_is_terminal;
    bool errors_is_terminal;
    // Where the terminal's cursor is, as far as we can tell: a message on
    // standard error should start on a line of its own.
    bool at_line_start;
    // The character left unread for the next reading was echoed already.
    bool unread_was_echoed = false;
};

// The whole run; returns the exit status.
int run_dialogue(Console& console);

// Prints the prompt and reads one answer. At a terminal a bad answer is
// reported and the question asked again; otherwise, and when the input ends
// or fails, the failure is reported and there is no answer.
std::optional<float> read_answer(Console& console, const char* prompt);

// The heading and the seven report lines; false when writing fails.
bool print_report(std::FILE* output, const DemandFigures& figures);

}  // namespace vesprandel
