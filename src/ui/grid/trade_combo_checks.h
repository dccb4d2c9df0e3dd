#pragma once
// The number checks of the trade combo box's edit text, kept apart from the
// widget so they can be driven with any text. Qt Core only.

#include <QString>

struct TradeComboRules {
    bool numeric = false;
    bool pointAllowed = false;
    bool lettersAndDigits = false;
    bool upperCaseStyle = false;
    double maximum = 0.0;
    double minimum = 0.0;
    int decimals = 0;
};

struct TradeComboVerdict {
    enum Kind {
        Refuse,   // the last valid text goes back
        Accept,   // the text becomes the last valid text and is reported
        Replace,  // text below becomes the text and the last valid text
    };
    Kind kind = Refuse;
    QString text;         // for Replace
    bool report = false;  // report the change
    bool takeFocus = false;
};

// One character typed into the combo.
bool TradeComboCharPasses(const TradeComboRules& rules, QChar c);
// The text after an edit change; selEnd is the end of the edit selection.
TradeComboVerdict CheckTradeComboText(const TradeComboRules& rules, const QString& text, int selEnd);
