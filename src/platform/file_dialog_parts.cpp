/*
 * Implements the name-only icon provider and the step that moves Qt's own file dialog from its
 * empty start folder to the real one once that provider is set.
 */
#include "file_dialog_parts.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>

NameOnlyIconProvider::NameOnlyIconProvider()
{
    setOptions(DontUseCustomDirectoryIcons);
}

QIcon NameOnlyIconProvider::icon(const QFileInfo& info) const
{
    if (info.isDir())
        return icon(info.isRoot() ? Drive : Folder);
    return icon(File);
}

QString NameOnlyIconProvider::type(const QFileInfo& info) const
{
    // Folders, links and special files are named without a read.
    if (!info.isFile())
        return QFileIconProvider::type(info);
    // MatchExtension decides by the name alone, so no file is opened; a type without a description
    // is named by its MIME name.
    const QMimeType mime = types_.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    return mime.comment().isEmpty() ? mime.name() : mime.comment();
}

void TurnToFolder(QFileDialog& dialog, QAbstractFileIconProvider* icons, const QString& folder)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontUseCustomDirectoryIcons);
    dialog.setIconProvider(icons);
    dialog.setDirectory(folder);
    // Clears the folder history, so the empty start folder is not offered as a place to go back
    // to.
    dialog.setHistory({});
}

QString EmptyFolder(const QTemporaryDir& empty)
{
    // When no temporary folder could be made, the root folder is where the dialog starts.
    return empty.isValid() ? empty.path() : QDir::rootPath();
}
