#pragma once
// The grid's in-place editor: a line edit over a cell, optionally with a
// number spin, that filters typed characters (input-method text included),
// checks numbers on every change and grows with its text. Return, Tab,
// Escape, the arrows (unless opened by the mouse) and a loss of focus end
// the edit: the owner gets code -176 with the text, then the editor goes.
// UI thread only.

#include "ui/grid/grid_types.h"
#include "ui/grid/num_spin_ctrl.h"

#include <QLineEdit>
#include <QPointer>
#include <QString>

// Key numbers the editors report as their last key (lParam of -176).
namespace gridkey {
constexpr uint32_t LButton = 1, Back = 8, Tab = 9, Return = 13, Escape = 27, Space = 32, Prior = 33, Next = 34,
                   End = 35, Home = 36, Left = 37, Up = 38, Right = 39, Down = 40;
// The number of a Qt key among the above (0 for others).
uint32_t FromQtKey(int key);
}  // namespace gridkey

namespace gridnotify {
constexpr int EndLabelEdit = -176;  // the edit ended; lParam the last key
constexpr int AskText = -199;       // may this text stand? a negative answer refuses it
}  // namespace gridnotify

class CInPlaceEdit : public QLineEdit {
public:
    // firstChar: gridkey::LButton for a mouse open, Return, a key number, or
    // the character typed. owner: who gets the notifications (the parent when null).
    CInPlaceEdit(QWidget* parent, const QRect& rect, int id, int row, int col, const QString& initText,
                 uint32_t firstChar, bool hasSpin, QObject* owner = nullptr, const CellEditFormat* format = nullptr);
    ~CInPlaceEdit() override;

    void SetFormat(const CellEditFormat& format) { m_format = format; }
    const CellEditFormat& Format() const { return m_format; }
    CNumSpinCtrl* Spin() const { return m_pSpin.data(); }
    void EndEdit();
    // Closes without telling the owner: its cell is going.
    void Abandon();
    uint32_t LastKey() const { return m_nLastKey; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool event(QEvent* e) override;

private:
    void OnTextChanged(const QString& text);
    void PutText(const QString& text, bool selectAll);
    platform::LRESULT Notify(int code);
    void Grow();
    void LeaveToParent(uint32_t key);
    bool Passes(QChar c) const;

    QPointer<QObject> m_owner;
    int m_nId = 0;
    int m_nRow = 0, m_nCol = 0;
    QString m_sInitText;
    uint32_t m_nLastKey = 0;
    bool m_bExitOnArrow = true;
    CellEditFormat m_format;
    QPointer<CNumSpinCtrl> m_pSpin;  // a child of the parent as well: it may go first
    QString m_strLastValid;
    bool m_bSettingText = false;
    bool m_bEnded = false;
};

// One guard for every editor, so an end of edit never re-enters.
bool& GridEndEditGuard();
// Sends an editor's notification (code, its text and last key) to its owner.
platform::LRESULT SendGridEditNotify(QObject* owner, QObject* editor, int id, int row, int col, int code,
                                     const QString& text, uint32_t lastKey);
