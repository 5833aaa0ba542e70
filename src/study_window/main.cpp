// tavrix-study: the site study in a window. "tavrix-study FILE" opens a site file.

#include "study_window/study_window.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tavrix"));
    QApplication::setApplicationName(QStringLiteral("tavrix-study"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tavrix Site Study"));
    QApplication::setApplicationVersion(QStringLiteral(TAVRIX_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tavrix.study"));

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
