#include "registry.h"

#include "base/sysutils/file_save.h"
#include "regedit_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <pwd.h>
#include <strings.h>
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

ReadStatus ReadWholeFile(const std::string& path, std::string& bytes)
{
    const Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd)
        return errno == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
    char buffer[16384];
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

// A reader sees the old file or the new one, never half of one, and a crash
// never leaves the key empty. Settings are the user's own: 0600.
bool ReplaceFile(const std::string& path, const std::string& bytes)
{
    return ReplaceFileAtomically(path, bytes, 0600).ok;
}

// A damaged file may hold settings someone typed in by hand: its bytes are
// kept in "<file>.damaged-YYYYMMDD-HHMMSS" (numbered when that exists) before
// a fresh file replaces it.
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
Fd LockKey(const std::string& path)
{
    Fd fd(open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    while (fd && flock(fd.Get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            return Fd(-1);
    }
    return fd;
}

bool CreateIfMissing(const std::string& path, const std::string& section)
{
    const Fd lock = LockKey(path);
    if (!lock)
        return false;
    struct stat st {};
    if (stat(path.c_str(), &st) == 0)
        return S_ISREG(st.st_mode);
    return errno == ENOENT && ReplaceFile(path, RegeditFile::Fresh(section).Text());
}

// Under the lock the file is read afresh, so a value another process wrote a
// moment ago is in it and survives this write.
bool StoreDword(const std::string& path, const std::string& section, const std::string& name, std::uint32_t value)
{
    const Fd lock = LockKey(path);
    if (!lock)
        return false;
    std::string bytes;
    std::optional<RegeditFile> file;
    switch (ReadWholeFile(path, bytes)) {
    case ReadStatus::Failed:
        return false;
    case ReadStatus::Missing:
        break;
    case ReadStatus::Ok:
        file = RegeditFile::Parse(bytes);
        if (!file && !KeepAside(path, bytes))
            return false;
        break;
    }
    if (!file)
        file = RegeditFile::Fresh(section);
    file->SetDword(section, name, value);
    return ReplaceFile(path, file->Text());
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
    const std::size_t first = !parts.empty() && strcasecmp(parts[0].c_str(), "Software") == 0 ? 1 : 0;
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
    const auto failed = [&name] { return ERegistryException("Failed to get data for '" + name + "'"); };
    if (!key_)
        throw failed();
    // No lock needed: a writer renames a complete file into place.
    std::string bytes;
    if (ReadWholeFile(key_->file, bytes) != ReadStatus::Ok)
        throw failed();
    const std::optional<RegeditFile> file = RegeditFile::Parse(bytes);
    if (!file || !file->HasValue(key_->section, name))
        throw failed();
    const std::optional<std::uint32_t> value = file->Dword(key_->section, name);
    if (!value)
        throw ERegistryException("Invalid data type for '" + name + "'");
    // A dword holds the int's two's complement bits: 0xfffffffc is -4.
    return static_cast<std::int32_t>(*value);
}

void TRegistry::WriteInteger(const std::string& name, int value)
{
    // A line break in a name would end the value's line and damage the file.
    const bool storable = name.find_first_of("\r\n") == std::string::npos;
    if (!key_ || !storable || !StoreDword(key_->file, key_->section, name, static_cast<std::uint32_t>(value)))
        throw ERegistryException("Failed to set data for '" + name + "'");
}
