#pragma once

// Start-up of the window program, apart from main so that tests can run it.

#include <functional>

// Titles the application, calls createWindows and runs the message loop until
// the main window closes. Returns the process's exit status: 1 when anything
// was thrown, after it has been shown.
int RunProgram(const std::function<void()>& createWindows);
