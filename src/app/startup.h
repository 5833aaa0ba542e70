#pragma once

// Start-up of the window program, apart from main so that tests can run it.

#include <functional>

// The name desktops know the program by: its desktop entry and icon.
constexpr const char* DesktopId = "org.tavrix.tavrix";

// Gives every window the program's icon, from the installed icon theme or,
// run from a build tree, the copy built into the program, and tells the
// desktop which entry the windows belong to.
void UseProgramIdentity();

// Titles the application, gives it its identity, calls createWindows and runs the message loop until
// the main window closes. Returns the process's exit status: 1 when anything
// was thrown, after it has been shown.
int RunProgram(const std::function<void()>& createWindows);
