/*
 * Turns the command-line arguments into a CliCommand, throwing each problem as a CliUsageError
 * whose text Bad builds as "argument: problem; allowed: ...". ParseCommandLine first walks every
 * argument, reading options and their values as it meets them and setting positional ones aside.
 * Only then does it read the site file, so settings given on the command line win over the file's,
 * while the file's carriers and channels come first. Carriers from the site, the positional list
 * and --carriers then pass through CheckCarriers, protected channels through
 * ProtectedList::Finish, and the limits through ReadLimitRange.
 */
#include "cli_options.h"

#include "base/sysutils/posix_file.h"
#include "base/sysutils/sysutils.h"

#include "render/site_file.h"
#include "study/frequency_list.h"
#include "study/site_study.h"

#include <algorithm>
#include <system_error>

namespace {

// Short local names for bounds defined in the study and site headers.
constexpr int MinCarrier = MinCarrierKHz;
constexpr int MaxCarrier = MaxCarrierKHz;
constexpr int MinLimit = 1; // kHz
constexpr int MaxLimit = NoUpperLimit - 1;
constexpr int MaxProtected = MaxProtectedKHz;
constexpr int MaxGuard = MaxGuardKHz;

// Fixed texts shown after "allowed:" in errors; unlike OrderAllowed below they are literals, so a
// change of a bound does not change them.
constexpr const char* CarrierAllowed = "1 to 30000 (kHz)";
constexpr const char* LimitAllowed = "1 to 999999 (kHz) or none";
constexpr const char* FormatAllowed = "report, csv, json, svg, site";
constexpr const char* GuardAllowed = "0 to 1000 (kHz)";
constexpr const char* CarrierListAllowed = "comma-separated KHZ, KHZ=NAME or FROM-TO/STEP, kHz 1 to 30000";
constexpr const char* ProtectListAllowed = "comma-separated KHZ, KHZ=NAME or FROM-TO/STEP, kHz 0 to 999999";
constexpr const char* ProtectFileAllowed =
    "a readable file of KHZ, KHZ=NAME or FROM-TO/STEP items, '#' starts a comment";
constexpr const char* SiteAllowed = "a readable site file (JSON, .tavrix) with at least 2 carriers";
constexpr const char* CarrierCountAllowed = "2 to 1000 carriers (F1 F2 ... and --carriers)";
constexpr const char* OptionsAllowed = "--order, --max-order, --odd-only, --three-signal, --lower, --upper, "
                                       "--carriers, --protect, --protect-file, --guard, --site, --format, "
                                       "--output, --help, --version";

std::string OrderAllowed()
{
    // Built from MaxOrder, so the message follows the constant: "2 to 7" while MaxOrder is 7.
    return "2 to " + IntToStr(MaxOrder);
}

std::string MaxOrderAllowed()
{
    return "2 to " + IntToStr(MaxProductOrder);
}

// Arguments are echoed inside one error line; a control character in them
// would break that line, so it is shown escaped.
std::string Quoted(const std::string& text)
{
    return QuotedText(text);
}

CliUsageError Bad(const std::string& argument, const std::string& problem, const std::string& allowed)
{
    // Example: Bad("--guard", "missing value", "0 to 1000 (kHz)") gives "--guard: missing value;
    // allowed: 0 to 1000 (kHz)".
    return CliUsageError(argument + ": " + problem + "; allowed: " + allowed);
}

// The strict StrToInt, so "12a", " 12" or "+12" are refused, then the range.
int ReadWhole(const std::string& argument, const std::string& text, int low, int high, const std::string& allowed)
{
    int value = 0;
    // ParseWhole decides what counts as a number; the range is checked separately, so the two
    // cases get different messages.
    if (!ParseWhole(text, value))
        throw Bad(argument, Quoted(text) + " is not a whole number", allowed);
    // Both bounds are allowed: with low 2 and high 7, "7" passes and "8" is out of range.
    if (value < low || value > high)
        throw Bad(argument, Quoted(text) + " is out of range", allowed);
    return value;
}

void CheckLimit(const std::string& argument, const std::string& text)
{
    // "none" passes unchecked. A number is only checked here: its value is discarded and the
    // caller keeps the text for ReadLimitRange.
    if (text != "none")
        ReadWhole(argument, text, MinLimit, MaxLimit, LimitAllowed);
}

OutputFormat ReadFormat(const std::string& text)
{
    // Formats are matched exactly, so "CSV" is unknown.
    if (text == "report")
        return OutputFormat::Report;
    if (text == "csv")
        return OutputFormat::Csv;
    if (text == "json")
        return OutputFormat::Json;
    if (text == "svg")
        return OutputFormat::Svg;
    if (text == "site")
        return OutputFormat::Site;
    throw Bad("--format", Quoted(text) + " is not a known format", FormatAllowed);
}

bool LooksLikeOption(const std::string& arg)
{
    // A lone "-" is not an option, so it is taken as a positional argument.
    return arg.size() > 1 && arg[0] == '-';
}

// How one kind of frequency list is read: its bounds and what the error
// message says is allowed.
struct ListRule {
    // Inclusive kHz bounds passed to ReadListItem for each item.
    int low = 0;  // kHz
    int high = 0; // kHz
    const char* allowed = "";
};

// One item of a list, read by ReadListItem; where prefixes the problem, e.g.
// with the file and line an item came from.
template <class Add>
void ReadItem(const std::string& argument, const std::string& where, const std::string& item, const ListRule& rule,
              const Add& add)
{
    try {
        // ReadListItem's ListItemError becomes a usage error under this option's name, with where
        // placed before its text.
        ReadListItem(item, rule.low, rule.high, add);
    } catch (const ListItemError& error) {
        throw Bad(argument, where + error.what(), rule.allowed);
    }
}

// Items separated by commas; on the command line an empty item is a slip
// worth reporting ("530,,1700").
template <class Add>
void ReadList(const std::string& argument, const std::string& text, const ListRule& rule, const Add& add)
{
    std::size_t start = 0;
    while (true) {
        // Example: "530,680" gives the items "530" and "680"; a trailing comma, as in "530,",
        // gives an empty last item, which throws.
        const std::size_t comma = text.find(',', start);
        const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (item.empty())
            throw Bad(argument, "empty item in " + Quoted(text), rule.allowed);
        // The callback also receives the raw item, so a repeated carrier can be reported as
        // written, for instance as a range item.
        ReadItem(argument, "", item, rule, [&](int kHz, const std::string& name) { add(kHz, name, item); });
        if (comma == std::string::npos)
            return;
        start = comma + 1;
    }
}

// A protect file read whole, at most 16 MiB: every channel of the whole
// range, one a line, takes under 8 MB; a bigger file (or /dev/zero) is a
// mistake, not a list to read to the end.
std::string ReadListFile(const char* argument, const std::string& path, const char* allowed)
{
    // 16 * 1024 * 1024 = 16777216 bytes, the figure the message below calls 16 MiB.
    constexpr std::size_t MaxBytes = std::size_t{16} * 1024 * 1024;
    SmallFileText read = ReadSmallFile(path, MaxBytes);
    // std::generic_category turns the errno value into the library's message text.
    if (read.error != 0)
        throw Bad(argument, Quoted(path) + ": " + std::error_code(read.error, std::generic_category()).message(),
                  allowed);
    if (read.tooBig)
        throw Bad(argument, Quoted(path) + ": larger than 16 MiB", allowed);
    // Moving the text out avoids copying up to 16 MiB.
    return std::move(read.text);
}

// A protect file: items separated by commas or blanks, one or more a line,
// '#' to the end of the line a comment. A file without any item is a
// mistake too: a study against nothing would pass for a clean site.
template <class Add> void ReadProtectFile(const std::string& path, const ListRule& rule, const Add& add)
{
    const char* const argument = "--protect-file";
    const std::string text = ReadListFile(argument, path, ProtectFileAllowed);
    int lineNumber = 0;
    std::size_t lineStart = 0;
    bool any = false;
    // Lines end at '\n'; a last line without one ends at the text's end, and a final '\n' starts
    // no further line.
    while (lineStart < text.size()) {
        std::size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = text.size();
        // Line numbers count from 1 and include blank and comment-only lines, so they match the
        // line count an editor shows.
        ++lineNumber;
        std::string line = text.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        // Everything from the first '#' on is dropped; a line without '#' is kept whole because
        // find gives npos.
        line = line.substr(0, line.find('#'));
        const std::string where = Quoted(path) + " line " + IntToStr(lineNumber) + ": ";
        std::size_t pos = 0;
        while (true) {
            // Commas, blanks, tabs and carriage returns all separate items, so "530, 680" and CRLF
            // line ends read alike; repeated separators give no empty item here, unlike on the
            // command line.
            pos = line.find_first_not_of(", \t\r", pos);
            if (pos == std::string::npos)
                break;
            // At the last item end is npos, substr takes the rest, and the next search from npos
            // ends the line.
            const std::size_t end = line.find_first_of(", \t\r", pos);
            ReadItem(argument, where, line.substr(pos, end - pos), rule, add);
            any = true;
            pos = end;
        }
    }
    // A file holding only comments or blank lines ends with any still false.
    if (!any)
        throw Bad(argument, Quoted(path) + ": no protected channel in the file", ProtectFileAllowed);
}

// A carrier and where it came from, for the message about a repeated one.
struct CarrierSource {
    int kHz = 0;
    std::string argument; // "F3", "--carriers" or "--site"
    std::string text;     // as written: the number, or the list item
    std::string name;     // "" when unnamed
};

// Every carrier once, in the order given: the site file's, the positional
// ones, then those of --carriers. Two carriers given as F1 F2 keep the
// window's message.
std::vector<CarrierSource> CheckCarriers(const std::vector<CarrierSource>& sources, bool listUsed)
{
    // The count is checked before duplicates. Without --carriers, the error names the first
    // positional argument past the limit: "F" followed by MaxStudyCarriers + 1.
    if (sources.size() > static_cast<std::size_t>(MaxStudyCarriers))
        throw Bad(listUsed ? "--carriers" : "F" + IntToStr(MaxStudyCarriers + 1),
                  IntToStr(static_cast<int>(sources.size())) + " carriers", CarrierCountAllowed);

    // Indexed by kHz and sized for 0 to MaxCarrier, each slot holds the index of the first source
    // with that frequency, or -1, so each carrier needs one lookup instead of a comparison with
    // every earlier one.
    std::vector<int> firstSource(MaxCarrier + 1, -1);
    std::vector<CarrierSource> carriers;
    for (std::size_t k = 0; k < sources.size(); ++k) {
        const CarrierSource& source = sources[k];
        const int earlier = firstSource[source.kHz];
        if (earlier >= 0) {
            const CarrierSource& first = sources[earlier];
            // A repeated positional carrier keeps the window's wording and names the earlier
            // argument, for example F2 equal to F1.
            if (source.argument[0] == 'F')
                throw Bad(source.argument, Quoted(source.text) + " equals " + first.argument,
                          "a carrier frequency different from " + first.argument);
            const std::string again = IntToStr(source.kHz) + " kHz in " + Quoted(source.text);
            // A repeat within one source, such as twice inside --carriers, is "given twice"; a
            // repeat across sources names the first source instead.
            throw Bad(source.argument,
                      first.argument == source.argument ? again + " is given twice"
                                                        : again + " equals " + first.argument,
                      "every carrier once");
        }
        firstSource[source.kHz] = static_cast<int>(k);
        carriers.push_back(source);
    }

    // With fewer than two carriers, the count is named when --carriers was used; otherwise the
    // error names the first missing positional argument, F1 with none and F2 with one.
    if (carriers.size() < 2) {
        if (listUsed)
            throw Bad("--carriers", IntToStr(static_cast<int>(carriers.size())) + " carrier given",
                      CarrierCountAllowed);
        throw Bad(carriers.empty() ? "F1" : "F2", "missing carrier frequency", CarrierAllowed);
    }
    return carriers;
}

// The protected channels: every value once, ascending, with its name; the
// same value named twice differently is a slip.
struct ProtectedList {
    std::vector<int> values;
    std::vector<std::pair<int, std::string>> named; // kHz and name, as given

    void Add(int kHz, const std::string& name)
    {
        // Every value is kept, repeats too, and Finish sorts and thins them; only named values
        // also go into named.
        values.push_back(kHz);
        if (!name.empty())
            named.emplace_back(kHz, name);
    }

    void Finish(CliRequest& request, const char* argument)
    {
        std::sort(values.begin(), values.end());
        // Sorted, then made unique: 890,760,890 becomes 760,890.
        values.erase(std::unique(values.begin(), values.end()), values.end());
        request.protectedKHz = std::move(values);
        // With no name given, protectedNames is not filled at all, rather than filled with empty
        // names.
        if (named.empty())
            return;
        // stable_sort keeps each kHz's names in the order given, so the message shows the earlier
        // name first.
        std::stable_sort(named.begin(), named.end(), [](const auto& p, const auto& q) { return p.first < q.first; });
        request.protectedNames.assign(request.protectedKHz.size(), std::string());
        for (std::size_t k = 0; k < named.size(); ++k) {
            // Only neighbours are compared: the same name repeated for one kHz is accepted, and
            // two different names throw.
            if (k > 0 && named[k].first == named[k - 1].first && named[k].second != named[k - 1].second)
                throw Bad(argument,
                          IntToStr(named[k].first) + " kHz is named " + Quoted(named[k - 1].second) + " and " +
                              Quoted(named[k].second),
                          "one name for each protected channel");
            // Each named kHz was also added to values, so lower_bound finds its exact slot in the
            // sorted protectedKHz.
            const auto at = std::lower_bound(request.protectedKHz.begin(), request.protectedKHz.end(), named[k].first);
            request.protectedNames[static_cast<std::size_t>(at - request.protectedKHz.begin())] = named[k].second;
        }
    }
};

} // namespace

StudyRequest MakeStudyRequest(const CliRequest& request)
{
    // A field-by-field copy; f1, f2, format, outputPath and the study flag stay in the CliRequest
    // only.
    StudyRequest study;
    study.carriers = request.carriers;
    study.protectedKHz = request.protectedKHz;
    study.order = request.order;
    study.range = request.range;
    study.guard = request.guard;
    study.maxOrder = request.maxOrder;
    study.oddOnly = request.oddOnly;
    study.threeSignal = request.threeSignal;
    study.carrierNames = request.carrierNames;
    study.protectedNames = request.protectedNames;
    return study;
}

CliCommand ParseCommandLine(const std::vector<std::string>& args)
{
    CliCommand command;
    CliRequest& request = command.request;
    std::string lowerText;
    std::string upperText;
    std::vector<std::string> positional;
    std::vector<CarrierSource> listed; // from --carriers
    ProtectedList protect;
    std::string sitePath;
    bool orderGiven = false;
    bool guardGiven = false;
    bool maxOrderGiven = false;
    bool oddOnlyGiven = false;
    bool threeSignalGiven = false;
    bool named = false;
    bool optionsEnded = false;

    const ListRule carrierRule{MinCarrier, MaxCarrier, CarrierListAllowed};
    const ListRule protectRule{0, MaxProtected, ProtectListAllowed};

    // One pass over the arguments; the only file read during it is --protect-file, read as soon as
    // it is met.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // After "--" every argument is positional, so "-5" reaches ReadWhole as a carrier rather
        // than being looked up as an option.
        if (optionsEnded || !LooksLikeOption(arg)) {
            positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }

        // --opt=VALUE splits at the first '='; "--order=" has an empty inline value and fails as
        // missing below.
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const bool inlineValue = equals != std::string::npos;

        if (name == "--help" || name == "--version") {
            if (inlineValue)
                throw Bad(name, "unexpected value " + Quoted(arg.substr(equals + 1)), name + " without a value");
            // --help and --version return at once: later arguments, even bad ones, are never
            // examined, while earlier ones already were.
            command.action = name == "--help" ? CliAction::Help : CliAction::Version;
            return command;
        }
        if (name == "--odd-only" || name == "--three-signal") {
            if (inlineValue)
                throw Bad(name, "unexpected value " + Quoted(arg.substr(equals + 1)), name + " without a value");
            (name == "--odd-only" ? oddOnlyGiven : threeSignalGiven) = true;
            continue;
        }

        std::string allowed;
        // Each option's allowed text is chosen first so that the missing-value error can show it.
        if (name == "--order")
            allowed = OrderAllowed();
        else if (name == "--max-order")
            allowed = MaxOrderAllowed();
        else if (name == "--lower" || name == "--upper")
            allowed = LimitAllowed;
        else if (name == "--carriers")
            allowed = CarrierListAllowed;
        else if (name == "--protect")
            allowed = ProtectListAllowed;
        else if (name == "--protect-file")
            allowed = ProtectFileAllowed;
        else if (name == "--site")
            allowed = SiteAllowed;
        else if (name == "--guard")
            allowed = GuardAllowed;
        else if (name == "--format")
            allowed = FormatAllowed;
        else if (name == "--output")
            allowed = "a file name";
        else
            throw Bad(Quoted(name), "unknown option", OptionsAllowed);

        // A following option is not taken as the value: "--order --lower 5"
        // means the order's value was forgotten.
        std::string value;
        if (inlineValue)
            value = arg.substr(equals + 1);
        else if (i + 1 < args.size() && !(LooksLikeOption(args[i + 1]) && args[i + 1][1] == '-'))
            value = args[++i];
        // Covers both a value that never came, as after the last argument, and an empty one.
        if (value.empty())
            throw Bad(name, "missing value", allowed);

        if (name == "--order") {
            // A repeated option overwrites the earlier value, so the last one given wins;
            // --carriers and --protect accumulate instead.
            request.order = ReadWhole(name, value, 2, MaxOrder, allowed);
            orderGiven = true;
        } else if (name == "--max-order") {
            request.maxOrder = ReadWhole(name, value, 2, MaxProductOrder, allowed);
            maxOrderGiven = true;
        } else if (name == "--lower") {
            CheckLimit(name, value);
            // The limit texts are kept rather than their values, so ReadLimitRange reads them once
            // the site file's limits are also known.
            lowerText = value;
        } else if (name == "--upper") {
            CheckLimit(name, value);
            upperText = value;
        } else if (name == "--carriers") {
            ReadList(name, value, carrierRule, [&](int kHz, const std::string& station, const std::string& item) {
                listed.push_back({kHz, name, item, station});
                named = named || !station.empty();
                // Stop a long range early rather than collect it whole.
                if (listed.size() > static_cast<std::size_t>(MaxStudyCarriers))
                    throw Bad(name, "more than " + IntToStr(MaxStudyCarriers) + " carriers", CarrierCountAllowed);
            });
        } else if (name == "--protect") {
            ReadList(name, value, protectRule,
                     [&](int kHz, const std::string& station, const std::string&) { protect.Add(kHz, station); });
        } else if (name == "--protect-file") {
            // The file is read at once, so its errors come before any error in later arguments.
            ReadProtectFile(value, protectRule,
                            [&](int kHz, const std::string& station) { protect.Add(kHz, station); });
        } else if (name == "--site") {
            // Only the path is kept; the file is read after every option has been seen.
            sitePath = value;
        } else if (name == "--guard") {
            request.guard = ReadWhole(name, value, 0, MaxGuard, allowed);
            guardGiven = true;
        } else if (name == "--format") {
            request.format = ReadFormat(value);
        } else {
            request.outputPath = value;
        }
    }

    // The site file first: what the command line gives adds to it or
    // overrides it.
    std::vector<CarrierSource> sources;
    LimitRange siteRange;
    // Site settings apply only where the command line gave none: guard, order and max-order
    // through the Given flags, and the limits through the limit texts left empty.
    if (!sitePath.empty()) {
        SiteFile site;
        try {
            site = ReadSiteFile(sitePath);
        } catch (const SiteFileError& error) {
            throw Bad("--site", error.what(), SiteAllowed);
        }
        // The site's carriers go first in sources, so a positional carrier equal to one of them is
        // reported against --site.
        for (const SiteStation& station : site.carriers)
            sources.push_back({station.kHz, "--site", IntToStr(station.kHz), station.name});
        // The site's channels are placed before the command line's values; the order does not
        // change the result because Finish sorts them.
        std::vector<int> fromCommandLine = std::move(protect.values);
        protect.values.clear();
        for (const SiteStation& station : site.protectedChannels)
            protect.Add(station.kHz, station.name);
        protect.values.insert(protect.values.end(), fromCommandLine.begin(), fromCommandLine.end());
        if (!guardGiven && site.guard)
            request.guard = *site.guard;
        if (!orderGiven && site.order)
            request.order = *site.order;
        if (!maxOrderGiven && site.maxOrder)
            request.maxOrder = *site.maxOrder;
        // Flags only add: a site file can switch --odd-only or --three-signal on, never off.
        oddOnlyGiven = oddOnlyGiven || site.oddOnly.value_or(false);
        threeSignalGiven = threeSignalGiven || site.threeSignal.value_or(false);
        // The site's limits are kept as numbers and turned back into text below when no --lower or
        // --upper was given.
        if (site.lower)
            siteRange.Lower = *site.lower;
        if (site.upper)
            siteRange.Upper = *site.upper;
    }
    request.oddOnly = oddOnlyGiven;
    request.threeSignal = threeSignalGiven;

    // Positional carriers take the names F1, F2, ... from their position and are only checked now,
    // after every option has been read.
    for (std::size_t k = 0; k < positional.size(); ++k) {
        const std::string argument = "F" + IntToStr(static_cast<int>(k) + 1);
        sources.push_back(
            {ReadWhole(argument, positional[k], MinCarrier, MaxCarrier, CarrierAllowed), argument, positional[k], {}});
    }
    sources.insert(sources.end(), listed.begin(), listed.end());
    // listUsed decides only which argument the count errors name.
    std::vector<CarrierSource> given = CheckCarriers(sources, !listed.empty());

    // Conflicting names are reported under --site when a site file is in use, and under --protect
    // otherwise.
    protect.Finish(request, sitePath.empty() ? "--protect" : "--site");
    named = named || !protect.named.empty();

    // f1 and f2 are the first two carriers in given order, read before the sort: site carriers
    // first, then positional ones, then --carriers.
    request.f1 = given[0].kHz;
    request.f2 = given[1].kHz;
    // Sorted by kHz, carriers and carrierNames are filled in the same order so each name stays
    // paired with its frequency; names are filled only when some carrier, channel or item has one.
    std::sort(given.begin(), given.end(), [](const auto& p, const auto& q) { return p.kHz < q.kHz; });
    for (const CarrierSource& carrier : given) {
        request.carriers.push_back(carrier.kHz);
        named = named || !carrier.name.empty();
    }
    if (named)
        for (const CarrierSource& carrier : given)
            request.carrierNames.push_back(carrier.name);
    // Anything beyond the plain two-carrier calculation makes this a study: "1000 1500" alone is
    // not one, while adding "--protect 760" or a third carrier makes it one.
    request.study = given.size() > 2 || !request.protectedKHz.empty() || named || !sitePath.empty() || maxOrderGiven ||
                    request.oddOnly || request.threeSignal || request.format == OutputFormat::Site;
    // The window's own rule: limits in reverse are exchanged. A limit given
    // on the command line overrides the site file's.
    const auto limitText = [](int kHz, bool none) { return none ? std::string("none") : IntToStr(kHz); };
    // A site lower of 0 or upper of NoUpperLimit becomes "none", as it does with no site file at
    // all.
    if (lowerText.empty())
        lowerText = limitText(siteRange.Lower, siteRange.Lower == 0);
    if (upperText.empty())
        upperText = limitText(siteRange.Upper, siteRange.Upper == NoUpperLimit);
    // The limits are exchanged only after merging: with a site upper of 1700 and --lower 2000 the
    // range becomes 1700..2000.
    request.range = ReadLimitRange(lowerText, upperText);
    return command;
}

std::string UsageText()
{
    // The values in this text are literals, not built from the constants above.
    return "Usage: tavrix-cli [--order N] [--max-order K] [--odd-only] [--three-signal]\n"
           "                  [--lower KHZ|none] [--upper KHZ|none]\n"
           "                  [--carriers LIST] [--protect LIST] [--protect-file FILE] [--guard KHZ]\n"
           "                  [--site FILE] [--format report|csv|json|svg|site] [--output FILE]\n"
           "                  [F1 F2 ...]\n"
           "\n"
           "Lists the harmonics of two carriers and every sum and difference product\n"
           "m*a +/- n*b up to the harmonic order, inside an optional frequency range.\n"
           "a is the higher carrier, b the lower.\n"
           "\n"
           "With more than two carriers, any protected channel, a named station, a site\n"
           "file or a study option it makes a site study: the harmonics of every carrier,\n"
           "the products of every pair and, with --three-signal, of every three carriers,\n"
           "each checked against the protected channels with a guard band. The order of\n"
           "a product is the sum of its coefficients; the report ranks hits by it.\n"
           "\n"
           "  F1 F2 ...            carrier frequencies in kHz, whole numbers 1 to 30000\n"
           "  --carriers LIST      more carriers; at least two and at most 1000 in all, all different\n"
           "  --protect LIST       protected channels, kHz 0 to 999999\n"
           "  --protect-file FILE  protected channels from FILE: LIST items, one or more a line,\n"
           "                       separated by commas or blanks; '#' starts a comment\n"
           "  --guard KHZ          a product within KHZ of a protected channel hits it,\n"
           "                       0 to 1000 (default 0: exact hits only)\n"
           "  --order N            harmonic order, 2 to 7 (default 3)\n"
           "  --max-order K        only products of order K or less, 2 to 21 (default: no limit;\n"
           "                       3 for products of three carriers)\n"
           "  --odd-only           only products of odd order\n"
           "  --three-signal       also the products of three carriers: i*a +/- j*b +/- k*c\n"
           "  --lower KHZ          lowest frequency listed, 1 to 999999 kHz, or none (default)\n"
           "  --upper KHZ          highest frequency listed, 1 to 999999 kHz, or none (default)\n"
           "  --site FILE          a site file (JSON, .tavrix): carriers, protected channels and\n"
           "                       options; the command line adds carriers and channels and\n"
           "                       overrides the other options\n"
           "  --format FORMAT      report (default): the report as plain text\n"
           "                       csv: the CSV file the window saves, or the study's rows\n"
           "                       json: the calculation or the study as one JSON object\n"
           "                       svg: a spectrum plot of the range, or of the study's band\n"
           "                       site: the study as a site file for --site\n"
           "  --output FILE        write FILE, all or nothing, instead of standard output\n"
           "  --help               show this help\n"
           "  --version            show the version\n"
           "\n"
           "LIST: comma-separated items, each KHZ, KHZ=NAME or FROM-TO/STEP (every STEP kHz\n"
           "from FROM to TO, both included); NAME is 1 to 40 letters, digits and . _ - / + ( ).\n"
           "--carriers and --protect may be given more than once.\n"
           "Options go before or after the carriers, as --opt VALUE or --opt=VALUE; '--'\n"
           "ends them.\n"
           "Exit status: 0 done, 1 the output could not be written or memory ran out,\n"
           "2 bad arguments.\n"
           "\n"
           "Examples:\n"
           "  tavrix-cli --order 2 --format csv 1000 1500\n"
           "  tavrix-cli --lower 530 --upper 1700 --format svg --output plot.svg 1000 1500\n"
           "  tavrix-cli --order 3 --three-signal --guard 5 --lower 530 --upper 1700 \\\n"
           "             --carriers 560=KAAA,680=KBBB,810=KCCC,1010=WINS --protect 760,890,930,1130\n";
}
