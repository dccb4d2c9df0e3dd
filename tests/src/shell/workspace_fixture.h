/*
 * Builds a main view that tests can drive without a visible window or a person answering message
 * boxes. SetUp fills process-wide objects such as the configuration, dictionary and services, and
 * a test then calls View() or ChartPage() to create the page. The other helpers look into that
 * page or post commands to it, so they need the view to exist. TearDown destroys the view first
 * and then empties what it was using.
 */
#pragma once
// The workspace page fixture: a main view offscreen over the placeholder
// views, with a temporary data folder, a dictionary of three products and a
// message box that records its texts.
#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/gui/app_services.h"
#include "app/gui/morante_app.h"
#include "app/lang/lang_public.h"
#include "data/data_settings.h"
#include "data/market_stores.h"
#include "platform/app_paths.h"
#include "platform/colorref_qcolor.h"
#include "platform/command_ids.h"
#include "platform/notice_codes.h"
#include "platform/profile_ini.h"
#include "shell/main_frame.h"
#include "shell/main_frame_service.h"
#include "shell/main_view.h"
#include "shell/placeholder_views.h"
#include "shell/shell_hub_calls.h"
#include "tests/support/wait_for.h"
#include "ui/controls/png_button.h"
#include "ui/virtual/separate_bar.h"
#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

// Named, not anonymous: the fixture is shared by several test files.
namespace workspace_fixture {

constexpr int32_t kCodeA = 101, kCodeB = 102, kCodeC = 103;

class RecordingMessageBox : public IMessageBoxService {
public:
    // Returns at once with 1, so code that asks a question goes on without waiting for a person.
    int DoModal(const QString& text, const QString&, uint32_t, QWidget*, const QString&, const QString&) override
    {
        texts.push_back(text);
        return 1;
    }
    QStringList texts;
};

// A parent that records the page commands its panes post.
class RecordingParent : public platform::MessageWindow<QWidget> {
public:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        // Other messages are answered with 0 and leave no trace, so codes holds page commands
        // alone, in order of arrival.
        if (m.message == platform::msg::PageCommand)
            codes.push_back(static_cast<int>(m.wParam));
        return 0;
    }
    std::vector<int> codes;
};

// Being inline, this is one variable for all test files that include the header. It is not reset
// between tests, so a test sets it before relying on it.
inline uint32_t g_fakeTicks = 0;
inline uint32_t FakeTicks()
{
    return g_fakeTicks;
}

inline SymbolInfo Symbol(int32_t id, const char* code, uint32_t market)
{
    SymbolInfo s;
    s.codeId = id;
    s.code = QString::fromLatin1(code);
    s.name = s.code;
    // Matches the companyMode of 1 that SetUp puts into the data settings.
    s.companyMask = 1;
    s.SetMarketKey(market);
    return s;
}

class WorkspaceTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
        platform::SetDataDirForTesting(m_data.path() + QLatin1Char('/'));
        GetLangPublic()->SetLanguage(2);
        GetColorManager()->m_nSkin = 0;
        GetConfig()->m_nSkin = 0;
        GetConfig()->m_strUserName = QStringLiteral("pageuser");
        // Starts from a copy of the current settings, so fields not named here keep their values.
        DataSettings settings = GetDataSettings();
        settings.firstQueryId = kCodeA;
        settings.companyMode = 1;
        SetDataSettingsForTesting(settings);
        GetData()->Dict().SetSymbols({Symbol(kCodeA, "EURUSD", 0x010203), Symbol(kCodeB, "GBPUSD", 0x010204),
                                      Symbol(kCodeC, "XAUUSD", 0x020301)});
        GetUserUsageHabit()->m_nChartMode = 2;
        RegisterPlaceholderViews();
        // The service table keeps a plain pointer to this member, so TearDown has to clear it
        // before the fixture is destroyed.
        GetAppServices().messageBox = &m_box;
    }

    void TearDown() override
    {
        // The panes go while the message box, tick source and dictionary are still in place.
        m_view.reset();
        GetAppServices().messageBox = nullptr;
        IBusinessWnd::SetTickSourceForTesting(nullptr);
        GetData()->Dict().SetSymbols({});
        // Drops the habits held in memory, so values written by one test do not reach the next.
        DestroyUserUsageHabit();
        GetConfig()->m_strUserName.clear();
    }

    CMainView& View(int width = 1200, int height = 800, bool onScreen = false)
    {
        // On a second call the new view is built before the old one is deleted, and references to
        // the old one then dangle.
        m_view = std::make_unique<CMainView>();
        // Must be set before show() to keep the window off the screen.
        m_view->setAttribute(Qt::WA_DontShowOnScreen, !onScreen);
        m_view->resize(width, height);
        m_view->show();
        PumpEvents();
        return *m_view;
    }

    void WriteHabit(const char* section, const char* key, int value)
    {
        GetUserUsageHabit()->WriteInt(QString::fromLatin1(section), QString::fromLatin1(key), value);
    }

    std::vector<IBusinessWnd*> Panes(int kind) const
    {
        std::vector<IBusinessWnd*> out;
        CMainView::CollectBusinessWnds(m_view->PageRoot(), kind, out);
        return out;
    }

    std::vector<IBusinessWnd*> AllPanes() const
    {
        std::vector<IBusinessWnd*> out;
        // The result is grouped by kind in this order, not by position on the page.
        for (int kind : {0, 1, 2, 12, 13})
            CMainView::CollectBusinessWnds(m_view->PageRoot(), kind, out);
        return out;
    }

    void Command(int code, IBusinessWnd* wnd)
    {
        // The pane travels as a raw pointer in a posted message, so it must stay alive until the
        // pump below has delivered it.
        platform::PostWindowMessage(m_view.get(), platform::msg::PageCommand, platform::WPARAM(code),
                                    reinterpret_cast<platform::LPARAM>(wnd));
        PumpEvents();
    }

    // One chart pane as the whole page.
    PlaceholderChartView* ChartPage()
    {
        View().BuildEmptyPage();
        auto* empty = static_cast<IBusinessWnd*>(m_view->PageRoot());
        // Null if the chart type does not produce a placeholder chart.
        return dynamic_cast<PlaceholderChartView*>(m_view->SwitchView(empty, BusinessWindowType::ChartView, nullptr));
    }

    QTemporaryDir m_data;
    RecordingMessageBox m_box;
    // Declared last, so it is destroyed before the message box and the data folder.
    std::unique_ptr<CMainView> m_view;
};

}  // namespace workspace_fixture

using namespace workspace_fixture;
