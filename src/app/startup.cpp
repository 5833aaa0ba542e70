#include "startup.h"

#include "platform/application.h"

int RunProgram(const std::function<void()>& createWindows)
{
    try {
        Application->Initialize();
        Application->SetTitle("Tavrix");
        createWindows();
        Application->Run();
    } catch (...) {
        // A window that could not be created, for whatever reason: the
        // program cannot run.
        Application->ShowCurrentException();
        return 1;
    }
    return 0;
}
