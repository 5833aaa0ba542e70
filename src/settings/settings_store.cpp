#include "settings_store.h"

const char* const SettingsKey = "Software\\Quenlow\\Velkor";

namespace {

// Value names with the fields they hold, in reading and writing order.
template <class Values> struct Field {
    const char* name;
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

template <class Values, std::size_t Count>
std::optional<Values> ReadAll(TRegistry& settings, const Field<Values> (&fields)[Count])
{
    Values values;
    try {
        for (const auto& field : fields)
            values.*field.member = settings.ReadInteger(field.name);
    } catch (const Exception&) {
        // Unreadable settings are ignored as a whole: the window keeps its defaults.
        return std::nullopt;
    }
    return values;
}

template <class Values, std::size_t Count>
void WriteAll(TRegistry& settings, const Field<Values> (&fields)[Count], const Values& values)
{
    for (const auto& field : fields)
        settings.WriteInteger(field.name, values.*field.member);
}

} // namespace

std::unique_ptr<TRegistry> OpenSettings()
{
    auto settings = std::make_unique<TRegistry>();
    settings->RootKey = HKEY_CURRENT_USER;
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
