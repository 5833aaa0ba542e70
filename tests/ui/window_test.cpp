// What a user sees and does in the five windows: the main window's lists and
// presets, the notices, the report, saving and printing.

#include "named_cases.h"
#include "platform/fonts.h"
#include "report/csv_writer.h"
#include "report/report_lines.h"
#include "test_files.h"
#include "window_fixture.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>

#include <cctype>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

// Everything here is this file's own, so names never meet those of other
// test files in the same program.
namespace {

std::string TextOf(const TComboBox* list)
{
    return list->Text();
}

ProductTables Tables(int f1, int f2, int order)
{
    ProductTables tables;
    ComputeProducts(tables, f1, f2, order);
    return tables;
}

std::vector<std::string> FilesIn(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    return names;
}

std::string PlainText(const QTextDocument* document)
{
    return document->toPlainText().toStdString();
}

// A notice's parts, whichever of the three it is.
struct NoticeParts {
    TForm* form;
    QLabel* line1;
    QLabel* line2;
    QPushButton* sorry;
};

template <class Notice> NoticeParts PartsOf(const FormRef<Notice>& ref)
{
    Notice* const notice = ref;
    return {notice, notice->StaticText1, notice->StaticText2, notice->BitBtn1};
}

// Checks a notice that is up: its caption, its two lines, and "Sorry!"
// holding the focus once the notice is active.
void ExpectNotice(const NoticeParts& notice, const std::string& caption, const std::string& line1,
                  const std::string& line2)
{
    EXPECT_EQ(QApplication::activeModalWidget(), notice.form);
    EXPECT_TRUE(notice.form->isVisible());
    EXPECT_EQ(notice.form->Caption(), caption);
    EXPECT_EQ(notice.line1->text().toStdString(), line1);
    EXPECT_EQ(notice.line2->text().toStdString(), line2);
    EXPECT_EQ(notice.sorry->text().toStdString(), "Sorry!");
    EXPECT_TRUE(WindowsTest::WaitUntilActive(notice.form));
    EXPECT_EQ(QApplication::focusWidget(), notice.sorry);
}

// The shared fixture with the few user actions the tables below name.
class UserWindowsTest : public WindowsTest {
public:
    using WindowsTest::Pick;
    using WindowsTest::WhileModal;
    using WindowsTest::WhileModals;

    static void Click(QWidget* control) { QTest::mouseClick(control, Qt::LeftButton); }

    // Picks both carriers and the order, then clicks "Go!"; the report comes up.
    static void Calculate(const std::string& f1, const std::string& f2, const std::string& order)
    {
        Pick(Velkor->F1, f1);
        Pick(Velkor->F2, f2);
        Pick(Velkor->Order, order);
        Click(Velkor->Submit);
        ASSERT_TRUE(Report->isVisible());
    }

protected:
    // A folder for the test's own files, removed afterwards.
    const fs::path& Files() const { return files_.path(); }

    // In the save dialog that is up: types name into its file name field and
    // presses Enter. With an answer, the question whether to replace the
    // existing file must come, and it gets that answer.
    static void TypeNameAndSave(QWidget* modal, const std::string& name,
                                std::optional<QMessageBox::StandardButton> answer = std::nullopt)
    {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->objectName().toStdString(), "SaveDialog");
        EXPECT_EQ(dialog->windowTitle().toStdString(), "Save IM Product Data");
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromStdString(name));
        const auto enter = [edit] { QTest::keyClick(edit, Qt::Key_Return); };
        if (!answer) {
            enter();
            return;
        }
        const bool asked = WhileModal(enter, [&](QWidget* question) {
            auto* box = qobject_cast<QMessageBox*>(question);
            ASSERT_NE(box, nullptr);
            EXPECT_NE(box->text().indexOf("already exists"), -1) << box->text().toStdString();
            box->button(*answer)->click();
        });
        EXPECT_TRUE(asked) << "no question before replacing " << name;
    }

    // File/Save, handled by the given steps: the save dialog first, then any
    // notice that follows. Fails unless every step ran.
    static void SaveWith(const std::vector<std::function<void(QWidget*)>>& steps)
    {
        EXPECT_EQ(WhileModals([] { Report->Save->trigger(); }, steps), steps.size());
    }

private:
    TempDir files_{"tavrix-files"};
};

// ---------------------------------------------------------------- main window

TEST_F(UserWindowsTest, FirstRunShowsTheDefaults)
{
    StartProgram();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Velkor));
    EXPECT_EQ(QApplication::focusWidget(), Velkor->F1);

    EXPECT_EQ(Velkor->Caption(), "Tavrix");
    EXPECT_EQ(Velkor->size(), QSize(255, 234));
    EXPECT_EQ(Velkor->minimumSize(), QSize(255, 234));
    EXPECT_EQ(Velkor->maximumSize(), QSize(255, 234));

    EXPECT_EQ(TextOf(Velkor->F1), "--");
    EXPECT_EQ(TextOf(Velkor->F2), "--");
    EXPECT_EQ(TextOf(Velkor->Order), "3");
    EXPECT_EQ(TextOf(Velkor->FreqLower), "none");
    EXPECT_EQ(TextOf(Velkor->FreqUpper), "none");
    EXPECT_FALSE(Velkor->FIM21->Checked());
    EXPECT_FALSE(Velkor->FIM41->Checked());

    // Every entry in 10 kHz steps from 530 kHz, after the "not given" one.
    const auto expectList = [](TComboBox* list, const char* first, int lastKHz) {
        ASSERT_EQ(list->Items.Count(), (lastKHz - 530) / 10 + 2);
        EXPECT_EQ(list->Items[0], first);
        for (int i = 1; i < list->Items.Count(); ++i)
            ASSERT_EQ(list->Items[i], std::to_string(530 + 10 * (i - 1))) << "entry " << i;
    };
    expectList(Velkor->F1, "--", 1700);
    expectList(Velkor->F2, "--", 1700);
    expectList(Velkor->FreqLower, "none", 10000);
    expectList(Velkor->FreqUpper, "none", 10000);
    EXPECT_EQ(Velkor->F1->Items.Count(), 119);
    EXPECT_EQ(Velkor->FreqUpper->Items.Count(), 949);
    // The entries the presets select.
    EXPECT_EQ(Velkor->FreqUpper->Items[118], "1700");
    EXPECT_EQ(Velkor->FreqUpper->Items[448], "5000");
    ASSERT_EQ(Velkor->Order->Items.Count(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Velkor->Order->Items[i], std::to_string(i + 2));
}

// Enter anywhere but on a button presses "Go!"; with the defaults that brings
// up the first warning.
struct EnterCase {
    const char* name;
    QWidget* (*control)();
};

PRINTS_CASE_NAME(EnterCase)

class EnterWindowsTest : public UserWindowsTest, public testing::WithParamInterface<EnterCase> {};

TEST_P(EnterWindowsTest, EnterPressesGo)
{
    StartProgram();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Velkor));
    QWidget* control = GetParam().control();
    control->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), control);
    if (auto* list = qobject_cast<QComboBox*>(control)) {
        ASSERT_FALSE(list->view()->isVisible()) << "list is dropped down";
    }

    const bool warned = WhileModal([control] { QTest::keyClick(control, Qt::Key_Return); },
                                   [](QWidget* modal) {
                                       EXPECT_EQ(modal, Warning1);
                                       Warning1->BitBtn1->click();
                                   });
    EXPECT_TRUE(warned);
    EXPECT_FALSE(Warning1->isVisible());
    EXPECT_TRUE(Velkor->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Controls, EnterWindowsTest,
                         testing::Values(EnterCase{"F1", []() -> QWidget* { return Velkor->F1; }},
                                         EnterCase{"F2", []() -> QWidget* { return Velkor->F2; }},
                                         EnterCase{"Order", []() -> QWidget* { return Velkor->Order; }},
                                         EnterCase{"FreqLower", []() -> QWidget* { return Velkor->FreqLower; }},
                                         EnterCase{"FreqUpper", []() -> QWidget* { return Velkor->FreqUpper; }},
                                         EnterCase{"FIM21", []() -> QWidget* { return Velkor->FIM21; }},
                                         EnterCase{"Go", []() -> QWidget* { return Velkor->Submit; }}),
                         CaseName);

// A long list drops down as a scrolling list of a few rows, not as a menu
// over the whole height of the screen.
TEST_F(UserWindowsTest, LongListDropsDownAsAShortScrollingList)
{
    StartProgram();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Velkor));
    Velkor->FreqUpper->showPopup();
    QWidget* popup = Velkor->FreqUpper->view()->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    EXPECT_LE(popup->height(), Velkor->FreqUpper->view()->sizeHintForRow(0) * 10);        // 8 rows and a frame
    EXPECT_GE(popup->geometry().top(), Velkor->FreqUpper->mapToGlobal(QPoint(0, 0)).y()); // below, not over
    Velkor->FreqUpper->hidePopup();
}

TEST_F(UserWindowsTest, EnterOnExitEndsTheProgram)
{
    StartProgram();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Velkor));

    // The program's own loop runs until closing the main window ends it.
    QTimer press;
    press.setSingleShot(true);
    QObject::connect(&press, &QTimer::timeout, [] {
        Velkor->Exit->setFocus();
        QTest::keyClick(Velkor->Exit, Qt::Key_Return);
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        ADD_FAILURE() << "the program did not end";
        QCoreApplication::exit(1);
    });
    press.start(0);
    watchdog.start(5000);
    Application->Run();

    EXPECT_FALSE(Velkor->isVisible());
    EXPECT_FALSE(Report->isVisible());
}

// ---------------------------------------------------------------- presets

TEST_F(UserWindowsTest, PresetsSetTheRangeByMouseSpaceAndArrows)
{
    StartProgram();
    Click(Velkor->FIM21);
    EXPECT_TRUE(Velkor->FIM21->Checked());
    EXPECT_FALSE(Velkor->FIM41->Checked());
    EXPECT_EQ(TextOf(Velkor->FreqLower), "530");
    EXPECT_EQ(TextOf(Velkor->FreqUpper), "1700");

    Velkor->FreqLower->SetItemIndex(0);
    Velkor->FIM41->setFocus();
    QTest::keyClick(Velkor->FIM41, Qt::Key_Space);
    EXPECT_FALSE(Velkor->FIM21->Checked());
    EXPECT_TRUE(Velkor->FIM41->Checked());
    EXPECT_EQ(TextOf(Velkor->FreqLower), "530");
    EXPECT_EQ(TextOf(Velkor->FreqUpper), "5000");

    // The arrow keys move the check within the pair, and that is a choice too.
    QTest::keyClick(Velkor->FIM41, Qt::Key_Left);
    EXPECT_TRUE(Velkor->FIM21->Checked());
    EXPECT_FALSE(Velkor->FIM41->Checked());
    EXPECT_EQ(TextOf(Velkor->FreqUpper), "1700");
}

// What the user does once "FIM 21" is checked, and what becomes of it.
struct PresetCase {
    const char* name;
    void (*act)();
    bool stillChecked;
    const char* lower;
    const char* upper;
};

PRINTS_CASE_NAME(PresetCase)

class PresetWindowsTest : public UserWindowsTest, public testing::WithParamInterface<PresetCase> {};

TEST_P(PresetWindowsTest, ChoiceAfterPreset)
{
    const PresetCase& c = GetParam();
    StartProgram();
    Click(Velkor->FIM21);
    ASSERT_TRUE(Velkor->FIM21->Checked());

    c.act();

    EXPECT_EQ(Velkor->FIM21->Checked(), c.stillChecked);
    EXPECT_FALSE(Velkor->FIM41->Checked());
    EXPECT_EQ(TextOf(Velkor->FreqLower), c.lower);
    EXPECT_EQ(TextOf(Velkor->FreqUpper), c.upper);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, PresetWindowsTest,
    testing::Values(
        PresetCase{"PickLowerUnchecks", [] { UserWindowsTest::Pick(Velkor->FreqLower, "600"); }, false, "600", "1700"},
        PresetCase{"PickUpperUnchecks", [] { UserWindowsTest::Pick(Velkor->FreqUpper, "1500"); }, false, "530", "1500"},
        PresetCase{"PickF1Keeps", [] { UserWindowsTest::Pick(Velkor->F1, "1000"); }, true, "530", "1700"},
        PresetCase{"PickF2Keeps", [] { UserWindowsTest::Pick(Velkor->F2, "1000"); }, true, "530", "1700"},
        PresetCase{"PickOrderKeeps", [] { UserWindowsTest::Pick(Velkor->Order, "5"); }, true, "530", "1700"},
        PresetCase{"GoKeeps", [] { UserWindowsTest::Calculate("1000", "1500", "3"); }, true, "530", "1700"},
        // A limit changed from code is not a user's pick; clicking the
        // checked preset again does not apply it again.
        PresetCase{"ReclickDoesNotReapply",
                   [] {
                       Velkor->FreqUpper->SetItemIndex(200);
                       UserWindowsTest::Click(Velkor->FIM21);
                   },
                   true, "530", "2520"}),
    CaseName);

// ---------------------------------------------------------------- notices

struct NoticeCase {
    const char* name;
    const char* f1;
    const char* f2;
    NoticeParts (*notice)();
    const char* line1;
    const char* line2;
};

PRINTS_CASE_NAME(NoticeCase)

class NoticeWindowsTest : public UserWindowsTest, public testing::WithParamInterface<NoticeCase> {};

TEST_P(NoticeWindowsTest, GoShowsTheNoticeAndEnterClosesIt)
{
    const NoticeCase& c = GetParam();
    StartProgram();
    Pick(Velkor->F1, c.f1);
    Pick(Velkor->F2, c.f2);

    const bool shown = WhileModal([] { Click(Velkor->Submit); },
                                  [&](QWidget*) {
                                      const NoticeParts notice = c.notice();
                                      ExpectNotice(notice, "Warning...", c.line1, c.line2);
                                      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                                      EXPECT_FALSE(notice.form->isVisible());
                                  });
    EXPECT_TRUE(shown);

    // Nothing else happened: no report, selections as they were.
    EXPECT_FALSE(c.notice().form->isVisible());
    EXPECT_FALSE(Report->isVisible());
    EXPECT_EQ(TextOf(Velkor->F1), c.f1);
    EXPECT_EQ(TextOf(Velkor->F2), c.f2);
    EXPECT_EQ(TextOf(Velkor->Order), "3");
    EXPECT_EQ(TextOf(Velkor->FreqLower), "none");
    EXPECT_EQ(TextOf(Velkor->FreqUpper), "none");
}

INSTANTIATE_TEST_SUITE_P(
    Carriers, NoticeWindowsTest,
    testing::Values(NoticeCase{"NeitherGiven", "--", "--", [] { return PartsOf(Warning1); },
                               "At least two frequencies must be", "specified for IM product calculation."},
                    NoticeCase{"OnlyF2Given", "--", "1000", [] { return PartsOf(Warning1); },
                               "At least two frequencies must be", "specified for IM product calculation."},
                    NoticeCase{"OnlyF1Given", "1000", "--", [] { return PartsOf(Warning1); },
                               "At least two frequencies must be", "specified for IM product calculation."},
                    NoticeCase{"BothEqual", "1000", "1000", [] { return PartsOf(Warning2); },
                               "The frequencies musl not be the", "same for the calculations to work!"}),
    CaseName);

// Ways a user ends a notice other than Enter. Esc is not one of them.
struct CloseCase {
    const char* name;
    void (*close)();
};

PRINTS_CASE_NAME(CloseCase)

class NoticeCloseWindowsTest : public UserWindowsTest, public testing::WithParamInterface<CloseCase> {};

TEST_P(NoticeCloseWindowsTest, NoticeCloses)
{
    StartProgram();
    const bool shown = WhileModal([] { Click(Velkor->Submit); },
                                  [](QWidget* modal) {
                                      ASSERT_EQ(modal, Warning1);
                                      ASSERT_TRUE(WaitUntilActive(Warning1));
                                      GetParam().close();
                                      EXPECT_FALSE(Warning1->isVisible());
                                  });
    EXPECT_TRUE(shown);
    EXPECT_FALSE(Warning1->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(Report->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Ways, NoticeCloseWindowsTest,
                         testing::Values(CloseCase{"SpaceOnSorry",
                                                   [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space); }},
                                         CloseCase{"EscIgnoredThenMouseOnSorry",
                                                   [] {
                                                       QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                                                       QApplication::processEvents();
                                                       ASSERT_TRUE(Warning1->isVisible()) << "Esc closed the notice";
                                                       UserWindowsTest::Click(Warning1->BitBtn1);
                                                   }},
                                         CloseCase{"CloseRequest", [] { Warning1->close(); }}),
                         CaseName);

TEST_F(UserWindowsTest, NoticeCentredFirstThenWhereTheUserLeftIt)
{
    StartProgram();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint elsewhere(screen.x() + 40, screen.y() + 30);

    bool shown = WhileModal([] { Click(Velkor->Submit); },
                            [&](QWidget*) {
                                const QPoint offset = Warning1->frameGeometry().center() - screen.center();
                                EXPECT_LE(offset.manhattanLength(), 2)
                                    << "centre off by " << offset.x() << "," << offset.y();
                                Warning1->move(elsewhere);
                                Warning1->BitBtn1->click();
                            });
    ASSERT_TRUE(shown);

    shown = WhileModal([] { Click(Velkor->Submit); },
                       [&](QWidget*) {
                           EXPECT_EQ(Warning1->frameGeometry().topLeft(), elsewhere);
                           Warning1->BitBtn1->click();
                       });
    EXPECT_TRUE(shown);
}

// ---------------------------------------------------------------- report

// The report view holds exactly these lines: texts, sizes, alignment, the
// report's font and the seven tab stops.
void ExpectReportShows(const std::vector<ReportLine>& lines)
{
    const QTextDocument* document = Report->Display->document();
    ASSERT_EQ(document->blockCount(), static_cast<int>(lines.size()));
    std::size_t i = 0;
    for (QTextBlock block = document->firstBlock(); block.isValid(); block = block.next(), ++i) {
        const ReportLine& want = lines[i];
        SCOPED_TRACE("line " + std::to_string(i) + ": " + want.text);
        EXPECT_EQ(block.text().toStdString(), want.text);
        const Qt::Alignment wantAlign = want.alignment == Alignment::Center ? Qt::AlignHCenter : Qt::AlignLeft;
        EXPECT_EQ(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, wantAlign);

        const QList<QTextOption::Tab> tabs = block.blockFormat().tabPositions();
        ASSERT_EQ(tabs.size(), 7);
        for (int k = 0; k < 7; ++k)
            EXPECT_DOUBLE_EQ(tabs[k].position, 100.0 * (k + 1)) << "tab " << k; // 1/96 inch: 75 points apart

        // An empty line carries its size in the block's own character format.
        std::vector<QTextCharFormat> formats;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
            formats.push_back(it.fragment().charFormat());
        if (formats.empty())
            formats.push_back(block.charFormat());
        for (const QTextCharFormat& format : formats) {
            EXPECT_DOUBLE_EQ(format.fontPointSize(), want.size);
            EXPECT_EQ(format.fontFamilies().toStringList().value(0), InstalledFamily(ReportFontName));
        }
    }
}

TEST_F(UserWindowsTest, ReportShowsTheLinesOfTheCalculation)
{
    StartProgram();
    Calculate("1000", "1500", "2");

    const std::vector<ReportLine> lines = BuildReportLines({Tables(1000, 1500, 2), 2, {}});
    ASSERT_EQ(lines.size(), 23u);
    ExpectReportShows(lines);

    EXPECT_EQ(Report->Caption(), "IM Product Report");
    // The offscreen platform draws a thin frame of its own; once the window
    // is up, the frame sits where designed and has the designed outer size.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Report));
    QApplication::processEvents();
    EXPECT_EQ(Report->Left(), 193);
    EXPECT_EQ(Report->Top(), 120);
    EXPECT_EQ(Report->Width(), 800);
    EXPECT_EQ(Report->Height(), 600);
    EXPECT_EQ(Report->frameGeometry(), QRect(193, 120, 800, 600));
}

TEST_F(UserWindowsTest, SecondGoReplacesTheWholeReport)
{
    StartProgram();
    Calculate("1000", "1500", "2");
    Calculate("700", "900", "3");

    ExpectReportShows(BuildReportLines({Tables(700, 900, 3), 3, {}}));
    const std::string text = PlainText(Report->Display->document());
    EXPECT_EQ(text.find("1500"), std::string::npos) << text;
}

// The vertical scroll bar comes and goes with the report's length, also for
// a long report after a short one, and its rule stays "as needed".
TEST_F(UserWindowsTest, VerticalScrollBarComesWithALongReportOnly)
{
    StartProgram();
    const struct {
        const char* order;
        bool barShown;
    } reports[] = {{"7", true}, {"2", false}, {"7", true}};
    for (const auto& report : reports) {
        SCOPED_TRACE(report.order);
        ASSERT_NO_FATAL_FAILURE(Calculate("1000", "1500", report.order));
        QApplication::processEvents();
        EXPECT_EQ(Report->Display->verticalScrollBar()->isVisible(), report.barShown);
        EXPECT_EQ(Report->Display->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    }
}

TEST_F(UserWindowsTest, ReportViewIsReadOnly)
{
    StartProgram();
    Calculate("1000", "1500", "2");
    const std::string before = PlainText(Report->Display->document());

    Report->Display->setFocus();
    QTest::keyClicks(Report->Display, "xyz");
    QTest::keyClick(Report->Display, Qt::Key_Delete);
    QTest::keyClick(Report->Display, Qt::Key_Return);
    QTest::keyClick(Report->Display, Qt::Key_V, Qt::ControlModifier);

    EXPECT_TRUE(Report->Display->isReadOnly());
    EXPECT_EQ(PlainText(Report->Display->document()), before);
}

// Nothing in the report window takes the focus from the keyboard, yet its
// scroll keys scroll the report from the moment it comes up.
TEST_F(UserWindowsTest, ScrollKeysScrollTheReportThatIsNoTabStop)
{
    StartProgram();
    Calculate("1000", "1530", "7");
    ASSERT_TRUE(WaitUntilActive(Report));
    EXPECT_FALSE(Report->Display->focusPolicy() & Qt::TabFocus);
    QScrollBar* bar = Report->Display->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(Report->windowHandle(), key, modifiers);
    };

    press(Qt::Key_Down);
    const int line = bar->value();
    EXPECT_GT(line, 0);
    press(Qt::Key_PageDown);
    EXPECT_GT(bar->value(), line);
    press(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), bar->maximum());
    press(Qt::Key_PageUp);
    EXPECT_LT(bar->value(), bar->maximum());
    press(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), 0);
}

// A report window that opens wider than it was laid out for still centres
// its headings in the view.
TEST_F(UserWindowsTest, HeadingsAreCentredAtAWideRememberedWidth)
{
    // A width remembered from an earlier run: the window takes it while it
    // is being shown, when the view is still empty.
    WriteSettingsFile("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quenlow\\Velkor]\n"
                      "\"Data Left\"=dword:00000014\n\"Data Top\"=dword:0000001e\n"
                      "\"Data Width\"=dword:0000044c\n\"Data Height\"=dword:000001f4\n");
    StartProgram();
    Calculate("1000", "1500", "2");
    QApplication::processEvents();
    ASSERT_EQ(Report->Width(), 1100);

    const QTextBlock title = Report->Display->document()->firstBlock();
    ASSERT_EQ(title.text().toStdString(), "Harmonic and Product Report");
    ASSERT_TRUE(title.blockFormat().alignment() & Qt::AlignHCenter);
    // Where the title is drawn: a line's x leaves out its alignment, which
    // cursorToX includes. Document and view coordinates meet at the top left.
    const QTextLine line = title.layout()->lineAt(0);
    const double centre = title.layout()->position().x() + line.cursorToX(0) + line.naturalTextWidth() / 2;
    EXPECT_NEAR(centre, Report->Display->viewport()->width() / 2.0, 2.0);
}

TEST_F(UserWindowsTest, ReportMenuOffersSaveAndPrint)
{
    StartProgram();
    Calculate("1000", "1500", "2");

    const QList<QAction*> bar = Report->MainMenu->Bar()->actions();
    ASSERT_EQ(bar.size(), 1);
    EXPECT_EQ(bar[0]->text().toStdString(), "&File");
    ASSERT_NE(bar[0]->menu(), nullptr);
    const QList<QAction*> items = bar[0]->menu()->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text().toStdString(), "&Save");
    EXPECT_TRUE(items[0]->isEnabled());
    EXPECT_EQ(items[1]->text().toStdString(), "&Load");
    EXPECT_FALSE(items[1]->isEnabled());
    EXPECT_EQ(items[2]->text().toStdString(), "&Print");
    EXPECT_TRUE(items[2]->isEnabled());
}

TEST_F(UserWindowsTest, OrderWithNoSelectionShowsTheConversionError)
{
    StartProgram();
    Pick(Velkor->F1, "1000");
    Pick(Velkor->F2, "1500");
    Velkor->Order->SetItemIndex(-1);
    EXPECT_EQ(ErrorBoxText([] { Click(Velkor->Submit); }), "'' is not a valid integer value.");
    EXPECT_FALSE(Report->isVisible());

    // With a report up, the failed calculation leaves it as it was.
    Calculate("1000", "1500", "2");
    const std::string before = PlainText(Report->Display->document());
    Pick(Velkor->F1, "1100");
    Velkor->Order->SetItemIndex(-1);
    EXPECT_EQ(ErrorBoxText([] { Click(Velkor->Submit); }), "'' is not a valid integer value.");
    EXPECT_TRUE(Report->isVisible());
    EXPECT_EQ(PlainText(Report->Display->document()), before);
}

// ---------------------------------------------------------------- saving

TEST_F(UserWindowsTest, SaveWritesTheCsvOfTheReport)
{
    StartProgram();
    Calculate("1000", "1500", "2");
    const fs::path file = Files() / "products.csv";

    SaveWith({[&](QWidget* modal) { TypeNameAndSave(modal, file.string()); }});

    const std::string want = CsvText({Tables(1000, 1500, 2), 2, {}});
    EXPECT_EQ(want.size(), 169u);
    EXPECT_EQ(ReadFile(file), want);
    EXPECT_FALSE(FileError->isVisible());
}

TEST_F(UserWindowsTest, NameWithoutExtensionGetsCsv)
{
    StartProgram();
    Calculate("1000", "1500", "2");

    SaveWith({[&](QWidget* modal) { TypeNameAndSave(modal, (Files() / "products").string()); }});

    EXPECT_EQ(FilesIn(Files()), std::vector<std::string>{"products.csv"});
    EXPECT_EQ(ReadFile(Files() / "products.csv"), CsvText({Tables(1000, 1500, 2), 2, {}}));
}

TEST_F(UserWindowsTest, ReplacingAFileAsksFirstThenReplacesItWhole)
{
    StartProgram();
    Calculate("1000", "1500", "2");
    const fs::path file = Files() / "products.csv";
    const std::string old(400, 'x'); // longer than the new file
    WriteFile(file, old);

    // "No" goes back to the dialog; cancelling there keeps the file.
    SaveWith({[&](QWidget* modal) {
        TypeNameAndSave(modal, file.string(), QMessageBox::No);
        EXPECT_TRUE(modal->isVisible());
        qobject_cast<QDialog*>(modal)->reject();
    }});
    EXPECT_EQ(ReadFile(file), old);

    SaveWith({[&](QWidget* modal) { TypeNameAndSave(modal, file.string(), QMessageBox::Yes); }});
    EXPECT_EQ(ReadFile(file), CsvText({Tables(1000, 1500, 2), 2, {}}));
}

TEST_F(UserWindowsTest, SecondSaveStartsFromThePreviousName)
{
    StartProgram();
    Calculate("1000", "1500", "2");
    const fs::path file = Files() / "first.csv";
    SaveWith({[&](QWidget* modal) { TypeNameAndSave(modal, file.string()); }});
    ASSERT_TRUE(fs::exists(file));

    SaveWith({[&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->directory().absolutePath().toStdString(), Files().string());
        ASSERT_EQ(dialog->selectedFiles().size(), 1);
        EXPECT_EQ(dialog->selectedFiles().first().toStdString(), file.string());
        dialog->reject();
    }});
}

TEST_F(UserWindowsTest, CancelledSaveWritesNothing)
{
    StartProgram();
    Calculate("1000", "1500", "2");

    SaveWith({[&](QWidget* modal) {
        auto* edit = modal->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromStdString((Files() / "never.csv").string()));
        QTest::keyClick(edit, Qt::Key_Escape);
        EXPECT_FALSE(modal->isVisible());
    }});

    EXPECT_TRUE(FilesIn(Files()).empty());
    EXPECT_FALSE(FileError->isVisible());
}

TEST_F(UserWindowsTest, ReadOnlyFileShowsTheFileErrorAndStaysAsItWas)
{
    StartProgram();
    Calculate("1000", "1500", "2");
    const fs::path file = Files() / "locked.csv";
    const std::string old = "Description,Frequency\r\nold,1\r\n";
    WriteFile(file, old);
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);

    SaveWith({[&](QWidget* modal) { TypeNameAndSave(modal, file.string(), QMessageBox::Yes); },
              [](QWidget* modal) {
                  EXPECT_EQ(modal, FileError);
                  ExpectNotice(PartsOf(FileError), "File Error...", "There was an error creating the",
                               "requested file. Please try again.");
                  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                  EXPECT_FALSE(FileError->isVisible());
              }});

    EXPECT_EQ(ReadFile(file), old);
    EXPECT_EQ(FilesIn(Files()), std::vector<std::string>{"locked.csv"});
}

TEST_F(UserWindowsTest, SaveReadsTheWindowFromTheListsAtSaveTime)
{
    StartProgram();
    Click(Velkor->FIM21);
    Calculate("1000", "1500", "2");
    Pick(Velkor->FreqUpper, "5000");
    const fs::path file = Files() / "window.csv";

    SaveWith({[&](QWidget* modal) { TypeNameAndSave(modal, file.string()); }});

    const ProductTables tables = Tables(1000, 1500, 2);
    const std::string want = CsvText({tables, 2, {530, 5000}});
    ASSERT_NE(want, CsvText({tables, 2, {530, 1700}})) << "the two ranges must differ for this case";
    EXPECT_EQ(ReadFile(file), want);
}

// ---------------------------------------------------------------- printing

// The text of a PDF as pdftotext reads it, every run of white space made
// one blank, so an entry wrapped onto the next line still reads as one.
// Text beyond the page's edge is not read.
std::string PdfWords(const fs::path& pdf)
{
    QProcess process;
    // Line by line as on the page, so a wrapped entry's parts stay together.
    process.start("pdftotext", {"-layout", QString::fromStdString(pdf.string()), "-"});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).simplified().toStdString();
}

// How often entry ("2a + 3b = 6590") stands in text as a whole, not as the
// start of a longer number.
int Occurrences(const std::string& text, const std::string& entry)
{
    int count = 0;
    for (std::size_t at = text.find(entry); at != std::string::npos; at = text.find(entry, at + 1)) {
        const std::size_t after = at + entry.size();
        if (after == text.size() || !std::isdigit(static_cast<unsigned char>(text[after])))
            ++count;
    }
    return count;
}

TEST_F(UserWindowsTest, PrintToPdfKeepsEveryEntryOnThePage)
{
    StartProgram();
    Calculate("1000", "1530", "7");
    const fs::path pdf = Files() / "report.pdf";
    QPrinter& printer = Report->PrintDialog1->Printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    printer.setDocName("an earlier title");

    // The dialog shows where the printout goes, and its Print button keeps it.
    const bool asked = WhileModal([] { Report->Print1->trigger(); },
                                  [&](QWidget* modal) {
                                      auto* dialog = qobject_cast<QPrintDialog*>(modal);
                                      ASSERT_NE(dialog, nullptr);
                                      EXPECT_EQ(dialog->objectName().toStdString(), "PrintDialog");
                                      auto* fileName = dialog->findChild<QLineEdit*>("filename");
                                      ASSERT_NE(fileName, nullptr);
                                      EXPECT_TRUE(fileName->isVisible());
                                      EXPECT_EQ(fileName->text().toStdString(), pdf.string());
                                      QPushButton* print = nullptr;
                                      for (auto* buttons : dialog->findChildren<QDialogButtonBox*>())
                                          if (buttons->window() == dialog)
                                              print = buttons->button(QDialogButtonBox::Ok);
                                      ASSERT_NE(print, nullptr);
                                      QTest::mouseClick(print, Qt::LeftButton);
                                      EXPECT_FALSE(dialog->isVisible());
                                  });
    ASSERT_TRUE(asked);
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer.outputFileName().toStdString(), pdf.string());
    EXPECT_TRUE(printer.docName().isEmpty());
    ASSERT_TRUE(fs::exists(pdf));

    const std::string words = PdfWords(pdf);
    EXPECT_NE(words.find("Harmonic and Product Report"), std::string::npos) << words;
    const ProductTables tables = Tables(1000, 1530, 7);
    const SortedStretch all = SortedWindow(tables, 7, {});
    ASSERT_EQ(all.end - all.start, 98);
    // Each product is printed twice: in its row by harmonic and in the list
    // by frequency.
    for (int k = all.start; k < all.end; ++k) {
        const std::string entry = tables.MergedNames[k] + " = " + std::to_string(tables.Merged[k]);
        EXPECT_EQ(Occurrences(words, entry), 2) << entry;
    }
}

// The text of each page of a PDF file, its white space simplified.
std::vector<std::string> PdfPages(const fs::path& pdf)
{
    QProcess process;
    process.start("pdftotext", {QString::fromStdString(pdf.string()), "-"});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    std::vector<std::string> pages;
    for (const QString& page : QString::fromUtf8(process.readAllStandardOutput()).split('\f'))
        pages.push_back(page.simplified().toStdString());
    return pages;
}

struct HeadingPageCase {
    int f1, f2, order;
    QPageSize::PageSizeId page;
};

void PrintTo(const HeadingPageCase& c, std::ostream* out)
{
    *out << c.f1 << "/" << c.f2 << " order " << c.order << " on " << QPageSize::key(c.page).toStdString();
}

class HeadingPageTest : public UserWindowsTest, public testing::WithParamInterface<HeadingPageCase> {};

// A heading (with the blank and heading lines that follow it) is printed on
// the page of the first entries under it, whatever the page size; a heading
// of two lines is not split between two pages.
TEST_P(HeadingPageTest, HeadingStaysOnThePageOfItsFirstEntries)
{
    const HeadingPageCase& c = GetParam();
    StartProgram();
    Calculate(std::to_string(c.f1), std::to_string(c.f2), std::to_string(c.order));
    const fs::path pdf = Files() / "pages.pdf";
    QPrinter& printer = Report->PrintDialog1->Printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    printer.setPageSize(QPageSize(c.page));

    Report->Display->Print("", printer);
    const std::vector<std::string> pages = PdfPages(pdf);
    ASSERT_GT(pages.size(), 1u);

    // Walks the headings in order, each found after the one before.
    const std::vector<ReportLine> lines = BuildReportLines({Tables(c.f1, c.f2, c.order), c.order, {}});
    std::size_t page = 0;
    std::size_t at = 0;
    int checked = 0;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string heading = QString::fromStdString(lines[i].text).simplified().toStdString();
        if (heading.empty() || heading.find('=') != std::string::npos)
            continue;
        while (page < pages.size() && pages[page].find(heading, at) == std::string::npos) {
            ++page;
            at = 0;
        }
        ASSERT_LT(page, pages.size()) << "not printed: " << heading;
        at = pages[page].find(heading, at) + heading.size();
        // The first entry line below it, if any comes before the next heading.
        std::size_t next = i + 1;
        while (next < lines.size() && QString::fromStdString(lines[next].text).simplified().isEmpty())
            ++next;
        if (next == lines.size() || lines[next].text.find('=') == std::string::npos)
            continue;
        const std::string entry = lines[next].text.substr(0, lines[next].text.find('\t'));
        EXPECT_NE(pages[page].find(entry, at), std::string::npos)
            << "\"" << heading << "\" is on page " << page + 1 << " without its first entry \"" << entry << "\"";
        ++checked;
    }
    EXPECT_GT(checked, 3);
}

// The last three put a page end inside a two-line heading ("... Sorted by
// Frequency" on A6, "... Sorted by Product" on A7) and right after a heading
// of one line ("Differences" on B7).
INSTANTIATE_TEST_SUITE_P(
    PageSizes, HeadingPageTest,
    testing::Values(HeadingPageCase{1000, 1530, 7, QPageSize::A4}, HeadingPageCase{1000, 1530, 7, QPageSize::Letter},
                    HeadingPageCase{1000, 1530, 7, QPageSize::A5}, HeadingPageCase{1000, 1530, 7, QPageSize::A6},
                    HeadingPageCase{1000, 1530, 7, QPageSize::B6}, HeadingPageCase{1000, 1530, 7, QPageSize::A7},
                    HeadingPageCase{1000, 1530, 2, QPageSize::A6}, HeadingPageCase{1000, 1530, 2, QPageSize::A7},
                    HeadingPageCase{1000, 1530, 3, QPageSize::B7}),
    [](const testing::TestParamInfo<HeadingPageCase>& info) {
        const HeadingPageCase& c = info.param;
        return QPageSize::key(c.page).toStdString() + "_" + std::to_string(c.f1) + "_" + std::to_string(c.f2) +
               "_order" + std::to_string(c.order);
    });

TEST_F(UserWindowsTest, CancelledPrintPrintsNothing)
{
    StartProgram();
    Calculate("1000", "1500", "2");
    const fs::path pdf = Files() / "report.pdf";
    QPrinter& printer = Report->PrintDialog1->Printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf.string()));

    const bool asked =
        WhileModal([] { Report->Print1->trigger(); }, [](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    EXPECT_TRUE(asked);
    EXPECT_TRUE(FilesIn(Files()).empty());
}

// On a small page the headings wrap between their words, never inside one,
// and the entries still stay whole.
TEST_F(UserWindowsTest, PrintOnSmallPagesBreaksHeadingsAtBlanks)
{
    StartProgram();
    Calculate("1000", "1530", "7");
    const fs::path pdf = Files() / "a6.pdf";
    QPrinter& printer = Report->PrintDialog1->Printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    printer.setPageSize(QPageSize(QPageSize::A6));

    Report->Display->Print("", printer);
    ASSERT_TRUE(fs::exists(pdf));

    std::set<std::string> printed;
    std::istringstream words(PdfWords(pdf));
    for (std::string word; words >> word;)
        printed.insert(word);
    const ProductTables tables = Tables(1000, 1530, 7);
    int headingWords = 0;
    for (const ReportLine& line : BuildReportLines({tables, 7, {}})) {
        if (line.text.find('=') != std::string::npos)
            continue;
        std::istringstream heading(line.text);
        for (std::string word; heading >> word; ++headingWords)
            EXPECT_EQ(printed.count(word), 1u) << "\"" << word << "\" of \"" << line.text << "\" was split";
    }
    EXPECT_GT(headingWords, 20);
    const std::string text = PdfWords(pdf);
    const SortedStretch all = SortedWindow(tables, 7, {});
    for (int k = all.start; k < all.end; ++k) {
        const std::string entry = tables.MergedNames[k] + " = " + std::to_string(tables.Merged[k]);
        EXPECT_EQ(Occurrences(text, entry), 2) << entry;
    }
}

// The print dialog offers no page range: the whole report is printed. The
// destination confirmed last, a PDF file with its name, is chosen again.
TEST_F(UserWindowsTest, PrintDialogHasNoPageRangeAndKeepsTheFileDestination)
{
    StartProgram();
    Calculate("1000", "1500", "2");
    const fs::path pdf = Files() / "kept.pdf";
    const QString pdfEntry = QCoreApplication::translate("QPrintDialog", "Print to File (PDF)");

    const auto pressButton = [](QDialog* dialog, QDialogButtonBox::StandardButton which) {
        for (auto* buttons : dialog->findChildren<QDialogButtonBox*>())
            if (buttons->window() == dialog && buttons->button(which) != nullptr)
                QTest::mouseClick(buttons->button(which), Qt::LeftButton);
    };

    bool asked = WhileModal([] { Report->Print1->trigger(); },
                            [&](QWidget* modal) {
                                auto* dialog = qobject_cast<QPrintDialog*>(modal);
                                ASSERT_NE(dialog, nullptr);
                                // Open the options part, where the page range would be.
                                for (auto* button : dialog->findChildren<QPushButton*>())
                                    if (button->text().contains("Options"))
                                        QTest::mouseClick(button, Qt::LeftButton);
                                int shown = 0;
                                for (auto* control : dialog->findChildren<QWidget*>())
                                    if (control->isVisible() && QStringList({"gbPrintRange", "printRange", "from", "to",
                                                                             "pagesRadioButton", "pagesLineEdit"})
                                                                    .contains(control->objectName())) {
                                        ADD_FAILURE() << "shown: " << control->objectName().toStdString();
                                        ++shown;
                                    }
                                EXPECT_EQ(shown, 0);
                                auto* destinations = dialog->findChild<QComboBox*>("printers");
                                ASSERT_NE(destinations, nullptr);
                                destinations->setCurrentIndex(destinations->findText(pdfEntry));
                                auto* fileName = dialog->findChild<QLineEdit*>("filename");
                                ASSERT_NE(fileName, nullptr);
                                fileName->setText(QString::fromStdString(pdf.string()));
                                pressButton(dialog, QDialogButtonBox::Ok);
                            });
    ASSERT_TRUE(asked);
    ASSERT_TRUE(fs::exists(pdf));

    asked = WhileModal([] { Report->Print1->trigger(); },
                       [&](QWidget* modal) {
                           auto* dialog = qobject_cast<QPrintDialog*>(modal);
                           ASSERT_NE(dialog, nullptr);
                           EXPECT_EQ(dialog->findChild<QComboBox*>("printers")->currentText(), pdfEntry);
                           EXPECT_EQ(dialog->findChild<QLineEdit*>("filename")->text().toStdString(), pdf.string());
                           dialog->reject();
                       });
    EXPECT_TRUE(asked);
}

} // namespace
