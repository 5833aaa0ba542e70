#pragma once

// The stored places and selections of the two windows, read all or nothing
// when a window is shown and written when it is closed.

#include "base/registry/registry.h"

#include <memory>
#include <optional>

// Below the current user's root; all values live in this one key.
extern const char* const SettingsKey;

struct MainWindowSettings {
    int Left = 0; // outer frame, screen pixels
    int Top = 0;
    int F1Index = 0; // selected list positions; -1 for none
    int F2Index = 0;
    int OrderIndex = 0;
    int LowerIndex = 0;
    int UpperIndex = 0;
};

struct ReportWindowSettings {
    int Left = 0; // outer frame, screen pixels
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

// A registry object with SettingsKey opened, created when missing. Whether
// the open succeeded is not examined: a failed open makes every later read
// and write fail instead.
std::unique_ptr<TRegistry> OpenSettings();

// Every value of the window from one reading of the file, or nothing when
// any one cannot be read (missing, of another type, the store unreadable, or
// no memory left). Failures are silent.
std::optional<MainWindowSettings> ReadMainWindowSettings(TRegistry& settings);
std::optional<ReportWindowSettings> ReadReportWindowSettings(TRegistry& settings);

// Writes all the window's values in one change of the file, all or none.
// A failure, running out of memory included, raises ERegistryException
// naming the first value.
void WriteMainWindowSettings(TRegistry& settings, const MainWindowSettings& values);
void WriteReportWindowSettings(TRegistry& settings, const ReportWindowSettings& values);
