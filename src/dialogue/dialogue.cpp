#include "dialogue/dialogue.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string_view>

#include "dialogue/figure_format.hpp"
#include "dialogue/number_reader.hpp"

namespace vesprandel {
namespace {

bool write_text(std::FILE* stream, std::string_view text) {
    // An empty view may hold a null pointer, which fwrite must not be given.
    return text.empty() || std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

// One line on standard error, on a line of its own at a terminal.
void report(Console& console, std::string_view first, std::string_view second = {},
            std::string_view third = {}, std::string_view fourth = {}) {
    if (console.errors_is_terminal && !console.at_line_start) {
        write_text(console.errors, "\n");
    }
    for (const std::string_view part :
         {std::string_view{"vesprandel: "}, first, second, third, fourth, std::string_view{"\n"}}) {
        write_text(console.errors, part);
    }
    std::fflush(console.errors);
    console.at_line_start = true;
}

void report_output_failure(Console& console, int error) {
    report(console, "cannot write to standard output: ", std::strerror(error));
}

// Flushes what has been printed; reports a failure.
bool flush_output(Console& console) {
    if (std::fflush(console.output) == 0 && std::ferror(console.output) == 0) {
        return true;
    }
    report_output_failure(console, errno);
    return false;
}

// Reads a character, following what the terminal's echo of it did to the
// cursor (once: a character left unread was echoed when first read).
int next_char(Console& console) {
    const int c = std::getc(console.input);
    if (console.unread_was_echoed) {
        console.unread_was_echoed = false;
    } else if (console.input_is_terminal && c != EOF) {
        console.at_line_start = c == '\n';
    }
    return c;
}

void leave_unread(Console& console, int c) {
    std::ungetc(c, console.input);
    console.unread_was_echoed = true;
}

enum class Reading : unsigned char { NUMBER, ENDED, FAILED };

struct AnswerReading {
    Reading reading;
    NumberValue number;
};

// Feeds characters to the scanner until one does not belong to the number,
// which stays unread for the next reading.
AnswerReading scan_answer(Console& console) {
    NumberScan scan;
    for (;;) {
        const int c = next_char(console);
        if (c == EOF) {
            if (std::ferror(console.input) != 0) {
                return {Reading::FAILED, {}};
            }
            break;
        }
        if (!scan_char(scan, static_cast<char>(c))) {
            leave_unread(console, c);
            break;
        }
    }
    if (scan.phase == ScanPhase::LEADING_SPACE && std::feof(console.input) != 0) {
        return {Reading::ENDED, {}};
    }
    return {Reading::NUMBER, finish_scan(scan)};
}

void discard_line(Console& console) {
    int c = 0;
    while (c != '\n' && c != EOF) {
        c = next_char(console);
    }
}

std::array<float, std::size(REPORT_LABELS)> in_report_order(const DemandFigures& figures) {
    return {figures.daily_demand,   figures.hourly_demand,    figures.recovery_capacity,
            figures.heater_input,   figures.storage_capacity, figures.oil_firing_rate,
            figures.gas_firing_rate};
}

bool all_finite(const DemandFigures& figures) {
    const auto ordered = in_report_order(figures);
    return std::all_of(ordered.begin(), ordered.end(),
                       [](float figure) { return std::isfinite(figure); });
}

}  // namespace

std::optional<float> read_answer(Console& console, const char* prompt) {
    for (;;) {
        if (!write_text(console.output, prompt)) {
            report_output_failure(console, errno);
            return std::nullopt;
        }
        if (!flush_output(console)) {
            return std::nullopt;
        }
        if (console.output_is_terminal) {
            console.at_line_start = false;
        }

        const AnswerReading answer = scan_answer(console);
        if (answer.reading == Reading::FAILED) {
            report(console, "cannot read the answer to \"", prompt, "\": ", std::strerror(errno));
            return std::nullopt;
        }
        if (answer.reading == Reading::ENDED) {
            report(console, "input ended before the answer to \"", prompt, "\"");
            return std::nullopt;
        }
        if (answer.number.kind == NumberKind::NUMBER) {
            return answer.number.value;
        }

        const std::string_view problem = answer.number.kind == NumberKind::TOO_LARGE
                                             ? "\" is beyond single precision (over 3.4e38)"
                                             : "\" is not a number";
        if (!console.input_is_terminal) {
            report(console, "the answer to \"", prompt, problem);
            return std::nullopt;
        }
        discard_line(console);
        report(console, "the answer to \"", prompt, problem, "; please type it again");
    }
}

bool print_report(std::FILE* output, const DemandFigures& figures) {
    if (!write_text(output, REPORT_HEADING)) {
        return false;
    }
    const auto ordered = in_report_order(figures);
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        const FigureText figure = format_figure(ordered[i]);
        if (!write_text(output, REPORT_LABELS[i]) || !write_text(output, figure_view(figure)) ||
            !write_text(output, "\n")) {
            return false;
        }
    }
    return true;
}

int run_dialogue(Console& console) {
    const bool banner_written =
        std::all_of(std::begin(BANNER), std::end(BANNER),
                    [&console](const char* piece) { return write_text(console.output, piece); });
    if (!banner_written) {
        report_output_failure(console, errno);
        return EXIT_NO_REPORT;
    }
    const std::optional<float> apartments = read_answer(console, APARTMENTS_PROMPT);
    if (!apartments) {
        return EXIT_NO_REPORT;
    }
    const std::optional<float> people = read_answer(console, PEOPLE_PROMPT);
    if (!people) {
        return EXIT_NO_REPORT;
    }

    const DemandFigures figures = compute_demand({*apartments, *people});
    // The old program died on a floating-point trap here, before its heading.
    if (!all_finite(figures)) {
        report(console,
               "these answers give figures beyond single precision (over 3.4e38); "
               "no report");
        return EXIT_NO_REPORT;
    }
    if (!print_report(console.output, figures)) {
        report_output_failure(console, errno);
        return EXIT_NO_REPORT;
    }
    return flush_output(console) ? EXIT_REPORT_PRINTED : EXIT_NO_REPORT;
}

}  // namespace vesprandel
