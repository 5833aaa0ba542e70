// The floor of the start-up benchmark: a bare Qt Widgets program that shows
// one label with a line of text, the size of Tavrix's main window, and ends
// at its first paint. Showing text loads a font, as any window with text
// must; an empty window would load none and set the floor too low.

#include "first_paint.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel window("Harmonic Order");
    window.resize(255, 234); // pixels, the main window's client area
    FirstPaintSignal painted(&window);
    window.show();
    return QApplication::exec();
}
