// The formula dialogs from fixtures: usable periods with a few periods
// chosen, the password prompt with a typed password, the notes editor and
// the description viewer, and the insert-function dialog with MA chosen in
// its category.
#include "dialogs/indicator/formula_small_dialogs.h"
#include "dialogs/indicator/insert_function_dialog.h"
#include "dialogs/indicator/tools/indicator_gallery_pages.h"

#include <QLineEdit>
#include <QTreeWidget>

namespace {

constexpr int kReferenceCategoryRoot = 3;  // after the all-functions root, quotes and time
constexpr int kMaInCategory = 11;

}  // namespace

void RenderFormulaDialogPages(const IndicatorGalleryContext& context)
{
    const bool english = context.lang == 2;

    CKlineDlgCanUsedPeriod periods;
    const uint8_t flags[CKlineDlgCanUsedPeriod::kPeriodCount] = {0, 1, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 0, 0};
    periods.SetFlags(flags);
    context.Save(FramedDialogPicture(periods), QStringLiteral("usable-periods"));

    CDialogGSGLMM password;
    password.m_pEdit->setText(QStringLiteral("abc123"));
    context.Save(FramedDialogPicture(password), QStringLiteral("formula-password"));

    CDialogLOGGSSM notes;
    notes.SetReadOnly(0);
    notes.SetText(english ? QStringLiteral("Crossing of the 5- and 10-bar averages.\nUse on daily charts.")
                          : QStringLiteral("5日与10日均线交叉。\n适用于日线。"));
    context.Save(FramedDialogPicture(notes), QStringLiteral("formula-notes"));

    CDialogLOGGSSM annotation;
    annotation.SetTitleSwitch(1);
    annotation.SetText(english ? QStringLiteral("MACD: the difference of two exponential averages and its signal line.")
                               : QStringLiteral("MACD：两条指数平均线之差及其信号线。"));
    context.Save(FramedDialogPicture(annotation), QStringLiteral("formula-explanation"));

    CDialogEDITZBGSHS insert;
    if (QTreeWidgetItem* category = insert.m_pTree->topLevelItem(kReferenceCategoryRoot)) {
        category->setExpanded(true);
        insert.m_pTree->setCurrentItem(category->child(kMaInCategory));
    }
    context.Save(FramedDialogPicture(insert), QStringLiteral("insert-function"));
}
