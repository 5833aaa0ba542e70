#pragma once

// The standard controls the windows use: labels, buttons, drop-down lists,
// radio buttons, a titled frame and static texts. Each is the Qt widget
// itself, owned by its parent, with the few operations a window calls.

#include "forms.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <string>
#include <vector>

class TLabel;

// Places a control within its parent's client area (pixels).
void SetBounds(QWidget* control, int left, int top, int width, int height);
// A label is placed the same way but never narrower or lower than its text,
// so a wider substitute face is not cut off.
void SetBounds(TLabel* label, int left, int top, int width, int height);
// A control's font by family and character height in pixels.
void SetFont(QWidget* control, const std::string& family, int pixelHeight, bool italic = false);

// Fixed text; placed with SetBounds, it is sized to its text like an
// auto-sized label, keeping its place.
class TLabel : public QLabel {
    Q_OBJECT
public:
    TLabel(QWidget* parent, const std::string& caption);
};

class TButton : public QPushButton {
    Q_OBJECT
public:
    TButton(QWidget* parent, const std::string& caption);
    TNotifyEvent OnClick;

protected:
    void focusOutEvent(QFocusEvent* event) override;
};

// A push button that may carry a picture; ours carry none.
class TBitBtn : public TButton {
    Q_OBJECT
public:
    using TButton::TButton;
};

// Drop-down list of fixed entries (csDropDownList): the user picks one and
// cannot type. Setting ItemIndex from code raises no change event.
class TComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TComboBox(QWidget* parent);

    class TItems {
    public:
        explicit TItems(QComboBox* box) : box_(box) {}
        void Add(const std::string& text);
        // Appends the texts in order, as one change of the list: much
        // cheaper than adding long lists one entry at a time.
        void AddStrings(const std::vector<std::string>& texts);
        int Count() const;
        std::string operator[](int index) const;

    private:
        QComboBox* box_;
    };
    TItems Items;

    int ItemIndex() const { return currentIndex(); }
    // An index outside the list leaves no entry selected and an empty text.
    void SetItemIndex(int index);
    // The selected entry's text, empty when none is selected.
    std::string Text() const;

    TNotifyEvent OnChange; // only when the user picks an entry
};

// Raises OnClick only when the user turns it from unchecked to checked.
// A tab stop only while checked.
class TRadioButton : public QRadioButton {
    Q_OBJECT
public:
    TRadioButton(QWidget* parent, const std::string& caption);
    bool Checked() const { return isChecked(); }
    // From code; raises nothing. Unchecking works even for the checked
    // member of a group.
    void SetChecked(bool checked);
    TNotifyEvent OnClick;

private:
    bool checkedWhenPressed_ = false;
};

// A titled frame only: no entries, no focus.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(QWidget* parent, const std::string& caption);
};

// A line of fixed text that never takes the focus.
class TStaticText : public QLabel {
    Q_OBJECT
public:
    TStaticText(QWidget* parent, const std::string& caption);
};
