#pragma once
// CFullScreenTishi: the hint before full-screen mode. It says how to leave
// the mode (the full-screen hot key in red) and offers not to show itself
// again; OK stores that choice as the "fullscreen" layout blob of the local
// store and lets the mode begin, Cancel (or closing it) keeps the window as
// it was. DoModal answers 1 for OK, 2 otherwise. UI thread only.
#include "platform/window_message.h"
#include "ui/controls/png_button.h"
#include "ui/controls/skin_dialog.h"

#include <QImage>

class IConfigStore;
class QCheckBox;

class CFullScreenTishi : public platform::MessageWindow<IBaseSkinDialog> {
public:
    static constexpr int kTemplateId = 218;
    static constexpr int kWidth = 380;
    static constexpr int kHeight = 180;
    static constexpr uint32_t kOkMessage = platform::WM_USER + 111;
    static constexpr uint32_t kCancelMessage = platform::WM_USER + 112;
    static constexpr int kTextCaption = 4744, kTextLine1 = 4999, kTextLine2 = 5001, kTextShowAgain = 5002,
                         kTextControlOk = 4649, kTextControlCancel = 2062, kTextOk = 23711, kTextCancel = 23714;
    // The hot-key function of full-screen mode and its key by default.
    static constexpr int kHotKeyFunction = 40;
    // The blob: decimal text in 128 zeroed bytes, read into 127 of them.
    static constexpr int kBlobType = 6;
    static constexpr int kBlobBytes = 128;
    static QString BlobName() { return QStringLiteral("fullscreen"); }

    explicit CFullScreenTishi(QWidget* parent = nullptr);

    int DoModal();

    // Whether the hint shows before the mode: a missing or unreadable
    // setting, or "1", shows it. A null store counts as missing.
    static bool ShouldShow(IConfigStore* store);
    // The show-again flag stored as the blob; false when the store fails.
    static bool SaveShowAgain(IConfigStore* store, int showAgain);

    int m_nShowAgain = 1;
    QString m_strHotKey = QStringLiteral("F11");

    CPngButtonEx& OkButton() { return m_ok; }
    CPngButtonEx& CancelButton() { return m_cancel; }
    QCheckBox* ShowAgainBox() const { return m_check; }

    void accept() override;
    void reject() override { done(2); }

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;
    void paintEvent(QPaintEvent* event) override;

private:
    CPngButtonEx m_ok;
    CPngButtonEx m_cancel;
    QCheckBox* m_check = nullptr;
    QFont m_textFont;
    QImage m_icon;
};
