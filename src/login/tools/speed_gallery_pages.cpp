#include "login/tools/speed_gallery_pages.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/lang/lang_public.h"
#include "ui/tools/gallery_skin_language.h"
#include "data/market_stores.h"
#include "libs/speedtest/speed_test.h"
#include "login/net_tip_popup.h"
#include "login/server_speed_dialog.h"
#include "platform/app_paths.h"
#include "platform/profile_ini.h"
#include "ui/grid/grid_ctrl.h"
#include "ui/grid/grid_skin_handlers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

// Hands out fixed results: a few servers of each kind in every rating class.
class GallerySpeedResults : public ITestServerPerformance {
public:
    void Init() override {}
    void Uninit() override {}
    void SetNotifyWindow(QObject*, uint32_t) override {}
    void SetDemo(int) override {}
    void SetServerIndex(int) override {}
    void SetUserName(const QString&) override {}
    void SetTestOption(int) override {}
    void StopTest() override {}
    // Appends to the list without clearing it, and only in collect mode; any other mode leaves it
    // untouched.
    void TestServers(int mode, int kind, std::list<ServerSpeedResult>& out) override
    {
        if (mode != kSpeedTestCollect)
            return;
        struct Row {
            int port;
            uint32_t delay, lost, sent;
            int current, connected;
        };
        // The ports are the first four of each list written by WriteGalleryServerLists: 17003 + 10
        // * 3 = 17033 is the last here. The fifth entry, 17043, has no row and so stays untested.
        // Change both places together.
        static const Row market[] = {{17003, 12, 0, 3, 1, 1}, {17013, 64, 0, 3, 0, 1}, {17023, 35, 0, 3, 0, 0},
                                     {17033, 10000, 3, 3, 0, 0}};
        // Losses here are out of 200 packets: 1 is 0.5 %, 3 is 1.5 % and 150 is 75 %.
        static const Row trade[] = {{17001, 8, 0, 3, 1, 1}, {17011, 180, 1, 200, 0, 1}, {17021, 420, 3, 200, 0, 1},
                                    {17031, 760, 150, 200, 0, 1}};
        // Any kind other than the market one gets the trade rows. The temporary vector lives until
        // the loop ends.
        for (const Row& r : kind == kSpeedTestMarketServers ? std::vector<Row>(std::begin(market), std::end(market))
                                                            : std::vector<Row>(std::begin(trade), std::end(trade))) {
            ServerSpeedResult s;
            s.host = QStringLiteral("127.0.0.1");
            s.port = r.port;
            s.delayMs = r.delay;
            s.lostCount = r.lost;
            s.sentCount = r.sent;
            s.current = r.current;
            s.connected = r.connected;
            out.push_back(s);
        }
    }
};

// Demo lists of five servers each (the last untested) in the data folder.
void WriteGalleryServerLists()
{
    // Writes count, then five numbered host and port keys. With "IP" and 17003 the last pair is
    // IP5 and port5 = 17003 + 10 * 4 = 17043.
    auto write = [](const QString& rel, const char* section, const char* hostKey, int firstPort) {
        const QString path = platform::ConfigPathForWrite(rel);
        platform::WriteProfileString(section, "count", QStringLiteral("5"), path);
        for (int i = 1; i <= 5; ++i) {
            platform::WriteProfileString(section, QStringLiteral("%1%2").arg(QLatin1String(hostKey)).arg(i),
                                         QStringLiteral("127.0.0.1"), path);
            platform::WriteProfileString(section, QStringLiteral("port%1").arg(i),
                                         QString::number(firstPort + 10 * (i - 1)), path);
        }
    };
    write(QStringLiteral("config/demo/kdatadown.ini"), "stocksvr", "IP", 17003);
    write(QStringLiteral("config/ruriddemo.ini"), "QVGAMESVR", "host", 17001);
}

// A failed save is counted and reported, and the run goes on with the next picture. The counter
// must not be null, as it is written through on failure.
bool SaveSpeedPicture(const QImage& picture, const QString& path, int* failed)
{
    if (picture.save(path))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    ++*failed;
    return false;
}

}  // namespace

int WriteSpeedTestPages(const QString& out, int* failed)
{
    // Handlers, server lists and the demo and logged-in flags are set up once, before the first
    // dialog exists.
    RegisterGridDrawingHandlers();
    WriteGalleryServerLists();
    GetConfig()->m_bDemo = 1;
    GetConfig()->m_bLoggedIn = 1;
    // Indexed by the skin and language numbers themselves, so a new number from GallerySkins or
    // GalleryLanguages needs a name here, or the lookup runs past the end.
    const char* const skinNames[] = {"dark", "white"};
    const char* const langNames[] = {"zh_CN", "zh_TW", "en"};
    int written = 0;
    // Declared outside the loops so that it outlives the dialogs, which are handed its address.
    GallerySpeedResults results;
    for (int skin : GallerySkins()) {
        GetColorManager()->m_nSkin = skin;
        GetUserUsageHabit()->m_nTheme = skin;
        for (int lang : GalleryLanguages()) {
            GetLangPublic()->SetLanguage(lang);
            const QString dir = QDir(out).filePath(QStringLiteral("%1/%2").arg(skinNames[skin], langNames[lang]));
            // Creates missing parent folders too. The result is not looked at here: a folder that
            // could not be made shows up as a failed save.
            QDir().mkpath(dir);
            {
                CDlgTestServerSpeed dialog(&results);
                dialog.OnInitDialog();
                // Delivers the result of both kinds by hand, where a running test would notify the
                // window.
                dialog.OnTestResult(kSpeedTestMarketServers);
                dialog.OnTestResult(kSpeedTestTradeServers);
                dialog.Grid(0)->SetItemCheck(1, CDlgTestServerSpeed::kColCheck, true);
                dialog.show();
                // Lets pending layout and paint events run before the window is grabbed.
                QCoreApplication::processEvents();
                if (SaveSpeedPicture(dialog.grab().toImage(), QDir(dir).filePath(QStringLiteral("speed-test.png")),
                                     failed))
                    ++written;
            }
            // The balloon: both links down with dots, history down, all up.
            const struct {
                const char* name;
                int quote, history, trade, ticks;
            } states[] = {{"net-tip-down", 4, 4, 0, 2}, {"net-tip-history-down", 3, 4, 1, 3}, {"net-tip-up", 3, 3, 1, 0}};
            for (const auto& s : states) {
                CDlgNetTip tip;
                tip.CreatePopup(nullptr);
                tip.resize(180, 108);
                // The link states go in before OnLinkCheck and RefreshTexts, so the balloon works
                // from this row and not from the one before it.
                GetState()->m_nQuoteState = s.quote;
                GetState()->m_nHistoryState = s.history;
                GetState()->m_nTradeLoginState = s.trade;
                tip.OnLinkCheck();
                tip.RefreshTexts();
                // Calls the timer handler directly, so the number of dot steps is fixed and no
                // real time has to pass.
                for (int i = 0; i < s.ticks; ++i)
                    tip.OnTimer(CDlgNetTip::kTimerDots);
                if (SaveSpeedPicture(tip.grab().toImage(),
                                     QDir(dir).filePath(QString::fromLatin1(s.name) + QStringLiteral(".png")), failed))
                    ++written;
            }
        }
    }
    // Puts the shared settings back to skin 0 and cleared link states for whatever runs next in
    // the process.
    GetColorManager()->m_nSkin = 0;
    GetUserUsageHabit()->m_nTheme = 0;
    GetState()->Clear();
    return written;
}
