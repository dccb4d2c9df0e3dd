// CFullFenBiWnd: the window, its controls, the column groups and the painting.
#include "chart/intraday/full_fen_bi_wnd.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/lang/lang_public.h"
#include "chart/intraday/intraday_product_digits.h"
#include "chart/kline/product_price_digits.h"
#include "data/market_data_interface.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "data/server_clock.h"
#include "platform/colorref_qcolor.h"
#include "ui/controls/skin_edit_menu.h"
#include "ui/virtual/virtual_screen.h"

#include <QCheckBox>
#include <QFontMetrics>

#include <algorithm>

namespace {

// Rectangles of the controls before the title pushes them right.
constexpr paint::Rect kNewerButton(240, 0, 270, 40);
constexpr paint::Rect kOlderButton(272, 0, 302, 40);
// Button rectangles follow the order of m_buttons; Create and PlaceControls pair them by index.
constexpr paint::Rect kApplyButton(560, 0, 590, 40);
constexpr paint::Rect kFilterCheck(340, 10, 355, 26);
constexpr paint::Rect kMinEdit(390, 10, 450, 31);
constexpr paint::Rect kMaxEdit(470, 10, 530, 31);

// Moves a rectangle sideways and keeps its size: kApplyButton shifted by 60 spans 620 to 650.
paint::Rect Shifted(const paint::Rect& r, int dx) { return paint::Rect(r.left + dx, r.top, r.right + dx, r.bottom); }

}  // namespace

CFullFenBiWnd::CFullFenBiWnd()
{
    m_ticks.items.reset(new DetailItem[tick_list::kCapacity]());
    m_ticks.capacity = tick_list::kCapacity;
    m_ticks.count = -1;
    // The index becomes the button's id, and OnButtonClicked switches on it: 0 newer page, 1 older
    // page, 2 apply the filter. Reordering the buttons means changing that switch too.
    for (int i = 0; i < int(m_buttons.size()); ++i) {
        CVirtualButton& b = m_buttons[size_t(i)];
        b.m_nId = i;
        b.m_pHandler = this;
        b.m_nFontIndex = 2;
        b.m_nTextColorIndex = 5;
    }
}

CFullFenBiWnd::~CFullFenBiWnd()
{
    // SetProduct takes no quote subscription here, unlike CFenBiWnd, so the tick request is all
    // there is to give back.
    if (m_bProductSet)
        CancelRequest();
    // The controls are Qt children of the host, and deleting a child also takes it off its
    // parent's list. In a pane created without a host the pointers are null and delete does
    // nothing.
    delete m_pMinEdit.data();
    delete m_pMaxEdit.data();
    delete m_pFilterCheck.data();
}

void CFullFenBiWnd::CancelRequest() { tick_list::CancelTickRequest(m_nRequestId, m_nCodeId); }

void CFullFenBiWnd::Create(CVirtualScreen* host, int width, int height)
{
    m_pHost = host;
    m_nWidth = width;
    m_nHeight = height;
    m_bActive = false;
    m_bProductSet = false;
    m_nRequestId = 0;
    m_nTitleWidth = kMinTitleWidth;
    m_nShift = 0;
    m_bReloadPending = false;
    // Without a host there are no buttons on screen, no edits and no timer. The methods that use
    // the controls therefore test their pointers or m_pHost first.
    if (!host)
        return;
    // Sets the button captions before the buttons are added. The edits do not exist yet, so the
    // StyleControls call inside it skips them, and it is called again below once they do.
    UpdateLang();
    host->AddVirtualWnd(&m_buttons[0], this, true, kNewerButton);
    host->AddVirtualWnd(&m_buttons[1], this, true, kOlderButton);
    host->AddVirtualWnd(&m_buttons[2], this, true, kApplyButton);
    m_pFilterCheck = new QCheckBox(host);
    m_pMinEdit = new CSkinEdit(host);
    m_pMaxEdit = new CSkinEdit(host);
    for (CSkinEdit* edit : {m_pMinEdit.data(), m_pMaxEdit.data()}) {
        // The edits start disabled to agree with the check box, which Qt creates unchecked. From
        // then on OnFilterCheck keeps the two in step.
        edit->setEnabled(false);
        edit->setFrame(true);
    }
    StyleControls();
    host->AttachChildControl(this, m_pFilterCheck, kFilterCheckId, true, QString(), kFilterCheck);
    host->AttachChildControl(this, m_pMinEdit, kMinEditId, true, QString(), kMinEdit);
    host->AttachChildControl(this, m_pMaxEdit, kMaxEditId, true, QString(), kMaxEdit);
    host->SetVirtualTimer(this, kReloadTimer, kReloadMs);
}

// The edits in the skin's pane and value colours, so they read on both skins.
void CFullFenBiWnd::StyleControls()
{
    const CColorManager* colours = GetColorManager();
    // QColor::name gives the #rrggbb form that a style sheet accepts; a COLORREF holds its bytes
    // in the opposite order and has to be converted first.
    const auto css = [](COLORREF c) { return platform::ToQColor(c).name(); };
    const QString edit = QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; padding: 0 2px; }"
                                        "QLineEdit:disabled { color: %4; }")
                             .arg(css(colours->GetColor(CLR_PANEL_BACK)), css(colours->GetColor(CLR_MARKET_1)),
                                  css(colours->GetColor(CLR_BORDER)), css(colours->GetColor(CLR_BORDER)));
    for (CSkinEdit* e : {m_pMinEdit.data(), m_pMaxEdit.data()})
        if (e)
            e->setStyleSheet(edit);
}

void CFullFenBiWnd::OnSize(int width, int height)
{
    const bool heightChanged = height != m_nHeight;
    m_nWidth = width;
    m_nHeight = height;
    // The columns are laid out at once, because the next paint and GetCellOrigin read m_columns.
    // The ticks for a changed height wait for OnTimer, so repeated size changes share one load.
    if (m_bProductSet) {
        if (heightChanged)
            m_bReloadPending = true;
        LayoutColumns();
    }
}

// Deactivating cancels the request but leaves the loaded ticks in the buffer; activating loads
// afresh, so they are not relied on.
void CFullFenBiWnd::SetActive(bool active)
{
    m_bActive = active;
    if (!m_bProductSet)
        return;
    if (active) {
        LoadPage(0, true);
        Redraw();
    } else {
        CancelRequest();
    }
}

// The order matters: the title is measured before the controls are placed, and m_nCodeId is set
// before LayoutColumns, which asks whether the product has a volume column. The load comes last,
// when layout and paging state belong to the new product.
void CFullFenBiWnd::SetProduct(int32_t codeId)
{
    m_bProductSet = true;
    m_nCodeId = codeId;
    m_nPriceDigits = GetProductPriceDigits(codeId);
    SymbolInfo info;
    GetData()->Dict().GetSymbolInfo(codeId, info);
    m_strTitle = QStringLiteral("%1 %2").arg(info.name, LoadTextRes(6080));
    // Measured in font 5, the one DrawHeader selects for the title. A title 60 pixels wider than
    // the minimum gives a shift of 60, which moves the first button from 240 to 300; a shorter
    // title gives a shift of 0.
    m_nTitleWidth = std::max(kMinTitleWidth, QFontMetrics(m_text.Font(5)).horizontalAdvance(m_strTitle));
    m_nShift = m_nTitleWidth - kMinTitleWidth;
    PlaceControls();
    LayoutColumns();
    // The volume range and the paging position belong to the previous product's ticks, so they are
    // cleared before the first page of the new one is loaded.
    m_fMinVolume = m_fMaxVolume = 0.0f;
    m_nReferenceKey = -1;
    m_nAnchorId = -1;
    m_bAnchorExclusive = false;
    m_bAnchorForward = false;
    LoadPage(0, true);
    Redraw();
}

// Each rectangle is computed from its unshifted constant, not from the current position, so
// repeated calls do not add up.
void CFullFenBiWnd::PlaceControls()
{
    if (!m_pHost)
        return;
    m_pHost->MoveVirtualWnd(&m_buttons[0], Shifted(kNewerButton, m_nShift));
    m_pHost->MoveVirtualWnd(&m_buttons[1], Shifted(kOlderButton, m_nShift));
    m_pHost->MoveVirtualWnd(&m_buttons[2], Shifted(kApplyButton, m_nShift));
    m_pHost->MoveChildControl(this, m_pFilterCheck, Shifted(kFilterCheck, m_nShift));
    m_pHost->MoveChildControl(this, m_pMinEdit, Shifted(kMinEdit, m_nShift));
    m_pHost->MoveChildControl(this, m_pMaxEdit, Shifted(kMaxEdit, m_nShift));
}

// A codeId of -1 stands for every product. Other products' notices are dropped before anything is
// loaded or repainted.
void CFullFenBiWnd::UpdateData(int32_t codeId, bool newRequest)
{
    if (!m_bProductSet || (codeId != -1 && codeId != m_nCodeId))
        return;
    LoadPage(0, newRequest);
    Redraw();
}

// Returns the paging state and the volume range to their starting values. It neither loads nor
// repaints, so the list on screen stays until the caller or a later notice reloads it.
void CFullFenBiWnd::ResetFilter()
{
    m_nReferenceKey = -1;
    m_nAnchorId = -1;
    m_bAnchorExclusive = false;
    m_bAnchorForward = false;
    if (m_pFilterCheck)
        m_pFilterCheck->setChecked(false);
    // Called directly, so the edits are disabled whether or not setChecked leads to a notification
    // through OnCmdMsg.
    OnFilterCheck();
    m_fMinVolume = m_fMaxVolume = 0.0f;
}

void CFullFenBiWnd::UpdateLang()
{
    m_buttons[0].m_strText = LoadTextRes(6081);
    m_buttons[1].m_strText = LoadTextRes(6082);
    m_buttons[2].m_strText.clear();
    StyleControls();
    Redraw();
}

// The null test is needed: before Create both edit pointers are null, and a null widget would
// otherwise compare equal to them.
bool CFullFenBiWnd::IsOwnEdit(const QObject* widget) const
{
    return widget && (widget == m_pMinEdit || widget == m_pMaxEdit);
}

void CFullFenBiWnd::OnTimer(uint32_t)
{
    if (!m_bReloadPending)
        return;
    // Cleared before loading, so one change of height leads to one reload.
    m_bReloadPending = false;
    LoadPage(0, true);
    Redraw();
}

void CFullFenBiWnd::OnLButtonDblClk(int, int)
{
    if (m_toggleFullList)
        m_toggleFullList();
}

// Key 27 does the same as a double click; 33 and 34 do the same as buttons 0 and 1. Other keys are
// ignored.
void CFullFenBiWnd::OnKeyDown(uint32_t key)
{
    switch (key) {
    case 27:
        if (m_toggleFullList)
            m_toggleFullList();
        break;
    case 33:
        NewerPage();
        break;
    case 34:
        OlderPage();
        break;
    default:
        break;
    }
}

void CFullFenBiWnd::OnButtonClicked(int id)
{
    switch (id) {
    case 0:
        NewerPage();
        break;
    case 1:
        OlderPage();
        break;
    case 2:
        ApplyFilter();
        break;
    default:
        break;
    }
}

// Claims only the click of the filter check box. For other controls and codes, the edits'
// included, it returns false.
bool CFullFenBiWnd::OnCmdMsg(uint32_t controlId, int code)
{
    if (controlId != kFilterCheckId || code != vnotify::BN_CLICKED)
        return false;
    OnFilterCheck();
    return true;
}

// Ticking the box only opens or closes the edits. The filter itself is applied through button 2,
// which calls ApplyFilter.
void CFullFenBiWnd::OnFilterCheck()
{
    const bool on = m_pFilterCheck && m_pFilterCheck->isChecked();
    for (CSkinEdit* e : {m_pMinEdit.data(), m_pMaxEdit.data()})
        if (e)
            e->setEnabled(on);
}

void CFullFenBiWnd::Redraw()
{
    if (m_pHost)
        m_pHost->InvalidateVirtualWnd(0, this);
}

// Works on a fresh Columns each time, so the stretching starts from the default widths and does
// not build up over many size changes.
void CFullFenBiWnd::LayoutColumns()
{
    Columns c;
    if (!tick_list::HasVolume(tick_list::ProductKind(m_nCodeId)))
        c.volumeWidth = 0;
    c.groupWidth = c.volumeWidth + 148;
    // A pane narrower than one group keeps the default columns. The test also guarantees that n is
    // at least 1 for the divisions below.
    if (m_nWidth >= c.groupWidth + kGroupGap) {
        const int n = m_nWidth / (c.groupWidth + kGroupGap);
        // The width left over is shared among the groups: with a pitch of 200 and a pane of 1050
        // pixels, n is 5 and extra is 50 / 5 = 10.
        const int extra = (m_nWidth % (c.groupWidth + kGroupGap)) / n;
        // Each column grows in proportion to its width, rounded down. The divisor includes the
        // columns already widened, so the three together gain no more than extra. Widths of 60, 80
        // and 60 with extra 10 become 63, 83 and 62, a gain of 8.
        c.timeWidth += c.timeWidth * extra / (c.volumeWidth + c.priceWidth + c.timeWidth);
        c.priceWidth += c.priceWidth * extra / (c.volumeWidth + c.timeWidth + c.priceWidth);
        c.volumeWidth += c.volumeWidth * extra / (c.priceWidth + c.volumeWidth + c.timeWidth);
        c.timeX = 6;
        c.priceX = c.timeWidth + 6;
        c.volumeX = c.priceX + c.priceWidth;
        c.groupWidth = c.volumeX + c.volumeWidth;
    }
    m_columns = c;
}

// At least one group, even if the pane cuts it off. DrawGrid and DrawHeader both take their count
// from here, so lines and captions agree.
int CFullFenBiWnd::GetGroupCount() const
{
    const int pitch = m_columns.groupWidth + kGroupGap;
    return m_nWidth < pitch ? 1 : m_nWidth / pitch;
}

// GetCellOrigin divides by this number, which is why a very low pane still reports one row.
int CFullFenBiWnd::GetRowsPerGroup() const
{
    return m_nHeight < 80 ? 1 : (m_nHeight - kHeaderBottom) / kRowHeight;
}

// Fills a group from top to bottom before going on to the next one on the right. With 20 rows per
// group, position 45 falls in group 2, row 5. The 3 added to the row keeps the first three row
// heights free for the title and the column captions.
QPoint CFullFenBiWnd::GetCellOrigin(int index) const
{
    const int first = m_ticks.windowStart;
    const int position = tick_list::OldestAtTop() ? index - first : first + m_ticks.count - 1 - index;
    const int rows = GetRowsPerGroup();
    return QPoint(position / rows * (m_columns.groupWidth + kGroupGap), (position % rows + 3) * kRowHeight);
}

// Later steps paint over earlier ones, so the background has to come first.
void CFullFenBiWnd::OnDraw(int layer, paint::Dc* dc)
{
    if (layer != 0 || !dc)
        return;
    DrawBackground(dc);
    DrawGrid(dc);
    DrawHeader(dc);
    DrawRows(dc);
}

void CFullFenBiWnd::DrawBackground(paint::Dc* dc)
{
    dc->FillSolidRect(paint::Rect(0, 0, m_nWidth, m_nHeight), GetColorManager()->GetColor(CLR_PANEL_BACK));
}

void CFullFenBiWnd::DrawGrid(paint::Dc* dc)
{
    if (!m_bProductSet)
        return;
    const int pitch = m_columns.groupWidth + kGroupGap;
    const int groups = GetGroupCount();
    // The frame ends at the last whole group, not at the pane's edge, so a strip on the right may
    // stay empty.
    const int right = groups * pitch;
    const paint::Pen old = dc->SelectPen(paint::Pen{paint::PenStyle::Solid, 1, kGridColour});
    const auto line = [dc](int x0, int y0, int x1, int y1) {
        dc->MoveTo(x0, y0);
        dc->LineTo(x1, y1);
    };
    line(0, 0, 0, m_nHeight);
    line(right, 0, right, m_nHeight);
    line(0, kTitleHeight, right, kTitleHeight);
    line(0, kHeaderBottom, right, kHeaderBottom);
    // Starts at 1 because the left and right edges are already drawn. The separators begin below
    // the title, which runs across the groups.
    for (int k = 1; k < groups; ++k)
        line(k * pitch, kTitleHeight, k * pitch, m_nHeight);
    dc->SelectPen(old);
}

void CFullFenBiWnd::DrawHeader(paint::Dc* dc)
{
    if (!m_bProductSet)
        return;
    dc->SetBkMode(paint::TRANSPARENT);
    const QFont old = dc->SelectFont(m_text.Font(5));
    dc->SetTextColor(GetConfig()->m_colors[23]);
    constexpr uint32_t kLine = paint::DT_VCENTER | paint::DT_SINGLELINE;
    // Six pixels in, as the columns, clear of the grid's left edge.
    const GridTextUnder title{QRect(1, 0, 6 + m_nTitleWidth, kTitleHeight), GetColorManager()->GetColor(CLR_PANEL_BACK)};
    m_text.Draw(dc, m_strTitle, paint::Rect(6, 0, 6 + m_nTitleWidth, kTitleHeight), paint::DT_LEFT | kLine, &title);
    const bool volume = tick_list::HasVolume(tick_list::ProductKind(m_nCodeId));
    const QString time = tick_list::TimeHeader(), price = LoadTextRes(6066), vol = LoadTextRes(6067);
    const Columns& c = m_columns;
    const COLORREF back = GetColorManager()->GetColor(CLR_PANEL_BACK);
    for (int g = 0, groups = GetGroupCount(); g < groups; ++g) {
        const int x0 = g * (c.groupWidth + kGroupGap);
        // Between the two header lines, inside the group's grid lines.
        const GridTextUnder under{QRect(x0 + 1, kTitleHeight + 1, c.groupWidth, kHeaderBottom - kTitleHeight - 1), back};
        m_text.Draw(dc, time, paint::Rect(x0 + c.timeX, kTitleHeight, x0 + c.timeX + c.timeWidth, kHeaderBottom),
                    paint::DT_LEFT | kLine, &under);
        m_text.Draw(dc, price, paint::Rect(x0 + c.priceX, kTitleHeight, x0 + c.priceX + c.priceWidth, kHeaderBottom),
                    paint::DT_CENTER | kLine, &under);
        if (volume)
            m_text.Draw(dc, vol,
                        paint::Rect(x0 + c.volumeX, kTitleHeight, x0 + c.volumeX + c.volumeWidth, kHeaderBottom),
                        paint::DT_CENTER | kLine, &under);
    }
    dc->SelectFont(old);
}

void CFullFenBiWnd::DrawRows(paint::Dc* dc)
{
    if (!m_bProductSet || m_ticks.count == -1)
        return;
    const CConfig* config = GetConfig();
    const CColorManager* colours = GetColorManager();
    // Read from the loaded buffer's key, while DrawHeader asks ProductKind for the current
    // product.
    const int kind = m_ticks.marketKey[2];
    const bool volume = tick_list::HasVolume(kind);
    const int colourDigits = DictionaryPriceDigits(m_nCodeId);
    const QFont& timeFont = m_text.Font(2);
    const QFont& valueFont = m_text.Font(3);
    const QFont old = dc->GetFont();
    dc->SetBkMode(paint::TRANSPARENT);
    constexpr uint32_t kLine = paint::DT_VCENTER | paint::DT_SINGLELINE;
    const DetailItem* ticks = m_ticks.items.get();
    const int first = m_ticks.windowStart;
    const int end = first + m_ticks.count;
    const Columns& c = m_columns;
    const COLORREF back = colours->GetColor(CLR_PANEL_BACK);
    // The pane's background lies under every cell, below the header's line.
    const auto underOf = [&](QPoint o) {
        // Where a row's top coincides with the header line, the rectangle starts one pixel lower
        // and is one pixel shorter, so its bottom still meets the end of the row.
        const int top = std::max(o.y(), kHeaderBottom + 1);
        return GridTextUnder{QRect(o.x() + 1, top, c.groupWidth, o.y() + kRowHeight - top), back};
    };
    // Oldest first, one font at a time: times, then prices, arrows and volumes.
    dc->SelectFont(timeFont);
    dc->SetTextColor(config->m_colors[5]);
    TimeInfo fields;
    for (int i = first; i < end; ++i) {
        const QPoint o = GetCellOrigin(i);
        const GridTextUnder under = underOf(o);
        m_text.Draw(dc, tick_list::TimeText(ticks[i].time, fields),
                    paint::Rect(o.x() + c.timeX, o.y(), o.x() + c.timeX + c.timeWidth, o.y() + kRowHeight),
                    paint::DT_LEFT | kLine, &under);
    }
    dc->SelectFont(valueFont);
    // A second pass over the same ticks lets each font be selected once instead of twice per row.
    // No row is filled here, since the cells lie directly on the pane's background.
    for (int i = first; i < end; ++i) {
        const QPoint o = GetCellOrigin(i);
        const int x0 = o.x(), y0 = o.y();
        const GridTextUnder under = underOf(o);
        const DetailItem& tick = ticks[i];
        // The first shown tick may look back to index i - 1 only if m_bOlderTick says that a
        // loaded tick lies there.
        const auto [direction, colour] =
            tick_list::PriceLookOf(ticks, i, i > first || m_bOlderTick, m_nPriceDigits, colourDigits);
        // The last 15 pixels of the price column are kept for the arrow, which starts 2 pixels to
        // the right of the price.
        const int priceRight = x0 + c.priceX + c.priceWidth - 15;
        // Unclipped: a price wider than its cell shows whole, into the time cell's free end.
        dc->SetTextColor(colour);
        m_text.Draw(dc, FormatPrice(tick.price, m_nPriceDigits, false),
                    paint::Rect(x0 + c.priceX, y0, priceRight, y0 + kRowHeight), paint::DT_RIGHT | paint::DT_NOCLIP | kLine, &under);
        if (direction != 0)
            m_arrows.Draw(dc, direction > 0, priceRight + 2, y0 + 3);
        if (volume) {
            dc->SetTextColor(config->m_colors[6]);
            m_text.Draw(dc, tick_list::VolumeText(tick, kind),
                        paint::Rect(x0 + c.volumeX, y0, x0 + c.volumeX + c.volumeWidth, y0 + kRowHeight),
                        paint::DT_RIGHT | kLine, &under);
        }
    }
    dc->SelectFont(old);
}
