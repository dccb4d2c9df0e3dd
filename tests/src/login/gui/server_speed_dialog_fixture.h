#pragma once
// The speed-test dialog on a throw-away installation (the built pictures and
// texts, demo server lists of the test's own), driven by a fake speed-test
// object whose results the test sets, with a recorded message box.

#include "app/config/config.h"
#include "app/gui/app_services.h"
#include "fixtures/config/fixture.h"
#include "libs/speedtest/speed_test.h"
#include "login/server_speed_dialog.h"
#include "login_dialog_fixture.h"
#include "ui/grid/grid_ctrl.h"
#include "ui/grid/grid_skin_handlers.h"

#include <list>
#include <memory>
#include <vector>

namespace speedtest_dialog {

// Records the calls; mode 0 hands out the results the test set per kind.
class FakeSpeedLibrary : public ITestServerPerformance {
public:
    void Init() override { calls.push_back("Init"); }
    void Uninit() override { calls.push_back("Uninit"); }
    void SetNotifyWindow(QObject* w, uint32_t m) override
    {
        window = w;
        message = m;
    }
    void SetDemo(int d) override { demo = d; }
    void SetServerIndex(int) override {}
    void SetUserName(const QString& name) override { userName = name; }
    void SetTestOption(int o) override { option = o; }
    void TestServers(int mode, int kind, std::list<ServerSpeedResult>& out) override
    {
        if (mode == kSpeedTestStart)
            started.push_back(kind);
        else
            out.insert(out.end(), results[kind].begin(), results[kind].end());
    }
    void StopTest() override { calls.push_back("StopTest"); }

    std::vector<const char*> calls;
    std::vector<int> started;
    std::vector<ServerSpeedResult> results[2];
    QObject* window = nullptr;
    uint32_t message = 0;
    int demo = -1, option = -1;
    QString userName;
};

class SpeedDialogFixture : public logintest::LoginDialogFixture {
protected:
    void SetUp() override
    {
        LoginDialogFixture::SetUp();
        RegisterGridDrawingHandlers();
        GetConfig()->m_bDemo = 1;
    }
    void TearDown() override
    {
        m_speed.reset();
        LoginDialogFixture::TearDown();
    }
    // count servers 127.0.0.1:7001... in the demo list of the kind.
    void PutServers(int kind, int count)
    {
        QByteArray ini = kind == kSpeedTestMarketServers ? "[stocksvr]\n" : "[QVGAMESVR]\n";
        ini += "count=" + QByteArray::number(count) + "\n";
        const char* hostKey = kind == kSpeedTestMarketServers ? "IP" : "host";
        for (int i = 1; i <= count; ++i)
            ini += hostKey + QByteArray::number(i) + "=127.0.0.1\nport" + QByteArray::number(i) + "=" +
                   QByteArray::number(Port(kind, i - 1)) + "\n";
        Put(kind == kSpeedTestMarketServers ? "config/demo/kdatadown.ini" : "config/ruriddemo.ini", ini);
        platform::ClearProfileCache();
    }
    static int Port(int kind, int index) { return (kind == kSpeedTestMarketServers ? 6001 : 7001) + index; }
    static ServerSpeedResult Result(int port, uint32_t delay, uint32_t lost, uint32_t sent, int current = 0,
                                    int connected = 1)
    {
        ServerSpeedResult r;
        r.host = QStringLiteral("127.0.0.1");
        r.port = port;
        r.delayMs = delay;
        r.lostCount = lost;
        r.sentCount = sent;
        r.current = current;
        r.connected = connected;
        return r;
    }
    CDlgTestServerSpeed& OpenDialog()
    {
        m_speed = std::make_unique<CDlgTestServerSpeed>(&m_library);
        m_speed->OnInitDialog();
        m_speed->show();
        logintest::Pump();
        return *m_speed;
    }
    // The library reports a finished test, as it does, by a posted message.
    void Report(int kind)
    {
        platform::PostWindowMessage(m_library.window, m_library.message, 0, kind);
        logintest::Pump();
    }
    // The grid row that shows the server of that index.
    int RowOf(int group, int index) const
    {
        CGridCtrl* grid = m_speed->Grid(group);
        for (int r = 1; r < grid->GetRowCount(); ++r)
            if (grid->GetItemData(r, CDlgTestServerSpeed::kColCheck) == index)
                return r;
        return -1;
    }
    // Server indexes from the top row down.
    std::vector<int> Order(int group) const
    {
        std::vector<int> order;
        CGridCtrl* grid = m_speed->Grid(group);
        for (int r = 1; r < grid->GetRowCount(); ++r)
            order.push_back(static_cast<int>(grid->GetItemData(r, CDlgTestServerSpeed::kColCheck)));
        return order;
    }
    // A point inside the cell, in the dialog's coordinates.
    QPoint CellCentre(int group, int row, int col) const
    {
        CGridCtrl* grid = m_speed->Grid(group);
        paint::Rect r;
        grid->GetCellRect(row, col, r);
        return grid->mapTo(m_speed.get(), QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    }

    FakeSpeedLibrary m_library;
    std::unique_ptr<CDlgTestServerSpeed> m_speed;
};

}  // namespace speedtest_dialog
