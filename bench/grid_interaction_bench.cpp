// Budgets: a local sort of 500 rows by a real-number column at most 2 ms;
// copying a 500 x 30 selection to clipboard text at most 5 ms; one
// keystroke in the keyboard wizard (search and list fill) over 5,000
// products, 60 hot keys and 200 formulas at most 2 ms.
// Measured on a loaded 8-core machine: the sort about 0.7 ms (reading plain
// decimals directly; through QString::toDouble it took 18 ms), the copy about
// 2 ms, the keystroke about 1.6 ms of CPU and 2.4 ms of wall time when all
// 5,000 products match (nearly all of it making and freeing the list rows).
#include "app/config/config.h"
#include "app/hotkeys/hot_key_table.h"
#include "ui/controls/kb_wizard.h"
#include "ui/grid/grid_ctrl.h"

#include <QApplication>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

QString Price(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return QString::fromLatin1(buf);
}

struct PriceGrid {
    QWidget window;
    CGridCtrl* grid = new CGridCtrl();
    PriceGrid()
    {
        window.resize(1280, 800);
        grid->Create(QRect(0, 0, 1280, 800), &window, 1);
        grid->SetColumnCount(30);
        grid->SetRowCount(501);
        grid->SetFixedRowCount(1);
        for (int c = 0; c < 30; ++c) {
            grid->SetItemData(0, c, c + 1);
            grid->SetColumnWidth(c, 70);
            grid->SetColumnSortType(c, 3);
        }
        Fill();
    }
    void Fill()
    {
        unsigned seed = 7;
        for (int r = 1; r <= 500; ++r)
            for (int c = 0; c < 30; ++c) {
                seed = seed * 1103515245u + 12345u;
                grid->SetItemText(r, c, Price(100000 + (seed >> 8) % 200000 / 100.0));
            }
    }
};

void BM_SortRealColumn(benchmark::State& state)
{
    state.counters["budget_ms"] = 2;
    // Sorting by two unrelated columns in turn: each sort starts from an order
    // the other one left, random with respect to its own column.
    PriceGrid g;
    int i = 0;
    for (auto _ : state)
        g.grid->SortItems((i++ % 2) ? 3 : 7, true);
}
BENCHMARK(BM_SortRealColumn)->Unit(benchmark::kMillisecond);

void BM_CopySelection(benchmark::State& state)
{
    state.counters["budget_ms"] = 5;
    PriceGrid g;
    g.grid->SetSelectedRange(1, 0, 500, 29);
    for (auto _ : state)
        benchmark::DoNotOptimize(g.grid->CopyTextFromGrid());
}
BENCHMARK(BM_CopySelection)->Unit(benchmark::kMillisecond);

void BM_WizardKeystroke(benchmark::State& state)
{
    state.counters["budget_ms"] = 2;
    HotKeyList& keys = GetConfig()->m_hotKeys;
    keys.clear();
    for (int i = 0; i < 60; ++i) {
        HotKeyItem item{};
        SetHotKeyText(item, QStringLiteral("%1+ENTER").arg(i * 7));
        keys.push_back(item);
    }
    std::vector<KBWizardFormula> formulas;
    for (int i = 0; i < 200; ++i)
        formulas.push_back({QStringLiteral("F%1").arg(i), QStringLiteral("formula %1").arg(i)});
    std::vector<KBWizardProduct> products;
    for (int i = 0; i < 5000; ++i)
        products.push_back({QStringLiteral("%1").arg(600000 + i), QStringLiteral("Product %1").arg(i), i});
    SetKBWizardFormulaSearch([&formulas](const QString& text, std::vector<KBWizardFormula>& out) {
        for (const auto& f : formulas)
            if (out.size() < 50 && f.name.contains(text))
                out.push_back(f);
    });
    SetKBWizardProductSearch([&products](const QString& text, std::vector<KBWizardProduct>& out) {
        for (const auto& p : products)
            if (p.code.contains(text))
                out.push_back(p);
    });
    QWidget owner;
    owner.resize(200, 240);
    auto* wizard = new CKBWizard();
    wizard->Create(QRect(0, 0, 200, 240), &owner);
    owner.show();
    const QString texts[] = {QStringLiteral("60"), QStringLiteral("601"), QStringLiteral("6012")};
    int i = 0;
    for (auto _ : state)
        wizard->SetEditText(texts[i++ % 3]);
    SetKBWizardFormulaSearch({});
    SetKBWizardProductSearch({});
    keys.clear();
}
BENCHMARK(BM_WizardKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace
