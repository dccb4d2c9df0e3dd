// A phone-number login end to end: the configuration centre of the
// in-process dealer answers for the phone of the account it made, and the
// login dialog goes on to that account's demo login.
#include "login_flow_fixture.h"

#include "app/crypto/crypto_keys.h"
#include "app/http/http_client.h"
#include "libs/clientstore/client_store.h"

using namespace loginflow;

namespace {
const QString kDealerPhone = QStringLiteral("13800000000");  // the phone of the dealer's first account
}

class PhoneLoginEndToEndTest : public LoginFlowFixture {
protected:
    void SetUp() override
    {
        LoginFlowFixture::SetUp();
        if (HasFatalFailure())
            return;
        const QString tree = QStringLiteral(TRADER_INSTALL_TREE "/");
        ASSERT_TRUE(QFile::copy(tree + "config/keys.ini", Install("config/keys.ini")));
        SetCryptoKeysForTesting(nullptr);  // read from this installation
        const QString centre = QStringLiteral("https://127.0.0.1:%1/center").arg(m_server->ports().web);
        ASSERT_TRUE(platform::WriteProfileString("PhoneAccount", "CenterUrl", centre, Install("config/ziver.ini")));
        // The demo environment's server file trusts the dealer's certificate.
        m_dialog->SetDemoSelected(1);
        GetHttpClient()->SetCookieFileForTesting(Data("cookie.txt"));
        GetAppServices().messageBox = &m_box;
    }
    void TearDown() override
    {
        GetAppServices().messageBox = nullptr;
        GetHttpClient()->SetCookieFileForTesting({});
        SetCryptoKeysForTesting(nullptr);
        LoginFlowFixture::TearDown();
    }
    logintest::RecordingMessageBox m_box;  // a box nobody answers would hold the test
};

TEST_F(PhoneLoginEndToEndTest, ThePhoneWithItsPasswordLogsInToItsDemoAccount)
{
    TypeAndEnter(kDealerPhone, m_password);
    ASSERT_TRUE(WaitUntil([&] { return m_dialog->completions > 0; }, 30000))
        << "status " << m_dialog->StatusText().toStdString() << ", box "
        << (m_box.texts.empty() ? std::string() : m_box.texts.back().toStdString());
    EXPECT_TRUE(m_box.texts.empty());

    const QString log = LogText();
    EXPECT_TRUE(log.contains("[realdemo] login::executelogin status=4098"));
    EXPECT_TRUE(log.contains("[realdemo] login::_startlogin breal=0, account=" + Account()));
    EXPECT_EQ(GetConfig()->m_bDemo, 1);
    EXPECT_EQ(CRealDemoLogic::Instance().GetAccount(), Account());
    EXPECT_EQ(CRealDemoLogic::Instance().GetPhone(), kDealerPhone);
    EXPECT_EQ(CRealDemoLogic::Instance().GetLoginMode(), 0);
    EXPECT_TRUE(CClientStore::GetInstance()->IsDbOpen());
    EXPECT_TRUE(QFileInfo::exists(CClientStore::UserDbPath(Account())));
    EXPECT_FALSE(log.contains(m_password));
}

TEST_F(PhoneLoginEndToEndTest, AWrongPasswordShowsTheRefusalAndLogsInToNothing)
{
    TypeAndEnter(kDealerPhone, m_password + QStringLiteral("x"));
    ASSERT_TRUE(WaitUntil([&] { return !m_dialog->IsBusy(); }, 30000));
    EXPECT_TRUE(m_dialog->StatusText().startsWith(LoadTextRes(26060))) << m_dialog->StatusText().toStdString();
    EXPECT_TRUE(LogText().contains("[realdemo] login::executelogin status=2048"));
    EXPECT_FALSE(LogText().contains("login::_startlogin"));
    EXPECT_EQ(m_dialog->completions, 0);
}
