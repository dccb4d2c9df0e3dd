// The trade-setting defaults of a session reset: written once for a new
// user, never over an existing file, never without a user.
#include "hub_dealer_fixture.h"

#include "app/config/config.h"
#include "platform/profile_ini.h"
#include "trade/store/trade_setting_defaults.h"

#include <QFileInfo>

namespace {

// Runs a CPelmoraDlg over a temporary data directory and checks what a session reset or a login
// start does to the current user's settings file. SetUp makes newcomer the current user, so File()
// names the path the hub is expected to write. The tests read the file through the profile layer
// or as raw bytes and compare it with the TradeSettings held in memory. The data directory,
// profile cache and user name belong to the process, so TearDown resets them after the hub is
// gone.
class TradeSettingDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data_.isValid());
        platform::SetDataDirForTesting(data_.path() + QLatin1Char('/'));
        platform::ClearProfileCache();
        savedUser_ = GetConfig()->m_strUserName;
        ASSERT_TRUE(GetConfig()->SetCurrentUser(QStringLiteral("newcomer"), QString(), 0));
        hub_ = std::make_unique<CPelmoraDlg>(&tradeData_, &view_);
    }
    void TearDown() override
    {
        hub_.reset();
        GetConfig()->m_strUserName = savedUser_;
        platform::SetDataDirForTesting(QString());
        platform::ClearProfileCache();
    }
    QString File() const { return data_.filePath(QStringLiteral("UserData/newcomer/TradeSetting.ini")); }
    QByteArray Bytes() const
    {
        QFile f(File());
        // The marker keeps a missing file apart from an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QString Value(const char* section, const char* key) const
    {
        return platform::ReadProfileString(QString::fromLatin1(section), QString::fromLatin1(key),
                                           QStringLiteral("<absent>"), File());
    }

    QTemporaryDir data_;
    QString savedUser_;
    CTradeData tradeData_;
    hubtest::RecordingLoginView view_;
    std::unique_ptr<CPelmoraDlg> hub_;
};

TEST_F(TradeSettingDefaultsTest, ANewUsersResetWritesTheDefaultsOnceAndLaterResetsKeepTheFile)
{
    tradeData_.Settings().tradeMode = 1;  // what a previous session left in memory
    hub_->ResetTradeSession();
    ASSERT_TRUE(QFileInfo::exists(File()));
    const std::pair<const char*, const char*> keys[] = {{"TradeSet", "TradeMode"}, {"TradeSet", "CloseMode"},
                                                        {"VOLSet", "IsConstVol"}, {"VOLSet", "ConstVol"},
                                                        {"VOLSet", "LastVol"}};
    // Paired by index with keys, so both lists must keep the same order.
    const char* expected[] = {"0", "0", "0", "1.00", "1.00"};
    for (size_t i = 0; i < std::size(keys); ++i)
        EXPECT_EQ(Value(keys[i].first, keys[i].second), QLatin1String(expected[i])) << keys[i].second;
    const TradeSettings& s = tradeData_.Settings();
    // The 1 set before the reset must give way to the default 0.
    EXPECT_EQ(s.tradeMode, 0);
    EXPECT_DOUBLE_EQ(s.fixedLotSize, 1.0);
    EXPECT_DOUBLE_EQ(s.lastLots, 1.0);
    EXPECT_DOUBLE_EQ(s.thirdLots, 1.0);

    // The user's own values, with a comment the defaults would not write.
    const QByteArray edited = "; mine\n[TradeSet]\nTradeMode=1\nCloseMode=1\n[VOLSet]\nIsConstVol=1\nConstVol=2.50\n";
    {
        QFile f(File());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(edited);
    }
    // The file was rewritten without the profile layer, so cached values must go before the next
    // read.
    platform::ClearProfileCache();
    hub_->ResetTradeSession();
    hub_->ResetTradeSession();
    // Bytes, not values, are compared: a rewrite would lose the comment, and filling in the absent
    // LastVol would show too.
    EXPECT_EQ(Bytes(), edited);
    EXPECT_EQ(tradeData_.Settings().tradeMode, 1);
    EXPECT_DOUBLE_EQ(tradeData_.Settings().fixedLotSize, 2.5);
}

TEST_F(TradeSettingDefaultsTest, TheFirstLoginOfARunWritesThemWithoutAResetBefore)
{
    hub_->SetTradeHosts({{QStringLiteral("127.0.0.1"), hubtest::ClosedPort()}});
    hub_->StartLogin(false);
    // No event loop turn comes between, so StartLogin itself must have written the file.
    EXPECT_EQ(Value("VOLSet", "ConstVol"), QStringLiteral("1.00"));
    hub_->StartLogin(true);
}

TEST_F(TradeSettingDefaultsTest, WithoutAValidUserNoFileIsWritten)
{
    // An empty name could lead to UserData/TradeSetting.ini, and \"..\" to
    // UserData/../TradeSetting.ini, which is TradeSetting.ini in the data directory. Both places
    // are checked below.
    for (const QString& name : {QString(), QStringLiteral("..")}) {
        GetConfig()->m_strUserName = name;
        EXPECT_FALSE(CDlgTradeSetting::LoadSettings(tradeData_)) << name.toStdString();
        hub_->ResetTradeSession();
    }
    QDir userData(data_.filePath(QStringLiteral("UserData")));
    EXPECT_TRUE(!userData.exists() || userData.entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(data_.filePath(QStringLiteral("TradeSetting.ini"))));
    EXPECT_FALSE(QFileInfo::exists(data_.filePath(QStringLiteral("UserData/TradeSetting.ini"))));
}

}  // namespace
