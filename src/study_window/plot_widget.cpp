/*
 * Shows a site's spectrum as an SVG picture with an axis, both made by MakePlot on the study
 * threads, scaled into the widget at a fixed aspect ratio, with marks, a drag shade and a focus
 * frame drawn over it. rendering_, cancel_ and renderAgain_ are shared by Render and the watcher's
 * finished handler: one picture is made at a time, and a request meanwhile stops it and asks for
 * one more. Drags, the wheel and keys zoom through ZoomTo, which draws again; a short click
 * reports the kHz span under the pointer, and tooltips list products near it.
 */
#include "study_window/plot_widget.h"
#include "study_window/study_runner.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>
#include <QToolTip>
#include <QWheelEvent>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>

namespace {
constexpr double PickPixels = 4; // how near a stem a click or the pointer must be
}

PlotWidget::PlotWidget(QWidget* parent) : QWidget(parent), renderer_(std::make_unique<QSvgRenderer>())
{
    // Strong focus lets the zoom keys reach keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAccessibleName(tr("Spectrum plot"));
    setAccessibleDescription(tr("Drag or use the wheel to zoom to a span, Home to show the whole band"));
    connect(&watcher_, &QFutureWatcher<PlotPicture>::finished, this, [this] {
        rendering_ = false;
        // A stopped picture comes back empty; the last one stays.
        if (!renderAgain_ && !watcher_.result().svg.empty())
            Show(watcher_.result());
        // A request during the render asked for one more picture, which starts now with the latest
        // site and zoom.
        if (renderAgain_) {
            renderAgain_ = false;
            Render();
        }
    });
}

PlotWidget::~PlotWidget()
{
    // Stopping the worker and waiting for it means no render is still running once the widget is
    // gone.
    if (cancel_)
        *cancel_ = true;
    watcher_.waitForFinished();
}

void PlotWidget::SetSite(const Site& site)
{
    // Until a site is set, Render draws nothing.
    site_ = site;
    haveSite_ = true;
    Render();
}

void PlotWidget::SetMarks(std::vector<int> kHz)
{
    // Marks are drawn over the picture in paintEvent, so a repaint is enough and no new picture is
    // made.
    marks_ = std::move(kHz);
    update();
}

void PlotWidget::ZoomTo(int fromKHz, int toKHz)
{
    zoomFrom_ = fromKHz;
    zoomTo_ = toKHz;
    Render();
}

void PlotWidget::Cancel()
{
    // cancel_ exists whenever rendering_ is set; clearing renderAgain_ keeps the finished handler
    // from starting another picture, and the emptied result leaves the last one shown.
    if (rendering_) {
        *cancel_ = true;
        renderAgain_ = false;
    }
}

void PlotWidget::ResetZoom()
{
    // ZoomTo with 0 and 0 draws the whole band.
    ZoomTo(0, 0);
}

// Large sites take a while to draw, so the picture is made on a worker
// thread; edits that come meanwhile draw once more when it is done.
void PlotWidget::Render()
{
    // A site with a problem draws nothing and the last picture stays.
    if (!haveSite_ || !SiteProblem(site_).empty())
        return;
    if (rendering_) {
        // The picture being made is out of date: stop it and draw again.
        *cancel_ = true;
        renderAgain_ = true;
        return;
    }
    // Copies, so edits made during the render do not touch what the worker reads.
    const Site site = site_;
    const int from = zoomFrom_;
    const int to = zoomTo_;
    rendering_ = true;
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    watcher_.setFuture(QtConcurrent::run(
        StudyThreads(), [site, from, to, cancel = cancel_] { return MakePlot(site, from, to, cancel.get()); }));
}

void PlotWidget::WaitForPicture()
{
    // A loop, because the finished handler may start another render; processing events delivers
    // that signal, which clears or resets rendering_.
    while (rendering_) {
        watcher_.waitForFinished();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

void PlotWidget::Show(const PlotPicture& picture)
{
    svg_ = picture.svg;
    axis_ = picture.axis;
    renderer_->load(QByteArray::fromStdString(svg_));
    update();
    emit PictureChanged();
}

QRectF PlotWidget::Target() const
{
    if (axis_.width <= 0 || axis_.height <= 0)
        return {};
    // One scale for both sides keeps the aspect ratio, and the picture is centred: 800 by 400 in a
    // 1000 by 400 widget gets scale 1 and spans x 100 to 900.
    const double scale = std::min(width() / axis_.width, height() / axis_.height);
    const double w = axis_.width * scale;
    const double h = axis_.height * scale;
    return {(width() - w) / 2, (height() - h) / 2, w, h};
}

std::optional<double> PlotWidget::WidgetX(double kHz) const
{
    const QRectF target = Target();
    if (target.isEmpty())
        return std::nullopt;
    // The axis gives the picture's x, scaled by the shown width over the picture's width; KHzAt
    // inverts this.
    return target.left() + axis_.X(kHz) * target.width() / axis_.width;
}

std::optional<double> PlotWidget::KHzAt(double widgetX) const
{
    const QRectF target = Target();
    if (target.isEmpty())
        return std::nullopt;
    return axis_.KHz((widgetX - target.left()) * axis_.width / target.width());
}

void PlotWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    const QRectF target = Target();
    if (target.isEmpty()) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(rect(), Qt::AlignCenter, tr("No plot: the site needs two carriers"));
        return;
    }
    renderer_->render(&painter, target);
    // unit turns picture units into pixels; marks and the drag shade span the plot from plotTop to
    // plotBase.
    const double unit = target.height() / axis_.height;
    const double top = target.top() + axis_.plotTop * unit;
    const double bottom = target.top() + axis_.plotBase * unit;
    painter.setPen(QPen(QColor(0x1f, 0x77, 0xb4), 2, Qt::DashLine));
    for (const int kHz : marks_)
        if (const auto x = WidgetX(kHz))
            painter.drawLine(QPointF(*x, top), QPointF(*x, bottom));
    if (dragFrom_) {
        QColor shade(0x1f, 0x77, 0xb4, 60);
        painter.fillRect(
            QRectF(QPointF(std::min(*dragFrom_, dragTo_), top), QPointF(std::max(*dragFrom_, dragTo_), bottom)), shade);
    }
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

bool PlotWidget::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    // The kHz span within PickPixels of the pointer; ceil and floor keep it to whole kHz inside
    // that span.
    const auto lo = KHzAt(help->pos().x() - PickPixels);
    const auto hi = KHzAt(help->pos().x() + PickPixels);
    if (!lo || !hi) {
        QToolTip::hideText();
        return true;
    }
    const std::vector<std::string> lines =
        ProductsBetween(site_, static_cast<int>(std::ceil(*lo)), static_cast<int>(std::floor(*hi)), 12);
    QStringList text;
    for (const std::string& line : lines)
        text << QString::fromStdString(line);
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), text.join('\n'), this);
    // Handled either way, so the base class shows no tooltip of its own.
    return true;
}

void PlotWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        dragFrom_ = event->position().x();
        dragTo_ = *dragFrom_;
    }
}

void PlotWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (dragFrom_) {
        dragTo_ = event->position().x();
        update();
    }
}

void PlotWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (!dragFrom_ || event->button() != Qt::LeftButton)
        return;
    const double from = std::min(*dragFrom_, dragTo_);
    const double to = std::max(*dragFrom_, dragTo_);
    dragFrom_.reset();
    update();
    // A drag narrower than PickPixels counts as a click and reports the span around it instead of
    // zooming.
    if (to - from < PickPixels) {
        const auto lo = KHzAt(from - PickPixels);
        const auto hi = KHzAt(to + PickPixels);
        if (lo && hi)
            emit StemClicked(static_cast<int>(std::ceil(*lo)), static_cast<int>(std::floor(*hi)));
        return;
    }
    const auto lo = KHzAt(from);
    const auto hi = KHzAt(to);
    // A zoom needs at least one whole kHz between its ends, and its low end is held at 0 or above.
    if (lo && hi && std::floor(*hi) > std::ceil(*lo))
        ZoomTo(std::max(0, static_cast<int>(std::ceil(*lo))), static_cast<int>(std::floor(*hi)));
}

void PlotWidget::ZoomBy(double factor, double centreKHz)
{
    // The kHz at the plot's left and right edges, from picture units through widget pixels.
    const auto lo = KHzAt(Target().left() + axis_.plotLeft * Target().width() / std::max(1.0, axis_.width));
    const auto hi = KHzAt(Target().left() + axis_.plotRight * Target().width() / std::max(1.0, axis_.width));
    if (!lo || !hi)
        return;
    // The centre stays put while the span scales: 1000 to 2000 kHz around 1500 with factor 0.5
    // gives 1250 to 1750.
    const double from = centreKHz - (centreKHz - *lo) * factor;
    const double to = centreKHz + (*hi - centreKHz) * factor;
    // Spans under 2 kHz are not zoomed to.
    if (to - from < 2)
        return;
    ZoomTo(std::max(0, static_cast<int>(std::lround(from))), static_cast<int>(std::lround(to)));
}

void PlotWidget::wheelEvent(QWheelEvent* event)
{
    const auto centre = KHzAt(event->position().x());
    if (!centre || event->angleDelta().y() == 0)
        return;
    // Turning up zooms in to 0.8 of the span, turning down out to 1.25.
    ZoomBy(event->angleDelta().y() > 0 ? 0.8 : 1.25, *centre);
}

void PlotWidget::keyPressEvent(QKeyEvent* event)
{
    const auto centre = KHzAt(width() / 2.0);
    switch (event->key()) {
    case Qt::Key_Plus:
    // Equal is accepted with plus; both halve the span around the widget's centre, and minus
    // doubles it.
    case Qt::Key_Equal:
        if (centre)
            ZoomBy(0.5, *centre);
        return;
    case Qt::Key_Minus:
        if (centre)
            ZoomBy(2, *centre);
        return;
    case Qt::Key_Home:
        ResetZoom();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}
