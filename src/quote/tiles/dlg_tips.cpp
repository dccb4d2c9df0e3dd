/*
 * Shows one line of text and hides it again by a timer. Show stores the text and starts the delay,
 * OnTimer ends it, and paintEvent draws whatever text was stored last.
 */
#include "quote/tiles/dlg_tips.h"

#include "app/gui/shared_draw/public_draw.h"
#include "ui/controls/draw_helpers.h"

#include <QPainter>

CDlgTips::CDlgTips(QWidget* parent) : QWidget(parent), m_timers([this](int id) { OnTimer(id); })
{
    resize(kDefaultWidth, kDefaultHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A hint never takes the pointer from the tile under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void CDlgTips::Show(int show, const QString& text)
{
    m_strText = text;
    // Stopping the running timer gives a new hint its full delay; otherwise the previous hint's
    // timer could hide it early.
    m_timers.Kill(kHideTimer);
    if (!show) {
        hide();
        return;
    }
    update();
    m_timers.Set(kHideTimer, m_nHideMs);
    raise();
    QWidget::show();
}

void CDlgTips::OnTimer(int id)
{
    if (id != kHideTimer)
        return;
    m_timers.Kill(kHideTimer);
    hide();
}

void CDlgTips::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint::Dc target(&painter);
    const paint::Rect client(0, 0, width(), height());
    CMemDCLy dc(&target, client);
    // The widget is marked as opaque, so Qt does not clear it beforehand and this fill has to
    // cover the whole client area.
    dc.FillSolidRect(client, 0xA0D8E7);
    if (const QFont* font = GetPublicDraw()->GetFont(nullptr, 1))
        dc.SelectFont(*font);
    dc.SetBkMode(paint::TRANSPARENT);
    dc.SetTextColor(0x000000);
    // The text gets a band 20 pixels high around the middle: at the default height of 88 it runs
    // from 34 to 54.
    const int middle = client.Height() / 2;
    dc.DrawText(m_strText, paint::Rect(0, middle - 10, client.right, middle + 10),
                paint::DT_CENTER | paint::DT_SINGLELINE | paint::DT_VCENTER);
}
