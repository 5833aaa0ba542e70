#pragma once

// The input panel: two carriers, the harmonic order and the frequency window
// as drop-down lists, two window presets, "Go!" and "Exit Program".

#include "platform/forms.h"
#include "platform/std_ctrls.h"

#include <memory>

class TRegistry;

class TVelkor : public TForm {
    Q_OBJECT
public:
    TVelkor();
    ~TVelkor() override;
    Q_DISABLE_COPY_MOVE(TVelkor)

    TComboBox* F1;
    TComboBox* F2;
    TLabel* Label1;
    TLabel* Label2;
    TComboBox* Order;
    TLabel* Label4;
    TButton* Submit;
    TButton* Exit;
    TLabel* Label6;
    TComboBox* FreqLower;
    TComboBox* FreqUpper;
    TLabel* Label7;
    TRadioGroup* RadioGroup1;
    TRadioButton* FIM21;
    TRadioButton* FIM41;

    // The settings store's registry object, from the show to the close.
    std::unique_ptr<TRegistry> Settings;

    void ExitClick(TObject* Sender);
    void SubmitClick(TObject* Sender);
    void FIM21Click(TObject* Sender);
    void FIM41Click(TObject* Sender);
    void FreqLowerChange(TObject* Sender);
    void FreqUpperChange(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormShow(TObject* Sender);
};

extern TVelkor* Velkor;
