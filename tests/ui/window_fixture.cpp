#include "window_fixture.h"

#include "test_files.h"
#include "ui/program_windows.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <cstdlib>

namespace fs = std::filesystem;

void WindowsTest::SetUp()
{
    std::string pattern = (fs::temp_directory_path() / "tavrix-ui-XXXXXX").string();
    configHome_ = mkdtemp(pattern.data());
    setenv("XDG_CONFIG_HOME", configHome_.c_str(), 1);
}

void WindowsTest::TearDown()
{
    // Close any modal leftovers, then drop the windows without closing them.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QDialog*>(w) != nullptr && w->isVisible())
            w->hide();
    Application->DestroyForms();
    std::error_code ignored;
    fs::remove_all(configHome_, ignored);
}

void WindowsTest::StartProgram()
{
    CreateWindows();
    Velkor->Show();
    QApplication::processEvents();
}

void WindowsTest::WriteSettingsFile(const std::string& text) const
{
    WriteFile(SettingsFile(), text);
}

std::string WindowsTest::ReadSettingsFile() const
{
    return ReadFile(SettingsFile());
}

void WindowsTest::Pick(TComboBox* list, const std::string& text)
{
    const int index = list->findText(QString::fromStdString(text));
    ASSERT_GE(index, 0) << text;
    list->setFocus();
    // Step with the arrow keys from the current entry, as a user would;
    // each step is a user's pick and raises the change event.
    const int from = list->currentIndex() < 0 ? -1 : list->currentIndex();
    const Qt::Key key = index > from ? Qt::Key_Down : Qt::Key_Up;
    if (from < 0)
        QTest::keyClick(list, Qt::Key_Down);
    while (list->currentIndex() != index) {
        const int before = list->currentIndex();
        QTest::keyClick(list, key);
        ASSERT_NE(list->currentIndex(), before) << "list did not move towards " << text;
    }
}

void WindowsTest::ShowReport()
{
    Pick(Velkor->F1, "1000");
    Pick(Velkor->F2, "1500");
    QTest::mouseClick(Velkor->Submit, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(Report->isVisible());
}

bool WindowsTest::WhileModal(const std::function<void()>& action, const std::function<void(QWidget*)>& inside)
{
    return WhileModals(action, {inside}) == 1;
}

std::size_t WindowsTest::WhileModals(const std::function<void()>& action,
                                     const std::vector<std::function<void(QWidget*)>>& steps)
{
    const QPointer<QWidget> outer = QApplication::activeModalWidget();
    QPointer<QWidget> current; // the window of the last step while it is still up
    std::size_t reached = 0;

    // The watchdog: a modal window that is still up when it fires was not
    // expected. It is restarted for every step.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    watchdog.setInterval(5000);
    QObject::connect(&watchdog, &QTimer::timeout, [&outer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal == outer)
            return;
        ADD_FAILURE() << "modal window left open: " << modal->windowTitle().toStdString();
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    });

    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal == outer || reached == steps.size())
            return;
        if (modal == current && current->isVisible())
            return;
        current = modal;
        watchdog.start();
        steps[reached++](modal);
    });
    poll.start();
    watchdog.start();
    action();
    poll.stop();
    watchdog.stop();
    return reached;
}

bool WindowsTest::WaitUntilActive(const QWidget* window)
{
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, 5000);
}

std::string WindowsTest::ErrorBoxText(const std::function<void()>& action)
{
    std::string text;
    WhileModal(action, [&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            text = box->text().toStdString();
            EXPECT_EQ(box->windowTitle().toStdString(), "Tavrix");
            EXPECT_EQ(box->icon(), QMessageBox::Critical);
            box->accept();
        }
    });
    return text;
}

// One application object for the whole test program, titled as the real one.
int main(int argc, char** argv)
{
    // Offscreen unless the run names an offscreen screen of its own
    // (screens/), so a stray display never shows the windows.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (std::string(getenv("QT_QPA_PLATFORM")).rfind("offscreen", 0) != 0)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    testing::InitGoogleTest(&argc, argv);
    TApplication app(argc, argv);
    Application->SetTitle("Tavrix");
    return RUN_ALL_TESTS();
}
