#include "Unit2.h"

#include "Unit5.h"
#include "platform/std_ctrls.h"
#include "report/csv_writer.h"
#include "report/report_lines.h"
#include "settings/settings_store.h"

#include <QMenuBar>
#include <QVBoxLayout>

FormRef<TReport> Report;

TReport::TReport()
{
    SetCaption("IM Product Report");
    SetBorder(bsSizeable, biSystemMenu | biMaximize);
    SetFont("MS Sans Serif", 11);
    SetBounds(193, 120, 800, 600);

    MainMenu = std::make_unique<TMainMenu>(this);
    FIle1 = new TMenuItem(this, "&File");
    Save = new TMenuItem(this, "&Save");
    Load1 = new TMenuItem(this, "&Load");
    Load1->SetEnabled(false);
    Print1 = new TMenuItem(this, "&Print");
    FIle1->Add(Save);
    FIle1->Add(Load1);
    FIle1->Add(Print1);
    MainMenu->Add(FIle1);

    SaveData = std::make_unique<TSaveDialog>(this);
    SaveData->Title = "Save IM Product Data";
    SaveData->Filter = "Comma Separated Values (*.csv)|*.csv";
    SaveData->DefaultExt = "csv";

    // The view fills the client area below the menu bar and follows its size.
    Display = new TRichEdit(this);
    // An entry ("1a - 1b = 530") stands only in a line with "="; printed,
    // such a line breaks between its entries, never inside one.
    Display->IsEntryLine = [](const std::string& line) { return line.find('=') != std::string::npos; };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(MainMenu->Bar());
    layout->addWidget(Display);

    PrintDialog1 = std::make_unique<TPrintDialog>(this);

    Print1->OnClick = Handler(this, &TReport::Print1Click);
    Save->OnClick = Handler(this, &TReport::SaveClick);
    OnClose = Handler(this, &TReport::FormClose);
    OnShow = Handler(this, &TReport::FormShow);
}

TReport::~TReport() = default;

void TReport::FormShow(TObject*)
{
    Settings = OpenSettings();
    if (const std::optional<ReportWindowSettings> saved = ReadReportWindowSettings(*Settings))
        RestoreBounds(saved->Left, saved->Top, saved->Width, saved->Height);
}

void TReport::FormClose(TObject*, TCloseAction&)
{
    // Released when this handler ends, also when a write fails part-way. A
    // show handler that failed before opening it leaves none: open one, so
    // the values are written all the same.
    const std::unique_ptr<TRegistry> settings = Settings != nullptr ? std::move(Settings) : OpenSettings();
    WriteReportWindowSettings(*settings, {Left(), Top(), Width(), Height()});
}

void TReport::keyPressEvent(QKeyEvent* event)
{
    // The view is no tab stop and nothing else here takes the focus, so the
    // scroll keys arrive at the window: they scroll the report.
    if (Display->ScrollByKey(event))
        return;
    TForm::keyPressEvent(event);
}

void TReport::BuildReport(int f1, int f2, const ReportLists& lists)
{
    // Read both selections first: an unreadable one leaves everything as it was.
    const int order = ReadOrder(lists.order->Text());
    const LimitRange range = ReadLimitRange(lists.lower->Text(), lists.upper->Text());
    lists_ = lists;

    // Emptying the view and writing the report are one edit of it, laid out
    // once at the end, not once per line nor once more for an empty view.
    Display->Lines.BeginUpdate();
    Display->Lines.Clear();
    Show();

    ComputeProducts(ProductTables, f1, f2, order);
    shown_.order = order;
    shown_.range = range;
    WriteLines(BuildReportLines(shown_));
    Display->Lines.EndUpdate();
    Display->moveCursor(QTextCursor::Start);
}

void TReport::WriteLines(const std::vector<ReportLine>& lines)
{
    Display->Paragraph.SetTabCount(ReportTabCount);
    for (int i = 0; i < ReportTabCount; ++i)
        Display->Paragraph.SetTab(i, ReportTabStepPt * (i + 1));
    Display->DefAttributes.Size = ReportBaseSizePt;
    Display->DefAttributes.Name = ReportFontName;
    for (const ReportLine& line : lines) {
        Display->SelAttributes.Size = line.size;
        Display->Paragraph.Alignment = line.alignment == Alignment::Center ? taCenter : taLeftJustify;
        Display->Lines.Add(line.text);
    }
}

void TReport::Rehearse()
{
    // The report of a typical calculation, written into the hidden view,
    // laid out and painted there, then removed: the faces of every size get
    // loaded, the text shaped and laid out and its glyphs drawn, and the
    // window's buffer made, before the first "Go!".
    // Once a report is on screen there is nothing left to rehearse.
    if (shown_.order != 0)
        return;
    // Given the stored bounds now, which the show restores again (checking
    // the place against the screens), so that the buffer painted here has
    // the size the show needs.
    if (const std::optional<ReportWindowSettings> saved = ReadReportWindowSettings(*OpenSettings()))
        SetBounds(saved->Left, saved->Top, saved->Width, saved->Height);
    // The lines are made before the update begins: should that fail, no
    // update is left open.
    const auto tables = std::make_unique<::ProductTables>();
    ComputeProducts(*tables, 1000, 1500, 7);
    const std::vector<ReportLine> lines = BuildReportLines({*tables, 7, {}});
    Display->Lines.BeginUpdate();
    Display->Lines.Clear();
    WriteLines(lines);
    Display->Lines.EndUpdate();
    PaintBeforeShown();
    Display->Lines.Clear();
}

void TReport::ExportCsv(const std::string& fileName)
{
    // The order list is still read, so an unreadable one stops the save as
    // it stops a calculation, but its value is dropped: the rows use the
    // order of the calculation on screen, as a changed list must not pull
    // rows from stale table entries. The range is taken from the lists as
    // they are now.
    (void)ReadOrder(lists_.order->Text());
    const LimitRange range = ReadLimitRange(lists_.lower->Text(), lists_.upper->Text());
    if (!WriteCsvFile(fileName, {shown_.tables, shown_.order, range}).ok)
        FileError->ShowModal(this);
}

void TReport::SaveClick(TObject*)
{
    if (SaveData->Execute())
        ExportCsv(SaveData->FileName);
}

void TReport::Print1Click(TObject*)
{
    if (PrintDialog1->Execute())
        Display->Print("", PrintDialog1->Printer());
}
