#pragma once

// The application object: title, the windows it owns and the message loop.
// Closing the main window ends the loop.

#include <QApplication>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TForm;
class QWidget;

class TApplication {
public:
    TApplication(int& argc, char** argv);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    void Initialize();

    // The title is the application's name, which also captions the error box.
    std::string Title() const;
    void SetTitle(const std::string& title);

    // Creates a window hidden, owned by the application, and stores it in ref.
    // The first window created becomes the main window: its close ends Run.
    // When construction or adoption fails, ref stays null and the exception
    // passes on. When the window is destroyed, ref becomes null, so ref must
    // live as long as the window does (the global window references do).
    template <class Form> void CreateForm(Form*& ref)
    {
        ref = nullptr;
        auto form = std::make_unique<Form>();
        Form* const created = form.get();
        Adopt(std::move(form), [&ref, created] {
            if (ref == created)
                ref = nullptr;
        });
        // Only once nothing more can fail.
        ref = created;
    }

    TForm* MainForm() const { return mainForm_; }
    // Destroys every window, the last created first, without closing them,
    // and drops the creations still waiting for a first use.
    void DestroyForms();

    // Notes a window that is to be made on its first use; forget runs when
    // the windows are destroyed before that.
    void DeferForm(const std::function<void()>& forget);

    // Shows the main window and dispatches events until Terminate.
    void Run();
    void Terminate();

private:
    // Takes the window into the application's ownership; forget runs when
    // the window is destroyed. When this fails, the window is destroyed.
    void Adopt(std::unique_ptr<TForm> form, const std::function<void()>& forget);

    QApplication qt_;
    std::vector<std::unique_ptr<TForm>> forms_;
    std::vector<std::function<void()>> deferred_;
    TForm* mainForm_ = nullptr;
    bool running_ = false; // inside Run's event loop
};

// The one application object of the process.
extern TApplication* Application;

// A global window reference whose window can wait for its first use. After
// CreateOnFirstUse, the first read of the reference creates the window,
// hidden and owned by the application, exactly as CreateForm does; from then
// on, and for every later read, it names that window. A window that most runs
// never show costs start-up nothing this way. Once the application has
// destroyed its windows the reference reads null, as a plain one would.
template <class Form> class FormRef {
public:
    FormRef() = default;
    ~FormRef() = default;
    FormRef(const FormRef&) = delete;
    FormRef& operator=(const FormRef&) = delete;
    FormRef(FormRef&&) = delete;
    FormRef& operator=(FormRef&&) = delete;

    void CreateOnFirstUse()
    {
        if (form_ != nullptr || pending_)
            return;
        pending_ = true;
        Application->DeferForm([this] { pending_ = false; });
    }

    // Reading is using: a pending window is made here. When its creation
    // fails, the exception passes on and the next read tries again.
    Form* Get() const
    {
        if (form_ == nullptr && pending_) {
            pending_ = false; // a read from the window's own constructor must not recurse
            try {
                Application->CreateForm(form_);
            } catch (...) {
                pending_ = true;
                throw;
            }
        }
        return form_;
    }
    operator Form*() const { return Get(); }
    Form* operator->() const { return Get(); }

private:
    // Mutable: a read creates the window it names.
    mutable Form* form_ = nullptr;
    mutable bool pending_ = false;
};
