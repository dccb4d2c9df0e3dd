/*
 * Puts a real tile host into a shown parent window and keeps a record on each side of it, so tests
 * can check both what the host passes down and what it reports up. TileHostFixture builds the
 * tiles, hands them to the host with the drag handler, shows the window and then empties the
 * records. Input sent to the window travels through the host to a tile, which writes to a log
 * shared by all tiles. Notices go the other way to NotifyParent, and some of them are posted, so
 * events must run before they are read.
 */
#pragma once
// A tile host over test tiles that record what reaches them: each tile has
// one skin button (id 1) with a click region, a drag handler that records
// its calls, and a parent that records the host's messages.

#include "quote/tiles/trade_virtual_wnd.h"
#include "quote/tiles/virtual_skin_button.h"
#include "quote/tiles/virtual_wnd_base.h"
#include "tests/src/ui/widget_test_support.h"
#include "ui/grid/drag_show_wnd.h"
#include "ui/grid/grid_types.h"

#include <QCoreApplication>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace tiles_test {

// One colour per state row of the button strip, all different, so a single pixel tells which row
// was painted. The mouse tests find row 0 at rest, 1 under the pointer and 3 when disabled.
constexpr COLORREF kRowColours[] = {0x101080, 0x108010, 0x801010, 0x808080};

// Each row is 94 by 62, the size of kButton (104 - 10 by 102 - 40). The image is static because
// buttons are given its address.
inline const QImage& ButtonStrip()
{
    static const QImage strip = RowStrip(94, 62, {kRowColours[0], kRowColours[1], kRowColours[2], kRowColours[3]});
    return strip;
}

// Most overrides log the call and then pass it to the base class, which must still run for the
// button to get its presses and releases. The log entry comes first, so it stands before whatever
// the base call leads to.
class RecordingTile : public CVirtualWndBase, public ISkinBtnEventHandler {
public:
    // The button's place on the tile.
    static constexpr paint::Rect kButton{10, 40, 104, 102};

    // The log is borrowed and shared between tiles, so the order of calls across tiles, such as
    // leave 0 before enter 1, can be checked.
    RecordingTile(int index, std::vector<std::string>* log) : m_index(index), m_log(log) {}

    void Create(QWidget* host)
    {
        // The size must agree with the tile width and height that TileHostFixture sets on the
        // host.
        CVirtualWndBase::Create(host, 198, 130, nullptr);
        // The tile passes itself as the handler too, so the button's clicks come back to OnClick
        // and OnDblClick.
        button.Create(kButton, host, this, 1, this);
        button.SetBitmap(&ButtonStrip(), 0, 0);
        // The region is in the button's own coordinates and starts at 0, 0; here it covers the
        // whole button.
        button.SetRegion(QRegion(0, 0, kButton.Width(), kButton.Height()));
        AddChild(&button, kButton);
    }

    void OnDraw(paint::Dc* dc) override
    {
        // Drawing is in tile coordinates. The fill comes before the base call, which paints the
        // button, or it would cover it.
        dc->FillSolidRect(paint::Rect(0, 0, m_rect.Width(), m_rect.Height()), 0x202020);
        CVirtualWndBase::OnDraw(dc);
    }
    void OnMouseEnter() override { Log("enter"); }
    void OnMouseLeave() override
    {
        Log("leave");
        CVirtualWndBase::OnMouseLeave();
    }
    void OnLButtonDown(int x, int y) override
    {
        Log("down");
        CVirtualWndBase::OnLButtonDown(x, y);
    }
    void OnLButtonUp(int x, int y) override
    {
        Log("up");
        CVirtualWndBase::OnLButtonUp(x, y);
    }
    void OnLButtonDblClk(int x, int y) override
    {
        Log("dblclk");
        CVirtualWndBase::OnLButtonDblClk(x, y);
    }
    void OnRButtonDown(int x, int y) override
    {
        Log("rdown");
        CVirtualWndBase::OnRButtonDown(x, y);
    }
    void OnRButtonUp(int x, int y) override
    {
        Log("rup");
        CVirtualWndBase::OnRButtonUp(x, y);
    }
    // A drag may start anywhere but on the button: local point 150, 110 gives 1, the button's
    // centre 0.
    int CanStartDrag(int x, int y) override { return !kButton.Contains(x, y); }
    // Returning 0 leaves the cursor to the host, while 1 says the tile has set it.
    int OnSetCursor(QWidget* window, int, uint32_t) override
    {
        if (!handCursor)
            return 0;
        window->setCursor(Qt::PointingHandCursor);
        return 1;
    }
    void OnClick(int) override { ++clicks; }
    void OnDblClick(int) override { ++doubleClicks; }

    CVirtualSkinButton button;
    bool handCursor = false;
    int clicks = 0;
    int doubleClicks = 0;

private:
    void Log(const char* what) { m_log->push_back(std::string(what) + " " + std::to_string(m_index)); }

    int m_index;
    std::vector<std::string>* m_log;
};

// Accepts each drag and keeps the order of calls along with the last arguments, so tests can check
// both sequence and coordinates.
class RecordingDragHandler : public IDragMoveCellHander {
public:
    int BeginDrag(int x, int y, int grabX, int grabY) override
    {
        dragging = true;
        // The grab point is relative to the tile, while x and y are screen coordinates.
        calls.push_back("begin");
        grab = QPoint(grabX, grabY);
        start = QPoint(x, y);
        return 1;
    }
    bool MoveDrag(int, int, int left, int top, int right, int bottom) override
    {
        calls.push_back("move");
        moved = paint::Rect(left, top, right, bottom);
        return true;
    }
    void EndDrag(int x, int y, bool onDataRow) override
    {
        // The flag goes into the text, so a drop on a data row cannot pass for a plain end.
        calls.push_back(onDataRow ? "end on row" : "end");
        end = QPoint(x, y);
        dragging = false;
    }
    bool IsDragging() const override { return dragging; }
    void DropOn(QObject*) override {}

    bool dragging = false;
    std::vector<std::string> calls;
    QPoint grab, start, end;
    paint::Rect moved;
};

// The parent: records the host's messages, reading what is valid only
// during a send.
class NotifyParent : public platform::MessageWindow<QWidget> {
public:
    struct Seen {
        uint32_t message = 0;
        platform::WPARAM wParam = 0;
        platform::LPARAM lParam = 0;
        int notifyCode = 0;
        QObject* from = nullptr;
        CVirtualWndBase* tile = nullptr;
    };

    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        Seen s{m.message, m.wParam, m.lParam};
        // Only for this message is lParam read as a header pointer; elsewhere it stays a plain
        // number.
        if (m.message == gridmsg::WM_NOTIFY) {
            const auto* header = reinterpret_cast<const NotifyHeader*>(m.lParam);
            s.notifyCode = header->code;
            s.from = header->hwndFrom;
        }
        // The cast gives null for a missing payload or one of another type, and the tile then
        // stays null.
        if (auto* p = dynamic_cast<CTradeVirtualWnd::TilePayload*>(m.payload))
            s.tile = p->value;
        seen.push_back(s);
        return 0;
    }

    // The host's notify messages delivered so far, as (wParam, lParam).
    std::vector<std::pair<int, int>> Notifies()
    {
        // Runs the queue first because these notices are posted. The record is not emptied, so a
        // second call returns the earlier notices as well.
        QCoreApplication::processEvents();
        std::vector<std::pair<int, int>> out;
        for (const Seen& s : seen)
            if (s.message == CTradeVirtualWnd::kNotifyMessage)
                out.emplace_back(int(s.wParam), int(s.lParam));
        return out;
    }

    std::vector<Seen> seen;
};

// A shown host of the given size with count products and children test tiles.
struct TileHostFixture {
    // A negative number of children means one tile per product; 0 leaves the host without tiles
    // for tests of layout and scrolling alone.
    explicit TileHostFixture(int count, QSize size = {850, 600}, int children = -1, TileHostTimings timings = {})
        : host(timings)
    {
        if (children < 0)
            children = count;
        parent.resize(size.expandedTo(QSize(1, 1)));  // a window of no size is never exposed
        // Sizes, count and children are in place before host.Create, so the first layout already
        // works with them.
        host.m_nTileWidth = 198;
        host.m_nTileHeight = 130;
        host.m_nTileCount = count;
        for (int i = 0; i < children; ++i) {
            tiles.push_back(std::make_unique<RecordingTile>(i, &log));
            tiles.back()->Create(&host);
            host.m_children.push_back(tiles.back().get());
        }
        host.m_pDragHandler = &drag;
        host.Create(QRect(QPoint(0, 0), size), &parent);
        parent.show();
        (void)QTest::qWaitForWindowExposed(&parent);
        QCoreApplication::processEvents();
        // Showing the window causes messages and calls of its own; dropping them lets a test start
        // from empty records.
        parent.seen.clear();
        log.clear();
    }

    // A point of tile i in host coordinates.
    QPoint OnTile(int i, QPoint local) const { return tiles[i]->LocalToHost(local); }
    QPoint OnButton(int i) const { return OnTile(i, RecordingTile::kButton.ToQRect().center()); }
    // Local x 150 lies right of the button, which ends at 104, so a press here may start a drag.
    QPoint OnBare(int i) const { return OnTile(i, QPoint(150, 110)); }
    // Window-system input: the top-level window gets it and Qt routes it,
    // with the implicit grab of a pressed button.
    QPoint InWindow(QPoint onHost) const { return host.mapTo(&parent, onHost); }

    // The parent is declared before the host and so outlives it; the other order would let Qt
    // delete a member as a child.
    NotifyParent parent;
    CTradeVirtualWnd host;
    RecordingDragHandler drag;
    std::vector<std::string> log;
    std::vector<std::unique_ptr<RecordingTile>> tiles;
};

}  // namespace tiles_test
