/*
 * Shows the live-room popup either with a fixed programme or through the trading module's own
 * schedule. The second way posts a programme to a dealer on this machine, lets the hub download
 * it, waits until the timer is armed and fires it. Order matters: the address and certificate go
 * into the server ini file, and the popup and held clock into the schedule, before the download
 * starts. The popup and clock are put back afterwards, while the ini entries stay.
 */
#include "dialogs/settings/tools/settings_gallery_live_room_pages.h"

#include "app/config/config.h"
#include "app/lang/lang_public.h"
#include "data/headless_store_session.h"
#include "dialogs/settings/live_room_popup.h"
#include "platform/profile_ini.h"
#include "quote/tiles/tools/tool_trade_session.h"
#include "trade/hub/live_schedule.h"
#include "trade/hub/trading_module.h"
#include "ui/tools/gallery_picture_saver.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>

namespace {

LiveRoomInfo GalleryProgramme()
{
    static const char* const titles[] = {"黄金周评：美联储议息前瞻与多空策略", "黃金週評：聯準會議息前瞻與多空策略",
                                         "Gold weekly: the Fed decision ahead, and how to trade it"};
    LiveRoomInfo info;
    info.startTime = "20:00";
    info.endTime = "21:00";
    info.lecturer = "Li";
    // The clamp keeps the index inside the three titles: a language of 5 would show the last one.
    info.title = titles[std::clamp(GetLangPublic()->GetLanguage(), 0, 2)];
    // Minutes of the day that must agree with the texts above: 20 * 60 = 1200 and 21 * 60 = 1260.
    info.beginMinute = 1200;
    info.endMinute = 1260;
    return info;
}

// Expects a minute of the day, 0 to 1439: 605 gives "10:05", and 1439 gives "23:59".
QString HourMinute(int minutes)
{
    return QString::asprintf("%02d:%02d", minutes / 60, minutes % 60);
}

}  // namespace

std::unique_ptr<QWidget> LiveRoomGalleryPage(int state)
{
    auto popup = std::make_unique<CDlgLiveRoom>();
    const LiveRoomInfo info = GalleryProgramme();
    if (state <= 1) {
        popup->SetLiveRoomInfo(info, false, false);
        popup->ApplyExpandState(state == 1);
    } else {
        // As the hub announces a programme.
        popup->ApplyExpandState(false);
        popup->SetLiveRoomInfo(info, true, true);
        // State 3 collapses the popup by sending it the toggle message after the announcement, so
        // the change runs through the popup's own message handling and not through
        // ApplyExpandState.
        if (state == 3)
            platform::SendWindowMessage(popup.get(), CDlgLiveRoom::kToggleMessage, 0, 0);
    }
    return popup;
}

bool AnnounceDealerProgramme(const QString& dealerDir, ILiveRoomPopup* popup, int nowMinutes, const QString& title,
                             QString& error)
{
    LiveProgrammeSchedule* schedule = TradingModule().liveSchedule.get();
    if (!schedule) {
        error = QStringLiteral("the trading module is not open");
        return false;
    }
    const int start = nowMinutes + 1;
    // The last usable minute is 1438, which starts the programme at 1439 (23:59); 1439 would need
    // minute 1440, which belongs to the next day.
    if (nowMinutes < 0 || start > 23 * 60 + 59) {
        error = QStringLiteral("no minute left today for a programme: try again after midnight (UTC+8)");
        return false;
    }
    const int web = DealerWebPort(dealerDir, error);
    if (web == 0)
        return false;
    const QString cert = QDir(dealerDir).filePath(QStringLiteral("secrets/tls_cert.pem"));

    // The hub reads the schedule's address and the trusted certificate from
    // the environment's server file.
    const QString ini = InstallIniForWrite(GetConfig()->ServerIniName());
    platform::WriteProfileString(QStringLiteral("NEWS"), QStringLiteral("LiveList"),
                                 QStringLiteral("https://127.0.0.1:%1/livelist").arg(web), ini);
    platform::WriteProfileString(QStringLiteral("TLS"), QStringLiteral("cafile"), QDir(cert).absolutePath(), ini);
    // Comes after the ini write, so the new cafile entry is in place when the configuration
    // applies it, and before the download that needs the certificate.
    GetConfig()->ApplyTrustedCaFile();

    // The programme lasts an hour but never runs past the day: a start of 1200 ends at 21:00,
    // while a start of 1400 is cut from 1460 to 1439, 23:59.
    const QJsonObject programme{{QStringLiteral("startTime"), HourMinute(start)},
                                {QStringLiteral("endTime"), HourMinute(std::min(start + 60, 23 * 60 + 59))},
                                {QStringLiteral("lecturer"), QStringLiteral("Li")},
                                {QStringLiteral("title"), title}};
    const QJsonObject body{{QStringLiteral("data"), QJsonArray{programme}}};
    if (!PostDealerAdminAction(dealerDir, QStringLiteral("livelist"), body, error))
        return false;

    // The schedule announces to the caller's popup at the given minute for
    // this call only: the setup's popup and the clock come back on every return.
    struct Restore {
        LiveProgrammeSchedule* schedule;
        ILiveRoomPopup* popup;
        ~Restore()
        {
            schedule->SetPopup(popup);
            schedule->SetNowMinutes(GetLiveNowMinutes);
        }
    } restore{schedule, LiveRoomPopup()};
    // The restore object already holds the setup's popup here, so the timeout return below undoes
    // both setters too. The clock is held because a running one could pass the start, only a
    // minute ahead, while the list is still downloading.
    schedule->SetPopup(popup);
    schedule->SetNowMinutes([nowMinutes] { return nowMinutes; });
    DownloadLiveList();
    const std::string wanted = title.toStdString();
    // An armed timer alone is not enough, as it could belong to a programme loaded earlier; the
    // title must match as well. Callers should therefore pass a title that the schedule does not
    // already hold.
    if (!headless::StoreSession::RunUntil(
            [&] { return schedule->TimerArmed() && schedule->NextProgramme().title == wanted; }, 15000)) {
        error = QStringLiteral("the hub did not arm the programme's timer");
        return false;
    }
    schedule->FireNextProgrammeTimer();
    return true;
}

int RenderDealerLiveRoomNotice(const QString& dealerDir, const QString& outDir)
{
    CDlgLiveRoom popup;
    const QString title = QStringLiteral("Gold and the dollar before the close");
    QString error;
    // On failure nothing is drawn and 1 is returned; after success the result is the saver's
    // failure count, so 0 means the picture was written.
    if (!AnnounceDealerProgramme(dealerDir, &popup, GetLiveNowMinutes(), title, error)) {
        std::fprintf(stderr, "trader-gallery settings: %s\n", qPrintable(error));
        return 1;
    }
    GalleryPictureSaver save;
    save(popup.grab().toImage(), QDir(outDir).filePath(QStringLiteral("live-room-notice.png")));
    std::printf("[live-room-notice]\nstart: %s\ntitle: %s\nexpanded: %d, start notice: %d, shown: %d\n",
                popup.Info().startTime.c_str(), popup.Info().title.c_str(), popup.IsCollapsed() ? 0 : 1,
                popup.StartNotice() ? 1 : 0, popup.isVisible() ? 1 : 0);
    std::fflush(stdout);
    popup.hide();
    return save.failed;
}
