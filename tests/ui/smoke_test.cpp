#include "window_fixture.h"

TEST_F(WindowsTest, GoShowsTheReportOfTheSelection)
{
    StartProgram();
    Pick(Velkor->F1, "1000");
    Pick(Velkor->F2, "1500");
    QTest::mouseClick(Velkor->Submit, Qt::LeftButton);
    ASSERT_TRUE(Report->isVisible());
    EXPECT_EQ(Report->Display->document()->firstBlock().text().toStdString(), "Harmonic and Product Report");
}

TEST_F(WindowsTest, EmptyListShowsTheConversionError)
{
    StartProgram();
    Velkor->F1->SetItemIndex(-1);
    Pick(Velkor->F2, "1500");
    EXPECT_EQ(ErrorBoxText([] { QTest::mouseClick(Velkor->Submit, Qt::LeftButton); }),
              "'' is not a valid integer value.");
    EXPECT_FALSE(Report->isVisible());
}

namespace {

// A window whose construction fails, as when its resources cannot be had.
class TBrokenForm : public TForm {
public:
    TBrokenForm() { throw Exception("Cannot create the window"); }
};

} // namespace

TEST_F(WindowsTest, FailedWindowCreationLeavesTheReferenceNull)
{
    Application->CreateForm(Velkor);
    // Any stale non-null value, never dereferenced: the reference must be reset.
    TBrokenForm* broken = reinterpret_cast<TBrokenForm*>(Velkor);
    try {
        Application->CreateForm(broken);
        FAIL() << "the failure did not pass on";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Cannot create the window");
    }
    EXPECT_EQ(broken, nullptr);
    EXPECT_EQ(Application->MainForm(), Velkor); // the first window stays the main one
    EXPECT_FALSE(Velkor->isVisible());
}
