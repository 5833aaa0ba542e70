#include "application.h"

#include "forms.h"

#include <QFont>
#include <QProxyStyle>

TApplication* Application = nullptr;

namespace {

// Fusion opens a list's popup over the whole screen height; this asks for
// the ordinary scrolling list under the box instead. A style sheet could say
// the same, but would route every widget's look through the style-sheet
// machinery, which costs start-up time and memory.
class ListPopupStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

TApplication::TApplication(int& argc, char** argv) : qt_(argc, argv)
{
    Application = this;
    // The windows end the loop themselves when the main window closes;
    // hiding the last visible notice or report must not.
    QApplication::setQuitOnLastWindowClosed(false);

    // The layout was drawn with these faces; map them to metric-compatible
    // ones where fontconfig has no alias of its own.
    QFont::insertSubstitutions("MS Sans Serif", {"Liberation Sans", "Arimo", "DejaVu Sans"});
    QFont::insertSubstitutions("Arial", {"Liberation Sans", "Arimo"});
    QFont::insertSubstitutions("Times New Roman", {"Liberation Serif", "Tinos"});

    QApplication::setStyle(new ListPopupStyle); // the application owns its style
}

TApplication::~TApplication()
{
    DestroyForms();
    Application = nullptr;
}

void TApplication::DestroyForms()
{
    // Windows go in reverse order of creation; no close handler runs here.
    while (!forms_.empty())
        forms_.pop_back();
    mainForm_ = nullptr;
    for (const std::function<void()>& forget : deferred_)
        forget();
    deferred_.clear();
}

void TApplication::DeferForm(const std::function<void()>& forget)
{
    deferred_.push_back(forget);
}

void TApplication::Initialize() {}

std::string TApplication::Title() const
{
    return QApplication::applicationName().toStdString();
}

void TApplication::SetTitle(const std::string& title)
{
    // Only the name: a display name would be appended to every caption.
    QApplication::setApplicationName(QString::fromStdString(title));
}

void TApplication::Adopt(std::unique_ptr<TForm> form, const std::function<void()>& forget)
{
    QObject::connect(form.get(), &QObject::destroyed, forget);
    // The form knows nothing of the application: the main window's close
    // reaches it through this connection, before the window hides.
    const bool main = mainForm_ == nullptr;
    if (main)
        QObject::connect(form.get(), &TForm::Closed, form.get(), [this] { Terminate(); });
    // When the push fails, form still owns the window and destroys it, and
    // its connections with it.
    forms_.push_back(std::move(form));
    if (main)
        mainForm_ = forms_.back().get();
}

void TApplication::Run()
{
    if (mainForm_ == nullptr)
        return;
    mainForm_->Show();
    running_ = true;
    QApplication::exec();
    running_ = false;
}

void TApplication::Terminate()
{
    // exit(), not quit(): quit() first closes every open window, so the
    // report's close handler would store its place though the user closed
    // only the main window. The other windows are destroyed unclosed. Outside
    // Run there is no loop to end, and exit() would make the next modal loop
    // return at once.
    if (running_)
        QApplication::exit(0);
}
