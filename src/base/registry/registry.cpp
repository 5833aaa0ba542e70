#include "registry.h"

#include "base/sysutils/file_save.h"
#include "base/sysutils/posix_file.h"
#include "regedit_file.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <new>
#include <pthread.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

struct ConfigHome {
    std::string dir;    // where the keys' files live, created when missing
    std::string parent; // the folder that must exist already: a home is never made
};

ConfigHome FindConfigHome()
{
    // The XDG rules ask for a relative XDG_CONFIG_HOME to be ignored; a
    // relative HOME would depend on the working folder, and is as well.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        std::string dir = xdg;
        while (dir.size() > 1 && dir.back() == '/')
            dir.pop_back();
        return {dir, DirectoryOf(dir)};
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return {std::string(home) + "/.config", home};
    const passwd* user = getpwuid(geteuid());
    if (user != nullptr && user->pw_dir != nullptr && user->pw_dir[0] == '/')
        return {std::string(user->pw_dir) + "/.config", user->pw_dir};
    return {};
}

bool IsRegularFile(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Run by root for a user (as sudo -E does), what the program makes among the
// user's settings is given to the user, the owner of `like`: the user must
// still be able to write the settings and take their lock.
void GiveToOwnerOf(int fd, const std::string& like)
{
    struct stat owner {};
    if (geteuid() == 0 && stat(like.c_str(), &owner) == 0 && owner.st_uid != 0)
        (void)!fchown(fd, owner.st_uid, owner.st_gid);
}

// Creates each missing directory from `parent`, which must exist, down to
// `dir`; 0700 as the XDG rules ask.
bool MakeDirectories(const std::string& dir, const std::string& parent)
{
    struct stat st {};
    if (stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    std::size_t end = parent.size() - (parent == "/" ? 1 : 0);
    while (end != std::string::npos) {
        end = dir.find('/', end + 1);
        const std::string prefix = dir.substr(0, end);
        const std::string above = DirectoryOf(prefix);
        if (stat(prefix.c_str(), &st) != 0) {
            if (mkdir(prefix.c_str(), 0700) == 0) {
                const Fd made(open(prefix.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
                if (made) {
                    fchmod(made.Get(), 0700); // the umask may have taken bits away
                    GiveToOwnerOf(made.Get(), above);
                }
            } else if (errno != EEXIST) { // EEXIST: another process was quicker
                return false;
            }
            if (stat(prefix.c_str(), &st) != 0)
                return false;
        }
        if (!S_ISDIR(st.st_mode))
            return false;
    }
    return true;
}

// A settings file read whole. Something else put in its place (a FIFO, a
// device) is not waited for; a file above the size limit, also one that
// grows while it is read, is refused.
SmallFileText ReadKeyFile(const std::string& path)
{
    return ReadSmallFile(path, MaxKeyFileSize, FileKinds::RegularOnly);
}

// A file with no registry header may hold settings someone typed in by hand:
// it is kept as "<file>.damaged-YYYYMMDD-HHMMSS" (numbered when that exists)
// before a fresh file replaces it. A copy, not a second name of the same
// file: a file of two names is overwritten in place, the copy with it.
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

// The signal that ends a wait for a lock. Its handler does nothing: it is
// there so that the signal interrupts flock() rather than ends the process.
// A real-time signal, which nothing else in the program uses.
int LockTimeoutSignal()
{
    static const int signal = [] {
        const int number = SIGRTMIN + 2;
        struct sigaction action {};
        action.sa_handler = [](int) {};
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0; // no SA_RESTART: the wait must end
        sigaction(number, &action, nullptr);
        return number;
    }();
    return signal;
}

// Waits for the lock in the kernel, woken by a timer of this thread alone.
bool WaitForLock(int fd, std::chrono::seconds patience)
{
    const int signal = LockTimeoutSignal();
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = signal;
    event._sigev_un._tid = gettid(); // sigev_notify_thread_id, which glibc does not name
    timer_t timer{};
    if (timer_create(CLOCK_MONOTONIC, &event, &timer) != 0)
        return false;
    // It fires at the deadline, then again every 10 ms: a signal that came
    // just before flock() began to wait would otherwise be missed.
    const itimerspec when{{0, 10'000'000}, {static_cast<time_t>(patience.count()), 0}};
    sigset_t wake{};
    sigset_t before{};
    sigemptyset(&wake);
    sigaddset(&wake, signal);
    const auto deadline = std::chrono::steady_clock::now() + patience;
    bool locked = false;
    if (timer_settime(timer, 0, &when, nullptr) == 0 && pthread_sigmask(SIG_UNBLOCK, &wake, &before) == 0) {
        for (;;) {
            if (flock(fd, LOCK_EX) == 0) {
                locked = true;
                break;
            }
            if (errno != EINTR || std::chrono::steady_clock::now() >= deadline)
                break;
        }
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
    }
    timer_delete(timer);
    return locked;
}

// Writers of a key take turns through an flock on "<file>.lock", named after
// the file itself, not a link to it, so that every path to one file takes
// the same lock. The lock file is never replaced, unlike the key's file, so
// all of them lock the same inode. A lock file of another user that this one
// may only read still serves. A writer waits at most 2 seconds; a stuck one
// must not hang the program.
Fd LockKey(const std::string& target)
{
    const std::string lockPath = target + ".lock";
    Fd fd(open(lockPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC, 0600));
    if (fd)
        GiveToOwnerOf(fd.Get(), IsRegularFile(target) ? target : DirectoryOf(target));
    else
        fd = Fd(open(lockPath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
    if (!fd)
        fd = Fd(open(lockPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd)
        return fd;
    if (flock(fd.Get(), LOCK_EX | LOCK_NB) == 0)
        return fd;
    if (errno != EWOULDBLOCK || !WaitForLock(fd.Get(), std::chrono::seconds(2)))
        return Fd(-1);
    return fd;
}

// A missing key's file is made with its header and section: written whole
// and flushed under a temporary name, then linked into place, never over a
// file that appeared meanwhile. It needs no lock: opening a key never waits
// for a writer, and a kill leaves no empty settings file.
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
    std::string temp;
    Fd fd(CreateTempBeside(target, 0600, temp));
    if (!fd)
        return false;
    IgnoreFileSizeSignal();
    GiveToOwnerOf(fd.Get(), DirectoryOf(target));
    const bool written = WriteAll(fd.Get(), RegeditFile::Fresh(section).Text()) && fsync(fd.Get()) == 0;
    const bool linked = written && (link(temp.c_str(), target.c_str()) == 0 || errno == EEXIST);
    unlink(temp.c_str());
    if (!linked)
        return false;
    const Fd dir(open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir)
        fsync(dir.Get());
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Under the lock the file is read afresh, so a value another process wrote a
// moment ago is in it and survives this write. The new text is saved as the
// user's files are (owner, group, links and mode kept; a read-only file
// refused), and written out without a copy of it all in memory.
bool StoreDwords(const std::string& path, const std::string& section,
                 const std::vector<std::pair<std::string, int>>& values)
{
    // Through a symbolic link (a settings folder kept elsewhere) the target
    // is written and the link stays.
    const std::string target = FinalTarget(path);
    if (target.empty())
        return false;
    const Fd lock = LockKey(target);
    if (!lock)
        return false;
    std::optional<RegeditFile> file;
    {
        const SmallFileText read = ReadKeyFile(target);
        if (read.error != ENOENT && (read.error != 0 || read.tooBig))
            return false;
        if (read.error == 0) {
            file = RegeditFile::Parse(read.text);
            if (!file && !KeepAside(target, read.text))
                return false;
        }
    } // the bytes read go before the new text is written
    if (!file)
        file = RegeditFile::Fresh(section);
    for (const auto& [name, value] : values)
        file->SetDword(section, name, static_cast<std::uint32_t>(value)); // two's complement bits

    const bool existed = IsRegularFile(target);
    const std::string folder = DirectoryOf(target);
    FileSave save(target, {0600, true});
    if (!save.Open().ok)
        return false;
    file->WriteTo([&save](std::string_view piece) { return save.Write(piece.data(), piece.size()); });
    if (!save.Commit().ok)
        return false;
    if (!existed) {
        const Fd made(open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        if (made)
            GiveToOwnerOf(made.Get(), folder);
    }
    return true;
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
    const ConfigHome home = FindConfigHome();
    if (first == parts.size() || home.dir.empty())
        return false;

    Key opened{home.dir, "HKEY_CURRENT_USER"};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        opened.section += "\\" + parts[i];
        if (i >= first)
            opened.file += "/" + parts[i];
    }
    opened.file += ".reg";

    const bool usable = canCreate ? MakeDirectories(DirectoryOf(opened.file), home.parent) &&
                                        CreateIfMissing(opened.file, opened.section)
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
        const SmallFileText read = ReadKeyFile(key_->file);
        if (read.error != 0 || read.tooBig)
            throw failed(names.front());
        file = RegeditFile::Parse(read.text);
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
