// The network settings dialog and the [SetWeb] record on a temporary data
// folder and installation, with an in-memory secret store.
#include "tests/src/dialogs/settings/settings_test_support.h"
#include "dialogs/settings/proxy_dialog.h"
#include "dialogs/settings/proxy_setting.h"

#include "app/secrets/secret_store.h"
#include "trade/hub/session_hub.h"
#include "ui/controls/png_button.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

using namespace settings_test;

// Adds to the settings fixture a temporary installation with one server file per environment and a
// secret store the cases can look into. The cases fill the dialog or write [SetWeb] directly,
// save, and then compare three places: the file in the data folder, the store, and what
// ProxySetting::Load() or LoadHubProxySettings() reads back. The environment picks both the file
// and the password entry.
class ProxyDialogTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        // The base goes first, because it points the installation at the shared tree; the
        // temporary installation set below has to replace that.
        SettingsFixture::SetUp();
        ASSERT_TRUE(m_install.isValid());
        // The installed server files, each with the deployment's address.
        QDir().mkpath(m_install.filePath(QStringLiteral("config")));
        // The default address names its environment, so a dialog that reads the wrong file shows
        // the wrong host.
        for (const char* env : {"demo", "real"}) {
            QFile f(m_install.filePath(QStringLiteral("config/rurid%1.ini").arg(QLatin1String(env))));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("[QVGAMESVR]\ncount=1\n\n[SetWeb]\nDefaultAddr=gate-") + env + ".example\n");
        }
        platform::SetInstallDirForTesting(m_install.path() + QLatin1Char('/'));
        // Values cached by earlier cases would otherwise hide the files just written.
        platform::ClearProfileCache();
        auto store = std::make_unique<InMemorySecretStore>();
        // The pointer is taken before ownership moves to the global store. It stays valid only
        // until a case installs another store, so such cases use a pointer of their own or none.
        m_store = store.get();
        SetSecretStore(std::move(store));
        // True selects the demo environment.
        GetConfig()->SetEnvironment(true);
    }
    void TearDown() override
    {
        SetSecretStore(nullptr);
        GetConfig()->SetEnvironment(true);
        SettingsFixture::TearDown();
    }
    // The copy in the data folder, which is where saving writes; the installed file is only the
    // source of the defaults.
    static QString DataFile(const char* env)
    {
        return platform::DataPath(QStringLiteral("config/rurid%1.ini").arg(QLatin1String(env)));
    }
    // The fallback text tells a missing key from an empty one: a result equal to QString() means
    // that the key is there without a value.
    static QString Key(const char* key, const char* env = "demo")
    {
        return platform::ReadProfileString(QStringLiteral("SetWeb"), QLatin1String(key), QStringLiteral("<absent>"),
                                           DataFile(env));
    }
    // Writes past the dialog and its checks, as a hand edit would, into the file of the current
    // environment.
    void WriteSetWeb(const QString& key, const QString& value)
    {
        platform::WriteProfileString(QStringLiteral("SetWeb"), key, value, ProxySettingWritePath());
    }
    // setText works on disabled edits and is not held back by a validator, so a case can enter
    // texts that typing would not allow.
    static void Fill(CDlgSetWeb& d, int kind, const QString& addr, const QString& port, const QString& user,
                     const QString& password)
    {
        d.KindList()->setCurrentIndex(kind);
        d.AddressEdit()->setText(addr);
        d.PortEdit()->setText(port);
        d.UserEdit()->setText(user);
        d.PasswordEdit()->setText(password);
    }

    QTemporaryDir m_install;
    InMemorySecretStore* m_store = nullptr;
};

TEST_F(ProxyDialogTest, WithoutASectionTheDefaultsShowAndTheEditsAreGrey)
{
    CDlgSetWeb dialog;
    dialog.show();
    EXPECT_EQ(dialog.KindList()->currentIndex(), 0);
    EXPECT_EQ(dialog.KindList()->count(), 3);
    // The address comes from DefaultAddr in the installed demo file; the port has no entry there,
    // so 8080 is the built-in default.
    EXPECT_EQ(dialog.AddressEdit()->text(), QStringLiteral("gate-demo.example"));
    EXPECT_EQ(dialog.PortEdit()->text(), QStringLiteral("8080"));
    EXPECT_TRUE(dialog.UserEdit()->text().isEmpty());
    EXPECT_TRUE(dialog.PasswordEdit()->text().isEmpty());
    EXPECT_EQ(dialog.PasswordEdit()->echoMode(), QLineEdit::Password);
    for (QLineEdit* e : {dialog.AddressEdit(), dialog.PortEdit(), dialog.UserEdit(), dialog.PasswordEdit()})
        EXPECT_FALSE(e->isEnabled()) << e->objectName().toStdString();
    // The dialog is shown, so a false isVisible() means the radio itself is hidden. The custom
    // choice is still checked, and saving records it as nWebType=1.
    EXPECT_FALSE(dialog.BrowserRadio()->isVisible());
    EXPECT_FALSE(dialog.CustomRadio()->isVisible());
    EXPECT_TRUE(dialog.CustomRadio()->isChecked());
    EXPECT_FALSE(dialog.OkButton()->windowTitle().contains(QLatin1Char(' ')));
    EXPECT_FALSE(dialog.OkButton()->windowTitle().isEmpty());

    // Digits only, five at most.
    dialog.KindList()->setCurrentIndex(2);
    EXPECT_TRUE(dialog.PortEdit()->isEnabled());
    dialog.PortEdit()->clear();
    // The letter is dropped and the fifth digit fills the edit: 1, 2, 3, 4 and 5 stay, 6 and 7 are
    // refused.
    QTest::keyClicks(dialog.PortEdit(), QStringLiteral("12a34567"));
    EXPECT_EQ(dialog.PortEdit()->text(), QStringLiteral("12345"));
    // Enter and Escape stay with the dialog's controls.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        // A plain QDialog closes on Escape and presses its default button on Return, so both keys
        // need to be held back.
        QTest::keyClick(dialog.PortEdit(), key);
        EXPECT_TRUE(dialog.isVisible()) << key;
    }
    EXPECT_FALSE(QFile::exists(DataFile("demo")));  // nothing saved yet
}

TEST_F(ProxyDialogTest, SetSavesAndStaysCancelKeepsTheWriteAndThePasswordGoesToTheStore)
{
    CDlgSetWeb dialog;
    dialog.show();
    Fill(dialog, 2, QStringLiteral("10.0.0.5"), QStringLiteral("3128"), QStringLiteral("ann"), QStringLiteral("s3cr3t"));
    // Kind 0 greys the edits but keeps and saves their texts.
    dialog.KindList()->setCurrentIndex(0);
    EXPECT_FALSE(dialog.AddressEdit()->isEnabled());
    EXPECT_EQ(dialog.AddressEdit()->text(), QStringLiteral("10.0.0.5"));
    Click(dialog.SetButton());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Key("nWebType"), QStringLiteral("1"));
    EXPECT_EQ(Key("nType"), QStringLiteral("0"));
    EXPECT_EQ(Key("Addr"), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(Key("Port"), QStringLiteral("3128"));
    EXPECT_EQ(Key("Name"), QStringLiteral("ann"));
    // The key is written empty rather than left out. The search of the raw file below also finds
    // the password under any other key.
    EXPECT_EQ(Key("Password"), QString());
    EXPECT_FALSE(ReadAll(DataFile("demo")).contains("s3cr3t"));
    EXPECT_TRUE(ReadAll(DataFile("demo")).contains("[QVGAMESVR]"));  // the installation's copy kept
    EXPECT_EQ(m_store->Load(ProxyPasswordKey()), std::optional<QString>(QStringLiteral("s3cr3t")));

    // Kind 1 is picked but not saved, so Cancel drops it, while the 0 written by the Set button
    // stays.
    dialog.KindList()->setCurrentIndex(1);
    Click(dialog.CancelButton());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(Key("nType"), QStringLiteral("0"));

    // Load() joins both places again: the password from the store, the rest from the file.
    const ProxySetting s = ProxySetting::Load();
    EXPECT_EQ(s.custom, 1);
    EXPECT_EQ(s.kind, 0);
    EXPECT_EQ(s.port, 3128);
    EXPECT_EQ(s.address, QStringLiteral("10.0.0.5"));
    EXPECT_EQ(s.user, QStringLiteral("ann"));
    EXPECT_EQ(s.password, QStringLiteral("s3cr3t"));

    // OK saves and closes; an emptied password leaves the store.
    CDlgSetWeb again;
    again.show();
    EXPECT_EQ(again.PasswordEdit()->text(), QStringLiteral("s3cr3t"));
    again.KindList()->setCurrentIndex(2);
    again.PasswordEdit()->clear();
    Click(again.OkButton());
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_EQ(Key("nType"), QStringLiteral("2"));
    // An empty password removes the entry; the store doesn't keep an empty string.
    EXPECT_FALSE(m_store->Load(ProxyPasswordKey()).has_value());
    EXPECT_TRUE(messages.texts.isEmpty());
}

TEST_F(ProxyDialogTest, AnOlderPlainPasswordIsReadThenMovedIntoTheStoreOnSave)
{
    WriteSetWeb(QStringLiteral("nType"), QStringLiteral("1"));
    // Only the file holds a password here and the store is empty, so Load() has to fall back to
    // the file.
    WriteSetWeb(QStringLiteral("Password"), QStringLiteral("plain-old"));
    EXPECT_EQ(ProxySetting::Load().password, QStringLiteral("plain-old"));
    CDlgSetWeb dialog;
    // The edits are filled by the constructor, so they can be read before the dialog is shown.
    EXPECT_EQ(dialog.PasswordEdit()->text(), QStringLiteral("plain-old"));
    dialog.show();
    Click(dialog.SetButton());
    EXPECT_EQ(Key("Password"), QString());
    EXPECT_FALSE(ReadAll(DataFile("demo")).contains("plain-old"));
    EXPECT_EQ(m_store->Load(ProxyPasswordKey()), std::optional<QString>(QStringLiteral("plain-old")));
    // The value is the same as before the save, but now it can only come from the store.
    EXPECT_EQ(ProxySetting::Load().password, QStringLiteral("plain-old"));
}

TEST_F(ProxyDialogTest, DemoAndRealKeepTheirOwnValues)
{
    for (const auto& [demo, addr, pw] : {std::tuple{true, "demo-proxy", "pw-demo"}, std::tuple{false, "real-proxy", "pw-real"}}) {
        GetConfig()->SetEnvironment(demo);
        CDlgSetWeb dialog;
        // On the second pass the demo values are already saved, and the real environment must
        // still show its own default.
        EXPECT_EQ(dialog.AddressEdit()->text(), demo ? QStringLiteral("gate-demo.example") : QStringLiteral("gate-real.example"));
        Fill(dialog, 1, QLatin1String(addr), QStringLiteral("1080"), QString(), QLatin1String(pw));
        dialog.OnSave();
    }
    // Reading starts only after both environments are saved, so a shared file or key would show
    // the later value in the earlier environment.
    for (bool demo : {true, false}) {
        GetConfig()->SetEnvironment(demo);
        const ProxySetting s = ProxySetting::Load();
        EXPECT_EQ(s.address, demo ? QStringLiteral("demo-proxy") : QStringLiteral("real-proxy"));
        EXPECT_EQ(s.password, demo ? QStringLiteral("pw-demo") : QStringLiteral("pw-real"));
    }
    EXPECT_EQ(Key("Addr", "real"), QStringLiteral("real-proxy"));
    // Two entries, because the password key differs between the environments.
    EXPECT_EQ(m_store->Items().size(), 2u);
}

TEST_F(ProxyDialogTest, HandEditedValuesReadAsTheFileLayerReadsThem)
{
    // Each row sets one key; the other columns are the values then expected. The length 17 is that
    // of gate-demo.example. A missing port gives 8080, but an empty or non-numeric one gives 0.
    const struct {
        const char* key;
        QString value;
        int kind, port;
        int addressLength;
        int listIndex;
    } cases[] = {
        {"nType", QStringLiteral("9"), 9, 8080, 17, -1},
        {"Port", QStringLiteral("abc"), 0, 0, 17, 0},
        {"Port", QStringLiteral(""), 0, 0, 17, 0},
        {"Addr", QString(300, QLatin1Char('a')), 0, 8080, ProxySetting::kMaxAddress, 0},
    };
    for (const auto& c : cases) {
        // Deleting the section removes what the previous row's save wrote, so only the key under
        // test is set.
        platform::DeleteProfileSection(QStringLiteral("SetWeb"), ProxySettingWritePath());
        WriteSetWeb(QLatin1String(c.key), c.value);
        const ProxySetting s = ProxySetting::Load();
        EXPECT_EQ(s.kind, c.kind) << c.key;
        EXPECT_EQ(s.port, c.port) << c.key;
        EXPECT_EQ(s.address.size(), c.addressLength) << c.key;
        CDlgSetWeb dialog;
        EXPECT_EQ(dialog.KindList()->currentIndex(), c.listIndex) << c.key;
        dialog.OnSave();
        // An unknown kind selects no list entry, so 9 is saved as -1. The two rows with port 0 are
        // saved as well: with kind 0 the port doesn't stop the save, as it does for kind 1.
        EXPECT_EQ(Key("nType"), QString::number(c.listIndex)) << c.key;
    }
    // A line break cannot go into the file: nothing is written.
    const QByteArray before = ReadAll(DataFile("demo"));
    ProxySettingTexts t;
    t.kind = 1;
    // Written as it stands, this address would end its line and begin a new section in the file.
    t.address = QStringLiteral("host\n[Other]");
    EXPECT_EQ(SaveProxySetting(t), ProxySaveResult::Refused);
    EXPECT_EQ(ReadAll(DataFile("demo")), before);
}

TEST_F(ProxyDialogTest, WithoutAUsableStoreThePasswordIsNotKeptAndTheUserIsToldOnce)
{
    // The store reports itself as not usable. It also replaces the fixture's store, so m_store
    // must not be used in this case.
    SetSecretStore(std::make_unique<InMemorySecretStore>(false));
    CDlgSetWeb dialog;
    dialog.show();
    Fill(dialog, 2, QStringLiteral("10.0.0.5"), QStringLiteral("3128"), QStringLiteral("ann"), QStringLiteral("s3cr3t"));
    Click(dialog.SetButton());
    // The second save meets the same condition but adds no second message.
    Click(dialog.SetButton());
    EXPECT_EQ(messages.texts.size(), 1);
    EXPECT_FALSE(ReadAll(DataFile("demo")).contains("s3cr3t"));
    EXPECT_EQ(Key("Addr"), QStringLiteral("10.0.0.5"));
    // The password is in neither place, while the address and the other values are saved as usual.
    EXPECT_TRUE(ProxySetting::Load().password.isEmpty());
}

namespace {
// Available, keeps what it already holds, refuses every new secret, and
// counts the reads.
class RefusingSecretStore : public InMemorySecretStore {
public:
    bool Store(const QString&, const QString&) override { return false; }
    // Load is const in the interface, so the counter it raises has to be mutable.
    std::optional<QString> Load(const QString& key) const override
    {
        ++loads;
        return InMemorySecretStore::Load(key);
    }
    // The qualified call goes past the refusing override, which is how a secret gets in before the
    // case starts.
    bool Seed(const QString& key, const QString& secret) { return InMemorySecretStore::Store(key, secret); }
    mutable int loads = 0;
};
}  // namespace

TEST_F(ProxyDialogTest, ARefusedStoreLeavesNoOlderPasswordInUse)
{
    auto owned = std::make_unique<RefusingSecretStore>();
    RefusingSecretStore* store = owned.get();
    ASSERT_TRUE(store->Seed(ProxyPasswordKey(), QStringLiteral("old-pw")));
    SetSecretStore(std::move(owned));
    ProxySettingTexts t;
    t.kind = 1;
    t.address = QStringLiteral("10.0.0.5");
    t.port = QStringLiteral("1080");
    t.password = QStringLiteral("new-pw");
    EXPECT_EQ(SaveProxySetting(t), ProxySaveResult::SavedWithoutPassword);
    // The old entry must go when the new password is refused; otherwise the hub would send the old
    // password to the new address.
    EXPECT_FALSE(store->Load(ProxyPasswordKey()).has_value());
    EXPECT_TRUE(LoadHubProxySettings().password.isEmpty());
    // One search covers both, since old-pw and new-pw each contain it.
    EXPECT_FALSE(ReadAll(DataFile("demo")).contains("pw"));
}

TEST_F(ProxyDialogTest, TheHubAsksTheStoreOnlyForAProxyInUse)
{
    auto owned = std::make_unique<RefusingSecretStore>();
    RefusingSecretStore* store = owned.get();
    ASSERT_TRUE(store->Seed(ProxyPasswordKey(), QStringLiteral("pw")));
    SetSecretStore(std::move(owned));
    // Pairs of kind and expected store reads: only 1 and 2 use a proxy. The unknown 9 is passed on
    // as it is but causes no read and gives no password.
    for (const auto& [kind, reads] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{2, 1}, std::pair{9, 0}}) {
        WriteSetWeb(QStringLiteral("nType"), QString::number(kind));
        // The count is set back for each kind, so it covers the single load that follows.
        store->loads = 0;
        const HubProxySettings hub = LoadHubProxySettings();
        EXPECT_EQ(hub.type, kind);
        EXPECT_EQ(store->loads, reads) << kind;
        EXPECT_EQ(hub.password, reads ? QStringLiteral("pw") : QString()) << kind;
    }
}

TEST_F(ProxyDialogTest, OkStaysOpenAndSaysSoWhenNothingCouldBeSaved)
{
    // A folder where the file should be: the write fails.
    ASSERT_TRUE(QDir().mkpath(ProxySettingWritePath()));
    CDlgSetWeb dialog;
    dialog.show();
    Fill(dialog, 1, QStringLiteral("10.0.0.5"), QStringLiteral("1080"), QString(), QString());
    Click(dialog.OkButton());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(messages.texts.size(), 1);
    // The typed values remain in the edits, so the user can try again without entering them anew.
    EXPECT_EQ(dialog.AddressEdit()->text(), QStringLiteral("10.0.0.5"));
}

TEST_F(ProxyDialogTest, APortNoConnectionCanUseIsRefusedWithAMessage)
{
    // 65536 is the first value above the 16-bit range, and 0, an empty text and a non-number name
    // no port. Fill() gets 12ab past the digits-only typing.
    for (const char* port : {"70000", "65536", "0", "", "12ab"}) {
        SCOPED_TRACE(port);
        messages.texts.clear();
        CDlgSetWeb dialog;
        dialog.show();
        Fill(dialog, 1, QStringLiteral("10.0.0.5"), QString::fromLatin1(port), QString(), QString());
        Click(dialog.OkButton());
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(messages.texts.size(), 1);
        // The key is still missing, so the check comes before any write, not after a part of the
        // record is saved.
        EXPECT_EQ(Key("nType"), QStringLiteral("<absent>")) << "nothing written";
    }
    CDlgSetWeb dialog;
    dialog.show();
    // 65535 is the highest port and must still pass.
    Fill(dialog, 1, QStringLiteral("10.0.0.5"), QStringLiteral("65535"), QString(), QString());
    Click(dialog.OkButton());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Key("Port"), QStringLiteral("65535"));
}
