/*
 * Turns a product's snapshot into the text, colours, font and flags of single grid cells, and
 * hands them back as a CellFormat without touching the grid. The quote layout needs only the
 * snapshot, the previous one, the digits, palette and texts; the trade layout also needs
 * GatherTradeInputs to have run first, as that fills in digits, label and trade record. Figures
 * pass through Value, which folds unusable numbers into the empty marker, and HasQuote decides
 * whether most cells turn grey. The direction table is the one state carried between calls: it
 * lets an unchanged price keep the colour of its last move. Separately, OrderCryptoRows sorts page
 * indexes by symbol name and number.
 */
#include "quote/grid/quote_row_format.h"

#include "app/color/color_manager.h"
#include "app/common/common_helpers.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "data/server_clock.h"
#include "libs/protocol/trade_records.h"
#include "platform/locale_numbers.h"
#include "trade/store/trade_data.h"

#include <cmath>
#include <map>
#include <utility>

namespace quote_grid {

namespace {

// Positions of the number block as the quote list names them.
enum Pos : int {
    // Each position counts 4-byte words, so kVolume lies at byte 20. kQuoteTime is read as an
    // integer, the others as floats.
    kPrevClose = 0, kOpen = 1, kHigh = 2, kLow = 3, kLast = 4, kVolume = 5, kVolume2 = 6, kAmount = 7,
    kChange = 8, kAsk = 9, kBid = 10, kVolume3 = 11, kVolume4 = 12, kQuoteTime = 13,
};

// Also serves as a test value: some cells compare their text with it to choose grey.
const QString kDash = QStringLiteral("---");

// Value turns infinities and NaN into this marker, so one test covers those as well.
bool IsMarker(float v) { return quote_record::IsEmptyValue(v); }

// nz(v): not zero once rounded to 4 decimals; the marker is never "not zero".
bool NotZero(float v)
{
    if (IsMarker(v))
        return false;
    // 0.00004 rounds to 0.0000 and counts as zero, while 0.0001 does not.
    return std::fabs(RoundToDigitsDouble(4, v) - RoundToDigitsDouble(4, 0.0)) > 1e-5;
}

QString P(float v, int digits) { return FormatPrice(v, digits, false); }

// Unlike P, answers the dash for the marker itself before any formatting.
QString PD(float v, int digits) { return IsMarker(v) ? kDash : FormatPriceOrDash(false, v, digits); }

// The record holds fractions: 0.0123 becomes "1.23%". Column 14 of the trade layout reads the sign
// back from this text, so the format matters there.
QString Percent(float v)
{
    if (IsMarker(v))
        return kDash;
    const double p = static_cast<double>(v) * 100.0;
    // No "-0.00%": a value that shows as zero has no sign.
    return QString::asprintf("%.2f%%", std::fabs(p) < 0.005 ? 0.0 : p);
}

QString TimeText(int64_t t)
{
    // Zero and all ones mean no time. The last test catches all ones in a 64-bit value that was
    // not sign-extended; QuoteTime yields -1 for it.
    if (t == 0 || t == -1 || t == 0xFFFFFFFFll)
        return kDash;
    TimeInfo ti;
    GetDisplayTimeFields(t, ti);
    return QString::asprintf("%d-%d-%d %02d:%02d:%02d", ti.year, ti.month, ti.day, ti.hour, ti.minute, ti.second);
}

int64_t QuoteTime(const MarketInfo& m) { return static_cast<int32_t>(m.U32(4 * kQuoteTime)); }

// A price against its reference: rise, fall, grey without a reference, and
// the flat colour where the comparison answers 0 (black cannot be read on
// the dark grid).
COLORREF Compare(float digits, float v, float reference, COLORREF flat)
{
    const COLORREF c = GetConfig()->GetPriceCompareColor(digits, v, reference);
    return c == 0 ? flat : c;
}

COLORREF Flat(int skin) { return BySkin(skin, 0xD7D1C7, 0x333333); }

COLORREF Sign(float v) { return GetConfig()->GetSignColor(v); }

// The volume-changed rule: the same product's figure in the previous page.
COLORREF VolumeColour(const QuoteRowInputs& in, int position)
{
    // Without the product's earlier figures there is nothing to compare, so the plain colour is
    // used.
    if (!in.previous)
        return in.palette->volume;
    const float now = Value(*in.snapshot, position), before = Value(*in.previous, position);
    // Missing in both pages is no change; missing in only one is a change.
    if (IsMarker(now) || IsMarker(before))
        return IsMarker(now) == IsMarker(before) ? in.palette->volume : in.palette->volumeChanged;
    const double diff = RoundToDigitsDouble(4, now) - RoundToDigitsDouble(4, before);
    return std::fabs(diff) > 1e-5 ? in.palette->volumeChanged : in.palette->volume;
}

// The change highlight of column 1: the shown number moved by more than 1e-6.
bool LastMoved(const QString& oldText, const QString& newText)
{
    // Compares the numbers as shown, so a move hidden by rounding is none: with two digits, 1.2341
    // to 1.2349 reads "1.23" both times.
    const double before = platform::LeadingDouble(oldText.toStdString());
    const double after = platform::LeadingDouble(newText.toStdString());
    return std::fabs(after - before) > 1e-6;
}

QString TwoDecimals(float v) { return IsMarker(v) ? kDash : QString::asprintf("%.2f", static_cast<double>(v)); }

// Gives ask minus bid in units of the pip ratio. With 5 digits and ratio 10 a unit is 0.0001, so
// 1.10025 against 1.10010 is 1.5 units, and the ratio's power of ten sets the one decimal.
QString SpreadText(const QuoteRowInputs& in)
{
    const float ask = Value(*in.snapshot, kAsk), bid = Value(*in.snapshot, kBid);
    if (IsMarker(ask) || IsMarker(bid))
        return kDash;
    // The cap keeps the conversion to int within range.
    const int r = static_cast<int>(std::min<uint32_t>(in.pipsRatio, 1000000000u));
    double point = std::pow(10.0, -in.digits) * r;
    // A ratio of 0 would divide by zero; the raw price difference is used instead.
    if (!(point > 0))
        point = 1.0;
    const double points = (RoundPrice(in.digits, ask) - RoundPrice(in.digits, bid)) / point;
    if (!std::isfinite(points))
        return kDash;
    QString text = QString::asprintf("%.*f", r > 0 ? IntLog10(r) : 0, points);
    // A text such as "0.0" is shortened to a plain "0".
    bool onlyZeros = true;
    for (QChar c : text)
        onlyZeros = onlyZeros && (c == QLatin1Char('0') || c == QLatin1Char('.'));
    return onlyZeros ? QStringLiteral("0") : text;
}

}  // namespace

// A record can be marked valid and still have no quote: its time must also be neither zero nor all
// ones.
bool HasQuote(const MarketInfo& m)
{
    const uint32_t t = m.U32(4 * kQuoteTime);
    return m.valid != 0 && t != 0 && t != 0xFFFFFFFFu;
}

// position is a word index, not a byte offset. Anything not finite comes back as the empty marker,
// so callers need no further check for NaN.
float Value(const MarketInfo& m, int position)
{
    const float v = m.F(static_cast<size_t>(position) * 4);
    return std::isfinite(v) ? v : quote_record::EmptyValue();
}

// A code the dictionary does not know is shown with 3 digits.
int GetSymbolDigits(int32_t codeId)
{
    SymbolInfo info;
    return GetData()->Dict().GetSymbolInfo(codeId, info) ? info.digits : 3;
}

// Chooses text and colour by column id and the kind, 1 to 3 as FormatRow passes it. oldText
// matters only to column 1, which compares it with the new text.
CellFormat FormatQuoteCell(int kind, int columnId, const QuoteRowInputs& in, const QString& oldText)
{
    const MarketInfo& m = *in.snapshot;
    const QuotePalette& pal = *in.palette;
    const int d = in.digits;
    const bool valid = HasQuote(m);
    const COLORREF flat = Flat(in.skin);
    const float prevClose = Value(m, kPrevClose);
    // Colours compare at 2 digits whatever the product's own digits, which set only the text.
    auto cmp = [&](float v) { return Compare(2, v, prevClose, flat); };
    auto price = [&](float v) { return NotZero(v) ? P(v, d) : kDash; };

    // Ids a kind does not handle fall to the default.
    int id = columnId;
    // -1 matches no case, so the column shows the dash. These three belong to kind 1 only.
    if (kind != 1 && (id == 276 || id == 277 || id == 279))
        id = -1;
    if (kind == 1 && (id == 532 || id == 533 || id == 534 || id == 1046))
        id = -1;
    // Together with the test above, this leaves column 1046 to kind 3.
    if (kind == 2 && id == 1046)
        id = -1;

    CellFormat f;
    COLORREF colour = pal.defaultText;
    switch (id) {
    case 0: f.text = m.code; colour = pal.name; break;
    case 8: f.text = m.name; colour = pal.name; break;
    case 1: {
        const float last = Value(m, kLast);
        f.text = price(last);
        colour = cmp(last);
        // The change mark needs a real price, a valid quote and a shown number that moved; a mere
        // redraw does not set it.
        f.changed = NotZero(last) && valid && LastMoved(oldText, f.text);
        break;
    }
    case 2:
    case 3: {
        const float v = Value(m, id == 2 ? kAsk : kBid);
        f.text = price(v);
        // For kind 2 a special price value stands for a market price, and the loaded text is shown
        // in its place.
        if (kind == 2 && !IsMarker(v) && std::fabs(RoundToDigitsDouble(4, v) - kMarketPriceMarker) <= 1e-5)
            f.text = in.strings[0];
        colour = cmp(v);
        f.font = CellFont::Price;
        f.flash = true;
        break;
    }
    case 4: {
        const float change = Value(m, kChange);
        // Both figures must be nonzero: a change without a last price is not shown.
        f.text = NotZero(Value(m, kLast)) && NotZero(change) ? FormatPrice(change, d, true) : kDash;
        colour = Sign(change);
        break;
    }
    case 5: f.text = TimeText(QuoteTime(m)); colour = pal.time; break;
    case 6: f.text = FormatVolume(Value(m, kVolume)); colour = VolumeColour(in, kVolume); break;
    case 7:
        // The same word is formatted as a volume for kind 1 and as an amount for the other kinds.
        f.text = kind == 1 ? FormatVolume(Value(m, kVolume2)) : FormatAmount(Value(m, kVolume2));
        colour = VolumeColour(in, kVolume2);
        break;
    case 9:
    case 10:
    case 11: {
        // Ids 9, 10 and 11 map to positions 1, 2 and 3: open, high and low.
        const float v = Value(m, id - 8);
        f.text = price(v);
        colour = cmp(v);
        break;
    }
    case 12:
        if (kind == 1) {
            f.text = P(prevClose, d);
            // Compared with itself, the previous close takes the colour for an equal price, or the
            // flat one where the comparison answers 0.
            colour = Compare(2, prevClose, prevClose, flat);
        } else {
            f.text = kDash;
        }
        break;
    case 13:
        if (kind == 1) {
            f.text = FormatAmount(Value(m, kAmount));
            colour = VolumeColour(in, kAmount);
        } else {
            f.text = kDash;
        }
        break;
    case 14: {
        // The word that holds this ratio depends on the kind, as it does for column 17 below.
        const float v = Value(m, kind == 2 ? 21 : 19);
        f.text = NotZero(Value(m, kLast)) && NotZero(v) ? Percent(v) : kDash;
        colour = Sign(v);
        break;
    }
    case 17: {
        const float v = Value(m, kind == 2 ? 22 : 20);
        // The previous close must be nonzero, or the column shows the dash; Percent can also
        // answer the dash for a missing ratio, so the colour is chosen from the text.
        f.text = NotZero(prevClose) ? Percent(v) : kDash;
        colour = f.text == kDash ? kGrey : Sign(v);
        break;
    }
    case 18: f.text = FormatVolume(Value(m, kVolume4)); colour = pal.count; break;
    case 19: f.text = FormatVolume(Value(m, kVolume3)); colour = pal.count; break;
    case 26: f.text = QString::number(m.listPosition); colour = pal.time; break;
    case 276: f.text = TwoDecimals(Value(m, 18)); break;
    // Unlike columns 276 and 279, a zero here is shown as the dash.
    case 277: f.text = NotZero(Value(m, 28)) ? TwoDecimals(Value(m, 28)) : kDash; break;
    case 279: f.text = TwoDecimals(Value(m, 17)); break;
    case 280:
    case 281:
        if (kind == 1) {
            const float v = Value(m, id == 280 ? 26 : 27);
            f.text = P(v, d);
            colour = cmp(v);
        } else {
            f.text = kDash;
        }
        break;
    case 532:
        f.text = P(prevClose, d);
        colour = Compare(2, prevClose, prevClose, flat);
        break;
    case 533: f.text = FormatVolume(Value(m, 18)); colour = VolumeColour(in, 18); break;
    case 534: {
        const float v = Value(m, 16);
        f.text = price(v);
        colour = cmp(v);
        break;
    }
    case 1046: f.text = m.zeroWord == 1 ? in.strings[1] : in.strings[2]; colour = pal.name; break;
    default: f.text = kDash; break;  // 15, 16 and every id the kind does not handle
    }
    // Applied last, so a row without a quote is grey in each column whatever the case above chose.
    f.textColour = valid ? colour : kGrey;
    return f;
}

// Records 1 for a rise, 2 for a fall and 0 for neither. The tolerance is a tenth of the last
// digit: with 2 digits it is 0.001, so 1.24 to 1.25 is a rise. A previous value below the
// tolerance counts as no reference and gives 0. There is one entry per code, so the ask and bid
// columns share it and the later call wins.
void PriceDirectionTable::SetPriceDirection(double value, double previous, int32_t codeId, int digits)
{
    const double tolerance = std::pow(10.0, -(digits + 1));
    int direction = 0;
    if (previous >= tolerance) {
        if (value - previous > tolerance)
            direction = 1;
        else if (previous - value > tolerance)
            direction = 2;
    }
    for (int i = 0; i < m_used; ++i)
        if (m_entries[static_cast<size_t>(i)].codeId == codeId) {
            m_entries[static_cast<size_t>(i)].direction = direction;
            return;
        }
    // A full table still updates the codes it holds but takes no new ones; those read back as 0.
    if (m_used >= kCapacity)
        return;
    m_entries[static_cast<size_t>(m_used++)] = {codeId, direction};
}

// A code never recorded answers 0, the same as no direction, and GetDirectionColor makes that
// grey.
int PriceDirectionTable::GetPriceDirection(int32_t codeId) const
{
    for (int i = 0; i < m_used; ++i)
        if (m_entries[static_cast<size_t>(i)].codeId == codeId)
            return m_entries[static_cast<size_t>(i)].direction;
    return 0;
}

COLORREF GetDirectionColor(int direction)
{
    // The colours the comparison gives for a value above or below its reference.
    const CConfig* config = GetConfig();
    // Sample prices, 2 against 1 and below 1 against 2, draw the rise and fall colours from the
    // configuration, so recorded moves match live ones.
    if (direction == 1)
        return config->GetPriceCompareColor(2, 2.0f, 1.0f);
    if (direction == 2)
        return config->GetPriceCompareColor(2, 1.0f, 2.0f);
    return kGrey;
}

// background is the cell's present colour, needed by the ask and bid columns. directions is both
// read and updated, so the calls are not independent of each other.
CellFormat FormatTradeCell(int columnId, const QuoteRowInputs& in, const QString& oldText, COLORREF background,
                           PriceDirectionTable& directions)
{
    const MarketInfo& m = *in.snapshot;
    const int d = in.digits;
    const int skin = in.skin;
    const bool valid = HasQuote(m);
    const COLORREF flat = Flat(skin);
    const COLORREF plain = BySkin(skin, 0xD6D6D6, 0x333333);
    const COLORREF t = valid ? plain : kGrey;
    const float prevClose = Value(m, kPrevClose);

    CellFormat f;
    f.selectedBackground = BySkin(skin, 0x424242, 0xEDDCB9);
    // Odd and even rows get alternating stripes, except in columns 2 and 3, whose background shows
    // the price's direction.
    if (columnId != 2 && columnId != 3)
        f.background = in.row % 2 == 0 ? BySkin(skin, 0x1E1E1E, 0xD6DED7) : BySkin(skin, 0x1A1A1A, 0xD1D1D1);
    f.textColour = t;
    switch (columnId) {
    case 0: f.text = GetNameAfterSlash(in.tradeSymbolName); break;
    case 8:
        f.text = in.label;
        f.font = CellFont::Shared;
        // The code is attached only where a label is shown, so an empty name cell gets no new item
        // data.
        if (!f.text.isEmpty())
            f.itemData = m.codeId;
        break;
    case 1: {
        const float last = Value(m, kLast);
        f.text = PD(last, d);
        f.textColour = valid ? Compare(2, last, prevClose, flat) : kGrey;
        // An empty old text means the cell is being filled for the first time, which is not a
        // change.
        f.changed = !oldText.isEmpty() && NotZero(last) && valid && LastMoved(oldText, f.text);
        break;
    }
    case 2:
    case 3: {
        const int pos = columnId == 2 ? kAsk : kBid;
        const float v = Value(m, pos);
        f.text = PD(v, d);
        f.clearFlag = true;
        f.font = CellFont::Price;
        f.textColour = kWhite;
        // Without a quote the cell is grey and the direction table is left as it was.
        if (!valid) {
            f.background = kGrey;
            break;
        }
        // A missing earlier price, whether the product is new or its figure is empty, becomes
        // reference 0.
        const float before = in.previous ? Value(*in.previous, pos) : 0.0f;
        const float reference = IsMarker(before) ? 0.0f : before;
        const COLORREF c = IsMarker(v) ? 0 : GetConfig()->GetPriceCompareColor(static_cast<float>(d), v, reference);
        // A comparison that gives a colour is shown and recorded. One that gives 0 falls back on
        // the recorded direction, so a price that stands still keeps its last colour.
        if (c != 0) {
            f.background = c;
            directions.SetPriceDirection(v, reference, m.codeId, d);
        } else {
            const COLORREF recorded = GetDirectionColor(directions.GetPriceDirection(m.codeId));
            // Set only when it differs; otherwise the optional stays empty and ApplyCell leaves
            // the background alone.
            if (recorded != background)
                f.background = recorded;
        }
        break;
    }
    case 4: {
        const float change = Value(m, kChange);
        f.text = IsMarker(change) ? kDash : FormatPriceOrDash(true, change, d);
        f.textColour = valid ? Sign(change) : kGrey;
        break;
    }
    case 5:
        f.text = TimeText(QuoteTime(m));
        f.textColour = plain;
        f.font = CellFont::Shared;
        break;
    case 9: {
        const float v = Value(m, kOpen);
        f.text = PD(v, d);
        f.textColour = valid ? Compare(2, v, prevClose, flat) : kGrey;
        break;
    }
    case 10:
    case 11: {
        const float v = Value(m, columnId == 10 ? kHigh : kLow);
        f.text = PD(v, d);
        f.textColour = valid ? GetConfig()->GetPriceCompareColorOrFlat(static_cast<float>(d), v, prevClose) : plain;
        f.font = CellFont::Shared;
        break;
    }
    case 12:
        f.text = PD(prevClose, d);
        f.textColour = valid ? Compare(2, prevClose, prevClose, flat) : kGrey;
        break;
    case 14: {
        const float v = Value(m, 16);
        f.text = Percent(v);
        const int mode = GetUserUsageHabit()->m_nUpDownColorMode;
        // The colour follows the text rather than the value, so -0.00004, shown as "0.00%", is
        // flat and not a fall.
        if (!valid || f.text == kDash)
            f.textColour = kGrey;
        else if (f.text.startsWith(QLatin1Char('-')))
            f.textColour = GetColorManager()->GetDownColor(mode);
        else if (f.text == QLatin1String("0.00%"))
            f.textColour = flat;
        else
            f.textColour = GetColorManager()->GetUpColor(mode);
        break;
    }
    case 15:
    case 16: {
        // The rates come from the trade symbol record and are already percentages, so they are not
        // multiplied by 100 as Percent would do.
        const double rate = columnId == 15 ? in.sellInterest : in.buyInterest;
        f.text = in.hasRecord && std::isfinite(rate) ? QString::asprintf("%.2f%%", rate) : kDash;
        f.font = CellFont::Shared;
        break;
    }
    case 17: {
        const float v = Value(m, 17);
        f.text = Percent(v);
        f.textColour = valid && f.text != kDash ? Sign(v) : kGrey;
        break;
    }
    case 21:
        f.text = SpreadText(in);
        f.font = CellFont::Shared;
        break;
    case 22:
        f.text = kDash;
        // Leaves the cell's own text colour in place.
        f.textColour.reset();
        break;
    case 26: f.text = QString::number(m.listPosition); break;
    case 30:
        // Only a tradable product shows its default lots; FormatRow then copies f.lots into the
        // snapshot.
        if (in.tradable) {
            f.text = QString::asprintf("%.2f", in.defaultLots);
            f.lots = in.defaultLots;
        } else {
            f.text = kDash;
        }
        f.textColour = plain;
        break;
    case 1536: f.text = in.hasRecord && in.endTime != 0 ? TimeText(in.endTime) : kDash; break;
    default: f.text = kDash; break;
    }
    return f;
}

// Needs in.snapshot set beforehand. The trade status gives digits and name; the trade product,
// found by the code's text, gives the symbol record, which may be missing, and the default lots.
void GatherTradeInputs(QuoteRowInputs& in, int nameDisplayMode)
{
    const MarketInfo& m = *in.snapshot;
    CTradeData* td = GetTradeData();
    ProductTradeStatus status;
    td->GetTradeStatus(m.codeId, &status);
    in.digits = status.digits;
    in.tradeSymbolName = status.symbolName;
    const TradeProduct* product = td->FindProductBySourceText(CodeIdToString(m.codeId));
    const QMR7_DATA_SYMBOL* record = product ? product->symbol : nullptr;
    in.hasRecord = record != nullptr;
    if (record) {
        in.buyInterest = record->buyInterest;
        in.sellInterest = record->sellInterest;
        in.endTime = record->endtime;
        in.pipsRatio = record->GetPipsRatio();
    }
    int tradeStatus = 0;
    in.tradable = product && IsQuoteTradable(m.codeId, &tradeStatus);
    in.defaultLots = product ? product->defaultLots : 0;

    in.label.clear();
    // Without a name after the slash the label stays empty, and so does column 8.
    if (GetNameAfterSlash(in.tradeSymbolName).isEmpty())
        return;
    SymbolInfo info;
    // A product missing from the dictionary is labelled with the snapshot's own name, whatever the
    // display mode.
    if (!GetData()->Dict().GetSymbolInfo(m.codeId, info)) {
        in.label = m.name;
        return;
    }
    if (nameDisplayMode == 1) {
        in.label = info.names[1];
    } else if (nameDisplayMode == 2) {
        in.label = info.code;
        // For type 2 the label is the contract code, or the product name after its slash when none
        // can be made. product cannot be null here, since record came from it.
        if (record && record->type == 2) {
            QString contract;
            in.label = MakeContractCode(info.code, &contract) && !contract.isEmpty()
                           ? contract
                           : GetNameAfterSlash(QString::fromStdString(product->name));
        }
    } else {
        in.label = info.name;
    }
}

// Puts the three named bases first, then sorts by letters and by number as a value: SOLUSD2,
// ETHUSD, BTCUSD10, BTCUSD2 come out as BTCUSD2, BTCUSD10, ETHUSD, SOLUSD2. Entries with equal
// letters and number share one place and the later one stays, so the result can be shorter than
// the input.
std::vector<int> OrderCryptoRows(const std::vector<CryptoRowEntry>& entries)
{
    // group -> base name -> number -> page index
    std::array<std::map<std::string, std::map<int64_t, int>>, 2> groups;
    for (const CryptoRowEntry& e : entries) {
        std::string letters, digits;
        SplitCodeLettersDigits(e.symbolName, &letters, &digits);
        int64_t number = 0;
        // A name without digits counts as number 1 and so comes before number 2 of the same base.
        if (digits.empty()) {
            number = 1;
        } else {
            for (char c : digits) {
                const int64_t digit = c - '0';
                // The test runs before the multiplication, so a very long number stops at
                // INT64_MAX instead of overflowing, and stays there for the remaining digits.
                number = number > (INT64_MAX - digit) / 10 ? INT64_MAX : number * 10 + digit;
            }
        }
        const bool first = letters == "BTCUSD" || letters == "ETHUSD" || letters == "LTCUSD";
        groups[first ? 0 : 1][letters][number] = e.pageIndex;
    }
    std::vector<int> order;
    // The maps iterate in ascending key order, so walking them is the sort.
    for (const auto& group : groups)
        for (const auto& [base, numbers] : group)
            for (const auto& [number, index] : numbers)
                order.push_back(index);
    return order;
}

}  // namespace quote_grid
