#pragma once
// CDlgTradeMZSM: the trade disclaimer shown before a quick trading mode is
// switched on. Agreeing sets the in-memory agreement of the user's habits
// from the "do not show again" box; disagreeing, Escape and closing leave it.
// A language change reloads the page; the skin is read when it opens.
// TradeDisclaimerDialogImpl is what the quick-trade switches call. UI thread.

#include "chart/intraday/trade_disclaimer_dialog.h"
#include "login/login_disclaimer.h"
#include "platform/window_message.h"
#include "ui/controls/press_to_move.h"

#include <QDialog>
#include <QFont>
#include <QImage>

class CExplorer;
class CMySkinCheckBox;
class CPngButtonEx;

class CDlgTradeMZSM : public platform::MessageWindow<QDialog> {
public:
    static constexpr uint32_t kAgreeMessage = platform::WM_USER + 501;
    static constexpr uint32_t kDisagreeMessage = platform::WM_USER + 502;
    static constexpr uint32_t kCheckBoxMessage = platform::WM_USER + 503;  // nothing to do
    static constexpr int kPageControlId = 2010;
    static constexpr int kAgreeId = 110001, kDisagreeId = 110002, kCheckBoxId = 1003;
    static constexpr int kWidth = 650, kHeight = 550;

    explicit CDlgTradeMZSM(QWidget* parent = nullptr);
    ~CDlgTradeMZSM() override;

    // The installed page of the skin (1 white) and language (1 traditional,
    // 2 English, else simplified).
    static QString PageName(int skin, int language);
    // Loads the page of the current skin and language.
    void GetDisclaimerPage();
    // Agree: the agreement takes the box's state, then accepted.
    void OnOK();

    CExplorer* Page() const { return m_pPage; }
    CPngButtonEx* AgreeButton() const { return m_pAgree; }
    CPngButtonEx* DisagreeButton() const { return m_pDisagree; }
    CMySkinCheckBox* NoShowAgainBox() const { return m_pNoShowAgain; }

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void LayoutControls();

    int m_nSkin = 0;
    QImage m_background;
    CExplorer* m_pPage = nullptr;
    CPngButtonEx* m_pAgree = nullptr;
    CPngButtonEx* m_pDisagree = nullptr;
    CMySkinCheckBox* m_pNoShowAgain = nullptr;
    QFont m_boldFont;   // buttons and box: bold 13 px
    QFont m_titleFont;  // painted texts: bold 14 px
    bool m_bCentred = false;
    PressToMove m_mover;
};

// The quick-trade switches' disclaimer: true at once while the agreement
// holds, else one modal run, true on agreement.
class TradeDisclaimerDialogImpl : public ITradeDisclaimerDialog {
public:
    bool RunModal() override;
};
