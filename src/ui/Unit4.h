#pragma once

// The notice shown when the two carriers are the same.

#include "platform/application.h"
#include "platform/forms.h"
#include "platform/std_ctrls.h"

class TWarning2 : public TForm {
    Q_OBJECT
public:
    TWarning2();

    TStaticText* StaticText2;
    TStaticText* StaticText1;
    TBitBtn* BitBtn1;

    void BitBtn1Click(TObject* Sender);
};

// Made on its first use (see FormRef).
extern FormRef<TWarning2> Warning2;
