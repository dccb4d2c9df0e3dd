#pragma once
// CExitMarket: the question before the program closes: caption "Exit", an
// icon with the question beside it, OK and Cancel as the theme's PNG
// buttons. DoModal answers 1 for OK, 2 otherwise. UI thread only.
#include "shell/ok_cancel_dialog.h"

#include <QFont>
#include <QImage>

class CExitMarket : public COkCancelSkinDialog {
public:
    static constexpr int kTemplateId = 322;
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 150;

    explicit CExitMarket(QWidget* parent = nullptr);
    // Where the icon goes; the question starts 10 pixels right of it.
    QPoint IconPosition() const;
    QString Question() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont m_textFont;    // 14 pixels
    QFont m_buttonFont;  // 13 pixels
    QImage m_icon;
};
