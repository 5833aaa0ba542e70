#pragma once

// Start-up of the window program, apart from main so that tests can run it.

#include <functional>

// The name desktops know the program by: its desktop entry and icon.
constexpr const char* DesktopId = "org.tavrix.tavrix";

// Tells the desktop which entry the windows belong to; before any window
// is made, which names its entry as it is made.
void UseDesktopEntry();

// Gives every window the program's icon, the copy built into the program:
// the same drawings the package installs into the icon theme, which the
// desktop shows for the entry. Looking the icon up in the theme instead
// cost more than the rest of start-up on X (a walk of the icon theme's
// folders), for the same picture.
void UseProgramIcon();

// Titles the application, names its desktop entry, calls createWindows and
// runs the message loop until the main window closes; the program's icon is
// set once the main window has been painted. Returns the process's exit status: 1 when anything
// was thrown, after it has been shown.
int RunProgram(const std::function<void()>& createWindows);
