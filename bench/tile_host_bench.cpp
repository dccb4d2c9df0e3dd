// The tile host of the quote list's tile mode, offscreen, with placeholder
// tiles that fill, frame and label themselves.
//  - BM_TileHostRepaint12: one paint of a host showing 12 tiles.
//    Budget: at most 1 ms per paint.
//  - BM_TileHostWheel: one wheel notch over 2,000 products (one tile each,
//    as the panel keeps them): the tiles placed again and the host painted.
//    Budget: at most 2 ms per notch.
#include "quote/tiles/tools/placeholder_tile.h"
#include "quote/tiles/trade_virtual_wnd.h"

#include <QApplication>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

struct BenchHost {
    BenchHost(int count, QSize size)
    {
        host.m_nTileWidth = 198;
        host.m_nTileHeight = 130;
        host.m_nTileCount = count;
        for (int i = 0; i < count; ++i) {
            tiles.push_back(std::make_unique<CPlaceholderTile>(i));
            tiles.back()->Create(&host, 198, 130, nullptr);
            host.m_children.push_back(tiles.back().get());
        }
        host.Create(QRect(QPoint(0, 0), size), nullptr);
        QCoreApplication::processEvents();
        host.repaint();
    }
    int Draws() const
    {
        int n = 0;
        for (const auto& t : tiles)
            n += t->draws;
        return n;
    }

    CTradeVirtualWnd host;
    std::vector<std::unique_ptr<CPlaceholderTile>> tiles;
};

void BM_TileHostRepaint12(benchmark::State& state)
{
    BenchHost b(12, QSize(850, 414));  // four columns, three rows, no bar
    // Every tile drawn at every paint, as when all of them changed: kept
    // pictures would measure a copy instead.
    b.host.SetTilePicturesKept(false);
    const int before = b.Draws();
    for (auto _ : state)
        b.host.repaint();
    if (b.Draws() - before != 12 * static_cast<int>(state.iterations()))
        state.SkipWithError("the host did not paint its 12 tiles");
    state.counters["budget_ms"] = 1;
}
BENCHMARK(BM_TileHostRepaint12)->Unit(benchmark::kMillisecond);

void BM_TileHostWheel(benchmark::State& state)
{
    BenchHost b(2000, QSize(850, 600));
    const QPoint pos(400, 300);
    int direction = -1;
    int moves = 0;
    for (auto _ : state) {
        // Down and back up, so no notch stops at an end of the range.
        QWheelEvent e(pos, b.host.mapToGlobal(pos), QPoint(), QPoint(0, 120 * direction), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        const int first = b.host.m_nFirstVisible;
        QCoreApplication::sendEvent(&b.host, &e);
        b.host.repaint();
        moves += b.host.m_nFirstVisible != first;
        direction = -direction;
    }
    if (moves != static_cast<int>(state.iterations()))
        state.SkipWithError("a notch did not scroll");
    state.counters["budget_ms"] = 2;
}
BENCHMARK(BM_TileHostWheel)->Unit(benchmark::kMillisecond);

}  // namespace
