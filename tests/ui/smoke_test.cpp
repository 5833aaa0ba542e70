/*
 * Smoke tests drive the program's real windows through the WindowsTest fixture: showing a report,
 * a conversion error, failed and destroyed windows, a throwing handler, the program icon and
 * failures during start-up. Tests create the windows themselves through StartProgram,
 * CreateWindows, RunProgram or Application->CreateForm. Error boxes are read with ErrorBoxText,
 * which answers the modal box while the action runs. The parameterised start-up cases throw
 * different kinds of failure after the main window is made and expect the box text and exit status
 * 1.
 */
#include "window_fixture.h"

#include "app/startup.h"
#include "base/sysutils/sysutils.h"
#include "named_cases.h"
#include "platform/guard.h"
#include "ui/program_windows.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

#include <functional>
#include <new>
#include <stdexcept>

TEST_F(WindowsTest, GoShowsTheReportOfTheSelection)
{
    StartProgram();
    ASSERT_NO_FATAL_FAILURE(ShowReport());
    EXPECT_EQ(Report->Display->document()->firstBlock().text().toStdString(), "Harmonic and Product Report");
}

TEST_F(WindowsTest, EmptyListShowsTheConversionError)
{
    StartProgram();
    // With no entry selected, F1 yields an empty string, which the conversion rejects; the box
    // quotes it as ''.
    Velkor->F1->SetItemIndex(-1);
    Pick(Velkor->F2, "1500");
    EXPECT_EQ(ErrorBoxText([] { QTest::mouseClick(Velkor->Submit, Qt::LeftButton); }),
              "'' is not a valid integer value.");
    EXPECT_FALSE(Report->isVisible());
}

namespace {

// A window whose construction fails, as when its resources cannot be had.
class TBrokenForm : public TForm {
public:
    TBrokenForm() { throw Exception("Cannot create the window"); }
};

} // namespace

TEST_F(WindowsTest, FailedWindowCreationLeavesTheReferenceNull)
{
    Application->CreateForm(Velkor);
    // Any stale non-null value, never dereferenced: the reference must be reset.
    TBrokenForm* broken = reinterpret_cast<TBrokenForm*>(Velkor);
    try {
        Application->CreateForm(broken);
        // Reached only if CreateForm swallowed the constructor's exception.
        FAIL() << "the failure did not pass on";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Cannot create the window");
    }
    EXPECT_EQ(broken, nullptr);
    EXPECT_EQ(Application->MainForm(), Velkor); // the first window stays the main one
    EXPECT_FALSE(Velkor->isVisible());
}

TEST_F(WindowsTest, DestroyedWindowsLeaveTheirReferencesNull)
{
    StartProgram();
    ASSERT_NE(Report, nullptr);

    // Every global window reference and the main form must come back null, not dangling.
    Application->DestroyForms();

    EXPECT_EQ(Velkor, nullptr);
    EXPECT_EQ(Report, nullptr);
    EXPECT_EQ(Warning1, nullptr);
    EXPECT_EQ(Warning2, nullptr);
    EXPECT_EQ(FileError, nullptr);
    EXPECT_EQ(Application->MainForm(), nullptr);
}

TEST_F(WindowsTest, HandlerThrowingAnythingShowsTheErrorAndReturns)
{
    StartProgram();
    bool returned = false;
    const std::string text = ErrorBoxText([&returned] {
        // Guard has to catch even a non-standard throw such as an int, show the generic box and
        // return normally; returned proves control came back.
        EXPECT_NO_THROW(Guard([] { throw 42; }));
        returned = true;
    });
    EXPECT_EQ(text, "An unexpected error occurred.");
    EXPECT_TRUE(returned);
    EXPECT_TRUE(Velkor->isVisible());
}

// ---------------------------------------------------------------- start-up

// The program's icon waits for the main window's first paint; then every
// window has it, in all its sizes.
TEST_F(WindowsTest, ProgramIconComesOnceTheMainWindowIsPainted)
{
    qsizetype sizesBeforeShown = -1;
    qsizetype sizesOnceShown = -1;
    QTimer poll;
    int ticks = 0;
    // RunProgram runs the setup lambda and the event loop and returns the program's exit status,
    // expected to be 0 after Close.
    const int status = RunProgram([&] {
        CreateWindows();
        sizesBeforeShown = QApplication::windowIcon().availableSizes().size();
        // Ends the program once the icon is set, or after a few seconds.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            sizesOnceShown = QApplication::windowIcon().availableSizes().size();
            // At 10 ms per tick, 500 ticks give about five seconds, so a missing icon fails on the
            // size check instead of hanging.
            if (sizesOnceShown > 0 || ++ticks > 500)
                Velkor->Close();
        });
        poll.start(10);
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(sizesBeforeShown, 0);
    EXPECT_EQ(sizesOnceShown, 6);
}

struct StartupFailureCase {
    const char* name;
    std::function<void()> fail; // throws as a window's creation might
    const char* shown;          // the error box's text
};

PRINTS_CASE_NAME(StartupFailureCase)

class StartupFailureTest : public WindowsTest, public testing::WithParamInterface<StartupFailureCase> {};

TEST_P(StartupFailureTest, IsShownAndEndsWithStatusOne)
{
    const StartupFailureCase& c = GetParam();
    int status = -1;
    const std::string text = ErrorBoxText([&] {
        // The failure is thrown after the main window is created but before it is shown, so
        // start-up must catch it, show the box and end with status 1.
        status = RunProgram([&c] {
            Application->CreateForm(Velkor);
            c.fail();
        });
    });
    EXPECT_EQ(text, c.shown);
    EXPECT_EQ(status, 1);
    ASSERT_NE(Velkor, nullptr);
    EXPECT_FALSE(Velkor->isVisible()) << "the main window is never shown";
}

// Exception texts are shown with a period appended; a throw that is not a standard exception gets
// the generic text.
INSTANTIATE_TEST_SUITE_P(
    Failures, StartupFailureTest,
    testing::Values(StartupFailureCase{"ToolkitException", [] { throw Exception("Cannot create the window"); },
                                       "Cannot create the window."},
                    StartupFailureCase{"OutOfMemory", [] { throw std::bad_alloc(); }, "std::bad_alloc."},
                    StartupFailureCase{"OutOfRange", [] { throw std::out_of_range("vector::at"); }, "vector::at."},
                    StartupFailureCase{"NotAStandardException", [] { throw 42; }, "An unexpected error occurred."}),
    CaseName);
