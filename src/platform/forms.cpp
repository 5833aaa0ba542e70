#include "forms.h"

#include "fonts.h"
#include "guard.h"

#include <QApplication>
#include <QBackingStore>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cstdint>

namespace {

// The frame a window manager drew last, so that outer sizes can be met
// before a window has been framed itself.
QMargins lastFrameMargins;

QMargins FrameMargins(const QWidget* w)
{
    const QRect frame = w->frameGeometry();
    const QRect client = w->geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

// A place is kept within this many pixels of the origin (a window system's
// coordinates are far smaller), so that no edge computed from a stored place
// and a size can overflow an int, here or in Qt.
constexpr int PlaceLimit = QWIDGETSIZE_MAX;

int LimitedPlace(int place)
{
    return std::clamp(place, -PlaceLimit, PlaceLimit);
}

// An outer size no larger than the available area of the screen at place
// (or of the window's own screen when none is there), and not negative.
QSize LimitedToScreen(const QWidget* w, QPoint place, QSize outer)
{
    const QScreen* screen = QGuiApplication::screenAt(place);
    if (screen == nullptr)
        screen = w->screen();
    const QSize most = screen != nullptr ? screen->availableSize() : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    return outer.expandedTo(QSize(0, 0)).boundedTo(most);
}

// The client size inside an outer size, in 64 bits so that no size and
// frame can overflow.
QSize ClientSize(QSize outer, const QMargins& m)
{
    const auto inner = [](int size, int before, int after) {
        const std::int64_t client = std::int64_t{size} - before - after;
        return static_cast<int>(std::clamp<std::int64_t>(client, 0, QWIDGETSIZE_MAX));
    };
    return {inner(outer.width(), m.left(), m.right()), inner(outer.height(), m.top(), m.bottom())};
}

// The screen that holds most of rect, or the primary screen when none does.
const QScreen* ScreenOf(const QRect& rect)
{
    const QScreen* best = QGuiApplication::primaryScreen();
    qint64 most = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect common = screen->geometry().intersected(rect);
        const qint64 area = qint64{common.width()} * common.height();
        if (area > most) {
            most = area;
            best = screen;
        }
    }
    return best;
}

// Where rect's top left goes so that rect lies within area, moved as little
// as possible; a rect larger than area keeps to its top left corner.
QPoint MovedInto(const QRect& rect, const QRect& area)
{
    const int x = std::max(area.left(), std::min(rect.left(), area.right() + 1 - rect.width()));
    const int y = std::max(area.top(), std::min(rect.top(), area.bottom() + 1 - rect.height()));
    return {x, y};
}

} // namespace

TForm::TForm() : QWidget(nullptr)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    SetBorder(bsSizeable, biSystemMenu | biMinimize | biMaximize);
}

std::string TForm::Caption() const
{
    return windowTitle().toStdString();
}

void TForm::SetCaption(const std::string& caption)
{
    setWindowTitle(QString::fromStdString(caption));
}

void TForm::SetBorder(TFormBorderStyle style, int icons)
{
    borderStyle_ = style;
    borderIcons_ = icons;
    // An owned window is a dialog to the window manager: only then does it
    // note the owner, keep the window above it and leave it off the taskbar.
    Qt::WindowFlags flags =
        (popupMode_ == pmAuto ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (icons & biSystemMenu)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (icons & biMinimize)
        flags |= Qt::WindowMinimizeButtonHint;
    if (icons & biMaximize)
        flags |= Qt::WindowMaximizeButtonHint;
    if (style == bsDialog)
        flags |= Qt::MSWindowsFixedSizeDialogHint;
    setWindowFlags(flags);
}

void TForm::SetPopupMode(TPopupMode mode)
{
    popupMode_ = mode;
    SetBorder(borderStyle_, borderIcons_);
}

void TForm::SetDefaultButton(QPushButton* button)
{
    if (defaultButton_ != nullptr)
        defaultButton_->setDefault(false);
    defaultButton_ = button;
    if (button != nullptr)
        button->setDefault(true);
}

void TForm::SetFont(const std::string& family, int pixelHeight)
{
    QFont f(InstalledFamily(family));
    f.setPixelSize(pixelHeight);
    setFont(f);
}

int TForm::Left() const
{
    return frameGeometry().x();
}
int TForm::Top() const
{
    return frameGeometry().y();
}
int TForm::Width() const
{
    return pendingOuterSize_ ? pendingOuterSize_->width() : frameGeometry().width();
}
int TForm::Height() const
{
    return pendingOuterSize_ ? pendingOuterSize_->height() : frameGeometry().height();
}

void TForm::SetLeft(int left)
{
    move(LimitedPlace(left), Top());
}
void TForm::SetTop(int top)
{
    move(Left(), LimitedPlace(top));
}

void TForm::SetBounds(int left, int top, int width, int height)
{
    // move() places the outer frame; resize() sizes the client area, so the
    // frame's extents come off the outer size. As on the system the windows
    // were designed for, a window is at most as large as the screen: a
    // stored size far beyond it would take gigabytes of window memory.
    const QPoint place(LimitedPlace(left), LimitedPlace(top));
    const QSize outer = LimitedToScreen(this, place, QSize(width, height));
    move(place);
    const bool framed = isVisible() && FrameMargins(this) != QMargins();
    const QMargins m = framed ? FrameMargins(this) : GuessedFrame();
    resize(ClientSize(outer, m));
    if (framed)
        pendingOuterSize_.reset();
    else
        pendingOuterSize_ = outer;
}

void TForm::RestorePlace(int left, int top)
{
    move(LimitedPlace(left), LimitedPlace(top));
    placeRestored_ = true;
}

void TForm::RestoreBounds(int left, int top, int width, int height)
{
    SetBounds(left, top, width, height);
    placeRestored_ = true;
}

QMargins TForm::GuessedFrame() const
{
    // A window framed before keeps its frame when shown again; the frame of
    // another window may differ (a fixed-size one has no resize handle).
    return ownFrame_ != QMargins() ? ownFrame_ : lastFrameMargins;
}

QRect TForm::OuterRect() const
{
    const QMargins m = isVisible() && FrameMargins(this) != QMargins() ? FrameMargins(this) : GuessedFrame();
    const QSize outer = pendingOuterSize_ ? *pendingOuterSize_ : size().grownBy(m);
    return {pos(), outer};
}

void TForm::FitIntoScreen()
{
    const QRect outer = OuterRect();
    const QScreen* screen = ScreenOf(outer);
    if (screen != nullptr)
        move(MovedInto(outer, screen->availableGeometry()));
}

void TForm::ShowTitleBar()
{
    // The title bar is the top of the frame; before the window manager has
    // framed a window, a common height stands in for it.
    constexpr int UsualTitleHeight = 24;
    const QRect outer = OuterRect();
    const int titleHeight = lastFrameMargins.top() > 0 ? lastFrameMargins.top() : UsualTitleHeight;
    const QRect title(outer.topLeft(), QSize(outer.width(), titleHeight));
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->geometry().intersects(title))
            return;
    const QScreen* screen = ScreenOf(title);
    if (screen != nullptr)
        move(MovedInto(title, screen->availableGeometry()));
}

void TForm::SetClientSize(int width, int height)
{
    if (borderStyle_ == bsDialog)
        setFixedSize(width, height);
    else
        resize(width, height);
}

void TForm::ApplyPendingOuterSize()
{
    const QMargins m = FrameMargins(this);
    if (!pendingOuterSize_ || m == QMargins())
        return;
    lastFrameMargins = m;
    const QSize outer = *pendingOuterSize_;
    pendingOuterSize_.reset();
    resize(ClientSize(outer, m));
}

void TForm::FitOnceFramed()
{
    // A first place that was fitted with a guessed frame is fitted again
    // with the real one.
    if (!fitWhenFramed_ || FrameMargins(this) == QMargins())
        return;
    fitWhenFramed_ = false;
    FitIntoScreen();
}

bool TForm::event(QEvent* e)
{
    // The frame's extents become known only once the window manager has
    // framed the window; then an outer size asked for earlier can be met.
    switch (e->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Expose:
    case QEvent::WindowActivate:
        if (isVisible()) {
            if (FrameMargins(this) != QMargins()) {
                lastFrameMargins = FrameMargins(this);
                ownFrame_ = lastFrameMargins;
            }
            ApplyPendingOuterSize();
            FitOnceFramed();
        }
        break;
    default:
        break;
    }
    return QWidget::event(e);
}

void TForm::setVisible(bool visible)
{
    if (visible && !isVisible()) {
        // The show handler runs before the window is drawn, so places and
        // selections it restores are what the user first sees.
        if (OnShow)
            Guard([this] { OnShow(this); });
        if (position_ == poScreenCenter && !shownBefore_) {
            const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
            const QMargins m = lastFrameMargins;
            const QSize outer = size().grownBy(m);
            move(screen.x() + (screen.width() - outer.width()) / 2,
                 screen.y() + (screen.height() - outer.height()) / 2);
        }
        // A place stored by an earlier run stays as stored unless its title
        // bar would be on no screen (a monitor unplugged since). Without one,
        // the window is moved as little as needed to lie within the screen.
        if (placeRestored_) {
            ShowTitleBar();
        } else if (!shownBefore_) {
            FitIntoScreen();
            fitWhenFramed_ = true;
        }
        placeRestored_ = false;
        shownBefore_ = true;
        QWidget::setVisible(true);
        if (activeControl_ != nullptr && focusWidget() == nullptr) {
            activeControl_->setFocus();
            // Drawn with its focus frame from the start, as after a Tab.
            setAttribute(Qt::WA_KeyboardFocusChange);
        }
        return;
    }
    QWidget::setVisible(visible);
}

void TForm::Show()
{
    show();
    raise();
    activateWindow();
}

void TForm::PaintBeforeShown()
{
    if (isVisible())
        return;
    winId(); // makes the native window, which owns the buffer
    QBackingStore* const store = backingStore();
    if (store == nullptr)
        return;
    // The show paints the whole window again before anything reaches the
    // screen; only the buffer, sized as now, is kept from here.
    store->resize(size());
    store->beginPaint(QRegion(rect()));
    render(store->paintDevice());
    store->endPaint();
}

void TForm::Close()
{
    close();
}

void TForm::closeEvent(QCloseEvent* event)
{
    // A hidden window is closed already. Two close requests can arrive in
    // one go (a double click on the close box while the program is busy);
    // the second must not run the close handler again.
    if (!isVisible()) {
        // Accepted from the window manager, it would still destroy the
        // native window (see below).
        event->setAccepted(!event->spontaneous());
        return;
    }
    TCloseAction action = caHide;
    if (OnClose)
        Guard([&] { OnClose(this, action); });
    if (action == caNone) {
        event->ignore();
        return;
    }
    emit Closed();
    if (event->spontaneous()) {
        // A close request from the window manager (close box, Alt+F4): Qt
        // would destroy the native window on accepting it, and the one made
        // anew at the next show lands at the screen's origin, frame and all
        // off the edge, sized from frame extents not known yet. Hidden
        // instead, the window keeps its native window, place and size.
        event->ignore();
        hide();
        return;
    }
    event->accept();
}

int TForm::ShowModal(QWidget* owner)
{
    QPointer<QWidget> previous = owner != nullptr ? owner->window() : QApplication::activeWindow();
    if (previous == this)
        previous = nullptr;
    // Qt takes a window's modality into its list of blocking windows only
    // when the window is shown or hidden: change it only while hidden.
    if (isVisible())
        hide();
    setWindowModality(Qt::ApplicationModal);
    if (popupMode_ == pmAuto) {
        winId(); // the window handle the owner is noted on
        windowHandle()->setTransientParent(previous != nullptr ? previous->windowHandle() : nullptr);
    }
    QEventLoop loop;
    modalLoop_ = &loop;
    // A window this one blocks can still be activated from the taskbar; it
    // would then come to the front and ignore every input while this one
    // stays minimised or behind it, and the program would look frozen. This
    // window comes back up and to the front instead.
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, &loop, [this](QWindow* focused) {
        if (focused == nullptr || focused == windowHandle() || QApplication::activeModalWidget() != this)
            return;
        setWindowState(windowState() & ~Qt::WindowMinimized);
        Show();
    });
    Show();
    if (isVisible())
        loop.exec();
    modalLoop_ = nullptr;
    // The loop also ends when the application quits.
    if (isVisible())
        hide();
    setWindowModality(Qt::NonModal);
    if (previous != nullptr && previous->isVisible()) {
        previous->raise();
        previous->activateWindow();
        // Its focused control shows that it has the focus again.
        previous->setAttribute(Qt::WA_KeyboardFocusChange);
    }
    return mrCancel;
}

void TForm::hideEvent(QHideEvent* event)
{
    // Closing hides the window, and that ends a modal show. Minimising also
    // sends a hide event, a spontaneous one, and must not end it.
    if (modalLoop_ != nullptr && !event->spontaneous())
        modalLoop_->quit();
    QWidget::hideEvent(event);
}

void TForm::keyPressEvent(QKeyEvent* event)
{
    // Keys that no control took arrive here: Enter presses the default
    // button. Esc is left alone, so it never closes a window.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && defaultButton_ != nullptr && defaultButton_->isEnabled() && defaultButton_->isVisible()) {
        defaultButton_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}
