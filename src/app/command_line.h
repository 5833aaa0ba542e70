#pragma once

// The command line of the window program. It takes no arguments of its own
// but --help and --version; Qt's own options (-platform, -display, -style ...)
// pass through to Qt. Anything else is refused before a window opens.

#include <string>
#include <vector>

enum class ProgramAction { Run, Help, Version, Refuse };

struct ProgramCommand {
    ProgramAction action = ProgramAction::Run;
    std::string error; // with Refuse: one line saying what was not understood
};

// The arguments after the program's name.
ProgramCommand ReadProgramArguments(const std::vector<std::string>& arguments);

// What --help prints.
std::string ProgramUsage();
