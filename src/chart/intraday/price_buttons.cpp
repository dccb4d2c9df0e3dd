/*
 * Draws the price buttons and turns mouse presses into clicks for their handler. A press sets a
 * flag and the enter and leave calls keep the hover flag. The release goes through EndPress, which
 * clears the press and lets the hover flag decide whether the handler is told. Each change of
 * these flags invalidates the button, and the next OnDraw picks the frame from them. CPriceButton
 * shrinks its font until the text fits, while CPriceButtonEx can split its text into a label and a
 * price.
 */
#include "chart/intraday/price_buttons.h"

#include "app/config/config.h"
#include "platform/paint/fonts.h"
#include "platform/paint/images.h"
#include "ui/virtual/virtual_screen.h"

#include <QFontMetrics>

#include <algorithm>

namespace {

constexpr int kMinFitPixels = 7;

}  // namespace

// Starts with both flags cleared, so a button created again doesn't come up looking pressed or
// hovered.
void CPriceButtonBase::Create(CVirtualScreen* host, int width, int height)
{
    m_pHost = host;
    m_nWidth = width;
    m_nHeight = height;
    m_bPressed = m_bHover = false;
}

void CPriceButtonBase::OnSize(int width, int height)
{
    m_nWidth = width;
    m_nHeight = height;
}

void CPriceButtonBase::SetBitmap(int resourceId)
{
    m_bitmap = paint::LoadBitmapResource(resourceId, paint::kKeyMagenta);
}

void CPriceButtonBase::Invalidate()
{
    if (m_pHost)
        m_pHost->InvalidateVirtualWnd(0, this);
}

bool CPriceButtonBase::OnSetCursor(int, int)
{
    if (m_pHost)
        m_pHost->SetCursorShape(Qt::PointingHandCursor);
    return true;
}

void CPriceButtonBase::OnLButtonDown(int, int)
{
    m_bPressed = true;
    Invalidate();
}

// The repaint is asked for even when the result is false, because a press released outside the
// button must also lose its pressed look.
bool CPriceButtonBase::EndPress()
{
    m_bPressed = false;
    Invalidate();
    return m_bHover;
}

CPriceButton::CPriceButton() = default;
CPriceButton::~CPriceButton() = default;

void CPriceButton::SetText(const QString& text, int colorIndex)
{
    if (text == m_strText && colorIndex == m_nColorIndex)
        return;
    m_strText = text;
    m_nColorIndex = colorIndex;
    Invalidate();
}

// The owner's shared text object wins. The button's own is built on first use only, so a button
// with an owner that shares one doesn't carry fonts of its own.
tick_list::TickListText& CPriceButton::Text()
{
    if (m_pText)
        return *m_pText;
    if (!m_ownText)
        m_ownText = std::make_unique<tick_list::TickListText>();
    return *m_ownText;
}

const QFont& CPriceButton::FittingFont(const QFont& font)
{
    // The measuring loop below is costly for every paint, so its result is kept for the three
    // inputs it depends on: width, text and base font. The starting width of -1 matches no real
    // button, which forces the first fit.
    if (m_fitWidth == m_nWidth && m_fitText == m_strText && m_fitBase == font)
        return m_fitFont;
    m_fitWidth = m_nWidth;
    m_fitText = m_strText;
    m_fitBase = font;
    m_fitFont = font;
    const int room = m_nWidth - 2;
    // Shrinking counts in pixels. A font set in points reports a pixel size of -1, so its line
    // height serves as the starting size instead.
    int pixels = QFontMetrics(font).height();
    if (font.pixelSize() > 0)
        pixels = font.pixelSize();
    // Takes one pixel off at a time until the text fits or the size is 7. With a 60-pixel button
    // the room is 58: a text 66 wide at 14 pixels and 57 wide at 12 is drawn at 12. At 7 the loop
    // stops even if the text is still too wide.
    while (pixels > kMinFitPixels && QFontMetrics(m_fitFont).horizontalAdvance(m_strText) > room) {
        --pixels;
        m_fitFont.setPixelSize(pixels);
    }
    return m_fitFont;
}

void CPriceButton::OnDraw(int layer, paint::Dc* dc)
{
    if (layer != 0 || !dc)
        return;
    // Frames are cut at the button's own height and width, so the bitmap must be made for that
    // size. At height 20, the hovered and pressed frame 2 starts at row 40.
    if (!m_bitmap.isNull())
        dc->DrawImage(paint::Rect(0, 0, m_nWidth, m_nHeight), m_bitmap,
                      QRect(0, Frame() * m_nHeight, m_nWidth, m_nHeight));
    if (m_strText.isEmpty())
        return;
    const CConfig* config = GetConfig();
    tick_list::TickListText& text = Text();
    // An index outside the configured colours takes the nearest end of the table: with 40 colours,
    // 55 draws with number 39.
    const int color = std::clamp(m_nColorIndex, 0, int(config->m_colors.size()) - 1);
    dc->SetBkMode(paint::TRANSPARENT);
    const QFont old = dc->SelectFont(FittingFont(text.Font(m_nFontIndex)));
    dc->SetTextColor(config->m_colors[size_t(color)]);
    text.Draw(dc, m_strText, paint::Rect(0, 0, m_nWidth, m_nHeight), kCentredLineFormat);
    dc->SelectFont(old);
}

void CPriceButton::OnMouseEnter()
{
    m_bHover = true;
    Invalidate();
}

void CPriceButton::OnMouseLeave()
{
    m_bHover = false;
    Invalidate();
}

void CPriceButton::OnLButtonUp(int, int)
{
    // EndPress stands first in the condition so that the press is cleared and repainted even
    // without a handler.
    if (EndPress() && m_pHandler)
        m_pHandler->OnPriceButtonClicked(m_nId);
}

CPriceButtonEx::CPriceButtonEx()
    : m_smallFont(paint::MakeFont(QStringLiteral("Microsoft Sans Serif"), 18, 700)),
      m_largeFont(paint::MakeFont(QStringLiteral("Microsoft Sans Serif"), 24, 700))
{
}

// With three frames of height 20 the result is 40 disabled, 20 pressed or hovered and 0 otherwise.
// With two frames the hovered look is frame 0 too, the same as the normal one.
int CPriceButtonEx::ImageFrameTop() const
{
    if (!m_bEnabled)
        return (m_nFrameCount - 1) * m_nHeight;
    if (m_bPressed || m_bHover)
        return (m_nFrameCount - 2) * m_nHeight;
    return 0;
}

void CPriceButtonEx::OnDraw(int layer, paint::Dc* dc)
{
    if (layer != 0 || !dc)
        return;
    const paint::Rect all(0, 0, m_nWidth, m_nHeight);
    if (!m_image.isNull()) {
        dc->DrawImage(all, m_image, QRect(0, ImageFrameTop(), m_image.width(), m_nHeight));
    } else if (!m_bitmap.isNull()) {
        // Unlike the image, the bitmap needn't match the button's height: a bitmap 90 high gives
        // frames of 30 rows, each stretched over the whole button.
        const int frameHeight = m_bitmap.height() / 3;
        dc->DrawImage(all, m_bitmap, QRect(0, Frame() * frameHeight, m_bitmap.width(), frameHeight));
    }
    if (m_strText.isEmpty())
        return;
    // A text with "---" in it holds no price to set apart, so it is drawn below as one centred
    // line.
    if (m_bSplit && !m_strText.contains(QStringLiteral("---"))) {
        DrawSplitText(dc);
        return;
    }
    dc->SetBkMode(paint::TRANSPARENT);
    const QFont old = dc->GetFont();
    if (m_textFont)
        dc->SelectFont(*m_textFont);
    dc->SetTextColor(m_bEnabled ? m_crText : kDisabledText);
    dc->DrawText(m_strText, all, kCentredLineFormat);
    if (m_textFont)
        dc->SelectFont(old);
}

void CPriceButtonEx::DrawSplitText(paint::Dc* dc)
{
    // The first character labels the side; a separator follows it.
    const QString label = m_strText.left(1);
    // Skips the label and the separator: "S 1.2345" gives the label "S" and the price "1.2345".
    const QString price = m_strText.mid(2).trimmed();
    const QFont& priceFont = m_bLargePrice ? m_largeFont : m_smallFont;
    const QFont old = dc->GetFont();
    dc->SetBkMode(paint::TRANSPARENT);
    dc->SetTextColor(kSplitText);
    constexpr uint32_t kOneLine = paint::DT_SINGLELINE;
    if (m_nSplitLayout == 0) {
        dc->SelectFont(m_smallFont);
        dc->DrawText(label, paint::Rect(5, 2, 45, m_nHeight - 3), kOneLine | paint::DT_VCENTER);
        dc->SelectFont(priceFont);
        paint::Rect size(0, 0, 0, 0);
        // This call only measures: DT_CALCRECT fills the size and draws nothing. The price is then
        // centred by hand, since the bottom and right flags act only inside the rectangle given.
        // On a button 140 wide and 38 high, a price of 70 by 24 lands at x 60 to 130, y 7 to 31.
        dc->DrawText(price, size, paint::DT_CALCRECT | kOneLine | paint::DT_BOTTOM | paint::DT_RIGHT);
        const int top = (m_nHeight - size.Height()) / 2;
        dc->DrawText(price, paint::Rect(m_nWidth - 10 - size.Width(), top, m_nWidth - 10, top + size.Height()),
                     kOneLine | paint::DT_BOTTOM | paint::DT_RIGHT);
    } else {
        dc->SelectFont(priceFont);
        paint::Rect size(0, 0, 0, 0);
        dc->DrawText(price, size, paint::DT_CALCRECT | kOneLine | paint::DT_BOTTOM);
        int top = (m_nHeight - size.Height()) / 2;
        dc->DrawText(price, paint::Rect(5, top, 5 + size.Width(), top + size.Height()), kOneLine | paint::DT_BOTTOM);
        dc->SelectFont(m_smallFont);
        paint::Rect labelSize(0, 0, 0, 0);
        dc->DrawText(label, labelSize, paint::DT_CALCRECT | kOneLine | paint::DT_VCENTER | paint::DT_RIGHT);
        top = (m_nHeight - labelSize.Height()) / 2;
        dc->DrawText(label,
                     paint::Rect(m_nWidth - 5 - labelSize.Width(), top, m_nWidth - 5, top + labelSize.Height()),
                     kOneLine | paint::DT_VCENTER | paint::DT_RIGHT);
    }
    dc->SelectFont(old);
}

void CPriceButtonEx::OnMouseEnter()
{
    m_bHover = true;
    if (m_pHost)
        m_pHost->UpdateTipText(m_strTip);
    Invalidate();
}

void CPriceButtonEx::OnMouseLeave()
{
    m_bHover = false;
    // The empty text takes back the tip set on entering, which would otherwise stay with the host.
    if (m_pHost)
        m_pHost->UpdateTipText(QString());
    Invalidate();
}

void CPriceButtonEx::OnLButtonUp(int, int)
{
    if (EndPress() && m_pHandler)
        m_pHandler->OnPriceButtonClicked(m_nId);
}

void CPriceButtonEx::OnLButtonDblClk(int, int)
{
    if (EndPress() && m_pHandler)
        m_pHandler->OnPriceButtonDblClk(m_nId);
}
