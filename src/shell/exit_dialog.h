#pragma once
// CExitMarket: the question before the program closes: caption "Exit", an
// icon with the question beside it, OK and Cancel as the theme's PNG
// buttons. DoModal answers 1 for OK, 2 otherwise. UI thread only.
#include "platform/window_message.h"
#include "ui/controls/png_button.h"
#include "ui/controls/skin_dialog.h"

#include <QFont>
#include <QImage>

class CExitMarket : public platform::MessageWindow<IBaseSkinDialog> {
public:
    static constexpr int kTemplateId = 322;
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 150;
    static constexpr uint32_t kOkMessage = platform::WM_USER + 111;
    static constexpr uint32_t kCancelMessage = platform::WM_USER + 112;

    explicit CExitMarket(QWidget* parent = nullptr);

    int DoModal();

    CPngButtonEx& OkButton() { return m_ok; }
    CPngButtonEx& CancelButton() { return m_cancel; }
    // Where the icon goes; the question starts 10 pixels right of it.
    QPoint IconPosition() const;
    QString Question() const;

    void accept() override { done(1); }
    void reject() override { done(2); }

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;
    void paintEvent(QPaintEvent* event) override;

private:
    CPngButtonEx m_ok;
    CPngButtonEx m_cancel;
    QFont m_textFont;    // 14 pixels
    QFont m_buttonFont;  // 13 pixels
    QImage m_icon;
};
