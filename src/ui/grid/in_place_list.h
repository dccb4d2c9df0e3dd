#pragma once
// The grid's drop-down editor: a trade combo box over a cell, set up for
// prices, holding the cell's options. Return, Tab, Escape and a loss of
// focus end the edit: the owner gets code -176 with the text, then the
// editor goes. UI thread only.

#include "ui/grid/trade_combobox.h"

#include <QPointer>
#include <QStringList>

class CInPlaceList : public CTradeCombobox {
public:
    // dropList: a list without an edit part. owner: who is told (the parent when null).
    CInPlaceList(QWidget* parent, const QRect& rect, bool dropList, int id, int row, int col, COLORREF textClr,
                 COLORREF backClr, const QStringList& options, const QString& initText, uint32_t firstChar,
                 QObject* owner = nullptr);
    void EndEdit();
    // Closes without telling the owner: its cell is going.
    void Abandon();
    // A key the edit part hands to the list (Ctrl with the page keys or arrows; Tab, Return, Escape).
    void ListKey(QKeyEvent* e) { keyPressEvent(e); }
    // The drop-down width: the widest option, a scroll bar and a "0", at most 200 pixels.
    int GetCorrectDropWidth() const;
    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool event(QEvent* e) override;

private:
    void Leave(uint32_t key);

    QPointer<QObject> m_owner;
    int m_nRow = 0, m_nCol = 0;
    QString m_sInitText;
    uint32_t m_nLastKey = 0;
    COLORREF m_crForeClr = 0, m_crBackClr = 0;
    bool m_bEnded = false;
};
