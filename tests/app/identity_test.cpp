// The program's icon and desktop entry name, which every window's title bar,
// the task switcher and the taskbar show.

#include "app/startup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QImage>

TEST(ProgramIdentity, EveryWindowGetsTheProgramIconAndDesktopEntry)
{
    int argc = 1;
    char name[] = "identity_tests";
    char* argv[] = {name, nullptr};
    const QApplication app(argc, argv);
    ASSERT_TRUE(QApplication::windowIcon().availableSizes().isEmpty()) << "Qt's default icon has no sizes";

    UseDesktopEntry();
    UseProgramIcon();

    EXPECT_EQ(QGuiApplication::desktopFileName().toStdString(), "org.tavrix.tavrix");
    const QIcon icon = QApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    // The built-in copy, in every size a window manager asks for.
    const QList<QSize> sizes = icon.availableSizes();
    for (const int side : {16, 32, 48, 64, 128, 256}) {
        EXPECT_TRUE(sizes.contains(QSize(side, side))) << side << " pixels";
        // Each size is the drawing made for it, pixel for pixel.
        const QImage drawn =
            icon.pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage made = QImage(QString(":/icons/org.tavrix.tavrix-%1.png").arg(side))
                                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_FALSE(made.isNull()) << side;
        EXPECT_EQ(drawn, made) << side << " pixels";
    }
    // Sizes in between are scaled from the next larger drawing.
    EXPECT_EQ(icon.pixmap(QSize(24, 24)).size(), QSize(24, 24));
    EXPECT_FALSE(icon.pixmap(QSize(24, 24), QIcon::Disabled).isNull());
}
