#include "startup.h"

#include "platform/application.h"

#include <QApplication>
#include <QIcon>

void UseProgramIdentity()
{
    QGuiApplication::setDesktopFileName(DesktopId);
    QIcon icon = QIcon::fromTheme(DesktopId);
    if (icon.isNull()) {
        for (const int size : {16, 32, 48, 64, 128, 256})
            icon.addFile(QString(":/icons/%1-%2.png").arg(DesktopId).arg(size));
    }
    QApplication::setWindowIcon(icon);
}

int RunProgram(const std::function<void()>& createWindows)
{
    try {
        Application->Initialize();
        Application->SetTitle("Tavrix");
        UseProgramIdentity();
        createWindows();
        Application->Run();
    } catch (...) {
        // A window that could not be created, for whatever reason: the
        // program cannot run.
        Application->ShowCurrentException();
        return 1;
    }
    return 0;
}
