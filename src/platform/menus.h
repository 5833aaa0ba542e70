#pragma once

// A window's menu bar and its items. Captions mark the access letter with "&".

#include "forms.h"

#include <QAction>

#include <string>

class QMenu;
class QMenuBar;

class TMenuItem : public QAction {
    Q_OBJECT
public:
    TMenuItem(QWidget* window, const std::string& caption);

    // Makes this item open a menu holding child.
    void Add(TMenuItem* child);
    void SetEnabled(bool enabled) { setEnabled(enabled); }

    TNotifyEvent OnClick;

private:
    QWidget* window_;
    QMenu* menu_ = nullptr;
};

class TMainMenu {
public:
    // The bar sits above the window's client area.
    explicit TMainMenu(QWidget* window);
    void Add(TMenuItem* item);
    QMenuBar* Bar() const { return bar_; }

private:
    QMenuBar* bar_;
};
