// tavrix-cli run as a process: what a script sees on standard output,
// standard error, in the exit status and in the files it names.

#include "named_cases.h"
#include "report/csv_writer.h"
#include "report/report_lines.h"
#include "run_cli.h"
#include "test_files.h"
#include "xml_texts.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// The order-two CSV for carriers 1000 and 1500 kHz: a header, the four harmonics, then the eight
// products, each line ended by CR LF. The larger carrier is a, so 1a is 1500 and 1b is 1000. A
// difference is written as a positive value: 1a - 2b is 1500 - 2000 and appears as 500. The bytes
// add up to 23 for the header, 36 for the harmonics and 110 for the products, 169 in all.
const std::string OrderTwoCsv = "Description,Frequency\r\n"
                                "1a,1500\r\n2a,3000\r\n1b,1000\r\n2b,2000\r\n"
                                "1a + 1b,2500\r\n1a - 1b,500\r\n2a + 1b,4000\r\n2a - 1b,2000\r\n"
                                "1a + 2b,3500\r\n1a - 2b,500\r\n2a + 2b,5000\r\n2a - 2b,1000\r\n";

// Second line of standard error after every rejected command, following the one-line message.
const std::string UsageHint = "Try 'tavrix-cli --help'.\n";

// Builds in this process the report the program should print. The core computes the product tables
// for the two carriers up to order, and each report line's text is followed by one newline, so the
// result ends in a newline and holds no CR.
std::string CoreReport(int f1, int f2, int order, const LimitRange& range)
{
    ProductTables t;
    ComputeProducts(t, f1, f2, order);
    std::string text;
    for (const ReportLine& line : BuildReportLines({t, order, range}))
        text += line.text + "\n";
    return text;
}

// The same request as CoreReport, rendered by the core's CSV writer, so the program's CSV output
// can be compared byte for byte.
std::string CoreCsv(int f1, int f2, int order, const LimitRange& range)
{
    ProductTables t;
    ComputeProducts(t, f1, f2, order);
    return CsvText({t, order, range});
}

// Parses without exceptions: text that is not JSON yields a discarded value, which fails the check
// and prints the text, and that value is still returned. The top level must also be an object.
nlohmann::json ParseJson(const std::string& text)
{
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    EXPECT_FALSE(doc.is_discarded()) << text;
    EXPECT_TRUE(doc.is_object());
    return doc;
}

// "label,kHz" lines, as in the CSV file, from a list of {"label", "kHz"}.
std::vector<std::string> Rows(const nlohmann::json& entries)
{
    // Each entry needs both keys; kHz is read as an int and printed in plain decimal, as the CSV
    // file writes it.
    std::vector<std::string> rows;
    for (const nlohmann::json& entry : entries)
        rows.push_back(entry.at("label").get<std::string>() + "," + std::to_string(entry.at("kHz").get<int>()));
    return rows;
}

// getline cuts at LF and leaves each row's trailing CR, which is removed, so "1a,1500\r\n" becomes
// "1a,1500". The first line is the header and is skipped; text with no data line gives an empty
// list.
std::vector<std::string> CsvRows(const std::string& csv)
{
    std::vector<std::string> rows;
    std::istringstream in(csv);
    std::string line;
    std::getline(in, line); // header
    while (std::getline(in, line))
        rows.push_back(line.substr(0, line.size() - 1)); // drop the CR
    return rows;
}

} // namespace

// Options may follow the carriers. The size is checked apart from the bytes, so a length
// difference shows as a plain count.
TEST(CliOutput, OrderTwoCsvIsTheSavedFileByteForByte)
{
    const Result r = RunCli({"1000", "1500", "--order", "2", "--format", "csv"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.size(), 169u);
    EXPECT_EQ(r.out, OrderTwoCsv);
}

// Every accepted way of writing the command gives what the core gives for
// the request it means.
struct CoreCase {
    const char* name;
    // Command line after the program name; every case names the carriers 1000 and 1500, in either
    // order.
    std::vector<std::string> args;
    bool csv; // else the report
    // Order the core is given: 3 when the arguments carry no --order.
    int order;
    // Limits the core should see; {} when neither --lower nor --upper is given. --upper=none
    // alongside a lower limit means an upper of 1000000.
    LimitRange range;
};
PRINTS_CASE_NAME(CoreCase)

class CliMatchesCore : public testing::TestWithParam<CoreCase> {};

// The expected bytes always come from the core for 1000 and 1500. Writing the carriers as 1500
// 1000, or placing options before, between or after them, must not change the output.
TEST_P(CliMatchesCore, SameBytesAsTheCore)
{
    const CoreCase& c = GetParam();
    const Result r = RunCli(c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, c.csv ? CoreCsv(1000, 1500, c.order, c.range) : CoreReport(1000, 1500, c.order, c.range));
}

// Worked cases: --lower 3500 --upper 2000 becomes the range 2000 to 3500. After "--" only carriers
// follow. 01700 reads as 1700. The range 5600 to 5900 lies above every value up to order 3, whose
// highest is 3a at 4500, so the CSV is what the core writes for an empty range.
INSTANTIATE_TEST_SUITE_P(
    ArgumentForms, CliMatchesCore,
    testing::Values(
        CoreCase{"ReportOrderTwo", {"1000", "1500", "--order", "2"}, false, 2, {}},
        CoreCase{"ReportDefaultsOrderThreeNoLimits", {"1500", "1000"}, false, 3, {}},
        CoreCase{"ReportReversedLimitsExchanged",
                 {"--lower", "3500", "--upper", "2000", "1000", "1500", "--order", "2"},
                 false,
                 2,
                 {2000, 3500}},
        CoreCase{
            "ReportLowerOnly", {"--upper=none", "--lower=530", "1000", "1500", "--order=7"}, false, 7, {530, 1000000}},
        CoreCase{"CsvEqualsForm", {"--order=2", "--format=csv", "1500", "1000"}, true, 2, {}},
        CoreCase{"CsvAfterDoubleDash", {"--format", "csv", "--", "1000", "1500"}, true, 3, {}},
        CoreCase{
            "CsvUpperOnlyLeadingZeros", {"1000", "1500", "--upper", "01700", "--format", "csv"}, true, 3, {0, 1700}},
        CoreCase{"CsvEmptyRange",
                 {"1000", "1500", "--lower", "5600", "--upper", "5900", "--format", "csv"},
                 true,
                 3,
                 {5600, 5900}}),
    CaseName);

// rfind(prefix, 0) == 0 is a starts-with check. The a harmonics share one line and the b harmonics
// the next, joined by tabs, and the b line ends with a tab.
TEST(CliOutput, ReportOrderTwoStartsWithTheTitleAndKeepsTabs)
{
    const Result r = RunCli({"1500", "1000", "--order", "2"});
    EXPECT_EQ(r.out.rfind("Harmonic and Product Report\n\n\nHarmonics through the 2nd order\n\n"
                          "1a = 1500\t2a = 3000\n1b = 1000\t2b = 2000\t\n",
                          0),
              0u);
    // Unlike the CSV, the report ends its lines with a bare LF.
    EXPECT_EQ(r.out.find('\r'), std::string::npos);
}

TEST(CliOutput, JsonOrderTwoHoldsRequestRowsSortedListAndReport)
{
    // Although 1000 is given first, a is 1500 and b is 1000. With no limits given, the JSON states
    // the range 0 to 1000000.
    const Result r = RunCli({"1000", "1500", "--order", "2", "--format", "json"});
    ASSERT_EQ(r.status, 0);
    const nlohmann::json json = ParseJson(r.out);
    EXPECT_EQ(json.value("a", -1), 1500);
    EXPECT_EQ(json.value("b", -1), 1000);
    EXPECT_EQ(json.value("order", -1), 2);
    EXPECT_EQ(json.value("lower", -1), 0);
    EXPECT_EQ(json.value("upper", -1), 1000000);

    EXPECT_EQ(Rows(json.at("harmonics")), (std::vector<std::string>{"1a,1500", "2a,3000", "1b,1000", "2b,2000"}));
    // Products in rising frequency: 1a - 1b at 500 comes first, ahead of 1a - 2b, also at 500, and
    // 2a + 2b at 5000 comes last.
    const nlohmann::json& sorted = json.at("sorted");
    ASSERT_EQ(sorted.size(), 8u);
    EXPECT_EQ(sorted[0].at("label"), "1a - 1b");
    EXPECT_EQ(sorted[0].at("kHz"), 500);
    EXPECT_EQ(sorted[7].at("label"), "2a + 2b");

    const nlohmann::json& report = json.at("report");
    ASSERT_EQ(report.size(), 23u);
    EXPECT_EQ(report[0].at("text"), "Harmonic and Product Report");
    EXPECT_EQ(report[0].at("size"), 20);
    EXPECT_EQ(report[0].at("align"), "center");
    EXPECT_EQ(report[6].at("text"), "1b = 1000\t2b = 2000\t");
    EXPECT_EQ(report[6].at("size"), 16);
    EXPECT_EQ(report[6].at("align"), "left");
    EXPECT_EQ(report[11].at("size"), 12);
}

// Harmonics then products are the CSV file's rows, in its order, inside the range.
TEST(CliOutput, JsonRowsAreTheCsvRowsOfTheSameRequest)
{
    // At order 3 inside 2000 to 4500 kHz only 2a 3000, 3a 4500, 2b 2000 and 3b 3000 remain; 1a at
    // 1500 and 1b at 1000 fall below.
    const std::vector<std::string> request{"1000", "1500", "--order", "3", "--lower", "2000", "--upper", "4500"};
    std::vector<std::string> jsonArgs = request;
    // Both runs share the request and differ only in the format appended to it.
    jsonArgs.insert(jsonArgs.end(), {"--format", "json"});
    std::vector<std::string> csvArgs = request;
    csvArgs.insert(csvArgs.end(), {"--format", "csv"});

    const nlohmann::json json = ParseJson(RunCli(jsonArgs).out);
    std::vector<std::string> rows = Rows(json.at("harmonics"));
    EXPECT_EQ(rows, (std::vector<std::string>{"2a,3000", "3a,4500", "2b,2000", "3b,3000"}));
    const std::vector<std::string> products = Rows(json.at("products"));
    rows.insert(rows.end(), products.begin(), products.end());
    EXPECT_EQ(rows, CsvRows(RunCli(csvArgs).out));
    EXPECT_EQ(json.value("lower", -1), 2000);
    EXPECT_EQ(json.value("upper", -1), 4500);
}

// Each plot is well-formed XML whose title names both carriers, and labels
// are plain text elements.
struct SvgCase {
    const char* name;
    // Carriers and options; --format svg is appended by the test.
    std::vector<std::string> args;
    std::vector<std::string> texts; // must each be the text of some <text>
};
PRINTS_CASE_NAME(SvgCase)

class CliSvg : public testing::TestWithParam<SvgCase> {};

// The SVG must parse as XML and its root must be the svg element of the SVG namespace. It must
// hold exactly one title naming both carriers with the kHz unit, and each expected label must
// equal the whole text of some text element, not just part of one.
TEST_P(CliSvg, WellFormedWithTitleAndLabels)
{
    std::vector<std::string> args = GetParam().args;
    args.insert(args.end(), {"--format", "svg"});
    const Result r = RunCli(args);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");

    const XmlTexts xml = ReadXmlTexts(r.out);
    EXPECT_TRUE(xml.wellFormed) << xml.error;
    // The root is given as its namespace, a space, then its local name.
    EXPECT_EQ(xml.root, "http://www.w3.org/2000/svg svg");
    ASSERT_EQ(xml.titles.size(), 1u);
    const std::string& title = xml.titles.front();
    EXPECT_NE(title.find("1500 kHz"), std::string::npos) << title;
    EXPECT_NE(title.find("1000 kHz"), std::string::npos) << title;
    const std::vector<std::string>& texts = xml.texts;
    for (const std::string& text : GetParam().texts)
        EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
}

// NarrowRange: with both limits at 2000 and the default order 3, only the harmonic 2b (2 × 1000)
// and the product 2a - 1b (3000 - 1000) land on 2000, hence "1 product, 1 harmonic". EmptyRange:
// 5600 to 5900 holds nothing, since the highest value up to order 3 is 3a at 4500.
INSTANTIATE_TEST_SUITE_P(Plots, CliSvg,
                         testing::Values(SvgCase{"OrderTwoEveryStemLabelled",
                                                 {"1000", "1500", "--order", "2"},
                                                 {"1a", "2a", "1b", "2b", "1a + 1b", "2a + 1b", "1a + 2b", "2a + 2b",
                                                  "1a - 1b", "1a - 2b", "2a - 1b", "2a - 2b", "500", "5000"}},
                                         SvgCase{
                                             "OrderSevenNoLimits", {"1000", "1500", "--order", "7"}, {"1b", "1000"}},
                                         SvgCase{"NarrowRange",
                                                 {"1000", "1500", "--lower", "2000", "--upper", "2000"},
                                                 {"2000", "Order 3, range 2000 to 2000 kHz: 1 product, 1 harmonic"}},
                                         SvgCase{"EmptyRange",
                                                 {"1000", "1500", "--lower", "5600", "--upper", "5900"},
                                                 {"No harmonics or products in this range"}}),
                         CaseName);

// Bad input: one line naming the argument and what is allowed, the hint,
// status 2, and nothing written anywhere.
struct ErrorCase {
    const char* name;
    // Arguments placed after --output.
    std::vector<std::string> args;
    // Text between the "tavrix-cli: " prefix and the newline that precedes the hint.
    std::string message;
};
PRINTS_CASE_NAME(ErrorCase)

class CliRejects : public testing::TestWithParam<ErrorCase> {};

// --output comes first, so a run that wrote anything would create the file. After a rejection the
// file must still be absent and standard output empty.
TEST_P(CliRejects, OneLineHintStatusTwoNothingWritten)
{
    const TempDir dir("tavrix-cli");
    const std::string output = dir / "out.csv";
    std::vector<std::string> args{"--output", output};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());

    const Result r = RunCli(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "tavrix-cli: " + GetParam().message + "\n" + UsageHint);
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(output));
}

// Carriers run from 1 to 30000 kHz.
const std::string CarrierRange = "; allowed: 1 to 30000 (kHz)";
// Limits run from 1 to 999999 or take the word none; both 0 and 1000000 are refused.
const std::string LimitRangeText = "; allowed: 1 to 999999 (kHz) or none";

// Worked cases: in "--lower --upper 700", --upper is not taken as the value of --lower. A newline
// inside a carrier is shown as \x0a, so the message stays on one line. After "--", -5 is a carrier
// and is out of range rather than an option. 01000 equals 1000 by value. --bogus=1 is named
// without its value.
INSTANTIATE_TEST_SUITE_P(
    BadInput, CliRejects,
    testing::Values(
        ErrorCase{
            "UnknownOption",
            {"--bogus=1", "1000", "1500"},
            "'--bogus': unknown option; allowed: --order, --max-order, --odd-only, --three-signal, --lower, --upper, "
            "--carriers, --protect, --protect-file, --guard, --site, --format, --output, --help, --version"},
        ErrorCase{"MissingValueAtEnd", {"1000", "1500", "--order"}, "--order: missing value; allowed: 2 to 7"},
        ErrorCase{"MissingValueBeforeOption",
                  {"--lower", "--upper", "700", "1000", "1500"},
                  "--lower: missing value" + LimitRangeText},
        ErrorCase{"EmptyValue",
                  {"--format=", "1000", "1500"},
                  "--format: missing value; allowed: report, csv, json, svg, site"},
        ErrorCase{"MissingCarrier", {"1000"}, "F2: missing carrier frequency" + CarrierRange},
        ErrorCase{"NoArguments", {}, "F1: missing carrier frequency" + CarrierRange},
        ErrorCase{"NotANumber", {"12a", "1500"}, "F1: '12a' is not a whole number" + CarrierRange},
        ErrorCase{
            "ControlCharacterEscaped", {"1000", "15\n00"}, "F2: '15\\x0a00' is not a whole number" + CarrierRange},
        ErrorCase{"OrderEight", {"--order", "8", "1000", "1500"}, "--order: '8' is out of range; allowed: 2 to 7"},
        ErrorCase{"OrderOne", {"--order=1", "1000", "1500"}, "--order: '1' is out of range; allowed: 2 to 7"},
        ErrorCase{"CarrierZero", {"0", "1500"}, "F1: '0' is out of range" + CarrierRange},
        ErrorCase{"CarrierAboveRange", {"1000", "30001"}, "F2: '30001' is out of range" + CarrierRange},
        ErrorCase{"NegativeCarrierAfterDoubleDash", {"--", "-5", "1500"}, "F1: '-5' is out of range" + CarrierRange},
        ErrorCase{"LowerMillion",
                  {"--lower", "1000000", "1000", "1500"},
                  "--lower: '1000000' is out of range" + LimitRangeText},
        ErrorCase{"UpperZero", {"--upper=0", "1000", "1500"}, "--upper: '0' is out of range" + LimitRangeText},
        ErrorCase{"UnknownFormat",
                  {"--format", "xml", "1000", "1500"},
                  "--format: 'xml' is not a known format; allowed: report, csv, json, svg, site"},
        ErrorCase{
            "EqualCarriers", {"1000", "1000"}, "F2: '1000' equals F1; allowed: a carrier frequency different from F1"},
        ErrorCase{"EqualCarriersWrittenDifferently",
                  {"1000", "01000"},
                  "F2: '01000' equals F1; allowed: a carrier frequency different from F1"},
        ErrorCase{"HelpWithValue", {"--help=yes"}, "--help: unexpected value 'yes'; allowed: --help without a value"}),
    CaseName);

TEST(CliInfo, HelpAndVersionOnStandardOutput)
{
    // --help wins over what comes before and after it, including the unknown --bogus, so the run
    // exits 0 with nothing on standard error.
    const Result help = RunCli({"--order", "2", "--help", "--bogus"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind("Usage: tavrix-cli [--order N]", 0), 0u);
    EXPECT_NE(help.out.find("Examples:\n  tavrix-cli "), std::string::npos);
    for (const char* option : {"--carriers LIST", "--protect LIST", "--protect-file FILE", "--guard KHZ",
                               "--max-order K", "--odd-only", "--three-signal", "--site FILE", " --carriers 560=KAAA,"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;

    // --version succeeds with a single carrier, which the MissingCarrier case shows is otherwise
    // rejected.
    const Result version = RunCli({"1000", "--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.err, "");
    // TAVRIX_VERSION is a macro supplied by the build; the version is one line.
    EXPECT_EQ(version.out, std::string("tavrix-cli ") + TAVRIX_VERSION + "\n");
}

TEST(CliFiles, OutputWritesTheFileAndReplacesAnOldOne)
{
    const TempDir dir("tavrix-cli");
    const std::string path = dir / "products.csv";
    // Old contents are written first, so a run that appended rather than replaced would show.
    std::ofstream(path) << "old contents";

    // The --output=PATH form with carriers split around an option; standard output and standard
    // error must stay empty, and the file must hold the same bytes as the CSV.
    const Result r = RunCli({"1000", "--format=csv", "--output=" + path, "1500", "--order", "2"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadFile(path), OrderTwoCsv);
}

// A file that cannot be written: the reason in one line, status 1, nothing
// on standard output and an existing file as it was.
TEST(CliFiles, UnwritableTargetsFailWithStatusOne)
{
    // Two targets: a path in a directory that does not exist, and a read-only file. Each run must
    // end with status 1, not the 2 of bad input, and print one error line that begins with the
    // path.
    const TempDir dir("tavrix-cli");
    const std::string readOnly = dir / "kept.csv";
    std::ofstream(readOnly) << "keep me";
    // owner_read alone clears every write bit of the file.
    fs::permissions(readOnly, fs::perms::owner_read);

    for (const std::string& path : {(dir / "missing/out.csv").string(), readOnly}) {
        const Result r = RunCli({"1000", "1500", "--output", path});
        EXPECT_EQ(r.status, 1) << path;
        EXPECT_EQ(r.out, "") << path;
        EXPECT_EQ(r.err.rfind("tavrix-cli: " + path + ": ", 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    // A failed run must not create the directory or touch the file's text or mode.
    EXPECT_FALSE(fs::exists(dir / "missing"));
    EXPECT_EQ(ReadFile(readOnly), "keep me");
    EXPECT_EQ(fs::status(readOnly).permissions(), fs::perms::owner_read);
}

// A file-size limit on a redirected standard output (ulimit -f) is a failed
// write reported like a full disk, not a run ended by SIGXFSZ.
TEST(CliFiles, FileSizeLimitOnStandardOutputIsAFailedWrite)
{
    const TempDir dir("tavrix-cli-fsize");
    // std::system runs this line through the shell. ulimit -f 1 caps the size of files written to
    // one block, and exec makes the program itself run under that cap and those redirections. An
    // order-7 CSV is larger than the cap. The paths are single-quoted so that spaces survive.
    const std::string command = "ulimit -f 1; exec '" + std::string(TAVRIX_CLI_PATH) +
                                "' --order 7 --format csv 1000 1500 >'" + (dir / "out.csv").string() + "' 2>'" +
                                (dir / "err").string() + "'";
    const int status = std::system(command.c_str());
    // A run ended by a signal has no exit status for WEXITSTATUS to read.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal";
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // "File too large" is the system text for EFBIG, the error a write returns past the limit when
    // SIGXFSZ does not end the process.
    EXPECT_EQ(ReadFile(dir / "err"), "tavrix-cli: standard output: File too large\n");
}

TEST(CliFiles, FullStandardOutputIsAFailedWrite)
{
    // /dev/full opens, but every write to it fails with ENOSPC, whose system text ends the error
    // line; standard output is not read back.
    const Result r = RunCli({"1000", "1500", "--order", "7"}, "/dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tavrix-cli: standard output: No space left on device\n");
}
