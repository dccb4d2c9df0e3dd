#include "dialogs/settings/tools/settings_dealer_session.h"

#include "quote/tiles/tools/tool_trade_session.h"

#include <QDir>

#include <cstdio>

bool ParseSettingsDealerOptions(const QStringList& args, SettingsDealerOptions& options)
{
    for (int i = 1; i + 1 < args.size(); ++i) {
        const QString& name = args[i];
        const QString& value = args[i + 1];
        if (name == QLatin1String("--dealer"))
            options.dealerDir = value;
        else if (name == QLatin1String("--account"))
            options.account = value;
        else if (name == QLatin1String("--password"))
            options.password = value;
        else if (name == QLatin1String("--out"))
            options.outDir = value;
    }
    return !options.dealerDir.isEmpty();
}

SettingsDealerSession::SettingsDealerSession() = default;

SettingsDealerSession::~SettingsDealerSession()
{
    // The module logs out before the store's callbacks stop.
    m_trade.reset();
    m_store.Unbind();
}

bool SettingsDealerSession::Open(const SettingsDealerOptions& options, QString& error)
{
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
    m_trade = std::move(trade);
    return true;
}

CPelmoraDlg* SettingsDealerSession::Hub() const { return m_trade ? m_trade->Hub() : nullptr; }

int RunSettingsDealerPages(const SettingsDealerOptions& options, const std::vector<SettingsDealerRenderer>& renderers)
{
    if (options.outDir.isEmpty()) {
        std::fprintf(stderr, "settings-gallery: --dealer needs --out\n");
        return 2;
    }
    SettingsDealerSession session;
    QString error;
    if (!session.Open(options, error)) {
        std::fprintf(stderr, "settings-gallery: %s\n", qPrintable(error));
        return 1;
    }
    QDir().mkpath(options.outDir);
    for (const SettingsDealerRenderer& render : renderers)
        if (const int code = render(session, options.outDir))
            return code;
    return 0;
}
