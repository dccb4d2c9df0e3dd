#include "chart/kline/tools/chart_view_shot.h"

#include "chart/kline/chart_view.h"
#include "chart/kline/tools/gallery_looks.h"
#include "data/headless_store_session.h"
#include "data/market_stores.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QWidget>

#include <memory>
#include <tuple>

namespace {

// Until the K-line chart's bars have stayed the same for a second (the
// history server answers in blocks), or two quiet seconds in the other modes.
void WaitForViewData(CKLineView& view)
{
    QElapsedTimer quiet;
    quiet.start();
    std::tuple<int, uint32_t> shown{-2, 0};
    headless::StoreSession::RunUntil(
        [&] {
            const KLineBuffer& b = view.KLine().m_buffer;
            const std::tuple<int, uint32_t> now{b.count, b.count > 0 ? b.bars[b.windowStart + b.count - 1].time : 0};
            if (now != shown) {
                shown = now;
                quiet.restart();
            }
            if (view.Mode() != 0)
                return quiet.elapsed() > 2000;
            return b.count > 1 && quiet.elapsed() > 1000;
        },
        30000);
}

}  // namespace

bool ShootChartView(const ChartViewShot& shot, QString& error, QStringList& summary)
{
    QWidget frame;
    frame.resize(shot.width, shot.height);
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
    const KLineBuffer& b = view->KLine().m_buffer;
    summary << QStringLiteral("mode %1, %2 panes, %3 bars").arg(view->Mode()).arg(view->GetPaneCount()).arg(b.count);
    bool ok = true;
    if (shot.file.isEmpty()) {
        frame.setWindowTitle(info.code);
        QApplication::exec();
    } else if (!shot.allLooks) {
        QApplication::processEvents();
        GalleryCount count;
        count.Save(frame, shot.file);
        ok = count.failed == 0;
        summary << QStringLiteral("wrote %1").arg(shot.file);
    } else {
        GalleryCount count;
        ForEachGalleryLook(shot.file, [&](const QString& dir, int, int) {
            // What the terminal does on a skin or language change.
            view->UpdateSkin();
            view->OnDataUpdate(23, 0);
            view->OnDataUpdate(16, 0);
            QApplication::processEvents();
            count.Save(frame, QDir(dir).filePath(QStringLiteral("chart-view-mode%1.png").arg(shot.mode)));
        });
        ok = count.failed == 0;
        summary << QStringLiteral("%1 pictures in %2").arg(count.written).arg(shot.file);
    }
    delete view;
    RunBusinessWindowResources(false);
    if (!ok)
        error = QStringLiteral("cannot write %1").arg(shot.file);
    return ok;
}
