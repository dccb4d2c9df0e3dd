#pragma once
// The demo dealer in-process for end-to-end tests: its store in a test
// folder, every listener on a port the system chooses. Call through
// ASSERT_NO_FATAL_FAILURE: a failed step ends the helper with a failure.
#include "server/dealer_server.h"
#include "server/dealing_core.h"
#include "server/password_hash.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

// Opens the store in dir and starts the listeners; with `account` set it
// first makes an account (phone 13800000000, balance 10,000) and hands back
// its number and password.
inline void StartInProcessDealer(const QString& dir, std::unique_ptr<dealer::DealerCore>& core,
                                 std::unique_ptr<dealer::DealerServer>& server, uint32_t* account = nullptr,
                                 QByteArray* password = nullptr)
{
    dealer::DealerCore::Options o;
    o.dataDir = dir;
    o.productsPath = QStringLiteral(TRADER_DEALER_PRODUCTS);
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
