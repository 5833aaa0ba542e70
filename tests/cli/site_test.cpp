// tavrix-cli answering a site's question: products of three carriers, the
// order of every product, named stations and site files, honest verdicts on
// channels the range leaves out, and studies too large to hold as text.

#include "named_cases.h"
#include "run_cli.h"
#include "test_files.h"
#include "xml_texts.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Twelve columns, ended by CR LF like every row. In a two-carrier study without protected
// channels, Protected, Offset, C and the four name columns stay empty.
const std::string Header = "A,B,Product,Frequency,Protected,Offset,C,Order,A Name,B Name,C Name,Protected Name\r\n";

// Returns part when the text contains it, else an empty string, so comparing the result with part
// fails on a missing line and prints that line.
std::string Without(const std::string& text, const std::string& part)
{
    return text.find(part) == std::string::npos ? "" : part;
}

// Four stations; every protected channel is a product of three of them, worked
// by hand: 680 + 810 - 560 = 930, 1010 + 680 - 560 = 1130, 1010 - 810 + 560 =
// 760, 1010 - 680 + 560 = 890, 1010 + 810 - 560 = 1260.
const std::vector<std::string> FourStations{"--order",          "3",         "--three-signal",       "--carriers",
                                            "560,680,810,1010", "--protect", "930,1130,760,890,1260"};

// Each protected channel sits exactly on a product, so Offset is 0 and Protected equals Frequency.
// Here A is the larger carrier of the pair and C the third: 930 is 810 + 680 - 560. Rows run in
// rising frequency, 760 to 1260, and the name columns are empty because no carrier is named.
TEST(ThreeSignal, FourStationSiteEveryChannelHit)
{
    std::vector<std::string> args = FourStations;
    args.insert(args.end(), {"--format", "csv"});
    const Result r = RunCli(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, Header + "1010,810,1a - 1b + 1c,760,760,0,560,3,,,,\r\n"
                              "1010,680,1a - 1b + 1c,890,890,0,560,3,,,,\r\n"
                              "810,680,1a + 1b - 1c,930,930,0,560,3,,,,\r\n"
                              "1010,680,1a + 1b - 1c,1130,1130,0,560,3,,,,\r\n"
                              "1010,810,1a + 1b - 1c,1260,1260,0,560,3,,,,\r\n");

    // Without --format the report is printed. A hit line gives the order, frequency, offset,
    // product and the three carriers.
    const Result report = RunCli(FourStations);
    EXPECT_NE(report.out.find("Channels without hits: none\n"), std::string::npos) << report.out;
    EXPECT_NE(report.out.find("       3    930 kHz       0  1a + 1b - 1c   a 810, b 680, c 560\n"), std::string::npos)
        << report.out;
    EXPECT_NE(report.out.find("5 hits on 5 of 5 protected channels: 5 of order 3.\n"), std::string::npos);
}

// 1000 and 1500 kHz at order 3, worked by hand: harmonics 2000, 3000 (of
// 1000) and 3000, 4500 (of 1500); 1a +/- 1b at 2500 and 500; 1a +/- 2b at
// 3500 and 500; 2a +/- 1b at 4000 and 2000.
TEST(ProductOrder, MaxOrderAndOddOnlyOnAKnownPair)
{
    // Harmonics and products appear together in rising frequency. The order is n for a harmonic na
    // and m + n for a product ma ± nb: 1a - 2b is 1500 - 2000, shown as 500 with order 3. At 500,
    // 1a - 1b comes before 1a - 2b; at 3000, the 3a of 1000 comes before the 2a of 1500. A
    // harmonic row names its own carrier in A and leaves B empty.
    const Result limited = RunCli({"--max-order", "3", "--format", "csv", "1000", "1500"});
    EXPECT_EQ(limited.out, Header + "1500,1000,1a - 1b,500,,,,2,,,,\r\n"
                                    "1500,1000,1a - 2b,500,,,,3,,,,\r\n"
                                    "1000,,2a,2000,,,,2,,,,\r\n"
                                    "1500,1000,2a - 1b,2000,,,,3,,,,\r\n"
                                    "1500,1000,1a + 1b,2500,,,,2,,,,\r\n"
                                    "1000,,3a,3000,,,,3,,,,\r\n"
                                    "1500,,2a,3000,,,,2,,,,\r\n"
                                    "1500,1000,1a + 2b,3500,,,,3,,,,\r\n"
                                    "1500,1000,2a + 1b,4000,,,,3,,,,\r\n"
                                    "1500,,3a,4500,,,,3,,,,\r\n");
    // --odd-only keeps just the six rows of order 3; the order-2 harmonics and 1a ± 1b are gone.
    const Result odd = RunCli({"--max-order", "3", "--odd-only", "--format", "csv", "1000", "1500"});
    EXPECT_EQ(odd.out, Header + "1500,1000,1a - 2b,500,,,,3,,,,\r\n"
                                "1500,1000,2a - 1b,2000,,,,3,,,,\r\n"
                                "1000,,3a,3000,,,,3,,,,\r\n"
                                "1500,1000,1a + 2b,3500,,,,3,,,,\r\n"
                                "1500,1000,2a + 1b,4000,,,,3,,,,\r\n"
                                "1500,,3a,4500,,,,3,,,,\r\n");
}

// 455 kHz lies below the range though 1500 - 1000 = 500 is within its guard
// band; 1700 is at the range's edge, its band half outside; 1100 inside, clean.
TEST(ChannelVerdicts, OutsideAtTheEdgeAndInsideTheRange)
{
    // A 50 kHz guard band around each channel, with range 530 to 1700 at order 2, whose values are
    // 500, 2500, 2000 and 3000. 455 lies below 530, so it is not checked. The band of 1700, 1650
    // to 1750, crosses the upper limit, so it is checked in part. The band of 1100, 1050 to 1150,
    // lies inside and holds no value.
    const std::vector<std::string> args{"--order", "2",         "--guard",       "50",   "--lower", "530", "--upper",
                                        "1700",    "--protect", "455,1100,1700", "1000", "1500"};
    std::vector<std::string> json = args;
    json.insert(json.end(), {"--format", "json"});
    const nlohmann::json study = nlohmann::json::parse(RunCli(json).out);
    // dump writes object keys in sorted order, so each channel reads checked, hits, kHz, name; an
    // unnamed channel has the name null.
    EXPECT_EQ(study["channels"].dump(), R"([{"checked":"none","hits":0,"kHz":455,"name":null},)"
                                        R"({"checked":"all","hits":0,"kHz":1100,"name":null},)"
                                        R"({"checked":"part","hits":0,"kHz":1700,"name":null}])");
    // The report of the same arguments gives the three verdicts in words; the partly checked
    // channel shows only its inside part, 1650 to 1700.
    const std::string report = RunCli(args).out;
    for (const char* line : {"Channels without hits: 1100\n",
                             "Channels partly checked (the part inside the range): 1700 (1650 to 1700 kHz)\n",
                             "Channels outside the range, not checked: 455\n"})
        EXPECT_EQ(Without(report, line), line) << report;
}

TEST(SiteFile, NamedSiteThroughSiteAndBack)
{
    const TempDir dir("tavrix-site");
    const std::string site = dir / "city.tavrix";
    const std::vector<std::string> named{"--order",
                                         "3",
                                         "--three-signal",
                                         "--guard",
                                         "5",
                                         "--lower",
                                         "530",
                                         "--carriers",
                                         "560=KAAA,680=KBBB,810,1010=WINS",
                                         "--protect",
                                         "930=CH-930,1130"};
    std::vector<std::string> save = named;
    // --format site saves the request itself as a JSON site file at the --output path.
    save.insert(save.end(), {"--format", "site", "--output", site});
    ASSERT_EQ(RunCli(save).status, 0);
    // Carriers and channels keep their given order, and unnamed ones, 810 and 1130, get null.
    // Options never given, max_order and upper, are written as null, and odd_only as false.
    EXPECT_EQ(ReadFile(site), "{\n"
                              "    \"carriers\": [\n"
                              "        {\"kHz\": 560, \"name\": \"KAAA\"},\n"
                              "        {\"kHz\": 680, \"name\": \"KBBB\"},\n"
                              "        {\"kHz\": 810, \"name\": null},\n"
                              "        {\"kHz\": 1010, \"name\": \"WINS\"}\n"
                              "    ],\n"
                              "    \"protected\": [\n"
                              "        {\"kHz\": 930, \"name\": \"CH-930\"},\n"
                              "        {\"kHz\": 1130, \"name\": null}\n"
                              "    ],\n"
                              "    \"guard\": 5,\n"
                              "    \"order\": 3,\n"
                              "    \"max_order\": null,\n"
                              "    \"odd_only\": false,\n"
                              "    \"three_signal\": true,\n"
                              "    \"lower\": 530,\n"
                              "    \"upper\": null\n"
                              "}\n");
    // Reading the file with --site and saving it again gives the same bytes.
    EXPECT_EQ(RunCli({"--site", site, "--format", "site"}).out, ReadFile(site));

    std::vector<std::string> csv = named;
    csv.insert(csv.end(), {"--format", "csv"});
    const Result reopened = RunCli({"--site", site, "--format", "csv"});
    // A study reopened from the file must match the one from the original arguments.
    EXPECT_EQ(reopened.out, RunCli(csv).out);
    // Names land in their columns: A 810 has none, B 680 is KBBB, C 560 is KAAA, and the protected
    // 930 is CH-930.
    EXPECT_NE(reopened.out.find("810,680,1a + 1b - 1c,930,930,0,560,3,,KBBB,KAAA,CH-930\r\n"), std::string::npos)
        << reopened.out;

    // The command line adds a channel and overrides the guard band.
    const nlohmann::json more =
        nlohmann::json::parse(RunCli({"--site", site, "--protect", "760", "--guard", "0", "--format", "json"}).out);
    // The site's 930 and 1130 plus 760 from the command line, in rising order; a guard of 0
    // replaces the site's 5.
    EXPECT_EQ(more["protected"].dump(), "[760,930,1130]");
    EXPECT_EQ(more["guard"], 0);
}

struct BadCase {
    const char* name;
    std::string file; // written to the site or protect file; empty: none
    std::vector<std::string> args;
    std::string message; // after "tavrix-cli: ", {} the file's path
};
PRINTS_CASE_NAME(BadCase)

class SiteRejects : public testing::TestWithParam<BadCase> {};

// The file is written before each run, empty text included. "{}" in the arguments becomes its
// path, as does the first "{}" in the message. The run must give status 2, the message with the
// usage hint, and no output file.
TEST_P(SiteRejects, OneLineStatusTwoNothingWritten)
{
    const TempDir dir("tavrix-site");
    const std::string file = dir / "input";
    const std::string output = dir / "out.csv";
    WriteFile(file, GetParam().file);
    std::vector<std::string> args{"--output", output};
    for (const std::string& arg : GetParam().args)
        args.push_back(arg == "{}" ? file : arg);
    const Result r = RunCli(args);
    std::string message = GetParam().message;
    const std::size_t at = message.find("{}");
    if (at != std::string::npos)
        message.replace(at, 2, file);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "tavrix-cli: " + message + "\nTry 'tavrix-cli --help'.\n");
    EXPECT_FALSE(fs::exists(output));
}

// Tail of every --site rejection, after the specific problem.
const std::string SiteAllowed = "; allowed: a readable site file (JSON, .tavrix) with at least 2 carriers";

// Worked cases: a file of only comments and blank lines yields no channel. One carrier is too few.
// The misspelled key "gaurd" is named as unknown. A guard given as a string has the wrong type.
// carriers[1] counts from 0, so 40000 is the second carrier. A FROM-TO/STEP range cannot take a
// name, and a space in a name is refused. One channel given two names is refused. --max-order
// allows 2 to 21, against 2 to 7 for --order.
INSTANTIATE_TEST_SUITE_P(
    BadInput, SiteRejects,
    testing::Values(
        BadCase{"EmptyProtectFile",
                "# nothing yet\n\n",
                {"--protect-file", "{}", "1000", "1500"},
                "--protect-file: '{}': no protected channel in the file; allowed: a readable file of KHZ, KHZ=NAME "
                "or FROM-TO/STEP items, '#' starts a comment"},
        BadCase{"SiteWithOneCarrier",
                R"({"carriers": [{"kHz": 1010, "name": "WINS"}]})",
                {"--site", "{}"},
                "--site: '{}': carriers: 1 carrier; a site needs at least 2" + SiteAllowed},
        BadCase{"SiteUnknownKey",
                R"({"carriers": [560, 680], "gaurd": 10})",
                {"--site", "{}"},
                "--site: '{}': gaurd: unknown key; allowed: carriers, protected, guard, order, max_order, odd_only, "
                "three_signal, lower, upper" +
                    SiteAllowed},
        BadCase{"SiteWrongType",
                R"({"carriers": [560, 680], "guard": "10"})",
                {"--site", "{}"},
                "--site: '{}': guard: is string, not a whole number (0 to 1000)" + SiteAllowed},
        BadCase{"SiteCarrierOutOfRange",
                R"({"carriers": [560, {"kHz": 40000}]})",
                {"--site", "{}"},
                "--site: '{}': carriers[1].kHz: 40000 is out of range (1 to 30000)" + SiteAllowed},
        BadCase{"NamedRange",
                "",
                {"--carriers", "530-1700/10=BAND"},
                "--carriers: '530-1700/10=BAND' names a range; only a single value can carry a name; allowed: "
                "comma-separated KHZ, KHZ=NAME or FROM-TO/STEP, kHz 1 to 30000"},
        BadCase{"BadName",
                "",
                {"--carriers", "560,680=K AB"},
                "--carriers: '680=K AB' has a name that is not 1 to 40 letters, digits and . _ - / + ( ); allowed: "
                "comma-separated KHZ, KHZ=NAME or FROM-TO/STEP, kHz 1 to 30000"},
        BadCase{"OneChannelTwoNames",
                "",
                {"--protect", "930=A,930=B", "560", "680"},
                "--protect: 930 kHz is named 'A' and 'B'; allowed: one name for each protected channel"},
        BadCase{"MaxOrderAboveRange",
                "",
                {"--max-order", "22", "560", "680"},
                "--max-order: '22' is out of range; allowed: 2 to 21"}),
    CaseName);

TEST(StudySvgPlot, LegendNotesAndBoundedSize)
{
    // Nothing protected lies in the plotted band of 530 to 1700 kHz but 600.
    const Result r = RunCli(
        {"--lower", "530", "--upper", "1700", "--protect", "100,620,5000", "--format", "svg", "1000", "1500", "1600"});
    const XmlTexts xml = ReadXmlTexts(r.out);
    ASSERT_TRUE(xml.wellFormed) << xml.error;
    // True only when some text element equals the given text as a whole.
    const auto has = [&](const std::string& text) {
        return std::find(xml.texts.begin(), xml.texts.end(), text) != xml.texts.end();
    };
    EXPECT_FALSE(has("Hitting a protected channel")); // no hit, so no such mark
    EXPECT_TRUE(has("Guard band") || has("Protected channel"));
    bool noted = false;
    // The note may be part of a longer text, so it is searched for as a substring.
    for (const std::string& text : xml.texts)
        noted = noted || text.find("Protected channels outside the plotted band: 100, 5000 kHz.") != std::string::npos;
    EXPECT_TRUE(noted);

    // Every channel of the whole range: still a picture a renderer loads.
    const Result all = RunCli({"--protect", "0-999999/1", "--format", "svg", "1000", "1500"});
    EXPECT_EQ(all.status, 0);
    EXPECT_LT(all.out.size(), 4u << 20);
    std::size_t elements = 0;
    // Counts each '<' not followed by '/', so declarations and comments count with the opening
    // tags.
    for (std::size_t at = all.out.find('<'); at != std::string::npos; at = all.out.find('<', at + 1))
        elements += all.out[at + 1] != '/' ? 1 : 0;
    EXPECT_LT(elements, 20000u);
}

#if defined(__SANITIZE_ADDRESS__)
// True when built with AddressSanitizer, detected through GCC's __SANITIZE_ADDRESS__ or Clang's
// __has_feature.
constexpr bool Sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif
#else
constexpr bool Sanitized = false;
#endif

// Runs tavrix-cli under a limit of virtual memory, through the shell's ulimit.
Result UnderMemoryLimit(std::size_t kiB, const std::string& args)
{
    // ulimit -v takes KiB. && runs the program only once the limit is set, and exec makes the
    // program take the shell's place under it. args joins the line unquoted, so it may carry
    // redirections such as >/dev/null.
    return RunShell("ulimit -v " + std::to_string(kiB) + " && exec '" TAVRIX_CLI_PATH "' " + args);
}

// 1000 carriers at order 7 with nothing protected: 49 million rows, held at 16
// bytes each and written as they go, within 64 MiB plus 16 bytes a row. The
// address sanitizer reserves terabytes of address space, so only a plain
// build can run under ulimit -v.
TEST(StudyScale, ThousandCarriersJsonWithinItsMemory)
{
    if (Sanitized)
        GTEST_SKIP() << "ulimit -v cannot hold a sanitized program";
    // 499500 is the number of pairs among 1000 carriers, 1000 × 999 / 2; times 98 this gives
    // 48,951,000 rows.
    constexpr std::size_t Rows = std::size_t{499500} * 98;
    // 64 MiB is 65536 KiB, and 48,951,000 × 16 / 1024 adds 764,859 KiB (rounded down), a limit of
    // 830,395 KiB.
    const std::size_t limitKiB = (std::size_t{64} << 10) + Rows * 16 / 1024;
    // Carriers at every kHz from 1 to 1000; the JSON is thrown away.
    const Result r = UnderMemoryLimit(limitKiB, "--order 7 --carriers 1-1000/1 --format json >/dev/null");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

TEST(StudyScale, OutOfMemoryIsOneLineAndNothingWritten)
{
    if (Sanitized)
        GTEST_SKIP() << "ulimit -v cannot hold a sanitized program";
    const TempDir dir("tavrix-site");
    const std::string output = dir / "out.json";
    // 64 << 10 KiB is 64 MiB with no allowance per row, too little for this study, so the run must
    // stop with status 1, print one line and create no output file.
    const Result r =
        UnderMemoryLimit(64 << 10, "--order 7 --carriers 1-1000/1 --format json --output '" + output + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tavrix-cli: out of memory\n");
    EXPECT_FALSE(fs::exists(output));
}

} // namespace
