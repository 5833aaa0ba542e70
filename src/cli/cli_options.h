#pragma once

// The command line of tavrix-cli: options and the carriers, read and checked
// with the same rules as the window's request, before anything runs. Two
// carriers and nothing protected is the window's calculation; more carriers,
// any protected channel, a name, a site file or a study option make a site
// study.

#include "calc/calculation_request.h"
#include "study/site_study.h"

#include <stdexcept>
#include <string>
#include <vector>

enum class OutputFormat { Report, Csv, Json, Svg, Site };

// One calculation as the command line asks for it.
struct CliRequest {
    int f1 = 0;    // kHz, the first carrier as given; ComputeProducts picks the higher one as a
    int f2 = 0;    // kHz, the second carrier
    int order = 3; // 2..MaxOrder
    LimitRange range;
    bool study = false;            // a site study rather than the window's calculation
    std::vector<int> carriers;     // kHz, ascending, all different (f1 and f2 among them)
    std::vector<int> protectedKHz; // kHz, ascending, duplicates merged
    int guard = 0;                 // kHz
    int maxOrder = NoMaxOrder;     // highest product order, or NoMaxOrder
    bool oddOnly = false;
    bool threeSignal = false;
    // Parallel to carriers and protectedKHz, "" where unnamed; empty when
    // nothing is named.
    std::vector<std::string> carrierNames;
    std::vector<std::string> protectedNames;
    OutputFormat format = OutputFormat::Report;
    std::string outputPath; // empty: standard output
};

enum class CliAction { Run, Help, Version };

struct CliCommand {
    CliAction action = CliAction::Run;
    CliRequest request; // filled for Run only
};

// Bad input. The message is one line, "<argument>: <problem>; allowed:
// <what is allowed>", without the program name.
class CliUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the arguments after the program name. Options may come before or
// after the carriers, as "--opt value" or "--opt=value"; "--" ends them.
// --carriers and --protect may be repeated and add up, also to a site file's;
// other options given override the site file's. --help and --version win as
// soon as they are met. Throws CliUsageError; reads the files that
// --protect-file and --site name.
CliCommand ParseCommandLine(const std::vector<std::string>& args);

// The --help text, ending with a line break.
std::string UsageText();

// The study the request asks for.
StudyRequest MakeStudyRequest(const CliRequest& request);
