// The main window is laid out for the faces its package depends on
// (fonts-liberation): every label's text fits its place, so no label runs
// into a list, a button or another label.

#include "window_fixture.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QStyle>

namespace {

class LayoutTest : public WindowsTest {};

TEST_F(LayoutTest, LabelsFitTheirPlacesAndTouchNoOtherControl)
{
    StartProgram();
    for (const TLabel* label : {Velkor->Label1, Velkor->Label2, Velkor->Label4, Velkor->Label6, Velkor->Label7}) {
        const QString text = label->text();
        const QFontMetrics metrics(label->font());
        const int textWidth = metrics.horizontalAdvance(text);
        EXPECT_LE(textWidth, label->width())
            << text.toStdString() << " in " << QFontInfo(label->font()).family().toStdString();
        // Where the text is drawn: the label's alignment within its place.
        const QRect drawn = QStyle::alignedRect(label->layoutDirection(), label->alignment(),
                                                QSize(textWidth, metrics.height()), label->geometry());
        for (const QWidget* other : Velkor->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (other == label || !other->isVisible() || qobject_cast<const QGroupBox*>(other) != nullptr)
                continue;
            EXPECT_FALSE(drawn.intersects(other->geometry()))
                << text.toStdString() << " at " << drawn.x() << "," << drawn.y() << " " << drawn.width() << "x"
                << drawn.height() << " runs into " << other->metaObject()->className() << " at " << other->x() << ","
                << other->y();
        }
    }
}

} // namespace
