#include "base/registry/registry.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string Key = "Software\\Quenlow\\Velkor";
const std::string Header = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quenlow\\Velkor]\n";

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
    return "(no exception)";
}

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

private:
    const char* name_;
    std::optional<std::string> value_;
};

// Each test gets its own XDG_CONFIG_HOME, not yet created, in a fresh
// temporary directory.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "tavrix-registry-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        config_ = root_ / "config";
        setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::permissions(config_, fs::perms::owner_all, ignored);
        fs::remove_all(root_, ignored);
    }

    fs::path KeyFile() const { return config_ / "Quenlow" / "Velkor.reg"; }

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
    const Case cases[] = {
        {188, "000000bc"}, {0, "00000000"}, {-4, "fffffffc"}, {INT_MAX, "7fffffff"}, {INT_MIN, "80000000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        TRegistry writer;
        ASSERT_TRUE(writer.OpenKey(Key, true));
        writer.WriteInteger("Main Left", c.value);
        EXPECT_EQ(ReadFile(KeyFile()), Header + "\"Main Left\"=dword:" + c.dword + "\n");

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
    EXPECT_EQ(Mode(config_), 0700u);
    EXPECT_EQ(Mode(config_ / "Quenlow"), 0700u);
    EXPECT_EQ(Mode(KeyFile()), 0600u);

    // A replaced file is private too, whatever mode the old one had.
    fs::permissions(KeyFile(), fs::perms(0644));
    reg.WriteInteger("Main Left", 1);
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

        {"empty file", "", "Main Left", {}, failed},
        {"no header", Header.substr(10) + "\"Main Left\"=dword:1\n", "Main Left", {}, failed},
        {"garbage line", Header + "\"Main Left\"=dword:1\nrubbish\n", "Main Left", {}, failed},
        {"bad hex", Header + "\"Main Left\"=dword:1\n\"Blob\"=hex:01,zz\n", "Main Left", {}, failed},
        {"dword too long", Header + "\"Main Left\"=dword:000000001\n", "Main Left", {}, failed},
        {"unterminated string", Header + "\"Main Left\"=dword:1\n\"S\"=\"open\n", "Main Left", {}, failed},
        {"continuation at the end", Header + "\"Main Left\"=dword:1\n\"Blob\"=hex:01,\\\n", "Main Left", {}, failed},
        {"value outside a section", "REGEDIT4\n\"Main Left\"=dword:1\n", "Main Left", {}, failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(KeyFile(), c.file);
        TRegistry reg;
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
        {"CR LF lines are written with LF", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Quenlow\\Velkor]\r\n",
         Header + "\"Data Width\"=dword:00000280\n\"Main Left\"=dword:000000bc\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(KeyFile(), c.before);
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(Key, true));
        reg.WriteInteger("Data Width", 640);
        reg.WriteInteger("Main Left", 188);
        EXPECT_EQ(ReadFile(KeyFile()), c.after);
        EXPECT_EQ(reg.ReadInteger("Data Width"), 640);
    }
}

TEST_F(RegistryTest, WithoutAnOpenKeyNothingIsReadOrWritten)
{
    TRegistry never;
    TRegistry missing;
    EXPECT_FALSE(missing.OpenKey(Key, false));
    EXPECT_FALSE(fs::exists(KeyFile()));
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
        fs::remove_all(root_ / "other");
        setenv("XDG_CONFIG_HOME", (root_ / "other").c_str(), 1);
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(Key, true));

        setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
        c.block(config_);
        EXPECT_FALSE(reg.OpenKey(Key, true));
        EXPECT_EQ(ErrorOf([&] { reg.WriteInteger("Main Left", 1); }), "Failed to set data for 'Main Left'");
        EXPECT_EQ(ReadFile(root_ / "other" / "Quenlow" / "Velkor.reg"), Header);

        fs::permissions(config_, fs::perms::owner_all);
        fs::remove_all(config_);
    }
}

TEST_F(RegistryTest, WriteFailsWhenTheKeyVanishesAfterOpening)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Key, true));
    reg.WriteInteger("Main Left", 1);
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
        fs::remove_all(config_);
    }
    EXPECT_FALSE(fs::exists(root_ / "Escape.reg"));
}

TEST_F(RegistryTest, WithoutAnAbsoluteConfigHomeTheHomeDirectoryIsUsed)
{
    const char* settings[] = {"relative/config", nullptr};
    for (const char* xdg : settings) {
        SCOPED_TRACE(xdg ? xdg : "unset");
        if (xdg)
            setenv("XDG_CONFIG_HOME", xdg, 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        setenv("HOME", (root_ / "home").c_str(), 1);
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(Key, true));
        reg.WriteInteger("Main Left", 5);
        EXPECT_EQ(ReadFile(root_ / "home" / ".config" / "Quenlow" / "Velkor.reg"),
                  Header + "\"Main Left\"=dword:00000005\n");
        EXPECT_FALSE(fs::exists("relative"));
        fs::remove_all(root_ / "home");
    }
}

TEST_F(RegistryTest, DamagedFileIsKeptAsideBeforeAFreshOneReplacesIt)
{
    const std::string damaged[] = {"not a registry file\n\x01\x02", "REGEDIT4\n[HKEY_CURRENT_USER\\X]\n\"A\"=hex:zz\n"};
    for (const std::string& bytes : damaged) {
        WriteFile(KeyFile(), bytes);
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(Key, true));
        EXPECT_EQ(ErrorOf([&] { reg.ReadInteger("Main Left"); }), "Failed to get data for 'Main Left'");
        reg.WriteInteger("Main Left", 188);
        EXPECT_EQ(ReadFile(KeyFile()), Header + "\"Main Left\"=dword:000000bc\n");
    }
    // Both damaged files survive, also when the second came within the same second.
    std::set<std::string> keptAside;
    for (const auto& entry : fs::directory_iterator(KeyFile().parent_path())) {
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
    const auto valueOf = [](char prefix, int round, int i) { return (prefix == 'A' ? 1 : -1) * (round * 100 + i); };

    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> children;
    for (const char prefix : {'A', 'B'}) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(start[1]);
            char go;
            (void)!read(start[0], &go, 1); // both begin together once the pipe closes
            try {
                TRegistry reg;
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

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Key, false));
    for (const char prefix : {'A', 'B'})
        for (int i = 0; i < Names; ++i)
            EXPECT_EQ(reg.ReadInteger(prefix + std::to_string(i)), valueOf(prefix, Rounds - 1, i)) << prefix << i;
}

} // namespace
