// Command 40026: the recent daily logs sent to the dealer on a worker, the
// outcome told to the user when it is back on the UI thread.
#include "app/config/client_config.h"
#include "app/config/config.h"
#include "app/gui/app_services.h"
#include "app/gui/morante_app.h"
#include "app/lang/lang_public.h"
#include "app/stats/behavior_stats.h"
#include "platform/app_paths.h"
#include "platform/profile_ini.h"
#include "shell/log_upload.h"
#include "shell/main_frame.h"
#include "trade/hub/real_demo_logic.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QPointer>
#include <QThreadPool>

namespace {

// Language-table ids of the five outcome messages. Only the first three and the last can come from
// a finished upload; the running one is told straight from the command.
constexpr int kTextUploadSent = 90610, kTextUploadFailed = 90611, kTextUploadNoLogs = 90612,
              kTextUploadRunning = 90613, kTextUploadNoAddress = 90614;

// The box is modal to the owner and takes its title from it; without a message-box service the
// text is not shown at all.
void Tell(QWidget* owner, int textId)
{
    const QString text = LoadLangString(textId);
    if (IMessageBoxService* box = GetAppServices().messageBox)
        box->DoModal(text, owner ? owner->windowTitle() : QString(), 0, owner, QString(), QString());
}

// Runs on the UI thread before the worker starts, so the worker gets plain values and never has to
// read the configuration or the trade objects itself.
logupload::Inputs CollectInputs()
{
    logupload::Inputs in;
    in.logDir = platform::DataPath(QStringLiteral("log/"));
    in.today = QDate::currentDate();
    in.baseUrl = platform::ReadProfileString(QStringLiteral("log"), QStringLiteral("Url"), QString(),
                                             platform::ConfigPathForRead(QStringLiteral("config/ziver.ini")));
    in.tempDir = QDir::tempPath();
    QString customer;
    // The phone number from the trade side comes first; the configured user name fills in when
    // there is no such object or its number is empty.
    if (IRealDemoLogic* logic = GetRealDemoLogic())
        customer = logic->GetPhone();
    if (customer.isEmpty())
        customer = GetConfig()->GetUserName();
    in.customerNo = customer.toStdString();
    in.deviceType = GetBehaviorStats()->Settings().deviceType;
    in.appVersion = InstalledVersionText().toStdString();
    in.webToken = GetConfig()->m_strWebToken.toStdString();
    return in;
}

// A result without a case of its own reads as a failure.
int OutcomeText(logupload::Result result)
{
    switch (result) {
    case logupload::Result::Sent: return kTextUploadSent;
    case logupload::Result::NoLogs: return kTextUploadNoLogs;
    case logupload::Result::NoAddress: return kTextUploadNoAddress;
    default: return kTextUploadFailed;
    }
}

}  // namespace

void CMainFrame::UploadLogs()
{
    // The flag is tested, set and cleared on the UI thread only, so it needs no lock.
    if (m_bUploading) {
        Tell(this, kTextUploadRunning);
        return;
    }
    m_bUploading = true;
    const logupload::Inputs inputs = CollectInputs();
    // The weak pointer travels through the worker but is looked at only back on the UI thread.
    QPointer<CMainFrame> self(this);
    QThreadPool::globalInstance()->start([inputs, self] {
        const logupload::Outcome outcome = logupload::UploadLogs(inputs);
        // Back on the UI thread (the application's), where the frame's
        // pointer is checked: a frame gone meanwhile hears nothing.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, result = outcome.result] {
                if (!self)
                    return;
                // Cleared before the modal message, so the flag does not wait for the user to
                // close the box.
                self->m_bUploading = false;
                Tell(self, OutcomeText(result));
            },
            Qt::QueuedConnection);
    });
}
