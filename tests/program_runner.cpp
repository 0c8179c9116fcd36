// SPDX-FileCopyrightText: 2026 the Vesprandel authors
// SPDX-License-Identifier: MIT
#include "program_runner.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

namespace vesprandel::testing {
namespace {

// Runs a program as a child process on the standard streams a test chose, feeds its input, and
// collects its output, errors and way of ending. run_program makes the pipes, file or terminals
// and forks. The child goes through start_child into exec_program and never returns, while the
// parent polls until both output streams have ended or the time limit passes, then reaps the
// child. InputWriter keeps the place in the input between polls and reads the output collected so
// far to decide when an exchange may go on. Each side must close the pipe ends it does not use, or
// the end of a stream would never be seen.
void move_to(int from, int to) {
    if (from != to) {
        dup2(from, to);
        close(from);
    }
}

// Where the program's output and errors go besides pipes.
struct OtherEnds {
    int output_file = -1;
    int output_terminal = -1;  // the terminals' program sides
    int error_terminal = -1;
};

[[noreturn]] void start_child(const ProgramRun& run, const int input_pipe[2],
                              const int output_pipe[2], const int error_pipe[2],
                              const OtherEnds& ends) {
    // The test itself ignores these; the program must not inherit that, but
    // handle them itself.
    signal(SIGPIPE, SIG_DFL);
    signal(SIGXFSZ, SIG_DFL);
    // While the program held a writing end of its own input, it would never see that input end.
    // Likewise, a reading end of its own output would keep a write from failing after the real
    // reader had gone.
    close(input_pipe[1]);
    close(output_pipe[0]);
    close(error_pipe[0]);
    if (run.file_size_limit > 0) {
        const auto size = static_cast<rlim_t>(run.file_size_limit);
        const rlimit limit{size, size};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    switch (run.input_kind) {
        case InputKind::PIPE:
            move_to(input_pipe[0], 0);
            break;
        case InputKind::CLOSED:
            close(input_pipe[0]);
            close(0);
            break;
        case InputKind::DIRECTORY:
            close(input_pipe[0]);
            // Opening a directory for reading succeeds; it is the program's first read that fails,
            // with EISDIR.
            move_to(open("/", O_RDONLY), 0);
            break;
    }
    switch (run.output_kind) {
        case OutputKind::PIPE:
        // The same to the child: for CLOSED_BY_READER it is run_program that closes the reading
        // end.
        case OutputKind::CLOSED_BY_READER:
            move_to(output_pipe[1], 1);
            break;
        case OutputKind::CLOSED:
            close(output_pipe[1]);
            close(1);
            break;
        case OutputKind::FULL_DEVICE:
            close(output_pipe[1]);
            // If standard input was closed above, this open gets number 0, the lowest free one.
            // move_to then copies it to 1 and closes 0 again, so the input stays closed.
            move_to(open("/dev/full", O_WRONLY), 1);
            break;
        case OutputKind::FILE:
            close(output_pipe[1]);
            move_to(ends.output_file, 1);
            break;
        case OutputKind::TERMINAL:
            close(output_pipe[1]);
            move_to(ends.output_terminal, 1);
            break;
    }
    if (run.error_kind == ErrorKind::TERMINAL) {
        close(error_pipe[1]);
        move_to(ends.error_terminal, 2);
    } else {
        move_to(error_pipe[1], 2);
    }
    if (run.input_kind == InputKind::CLOSED || run.output_kind == OutputKind::CLOSED) {
        // A library preloaded into every process (faketime's, as a
        // reproducibility checker runs the build) opens a file as it starts,
        // which takes the closed stream's number: the stream would not be
        // closed. The program reads no clock, so it loses nothing by it.
        unsetenv("LD_PRELOAD");
    }
    exec_program(run.arguments);
}

// Hands out the input in pieces of at most a megabyte, generating the
// repeated part as it goes, so that gigabytes cost no memory here.
struct InputWriter {
    const ProgramRun& run;
    int part = 0;              // 0 input, 1 repeated, 2 final, 3 done
    std::uint64_t offset = 0;  // within the current part
    std::string block;         // a megabyte of the repeated input
    // With exchanges: the step whose text is being sent, and where the
    // output is searched for the next step's cue.
    std::size_t exchange = 0;
    std::size_t searched = 0;
    std::string sending;

    // Starts the next exchange once the output shows its cue.
    void follow(const std::string& output) {
        // A step begins only when the text before it has been written whole, since its text
        // replaces `sending`. Before the first step both offset and size are 0, so nothing holds
        // it back.
        if (run.exchanges.empty() || offset < sending.size() || exchange == run.exchanges.size()) {
            return;
        }
        const std::string& cue = run.exchanges[exchange].wait_for;
        const std::size_t at = output.find(cue, searched);
        if (at != std::string::npos) {
            // The next search starts after this cue, so two steps with the same cue need it to
            // appear twice.
            searched = at + cue.size();
            sending = run.exchanges[exchange++].then_send;
            offset = 0;
        }
    }

    // Whether there is something to write now.
    bool ready() const { return run.exchanges.empty() || offset < sending.size(); }

    std::uint64_t part_size() const {
        switch (part) {
            case 0:
                return run.input.size();
            case 1:
                // An empty text counts as no bytes whatever repeated_bytes says; next() would
                // otherwise fill its block forever and divide by a period of 0.
                return run.repeated_input.empty() ? 0 : run.repeated_bytes;
            case 2:
                return run.final_input.size();
            default:
                return 0;
        }
    }

    void skip_empty_parts() {
        if (!run.exchanges.empty()) {
            return;
        }
        // Passes several empty parts in one call: with only "10\n3\n" as input, offset 5 ends part
        // 0, and parts 1 and 2 have size 0, so part becomes 3. The bound matters because part 3
        // has size 0 too.
        while (part < 3 && offset == part_size()) {
            ++part;
            offset = 0;
        }
    }

    bool done() {
        if (!run.exchanges.empty()) {
            return exchange == run.exchanges.size() && offset == sending.size();
        }
        skip_empty_parts();
        return part == 3;
    }

    // Gives a view of the bytes to send without moving on, as a write may take only some of them;
    // advance() then counts those taken. Call it only while done() is false, and use the view
    // before the next follow().
    std::string_view next() {
        skip_empty_parts();
        if (!run.exchanges.empty()) {
            return std::string_view(sending).substr(static_cast<std::size_t>(offset));
        }
        constexpr std::uint64_t PIECE = 1 << 20;
        const std::uint64_t left = part_size() - offset;
        const auto size = static_cast<std::size_t>(std::min(left, PIECE));
        if (part == 0) {
            return std::string_view(run.input).substr(static_cast<std::size_t>(offset), size);
        }
        if (part == 2) {
            return std::string_view(run.final_input).substr(static_cast<std::size_t>(offset), size);
        }
        const std::size_t period = run.repeated_input.size();
        // The extra period lets a whole piece start anywhere within the text. With "abc" and
        // offset 1048576, the piece starts at 1048576 % 3 = 1, the "b", and still finds its
        // 1048576 bytes in the block.
        if (block.size() < PIECE + period) {
            while (block.size() < PIECE + period) {
                block += run.repeated_input;
            }
        }
        return std::string_view(block).substr(static_cast<std::size_t>(offset % period), size);
    }

    void advance(std::size_t count) { offset += count; }
};

// What the test itself could not set up, said before it stops: a builder's
// chroot without /dev/pts, say, has no pseudo-terminal to give.
[[noreturn]] void cannot_set_up(const char* what) {
    std::fprintf(stderr, "program_runner: %s: %s\n", what, std::strerror(errno));
    std::abort();
}

}  // namespace

void exec_program(const std::vector<std::string>& arguments) {
    // A wrapper from the environment, such as valgrind with its options,
    // words separated by spaces; then the target's emulator, if any.
    std::vector<std::string> words;
    if (const char* wrapper = std::getenv("VESPRANDEL_TEST_WRAPPER")) {
        std::string word;
        // The terminating null is handled as a separator too, so that the last word is kept. Runs
        // of spaces give no empty words.
        for (const char* c = wrapper;; ++c) {
            if (*c == ' ' || *c == '\0') {
                if (!word.empty()) {
                    words.push_back(word);
                }
                word.clear();
                if (*c == '\0') {
                    break;
                }
            } else {
                word += *c;
            }
        }
    }
    const std::string emulator = VESPRANDEL_EMULATOR;
    if (!emulator.empty()) {
        words.push_back(emulator);
    }
    const char* program = std::getenv("VESPRANDEL_TEST_PROGRAM");
    words.emplace_back(program != nullptr ? program : VESPRANDEL_PATH);
    words.insert(words.end(), arguments.begin(), arguments.end());
    // The pointers are taken only once `words` is complete, as a later insertion could move the
    // strings.
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only when execvp fails. _exit leaves alone the exit handlers and buffered output
    // that this process copied from the test.
    _exit(127);
}

ProgramResult run_program(const ProgramRun& run) {
    // Writing to a program that has stopped reading must fail with EPIPE here, not end the test.
    // The setting stays for the whole test process.
    signal(SIGPIPE, SIG_IGN);
    int input_pipe[2];
    int output_pipe[2];
    int error_pipe[2];
    if (pipe(input_pipe) != 0 || pipe(output_pipe) != 0 || pipe(error_pipe) != 0) {
        cannot_set_up("pipe");
    }
    OtherEnds ends;
    int output_master = -1;
    int error_master = -1;
    if (run.output_kind == OutputKind::FILE) {
        char path[] = "/tmp/vesprandel-output-XXXXXX";
        ends.output_file = mkstemp(path);
        if (ends.output_file < 0) {
            cannot_set_up("mkstemp");
        }
        // The file has no name from here on and lasts as long as a descriptor to it is open, so
        // nothing is left behind however the test ends.
        unlink(path);
    }
    if (run.output_kind == OutputKind::TERMINAL &&
        openpty(&output_master, &ends.output_terminal, nullptr, nullptr, nullptr) != 0) {
        cannot_set_up("openpty");
    }
    if (run.error_kind == ErrorKind::TERMINAL &&
        openpty(&error_master, &ends.error_terminal, nullptr, nullptr, nullptr) != 0) {
        cannot_set_up("openpty");
    }
    const pid_t child = fork();
    if (child < 0) {
        cannot_set_up("fork");  // and never kill(-1) below: that is every process
    }
    if (child == 0) {
        start_child(run, input_pipe, output_pipe, error_pipe, ends);
    }
    // Reading reports the end of a pipe only when no writing end is left, so the parent's copies
    // must go before the loop.
    close(input_pipe[0]);
    close(output_pipe[1]);
    close(error_pipe[1]);
    for (const int end : {ends.output_terminal, ends.error_terminal}) {
        if (end >= 0) {
            close(end);
        }
    }
    // POLLOUT promises some room, not a megabyte. A blocking write could wait for a program that
    // is itself waiting for its output to be read.
    fcntl(input_pipe[1], F_SETFL, O_NONBLOCK);

    ProgramResult result;
    int input_fd = input_pipe[1];
    InputWriter writer{run, 0, 0, {}, 0, 0, {}};
    if (run.input_kind != InputKind::PIPE || writer.done()) {
        close(input_fd);
        input_fd = -1;
    }
    int output_fd = output_pipe[0];
    // Closing the reading end is what makes CLOSED_BY_READER. A FILE is read after the program has
    // ended, so it has nothing to poll either.
    if (run.output_kind != OutputKind::PIPE) {
        close(output_fd);
        output_fd = run.output_kind == OutputKind::TERMINAL ? output_master : -1;
    }
    int error_fd = error_pipe[0];
    if (run.error_kind == ErrorKind::TERMINAL) {
        close(error_fd);
        error_fd = error_master;
    }
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(run.time_limit_seconds));

    while (output_fd >= 0 || error_fd >= 0) {
        writer.follow(result.output);
        // poll skips negative descriptors and leaves their revents 0, so a finished stream keeps
        // its slot. The input is also left out while a cue is awaited, as a pipe with room would
        // make poll return at once, over and over.
        pollfd fds[3] = {{writer.ready() ? input_fd : -1, POLLOUT, 0},
                         {output_fd, POLLIN, 0},
                         {error_fd, POLLIN, 0}};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Must come before poll, which takes a negative timeout as no limit at all.
        if (left.count() <= 0) {
            result.timed_out = true;
            kill(child, SIGKILL);
            break;
        }
        if (poll(fds, 3, static_cast<int>(left.count())) < 0 && errno != EINTR) {
            break;
        }
        if (input_fd >= 0 && (fds[0].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
            const std::string_view next = writer.next();
            const ssize_t n = next.empty() ? 0 : write(input_fd, next.data(), next.size());
            if (n > 0) {
                writer.advance(static_cast<std::size_t>(n));
            }
            // EAGAIN only means the pipe is full for now, so the same bytes are offered again in a
            // later round.
            if ((n < 0 && errno != EAGAIN) || writer.done()) {
                close(input_fd);  // done, or the program stopped reading
                input_fd = -1;
            }
        }
        for (int i = 1; i < 3; ++i) {
            // POLLHUP can come while data is still unread, so a stream is closed only when read
            // gives nothing more.
            if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                continue;
            }
            char buffer[65536];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                (i == 1 ? result.output : result.errors)
                    .append(buffer, static_cast<std::size_t>(n));
            } else {  // the end of a pipe, or EIO from a terminal nobody holds
                close(fds[i].fd);
                (i == 1 ? output_fd : error_fd) = -1;
            }
        }
    }
    for (const int fd : {input_fd, output_fd, error_fd}) {
        if (fd >= 0) {
            close(fd);
        }
    }
    int status = 0;
    rusage usage{};
    // wait4 gives the usage of this child alone; RUSAGE_CHILDREN would give the largest of all
    // children reaped so far.
    wait4(child, &status, 0, &usage);
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.peak_memory_kib = usage.ru_maxrss;
    if (ends.output_file >= 0) {
        // The child's descriptor shared its file position with this one: after the program wrote
        // 600 bytes it stands at 600, and reading from there would find nothing.
        lseek(ends.output_file, 0, SEEK_SET);
        char buffer[4096];
        for (ssize_t n = 0; (n = read(ends.output_file, buffer, sizeof buffer)) > 0;) {
            result.output.append(buffer, static_cast<std::size_t>(n));
        }
        close(ends.output_file);
    }
    // After a kill at the time limit, signal is normally SIGKILL and exit_status stays -1.
    if (WIFEXITED(status)) {
        result.exit_status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string read_file(const std::filesystem::path& path) {
    std::ostringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
}

}  // namespace vesprandel::testing
