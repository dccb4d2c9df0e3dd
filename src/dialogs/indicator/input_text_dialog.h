#pragma once
// The text tool's dialog: the text to place, and its font and colour,
// chosen through the common font-and-colour picker. Any text is taken on
// OK, the empty one too. UI thread only, modal.

#include "chart/draw/draw_object_dialogs.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

class CInputText : public QDialog {
public:
    static constexpr int kFontButtonId = 2068;

    explicit CInputText(const DrawTextDialogValues& values, QWidget* parent = nullptr);

    // What the user typed and chose (the font and colour change only after
    // OK in the font picker).
    DrawTextDialogValues Values() const;

    QLineEdit* m_pEdit = nullptr;  // 1000
    QPushButton* m_pFont = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;

private:
    void OnFont();

    LogFontRecord m_font;
    COLORREF m_colour = 0;
};
