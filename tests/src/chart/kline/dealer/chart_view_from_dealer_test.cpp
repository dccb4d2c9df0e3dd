// A whole chart view in an offscreen window against the in-process demo
// dealer: bars under the title strip and over the indicator strip, a period
// chosen in the title strip, a pushed quote moving the last bar, and the page
// record bringing product, period, formulas and panes back in a fresh view;
// the view's commands changing period and price axis over the dealer's bars.
#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "chart/kline/chart_view.h"
#include "platform/command_ids.h"
#include "data/market_data_interface.h"
#include "platform/app_paths.h"
#include "platform/notice_codes.h"
#include "tests/server/in_process_market_data.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace {

using dealer::test::WaitFor;

class ChartViewFromDealer : public dealer::test::InProcessBtcusdData {
protected:
    void SetUp() override
    {
        InProcessBtcusdData::SetUp();
        if (HasFatalFailure())
            return;
        platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE));  // load.gif, skin images
        CKLineWnd::ResetProgramState();
        for (int option : {279, 280, 284, 298})
            GetConfig()->SetDisplayOption(option, 1);
        frame_.resize(900, 560);
        frame_.setAttribute(Qt::WA_DontShowOnScreen);
        frame_.show();
    }
    void TearDown() override
    {
        view_.reset();
        fresh_.reset();
        platform::SetInstallDirForTesting({});
        InProcessBtcusdData::TearDown();
    }
    std::unique_ptr<CKLineView> MakeView()
    {
        auto view = std::make_unique<CKLineView>();
        view->m_rect = paint::Rect(0, 0, 900, 560);  // the page's layout tree would place it
        EXPECT_TRUE(view->Create(&frame_, QRect(0, 0, 900, 560)));
        return view;
    }
    // The dealer's product in the view, in `mode`.
    void ShowProduct(CKLineView& v, int mode)
    {
        SymbolInfo info;
        ASSERT_TRUE(GetData()->Dict().GetSymbolInfo(code_, info));
        v.SetProduct(code_, info.MarketKey(), mode, false);
    }
    static bool HasBars(CKLineView& v) { return v.KLine().m_buffer.count > 1; }
    static KLineItem LastBar(CKLineView& v)
    {
        const KLineBuffer& b = v.KLine().m_buffer;
        return b.bars[b.windowStart + b.count - 1];
    }

    QWidget frame_;
    std::unique_ptr<CKLineView> view_;
    std::unique_ptr<CKLineView> fresh_;
};

TEST_F(ChartViewFromDealer, ShowsBarsSwitchesPeriodsFollowsQuotesAndComesBackFromItsRecord)
{
    view_ = MakeView();
    CKLineView& v = *view_;
    ASSERT_NO_FATAL_FAILURE(ShowProduct(v, 0));
    ASSERT_TRUE(WaitFor([&] { return HasBars(v); }));
    CVirtualScreen& host = *v.Host();
    EXPECT_TRUE(host.IsVirtualWndVisible(&v.TitleStrip()));
    EXPECT_TRUE(host.IsVirtualWndVisible(&v.IndicatorStrip()));
    EXPECT_EQ(host.GetVirtualWndRect(&v.KLine()).top, 25);
    const QImage picture = frame_.grab().toImage();
    EXPECT_FALSE(picture.isNull());

    // The period menu's 60-minute item.
    const int hourItem = CTitleWnd::PeriodItemOfCode(4);
    ASSERT_GT(hourItem, 0);
    v.TitleStrip().OnButtonClicked(hourItem);
    EXPECT_EQ(v.Period(), 4);
    ASSERT_TRUE(WaitFor([&] {
        const KLineBuffer& b = v.KLine().m_buffer;
        return b.count > 1 && b.bars[b.windowStart + b.count - 1].time - b.bars[b.windowStart + b.count - 2].time >= 3600;
    }));

    // A pushed quote moves the last bar.
    const KLineItem before = LastBar(v);
    GetDataInterface()->SendPushCodes(false);
    ASSERT_TRUE(WaitFor(
        [&] {
            const KLineItem now = LastBar(v);
            return now.time != before.time || now.close != before.close || now.volume != before.volume;
        },
        30000));

    // The record brings product, period and formulas back; the pane count
    // is the slot's habit, the snapshot's pane records only reset them.
    const QStringList mains = v.KLine().GetMainIndicators();
    PageParamPtr record = v.GetPageParam();
    ASSERT_TRUE(record);
    fresh_ = MakeView();
    fresh_->SetPageParam(record.get());
    EXPECT_EQ(fresh_->ShownCode(), code_);
    EXPECT_EQ(fresh_->Mode(), 0);
    EXPECT_EQ(fresh_->Period(), 4);
    EXPECT_EQ(fresh_->KLine().GetPaneCount(), v.KLine().GetPaneCount());
    EXPECT_EQ(fresh_->KLine().GetMainIndicators(), mains);
    for (int pane = 1; pane < v.KLine().GetPaneCount(); ++pane)
        EXPECT_EQ(fresh_->KLine().m_subIndicators[size_t(pane - 1)].name,
                  v.KLine().m_subIndicators[size_t(pane - 1)].name);
    EXPECT_TRUE(WaitFor([&] { return HasBars(*fresh_); }));
}

TEST_F(ChartViewFromDealer, CommandsChangePeriodAlongTheOrderAndTheOverlaysAxis)
{
    const std::vector<PeriodOrderItem> saved = GetConfig()->m_periodOrder;
    GetConfig()->m_periodOrder = {{35, 1, {}}, {1, 1, {}}, {2, 1, {}}};
    view_ = MakeView();
    CKLineView& v = *view_;
    ASSERT_NO_FATAL_FAILURE(ShowProduct(v, 1));
    // Bars at least `seconds` apart at the newest end, as the commands go through the window.
    auto command = [&](int id) { platform::SendWindowMessage(&v, CKLineView::WM_COMMAND, platform::WPARAM(id)); };
    auto barsOf = [&](uint32_t seconds) {
        return WaitFor([&] {
            const KLineBuffer& b = v.KLine().m_buffer;
            return b.count > 1 &&
                   b.bars[b.windowStart + b.count - 1].time - b.bars[b.windowStart + b.count - 2].time >= seconds;
        });
    };
    command(platform::cmd::PeriodMinute5);
    EXPECT_EQ(v.Mode(), 0);
    EXPECT_EQ(v.Period(), 1);
    EXPECT_TRUE(barsOf(300));
    command(platform::cmd::PeriodNext);
    EXPECT_EQ(v.Period(), 2);
    EXPECT_TRUE(barsOf(900));

    // An overlaid product: percent; the numeric axis and percent again by command.
    SymbolInfo other;
    ASSERT_TRUE(GetData()->Dict().FindSymbolByName(QStringLiteral("ETHUSD"), other));
    v.KLine().SetOverlayProduct(other.codeId);
    ASSERT_TRUE(WaitFor([&] { return !v.KLine().m_overlays.empty() && v.KLine().m_overlays[0]->buffer.count > 1; }));
    EXPECT_EQ(v.KLine().m_nCoordinateType, 1);
    command(platform::cmd::AxisNumeric);
    EXPECT_EQ(v.KLine().m_nCoordinateType, 0);
    const double numericTop = v.KLine().m_panes[0].maxValue;
    command(platform::cmd::AxisPercent);
    EXPECT_EQ(v.KLine().m_nCoordinateType, 1);
    EXPECT_NE(v.KLine().m_panes[0].maxValue, numericTop);  // the range in percent of the first open
    EXPECT_LT(v.KLine().m_panes[0].maxValue, 100.0);
    EXPECT_EQ(v.KLine().m_overlays.size(), 1u);
    GetConfig()->m_periodOrder = saved;
}

TEST_F(ChartViewFromDealer, ASkinSwitchRedrawsTheChartsKeptLayers)
{
    // The host keeps each layer's picture between paints: a skin switch must
    // draw them again, not show the old skin's until something else changes.
    view_ = MakeView();
    CKLineView& v = *view_;
    ASSERT_NO_FATAL_FAILURE(ShowProduct(v, 0));
    ASSERT_TRUE(WaitFor([&] { return HasBars(v); }));
    CVirtualScreen& host = *v.Host();
    const QPoint plot = host.VirtualToHost(&v.KLine(), QPoint(v.KLine().GetLeftMargin() + 3, 30));
    const int skin = GetColorManager()->m_nSkin;
    const QRgb before = host.grab().toImage().pixel(plot);
    GetColorManager()->m_nSkin = GetConfig()->m_nSkin = skin == 0 ? 1 : 0;
    v.UpdateSkin();
    const QRgb after = host.grab().toImage().pixel(plot);
    GetColorManager()->m_nSkin = GetConfig()->m_nSkin = skin;
    EXPECT_NE(before, after) << std::hex << before;
}

}  // namespace
