// CFullFenBiWnd: pages anchored at tick keys, paging and the volume filter.
#include "chart/intraday/full_fen_bi_wnd.h"

#include "data/market_stores.h"
#include "platform/locale_numbers.h"

#include <QCheckBox>

#include "ui/controls/skin_edit_menu.h"

// A count of -1 marks that no page is held, and NewerPage and OlderPage do nothing while it
// stands. LoadPage turns an empty page into -1 too, so a page it accepts has at least one tick.
bool CFullFenBiWnd::FailLoad()
{
    m_ticks.count = -1;
    return false;
}

// Fetches the page plus helper ticks at its edges, then strips those by moving windowStart and
// count. With 40 ticks to a page and an exclusive backward anchor it asks for 42: the page, the
// anchor at the newer end and the reference tick at the older end.
bool CFullFenBiWnd::LoadPage(int pass, bool newRequest)
{
    if (!m_bActive)
        return FailLoad();
    int want = GetTicksPerPage() + (m_bAnchorExclusive ? 1 : 0);
    RequestIds ids;
    if (newRequest) {
        ids.previousId = m_nRequestId;
        ids.newId = QuoteRequestCounter::Next();
        m_nRequestId = ids.newId;
    }
    int32_t start = m_nAnchorId;
    int count = 0;
    if (!m_bAnchorForward) {
        ++want;  // room for the reference tick
        count = -want;
    } else if (m_bAnchorExclusive || m_nReferenceKey == -1) {
        count = want;
    } else {
        ++want;
        start = m_nReferenceKey;
        count = want;
    }
    MarketInfo quote;
    if (!GetData()->DetailData().GetOneDetail(m_nCodeId, start, count, m_ticks, &ids, newRequest ? 1 : 0,
                                              m_fMinVolume, m_fMaxVolume) ||
        !GetData()->MarketData().GetOneMarket(m_nCodeId, quote) || m_ticks.count <= 0)
        return FailLoad();

    int& first = m_ticks.windowStart;
    int& held = m_ticks.count;
    // Each branch leaves held and want counting the same kinds of ticks, so that they can be
    // compared below. Backward, a full fetch proves that an older tick exists; a short one has
    // reached the first tick and has no reference to strip.
    if (m_bAnchorForward && m_bAnchorExclusive) {
        m_nReferenceKey = KeyAt(first);  // the anchor, dropped below
        m_bOlderTick = true;
    } else if (m_bAnchorForward && m_nReferenceKey == -1) {
        m_bOlderTick = false;
    } else if (m_bAnchorForward || held == want) {
        m_nReferenceKey = KeyAt(first);
        ++first;
        --held;
        m_bOlderTick = true;
        --want;
    } else {
        m_nReferenceKey = -1;
        m_bOlderTick = false;
        --want;
    }
    if (held == 0)
        return FailLoad();

    if (pass == 0) {
        // A short live page is simply all there is. If only 10 of 40 older ticks exist, the load
        // runs again forward from the oldest of them, without a new request, to fill the page.
        if (held < want && m_nAnchorId != -1) {
            // The page hit the first or the last tick: fill it from there.
            m_nSavedAnchorId = m_nAnchorId;
            m_bSavedAnchorExclusive = m_bAnchorExclusive;
            if (m_bAnchorForward) {
                m_nAnchorId = KeyAt(first + held - 1);
                m_nReferenceKey = -1;
            } else {
                m_nAnchorId = KeyAt(first);
            }
            m_bAnchorExclusive = false;
            m_bAnchorForward = !m_bAnchorForward;
            return LoadPage(1, false);
        }
        // The anchor was on the page before: forward it stands first, so the start moves past it;
        // backward it stands last, so a smaller count is enough.
        if (m_bAnchorExclusive) {
            if (m_bAnchorForward)
                ++first;
            --held;
            if (held == 0)
                return FailLoad();
        }
    } else {
        // The refill borrowed the anchor fields. They get the paging position back, which
        // SetAnchor and OlderPage compare with to skip a repeated load.
        m_nAnchorId = m_nSavedAnchorId;
        m_bAnchorExclusive = m_bSavedAnchorExclusive;
        m_bAnchorForward = !m_bAnchorForward;
    }
    // A page ending on the newest tick turns live, whichever way it was reached.
    if (uint32_t(KeyAt(first + held - 1)) == m_ticks.newestIndex) {
        m_nAnchorId = -1;
        m_bAnchorExclusive = false;
        m_bAnchorForward = false;
    }
    return true;
}

bool CFullFenBiWnd::SetAnchor(int32_t key, bool forward)
{
    if (m_nAnchorId == key && m_bAnchorExclusive && m_bAnchorForward == forward)
        return false;
    m_nAnchorId = key;
    m_bAnchorExclusive = true;
    m_bAnchorForward = forward;
    return LoadPage(0, true);
}

void CFullFenBiWnd::NewerPage()
{
    if (!m_bProductSet || m_ticks.count == -1 || m_nAnchorId == -1)
        return;
    m_nReferenceKey = KeyAt(m_ticks.windowStart + m_ticks.count - 1);
    SetAnchor(m_nReferenceKey, true);
    Redraw();
}

void CFullFenBiWnd::OlderPage()
{
    if (!m_bProductSet || m_ticks.count == -1)
        return;
    m_nReferenceKey = -1;
    const int32_t oldest = KeyAt(m_ticks.windowStart);
    if (!(m_nAnchorId == oldest && m_bAnchorExclusive && !m_bAnchorForward)) {
        m_nAnchorId = oldest;
        m_bAnchorExclusive = true;
        m_bAnchorForward = false;
        LoadPage(0, true);
    }
    Redraw();
}

// An empty text passes, as does K or M at any place; lower case, signs, points and spaces do not.
bool CFullFenBiWnd::IsVolumeText(const QString& text)
{
    for (const QChar c : text)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('K') || c == QLatin1Char('M')))
            return false;
    return true;
}

void CFullFenBiWnd::ApplyFilter()
{
    const bool checked = m_pFilterCheck && m_pFilterCheck->isChecked();
    if (checked) {
        QString low = m_pMinEdit ? m_pMinEdit->text() : QString();
        QString high = m_pMaxEdit ? m_pMaxEdit->text() : QString();
        // Refused texts leave the bounds and the page as they are, silently.
        if (!IsVolumeText(low) || !IsVolumeText(high))
            return;
        for (QString* t : {&low, &high})
            t->replace(QLatin1Char('K'), QStringLiteral("000")).replace(QLatin1Char('M'), QStringLiteral("000000"));
        const int lo = platform::LeadingInt(low);
        const int hi = platform::LeadingInt(high);
        // 5K is 5000 by now, so 1M with 5K is refused as 1000000 > 5000. A zero bound skips the
        // comparison, yet an upper bound typed as 0 is refused; an empty one is not.
        if ((lo != 0 && hi != 0 && lo > hi) || (!high.isEmpty() && hi == 0))
            return;
        m_fMinVolume = float(lo);
        m_fMaxVolume = float(hi);
    } else {
        m_fMinVolume = m_fMaxVolume = 0.0f;
    }
    m_nReferenceKey = -1;
    m_nAnchorId = -1;
    m_bAnchorExclusive = false;
    m_bAnchorForward = false;
    LoadPage(0, true);
    Redraw();
}
