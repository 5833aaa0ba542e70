/*
 * Each menu item is a Qt action whose trigger runs OnClick inside Guard, so a throw is shown and
 * not unwound through Qt; the main menu puts its items on the window's bar.
 */
#include "menus.h"

#include "guard.h"

#include <QMenu>
#include <QMenuBar>

TMenuItem::TMenuItem(QWidget* window, const std::string& caption)
    : QAction(QString::fromStdString(caption), window), window_(window)
{
    connect(this, &QAction::triggered, this, [this] {
        if (OnClick)
            Guard([this] { OnClick(this); });
    });
}

void TMenuItem::Add(TMenuItem* child)
{
    // The submenu is made only when the first child is added, and is parented to the window.
    if (menu_ == nullptr) {
        menu_ = new QMenu(window_);
        setMenu(menu_);
    }
    menu_->addAction(child);
}

TMainMenu::TMainMenu(QWidget* window) : bar_(new QMenuBar(window)) {}

void TMainMenu::Add(TMenuItem* item)
{
    bar_->addAction(item);
}
