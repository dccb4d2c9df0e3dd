#pragma once
// CTradeEdit2: the centred numeric edit of the trade windows (lots,
// slippage, prices, stop levels). It keeps a range and a number of decimals;
// what the user types or pastes is held to them: digits and at most one
// point, at most the set decimals, a leading minus only when the minimum is
// below 0, and never above the maximum. AddValue and MinusValue step the
// value within the range. A text set by the owner is shown as given, in the
// text colour the owner sets.
// UI thread only.

#include "platform/colorref.h"

#include <QLineEdit>
#include <QString>

#include <functional>

class CTradeEdit2 : public QLineEdit {
public:
    explicit CTradeEdit2(QWidget* parent = nullptr);
    ~CTradeEdit2() override;

    // The range the typed and stepped values keep and the decimals the text
    // may carry; the text is left as it is.
    void SetRange(double minimum, double maximum, int decimals);
    double Minimum() const { return m_minimum; }
    double Maximum() const { return m_maximum; }
    int Decimals() const { return m_decimals; }

    // The shown text, as the owner sets and reads it.
    void SetWindowTextW(const QString& text) { setText(text); }
    QString GetWindowTextW() const { return text(); }
    // The value of the text: its leading number, 0 when it has none.
    double Value() const;

    // Raised by step, never past the maximum.
    void AddValue(double step);
    // Lowered by step, never below the minimum.
    void MinusValue(double step);

    void EnableWindow(bool enable) { setEnabled(enable); }

    // Told when the edit gains or loses the keyboard focus.
    void SetFocusHandlers(std::function<void()> focusIn, std::function<void()> focusOut);
    // The colour of the text; repaints when it changes.
    void SetTextColor(COLORREF colour);
    COLORREF TextColor() const { return m_textColor; }

    // True when the text follows the typing rules for the current range.
    bool Accepts(const QString& text) const;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void SetValue(double value);

    std::function<void()> m_onFocusIn;
    std::function<void()> m_onFocusOut;
    COLORREF m_textColor = RGB(0, 0, 0);

    class Validator;
    Validator* m_validator = nullptr;
    double m_minimum = 0;
    double m_maximum = 0;
    int m_decimals = 2;
};
