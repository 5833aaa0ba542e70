#include "cli_options.h"

#include "base/sysutils/sysutils.h"

#include <cstdio>

namespace {

constexpr int MinCarrier = 1;     // kHz
constexpr int MaxCarrier = 30000; // kHz
constexpr int MinLimit = 1;       // kHz
constexpr int MaxLimit = NoUpperLimit - 1;

const std::string CarrierAllowed = "1 to 30000 (kHz)";
const std::string LimitAllowed = "1 to 999999 (kHz) or none";
const std::string OrderAllowed = "2 to " + IntToStr(MaxOrder);
const std::string FormatAllowed = "report, csv, json, svg";
const std::string OptionsAllowed = "--order, --lower, --upper, --format, --output, --help, --version";

// Arguments are echoed inside one error line; a control character in them
// would break that line, so it is shown escaped.
std::string Quoted(const std::string& text)
{
    std::string out = "'";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "'";
}

CliUsageError Bad(const std::string& argument, const std::string& problem, const std::string& allowed)
{
    return CliUsageError(argument + ": " + problem + "; allowed: " + allowed);
}

// The strict StrToInt, so "12a", " 12" or "+12" are refused, then the range.
int ReadWhole(const std::string& argument, const std::string& text, int low, int high, const std::string& allowed)
{
    int value = 0;
    try {
        value = StrToInt(text);
    } catch (const EConvertError&) {
        throw Bad(argument, Quoted(text) + " is not a whole number", allowed);
    }
    if (value < low || value > high)
        throw Bad(argument, Quoted(text) + " is out of range", allowed);
    return value;
}

void CheckLimit(const std::string& argument, const std::string& text)
{
    if (text != "none")
        ReadWhole(argument, text, MinLimit, MaxLimit, LimitAllowed);
}

OutputFormat ReadFormat(const std::string& text)
{
    if (text == "report")
        return OutputFormat::Report;
    if (text == "csv")
        return OutputFormat::Csv;
    if (text == "json")
        return OutputFormat::Json;
    if (text == "svg")
        return OutputFormat::Svg;
    throw Bad("--format", Quoted(text) + " is not a known format", FormatAllowed);
}

bool LooksLikeOption(const std::string& arg)
{
    return arg.size() > 1 && arg[0] == '-';
}

} // namespace

CliCommand ParseCommandLine(const std::vector<std::string>& args)
{
    CliCommand command;
    CliRequest& request = command.request;
    std::string lowerText = "none";
    std::string upperText = "none";
    std::vector<std::string> positional;
    bool optionsEnded = false;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || !LooksLikeOption(arg)) {
            positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }

        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const bool inlineValue = equals != std::string::npos;

        if (name == "--help" || name == "--version") {
            if (inlineValue)
                throw Bad(name, "unexpected value " + Quoted(arg.substr(equals + 1)), name + " without a value");
            command.action = name == "--help" ? CliAction::Help : CliAction::Version;
            return command;
        }

        std::string allowed;
        if (name == "--order")
            allowed = OrderAllowed;
        else if (name == "--lower" || name == "--upper")
            allowed = LimitAllowed;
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
        if (value.empty())
            throw Bad(name, "missing value", allowed);

        if (name == "--order") {
            request.order = ReadWhole(name, value, 2, MaxOrder, allowed);
        } else if (name == "--lower") {
            CheckLimit(name, value);
            lowerText = value;
        } else if (name == "--upper") {
            CheckLimit(name, value);
            upperText = value;
        } else if (name == "--format") {
            request.format = ReadFormat(value);
        } else {
            request.outputPath = value;
        }
    }

    const char* const names[] = {"F1", "F2"};
    for (std::size_t k = 0; k < 2; ++k) {
        if (positional.size() <= k)
            throw Bad(names[k], "missing carrier frequency", CarrierAllowed);
        ReadWhole(names[k], positional[k], MinCarrier, MaxCarrier, CarrierAllowed);
    }
    if (positional.size() > 2)
        throw Bad(Quoted(positional[2]), "unexpected extra argument", "two carrier frequencies F1 F2");

    // The window's own rules: equal carriers refused, limits in reverse exchanged.
    const RequestCheck check = CheckRequest(positional[0], positional[1]);
    if (check.outcome == RequestOutcome::EqualFrequencies)
        throw Bad("F2", Quoted(positional[1]) + " equals F1", "a carrier frequency different from F1");
    request.f1 = check.f1;
    request.f2 = check.f2;
    request.range = ReadLimitRange(lowerText, upperText);
    return command;
}

std::string UsageText()
{
    return "Usage: tavrix-cli [--order N] [--lower KHZ|none] [--upper KHZ|none]\n"
           "                  [--format report|csv|json|svg] [--output FILE] F1 F2\n"
           "\n"
           "Lists the harmonics of two carriers and every sum and difference product\n"
           "m*a +/- n*b up to the harmonic order, inside an optional frequency window.\n"
           "a is the higher carrier, b the lower.\n"
           "\n"
           "  F1 F2            carrier frequencies in kHz, whole numbers 1 to 30000, different\n"
           "  --order N        harmonic order, 2 to 7 (default 3)\n"
           "  --lower KHZ      lowest frequency listed, 1 to 999999 kHz, or none (default)\n"
           "  --upper KHZ      highest frequency listed, 1 to 999999 kHz, or none (default)\n"
           "  --format FORMAT  report (default): the report as plain text\n"
           "                   csv: the CSV file the window saves\n"
           "                   json: the calculation as one JSON object\n"
           "                   svg: a spectrum plot of the window\n"
           "  --output FILE    write FILE, all or nothing, instead of standard output\n"
           "  --help           show this help\n"
           "  --version        show the version\n"
           "\n"
           "Options go before or after F1 F2, as --opt VALUE or --opt=VALUE; '--' ends them.\n"
           "Exit status: 0 done, 1 the output could not be written, 2 bad arguments.\n"
           "\n"
           "Example:\n"
           "  tavrix-cli --order 2 --format csv 1000 1500\n"
           "  tavrix-cli --lower 530 --upper 1700 --format svg --output plot.svg 1000 1500\n";
}
