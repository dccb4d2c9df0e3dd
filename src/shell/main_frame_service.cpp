#include "shell/main_frame_service.h"

#include "shell/main_frame.h"
#include "shell/main_frame_data_source.h"
#include "shell/main_view.h"
#include "ui/grid/combo_edit.h"
#include "ui/grid/grid_ctrl.h"
#include "ui/grid/in_place_edit.h"
#include "ui/grid/in_place_list.h"

#include <QCoreApplication>

MainFrameService::MainFrameService() = default;

MainFrameService::~MainFrameService() { delete m_frame.data(); }

MainFrameDataSource& MainFrameService::DataSource()
{
    if (!m_dataSource) {
        m_dataSource = std::make_unique<MainFrameDataSource>();
        m_dataSource->SetHideFrame([this] {
            if (m_frame)
                m_frame->SetSizingAllowed(false);
            Hide();
        });
    }
    return *m_dataSource;
}

void MainFrameService::ResetData() { DataSource().ResetData(); }
void MainFrameService::ConnectDataSource(int serverIndex) { DataSource().ConnectDataSource(serverIndex); }
void MainFrameService::ConnectDataSourceBackup(int serverIndex) { DataSource().ConnectDataSourceBackup(serverIndex); }
void MainFrameService::ResetDataSourceList() { DataSource().ResetDataSourceList(); }
void MainFrameService::SetDataSourceRetry(bool retry) { DataSource().SetRetry(retry); }
void MainFrameService::SetQuoteServerText(const QString& host) { DataSource().SetQuoteServerText(host); }
std::vector<DataSourceServer> MainFrameService::DataSourceServers() { return DataSource().Servers(); }
void MainFrameService::PostNetBreak(int textId) { DataSource().PostNetBreak(textId); }

bool MainFrameService::CreateFrame()
{
    if (m_frame)
        return true;
    auto* frame = new CMainFrame;
    if (!frame->OnCreate()) {
        delete frame;
        return false;
    }
    m_frame = frame;
    return true;
}

QWidget* MainFrameService::MainWindow() { return m_frame; }

CMainFrame* MainFrameService::Frame() const { return m_frame; }

void MainFrameService::Hide()
{
    if (m_frame)
        m_frame->hide();
}

void MainFrameService::ShowMaximized()
{
    if (!m_frame)
        return;
    m_frame->SetSizingAllowed(true);
    m_frame->showMaximized();
}

void MainFrameService::Activate()
{
    if (m_frame) {
        m_frame->raise();
        m_frame->activateWindow();
    }
}

void MainFrameService::ShowReLoginDlg(const QString& message) { DataSource().ShowReLoginDlg(message); }

void MainFrameService::SetShownMarker(int shown)
{
    if (m_frame)
        m_frame->m_nShown = shown;
}

int MainFrameService::DefaultModeMarker() { return m_frame ? m_frame->m_nDefaultMode : 0; }

void MainFrameService::SetFirstLoginDialogOpen(bool open)
{
    if (m_frame)
        m_frame->m_bFirstLoginDlgOpen = open;
}

void MainFrameService::RequestExit()
{
    if (m_frame) {
        m_frame->m_bExitApp = true;
        m_frame->close();
    }
    QCoreApplication::quit();
}

bool MainFrameService::IsGridControl(QObject* receiver) { return dynamic_cast<CGridCtrl*>(receiver) != nullptr; }

bool MainFrameService::IsOpenGridEditor(QObject* receiver)
{
    return dynamic_cast<CInPlaceEdit*>(receiver) || dynamic_cast<CComboEdit*>(receiver) ||
           dynamic_cast<CInPlaceList*>(receiver);
}

void MainFrameService::RestoreLastPage()
{
    if (m_frame && m_frame->MainView())
        m_frame->MainView()->RestoreLastPage();
}

void MainFrameService::LoadLayoutList()
{
    if (m_frame && m_frame->MainView())
        m_frame->MainView()->LoadLayoutList();
}

QObject* MainFrameService::ActiveBusinessWindow() { return ActiveBusinessWnd(); }

int MainFrameService::ActiveBusinessType()
{
    IBusinessWnd* active = ActiveBusinessWnd();
    return active ? active->GetType() : BusinessWindowType::Empty;
}

bool MainFrameService::KeyStaysInActiveView(QObject* receiver)
{
    IBusinessWnd* active = ActiveBusinessWnd();
    return active && active->KeepsKey(receiver);
}
