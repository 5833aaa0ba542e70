#pragma once

// The notice shown when the CSV file could not be written.

#include "platform/application.h"
#include "platform/forms.h"
#include "platform/std_ctrls.h"

class TFileError : public TForm {
    Q_OBJECT
public:
    TFileError();

    TStaticText* StaticText1;
    TStaticText* StaticText2;
    TBitBtn* BitBtn1;

    void BitBtn1Click(TObject* Sender);
};

// Made on its first use (see FormRef).
extern FormRef<TFileError> FileError;
