#include "window_fixture.h"

#include "platform/after_paint.h"
#include "platform/fonts.h"
#include "ui/program_windows.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>

#include <algorithm>

namespace {

std::vector<std::string> MadeWindows()
{
    std::vector<std::string> made;
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<const TForm*>(w) != nullptr)
            made.push_back(w->metaObject()->className());
    std::sort(made.begin(), made.end());
    return made;
}

} // namespace

// Start-up makes the main window only. Once it has been painted, the report
// window is made, hidden and empty, while the user picks; the notices wait
// for the first read of their reference, which then names them for good.
TEST_F(WindowsTest, StartMakesOnlyTheMainWindow)
{
    CreateWindows();
    EXPECT_EQ(MadeWindows(), std::vector<std::string>{"TVelkor"});

    Velkor->Show();
    QTRY_COMPARE_WITH_TIMEOUT(MadeWindows().size(), std::size_t{2}, 5000);
    EXPECT_EQ(MadeWindows(), (std::vector<std::string>{"TReport", "TVelkor"}));
    TReport* const report = Report;
    ASSERT_NE(report, nullptr);
    EXPECT_FALSE(report->isVisible());
    EXPECT_TRUE(report->Display->document()->isEmpty()) << "getting ready shows no text";
    EXPECT_EQ(Report, report) << "a second read makes no second window";

    TWarning1* const notice = Warning1;
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isVisible());
    EXPECT_EQ(Warning1, notice) << "a second read makes no second window";
    EXPECT_EQ(Application->MainForm(), Velkor);
}

// Getting the report ready is for before the first report: a user quick
// enough to press "Go!" first keeps the report on screen as it is.
TEST_F(WindowsTest, ReadyingTheReportLeavesAReportOnScreenAsItIs)
{
    StartProgram();
    ASSERT_NO_FATAL_FAILURE(ShowReport());
    const QString before = Report->Display->toPlainText();
    ASSERT_FALSE(before.isEmpty());

    Report->Rehearse();
    EXPECT_EQ(Report->Display->toPlainText(), before);
    EXPECT_TRUE(Report->isVisible());
}

// Work after a window's first paint runs once; for a window that is never
// painted (started minimised), after a short wait all the same.
TEST(RunAfterFirstPaint, RunsOnceAfterThePaintOrAfterAWait)
{
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "shown" : "never shown");
        QWidget window;
        int runs = 0;
        RunAfterFirstPaint(&window, [&runs] { ++runs; });
        if (shown)
            window.show();
        QTRY_COMPARE_WITH_TIMEOUT(runs, 1, 5000);
        QTest::qWait(2500); // past the wait for an unpainted window
        EXPECT_EQ(runs, 1);
    }
}

// The layout's face names are drawn by the installed faces that stand for
// them, named directly: no text size goes through the font system's search.
TEST_F(WindowsTest, WindowsNameTheInstalledFaces)
{
    StartProgram();
    const QStringList installed = QFontDatabase::families();
    for (const QWidget* text : {static_cast<const QWidget*>(Velkor), static_cast<const QWidget*>(Velkor->Label4),
                                static_cast<const QWidget*>(Warning1->StaticText1)}) {
        const QFont font = text->font();
        SCOPED_TRACE(text->objectName().toStdString() + " " + font.family().toStdString());
        EXPECT_TRUE(installed.contains(font.family()));
        EXPECT_EQ(QFontInfo(font).family().toStdString(), font.family().toStdString());
    }

    // The report's lines, after a "Go!".
    ASSERT_NO_FATAL_FAILURE(ShowReport());
    const QTextDocument* text = Report->Display->document();
    ASSERT_GT(text->blockCount(), 1);
    const QTextCharFormat line = text->firstBlock().charFormat();
    const QString family = line.fontFamilies().toStringList().value(0);
    EXPECT_TRUE(installed.contains(family)) << family.toStdString();
    EXPECT_EQ(QFontInfo(line.font()).family().toStdString(), family.toStdString());
}

TEST(InstalledFamilyTest, NamesTheFaceThatDrawsTheText)
{
    const QString installed = QFontDatabase::families().value(0);
    ASSERT_FALSE(installed.isEmpty());
    EXPECT_EQ(InstalledFamily(installed.toStdString()).toStdString(), installed.toStdString());

    QFont::insertSubstitutions("Tavrix Test Face", {"No Such Face", installed});
    EXPECT_EQ(InstalledFamily("Tavrix Test Face").toStdString(), installed.toStdString());
    // Nothing installed to stand for it: left to the font system's search.
    EXPECT_EQ(InstalledFamily("No Such Face").toStdString(), "No Such Face");
}
