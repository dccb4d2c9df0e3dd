// The account column of the trade panel: its figures, the margin warning,
// the hide toggle (5007), the deposit or registration link (5008) and the
// row bands behind the figures.
#include "tradepanel/account_strip.h"

#include "tradepanel/trade_panel.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "trade/hub/account_web_pages.h"
#include "trade/hub/hub_account_linking.h"
#include "trade/hub/trading_module.h"
#include "ui/controls/png_button.h"

#include <cmath>

namespace {

constexpr int kLevelRow = 7;
constexpr int kImageHidden = 662, kImageHiddenFrames = 3, kImageShown = 654, kImageShownFrames = 4, kImageDarkEye = 659;
// Row bands: header and even rows, odd rows; dark, light.
constexpr COLORREF kBandEven[2] = {0x1A1A1A, 0xFFFFFF}, kBandOdd[2] = {0x1E1E1E, 0xF1EFEB};

const QString kDash = QStringLiteral("---");
const QString kSection = QStringLiteral("IndentInfo"), kKeyHide = QStringLiteral("AccountHide");

}  // namespace

QString AccountMarginLevelText(double balance, double profit, double margin)
{
    if (!(margin > 0.000001) || !std::isfinite(balance) || !std::isfinite(profit) || !std::isfinite(margin))
        return kDash;
    const double m = RoundByText(2, margin);
    const double level = m > -0.000001 && m < 0.000001 ? 0 : RoundByText(2, balance + profit) / m;
    return QString::asprintf("%.2f%%", level * 100);
}

AccountFigures ComputeAccountFigures(const MiniAccountFigures& in)
{
    // Rows 0-6 and the colours are the mini window's; the margin level is
    // taken at cents here, so a margin under a cent reads "0.00%".
    const MiniAccountSummary s = ComputeMiniAccountSummary(in);
    static_assert(AccountFigures::kRows == kMiniSummaryRows);
    AccountFigures f;
    f.values = s.values;
    f.values[kLevelRow] = in.valid ? AccountMarginLevelText(in.balance, in.profit, in.margin) : kDash;
    f.equityColour = s.equityColor;
    f.profitColour = s.profitColor;
    return f;
}

bool MarginWarningLatch::Check(const MiniAccountFigures& in)
{
    const double equity = in.balance + in.profit;
    if (in.warning < equity) {
        latched_ = false;
        return false;
    }
    // An empty account record (0 >= 0), no warning amount or figures that
    // are not there yet warn nothing and leave the latch alone.
    if (latched_ || !in.valid || !(in.warning > 0) || !std::isfinite(equity))
        return false;
    SoundMarginWarning();
    latched_ = true;
    return true;
}

AccountLinkTarget AccountLinkTargetOf(int gofrontid)
{
    switch (gofrontid) {
    case 0: return AccountLinkTarget::Deposit;
    case 1: return AccountLinkTarget::Registration;
    default: return AccountLinkTarget::None;
    }
}

// ---- The panel's account column ----

QRegion CDlgIndent::UpdateAccountInfo()
{
    CUserUsageHabit* habit = GetUserUsageHabit();
    const bool hide = habit->ReadInt(kSection, kKeyHide, 0) != 0;
    habit->m_nAccountHide = hide ? 1 : 0;
    const MiniAccountFigures in = ReadMiniAccountFigures();
    const AccountFigures f = ComputeAccountFigures(in);
    m_marginWarning.Check(in);
    // Most quotes move a few figures: the others keep their pixels, since
    // blending the glyphs is most of what a repaint costs.
    QRegion changed;
    for (int i = 0; i < kAccountRows; ++i) {
        const bool shown = hide != m_bAccountHide ||
                           (!hide && (f.values[i] != m_strAccountValues[i] ||
                                      (i == 2 && f.equityColour != m_crValueEquity) ||
                                      (i == 6 && f.profitColour != m_crValueProfit)));
        if (shown)
            changed += m_rcAccountValue[i].ToQRect();
    }
    m_bAccountHide = hide;
    m_strAccountValues = f.values;
    m_crValueEquity = f.equityColour;
    m_crValueProfit = f.profitColour;
    if (!changed.isEmpty())
        update(changed);
    return changed;
}

void CDlgIndent::ClearMarginLatch() { m_marginWarning.Clear(); }

bool CDlgIndent::IsMarginLatched() const { return m_marginWarning.IsLatched(); }

void CDlgIndent::ApplyAccountHideImage(bool bySkin)
{
    if (!m_btnAccountHide)
        return;
    // The dark skin has one eye for both states; the light skin and the
    // toggle show the closed eye while hidden.
    if (bySkin && GetConfig()->m_nSkin != 1)
        m_btnAccountHide->m_image.SetImage(kImageDarkEye, kImageShownFrames, 1);
    else if (m_bAccountHide)
        m_btnAccountHide->m_image.SetImage(kImageHidden, kImageHiddenFrames, 1);
    else
        m_btnAccountHide->m_image.SetImage(kImageShown, kImageShownFrames, 1);
    m_btnAccountHide->update();
}

platform::LRESULT CDlgIndent::OnToggleAccountHide(platform::WPARAM, platform::LPARAM)
{
    if (GetState()->m_bGuestLogin.load() != 0)
        return 0;
    CUserUsageHabit* habit = GetUserUsageHabit();
    const int hidden = habit->ReadInt(kSection, kKeyHide, 0) != 0 ? 0 : 1;
    m_bAccountHide = hidden != 0;
    habit->m_nAccountHide = hidden;
    habit->WriteInt(kSection, kKeyHide, hidden);
    ApplyAccountHideImage(false);
    UpdateAccountInfo();
    update();
    return 0;
}

platform::LRESULT CDlgIndent::OnAccountLink(platform::WPARAM, platform::LPARAM)
{
    if (GetState()->m_bGuestLogin.load() != 0)
        return 0;
    const AccountLinkTarget target =
        AccountLinkTargetOf(GetConfig()->ReadServerIniInt(QStringLiteral("INDENT"), QStringLiteral("gofrontid")));
    if (target == AccountLinkTarget::None)
        return 0;
    if (m_openAccountLink) {
        m_openAccountLink(target);
    } else if (target == AccountLinkTarget::Deposit) {
        if (AccountWebPages* pages = AccountPages())
            pages->OpenAccountMenuLink(QStringLiteral("存款"));
    } else if (HubAccountLinking* linking = AccountLinking()) {
        linking->toolbarClickRegisterRealAccount();
    }
    return 0;
}

COLORREF CDlgIndent::AccountBandColour(int row)
{
    const int skin = GetColorManager()->m_nSkin == 1 ? 1 : 0;
    return row % 2 == 0 ? kBandEven[skin] : kBandOdd[skin];
}

void CDlgIndent::DrawAccountBands(paint::Dc& dc)
{
    const int height = m_rcAccountLabel[0].Height();
    for (int i = 0; i < kAccountRows; ++i) {
        const int top = m_rcAccountLabel[i].top;
        dc.FillSolidRect(paint::Rect(m_rcAccount.left, top, m_rcAccount.right, top + height), AccountBandColour(i));
    }
}
