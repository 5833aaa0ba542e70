/*
 * Three table models over a study. HitsTableModel shows every row in the study's own order, and it
 * and HitsViewModel both build cells through the static Cell. HitsViewModel holds a list of study
 * row indices that ArrangeRows filtered and sorted, shows them in blocks of FetchRows, and
 * VerdictsModel shows one line per protected channel. Each arrangement request raises generation_.
 * A large study is arranged on the study threads, and the result is shown only if no later request
 * came meanwhile. Show swaps the shown study and its rows together under one model reset.
 */
#include "study_window/hits_model.h"

#include "study_window/study_runner.h"

#include <QBrush>
#include <QColor>
#include <QCoreApplication>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QPalette>
#include <QStringList>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cstdint>

namespace {

// A carrier's cell: nothing for a negative index, as for b or c of a row without that carrier,
// otherwise its kHz, followed by its name when it has one.
QString Station(const StudyResult& result, int index)
{
    if (index < 0)
        return {};
    const SiteEntry& e = result.StudiedSite().carriers[static_cast<std::size_t>(index)];
    return e.name.empty() ? QString::number(e.kHz)
                          : QStringLiteral("%1 %2").arg(e.kHz).arg(QString::fromStdString(e.name));
}

} // namespace

void HitsTableModel::SetResult(const StudyResult& result)
{
    // The reset brackets the assignment so attached views drop every row they cached from the old
    // result.
    beginResetModel();
    result_ = result;
    endResetModel();
}

int HitsTableModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(result_.Size());
}

int HitsTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant HitsTableModel::data(const QModelIndex& index, int role) const
{
    return index.isValid() ? Cell(result_, static_cast<std::size_t>(index.row()), index.column(), role) : QVariant();
}

QVariant HitsTableModel::Cell(const StudyResult& result, std::size_t row, int column, int role)
{
    // Numeric columns are right aligned; alignment is answered before the row is read, for any
    // row.
    if (role == Qt::TextAlignmentRole) {
        const bool number =
            column == ProtectedColumn || column == OffsetColumn || column == OrderColumn || column == FrequencyColumn;
        return number ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole)
        return {};
    const StudyHit hit = result.Row(row);
    switch (column) {
    case ProtectedColumn:
        // A negative protectedKHz marks a row near no protected channel; its channel cells stay
        // empty.
        return hit.protectedKHz < 0 ? QVariant() : QVariant(hit.protectedKHz);
    case ProtectedNameColumn: {
        if (hit.protectedKHz < 0)
            return {};
        // The name comes from a linear search of the channel verdicts by kHz; the first match
        // wins, and none found leaves the cell empty.
        for (const SiteVerdict& v : result.Channels())
            if (v.channel.kHz == hit.protectedKHz)
                return QString::fromStdString(v.channel.name);
        return {};
    }
    case OffsetColumn:
        if (hit.protectedKHz < 0)
            return {};
        // A positive offset gets an explicit plus sign: 5 shows "+5", -3 shows "-3" and 0 shows
        // "0".
        return hit.offset > 0 ? QStringLiteral("+%1").arg(hit.offset) : QString::number(hit.offset);
    case OrderColumn:
        return hit.order;
    case ProductColumn:
        return QString::fromStdString(hit.label);
    case FrequencyColumn:
        return hit.kHz;
    case CarrierAColumn:
        return Station(result, hit.a);
    case CarrierBColumn:
        return Station(result, hit.b);
    case CarrierCColumn:
        return Station(result, hit.c);
    default:
        return {};
    }
}

QString HitsTableModel::ColumnTitle(int column)
{
    // Listed in the order of the Column enum and indexed directly by column, so a caller passes a
    // column below ColumnCount.
    static const char* const names[] = {"Protected kHz", "Channel",   "Offset",    "Order",    "Product",
                                        "Frequency kHz", "Carrier a", "Carrier b", "Carrier c"};
    return tr(names[column]);
}

QVariant HitsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Other roles and the vertical header fall back to the base class.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    return ColumnTitle(section);
}

std::vector<int> ArrangeRows(const StudyResult& result, const HitsArrangement& how, const std::atomic<bool>* stop)
{
    const auto stopped = [stop] { return stop && stop->load(); };
    // The stop flag is read once per 65536 rows, at k = 0 first, keeping the atomic load off most
    // of the loop.
    constexpr std::size_t LookEvery = 1 << 16;
    std::vector<int> rows;
    for (std::size_t k = 0; k < result.Size(); ++k) {
        if (k % LookEvery == 0 && stopped())
            return {};
        const int order = result.RowOrderAt(k);
        // A maxOrder of 0 keeps every order, and a channel of -1 keeps every channel.
        if ((how.maxOrder > 0 && order > how.maxOrder) || (how.oddOnly && order % 2 == 0) ||
            (how.channel >= 0 && result.RowProtected(k) != how.channel))
            continue;
        rows.push_back(static_cast<int>(k));
    }
    // A sort column of -1, or any outside the columns, leaves the filtered rows in the study's
    // order.
    if (how.sortColumn < 0 || how.sortColumn >= HitsTableModel::ColumnCount)
        return rows;
    // Product ranks are made only for a product sort; they are indexed by study row.
    const std::vector<int> ranks =
        how.sortColumn == HitsTableModel::ProductColumn ? result.ProductRanks() : std::vector<int>();
    const auto key = [&](std::size_t k) -> int {
        switch (how.sortColumn) {
        // Both channel columns sort by the same value, so the name column sorts as the kHz column
        // does.
        case HitsTableModel::ProtectedColumn:
        case HitsTableModel::ProtectedNameColumn:
            return result.RowProtected(k);
        case HitsTableModel::OffsetColumn:
            return result.RowKHz(k) - result.RowProtected(k);
        case HitsTableModel::OrderColumn:
            return result.RowOrderAt(k);
        case HitsTableModel::ProductColumn:
            return ranks[k];
        case HitsTableModel::FrequencyColumn:
            return result.RowKHz(k);
        default:
            // The carrier columns map to 0, 1 and 2 for a, b and c.
            return result.RowCarrierKHz(k, how.sortColumn - HitsTableModel::CarrierAColumn);
        }
    };
    // The key above the row's place in one number: one cheap comparison,
    // and equal keys keep the study's order.
    std::vector<std::uint64_t> keyed;
    keyed.reserve(rows.size());
    for (const int row : rows) {
        // Flipping the sign bit makes unsigned order match signed order: -1 becomes 0x7fffffff and
        // 0 becomes 0x80000000. The key fills the high 32 bits and the row the low 32, so key 5 at
        // row 7 is 0x8000000500000007, and equal keys sort by row.
        const auto biased = static_cast<std::uint32_t>(key(static_cast<std::size_t>(row))) ^ 0x80000000U;
        keyed.push_back(std::uint64_t{biased} << 32 | static_cast<std::uint32_t>(row));
    }
    if (stopped())
        return {};
    // Every sort builds fresh keys from the filtered rows.
    std::sort(keyed.begin(), keyed.end());
    // Descending is the ascending order reversed, so ties come in reversed study order.
    if (how.sortOrder == Qt::DescendingOrder)
        std::reverse(keyed.begin(), keyed.end());
    // keyed holds exactly one entry per kept row, so rows is overwritten in place; the low 32 bits
    // give back the row.
    for (std::size_t k = 0; k < keyed.size(); ++k)
        rows[k] = static_cast<int>(keyed[k] & 0xffffffffU);
    return rows;
}

HitsViewModel::~HitsViewModel()
{
    // The flag is shared with the worker's lambda, so it stays valid for the worker after the
    // model is gone.
    if (stop_)
        *stop_ = true;
}

void HitsViewModel::Stop()
{
    if (stop_)
        *stop_ = true;
    // Raising the generation makes any arrangement still coming no longer match, so it is dropped
    // when it finishes.
    ++generation_;
}

void HitsViewModel::SetResult(const StudyResult& result)
{
    // The shown result_ changes only when an arrangement of wanted_ is shown.
    wanted_ = result;
    Arrange();
}

void HitsViewModel::SetMaxOrder(int maxOrder)
{
    // An unchanged value starts no new arrangement; the same holds for the other setters and sort.
    if (how_.maxOrder == maxOrder)
        return;
    how_.maxOrder = maxOrder;
    Arrange();
}

void HitsViewModel::SetOddOnly(bool oddOnly)
{
    if (how_.oddOnly == oddOnly)
        return;
    how_.oddOnly = oddOnly;
    Arrange();
}

void HitsViewModel::SetChannel(int kHz)
{
    if (how_.channel == kHz)
        return;
    how_.channel = kHz;
    Arrange();
}

void HitsViewModel::sort(int column, Qt::SortOrder order)
{
    if (how_.sortColumn == column && how_.sortOrder == order)
        return;
    how_.sortColumn = column;
    how_.sortOrder = order;
    Arrange();
}

void HitsViewModel::Arrange()
{
    // The previous worker, if any, is told to stop before the new one is counted.
    if (stop_)
        *stop_ = true;
    const unsigned generation = ++generation_;
    // Copies, so the worker and later edits never share the study or the arrangement.
    const StudyResult study = wanted_;
    const HitsArrangement how = how_;
    // Small studies are arranged here, without a stop flag, and shown at once.
    if (study.Size() <= ArrangeAtOnceRows) {
        Show(generation, study, ArrangeRows(study, how));
        return;
    }
    // Each worker gets its own flag; an overtaken worker keeps its set flag through its shared
    // copy.
    stop_ = std::make_shared<std::atomic<bool>>(false);
    // pending_ counts every worker, overtaken ones too, and drops only in the finished handler, so
    // WaitForArrangement waits for each.
    ++pending_;
    auto* watcher = new QFutureWatcher<std::vector<int>>(this);
    connect(watcher, &QFutureWatcher<std::vector<int>>::finished, this, [this, watcher, generation, study] {
        --pending_;
        watcher->deleteLater();
        // A stopped worker returns an empty list, but Arrange and Stop raise generation_ whenever
        // they set the flag, so that list is never shown.
        if (generation == generation_)
            Show(generation, study, watcher->future().takeResult());
    });
    watcher->setFuture(
        QtConcurrent::run(StudyThreads(), [study, how, stop = stop_] { return ArrangeRows(study, how, stop.get()); }));
}

void HitsViewModel::Show(unsigned generation, const StudyResult& result, std::vector<int> rows)
{
    // newResult tells listeners whether the study changed or only its arrangement.
    const bool newResult = !result.Same(result_);
    beginResetModel();
    result_ = result;
    rows_ = std::move(rows);
    // The table first takes at most FetchRows rows; fetchMore adds the rest.
    fetched_ = std::min(rows_.size(), FetchRows);
    // shown_ equal to generation_ makes Arranging report false.
    shown_ = generation;
    endResetModel();
    emit Arranged(newResult);
}

void HitsViewModel::WaitForArrangement()
{
    while (pending_ > 0) {
        // Events are processed so the watchers' finished handlers run and lower pending_; the
        // short sleep keeps the loop from spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
}

int HitsViewModel::rowCount(const QModelIndex& parent) const
{
    // Only the rows taken so far are reported.
    return parent.isValid() ? 0 : static_cast<int>(fetched_);
}

bool HitsViewModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && fetched_ < rows_.size();
}

void HitsViewModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    // With 600000 rows arranged, the view takes 250000, then 250000, then 100000.
    const std::size_t more = std::min(rows_.size() - fetched_, FetchRows);
    // The last index is inclusive, hence the -1.
    beginInsertRows({}, static_cast<int>(fetched_), static_cast<int>(fetched_ + more) - 1);
    fetched_ += more;
    endInsertRows();
}

int HitsViewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : HitsTableModel::ColumnCount;
}

QVariant HitsViewModel::data(const QModelIndex& index, int role) const
{
    // StudyRow here is the member that maps a view row through rows_ to the study's row.
    return index.isValid() ? HitsTableModel::Cell(result_, StudyRow(index.row()), index.column(), role) : QVariant();
}

QVariant HitsViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    return HitsTableModel::ColumnTitle(section);
}

void VerdictsModel::SetVerdicts(std::vector<SiteVerdict> verdicts)
{
    beginResetModel();
    verdicts_ = std::move(verdicts);
    endResetModel();
}

int VerdictsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(verdicts_.size());
}

int VerdictsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString VerdictsModel::ByOrderText(const SiteVerdict& verdict)
{
    QStringList parts;
    // Only orders with hits are listed, lowest first: "order 3: 2, order 5: 1"; a channel without
    // hits gives an empty text.
    for (std::size_t order = 0; order < verdict.hitsByOrder.size(); ++order)
        if (verdict.hitsByOrder[order] > 0)
            parts << QStringLiteral("order %1: %2").arg(order).arg(verdict.hitsByOrder[order]);
    return parts.join(QStringLiteral(", "));
}

QString VerdictsModel::VerdictText(const SiteVerdict& verdict)
{
    const QString hits = verdict.hits == 1 ? tr("1 hit") : tr("%1 hits").arg(verdict.hits);
    // None ignores the count; Part gives, for 2 hits and 1000 to 1020 kHz checked, "2 hits; only
    // 1000 to 1020 kHz checked".
    switch (verdict.checked) {
    case CheckedPart::None:
        return tr("outside the range, not checked");
    case CheckedPart::Part:
        return tr("%1; only %2 to %3 kHz checked").arg(hits).arg(verdict.checkedFrom).arg(verdict.checkedTo);
    case CheckedPart::All:
        break;
    }
    // Only a fully checked channel can read "clean".
    return verdict.hits == 0 ? tr("clean") : hits;
}

QVariant VerdictsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const SiteVerdict& v = verdicts_[static_cast<std::size_t>(index.row())];
    // Only the verdict column is coloured: Partial when the guard band was not checked in full,
    // otherwise Bad for any hit and Good for none.
    if (role == Qt::ForegroundRole && index.column() == VerdictColumn) {
        const QColor base = QGuiApplication::palette().color(QPalette::Base);
        if (v.checked != CheckedPart::All)
            return QBrush(ToneColour(Tone::Partial, base));
        return QBrush(ToneColour(v.hits > 0 ? Tone::Bad : Tone::Good, base));
    }
    if (role == Qt::TextAlignmentRole)
        return index.column() == ChannelColumn || index.column() == HitsColumn
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case ChannelColumn:
        return v.channel.kHz;
    case NameColumn:
        return QString::fromStdString(v.channel.name);
    case HitsColumn:
        return v.hits;
    case ByOrderColumn:
        return ByOrderText(v);
    case VerdictColumn:
        return VerdictText(v);
    default:
        return {};
    }
}

QVariant VerdictsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Listed in the order of the Column enum.
    static const char* const names[] = {"Channel kHz", "Name", "Hits", "Hits by order", "Verdict"};
    return tr(names[section]);
}
