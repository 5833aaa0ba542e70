// The windows' places and selections carried from one run to the next in the
// settings file: what a show restores, what a close stores, and what the user
// sees when the file cannot be written.

#include "named_cases.h"
#include "window_fixture.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

// Everything here is this file's own, so names never meet those of other
// test files in the same program.
namespace {

const std::vector<std::string> MainNames = {"Main Left",      "Main Top",    "F1 Index",   "F2 Index",
                                            "Harmonic Order", "Lower Limit", "Upper Limit"};
const std::vector<std::string> ReportNames = {"Data Left", "Data Top", "Data Width", "Data Height"};

// The values as a user's earlier run would have left them: the main window
// at 100,200 with 1000 and 1500 kHz, order 7 and the window 630 to 940 kHz;
// the report at 20,30, 640 x 480.
const std::vector<std::pair<std::string, std::string>> StoredValues = {
    {"Main Left", "dword:00000064"},   {"Main Top", "dword:000000c8"},       {"F1 Index", "dword:00000030"},
    {"F2 Index", "dword:00000062"},    {"Harmonic Order", "dword:00000005"}, {"Lower Limit", "dword:0000000b"},
    {"Upper Limit", "dword:0000002a"}, {"Data Left", "dword:00000014"},      {"Data Top", "dword:0000001e"},
    {"Data Width", "dword:00000280"},  {"Data Height", "dword:000001e0"},
};

// The settings file with StoredValues, the data of some replaced by
// `changes`; a change to "" leaves that value out.
std::string SettingsText(const std::map<std::string, std::string>& changes = {})
{
    std::string text = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quenlow\\Velkor]\n";
    for (const auto& [name, data] : StoredValues) {
        const auto change = changes.find(name);
        const std::string& written = change == changes.end() ? data : change->second;
        if (!written.empty())
            text.append("\"").append(name).append("\"=").append(written).append("\n");
    }
    return text;
}

// No registry header at all: the one kind of file that is not read.
std::string DamagedText()
{
    return SettingsText().substr(std::string("REGEDIT4\n").size());
}

// The values of a settings file as name and data, in the file's order.
using Values = std::vector<std::pair<std::string, std::string>>;

Values ValuesIn(const std::string& text)
{
    Values values;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(begin, end - begin);
        begin = end + 1;
        const std::size_t split = line.find("\"=");
        if (line.size() > 1 && line[0] == '"' && split != std::string::npos)
            values.emplace_back(line.substr(1, split - 1), line.substr(split + 2));
    }
    return values;
}

std::vector<std::string> NamesOf(const Values& values)
{
    std::vector<std::string> names;
    for (const auto& value : values)
        names.push_back(value.first);
    return names;
}

// The data of the named value, nothing when the file does not hold it.
std::optional<std::string> DataOf(const Values& values, const std::string& name)
{
    for (const auto& value : values)
        if (value.first == name)
            return value.second;
    return std::nullopt;
}

std::string Dword(int value)
{
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(value));
    return std::string("dword:") + hex;
}

class SettingsWindowsTest : public WindowsTest {
protected:
    Values StoredNow() const { return ValuesIn(ReadSettingsFile()); }

    // Two carriers picked and "Go!" pressed: the report window comes up.
    // Writes fail from now on, also for root: the directory the settings
    // file lives in becomes a regular file.
    void MakeSettingsUnwritable() const
    {
        const fs::path dir = SettingsFile().parent_path();
        fs::remove_all(dir);
        std::ofstream(dir) << "in the way\n";
        ASSERT_TRUE(fs::is_regular_file(dir));
    }

    // Clicks "Exit Program" inside the program's own event loop, as a user
    // ends a real run; a watchdog ends the loop if the click does not.
    static void ExitInRunningProgram()
    {
        bool ended = true;
        QTimer click;
        click.setSingleShot(true);
        QObject::connect(&click, &QTimer::timeout, [] { QTest::mouseClick(Velkor->Exit, Qt::LeftButton); });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [&ended] {
            ended = false;
            QCoreApplication::exit(1);
        });
        click.start(0);
        watchdog.start(5000);
        Application->Run();
        EXPECT_TRUE(ended) << "closing the main window did not end the program";
    }
};

// ---------------------------------------------------------------- restore

struct RestoreCase {
    const char* name;
    std::optional<std::string> file; // the settings file; none: no file at all
    const char* f1;                  // the lists' texts after the show; "" for no selection
    const char* f2;
    const char* order;
    const char* lower;
    const char* upper;
    int left; // the main window's outer frame
    int top;
};

PRINTS_CASE_NAME(RestoreCase)

class RestoreWindowsTest : public SettingsWindowsTest, public testing::WithParamInterface<RestoreCase> {};

TEST_P(RestoreWindowsTest, MainWindowShowsTheStoredSelectionsAndPlace)
{
    const RestoreCase& c = GetParam();
    if (c.file)
        WriteSettingsFile(*c.file);
    StartProgram();

    const std::pair<TComboBox*, const char*> lists[] = {{Velkor->F1, c.f1},
                                                        {Velkor->F2, c.f2},
                                                        {Velkor->Order, c.order},
                                                        {Velkor->FreqLower, c.lower},
                                                        {Velkor->FreqUpper, c.upper}};
    for (const auto& [list, text] : lists) {
        EXPECT_EQ(list->Text(), text) << list->objectName().toStdString();
        EXPECT_EQ(list->ItemIndex() < 0, *text == '\0') << text;
    }
    // Applied from code: the limit lists' change handlers did not run, and no
    // preset is shown as chosen even when the limits are those of one.
    EXPECT_FALSE(Velkor->FIM21->Checked());
    EXPECT_FALSE(Velkor->FIM41->Checked());
    EXPECT_EQ(Velkor->Left(), c.left);
    EXPECT_EQ(Velkor->Top(), c.top);
}

INSTANTIATE_TEST_SUITE_P(
    Files, RestoreWindowsTest,
    testing::Values(RestoreCase{"NoFile", std::nullopt, "--", "--", "3", "none", "none", 188, 557},
                    RestoreCase{"AllElevenValues", SettingsText(), "1000", "1500", "7", "630", "940", 100, 200},
                    // Read all or nothing: the values before the bad one are not applied either.
                    RestoreCase{"StringValue", SettingsText({{"Harmonic Order", "\"5\""}}), "--", "--", "3", "none",
                                "none", 188, 557},
                    RestoreCase{"LastValueMissing", SettingsText({{"Upper Limit", ""}}), "--", "--", "3", "none",
                                "none", 188, 557},
                    RestoreCase{"PositionOutsideTheList", SettingsText({{"F1 Index", "dword:000001f4"}}), "", "1500",
                                "7", "630", "940", 100, 200},
                    RestoreCase{"LimitsOfThePreset",
                                SettingsText({{"Lower Limit", "dword:00000001"}, {"Upper Limit", "dword:00000076"}}),
                                "1000", "1500", "7", "530", "1700", 100, 200},
                    RestoreCase{"NegativeLeftEdge", SettingsText({{"Main Left", "dword:fffffffc"}}), "1000", "1500",
                                "7", "630", "940", -4, 200},
                    // A line of no known form costs no value.
                    RestoreCase{"LineOfNoKnownForm", SettingsText() + "a line typed by hand\n", "1000", "1500", "7",
                                "630", "940", 100, 200},
                    RestoreCase{"NoHeader", DamagedText(), "--", "--", "3", "none", "none", 188, 557}),
    CaseName);

// ---------------------------------------------------------------- stores

// With no stored places, the windows come up within the screen's available
// area, each moved as little as needed from its designed place.
TEST_F(SettingsWindowsTest, FirstRunWindowsLieWithinTheScreen)
{
    StartProgram();
    ASSERT_NO_FATAL_FAILURE(ShowReport());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const auto expectFitted = [&area](const TForm* window, QPoint designed) {
        const QRect frame = window->frameGeometry();
        EXPECT_TRUE(area.contains(frame)) << window->Caption() << " at " << frame.x() << "," << frame.y() << " "
                                          << frame.width() << "x" << frame.height();
        EXPECT_EQ(frame.left(), std::min(designed.x(), area.right() + 1 - frame.width())) << window->Caption();
        EXPECT_EQ(frame.top(), std::min(designed.y(), area.bottom() + 1 - frame.height())) << window->Caption();
    };
    expectFitted(Velkor, {188, 557});
    expectFitted(Report, {193, 120});
}

// A stored place is kept even where the window runs off the screen's
// bottom, as long as its title bar is on the screen.
TEST_F(SettingsWindowsTest, StoredPlaceWithItsTitleBarOnTheScreenIsKept)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const int top = area.bottom() - 10;
    WriteSettingsFile(SettingsText({{"Main Left", Dword(188)}, {"Main Top", Dword(top)}}));
    StartProgram();
    QApplication::processEvents();
    EXPECT_EQ(Velkor->Left(), 188);
    EXPECT_EQ(Velkor->Top(), top);
}

TEST_F(SettingsWindowsTest, ExitStoresTheSevenMainValuesInReadingOrder)
{
    StartProgram();
    Pick(Velkor->F1, "1000");
    Pick(Velkor->F2, "1500");
    Pick(Velkor->Order, "6");
    QTest::mouseClick(Velkor->FIM41, Qt::LeftButton);
    ASSERT_TRUE(Velkor->FIM41->Checked());
    // Where the user dragged the window.
    Velkor->move(60, 300);
    QApplication::processEvents();
    ASSERT_EQ(Velkor->Left(), 60);
    EXPECT_EQ(StoredNow(), Values{}) << "nothing is stored before the close";

    QTest::mouseClick(Velkor->Exit, Qt::LeftButton);

    EXPECT_FALSE(Velkor->isVisible());
    const Values expected = {
        {"Main Left", "dword:0000003c"},   {"Main Top", "dword:0000012c"},       {"F1 Index", "dword:00000030"},
        {"F2 Index", "dword:00000062"},    {"Harmonic Order", "dword:00000004"}, {"Lower Limit", "dword:00000001"},
        {"Upper Limit", "dword:000001c0"},
    };
    EXPECT_EQ(StoredNow(), expected);
}

TEST_F(SettingsWindowsTest, PositionOutsideTheListIsStoredAsNone)
{
    WriteSettingsFile(SettingsText({{"F1 Index", "dword:000001f4"}, {"Main Left", "dword:fffffffc"}}));
    StartProgram();
    QTest::mouseClick(Velkor->Exit, Qt::LeftButton);

    const Values stored = StoredNow();
    EXPECT_EQ(DataOf(stored, "F1 Index"), "dword:ffffffff");
    EXPECT_EQ(DataOf(stored, "Main Left"), "dword:fffffffc");
    EXPECT_EQ(DataOf(stored, "Upper Limit"), "dword:0000002a");
    // The main window's close leaves the report's values as they were.
    for (const std::string& name : ReportNames)
        EXPECT_EQ(DataOf(stored, name), DataOf(ValuesIn(SettingsText()), name)) << name;
}

TEST_F(SettingsWindowsTest, DamagedFileIsKeptAsideAndReplacedAtTheClose)
{
    const std::string damaged = DamagedText();
    WriteSettingsFile(damaged);
    StartProgram();
    EXPECT_EQ(Velkor->F1->Text(), "--");
    EXPECT_EQ(ReadSettingsFile(), damaged) << "the show changed the damaged file";

    QTest::mouseClick(Velkor->Exit, Qt::LeftButton);

    std::vector<fs::path> kept;
    for (const fs::directory_entry& entry : fs::directory_iterator(SettingsFile().parent_path()))
        if (entry.path().filename().string().rfind("Velkor.reg.damaged", 0) == 0)
            kept.push_back(entry.path());
    ASSERT_EQ(kept.size(), 1u);
    std::ifstream in(kept[0], std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), damaged);

    const Values expected = {
        {"Main Left", Dword(188)},    {"Main Top", Dword(557)},  {"F1 Index", Dword(0)},    {"F2 Index", Dword(0)},
        {"Harmonic Order", Dword(1)}, {"Lower Limit", Dword(0)}, {"Upper Limit", Dword(0)},
    };
    EXPECT_EQ(StoredNow(), expected);
    EXPECT_EQ(ReadSettingsFile().rfind("REGEDIT4\n", 0), 0u);
}

TEST_F(SettingsWindowsTest, ReportValuesAreStoredWhenTheReportCloses)
{
    StartProgram();
    ASSERT_NO_FATAL_FAILURE(ShowReport());
    // Where the user moved and sized it.
    Report->move(40, 50);
    Report->resize(700, 500);
    QApplication::processEvents();
    EXPECT_EQ(StoredNow(), Values{}) << "nothing is stored before the close";

    Report->close();

    EXPECT_FALSE(Report->isVisible());
    EXPECT_TRUE(Velkor->isVisible());
    // The outer bounds, frame included: the offscreen platform draws a frame
    // of its own, so the outer size is not the client size here.
    const QRect outer = Report->frameGeometry();
    ASSERT_GT(outer.width(), 700);
    EXPECT_EQ(Report->Width(), outer.width());
    EXPECT_EQ(Report->Height(), outer.height());
    const Values expected = {{"Data Left", Dword(40)},
                             {"Data Top", Dword(50)},
                             {"Data Width", Dword(outer.width())},
                             {"Data Height", Dword(outer.height())}};
    EXPECT_EQ(StoredNow(), expected);
}

TEST_F(SettingsWindowsTest, ReportStillOpenWhenTheProgramEndsStoresNothingOfItsOwn)
{
    StartProgram();
    ASSERT_NO_FATAL_FAILURE(ShowReport());

    ExitInRunningProgram();

    EXPECT_EQ(NamesOf(StoredNow()), MainNames);
}

TEST_F(SettingsWindowsTest, ReportShowsAtTheStoredBoundsEachTime)
{
    WriteSettingsFile(SettingsText());
    StartProgram();
    ASSERT_NO_FATAL_FAILURE(ShowReport());
    EXPECT_EQ(Report->frameGeometry(), QRect(20, 30, 640, 480));
    Report->close();

    // Another copy of the program stored other bounds meanwhile.
    WriteSettingsFile(SettingsText(
        {{"Data Left", Dword(80)}, {"Data Top", Dword(90)}, {"Data Width", Dword(700)}, {"Data Height", Dword(500)}}));
    QTest::mouseClick(Velkor->Submit, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(Report->isVisible());
    EXPECT_EQ(Report->frameGeometry(), QRect(80, 90, 700, 500));
    EXPECT_EQ(Report->Left(), 80);
    EXPECT_EQ(Report->Width(), 700);
}

// Getting the report ready paints the hidden window at its stored size, so
// that its first show draws into that buffer rather than making one.
TEST_F(SettingsWindowsTest, ReportIsPaintedAtTheStoredSizeBeforeItsFirstShow)
{
    WriteSettingsFile(SettingsText());
    StartProgram();
    TReport* const report = Report;
    report->Rehearse();

    EXPECT_FALSE(report->isVisible());
    EXPECT_TRUE(report->Display->document()->isEmpty());
    ASSERT_NE(report->backingStore(), nullptr) << "no buffer was painted";
    const QSize painted = report->backingStore()->size();
    EXPECT_EQ(QSize(report->Width(), report->Height()), QSize(640, 480));

    ASSERT_NO_FATAL_FAILURE(ShowReport());
    EXPECT_EQ(Report->frameGeometry(), QRect(20, 30, 640, 480));
    EXPECT_EQ(report->backingStore()->size(), painted) << "the show needed another size";
}

// Stored report bounds that no screen holds: the title bar is brought back
// onto the screen, the size is limited to the screen's available area, and
// nothing overflows on the way (the frame's extents come off the stored
// outer size).
struct StoredBoundsCase {
    const char* name;
    int left; // Data Left, Top, Width and Height
    int top;
    int width;
    int height;
    QSize shown; // the outer size shown; empty: at most the screen's area
};

PRINTS_CASE_NAME(StoredBoundsCase)

class StoredBoundsTest : public SettingsWindowsTest, public testing::WithParamInterface<StoredBoundsCase> {};

TEST_P(StoredBoundsTest, ReportShowsAtTheStoredPlaceWithinTheScreensSize)
{
    const StoredBoundsCase& c = GetParam();
    StartProgram();
    // The main window has been framed, so the frame's extents are known.
    ASSERT_NE(Velkor->frameGeometry(), Velkor->geometry());
    WriteSettingsFile(SettingsText({{"Data Left", Dword(c.left)},
                                    {"Data Top", Dword(c.top)},
                                    {"Data Width", Dword(c.width)},
                                    {"Data Height", Dword(c.height)}}));
    ASSERT_NO_FATAL_FAILURE(ShowReport());

    const QSize screen = QGuiApplication::primaryScreen()->availableSize();
    const QRect shown = Report->frameGeometry();
    // A place whose title bar is on the screen is kept; one far off it is
    // brought back just enough to show the title bar.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const int titleHeight = Report->geometry().top() - shown.top();
    const auto place = [](int stored) { return std::clamp(stored, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX); };
    const QRect title(place(c.left), place(c.top), shown.width(), titleHeight);
    if (area.intersects(title)) {
        EXPECT_EQ(shown.topLeft(), title.topLeft());
    } else {
        EXPECT_TRUE(area.contains(QRect(shown.topLeft(), title.size())));
        EXPECT_EQ(shown.left(), std::clamp(title.left(), area.left(), area.right() + 1 - shown.width()));
        EXPECT_EQ(shown.top(), std::clamp(title.top(), area.top(), area.bottom() + 1 - titleHeight));
    }
    EXPECT_GT(shown.right(), shown.left());
    EXPECT_GT(shown.bottom(), shown.top());
    if (c.shown.isEmpty()) {
        EXPECT_LE(shown.width(), screen.width());
        EXPECT_LE(shown.height(), screen.height());
    } else {
        EXPECT_EQ(shown.width(), std::min(c.shown.width(), screen.width()));
        EXPECT_EQ(shown.height(), std::min(c.shown.height(), screen.height()));
    }
    EXPECT_EQ(Report->Width(), shown.width());
    EXPECT_EQ(Report->Height(), shown.height());
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, StoredBoundsTest,
    testing::Values(StoredBoundsCase{"LowestIntegerSize", 20, 30, INT_MIN, INT_MIN, {}},
                    StoredBoundsCase{"HighestIntegerSize", 20, 30, INT_MAX, INT_MAX, {INT_MAX, INT_MAX}},
                    StoredBoundsCase{"SizeFarBeyondTheScreen", 20, 30, 100000, 100000, {100000, 100000}},
                    StoredBoundsCase{"PlaceFarOutsideTheScreen", -100000, 100000, 640, 480, {640, 480}},
                    StoredBoundsCase{"PlaceOfTheHighestInteger", INT_MAX, INT_MAX, 640, 480, {640, 480}}),
    CaseName);

TEST_F(SettingsWindowsTest, ReportValueOfAnotherTypeRestoresNoneAndIsReplacedAtTheClose)
{
    WriteSettingsFile(SettingsText({{"Data Width", "\"640\""}}));
    StartProgram();
    ASSERT_NO_FATAL_FAILURE(ShowReport());
    // The designed bounds, though Left, Top and Height were readable.
    EXPECT_EQ(Report->frameGeometry(), QRect(193, 120, 800, 600));

    Report->close();

    const Values stored = StoredNow();
    EXPECT_EQ(DataOf(stored, "Data Left"), Dword(193));
    EXPECT_EQ(DataOf(stored, "Data Top"), Dword(120));
    EXPECT_EQ(DataOf(stored, "Data Width"), Dword(800));
    EXPECT_EQ(DataOf(stored, "Data Height"), Dword(600));
    EXPECT_EQ(ReadSettingsFile().find("\"640\""), std::string::npos);
}

// ---------------------------------------------------------------- failures

TEST_F(SettingsWindowsTest, ExitWithUnwritableSettingsShowsTheErrorAndStillCloses)
{
    StartProgram();
    ASSERT_NO_FATAL_FAILURE(MakeSettingsUnwritable());

    EXPECT_EQ(ErrorBoxText([] { QTest::mouseClick(Velkor->Exit, Qt::LeftButton); }),
              "Failed to set data for 'Main Left'");
    EXPECT_FALSE(Velkor->isVisible());
}

TEST_F(SettingsWindowsTest, ReportCloseWithUnwritableSettingsShowsTheErrorAndStillHides)
{
    StartProgram();
    ASSERT_NO_FATAL_FAILURE(ShowReport());
    ASSERT_NO_FATAL_FAILURE(MakeSettingsUnwritable());

    EXPECT_EQ(ErrorBoxText([] { Report->close(); }), "Failed to set data for 'Data Left'");
    EXPECT_FALSE(Report->isVisible());
    EXPECT_TRUE(Velkor->isVisible());
}

} // namespace
