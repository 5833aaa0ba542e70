/*
 * Builds the notice that at least two frequencies are needed: a fixed dialog centred on screen,
 * two text lines from the shared notice helpers, and a button that closes it.
 */
#include "Unit3.h"

#include "notice.h"

FormRef<TWarning1> Warning1;

TWarning1::TWarning1()
{
    SetCaption("Warning...");
    SetBorder(bsDialog, 0);
    SetFont("MS Sans Serif", 11);
    SetPopupMode(pmAuto);
    SetClientSize(227, 97);
    SetPosition(poScreenCenter);
    StaticText1 = AddNoticeLine(this, {"At least two frequencies must be", 16, 8, 195, 20});
    StaticText2 = AddNoticeLine(this, {"specified for IM product calculation.", 8, 24, 210, 20});
    BitBtn1 = AddSorryButton(this);
    BitBtn1->OnClick = Handler(this, &TWarning1::BitBtn1Click);
}

void TWarning1::BitBtn1Click(TObject*)
{
    Close();
}
