#pragma once
// The local store over a throw-away data directory and the build's
// installation tree (with its shipped default store); the singleton is
// released after each test.

#include "libs/clientstore/client_store.h"
#include "platform/app_paths.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

class ClientStoreFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        platform::SetDataDirForTesting(m_dir.path());
        platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE));
        m_store = CClientStore::GetInstance();
    }
    void TearDown() override
    {
        CClientStore::SetRefusedFileHandler({});
        CClientStore::ReleaseInstance();
        platform::SetDataDirForTesting(QString());
        platform::SetInstallDirForTesting(QString());
    }
    QTemporaryDir m_dir;
    CClientStore* m_store = nullptr;
};
