#include "window_fixture.h"

#include "platform/fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>

// Start-up makes the main window and the notices; the report window waits
// for the first read of its reference, which then names it for good.
TEST_F(WindowsTest, StartMakesOnlyTheMainWindow)
{
    StartProgram();
    int reportWindows = 0;
    for (const QWidget* w : QApplication::topLevelWidgets())
        reportWindows += qobject_cast<const TReport*>(w) != nullptr ? 1 : 0;
    EXPECT_EQ(reportWindows, 0);
    EXPECT_NE(Warning1, nullptr);

    TReport* const report = Report;
    ASSERT_NE(report, nullptr);
    EXPECT_FALSE(report->isVisible());
    EXPECT_EQ(Report, report) << "a second read makes no second window";
    EXPECT_EQ(Application->MainForm(), Velkor);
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
