// Printing is loaded when a printer is first needed, not at start: this
// program, like tavrix, does not link Qt's print support itself.

#include "platform/dialogs.h"
#include "platform/print_support.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <dlfcn.h>
#include <stdlib.h>

#include <stdexcept>
#include <string>

namespace {

bool QtPrintSupportLoaded()
{
    void* library = dlopen("libQt6PrintSupport.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (library != nullptr)
        dlclose(library);
    return library != nullptr;
}

} // namespace

TEST(PrintLoading, PrintingIsLoadedWithTheFirstPrinter)
{
    EXPECT_FALSE(QtPrintSupportLoaded()) << "loaded at start";
    TPrintDialog dialog(nullptr);
    EXPECT_FALSE(QtPrintSupportLoaded()) << "loaded by a print dialog not used yet";
    (void)dialog.Printer();
    EXPECT_TRUE(QtPrintSupportLoaded());
}

// A module that is missing, or is no print module, stops the print with a
// message that says so and why, naming what was missing.
TEST(PrintLoading, AModuleThatCannotBeLoadedIsAClearError)
{
    const struct {
        const char* file;
        const char* named;
    } cases[] = {
        {"tavrix-no-such-module.so", "tavrix-no-such-module.so"},
        {"libQt6Core.so.6", PrintSupportEntryName},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        try {
            (void)LoadPrintSupport(c.file);
            ADD_FAILURE() << "loaded";
        } catch (const std::runtime_error& e) {
            const std::string message = e.what();
            EXPECT_EQ(message.rfind("Printing is not available: ", 0), 0U) << message;
            EXPECT_NE(message.find(c.named), std::string::npos) << message;
        }
    }
}

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
