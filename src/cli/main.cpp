// tavrix-cli: reads the command line, runs the calculation and writes the
// chosen output to standard output or, all or nothing, to a file.
//
// Exit status: 0 done, 1 the output could not be written, 2 bad arguments
// (then nothing at all is written).

#include "base/sysutils/file_save.h"
#include "cli_options.h"
#include "render/json_output.h"
#include "render/study_output.h"
#include "render/study_svg.h"
#include "render/svg_plot.h"
#include "report/csv_writer.h"
#include "report/report_lines.h"
#include "study/site_study.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int ExitWriteFailed = 1;
constexpr int ExitUsage = 2;

std::string ReportText(const ProductTables& tables, int order, const LimitRange& range)
{
    std::string text;
    for (const ReportLine& line : BuildReportLines(tables, order, range))
        text += line.text + "\n";
    return text;
}

std::string RenderStudy(const CliRequest& request)
{
    StudyRequest study;
    study.carriers = request.carriers;
    study.protectedKHz = request.protectedKHz;
    study.order = request.order;
    study.range = request.range;
    study.guard = request.guard;
    switch (request.format) {
    case OutputFormat::Csv:
        return StudyCsv(study, ComputeStudy(study));
    case OutputFormat::Json:
        return StudyJson(study, ComputeStudy(study));
    case OutputFormat::Svg:
        return StudySvg(study);
    case OutputFormat::Report:
        break;
    }
    return StudyReport(study, ComputeStudy(study));
}

std::string Render(const CliRequest& request)
{
    if (request.study)
        return RenderStudy(request);

    // ProductTables holds a few hundred strings; kept off the stack.
    const auto tables = std::make_unique<ProductTables>();
    ComputeProducts(*tables, request.f1, request.f2, request.order);
    switch (request.format) {
    case OutputFormat::Csv:
        return CsvText(*tables, request.order, request.range);
    case OutputFormat::Json:
        return JsonText(*tables, request.order, request.range);
    case OutputFormat::Svg:
        return SpectrumSvg(*tables, request.order, request.range);
    case OutputFormat::Report:
        break;
    }
    return ReportText(*tables, request.order, request.range);
}

// A full disk or closed pipe on standard output is a failed write too.
bool WriteStdout(const std::string& bytes)
{
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
    if (std::fflush(stdout) == 0 && written)
        return true;
    std::fprintf(stderr, "tavrix-cli: standard output: %s\n", ErrorText(errno).c_str());
    return false;
}

int Run(const CliRequest& request)
{
    const std::string bytes = Render(request);
    if (request.outputPath.empty())
        return WriteStdout(bytes) ? 0 : ExitWriteFailed;
    const FileSaveResult saved = SaveFileAtomically(request.outputPath, bytes);
    if (saved.ok)
        return 0;
    std::fprintf(stderr, "tavrix-cli: %s\n", saved.error.c_str());
    return ExitWriteFailed;
}

} // namespace

int main(int argc, char* argv[])
{
    // Past a file-size limit a write to standard output then fails with EFBIG
    // and is reported like a full disk, instead of the signal ending the run.
    std::signal(SIGXFSZ, SIG_IGN);
    CliCommand command;
    try {
        command = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const CliUsageError& error) {
        std::fprintf(stderr, "tavrix-cli: %s\nTry 'tavrix-cli --help'.\n", error.what());
        return ExitUsage;
    }

    switch (command.action) {
    case CliAction::Help:
        return WriteStdout(UsageText()) ? 0 : ExitWriteFailed;
    case CliAction::Version:
        return WriteStdout(std::string("tavrix-cli ") + TAVRIX_VERSION + "\n") ? 0 : ExitWriteFailed;
    case CliAction::Run:
        break;
    }

    // The arguments are checked, so the core should not throw; if it does,
    // say so rather than abort.
    try {
        return Run(command.request);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tavrix-cli: %s\n", error.what());
        return ExitWriteFailed;
    }
}
