/*
 * Forwards the shell's commands to the trading module, the link opener and the statistics.
 * GetShellCommandCalls hands out the replacement if one is set, otherwise a single default object.
 * The default looks up its targets on every call, and those that may be absent, such as the hub or
 * the account pages, turn the command into a no-op.
 */
#include "shell/shell_command_calls.h"

#include "app/desktop/link_opener.h"
#include "app/log/log_writer.h"
#include "app/stats/behavior_stats.h"
#include "platform/app_paths.h"
#include "trade/hub/trading_module.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace {
// Not owned: whoever sets a replacement keeps it alive, and sets null before destroying it to
// return to the default.
IShellCommandCalls* g_commandCalls = nullptr;
}

bool DefaultShellCommandCalls::HubExists() { return TradingModule().hub != nullptr; }

void DefaultShellCommandCalls::OpenAccountMenuLink(const QString& caption)
{
    if (AccountWebPages* pages = AccountPages())
        pages->OpenAccountMenuLink(caption);
}

void DefaultShellCommandCalls::ShowInfoPage(int page)
{
    if (AccountWebPages* pages = AccountPages())
        pages->ShowInfoPage(page);
}

// The leading :: picks the free function; without it the method would call itself endlessly. The
// same holds for the other forwarders of equal name.
void DefaultShellCommandCalls::DockTradePanel() { ::DockTradePanel(); }

void DefaultShellCommandCalls::ShowAccountDialog() { ::ShowAccountDialog(); }

void DefaultShellCommandCalls::ShowSwapReport()
{
    if (HubExists())
        TradeModuleUi().ShowSwapReportCentred();
}

void DefaultShellCommandCalls::RegisterRealAccount()
{
    if (HubAccountLinking* linking = AccountLinking())
        linking->toolbarClickRegisterRealAccount();
}

void DefaultShellCommandCalls::OpenOrderDialog(int32_t codeId) { ::OpenOrderDialog(codeId, 0, 0); }

// The order windows' skins, then the mini-mode window's, through the hub.
void DefaultShellCommandCalls::RefreshTradeDialogsSkin()
{
    if (CPelmoraDlg* hub = TradingModule().hub.get())
        hub->RefreshTradeDialogsSkin();
}

// The message centre lives with the hub's web dialogs: offered while a hub exists.
bool DefaultShellCommandCalls::MessageCenterEnabled() { return HubExists(); }

bool DefaultShellCommandCalls::OpenLink(const QString& link) { return ::OpenLink(link); }

void DefaultShellCommandCalls::ReportEvent(const QString& category, const QString& action, const QString& value,
                                           const QString& label)
{
    GetBehaviorStats()->ReportEvent(category.toStdString(), action.toStdString(), value.toStdString(),
                                    label.toStdString());
}

bool DefaultShellCommandCalls::OpenFolder(const QString& folder)
{
    // Only a folder of the data directory; an argument, never a shell line.
    const QString data = QDir(platform::DataDir()).canonicalPath();
    // The canonical form resolves links and "..", and is empty for a path that does not exist,
    // which is refused below.
    const QString path = QFileInfo(folder).canonicalFilePath();
    // The slash added to the prefix keeps siblings out: with /home/data as the data directory,
    // /home/data/logs passes and /home/database does not.
    if (data.isEmpty() || path.isEmpty() || !QFileInfo(path).isDir() ||
        !(path == data || path.startsWith(data + QLatin1Char('/')))) {
        WriteLogText(1, QStringLiteral("Folder refused: ") + folder.left(200));
        return false;
    }
    // True means that xdg-open was started, not that the folder was shown.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {QUrl::fromLocalFile(path).toString()});
}

IShellCommandCalls* GetShellCommandCalls()
{
    static DefaultShellCommandCalls defaults;
    return g_commandCalls ? g_commandCalls : &defaults;
}

void SetShellCommandCalls(IShellCommandCalls* calls) { g_commandCalls = calls; }
