#pragma once
// Tick charts in an offscreen host over the real tick and quote stores, fed
// with the tick lists' fixture blocks (kind 1 with volumes, kind 4 without),
// a formula list through the real engine (sub-pane formulas VOL, MACD, KDJ
// in list order, the price-pane MA) and drawing managers that keep objects.
// The price strip beside a left axis is off, so a chart of width 66 + n has
// n tick slots at one pixel per tick.
#include "tests/src/chart/intraday/tick_list_test_fixture.h"

#include "app/config/config.h"
#include "chart/intraday/tick_wnd.h"
#include "chart/kline/chart_draw_managers.h"
#include "formula/chart_entry/formular_compute_entry.h"
#include "formula/records/formular_content.h"
#include "formula/store/bar_store_formulas.h"
#include "libs/langtext/text_res.h"
#include "libs/langtext/text_table.h"

namespace tick_chart_test {

using namespace tick_list_fixture;

constexpr int kTickCount = 10000;
// 100 slots, 80 ticks with the default right space.
constexpr int kWidth = 166;
constexpr int kHeight = 500;

class KeptObjectsManager : public IChartDrawManager {
public:
    const std::vector<DrawLineItem>& Items() const override { return items; }
    void AppendItem(const DrawLineItem& item) override { items.push_back(item); }
    std::vector<DrawLineItem> items;
};

class TickChartTest : public tick_list_test::TickListTest {
protected:
    void SetUp() override
    {
        TickListTest::SetUp();
        for (int layer = 1; layer < 3; ++layer)
            m_host->CreateLayer(layer);
        SetLangRootDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/res/lang"));
        CTextRes::DestroyInstance();
        GetConfig()->SetDisplayOption(286, 0);
        GetConfig()->SetDisplayOption(290, 0);
        RegisterExtFunctions();
        formula::RegisterBarStoreFormulas().ClearFormulars();
        AddFormula("MA", "MA1:MA(CLOSE,5);", true);
        AddFormula("VOL", "VOLS:VOL,VOLSTICK;", false);
        AddFormula("MACD", "DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);MACD:(DIF-DEA)*2,COLORSTICK;", false);
        AddFormula("KDJ", "RSV:=(CLOSE-LLV(LOW,9))/(HHV(HIGH,9)-LLV(LOW,9)+0.0001)*100;K:SMA(RSV,3,1);D:SMA(K,3,1);",
                   false);
        CTickWnd::ResetGlobalSnapshot();
        Feed(kKindOne, kTickCount);
    }
    void TearDown() override
    {
        m_host.reset();  // the charts outlive their host
        m_charts.clear();
        CTickWnd::ResetGlobalSnapshot();
        formula::RegisterBarStoreFormulas().ClearFormulars();
        CTextRes::DestroyInstance();
        SetLangRootDirForTesting({});
        GetConfig()->SetDisplayOption(286, 1);
        GetConfig()->SetDisplayOption(290, 1);
        TickListTest::TearDown();
    }

    static void AddFormula(const char* name, const char* source, bool priceChart)
    {
        auto f = CFormularContent::CreateObject();
        f->name = QString::fromLatin1(name);
        f->source = QString::fromLatin1(source);
        f->fixed.drawOnMainChart = priceChart ? 1 : 0;
        f->fixed.showInKLineStrip = priceChart ? 0 : 1;
        GetData()->KLineData().AddFormular(std::move(f));
    }

    // A created chart in the host, with the fake drawing managers.
    CTickWnd& AddChart(int width = kWidth, int height = kHeight)
    {
        m_charts.push_back(std::make_unique<CTickWnd>());
        CTickWnd& chart = *m_charts.back();
        ChartViewLinks links;
        links.drawManagers = m_managerPointers;
        chart.SetViewLinks(links);
        m_host->AddVirtualWnd(&chart, nullptr, true, paint::Rect(0, 0, width, height));
        return chart;
    }
    // An active chart showing the product (the newest ticks).
    CTickWnd& AddActiveChart(int32_t code = kKindOne, int width = kWidth)
    {
        CTickWnd& chart = AddChart(width);
        chart.SetActive(true);
        chart.SetProduct(code, true);
        return chart;
    }
    static int FirstId(const CTickWnd& c) { return c.TickId(c.First()); }
    static int LastId(const CTickWnd& c) { return c.TickId(c.First() + c.Count() - 1); }

    KeptObjectsManager m_managers[CTickWnd::kPaneCount];
    IChartDrawManager* m_managerPointers[CTickWnd::kPaneCount] = {&m_managers[0], &m_managers[1], &m_managers[2],
                                                                  &m_managers[3], &m_managers[4]};
    std::vector<std::unique_ptr<CTickWnd>> m_charts;
};

}  // namespace tick_chart_test
