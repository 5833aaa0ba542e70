#pragma once

// Real windows on the offscreen platform, created fresh for each test with
// their settings in a temporary configuration directory.

#include "platform/application.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Unit4.h"
#include "ui/Unit5.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class WindowsTest : public testing::Test {
public:
    // Waits until window is the active window; false after a few seconds.
    // QTest::qWaitForWindowActive would not do for a notice: a window counts
    // as active there as soon as the window it is transient for is.
    static bool WaitUntilActive(const QWidget* window);

    // Picks 1000 and 1500 kHz and presses "Go!": the report comes up. One
    // event pass lets its frame be drawn, so its outer size is met.
    static void ShowReport();

protected:
    void SetUp() override;
    void TearDown() override;

    // The five windows as start-up creates them, the main window shown.
    void StartProgram();

    // The temporary configuration directory and the settings file in it.
    const std::filesystem::path& ConfigHome() const { return configHome_; }
    std::filesystem::path SettingsFile() const { return configHome_ / "Quenlow" / "Velkor.reg"; }
    void WriteSettingsFile(const std::string& text) const;
    std::string ReadSettingsFile() const;

    // Picks an entry of a list as a user does: through its popup, by keys.
    static void Pick(TComboBox* list, const std::string& text);

    // Runs action, which opens a modal window, and calls inside(window)
    // while that window is up. A watchdog closes whatever modal window is
    // still open after a few seconds so a miss fails instead of hanging.
    // Returns false when no modal window appeared. One step of WhileModals.
    static bool WhileModal(const std::function<void()>& action, const std::function<void(QWidget*)>& inside);

    // As WhileModal for windows that come up one after another while action
    // runs: steps[i] gets the i-th. A modal window already up when action
    // starts is not counted, so a step may itself use WhileModal for a box
    // its window opens. Returns how many steps ran.
    static std::size_t WhileModals(const std::function<void()>& action,
                                   const std::vector<std::function<void(QWidget*)>>& steps);

    // The text of the error box shown while action ran, empty when none.
    static std::string ErrorBoxText(const std::function<void()>& action);

private:
    std::filesystem::path configHome_;
};
