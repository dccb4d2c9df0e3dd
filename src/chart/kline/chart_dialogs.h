#pragma once
// The chart view's side of the indicator, chart and auxiliary dialogs, which
// come later in the building order. Until they register, every dialog reads
// as cancelled, except the day chooser, which is the controls' own. The
// formula editor's password prompt belongs to the editor: the chart passes
// the formula's name, never its password. UI thread only.

#include <QDate>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <vector>

class QWidget;

// A product picked in the code-table dialog.
struct ChartProductChoice {
    int32_t codeId = -1;  // -1: none
    uint8_t marketKey[3] = {0, 0, 0};
};

class IChartDialogs {
public:
    virtual ~IChartDialogs() = default;
    // The custom period dialog: on OK the multiple is stored in the
    // configuration and *periodCode is 16, 17 or 15.
    virtual bool ChooseCustomPeriod(QWidget* /*parent*/, int* /*periodCode*/) { return false; }
    // kind 2: a product to show, 3: a product to overlay.
    virtual bool ChooseProduct(QWidget* /*parent*/, int /*kind*/, ChartProductChoice* /*choice*/) { return false; }
    // The day the time-sharing chart shows (the calendar dialog); false when cancelled.
    virtual bool ChooseDay(QWidget* parent, QDate* day);
    // The indicator parameter dialog; it changes the charts while open.
    // mode: the view's mode (0 K-line, others time-sharing and tick);
    // periodKind: its K-line chart's period kind.
    virtual bool EditIndicatorParameters(QWidget* /*parent*/, const QString& /*formula*/, int /*mode*/,
                                         int /*periodKind*/)
    {
        return false;
    }
    // True when the formula was saved.
    virtual bool EditFormula(QWidget* /*parent*/, const QString& /*formula*/) { return false; }
    virtual void ShowAnnotation(QWidget* /*parent*/, const QString& /*formula*/) {}
    // The reference lines of a product; on OK *prices holds the edited list.
    virtual bool EditReferenceLines(QWidget* /*parent*/, int32_t /*codeId*/, std::vector<float>* /*prices*/)
    {
        return false;
    }
    // The indicator strip's settings: mode 0 the first set, 1 the second.
    virtual bool EditStripSettings(QWidget* /*parent*/, int /*mode*/) { return false; }
    // The modeless drawing palette: one per chart view, created hidden with
    // the view and destroyed with it. Each entry names the view it serves.
    virtual void CreateDrawingPalette(QWidget* /*view*/) {}
    virtual void ShowDrawingPalette(QWidget* /*view*/, bool /*show*/) {}
    // True while the view's palette exists.
    virtual bool HasDrawingPalette(const QWidget* /*view*/) const { return false; }
    // Its top-left to a screen point; its size and stacking stay.
    virtual void MoveDrawingPalette(QWidget* /*view*/, QPoint /*screenTopLeft*/) {}
    // A drawing ended: the pressed tool springs back.
    virtual void ResetDrawingPaletteHotItem(QWidget* /*view*/) {}
    virtual void ReloadDrawingPalette(QWidget* /*view*/) {}  // skin images and texts
};

// Null unregisters; the dialogs must outlive their use.
void RegisterChartDialogs(IChartDialogs* dialogs);
// The registered dialogs, or ones that are always cancelled.
IChartDialogs& GetChartDialogs();
