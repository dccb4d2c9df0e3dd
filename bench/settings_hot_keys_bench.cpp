// The hot-key dialog and the keyboard wizard as the user meets them:
//   BM_OpenHotKeyDialog: a 57-record table, the dialog made, shown offscreen
//     and painted once (the help view not yet made)           <= 150 ms
//   BM_KeyboardWizardFirstLetter: one letter into the shown pop-up over a
//     2,000-product dictionary, the list filled                <= 20 ms
#include "dialogs/settings/hot_key_dialog.h"
#include "dialogs/settings/keyboard_wizard.h"

#include "app/gui/app_services.h"
#include "app/hotkeys/hot_key_table.h"
#include "data/kb_wizard_market_searches.h"
#include "data/market_stores.h"
#include "settings_bench_support.h"
#include "ui/controls/kb_wizard.h"
#include "ui/grid/custom_list_ctrl.h"

#include <QLineEdit>

namespace {

void PrepareHotKeyBench()
{
    // Static, so the folder is made on the first call and stays in place for both benchmarks;
    // later calls hand over the same one.
    static QTemporaryDir data;
    settings_bench::UseFolders(data);
}

void BM_OpenHotKeyDialog(benchmark::State& state)
{
    PrepareHotKeyBench();
    // A reference into the shared configuration, so the table is emptied before it is filled and
    // again at the end, leaving no rows behind.
    HotKeyList& keys = GetConfig()->m_hotKeys;
    keys.clear();
    for (int function = 1; function <= 57; ++function) {
        HotKeyItem item;
        item.function = function;
        keys.push_back(item);
    }
    LoadHotKeyNames(keys, {&LoadLangString, &LoadTextRes});
    // Up to i = 35 the key is CTRL with a digit or a letter: i = 9 gives CTRL+9, 10 gives CTRL+A,
    // 35 gives CTRL+Z. From 36 on F1 to F12 take turns: 47 gives F12, 48 is F1 again and 56 ends
    // at F9, so F1 to F9 occur twice.
    for (int i = 0; i < 57; ++i)
        SetHotKeyText(keys[static_cast<size_t>(i)], i < 36 ? QStringLiteral("CTRL+%1").arg(QChar(i < 10 ? '0' + i : 'A' + i - 10))
                                                           : QStringLiteral("F%1").arg(i % 12 + 1));
    settings_bench::OpenAndPaint<CDlgHotKey>(state, {});
    keys.clear();
}
BENCHMARK(BM_OpenHotKeyDialog)->Unit(benchmark::kMillisecond);

void BM_KeyboardWizardFirstLetter(benchmark::State& state)
{
    PrepareHotKeyBench();
    std::vector<SymbolInfo> symbols;
    for (int i = 1; i <= 2000; ++i) {
        SymbolInfo s;
        s.codeId = 0x100000 + i;
        // The letter cycles through the alphabet: i = 4 gives E00004 and i = 30 gives E00030, so
        // 77 of the 2,000 codes begin with the E typed below.
        s.code = QStringLiteral("%1%2").arg(QChar('A' + i % 26)).arg(i, 5, 10, QLatin1Char('0'));
        s.name = s.names[0] = s.names[1] = QStringLiteral("商品%1").arg(i);
        s.names[2] = QStringLiteral("Product %1").arg(i);
        s.SetMarketKey(0x080301 + i % 7);
        symbols.push_back(s);
    }
    GetData()->Dict().SetSymbols(std::move(symbols));
    SetKBWizardProductSearch(&FindWizardProducts);
    SetKBWizardFormulaSearch(&FindWizardFormulas);
    KeyAngelService service;
    service.Create();
    int rows = 0;
    for (auto _ : state) {
        service.ShowKeyboardWizard(QChar(u'E'));
        rows = service.Popup()->Wizard()->List()->topLevelItemCount();
        state.PauseTiming();
        // Clearing is left out of the timing, and each round types its letter into an empty edit.
        service.Popup()->Wizard()->Edit()->clear();  // hides it too
        state.ResumeTiming();
    }
    service.Destroy();
    // The searches and the dictionary outlive this function, so they are emptied once the service
    // is gone.
    SetKBWizardProductSearch({});
    SetKBWizardFormulaSearch({});
    GetData()->Dict().SetSymbols({});
    state.counters["rows"] = rows;
    state.counters["budget_ms"] = 20;
}
BENCHMARK(BM_KeyboardWizardFirstLetter)->Unit(benchmark::kMillisecond);

}  // namespace
