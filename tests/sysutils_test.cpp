/*
 * Checks the sysutils decimal conversions and DirectoryOf: IntToStr writes plain decimal, StrToInt
 * reads only whole int values and rejects any other text with EConvertError, and DirectoryOf keeps
 * what lies before the last slash.
 */
#include "base/sysutils/posix_file.h"
#include "base/sysutils/sysutils.h"

#include <gtest/gtest.h>

#include <climits>

TEST(IntToStr, WritesPlainDecimal)
{
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(1700), "1700");
    EXPECT_EQ(IntToStr(-4), "-4");
    // INT_MIN is the one int whose negation overflows.
    EXPECT_EQ(IntToStr(INT_MIN), "-2147483648");
}

TEST(StrToInt, ReadsDecimalIntegers)
{
    EXPECT_EQ(StrToInt("530"), 530);
    EXPECT_EQ(StrToInt("-12"), -12);
    EXPECT_EQ(StrToInt("007"), 7);
    EXPECT_EQ(StrToInt("2147483647"), INT_MAX);
    EXPECT_EQ(StrToInt("-2147483648"), INT_MIN);
}

class StrToIntRejects : public testing::TestWithParam<const char*> {};

TEST_P(StrToIntRejects, WithTheConversionMessage)
{
    const std::string text = GetParam();
    try {
        StrToInt(text);
        FAIL() << "accepted '" << text << "'";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'" + text + "' is not a valid integer value");
    }
}

// Spaces, a plus sign, hex, exponents and values one past either end of int are all rejected.
INSTANTIATE_TEST_SUITE_P(NotIntegers, StrToIntRejects,
                         testing::Values("", "-", "--", "none", " 12", "12 ", "+12", "1e3", "12a", "0x10", "2147483648",
                                         "-2147483649", "99999999999999999999"));

TEST(DirectoryOf, IsAllBeforeTheLastSlash)
{
    const struct {
        const char* path;
        const char* directory;
    } cases[] = {{"name", "."}, {"/name", "/"}, {"/a/name", "/a"}, {"a/b/name", "a/b"}, {"a/b/", "a/b"}, {"//a", "/"}};
    // A name with no slash gives ".", a slash at the start gives "/", and a trailing slash counts
    // as the last one.
    for (const auto& c : cases)
        EXPECT_EQ(DirectoryOf(c.path), c.directory) << c.path;
}
