// Names in menus: a formula, category or product name with "&", a control
// character, "%1" or 256 characters reads as it stands, while a language
// text keeps its mnemonic and the model keeps the name for whoever reads it.
#include "app/lang/lang_public.h"
#include "formula/records/formular_content.h"
#include "formula/store/bar_store_formulas.h"
#include "formula/store/formula_categories.h"
#include "platform/app_paths.h"
#include "shell/main_menu.h"
#include "ui/controls/popup_menu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// What a reader sees of a menu text: Qt's own reading of its mnemonics.
QString Shown(const QAction* action) { return action->iconText(); }

TEST(MenuNames, NamesShowAsTheyStandAndLanguageTextsKeepTheirMnemonics)
{
    const QString longName(256, QChar(u'金'));
    const struct {
        QString name, shown;
    } cases[] = {
        {QStringLiteral("W&R"), QStringLiteral("W&R")},
        {QStringLiteral("&&"), QStringLiteral("&&")},
        {QStringLiteral("A\tB\nC\rD"), QStringLiteral("A B C D")},  // a tab opens no shortcut column
        {QStringLiteral("%1 &%2"), QStringLiteral("%1 &%2")},
        {longName, longName},
    };
    CPopupMenu model;
    for (const auto& c : cases)
        model.AppendItem(100 + int(&c - cases), CPopupMenu::Name{c.name});
    model.AppendItem(200, QStringLiteral("&Delete"));
    model.AppendPopup(CPopupMenu::Name{QStringLiteral("S&P")})->AppendItem(201, CPopupMenu::Name{QStringLiteral("x")});
    model.InsertPopup(0, CPopupMenu::Name{QStringLiteral("Q&A")}, nullptr);

    QMenu menu;
    model.FillQMenu(&menu, nullptr);
    const QList<QAction*> actions = menu.actions();
    ASSERT_EQ(actions.size(), int(std::size(cases)) + 3);
    EXPECT_EQ(Shown(actions[0]), QStringLiteral("Q&A"));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(Shown(actions[int(i) + 1]), cases[i].shown) << i;
        EXPECT_EQ(model.TextAt(int(i) + 1), cases[i].name) << "the model keeps the name";
    }
    EXPECT_EQ(Shown(actions[int(std::size(cases)) + 1]), QStringLiteral("Delete"));
    EXPECT_EQ(Shown(actions.back()), QStringLiteral("S&P"));

    QMenuBar bar;
    model.FillMenuBar(&bar, nullptr);
    EXPECT_EQ(Shown(bar.actions().front()), QStringLiteral("Q&A"));

    // A copy is still a name; a language text set over it is not.
    const std::unique_ptr<CPopupMenu> copy = model.Clone();
    ASSERT_TRUE(copy->SetTextAt(1, QStringLiteral("&Open")));
    QMenu copied;
    copy->FillQMenu(&copied, nullptr);
    EXPECT_EQ(Shown(copied.actions()[0]), QStringLiteral("Q&A"));
    EXPECT_EQ(Shown(copied.actions()[1]), QStringLiteral("Open"));
}

// The analysis menu's indicator popups: "W&R" and its category read whole.
TEST(MenuNames, IndicatorMenusShowFormulaAndCategoryNamesWhole)
{
    QTemporaryDir data;
    platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
    platform::SetDataDirForTesting(data.path() + QLatin1Char('/'));
    GetLangPublic()->SetLanguage(2);
    formula::SetFormulaLanguageIndexForTesting(2);
    formula::BarStoreFormulas& formulas = formula::RegisterBarStoreFormulas();
    formulas.ClearFormulars();
    auto f = CFormularContent::CreateObject();
    f->name = QStringLiteral("W&R");
    f->description = QStringLiteral("Williams %R & more");
    f->category = f->categoryByLang[2] = QStringLiteral("Over&Under");
    f->fixed.showInKLineStrip = 1;
    f->fixed.isSystem = 1;
    formulas.AddFormular(f);

    CPopupMenu model;
    model.AppendItem(1, QStringLiteral("x"));
    CMainMenu::BuildIndicatorMenu(model, 0, 0, 0, QStringLiteral("&Indicators"), std::nullopt);
    QMenu menu;
    model.FillQMenu(&menu, nullptr);
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_EQ(Shown(menu.actions()[0]), QStringLiteral("Indicators"));
    QMenu* categories = menu.actions()[0]->menu();
    ASSERT_NE(categories, nullptr);
    emit categories->aboutToShow();
    QMenu* category = nullptr;
    for (QAction* a : categories->actions())
        if (Shown(a) == QStringLiteral("Over&Under"))
            category = a->menu();
    ASSERT_NE(category, nullptr);
    emit category->aboutToShow();
    ASSERT_EQ(category->actions().size(), 1);
    EXPECT_EQ(Shown(category->actions()[0]), QStringLiteral("W&R    Williams %R & more"));

    formulas.ClearFormulars();
    formula::SetFormulaLanguageIndexForTesting(-1);
    platform::SetDataDirForTesting({});
}

}  // namespace
