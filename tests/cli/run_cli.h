#pragma once

// Runs tavrix-cli as a process, the way a script does, and catches what it
// says on standard output and standard error and its exit status.

#include "test_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

struct Result {
    int status = -1; // exit status; -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// Runs program with its output streams caught in files. stdoutPath, when
// given, receives standard output instead (e.g. /dev/full).
inline Result RunProgram(const char* program, const std::vector<std::string>& args, const std::string& stdoutPath = {})
{
    const TempDir dir("tavrix-cli");
    const std::string outPath = stdoutPath.empty() ? (dir / "stdout").string() : stdoutPath;
    const std::string errPath = dir / "stderr";

    std::vector<char*> argv{const_cast<char*>(program)};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);

    Result result;
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid) {
        ADD_FAILURE() << "could not run " << program;
        return result;
    }
    if (WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    if (stdoutPath.empty())
        result.out = ReadFile(outPath);
    result.err = ReadFile(errPath);
    return result;
}

// Runs tavrix-cli with its output streams caught in files. stdoutPath, when
// given, receives standard output instead (e.g. /dev/full).
inline Result RunCli(const std::vector<std::string>& args, const std::string& stdoutPath = {})
{
    return RunProgram(TAVRIX_CLI_PATH, args, stdoutPath);
}

// Runs a command line of the shell, e.g. to set a ulimit first.
inline Result RunShell(const std::string& command)
{
    return RunProgram("/bin/sh", {"-c", command});
}
