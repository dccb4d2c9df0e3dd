#pragma once
// The settings tests' ground: a temporary data folder with a user, the XDG
// folders of the desktop layer under it, the installation's pictures and
// texts, a recording frame service and message box.
#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/gui/app_services.h"
#include "app/gui/keyboard_dispatch.h"
#include "app/lang/lang_public.h"
#include "dialogs/settings/settings_page_view.h"
#include "libs/langtext/text_res.h"
#include "libs/langtext/text_table.h"
#include "platform/app_paths.h"
#include "platform/profile_ini.h"
#include "platform/window_message.h"
#include "tests/support/command_recording_main.h"
#include "tests/support/scripted_message_box.h"
#include "tests/support/stub_main_frame.h"
#include "tests/support/widget_click.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <vector>

namespace settings_test {

class RecordingFrame : public StubMainFrame {
public:
    QWidget* MainWindow() override { return window.get(); }
    void ApplyColorScheme() override { ++colourSchemes; }
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    int colourSchemes = 0;
};

using test_input::Click;

// The marker text tells a file that can't be opened from an empty one.
inline QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        platform::SetDataDirForTesting(m_data.path() + QLatin1Char('/'));
        platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
        SetLangRootDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/res/lang"));
        // Every case starts in the default language, whatever an earlier case chose.
        GetLangPublic()->SetLanguage(0);
        CTextRes::GetInstance()->SetLangType(0);
        // The desktop folders point below the temporary folder, so entries written there don't
        // reach the desktop of whoever runs the tests.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_data.filePath(QStringLiteral("xdg-home"))));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_data.filePath(QStringLiteral("xdg-common"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_data.filePath(QStringLiteral("xdg-data"))));
        // A usage habit object left from an earlier case would still hold that case's settings.
        DestroyUserUsageHabit();
        ASSERT_TRUE(GetConfig()->SetCurrentUser(QStringLiteral("tester"), QString(), 0));
        platform::WriteProfileString(QStringLiteral("system"), QStringLiteral("autorun_name"),
                                     QStringLiteral("TraderTest"), RuridPath());
        // The service keeps a plain pointer to this member, so TearDown clears it before the
        // fixture is destroyed.
        GetAppServices().mainFrame = &frame;
    }
    void TearDown() override
    {
        GetAppServices().mainFrame = nullptr;
        DestroyUserUsageHabit();
        // The skin is held in two places, and a case may have changed either.
        GetConfig()->m_nSkin = 0;
        GetColorManager()->m_nSkin = 0;
        platform::SetInstallDirForTesting(QString());
        platform::SetDataDirForTesting(QString());
    }

    static QString RuridPath() { return platform::ConfigPathForWrite(QStringLiteral("config/rurid.ini")); }
    static QString SettingPath() { return CUserUsageHabit::SettingPath(); }
    void WriteSetting(const QString& key, const QString& value)
    {
        // The user's folder may not exist before the first write.
        QDir().mkpath(CUserUsageHabit::UserFolder());
        platform::WriteProfileString(QStringLiteral("DefaultMode"), key, value, SettingPath());
    }
    // The fallback tells a key that was never written from one saved empty.
    QString ReadSetting(const QString& key) const
    {
        return platform::ReadProfileString(QStringLiteral("DefaultMode"), key, QStringLiteral("<absent>"),
                                           SettingPath());
    }

    QTemporaryDir m_data;
    RecordingFrame frame;
    ScriptedMessageBox messages;
};

// A page view that loads nothing and keeps the addresses it was sent to.
class RecordingPageView : public ISettingsPageView {
public:
    // The Qt parent owns the widget; the view only points to it.
    explicit RecordingPageView(QWidget* parent) : widget(new QWidget(parent)) {}
    QWidget* Widget() override { return widget; }
    bool Navigate(const QString& url) override
    {
        urls << url;
        // Reports success for each address, so callers go on as if the page had been accepted.
        return true;
    }
    void Stop() override {}
    QWidget* widget;
    QStringList urls;
};

}  // namespace settings_test
