// SPDX-FileCopyrightText: 2026 the Vesprandel authors
// SPDX-License-Identifier: MIT
// Preloaded into the program: the first read or write (as VESPRANDEL_EINTR
// names) fails with EINTR, as when a signal arrives before any data moves;
// every other call goes to the system as it is. The program must try again.
// The fortified C library defines read() inline for its callers, and this
// file is read() itself, not a caller.
#undef _FORTIFY_SOURCE
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

bool interrupt_first(const char* call) {
    static bool interrupted = false;
    const char* chosen = std::getenv("VESPRANDEL_EINTR");
    if (interrupted || chosen == nullptr || std::strcmp(chosen, call) != 0) {
        return false;
    }
    interrupted = true;
    errno = EINTR;
    return true;
}

}  // namespace

extern "C" ssize_t write(int stream, const void* data, size_t size) {
    if (interrupt_first("write")) {
        return -1;
    }
    return syscall(SYS_write, stream, data, size);
}

extern "C" ssize_t read(int stream, void* data, size_t size) {
    if (interrupt_first("read")) {
        return -1;
    }
    return syscall(SYS_read, stream, data, size);
}
