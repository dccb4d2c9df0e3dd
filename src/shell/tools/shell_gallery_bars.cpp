/*
 * Paints the status bar and the tool bar without showing them on the screen and hands them back as
 * pictures. Each widget is given its state and size, shown with WA_DontShowOnScreen, left to
 * handle its waiting events and then grabbed; the grabs are stacked on grey. The status bar rows
 * work through the global CState, which is cleared once all of them are taken.
 */
#include "shell/tools/shell_gallery_bars.h"

#include "app/color/color_manager.h"
#include "data/market_stores.h"
#include "data/server_clock.h"
#include "shell/status_bar.h"
#include "shell/tool_bar.h"
#include "trade/hub/trade_notice_center.h"

#include <QCoreApplication>
#include <QMenu>
#include <QPainter>

#include <memory>
#include <vector>

namespace {

// The gap follows the last row too: two rows of 30 with a gap of 4 give a height of 68, the second
// row at 34. An empty list gives one grey pixel, because QPainter can't paint on an image without
// size.
QImage StackPictures(const std::vector<QImage>& rows, int gap)
{
    int width = 0, height = 0;
    for (const QImage& row : rows) {
        width = std::max(width, row.width());
        height += row.height() + gap;
    }
    QImage out(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    out.fill(QColor(0x80, 0x80, 0x80));
    QPainter p(&out);
    int y = 0;
    for (const QImage& row : rows) {
        p.drawImage(0, y, row);
        y += row.height() + gap;
    }
    return out;
}

QImage GrabStatusBar(int width, bool connected, const TradeNoticeItem* notice)
{
    CState* state = GetState();
    state->m_nTradeLoginState = connected ? 1 : 0;
    state->m_nQuoteState = connected ? 3 : 4;
    state->m_nHistoryState = connected ? 3 : 4;
    CQVStatusBar bar(nullptr);
    bar.setAttribute(Qt::WA_DontShowOnScreen);
    bar.resize(width, CQVStatusBar::kMinHeight);
    bar.show();
    if (notice)
        bar.SetStatusBarNotice(notice);
    QCoreApplication::processEvents();
    return bar.grab().toImage();
}

}  // namespace

QImage StatusBarPicture()
{
    // A fixed server time, so every picture shows the same clock.
    SetTradeServerTime(1767225600 + 9 * 3600 + 30 * 60);  // 2026-01-01 09:30 UTC
    TradeNoticeItem notice;
    notice.time = 1767225600 + 9 * 3600 + 29 * 60;
    notice.text = QStringLiteral("EURUSD 买入 0.10 手 成交 @ 1.08765");
    notice.textTraditional = QStringLiteral("EURUSD 買入 0.10 手 成交 @ 1.08765");
    notice.textEnglish = QStringLiteral("EURUSD Buy 0.10 lots filled @ 1.08765");
    // The braces run left to right, one bar at a time. Each bar is gone before the next is built,
    // so the local notice outlives all of them.
    const std::vector<QImage> rows = {GrabStatusBar(1500, false, nullptr), GrabStatusBar(1500, true, nullptr),
                                      GrabStatusBar(1500, true, &notice), GrabStatusBar(1501, true, &notice)};
    GetState()->Clear();
    return StackPictures(rows, 4);
}

QImage ToolBarPicture(int width)
{
    CQVToolBar bar(nullptr);
    bar.setAttribute(Qt::WA_DontShowOnScreen);
    bar.Create();
    bar.resize(width, CQVToolBar::kBarHeight);
    bar.show();
    QCoreApplication::processEvents();
    std::vector<QImage> rows = {bar.grab().toImage()};
    if (bar.OverflowActive()) {
        // Declared after the bar, so the menu is destroyed before the bar it was built for.
        std::unique_ptr<QMenu> menu(bar.BuildOverflowMenu(&bar));
        menu->setAttribute(Qt::WA_DontShowOnScreen);
        menu->show();
        QCoreApplication::processEvents();
        const QImage list = menu->grab().toImage();
        menu->hide();
        // The drop-down under the overflow button, as it opens.
        QImage both(std::max(width, bar.OverflowAnchor().left() + list.width()), bar.height() + list.height(),
                    QImage::Format_RGB32);
        both.fill(QColor(0x80, 0x80, 0x80));
        QPainter p(&both);
        p.drawImage(0, 0, rows.front());
        p.drawImage(bar.OverflowAnchor().left(), bar.height(), list);
        rows = {both};
    }
    return StackPictures(rows, 0);
}
