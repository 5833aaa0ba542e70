#include "dialogs.h"

#include "file_dialog_parts.h"
#include "print_support.h"
#include "qt_dialog_parts.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

// Qt's save dialog takes a name in a folder that does not exist, greys out
// Save without a word for a name too long for the file system, and saves a
// name with wildcards as it stands. Ours says what is wrong and stays open,
// and a name with "*" or "?" lists the files it matches instead.
class SaveFileDialog : public QFileDialog {
public:
    SaveFileDialog(QWidget* owner, const QString& caption, const QString& folder) : QFileDialog(owner, caption, folder)
    {
        // After Qt's own check of the name, which greys out Save for a long one.
        if (auto* edit = FindQtPart<QLineEdit>(this, QtDialogPart::FileNameEdit))
            connect(edit, &QLineEdit::textChanged, this, [this] {
                if (TooLong(Chosen()))
                    if (auto* buttons = FindQtPart<QDialogButtonBox>(this, QtDialogPart::FileButtons))
                        if (QPushButton* save = buttons->button(QDialogButtonBox::Save))
                            save->setEnabled(true);
            });
    }

    void accept() override
    {
        if (FilterByWildcards())
            return;
        const QFileInfo file(Chosen());
        if (file.fileName().isEmpty() || file.isDir()) {
            QFileDialog::accept();
            return;
        }
        if (!QFileInfo(file.absolutePath()).isDir()) {
            Warn(QStringLiteral("The folder \"%1\" does not exist.\nCheck the name and try again.")
                     .arg(QDir::toNativeSeparators(file.absolutePath())));
            return;
        }
        if (TooLong(file.absoluteFilePath())) {
            Warn(QStringLiteral("The file name is too long: with its extension it has %1 bytes, and a name in "
                                "this folder may have at most %2.\nChoose a shorter name.")
                     .arg(file.fileName().toUtf8().size())
                     .arg(NameMax(file.absolutePath())));
            return;
        }
        QFileDialog::accept();
    }

private:
    QString Chosen() const
    {
        const QStringList files = selectedFiles();
        return files.isEmpty() ? QString() : files.first();
    }

    // The longest name in folder in bytes, or -1 when the system sets none.
    static long NameMax(const QString& folder) { return pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX); }

    static bool TooLong(const QString& path)
    {
        const QFileInfo file(path);
        if (path.isEmpty() || file.exists() || !QFileInfo(file.absolutePath()).isDir())
            return false;
        const long most = NameMax(file.absolutePath());
        return most >= 0 && QFile::encodeName(file.fileName()).size() > most;
    }

    // A typed name with wildcards ("*.txt", "data??.csv") filters the list
    // by it, in the folder it names if any; true when it was one.
    bool FilterByWildcards()
    {
        auto* edit = FindQtPart<QLineEdit>(this, QtDialogPart::FileNameEdit);
        auto* files = FindQtPart<QFileSystemModel>(this, QtDialogPart::FileListModel);
        if (edit == nullptr || files == nullptr)
            return false;
        const QString typed = edit->text().trimmed();
        const QString name = QFileInfo(typed).fileName();
        if (!name.contains('*') && !name.contains('?'))
            return false;
        const QString folder = typed.left(typed.size() - name.size());
        if (!folder.isEmpty()) {
            const QFileInfo dir(QDir(directory()).absoluteFilePath(folder));
            if (!dir.isDir()) {
                Warn(QStringLiteral("The folder \"%1\" does not exist.\nCheck the name and try again.")
                         .arg(QDir::toNativeSeparators(dir.absoluteFilePath())));
                return true;
            }
            setDirectory(dir.absoluteFilePath());
        }
        files->setNameFilters(name.split(';', Qt::SkipEmptyParts));
        edit->setText(name);
        return true;
    }

    void Warn(const QString& text) { QMessageBox::warning(this, windowTitle(), text); }
};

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
    NameOnlyIconProvider icons;
    const QTemporaryDir empty;
    SaveFileDialog dialog(owner_, QString::fromStdString(Title), EmptyFolder(empty));
    dialog.setObjectName("SaveDialog");
    TurnToFolder(dialog, &icons, QDir::currentPath());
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

void TPrintDialog::PrinterDeleter::operator()(QPrinter* printer) const
{
    LoadedPrintSupport().DeletePrinter(printer);
}

QPrinter& TPrintDialog::Printer()
{
    if (printer_ == nullptr)
        printer_.reset(LoadedPrintSupport().NewPrinter());
    return *printer_;
}

bool TPrintDialog::Execute()
{
    return LoadedPrintSupport().RunPrintDialog(Printer(), owner_);
}
