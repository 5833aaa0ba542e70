/*
 * Tests TRegistry against key files below the XDG config directory. RegistryTest gives each test a
 * fresh temporary config home, then a test opens a key, writes or reads integers, and compares the
 * bytes on disk with the exact text expected. Global operator new and delete and the flock
 * function are replaced, so tests can measure peak heap use and count lock calls made anywhere in
 * the process. Tests that may hang, change user or hit resource limits fork and run that work in a
 * child; InChild also stops such a child with an alarm. Cases that only root can set up are
 * skipped or reported when not run as root.
 */
#include "base/registry/registry.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <malloc.h>
#include <new>
#include <optional>
#include <set>
#include <sstream>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

// ------------------------------------ memory in use and flock calls, counted

namespace {
// Bytes held by blocks from the replaced operator new. They are counted with malloc_usable_size,
// so new and delete add and subtract the same amount for one block.
std::atomic<std::size_t> liveBytes{0};
// Highest value liveBytes has reached since a test last reset it. The memory test sets it to the
// current live count before each measured call.
std::atomic<std::size_t> peakBytes{0};
// Raised by the flock wrapper below; only read and reset inside a single forked child.
int flockCalls = 0;
} // namespace

void* operator new(std::size_t size)
{
    // malloc(0) may return null, which would look like failure, so a zero-size request asks for
    // one byte.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr)
        throw std::bad_alloc();
    // Uses the usable size rather than the requested size, because delete has only the pointer and
    // must subtract exactly what was added here.
    const std::size_t live = liveBytes += malloc_usable_size(p);
    std::size_t peak = peakBytes.load();
    // Raises the peak without a lock. On failure compare_exchange_weak reloads `peak`, so the loop
    // ends once another thread has stored a higher value or this one stores `live`. Example: with
    // live 500 and peak 400, 500 is stored; if another thread stored 600 first, the loop stops at
    // 600.
    while (live > peak && !peakBytes.compare_exchange_weak(peak, live)) {
    }
    return p;
}
void* operator new[](std::size_t size)
{
    // Array forms go through the same counting path, so the counters cover every form of new.
    return operator new(size);
}
void operator delete(void* p) noexcept
{
    if (p != nullptr) {
        // Mirrors the addition in operator new, so a block counted there and freed here leaves
        // liveBytes where it was.
        liveBytes -= malloc_usable_size(p);
        std::free(p);
    }
}
void operator delete[](void* p) noexcept
{
    operator delete(p);
}
// Sized deletes ignore the size, since the amount counted came from malloc_usable_size and not
// from the request.
void operator delete(void* p, std::size_t) noexcept
{
    operator delete(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    operator delete(p);
}

// Every flock call of this program passes here.
extern "C" int flock(int fd, int operation) noexcept
{
    // Goes to the kernel directly through syscall, because a call to flock here would come back
    // into this function.
    ++flockCalls;
    return static_cast<int>(syscall(SYS_flock, fd, operation));
}

namespace {

// User and group id of another user. Root-only tests chown files to it and switch to it with
// setgid and setuid.
constexpr uid_t Nobody = 65534;

// The key every test opens unless it tries other spellings. It maps to KeyFile() below the config
// directory.
const std::string Key = "Software\\Quenlow\\Velkor";
// The exact text of a freshly created key file. Header.substr(10) drops "REGEDIT4" and the blank
// line and starts at the section line, while substr(9) keeps one newline before the section line.
const std::string Header = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quenlow\\Velkor]\n";

// Permission bits of `path`, including setuid, setgid and sticky (mask 07777), without the file
// type. stat follows links, so for a link this is the target's mode; a failed stat leaves the
// zeroed struct and gives 0.
unsigned Mode(const fs::path& path)
{
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// The message of the ERegistryException that `action` raises.
std::string ErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const ERegistryException& e) {
        return e.Message();
    }
    // Returned when `action` ends normally, so a test expecting a message fails visibly. Other
    // exception types pass through to the test.
    return "(no exception)";
}

// Saves an environment variable when built and restores it, or unsets it if it had none, when
// destroyed, so setenv calls in one test do not leak into the next. Copying is deleted so that
// only one object restores.
class SavedEnv {
public:
    explicit SavedEnv(const char* name) : name_(name)
    {
        if (const char* value = std::getenv(name))
            value_ = value;
    }
    ~SavedEnv()
    {
        if (value_)
            setenv(name_, value_->c_str(), 1);
        else
            unsetenv(name_);
    }
    SavedEnv(const SavedEnv&) = delete;
    SavedEnv& operator=(const SavedEnv&) = delete;

private:
    // Not owned: the fixture passes string literals, which outlive the object.
    const char* name_;
    // Empty when the variable was unset at construction, which makes the destructor unset it.
    std::optional<std::string> value_;
};

// Each test gets its own XDG_CONFIG_HOME, not yet created, in a fresh
// temporary directory.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces XXXXXX in place, so `pattern` becomes the created directory's path.
        // config_ is only named, not created.
        std::string pattern = (fs::temp_directory_path() / "tavrix-registry-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        config_ = root_ / "config";
        // Runs after savedXdg_ has captured the old value, because members are built before SetUp.
        setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    }
    void TearDown() override
    {
        std::error_code ignored;
        // Gives back owner permissions first: one test leaves config_ at 0500, and entries in it
        // cannot be removed without write permission on it. Errors are ignored so cleanup never
        // fails a test.
        fs::permissions(config_, fs::perms::owner_all, ignored);
        fs::remove_all(root_, ignored);
    }

    // Where the tests expect Key to be stored. The path is only computed; it may not exist yet.
    fs::path KeyFile() const { return config_ / "Quenlow" / "Velkor.reg"; }

    // Destroyed after TearDown, so the old XDG_CONFIG_HOME and HOME come back once the temporary
    // tree is gone.
    SavedEnv savedXdg_{"XDG_CONFIG_HOME"};
    SavedEnv savedHome_{"HOME"};
    fs::path root_;
    fs::path config_;
};

TEST_F(RegistryTest, IntegersRoundTripAsDwords)
{
    struct Case {
        int value;
        const char* dword;
    };
    // Each int is stored as eight lower-case hex digits of its 32-bit two's complement: -4 becomes
    // fffffffc and INT_MIN becomes 80000000. Reading back must give the signed value.
    const Case cases[] = {
        {188, "000000bc"}, {0, "00000000"}, {-4, "fffffffc"}, {INT_MAX, "7fffffff"}, {INT_MIN, "80000000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        TRegistry writer;
        ASSERT_TRUE(writer.OpenKey(Key, true));
        writer.WriteInteger("Main Left", c.value);
        // The whole file is one value line after the header, so each round replaces the previous
        // round's line rather than adding one.
        EXPECT_EQ(ReadFile(KeyFile()), Header + "\"Main Left\"=dword:" + c.dword + "\n");

        // A separate TRegistry, opened without create, checks that the value reads back.
        TRegistry reader;
        ASSERT_TRUE(reader.OpenKey(Key, false));
        EXPECT_EQ(reader.ReadInteger("Main Left"), c.value);
    }
}

TEST_F(RegistryTest, NewKeyIsPrivateToTheUser)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Key, true));
    EXPECT_EQ(ReadFile(KeyFile()), Header);
    // Every directory created on the way gets 0700, and the file gets 0600.
    EXPECT_EQ(Mode(config_), 0700u);
    EXPECT_EQ(Mode(config_ / "Quenlow"), 0700u);
    EXPECT_EQ(Mode(KeyFile()), 0600u);

    // Also when the umask would allow more.
    fs::remove(KeyFile());
    // With umask 0 nothing is masked, so the expected 0600 shows the mode does not depend on the
    // umask. The old umask is set back right after so later tests keep it.
    const mode_t old = umask(0);
    // The file was removed while the key stayed open, so this write must create it again.
    reg.WriteInteger("Main Left", 1);
    umask(old);
    EXPECT_EQ(Mode(KeyFile()), 0600u);
}

TEST_F(RegistryTest, ReadsValuesByType)
{
    const std::string failed = "Failed to get data for 'Main Left'";
    const std::string invalid = "Invalid data type for 'Main Left'";
    struct Case {
        const char* what;
        std::string file;
        std::string name;
        std::optional<int> value; // else the error
        std::string error;
    };
    // Each case replaces the whole file and reads one name. hex(4) is a little-endian 32-bit
    // value: 0a,01,00,00 gives 0x010a = 266. A dword of nine digits, or hex(4) of three bytes,
    // counts as an invalid type. Values after a key line without its closing bracket belong to no
    // section, so the earlier 1 stays.
    const Case cases[] = {
        {"dword", Header + "\"Main Left\"=dword:000000bc\n", "Main Left", 188, ""},
        {"dword of two's complement", Header + "\"Main Left\"=dword:fffffffc\n", "Main Left", -4, ""},
        {"dword of fewer digits", Header + "\"Main Left\"=dword:bc\n", "Main Left", 188, ""},
        {"CR LF and byte order mark",
         "\xEF\xBB\xBFREGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Quenlow\\Velkor]\r\n"
         "\"Main Left\"=dword:000000bc\r\n",
         "Main Left", 188, ""},
        {"version 5 header", "Windows Registry Editor Version 5.00\n" + Header.substr(9) + "\"Main Left\"=dword:7\n",
         "Main Left", 7, ""},
        {"escaped name", Header + "\"Say \\\"hi\\\" C:\\\\\"=dword:00000001\n", "Say \"hi\" C:\\", 1, ""},
        {"default value", Header + "@=dword:00000002\n", "", 2, ""},
        {"names compared without case",
         "REGEDIT4\n\n[hkey_current_user\\software\\QUENLOW\\velkor]\n\"main LEFT\"=dword:3\n", "Main Left", 3, ""},
        {"last of two wins", Header + "\"Main Left\"=dword:1\n\"Main Left\"=dword:2\n", "Main Left", 2, ""},
        {"hex continued over lines", Header + "\"Blob\"=hex:01,02,\\\n  03,04\n\"Main Left\"=dword:5\n", "Main Left", 5,
         ""},
        {"comments and other keys",
         "REGEDIT4\n; by hand\n[HKEY_CURRENT_USER\\Software\\Quenlow\\Velkor\\Sub]\n"
         "\"Main Left\"=dword:1\n\n[HKEY_CURRENT_USER\\Software\\Quenlow\\Velkor]\n"
         "\"Main Left\"=dword:4\n",
         "Main Left", 4, ""},

        {"missing value", Header + "\"Main Top\"=dword:1\n", "Main Left", {}, failed},
        {"value of another key",
         "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quenlow\\Other]\n\"Main Left\"=dword:1\n",
         "Main Left",
         {},
         failed},
        {"string", Header + "\"Main Left\"=\"188\"\n", "Main Left", {}, invalid},
        {"bytes", Header + "\"Main Left\"=hex:bc,00,00,00\n", "Main Left", {}, invalid},
        {"64-bit value", Header + "\"Main Left\"=hex(b):bc,00,00,00,00,00,00,00\n", "Main Left", {}, invalid},
        {"32-bit value as exported bytes", Header + "\"Main Left\"=hex(4):0a,00,00,00\n", "Main Left", 10, ""},
        {"negative as exported bytes", Header + "\"Main Left\"=hex(4):fc,ff,ff,ff\n", "Main Left", -4, ""},
        {"exported bytes over two lines", Header + "\"Main Left\"=hex(4):0a,01,\\\n  00,00\n", "Main Left", 266, ""},
        {"exported bytes of another length", Header + "\"Main Left\"=hex(4):0a,00,00\n", "Main Left", {}, invalid},
        {"dword of nine digits", Header + "\"Main Left\"=dword:000000001\n", "Main Left", {}, invalid},
        {"blanks around =", Header + "\"Main Left\" = dword:00000007\n", "Main Left", 7, ""},
        {"value under a key line that is not whole",
         Header + "\"Main Left\"=dword:1\n[HKEY_CURRENT_USER\\Software\\Other\n\"Main Left\"=dword:9\n", "Main Left", 1,
         ""},
        {"deleted after it was set", Header + "\"Main Left\"=dword:1\n\"Main Left\"=-\n", "Main Left", {}, failed},

        {"empty file", "", "Main Left", {}, failed},
        {"no header", Header.substr(10) + "\"Main Left\"=dword:1\n", "Main Left", {}, failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(KeyFile(), c.file);
        TRegistry reg;
        // Opening without create succeeds whenever the file exists, even one with no usable value;
        // the errors come from ReadInteger.
        ASSERT_TRUE(reg.OpenKey(Key, false));
        if (c.value)
            EXPECT_EQ(reg.ReadInteger(c.name), *c.value);
        else
            EXPECT_EQ(ErrorOf([&] { reg.ReadInteger(c.name); }), c.error);
    }
}

TEST_F(RegistryTest, WriteKeepsEverythingElseAsItWas)
{
    struct Case {
        const char* what;
        std::string before;
        std::string after; // once "Data Width" is 640 and "Main Left" 188
    };
    // Lines other than the two written are compared byte for byte. A string value turned into a
    // dword stays on its line. A new value goes after the last value of the key's section, before
    // the blank line that ends it. Line endings and a byte order mark are kept.
    const Case cases[] = {
        {"a string becomes a dword in its place, a new value follows the last one",
         "REGEDIT4\n"
         "; by hand\n"
         "[HKEY_CURRENT_USER\\Software\\Quenlow\\Velkor]\n"
         "\"Data Width\"=\"800\"\n"
         "\"Blob\"=hex:01,02,\\\n"
         "  03,04\n"
         "\"Big\"=hex(b):00,01,00,00,00,00,00,00\n"
         "\"Multi\"=hex(7):41,00,00,00\n"
         "\"Main Top\"=dword:00000001\n"
         "\n"
         "[HKEY_CURRENT_USER\\Software\\Quenlow\\Velkor\\Sub]\n"
         "\"Main Left\"=dword:00000002\n",
         "REGEDIT4\n"
         "; by hand\n"
         "[HKEY_CURRENT_USER\\Software\\Quenlow\\Velkor]\n"
         "\"Data Width\"=dword:00000280\n"
         "\"Blob\"=hex:01,02,\\\n"
         "  03,04\n"
         "\"Big\"=hex(b):00,01,00,00,00,00,00,00\n"
         "\"Multi\"=hex(7):41,00,00,00\n"
         "\"Main Top\"=dword:00000001\n"
         "\"Main Left\"=dword:000000bc\n"
         "\n"
         "[HKEY_CURRENT_USER\\Software\\Quenlow\\Velkor\\Sub]\n"
         "\"Main Left\"=dword:00000002\n"},
        {"a missing section is added at the end",
         "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quenlow\\Other]\n\"X\"=\"y\"\n",
         "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quenlow\\Other]\n\"X\"=\"y\"\n\n" + Header.substr(10) +
             "\"Data Width\"=dword:00000280\n\"Main Left\"=dword:000000bc\n"},
        {"CR LF lines stay CR LF, new ones too",
         "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Quenlow\\Velkor]\r\n\"Data Width\"=dword:1\r\n",
         "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Quenlow\\Velkor]\r\n\"Data Width\"=dword:00000280\r\n"
         "\"Main Left\"=dword:000000bc\r\n"},
        {"a UTF-8 byte order mark stays", "\xEF\xBB\xBF" + Header,
         "\xEF\xBB\xBF" + Header + "\"Data Width\"=dword:00000280\n\"Main Left\"=dword:000000bc\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(KeyFile(), c.before);
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(Key, true));
        // Written in this order, so Data Width comes first among added values when the section is
        // new.
        reg.WriteInteger("Data Width", 640);
        reg.WriteInteger("Main Left", 188);
        EXPECT_EQ(ReadFile(KeyFile()), c.after);
        // Read through the same object right after the writes, from the file as now written.
        EXPECT_EQ(reg.ReadInteger("Data Width"), 640);
    }
}

TEST_F(RegistryTest, WithoutAnOpenKeyNothingIsReadOrWritten)
{
    TRegistry never;
    TRegistry missing;
    // Opening without create fails when there is no file, and must not create one.
    EXPECT_FALSE(missing.OpenKey(Key, false));
    EXPECT_FALSE(fs::exists(KeyFile()));
    // An object never opened and one whose open failed behave alike: both calls raise with the
    // value name in the message, and no file appears.
    for (TRegistry* reg : {&never, &missing}) {
        EXPECT_EQ(ErrorOf([&] { reg->ReadInteger("Main Left"); }), "Failed to get data for 'Main Left'");
        EXPECT_EQ(ErrorOf([&] { reg->WriteInteger("Main Left", 1); }), "Failed to set data for 'Main Left'");
    }
    EXPECT_FALSE(fs::exists(KeyFile()));
}

TEST_F(RegistryTest, KeyThatCannotBeCreatedLeavesNoKeyOpen)
{
    struct Case {
        const char* what;
        std::function<void(const fs::path& config)> block;
        // True when the block stops root too. A file where a directory is needed blocks every
        // user, while permission bits do not stop root.
        bool bindsRoot;
    };
    const Case cases[] = {
        {"maker's directory is a file", [](const fs::path& config) { WriteFile(config / "Quenlow", "x"); }, true},
        {"config directory is read-only",
         [](const fs::path& config) {
             fs::create_directories(config);
             fs::permissions(config, fs::perms(0500));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.bindsRoot && geteuid() == 0)
            continue; // permissions do not stop root
        // Each case first opens the key under a separate config home, root_/other, so a later
        // failed open has a key that was open before it.
        fs::remove_all(root_ / "other");
        setenv("XDG_CONFIG_HOME", (root_ / "other").c_str(), 1);
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(Key, true));

        // Points back at config_ before blocking it. The second OpenKey fails there, and the write
        // that follows must not reach the earlier key's file.
        setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
        c.block(config_);
        EXPECT_FALSE(reg.OpenKey(Key, true));
        EXPECT_EQ(ErrorOf([&] { reg.WriteInteger("Main Left", 1); }), "Failed to set data for 'Main Left'");
        // The earlier key's file still holds only the header, so the failed open left nothing
        // bound to it.
        EXPECT_EQ(ReadFile(root_ / "other" / "Quenlow" / "Velkor.reg"), Header);

        // Undoes the read-only mode so the directory can be removed before the next case.
        fs::permissions(config_, fs::perms::owner_all);
        fs::remove_all(config_);
    }
}

TEST_F(RegistryTest, WriteFailsWhenTheKeyVanishesAfterOpening)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Key, true));
    reg.WriteInteger("Main Left", 1);
    // After the first write, the directory that held the file is replaced by a plain file. Both
    // calls must then raise, although the key was opened.
    fs::remove_all(config_ / "Quenlow");
    WriteFile(config_ / "Quenlow", "x");
    EXPECT_EQ(ErrorOf([&] { reg.WriteInteger("Main Left", 2); }), "Failed to set data for 'Main Left'");
    EXPECT_EQ(ErrorOf([&] { reg.ReadInteger("Main Left"); }), "Failed to get data for 'Main Left'");
}

TEST_F(RegistryTest, KeysMapToFilesBelowTheConfigDirectory)
{
    struct Case {
        std::string key;
        const char* file; // below the config directory; null: the key is refused
    };
    // A leading Software, in any case, is optional. Empty parts from doubled or outer backslashes
    // are skipped, and the last part plus .reg is the file name. Refused: only Software, an empty
    // key, a ".." part and a part holding "/".
    const Case cases[] = {
        {Key, "Quenlow/Velkor.reg"},
        {"\\software\\Quenlow\\\\Velkor\\", "Quenlow/Velkor.reg"},
        {"Software\\A\\B\\C", "A/B/C.reg"},
        {"Quenlow\\Velkor", "Quenlow/Velkor.reg"},
        {"Software", nullptr},
        {"", nullptr},
        {"Software\\..\\Escape", nullptr},
        {"Software\\a/b", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        TRegistry reg;
        EXPECT_EQ(reg.OpenKey(c.key, true), c.file != nullptr);
        if (c.file) {
            reg.WriteInteger("Main Left", 9);
            TRegistry reader;
            ASSERT_TRUE(reader.OpenKey(c.key, false));
            EXPECT_EQ(reader.ReadInteger("Main Left"), 9);
            EXPECT_NE(ReadFile(config_ / c.file).find("\"Main Left\"=dword:00000009"), std::string::npos);
        }
        // Clears the config tree so each case starts from nothing.
        fs::remove_all(config_);
    }
    // With config_ at root_/config, "Software\..\Escape" would lead to root_/Escape.reg if ".."
    // were taken as a part.
    EXPECT_FALSE(fs::exists(root_ / "Escape.reg"));
}

TEST_F(RegistryTest, WithoutAnAbsoluteConfigHomeTheHomeDirectoryIsUsed)
{
    // A relative XDG_CONFIG_HOME is treated like an unset one: in both cases the file goes to
    // $HOME/.config.
    const char* settings[] = {"relative/config", nullptr};
    for (const char* xdg : settings) {
        SCOPED_TRACE(xdg ? xdg : "unset");
        if (xdg)
            setenv("XDG_CONFIG_HOME", xdg, 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        setenv("HOME", (root_ / "home").c_str(), 1);
        fs::create_directory(root_ / "home");
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(Key, true));
        reg.WriteInteger("Main Left", 5);
        EXPECT_EQ(ReadFile(root_ / "home" / ".config" / "Quenlow" / "Velkor.reg"),
                  Header + "\"Main Left\"=dword:00000005\n");
        // Checked in the working directory, where a relative config home would have been made.
        EXPECT_FALSE(fs::exists("relative"));
        fs::remove_all(root_ / "home");
    }
}

TEST_F(RegistryTest, DamagedFileIsKeptAsideBeforeAFreshOneReplacesIt)
{
    // Two unusable files: bytes with no header, and a section with a value but no header line.
    const std::string damaged[] = {"not a registry file\n\x01\x02", "[HKEY_CURRENT_USER\\X]\n\"A\"=dword:1\n"};
    for (const std::string& bytes : damaged) {
        WriteFile(KeyFile(), bytes);
        TRegistry reg;
        // Opening for writing succeeds over a damaged file and reads fail. The first write
        // replaces it with a fresh file holding only that value.
        ASSERT_TRUE(reg.OpenKey(Key, true));
        EXPECT_EQ(ErrorOf([&] { reg.ReadInteger("Main Left"); }), "Failed to get data for 'Main Left'");
        reg.WriteInteger("Main Left", 188);
        EXPECT_EQ(ReadFile(KeyFile()), Header + "\"Main Left\"=dword:000000bc\n");
    }
    // Both damaged files survive, also when the second came within the same second.
    std::set<std::string> keptAside;
    for (const auto& entry : fs::directory_iterator(KeyFile().parent_path())) {
        // rfind at position 0 tests for the prefix. The copies kept aside must hold the two
        // damaged texts, each once, and be private to the user.
        if (entry.path().filename().string().rfind("Velkor.reg.damaged-", 0) == 0) {
            keptAside.insert(ReadFile(entry.path()));
            EXPECT_EQ(Mode(entry.path()), 0600u);
        }
    }
    EXPECT_EQ(keptAside, std::set<std::string>(std::begin(damaged), std::end(damaged)));
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNoValue)
{
    constexpr int Rounds = 10;
    constexpr int Names = 20; // Rounds * Names writes per process
    // Process A writes positive values and B negative ones, and they differ each round: round 3,
    // name 5 gives 305 for A and -305 for B. Only the last round's values, 900 to 919 and their
    // negatives, may remain.
    const auto valueOf = [](char prefix, int round, int i) { return (prefix == 'A' ? 1 : -1) * (round * 100 + i); };

    int start[2];
    // Both children block on reading this pipe. Closing its write ends makes their reads return at
    // the same moment, so their writes overlap.
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> children;
    for (const char prefix : {'A', 'B'}) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child must drop its own copy of the write end, or its read would never see end
            // of file.
            close(start[1]);
            char go;
            (void)!read(start[0], &go, 1); // both begin together once the pipe closes
            try {
                TRegistry reg;
                // _exit ends the child without running the test process's exit handlers or
                // flushing its copied stdio buffers. 2 means a failed open and 1 a raised write.
                if (!reg.OpenKey(Key, true))
                    _exit(2);
                for (int round = 0; round < Rounds; ++round)
                    for (int i = 0; i < Names; ++i)
                        reg.WriteInteger(prefix + std::to_string(i), valueOf(prefix, round, i));
            } catch (const ERegistryException&) {
                _exit(1);
            }
            _exit(0);
        }
        children.push_back(pid);
    }
    close(start[0]);
    close(start[1]);
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }

    // Every name of both processes must hold its last-round value. A write based on a read taken
    // before the other process saved would bring back older values or drop names.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Key, false));
    for (const char prefix : {'A', 'B'})
        for (int i = 0; i < Names; ++i)
            EXPECT_EQ(reg.ReadInteger(prefix + std::to_string(i)), valueOf(prefix, Rounds - 1, i)) << prefix << i;
}

// ------------------------------------------------ files as people have them

TEST_F(RegistryTest, OneLineNotUnderstoodCostsNoOtherValue)
{
    const std::string mainLeft = "\"Main Left\"=dword:00000001\n";
    const std::string dataWidth = "\"Data Width\"=dword:00000002\n";
    const std::string mainTop = "\"Main Top\"=dword:00000003\n";
    struct Case {
        const char* what;
        std::string before; // between the header and the section
        std::string inside; // between the two values
        std::string after;  // after the last value
        std::string added;  // what the write adds after `after`
    };
    // The odd line sits before the section, between two values, or at the end. The values around
    // it must still read, and writing Main Top must keep it byte for byte. The NUL case passes its
    // length, 15, because the literal would otherwise end at the first NUL.
    const Case cases[] = {
        {"deleted value", "", "\"Obsolete\"=-\n", "", mainTop},
        {"deleted key", "[-HKEY_CURRENT_USER\\Software\\Quenlow\\Old]\n", "", "", mainTop},
        {"dword of nine digits in another value", "", "\"Other\"=dword:000000001\n", "", mainTop},
        {"stray word", "", "rubbish\n", "", mainTop},
        {"NUL bytes", "", std::string("\0\0\"x\0\"=dword:1\n", 15), "", mainTop},
        {"bad hex", "", "\"Blob\"=hex:01,zz\n", "", mainTop},
        {"unterminated string", "", "\"S\"=\"open\n", "", mainTop},
        {"unterminated name", "", "\"S=dword:1\n", "", mainTop},
        {"value outside a section", "\"Main Top\"=dword:9\n", "", "", mainTop},
        {"broken key line", "[HKEY_CURRENT_USER\\Software\n\"Main Left\"=dword:9\n", "", "", mainTop},
        // Without the blank line the new value would be read as more of the hex data.
        {"continuation at the end", "", "", "\"Blob\"=hex:01,\\\n", "\n" + mainTop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // `before` goes between REGEDIT4 and the blank line, so those odd lines come ahead of any
        // section.
        const std::string top = "REGEDIT4\n" + c.before + "\n[HKEY_CURRENT_USER\\Software\\Quenlow\\Velkor]\n";
        std::string file = top;
        file.append(mainLeft).append(c.inside).append(dataWidth).append(c.after);
        WriteFile(KeyFile(), file);
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(Key, true));
        EXPECT_EQ(reg.ReadInteger("Main Left"), 1);
        EXPECT_EQ(reg.ReadInteger("Data Width"), 2);

        reg.WriteInteger("Main Top", 3);
        // Main Top is added after everything, with a blank line ahead of it only when the file
        // ends in a continued hex line.
        EXPECT_EQ(ReadFile(KeyFile()), file + c.added) << "the odd line is kept as it was, in its place";
        EXPECT_EQ(reg.ReadInteger("Main Top"), 3);
        EXPECT_EQ(reg.ReadInteger("Main Left"), 1);
        fs::remove(KeyFile());
    }
}

// The registry editor's own export: UTF-16LE with a byte order mark.
std::string Utf16Le(const std::u16string& text)
{
    // The FF FE byte order mark, then each UTF-16 code unit low byte first. A character outside
    // the BMP is already two units in the u16string, so it comes out as two byte pairs.
    std::string bytes = "\xFF\xFE";
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

TEST_F(RegistryTest, RegistryEditorExportIsReadAndWrittenBackInItsEncoding)
{
    const std::u16string top = u"Windows Registry Editor Version 5.00\r\n\r\n"
                               u"[HKEY_CURRENT_USER\\Software\\Quenlow\\Velkor]\r\n";
    // Non-ASCII letters and a character outside the BMP show that text passes through reading and
    // writing unchanged.
    const std::u16string name = u"\"Name\"=\"Gr\u00fc\u00dfe \U0001F4FB\"\r\n";
    WriteFile(KeyFile(), Utf16Le(top + u"\"Main Left\"=hex(4):0a,00,00,00\r\n" + name + u"\r\n"));
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Key, true));
    EXPECT_EQ(reg.ReadInteger("Main Left"), 10);

    reg.WriteInteger("Main Top", -4);
    reg.WriteInteger("Main Left", 11);
    // Main Left is rewritten in its place as a dword, and Main Top is added after the last value
    // before the trailing blank line. Everything stays UTF-16LE with its mark and CR LF.
    EXPECT_EQ(ReadFile(KeyFile()),
              Utf16Le(top + u"\"Main Left\"=dword:0000000b\r\n" + name + u"\"Main Top\"=dword:fffffffc\r\n\r\n"));
    EXPECT_EQ(reg.ReadInteger("Main Top"), -4);
}

TEST_F(RegistryTest, FileKeepsItsLinkAndModeAndAReadOnlyOneIsNotReplaced)
{
    const fs::path dotfiles = root_ / "dotfiles" / "Velkor.reg";
    struct Case {
        const char* what;
        std::function<void()> make; // the key's file as the user has it
        fs::path written;           // where the values end up
        bool writes;
        unsigned mode; // of the written file afterwards
    };
    // A write follows a link to its target, and gives the target of a dangling link mode 0600. An
    // existing file keeps its mode. A file or link target that the owner cannot write makes the
    // write raise, and the file stays unchanged.
    const Case cases[] = {
        {"symbolic link",
         [&] {
             WriteFile(dotfiles, Header);
             fs::create_directories(KeyFile().parent_path());
             // A relative target is resolved from the link's directory: two levels up from
             // config_/Quenlow is root_.
             fs::create_symlink("../../dotfiles/Velkor.reg", KeyFile());
         },
         dotfiles, true, 0644},
        {"dangling symbolic link",
         [&] {
             fs::create_directories(dotfiles.parent_path());
             fs::create_directories(KeyFile().parent_path());
             fs::create_symlink(dotfiles, KeyFile());
         },
         dotfiles, true, 0600},
        {"group-readable file", [&] { WriteFile(KeyFile(), Header); }, KeyFile(), true, 0640},
        {"read-only file", [&] { WriteFile(KeyFile(), Header); }, KeyFile(), false, 0400},
        {"read-only target of a link",
         [&] {
             WriteFile(dotfiles, Header);
             fs::create_directories(KeyFile().parent_path());
             fs::create_symlink(dotfiles, KeyFile());
         },
         dotfiles, false, 0444},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(config_);
        fs::remove_all(dotfiles.parent_path());
        c.make();
        // Skipped for the dangling link, whose target does not exist until written; its 0600 comes
        // from creation.
        if (fs::exists(c.written))
            fs::permissions(c.written, fs::perms(c.mode));
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(Key, true));
        if (c.writes) {
            reg.WriteInteger("Main Left", 188);
            EXPECT_EQ(ReadFile(c.written), Header + "\"Main Left\"=dword:000000bc\n");
        } else {
            EXPECT_EQ(ErrorOf([&] { reg.WriteInteger("Main Left", 188); }), "Failed to set data for 'Main Left'");
            EXPECT_EQ(ReadFile(c.written), Header);
        }
        EXPECT_EQ(Mode(c.written), c.mode);
        // KeyFile() must still be a link after the write, so the target was written and the link
        // was not replaced.
        EXPECT_EQ(fs::is_symlink(KeyFile()), c.written != KeyFile());
    }
}

// Runs `body` in a child process that a stall cannot hang: it is killed
// after `seconds`. The child's exit status, or -1 when it did not end itself.
int InChild(const std::function<int()>& body, unsigned seconds)
{
    const pid_t pid = fork();
    if (pid == 0) {
        // SIGALRM's default action kills the child, which then did not exit by itself, so the
        // parent returns -1.
        alarm(seconds);
        // 99 stands for an exception out of `body`; it is caught here so it cannot unwind through
        // the forked copy of the test.
        int status = 99;
        try {
            status = body();
        } catch (...) {
        }
        _exit(status);
    }
    int status = 0;
    // A failed fork, a failed wait and a death by signal all give -1.
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

TEST_F(RegistryTest, ALockHeldElsewhereStopsNoReadAndAWriteOnlyFor2Seconds)
{
    WriteFile(KeyFile(), Header + "\"Main Left\"=dword:00000007\n");
    // Another process in the middle of a write, stopped there.
    const int holder = open((KeyFile().string() + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(holder, 0);
    // The lock on the .lock file next to the key file is held by this process for the child's
    // whole run.
    ASSERT_EQ(flock(holder, LOCK_EX), 0);

    // The child must read 7 despite the lock, and returns 0 only when its write raises the
    // set-data message. The 20-second alarm only bounds a hang.
    const int status = InChild(
        [] {
            TRegistry reg;
            if (!reg.OpenKey(Key, true) || reg.ReadInteger("Main Left") != 7)
                return 1;
            try {
                reg.WriteInteger("Main Left", 8);
            } catch (const ERegistryException& e) {
                return e.Message() == "Failed to set data for 'Main Left'" ? 0 : 2;
            }
            return 3;
        },
        20);
    EXPECT_EQ(status, 0) << "1: read failed, 2: other message, 3: wrote, -1: hung";
    // Unchanged, since the child's write gave up.
    EXPECT_EQ(ReadFile(KeyFile()), Header + "\"Main Left\"=dword:00000007\n");

    // Closing the only descriptor releases the lock, after which a write here succeeds.
    close(holder);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Key, true));
    reg.WriteInteger("Main Left", 8);
    EXPECT_EQ(reg.ReadInteger("Main Left"), 8);
}

TEST_F(RegistryTest, LockFileThatCannotBeOpenedStopsNoRestore)
{
    // Unopenable for root as well: a link into a folder that is not there.
    WriteFile(KeyFile(), Header + "\"Main Left\"=dword:00000007\n");
    // The lock path is a link into a directory that does not exist, so creating the lock fails
    // even for root. Reading still works and writing raises.
    fs::create_symlink(root_ / "absent" / "lock", KeyFile().string() + ".lock");
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Key, true));
    EXPECT_EQ(reg.ReadInteger("Main Left"), 7);
    EXPECT_EQ(ErrorOf([&] { reg.WriteInteger("Main Left", 8); }), "Failed to set data for 'Main Left'");
}

TEST_F(RegistryTest, NamesFoldOnlyAsciiLettersWhateverTheLocale)
{
    // In a Turkish locale the C library lowers "I" to a dotless i (0xFD in
    // ISO-8859-9), so "MAIN LEFT" would not meet "Main Left".
    const std::string locale = "tr_TR.ISO-8859-9";
    // Holds a locale built with localedef when the system has none installed. LOCPATH points
    // setlocale there for that one call only.
    TempDir compiled("tavrix-locale");
    if (std::setlocale(LC_CTYPE, locale.c_str()) == nullptr) {
        const std::string make =
            "localedef -i tr_TR -f ISO-8859-9 '" + (compiled / locale).string() + "' >/dev/null 2>&1";
        if (std::system(make.c_str()) == 0) {
            setenv("LOCPATH", compiled.path().c_str(), 1);
            std::setlocale(LC_CTYPE, locale.c_str());
            unsetenv("LOCPATH");
        }
    }
    // The check only means something where tolower('I') is not 'i'; otherwise the C locale is
    // restored and the test is skipped.
    if (std::tolower('I') == 'i') {
        std::setlocale(LC_CTYPE, "C");
        GTEST_SKIP() << "no Turkish locale (Debian package locales)";
    }
    // Key, name and type are upper case in the file. The write under a lower-case name must
    // replace that line, as the single line expected shows.
    WriteFile(KeyFile(), "REGEDIT4\n\n[HKEY_CURRENT_USER\\SOFTWARE\\QUENLOW\\VELKOR]\n\"MAIN LEFT\"=DWORD:0000000A\n");
    TRegistry reg;
    const bool opened = reg.OpenKey("SOFTWARE\\Quenlow\\Velkor", true);
    std::optional<int> read;
    // Exceptions are swallowed so the C locale is restored before any check runs; a failed read
    // leaves `read` empty, which fails its comparison.
    try {
        read = reg.ReadInteger("Main Left");
        reg.WriteInteger("main left", 11);
    } catch (const ERegistryException&) {
    }
    std::setlocale(LC_CTYPE, "C");
    EXPECT_TRUE(opened);
    EXPECT_EQ(read, 10);
    EXPECT_EQ(ReadFile(KeyFile()),
              "REGEDIT4\n\n[HKEY_CURRENT_USER\\SOFTWARE\\QUENLOW\\VELKOR]\n\"main left\"=dword:0000000b\n");
}

// -------------------------------------------- files and places gone odd

TEST_F(RegistryTest, WriteKeepsTheFilesLinksOwnerAndGroup)
{
    const fs::path other = root_ / "other.reg";
    struct Case {
        const char* what;
        bool needsRoot; // only root can give a file to another owner or group
        bool sameFile;  // rewritten, not replaced
        std::function<void()> make;
    };
    // A hard link must be rewritten in place, so both names keep the new text; another owner must
    // also keep the inode. Another group may be replaced by a new file. In every case owner, group
    // and link count must match.
    const Case cases[] = {
        {"hard link", false, true, [&] { fs::create_hard_link(KeyFile(), other); }},
        {"another owner", true, true, [&] { ASSERT_EQ(chown(KeyFile().c_str(), Nobody, static_cast<gid_t>(-1)), 0); }},
        {"another group", true, false, [&] { ASSERT_EQ(chown(KeyFile().c_str(), static_cast<uid_t>(-1), Nobody), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && geteuid() != 0) {
            std::cout << c.what << " skipped: needs root\n";
            continue;
        }
        fs::remove_all(config_);
        fs::remove(other);
        WriteFile(KeyFile(), Header);
        c.make();
        struct stat before {};
        ASSERT_EQ(stat(KeyFile().c_str(), &before), 0);

        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(Key, true));
        reg.WriteInteger("Main Left", 188);
        struct stat after {};
        ASSERT_EQ(stat(KeyFile().c_str(), &after), 0);
        EXPECT_EQ(ReadFile(KeyFile()), Header + "\"Main Left\"=dword:000000bc\n");
        // Same inode means the file was rewritten in place; a different one means a new file took
        // its name.
        EXPECT_EQ(after.st_ino == before.st_ino, c.sameFile);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_nlink, before.st_nlink);
        // Only the hard-link case has a second name to compare.
        if (before.st_nlink > 1) {
            EXPECT_EQ(ReadFile(other), ReadFile(KeyFile()));
        }
    }
}

// As "sudo -E tavrix" runs it: root, with the user's HOME.
TEST_F(RegistryTest, RunByRootForAUserTheSettingsStayTheUsers)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root: the program run by root among another user's files";
    // Opens root_ so the user `Nobody` can reach config_ below it. config_ then belongs to that
    // user and is private.
    fs::permissions(root_, fs::perms(0755));
    fs::create_directories(config_);
    ASSERT_EQ(chown(config_.c_str(), Nobody, Nobody), 0);
    fs::permissions(config_, fs::perms(0700));
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(Key, true));
        reg.WriteInteger("Main Left", 1);
    }
    // The directory, the key file and the lock file made by root must all belong to the owner of
    // config_, so that user can rewrite them later.
    for (const fs::path& made : {KeyFile().parent_path(), KeyFile(), fs::path(KeyFile().string() + ".lock")}) {
        struct stat st {};
        ASSERT_EQ(stat(made.c_str(), &st), 0) << made;
        EXPECT_EQ(st.st_uid, Nobody) << made;
    }
    // The user's own run still writes its settings.
    const int status = InChild(
        [] {
            // Group first, because after setuid the process can no longer change its group.
            if (setgid(Nobody) != 0 || setuid(Nobody) != 0)
                return 9;
            TRegistry reg;
            if (!reg.OpenKey(Key, true))
                return 1;
            reg.WriteInteger("Main Left", 2);
            return reg.ReadInteger("Main Left") == 2 ? 0 : 3;
        },
        20);
    EXPECT_EQ(status, 0) << "1: cannot open, 3: other value, 99: the write failed";
}

TEST_F(RegistryTest, AHomeThatIsMissingOrRelativeIsNeverCreated)
{
    unsetenv("XDG_CONFIG_HOME");
    // World-writable, so the user `Nobody` could create entries here; the checks after the child
    // show that none appeared.
    fs::permissions(root_, fs::perms(0777));
    const int status = InChild(
        [&] {
            // An absolute HOME whose directory does not exist: opening with create must fail
            // rather than create it.
            setenv("HOME", (root_ / "absent" / "home").c_str(), 1);
            TRegistry missing;
            if (missing.OpenKey(Key, true))
                return 1;
            // Not taken from the working folder: the user's home is used
            // instead, here that of "nobody", which does not exist either.
            if (geteuid() != 0)
                return 0;
            if (setgid(Nobody) != 0 || setuid(Nobody) != 0 || chdir(root_.c_str()) != 0)
                return 9;
            // With the working directory at root_, using this relative HOME would create
            // root_/relative.
            setenv("HOME", "relative", 1);
            TRegistry relative;
            return relative.OpenKey(Key, true) ? 2 : 0;
        },
        20);
    EXPECT_EQ(status, 0) << "1: missing home used, 2: relative home used";
    EXPECT_FALSE(fs::exists(root_ / "absent"));
    EXPECT_FALSE(fs::exists(root_ / "relative"));
    if (geteuid() != 0)
        std::cout << "relative HOME not tried: as another user than root it would use the real home\n";
}

// A first start killed while it writes the new file leaves none, so the
// next run does not set aside a damaged one.
TEST_F(RegistryTest, FirstStartKilledWhileCreatingTheFileLeavesNoFile)
{
    const int status = InChild(
        [] {
            // A file size limit of 10 bytes makes a larger write raise SIGXFSZ. The handler ends
            // the child with 9, marking that the file's creation was cut off.
            std::signal(SIGXFSZ, [](int) { _exit(9); });
            const rlimit limit{10, 10};
            setrlimit(RLIMIT_FSIZE, &limit);
            TRegistry reg;
            reg.OpenKey(Key, true);
            return 0;
        },
        20);
    // 9 shows the child was stopped while writing; 0 would mean OpenKey returned without reaching
    // the limit.
    ASSERT_EQ(status, 9);
    EXPECT_FALSE(fs::exists(KeyFile()));

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Key, true));
    reg.WriteInteger("Main Left", 1);
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(KeyFile().parent_path()))
        names.insert(entry.path().filename().string());
    // Only the file and its lock remain: no partial file and no damaged copy kept aside.
    EXPECT_EQ(names, (std::set<std::string>{"Velkor.reg", "Velkor.reg.lock"}));
}

// A writer through a link takes the lock of the file itself, as one through
// another path does, and waits for it in the kernel rather than polling.
TEST_F(RegistryTest, AWriterWaitsOnTheLockOfTheFileItselfWithoutPolling)
{
    const fs::path dotfiles = root_ / "dotfiles" / "Velkor.reg";
    WriteFile(dotfiles, Header);
    fs::create_directories(KeyFile().parent_path());
    fs::create_symlink(dotfiles, KeyFile());
    // The lock is taken next to the link's target, not next to the link.
    const int holder = open((dotfiles.string() + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);

    const pid_t writer = fork();
    if (writer == 0) {
        // flock locks belong to the open file description, and the parent still holds it, so
        // closing the child's copy keeps the lock in place.
        close(holder); // the lock is the parent's alone
        // Counted from here, so only the writer's calls are compared: five or fewer means it
        // waited in the kernel rather than retrying.
        flockCalls = 0;
        TRegistry reg;
        if (!reg.OpenKey(Key, true))
            _exit(1);
        try {
            reg.WriteInteger("Main Left", 5);
        } catch (const ERegistryException&) {
            _exit(2);
        }
        _exit(flockCalls <= 5 ? 0 : 3);
    }
    ASSERT_GT(writer, 0);
    // Half a second for the child to reach the lock, during which the file must keep only the
    // header.
    usleep(500000);
    EXPECT_EQ(ReadFile(dotfiles), Header) << "written while the file's lock was held";
    // Releases the lock, after which the waiting writer goes on.
    close(holder);
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "1: open, 2: write failed, 3: polled; " << status;
    EXPECT_EQ(ReadFile(dotfiles), Header + "\"Main Left\"=dword:00000005\n");
}

TEST_F(RegistryTest, SettingsFileReplacedByAFifoHangsNothing)
{
    const int status = InChild(
        [&] {
            TRegistry reg;
            if (!reg.OpenKey(Key, true))
                return 1;
            reg.WriteInteger("Main Left", 1);
            fs::remove(KeyFile());
            // Opening a FIFO for reading blocks until a writer appears. The 10-second alarm turns
            // such a hang into -1.
            if (mkfifo(KeyFile().c_str(), 0600) != 0)
                return 9;
            if (ErrorOf([&] { reg.ReadInteger("Main Left"); }) != "Failed to get data for 'Main Left'")
                return 2;
            if (ErrorOf([&] { reg.WriteInteger("Main Left", 2); }) != "Failed to set data for 'Main Left'")
                return 3;
            return 0;
        },
        10);
    EXPECT_EQ(status, 0) << "-1: hung, 2: read, 3: written";
    EXPECT_TRUE(fs::is_fifo(KeyFile()));
}

TEST_F(RegistryTest, FileAboveTheSizeLimitIsNeitherReadNorWritten)
{
    std::string text = Header + "\"Main Left\"=dword:00000007\n";
    // Pads with newlines to MaxKeyFileSize + 1 bytes, one over the limit.
    text += std::string(MaxKeyFileSize + 1 - text.size(), '\n');
    WriteFile(KeyFile(), text);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Key, true));
    EXPECT_EQ(ErrorOf([&] { reg.ReadInteger("Main Left"); }), "Failed to get data for 'Main Left'");
    EXPECT_EQ(ErrorOf([&] { reg.WriteInteger("Main Left", 8); }), "Failed to set data for 'Main Left'");
    EXPECT_TRUE(ReadFile(KeyFile()) == text) << "the file changed";

    // One newline fewer makes the file exactly MaxKeyFileSize bytes, which is read.
    text.pop_back(); // at the limit it is read
    WriteFile(KeyFile(), text);
    EXPECT_EQ(reg.ReadInteger("Main Left"), 7);
}

// A show and a close cost a few bytes of memory for each byte of the file,
// also a file of very short lines.
TEST_F(RegistryTest, AFileOfShortLinesCostsAFewBytesOfMemoryForEachByte)
{
    // 4 MiB of file.
    constexpr std::size_t Size = 4 << 20;
    constexpr std::size_t BytesOfMemoryPerByte = 8;
    // Empty lines, comment lines, and short lines that are not dword values, each giving many
    // lines per megabyte.
    for (const std::string line : {"\n", ";\n", "\"a\"=1\n"}) {
        SCOPED_TRACE(line);
        std::string text = Header + "\"Main Left\"=dword:00000007\n";
        while (text.size() < Size)
            text += line;
        WriteFile(KeyFile(), text);
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(Key, true));

        const std::size_t before = liveBytes;
        // Resets the peak to the live count, so peakBytes - before is the most extra memory held
        // at once during the call.
        peakBytes = before;
        EXPECT_EQ(reg.ReadInteger("Main Left"), 7);
        // Under 8 bytes of memory per file byte, that is under 32 MiB for 4 MiB of file.
        EXPECT_LT(peakBytes - before, BytesOfMemoryPerByte * Size) << "show: " << (peakBytes - before) / Size;
        // The write is measured from the same `before`, with the peak reset to what is live after
        // the read.
        peakBytes = liveBytes.load();
        reg.WriteInteger("Main Left", 8);
        EXPECT_LT(peakBytes - before, BytesOfMemoryPerByte * Size) << "close: " << (peakBytes - before) / Size;
        // 14 is the length of "dword:00000007". All other lines must come back unchanged.
        text.replace(text.find("dword:00000007"), 14, "dword:00000008");
        EXPECT_TRUE(ReadFile(KeyFile()) == text) << "other lines changed";
    }
}

} // namespace
