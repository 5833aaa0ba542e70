#include "dialogs.h"

#include "qt_dialog_parts.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPrintDialog>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>

#include <utility>

#include <unistd.h>

namespace {

// Gives icons and type names by a file's name alone. Qt's own provider reads
// a file whose name does not tell its type, and such a read blocks the
// program at a named pipe or in /proc.
class NameOnlyIconProvider : public QFileIconProvider {
public:
    NameOnlyIconProvider() { setOptions(DontUseCustomDirectoryIcons); }

    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override
    {
        if (info.isDir())
            return icon(info.isRoot() ? Drive : Folder);
        return icon(File);
    }

    QString type(const QFileInfo& info) const override
    {
        // Folders, links and special files are named without a read.
        if (!info.isFile())
            return QFileIconProvider::type(info);
        const QMimeType mime = types_.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }

private:
    QMimeDatabase types_;
};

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

// A file dialog of Qt's own, with the icon provider above. The dialog
// lists the folder it starts in while it is made, before a provider can be
// set, so it is made in an empty folder (EmptyFolder) and then turns to folder.
void TurnToFolder(QFileDialog& dialog, QAbstractFileIconProvider* icons, const QString& folder)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontUseCustomDirectoryIcons);
    dialog.setIconProvider(icons);
    dialog.setDirectory(folder);
    dialog.setHistory({});
}

QString EmptyFolder(const QTemporaryDir& empty)
{
    return empty.isValid() ? empty.path() : QDir::rootPath();
}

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

QPrinter& TPrintDialog::Printer()
{
    if (printer_ == nullptr)
        printer_ = std::make_unique<QPrinter>();
    return *printer_;
}

bool TPrintDialog::Execute()
{
    // Read before the dialog exists: building it may switch the printer over.
    const QPrinter& printer = Printer();
    const QString lastFile = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
    QPrintDialog dialog(&Printer(), owner_);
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
