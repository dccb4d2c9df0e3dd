/*
 * Divides a rectangle between two child nodes and a bar, and passes requests for the whole subtree
 * down to those children. The constructor adopts the children and lays them out at once; later
 * changes to the ratio or to a child's sizes take full effect only with another Layout() call.
 * HitTest() depends on the bar rectangle that Layout() left behind. Size() and Serialize() visit
 * the same children, so a caller can size the buffer with one and fill it with the other.
 */
#include "ui/virtual/separate_bar.h"

#include <algorithm>
#include <cstring>

namespace {

void PutI32(uint8_t* p, int32_t v)
{
    // The unsigned copy makes a negative coordinate shift as its two's complement bits: -2 becomes
    // FE FF FF FF whatever the host's byte order.
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(u >> (8 * i));
}

void PutF64(uint8_t* p, double v)
{
    // memcpy takes the bit pattern without breaking the aliasing rules; a ratio of 0.5 ends in the
    // bytes E0 3F.
    uint64_t u = 0;
    std::memcpy(&u, &v, sizeof u);
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<uint8_t>(u >> (8 * i));
}

}  // namespace

CSeparateBar::CSeparateBar(double ratio, const paint::Rect& area, int direction, ITreeNode* first, ITreeNode* second,
                           CSeparateBar* parent, int barWidth)
    : ITreeNode(parent), m_nDirection(direction), m_dRatio(ratio), m_nBarWidth(barWidth), m_pFirst(first),
      m_pSecond(second)
{
    // Layout() reads m_rect, so the area must be stored before the call below.
    m_rect = area;
    if (m_pFirst)
        m_pFirst->m_pParent = this;
    if (m_pSecond)
        m_pSecond->m_pParent = this;
    Layout();
}

CSeparateBar::~CSeparateBar()
{
    // Deleting a child bar deletes its own children in turn. Code that takes a child out to keep
    // it must null the pointer first.
    delete m_pFirst;
    delete m_pSecond;
}

void CSeparateBar::Layout()
{
    // With a child missing, the bar and the remaining child keep their previous rectangles.
    if (!m_pFirst || !m_pSecond)
        return;
    const paint::Rect area = m_rect;
    paint::Rect first = area, second = area;
    m_rcBar = area;
    ITreeNode& a = *m_pFirst;
    const ITreeNode& b = *m_pSecond;
    switch (m_nDirection) {
    case FirstLeft: {
        const double c = area.Width() * m_dRatio;
        // Area 0..1000, ratio 0.3 and a bar of 4 give the first child 0..300, the bar 300..304 and
        // the second child 304..1000.
        first.right = first.left + static_cast<int>(c + 0.5);
        // One fixed width overrides the ratio. When both children have one, neither branch applies
        // and the ratio decides.
        if (a.m_nFixedWidth && !b.m_nFixedWidth)
            first.right = first.left + a.m_nFixedWidth;
        else if (!a.m_nFixedWidth && b.m_nFixedWidth)
            first.right = area.right - m_nBarWidth - b.m_nFixedWidth;
        // A collapsed pane has a fixed width of 1; without the m_bCollapsed test a minimum of 100
        // would open it again. A limit of 0 means none.
        if (a.m_nMinWidth && first.Width() < a.m_nMinWidth && !a.m_bCollapsed)
            first.right = first.left + a.m_nMinWidth;
        // Tested after the minimum, so the maximum wins if the two conflict.
        if (a.m_nMaxWidth && first.Width() > a.m_nMaxWidth && !a.m_bCollapsed)
            first.right = first.left + a.m_nMaxWidth;
        m_rcBar.left = first.right;
        m_rcBar.right = first.right + m_nBarWidth;
        second.left = m_rcBar.right;
        break;
    }
    case FirstRight: {
        const double c = area.Width() * m_dRatio;
        first.left = static_cast<int>(first.right - c - 0.5);
        // With area 0..1000, a bar of 4 and only the second child fixed, at 200, the first child
        // starts at 204 and the bar covers 200..204.
        if (a.m_nFixedWidth && !b.m_nFixedWidth)
            first.left = first.right - a.m_nFixedWidth;
        else if (!a.m_nFixedWidth && b.m_nFixedWidth)
            first.left = area.left + m_nBarWidth + b.m_nFixedWidth;
        // The limits move the first child's left edge: its right edge is the area's.
        if (a.m_nMinWidth && first.Width() < a.m_nMinWidth && !a.m_bCollapsed)
            first.left = first.right - a.m_nMinWidth;
        if (a.m_nMaxWidth && first.Width() > a.m_nMaxWidth && !a.m_bCollapsed)
            first.left = first.right - a.m_nMaxWidth;
        m_rcBar.right = first.left;
        m_rcBar.left = first.left - m_nBarWidth;
        second.left = area.left;
        second.right = m_rcBar.left;
        break;
    }
    case FirstTop: {
        const double c = area.Height() * m_dRatio;
        first.bottom = first.top + static_cast<int>(c + 0.5);
        if (a.m_nFixedHeight && !b.m_nFixedHeight)
            first.bottom = first.top + a.m_nFixedHeight;
        else if (!a.m_nFixedHeight && b.m_nFixedHeight)
            first.bottom = area.bottom - m_nBarWidth - b.m_nFixedHeight;
        m_rcBar.top = first.bottom;
        m_rcBar.bottom = first.bottom + m_nBarWidth;
        second.top = m_rcBar.bottom;
        break;
    }
    case FirstBottom: {
        const double c = area.Height() * m_dRatio;
        first.top = area.bottom - static_cast<int>(c - 0.5);
        // In an area 0..400 with a bar of 4, a second child fixed at 50 puts the first child's top
        // at 54 and the bar at 50..54.
        if (a.m_nFixedHeight && !b.m_nFixedHeight)
            first.top = first.bottom - a.m_nFixedHeight;
        else if (!a.m_nFixedHeight && b.m_nFixedHeight)
            first.top = area.top + m_nBarWidth + b.m_nFixedHeight;
        m_rcBar.bottom = first.top;
        m_rcBar.top = first.top - m_nBarWidth;
        second.top = area.top;
        second.bottom = m_rcBar.top;
        break;
    }
    default:
        break;  // an unknown direction leaves both children on the whole area
    }
    // The rectangles go in before the recursive calls, because a nested bar splits whatever its
    // m_rect holds.
    m_pFirst->m_rect = first;
    m_pSecond->m_rect = second;
    m_pFirst->Layout();
    m_pSecond->Layout();
}

int CSeparateBar::Show(int showCommand)
{
    if (m_pFirst)
        m_pFirst->Show(showCommand);
    if (m_pSecond)
        m_pSecond->Show(showCommand);
    return 1;
}

int CSeparateBar::Size()
{
    // Must stay in step with Serialize(): a missing child adds nothing in either.
    return kRecordBytes + (m_pFirst ? m_pFirst->Size() : 0) + (m_pSecond ? m_pSecond->Size() : 0);
}

SeparateBarRecord CSeparateBar::MakeRecord() const
{
    SeparateBarRecord r;
    r.area = m_rect;
    r.direction = m_nDirection;
    r.ratio = m_dRatio;
    return r;
}

int CSeparateBar::Serialize(std::span<uint8_t> out, int* counter)
{
    // Failing here writes nothing and uses up no number.
    if (!counter || out.size() < static_cast<size_t>(kRecordBytes))
        return 0;
    SeparateBarRecord rec = MakeRecord();
    // Taking the number before visiting the children gives the pre-order numbering; each child's
    // index is the counter's value just before its turn. A missing child leaves its index at 0.
    rec.index = (*counter)++;
    size_t pos = kRecordBytes;
    if (m_pFirst) {
        rec.firstIndex = *counter;
        pos += static_cast<size_t>(m_pFirst->Serialize(out.subspan(pos), counter));
    }
    if (m_pSecond) {
        rec.secondIndex = *counter;
        // subspan() requires an offset within the span, so pos is capped and a full buffer gives
        // the child an empty span.
        pos += static_cast<size_t>(m_pSecond->Serialize(out.subspan(std::min(pos, out.size())), counter));
    }
    // The record is written last because the second child's index is known only after the first
    // subtree has been numbered.
    uint8_t* p = out.data();
    p[0] = 0;
    PutI32(p + 1, rec.index);
    PutI32(p + 5, rec.area.left);
    PutI32(p + 9, rec.area.top);
    PutI32(p + 13, rec.area.right);
    PutI32(p + 17, rec.area.bottom);
    PutI32(p + 21, rec.direction);
    PutF64(p + 25, rec.ratio);
    PutI32(p + 33, rec.firstIndex);
    PutI32(p + 37, rec.secondIndex);
    return static_cast<int>(pos);
}

int CSeparateBar::Activate()
{
    // The second child is asked only if the first returns 0.
    if (m_pFirst && m_pFirst->Activate())
        return 1;
    return m_pSecond ? m_pSecond->Activate() : 0;
}

ITreeNode* CSeparateBar::HitTest(int x, int y)
{
    if (m_rcBar.Contains(x, y))
        return this;
    if (ITreeNode* hit = m_pFirst ? m_pFirst->HitTest(x, y) : nullptr)
        return hit;
    return m_pSecond ? m_pSecond->HitTest(x, y) : nullptr;
}

ITreeNode* CSeparateBar::Find(ITreeNode* node)
{
    if (!node)
        return nullptr;
    // Yields the bar that directly holds the node, not the node itself; only the bar on which the
    // search starts can be returned for itself.
    if (node == this || node == m_pFirst || node == m_pSecond)
        return this;
    if (ITreeNode* found = m_pFirst ? m_pFirst->Find(node) : nullptr)
        return found;
    return m_pSecond ? m_pSecond->Find(node) : nullptr;
}

void CSeparateBar::SetRatio(double ratio, bool recompute)
{
    // The lower bound keeps the ratio above zero; there is no upper bound.
    m_dRatio = std::max(ratio, 0.01);
    if (!recompute || !m_pFirst || !m_pSecond)
        return;
    const double w = m_rect.Width();
    const int k = static_cast<int>(w * m_dRatio - 0.5);
    ITreeNode& a = *m_pFirst;
    ITreeNode& b = *m_pSecond;
    a.m_rect.left = a.m_rect.right - k;
    // Layout() prefers a fixed width to the ratio, so the old value would undo the change. With
    // width 1000 and ratio 0.3, k is 299. A collapsed pane keeps its width of 1.
    if (a.m_nFixedWidth && !b.m_nFixedWidth && !a.m_bCollapsed)
        a.m_nFixedWidth = k;
    if (!a.m_nFixedWidth && b.m_nFixedWidth && !b.m_bCollapsed)
        b.m_nFixedWidth = static_cast<int>(a.m_rect.right - (w * m_dRatio - 0.5 - m_nBarWidth - b.m_rect.left));
}
