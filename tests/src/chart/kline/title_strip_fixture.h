/*
 * Lets a test drive a real CTitleWnd and read back, as short strings, what it asked its neighbours
 * to do. The view logs into its own list, while the chart and the two panes share the fixture's
 * m_calls, which keeps their calls in order. Several of these objects also answer the strip from
 * public fields that a test sets before it acts. SetUp points the directories at the install tree
 * and a temporary folder, builds host and strip, then connects the neighbours; after that a test
 * calls Resize for a layout and Choose to answer a menu.
 */
#pragma once
// A chart title strip in an offscreen host over a view, a K-line chart, two
// intraday panes, a shell and a tool strip window that record what the strip
// does to them.
#include "app/config/config.h"
#include "app/lang/lang_public.h"
#include "chart/kline/chart_view_link.h"
#include "chart/kline/chart_view_panes.h"
#include "chart/kline/title_strip.h"
#include "platform/app_paths.h"
#include "shell/chart_line_flags.h"
#include "ui/controls/png_button.h"
#include "ui/controls/popup_menu.h"
#include "ui/virtual/virtual_controls.h"
#include "ui/virtual/virtual_screen.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace title_strip_test {

inline QString Fmt(const char* text) { return QString::fromLatin1(text); }

// Keeps just enough state to answer back: SwitchMode and SelectProduct store what they are given,
// so a later Mode or ProductId returns the new value.
class RecordingStripView : public IChartViewLink {
public:
    void ToggleMode(int step) override { calls << QStringLiteral("toggle %1").arg(step); }
    void SwitchMode(int m) override
    {
        calls << QStringLiteral("switch %1").arg(m);
        mode = m;
    }
    void NextProduct(int) override {}
    void ShowContextMenu(QPoint) override {}
    int TakePreviousMode() override { return -1; }
    void PostCommand(uint32_t command) override { calls << QStringLiteral("post %1").arg(command); }
    int Mode() const override { return mode; }
    int ChartSlot() const override { return 1; }
    int32_t ProductId() const override { return product; }
    bool IsLinked() const override { return linked; }
    void ToggleLinkage() override { calls << Fmt("linkage"); }
    void SetChartStyleCommand(int command) override { calls << QStringLiteral("style %1").arg(command); }
    void OnTitleStripMessage(uint32_t message, int wParam) override
    {
        calls << QStringLiteral("message %1 %2").arg(message).arg(wParam);
    }
    void OnIndicatorMenu(int command, const std::map<int, QString>& names) override
    {
        calls << QStringLiteral("indicator %1 of %2").arg(command).arg(names.size());
    }
    void SelectProduct(int32_t codeId, uint32_t listId) override
    {
        calls << QStringLiteral("select %1 %2").arg(codeId).arg(listId);
        product = codeId;
    }
    QObject* ViewWindow() const override { return window; }
    QStringList calls;
    QObject* window = nullptr;
    int mode = 0;
    int32_t product = 0;
    bool linked = false;
};

// Writes into the fixture's list through a reference, so the list has to exist first and outlive
// it. The period starts at 5, which is item 9 of the period menu.
class RecordingStripKLine : public ITitleStripKLine {
public:
    explicit RecordingStripKLine(QStringList& calls) : m_calls(calls) {}
    void ScrollHalfRight() override { m_calls << Fmt("kline half right"); }
    void ScrollHalfLeft() override { m_calls << Fmt("kline half left"); }
    void ZoomOut() override { m_calls << Fmt("kline zoom out"); }
    void ZoomIn() override { m_calls << Fmt("kline zoom in"); }
    void DoubleClickOrigin() override { m_calls << Fmt("kline double click"); }
    void SetPeriod(int code, int take) override
    {
        m_calls << QStringLiteral("kline period %1 %2").arg(code).arg(take);
        period = code;
    }
    int PeriodCode() const override { return period; }
    bool CrossCursor() const override { return false; }
    int period = 5;

private:
    QStringList& m_calls;
};

// Takes the title strip's calls as well as the indicator strip's. The name goes in front of an
// entry, as in "fenshi command 3", which tells the two panes apart in the shared list.
class RecordingStripPane : public IIntradayChartPane {
public:
    RecordingStripPane(QStringList& calls, QString name, int paneCount = 1)
        : m_calls(calls), m_name(std::move(name)), m_panes(paneCount)
    {
    }
    void OnLButtonDblClk(int x, int y) override { m_calls << QStringLiteral("%1 double click %2,%3").arg(m_name).arg(x).arg(y); }
    bool OnChartCommand(int id) override
    {
        m_calls << QStringLiteral("%1 command %2").arg(m_name).arg(id);
        return true;
    }
    // The indicator strip's calls.
    QString GetActiveSubIndicator() const override { return active; }
    int GetPaneCount() const override { return m_panes; }
    void SetIndicator(const QString& name) override { m_calls << m_name + QStringLiteral(" set ") + name; }
    void ToggleMainIndicator(const QString& name) override { m_calls << m_name + QStringLiteral(" toggle ") + name; }
    QString active;

private:
    QStringList& m_calls;
    QString m_name;
    int m_panes;
};

// A real message window, so what the strip sends arrives through OnWindowMessage and is logged as
// message number and wParam.
class RecordingToolsWindow : public platform::MessageWindow<QObject> {
public:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        messages << QStringLiteral("%1 %2").arg(m.message).arg(m.wParam);
        return 0;
    }
    QStringList messages;
};

class RecordingStripShell : public ITitleStripShell {
public:
    bool DrawingPanelShown() const override { return palette; }
    QObject* ToolsWindow() const override { return tools; }
    ChartLineFlags LineFlags() const override { return flags; }
    std::optional<QStringList> FormulaNames(int) const override { return std::nullopt; }
    bool palette = false;
    QObject* tools = nullptr;
    ChartLineFlags flags;
};

// A derived SetUp has to call this one before it touches m_strip, since host and strip are created
// here.
class TitleStripTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
        platform::SetDataDirForTesting(m_data.path() + QLatin1Char('/'));
        GetConfig()->m_strUserName = QStringLiteral("strip");
        GetConfig()->m_nSkin = 0;
        GetLangPublic()->SetLanguage(0);
        m_shell.tools = &m_tools;
        m_host = std::make_unique<CVirtualScreen>();
        m_host->resize(1000, 60);
        m_host->CreateLayer(0);
        m_strip = std::make_unique<CTitleWnd>();
        // The strip joins the host with an empty rectangle and gets its size when a test calls
        // Resize.
        m_host->AddVirtualWnd(m_strip.get(), nullptr, true, paint::Rect());
        m_strip->SetView(&m_view);
        m_strip->SetKLineChart(&m_kline);
        m_strip->SetIntradayPanes(&m_fenShi, &m_tick);
        m_strip->SetShell(&m_shell);
    }
    void TearDown() override
    {
        CPopupMenu::SetTrackHookForTesting({});
        // The strip goes while its host still exists. The neighbours it points to are members of
        // the fixture and outlive both.
        m_strip.reset();
        m_host.reset();
        GetConfig()->m_strUserName.clear();
        platform::SetDataDirForTesting({});
    }

    // The view's layout of the strip at a width.
    void Resize(int width)
    {
        m_host->MoveVirtualWnd(m_strip.get(), paint::Rect(0, 0, width, CTitleWnd::kStripHeight));
        m_strip->OnSize(width, CTitleWnd::kStripHeight);
    }
    // The commands of a menu, 0 for separators and popups.
    static std::vector<int> Commands(const CPopupMenu& menu)
    {
        std::vector<int> out;
        for (int i = 0; i < menu.ItemCount(); ++i)
            out.push_back(menu.CommandAt(i));
        return out;
    }
    // Runs show() with the menu answering choice; the menu it was shown.
    std::vector<int> Choose(int choice, const std::function<void()>& show)
    {
        std::vector<int> shown;
        // The menu is answered inside show(), so shown is filled when that returns. The hook
        // refers to locals of this function and is therefore removed before it ends.
        CPopupMenu::SetTrackHookForTesting([&](const CPopupMenu& menu) {
            shown = Commands(menu);
            return choice;
        });
        show();
        CPopupMenu::SetTrackHookForTesting({});
        return shown;
    }
    QString Text(int controlId) const { return m_strip->Button(controlId)->windowTitle(); }
    // isHidden tells whether the button itself was hidden. The host is never shown here, so
    // isVisible could not tell the buttons apart.
    bool Shown(int controlId) const { return !m_strip->Button(controlId)->isHidden(); }

    QTemporaryDir m_data;
    // Declared before m_kline and the panes because their initialisers bind references to it, and
    // members are built in declaration order.
    QStringList m_calls;
    RecordingStripView m_view;
    RecordingStripKLine m_kline{m_calls};
    RecordingStripPane m_fenShi{m_calls, QStringLiteral("fenshi")};
    RecordingStripPane m_tick{m_calls, QStringLiteral("tick")};
    RecordingToolsWindow m_tools;
    RecordingStripShell m_shell;
    std::unique_ptr<CVirtualScreen> m_host;
    std::unique_ptr<CTitleWnd> m_strip;
};

}  // namespace title_strip_test
