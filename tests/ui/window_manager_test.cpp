// What a window manager does to the windows: notices minimised and restored
// while they are shown modally, close requests that arrive twice, the tab
// stops of the preset buttons, and the save dialog's folder checks and
// listing.

#include "named_cases.h"
#include "test_files.h"
#include "window_fixture.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOption>
#include <QTimer>
#include <QWindow>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

namespace fs = std::filesystem;

namespace {

class WindowManagerTest : public WindowsTest {
public:
    using WindowsTest::Pick;
    using WindowsTest::WhileModal;
    using WindowsTest::WhileModals;

    // A click that comes through the window system, so a window that a
    // modal one blocks does not get it.
    static void ClickThroughWindow(QWidget* control)
    {
        QWidget* window = control->window();
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, control->mapTo(window, control->rect().center()));
    }

    // In the save dialog that is up: types name and presses Enter.
    static void TypeName(QWidget* modal, const std::string& name)
    {
        auto* edit = modal->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromStdString(name));
        QTest::keyClick(edit, Qt::Key_Return);
    }

protected:
    const fs::path& Files() const { return files_.path(); }

private:
    TempDir files_{"tavrix-wm"};
};

// ------------------------------------------------- notices and the window manager

struct MinimiseCase {
    const char* name;
    // Brings the notice up modally; steps handle the modal windows on the way.
    void (*raise)(const std::vector<std::function<void(QWidget*)>>& steps);
    TForm* (*notice)();
    TForm* (*owner)();
};

PRINTS_CASE_NAME(MinimiseCase)

class MinimiseNoticeTest : public WindowManagerTest, public testing::WithParamInterface<MinimiseCase> {};

// Minimised and restored while it is shown, a notice is still the modal
// window; only "Sorry!" ends it, and then every window takes input again.
TEST_P(MinimiseNoticeTest, OnlySorryEndsTheNotice)
{
    const MinimiseCase& c = GetParam();
    StartProgram();
    bool sorryPressed = false;
    bool endedBeforeSorry = false;
    TForm* notice = c.notice();

    c.raise({[&](QWidget* modal) {
        ASSERT_EQ(modal, notice);
        // Owned by the window it came from: a dialog to the window manager,
        // transient for that window.
        EXPECT_EQ(notice->windowType(), Qt::Dialog);
        ASSERT_NE(notice->windowHandle(), nullptr);
        EXPECT_EQ(notice->windowHandle()->transientParent(), c.owner()->windowHandle());
        QTimer::singleShot(100, notice, [notice] { notice->showMinimized(); });
        QTimer::singleShot(400, notice, [notice] {
            EXPECT_EQ(QApplication::activeModalWidget(), notice) << "minimising ended the modal show";
            notice->showNormal();
        });
        QTimer::singleShot(700, notice, [&sorryPressed, notice] {
            sorryPressed = true;
            notice->findChild<TBitBtn*>()->click();
        });
    }});
    endedBeforeSorry = !sorryPressed;
    // Whatever happened, let the timers run out before the test goes on.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sorryPressed; }, 3000));

    EXPECT_FALSE(endedBeforeSorry) << "the modal show ended before \"Sorry!\"";
    EXPECT_FALSE(notice->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(QGuiApplication::modalWindow(), nullptr) << "a closed notice still blocks the other windows";
    EXPECT_TRUE(WaitUntilActive(c.owner()));

    // The main window takes a click again.
    ASSERT_FALSE(Velkor->FIM21->isChecked());
    ClickThroughWindow(Velkor->FIM21);
    EXPECT_TRUE(Velkor->FIM21->isChecked());
}

// A minimised notice comes back up and to the front when a window it
// blocks is activated (from the taskbar, say): else that window would come
// up and ignore every input while the notice stays out of sight.
TEST_P(MinimiseNoticeTest, ActivatingABlockedWindowBringsTheNoticeBack)
{
    const MinimiseCase& c = GetParam();
    StartProgram();
    TForm* notice = c.notice();

    c.raise({[&](QWidget* modal) {
        ASSERT_EQ(modal, notice);
        ASSERT_TRUE(WaitUntilActive(notice));
        for (TForm* blocked : {c.owner(), static_cast<TForm*>(Velkor)}) {
            notice->showMinimized();
            ASSERT_TRUE(QTest::qWaitFor([&] { return notice->isMinimized(); }, 3000));
            blocked->activateWindow();
            EXPECT_TRUE(QTest::qWaitFor([&] { return !notice->isMinimized(); }, 3000))
                << "still minimised after activating " << blocked->Caption();
            EXPECT_TRUE(notice->isVisible());
            EXPECT_TRUE(WaitUntilActive(notice)) << "not in front after activating " << blocked->Caption();
            EXPECT_EQ(QApplication::activeModalWidget(), notice);
        }
        notice->findChild<TBitBtn*>()->click();
    }});
    EXPECT_FALSE(notice->isVisible());
    EXPECT_TRUE(WaitUntilActive(c.owner()));
}

// The error box is a dialog of the window that was active, as the notices
// are: kept above it, with no taskbar entry of its own.
TEST_F(WindowManagerTest, ErrorBoxIsTransientForTheActiveWindow)
{
    StartProgram();
    ASSERT_TRUE(WaitUntilActive(Velkor));
    Pick(Velkor->F1, "1000");
    Pick(Velkor->F2, "1500");
    Velkor->Order->SetItemIndex(-1);
    const bool shown = WhileModal([] { QTest::mouseClick(Velkor->Submit, Qt::LeftButton); },
                                  [](QWidget* modal) {
                                      auto* box = qobject_cast<QMessageBox*>(modal);
                                      ASSERT_NE(box, nullptr);
                                      EXPECT_EQ(box->windowType(), Qt::Dialog);
                                      ASSERT_NE(box->windowHandle(), nullptr);
                                      EXPECT_EQ(box->windowHandle()->transientParent(), Velkor->windowHandle());
                                      box->accept();
                                  });
    EXPECT_TRUE(shown);
    EXPECT_TRUE(WaitUntilActive(Velkor));
}

void GoWithTooFewCarriers(const std::vector<std::function<void(QWidget*)>>& steps)
{
    EXPECT_EQ(WindowManagerTest::WhileModals([] { QTest::mouseClick(Velkor->Submit, Qt::LeftButton); }, steps),
              steps.size());
}

void GoWithEqualCarriers(const std::vector<std::function<void(QWidget*)>>& steps)
{
    WindowManagerTest::Pick(Velkor->F1, "1000");
    WindowManagerTest::Pick(Velkor->F2, "1000");
    GoWithTooFewCarriers(steps);
}

// /proc takes no new file, so saving there brings up FileError.
void SaveWhereNoFileCanBeMade(const std::vector<std::function<void(QWidget*)>>& steps)
{
    if (!Report->isVisible())
        WindowManagerTest::ShowReport();
    std::vector<std::function<void(QWidget*)>> all = {
        [](QWidget* modal) { WindowManagerTest::TypeName(modal, "/proc/tavrix-test.csv"); }};
    all.insert(all.end(), steps.begin(), steps.end());
    EXPECT_EQ(WindowManagerTest::WhileModals([] { Report->Save->trigger(); }, all), all.size());
}

INSTANTIATE_TEST_SUITE_P(
    Notices, MinimiseNoticeTest,
    testing::Values(MinimiseCase{"Warning1", GoWithTooFewCarriers, []() -> TForm* { return Warning1; },
                                 []() -> TForm* { return Velkor; }},
                    MinimiseCase{"Warning2", GoWithEqualCarriers, []() -> TForm* { return Warning2; },
                                 []() -> TForm* { return Velkor; }},
                    MinimiseCase{"FileError", SaveWhereNoFileCanBeMade, []() -> TForm* { return FileError; },
                                 []() -> TForm* { return Report; }}),
    CaseName);

// After FileError the report window, where Save was chosen, is active
// again, every time, though the main window was active just before.
TEST_F(WindowManagerTest, FileErrorReturnsToTheReportWindow)
{
    StartProgram();
    ShowReport();
    for (int attempt = 1; attempt <= 5; ++attempt) {
        Velkor->activateWindow();
        ASSERT_TRUE(WaitUntilActive(Velkor));
        Report->activateWindow();
        ASSERT_TRUE(WaitUntilActive(Report));
        SaveWhereNoFileCanBeMade({[](QWidget* modal) {
            ASSERT_EQ(modal, FileError);
            QTest::keyClick(FileError->BitBtn1, Qt::Key_Return);
        }});
        // Not only through FileError, which is transient for the report.
        EXPECT_TRUE(WaitUntilActive(Report)) << "attempt " << attempt;
    }
}

// --------------------------------------------------------- close requests

struct CloseTwiceCase {
    const char* name;
    TForm* (*window)();
    const char* storedValue; // one of the values its close writes
};

PRINTS_CASE_NAME(CloseTwiceCase)

class CloseTwiceTest : public WindowManagerTest, public testing::WithParamInterface<CloseTwiceCase> {};

// Two close requests that arrive together (a double click on the close box
// while the program is busy) close the window once: its close handler runs
// once and its values are stored.
TEST_P(CloseTwiceTest, SecondCloseRequestChangesNothing)
{
    const CloseTwiceCase& c = GetParam();
    StartProgram();
    ShowReport();
    TForm* window = c.window();
    int closes = 0;
    const TCloseEvent handler = window->OnClose;
    window->OnClose = [&](TObject* sender, TCloseAction& action) {
        ++closes;
        handler(sender, action);
    };

    QCoreApplication::postEvent(window->windowHandle(), new QCloseEvent);
    QCoreApplication::postEvent(window->windowHandle(), new QCloseEvent);
    QCoreApplication::processEvents();

    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_NE(ReadSettingsFile().find(std::string("\"") + c.storedValue + "\"=dword:"), std::string::npos)
        << ReadSettingsFile();
}

INSTANTIATE_TEST_SUITE_P(Windows, CloseTwiceTest,
                         testing::Values(CloseTwiceCase{"Report", []() -> TForm* { return Report; }, "Data Width"},
                                         CloseTwiceCase{"Main", []() -> TForm* { return Velkor; }, "F1 Index"}),
                         CaseName);

// Closed from the window manager (the close box, Alt+F4) and shown again by
// Go!, five times over, the report comes back at the same place and size:
// the close only hides it, and its native window stays as it was.
TEST_F(WindowManagerTest, ReportClosedByTheWindowManagerComesBackWhereItWas)
{
    StartProgram();
    ShowReport();
    QApplication::processEvents();
    const QRect shown = Report->frameGeometry();
    const WId native = Report->winId();
    for (int round = 1; round <= 5; ++round) {
        QCoreApplication::postEvent(Report->windowHandle(), new QCloseEvent);
        QCoreApplication::processEvents();
        ASSERT_FALSE(Report->isVisible()) << "round " << round;
        EXPECT_NE(Report->windowHandle()->handle(), nullptr) << "the native window went at round " << round;

        QTest::mouseClick(Velkor->Submit, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_TRUE(Report->isVisible()) << "round " << round;
        EXPECT_EQ(Report->winId(), native) << "round " << round;
        EXPECT_EQ(Report->frameGeometry(), shown) << "round " << round;
    }
}

// ---------------------------------------------------------- preset tab stops

struct TabCase {
    const char* name;
    TRadioButton* (*checked)(); // nullptr for none
    QWidget* (*afterFreqUpper)();
    QWidget* (*beforeSubmit)();
};

PRINTS_CASE_NAME(TabCase)

class PresetTabTest : public WindowManagerTest, public testing::WithParamInterface<TabCase> {};

// A preset button is a tab stop only while it is checked.
TEST_P(PresetTabTest, TabStopsAtTheCheckedPresetOnly)
{
    const TabCase& c = GetParam();
    StartProgram();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Velkor));
    if (c.checked != nullptr)
        QTest::mouseClick(c.checked(), Qt::LeftButton);

    Velkor->FreqUpper->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Velkor->FreqUpper, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), c.afterFreqUpper());

    Velkor->Submit->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Velkor->Submit, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), c.beforeSubmit());
}

INSTANTIATE_TEST_SUITE_P(
    Presets, PresetTabTest,
    testing::Values(TabCase{"NoneChecked", nullptr, []() -> QWidget* { return Velkor->Submit; },
                            []() -> QWidget* { return Velkor->FreqUpper; }},
                    TabCase{"Fim21Checked", [] { return Velkor->FIM21; }, []() -> QWidget* { return Velkor->FIM21; },
                            []() -> QWidget* { return Velkor->FIM21; }},
                    TabCase{"Fim41Checked", [] { return Velkor->FIM41; }, []() -> QWidget* { return Velkor->FIM41; },
                            []() -> QWidget* { return Velkor->FIM41; }}),
    CaseName);

// ---------------------------------------------------------- first glance

// Go! looks like the default button; the focused list shows its focus frame
// from the start and again after a notice; the report has no text cursor.
TEST_F(WindowManagerTest, FocusAndDefaultButtonShowFromTheStart)
{
    StartProgram();
    // QTest's wait for an active window would not do: it counts the main
    // window as active while a notice transient for it still is, so after
    // the notice it could return before the main window has the focus back.
    ASSERT_TRUE(WaitUntilActive(Velkor));
    EXPECT_TRUE(Velkor->Submit->isDefault());
    EXPECT_FALSE(Velkor->Exit->isDefault());

    const auto expectFocusFrame = [](QWidget* control) {
        QStyleOption option;
        option.initFrom(control);
        EXPECT_TRUE(option.state & QStyle::State_HasFocus);
        EXPECT_TRUE(option.state & QStyle::State_KeyboardFocusChange) << "the focus is not drawn";
    };
    expectFocusFrame(Velkor->F1);

    // Once the mouse is used the focus frame goes; after a notice it is back.
    Velkor->setAttribute(Qt::WA_KeyboardFocusChange, false);
    EXPECT_TRUE(WhileModal([] { QTest::keyClick(Velkor->F1, Qt::Key_Return); },
                           [](QWidget* modal) { QTest::mouseClick(modal->findChild<TBitBtn*>(), Qt::LeftButton); }));
    ASSERT_TRUE(WaitUntilActive(Velkor));
    expectFocusFrame(Velkor->F1);

    ShowReport();
    EXPECT_EQ(Report->Display->cursorWidth(), 0);
}

// Go! stays drawn as the default button after the focus has been on it or
// on Exit Program, by Tab or by the mouse.
TEST_F(WindowManagerTest, GoKeepsItsDefaultLookAfterTheFocusPassedIt)
{
    StartProgram();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Velkor));
    Velkor->FreqUpper->setFocus(Qt::TabFocusReason);
    for (int tab = 0; tab < 3; ++tab) // Go!, Exit Program, then round to Frequency #1
        QTest::keyClick(Velkor->windowHandle(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), Velkor->F1);
    EXPECT_TRUE(Velkor->Submit->isDefault());

    Velkor->Submit->setFocus(Qt::MouseFocusReason);
    Velkor->F2->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(Velkor->Submit->isDefault());
    EXPECT_FALSE(Velkor->Exit->isDefault());
}

// ---------------------------------------------------------- save dialog

// A name in a folder that does not exist is refused with a message and the
// dialog stays open; no file-error notice comes.
TEST_F(WindowManagerTest, SaveDialogRefusesAMissingFolder)
{
    StartProgram();
    ShowReport();
    const fs::path file = Files() / "no-such-folder" / "products.csv";

    const std::size_t steps = WhileModals([] { Report->Save->trigger(); }, {[&](QWidget* dialog) {
                                              std::string message;
                                              const bool refused =
                                                  WhileModal([&] { TypeName(dialog, file.string()); },
                                                             [&](QWidget* box) {
                                                                 auto* question = qobject_cast<QMessageBox*>(box);
                                                                 ASSERT_NE(question, nullptr);
                                                                 message = question->text().toStdString();
                                                                 question->accept();
                                                             });
                                              EXPECT_TRUE(refused);
                                              EXPECT_NE(message.find("does not exist"), std::string::npos) << message;
                                              EXPECT_TRUE(dialog->isVisible());
                                              qobject_cast<QDialog*>(dialog)->reject();
                                          }});
    EXPECT_EQ(steps, 1u);
    EXPECT_FALSE(FileError->isVisible());
    EXPECT_FALSE(fs::exists(file.parent_path()));
}

// The Save button of the dialog that is up.
QPushButton* SaveButton(QWidget* dialog)
{
    auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
    return buttons != nullptr ? buttons->button(QDialogButtonBox::Save) : nullptr;
}

// A name too long for the file system (252 characters and ".csv" make 256
// bytes, one more than a name may have) leaves Save to be pressed and then
// says why it is refused; the dialog stays open and nothing is written.
TEST_F(WindowManagerTest, SaveDialogSaysWhyANameIsTooLong)
{
    StartProgram();
    ShowReport();
    const fs::path file = Files() / std::string(252, 'n');

    const std::size_t steps = WhileModals([] { Report->Save->trigger(); }, {[&](QWidget* dialog) {
                                              std::string message;
                                              const bool refused =
                                                  WhileModal([&] { TypeName(dialog, file.string()); },
                                                             [&](QWidget* box) {
                                                                 auto* warning = qobject_cast<QMessageBox*>(box);
                                                                 ASSERT_NE(warning, nullptr);
                                                                 message = warning->text().toStdString();
                                                                 warning->accept();
                                                             });
                                              EXPECT_TRUE(refused) << "no word why the name is refused";
                                              EXPECT_NE(message.find("too long"), std::string::npos) << message;
                                              EXPECT_NE(message.find("256"), std::string::npos) << message;
                                              EXPECT_NE(message.find("255"), std::string::npos) << message;
                                              EXPECT_TRUE(dialog->isVisible());
                                              ASSERT_NE(SaveButton(dialog), nullptr);
                                              EXPECT_TRUE(SaveButton(dialog)->isEnabled());
                                              qobject_cast<QDialog*>(dialog)->reject();
                                          }});
    EXPECT_EQ(steps, 1u);
    EXPECT_FALSE(FileError->isVisible());
    EXPECT_TRUE(fs::is_empty(Files()));
}

// The names the save dialog lists now, once its listing has settled.
std::set<std::string> ListedNames(QWidget* dialog)
{
    auto* model = dialog->findChild<QFileSystemModel*>("qt_filesystem_model");
    auto* files = qobject_cast<QFileDialog*>(dialog);
    std::set<std::string> names;
    if (model == nullptr || files == nullptr)
        return names;
    const QModelIndex folder = model->index(files->directory().absolutePath());
    for (int row = 0; row < model->rowCount(folder); ++row)
        names.insert(model->index(row, 0, folder).data().toString().toStdString());
    return names;
}

// A name with "*" or "?" filters the list by it, in the folder it names;
// nothing is saved and the dialog stays open for a name.
TEST_F(WindowManagerTest, SaveDialogFiltersTheListByAWildcardName)
{
    StartProgram();
    ShowReport();
    WriteFile(Files() / "a.csv", "a");
    WriteFile(Files() / "b.txt", "b");
    WriteFile(Files() / "b2.txt", "b");

    for (const std::string pattern : {"*.txt", "b?.txt"}) {
        const std::set<std::string> want =
            pattern == "*.txt" ? std::set<std::string>{"b.txt", "b2.txt"} : std::set<std::string>{"b2.txt"};
        const std::size_t steps =
            WhileModals([] { Report->Save->trigger(); }, {[&](QWidget* dialog) {
                            TypeName(dialog, (Files() / pattern).string());
                            EXPECT_TRUE(dialog->isVisible()) << pattern << " was saved";
                            EXPECT_TRUE(QTest::qWaitFor([&] { return ListedNames(dialog) == want; }, 3000)) << pattern;
                            qobject_cast<QDialog*>(dialog)->reject();
                        }});
        EXPECT_EQ(steps, 1u);
        std::set<std::string> left;
        for (const fs::directory_entry& entry : fs::directory_iterator(Files()))
            left.insert(entry.path().filename().string());
        EXPECT_EQ(left, (std::set<std::string>{"a.csv", "b.txt", "b2.txt"})) << pattern;
    }
}

// A folder with files a listing must not open: a plain file whose name does
// not tell its type, and a named pipe. The pipe is held open for reading and
// writing, with data waiting, so that a read of it would return instead of
// hanging the test; it would still be seen.
class WatchedFolder {
public:
    explicit WatchedFolder(const fs::path& folder) : folder_(folder)
    {
        fs::create_directory(folder);
        WriteFile(folder / "notes", "plain text without an extension\n");
        WriteFile(folder / "report.csv", "Description,Frequency\r\n");
        EXPECT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
        pipe_ = open((folder / "pipe").c_str(), O_RDWR | O_NONBLOCK);
        EXPECT_GE(pipe_, 0);
        const std::string waiting(20000, 'x');
        EXPECT_EQ(write(pipe_, waiting.data(), waiting.size()), static_cast<ssize_t>(waiting.size()));
        watch_ = inotify_init1(IN_NONBLOCK);
        EXPECT_GE(watch_, 0);
        EXPECT_GE(inotify_add_watch(watch_, folder.c_str(), IN_OPEN | IN_ACCESS), 0);
    }
    ~WatchedFolder()
    {
        close(watch_);
        close(pipe_);
    }
    WatchedFolder(const WatchedFolder&) = delete;
    WatchedFolder& operator=(const WatchedFolder&) = delete;

    QString Path() const { return QString::fromStdString(folder_.string()); }

    // Shows the folder in a file dialog that is up, until its types and
    // icons are gathered, and closes the dialog.
    void ListIn(QFileDialog* dialog) const
    {
        auto* model = dialog->findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        bool loaded = false;
        QObject::connect(model, &QFileSystemModel::directoryLoaded, dialog,
                         [&](const QString& path) { loaded |= path == Path(); });
        dialog->setNameFilter("*"); // every file is listed, not only *.csv
        dialog->setDirectory(Path());
        ASSERT_TRUE(QTest::qWaitFor([&] { return loaded; }, 5000));
        // Types and icons are gathered behind the listing.
        const QModelIndex parent = model->index(Path());
        for (int row = 0; row < model->rowCount(parent); ++row) {
            model->data(model->index(row, 0, parent), Qt::DecorationRole);
            model->data(model->index(row, 2, parent), Qt::DisplayRole);
        }
        QTest::qWait(1000);
        // The pipe is gathered too, but a file dialog does not list it.
        EXPECT_EQ(model->rowCount(parent), 2);
        dialog->reject();
    }

    // The names of the files in the folder that were opened or read.
    std::set<std::string> Opened() const
    {
        std::set<std::string> opened;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = read(watch_, buffer, sizeof buffer)) > 0;)
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0 && !(event->mask & IN_ISDIR))
                    opened.insert(event->name);
                at += sizeof(inotify_event) + event->len;
            }
        return opened;
    }

private:
    fs::path folder_;
    int pipe_ = -1;
    int watch_ = -1;
};

// Listing a folder opens none of its files: a named pipe there would block,
// and so would some files in /proc.
TEST_F(WindowManagerTest, SaveDialogListsAFolderWithoutOpeningItsFiles)
{
    StartProgram();
    ShowReport();
    const WatchedFolder folder(Files() / "listed");

    const std::size_t steps = WhileModals([] { Report->Save->trigger(); }, {[&](QWidget* modal) {
                                              auto* dialog = qobject_cast<QFileDialog*>(modal);
                                              ASSERT_NE(dialog, nullptr);
                                              folder.ListIn(dialog);
                                          }});
    EXPECT_EQ(steps, 1u);
    EXPECT_TRUE(folder.Opened().empty()) << "opened: " << testing::PrintToString(folder.Opened());
}

// The same for the file dialog behind the print dialog's "..." button.
TEST_F(WindowManagerTest, PrintFileDialogListsAFolderWithoutOpeningItsFiles)
{
    StartProgram();
    ShowReport();
    const WatchedFolder folder(Files() / "listed");

    const std::size_t steps = WhileModals([] { Report->Print1->trigger(); }, {[&folder](QWidget* modal) {
                                              auto* browse = modal->findChild<QAbstractButton*>("fileBrowser");
                                              ASSERT_NE(browse, nullptr);
                                              ASSERT_TRUE(browse->isEnabled());
                                              const bool browsed = WhileModal([browse] { browse->click(); },
                                                                              [&folder](QWidget* files) {
                                                                                  auto* dialog =
                                                                                      qobject_cast<QFileDialog*>(files);
                                                                                  ASSERT_NE(dialog, nullptr);
                                                                                  folder.ListIn(dialog);
                                                                              });
                                              EXPECT_TRUE(browsed);
                                              qobject_cast<QDialog*>(modal)->reject();
                                          }});
    EXPECT_EQ(steps, 1u);
    EXPECT_TRUE(folder.Opened().empty()) << "opened: " << testing::PrintToString(folder.Opened());
}

} // namespace
