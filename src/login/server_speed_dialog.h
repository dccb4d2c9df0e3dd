#pragma once
// CDlgTestServerSpeed: the modal dialog that measures the installation's
// market-data servers and trade servers side by side with its own speed-test
// object and lets the user reconnect with a chosen pair. One grid per server
// kind shows each server's delay, loss and rating, sorted by delay. The
// dialog writes no server file: a chosen server reaches the system only
// through the login dialog's and the trade login's operations.
// UI thread only; test results arrive as posted messages.

#include "libs/speedtest/speed_test.h"
#include "platform/window_message.h"

#include <QDialog>
#include <QFont>
#include <QString>

#include <functional>
#include <vector>

class CGridCellBase;
class CGridCtrl;
class CPngButtonEx;

class CDlgTestServerSpeed : public platform::MessageWindow<QDialog>, public ISpeedTestCallback {
public:
    static constexpr uint32_t kStartMessage = platform::WM_USER + 100;
    static constexpr uint32_t kUseSelectedMessage = platform::WM_USER + 111;
    static constexpr uint32_t kReturnMessage = platform::WM_USER + 112;
    static constexpr uint32_t kTestResultMessage = platform::WM_USER + 5005;  // lParam the server kind
    static constexpr int kStartButtonId = 1227;
    static constexpr int kReturnButtonId = 1229;
    static constexpr int kUseSelectedButtonId = 1230;
    static constexpr int kMarketGridId = 12001;  // group 0, speed-test kind 1
    static constexpr int kTradeGridId = 12002;   // group 1, speed-test kind 0
    static constexpr int kGroups = 2;
    // Grid columns: check box, server, delay, loss, rating.
    static constexpr int kColCheck = 0, kColServer = 1, kColDelay = 2, kColLoss = 3, kColRating = 4;

    // One listed server; -1 in the results: not tested or no result.
    struct TestSvrSpeed_Server {
        QString host;
        int port = 0;
        int delayMs = -1;
        int lostCount = -1;
        int sentCount = -1;
    };
    struct TestSvrSpeed_Group {
        CGridCtrl* grid = nullptr;
        std::vector<TestSvrSpeed_Server> servers;
        int testing = 0;
    };

    // Where a chosen server goes; by default the login dialog's
    // UseChosenMarketServer and the trade login's UseChosenTradeServer.
    using ChosenServerHandler = std::function<void(const QString& host, int port)>;

    // library: a speed-test object the caller keeps (tests); null makes and
    // releases one of the dialog's own.
    explicit CDlgTestServerSpeed(ITestServerPerformance* library = nullptr);
    ~CDlgTestServerSpeed() override;

    // Caption, buttons, grids, layout, the speed-test object, the server
    // lists, and the tests of both groups.
    void OnInitDialog();
    // OnInitDialog, then modal; QDialog::Accepted after a used choice.
    int DoModal();

    void SetChosenServerHandlers(ChosenServerHandler market, ChosenServerHandler trade);

    void LoadServerLists();
    // Starts group g's test unless it is running.
    void StartTest(int group);
    void StartIdleTests();
    // The finished test of the given speed-test kind.
    void OnTestResult(int kind);
    void OnUseSelected();
    void OnGridClick(int group, int row, int col);
    void OnGridDblClick(int group, int row, int col);
    // The grids' sort callback: rows of a and b through their servers.
    int CompareRows(int group, const CGridCellBase* a, const CGridCellBase* b) const;

    CGridCtrl* Grid(int group) const { return m_groups[group].grid; }
    const TestSvrSpeed_Group& Group(int group) const { return m_groups[group]; }
    CPngButtonEx* StartButton() const { return m_pStart; }
    CPngButtonEx* UseSelectedButton() const { return m_pUseSelected; }
    CPngButtonEx* ReturnButton() const { return m_pReturn; }
    QRect TitleRect() const;

    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;
    void OnSpeedTestLog(int level, const char* text) override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void CreateGrid(int group);
    void Layout();
    void FillRow(int group, int row, int index);
    // The first data row whose check box is set; 0 when none.
    int ChosenRow(int group) const;

    TestSvrSpeed_Group m_groups[kGroups];
    ITestServerPerformance* m_library = nullptr;
    bool m_ownLibrary = false;
    QFont m_font;
    CPngButtonEx* m_pStart = nullptr;
    CPngButtonEx* m_pUseSelected = nullptr;
    CPngButtonEx* m_pReturn = nullptr;
    ChosenServerHandler m_useMarket;
    ChosenServerHandler m_useTrade;
    bool m_initialised = false;
};

// The text of a result's loss: "0" without a loss, "1" under 1 %, else the
// whole per cent; nothing sent counts as all lost.
QString ServerSpeedLossText(uint32_t lostCount, uint32_t sentCount);
// The loss in whole per cent the rows are ordered by; nothing sent is 100.
int ServerSpeedLossPercent(int64_t lostCount, int64_t sentCount);
// The rating text id of a delay; usable is false for the no-answer class.
int ServerSpeedRatingText(uint32_t delayMs, bool* usable);
