#pragma once

// The rows of a study as a table, the quick view over them, and the
// verdict of each protected channel.

#include "study_window/study_engine.h"
#include "study_window/tone.h"

#include <QAbstractTableModel>

#include <atomic>
#include <memory>
#include <vector>

// All the rows of a study, in the study's own order.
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
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // One cell of a study's row, shared with the view below.
    static QVariant Cell(const StudyResult& result, std::size_t row, int column, int role);
    static QString ColumnTitle(int column);

private:
    StudyResult result_;
};

// What the hits table shows of a study: the rows the quick view keeps (up to
// a maximum order, odd orders only, one protected channel), sorted by a
// column or in the study's own order.
struct HitsArrangement {
    int maxOrder = 0; // 0: all
    bool oddOnly = false;
    int channel = -1;    // -1: every channel
    int sortColumn = -1; // -1: the study's order
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
};

// The study's rows that the arrangement keeps, in its order; ties keep the
// study's order (reversed when descending). Empty once stop is set.
std::vector<int> ArrangeRows(const StudyResult& result, const HitsArrangement& how,
                             const std::atomic<bool>* stop = nullptr);

// The hits table's model: a list of the study's rows in view order. A new
// study, a sort or a filter of a large study is arranged on the study
// threads while the table goes on showing the last arrangement, which the
// new one replaces with a reset when it is done; an arrangement overtaken by
// a later request is dropped. Small studies are arranged at once, so an
// edit shows its answer without a trip through another thread.
class HitsViewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr std::size_t ArrangeAtOnceRows = 20000;
    // The table takes the rows in parts of this many as it is scrolled to
    // their end: a view keeps a record of each of its rows, and making
    // millions of them at once would stop the window for a while.
    static constexpr std::size_t FetchRows = 250000;

    using QAbstractTableModel::QAbstractTableModel;
    ~HitsViewModel() override;
    HitsViewModel(const HitsViewModel&) = delete;
    HitsViewModel& operator=(const HitsViewModel&) = delete;
    HitsViewModel(HitsViewModel&&) = delete;
    HitsViewModel& operator=(HitsViewModel&&) = delete;

    // Drops an arrangement still being made on the study threads.
    void Stop();

    void SetResult(const StudyResult& result);
    void SetMaxOrder(int maxOrder); // 0: all
    void SetOddOnly(bool oddOnly);
    void SetChannel(int kHz); // -1: every channel
    void sort(int column, Qt::SortOrder order) override;

    // The study shown, and the place in it of a row of the table.
    const StudyResult& Result() const { return result_; }
    std::size_t StudyRow(int viewRow) const
    {
        return static_cast<std::size_t>(rows_[static_cast<std::size_t>(viewRow)]);
    }
    // The rows of the arrangement, also those the table has not taken yet.
    int ArrangedRows() const { return static_cast<int>(rows_.size()); }
    // An arrangement is on its way.
    bool Arranging() const { return shown_ != generation_; }
    // Runs the event loop until no arrangement is on its way.
    void WaitForArrangement();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    // The table shows the arrangement last asked for; newResult when it
    // brought another study.
    void Arranged(bool newResult);

private:
    void Arrange();
    void Show(unsigned generation, const StudyResult& result, std::vector<int> rows);

    StudyResult result_;      // shown
    std::vector<int> rows_;   // shown, in view order
    std::size_t fetched_ = 0; // of rows_, by the table
    StudyResult wanted_;      // what the next arrangement is of
    HitsArrangement how_;
    unsigned generation_ = 0; // of the last request
    unsigned shown_ = 0;      // of the arrangement shown
    std::shared_ptr<std::atomic<bool>> stop_;
    int pending_ = 0; // arrangements still working, also overtaken ones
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
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // "clean", "3 hits", "outside the range, not checked", ...
    static QString VerdictText(const SiteVerdict& verdict);
    static QString ByOrderText(const SiteVerdict& verdict);

private:
    std::vector<SiteVerdict> verdicts_;
};
