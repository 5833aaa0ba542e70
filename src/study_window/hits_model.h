#pragma once

// The rows of a study as a table, the quick view over them, and the
// verdict of each protected channel.

#include "study_window/study_engine.h"
#include "study_window/tone.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

class HitsTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        ProtectedColumn,
        ProtectedNameColumn,
        OffsetColumn,
        OrderColumn,
        ProductColumn,
        FrequencyColumn,
        CarrierAColumn,
        CarrierBColumn,
        CarrierCColumn,
        ColumnCount
    };

    using QAbstractTableModel::QAbstractTableModel;

    void SetResult(const StudyResult& result);
    const StudyResult& Result() const { return result_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Compares two rows by a column as numbers (by the label's bytes for the
    // product), then by their place in the study.
    bool RowLess(int left, int right, int column) const;

private:
    QString Station(int index) const;

    StudyResult result_;
};

// Sorts by any column and shows the rows up to a maximum order, odd orders
// only, of one protected channel: a view over the computed study.
class HitsFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void SetMaxOrder(int maxOrder); // 0: all
    void SetOddOnly(bool oddOnly);
    void SetChannel(int kHz); // -1: every channel

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    int maxOrder_ = 0;
    bool oddOnly_ = false;
    int channel_ = -1;
};

class VerdictsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ChannelColumn, NameColumn, HitsColumn, ByOrderColumn, VerdictColumn, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void SetVerdicts(std::vector<SiteVerdict> verdicts);
    const std::vector<SiteVerdict>& Verdicts() const { return verdicts_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // "clean", "3 hits", "outside the range, not checked", ...
    static QString VerdictText(const SiteVerdict& verdict);
    static QString ByOrderText(const SiteVerdict& verdict);

private:
    std::vector<SiteVerdict> verdicts_;
};
