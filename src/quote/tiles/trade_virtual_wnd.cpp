/*
 * Runs a scrolling panel of windowless tiles drawn from a pool of tile objects. A resize works out
 * columns, rows and scroll range, then lays the pool out from the row the scroll position falls
 * in. Scrolling reuses the same tiles for other entries and posts a message so that the quotes can
 * be requested again. Painting lets a visible tile draw itself or copies a kept picture of it.
 * Mouse events reach tiles in tile coordinates through a hover index and a pressed index, both
 * positions in the pool, with -1 for none.
 */
#include "quote/tiles/trade_virtual_wnd.h"

#include "app/color/color_manager.h"
#include "platform/colorref_qcolor.h"
#include "quote/tiles/virtual_wnd_base.h"
#include "ui/grid/drag_show_wnd.h"
#include "ui/grid/grid_types.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QCursor>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

// Qt gives wheel angles in eighths of a degree, and 15 degrees make one notch of a common mouse
// wheel.
constexpr int kWheelNotch = 120;
constexpr int kHitClient = 1;             // the hit-test code of the client area
constexpr uint32_t kMouseMoveMessage = 0x0200;
constexpr int kNotifyMoveThreshold = 2;  // pixels a scroll must move to re-request quotes

// The host's bar: flat colours of the skin from a style sheet (the default
// style's gradients cost more than painting all the tiles), arrows drawn here.
class TileHostBar : public QScrollBar {
public:
    explicit TileHostBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {}
    // ApplyBarColours sets this together with the style sheet; the initial value equals its
    // dark-skin arrow.
    QColor arrow = QColor(0xA0, 0xA0, 0xA0);

protected:
    // The base class paints first and the triangles go on top, centred in the 16-pixel buttons of
    // the style sheet. With a width of 16 and a height of 400, the up arrow has its base from x 4
    // to 12 at y 10 and its tip at y 5; the down arrow has its base at y 390 and its tip at y 395.
    void paintEvent(QPaintEvent* event) override
    {
        QScrollBar::paintEvent(event);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(arrow);
        const int w = width(), h = height(), cx = w / 2;
        const QPointF up[] = {{cx - 4.0, 10.0}, {cx + 4.0, 10.0}, {double(cx), 5.0}};
        const QPointF down[] = {{cx - 4.0, h - 10.0}, {cx + 4.0, h - 10.0}, {double(cx), h - 5.0}};
        p.drawPolygon(up, 3);
        p.drawPolygon(down, 3);
    }
};

// Row counts are multiplied by heights in 64 bits and brought back here, so a huge list stops at
// the int limit and does not wrap to a negative position: 20,000,000 rows of 132 pixels would be
// 2,640,000,000 and become 2,147,483,647.
int ClampToInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

// The bar's actions as the scroll request codes of the window message.
int ScrollCodeOfAction(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum: return SB_TOP;
    case QAbstractSlider::SliderToMaximum: return SB_BOTTOM;
    case QAbstractSlider::SliderMove: return SB_THUMBTRACK;
    // An action with no scroll meaning ends up here; the bar's handler in Create ignores this
    // code.
    default: return SB_ENDSCROLL;
    }
}

}  // namespace

CTradeVirtualWnd::CTradeVirtualWnd(const TileHostTimings& timings)
    : m_timings(timings), m_tips(this), m_timers([this](int id) { OnTimer(id); })
{
    // Qt does not clear the background of such a widget, so paintEvent has to fill every dirty
    // pixel itself, the gaps between tiles included.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt reports moves only while a button is held, and hovering over tiles
    // would go unnoticed.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    m_tips.SetHideDelay(m_timings.tipHideMs);
}

CTradeVirtualWnd::~CTradeVirtualWnd() = default;

// May be called again: the bar is made once and kept. The geometry must be set before
// RecalcLayout, which reads the widget's size, and the final show is needed because Qt hides a
// widget when it gets a new parent.
bool CTradeVirtualWnd::Create(const QRect& rect, QWidget* parent)
{
    setParent(parent);
    setGeometry(rect);
    if (!m_pScrollBar) {
        m_pScrollBar = new TileHostBar(this);
        m_pScrollBar->setObjectName(QStringLiteral("tileHostBar"));
        m_pScrollBar->setProperty("controlId", kScrollBarId);
        m_pScrollBar->hide();
        // Qt emits this signal when the slider position has already been moved for the action but
        // the value has not. The host therefore works out line and page steps from its own
        // m_nScrollPos, and uses the slider position only for a thumb drag.
        QObject::connect(m_pScrollBar, &QAbstractSlider::actionTriggered, this, [this](int action) {
            const int code = ScrollCodeOfAction(action);
            if (code == SB_ENDSCROLL)
                return;
            OnVScroll(code, m_pScrollBar->sliderPosition());
            // The bar applies its action after this: it lands where the host went.
            m_pScrollBar->setSliderPosition(m_nScrollPos);
        });
    }
    RecalcLayout();
    m_tips.hide();
    show();
    return true;
}

// The distance between the tops of two rows. It is never below 1 because PlaceTiles and
// HoverIndexAt divide by it.
int CTradeVirtualWnd::RowStep() const { return std::max(1, m_nTileHeight + m_nVertGap); }

paint::Rect CTradeVirtualWnd::VisibleClientRect() const
{
    return paint::Rect(0, 0, std::max(0, width() - (m_bScrollBarShown ? kScrollBarWidth : 0)), height());
}

// Any index outside the pool gives null, so callers may pass a hover, pressed or selected index of
// -1 without checking it first.
CVirtualWndBase* CTradeVirtualWnd::Tile(int index) const
{
    return index >= 0 && index < static_cast<int>(m_children.size()) ? m_children[index] : nullptr;
}

// Range changes and double clicks go to this object; right clicks go straight to the parent
// instead.
QObject* CTradeVirtualWnd::NotifyTarget() const { return m_pNotifyWnd ? m_pNotifyWnd.data() : parent(); }

void CTradeVirtualWnd::RecalcLayout()
{
    const int width = this->width() - (m_bScrollBarShown ? kScrollBarWidth : 0);
    const int height = this->height();
    const int count = std::max(0, m_nTileCount);
    const int cellW = std::max(1, m_nTileWidth + kGap);
    const int cellH = std::max(1, m_nTileHeight + kGap);
    // The left margin is one gap and each tile brings a gap of its own. If tiles were 198 wide
    // with a gap of 2, a width of 1000 would give (1000 - 2) / 200 = 4 columns, since a fifth
    // would need 1002 pixels. A panel narrower than one tile still gets one column.
    m_nColumns = std::max(1, (width - kGap) / cellW);
    // Rounds up: 10 tiles in 4 columns make 2 full rows and a third for the last 2 tiles.
    m_nRows = count / m_nColumns + (count % m_nColumns ? 1 : 0);
    // A partly visible last row counts when the height is no whole number of rows.
    if (int64_t(m_nRows) * cellH + kGap > height && (height - kGap) % cellH != 0)
        ++m_nRows;
    if (int64_t(m_nRows) * m_nTileHeight > height) {
        ApplyScrollRange(ClampToInt(int64_t(m_nRows) * cellH + kGap), height, m_nScrollPos);
        m_nVertGap = kGap;
        ShowScrollBar(true);
    } else {
        ApplyScrollRange(0, 0, 0);
        m_nVertGap = kGap;
        ShowScrollBar(false);
    }
    // A single row is exactly as many columns wide as there are tiles, so the column limit in
    // HoverIndexAt lands on the last tile and not on an empty place.
    if (m_nRows == 1 && count > 0)
        m_nColumns = count;
    if (m_nColumns > 0)
        m_nHorzGap = kGap;
    PlaceTiles();
    m_timers.Set(kLotsTimer, m_timings.lotsRefreshMs);
    UpdateTiles();
}

// The host's own numbers are the master copy and the bar only mirrors them, which is why they are
// set even when there is no bar yet. The position can go no further than maximum - page: with a
// maximum of 1000 and a page of 400 the bar runs from 0 to 600, and a position of 700 is pulled
// back to 600.
void CTradeVirtualWnd::ApplyScrollRange(int maximum, int page, int position)
{
    m_nScrollMax = maximum;
    m_nScrollPage = page;
    const int limit = std::max(0, maximum - page);
    m_nScrollPos = std::clamp(position, 0, limit);
    if (!m_pScrollBar)
        return;
    const QSignalBlocker quiet(m_pScrollBar);
    m_pScrollBar->setRange(0, limit);
    m_pScrollBar->setPageStep(std::max(1, page));
    m_pScrollBar->setSingleStep(RowStep());
    m_pScrollBar->setValue(m_nScrollPos);
}

void CTradeVirtualWnd::ShowScrollBar(bool show)
{
    // Set before the check for the bar, because VisibleClientRect and RecalcLayout take the bar's
    // width off by this flag alone.
    m_bScrollBarShown = show;
    if (!m_pScrollBar)
        return;
    if (show) {
        ApplyBarColours();
        const int top = m_nScrollBarTopInset;
        m_pScrollBar->setGeometry(width() - kScrollBarWidth, top, kScrollBarWidth, std::max(0, height() - top));
        m_pScrollBar->show();
    } else {
        m_pScrollBar->hide();
    }
}

void CTradeVirtualWnd::ApplyBarColours()
{
    // The bar goes with the skin: a light bar beside dark tiles glares.
    const int skin = GetColorManager()->m_nSkin == 1 ? 1 : 0;
    // paintEvent calls this at each paint while the bar is shown. Setting a style sheet restyles
    // and repaints the bar, so it must happen only when the skin has really changed.
    if (!m_pScrollBar || skin == m_nBarSkin)
        return;
    m_nBarSkin = skin;
    const char* groove = skin == 1 ? "#eeeeee" : "#1a1a1a";
    const char* handle = skin == 1 ? "#c4c4c4" : "#4c4c4c";
    const char* button = skin == 1 ? "#dcdcdc" : "#2e2e2e";
    const char* arrow = skin == 1 ? "#666666" : "#a0a0a0";
    // The 16-pixel margins at top and bottom make room for the two buttons, and the sheet's own
    // arrows have no size because TileHostBar draws them.
    m_pScrollBar->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical{background:%1;width:16px;margin:16px 0 16px 0;border:none}"
        "QScrollBar::handle:vertical{background:%2;min-height:20px}"
        "QScrollBar::add-line:vertical{background:%3;height:16px;subcontrol-position:bottom;subcontrol-origin:margin}"
        "QScrollBar::sub-line:vertical{background:%3;height:16px;subcontrol-position:top;subcontrol-origin:margin}"
        "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:none}"
        "QScrollBar::up-arrow:vertical,QScrollBar::down-arrow:vertical{width:0;height:0}")
                                    .arg(groove, handle, button));
    // The cast holds because Create makes the bar as a TileHostBar; a bar of another class would
    // break it.
    static_cast<TileHostBar*>(m_pScrollBar)->arrow = QColor(arrow);
}

// Pool tile i shows list entry m_nFirstVisible + i. The scroll position is rounded down to a whole
// row and the first row always starts at the top gap: with a row step of 132 and 4 columns,
// position 300 is row 2, so the first entry is 8. Pool tiles left over get an empty rectangle and
// are hidden.
void CTradeVirtualWnd::PlaceTiles()
{
    const int count = std::max(0, m_nTileCount);
    const int columns = std::max(1, m_nColumns);
    const int children = static_cast<int>(m_children.size());
    m_nFirstVisible = ClampToInt(int64_t(m_nScrollPos / RowStep()) * columns);
    int i = 0;
    int k = m_nFirstVisible;
    int y = m_nVertGap;
    while (k < count && i < children) {
        for (int c = 0; c < columns && k < count && i < children; ++c, ++i, ++k) {
            const int x = m_nHorzGap + c * (m_nTileWidth + m_nHorzGap);
            CVirtualWndBase* tile = m_children[i];
            tile->SetRect(paint::Rect(x, y, x + m_nTileWidth, y + m_nTileHeight));
            tile->SetSize(m_nTileWidth, m_nTileHeight);
            tile->Show(1, 1);
        }
        y += m_nTileHeight + m_nVertGap;
    }
    for (; i < children; ++i) {
        m_children[i]->SetRect(paint::Rect());
        m_children[i]->Show(0, 1);
    }
    // The last entry that got a tile. If none did, this is one less than m_nFirstVisible, which
    // makes an empty range.
    m_nLastPlaced = k - 1;
}

// An index outside the pool returns 0 and leaves the present selection alone. Selecting the
// selected tile again deselects it first and then selects it.
int CTradeVirtualWnd::SetSelectedTile(int index)
{
    CVirtualWndBase* tile = Tile(index);
    if (!tile)
        return 0;
    if (CVirtualWndBase* previous = Tile(m_nSelectedIndex))
        previous->Deselect();
    m_nSelectedIndex = index;
    tile->Select();
    return 1;
}

void CTradeVirtualWnd::ShowTip(int show, const QString& text, const QRect& rect)
{
    m_tips.setGeometry(rect);
    m_tips.Show(show, text);
}

void CTradeVirtualWnd::RefreshLotsBoxes()
{
    for (CVirtualWndBase* tile : m_children) {
        for (const auto& record : tile->EmbeddedWindows()) {
            // The embedded widget may be gone or may not be a combo box; the cast gives null in
            // both cases and the record is passed over.
            auto* box = qobject_cast<QComboBox*>(record->window.data());
            if (!box || !record->shown)
                continue;
            if (QLineEdit* edit = box->lineEdit())
                edit->selectAll();
            box->update();
        }
    }
}

// Works in 64 bits, so a step past either end cannot overflow before ScrollTo limits it. An
// unknown code keeps the position but still places and repaints the tiles.
void CTradeVirtualWnd::OnVScroll(int code, int trackPos)
{
    const int64_t step = RowStep();
    int64_t position = m_nScrollPos;
    switch (code) {
    case SB_LINEUP: position -= step; break;
    case SB_LINEDOWN: position += step; break;
    case SB_PAGEUP: position -= m_nScrollPage; break;
    case SB_PAGEDOWN: position += m_nScrollPage; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: position = trackPos; break;
    case SB_TOP: position = 0; break;
    case SB_BOTTOM: position = int64_t(m_nScrollMax) - m_nScrollPage; break;
    default: break;
    }
    ScrollTo(ClampToInt(position), true);
}

// Every scroll ends here. The bar's signals are blocked while its value follows the host. With
// placeAlways false, as the wheel calls it, a turn at the end of the range moves nothing and so
// costs no layout or repaint; the range message goes out only after a real move.
void CTradeVirtualWnd::ScrollTo(int position, bool placeAlways)
{
    const int before = m_nScrollPos;
    m_nScrollPos = std::clamp(position, 0, std::max(0, m_nScrollMax - m_nScrollPage));
    if (m_pScrollBar) {
        const QSignalBlocker quiet(m_pScrollBar);
        m_pScrollBar->setValue(m_nScrollPos);
    }
    const bool moved = std::abs(m_nScrollPos - before) > kNotifyMoveThreshold;
    if (placeAlways || moved) {
        PlaceTiles();
        UpdateTiles();
    }
    if (moved)
        NotifyRangeChanged();
}

// Dropping the kept pictures makes each tile draw itself afresh, since after a layout or scroll a
// pool tile may stand for another entry.
void CTradeVirtualWnd::UpdateTiles()
{
    // The bar repaints itself when its value changes.
    DropTilePictures();
    update(VisibleClientRect().ToQRect());
}

// The notify message has three forms here: 1 and 0 at once when the range moves, 1 and 1 later
// from the requery timer, and 0 and 0 with a payload for a double click on a tile's bare surface.
void CTradeVirtualWnd::NotifyRangeChanged()
{
    platform::PostWindowMessage(NotifyTarget(), kNotifyMessage, 1, 0);
    if (m_bDelayedRequery)
        m_timers.Set(kRequeryTimer, m_timings.requeryDelayMs);
}

void CTradeVirtualWnd::OnTimer(int id)
{
    if (id == kRequeryTimer) {
        // Killing the timer first gives one run for each time it is set. The flag is tested again
        // because it may have been turned off while the timer was waiting.
        m_timers.Kill(kRequeryTimer);
        if (m_bDelayedRequery)
            platform::PostWindowMessage(NotifyTarget(), kNotifyMessage, 1, 1);
    } else if (id == kLotsTimer) {
        m_timers.Kill(kLotsTimer);
        RefreshLotsBoxes();
    }
}

platform::LRESULT CTradeVirtualWnd::OnWindowMessage(const platform::WindowMessage& m)
{
    if (m.message == kRefreshLotsMessage) {
        RefreshLotsBoxes();
    } else if (m.message == gridmsg::WM_VSCROLL) {
        // wParam the request code; lParam the thumb position (no 16-bit limit).
        OnVScroll(static_cast<int>(m.wParam), static_cast<int>(m.lParam));
    }
    return 0;
}

void CTradeVirtualWnd::paintEvent(QPaintEvent* event)
{
    if (m_bScrollBarShown)
        ApplyBarColours();  // the skin may have changed since the layout
    // The bar's strip above its top inset is the host's to fill too.
    const QRect dirty = event->rect();
    if (!dirty.isEmpty()) {
        // Straight onto the window's surface: Qt already paints a window
        // into one back buffer and shows it whole, so a second buffer would
        // only add a full copy per paint.
        QPainter painter(this);
        paint::Dc dc(&painter);
        dc.SetClipRect(paint::Rect::FromQRect(dirty));
        // Covers the gaps and the ground under the tiles; nothing else paints them, because the
        // widget is marked opaque.
        dc.FillSolidRect(paint::Rect::FromQRect(dirty), GetColorManager()->GetColor(CLR_TILE_PANEL_BACK));
        QPainter* surface = dc.painter();
        const bool whole = dirty.contains(VisibleClientRect().ToQRect());
        std::unordered_map<const CVirtualWndBase*, KeptTilePicture> drawn;
        for (CVirtualWndBase* tile : m_children) {
            const paint::Rect& r = tile->GetRect();
            if (!tile->IsVisible() || !r.ToQRect().intersects(dirty))
                continue;
            if (const QImage* picture = TilePicture(*tile)) {
                surface->drawImage(QPoint(r.left, r.top), *picture);
                continue;
            }
            // A tile draws as if its top left corner were 0,0; the saved state keeps one tile's
            // offset and pen from reaching the next.
            surface->save();
            surface->translate(r.left, r.top);
            tile->OnDraw(&dc);
            surface->restore();
        }
        // A paint of the whole panel keeps only the pictures of the tiles
        // it met (tiles scrolled out or deleted go).
        if (whole || m_tilePictures.size() > 4 * m_children.size() + 16) {
            // Pictures still wanted are moved into the new map and the rest die with the old one.
            // The keys are only compared, never followed, so an entry of a deleted tile does no
            // harm here. The size limit covers a panel that is only ever painted in parts: with 30
            // tiles it acts above 136 entries.
            for (CVirtualWndBase* tile : m_children) {
                const paint::Rect& r = tile->GetRect();
                if (tile->IsVisible() && r.ToQRect().intersects(dirty))
                    if (auto it = m_tilePictures.find(tile); it != m_tilePictures.end())
                        drawn.insert(m_tilePictures.extract(it));
            }
            m_tilePictures.swap(drawn);
        }
    }
    for (CVirtualWndBase* tile : m_children)
        tile->PlaceEmbeddedWindows();
}

// Returns a picture to copy, or null when the caller must draw the tile itself. For an unchanged
// tile the first paint finds a new entry, notes its look and returns null; the second makes the
// picture; the third and later ones copy it. A change of look or size drops the picture and starts
// this again.
const QImage* CTradeVirtualWnd::TilePicture(CVirtualWndBase& tile)
{
    // Pictures are made one pixel to one logical unit, so on a scaled screen they would be
    // stretched; there tiles are always drawn directly.
    if (!m_bKeepTilePictures || devicePixelRatio() != 1)
        return nullptr;
    const QSize size = tile.GetRect().ToQRect().size();
    if (size.isEmpty())
        return nullptr;
    KeptTilePicture& kept = m_tilePictures[&tile];
    const uint64_t sharedKey = tile.SharedLookKey();
    const bool sameLook = kept.serial == tile.LookSerial() && kept.sharedKey == sharedKey;
    if (!kept.image.isNull() && kept.image.size() == size && sameLook)
        return &kept.image;
    // A look is pictured the second time it is painted: a tile that changes
    // at every paint (a scroll's recycled tiles, a tick's tile) is drawn
    // straight, as cheap as before, and never copied twice.
    if (!kept.image.isNull() || !sameLook || !kept.seen) {
        kept.image = QImage();
        kept.seen = true;
        kept.serial = tile.LookSerial();
        kept.sharedKey = sharedKey;
        return nullptr;
    }
    // Fonts in points are sized by the device's resolution: the picture
    // takes the window's, or the tile is drawn straight.
    QImage image(size, QImage::Format_RGB32);
    // QImage keeps its resolution in dots per metre: 96 dpi becomes 3780, which reads back as 96.
    // The check below catches a resolution that does not survive the rounding.
    image.setDotsPerMeterX(qRound(logicalDpiX() / 0.0254));
    image.setDotsPerMeterY(qRound(logicalDpiY() / 0.0254));
    if (image.logicalDpiX() != logicalDpiX() || image.logicalDpiY() != logicalDpiY()) {
        m_tilePictures.erase(&tile);
        return nullptr;
    }
    // The tile fills all of its rectangle; the picture starts as the
    // panel's ground all the same, as the window under a tile does.
    image.fill(platform::ToQColor(GetColorManager()->GetColor(CLR_TILE_PANEL_BACK)));
    {
        // As a painter on this window starts.
        QPainter painter(&image);
        painter.setFont(font());
        painter.setPen(QPen(palette().brush(foregroundRole()), 1));
        painter.setBackground(palette().brush(backgroundRole()));
        paint::Dc dc(&painter);
        dc.SetClipRect(paint::Rect(0, 0, size.width(), size.height()));
        dc.FillSolidRect(paint::Rect(0, 0, size.width(), size.height()),
                         GetColorManager()->GetColor(CLR_TILE_PANEL_BACK));
        tile.OnDraw(&dc);
    }
    // The painter's block has to be closed before this, as an image must not be moved while a
    // painter is active on it.
    kept.image = std::move(image);
    kept.serial = tile.LookSerial();  // after the paint: a paint may count a change
    kept.sharedKey = sharedKey;
    return &kept.image;
}

void CTradeVirtualWnd::showEvent(QShowEvent* event)
{
    DropTilePictures();  // what changed while hidden may not have been counted
    QWidget::showEvent(event);
}

void CTradeVirtualWnd::resizeEvent(QResizeEvent*)
{
    // The layout goes first so that the receiver of the message finds the new first and last
    // entries.
    RecalcLayout();
    NotifyRangeChanged();
}

// The event is accepted even when nothing scrolls, so the parent does not scroll in its place.
// Three steps of -50 add up to -150: that is one notch down, one row, and -30 stays for the next
// step. Division rounds toward zero, so the rest keeps its sign.
void CTradeVirtualWnd::wheelEvent(QWheelEvent* event)
{
    event->accept();
    const int delta = event->angleDelta().y();
    if (delta == 0)
        return;
    // Small steps (touchpads) add up to notches; a turn the other way starts over.
    if (m_nWheelRest != 0 && (m_nWheelRest > 0) != (delta > 0))
        m_nWheelRest = 0;
    m_nWheelRest += delta;
    const int notches = m_nWheelRest / kWheelNotch;
    m_nWheelRest -= notches * kWheelNotch;
    if (notches != 0)
        ScrollTo(ClampToInt(int64_t(m_nScrollPos) - int64_t(RowStep()) * notches), false);
}

// Finds the pool index by division, then lets the tile's rectangle reject points in the gaps. If
// the gap were 2 and tiles 198 wide, tile 1 would cover x 202 to 399, which all divide by 200 to
// 1, while 200 and 201 fall in the gap and give -1.
int CTradeVirtualWnd::HoverIndexAt(QPoint pos) const
{
    if (m_children.empty() || m_nColumns <= 0 || pos.x() < 0 || pos.y() < 0)
        return -1;
    const int column = std::min(pos.x() / std::max(1, m_nTileWidth + m_nHorzGap), m_nColumns - 1);
    const int64_t index = column + int64_t(m_nColumns) * (pos.y() / RowStep());
    const CVirtualWndBase* tile = index < int64_t(m_children.size()) ? m_children[index] : nullptr;
    return tile && tile->GetRect().Contains(pos) ? static_cast<int>(index) : -1;
}

void CTradeVirtualWnd::OnMouseMoveAt(QPoint pos)
{
    m_bTracking = 1;
    if (m_children.empty())
        return;
    const int index = HoverIndexAt(pos);
    if (index != m_nHoverIndex) {
        CVirtualWndBase* old = Tile(m_nHoverIndex);
        // The new index is stored before the old tile hears of the leave, so code called from
        // there already sees the new state.
        m_nHoverIndex = index;
        if (old)
            old->OnMouseLeave();
        if (CVirtualWndBase* tile = Tile(index))
            tile->OnMouseEnter();
    }
    CVirtualWndBase* hovered = Tile(m_nHoverIndex);
    if (hovered) {
        const QPoint local = hovered->HostToLocal(pos);
        hovered->OnMouseMove(local.x(), local.y());
    }
    // The drag handler gets the cursor and the pressed tile's screen rectangle, drawn in by one
    // pixel on each side: a 198 x 130 tile at 100,50 is passed as 101,51 to 297,179.
    if (CVirtualWndBase* pressed = Tile(m_nPressedIndex); pressed && m_pDragHandler && m_pDragHandler->IsDragging()) {
        const paint::Rect r = pressed->LocalRectToHost(paint::Rect(0, 0, pressed->GetRect().Width(),
                                                                   pressed->GetRect().Height()));
        const QPoint topLeft = mapToGlobal(QPoint(r.left, r.top));
        const QPoint screen = mapToGlobal(pos);
        m_pDragHandler->MoveDrag(screen.x(), screen.y(), topLeft.x() + 1, topLeft.y() + 1,
                                 topLeft.x() + r.Width() - 1, topLeft.y() + r.Height() - 1);
    }
    if (!hovered || !hovered->OnSetCursor(this, kHitClient, kMouseMoveMessage))
        unsetCursor();
}

void CTradeVirtualWnd::mouseMoveEvent(QMouseEvent* event)
{
    // A press whose release went elsewhere (a pop-up took the mouse).
    if (m_nPressedIndex >= 0 && !(event->buttons() & m_pressButtons))
        OnCaptureLost();
    OnMouseMoveAt(event->position().toPoint());
}

void CTradeVirtualWnd::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        // Brings the hover index up to date first, since a press can come without a move before
        // it, for instance after a pop-up closes.
        OnMouseMoveAt(pos);
        CVirtualWndBase* tile = Tile(m_nHoverIndex);
        if (!tile)
            return;
        m_nPressedIndex = m_nHoverIndex;
        m_pressButtons = Qt::LeftButton;
        // The tile is selected before it gets the press, and asked about a drag only after it.
        SetSelectedTile(m_nHoverIndex);
        const QPoint local = tile->HostToLocal(pos);
        tile->OnLButtonDown(local.x(), local.y());
        if (m_pDragHandler && tile->CanStartDrag(local.x(), local.y())) {
            const QPoint screen = mapToGlobal(pos);
            m_pDragHandler->BeginDrag(screen.x(), screen.y(), local.x(), local.y());
        }
    } else if (event->button() == Qt::RightButton) {
        OnMouseMoveAt(pos);
        if (CVirtualWndBase* tile = Tile(m_nHoverIndex)) {
            m_nPressedIndex = m_nHoverIndex;
            m_pressButtons = Qt::RightButton;
            SetSelectedTile(m_nHoverIndex);
            const QPoint local = tile->HostToLocal(pos);
            tile->OnRButtonDown(local.x(), local.y());
        }
        if (VisibleClientRect().Contains(pos)) {
            // The header is a local and is passed by address, so the receiver must not keep the
            // pointer. The message is sent for a right click between tiles too, but not for one
            // over the bar's strip.
            NotifyHeader header{this, kControlId, gridmsg::NmRClick};
            platform::SendWindowMessage(parent(), gridmsg::WM_NOTIFY, kControlId,
                                        reinterpret_cast<platform::LPARAM>(&header));
        }
    }
}

void CTradeVirtualWnd::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    CVirtualWndBase* tile = Tile(m_nPressedIndex);
    if (!tile)
        return;
    // Positions are taken relative to the pressed tile, not the one under the cursor, so the tile
    // that got the press also gets the release, even outside its rectangle.
    const QPoint local = tile->HostToLocal(pos);
    if (event->button() == Qt::LeftButton) {
        tile->OnLButtonUp(local.x(), local.y());
        m_nPressedIndex = -1;
        if (m_pDragHandler && m_pDragHandler->IsDragging()) {
            const QPoint screen = mapToGlobal(pos);
            m_pDragHandler->EndDrag(screen.x(), screen.y(), false);
        }
    } else if (event->button() == Qt::RightButton) {
        tile->OnRButtonUp(local.x(), local.y());
        m_nPressedIndex = -1;
    }
}

// Other buttons are handled as a plain press. The pressed index is not set for a left double
// click, so the release that follows finds no tile and adds no further click.
void CTradeVirtualWnd::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is only a double click: a button
    // then clicks once and double-clicks once.
    if (event->button() != Qt::LeftButton) {
        mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    OnMouseMoveAt(pos);
    CVirtualWndBase* tile = Tile(m_nHoverIndex);
    if (!tile)
        return;
    SetSelectedTile(m_nHoverIndex);
    const QPoint local = tile->HostToLocal(pos);
    tile->OnLButtonDblClk(local.x(), local.y());
    if (tile->IsOnBareSurface(local.x(), local.y())) {
        TilePayload payload(tile);
        platform::SendWindowMessage(NotifyTarget(), kNotifyMessage, 0, 0, &payload);
    }
}

// Only the hover ends here; the pressed index stays, so a press or drag can go on outside the
// panel.
void CTradeVirtualWnd::leaveEvent(QEvent*)
{
    m_bTracking = 0;
    CVirtualWndBase* tile = Tile(m_nHoverIndex);
    m_nHoverIndex = -1;
    if (tile)
        tile->OnMouseLeave();
}

// Ends a press whose release will not come. The tile gets no button-up call, and a running drag is
// closed at the cursor's present place, as there is no mouse event to take a position from.
// Calling it with nothing pressed does nothing.
void CTradeVirtualWnd::OnCaptureLost()
{
    if (m_nPressedIndex < 0)
        return;
    m_nPressedIndex = -1;
    if (m_pDragHandler && m_pDragHandler->IsDragging()) {
        const QPoint cursor = QCursor::pos();
        m_pDragHandler->EndDrag(cursor.x(), cursor.y(), false);
    }
}

void CTradeVirtualWnd::hideEvent(QHideEvent* event)
{
    DropTilePictures();
    // A hidden widget gets no release, so an open press or drag is ended now.
    OnCaptureLost();
    QWidget::hideEvent(event);
}

bool CTradeVirtualWnd::event(QEvent* event)
{
    if (event->type() == QEvent::UngrabMouse)
        OnCaptureLost();
    return platform::MessageWindow<QWidget>::event(event);
}

// Refusing the move makes Qt deliver Tab to keyPressEvent as an ordinary key. Child widgets pass
// the same request up to their parent by default, so it stops here for them as well.
bool CTradeVirtualWnd::focusNextPrevChild(bool) { return false; }

void CTradeVirtualWnd::keyPressEvent(QKeyEvent* event)
{
    // Tab stays here: passed up, the parent would move the focus on.
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
