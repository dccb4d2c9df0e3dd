#pragma once
// The about box: the installation's version and a notice, drawn centred on
// the dialog colours, with the skinned close button in the top right corner.

#include "app/gui/app_services.h"
#include "platform/window_message.h"
#include "ui/controls/png_button.h"

#include <QDialog>
#include <QFont>
#include <QString>

class CAboutDlg : public platform::MessageWindow<QDialog> {
public:
    static constexpr uint32_t kCloseMessage = platform::WM_USER + 230;
    static constexpr int kCloseId = 1;

    explicit CAboutDlg(QWidget* parent = nullptr);

    QString VersionText() const { return m_strVersion; }
    QString NoticeText() const { return m_strNotice; }
    CPngButtonEx& CloseButton() { return m_btnClose; }

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CPngButtonEx m_btnClose;
    QString m_strVersion;
    QString m_strNotice;
    QFont m_font;
};

// What the application's about command runs.
class CAboutBoxService : public IAboutBoxService {
public:
    void RunAboutBox() override;
};
