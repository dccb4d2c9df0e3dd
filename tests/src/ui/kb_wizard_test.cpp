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
    explicit WizardFixture(int products = 3)
    {
        HotKeyList& keys = GetConfig()->m_hotKeys;
        keys.clear();
        for (const char* text : {"60+ENTER", "606+ENTER", "CTRL+ENTER", "F6"}) {
            HotKeyItem item{};
            SetHotKeyText(item, QString::fromLatin1(text));
            keys.push_back(item);
        }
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
        SetKBWizardProductRules([](const KBWizardProduct& p) {
            return p.codeId == 1001 ? KBWizardProductRule::NotAllowed
                                    : (p.codeId == 1000 ? KBWizardProductRule::Allowed : KBWizardProductRule::NoRule);
        });
        wizard->Create(QRect(0, 0, 200, 280), &owner);
    }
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
    f.wizard->SetEditText(QStringLiteral("6"));
    QTest::keyClicks(f.wizard->Edit(), QStringLiteral("0"));
    // 1001 is left out by its rule; the exact "60" product row comes last.
    EXPECT_EQ(f.Column0().join(u' '), QStringLiteral("60 606 MA60 RSI60 600 602 60"));
    EXPECT_EQ(f.wizard->GetSelectionState(), -1);  // the first exact match: the hot key
    EXPECT_EQ(f.wizard->GetSelectedItemText(), QStringLiteral("60"));
    EXPECT_EQ(f.wizard->List()->columnWidth(1), 102);

    QTest::keyClick(f.wizard->Edit(), Qt::Key_Up);  // wraps to the last row
    EXPECT_EQ(f.wizard->GetSelectionState(), 1);
    EXPECT_EQ(f.wizard->GetSelectedItemText(), QString());
    EXPECT_EQ(f.wizard->GetSelectedItemData(), 999);
    QTest::keyClick(f.wizard->Edit(), Qt::Key_Down);  // and back to the first
    EXPECT_EQ(f.wizard->GetSelectedItemText(), QStringLiteral("60"));
    QTest::keyClick(f.wizard->Edit(), Qt::Key_Down);
    QTest::keyClick(f.wizard->Edit(), Qt::Key_Down);
    EXPECT_EQ(f.wizard->GetSelectionState(), 0);
    EXPECT_EQ(f.wizard->GetSelectedItemText(), QStringLiteral("MA60"));
    EXPECT_EQ(f.wizard->Edit()->text(), QStringLiteral("60"));  // the arrows did not reach the edit

    QTest::keyClick(f.wizard->Edit(), Qt::Key_Return);
    EXPECT_EQ(f.owner.confirmed, 1);
}

TEST(KBWizard, NarrowColumnForManyRowsAndEmptyEditHidesOwner)
{
    WizardFixture f(20);
    f.wizard->SetEditText(QStringLiteral("x"));
    EXPECT_EQ(f.wizard->Edit()->text(), QStringLiteral("X"));  // typed letters arrive upper-case
    EXPECT_EQ(f.wizard->List()->columnWidth(1), 86);
    EXPECT_EQ(f.wizard->GetSelectedItemText(), QString());  // row 0 is a product
    EXPECT_EQ(f.wizard->GetSelectionState(), 1);
    QTest::keyClick(f.wizard->Edit(), Qt::Key_Backspace);
    EXPECT_FALSE(f.owner.isVisible());
}

TEST(KBWizard, OnlyHotKeysUntilSearchesAreRegistered)
{
    WizardFixture f;
    SetKBWizardFormulaSearch({});
    SetKBWizardProductSearch({});
    f.wizard->SetEditText(QStringLiteral("60"));
    EXPECT_EQ(f.Column0().join(u' '), QStringLiteral("60 606"));
    f.wizard->SetEditText(QStringLiteral("ZZ"));
    EXPECT_EQ(f.wizard->GetSelectionState(), -1);  // nothing found, nothing selected
    QTest::keyClick(f.wizard->Edit(), Qt::Key_Return);
    EXPECT_EQ(f.owner.confirmed, 1);
}

}  // namespace
