// SPDX-FileCopyrightText: 2026 the Vesprandel authors
// SPDX-License-Identifier: MIT
// The console shell when the console window is the program's own (as
// Windows opens one for a double-click): the dialogue as ever, then it
// says the window stays open, and ends only once a line end is typed or
// the input ends, with the dialogue's exit status. Run in this process,
// over pipes, with the window's flag set as Windows would set it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "dialogue/console.hpp"
#include "dialogue_texts.hpp"
#include "program_runner.hpp"

namespace vesprandel {
namespace {

using testing::read_file;
using Clock = std::chrono::steady_clock;
constexpr auto TIME_LIMIT = std::chrono::seconds(120);  // only a hang takes this long
// How long an ended wait may still seem to go on: a program that waits
// passes whatever the machine's load; one that does not has ended by then.
constexpr auto GRACE = std::chrono::milliseconds(300);

struct Pipe {
    int read_end = -1;
    int write_end = -1;
};

Pipe make_pipe() {
    std::array<int, 2> ends{};
    EXPECT_EQ(pipe(ends.data()), 0);
    return {ends[0], ends[1]};
}

void close_end(int& end) {
    if (end >= 0) {
        close(end);
        end = -1;
    }
}

// The shell's run in a thread of its own, its streams pipes.
struct WindowRun {
    Pipe input = make_pipe();
    Pipe output = make_pipe();
    Pipe errors = make_pipe();
    std::atomic<bool> ended = false;
    int status = -1;
    std::thread thread;
    std::string shown;  // standard output, as read so far
    std::string messages;
};

void start(WindowRun& run) {
    run.thread = std::thread([&run] {
        Console console{
            .input = run.input.read_end,
            .output = run.output.write_end,
            .errors = run.errors.write_end,
            // Every stream is the window's, a console.
            .streams = {.input_is_terminal = true,
                        .output_is_terminal = true,
                        .errors_is_terminal = true},
            .window_is_its_own = true,
        };
        run.status = run_dialogue(console);
        close_end(run.output.write_end);
        close_end(run.errors.write_end);
        run.ended = true;
    });
}

void send(WindowRun& run, std::string_view text) {
    ASSERT_EQ(write(run.input.write_end, text.data(), text.size()),
              static_cast<ssize_t>(text.size()));
}

// Reads standard output until it ends with the text, or the time limit.
bool shows_at_end(WindowRun& run, std::string_view text) {
    const auto limit = Clock::now() + TIME_LIMIT;
    while (!std::string_view(run.shown).ends_with(text) && Clock::now() < limit) {
        pollfd ready{.fd = run.output.read_end, .events = POLLIN, .revents = 0};
        if (poll(&ready, 1, 100) > 0) {
            std::array<char, 4096> chunk{};
            const ssize_t count = read(run.output.read_end, chunk.data(), chunk.size());
            if (count <= 0) {
                return false;
            }
            run.shown.append(chunk.data(), static_cast<std::size_t>(count));
        }
    }
    return std::string_view(run.shown).ends_with(text);
}

// Once it has ended: what is left of both streams, and its status.
void finish(WindowRun& run) {
    close_end(run.input.write_end);
    run.thread.join();
    for (auto [from, into] : {std::pair{run.output.read_end, &run.shown},
                              std::pair{run.errors.read_end, &run.messages}}) {
        std::array<char, 4096> chunk{};
        ssize_t count = 0;
        while ((count = read(from, chunk.data(), chunk.size())) > 0) {
            into->append(chunk.data(), static_cast<std::size_t>(count));
        }
    }
    close_end(run.input.read_end);
    close_end(run.output.read_end);
    close_end(run.errors.read_end);
}

// Whether it ends within the time limit. A run that does not cannot be
// joined, so that the test process ends here, saying why.
bool ends_within_limit(const WindowRun& run) {
    const auto limit = Clock::now() + TIME_LIMIT;
    while (!run.ended && Clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!run.ended) {
        std::fprintf(stderr, "the window's wait did not end in %lld s\n",
                     static_cast<long long>(TIME_LIMIT.count()));
        std::fflush(nullptr);
        std::_Exit(EXIT_FAILURE);
    }
    return true;
}

bool still_waiting(const WindowRun& run) {
    std::this_thread::sleep_for(GRACE);
    return !run.ended;
}

// Each case's answers, typed at once, then Enter, and what the window
// shows and the run's status, pinned as transcripts. With VESPRANDEL_BLESS set, it
// writes what it sees as the expected files instead.
TEST(OwnWindow, Transcripts) {
    const std::filesystem::path folder = VESPRANDEL_OWN_WINDOW_TRANSCRIPTS;
    const bool bless = std::getenv("VESPRANDEL_BLESS") != nullptr;
    int cases = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".in") {
            continue;
        }
        ++cases;
        std::filesystem::path name = entry.path();
        const auto expected = [&name](const char* extension) {
            return std::filesystem::path(name).replace_extension(extension);
        };
        WindowRun run;
        start(run);
        send(run, read_file(entry.path()));
        ASSERT_TRUE(shows_at_end(run, WINDOW_KEPT_OPEN)) << name << ": " << run.shown;
        EXPECT_TRUE(still_waiting(run)) << name << ": ended before a line end was typed";
        send(run, "\n");
        finish(run);
        if (bless) {
            std::ofstream(expected(".out"), std::ios::binary) << run.shown;
            std::ofstream(expected(".err"), std::ios::binary) << run.messages;
            std::ofstream(expected(".status"), std::ios::binary) << run.status << "\n";
            continue;
        }
        EXPECT_EQ(run.shown, read_file(expected(".out"))) << name;
        EXPECT_EQ(run.messages, read_file(expected(".err"))) << name;
        EXPECT_EQ(std::to_string(run.status) + "\n", read_file(expected(".status"))) << name;
    }
    EXPECT_GT(cases, 0) << "no transcript in " << folder;
}

// What ends the wait: a line end, however it comes, or the input's end;
// text typed before it does not, nor is a line typed then an answer.
TEST(OwnWindow, EndsAtALineEndOrTheInputsEnd) {
    struct Case {
        const char* what;
        std::string answers;
        bool answers_end_input;  // else it waits for what is typed next
        std::string typed;       // with no line end, after which it still waits
        std::string ending;      // sent after it, then the input is closed
        int status;
    };
    const Case cases[] = {
        {"Enter", "10\n3\n", false, "", "\n", EXIT_REPORT_PRINTED},
        {"text, then Enter", "10\n3\n", false, "abc", "\n", EXIT_REPORT_PRINTED},
        {"a line of text", "10\n3\n", false, "", "12\n", EXIT_REPORT_PRINTED},
        {"text, then the input's end", "10\n3\n", false, "abc", "", EXIT_REPORT_PRINTED},
        {"the input ended before the first answer", "", true, "", "", EXIT_NO_REPORT},
    };
    for (const Case& c : cases) {
        WindowRun run;
        start(run);
        send(run, c.answers);
        if (c.answers_end_input) {
            close_end(run.input.write_end);
        }
        ASSERT_TRUE(shows_at_end(run, WINDOW_KEPT_OPEN)) << c.what << ": " << run.shown;
        if (!c.answers_end_input) {
            EXPECT_TRUE(still_waiting(run)) << c.what << ": ended before anything was typed";
            send(run, c.typed);
            EXPECT_TRUE(still_waiting(run)) << c.what << ": ended at text with no line end";
            send(run, c.ending);
        }
        finish(run);
        EXPECT_EQ(run.status, c.status) << c.what;
        EXPECT_TRUE(std::string_view(run.shown).ends_with(WINDOW_KEPT_OPEN))
            << c.what << ": " << run.shown;
    }
}

// A console whose reads fail for good (here its input open for writing
// alone): the reason is shown, and the line after it, and the wait ends at
// the failure rather than trying again.
TEST(OwnWindow, EndsWhenTheInputFailsForGood) {
    WindowRun run;
    close_end(run.input.read_end);
    run.input.read_end = open("/dev/null", O_WRONLY);
    ASSERT_GE(run.input.read_end, 0);
    start(run);
    ASSERT_TRUE(shows_at_end(run, WINDOW_KEPT_OPEN)) << run.shown;
    ASSERT_TRUE(ends_within_limit(run));
    finish(run);
    EXPECT_EQ(run.status, EXIT_NO_REPORT);
    EXPECT_NE(run.messages.find(testing::cannot_read(APARTMENTS_PROMPT, std::strerror(EBADF))),
              std::string::npos)
        << run.messages;
}

}  // namespace
}  // namespace vesprandel
