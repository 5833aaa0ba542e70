#pragma once

// What the save dialog and the print dialog's file browser share: Qt's own
// file dialog, kept from reading the files it lists.

#include <QFileIconProvider>
#include <QMimeDatabase>
#include <QString>

class QFileDialog;
class QTemporaryDir;

// Gives icons and type names by a file's name alone. Qt's own provider reads
// a file whose name does not tell its type, and such a read blocks the
// program at a named pipe or in /proc.
class NameOnlyIconProvider : public QFileIconProvider {
public:
    NameOnlyIconProvider();

    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;

private:
    QMimeDatabase types_;
};

// A file dialog of Qt's own, with the icon provider above. The dialog
// lists the folder it starts in while it is made, before a provider can be
// set, so it is made in an empty folder (EmptyFolder) and then turns to folder.
void TurnToFolder(QFileDialog& dialog, QAbstractFileIconProvider* icons, const QString& folder);
QString EmptyFolder(const QTemporaryDir& empty);
