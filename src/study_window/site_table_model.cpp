/*
 * Keeps one site list as typed text, one Row per table row, with two problem vectors that run
 * parallel to rows_ and are rebuilt by Recheck after every change. data() turns a cell's problem
 * into a tooltip, a red foreground and a faint red background. Each edit, removal, paste or range
 * updates rows_, calls Recheck before the matching end of the insert or remove, then signals the
 * view and emits EntriesEdited. Entries() hands out only rows whose cells both passed.
 */
#include "study_window/site_table_model.h"
#include "study_window/tone.h"

#include <QGuiApplication>
#include <QPalette>

#include <QBrush>
#include <QColor>
#include <QRegularExpression>
#include <map>

SiteTableModel::SiteTableModel(SiteList list, QObject* parent) : QAbstractTableModel(parent), list_(list) {}

int SiteTableModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat, so a valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int SiteTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

namespace {

QColor BadColour()
{
    // The palette is read on each call, so the colour follows the current palette's base colour.
    return ToneColour(Tone::Bad, QGuiApplication::palette().color(QPalette::Base));
}

} // namespace

QVariant SiteTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    // Problem is looked up once here for every role, even for roles that do not use it.
    const QString problem = Problem(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return index.column() == KHzColumn ? row.kHz : row.name;
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        // An invalid QVariant means a good cell shows no tooltip at all.
        return problem.isEmpty() ? QVariant() : QVariant(problem);
    case Qt::ForegroundRole:
        return problem.isEmpty() ? QVariant() : QVariant(QBrush(BadColour()));
    case Qt::BackgroundRole: {
        if (problem.isEmpty())
            return {};
        QColor tint = BadColour();
        // The background uses the same colour as the text at alpha 48 out of 255, a light wash
        // behind it.
        tint.setAlpha(48);
        return QBrush(tint);
    }
    case Qt::TextAlignmentRole:
        return index.column() == KHzColumn ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    default:
        return {};
    }
}

QVariant SiteTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return section == KHzColumn ? tr("kHz") : tr("Name");
}

Qt::ItemFlags SiteTableModel::flags(const QModelIndex& index) const
{
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

bool SiteTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    Row& row = rows_[static_cast<std::size_t>(index.row())];
    QString& cell = index.column() == KHzColumn ? row.kHz : row.name;
    // Compared after trimming, so an edit that only adds spaces returns true without a Recheck or
    // any signal.
    const QString text = value.toString().trimmed();
    if (cell == text)
        return true;
    cell = text;
    Recheck();
    // The whole table is refreshed because Recheck can change the problems of other rows, such as
    // the twin of a duplicate.
    emit dataChanged(this->index(0, 0), this->index(rowCount() - 1, ColumnCount - 1));
    emit EntriesEdited();
    return true;
}

bool SiteTableModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || count < 1 || row + count > rowCount())
        return false;
    beginRemoveRows({}, row, row + count - 1);
    rows_.erase(rows_.begin() + row, rows_.begin() + row + count);
    // Recheck runs before endRemoveRows so the problem vectors already match rows_ when views
    // query the remaining rows.
    Recheck();
    endRemoveRows();
    // std::max keeps the bottom row at 0 when every row was removed.
    emit dataChanged(index(0, 0), index(std::max(0, rowCount() - 1), ColumnCount - 1));
    emit EntriesEdited();
    return true;
}

int SiteTableModel::AppendRow(const QString& kHz, const QString& name)
{
    const int place = rowCount();
    beginInsertRows({}, place, place);
    rows_.push_back({kHz.trimmed(), name.trimmed()});
    // Recheck comes before endInsertRows because views may read data() for the new row, and that
    // reads the problem vectors.
    Recheck();
    endInsertRows();
    emit EntriesEdited();
    return place;
}

int SiteTableModel::Paste(const QString& text)
{
    std::vector<Row> added;
    // Only the first comma, semicolon or tab splits a line, so "7100,Relay;A" gives kHz "7100" and
    // name "Relay;A".
    static const QRegularExpression separator(QStringLiteral("[,;\t]"));
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r?\n|\r")))) {
        if (line.trimmed().isEmpty())
            continue;
        const qsizetype cut = line.indexOf(separator);
        added.push_back(cut < 0 ? Row{line.trimmed(), {}} : Row{line.left(cut).trimmed(), line.mid(cut + 1).trimmed()});
    }
    // Text with only blank lines changes nothing and emits nothing.
    if (added.empty())
        return 0;
    beginInsertRows({}, rowCount(), rowCount() + static_cast<int>(added.size()) - 1);
    rows_.insert(rows_.end(), added.begin(), added.end());
    Recheck();
    endInsertRows();
    emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
    emit EntriesEdited();
    return static_cast<int>(added.size());
}

QString SiteTableModel::AddRange(const QString& text)
{
    std::vector<int> values;
    // On a problem the table is left unchanged and the reason is returned.
    const std::string problem = ExpandRangeText(list_, text.trimmed().toStdString(), values);
    if (!problem.empty())
        return QString::fromStdString(problem);
    beginInsertRows({}, rowCount(), rowCount() + static_cast<int>(values.size()) - 1);
    for (const int kHz : values)
        rows_.push_back({QString::number(kHz), {}});
    Recheck();
    endInsertRows();
    emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
    emit EntriesEdited();
    return {};
}

void SiteTableModel::SetEntries(const std::vector<SiteEntry>& entries)
{
    beginResetModel();
    rows_.clear();
    for (const SiteEntry& e : entries)
        rows_.push_back({QString::number(e.kHz), QString::fromStdString(e.name)});
    Recheck();
    endResetModel();
}

std::vector<SiteEntry> SiteTableModel::Entries() const
{
    std::vector<SiteEntry> entries;
    for (std::size_t k = 0; k < rows_.size(); ++k) {
        // A blank kHz cell leaves the row out, even when it has no problem.
        if (rows_[k].kHz.isEmpty() || !kHzProblems_[k].isEmpty() || !nameProblems_[k].isEmpty())
            continue;
        entries.push_back({rows_[k].kHz.toInt(), rows_[k].name.toStdString()});
    }
    return entries;
}

QString SiteTableModel::Problem(int row, int column) const
{
    // A row outside the table reads as good.
    if (row < 0 || row >= rowCount())
        return {};
    const auto k = static_cast<std::size_t>(row);
    return column == KHzColumn ? kHzProblems_[k] : nameProblems_[k];
}

QString SiteTableModel::FirstProblem() const
{
    for (std::size_t k = 0; k < rows_.size(); ++k) {
        // The kHz cell is checked before the name cell, row by row, so the first bad cell in
        // reading order is reported.
        if (!kHzProblems_[k].isEmpty())
            return tr("Row %1, kHz: %2").arg(k + 1).arg(kHzProblems_[k]);
        if (!nameProblems_[k].isEmpty())
            return tr("Row %1, name: %2").arg(k + 1).arg(nameProblems_[k]);
    }
    return {};
}

// Every cell again: a duplicate is bad wherever its twin is, and editing one
// row can clear another's problem.
void SiteTableModel::Recheck()
{
    // Every problem is cleared first; only the checks below set one again.
    kHzProblems_.assign(rows_.size(), {});
    nameProblems_.assign(rows_.size(), {});
    std::map<int, std::size_t> first; // the first row of each value
    std::map<int, std::size_t> named; // the first row that names it
    for (std::size_t k = 0; k < rows_.size(); ++k) {
        const Row& row = rows_[k];
        // A fully blank row is fine; a name without a kHz is not.
        if (row.kHz.isEmpty()) {
            if (!row.name.isEmpty())
                kHzProblems_[k] = tr("missing kHz for the name");
            continue;
        }
        int kHz = 0;
        const std::string problem = CheckKHzText(list_, row.kHz.toStdString(), kHz);
        if (!problem.empty()) {
            kHzProblems_[k] = QString::fromStdString(problem);
        } else if (const auto it = first.find(kHz); it != first.end() && list_ == SiteList::Carriers) {
            kHzProblems_[k] = tr("%1 kHz is given twice (row %2)").arg(kHz).arg(it->second + 1);
        } else {
            // A protected channel may be listed twice (it is one channel), but
            // not under two names.
            first.emplace(kHz, k);
            if (!row.name.isEmpty()) {
                // The first row that names a channel sets its name. For rows 10 "A", 10 and 10
                // "B", the unnamed row is fine and row 3 is marked "(row 1)".
                const auto twin = named.find(kHz);
                if (twin == named.end())
                    named.emplace(kHz, k);
                else if (rows_[twin->second].name != row.name)
                    kHzProblems_[k] = tr("%1 kHz is named twice differently (row %2)").arg(kHz).arg(twin->second + 1);
            }
        }
        // The name is checked even when the kHz cell is bad, so both cells can show problems.
        if (!row.name.isEmpty())
            nameProblems_[k] = QString::fromStdString(CheckNameText(row.name.toStdString()));
    }
}
