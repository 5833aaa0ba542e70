#include "Unit1.h"

#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "base/sysutils/sysutils.h"
#include "calc/calculation_request.h"
#include "settings/settings_store.h"

#include <string>
#include <vector>

TVelkor* Velkor = nullptr;

namespace {

// Carrier lists: "--", then 530 to 1700 kHz; limit lists: "none", then 530
// to 10000 kHz; both in 10 kHz steps.
constexpr int ListStartKHz = 530;
constexpr int ListStepKHz = 10;
constexpr int CarrierEndKHz = 1700;
constexpr int LimitEndKHz = 10000;

// The position of a frequency in either kind of list, after its first entry.
constexpr int ListIndex(int kHz)
{
    return 1 + (kHz - ListStartKHz) / ListStepKHz;
}

// The limits the presets select: 530 to 1700 kHz (FIM 21), 530 to 5000 kHz
// (FIM 41).
constexpr int FimLowerKHz = ListStartKHz;
constexpr int Fim21UpperKHz = CarrierEndKHz;
constexpr int Fim41UpperKHz = 5000;

} // namespace

TVelkor::TVelkor()
{
    SetCaption("Tavrix");
    SetBorder(bsDialog, 0);
    SetFont("MS Sans Serif", 11);
    SetClientSize(255, 234);
    SetLeft(188);
    SetTop(557);

    // Created in tab order, which is also the order Qt walks with Tab.
    F1 = new TComboBox(this);
    ::SetBounds(F1, 35, 24, 73, 21);
    F2 = new TComboBox(this);
    ::SetBounds(F2, 147, 24, 73, 21);
    Order = new TComboBox(this);
    ::SetBounds(Order, 161, 56, 37, 21);
    for (const char* order : {"2", "3", "4", "5", "6", "7"})
        Order->Items.Add(order);
    FreqLower = new TComboBox(this);
    ::SetBounds(FreqLower, 43, 112, 73, 21);
    FreqUpper = new TComboBox(this);
    ::SetBounds(FreqUpper, 139, 112, 73, 21);

    RadioGroup1 = new TRadioGroup(this, "Or Select FIM");
    ::SetBounds(RadioGroup1, 35, 144, 185, 49);
    FIM21 = new TRadioButton(this, "FIM 21");
    ::SetBounds(FIM21, 59, 168, 57, 17);
    FIM41 = new TRadioButton(this, "FIM 41");
    ::SetBounds(FIM41, 139, 168, 57, 17);

    Submit = new TButton(this, "Go!");
    ::SetBounds(Submit, 18, 200, 75, 25);
    Exit = new TButton(this, "Exit Program");
    ::SetBounds(Exit, 162, 200, 75, 25);

    Label1 = new TLabel(this, "Frequency #1");
    ::SetBounds(Label1, 38, 8, 66, 13);
    Label2 = new TLabel(this, "Frequency #2");
    ::SetBounds(Label2, 150, 8, 66, 13);
    Label4 = new TLabel(this, "Harmonic Order");
    ::SetFont(Label4, "MS Sans Serif", 13);
    ::SetBounds(Label4, 57, 58, 95, 16);
    Label6 = new TLabel(this, "Limit Frequency Range");
    ::SetFont(Label6, "MS Sans Serif", 13);
    ::SetBounds(Label6, 59, 88, 138, 16);
    Label7 = new TLabel(this, "to");
    ::SetFont(Label7, "MS Sans Serif", 13);
    ::SetBounds(Label7, 123, 114, 11, 16);

    // The frame is drawn first so the radio buttons sit on top of it.
    RadioGroup1->lower();

    for (auto [from, to] : {std::pair<QWidget*, QWidget*>{F1, F2},
                            {F2, Order},
                            {Order, FreqLower},
                            {FreqLower, FreqUpper},
                            {FreqUpper, FIM21},
                            {FIM21, FIM41},
                            {FIM41, Submit},
                            {Submit, Exit}})
        setTabOrder(from, to);
    SetDefaultButton(Submit);
    SetActiveControl(F1);

    Exit->OnClick = Handler(this, &TVelkor::ExitClick);
    Submit->OnClick = Handler(this, &TVelkor::SubmitClick);
    FIM21->OnClick = Handler(this, &TVelkor::FIM21Click);
    FIM41->OnClick = Handler(this, &TVelkor::FIM41Click);
    FreqLower->OnChange = Handler(this, &TVelkor::FreqLowerChange);
    FreqUpper->OnChange = Handler(this, &TVelkor::FreqUpperChange);
    OnClose = Handler(this, &TVelkor::FormClose);
    OnShow = Handler(this, &TVelkor::FormShow);
}

TVelkor::~TVelkor() = default;

void TVelkor::FormShow(TObject*)
{
    // Each list is filled in one piece: ~2,100 entries one by one would be
    // a noticeable part of start-up.
    std::vector<std::string> carriers{"--"};
    for (int f = ListStartKHz; f <= CarrierEndKHz; f += ListStepKHz)
        carriers.push_back(IntToStr(f));
    F1->Items.AddStrings(carriers);
    F2->Items.AddStrings(carriers);
    std::vector<std::string> limits{"none"};
    for (int f = ListStartKHz; f <= LimitEndKHz; f += ListStepKHz)
        limits.push_back(IntToStr(f));
    FreqLower->Items.AddStrings(limits);
    FreqUpper->Items.AddStrings(limits);

    F1->SetItemIndex(0);
    F2->SetItemIndex(0);
    Order->SetItemIndex(1);
    FreqLower->SetItemIndex(0);
    FreqUpper->SetItemIndex(0);

    // Saved selections and place, all or nothing, applied from code so the
    // limit lists' change handlers do not run.
    Settings = OpenSettings();
    if (const std::optional<MainWindowSettings> saved = ReadMainWindowSettings(*Settings)) {
        F1->SetItemIndex(saved->F1Index);
        F2->SetItemIndex(saved->F2Index);
        Order->SetItemIndex(saved->OrderIndex);
        FreqLower->SetItemIndex(saved->LowerIndex);
        FreqUpper->SetItemIndex(saved->UpperIndex);
        RestorePlace(saved->Left, saved->Top);
    }
}

void TVelkor::FormClose(TObject*, TCloseAction&)
{
    // Released when this handler ends, also when a write fails part-way. A
    // show handler that failed before opening it leaves none: open one, so
    // the values are written all the same.
    const std::unique_ptr<TRegistry> settings = Settings != nullptr ? std::move(Settings) : OpenSettings();
    WriteMainWindowSettings(*settings, {Left(), Top(), F1->ItemIndex(), F2->ItemIndex(), Order->ItemIndex(),
                                        FreqLower->ItemIndex(), FreqUpper->ItemIndex()});
}

void TVelkor::ExitClick(TObject*)
{
    Close();
}

void TVelkor::SubmitClick(TObject*)
{
    const RequestCheck check = CheckRequest(F1->Text(), F2->Text());
    switch (check.outcome) {
    case RequestOutcome::TooFewFrequencies:
        Warning1->ShowModal(this);
        break;
    case RequestOutcome::EqualFrequencies:
        Warning2->ShowModal(this);
        break;
    case RequestOutcome::Calculate:
        Report->BuildReport(check.f1, check.f2, {Order, FreqLower, FreqUpper});
        break;
    }
}

void TVelkor::FIM21Click(TObject*)
{
    FreqLower->SetItemIndex(ListIndex(FimLowerKHz));
    FreqUpper->SetItemIndex(ListIndex(Fim21UpperKHz));
}

void TVelkor::FIM41Click(TObject*)
{
    FreqLower->SetItemIndex(ListIndex(FimLowerKHz));
    FreqUpper->SetItemIndex(ListIndex(Fim41UpperKHz));
}

void TVelkor::FreqLowerChange(TObject*)
{
    FIM21->SetChecked(false);
    FIM41->SetChecked(false);
}

void TVelkor::FreqUpperChange(TObject*)
{
    FIM21->SetChecked(false);
    FIM41->SetChecked(false);
}
