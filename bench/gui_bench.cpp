// Speed of the windows, measured rather than asserted in tests:
//  - startup: from starting the process to the end of the main window's
//    first paint, Tavrix (tavrix_startup) against the floor (bare_qt, one
//    label with text), each started afresh per sample; the ratio of the
//    medians, and the ratio of the medians of their peak memory (max RSS).
//  - go_to_report: "Go!" pressed with order 7, 1000 and 1500 kHz, no limits,
//    to the end of the first paint of the report's text view: first right
//    after start-up, the report window still to be made; then with the
//    report window hidden before each press, and once more with it left open.
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM names another, with
// the settings in a temporary XDG_CONFIG_HOME.
//
// Options: --samples N (start-up runs of each program, default 31),
// --go-samples N (presses of "Go!", default 21). --benchmark_filter=REGEX
// picks "startup" and/or "go_to_report" as for the other benchmarks; other
// --benchmark_* options are theirs and ignored here.

#include "platform/application.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/program_windows.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <poll.h>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int ChildTimeoutMs = 30000;
constexpr int PaintTimeoutMs = 30000;

struct Options {
    int samples = 31;
    int goSamples = 21;
    std::string filter;
};

int PositiveNumber(const std::string& option, const std::string& text)
{
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < 1 || value > 10000)
        throw std::invalid_argument(option + " needs a number from 1 to 10000, not \"" + text + "\"");
    return static_cast<int>(value);
}

Options ParseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&](const std::string& name) -> std::string {
            if (arg.rfind(name + "=", 0) == 0)
                return arg.substr(name.size() + 1);
            if (i + 1 >= argc)
                throw std::invalid_argument(name + " needs a value");
            return argv[++i];
        };
        if (arg == "--samples" || arg.rfind("--samples=", 0) == 0)
            options.samples = PositiveNumber("--samples", value("--samples"));
        else if (arg == "--go-samples" || arg.rfind("--go-samples=", 0) == 0)
            options.goSamples = PositiveNumber("--go-samples", value("--go-samples"));
        else if (arg.rfind("--benchmark_filter=", 0) == 0)
            options.filter = arg.substr(std::strlen("--benchmark_filter="));
        else if (arg.rfind("--benchmark_", 0) != 0)
            throw std::invalid_argument("unknown option " + arg);
    }
    return options;
}

bool Selected(const Options& options, const char* name)
{
    return options.filter.empty() || std::regex_search(name, std::regex(options.filter));
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct StartSample {
    double ms = 0;      // from the start to the end of the first paint
    double peakKiB = 0; // the child's maximum resident set size
};

// Starts the program and waits for the byte it writes at the end of its first
// paint. Its error output goes to errorFile and is shown if it fails.
StartSample TimeToFirstPaint(const std::string& program, const fs::path& errorFile)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> args{const_cast<char*>(program.c_str()), nullptr};

    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        throw std::runtime_error(program + ": " + std::strerror(spawned));
    }

    pollfd ready{fds[0], POLLIN, 0};
    char byte = 0;
    const bool painted = poll(&ready, 1, ChildTimeoutMs) == 1 && read(fds[0], &byte, 1) == 1;
    const Clock::time_point end = Clock::now();
    close(fds[0]);
    if (!painted)
        kill(pid, SIGKILL);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!painted || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(program + " did not report its first paint within " + std::to_string(ChildTimeoutMs) +
                                 " ms:\n" + ReadFile(errorFile));
    return {Ms(end - start), static_cast<double>(usage.ru_maxrss)};
}

void StartupBenchmark(const Options& options, const fs::path& scratch, const std::string& platform)
{
    const fs::path errors = scratch / "child-stderr.txt";
    // One unmeasured start each, so that both find the libraries and fonts
    // in the page cache; then turn about, so a slow patch hits both alike.
    TimeToFirstPaint(BARE_QT_PATH, errors);
    TimeToFirstPaint(TAVRIX_STARTUP_PATH, errors);
    std::vector<double> floorMs;
    std::vector<double> tavrixMs;
    std::vector<double> floorKiB;
    std::vector<double> tavrixKiB;
    for (int i = 0; i < options.samples; ++i) {
        const StartSample floor = TimeToFirstPaint(BARE_QT_PATH, errors);
        const StartSample tavrix = TimeToFirstPaint(TAVRIX_STARTUP_PATH, errors);
        floorMs.push_back(floor.ms);
        tavrixMs.push_back(tavrix.ms);
        floorKiB.push_back(floor.peakKiB);
        tavrixKiB.push_back(tavrix.peakKiB);
    }
    std::printf("startup to first paint %s (median of %d): tavrix %.1f ms, floor %.1f ms\n", platform.c_str(),
                options.samples, Median(tavrixMs), Median(floorMs));
    std::printf("peak memory %s (median of %d): tavrix %.1f MiB, floor %.1f MiB\n", platform.c_str(), options.samples,
                Median(tavrixKiB) / 1024, Median(floorKiB) / 1024);
    std::printf("startup ratio tavrix/floor %s: %.2f\n", platform.c_str(), Median(tavrixMs) / Median(floorMs));
    // Memory is compared on the offscreen platform; other platforms name theirs.
    const std::string memoryLabel = platform == "offscreen" ? "" : " " + platform;
    std::printf("peak memory ratio tavrix/floor%s: %.2f\n", memoryLabel.c_str(), Median(tavrixKiB) / Median(floorKiB));
}

// Notices the end of the next paint pass of the widgets that watches picks
// once armed. It watches the whole application rather than one widget, so
// that a widget can be watched before it is made: the first "Go!" is timed
// with the report window still to be made, as after a real start.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(std::function<bool(QObject*)> watches) : watches_(std::move(watches))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    void Arm()
    {
        armed_ = true;
        painted_ = false;
    }

    // Runs the event loop until the paint pass is over; false on time-out.
    bool Wait()
    {
        if (!painted_) {
            QEventLoop loop;
            loop_ = &loop;
            QTimer::singleShot(PaintTimeoutMs, &loop, &QEventLoop::quit);
            loop.exec();
            loop_ = nullptr;
        }
        return painted_;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (armed_ && event->type() == QEvent::Paint && watches_(watched)) {
            armed_ = false;
            // The zero timer runs once the whole pass, flush included, is done.
            QTimer::singleShot(0, this, [this] {
                painted_ = true;
                if (loop_ != nullptr)
                    loop_->quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(QObject*)> watches_;
    bool armed_ = false;
    bool painted_ = false;
    QEventLoop* loop_ = nullptr;
};

void Pick(TComboBox* list, const char* text)
{
    const int index = list->findText(text);
    if (index < 0)
        throw std::runtime_error(std::string("no list entry ") + text);
    list->SetItemIndex(index);
}

// The process's CPU time in milliseconds: on a busy machine it shows the
// work done apart from the time spent waiting for a processor.
double CpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct GoSample {
    double ms = 0;    // wall clock, from the press to the end of the paint
    double cpuMs = 0; // CPU time meanwhile
};

GoSample PressGo(PaintWatch& reportView)
{
    reportView.Arm();
    const double cpuStart = CpuMs();
    const Clock::time_point start = Clock::now();
    Velkor->Submit->click();
    if (!reportView.Wait())
        throw std::runtime_error("the report was not painted within " + std::to_string(PaintTimeoutMs) + " ms");
    return {Ms(Clock::now() - start), CpuMs() - cpuStart};
}

// The offscreen platform notes every raise() and size hint it cannot honour;
// that is expected here and would bury the figures.
void QuietOffscreenNotes(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith("This plugin does not support"))
        return;
    std::fputs(qFormatLogMessage(type, context, message).toLocal8Bit().append('\n').constData(), stderr);
}

void GoToReportBenchmark(const Options& options, int argc, char** argv)
{
    qInstallMessageHandler(QuietOffscreenNotes);
    TApplication app(argc, argv);
    Application->Initialize();
    Application->SetTitle("Tavrix");
    CreateWindows();

    PaintWatch mainWindow([](QObject* watched) { return watched == Velkor; });
    mainWindow.Arm();
    Velkor->Show();
    if (!mainWindow.Wait())
        throw std::runtime_error("the main window was not painted");
    Pick(Velkor->Order, "7");
    Pick(Velkor->F1, "1000");
    Pick(Velkor->F2, "1500");

    // The report's view is the viewport of the program's only text edit.
    PaintWatch reportView([](QObject* watched) { return qobject_cast<QTextEdit*>(watched->parent()) != nullptr; });
    const GoSample first = PressGo(reportView);
    std::vector<double> hidden;
    std::vector<double> hiddenCpu;
    std::vector<double> open;
    std::vector<double> openCpu;
    for (int i = 0; i < options.goSamples; ++i) {
        Report->hide();
        QCoreApplication::processEvents();
        const GoSample sample = PressGo(reportView);
        hidden.push_back(sample.ms);
        hiddenCpu.push_back(sample.cpuMs);
    }
    for (int i = 0; i < options.goSamples; ++i) {
        const GoSample sample = PressGo(reportView);
        open.push_back(sample.ms);
        openCpu.push_back(sample.cpuMs);
    }

    std::printf("go-to-report order 7, first after start: %.1f ms (CPU %.1f ms)\n", first.ms, first.cpuMs);
    std::printf("go-to-report order 7 CPU time (median of %d): window open %.1f ms, hidden %.1f ms\n",
                options.goSamples, Median(openCpu), Median(hiddenCpu));
    std::printf("go-to-report order 7, report window open: %.1f ms\n", Median(open));
    std::printf("go-to-report order 7, report window hidden: %.1f ms\n", Median(hidden));
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    try {
        options = ParseOptions(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr,
                     "gui_bench: %s\nusage: gui_bench [--samples N] [--go-samples N] "
                     "[--benchmark_filter=REGEX]\n",
                     e.what());
        return 2;
    }

    // Headless unless told otherwise; the children inherit all of this.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string pattern = (fs::temp_directory_path() / "tavrix-gui-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("gui_bench: temporary directory");
        return 1;
    }
    const fs::path scratch = pattern;
    setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
    if (std::getenv("XDG_RUNTIME_DIR") == nullptr)
        setenv("XDG_RUNTIME_DIR", scratch.c_str(), 1); // mkdtemp made it 0700, as Qt wants
    std::printf("platform %s\n", std::getenv("QT_QPA_PLATFORM"));
    std::fflush(stdout);

    int status = 0;
    try {
        if (Selected(options, "startup"))
            StartupBenchmark(options, scratch, std::getenv("QT_QPA_PLATFORM"));
        std::fflush(stdout);
        if (Selected(options, "go_to_report"))
            GoToReportBenchmark(options, argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gui_bench: %s\n", e.what());
        status = 1;
    }
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
    return status;
}
