#include "guard.h"

#include "base/sysutils/sysutils.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

std::string ExceptionText(const std::string& message)
{
    if (!message.empty() && message.back() > '.')
        return message + ".";
    return message;
}

void ShowException(const std::exception& e)
{
    // Owned by the active window, as a dialog of it: the window manager keeps
    // it above that window and gives it no taskbar entry of its own. Every
    // window is disabled while it is open, and the active one comes back
    // afterwards. The application's title is its name (TApplication::SetTitle).
    QPointer<QWidget> active = QApplication::activeWindow();
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(),
                    QString::fromStdString(ExceptionText(e.what())), QMessageBox::Ok, active);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    if (active != nullptr && active->isVisible())
        active->activateWindow();
}

void ShowCurrentException()
{
    try {
        throw;
    } catch (const std::exception& e) {
        // Exception is the toolkit's own class; anything else derived from
        // std::exception is shown the same way.
        ShowException(e);
    } catch (...) {
        // Something thrown that carries no message.
        ShowException(Exception("An unexpected error occurred"));
    }
}

void Guard(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (...) {
        // Nothing may unwind through Qt's frames, whatever was thrown.
        ShowCurrentException();
    }
}
