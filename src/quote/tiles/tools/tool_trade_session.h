#pragma once
// The trading module logged in to the dealer whose folder holds ports.json
// and secrets/tls_cert.pem, as the terminal logs in (the hub, its trade
// lists, the one-click path), for the command-line tools and galleries.
// Message boxes of the module go to standard error. UI thread only.

#include "trade/hub/trading_module.h"
#include "trade/store/trade_side_link_impl.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <memory>

// The port ports.json in the dealer's folder names under key (1 … 65535);
// 0 with error set when the file or the port is missing.
int DealerPort(const QString& dealerDir, const QString& key, QString& error);
// The dealer's web (https) port.
int DealerWebPort(const QString& dealerDir, QString& error);
// POSTs body to the dealer's https://127.0.0.1:<admin>/admin/<action> under
// the admin token of secrets/admin_token; false with error set when the
// port or the token is missing or the dealer refuses. The https client must
// already trust the dealer's certificate.
bool PostDealerAdminAction(const QString& dealerDir, const QString& action, const QJsonObject& body, QString& error);

class ToolTradeSession {
public:
    ToolTradeSession() = default;
    ~ToolTradeSession();
    ToolTradeSession(const ToolTradeSession&) = delete;
    ToolTradeSession& operator=(const ToolTradeSession&) = delete;

    // Logs in and waits for the symbols, positions and orders; false with error set.
    bool Open(const QString& dealerDir, const QString& account, const QString& password, QString& error);
    void Close();
    CPelmoraDlg* Hub() const { return m_hub; }
    // The order windows the module's calls reach (the one-click entry among
    // them); none by default, so the module's stand-ins serve.
    void SetOrderWindows(IOrderWindows* windows) { m_ui.windows = windows; }
    // The pushed notices' popups; none by default. Set before Open.
    void SetNoticeHost(INoticePopupHost* host) { m_noticeHost = host; }

private:
    struct StderrModuleUi : ITradeModuleUi {
        void ShowMessageBox(const QString& text) override;
        void ShowWarningBox(const QString& text, const QString& caption) override;
        IOrderWindows* OrderWindows() override { return windows; }
        IOrderWindows* windows = nullptr;
    };

    StderrModuleUi m_ui;
    QObject m_owner;
    QByteArray m_certificate;
    quint16 m_tradePort = 0;
    INoticePopupHost* m_noticeHost = nullptr;
    CPelmoraDlg* m_hub = nullptr;
    bool m_open = false;
    // The market-data store reads the trade side's spreads and products
    // through this, as in the terminal: without it pushed buy and sell
    // prices are never applied.
    std::unique_ptr<TradeSideLink> m_link;
};
