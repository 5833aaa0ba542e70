#pragma once

// Work that may wait until a window is on screen.

#include <functional>

class QWidget;

// Runs work once, the next time the event loop is idle after window's first
// paint, so that the user sees the window first; or a little later, when the
// window has not been painted by then (it started minimised). An exception
// thrown by work is dropped, since nothing the user asked for failed; work
// that matters later must be able to run again then. Nothing runs if window
// goes first.
void RunAfterFirstPaint(QWidget* window, std::function<void()> work);
