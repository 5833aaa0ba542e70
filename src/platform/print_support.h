#pragma once

// Printing lives in a module of its own, loaded when a printer is first
// needed: Qt's print support then costs the program's start nothing. The
// toolkit reaches the module only through this interface; QPrinter stays
// an incomplete type here.

#include <QString>
#include <QtGlobal>

#include <functional>
#include <string>

class QPrinter;
class QTextDocument;
class QWidget;

class PrintSupport {
public:
    PrintSupport() = default;
    virtual ~PrintSupport() = default;
    Q_DISABLE_COPY_MOVE(PrintSupport)

    virtual QPrinter* NewPrinter() const = 0;
    virtual void DeletePrinter(QPrinter* printer) const = 0;
    // Qt's print dialog on printer, owned by owner: the whole document is
    // printed, so no page range is offered; a PDF file may be chosen, and
    // the file chosen last is chosen again. True when the user confirmed.
    virtual bool RunPrintDialog(QPrinter& printer, QWidget* owner) const = 0;
    // Prints doc as one job of this title, laid out anew on the printable
    // area with lines wrapped at blanks. A line of entries (isEntryLine)
    // breaks only between its entries, and a heading starts the page of
    // the first entry after it.
    virtual void PrintDocument(const QTextDocument& doc, const QString& title,
                               const std::function<bool(const std::string&)>& isEntryLine, QPrinter& printer) const = 0;
};

// The module's one exported function, which returns its PrintSupport.
using PrintSupportEntry = const PrintSupport* (*)();
inline constexpr char PrintSupportEntryName[] = "TavrixPrintSupport";

// Loads the module from file. Throws std::runtime_error, saying why, when it
// cannot be loaded.
const PrintSupport& LoadPrintSupport(const std::string& file);
// The module built with the program, where the package installs it beside
// the program or where the build tree holds it; loaded on the first call.
// Should that fail, the next call tries again.
const PrintSupport& LoadedPrintSupport();
