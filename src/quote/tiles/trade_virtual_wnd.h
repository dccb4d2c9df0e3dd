#pragma once
// The one real window the quick-trade tiles live in: it lays them out in
// equal cells, scrolls by whole rows (recycling the tiles: child i always
// shows the product at first visible + i), paints them,
// routes the mouse to the tile under the pointer, tells its notify window
// when the visible range changed or a tile was double-clicked, and drives
// the quote list's row-drag handler for tiles.
// UI thread only.

#include "platform/id_timers.h"
#include "platform/paint/gdi_rect.h"
#include "platform/window_message.h"
#include "quote/tiles/dlg_tips.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <unordered_map>
#include <vector>

class CVirtualWndBase;
class IDragMoveCellHander;
class QScrollBar;

// The host's periods; tests scale them down.
struct TileHostTimings {
    int requeryDelayMs = 1000;  // timer 1: the delayed re-request after the last scroll
    int lotsRefreshMs = 20;     // timer 2: lots boxes refreshed after a layout
    int tipHideMs = CDlgTips::kDefaultHideMs;
};

class CTradeVirtualWnd : public platform::MessageWindow<QWidget> {
public:
    static constexpr int kControlId = 55000;
    static constexpr int kScrollBarId = 51001;
    static constexpr int kScrollBarWidth = 16;
    static constexpr int kGap = 6;
    static constexpr int kRequeryTimer = 1;
    static constexpr int kLotsTimer = 2;
    // To the notify window: (1, 0) the visible range changed, (1, 1) the same
    // a while after the last change (posted); (0, 0) with the tile as
    // payload: a tile was double-clicked on its bare surface (sent).
    static constexpr uint32_t kNotifyMessage = platform::WM_USER + 5115;
    using TilePayload = platform::ValuePayload<CVirtualWndBase*>;
    // Posted by the panel: re-select and repaint the lots boxes' texts.
    static constexpr uint32_t kRefreshLotsMessage = platform::WM_USER + 100;

    explicit CTradeVirtualWnd(const TileHostTimings& timings = {});
    ~CTradeVirtualWnd() override;

    bool Create(const QRect& rect, QWidget* parent);
    void RecalcLayout();
    void PlaceTiles();
    int SetSelectedTile(int index);
    void ShowTip(int show, const QString& text, const QRect& rect);
    virtual void RefreshLotsBoxes();
    // A scroll request (SB_* code); trackPos is the thumb position of SB_THUMBTRACK.
    void OnVScroll(int code, int trackPos);

    // The client area less the bar while it shows.
    paint::Rect VisibleClientRect() const;
    bool IsScrollBarShown() const { return m_bScrollBarShown; }
    QScrollBar* ScrollBar() const { return m_pScrollBar; }
    CDlgTips* Tips() { return &m_tips; }
    int ScrollMax() const { return m_nScrollMax; }
    int ScrollPage() const { return m_nScrollPage; }
    int ControlId() const { return kControlId; }

    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;

    std::vector<CVirtualWndBase*> m_children;  // not owned; filled in display order
    int m_nColumns = 0;
    int m_nRows = 0;
    int m_nScrollPos = 0;
    int m_nHorzGap = kGap;
    int m_nVertGap = kGap;
    int m_nHoverIndex = -1;
    int m_nPressedIndex = -1;
    int m_nSelectedIndex = -1;
    int m_bTracking = 0;
    int m_nTileWidth = 242;
    int m_nTileHeight = 160;
    int m_nFirstVisible = 0;
    int m_nLastPlaced = -1;
    int m_nScrollBarTopInset = 0;
    QPointer<QObject> m_pNotifyWnd;  // null: the parent
    int m_bDelayedRequery = 0;
    IDragMoveCellHander* m_pDragHandler = nullptr;  // not owned
    int m_nTileCount = 0;

    // Forgets every tile's kept picture: the next paint draws each tile anew.
    void DropTilePictures() { m_tilePictures.clear(); }
    // Whether tiles are kept as pictures between paints (on by default); off,
    // every paint draws each tile it meets (tests compare the two).
    void SetTilePicturesKept(bool kept)
    {
        m_bKeepTilePictures = kept;
        DropTilePictures();
    }
    size_t TilePictureCount() const { return m_tilePictures.size(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnTimer(int id);
    void OnMouseMoveAt(QPoint pos);
    void OnCaptureLost();
    void ScrollTo(int position, bool placeAlways);
    void ApplyScrollRange(int maximum, int page, int position);
    void ShowScrollBar(bool show);
    void ApplyBarColours();
    void UpdateTiles();
    void NotifyRangeChanged();
    int HoverIndexAt(QPoint pos) const;
    CVirtualWndBase* Tile(int index) const;
    int RowStep() const;
    QObject* NotifyTarget() const;
    // The tile's kept picture, drawn anew when its look changed; null when
    // pictures cannot stand for the tile here (another pixel ratio or
    // resolution than a plain picture's).
    const QImage* TilePicture(CVirtualWndBase& tile);

    // A tile as last drawn: a tick changes one tile's texts, and drawing the
    // other tiles' texts again (glyphs blended with gamma correction) was
    // most of the panel's repaint.
    struct KeptTilePicture {
        QImage image;
        uint64_t serial = 0;
        uint64_t sharedKey = 0;
        bool seen = false;  // painted straight once with this look
    };
    std::unordered_map<const CVirtualWndBase*, KeptTilePicture> m_tilePictures;
    bool m_bKeepTilePictures = true;

    TileHostTimings m_timings;
    QScrollBar* m_pScrollBar = nullptr;
    bool m_bScrollBarShown = false;
    int m_nBarSkin = -1;  // the skin the bar's colours were set for
    int m_nScrollMax = 0;
    int m_nScrollPage = 0;
    int m_nWheelRest = 0;          // wheel units short of a notch
    Qt::MouseButtons m_pressButtons;  // buttons of the press the pressed tile holds
    CDlgTips m_tips;
    platform::IdTimers m_timers;
};
