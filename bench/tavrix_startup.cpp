// Tavrix's start-up as the program runs it (src/app/main.cpp): the
// application, the five windows, the main window shown; ends at the main
// window's first paint.

#include "first_paint.h"
#include "platform/application.h"
#include "ui/Unit1.h"
#include "ui/program_windows.h"

int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    Application->Initialize();
    Application->SetTitle("Tavrix");
    CreateWindows();
    FirstPaintSignal painted(Velkor);
    Application->Run();
    return 0;
}
