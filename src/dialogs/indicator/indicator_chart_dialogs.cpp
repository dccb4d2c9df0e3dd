/*
 * Opens the dialogs a chart view needs and hands their results back to the caller. The drawing
 * palettes stay open beside the chart: CreateDrawingPalette makes one per view, m_palettes finds
 * it again by the view's address, and the other palette calls do nothing until it exists. The
 * remaining methods run a modal dialog on the stack and, apart from ShowAnnotation, return true
 * only when it was accepted. Output arguments are written only in that case.
 */
#include "dialogs/indicator/indicator_chart_dialogs.h"

#include "dialogs/indicator/custom_period_dialog.h"
#include "dialogs/indicator/draw_tool_palette.h"
#include "dialogs/indicator/formula_editor_dialog.h"
#include "dialogs/indicator/formula_small_dialogs.h"
#include "dialogs/indicator/indicator_param_dialog.h"
#include "dialogs/indicator/indicator_strip_settings.h"
#include "dialogs/indicator/reference_line_dialog.h"

#include "data/market_stores.h"
#include "formula/records/formular_content.h"

IndicatorChartDialogs::IndicatorChartDialogs() = default;
IndicatorChartDialogs::~IndicatorChartDialogs() = default;

CDlgDrawTool* IndicatorChartDialogs::Palette(const QWidget* view) const
{
    // find() adds no entry for an unknown view. Null means either that there is no entry or that
    // its palette has since been destroyed.
    const auto it = m_palettes.find(view);
    return it == m_palettes.end() ? nullptr : it->second.data();
}

void IndicatorChartDialogs::CreateDrawingPalette(QWidget* view)
{
    // A second call for the same view keeps the existing palette, with its position and state.
    if (!view || Palette(view))
        return;
    // Entries of views that are gone: a new view may come at the same address.
    std::erase_if(m_palettes, [](const auto& entry) { return entry.second.isNull(); });
    // The view is passed to the palette as well as being the key, and the assignment replaces
    // whatever a former view at this address left behind.
    m_palettes[view] = new CDlgDrawTool(view);
}

void IndicatorChartDialogs::ShowDrawingPalette(QWidget* view, bool show)
{
    CDlgDrawTool* palette = Palette(view);
    if (!palette)
        return;
    if (show) {
        palette->show();
        // show() alone does not bring an already visible palette in front of other windows.
        palette->raise();
    } else {
        palette->hide();
    }
}

bool IndicatorChartDialogs::HasDrawingPalette(const QWidget* view) const
{
    return Palette(view) != nullptr;
}

void IndicatorChartDialogs::MoveDrawingPalette(QWidget* view, QPoint screenTopLeft)
{
    if (CDlgDrawTool* palette = Palette(view))
        palette->move(screenTopLeft);
}

void IndicatorChartDialogs::ResetDrawingPaletteHotItem(QWidget* view)
{
    if (CDlgDrawTool* palette = Palette(view))
        palette->ResetHotItem();
}

void IndicatorChartDialogs::ReloadDrawingPalette(QWidget* view)
{
    // Pictures and texts are reloaded in the existing palette, so it need not be created again.
    if (CDlgDrawTool* palette = Palette(view)) {
        palette->LoadImages();
        palette->UpdateLangText();
    }
}

bool IndicatorChartDialogs::EditIndicatorParameters(QWidget* parent, const QString& formula, int mode, int periodKind)
{
    CKlineDlgChangeIndexParam dialog(formula, mode, periodKind, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool IndicatorChartDialogs::ChooseCustomPeriod(QWidget* parent, int* periodCode)
{
    CRenYiZhouqi dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The pointer may be null; the result then only tells whether a period was accepted.
    if (periodCode)
        *periodCode = dialog.PeriodCode();
    return true;
}

bool IndicatorChartDialogs::EditReferenceLines(QWidget* parent, int32_t codeId, std::vector<float>* prices)
{
    // The dialog starts from the caller's prices, or from an empty list when `prices` is null. A
    // cancel leaves the caller's list as it was.
    CReferenceLineDlg dialog(codeId, prices ? *prices : std::vector<float>(), parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (prices)
        *prices = dialog.Prices();
    return true;
}

void IndicatorChartDialogs::ShowAnnotation(QWidget* parent, const QString& formula)
{
    // The formula is looked up by name at each call; an unknown name opens no dialog.
    const CFormularContent* content = GetData()->KLineData().FindFormular(formula);
    if (!content)
        return;
    CDialogLOGGSSM dialog(parent);
    dialog.SetText(content->description);
    dialog.exec();
}

bool IndicatorChartDialogs::EditFormula(QWidget* parent, const QString& formula)
{
    const CFormularContent* content = GetData()->KLineData().FindFormular(formula);
    if (!content)
        return false;
    // The password prompt comes before the editor, and cancelling it returns false just as
    // cancelling the editor does.
    if (content->fixed.isProtected != 0) {
        CDialogGSGLMM prompt(parent);
        prompt.m_strExpected = content->password;
        if (prompt.exec() != QDialog::Accepted)
            return false;
    }
    CKlineDlgEditIndecator editor(parent);
    editor.m_nMode = 2;
    // The editor is given the formula's name, not the record found above, which serves only for
    // the existence and password checks.
    editor.m_strNameAtOpening = formula;
    editor.m_nPeriodKey = -1;
    return editor.exec() == QDialog::Accepted;
}

bool IndicatorChartDialogs::EditStripSettings(QWidget* parent, int mode)
{
    CDlgZhibiaoSetting dialog(mode, parent);
    return dialog.exec() == QDialog::Accepted;
}
