#include "report/csv_writer.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
    EXPECT_EQ(CsvText({Compute(3), 3, {5600, 5900}}), "Description,Frequency\r\n");
}

TEST(CsvText, ZeroDifferenceOnlyWithoutLowerLimit)
{
    EXPECT_NE(CsvText({Compute(3), 3, {0, NoUpperLimit}}).find("\r\n2a - 3b,0\r\n"), std::string::npos);
    EXPECT_EQ(CsvText({Compute(3), 3, {530, NoUpperLimit}}).find("2a - 3b"), std::string::npos);
}

TEST(CsvText, OrderSevenHas113Lines)
{
    const std::string text = CsvText({Compute(7), 7, {}});
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 113);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 113);
}

TEST(WriteCsvFile, CreatesAndReplacesWholeFiles)
{
    TempDir dir;
    const fs::path file = dir / "out.csv";
    WriteFile(file, std::string(5000, 'x'));
    const FileSaveResult result = WriteCsvFile(file, {Compute(2), 2, {}});
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(ReadFile(file), OrderTwoFile);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1); // no temp left
}

TEST(WriteCsvFile, NewFileGetsUsualPermissions)
{
    TempDir dir;
    const fs::path file = dir / "new.csv";
    const mode_t old = umask(022);
    const FileSaveResult result = WriteCsvFile(file, {Compute(2), 2, {}});
    umask(old);
    ASSERT_TRUE(result.ok) << result.error;
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(WriteCsvFile, MissingDirectoryFails)
{
    TempDir dir;
    const FileSaveResult result = WriteCsvFile((dir / "absent" / "out.csv").string(), {Compute(2), 2, {}});
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("out.csv"), std::string::npos);
}

TEST(WriteCsvFile, ReadOnlyFileStaysUnchanged)
{
    TempDir dir;
    const fs::path file = dir / "locked.csv";
    WriteFile(file, "keep me\r\n");
    fs::permissions(file, fs::perms::owner_read);
    EXPECT_FALSE(WriteCsvFile(file, {Compute(2), 2, {}}).ok);
    EXPECT_EQ(ReadFile(file), "keep me\r\n");
}

TEST(WriteCsvFile, EmptyNameFails)
{
    EXPECT_FALSE(WriteCsvFile("", {Compute(2), 2, {}}).ok);
}

TEST(WriteCsvFile, FailurePartWayLeavesTheOldFile)
{
    // A file-size limit makes the write stop part-way, as a full disk does.
    TempDir dir;
    const fs::path file = dir / "full.csv";
    WriteFile(file, "old content\r\n");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{40, 40};
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(WriteCsvFile(file, {Compute(7), 7, {}}).ok ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_EQ(ReadFile(file), "old content\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}
