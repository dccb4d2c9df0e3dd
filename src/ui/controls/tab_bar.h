#pragma once
// A row of text tabs along the bottom edge of a strip, drawn in one of
// three styles or with skin pictures (three slices, magenta caps). Choosing
// a tab posts the notify message with its index to the parent. UI thread only.

#include "platform/colorref.h"
#include "platform/paint/dc.h"
#include "platform/window_message.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <vector>

struct TabBarItem {
    QString text;
    QRect rect;
};

class CTabCtlBarEx : public QWidget {
public:
    explicit CTabCtlBarEx(QWidget* parent = nullptr);

    int AddTab(const QString& text, bool relayout);
    void SetCurSel(int index);
    int GetCurSel() const { return m_nCurSel; }
    void Layout();
    const std::vector<TabBarItem>& Tabs() const { return m_tabs; }

    uint32_t m_nNotifyMessage = 0;
    int m_nHover = -1;
    int m_nGap = 0;
    int m_nLeftMargin = 1;
    int m_nFixedWidth = -1;
    int m_nFixedHeight = -1;
    COLORREF m_crSelText = 0x000000;
    COLORREF m_crText = 0xFFFFFF;
    COLORREF m_crSelUnderline = 0x000000;
    COLORREF m_crSelFill = 0x000000;
    COLORREF m_crBack = 0x000000;
    COLORREF m_crLine = 0x000000;
    COLORREF m_crStyle2Fill = 0xFFFFFF;
    int m_nStyle = 1;
    bool m_bBottomLine = true;
    // Skin pictures, not owned.
    const QImage* m_pBackBitmap = nullptr;
    const QImage* m_pTabBitmap = nullptr;     // normal above, hover below
    const QImage* m_pSelTabBitmap = nullptr;
    const QImage* m_pMarkBitmap = nullptr;    // selected half above, unselected below

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    void DrawTab(paint::Dc& dc, int index);
    std::vector<TabBarItem> m_tabs;
    int m_nCurSel = -1;
    QFont m_fontMeasure;
    QFont m_fontNormal;
    QFont m_fontBold;
};

// Draws rows [srcTop, srcTop + dst height) of bitmap into dst: both cap-wide
// ends as they are with magenta transparent, the column after the left cap
// stretched across the middle.
void DrawThreeSlices(paint::Dc& dc, const QImage& bitmap, const QRect& dst, int cap, int srcTop);

// The dialog colours of a tab row (texts, selected tab, its orange underline,
// lines) over the given background.
void ApplyDialogTabSkin(CTabCtlBarEx* tabs, COLORREF back);
