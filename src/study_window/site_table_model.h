#pragma once

// One list of the site (the carriers or the protected channels) as the user
// types it: a kHz cell and a name cell per row, kept as typed, each checked
// on the spot. A bad cell keeps its text and says why; the list hands the
// study only its good rows.

#include "study_window/study_engine.h"

#include <QAbstractTableModel>
#include <QString>
#include <vector>

class SiteTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { KHzColumn, NameColumn, ColumnCount };

    explicit SiteTableModel(SiteList list, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;

    // Appends a row; returns its place.
    int AppendRow(const QString& kHz, const QString& name = {});
    // Lines of "kHz", "kHz,name" or "kHz<Tab>name", as a spreadsheet copies
    // them; blank lines skipped. Returns how many rows were added.
    int Paste(const QString& text);
    // FROM-TO/STEP; empty on success, else the reason.
    QString AddRange(const QString& text);

    void SetEntries(const std::vector<SiteEntry>& entries);
    // The good rows, in table order; a row with any bad cell is left out.
    std::vector<SiteEntry> Entries() const;
    // The reason a cell is bad; empty when it is good.
    QString Problem(int row, int column) const;
    // "Row 3, kHz: 'x' is not a whole number" for the first bad cell; empty when none.
    QString FirstProblem() const;

signals:
    void EntriesEdited();

private:
    struct Row {
        QString kHz;
        QString name;
    };
    void Recheck();

    SiteList list_;
    std::vector<Row> rows_;
    std::vector<QString> kHzProblems_;
    std::vector<QString> nameProblems_;
};
