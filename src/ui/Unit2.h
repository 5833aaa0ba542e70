#pragma once

// The report window: the report of the last calculation, saved as CSV from
// File/Save and printed from File/Print.

#include "calc/product_tables.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/forms.h"
#include "platform/menus.h"
#include "platform/rich_edit.h"
#include "report/report_lines.h"

#include <memory>
#include <string>
#include <vector>

class TComboBox;
class TRegistry;

// The lists a report is calculated from: the harmonic order and the two
// limits of the frequency range, the main window's.
struct ReportLists {
    const TComboBox* order = nullptr;
    const TComboBox* lower = nullptr;
    const TComboBox* upper = nullptr;
};

class TReport : public TForm {
    Q_OBJECT
public:
    TReport();
    ~TReport() override;
    Q_DISABLE_COPY_MOVE(TReport)

    std::unique_ptr<TMainMenu> MainMenu;
    TMenuItem* FIle1;
    TMenuItem* Save;
    TMenuItem* Load1;
    TMenuItem* Print1;
    std::unique_ptr<TSaveDialog> SaveData;
    TRichEdit* Display;
    std::unique_ptr<TPrintDialog> PrintDialog1;

    // The last calculation, for the report and the CSV file.
    ::ProductTables ProductTables;
    // The settings store's registry object, from each show to its close.
    std::unique_ptr<TRegistry> Settings;

    void Print1Click(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormShow(TObject* Sender);
    void SaveClick(TObject* Sender);

    // Calculates the products of the two carriers (kHz, either order) with
    // the order and frequency range selected in the lists, and shows the
    // report. The lists are kept for the save, which reads them again.
    void BuildReport(int f1, int f2, const ReportLists& lists);
    // Writes the CSV file of the calculation BuildReport showed last, or
    // shows FileError.
    void ExportCsv(const std::string& fileName);
    // Before the first report: writes a report of a typical calculation
    // into the hidden view, paints the window with it and removes it again,
    // so that the first report comes up sooner. Once a report is on screen,
    // does nothing.
    void Rehearse();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Writes the report's lines into the view, inside an update of it.
    void WriteLines(const std::vector<ReportLine>& lines);
    // The calculation on screen: ProductTables with the order it was filled
    // for, which the CSV file is read with, and the range of the report.
    Calculation shown_{ProductTables, 0, {}};
    // The lists of the calculation on screen.
    ReportLists lists_;
};

// Made on its first use (see FormRef).
extern FormRef<TReport> Report;
