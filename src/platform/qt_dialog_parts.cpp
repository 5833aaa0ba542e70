/*
 * Gives each dialog part the object name that Qt's own file and print dialogs use for that
 * control. FindQtParts passes this name to findChildren together with a control type, so the name
 * is the only link to Qt's private layout. Each enumerator has its own case that returns a literal
 * name.
 */
#include "qt_dialog_parts.h"

QString QtPartName(QtDialogPart part)
{
    switch (part) {
    case QtDialogPart::FileNameEdit:
        return QStringLiteral("fileNameEdit");
    case QtDialogPart::FileButtons:
        return QStringLiteral("buttonBox");
    // The name lookup goes through QObject, so this part can be a model object and not only a
    // widget.
    case QtDialogPart::FileListModel:
        return QStringLiteral("qt_filesystem_model");
    case QtDialogPart::PrintRangeGroup:
        return QStringLiteral("gbPrintRange");
    case QtDialogPart::PrintRangeList:
        return QStringLiteral("printRange");
    case QtDialogPart::PrintRangeFrom:
        return QStringLiteral("from");
    case QtDialogPart::PrintRangeTo:
        return QStringLiteral("to");
    case QtDialogPart::PrintPagesChoice:
        return QStringLiteral("pagesRadioButton");
    case QtDialogPart::PrintPagesEdit:
        return QStringLiteral("pagesLineEdit");
    case QtDialogPart::PrintCurrentPage:
        return QStringLiteral("printCurrentPage");
    case QtDialogPart::PrintSelection:
        return QStringLiteral("printSelection");
    case QtDialogPart::PrintDestinations:
        return QStringLiteral("printers");
    case QtDialogPart::PrintFileName:
        return QStringLiteral("filename");
    case QtDialogPart::PrintFileBrowser:
        return QStringLiteral("fileBrowser");
    }
    // This is reached only by a value outside the enumeration, which gets an empty name.
    return {};
}
