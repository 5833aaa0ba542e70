#pragma once

// The site study window: the site on the left (carriers, protected channels,
// options), the answer on the right (plot, hits, verdicts), recomputed on
// every edit.

#include "study_window/study_engine.h"

#include <QMainWindow>
#include <QMessageBox>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPrinter;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTableView;
class QTimer;
class HitsTableModel;
class HitsViewModel;
class PlotWidget;
class SiteTableModel;
class StudyRunner;
class VerdictsModel;

// The questions the window asks the user; tests answer them instead.
struct StudyPrompts {
    std::function<QMessageBox::StandardButton(QWidget*, const QString&)> askSave;
    std::function<void(QWidget*, const QString&)> warn;
    // Empty when the user cancels.
    std::function<QString(QWidget*, const QString& caption, const QString& filter, bool save)> fileName;

    static StudyPrompts Dialogs();
};

class StudyWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit StudyWindow(StudyPrompts prompts = StudyPrompts::Dialogs(), QWidget* parent = nullptr);
    ~StudyWindow() override;
    StudyWindow(const StudyWindow&) = delete;
    StudyWindow& operator=(const StudyWindow&) = delete;
    StudyWindow(StudyWindow&&) = delete;
    StudyWindow& operator=(StudyWindow&&) = delete;

    // The site as the inputs show it; good rows only.
    Site CurrentSite() const;
    // The site of the answer shown: the last one without bad input.
    const Site& StudiedSite() const { return lastGood_; }
    void SetSite(const Site& site);

    bool OpenFile(const QString& path);
    bool SaveTo(const QString& path);
    bool ExportTo(ExportFormat format, const QString& path);
    void PrintReport(QPrinter& printer);
    // Asks Save / Discard / Cancel when the site has unsaved changes; false
    // when the user keeps the window open.
    bool MaybeSave();
    void NewSite();

    QString FileName() const { return fileName_; }
    // The text under the site tables: the first bad cell, or nothing.
    QString ProblemText() const;
    bool StudyRunning() const;
    // Thousandths of the running (or last cancelled) study done; -1 when unknown.
    int StudyProgress() const;
    void WaitForStudy();

    SiteTableModel* Carriers() const { return carriers_; }
    SiteTableModel* Protected() const { return protected_; }
    HitsTableModel* Hits() const { return hits_; }
    HitsViewModel* HitsView() const { return hitsView_; }
    VerdictsModel* Verdicts() const { return verdicts_; }
    QTableView* HitsTable() const { return hitsTable_; }
    PlotWidget* Plot() const { return plot_; }
    QTableView* CarriersTable() const { return carriersTable_; }
    QTableView* ProtectedTable() const { return protectedTable_; }

    // The rows selected in the hits table as CSV, as put on the clipboard.
    QString SelectedRowsCsv() const;
    void SelectRowsBetween(int fromKHz, int toKHz);

    QSpinBox* guardBox = nullptr;
    QSpinBox* orderBox = nullptr;
    QComboBox* maxOrderBox = nullptr;
    QCheckBox* oddOnlyBox = nullptr;
    QCheckBox* threeSignalBox = nullptr;
    QComboBox* rangeBox = nullptr;
    QSpinBox* lowerBox = nullptr;
    QSpinBox* upperBox = nullptr;
    QComboBox* viewOrderBox = nullptr;
    QCheckBox* viewOddBox = nullptr;
    QComboBox* viewChannelBox = nullptr;
    QPushButton* cancelButton = nullptr;

signals:
    void StudyShown();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildSitePanel(QWidget* panel);
    void BuildAnswerPanel(QSplitter* answer);
    void BuildMenus();
    QTableView* MakeSiteTable(SiteTableModel* model, const QString& name);
    void SiteEdited();
    void ShowResult(const StudyResult& result);
    void ShowArranged(bool newResult);
    void FitHitsColumns();
    void UpdateProgress();
    void UpdateStatus();
    void UpdateViewChannels();
    void ChangeRangePreset(int index);
    void SelectionChanged();
    void AddRecent(const QString& path);
    void UpdateRecentMenu();
    void RestoreState();
    void StoreState();
    bool SaveAs();
    void Open();
    void Export(ExportFormat format);
    void Print();
    void CopyRows();
    SiteTableModel* FocusedSiteModel(QTableView** view = nullptr) const;
    void AddRow();
    void RemoveRows();
    void PasteRows();
    void AddRange();
    void SetFileName(const QString& path);

    StudyPrompts prompts_;
    SiteTableModel* carriers_ = nullptr;
    SiteTableModel* protected_ = nullptr;
    QTableView* carriersTable_ = nullptr;
    QTableView* protectedTable_ = nullptr;
    QLabel* problemLabel_ = nullptr;
    HitsTableModel* hits_ = nullptr;
    HitsViewModel* hitsView_ = nullptr;
    QTableView* hitsTable_ = nullptr;
    VerdictsModel* verdicts_ = nullptr;
    QTableView* verdictsTable_ = nullptr;
    PlotWidget* plot_ = nullptr;
    QSplitter* mainSplitter_ = nullptr;
    QSplitter* answerSplitter_ = nullptr;
    StudyRunner* runner_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QTimer* progressTimer_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QStringList recent_;
    QString fileName_;
    Site lastGood_;
    Site lastStarted_;
    bool started_ = false;
    bool loading_ = false;          // SetSite is filling the inputs
    bool hitsColumnsSized_ = false; // restored, or fitted to the first rows
    QString problem_;
};
