// The title strip's product selector: the blocks and their products, the
// product menu under the product button and the button's text.
#include "chart/kline/title_strip.h"

#include "app/lang/lang_public.h"
#include "chart/kline/chart_page_views.h"
#include "chart/kline/chart_view_link.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "shell/business_views.h"
#include "trade/store/trade_data.h"
#include "trade/store/trade_side_records.h"
#include "ui/controls/png_button.h"
#include "ui/controls/popup_menu.h"
#include "ui/virtual/virtual_screen.h"

#include <QPointer>

#include <algorithm>

IChartPageViews& CTitleWnd::PageViews() const { return m_pPageViews ? *m_pPageViews : DefaultChartPageViews(); }

void CTitleWnd::FillBlockList() { m_blocks.FillBlockList(ProductBlockLists::MarketScope()); }

void CTitleWnd::BuildProductLists()
{
    m_blocks.BuildProductLists();
    // Without a view the id is 0, which the dictionary lookup skips, so the caption stays unless a
    // block names it.
    SetProductText(m_pView ? m_pView->ProductId() : 0);
}

std::unique_ptr<CPopupMenu> CTitleWnd::BuildProductMenu()
{
    // Must run before the menu is built: it also sets m_nProductId to the view's product, which
    // BuildMenu receives.
    BuildProductLists();
    return m_blocks.BuildMenu(ProductBlockLists::MarketScope(), m_nProductId);
}

void CTitleWnd::ShowProductMenu(bool rebuildOnly)
{
    // While the button has no window, the rectangle of the last opening is kept.
    if (const CPngButtonEx* b = Button(kIdProduct); b && b->IsCreated())
        m_productButtonRect = QRect(b->mapToGlobal(QPoint(0, 0)), b->size());
    const std::unique_ptr<CPopupMenu> menu = BuildProductMenu();
    // By now the lists, the current product and the caption are refreshed; the menu itself is
    // dropped.
    if (rebuildOnly)
        return;
    // QRect::bottom() is the last row inside, so one step leaves the button and the second makes
    // the gap. A top of 100 and height of 20 give 121, as in MenuPointUnder.
    const QPoint at(m_productButtonRect.left(), m_productButtonRect.bottom() + 1 + 1);
    const int chosen = menu->Track(at, m_pHost, true);
    if (chosen > 0)
        ChooseProduct(chosen);
}

void CTitleWnd::ChooseProduct(int32_t codeId)
{
    if (m_pView) {
        m_pView->SelectProduct(codeId, 0);
        if (m_pView->IsLinked()) {
            IChartPageViews& page = PageViews();
            const QObject* own = m_pView->ViewWindow();
            // A copy of guarded pointers: selecting a product may change the page's views or
            // destroy one, and a destroyed view then reads as null and is skipped.
            std::vector<QPointer<IChartViewWnd>> views;
            for (IChartViewWnd* v : page.ChartViews())
                views.emplace_back(v);
            for (const QPointer<IChartViewWnd>& v : views)
                if (v && v->m_bLinked && static_cast<const QObject*>(v.data()) != own)
                    v->SelectProduct(codeId, 0);
            if (page.CanSyncProduct())
                page.SyncSelectedProduct(codeId);
        }
    }
    // Runs without a view too, so the button still follows the choice.
    SetProductText(codeId);
}

void CTitleWnd::SetProductText(int32_t codeId)
{
    FillBlockList();
    // The first product counts as its own previous one: 12 stores 12 in both, then 15 leaves 12 as
    // previous. Both ids change even if no name is found below.
    m_nPrevProductId = m_nProductId == -1 ? codeId : m_nProductId;
    m_nProductId = codeId;
    QString name;
    if (m_blocks.FindName(codeId, name)) {
        // "XAU.s": the suffix after a dot goes; a dot at 0 or 1 is part of the name.
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        if (dot >= 2)
            name.truncate(dot);
        SetProductText(name);
        return;
    }
    SymbolInfo info;
    if (codeId == 0 || !GetData()->Dict().GetSymbolInfo(codeId, info))
        return;
    // Keeps the language index within the three names; an index of 5 would read the third.
    const int language = std::clamp(g_nLangIndex, 0, 2);
    name = info.names[language];
    if (language == 2) {
        const CTradeData* trade = GetTradeData();
        const TradeProduct* product =
            trade ? trade->FindProductBySource(CodeIdToString(codeId).toStdString()) : nullptr;
        // For this type a contract code replaces the name if one can be made. Otherwise the part
        // after the last slash is used, "A/B" becoming "B"; without a slash, lastIndexOf gives -1
        // and the whole name stays.
        if (product && product->symbol && product->symbol->type == 2) {
            QString contract;
            if (MakeContractCode(name, &contract))
                name = contract;
            else
                name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
        }
    }
    SetProductText(name);
}
