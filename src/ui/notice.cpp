#include "notice.h"

#include <QEvent>

#include <algorithm>

namespace {

// Sizes a line to its text, at its designed place, when its notice is first
// shown. Measuring the text loads its font, which start-up would otherwise
// pay for three windows that most runs never show.
class SizeToTextWhenShown : public QObject {
public:
    SizeToTextWhenShown(QWidget* text, const NoticeLine& line) : QObject(text), line_(line)
    {
        text->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            auto* text = static_cast<QWidget*>(watched);
            text->removeEventFilter(this);
            const QSize fits = text->sizeHint();
            SetBounds(text, line_.left, line_.top, std::max(line_.width, fits.width()),
                      std::max(line_.height, fits.height()));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    NoticeLine line_;
};

} // namespace

TStaticText* AddNoticeLine(TForm* notice, const NoticeLine& line)
{
    auto* text = new TStaticText(notice, line.text);
    SetFont(text, "Arial", 13, true);
    SetBounds(text, line.left, line.top, line.width, line.height);
    new SizeToTextWhenShown(text, line); // owned by the text
    return text;
}

TBitBtn* AddSorryButton(TForm* notice)
{
    auto* button = new TBitBtn(notice, "Sorry!");
    SetBounds(button, 76, 64, 75, 25);
    // The only control that takes the focus, so Enter and Space press it.
    notice->SetActiveControl(button);
    return button;
}
