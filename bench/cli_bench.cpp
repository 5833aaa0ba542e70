// Whole runs of tavrix-cli as a process, each started afresh:
//   - a two-carrier CSV at order 7 against a C++ program that prints one
//     line (print_line), as the ratio of the medians;
//   - the whole medium-wave band as a site study at order 7, with its peak
//     memory; the same as JSON and as SVG, and with products of three
//     carriers up to order 3.
// Standard output goes to /dev/null, so only the program's own work counts.

#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Sample {
    double ms = 0;
    long peakKiB = 0; // maximum resident set size of the child
};

Sample RunOnce(const std::vector<std::string>& command)
{
    std::vector<char*> argv;
    argv.reserve(command.size() + 1);
    for (const std::string& arg : command)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        std::exit(1);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const auto end = std::chrono::steady_clock::now();
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", argv[0]);
        std::exit(1);
    }
    return {std::chrono::duration<double, std::milli>(end - start).count(), usage.ru_maxrss};
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main()
{
    const std::vector<std::string> cli{TAVRIX_CLI_PATH, "--order", "7", "--format", "csv", "1000", "1500"};
    const std::vector<std::string> floor{PRINT_LINE_PATH};
    constexpr int Runs = 101;

    // Interleaved, so that a slow moment of the machine hits both alike.
    std::vector<double> cliMs;
    std::vector<double> floorMs;
    for (int k = 0; k < Runs; ++k) {
        cliMs.push_back(RunOnce(cli).ms);
        floorMs.push_back(RunOnce(floor).ms);
    }
    const double cliMedian = Median(cliMs);
    const double floorMedian = Median(floorMs);
    std::printf("tavrix-cli --order 7 --format csv 1000 1500: %.2f ms, one-line program: %.2f ms\n", cliMedian,
                floorMedian);
    std::printf("cli ratio tavrix-cli/floor: %.2f\n", cliMedian / floorMedian);

    const std::vector<std::string> band{TAVRIX_CLI_PATH, "--order",     "7",        "--carriers", "530-1700/10",
                                        "--protect",     "530-1700/10", "--format", "csv"};
    std::vector<double> bandMs;
    long peakKiB = 0;
    for (int k = 0; k < 11; ++k) {
        const Sample sample = RunOnce(band);
        bandMs.push_back(sample.ms);
        peakKiB = std::max(peakKiB, sample.peakKiB);
    }
    std::printf("study band order 7: %.1f ms\n", Median(bandMs));
    const auto median = [](const std::vector<std::string>& command) {
        constexpr int Runs = 11;
        std::vector<double> ms;
        ms.reserve(Runs);
        for (int k = 0; k < Runs; ++k)
            ms.push_back(RunOnce(command).ms);
        return Median(ms);
    };
    std::printf("study band three-signal order 3: %.1f ms\n",
                median({TAVRIX_CLI_PATH, "--order", "7", "--max-order", "3", "--three-signal", "--carriers",
                        "530-1700/10", "--protect", "530-1700/10", "--format", "csv"}));
    std::vector<std::string> json = band;
    json.back() = "json";
    std::printf("study band json: %.1f ms\n", median(json));
    std::vector<std::string> svg = band;
    svg.back() = "svg";
    std::printf("study band svg: %.1f ms\n", median(svg));
    std::printf("study band order 7 peak memory: %.1f MiB\n", static_cast<double>(peakKiB) / 1024);
    return 0;
}
