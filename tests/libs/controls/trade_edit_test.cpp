// CTradeEdit2: typed text held to its range and decimals, and the steps
// bounded by the range.
#include "libs/controls/trade_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

// Types text key by key at the end of what the edit holds.
void Type(CTradeEdit2& edit, const QString& text)
{
    // The key code is 0 because only the event's text matters here; sendEvent delivers at once, so
    // each character is judged against the text left by the one before.
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(&edit, &press);
    }
}

// A refused key is dropped and typing goes on. In "1e9" the e is lost and the 9 still lands,
// giving 19; in "50.01" the last 1 would pass 50, so "50.0" stays.
TEST(TradeEdit2, TypingKeepsDigitsOnePointTheDecimalsAndTheMaximum)
{
    struct Case {
        const char* typed;
        const char* shown;
    } const cases[] = {
        {"12.5", "12.5"},
        {"0.25", "0.25"},
        {"-1", "1"},        // no sign
        {"1e9", "19"},      // no exponent
        {"abc", ""},
        {"1.234", "1.23"},  // two decimals
        {"1.2.3", "1.23"},  // one point
        {"60", "6"},        // 60 is above 50
        {"50.00", "50.00"},
        {"50.01", "50.0"},
    };
    for (const Case& c : cases) {
        CTradeEdit2 edit;
        edit.SetRange(0, 50, 2);
        Type(edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.shown)) << c.typed;
    }
    CTradeEdit2 whole;
    whole.SetRange(0, 30, 0);
    // With no decimals the point is refused, and the 5 then makes 25, still under 30.
    Type(whole, QStringLiteral("2.5"));
    EXPECT_EQ(whole.text(), QStringLiteral("25"));
    EXPECT_EQ(whole.alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
}

TEST(TradeEdit2, StepsStayWithinTheRange)
{
    CTradeEdit2 edit;
    edit.SetRange(0, 1, 2);
    // A step past a bound stops on it: 0.95 up gives 1.00, not 1.05. At the minimum "0" keeps its
    // spelling and isn't rewritten as "0.00", while "abc" ends where a step from zero would.
    struct Case {
        const char* before;
        bool up;
        const char* after;
    } const cases[] = {
        {"0.50", true, "0.60"}, {"0.95", true, "1.00"}, {"1.00", true, "1.00"},
        {"0.50", false, "0.40"}, {"0.05", false, "0.00"}, {"0", false, "0"}, {"abc", true, "0.10"},
    };
    for (const Case& c : cases) {
        edit.SetWindowTextW(QString::fromLatin1(c.before));
        c.up ? edit.AddValue(0.1) : edit.MinusValue(0.1);
        EXPECT_EQ(edit.GetWindowTextW(), QString::fromLatin1(c.after)) << c.before << (c.up ? " up" : " down");
    }
}

// Below-zero ranges take a leading sign; pasted text meets the typing rules.
TEST(TradeEdit2, SignOnlyWithANegativeMinimumAndPasteFollowsTheRules)
{
    struct Case {
        double minimum;
        const char* typed;
        // With a minimum of -5 the sign of "-7" is taken alone, then the 7 is refused for going
        // below, so the edit can be left holding just "-".
        const char* shown;
    } const cases[] = {
        {-5, "-2.5", "-2.5"}, {-5, "-7", "-"}, {-5, "2-", "2"}, {-5, "--1", "-1"}, {0, "-1", "1"},
    };
    for (const Case& c : cases) {
        CTradeEdit2 edit;
        edit.SetRange(c.minimum, 50, 2);
        Type(edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.shown)) << c.minimum << " " << c.typed;
    }
    CTradeEdit2 pasted;
    pasted.SetRange(0, 50, 2);
    // A paste is taken whole or not at all: "1.234" leaves nothing, though typing it would leave
    // "1.23".
    for (const char* text : {"1.234", "-3", "7x"}) {
        QApplication::clipboard()->setText(QString::fromLatin1(text));
        pasted.clear();
        pasted.paste();
        EXPECT_EQ(pasted.text(), QString()) << text;
    }
    QApplication::clipboard()->setText(QStringLiteral("12.5"));
    pasted.paste();
    EXPECT_EQ(pasted.text(), QStringLiteral("12.5"));
}

TEST(TradeEdit2, FocusHandlersAndTextColour)
{
    CTradeEdit2 edit;
    std::vector<std::string> calls;
    edit.SetFocusHandlers([&] { calls.push_back("in"); }, [&] { calls.push_back("out"); });
    QFocusEvent in(QEvent::FocusIn), out(QEvent::FocusOut);
    QCoreApplication::sendEvent(&edit, &in);
    QCoreApplication::sendEvent(&edit, &out);
    EXPECT_EQ(calls, (std::vector<std::string>{"in", "out"}));
    // COLORREF keeps red in the lowest byte; read as RRGGBB the same number would be blue.
    edit.SetTextColor(0x0000FF);  // COLORREF: red
    EXPECT_EQ(edit.palette().color(QPalette::Text), QColor(255, 0, 0));
}

}  // namespace
