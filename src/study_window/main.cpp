// tavrix-study: the site study in a window. "tavrix-study FILE" opens a site file.

#include "study_window/study_window.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>

namespace {

// The programs' icon from the installed icon theme or, run from a build
// tree, the copy built into the program.
QIcon ProgramIcon()
{
    const QString name = QStringLiteral("org.tavrix.tavrix");
    QIcon icon = QIcon::fromTheme(name);
    if (icon.isNull()) {
        for (const int size : {16, 32, 48, 64, 128, 256})
            icon.addFile(QStringLiteral(":/icons/%1-%2.png").arg(name).arg(size));
    }
    return icon;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tavrix"));
    QApplication::setApplicationName(QStringLiteral("tavrix-study"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tavrix Site Study"));
    QApplication::setApplicationVersion(QStringLiteral(TAVRIX_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tavrix.study"));
    QApplication::setWindowIcon(ProgramIcon());

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Intermodulation products of a site against its protected channels."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("A site file (.tavrix) to open."));
    parser.process(app);

    StudyWindow window;
    window.show();
    const QStringList files = parser.positionalArguments();
    if (!files.isEmpty())
        window.OpenFile(files.first());
    return QApplication::exec();
}
