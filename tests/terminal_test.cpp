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

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "program_runner.hpp"

namespace vesprandel {
namespace {

constexpr auto TIME_LIMIT = std::chrono::seconds(20);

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

const char* const REPORT_AT_LINE_START =
    "How many apartments:10\r\n"
    "Average people per apartment:3\r\n"
    "Requirements for a 100 degree rise demand system \r\n"
    " Maximum Daily Demand (Gal per day)=1200.000000\r\n";

TEST(Terminal, AnswersTypedWithEnterPutTheHeadingOnItsOwnLine) {
    Terminal terminal = start_in_terminal();
    ASSERT_TRUE(wait_for(terminal, "How many apartments:"));
    type(terminal, "10\n");
    ASSERT_TRUE(wait_for(terminal, "Average people per apartment:"));
    type(terminal, "3\n");
    EXPECT_EQ(finish(terminal), 0);
    EXPECT_NE(terminal.screen.find(REPORT_AT_LINE_START), std::string::npos) << terminal.screen;
    EXPECT_NE(terminal.screen.find("(Cubis feet Gas)=190.399994\r\n"), std::string::npos);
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
    const std::string message =
        "vesprandel: the answer to \"How many apartments:\" is not a number; please type it "
        "again\r\n";
    for (const TypoCase& c : TYPO_CASES) {
        Terminal terminal = start_in_terminal();
        ASSERT_TRUE(wait_for(terminal, "How many apartments:"));
        type(terminal, c.line + "\n");
        ASSERT_TRUE(wait_for(terminal, "please type it again\r\nHow many apartments:")) << c.name;
        type(terminal, "10\n");
        ASSERT_TRUE(wait_for(terminal, "Average people per apartment:")) << c.name;
        type(terminal, "3\n");
        EXPECT_EQ(finish(terminal), 0) << c.name;
        EXPECT_NE(terminal.screen.find("How many apartments:" + c.line + "\r\n" + message +
                                       "How many apartments:10\r\n"),
                  std::string::npos)
            << c.name << ": " << terminal.screen;
        EXPECT_EQ(count(terminal.screen, "please type it again"), 1U) << c.name;
        EXPECT_NE(terminal.screen.find("(Gal per day)=1200.000000\r\n"), std::string::npos)
            << c.name;
    }
}

TEST(Terminal, ControlDStopsWithAMessageOnAFreshLine) {
    Terminal terminal = start_in_terminal();
    ASSERT_TRUE(wait_for(terminal, "How many apartments:"));
    type(terminal, "\x04");
    EXPECT_EQ(finish(terminal), 1);
    EXPECT_NE(terminal.screen.find("How many apartments:\r\n"
                                   "vesprandel: input ended before the answer to \"How many "
                                   "apartments:\"\r\n"),
              std::string::npos)
        << terminal.screen;
    EXPECT_EQ(terminal.screen.find("Requirements"), std::string::npos);
}

TEST(Terminal, ControlDAfterAnsweringTheFirstQuestion) {
    Terminal terminal = start_in_terminal();
    ASSERT_TRUE(wait_for(terminal, "How many apartments:"));
    type(terminal, "10\n");
    ASSERT_TRUE(wait_for(terminal, "Average people per apartment:"));
    type(terminal, "\x04");
    EXPECT_EQ(finish(terminal), 1);
    EXPECT_NE(terminal.screen.find("Average people per apartment:\r\nvesprandel: input ended"),
              std::string::npos)
        << terminal.screen;
}

TEST(Terminal, TwoAnswersOnOneLineDoNotWaitAgain) {
    Terminal terminal = start_in_terminal();
    ASSERT_TRUE(wait_for(terminal, "How many apartments:"));
    type(terminal, "10 3\n");
    EXPECT_EQ(finish(terminal), 0);
    // The heading follows the second prompt at once, on its line.
    EXPECT_NE(terminal.screen.find("How many apartments:10 3\r\n"
                                   "Average people per apartment:Requirements for a 100 degree "
                                   "rise demand system \r\n"),
              std::string::npos)
        << terminal.screen;
}

struct LeftOverCase {
    const char* line;     // typed at the first question, with Enter
    const char* message;  // about the second answer, or both
    bool asked_again;     // else the program stops with status 1
};

// Text left over from the first line was echoed before the second prompt
// was printed: the message about it must start on a line of its own.
const LeftOverCase LEFT_OVER_CASES[] = {
    {"10abc", "the answer to \"Average people per apartment:\" is not a number", true},
    {"10 abc", "the answer to \"Average people per apartment:\" is not a number", true},
    {"10 1e39",
     "the answer to \"Average people per apartment:\" is beyond single precision (in magnitude "
     "it rounds above the largest float, 340282346638528859811704183484516925440)",
     true},
    {"1e20 1e20",
     "these answers give figures beyond single precision (in magnitude above the largest float, "
     "340282346638528859811704183484516925440); no report",
     false},
};

TEST(Terminal, AMessageAboutTextLeftOnTheFirstLineStartsOnALineOfItsOwn) {
    for (const LeftOverCase& c : LEFT_OVER_CASES) {
        Terminal terminal = start_in_terminal();
        ASSERT_TRUE(wait_for(terminal, "How many apartments:"));
        type(terminal, std::string(c.line) + "\n");
        const std::string expected =
            std::string("How many apartments:") + c.line +
            "\r\nAverage people per apartment:\r\nvesprandel: " + c.message +
            (c.asked_again ? "; please type it again" : "") + "\r\n";
        ASSERT_TRUE(wait_for(terminal, expected)) << c.line;
        if (c.asked_again) {
            ASSERT_TRUE(wait_for(terminal, expected + "Average people per apartment:")) << c.line;
            type(terminal, "3\n");
        }
        EXPECT_EQ(finish(terminal), c.asked_again ? 0 : 1) << c.line;
    }
}

// Ctrl-D hands over what is typed without a line end: a typo in it is
// reported at once, and only it is discarded.
TEST(Terminal, ATypoEndedByControlDIsReportedAtOnce) {
    Terminal terminal = start_in_terminal();
    ASSERT_TRUE(wait_for(terminal, "How many apartments:"));
    type(terminal, "abc\x04");
    ASSERT_TRUE(wait_for(terminal,
                         "How many apartments:abc\r\n"
                         "vesprandel: the answer to \"How many apartments:\" is not a number; "
                         "please type it again\r\n"
                         "How many apartments:"));
    type(terminal, "10\n");
    ASSERT_TRUE(wait_for(terminal, "Average people per apartment:"));
    type(terminal, "3\n");
    EXPECT_EQ(finish(terminal), 0);
    EXPECT_NE(terminal.screen.find("(Gal per day)=1200.000000\r\n"), std::string::npos)
        << terminal.screen;
}

// Input and messages at the terminal, the output in a file: the message
// about what Ctrl-D handed over starts on a line of its own after its echo,
// though nothing on standard output could tell.
TEST(Terminal, WithTheOutputInAFileMessagesStillStartOnALineOfTheirOwn) {
    const std::string file = temporary_file("output");
    Terminal terminal = start_in_terminal(file.c_str());
    type(terminal, "abc\x04");
    ASSERT_TRUE(wait_for(terminal, "please type it again\r\n"));
    type(terminal, "\x04");
    EXPECT_EQ(finish(terminal), 1);
    EXPECT_EQ(terminal.screen,
              "abc\r\n"
              "vesprandel: the answer to \"How many apartments:\" is not a number; please type "
              "it again\r\n"
              "vesprandel: input ended before the answer to \"How many apartments:\"\r\n");
    std::ostringstream output;
    output << std::ifstream(file, std::ios::binary).rdbuf();
    std::remove(file.c_str());
    const std::string shown = output.str();
    // The banner, and the question twice, each time without a line end.
    EXPECT_EQ(shown.find("How many apartments:How many apartments:"),
              shown.size() - 2 * std::string_view("How many apartments:").size())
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
    const std::string_view expected =
        "all conditions.\r\n\r\nHow many apartments:\r\n"
        "vesprandel: the answer to \"How many apartments:\" is not a number\r\n";
    ASSERT_GE(terminal.screen.size(), expected.size()) << terminal.screen;
    EXPECT_EQ(terminal.screen.substr(terminal.screen.size() - expected.size()), expected)
        << terminal.screen;
}

}  // namespace
}  // namespace vesprandel
