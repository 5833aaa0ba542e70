// tavrix-cli: reads the command line, runs the calculation and writes the
// chosen output as it is made, to standard output or, all or nothing, to a
// file.
//
// Exit status: 0 done, 1 the output could not be written or memory ran out,
// 2 bad arguments (then nothing at all is written).

#include "base/sysutils/file_save.h"
#include "base/sysutils/posix_file.h"
#include "cli_options.h"
#include "render/json_output.h"
#include "render/site_file.h"
#include "render/study_output.h"
#include "render/study_svg.h"
#include "render/svg_plot.h"
#include "report/csv_writer.h"
#include "report/report_lines.h"
#include "study/site_study.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int ExitWriteFailed = 1;
constexpr int ExitUsage = 2;

std::string ReportText(const Calculation& calculation)
{
    std::string text;
    for (const ReportLine& line : BuildReportLines(calculation))
        text += line.text + "\n";
    return text;
}

// On a terminal, a study that runs past a second says how far it has come,
// on one line of standard error that it clears at the end; elsewhere (a log,
// a pipe) it says nothing.
class Progress {
public:
    Progress() : shown_(isatty(STDERR_FILENO) == 1), start_(Clock::now()) {}
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    ~Progress() { Clear(); }

    void Computing(double done) { Show("computing the study", static_cast<int>(done * 100), "%"); }
    void Written(std::size_t bytes) { Show("writing", static_cast<int>(bytes >> 20), " MiB"); }
    void Clear()
    {
        if (drawn_)
            std::fputs("\r\033[K", stderr);
        drawn_ = false;
    }

private:
    using Clock = std::chrono::steady_clock;

    void Show(const char* what, int amount, const char* unit)
    {
        if (!shown_)
            return;
        const Clock::time_point now = Clock::now();
        if (now - start_ < std::chrono::seconds(1) || now - last_ < std::chrono::milliseconds(200))
            return;
        last_ = now;
        std::fprintf(stderr, "\r\033[Ktavrix-cli: %s: %d%s", what, amount, unit);
        drawn_ = true;
    }

    bool shown_;
    bool drawn_ = false;
    Clock::time_point start_;
    Clock::time_point last_;
};

void RenderStudy(const CliRequest& request, TextOut& out, Progress& progress)
{
    const StudyRequest study = MakeStudyRequest(request);
    StudyControl control;
    control.progress = [&progress](double done) { progress.Computing(done); };
    switch (request.format) {
    case OutputFormat::Csv:
        WriteStudyCsv(study, ComputeStudy(study, RowOrder::ByFrequency, control), out);
        return;
    case OutputFormat::Json:
        WriteStudyJson(study, ComputeStudy(study, RowOrder::ByFrequency, control), out);
        return;
    case OutputFormat::Svg:
        WriteStudySvg(study, out, control);
        return;
    case OutputFormat::Site:
        WriteSiteFile(study, out);
        return;
    case OutputFormat::Report:
        break;
    }
    WriteStudyReport(study, ComputeStudy(study, ReportRowOrder(study), control), out);
}

void Render(const CliRequest& request, TextOut& out, Progress& progress)
{
    if (request.study) {
        RenderStudy(request, out, progress);
        return;
    }
    // ProductTables holds a few hundred strings; kept off the stack.
    const auto tables = std::make_unique<ProductTables>();
    ComputeProducts(*tables, request.f1, request.f2, request.order);
    const Calculation calculation{*tables, request.order, request.range};
    switch (request.format) {
    case OutputFormat::Csv:
        out.Add(CsvText(calculation));
        return;
    case OutputFormat::Json:
        out.Add(JsonText(calculation));
        return;
    case OutputFormat::Svg:
        out.Add(SpectrumSvg(calculation));
        return;
    case OutputFormat::Site: // always a study
    case OutputFormat::Report:
        break;
    }
    out.Add(ReportText(calculation));
}

// A full disk or closed pipe on standard output is a failed write too.
bool WriteStdout(const char* data, std::size_t size)
{
    return std::fwrite(data, 1, size, stdout) == size;
}

bool FinishStdout(bool written)
{
    if (std::fflush(stdout) == 0 && written)
        return true;
    std::fprintf(stderr, "tavrix-cli: standard output: %s\n", ErrorText(errno).c_str());
    return false;
}

int Run(const CliRequest& request)
{
    Progress progress;
    std::size_t written = 0;
    if (request.outputPath.empty()) {
        TextOut out([&](const char* data, std::size_t size) {
            written += size;
            progress.Written(written);
            return WriteStdout(data, size);
        });
        Render(request, out, progress);
        const bool ok = out.Flush();
        progress.Clear();
        return FinishStdout(ok) ? 0 : ExitWriteFailed;
    }

    // The file is written whole or not at all: a failure on the way, even
    // running out of memory, leaves it as it was.
    FileSave file(request.outputPath);
    FileSaveResult saved = file.Open();
    if (saved.ok) {
        TextOut out([&](const char* data, std::size_t size) {
            written += size;
            progress.Written(written);
            return file.Write(data, size);
        });
        Render(request, out, progress);
        out.Flush();
        progress.Clear();
        saved = file.Commit();
    }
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
    try {
        CliCommand command;
        try {
            command = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
        } catch (const CliUsageError& error) {
            std::fprintf(stderr, "tavrix-cli: %s\nTry 'tavrix-cli --help'.\n", error.what());
            return ExitUsage;
        }

        switch (command.action) {
        case CliAction::Help: {
            const std::string text = UsageText();
            return FinishStdout(WriteStdout(text.data(), text.size())) ? 0 : ExitWriteFailed;
        }
        case CliAction::Version: {
            const std::string text = std::string("tavrix-cli ") + TAVRIX_VERSION + "\n";
            return FinishStdout(WriteStdout(text.data(), text.size())) ? 0 : ExitWriteFailed;
        }
        case CliAction::Run:
            break;
        }
        return Run(command.request);
    } catch (const std::bad_alloc&) {
        // fputs needs no memory of its own. An output file was discarded
        // as the exception left Run.
        std::fputs("tavrix-cli: out of memory\n", stderr);
        return ExitWriteFailed;
    } catch (const std::exception& error) {
        // The arguments are checked, so the core should not throw; if it
        // does, say so rather than abort.
        std::fprintf(stderr, "tavrix-cli: %s\n", error.what());
        return ExitWriteFailed;
    }
}
