#pragma once
// CFloatEdit: a line edit that only ever holds a signed decimal text: an
// optional leading "-", digits and at most one ".". Every change, typed or
// pasted, is judged on the text it would leave; a refused one leaves the
// text as it was. A refused "-" is dropped silently, anything else refused
// beeps. The indicator dialogs and the trade panel use it for numbers.

#include <QLineEdit>

#include <functional>

class CFloatEdit : public QLineEdit {
public:
    explicit CFloatEdit(QWidget* parent = nullptr);

    // Whether the text is a signed decimal as this edit allows it ("", "-"
    // and "." included: they are on the way to a number).
    static bool IsAcceptedText(const QString& text);

    // Tests count the beeps instead of sounding them; empty: the real beep.
    static void SetBeepForTesting(std::function<void()> beep);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnRejected();

    bool m_bTypingMinus = false;
};
