#include "study_window/hits_model.h"

#include <QBrush>
#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <QStringList>

void HitsTableModel::SetResult(const StudyResult& result)
{
    beginResetModel();
    result_ = result;
    endResetModel();
}

int HitsTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(result_.Size());
}

int HitsTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString HitsTableModel::Station(int index) const
{
    if (index < 0)
        return {};
    const SiteEntry& e = result_.StudiedSite().carriers[static_cast<std::size_t>(index)];
    return e.name.empty() ? QString::number(e.kHz)
                          : QStringLiteral("%1 %2").arg(e.kHz).arg(QString::fromStdString(e.name));
}

QVariant HitsTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::TextAlignmentRole) {
        const int c = index.column();
        const bool number = c == ProtectedColumn || c == OffsetColumn || c == OrderColumn || c == FrequencyColumn;
        return number ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole)
        return {};
    const StudyHit hit = result_.Row(static_cast<std::size_t>(index.row()));
    switch (index.column()) {
    case ProtectedColumn:
        return hit.protectedKHz < 0 ? QVariant() : QVariant(hit.protectedKHz);
    case ProtectedNameColumn: {
        if (hit.protectedKHz < 0)
            return {};
        for (const SiteVerdict& v : result_.Channels())
            if (v.channel.kHz == hit.protectedKHz)
                return QString::fromStdString(v.channel.name);
        return {};
    }
    case OffsetColumn:
        if (hit.protectedKHz < 0)
            return {};
        return hit.offset > 0 ? QStringLiteral("+%1").arg(hit.offset) : QString::number(hit.offset);
    case OrderColumn:
        return hit.order;
    case ProductColumn:
        return QString::fromStdString(hit.label);
    case FrequencyColumn:
        return hit.kHz;
    case CarrierAColumn:
        return Station(hit.a);
    case CarrierBColumn:
        return Station(hit.b);
    case CarrierCColumn:
        return Station(hit.c);
    default:
        return {};
    }
}

QVariant HitsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const names[] = {"Protected kHz", "Channel",   "Offset",    "Order",    "Product",
                                        "Frequency kHz", "Carrier a", "Carrier b", "Carrier c"};
    return tr(names[section]);
}

bool HitsTableModel::RowLess(int left, int right, int column) const
{
    const auto l = static_cast<std::size_t>(left);
    const auto r = static_cast<std::size_t>(right);
    const auto key = [&](std::size_t k) -> long long {
        switch (column) {
        case ProtectedColumn:
        case ProtectedNameColumn:
            return result_.RowProtected(k);
        case OffsetColumn:
            return result_.RowKHz(k) - result_.RowProtected(k);
        case OrderColumn:
            return result_.RowOrderAt(k);
        case FrequencyColumn:
            return result_.RowKHz(k);
        default:
            return 0;
        }
    };
    if (column == ProductColumn || column >= CarrierAColumn) {
        const QString a = data(index(left, column), Qt::DisplayRole).toString();
        const QString b = data(index(right, column), Qt::DisplayRole).toString();
        if (a != b)
            return column == ProductColumn ? a.toUtf8() < b.toUtf8()
                                           : a.section(' ', 0, 0).toInt() < b.section(' ', 0, 0).toInt();
        return left < right;
    }
    const long long a = key(l);
    const long long b = key(r);
    return a != b ? a < b : left < right;
}

void HitsFilterModel::SetMaxOrder(int maxOrder)
{
    maxOrder_ = maxOrder;
    invalidateRowsFilter();
}

void HitsFilterModel::SetOddOnly(bool oddOnly)
{
    oddOnly_ = oddOnly;
    invalidateRowsFilter();
}

void HitsFilterModel::SetChannel(int kHz)
{
    channel_ = kHz;
    invalidateRowsFilter();
}

bool HitsFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    const auto* model = static_cast<const HitsTableModel*>(sourceModel());
    const auto k = static_cast<std::size_t>(sourceRow);
    const int order = model->Result().RowOrderAt(k);
    if (maxOrder_ > 0 && order > maxOrder_)
        return false;
    if (oddOnly_ && order % 2 == 0)
        return false;
    return channel_ < 0 || model->Result().RowProtected(k) == channel_;
}

bool HitsFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    return static_cast<const HitsTableModel*>(sourceModel())->RowLess(left.row(), right.row(), left.column());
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
    for (std::size_t order = 0; order < verdict.hitsByOrder.size(); ++order)
        if (verdict.hitsByOrder[order] > 0)
            parts << QStringLiteral("order %1: %2").arg(order).arg(verdict.hitsByOrder[order]);
    return parts.join(QStringLiteral(", "));
}

QString VerdictsModel::VerdictText(const SiteVerdict& verdict)
{
    const QString hits = verdict.hits == 1 ? tr("1 hit") : tr("%1 hits").arg(verdict.hits);
    switch (verdict.checked) {
    case CheckedPart::None:
        return tr("outside the range, not checked");
    case CheckedPart::Part:
        return tr("%1; only %2 to %3 kHz checked").arg(hits).arg(verdict.checkedFrom).arg(verdict.checkedTo);
    case CheckedPart::All:
        break;
    }
    return verdict.hits == 0 ? tr("clean") : hits;
}

QVariant VerdictsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const SiteVerdict& v = verdicts_[static_cast<std::size_t>(index.row())];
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
    static const char* const names[] = {"Channel kHz", "Name", "Hits", "Hits by order", "Verdict"};
    return tr(names[section]);
}
