// The usable-periods dialog, the formula password prompt and the notes
// viewer and editor, driven by clicks and keys.
#include "dialogs/indicator/formula_small_dialogs.h"

#include "dialogs_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using dialogs_test::Click;
using dialogs_test::LanguageScope;

// Sends one key press for each QChar, with key code 0 and the character as the event's text, which
// is what the edit controls insert. The events go straight to the widget, whichever one has the
// focus.
void Type(QWidget* widget, const QString& text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
    }
}

// The flags are the formula's period bytes in their fixed order: each
// check box shows the period its flag stands for.
TEST(UsablePeriodsDialogTest, FlagsMapToThePeriodsInOrder)
{
    // Indexed by the same number as the flags and the check boxes, so the table must keep their
    // order and have an entry for each period.
    const char* const captions[] = {"闪电图",  "分时图",  "1分钟线", "5分钟线", "15分钟线", "30分钟线", "1小时线",
                                    "2小时线", "4小时线", "日线",    "周线",    "月线",     "任意分",   "任意天"};
    for (int i = 0; i < CKlineDlgCanUsedPeriod::kPeriodCount; ++i) {
        // A new dialog in each round, so no check mark is carried over from the round before.
        CKlineDlgCanUsedPeriod dialog;
        uint8_t flags[CKlineDlgCanUsedPeriod::kPeriodCount] = {};
        flags[i] = 7;  // any non-zero byte is checked
        dialog.SetFlags(flags);
        for (int j = 0; j < CKlineDlgCanUsedPeriod::kPeriodCount; ++j)
            EXPECT_EQ(dialog.m_checks[j]->isChecked(), i == j) << i << " " << j;
        EXPECT_EQ(dialog.m_checks[i]->text(), QString::fromUtf8(captions[i]));
        uint8_t back[CKlineDlgCanUsedPeriod::kPeriodCount];
        // 9 is neither of the two values GetFlags may give, so a byte it failed to write would
        // show up. The 7 set above must come back as 1.
        std::fill(std::begin(back), std::end(back), 9);
        dialog.GetFlags(back);
        for (int j = 0; j < CKlineDlgCanUsedPeriod::kPeriodCount; ++j)
            EXPECT_EQ(back[j], i == j ? 1 : 0);
    }
}

TEST(UsablePeriodsDialogTest, OkNeedsOneCheckedPeriod)
{
    LanguageScope chinese(0);
    ScriptedMessageBox box;
    CKlineDlgCanUsedPeriod dialog;
    const uint8_t none[CKlineDlgCanUsedPeriod::kPeriodCount] = {};
    // Clears all the boxes explicitly, so the refusal does not depend on what a new dialog has
    // checked.
    dialog.SetFlags(none);
    EXPECT_EQ(dialog.windowTitle(), LoadLangString(4075));
    dialog.show();
    Click(dialog.m_pOk);
    EXPECT_EQ(box.texts, QStringList{LoadLangString(4709)});
    EXPECT_TRUE(dialog.isVisible());

    Click(dialog.m_checks[13]);  // custom days alone
    Click(dialog.m_pOk);
    // Still the one message from the refused click: a single checked period is enough, even the
    // last in the list.
    EXPECT_EQ(box.texts.size(), 1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(FormulaPasswordDialogTest, OnlyTheExactPasswordOpens)
{
    LanguageScope chinese(0);
    const struct {
        const char* expected;
        const char* typed;
        bool opens;
    } cases[] = {
        {"", "", true},
        {"Lock1", "Lock1", true},
        {"Lock1", "lock1", false},  // letter case counts
        {"Lock1", "Lock1 ", false},
        {"", "x", false},
        {"密码", "密码", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // New for each case, so the texts hold only what this case brought up.
        ScriptedMessageBox box;
        CDialogGSGLMM dialog;
        dialog.m_strExpected = QString::fromUtf8(c.expected);
        dialog.show();
        // A widget gets the keyboard focus only in the active window; without this the focus
        // checks would fail whatever the dialog does.
        QApplication::setActiveWindow(&dialog);
        EXPECT_TRUE(dialog.m_pEdit->hasFocus());
        Type(dialog.m_pEdit, QString::fromUtf8(c.typed));
        // Takes the focus away from the edit, so that finding it there after a refusal proves the
        // dialog put it back.
        dialog.m_pOk->setFocus();
        Click(dialog.m_pOk);
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.opens);
        if (!c.opens) {
            EXPECT_EQ(box.texts, QStringList{LoadLangString(4728)});
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_TRUE(dialog.m_pEdit->hasFocus());
        }
    }
}

TEST(FormulaTextDialogTest, ReadOnlyTextComesBackUnchanged)
{
    LanguageScope chinese(0);
    // The text has a carriage return on purpose. Qt's text edits give line breaks back as a plain
    // line feed, so an exact match at the end means that Text() does not hand out the control's
    // own text.
    const QString text = QStringLiteral("第一行\r\n第二行");
    CDialogLOGGSSM dialog;
    dialog.SetText(text);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), LoadLangString(4074));
    dialog.m_pEdit->setFocus();
    // SetReadOnly has not been called, so the dialog is in its starting state, where typed keys
    // must have no effect.
    Type(dialog.m_pEdit, QStringLiteral("abc"));
    Click(&dialog.m_ok);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Text(), text);
}

TEST(FormulaTextDialogTest, EditableTextIsTakenOnOkOnly)
{
    LanguageScope english(2);
    for (bool ok : {true, false}) {
        CDialogLOGGSSM dialog;
        dialog.SetReadOnly(0);
        // Together with the editable state this gives the title text 4078 in place of the viewer's
        // 4074.
        dialog.SetTitleSwitch(1);
        dialog.SetText(QStringLiteral("old"));
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), LoadLangString(4078));
        // With everything selected, the first typed character replaces "old"; otherwise the new
        // text would only be added to it.
        dialog.m_pEdit->selectAll();
        Type(dialog.m_pEdit, QStringLiteral("new"));
        Click(ok ? &dialog.m_ok : &dialog.m_cancel);
        EXPECT_EQ(dialog.result(), ok ? QDialog::Accepted : QDialog::Rejected);
        // After Cancel the text set at the start is returned, although the control itself already
        // shows "new".
        EXPECT_EQ(dialog.Text(), ok ? QStringLiteral("new") : QStringLiteral("old"));
    }
}

}  // namespace
