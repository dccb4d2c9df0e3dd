/*
 * Stores the last order inputs of a product in OrderInfo.ini, one section per product code, and
 * puts them back into a ticket. LoadOrderInputs fills an OrderInputs, ApplyOrderInputs turns it
 * into edit texts, and RememberOrderInputs takes the ticket's lots and points mode back and saves
 * the keys of its page. The text "0" stands for a value that was not remembered. The last three
 * functions read or write market keys directly, without a ticket.
 */
#include "orders/core/order_inputs_file.h"

#include "orders/core/order_input_rules.h"
#include "trade/store/order_info_section.h"
#include "trade/store/trade_data.h"

#include "app/common/common_helpers.h"
#include "app/config/config.h"
#include "platform/locale_numbers.h"
#include "platform/profile_ini.h"

#include <algorithm>
#include <vector>

namespace {
constexpr int kValueChars = 260;  // the buffer the values were always read into
const QString kZero = QStringLiteral("0");

QString OrderInfoFile() { return TradeUserFilePath(QStringLiteral("OrderInfo.ini")); }

QString ReadText(const QString& section, const QString& key, const QString& file)
{
    return platform::ReadProfileString(section, key, kZero, file, kValueChars);
}

// Both sides at 4 decimals, with 1e-5 of tolerance.
bool Below(double a, double b) { return RoundToDigitsDouble(4, a) < RoundToDigitsDouble(4, b) - 1e-5; }
}  // namespace

bool LoadOrderInputs(const std::string& productCode, OrderInputs& inputs)
{
    // Reset before the section check, so a refused product code does not leave another product's
    // inputs in place.
    inputs = OrderInputs{};
    const QString section = QString::fromStdString(productCode);
    if (!UsableSection(section))
        return false;
    const QString file = OrderInfoFile();
    inputs.band = ReadText(section, QStringLiteral("Band"), file);
    inputs.hands = ReadText(section, QStringLiteral("Hands"), file);
    inputs.conPrice = ReadText(section, QStringLiteral("ConPrice"), file);
    inputs.conHands = ReadText(section, QStringLiteral("ConHands"), file);
    inputs.nPips = platform::ReadProfileInt(section, QStringLiteral("nPips"), 0, file);
    inputs.conPips = platform::ReadProfileInt(section, QStringLiteral("ConPips"), 0, file);
    return true;
}

bool SaveOrderInputs(const std::string& productCode, const OrderInputs& inputs, OrderPage page)
{
    const QString section = QString::fromStdString(productCode);
    if (!UsableSection(section))
        return false;
    std::vector<platform::ProfileWrite> writes;
    // Collects the three keys of one page, so the other page's remembered values stay in the file
    // as they are.
    if (page == OrderPage::Market) {
        writes = {{section, QStringLiteral("Band"), inputs.band},
                  {section, QStringLiteral("Hands"), inputs.hands},
                  {section, QStringLiteral("nPips"), QString::number(inputs.nPips)}};
    } else {
        writes = {{section, QStringLiteral("ConPrice"), inputs.conPrice},
                  {section, QStringLiteral("ConHands"), inputs.conHands},
                  {section, QStringLiteral("ConPips"), QString::number(inputs.conPips)}};
    }
    // Most orders repeat the last inputs: then the folder and the file are
    // left alone.
    const QString file = OrderInfoFile();
    if (platform::ProfileHolds(writes, file))
        return true;
    // The folder has to be there before the file is written; when its path comes back empty,
    // nothing is written and the save fails.
    return !GetConfig()->EnsureUserDir().isEmpty() && platform::WriteProfileStrings(writes, file);
}

bool RememberOrderInputs(OrderTicket& ticket)
{
    OrderInputs& in = ticket.inputs;
    if (ticket.IsMarket()) {
        in.hands = ticket.lotsText;
        in.nPips = ticket.pointsMode ? 1 : 0;
    } else {
        // The entered price is not kept: "0" makes a later ApplyOrderInputs treat it as not
        // remembered.
        in.conPrice = kZero;
        in.conHands = ticket.lotsText;
        in.conPips = ticket.pointsMode ? 1 : 0;
    }
    return SaveOrderInputs(ticket.product.code, in, ticket.page);
}

double RememberedLots(const OrderProduct& product, const QString& hands)
{
    if (hands != kZero) {
        const double lots = platform::LeadingDouble(hands);
        // Brings stored lots into the product's present range: with limits of 0.01 and 50, "80"
        // gives 50. A zero in another form, such as "0.000000", also comes here and gives the
        // minimum.
        if (Below(lots, product.minVolume))
            return product.minVolume;
        if (Below(product.maxVolume, lots))
            return product.maxVolume;
        return lots;
    }
    const double smallest = *std::min_element(product.quickLots.begin(), product.quickLots.end());
    return Below(smallest, product.minVolume) ? product.minVolume : smallest;
}

void ApplyOrderInputs(OrderTicket& ticket, bool market, bool setLots)
{
    const OrderInputs& in = ticket.inputs;
    const uint32_t maxBand = ticket.product.maxBand;
    if (market) {
        // Read unsigned: a negative band counts as too large.
        const auto band = static_cast<uint32_t>(platform::LeadingInt(in.band));
        // A stored -1 reads as 4294967295, which is above the limit, so the maximum band is shown,
        // as it is for "0".
        ticket.bandOrPriceText = in.band != kZero && band <= maxBand ? QString::number(band) : QString::number(maxBand);
    } else {
        ticket.bandOrPriceText = in.conPrice != kZero ? in.conPrice : QString::number(maxBand);
    }
    if (setLots)
        ticket.lotsText = QString::fromStdString(
            platform::FormatFixed(RememberedLots(ticket.product, market ? in.hands : in.conHands), 2));
    // Comes last because a change of mode converts the checked stops around the reference price,
    // which on the pending page is read from the price text written above.
    SetPointsMode(ticket, (market ? in.nPips : in.conPips) != 0);
}

int ReadOrderBand(const QString& productCode)
{
    if (!UsableSection(productCode))
        return -1;
    // -1 marks a missing key as well as an unusable section, so a caller can tell both from a
    // stored band of 0.
    return platform::ReadProfileInt(productCode, QStringLiteral("Band"), -1, OrderInfoFile());
}

bool WriteOrderBand(const QString& productCode, const QString& band)
{
    if (!UsableSection(productCode) || GetConfig()->EnsureUserDir().isEmpty())
        return false;
    return platform::WriteProfileString(productCode, QStringLiteral("Band"), band, OrderInfoFile());
}

bool WriteOneClickInputs(const QString& productCode, double lots, int band)
{
    if (!UsableSection(productCode) || GetConfig()->EnsureUserDir().isEmpty())
        return false;
    const QString hands = QString::fromStdString(platform::FormatFixed(lots, 6));
    // These are the market page's keys, so a later LoadOrderInputs for the product returns these
    // lots and this band as its market inputs.
    return platform::WriteProfileStrings(
        {{productCode, QStringLiteral("Hands"), hands}, {productCode, QStringLiteral("Band"), QString::number(band)}},
        OrderInfoFile());
}
