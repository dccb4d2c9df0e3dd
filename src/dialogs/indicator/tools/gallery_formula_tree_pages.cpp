// The formula tree in its four views, the export dialog with a category
// checked and a protected formula selected, and the formula-exists prompt
// of an import, from a small formula list: built-in and own formulas,
// favourites on both panes, one without a category and one protected.
#include "app/lang/lang_public.h"
#include "data/market_stores.h"
#include "dialogs/indicator/formula_import_export.h"
#include "dialogs/indicator/formula_tree.h"
#include "dialogs/indicator/tools/indicator_gallery_pages.h"
#include "formula/formula_texts.h"
#include "formula/records/formular_content.h"
#include "formula/store/bar_store_formulas.h"
#include "formula/store/formula_categories.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QStringList>

namespace {

// Holds the formula list that the tree and manager pages share, and renders the formula tree, the
// export dialog and the formula-exists prompt. AddGalleryFormulas() turns the table into store
// records in one language and returns their names, which RemoveGalleryFormulas() later uses to
// take them out again. The pages draw between these two calls. The text lookup is in place around
// both, since each of them refreshes the categories.
struct TreeFixture {
    const char* name;
    const char* description;
    const char* descriptionEn;
    const char* category;  // "" none
    const char* categoryEn;
    bool builtIn, favourite, mainChart, protectedSource;
};

// Other code picks rows by name: the manager page looks for MACD and DMA, the export page for MACD
// and MYCROSS. After a rename here those searches would find nothing and the pictures would lose
// their selection without any error. MYCROSS is the only protected row and MYTREND the only one
// without a category.
constexpr TreeFixture kFormulas[] = {
    {"MA", "均线", "Moving averages", "均线型", "Averages", true, true, true, false},
    {"BOLL", "布林线", "Bollinger bands", "路径型", "Bands", true, false, true, false},
    {"MACD", "平滑异同平均线", "Moving average convergence divergence", "趋势型", "Trend", true, true, false, false},
    {"DMA", "平均差", "Difference of moving averages", "趋势型", "Trend", true, false, false, false},
    {"KDJ", "随机指标", "Stochastic oscillator", "超买超卖型", "Oscillators", true, true, false, false},
    {"RSI", "相对强弱指标", "Relative strength index", "超买超卖型", "Oscillators", true, true, false, false},
    {"WR", "威廉指标", "Williams %R", "超买超卖型", "Oscillators", true, false, false, false},
    {"VOL", "成交量", "Volume", "成交量型", "Volume", true, true, false, false},
    {"MYCROSS", "均线交叉", "Averages crossing", "自编", "Mine", false, false, false, true},
    {"MYTREND", "趋势线", "Trend line", "", "", false, true, false, false},
};

QImage TreePicture(int view)
{
    CKlineTreeCtl tree;
    tree.resize(260, 300);
    tree.FillFormulars(0, true, view);
    // In the category view the top rows are categories, so the first formula is a child of the
    // first row. In the other views, or when that category is empty, the top row itself is
    // selected; an empty tree gets no selection.
    if (QTreeWidgetItem* first = tree.topLevelItem(0))
        tree.setCurrentItem(view == CKlineTreeCtl::kByCategory && first->childCount() ? first->child(0) : first);
    tree.setAttribute(Qt::WA_DontShowOnScreen);
    tree.show();
    QCoreApplication::processEvents();
    return tree.grab().toImage();
}

}  // namespace

QStringList AddGalleryFormulas(bool english)
{
    QStringList names;
    for (const TreeFixture& f : kFormulas) {
        auto record = CFormularContent::CreateObject();
        record->name = QLatin1String(f.name);
        // Descriptions and categories contain Chinese text and must be decoded as UTF-8; the names
        // are plain ASCII, for which Latin-1 is enough.
        record->description = QString::fromUtf8(english ? f.descriptionEn : f.description);
        record->category = QString::fromUtf8(english ? f.categoryEn : f.category);
        record->annotation = record->description;
        record->source = QStringLiteral("MA1:MA(CLOSE,5);\nMA2:MA(CLOSE,10);");
        record->fixed.isSystem = f.builtIn ? 1 : 0;
        record->fixed.showInKLineStrip = f.favourite ? 1 : 0;
        record->fixed.drawOnMainChart = f.mainChart ? 1 : 0;
        if (f.protectedSource) {
            // Only a protected row gets the flag and a password; the other records keep what
            // CreateObject() gave them.
            record->fixed.isProtected = 1;
            record->password = QStringLiteral("secret");
        }
        names << record->name;
        formula::RegisterBarStoreFormulas().AddFormular(record);
    }
    // One refresh after the loop covers all the added records.
    formula::RefreshFormularCategories();
    return names;
}

void RemoveGalleryFormulas(const QStringList& names)
{
    // Records are found again by name instead of through kept pointers, so one that has already
    // gone is skipped. The name is the only test: whichever record the store finds under it is
    // deleted.
    for (const QString& name : names)
        if (CFormularContent* record = GetData()->KLineData().FindFormular(name))
            GetData()->KLineData().DeleteFormular(record);
    formula::RefreshFormularCategories();
}

void RenderFormulaTreePages(const IndicatorGalleryContext& context)
{
    const bool english = context.lang == 2;
    // The default category's name as the terminal has it.
    SetFormulaTextLookup([](int id) { return LoadLangString(id); });
    const QStringList names = AddGalleryFormulas(english);

    // The position of a page name is the view number passed to TreePicture(), so this order must
    // follow the tree's numbering of its views.
    const char* const views[] = {"formula-tree-categories", "formula-tree-all", "formula-tree-favourites",
                                 "formula-tree-own"};
    for (int view = 0; view < 4; ++view)
        context.Save(TreePicture(view), QLatin1String(views[view]));

    {
        CExportFormular dialog;
        CKlineTreeCtl& tree = *dialog.m_pTree;
        // The trend category checked, the protected formula selected.
        for (int i = 0; i < tree.topLevelItemCount(); ++i) {
            QTreeWidgetItem* node = tree.topLevelItem(i);
            for (int c = 0; c < node->childCount(); ++c) {
                const CFormularContent* f = CKlineTreeCtl::Record(node->child(c));
                // The category is found through a formula it contains because its own name changes
                // with the language: MACD sits under "Trend" in English and under a Chinese name
                // otherwise.
                if (f && f->name == QLatin1String("MACD"))
                    node->setCheckState(0, Qt::Checked);
                if (f && f->name == QLatin1String("MYCROSS"))
                    tree.setCurrentItem(node->child(c));
            }
        }
        dialog.m_pSetPassword->setChecked(true);
        dialog.m_pPassword->setText(QStringLiteral("abc123"));
        dialog.setAttribute(Qt::WA_DontShowOnScreen);
        dialog.show();
        QCoreApplication::processEvents();
        context.Save(FramedDialogPicture(dialog), QStringLiteral("formula-export"));
    }
    {
        CDlgFormularFugai prompt;
        prompt.m_strName = QStringLiteral("MACD");
        context.Save(FramedDialogPicture(prompt), QStringLiteral("formula-exists"));
        // Twelve letters repeated 12 times make a name of 144 characters, to show how the prompt
        // lays out an overlong one.
        prompt.m_strName = QStringLiteral("VERYLONGNAME").repeated(12);
        context.Save(FramedDialogPicture(prompt), QStringLiteral("formula-exists-long-name"));
    }

    // The export dialog's tree leads to these records, so they are deleted only after its block
    // has ended.
    RemoveGalleryFormulas(names);
    SetFormulaTextLookup({});
}
