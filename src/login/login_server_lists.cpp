// CDlgLogin: the server lists a server-list service sends for the user,
// written as server sections, and the server test or login that follows.
#include "login/login_dialog.h"

#include "app/config/config.h"
#include "app/gui/app_services.h"
#include "app/log/log_writer.h"
#include "login/server_list_answer.h"
#include "login/server_list_markers.h"
#include "trade/hub/trading_module.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

// The user name and environment are read from the configuration at the moment of the call, so the
// current user must be set before a list arrives.
int ApplyLoginServerList(const QByteArray& text, bool createFolders)
{
    const CConfig* config = GetConfig();
    serverlist::Target target;
    target.createFolders = createFolders;
    target.userName = config->GetUserName();
    target.demo = config->m_bDemo != 0;
    target.nowSeconds = QDateTime::currentSecsSinceEpoch();
    return serverlist::ApplyServerList(text, target);
}

void ConnectBackupServers(int serverIndex)
{
    if (IMainFrameService* frame = GetAppServices().mainFrame)
        frame->ConnectDataSourceBackup(serverIndex);
}

}  // namespace

int CDlgLogin::OnLoginServerList(const QByteArray* text)
{
    // A missing list and one that could not be written end alike; the null test must come first
    // because text is dereferenced after it.
    if (!text || ApplyLoginServerList(*text, false) != serverlist::kWritten) {
        GetConfig()->m_bBackupListInUse = false;
        ResetAfterServerListFailure();  // nothing without a session hub
        return 0;
    }
    GetConfig()->m_bBackupListInUse = true;
    GetServerListMarkers().backupList = true;
    ConnectBackupServers(1);
    WriteLog(1, "Login With backini!");
    return 1;
}

int CDlgLogin::OnMarketServerList(const QByteArray* text)
{
    if (text && ApplyLoginServerList(*text, false) == serverlist::kWritten) {
        // Posted, so it is handled after this method returns; 2 is the code on which
        // OnMarketServersTested collects the frame's servers.
        platform::PostWindowMessage(this, kMarketServersTestedMessage, 2, 0);
        WriteLog(1, "Marekt Server Login With backini!");
        return 1;
    }
    OnTypeStates(6);
    return 0;
}

// The backup connection is started whatever the outcome, and the result is always 0; only the
// marker records whether a user list is available.
int CDlgLogin::OnUserServerList(const QByteArray* text)
{
    bool marker = false;
    if (text) {
        marker = ApplyLoginServerList(*text, true) == serverlist::kWritten;
    } else {
        // With no list received, a file left from earlier still counts. A received list that fails
        // to be written clears the marker even if such a file exists.
        const QString file = GetConfig()->GetUserServerIniPath();
        marker = !file.isEmpty() && QFileInfo(file).isFile();
    }
    GetServerListMarkers().userServerList = marker;
    ConnectBackupServers(0);
    return 0;
}
