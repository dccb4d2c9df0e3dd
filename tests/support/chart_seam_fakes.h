/*
 * Test doubles that log calls in public vectors, which a test reads afterwards to check what a
 * chart asked for and in what order. Both factories pass ownership of what they create to the
 * caller, so a logged manager or pane is readable only while its holder lives. The dialogs return
 * at once with a preset answer.
 */
#pragma once
// Recording stand-ins for the subsystems behind the charts' seams: drawing
// managers with their factory, the chart dialogs and the intraday panes.
#include "chart/kline/chart_dialogs.h"
#include "chart/kline/chart_draw_managers.h"
#include "chart/kline/chart_view_panes.h"

#include <memory>
#include <string>
#include <vector>

namespace chart_fakes {

class RecordingDrawManager : public IChartDrawManager {
public:
    void LoadDrawLines() override { calls.push_back("LoadDrawLines"); }
    void UpdatePixelCoords() override { calls.push_back("UpdatePixelCoords"); }
    bool OnLButtonDown(int, int) override
    {
        calls.push_back("OnLButtonDown");
        return true;
    }
    // Matches the whole string, so a misspelt name gives 0, not an error; after LoadDrawLines,
    // UpdatePixelCoords, LoadDrawLines, Count("LoadDrawLines") is 2.
    int Count(const std::string& call) const
    {
        int n = 0;
        for (const auto& c : calls)
            n += c == call ? 1 : 0;
        return n;
    }
    std::vector<std::string> calls;
    int chartKind = -1;
    // Borrowed pointer, not deleted here; null until the factory sets it.
    IChartDrawHost* host = nullptr;
};

class RecordingDrawFactory : public IChartDrawManagerFactory {
public:
    std::unique_ptr<IChartDrawManager> Create(int chartKind, IChartDrawHost* host, int pane) override
    {
        auto m = std::make_unique<RecordingDrawManager>();
        m->chartKind = chartKind;
        m->host = host;
        // The pane is kept only here, and the entry outlives the manager.
        created.push_back({chartKind, pane});
        return m;
    }
    std::vector<std::pair<int, int>> created;  // kind, pane
};

// Answers every dialog with `answer` and records what was asked.
class RecordingChartDialogs : public IChartDialogs {
public:
    bool ChooseCustomPeriod(QWidget*, int* periodCode) override
    {
        asked.push_back("period");
        // A refusal leaves the caller's period untouched.
        if (answer)
            *periodCode = 16;
        return answer;
    }
    bool EditFormula(QWidget*, const QString& formula) override
    {
        asked.push_back("formula " + formula.toStdString());
        return answer;
    }
    bool EditReferenceLines(QWidget*, int32_t, std::vector<float>* prices) override
    {
        asked.push_back("lines");
        // Appends, so {2.0} becomes {2.0, 1.5}; a refusal adds nothing.
        if (answer)
            prices->push_back(1.5f);
        return answer;
    }
    // Shared by all three dialogs and read at each call, so a test can change it between calls.
    bool answer = true;
    std::vector<std::string> asked;
};

class RecordingIntradayPane : public IIntradayChartPane {
public:
    explicit RecordingIntradayPane(int kind) : chartKind(kind) {}
    bool OnChartCommand(int id) override
    {
        commands.push_back(id);
        return true;
    }
    int chartKind;
    std::vector<int> commands;
};

class RecordingPaneFactory : public IChartViewPaneFactory {
public:
    std::unique_ptr<IIntradayChartPane> CreateIntradayPane(int chartKind) override
    {
        return std::make_unique<RecordingIntradayPane>(chartKind);
    }
    // Callers get a null pointer here and must not dereference it.
    std::unique_ptr<IFullTickListPane> CreateFullTickList() override { return nullptr; }
};

}  // namespace chart_fakes
