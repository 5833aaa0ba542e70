#pragma once

// For the start-up benchmark's child programs: once a window's first paint
// pass is done, one byte goes to standard output and the process ends at
// once, so that shutdown is not part of the measured time.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <unistd.h>

class FirstPaintSignal : public QObject {
public:
    // Watches through the application, whose filters see an event before
    // the window's own: the program's work queued for after the first
    // paint then comes after the byte, as it comes after what a user sees.
    explicit FirstPaintSignal(QWidget* window) : window_(window)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::Paint && !seen_) {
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
    QWidget* window_;
    bool seen_ = false;
};
