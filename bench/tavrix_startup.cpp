// Tavrix's start-up as the program runs it (src/app/main.cpp): the
// application, its desktop entry, its windows, the main window shown; ends
// at the main window's first paint, before the work queued for after it
// (the icon, the report's rehearsal).

#include "app/startup.h"
#include "first_paint.h"
#include "platform/application.h"
#include "ui/Unit1.h"
#include "ui/program_windows.h"

#include <memory>

int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    std::unique_ptr<FirstPaintSignal> painted;
    return RunProgram([&painted] {
        CreateWindows();
        painted = std::make_unique<FirstPaintSignal>(Velkor);
    });
}
