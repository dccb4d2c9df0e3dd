#pragma once
// CFullScreenTishi: the hint before full-screen mode. It says how to leave
// the mode (the full-screen hot key in red) and offers not to show itself
// again; OK stores that choice as the "fullscreen" layout blob of the local
// store and lets the mode begin, Cancel (or closing it) keeps the window as
// it was. DoModal answers 1 for OK, 2 otherwise. UI thread only.
#include "shell/ok_cancel_dialog.h"

#include <QImage>

class IConfigStore;
class QCheckBox;

class CFullScreenTishi : public COkCancelSkinDialog {
public:
    static constexpr int kTemplateId = 218;
    static constexpr int kWidth = 380;
    static constexpr int kHeight = 180;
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

    QCheckBox* ShowAgainBox() const { return m_check; }

    // Stores the show-again choice, then answers 1.
    void accept() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QCheckBox* m_check = nullptr;
    QFont m_textFont;
    QImage m_icon;
};
