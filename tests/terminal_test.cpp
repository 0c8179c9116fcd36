// SPDX-FileCopyrightText: 2026 the Vesprandel authors
// SPDX-License-Identifier: MIT
// The program at a real (pseudo-)terminal: the terminal echoes what is
// typed, a typo is asked again, and Ctrl-D ends the input.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue_texts.hpp"
#include "program_runner.hpp"

namespace vesprandel {
namespace {

using testing::about_answer;
using testing::at_terminal;
using testing::input_ended;
using testing::message;
using testing::read_file;

const std::string FIRST_PROMPT = APARTMENTS_PROMPT;
const std::string SECOND_PROMPT = PEOPLE_PROMPT;
// At a terminal a typo to the first question is asked again.
const std::string FIRST_TYPO = message({about_answer(FIRST_PROMPT, IS_NOT_A_NUMBER, true)}, "\r\n");
const std::string FIRST_INPUT_ENDED = message({input_ended(FIRST_PROMPT)}, "\r\n");

constexpr auto TIME_LIMIT = std::chrono::seconds(120);  // only a hang takes this long

struct Terminal {
    int master = -1;
    pid_t child = -1;
    std::string screen;  // everything the terminal showed, line ends as CR LF
};

// A file of this process's own in the temporary directory.
std::string temporary_file(const char* what) {
    return ::testing::TempDir() + "vesprandel-" + what + "-" + std::to_string(getpid()) + ".txt";
}

// With an output file, standard output goes there instead, and the
// terminal keeps the input and the messages; with an input file, the input
// comes from it.
Terminal start_in_terminal(const char* output_file = nullptr, const char* input_file = nullptr) {
    Terminal terminal;
    terminal.child = forkpty(&terminal.master, nullptr, nullptr, nullptr);
    if (terminal.child < 0) {
        ADD_FAILURE() << "no pseudo-terminal (forkpty: " << std::strerror(errno) << ")";
    }
    if (terminal.child == 0) {
        const auto redirect = [](const char* name, int flags, int descriptor) {
            const int file = open(name, flags, 0600);
            if (file < 0 || dup2(file, descriptor) < 0) {
                _exit(127);
            }
            close(file);
        };
        if (output_file != nullptr) {
            redirect(output_file, O_WRONLY | O_CREAT | O_TRUNC, STDOUT_FILENO);
        }
        if (input_file != nullptr) {
            redirect(input_file, O_RDONLY, STDIN_FILENO);
        }
        testing::exec_program({});
    }
    return terminal;
}

// Reads what the terminal shows; false at the end of the output or on timeout.
bool read_some(Terminal& terminal, std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
        return false;
    }
    pollfd fd{terminal.master, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
        return false;
    }
    char buffer[4096];
    const ssize_t n = read(terminal.master, buffer, sizeof buffer);
    if (n <= 0) {
        return false;  // EIO once the program has closed the terminal
    }
    terminal.screen.append(buffer, static_cast<std::size_t>(n));
    return true;
}

std::size_t count(std::string_view text, std::string_view part) {
    std::size_t found = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos;
         at = text.find(part, at + part.size())) {
        ++found;
    }
    return found;
}

// Waits until the screen shows `text` for the `times`-th time.
::testing::AssertionResult wait_for(Terminal& terminal, std::string_view text,
                                    std::size_t times = 1) {
    if (terminal.child < 0) {  // at once, not after the time limit
        return ::testing::AssertionFailure() << "nothing started";
    }
    const auto deadline = std::chrono::steady_clock::now() + TIME_LIMIT;
    while (count(terminal.screen, text) < times) {
        if (!read_some(terminal, deadline)) {
            return ::testing::AssertionFailure() << "never showed \"" << text << "\"; screen:\n"
                                                 << terminal.screen;
        }
    }
    return ::testing::AssertionSuccess();
}

void type(Terminal& terminal, std::string_view keys) {
    ASSERT_EQ(write(terminal.master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
}

// Reads the rest of the screen and returns the exit status (-1 if none).
int finish(Terminal& terminal) {
    if (terminal.child < 0) {
        return -1;  // nothing started; and kill(-1) would signal every process
    }
    const auto deadline = std::chrono::steady_clock::now() + TIME_LIMIT;
    while (read_some(terminal, deadline)) {
    }
    close(terminal.master);
    int status = 0;
    if (std::chrono::steady_clock::now() >= deadline) {
        kill(terminal.child, SIGKILL);
    }
    waitpid(terminal.child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const std::string REPORT_AT_LINE_START = FIRST_PROMPT + "10\r\n" + SECOND_PROMPT + "3\r\n" +
                                         at_terminal(REPORT_HEADING) + REPORT_LABELS[0] +
                                         "1200.000000\r\n";
const std::string DAILY_DEMAND_OF_TEN_AND_THREE = std::string(REPORT_LABELS[0]) + "1200.000000\r\n";

TEST(Terminal, AnswersTypedWithEnterPutTheHeadingOnItsOwnLine) {
    Terminal terminal = start_in_terminal();
    ASSERT_TRUE(wait_for(terminal, FIRST_PROMPT));
    type(terminal, "10\n");
    ASSERT_TRUE(wait_for(terminal, SECOND_PROMPT));
    type(terminal, "3\n");
    EXPECT_EQ(finish(terminal), 0);
    EXPECT_NE(terminal.screen.find(REPORT_AT_LINE_START), std::string::npos) << terminal.screen;
    EXPECT_NE(terminal.screen.find(REPORT_LABELS[6] + std::string("190.399994\r\n")),
              std::string::npos);
}

struct TypoCase {
    const char* name;
    std::string line;  // typed at the first question, with Enter
};

// An x and then 5s: a typo, whose rest would read as a number.
std::string typo_of_fives(std::size_t length) {
    std::string line(length, '5');
    line[0] = 'x';
    return line;
}

// The whole line goes with the typo, however long: nothing of it may be
// read as the next answer (3,000 characters are more than a small read
// buffer takes at once, and the 5s would read as a number too large).
const TypoCase TYPO_CASES[] = {
    {"the rest of the line goes with the typo", "ten 5"},
    {"a line longer than a read", typo_of_fives(3000)},
};

TEST(Terminal, ATypoIsReportedAndAskedAgain) {
    for (const TypoCase& c : TYPO_CASES) {
        Terminal terminal = start_in_terminal();
        ASSERT_TRUE(wait_for(terminal, FIRST_PROMPT));
        type(terminal, c.line + "\n");
        ASSERT_TRUE(wait_for(terminal, FIRST_TYPO + FIRST_PROMPT)) << c.name;
        type(terminal, "10\n");
        ASSERT_TRUE(wait_for(terminal, SECOND_PROMPT)) << c.name;
        type(terminal, "3\n");
        EXPECT_EQ(finish(terminal), 0) << c.name;
        EXPECT_NE(terminal.screen.find(FIRST_PROMPT + c.line + "\r\n" + FIRST_TYPO + FIRST_PROMPT +
                                       "10\r\n"),
                  std::string::npos)
            << c.name << ": " << terminal.screen;
        EXPECT_EQ(count(terminal.screen, TYPE_IT_AGAIN), 1U) << c.name;
        EXPECT_NE(terminal.screen.find(DAILY_DEMAND_OF_TEN_AND_THREE), std::string::npos) << c.name;
    }
}

TEST(Terminal, ControlDStopsWithAMessageOnAFreshLine) {
    Terminal terminal = start_in_terminal();
    ASSERT_TRUE(wait_for(terminal, FIRST_PROMPT));
    type(terminal, "\x04");
    EXPECT_EQ(finish(terminal), 1);
    EXPECT_NE(terminal.screen.find(FIRST_PROMPT + "\r\n" + FIRST_INPUT_ENDED), std::string::npos)
        << terminal.screen;
    EXPECT_EQ(terminal.screen.find(at_terminal(REPORT_HEADING)), std::string::npos);
}

TEST(Terminal, ControlDAfterAnsweringTheFirstQuestion) {
    Terminal terminal = start_in_terminal();
    ASSERT_TRUE(wait_for(terminal, FIRST_PROMPT));
    type(terminal, "10\n");
    ASSERT_TRUE(wait_for(terminal, SECOND_PROMPT));
    type(terminal, "\x04");
    EXPECT_EQ(finish(terminal), 1);
    EXPECT_NE(terminal.screen.find(SECOND_PROMPT + "\r\n" +
                                   message({input_ended(SECOND_PROMPT)}, "\r\n")),
              std::string::npos)
        << terminal.screen;
}

TEST(Terminal, TwoAnswersOnOneLineDoNotWaitAgain) {
    Terminal terminal = start_in_terminal();
    ASSERT_TRUE(wait_for(terminal, FIRST_PROMPT));
    type(terminal, "10 3\n");
    EXPECT_EQ(finish(terminal), 0);
    // The heading follows the second prompt at once, on its line.
    EXPECT_NE(terminal.screen.find(FIRST_PROMPT + "10 3\r\n" + SECOND_PROMPT +
                                   at_terminal(REPORT_HEADING)),
              std::string::npos)
        << terminal.screen;
}

struct LeftOverCase {
    const char* line;     // typed at the first question, with Enter
    std::string message;  // about the second answer, or both
    bool asked_again;     // else the program stops with status 1
};

// Text left over from the first line was echoed before the second prompt
// was printed: the message about it must start on a line of its own.
const LeftOverCase LEFT_OVER_CASES[] = {
    {"10abc", about_answer(SECOND_PROMPT, IS_NOT_A_NUMBER, true), true},
    {"10 abc", about_answer(SECOND_PROMPT, IS_NOT_A_NUMBER, true), true},
    {"10 1e39", about_answer(SECOND_PROMPT, IS_BEYOND_SINGLE_PRECISION, true), true},
    {"1e20 1e20", std::string(FIGURES_BEYOND_SINGLE_PRECISION), false},
};

TEST(Terminal, AMessageAboutTextLeftOnTheFirstLineStartsOnALineOfItsOwn) {
    for (const LeftOverCase& c : LEFT_OVER_CASES) {
        Terminal terminal = start_in_terminal();
        ASSERT_TRUE(wait_for(terminal, FIRST_PROMPT));
        type(terminal, std::string(c.line) + "\n");
        const std::string expected =
            FIRST_PROMPT + c.line + "\r\n" + SECOND_PROMPT + "\r\n" + message({c.message}, "\r\n");
        ASSERT_TRUE(wait_for(terminal, expected)) << c.line;
        if (c.asked_again) {
            ASSERT_TRUE(wait_for(terminal, expected + SECOND_PROMPT)) << c.line;
            type(terminal, "3\n");
        }
        EXPECT_EQ(finish(terminal), c.asked_again ? 0 : 1) << c.line;
    }
}

// Ctrl-D hands over what is typed without a line end: a typo in it is
// reported at once, and only it is discarded.
TEST(Terminal, ATypoEndedByControlDIsReportedAtOnce) {
    Terminal terminal = start_in_terminal();
    ASSERT_TRUE(wait_for(terminal, FIRST_PROMPT));
    type(terminal, "abc\x04");
    ASSERT_TRUE(wait_for(terminal, FIRST_PROMPT + "abc\r\n" + FIRST_TYPO + FIRST_PROMPT));
    type(terminal, "10\n");
    ASSERT_TRUE(wait_for(terminal, SECOND_PROMPT));
    type(terminal, "3\n");
    EXPECT_EQ(finish(terminal), 0);
    EXPECT_NE(terminal.screen.find(DAILY_DEMAND_OF_TEN_AND_THREE), std::string::npos)
        << terminal.screen;
}

// Input and messages at the terminal, the output in a file: the message
// about what Ctrl-D handed over starts on a line of its own after its echo,
// though nothing on standard output could tell.
TEST(Terminal, WithTheOutputInAFileMessagesStillStartOnALineOfTheirOwn) {
    const std::string file = temporary_file("output");
    Terminal terminal = start_in_terminal(file.c_str());
    type(terminal, "abc\x04");
    ASSERT_TRUE(wait_for(terminal, FIRST_TYPO));
    type(terminal, "\x04");
    EXPECT_EQ(finish(terminal), 1);
    EXPECT_EQ(terminal.screen, "abc\r\n" + FIRST_TYPO + FIRST_INPUT_ENDED);
    const std::string shown = read_file(file);
    std::remove(file.c_str());
    // The banner, and the question twice, each time without a line end.
    EXPECT_EQ(shown.find(FIRST_PROMPT + FIRST_PROMPT), shown.size() - 2 * FIRST_PROMPT.size())
        << shown;
    EXPECT_EQ(count(shown, "\r"), 0U);
}

// Input from a file, the output and the messages at the terminal: nothing
// is echoed, so the message starts on a fresh line after the question.
TEST(Terminal, WithTheInputFromAFileAMessageStillStartsOnALineOfItsOwn) {
    const std::string file = temporary_file("input");
    std::ofstream(file, std::ios::binary) << "abc\n";
    Terminal terminal = start_in_terminal(nullptr, file.c_str());
    const int status = finish(terminal);
    std::remove(file.c_str());
    EXPECT_EQ(status, 1);
    const std::string expected = "\r\n\r\n" + FIRST_PROMPT + "\r\n" +
                                 message({about_answer(FIRST_PROMPT, IS_NOT_A_NUMBER)}, "\r\n");
    ASSERT_GE(terminal.screen.size(), expected.size()) << terminal.screen;
    EXPECT_EQ(terminal.screen.substr(terminal.screen.size() - expected.size()), expected)
        << terminal.screen;
}

// The transcripts at a terminal pin what only a terminal shows: the echo,
// the typo asked again, the message on a line of its own. NAME.keys holds
// the lines typed, each after the program has asked (a "^D" at a line's end
// is typed as Ctrl-D in place of Enter); NAME.screen the screen, its CR LF
// written LF; NAME.status the exit status.
struct TypedLine {
    std::string keys;
    std::string echo;  // what the terminal shows of them
};

std::vector<TypedLine> typed_lines(const std::string& keys_file) {
    std::vector<TypedLine> lines;
    std::istringstream text(keys_file);
    for (std::string line; std::getline(text, line);) {
        if (line.ends_with("^D")) {
            line.resize(line.size() - 2);
            lines.push_back({line + "\x04", line});
        } else {
            lines.push_back({line + "\n", line + "\r\n"});
        }
    }
    return lines;
}

// Where the expected screen shows a line's echo, at or after `from`: after
// the first prompt that starts a line and is followed by it (a message
// quotes a prompt too, after a quotation mark).
std::size_t echo_position(const std::string& screen, std::size_t from, const std::string& echo) {
    std::size_t best = std::string::npos;
    for (const std::string& prompt : {FIRST_PROMPT, SECOND_PROMPT}) {
        // (the line end before it may be the echo's)
        for (std::size_t at = screen.find("\n" + prompt, from == 0 ? 0 : from - 1);
             at != std::string::npos; at = screen.find("\n" + prompt, at + 1)) {
            const std::size_t end = at + 1 + prompt.size();
            if (screen.compare(end, echo.size(), echo) == 0) {
                best = std::min(best, end);
                break;
            }
        }
    }
    return best;
}

// Types each line when the screen has shown all that the expected screen
// shows before its echo: the program has then answered the line before
// and waits, so the echo and the output interleave as for a person typing.
// What the program shows differently ends the wait at once.
int type_as_expected(Terminal& terminal, const std::vector<TypedLine>& lines,
                     const std::string& expected) {
    const auto deadline = std::chrono::steady_clock::now() + TIME_LIMIT;
    std::size_t from = 0;
    for (const TypedLine& line : lines) {
        const std::size_t at = echo_position(expected, from, line.echo);
        if (at == std::string::npos) {
            ADD_FAILURE() << "the expected screen shows no echo of \"" << line.echo << "\"";
            break;
        }
        while (terminal.screen.size() < at &&
               expected.compare(0, terminal.screen.size(), terminal.screen) == 0 &&
               read_some(terminal, deadline)) {
        }
        type(terminal, line.keys);
        from = at + line.echo.size();
    }
    return finish(terminal);
}

// Blessing has no expected screen to follow: each line is typed once a
// new prompt has started a line and the program has then been quiet a
// while. Not a test: `git diff` shows what it wrote, to be read.
int type_and_wait(Terminal& terminal, const std::vector<TypedLine>& lines) {
    const auto prompts = [&terminal] {
        return count(terminal.screen, "\n" + FIRST_PROMPT) +
               count(terminal.screen, "\n" + SECOND_PROMPT);
    };
    std::size_t asked = 0;
    for (const TypedLine& line : lines) {
        while (prompts() == asked &&
               read_some(terminal, std::chrono::steady_clock::now() + TIME_LIMIT)) {
        }
        while (read_some(terminal, std::chrono::steady_clock::now() + std::chrono::seconds(1))) {
        }
        asked = prompts();
        type(terminal, line.keys);
    }
    return finish(terminal);
}

// With VESPRANDEL_BLESS set, it writes the screen and status it sees as the
// expected ones instead.
TEST(Terminal, Transcripts) {
    const std::filesystem::path folder = VESPRANDEL_TERMINAL_TRANSCRIPTS;
    std::vector<std::filesystem::path> cases;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".keys") {
            cases.push_back(entry.path());
        }
    }
    ASSERT_FALSE(cases.empty()) << "no transcript in " << folder;
    const bool bless = std::getenv("VESPRANDEL_BLESS") != nullptr;
    for (const std::filesystem::path& keys : cases) {
        std::filesystem::path screen = keys;
        std::filesystem::path status_file = keys;
        screen.replace_extension(".screen");
        status_file.replace_extension(".status");
        const std::vector<TypedLine> lines = typed_lines(read_file(keys));
        Terminal terminal = start_in_terminal();
        if (bless) {
            const int status = type_and_wait(terminal, lines);
            std::string written;
            for (std::size_t at = 0; at < terminal.screen.size(); ++at) {
                if (terminal.screen.compare(at, 2, "\r\n") != 0) {
                    written += terminal.screen[at];
                }
            }
            std::ofstream(screen, std::ios::binary) << written;
            std::ofstream(status_file, std::ios::binary) << status << "\n";
            continue;
        }
        const std::string expected = at_terminal(read_file(screen));
        const int status = type_as_expected(terminal, lines, expected);
        EXPECT_EQ(terminal.screen, expected) << keys;
        EXPECT_EQ(std::to_string(status) + "\n", read_file(status_file)) << keys;
    }
}

}  // namespace
}  // namespace vesprandel
