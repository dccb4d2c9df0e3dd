// The keyboard wizard on fixture hot keys, formulas and products, driven by
// typed keys: order, selection, wrapping, column widths, the getters per row
// kind, an emptied edit hiding the owner and products the rules leave out.
#include "app/config/config.h"
#include "app/hotkeys/hot_key_table.h"
#include "ui/controls/kb_wizard.h"
#include "ui/grid/custom_list_ctrl.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Types into a CKBWizard placed in a real owner window and checks the rows, the selection and the
// getters. WizardFixture fills the shared hot key list and registers the formula search, product
// search and product rules through free functions, so these settings outlast it unless its
// destructor resets them. Each change of the edit's text then builds the list from those sources,
// and the owner counts the confirm messages that Return brings.
class WizardOwner : public platform::MessageWindow<QWidget> {
public:
    WizardOwner()
    {
        resize(220, 300);
        show();
    }
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        if (m.message == CKBWizard::kNotifyMsg)
            ++confirmed;
        return 0;
    }
    int confirmed = 0;
};

struct WizardFixture {
    WizardOwner owner;
    CKBWizard* wizard = new CKBWizard();
    // The count is the number of products found besides the exact one. With 3 and the text "60"
    // the search gives 600, 601, 602 and 60.
    explicit WizardFixture(int products = 3)
    {
        // The list is part of the shared configuration, so entries of earlier users are dropped
        // before the fixture's four go in.
        HotKeyList& keys = GetConfig()->m_hotKeys;
        keys.clear();
        for (const char* text : {"60+ENTER", "606+ENTER", "CTRL+ENTER", "F6"}) {
            HotKeyItem item{};
            SetHotKeyText(item, QString::fromLatin1(text));
            keys.push_back(item);
        }
        // A formula matches when the text stands anywhere in its name: "60" finds MA60 and RSI60
        // but not EMA.
        SetKBWizardFormulaSearch([](const QString& text, std::vector<KBWizardFormula>& out) {
            for (const char* name : {"MA60", "EMA", "RSI60"})
                if (QString::fromLatin1(name).contains(text))
                    out.push_back({QString::fromLatin1(name), QStringLiteral("formula")});
        });
        SetKBWizardProductSearch([products](const QString& text, std::vector<KBWizardProduct>& out) {
            for (int i = 0; i < products; ++i) {
                const QString code = QStringLiteral("%1%2").arg(text).arg(i);
                out.push_back({code, QStringLiteral("Product %1").arg(i), 1000 + i});
            }
            out.push_back({text, QStringLiteral("exact"), 999});
        });
        // One product of each kind: 1000 is allowed, 1001 is not, and the others, such as 1002 and
        // the exact 999, have no rule and still stay in the list.
        SetKBWizardProductRules([](const KBWizardProduct& p) {
            return p.codeId == 1001 ? KBWizardProductRule::NotAllowed
                                    : (p.codeId == 1000 ? KBWizardProductRule::Allowed : KBWizardProductRule::NoRule);
        });
        wizard->Create(QRect(0, 0, 200, 280), &owner);
    }
    // Empty functions unregister the searches and rules, so the next test does not find the ones
    // set here.
    ~WizardFixture()
    {
        SetKBWizardFormulaSearch({});
        SetKBWizardProductSearch({});
        SetKBWizardProductRules({});
        GetConfig()->m_hotKeys.clear();
    }
    QStringList Column0() const
    {
        QStringList out;
        for (int i = 0; i < wizard->List()->topLevelItemCount(); ++i)
            out << wizard->List()->topLevelItem(i)->text(0);
        return out;
    }
};

TEST(KBWizard, TypedSixtyListsHotKeysFormulasThenProducts)
{
    WizardFixture f;
    // The first digit is set by a call and the second typed, so the step from "6" to "60" goes
    // through a real key event.
    f.wizard->SetEditText(QStringLiteral("6"));
    QTest::keyClicks(f.wizard->Edit(), QStringLiteral("0"));
    // 1001 is left out by its rule; the exact "60" product row comes last.
    EXPECT_EQ(f.Column0().join(u' '), QStringLiteral("60 606 MA60 RSI60 600 602 60"));
    EXPECT_EQ(f.wizard->GetSelectionState(), -1);  // the first exact match: the hot key
    EXPECT_EQ(f.wizard->GetSelectedItemText(), QStringLiteral("60"));
    EXPECT_EQ(f.wizard->List()->columnWidth(1), 102);

    QTest::keyClick(f.wizard->Edit(), Qt::Key_Up);  // wraps to the last row
    // State 1 means a product row. Its text getter stays empty and the product is told by its code
    // id instead.
    EXPECT_EQ(f.wizard->GetSelectionState(), 1);
    EXPECT_EQ(f.wizard->GetSelectedItemText(), QString());
    EXPECT_EQ(f.wizard->GetSelectedItemData(), 999);
    QTest::keyClick(f.wizard->Edit(), Qt::Key_Down);  // and back to the first
    EXPECT_EQ(f.wizard->GetSelectedItemText(), QStringLiteral("60"));
    // Two steps down from row 0 pass the hot key 606 and reach row 2, the first formula, which has
    // state 0.
    QTest::keyClick(f.wizard->Edit(), Qt::Key_Down);
    QTest::keyClick(f.wizard->Edit(), Qt::Key_Down);
    EXPECT_EQ(f.wizard->GetSelectionState(), 0);
    EXPECT_EQ(f.wizard->GetSelectedItemText(), QStringLiteral("MA60"));
    EXPECT_EQ(f.wizard->Edit()->text(), QStringLiteral("60"));  // the arrows did not reach the edit

    QTest::keyClick(f.wizard->Edit(), Qt::Key_Return);
    EXPECT_EQ(f.owner.confirmed, 1);
}

// Each keystroke fills the rows of the last one again: a row must carry
// nothing of what it showed before (text, value, icon, selection).
TEST(KBWizard, RowsRefilledByLaterKeystrokesMatchAFreshSearch)
{
    // Writes each row as one line of text so that two lists can be compared whole. The icon goes
    // in as a hash of its pixels, because two wizards hold separate icon objects, and a missing
    // icon counts as 0.
    const auto rowsOf = [](const CKBWizard& w) {
        QString out;
        for (int i = 0; i < w.List()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = w.List()->topLevelItem(i);
            const QImage icon = item->icon(0).pixmap(10, 10).toImage();
            out += QStringLiteral("%1|%2|%3|%4|%5\n")
                       .arg(item->text(0), item->text(1))
                       .arg(item->data(0, Qt::UserRole).toLongLong())
                       .arg(icon.isNull() ? 0 : qHashBits(icon.constBits(), size_t(icon.sizeInBytes())))
                       .arg(item->isSelected());
        }
        return out.toStdString();
    };
    for (const char* before : {"6", "60", "606", "CTRL", "X"}) {
        for (const char* after : {"60", "606", "6", "X"}) {
            if (QByteArray(before) == after)
                continue;  // the same text searches nothing again
            // With "X" first the search gives 20 products besides the exact one, so a long list
            // shrinks to a shorter one. The fresh wizard needs the same count to be comparable.
            WizardFixture typed(before[0] == 'X' ? 20 : 3);
            typed.wizard->SetEditText(QString::fromLatin1(before));
            // Moves the selection off its default row, so that one left over from the earlier text
            // would show in the comparison.
            typed.wizard->SelectRow(1);
            typed.wizard->SetEditText(QString::fromLatin1(after));
            const std::string refilled = rowsOf(*typed.wizard);
            const int state = typed.wizard->GetSelectionState();
            // The results of the first wizard are already read here, since this fixture refills
            // the shared hot keys and replaces the searches.
            WizardFixture fresh(before[0] == 'X' ? 20 : 3);
            fresh.wizard->SetEditText(QString::fromLatin1(after));
            EXPECT_EQ(refilled, rowsOf(*fresh.wizard)) << before << " then " << after;
            EXPECT_EQ(state, fresh.wizard->GetSelectionState()) << before << " then " << after;
        }
    }
}

TEST(KBWizard, NarrowColumnForManyRowsAndEmptyEditHidesOwner)
{
    WizardFixture f(20);
    f.wizard->SetEditText(QStringLiteral("x"));
    EXPECT_EQ(f.wizard->Edit()->text(), QStringLiteral("X"));  // typed letters arrive upper-case
    // The long list leaves this column 86 wide, 16 less than the 102 of the seven-row list.
    EXPECT_EQ(f.wizard->List()->columnWidth(1), 86);
    EXPECT_EQ(f.wizard->GetSelectedItemText(), QString());  // row 0 is a product
    EXPECT_EQ(f.wizard->GetSelectionState(), 1);
    QTest::keyClick(f.wizard->Edit(), Qt::Key_Backspace);
    EXPECT_FALSE(f.owner.isVisible());
}

TEST(KBWizard, OnlyHotKeysUntilSearchesAreRegistered)
{
    WizardFixture f;
    // The fixture has registered its searches already, so they are taken out again before anything
    // is typed.
    SetKBWizardFormulaSearch({});
    SetKBWizardProductSearch({});
    f.wizard->SetEditText(QStringLiteral("60"));
    EXPECT_EQ(f.Column0().join(u' '), QStringLiteral("60 606"));
    f.wizard->SetEditText(QStringLiteral("ZZ"));
    EXPECT_EQ(f.wizard->GetSelectionState(), -1);  // nothing found, nothing selected
    // Return notifies the owner even with no row selected, so an owner must be ready for state -1.
    QTest::keyClick(f.wizard->Edit(), Qt::Key_Return);
    EXPECT_EQ(f.owner.confirmed, 1);
}

}  // namespace
