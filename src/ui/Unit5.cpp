/*
 * Builds the notice that a requested file could not be created. Unlike the other two notices, it
 * can be resized, minimised and maximised, and it opens at a fixed position instead of centred.
 */
#include "Unit5.h"

#include "notice.h"

FormRef<TFileError> FileError;

TFileError::TFileError()
{
    SetCaption("File Error...");
    SetBorder(bsSizeable, biSystemMenu | biMinimize | biMaximize);
    SetFont("MS Sans Serif", 11);
    SetPopupMode(pmAuto);
    SetBounds(192, 246, 235, 131);
    StaticText1 = AddNoticeLine(this, {"There was an error creating the", 22, 8, 183, 20});
    StaticText2 = AddNoticeLine(this, {"requested file. Please try again.", 20, 24, 187, 20});
    BitBtn1 = AddSorryButton(this);
    BitBtn1->OnClick = Handler(this, &TFileError::BitBtn1Click);
}

void TFileError::BitBtn1Click(TObject*)
{
    Close();
}
