#include "std_ctrls.h"

#include "fonts.h"
#include "guard.h"

#include <QStringListModel>

void SetBounds(QWidget* control, int left, int top, int width, int height)
{
    control->setGeometry(left, top, width, height);
}

void SetBounds(TLabel* label, int left, int top, int width, int height)
{
    const QSize text = label->sizeHint();
    label->setGeometry(left, top, std::max(width, text.width()), std::max(height, text.height()));
}

void SetFont(QWidget* control, const std::string& family, int pixelHeight, bool italic)
{
    QFont f(InstalledFamily(family));
    f.setPixelSize(pixelHeight);
    f.setItalic(italic);
    control->setFont(f);
}

namespace {

void Raise(const TNotifyEvent& event, TObject* sender)
{
    if (event)
        Guard([&] { event(sender); });
}

} // namespace

TLabel::TLabel(QWidget* parent, const std::string& caption) : QLabel(QString::fromStdString(caption), parent) {}

TButton::TButton(QWidget* parent, const std::string& caption) : QPushButton(QString::fromStdString(caption), parent)
{
    // Enter presses a button that has the focus, as Space does.
    setAutoDefault(true);
    connect(this, &QPushButton::clicked, this, [this] { Raise(OnClick, this); });
}

void TButton::focusOutEvent(QFocusEvent* event)
{
    // Outside a dialog, Qt takes the default look from an auto-default
    // button when it loses the focus, for good. The window's default button
    // keeps it: Enter still presses it wherever the focus goes next.
    QPushButton::focusOutEvent(event);
    if (const auto* form = qobject_cast<const TForm*>(window()); form != nullptr && form->DefaultButton() == this)
        setDefault(true);
}

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent), Items(this)
{
    // Plain texts are all a list holds: a string list keeps ~2,100 entries
    // in a fraction of the memory and time that an item object per entry
    // of Qt's default model takes.
    setModel(new QStringListModel(this));
    setEditable(false);
    setMaxVisibleItems(8);
    // activated comes only from a user's pick; currentIndexChanged would
    // also fire for changes made from code.
    connect(this, &QComboBox::activated, this, [this] { Raise(OnChange, this); });
}

void TComboBox::TItems::Add(const std::string& text)
{
    box_->addItem(QString::fromStdString(text));
}
void TComboBox::TItems::AddStrings(const std::vector<std::string>& texts)
{
    QStringList list;
    list.reserve(static_cast<qsizetype>(texts.size()));
    for (const std::string& text : texts)
        list.append(QString::fromStdString(text));
    // Into an empty list the texts go in one piece; as with adding them one
    // by one, the first entry becomes the selected one.
    auto* strings = qobject_cast<QStringListModel*>(box_->model());
    if (strings != nullptr && box_->count() == 0)
        strings->setStringList(list);
    else
        box_->addItems(list);
}

int TComboBox::TItems::Count() const
{
    return box_->count();
}
std::string TComboBox::TItems::operator[](int index) const
{
    return box_->itemText(index).toStdString();
}

void TComboBox::SetItemIndex(int index)
{
    // Qt leaves -1 and an empty text for an index outside the list.
    setCurrentIndex(index >= 0 && index < count() ? index : -1);
}

std::string TComboBox::Text() const
{
    return currentIndex() < 0 ? std::string() : currentText().toStdString();
}

TRadioButton::TRadioButton(QWidget* parent, const std::string& caption)
    : QRadioButton(QString::fromStdString(caption), parent)
{
    // Only the checked button of a group is a tab stop; the arrow keys still
    // move between the buttons, and a click still checks one.
    setFocusPolicy(Qt::ClickFocus);
    connect(this, &QRadioButton::toggled, this,
            [this](bool checked) { setFocusPolicy(checked ? Qt::StrongFocus : Qt::ClickFocus); });
    // pressed comes before the state changes, for the mouse, Space and the
    // arrow keys alike; a click on the already checked button is ignored.
    connect(this, &QRadioButton::pressed, this, [this] { checkedWhenPressed_ = isChecked(); });
    connect(this, &QRadioButton::clicked, this, [this](bool checked) {
        if (checked && !checkedWhenPressed_)
            Raise(OnClick, this);
    });
}

void TRadioButton::SetChecked(bool checked)
{
    // An auto-exclusive button refuses to uncheck itself.
    const bool exclusive = autoExclusive();
    setAutoExclusive(false);
    setChecked(checked);
    setAutoExclusive(exclusive);
}

TRadioGroup::TRadioGroup(QWidget* parent, const std::string& caption)
    : QGroupBox(QString::fromStdString(caption), parent)
{
    setFocusPolicy(Qt::NoFocus);
}

TStaticText::TStaticText(QWidget* parent, const std::string& caption) : QLabel(QString::fromStdString(caption), parent)
{
    setFocusPolicy(Qt::NoFocus);
}
