#include "program_windows.h"

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "platform/application.h"

void CreateWindows()
{
    Application->CreateForm(Velkor);
    Report.CreateOnFirstUse();
    Warning1.CreateOnFirstUse();
    Warning2.CreateOnFirstUse();
    FileError.CreateOnFirstUse();
}
