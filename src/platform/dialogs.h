#pragma once

// The standard save-file and print dialogs.

#include <memory>
#include <string>

class QPrinter;
class QWidget;

class TSaveDialog {
public:
    explicit TSaveDialog(QWidget* owner);

    std::string Title;
    // Pairs of "description|pattern", e.g. "Comma Separated Values (*.csv)|*.csv".
    std::string Filter;
    // Appended to a name typed without an extension.
    std::string DefaultExt;
    // The chosen file's full name; the next run of the dialog starts from it.
    std::string FileName;

    // Asks for a name; true when the user confirmed one. Replacing an existing
    // file needs the user's confirmation, and the folder must exist.
    bool Execute();

private:
    QWidget* owner_;
};

class TPrintDialog {
public:
    explicit TPrintDialog(QWidget* owner);

    // Asks for a printer; true when the user confirmed. The printer, its
    // settings and copies chosen become those the next print uses. The whole
    // document is printed: no page range or selection choice. Besides the
    // installed printers, a PDF file may be chosen as the destination.
    bool Execute();
    // Both load the print module on their first call, and throw
    // std::runtime_error when it cannot be loaded (see print_support.h).
    QPrinter& Printer();

private:
    struct PrinterDeleter {
        void operator()(QPrinter* printer) const;
    };

    QWidget* owner_;
    // Made at first use: setting up a printer takes longer than the rest of
    // the window's creation, and printing is loaded only then.
    std::unique_ptr<QPrinter, PrinterDeleter> printer_;
};
