#pragma once
// The charts' side of the drawing tools, which come later in the building
// order: one IChartDrawManager per pane of each chart kind, the coordinate
// operations a chart offers it (IChartDrawHost) and the tools' process-wide
// state. Until the drawing tools register their factory every pane gets a
// manager that draws and takes nothing. UI thread only.

#include "app/config/config.h"
#include "platform/colorref.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace paint {
class Dc;
}
class CVirtualScreen;
class CVirtualWnd;
class QObject;

// Chart kinds of the managers and their habit sections.
enum ChartKind : int { kChartKLine = 0, kChartTimeSharing = 1, kChartTick = 2 };

// A font record with every field zero (objects other than texts carry one).
inline LogFontRecord AllZeroLogFont()
{
    LogFontRecord f;
    f.lfHeight = 0;
    f.lfWeight = 0;
    f.lfCharSet = 0;
    return f;  // the other fields are zero by their own defaults
}

// One drawn object, as the snapshot and the drawing files keep it.
struct DrawLineItem {
    int tool = 0;
    // Pixel points of the last model-to-pixel conversion: the object's
    // identity while it is hovered or selected.
    int32_t beginX = 0;
    int32_t beginY = 0;
    int32_t endX = 0;
    int32_t endY = 0;
    QString text;
    LogFontRecord font = AllZeroLogFont();
    uint32_t beginTime = 0;
    double beginOffset = 0.0;
    float beginPrice = 0.0f;
    uint32_t endTime = 0;
    double endOffset = 0.0;
    float endPrice = 0.0f;
    COLORREF colour1 = 0xFF00FF;  // display colour: what the renderer paints with
    COLORREF colour2 = 0xFF00FF;  // base colour: the user's choice, the one the file keeps
};

// What a chart pane offers the drawing tools: its mapping between bars,
// times, prices and pixels (pane-local coordinates of the chart).
class IChartDrawHost {
public:
    virtual ~IChartDrawHost() = default;
    virtual int GetLeftMargin() const = 0;
    virtual int GetPlotRight() const = 0;
    virtual int BarToX(int barIndex) const = 0;
    virtual int XToBar(int x) const = 0;
    virtual int GetPaneTop(int pane) const = 0;
    virtual int GetPaneBottom(int pane) const = 0;
    virtual int GetPlotTop(int pane) const = 0;
    virtual int GetPlotBottom(int pane) const = 0;
    virtual double PriceToY(float axisValue, int pane) const = 0;
    virtual float YToPrice(double y, int pane) const = 0;
    virtual double ValueToAxis(float value, int raw, int bufferIndex) const = 0;
    // Points (bar centre, price row) of the bars from x1 up to x2: kind 1
    // closes, 2 highs, 3 lows.
    virtual void GetPricePoints(int x1, int x2, int kind, std::vector<QPoint>& points) const = 0;
    // The closes, highs and lows of GetPricePoints at once (no highs or lows
    // without closes); a host that can walks its bars once for all three,
    // since every regression object asks for them on every paint.
    virtual void GetPriceBandPoints(int x1, int x2, std::vector<QPoint>& closes, std::vector<QPoint>& highs,
                                    std::vector<QPoint>& lows) const
    {
        GetPricePoints(x1, x2, 1, closes);
        if (closes.empty())
            return;
        GetPricePoints(x1, x2, 2, highs);
        GetPricePoints(x1, x2, 3, lows);
    }

    // Pane geometry the drawing tools' plot rectangle is built from: the
    // pane's title offset (0 without a title strip, else its height + 1),
    // the chart window's width, and the data the fans stop at.
    virtual int GetPaneTitleOffset(int) const { return 0; }
    virtual int GetChartWidth() const { return 0; }
    virtual int GetDataCount() const { return 0; }
    // Pixels between two elements (minutes, ticks, or bar width + gap).
    virtual double GetElementPitch() const { return 0.0; }
    virtual int GetBarWidth() const { return 0; }

    // The element axis the drawn objects are kept on: the elements the
    // tools consider (the minute list, the visible bars or ticks) are the
    // indexes first .. first + count - 1, in time order, at BarToX.
    virtual int GetFirstVisible() const { return 0; }
    virtual int GetVisibleCount() const { return GetDataCount(); }
    virtual uint32_t GetElementTime(int) const { return 0; }
    // The pane's axis value at y (no coordinate type undone).
    virtual float YToAxis(double y, int pane) const { return YToPrice(y, pane); }
    // 0 prices, 1 percent, 2 log10 (the K-line chart's price pane).
    virtual int GetCoordinateType() const { return 0; }
    virtual float GetFirstVisibleOpen() const { return 0.0f; }
    // What the K-line store counts bars with: product, period code and the
    // custom multiple (0 for the fixed periods).
    virtual int32_t GetCodeId() const { return 0; }
    virtual int GetPeriodCode() const { return 0; }
    virtual int GetCustomMultiple() const { return 0; }

    // The window side the managers paint and post through: the chart pane
    // in its host window (layers, overlay, cursor, tip) and the chart view
    // their messages go to. Null where the pane is shown nowhere.
    virtual CVirtualWnd* GetDrawWindow() const { return nullptr; }
    virtual CVirtualScreen* GetDrawScreen() const { return nullptr; }
    virtual QObject* GetDrawView() const { return nullptr; }
};

class IChartDrawManager {
public:
    virtual ~IChartDrawManager() = default;
    virtual void ApplyMarkerColor() {}
    virtual void ClipCursorToPane() {}
    virtual void DeleteAll() {}
    virtual void DeleteSelected() {}
    virtual void Draw(paint::Dc*) {}           // layer 1
    virtual void DrawSelection(paint::Dc*) {}  // overlay pass
    virtual void EditProperties() {}
    virtual void InputText() {}
    // The pane's objects for the chart's current product and period.
    virtual void LoadDrawLines() {}
    virtual bool OnLButtonDown(int, int) { return false; }
    virtual void OnLButtonUp(int, int) {}
    virtual void OnMouseMove(int, int) {}
    virtual bool OnRButtonUp(int, int) { return false; }
    virtual bool OnSetCursor(int, int) { return false; }
    // True while the manager draws a new object or moves or resizes one:
    // the chart then keeps the points it hands the manager on the pane's plot.
    virtual bool IsDrawingOrMoving() const { return false; }
    virtual void RemoveSelected() {}
    virtual void ToggleAstroCycles() {}
    // The pixel points of the objects again, after the mapping changed.
    virtual void UpdatePixelCoords() {}
    virtual void UpdateTextColors() {}
    // The pane's objects in order (the snapshot writes them).
    virtual const std::vector<DrawLineItem>& Items() const;
    // Appends a restored object to the pane's list (the snapshot reads them).
    virtual void AppendItem(const DrawLineItem&) {}

    int m_nPane = 0;
    QString m_strTip;
    // Where the tip holds: the pointer +-100 pixels in the host window's
    // coordinates; empty while no tip shows.
    QRect m_tipRect;
    COLORREF m_crColor = 0;
};

// The tools' process-wide state.
struct ChartDrawState {
    static constexpr int kNoTool = 34;
    static constexpr int kCancelTool = -1;
    int currentTool[3] = {kNoTool, kNoTool, kNoTool};  // by chart kind; 0..33 tools
    int lastActivePane[3] = {0, 0, 0};                 // by chart kind
    int selectedPane[3] = {0, 0, 0};                   // pane of the hovered object, by chart kind
    bool astroMarksShown = false;  // change it with SetAstroCyclesShown
    int64_t astroReferenceTime = 0;
};
ChartDrawState& GetChartDrawState();

// The astronomical marks on or off; the listener hears of every change.
void SetAstroCyclesShown(bool on);
// Told of each change of the marks' flag (the palette's button checks or
// clears itself); an empty function removes it.
void SetAstroCyclesListener(std::function<void(bool)> listener);

class IChartDrawManagerFactory {
public:
    virtual ~IChartDrawManagerFactory() = default;
    virtual std::unique_ptr<IChartDrawManager> Create(int chartKind, IChartDrawHost* host, int pane) = 0;
};

// Null unregisters; the factory must outlive its use.
void RegisterChartDrawManagerFactory(IChartDrawManagerFactory* factory);
// The registered factory's manager, or one that does nothing.
std::unique_ptr<IChartDrawManager> CreateChartDrawManager(int chartKind, IChartDrawHost* host, int pane);
