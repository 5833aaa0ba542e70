// The baseline of the start-up benchmark: a bare Qt Widgets program that
// shows one empty window, the size of Tavrix's main window, and ends at its
// first paint.

#include "first_paint.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(255, 234); // pixels, the main window's client area
    FirstPaintSignal painted(&window);
    window.show();
    return QApplication::exec();
}
