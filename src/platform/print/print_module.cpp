// The program's printing, a module of its own (see print_support.h): Qt's
// print dialog as the report window offers it, and a document printed on
// paper as a report should be.

#include "platform/file_dialog_parts.h"
#include "platform/print_support.h"
#include "platform/qt_dialog_parts.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>
#include <utility>
#include <vector>

namespace {

// Adjusts Qt's print dialog each time it is shown: the whole document is
// always printed, so the page range fields go, and a PDF file the user chose
// last time is chosen again. Qt picks the default printer queue while it
// builds the dialog, and that already switches the printer to the queue, so
// the file is the one the printer had before the dialog was made.
class PrintDialogSetup : public QObject {
public:
    PrintDialogSetup(QPrintDialog* dialog, QString lastFile) : dialog_(dialog), lastFile_(std::move(lastFile)) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == dialog_ && event->type() == QEvent::Show) {
            HidePageRange();
            ChooseLastFile();
            if (!filesQuiet_)
                ListFilesQuietly();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void HidePageRange() const
    {
        for (const QtDialogPart part : PrintRangeParts)
            for (QWidget* control : FindQtParts<QWidget>(dialog_, part))
                control->hide();
    }

    void ChooseLastFile() const
    {
        if (lastFile_.isEmpty())
            return;
        auto* destinations = FindQtPart<QComboBox>(dialog_, QtDialogPart::PrintDestinations);
        auto* fileName = FindQtPart<QLineEdit>(dialog_, QtDialogPart::PrintFileName);
        if (destinations == nullptr || fileName == nullptr)
            return;
        const int pdf = destinations->findText(QCoreApplication::translate("QPrintDialog", "Print to File (PDF)"));
        if (pdf < 0)
            return;
        destinations->setCurrentIndex(pdf);
        fileName->setText(lastFile_);
    }

    // The output file's name completion and its "..." button list folders;
    // neither may read the files in them.
    void ListFilesQuietly()
    {
        filesQuiet_ = true;
        for (QFileSystemModel* model : dialog_->findChildren<QFileSystemModel*>())
            model->setIconProvider(&icons_);
        if (auto* browse = FindQtPart<QAbstractButton>(dialog_, QtDialogPart::PrintFileBrowser)) {
            QObject::disconnect(browse, &QAbstractButton::clicked, nullptr, nullptr);
            connect(browse, &QAbstractButton::clicked, this, [this] { BrowseForFile(); });
        }
    }

    void BrowseForFile()
    {
        auto* fileName = FindQtPart<QLineEdit>(dialog_, QtDialogPart::PrintFileName);
        if (fileName == nullptr)
            return;
        const QTemporaryDir empty;
        QFileDialog files(dialog_, QCoreApplication::translate("QPrintDialog", "Print To File ..."),
                          EmptyFolder(empty));
        files.setObjectName("PrintFileDialog");
        TurnToFolder(files, &icons_, QDir::currentPath());
        files.setAcceptMode(QFileDialog::AcceptSave);
        files.setOption(QFileDialog::DontConfirmOverwrite); // the print dialog asks itself
        if (!fileName->text().isEmpty())
            files.selectFile(fileName->text());
        if (files.exec() == QDialog::Accepted && !files.selectedFiles().isEmpty())
            fileName->setText(QDir::toNativeSeparators(files.selectedFiles().first()));
    }

    QPrintDialog* dialog_;
    QString lastFile_; // empty when the last destination was no file
    NameOnlyIconProvider icons_;
    bool filesQuiet_ = false;
};

bool RunPrintDialog(QPrinter& printer, QWidget* owner)
{
    // Read before the dialog exists: building it may switch the printer over.
    const QString lastFile = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
    QPrintDialog dialog(&printer, owner);
    dialog.setObjectName("PrintDialog");
    dialog.setPrintRange(QAbstractPrintDialog::AllPages);
    // Printing to a PDF file is offered too: without it, Qt's own dialog on
    // a system with no printer installed has nothing to choose, and on
    // accepting it drops a file destination the printer already had.
    dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize | QAbstractPrintDialog::PrintToFile);
    // Qt fills in the dialog when it is shown; then the last destination is
    // chosen again and the page range is taken away.
    PrintDialogSetup setup(&dialog, lastFile);
    dialog.installEventFilter(&setup);
    return dialog.exec() == QDialog::Accepted;
}

// The page a block's first line is printed on, in a document laid out in pages.
int PageOf(const QTextDocument& doc, const QTextBlock& block)
{
    qreal top = doc.documentLayout()->blockBoundingRect(block).top();
    if (block.layout()->lineCount() > 0)
        top += block.layout()->lineAt(0).y();
    return static_cast<int>(top / doc.pageSize().height());
}

// For each block of doc by its number: whether it is an entry line.
std::vector<bool> EntryLines(const QTextDocument& doc, const std::function<bool(const std::string&)>& isEntryLine)
{
    std::vector<bool> entries(static_cast<std::size_t>(doc.blockCount()), false);
    if (isEntryLine)
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
            entries[static_cast<std::size_t>(block.blockNumber())] = isEntryLine(block.text().toStdString());
    return entries;
}

bool IsEntry(const std::vector<bool>& entries, const QTextBlock& block)
{
    return entries.at(static_cast<std::size_t>(block.blockNumber()));
}

// A heading (a line with text and no entry) starts a group that reaches to
// the first entry line after it, with the blank and heading lines between.
// When that entry line would start a later page than the heading, the
// heading goes to that page too: a page never ends with a heading, nor
// breaks a heading of two lines in the middle. A group longer than a page
// still starts a page of its own and runs on.
void KeepHeadingsWithTheirEntries(QTextDocument& doc, const std::vector<bool>& entries)
{
    if (doc.pageSize().height() <= 0)
        return;
    QTextBlock heading;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (IsEntry(entries, block)) {
            // The document's first page holds its first heading already.
            if (heading.isValid() && heading != doc.begin() && PageOf(doc, heading) != PageOf(doc, block)) {
                QTextBlockFormat format = heading.blockFormat();
                format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
                QTextCursor(heading).setBlockFormat(format);
            }
            heading = QTextBlock();
        } else if (!heading.isValid() && !block.text().trimmed().isEmpty()) {
            heading = block;
        }
    }
}

void PrintDocument(const QTextDocument& doc, const QString& title,
                   const std::function<bool(const std::string&)>& isEntryLine, QPrinter& printer)
{
    printer.setDocName(title);
    printer.setFullPage(false);

    // Lay out a copy on the printer's printable area, with no margin of our
    // own, and let long lines wrap there instead of running off the page.
    std::unique_ptr<QTextDocument> copy(doc.clone());
    copy->documentLayout()->setPaintDevice(&printer);
    copy->setDocumentMargin(0);
    // Lines break at blanks and tabs only, never inside a word; headings
    // wrap between their words.
    QTextOption option = copy->defaultTextOption();
    option.setWrapMode(QTextOption::WordWrap);
    copy->setDefaultTextOption(option);
    copy->setPageSize(printer.pageRect(QPrinter::DevicePixel).size());
    // An entry may hold blanks of its own; on paper a line of entries
    // should break between entries, at their tabs, not inside one. There
    // no-break blanks hold them together, and a word joiner keeps the line
    // from breaking after a minus. Headings keep their blanks.
    const std::vector<bool> entries = EntryLines(*copy, isEntryLine);
    for (QTextCursor blank = copy->find(" "); !blank.isNull(); blank = copy->find(" ", blank)) {
        if (!IsEntry(entries, blank.block()))
            continue;
        const bool afterMinus = blank.selectionStart() > 0 && copy->characterAt(blank.selectionStart() - 1) == '-';
        blank.insertText(afterMinus ? QStringLiteral("\u2060\u00a0") : QStringLiteral("\u00a0"));
    }
    KeepHeadingsWithTheirEntries(*copy, entries);
    copy->print(&printer);
}

class QtPrintSupport final : public PrintSupport {
public:
    QPrinter* NewPrinter() const override { return new QPrinter(); }
    void DeletePrinter(QPrinter* printer) const override { delete printer; }
    bool RunPrintDialog(QPrinter& printer, QWidget* owner) const override { return ::RunPrintDialog(printer, owner); }
    void PrintDocument(const QTextDocument& doc, const QString& title,
                       const std::function<bool(const std::string&)>& isEntryLine, QPrinter& printer) const override
    {
        ::PrintDocument(doc, title, isEntryLine, printer);
    }
};

} // namespace

extern "C" __attribute__((visibility("default"))) const PrintSupport* TavrixPrintSupport()
{
    static const QtPrintSupport support;
    return &support;
}
