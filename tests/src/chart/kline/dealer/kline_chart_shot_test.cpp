// The window probe's chart shot against the in-process demo dealer: the PNG of the
// whole chart holds candles in the rise and fall colours and the curves of
// three sub-panes, for a minute, a day and a custom period.
#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "chart/kline/kline_wnd.h"
#include "chart/kline/tools/chart_shot.h"
#include "data/price_format.h"
#include "formula/chart_entry/formular_compute_entry.h"
#include "formula/store/bar_store_formulas.h"
#include "tests/server/in_process_market_data.h"
#include "ui/controls/indicator_table.h"

#include <QImage>
#include <QTemporaryDir>

namespace {

class KLineChartShot : public dealer::test::InProcessMarketData {
protected:
    void SetUp() override
    {
        InProcessMarketData::SetUp();
        platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE));
        RegisterExtFunctions();
        formula::RegisterBarStoreFormulas();
        GetData()->KLineData().Init();  // the installation's formula set
        SetMarketValueTexts({&FormatPrice, &FormatVolume, &FormatAmount});
        ASSERT_TRUE(GetData()->Dict().FindSymbolByName(QStringLiteral("BTCUSD"), product_));
    }
    void TearDown() override
    {
        SetMarketValueTexts({});
        platform::SetInstallDirForTesting({});
        InProcessMarketData::TearDown();
    }
    static int Count(const QImage& image, QRect area, COLORREF colour)
    {
        int n = 0;
        area &= image.rect();
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb p = image.pixel(x, y);
                n += RGB(qRed(p), qGreen(p), qBlue(p)) == colour;
            }
        return n;
    }

    SymbolInfo product_;
    QTemporaryDir dir_;
};

TEST_F(KLineChartShot, WritesCandlesAndThreeSubPanesOfCurvesForEveryKindOfPeriod)
{
    struct Period {
        int code;
        int multiple;
    } periods[] = {{35, 0}, {5, 0}, {16, 7}};
    for (const Period& p : periods) {
        SCOPED_TRACE(p.code);
        if (p.code == 16)
            GetConfig()->m_nCustomMinutes = p.multiple;
        ChartShot shot;
        shot.codeId = product_.codeId;
        shot.period = p.code;
        shot.indicators = {QStringLiteral("MA"), QStringLiteral("VOL"), QStringLiteral("MACD"), QStringLiteral("KDJ")};
        shot.file = dir_.filePath(QStringLiteral("shot-%1.png").arg(p.code));
        QString error;
        QStringList summary;
        ASSERT_TRUE(ShootChart(shot, error, summary)) << error.toStdString();
        const QImage image(shot.file);
        ASSERT_EQ(image.size(), QSize(1000, 600));
        ASSERT_GE(summary.size(), 5) << summary.join('\n').toStdString();

        // The same layout as the shot's chart: the price pane on top, three
        // sub-panes under the time axis.
        const int mode = GetUserUsageHabit()->m_nUpDownColorMode;
        const QRect price(0, 15, 900, 300);
        EXPECT_GT(Count(image, price, GetColorManager()->GetUpColor(mode)), 200);
        EXPECT_GT(Count(image, price, GetColorManager()->GetDownColor(mode)), 200);
        // Each sub-pane shows its curves in their default colours, or its
        // volume bars and colour sticks in the rise and fall colours.
        const CColorManager* colours = GetColorManager();
        for (const QString& line : summary.mid(2, 3)) {
            const QStringList words = line.split(' ');
            const int top = words.at(words.indexOf(QStringLiteral("top")) + 1).toInt();
            const int height = words.at(words.indexOf(QStringLiteral("height")) + 1).toInt();
            const QRect pane(0, top + 14, 900, height - 16);
            int curve = 0;
            for (int l = 0; l < 3; ++l)
                curve += Count(image, pane, colours->GetIndicatorLineColor(l));
            curve += Count(image, pane, colours->GetUpColor(mode)) + Count(image, pane, colours->GetDownColor(mode));
            EXPECT_GT(curve, 20) << line.toStdString();
        }
    }
    GetConfig()->m_nCustomMinutes = 8;
}

}  // namespace
