// The window program's command line: its own two options, Qt's options
// passed through, anything else refused; and the real program answering
// --help and --version without a display.

#include "app/command_line.h"
#include "named_cases.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// One command line and how it must be read: the action and, for a refusal, the exact message. Qt
// options that take a value swallow the next argument, so --help after -platform offscreen still
// asks for help, while --help-me after -title is only a title. -reverse takes no value, so
// -reverse=yes is unknown.
struct ArgumentsCase {
    const char* name;
    std::vector<std::string> arguments;
    ProgramAction action;
    const char* error = "";
};
PRINTS_CASE_NAME(ArgumentsCase)

const ArgumentsCase argumentCases[] = {
    {"Nothing", {}, ProgramAction::Run},
    {"Help", {"--help"}, ProgramAction::Help},
    {"ShortHelp", {"-h"}, ProgramAction::Help},
    {"Version", {"--version"}, ProgramAction::Version},
    {"HelpAfterQtOption", {"-platform", "offscreen", "--help"}, ProgramAction::Help},
    {"QtOptionWithValue", {"-platform", "offscreen", "-style", "fusion"}, ProgramAction::Run},
    {"QtOptionWithTwoDashesAndEquals", {"--style=fusion", "-reverse"}, ProgramAction::Run},
    {"QtDisplay", {"-display", ":1"}, ProgramAction::Run},
    {"ValueLooksLikeAnOption", {"-title", "--help-me"}, ProgramAction::Run},
    {"UnknownOption", {"--frequency", "1000"}, ProgramAction::Refuse, "unknown option '--frequency'"},
    {"PlainArgument", {"site.tavrix"}, ProgramAction::Refuse, "unexpected argument 'site.tavrix'"},
    {"QtOptionWithoutItsValue", {"-platform"}, ProgramAction::Refuse, "option '-platform' needs a value"},
    {"FlagGivenAValue", {"-reverse=yes"}, ProgramAction::Refuse, "unknown option '-reverse=yes'"},
    {"LoneDash", {"-"}, ProgramAction::Refuse, "unexpected argument '-'"},
};

class ProgramArguments : public testing::TestWithParam<ArgumentsCase> {};

TEST_P(ProgramArguments, AreReadAsTheUserMeantThem)
{
    // Both the action and the message are checked, so a refusal with the wrong wording fails as
    // surely as a wrong action.
    const ProgramCommand command = ReadProgramArguments(GetParam().arguments);
    EXPECT_EQ(command.action, GetParam().action);
    EXPECT_EQ(command.error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramArguments, testing::ValuesIn(argumentCases), CaseName);

struct ProgramRun {
    // Stays -1 when popen fails or when the program does not exit normally.
    int status = -1;
    std::string out;
};

// The real program with no display at all, so that a window could not open.
ProgramRun RunTavrix(const std::string& arguments)
{
    // The display variables are removed so that no platform can open a window, and 2>&1 joins
    // standard error to the captured output.
    const std::string command =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " TAVRIX_PATH " " + arguments + " 2>&1";
    ProgramRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    std::array<char, 4096> buffer{};
    std::size_t got = 0;
    // Reads to end of file in pieces of up to 4096 bytes; the loop ends when fread returns 0.
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.out.append(buffer.data(), got);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// --help must print exactly the usage text and --version the name and version, both ending with
// status 0.
TEST(ProgramCommandLine, HelpAndVersionPrintAndEndWithoutAWindow)
{
    const ProgramRun help = RunTavrix("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, ProgramUsage());

    const ProgramRun version = RunTavrix("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("tavrix ") + TAVRIX_VERSION + "\n");
}

// A refusal is a single line that names the option and points to --help, with exit status 2.
TEST(ProgramCommandLine, UnknownOptionIsOneLineAndStatusTwo)
{
    const ProgramRun refused = RunTavrix("--frequency 1000");
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "tavrix: unknown option '--frequency' (try 'tavrix --help')\n");
}

} // namespace
