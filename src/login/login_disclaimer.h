#pragma once
// The disclaimer windows. CDlgLoginSM comes after a successful login, before
// the workspace: the dealer's disclaimer page by skin and language, agree
// (with "do not show again") shows the workspace, decline closes the
// application. CDialogMZSM shows the disclaimer page at any time during work,
// modally. UI thread only.

#include "platform/colorref.h"
#include "platform/window_message.h"
#include "ui/controls/press_to_move.h"

#include <QDialog>
#include <QFont>
#include <QImage>
#include <QWidget>

class CExplorer;
class CMySkinCheckBox;
class CPngButtonEx;
class QMouseEvent;

// What the disclaimer windows share (this one and the trade disclaimer):
// the bold or plain Song face of a pixel height, a strip button in the
// current skin's text colour over back, and the background picture of the
// skin (1 white), null when missing (logged).
QFont DisclaimerFont(int height, int weight);
void SkinDisclaimerButton(CPngButtonEx* button, int pngId, COLORREF back);
QImage LoadDisclaimerBackground(int skin);

class CDlgLoginSM : public platform::MessageWindow<QWidget> {
public:
    static constexpr uint32_t kAgreeMessage = platform::WM_USER + 501;
    static constexpr uint32_t kDeclineMessage = platform::WM_USER + 502;
    static constexpr uint32_t kCheckBoxMessage = platform::WM_USER + 707;  // ignored
    static constexpr int kPageControlId = 2010;
    static constexpr int kButtonId = 110001;
    static constexpr int kCheckBoxId = 2001;
    static constexpr int kWidth = 680;
    static constexpr int kHeight = 580;

    CDlgLoginSM();
    ~CDlgLoginSM() override;

    // Builds the buttons, the check box and the page control; hidden, centred.
    void OnInitDialog();
    // Before each showing: the texts of the current language; background,
    // check images, button strips and colours of the current skin; the page
    // of skin and language.
    void ApplySkinAndPage();
    // The "do not show again" box.
    bool IsNoShowAgainChecked() const;
    void SetNoShowAgainChecked(bool checked);

    // Agree: the choice and the time stored, the workspace shown; hidden
    // when that worked.
    void OnAgree();
    // Decline: the login dialog's fields reset, hidden, the application closed.
    void OnCancel();

    // Installed page of the skin (1 white) and language (0 simplified, 1
    // traditional, 2 English).
    static QString PageName(int skin, int language);

    CExplorer* Page() const { return m_pPage; }
    CPngButtonEx* AgreeButton() const { return m_pAgree; }
    CPngButtonEx* DeclineButton() const { return m_pDecline; }
    CMySkinCheckBox* NoShowAgainBox() const { return m_pNoShowAgain; }
    bool HasBackground() const { return !m_background.isNull(); }

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Enter agrees; Escape and closing the window decline, as the buttons do.
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void LayoutControls();
    void SetTexts();

    CExplorer* m_pPage = nullptr;
    CPngButtonEx* m_pAgree = nullptr;
    CPngButtonEx* m_pDecline = nullptr;
    CMySkinCheckBox* m_pNoShowAgain = nullptr;
    QFont m_buttonFont;
    QFont m_checkFont;
    QImage m_background;
    PressToMove m_mover;
};

class CDialogMZSM : public platform::MessageWindow<QDialog> {
public:
    static constexpr uint32_t kCloseMessage = platform::WM_USER + 501;
    static constexpr int kPageControlId = 2031;
    static constexpr int kButtonId = 110001;
    // The page: the template's 401 x 246 dialog units in pixels. The button
    // sits in a band below it rather than over the page's text.
    static constexpr int kPageWidth = 602;
    static constexpr int kPageHeight = 400;
    static constexpr int kWidth = kPageWidth;
    static constexpr int kHeight = kPageHeight + 45;

    explicit CDialogMZSM(QWidget* parent = nullptr);
    ~CDialogMZSM() override;

    // Installed "meg" page of the skin (1 white) and language (1 traditional;
    // every other language reads the simplified page).
    static QString PageName(int skin, int language);

    CExplorer* Page() const { return m_pPage; }
    CPngButtonEx* CloseButton() const { return m_pButton; }

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CExplorer* m_pPage = nullptr;
    CPngButtonEx* m_pButton = nullptr;
    QFont m_buttonFont;
};

// The status bar's disclaimer link and the frame's command 32932: the page
// dialog, modal over parent (null: no owner).
void RunDisclaimerPageDialog(QWidget* parent);
