// CMarketWnd: the field tables, the quote's request rule and the painting.
#include "chart/intraday/market_panel_wnd.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/lang/lang_public.h"
#include "chart/intraday/intraday_product_digits.h"
#include "chart/kline/product_price_digits.h"
#include "chart/intraday/quote_panel_values.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "data/quote_request_counter.h"
#include "platform/locale_numbers.h"
#include "ui/virtual/virtual_screen.h"

#include <cmath>

namespace {

using Rule = CMarketWnd::Rule;
constexpr uint32_t kLine = paint::DT_VCENTER | paint::DT_SINGLELINE;

QString Printed(const char* format, double value) { return QString::fromStdString(platform::FormatC(format, value)); }

}  // namespace

// Each entry holds a label's text id, the rule that formats the value and the value's index in the
// quote. The order is the order of the cells, left then right, row by row. The same label may read
// another index in another kind: 6055 reads 23 for kind 2 and 21 for kind 3. An unlisted kind
// gives an empty table, hence no cells and a height of 0.
const std::vector<CMarketWnd::FieldSpec>& CMarketWnd::FieldsOfKind(int kind)
{
    static const std::vector<FieldSpec> kindOne = {
        {6039, Rule::Price, 4},     {6040, Rule::Price, 21},   {6041, Rule::Change, 8},  {6042, Rule::Reference, 0},
        {6043, Rule::Ratio, 19},    {6044, Rule::Price, 1},    {6045, Rule::Volume, 6},  {6046, Rule::Price, 2},
        {6047, Rule::Volume, 5},    {6048, Rule::Price, 3},    {6049, Rule::Amount, 7},  {6050, Rule::Fixed2, 17},
        {6051, Rule::Fixed1, 28},   {6052, Rule::Fixed2Percent, 18}};
    static const std::vector<FieldSpec> kindTwo = {
        {6053, Rule::Price, 4},  {6054, Rule::Volume, 5}, {6055, Rule::Price, 23}, {6056, Rule::Change, 8},
        {6057, Rule::Reference, 0}, {6058, Rule::Ratio, 21}, {6059, Rule::Price, 1}, {6060, Rule::Price, 2},
        {6061, Rule::Price, 3},  {6062, Rule::Volume, 6}, {6063, Rule::Volume, 18}, {6064, Rule::Volume, 19}};
    static const std::vector<FieldSpec> kindThree = {
        {6053, Rule::Price, 4},  {6054, Rule::Volume, 5}, {6055, Rule::Price, 21}, {6056, Rule::Change, 8},
        {6057, Rule::Reference, 0}, {6058, Rule::Ratio, 19}, {6059, Rule::Price, 1}, {6060, Rule::Price, 2},
        {6061, Rule::Price, 3},  {6062, Rule::Volume, 6}, {6063, Rule::Volume, 18}};
    static const std::vector<FieldSpec> kindFour = {
        {6031, Rule::Price, 4}, {6032, Rule::Change, 8},         {6033, Rule::Reference, 0}, {6034, Rule::Ratio, 16},
        {6035, Rule::Fixed2Times100, 17}, {6036, Rule::Price, 1}, {6037, Rule::Price, 2},     {6038, Rule::Price, 3}};
    static const std::vector<FieldSpec> none;
    switch (kind) {
    case 1:
        return kindOne;
    case 2:
        return kindTwo;
    case 3:
        return kindThree;
    case 4:
    case 8:
        return kindFour;
    default:
        return none;
    }
}

CMarketWnd::CMarketWnd() = default;

CMarketWnd::~CMarketWnd()
{
    // Without a product there is no code id to cancel for. The id is that of the latest request,
    // which LoadQuote stores before it asks.
    if (m_bProductSet)
        tick_list::CancelTickRequest(m_nRequestId, m_nCodeId);
}

void CMarketWnd::Create(CVirtualScreen* host, int width, int height)
{
    m_pHost = host;
    m_nWidth = width;
    m_nHeight = height;
    m_bProductSet = false;
    m_nRequestId = 0;
}

void CMarketWnd::OnSize(int width, int height)
{
    m_nWidth = width;
    m_nHeight = height;
}

void CMarketWnd::Redraw()
{
    if (m_pHost)
        m_pHost->InvalidateVirtualWnd(0, this);
}

void CMarketWnd::Refresh()
{
    // Set before loading, because LoadQuote refuses to read while the panel is inactive.
    m_bActive = true;
    if (m_bProductSet) {
        LoadQuote(true);
        LoadFields();
    }
    Redraw();
}

// Loads the product's decimals first, since LoadFields formats with them. It does not invalidate
// anything, so the caller has to ask for the repaint. On an inactive panel the fields get their
// labels but no values.
void CMarketWnd::SetProduct(int32_t codeId)
{
    m_bProductSet = true;
    m_nCodeId = codeId;
    m_nPriceDigits = GetProductPriceDigits(codeId);
    m_fields.clear();
    LoadQuote(true);
    LoadFields();
}

void CMarketWnd::UpdateData(int32_t codeId, bool newRequest)
{
    // A code id of -1 stands for every product; any other must match the one shown.
    if (!m_bProductSet || (codeId != -1 && codeId != m_nCodeId))
        return;
    // Read before LoadQuote overwrites the quote. A held time on a whole multiple of kHourSeconds,
    // 0 included, turns a plain update into a new request.
    const uint32_t heldTime = m_quote.U32(quote_record::kTime);
    LoadQuote(newRequest || heldTime % kHourSeconds == 0);
    // The old fields are moved out for the comparison below; LoadFields starts with a clear, so
    // the moved-from vector is usable again.
    const std::vector<MarketField> before = std::move(m_fields);
    LoadFields();
    if (!m_pHost)
        return;
    // With another number of fields the cells no longer match one to one, so the whole panel is
    // repainted.
    if (before.size() != m_fields.size()) {
        Redraw();
        return;
    }
    for (size_t k = 0; k < m_fields.size(); ++k) {
        // Only cells whose field differs are invalidated, which keeps a tick that changes one
        // price from repainting the panel.
        if (m_fields[k] == before[k])
            continue;
        const paint::Rect cell = CellRect(int(k));
        m_pHost->InvalidateVirtualWnd(0, this, &cell);
    }
}

int CMarketWnd::GetPanelHeight() const
{
    SymbolInfo info;
    if (!m_bProductSet || !GetData()->Dict().GetSymbolInfo(m_nCodeId, info))
        return 0;
    const int n = int(FieldsOfKind(info.market[2]).size());
    // Two fields share a row and an odd last one still takes a full row: 11 fields need 6 rows, 14
    // need 7.
    return kRowHeight * ((n + 1) / 2);
}

// Fills m_quote and reports whether it can be shown. On failure only the valid mark is cleared
// here, which MakeField reads as a label without a value.
bool CMarketWnd::LoadQuote(bool newRequest)
{
    if (!m_bActive) {
        m_quote.valid = 0;
        return false;
    }
    RequestIds ids;
    // The previous id goes along with the new one, and the new one is kept even if the read below
    // fails, so the destructor cancels the latest. Without a new request the ids keep their
    // defaults.
    if (newRequest) {
        ids.previousId = m_nRequestId;
        ids.newId = QuoteRequestCounter::Next();
        m_nRequestId = ids.newId;
    }
    if (!GetData()->MarketData().GetOneMarket(m_nCodeId, m_quote, &ids, newRequest)) {
        m_quote.valid = 0;
        return false;
    }
    return true;
}

COLORREF CMarketWnd::GetCompareColor(float value, float reference) const
{
    // The comparison uses the dictionary's decimals, while the texts are formatted with
    // m_nPriceDigits.
    const int index = quote_panel::CompareColorIndex(value, reference, DictionaryPriceDigits(m_nCodeId));
    return GetConfig()->m_colors[size_t(index)];
}

// Builds one cell from the held quote. The label is set in any case; value and colour depend on
// the rule, and a colour that no rule changes stays the normal one.
MarketField CMarketWnd::MakeField(const FieldSpec& spec, int digits) const
{
    using namespace quote_panel;
    MarketField f;
    f.label = LoadTextRes(spec.textId);
    const COLORREF normal = GetColorManager()->GetColor(CLR_MARKET_1);
    f.colour = normal;
    if (!m_quote.valid)
        return f;
    const CConfig* config = GetConfig();
    const COLORREF figure = config->m_colors[6];
    const float v = Value(m_quote, spec.index);
    const float reference = Value(m_quote, 0);
    const QString dash = QStringLiteral("---");
    switch (spec.rule) {
    case Rule::Price:
        f.value = FormatPrice(v, digits, false);
        // A zero price or reference gives nothing to compare, so the colour stays normal.
        if (NonZero(v) && NonZero(reference))
            f.colour = GetCompareColor(v, reference);
        break;
    case Rule::Change:
        // Index 4 is the price that the tables list first for kinds 1, 3, 4 and 8 and also for
        // kind 2; while it is zero, a change has no price behind it and a dash is shown.
        if (NonZero(Value(m_quote, 4)) && Present(v)) {
            f.value = FormatPrice(v, digits, true);
            f.colour = GetCompareColor(v, 0.0f);
        } else {
            f.value = dash;
        }
        break;
    case Rule::Reference:
        f.value = FormatPrice(reference, digits, false);
        break;
    case Rule::Ratio:
        if (NonZero(Value(m_quote, 4)) && Present(v)) {
            // The ratio is held as a fraction: 0.0123 prints as 1.23%. A ratio of exactly zero
            // keeps the normal colour.
            f.value = Printed("%0.2f%%", double(v) * 100.0);
            if (v > 0)
                f.colour = config->m_colors[35];
            else if (v < 0)
                f.colour = config->m_colors[37];
        } else {
            f.value = dash;
        }
        break;
    case Rule::Volume:
        f.value = FormatVolume(v);
        f.colour = figure;
        break;
    case Rule::Amount:
        f.value = FormatAmount(v);
        f.colour = figure;
        break;
    case Rule::Fixed2:
        f.value = Present(v) ? Printed("%0.2f", v) : dash;
        f.colour = figure;
        break;
    case Rule::Fixed2Percent:
        // This value is already in percent, so 1.5 prints as 1.50%, whereas Fixed2Times100 needs
        // 0.015 for the same text.
        f.value = Present(v) ? Printed("%0.2f%%", v) : dash;
        f.colour = figure;
        break;
    case Rule::Fixed2Times100:
        f.value = Present(v) ? Printed("%0.2f%%", double(v) * 100.0) : dash;
        f.colour = figure;
        break;
    case Rule::Fixed1:
        // Adding 0.05 and cutting after one decimal rounds a positive value half up: 2.37 becomes
        // 2.42, then 24.2, then 24, and prints 2.4.
        f.value = NonZero(v) ? Printed("%0.1f", std::trunc((double(v) + 0.05) * 10.0) / 10.0) : dash;
        f.colour = figure;
        break;
    }
    return f;
}

void CMarketWnd::LoadFields()
{
    // Cleared before the lookup, so an unknown symbol leaves no cells of the former product
    // behind.
    m_fields.clear();
    SymbolInfo info;
    if (!GetData()->Dict().GetSymbolInfo(m_nCodeId, info))
        return;
    for (const FieldSpec& spec : FieldsOfKind(info.market[2]))
        m_fields.push_back(MakeField(spec, m_nPriceDigits));
}

paint::Rect CMarketWnd::CellRect(int k) const
{
    const int half = m_nWidth / 2;
    // Each half keeps a margin of 6 on both sides: at width 200, cell 3 runs from x 106 to 194 in
    // the second row.
    const int x = (k % 2) * half + 6;
    const int y = kRowHeight * (k / 2);
    return paint::Rect(x, y, x + half - 12, y + kRowHeight);
}

void CMarketWnd::OnDraw(int layer, paint::Dc* dc)
{
    // Everything is painted on layer 0, the same layer the invalidations name.
    if (layer != 0 || !dc)
        return;
    const COLORREF back = GetColorManager()->GetColor(CLR_PANEL_BACK);
    dc->FillSolidRect(paint::Rect(0, 0, m_nWidth, m_nHeight), back);
    if (!m_bProductSet)
        return;
    const GridTextUnder under{QRect(0, 0, m_nWidth, m_nHeight), back};
    // A copy, so that the font can be put back after the two selections below.
    const QFont old = dc->GetFont();
    dc->SetBkMode(paint::TRANSPARENT);
    // One font at a time: the labels, then the values.
    dc->SelectFont(m_text.Font(2));
    dc->SetTextColor(GetColorManager()->GetColor(CLR_PANEL_TEXT));
    for (size_t k = 0; k < m_fields.size(); ++k)
        m_text.Draw(dc, m_fields[k].label, CellRect(int(k)), paint::DT_LEFT | kLine, &under);
    dc->SelectFont(m_text.Font(3));
    // Values share the cell with their labels but are aligned right; drawn second, a long value
    // lies over its label.
    for (size_t k = 0; k < m_fields.size(); ++k) {
        dc->SetTextColor(m_fields[k].colour);
        m_text.Draw(dc, m_fields[k].value, CellRect(int(k)), paint::DT_RIGHT | kLine, &under);
    }
    dc->SelectFont(old);
}
