// A settings file of 10 MB (a shared registry export holding many other
// programs' keys, the program's own among them): the reading of both
// windows' shows at start-up, and the one change of the file at a close.
// Both go through the real file under a temporary XDG_CONFIG_HOME, flushes
// to disk included.

#include "settings/settings_store.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t FileBytes = std::size_t{10} * 1024 * 1024;

// Other programs' keys of twenty values each, with the program's own key
// half-way, so that neither a read nor a write finds it at once.
std::string LargeSettingsText()
{
    std::string text = "REGEDIT4\n\n";
    const std::string own = "[HKEY_CURRENT_USER\\Software\\Quenlow\\Velkor]\n"
                            "\"Main Left\"=dword:00000064\n\"Main Top\"=dword:000000c8\n"
                            "\"F1 Index\"=dword:00000030\n\"F2 Index\"=dword:00000062\n"
                            "\"Harmonic Order\"=dword:00000005\n\"Lower Limit\"=dword:0000000b\n"
                            "\"Upper Limit\"=dword:0000002a\n\"Data Left\"=dword:00000014\n"
                            "\"Data Top\"=dword:0000001e\n\"Data Width\"=dword:00000280\n"
                            "\"Data Height\"=dword:000001e0\n\n";
    bool ownWritten = false;
    for (int key = 0; text.size() < FileBytes; ++key) {
        if (!ownWritten && text.size() > FileBytes / 2) {
            text += own;
            ownWritten = true;
        }
        text += "[HKEY_CURRENT_USER\\Software\\Vendor" + std::to_string(key % 97) + "\\Program" + std::to_string(key) +
                "]\n";
        for (int value = 0; value < 20; ++value) {
            char line[128];
            switch (value % 3) {
            case 0:
                std::snprintf(line, sizeof line, "\"Value %d\"=dword:%08x\n", value, key * 31 + value);
                break;
            case 1:
                std::snprintf(line, sizeof line, "\"Path %d\"=\"C:\\\\Data\\\\%d\\\\file.txt\"\n", value, key);
                break;
            default:
                std::snprintf(line, sizeof line, "\"Blob %d\"=hex:01,02,03,04,05,06,07,08,09,0a,0b,0c\n", value);
                break;
            }
            text += line;
        }
        text += '\n';
    }
    return text;
}

class LargeSettingsFile {
public:
    LargeSettingsFile()
    {
        std::string pattern = (fs::temp_directory_path() / "tavrix-settings-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        dir_ = pattern;
        setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
        fs::create_directories(dir_ / "Quenlow");
        std::ofstream(dir_ / "Quenlow" / "Velkor.reg", std::ios::binary) << LargeSettingsText();
    }
    ~LargeSettingsFile()
    {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    LargeSettingsFile(const LargeSettingsFile&) = delete;
    LargeSettingsFile& operator=(const LargeSettingsFile&) = delete;

    std::size_t Bytes() const { return static_cast<std::size_t>(fs::file_size(dir_ / "Quenlow" / "Velkor.reg")); }

private:
    fs::path dir_;
};

// Start-up: the main window's show, then the report window's.
void BM_SettingsRead10MB(benchmark::State& state)
{
    const LargeSettingsFile file;
    for (auto _ : state) {
        const std::unique_ptr<TRegistry> settings = OpenSettings();
        const auto main = ReadMainWindowSettings(*settings);
        const auto report = ReadReportWindowSettings(*settings);
        if (!main || !report)
            state.SkipWithError("the values were not read");
        benchmark::DoNotOptimize(main);
        benchmark::DoNotOptimize(report);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.Bytes() * 2));
}
BENCHMARK(BM_SettingsRead10MB)->Unit(benchmark::kMillisecond);

// Closing the main window: its seven values in one locked change of the file.
void BM_SettingsWrite10MB(benchmark::State& state)
{
    const LargeSettingsFile file;
    MainWindowSettings values{100, 200, 48, 98, 5, 11, 42};
    for (auto _ : state) {
        const std::unique_ptr<TRegistry> settings = OpenSettings();
        ++values.Left;
        WriteMainWindowSettings(*settings, values);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.Bytes()));
}
BENCHMARK(BM_SettingsWrite10MB)->Unit(benchmark::kMillisecond);

} // namespace
