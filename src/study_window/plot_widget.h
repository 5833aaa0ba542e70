#pragma once

// The study's plot: tavrix-cli's SVG picture of the same site, scaled to
// the widget (vector all the way, so it stays sharp at any device pixel
// ratio), with a tooltip naming the products under the pointer, zoom to a
// span of the band (drag, wheel or keys; Home resets) and marks for the
// frequencies selected in the table.

#include "study_window/study_engine.h"

#include <QFutureWatcher>
#include <QWidget>
#include <atomic>
#include <memory>
#include <optional>

class QSvgRenderer;

class PlotWidget : public QWidget {
    Q_OBJECT
public:
    explicit PlotWidget(QWidget* parent = nullptr);
    ~PlotWidget() override;
    PlotWidget(const PlotWidget&) = delete;
    PlotWidget& operator=(const PlotWidget&) = delete;
    PlotWidget(PlotWidget&&) = delete;
    PlotWidget& operator=(PlotWidget&&) = delete;

    void SetSite(const Site& site);
    void SetMarks(std::vector<int> kHz);
    // fromKHz >= toKHz: the whole band.
    void ZoomTo(int fromKHz, int toKHz);
    void ResetZoom();
    // Stops the picture being made; the last one stays.
    void Cancel();
    bool Zoomed() const { return zoomFrom_ < zoomTo_; }
    int ZoomFrom() const { return zoomFrom_; }
    int ZoomTo() const { return zoomTo_; }

    // The SVG drawn now, and where a frequency lies in the widget (empty
    // while there is no picture).
    const std::string& Svg() const { return svg_; }
    std::optional<double> WidgetX(double kHz) const;
    std::optional<double> KHzAt(double widgetX) const;
    // Waits for a pending picture; for tests.
    void WaitForPicture();

    QSize sizeHint() const override { return {600, 360}; }
    QSize minimumSizeHint() const override { return {240, 144}; }

signals:
    // A click on the plot: the frequencies within a few pixels of it.
    void StemClicked(int fromKHz, int toKHz);
    void PictureChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Render();
    void Show(const PlotPicture& picture);
    QRectF Target() const;
    void ZoomBy(double factor, double centreKHz);

    Site site_;
    bool haveSite_ = false;
    int zoomFrom_ = 0;
    int zoomTo_ = 0;
    std::string svg_;
    PlotAxis axis_;
    std::unique_ptr<QSvgRenderer> renderer_;
    QFutureWatcher<PlotPicture> watcher_;
    // Tells the picture being made to stop; a new one gets a new flag.
    std::shared_ptr<std::atomic<bool>> cancel_;
    bool rendering_ = false; // a picture is being made
    bool renderAgain_ = false;
    std::vector<int> marks_;
    std::optional<double> dragFrom_;
    double dragTo_ = 0;
};
