#pragma once

// The notice shown when fewer than two carriers were chosen.

#include "platform/application.h"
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

// Made on its first use (see FormRef).
extern FormRef<TWarning1> Warning1;
