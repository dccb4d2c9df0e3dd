/*
 * Draws the paging bar and turns clicks into page requests for the report window. Layout computes
 * one set of rectangles that painting, hit testing and the child controls share, so it must run
 * again after a change of size or language. Link clicks and the go-to box both end in RequestPage,
 * which stores the new page and then notifies the report. The busy flag, set from outside, drops
 * requests while an answer is awaited.
 */
#include "dialogs/settings/query_page_bar.h"

#include "app/lang/lang_public.h"
#include "libs/controls/trade_edit.h"
#include "platform/paint/dc.h"
#include "platform/paint/images.h"
#include "ui/controls/log_font.h"
#include "ui/controls/skin_button.h"

#include <QMouseEvent>

namespace {

constexpr COLORREF kPageBack = 0xC7D0D4;
constexpr COLORREF kPageText = 0x000000;
// A COLORREF holds its bytes as blue, green, red, so the pressed colour is blue and the hover
// colour a dark green.
constexpr COLORREF kLinkHover = 0x408000, kLinkPressed = 0xFF0000;
constexpr int kGoBitmap = 1681;
constexpr int kTextGo = 14300, kTextPageLabel = 31366;
// In the order of the Link enum: one index picks a link's text, its rectangle and its hover flag.
constexpr int kLinkTexts[] = {31354, 31357, 31360, 31363};
// The language library's type of English: its links and box are wider.
constexpr int kEnglishLanguage = 2;

}  // namespace

CDlgQueryPage::CDlgQueryPage(QWidget* parent) : platform::MessageWindow<QWidget>(parent)
{
    // Without tracking, Qt sends move events only while a button is held, and links would not
    // light up under the pointer.
    setMouseTracking(true);
    // paintEvent fills the whole widget, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_font = FontFromLogFont(MakeLogFont(QStringLiteral("宋体"), 12, 700));
    m_edit = new CTradeEdit2(this);
    m_edit->setObjectName(QStringLiteral("edit%1").arg(kEditId));
    // The range is far wider than the pages that exist. OnGoPage compares the value with the page
    // count.
    m_edit->SetRange(-99999999, 99999999, 0);
    m_edit->setFont(m_font);
    m_btnGo = new CSkinButton;
    // A click comes back to this widget as kMsgPage, which OnWindowMessage passes to OnGoPage.
    m_btnGo->Create(LoadTextRes(kTextGo), QRect(), this, kGoButtonId, kMsgPage);
    m_bmpGo = paint::LoadBitmapResource(kGoBitmap, paint::kKeyMagenta);
    if (!m_bmpGo.isNull())
        m_btnGo->SetBitmap(&m_bmpGo, 8, 8, true);
    m_btnGo->m_pFont = &m_font;
    Layout();
}

CDlgQueryPage::~CDlgQueryPage() = default;

void CDlgQueryPage::SetCurrentPage(int page)
{
    m_nCurPage = page;
    update();
}

void CDlgQueryPage::SetPageCount(int count)
{
    m_nPageCount = count;
    update();
}

void CDlgQueryPage::SetStatusText(const QString& text)
{
    m_strStatus = text;
    update();
}

void CDlgQueryPage::UpdateLangText()
{
    m_btnGo->SetButtonText(LoadTextRes(kTextGo));
    Layout();
}

// Places everything from the right edge leftwards, each rectangle relative to its right neighbour,
// so the order of the assignments matters. For a width of 700 and e = 0 the label spans 670-690,
// the box 620-660, the button 550-610, the links from last to first 494-544, 438-488, 382-432 and
// 336-376, the page text 286-326, and the status gets the rest, 10-276.
void CDlgQueryPage::Layout()
{
    const int W = width();
    const int e = GetLangPublic()->GetLanguage() == kEnglishLanguage ? 20 : 0;
    auto& r = m_rects;
    r[6] = paint::Rect(W - e - 30, 6, W - 10, 26);
    r[5] = paint::Rect(W - 2 * e - 80, 4, W - e - 40, 26);
    r[4] = paint::Rect(r[5].left - e - 70, 6, r[5].left - 10, 24);
    r[3] = paint::Rect(r[4].left - e - 56, 6, r[4].left - 6, 26);
    r[2] = paint::Rect(r[3].left - e - 56, 6, r[3].left - 6, 26);
    r[1] = paint::Rect(r[2].left - e - 56, 6, r[2].left - 6, 26);
    const int firstRight = r[1].left - 6;
    r[0] = paint::Rect(e ? firstRight - 80 : r[1].left - 46, 6, firstRight, 26);
    r[7] = paint::Rect(r[0].left - e - 50, 6, r[0].left - 10, 26);
    r[8] = paint::Rect(10, 6, r[7].left - 10, 26);
    m_edit->setGeometry(r[5].ToQRect());
    m_btnGo->setGeometry(r[4].ToQRect());
    update();
}

void CDlgQueryPage::resizeEvent(QResizeEvent*)
{
    Layout();
}

void CDlgQueryPage::paintEvent(QPaintEvent*)
{
    paint::Dc dc(this);
    dc.FillSolidRect(paint::Rect(0, 0, width(), height()), kPageBack);
    dc.SetBkMode(paint::TRANSPARENT);
    dc.SelectFont(m_font);
    constexpr uint32_t kCentred = paint::DT_CENTER | paint::DT_VCENTER | paint::DT_SINGLELINE;
    for (int i = 0; i < kLinkCount; ++i) {
        dc.SetTextColor(m_hover[i] ? (m_bPressed ? kLinkPressed : kLinkHover) : kPageText);
        dc.DrawText(LoadTextRes(kLinkTexts[i]), m_rects[i], kCentred);
    }
    dc.SetTextColor(kPageText);
    dc.DrawText(QStringLiteral("%1/%2").arg(m_nCurPage).arg(m_nPageCount), m_rects[7], kCentred);
    dc.DrawText(LoadTextRes(kTextPageLabel), m_rects[6], kCentred);
    dc.DrawText(m_strStatus, m_rects[8],
                paint::DT_LEFT | paint::DT_VCENTER | paint::DT_SINGLELINE | paint::DT_END_ELLIPSIS);
}

// Recomputes the hover flags for a position and tells whether it lies on a link. The cursor and
// the repaint are touched only when a flag changed, so moving within one link costs nothing.
bool CDlgQueryPage::UpdateHover(const QPoint& pos)
{
    bool changed = false;
    bool any = false;
    for (int i = 0; i < kLinkCount; ++i) {
        const bool over = m_rects[i].Contains(pos);
        changed |= over != m_hover[i];
        m_hover[i] = over;
        any |= over;
    }
    if (changed) {
        if (any)
            setCursor(Qt::PointingHandCursor);
        else
            unsetCursor();
        update();
    }
    return any;
}

void CDlgQueryPage::mouseMoveEvent(QMouseEvent* event)
{
    UpdateHover(event->position().toPoint());
}

void CDlgQueryPage::leaveEvent(QEvent*)
{
    // The highlight goes with the pointer.
    if (m_hover != decltype(m_hover){}) {
        m_hover = {};
        unsetCursor();
        update();
    }
}

void CDlgQueryPage::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The flags are refreshed from the event's own position, since a press need not follow a move
    // event.
    if (UpdateHover(event->position().toPoint())) {
        m_bPressed = true;
        update();
    }
}

void CDlgQueryPage::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !UpdateHover(event->position().toPoint()))
        return;
    // A link that leads nowhere new is ignored. On page 3 of 3, next (4) and last (3) are refused,
    // while previous gives 2 and first gives 1.
    const int cur = m_nCurPage, count = m_nPageCount;
    int target = 0;
    bool allowed = false;
    if (m_hover[kFirst]) {
        target = 1;
        allowed = cur != 1;
    } else if (m_hover[kPrevious]) {
        target = cur - 1;
        allowed = cur > 1;
    } else if (m_hover[kNext]) {
        target = cur + 1;
        allowed = cur < count;
    } else if (m_hover[kLast]) {
        target = count;
        allowed = count != cur;
    }
    m_bPressed = false;
    update();
    // A click while busy is dropped, not kept for later.
    if (allowed && !m_bBusy)
        RequestPage(target);
}

void CDlgQueryPage::RequestPage(int page)
{
    // The page is set before the message goes out, because the report reads CurrentPage() while it
    // handles the message.
    m_nCurPage = page;
    update();
    // m_report becomes null when its window is destroyed, and requests then go to the parent.
    QObject* report = m_report ? m_report.data() : parent();
    if (report)
        platform::SendWindowMessage(report, kMsgPage, 1, 0);
}

void CDlgQueryPage::OnGoPage()
{
    const double typed = m_edit->Value();
    // With 5 pages, 1 and 5 are accepted, while 0 and 6 are ignored without a message and the
    // shown page stays.
    if (typed <= 0 || typed > m_nPageCount || m_bBusy)
        return;
    RequestPage(static_cast<int>(typed));
}

platform::LRESULT CDlgQueryPage::OnWindowMessage(const platform::WindowMessage& m)
{
    // This is the bar's own go button. The request to the report carries the same message number
    // but is sent to another object.
    if (m.message == kMsgPage)
        OnGoPage();
    return 0;
}
