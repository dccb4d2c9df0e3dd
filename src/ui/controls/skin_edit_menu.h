#pragma once
// Thin skinned forms of the line edit and the pop-up menu: no behaviour of
// their own; the owner sets frame, colours and font. The menu takes plain
// text items and is shown as a context menu, then dropped.

#include <QFont>
#include <QLineEdit>
#include <QMenu>

class CSkinEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
};

class CSkinMenu : public QMenu {
public:
    using QMenu::QMenu;
    QFont m_font;
};
