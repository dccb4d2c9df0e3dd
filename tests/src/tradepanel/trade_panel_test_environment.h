#pragma once
// What the trade panel's tests share: the installation's texts in simplified
// Chinese, a data folder of their own with a user, the dark skin, no guest;
// a panel made and laid out at a size in a fixed pane state. All undone
// afterwards.
#include "tradepanel/tools/panel_fixture.h"
#include "tradepanel/trade_panel.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/lang/lang_public.h"
#include "data/market_stores.h"
#include "libs/langtext/text_res.h"
#include "libs/langtext/text_table.h"
#include "platform/app_paths.h"
#include "platform/profile_ini.h"
#include "trade/store/trade_data.h"
#include "ui/controls/skin_dialog.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class TradePanelTest : public ::testing::Test {
protected:
    static constexpr int kDocked = 2, kFloating = 1, kClosed = 3;

    void SetUp() override
    {
        platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE));
        SetLangRootDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/res/lang"));
        CTextRes::DestroyInstance();
        LoadTradeDialogResources();
        GetLangPublic()->SetLanguage(0);
        ASSERT_TRUE(data_.isValid());
        platform::SetDataDirForTesting(data_.path() + QLatin1Char('/'));
        ASSERT_TRUE(GetConfig()->SetCurrentUser(QStringLiteral("trader1"), QString(), 0));
        platform::ClearProfileCache();
        GetColorManager()->m_nSkin = 0;
        GetConfig()->m_nSkin = 0;
        GetState()->m_bGuestLogin = 0;
    }

    void TearDown() override
    {
        panel_.reset();
        platform::SetInstallDirForTesting(QString());
        platform::SetDataDirForTesting(QString());
        platform::ClearProfileCache();
        SetLangRootDirForTesting(QString());
        CTextRes::DestroyInstance();
    }

    // A user's setting.ini.
    void PutSettings(const QByteArray& text)
    {
        QDir().mkpath(data_.path() + QStringLiteral("/UserData/trader1"));
        QFile f(data_.path() + QStringLiteral("/UserData/trader1/setting.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        platform::ClearProfileCache();
    }

    // The panel, created, shown offscreen at w x h in the given pane state.
    CDlgIndent& Panel(int state = kDocked, int w = 1130, int h = 320)
    {
        layout_.SetState(state);
        panel_ = std::make_unique<CDlgIndent>();
        panel_->SetLayoutWindow(&layout_);
        panel_->setAttribute(Qt::WA_DontShowOnScreen);
        panel_->OnInitDialog();
        panel_->resize(w, h);
        panel_->show();
        QApplication::processEvents();
        return *panel_;
    }

    CtrlDll::CGridCtrl2& Grid(int id) { return *panel_->Grid(id); }

    QTemporaryDir data_;
    panel_fixture::FixedLayoutWindow layout_{kDocked};
    std::unique_ptr<CDlgIndent> panel_;
};
