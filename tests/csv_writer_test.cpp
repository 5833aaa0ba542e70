/*
 * Checks the CSV text built from product tables of the carriers 1000 and 1500 kHz, with 1500 as a
 * and 1000 as b. The text is a header, then one CRLF-ended row for each product in the given
 * range, whose two bounds both count. Single terms come first, then sums and differences.
 */
#include "report/csv_writer.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

ProductTables Compute(int order)
{
    ProductTables t;
    ComputeProducts(t, 1000, 1500, order);
    return t;
}

const std::string OrderTwoFile = "Description,Frequency\r\n"
                                 "1a,1500\r\n2a,3000\r\n1b,1000\r\n2b,2000\r\n"
                                 "1a + 1b,2500\r\n1a - 1b,500\r\n2a + 1b,4000\r\n2a - 1b,2000\r\n"
                                 "1a + 2b,3500\r\n1a - 2b,500\r\n2a + 2b,5000\r\n2a - 2b,1000\r\n";

} // namespace

TEST(CsvText, OrderTwoExampleByteForByte)
{
    // 169 bytes pins the CRLF endings: thirteen lines, two end bytes each.
    EXPECT_EQ(OrderTwoFile.size(), 169u);
    EXPECT_EQ(CsvText({Compute(2), 2, {0, NoUpperLimit}}), OrderTwoFile);
}

TEST(CsvText, RangeKeepsRowsOnEitherBound)
{
    EXPECT_EQ(CsvText({Compute(2), 2, {2000, 3500}}),
              "Description,Frequency\r\n2a,3000\r\n2b,2000\r\n1a + 1b,2500\r\n2a - 1b,2000\r\n1a + 2b,3500\r\n");
}

TEST(CsvText, EmptyRangeGivesTheHeaderAlone)
{
    // At order 3 no product falls between 5600 and 5900 kHz.
    EXPECT_EQ(CsvText({Compute(3), 3, {5600, 5900}}), "Description,Frequency\r\n");
}

TEST(CsvText, ZeroDifferenceOnlyWithoutLowerLimit)
{
    // 2a - 3b is 3000 - 3000 = 0 kHz, kept at lower bound 0 and dropped at 530.
    EXPECT_NE(CsvText({Compute(3), 3, {0, NoUpperLimit}}).find("\r\n2a - 3b,0\r\n"), std::string::npos);
    EXPECT_EQ(CsvText({Compute(3), 3, {530, NoUpperLimit}}).find("2a - 3b"), std::string::npos);
}

TEST(CsvText, OrderSevenHas113Lines)
{
    // With the default range, order 7 gives 112 rows plus the header.
    const std::string text = CsvText({Compute(7), 7, {}});
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 113);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 113);
}

// The save's all-or-nothing rules are FileSave's and tested with it; here
// only that the CSV text is what reaches the disk.
TEST(WriteCsvFile, CreatesAndReplacesWholeFiles)
{
    TempDir dir;
    const fs::path file = dir / "out.csv";
    // 5000 bytes is longer than the new text, so any leftover tail would show.
    WriteFile(file, std::string(5000, 'x'));
    const FileSaveResult result = WriteCsvFile(file, {Compute(2), 2, {}});
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(ReadFile(file), OrderTwoFile);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1); // no temp left
}
