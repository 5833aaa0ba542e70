#pragma once

// TForm: a top-level window with a caption, a border style, title-bar
// buttons, designed bounds, show and close events and a modal show.
//
// TForm is a QWidget, so two vocabularies meet here. The window units use the
// left column only; the right column is Qt's, for this layer's own code.
//
//   TForm (window units)          QWidget (this layer)   difference
//   Left(), Top()                 x(), y()               same: the outer frame's place
//   Width(), Height()             width(), height()      outer size vs client size
//   SetLeft(), SetTop()           move()                 ours limit a stored place
//   SetBounds(l, t, w, h)         setGeometry()          outer frame vs client area
//   SetClientSize(w, h)           resize()               same: the client area
//   Show()                        show()                 ours also raises and activates
//   Close()                       close()                ours runs OnClose once per close
//   ShowModal()                   exec-like loops        ours ends only when closed

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QEventLoop;
class QPushButton;

using TObject = QObject;
using TNotifyEvent = std::function<void(TObject* Sender)>;

enum TCloseAction { caNone, caHide };
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;

enum TFormBorderStyle {
    bsDialog,   // fixed size
    bsSizeable, // the user may resize it
};

// Title-bar buttons.
enum TBorderIcon { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };

enum TPosition {
    poDesigned,     // where Left and Top say
    poScreenCenter, // centred on the screen the first time it is shown
};

enum TModalResult { mrCancel = 2 };

enum TPopupMode {
    pmNone, // a window of its own, with its own taskbar entry
    pmAuto, // owned by the window it is shown from: kept above it, no taskbar entry
};

class TForm : public QWidget {
    Q_OBJECT
public:
    TForm();

    std::string Caption() const;
    void SetCaption(const std::string& caption);

    // The window's frame: border style and the title-bar buttons it offers
    // (a combination of TBorderIcon; 0 for none).
    void SetBorder(TFormBorderStyle style, int borderIcons);

    // The window's font, by family and character height in pixels.
    void SetFont(const std::string& family, int pixelHeight);

    void SetPosition(TPosition position) { position_ = position; }
    void SetPopupMode(TPopupMode mode);

    // Outer bounds: Left and Top place the frame, Width and Height include it.
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetLeft(int left);
    void SetTop(int top);
    void SetBounds(int left, int top, int width, int height);
    // A place or bounds stored by an earlier run, set from the show handler:
    // kept as stored, except that a title bar that would be on no screen is
    // brought back just enough to show it. A window shown without one is
    // moved, the first time, as little as needed to lie within the screen.
    void RestorePlace(int left, int top);
    void RestoreBounds(int left, int top, int width, int height);
    // The client area only, as a dialog border is designed.
    void SetClientSize(int width, int height);

    // Pressed by Enter wherever the focus is, unless a button has the focus.
    // It is drawn as the default button.
    void SetDefaultButton(QPushButton* button);
    QPushButton* DefaultButton() const { return defaultButton_; }
    // Receives the focus when the window is first activated.
    void SetActiveControl(QWidget* control) { activeControl_ = control; }

    void Show();
    void Close();
    // Paints the hidden window, at its present size, into the buffer its
    // first show will draw into: the buffer's memory is then taken and
    // touched, and the glyphs of its text drawn, before the user asks for
    // the window. Does nothing to a window on screen.
    void PaintBeforeShown();
    // Shows the window modally and waits until it is closed; minimising and
    // restoring it in between changes nothing. owner is the window it is
    // raised from (the active window when none is given): the window stays
    // above it, and it is active again afterwards. The result is always
    // mrCancel: no control of ours sets another.
    int ShowModal(QWidget* owner = nullptr);

    TNotifyEvent OnShow;
    TCloseEvent OnClose;

    void setVisible(bool visible) override;

signals:
    // The window was closed: its close handler let it go. Emitted before it
    // hides.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    void ApplyPendingOuterSize();
    void FitOnceFramed();
    // The outer frame's place and size, with the frame's extents guessed
    // from the last window framed while this one is not framed yet.
    QRect OuterRect() const;
    // This window's frame when it was last framed, else the last one seen.
    QMargins GuessedFrame() const;
    void FitIntoScreen();
    void ShowTitleBar();

    TFormBorderStyle borderStyle_ = bsSizeable;
    int borderIcons_ = 0;
    TPopupMode popupMode_ = pmNone;
    TPosition position_ = poDesigned;
    bool shownBefore_ = false;
    bool placeRestored_ = false;      // by the show handler running now
    bool fitWhenFramed_ = false;      // fit again once the frame is known
    QEventLoop* modalLoop_ = nullptr; // set while ShowModal waits
    QPushButton* defaultButton_ = nullptr;
    QWidget* activeControl_ = nullptr;
    // An outer size asked for while the frame's extents were still unknown.
    std::optional<QSize> pendingOuterSize_;
    QMargins ownFrame_; // none until the window manager has framed it
};

// Binds a window's handler method as an event, e.g. Handler(this, &TVelkor::SubmitClick).
template <class Form> TNotifyEvent Handler(Form* form, void (Form::*method)(TObject*))
{
    return [form, method](TObject* sender) { (form->*method)(sender); };
}
template <class Form> TCloseEvent Handler(Form* form, void (Form::*method)(TObject*, TCloseAction&))
{
    return [form, method](TObject* sender, TCloseAction& action) { (form->*method)(sender, action); };
}
