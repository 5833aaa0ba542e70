#pragma once

// The notice shown when fewer than two carriers were chosen.

#include "platform/forms.h"
#include "platform/std_ctrls.h"

class TWarning1 : public TForm {
    Q_OBJECT
public:
    TWarning1();

    TStaticText* StaticText1;
    TStaticText* StaticText2;
    TBitBtn* BitBtn1;

    void BitBtn1Click(TObject* Sender);
};

extern TWarning1* Warning1;
