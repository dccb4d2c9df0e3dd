// CTradeWndEx: the trade modes, the order inputs and the orders.
#include "chart/intraday/quick_trade_wnd.h"

#include "app/config/user_accounts.h"
#include "app/config/user_usage_habit.h"
#include "app/lang/lang_public.h"
#include "chart/intraday/quick_orders.h"
#include "chart/intraday/trade_disclaimer_dialog.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "libs/controls/trade_edit.h"
#include "platform/locale_numbers.h"
#include "trade/store/trade_data.h"
#include "ui/virtual/virtual_screen.h"

#include <algorithm>

namespace {

// Turns button events on the panel into mode changes, lots edits and orders. The trade mode is
// kept in the trade settings, not in the panel, and is read again for each event. A change is
// saved first and then shown through the toggle's text, the price buttons' tips and the lots
// controls' enabled state. Click and double click arrive separately, and each order method checks
// the mode itself. LoadOrderInputs sets the edits' ranges from the trade symbol, and LotsText
// later cuts lots by them.
int TradeMode() { return GetTradeData()->Settings().tradeMode; }

void SaveTradeMode(int mode)
{
    GetTradeData()->Settings().tradeMode = mode;
    GetTradeData()->SaveTradeSetting();
}

// A symbol's first maximum slippage; 0 counts as 1.
uint16_t MaxSlippage(const QMR7_DATA_SYMBOL& symbol) { return symbol.uRange_ != 0 ? symbol.uRange_ : 1; }

// The edit's number: its leading number, 0 when it has none.
double EditNumber(const CTradeEdit2* edit) { return edit ? platform::LeadingDouble(edit->GetWindowTextW()) : 0.0; }

// "%.2f" of lots, never above the edit's maximum once a symbol set it: a
// remembered or quick lot the symbol does not allow is not sent.
QString LotsText(const CTradeEdit2* edit, double lots)
{
    // With a maximum of 5, a quick lot of 10 becomes "5.00"; with a maximum of 0 it stays "10.00".
    if (edit->Maximum() > 0)
        lots = std::min(lots, edit->Maximum());
    return QString::asprintf("%.2f", lots);
}

// Right and bottom edges lie outside, so two rectangles that share an edge never both claim a
// point.
bool Inside(const paint::Rect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

}  // namespace

void CTradeWndEx::OnPriceButtonClicked(int id)
{
    if (id == kModeButtonId) {
        ToggleTradeMode();
    } else if (id >= kFirstLotButtonId && id < kFirstLotButtonId + kLotButtons) {
        // Ids run in step with the array: 6601 is index 0 and 6608 is index 7.
        const CPriceButtonEx& b = m_lotButtons[size_t(id - kFirstLotButtonId)];
        if (b.m_bEnabled && m_pLotsEdit)
            m_pLotsEdit->SetWindowTextW(LotsText(m_pLotsEdit, platform::LeadingDouble(b.m_strText)));
    } else if (id == kSellButtonId) {
        PlaceClickOrder(kSideSell);
    } else if (id == kBuyButtonId) {
        PlaceClickOrder(kSideBuy);
    }
}

void CTradeWndEx::OnPriceButtonDblClk(int id)
{
    if (id == kSellButtonId)
        PlaceDoubleClickOrder(kSideSell);
    else if (id == kBuyButtonId)
        PlaceDoubleClickOrder(kSideBuy);
}

void CTradeWndEx::SetModeTexts(int mode, bool tips)
{
    // Any mode other than 0 and 2 gets the one-click text.
    const int text = mode == 0 ? kTextMode0 : mode == 2 ? kTextMode2 : kTextMode1;
    m_modeButton.m_strText = LoadTextRes(text);
    m_modeButton.Invalidate();
    if (!tips)
        return;
    // In mode 0 a click only opens the dialog, so the price buttons carry no tip; an empty string
    // also clears the one left by an earlier mode.
    const QString tip = mode == 0 ? QString() : LoadTextRes(text);
    m_sellButton.m_strTip = tip;
    m_buyButton.m_strTip = tip;
}

void CTradeWndEx::LoadTradeModeTexts()
{
    SetModeTexts(TradeMode(), true);
    UpdateEnableState();
    Redraw();
}

void CTradeWndEx::UpdateModeText() { SetModeTexts(TradeMode(), false); }

void CTradeWndEx::UpdateEnableState()
{
    // The lots edit and quick lots serve modes 1 and 2 alone; in mode 0 the order dialog is opened
    // without them.
    const bool enabled = TradeMode() != 0;
    if (m_pLotsEdit)
        m_pLotsEdit->EnableWindow(enabled);
    for (CPriceButtonEx& b : m_lotButtons) {
        b.m_bEnabled = enabled;
        b.Invalidate();
    }
    // The edit's frame and spin arrows show the state.
    Redraw();
}

void CTradeWndEx::ToggleTradeMode()
{
    if (GetState()->m_bGuestLogin)
        return;
    // Leaving one-click mode needs no disclaimer, so this step to 0 comes before the question.
    if (TradeMode() == 1) {
        SaveTradeMode(0);
        SetModeTexts(0, true);
        UpdateEnableState();
        Redraw();
        return;
    }
    // The dialog runs only while the user has not agreed yet; if it returns false, the mode stays
    // as it was.
    if (GetUserUsageHabit()->m_bTradeDisclaimerAgreed || TradeDisclaimerDialog()->RunModal())
        CycleTradeMode();
}

void CTradeWndEx::CycleTradeMode()
{
    const int mode = TradeMode();
    // The round is 0, 2, 1, 0: double click comes before one click.
    const int next = mode == 0 ? 2 : mode == 2 ? 1 : 0;
    SaveTradeMode(next);
    SetModeTexts(next, true);
    UpdateEnableState();
    Redraw();
}

// Acts at once in modes 0 and 1. The slippage edit plays no part here: a one-click order takes its
// slippage from the symbol's own values.
void CTradeWndEx::PlaceClickOrder(int side)
{
    const int mode = TradeMode();
    if (mode == 0) {
        QuickOrders()->OpenOrderDialog(m_nCodeId, side, 0);
        return;
    }
    if (mode != 1)
        return;  // mode 2 waits for the double click
    const QMR7_DATA_SYMBOL* symbol = TradeSymbol();
    if (!symbol)
        return;  // no rules to send by
    const double lots = EditNumber(m_pLotsEdit);
    // The account kind picks the maximum slippage; other kinds take the first.
    const uint8_t kind = GetTradeData()->GetCurrentAccount().Status;
    uint16_t slippage = symbol->uRange_;
    if (kind == 4)
        slippage = symbol->carried288[0];
    else if (kind == 2)
        slippage = symbol->carried288[1];
    QuickOrders()->SendQuickMarketOrder(m_nCodeId, side, slippage, lots);
}

// Unlike the one-click order, this takes the slippage from the panel's edit, or 0 when there is no
// edit.
void CTradeWndEx::PlaceDoubleClickOrder(int side)
{
    if (TradeMode() != 2)
        return;
    const double lots = EditNumber(m_pLotsEdit);
    const auto slippage =
        static_cast<uint16_t>(m_pSlippageEdit ? platform::LeadingInt(m_pSlippageEdit->GetWindowTextW()) : 0);
    QuickOrders()->SendQuickMarketOrder(m_nCodeId, side, slippage, lots);
}

QString CTradeWndEx::QuickLotLabel(double lots)
{
    QString label = QString::asprintf("%.2f", lots);
    // Whole lots lose the point and both zeros, three characters: "10.00" becomes "10", while
    // "0.50" stays.
    if (label.endsWith(QLatin1String("00")))
        label.chop(3);
    return label;
}

void CTradeWndEx::LoadOrderInputs()
{
    const QMR7_DATA_SYMBOL* symbol = TradeSymbol();
    if (!symbol)
        return;
    int band = 0, pips = 0;
    double hands = 0;
    LoadOrderInfo(GetNameAfterSlash(symbol->Name), band, hands, pips);
    if (m_pLotsEdit) {
        // The range must be set before the text, because LotsText cuts by the edit's maximum.
        // Remembered lots of 0 with a minimum of 0.01 show "0.01"; 50 with a maximum of 20 shows
        // "20.00".
        m_pLotsEdit->SetRange(0, symbol->maxVolume, 2);
        m_pLotsEdit->SetWindowTextW(LotsText(m_pLotsEdit, std::max(hands, symbol->minVolume)));
    }
    const uint16_t most = MaxSlippage(*symbol);
    // Compared unsigned, as stored: a negative Band is above every maximum.
    const uint32_t remembered = static_cast<uint32_t>(band);
    // A band of 0, also its starting value, takes the maximum. With a maximum of 20, a band of 10
    // stays 10, while 30 and -1 both give 20.
    const uint32_t slippage = band == 0 ? most : std::min<uint32_t>(remembered, most);
    if (m_pSlippageEdit) {
        m_pSlippageEdit->SetRange(0, most, 0);
        m_pSlippageEdit->SetWindowTextW(QString::number(slippage));
    }
    // All labels are cleared first, so that a symbol with fewer choices leaves no text of the
    // previous one behind.
    for (CPriceButtonEx& b : m_lotButtons)
        b.m_strText.clear();
    const size_t count = std::min<size_t>(symbol->lotChoices.size(), kLotButtons);
    for (size_t i = 0; i < count; ++i)
        m_lotButtons[i].m_strText = QuickLotLabel(symbol->lotChoices[i].lots);
    m_nQuickLotCount = int(count);
    // The labels and the count are already stored here; only showing and hiding the buttons needs
    // the host.
    if (!m_pHost)
        return;
    for (int i = 0; i < kLotButtons; ++i) {
        // With five choices, buttons 0 to 4 are shown and 5 to 7 hidden.
        m_pHost->ShowVirtualWnd(&m_lotButtons[size_t(i)], i < m_nQuickLotCount);
        m_lotButtons[size_t(i)].Invalidate();
    }
}

void CTradeWndEx::ClampSlippage(uint32_t symbolId)
{
    // A change to a symbol other than the shown one is ignored. The range is renewed in any case,
    // but the text is rewritten only when it is too high; a lower slippage is never raised to a
    // new maximum.
    const QMR7_DATA_SYMBOL* symbol = TradeSymbol();
    if (!symbol || symbol->id != symbolId || !m_pSlippageEdit)
        return;
    const uint16_t most = MaxSlippage(*symbol);
    m_pSlippageEdit->SetRange(0, most, 0);
    const auto slippage = static_cast<uint16_t>(platform::LeadingInt(m_pSlippageEdit->GetWindowTextW()));
    if (slippage > most)
        m_pSlippageEdit->SetWindowTextW(QString::number(most));
}

void CTradeWndEx::OnLButtonDown(int x, int y)
{
    // The spin arrows are painted, not controls of their own, so presses are matched against their
    // layout rectangles.
    if (Inside(m_layout.spinUp, x, y)) {
        if (m_pLotsEdit && m_pLotsEdit->isEnabled())
            m_pLotsEdit->AddValue(m_dLotStep);
    } else if (Inside(m_layout.spinDown, x, y)) {
        StepLots(true);
    }
}

void CTradeWndEx::StepLots(bool down)
{
    if (!m_pLotsEdit || !m_pLotsEdit->isEnabled())
        return;
    if (!down) {
        m_pLotsEdit->AddValue(m_dLotStep);
        return;
    }
    const double v = EditNumber(m_pLotsEdit);
    const double n = m_dMinLots, s = m_dLotStep;
    // Already at the minimum, within a tolerance for floating-point error: the text is left
    // untouched.
    if (n - 0.001 < v && v < n + 0.001)
        return;
    // A step that would pass the minimum lands on it: with minimum 0.10 and step 0.05, 0.12 goes
    // to "0.10". The 0.0001 keeps an exact step, 0.15 to 0.10, out of this branch despite
    // rounding. Lots typed below the minimum are also brought up to it.
    if (v - s + 0.0001 < n)
        m_pLotsEdit->SetWindowTextW(QString::asprintf("%.2f", n));
    else
        m_pLotsEdit->MinusValue(s);
}
