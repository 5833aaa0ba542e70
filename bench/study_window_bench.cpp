// Speed of the site study window on Qt's offscreen platform:
//   - edit to updated: one carrier of a typical site (20 carriers, 50
//     protected channels, order 7, three-signal) changed in its cell, until
//     the hits table, the verdicts and the plot show the new study and the
//     window has painted it;
//   - the longest the event loop stalls while a whole-band three-signal
//     study runs and is shown, measured by a timer that should fire every
//     5 ms.

#include "study_sites.h"
#include "study_window/hits_model.h"
#include "study_window/plot_widget.h"
#include "study_window/site_table_model.h"
#include "study_window/study_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Samples = 30;

Site TypicalSite()
{
    Site site;
    for (int k = 0; k < 20; ++k)
        site.carriers.push_back({540 + 50 * k, ""});
    for (int k = 0; k < 50; ++k)
        site.protectedChannels.push_back({545 + 23 * k, ""});
    site.order = 7;
    site.guard = 10;
    site.threeSignal = true;
    return site;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs the event loop until the study and the plot of the last edit are
// shown, then paints the window; milliseconds since the timer started.
double UntilUpdated(StudyWindow& window, const QElapsedTimer& timer)
{
    bool study = false;
    bool plot = false;
    QEventLoop loop;
    const auto studyShown = QObject::connect(&window, &StudyWindow::StudyShown, [&] {
        study = true;
        if (plot)
            loop.quit();
    });
    const auto plotShown = QObject::connect(window.Plot(), &PlotWidget::PictureChanged, [&] {
        plot = true;
        if (study)
            loop.quit();
    });
    loop.exec();
    QObject::disconnect(studyShown);
    QObject::disconnect(plotShown);
    window.repaint();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

void EditToUpdated(StudyWindow& window)
{
    window.SetSite(TypicalSite());
    window.WaitForStudy();
    SiteTableModel* carriers = window.Carriers();
    std::vector<double> ms;
    for (int k = 0; k < Samples; ++k) {
        QElapsedTimer timer;
        timer.start();
        // 1490 and 1495 kHz by turns: a new study every time.
        carriers->setData(carriers->index(19, 0), QString::number(k % 2 == 0 ? 1495 : 1490), Qt::EditRole);
        ms.push_back(UntilUpdated(window, timer));
    }
    std::printf("study window edit to updated (20 carriers, 50 protected, order 7, three-signal), median of %d: "
                "%.1f ms, slowest %.1f ms\n",
                Samples, Median(ms), *std::max_element(ms.begin(), ms.end()));
}

void StallDuringLargeStudy(StudyWindow& window)
{
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    clock.start();
    tick.start();
    window.SetSite(WholeBand());
    const double studyMs = UntilUpdated(window, clock);
    // The paint of the large table counts too.
    QTimer::singleShot(50, [&tick] { tick.stop(); });
    while (tick.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::printf("study window longest event-loop stall during a whole-band three-signal study: %.1f ms "
                "(%zu rows, shown after %.0f ms)\n",
                static_cast<double>(longest) / 1e6, static_cast<std::size_t>(window.Hits()->rowCount()), studyMs);
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tavrix"));
    QApplication::setApplicationName(QStringLiteral("tavrix-study-bench"));
    QSettings().clear();
    StudyWindow window{StudyPrompts{}};
    window.resize(1366, 768);
    window.show();
    EditToUpdated(window);
    StallDuringLargeStudy(window);
    window.setWindowModified(false);
    return 0;
}
