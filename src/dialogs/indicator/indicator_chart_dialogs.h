#pragma once
// The chart views' dialogs that belong to the indicator and chart dialogs:
// the drawing palette (one per chart view), the formula annotation viewer,
// the formula editor, the indicator parameters, the custom period, the
// reference lines and the indicator strip's settings. The other entries keep the interface's "cancelled"
// answers until their dialogs come. UI thread only.

#include "chart/kline/chart_dialogs.h"

#include <QPointer>

#include <map>

class CDlgDrawTool;

class IndicatorChartDialogs : public IChartDialogs {
public:
    IndicatorChartDialogs();
    ~IndicatorChartDialogs() override;

    void CreateDrawingPalette(QWidget* view) override;
    void ShowDrawingPalette(QWidget* view, bool show) override;
    bool HasDrawingPalette(const QWidget* view) const override;
    void MoveDrawingPalette(QWidget* view, QPoint screenTopLeft) override;
    void ResetDrawingPaletteHotItem(QWidget* view) override;
    void ReloadDrawingPalette(QWidget* view) override;
    // The formula's description, read only; nothing for an unknown formula.
    void ShowAnnotation(QWidget* parent, const QString& formula) override;

    bool EditIndicatorParameters(QWidget* parent, const QString& formula, int mode, int periodKind) override;
    // The formula editor on a listed formula, after its password prompt
    // when it has one; true when it was saved.
    bool EditFormula(QWidget* parent, const QString& formula) override;
    bool ChooseCustomPeriod(QWidget* parent, int* periodCode) override;
    bool EditReferenceLines(QWidget* parent, int32_t codeId, std::vector<float>* prices) override;
    // The strip settings on its favourites (0) or own formulas (1); true
    // after OK, when the records' flags were written.
    bool EditStripSettings(QWidget* parent, int mode) override;

    // The view's palette; null when it has none (or it went with the view).
    CDlgDrawTool* Palette(const QWidget* view) const;

private:
    // The palettes are owned by their views; a gone one reads as null.
    std::map<const QWidget*, QPointer<CDlgDrawTool>> m_palettes;
};
