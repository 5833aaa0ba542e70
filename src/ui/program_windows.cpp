#include "program_windows.h"

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "platform/after_paint.h"
#include "platform/application.h"

void CreateWindows()
{
    Application->CreateForm(Velkor);
    Report.CreateOnFirstUse();
    Warning1.CreateOnFirstUse();
    Warning2.CreateOnFirstUse();
    FileError.CreateOnFirstUse();
    // The user sees the main window and picks the carriers while the report
    // gets ready. Should that fail, the first "Go!" makes the window again
    // and shows why.
    RunAfterFirstPaint(Velkor, [] { Report->Rehearse(); });
}
