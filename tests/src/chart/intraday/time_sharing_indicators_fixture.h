/*
 * Gives chart tests a known set of formulas and a record of how often each one is computed. SetUp
 * empties the store, registers the counting list and then adds the formulas; a computation asked
 * of that list is noted by name and passed on to the real engine. Tests compare counts before and
 * after an action to see whether it computed again. The drawing managers stand apart from this and
 * reach a chart through the links a test hands it.
 */
#pragma once
// Time-sharing charts with a formula list through the real engine: price-pane
// formulas (MA with one parameter, BOLL, EXPMA), usable sub-pane formulas in
// list order (VOL, MACD, KDJ, RSI, FLAT, STICKS) after one that is not usable
// (HIDDEN). Computations are counted by name through a wrapper registered in
// place of the engine's list. Drawing managers are fakes that keep objects.
#include "tests/src/chart/intraday/time_sharing_fixture.h"

#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "chart/kline/chart_draw_managers.h"
#include "chart/kline/chart_view_link.h"
#include "formula/chart_entry/formular_compute_entry.h"
#include "formula/records/formular_content.h"
#include "formula/store/bar_store_formulas.h"
#include "libs/langtext/text_res.h"
#include "libs/langtext/text_table.h"

#include <QStringList>

namespace time_sharing_test {

// The engine's list, counting computations by formula name.
class CountingFormulas : public formula::BarStoreFormulas {
public:
    bool ComputeFormular(const QString& name, const KLineItem* bars, uint32_t kind, int firstValid, int count,
                         int start, IndicatorLines& result) override
    {
        // Noted before the engine runs, so a computation that fails is counted too.
        computed << name;
        return BarStoreFormulas::ComputeFormular(name, bars, kind, firstValid, count, start, result);
    }
    QStringList computed;
};

// A pane's drawing manager that only keeps its objects.
class KeepingDrawManager : public IChartDrawManager {
public:
    const std::vector<DrawLineItem>& Items() const override { return items; }
    void AppendItem(const DrawLineItem& item) override { items.push_back(item); }
    std::vector<DrawLineItem> items;
};

// The pointers aim at this object's own managers, so it must outlive any use of its links, and a
// copy would still point into the original.
struct FakeDrawManagers {
    KeepingDrawManager managers[CFenShiWnd::kPaneCount];
    IChartDrawManager* pointers[CFenShiWnd::kPaneCount] = {&managers[0], &managers[1], &managers[2], &managers[3],
                                                           &managers[4]};
    ChartViewLinks Links(int slot = 1) const
    {
        ChartViewLinks links;
        links.slot = slot;
        links.drawManagers = pointers;
        return links;
    }
};

class TimeSharingIndicatorFixture : public TimeSharingChartTest {
protected:
    void SetUp() override
    {
        TimeSharingChartTest::SetUp();
        SetLangRootDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/res/lang"));
        CTextRes::DestroyInstance();
        ASSERT_TRUE(GetConfig()->SetCurrentUser(QStringLiteral("fenshi"), QString(), 0));
        RegisterExtFunctions();
        formula::RegisterBarStoreFormulas().ClearFormulars();
        // Must follow ClearFormulars, which registers the engine's own list and would displace the
        // counter.
        RegisterKLineFormulas(&m_counting);
        Add("HIDDEN", "H:CLOSE;", Place::kUnusable);
        Add("MA", "MA1:MA(CLOSE,N);", Place::kPricePane);
        Add("VOL", "VOLS:VOL,VOLSTICK;", Place::kSubPane);
        Add("BOLL", "MID:MA(CLOSE,20);UPPER:MID+2*STD(CLOSE,20);LOWER:MID-2*STD(CLOSE,20);", Place::kPricePane);
        Add("MACD", "DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);MACD:(DIF-DEA)*2,COLORSTICK;", Place::kSubPane);
        // RSV is an intermediate (:=), so three lines come out: K, D and J. The 0.0001 keeps the
        // divisor above zero when the highest and lowest prices are equal.
        Add("KDJ", "RSV:=(CLOSE-LLV(LOW,9))/(HHV(HIGH,9)-LLV(LOW,9)+0.0001)*100;K:SMA(RSV,3,1);D:SMA(K,3,1);J:3*K-2*D;",
            Place::kSubPane);
        Add("EXPMA", "EXP1:EMA(CLOSE,12);", Place::kPricePane);
        Add("RSI", "LC:=REF(CLOSE,1);RSI1:SMA(MAX(CLOSE-LC,0),6,1)/(SMA(ABS(CLOSE-LC),6,1)+0.0001)*100;",
            Place::kSubPane);
        // CLOSE*0 turns a constant into a value per bar; the outer lines stretch the range to
        // 0..100, leaving LV50 mid-pane.
        Add("FLAT", "LV50:CLOSE*0+50;LV0:CLOSE*0;LV100:CLOSE*0+100;", Place::kSubPane);
        // Sticks run from 40 to 60 while TOPV and LOWV hold the range at 0..100, so a point at 80
        // is clear of them.
        Add("STICKS", "S:STICKLINE(CLOSE>0,60,40,4,0);TOPV:CLOSE*0+100;LOWV:CLOSE*0;", Place::kSubPane);
        // The source of MA refers to N, so the parameter has to be declared before a chart first
        // computes it.
        CFormularContent* ma = GetData()->KLineData().FindFormular(QStringLiteral("MA"));
        ma->fixed.paramCount = 1;
        ma->fixed.paramDefault[0] = 5.0f;
        ma->paramNames[0] = QStringLiteral("N");
        ma->periodParams.resize(1);
        for (float& v : ma->periodParams[0].values)
            v = 5.0f;
    }
    void TearDown() override
    {
        // Has to happen here because m_counting is destroyed with the fixture and must not stay
        // registered.
        formula::RegisterBarStoreFormulas().ClearFormulars();  // registers the engine's list again
        CTextRes::DestroyInstance();
        SetLangRootDirForTesting({});
        TimeSharingChartTest::TearDown();
    }

    enum class Place { kPricePane, kSubPane, kUnusable };
    static void Add(const char* name, const char* source, Place place)
    {
        auto f = CFormularContent::CreateObject();
        f->name = QString::fromLatin1(name);
        f->source = QString::fromLatin1(source);
        // The two flags are exclusive: kSubPane gives 0 and 1, and kUnusable leaves both 0.
        f->fixed.drawOnMainChart = place == Place::kPricePane ? 1 : 0;
        f->fixed.showInKLineStrip = place == Place::kSubPane ? 1 : 0;
        GetData()->KLineData().AddFormular(std::move(f));
    }
    static void RemoveFormula(const char* name)
    {
        auto& store = GetData()->KLineData();
        // A failed assertion leaves only this helper; the calling test runs on.
        ASSERT_TRUE(store.DeleteFormular(store.FindFormular(QString::fromLatin1(name))));
    }

    CountingFormulas m_counting;
};

}  // namespace time_sharing_test
