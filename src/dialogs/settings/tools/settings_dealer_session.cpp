/*
 * Turns the command line into options, opens one dealer session from them and runs the renderers
 * over it in list order. The store is opened before the optional trade login, and all renderers
 * share both.
 */
#include "dialogs/settings/tools/settings_dealer_session.h"

#include "quote/tiles/tools/tool_trade_session.h"
#include "ui/tools/gallery_out_dir.h"

#include <QDir>

#include <cstdio>

// All four fields are filled before the result is decided, even when it is false.
bool ParseSettingsDealerOptions(SettingsDealerOptions& options)
{
    options.dealerDir = GalleryArgument("--dealer");
    options.account = GalleryArgument("--account");
    options.password = GalleryArgument("--password");
    options.outDir = GalleryArgument("--out");
    return !options.dealerDir.isEmpty();
}

// Defined here because the unique_ptr member needs the complete ToolTradeSession, which the header
// only declares.
SettingsDealerSession::SettingsDealerSession() = default;

SettingsDealerSession::~SettingsDealerSession() = default;

bool SettingsDealerSession::Open(const SettingsDealerOptions& options, QString& error)
{
    // True when exactly one of the two is given; both empty means market data without a login.
    if (options.account.isEmpty() != options.password.isEmpty()) {
        error = QStringLiteral("--account and --password go together");
        return false;
    }
    if (!m_store.Open(options.dealerDir, error))
        return false;
    if (options.account.isEmpty())
        return true;
    auto trade = std::make_unique<ToolTradeSession>();
    if (!trade->Open(options.dealerDir, options.account, options.password, error))
        return false;
    // Kept only after a successful login, so LoggedIn stays false when Open fails.
    m_trade = std::move(trade);
    return true;
}

// Returns 2 for a missing --out, 1 when the session does not open, otherwise the first non-zero
// renderer code or 0.
int RunSettingsDealerPages(const SettingsDealerOptions& options, const std::vector<SettingsDealerRenderer>& renderers)
{
    if (options.outDir.isEmpty()) {
        std::fprintf(stderr, "trader-gallery settings: --dealer needs --out\n");
        return 2;
    }
    SettingsDealerSession session;
    QString error;
    if (!session.Open(options, error)) {
        std::fprintf(stderr, "trader-gallery settings: %s\n", qPrintable(error));
        return 1;
    }
    QDir().mkpath(options.outDir);
    for (const SettingsDealerRenderer& render : renderers)
        if (const int code = render(session, options.outDir))
            return code;
    return 0;
}
