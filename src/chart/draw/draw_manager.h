#pragma once
// The drawing managers: one per pane of each chart kind. A manager turns
// the pane's pointer events into drawn objects (place, move, reshape by an
// end point, erase), keeps the pane's object list in chart coordinates,
// paints it on layer 1, paints the previews and handles on the overlay from
// its own state, sets the cursor and the hover tip, and saves the pane's
// file after each change. The chart subsystem reaches the managers only
// through IChartDrawManager and the factory registered in main.cpp. UI
// thread only.

#include "chart/draw/draw_kind_state.h"
#include "chart/draw/draw_model.h"
#include "chart/draw/pixel_conversion.h"
#include "chart/draw/shape_renderer.h"
#include "chart/kline/chart_draw_managers.h"
#include "platform/window_message.h"

#include <QPoint>
#include <QString>

#include <memory>
#include <vector>

class CKLineData;
class QWidget;

class CDrawManagerBase : public IChartDrawManager {
public:
    ~CDrawManagerBase() override = default;

    ChartKind Kind() const { return m_kind; }
    IChartDrawHost* Host() const { return m_pHost; }
    CShapeRenderer& Renderer() { return *m_pRenderer; }
    // The K-line conversion counts bars in this store (null: the market
    // data's); tests and benchmarks give their own.
    void SetBarStore(CKLineData* store) { m_pStore = store; }

    // --- what the chart calls ---
    void Draw(paint::Dc* dc) override;
    void DrawSelection(paint::Dc* dc) override;
    bool OnLButtonDown(int x, int y) override;
    void OnMouseMove(int x, int y) override { MouseMove(x, y); }
    void OnLButtonUp(int x, int y) override { LButtonUp(x, y); }
    bool OnSetCursor(int x, int y) override;
    void ClipCursorToPane() override;
    bool IsDrawingOrMoving() const override { return m_bPlacing || m_bMoving || m_bReshaping; }
    void UpdatePixelCoords() override;
    void LoadDrawLines() override;
    void RemoveSelected() override;
    // Commands on whole objects.
    void InputText() override;
    bool OnRButtonUp(int x, int y) override;
    void DeleteSelected() override;
    void DeleteAll() override;
    void EditProperties() override;
    const std::vector<DrawLineItem>& Items() const override { return m_items; }
    void AppendItem(const DrawLineItem& item) override { m_items.push_back(item); }

    // The handlers with their results: true while placing, moving,
    // reshaping or hovering (move), true when used (release).
    bool MouseMove(int x, int y);
    bool LButtonUp(int x, int y);
    // The end of a placement: the object of the current tool from the
    // placement points, saved; the tool back to none.
    void FinishDrawing();
    // The cursor the state asks for, -1 for the chart's own.
    int CursorChoice() const;
    // The hover tip at (x, y), or none.
    void ShowTip(bool on, int x, int y);
    // The tip text of an object type with the price at the pointer.
    static QString TipText(int tool, float price);

    // --- state (the tests read it) ---
    int m_ptPlace[4] = {0, 0, 0, 0};  // begin and current end; the press point of a move
    int m_ptDrag[4] = {0, 0, 0, 0};   // anchor and drop of a move; the two points of a reshape
    bool m_bPlacing = false;
    bool m_bHovered = false;
    bool m_bMoving = false;
    bool m_bHandlesShown = false;
    bool m_bReshaping = false;
    DrawShape m_hoverCopy;
    int m_nMovingEnd = 0;  // 0 the begin point is reshaped, 1 the end point
    QPoint m_lastPointer;
    bool m_bPreviewShown = false;
    int m_nClickCount = 0;
    int m_nMoveCount = 0;
    int m_nReshapeReleaseCount = 0;
    QString m_strText;
    LogFontRecord m_textFont = DefaultDrawTextFont();
    COLORREF m_crTextColor = 0x0000FF;
    // The pointer is kept on the plot rectangle while this is set.
    bool m_bConfined = false;

protected:
    CDrawManagerBase(ChartKind kind, IChartDrawHost* host, int pane, std::unique_ptr<CShapeRenderer> renderer);

    // What differs between the kinds.
    virtual bool LimitsEndToLastElement() const { return false; }
    virtual bool SwapsReversedPoints(int) const { return false; }
    // The display colour of a new text or arrow.
    virtual COLORREF NewTextColour() const;
    virtual COLORREF NewArrowColour() const;
    virtual void BeforeDraw() {}
    // Delete-all also switches the astronomical marks off.
    virtual bool DeleteAllHidesAstroCycles() const { return true; }
    // The period kind the properties dialog shows the times in.
    virtual int PropertiesPeriodKind() const = 0;
    // Skin change of the time-sharing and tick kinds: texts shown in their
    // base colour on the new background.
    void ShowTextsInBaseColour();

    CDrawPixelConverter Converter() const;
    // The chart view, owner of the object dialogs (null without one).
    QWidget* DialogOwner() const;
    int CurrentTool() const;
    void SetCurrentTool(int tool) const;
    DrawShape& SelectedShape() const;
    // The plot rectangle of the pane stored in the renderer when it changed
    // (storing it drops the fitted regressions).
    void RefreshPlotRect();
    QPoint Limit(int x, int y) const;
    // A pointer position from the host, limited as Limit says, with the
    // plot rectangle brought up to date; false without a host.
    bool TakePointer(int& x, int& y);
    void Confine();
    void ReleaseConfinement();
    void InvalidateLayer1() const;
    void InvalidateOverlay() const;
    void Post(uint32_t message, platform::WPARAM wParam, std::unique_ptr<platform::MessagePayload> payload = {}) const;
    void Save() const;
    // The first object whose type and pixel points are the selected shape's.
    DrawLineItem* FindSelectedItem();
    // The selected object moved (move) or reshaped to `shape`: its shape in
    // the renderer kept inside the data, its model points from the pixels
    // bounded to the elements, converted again and saved.
    void PutSelectedAt(DrawShape shape, bool move);
    // False when refused (both points would leave the plot rectangle).
    bool DropMovedObject(int x, int y);
    bool ApplyReshape();
    void HoverDetection(int x, int y);
    void SetCursorOf(DrawCursor which) const;
    void PaintMovePreview(paint::Dc* dc);
    void PaintReshapePreview(paint::Dc* dc);
    COLORREF RubberBandColour() const;

    ChartKind m_kind;
    IChartDrawHost* m_pHost;
    std::unique_ptr<CShapeRenderer> m_pRenderer;
    std::vector<DrawLineItem> m_items;
    // Flags of the objects the last conversion showed (cycle rescaling).
    std::vector<uint8_t> m_shown;
    CKLineData* m_pStore = nullptr;
};

class CFenShiDrawManager : public CDrawManagerBase {
public:
    CFenShiDrawManager(IChartDrawHost* host, int pane);
    void UpdateTextColors() override { ShowTextsInBaseColour(); }

protected:
    bool LimitsEndToLastElement() const override { return true; }
    int PropertiesPeriodKind() const override { return 16; }
};

class CKlineDrawManager : public CDrawManagerBase {
public:
    CKlineDrawManager(IChartDrawHost* host, int pane);
    // The skin background when the manager was made.
    COLORREF m_crMarker;
    // Skin change: arrows shown in the marker colour, texts in their own.
    void ApplyMarkerColor() override;
    // Command 719 on pane 0: the astronomical marks on or off.
    void ToggleAstroCycles() override;

protected:
    int PropertiesPeriodKind() const override;
    bool SwapsReversedPoints(int tool) const override;
    COLORREF NewTextColour() const override { return m_crTextColor; }
    COLORREF NewArrowColour() const override { return m_crMarker; }
    // Cycle tools kept in whole bars at the current pitch.
    void BeforeDraw() override;
};

class CTickDrawManager : public CDrawManagerBase {
public:
    CTickDrawManager(IChartDrawHost* host, int pane);
    void UpdateTextColors() override { ShowTextsInBaseColour(); }

protected:
    bool DeleteAllHidesAstroCycles() const override { return false; }
    int PropertiesPeriodKind() const override { return -1; }
};

// The managers of the three kinds for the chart views.
class DrawManagerFactory : public IChartDrawManagerFactory {
public:
    std::unique_ptr<IChartDrawManager> Create(int chartKind, IChartDrawHost* host, int pane) override;
};
