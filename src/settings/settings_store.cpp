/*
 * Stores each window's integer settings as named values under one key of the current user. Each
 * window has a table pairing value names with member pointers into its settings struct; ReadAll
 * and WriteAll walk that table, so reading and writing share one name list and order. Reads go
 * through one ReadIntegers call and turn a failure into an empty optional, while writes go through
 * one WriteIntegers call and let its errors propagate.
 */
#include "settings_store.h"

#include <new>
#include <string>
#include <utility>
#include <vector>

const char* const SettingsKey = "Software\\Quenlow\\Velkor";

namespace {

// Value names with the fields they hold, in reading and writing order.
template <class Values> struct Field {
    const char* name;
    // The int member of Values that the named value fills or supplies.
    int Values::*member;
};

const Field<MainWindowSettings> MainFields[] = {
    {"Main Left", &MainWindowSettings::Left},
    {"Main Top", &MainWindowSettings::Top},
    {"F1 Index", &MainWindowSettings::F1Index},
    {"F2 Index", &MainWindowSettings::F2Index},
    {"Harmonic Order", &MainWindowSettings::OrderIndex},
    {"Lower Limit", &MainWindowSettings::LowerIndex},
    {"Upper Limit", &MainWindowSettings::UpperIndex},
};

const Field<ReportWindowSettings> ReportFields[] = {
    {"Data Left", &ReportWindowSettings::Left},
    {"Data Top", &ReportWindowSettings::Top},
    {"Data Width", &ReportWindowSettings::Width},
    {"Data Height", &ReportWindowSettings::Height},
};

// One reading of the file for all the window's values.
template <class Values, std::size_t Count>
std::optional<Values> ReadAll(TRegistry& settings, const Field<Values> (&fields)[Count])
{
    try {
        std::vector<std::string> names;
        for (const auto& field : fields)
            names.emplace_back(field.name);
        const std::vector<int> read = settings.ReadIntegers(names);
        // Filled in a local copy, so a failure part way leaves no half-read settings behind.
        Values values;
        for (std::size_t i = 0; i < Count; ++i)
            values.*fields[i].member = read[i];
        return values;
    } catch (const Exception&) {
        // Unreadable settings are ignored as a whole: the window keeps its defaults.
    } catch (const std::bad_alloc&) {
        // So is a file too large for the memory left.
    }
    return std::nullopt;
}

// One locked read-modify-write for all the window's values.
template <class Values, std::size_t Count>
void WriteAll(TRegistry& settings, const Field<Values> (&fields)[Count], const Values& values)
{
    try {
        std::vector<std::pair<std::string, int>> named;
        for (const auto& field : fields)
            named.emplace_back(field.name, values.*field.member);
        settings.WriteIntegers(named);
    } catch (const std::bad_alloc&) {
        // Running out of memory while building the list is reported like a failed write, naming
        // the table's first value.
        throw ERegistryException(std::string("Failed to set data for '") + fields[0].name + "'");
    }
}

} // namespace

std::unique_ptr<TRegistry> OpenSettings()
{
    auto settings = std::make_unique<TRegistry>();
    settings->RootKey = HKEY_CURRENT_USER;
    // The second argument asks for the key to be created when it is missing.
    settings->OpenKey(SettingsKey, true);
    return settings;
}

std::optional<MainWindowSettings> ReadMainWindowSettings(TRegistry& settings)
{
    return ReadAll(settings, MainFields);
}

std::optional<ReportWindowSettings> ReadReportWindowSettings(TRegistry& settings)
{
    return ReadAll(settings, ReportFields);
}

void WriteMainWindowSettings(TRegistry& settings, const MainWindowSettings& values)
{
    WriteAll(settings, MainFields, values);
}

void WriteReportWindowSettings(TRegistry& settings, const ReportWindowSettings& values)
{
    WriteAll(settings, ReportFields, values);
}
