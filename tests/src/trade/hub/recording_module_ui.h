#pragma once
// The trading module's windows as a test sees them: every message, question,
// warning and dialog the chart's trade actions open is recorded.
#include "trade/hub/trading_module.h"
#include "trade/store/interface_symbol.h"

#include "libs/langtext/text_res.h"
#include "libs/langtext/text_table.h"
#include "platform/app_paths.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "libs/gateway/comm_tools.h"
#include "libs/protocol/trade_records.h"

#include <QObject>
#include <QString>

#include <string>
#include <utility>
#include <vector>

namespace hubtest {

struct RecordingModuleUi : ITradeModuleUi {
    void ShowMessageBox(const QString& text) override { texts.push_back(text); }
    bool ConfirmQuestion(const QString& text, const QString& caption) override
    {
        questions.push_back(text + QLatin1Char('|') + caption);
        return confirm;
    }
    void ShowWarningBox(const QString& text, const QString& caption) override
    {
        warnings.push_back(text + QLatin1Char('|') + caption);
    }
    bool AnyRequestDialogSubmitting() override { return busy; }
    void ShowBusyRequestDialog() override { ++busyShown; }
    void OpenModifyOrder(const QMR7_DATA_ORDER& copy, int kind) override { modified.emplace_back(copy, kind); }
    void ShowStopsDialog(const QMR7_CHICANG_INDENT& copy, int kind) override { stops.emplace_back(copy, kind); }
    void ShowCloseDialog(const QMR7_CHICANG_INDENT& row) override { closes.push_back(row.idText); }
    void ShowAccountDialog() override { ++accountShown; }
    // Trade panel and layout window.
    QObject* TradePanel() override { return panelExists ? &panel : nullptr; }
    void SelectTradePanelTab(int tab) override { calls.push_back("tab" + std::to_string(tab)); }
    bool TradePanelVisible() override { return panelVisible; }
    void CentreTradePanelOnOwner() override { calls.push_back("centre"); }
    void ShowTradePanelScrolled() override { calls.push_back("show"); }
    void ReadTradePanelFloatSize() override { calls.push_back("floatsize"); }
    void BringTradePanelToTop() override { calls.push_back("top"); }
    QObject* LayoutWindow() override { return layout; }
    int TradePanelLayoutMode() override { return layoutMode; }

    bool busy = false, confirm = false, panelExists = true, panelVisible = false;
    int busyShown = 0, accountShown = 0, layoutMode = 0;
    std::vector<QString> texts, questions, warnings, closes;
    std::vector<std::pair<QMR7_DATA_ORDER, int>> modified;
    std::vector<std::pair<QMR7_CHICANG_INDENT, int>> stops;
    std::vector<std::string> calls;
    QObject panel;
    QObject* layout = nullptr;
};

// The files a trading module test reads: a fresh user data folder, the
// source tree's texts (tables an earlier test loaded from another root are
// dropped) and an empty symbol registry (a symbol it knows from an earlier
// login would get no code alias).
// The process's data folder in the test's own folder, laid out as the
// terminal's, with no interface symbols left from another test.
inline void UseOwnDataFolder(const QTemporaryDir& dataDir)
{
    ASSERT_TRUE(dataDir.isValid());
    platform::SetDataDirForTesting(dataDir.path());
    ASSERT_TRUE(platform::EnsureDataLayout());
    GetInterfaceSymbol()->Clear();
}

inline void PrepareTradingModuleFiles(const QTemporaryDir& dataDir)
{
    ASSERT_NO_FATAL_FAILURE(UseOwnDataFolder(dataDir));
    SetLangRootDirForTesting(QStringLiteral(TRADER_SOURCE_DIR "/res/lang"));
    CTextRes::DestroyInstance();
}

}  // namespace hubtest
