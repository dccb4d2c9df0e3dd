/*
 * Turns the requests a pane sends to its view into text entries, kept in call order for a test to
 * compare; the mode and slot queries return constants and leave no entry.
 */
#pragma once
// The chart view as a K-line pane sees it, recording every call.
#include "chart/kline/chart_view_link.h"

#include <QStringList>

#include <utility>

namespace kline_chart_test {

class RecordingViewLink : public IChartViewLink {
public:
    void ToggleMode(int step) override { calls << QStringLiteral("toggle %1").arg(step); }
    void SwitchMode(int mode) override { calls << QStringLiteral("switch %1").arg(mode); }
    void NextProduct(int next) override { calls << QStringLiteral("next %1").arg(next); }
    void ShowContextMenu(QPoint at) override { calls << QStringLiteral("menu %1,%2").arg(at.x()).arg(at.y()); }
    // Hands the value over once: with 2 stored, the first call returns 2 and the next -1.
    int TakePreviousMode() override { return std::exchange(previousMode, -1); }
    void PostCommand(uint32_t command) override { calls << QStringLiteral("post %1").arg(command); }
    int Mode() const override { return 0; }
    int ChartSlot() const override { return 1; }
    QStringList calls;
    int previousMode = -1;
};

}  // namespace kline_chart_test
