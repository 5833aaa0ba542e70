#include "program_windows.h"

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "calc/product_tables.h"
#include "platform/after_paint.h"
#include "platform/application.h"
#include "report/report_lines.h"

#include <map>
#include <memory>

namespace {

// Makes the report window, hidden, and has its text view load the faces of
// every size a report uses, shaping one line of a small report in each, so
// that the first "Go!" does neither.
void PrepareReport()
{
    TReport* const report = Report;
    auto tables = std::make_unique<ProductTables>();
    ComputeProducts(*tables, 1000, 1500, 2);
    std::map<int, std::string> sampleOfSize;
    for (const ReportLine& line : BuildReportLines({*tables, 2, {}}))
        sampleOfSize.emplace(line.size, line.text);
    report->Display->DefAttributes.Size = ReportBaseSizePt;
    report->Display->DefAttributes.Name = ReportFontName;
    report->Display->PrepareFaces({sampleOfSize.begin(), sampleOfSize.end()});
}

} // namespace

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
    RunAfterFirstPaint(Velkor, PrepareReport);
}
