#pragma once
// The per-product trade rules the order dialogs read (lot limits, digits,
// stop levels, pip size), keyed by the symbol's display name and filled by
// the hub from the symbol records.
#include "libs/protocol/trade_records.h"

#include <QString>

#include <map>
#include <memory>
#include <string>
#include <vector>

struct TradeRuleConfig;

struct ProductTradeRule {
    std::string displayName;
    std::string source;
    double defaultLots = 0.1;
    double minLots = 0;
    double maxLots = 0;
    double lotStep = 0;
    float valuePair[2] = {0, 0};
    uint32_t contractSize = 0;
    float spreads[2] = {0, 0};
    uint8_t digits = 0;
    uint8_t pipsRatio = 0;
    uint32_t largePipsRatio = 0;
    float stopLevels[2] = {0, 0};
    uint8_t tradeState = 0;
    uint8_t enable = 0;
    int32_t digitsInt = 0;
    double point = 0;
    std::vector<float> levelValues;
    double pipSize = 0;
};

using ProductTradeRuleMap = std::map<std::string, std::unique_ptr<ProductTradeRule>>;

// Pip size by the display name: JPY products and silver 0.01, gold one
// point, crude ("CL...", except "CLWTI" 0.0001) and "B..." 0.01, others 0.0001.
double RulePipSize(const QString& displayName, int digits, const TradeRuleConfig& config);

// A new rule from a symbol record.
std::unique_ptr<ProductTradeRule> MakeProductTradeRule(const QMR7_DATA_SYMBOL& symbol, const TradeRuleConfig& config);
// Rewrites the fields an update of the symbol changes.
void UpdateProductTradeRule(ProductTradeRule& rule, const QMR7_DATA_SYMBOL& symbol, const TradeRuleConfig& config);
