/*
 * The main window of a site study, with the site's input on the left and the answer on the right.
 * Every edit goes through SiteEdited, which finds the first input problem or starts the study on
 * StudyRunner and the plot on PlotWidget. The runner's Finished signal reaches ShowResult, which
 * hands the result to HitsViewModel to sort and filter, and that model's Arranged signal reaches
 * ShowArranged, which fills the hits and verdict tables. lastGood_ holds the site of the last
 * shown answer, and exports and printing use it, while problem_ stops saving. Site files are read
 * with a size bound and saved whole or not at all, and recent files, geometry, splitters and
 * column widths live in QSettings.
 */
#include "study_window/study_window.h"

#include "base/sysutils/file_save.h"
#include "base/sysutils/posix_file.h"
#include "study_window/hits_model.h"
#include "study_window/plot_widget.h"
#include "study_window/site_table_model.h"
#include "study_window/study_runner.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <new>
#include <set>

namespace {

// How many paths the Open Recent menu keeps; AddRecent drops the oldest beyond it.
constexpr int MostRecent = 8;
// 16 * 1024 * 1024 = 16 777 216 bytes, the bound given to ReadSmallFile; the "larger than 16 MiB"
// message in OpenFile must agree with it.
constexpr std::size_t MostSiteFileBytes = std::size_t{16} * 1024 * 1024;
// A study that ends sooner than this never shows the progress bar or the cancel button, because
// the timer started in SiteEdited checks that the runner is still running before showing them.
constexpr int ShowProgressAfterMs = 150;
// Rows looked at to fit a column to its contents.
constexpr int SampledRows = 100;

// One entry of the frequency range combo box: its text and the limits it writes into the lower and
// upper boxes. The combo box's indexes are the array's indexes.
struct RangePreset {
    const char* text;
    int lower;
    int upper;
};
// "Custom" keeps whatever limits are typed.
constexpr RangePreset RangePresets[] = {{"None", 0, 0},
                                        {"FIM 21 (530 to 1700 kHz)", 530, 1700},
                                        {"FIM 41 (530 to 5000 kHz)", 530, 5000},
                                        {"Custom", -1, -1}};
// The index of "Custom" in RangePresets. ChangeRangePreset ignores it, SetSite falls back to it
// when no other preset matches, and typing a limit by hand switches to it.
constexpr int CustomRange = 3;

// The filter of the open and save dialogs; it goes through tr before use.
const char* const SiteFilter = "Site files (*.tavrix);;All files (*)";

// One export: the engine's format, the menu text, the suffix added to a name typed without one,
// and the save dialog's filter.
struct ExportKind {
    ExportFormat format;
    const char* menuText;
    const char* suffix;
    const char* filter;
};
// The Export menu lists these in array order, which is not the order of ExportFormat's values;
// Export finds an entry by its format, not by its place.
constexpr ExportKind ExportKinds[] = {
    {ExportFormat::Csv, "&CSV...", "csv", "CSV files (*.csv)"},
    {ExportFormat::Json, "&JSON...", "json", "JSON files (*.json)"},
    {ExportFormat::Svg, "&SVG plot...", "svg", "SVG images (*.svg)"},
    {ExportFormat::Report, "&Report...", "txt", "Text files (*.txt)"},
};

} // namespace

// The window asks the user only through these three function objects, and this builds them from
// Qt's standard dialogs. askSave offers Save, Discard and Cancel with Save as the default.
StudyPrompts StudyPrompts::Dialogs()
{
    StudyPrompts prompts;
    prompts.askSave = [](QWidget* parent, const QString& text) {
        return QMessageBox::question(parent, QObject::tr("Unsaved changes"), text,
                                     QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    };
    prompts.warn = [](QWidget* parent, const QString& text) {
        QMessageBox::warning(parent, QObject::tr("Tavrix Site Study"), text);
    };
    // One function serves both dialogs: save chooses a save dialog, and no starting directory is
    // given.
    prompts.fileName = [](QWidget* parent, const QString& caption, const QString& filter, bool save) {
        return save ? QFileDialog::getSaveFileName(parent, caption, {}, filter)
                    : QFileDialog::getOpenFileName(parent, caption, {}, filter);
    };
    return prompts;
}

// The order of construction matters: the models exist before the panels that show them,
// BuildAnswerPanel creates plot_ before its StemClicked signal is connected, BuildMenus needs
// plot_ and runner_, and RestoreState needs the splitters and headers. NewSite runs last, so the
// first site passes through SiteEdited like any edit.
StudyWindow::StudyWindow(StudyPrompts prompts, QWidget* parent) : QMainWindow(parent), prompts_(std::move(prompts))
{
    setObjectName(QStringLiteral("StudyWindow"));
    carriers_ = new SiteTableModel(SiteList::Carriers, this);
    protected_ = new SiteTableModel(SiteList::Protected, this);
    hits_ = new HitsTableModel(this);
    hitsView_ = new HitsViewModel(this);
    verdicts_ = new VerdictsModel(this);
    runner_ = new StudyRunner(this);

    mainSplitter_ = new QSplitter(Qt::Horizontal, this);
    mainSplitter_->setObjectName(QStringLiteral("mainSplitter"));
    // The site panel scrolls rather than setting the window's least height:
    // at 1366x768, or with a scale factor of 2 on 1920x1080, the window must
    // fit the screen.
    auto* siteScroll = new QScrollArea(mainSplitter_);
    siteScroll->setObjectName(QStringLiteral("siteScroll"));
    siteScroll->setWidgetResizable(true);
    siteScroll->setFrameShape(QFrame::NoFrame);
    auto* sitePanel = new QWidget;
    BuildSitePanel(sitePanel);
    siteScroll->setWidget(sitePanel);
    // Wide enough for the tables as a rule; narrower screens scroll it.
    siteScroll->setMinimumWidth(std::min(sitePanel->minimumSizeHint().width(), 260));
    // The site side starts at its preferred width plus a vertical scroll bar's width, so a scroll
    // bar does not cover the tables. The 800 is only a start, because RestoreState may replace
    // these sizes.
    mainSplitter_->setSizes({sitePanel->sizeHint().width() + siteScroll->verticalScrollBar()->sizeHint().width(), 800});
    answerSplitter_ = new QSplitter(Qt::Vertical, mainSplitter_);
    answerSplitter_->setObjectName(QStringLiteral("answerSplitter"));
    BuildAnswerPanel(answerSplitter_);
    // Only the answer side grows when the window is resized.
    mainSplitter_->setStretchFactor(0, 0);
    mainSplitter_->setStretchFactor(1, 1);
    setCentralWidget(mainSplitter_);

    statusLabel_ = new QLabel(this);
    progress_ = new QProgressBar(this);
    progress_->setAccessibleName(tr("Study progress"));
    progress_->setMaximumWidth(200);
    progress_->hide();
    cancelButton = new QPushButton(tr("Cancel study"), this);
    cancelButton->setToolTip(tr("Stop the running study (Esc)"));
    cancelButton->hide();
    statusBar()->addWidget(statusLabel_, 1);
    statusBar()->addPermanentWidget(progress_);
    statusBar()->addPermanentWidget(cancelButton);
    // The engine reports progress only through an atomic in RunControl, so the window polls it
    // every 50 ms while a study runs.
    progressTimer_ = new QTimer(this);
    progressTimer_->setInterval(50);

    // StudyRunner::Cancel emits Cancelled at once, so the handler below hides the bar and the
    // button without waiting for the worker thread.
    connect(cancelButton, &QPushButton::clicked, runner_, &StudyRunner::Cancel);
    connect(progressTimer_, &QTimer::timeout, this, &StudyWindow::UpdateProgress);
    connect(runner_, &StudyRunner::Finished, this, &StudyWindow::ShowResult);
    // A cancel also stops the plot. Clearing started_ lets the next SiteEdited start the study
    // again even when the site has not changed since the cancelled start.
    connect(runner_, &StudyRunner::Cancelled, this, [this] {
        plot_->Cancel();
        progressTimer_->stop();
        progress_->hide();
        cancelButton->hide();
        statusLabel_->setText(
            tr("Study cancelled; the table shows the last finished study. Edit the site to run it again."));
        started_ = false;
    });
    // As with a cancel, started_ is cleared so that the next edit runs the study again; the
    // failure text comes from RunControl::failure.
    connect(runner_, &StudyRunner::Failed, this, [this](const QString& why) {
        progressTimer_->stop();
        progress_->hide();
        cancelButton->hide();
        statusLabel_->setText(tr("No answer: %1; the table shows the last finished study.").arg(why));
        started_ = false;
    });
    connect(carriers_, &SiteTableModel::EntriesEdited, this, &StudyWindow::SiteEdited);
    connect(protected_, &SiteTableModel::EntriesEdited, this, &StudyWindow::SiteEdited);
    // A click on a stem of the plot selects the hits between the two frequencies it gives.
    connect(plot_, &PlotWidget::StemClicked, this, &StudyWindow::SelectRowsBetween);

    BuildMenus();
    RestoreState();
    NewSite();
}

StudyWindow::~StudyWindow() = default;

// AllEditTriggers lets typing into a cell or making a cell current open its editor. With Tab
// navigation off, Tab leaves the table for the next control instead of moving between cells.
QTableView* StudyWindow::MakeSiteTable(SiteTableModel* model, const QString& name)
{
    auto* view = new QTableView;
    view->setModel(model);
    view->setAccessibleName(name);
    view->setObjectName(name);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::AllEditTriggers);
    view->setTabKeyNavigation(false);
    view->horizontalHeader()->setStretchLastSection(true);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 8);
    view->setMinimumHeight(view->fontMetrics().height() * 7);
    return view;
}

void StudyWindow::BuildSitePanel(QWidget* panel)
{
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(6, 6, 6, 6);

    // Adds a label, a site table and its four buttons to the panel. view is filled in through the
    // reference by MakeSiteTable before the buttons capture it.
    const auto listBox = [&](const QString& title, SiteTableModel* model, const QString& name, QTableView*& view) {
        auto* label = new QLabel(title);
        view = MakeSiteTable(model, name);
        label->setBuddy(view);
        layout->addWidget(label);
        layout->addWidget(view, 1);
        auto* buttons = new QHBoxLayout;
        const auto button = [&](const QString& text, const QString& tip, void (StudyWindow::*slot)()) {
            auto* b = new QPushButton(text);
            b->setToolTip(tip);
            b->setAccessibleName(text + QStringLiteral(" (") + name + QStringLiteral(")"));
            // The table takes focus before the slot runs because every slot picks its table
            // through FocusedSiteModel, which looks at the focus widget. Without this the focus
            // would stay on the clicked button and the action would fall back to the carriers.
            connect(b, &QPushButton::clicked, this, [this, slot, v = view] {
                v->setFocus();
                (this->*slot)();
            });
            buttons->addWidget(b);
        };
        button(tr("Add"), tr("Add a row (Insert)"), &StudyWindow::AddRow);
        button(tr("Remove"), tr("Remove the selected rows (Delete)"), &StudyWindow::RemoveRows);
        button(tr("Paste"), tr("Paste a column of kHz or kHz,name lines (Ctrl+Shift+V)"), &StudyWindow::PasteRows);
        button(tr("Add range..."), tr("Add FROM-TO/STEP (Ctrl+R)"), &StudyWindow::AddRange);
        layout->addLayout(buttons);
    };
    // The name becomes the table's object name and accessible name and is also added to each
    // button's accessible name.
    listBox(tr("C&arriers (kHz, name):"), carriers_, tr("Carriers"), carriersTable_);
    listBox(tr("&Protected channels (kHz, name):"), protected_, tr("Protected channels"), protectedTable_);

    problemLabel_ = new QLabel;
    problemLabel_->setWordWrap(true);
    problemLabel_->setAccessibleName(tr("Input problem"));
    layout->addWidget(problemLabel_);

    auto* options = new QGroupBox(tr("Study"));
    auto* form = new QFormLayout(options);
    guardBox = new QSpinBox;
    guardBox->setRange(0, SiteMaxGuard);
    guardBox->setSuffix(tr(" kHz"));
    form->addRow(tr("&Guard band:"), guardBox);
    orderBox = new QSpinBox;
    orderBox->setRange(SiteMinOrder, SiteMaxOrder);
    form->addRow(tr("Harmonic &order N:"), orderBox);
    maxOrderBox = new QComboBox;
    // Item data 0 stands for "none", the same value Site uses for no maximum order, so CurrentSite
    // can read the data as it is.
    maxOrderBox->addItem(tr("none"), 0);
    for (int k = 2; k <= SiteMaxMaxOrder; ++k)
        maxOrderBox->addItem(QString::number(k), k);
    form->addRow(tr("&Maximum order:"), maxOrderBox);
    oddOnlyBox = new QCheckBox(tr("O&dd orders only"));
    form->addRow(oddOnlyBox);
    threeSignalBox = new QCheckBox(tr("Th&ree-signal products (a + b - c)"));
    form->addRow(threeSignalBox);
    // The items follow RangePresets, so an item's index is its preset's index.
    rangeBox = new QComboBox;
    for (const RangePreset& preset : RangePresets)
        rangeBox->addItem(tr(preset.text));
    form->addRow(tr("Frequency ra&nge:"), rangeBox);
    lowerBox = new QSpinBox;
    upperBox = new QSpinBox;
    // At the minimum of 0 a box shows "none", the same value Site uses for no limit.
    for (QSpinBox* box : {lowerBox, upperBox}) {
        box->setRange(0, SiteMaxLimit);
        box->setSpecialValueText(tr("none"));
        box->setSuffix(tr(" kHz"));
    }
    form->addRow(tr("&Lower limit:"), lowerBox);
    form->addRow(tr("&Upper limit:"), upperBox);
    layout->addWidget(options);

    for (QSpinBox* box : {guardBox, orderBox})
        connect(box, &QSpinBox::valueChanged, this, &StudyWindow::SiteEdited);
    // Typing a limit by hand switches the preset to Custom. The signal blocker stops
    // ChangeRangePreset from running for that switch, and during loading_ the switch is skipped
    // because SetSite and ChangeRangePreset set the preset themselves.
    for (QSpinBox* box : {lowerBox, upperBox})
        connect(box, &QSpinBox::valueChanged, this, [this] {
            if (!loading_) {
                const QSignalBlocker block(rangeBox);
                rangeBox->setCurrentIndex(CustomRange);
            }
            SiteEdited();
        });
    connect(maxOrderBox, &QComboBox::currentIndexChanged, this, &StudyWindow::SiteEdited);
    connect(oddOnlyBox, &QCheckBox::toggled, this, &StudyWindow::SiteEdited);
    connect(threeSignalBox, &QCheckBox::toggled, this, &StudyWindow::SiteEdited);
    connect(rangeBox, &QComboBox::currentIndexChanged, this, &StudyWindow::ChangeRangePreset);
}

void StudyWindow::BuildAnswerPanel(QSplitter* answer)
{
    // The splitter's children are the plot, the hits panel and the verdict panel, in that order,
    // and the stretch factors set at the end use that order.
    plot_ = new PlotWidget(answer);

    auto* hitsPanel = new QWidget(answer);
    auto* hitsLayout = new QVBoxLayout(hitsPanel);
    hitsLayout->setContentsMargins(4, 4, 4, 4);
    auto* filters = new QHBoxLayout;
    auto* hitsLabel = new QLabel(tr("H&its:"));
    filters->addWidget(hitsLabel);
    filters->addStretch(1);
    viewOrderBox = new QComboBox;
    // Data 0 means no bound on the order; the other items carry the highest order to show.
    viewOrderBox->addItem(tr("any order"), 0);
    for (int k = 2; k <= SiteMaxMaxOrder; ++k)
        viewOrderBox->addItem(tr("up to %1").arg(k), k);
    auto* viewOrderLabel = new QLabel(tr("Sho&w order:"));
    viewOrderLabel->setBuddy(viewOrderBox);
    filters->addWidget(viewOrderLabel);
    filters->addWidget(viewOrderBox);
    viewOddBox = new QCheckBox(tr("odd onl&y"));
    viewOddBox->setAccessibleName(tr("Show odd orders only"));
    filters->addWidget(viewOddBox);
    viewChannelBox = new QComboBox;
    viewChannelBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* channelLabel = new QLabel(tr("&Channel:"));
    channelLabel->setBuddy(viewChannelBox);
    filters->addWidget(channelLabel);
    filters->addWidget(viewChannelBox);
    hitsLayout->addLayout(filters);

    hitsTable_ = new QTableView;
    hitsTable_->setObjectName(QStringLiteral("hitsTable"));
    hitsTable_->setAccessibleName(tr("Hits"));
    hitsTable_->setModel(hitsView_);
    hitsTable_->setSortingEnabled(true);
    // Column -1 leaves the table unsorted, so rows come in the study's own order until a header is
    // clicked.
    hitsTable_->sortByColumn(-1, Qt::AscendingOrder);
    hitsTable_->setSelectionBehavior(QAbstractItemView::SelectRows);
    hitsTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    hitsTable_->setTabKeyNavigation(false);
    hitsTable_->verticalHeader()->hide();
    // Every row as high as the next: nothing is measured row by row.
    hitsTable_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    hitsTable_->verticalHeader()->setDefaultSectionSize(hitsTable_->fontMetrics().height() + 6);
    // resizeColumnToContents looks at no more than SampledRows rows, which keeps FitHitsColumns
    // quick on studies with many rows.
    hitsTable_->horizontalHeader()->setResizeContentsPrecision(SampledRows);
    hitsTable_->verticalHeader()->setResizeContentsPrecision(SampledRows);
    hitsTable_->horizontalHeader()->setStretchLastSection(true);
    hitsLabel->setBuddy(hitsTable_);
    hitsLayout->addWidget(hitsTable_, 1);

    auto* verdictPanel = new QWidget(answer);
    auto* verdictLayout = new QVBoxLayout(verdictPanel);
    verdictLayout->setContentsMargins(4, 4, 4, 4);
    auto* verdictLabel = new QLabel(tr("Verdict&s per protected channel:"));
    verdictsTable_ = new QTableView;
    verdictsTable_->setObjectName(QStringLiteral("verdictsTable"));
    verdictsTable_->setAccessibleName(tr("Verdicts per protected channel"));
    verdictsTable_->setModel(verdicts_);
    verdictsTable_->setSelectionBehavior(QAbstractItemView::SelectRows);
    verdictsTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    verdictsTable_->setTabKeyNavigation(false);
    verdictsTable_->verticalHeader()->hide();
    verdictsTable_->verticalHeader()->setDefaultSectionSize(verdictsTable_->fontMetrics().height() + 6);
    verdictsTable_->horizontalHeader()->setStretchLastSection(true);
    verdictLabel->setBuddy(verdictsTable_);
    verdictLayout->addWidget(verdictLabel);
    verdictLayout->addWidget(verdictsTable_, 1);
    // The plot and the hits share most of the height in equal parts, and the verdicts get a third
    // of either one.
    answer->setStretchFactor(0, 3);
    answer->setStretchFactor(1, 3);
    answer->setStretchFactor(2, 1);

    // The filters act only on the view model. The result itself stays as it is, and the status
    // line then counts the rows shown against all rows.
    connect(viewOrderBox, &QComboBox::currentIndexChanged, this, [this] {
        hitsView_->SetMaxOrder(viewOrderBox->currentData().toInt());
        UpdateStatus();
    });
    connect(viewOddBox, &QCheckBox::toggled, this, [this](bool on) {
        hitsView_->SetOddOnly(on);
        UpdateStatus();
    });
    connect(viewChannelBox, &QComboBox::currentIndexChanged, this, [this] {
        // The "all" item has no data, so an invalid QVariant becomes -1, which means every
        // channel.
        hitsView_->SetChannel(viewChannelBox->currentData().isValid() ? viewChannelBox->currentData().toInt() : -1);
        UpdateStatus();
    });
    connect(hitsTable_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &StudyWindow::SelectionChanged);
    connect(hitsView_, &HitsViewModel::Arranged, this, &StudyWindow::ShowArranged);
    // The channel box holds "all" at index 0 and then one item for each verdict, in the order of
    // verdicts_->Verdicts(), which is why the row number is offset by one.
    connect(verdictsTable_, &QTableView::activated, this, [this](const QModelIndex& index) {
        viewChannelBox->setCurrentIndex(index.row() + 1);
        hitsTable_->setFocus();
    });
}

void StudyWindow::BuildMenus()
{
    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->addAction(tr("&New"), QKeySequence::New, this, [this] {
        if (MaybeSave())
            NewSite();
    });
    file->addAction(tr("&Open..."), QKeySequence::Open, this, &StudyWindow::Open);
    recentMenu_ = file->addMenu(tr("Open &Recent"));
    // A site that has never been saved asks for a name through SaveAs.
    file->addAction(tr("&Save"), QKeySequence::Save, this, [this] {
        if (fileName_.isEmpty())
            SaveAs();
        else
            SaveTo(fileName_);
    });
    file->addAction(tr("Save &As..."), QKeySequence::SaveAs, this, &StudyWindow::SaveAs);
    file->addSeparator();
    QMenu* exportMenu = file->addMenu(tr("&Export"));
    for (const ExportKind& kind : ExportKinds)
        exportMenu->addAction(tr(kind.menuText), this, [this, format = kind.format] { Export(format); });
    file->addAction(tr("&Print Report..."), QKeySequence::Print, this, &StudyWindow::Print);
    file->addSeparator();
    file->addAction(tr("&Quit"), QKeySequence::Quit, this, &QWidget::close);

    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    edit->addAction(tr("&Copy Rows as CSV"), QKeySequence::Copy, this, &StudyWindow::CopyRows);
    edit->addSeparator();
    edit->addAction(tr("&Add Row"), QKeySequence(Qt::Key_Insert), this, &StudyWindow::AddRow);
    edit->addAction(tr("&Remove Rows"), QKeySequence(Qt::CTRL | Qt::Key_Delete), this, &StudyWindow::RemoveRows);
    edit->addAction(tr("&Paste Rows"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V), this, &StudyWindow::PasteRows);
    edit->addAction(tr("Add Ran&ge..."), QKeySequence(Qt::CTRL | Qt::Key_R), this, &StudyWindow::AddRange);

    QMenu* view = menuBar()->addMenu(tr("&View"));
    view->addAction(tr("&Reset Zoom"), QKeySequence(Qt::CTRL | Qt::Key_0), plot_, &PlotWidget::ResetZoom);
    view->addAction(tr("&Plot"), QKeySequence(Qt::ALT | Qt::Key_1), this, [this] { plot_->setFocus(); });
    // Esc works anywhere in the window, and StudyRunner::Cancel does nothing when no study runs.
    QAction* cancel = view->addAction(tr("&Cancel Study"), QKeySequence(Qt::Key_Escape), runner_, &StudyRunner::Cancel);
    cancel->setShortcutContext(Qt::WindowShortcut);

    QMenu* help = menuBar()->addMenu(tr("&Help"));
    help->addAction(tr("&About"), this, [this] {
        QMessageBox::about(this, tr("About Tavrix Site Study"),
                           tr("Tavrix Site Study %1\nIntermodulation products of a site against its protected "
                              "channels.")
                               .arg(QStringLiteral(TAVRIX_VERSION)));
    });
}

// Builds the site from the widgets as they stand, including cells that have problems. SiteEdited
// checks the site after reading it.
Site StudyWindow::CurrentSite() const
{
    Site site;
    site.carriers = carriers_->Entries();
    site.protectedChannels = protected_->Entries();
    site.guard = guardBox->value();
    site.order = orderBox->value();
    site.maxOrder = maxOrderBox->currentData().toInt();
    site.oddOnly = oddOnlyBox->isChecked();
    site.threeSignal = threeSignalBox->isChecked();
    site.lower = lowerBox->value();
    site.upper = upperBox->value();
    return site;
}

// While loading_ is set, each setter's change signal reaches SiteEdited, which returns at once,
// and the limit boxes do not switch the preset to Custom. The single SiteEdited call at the end
// then checks and starts the whole site once.
void StudyWindow::SetSite(const Site& site)
{
    loading_ = true;
    carriers_->SetEntries(site.carriers);
    protected_->SetEntries(site.protectedChannels);
    guardBox->setValue(site.guard);
    orderBox->setValue(site.order);
    // A maximum order that the box does not list makes findData return -1, which max turns into
    // index 0, "none".
    maxOrderBox->setCurrentIndex(std::max(0, maxOrderBox->findData(site.maxOrder)));
    oddOnlyBox->setChecked(site.oddOnly);
    threeSignalBox->setChecked(site.threeSignal);
    lowerBox->setValue(site.lower);
    upperBox->setValue(site.upper);
    // For example, lower 530 and upper 1700 pick preset 1, 0 and 0 pick "None", and any other pair
    // stays on Custom.
    int preset = CustomRange;
    for (int k = 0; k < CustomRange; ++k)
        if (RangePresets[k].lower == site.lower && RangePresets[k].upper == site.upper)
            preset = k;
    rangeBox->setCurrentIndex(preset);
    loading_ = false;
    SiteEdited();
}

// Custom and the -1 of an emptied combo box leave the limits as they are. loading_ is saved and
// restored rather than cleared, so a call made while SetSite runs keeps SetSite's loading state.
void StudyWindow::ChangeRangePreset(int index)
{
    if (index < 0 || index >= CustomRange)
        return;
    const bool wasLoading = loading_;
    loading_ = true;
    lowerBox->setValue(RangePresets[index].lower);
    upperBox->setValue(RangePresets[index].upper);
    loading_ = wasLoading;
    SiteEdited();
}

// Every edit lands here: a site without bad input runs at once; with bad
// input the answer shown stays that of the last good site.
void StudyWindow::SiteEdited()
{
    // The checks go in a fixed order: the first bad carrier cell, then the first bad protected
    // cell, then the site as a whole. Only the first problem found is shown.
    if (loading_)
        return;
    setWindowModified(true);
    const Site site = CurrentSite();
    problem_ = carriers_->FirstProblem();
    if (!problem_.isEmpty())
        problem_ = tr("Carriers: ") + problem_;
    else if (!protected_->FirstProblem().isEmpty())
        problem_ = tr("Protected channels: ") + protected_->FirstProblem();
    else if (const std::string whole = SiteProblem(site); !whole.empty())
        problem_ = tr("Carriers: ") + QString::fromStdString(whole);
    QPalette problemPalette = problemLabel_->palette();
    // The warning colour is worked out from the window's background, so it stays readable on both
    // light and dark palettes.
    problemPalette.setColor(QPalette::WindowText, ToneColour(Tone::Bad, palette().color(QPalette::Window)));
    problemLabel_->setPalette(problemPalette);
    problemLabel_->setText(problem_.isEmpty() ? QString() : problem_ + tr(" (the study shows the last good site)"));
    if (!problem_.isEmpty())
        return;
    // An edit that leaves the site as it was last started does not start again, unless that study
    // was cancelled or failed, which clears started_.
    if (started_ && site == lastStarted_)
        return;
    lastStarted_ = site;
    started_ = true;
    runner_->Start(site);
    // The plot is made alongside the study from the same site.
    plot_->SetSite(site);
    progressTimer_->start();
    // The bar and the button appear only if the study is still running after ShowProgressAfterMs.
    QTimer::singleShot(ShowProgressAfterMs, this, [this] {
        if (runner_->Running()) {
            progress_->show();
            cancelButton->show();
        }
    });
}

QString StudyWindow::ProblemText() const
{
    return problem_;
}

bool StudyWindow::StudyRunning() const
{
    return runner_->Running();
}

int StudyWindow::StudyProgress() const
{
    return runner_->Permille();
}

// Waits for the study, then for the sorting and filtering of its result, and then for the plot, in
// that order.
void StudyWindow::WaitForStudy()
{
    runner_->WaitForIdle();
    hitsView_->WaitForArrangement();
    plot_->WaitForPicture();
}

void StudyWindow::ShowResult(const StudyResult& result)
{
    progressTimer_->stop();
    progress_->hide();
    cancelButton->hide();
    // A large study is sorted and filtered on the study threads; the window
    // shows it when that is done.
    hitsView_->SetResult(result);
    // The message appears only while the arrangement is still under way; ShowArranged replaces it
    // once the rows are ready.
    if (hitsView_->Arranging())
        statusLabel_->setText(tr("Sorting %n row(s)...", "", static_cast<int>(result.Size())));
}

// newResult is false when only the sorting or the filters changed. Only a new result replaces
// lastGood_, the tables and the channel list, while the status and the plot marks are updated in
// both cases.
void StudyWindow::ShowArranged(bool newResult)
{
    if (newResult) {
        const StudyResult& result = hitsView_->Result();
        // The studied site has its carriers and channels sorted, so exports of lastGood_ use that
        // order and not the order the tables were typed in.
        lastGood_ = result.StudiedSite();
        hits_->SetResult(result);
        verdicts_->SetVerdicts(result.Channels());
        UpdateViewChannels();
        FitHitsColumns();
    }
    UpdateStatus();
    SelectionChanged();
    if (newResult)
        emit StudyShown();
}

// Columns open wide enough for their titles and the first rows, unless the
// user has set them; the rest of the rows are not measured.
void StudyWindow::FitHitsColumns()
{
    // hitsColumnsSized_ is already true when RestoreState brought back stored column widths, so
    // the user's widths are kept. Otherwise the columns are fitted once, on the first result that
    // has rows.
    if (hitsColumnsSized_ || hitsView_->rowCount() == 0)
        return;
    // The precision set above caps the rows measured.
    for (int column = 0; column < HitsTableModel::ColumnCount; ++column)
        hitsTable_->resizeColumnToContents(column);
    hitsColumnsSized_ = true;
}

// A negative value gives the range 0 to 0, which QProgressBar shows as a busy bar with no amount.
void StudyWindow::UpdateProgress()
{
    const int permille = runner_->Permille();
    if (permille < 0) {
        progress_->setRange(0, 0);
    } else {
        progress_->setRange(0, 1000);
        progress_->setValue(permille);
    }
    statusLabel_->setText(tr("Studying the site..."));
}

void StudyWindow::UpdateStatus()
{
    // For example, 1200 hits with 300 of them left by the filters reads "1200 hits, 300 shown".
    // Without protected channels the rows count as products in the range.
    const int shown = hitsView_->ArrangedRows();
    const int all = static_cast<int>(hitsView_->Result().Size());
    const bool hasProtected = !lastGood_.protectedChannels.empty();
    QString text = hasProtected ? tr("%n hit(s)", "", all) : tr("%n product(s), nothing protected", "", all);
    if (shown != all)
        text += tr(", %1 shown").arg(shown);
    statusLabel_->setText(text);
}

// The current filter is kept across results by its kHz, the item data. A channel that is no longer
// in the result, or the "all" item, ends at index 0.
void StudyWindow::UpdateViewChannels()
{
    const QVariant current = viewChannelBox->currentData();
    // With the box's signals blocked, the filter is set once, explicitly, at the end instead of
    // once for every item added.
    const QSignalBlocker block(viewChannelBox);
    viewChannelBox->clear();
    viewChannelBox->addItem(tr("all"));
    for (const SiteVerdict& v : verdicts_->Verdicts())
        viewChannelBox->addItem(
            v.channel.name.empty()
                ? QString::number(v.channel.kHz)
                : QStringLiteral("%1 %2").arg(v.channel.kHz).arg(QString::fromStdString(v.channel.name)),
            v.channel.kHz);
    const int again = current.isValid() ? viewChannelBox->findData(current) : 0;
    viewChannelBox->setCurrentIndex(std::max(0, again));
    hitsView_->SetChannel(again > 0 ? current.toInt() : -1);
}

// The set drops duplicate frequencies and sorts them in ascending order. View rows are mapped to
// study rows before the frequency is looked up.
void StudyWindow::SelectionChanged()
{
    std::set<int> kHz;
    for (const QModelIndex& index : hitsTable_->selectionModel()->selectedRows())
        kHz.insert(hitsView_->Result().RowKHz(hitsView_->StudyRow(index.row())));
    plot_->SetMarks({kHz.begin(), kHz.end()});
}

// Both ends of the range are included, and every row the view model shows is scanned.
// ClearAndSelect replaces the current selection, and the first selected row is scrolled into view.
void StudyWindow::SelectRowsBetween(int fromKHz, int toKHz)
{
    QItemSelection selection;
    for (int row = 0; row < hitsView_->rowCount(); ++row) {
        const int kHz = hitsView_->Result().RowKHz(hitsView_->StudyRow(row));
        if (kHz >= fromKHz && kHz <= toKHz)
            selection.select(hitsView_->index(row, 0), hitsView_->index(row, HitsTableModel::ColumnCount - 1));
    }
    hitsTable_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (!selection.isEmpty())
        hitsTable_->scrollTo(selection.first().topLeft());
}

// The rows are put in the order shown, because selectedRows comes in selection order, so the CSV
// follows the table. An empty selection gives an empty string.
QString StudyWindow::SelectedRowsCsv() const
{
    std::vector<std::size_t> rows;
    QModelIndexList selected = hitsTable_->selectionModel()->selectedRows();
    std::sort(selected.begin(), selected.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& index : selected)
        rows.push_back(hitsView_->StudyRow(index.row()));
    if (rows.empty())
        return {};
    return QString::fromStdString(hitsView_->Result().RowsCsv(rows));
}

// When the hits table does not have focus, FocusedSiteModel picks the focused site table, or the
// carriers if none has focus. The copied lines are "kHz" or "kHz,name", the form that PasteRows
// reads.
void StudyWindow::CopyRows()
{
    QWidget* focus = QApplication::focusWidget();
    if (focus != hitsTable_) {
        // In a site table, copy the cells as they are typed.
        QTableView* view = nullptr;
        if (SiteTableModel* model = FocusedSiteModel(&view)) {
            QStringList lines;
            for (const QModelIndex& index : view->selectionModel()->selectedRows()) {
                const QString name = model->data(model->index(index.row(), 1), Qt::DisplayRole).toString();
                const QString kHz = model->data(model->index(index.row(), 0), Qt::DisplayRole).toString();
                lines << (name.isEmpty() ? kHz : kHz + ',' + name);
            }
            QApplication::clipboard()->setText(lines.join('\n') + '\n');
        }
        return;
    }
    const QString csv = SelectedRowsCsv();
    if (!csv.isEmpty())
        QApplication::clipboard()->setText(csv);
}

// Walks up from the focus widget so that an open cell editor, which is a child of the table,
// counts as the table. Without a focused site table the answer is the carriers table.
SiteTableModel* StudyWindow::FocusedSiteModel(QTableView** view) const
{
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (w == carriersTable_ || w == protectedTable_) {
            if (view)
                *view = static_cast<QTableView*>(w);
            return w == carriersTable_ ? carriers_ : protected_;
        }
    }
    if (view)
        *view = carriersTable_;
    return carriers_;
}

// Appends an empty entry and makes its kHz cell current, which opens its editor.
void StudyWindow::AddRow()
{
    QTableView* view = nullptr;
    SiteTableModel* model = FocusedSiteModel(&view);
    const int row = model->AppendRow({});
    view->setFocus();
    // A new current cell starts its editor (AllEditTriggers).
    view->setCurrentIndex(model->index(row, 0));
}

// The current row stands in when nothing is selected. Rows are removed from the highest down so
// that each removal leaves the lower indexes unchanged: rows 2 and 5 are removed as 5, then 2.
void StudyWindow::RemoveRows()
{
    QTableView* view = nullptr;
    SiteTableModel* model = FocusedSiteModel(&view);
    QList<int> rows;
    for (const QModelIndex& index : view->selectionModel()->selectedRows())
        rows << index.row();
    if (rows.isEmpty() && view->currentIndex().isValid())
        rows << view->currentIndex().row();
    std::sort(rows.begin(), rows.end(), std::greater<>());
    for (const int row : rows)
        model->removeRows(row, 1);
}

void StudyWindow::PasteRows()
{
    QTableView* view = nullptr;
    SiteTableModel* model = FocusedSiteModel(&view);
    model->Paste(QApplication::clipboard()->text());
    view->scrollToBottom();
}

// A problem with the range goes to the problem label, where the next SiteEdited replaces it. Rows
// that were added start that SiteEdited through the model's EntriesEdited signal.
void StudyWindow::AddRange()
{
    QTableView* view = nullptr;
    SiteTableModel* model = FocusedSiteModel(&view);
    bool ok = false;
    const QString text = QInputDialog::getText(this, tr("Add Range"), tr("&Range (FROM-TO/STEP, kHz):"),
                                               QLineEdit::Normal, QStringLiteral("530-1700/10"), &ok);
    if (!ok)
        return;
    const QString problem = model->AddRange(text);
    if (!problem.isEmpty())
        problemLabel_->setText(tr("Add range: %1").arg(problem));
    view->scrollToBottom();
}

// Files ------------------------------------------------------------------------

void StudyWindow::SetFileName(const QString& path)
{
    fileName_ = path;
    setWindowFilePath(path.isEmpty() ? tr("Untitled site") : path);
    setWindowTitle(
        QStringLiteral("%1[*] - %2")
            .arg(path.isEmpty() ? tr("Untitled site") : QFileInfo(path).fileName(), tr("Tavrix Site Study")));
    setWindowModified(false);
}

// SetFileName must come after SetSite, because SetSite's SiteEdited marks the window modified and
// SetFileName clears that mark.
void StudyWindow::NewSite()
{
    Site site;
    site.guard = 10;
    site.order = 3;
    SetSite(site);
    SetFileName({});
}

// Returns true when the caller may go on: nothing is unsaved, the user chose Discard, or the save
// worked. Cancel, a closed dialog or a failed save return false.
bool StudyWindow::MaybeSave()
{
    if (!isWindowModified())
        return true;
    const QMessageBox::StandardButton answer =
        prompts_.askSave(this, tr("The site %1 has unsaved changes. Save them?")
                                   .arg(fileName_.isEmpty() ? tr("Untitled site") : QFileInfo(fileName_).fileName()));
    if (answer == QMessageBox::Save)
        return fileName_.isEmpty() ? SaveAs() : SaveTo(fileName_);
    return answer == QMessageBox::Discard;
}

bool StudyWindow::OpenFile(const QString& path)
{
    // Bounded as tavrix-cli reads a site: a device such as /dev/zero has no
    // size to check beforehand and would be read for ever.
    const SmallFileText text = ReadSmallFile(QFile::encodeName(path).toStdString(), MostSiteFileBytes);
    // The error comes from the first step that fails: the read, then the size bound, then the
    // parse. read.site stays empty in every one of these cases.
    QString error;
    SiteFileRead read;
    if (text.error != 0) {
        error = QString::fromStdString(ErrorText(text.error));
    } else if (text.tooBig) {
        error = tr("larger than 16 MiB");
    } else {
        read = ReadSiteText(text.text);
        error = QString::fromStdString(read.error);
    }
    if (!read.site) {
        prompts_.warn(this, tr("Cannot open %1: %2").arg(QDir::toNativeSeparators(path), error));
        return false;
    }
    // As in NewSite, the site is set before the file name so that the window ends unmodified.
    SetSite(*read.site);
    SetFileName(QFileInfo(path).absoluteFilePath());
    AddRecent(fileName_);
    return true;
}

// What is saved is the site as typed, not lastGood_, so a site with a problem is refused rather
// than saved in part.
bool StudyWindow::SaveTo(const QString& path)
{
    if (!problem_.isEmpty()) {
        prompts_.warn(this, tr("The site is not saved: %1").arg(problem_));
        return false;
    }
    const FileSaveResult saved = SaveFileAtomically(QFile::encodeName(path).toStdString(), SiteFileText(CurrentSite()));
    if (!saved.ok) {
        prompts_.warn(this, tr("The site is not saved: %1").arg(QString::fromStdString(saved.error)));
        return false;
    }
    SetFileName(QFileInfo(path).absoluteFilePath());
    AddRecent(fileName_);
    statusBar()->showMessage(tr("Saved %1").arg(QFileInfo(path).fileName()), 3000);
    return true;
}

// A name without a suffix gets ".tavrix", so "north" becomes "north.tavrix" while "north.v2" is
// kept as it is.
bool StudyWindow::SaveAs()
{
    QString path = prompts_.fileName(this, tr("Save Site As"), tr(SiteFilter), true);
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".tavrix");
    return SaveTo(path);
}

void StudyWindow::Open()
{
    if (!MaybeSave())
        return;
    const QString path = prompts_.fileName(this, tr("Open Site"), tr(SiteFilter), false);
    if (!path.isEmpty())
        OpenFile(path);
}

// The export is of lastGood_, the site of the answer on screen, not of edits made since. The file
// is committed only after WriteExport returns, and a bad_alloc from the engine becomes the error
// message. The wait cursor is restored on every path.
bool StudyWindow::ExportTo(ExportFormat format, const QString& path)
{
    if (!SiteProblem(lastGood_).empty()) {
        prompts_.warn(this, tr("Nothing to export: %1").arg(QString::fromStdString(SiteProblem(lastGood_))));
        return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Written as it is made and saved all or nothing, as tavrix-cli writes
    // --output.
    FileSave file(QFile::encodeName(path).toStdString());
    FileSaveResult saved = file.Open();
    try {
        if (saved.ok) {
            WriteExport(lastGood_, format,
                        [&file](const char* data, std::size_t size) { return file.Write(data, size); });
            saved = file.Commit();
        }
    } catch (const std::bad_alloc&) {
        saved = {false, "the export needs more memory than there is"};
    }
    QApplication::restoreOverrideCursor();
    if (!saved.ok) {
        prompts_.warn(this, tr("Not exported: %1").arg(QString::fromStdString(saved.error)));
        return false;
    }
    statusBar()->showMessage(tr("Exported %1").arg(QFileInfo(path).fileName()), 3000);
    return true;
}

// Only the entry matching the format asks for a name; an empty name means the dialog was
// cancelled.
void StudyWindow::Export(ExportFormat format)
{
    for (const ExportKind& kind : ExportKinds) {
        if (kind.format != format)
            continue;
        QString path = prompts_.fileName(this, tr("Export"), tr(kind.filter), true);
        if (path.isEmpty())
            return;
        if (QFileInfo(path).suffix().isEmpty())
            path += '.' + QString::fromLatin1(kind.suffix);
        ExportTo(format, path);
    }
}

// The plain text report is set in the system's fixed-pitch font so that its columns line up on
// paper.
void StudyWindow::PrintReport(QPrinter& printer)
{
    QTextDocument document;
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(8.5);
    document.setDefaultFont(font);
    document.setPlainText(QString::fromStdString(ExportText(lastGood_, ExportFormat::Report)));
    document.print(&printer);
}

// When there is no good site, nothing happens and no message is shown.
void StudyWindow::Print()
{
    if (!SiteProblem(lastGood_).empty())
        return;
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(tr("Print Report"));
    if (dialog.exec() == QDialog::Accepted)
        PrintReport(printer);
}

// Remembered state ---------------------------------------------------------------

void StudyWindow::AddRecent(const QString& path)
{
    recent_.removeAll(path);
    recent_.prepend(path);
    while (recent_.size() > MostRecent)
        recent_.removeLast();
    QSettings().setValue(QStringLiteral("recentFiles"), recent_);
    UpdateRecentMenu();
}

// The entries get the shortcuts &1 to &8 in the order of recent_. Each lambda keeps its own copy
// of the path, and the menu is disabled when the list is empty.
void StudyWindow::UpdateRecentMenu()
{
    recentMenu_->clear();
    for (int k = 0; k < recent_.size(); ++k) {
        const QString path = recent_[k];
        recentMenu_
            ->addAction(QStringLiteral("&%1 %2").arg(k + 1).arg(QFileInfo(path).fileName()), this,
                        [this, path] {
                            if (MaybeSave())
                                OpenFile(path);
                        })
            ->setToolTip(path);
    }
    recentMenu_->setEnabled(!recent_.isEmpty());
}

void StudyWindow::RestoreState()
{
    QSettings settings;
    recent_ = settings.value(QStringLiteral("recentFiles")).toStringList();
    UpdateRecentMenu();
    // The size is set before restoreGeometry, which changes nothing when no geometry is stored, so
    // a first run opens at 1200 by 760.
    resize(1200, 760);
    restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray());
    mainSplitter_->restoreState(settings.value(QStringLiteral("mainSplitter")).toByteArray());
    answerSplitter_->restoreState(settings.value(QStringLiteral("answerSplitter")).toByteArray());
    // restoreState returns true only when stored column widths were applied, and then
    // FitHitsColumns leaves them alone.
    hitsColumnsSized_ =
        hitsTable_->horizontalHeader()->restoreState(settings.value(QStringLiteral("hitsColumns")).toByteArray());
    verdictsTable_->horizontalHeader()->restoreState(settings.value(QStringLiteral("verdictColumns")).toByteArray());
    // Stored on a larger screen, the window would hang off this one: keep it
    // inside the screen's free area, no smaller than its contents allow.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect free = screen->availableGeometry();
        QRect frame = geometry();
        // For example, with a free area of 1366 by 728 at the origin, a 1200 by 760 frame is cut
        // to 1200 by 688, and the top is then held between 30 and 728 - 688 = 40.
        frame.setSize(frame.size().boundedTo(free.size() - QSize(16, 40)).expandedTo(minimumSizeHint()));
        const int top = std::min(free.top() + 30, free.bottom() - frame.height());
        frame.moveTopLeft(
            QPoint(std::max(free.left(), std::min(frame.left(), free.right() + 1 - frame.width())),
                   std::max(free.top(), std::clamp(frame.top(), top, free.bottom() + 1 - frame.height()))));
        setGeometry(frame);
    }
}

void StudyWindow::StoreState()
{
    QSettings settings;
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
    settings.setValue(QStringLiteral("mainSplitter"), mainSplitter_->saveState());
    settings.setValue(QStringLiteral("answerSplitter"), answerSplitter_->saveState());
    settings.setValue(QStringLiteral("hitsColumns"), hitsTable_->horizontalHeader()->saveState());
    settings.setValue(QStringLiteral("verdictColumns"), verdictsTable_->horizontalHeader()->saveState());
    settings.setValue(QStringLiteral("recentFiles"), recent_);
}

void StudyWindow::closeEvent(QCloseEvent* event)
{
    // Cancel in the save prompt, or a failed save, leaves the window open.
    if (!MaybeSave()) {
        event->ignore();
        return;
    }
    // Everything the study threads still do for this window stops now, so
    // the program ends at once rather than when a sort or a plot is done.
    runner_->Cancel();
    plot_->Cancel();
    hitsView_->Stop();
    StoreState();
    event->accept();
}
