/*
 * Opens a complete chart view in a plain frame widget, drives it with commands and reports what it
 * shows as text, pictures or a live window. ShootChartView registers the intraday panes and the
 * view's resources first, then creates the view, sets the product and waits for data after that
 * and after each command. State and menu lines are read from the settled view before any picture
 * of it is saved. The view is deleted before its resources are released.
 */
#include "chart/kline/tools/chart_view_shot.h"

#include "chart/kline/chart_view.h"
#include "chart/kline/tools/gallery_looks.h"
#include "data/headless_store_session.h"
#include "data/market_stores.h"
#include "ui/controls/popup_menu.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QWidget>

#include <memory>
#include <tuple>

namespace {

// A platform without a screen (the probe's default): no window to close.
bool IsOffscreen()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

// Walks the menu depth first, adding two blanks of indent per level. A popup titled "Period" at
// the top gives "> Period", and a checked command 12 "Day" inside it gives "  12 Day [x]". A popup
// without a sub-menu leaves only its title line.
void AppendMenuLines(const CPopupMenu& menu, const QString& indent, QStringList& lines)
{
    for (int i = 0; i < menu.ItemCount(); ++i) {
        const CPopupMenu::Item* item = menu.ItemAt(i);
        switch (item->kind) {
        case CPopupMenu::Item::Separator: lines << indent + QStringLiteral("-"); break;
        case CPopupMenu::Item::Popup:
            lines << indent + QStringLiteral("> ") + item->text;
            if (item->sub)
                AppendMenuLines(*item->sub, indent + QStringLiteral("  "), lines);
            break;
        case CPopupMenu::Item::Command:
            // The two texts are filled in by a single arg call, so a percent sign followed by a
            // digit in an item's text is not taken for a place marker.
            lines << indent + QStringLiteral("%1 %2%3").arg(item->id).arg(item->text,
                                                                           item->checked ? QStringLiteral(" [x]") : QString());
            break;
        }
    }
}

// Until the K-line chart's bars have stayed the same for a second (the
// history server answers in blocks), or two quiet seconds in the other modes.
void WaitForViewData(CKLineView& view)
{
    QElapsedTimer quiet;
    quiet.start();
    // No buffer has a count of -2, so the first check always restarts the timer.
    std::tuple<int, uint32_t> shown{-2, 0};
    headless::StoreSession::RunUntil(
        [&] {
            const KLineBuffer& b = view.KLine().m_buffer;
            // The buffer is polled here instead of following notices. A new price within the last
            // bar changes neither the count nor the last time, so live ticks do not prolong the
            // wait.
            const std::tuple<int, uint32_t> now{b.count, b.count > 0 ? b.bars[b.windowStart + b.count - 1].time : 0};
            if (now != shown) {
                shown = now;
                quiet.restart();
            }
            // Mode 0 is the K-line chart. The other modes share the timer, so a change in the
            // K-line buffer restarts their two seconds as well.
            if (view.Mode() != 0)
                return quiet.elapsed() > 2000;
            // A single bar does not end the wait: a product with just one runs to the 30 second
            // limit, after which the caller carries on with what is there.
            return b.count > 1 && quiet.elapsed() > 1000;
        },
        30000);
}

}  // namespace

QStringList ChartViewStateLines(CKLineView& view)
{
    CKLineWnd& k = view.KLine();
    QStringList sub;
    // Only visible panes are listed, since a hidden pane can still hold a formula name. Pane n
    // takes its name from sub-indicator n - 1.
    for (int pane = 1; pane < CKLineWnd::kPaneCount; ++pane)
        if (k.m_panes[size_t(pane)].visible)
            sub << k.m_subIndicators[size_t(pane - 1)].name;
    QStringList overlays;
    for (const auto& o : k.m_overlays) {
        SymbolInfo info;
        // A product the dictionary does not know is listed by its numeric code id.
        overlays << (GetData()->Dict().GetSymbolInfo(o->codeId, info) ? info.code : QString::number(o->codeId));
    }
    const auto none = [](const QStringList& l) { return l.isEmpty() ? QStringLiteral("none") : l.join(QLatin1Char(',')); };
    return {QStringLiteral("mode %1").arg(view.Mode()),
            QStringLiteral("period %1 multiple %2").arg(k.m_nPeriod).arg(k.GetCustomMultiple()),
            QStringLiteral("style %1 %2").arg(k.m_nChartStyle).arg(CKLineWnd::ChartStyleTitle(k.m_nChartStyle)),
            QStringLiteral("coordinate %1").arg(k.m_nCoordinateType),
            QStringLiteral("reversed axis %1 sub-panes %2").arg(k.m_bReverseAxis).arg(k.m_bReverseSubPanes),
            QStringLiteral("panes %1").arg(view.GetPaneCount()),
            QStringLiteral("main formulas %1").arg(none(k.GetMainIndicators())),
            QStringLiteral("sub-pane formulas %1").arg(none(sub)),
            QStringLiteral("overlay %1").arg(none(overlays))};
}

QStringList ContextMenuLines(const CPopupMenu* menu)
{
    if (!menu)
        return {QStringLiteral("(no menu)")};
    QStringList lines;
    AppendMenuLines(*menu, QString(), lines);
    return lines;
}

namespace {

// The view's time-sharing and tick charts, as the terminal registers them;
// declared before the view's frame, so it outlives the view.
class IntradayPanesScope {
public:
    IntradayPanesScope() { RegisterChartViewPaneFactory(ProbeIntradayPaneFactory()); }
    ~IntradayPanesScope() { RegisterChartViewPaneFactory(nullptr); }
    IntradayPanesScope(const IntradayPanesScope&) = delete;
    IntradayPanesScope& operator=(const IntradayPanesScope&) = delete;
};

}  // namespace

bool ShootChartView(const ChartViewShot& shot, QString& error, QStringList& summary)
{
    const IntradayPanesScope intradayPanes;
    QWidget frame;
    frame.resize(shot.width, shot.height);
    // With no file name the frame is a normal window, because the user is meant to see it and
    // close it.
    frame.setAttribute(Qt::WA_DontShowOnScreen, !shot.file.isEmpty());
    CKLineView::Register();
    RunBusinessWindowResources(true);
    auto* view = new CKLineView;
    if (!view->Create(&frame, QRect(0, 0, shot.width, shot.height))) {
        error = QStringLiteral("the chart view was not created");
        return false;
    }
    frame.show();
    SymbolInfo info;
    GetData()->Dict().GetSymbolInfo(shot.codeId, info);
    view->SetProduct(shot.codeId, info.MarketKey(), shot.mode, false);
    WaitForViewData(*view);
    for (int command : shot.commands) {
        // The way menus, the tool bar and hot keys reach the view.
        platform::SendWindowMessage(view, CKLineView::WM_COMMAND, platform::WPARAM(command));
        // Each command gets a wait of its own, with a fresh 30 second limit, so the next one meets
        // a settled view and the summary follows the order of sending.
        WaitForViewData(*view);
        summary << QStringLiteral("command %1").arg(command);
    }
    const KLineBuffer& b = view->KLine().m_buffer;
    summary << QStringLiteral("mode %1, %2 panes, %3 bars").arg(view->Mode()).arg(view->GetPaneCount()).arg(b.count);
    if (shot.printState)
        summary << ChartViewStateLines(*view);
    bool ok = true;
    if (shot.printMenu) {
        const std::unique_ptr<CPopupMenu> menu = view->BuildContextMenu();
        summary << ContextMenuLines(menu.get());
        if (menu && !shot.file.isEmpty()) {
            // The menu's first level as a right click shows it, beside the shot.
            QMenu shown;
            menu->FillQMenu(&shown, view);
            shown.adjustSize();
            const QFileInfo file(shot.file);
            // Only the last suffix is dropped: "out/a.b.png" gives "out/a.b-menu.png". When the
            // file is a folder for all looks, "out/looks" gives "out/looks-menu.png" beside that
            // folder, painted once in the look set at that moment.
            const QString path = file.dir().filePath(file.completeBaseName() + QStringLiteral("-menu.png"));
            if (shown.grab().save(path))
                summary << QStringLiteral("wrote %1").arg(path);
            else
                ok = false;
        }
    }
    if (shot.file.isEmpty()) {
        // Offscreen nobody can close the window: the lines are printed at once.
        if (!IsOffscreen()) {
            frame.setWindowTitle(info.code);
            // Blocks until the application's event loop ends, which by Qt's default happens when
            // the last window is closed.
            QApplication::exec();
        }
    } else if (!shot.allLooks) {
        QApplication::processEvents();
        GalleryCount count;
        count.Save(frame, shot.file);
        ok = count.failed == 0;
        summary << QStringLiteral("wrote %1").arg(shot.file);
    } else {
        GalleryCount count;
        // One view is reused for the whole gallery. The skin and language are already switched
        // when the callback runs, so the view has to be refreshed before its picture is saved.
        ForEachGalleryLook(shot.file, [&](const QString& dir, int, int) {
            // What the terminal does on a skin or language change.
            view->UpdateSkin();
            view->OnDataUpdate(23, 0);
            view->OnDataUpdate(16, 0);
            QApplication::processEvents();
            // The names need not differ between looks, as each has its own folder. Mode 1 without
            // commands gives "chart-view-mode1.png"; with commands the name is the same whichever
            // were sent.
            count.Save(frame, QDir(dir).filePath(shot.commands.empty()
                                                     ? QStringLiteral("chart-view-mode%1.png").arg(shot.mode)
                                                     : QStringLiteral("chart-view-commands.png")));
        });
        ok = count.failed == 0;
        summary << QStringLiteral("%1 pictures in %2").arg(count.written).arg(shot.file);
    }
    // Deleted by hand so that the view is gone before the window resources are released and before
    // the frame leaves scope.
    delete view;
    RunBusinessWindowResources(false);
    if (!ok)
        error = QStringLiteral("cannot write %1").arg(shot.file);
    return ok;
}
