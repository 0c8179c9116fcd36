// SPDX-FileCopyrightText: 2026 the Vesprandel authors
// SPDX-License-Identifier: MIT
// The built program as a user runs it: answers piped in, the screen and the
// exit status read back.
#include <gtest/gtest.h>

#include <string>

#include "dialogue_texts.hpp"
#include "program_runner.hpp"

namespace vesprandel {
namespace {

using testing::about_answer;
using testing::banner;
using testing::cannot_read;
using testing::cannot_write;
using testing::ErrorKind;
using testing::Exchange;
using testing::input_ended;
using testing::InputKind;
using testing::message;
using testing::OutputKind;
using testing::ProgramResult;
using testing::ProgramRun;
using testing::report;
using testing::run_program;

const std::string BANNER = banner();
const std::string FIRST_PROMPT = APARTMENTS_PROMPT;
const std::string SECOND_PROMPT = PEOPLE_PROMPT;
const std::string BOTH_PROMPTS = BANNER + FIRST_PROMPT + SECOND_PROMPT;

ProgramRun piped(std::string input) {
    ProgramRun run;
    run.input = std::move(input);
    return run;
}

const std::string TEN_AND_THREE =
    BOTH_PROMPTS + report({"1200.000000", "168.000000", "168.000000", "199920.000000", "240.000000",
                           "1.428000", "190.399994"});

TEST(Program, TenAndThreeFromAPipeByteForByte) {
    const ProgramResult result = run_program(piped("10\n3\n"));
    EXPECT_EQ(result.output, TEN_AND_THREE);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.exit_status, 0);  // not the length of the last line
}

struct ReportCase {
    const char* name;
    std::string input;
    std::string expected_output;
};

const ReportCase REPORT_CASES[] = {
    {"two answers on one line", "10 3\n", TEN_AND_THREE},
    {"blank lines before each answer", "\n\n  \n10\n\n\t\n3\n", TEN_AND_THREE},
    {"lines ending in CR LF", "10\r\n3\r\n", TEN_AND_THREE},
    {"no line end at all", "10 3", TEN_AND_THREE},
    {"what follows the second answer is never read", "10 3abc", TEN_AND_THREE},
    // A digit typed counts, whatever its value: the input's end then ends
    // the answer 0, not an answer never begun.
    {"a last answer of 0 with no line end", "10\n0",
     BOTH_PROMPTS + report({"0.000000", "0.000000", "0.000000", "0.000000", "0.000000", "0.000000",
                            "0.000000"})},
    {"one number split by a second point", "1.5.5\n",
     BOTH_PROMPTS + report({"30.000000", "4.200000", "4.200000", "4998.000000", "6.000000",
                            "0.035700", "4.760000"})},
    {"seven and 2.2", "7\n2.2\n",
     BOTH_PROMPTS + report({"616.000000", "86.239998", "86.239998", "102625.593750", "123.199997",
                            "0.733040", "97.738663"})},
    {"exponent and a leading point", "2.5e1\n.5\n",
     BOTH_PROMPTS + report({"500.000000", "70.000000", "70.000000", "83300.000000", "100.000000",
                            "0.595000", "79.333336"})},
    {"a negative answer", "-1\n1\n",
     BOTH_PROMPTS + report({"-40.000000", "-5.600000", "-5.600000", "-6664.000000", "-8.000000",
                            "-0.047600", "-6.346667"})},
    {"negative zero figures", "0\n-3\n",
     BOTH_PROMPTS + report({"0.000000", "0.000000", "0.000000", "0.000000", "0.000000", "0.000000",
                            "0.000000"})},
    // The heater input is 47 characters, the longest a figure can be: a
    // sign, 39 digits, a point and six decimals.
    {"the longest negative figure", "-1e34\n2\n",
     BOTH_PROMPTS + report({"-799999953506620500000000000000000000.000000",
                            "-111999990717941200000000000000000000.000000",
                            "-111999990717941200000000000000000000.000000",
                            "-133279993094021500000000000000000000000.000000",
                            "-159999986739916000000000000000000000.000000",
                            "-951999952669971000000000000000000.000000",
                            "-126933330736482900000000000000000000.000000"})},
    {"sixteen significant digits", "1e10\n1e10\n",
     BOTH_PROMPTS + report({"4000000080163509000000.000000", "560000025296640100000.000000",
                            "560000025296640100000.000000", "666400014762615500000000.000000",
                            "800000016032701900000.000000", "4760000241409720000.000000",
                            "634666681262443300000.000000"})},
};

TEST(Program, PrintsTheReport) {
    for (const ReportCase& c : REPORT_CASES) {
        const ProgramResult result = run_program(piped(c.input));
        EXPECT_EQ(result.output, c.expected_output) << c.name;
        EXPECT_EQ(result.errors, "") << c.name;
        EXPECT_EQ(result.exit_status, 0) << c.name;
    }
}

TEST(Program, IgnoresItsArguments) {
    ProgramRun run = piped("10\n3\n");
    run.arguments = {"--help", "-v", "5"};
    const ProgramResult result = run_program(run);
    EXPECT_EQ(result.output, TEN_AND_THREE);
    EXPECT_EQ(result.exit_status, 0);
}

struct FaultCase {
    const char* name;
    ProgramRun run;
    std::string expected_output;
    std::string expected_error;
};

ProgramRun with_streams(std::string input, InputKind input_kind, OutputKind output_kind) {
    ProgramRun run = piped(std::move(input));
    run.input_kind = input_kind;
    run.output_kind = output_kind;
    return run;
}

// The message for an answer that is not a number, to each question.
const std::string FIRST_NOT_A_NUMBER = message({about_answer(FIRST_PROMPT, IS_NOT_A_NUMBER)});
const std::string SECOND_NOT_A_NUMBER = message({about_answer(SECOND_PROMPT, IS_NOT_A_NUMBER)});
const std::string FIGURES_TOO_LARGE = message({FIGURES_BEYOND_SINGLE_PRECISION});

const FaultCase FAULT_CASES[] = {
    {"first answer not a number", piped("abc\n3\n"), BANNER + FIRST_PROMPT, FIRST_NOT_A_NUMBER},
    {"second answer not a number", piped("10\nx3\n"), BOTH_PROMPTS, SECOND_NOT_A_NUMBER},
    {"a sign alone", piped("-\n"), BANNER + FIRST_PROMPT, FIRST_NOT_A_NUMBER},
    // Something was typed, so the answer was begun: the end of the input
    // ends it, and it is not a number.
    {"a minus alone, then the end", piped("-"), BANNER + FIRST_PROMPT, FIRST_NOT_A_NUMBER},
    {"a plus alone, then the end", piped("+"), BANNER + FIRST_PROMPT, FIRST_NOT_A_NUMBER},
    {"a point alone, then the end", piped("10\n."), BOTH_PROMPTS, SECOND_NOT_A_NUMBER},
    {"a sign and a point, then the end", piped("-."), BANNER + FIRST_PROMPT, FIRST_NOT_A_NUMBER},
    {"a sign, white space, a number", piped("- 5\n3\n"), BANNER + FIRST_PROMPT, FIRST_NOT_A_NUMBER},
    {"no input at all", piped(""), BANNER + FIRST_PROMPT, message({input_ended(FIRST_PROMPT)})},
    {"only blank lines", piped("\n\n\n"), BANNER + FIRST_PROMPT,
     message({input_ended(FIRST_PROMPT)})},
    {"input ends after the first answer", piped("10\n"), BOTH_PROMPTS,
     message({input_ended(SECOND_PROMPT)})},
    {"answer beyond single precision", piped("1e39\n3\n"), BANNER + FIRST_PROMPT,
     message({about_answer(FIRST_PROMPT, IS_BEYOND_SINGLE_PRECISION)})},
    {"negative answer beyond single precision", piped("-1e39\n3\n"), BANNER + FIRST_PROMPT,
     message({about_answer(FIRST_PROMPT, IS_BEYOND_SINGLE_PRECISION)})},
    {"huge exponent", piped("10\n1e400\n"), BOTH_PROMPTS,
     message({about_answer(SECOND_PROMPT, IS_BEYOND_SINGLE_PRECISION)})},
    {"figures beyond single precision", piped("1e20\n1e20\n"), BOTH_PROMPTS, FIGURES_TOO_LARGE},
    {"only the heater input overflows", piped("1e18\n1e18\n"), BOTH_PROMPTS, FIGURES_TOO_LARGE},
    {"standard input closed", with_streams("", InputKind::CLOSED, OutputKind::PIPE),
     BANNER + FIRST_PROMPT, message({cannot_read(FIRST_PROMPT, "Bad file descriptor")})},
    {"standard input a directory", with_streams("", InputKind::DIRECTORY, OutputKind::PIPE),
     BANNER + FIRST_PROMPT, message({cannot_read(FIRST_PROMPT, "Is a directory")})},
    {"standard output closed", with_streams("10\n3\n", InputKind::PIPE, OutputKind::CLOSED), "",
     message({cannot_write("Bad file descriptor")})},
    {"standard output a full disk",
     with_streams("10\n3\n", InputKind::PIPE, OutputKind::FULL_DEVICE), "",
     message({cannot_write("No space left on device")})},
};

TEST(Program, FaultsStopWithAMessageAndStatusOne) {
    for (const FaultCase& c : FAULT_CASES) {
        const ProgramResult result = run_program(c.run);
        EXPECT_EQ(result.output, c.expected_output) << c.name;
        EXPECT_EQ(result.errors, c.expected_error) << c.name;
        EXPECT_EQ(result.exit_status, 1) << c.name;
        EXPECT_FALSE(result.timed_out) << c.name;
    }
}

// A report whose last write fails: written to a file that may grow to 600
// bytes, the banner and both prompts fit and the report does not.
TEST(Program, AReportThatCannotBeWrittenWhollyExitsOne) {
    ProgramRun run = with_streams("10\n3\n", InputKind::PIPE, OutputKind::FILE);
    run.file_size_limit = 600;
    const ProgramResult result = run_program(run);
    EXPECT_EQ(result.output, TEN_AND_THREE.substr(0, 600));
    EXPECT_EQ(result.errors, message({cannot_write("File too large")}));
    EXPECT_EQ(result.exit_status, 1);
}

// A driver that answers only what it has been asked: each prompt must reach
// it before the program waits.
TEST(Program, EachPromptIsFlushedBeforeTheProgramWaits) {
    ProgramRun run;
    run.exchanges = {{FIRST_PROMPT, "10\n"}, {SECOND_PROMPT, "3\n"}};
    run.time_limit_seconds = 60;
    const ProgramResult result = run_program(run);
    EXPECT_FALSE(result.timed_out) << result.output;
    EXPECT_EQ(result.output, TEN_AND_THREE);
    EXPECT_EQ(result.exit_status, 0);
}

struct TerminalStreamCase {
    const char* name;
    OutputKind output_kind;
    ErrorKind error_kind;
    std::string expected_errors;  // as the terminal, if it is one, shows them
};

// Only standard input decides whether a typo is asked again, and only a
// terminal on standard error can need a fresh line before a message.
const TerminalStreamCase TERMINAL_STREAM_CASES[] = {
    {"standard output a terminal", OutputKind::TERMINAL, ErrorKind::PIPE, FIRST_NOT_A_NUMBER},
    {"standard error a terminal", OutputKind::PIPE, ErrorKind::TERMINAL,
     message({about_answer(FIRST_PROMPT, IS_NOT_A_NUMBER)}, "\r\n")},
    {"standard error alone a terminal, the output a file", OutputKind::FILE, ErrorKind::TERMINAL,
     message({about_answer(FIRST_PROMPT, IS_NOT_A_NUMBER)}, "\r\n")},
};

TEST(Program, ATypoFromAPipeIsReportedOnceWhateverTheOtherStreams) {
    for (const TerminalStreamCase& c : TERMINAL_STREAM_CASES) {
        ProgramRun run = with_streams("abc\n10\n3\n", InputKind::PIPE, c.output_kind);
        run.error_kind = c.error_kind;
        const ProgramResult result = run_program(run);
        EXPECT_EQ(result.errors, c.expected_errors) << c.name;
        EXPECT_EQ(result.exit_status, 1) << c.name;
        EXPECT_EQ(result.output.find(REPORT_HEADING), std::string::npos) << c.name;
        EXPECT_EQ(result.output.find(FIRST_PROMPT), result.output.rfind(FIRST_PROMPT)) << c.name;
        // Nothing after the question: a fresh line for the message is the
        // terminal's business alone.
        EXPECT_EQ(result.output.rfind(FIRST_PROMPT), result.output.size() - FIRST_PROMPT.size())
            << c.name << ": " << result.output;
    }
}

}  // namespace
}  // namespace vesprandel
