#include "dialogs.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <QStringList>

namespace {

// "desc|pattern|desc|pattern" becomes Qt's "desc (pattern);;desc (pattern)".
QString QtFilter(const std::string& filter)
{
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        const QString& pattern = parts[i + 1];
        out << (description.contains("(" + pattern + ")") ? description : description + " (" + pattern + ")");
    }
    return out.join(";;");
}

} // namespace

TSaveDialog::TSaveDialog(QWidget* owner) : owner_(owner) {}

bool TSaveDialog::Execute()
{
    // Qt's own dialog behaves the same on every desktop, which the user's
    // expectations and our tests both rely on.
    QFileDialog dialog(owner_, QString::fromStdString(Title));
    dialog.setObjectName("SaveDialog");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QtFilter(Filter));
    dialog.setDefaultSuffix(QString::fromStdString(DefaultExt));
    if (!FileName.empty())
        dialog.selectFile(QString::fromStdString(FileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    FileName = dialog.selectedFiles().first().toStdString();
    return true;
}

TPrintDialog::TPrintDialog(QWidget* owner) : owner_(owner) {}

QPrinter& TPrintDialog::Printer()
{
    if (printer_ == nullptr)
        printer_ = std::make_unique<QPrinter>();
    return *printer_;
}

bool TPrintDialog::Execute()
{
    QPrintDialog dialog(&Printer(), owner_);
    dialog.setObjectName("PrintDialog");
    dialog.setPrintRange(QAbstractPrintDialog::AllPages);
    // Printing to a PDF file is offered too: without it, Qt's own dialog on
    // a system with no printer installed has nothing to choose, and on
    // accepting it drops a file destination the printer already had.
    dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize | QAbstractPrintDialog::PrintToFile);
    return dialog.exec() == QDialog::Accepted;
}
