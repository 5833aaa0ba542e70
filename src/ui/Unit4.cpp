/*
 * Builds the notice that the two frequencies must differ, laid out like the other notices: a fixed
 * dialog centred on screen, two lines of text and a button that closes it.
 */
#include "Unit4.h"

#include "notice.h"

FormRef<TWarning2> Warning2;

TWarning2::TWarning2()
{
    SetCaption("Warning...");
    SetBorder(bsDialog, 0);
    SetFont("MS Sans Serif", 11);
    SetPopupMode(pmAuto);
    SetClientSize(227, 97);
    SetPosition(poScreenCenter);
    StaticText1 = AddNoticeLine(this, {"The frequencies musl not be the", 17, 8, 192, 20});
    StaticText2 = AddNoticeLine(this, {"same for the calculations to work!", 13, 24, 200, 20});
    BitBtn1 = AddSorryButton(this);
    BitBtn1->OnClick = Handler(this, &TWarning2::BitBtn1Click);
}

void TWarning2::BitBtn1Click(TObject*)
{
    Close();
}
