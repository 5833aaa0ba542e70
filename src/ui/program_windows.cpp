#include "program_windows.h"

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "calc/product_tables.h"
#include "platform/application.h"
#include "report/report_lines.h"

#include <QEvent>
#include <QTimer>

#include <map>
#include <memory>

namespace {

// Makes the report window, hidden, and has its text view load the faces of
// every size a report uses, shaping one line of a small report in each. The
// first "Go!" then shows its report as fast as any later one.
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

// Runs PrepareReport once the main window has been painted, as soon as the
// event loop is idle: the user sees the window first and picks the carriers
// while the report gets ready.
class PrepareAfterFirstPaint : public QObject {
public:
    explicit PrepareAfterFirstPaint(QWidget* window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                // Only an early start of what the first "Go!" does anyway:
                // when it fails, that "Go!" makes the window again and shows
                // why.
                try {
                    PrepareReport();
                } catch (...) {
                }
                deleteLater();
            });
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void CreateWindows()
{
    Application->CreateForm(Velkor);
    Report.CreateOnFirstUse();
    Warning1.CreateOnFirstUse();
    Warning2.CreateOnFirstUse();
    FileError.CreateOnFirstUse();
    new PrepareAfterFirstPaint(Velkor);
}
