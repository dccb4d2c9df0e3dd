#pragma once
// K-line charts over a small formula list.
#include "app/config/config.h"
#include "formula/records/formular_content.h"
#include "formula/store/bar_store_formulas.h"
#include "kline_chart_fixture.h"

namespace kline_chart_test {

// A formula list of MA and BOLL (main chart), KDJ, MACD and RSI (sub-charts),
// and a user for the habits.
class KLineFormulaListTest : public KLineChartTest {
protected:
    void SetUp() override
    {
        KLineChartTest::SetUp();
        formula::BarStoreFormulas& formulas = formula::RegisterBarStoreFormulas();
        formulas.ClearFormulars();
        for (const char* name : {"MA", "KDJ", "BOLL", "MACD", "RSI"}) {
            auto f = std::make_unique<CFormularContent>();
            f->name = QString::fromLatin1(name);
            const bool main = f->name == "MA" || f->name == "BOLL";
            f->fixed.drawOnMainChart = main ? 1 : 0;
            f->fixed.showInKLineStrip = main ? 0 : 1;
            formulas.AddFormular(f);
        }
        GetConfig()->m_strUserName = QStringLiteral("stateuser");
    }
    void TearDown() override
    {
        GetConfig()->m_strUserName.clear();
        formula::RegisterBarStoreFormulas().ClearFormulars();
        KLineChartTest::TearDown();
    }

    static QByteArray Snapshot(chart_state::Settings settings)
    {
        chart_state::ChartState st;
        st.hasSettings = true;
        st.settings = settings;
        st.panes.push_back({0, 1, 3.0});
        st.subFormulas.push_back({0, "KDJ"});
        return chart_state::EncodeChartState(st);
    }
};

}  // namespace kline_chart_test
