// The intraday gallery's side panel pages: the side panel of a kind-1 and
// of a kind-4 product (depth, market panel and small tick list), the market
// and depth panels of kinds 2, 3 and 8 (a kind-2 sell price of 1e9 shows
// its text), and the price buttons in their states.
#include "chart/intraday/depth_panel_wnd.h"
#include "chart/intraday/market_panel_wnd.h"
#include "chart/intraday/price_buttons.h"
#include "chart/intraday/tools/side_panel_fixture.h"
#include "chart/intraday/tools/tick_list_gallery.h"
#include "platform/paint/fonts.h"
#include "ui/virtual/virtual_screen.h"

#include <QCoreApplication>

namespace {

using namespace side_panel_fixture;

constexpr int kSideWidth = 300;
constexpr int kSideHeight = 720;

// Stacks a depth panel over a market panel in one column starting at x. Both are added with a
// provisional rectangle, given the product, and then moved to the height they report, so
// GetPanelHeight is read after SetProduct.
void AddMarketAndDepth(CVirtualScreen& host, std::vector<std::unique_ptr<CVirtualWnd>>& panes, int x, int32_t code)
{
    auto depth = std::make_unique<CPriceWnd>();
    auto market = std::make_unique<CMarketWnd>();
    host.AddVirtualWnd(depth.get(), nullptr, true, paint::Rect(x, 0, x + kSideWidth, 240));
    depth->Refresh();
    depth->SetProduct(code);
    host.MoveVirtualWnd(depth.get(), paint::Rect(x, 0, x + kSideWidth, depth->GetPanelHeight()));
    // One pixel stays free between the panels: a depth panel 200 high would put the market panel
    // at 201.
    const int top = depth->GetPanelHeight() + 1;
    // Added with no height, top to top; the move below gives it its real one.
    host.AddVirtualWnd(market.get(), nullptr, true, paint::Rect(x, top, x + kSideWidth, top));
    market->Refresh();
    market->SetProduct(code);
    host.MoveVirtualWnd(market.get(), paint::Rect(x, top, x + kSideWidth, top + market->GetPanelHeight()));
    // Moving the unique_ptr leaves the panel where it is, so the pointer the host was given stays
    // good while the caller's list owns it.
    panes.push_back(std::move(depth));
    panes.push_back(std::move(market));
}

// Level buttons normal, hovered and pressed; quick-trade buttons split in
// both layouts, with a missing price, disabled, and plain.
void AddPriceButtons(CVirtualScreen& host, std::vector<std::unique_ptr<CVirtualWnd>>& panes)
{
    const int bitmap = GetConfig()->IsWhiteSkin() ? CPriceWnd::kLightBitmap : CPriceWnd::kDarkBitmap;
    for (int i = 0; i < 3; ++i) {
        auto b = std::make_unique<CPriceButton>();
        // Each button is 54 wide with a gap of 10: 10 to 64, 74 to 128, 138 to 192.
        host.AddVirtualWnd(b.get(), nullptr, true, paint::Rect(10 + i * 64, 10, 64 + i * 64, 30));
        b->SetBitmap(bitmap);
        b->m_nFontIndex = CPriceWnd::kButtonFont;
        // The second argument runs 35, 36, 37, the same indexes UseSchemeCompareColours fills
        // before this page is built.
        b->SetText(QStringLiteral("2034.50"), 35 + i);
        // The pressed button is hovered too, as under a real pointer: i 0 is plain, 1 hovered, 2
        // both.
        b->m_bHover = i > 0;
        b->m_bPressed = i == 2;
        panes.push_back(std::move(b));
    }
    struct Ex {
        const char* text;
        bool split;
        int layout;
        bool enabled;
    } const buttons[] = {{"S 2034.30", true, 0, true}, {"B 2034.70", true, 1, true}, {"S ---", true, 0, true},
                         {"B 2034.70", true, 1, false}, {"0.01", false, 0, true}, {"0.01", false, 0, false}};
    int i = 0;
    for (const Ex& e : buttons) {
        auto b = std::make_unique<CPriceButtonEx>();
        // Two columns 170 apart and rows 58 apart, filled left to right. The sixth button, i 5,
        // lands at 180, 166 and ends at 340, 214, inside the page's 350 by 230; a seventh would
        // need a taller page.
        const int x = 10 + (i % 2) * 170, y = 50 + (i / 2) * 58;
        host.AddVirtualWnd(b.get(), nullptr, true, paint::Rect(x, y, x + 160, y + 48));
        b->SetBitmap(bitmap);
        b->m_strText = QString::fromLatin1(e.text);
        b->m_bSplit = e.split;
        b->m_nSplitLayout = e.layout;
        b->m_bEnabled = e.enabled;
        b->m_textFont = paint::MakeFont(QStringLiteral("Arial"), 16, 700);
        panes.push_back(std::move(b));
        ++i;
    }
}

}  // namespace

void PutSidePanelQuotes(float last)
{
    // A stored product keeps its first buy and sell prices.
    GetData()->MarketData().Clear();
    // Lively puts the reference 12.25 below the last price, so these products show a rise.
    PutQuote(kKindOne, Lively(last));
    PutQuote(kKindFour, Lively(last));
    PutQuote(kKindTwo, Lively(18250.0f).Set(10, 1e9f));
    PutQuote(kKindThree, Lively(78.42f));
    Quote falling = Lively(39000.5f);
    // Below the reference of 38988.25 that Lively derived from 39000.5, so this product shows a
    // fall of 188.
    falling.Set(4, 38800.25f);
    PutQuote(kKindEight, falling);
}

// Builds descriptions only: name, size and a callback that fills the host when the page is set up.
// The quotes are not stored here; PutSidePanelQuotes has to have run before the callbacks.
std::vector<IntradayGalleryPage> SidePanelGalleryPages()
{
    std::vector<IntradayGalleryPage> pages;
    // The callback captures code by value because it runs after this loop has ended.
    for (auto [name, code] : {std::pair{"sidepanel-kind1", kKindOne}, std::pair{"sidepanel-kind4", kKindFour}})
        pages.push_back({QString::fromLatin1(name), kSideWidth, kSideHeight, [code](CVirtualScreen& host, auto& panes) {
                             // Called inside the callback, not while the list is built, because
                             // entry 36 depends on the skin in force when the page is set up.
                             UseSchemeCompareColours();
                             AddSidePanel(host, paint::Rect(0, 0, kSideWidth, kSideHeight), code, panes);
                         }});
    // Three columns of 300 with two gaps of 10 make 920: they start at 0, 310 and 620. Another
    // kind in the loop needs a wider page.
    pages.push_back({QStringLiteral("sidepanel-kinds"), 3 * kSideWidth + 20, 370, [](CVirtualScreen& host, auto& panes) {
                         UseSchemeCompareColours();
                         int x = 0;
                         for (int32_t code : {kKindTwo, kKindThree, kKindEight}) {
                             AddMarketAndDepth(host, panes, x, code);
                             x += kSideWidth + 10;
                         }
                     }});
    pages.push_back({QStringLiteral("pricebuttons"), 350, 230, [](CVirtualScreen& host, auto& panes) {
                         UseSchemeCompareColours();
                         AddPriceButtons(host, panes);
                     }});
    return pages;
}
