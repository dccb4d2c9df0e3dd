// The title strip's period, chart-style, price-line and indicator menus and
// the texts the period and style buttons show.
#include "chart/kline/title_strip.h"

#include "app/config/user_usage_habit.h"
#include "app/lang/lang_public.h"
#include "chart/kline/chart_view_link.h"
#include "shell/chart_line_flags.h"
#include "shell/main_menu.h"
#include "ui/controls/png_button.h"
#include "ui/controls/popup_menu.h"
#include "ui/virtual/virtual_screen.h"

namespace {

// Period items 1 to 11 and their K-line period codes.
constexpr int kTitleStripPeriodCodes[] = {35, 36, 1, 2, 3, 4, 37, 38, 5, 6, 7};
// Minute counts of period items 1 to 6, read at item - 1, so item 4 is 15 followed by the minute
// unit.
constexpr int kTitleStripMinutes[] = {1, 3, 5, 15, 30, 60};
// None of these codes is in the period table, so PeriodItemOfCode gives 0 for them and
// CustomPeriodText composes the caption.
constexpr int kTitleStripCustomDays = 15, kTitleStripCustomMinutes = 16, kTitleStripCustomHours = 17;

struct TitleStripStyle {
    int command;
    int text;
};
// The order is a contract: SetChartStyleText uses the chart's style number as an index here, so
// style 3 is command 33480 and style 4 is 33474. The menu lists the styles in the same order.
constexpr TitleStripStyle kTitleStripStyles[] = {{33471, 7657},  {33472, 63535}, {33473, 63517}, {33480, 63520},
                                                 {33474, 63523}, {33478, 63526}, {33477, 63529}};

// Texts of the strip that have no id of their own elsewhere.
constexpr int kTextCustom = 69100, kTextDays = 69101, kTextMinutes = 69102, kTextHours = 69103;

// A command outside the table gives an empty text, which clears the caption when
// ShowChartStyleMenu passes it on.
QString TitleStripStyleText(int command)
{
    for (const TitleStripStyle& s : kTitleStripStyles)
        if (s.command == command)
            return LoadTextRes(s.text);
    return {};
}

}  // namespace

// The names of a filled indicator menu's commands.
void CollectIndicatorNames(const CPopupMenu& menu, std::map<int, QString>& names)
{
    // Walks the menu depth first. Popups add no name of their own, just those of the commands
    // below them, and if an id occurs twice the text met last stays.
    for (int i = 0; i < menu.ItemCount(); ++i) {
        const CPopupMenu::Item* item = menu.ItemAt(i);
        if (item->kind == CPopupMenu::Item::Command && item->id != 0)
            names[item->id] = item->text;
        else if (item->sub)
            CollectIndicatorNames(*item->sub, names);
    }
}

// The table is read at item - 1: item 7 gives code 37. Items 12 to 14 have no K-line code and give
// 0.
int CTitleWnd::PeriodCodeOfItem(int item)
{
    return item >= 1 && item <= 11 ? kTitleStripPeriodCodes[item - 1] : 0;
}

// Inverse of PeriodCodeOfItem: code 38 sits at index 7 and gives item 8. Items start at 1, which
// leaves 0 free to mean no match; the bound 11 must follow the table's length.
int CTitleWnd::PeriodItemOfCode(int code)
{
    for (int i = 0; i < 11; ++i)
        if (kTitleStripPeriodCodes[i] == code)
            return i + 1;
    return 0;
}

int CTitleWnd::PeriodItem() const
{
    const CPngButtonEx* b = Button(kIdPeriod);
    return b ? b->m_nItem : 0;
}

int CTitleWnd::PreviousPeriodItem() const
{
    const CPngButtonEx* b = Button(kIdPeriod);
    return b ? b->m_nPrevItem : 0;
}

int CTitleWnd::StyleCommand() const
{
    const CPngButtonEx* b = Button(kIdStyle);
    return b ? b->m_nItem : 0;
}

// Local y = height is already the first row below the button, so the extra 1 leaves a one-pixel
// gap. Without the button the point is (0, 0).
QPoint CTitleWnd::MenuPointUnder(int controlId) const
{
    const CPngButtonEx* b = Button(controlId);
    if (!b)
        return {};
    return b->mapToGlobal(QPoint(0, b->height() + 1));
}

// The caller supplies the minute unit, which matters for items 1 to 6 alone. Items 7 to 11 map to
// consecutive language strings, so item 9 reads string 2028.
QString CTitleWnd::PeriodItemText(int item, const QString& minute) const
{
    if (item >= 1 && item <= 6)
        return QString::number(kTitleStripMinutes[item - 1]) + minute;
    if (item >= 7 && item <= 11)
        return LoadLangString(2026 + item - 7);
    switch (item) {
    case kItemTimeSharing: return LoadTextRes(33427);
    case kItemTick: return LoadTextRes(33430);
    case kItemCustom: return LoadTextRes(33433);
    default: return {};
    }
}

// The text of a custom period: start, replaced for the custom codes by the
// multiple with its unit (the restore uses the plain unit formats).
QString CTitleWnd::CustomPeriodText(const QString& start, int code, bool restoring) const
{
    // The multiple comes from the member, not a parameter, so UpdatePeriodText has to store it
    // before calling here. With code 16 and multiple 45 the text is 45 plus the minute unit, or
    // the minute format filled with 45 when restoring.
    const int n = m_nLastMultiple;
    switch (code) {
    case kTitleStripCustomMinutes:
        return restoring ? FormatLangText(LoadTextRes(kTextMinutes), {n}) : QString::number(n) + LoadTextRes(7485);
    case kTitleStripCustomHours:
        return restoring ? FormatLangText(LoadTextRes(kTextHours), {n}) : QString::number(n) + LoadTextRes(7488);
    case kTitleStripCustomDays: return FormatLangText(LoadTextRes(kTextDays), {n});
    default: return start;
    }
}

// ---- period

std::unique_ptr<CPopupMenu> CTitleWnd::BuildPeriodMenu()
{
    auto menu = std::make_unique<CPopupMenu>();
    const QString minute = LoadTextRes(7485);
    // Refilled with keys 1 to 14 without gaps, so the map's size equals kItemCustom.
    // UpdatePeriodText and RestorePeriodText compare items with that size; an added or dropped
    // entry would break their test for the custom item.
    m_periodTexts.clear();
    for (int item = 1; item <= kItemCustom; ++item) {
        const QString text = PeriodItemText(item, minute);
        m_periodTexts[item] = text;
        menu->AppendItem(item, text);
    }
    return menu;
}

void CTitleWnd::ShowPeriodMenu(bool textOnly)
{
    // Built even when just the caption is wanted, because building is what reloads m_periodTexts
    // in the current language.
    const std::unique_ptr<CPopupMenu> menu = BuildPeriodMenu();
    CPngButtonEx* b = Button(kIdPeriod);
    if (textOnly) {
        if (b) {
            // Item 0 or -1 has no entry, so the caption is cleared here; UpdateModeText then sets
            // the one that fits the mode.
            auto it = m_periodTexts.find(b->m_nItem);
            SetPushText(kIdPeriod, it == m_periodTexts.end() ? QString() : it->second);
        }
        return;
    }
    if (!b)
        return;
    menu->CheckCommand(b->m_nItem, true);
    const int r = menu->Track(MenuPointUnder(kIdPeriod), m_pHost, true);
    if (r <= 0)
        return;
    // The command runs while the button still holds the old item. The choice is stored afterwards
    // and so overrides an item or caption set during the command.
    OnButtonClicked(r);
    // An item of -1 means nothing was chosen yet, and the new item then also becomes the previous
    // one. Going from item 3 to 5 stores 3 as previous; going from -1 to 5 stores 5 in both.
    b->m_nPrevItem = b->m_nItem == -1 ? r : b->m_nItem;
    b->m_nItem = r;
    SetPushText(kIdPeriod, m_periodTexts[r]);
}

void CTitleWnd::UpdateModeText()
{
    // Has to come first: UpdatePeriodText below takes its captions, and its test for the custom
    // item, from the texts this call rebuilds.
    ShowPeriodMenu(true);
    CPngButtonEx* b = Button(kIdPeriod);
    if (!m_pView || !b)
        return;
    // Used for items 12 and 13 alone, whose texts ignore the minute unit, hence the empty string.
    auto showItem = [&](int item) {
        SetPushText(kIdPeriod, PeriodItemText(item, QString()));
        b->m_nPrevItem = b->m_nItem == -1 ? item : b->m_nItem;
        b->m_nItem = item;
    };
    switch (m_pView->Mode()) {
    case 0:
        // The chart reports a period code but no multiple, so the last one stored is used again.
        if (m_pKLine)
            UpdatePeriodText(m_pKLine->PeriodCode(), m_nLastMultiple);
        break;
    case 1: showItem(kItemTimeSharing); break;
    case 2: showItem(kItemTick); break;
    // Changes the caption but leaves the button's current and previous items as they were.
    case 3: SetPushText(kIdPeriod, LoadTextRes(33433)); break;
    default: break;
    }
}

void CTitleWnd::UpdatePeriodText(int periodCode, int multiple)
{
    // Stored before the button check, so that a later RestorePeriodText can rebuild the text of a
    // custom period.
    m_nLastPeriodCode = periodCode;
    m_nLastMultiple = multiple;
    CPngButtonEx* b = Button(kIdPeriod);
    if (!b)
        return;
    const int old = b->m_nItem;
    // True when the custom item, 14, was the current one. The check for an empty map keeps item 0
    // from matching a size of 0 before the texts are first built.
    if (!m_periodTexts.empty() && old == int(m_periodTexts.size())) {
        b->m_nItem = 0;
        // The previous item becomes 14 here, which RestorePeriodText sends down its custom branch.
        b->m_nPrevItem = old == -1 ? 0 : old;
        SetPushText(kIdPeriod, CustomPeriodText(LoadTextRes(kTextCustom), periodCode, false));
        return;
    }
    // Code 37 gives item 7 and the stored text of that item. If the texts have not been built yet,
    // the items change and the caption stays.
    const int item = PeriodItemOfCode(periodCode);
    if (item) {
        b->m_nItem = item;
        b->m_nPrevItem = old == -1 ? item : old;
        auto it = m_periodTexts.find(item);
        if (it != m_periodTexts.end())
            SetPushText(kIdPeriod, it->second);
        return;
    }
    // A code without a menu item: 15 to 17 get their multiple with a unit, other codes an empty
    // caption.
    b->m_nItem = 0;
    b->m_nPrevItem = old == -1 ? 0 : old;
    SetPushText(kIdPeriod, CustomPeriodText(QString(), periodCode, false));
}

void CTitleWnd::RestorePeriodText()
{
    CPngButtonEx* b = Button(kIdPeriod);
    if (!b)
        return;
    // Previous items 0 to 13 are put back directly. After item 5 and then custom, the previous
    // item is 5, so the button returns to 5 and its 30-minute text. Item 0 has no text and leaves
    // the caption alone; 14 is not below the size and goes on to the custom text.
    if (b->m_nPrevItem >= 0 && b->m_nPrevItem < int(m_periodTexts.size())) {
        b->m_nItem = b->m_nPrevItem;
        auto it = m_periodTexts.find(b->m_nItem);
        if (it != m_periodTexts.end())
            SetPushText(kIdPeriod, it->second);
        return;
    }
    const int old = b->m_nItem;
    b->m_nItem = 0;
    b->m_nPrevItem = old == -1 ? 0 : old;
    // Recomposed from the last stored code and multiple, since m_periodTexts holds no text with a
    // multiple.
    SetPushText(kIdPeriod, CustomPeriodText(LoadTextRes(kTextCustom), m_nLastPeriodCode, true));
}

void CTitleWnd::ApplyMinuteType(int item)
{
    // Accepts items 1 to 13; the custom item 14 is ignored.
    if (item < 1 || item > kItemTick)
        return;
    // Composed directly rather than read from m_periodTexts, so this works before a period menu
    // was ever built.
    const QString text = PeriodItemText(item, LoadTextRes(7485));
    // Runs even without a period button; what follows just records the choice on the button, as
    // ShowPeriodMenu does.
    OnButtonClicked(item);
    CPngButtonEx* b = Button(kIdPeriod);
    if (!b)
        return;
    b->m_nPrevItem = b->m_nItem == -1 ? item : b->m_nItem;
    b->m_nItem = item;
    SetPushText(kIdPeriod, text);
}

// ---- chart style

std::unique_ptr<CPopupMenu> CTitleWnd::BuildChartStyleMenu() const
{
    auto menu = std::make_unique<CPopupMenu>();
    for (const TitleStripStyle& s : kTitleStripStyles)
        menu->AppendItem(s.command, LoadTextRes(s.text));
    menu->CheckCommand(StyleCommand(), true);
    return menu;
}

void CTitleWnd::ShowChartStyleMenu(bool textOnly)
{
    const std::unique_ptr<CPopupMenu> menu = BuildChartStyleMenu();
    CPngButtonEx* b = Button(kIdStyle);
    if (!b)
        return;
    // Reloads the caption of the current style, for instance after a language change, without
    // touching the items or the view.
    if (textOnly) {
        SetPushText(kIdStyle, TitleStripStyleText(b->m_nItem));
        return;
    }
    const int r = menu->Track(MenuPointUnder(kIdStyle), m_pHost, true);
    if (r <= 0)
        return;
    // Unlike the period menu, the button takes the new style before the view is told.
    b->m_nPrevItem = b->m_nItem == -1 ? r : b->m_nItem;
    b->m_nItem = r;
    SetPushText(kIdStyle, TitleStripStyleText(r));
    if (m_pView)
        m_pView->SetChartStyleCommand(r);
}

void CTitleWnd::SetChartStyleText(int style)
{
    CPngButtonEx* b = Button(kIdStyle);
    // The style is an index into the table, not a command id; outside 0 to 6 nothing changes. The
    // view is not called, so this is the way to show a style the chart already has.
    if (style < 0 || style > 6 || !b)
        return;
    const TitleStripStyle& s = kTitleStripStyles[style];
    b->m_nPrevItem = b->m_nItem == -1 ? s.command : b->m_nItem;
    b->m_nItem = s.command;
    SetPushText(kIdStyle, LoadTextRes(s.text));
}

// ---- price lines

std::unique_ptr<CPopupMenu> CTitleWnd::BuildPriceLineMenu() const
{
    if (!m_pView)
        return nullptr;
    const LangMenu* template_ = LoadLangMenu(kMenuPriceLines);
    if (!template_)
        return nullptr;
    std::unique_ptr<CPopupMenu> all = CPopupMenu::FromLangMenu(*template_);
    // Detaching gives this function ownership of the first popup, which therefore outlives the
    // template menu freed on return.
    std::unique_ptr<CPopupMenu> popup = all->DetachAt(0);
    if (!popup)
        return nullptr;
    const ChartLineFlags flags = Shell().LineFlags();
    popup->CheckCommand(kPriceBid, flags.BidPrice != 0);
    popup->CheckCommand(kPriceAsk, flags.AskPrice != 0);
    popup->CheckCommand(kPriceAverage, flags.DealAverageLine != 0);
    popup->CheckCommand(kPriceTrade, flags.DealLine != 0);
    popup->RemoveCommand(kPricePosition);
    popup->RemoveCommand(kPricePending);
    // Outside K-line mode the trade and average line commands are dropped, along with the check
    // marks just set on them.
    if (m_pView->Mode() != 0) {
        popup->RemoveCommand(kPriceTrade);
        popup->RemoveCommand(kPriceAverage);
    }
    return popup;
}

void CTitleWnd::ShowPriceLineMenu()
{
    const std::unique_ptr<CPopupMenu> menu = BuildPriceLineMenu();
    // A menu exists only if there is a view, so this check also covers the use of m_pView below.
    if (!menu)
        return;
    const int r = menu->Track(MenuPointUnder(kIdPriceLine), m_pHost, true);
    // The check marks are not changed here; the next menu reads the line flags afresh.
    if (r > 0)
        m_pView->PostCommand(uint32_t(r));
}

// ---- indicators

std::unique_ptr<CPopupMenu> CTitleWnd::BuildIndicatorMenu() const
{
    if (!m_pView)
        return nullptr;
    const int mode = m_pView->Mode();
    if (mode < 0 || mode > 2)
        return nullptr;
    // Time-sharing and tick charts share one template and differ in the formula names asked for
    // below.
    const LangMenu* template_ = LoadLangMenu(mode == 0 ? kMenuKLine : kMenuTick);
    if (!template_)
        return nullptr;
    std::unique_ptr<CPopupMenu> all = CPopupMenu::FromLangMenu(*template_);
    std::unique_ptr<CPopupMenu> first = all->DetachAt(0);
    // The popup is found by position, 10 or 5, the values of kIndicatorPopupKLine and
    // kIndicatorPopupIntraday. Moving entries in the language template would pick another popup.
    std::unique_ptr<CPopupMenu> popup = first ? first->DetachAt(mode == 0 ? 10 : 5) : nullptr;
    if (!popup)
        return nullptr;
    if (mode == 0) {
        CMainMenu::BuildIndicatorMenu(*popup, 0, 1, 0, LoadLangString(6068), std::nullopt);
        CMainMenu::BuildIndicatorMenu(*popup, 1, 0, 0, LoadLangString(6069), std::nullopt);
        CMainMenu::BuildIndicatorMenu(*popup, 2, 0, 1, LoadLangString(6070), std::nullopt);
        CMainMenu::BuildIndicatorListMenu(*popup, 3, std::nullopt);
    } else {
        // Asked once for the mode, and the same list limits all three fills below; nullopt, as the
        // K-line branch passes, stands for all formulas.
        const std::optional<QStringList> names = Shell().FormulaNames(mode);
        CMainMenu::BuildIndicatorMenu(*popup, 0, 0, 0, LoadLangString(6069), names);
        CMainMenu::BuildIndicatorMenu(*popup, 1, 0, 1, LoadLangString(6070), names);
        CMainMenu::BuildIndicatorListMenu(*popup, 2, names);
    }
    return popup;
}

void CTitleWnd::ShowIndicatorMenu()
{
    const std::unique_ptr<CPopupMenu> menu = BuildIndicatorMenu();
    if (!menu)
        return;
    const int r = menu->Track(MenuPointUnder(kIdIndicator), m_pHost, true);
    if (r <= 0)
        return;
    // Names are gathered from the very menu that was shown, so the chosen id and the names handed
    // to the view belong together.
    std::map<int, QString> names;
    CollectIndicatorNames(*menu, names);
    m_pView->OnIndicatorMenu(r, names);
}
