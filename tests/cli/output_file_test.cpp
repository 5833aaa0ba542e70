// --output to what a shell hands over: standard output redirected with > or
// >>, a pipe, a FIFO; and a file of two names that a limit stops mid-way.

#include "run_cli.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs `script` with bash in `dir`, $CLI naming tavrix-cli. Its exit status.
int Shell(const std::string& script, const TempDir& dir)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.path().c_str()) != 0 || setenv("CLI", TAVRIX_CLI_PATH, 1) != 0)
            _exit(90);
        execl("/bin/bash", "bash", "-c", script.c_str(), static_cast<char*>(nullptr));
        _exit(91);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

ino_t InodeOf(const std::filesystem::path& path)
{
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_ino;
}

TEST(OutputFile, WhatTheShellHandsOverIsWrittenAsItIs)
{
    const Result plain = RunCli({"--format", "csv", "1000", "1500"});
    ASSERT_EQ(plain.status, 0);
    const std::string csv = plain.out;
    const std::string run = "$CLI --format csv --output ";
    struct Case {
        const char* what;
        std::string script;
        std::string out; // the file "out" afterwards
    };
    const Case cases[] = {
        {"appended to with >>", "echo earlier > out; " + run + "/dev/stdout 1000 1500 >> out", "earlier\n" + csv},
        {"among other lines", "{ echo head; " + run + "/dev/stdout 1000 1500; echo tail; } > out",
         "head\n" + csv + "tail\n"},
        {"/dev/fd/N", "{ echo head; " + run + "/dev/fd/3 1000 1500; } 3>> out > out", "head\n" + csv},
        {"pipe", run + "/dev/stdout 1000 1500 | cat > out", csv},
        {"process substitution", run + ">(cat > out) 1000 1500; wait $!", csv},
        {"FIFO", "mkfifo fifo; cat fifo > out & " + run + "fifo 1000 1500; wait", csv},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TempDir dir;
        WriteFile(dir / "out", "");
        const ino_t inode = InodeOf(dir / "out");
        EXPECT_EQ(Shell(c.script, dir), 0);
        EXPECT_EQ(ReadFile(dir / "out"), c.out);
        EXPECT_EQ(InodeOf(dir / "out"), inode) << "the file was replaced";
    }
}

// A file of two names is overwritten in place; a file-size limit reached
// part-way leaves both names with the old text and fails the run.
TEST(OutputFile, AFileOfTwoNamesIsLeftAsItWasWhenTheWriteCannotFinish)
{
    const TempDir dir;
    WriteFile(dir / "h1.svg", "old\n");
    std::filesystem::create_hard_link(dir / "h1.svg", dir / "h2.svg");
    EXPECT_EQ(Shell("ulimit -f 1; exec $CLI --format svg --lower 530 --upper 1700 --output h1.svg 1000 1500 "
                    "2> err",
                    dir),
              1);
    EXPECT_EQ(ReadFile(dir / "h1.svg"), "old\n");
    EXPECT_EQ(ReadFile(dir / "h2.svg"), "old\n");
    EXPECT_NE(ReadFile(dir / "err").find("h1.svg"), std::string::npos);
}

} // namespace
