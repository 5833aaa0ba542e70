// The window program started as a process, in environments a user's shell
// can give it.

#include "test_files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Under a file-size limit of 0 every write to a file fails. Without a
// display the program says so on standard error, here a file, and ends with
// status 1: its first write of all, which SIGXFSZ must not turn into a kill.
TEST(Startup, AFileSizeLimitMakesWritesFailInsteadOfKillingTheProgram)
{
    const TempDir dir;
    const std::string errPath = (dir / "stderr").string();
    const pid_t pid = fork();
    if (pid == 0) {
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err < 0 || dup2(err, 2) != 2)
            _exit(90);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("QT_QPA_PLATFORM");
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{0, 0};
        setrlimit(RLIMIT_FSIZE, &limit);
        execl(TAVRIX_PATH, TAVRIX_PATH, static_cast<char*>(nullptr));
        _exit(91);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(ReadFile(errPath), "") << "the limit let nothing be written";
}

} // namespace
