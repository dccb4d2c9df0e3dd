/*
 * Draws a push button without a window of its own and turns the mouse calls it receives into hover
 * and press flags and handler calls. The owner calls Create, then SetBitmap, then SetRegion,
 * because the region is cut to the picture size that SetBitmap records. The mouse methods change
 * the flags and invalidate, and OnDraw later reads them through StateRow to choose the strip row.
 * Keyed strips are shared by the buttons through one cache in this file.
 */
#include "quote/tiles/virtual_skin_button.h"

#include "platform/paint/images.h"
#include "ui/controls/log_font.h"

#include <QCursor>

#include <algorithm>
#include <unordered_map>

namespace {

// The keyed copy of a strip, shared by every button: a list of new tiles
// would otherwise key the same few strips once per button. Keyed by the
// strip's cache key, which a changed or new image never reuses.
const QImage& KeyedStrip(const QImage& strip)
{
    static std::unordered_map<qint64, QImage> keyed;
    auto it = keyed.find(strip.cacheKey());
    if (it == keyed.end()) {
        if (keyed.size() >= 64)
            keyed.clear();  // skins change rarely; a bound is all that is needed
        it = keyed.emplace(strip.cacheKey(), paint::ApplyColorKey(strip, paint::kKeyMagenta)).first;
    }
    // The reference lasts only until a later call clears the map. SetBitmap copies the QImage at
    // once, and that copy keeps the pixels alive.
    return it->second;
}

}  // namespace

CVirtualSkinButton::CVirtualSkinButton()
    : m_font(FontFromLogFont(MakeLogFont(QStringLiteral("宋体"), 14, 400)))
{
}

void CVirtualSkinButton::Create(const paint::Rect& rect, QWidget* host, CVirtualWndBase* parent, int id,
                                ISkinBtnEventHandler* handler)
{
    CVirtualWndBase::Create(host, rect.Width(), rect.Height(), parent);
    m_pHandler = handler;
    m_nId = id;
    m_bPressed = m_bHover = 0;
    m_strText.clear();
    Invalidate(false);
}

void CVirtualSkinButton::SetBitmap(const QImage* bitmap, int leftSlice, int rightSlice)
{
    // Only the pointer is kept, and OnDraw reads the strip through it for the stretched middle, so
    // the strip must outlive its use here. Null and empty images both select the plain filled
    // look.
    m_pSkin = bitmap && !bitmap->isNull() ? bitmap : nullptr;
    m_nImageWidth = m_pSkin ? m_pSkin->width() : 0;
    // Four states are stacked vertically: a strip 88 high gives rows of 22, with row 3 starting at
    // y 66.
    m_nStateHeight = m_pSkin ? m_pSkin->height() / 4 : 0;
    m_nLeftSlice = leftSlice;
    m_nRightSlice = rightSlice;
    if (!m_pSkin) {
        m_keyedSkin = QImage();
        m_keyedFrom = 0;
    } else if (m_keyedFrom != m_pSkin->cacheKey() || m_keyedSkin.isNull()) {
        // The tiles swap strips at every price move: key each strip once.
        m_keyedSkin = KeyedStrip(*m_pSkin);
        m_keyedFrom = m_pSkin->cacheKey();
    }
}

void CVirtualSkinButton::SetRegion(const QRegion& region)
{
    // Without a strip both sizes are 0, so the region becomes empty and every point counts as
    // outside it.
    m_region = QRegion(0, 0, m_nImageWidth, m_nStateHeight).intersected(region);
    m_bHasRegion = 1;
}

void CVirtualSkinButton::Enable(int on)
{
    m_bEnabled = on;
    // The pointer may already rest on the button, so a move is replayed to bring up the hover look
    // without waiting for real mouse movement.
    if (on && m_pHost) {
        const QPoint local = HostToLocal(m_pHost->mapFromGlobal(QCursor::pos()));
        if (InsideButton(local.x(), local.y()))
            OnMouseMove(local.x(), local.y());
    }
    Invalidate(false);
}

int CVirtualSkinButton::StateRow() const
{
    if (!m_bEnabled)
        return 3;
    if (m_bHover && m_bPressed)
        return 2;
    return (m_bHover || m_bPressed) ? 1 : 0;
}

void CVirtualSkinButton::OnDraw(paint::Dc* dc)
{
    const paint::Rect client(0, 0, m_nWidth, m_nHeight);
    const int row = StateRow();
    if (!m_pSkin) {
        static constexpr COLORREF kFill[] = {0x3C3C3C, 0x5A5A5A, 0x282828, 0xF7F3F7};
        dc->FillSolidRect(client, kFill[row]);
        dc->FrameRect(client, m_bEnabled ? 0x9F9F9F : 0xCECBCE);
        if (m_bDrawIcon && !m_icon.isNull()) {
            const QImage icon = paint::ApplyColorKey(m_icon, 0x3C3C3C);
            dc->DrawImage(m_nWidth - 5 - icon.width(), (m_nHeight - icon.height()) / 2, icon);
        }
    } else if (m_nLeftSlice > 0 || m_nRightSlice > 0) {
        const int h = m_nStateHeight, y = row * h;
        const int left = std::clamp(m_nLeftSlice, 0, m_nImageWidth);
        // The left slice wins when the two overlap: in a picture 20 wide, slices of 15 and 10
        // become 15 and 5.
        const int right = std::clamp(m_nRightSlice, 0, m_nImageWidth - left);
        dc->DrawImage(paint::Rect(0, 0, left, h), m_keyedSkin, QRect(0, y, left, h));
        dc->DrawImage(paint::Rect(m_nWidth - right, 0, m_nWidth, h), m_keyedSkin,
                      QRect(m_nImageWidth - right, y, right, h));
        // One column, at x = left, is stretched between the slices. With slices of 4 and a button
        // 60 wide it fills x 4 to 56; it is skipped when the left slice uses up the picture or no
        // gap remains.
        if (left < m_nImageWidth && m_nWidth - right > left)
            dc->DrawImage(paint::Rect(left, 0, m_nWidth - right, h), *m_pSkin, QRect(left, y, 1, h));
    } else {
        dc->DrawImage(paint::Rect(0, 0, m_nImageWidth, m_nStateHeight), m_keyedSkin,
                      QRect(0, row * m_nStateHeight, m_nImageWidth, m_nStateHeight));
    }
    if (m_strText.isEmpty())
        return;
    dc->SetBkMode(paint::TRANSPARENT);
    dc->SetTextColor(m_bEnabled ? m_crText : m_crDisabledText);
    dc->SelectFont(m_pExternalFont ? *m_pExternalFont : m_font);
    paint::Rect r = client;
    if (m_bIndentText)
        r.left += 10;
    dc->DrawText(m_strText, r,
                 paint::DT_SINGLELINE | paint::DT_VCENTER | paint::DT_END_ELLIPSIS |
                     (m_bIndentText ? paint::DT_LEFT : paint::DT_CENTER));
}

void CVirtualSkinButton::OnMouseLeave()
{
    if (!m_bInRegion)
        return;
    m_bInRegion = m_bPressed = m_bHover = 0;
    Invalidate(false);
}

void CVirtualSkinButton::OnMouseMove(int x, int y)
{
    if (!m_bHasRegion)
        return;  // a button without a region shows no hover state
    // Leaving the region also drops a press, so coming back and releasing does not click.
    if (OutsideRegion(x, y)) {
        OnMouseLeave();
        return;
    }
    if (m_bInRegion)
        return;
    m_bInRegion = 1;
    if (!m_bHover) {
        m_bHover = 1;
        Invalidate(false);
    }
    if (!InsideButton(x, y)) {
        m_bHover = 0;
        Invalidate(false);
    }
}

void CVirtualSkinButton::OnLButtonDblClk(int x, int y)
{
    if (OutsideRegion(x, y) || !m_bEnabled)
        return;
    if (InsideButton(x, y) && m_pHandler)
        m_pHandler->OnDblClick(m_nId);
}

void CVirtualSkinButton::OnLButtonDown(int x, int y)
{
    // Without a region no point is outside, so such a button still takes presses and shows row 1,
    // as hover is never set.
    if (OutsideRegion(x, y) || !m_bEnabled)
        return;
    m_bPressed = 1;
    Invalidate(false);
}

void CVirtualSkinButton::OnLButtonUp(int x, int y)
{
    if (OutsideRegion(x, y) || !m_bPressed)
        return;
    m_bPressed = 0;
    // Enabled is tested again because the button may have been disabled since the press; the press
    // then ends without a click. The button is still used after OnClick, so the handler must not
    // destroy it.
    if (InsideButton(x, y) && m_bEnabled && m_pHandler)
        m_pHandler->OnClick(m_nId);
    Invalidate(false);
}
