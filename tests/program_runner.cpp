#include "program_runner.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace vesprandel::testing {
namespace {

constexpr auto TIME_LIMIT = std::chrono::seconds(30);

void move_to(int from, int to) {
    if (from != to) {
        dup2(from, to);
        close(from);
    }
}

[[noreturn]] void start_child(const ProgramRun& run, const int input_pipe[2],
                              const int output_pipe[2], const int error_pipe[2]) {
    signal(SIGPIPE, SIG_DFL);  // the test itself ignores it; the program must not inherit that
    close(input_pipe[1]);
    close(output_pipe[0]);
    close(error_pipe[0]);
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
            move_to(open("/", O_RDONLY), 0);
            break;
    }
    switch (run.output_kind) {
        case OutputKind::PIPE:
            move_to(output_pipe[1], 1);
            break;
        case OutputKind::CLOSED:
            close(output_pipe[1]);
            close(1);
            break;
        case OutputKind::FULL_DEVICE:
            close(output_pipe[1]);
            move_to(open("/dev/full", O_WRONLY), 1);
            break;
    }
    move_to(error_pipe[1], 2);
    exec_program(run.arguments);
}

}  // namespace

void exec_program(const std::vector<std::string>& arguments) {
    std::vector<std::string> words;
    const std::string emulator = VESPRANDEL_EMULATOR;
    if (!emulator.empty()) {
        words.push_back(emulator);
    }
    words.emplace_back(VESPRANDEL_PATH);
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

ProgramResult run_program(const ProgramRun& run) {
    signal(SIGPIPE, SIG_IGN);
    int input_pipe[2];
    int output_pipe[2];
    int error_pipe[2];
    if (pipe(input_pipe) != 0 || pipe(output_pipe) != 0 || pipe(error_pipe) != 0) {
        std::abort();
    }
    const pid_t child = fork();
    if (child == 0) {
        start_child(run, input_pipe, output_pipe, error_pipe);
    }
    close(input_pipe[0]);
    close(output_pipe[1]);
    close(error_pipe[1]);
    fcntl(input_pipe[1], F_SETFL, O_NONBLOCK);

    ProgramResult result;
    int input_fd = input_pipe[1];
    std::size_t written = 0;
    if (run.input_kind != InputKind::PIPE || run.input.empty()) {
        close(input_fd);
        input_fd = -1;
    }
    int output_fd = output_pipe[0];
    int error_fd = error_pipe[0];
    const auto deadline = std::chrono::steady_clock::now() + TIME_LIMIT;

    while (output_fd >= 0 || error_fd >= 0) {
        pollfd fds[3] = {{input_fd, POLLOUT, 0}, {output_fd, POLLIN, 0}, {error_fd, POLLIN, 0}};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timed_out = true;
            kill(child, SIGKILL);
            break;
        }
        if (poll(fds, 3, static_cast<int>(left.count())) < 0 && errno != EINTR) {
            break;
        }
        if (input_fd >= 0 && (fds[0].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
            const ssize_t n = write(input_fd, run.input.data() + written, run.input.size() - written);
            if (n > 0) {
                written += static_cast<std::size_t>(n);
            }
            if ((n < 0 && errno != EAGAIN) || written == run.input.size()) {
                close(input_fd);  // done, or the program stopped reading
                input_fd = -1;
            }
        }
        for (int i = 1; i < 3; ++i) {
            if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                continue;
            }
            char buffer[65536];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                (i == 1 ? result.output : result.errors).append(buffer, static_cast<std::size_t>(n));
            } else {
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
    waitpid(child, &status, 0);
    if (WIFEXITED(status)) {
        result.exit_status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

}  // namespace vesprandel::testing
