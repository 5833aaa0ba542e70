/*
 * Turns the program's arguments into one action (help, version, run, or refuse with a message) and
 * supplies the usage text. ReadProgramArguments walks the arguments in order: help or version
 * returns at once, Qt's own options are passed over, and anything else ends the walk with a
 * refusal. Option names are matched after one or two leading dashes and before any "=".
 */
#include "app/command_line.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// Qt's application and platform options, with one dash (Qt also takes two).
// Those of the first list take a value: "-style fusion" or "-style=fusion".
constexpr std::array<std::string_view, 16> QtOptionsWithValue = {"platform",      "platformpluginpath",
                                                                 "platformtheme", "plugin",
                                                                 "qmljsdebugger", "qwindowgeometry",
                                                                 "qwindowicon",   "qwindowtitle",
                                                                 "style",         "stylesheet",
                                                                 "display",       "geometry",
                                                                 "title",         "visual",
                                                                 "session",       "name"};
// These take no value, so an attached one, as in "-reverse=1", is refused as unknown.
constexpr std::array<std::string_view, 5> QtFlags = {"reverse", "nograb", "dograb", "sync", "widgetcount"};

template <std::size_t Count> bool Among(std::string_view name, const std::array<std::string_view, Count>& names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

ProgramCommand ReadProgramArguments(const std::vector<std::string>& arguments)
{
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Checked before any earlier argument can refuse only if they come first: "--bogus --help"
        // is refused, while "--help --bogus" prints help.
        if (argument == "--help" || argument == "-h")
            return {ProgramAction::Help, {}};
        if (argument == "--version")
            return {ProgramAction::Version, {}};
        std::string_view name = argument;
        // A bare "-" or any word without a dash is refused; "--" alone leaves an empty name and is
        // refused as unknown.
        if (name.size() > 1 && name[0] == '-')
            name.remove_prefix(name.compare(0, 2, "--") == 0 ? 2 : 1);
        else
            return {ProgramAction::Refuse, "unexpected argument '" + argument + "'"};
        const std::size_t equals = name.find('=');
        const bool valueAttached = equals != std::string_view::npos;
        if (valueAttached)
            name = name.substr(0, equals);
        if (Among(name, QtOptionsWithValue)) {
            // The value is the next argument whatever it holds, so "-style --help" takes "--help"
            // as the style; a missing value ends the walk.
            if (!valueAttached && ++i == arguments.size())
                return {ProgramAction::Refuse, "option '" + argument + "' needs a value"};
            continue;
        }
        if (!valueAttached && Among(name, QtFlags))
            continue;
        return {ProgramAction::Refuse, "unknown option '" + argument + "'"};
    }
    // Reached also with no arguments at all, which runs the program.
    return {ProgramAction::Run, {}};
}

std::string ProgramUsage()
{
    return "Usage: tavrix [--help] [--version] [Qt options]\n"
           "\n"
           "Tavrix lists the harmonics of two medium-wave carriers and every sum and\n"
           "difference of one harmonic of each, in a window. It takes no arguments:\n"
           "pick the carriers, the order and the range in the window and press \"Go!\".\n"
           "\n"
           "  --help      print this text and exit\n"
           "  --version   print the version and exit\n"
           "\n"
           "Qt's own options work as in any Qt program: -platform NAME, -display NAME,\n"
           "-style NAME, -reverse and others.\n"
           "For scripts, use tavrix-cli; see man tavrix-cli.\n";
}
