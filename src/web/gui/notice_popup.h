#pragma once
// CNewPopDlg: the small topmost window at the bottom right of the work area
// that shows a pushed notice: its category as the caption, the title in
// bold, the first three lines of its text and a "view details" button the
// window paints itself. The button opens the notice's link, or the message
// centre on the notice when it has none. Closing posts the notice id to the
// hub, which closes the window through the popup host. UI thread only.

#include "trade/hub/pushed_notices.h"

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>

class QPainter;

// What a button click reaches outside the window; replaceable by tests.
struct NoticePopupActions {
    std::function<bool()> webDialogsExist;
    std::function<void(int64_t)> showMessageCenter;
    // Statistics "Main"/"ClickPush" with the notice id and the link (may be empty).
    std::function<void(int64_t, const QString&)> reportClick;
};

class CNewPopDlg : public QWidget, public INoticePopup {
public:
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 165;
    static const QRect kButtonRect;

    // creationOrder: the number of popups open before this one; the first
    // stands at the bottom right of the primary screen's work area.
    CNewPopDlg(int creationOrder, const NoticePopupActions* actions);

    void ShowNotice(const QString& categoryTitle, const PushNoticeRecord& record) override;
    void BringToTopAndActivate() override;

    int64_t NoticeId() const { return m_id; }
    int CreationOrder() const { return m_creationOrder; }
    uint32_t ShownTick() const { return m_tick; }
    void SetShownTickForTesting(uint32_t tick) { m_tick = tick; }
    const QString& Title() const { return m_title; }
    const QString& ButtonText() const { return m_buttonText; }
    // The three text lines as laid out for the window (fewer when the text ends).
    const QStringList& TextLines() const { return m_lines; }

    // Paints the window onto any device of its size.
    void Paint(QPainter& p) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The frame's bottom right at the primary screen's work area's bottom right.
    void PlaceAtWorkAreaCorner();
    // Places the popup again when its frame changes size while it stands where it was placed.
    void FollowFrameChange();
    void OnButton();

    const NoticePopupActions* m_actions;
    int m_creationOrder;
    uint32_t m_tick;
    int64_t m_id = 0;
    QString m_title;
    QString m_buttonText;
    QString m_link;
    QStringList m_lines;
    bool m_keptAtCorner = false;
    QPoint m_placedPos;
    QSize m_placedFrameSize;
    QFont m_titleFont;
    QFont m_textFont;
};

// The lines of text that fill the popup's three text rows of the given width:
// each row takes what of the rest fits on one line, the third cut to 20
// characters with "..." (CutThirdNoticeLine).
QStringList LayoutNoticeLines(const QString& text, const QFont& font, int width);
