#pragma once

// Controls of Qt's own file and print dialogs that Qt gives no public access
// to. They are found by the object names Qt's forms give them, which Qt does
// not promise to keep: a Qt update may rename or drop one. QtPartName is the
// only place these names are written, and a test checks that every part is
// still found in the real dialogs.

#include <QList>
#include <QObject>
#include <QString>

#include <array>

enum class QtDialogPart {
    // The file dialog's name field, its button box and its file list model.
    FileNameEdit,
    FileButtons,
    FileListModel,
    // The print dialog's page range: its group, choices and fields.
    PrintRangeGroup,
    PrintRangeList,
    PrintRangeFrom,
    PrintRangeTo,
    PrintPagesChoice,
    PrintPagesEdit,
    PrintCurrentPage,
    PrintSelection,
    // The print dialog's destination list, output file name and the button
    // that browses for that file.
    PrintDestinations,
    PrintFileName,
    PrintFileBrowser,
};

// Every control of the page range.
inline constexpr std::array PrintRangeParts{
    QtDialogPart::PrintRangeGroup,  QtDialogPart::PrintRangeList,   QtDialogPart::PrintRangeFrom,
    QtDialogPart::PrintRangeTo,     QtDialogPart::PrintPagesChoice, QtDialogPart::PrintPagesEdit,
    QtDialogPart::PrintCurrentPage, QtDialogPart::PrintSelection,
};

// The object name Qt gives the part.
QString QtPartName(QtDialogPart part);

// The part's controls of type Control in dialog; none when Qt no longer has
// it under its name.
template <class Control> QList<Control*> FindQtParts(const QObject* dialog, QtDialogPart part)
{
    return dialog->findChildren<Control*>(QtPartName(part));
}

// The part's one control of type Control in dialog, or null.
template <class Control> Control* FindQtPart(const QObject* dialog, QtDialogPart part)
{
    return FindQtParts<Control>(dialog, part).value(0);
}
