#pragma once
// The chart views' dialogs that belong to the indicator and chart dialogs:
// so far the drawing palette, one per chart view, and the formula annotation
// viewer. The other entries keep
// the interface's "cancelled" answers until their dialogs come. UI thread only.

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

    // The view's palette; null when it has none (or it went with the view).
    CDlgDrawTool* Palette(const QWidget* view) const;

private:
    // The palettes are owned by their views; a gone one reads as null.
    std::map<const QWidget*, QPointer<CDlgDrawTool>> m_palettes;
};
