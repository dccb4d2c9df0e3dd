/*
 * Drives a CKLineView in tests and makes its effects readable as plain lists. SetUp puts the
 * global state, the configuration and the view's static values into a known condition and
 * registers the pane factory, so that views made afterwards get recording panes. Both panes append
 * to the factory's single list, which lets a test check the order of calls across them. What the
 * view posts reaches the parent's list once Flush has run the event loop.
 */
#pragma once
// A chart view in an offscreen parent over a real bar store, with intraday
// panes that record their calls (as "fs ..." and "tick ...") and a parent
// that keeps the page commands the view posts.
#include "app/config/config.h"
#include "chart/kline/chart_view.h"
#include "kline_chart_fixture.h"

#include <QCoreApplication>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

namespace chart_view_test {

class RecordingIntradayPane : public IIntradayChartPane {
public:
    RecordingIntradayPane(QStringList& calls, QString name) : m_calls(calls), m_name(std::move(name)) {}
    void SetActive(bool on) override { Log(QStringLiteral("active %1").arg(on)); }
    bool ShowDay(uint32_t day) override
    {
        Log(QStringLiteral("day %1").arg(day));
        return true;
    }
    bool ShowDays(uint32_t day, int count) override
    {
        Log(QStringLiteral("days %1 %2").arg(day).arg(count));
        return true;
    }
    void SetProduct(int32_t code, bool keep) override { Log(QStringLiteral("product %1 %2").arg(code).arg(keep)); }
    // Asking for the default state is logged and yields an empty array; a plain save returns what
    // the test or LoadState put in state and leaves no entry.
    QByteArray SaveState(bool toDefault) override
    {
        if (toDefault)
            Log(QStringLiteral("default state"));
        return toDefault ? QByteArray() : state;
    }
    int GetStateSize(bool) const override { return int(state.size()); }
    void LoadState(const QByteArray& s) override
    {
        state = s;
        Log(QStringLiteral("load %1").arg(QString::fromLatin1(s)));
    }
    // What the view's commands reach.
    void SetIndicator(const QString& name) override { Log(QStringLiteral("indicator ") + name); }
    void SetPaneCount(int n) override { Log(QStringLiteral("panes %1").arg(n)); }
    void SetRightSpace(int n) override { Log(QStringLiteral("right space %1").arg(n)); }
    int GetPaneCount() const override { return 1; }
    QString GetActiveSubIndicator() const override { return activeSub; }
    QString GetSelectedIndicator() const override { return selected; }
    void DeleteSelectedIndicator() override { Log(QStringLiteral("delete ") + selected); }
    void RecalcIndicators() override { Log(QStringLiteral("recalc")); }
    bool OnChartCommand(int id) override
    {
        Log(QStringLiteral("command %1").arg(id));
        return true;
    }
    bool IndicatorOverlay() const override { return overlay; }
    void SetIndicatorOverlay(int on) override
    {
        overlay = on != 0;
        Log(QStringLiteral("overlay %1").arg(on));
    }
    QByteArray state;
    QString activeSub;
    QString selected;
    bool overlay = false;

private:
    // Puts the pane's name first to tell the two apart in the shared list; bools print as 1 or 0,
    // so SetActive(true) on the fs pane gives "fs active 1".
    void Log(const QString& what) { m_calls << m_name + QLatin1Char(' ') + what; }
    QStringList& m_calls;
    QString m_name;
};

class RecordingPaneFactory : public IChartViewPaneFactory {
public:
    std::unique_ptr<IIntradayChartPane> CreateIntradayPane(int kind) override
    {
        // Kind 1 makes the fs pane and every other kind the tick pane; the factory keeps a raw
        // pointer for the test while the caller takes ownership.
        auto pane = std::make_unique<RecordingIntradayPane>(calls, kind == 1 ? QStringLiteral("fs") : QStringLiteral("tick"));
        (kind == 1 ? fenShi : tick) = pane.get();
        return pane;
    }
    std::unique_ptr<IFullTickListPane> CreateFullTickList() override { return nullptr; }
    QStringList calls;
    // The last view's panes.
    RecordingIntradayPane* fenShi = nullptr;
    RecordingIntradayPane* tick = nullptr;
};

// What the view posts to its parent (the main view in the terminal).
class RecordingParent : public platform::MessageWindow<QWidget> {
public:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        if (m.message == platform::msg::PageCommand)
            pageCommands.push_back(int(m.wParam));
        return 0;
    }
    std::vector<int> pageCommands;
};

// Base: KLineChartTest or a fixture built on it.
template <class Base>
class ChartViewTestOn : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        GetState()->m_bDataEnabled = 1;
        GetConfig()->m_strUserName = QStringLiteral("chartview");  // the habits' folder
        // Products the company may trade: the lists step through them.
        auto symbols = kline_records::Symbols(kline_chart_test::kGold, 3);
        for (SymbolInfo& s : symbols)
            s.companyMask = 1;
        GetData()->Dict().SetSymbols(symbols);
        // A destroyed view leaves its product and period in these statics for the next one, so
        // without the reset a test would start from the previous test's values.
        CKLineView::s_lastCodeId = 0;
        CKLineView::s_lastPeriod = 0;
        RegisterChartViewPaneFactory(&m_panes);
        CConfig* config = GetConfig();
        for (int option : {279, 280, 284, 298})
            config->SetDisplayOption(option, 1);
        // The view's host sits one pixel inside on each side: 802 by 502 gives it 800 by 500.
        m_parent.resize(802, 502);
    }
    void TearDown() override
    {
        // The view goes first, while the factory, the state and the base fixture still stand.
        // Deleting null is harmless, but a test that deletes the view itself must null or replace
        // m_view.
        delete m_view;
        RegisterChartViewPaneFactory(nullptr);
        GetState()->m_bDataEnabled = 0;
        GetConfig()->m_strUserName.clear();
        Base::TearDown();
    }
    // Overwrites m_view without deleting the old view, so a test that wants a fresh one deletes
    // the former first.
    CKLineView& MakeView()
    {
        m_view = new CKLineView;
        m_view->Create(&m_parent, QRect(0, 0, 802, 502));
        return *m_view;
    }
    CKLineView& OpenView(int32_t code = kline_chart_test::kGold, int mode = 0)
    {
        CKLineView& v = MakeView();
        v.SetProduct(code, 0x010203, mode, false);
        return v;
    }
    void Flush() { QCoreApplication::processEvents(); }

    RecordingPaneFactory m_panes;
    RecordingParent m_parent;
    CKLineView* m_view = nullptr;
};

}  // namespace chart_view_test
