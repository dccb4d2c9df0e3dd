#pragma once
// The side panels in an offscreen host over the real quote and tick stores
// fed with the fixture's quotes; the quote library records the whole-quote
// requests and cancels the stores send, and a recorder stands in for the
// trading module's order calls.
#include "app/config/config.h"
#include "chart/intraday/quick_orders.h"
#include "chart/intraday/tools/side_panel_fixture.h"
#include "data/data_settings.h"
#include "data/market_data_interface.h"
#include "data/market_stores.h"
#include "data/server_clock.h"
#include "platform/app_paths.h"
#include "platform/colorref_qcolor.h"
#include "tests/src/chart/kline/kline_chart_fixture.h"
#include "ui/virtual/virtual_screen.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace side_panel_test {

using namespace side_panel_fixture;

// The kline fixture's quote library, keeping the whole-quote requests too.
class RecordingQuotes : public kline_chart_test::RecordingQuoteLibrary {
public:
    RecordingQuotes(std::vector<uint32_t>& asked, std::vector<uint32_t>& cancelled)
        : RecordingQuoteLibrary(cancelled), m_asked(asked)
    {
    }
    int ReqZiXuan(const protocol::market::ZiXuanRequest& r) override
    {
        m_asked.push_back(r.requestId);
        return 0;
    }

private:
    std::vector<uint32_t>& m_asked;
};

struct RecordingOrders : IQuickOrders {
    void OpenOrderDialog(int32_t codeId, int side, double) override { dialogs.emplace_back(codeId, side); }
    bool SendQuickMarketOrder(int32_t, int, int, double) override { return false; }
    std::vector<std::pair<int32_t, int>> dialogs;
};

class SidePanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dataDir.isValid());
        platform::SetDataDirForTesting(m_dataDir.path());
        platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE));  // bitmaps and texts
        SetDataSettingsForTesting({});
        ResetServerClocksForTesting();
        SetMarketServerTime(tick_list_fixture::kStart + 7200);
        side_panel_fixture::InstallProducts();
        market_data_link::SetInterfaceFactories(
            [this] { return std::make_unique<RecordingQuotes>(m_historyAsked, m_historyCancelled); },
            [this] { return std::make_unique<RecordingQuotes>(m_asked, m_cancelled); });
        GetDataInterface()->Initialize(QByteArray(12, '\0'));
        SetQuickOrders(&m_orders);
        m_host = std::make_unique<CVirtualScreen>();
        m_host->resize(700, 800);
        m_host->CreateLayer(0);
    }
    void TearDown() override
    {
        m_host.reset();  // panes outlive their host
        m_panes.clear();
        GetConfig()->m_nSkin = 0;
        SetQuickOrders(nullptr);
        DeleteDataInterface();
        market_data_link::SetInterfaceFactories({}, {});
        DestroyData();
        ResetServerClocksForTesting();
        platform::SetDataDirForTesting({});
        platform::SetInstallDirForTesting({});
    }

    template <class Pane>
    Pane& Add(const paint::Rect& rect, CVirtualWnd* parent = nullptr)
    {
        auto pane = std::make_unique<Pane>();
        Pane& out = *pane;
        m_host->AddVirtualWnd(pane.get(), parent, true, rect);
        m_panes.push_back(std::move(pane));
        return out;
    }
    // Active, then given the product, as the chart view does.
    template <class Panel>
    Panel& AddPanel(int32_t code, const paint::Rect& rect)
    {
        Panel& p = Add<Panel>(rect);
        p.Refresh();
        p.SetProduct(code);
        return p;
    }
    QImage Picture()
    {
        m_host->setAttribute(Qt::WA_DontShowOnScreen);
        m_host->show();
        QCoreApplication::processEvents();
        return m_host->grab().toImage();
    }
    // Paints what is dirty, so that only later changes are.
    void Settle() { Picture(); }

    QTemporaryDir m_dataDir;
    std::vector<uint32_t> m_asked, m_cancelled, m_historyAsked, m_historyCancelled;
    RecordingOrders m_orders;
    std::unique_ptr<CVirtualScreen> m_host;
    std::vector<std::unique_ptr<CVirtualWnd>> m_panes;
};

// Mouse input as the window system sends it to the host.
inline void Send(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButtons held = Qt::NoButton)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, p, w->mapToGlobal(p), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}
// The bounding box of the pixels in area other than back.
inline QRect InkBoxOver(const QImage& picture, const QRect& area, QRgb back)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (picture.pixel(x, y) != back)
                box |= QRect(x, y, 1, 1);
    return box;
}
inline QRect InkBox(const QImage& picture, const QRect& area, COLORREF back)
{
    return InkBoxOver(picture, area, platform::ToQColor(back).rgb());
}
inline bool AreaHasColour(const QImage& image, const QRect& r, COLORREF colour)
{
    const QColor want = platform::ToQColor(colour);
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (image.pixelColor(x, y) == want)
                return true;
    return false;
}

inline void Click(QWidget* w, QPoint p)
{
    Send(w, QEvent::MouseMove, p);
    Send(w, QEvent::MouseButtonPress, p, Qt::LeftButton);
    Send(w, QEvent::MouseButtonRelease, p);
}

}  // namespace side_panel_test
