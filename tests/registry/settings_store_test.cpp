// The store as the windows use it: one reading of the file per show, one
// change of it per close, and no value lost when memory, the file size or a
// killed writer get in the way.

#include "settings/settings_store.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits.h>
#include <new>
#include <set>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

// ------------------------------------------- allocations that fail on demand

namespace {
// The allocation number (1 = the next one) that throws std::bad_alloc; 0 for none.
long failingAllocation = 0;
// Set by operator new when the armed allocation throws, so a test can tell a pass that hit the
// failure from one that finished before reaching it.
bool allocationFailed = false;
} // namespace

void* operator new(std::size_t size)
{
    // Counts down only while armed. For example, failingAllocation = 3 lets two allocations
    // through and throws on the third; the counter is then 0, so every later allocation succeeds
    // again.
    if (failingAllocation > 0 && --failingAllocation == 0) {
        allocationFailed = true;
        throw std::bad_alloc();
    }
    // malloc(0) may return null, so a zero-size request asks for one byte and a successful new
    // never returns null.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    // The array form goes through the counting operator new, so array allocations take part in the
    // count too.
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        // The nothrow forms count as well, and the injected bad_alloc becomes nullptr as their
        // contract requires.
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
void operator delete(void* p) noexcept
{
    // Every replacement new takes its memory from malloc, so free matches each delete form below.
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

// Found from std::optional's comparison, so not in the unnamed namespace.
static bool operator==(const MainWindowSettings& a, const MainWindowSettings& b)
{
    return a.Left == b.Left && a.Top == b.Top && a.F1Index == b.F1Index && a.F2Index == b.F2Index &&
           a.OrderIndex == b.OrderIndex && a.LowerIndex == b.LowerIndex && a.UpperIndex == b.UpperIndex;
}

namespace {

const std::string Header = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quenlow\\Velkor]\n";
const MainWindowSettings Main{100, 200, 48, 98, 5, 11, 42};
// Main's seven values written as hex dwords, e.g. Main Left 0x64 = 100, Main Top 0xc8 = 200 and
// Upper Limit 0x2a = 42. Reading it must give Main, and a write of Main must reproduce it byte for
// byte.
const std::string MainText = Header + "\"Main Left\"=dword:00000064\n\"Main Top\"=dword:000000c8\n"
                                      "\"F1 Index\"=dword:00000030\n\"F2 Index\"=dword:00000062\n"
                                      "\"Harmonic Order\"=dword:00000005\n\"Lower Limit\"=dword:0000000b\n"
                                      "\"Upper Limit\"=dword:0000002a\n";

// A write that succeeds returns "(no exception)", a text that never equals an expected message.
std::string WriteError(TRegistry& settings, const MainWindowSettings& values)
{
    try {
        WriteMainWindowSettings(settings, values);
    } catch (const ERegistryException& e) {
        return e.Message();
    }
    return "(no exception)";
}

// The exit status of `body` run in a child process; -1 when a signal ended it.
int InChild(const std::function<int()>& body)
{
    // The child leaves through _exit, so it skips the parent's exit handlers, and the limits and
    // signal handlers that body sets stay in the child.
    const pid_t pid = fork();
    if (pid == 0)
        _exit(body());
    int status = 0;
    // A failed fork, a failed wait and a signal all give -1. A handler that calls _exit(9)
    // therefore counts as a normal exit with status 9.
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved so TearDown can restore it. When the variable was unset, savedXdg_ stays empty and
        // TearDown unsets it.
        if (const char* xdg = std::getenv("XDG_CONFIG_HOME"))
            savedXdg_ = xdg;
        // Points the store's configuration directory into the temporary directory, below which
        // KeyFile expects the key's file.
        setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    }
    void TearDown() override
    {
        if (savedXdg_.empty())
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", savedXdg_.c_str(), 1);
    }

    fs::path KeyFile() const { return dir_ / "config" / "Quenlow" / "Velkor.reg"; }
    std::set<std::string> FilesBesideTheKey() const
    {
        std::set<std::string> names;
        // Lists the key file's directory, so temporary and lock files written beside it show up.
        for (const auto& entry : fs::directory_iterator(KeyFile().parent_path()))
            names.insert(entry.path().filename().string());
        return names;
    }

    TempDir dir_{"tavrix-store"};
    std::string savedXdg_;
};

// Counts the inotify events of `mask` on the key's file while `action` runs.
// Other events are watched too: the kernel merges an event into the one
// before it when the two are alike.
int EventsOnKeyFile(const fs::path& file, std::uint32_t mask, const std::function<void()>& action)
{
    // Non-blocking, so the read loop ends when the queue is drained instead of waiting for more
    // events.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // The directory is watched, not the file, because a rename onto the file is reported on the
    // directory under the new name.
    if (watch < 0 || inotify_add_watch(watch, file.parent_path().c_str(), IN_ALL_EVENTS) < 0)
        return -1;
    action();
    int count = 0;
    // Room for 64 events that each carry a name of the maximum length.
    alignas(inotify_event) char buffer[64 * (sizeof(inotify_event) + NAME_MAX + 1)];
    for (;;) {
        const ssize_t n = read(watch, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Events with len 0 concern the directory itself. Comparing names keeps events on
            // temporary files out of the count.
            if ((event->mask & mask) != 0 && event->len > 0 && file.filename() == event->name)
                ++count;
            // Each record is the fixed header followed by len bytes of name, padding included.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    close(watch);
    return count;
}

TEST_F(SettingsStoreTest, AShowReadsTheFileOnceAndACloseReplacesItOnce)
{
    WriteFile(KeyFile(), MainText);
    const std::unique_ptr<TRegistry> settings = OpenSettings();
    std::optional<MainWindowSettings> read;
    // Exactly one open of the key's file while the window's values are read.
    EXPECT_EQ(EventsOnKeyFile(KeyFile(), IN_OPEN, [&] { read = ReadMainWindowSettings(*settings); }), 1);
    ASSERT_TRUE(read);
    EXPECT_TRUE(*read == Main);

    MainWindowSettings moved = Main;
    moved.Left = 7;
    // The close writes elsewhere and renames onto the key's file once; a second rename or none
    // fails the test.
    EXPECT_EQ(EventsOnKeyFile(KeyFile(), IN_MOVED_TO, [&] { WriteMainWindowSettings(*settings, moved); }), 1);
    EXPECT_TRUE(ReadMainWindowSettings(*settings) == moved);
}

TEST_F(SettingsStoreTest, AValueThatIsNoIntegerCostsOnlyItsOwnWindow)
{
    struct Case {
        const char* what;
        std::string data; // of "Harmonic Order"
    };
    const Case cases[] = {
        {"dword of nine digits", "dword:000000005"},
        {"string", "\"5\""},
        {"bad hex", "hex(4):05,00,zz,00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = MainText;
        // 14 is the length of "dword:00000005", the Harmonic Order value that each case replaces.
        text.replace(text.find("dword:00000005"), 14, c.data);
        // Report window values, e.g. Data Left 0x14 = 20 and Data Height 0x1e0 = 480. They must
        // still read when the main window's values do not.
        WriteFile(KeyFile(), text + "\"Data Left\"=dword:00000014\n\"Data Top\"=dword:0000001e\n"
                                    "\"Data Width\"=dword:00000280\n\"Data Height\"=dword:000001e0\n");
        const std::unique_ptr<TRegistry> settings = OpenSettings();
        // The bad value empties only the main window's optional and throws nothing.
        EXPECT_FALSE(ReadMainWindowSettings(*settings));
        const std::optional<ReportWindowSettings> report = ReadReportWindowSettings(*settings);
        ASSERT_TRUE(report);
        EXPECT_EQ(report->Left, 20);
        EXPECT_EQ(report->Height, 480);

        // The close writes the window's values; the file stays readable.
        WriteMainWindowSettings(*settings, Main);
        // The write replaced the bad value, so all seven values read back.
        EXPECT_TRUE(ReadMainWindowSettings(*settings) == Main);
        EXPECT_TRUE(ReadReportWindowSettings(*settings));
    }
}

TEST_F(SettingsStoreTest, AFileSizeLimitFailsTheWholeCloseWithoutKillingTheProgram)
{
    WriteFile(KeyFile(), Header);
    // Room for the first value but not for all seven: nothing is written, and
    // the message names the first value. SIGXFSZ is left as a program has it.
    const int status = InChild([this] {
        std::signal(SIGXFSZ, SIG_DFL);
        // The header plus 40 bytes leaves room for one value line but not for seven.
        const rlimit limit{Header.size() + 40, Header.size() + 40};
        setrlimit(RLIMIT_FSIZE, &limit);
        const std::unique_ptr<TRegistry> settings = OpenSettings();
        // 0 only for the expected message and 1 for any other, so the status separates a wrong
        // message from a kill (-1).
        return WriteError(*settings, Main) == "Failed to set data for 'Main Left'" ? 0 : 1;
    });
    EXPECT_EQ(status, 0) << "1: another message, -1: killed by a signal";
    // The file is exactly the header: no partly written file replaced it.
    EXPECT_EQ(ReadFile(KeyFile()), Header);
}

TEST_F(SettingsStoreTest, TemporaryFileOfAKilledWriterGoesWithTheNextWrite)
{
    WriteFile(KeyFile(), MainText);
    const std::set<std::string> before = FilesBesideTheKey();
    const int status = InChild([] {
        // Killed part-way through writing its temporary file.
        std::signal(SIGXFSZ, [](int) { _exit(9); });
        // 100 bytes is less than MainText, so writing the temporary file crosses the limit.
        const rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        const std::unique_ptr<TRegistry> settings = OpenSettings();
        WriteError(*settings, Main);
        return 0;
    });
    ASSERT_EQ(status, 9);
    // Without a leftover file, the clean-up below would test nothing.
    ASSERT_GT(FilesBesideTheKey().size(), before.size()) << "the killed writer left no file";

    const std::unique_ptr<TRegistry> settings = OpenSettings();
    WriteMainWindowSettings(*settings, Main);
    std::set<std::string> expected = before;
    // After the next write, the lock file is the only name added to those that were there before.
    expected.insert("Velkor.reg.lock");
    EXPECT_EQ(FilesBesideTheKey(), expected);
    // The write reproduces the hand-written layout exactly.
    EXPECT_EQ(ReadFile(KeyFile()), MainText);
}

TEST_F(SettingsStoreTest, RunningOutOfMemoryFailsAReadSilentlyAndAWriteWithTheUsualMessage)
{
    WriteFile(KeyFile(), MainText);
    const std::unique_ptr<TRegistry> settings = OpenSettings();
    // Each allocation of a show and of a close fails in turn.
    for (long n = 1;; ++n) {
        SCOPED_TRACE(n);
        allocationFailed = false;
        failingAllocation = n;
        std::optional<MainWindowSettings> read;
        bool escaped = false;
        try {
            read = ReadMainWindowSettings(*settings);
        } catch (...) {
            escaped = true;
        }
        // Disarmed before the assertions, which allocate themselves.
        failingAllocation = 0;
        // A read must turn an allocation failure into an empty result, not an exception.
        EXPECT_FALSE(escaped);
        if (!allocationFailed) {
            ASSERT_TRUE(read);
            EXPECT_TRUE(*read == Main);
            break;
        }
        EXPECT_FALSE(read);
    }
    MainWindowSettings moved = Main;
    for (long n = 1;; ++n) {
        SCOPED_TRACE(n);
        // Each pass writes a different Left, so stored equals moved only when that pass's write
        // went through.
        moved.Left = static_cast<int>(n);
        allocationFailed = false;
        failingAllocation = n;
        std::string error;
        try {
            WriteMainWindowSettings(*settings, moved);
        } catch (const ERegistryException& e) {
            error = e.Message();
        } catch (...) {
            error = "(another exception)";
        }
        failingAllocation = 0;
        // Read after disarming, so it shows what the file holds.
        const std::optional<MainWindowSettings> stored = ReadMainWindowSettings(*settings);
        ASSERT_TRUE(stored) << "the file lost values";
        if (!allocationFailed) {
            EXPECT_EQ(error, "");
            EXPECT_TRUE(*stored == moved);
            break;
        }
        // Running out of memory gives the same message as any failed set, naming the first value.
        EXPECT_EQ(error, "Failed to set data for 'Main Left'");
        // Every failed pass leaves MainText's values, because only the last, successful pass
        // changes the file.
        EXPECT_TRUE(*stored == Main) << "a failed close changed the file";
    }
}

} // namespace
