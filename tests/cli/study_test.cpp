// tavrix-cli as a site study: many carriers, protected channels and a guard
// band, in every output format, and the study's bad input.

#include "named_cases.h"
#include "run_cli.h"
#include "test_files.h"
#include "xml_texts.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The twelve-column header that every expected CSV below begins with. Lines end in CRLF, and an
// empty field is nothing between two commas.
const std::string Header = "A,B,Product,Frequency,Protected,Offset,C,Order,A Name,B Name,C Name,Protected Name\r\n";

// Worked by hand: 1000, 1200 and 1500 kHz at order 2. Pairs (1200, 1000),
// (1500, 1000) and (1500, 1200) give four sums and four differences each,
// the carriers 2000, 2400 and 3000 kHz as harmonics; at 2000 kHz the
// harmonic of 1000 comes before the pair whose a is 1500.
const std::string ThreeCarriersCsv = Header + "1200,1000,1a - 1b,200,,,,2,,,,\r\n"
                                              "1500,1200,1a - 1b,300,,,,2,,,,\r\n"
                                              "1200,1000,2a - 2b,400,,,,4,,,,\r\n"
                                              "1500,1000,1a - 1b,500,,,,2,,,,\r\n"
                                              "1500,1000,1a - 2b,500,,,,3,,,,\r\n"
                                              "1500,1200,2a - 2b,600,,,,4,,,,\r\n"
                                              "1200,1000,1a - 2b,800,,,,3,,,,\r\n"
                                              "1500,1200,1a - 2b,900,,,,3,,,,\r\n"
                                              "1500,1000,2a - 2b,1000,,,,4,,,,\r\n"
                                              "1200,1000,2a - 1b,1400,,,,3,,,,\r\n"
                                              "1500,1200,2a - 1b,1800,,,,3,,,,\r\n"
                                              "1000,,2a,2000,,,,2,,,,\r\n"
                                              "1500,1000,2a - 1b,2000,,,,3,,,,\r\n"
                                              "1200,1000,1a + 1b,2200,,,,2,,,,\r\n"
                                              "1200,,2a,2400,,,,2,,,,\r\n"
                                              "1500,1000,1a + 1b,2500,,,,2,,,,\r\n"
                                              "1500,1200,1a + 1b,2700,,,,2,,,,\r\n"
                                              "1500,,2a,3000,,,,2,,,,\r\n"
                                              "1200,1000,1a + 2b,3200,,,,3,,,,\r\n"
                                              "1200,1000,2a + 1b,3400,,,,3,,,,\r\n"
                                              "1500,1000,1a + 2b,3500,,,,3,,,,\r\n"
                                              "1500,1200,1a + 2b,3900,,,,3,,,,\r\n"
                                              "1500,1000,2a + 1b,4000,,,,3,,,,\r\n"
                                              "1500,1200,2a + 1b,4200,,,,3,,,,\r\n"
                                              "1200,1000,2a + 2b,4400,,,,4,,,,\r\n"
                                              "1500,1000,2a + 2b,5000,,,,4,,,,\r\n"
                                              "1500,1200,2a + 2b,5400,,,,4,,,,\r\n";

// Two carriers at order 2 with a 5 kHz guard band: 2000 kHz (the harmonic
// 2a of 1000 and 2a - 1b) lies within 5 kHz of both 1995 and 2004, 2500 kHz
// hits 2500 exactly, and 2506 is 6 kHz away: no hit.
const std::vector<std::string> GuardArgs{"--order",   "2",    "--guard", "5",         "--protect",
                                         "1995,2004", "1000", "1500",    "--protect", "2500,2506"};
// The offset is the product minus the channel, so 2000 against 1995 gives 5 and against 2004 gives
// -4. Rows run by frequency, then by channel, then by order, so the harmonic 2a (order 2) comes
// before 2a - 1b (order 3). Only products that hit a channel appear.
const std::string GuardCsv = Header + "1000,,2a,2000,1995,5,,2,,,,\r\n"
                                      "1500,1000,2a - 1b,2000,1995,5,,3,,,,\r\n"
                                      "1000,,2a,2000,2004,-4,,2,,,,\r\n"
                                      "1500,1000,2a - 1b,2000,2004,-4,,3,,,,\r\n"
                                      "1500,1000,1a + 1b,2500,2500,0,,2,,,,\r\n";

// Takes args by value and appends more to that copy, so a case's argument list stays unchanged for
// every test that reuses it.
std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more)
{
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// The name becomes the test's name, args come before the format option the test adds, and csv is
// the whole of the expected standard output.
struct CsvCase {
    const char* name;
    std::vector<std::string> args;
    std::string csv;
};
PRINTS_CASE_NAME(CsvCase)

class StudyCsv : public testing::TestWithParam<CsvCase> {};

// The format option goes after the case's own arguments. A run passes only with status 0, an empty
// standard error and standard output equal to the expected CSV byte for byte.
TEST_P(StudyCsv, RowsAsWorkedByHand)
{
    const Result r = RunCli(With(GetParam().args, {"--format", "csv"}));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, GetParam().csv);
}

// The second case gets the same three carriers as the first, 1500 from a positional and 1000 and
// 1200 from the list. The expected text is identical, so the order in which carriers are given
// leaves the output unchanged. The Order column is the sum of the two coefficients, so --order 3
// still yields 2a - 2b at order 4 and 2a - 3b at order 5. In the lower-limit case, a guard of 1000
// reaches from channel 0 up to 1000 kHz inclusive. In the last case, 2500 arrives three times
// (twice listed, once from 2490-2510/10) yet gives one row.
INSTANTIATE_TEST_SUITE_P(
    Cases, StudyCsv,
    testing::Values(
        CsvCase{"ThreeCarriersNothingProtected", {"--order", "2", "1000", "1200", "1500"}, ThreeCarriersCsv},
        CsvCase{
            "CarriersFromAListAndPositionals", {"--order=2", "1500", "--carriers", "1000-1200/200"}, ThreeCarriersCsv},
        CsvCase{"GuardBandOneProductTwoChannels", GuardArgs, GuardCsv},
        // The range's ends belong to it, as everywhere.
        CsvCase{"RangeCutsTheStudy",
                {"--order", "2", "--lower", "2000", "--upper", "3000", "1000", "1200", "1500"},
                Header +
                    "1000,,2a,2000,,,,2,,,,\r\n1500,1000,2a - 1b,2000,,,,3,,,,\r\n1200,1000,1a + 1b,2200,,,,2,,,,\r\n"
                    "1200,,2a,2400,,,,2,,,,\r\n1500,1000,1a + 1b,2500,,,,2,,,,\r\n1500,1200,1a + 1b,2700,,,,2,,,,\r\n"
                    "1500,,2a,3000,,,,2,,,,\r\n"},
        // 2 * 1500 = 3 * 1000: a difference of 0 kHz, inside a range without a lower limit.
        CsvCase{"ZeroKilohertzDifference",
                {"--order", "3", "--protect", "0", "1000", "1500"},
                Header + "1500,1000,2a - 3b,0,0,0,,5,,,,\r\n"},
        CsvCase{"ZeroKilohertzDifferenceBelowTheLowerLimit",
                {"--order", "3", "--protect", "0", "--guard", "1000", "--lower", "1", "1000", "1500"},
                Header + "1500,1000,1a - 1b,500,0,500,,2,,,,\r\n1500,1000,1a - 2b,500,0,500,,3,,,,\r\n"
                         "1500,1000,2a - 2b,1000,0,1000,,4,,,,\r\n"},
        CsvCase{"RepeatedProtectedValuesMerge",
                {"--order", "2", "--protect", "2500,2500", "--protect", "2490-2510/10", "1000", "1500"},
                Header + "1500,1000,1a + 1b,2500,2500,0,,2,,,,\r\n"}),
    CaseName);

// The file mixes a whole comment line, a trailing comment, a CRLF line end, a blank line, leading
// blanks and a commented-out 2000. It yields 1995, 2004, 2500 and 2506, the same channels as
// GuardArgs, and so the same CSV.
TEST(StudyProtectFile, CommentsBlanksAndRangesReadAsTheCommandLine)
{
    const TempDir dir("tavrix-study");
    const std::string path = dir / "protected.txt";
    WriteFile(path, "# local stations\n1995, 2004   # two near 2 MHz\r\n\n  2500-2506/6\n#2000\n");
    std::vector<std::string> args{"--order", "2", "--guard", "5", "--protect-file", path, "1000", "1500"};
    EXPECT_EQ(RunCli(With(args, {"--format", "csv"})).out, GuardCsv);
}

// ordered_json keeps the keys in the order the output wrote them, so the key vector checks that
// order. With no --lower or --upper given, the request reports 0 and 1000000. Row 3 is the fourth
// row of GuardCsv, and channel 1 is 2004 with its two hits.
TEST(StudyJson, RequestAndRowsWithNullsForEmptyFields)
{
    const Result r = RunCli(With(GuardArgs, {"--format", "json"}));
    ASSERT_EQ(r.status, 0);
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(r.out);
    std::vector<std::string> keys;
    for (const auto& item : json.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"order", "lower", "upper", "guard", "max_order", "odd_only",
                                              "three_signal", "carriers", "protected", "channels", "rows"}));
    EXPECT_EQ(json["order"], 2);
    EXPECT_EQ(json["lower"], 0);
    EXPECT_EQ(json["upper"], 1000000);
    EXPECT_EQ(json["guard"], 5);
    EXPECT_EQ(json["carriers"], nlohmann::ordered_json({1000, 1500}));
    EXPECT_EQ(json["protected"], nlohmann::ordered_json({1995, 2004, 2500, 2506}));
    ASSERT_EQ(json["rows"].size(), 5u);
    EXPECT_EQ(json["rows"][0].dump(), R"({"a":1000,"b":null,"label":"2a","kHz":2000,"protected":1995,"offset":5,)"
                                      R"("c":null,"order":2,"a_name":null,"b_name":null,"c_name":null,)"
                                      R"("protected_name":null})");
    EXPECT_EQ(json["rows"][3].dump(),
              R"({"a":1500,"b":1000,"label":"2a - 1b","kHz":2000,"protected":2004,"offset":-4,)"
              R"("c":null,"order":3,"a_name":null,"b_name":null,"c_name":null,"protected_name":null})");
    EXPECT_EQ(json["channels"][1].dump(), R"({"kHz":2004,"name":null,"hits":2,"checked":"all"})");
    EXPECT_TRUE(json["max_order"].is_null());

    // Without --protect, the protected list, the channels and each row's protected and offset
    // fields are null rather than empty.
    const nlohmann::json open = nlohmann::json::parse(RunCli({"--format=json", "1", "2", "3"}).out);
    EXPECT_TRUE(open.at("protected").is_null());
    EXPECT_TRUE(open.at("channels").is_null());
    EXPECT_TRUE(open.at("rows")[0].at("protected").is_null());
    EXPECT_TRUE(open.at("rows")[0].at("offset").is_null());
}

// Each expected line is looked for as a substring of the report. In the closing count, 2506 is the
// channel without hits. The three order-2 hits are the two 2a harmonics and 1a + 1b, and the two
// order-3 hits are the 2a - 1b rows.
TEST(StudyReport, GroupsHitsByChannelAndCountsThem)
{
    const Result r = RunCli(GuardArgs);
    ASSERT_EQ(r.status, 0);
    const std::string& text = r.out;
    for (const char* line :
         {"Carriers:    2 carriers, kHz: 1000, 1500\n", "Guard band:  5 kHz either side\n",
          "Protected:   4 channels, kHz: 1995, 2004, 2500, 2506\n", "Channels without hits: 2506\n",
          "Protected 2004 kHz: 2 hits, ranked by order\n", "       2   2000 kHz      -4  2a             a 1000\n",
          "       3   2000 kHz      -4  2a - 1b        a 1500, b 1000\n",
          "\n5 hits on 3 of 4 protected channels: 3 of order 2, 2 of order 3.\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin:\n" << text;

    // With nothing protected, the report lists every product. That is 3 harmonics plus 3 pairs
    // times 8 sums and differences, 27 in all.
    const Result open = RunCli({"--order", "2", "1000", "1200", "1500"});
    EXPECT_NE(open.out.find("Products by frequency\n"), std::string::npos) << open.out;
    EXPECT_NE(open.out.find("\n27 products in the range: 3 harmonics, 24 of two carriers.\n"), std::string::npos)
        << open.out;
}

struct SvgCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> texts; // each the text of some <text>
};
PRINTS_CASE_NAME(SvgCase)

class StudySvg : public testing::TestWithParam<SvgCase> {};

// The output must parse as XML whose root is the svg element in the SVG namespace, written as
// namespace and local name separated by a blank. Each expected string must equal the text of some
// text element exactly, not just occur within one.
TEST_P(StudySvg, WellFormedBandPlot)
{
    const Result r = RunCli(With(GetParam().args, {"--format", "svg"}));
    ASSERT_EQ(r.status, 0);
    const XmlTexts xml = ReadXmlTexts(r.out);
    ASSERT_TRUE(xml.wellFormed) << xml.error;
    EXPECT_EQ(xml.root, "http://www.w3.org/2000/svg svg");
    for (const std::string& text : GetParam().texts)
        EXPECT_NE(std::find(xml.texts.begin(), xml.texts.end(), text), xml.texts.end()) << text;
}

// 530-1700/10 gives (1700 - 530) / 10 + 1 = 118 carriers. A range of 100 to 110 kHz holds no
// product of these carriers, so the plot shows its empty-range text.
INSTANTIATE_TEST_SUITE_P(
    Plots, StudySvg,
    testing::Values(SvgCase{"FourCarriersStemsAndHitLabels",
                            {"--order", "3", "--lower", "530", "--upper", "1700", "--protect", "600,1010-1030/10",
                             "--guard", "5", "--carriers", "890,1140,1270,1480"},
                            {"Site study: 4 carriers, order 3", "890", "1480", "Order"}},
                    SvgCase{
                        "WholeBandCountedPerSlice",
                        {"--order", "7", "--carriers", "530-1700/10", "--protect", "530-1700/10"},
                        {"Site study: 118 carriers, order 7", "Products per 10 kHz", "Order 2-3 (lowest in slice)"}},
                    // The lower limit lies above the carriers and the channel: the products set the axis.
                    SvgCase{"LowerLimitAboveCarriersAndChannels",
                            {"--lower", "5000", "--protect", "600", "1000", "1500", "1700"},
                            {"5000", "9500"}},
                    SvgCase{"NothingInRange",
                            {"--lower", "100", "--upper", "110", "1000", "1200", "1500"},
                            {"No products in this range"}}),
    CaseName);

// With two carriers and nothing protected, the list options change nothing:
// the window's outputs, byte for byte.
TEST(StudyMode, TwoCarriersFromTheListAreTheWindowsCalculation)
{
    // The plain run gives two positional carriers. The listed run gives the same two through
    // --carriers together with a guard band, which has nothing to act on while no channel is
    // protected. Only the plain run's status is checked; the listed output must match it in each
    // of the four formats.
    for (const char* format : {"report", "csv", "json", "svg"}) {
        const Result plain = RunCli({"--order", "4", "--format", format, "1000", "1500"});
        const Result listed = RunCli({"--order", "4", "--format", format, "--guard", "10", "--carriers", "1000,1500"});
        EXPECT_EQ(plain.status, 0);
        EXPECT_EQ(listed.out, plain.out) << format;
    }
}

// Bad input: one line naming the argument and what is allowed, the hint,
// status 2, and nothing written.
struct ErrorCase {
    // The message is the part after the "tavrix-cli: " prefix and before the help hint, both of
    // which the test adds.
    const char* name;
    std::vector<std::string> args;
    std::string message;
};
PRINTS_CASE_NAME(ErrorCase)

class StudyRejects : public testing::TestWithParam<ErrorCase> {};

// --output and the CSV format come before the case's arguments, so each error arises with an
// output file requested. The file must not exist afterwards, not even empty, and standard output
// stays empty.
TEST_P(StudyRejects, OneLineStatusTwoNothingWritten)
{
    const TempDir dir("tavrix-study");
    const std::string output = dir / "out.csv";
    const Result r = RunCli(With({"--output", output, "--format", "csv"}, GetParam().args));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "tavrix-cli: " + GetParam().message + "\nTry 'tavrix-cli --help'.\n");
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(output));
}

// These are the allowed-input suffixes shared by many messages. Carriers run from 1 to 30000 kHz,
// and protected channels from 0 to 999999 kHz.
const std::string CarrierList = "; allowed: comma-separated KHZ, KHZ=NAME or FROM-TO/STEP, kHz 1 to 30000";
const std::string ProtectList = "; allowed: comma-separated KHZ, KHZ=NAME or FROM-TO/STEP, kHz 0 to 999999";
const std::string CarrierCount = "; allowed: 2 to 1000 carriers (F1 F2 ... and --carriers)";
const std::string FileAllowed =
    "; allowed: a readable file of KHZ, KHZ=NAME or FROM-TO/STEP items, '#' starts a comment";

// When one end of a range is out of bounds, as 31000 is in 29000-31000/1000, the message quotes
// the whole item. 900-1100/100 expands to 900, 1000 and 1100, and its 1000 repeats F1. 1-1001/1
// expands to 1001 carriers, one more than allowed. -1 after --guard is read as the guard's value
// and rejected by range. /dev/zero never ends, so it is refused once it passes 16 MiB.
INSTANTIATE_TEST_SUITE_P(
    BadInput, StudyRejects,
    testing::Values(
        ErrorCase{"ItemNotANumber",
                  {"--carriers", "1000,12x"},
                  "--carriers: '12x' is not a number or FROM-TO/STEP" + CarrierList},
        ErrorCase{"RangeWithoutStep",
                  {"--carriers", "530-1700"},
                  "--carriers: '530-1700' is not a number or FROM-TO/STEP" + CarrierList},
        ErrorCase{"EmptyItem",
                  {"--protect", "600,,700", "1000", "1500"},
                  "--protect: empty item in '600,,700'" + ProtectList},
        ErrorCase{"FromAboveTo",
                  {"--carriers", "1700-530/10"},
                  "--carriers: '1700-530/10' runs downwards (FROM > TO)" + CarrierList},
        ErrorCase{"StepZero",
                  {"--protect", "530-1700/0", "1000", "1500"},
                  "--protect: '530-1700/0' has a step below 1" + ProtectList},
        ErrorCase{
            "CarrierOutOfRange", {"1000", "--carriers", "30001"}, "--carriers: '30001' is out of range" + CarrierList},
        ErrorCase{"RangeEndOutOfRange",
                  {"1000", "--carriers", "29000-31000/1000"},
                  "--carriers: '29000-31000/1000' is out of range" + CarrierList},
        ErrorCase{"ProtectedOutOfRange",
                  {"--protect", "1000000", "1000", "1500"},
                  "--protect: '1000000' is out of range" + ProtectList},
        ErrorCase{
            "ThirdPositionalOutOfRange", {"1000", "1500", "0"}, "F3: '0' is out of range; allowed: 1 to 30000 (kHz)"},
        ErrorCase{"RepeatedPositionalCarrier",
                  {"1000", "1500", "1000"},
                  "F3: '1000' equals F1; allowed: a carrier frequency different from F1"},
        ErrorCase{"ListRepeatsAPositionalCarrier",
                  {"1000", "--carriers", "900-1100/100"},
                  "--carriers: 1000 kHz in '900-1100/100' equals F1; allowed: every carrier once"},
        ErrorCase{"ListRepeatsItself",
                  {"--carriers", "1000,1500", "--carriers", "1400-1600/100"},
                  "--carriers: 1500 kHz in '1400-1600/100' is given twice; allowed: every carrier once"},
        ErrorCase{"MoreThanAThousandCarriers",
                  {"--carriers", "1-1001/1"},
                  "--carriers: more than 1000 carriers" + CarrierCount},
        ErrorCase{
            "OneCarrier", {"--carriers", "1000", "--protect", "2000"}, "--carriers: 1 carrier given" + CarrierCount},
        ErrorCase{"GuardAboveRange",
                  {"--guard", "1001", "1000", "1500", "1700"},
                  "--guard: '1001' is out of range; allowed: 0 to 1000 (kHz)"},
        ErrorCase{"GuardNegative",
                  {"--guard", "-1", "1000", "1500", "1700"},
                  "--guard: '-1' is out of range; allowed: 0 to 1000 (kHz)"},
        ErrorCase{"UnreadableProtectFile",
                  {"--protect-file", "/nonexistent/protected.txt", "1000", "1500"},
                  "--protect-file: '/nonexistent/protected.txt': No such file or directory" + FileAllowed},
        ErrorCase{"EndlessProtectFile",
                  {"--protect-file", "/dev/zero", "1000", "1500"},
                  "--protect-file: '/dev/zero': larger than 16 MiB" + FileAllowed}),
    CaseName);

TEST(StudyRejectsFile, BadItemNamesFileAndLine)
{
    const TempDir dir("tavrix-study");
    const std::string path = dir / "protected.txt";
    WriteFile(path, "# channels\n600, 700\n800 9OO\n");
    const Result r = RunCli({"--protect-file", path, "1000", "1500", "1700"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "tavrix-cli: --protect-file: '" + path + "' line 3: '9OO' is not a number or FROM-TO/STEP" +
                         ProtectList + "\nTry 'tavrix-cli --help'.\n");
    EXPECT_EQ(r.out, "");
}

} // namespace
