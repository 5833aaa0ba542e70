#pragma once

// For the start-up benchmark's child programs: once a window's first paint
// pass is done, one byte goes to standard output and the process ends at
// once, so that shutdown is not part of the measured time.

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <unistd.h>

class FirstPaintSignal : public QObject {
public:
    explicit FirstPaintSignal(QWidget* window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            // The window gets the first paint event of a pass; the zero timer
            // runs after the pass, children and flush included, is over.
            QTimer::singleShot(0, [] {
                const char byte = 'p';
                std::_Exit(write(STDOUT_FILENO, &byte, 1) == 1 ? 0 : 1);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool seen_ = false;
};
