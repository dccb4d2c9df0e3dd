/*
 * Copies a symbol record into a product's trade rule. The maker and the updater run the same
 * shared fill, which derives the point, the stop levels and, through RulePipSize, the pip size
 * from the rule's display name. That name must be set before the fill, as the maker does; an
 * update keeps the name the rule already has.
 */
#include "trade/hub/product_trade_rule.h"

#include "trade/store/trade_data.h"

namespace {

// Fields an update rewrites as well as the add.
void FillShared(ProductTradeRule& r, const QMR7_DATA_SYMBOL& s, const TradeRuleConfig& config)
{
    r.source = s.Source.toStdString();
    r.minLots = s.minVolume;
    r.maxLots = s.maxVolume;
    r.lotStep = s.volumeStep;
    r.valuePair[0] = static_cast<float>(s.buyInterest);
    r.valuePair[1] = static_cast<float>(s.sellInterest);
    r.contractSize = s.ContractSize;
    r.spreads[0] = s.spread;
    r.spreads[1] = s.spread2;
    r.digits = s.Digits;
    const uint32_t ratio = s.GetPipsRatio() != 0 ? s.GetPipsRatio() : 1;  // a ratio of 0 divides by 1
    // A StopLevel of 50 with a ratio of 10 gives 5 in both slots; the casts keep fractions, so 5
    // with 10 gives 0.5.
    r.stopLevels[0] = r.stopLevels[1] = static_cast<float>(s.StopLevel) / static_cast<float>(ratio);
    r.tradeState = s.uTradeState;
    r.enable = s.Enable;
    r.digitsInt = s.Digits;
    double point = 1.0;
    // Three digits give about 0.001; no digits leave 1.
    for (int i = 0; i < s.Digits; ++i)
        point *= 0.1;
    r.point = point;
    r.levelValues.clear();
    for (const SymbolLotChoice& c : s.lotChoices)
        r.levelValues.push_back(static_cast<float>(c.lots));
    r.pipSize = RulePipSize(QString::fromStdString(r.displayName), s.Digits, config);
}

}  // namespace

double RulePipSize(const QString& d, int digits, const TradeRuleConfig& config)
{
    if (d.contains(QLatin1String("JPY")))
        return 0.01;
    if (!config.silverCode.isEmpty() && d == config.silverCode)
        return 0.01;
    if (!config.goldCode.isEmpty() && d == config.goldCode) {
        double point = 1.0;
        for (int i = 0; i < digits; ++i)
            point *= 0.1;
        return point;
    }
    // Applied on updates too, so a product's pip size does not change at
    // its first update.
    if (d.contains(QLatin1String("CLWTI")))
        return 0.0001;
    // Names with CLWTI have returned above; here they would match the CL prefix and get 0.01.
    if (d.startsWith(QLatin1String("CL")) || d.startsWith(QLatin1Char('B')))
        return 0.01;
    return 0.0001;
}

std::unique_ptr<ProductTradeRule> MakeProductTradeRule(const QMR7_DATA_SYMBOL& symbol, const TradeRuleConfig& config)
{
    auto rule = std::make_unique<ProductTradeRule>();
    rule->displayName = symbol.DipName.toStdString();
    rule->pipsRatio = symbol.PipsRatio;
    FillShared(*rule, symbol, config);
    rule->largePipsRatio = symbol.LargePipsRatio;
    return rule;
}

void UpdateProductTradeRule(ProductTradeRule& rule, const QMR7_DATA_SYMBOL& symbol, const TradeRuleConfig& config)
{
    FillShared(rule, symbol, config);
    // The add takes the record's LargePipsRatio, while an update stores the pips ratio instead.
    rule.largePipsRatio = symbol.GetPipsRatio() != 0 ? symbol.GetPipsRatio() : 1;
}
