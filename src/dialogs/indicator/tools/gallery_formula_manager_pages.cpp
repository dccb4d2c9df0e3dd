// The formula manager in its three modes on the pages' formula list: the
// full manager with a category open and a favourite selected, add
// favourites and remove favourites as the menu opens them.
#include "app/lang/lang_public.h"
#include "dialogs/indicator/formula_manager.h"
#include "dialogs/indicator/formula_tree.h"
#include "dialogs/indicator/tools/indicator_gallery_pages.h"
#include "formula/formula_texts.h"
#include "formula/records/formular_content.h"
#include "shell/shell_dialogs.h"

#include <QCoreApplication>
#include <QTreeWidgetItemIterator>

namespace {

// Renders the formula manager once for each mode, the modes differing here only in the text given
// to the constructor. The shared gallery formulas are added first, then each dialog is built,
// shown offscreen and grabbed while they are in the store. The first two dialogs get a formula
// selected by name before they are shown.
void SelectFormula(CKlineIndicatorsManage& dialog, const char* name)
{
    CKlineTreeCtl& tree = *dialog.Tree();
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        const CFormularContent* f = CKlineTreeCtl::Record(*it);
        if (f && f->name == QLatin1String(name)) {
            // A formula inside a category would stay hidden in a closed branch; a top-level row
            // has no parent to open.
            if ((*it)->parent())
                (*it)->parent()->setExpanded(true);
            tree.setCurrentItem(*it);
            return;
        }
    }
}

QImage ManagerPicture(CKlineIndicatorsManage& dialog)
{
    dialog.setAttribute(Qt::WA_DontShowOnScreen);
    dialog.show();
    QCoreApplication::processEvents();
    return FramedDialogPicture(dialog);
}

}  // namespace

void RenderFormulaManagerPages(const IndicatorGalleryContext& context)
{
    // Set before the formulas are added, because adding them refreshes the categories and MYTREND
    // comes without one.
    SetFormulaTextLookup([](int id) { return LoadLangString(id); });
    const QStringList names = AddGalleryFormulas(context.lang == 2);
    {
        CKlineIndicatorsManage dialog;
        SelectFormula(dialog, "MACD");
        context.Save(ManagerPicture(dialog), QStringLiteral("formula-manager"));
    }
    {
        CKlineIndicatorsManage dialog(LoadLangString(IShellDialogs::kTextAddFavouriteIndicators));
        SelectFormula(dialog, "DMA");
        context.Save(ManagerPicture(dialog), QStringLiteral("formula-manager-add-favourites"));
    }
    {
        CKlineIndicatorsManage dialog(LoadLangString(IShellDialogs::kTextRemoveFavouriteIndicators));
        context.Save(ManagerPicture(dialog), QStringLiteral("formula-manager-remove-favourites"));
    }
    // Removal refreshes the categories too, so the lookup is cleared only afterwards.
    RemoveGalleryFormulas(names);
    SetFormulaTextLookup({});
}
