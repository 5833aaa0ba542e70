#include "startup.h"

#include "platform/after_paint.h"
#include "platform/application.h"
#include "platform/forms.h"
#include "platform/guard.h"

#include <QApplication>
#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <array>
#include <map>

namespace {

// The icon built into the program, one PNG for each of these sizes, the
// drawings installed into the icon theme for the desktop entry. A size is
// decoded the first time a window system asks for it: the offscreen
// platform never does, and an X window asks once. Qt's own file icon would
// decode every size as it is added.
class BuiltInIcon : public QIconEngine {
public:
    QList<QSize> availableSizes(QIcon::Mode /*mode*/, QIcon::State /*state*/) override
    {
        QList<QSize> sizes;
        for (const int side : Sides)
            sizes.append(QSize(side, side));
        return sizes;
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State /*state*/) override
    {
        if (size.isEmpty())
            return {};
        // The smallest drawing that covers the size asked for, else the largest.
        const int wanted = std::max(size.width(), size.height());
        const auto cover = std::find_if(Sides.begin(), Sides.end(), [wanted](int side) { return side >= wanted; });
        const int side = cover != Sides.end() ? *cover : Sides.back();
        QPixmap& drawing = decoded_[side];
        if (drawing.isNull())
            drawing.load(QString(":/icons/%1-%2.png").arg(DesktopId).arg(side));
        QPixmap shown =
            drawing.size() == size ? drawing : drawing.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (mode != QIcon::Normal && qApp != nullptr) {
            QStyleOption option(0);
            option.palette = QGuiApplication::palette();
            shown = QApplication::style()->generatedIconPixmap(mode, shown, &option);
        }
        return shown;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal scale = painter->device()->devicePixelRatio();
        QPixmap drawing = pixmap(rect.size() * scale, mode, state);
        drawing.setDevicePixelRatio(scale);
        painter->drawPixmap(rect, drawing);
    }

    QIconEngine* clone() const override { return new BuiltInIcon(*this); }
    QString key() const override { return QStringLiteral("TavrixBuiltInIcon"); }

private:
    static constexpr std::array<int, 6> Sides{16, 32, 48, 64, 128, 256};
    std::map<int, QPixmap> decoded_;
};

} // namespace

void UseDesktopEntry()
{
    QGuiApplication::setDesktopFileName(DesktopId);
}

void UseProgramIcon()
{
    QApplication::setWindowIcon(QIcon(new BuiltInIcon));
}

int RunProgram(const std::function<void()>& createWindows)
{
    try {
        Application->Initialize();
        Application->SetTitle("Tavrix");
        UseDesktopEntry();
        createWindows();
        // Decoding the icon and handing it to the window system can wait
        // until the main window is on screen; a title bar shows it a moment
        // later.
        if (QWidget* const main = Application->MainForm())
            RunAfterFirstPaint(main, UseProgramIcon);
        Application->Run();
    } catch (...) {
        // A window that could not be created, for whatever reason: the
        // program cannot run.
        ShowCurrentException();
        return 1;
    }
    return 0;
}
