// Tavrix's start-up as the program runs it (src/app/main.cpp): the
// application, the five windows, the main window shown; ends at the main
// window's first paint.

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "application.h"
#include "first_paint.h"

int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    Application->Initialize();
    Application->SetTitle("Tavrix");
    Application->CreateForm(Velkor);
    Application->CreateForm(Report);
    Application->CreateForm(Warning1);
    Application->CreateForm(Warning2);
    Application->CreateForm(FileError);
    FirstPaintSignal painted(Velkor);
    Application->Run();
    return 0;
}
