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
