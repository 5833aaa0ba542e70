#include "after_paint.h"

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace {

// A window that starts minimised is not painted until it is restored; the
// work then runs after this long all the same.
constexpr int UnpaintedWindowMs = 2000;

// Owned by the window, so it goes with it, run or not.
class AfterFirstPaint : public QObject {
public:
    AfterFirstPaint(QWidget* window, std::function<void()> work) : QObject(window), work_(std::move(work))
    {
        window->installEventFilter(this);
        QTimer::singleShot(UnpaintedWindowMs, this, [this] { Run(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A zero timer runs once the paint pass and the events already
        // queued are done.
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, this, [this] { Run(); });
        return QObject::eventFilter(watched, event);
    }

private:
    void Run()
    {
        if (done_)
            return;
        done_ = true;
        parent()->removeEventFilter(this);
        try {
            work_();
        } catch (...) {
        }
        deleteLater();
    }

    std::function<void()> work_;
    bool done_ = false;
};

} // namespace

void RunAfterFirstPaint(QWidget* window, std::function<void()> work)
{
    new AfterFirstPaint(window, std::move(work));
}
