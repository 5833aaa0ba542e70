// Qt's own save and print dialogs, opened as the windows open them: every
// control the toolkit finds by one of Qt's private object names is still
// there under that name, as the type it is used as. When a Qt update renames
// or drops one, this fails and names the part, instead of the dialogs
// quietly losing what that control was used for.

#include "window_fixture.h"

#include "platform/dialogs.h"
#include "platform/qt_dialog_parts.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPrintDialog>

namespace {

// The part is found exactly once as a Control; the toolkit takes the first.
template <class Control> void ExpectOne(const QObject* dialog, QtDialogPart part)
{
    EXPECT_EQ(FindQtParts<Control>(dialog, part).size(), 1)
        << "Qt's dialog has not exactly one control named \"" << QtPartName(part).toStdString()
        << "\" of the type the toolkit uses it as";
}

TEST_F(WindowsTest, SaveDialogStillHasTheControlsFoundByName)
{
    StartProgram();
    TSaveDialog save(Velkor);
    save.Filter = "Comma Separated Values (*.csv)|*.csv";
    const bool shown = WhileModal([&] { EXPECT_FALSE(save.Execute()); },
                                  [](QWidget* modal) {
                                      auto* dialog = qobject_cast<QFileDialog*>(modal);
                                      ASSERT_NE(dialog, nullptr);
                                      ExpectOne<QLineEdit>(dialog, QtDialogPart::FileNameEdit);
                                      ExpectOne<QDialogButtonBox>(dialog, QtDialogPart::FileButtons);
                                      ExpectOne<QFileSystemModel>(dialog, QtDialogPart::FileListModel);
                                      dialog->reject();
                                  });
    EXPECT_TRUE(shown);
}

TEST_F(WindowsTest, PrintDialogStillHasTheControlsFoundByName)
{
    StartProgram();
    TPrintDialog print(Velkor);
    const bool shown = WhileModal([&] { EXPECT_FALSE(print.Execute()); },
                                  [](QWidget* modal) {
                                      auto* dialog = qobject_cast<QPrintDialog*>(modal);
                                      ASSERT_NE(dialog, nullptr);
                                      // Each is hidden wherever found; each must still be found.
                                      for (const QtDialogPart part : PrintRangeParts)
                                          EXPECT_FALSE(FindQtParts<QWidget>(dialog, part).isEmpty())
                                              << "Qt's print dialog has no control named \""
                                              << QtPartName(part).toStdString() << "\"";
                                      ExpectOne<QComboBox>(dialog, QtDialogPart::PrintDestinations);
                                      ExpectOne<QLineEdit>(dialog, QtDialogPart::PrintFileName);
                                      ExpectOne<QAbstractButton>(dialog, QtDialogPart::PrintFileBrowser);
                                      dialog->reject();
                                  });
    EXPECT_TRUE(shown);
}

} // namespace
