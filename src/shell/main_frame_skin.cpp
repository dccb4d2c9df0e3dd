// The frame's colour schemes, skins, default page and analysis menu.
#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/config_blobs/config_blob_io.h"
#include "app/lang/lang_public.h"
#include "shell/business_views.h"
#include "shell/command_router.h"
#include "shell/draw_tool_palette.h"
#include "shell/main_frame.h"
#include "shell/main_view.h"
#include "shell/shell_command_calls.h"
#include "shell/skin_manager.h"
#include "shell/title_bar.h"

#include <QLayout>
#include <QMenuBar>

void CMainFrame::AttachMainMenu()
{
    if (!m_view)
        return;
    CMainMenu::FrameLink link;
    link.frame = this;
    link.bar = m_menuBar;
    link.owner = this;
    link.fullScreen = [this] { return m_bFullScreen; };
    link.colorScheme = [this] { return m_nColorScheme; };
    link.styleCommand = [this] { return m_nStyleCommand; };
    link.state = [this](int id, bool& enabled, bool& checked) {
        const CommandState state = m_router.State(id);
        enabled = enabled && state.enabled;
        checked = checked || state.checked;
    };
    link.relayout = [this] {
        // The title bar measures the bar's items: lay them out at full width first.
        if (m_menuBar)
            m_menuBar->resize(m_menuBar->sizeHint().width(), m_menuBar->height());
        if (m_titleBar)
            m_titleBar->Layout();
    };
    m_view->Menu().AttachFrame(std::move(link));
    m_view->Menu().showPalette = [this](bool show) {
        if (m_palette)
            m_palette->setVisible(show);
    };
    // Before a language is loaded (a frame made ahead of the login) the
    // menu comes with the first language switch or the layout list.
    if (LoadLangMenu(CMainMenu::kMenuMain))
        m_view->ReloadMainMenu();
}

void CMainFrame::SetColorScheme(int scheme)
{
    CConfig* config = GetConfig();
    // 1. The scheme everywhere it is kept.
    config->m_nSkin = scheme;
    m_nColorScheme = scheme;
    // 2. The chart colours of the scheme's record.
    const std::vector<ColorScheme>& records =
        config->m_userSchemes.empty() ? config->m_defaultSchemes : config->m_userSchemes;
    if (const ColorScheme* record = SchemeRecordForSkin(records, scheme))
        config->m_colors = record->colors;
    // 3. The skin's style sheet.
    GetSkinManager()->LoadSchemeSkin(scheme);
    // 4. The colour table the painters read.
    GetColorManager()->m_nSkin = scheme;
    // 5. The trade dialogs.
    if (GetShellCommandCalls()->HubExists())
        GetShellCommandCalls()->RefreshTradeDialogsSkin();
    // 6. Everyone who follows the configuration.
    config->NotifyObservers16();
    // 7. Menus and panes; 8. bars and title bar.
    if (m_view) {
        m_view->Menu().Menu()->ForEachItem([scheme](CPopupMenu::Item& item) {
            if (item.kind == CPopupMenu::Item::Command && (item.id == 33211 || item.id == 33212))
                item.checked = item.id == 33211 + scheme;
        });
        m_view->UpdateFrameMenu();
    }
    ApplySkinColours();
    // 9.
    RefreshSkin();
}

void CMainFrame::ApplyColorScheme()
{
    CUserUsageHabit* habit = GetUserUsageHabit();
    const int theme = habit->m_nTheme;
    habit->SetTheme(theme);
    GetColorManager()->ApplyReadableUpDownColors();
    SetColorScheme(theme != 0 ? 1 : 0);
}

void CMainFrame::ApplyDefaultPageLayout()
{
    if (!m_view)
        return;
    const int habit = GetUserUsageHabit()->m_nChartMode;
    const size_t wanted = habit == 2 ? 4 : habit == 1 ? 2 : 1;
    if (m_view->CollectChartViews().size() == wanted)
        return;
    CPageLayout& layout = m_view->Layout();
    if (wanted == 4)
        layout.BuildFourPanePage();
    else if (wanted == 2)
        layout.BuildTwoPanePage();
    else
        layout.RemoveAllButRoot();
    layout.RecalcLayout();
}

void CMainFrame::ShowAnalysisMenu(bool show)
{
    if (m_view)
        m_view->Menu().ShowAnalysisMenu(show);
}

void CMainFrame::RefreshSkin()
{
    if (QLayout* l = layout())
        l->invalidate();
    if (m_titleBar)
        m_titleBar->Layout();
    update();
    if (m_menuBar)
        m_menuBar->update();
}
