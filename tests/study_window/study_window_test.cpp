// The study window on the offscreen platform, driven as a user drives it.

#include "../cli/run_cli.h"
#include "study_sites.h"
#include "study_window/hits_model.h"
#include "study_window/plot_widget.h"
#include "study_window/site_table_model.h"
#include "study_window/study_window.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QPrinter>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The four stations of a city, and the channels that must stay clean.
Site FourStations()
{
    // The protected channels are listed in a different order from the --protect list used in the
    // export tests, which still expect the same bytes.
    Site site;
    site.carriers = {{560, ""}, {680, ""}, {810, ""}, {1010, ""}};
    site.protectedChannels = {{760, ""}, {890, ""}, {930, ""}, {1130, ""}, {1260, ""}};
    site.order = 3;
    site.guard = 10;
    return site;
}

// Runs one window per test with prompts swapped for recorders, so no modal dialog opens and each
// test picks the answer to a save question and the file name it gets.
class StudyWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Clears the settings store, so recent files and column widths from another test never
        // show up.
        QSettings().clear();
        StudyPrompts prompts;
        prompts.askSave = [this](QWidget*, const QString& text) {
            asked << text;
            return answer;
        };
        prompts.warn = [this](QWidget*, const QString& text) { warnings << text; };
        prompts.fileName = [this](QWidget*, const QString&, const QString&, bool) { return chosenFile; };
        window = std::make_unique<StudyWindow>(prompts);
        window->show();
    }
    // Clears the modified flag before destroying the window.
    void TearDown() override
    {
        window->setWindowModified(false);
        window.reset();
    }

    // SetSite starts a study; WaitForStudy returns once it is shown, so checks that follow see its
    // rows.
    void Show(const Site& site)
    {
        window->SetSite(site);
        window->WaitForStudy();
    }

    // The column's text in every row the table shows, top to bottom.
    QStringList Column(int column) const
    {
        QStringList texts;
        const QAbstractItemModel* view = window->HitsView();
        for (int row = 0; row < view->rowCount(); ++row)
            texts << view->data(view->index(row, column)).toString();
        return texts;
    }

    std::unique_ptr<StudyWindow> window;
    QStringList asked;
    QStringList warnings;
    // Cancel by default, so an unexpected save question keeps the window open.
    QMessageBox::StandardButton answer = QMessageBox::Cancel;
    QString chosenFile;
    TempDir dir{"tavrix-study"};
};

// Removing a row and changing the order spin box each start a new study, and the window counts as
// modified.
TEST_F(StudyWindowTest, EveryEditRecomputesTheStudy)
{
    Show(FourStations());
    const int before = window->Hits()->rowCount();
    EXPECT_GT(before, 0);
    // Taking 1010 away leaves fewer products to hit anything.
    SiteTableModel* carriers = window->Carriers();
    carriers->removeRows(3, 1);
    window->WaitForStudy();
    EXPECT_LT(window->Hits()->rowCount(), before);
    EXPECT_EQ(window->StudiedSite().carriers.size(), 3U);
    window->orderBox->setValue(7);
    window->WaitForStudy();
    EXPECT_EQ(window->StudiedSite().order, 7);
    EXPECT_TRUE(window->isWindowModified());
}

// A bad cell is reported with its list and 1-based row, while the table still shows the study of
// the last good site and no warning dialog opens.
TEST_F(StudyWindowTest, ABadCellSaysWhyAndTheStudyKeepsTheLastGoodSite)
{
    Show(FourStations());
    const int rows = window->Hits()->rowCount();
    SiteTableModel* carriers = window->Carriers();
    carriers->setData(carriers->index(3, 0), "1O10", Qt::EditRole);
    window->WaitForStudy();
    EXPECT_EQ(window->ProblemText(),
              "Carriers: Row 4, kHz: '1O10' is not a number or FROM-TO/STEP; allowed: 1 to 30000 (kHz)");
    EXPECT_EQ(window->Hits()->rowCount(), rows);
    EXPECT_EQ(window->StudiedSite().carriers.back().kHz, 1010);
    EXPECT_TRUE(warnings.isEmpty());
    // Fixed, the study runs again and the message goes.
    carriers->setData(carriers->index(3, 0), "1020", Qt::EditRole);
    window->WaitForStudy();
    EXPECT_TRUE(window->ProblemText().isEmpty());
    EXPECT_EQ(window->StudiedSite().carriers.back().kHz, 1020);
}

// With order up to 4, the odd-only filter on top of "3 or less" leaves only order 3. Clearing both
// filters restores every row; sorting by a header compares numbers, not strings.
TEST_F(StudyWindowTest, TheViewFiltersByOrderAndChannelAndSorts)
{
    Site site = FourStations();
    site.order = 4;
    Show(site);
    const int all = window->HitsView()->rowCount();
    window->viewOrderBox->setCurrentIndex(window->viewOrderBox->findData(3));
    for (const QString& order : Column(HitsTableModel::OrderColumn))
        EXPECT_LE(order.toInt(), 3);
    window->viewOddBox->setChecked(true);
    for (const QString& order : Column(HitsTableModel::OrderColumn))
        EXPECT_EQ(order.toInt(), 3);
    window->viewOrderBox->setCurrentIndex(0);
    window->viewOddBox->setChecked(false);
    EXPECT_EQ(window->HitsView()->rowCount(), all);

    window->viewChannelBox->setCurrentIndex(window->viewChannelBox->findData(930));
    const QStringList channels = Column(HitsTableModel::ProtectedColumn);
    EXPECT_FALSE(channels.isEmpty());
    EXPECT_EQ(channels.count("930"), channels.size());
    window->viewChannelBox->setCurrentIndex(0);

    window->HitsTable()->sortByColumn(HitsTableModel::OrderColumn, Qt::DescendingOrder);
    QStringList orders = Column(HitsTableModel::OrderColumn);
    QStringList sorted = orders;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    EXPECT_EQ(orders, sorted);
    window->HitsTable()->sortByColumn(HitsTableModel::FrequencyColumn, Qt::AscendingOrder);
    orders = Column(HitsTableModel::FrequencyColumn);
    sorted = orders;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    EXPECT_EQ(orders, sorted);
}

// Too many rows to sort between two frames: the table goes on answering in
// the order it has and takes the new one when the study threads are done.
TEST_F(StudyWindowTest, ALargeStudyIsSortedAndFilteredOffTheWindowsThread)
{
    // 25 carriers and 117 channels at order 7 with three-signal products exceed ArrangeAtOnceRows,
    // so sorting and filtering go to threads.
    Site site;
    for (int kHz = 600; kHz <= 1560; kHz += 40)
        site.carriers.push_back({kHz, ""});
    for (int kHz = 540; kHz <= 1700; kHz += 10)
        site.protectedChannels.push_back({kHz, ""});
    site.order = 7;
    site.threeSignal = true;
    Show(site);
    const QAbstractItemModel* view = window->HitsView();
    const int all = view->rowCount();
    ASSERT_GT(all, static_cast<int>(HitsViewModel::ArrangeAtOnceRows));
    const auto first = [&](int column) { return view->data(view->index(0, column)).toInt(); };
    const int firstKHz = first(HitsTableModel::FrequencyColumn);

    // Sorted by order and at once by frequency: the first request is
    // overtaken and its answer dropped.
    window->HitsTable()->sortByColumn(HitsTableModel::OrderColumn, Qt::AscendingOrder);
    window->HitsTable()->sortByColumn(HitsTableModel::FrequencyColumn, Qt::DescendingOrder);
    EXPECT_EQ(first(HitsTableModel::FrequencyColumn), firstKHz);
    EXPECT_EQ(window->HitsTable()->horizontalHeader()->sortIndicatorSection(), HitsTableModel::FrequencyColumn);
    window->WaitForStudy();
    QStringList kHz = Column(HitsTableModel::FrequencyColumn);
    ASSERT_EQ(kHz.size(), all);
    EXPECT_TRUE(std::is_sorted(kHz.begin(), kHz.end(),
                               [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); }));

    // The filtered count appears only after the wait, and the descending frequency sort carries
    // over to it.
    window->viewOrderBox->setCurrentIndex(window->viewOrderBox->findData(3));
    EXPECT_EQ(view->rowCount(), all);
    window->WaitForStudy();
    const QStringList orders = Column(HitsTableModel::OrderColumn);
    ASSERT_FALSE(orders.isEmpty());
    EXPECT_LT(orders.size(), all);
    for (const QString& order : orders)
        EXPECT_LE(order.toInt(), 3);
    kHz = Column(HitsTableModel::FrequencyColumn);
    EXPECT_TRUE(std::is_sorted(kHz.begin(), kHz.end(),
                               [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); }));
}

// With guard 10 a channel covers kHz plus or minus 10. 500 covers 490 to 510, wholly below 530;
// 535 covers 525 to 545, so only 530 to 545 is checked; 700 covers 690 to 710, checked whole.
TEST_F(StudyWindowTest, VerdictsSayCleanOnlyForChannelsCheckedWhole)
{
    Site site;
    site.carriers = {{1000, ""}, {1500, ""}};
    // 500 kHz (1500 - 1000) is hit; 455 is outside the range; 535 is half in
    // it; 700 is checked whole and clean.
    site.protectedChannels = {{455, ""}, {500, ""}, {535, ""}, {700, ""}};
    site.order = 2;
    site.guard = 10;
    site.lower = 530;
    site.upper = 1700;
    Show(site);
    const VerdictsModel* verdicts = window->Verdicts();
    ASSERT_EQ(verdicts->rowCount(), 4);
    const auto verdict = [&](int row) {
        return verdicts->data(verdicts->index(row, VerdictsModel::VerdictColumn), Qt::DisplayRole).toString();
    };
    EXPECT_EQ(verdict(0), "outside the range, not checked");
    EXPECT_EQ(verdict(1), "outside the range, not checked");
    EXPECT_EQ(verdict(2), "0 hits; only 530 to 545 kHz checked");
    EXPECT_EQ(verdict(3), "clean");

    // Both bounds 0 removes the range, so 500 is checked whole and hit at order 2 and order 3.
    site.lower = 0;
    site.upper = 0;
    Show(site);
    // 1500 - 1000 and 2 * 1000 - 1500.
    EXPECT_EQ(verdict(1), "2 hits");
    EXPECT_EQ(verdicts->data(verdicts->index(1, VerdictsModel::ByOrderColumn), Qt::DisplayRole).toString(),
              "order 2: 1, order 3: 1");
}

// WCAG's relative luminance and contrast ratio.
double Luminance(const QColor& colour)
{
    const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

// The ratio runs from 1 to 21 whatever order the two colours come in; 4.5 is the WCAG AA level for
// normal text.
double Contrast(const QColor& a, const QColor& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST_F(StudyWindowTest, VerdictAndBadCellColoursReadOnALightAndADarkPalette)
{
    Site site;
    site.carriers = {{1000, ""}, {1500, ""}};
    site.protectedChannels = {{500, ""}, {535, ""}, {700, ""}}; // hit, checked in part, clean
    site.order = 2;
    site.guard = 10;
    site.lower = 530;
    Show(site);
    // Carrier "x" becomes the bad third row.
    window->Carriers()->AppendRow("x");
    const QPalette before = QApplication::palette();
    QPalette light;
    light.setColor(QPalette::Window, QColor(0xef, 0xef, 0xef));
    light.setColor(QPalette::Base, Qt::white);
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2d, 0x2d, 0x2d));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    // The palette changes under a window that already exists, so the foreground colours must
    // follow the current palette; the old one is restored afterwards.
    for (const QPalette& palette : {light, dark}) {
        QApplication::setPalette(palette);
        const QColor base = palette.color(QPalette::Base);
        const VerdictsModel* verdicts = window->Verdicts();
        ASSERT_EQ(verdicts->rowCount(), 3);
        for (int row = 0; row < verdicts->rowCount(); ++row) {
            const QColor text = verdicts->data(verdicts->index(row, VerdictsModel::VerdictColumn), Qt::ForegroundRole)
                                    .value<QBrush>()
                                    .color();
            EXPECT_GE(Contrast(text, base), 4.5) << row << " on " << base.name().toStdString();
        }
        const SiteTableModel* carriers = window->Carriers();
        const QColor bad = carriers->data(carriers->index(2, 0), Qt::ForegroundRole).value<QBrush>().color();
        EXPECT_GE(Contrast(bad, base), 4.5) << "bad cell on " << base.name().toStdString();
    }
    QApplication::setPalette(before);
}

// Save, NewSite, then open must give back an equal site, the same file name, an unmodified window
// and a recent-files list holding this path only.
TEST_F(StudyWindowTest, SaveAndOpenGiveTheSameSite)
{
    Site site = FourStations();
    site.carriers[3].name = "WINS";
    site.threeSignal = true;
    site.maxOrder = 5;
    site.lower = 530;
    site.upper = 1700;
    Show(site);
    const QString path = QString::fromStdString(dir / "city.tavrix");
    ASSERT_TRUE(window->SaveTo(path));
    EXPECT_FALSE(window->isWindowModified());
    window->NewSite();
    ASSERT_TRUE(window->OpenFile(path));
    window->WaitForStudy();
    EXPECT_EQ(window->CurrentSite(), site);
    EXPECT_EQ(window->FileName(), path);
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_EQ(window->rangeBox->currentIndex(), 1); // FIM 21
    EXPECT_EQ(QSettings().value("recentFiles").toStringList(), QStringList{path});
}

// Each failed open warns once, a missing file as well, and the shown site stays as it was.
TEST_F(StudyWindowTest, AnUnreadableSiteFileOpensNothingAndSaysWhyOnce)
{
    Show(FourStations());
    const std::string path = dir / "bad.tavrix";
    WriteFile(path, R"({"carriers": [{"kHz": 560}, {"kHz": 680}], "guard": -1})");
    EXPECT_FALSE(window->OpenFile(QString::fromStdString(path)));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains("guard: -1 is out of range (0 to 1000)")) << warnings[0].toStdString();
    EXPECT_EQ(window->CurrentSite(), FourStations());
    EXPECT_FALSE(window->OpenFile(QString::fromStdString(dir / "missing.tavrix")));
    EXPECT_EQ(warnings.size(), 2);
}

// An endless file is refused at the size cap, not read to its end.
TEST_F(StudyWindowTest, AnEndlessFileIsNotReadToItsEnd)
{
    Show(FourStations());
    EXPECT_FALSE(window->OpenFile("/dev/zero"));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains("larger than 16 MiB")) << warnings[0].toStdString();
    EXPECT_EQ(window->CurrentSite(), FourStations());
}

// Every close of a modified window asks once. A name chosen without an extension is saved with
// .tavrix, and setValue makes the window modified again before the Discard close.
TEST_F(StudyWindowTest, ClosingWithUnsavedChangesAsks)
{
    Show(FourStations());
    ASSERT_TRUE(window->isWindowModified());
    answer = QMessageBox::Cancel;
    EXPECT_FALSE(window->close());
    EXPECT_EQ(asked.size(), 1);
    EXPECT_TRUE(window->isVisible());

    answer = QMessageBox::Save;
    chosenFile = QString::fromStdString(dir / "asked");
    EXPECT_TRUE(window->close());
    const SiteFileRead saved = ReadSiteText(ReadFile(dir / "asked.tavrix"));
    ASSERT_TRUE(saved.site) << saved.error;
    EXPECT_EQ(*saved.site, FourStations());

    window->show();
    window->orderBox->setValue(5);
    answer = QMessageBox::Discard;
    EXPECT_TRUE(window->close());
    EXPECT_EQ(asked.size(), 3);
}

// For each format, the window's export must equal the command-line tool's output byte for byte:
// plain arguments for the unnamed site, the file the window saved for the named one.
TEST_F(StudyWindowTest, ExportsAreTheBytesOfTavrixCli)
{
    Site site = FourStations();
    site.guard = 20;
    site.lower = 530;
    site.upper = 1700;
    // The same four stations named, with three-signal products up to order 5.
    Site named = FourStations();
    named.carriers = {{560, "KAAA"}, {680, "KBBB-2"}, {810, ""}, {1010, "WINS"}};
    named.protectedChannels[2].name = "CLEAR(1)";
    named.threeSignal = true;
    named.maxOrder = 5;
    named.oddOnly = true;
    named.order = 4;
    const std::pair<ExportFormat, const char*> formats[] = {{ExportFormat::Csv, "csv"},
                                                            {ExportFormat::Json, "json"},
                                                            {ExportFormat::Report, "report"},
                                                            {ExportFormat::Svg, "svg"}};
    const std::vector<std::string> plainArgs = {"--order",    "3",
                                                "--guard",    "20",
                                                "--lower",    "530",
                                                "--upper",    "1700",
                                                "--carriers", "560,680,810,1010",
                                                "--protect",  "930,1130,760,890,1260"};
    for (const Site* shown : {&site, &named}) {
        Show(*shown);
        // The named site is given to tavrix-cli as the window saves it.
        const std::string sitePath = dir / "asked.tavrix";
        ASSERT_TRUE(window->SaveTo(QString::fromStdString(sitePath)));
        for (const auto& [format, name] : formats) {
            SCOPED_TRACE(std::string(name) + (shown == &named ? " named" : ""));
            const std::string path = dir / (std::string("export.") + name);
            ASSERT_TRUE(window->ExportTo(format, QString::fromStdString(path)));
            std::vector<std::string> args = shown == &site ? plainArgs : std::vector<std::string>{"--site", sitePath};
            args.insert(args.end(), {"--format", name});
            const Result cli = RunCli(args);
            ASSERT_EQ(cli.status, 0) << cli.err;
            EXPECT_EQ(ReadFile(path), cli.out);
        }
    }
    // The named three-signal CSV has what the site asked: the names, third
    // carriers and odd orders up to 5 only.
    const std::string csv = ExportText(named, ExportFormat::Csv);
    EXPECT_NE(csv.find(",KBBB-2,"), std::string::npos);
    EXPECT_NE(csv.find("1a + 1b - 1c"), std::string::npos);
    EXPECT_NE(csv.find("CLEAR(1)"), std::string::npos);
}

// In "1a + 1b - 1c" at 930, a is 810, b 680 and c 560, the highest carrier first; the carrier cell
// adds the station's name after its kHz.
TEST_F(StudyWindowTest, ThreeSignalProductsNamesAndOrderLimitsReachTheTable)
{
    Site site = FourStations();
    site.carriers[1].name = "KBBB";
    site.protectedChannels[2].name = "CLEAR";
    site.threeSignal = true;
    Show(site);
    // Every protected channel is hit by a product of three stations, e.g.
    // 680 + 810 - 560 = 930.
    const VerdictsModel* verdicts = window->Verdicts();
    ASSERT_EQ(verdicts->rowCount(), 5);
    for (int row = 0; row < verdicts->rowCount(); ++row)
        EXPECT_NE(verdicts->data(verdicts->index(row, VerdictsModel::VerdictColumn), Qt::DisplayRole).toString(),
                  "clean");
    const HitsTableModel* hits = window->Hits();
    bool found = false;
    for (int row = 0; row < hits->rowCount(); ++row) {
        const auto text = [&](int column) { return hits->data(hits->index(row, column), Qt::DisplayRole).toString(); };
        if (text(HitsTableModel::ProductColumn) == "1a + 1b - 1c" && text(HitsTableModel::FrequencyColumn) == "930") {
            found = true;
            EXPECT_EQ(text(HitsTableModel::ProtectedNameColumn), "CLEAR");
            EXPECT_EQ(text(HitsTableModel::OrderColumn), "3");
            EXPECT_EQ(text(HitsTableModel::CarrierAColumn), "810");
            EXPECT_EQ(text(HitsTableModel::CarrierBColumn), "680 KBBB");
            EXPECT_EQ(text(HitsTableModel::CarrierCColumn), "560");
        }
    }
    EXPECT_TRUE(found);

    // The study's own limits leave out what they exclude (the view's filter
    // is off).
    window->maxOrderBox->setCurrentIndex(window->maxOrderBox->findData(3));
    window->oddOnlyBox->setChecked(true);
    window->WaitForStudy();
    ASSERT_GT(hits->rowCount(), 0);
    for (int row = 0; row < hits->rowCount(); ++row)
        EXPECT_EQ(hits->data(hits->index(row, HitsTableModel::OrderColumn), Qt::DisplayRole).toInt(), 3);
}

// The whole band, products up to order 7: a study that takes a while,
// cancelled part way.
TEST_F(StudyWindowTest, ALargeStudyShowsProgressAndStopsWhenCancelled)
{
    // Progress counts up to 1000; a value below it means the study had not finished. After Cancel,
    // StudyShown is never emitted and the table keeps the earlier study's rows.
    Show(FourStations());
    const int shownRows = window->Hits()->rowCount();
    int shown = 0;
    QObject::connect(window.get(), &StudyWindow::StudyShown, [&shown] { ++shown; });
    Site band = WholeBand();
    band.maxOrder = 7;
    window->SetSite(band);
    ASSERT_TRUE(window->StudyRunning());
    // The engine tells the window how far it is.
    QTRY_VERIFY_WITH_TIMEOUT(window->StudyProgress() > 0, 60000);
    ASSERT_LT(window->StudyProgress(), 1000);
    window->cancelButton->click();
    EXPECT_FALSE(window->StudyRunning());
    window->WaitForStudy();
    // The engine stopped where it was rather than finishing unseen.
    EXPECT_LT(window->StudyProgress(), 1000);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(window->Hits()->rowCount(), shownRows);
}

// The PDF is turned back into text by a shell command and must hold the report's first line and
// the channel name.
TEST_F(StudyWindowTest, PrintingGivesTheReport)
{
    Site site = FourStations();
    site.protectedChannels[2].name = "CLEAR";
    Show(site);
    const std::string path = dir / "report.pdf";
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(path));
    window->PrintReport(printer);
    const Result text = RunShell("pdftotext '" + path + "' -");
    ASSERT_EQ(text.status, 0) << text.err;
    // The report's lines, as tavrix-cli writes them.
    const std::string report = ExportText(site, ExportFormat::Report);
    const std::string firstLine = report.substr(0, report.find('\n'));
    EXPECT_NE(text.out.find(firstLine), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("CLEAR"), std::string::npos);
}

// A geometry twice the screen's size, partly off its edge, is closed so it can be stored; the next
// window must open inside the free area and at least half its width.
TEST_F(StudyWindowTest, AWindowStoredOnALargerScreenFitsThisOne)
{
    const QRect free = window->screen()->availableGeometry();
    window->setGeometry(free.right() - 100, free.bottom() - 100, free.width() * 2, free.height() * 2);
    window->setWindowModified(false);
    ASSERT_TRUE(window->close());
    window.reset();
    window = std::make_unique<StudyWindow>(StudyPrompts{});
    window->show();
    EXPECT_TRUE(free.contains(window->geometry())) << window->geometry().x() << "," << window->geometry().y() << " "
                                                   << window->geometry().width() << "x" << window->geometry().height();
    EXPECT_GE(window->width(), free.width() / 2);
}

// Two selected rows give a header line and two CRLF-ended lines; the fourth field is the
// frequency.
TEST_F(StudyWindowTest, SelectedRowsCopyAsCsvLines)
{
    Show(FourStations());
    QTableView* table = window->HitsTable();
    table->setFocus();
    table->selectRow(0);
    table->selectionModel()->select(window->HitsView()->index(1, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QString csv = window->SelectedRowsCsv();
    const QStringList lines = csv.split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("A,B,Product,Frequency,Protected,Offset"));
    const QString frequency =
        window->HitsView()->data(window->HitsView()->index(0, HitsTableModel::FrequencyColumn)).toString();
    EXPECT_EQ(lines[1].section(',', 3, 3), frequency);
}

// The plot draws the same SVG as the command-line tool. A click at a stem's x, half-way down,
// selects that frequency's rows; a drag from 700 to 900 zooms to within 2 kHz, and Home returns to
// the full picture, each after its redraw is waited for.
TEST_F(StudyWindowTest, ThePlotIsTheCliPictureAndAClickSelectsTheStemsRows)
{
    Show(FourStations());
    window->resize(1200, 800);
    PlotWidget* plot = window->Plot();
    const Result cli = RunCli({"--order", "3", "--guard", "10", "--carriers", "560,680,810,1010", "--protect",
                               "930,1130,760,890,1260", "--format", "svg"});
    EXPECT_EQ(plot->Svg(), cli.out);

    // A click on the stem of the first hit selects the rows at its frequency.
    const int kHz = window->HitsView()->data(window->HitsView()->index(0, HitsTableModel::FrequencyColumn)).toInt();
    const std::optional<double> x = plot->WidgetX(kHz);
    ASSERT_TRUE(x);
    QTest::mouseClick(plot, Qt::LeftButton, {}, QPoint(static_cast<int>(std::lround(*x)), plot->height() / 2));
    const QModelIndexList selected = window->HitsTable()->selectionModel()->selectedRows();
    ASSERT_FALSE(selected.isEmpty());
    for (const QModelIndex& index : selected)
        EXPECT_EQ(window->HitsView()->data(index.siblingAtColumn(HitsTableModel::FrequencyColumn)).toInt(), kHz);

    // A drag zooms to the span, Home shows the whole band again.
    const std::optional<double> from = plot->WidgetX(700);
    const std::optional<double> to = plot->WidgetX(900);
    QTest::mousePress(plot, Qt::LeftButton, {}, QPoint(static_cast<int>(*from), plot->height() / 2));
    QTest::mouseMove(plot, QPoint(static_cast<int>(*to), plot->height() / 2));
    QTest::mouseRelease(plot, Qt::LeftButton, {}, QPoint(static_cast<int>(*to), plot->height() / 2));
    EXPECT_TRUE(plot->Zoomed());
    EXPECT_NEAR(plot->ZoomFrom(), 700, 2);
    EXPECT_NEAR(plot->ZoomTo(), 900, 2);
    plot->WaitForPicture();
    EXPECT_NE(plot->Svg(), cli.out);
    QTest::keyClick(plot, Qt::Key_Home);
    plot->WaitForPicture();
    EXPECT_EQ(plot->Svg(), cli.out);
}

// Column widths and the recent-files list survive into a new window through the settings store.
TEST_F(StudyWindowTest, ColumnWidthsAndRecentFilesAreRemembered)
{
    Show(FourStations());
    const QString path = QString::fromStdString(dir / "kept.tavrix");
    ASSERT_TRUE(window->SaveTo(path));
    window->HitsTable()->horizontalHeader()->resizeSection(HitsTableModel::ProductColumn, 211);
    ASSERT_TRUE(window->close());
    window.reset();
    window = std::make_unique<StudyWindow>(StudyPrompts{});
    EXPECT_EQ(window->HitsTable()->horizontalHeader()->sectionSize(HitsTableModel::ProductColumn), 211);
    EXPECT_EQ(QSettings().value("recentFiles").toStringList(), QStringList{path});
}

} // namespace

// A temporary HOME with QStandardPaths test mode keeps the settings of each run apart.
// QApplication is created before the tests, and its organisation and application names choose
// where QSettings stores its values.
int main(int argc, char* argv[])
{
    // Listing the tests runs this too, without the test's environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Each test runs as a process of its own, two at a time: each keeps its
    // settings under a home of its own, where test mode puts them.
    const QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Tavrix");
    QApplication::setApplicationName("tavrix-study-tests");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
