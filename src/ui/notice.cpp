#include "notice.h"

TStaticText* AddNoticeLine(TForm* notice, const NoticeLine& line)
{
    auto* text = new TStaticText(notice, line.text);
    SetFont(text, "Arial", 13, true);
    // Sized to its text, at its designed place.
    text->setGeometry(line.left, line.top, std::max(line.width, text->sizeHint().width()),
                      std::max(line.height, text->sizeHint().height()));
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
