/*
 * Starts the market-data stores without a window and waits until they can serve requests. Open
 * reads the dealer's ports, points the stores at a temporary folder, binds the libraries and runs
 * the event loop until dictionary, history login and clock are there. Unbind stops the callbacks,
 * and the destructor then destroys the stores. NoticeLog gathers store notices in between, and
 * FindProduct looks products up once Open has succeeded.
 */
#include "data/headless_store_session.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include "data/market_data_interface.h"
#include "data/market_stores.h"
#include "data/server_clock.h"
#include "libs/marketdata/login_server_list.h"
#include "platform/app_paths.h"

namespace headless {

platform::LRESULT NoticeLog::OnWindowMessage(const platform::WindowMessage& m)
{
    if (m.message == platform::msg::Notify)
        m_notices.push_back({static_cast<int>(m.wParam), m.lParam});
    return 0;
}

std::vector<NoticeLog::Notice> NoticeLog::Take()
{
    // The swap hands over the whole list and leaves an empty one for later notices.
    std::vector<Notice> taken;
    taken.swap(m_notices);
    return taken;
}

// Callbacks end before the stores they write to are destroyed. The temporary folder goes last, as
// m_dataDir is destroyed after this body.
StoreSession::~StoreSession()
{
    if (!m_open)
        return;
    Unbind();
    DestroyData();
    platform::SetDataDirForTesting({});
}

void StoreSession::Unbind()
{
    if (m_bound)
        DeleteDataInterface();
    m_bound = false;
}

bool StoreSession::RunUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() >= timeoutMs)
            loop.quit();
    });
    poll.start(20);
    // A condition that already holds returns without waiting. done() is asked again after the
    // loop, so it must bear repeated calls.
    if (!done())
        loop.exec();
    return done();
}

bool StoreSession::Open(const QString& dealerDir, QString& error)
{
    QFile portsFile(QDir(dealerDir).filePath(QStringLiteral("ports.json")));
    if (!portsFile.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("no ports.json in %1: is the dealer running?").arg(dealerDir);
        return false;
    }
    const QJsonObject ports = QJsonDocument::fromJson(portsFile.readAll()).object();
    // toInt gives 0 for a missing or non-numeric value, which the range check refuses.
    const int quotePort = ports.value(QStringLiteral("quote")).toInt();
    const int historyPort = ports.value(QStringLiteral("history")).toInt();
    if (quotePort <= 0 || quotePort > 65535 || historyPort <= 0 || historyPort > 65535) {
        error = QStringLiteral("ports.json names no market-data ports");
        return false;
    }
    // The stores write their folders (dict/, KData/) under a data directory
    // that lives and dies with the session.
    if (!m_dataDir.isValid()) {
        error = QStringLiteral("cannot make a temporary folder");
        return false;
    }
    // Must precede the first use of the stores, or they would write to the normal data folder.
    platform::SetDataDirForTesting(m_dataDir.path());
    // Set before the waits so that the destructor also tears down a session whose Open failed
    // later.
    m_open = true;
    GetState()->m_bGuestLogin = 1;  // market data is public: no account
    GetState()->m_bDataEnabled = 1;
    GetDataInterface()->Initialize(marketdata::BuildLoginServerList(
        false, {{1, QStringLiteral("127.0.0.1"), quotePort}, {1, QStringLiteral("127.0.0.1"), historyPort}}));
    m_bound = true;
    if (!RunUntil([] { return GetData()->Dict().ArrivalCount() > 0; }, 30000)) {
        error = QStringLiteral("no dictionary from the dealer");
        return false;
    }
    // Bar, tick and trend requests go to the history server and count back
    // from the market clock: both come with the logins.
    if (!RunUntil([] { return GetDataInterface()->IsHistoryLoggedIn() && GetMarketTimeNow() != 0; }, 30000)) {
        error = QStringLiteral("no history login or server time from the dealer");
        return false;
    }
    return true;
}

bool ParseNumber(const QString& text, int64_t& out)
{
    bool ok = false;
    // Text that is no number leaves out at 0. "0x10" gives 16.
    out = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toLongLong(&ok, 16)
                                                                      : text.toLongLong(&ok, 10);
    return ok;
}

bool FindProduct(const QString& text, SymbolInfo& out)
{
    CDict& dict = GetData()->Dict();
    // The name is tried first, so a product whose code consists of digits wins over an id.
    if (dict.FindSymbolByName(text, out))
        return true;
    int64_t id = 0;
    // The range check precedes the cast, which would turn 4294967297 into id 1.
    return ParseNumber(text, id) && id > 0 && id <= INT32_MAX && dict.GetSymbolInfo(static_cast<int32_t>(id), out);
}

}  // namespace headless
