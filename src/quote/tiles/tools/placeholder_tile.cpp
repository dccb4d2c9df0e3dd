/*
 * Draws a numbered cell in place of a quote tile, so that a host's layout and scrolling can be
 * seen without quotes. Selecting changes only the frame colour and asks for a repaint.
 */
#include "quote/tiles/tools/placeholder_tile.h"

#include "app/color/color_manager.h"
#include "platform/paint/fonts.h"
#include "quote/tiles/trade_virtual_wnd.h"

void CPlaceholderTile::OnDraw(paint::Dc* dc)
{
    ++draws;
    const bool light = GetColorManager()->m_nSkin == 1;
    const paint::Rect client(0, 0, m_rect.Width(), m_rect.Height());
    dc->FillSolidRect(client, light ? 0xFFFFFF : 0x171717);
    dc->FillSolidRect(paint::Rect(1, 1, client.right - 1, 23), light ? 0xF4F4F4 : 0x2E2E2E);
    const auto* host = dynamic_cast<const CTradeVirtualWnd*>(m_pHost);
    // The number follows the scroll position: with first visible product 8, child 3 shows 11.
    // Under another kind of host it is just the child index.
    const int product = (host ? host->m_nFirstVisible : 0) + m_nChild;
    // Built once, at the first draw, and shared by all placeholder tiles.
    static const QFont font = paint::MakeFont(QStringLiteral("Arial"), 32, 700);
    dc->SelectFont(font);
    dc->SetBkMode(paint::TRANSPARENT);
    dc->SetTextColor(light ? 0x000000 : 0xD6D6D6);
    dc->DrawText(QString::number(product), paint::Rect(0, 24, client.right, client.bottom),
                 paint::DT_CENTER | paint::DT_VCENTER | paint::DT_SINGLELINE);
    const COLORREF frame = m_bSelected ? (light ? 0x548CAC : 0x477CA1) : (light ? 0xCCCCCC : 0x494A4A);
    // The frame comes after the fills, which would otherwise paint over its edge.
    dc->FrameRect(client, frame);
    CVirtualWndBase::OnDraw(dc);
}

int CPlaceholderTile::Select()
{
    m_bSelected = true;
    Invalidate(false);
    return 1;
}

int CPlaceholderTile::Deselect()
{
    m_bSelected = false;
    Invalidate(false);
    return 1;
}
