#pragma once
// The in-process demo dealer with the market data bound to it and the
// trading module logged in as the terminal has them, for the side panels'
// end-to-end tests: the module's message boxes and order dialogs recorded,
// one-click orders sent through the recording stand-in, an offscreen host
// for the panes, and mouse input as the window system sends it.
#include "data/market_stores.h"
#include "platform/app_paths.h"
#include "server/dealer_server.h"
#include "server/dealing_core.h"
#include "tests/support/dealer_trading_session.h"
#include "tests/support/in_process_dealer.h"
#include "tests/support/wait_for.h"
#include "trade/hub/chart_trade_actions.h"
#include "trade/hub/trading_module.h"
#include "ui/virtual/virtual_screen.h"

#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace intraday_dealer {

struct RecordingModuleUi : ITradeModuleUi {
    void ShowMessageBox(const QString& text) override { texts.push_back(text); }
    void ShowWarningBox(const QString& text, const QString&) override { texts.push_back(text); }
    void OpenOrderDialog(const OrderDialogParams& params) override { dialogs.push_back(params); }
    // The last message, for a failure's text.
    std::string LastText() const { return texts.empty() ? std::string() : texts.back().toStdString(); }
    std::vector<QString> texts;
    std::vector<OrderDialogParams> dialogs;
};

inline void Send(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButtons held = Qt::NoButton)
{
    QMouseEvent e(type, p, w->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

inline void Click(QWidget* w, QPoint p)
{
    Send(w, QEvent::MouseMove, p);
    Send(w, QEvent::MouseButtonPress, p, Qt::LeftButton);
    Send(w, QEvent::MouseButtonRelease, p);
}

class IntradayDealerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dealerDir_.isValid());
        ASSERT_TRUE(dataDir_.isValid());
        platform::SetDataDirForTesting(dataDir_.path() + QLatin1Char('/'));
        platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE));
        ASSERT_TRUE(platform::EnsureDataLayout());
        uint32_t account = 0;
        QByteArray password;
        ASSERT_NO_FATAL_FAILURE(StartInProcessDealer(dealerDir_.path(), core_, server_, &account, &password));
        TradingModuleSetup setup;
        setup.ui = &ui_;
        setup.oneClick = &oneClick_;
        ASSERT_NO_FATAL_FAILURE(session_.Open(*server_, dealerDir_.path(), account, password, std::move(setup)));
    }
    void TearDown() override
    {
        host_.reset();  // the panes outlive their host
        panes_.clear();
        session_.Close();
        server_.reset();
        core_.reset();
        platform::SetInstallDirForTesting({});
        platform::SetDataDirForTesting({});
    }

    // The product's code id; fails the test when the dictionary lacks it.
    int32_t CodeOf(const QString& name)
    {
        SymbolInfo s;
        EXPECT_TRUE(GetData()->Dict().FindSymbolByName(name, s)) << name.toStdString();
        return s.codeId;
    }
    void MakeHost(int width, int height)
    {
        host_ = std::make_unique<CVirtualScreen>();
        host_->resize(width, height);
        host_->CreateLayer(0);
    }
    void ShowHost()
    {
        host_->setAttribute(Qt::WA_DontShowOnScreen);
        host_->show();
        QCoreApplication::processEvents();
    }

    QTemporaryDir dealerDir_;
    QTemporaryDir dataDir_;
    std::unique_ptr<dealer::DealerCore> core_;
    std::unique_ptr<dealer::DealerServer> server_;
    RecordingModuleUi ui_;
    OneClickOrderStandIn oneClick_;
    DealerTradingSession session_;
    std::vector<std::unique_ptr<CVirtualWnd>> panes_;
    std::unique_ptr<CVirtualScreen> host_;
};

}  // namespace intraday_dealer
