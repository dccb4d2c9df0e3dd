// The live-room popup's repaint, expanded with a programme's start notice
// (the notice panel and its two buttons over the white body), offscreen,
// budget 2 ms; drawn through grab(), children included.
#include "dialogs/settings/live_room_popup.h"

#include "settings_bench_support.h"

#include <QWidget>

namespace {

// No page is loaded behind the notice.
class BenchPageView : public ISettingsPageView {
public:
    explicit BenchPageView(QWidget* parent) : widget_(new QWidget(parent)) {}
    QWidget* Widget() override { return widget_; }
    bool Navigate(const QString&) override { return true; }
    void Stop() override {}

private:
    QWidget* widget_;
};

void BM_LiveRoomRepaint(benchmark::State& state)
{
    static QTemporaryDir data;
    settings_bench::UseFolders(data);
    SetSettingsPageViewFactory(
        [](SettingsPageKind, QWidget* parent) { return std::make_unique<BenchPageView>(parent); });
    CDlgLiveRoom popup;
    LiveRoomInfo info;
    info.startTime = "20:00";
    info.endTime = "21:00";
    info.lecturer = "Li";
    info.title = "黄金周评：美联储议息前瞻与多空策略";
    popup.ApplyExpandState(false);
    popup.SetLiveRoomInfo(info, true, true);
    popup.ShowOnTop();
    for (auto _ : state)
        benchmark::DoNotOptimize(popup.grab());
    state.counters["budget_ms"] = 2;
    SetSettingsPageViewFactory({});
}
BENCHMARK(BM_LiveRoomRepaint)->Unit(benchmark::kMillisecond);

}  // namespace
