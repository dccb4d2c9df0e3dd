#pragma once
// The shell's small skinned questions (the exit question, the full-screen
// hint): OK and Cancel as PNG buttons side by side at the bottom, each
// posting its own message to the dialog. DoModal answers 1 for OK, 2
// otherwise. UI thread only.
#include "platform/window_message.h"
#include "ui/controls/png_button.h"
#include "ui/controls/skin_dialog.h"

#include <QSize>

class COkCancelSkinDialog : public platform::MessageWindow<IBaseSkinDialog> {
public:
    static constexpr uint32_t kOkMessage = platform::WM_USER + 111;
    static constexpr uint32_t kCancelMessage = platform::WM_USER + 112;

    COkCancelSkinDialog(int templateId, QWidget* parent) : MessageWindow<IBaseSkinDialog>(templateId, parent) {}

    int DoModal() { return exec(); }
    CPngButtonEx& OkButton() { return m_ok; }
    CPngButtonEx& CancelButton() { return m_cancel; }

    void accept() override { done(1); }
    void reject() override { done(2); }

protected:
    // The buttons (ids 1 and 2) centred `gap` apart, `bottomMargin` above
    // the dialog's bottom; the names are what a screen reader says.
    void CreateButtons(const QString& ok, const QString& cancel, const QString& okName, const QString& cancelName,
                       QSize size, int gap, int bottomMargin)
    {
        const int top = height() - size.height() - bottomMargin;
        const int left = (width() - 2 * size.width() - gap) / 2;
        m_ok.Create(ok, QRect(QPoint(left, top), size), this, 1, kOkMessage);
        m_cancel.Create(cancel, QRect(QPoint(left + size.width() + gap, top), size), this, 2, kCancelMessage);
        m_ok.setAccessibleName(okName);
        m_cancel.setAccessibleName(cancelName);
    }

    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        if (m.message == kOkMessage)
            accept();
        else if (m.message == kCancelMessage)
            reject();
        return 0;
    }

    CPngButtonEx m_ok;
    CPngButtonEx m_cancel;
};
