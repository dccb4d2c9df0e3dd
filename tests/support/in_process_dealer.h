#pragma once
// The demo dealer in-process for end-to-end tests: its store in a test
// folder, every listener on a port the system chooses. Call through
// ASSERT_NO_FATAL_FAILURE: a failed step ends the helper with a failure.
#include "server/dealer_server.h"
#include "server/dealing_core.h"
#include "server/password_hash.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <memory>

// The shipped product table with every session group open all day, every
// day and through holidays, written into dir: these tests trade at the
// dealer's real clock and must not fail when they run at a market's daily
// break, on a weekend or on a holiday.
inline QString WriteAlwaysOpenProducts(const QString& dir)
{
    QFile shipped(QStringLiteral(TRADER_DEALER_PRODUCTS));
    if (!shipped.open(QIODevice::ReadOnly))
        return {};
    QJsonObject root = QJsonDocument::fromJson(shipped.readAll()).object();
    QJsonObject groups = root.value(QLatin1String("sessionGroups")).toObject();
    for (auto it = groups.begin(); it != groups.end(); ++it)
        it.value() = QJsonObject{{QStringLiteral("week"), QJsonArray{0, 1, 2, 3, 4, 5, 6}},
                                 {QStringLiteral("open"), QStringLiteral("00:00")},
                                 {QStringLiteral("close"), QStringLiteral("23:59")},
                                 {QStringLiteral("holidays"), false}};
    root.insert(QStringLiteral("sessionGroups"), groups);
    const QString path = dir + QStringLiteral("/products-always-open.json");
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(QJsonDocument(root).toJson()) < 0 || !out.flush())
        return {};
    return path;
}

// Opens the store in dir and starts the listeners; with `account` set it
// first makes an account (phone 13800000000, balance 10,000) and hands back
// its number and password. The product table is the always-open one unless
// `productsPath` names another.
inline void StartInProcessDealer(const QString& dir, std::unique_ptr<dealer::DealerCore>& core,
                                 std::unique_ptr<dealer::DealerServer>& server, uint32_t* account = nullptr,
                                 QByteArray* password = nullptr, const QString& productsPath = {})
{
    dealer::DealerCore::Options o;
    o.dataDir = dir;
    o.productsPath = productsPath.isEmpty() ? WriteAlwaysOpenProducts(dir) : productsPath;
    ASSERT_FALSE(o.productsPath.isEmpty()) << "cannot write the test's product table";
    o.scryptCost = dealer::kTestScryptCost;
    core = std::make_unique<dealer::DealerCore>(o);
    QString error;
    ASSERT_TRUE(core->Open(&error)) << error.toStdString();
    if (account) {
        QByteArray made;
        ASSERT_TRUE(core->CreateAccount("13800000000", 10000, account, &made, &error)) << error.toStdString();
        if (password)
            *password = made;
    }
    server = std::make_unique<dealer::DealerServer>(*core);
    ASSERT_TRUE(server->Start(dir, dealer::DealerPorts::Ephemeral(), &error)) << error.toStdString();
}
