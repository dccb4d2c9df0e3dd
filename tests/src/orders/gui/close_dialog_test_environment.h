#pragma once
// What the close window's offscreen tests share: the installation's texts,
// a data folder of their own with a user, the dark skin, and the gold store;
// all undone afterwards.
#include "orders/gui/tools/order_dialog_fixture.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/lang/lang_public.h"
#include "platform/profile_ini.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

inline void EnterCloseDialogTestEnvironment(const QTemporaryDir& dataDir)
{
    order_dialog_fixture::UseInstallationTexts(QStringLiteral(TRADER_INSTALL_TREE));
    ASSERT_TRUE(dataDir.isValid());
    platform::SetDataDirForTesting(dataDir.path() + QLatin1Char('/'));
    ASSERT_TRUE(GetConfig()->SetCurrentUser(QStringLiteral("trader1"), QString(), 0));
    platform::ClearProfileCache();
    GetColorManager()->m_nSkin = 0;
    GetUserUsageHabit()->m_nTheme = 0;
    order_dialog_fixture::InstallStore();
}

inline void LeaveCloseDialogTestEnvironment()
{
    platform::SetInstallDirForTesting(QString());
    platform::SetDataDirForTesting(QString());
    DestroyTradeData();
    GetInterfaceSymbol()->Clear();
    SetLangRootDirForTesting(QString());
    CTextRes::DestroyInstance();
}
