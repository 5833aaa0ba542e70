// Tavrix: start-up and shutdown of the window program.

#include "platform/application.h"
#include "startup.h"
#include "ui/program_windows.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool Set(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// On a Wayland desktop a program cannot place its own windows; run through
// XWayland where there is one, so designed and restored places hold.
void PreferX11OnWayland()
{
    if (!Set("QT_QPA_PLATFORM") && Set("WAYLAND_DISPLAY") && Set("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "xcb", 1);
}

// Qt aborts with a terse message when there is no display; say it plainly.
bool DisplayAvailable()
{
    return Set("QT_QPA_PLATFORM") || Set("DISPLAY") || Set("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char** argv)
{
    PreferX11OnWayland();
    if (!DisplayAvailable()) {
        std::fputs("tavrix: no display available: DISPLAY and WAYLAND_DISPLAY are not set.\n"
                   "Start Tavrix from a desktop session, or use tavrix-cli for scripts.\n",
                   stderr);
        return 1;
    }

    TApplication app(argc, argv);
    return RunProgram(CreateWindows);
}
