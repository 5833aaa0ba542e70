#include "registry.h"

#include "base/sysutils/file_save.h"
#include "regedit_file.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <new>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// An open file descriptor, closed when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd& operator=(Fd&& other) noexcept
    {
        if (this != &other) {
            Close();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    ~Fd() { Close(); }

    explicit operator bool() const { return fd_ >= 0; }
    int Get() const { return fd_; }
    // A failed close can mean lost data on some file systems, so writers check it.
    bool Close() { return fd_ < 0 || close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_;
};

std::string ConfigHome()
{
    // The XDG rules ask for a relative XDG_CONFIG_HOME to be ignored.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0')
        return std::string(home) + "/.config";
    const passwd* user = getpwuid(geteuid());
    if (user != nullptr && user->pw_dir != nullptr && user->pw_dir[0] != '\0')
        return std::string(user->pw_dir) + "/.config";
    return {};
}

std::string DirectoryOf(const std::string& path)
{
    return path.substr(0, path.rfind('/'));
}

bool IsRegularFile(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Creates each missing directory on the path, 0700 as the XDG rules ask.
bool MakeDirectories(const std::string& dir)
{
    std::size_t end = 0;
    do {
        end = dir.find('/', end + 1);
        const std::string prefix = dir.substr(0, end);
        struct stat st {};
        if (stat(prefix.c_str(), &st) != 0) {
            if (mkdir(prefix.c_str(), 0700) == 0)
                chmod(prefix.c_str(), 0700); // the umask may have taken bits away
            else if (errno != EEXIST)        // EEXIST: another process was quicker
                return false;
            if (stat(prefix.c_str(), &st) != 0)
                return false;
        }
        if (!S_ISDIR(st.st_mode))
            return false;
    } while (end != std::string::npos);
    return true;
}

enum class ReadStatus { Ok, Missing, Failed };

// Reads the whole file; `mode` gets its permission bits.
ReadStatus ReadWholeFile(const std::string& path, std::string& bytes, mode_t* mode = nullptr)
{
    const Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd)
        return errno == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
    struct stat st {};
    if (fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        return ReadStatus::Failed;
    if (mode != nullptr)
        *mode = st.st_mode & 07777;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd.Get(), buffer, sizeof buffer);
        if (n == 0)
            return ReadStatus::Ok;
        if (n > 0)
            bytes.append(buffer, static_cast<std::size_t>(n));
        else if (errno != EINTR)
            return ReadStatus::Failed;
    }
}

// A file with no registry header may hold settings someone typed in by hand:
// it is kept as "<file>.damaged-YYYYMMDD-HHMMSS" (numbered when that exists)
// before a fresh file replaces it. A second name for the same file costs no
// copy and no flush; where the file system has no hard links, a copy is made.
bool KeepAside(const std::string& path, const std::string& bytes)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char stamp[32];
    if (localtime_r(&now, &local) == nullptr || std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local) == 0)
        return false;
    const std::string base = path + ".damaged-" + stamp;
    for (int number = 1; number < 1000; ++number) {
        const std::string name = number == 1 ? base : base + "-" + IntToStr(number);
        if (link(path.c_str(), name.c_str()) == 0) {
            chmod(name.c_str(), 0600); // the copy is as private as a new settings file
            return true;
        }
        if (errno == EEXIST)
            continue;
        Fd fd(open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!fd && errno == EEXIST)
            continue;
        if (fd && WriteAll(fd.Get(), bytes) && fsync(fd.Get()) == 0 && fd.Close())
            return true;
        unlink(name.c_str());
        return false;
    }
    return false;
}

// Writers of a key take turns through an flock on "<file>.lock". The lock file
// is never replaced, unlike the key's file, so all of them lock the same inode.
// A lock file of another user that this one may only read still serves. A
// writer waits at most 2 seconds; a stuck one must not hang the program.
Fd LockKey(const std::string& path)
{
    const std::string lockPath = path + ".lock";
    Fd fd(open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!fd)
        fd = Fd(open(lockPath.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd)
        return fd;
    // Short steps: a writer holds the lock for milliseconds, and a waiter
    // that sleeps long may miss every moment it is free.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        if (flock(fd.Get(), LOCK_EX | LOCK_NB) == 0)
            return fd;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline)
            return Fd(-1);
        const timespec step{0, 200000}; // 0.2 ms
        nanosleep(&step, nullptr);
    }
}

// A missing key's file is made with its header and section. Made whole in
// one write of a new file, and never over one that appeared meanwhile, it
// needs no lock: opening a key never waits for a writer.
bool CreateIfMissing(const std::string& path, const std::string& section)
{
    struct stat st {};
    if (stat(path.c_str(), &st) == 0)
        return S_ISREG(st.st_mode);
    if (errno != ENOENT)
        return false;
    const std::string target = FinalTarget(path);
    if (target.empty())
        return false;
    Fd fd(open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!fd)
        return errno == EEXIST && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    IgnoreFileSizeSignal();
    if (WriteAll(fd.Get(), RegeditFile::Fresh(section).Text()) && fd.Close())
        return true;
    unlink(target.c_str());
    return false;
}

// Under the lock the file is read afresh, so a value another process wrote a
// moment ago is in it and survives this write. One temporary file and one
// rename for all the values; the file and its folder are flushed once each.
bool StoreDwords(const std::string& path, const std::string& section,
                 const std::vector<std::pair<std::string, int>>& values)
{
    const Fd lock = LockKey(path);
    if (!lock)
        return false;
    // Through a symbolic link (a settings folder kept elsewhere) the target
    // is replaced and the link stays.
    const std::string target = FinalTarget(path);
    if (target.empty())
        return false;
    std::string bytes;
    std::optional<RegeditFile> file;
    ReplaceOptions options;
    options.createMode = 0600; // the user's own settings
    options.tempName = target + ".partial";
    mode_t mode = 0;
    switch (ReadWholeFile(target, bytes, &mode)) {
    case ReadStatus::Failed:
        return false;
    case ReadStatus::Missing:
        break;
    case ReadStatus::Ok:
        // A file the user made read-only is not replaced behind their back,
        // also when root runs the program; one that is replaced keeps its mode.
        if ((mode & 0222) == 0 || access(target.c_str(), W_OK) != 0)
            return false;
        options.keepMode = mode;
        file = RegeditFile::Parse(bytes);
        if (!file && !KeepAside(target, bytes))
            return false;
        break;
    }
    bytes = std::string(); // the memory goes before the new text is made
    if (!file)
        file = RegeditFile::Fresh(section);
    for (const auto& [name, value] : values)
        file->SetDword(section, name, static_cast<std::uint32_t>(value)); // two's complement bits
    return ReplaceFileAtomically(target, file->Text(), options).ok;
}

std::vector<std::string> SplitKey(const std::string& key)
{
    std::vector<std::string> parts;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = key.find('\\', begin);
        if (end != begin && begin < key.size())
            parts.push_back(key.substr(begin, end - begin));
        if (end == std::string::npos)
            return parts;
        begin = end + 1;
    }
}

} // namespace

bool TRegistry::OpenKey(const std::string& key, bool canCreate)
{
    key_.reset();
    const std::vector<std::string> parts = SplitKey(key);
    // Key names become file names: nothing may climb out of the config directory.
    for (const std::string& part : parts) {
        if (part == "." || part == ".." || part.find_first_of(std::string("/\0", 2)) != std::string::npos)
            return false;
    }
    // Software\Maker\Program lives in Maker/Program.reg, the way Qt keeps its
    // own settings; a key with nothing below Software has no file.
    const std::size_t first = !parts.empty() && EqualNamesNoCase(parts[0], "Software") ? 1 : 0;
    const std::string home = ConfigHome();
    if (first == parts.size() || home.empty())
        return false;

    Key opened{home, "HKEY_CURRENT_USER"};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        opened.section += "\\" + parts[i];
        if (i >= first)
            opened.file += "/" + parts[i];
    }
    opened.file += ".reg";

    const bool usable = canCreate
                            ? MakeDirectories(DirectoryOf(opened.file)) && CreateIfMissing(opened.file, opened.section)
                            : IsRegularFile(opened.file);
    if (usable)
        key_ = std::move(opened);
    return usable;
}

int TRegistry::ReadInteger(const std::string& name)
{
    return ReadIntegers({name}).front();
}

std::vector<int> TRegistry::ReadIntegers(const std::vector<std::string>& names)
{
    if (names.empty())
        return {};
    const auto failed = [](const std::string& name) {
        return ERegistryException("Failed to get data for '" + name + "'");
    };
    if (!key_)
        throw failed(names.front());
    std::optional<RegeditFile> file;
    try {
        // No lock needed: a writer renames a complete file into place.
        std::string bytes;
        if (ReadWholeFile(key_->file, bytes) != ReadStatus::Ok)
            throw failed(names.front());
        file = RegeditFile::Parse(bytes);
    } catch (const std::bad_alloc&) {
        throw failed(names.front());
    }
    std::vector<int> values;
    values.reserve(names.size());
    for (const std::string& name : names) {
        if (!file || !file->HasValue(key_->section, name))
            throw failed(name);
        const std::optional<std::uint32_t> value = file->Dword(key_->section, name);
        if (!value)
            throw ERegistryException("Invalid data type for '" + name + "'");
        // A dword holds the int's two's complement bits: 0xfffffffc is -4.
        values.push_back(static_cast<std::int32_t>(*value));
    }
    return values;
}

void TRegistry::WriteInteger(const std::string& name, int value)
{
    WriteIntegers({{name, value}});
}

void TRegistry::WriteIntegers(const std::vector<std::pair<std::string, int>>& values)
{
    if (values.empty())
        return;
    // A line break in a name would end the value's line and damage the file.
    bool storable = key_.has_value();
    for (const auto& value : values)
        storable = storable && value.first.find_first_of("\r\n") == std::string::npos;
    bool stored = false;
    try {
        stored = storable && StoreDwords(key_->file, key_->section, values);
    } catch (const std::bad_alloc&) {
        stored = false;
    }
    if (!stored)
        throw ERegistryException("Failed to set data for '" + values.front().first + "'");
}
