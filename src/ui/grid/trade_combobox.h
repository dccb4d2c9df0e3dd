#pragma once
// The trade combo box: an editable combo for prices and lots that checks
// every edit change as a number against its limits, puts the last valid
// text back on a refusal and reports accepted changes to its owner. With
// owner paint on it paints itself in its own colours and, like a plain edit
// field, shows its selection only while it has the focus. UI thread only.

#include "platform/colorref.h"
#include "ui/grid/trade_combo_checks.h"

#include <QComboBox>
#include <QString>

class ITradeComboboxMessageHandler {
public:
    virtual ~ITradeComboboxMessageHandler() = default;
    virtual void OnComboChanged(int id) = 0;
    virtual void OnComboKillFocus(int id) = 0;
};

class CTradeCombobox : public QComboBox {
public:
    // Owner paint: the room right of the edit part that holds the arrow.
    static constexpr int kArrowRoom = 12;

    explicit CTradeCombobox(QWidget* parent = nullptr, int id = 0);

    void SetColors(COLORREF back, COLORREF text, COLORREF border, COLORREF fourth);
    int GetDlgCtrlID() const { return m_id; }
    const QString& LastValidText() const { return m_strLastValid; }
    // The limits and modes as the text checks see them.
    TradeComboRules Rules() const;

    bool m_bNumeric = false;
    bool m_bDecimalPoint = false;
    bool m_bKeepMin = false;  // stored; the checks refuse values below the minimum in any case
    double m_dMax = 0.0;
    double m_dMin = 0.0;
    int m_nDecimals = 0;
    uint32_t m_nNotifyMsg = 0;  // posted to the parent on a change when no handler is set
    bool m_bLettersDigits = false;
    bool m_bUpperCase = false;
    bool m_bMouseOpens = true;
    COLORREF m_clrBorder = RGB(76, 76, 76);
    COLORREF m_clrFourth = 0;
    COLORREF m_clrText = RGB(255, 255, 255);
    COLORREF m_clrBack = RGB(42, 42, 43);
    ITradeComboboxMessageHandler* m_pHandler = nullptr;
    bool m_bOwnerPaint = false;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    // Puts the combo's own text (not checked, not reported).
    void PutText(const QString& text);
    void SetLastValidText(const QString& text) { m_strLastValid = text; }

private:
    void OnEditChanged(const QString& text);
    void OnSelChanged(int index);
    void Report();
    void ApplyEditColours();
    // Owner paint: the edit part fills the box up to the painted arrow.
    void PlaceEdit();

    int m_id = 0;
    QString m_strLastValid;
    bool m_bSettingText = false;
};
