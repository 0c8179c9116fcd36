// The whole dialogue on arbitrary input, in process, with memory streams:
// it ends, and it prints either the full report with status 0 or no heading
// with status 1 and a message.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "dialogue/dialogue.hpp"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

std::size_t count(std::string_view text, std::string_view part) {
    std::size_t found = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos;
         at = text.find(part, at + 1)) {
        ++found;
    }
    return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte says whether the input is a terminal (typos asked
    // again); the rest is the input. fmemopen wants a buffer of one byte or
    // more, so an empty input is read from a one-byte buffer of size zero.
    const bool terminal = size > 0 && (data[0] & 1U) != 0;
    static char empty[1];
    char* input_bytes =
        size > 1 ? reinterpret_cast<char*>(const_cast<std::uint8_t*>(data + 1)) : empty;
    const std::size_t input_size = size > 1 ? size - 1 : 0;
    std::FILE* input =
        input_size > 0 ? fmemopen(input_bytes, input_size, "r") : std::fopen("/dev/null", "r");
    char* output_text = nullptr;
    std::size_t output_size = 0;
    char* error_text = nullptr;
    std::size_t error_size = 0;
    std::FILE* output = open_memstream(&output_text, &output_size);
    std::FILE* errors = open_memstream(&error_text, &error_size);
    if (input == nullptr || output == nullptr || errors == nullptr) {
        fail("cannot open memory streams");
    }

    vesprandel::Console console{input, output, errors, terminal, terminal, terminal, true};
    const int status = vesprandel::run_dialogue(console);
    std::fclose(input);
    std::fclose(output);
    std::fclose(errors);
    const std::string_view out(output_text, output_size);
    const std::string_view err(error_text, error_size);

    const std::size_t headings = count(out, vesprandel::REPORT_HEADING);
    if (status == 0) {
        // At a terminal a typo is reported and asked again, so a message
        // may come before a good report; from a pipe it may not.
        if (headings != 1 || (!terminal && !err.empty()) || count(out, "=") != 7 ||
            out.find(vesprandel::REPORT_LABELS[6]) == std::string_view::npos ||
            out.back() != '\n') {
            fail("status 0 without exactly one full report, or with a message from a pipe");
        }
    } else if (status == 1) {
        if (headings != 0 || err.empty()) {
            fail("status 1 with a heading, or without a message");
        }
    } else {
        fail("an exit status other than 0 and 1");
    }
    std::free(output_text);
    std::free(error_text);
    return 0;
}
