// The site tables and the rules of their cells, without a window.

#include "study_window/hits_model.h"
#include "study_window/site_table_model.h"

#include <gtest/gtest.h>

namespace {

// One cell pair and the fragments expected in each cell's problem text.
struct CellCase {
    SiteList list;
    const char* kHz;
    const char* name;
    const char* kHzProblem; // part of the reason, "" for a good cell
    const char* nameProblem;
};

// Each case gets a new model with one row. An empty fragment is contained in any string, so the
// isEmpty checks are what prove a good cell has no problem.
TEST(SiteTableModel, EachCellIsCheckedWithTheReasonInTheCliWords)
{
    // Carriers take 1 to 30000 kHz and protected channels 0 to 999999; a name may hold punctuation
    // but no space, and the 41-character name is refused.
    const CellCase cases[] = {
        {SiteList::Carriers, "1010", "WINS", "", ""},
        {SiteList::Carriers, "10x", "", "'10x' is not a number or FROM-TO/STEP; allowed: 1 to 30000 (kHz)", ""},
        {SiteList::Carriers, "1010=WINS", "", "the name goes in its own cell", ""},
        {SiteList::Carriers, "530-550/10", "", "is a range; add it with Add range", ""},
        {SiteList::Carriers, "0", "", "'0' is out of range; allowed: 1 to 30000 (kHz)", ""},
        {SiteList::Carriers, "30001", "", "is out of range", ""},
        {SiteList::Protected, "0", "", "", ""},
        {SiteList::Protected, "1000000", "", "is out of range; allowed: 0 to 999999 (kHz)", ""},
        {SiteList::Carriers, "560", "two words", "", "'two words' is not a name"},
        {SiteList::Carriers, "560", "KAAA-(FM)/2+.x_", "", ""},
        {SiteList::Carriers, "560", "ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJA", "", "is not a name"},
        {SiteList::Carriers, "", "WINS", "missing kHz", ""},
    };
    for (const CellCase& c : cases) {
        SCOPED_TRACE(std::string(c.kHz) + " / " + c.name);
        SiteTableModel model(c.list);
        model.AppendRow(QString::fromUtf8(c.kHz), QString::fromUtf8(c.name));
        EXPECT_TRUE(model.Problem(0, SiteTableModel::KHzColumn).contains(QString::fromUtf8(c.kHzProblem)));
        EXPECT_EQ(model.Problem(0, SiteTableModel::KHzColumn).isEmpty(), *c.kHzProblem == '\0');
        EXPECT_TRUE(model.Problem(0, SiteTableModel::NameColumn).contains(QString::fromUtf8(c.nameProblem)));
        EXPECT_EQ(model.Problem(0, SiteTableModel::NameColumn).isEmpty(), *c.nameProblem == '\0');
        // A row reaches Entries only when both cells are good and the kHz cell is not empty.
        const bool good = *c.kHzProblem == '\0' && *c.nameProblem == '\0' && *c.kHz != '\0';
        EXPECT_EQ(model.Entries().size(), good ? 1U : 0U);
        // The bad text stays in its cell, with the reason as its tooltip.
        EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(), QString::fromUtf8(c.kHz));
        EXPECT_EQ(model.data(model.index(0, 0), Qt::ToolTipRole).toString(), model.Problem(0, 0));
    }
}

// The later copy of a kHz is the bad one, and messages count rows from 1. Entries leaves out the
// bad row, and removing the first 560 clears the problem on the one that is left.
TEST(SiteTableModel, ACarrierTwiceIsBadUntilOneGoes)
{
    SiteTableModel model(SiteList::Carriers);
    model.AppendRow("560");
    model.AppendRow("680");
    model.setData(model.index(1, 0), "560", Qt::EditRole);
    EXPECT_EQ(model.Problem(1, 0), "560 kHz is given twice (row 1)");
    EXPECT_EQ(model.FirstProblem(), "Row 2, kHz: 560 kHz is given twice (row 1)");
    EXPECT_EQ(model.Entries().size(), 1U);
    model.removeRows(0, 1);
    EXPECT_TRUE(model.FirstProblem().isEmpty());
    ASSERT_EQ(model.Entries().size(), 1U);
    EXPECT_EQ(model.Entries()[0].kHz, 560);
}

// The same channel with and without a name is not a problem; a second, different name is, and the
// message names the row of the first name.
TEST(SiteTableModel, AProtectedChannelTwiceIsMergedUnlessNamedDifferently)
{
    SiteTableModel model(SiteList::Protected);
    model.Paste("930\n930,WXYZ\n");
    EXPECT_TRUE(model.FirstProblem().isEmpty());
    model.AppendRow("930", "OTHER");
    EXPECT_EQ(model.Problem(2, 0), "930 kHz is named twice differently (row 2)");
}

// Paste returns the count of rows added. Rows may end in CRLF or LF, a blank line adds nothing,
// and tab, comma or "; " separates kHz from name.
TEST(SiteTableModel, PasteTakesAColumnOrKHzAndNameLines)
{
    SiteTableModel model(SiteList::Carriers);
    EXPECT_EQ(model.Paste("560\r\n680\tKBBB\n\n810,WXYZ\r\n1010; WINS"), 4);
    const std::vector<SiteEntry> expected{{560, ""}, {680, "KBBB"}, {810, "WXYZ"}, {1010, "WINS"}};
    EXPECT_EQ(model.Entries(), expected);
}

// AddRange returns an empty string on success and includes TO when the step lands on it (530, 550,
// 570). A refused range adds no rows, and a single number is refused as not a range.
TEST(SiteTableModel, AddRangeExpandsOrSaysWhyNot)
{
    SiteTableModel model(SiteList::Protected);
    EXPECT_TRUE(model.AddRange("530-570/20").isEmpty());
    EXPECT_EQ(model.Entries(), (std::vector<SiteEntry>{{530, ""}, {550, ""}, {570, ""}}));
    EXPECT_EQ(model.AddRange("600-500/10"), "'600-500/10' runs downwards (FROM > TO); allowed: 0 to 999999 (kHz)");
    EXPECT_EQ(model.AddRange("500-600/0"), "'500-600/0' has a step below 1; allowed: 0 to 999999 (kHz)");
    EXPECT_EQ(model.AddRange("500-600"), "'500-600' is not a number or FROM-TO/STEP; allowed: 0 to 999999 (kHz)");
    EXPECT_EQ(model.AddRange("500"), "'500' is not FROM-TO/STEP");
    EXPECT_EQ(model.rowCount(), 3);
}

// Every field is set away from its default, so the equality covers each one through writing and
// reading.
TEST(SiteFile, WrittenAndReadBack)
{
    Site site;
    site.carriers = {{560, "KAAA"}, {680, ""}, {1010, "WINS"}};
    site.protectedChannels = {{930, "CLEAR"}, {1130, ""}};
    site.guard = 5;
    site.order = 4;
    site.maxOrder = 5;
    site.oddOnly = true;
    site.threeSignal = true;
    site.lower = 530;
    site.upper = 1700;
    const SiteFileRead read = ReadSiteText(SiteFileText(site));
    ASSERT_TRUE(read.site) << read.error;
    EXPECT_EQ(*read.site, site);
}

// Each error starts with the path of the bad key or list; duplicates and conflicting names are
// refused as well as format errors.
TEST(SiteFile, BadFilesSayWhy)
{
    const std::pair<const char*, const char*> cases[] = {
        {"{", "parse error"},
        {R"({"carriers": [{"kHz": 560}, {"kHz": 680}], "colour": 1})", "colour: unknown key"},
        {R"({"carriers": [{"kHz": 560}, {"kHz": 680}], "guard": "10"})", "guard: is string, not a whole number"},
        {R"({"carriers": [{"kHz": 560}]})", "carriers: 1 carrier; a site needs at least 2"},
        {R"({"carriers": [{"kHz": 560}, {"kHz": 40000}]})", "carriers[1].kHz: 40000 is out of range"},
        // What tavrix-cli refuses too, beyond the file's format.
        {R"({"carriers": [560, 680, 560]})", "carriers: 560 kHz is given twice"},
        {R"({"carriers": [560, 680], "protected": [{"kHz": 930, "name": "A"}, {"kHz": 930, "name": "B"}]})",
         "protected: 930 kHz is named 'A' and 'B'"},
    };
    // The reason is matched as a substring of the whole error.
    for (const auto& [text, reason] : cases) {
        const SiteFileRead read = ReadSiteText(text);
        EXPECT_FALSE(read.site) << text;
        EXPECT_NE(read.error.find(reason), std::string::npos) << text << ": " << read.error;
    }
}

} // namespace
