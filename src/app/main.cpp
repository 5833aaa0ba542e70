// Tavrix: start-up and shutdown of the window program.

#include "app/command_line.h"
#include "platform/application.h"
#include "startup.h"
#include "ui/program_windows.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool Set(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// On a Wayland desktop a program cannot place its own windows; run through
// XWayland where there is one, so designed and restored places hold.
void PreferX11OnWayland()
{
    if (!Set("QT_QPA_PLATFORM") && Set("WAYLAND_DISPLAY") && Set("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "xcb", 1);
}

// Qt aborts with a terse message when there is no display; say it plainly.
bool DisplayAvailable()
{
    return Set("QT_QPA_PLATFORM") || Set("DISPLAY") || Set("WAYLAND_DISPLAY");
}

// Qt's messages while the application object connects to the display. When
// the display cannot be reached, Qt prints several lines and aborts; we say it
// in one line and end with status 1 instead. Messages of a start that goes
// well are passed on once it is done.
struct HeldMessage {
    QtMsgType type;
    QByteArray file, function, category;
    int line;
    QString text;
};
QtMessageHandler qtHandler = nullptr;
std::vector<HeldMessage> heldMessages;

void HoldStartMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        heldMessages.push_back({type, context.file, context.function, context.category, context.line, message});
        return;
    }
    const char* display = std::getenv("DISPLAY");
    std::fprintf(stderr, "tavrix: cannot connect to the display \"%s\"; is the display server running?\n",
                 display != nullptr ? display : "");
    std::_Exit(1);
}

void PassHeldMessages()
{
    qInstallMessageHandler(qtHandler);
    for (const HeldMessage& held : heldMessages) {
        const QMessageLogContext context(held.file.constData(), held.line, held.function.constData(),
                                         held.category.constData());
        qtHandler(held.type, context, held.text);
    }
    heldMessages.clear();
}

} // namespace

int main(int argc, char** argv)
{
    const ProgramCommand command = ReadProgramArguments(std::vector<std::string>(argv + 1, argv + argc));
    switch (command.action) {
    case ProgramAction::Help:
        std::fputs(ProgramUsage().c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case ProgramAction::Version:
        std::printf("tavrix %s\n", TAVRIX_VERSION);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case ProgramAction::Refuse:
        std::fprintf(stderr, "tavrix: %s (try 'tavrix --help')\n", command.error.c_str());
        return 2;
    case ProgramAction::Run:
        break;
    }

    PreferX11OnWayland();
    if (!DisplayAvailable()) {
        std::fputs("tavrix: no display available: DISPLAY and WAYLAND_DISPLAY are not set.\n"
                   "Start Tavrix from a desktop session, or use tavrix-cli for scripts.\n",
                   stderr);
        return 1;
    }

    qtHandler = qInstallMessageHandler(HoldStartMessages);
    TApplication app(argc, argv);
    PassHeldMessages();
    return RunProgram(CreateWindows);
}
