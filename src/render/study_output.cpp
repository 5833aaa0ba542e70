/*
 * Turns a site study's request and rows into CSV, indented JSON and a plain-text report, all
 * appended to a TextOut. Writers either add whole strings with Add or write into out.Buffer() and
 * call out.Pass() after each row, array element or channel. The report writes a header first. With
 * protected channels it then calls WriteHits, which walks the channels with ForEachChannel several
 * times: to count, to list, and to print each channel's hits from its slice of rows. With nothing
 * protected it calls WriteProducts, which prints every row in the order given. WrappedList wraps
 * the station lists.
 */
#include "render/study_output.h"
#include "render/wording.h"

#include <algorithm>
#include <string_view>

namespace {

// ---- shared pieces ----

void AddName(std::string& out, const std::string& name)
{
    // The name is written as it stands, so an unnamed station leaves its field empty between the
    // two commas.
    out += name;
}

// Text right-aligned in width characters.
void PadLeft(std::string& out, std::string_view text, std::size_t width)
{
    // Text longer than width is written whole and never cut, so PadLeft("12345", 3) gives "12345"
    // and pushes the later columns right.
    if (text.size() < width)
        out.append(width - text.size(), ' ');
    out.append(text.data(), text.size());
}

void PadRight(std::string& out, std::string_view text, std::size_t width)
{
    out.append(text.data(), text.size());
    if (text.size() < width)
        out.append(width - text.size(), ' ');
}

std::string IntText(long long value)
{
    std::string text;
    AppendInt(text, value);
    return text;
}

// index is a row's carrier slot (a, b or c); the caller makes sure the slot is used, as a harmonic
// has no b and only a three-signal row has c.
int CarrierKHz(const StudyRequest& request, int index)
{
    return request.carriers[static_cast<std::size_t>(index)];
}

// ---- CSV ----

void CsvRow(const StudyRequest& request, const StudyRow& row, std::string& out)
{
    // The fields follow the header line of WriteStudyCsv: A, B, Product, Frequency, Protected,
    // Offset, C, Order, then the four names.
    AppendInt(out, CarrierKHz(request, row.a));
    out += ',';
    if (!row.IsHarmonic())
        AppendInt(out, CarrierKHz(request, row.b));
    out += ',';
    AppendStudyLabel(out, row);
    out += ',';
    AppendInt(out, row.kHz);
    out += ',';
    // Offset is product minus channel, so a 1010 kHz product near a 1000 kHz channel gives 10, and
    // one near 1020 gives -10.
    if (row.HasProtected()) {
        const int channel = request.protectedKHz[static_cast<std::size_t>(row.channel)];
        AppendInt(out, channel);
        out += ',';
        AppendInt(out, row.kHz - channel);
    } else {
        // With no protected channel, this comma plus the next one leave both Protected and Offset
        // empty, keeping twelve fields.
        out += ',';
    }
    out += ',';
    if (row.IsThreeSignal())
        AppendInt(out, CarrierKHz(request, row.c));
    out += ',';
    AppendInt(out, row.Order());
    out += ',';
    AddName(out, request.CarrierName(row.a));
    out += ',';
    AddName(out, request.CarrierName(row.b));
    out += ',';
    AddName(out, request.CarrierName(row.c));
    out += ',';
    AddName(out, request.ProtectedName(row.channel));
    out += "\r\n";
}

// ---- JSON ----

void JsonString(std::string& out, const std::string& text)
{
    out += '"';
    for (const char c : text) {
        // Quote and backslash get a backslash; other bytes of 0x20 and above, including non-ASCII
        // ones, pass unchanged.
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            static const char hex[] = "0123456789abcdef";
            out += "\\u00";
            out += hex[(c >> 4) & 0xf];
            out += hex[c & 0xf];
        } else {
            out += c;
        }
    }
    out += '"';
}

void JsonName(std::string& out, const std::string& name)
{
    // An empty name becomes JSON null, the file's way of saying unnamed.
    if (name.empty())
        out += "null";
    else
        JsonString(out, name);
}

// "<indent>"key": ", a member at depth levels of four spaces.
void JsonKey(std::string& out, int depth, const char* key)
{
    // Depth 1 gives four spaces and depth 3 gives twelve.
    out.append(4 * static_cast<std::size_t>(depth), ' ');
    out += '"';
    out += key;
    out += "\": ";
}

// The value is evaluated even when it is absent, so callers pass 0 in that case rather than look
// up a slot the row does not use.
template <class Value> void JsonIntOrNull(std::string& out, bool present, Value value)
{
    if (present)
        AppendInt(out, value);
    else
        out += "null";
}

// An array of numbers, one a line, at depth; "null" when absent.
void JsonIntArray(TextOut& out, int depth, const std::vector<int>& values)
{
    // An empty vector gives "[", a line break and the closing bracket at depth. The null for a
    // missing array is written by the caller.
    std::string& text = out.Buffer();
    text += "[\n";
    for (std::size_t k = 0; k < values.size(); ++k) {
        text.append(4 * static_cast<std::size_t>(depth + 1), ' ');
        AppendInt(text, values[k]);
        // Every element but the last takes a comma.
        text += k + 1 < values.size() ? ",\n" : "\n";
        out.Pass();
    }
    text.append(4 * static_cast<std::size_t>(depth), ' ');
    text += ']';
}

void JsonRow(const StudyRequest& request, const StudyRow& row, std::string& out)
{
    // Rows sit one level inside the "rows" array, whose items open at eight spaces, so their keys
    // go at depth 3 (twelve spaces).
    constexpr int Depth = 3;
    out += "        {\n";
    JsonKey(out, Depth, "a");
    AppendInt(out, CarrierKHz(request, row.a));
    out += ",\n";
    JsonKey(out, Depth, "b");
    // For a harmonic, b is not looked up at all; 0 stands in and is printed as null.
    JsonIntOrNull(out, !row.IsHarmonic(), row.IsHarmonic() ? 0 : CarrierKHz(request, row.b));
    out += ",\n";
    JsonKey(out, Depth, "label");
    out += '"';
    AppendStudyLabel(out, row);
    out += "\",\n";
    JsonKey(out, Depth, "kHz");
    AppendInt(out, row.kHz);
    out += ",\n";
    const int channel = row.HasProtected() ? request.protectedKHz[static_cast<std::size_t>(row.channel)] : 0;
    JsonKey(out, Depth, "protected");
    JsonIntOrNull(out, row.HasProtected(), channel);
    out += ",\n";
    JsonKey(out, Depth, "offset");
    // Without a channel this computes row.kHz - 0 but prints null.
    JsonIntOrNull(out, row.HasProtected(), row.kHz - channel);
    out += ",\n";
    JsonKey(out, Depth, "c");
    JsonIntOrNull(out, row.IsThreeSignal(), row.IsThreeSignal() ? CarrierKHz(request, row.c) : 0);
    out += ",\n";
    JsonKey(out, Depth, "order");
    AppendInt(out, row.Order());
    out += ",\n";
    JsonKey(out, Depth, "a_name");
    JsonName(out, request.CarrierName(row.a));
    out += ",\n";
    JsonKey(out, Depth, "b_name");
    JsonName(out, request.CarrierName(row.b));
    out += ",\n";
    JsonKey(out, Depth, "c_name");
    JsonName(out, request.CarrierName(row.c));
    out += ",\n";
    JsonKey(out, Depth, "protected_name");
    JsonName(out, request.ProtectedName(row.channel));
    out += "\n        }";
}

// ---- report ----

// Writes kHz values, each with its name where it has one, as one list
// wrapped to lines of at most width characters: the first line goes on
// after column characters, each further one starts with indent.
class WrappedList {
public:
    // length_ starts at column, the width of the label already written on the first line.
    WrappedList(TextOut& out, std::size_t column, std::string indent, std::size_t width = 78)
        : out_(out), length_(column), indent_(std::move(indent)), width_(width)
    {
    }
    void Item(std::string item)
    {
        // Each item is held back until the next arrives, so that a comma can go on every item but
        // the last, which Finish writes bare.
        if (pending_.empty()) {
            pending_ = std::move(item);
            return;
        }
        Put(pending_ + ",");
        pending_ = std::move(item);
    }
    // Ends the list; "none" when it was empty.
    void Finish()
    {
        // With no items at all the list reads "none". Otherwise the held-back last item is written
        // without a comma.
        Put(pending_.empty() && first_ ? std::string("none") : pending_);
        out_.Add('\n');
    }

private:
    void Put(const std::string& item)
    {
        // The first item never wraps, however long. Each later one wraps when the space plus the
        // item would pass width. With width 78 and length_ 70, a ten-character item gives 70+1+10
        // = 81, so it starts a new line and length_ becomes the indent's length plus 10.
        if (!first_ && length_ + 1 + item.size() > width_) {
            out_.Add('\n');
            out_.Add(indent_);
            length_ = indent_.size();
        } else if (!first_) {
            out_.Add(' ');
            ++length_;
        }
        out_.Add(item);
        length_ += item.size();
        first_ = false;
    }

    TextOut& out_;
    std::size_t length_;
    std::string indent_;
    std::size_t width_;
    std::string pending_;
    bool first_ = true;
};

// "1010" or "1010 WINS".
std::string Named(int kHz, const std::string& name)
{
    std::string text = IntText(kHz);
    if (!name.empty())
        text += " " + name;
    return text;
}

std::string OrderLine(const StudyRequest& request)
{
    // Order 7, max order 3 and odd only give "7 (highest harmonic of a carrier), products up to
    // order 3, odd orders only".
    std::string line = std::to_string(request.order) + " (highest harmonic of a carrier), products ";
    line += request.maxOrder == NoMaxOrder ? "of any order" : "up to order " + std::to_string(request.maxOrder);
    if (request.oddOnly)
        line += ", odd orders only";
    return line;
}

std::string KindsLine(const StudyRequest& request)
{
    if (!request.threeSignal)
        return "harmonics and products of two carriers";
    return "harmonics, products of two and of three carriers (three up to order " +
           std::to_string(request.ThreeSignalLimit()) + ")";
}

void WriteHeader(const StudyRequest& request, TextOut& out)
{
    out.Add("Site Study\n\n");
    // Thirteen is the length of "Carriers:    " and the other labels, so wrapped lines start under
    // the first value.
    const std::string indent(13, ' '); // under the values of the lines above
    const std::string carriers = "Carriers:    " + Plural(request.carriers.size(), "carrier") + ", kHz: ";
    out.Add(carriers);
    WrappedList list(out, carriers.size(), indent);
    for (std::size_t k = 0; k < request.carriers.size(); ++k)
        list.Item(Named(request.carriers[k], request.CarrierName(static_cast<int>(k))));
    list.Finish();
    out.Add("Order:       " + OrderLine(request) + "\n");
    out.Add("Products:    " + KindsLine(request) + "\n");
    out.Add("Range:       " + LimitsText(request.range) + "\n");
}

// "   Order  Frequency  Offset  Product        Carriers", Offset only with
// protected channels.
void TableHeader(TextOut& out, bool withOffset)
{
    // The column titles match the widths in TableLine: 8 for Order, 7 plus " kHz" for Frequency, 8
    // for Offset, and the label padded to 13 after two spaces.
    out.Add(std::string("   Order  Frequency") + (withOffset ? "  Offset" : "") + "  Product        Carriers\n");
}

void TableLine(const StudyRequest& request, const StudyRow& row, TextOut& out)
{
    std::string& line = out.Buffer();
    PadLeft(line, IntText(row.Order()), 8);
    PadLeft(line, IntText(row.kHz), 7);
    line += " kHz";
    if (row.HasProtected()) {
        const int offset = row.kHz - request.protectedKHz[static_cast<std::size_t>(row.channel)];
        // Only a positive offset gets a "+", since a negative one already has its "-" and zero has
        // none. An offset of 10 prints as "     +10".
        PadLeft(line, (offset > 0 ? "+" : "") + IntText(offset), 8);
    }
    line += "  ";
    std::string label;
    AppendStudyLabel(label, row);
    PadRight(line, label, 13);
    const auto carrier = [&](const char* letter, int index) {
        line += letter;
        line += Named(CarrierKHz(request, index), request.CarrierName(index));
    };
    carrier("  a ", row.a);
    if (!row.IsHarmonic())
        carrier(", b ", row.b);
    if (row.IsThreeSignal())
        carrier(", c ", row.c);
    line += '\n';
    out.Pass();
}

// "1 of order 3, 2 of order 5".
std::string ByOrderText(const ChannelVerdict& verdict)
{
    std::string text;
    // Orders run from 0 to MaxProductOrder inclusive, and orders with no hits are skipped.
    for (int order = 0; order <= MaxProductOrder; ++order) {
        if (verdict.hitsByOrder[order] == 0)
            continue;
        if (!text.empty())
            text += ", ";
        text += IntText(verdict.hitsByOrder[order]) + " of order " + IntText(order);
    }
    return text;
}

void WriteProducts(const StudyRequest& request, const std::vector<StudyRow>& rows, TextOut& out)
{
    out.Add("Protected:   none\n\nProducts by frequency\n\n");
    TableHeader(out, false);
    std::size_t harmonics = 0;
    std::size_t threes = 0;
    for (const StudyRow& row : rows) {
        TableLine(request, row, out);
        harmonics += row.IsHarmonic() ? 1 : 0;
        threes += row.IsThreeSignal() ? 1 : 0;
    }
    // The count of two-carrier products is derived: 10 rows with 2 harmonics and 3 three-carrier
    // products give 5.
    out.Add("\n" + Plural(rows.size(), "product") + " in the range: " + Plural(harmonics, "harmonic") + ", " +
            std::to_string(rows.size() - harmonics - threes) + " of two carriers");
    // The three-carrier count is printed only when three-signal products were asked for, though
    // threes is counted either way.
    if (request.threeSignal)
        out.Add(", " + std::to_string(threes) + " of three carriers");
    out.Add(".\n");
}

void WriteHits(const StudyRequest& request, const std::vector<StudyRow>& rows, TextOut& out)
{
    out.Add("Guard band:  " +
            (request.guard == 0 ? std::string("0 kHz (exact hits only)")
                                : std::to_string(request.guard) + " kHz either side") +
            "\n");
    const std::string channels = "Protected:   " + Plural(request.protectedKHz.size(), "channel") + ", kHz: ";
    out.Add(channels);
    {
        // The list lives only in this block, ending before the following lines are added.
        WrappedList list(out, channels.size(), std::string(13, ' '));
        for (std::size_t k = 0; k < request.protectedKHz.size(); ++k)
            list.Item(Named(request.protectedKHz[k], request.ProtectedName(static_cast<int>(k))));
        list.Finish();
    }
    out.Add("\n");

    // First the channels with hits, a line each, then the lists of the rest.
    std::size_t nameWidth = 0;
    // The name column is the longest name plus two spaces. With every channel unnamed it is 0, so
    // no column appears.
    for (const std::string& name : request.protectedNames)
        nameWidth = std::max(nameWidth, name.empty() ? 0 : name.size() + 2);
    std::size_t hitChannels = 0;
    std::size_t notChecked = 0;
    std::size_t partly = 0;
    std::array<std::size_t, MaxProductOrder + 1> byOrder{};
    // This first pass over the channels counts the unchecked and partly checked ones and sums hits
    // by order. It also prints a line for each channel with hits, with the heading before the
    // first such channel.
    ForEachChannel(request, rows, [&](const ChannelVerdict& verdict, std::size_t, std::size_t) {
        notChecked += verdict.checked == Checked::None ? 1 : 0;
        partly += verdict.checked == Checked::Part ? 1 : 0;
        for (int order = 0; order <= MaxProductOrder; ++order)
            byOrder[order] += verdict.hitsByOrder[order];
        if (verdict.hits == 0)
            return;
        if (hitChannels++ == 0)
            out.Add("Hits per protected channel, by order\n\n");
        std::string& line = out.Buffer();
        PadLeft(line, IntText(verdict.kHz), 9);
        line += " kHz  ";
        PadRight(line, *verdict.name, nameWidth);
        PadRight(line, Plural(verdict.hits, "hit") + ":", 10);
        line += ' ' + ByOrderText(verdict);
        if (verdict.checked == Checked::Part)
            line += " (partly checked)";
        line += '\n';
        out.Pass();
    });
    if (hitChannels > 0)
        out.Add("\n");

    // Only a channel whose whole guard band was checked can be called clean.
    const auto listChannels = [&](const std::string& title, auto wanted, bool showPart) {
        out.Add(title);
        WrappedList list(out, title.size(), "  ");
        ForEachChannel(request, rows, [&](const ChannelVerdict& verdict, std::size_t, std::size_t) {
            if (!wanted(verdict))
                return;
            std::string item = Named(verdict.kHz, *verdict.name);
            if (showPart)
                item += " (" + IntText(verdict.checkedFrom) + " to " + IntText(verdict.checkedTo) + " kHz)";
            list.Item(std::move(item));
        });
        list.Finish();
    };
    listChannels(
        "Channels without hits: ", [](const ChannelVerdict& v) { return v.hits == 0 && v.checked == Checked::All; },
        false);
    if (partly > 0)
        listChannels(
            "Channels partly checked (the part inside the range): ",
            [](const ChannelVerdict& v) { return v.checked == Checked::Part; }, true);
    if (notChecked > 0)
        listChannels(
            "Channels outside the range, not checked: ",
            [](const ChannelVerdict& v) { return v.checked == Checked::None; }, false);

    // first and last bound this channel's hits within rows. They are printed as a table in the
    // order the rows were given, which ReportRowOrder makes by order for this report.
    ForEachChannel(request, rows, [&](const ChannelVerdict& verdict, std::size_t first, std::size_t last) {
        if (verdict.hits == 0)
            return;
        out.Add("\nProtected " + std::to_string(verdict.kHz) + " kHz" +
                (verdict.name->empty() ? "" : " " + *verdict.name) + ": " + Plural(verdict.hits, "hit") +
                ", ranked by order\n");
        TableHeader(out, true);
        for (std::size_t k = first; k < last; ++k)
            TableLine(request, rows[k], out);
    });

    // Every row counts as one hit, so rows.size() is the total hit count.
    out.Add("\n" + Plural(rows.size(), "hit") + " on " + std::to_string(hitChannels) + " of " +
            Plural(request.protectedKHz.size(), "protected channel"));
    std::string orders;
    for (int order = 0; order <= MaxProductOrder; ++order)
        if (byOrder[order] > 0)
            orders += (orders.empty() ? "" : ", ") + IntText(static_cast<long long>(byOrder[order])) + " of order " +
                      IntText(order);
    // With no hits the sentence simply ends with a full stop.
    out.Add(orders.empty() ? ".\n" : ": " + orders + ".\n");
    if (partly > 0)
        out.Add(Plural(partly, "channel") + " only partly checked.\n");
    if (notChecked > 0)
        out.Add(Plural(notChecked, "channel") + " outside the range, not checked.\n");
}

} // namespace

const char* CheckedWord(Checked checked)
{
    // Checked::None breaks out of the switch, so it and any value not listed return "none".
    switch (checked) {
    case Checked::All:
        return "all";
    case Checked::Part:
        return "part";
    case Checked::None:
        break;
    }
    return "none";
}

void WriteStudyCsv(const StudyRequest& request, const std::vector<StudyRow>& rows, TextOut& out)
{
    // Every line ends in CR LF, the header included.
    out.Add("A,B,Product,Frequency,Protected,Offset,C,Order,A Name,B Name,C Name,Protected Name\r\n");
    for (const StudyRow& row : rows) {
        CsvRow(request, row, out.Buffer());
        out.Pass();
    }
}

void WriteStudyJson(const StudyRequest& request, const std::vector<StudyRow>& rows, TextOut& out)
{
    // text is written only before the first Pass. Once JsonIntArray has called Pass, the writes go
    // through out.Buffer() again instead of the saved reference.
    std::string& text = out.Buffer();
    text += "{\n";
    JsonKey(text, 1, "order");
    AppendInt(text, request.order);
    text += ",\n";
    JsonKey(text, 1, "lower");
    // The limits are written as the numbers held in the range, never as null.
    AppendInt(text, request.range.Lower);
    text += ",\n";
    JsonKey(text, 1, "upper");
    AppendInt(text, request.range.Upper);
    text += ",\n";
    JsonKey(text, 1, "guard");
    AppendInt(text, request.guard);
    text += ",\n";
    JsonKey(text, 1, "max_order");
    JsonIntOrNull(text, request.maxOrder != NoMaxOrder, request.maxOrder);
    text += ",\n";
    JsonKey(text, 1, "odd_only");
    text += request.oddOnly ? "true,\n" : "false,\n";
    JsonKey(text, 1, "three_signal");
    text += request.threeSignal ? "true,\n" : "false,\n";
    JsonKey(text, 1, "carriers");
    JsonIntArray(out, 1, request.carriers);
    out.Buffer() += ",\n";
    JsonKey(out.Buffer(), 1, "protected");
    if (request.HasProtected())
        JsonIntArray(out, 1, request.protectedKHz);
    else
        out.Buffer() += "null";
    out.Buffer() += ",\n";
    JsonKey(out.Buffer(), 1, "channels");
    if (!request.HasProtected()) {
        out.Buffer() += "null";
    } else {
        out.Buffer() += "[\n";
        ForEachChannel(request, rows, [&](const ChannelVerdict& verdict, std::size_t, std::size_t) {
            std::string& line = out.Buffer();
            // Every channel but the one with index 0 is preceded by a comma, so the array stays
            // valid only if the walk begins at channel 0.
            line += verdict.channel == 0 ? "        {\n" : ",\n        {\n";
            JsonKey(line, 3, "kHz");
            AppendInt(line, verdict.kHz);
            line += ",\n";
            JsonKey(line, 3, "name");
            JsonName(line, *verdict.name);
            line += ",\n";
            JsonKey(line, 3, "hits");
            AppendInt(line, static_cast<long long>(verdict.hits));
            line += ",\n";
            JsonKey(line, 3, "checked");
            line += '"';
            line += CheckedWord(verdict.checked);
            line += "\"\n        }";
            out.Pass();
        });
        out.Buffer() += "\n    ]";
    }
    out.Buffer() += ",\n";
    JsonKey(out.Buffer(), 1, "rows");
    out.Buffer() += "[\n";
    for (std::size_t k = 0; k < rows.size(); ++k) {
        JsonRow(request, rows[k], out.Buffer());
        // Every row but the last takes a comma, and the array closes at depth 1 below.
        out.Buffer() += k + 1 < rows.size() ? ",\n" : "\n";
        out.Pass();
    }
    out.Add("    ]\n}\n");
}

RowOrder ReportRowOrder(const StudyRequest& request)
{
    // Callers should compute the rows in this order before calling WriteStudyReport. WriteHits
    // prints each channel's hits from a contiguous slice of rows, which needs the rows by order.
    return request.HasProtected() ? RowOrder::ByOrder : RowOrder::ByFrequency;
}

void WriteStudyReport(const StudyRequest& request, const std::vector<StudyRow>& rows, TextOut& out)
{
    // The header is always written. With protected channels the verdicts follow, otherwise the
    // product table.
    WriteHeader(request, out);
    if (request.HasProtected())
        WriteHits(request, rows, out);
    else
        WriteProducts(request, rows, out);
}
