#pragma once
// CDlgIndentTop: the title strip across the top of the docked trade panel,
// with its float/dock button 20002 and close button 20003. Its requests go
// to the panel's layout window (WM_USER+620); it is the handle on which a
// press starts dragging the panel. UI thread only.
#include "platform/window_message.h"

#include <QImage>
#include <QWidget>

class CDlgIndent;
class CSkinButton;

class CDlgIndentTop : public platform::MessageWindow<QWidget> {
public:
    static constexpr int kPaneButtonId = 20002, kCloseButtonId = 20003;
    static constexpr uint32_t kMsgTogglePane = platform::WM_USER + 901;
    static constexpr uint32_t kMsgClosePane = platform::WM_USER + 902;
    // Notices it takes (WM_USER+1): language, pane state, close face.
    static constexpr int kNoticeLanguage = 23, kNoticePaneState = 133, kNoticeCloseFace = 135;
    static constexpr int kTitleLeft = 5, kTitleRight = 125;

    explicit CDlgIndentTop(CDlgIndent* panel);
    ~CDlgIndentTop() override;

    // Creates the two buttons; once.
    bool OnInitDialog();
    void UpdateSkin();
    // One button's face, colours and background for the skin.
    void SkinButton(CSkinButton* button, bool light);
    platform::LRESULT OnTogglePane();
    platform::LRESULT OnClosePane();
    platform::LRESULT OnDataUpdate(int code, platform::LPARAM lParam);

    CSkinButton* PaneButton() const { return m_pPaneButton; }
    CSkinButton* CloseButton() const { return m_pCloseButton; }

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void PlaceButtons();

    CDlgIndent* m_pPanel = nullptr;
    CSkinButton* m_pPaneButton = nullptr;
    CSkinButton* m_pCloseButton = nullptr;
    QImage m_bmpFace;        // 507, the dark face
    QImage m_bmpLightFace;   // the colour table's kind 17
    QImage m_bmpCloseFace;   // the shared kind 18
    bool m_bCreated = false;
};
