/*
 * Keeps a list of page names and draws them as a row of equal tabs, scrolled by moving
 * m_nFirstVisible. AddPage feeds the names, the index map and the attributes per key; Relayout
 * then resets selection and scroll position and decides whether the arrows show. Drawing and hit
 * testing both start at TabsLeft and step by kTabWidth, so they must change together. The arrow
 * buttons are created with this window's own message numbers, and OnWindowMessage answers those by
 * jumping to the first or the last tabs.
 */
#include "ui/controls/page_wnd.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/log/log_writer.h"
#include "platform/paint/images.h"
#include "ui/controls/log_font.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

COLORREF Skin(int id) { return GetColorManager()->GetColor(id); }

}  // namespace

CPageWnd::CPageWnd(QWidget* parent) : platform::MessageWindow<QWidget>(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_fontNormal = FontFromLogFont(MakeLogFont(QStringLiteral("宋体"), 12, 400, 134));
    m_fontBold = FontFromLogFont(MakeLogFont(QStringLiteral("宋体"), 12, 700, 134));
    // The height of 10 is provisional: resizeEvent puts the arrows at both ends in the strip's
    // full height once there is a tab.
    m_btnLeft.Create(QString(), QRect(0, 0, kArrowWidth, 10), this, 10001, kLeftArrowMessage);
    m_btnRight.Create(QString(), QRect(0, 0, kArrowWidth, 10), this, 10002, kRightArrowMessage);
    m_btnLeft.hide();
    m_btnRight.hide();
    LoadScrollImages();
}

bool CPageWnd::Create(const QString& name, const QRect& rect, QWidget* parent)
{
    if (!parent)
        return false;
    setParent(parent);
    setWindowTitle(name);
    setGeometry(rect);
    show();
    return true;
}

void CPageWnd::LoadScrollImages()
{
    // The skin is read at the time of the call, so a skin change needs another call to swap the
    // pictures.
    const bool light = GetConfig()->m_nSkin == 1;
    m_imgLeft = paint::LoadBitmapResource(light ? 675 : 676);
    m_imgRight = paint::LoadBitmapResource(light ? 674 : 677);
    m_btnLeft.SetBitmap(&m_imgLeft);
    m_btnRight.SetBitmap(&m_imgRight);
}

void CPageWnd::GrowPerTab()
{
    // The arrays hold at least 20 entries and only grow, so values kept for earlier tabs survive.
    // With 23 names and 20 entries, three zeros are appended.
    const size_t n = static_cast<size_t>(std::max(m_names.size(), static_cast<qsizetype>(20)));
    if (m_widths.size() < n)
        m_widths.resize(n, 0);
    if (m_tabMemory.row.size() < n) {
        m_tabMemory.row.resize(n, 0);
        m_tabMemory.code.resize(n, 0);
        m_tabMemory.visited.resize(n, 0);
    }
}

void CPageWnd::AddPage(int index, const QString& name, int key)
{
    WriteLogText(1, name);
    m_names.append(name);
    // Attributes are made once per key: adding a page again under a known key keeps its style and
    // flag, and RemoveAllPages leaves them alone as well.
    if (!m_attrs.count(key))
        m_attrs[key] = PageAttr{key, key == 255 ? 26 : 0, 1};
    // An index of -1 takes the next place: with three names added so far, the new page goes in at
    // 3.
    const int at = index == -1 ? static_cast<int>(m_addedNames.size()) : index;
    m_pages.emplace(at, PageTabInfo{name, 0, key});
    m_addedNames.append(name);
    Relayout();
}

void CPageWnd::RemoveAllPages()
{
    m_names.clear();
    m_pages.clear();
    m_addedNames.clear();
}

bool CPageWnd::HasPage(const QString& name) const { return m_names.contains(name); }

// If no page has the current index, the answer is a default entry with an empty name and key -1.
PageTabInfo CPageWnd::GetCurPageInfo() const
{
    auto it = m_pages.find(m_nCurPage);
    return it == m_pages.end() ? PageTabInfo{} : it->second;
}

void CPageWnd::Relayout()
{
    m_nCurPage = 0;
    m_nFirstVisible = 0;
    m_nCount = static_cast<int>(m_names.size());
    GrowPerTab();
    const QFontMetrics fm(m_fontNormal);
    int sum = 0;
    for (size_t i = 0; i < m_widths.size(); ++i) {
        // The widths serve only the scroll test below. Text advances of 40 and 50 give 70 + 80 =
        // 150, so a strip narrower than 155 scrolls. Entries beyond the names are set to 0, or
        // leftovers from a longer list would count in the sum.
        m_widths[i] = static_cast<int>(i) < m_nCount ? fm.horizontalAdvance(m_names[static_cast<int>(i)]) + 30 : 0;
        sum += m_widths[i];
    }
    if (m_nCount > 0) {
        if (width() - 5 < sum) {
            m_bScroll = true;
            m_btnLeft.show();
            m_btnRight.show();
            SetArrows(false, true);
        } else {
            m_bScroll = false;
            m_btnLeft.hide();
            m_btnRight.hide();
        }
    }
    update();
}

void CPageWnd::SetArrows(bool leftEnabled, bool rightEnabled)
{
    m_btnLeft.EnableButton(leftEnabled);
    m_btnRight.EnableButton(rightEnabled);
}

void CPageWnd::resizeEvent(QResizeEvent*)
{
    if (m_nCount <= 0)
        return;
    m_btnLeft.setGeometry(0, 0, kArrowWidth, height());
    m_btnRight.setGeometry(width() - kArrowWidth, 0, kArrowWidth, height());
    // On a resize the fixed tab width decides: ten tabs need 590 pixels, so a strip of 589
    // scrolls.
    if (m_nCount * kTabWidth > width()) {
        m_btnLeft.show();
        m_btnRight.show();
        m_bScroll = true;
        if (m_nFirstVisible == 0)
            SetArrows(false, true);
    } else {
        // Without arrows there is no way to scroll back, so the row must start at the first tab
        // again.
        m_nFirstVisible = 0;
        m_btnLeft.hide();
        m_btnRight.hide();
        m_bScroll = false;
    }
}

void CPageWnd::SetCurPage(int index)
{
    // A selection made here posts no PageSelected, unlike a click or SelectPageByName.
    m_nCurPage = index;
    repaint();
}

bool CPageWnd::KeysMatch(int a, int b) const
{
    // Only bits 0 to 7 and 16 to 23 count. 0x00120034 and 0x00125634 match, since both give 0x34
    // and 0x12.
    return (a & 0xFF) == (b & 0xFF) && ((a >> 16) & 0xFF) == ((b >> 16) & 0xFF);
}

void CPageWnd::SelectOrAddPage(const QString& name, int key)
{
    for (const auto& [index, info] : m_pages) {
        if (!KeysMatch(info.key, key))
            continue;
        if (index != m_nCurPage) {
            m_nCurPage = index;
            repaint();
            if (m_bScroll) {
                m_btnLeft.update();
                m_btnRight.update();
            }
        }
        return;
    }
    // The top byte is dropped before the key is stored. KeysMatch does not look at it, so a later
    // call with the same full key still finds this page.
    AddPage(-1, name, key & 0x00FFFFFF);
}

void CPageWnd::SelectPageByName(const QString& name)
{
    for (const auto& [index, info] : m_pages) {
        // A page that is already current is passed over, so selecting it again neither repaints
        // nor posts.
        if (info.name != name || index == m_nCurPage)
            continue;
        m_nCurPage = index;
        repaint();
        platform::PostWindowMessage(parentWidget(), platform::msg::PageSelected, static_cast<platform::WPARAM>(index));
        return;
    }
}

void CPageWnd::SetPageAttr(int key, const PageAttr& attr)
{
    auto it = m_attrs.find(key);
    if (it == m_attrs.end()) {
        m_attrs[key] = PageAttr{key, key == 255 ? 26 : 0, 1};
        return;
    }
    it->second.style = attr.style;
    it->second.flag = attr.flag;
}

PageAttr CPageWnd::GetPageAttr(int key) const
{
    auto it = m_attrs.find(key);
    if (it != m_attrs.end())
        return it->second;
    // An unknown key is answered with style and flag 0, and no entry is made for it.
    PageAttr none;
    none.key = key;
    return none;
}

// One pixel for the border, plus the left arrow when it shows: 1 or 16.
int CPageWnd::TabsLeft() const { return 1 + (m_bScroll ? kArrowWidth : 0); }

void CPageWnd::Draw(paint::Dc& dc)
{
    paint::Rect r(0, 0, width(), height());
    dc.FillSolidRect(r, Skin(CLR_DIALOG_FRAME));
    const COLORREF border = Skin(CLR_BORDER);
    dc.SelectPen(paint::Pen{paint::PenStyle::Solid, 1, border});
    dc.MoveTo(r.left, r.top);
    dc.LineTo(r.right, r.top);
    dc.MoveTo(r.left, r.bottom - 1);
    dc.LineTo(r.right, r.bottom - 1);
    r.Deflate(1, 1);
    int x = TabsLeft();
    dc.SetBkMode(paint::TRANSPARENT);
    // The count follows the names only at the next re-layout: after a
    // removal there may be fewer names than counted tabs.
    const int drawn = std::min(m_nCount, static_cast<int>(m_names.size()));
    for (int i = std::max(0, m_nFirstVisible); i < drawn; ++i, x += kTabWidth) {
        const paint::Rect tab(x, r.top, x + kTabWidth, r.bottom);
        const bool current = i == m_nCurPage;
        if (current)
            dc.FillSolidRect(tab, Skin(CLR_DIALOG_PANEL));
        dc.MoveTo(tab.right, tab.top);
        dc.LineTo(tab.right, tab.bottom);
        dc.SelectFont(current ? m_fontBold : m_fontNormal);
        dc.SetTextColor(Skin(current ? CLR_PAGE_TAB_TEXT_ACTIVE : CLR_PAGE_TAB_TEXT));
        dc.DrawText(m_names[i], tab, paint::DT_CENTER | paint::DT_VCENTER | paint::DT_SINGLELINE);
    }
}

void CPageWnd::paintEvent(QPaintEvent*)
{
    QImage surface(size(), QImage::Format_RGB32);
    {
        // The inner block ends the drawing on the image before the image is copied to the widget
        // in one step.
        paint::Dc dc(&surface);
        dc.FillSolidRect(paint::Rect(0, 0, width(), height()), m_crBack ? *m_crBack : Skin(CLR_PAGE_TAB_BACK));
        Draw(dc);
    }
    QPainter(this).drawImage(0, 0, surface);
}

void CPageWnd::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        const QPoint pt = e->position().toPoint();
        int x = TabsLeft();
        for (int i = std::max(0, m_nFirstVisible); i < m_nCount; ++i, x += kTabWidth) {
            // The right edge belongs to the next tab: unscrolled, the first tab takes x from 1 to
            // 59 and the second starts at 60.
            if (pt.x() >= x && pt.x() < x + kTabWidth && pt.y() >= 0 && pt.y() < height()) {
                m_nCurPage = i;
                platform::PostWindowMessage(parentWidget(), platform::msg::PageSelected,
                                            static_cast<platform::WPARAM>(i));
                break;
            }
        }
        update();
    }
    QWidget::mousePressEvent(e);
}

platform::LRESULT CPageWnd::OnWindowMessage(const platform::WindowMessage& m)
{
    if (m.message == kLeftArrowMessage) {
        m_nFirstVisible = 0;
        update();
        SetArrows(false, true);
    } else if (m.message == kRightArrowMessage) {
        const int fit = (width() - 5) / kTabWidth;
        // Starts the row so that the last tabs fill the strip. With 20 tabs and a width of 320,
        // fit is 315 / 59 = 5 and the first visible tab is 15. The clamp gives 0 when more tabs
        // fit than exist, and keeps the last tab in view when not even one fits.
        m_nFirstVisible = std::clamp(m_nCount - fit, 0, std::max(0, m_nCount - 1));
        update();
        if ((m_nCount - m_nFirstVisible) * kTabWidth < width() - 5)
            SetArrows(true, false);
        else if (!m_btnLeft.isEnabled())
            m_btnLeft.EnableButton(true);
    }
    return 0;
}
