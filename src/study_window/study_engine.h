#pragma once

// The one place where the study window meets the study engine and the
// renderers. Everything else in the window speaks in the terms below, so a
// change of the engine's interface touches this unit only.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A station or a protected channel of the site as the user entered it.
struct SiteEntry {
    int kHz = 0;
    std::string name; // empty: none

    bool operator==(const SiteEntry& other) const { return kHz == other.kHz && name == other.name; }
};

constexpr int SiteMinOrder = 2;
constexpr int SiteMaxOrder = 7;     // harmonic order N
constexpr int SiteMaxMaxOrder = 21; // highest "maximum order"
constexpr int SiteMaxGuard = 1000;
constexpr int SiteMaxLimit = 999999;

// Everything a study asks. Limits and the maximum order use 0 for "none".
struct Site {
    std::vector<SiteEntry> carriers;
    std::vector<SiteEntry> protectedChannels;
    int guard = 10;
    int order = 3;
    int maxOrder = 0;
    bool oddOnly = false;
    bool threeSignal = false;
    int lower = 0;
    int upper = 0;

    bool operator==(const Site& other) const;
    bool operator!=(const Site& other) const { return !(*this == other); }
};

enum class SiteList { Carriers, Protected };

// Reads one kHz cell; the reason is worded as tavrix-cli words it, without
// the option name. Empty on success.
std::string CheckKHzText(SiteList list, const std::string& text, int& kHz);
// A station's name: 1 to 40 letters, digits and . _ - / + ( ).
std::string CheckNameText(const std::string& name);
// FROM-TO/STEP, every STEP kHz from FROM to TO; empty on success.
std::string ExpandRangeText(SiteList list, const std::string& text, std::vector<int>& values);
// What the allowed values of a list are, for messages.
std::string AllowedText(SiteList list);
// Problems of the site as a whole (too few carriers); empty when it can run.
std::string SiteProblem(const Site& site);

// Site files (.tavrix, JSON), in tavrix-cli's format. Reading gives the site
// or says why not; a key left out takes tavrix-cli's default.
struct SiteFileRead {
    std::optional<Site> site;
    std::string error;
};
SiteFileRead ReadSiteText(const std::string& text);
std::string SiteFileText(const Site& site);

// One row of a study: a product near a protected channel (or, with nothing
// protected, a product in the range). Carriers by their place in the
// study's sorted carrier list, -1 for none.
struct StudyHit {
    int kHz = 0;
    int protectedKHz = -1; // -1: nothing protected
    int offset = 0;
    int order = 0;
    int a = -1;
    int b = -1;
    int c = -1;
    std::string label;
};

// How much of a channel's guard band lies inside the frequency range.
enum class CheckedPart { All, Part, None };

struct SiteVerdict {
    SiteEntry channel;
    int hits = 0;
    std::vector<int> hitsByOrder; // index: order
    CheckedPart checked = CheckedPart::All;
    int checkedFrom = 0; // kHz; the part inside the range when checked is Part
    int checkedTo = 0;
};

// The controls of a running study: a cancel request from the window, the
// progress the engine reports, in thousandths (-1 when unknown), and why a
// study that ended without a result failed (empty when it was cancelled).
// failure is written by the study's thread before it ends and read after.
struct RunControl {
    std::atomic<bool> cancel{false};
    std::atomic<int> permille{-1};
    std::string failure;
};

class StudyResult {
public:
    StudyResult() = default;

    std::size_t Size() const;
    StudyHit Row(std::size_t index) const;
    int RowKHz(std::size_t index) const;
    int RowProtected(std::size_t index) const;
    int RowOrderAt(std::size_t index) const;
    // The kHz of a row's carrier a (0), b (1) or c (2); 0 where it has none.
    int RowCarrierKHz(std::size_t index, int which) const;
    // Each row's product label as its place among the study's labels in byte
    // order, so that sorting by it sorts by the label without making one per
    // row and comparison.
    std::vector<int> ProductRanks() const;
    // Whether both are the same run of the study.
    bool Same(const StudyResult& other) const { return data_ == other.data_; }

    // The site as studied, carriers and channels ascending.
    const Site& StudiedSite() const;
    const std::vector<SiteVerdict>& Channels() const;

    // The selected rows as tavrix-cli's CSV lines, with its header line.
    std::string RowsCsv(const std::vector<std::size_t>& indices) const;

    struct Data;

private:
    explicit StudyResult(std::shared_ptr<const Data> data) : data_(std::move(data)) {}
    std::shared_ptr<const Data> data_;

    friend std::optional<StudyResult> RunStudy(const Site& site, RunControl& control);
};

// Runs the study; empty when cancelled or failed (control.failure says
// why). Thread-safe: the site is copied.
std::optional<StudyResult> RunStudy(const Site& site, RunControl& control);

enum class ExportFormat { Csv, Json, Report, Svg };

// Takes the next piece of an export; false when it could not be written.
using ExportSink = std::function<bool(const char* data, std::size_t size)>;

// Exactly the bytes tavrix-cli writes for the same site, handed to sink
// as they are made. False when the sink failed; throws std::bad_alloc when
// the study does not fit in memory.
bool WriteExport(const Site& site, ExportFormat format, const ExportSink& sink);
// The same, gathered in a string.
std::string ExportText(const Site& site, ExportFormat format);

// Where the plot puts the band, in the SVG's own units: its size, the box
// of the plot and the kHz at the box's edges. The renderer draws with the
// same mapping.
struct PlotAxis {
    double width = 0; // 0: no picture
    double height = 0;
    double plotLeft = 0;
    double plotRight = 1;
    double plotTop = 0;
    double plotBase = 0; // the frequency axis
    double fromKHz = 0;
    double toKHz = 1;

    double X(double kHz) const { return plotLeft + (kHz - fromKHz) / (toKHz - fromKHz) * (plotRight - plotLeft); }
    double KHz(double x) const { return fromKHz + (x - plotLeft) / (plotRight - plotLeft) * (toKHz - fromKHz); }
};

struct PlotPicture {
    std::string svg;
    PlotAxis axis;
};

// The plot as tavrix-cli draws it; with fromKHz < toKHz, of that span of
// the band only (the site's range narrowed to it). Empty when cancelled.
PlotPicture MakePlot(const Site& site, int fromKHz = 0, int toKHz = 0, const std::atomic<bool>* cancel = nullptr);

// The products of the site between two frequencies, for a plot's tooltip:
// one line each, "1a + 1b - 1c at 930 kHz: a 810, b 680 (KXYZ), c 560".
std::vector<std::string> ProductsBetween(const Site& site, int fromKHz, int toKHz, std::size_t most);
