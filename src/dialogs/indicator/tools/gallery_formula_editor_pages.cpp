// The formula editor from fixtures: MACD in the indicator editor, its
// second parameter page after a failed test, and a new formula of another
// kind in the second template.
#include "data/market_stores.h"
#include "dialogs/indicator/formula_editor_dialog.h"
#include "dialogs/indicator/tools/indicator_gallery_pages.h"
#include "dialogs/indicator/tools/macd_fixture.h"
#include "formula/records/formular_content.h"
#include "formula/store/bar_store_formulas.h"
#include "ui/controls/tab_bar.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// Renders the formula editor in pictures by driving real dialog objects over the shared formula
// store. The MACD fixture goes into the store before the first editor is built, and that editor is
// tied to it only by name. The second editor needs no stored record, as its fields are filled in
// by hand. The record is deleted at the end, so that the next skin and language pass can add it
// again with its own texts.
const QString kMacdName = QStringLiteral("MACD");

void AddMacd(bool english)
{
    auto record = NewMacdFixtureRecord(kMacdName);
    record->description = english ? QStringLiteral("Moving average convergence divergence")
                                  : QStringLiteral("平滑异同移动平均线");
    record->category = english ? QStringLiteral("Trend") : QStringLiteral("趋势型");
    // The fill comes first, or it would wipe out the one level that is set: 0 at index 0.
    std::fill(std::begin(record->fixed.lineLevels), std::end(record->fixed.lineLevels), kUnsetLineLevel);
    record->fixed.lineLevels[0] = 0;
    record->fixed.showInKLineStrip = 1;
    record->InitPeriodParams();
    formula::RegisterBarStoreFormulas().AddFormular(record);
}

QImage Picture(CKlineDlgEditScreenStock& editor)
{
    // The window is really shown, so that its show and layout events run before the grab, but the
    // attribute keeps it off the desktop.
    editor.setAttribute(Qt::WA_DontShowOnScreen);
    editor.show();
    QCoreApplication::processEvents();
    return FramedDialogPicture(editor);
}

}  // namespace

void RenderFormulaEditorPages(const IndicatorGalleryContext& context)
{
    const bool english = context.lang == 2;
    AddMacd(english);
    {
        CKlineDlgEditIndecator editor;
        editor.m_strNameAtOpening = kMacdName;
        context.Save(Picture(editor), QStringLiteral("formula-editor"));

        // A default out of its limits: the test's message in the status line.
        editor.Cell(2, 3)->setText(QStringLiteral("99"));
        platform::SendWindowMessage(&editor, CKlineDlgEditScreenStock::kTestMessage);
        // Picture() has already shown this editor. No events are processed in between, so the
        // picture relies on the test having run by the time SendWindowMessage() returns.
        context.Save(FramedDialogPicture(editor), QStringLiteral("formula-editor-test-error"));
    }
    {
        CKlineDlgEditScreenStock other(CKlineDlgEditScreenStock::kTemplateOther);
        other.m_nMode = 0;
        other.m_pName->setText(english ? QStringLiteral("CROSS") : QStringLiteral("金叉选股"));
        other.m_pDescription->setText(english ? QStringLiteral("Averages crossing") : QStringLiteral("均线金叉"));
        other.m_pSource->setPlainText(QStringLiteral("CROSS(MA(CLOSE,5),MA(CLOSE,10));"));
        other.m_pExplanation->setPlainText(english ? QStringLiteral("The 5-bar average crosses the 10-bar one.")
                                                   : QStringLiteral("5日均线上穿10日均线。"));
        context.Save(Picture(other), QStringLiteral("formula-editor-other-kind"));
    }
    // Both editors are gone by now, their blocks having ended. A record no longer in the store is
    // simply skipped.
    if (CFormularContent* record = GetData()->KLineData().FindFormular(kMacdName))
        GetData()->KLineData().DeleteFormular(record);
}
